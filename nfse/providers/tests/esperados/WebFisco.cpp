// The expected rows of WebFisco and of the platforms on its service (Facundo, FGMaiss, PriMax), from
// the platforms' description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

const std::string kDeclaracoes =
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";

// The issuer's credentials at the head of every query and cancellation, each typed xsd:string.
std::string CredenciaisWebFisco() {
  return "<usuario xsi:type=\"xsd:string\">{USER}</usuario><pass xsi:type=\"xsd:string\">{PASS}</pass>"
         "<prf xsi:type=\"xsd:string\">46.395.000/0001-39</prf><usr xsi:type=\"xsd:string\">11222333000181</usr>";
}

// One RPS per call ("EnvNfe"), the queries and the cancellation as flat messages, each the SOAP body
// itself; the action is the platform's address and service path, the emission's path that of the
// homologation test service (the rows run in homologation). Nothing signed.
TLinhaEsperada LinhaWebFisco(const std::string& plataforma, const std::string& base) {
  auto op = [&](const std::string& url, const std::string& acao, const std::string& mensagem) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, base + acao, kDeclaracoes, "", "{MSG}", mensagem, 0};
  };
  TLinhaEsperada l;
  l.Plataforma = plataforma;
  l.Versao = "1.00";
  l.Classe = plataforma;
  // The test issuers the platform gives the municipality for homologation.
  l.Params = "CNPJTesteOptante:11.111.111/1111-11|CNPJTesteNaoOptante:22.222.222/2222-22";
  // Homologation: the zero prefecture CNPJ and the platform's test issuer.
  l.Emissao = op("/GerarNFSe", "wsnfe_teste_homologacao.php/EnvNfe",
                 "<EnvNfe><usuario xsi:type=\"xsd:string\">{USER}</usuario><pass xsi:type=\"xsd:string\">{PASS}</pass>"
                 "<prf xsi:type=\"xsd:string\">00.000.000/0000-00</prf>");
  l.Consulta = op("/ConsultarNFSeRps", "wsnfeconsultaxml.php/ConsultaNfe",
                  "<ConsultaNfe>" + CredenciaisWebFisco() + "<ctr xsi:type=\"xsd:string\">1</ctr><tipo xsi:type=\"xsd:string\">2</tipo>");
  // The cancellation names RPS 1: by the RPS number, kind 2 (the NFS-e number is not sent).
  l.Cancelamento = op("/CancelarNFSe", "wsnfecancela.php/CancelaNfe",
                      "<CancelaNfe>" + CredenciaisWebFisco() + "<ctr xsi:type=\"xsd:string\">1</ctr>"
                      "<tipo xsi:type=\"xsd:string\">2</tipo><obs xsi:type=\"xsd:string\">Erro de digitacao</obs>");
  // The reply: the "item" element under "return".
  auto embrulho = [](const std::string& operacao) {
    return adaptadortest::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"urn:" + operacao +
                                 "\"><return>{DOC}</return></ns1:" + operacao + "Response>");
  };
  l.Resposta.Modelo = embrulho("EnvNfe");
  l.Resposta.SoSituacao = true;
  l.Resposta.AnexaNota = false;
  l.Resposta.Sucesso = "<item><okk>OK</okk></item>";
  l.Resposta.Erros = "<item><okk>Lote inválido</okk><okk>Alíquota inválida</okk></item>";
  l.Resposta.CodigosErro = {"", ""};
  l.Resposta.CorrecaoE172 = "";
  l.RespostaConsulta = {embrulho("ConsultaNfe"),
                        "<item><okk>OK</okk><nfenumero>901</nfenumero><nfedata>2024-05-13</nfedata>"
                        "<nfehora>12:30:00</nfehora><nfeautenticacao>CV901</nfeautenticacao><nfestatus>NAO</nfestatus>"
                        "<nfenumerorps>1</nfenumerorps><nfevalor>1250.50</nfevalor></item>"};
  // The cancellation's reply is the cancelled NFS-e's address alone, in "okk": nothing in it is said to
  // name the note, so it is the note asked for that it cancels.
  l.RespostaCancelamento = {embrulho("CancelaNfe"),
                            "<item><okk>https://nfe.example.com.br/nfe.php?k=A7F3&amp;t=2</okk></item>"};
  l.RespostaCancelamento.SemNota = "the reply is only the cancelled note's link (\"okk\"); it names no note";
  // The document: the taker's name escaped, the service value and the empty item and invoice fields.
  l.Escrita = {{"cnpjn", "José da Silva & Filhos <Consertos>"},
               {"usr", "22.222.222/2222-22"},
               {"ret", "NAO"},
               {"val", "1250.50"},
               {"val4", "0.00"},
               {"item4", ""},
               {"f12v", ""},
               {"sslimite", "NAO"},
               {"descoutros", ""},
               {"iteser1", ""}};
  // The NFS-e by number: the query by RPS's message naming the NFS-e (kind 1), read as its reply.
  // No substitution.
  l.Operacoes[TOperacaoLinha::Numero] = {
      op("/ConsultarNFSe", "wsnfeconsultaxml.php/ConsultaNfe",
         "<ConsultaNfe>" + CredenciaisWebFisco() + "<ctr xsi:type=\"xsd:string\">901</ctr><tipo xsi:type=\"xsd:string\">1</tipo>"),
      l.RespostaConsulta,
      {{"NumeroNota", "901"}, {"CodigoVerificacao", "CV901"}, {"Nota", "901"}}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasWebFisco() {
  return {LinhaWebFisco("WebFisco", "https://www.webfiscotecnologia.com.br/issqn/wservice/"),
          LinhaWebFisco("Facundo", "https://www.facundo.com.br/issqn/wservice/"),
          LinhaWebFisco("FGMaiss", "https://www.fgmaiss.com.br:443/issqn/wservice/"),
          LinhaWebFisco("PriMax", "https://www.primax.com.br/issqn/wservice/")};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasWebFisco)
