// The expected rows of SisPMJP, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ SisPMJP

// The reply document inside the result element of the operation's response.
std::string RespostaSisPMJP(const std::string& acao) {
  return adaptadortest::Soap11("<nfse:" + acao + "Response xmlns:nfse=\"" + kNsServico + "\"><outputXML>{DOC:esc}"
                               "</outputXML></nfse:" + acao + "Response>");
}

TLinhaEsperada SisPMJP() {
  TLinhaEsperada l;
  l.Plataforma = "SisPMJP";
  l.Versao = "2.02";
  l.Classe = "SisPMJP202";
  l.Schemas = {"abrasf-v2/2.02", {{"nfse_v2_02.xsd", "nfse.xsd"}}};
  // Synchronous batch: the batch signed, not the RPS; the 2.02 header.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/", "2.02", LoteSincronoV2("2.02"), 1);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.02", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.02", CancelamentoV2(kNsV2, false), 0);
  // The service item as bare digits, the rate with two decimals; the ISS amount, as the fixture's
  // issuer is outside the Simples Nacional under the municipal micro-enterprise regime.
  l.Escrita = EscritaV2("1401");
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5.00"}, {"Valores/ValorIss", "62.53"}});
  l.Resposta.Modelo = RespostaSisPMJP("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaSisPMJP("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaSisPMJP("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations over the standard binding, none signed.
  OperacoesABRASFPadrao(l, "2.02", RespostaSisPMJP, {});
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSisPMJP() {
  return {SisPMJP()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSisPMJP)
