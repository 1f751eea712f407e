// The expected rows of eISS, from the platform's description.
#include "../esperados.h"
#include "fiscal/codec.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// REST with JSON: the batch emission (asynchronous) is a POST of the Base64 text of {"Notas":[...]}
// to the base address followed by "/Api/Importacao/NotaFiscal/Prestador", with the bearer token;
// no envelope, no action, nothing signed, no schema. No query by RPS and no cancellation.
TLinhaEsperada eISS() {
  TLinhaEsperada l;
  l.Plataforma = "eISS";
  l.Versao = "1.00";
  l.Classe = "eISS";
  // The body as it begins: the Base64 of the batch's first 39 characters (13 whole groups of three).
  l.Emissao = {"/Recepcionar/Api/Importacao/NotaFiscal/Prestador", "application/json", false, "", "<no envelope>", "",
               "{MSG}", fiscal::EncodeBase64("{\"Notas\":[{\"NotaFiscal\":{\"MesPrestacao\""), 0};
  // Nothing is read from an accepted batch's reply; an error reply is a JSON object whose "message"
  // is one error.
  l.Resposta.Modelo = "{DOC}";
  l.Resposta.ContentType = "application/json; charset=utf-8";
  l.Resposta.SoSituacao = true;
  l.Resposta.AnexaNota = false;
  l.Resposta.Sucesso = "{\"Sucesso\":true,\"Quantidade\":1}";
  l.Resposta.Erros = "{\"message\":\"Alíquota inválida\"}";
  l.Resposta.CodigosErro = {"X999"};  // its error reply carries one message
  l.Resposta.CorrecaoE172 = "";
  // The token: a POST of the access key, the issuer's CNPJ and the municipality's code to
  // "/Api/Integracao/Token" with no bearer; a reply that is no JSON object is the token itself.
  l.Operacoes[TOperacaoLinha::Token] = {
      {"/Recepcionar/Api/Integracao/Token", "application/json", false, "", "<no envelope>", "",
       "{\"AccessKey\":\"ch&ve<1>\",\"Documento\":\"11222333000181\",\"CodigoCidade\":\"3550308\"}", "{\"AccessKey\"", 0},
      {"{DOC}", "eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJh", "text/plain; charset=utf-8"},
      {{"Token", "eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJh"}}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhaseISS() { return {eISS()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhaseISS)
