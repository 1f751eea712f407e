// The expected rows of Conam, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// Five SOAP 1.1 operations "nfe:ws_nfe.<OPERATION>" (prefix nfe bound to "NFe" on the envelope) with
// the action "NFeaction/AWS_NFE.<OPERATION>", the message as it stands inside, the taxpayer's login
// (escaped) in every message; nothing signed. No query by RPS.
TLinhaEsperada Conam() {
  auto op = [](const std::string& url, const std::string& operacao, const std::string& mensagem) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "NFeaction/AWS_NFE." + operacao,
                             "xmlns:nfe=\"NFe\"", "",
                             "<nfe:ws_nfe." + operacao + ">{MSG}</nfe:ws_nfe." + operacao + ">", mensagem, 0};
  };
  const std::string login =
      "<Login><CodigoUsuario>{USER}</CodigoUsuario><CodigoContribuinte>{PASS}</CodigoContribuinte></Login>";
  TLinhaEsperada l;
  l.Plataforma = "Conam";
  l.Versao = "1.00";
  l.Classe = "Conam";
  // The batch: its period from the invoices' dates, the regime of a taxpayer outside the Simples
  // Nacional with ISS due, version 2.00, then the RPS.
  l.Emissao = op("/Recepcionar", "PROCESSARPS",
                 "<Sdt_processarpsin>" + login +
                     "<SDTRPS><Ano>2024</Ano><Mes>05</Mes><CPFCNPJ>11222333000181</CPFCNPJ><DTIni>13/05/2024</DTIni>"
                     "<DTFin>13/05/2024</DTFin><TipoTrib>1</TipoTrib><Versao>2.00</Versao><Reg20><Reg20Item>"
                     "<TipoNFS>RPS</TipoNFS><NumRps>1</NumRps><SerRps>A1</SerRps><DtEmi>13/05/2024</DtEmi>");
  // By NFS-e and RPS, with the value (a point as separator) and the reason.
  l.Cancelamento = op("/CancelarNFSe", "CANCELANOTAELETRONICA",
                      "<Sdt_cancelanfe>" + login +
                          "<Nota><SerieNota>A1</SerieNota><NumeroNota>901</NumeroNota><SerieRPS>A1</SerieRPS>"
                          "<NumeroRps>1</NumeroRps><ValorNota>1250.50</ValorNota><MotivoCancelamento>Erro de digitacao"
                          "</MotivoCancelamento><PodeCancelarGuia>S</PodeCancelarGuia></Nota></Sdt_cancelanfe>");
  auto embrulho = [](const std::string& operacao) {
    return adaptadortest::Soap11("<ws_nfe." + operacao + "Response xmlns=\"NFe\">{DOC}</ws_nfe." + operacao + "Response>");
  };
  l.Resposta.Modelo = embrulho("PROCESSARPS");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = "<Sdt_processarpsout><Messages><Message><Id>EXITO</Id><Description>Lote recebido</Description>"
                       "</Message></Messages><Protocolo>P42</Protocolo></Sdt_processarpsout>";
  l.Resposta.Erros = "<Sdt_processarpsout><Messages><Message><Id>E160</Id><Description>Lote inválido</Description>"
                     "</Message><Message><Id>E172</Id><Description>Alíquota inválida</Description></Message></Messages>"
                     "<Protocolo></Protocolo></Sdt_processarpsout>";
  l.Resposta.CorrecaoE172 = "";
  l.RespostaCancelamento = {embrulho("CANCELANOTAELETRONICA"),
                            "<Sdt_retornocancelanfe><Messages><Message><Id>OK</Id><Description>Nota cancelada"
                            "</Description></Message></Messages><PrtCSerRps>77</PrtCSerRps></Sdt_retornocancelanfe>"};
  // The RPS document: amounts with a comma, the taker's CPF digits, the city in upper case, no
  // federal taxes, no place of service of the provider.
  l.Escrita = {{"Reg20Item/RetFonte", "NAO"},
               {"Reg20Item/CodSrv", "14.01"},
               {"Reg20Item/DiscrSrv", "Conserto de notebook & troca de tela\\\\Garantia <90 dias>"},
               {"Reg20Item/VlNFS", "1250,50"},
               {"Reg20Item/AlqIss", "5,00"},
               {"Reg20Item/CpfCnpTom", "12345678909"},
               {"Reg20Item/RazSocTom", "José da Silva & Filhos <Consertos>"},
               {"Reg20Item/SiglaUFTom", "SP"},
               {"Reg20Item/CepTom", "01001000"},
               {"Reg20Item/Telefone", "33334444"},
               {"Reg20Item/LogLocPre", std::nullopt, false},
               {"Reg20Item/Reg30", std::nullopt, false},
               {"Reg90/QtdRegNormal", "1"},
               {"Reg90/ValorNFS", "1250,50"},
               {"Reg90/QtdReg30", "0"}};
  // The further operations: the batch's situation and its NFS-e by the protocol, and the print link of
  // one NFS-e (its message escaped in Xml_entrada; the municipality gives it no address of its own).
  // No substitution.
  auto outra = [&](const std::string& url, const std::string& operacao, const std::string& mensagem,
                   const std::string& resposta, std::vector<std::pair<std::string, std::string>> leitura) {
    return TOutraOperacao{op(url, operacao, mensagem), {embrulho(operacao), resposta}, std::move(leitura)};
  };
  l.Operacoes[TOperacaoLinha::Situacao] =
      outra("/ConsultarSituacao", "CONSULTAPROTOCOLO",
            "<Sdt_consultaprotocoloin><Protocolo>4242</Protocolo>" + login + "</Sdt_consultaprotocoloin>",
            "<Sdt_consultaprotocoloout><Messages><Message><Id>OK</Id><Description>Consulta realizada</Description>"
            "</Message></Messages><PrtCSerRps>4242</PrtCSerRps><PrtXSts>5</PrtXSts></Sdt_consultaprotocoloout>",
            {{"Protocolo", "4242"}, {"Situacao", "5"}});
  l.Operacoes[TOperacaoLinha::Lote] =
      outra("/ConsultarLote", "CONSULTANOTASPROTOCOLO",
            "<Sdt_consultanotasprotocoloin><Protocolo>4242</Protocolo>" + login + "</Sdt_consultanotasprotocoloin>",
            "<Sdt_consultanotasprotocoloout><XML_Notas><Reg20><Reg20Item><NumNf>901</NumNf><NumRps>1</NumRps>"
            "<SerRps>A1</SerRps><CodVernf>CV901</CodVernf></Reg20Item></Reg20></XML_Notas>"
            "</Sdt_consultanotasprotocoloout>",
            {{"Nota", "901"}, {"NotaCodigo", "CV901"}});
  TOutraOperacao link = outra(
      "/Recepcionar", "IMPRESSAOLINKNFSE",
      "<SDT_IMPRESSAO_IN><Login><CodigoUsuario>{USER}</CodigoUsuario><CodigoContribuinte>{PASS}</CodigoContribuinte>"
      "<Versao>2.00</Versao></Login><Nota><Competencia_Mes>5</Competencia_Mes><Competencia_Ano>2024</Competencia_Ano>"
      "<RPS_Serie>A1</RPS_Serie><RPS_Numero>1</RPS_Numero><Nota_Serie>A1</Nota_Serie><Nota_Numero>901</Nota_Numero>"
      "</Nota></SDT_IMPRESSAO_IN>",
      "<SDT_IMPRESSAO_OUT><Sucesso>true</Sucesso><Lista_Notas><Nota><LinkImpressao>https://nfse.exemplo/901"
      "</LinkImpressao></Nota></Lista_Notas></SDT_IMPRESSAO_OUT>",
      {{"Link", "https://nfse.exemplo/901"}});
  link.Pedido.Corpo = "<nfe:ws_nfe.IMPRESSAOLINKNFSE><Xml_entrada>{MSG:esc}</Xml_entrada></nfe:ws_nfe.IMPRESSAOLINKNFSE>";
  link.Resposta.Modelo = adaptadortest::Soap11("<ws_nfe.IMPRESSAOLINKNFSEResponse xmlns=\"NFe\"><Xml_saida>{DOC:esc}"
                                               "</Xml_saida></ws_nfe.IMPRESSAOLINKNFSEResponse>");
  l.Operacoes[TOperacaoLinha::Link] = link;
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasConam() { return {Conam()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasConam)
