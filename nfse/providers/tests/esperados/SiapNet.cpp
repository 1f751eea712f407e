// The expected rows of SiapNet, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The reply document escaped in outputXML, indented over lines: decoded and compacted.
std::string RespostaSiapNet(const std::string& acao) {
  return adaptadortest::Soap11("\n  <nfse:" + acao + "Response xmlns:nfse=\"" + kNsServico + "\">\n    <outputXML>"
                               "{DOC:esc}</outputXML>\n  </nfse:" + acao + "Response>\n");
}

TLinhaEsperada SiapNet() {
  TLinhaEsperada l;
  l.Plataforma = "SiapNet";
  l.Versao = "2.00";
  l.Classe = "SiapNet200";
  l.Schemas = {"abrasf-v2/2.01", {{"nfse_v2_01.xsd", "nfse.xsd"}}};
  // The synchronous batch by default; each RPS and the batch signed, the cancellation not.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/", "2.00", LoteSincronoV2("2.00"), 2);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.00", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.00", CancelamentoV2(kNsV2, false), 0);
  l.Escrita = EscritaV2();
  l.Resposta.Modelo = RespostaSiapNet("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaSiapNet("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaSiapNet("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations over the standard binding, none signed.
  OperacoesABRASFPadrao(l, "2.00", RespostaSiapNet, {});
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSiapNet() { return {SiapNet()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSiapNet)
