// The expected rows of Prodata, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The platform's own service namespace, given by the test municipality.
const std::string kNsServicoProdata = "http://prodata.example/nfse/ws";

// The escaped pair inside the "ser:" operation element, the prefix declared on the envelope, the
// action under the platform's namespace; the header names version 2.01.
TOperacaoEsperada OperacaoProdata(const std::string& url, const std::string& acao, const std::string& mensagem,
                                  size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          kNsServicoProdata + "/" + acao,
          "xmlns:ser=\"" + kNsServicoProdata + "\"",
          "",
          "<ser:" + acao + "Request><nfseCabecMsg>" + CabecalhoEscapado("2.01") +
              "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}</nfseDadosMsg></ser:" + acao + "Request>",
          mensagem,
          assinaturas};
}

std::string RespostaProdata(const std::string& acao) {
  return adaptadortest::Soap11("<ser:" + acao + "Response xmlns:ser=\"" + kNsServicoProdata +
                               "\">\n  <outputXML>{DOC:esc}</outputXML>\n</ser:" + acao + "Response>");
}

TLinhaEsperada Prodata() {
  TLinhaEsperada l;
  l.Plataforma = "Prodata";
  l.Versao = "2.01";
  l.Classe = "Prodata201";
  l.Extras = "HomNameSpace=" + kNsServicoProdata + "\r\n";
  l.Schemas = {"abrasf-v2/2.01", {{"nfse_v2_01.xsd", "nfse.xsd"}}};
  // The asynchronous batch: each RPS and the batch signed.
  l.Emissao = OperacaoProdata("/Recepcionar", "RecepcionarLoteRps",
                              "<EnviarLoteRpsEnvio xmlns=\"" + kNsV2 + "\"><LoteRps Id=\"Lote_42\" versao=\"2.01\">"
                              "<NumeroLote>42</NumeroLote>",
                              2);
  l.Consulta = OperacaoProdata("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoProdata("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2), 1);
  // The federal amounts and the rate always; the ISS amount never.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"Valores/ValorPis", "0.00"},
                                     {"Valores/ValorCsll", "0.00"},
                                     {"Valores/Aliquota"},
                                     {"Valores/ValorIss", std::nullopt, false}});
  l.Resposta.Modelo = RespostaProdata("RecepcionarLoteRps");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = RespostaV2("EnviarLoteRpsResposta", kNsV2,
                                  "<NumeroLote>42</NumeroLote><DataRecebimento>2024-05-13T12:31:00</DataRecebimento>"
                                  "<Protocolo>P42</Protocolo>");
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsResposta", kNsV2);
  l.RespostaConsulta = {RespostaProdata("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaProdata("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations in the same form; the substitution carries the signed cancellation request
  // and the signed RPS; the range (number and period alike) answered under "ConsultarNfsePorFaixaResposta".
  OperacoesV2PorNome(l, kNsV2, kOperacoesV2, OperacaoProdata, RespostaProdata, 2);
  RespostaFaixaComPor(l);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasProdata() { return {Prodata()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasProdata)
