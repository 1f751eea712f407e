// The expected rows of PublicSoft, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/adaptador/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ PublicSoft

// Every operation element has a namespace of its own, "urn:index." and its name, declared on the
// envelope after xsi; the action is that namespace, "#" and the name again. The element names the
// SOAP 1.1 encoding and holds the message, escaped, in "xml". The SOAP header: the environment
// (homologation here), the token (none asked for yet) and the city code (the issuer's password).
TOperacaoEsperada OperacaoPublicSoft(const std::string& url, const std::string& elemento, const std::string& mensagem,
                                     size_t assinaturas) {
  const std::string ns = "urn:index." + elemento;
  return {url,
          "text/xml; charset=utf-8",
          true,
          ns + "#" + elemento,
          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:urn=\"" + ns + "\"",
          "<producao xsi:type=\"xsd:boolean\">false</producao><token xsi:type=\"xsd:string\"></token>"
          "<codigoCidade xsi:type=\"xsd:string\">{PASS}</codigoCidade>",
          "<urn:" + elemento + " soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><xml>{MSG:esc}"
          "</xml></urn:" + elemento + ">",
          mensagem,
          assinaturas};
}

TLinhaEsperada PublicSoft() {
  TLinhaEsperada l;
  l.Plataforma = "PublicSoft";
  l.Versao = "2.03";
  l.Classe = "PublicSoft203";
  l.Schemas = {"abrasf-v2/2.01", {{"nfse_v2_01.xsd", "nfse.xsd"}}};
  // Synchronous batch (the layout's default mode, versions 2.00): each RPS and the batch signed.
  l.Emissao = OperacaoPublicSoft("/RecepcionarSincrono", "EnviarLoteRpsSincronoEnvio", LoteSincronoV2("2.00"), 2);
  l.Consulta = OperacaoPublicSoft("/ConsultarNFSeRps", "ConsultarNfseRpsEnvio", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoPublicSoft("/CancelarNFSe", "CancelarNfseEnvio", CancelamentoV2(kNsV2), 1);
  // The reply document escaped in "return", inside the operation's response element; the synchronous
  // batch is answered by an EnviarLoteRpsResposta.
  l.Resposta.Modelo = adaptadortest::Soap11(
      "<ns1:EnviarLoteRpsSincronoEnvioResponse xmlns:ns1=\"urn:index.EnviarLoteRpsSincronoEnvio\"><return>{DOC:esc}"
      "</return></ns1:EnviarLoteRpsSincronoEnvioResponse>");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsResposta", kNsV2);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasPublicSoft() {
  return {PublicSoft()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasPublicSoft)
