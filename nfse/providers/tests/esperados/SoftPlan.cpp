// The expected rows of SoftPlan, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// REST: the signed document alone is the body, in "application/xml", after the municipality's
// address (".../api/v1"); no envelope, no SOAP action.
TOperacaoEsperada OperacaoSoftPlan(const std::string& url, const std::string& mensagem) {
  TOperacaoEsperada o;
  o.Url = url;
  o.ContentType = "application/xml";
  o.CabecalhoSoapAction = false;
  o.Declaracoes = "<no envelope>";
  o.Corpo = "{MSG}";
  o.Mensagem = mensagem;
  o.Assinaturas = 1;
  return o;
}

// The platform's invoice document as its replies carry it.
std::string Nfpse(const std::string& extra) {
  return "<xmlNfpse><numeroSerie>901</numeroSerie><codigoVerificacao>CV901</codigoVerificacao>"
         "<dataEmissao>2024-05-13</dataEmissao>" + extra +
         "<cnpjPrestador>11222333000181</cnpjPrestador><razaoSocialPrestador>Oficina Exemplo &amp; Cia"
         "</razaoSocialPrestador><identificacao>1</identificacao><identificacaoTomador>12345678909"
         "</identificacaoTomador><razaoSocialTomador>Jos\xc3\xa9 da Silva</razaoSocialTomador>"
         "<valorTotalServicos>1250.50</valorTotalServicos><homologacao>true</homologacao></xmlNfpse>";
}

