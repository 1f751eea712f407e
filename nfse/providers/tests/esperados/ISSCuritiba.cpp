// The expected rows of ISSCuritiba, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ISSCuritiba

TLinhaEsperada ISSCuritiba() {
  const std::string servico = "http://www.e-governeapps2.com.br/";
  const std::string ns = "http://isscuritiba.curitiba.pr.gov.br/iss/nfse.xsd";
  // SOAP 1.2: the action is a parameter of the content type. The operation element declares the
  // service namespace as its default and holds the message as it stands; no header text.
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "application/soap+xml;action=\"" + servico + elemento + "\"", false,
                             servico + elemento, "", "",
                             "<" + elemento + " xmlns=\"" + servico + "\">{MSG}</" + elemento + ">", msg, assinaturas};
  };
  // The reply: the operation's result element is the reply document's root (the service answers with
  // the document's content in "<Op>Result"), in a SOAP 1.2 envelope.
  auto resposta = [&](const std::string& elemento) {
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><" + elemento +
           "Response xmlns=\"" + servico + "\">{DOC}</" + elemento + "Response></soap:Body></soap:Envelope>";
  };
  auto comoResultado = [](std::string documento, const std::string& raiz, const std::string& elemento) {
    fiscal::ReplaceAll(documento, "<" + raiz, "<" + elemento + "Result");
    fiscal::ReplaceAll(documento, "</" + raiz + ">", "</" + elemento + "Result>");
    return documento;
  };
  TLinhaEsperada l;
  l.Plataforma = "ISSCuritiba";
  l.Versao = "1.00";
  l.Classe = "ISSCuritiba";
  l.IdAssinatura = "id";
  l.Schemas = {"ISSCuritiba", {}};
  // Only the batch signed; Id attributes named "id".
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRps",
                 "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 1);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRps", "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse",
                      "<CancelarNfseEnvio xmlns=\"" + ns +
                          "\"><Pedido><InfPedidoCancelamento id=\"Canc_1122233300018112345678901\">",
                      0);
  // The item code as digits; the rate as a fraction.
  l.Escrita = {{"ItemListaServico", "1401"}, {"Valores/Aliquota", "0.0500"}};
  l.Resposta.ContentType = "application/soap+xml; charset=utf-8";
  l.Resposta.Modelo = resposta("RecepcionarLoteRps");
  l.RespostaConsulta = {resposta("ConsultarNfsePorRps"),
                        comoResultado(ConsultaRpsV1(ns), "ConsultarNfseRpsResposta", "ConsultarNfsePorRps"),
                        "application/soap+xml; charset=utf-8"};
  l.RespostaCancelamento = {resposta("CancelarNfse"),
                            comoResultado(CancelamentoRespostaV1(ns), "CancelarNfseResposta", "CancelarNfse"),
                            "application/soap+xml; charset=utf-8"};
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = comoResultado(SucessoLoteV1(ns), "EnviarLoteRpsResposta", "RecepcionarLoteRps");
  l.Resposta.Erros = comoResultado(ErrosLoteV1(ns), "EnviarLoteRpsResposta", "RecepcionarLoteRps");
  // The batch situation, the batch and the NFS-e query (by number or period), unsigned; each reply the
  // operation's result element in the document's root's place.
  OperacoesV1(
      l, ns, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(UrlV1(o), NomeV1(o), "<" + raiz + " xmlns=\"" + ns + "\">" + resto, 0);
      },
      [&](TOperacaoLinha o) { return resposta(NomeV1(o)); });
  for (auto& [o, x] : l.Operacoes) {
    const std::string raiz = x.Resposta.Documento.substr(1, x.Resposta.Documento.find(' ') - 1);
    x.Resposta.Documento = comoResultado(x.Resposta.Documento, raiz, NomeV1(o));
    x.Resposta.ContentType = "application/soap+xml; charset=utf-8";
  }
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSCuritiba() {
  return {ISSCuritiba()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSCuritiba)
