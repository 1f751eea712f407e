// The expected rows of Tiplan, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Tiplan

const std::string kNsV1Tiplan = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";

// The reply document escaped inside outputXML of the operation's response.
std::string RespostaTiplan(const std::string& ns, const std::string& op) {
  return adaptadortest::Soap11("<" + op + "Response xmlns=\"" + ns + "\"><outputXML>{DOC:esc}</outputXML></" + op +
                               "Response>");
}

TLinhaEsperada Tiplan() {
  const std::string ns = "http://www.nfe.com.br/";
  // "<Op>Request" declaring the web-service namespace as its default, the message escaped in
  // inputXML; nothing on the envelope; the action the namespace followed directly by the operation.
  auto op = [&](const std::string& url, const std::string& nome, const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, ns + nome, "", "",
                             "<" + nome + "Request xmlns=\"" + ns + "\"><inputXML>{MSG:esc}</inputXML></" + nome + "Request>",
                             msg, assinaturas};
  };
  TLinhaEsperada l;
  l.Plataforma = "Tiplan";
  l.Versao = "1.00";
  l.Classe = "Tiplan";
  l.IdAssinatura = "Id";
  // Only the batch signed.
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRps",
                 "<EnviarLoteRpsEnvio xmlns=\"" + kNsV1Tiplan + "\"><LoteRps Id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 1);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRps", "<ConsultarNfseRpsEnvio xmlns=\"" + kNsV1Tiplan + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse",
                      "<CancelarNfseEnvio xmlns=\"" + kNsV1Tiplan + "\"><Pedido><InfPedidoCancelamento", 0);
  // The item code without formatting.
  l.Escrita = {{"Servico/ItemListaServico", "1401"}};
  RespostasLoteV1(
      l, kNsV1Tiplan, [&](const std::string& o) { return RespostaTiplan(ns, o); }, "RecepcionarLoteRps", "ConsultarNfsePorRps",
      "CancelarNfse");
  // The batch situation, the batch and the NFS-e query (by number or period), unsigned.
  auto outra = [](TOperacaoLinha o) { return std::make_pair(UrlV1(o), NomeV1(o)); };
  OperacoesV1(
      l, kNsV1Tiplan, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(outra(o).first, outra(o).second, "<" + raiz + " xmlns=\"" + kNsV1Tiplan + "\">" + resto, 0);
      },
      [&](TOperacaoLinha o) { return RespostaTiplan(ns, outra(o).second); });
  return l;
}

TLinhaEsperada Tiplan203() {
  const std::string ns = "http://nfse.abrasf.org.br/";
  // The standard escaped pair; "nfse" declared with the trailing "/", the action without a second one.
  auto op = [&](const std::string& url, const std::string& acao, const std::string& msg, size_t assinaturas) {
    TOperacaoEsperada e = OperacaoABRASF(url, acao, "/", "2.03", msg, assinaturas);
    e.Declaracoes = "xmlns:nfse=\"" + ns + "\"";
    e.Acao = "http://nfse.abrasf.org.br/" + acao;
    return e;
  };
  TLinhaEsperada l;
  l.Plataforma = "Tiplan";
  l.Versao = "2.03";
  l.Classe = "Tiplan203";
  l.Schemas = {"abrasf-v2/2.03", {}};
  // Synchronous batch: the batch signed, its RPS not.
  l.Emissao = op("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", LoteSincronoV2("2.03"), 1);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2, 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2), 1);
  // Line breaks of free texts as the four characters "\s\n"; the declaration carries the namespace.
  l.Escrita = EscritaV2();
  l.Escrita.push_back({"Discriminacao", "Conserto de notebook & troca de tela\\s\\nGarantia <90 dias>"});
  l.Resposta.Modelo = RespostaTiplan(ns, "RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaTiplan(ns, "ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaTiplan(ns, "CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations (the number and the period as a range); the substitution carries the signed
  // cancellation request.
  auto outra = [](TOperacaoLinha o) { return std::make_pair(UrlV2(o), NomeV2(o)); };
  OperacoesV2(
      l, kNsV2, kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(outra(o).first, outra(o).second, "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto,
                  o == TOperacaoLinha::Substituicao ? 1 : 0);
      },
      [&](TOperacaoLinha o) { return RespostaTiplan(ns, outra(o).second); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasTiplan() { return {Tiplan(), Tiplan203()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasTiplan)
