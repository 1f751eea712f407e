// The expected rows of SH3, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ SH3

TLinhaEsperada SH3() {
  TLinhaEsperada l;
  l.Plataforma = "SH3";
  l.Versao = "2.00";
  l.Classe = "SH3200";
  l.Params = "ResponseTag:RetornoSH3";
  l.Schemas = {"abrasf-v2/2.01", {{"nfse_v2_01.xsd", "nfse.xsd"}}};
  // Only the batch is signed.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/", "2.00", LoteSincronoV2("2.00"), 1);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.00", kConsultaRpsV2, 0);
  // Line breaks of free texts as the escaped tag; the tax amount and rate always written.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"Discriminacao", "Conserto de notebook & troca de tela&lt;br&gtGarantia <90 dias>"},
               {"Valores/ValorIss", "62.53"},
               {"Valores/Aliquota"}});
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.00", CancelamentoV2(kNsV2, false), 0);
  // The reply document in CDATA, with its own declaration, under the municipality's element.
  l.Resposta.Modelo = adaptadortest::Soap11(
      "<nfse:RecepcionarLoteRpsSincronoResponse xmlns:nfse=\"" + kNsServico +
      "\"><RetornoSH3><![CDATA[<?xml version=\"1.0\" encoding=\"UTF-8\"?>{DOC}]]></RetornoSH3>"
      "</nfse:RecepcionarLoteRpsSincronoResponse>");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {adaptadortest::Soap11(
      "<nfse:ConsultarNfsePorRpsResponse xmlns:nfse=\"" + kNsServico +
      "\"><RetornoSH3><![CDATA[<?xml version=\"1.0\" encoding=\"UTF-8\"?>{DOC}]]></RetornoSH3>"
      "</nfse:ConsultarNfsePorRpsResponse>"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {adaptadortest::Soap11(
      "<nfse:CancelarNfseResponse xmlns:nfse=\"" + kNsServico +
      "\"><RetornoSH3><![CDATA[<?xml version=\"1.0\" encoding=\"UTF-8\"?>{DOC}]]></RetornoSH3>"
      "</nfse:CancelarNfseResponse>"), CancelamentoRespostaV2(kNsV2)};
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  // The further operations over the standard binding, each reply under the municipality's element;
  // none signed.
  OperacoesABRASFPadrao(
      l, "2.00",
      [](const std::string& acao) {
        return adaptadortest::Soap11("<nfse:" + acao + "Response xmlns:nfse=\"" + kNsServico +
                                     "\"><RetornoSH3><![CDATA[<?xml version=\"1.0\" encoding=\"UTF-8\"?>{DOC}]]>"
                                     "</RetornoSH3></nfse:" + acao + "Response>");
      },
      {});
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSH3() {
  return {SH3()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSH3)
