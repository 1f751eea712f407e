// The expected rows of ADPM, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ADPM

// The reply document right inside the result element of the operation's response.
std::string RespostaADPM(const std::string& acao) {
  return adaptadortest::Soap11("<nfse:" + acao + "Response xmlns:nfse=\"" + kNsServico + "\"><outputXML>{DOC:esc}"
                               "</outputXML></nfse:" + acao + "Response>");
}

TLinhaEsperada ADPM() {
  TLinhaEsperada l;
  l.Plataforma = "ADPM";
  l.Versao = "2.03";
  l.Classe = "ADPM203";
  l.Schemas = {"abrasf-v2/2.03", {{"nfse_v2-03.xsd", "nfse.xsd"}}};
  // Synchronous batch: each RPS signed, the batch not; the 2.03 header.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/", "2.03", LoteSincronoV2("2.03"), 1);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.03", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.03", CancelamentoV2(kNsV2), 1);
  // The rate with two decimals.
  l.Escrita = EscritaV2();
  l.Escrita.push_back({"Valores/Aliquota", "5.00"});
  l.Resposta.Modelo = RespostaADPM("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaADPM("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaADPM("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations over the standard binding; the substitution carries the signed
  // cancellation request.
  OperacoesABRASFPadrao(l, "2.03", RespostaADPM, {{TOperacaoLinha::Substituicao, 1}});
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasADPM() {
  return {ADPM()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasADPM)
