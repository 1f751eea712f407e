// The expected rows of Ginfes, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Ginfes

TLinhaEsperada Ginfes() {
  // The homologation service namespace (the test runs in homologation) and the schema base.
  const std::string ns1 = "http://homologacao.ginfes.com.br";
  const std::string base = "http://www.ginfes.com.br";
  const std::string tipos = " xmlns:ns4=\"" + base + "/tipos_v03.xsd\"";
  const std::string cab = Escapado("<ns2:cabecalho versao=\"3\" xmlns:ns2=\"" + base +
                                   "/cabecalho_v03.xsd\"><versaoDados>3</versaoDados></ns2:cabecalho>");
  // "ns1:<Op>V3" declaring the service namespace (the cancellation on the envelope), holding the header
  // and the message escaped in arg0 / arg1; no SOAP action.
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& msg, bool noEnvelope) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "",
                             noEnvelope ? "xmlns:ns1=\"" + ns1 + "\"" : "", "",
                             "<ns1:" + elemento + (noEnvelope ? "" : " xmlns:ns1=\"" + ns1 + "\"") + "><arg0>" + cab +
                                 "</arg0><arg1>{MSG:esc}</arg1></ns1:" + elemento + ">",
                             msg, 1};
  };
  // The reply document escaped in "return".
  auto resposta = [&](const std::string& elemento) {
    return adaptadortest::Soap11("<ns1:" + elemento + "V3Response xmlns:ns1=\"" + ns1 + "\"><return>{DOC:esc}</return></ns1:" +
                                 elemento + "V3Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "Ginfes";
  l.Versao = "1.00";
  l.Classe = "Ginfes";
  l.Schemas = {"Ginfes", {}};
  // The batch, the query and the cancellation signed; the messages in their own namespaces with ns3,
  // the types with ns4; the cancellation without prefixes or Id.
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRpsV3",
                 "<ns3:EnviarLoteRpsEnvio xmlns:ns3=\"" + base + "/servico_enviar_lote_rps_envio_v03.xsd\"" + tipos +
                     "><ns3:LoteRps Id=\"Lote_42\"><ns4:NumeroLote>42</ns4:NumeroLote>",
                 false);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRpsV3",
                  "<ns3:ConsultarNfseRpsEnvio xmlns:ns3=\"" + base + "/servico_consultar_nfse_rps_envio_v03.xsd\"" + tipos +
                      "><ns3:IdentificacaoRps>",
                  false);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfseV3",
                      "<CancelarNfseEnvio xmlns=\"" + base +
                          "/servico_cancelar_nfse_envio_v03.xsd\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><Pedido xmlns=\"\"><InfPedidoCancelamento "
                          "xmlns=\"" + base + "/tipos_v03.xsd\"><IdentificacaoNfse><Numero>901</Numero><Cnpj>11222333000181"
                          "</Cnpj><InscricaoMunicipal>12345678</InscricaoMunicipal><CodigoMunicipio>3550308</CodigoMunicipio>"
                          "</IdentificacaoNfse><CodigoCancelamento>0001</CodigoCancelamento></InfPedidoCancelamento>",
                      true);
  // The rate as a fraction; the federal withholdings always written (the fixture has none).
  l.Escrita = {{"Valores/Aliquota", "0.0500"}, {"Valores/ValorPis", "0.00"}, {"Valores/ValorCsll", "0.00"}};
  const std::string nsResposta = base + "/servico_enviar_lote_rps_resposta_v03.xsd";
  RespostasLoteV1(l, nsResposta, resposta, "RecepcionarLoteRps", "ConsultarNfsePorRps", "CancelarNfse");
  // The batch situation, the batch and the NFS-e query (by number or period): signed, each message in
  // its own schema namespace.
  OperacoesV1(
      l, nsResposta, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string&) {
        const std::string esquema = EsquemaV1(o, "servico_", "_v03.xsd");
        return op(UrlV1(o), NomeV1(o) + "V3",
                  "<ns3:" + raiz + " xmlns:ns3=\"" + base + "/" + esquema + "\"" + tipos + "><ns3:Prestador>", false);
      },
      [&](TOperacaoLinha o) { return resposta(NomeV1(o)); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasGinfes() {
  return {Ginfes()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasGinfes)
