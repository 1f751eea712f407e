// The expected rows of Betha, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Betha

const std::string kNsBetha = "http://www.betha.com.br/e-nota-contribuinte-ws";

// Each RPS and the cancellation's Pedido are signed alone, before the platform's root goes around them:
// they are checked as they were signed.
std::vector<std::string> AssinadosBetha(const std::string& mensagem) {
  std::vector<std::string> r;
  for (const std::string tag : {"Rps", "Pedido"})
    for (size_t a = 0; (a = mensagem.find("<" + tag + ">", a)) != std::string::npos;) {
      const size_t b = mensagem.find("</" + tag + ">", a) + tag.size() + 3;
      r.push_back(mensagem.substr(a, b - a));
      a = b;
    }
  return r;
}

// 1.00: the message is the body; its root alone carries the prefix ns3 and the platform namespace. The
// service description declares an empty action, which SOAP 1.1 sends as SOAPAction: "".
TLinhaEsperada Betha() {
  auto op = [](const std::string& url, const std::string& raiz, const std::string& resto, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "", "", "", "{MSG}",
                             "<ns3:" + raiz + " xmlns:ns3=\"" + kNsBetha + "\">" + resto, assinaturas};
  };
  TLinhaEsperada l;
  l.Plataforma = "Betha";
  l.Versao = "1.00";
  l.Classe = "Betha";
  l.Assinados = AssinadosBetha;
  l.Schemas = {"Betha", {}};
  // Asynchronous batch: each RPS and the batch signed; the cancellation signed.
  l.Emissao = op("/Recepcionar", "EnviarLoteRpsEnvio", "<LoteRps Id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 2);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRpsEnvio", "<IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfseEnvio",
                      "<Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345678901\"><IdentificacaoNfse>"
                      "<Numero>901</Numero>",
                      1);
  // The reply element stands in the body, its tags prefixed.
  const std::string abre = "<ns3:EnviarLoteRpsResposta xmlns:ns3=\"" + kNsBetha + "\">";
  l.Resposta.Modelo = adaptadortest::Soap11("{DOC}");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = abre + "<ns3:NumeroLote>42</ns3:NumeroLote><ns3:DataRecebimento>2024-05-13T12:31:00"
                       "</ns3:DataRecebimento><ns3:Protocolo>P42</ns3:Protocolo></ns3:EnviarLoteRpsResposta>";
  l.Resposta.Erros = abre + adaptadortest::ListaMensagens({{"E160", "Lote inválido"}, {"E172", "Alíquota inválida"}}) +
                     "</ns3:EnviarLoteRpsResposta>";
  // The taker's name, and the payment-condition group the platform adds as the last child of InfRps
  // (paid at once when the invoice says nothing else).
  l.Escrita = {{"Tomador/RazaoSocial", "José da Silva & Filhos <Consertos>"},
               {"InfRps/CondicaoPagamento/Condicao", "A_VISTA"}};
  // Every reply is the reply element itself in the body (one response tag, the root is taken).
  l.RespostaConsulta = {adaptadortest::Soap11("{DOC}"), ConsultaRpsV1(kNsBetha)};
  l.RespostaCancelamento = {adaptadortest::Soap11("{DOC}"), CancelamentoRespostaV1(kNsBetha)};
  // The batch situation, the batch and the NFS-e query (by number or period), each on its own address.
  OperacoesV1(
      l, kNsBetha, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(UrlV1(o), raiz, resto, 0);
      },
      [](TOperacaoLinha) { return adaptadortest::Soap11("{DOC}"); });
  return l;
}

// 2.02: the escaped pair inside "tns:" operation elements, the action a bare name.
TLinhaEsperada Betha202() {
  const std::string cab = Escapado(CabecalhoAbrasf("2.02", kNsBetha));
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& acao,
                const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, acao, "xmlns:tns=\"" + kNsBetha + "\"", "",
                             "<tns:" + elemento + "><nfseCabecMsg>" + cab + "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}"
                             "</nfseDadosMsg></tns:" + elemento + ">",
                             msg, assinaturas};
  };
  TLinhaEsperada l;
  l.Plataforma = "Betha";
  l.Versao = "2.02";
  l.Classe = "Betha202";
  l.Schemas = {"Betha", {}};
  // Synchronous batch: each RPS and the batch signed, the batch Id "lote" and its number.
  l.Emissao = op("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "RecepcionarLoteRpsSincronoEnvio",
                 "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsBetha + "\"><LoteRps Id=\"lote42\" versao=\"2.02\">"
                 "<NumeroLote>42</NumeroLote>",
                 2);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRps", "ConsultarNfseRpsEnvio",
                  "<ConsultarNfseRpsEnvio xmlns=\"" + kNsBetha + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse", "CancelarNfseEnvio", CancelamentoV2(kNsBetha), 1);
  l.Resposta.Modelo = adaptadortest::Soap11("<ns2:RecepcionarLoteRpsSincronoResponse xmlns:ns2=\"" + kNsBetha +
                                            "\"><return>{DOC:esc}</return></ns2:RecepcionarLoteRpsSincronoResponse>");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsBetha);
  l.Escrita = EscritaV2("1401");  // items without the dot or a leading zero
  l.RespostaConsulta = {adaptadortest::Soap11("<ns2:ConsultarNfsePorRpsResponse xmlns:ns2=\"" + kNsBetha +
                                            "\"><return>{DOC:esc}</return></ns2:ConsultarNfsePorRpsResponse>"), ConsultaRpsV2(kNsBetha)};
  l.RespostaCancelamento = {adaptadortest::Soap11("<ns2:CancelarNfseResponse xmlns:ns2=\"" + kNsBetha +
                                            "\"><return>{DOC:esc}</return></ns2:CancelarNfseResponse>"), CancelamentoRespostaV2(kNsBetha)};
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsBetha);
  // The further operations: element, action and address of each; the number and the period go as a range.
  struct Outra {
    const char *url, *elemento, *acao;
  };
  auto outra = [](TOperacaoLinha o) -> Outra {
    switch (o) {
      case TOperacaoLinha::Lote: return {"/ConsultarLote", "ConsultarLoteRps", "ConsultarLoteRpsEnvio"};
      case TOperacaoLinha::Prestado:
        return {"/ConsultarNFSeServicoPrestado", "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoEnvio"};
      case TOperacaoLinha::Tomado:
        return {"/ConsultarNFSeServicoTomado", "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoEnvio"};
      case TOperacaoLinha::Substituicao: return {"/SubstituirNFSe", "SubstituirNfse", "SubstituirNfseEnvio"};
      default: return {"/ConsultarNFSePorFaixa", "ConsultarNfseFaixa", "ConsultarNfseFaixaEnvio"};
    }
  };
  OperacoesV2(
      l, kNsBetha,
      kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        const Outra x = outra(o);
        // The substitution carries the signed cancellation request.
        return op(x.url, x.elemento, x.acao, "<" + raiz + " xmlns=\"" + kNsBetha + "\">" + resto,
                  o == TOperacaoLinha::Substituicao ? 1 : 0);
      },
      [&](TOperacaoLinha o) {
        const std::string e = outra(o).elemento;
        return adaptadortest::Soap11("<ns2:" + e + "Response xmlns:ns2=\"" + kNsBetha + "\"><return>{DOC:esc}</return></ns2:" +
                                     e + "Response>");
      });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasBetha() {
  return {Betha(),
          Betha202()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasBetha)
