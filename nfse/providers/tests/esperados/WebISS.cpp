// The expected rows of WebISS, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ WebISS

TLinhaEsperada WebISS() {
  const std::string tempuri = "http://tempuri.org/";
  const std::string ns = "http://www.abrasf.org.br/nfse";
  const std::string cab = Escapado(CabecalhoAbrasf("1.00", ns));
  // The operation element declares the service namespace as its default: header and message
  // escaped in cabec and msg.
  auto corpo = [&](const std::string& op) {
    return "<" + op + " xmlns=\"" + tempuri + "\"><cabec>" + cab + "</cabec><msg>{MSG:esc}</msg></" + op + ">";
  };
  TLinhaEsperada l;
  l.Plataforma = "WebISS";
  l.Versao = "1.00";
  l.Classe = "WebISS";
  l.Schemas = {"WebISS", {}};
  // Asynchronous batch: the batch signed as a whole, its RPS not.
  l.Emissao = {"/Recepcionar", "text/xml; charset=utf-8", true, tempuri + "INfseServices/RecepcionarLoteRps", "", "",
               corpo("RecepcionarLoteRps"),
               "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 1};
  l.Consulta = {"/ConsultarNFSeRps", "text/xml; charset=utf-8", true, tempuri + "INfseServices/ConsultarNfsePorRps", "", "",
                corpo("ConsultarNfsePorRps"), "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0};
  l.Cancelamento = {"/CancelarNFSe", "text/xml; charset=utf-8", true, tempuri + "INfseServices/CancelarNfse", "", "",
                    corpo("CancelarNfse"),
                    "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido><InfPedidoCancelamento "
                    "Id=\"Canc_1122233300018112345678901\"><IdentificacaoNfse><Numero>901</Numero>",
                    0};
  l.Resposta.Modelo = adaptadortest::Soap11("<RecepcionarLoteRpsResponse xmlns=\"" + tempuri +
                                            "\"><RecepcionarLoteRpsResult>{DOC:esc}</RecepcionarLoteRpsResult>"
                                            "</RecepcionarLoteRpsResponse>");
  l.RespostaConsulta = {adaptadortest::Soap11("<ConsultarNfsePorRpsResponse xmlns=\"" + tempuri +
                                              "\"><ConsultarNfsePorRpsResult>{DOC:esc}</ConsultarNfsePorRpsResult>"
                                              "</ConsultarNfsePorRpsResponse>"),
                        ConsultaRpsV1(ns)};
  l.RespostaCancelamento = {adaptadortest::Soap11("<CancelarNfseResponse xmlns=\"" + tempuri +
                                                  "\"><CancelarNfseResult>{DOC:esc}</CancelarNfseResult>"
                                                  "</CancelarNfseResponse>"),
                            CancelamentoRespostaV1(ns)};
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = SucessoLoteV1(ns);
  l.Resposta.Erros = ErrosLoteV1(ns);
  // Items unformatted; the rate divided by 100 and always written (5 % as 0.05).
  l.Escrita = {{"Tomador/RazaoSocial", "José da Silva & Filhos <Consertos>"},
               {"Servico/ItemListaServico", "1401"},
               {"Valores/Aliquota", "0.0500"}};
  // The batch situation, the batch and the NFS-e query (by number or period), unsigned.
  auto outra = [](TOperacaoLinha o) { return std::make_pair(UrlV1(o), NomeV1(o)); };
  OperacoesV1(
      l, ns, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        const auto [url, e] = outra(o);
        return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, tempuri + "INfseServices/" + e, "", "", corpo(e),
                                 "<" + raiz + " xmlns=\"" + ns + "\">" + resto, 0};
      },
      [&](TOperacaoLinha o) {
        const std::string e = outra(o).second;
        return adaptadortest::Soap11("<" + e + "Response xmlns=\"" + tempuri + "\"><" + e + "Result>{DOC:esc}</" + e +
                                     "Result></" + e + "Response>");
      });
  return l;
}

// The standard ABRASF binding: header and message escaped in nfseCabecMsg and nfseDadosMsg inside
// nfse:<operation>Request, the service namespace declared on the envelope.
TOperacaoEsperada OperacaoAbrasf(const std::string& url, const std::string& acao, const std::string& cabecalho,
                                 const std::string& mensagem, size_t assinaturas) {
  const std::string ns = "http://nfse.abrasf.org.br";
  return {url, "text/xml; charset=utf-8", true, ns + "/" + acao, "xmlns:nfse=\"" + ns + "\"", "",
          "<nfse:" + acao + "Request><nfseCabecMsg>" + Escapado(cabecalho) + "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}"
          "</nfseDadosMsg></nfse:" + acao + "Request>",
          mensagem, assinaturas};
}

TLinhaEsperada WebISS202() {
  const std::string cab = CabecalhoAbrasf("2.02", kNsV2);
  TLinhaEsperada l;
  l.Plataforma = "WebISS";
  l.Versao = "2.02";
  l.Classe = "WebISS202";
  l.Schemas = {"abrasf-v2/2.02", {{"nfse_v2_02.xsd", "nfse.xsd"}}};
  // Synchronous batch: each RPS and the batch signed; the cancellation signed.
  l.Emissao = OperacaoAbrasf("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", cab,
                             "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV2 + "\"><LoteRps Id=\"Lote_42\" "
                             "versao=\"2.02\"><NumeroLote>42</NumeroLote>",
                             2);
  l.Consulta = OperacaoAbrasf("/ConsultarNFSeRps", "ConsultarNfsePorRps", cab,
                              "<ConsultarNfseRpsEnvio xmlns=\"" + kNsV2 + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = OperacaoAbrasf("/CancelarNFSe", "CancelarNfse", cab, CancelamentoV2(kNsV2), 1);
  l.Resposta.Modelo = adaptadortest::Soap11("<nfse:RecepcionarLoteRpsSincronoResponse xmlns:nfse=\"http://nfse.abrasf.org.br\">"
                                            "<outputXML>{DOC:esc}</outputXML></nfse:RecepcionarLoteRpsSincronoResponse>");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Escrita = EscritaV2("1401");  // items unformatted
  l.RespostaConsulta = {adaptadortest::Soap11("<nfse:ConsultarNfsePorRpsResponse xmlns:nfse=\"http://nfse.abrasf.org.br\">"
                                            "<outputXML>{DOC:esc}</outputXML></nfse:ConsultarNfsePorRpsResponse>"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {adaptadortest::Soap11("<nfse:CancelarNfseResponse xmlns:nfse=\"http://nfse.abrasf.org.br\">"
                                            "<outputXML>{DOC:esc}</outputXML></nfse:CancelarNfseResponse>"), CancelamentoRespostaV2(kNsV2)};
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  // The further operations (the number and the period go as a range); the substitution signs the
  // cancellation request, the RPS and itself.
  auto outra = [](TOperacaoLinha o) { return std::make_pair(UrlV2(o), NomeV2(o)); };
  OperacoesV2(
      l, kNsV2, kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        const auto [url, e] = outra(o);
        return OperacaoAbrasf(url, e, cab, "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto,
                              o == TOperacaoLinha::Substituicao ? 3 : 0);
      },
      [&](TOperacaoLinha o) {
        const std::string e = outra(o).second;
        return adaptadortest::Soap11("<nfse:" + e + "Response xmlns:nfse=\"http://nfse.abrasf.org.br\"><outputXML>{DOC:esc}"
                                     "</outputXML></nfse:" + e + "Response>");
      });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasWebISS() {
  return {WebISS(),
          WebISS202()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasWebISS)
