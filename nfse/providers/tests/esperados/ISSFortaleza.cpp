// The expected rows of ISSFortaleza, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ISSFortaleza

TLinhaEsperada ISSFortaleza() {
  // The homologation service namespace the municipality names (the test runs in homologation).
  const std::string ns1 = "http://homologacao.fortaleza.exemplo.test/ws";
  const std::string base = "http://www.ginfes.com.br";
  const std::string tipos = " xmlns:ns4=\"" + base + "/tipos_v03.xsd\"";
  const std::string cab = Escapado("<ns2:cabecalho versao=\"3\" xmlns:ns2=\"" + base +
                                   "/cabecalho_v03.xsd\"><versaoDados>3</versaoDados></ns2:cabecalho>");
  // "ns1:<Op>" declaring the service namespace, holding the header escaped in Cabecalho (not for the
  // cancellation) and the message escaped in an element named as its root; no SOAP action.
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& interno, const std::string& msg,
                bool cabecalho) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "", "", "",
                             "<ns1:" + elemento + " xmlns:ns1=\"" + ns1 + "\">" +
                                 (cabecalho ? "<Cabecalho>" + cab + "</Cabecalho>" : std::string()) + "<" + interno +
                                 ">{MSG:esc}</" + interno + "></ns1:" + elemento + ">",
                             msg, 1};
  };
  // The reply document escaped in the result element, inside the operation's response.
  auto resposta = [&](const std::string& elemento, const std::string& resultado) {
    return adaptadortest::Soap11("<ns1:" + elemento + "Response xmlns:ns1=\"" + ns1 + "\"><" + resultado + ">{DOC:esc}</" +
                                 resultado + "></ns1:" + elemento + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "ISSFortaleza";
  l.Versao = "1.00";
  l.Classe = "ISSFortaleza";
  l.Extras = "HomNameSpace=" + ns1 + "\r\n";
  l.Schemas = {"ISSFortaleza", {}};
  // The batch, the query and the cancellation signed; the messages in the dialect's namespaces with
  // ns3 and ns4; the cancellation of the older schema, its namespaces without a version.
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRpsV3", "EnviarLoteRpsEnvio",
                 "<ns3:EnviarLoteRpsEnvio xmlns:ns3=\"" + base + "/servico_enviar_lote_rps_envio_v03.xsd\"" + tipos +
                     "><ns3:LoteRps Id=\"Lote_42\"><ns4:NumeroLote>42</ns4:NumeroLote>",
                 true);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRpsV3", "ConsultarNfseRpsEnvio",
                  "<ns3:ConsultarNfseRpsEnvio xmlns:ns3=\"" + base + "/servico_consultar_nfse_rps_envio_v03.xsd\"" + tipos +
                      "><ns3:IdentificacaoRps>",
                  true);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse", "CancelarNfseEnvio",
                      "<ns3:CancelarNfseEnvio xmlns:ns3=\"" + base + "/servico_cancelar_nfse_envio\" xmlns:ns4=\"" + base +
                          "/tipos\"><ns3:Prestador><ns4:Cnpj>11222333000181</ns4:Cnpj><ns4:InscricaoMunicipal>12345678"
                          "</ns4:InscricaoMunicipal></ns3:Prestador><ns3:NumeroNfse>901</ns3:NumeroNfse>",
                      false);
  // The rate as a fraction and the federal withholdings always written.
  l.Escrita = {{"Valores/Aliquota", "0.0500"}, {"Valores/ValorIr", "0.00"}, {"Valores/ValorIss", "62.53"}};
  const std::string nsResposta = base + "/servico_enviar_lote_rps_resposta_v03.xsd";
  l.Resposta.Modelo = resposta("RecepcionarLoteRpsV3", "EnviarLoteRpsResposta");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = SucessoLoteV1(nsResposta);
  l.Resposta.Erros = ErrosLoteV1(nsResposta);
  l.RespostaConsulta = {resposta("ConsultarNfsePorRpsV3", "ConsultarNfseRpsResposta"), ConsultaRpsV1(nsResposta)};
  // The cancellation's verdict in the reply's root.
  l.RespostaCancelamento = {resposta("CancelarNfse", "CancelarNfseResposta"),
                            "<CancelarNfseResposta xmlns=\"" + base +
                                "/servico_cancelar_nfse_resposta\"><Sucesso>true</Sucesso><DataHora>2024-05-13T12:40:00"
                                "</DataHora></CancelarNfseResposta>"};
  // The batch situation, the batch and the NFS-e query (by number or period): signed, each message in
  // its own schema namespace, as Ginfes; the reply inside an element of its root's name.
  OperacoesV1(
      l, nsResposta, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string&) {
        const std::string esquema = EsquemaV1(o, "servico_", "_v03.xsd");
        return op(UrlV1(o), NomeV1(o) + "V3", raiz,
                  "<ns3:" + raiz + " xmlns:ns3=\"" + base + "/" + esquema + "\"" + tipos + "><ns3:Prestador>", true);
      },
      [&](TOperacaoLinha o) {
        const std::string resultado = o == TOperacaoLinha::Situacao ? "ConsultarSituacaoLoteRpsResposta"
                                      : o == TOperacaoLinha::Lote   ? "ConsultarLoteRpsResposta"
                                                                    : "ConsultarNfseResposta";
        return resposta(NomeV1(o) + "V3", resultado);
      });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSFortaleza() {
  return {ISSFortaleza()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSFortaleza)
