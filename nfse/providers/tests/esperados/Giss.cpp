// The expected rows of Giss, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Giss

// SOAP 1.2 (the action in the content type); otherwise the standard binding: the escaped pair inside
// nfse:<action>Request, the prefix nfse declared on the envelope.
TOperacaoEsperada OperacaoGiss(const std::string& url, const std::string& acao, const std::string& mensagem,
                               size_t assinaturas) {
  TOperacaoEsperada o = OperacaoABRASF(url, acao, "/", "2.04", mensagem, assinaturas);
  o.ContentType = "application/soap+xml;action=\"" + kNsServico + "/" + acao + "\"";
  o.CabecalhoSoapAction = false;
  return o;
}

// The reply document as XML inside return / outputXML, in a SOAP 1.2 envelope.
std::string RespostaGiss(const std::string& acao) {
  return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfse:" + acao +
         "Response xmlns:nfse=\"" + kNsServico + "\"><return><outputXML>{DOC}</outputXML></return></nfse:" + acao +
         "Response></soap:Body></soap:Envelope>";
}

TLinhaEsperada Giss() {
  const std::string soap12 = "application/soap+xml; charset=utf-8";
  TLinhaEsperada l;
  l.Plataforma = "Giss";
  l.Versao = "2.04";
  l.Classe = "Giss204";
  l.Schemas = {"abrasf-v2/2.04", {{"nfse_v2-04.xsd", "nfse.xsd"}}};
  // Synchronous batch carrying the provider group; only the batch signed.
  l.Emissao = OperacaoGiss("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono",
                           "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV2 + "\"><LoteRps Id=\"Lote_42\" "
                           "versao=\"2.04\"><NumeroLote>42</NumeroLote><Prestador><CpfCnpj>",
                           1);
  l.Consulta = OperacaoGiss("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoGiss("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2), 1);
  // The taker in TomadorServico without a country code; the rate with two decimals.
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.insert(l.Escrita.end(), {{"Tomador", std::nullopt, false},
                                     {"TomadorServico/Endereco/CodigoPais", std::nullopt, false},
                                     {"Servico/CodigoPais", std::nullopt, false},
                                     {"Valores/Aliquota", "5.00"}});
  l.Resposta.ContentType = soap12;
  l.Resposta.Modelo = RespostaGiss("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaGiss("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2), soap12};
  l.RespostaCancelamento = {RespostaGiss("CancelarNfse"), CancelamentoRespostaV2(kNsV2), soap12};
  // The further operations alike: the queries unsigned, the substitution's cancellation request
  // signed; the range query answered under ConsultarNfsePorFaixaResposta.
  OperacoesV2Uniformes(l, kNsV2, OperacaoGiss, RespostaGiss, 1);
  for (auto& [o, x] : l.Operacoes) {
    fiscal::ReplaceAll(x.Resposta.Documento, "ConsultarNfseFaixaResposta", "ConsultarNfsePorFaixaResposta");
    x.Resposta.ContentType = soap12;
  }
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasGiss() {
  return {Giss()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasGiss)
