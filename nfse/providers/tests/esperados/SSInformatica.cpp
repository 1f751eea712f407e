// The expected rows of SSInformatica, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ SSInformatica

// The WS-Security UsernameToken every request carries: the user, the CNPJ of the fixture's issuer in
// Base64 as the password; the token's Id, the nonce and the created time change with every request
// (their values: ssinformatica_test.cpp).
std::string CabecalhoSSInformatica() {
  const std::string oasis = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-";
  return "<wsse:Security soapenv:mustUnderstand=\"1\" xmlns:wsse=\"" + oasis + "wssecurity-secext-1.0.xsd\" "
         "xmlns:wsu=\"" + oasis + "wssecurity-utility-1.0.xsd\"><wsse:UsernameToken wsu:Id=\"UsernameToken-{*}\">"
         "<wsse:Username>{USER}</wsse:Username><wsse:Password Type=\"" + oasis +
         "username-token-profile-1.0#PasswordText\">MTEyMjIzMzMwMDAxODE=</wsse:Password><wsse:Nonce EncodingType=\"" +
         oasis + "soap-message-security-1.0#Base64Binary\">{*}</wsse:Nonce><wsu:Created>{*}</wsu:Created>"
         "</wsse:UsernameToken></wsse:Security>";
}

// The reply document escaped in outputXML, under a prefix the clean-up removes.
std::string RespostaSSInformatica(const std::string& acao) {
  return adaptadortest::Soap11("<ns2:" + acao + "Response xmlns:ns2=\"" + kNsServico + "\"><outputXML>{DOC:esc}"
                               "</outputXML></ns2:" + acao + "Response>");
}

TLinhaEsperada SSInformatica() {
  TLinhaEsperada l;
  l.Plataforma = "SSInformatica";
  l.Versao = "2.03";
  l.Classe = "SSInformatica203";
  l.Schemas = {"abrasf-v2/2.03", {{"nfse_v2-03.xsd", "nfse.xsd"}}};
  // Synchronous batch, version 2.03: each RPS signed, not the batch.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/", "2.03",
                             LoteSincronoV2("2.03"), 1, CabecalhoSSInformatica());
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.03", kConsultaRpsV2, 0,
                              CabecalhoSSInformatica());
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.03", CancelamentoV2(kNsV2, false), 0,
                                  CabecalhoSSInformatica());
  // The rate with two decimals.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5.00"}});
  l.Resposta.Modelo = RespostaSSInformatica("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaSSInformatica("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaSSInformatica("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations over the standard binding with the security header, none signed.
  OperacoesABRASFPadrao(l, "2.03", RespostaSSInformatica, {}, "/", "ConsultarNfsePorFaixa", CabecalhoSSInformatica());
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSSInformatica() { return {SSInformatica()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSSInformatica)
