// The expected rows of Virtual, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Virtual

// The standard escaped pair in nfse:<Op>Request, the action the fixed prefix and the upper-case name.
TOperacaoEsperada OperacaoVirtual(const std::string& url, const std::string& acao, const std::string& nome,
                                  const std::string& mensagem) {
  TOperacaoEsperada e = OperacaoABRASF(url, acao, "action/awsnfsebarradogarcas.", "2.02", mensagem, 0);
  e.Acao = kNsServico + "action/awsnfsebarradogarcas." + nome;
  return e;
}

// The reply document as markup under return / outputXML (the base clean-up decodes nothing).
std::string RespostaVirtual(const std::string& acao) {
  return adaptadortest::Soap11("<nfse:" + acao + "Response xmlns:nfse=\"" + kNsServico + "\"><return><outputXML>"
                               "{DOC}</outputXML></return></nfse:" + acao + "Response>");
}

TLinhaEsperada Virtual() {
  TLinhaEsperada l;
  l.Plataforma = "Virtual";
  l.Versao = "2.02";
  l.Classe = "Virtual202";
  l.Schemas = {"", {}};  // its own schema does not ship
  // Synchronous batch, version 2.02, nothing signed.
  l.Emissao = OperacaoVirtual("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "RECEPCIONARLOTERPSSINCRONO",
                              LoteSincronoV2("2.02"));
  l.Consulta = OperacaoVirtual("/ConsultarNFSeRps", "ConsultarNfsePorRps", "CONSULTARNFSEPORRPS", kConsultaRpsV2);
  l.Cancelamento = OperacaoVirtual("/CancelarNFSe", "CancelarNfse", "CANCELARNFSE", CancelamentoV2(kNsV2, false));
  // Every value always written, zero included; the declaration's Id is the fixed text of two quotes.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"Valores/ValorIss", "62.53"},
                                     {"Valores/ValorPis", "0.00"},
                                     {"Valores/ValorIr", "0.00"},
                                     {"Valores/OutrasRetencoes", "0.00"},
                                     {"Valores/DescontoIncondicionado", "0.00"},
                                     {"Valores/Aliquota"},
                                     {"Servico/CodigoPais"},
                                     {"Servico/MunicipioIncidencia"}});
  l.Resposta.Modelo = RespostaVirtual("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaVirtual("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaVirtual("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations, nothing signed: each action its upper-case name (the range's
  // CONSULTARNFSEFAIXA), the range answered under the platform's own root.
  struct Outra {
    const char *url, *acao, *nome;
  };
  auto outra = [](TOperacaoLinha o) -> Outra {
    switch (o) {
      case TOperacaoLinha::Lote: return {"/ConsultarLote", "ConsultarLoteRps", "CONSULTARLOTERPS"};
      case TOperacaoLinha::Prestado:
        return {"/ConsultarNFSeServicoPrestado", "ConsultarNfseServicoPrestado", "CONSULTARNFSESERVICOPRESTADO"};
      case TOperacaoLinha::Tomado:
        return {"/ConsultarNFSeServicoTomado", "ConsultarNfseServicoTomado", "CONSULTARNFSESERVICOTOMADO"};
      case TOperacaoLinha::Substituicao: return {"/SubstituirNFSe", "SubstituirNfse", "SUBSTITUIRNFSE"};
      default: return {"/ConsultarNFSePorFaixa", "ConsultarNfsePorFaixa", "CONSULTARNFSEFAIXA"};
    }
  };
  OperacoesV2(
      l, kNsV2,
      kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        const Outra x = outra(o);
        return OperacaoVirtual(x.url, x.acao, x.nome, "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto);
      },
      [&](TOperacaoLinha o) { return RespostaVirtual(outra(o).acao); });
  for (const auto o : {TOperacaoLinha::Numero, TOperacaoLinha::Faixa, TOperacaoLinha::Periodo})
    fiscal::ReplaceAll(l.Operacoes[o].Resposta.Documento, "ConsultarNfseFaixaResposta", "ConsultarNfsePorFaixaResposta");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasVirtual() { return {Virtual()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasVirtual)
