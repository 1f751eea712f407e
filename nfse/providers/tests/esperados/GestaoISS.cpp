// The expected rows of GestaoISS, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ GestaoISS

// The reply document inside the result element of the operation's response.
std::string RespostaGestaoISS(const std::string& acao) {
  return adaptadortest::Soap11("<nfse:" + acao + "Response xmlns:nfse=\"" + kNsServico + "\"><outputXML>{DOC:esc}"
                               "</outputXML></nfse:" + acao + "Response>");
}

TLinhaEsperada GestaoISS() {
  TLinhaEsperada l;
  l.Plataforma = "GestaoISS";
  l.Versao = "2.02";
  l.Classe = "GestaoISS202";
  l.Schemas = {"abrasf-v2/2.02", {{"nfse_v2_02.xsd", "nfse.xsd"}}};
  // Synchronous batch: each RPS and the batch signed; the 2.02 header.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/", "2.02", LoteSincronoV2("2.02"), 2);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.02", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.02", CancelamentoV2(kNsV2), 1);
  // The service item as bare digits.
  l.Escrita = EscritaV2("1401");
  l.Resposta.Modelo = RespostaGestaoISS("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaGestaoISS("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaGestaoISS("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations over the standard binding; the substitution signs the cancellation
  // request, the replacing RPS and itself.
  OperacoesABRASFPadrao(l, "2.02", RespostaGestaoISS, {{TOperacaoLinha::Substituicao, 3}});
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasGestaoISS() {
  return {GestaoISS()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasGestaoISS)
