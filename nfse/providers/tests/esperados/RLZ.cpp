// The expected rows of RLZ (its own layout and ABRASF 2.03), from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"
#include "nfse/respostas.h"

namespace esperados {

namespace {

// The reply document escaped in outputXML.
std::string RespostaRLZ(const std::string& acao) {
  return adaptadortest::Soap11("<nfse:" + acao + "Response xmlns:nfse=\"" + kNsServico + "\"><outputXML>{DOC:esc}"
                               "</outputXML></nfse:" + acao + "Response>");
}

TLinhaEsperada RLZ203() {
  TLinhaEsperada l;
  l.Plataforma = "RLZ";
  l.Versao = "2.03";
  l.Classe = "RLZ203";
  l.Schemas = {"abrasf-v2/2.03", {}};
  // The standard binding; nothing signed.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/", "2.03", LoteSincronoV2("2.03"), 0);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.03", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.03", CancelamentoV2(kNsV2, false), 0);
  l.Escrita = EscritaV2();
  l.Escrita.push_back({"Valores/Aliquota", "5.00"});
  l.Resposta.Modelo = RespostaRLZ("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaRLZ("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaRLZ("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations over the standard binding, none signed.
  OperacoesABRASFPadrao(l, "2.03", RespostaRLZ, {});
  return l;
}

// The own layout (1.00): the note escaped in "params" of the "urn:" procedure; the action is the
// service's namespace, "#" and the procedure. It offers the unit emission and the month's listing
// only (no query by RPS, no cancellation).
TLinhaEsperada RLZ100() {
  const std::string ns = "urn:server.issqn";
  TLinhaEsperada l;
  l.Plataforma = "RLZ";
  l.Versao = "1.00";
  l.Classe = "RLZ";
  l.Emissao = {"/GerarNFSe", "text/xml; charset=utf-8", true, ns + "#gravaNotaXML", "xmlns:urn=\"" + ns + "\"", "",
               "<urn:gravaNotaXML><params>{MSG:esc}</params></urn:gravaNotaXML>",
               "<nota><cpfcnpj>11222333000181</cpfcnpj><inscricao>12345678</inscricao><chave>{CHAVEACESSO}</chave>", 0};
  // The note: fixed model and situation, the taxes always (zero too), no invoice or budget number.
  l.Escrita = {{"modelo", "Eletronica"},
               {"situacao", "Emitida"},
               {"pis", "0.00"},
               {"irff", "0.00"},
               {"fatura", std::nullopt, false},
               {"orcamento", std::nullopt, false},
               {"aliquota", "5.0000"},
               {"tomador/nome", "José da Silva & Filhos <Consertos>"},
               {"tomador/cpfcnpj", "12345678909"}};
  // The reply notes in "return": codigo 1 for an issued note, any other code a refusal.
  l.Resposta.Modelo = adaptadortest::Soap11("<ns1:gravaNotaXMLResponse xmlns:ns1=\"" + ns +
                                            "\"><return>{DOC:esc}</return></ns1:gravaNotaXMLResponse>");
  l.Resposta.Sucesso = "<nota><codigo>1</codigo><mensagem>Nota gravada</mensagem><numero>901</numero><guia>G901</guia>"
                       "<codigoverificacao>CV901</codigoverificacao><url>https://rlz.example/nota?n=901&amp;c=CV901</url>"
                       "<situacao>Emitida</situacao></nota>";
  l.Resposta.Erros = "<nota><codigo>E160</codigo><mensagem>Lote inválido</mensagem></nota>"
                     "<nota><codigo>E172</codigo><mensagem>Alíquota inválida</mensagem></nota>";
  l.Resposta.CorrecaoE172 = "";
  // The month's listing, reached by the query by number with the month's dates (the number is not
  // sent): year and month, the issuer and its key; the reply's notes under "notas" in "return".
  l.Operacoes[TOperacaoLinha::Numero] = {
      {"/ConsultarNFSe", "text/xml; charset=utf-8", true, ns + "#listarNotasXML", "xmlns:urn=\"" + ns + "\"", "",
       "<urn:listarNotasXML><params>{MSG:esc}</params></urn:listarNotasXML>",
       "<notas><ano>2024</ano><mes>5</mes><cpfcnpj>11222333000181</cpfcnpj><inscricao>12345678</inscricao>"
       "<chave>{CHAVEACESSO}</chave></notas>",
       0},
      {adaptadortest::Soap11("<ns1:listarNotasXMLResponse xmlns:ns1=\"" + ns +
                             "\"><return>{DOC:esc}</return></ns1:listarNotasXMLResponse>"),
       "<notas><nota><codigo>1</codigo><mensagem>Consulta realizada</mensagem><numero>901</numero><guia>G901</guia>"
       "<codigoverificacao>CV901</codigoverificacao><situacao>Emitida</situacao></nota></notas>"},
      {{"Nota", "901"}}};  // (the note's reader takes no verification code)
  l.CompletarConsulta = [](TOperacaoLinha op, nfse::TInfConsultaNFSe& inf) {
    if (op == TOperacaoLinha::Numero) PeriodoDaConsulta(inf);
  };
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasRLZ() { return {RLZ100(), RLZ203()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasRLZ)
