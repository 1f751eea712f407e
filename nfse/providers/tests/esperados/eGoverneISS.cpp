// The expected rows of eGoverneISS, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

const std::string kNsTemeGoverneISS = "http://tempuri.org/";
const std::string kNsContratos = "http://schemas.datacontract.org/2004/07/";

// The batch and the cancellation as nested XML inside "<tem:request>" of the operation's element, the
// action the service namespace followed by the service's path, the access key inside every request,
// nothing signed. No query by RPS.
TLinhaEsperada eGoverneISS100() {
  const std::string declaracoes = "xmlns:tem=\"" + kNsTemeGoverneISS + "\" xmlns:eis=\"" + kNsContratos +
                                  "Eissnfe.Negocio.WebServices.Mensagem\" xmlns:eis1=\"" + kNsContratos +
                                  "Eissnfe.Dominio.DataTransferObject.Prestador\" xmlns:eis2=\"" + kNsContratos +
                                  "Eissnfe.Dominio.DataTransferObject.Contribuinte\"";
  auto op = [&](const std::string& url, const std::string& nome, const std::string& mensagem) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, kNsTemeGoverneISS + "INotaFiscalEletronicaServico/" + nome,
                             declaracoes, "", "<tem:" + nome + "><tem:request>{MSG}</tem:request></tem:" + nome + ">",
                             mensagem, 0};
  };
  TLinhaEsperada l;
  l.Plataforma = "eGoverneISS";
  l.Versao = "1.00";
  l.Classe = "eGoverneISS";
  l.SemDescricao = "the note has no description: its activity code names the service";
  l.Emissao = op("/Recepcionar", "EmitirEmLote",
                 "<eis:Notas><eis1:ChaveAutenticacao>{CHAVEACESSO}</eis1:ChaveAutenticacao><eis1:EmailContato>");
  l.Cancelamento = op("/CancelarNFSe", "Cancelar",
                      "<eis:ChaveAutenticacao>{CHAVEACESSO}</eis:ChaveAutenticacao><eis:Homologacao>true"
                      "</eis:Homologacao><eis:NumeroNota>901</eis:NumeroNota>");
  auto embrulho = [](const std::string& operacao) {
    return adaptadortest::Soap11("<" + operacao + "Response xmlns=\"" + kNsTemeGoverneISS + "\">{DOC}</" + operacao + "Response>");
  };
  l.Resposta.Modelo = embrulho("EmitirEmLote");
  l.Resposta.AnexaNota = false;
  l.Resposta.Sucesso = "<EmitirEmLoteResult><Erro>false</Erro><Mensagem>Lote recebido: 42</Mensagem>"
                       "<NotaFiscalGerada><Numero>901</Numero><Autenticador>CV901</Autenticador>"
                       "<Link>https://nfse.example/nota?n=901&amp;c=CV901</Link></NotaFiscalGerada></EmitirEmLoteResult>";
  l.Resposta.Erros = "<EmitirEmLoteResult><Erro>true</Erro><MensagemErro>Lote inválido</MensagemErro></EmitirEmLoteResult>"
                     "<EmitirEmLoteResult><Erro>true</Erro><MensagemErro>Alíquota inválida</MensagemErro>"
                     "</EmitirEmLoteResult>";
  l.Resposta.CodigosErro = {"", ""};
  l.Resposta.CorrecaoE172 = "";
  l.RespostaCancelamento = {embrulho("Cancelar"), "<CancelarResult><Erro>false</Erro><Mensagem>Nota cancelada</Mensagem>"
                                                  "</CancelarResult>"};
  // The RPS in the batch as NotaFiscalLoteDTO; the taker's phone split into DDD and number; a taker
  // at home (no country) neither foreign nor without ISS; the RPS's number and date.
  l.Escrita = {{"NotaFiscalLoteDTO/Homologacao", "false"},  // the invoice is a production one (Producao)
               {"NotaFiscalLoteDTO/ChaveAutenticacao", adaptadortest::kChaveAcesso},
               {"NotaFiscal", std::nullopt, false},
               {"Tomador/CPF", "12345678909"},
               {"Tomador/DDD", "11"},
               {"Tomador/Telefone", "33334444"},
               {"Tomador/Endereco/CEP", "01001000"},
               {"SemIncidenciaISS", "false"},
               {"TomadorEstrangeiro", "false"},
               {"SubstituicaoTributaria", "false"},
               {"NumeroRecibo", "1"},
               {"DataRecibo", "2024-05-13"},
               {"Aliquota", "5.0000"},
               {"Valor", "1250.50"},
               {"ValorCSLL", std::nullopt, false}};
  // The batch query by the batch's code (the caller's batch number when no emission gave one); its
  // reply lists the invoices the batch generated.
  l.Operacoes[TOperacaoLinha::Lote] = {
      op("/ConsultarLote", "ConsultarLote",
         "<eis:ChaveAutenticacao>{CHAVEACESSO}</eis:ChaveAutenticacao><eis:CodigoLote>42</eis:CodigoLote>"),
      {embrulho("ConsultarLote"),
       "<ConsultarLoteResult><Erro>false</Erro><NotasGeradas><NotaFiscalLoteGeradaDTO><Numero>901</Numero>"
       "<Autenticador>CV901</Autenticador><Link>https://nfse.example/nota?n=901&amp;c=CV901</Link>"
       "</NotaFiscalLoteGeradaDTO></NotasGeradas></ConsultarLoteResult>"},
      {{"NumeroNota", "901"}, {"CodigoVerificacao", "CV901"}, {"Link", "https://nfse.example/nota?n=901&c=CV901"}}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhaseGoverneISS() { return {eGoverneISS100()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhaseGoverneISS)
