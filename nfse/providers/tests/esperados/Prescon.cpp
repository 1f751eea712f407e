// The expected row of Prescon, from the platform's description.
#include "../esperados.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

const std::string kEncoding = "http://schemas.xmlsoap.org/soap/encoding/";

// One remote-procedure element whose parts are typed texts, each escaped.
std::string Rpc(const std::string& operacao, const std::vector<std::pair<std::string, std::string>>& partes) {
  std::string s = "<" + operacao + " soapenv:encodingStyle=\"" + kEncoding + "\">";
  for (const auto& [nome, valor] : partes)
    s += "<" + nome + " xsi:type=\"xsd:string\">" + fiscal::XmlEscape(valor) + "</" + nome + ">";
  return s + "</" + operacao + ">";
}

// SOAP 1.1 remote-procedure calls with an empty action, the envelope declaring xsi; the invoice (a
// JSON array) in "setInvoice", the cancellation (a JSON array) in "setCancelNfeOnly", each with the
// token; the invoice page fetched by its verification code with a plain GET. The issuer numbers its
// invoices itself (901 here). Nothing signed or validated.
TLinhaEsperada Prescon() {
  const std::string xsi = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
  auto op = [&](const std::string& url, const std::string& mensagem) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "", xsi, "", "{MSG}", mensagem, 0};
  };
  TLinhaEsperada l;
  l.Plataforma = "Prescon";
  l.Versao = "1.00";
  l.Classe = "Prescon";
  l.NumeroNFSe = "901";
  l.CodigoVerificacaoConsulta = "CV901";
  // The emission goes through Recepcionar, not the synchronous operation, whatever the mode.
  l.Emissao = op("/Recepcionar", "<setInvoice soapenv:encodingStyle=\"" + kEncoding +
                                      "\"><strJsonInvoice xsi:type=\"xsd:string\">" +
                                      fiscal::XmlEscape("[{\"im\":\"12345678\",\"NumeroNota\":\"901\","
                                                        "\"DataEmissao\":\"2024-05-13\","
                                                        "\"NomeTomador\":\"José da Silva & Filhos <Consertos>\""));
  l.Consulta = TOperacaoEsperada{"/ConsultarNFSeRps?codigo=CV901&nome=xml", "text/xml; charset=utf-8", true, "",
                                 "<no envelope>", "", "", "", 0};
  l.Consulta.Metodo = "GET";
  l.Cancelamento = op("/CancelarNFSe",
                      Rpc("setCancelNfeOnly",
                          {{"strJsonCancelInvoice",
                            "[{\"im\":\"12345678\",\"numeroNota\":\"901\",\"motivoCancelamento\":\"Erro de digitacao\"}]"},
                           {"strToken", adaptadortest::kChaveAutoriz}}));

  // The replies: the result elements in the Body, each with its "retorno" text.
  const std::string ns = " xmlns:ns1=\"urn:Servidor\"";
  auto resultado = [&](const std::string& operacao, const std::string& texto) {
    return "<ns1:" + operacao + "Response" + ns + "><retorno>" + texto + "</retorno></ns1:" + operacao + "Response>";
  };
  l.Resposta.Modelo = adaptadortest::Soap11("{DOC}");
  l.Resposta.AnexaNota = false;
  l.Resposta.Sucesso = resultado("setInvoice", "Sucesso. Nota: 901 cod.Autenticação: CV901 gravada");
  l.Resposta.Erros = resultado("setInvoice", "S000") + resultado("setInvoice", "S9999");
  l.Resposta.CodigosErro = {"S000", "S9999"};
  l.Resposta.DescricaoE172 =
      "Erro no formato do arquivo enviado. Verificar se o JSON enviado está de acordo, com os campos definidos na "
      "documentação.";
  l.Resposta.CorrecaoE172 = "";
  // The invoice page goes into the invoice of the list that carries its number.
  l.RespostaConsulta = {"{DOC}",
                        "<nota><NfeCabecalho><numeroNota>901</numeroNota><dataEmissao>13/05/2024</dataEmissao>"
                        "<codigoAutenticacao>CV901</codigoAutenticacao><notacancelada>0</notacancelada>"
                        "</NfeCabecalho><DadosPrestador><razaoSocial>Oficina Exemplo &amp; Cia</razaoSocial>"
                        "<documento>11222333000181</documento><im>12345678</im></DadosPrestador><DetalhesServico>"
                        "<codigo>1401</codigo><descricao>Conserto</descricao><valorServico>1250.50</valorServico>"
                        "<aliquota>5.00%</aliquota><issretido>0</issretido></DetalhesServico><Totais>"
                        "<valorIss>62.53</valorIss><valorLiquidoNota>1250.50</valorLiquidoNota></Totais></nota>",
                        "text/xml; charset=utf-8", true};
  l.RespostaCancelamento = {adaptadortest::Soap11("{DOC}"),
                            resultado("setCancelNfeOnly", "Notas canceladas com sucesso")};
  // The range and the period ask for the next NFS-e number, with the token alone; the token is asked
  // for with the registration and the password, on the RPC endpoint.
  const TOutraOperacao proximo = {
      op("/ConsultarNFSePorFaixa", Rpc("getNextInvoice", {{"strToken", adaptadortest::kChaveAutoriz}})),
      {adaptadortest::Soap11("{DOC}"), resultado("getNextInvoice", "902")},
      {{"NumeroNota", "902"}}};
  l.Operacoes[TOperacaoLinha::Faixa] = proximo;
  l.Operacoes[TOperacaoLinha::Periodo] = proximo;
  l.Operacoes[TOperacaoLinha::Token] = {
      op("/Recepcionar",
         Rpc("getToken", {{"strInscricaoMunicipal", "12345678"}, {"strSenha", adaptadortest::kSenha}})),
      {adaptadortest::Soap11("{DOC}"), resultado("getToken", "0123456789abcdef0123456789ABCDEF")},
      {{"Token", "0123456789abcdef0123456789ABCDEF"}}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasPrescon() { return {Prescon()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasPrescon)
