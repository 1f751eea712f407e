// The expected rows of NFSeBrasil, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ NFSeBrasil

TLinhaEsperada NFSeBrasil() {
  const std::string urn = "urn:loterpswsdl";
  const std::string declaracoes = "xmlns:urn=\"" + urn + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
  // The issuer's three parameters after the operation's value: the municipality, the CNPJ's digits
  // and the access key in lower case (the test's key has none in upper case), each a string.
  const std::string usuario = "<codMunicipio xsi:type=\"xsd:string\">3550308</codMunicipio>"
                              "<cnpjPrestador xsi:type=\"xsd:string\">11222333000181</cnpjPrestador>"
                              "<hashValidador xsi:type=\"xsd:string\">{CHAVEACESSO}</hashValidador>";
  // "urn:tm_lote_rps_service.<op>" in the SOAP encoding style holding the value; the action is
  // "urn:loterpswsdl#tm_lote_rps_service." and the operation's name.
  auto op = [&](const std::string& url, const std::string& palavra, const std::string& parametro, const std::string& msg) {
    const std::string elemento = "urn:tm_lote_rps_service." + palavra;
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "urn:loterpswsdl#tm_lote_rps_service." + palavra,
                             declaracoes, "",
                             "<" + elemento + " soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">" +
                                 parametro + usuario + "</" + elemento + ">",
                             msg, 0};
  };
  // The reply escaped in "return".
  auto resposta = [&](const std::string& palavra) {
    return adaptadortest::Soap11("<ns1:" + palavra + "Response xmlns:ns1=\"" + urn + "\"><return>{DOC:esc}</return></ns1:" +
                                 palavra + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "NFSeBrasil";
  l.Versao = "1.00";
  l.Classe = "NFSeBrasil";
  l.Schemas = {"", {}};  // no message is validated
  // The batch as a string: LoteRps with the municipality, version 1 and the batch number as its Id;
  // nothing signed. The queries and the cancellation send the bare number.
  l.Emissao = op("/Recepcionar", "importarLoteRPS", "<xml xsi:type=\"xsd:string\">{MSG:esc}</xml>",
                 "<EnviarLoteRpsEnvio><LoteRps codMunicipio=\"3550308\" versao=\"1\" Id=\"42\"><NumeroLote>42</NumeroLote>"
                 "<Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345678</InscricaoMunicipal><QuantidadeRps>1"
                 "</QuantidadeRps><ListaRps><Rps><InfRps Id=\"1\">");
  l.Consulta = op("/ConsultarNFSeRps", "consultarRPS", "<numeroRPS>1</numeroRPS>", "1");
  l.Cancelamento = op("/CancelarNFSe", "cancelarNFSE", "<numeroNFSE>901</numeroNFSE>", "901");
  // The taker's name escaped once; no service item, calculation base or net value; the rate with two
  // decimals; e-mail and phone in the taker itself.
  l.Escrita = {{"Tomador/RazaoSocial", "José da Silva & Filhos <Consertos>"},
               {"Servico/ItemListaServico", {}, false},
               {"Valores/BaseCalculo", {}, false},
               {"Valores/ValorLiquidoNfse", {}, false},
               {"Valores/Aliquota", "5.00"},
               {"Tomador/Contato", {}, false}};
  l.Resposta.Modelo = resposta("importarLoteRPS");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = "<RespostaLoteRps><status>1</status><protocolo>P42</protocolo></RespostaLoteRps>";
  // Its messages carry no code.
  l.Resposta.Erros = "<RespostaLoteRps><status>3</status><erros><erro>Lote inválido</erro></erros><erros><erro>"
                     "Alíquota inválida</erro></erros></RespostaLoteRps>";
  l.Resposta.CodigosErro = {"", ""};
  l.Resposta.CorrecaoE172 = "";
  // The query by RPS: the NFS-e in notas/nota/xml, its dates as DD/MM/YYYY.
  l.RespostaConsulta = {resposta("consultarRPS"),
                        "<RespostaLoteRps><status>4</status><protocolo>P1</protocolo><notas><nota><xml><CompNfse><Nfse>"
                        "<InfNfse Id=\"N901\"><Numero>901</Numero><CodigoVerificacao>CV901</CodigoVerificacao>"
                        "<DataEmissao>13/05/2024</DataEmissao><NumeroRps>1</NumeroRps><Competencia>202405</Competencia>"
                        "</InfNfse></Nfse></CompNfse></xml></nota></notas></RespostaLoteRps>"};
  l.RespostaCancelamento = {resposta("cancelarNFSE"),
                            "<ConsultarNfseResposta><Cancelamento><Confirmacao Id=\"C901\"><Pedido><InfPedidoCancelamento "
                            "Id=\"C1\"><IdentificacaoNfse><Numero>901</Numero><Cnpj>11222333000181</Cnpj>"
                            "<InscricaoMunicipal>12345678</InscricaoMunicipal><CodigoMunicipio>3550308</CodigoMunicipio>"
                            "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento>"
                            "</Pedido><DataHoraCancelamento>2024-05-13T12:40:00</DataHoraCancelamento></Confirmacao>"
                            "</Cancelamento></ConsultarNfseResposta>"};
  // The batch query sends the bare protocol; every NFS-e query (whatever its kind) the bare initial
  // number, read by the layout's NFS-e query reading.
  const std::vector<TOperacaoLinha> nfse = {TOperacaoLinha::Numero,   TOperacaoLinha::Faixa,  TOperacaoLinha::Periodo,
                                            TOperacaoLinha::Prestado, TOperacaoLinha::Tomado, TOperacaoLinha::Chave};
  std::vector<TOperacaoLinha> ops = {TOperacaoLinha::Lote};
  ops.insert(ops.end(), nfse.begin(), nfse.end());
  OperacoesV1(
      l, urn, ops,
      [&](TOperacaoLinha o, const std::string&, const std::string&) {
        if (o == TOperacaoLinha::Lote) return op(UrlV1(o), "consultarLoteRPS", "<protocolo>4242</protocolo>", "4242");
        // Only the number, also for the kinds that carry none (the services and the key).
        const std::string numero = o == TOperacaoLinha::Prestado || o == TOperacaoLinha::Tomado || o == TOperacaoLinha::Chave
                                       ? ""
                                       : "901";
        return op("/ConsultarNFSe", "consultarNFSE", "<numeroNFSE>" + numero + "</numeroNFSE>", numero);
      },
      [&](TOperacaoLinha o) { return resposta(o == TOperacaoLinha::Lote ? "consultarLoteRPS" : "consultarNFSE"); });
  // The NFS-e in the platform's form (its dates as DD/MM/YYYY, the competence as yyyymm).
  const std::string comp = "<CompNfse><Nfse><InfNfse Id=\"N901\"><Numero>901</Numero><CodigoVerificacao>CV901"
                           "</CodigoVerificacao><DataEmissao>13/05/2024</DataEmissao><NumeroRps>1</NumeroRps><Competencia>"
                           "202405</Competencia></InfNfse></Nfse></CompNfse>";
  for (const auto o : nfse)
    l.Operacoes[o].Resposta.Documento = "<ConsultarNfseResposta><ListaNfse>" + comp + "</ListaNfse></ConsultarNfseResposta>";
  // The batch query's NFS-e in notas/nota/xml: the list's invoice and the batch's situation.
  TOutraOperacao& lote = l.Operacoes[TOperacaoLinha::Lote];
  lote.Resposta.Documento = "<RespostaLoteRps><status>4</status><protocolo>4242</protocolo><notas><nota><xml>" + comp +
                            "</xml></nota></notas></RespostaLoteRps>";
  lote.Leitura = {{"Situacao", "4"}, {"Nota", "901"}, {"NotaCodigo", "CV901"}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasNFSeBrasil() {
  return {NFSeBrasil()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasNFSeBrasil)
