// The expected rows of GovDigital, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The reply document escaped in outputXML, its elements prefixed and with a declaration.
std::string RespostaGovDigital(const std::string& acao) {
  return adaptadortest::Soap11("<ns2:" + acao + "Response xmlns:ns2=\"" + kNsServico + "\">\n<ns2:outputXML>"
                               "{DOC:esc}</ns2:outputXML>\n</ns2:" + acao + "Response>");
}

// Both versions send exactly the same: data version 2.00 in the header and in the batch.
TLinhaEsperada GovDigital(const std::string& versao, const std::string& classe) {
  TLinhaEsperada l;
  l.Plataforma = "GovDigital";
  l.Versao = versao;
  l.Classe = classe;
  l.Schemas = {"abrasf-v2/2.01", {{"nfse_v2_01.xsd", "nfse.xsd"}}};
  // The synchronous batch: each RPS and the batch signed; the cancellation signed.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/", "2.00", LoteSincronoV2("2.00"), 2);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.00", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.00", CancelamentoV2(kNsV2), 1);
  // The rate 5 written divided by 100.
  l.Escrita = EscritaV2();
  l.Escrita.push_back({"Valores/Aliquota", "0.0500"});
  l.Resposta.Modelo = RespostaGovDigital("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaGovDigital("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaGovDigital("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations over the standard binding; the range is answered under the platform's own
  // root; the substitution carries the signed cancellation request and the signed replacing RPS.
  OperacoesABRASFPadrao(l, "2.00", RespostaGovDigital, {{TOperacaoLinha::Substituicao, 2}});
  for (const auto o : {TOperacaoLinha::Numero, TOperacaoLinha::Faixa, TOperacaoLinha::Periodo})
    fiscal::ReplaceAll(l.Operacoes[o].Resposta.Documento, "ConsultarNfseFaixaResposta", "ConsultarNfsePorFaixaResposta");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasGovDigital() {
  return {GovDigital("2.00", "GovDigital200"), GovDigital("2.01", "GovDigital201")};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasGovDigital)
