// The expected rows of SpeedGov, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ SpeedGov

TLinhaEsperada SpeedGov() {
  const std::string host = "http://ws.speedgov.com.br";
  const std::string abrasf = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
  const std::string tipos = " xmlns:p1=\"" + host + "/tipos_v1.xsd\"";
  // The platform's fixed header, escaped with the message in the "nfse:" operation element; the ABRASF
  // version 1 namespace declared on the envelope; an empty action.
  const std::string cab = Escapado("<p:cabecalho versao=\"1\" xmlns:p=\"" + host +
                                   "/cabecalho_v1.xsd\"><versaoDados>1</versaoDados></p:cabecalho>");
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "", "xmlns:nfse=\"" + abrasf + "\"", "",
                             "<nfse:" + elemento + "><header>" + cab + "</header><parameters>{MSG:esc}</parameters></nfse:" +
                                 elemento + ">",
                             msg, assinaturas};
  };
  // The reply document escaped in "return".
  auto resposta = [&](const std::string& elemento) {
    return adaptadortest::Soap11("<ns2:" + elemento + "Response xmlns:ns2=\"" + abrasf + "\"><return>{DOC:esc}</return></ns2:" +
                                 elemento + "Response>");
  };
  const std::string ns = host + "/respostas_v1.xsd";
  TLinhaEsperada l;
  l.Plataforma = "SpeedGov";
  l.Versao = "1.00";
  l.Classe = "SpeedGov";
  l.Schemas = {"SpeedGov", {}};
  // Each message in its own namespace under "p", the RPS types under "p1" (the cancellation's Pedido
  // unqualified, as the platform's schema declares it); nothing signed.
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRps",
                 "<p:EnviarLoteRpsEnvio xmlns:p=\"" + host + "/enviar_lote_rps_envio_v1.xsd\"" + tipos +
                     "><p:LoteRps Id=\"Lote_42\"><p1:NumeroLote>42</p1:NumeroLote>",
                 0);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRps",
                  "<p:ConsultarNfseRpsEnvio xmlns:p=\"" + host + "/consultar_nfse_rps_envio_v1.xsd\"" + tipos +
                      "><p:IdentificacaoRps>",
                  0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse",
                      "<p:CancelarNfseEnvio xmlns:p=\"" + host + "/cancelar_nfse_envio_v1.xsd\"" + tipos +
                          "><Pedido><p1:InfPedidoCancelamento Id=\"Canc_1122233300018112345678901\">",
                      0);
  l.Escrita = {{"Tomador/RazaoSocial", "José da Silva & Filhos <Consertos>"}, {"Servico/ItemListaServico", "14.01"}};
  // The batch's result element is "RecepcionarLoteRpsResposta".
  RespostasLoteV1(l, ns, resposta, "RecepcionarLoteRps", "ConsultarNfsePorRps", "CancelarNfse");
  for (std::string* documento : {&l.Resposta.Sucesso, &l.Resposta.Erros})
    fiscal::ReplaceAll(*documento, "EnviarLoteRpsResposta", "RecepcionarLoteRpsResposta");
  // The batch situation, the batch and the NFS-e query (by number or period): unsigned, each message in
  // its own namespace under "p".
  OperacoesV1(
      l, ns, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string&) {
        const std::string esquema = EsquemaV1(o, "", "_v1.xsd");
        return op(UrlV1(o), NomeV1(o), "<p:" + raiz + " xmlns:p=\"" + host + "/" + esquema + "\"" + tipos + "><p:Prestador>", 0);
      },
      [&](TOperacaoLinha o) { return resposta(NomeV1(o)); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSpeedGov() {
  return {SpeedGov()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSpeedGov)
