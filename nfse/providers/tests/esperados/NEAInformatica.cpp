// The expected rows of NEAInformatica, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ NEAInformatica

// SOAP 1.1 without an action; the message in CDATA inside the data element, inside the nfse:
// operation element; nfse declared on the envelope for the ABRASF service namespace.
TOperacaoEsperada OperacaoNEA(const std::string& url, const std::string& operacao, const std::string& dados,
                              const std::string& mensagem, size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, "", "xmlns:nfse=\"" + kNsServico + "\"", "",
          "<nfse:" + operacao + "><" + dados + ">{MSG:cdata}</" + dados + "></nfse:" + operacao + ">", mensagem,
          assinaturas};
}

// The reply document as text inside outputXML (no element named after the operation with "Response"
// inside it: outputXML's own content is read).
std::string RespostaNEA(const std::string& operacao) {
  return adaptadortest::Soap11("<nfse:" + operacao + "Response xmlns:nfse=\"" + kNsServico +
                               "\"><outputXML>{DOC:esc}</outputXML></nfse:" + operacao + "Response>");
}

TLinhaEsperada NEAInformatica() {
  TLinhaEsperada l;
  l.Plataforma = "NEAInformatica";
  l.Versao = "2.00";
  l.Classe = "NEAInformatica200";
  l.Schemas = {"abrasf-v2/2.01", {{"nfse_v2_01.xsd", "nfse.xsd"}}};
  // Synchronous batch: each RPS and the batch signed.
  l.Emissao = OperacaoNEA("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoEnvio",
                          LoteSincronoV2("2.00"), 2);
  // The data element of the query by RPS is not named like the message's root.
  l.Consulta = OperacaoNEA("/ConsultarNFSeRps", "ConsultarNfsePorRps", "ConsultarNfsePorRpsEnvio", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoNEA("/CancelarNFSe", "CancelarNfse", "CancelarNfseEnvio", CancelamentoV2(kNsV2), 1);
  // Line breaks of free texts as "|"; the withholdings and the ISS value always written.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"Discriminacao", "Conserto de notebook & troca de tela|Garantia <90 dias>"},
                                     {"Valores/ValorIss", "62.53"},
                                     {"Valores/ValorPis"},
                                     {"Valores/ValorIr"}});
  l.Resposta.Modelo = RespostaNEA("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaNEA("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaNEA("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations in the same form, each data element the operation's name with "Envio"; the
  // substitution carries the signed cancellation request (its RPS unsigned).
  OperacoesV2PorNome(
      l, kNsV2, kOperacoesV2,
      [](const std::string& url, const std::string& nome, const std::string& msg, size_t assinaturas) {
        return OperacaoNEA(url, nome, nome + "Envio", msg, assinaturas);
      },
      RespostaNEA, 1);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasNEAInformatica() {
  return {NEAInformatica()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasNEAInformatica)
