// The expected rows of Fisco, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The platform's service address of the test municipality (no final slash).
const std::string kServicoFisco = "http://fisco.example/nfse/ws";

// SOAP 1.2: the action (the address, "/" and the operation) in the content type; the message in CDATA
// in nfse:xml inside the nfse: operation element; nfse declared on the envelope.
TOperacaoEsperada OperacaoFisco(const std::string& url, const std::string& nome, const std::string& mensagem) {
  const std::string acao = kServicoFisco + "/" + nome;
  return {url, "application/soap+xml;action=\"" + acao + "\"", false, acao,
          "xmlns:nfse=\"" + kServicoFisco + "\"", "", "<nfse:" + nome + "><nfse:xml>{MSG:cdata}</nfse:xml></nfse:" + nome + ">",
          mensagem, 0};
}

std::string RespostaFisco(const std::string& nome) {
  return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><" + nome +
         "Response xmlns=\"" + kServicoFisco + "\"><" + nome + "Result>{DOC:esc}</" + nome + "Result></" + nome +
         "Response></soap:Body></soap:Envelope>";
}

// The platform's dates, day first.
std::string DiaPrimeiro(std::string documento) {
  fiscal::ReplaceAll(documento, ">2024-05-13T12:31:00<", ">13/05/2024<");
  fiscal::ReplaceAll(documento, ">2024-05-13T12:40:00<", ">13/05/2024<");
  fiscal::ReplaceAll(documento, ">2024-05-13<", ">13/05/2024<");
  return documento;
}

TLinhaEsperada Fisco() {
  const std::string soap12 = "application/soap+xml; charset=utf-8";
  TLinhaEsperada l;
  l.Plataforma = "Fisco";
  l.Versao = "2.03";
  l.Classe = "Fisco203";
  l.Extras = "HomNameSpace=" + kServicoFisco + "\r\n";
  l.Schemas = {"abrasf-v2/2.03", {}};
  // Synchronous batch; nothing signed; no ABRASF namespace on the messages.
  l.Emissao = OperacaoFisco("/RecepcionarSincrono", "recepcionarLoteRpsSincrono",
                            "<EnviarLoteRpsSincronoEnvio><LoteRps Id=\"Lote_42\" versao=\"2.03\"><NumeroLote>42</NumeroLote>");
  l.Consulta = OperacaoFisco("/ConsultarNFSeRps", "consultarNfsePorRps", "<ConsultarNfseRpsEnvio><IdentificacaoRps>");
  l.Cancelamento = OperacaoFisco("/CancelarNFSe", "cancelarNfse",
                                 "<CancelarNfseEnvio><Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345678901\">"
                                 "<IdentificacaoNfse>");
  l.Escrita = EscritaV2();
  l.Escrita.push_back({"Valores/Aliquota", "5.00"});
  // The synchronous batch answers under the asynchronous batch's root, dates day first.
  l.Resposta.ContentType = soap12;
  l.Resposta.Modelo = RespostaFisco("recepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = DiaPrimeiro(SucessoV2("EnviarLoteRpsResposta", kNsV2));
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsResposta", kNsV2);
  l.RespostaConsulta = {RespostaFisco("consultarNfsePorRps"), DiaPrimeiro(ConsultaRpsV2(kNsV2)), soap12};
  l.RespostaCancelamento = {RespostaFisco("cancelarNfse"), DiaPrimeiro(CancelamentoRespostaV2(kNsV2)), soap12};
  // The further operations alike, named in lower camel case; nothing signed; replies dated day first.
  OperacoesV2Uniformes(
      l, "",
      [](const std::string& url, const std::string& nome, const std::string& msg, size_t) {
        return OperacaoFisco(url, Minuscula(nome), msg);
      },
      [](const std::string& nome) { return RespostaFisco(Minuscula(nome)); });
  for (auto& [o, x] : l.Operacoes) {
    x.Resposta.Documento = DiaPrimeiro(x.Resposta.Documento);
    x.Resposta.ContentType = soap12;
  }
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasFisco() { return {Fisco()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasFisco)
