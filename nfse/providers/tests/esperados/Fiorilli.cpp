// The expected rows of Fiorilli, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Fiorilli

TLinhaEsperada Fiorilli() {
  const std::string ns = "http://ws.issweb.fiorilli.com.br/";
  // The operation element holds the message as it stands, then user and password.
  auto corpo = [](const std::string& op) {
    return "<ws:" + op + ">{MSG}<username>{USER}</username><password>{PASS}</password></ws:" + op + ">";
  };
  TLinhaEsperada l;
  l.Plataforma = "Fiorilli";
  l.Versao = "2.00";
  l.Classe = "Fiorilli200";
  l.Schemas = {"abrasf-v2/2.01", {{"nfse_v2_01.xsd", "nfse.xsd"}}};
  const std::string declaracoes = "xmlns:ws=\"" + ns + "\"";
  // Synchronous batch (the layout's default mode): each RPS and the batch signed.
  l.Emissao = {"/RecepcionarSincrono", "text/xml; charset=utf-8", true, "recepcionarLoteRpsSincrono", declaracoes, "",
               corpo("recepcionarLoteRpsSincrono"),
               "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV2 + "\"><LoteRps Id=\"Lote_42\" versao=\"2.00\">"
               "<NumeroLote>42</NumeroLote>",
               2};
  l.Consulta = {"/ConsultarNFSeRps", "text/xml; charset=utf-8", true, "consultarNfsePorRps", declaracoes, "",
                corpo("consultarNfsePorRps"), "<ConsultarNfseRpsEnvio xmlns=\"" + kNsV2 + "\"><IdentificacaoRps>", 0};
  l.Cancelamento = {"/CancelarNFSe", "text/xml; charset=utf-8", true, "cancelarNfse", declaracoes, "", corpo("cancelarNfse"),
                    CancelamentoV2(kNsV2),
                    1};
  // The reply element sits right inside the operation's response element.
  l.Resposta.Modelo = "<ns2:recepcionarLoteRpsSincronoResponse xmlns:ns2=\"" + ns + "\">{DOC}"
                      "</ns2:recepcionarLoteRpsSincronoResponse>";
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Escrita = EscritaV2();
  l.RespostaConsulta = {"<ns2:consultarNfsePorRpsResponse xmlns:ns2=\"" + ns + "\">{DOC}"
                      "</ns2:consultarNfsePorRpsResponse>", ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {"<ns2:cancelarNfseResponse xmlns:ns2=\"" + ns + "\">{DOC}"
                      "</ns2:cancelarNfseResponse>", CancelamentoRespostaV2(kNsV2)};
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  // The further operations: the same body form, the action the operation element's name; the number and
  // the period go as a range. The substitution signs the cancellation request, the RPS and itself.
  auto outra = [](TOperacaoLinha o) { return std::make_pair(UrlV2(o), Minuscula(NomeV2(o))); };
  OperacoesV2(
      l, kNsV2,
      kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        const auto [url, elemento] = outra(o);
        return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, elemento, declaracoes, "", corpo(elemento),
                                 "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto,
                                 o == TOperacaoLinha::Substituicao ? 3u : 0u};
      },
      [&](TOperacaoLinha o) {
        const std::string e = outra(o).second;
        return "<ns2:" + e + "Response xmlns:ns2=\"" + ns + "\">{DOC}</ns2:" + e + "Response>";
      });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasFiorilli() {
  return {Fiorilli()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasFiorilli)
