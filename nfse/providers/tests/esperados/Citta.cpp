// The expected rows of Citta, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The message alone is the body, the prefix nfse declared on the envelope, the action under the
// ABRASF service namespace.
TOperacaoEsperada OperacaoCitta(const std::string& url, const std::string& acao, const std::string& mensagem) {
  return {url, "text/xml; charset=utf-8", true, kNsServico + "/" + acao, "xmlns:nfse=\"" + kNsServico + "\"", "",
          "{MSG}", mensagem, 0};
}

TLinhaEsperada Citta() {
  TLinhaEsperada l;
  l.Plataforma = "Citta";
  l.Versao = "2.03";
  l.Classe = "Citta203";
  l.Schemas = {"abrasf-v2/2.03", {{"nfse_v2-03.xsd", "nfse.xsd"}}};
  // Roots in the prefix nfse, their own names, no document namespace; the RPS element in lower case.
  l.Emissao = OperacaoCitta("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono",
                            "<nfse:RecepcionarLoteRpsSincronoEnvio><LoteRps Id=\"Lote_42\" versao=\"2.03\">"
                            "<NumeroLote>42</NumeroLote>");
  l.Consulta = OperacaoCitta("/ConsultarNFSeRps", "ConsultarNfsePorRps", "<nfse:ConsultarNfseRpsEnvio><IdentificacaoRps>");
  l.Cancelamento = OperacaoCitta("/CancelarNFSe", "CancelarNfse",
                                 "<nfse:CancelarNfseEnvio><Pedido><InfPedidoCancelamento "
                                 "Id=\"Canc_1122233300018112345678901\"><IdentificacaoNfse><Numero>901</Numero>");
  l.Escrita = EscritaV2();
  l.Escrita.push_back({"ListaRps/rps/InfDeclaracaoPrestacaoServico/Rps/IdentificacaoRps/Numero", "1"});
  l.Resposta.Modelo = adaptadortest::Soap11("{DOC}");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {adaptadortest::Soap11("{DOC}"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {adaptadortest::Soap11("{DOC}"), CancelamentoRespostaV2(kNsV2)};
  // The further operations alike, nothing signed; the range query's root renamed to the platform's.
  OperacoesV2(
      l, kNsV2, kOperacoesV2,
      [](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        const std::string r = raiz == "ConsultarNfseFaixaEnvio" ? "ConsultarNfsePorFaixaEnvio" : raiz;
        return OperacaoCitta(UrlV2(o), NomeV2(o), "<nfse:" + r + ">" + resto);
      },
      [](TOperacaoLinha) { return adaptadortest::Soap11("{DOC}"); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasCitta() { return {Citta()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasCitta)
