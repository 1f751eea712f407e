// The expected rows of ModernizacaoPublica, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The placeholder namespace of the platform's framework, given by the test municipality.
const std::string kNsModernizacao = "http://modernizacao.example/def";

// The escaped pair in "Nfsecabecmsg" / "Nfsedadosmsg" of the "def:" element, the prefix declared on
// the envelope, an empty SOAP action; header version 2.02.
TOperacaoEsperada OperacaoModernizacao(const std::string& url, const std::string& elemento,
                                       const std::string& mensagem, size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          "",
          "xmlns:def=\"" + kNsModernizacao + "\"",
          "",
          "<def:" + elemento + "><Nfsecabecmsg>" + CabecalhoEscapado("2.02") + "</Nfsecabecmsg><Nfsedadosmsg>{MSG:esc}"
              "</Nfsedadosmsg></def:" + elemento + ">",
          mensagem,
          assinaturas};
}

std::string RespostaModernizacao(const std::string& elemento) {
  return adaptadortest::Soap11("<def:" + elemento + "Response xmlns:def=\"" + kNsModernizacao + "\"><" + elemento +
                               "Return>{DOC:esc}</" + elemento + "Return></def:" + elemento + "Response>");
}

TLinhaEsperada ModernizacaoPublica() {
  TLinhaEsperada l;
  l.Plataforma = "ModernizacaoPublica";
  l.Versao = "2.02";
  l.Classe = "ModernizacaoPublica202";
  l.Extras = "HomNameSpace=" + kNsModernizacao + "\r\n";
  l.Schemas = {"ModernizacaoPublica", {}};
  // The synchronous batch, each RPS and the batch signed.
  l.Emissao = OperacaoModernizacao("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", LoteSincronoV2("2.02"), 2);
  l.Consulta = OperacaoModernizacao("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoModernizacao("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2), 1);
  // The RPS id of the platform, the rate as a whole number.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5"}});
  l.Resposta.Modelo = RespostaModernizacao("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  // The platform's own error list.
  l.Resposta.Erros = RespostaV2("EnviarLoteRpsSincronoResposta", kNsV2,
                                "<ListaMensagemRetorno><Erro><ErroID>E160</ErroID><ErroMensagem>Lote inválido"
                                "</ErroMensagem><ErroSolucao>Corrija E160</ErroSolucao></Erro><Erro><ErroID>E172"
                                "</ErroID><ErroMensagem>Alíquota inválida</ErroMensagem><ErroSolucao>Corrija E172"
                                "</ErroSolucao></Erro></ListaMensagemRetorno>");
  l.RespostaConsulta = {RespostaModernizacao("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaModernizacao("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations in the same form; the substitution carries the signed cancellation request
  // (its RPS and itself unsigned).
  OperacoesV2PorNome(l, kNsV2, kOperacoesV2, OperacaoModernizacao, RespostaModernizacao, 1);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasModernizacaoPublica() { return {ModernizacaoPublica()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasModernizacaoPublica)
