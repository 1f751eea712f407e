// The expected rows of SigCorp, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

const std::string kTempuriSigCorp = "http://tempuri.org/";
// 2.04's namespace and action, given by the test municipality for homologation.
const std::string kNsSigCorp204 = "http://sigcorp.example/ws";
const std::string kAcaoSigCorp204 = "http://sigcorp.example/acao";

// 2.03: the escaped pair in "tem:" elements, the prefix declared on the envelope for the placeholder
// namespace, the action that namespace directly followed by the action name; header version 2.03.
TOperacaoEsperada OperacaoSigCorp203(const std::string& url, const std::string& acao, const std::string& mensagem,
                                     size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          kTempuriSigCorp + acao,
          "xmlns:tem=\"" + kTempuriSigCorp + "\"",
          "",
          "<tem:" + acao + "><tem:nfseCabecMsg>" + CabecalhoEscapado("2.03") + "</tem:nfseCabecMsg><tem:nfseDadosMsg>"
              "{MSG:esc}</tem:nfseDadosMsg></tem:" + acao + ">",
          mensagem,
          assinaturas};
}

std::string RespostaSigCorp203(const std::string& acao) {
  return adaptadortest::Soap11("<" + acao + "Response xmlns=\"" + kTempuriSigCorp + "\"><" + acao + "Result>{DOC:esc}</" +
                               acao + "Result></" + acao + "Response>");
}

TLinhaEsperada SigCorp203() {
  TLinhaEsperada l;
  l.Plataforma = "SigCorp";
  l.Versao = "2.03";
  l.Classe = "SigCorp203";
  l.Schemas = {"abrasf-v2/2.03", {}};
  // The synchronous batch: each RPS signed, the batch not.
  l.Emissao = OperacaoSigCorp203("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", LoteSincronoV2("2.03"), 1);
  l.Consulta = OperacaoSigCorp203("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoSigCorp203("/CancelarNFSe", "CancelaNota", CancelamentoV2(kNsV2), 1);
  // Federal amounts, ISS amount and discounts always; the rate with two decimals.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"Valores/ValorPis", "0.00"},
                                     {"Valores/ValorIss", "62.53"},
                                     {"Valores/DescontoIncondicionado", "0.00"},
                                     {"Valores/Aliquota", "5.00"}});
  // The synchronous batch's reply comes under the asynchronous one's name.
  l.Resposta.Modelo = RespostaSigCorp203("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsResposta", kNsV2);
  l.RespostaConsulta = {RespostaSigCorp203("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  // The platform's own cancellation reply: Cancelamento/Confirmacao, its date as DataHoraCancelamento.
  l.RespostaCancelamento = {
      RespostaSigCorp203("CancelaNota"),
      RespostaV2("CancelarNfseResposta", kNsV2,
                 "<RetCancelamento><NfseCancelamento><Cancelamento><Confirmacao><Pedido><InfPedidoCancelamento "
                 "Id=\"Canc_1\"><IdentificacaoNfse><Numero>901</Numero><Cnpj>11222333000181</Cnpj>"
                 "<InscricaoMunicipal>12345678</InscricaoMunicipal><CodigoMunicipio>3550308</CodigoMunicipio>"
                 "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>"
                 "<DataHoraCancelamento>2024/05/13</DataHoraCancelamento></Confirmacao></Cancelamento>"
                 "</NfseCancelamento></RetCancelamento>")};
  // The further operations in the same form; the substitution carries the signed cancellation request.
  OperacoesV2PorNome(l, kNsV2, kOperacoesV2, OperacaoSigCorp203, RespostaSigCorp203, 1);
  return l;
}

// 2.04: the data alone in CDATA in "xml" of the "ws:" element, the prefix declared on the envelope for
// the environment's namespace, the environment's action, "#" and the action name.
TOperacaoEsperada OperacaoSigCorp204(const std::string& url, const std::string& acao, const std::string& mensagem,
                                     size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          kAcaoSigCorp204 + "#" + acao,
          "xmlns:ws=\"" + kNsSigCorp204 + "\"",
          "",
          "<ws:" + acao + "><xml>{MSG:cdata}</xml></ws:" + acao + ">",
          mensagem,
          assinaturas};
}

std::string RespostaSigCorp204(const std::string& acao) {
  return adaptadortest::Soap11("<ws:" + acao + "Response xmlns:ws=\"" + kNsSigCorp204 + "\"><" + acao +
                               "Result>{DOC:esc}</" + acao + "Result></ws:" + acao + "Response>");
}

TLinhaEsperada SigCorp204() {
  TLinhaEsperada l;
  l.Plataforma = "SigCorp";
  l.Versao = "2.04";
  l.Classe = "SigCorp204";
  l.Extras = "HomNameSpace=" + kNsSigCorp204 + "\r\nHomSoapAction=" + kAcaoSigCorp204 + "\r\n";
  l.Schemas = {"abrasf-v2/2.04", {}};
  // The synchronous batch with its provider group: each RPS and the batch signed.
  l.Emissao = OperacaoSigCorp204("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono",
                                 "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV2 + "\"><LoteRps Id=\"Lote_42\" "
                                 "versao=\"2.04\"><NumeroLote>42</NumeroLote><Prestador>",
                                 2);
  l.Consulta = OperacaoSigCorp204("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoSigCorp204("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2), 1);
  // The taker as TomadorServico with its postal code, without country; the rate always, two decimals.
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5.00"},
                                     {"TomadorServico/Endereco/Cep"},
                                     {"TomadorServico/Endereco/CodigoPais", std::nullopt, false}});
  l.Resposta.Modelo = RespostaSigCorp204("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaSigCorp204("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaSigCorp204("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations in the same form, the range as "ConsultarNfseFaixa"; the substitution
  // carries the signed cancellation request and is signed itself.
  OperacoesV2PorNome(l, kNsV2, kOperacoesV2, OperacaoSigCorp204, RespostaSigCorp204, 2, "ConsultarNfseFaixa");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSigCorp() { return {SigCorp203(), SigCorp204()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSigCorp)
