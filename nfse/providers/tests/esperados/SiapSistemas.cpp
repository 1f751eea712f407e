// The expected rows of SiapSistemas, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ SiapSistemas

// The municipality's AliasCidade, given by the test municipality.
const std::string kAliasSiap = "SiapTeste";
const std::string kCabecalhoSiap = "<nfse:Cabecalho xmlns=\"" + kNsV2 +
                                   "\"><Versao>1.0</Versao><versaoDados>2.03</versaoDados></nfse:Cabecalho>";

// SOAP 1.1; nfse declared on the envelope for AliasCidade + "RPS"; the operation element holds the
// fixed header and the message as they stand; the action AliasCidade + "RPSaction/" + the suffix.
TOperacaoEsperada OperacaoSiap(const std::string& url, const std::string& elemento, const std::string& acao,
                               const std::string& mensagem) {
  return {url, "text/xml; charset=utf-8", true, kAliasSiap + "RPSaction/" + acao + ".Execute",
          "xmlns:nfse=\"" + kAliasSiap + "RPS\"", "",
          "<nfse:" + elemento + ".Execute>" + kCabecalhoSiap + "{MSG}</nfse:" + elemento + ".Execute>", mensagem, 0};
}

// The reply document inside the operation's response element.
std::string RespostaSiap(const std::string& elemento) {
  return adaptadortest::Soap11("<nfse:" + elemento + ".ExecuteResponse xmlns:nfse=\"" + kAliasSiap + "RPS\">{DOC}"
                               "</nfse:" + elemento + ".ExecuteResponse>");
}

TLinhaEsperada SiapSistemas() {
  TLinhaEsperada l;
  l.Plataforma = "SiapSistemas";
  l.Versao = "2.03";
  l.Classe = "SiapSistemas203";
  l.Params = "AliasCidade:" + kAliasSiap;
  l.Schemas = {"", {}};  // the platform's messages are not validated
  // Synchronous batch: the issuer in a Cnpj wrapper, no Id or version attribute on LoteRps.
  l.Emissao = OperacaoSiap("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "ARECEPCIONARLOTERPSSINCRONO",
                           "<nfse:Enviarloterpssincronoenvio xmlns=\"" + kNsV2 + "\"><LoteRps><NumeroLote>42"
                           "</NumeroLote><Cnpj><Cnpj>11222333000181</Cnpj></Cnpj>");
  // No query by RPS on this platform.
  // The cancellation's root is the layout's fixed one.
  l.Cancelamento = OperacaoSiap("/CancelarNFSe", "CancelarNfse", "ACANCELARNFSE", CancelamentoV2(kNsV2, false));
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5.00"}, {"RegimeEspecialTributacao", std::nullopt, false}});
  l.Resposta.Modelo = RespostaSiap("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("Enviarloterpssincronoresposta", kNsV2);
  l.Resposta.Erros = ErrosV2("Enviarloterpssincronoresposta", kNsV2);
  // The platform's reply roots are spelled in lower case after the first letter.
  std::string cancelamento = CancelamentoRespostaV2(kNsV2);
  for (size_t p; (p = cancelamento.find("CancelarNfseResposta")) != std::string::npos;)
    cancelamento.replace(p, 20, "Cancelarnfseresposta");
  l.RespostaCancelamento = {RespostaSiap("CancelarNfse"), cancelamento};
  // Of the further operations only the batch, its root the layout's own spelling, unsigned.
  OperacoesV2(
      l, kNsV2, {TOperacaoLinha::Lote},
      [&](TOperacaoLinha, const std::string&, const std::string& resto) {
        return OperacaoSiap("/ConsultarLote", "ConsultarLoteRps", "ACONSULTARLOTERPS",
                            "<nfse:Consultarloterpsenvio xmlns=\"" + kNsV2 + "\">" + resto);
      },
      [&](TOperacaoLinha) { return RespostaSiap("ConsultarLoteRps"); });
  fiscal::ReplaceAll(l.Operacoes[TOperacaoLinha::Lote].Resposta.Documento, "ConsultarLoteRpsResposta",
                     "Consultarloterpsresposta");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSiapSistemas() { return {SiapSistemas()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSiapSistemas)
