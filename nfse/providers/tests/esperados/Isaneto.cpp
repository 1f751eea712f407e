// The expected rows of Isaneto, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Isaneto

// SOAP 1.1 with an empty SOAP action; the operation element holds the content of the message's root
// as plain XML; the envelope declares nfse for the ABRASF service namespace and the ABRASF document
// namespace as its default namespace.
TOperacaoEsperada OperacaoIsaneto(const std::string& url, const std::string& acao, const std::string& mensagem,
                                  size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, "",
          "xmlns:nfse=\"" + kNsServico + "\" xmlns=\"" + kNsV2 + "\"", "",
          "<nfse:" + acao + "Request>{MSG:conteudo}</nfse:" + acao + "Request>", mensagem, assinaturas};
}

// No response tag: the reply document right in the SOAP Body is read whole.
std::string RespostaIsaneto(const std::string&) { return adaptadortest::Soap11("{DOC}"); }

TLinhaEsperada Isaneto() {
  TLinhaEsperada l;
  l.Plataforma = "Isaneto";
  l.Versao = "2.03";
  l.Classe = "Isaneto203";
  l.Schemas = {"abrasf-v2/2.03", {{"nfse_v2-03.xsd", "nfse.xsd"}}};
  // Synchronous batch: each RPS and the batch signed.
  l.Emissao = OperacaoIsaneto("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", LoteSincronoV2("2.03"), 2);
  l.Consulta = OperacaoIsaneto("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoIsaneto("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2), 1);
  l.Escrita = EscritaV2();
  l.Resposta.Modelo = RespostaIsaneto("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaIsaneto("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaIsaneto("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations alike: the queries unsigned, the substitution signing the cancellation
  // request, the replacing RPS and itself.
  OperacoesV2Uniformes(l, kNsV2, OperacaoIsaneto, RespostaIsaneto, 3);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasIsaneto() {
  return {Isaneto()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasIsaneto)
