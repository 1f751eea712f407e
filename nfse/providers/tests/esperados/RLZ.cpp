// The expected rows of RLZ (ABRASF 2.03), from the platform's description.
#include "../esperados.h"
#include "nfse/adaptador/testkit.h"

namespace esperados {

namespace {

// The reply document escaped in outputXML.
std::string RespostaRLZ(const std::string& acao) {
  return adaptadortest::Soap11("<nfse:" + acao + "Response xmlns:nfse=\"" + kNsServico + "\"><outputXML>{DOC:esc}"
                               "</outputXML></nfse:" + acao + "Response>");
}

TLinhaEsperada RLZ203() {
  TLinhaEsperada l;
  l.Plataforma = "RLZ";
  l.Versao = "2.03";
  l.Classe = "RLZ203";
  l.Schemas = {"abrasf-v2/2.03", {}};
  // The standard binding; nothing signed.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/", "2.03", LoteSincronoV2("2.03"), 0);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.03", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.03", CancelamentoV2(kNsV2, false), 0);
  l.Escrita = EscritaV2();
  l.Escrita.push_back({"Valores/Aliquota", "5.00"});
  l.Resposta.Modelo = RespostaRLZ("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaRLZ("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaRLZ("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasRLZ() { return {RLZ203()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasRLZ)
