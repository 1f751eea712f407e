// The expected rows of DeISS, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ DeISS

// The test municipality's service namespace and SOAP action beginning.
const std::string kNsServicoDeISS = "http://deiss.example/ws";
const std::string kAcaoDeISS = "http://deiss.example/ws/";

// The escaped pair inside tns:<action>Request; tns declared on the envelope; the configured action
// followed by the action name.
TOperacaoEsperada OperacaoDeISS(const std::string& url, const std::string& acao, const std::string& mensagem,
                                size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, kAcaoDeISS + acao, "xmlns:tns=\"" + kNsServicoDeISS + "\"", "",
          "<tns:" + acao + "Request><nfseCabecMsg>" + CabecalhoEscapado("2.03") +
              "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}</nfseDadosMsg></tns:" + acao + "Request>",
          mensagem, assinaturas};
}

std::string RespostaDeISS(const std::string& acao) {
  return adaptadortest::Soap11("<tns:" + acao + "Response xmlns:tns=\"" + kNsServicoDeISS + "\"><outputXML>{DOC:esc}"
                               "</outputXML></tns:" + acao + "Response>");
}

TLinhaEsperada DeISS() {
  TLinhaEsperada l;
  l.Plataforma = "DeISS";
  l.Versao = "2.03";
  l.Classe = "DeISS203";
  l.Extras = "HomNameSpace=" + kNsServicoDeISS + "\r\nHomSoapAction=" + kAcaoDeISS + "\r\n";
  l.Schemas = {"abrasf-v2/2.03", {{"nfse_v2-03.xsd", "nfse.xsd"}}};
  // Synchronous batch: each RPS and the batch signed.
  l.Emissao = OperacaoDeISS("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", LoteSincronoV2("2.03"), 2);
  l.Consulta = OperacaoDeISS("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoDeISS("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2), 1);
  // The rate with two decimals; the values always written, zero included.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5.00"}, {"Valores/ValorIss", "62.53"},
                                     {"Valores/ValorPis"}, {"Valores/ValorDeducoes"}});
  l.Resposta.Modelo = RespostaDeISS("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaDeISS("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaDeISS("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations alike: the queries unsigned, the substitution signing the cancellation
  // request, the replacing RPS and itself.
  OperacoesV2Uniformes(l, kNsV2, OperacaoDeISS, RespostaDeISS, 3);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasDeISS() {
  return {DeISS()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasDeISS)
