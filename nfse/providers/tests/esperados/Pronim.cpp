// The expected rows of Pronim, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Pronim

// The message inside tem:xmlEnvio of a "tem:" operation element, the version header as the SOAP
// header, the service namespace declared on the envelope; the messages sent without the ABRASF
// layout namespace they were signed with.
TOperacaoEsperada OperacaoPronim(const std::string& url, const std::string& acao, const std::string& versao,
                                 const std::string& versaoDados, const std::string& dados,
                                 const std::string& mensagem, size_t assinaturas) {
  const std::string tempuri = "http://tempuri.org/";
  const std::string op = acao.substr(acao.find('/') + 1);
  return {url, "text/xml; charset=utf-8", true, tempuri + acao, "xmlns:tem=\"" + tempuri + "\"",
                      "<tem:cabecalho versao=\"" + versao + "\"><tem:versaoDados>" + versaoDados +
                          "</tem:versaoDados></tem:cabecalho>",
                      "<tem:" + op + "><tem:xmlEnvio>" + dados + "</tem:xmlEnvio></tem:" + op + ">", mensagem,
                      assinaturas};
}

TLinhaEsperada Pronim() {
  const std::string nsV1 = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
  auto op = [&](const std::string& url, const std::string& acao, const std::string& msg, size_t assinaturas) {
    return OperacaoPronim(url, acao, "1.00", "1.00", "{MSG:esc}", msg, assinaturas);
  };
  TLinhaEsperada l;
  l.Plataforma = "Pronim";
  l.Versao = "1.00";
  l.Classe = "Pronim";
  l.IdAssinatura = "id";
  l.NameSpaceAssinado = nsV1;
  l.Schemas = {"abrasf-v1", {}};
  // Asynchronous batch, only the batch signed; Id attributes named "id".
  l.Emissao = op("/Recepcionar", "INFSEGeracao/RecepcionarLoteRps",
                 "<EnviarLoteRpsEnvio><LoteRps id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 1);
  l.Consulta = op("/ConsultarNFSeRps", "INFSEConsultas/ConsultarNfsePorRps", "<ConsultarNfseRpsEnvio><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "INFSEGeracao/CancelarNfse",
                      "<CancelarNfseEnvio><Pedido><InfPedidoCancelamento id=\"Canc_1122233300018112345678901\">", 0);
  l.Resposta.Modelo = adaptadortest::Soap11("<RecepcionarLoteRpsResponse xmlns=\"http://tempuri.org/\">"
                                            "<RecepcionarLoteRpsResult>{DOC:esc}</RecepcionarLoteRpsResult>"
                                            "</RecepcionarLoteRpsResponse>");
  l.RespostaConsulta = {adaptadortest::Soap11("<ConsultarNfsePorRpsResponse xmlns=\"http://tempuri.org/\">"
                                              "<ConsultarNfsePorRpsResult>{DOC:esc}</ConsultarNfsePorRpsResult>"
                                              "</ConsultarNfsePorRpsResponse>"),
                        ConsultaRpsV1(nsV1)};
  l.RespostaCancelamento = {adaptadortest::Soap11("<CancelarNfseResponse xmlns=\"http://tempuri.org/\">"
                                                  "<CancelarNfseResult>{DOC:esc}</CancelarNfseResult>"
                                                  "</CancelarNfseResponse>"),
                            CancelamentoRespostaV1(nsV1)};
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = SucessoLoteV1(nsV1);
  l.Resposta.Erros = ErrosLoteV1(nsV1);
  // The retentions, ISS, base and rate always written, zero as 0.00; the ISS withheld (none here) has
  // left its place after ValorIss.
  l.Escrita = {{"Tomador/RazaoSocial", "José da Silva & Filhos <Consertos>"},
               {"Valores/ValorPis", "0.00"},
               {"Valores/ValorCofins", "0.00"},
               {"Valores/ValorInss", "0.00"},
               {"Valores/ValorIr", "0.00"},
               {"Valores/ValorCsll", "0.00"},
               {"Valores/OutrasRetencoes", "0.00"},
               {"Valores/Aliquota", std::nullopt},
               {"Valores/ValorIssRetido", std::nullopt, false}};
  // The batch situation, the batch and the NFS-e query (by number or period), unsigned, sent without
  // the layout namespace.
  auto outra = [](TOperacaoLinha o) { return std::make_pair(UrlV1(o), NomeV1(o)); };
  OperacoesV1(
      l, nsV1, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(outra(o).first, "INFSEConsultas/" + outra(o).second, "<" + raiz + ">" + resto, 0);
      },
      [&](TOperacaoLinha o) {
        const std::string e = outra(o).second;
        return adaptadortest::Soap11("<" + e + "Response xmlns=\"http://tempuri.org/\"><" + e + "Result>{DOC:esc}</" + e +
                                     "Result></" + e + "Response>");
      });
  return l;
}

