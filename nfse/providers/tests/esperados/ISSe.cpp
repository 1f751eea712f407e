// The expected rows of ISSe, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ISSe

// The test municipality's SOAP action text (homologation), also the service namespace.
const std::string kAcaoISSe = "urn:isse.example/ws";

// ws:<name> holding the escaped message in "xml"; ws declared on the envelope as the action text; the
// action is that text, "#" and the name.
TOperacaoEsperada OperacaoISSe(const std::string& url, const std::string& nome, const std::string& mensagem,
                               size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, kAcaoISSe + "#" + nome, "xmlns:ws=\"" + kAcaoISSe + "\"", "",
          "<ws:" + nome + "><xml>{MSG:esc}</xml></ws:" + nome + ">", mensagem, assinaturas};
}

// The reply document escaped inside return.
std::string RespostaISSe(const std::string& nome) {
  return adaptadortest::Soap11("<ws:" + nome + "Response xmlns:ws=\"" + kAcaoISSe + "\"><return>{DOC:esc}</return></ws:" +
                               nome + "Response>");
}

TLinhaEsperada ISSe() {
  TLinhaEsperada l;
  l.Plataforma = "ISSe";
  l.Versao = "2.01";
  l.Classe = "ISSe201";
  l.Extras = "HomSoapAction=" + kAcaoISSe + "\r\nProSoapAction=urn:producao.example/ws\r\n";
  l.Schemas = {"abrasf-v2/2.01", {{"nfse_v2_01.xsd", "nfse.xsd"}}};
  // Synchronous batch: only the batch signed.
  l.Emissao = OperacaoISSe("/RecepcionarSincrono", "EnviarLoteRpsSincrono", LoteSincronoV2("2.01"), 1);
  l.Consulta = OperacaoISSe("/ConsultarNFSeRps", "ConsultarNfseRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoISSe("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2), 1);
  // Item as digits; withholdings, ISS value and rate always written; line breaks as "\s\n".
  l.Escrita = EscritaV2("1401");
  l.Escrita.insert(l.Escrita.end(), {{"Valores/ValorPis"}, {"Valores/ValorCofins"}, {"Valores/ValorInss"},
                                     {"Valores/ValorIr"}, {"Valores/ValorCsll"}, {"Valores/ValorIss", "62.53"},
                                     {"Valores/Aliquota"},
                                     {"Servico/Discriminacao", "Conserto de notebook & troca de tela\\s\\nGarantia <90 dias>"}});
  l.Resposta.Modelo = RespostaISSe("EnviarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaISSe("ConsultarNfseRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaISSe("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations alike, the range query named "ConsultarNfseFaixa": the queries unsigned, the
  // substitution's cancellation request signed.
  OperacoesV2Uniformes(l, kNsV2, OperacaoISSe, RespostaISSe, 1, 0, "ConsultarNfseFaixa");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSe() {
  return {ISSe()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSe)
