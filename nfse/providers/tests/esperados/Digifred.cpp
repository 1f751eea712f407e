// The expected rows of Digifred, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The standard ABRASF operation, its element in the prefix "ns2" declared on the envelope.
TOperacaoEsperada OperacaoDigifred(const std::string& url, const std::string& acao, const std::string& mensagem,
                                   size_t assinaturas) {
  TOperacaoEsperada o = OperacaoABRASF(url, acao, "/", "2.00", mensagem, assinaturas);
  o.Declaracoes = "xmlns:ns2=\"" + kNsServico + "\"";
  o.Corpo = "<ns2:" + acao + "Request><nfseCabecMsg>" + CabecalhoEscapado("2.00") +
            "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}</nfseDadosMsg></ns2:" + acao + "Request>";
  return o;
}

std::string RespostaDigifred(const std::string& acao) {
  return adaptadortest::Soap11("<ns2:" + acao + "Response xmlns:ns2=\"" + kNsServico + "\"><outputXML>{DOC:esc}"
                               "</outputXML></ns2:" + acao + "Response>");
}

TLinhaEsperada Digifred() {
  TLinhaEsperada l;
  l.Plataforma = "Digifred";
  l.Versao = "2.00";
  l.Classe = "Digifred200";
  // No schema fits its dates with time: none ships.
  l.Schemas = {};
  // The synchronous batch of the layout, each RPS and the batch signed.
  l.Emissao = OperacaoDigifred("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", LoteSincronoV2("2.00"), 2);
  l.Consulta = OperacaoDigifred("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoDigifred("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2), 1);
  // Emission and competence dates with their time; the rate with two decimals.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"InfDeclaracaoPrestacaoServico/Competencia", "2024-05-13T00:00:00"},
                                     {"InfDeclaracaoPrestacaoServico/Rps/DataEmissao", "2024-05-13T12:30:15"}});
  // The reply document escaped in outputXML: the standard clean-up decodes it.
  l.Resposta.Modelo = RespostaDigifred("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaDigifred("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaDigifred("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations (the number and the period as a range); the substitution carries the
  // signed cancellation request and the signed replacing RPS.
  auto outra = [](TOperacaoLinha o) { return std::make_pair(UrlV2(o), NomeV2(o)); };
  OperacoesV2(
      l, kNsV2,
      kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return OperacaoDigifred(outra(o).first, outra(o).second, "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto,
                                o == TOperacaoLinha::Substituicao ? 2 : 0);
      },
      [&](TOperacaoLinha o) { return RespostaDigifred(outra(o).second); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasDigifred() { return {Digifred()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasDigifred)
