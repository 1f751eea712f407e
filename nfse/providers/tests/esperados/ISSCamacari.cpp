// The expected rows of ISSCamacari, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ISSCamacari

// The reply document inside the result element of the operation's response.
std::string RespostaISSCamacari(const std::string& acao) {
  return adaptadortest::Soap11("<nfse:" + acao + "Response xmlns:nfse=\"" + kNsServico + "\"><outputXML>{DOC:esc}"
                               "</outputXML></nfse:" + acao + "Response>");
}

TLinhaEsperada ISSCamacari() {
  TLinhaEsperada l;
  l.Plataforma = "ISSCamacari";
  l.Versao = "2.01";
  l.Classe = "ISSCamacari201";
  l.Schemas = {"abrasf-v2/2.01", {{"nfse_v2_01.xsd", "nfse.xsd"}}};
  // Synchronous batch: each RPS and the batch signed; the 2.01 header.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/", "2.01", LoteSincronoV2("2.01"), 2);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.01", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.01", CancelamentoV2(kNsV2), 1);
  // The service item as the invoice holds it.
  l.Escrita = EscritaV2("14.01");
  l.Resposta.Modelo = RespostaISSCamacari("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaISSCamacari("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaISSCamacari("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations over the standard binding; the substitution signs the cancellation
  // request and the replacing RPS.
  OperacoesABRASFPadrao(l, "2.01", RespostaISSCamacari, {{TOperacaoLinha::Substituicao, 2}});
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSCamacari() {
  return {ISSCamacari()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSCamacari)
