// The expected rows of Abaco, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Abaco

const std::string kNsAbaco = "http://www.e-nfs.com.br";
const std::string kNsV1Abaco = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";

// "e:<Op>.Execute" holding the escaped header and message, "e" declared on the envelope, the action the
// namespace followed directly by "action/...".
TOperacaoEsperada OperacaoAbaco(const std::string& ns, const std::string& url, const std::string& op,
                                const std::string& acao, const std::string& cabecalho, const std::string& msg,
                                size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          ns + "action/" + acao + ".Execute",
          "xmlns:e=\"" + ns + "\"",
          "",
          "<e:" + op + ".Execute><e:Nfsecabecmsg>" + Escapado(cabecalho) + "</e:Nfsecabecmsg><e:Nfsedadosmsg>{MSG:esc}"
              "</e:Nfsedadosmsg></e:" + op + ".Execute>",
          msg,
          assinaturas};
}

// The reply document escaped inside Outputxml of the method's response.
std::string RespostaAbaco(const std::string& ns, const std::string& op) {
  return adaptadortest::Soap11("<" + op + ".ExecuteResponse xmlns=\"" + ns + "\"><Outputxml>{DOC:esc}</Outputxml></" + op +
                               ".ExecuteResponse>");
}

// 1.00: the messages in the platform namespace (here the municipality's, which the shipped schema
// names), 1.01 without any namespace; the header always in the platform namespace.
TLinhaEsperada Abaco1(const std::string& versao) {
  const bool semNs = versao == "1.01";
  const std::string ns = kNsV1Abaco;  // the municipality's NameSpace in this test
  const std::string xmlns = semNs ? "" : " xmlns=\"" + ns + "\"";
  const std::string cabecalho = "<cabecalho versao=\"201001\" xmlns=\"" + ns + "\"><versaoDados>V2010</versaoDados></cabecalho>";
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& acao, const std::string& msg,
                size_t assinaturas) { return OperacaoAbaco(ns, url, elemento, acao, cabecalho, msg, assinaturas); };
  TLinhaEsperada l;
  l.Plataforma = "Abaco";
  l.Versao = versao;
  l.Classe = semNs ? "Abaco101" : "Abaco";
  l.Extras = "HomNameSpace=" + ns + "\r\n";
  l.IdAssinatura = "id";
  // 1.01 messages name no namespace: the platform's schema cannot take them.
  if (!semNs) l.Schemas = {"Abaco", {}};
  // The batch signed, its Id "L" and the number; Id attributes named "id".
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRPS", "ARECEPCIONARLOTERPS",
                 "<EnviarLoteRpsEnvio" + xmlns + "><LoteRps id=\"L42\"><NumeroLote>42</NumeroLote>", 1);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRps", "ACONSULTARNFSEPORRPS",
                  "<ConsultarNfseRpsEnvio" + xmlns + "><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse", "ACANCELARNFSE",
                      "<CancelarNfseEnvio" + xmlns + "><Pedido><InfPedidoCancelamento id=\"Canc_1122233300018112345678901\">", 0);
  // The item code as digits without a leading zero, the rate as a fraction of 1.
  l.Escrita = {{"InfRps/IdentificacaoRps/Numero", "1"},
               {"Servico/ItemListaServico", "1401"},
               {"Valores/Aliquota", "0.0500"}};
  RespostasLoteV1(
      l, ns, [&](const std::string& o) { return RespostaAbaco(kNsAbaco, o); }, "RecepcionarLoteRPS",
      "ConsultarNfsePorRps", "CancelarNfse");
  // The batch situation, the batch and the NFS-e query (by number or period), unsigned.
  struct Outra {
    const char *url, *elemento, *acao;
  };
  auto outra = [](TOperacaoLinha o) -> Outra {
    switch (o) {
      case TOperacaoLinha::Situacao:
        return {"/ConsultarSituacao", "ConsultarSituacaoLoteRps", "ACONSULTARSITUACAOLOTERPS"};
      case TOperacaoLinha::Lote: return {"/ConsultarLote", "ConsultarLoteRps", "ACONSULTARLOTERPS"};
      default: return {"/ConsultarNFSe", "ConsultarNfse", "ACONSULTARNFSE"};
    }
  };
  OperacoesV1(
      l, ns, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        const Outra x = outra(o);
        return op(x.url, x.elemento, x.acao, "<" + raiz + xmlns + ">" + resto, 0);
      },
      [&](TOperacaoLinha o) { return RespostaAbaco(kNsAbaco, outra(o).elemento); });
  return l;
}

