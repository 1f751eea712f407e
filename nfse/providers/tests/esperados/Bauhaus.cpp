// The expected row of Bauhaus, from the platform's description.
#include "../esperados.h"

namespace esperados {

namespace {

// JSON over plain HTTP: the RPS document and the cancellation posted as the body, the query by RPS a
// GET with the number in the query string and no body; no SOAP action, nothing signed.
TLinhaEsperada Bauhaus() {
  auto operacao = [](const std::string& url, const std::string& corpo, const std::string& mensagem) {
    return TOperacaoEsperada{url, "application/json", false, "", "<no envelope>", "", corpo, mensagem, 0};
  };
  TLinhaEsperada l;
  l.Plataforma = "Bauhaus";
  l.Versao = "1.00";
  l.Classe = "Bauhaus";
  // The document's members in their order: the place of service (the issuer's town, none given: 0),
  // the nature of the operation, the retention, ...
  l.Emissao = operacao("/GerarNFSe", "{MSG}",
                       "{\"DadosNota\":{\"MunicipioPrestacao\":0,\"NaturezaOperacao\":1,\"IssRetido\":\"N\","
                       "\"Observacoes\":\"\",\"Atividade\":{\"Codigo\":140101,\"CodigoCnae\":\"9511800\"},"
                       "\"Prestador\":{\"InscricaoMunicipal\":\"12345678\"},\"Tomador\":{\"TipoPessoa\":");
  l.Consulta = operacao("/ConsultarNFSeRps?NumeroRps=1", "", "?NumeroRps=1");
  l.Consulta.Metodo = "GET";
  l.Cancelamento = operacao("/CancelarNFSe",
                            "{\"DadosNota\":{\"Numero\":901,\"Cancelamento\":{\"Motivo\":\"Erro de digitacao\"},"
                            "\"Prestador\":{\"InscricaoMunicipal\":12345678}}}",
                            "{\"DadosNota\":{\"Numero\":901,");
  // Every reply is the JSON text itself: the NFS-e under DadosNfse, the platform's one error under Message
  // (its code: characters 6 to 8 of Code). The RPS is named as it went: the fixture's series "A1", which
  // is no integer, as 0.
  l.Resposta.Modelo = "{DOC}";
  l.Resposta.ContentType = "application/json; charset=utf-8";
  l.Resposta.Sucesso =
      "{\"DadosNfse\":{\"Numero\":901,\"NumeroNfse\":901,\"CodigoValidacao\":\"CV901\",\"SituacaoNfse\":\"1\","
      "\"DataEmissao\":\"2024-05-13T12:30:15\",\"Rps\":{\"Numero\":1,\"Serie\":0},"
      "\"Prestador\":{\"RazaoSocial\":\"Oficina Exemplo Ltda\",\"Cnpj\":\"11.222.333/0001-81\"}}}";
  l.Resposta.Erros =
      "{\"Message\":{\"Code\":\"ERRO-172\",\"Message\":\"Alíquota inválida\",\"MessageDev\":\"\","
      "\"Detail\":\"Corrija E172\",\"DetailDev\":\"\",\"DetailError\":[]}}";
  l.Resposta.CodigosErro = {"172"};
  l.RespostaConsulta = {"{DOC}",
                        "{\"DadosNfse\":{\"NumeroNfse\":901,\"CodigoValidacao\":\"CV901\",\"SituacaoNfse\":\"1\","
                        "\"DataEmissao\":\"2024-05-13T12:30:15\",\"LinkNfse\":\"https://nfse.example/n?a=1&amp;b=2\","
                        "\"Rps\":{\"Numero\":1,\"Serie\":0}}}",
                        l.Resposta.ContentType, true};
  l.RespostaCancelamento = {"{DOC}", "{\"DadosNfse\":{\"Numero\":901,\"DataCancelamento\":\"2024-05-14\"}}",
                            l.Resposta.ContentType};
  // The NFS-e by number: a GET like the query by RPS, read as its reply. The substitution has no message.
  TOutraOperacao& numero = l.Operacoes[TOperacaoLinha::Numero];
  numero.Pedido = operacao("/ConsultarNFSe?NumeroNfse=901", "", "?NumeroNfse=901");
  numero.Pedido.Metodo = "GET";
  numero.Resposta = l.RespostaConsulta;
  numero.Leitura = {{"NumeroNota", "901"}, {"Link", "https://nfse.example/n?a=1&b=2"}, {"Nota", "901"}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasBauhaus() { return {Bauhaus()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasBauhaus)
