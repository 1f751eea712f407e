// The expected rows of Simple, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"
#include "nfse/respostas.h"

namespace esperados {

namespace {

const std::string kNsTemSimple = "http://tempuri.org/";
const std::string kCredenciais = "<iCMC>12345678</iCMC><sLogin>{USER}</sLogin><sSenha>{PASS}</sSenha>";

// SOAP 1.1 with an empty action; the operation element declares "tem" and holds the message as markup
// and the credentials block, in the operation's order. Nothing signed.
TOperacaoEsperada OperacaoSimple(const std::string& url, const std::string& elemento, bool mensagemPrimeiro,
                                 const std::string& mensagem) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          "",
          "",
          "",
          "<tem:" + elemento + " xmlns:tem=\"" + kNsTemSimple + "\">" +
              (mensagemPrimeiro ? "{MSG}" + kCredenciais : kCredenciais + "{MSG}") + "</tem:" + elemento + ">",
          mensagem,
          0};
}

// The replies: the platform's elements inside the operation's result element.
std::string EmbrulhoSimple(const std::string& operacao) {
  return adaptadortest::Soap11("<" + operacao + "Response xmlns=\"" + kNsTemSimple + "\"><" + operacao + "Result>{DOC}</" +
                               operacao + "Result></" + operacao + "Response>");
}

// The platform's invoice 901 of RPS 1, as its replies return it.
const std::string kNota901 =
    "<Nota><sRetorno>Atualizado OK</sRetorno><sContribuinte>11222333000181</sContribuinte><iRecibo>1</iRecibo>"
    "<dDataRecibo>2024-05-13</dDataRecibo><iNota>901</iNota><sSerie>A1</sSerie><dDataEmissao>2024-05-13"
    "</dDataEmissao><sCodigoVerificador>CV901</sCodigoVerificador><sSituacao>1</sSituacao><nValorTotal>1250.50"
    "</nValorTotal><nValorIss>62.53</nValorIss><nValorBaseCalculo>1250.50</nValorBaseCalculo><tTomador><sCPFTomador>"
    "12345678909</sCPFTomador><sNomeTomador>José da Silva</sNomeTomador></tTomador><iLinhas>01</iLinhas><tItens>"
    "<Itens><iSequencia>1</iSequencia><iServico>1401</iServico><sCNAE>951180</sCNAE><nValorServico>1250.50"
    "</nValorServico><sDescricao>Conserto</sDescricao><nAliquota>5.00</nAliquota><nValorIss>62.53</nValorIss>"
    "<nValorTotal>1250.50</nValorTotal></Itens></tItens><sObservacao1>Garantia de 90 dias</sObservacao1></Nota>";

