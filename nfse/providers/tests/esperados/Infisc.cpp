// The expected rows of Infisc, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

const std::string kNsInfisc = "http://ws.pc.gif.com.br/";

// ------------------------------------------------------------------------------ Infisc 1.00 and 1.01

// The platform's own messages, each with the version attribute "1.0" and the issuer's CNPJ, sent as
// they stand inside the operation's request element (the platform's namespace the envelope's default
// one), with an empty action. The batch holds the NFS-e documents; 1.01 signs its messages. There is no
// query by RPS; the cancellation goes by the access key with the cancellation code as "motivo".
TLinhaEsperada InfiscProprio(const std::string& versao) {
  const bool v101 = versao == "1.01";
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& mensagem) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "", "xmlns=\"" + kNsInfisc + "\"", "",
                             "<" + elemento + ">{MSG}</" + elemento + ">", mensagem, v101 ? 1u : 0u};
  };
  TLinhaEsperada l;
  l.Plataforma = "Infisc";
  l.Versao = versao;
  l.Classe = v101 ? "Infisc101" : "Infisc";
  l.Emissao = op("/Recepcionar", "enviarLoteNotasRequest",
                 "<envioLote versao=\"1.0\"><CNPJ>11222333000181</CNPJ><dhTrans>");
  l.Cancelamento = op("/CancelarNFSe", "cancelarNotaFiscalRequest",
                      "<pedCancelaNFSe versao=\"1.0\"><CNPJ>11222333000181</CNPJ><chvAcessoNFS-e>"
                      "43112223330001810001000000901000000901</chvAcessoNFS-e><motivo>1</motivo>");
  // The reply document comes escaped inside the operation's result.
  auto embrulho = [](const std::string& operacao) {
    return adaptadortest::Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"" + kNsInfisc + "\"><return>{DOC:esc}</return></ns2:" +
                                 operacao + "Response>");
  };
  l.Resposta.Modelo = embrulho("enviarLoteNotas");
  l.Resposta.Assincrona = true;
  l.Resposta.ReciboNoLote = true;
  l.Resposta.Sucesso = "<confirmaLote><cLote>P42</cLote><dhRecbto>2024-05-13 12:31:00</dhRecbto><sit>100</sit></confirmaLote>";
  // The platform's messages carry no code and no correction.
  l.Resposta.Erros = "<confirmaLote><cLote>P42</cLote><sit>200</sit><motivos><mot>Lote inválido</mot>"
                     "<mot>Alíquota inválida</mot></motivos></confirmaLote>";
  l.Resposta.CodigosErro = {"", ""};
  l.Resposta.CorrecaoE172 = "";
  l.RespostaCancelamento = {embrulho("cancelarNotaFiscal"),
                            "<resCancelaNFSe><sit>100</sit><nProt>77</nProt><dhRecbto>2024-05-13 12:40:00</dhRecbto>"
                            "</resCancelaNFSe>"};
  // The document: the invoice's reference (state code -1 for a provider without a state, CNPJ, no model,
  // series 000, number 000000000, code 000000000), the taker by CPF, the totals with "." and two places,
  // and for the fixture invoice, which has no items, one of its description.
  l.Escrita = {{"Id/refNF", "-111222333000181000000000000000000000"},
               {"TomS/CPF", "12345678909"},
               {"TomS/xNome", "José da Silva & Filhos <Consertos>"},
               {"total/vtNF", "1250.50"},
               {"infNFSe/det/nItem", "1"}};
  if (v101) {
    l.Escrita.push_back({"prest/CNPJ", "11222333000181"});
    l.Escrita.push_back({"Id/cancelada", "N"});
    l.Escrita.push_back({"infAdicLT", "3550308"});
    l.Escrita.push_back({"Id/natOp", std::nullopt, false});
  } else {
    l.Escrita.push_back({"emit/CNPJ", "11222333000181"});
    l.Escrita.push_back({"Id/anulada", "N"});
    l.Escrita.push_back({"total/vReemb", "0.00"});
    l.Escrita.push_back({"infAdicLT", std::nullopt, false});
  }
  // The batch query by the batch's number; its reply the access key and situation of each NFS-e.
  const std::string cabeca = " versao=\"1.0\"><CNPJ>11222333000181</CNPJ>";
  l.Operacoes[TOperacaoLinha::Lote] = {
      op("/ConsultarLote", "obterCriticaLoteRequest", "<pedidoStatusLote" + cabeca + "<cLote>42</cLote>"),
      {embrulho("obterCriticaLote"),
       "<resultadoLote><cLote>42</cLote><dhRecbto>2024-05-13 12:31:00</dhRecbto><sit>100</sit><NFS-e>"
       "<chvAcessoNFSe>43112223330001810001000000901000000901</chvAcessoNFSe><sit>100</sit></NFS-e></resultadoLote>"},
      {{"NumeroLote", "42"}, {"Situacao", "100"}}};
  // The range and the period: the numbers, and the dates where 1.01 is asked for a period (1.00
  // sends the dates only without numbers); the access key alone on the emission's address (no address
  // of its own is given). Each reply holds the NFS-e documents.
  const std::string nfse = "<NFS-e><infNFSe versao=\"1.1\"><Id><cNFS-e>77</cNFS-e><mod>98</mod><serie>S</serie>"
                           "<nNFS-e>901</nNFS-e><dEmi>2024-05-13</dEmi><hEmi>10:20</hEmi><cancelada>N</cancelada></Id>"
                           "<prest><CNPJ>11222333000181</CNPJ><xNome>Oficina Exemplo</xNome></prest><TomS><CPF>"
                           "12345678909</CPF><xNome>José da Silva</xNome></TomS></infNFSe></NFS-e>";
  const std::string faixa = "<pedidoLoteNFSe" + cabeca + "<notaInicial>901</notaInicial><notaFinal>905</notaFinal>";
  const TRespostaOperacao lista = {embrulho("obterLoteNotaFiscal"), "<resPedidoLoteNFSe>" + nfse + "</resPedidoLoteNFSe>"};
  l.Operacoes[TOperacaoLinha::Faixa] = {
      op("/ConsultarNFSePorFaixa", "obterLoteNotaFiscalRequest", faixa + (v101 ? "" : "</pedidoLoteNFSe>")),
      lista, {{"Nota", "901"}}};
  l.Operacoes[TOperacaoLinha::Periodo] = {
      op("/ConsultarNFSePorFaixa", "obterLoteNotaFiscalRequest",
         faixa + (v101 ? "<emissaoInicial>2024-05-01</emissaoInicial><emissaoFinal>2024-05-31</emissaoFinal>"
                       : "</pedidoLoteNFSe>")),
      lista, {{"Nota", "901"}}};
  l.Operacoes[TOperacaoLinha::Chave] = {
      op("/Recepcionar", "obterNotaFiscalRequest",
         "<pedidoNFSe" + cabeca + "<chvAcessoNFS-e>43112223330001810001000000901000000901</chvAcessoNFS-e>"),
      {embrulho("obterNotaFiscal"), "<resPedidoNFSe>" + nfse + "</resPedidoNFSe>"},
      {{"Nota", "901"}}};
  return l;
}

