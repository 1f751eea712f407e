// The expected rows of PublicSoft, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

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
  // The reply of an operation escaped in "return" inside its response element.
  auto modelo = [](const std::string& elemento) {
    return adaptadortest::Soap11("<ns1:" + elemento + "Response xmlns:ns1=\"urn:index." + elemento + "\"><return>{DOC:esc}"
                                 "</return></ns1:" + elemento + "Response>");
  };
  // The further operations: the batch, the services provided and taken (by period) and the
  // substitution (the cancellation request, the RPS and itself signed), each element named after its
  // message's root; no range query.
  OperacoesV2(
      l, kNsV2, {TOperacaoLinha::Lote, TOperacaoLinha::Prestado, TOperacaoLinha::Tomado, TOperacaoLinha::Substituicao},
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return OperacaoPublicSoft(UrlV2(o), raiz, "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto,
                                  o == TOperacaoLinha::Substituicao ? 3 : 0);
      },
      [&](TOperacaoLinha o) { return modelo(RaizV2(o)); });
  // The token: the empty operation element, the access key where the others carry the token (the
  // municipality gives the token no address of its own: the emission's); the reply's Mensagem is the
  // token when it holds "Bearer".
  TOutraOperacao& token = l.Operacoes[TOperacaoLinha::Token];
  token.Pedido = OperacaoPublicSoft("/Recepcionar", "GerarToken", "", 0);
  fiscal::ReplaceAll(token.Pedido.Cabecalho, "<token xsi:type=\"xsd:string\"></token>",
                     "<token xsi:type=\"xsd:string\">{CHAVEACESSO}</token>");
  token.Pedido.Corpo = "<urn:GerarToken soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                       "</urn:GerarToken>";
  token.Resposta = {modelo("GerarToken"), RespostaV2("EnviarLoteRpsResposta", kNsV2, "<Mensagem>Bearer eyJ0.42</Mensagem>")};
  token.Leitura = {{"Token", "Bearer eyJ0.42"}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasPublicSoft() {
  return {PublicSoft()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasPublicSoft)
