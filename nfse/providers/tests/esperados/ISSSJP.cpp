// The expected rows of ISSSJP, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ISSSJP

TLinhaEsperada ISSSJP() {
  const std::string servico = "http://nfe.sjp.pr.gov.br";
  const std::string host = "http://nfe.sjp.pr.gov.br";
  const std::string tipos = " xmlns:tipos=\"" + host + "/tipos_v03.xsd\"";
  const std::string cab = Escapado("<ns2:cabecalho versao=\"3\" xmlns:ns2=\"" + host +
                                   "/cabecalho_v03.xsd\"><versaoDados>3</versaoDados></ns2:cabecalho>");
  // "nfse:nfse_<Op>V3" holding arg0 (the header escaped) and arg1 (the message escaped); the service
  // namespace declared on the envelope as "nfe"; the action is the bare operation name with "V3".
  auto op = [&](const std::string& url, const std::string& palavra, const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, palavra + "V3", "xmlns:nfe=\"" + servico + "\"", "",
                             "<nfse:nfse_" + palavra + "V3><arg0>" + cab + "</arg0><arg1>{MSG:esc}</arg1></nfse:nfse_" +
                                 palavra + "V3>",
                             msg, assinaturas};
  };
  // The reply document escaped in "return".
  auto resposta = [&](const std::string& palavra) {
    return adaptadortest::Soap11("<ns2:nfse_" + palavra + "V3Response xmlns:ns2=\"" + servico +
                                 "\"><return>{DOC:esc}</return></ns2:nfse_" + palavra + "V3Response>");
  };
  // The platform answers with prefixed elements: the prefixes are removed before reading.
  auto prefixado = [](std::string documento, const std::string& raiz) {
    fiscal::ReplaceAll(documento, "<" + raiz + " xmlns=", "<ns3:" + raiz + " xmlns:ns3=");
    fiscal::ReplaceAll(documento, "</" + raiz + ">", "</ns3:" + raiz + ">");
    return documento;
  };
  const std::string nsResposta = host + "/servico_enviar_lote_rps_resposta_v03.xsd";
  TLinhaEsperada l;
  l.Plataforma = "ISSSJP";
  l.Versao = "1.00";
  l.Classe = "ISSSJP";
  l.Schemas = {"ISSSJP", {}};
  // The batch signed (not its RPS); the query by RPS signed; the cancellation not, its root under a
  // prefix (Pedido is in no namespace).
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRps",
                 "<EnviarLoteRpsEnvio xmlns=\"" + host + "/servico_enviar_lote_rps_envio_v03.xsd\"" + tipos +
                     "><LoteRps Id=\"Lote_42\"><tipos:NumeroLote>42</tipos:NumeroLote>",
                 1);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRps",
                  "<ConsultarNfseRpsEnvio xmlns=\"" + host + "/servico_consultar_nfse_rps_envio_v03.xsd\"" + tipos +
                      "><IdentificacaoRps><tipos:Numero>1</tipos:Numero>",
                  1);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse",
                      "<ns1:CancelarNfseEnvio xmlns:ns1=\"" + host + "/servico_cancelar_nfse_envio_v03.xsd\"" + tipos +
                          "><Pedido><tipos:InfPedidoCancelamento Id=\"Canc_1122233300018112345678901\">",
                      0);
  // The rate as a fraction, under the RPS types' prefix.
  l.Escrita = {{"Valores/Aliquota", "0.0500"}, {"ItemListaServico", "14.01"}};
  l.Resposta.Modelo = resposta("RecepcionarLoteRps");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = prefixado(SucessoLoteV1(nsResposta), "EnviarLoteRpsResposta");
  l.Resposta.Erros = prefixado(ErrosLoteV1(nsResposta), "EnviarLoteRpsResposta");
  l.RespostaConsulta = {resposta("ConsultarNfsePorRps"), prefixado(ConsultaRpsV1(nsResposta), "ConsultarNfseRpsResposta")};
  l.RespostaCancelamento = {resposta("CancelarNfse"), prefixado(CancelamentoRespostaV1(nsResposta), "CancelarNfseResposta")};
  // The batch situation, the batch and the NFS-e query (by number or period): signed, each message in its
  // own schema namespace with the types' prefix.
  OperacoesV1(
      l, nsResposta, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        const std::string esquema = EsquemaV1(o, "servico_", "_v03.xsd");
        return op(UrlV1(o), NomeV1(o), "<" + raiz + " xmlns=\"" + host + "/" + esquema + "\"" + tipos + ">" + resto, 1);
      },
      [&](TOperacaoLinha o) { return resposta(NomeV1(o)); });
  for (auto& [o, x] : l.Operacoes) {
    const std::string& d = x.Resposta.Documento;
    x.Resposta.Documento = prefixado(d, d.substr(1, d.find(' ') - 1));
  }
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSSJP() {
  return {ISSSJP()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSSJP)