TLinhaEsperada Simple() {
  TLinhaEsperada l;
  l.Plataforma = "Simple";
  l.Versao = "1.00";
  l.Classe = "Simple";
  // The synchronous batch: the Nota documents in tNota, the credentials after them.
  l.Emissao = OperacaoSimple("/RecepcionarSincrono", "LeRPSeGravaNota", true,
                             "<tNota><Nota><sRetorno></sRetorno><sContribuinte>11222333000181</sContribuinte><iRecibo>1</iRecibo>"
                             "<dDataRecibo>2024-05-13</dDataRecibo><iNota>0</iNota><sSerie>A1</sSerie>");
  // The queries: the credentials first. The RPS's date goes empty.
  l.Consulta = OperacaoSimple("/ConsultarNFSeRps", "ConsultaNotaporRPS", false,
                              "<iRPS>1</iRPS><sCPFCNPJ>11222333000181</sCPFCNPJ><dDataRecibo></dDataRecibo>");
  // The cancellation: the NFS-e by number and series, today's date, the reason; the credentials after.
  l.Cancelamento = OperacaoSimple("/CancelarNFSe", "CancelarNota", true,
                                  "<tCancelamentoNota><CancelamentoNota><sRetornoCanc></sRetornoCanc><sContribuinteCanc>"
                                  "11222333000181</sContribuinteCanc><iNotaCanc>901</iNotaCanc><sSerieCanc>A1"
                                  "</sSerieCanc><dDataCancelamento>");
  l.Resposta.Modelo = EmbrulhoSimple("LeRPSeGravaNota");
  // The platform's messages carry no code and no correction.
  l.Resposta.CodigosErro = {"", ""};
  l.Resposta.CorrecaoE172 = "";
  l.Resposta.Sucesso = kNota901;
  l.Resposta.Erros = "<Nota><sRetorno>Lote inválido</sRetorno><iRecibo>1</iRecibo></Nota>"
                     "<Nota><sRetorno>Alíquota inválida</sRetorno><iRecibo>2</iRecibo></Nota>";
  // The query puts the NFS-e into the invoice of the list.
  l.RespostaConsulta = {EmbrulhoSimple("ConsultaNotaporRPS"), kNota901};
  l.RespostaConsulta.SoNaLista = true;
  // The NFS-e by its number and the NFS-e of a period (the platform lists by dates alone), the
  // credentials first; each reply the platform's invoices.
  l.Operacoes[TOperacaoLinha::Numero] = {
      OperacaoSimple("/ConsultarNFSe", "ConsultaNota", false, "<iNota>901</iNota><sCPFCNPJ>11222333000181</sCPFCNPJ>"),
      {EmbrulhoSimple("ConsultaNota"), kNota901},
      {{"Nota", "901"}, {"NotaCodigo", "CV901"}}};
  l.Operacoes[TOperacaoLinha::Periodo] = {
      OperacaoSimple("/ConsultarNFSePorFaixa", "ListarNotas", false,
                     "<dDataInicial>2024-05-01</dDataInicial><dDataFinal>2024-05-31</dDataFinal>"
                     "<sCPFCNPJ>11222333000181</sCPFCNPJ>"),
      {EmbrulhoSimple("ListarNotas"), kNota901},
      {{"Nota", "901"}, {"NotaCodigo", "CV901"}}};
  // The range too is listed by the dates, which the caller gives beside the numbers.
  l.Operacoes[TOperacaoLinha::Faixa] = l.Operacoes[TOperacaoLinha::Periodo];
  l.CompletarConsulta = [](TOperacaoLinha op, nfse::TInfConsultaNFSe& inf) {
    if (op == TOperacaoLinha::Faixa) PeriodoDaConsulta(inf);
  };
  l.RespostaCancelamento = {EmbrulhoSimple("CancelarNota"),
                            "<Cabecalho><Sucesso>S</Sucesso></Cabecalho><CancelamentoNota><sRetornoCanc>Nota Cancelada"
                            "</sRetornoCanc><iNotaCanc>901</iNotaCanc></CancelamentoNota>"};
  // The invoice without service items: no item lines; the taxation code of a taxed service in town,
  // the observations' first piece always written; the taker's type always there, empty.
  l.Escrita = {{"sContribuinte", "11222333000181"},
               {"iRecibo", "1"},
               {"dDataEmissao", "2024-05-13"},
               {"sCodigoVerificador", ""},
               {"sSituacao", "N"},
               {"sSt", "N"},
               {"sTributacao", "N"},
               {"nValorTotal", "1250.50"},
               {"nValorIss", "62.53"},
               {"nValorBaseCalculo", "1250.50"},
               {"tTomador/sCPFTomador", "12345678909"},
               {"tTomador/sNomeTomador", "José da Silva & Filhos <Consertos>"},
               {"tTomador/sEnderecoTomador", "Rua das Flores"},
               {"tTomador/sUfTomador", "SP"},
               {"tTomador/sTipoTomador", ""},
               {"iLinhas", "01"},  // the fixture invoice's description, as its one item
               {"nCsll", "0.00"},
               {"tItens"},
               {"Itens/iSequencia", "1"},
               {"sObservacao1", ""},
               {"sObservacao2", std::nullopt, false}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSimple() { return {Simple()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSimple)
