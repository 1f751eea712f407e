// The expected rows of Coplan, from the platform's description.
#include <cctype>

#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// "trib:nfse_web_service.<NOME>" holding "trib:<pedido>" holding header and data in CDATA inside the
// "trib1" elements; the envelope declares "trib" and the homologation "trib1"; the literal action.
TOperacaoEsperada OperacaoCoplan(const std::string& url, const std::string& nome, const std::string& pedido,
                                 const std::string& mensagem, size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          "Tributarioaction/ANFSE_WEB_SERVICE." + nome,
          "xmlns:trib=\"Tributario\" xmlns:trib1=\"TributarioGx16New\"",
          "",
          "<trib:nfse_web_service." + nome + "><trib:" + pedido + "><trib1:nfseCabecMsg><![CDATA[" +
              CabecalhoAbrasf("2.01", kNsV2) + "]]></trib1:nfseCabecMsg><trib1:nfseDadosMsg>{MSG:cdata}"
              "</trib1:nfseDadosMsg></trib:" + pedido + "></trib:nfse_web_service." + nome + ">",
          mensagem,
          assinaturas};
}

// The reply document in CDATA inside outputXML, with its own declaration.
std::string RespostaCoplan(const std::string& resposta) {
  return adaptadortest::Soap11("<" + resposta + " xmlns=\"Tributario\"><outputXML><![CDATA[<?xml version=\"1.0\" "
                               "encoding=\"UTF-8\"?>\n{DOC}\n]]></outputXML></" + resposta + ">");
}

TLinhaEsperada Coplan() {
  TLinhaEsperada l;
  l.Plataforma = "Coplan";
  l.Versao = "2.01";
  l.Classe = "Coplan201";
  l.Schemas = {"abrasf-v2/2.01", {{"nfse_v2_01.xsd", "nfse.xsd"}}};
  // The synchronous batch: each RPS and the batch signed; the cancellation signed.
  l.Emissao = OperacaoCoplan("/RecepcionarSincrono", "RECEPCIONARLOTERPSSINCRONO", "Recepcionarloterpssincronorequest",
                             LoteSincronoV2("2.01"), 2);
  l.Consulta = OperacaoCoplan("/ConsultarNFSeRps", "CONSULTARNFSEPORRPS", "Consultarnfseporrpsrequest", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoCoplan("/CancelarNFSe", "CANCELARNFSE", "Cancelarnfserequest", CancelamentoV2(kNsV2), 1);
  // The item without its mask; every tax amount and both discounts, zero included; the rate with two
  // decimals; no withholding party where the ISS is not withheld.
  l.Escrita = EscritaV2("1401");
  l.Escrita.insert(l.Escrita.end(), {{"Valores/ValorPis", "0.00"},
                                     {"Valores/ValorIss", "62.53"},
                                     {"Valores/DescontoIncondicionado", "0.00"},
                                     {"Valores/DescontoCondicionado", "0.00"},
                                     {"Valores/Aliquota", "5.00"},
                                     {"Servico/ResponsavelRetencao", std::nullopt, false}});
  l.Resposta.Modelo = RespostaCoplan("Recepcionarloterpssincronoresponse");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaCoplan("Consultarnfseporrpsresponse"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaCoplan("Cancelarnfseresponse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations alike: the operation's name in capitals (the range query's is
  // CONSULTARNFSEFAIXA), the request and response elements in lower case after their first letter;
  // the substitution signs the cancellation request, the replacing RPS and itself.
  auto minusculas = [](TOperacaoLinha o) {
    std::string n = NomeV2(o);
    for (size_t i = 1; i < n.size(); ++i) n[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(n[i])));
    return n;
  };
  auto maiusculas = [](TOperacaoLinha o) {
    std::string n = NomeV2(o, "ConsultarNfseFaixa");
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return n;
  };
  OperacoesV2(
      l, kNsV2, kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return OperacaoCoplan(UrlV2(o), maiusculas(o), minusculas(o) + "request",
                              "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto, o == TOperacaoLinha::Substituicao ? 3 : 0);
      },
      [&](TOperacaoLinha o) { return RespostaCoplan(minusculas(o) + "response"); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasCoplan() { return {Coplan()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasCoplan)
