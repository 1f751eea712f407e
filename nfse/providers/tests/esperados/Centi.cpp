// The expected rows of Centi, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Centi

TLinhaEsperada Centi() {
  const std::string ns = "http://www.centi.com.br/files/nfse.xsd";
  // REST: the message on one line in a JSON object with the credentials; no SOAP action on the wire.
  auto operacao = [](const std::string& url, const std::string& mensagem, size_t assinaturas) {
    return TOperacaoEsperada{url,         "application/json", false, "", "<no envelope>", "",
                             "{\"xml\": {MSG:json}, \"usuario\": {USER:json}, \"senha\": {PASS:json}}",
                             mensagem,    assinaturas};
  };
  TLinhaEsperada l;
  l.Plataforma = "Centi";
  l.Versao = "2.02";
  l.Classe = "Centi202";
  l.Schemas = {"Centi", {}};
  // One RPS at a time, signed in the message (no Id on its declaration); the cancellation signed, without an Id.
  l.Emissao = operacao("/GerarNFSe", "<GerarNfseEnvio xmlns=\"" + ns + "\"><Rps>", 1);
  l.Consulta = operacao("/ConsultarNFSeRps", "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = operacao("/CancelarNFSe",
                            "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido><InfPedidoCancelamento><IdentificacaoNfse>"
                            "<Numero>901</Numero><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>",
                            1);
  // The reply document as the body; the NFS-e names its RPS by the text of InfNfse/IdentificacaoRps.
  l.Resposta.Modelo = "{DOC}";
  l.Resposta.ContentType = "application/xml; charset=utf-8";
  std::string comp = adaptadortest::CompNfseV2("901", "1");
  const std::string depois = "</DataEmissao><ValoresNfse>";
  comp.replace(comp.find(depois), depois.size(), "</DataEmissao><IdentificacaoRps>1</IdentificacaoRps><ValoresNfse>");
  l.Resposta.Sucesso = RespostaV2("GerarNfseResposta", ns, "<ListaNfse>" + comp + "</ListaNfse>");
  l.Resposta.Erros = ErrosV2("GerarNfseResposta", ns);
  // The query and the cancellation answer with the NFS-e in ListaNfse too; a cancelled one has Status 3.
  std::string cancelada = comp;
  cancelada.replace(cancelada.find("<DataEmissao>"), 0, "<Status>3</Status>");
  l.Escrita = EscritaV2("1401");  // items without the dot or a leading zero
  l.RespostaConsulta = {"{DOC}", RespostaV2("ConsultarNfseRpsResposta", ns, "<ListaNfse>" + comp + "</ListaNfse>"),
                        l.Resposta.ContentType};
  l.RespostaCancelamento = {"{DOC}", RespostaV2("CancelarNfseResposta", ns, "<ListaNfse>" + cancelada + "</ListaNfse>"),
                            l.Resposta.ContentType};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasCenti() {
  return {Centi()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasCenti)
