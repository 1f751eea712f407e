// The expected rows of SmarAPD, from the platform's description.
#include <cctype>

#include "../esperados.h"
#include "fiscal/codec.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

const std::string kNsSmarAPD = "http://webservices.sil.com/";

// ------------------------------------------------------------------------------ SmarAPD 1.00

// The credentials of every request but the link query: the user's CPF and the Base64 SHA-1 digest of
// the password in upper case (the password itself never travels).
std::string CredenciaisSmarAPD() {
  std::string senha = adaptadortest::kSenha;
  for (char& c : senha) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "<cpfUsuario>{USER}</cpfUsuario><hashSenha>" +
         fiscal::CalcHash(senha, fiscal::TSSLDgst::dgstSHA1, fiscal::TSSLHashOutput::outBase64) + "</hashSenha>";
}

// The own layout: the batch "tbnfd" of "nfd" documents and the cancellation, each escaped inside the
// platform's element (prefix sil) with the credentials, an empty action, both signed. No query by RPS.
TLinhaEsperada SmarAPD100() {
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& mensagem) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "", "", "",
                             "<sil:" + elemento + " xmlns:sil=\"" + kNsSmarAPD + "\">" + CredenciaisSmarAPD() +
                                 "<nfd>{MSG:esc}</nfd></sil:" + elemento + ">",
                             mensagem, 1};
  };
  TLinhaEsperada l;
  l.Plataforma = "SmarAPD";
  l.Versao = "1.00";
  l.Classe = "SmarAPD";
  // An RPS without NFS-e number: numeronfd 0, the platform's series and nature of operation.
  l.Emissao = op("/Recepcionar", "nfdEntrada",
                 "<tbnfd><nfd><numeronfd>0</numeronfd><codseriedocumento>A1</codseriedocumento>"
                 "<codnaturezaoperacao>1</codnaturezaoperacao><codigocidade>3</codigocidade>"
                 "<inscricaomunicipalemissor>12345678</inscricaomunicipalemissor><dataemissao>13/05/2024</dataemissao>");
  l.Cancelamento = op("/CancelarNFSe", "nfdEntradaCancelar",
                      "<nfd><inscricaomunicipalemissor>12345678</inscricaomunicipalemissor><numeronf>901</numeronf>"
                      "<motivocancelamento>Erro de digitacao</motivocancelamento><datacancelamento>");
  // The reply: the operation's response element holding the platform's "return" elements.
  auto embrulho = [](const std::string& operacao) {
    return adaptadortest::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"" + kNsSmarAPD + "\">{DOC}</ns1:" + operacao +
                                 "Response>");
  };
  l.Resposta.Modelo = embrulho("nfdEntrada");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = "<return><nfd><recibo><codrecibo>P42</codrecibo><datahora>13/05/2024</datahora>"
                       "<Sucesso>S</Sucesso></recibo></nfd></return>";
  l.Resposta.Erros = "<return><Codigo>E160</Codigo><Descricao>Lote inválido</Descricao></return>"
                     "<return><Codigo>E172</Codigo><Descricao>Alíquota inválida</Descricao></return>";
  l.Resposta.CorrecaoE172 = "";
  l.RespostaCancelamento = {embrulho("nfdEntradaCancelar"), "<return>Cancelamento realizado</return>"};
  // The document: the taker, the rates with a decimal comma, the RPS's own number, series and date
  // (no NFS-e number yet) and the month of the competence.
  l.Escrita = {{"razaotomador", "José da Silva & Filhos <Consertos>"},
               {"tppessoa", "F"},
               {"pis", "0,00"},
               {"tributadonomunicipio", "true"},
               {"numerort", "1"},
               {"dataemissaort", "13/05/2024"},
               {"fatorgerador", "052024"},
               {"tbfatura", std::nullopt, false},
               {"faxtomador", std::nullopt, false}};
  // The batch by its receipt, escaped with the credentials and the registration, unsigned; its reply
  // one "tbnfd" per NFS-e.
  TOperacaoEsperada lote = op("/ConsultarLote", "nfdSaida", "<recibo><codrecibo>4242</codrecibo></recibo>");
  fiscal::ReplaceAll(lote.Corpo, "<nfd>{MSG:esc}</nfd>", "<inscricaoMunicipal>12345678</inscricaoMunicipal><recibo>{MSG:esc}</recibo>");
  lote.Assinaturas = 0;
  l.Operacoes[TOperacaoLinha::Lote] = {
      lote,
      {embrulho("nfdSaida"),
       "<return><tbnfd><nfdok><NewDataSet><NOTA_FISCAL><NumeroNota>901</NumeroNota><NumeroRps>1</NumeroRps>"
       "<ChaveValidacao>CV901</ChaveValidacao></NOTA_FISCAL></NewDataSet></nfdok></tbnfd></return>"},
      {{"NumeroNota", "901"}, {"Nota", "901"}}};
  // The authenticity link (the key in it, whatever its case, is the protocol): the municipality, the NFS-e's number and series and the registration as
  // they stand, with no credentials, on the reception's address (none of its own is given).
  l.Operacoes[TOperacaoLinha::Link] = {
      {"/Recepcionar", "text/xml; charset=utf-8", true, "", "", "",
       "<sil:urlNfd xmlns:sil=\"" + kNsSmarAPD + "\">{MSG}</sil:urlNfd>",
       "<codigoMunicipio>3550308</codigoMunicipio><numeroNfd>901</numeroNfd><serieNfd>A1</serieNfd>"
       "<inscricaoMunicipal>12345678</inscricaoMunicipal>",
       0},
      {embrulho("urlNfd"),
       "<return><util><urlAutenticidade>https://nfse.smarapd.example/autenticidade?nfd=901&amp;chave=AbCdEf123456xyz"
       "</urlAutenticidade></util></return>"},
      {{"Link", "https://nfse.smarapd.example/autenticidade?nfd=901&chave=AbCdEf123456xyz"}, {"Protocolo", "AbCdEf123456"}}};
  return l;
}

