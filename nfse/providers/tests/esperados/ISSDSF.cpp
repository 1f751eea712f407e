// The expected rows of ISSDSF and Siat, from the platforms' description.
#include "../esperados.h"
#include "fiscal/codec.h"
#include "nfse/kit/testkit.h"
#include "nfse/respostas.h"

namespace esperados {

namespace {

// The namespaces the platform's schemas name, and the service namespace of the binding.
const std::string kNsLoteDSF = "http://localhost:8080/WsNFe2/lote";
const std::string kNsTiposDSF = "http://localhost:8080/WsNFe2/tp";
const std::string kNsServicoDSF = "http://localhost:8080/WsNFe2/LoteRps.jws";

// The root of a request: ns1 for the batch namespace, tipos for the types, the schema's location.
std::string RaizDSF(const std::string& nome, const std::string& xsd) {
  return "<ns1:" + nome + " xmlns:ns1=\"" + kNsLoteDSF + "\" xmlns:tipos=\"" + kNsTiposDSF +
         "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" + kNsLoteDSF +
         " http://localhost:8080/WsNFe2/xsd/" + xsd + "\"><Cabecalho><CodCidade>7107</CodCidade>"
         "<CPFCNPJRemetente>11222333000181</CPFCNPJRemetente>";
}

// The signature text of the fixture invoice: registration, series (always "NF"), number, date, taxation code "C"
// (exempt, the model's default) and a blank, normal, not withheld, 1250.50 of services, no deductions,
// the CNAE 9511800 and the taker's CPF.
std::string AssinaturaFixture() {
  const std::string texto = "00012345678NF   00000000000120240513C NN000000000125050000000000000000"
                            "095118000000012345678909";
  return fiscal::CalcHash(texto, fiscal::TSSLDgst::dgstSHA1, fiscal::TSSLHashOutput::outHexa);
}

const std::string kSucessoEmissao =
    "<ns1:RetornoEnvioLoteRPS xmlns:ns1=\"" + kNsLoteDSF + "\"><Cabecalho><Sucesso>true</Sucesso>"
    "<NumeroLote>P42</NumeroLote></Cabecalho><ChavesNFSeRPS><ChaveNFSeRPS><ChaveNFe><NumeroNFe>901</NumeroNFe>"
    "<CodigoVerificacao>CV901</CodigoVerificacao></ChaveNFe><ChaveRPS><SerieRPS>NF</SerieRPS><NumeroRPS>1</NumeroRPS>"
    "</ChaveRPS></ChaveNFSeRPS></ChavesNFSeRPS></ns1:RetornoEnvioLoteRPS>";
const std::string kErrosEmissao =
    "<ns1:RetornoEnvioLoteRPS xmlns:ns1=\"" + kNsLoteDSF + "\"><Cabecalho><Sucesso>true</Sucesso></Cabecalho>"
    "<Erros><Erro><Codigo>E160</Codigo><Descricao>Lote inválido</Descricao></Erro><Erro><Codigo>E172</Codigo>"
    "<Descricao>Alíquota inválida</Descricao><ChaveRPS><NumeroRPS>1</NumeroRPS></ChaveRPS></Erro></Erros>"
    "</ns1:RetornoEnvioLoteRPS>";
const std::string kCancelamento =
    "<ns1:RetornoCancelamentoNFSe xmlns:ns1=\"" + kNsLoteDSF + "\"><Cabecalho><Sucesso>true</Sucesso></Cabecalho>"
    "<NotasCanceladas><Nota><InscricaoMunicipalPrestador>12345678</InscricaoMunicipalPrestador>"
    "<NumeroNota>901</NumeroNota><CodigoVerificacao>CV901</CodigoVerificacao></Nota></NotasCanceladas>"
    "</ns1:RetornoCancelamentoNFSe>";

// The NFS-e query by the issue period (the caller gives the dates beside the number) and its reply.
const std::string kConsultaNotas = RaizDSF("ReqConsultaNotas", "ReqConsultaNotas.xsd") +
                                   "<InscricaoMunicipalPrestador>12345678</InscricaoMunicipalPrestador>"
                                   "<dtInicio>2024-05-01</dtInicio><dtFim>2024-05-31</dtFim><Versao>1</Versao>"
                                   "</Cabecalho>";
void PeriodoDoNumero(TOperacaoLinha op, nfse::TInfConsultaNFSe& inf) {
  if (op == TOperacaoLinha::Numero) PeriodoDaConsulta(inf);
}

// The operation's response with the reply escaped in its return element.
std::string EmbrulhoISSDSF(const std::string& operacao) {
  return adaptadortest::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"" + kNsServicoDSF + "\"><" + operacao +
                               "Return>{DOC:esc}</" + operacao + "Return></ns1:" + operacao + "Response>");
}

const TRespostaOperacao kRespostaNotas = {
    EmbrulhoISSDSF("consultarNota"),
    "<ns1:RetornoConsultaNotas xmlns:ns1=\"" + kNsLoteDSF + "\"><Cabecalho><Sucesso>true</Sucesso></Cabecalho>"
    "<Notas><Nota><NumeroNota>901</NumeroNota><CodigoVerificacao>CV901</CodigoVerificacao><ChaveRPS><NumeroRPS>1"
    "</NumeroRPS></ChaveRPS><ChaveNFe><NumeroNFe>901</NumeroNFe></ChaveNFe></Nota></Notas></ns1:RetornoConsultaNotas>"};

std::vector<TEscritaEsperada> EscritaDSF() {
  return {{"RPS/Assinatura", AssinaturaFixture()},
          {"InscricaoMunicipalPrestador", "12345678"},
          {"TipoRPS", "RPS"},
          {"SerieRPS", "NF"},  // the only series of the platform's schema
          {"NumeroRPS", "1"},
          {"SituacaoRPS", "N"},
          {"SeriePrestacao", "99"},
          {"CPFCNPJTomador", "12345678909"},
          {"RazaoSocialTomador", "José da Silva & Filhos <Consertos>"},
          {"CidadeTomador", "7107"},
          {"CodigoAtividade", "951180000"},
          {"TipoRecolhimento", "A"},
          {"MunicipioPrestacao", "7107"},
          {"Operacao", "A"},
          {"Tributacao", "C"},
          {"DDDTomador", "11"},
          {"TelefoneTomador", "33334444"},
          {"CodigoServico", std::nullopt, false},
          {"SerieRPSSubstituido", std::nullopt, false},
          {"MotCancelamento", std::nullopt, false},
          {"Cabecalho/QtdRPS", "1"},
          {"Cabecalho/dtInicio", "2024-05-13"},
          {"Cabecalho/MetodoEnvio", "WS"}};
}

// The messages are checked against the shipped schemas in the platform's own test: the query by RPS
// these rows send names the RPS series "A1" where the platform's schema takes a series of provision
// (1 to 99), so the rows run without the schema check. Every RPS goes in the platform's one series,
// "NF", which its replies name.

// ISSDSF: a synchronous batch by default; the batch, the query by RPS and the cancellation signed
// (the RPS not), each message in CDATA inside mensagemXml of the "lot:" element, an empty action.
TLinhaEsperada ISSDSF() {
  auto op = [](const std::string& url, const std::string& elemento, const std::string& mensagem) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "", "xmlns:lot=\"" + kNsServicoDSF + "\"", "",
                             "<lot:" + elemento + "><mensagemXml>{MSG:cdata}</mensagemXml></lot:" + elemento + ">",
                             mensagem, 1};
  };
  TLinhaEsperada l;
  l.Plataforma = "ISSDSF";
  l.Versao = "1.00";
  l.Classe = "ISSDSF";
  l.Emissao = op("/RecepcionarSincrono", "enviarSincrono", RaizDSF("ReqEnvioLoteRPS", "ReqEnvioLoteRPS.xsd"));
  l.Consulta = op("/ConsultarNFSeRps", "consultarNFSeRps", RaizDSF("ReqConsultaNFSeRPS", "ReqConsultaNFSeRPS.xsd"));
  l.Cancelamento = op("/CancelarNFSe", "cancelar", RaizDSF("ReqCancelamentoNFSe", "ReqCancelamentoNFSe.xsd"));
  l.Resposta.Modelo = EmbrulhoISSDSF("enviarSincrono");
  l.Resposta.AnexaNota = false;  // the reply names the NFS-e; its document comes with a query
  l.Resposta.Sucesso = kSucessoEmissao;
  l.Resposta.Erros = kErrosEmissao;
  l.Resposta.CorrecaoE172 = "RPS 1";
  l.RespostaConsulta = {EmbrulhoISSDSF("consultarNFSeRps"),
                        "<ns1:RetornoConsultaNFSeRPS xmlns:ns1=\"" + kNsLoteDSF +
                            "\"><Cabecalho><Sucesso>true</Sucesso></Cabecalho><NotasConsultadas><Nota>"
                            "<NumeroNota>901</NumeroNota><CodigoVerificacao>CV901</CodigoVerificacao>"
                            "<RazaoSocialPrestador>Oficina Exemplo Ltda</RazaoSocialPrestador>"
                            "<NumeroRPS>1</NumeroRPS><SerieRPS>NF</SerieRPS></Nota></NotasConsultadas>"
                            "</ns1:RetornoConsultaNFSeRPS>"};
  l.RespostaConsulta.SoNaLista = true;
  l.RespostaCancelamento = {EmbrulhoISSDSF("cancelar"), kCancelamento};
  l.Escrita = EscritaDSF();
  // The further operations: the batch by the protocol and the last RPS number, neither signed (the
  // latter has no address of its own); the NFS-e query is by the issue period and needs its dates. No
  // substitution.
  l.Operacoes[TOperacaoLinha::Lote] = {
      op("/ConsultarLote", "consultarLote",
         RaizDSF("ReqConsultaLote", "ReqConsultaLote.xsd") + "<Versao>1</Versao><NumeroLote>4242</NumeroLote></Cabecalho>"
         "</ns1:ReqConsultaLote>"),
      {EmbrulhoISSDSF("consultarLote"),
       "<ns1:RetornoConsultaLote xmlns:ns1=\"" + kNsLoteDSF + "\"><Cabecalho><Sucesso>true</Sucesso><NumeroLote>4242"
       "</NumeroLote><DataEnvioLote>2024-05-13T12:31:00</DataEnvioLote></Cabecalho><ListaNFSe><ConsultaNFSe>"
       "<NumeroNFe>901</NumeroNFe><CodigoVerificacao>CV901</CodigoVerificacao><NumeroRPS>1</NumeroRPS><SerieRPS>NF"
       "</SerieRPS></ConsultaNFSe></ListaNFSe></ns1:RetornoConsultaLote>"},
      {{"Protocolo", "4242"}, {"NumeroNota", "901"}, {"CodigoVerificacao", "CV901"}}};
  l.Operacoes[TOperacaoLinha::Lote].Pedido.Assinaturas = 0;
  l.Operacoes[TOperacaoLinha::Numero] = {op("/ConsultarNFSe", "consultarNota", kConsultaNotas), kRespostaNotas,
                                         {{"Nota", "901"}, {"NotaCodigo", "CV901"}}};
  l.CompletarConsulta = PeriodoDoNumero;
  TOutraOperacao seq{
      op("/Recepcionar", "consultarSequencialRps",
         "<ns1:ConsultaSeqRps xmlns:ns1=\"" + kNsLoteDSF + "\" xmlns:tipos=\"" + kNsTiposDSF +
             "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" + kNsLoteDSF +
             " http://localhost:8080/WsNFe2/xsd/ConsultaSeqRps.xsd\"><Cabecalho><CodCid>7107</CodCid><IMPrestador>12345678"
             "</IMPrestador><CPFCNPJRemetente>11222333000181</CPFCNPJRemetente><Versao>1</Versao></Cabecalho>"
             "</ns1:ConsultaSeqRps>"),
      {EmbrulhoISSDSF("consultarSequencialRps"),
       "<ns1:RetornoConsultaSeqRps xmlns:ns1=\"" + kNsLoteDSF + "\"><Cabecalho><CodCid>7107</CodCid><IMPrestador>12345678"
       "</IMPrestador><CPFCNPJRemetente>11222333000181</CPFCNPJRemetente><NroUltimoRps>41</NroUltimoRps></Cabecalho>"
       "</ns1:RetornoConsultaSeqRps>"},
      {{"NroUltimoRps", "41"}}};
  seq.Pedido.Assinaturas = 0;
  l.Operacoes[TOperacaoLinha::SeqRps] = seq;
  return l;
}

