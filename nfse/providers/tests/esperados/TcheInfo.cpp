// The expected rows of TcheInfo, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The header in homologation: the fixed municipality, the user and password (escaped).
const std::string kCabecalhoTcheInfo = "<cabecalho versao=\"1.00\" xmlns=\"" + kNsV2 +
                                       "\"><versaoDados>2.04</versaoDados><CodigoIBGE>9999999</CodigoIBGE>"
                                       "<CpfCnpj>" + fiscal::XmlEscape(adaptadortest::kUsuario) + "</CpfCnpj><Token>" +
                                       fiscal::XmlEscape(adaptadortest::kSenha) + "</Token></cabecalho>";

// The escaped pair in "nfse:Nfsecabecmsg" / "nfse:Nfsedadosmsg" of the procedure element, the prefix
// declared on the envelope for the ABRASF document namespace, the action that namespace + the suffix.
TOperacaoEsperada OperacaoTcheInfo(const std::string& url, const std::string& procedimento,
                                   const std::string& mensagem, size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          kNsV2 + "action/ANFSEWEBSERVICE." + procedimento,
          "xmlns:nfse=\"" + kNsV2 + "\"",
          "",
          "<nfse:NfseWebService." + procedimento + "><nfse:Nfsecabecmsg>" + Escapado(kCabecalhoTcheInfo) +
              "</nfse:Nfsecabecmsg><nfse:Nfsedadosmsg>{MSG:esc}</nfse:Nfsedadosmsg></nfse:NfseWebService." +
              procedimento + ">",
          mensagem,
          assinaturas};
}

// The RPS is signed alone (without Id, its signature covers the RPS document) before the emission's
// root goes around it: it is checked as it was signed, in the namespace it inherits.
std::vector<std::string> AssinadosTcheInfo(const std::string& mensagem) {
  const std::string ini = "<Rps><InfDeclaracaoPrestacaoServico", fim = "</Signature></Rps>";
  const size_t a = mensagem.find(ini);
  const size_t b = a == std::string::npos ? a : mensagem.find(fim, a);
  if (b == std::string::npos) return {mensagem};
  return {"<Rps xmlns=\"" + kNsV2 + "\">" + mensagem.substr(a + 5, b + fim.size() - a - 5)};
}

std::string RespostaTcheInfo(const std::string& procedimento) {
  return adaptadortest::Soap11("<nfse:NfseWebService." + procedimento + "Response xmlns:nfse=\"" + kNsV2 +
                               "\"><Outputxml>{DOC:esc}</Outputxml></nfse:NfseWebService." + procedimento +
                               "Response>");
}

TLinhaEsperada TcheInfo() {
  TLinhaEsperada l;
  l.Plataforma = "TcheInfo";
  l.Versao = "2.04";
  l.Classe = "TcheInfo204";
  l.Schemas = {"abrasf-v2/2.04", {}};
  l.Assinados = &AssinadosTcheInfo;
  // One RPS at a time, signed.
  l.Emissao = OperacaoTcheInfo("/GerarNFSe", "GERARNFSE", "<GerarNfseEnvio xmlns=\"" + kNsV2 + "\"><Rps>", 1);
  l.Consulta = OperacaoTcheInfo("/ConsultarNFSeRps", "CONSULTARNFSERPS", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoTcheInfo("/CancelarNFSe", "CANCELARNFSE",
                                    "<CancelarNfseEnvio xmlns=\"" + kNsV2 + "\"><Pedido><InfPedidoCancelamento xmlns=\"" +
                                        kNsV2 + "\"><IdentificacaoNfse>",
                                    1);
  // The taker as TomadorServico, the rate with two decimals, no country codes.
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5.00"}, {"CodigoPais", std::nullopt, false}});
  l.Resposta.Modelo = RespostaTcheInfo("GERARNFSE");
  l.Resposta.Sucesso = SucessoV2("GerarNfseResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("GerarNfseResposta", kNsV2);
  l.RespostaConsulta = {RespostaTcheInfo("CONSULTARNFSERPS"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaTcheInfo("CANCELARNFSE"), CancelamentoRespostaV2(kNsV2)};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasTcheInfo() { return {TcheInfo()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasTcheInfo)
