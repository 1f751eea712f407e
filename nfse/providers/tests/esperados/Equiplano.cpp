// The expected rows of Equiplano, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

const std::string kNsEquiplano = "http://www.equiplano.com.br/esnfs";
const std::string kNsServicoEquiplano = "http://services.enfsws.es";

// Six SOAP 1.2 operations "ser:<operation>" holding the layout version and the message escaped, the
// action "urn:" + the operation in the content type; every message signed (whole: no Id) and validated
// against the platform's schemas; the taxpayer named by registration, CNPJ and the platform's
// municipality number.
TLinhaEsperada Equiplano() {
  auto op = [](const std::string& url, const std::string& operacao, const std::string& mensagem) {
    return TOperacaoEsperada{url, "application/soap+xml;action=\"urn:" + operacao + "\"", false, "urn:" + operacao,
                             "xmlns:ser=\"" + kNsServicoEquiplano + "\"", "",
                             "<ser:" + operacao + "><ser:nrVersaoXml>1</ser:nrVersaoXml><ser:xml>{MSG:esc}</ser:xml></ser:" +
                                 operacao + ">",
                             mensagem, 1};
  };
  const std::string es = " xmlns:es=\"" + kNsEquiplano + "\"";
  const std::string prestador =
      "<prestador><nrInscricaoMunicipal>12345678</nrInscricaoMunicipal><cnpj>11222333000181</cnpj>"
      "<idEntidade>23</idEntidade></prestador>";
  TLinhaEsperada l;
  l.Plataforma = "Equiplano";
  l.Versao = "1.00";
  l.Classe = "Equiplano";
  l.Params = "CodigoCidade:23";
  // The platform's schemas want an emitter number of digits and the taker's country, which the
  // fixture invoice (series A1, no country name) lacks: the validation against them is in the
  // platform's own test, with an invoice the platform takes.
  l.Emissao = op("/Recepcionar", "esRecepcionarLoteRps",
                 "<es:enviarLoteRpsEnvio" + es +
                     "><lote><nrLote>42</nrLote><qtRps>1</qtRps><nrVersaoXml>1</nrVersaoXml><prestador>"
                     "<nrCnpj>11222333000181</nrCnpj><nrInscricaoMunicipal>12345678</nrInscricaoMunicipal>"
                     "<isOptanteSimplesNacional>2</isOptanteSimplesNacional><idEntidade>23</idEntidade></prestador>"
                     "<listaRps><rps><nrRps>1</nrRps>");
  // The series the platform wants is always 1.
  l.Consulta = op("/ConsultarNFSeRps", "esConsultarNfsePorRps",
                  "<es:esConsultarNfsePorRpsEnvio" + es + "><rps><nrRps>1</nrRps><nrEmissorRps>1</nrEmissorRps></rps>" +
                      prestador);
  l.Cancelamento = op("/CancelarNFSe", "esCancelarNfse",
                      "<es:esCancelarNfseEnvio" + es + ">" + prestador +
                          "<nrNfse>901</nrNfse><dsMotivoCancelamento>Erro de digitacao</dsMotivoCancelamento>");
  // The reply document comes escaped inside "return", in a SOAP 1.2 envelope.
  auto embrulho = [](const std::string& operacao) {
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><ns1:" + operacao +
           "Response xmlns:ns1=\"" + kNsServicoEquiplano + "\"><return>{DOC:esc}</return></ns1:" + operacao +
           "Response></soap:Body></soap:Envelope>";
  };
  const std::string ns = " xmlns=\"" + kNsEquiplano + "\"";
  l.Resposta.Modelo = embrulho("esRecepcionarLoteRps");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = "<esEnviarLoteRpsResposta" + ns +
                       "><protocolo><nrLote>42</nrLote><dtRecebimento>2024-05-13T12:31:00</dtRecebimento>"
                       "<nrProtocolo>P42</nrProtocolo></protocolo></esEnviarLoteRpsResposta>";
  l.Resposta.Erros = "<esEnviarLoteRpsResposta" + ns +
                     "><mensagemRetorno><listaErros><erro><cdMensagem>E160</cdMensagem><dsMensagem>Lote inválido"
                     "</dsMensagem></erro><erro><cdMensagem>E172</cdMensagem><dsMensagem>Alíquota inválida</dsMensagem>"
                     "</erro></listaErros></mensagemRetorno></esEnviarLoteRpsResposta>";
  l.Resposta.CorrecaoE172 = "";
  l.RespostaConsulta = {embrulho("esConsultarNfsePorRps"),
                        "<esConsultarNfsePorRpsResposta" + ns +
                            "><nfse><nrNfse>901</nrNfse><cdAutenticacao>CV901</cdAutenticacao><dtEmissaoNfs>"
                            "2024-05-13T12:31:00</dtEmissaoNfs><nrRps>1</nrRps></nfse></esConsultarNfsePorRpsResposta>"};
  l.RespostaCancelamento = {embrulho("esCancelarNfse"),
                            "<esCancelarNfseResposta" + ns +
                                "><sucesso>true</sucesso><dtCancelamento>2024-05-13T12:40:00</dtCancelamento>"
                                "</esCancelarNfseResposta>"};
  // The RPS: its number, series, date and time, nature, retention code, the taker by CPF, one service
  // from the totals (item 14, sub-item 1), amounts with "." and two places.
  l.Escrita = {{"rps/nrEmissorRps", "A1"},
               {"rps/dtEmissaoRps", "2024-05-13T12:30:15"},
               {"rps/tpTributacao", "1"},
               {"rps/isIssRetido", "2"},
               {"tomador/documento/nrDocumento", "12345678909"},
               {"tomador/documento/tpDocumento", "1"},
               {"tomador/nmTomador", "José da Silva & Filhos <Consertos>"},
               {"servico/nrServicoItem", "14"},
               {"servico/nrServicoSubItem", "1"},
               {"servico/vlServico", "1250.50"},
               {"servico/deducao", std::nullopt, false},
               {"rps/vlTotalRps", "1250.50"},
               {"retencoes/vlIss", "0.00"},
               {"rps/vlDesconto", std::nullopt, false}};
  // The further operations, each signed: the batch's situation and its NFS-e by the protocol (the batch
  // number only without one), the NFS-e by number. No substitution.
  const std::string nfse = "<nfse><nrNfse>901</nrNfse><cdAutenticacao>CV901</cdAutenticacao><dtEmissaoNfs>"
                           "2024-05-13T12:31:00</dtEmissaoNfs><nrRps>1</nrRps></nfse>";
  auto outra = [&](const std::string& url, const std::string& operacao, const std::string& raiz,
                   const std::string& resto, const std::string& resposta,
                   std::vector<std::pair<std::string, std::string>> leitura) {
    return TOutraOperacao{op(url, operacao, "<es:" + raiz + "Envio" + es + ">" + prestador + resto),
                          {embrulho(operacao), "<" + raiz + "Resposta" + ns + ">" + resposta + "</" + raiz + "Resposta>"},
                          std::move(leitura)};
  };
  l.Operacoes[TOperacaoLinha::Situacao] =
      outra("/ConsultarSituacao", "esConsultarSituacaoLoteRps", "esConsultarSituacaoLoteRps",
            "<nrProtocolo>4242</nrProtocolo>", "<nrLoteRps>42</nrLoteRps><stLote>3</stLote>",
            {{"NumeroLote", "42"}, {"Situacao", "3"}});
  l.Operacoes[TOperacaoLinha::Lote] =
      outra("/ConsultarLote", "esConsultarLoteRps", "esConsultarLoteRps", "<nrProtocolo>4242</nrProtocolo>", nfse,
            {{"NumeroNota", "901"}, {"CodigoVerificacao", "CV901"}});
  l.Operacoes[TOperacaoLinha::Numero] =
      outra("/ConsultarNFSe", "esConsultarNfse", "esConsultarNfse", "<nrNfse>901</nrNfse>",
            "<listaNfse>" + nfse + "</listaNfse>", {{"Nota", "901"}, {"NotaCodigo", "CV901"}});
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasEquiplano() { return {Equiplano()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasEquiplano)
