// The expected rows of SysISS, from the platform's description.
#include "../esperados.h"

#include <cctype>

#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// SOAP 1.1; the action "wsaction/AWS." and the procedure; the escaped message alone in the input
// element inside the operation element; the prefix ws declared on the envelope for the namespace "ws".
TOperacaoEsperada OperacaoSysISS(const std::string& url, const std::string& procedimento, const std::string& nome,
                                 const std::string& mensagem, size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, "wsaction/AWS." + procedimento, "xmlns:ws=\"ws\"", "",
          "<ws:ws." + procedimento + "><ws:" + nome + "in>{MSG:esc}</ws:" + nome + "in></ws:ws." + procedimento + ">",
          mensagem, assinaturas};
}

// The reply document in the procedure's output element.
std::string RespostaSysISS(const std::string& procedimento, const std::string& nome) {
  return adaptadortest::Soap11("<ws:ws." + procedimento + "Response xmlns:ws=\"ws\"><ws:" + nome + "out>{DOC}</ws:" +
                               nome + "out></ws:ws." + procedimento + "Response>");
}

TLinhaEsperada SysISS() {
  TLinhaEsperada l;
  l.Plataforma = "SysISS";
  l.Versao = "2.02";
  l.Classe = "SysISS202";
  l.Schemas = {"abrasf-v2/2.02", {}};
  // Synchronous batch: only the batch is signed.
  l.Emissao = OperacaoSysISS("/RecepcionarSincrono", "ENVIARLOTERPSSINCRONO", "Enviarloterpssincrono",
                             LoteSincronoV2("2.02"), 1);
  l.Consulta = OperacaoSysISS("/ConsultarNFSeRps", "CONSULTARNFSERPS", "Consultarnfserps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoSysISS("/CancelarNFSe", "CANCELARNFSE", "Cancelarnfse", CancelamentoV2(kNsV2, false), 0);
  // The service item without mask and without leading zero.
  l.Escrita = EscritaV2("1401");
  l.Resposta.Modelo = RespostaSysISS("ENVIARLOTERPSSINCRONO", "Enviarloterpssincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaSysISS("CONSULTARNFSERPS", "Consultarnfserps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaSysISS("CANCELARNFSE", "Cancelarnfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations, nothing signed: each procedure its message's root without "Envio", in
  // capitals, and its input and output elements that name with only the first letter in capitals.
  auto procedimento = [](TOperacaoLinha o) {
    std::string p = RaizV2(o).substr(0, RaizV2(o).size() - 5);
    for (char& c : p) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string nome = p;
    for (size_t i = 1; i < nome.size(); ++i) nome[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(nome[i])));
    return std::make_pair(p, nome);
  };
  OperacoesV2(
      l, kNsV2, kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        const auto [p, nome] = procedimento(o);
        return OperacaoSysISS(UrlV2(o), p, nome, "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto, 0);
      },
      [&](TOperacaoLinha o) {
        const auto [p, nome] = procedimento(o);
        return RespostaSysISS(p, nome);
      });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSysISS() { return {SysISS()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSysISS)
