// The expected rows of Thema, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Thema

TLinhaEsperada Thema() {
  const std::string servico = "http://server.nfse.thema.inf.br";
  const std::string ns = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
  // The operation element declares the service namespace as its default and holds the message
  // escaped in "xml"; no header text; the action is "urn:" and the element's name.
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "urn:" + elemento, "", "",
                             "<" + elemento + " xmlns=\"" + servico + "\"><xml>{MSG:esc}</xml></" + elemento + ">", msg,
                             assinaturas};
  };
  // The reply document escaped in "return".
  auto resposta = [&](const std::string& elemento) {
    return adaptadortest::Soap11("<ns1:" + elemento + "Response xmlns:ns1=\"" + servico + "\"><return>{DOC:esc}</return></ns1:" +
                                 elemento + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "Thema";
  l.Versao = "1.00";
  l.Classe = "Thema";
  l.IdAssinatura = "id";
  l.Schemas = {"abrasf-v1", {}};
  // A batch of up to three RPS goes to the limited operation; the batch and its RPS signed; the
  // cancellation signed.
  l.Emissao = op("/Recepcionar", "recepcionarLoteRpsLimitado",
                 "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 2);
  l.Consulta = op("/ConsultarNFSeRps", "consultarNfsePorRps", "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "cancelarNfse",
                      "<CancelarNfseEnvio xmlns=\"" + ns +
                          "\"><Pedido><InfPedidoCancelamento id=\"Canc_1122233300018112345678901\">",
                      1);
  // The rate and the tax values always written; the rate as a fraction.
  l.Escrita = {{"Valores/Aliquota", "0.0500"}, {"Valores/ValorPis", "0.00"}, {"Valores/ValorInss", "0.00"},
               {"ContrucaoCivil", {}, false}};
  RespostasLoteV1(l, ns, resposta, "recepcionarLoteRpsLimitado", "consultarNfsePorRps", "cancelarNfse");
  // The batch situation, the batch and the NFS-e query (by number or period), unsigned.
  OperacoesV1(
      l, ns, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(UrlV1(o), Minuscula(NomeV1(o)), "<" + raiz + " xmlns=\"" + ns + "\">" + resto, 0);
      },
      [&](TOperacaoLinha o) { return resposta(Minuscula(NomeV1(o))); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasThema() {
  return {Thema()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasThema)
