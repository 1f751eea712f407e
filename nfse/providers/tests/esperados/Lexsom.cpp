// The expected rows of Lexsom, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Lexsom

TLinhaEsperada Lexsom() {
  const std::string tempuri = "http://tempuri.org/";
  const std::string ns = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
  // The operation element declares the placeholder namespace as its default and holds the message as
  // it stands in "xml"; no header text; the action is the namespace and the element's name.
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, tempuri + elemento, "", "",
                             "<" + elemento + " xmlns=\"" + tempuri + "\"><xml>{MSG}</xml></" + elemento + ">", msg,
                             assinaturas};
  };
  // The reply document as it stands in the result element (the Body's content is all the clean-up).
  auto resposta = [&](const std::string& elemento) {
    return adaptadortest::Soap11("<" + elemento + "Response xmlns=\"" + tempuri + "\"><" + elemento + "Result>{DOC}</" +
                                 elemento + "Result></" + elemento + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "Lexsom";
  l.Versao = "1.00";
  l.Classe = "Lexsom";
  l.IdAssinatura = "id";
  l.Schemas = {"abrasf-v1", {}};
  // Asynchronous batch signed whole; the cancellation signed; Id attributes named "id".
  l.Emissao = op("/Recepcionar", "RecebeLoteRPS",
                 "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 1);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNFSEPorRPS", "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelamentoNFSE",
                      "<CancelarNfseEnvio xmlns=\"" + ns +
                          "\"><Pedido><InfPedidoCancelamento id=\"Canc_1122233300018112345678901\">",
                      1);
  // The service item formatted, without a leading zero.
  l.Escrita = {{"ItemListaServico", "14.01"}};
  RespostasLoteV1(l, ns, resposta, "RecebeLoteRPS", "ConsultarNFSEPorRPS", "CancelamentoNFSE");
  // The batch situation, the batch and the NFS-e query (by number or period): unsigned, each under the
  // platform's own operation name.
  auto nome = [](TOperacaoLinha o) -> std::string {
    return o == TOperacaoLinha::Situacao ? "ConsultarSituacaoLoteRPS" : o == TOperacaoLinha::Lote ? "ConsultarLoteRPS" : "ConsultaNFSE";
  };
  OperacoesV1(
      l, ns, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(UrlV1(o), nome(o), "<" + raiz + " xmlns=\"" + ns + "\">" + resto, 0);
      },
      [&](TOperacaoLinha o) { return resposta(nome(o)); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasLexsom() {
  return {Lexsom()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasLexsom)
