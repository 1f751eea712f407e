// The expected rows of ISSVitoria, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ISSVitoria

// SOAP 1.1; the operation element declares the ABRASF document namespace as its default namespace and
// holds mensagemXML with the escaped message; the action is that namespace, "/" and the element's name.
TOperacaoEsperada OperacaoISSVitoria(const std::string& url, const std::string& nome, const std::string& mensagem,
                                     size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, kNsV2 + "/" + nome, "", "",
          "<" + nome + " xmlns=\"" + kNsV2 + "\"><mensagemXML>{MSG:esc}</mensagemXML></" + nome + ">", mensagem,
          assinaturas};
}

// The reply document escaped inside <Op>Result.
std::string RespostaISSVitoria(const std::string& nome) {
  return adaptadortest::Soap11("<" + nome + "Response xmlns=\"" + kNsV2 + "\"><" + nome + "Result>{DOC:esc}</" +
                               nome + "Result></" + nome + "Response>");
}

TLinhaEsperada ISSVitoria() {
  TLinhaEsperada l;
  l.Plataforma = "ISSVitoria";
  l.Versao = "2.01";
  l.Classe = "ISSVitoria200";
  l.Schemas = {"abrasf-v2/2.01", {{"nfse_v2_01.xsd", "nfse.xsd"}}};
  // Synchronous batch (version 2.01): each RPS and the batch signed.
  l.Emissao = OperacaoISSVitoria("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", LoteSincronoV2("2.01"), 2);
  l.Consulta = OperacaoISSVitoria("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoISSVitoria("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2), 1);
  // The federal values and the ISS value always written.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"Valores/ValorIss", "62.53"}, {"Valores/ValorPis"}, {"Valores/ValorCsll"}});
  l.Resposta.Modelo = RespostaISSVitoria("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaISSVitoria("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaISSVitoria("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations alike, the range query named "ConsultarNfseFaixa": the queries unsigned, the
  // substitution signing its cancellation request and its RPS.
  OperacoesV2Uniformes(l, kNsV2, OperacaoISSVitoria, RespostaISSVitoria, 2, 0, "ConsultarNfseFaixa");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSVitoria() {
  return {ISSVitoria()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSVitoria)
