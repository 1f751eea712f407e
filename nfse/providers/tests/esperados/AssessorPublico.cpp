// The expected rows of AssessorPublico, from the platform's description.
#include "../esperados.h"
#include "fiscal/codec.h"
#include "nfse/kit/testkit.h"
#include "nfse/respostas.h"

namespace esperados {

namespace {

// One SOAP call for every operation: the operation's number, the user and the MD5 digest of the
// password (lower-case hexadecimal), the message escaped in "Webxml"; the fixed action, the prefix
// nfse bound to "nfse" on the envelope. Nothing signed; no query by RPS.
TLinhaEsperada AssessorPublico() {
  auto op = [](const std::string& url, const std::string& numero, const std::string& mensagem) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "nfseaction/ANFSE.Execute",
                             "xmlns:nfse=\"nfse\"", "",
                             "<nfse:Nfse.Execute><nfse:Operacao>" + numero + "</nfse:Operacao><nfse:Usuario>{USER}"
                             "</nfse:Usuario><nfse:Senha>" +
                                 fiscal::CalcHash(adaptadortest::kSenha, fiscal::TSSLDgst::dgstMD5) +
                                 "</nfse:Senha><nfse:Webxml>{MSG:esc}</nfse:Webxml></nfse:Nfse.Execute>",
                             mensagem, 0};
  };
  TLinhaEsperada l;
  l.Plataforma = "AssessorPublico";
  l.Versao = "1.00";
  l.Classe = "AssessorPublico";
  // The batch's header opens with the month of sending.
  l.Emissao = op("/Recepcionar", "1", "<NFSE><IDENTIFICACAO><MESCOMP>");
  // By batch and RPS number, the reason as an observation (escaped like every value).
  l.Cancelamento = op("/CancelarNFSe", "2",
                      "<NFSE><IDENTIFICACAO><INSCRICAO>12345678</INSCRICAO><LOTE>42</LOTE><SEQUENCIA>1</SEQUENCIA>"
                      "<OBSERVACAO>Erro de digitacao</OBSERVACAO></IDENTIFICACAO></NFSE>");
  // The reply document comes escaped in the response element's "Mensagem".
  auto embrulho = adaptadortest::Soap11("<Nfse.ExecuteResponse xmlns=\"nfse\"><Mensagem>{DOC:esc}</Mensagem>"
                                        "</Nfse.ExecuteResponse>");
  l.Resposta.Modelo = embrulho;
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = " P42 ";
  l.Resposta.Erros = "<NFSE><INCONSISTENCIA><ERRO>Lote inválido</ERRO></INCONSISTENCIA>"
                     "<INCONSISTENCIA><ERRO>Alíquota inválida</ERRO></INCONSISTENCIA></NFSE>";
  l.Resposta.CodigosErro = {"", ""};
  l.Resposta.CorrecaoE172 = "";
  l.RespostaCancelamento = {embrulho, "<NFSE><CANCELAMENTO>Nota cancelada</CANCELAMENTO></NFSE>"};
  // The RPS document: issued in the municipality of incidence, rates with "." and two places, no
  // federal retention marks for zero values, the batch number in every RPS.
  l.Escrita = {{"NOTA/LOTE", "42"},
               {"NOTA/SEQUENCIA", "1"},
               {"NOTA/DATAEMISSAO", "13/05/2024"},
               {"NOTA/HORAEMISSAO", "12:30:15"},
               {"NOTA/LOCAL", "D"},
               {"NOTA/UFFORA", std::nullopt, false},
               {"NOTA/RETIDO", "N"},
               {"NOTA/ALIQUOTAAPLICADA", "5.00"},
               {"NOTA/NOMERAZAO", "José da Silva & Filhos <Consertos>"},
               {"NOTA/PIS", "0.00"},
               {"NOTA/RETPIS", std::nullopt, false},
               {"NOTA/DENTROPAIS", "S"},
               {"VERSAO", "1.00"}};
  // The further operations: the NFS-e of a batch (by its number) and of one batch and sequence, both
  // read from the NOTA elements of the reply's NFSE. No substitution.
  const std::string notas = "<NFSE><NOTA><COD>901</COD><LOTE>42</LOTE><SEQUENCIA>1</SEQUENCIA><RPS>CV901</RPS>"
                            "<PRESTNOMERAZAO>Oficina Exemplo &amp; Cia</PRESTNOMERAZAO></NOTA></NFSE>";
  const std::vector<std::pair<std::string, std::string>> nota = {{"Nota", "901"}, {"NotaCodigo", "CV901"}};
  l.Operacoes[TOperacaoLinha::Lote] = {
      op("/ConsultarLote", "3", "<NFSE><IDENTIFICACAO><INSCRICAO>12345678</INSCRICAO><LOTE>42</LOTE></IDENTIFICACAO></NFSE>"),
      {embrulho, notas}, nota};
  l.Operacoes[TOperacaoLinha::Numero] = {
      op("/ConsultarNFSe", "4",
         "<NFSE><IDENTIFICACAO><INSCRICAO>12345678</INSCRICAO><LOTE>42</LOTE><SEQUENCIA>901</SEQUENCIA>"
         "</IDENTIFICACAO></NFSE>"),
      {embrulho, notas}, nota};
  // The NFS-e is named within its batch, which the caller gives beside the number.
  l.CompletarConsulta = [](TOperacaoLinha op, nfse::TInfConsultaNFSe& inf) {
    if (op == TOperacaoLinha::Numero) inf.NumeroLote = "42";
  };
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasAssessorPublico() { return {AssessorPublico()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasAssessorPublico)
