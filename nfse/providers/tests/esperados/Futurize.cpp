// The expected rows of Futurize, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The reply document in CDATA inside outputXML, a line break around it.
std::string RespostaFuturize(const std::string& acao) {
  return adaptadortest::Soap11("<nfse:" + acao + "Response xmlns:nfse=\"" + kNsServico + "\"><outputXML>\n"
                               "<![CDATA[{DOC}]]>\n</outputXML></nfse:" + acao + "Response>");
}

TLinhaEsperada Futurize() {
  TLinhaEsperada l;
  l.Plataforma = "Futurize";
  l.Versao = "2.02";
  l.Classe = "Futurize202";
  l.Schemas = {"abrasf-v2/2.02", {{"nfse_v2_02.xsd", "nfse.xsd"}}};
  // The synchronous operation carries the asynchronous batch document; each RPS signed, the batch not.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/", "2.02",
                             "<EnviarLoteRpsEnvio xmlns=\"" + kNsV2 + "\"><LoteRps Id=\"Lote_42\" versao=\"2.02\">"
                             "<NumeroLote>42</NumeroLote>",
                             1);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.02", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.02", CancelamentoV2(kNsV2), 1);
  l.Escrita = EscritaV2();
  // The synchronous reply comes under the asynchronous batch's reply root.
  l.Resposta.Modelo = RespostaFuturize("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsResposta", kNsV2);
  l.RespostaConsulta = {RespostaFuturize("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaFuturize("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations over the standard binding; the substitution carries the signed
  // cancellation request.
  OperacoesABRASFPadrao(l, "2.02", RespostaFuturize, {{TOperacaoLinha::Substituicao, 1}});
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasFuturize() { return {Futurize()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasFuturize)
