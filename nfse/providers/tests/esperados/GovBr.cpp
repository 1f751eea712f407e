// The expected rows of GovBr, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ GovBr

TLinhaEsperada GovBr() {
  const std::string tempuri = "http://tempuri.org/";
  const std::string ns = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
  // "tem:<Op>" holding the message escaped in tem:xmlEnvio; tem declared on the envelope; no header
  // text; the action is the namespace and the operation's path.
  auto op = [&](const std::string& url, const std::string& acao, const std::string& msg, size_t assinaturas) {
    const std::string elemento = acao.substr(acao.find('/') + 1);
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, tempuri + acao, "xmlns:tem=\"" + tempuri + "\"", "",
                             "<tem:" + elemento + "><tem:xmlEnvio>{MSG:esc}</tem:xmlEnvio></tem:" + elemento + ">",
                             msg, assinaturas};
  };
  // The reply document as it stands in outputXML.
  auto resposta = [&](const std::string& elemento) {
    return adaptadortest::Soap11("<" + elemento + "Response xmlns=\"" + tempuri + "\"><outputXML>{DOC}</outputXML></" +
                                 elemento + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "GovBr";
  l.Versao = "1.00";
  l.Classe = "GovBr";
  l.IdAssinatura = "id";
  l.Schemas = {"abrasf-v1", {}};
  // The RPS signed, not the batch; the cancellation signed; Id attributes named "id".
  l.Emissao = op("/Recepcionar", "INFSEGeracao/RecepcionarLoteRps",
                 "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 1);
  l.Consulta = op("/ConsultarNFSeRps", "INFSEConsultas/ConsultarNfsePorRps",
                  "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "INFSEGeracao/CancelarNfse",
                      "<CancelarNfseEnvio xmlns=\"" + ns +
                          "\"><Pedido><InfPedidoCancelamento id=\"Canc_1122233300018112345678901\">",
                      1);
  // The rate always written; no withheld ISS (the fixture's ISS is not withheld) at either place.
  l.Escrita = {{"Valores/Aliquota"}, {"Valores/ValorIssRetido", std::nullopt, false}};
  RespostasLoteV1(l, ns, resposta, "RecepcionarLoteRps", "ConsultarNfsePorRps", "CancelarNfse");
  // The batch situation, the batch and the NFS-e query (by number or period), unsigned.
  OperacoesV1(
      l, ns, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(UrlV1(o), "INFSEConsultas/" + NomeV1(o), "<" + raiz + " xmlns=\"" + ns + "\">" + resto, 0);
      },
      [&](TOperacaoLinha o) { return resposta(NomeV1(o)); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasGovBr() {
  return {GovBr()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasGovBr)