// Siat: ISSDSF's messages, an asynchronous batch by default, the message escaped in mensagemXml; no
// query by RPS.
TLinhaEsperada Siat() {
  auto op = [](const std::string& url, const std::string& elemento, const std::string& mensagem) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "", "xmlns:lot=\"" + kNsServicoDSF + "\"", "",
                             "<lot:" + elemento + "><mensagemXml>{MSG:esc}</mensagemXml></lot:" + elemento + ">",
                             mensagem, 1};
  };
  TLinhaEsperada l;
  l.Plataforma = "Siat";
  l.Versao = "1.00";
  l.Classe = "Siat";
  l.Emissao = op("/Recepcionar", "enviar", RaizDSF("ReqEnvioLoteRPS", "ReqEnvioLoteRPS.xsd"));
  l.Cancelamento = op("/CancelarNFSe", "cancelar", RaizDSF("ReqCancelamentoNFSe", "ReqCancelamentoNFSe.xsd"));
  l.Resposta.Modelo = EmbrulhoISSDSF("enviar");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = kSucessoEmissao;
  l.Resposta.Erros = kErrosEmissao;
  l.Resposta.CorrecaoE172 = "RPS 1";
  l.RespostaCancelamento = {EmbrulhoISSDSF("cancelar"), kCancelamento};
  l.Escrita = EscritaDSF();
  // The batch query names the protocol; its reply lists the batch's NFS-e.
  TOperacaoEsperada lote = op("/ConsultarLote", "consultarLote", RaizDSF("ReqConsultaLote", "ReqConsultaLote.xsd") +
                                                                     "<Versao>1</Versao><NumeroLote>4242</NumeroLote>"
                                                                     "</Cabecalho></ns1:ReqConsultaLote>");
  lote.Assinaturas = 0;
  l.Operacoes[TOperacaoLinha::Lote] = {
      lote,
      {EmbrulhoISSDSF("consultarLote"),
       "<ns1:RetornoConsultaLote xmlns:ns1=\"" + kNsLoteDSF + "\"><Cabecalho><Sucesso>true</Sucesso>"
       "<NumeroLote>4242</NumeroLote><DataEnvioLote>2024-05-13T10:20:30</DataEnvioLote></Cabecalho><ListaNFSe>"
       "<ConsultaNFSe><NumeroNFe>901</NumeroNFe><CodigoVerificacao>CV901</CodigoVerificacao><NumeroRPS>1</NumeroRPS>"
       "<SerieRPS>NF</SerieRPS><URLNotaFiscal>https://siat.example/nota?n=901&amp;c=CV901</URLNotaFiscal>"
       "</ConsultaNFSe></ListaNFSe></ns1:RetornoConsultaLote>"},
      {{"NumeroNota", "901"}, {"CodigoVerificacao", "CV901"}, {"Protocolo", "4242"}}};
  // ISSDSF's NFS-e query by the issue period.
  l.Operacoes[TOperacaoLinha::Numero] = {op("/ConsultarNFSe", "consultarNota", kConsultaNotas), kRespostaNotas,
                                         {{"Nota", "901"}, {"NotaCodigo", "CV901"}}};
  l.CompletarConsulta = PeriodoDoNumero;
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSDSF() { return {ISSDSF(), Siat()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSDSF)
