// The expected rows of SilTecnologia, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ SilTecnologia

const std::string kNsV1SilTecnologia = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";

// "<p>:<op>" holding the message in CDATA inside "xml", the prefix bound on the envelope to the ABRASF
// service namespace, an empty action and no header.
TOperacaoEsperada OperacaoSil(const std::string& prefixo, const std::string& url, const std::string& op,
                              const std::string& msg, size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          "",
          "xmlns:" + prefixo + "=\"" + kNsServico + "\"",
          "",
          "<" + prefixo + ":" + op + "><xml>{MSG:cdata}</xml></" + prefixo + ":" + op + ">",
          msg,
          assinaturas};
}

// The reply document escaped inside return.
std::string RespostaSil(const std::string& prefixo, const std::string& op) {
  return adaptadortest::Soap11("<" + prefixo + ":" + op + "Response xmlns:" + prefixo + "=\"" + kNsServico +
                               "\"><return>{DOC:esc}</return></" + prefixo + ":" + op + "Response>");
}

TLinhaEsperada SilTecnologia() {
  auto op = [](const std::string& url, const std::string& nome, const std::string& msg, size_t assinaturas) {
    return OperacaoSil("ns2", url, nome, msg, assinaturas);
  };
  TLinhaEsperada l;
  l.Plataforma = "SilTecnologia";
  l.Versao = "1.00";
  l.Classe = "SilTecnologia";
  // Only the batch signed.
  l.Emissao = op("/Recepcionar", "recepcionarLoteRps",
                 "<EnviarLoteRpsEnvio xmlns=\"" + kNsV1SilTecnologia + "\"><LoteRps Id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 1);
  l.Consulta = op("/ConsultarNFSeRps", "consultarNFSePorRPS", "<ConsultarNfseRpsEnvio xmlns=\"" + kNsV1SilTecnologia + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "cancelarNfse", "<CancelarNfseEnvio xmlns=\"" + kNsV1SilTecnologia + "\"><Pedido><InfPedidoCancelamento", 0);
  l.Escrita = {{"Tomador/RazaoSocial", "José da Silva & Filhos <Consertos>"}};
  RespostasLoteV1(
      l, kNsV1SilTecnologia, [](const std::string& o) { return RespostaSil("ns2", o); }, "recepcionarLoteRps", "consultarNFSePorRPS",
      "cancelarNfse");
  // The batch situation, the batch and the NFS-e query (by number or period), unsigned.
  auto outra = [](TOperacaoLinha o) -> std::pair<std::string, std::string> {
    switch (o) {
      case TOperacaoLinha::Situacao: return {"/ConsultarSituacao", "consultarSituacaoLoteRPS"};
      case TOperacaoLinha::Lote: return {"/ConsultarLote", "consultarLoteRps"};
      default: return {"/ConsultarNFSe", "consultarNfse"};
    }
  };
  OperacoesV1(
      l, kNsV1SilTecnologia, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(outra(o).first, outra(o).second, "<" + raiz + " xmlns=\"" + kNsV1SilTecnologia + "\">" + resto, 0);
      },
      [&](TOperacaoLinha o) { return RespostaSil("ns2", outra(o).second); });
  return l;
}

TLinhaEsperada SilTecnologia203() {
  auto op = [](const std::string& url, const std::string& nome, const std::string& msg, size_t assinaturas) {
    return OperacaoSil("nfse", url, nome, msg, assinaturas);
  };
  TLinhaEsperada l;
  l.Plataforma = "SilTecnologia";
  l.Versao = "2.03";
  l.Classe = "SilTecnologia203";
  l.Assinados = AssinadosSubstituicaoSemId;
  l.Schemas = {"abrasf-v2/2.03", {}};
  // Synchronous batch (signed, its RPS not); the query by RPS and the cancellation signed.
  l.Emissao = op("/RecepcionarSincrono", "recepcionarLoteRpsSincrono", LoteSincronoV2("2.03"), 1);
  l.Consulta = op("/ConsultarNFSeRps", "consultarNfsePorRps", kConsultaRpsV2, 1);
  l.Cancelamento = op("/CancelarNFSe", "cancelarNfse", CancelamentoV2(kNsV2), 1);
  // The rate always, with two decimals.
  l.Escrita = EscritaV2();
  l.Escrita.push_back({"Valores/Aliquota", "5.00"});
  l.Resposta.Modelo = RespostaSil("nfse", "recepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaSil("nfse", "consultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaSil("nfse", "cancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations, the queries signed (the number and the period as a range); the
  // substitution carries the signed cancellation request and the signed replacing RPS.
  auto outra = [](TOperacaoLinha o) { return std::make_pair(UrlV2(o), Minuscula(NomeV2(o))); };
  OperacoesV2(
      l, kNsV2, kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(outra(o).first, outra(o).second, "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto,
                  o == TOperacaoLinha::Substituicao ? 2 : 1);
      },
      [&](TOperacaoLinha o) { return RespostaSil("nfse", outra(o).second); });
  // The services queries are answered under the NFS-e query's root.
  for (const auto o : {TOperacaoLinha::Prestado, TOperacaoLinha::Tomado})
    l.Operacoes[o].Resposta.Documento = RespostaOperacaoV2(TOperacaoLinha::Numero, kNsV2);
  fiscal::ReplaceAll(l.Operacoes[TOperacaoLinha::Prestado].Resposta.Documento, "ConsultarNfseFaixaResposta",
                     "ConsultarNfseResposta");
  fiscal::ReplaceAll(l.Operacoes[TOperacaoLinha::Tomado].Resposta.Documento, "ConsultarNfseFaixaResposta",
                     "ConsultarNfseResposta");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSilTecnologia() { return {SilTecnologia(), SilTecnologia203()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSilTecnologia)
