// The expected rows of ISSPortoVelho, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ISSPortoVelho

std::string RespostaISSPortoVelho(const std::string& acao) {
  return adaptadortest::Soap11("<nfse:" + acao + "Response xmlns:nfse=\"" + kNsServico + "\"><outputXML>{DOC:esc}"
                               "</outputXML></nfse:" + acao + "Response>");
}

TLinhaEsperada ISSPortoVelho() {
  TLinhaEsperada l;
  l.Plataforma = "ISSPortoVelho";
  l.Versao = "2.00";
  l.Classe = "ISSPortoVelho200";
  // No schema of the platform's; the ABRASF ones lack its regime codes: not validated.
  l.Schemas = {};
  // Synchronous batch: each RPS and the batch signed; the standard binding, version 2.00.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/", "2.00", LoteSincronoV2("2.00"), 2);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.00", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.00", CancelamentoV2(kNsV2), 1);
  // The fixture's regime (municipal micro-enterprise) has no code on the platform: no element.
  l.Escrita = EscritaV2();
  l.Escrita.push_back({"RegimeEspecialTributacao", std::nullopt, false});
  l.Resposta.Modelo = RespostaISSPortoVelho("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaISSPortoVelho("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaISSPortoVelho("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations over the standard binding; the substitution signs the cancellation
  // request and the replacing RPS.
  OperacoesABRASFPadrao(l, "2.00", RespostaISSPortoVelho, {{TOperacaoLinha::Substituicao, 2}});
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSPortoVelho() {
  return {ISSPortoVelho()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSPortoVelho)
