// The expected rows of Desenvolve, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The platform's service namespace of the test municipality.
const std::string kNsServicoDesenvolve = "http://desenvolve.example/nfsd";

// SOAP 1.1 with an empty action; the escaped message in "xml" inside the tns: operation element;
// tns declared on the envelope; no version header.
TOperacaoEsperada OperacaoDesenvolve(const std::string& url, const std::string& elemento, const std::string& mensagem,
                                     size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, "", "xmlns:tns=\"" + kNsServicoDesenvolve + "\"", "",
          "<tns:" + elemento + "><xml>{MSG:esc}</xml></tns:" + elemento + ">", mensagem, assinaturas};
}

// The reply document escaped in "return".
std::string RespostaDesenvolve(const std::string& elemento) {
  return adaptadortest::Soap11("<ns2:" + elemento + "Response xmlns:ns2=\"" + kNsServicoDesenvolve +
                               "\"><return>{DOC:esc}</return></ns2:" + elemento + "Response>");
}

TLinhaEsperada Desenvolve() {
  TLinhaEsperada l;
  l.Plataforma = "Desenvolve";
  l.Versao = "2.03";
  l.Classe = "Desenvolve203";
  l.Extras = "HomNameSpace=" + kNsServicoDesenvolve + "\r\n";
  l.Schemas = {"abrasf-v2/2.03", {}};
  // Synchronous batch: each RPS and the batch signed; the query by RPS signed too.
  l.Emissao = OperacaoDesenvolve("/RecepcionarSincrono", "enviarLoteRpsSincronoEnvio", LoteSincronoV2("2.03"), 2);
  l.Consulta = OperacaoDesenvolve("/ConsultarNFSeRps", "consultarNfseRpsEnvio", kConsultaRpsV2, 1);
  l.Cancelamento = OperacaoDesenvolve("/CancelarNFSe", "cancelarNfseEnvio", CancelamentoV2(kNsV2), 1);
  // The rate with two decimals and the CNAE code always written.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5.00"}, {"Servico/CodigoCnae"}});
  l.Resposta.Modelo = RespostaDesenvolve("enviarLoteRpsSincronoEnvio");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaDesenvolve("consultarNfseRpsEnvio"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaDesenvolve("cancelarNfseEnvio"), CancelamentoRespostaV2(kNsV2)};
  // The batch query, signed.
  OperacoesV2(
      l, kNsV2, {TOperacaoLinha::Lote},
      [](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return OperacaoDesenvolve(UrlV2(o), "consultarLoteRpsEnvio", "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto, 1);
      },
      [](TOperacaoLinha) { return RespostaDesenvolve("consultarLoteRpsEnvio"); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasDesenvolve() { return {Desenvolve()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasDesenvolve)
