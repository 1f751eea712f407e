// The expected rows of Governa, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

const std::string kTempuriGoverna = "http://tempuri.org/";

// SOAP 1.1, the prefix tem declared on the envelope for the service's namespace, each message escaped
// whole in tem:pArquivoXML inside the operation's element, the action the namespace followed by the
// operation's name. Every message begins with the issuer's registration (its digits), the file version
// and the access key (escaped); nothing signed.
TLinhaEsperada Governa() {
  auto op = [](const std::string& url, const std::string& nome, const std::string& mensagem) {
    return TOperacaoEsperada{url,
                             "text/xml; charset=utf-8",
                             true,
                             kTempuriGoverna + nome,
                             "xmlns:tem=\"" + kTempuriGoverna + "\"",
                             "",
                             "<tem:" + nome + "><tem:pArquivoXML>{MSG:esc}</tem:pArquivoXML></tem:" + nome + ">",
                             mensagem,
                             0};
  };
  const std::string cabecalho =
      "<tsCodCadBic>12345678</tsCodCadBic><tsVrsArq>4</tsVrsArq><tsChvAcs>{CHAVEACESSO}</tsChvAcs>";
  TLinhaEsperada l;
  l.Plataforma = "Governa";
  l.Versao = "1.00";
  l.Classe = "Governa";
  l.Params = "VersaoArquivo:4|VersaoImpressao:5";
  l.CodigoVerificacaoConsulta = "CV901";
  // The RPS without its namespace declaration.
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRps",
                 "<tcLoteRps>" + cabecalho + "<tcRps><tcInfRps><tsNumRps>1</tsNumRps><tsCodVer></tsCodVer>"
                 "<tsVrsImp>5</tsVrsImp>");
  l.Consulta = op("/ConsultarNFSeRps", "RecepcionarConsultaRPS",
                  "<tcConsultaRPS>" + cabecalho + "<tcInfConsultaRPS><tsNumRPS>1</tsNumRPS><tsCodVer>CV901</tsCodVer>"
                  "</tcInfConsultaRPS></tcConsultaRPS>");
  l.Cancelamento = op("/CancelarNFSe", "RecepcionarLoteNotasCanceladas",
                      "<tcLoteCancelamento>" + cabecalho + "<tcNotCan><tcInfNotCan><tsNumNot>901</tsNumNot>"
                      "<tsCodVer>CV901</tsCodVer><tsDesMotCan>");
  // The result document escaped inside the operation's result element.
  auto embrulho = [](const std::string& nome) {
    return adaptadortest::Soap11("<" + nome + "Response xmlns=\"" + kTempuriGoverna + "\"><" + nome + "Result>{DOC:esc}</" +
                                 nome + "Result></" + nome + "Response>");
  };
  l.Resposta.Modelo = embrulho("RecepcionarLoteRps");
  l.Resposta.AnexaNota = false;  // the invoices of the list are not touched
  l.Resposta.Sucesso = "<tcRetornoLoteRps><tcRetRps><tcInfRetRps><tsFlgRet>V</tsFlgRet><tsDesOco>RPS convertido"
                       "</tsDesOco><tsNumRps>1</tsNumRps><tsNumNot>901</tsNumNot><tsCodVer>CV901</tsCodVer>"
                       "</tcInfRetRps></tcRetRps></tcRetornoLoteRps>";
  // The validation messages: the flag is the code; no correction.
  l.Resposta.Erros = "<tcRetornoLoteRps><tcValidaLoteRps><tsFlgEtt>N</tsFlgEtt><tsDesOco>Lote inválido</tsDesOco>"
                     "</tcValidaLoteRps><tcValidaLoteRps><tsFlgEtt>N</tsFlgEtt><tsDesOco>Alíquota inválida</tsDesOco>"
                     "</tcValidaLoteRps></tcRetornoLoteRps>";
  l.Resposta.CodigosErro = {"N", "N"};
  l.Resposta.CorrecaoE172 = "";
  l.RespostaConsulta = {embrulho("RecepcionarConsultaRPS"),
                        "<tcRetornoConsultaRPS><tcRetConsultaRPS><tcInfRetConsultaRPS><tsNumRps>1</tsNumRps>"
                        "<tsNumNot>901</tsNumNot><tsCodVer>CV901</tsCodVer><tsFlgRet>V</tsFlgRet><tsDesOco>Emitida"
                        "</tsDesOco></tcInfRetConsultaRPS></tcRetConsultaRPS></tcRetornoConsultaRPS>"};
  l.RespostaCancelamento = {embrulho("RecepcionarLoteNotasCanceladas"),
                            "<tcRetornoLoteCancelamento><tcRetNotCan><tcInfRetNotCan><tsNumNot>901</tsNumNot>"
                            "<tsCodVer>CV901</tsCodVer><tsFlgRet>V</tsFlgRet><tsDesOco>Cancelada</tsDesOco>"
                            "</tcInfRetNotCan></tcRetNotCan></tcRetornoLoteCancelamento>"};
  // Each reply has validation messages of its own name.
  l.RespostaConsulta.Erros = "<tcRetornoConsultaRPS><tcValidaConsultaRPS><tsFlgEtt>N</tsFlgEtt><tsDesOco>RPS não "
                             "encontrado</tsDesOco></tcValidaConsultaRPS></tcRetornoConsultaRPS>";
  l.RespostaCancelamento.Erros = "<tcRetornoLoteCancelamento><tcValidaLoteCancelamento><tsFlgEtt>N</tsFlgEtt>"
                                 "<tsDesOco>Nota não encontrada</tsDesOco></tcValidaLoteCancelamento>"
                                 "</tcRetornoLoteCancelamento>";
  // The document: amounts with a decimal comma, no collection regime (the form of taxation "11"), the
  // taker's name escaped, the empty list of service lines.
  l.Escrita = {{"tcInfRps/tsNumDocTmd", "12345678909"},
               {"tcInfRps/tsNomTmd", "José da Silva & Filhos <Consertos>"},
               {"tcInfRps/tsCodAti", "140101"},
               {"tcInfRps/tsPerAlq", "5,00"},
               {"tcInfRps/tsVlrDed", "0,00"},
               {"tcInfRps/tsFrmTrb", "11"},
               {"tcInfRps/tsRegRec", std::nullopt, false},
               {"tcInfRps/tsEstServ", std::nullopt, false},
               {"tcInfRps/tsDatEmsRps", std::nullopt, false},
               // The fixture invoice has no items: its description and value go as the one item.
               {"tcInfRps/tcItensRps/tcItemRps/tsSeqItem", "1"},
               {"tcInfRps/tcItensRps/tcItemRps/tsVlrUnt", "1250,50"}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasGoverna() { return {Governa()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasGoverna)