TLinhaEsperada Pronim2(const std::string& versao, const std::string& atrib, const std::string& schemas,
                       const std::string& xsd) {
  auto op = [&](const std::string& url, const std::string& acao, const std::string& msg, size_t assinaturas) {
    return OperacaoPronim(url, acao, atrib, versao, "{MSG:cdata}", msg, assinaturas);
  };
  std::string cancelamento = CancelamentoV2(kNsV2);
  fiscal::ReplaceAll(cancelamento, " xmlns=\"" + kNsV2 + "\"", "");
  TLinhaEsperada l;
  l.Plataforma = "Pronim";
  l.Versao = versao;
  l.Classe = "Pronim" + atrib;
  l.NameSpaceAssinado = kNsV2;
  l.Schemas = {schemas, {{xsd, "nfse.xsd"}}};
  // Synchronous batch: the batch signed, its RPS not; the cancellation signed.
  l.Emissao = op("/RecepcionarSincrono", "INFSEGeracao/EnviarLoteRpsSincrono",
                 "<EnviarLoteRpsSincronoEnvio><LoteRps Id=\"Lote_42\" versao=\"" + versao +
                     "\"><NumeroLote>42</NumeroLote>",
                 1);
  l.Consulta = op("/ConsultarNFSeRps", "INFSEConsultas/ConsultarNfsePorRps", "<ConsultarNfseRpsEnvio><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "INFSEGeracao/CancelarNfse", cancelamento, 1);
  l.Resposta.Modelo = adaptadortest::Soap11("<EnviarLoteRpsSincronoResponse xmlns=\"http://tempuri.org/\">"
                                            "<EnviarLoteRpsSincronoResult>{DOC:esc}</EnviarLoteRpsSincronoResult>"
                                            "</EnviarLoteRpsSincronoResponse>");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Escrita = EscritaV2();
  l.RespostaConsulta = {adaptadortest::Soap11("<ConsultarNfsePorRpsResponse xmlns=\"http://tempuri.org/\">"
                                            "<ConsultarNfsePorRpsResult>{DOC:esc}</ConsultarNfsePorRpsResult>"
                                            "</ConsultarNfsePorRpsResponse>"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {adaptadortest::Soap11("<CancelarNfseResponse xmlns=\"http://tempuri.org/\">"
                                            "<CancelarNfseResult>{DOC:esc}</CancelarNfseResult>"
                                            "</CancelarNfseResponse>"), CancelamentoRespostaV2(kNsV2)};
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  // The further operations, sent without the layout namespace (the number and the period go as a
  // range, read under "ConsultarNfseResult"); the substitution carries the signed cancellation request.
  struct Outra {
    std::string url, acao, resultado;
  };
  auto outra = [](TOperacaoLinha o) -> Outra {
    switch (o) {
      case TOperacaoLinha::Lote: return {"/ConsultarLote", "INFSEConsultas/ConsultarLoteRps", "ConsultarLoteRpsResult"};
      case TOperacaoLinha::Prestado:
        return {"/ConsultarNFSeServicoPrestado", "INFSEConsultas/ConsultarNfseServicoPrestado",
                "ConsultarNfseServicoPrestadoResult"};
      case TOperacaoLinha::Tomado:
        return {"/ConsultarNFSeServicoTomado", "INFSEConsultas/ConsultarNfseServicoTomado",
                "ConsultarNfseServicoTomadoResult"};
      case TOperacaoLinha::Substituicao: return {"/SubstituirNFSe", "INFSEGeracao/SubstituirNfse", "SubstituirNfseResult"};
      default: return {"/ConsultarNFSePorFaixa", "INFSEConsultas/ConsultarNfsePorFaixa", "ConsultarNfseResult"};
    }
  };
  OperacoesV2(
      l, kNsV2, kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        const Outra x = outra(o);
        return op(x.url, x.acao, "<" + raiz + ">" + resto, o == TOperacaoLinha::Substituicao ? 1 : 0);
      },
      [&](TOperacaoLinha o) {
        const Outra x = outra(o);
        const std::string e = x.acao.substr(x.acao.find('/') + 1);
        return adaptadortest::Soap11("<" + e + "Response xmlns=\"http://tempuri.org/\"><" + x.resultado + ">{DOC:esc}</" +
                                     x.resultado + "></" + e + "Response>");
      });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasPronim() {
  return {Pronim(),
          Pronim2("2.02", "202", "abrasf-v2/2.02", "nfse_v2_02.xsd"),
          Pronim2("2.03", "203", "abrasf-v2/2.03", "nfse_v2-03.xsd")};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasPronim)
