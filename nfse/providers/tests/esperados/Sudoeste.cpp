// The expected rows of Sudoeste, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Sudoeste

const std::string kNsSudoeste = "http://DefaultNamespace";

// SOAP 1.1 with an empty action; the escaped pair Nfsecabecmsg / Nfsedadosmsg in def:<Op>, the prefix
// def declared on the envelope; the header names version 2.02.
TOperacaoEsperada OperacaoSudoeste(const std::string& url, const std::string& nome, const std::string& mensagem) {
  return {url, "text/xml; charset=utf-8", true, "", "xmlns:def=\"" + kNsSudoeste + "\"", "",
          "<def:" + nome + "><Nfsecabecmsg>" + CabecalhoEscapado("2.02") + "</Nfsecabecmsg><Nfsedadosmsg>{MSG:esc}"
          "</Nfsedadosmsg></def:" + nome + ">",
          mensagem, 0};
}

// The reply document escaped in <Op>Return, after the platform's "@@RETORNO" text.
std::string RespostaSudoeste(const std::string& nome) {
  return adaptadortest::Soap11("<def:" + nome + "Response xmlns:def=\"" + kNsSudoeste + "\"><" + nome +
                               "Return>@@RETORNO{DOC:esc}</" + nome + "Return></def:" + nome + "Response>");
}

TLinhaEsperada Sudoeste() {
  TLinhaEsperada l;
  l.Plataforma = "Sudoeste";
  l.Versao = "2.02";
  l.Classe = "Sudoeste202";
  l.Schemas = {"", {}};  // its own schema does not ship
  // Synchronous batch, version 2.02; nothing signed.
  l.Emissao = OperacaoSudoeste("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", LoteSincronoV2("2.02"));
  l.Consulta = OperacaoSudoeste("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2);
  l.Cancelamento = OperacaoSudoeste("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2, false));
  // The RPS carries its Id; the rate (5 %) written divided by 100, with two decimals.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "0.05"}});
  l.Resposta.Modelo = RespostaSudoeste("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaSudoeste("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaSudoeste("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations in the same form, nothing signed.
  OperacoesV2PorNome(
      l, kNsV2, kOperacoesV2,
      [](const std::string& url, const std::string& nome, const std::string& msg, size_t) {
        return OperacaoSudoeste(url, nome, msg);
      },
      RespostaSudoeste);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSudoeste() { return {Sudoeste()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSudoeste)