// ------------------------------------------------------------------------------ SmarAPD 2.03 and 2.04

// 2.03: the message alone in CDATA inside "xml" of the lower-case operation element, empty action, the
// reply under "return"; the batch, the query by RPS and the cancellation signed (no URI), the RPS not.
TLinhaEsperada SmarAPD203() {
  auto op = [](const std::string& url, const std::string& elemento, const std::string& mensagem, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "", "xmlns:nfse=\"" + kNsServico + "\"", "",
                             "<nfse:" + elemento + "><xml>{MSG:cdata}</xml></nfse:" + elemento + ">", mensagem,
                             assinaturas};
  };
  TLinhaEsperada l;
  l.Plataforma = "SmarAPD";
  l.Versao = "2.03";
  l.Classe = "SmarAPD203";
  // The RPS and the cancellation request are signed whole (no URI), each alone, before a substitution
  // goes around them.
  l.Assinados = AssinadosSubstituicaoSemId;
  l.Schemas = {"abrasf-v2/2.03", {}};
  l.Emissao = op("/RecepcionarSincrono", "recepcionarLoteRpsSincrono", LoteSincronoV2("2.03"), 1);
  l.Consulta = op("/ConsultarNFSeRps", "consultarNfsePorRps", kConsultaRpsV2, 1);
  l.Cancelamento = op("/CancelarNFSe", "cancelarNfse", "<CancelarNfseEnvio xmlns=\"" + kNsV2 + "\"><Pedido>", 1);
  auto embrulho = [](const std::string& operacao) {
    return adaptadortest::Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"" + kNsServico + "\"><return>{DOC:esc}</return></ns2:" +
                                 operacao + "Response>");
  };
  l.Resposta.Modelo = embrulho("recepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {embrulho("consultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {embrulho("cancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The rate always written, with two places.
  l.Escrita = EscritaV2();
  l.Escrita.push_back({"Valores/Aliquota", "5.00"});
  // The further operations in the same form; the substitution carries the signed cancellation request
  // and the signed RPS.
  OperacoesV2PorNome(
      l, kNsV2, kOperacoesV2,
      [&](const std::string& url, const std::string& nome, const std::string& msg, size_t assinaturas) {
        return op(url, Minuscula(nome), msg, assinaturas);
      },
      [&](const std::string& nome) { return embrulho(Minuscula(nome)); }, 2);
  return l;
}

// 2.04: the standard escaped pair with the ABRASF header of 2.04 and an action per operation; the
// taker group named TomadorServico, the provider's group in the batch, the RPS and the batch signed.
TLinhaEsperada SmarAPD204() {
  TLinhaEsperada l;
  l.Plataforma = "SmarAPD";
  l.Versao = "2.04";
  l.Classe = "SmarAPD204";
  l.Schemas = {"abrasf-v2/2.04", {}};
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/", "2.04",
                             LoteSincronoV2("2.04") + "<Prestador>", 2);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.04", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.04", CancelamentoV2(kNsV2), 1);
  auto embrulho = [](const std::string& operacao) {
    return adaptadortest::Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"" + kNsServico +
                                 "\"><outputXML>{DOC:esc}</outputXML></ns2:" + operacao + "Response>");
  };
  l.Resposta.Modelo = embrulho("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {embrulho("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {embrulho("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.push_back({"Valores/Aliquota", "5.00"});
  l.Escrita.push_back({"TomadorServico/Endereco/CodigoPais", std::nullopt, false});
  // The further operations over the standard binding; the substitution carries the signed cancellation
  // request and the signed RPS.
  OperacoesABRASFPadrao(l, "2.04", embrulho, {{TOperacaoLinha::Substituicao, 2}});
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSmarAPD() { return {SmarAPD100(), SmarAPD203(), SmarAPD204()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSmarAPD)