TLinhaEsperada Abaco204() {
  const std::string cabecalho = "<cabecalho versao=\"201001\" xmlns=\"" + kNsV2 + "\"><versaoDados>2.04</versaoDados></cabecalho>";
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& acao, const std::string& msg,
                size_t assinaturas) { return OperacaoAbaco(kNsAbaco, url, elemento, acao, cabecalho, msg, assinaturas); };
  TLinhaEsperada l;
  l.Plataforma = "Abaco";
  l.Versao = "2.04";
  l.Classe = "Abaco204";
  l.Schemas = {"abrasf-v2/2.04", {}};
  // Asynchronous batch: the RPS signed, not the batch, which names its provider inside Prestador.
  l.Emissao = op("/Recepcionar", "A24_RecepcionarLoteRPS", "AA24_RECEPCIONARLOTERPS",
                 "<EnviarLoteRpsEnvio xmlns=\"" + kNsV2 +
                     "\"><LoteRps Id=\"Lote_42\" versao=\"2.04\"><NumeroLote>42</NumeroLote><Prestador><CpfCnpj>",
                 1);
  l.Consulta = op("/ConsultarNFSeRps", "A24_ConsultarNfsePorRps", "AA24_CONSULTARNFSEPORRPS", kConsultaRpsV2, 0);
  l.Cancelamento = op("/CancelarNFSe", "A24_CancelarNfse", "AA24_CANCELARNFSE", CancelamentoV2(kNsV2), 1);
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.push_back({"TomadorServico/Endereco/CodigoPais", std::nullopt, false});
  l.Resposta.Modelo = RespostaAbaco(kNsAbaco, "A24_RecepcionarLoteRPS");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = RespostaV2("EnviarLoteRpsResposta", kNsV2,
                                  "<NumeroLote>42</NumeroLote><DataRecebimento>2024-05-13T12:31:00</DataRecebimento>"
                                  "<Protocolo>P42</Protocolo>");
  l.Resposta.Erros = ErrosLoteV1(kNsV2);
  l.RespostaConsulta = {RespostaAbaco(kNsAbaco, "A24_ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaAbaco(kNsAbaco, "A24_CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations (the number and the period as a range, answered under the platform's own
  // root); the substitution carries the signed cancellation request.
  struct Outra {
    const char *url, *elemento, *acao;
  };
  auto outra = [](TOperacaoLinha o) -> Outra {
    switch (o) {
      case TOperacaoLinha::Lote: return {"/ConsultarLote", "A24_ConsultarLoteRps", "AA24_CONSULTARLOTERPS"};
      case TOperacaoLinha::Prestado:
        return {"/ConsultarNFSeServicoPrestado", "A24_ConsultarNfseServicoPrestado", "AA24_CONSULTARNFSESERVICOPRESTADO"};
      case TOperacaoLinha::Tomado:
        return {"/ConsultarNFSeServicoTomado", "A24_ConsultarNfseServicoTomado", "AA24_CONSULTARNFSESERVICOTOMADO"};
      case TOperacaoLinha::Substituicao: return {"/SubstituirNFSe", "A24_SubstituirNfse", "AA24_SUBSTITUIRNFSE"};
      default: return {"/ConsultarNFSePorFaixa", "A24_ConsultarNfsePorFaixa", "AA24_CONSULTARNFSEPORFAIXA"};
    }
  };
  OperacoesV2(
      l, kNsV2,
      kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        const Outra x = outra(o);
        return op(x.url, x.elemento, x.acao, "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto,
                  o == TOperacaoLinha::Substituicao ? 1 : 0);
      },
      [&](TOperacaoLinha o) { return RespostaAbaco(kNsAbaco, outra(o).elemento); });
  for (const auto o : {TOperacaoLinha::Numero, TOperacaoLinha::Faixa, TOperacaoLinha::Periodo})
    fiscal::ReplaceAll(l.Operacoes[o].Resposta.Documento, "ConsultarNfseFaixaResposta", "ConsultarNfsePorFaixaResposta");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasAbaco() { return {Abaco1("1.00"), Abaco1("1.01"), Abaco204()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasAbaco)
