// The expected rows of NotaInteligente, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ NotaInteligente

// The municipality's namespace, given by the test municipality.
const std::string kNsNotaInteligente = "http://notainteligente.example/api";

// SOAP 1.1; the envelope declares the municipality's namespace as default; the plain operation
// element holds Body with the escaped message; the action is the bare operation name.
TOperacaoEsperada OperacaoNotaInteligente(const std::string& url, const std::string& nome,
                                          const std::string& mensagem, size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, nome, "xmlns=\"" + kNsNotaInteligente + "\"", "",
          "<" + nome + "><Body>{MSG:esc}</Body></" + nome + ">", mensagem, assinaturas};
}

// No response tag: the reply document is the whole body.
std::string RespostaNotaInteligente() { return adaptadortest::Soap11("{DOC}"); }

TLinhaEsperada NotaInteligente() {
  TLinhaEsperada l;
  l.Plataforma = "NotaInteligente";
  l.Versao = "2.00";
  l.Classe = "NotaInteligente200";
  l.Extras = "HomNameSpace=" + kNsNotaInteligente + "\r\n";
  l.Schemas = {"", {}};  // its own schema does not ship
  // The asynchronous batch: each RPS and the batch signed.
  l.Emissao = OperacaoNotaInteligente("/Recepcionar", "RecepcionarLoteRps",
                                      "<EnviarLoteRpsEnvio xmlns=\"" + kNsV2 + "\"><LoteRps Id=\"Lote_42\" "
                                      "versao=\"2.00\"><NumeroLote>42</NumeroLote>",
                                      2);
  // No query by RPS on this platform.
  l.Cancelamento = OperacaoNotaInteligente("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2), 1);
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.push_back({"Tomador", std::nullopt, false});
  l.Resposta.Modelo = RespostaNotaInteligente();
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = RespostaV2("EnviarLoteRpsResposta", kNsV2,
                                  "<NumeroLote>42</NumeroLote><DataRecebimento>2024-05-13T12:31:00</DataRecebimento>"
                                  "<Protocolo>P42</Protocolo>");
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsResposta", kNsV2);
  l.RespostaCancelamento = {RespostaNotaInteligente(), CancelamentoRespostaV2(kNsV2)};
  // Of the further operations only the batch and the substitution; the substitution carries the signed
  // cancellation request and the signed RPS.
  OperacoesV2PorNome(
      l, kNsV2, {TOperacaoLinha::Lote, TOperacaoLinha::Substituicao}, OperacaoNotaInteligente,
      [](const std::string&) { return RespostaNotaInteligente(); }, 2);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasNotaInteligente() { return {NotaInteligente()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasNotaInteligente)