// ------------------------------------------------------------------------------ Infisc 2.01 and 2.03

// ABRASF version 2 with the header and the message nested as XML in the pair, inside request elements
// named after the operation in the ABRASF service namespace (the envelope's default), empty action.
// 2.01: no namespace anywhere and a fixed header; 2.03: the ABRASF service namespace on the messages.
TLinhaEsperada InfiscAbrasf(const std::string& versao) {
  const bool v203 = versao == "2.03";
  const std::string ns = v203 ? " xmlns=\"" + kNsServico + "\"" : "";
  const std::string cabecalho = v203 ? CabecalhoAbrasf("2.03", kNsServico)
                                     : "<cabecalho versao=\"2.01\"><versaoDados>2.01</versaoDados></cabecalho>";
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& mensagem, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "", "xmlns=\"" + kNsServico + "\"", "",
                             "<" + elemento + "><nfseCabecMsg>" + cabecalho + "</nfseCabecMsg><nfseDadosMsg>{MSG}"
                             "</nfseDadosMsg></" + elemento + ">",
                             mensagem, assinaturas};
  };
  TLinhaEsperada l;
  l.Plataforma = "Infisc";
  l.Versao = versao;
  l.Classe = v203 ? "Infisc203" : "Infisc201";
  // The RPS and the batch signed; the query by RPS and the cancellation signed.
  l.Emissao = op("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono",
                 "<EnviarLoteRpsSincronoEnvio" + ns + "><LoteRps Id=\"Lote_42\" versao=\"" + versao +
                     "\"><NumeroLote>42</NumeroLote>",
                 2);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRps", "<ConsultarNfseRpsEnvio" + ns + "><IdentificacaoRps>", 1);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse", "<CancelarNfseEnvio" + ns + "><Pedido>", 1);
  auto embrulho = [](const std::string& operacao) {
    return adaptadortest::Soap11("<" + operacao + "Response xmlns=\"" + kNsServico + "\"><outputXML>{DOC:esc}</outputXML></" +
                                 operacao + "Response>");
  };
  l.Resposta.Modelo = embrulho("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {embrulho("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {embrulho("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations alike, the range query named "ConsultarNfseFaixa": every query signed, the
  // substitution its cancellation request only.
  OperacoesV2(
      l, kNsV2, kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(UrlV2(o), NomeV2(o, "ConsultarNfseFaixa"), "<" + raiz + ns + ">" + resto, 1);
      },
      [&](TOperacaoLinha o) { return embrulho(NomeV2(o, "ConsultarNfseFaixa")); });
  l.Escrita = EscritaV2();
  // 2.01 always writes the taker's country; 2.03 the ABRASF default.
  l.Escrita.push_back({"Tomador/Endereco/CodigoPais", v203 ? std::optional<std::string>() : std::string("1058"), !v203});
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasInfisc() {
  return {InfiscProprio("1.00"), InfiscProprio("1.01"), InfiscAbrasf("2.01"), InfiscAbrasf("2.03")};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasInfisc)
