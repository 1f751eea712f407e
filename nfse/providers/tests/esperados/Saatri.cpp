// The expected rows of Saatri, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Saatri

TLinhaEsperada Saatri(const std::string& versao, const std::string& pasta, const std::string& xsd) {
  // Every request carries the WS-Security UsernameToken with the configured credentials.
  const std::string seguranca =
      "<wsse:Security soapenv:mustUnderstand=\"1\" "
      "xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\" "
      "xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd\">"
      "<wsse:UsernameToken wsu:Id=\"UsernameToken-18\"><wsse:Username>{USER}</wsse:Username>"
      "<wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0"
      "#PasswordText\">{PASS}</wsse:Password></wsse:UsernameToken></wsse:Security>";
  TLinhaEsperada l;
  l.Plataforma = "Saatri";
  l.Versao = versao;
  l.Classe = "Saatri" + versao.substr(0, 1) + versao.substr(2);
  l.Schemas = {pasta, {{xsd, "nfse.xsd"}}};
  // Each RPS and the batch signed; the cancellation signed.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/Infse/", versao,
                             LoteSincronoV2(versao), 2, seguranca);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/Infse/", versao, kConsultaRpsV2, 0, seguranca);
  l.Cancelamento =
      OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/Infse/", versao, CancelamentoV2(kNsV2), 1, seguranca);
  l.Resposta.Modelo = adaptadortest::Soap11("<ns2:RecepcionarLoteRpsSincronoResponse xmlns:ns2=\"" + kNsServico +
                                            "\"><outputXML>{DOC:esc}</outputXML></ns2:RecepcionarLoteRpsSincronoResponse>");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Escrita = EscritaV2();
  l.RespostaConsulta = {adaptadortest::Soap11("<ns2:ConsultarNfsePorRpsResponse xmlns:ns2=\"" + kNsServico +
                                            "\"><outputXML>{DOC:esc}</outputXML></ns2:ConsultarNfsePorRpsResponse>"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {adaptadortest::Soap11("<ns2:CancelarNfseResponse xmlns:ns2=\"" + kNsServico +
                                            "\"><outputXML>{DOC:esc}</outputXML></ns2:CancelarNfseResponse>"), CancelamentoRespostaV2(kNsV2)};
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  // The further operations over the binding, the range answered under the platform's own root; the
  // substitution carries the signed cancellation request and the signed replacing RPS.
  OperacoesABRASFPadrao(
      l, versao,
      [](const std::string& acao) {
        return adaptadortest::Soap11("<ns2:" + acao + "Response xmlns:ns2=\"" + kNsServico + "\"><outputXML>{DOC:esc}"
                                     "</outputXML></ns2:" + acao + "Response>");
      },
      {{TOperacaoLinha::Substituicao, 2}}, "/Infse/", "ConsultarNfsePorFaixa", seguranca);
  for (const auto o : {TOperacaoLinha::Numero, TOperacaoLinha::Faixa, TOperacaoLinha::Periodo})
    fiscal::ReplaceAll(l.Operacoes[o].Resposta.Documento, "ConsultarNfseFaixaResposta", "ConsultarNfsePorFaixaResposta");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSaatri() {
  return {Saatri("2.01", "abrasf-v2/2.01", "nfse_v2_01.xsd"),
          Saatri("2.03", "abrasf-v2/2.03", "nfse_v2-03.xsd")};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSaatri)
