// The expected rows of ISSLegal, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ISSLegal

// The reply document inside the result element of the operation's response.
std::string RespostaISSLegal(const std::string& acao) {
  return adaptadortest::Soap11("<nfse:" + acao + "Response xmlns:nfse=\"" + kNsServico + "\"><outputXML>{DOC:esc}"
                               "</outputXML></nfse:" + acao + "Response>");
}

TLinhaEsperada ISSLegal() {
  TLinhaEsperada l;
  l.Plataforma = "ISSLegal";
  l.Versao = "2.03";
  l.Classe = "ISSLegal203";
  l.Schemas = {"abrasf-v2/2.03", {{"nfse_v2-03.xsd", "nfse.xsd"}}};
  // Synchronous batch, nothing signed; the 2.03 header.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/", "2.03", LoteSincronoV2("2.03"), 0);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.03", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.03", CancelamentoV2(kNsV2, false), 0);
  l.Escrita = EscritaV2();
  l.Resposta.Modelo = RespostaISSLegal("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaISSLegal("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaISSLegal("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations over the standard binding, none signed.
  OperacoesABRASFPadrao(l, "2.03", RespostaISSLegal, {});
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSLegal() {
  return {ISSLegal()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSLegal)
