// The expected rows of SigISSWeb, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// REST: the operation's path after the municipality's address, no envelope, no SOAP action.
TOperacaoEsperada OperacaoSigISSWeb(const std::string& url, const std::string& contentType, const std::string& corpo,
                                    const std::string& mensagem, const std::string& metodo) {
  TOperacaoEsperada o;
  o.Url = url;
  o.ContentType = contentType;
  o.CabecalhoSoapAction = false;
  o.Declaracoes = "<no envelope>";
  o.Corpo = corpo;
  o.Mensagem = mensagem;
  o.Metodo = metodo;
  return o;
}

TLinhaEsperada SigISSWeb() {
  TLinhaEsperada l;
  l.Plataforma = "SigISSWeb";
  l.Versao = "2.00";
  l.Classe = "SigISSWeb";
  // One "notafiscal" document per call, sent declared ISO-8859-1 (and in it); no query by RPS.
  l.Emissao = OperacaoSigISSWeb("/GerarNFSe/rest/nfes", "text/xml",
                                "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>{MSG}", "<notafiscal>"
                                "<cnpj_cpf_prestador>11222333000181</cnpj_cpf_prestador>"
                                "<exterior_dest>0</exterior_dest>"
                                "<cnpj_cpf_destinatario>12345678909</cnpj_cpf_destinatario>",
                                "POST");
  // The cancellation is a GET: number, series and reason in the path (the stand-in shows it decoded;
  // the component sends the reason without accents).
  l.Cancelamento = OperacaoSigISSWeb("/CancelarNFSe/rest/nfes/cancela/901/serie/A1/motivo/Erro de digitacao",
                                     "application/json", "", "", "GET");
  // The invoice comes back as the reply's root; errors in "erros"/"erro" with a code and a description.
  l.Resposta.Modelo = "{DOC}";
  l.Resposta.CorrecaoE172 = "";
  l.Resposta.Sucesso =
      "<notafiscal><cnpj_cpf_prestador>11222333000181</cnpj_cpf_prestador><pessoa_prestador>J</pessoa_prestador>"
      "<razao_social_prestador>Oficina Exemplo &amp; Cia</razao_social_prestador><exterior_dest>0</exterior_dest>"
      "<cnpj_cpf_destinatario>12345678909</cnpj_cpf_destinatario><numero_nf>901</numero_nf><serie>E</serie>"
      "<data_emissao>13/05/2024</data_emissao><valor_nf>1250,50</valor_nf><codigo>CV901</codigo>"
      "<serie_rps>A1</serie_rps><rps>1</rps></notafiscal>";
  l.Resposta.Erros =
      "<retorno><erros><erro><codigo>E160</codigo><descricao>Lote inválido</descricao></erro>"
      "<erro><codigo>E172</codigo><descricao>Alíquota inválida</descricao></erro></erros></retorno>";
  l.RespostaCancelamento = {"{DOC}", "<retorno><protocolo>P901</protocolo><codigoStatus>200</codigoStatus></retorno>"};
  l.RespostaCancelamento.SemNumero =
      "the platform's cancellation reply gives only its protocol and status code, never the note's number";
  // Amounts with two places and a comma, the date day/month/year, the payment form always empty.
  l.Escrita = {{"razao_social_destinatario", "José da Silva & Filhos <Consertos>"},
               {"pessoa_destinatario", "F"},
               {"valor_nf", "1250,50"},
               {"valor_servico", "1250,50"},
               {"aliq_iss", "5,00"},
               {"bc_inss", "1250,50"},
               {"data_emissao", "13/05/2024"},
               {"forma_de_pagamento", ""},
               {"descricao", "Conserto de notebook & troca de tela;Garantia <90 dias>"},
               {"cancelada", "N"},
               {"iss_retido", "N"},
               {"fone_destinatario", "1133334444"},
               {"serie_rps", "A1"},
               {"rps", "1"}};
  // The login: the user's digits and the password as a JSON object, with no token header; the reply is
  // the bearer token as plain text (kept whole, the word "Bearer" included).
  l.Operacoes[TOperacaoLinha::Token] = {
      OperacaoSigISSWeb("/Recepcionar/rest/login", "application/json", "{\"login\":\"\",\"senha\":{PASS:json}}",
                        "{\"login\"", "POST"),
      {"{DOC}", "Bearer eyJhbGciOiJIUzI1NiJ9.e30.c2ln", "text/plain; charset=utf-8"},
      {{"Token", "Bearer eyJhbGciOiJIUzI1NiJ9.e30.c2ln"}}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSigISSWeb() { return {SigISSWeb()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSigISSWeb)