TLinhaEsperada SoftPlan() {
  TLinhaEsperada l;
  l.Plataforma = "SoftPlan";
  l.Versao = "1.00";
  l.Classe = "SoftPlan";
  // One RPS per call, signed whole; no query by RPS (invoices are found by number).
  l.Emissao = OperacaoSoftPlan("/GerarNFSe/processamento/notas/processa",
                               "<xmlProcessamentoNfpse><bairroTomador>Centro</bairroTomador>"
                               "<baseCalculo>1250.50</baseCalculo><cfps");
  // The small cancellation document, values escaped, signed whole.
  l.Cancelamento = OperacaoSoftPlan("/CancelarNFSe/cancelamento/notas/cancela",
                                    "<xmlCancelamentoNfpse><motivoCancelamento>Erro de digitacao</motivoCancelamento>"
                                    "<nuAedf>{CHAVEAUTORIZ}</nuAedf><nuNotaFiscal>901</nuNotaFiscal>"
                                    "<codigoVerificacao>CV901</codigoVerificacao>");
  // The invoice document as the body; a refusal as its "message" elements, without codes.
  l.Resposta.Modelo = "{DOC}";
  l.Resposta.ContentType = "application/xml; charset=utf-8";
  l.Resposta.CodigosErro = {"", ""};
  l.Resposta.CorrecaoE172 = "";
  l.Resposta.Sucesso = Nfpse("");
  l.Resposta.Erros = "<xmlNfpse><message>Lote inválido</message><message>Alíquota inválida</message></xmlNfpse>";
  l.RespostaCancelamento = {"{DOC}",
                            Nfpse("<dataCancelamento>2024-05-14</dataCancelamento>"
                                  "<motivoCancelamento>Erro de digitação</motivoCancelamento>"),
                            "application/xml; charset=utf-8"};
  // Children in alphabetical order; amounts with a point; the optional taker elements left out when
  // empty; the items' group always there.
  l.Escrita = {{"bairroTomador", "Centro"},
               {"baseCalculo", "1250.50"},
               {"cfps", ""},
               {"codigoMunicipioTomador", "3550308"},
               {"codigoPostalTomador", "01001000"},
               {"complementoEnderecoTomador", std::nullopt, false},
               {"dataEmissao", "2024-05-13"},
               {"emailTomador", "jose@example.com"},
               {"identificacao", "1"},
               {"identificacaoTomador", "12345678909"},
               {"itensServico", std::nullopt},
               {"numeroAEDF", "aut\"'&2"},
               {"paisTomador", "1058"},
               {"razaoSocialTomador", "José da Silva & Filhos <Consertos>"},
               {"telefoneTomador", "1133334444"},
               {"ufTomador", "SP"},
               {"valorISSQN", "62.53"},
               {"valorTotalServicos", "1250.50"},
               {"baseCalculoSubstituicao", std::nullopt, false},
               {"valorISSQNSubstituicao", std::nullopt, false},
               {"nuNotaFiscal", std::nullopt, false}};
  // The further operations, none signed and none with a body. The token: the password grant in a form
  // (its values percent-encoded; secrets never in the address), the client's id and secret in the
  // Basic header; the reply's access token.
  TOperacaoEsperada token = OperacaoSoftPlan("/Recepcionar/autenticacao/oauth/token", "");
  token.ContentType = "application/x-www-form-urlencoded";
  token.Corpo = "grant_type=password&username=usu%26rio&password=s%3Cnh%3E%26%221&client_id=ch%26ve%3C1%3E&client_secret=";
  token.Assinaturas = 0;
  l.Operacoes[TOperacaoLinha::Token] = {
      token,
      {"{DOC}", "{\"access_token\":\"8f14e45f-ceea-467a\",\"token_type\":\"bearer\",\"expires_in\":3600}",
       "application/json; charset=utf-8"},
      {{"Token", "8f14e45f-ceea-467a"}}};
  // The NFS-e by its number: a GET whose reply is the note as JSON (the first of "notas"), then a GET of
  // that note's document by its id (7345), read into the invoice of its RPS.
  TOperacaoEsperada numero = OperacaoSoftPlan("/ConsultarNFSe/consultas/notas/numero/901", "");
  numero.ContentType = "application/json";
  numero.Corpo = "";
  numero.Assinaturas = 0;
  numero.Metodo = "GET";
  l.Operacoes[TOperacaoLinha::Numero] = {
      numero,
      {"{DOC}",
       "{\"notas\":[{\"id\":7345,\"cdVerificacao\":\"CV901\",\"dataEmissao\":\"2024-05-13T10:20:30\","
       "\"numero\":\"901\"}]}",
       "application/json; charset=utf-8"},
      {{"NumeroNota", "901"}, {"CodigoVerificacao", "CV901"}, {"Nota", "901"}}};
  // One invoice's document by its NSU and the registration's digits; the reply is the invoice.
  TOperacaoEsperada dfe = OperacaoSoftPlan("/Recepcionar/consultas/notas/xml/1/12345678", "");
  dfe.Corpo = "";
  dfe.Assinaturas = 0;
  dfe.Metodo = "GET";
  TOperacaoEsperada documento = dfe;
  documento.Url = "/Recepcionar/consultas/notas/xml/7345/12345678";
  l.Operacoes[TOperacaoLinha::Numero].Seguinte = {documento, {"{DOC}", Nfpse(""), "application/xml; charset=utf-8"}};
  // The substitution: the substitute document of the fixture RPS, naming the NFS-e it replaces, signed
  // whole; the reply is the new invoice.
  std::string substituta = Nfpse("");
  fiscal::ReplaceAll(substituta, "901", "902");
  l.Operacoes[TOperacaoLinha::Substituicao] = {
      OperacaoSoftPlan("/SubstituirNFSe/processamento/notas/processa-substituta",
                       "<xmlProcessamentoNfpseSubstituta><bairroTomador>Centro</bairroTomador>"),
      {"{DOC}", substituta, "application/xml; charset=utf-8"},
      {{"NumeroNota", "902"}, {"CodigoVerificacao", "CV902"}}};
  l.Operacoes[TOperacaoLinha::DFe] = {dfe, {"{DOC}", Nfpse(""), "application/xml; charset=utf-8"}, {{"Nota", "901"}}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSoftPlan() { return {SoftPlan()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSoftPlan)
