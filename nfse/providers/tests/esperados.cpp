// The expected rows, one per declared (platform, version), from each platform's description.
#include "esperados.h"

#include "nfse/adaptador/testkit.h"

namespace esperados {

namespace {

const std::string kNsV2 = "http://www.abrasf.org.br/nfse.xsd";

// ABRASF version 2 replies (success with one NFS-e of RPS 1, and an error list).
std::string RespostaV2(const std::string& raiz, const std::string& ns, const std::string& conteudo) {
  return "<" + raiz + " xmlns=\"" + ns + "\">" + conteudo + "</" + raiz + ">";
}
std::string SucessoV2(const std::string& raiz, const std::string& ns) {
  return RespostaV2(raiz, ns,
                    "<NumeroLote>42</NumeroLote><DataRecebimento>2024-05-13T12:31:00</DataRecebimento>"
                    "<Protocolo>P42</Protocolo><ListaNfse>" + adaptadortest::CompNfseV2("901", "1") + "</ListaNfse>");
}
std::string ErrosV2(const std::string& raiz, const std::string& ns) {
  return RespostaV2(raiz, ns, adaptadortest::ListaMensagens({{"E160", "Lote inválido"}, {"E172", "Alíquota inválida"}}));
}

// The ABRASF version 2 cancellation request as it begins (the signed element's Id names the issuer's
// CNPJ, municipal registration and the NFS-e number).
std::string CancelamentoV2(const std::string& ns) {
  return "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido><InfPedidoCancelamento xmlns=\"" + ns +
         "\" Id=\"Canc_1122233300018112345678901\"><IdentificacaoNfse><Numero>901</Numero>";
}

// ------------------------------------------------------------------------------ Fiorilli

TLinhaEsperada Fiorilli() {
  const std::string ns = "http://ws.issweb.fiorilli.com.br/";
  // The operation element holds the message as it stands, then user and password.
  auto corpo = [](const std::string& op) {
    return "<ws:" + op + ">{MSG}<username>{USER}</username><password>{PASS}</password></ws:" + op + ">";
  };
  TLinhaEsperada l;
  l.Plataforma = "Fiorilli";
  l.Versao = "2.00";
  l.Classe = "Fiorilli200";
  l.Schemas = {"abrasf-v2/2.01", {{"nfse_v2_01.xsd", "nfse.xsd"}}};
  const std::string declaracoes = "xmlns:ws=\"" + ns + "\"";
  // Synchronous batch (the layout's default mode): each RPS and the batch signed.
  l.Emissao = {"/RecepcionarSincrono", "text/xml", true, "recepcionarLoteRpsSincrono", declaracoes, "",
               corpo("recepcionarLoteRpsSincrono"),
               "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV2 + "\"><LoteRps Id=\"Lote_42\" versao=\"2.00\">"
               "<NumeroLote>42</NumeroLote>",
               2};
  l.Consulta = {"/ConsultarNFSeRps", "text/xml", true, "consultarNfsePorRps", declaracoes, "",
                corpo("consultarNfsePorRps"), "<ConsultarNfseRpsEnvio xmlns=\"" + kNsV2 + "\"><IdentificacaoRps>", 0};
  l.Cancelamento = {"/CancelarNFSe", "text/xml", true, "cancelarNfse", declaracoes, "", corpo("cancelarNfse"),
                    CancelamentoV2(kNsV2),
                    1};
  // The reply element sits right inside the operation's response element.
  l.Resposta.Modelo = "<ns2:recepcionarLoteRpsSincronoResponse xmlns:ns2=\"" + ns + "\">{DOC}"
                      "</ns2:recepcionarLoteRpsSincronoResponse>";
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasEsperadas() { return {Fiorilli()}; }

}  // namespace esperados
