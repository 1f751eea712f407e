// The expected rows of Publica, from the platform's description.
#include <algorithm>

#include "../esperados.h"
#include "nfse/kit/testkit.h"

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
  // Each RPS of the batch (with its version) signed, not the batch, as the platform's manual shows; the
  // queries and the cancellation signed; the NFS-e number of the cancellation in fifteen digits.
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
  // The batch situation and the batch, signed; every NFS-e query (whatever its kind) the platform's
  // range query, signed, its numbers in fifteen digits.
  const std::vector<TOperacaoLinha> nfse = {TOperacaoLinha::Numero,   TOperacaoLinha::Faixa,  TOperacaoLinha::Periodo,
                                            TOperacaoLinha::Prestado, TOperacaoLinha::Tomado, TOperacaoLinha::Chave};
  auto consultaNFSe = [&](TOperacaoLinha o) { return std::find(nfse.begin(), nfse.end(), o) != nfse.end(); };
  std::vector<TOperacaoLinha> ops = {TOperacaoLinha::Situacao, TOperacaoLinha::Lote};
  ops.insert(ops.end(), nfse.begin(), nfse.end());
  OperacoesV1(
      l, ns, ops,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        if (!consultaNFSe(o)) return op(UrlV1(o), NomeV1(o), "<" + raiz + " xmlns=\"" + ns + "\">" + resto, 1);
        const std::string faixa = o == TOperacaoLinha::Numero ? "000000000000901</NumeroNfseInicial><NumeroNfseFinal>"
                                                                "000000000000901"
                                  : o == TOperacaoLinha::Faixa || o == TOperacaoLinha::Periodo
                                      ? "000000000000901</NumeroNfseInicial><NumeroNfseFinal>000000000000905"
                                      : "000000000000000</NumeroNfseInicial><NumeroNfseFinal>000000000000000";
        return op("/ConsultarNFSe", "ConsultarNfseFaixa",
                  "<ConsultarNfseFaixaEnvio xmlns=\"" + ns + "\"><Prestador><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>"
                  "12345678</InscricaoMunicipal></Prestador><Faixa><NumeroNfseInicial>" + faixa + "</NumeroNfseFinal></Faixa>",
                  1);
      },
      [&](TOperacaoLinha o) { return resposta(consultaNFSe(o) ? "ConsultarNfseFaixa" : NomeV1(o)); });
  for (const auto o : nfse) l.Operacoes[o].Resposta.Documento = RespostaOperacaoV1(TOperacaoLinha::Faixa, ns);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasPublica() {
  return {Publica()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasPublica)
