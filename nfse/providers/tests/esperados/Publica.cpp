// The expected rows of Publica, from the platform's description.
#include "../esperados.h"
#include "nfse/adaptador/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Publica

TLinhaEsperada Publica() {
  const std::string servico = "http://service.nfse.integracao.ws.publica/";
  const std::string ns = "http://www.publica.inf.br";
  // "ns2:<Op>" (ns2 declared on the envelope) with the message in CDATA in "XML"; no header text; an
  // empty action.
  auto op = [&](const std::string& url, const std::string& palavra, const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "", "xmlns:ns2=\"" + servico + "\"", "",
                             "<ns2:" + palavra + "><XML>{MSG:cdata}</XML></ns2:" + palavra + ">", msg, assinaturas};
  };
  // The reply document in CDATA in "return".
  auto resposta = [&](const std::string& palavra) {
    return adaptadortest::Soap11("<ns2:" + palavra + "Response xmlns:ns2=\"" + servico + "\"><return>{DOC:cdata}</return></ns2:" +
                                 palavra + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "Publica";
  l.Versao = "1.00";
  l.Classe = "Publica";
  l.IdAssinatura = "id";
  l.Schemas = {"", {}};  // the platform's own schema does not ship
  // The batch (with its version) signed, not its RPS; the queries and the cancellation signed; the
  // NFS-e number of the cancellation in fifteen digits.
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRps",
                 "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps id=\"Lote_42\" versao=\"1.00\"><NumeroLote>42</NumeroLote>",
                 1);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRps", "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 1);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse",
                      "<CancelarNfseEnvio xmlns=\"" + ns +
                          "\"><Pedido><InfPedidoCancelamento id=\"Canc_1122233300018112345678000000000000901\">"
                          "<IdentificacaoNfse><Numero>000000000000901</Numero>",
                      1);
  // The rate as a fraction; no CNAE and no municipal tax code; no payment terms without instalments.
  l.Escrita = {{"Valores/Aliquota", "0.0500"}, {"Servico/CodigoCnae", {}, false},
               {"Servico/CodigoTributacaoMunicipio", {}, false}, {"CondicaoPagamento", {}, false}};
  l.Resposta.Modelo = resposta("RecepcionarLoteRps");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = SucessoLoteV1(ns);
  l.Resposta.Erros = ErrosLoteV1(ns);
  // The query by RPS answers with the NFS-e in ListaNfse.
  l.RespostaConsulta = {resposta("ConsultarNfsePorRps"),
                        RespostaV2("ConsultarNfseResposta", ns,
                                   "<ListaNfse><CompNfse><Nfse><InfNfse id=\"N901\"><Numero>901</Numero><CodigoVerificacao>"
                                   "CV901</CodigoVerificacao><DataEmissao>2024-05-13T12:31:00</DataEmissao>"
                                   "<IdentificacaoRps><Numero>1</Numero><Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps>"
                                   "</InfNfse></Nfse></CompNfse></ListaNfse>")};
  l.RespostaCancelamento = {resposta("CancelarNfse"), CancelamentoRespostaV1(ns)};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasPublica() {
  return {Publica()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasPublica)
