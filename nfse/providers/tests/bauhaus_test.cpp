// Bauhaus: the RPS document written and read back, the platform's NFS-e document, the key in the
// Authorization header and the queries' numbers percent-encoded, the platform's error and its test
// environment, and what stops a request before it is sent.
#include <gtest/gtest.h>

#include "fiscal/datetime.h"
#include "fiscal/json.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class BauhausTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("Bauhaus", "1.00");
    ASSERT_TRUE(nfse.Provider());
  }
  static fiscal::testkit::CannedReply Json(const std::string& corpo) {
    return Resposta(corpo, 200, "application/json; charset=utf-8");
  }
  fiscal::json Documento(TNotaFiscal& nota) {
    nota.GerarXML();
    return fiscal::json::parse(nota.XmlRps);
  }
};

TEST_F(BauhausTest, TheRpsDocumentAndItsReadingBack) {
  auto& nota = NovaNota({.NumeroRps = "15", .SerieRps = "2", .IssRetido = stRetencao});
  TNFSe& n = nota.NFSe();
  n.Prestador.Endereco.CodigoMunicipio = "3550308";
  n.Tomador.IdentificacaoTomador.Tipo = tpPF;
  n.OutrasInformacoes = "Linha 1;Linha 2 \"aspas\"";
  n.Servico.Valores.ValorPis = 10.25;
  n.Servico.Valores.ValorLiquidoNfse = 1177.97;
  n.ValorCredito = 3.5;
  auto& item = n.Servico.ItemServico.New();
  item.Unidade = "HR";
  item.Quantidade = 2.5;
  item.Descricao = "Mão de obra & peças";
  item.ValorUnitario = 40.1;
  const fiscal::json d = Documento(nota)["DadosNota"];
  // Members in the platform's order, numbers as numbers, every value escaped by the JSON writer.
  std::vector<std::string> membros;
  for (const auto& [k, v] : d.items()) membros.push_back(k);
  EXPECT_EQ(membros, (std::vector<std::string>{"MunicipioPrestacao", "NaturezaOperacao", "IssRetido", "Observacoes",
                                               "Atividade", "Prestador", "Tomador", "Rps", "Servicos", "Valores"}));
  EXPECT_EQ(d["MunicipioPrestacao"], 3550308);
  EXPECT_EQ(d["IssRetido"], "S");
  EXPECT_EQ(d["Rps"], fiscal::json::parse(R"({"Numero":15,"Serie":2,"Tipo":1,"DataEmissao":"2024-05-13"})"));
  EXPECT_EQ(d["Tomador"]["TipoPessoa"], "F");
  EXPECT_EQ(d["Tomador"]["RazaoSocial"], "José da Silva & Filhos <Consertos>");
  EXPECT_EQ(d["Tomador"]["Endereco"]["Cep"], 1001000);
  EXPECT_EQ(d["Valores"]["ValorOutrasDeducoes"], 0);
  EXPECT_EQ(d["Valores"]["ValorTotalNota"], d["Valores"]["ValorLiquidoNota"]);
  EXPECT_EQ(d["Servicos"][0]["Quantidade"], 2.5);

  TNFSe lida;
  ASSERT_TRUE(LerRps(nota.XmlRps, lida));
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(lida.IdentificacaoRps.Serie, "2");
  EXPECT_EQ(lida.DataEmissaoRps, fiscal::EncodeDate(2024, 5, 13));
  EXPECT_EQ(lida.NaturezaOperacao, n.NaturezaOperacao);
  EXPECT_EQ(lida.Servico.CodigoMunicipio, "3550308");
  EXPECT_EQ(lida.Servico.CodigoTributacaoMunicipio, n.Servico.CodigoTributacaoMunicipio);
  EXPECT_EQ(lida.Servico.CodigoCnae, n.Servico.CodigoCnae);
  EXPECT_EQ(lida.OutrasInformacoes, "Linha 1\r\nLinha 2 \"aspas\"");
  EXPECT_EQ(lida.Prestador.IdentificacaoPrestador.InscricaoMunicipal, kInscMun);
  const auto& t = lida.Tomador;
  EXPECT_EQ(t.RazaoSocial, n.Tomador.RazaoSocial);  // accents and markup characters kept
  EXPECT_EQ(t.IdentificacaoTomador.CpfCnpj, n.Tomador.IdentificacaoTomador.CpfCnpj);
  EXPECT_EQ(t.IdentificacaoTomador.Tipo, tpPF);
  EXPECT_EQ(t.Endereco.Endereco, n.Tomador.Endereco.Endereco);
  EXPECT_EQ(t.Endereco.CodigoMunicipio, "3550308");
  EXPECT_EQ(t.Endereco.CEP, "01001000");  // the zero the number lost
  EXPECT_EQ(t.Endereco.UF, "SP");
  EXPECT_EQ(t.Contato.Email, n.Tomador.Contato.Email);
  const auto& v = lida.Servico.Valores;
  EXPECT_EQ(v.IssRetido, stRetencao);
  EXPECT_DOUBLE_EQ(v.ValorServicos, 1250.50);
  EXPECT_DOUBLE_EQ(v.ValorIss, 62.53);
  EXPECT_DOUBLE_EQ(v.Aliquota, 5);
  EXPECT_DOUBLE_EQ(v.ValorPis, 10.25);
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 10.25);
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 1240.25);  // the retained ISS is no part of the document
  EXPECT_DOUBLE_EQ(lida.ValorCredito, 3.5);
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 1);
  EXPECT_EQ(lida.Servico.ItemServico[0].Unidade, "HR");
  EXPECT_EQ(lida.Servico.ItemServico[0].Descricao, "Mão de obra & peças");
  EXPECT_DOUBLE_EQ(lida.Servico.ItemServico[0].ValorTotal, 100.25);
}

TEST_F(BauhausTest, WhatTheDocumentWritesForEachCase) {
  struct Caso {
    std::string rps;
    TTipoPessoa tipo;
    TnfseSituacaoTributaria retido;
    long long numero;
    const char* pessoa;
    const char* iss;
  };
  const Caso casos[] = {
      {"12", tpPJforaPais, stSubstituicao, 12, "E", "N"},
      {"A12", tpPFNaoIdentificada, stNormal, 0, "J", "N"},
      {"007", tpPJdoMunicipio, stRetencao, 7, "J", "S"},
  };
  for (const auto& c : casos) {
    nfse.NotasFiscais().Clear();
    auto& nota = NovaNota({.NumeroRps = c.rps, .IssRetido = c.retido});
    nota.NFSe().Tomador.IdentificacaoTomador.Tipo = c.tipo;
    nota.NFSe().Servico.ItemServico.Clear();
    const fiscal::json d = Documento(nota)["DadosNota"];
    EXPECT_EQ(d["Rps"]["Numero"], c.numero) << c.rps;
    EXPECT_EQ(d["Rps"]["Tipo"], 1);
    EXPECT_EQ(d["Tomador"]["TipoPessoa"], c.pessoa) << c.rps;
    EXPECT_EQ(d["IssRetido"], c.iss) << c.rps;
    // Empty values are written all the same.
    EXPECT_EQ(d["Observacoes"], "");
    // The invoice, of totals alone, goes as one service: its description and value.
    ASSERT_EQ(d["Servicos"].size(), 1u) << c.rps;
    EXPECT_EQ(d["Servicos"][0]["Descricao"], nota.NFSe().Servico.Discriminacao);
    EXPECT_EQ(d["Servicos"][0]["Quantidade"], 1);
  }
}

TEST_F(BauhausTest, ThePlatformsNFSeDocument) {
  const std::string nfseDoc = R"({"DadosNfse":{"NumeroNfse":77,"CodigoValidacao":"AB12","MunicipioPrestacao":3550308,)"
                              R"("LinkNfse":"https://x.example/n?a=1&amp;b=2","DataEmissao":"2024-05-13T14:05:09",)"
                              R"("Competencia":"2024-05-01","SituacaoNfse":"-2","Motivo":"Duplicada",)"
                              R"("Cancelamento":{"Data":"2024-05-20"},"IssRetido":"N","Observacoes":"a;b",)"
                              R"("Prestador":{"RazaoSocial":"Oficina Ltda","Cnpj":"1.222.333/0001-81",)"
                              R"("Endereco":{"Municipio":35308,"Cep":1001000}},)"
                              R"("Tomador":{"TipoPessoa":"J","NrDocumento":"1234567890123","RazaoSocial":"Cliente",)"
                              R"("Endereco":{"Municipio":3550308}},"Rps":{"Numero":5,"Serie":1,"DataEmissao":"2024-05-12"},)"
                              R"("Valores":{"ValorServicos":100,"ValorInss":11,"DescontoIncondicionado":4},)"
                              R"("Servicos":[{"Unidade":"UN","Descricao":"x","Quantidade":2,"ValorUnitario":1.23456}]}})";
  TNFSe m;
  TtpXML tipo;
  std::string tratado;
  ASSERT_TRUE(Provedor().LerXML(nfseDoc, m, tipo, tratado));
  EXPECT_EQ(tipo, txmlNFSe);
  EXPECT_EQ(m.Numero, "77");
  EXPECT_EQ(m.CodigoVerificacao, "AB12");
  EXPECT_EQ(m.Link, "https://x.example/n?a=1&b=2");
  EXPECT_EQ(fiscal::FormatDateTime("yyyy-mm-dd hh:nn:ss", m.DataEmissao), "2024-05-13 14:05:09");
  EXPECT_EQ(m.SituacaoNfse, snCancelado);
  EXPECT_EQ(m.MotivoCancelamento, "Duplicada");
  EXPECT_EQ(m.OutrasInformacoes, "a\r\nb");
  EXPECT_EQ(m.Prestador.IdentificacaoPrestador.CpfCnpj, "01222333000181");
  // A municipality code of five digits: the state's two, then the town's padded to five.
  EXPECT_EQ(m.Prestador.Endereco.CodigoMunicipio, "3500308");
  EXPECT_EQ(m.Tomador.IdentificacaoTomador.CpfCnpj, "01234567890123");
  EXPECT_EQ(m.Tomador.IdentificacaoTomador.Tipo, tpPJforaMunicipio);
  EXPECT_EQ(m.IdentificacaoRps.Numero, "5");
  EXPECT_EQ(m.SeriePrestacao, "1");
  EXPECT_DOUBLE_EQ(m.Servico.Valores.ValorLiquidoNfse, 85);
  EXPECT_DOUBLE_EQ(m.Servico.Valores.ValorTotalNotaFiscal, 96);
  ASSERT_EQ(m.Servico.ItemServico.Count(), 1);
  EXPECT_DOUBLE_EQ(m.Servico.ItemServico[0].ValorUnitario, 1.2346);
  EXPECT_DOUBLE_EQ(m.Servico.ItemServico[0].ValorTotal, 2.4692);

  // A CPF written with dots and a hyphen; the platform's cancelled code as the queries give it ("2").
  std::string outro = nfseDoc;
  const std::string pj = R"("TipoPessoa":"J","NrDocumento":"1234567890123")";
  outro.replace(outro.find(pj), pj.size(), R"("TipoPessoa":"F","NrDocumento":"123.456.789-09")");
  outro.replace(outro.find("\"-2\""), 4, "\"2\"");
  TNFSe o;
  ASSERT_TRUE(Provedor().LerXML(outro, o, tipo, tratado));
  EXPECT_EQ(o.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(o.Tomador.IdentificacaoTomador.Tipo, tpPF);
  EXPECT_EQ(o.SituacaoNfse, snCancelado);

  // The kind is the document's top member, not a word in a text.
  const std::string rps = R"({"DadosNota":{"Observacoes":"veja DadosNfse","Rps":{"Numero":3}}})";
  TNFSe r;
  ASSERT_TRUE(Provedor().LerXML(rps, r, tipo, tratado));
  EXPECT_EQ(tipo, txmlRPS);
  EXPECT_EQ(r.IdentificacaoRps.Numero, "3");
  EXPECT_THROW(Provedor().LerXML("", r, tipo, tratado), std::exception);
}

TEST_F(BauhausTest, TheKeyTravelsInTheHeaderAndQueryValuesAreEncoded) {
  auto& ws = nfse.WebService();
  server.SetDefaultReply(Json(R"({"DadosNfse":{"NumeroNfse":901,"CodigoValidacao":"CV901","SituacaoNfse":"2",)"
                              R"("Cancelamento":{"Data":"2024-05-20"},"Rps":{"Numero":7}}})"));
  NovaNota({.NumeroRps = "7"});
  nfse.ConsultarNFSePorRps("7 A&b=c", "1", "1");
  auto p = server.Requests().back();
  EXPECT_EQ(p.method, "GET");
  EXPECT_EQ(p.path, "/ConsultarNFSeRps");
  EXPECT_EQ(p.query, "NumeroRps=7%20A%26b%3Dc");
  EXPECT_EQ(p.body, "");
  EXPECT_EQ(p.Header("Authorization"), kChaveAutoriz);  // as given, no scheme word
  const auto& C = ws.ConsultaNFSeporRps;
  // Read whole; a cancelled NFS-e numbers no note (X219).
  EXPECT_EQ(Codigos(C.Erros), std::vector<std::string>{"X219"});
  EXPECT_EQ(C.DescSituacao, "Cancelada");
  EXPECT_EQ(C.DataCanc, fiscal::EncodeDate(2024, 5, 20));
  // The NFS-e goes to the invoice of its RPS.
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");

  nfse.ConsultarNFSePorNumero("90/1");
  p = server.Requests().back();
  EXPECT_EQ(p.method, "GET");
  EXPECT_EQ(p.query, "NumeroNfse=90%2F1");
  EXPECT_EQ(p.Header("Authorization"), kChaveAutoriz);

  // The emission and the cancellation post their JSON with the key too.
  server.SetDefaultReply(Json(R"({"DadosNfse":{"Numero":901}})"));
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.MotCancelamento = "Valor \"errado\" \\ de novo";
  nfse.CancelarNFSe(canc);
  p = server.Requests().back();
  EXPECT_EQ(p.method, "POST");
  EXPECT_EQ(fiscal::json::parse(p.body)["DadosNota"]["Cancelamento"]["Motivo"], "Valor \"errado\" \\ de novo");
  EXPECT_EQ(p.Header("Authorization"), kChaveAutoriz);
  EXPECT_TRUE(ws.CancelaNFSe.Sucesso);
}

TEST_F(BauhausTest, ThePlatformsErrorAndItsTestEnvironment) {
  const auto& E = nfse.WebService().Emite;
  auto emitir = [&](const std::string& corpo) {
    server.SetDefaultReply(Json(corpo));
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
  };
  emitir(R"({"Message":{"Code":"HTTP-401-x","Message":"Não autorizado","MessageDev":"chave",)"
         R"("Detail":"Confira a chave","DetailDev":"","DetailError":["primeiro","segundo"]}})");
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "401");
  EXPECT_EQ(E.Erros[0].Descricao, "Não autorizado\rchave");
  EXPECT_EQ(E.Erros[0].Correcao, "Confira a chave\r\rsegundo\rprimeiro");
  EXPECT_FALSE(E.Sucesso);

  // The platform's test environment issues a number that is no NFS-e.
  emitir(R"({"DadosNfse":{"Numero":55,"Mensagem":"NOTA EMITIDA EM AMBIENTE DE TESTE"}})");
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X999");
  EXPECT_EQ(E.Erros[0].Descricao, "NOTA EMITIDA EM AMBIENTE DE TESTE");
  EXPECT_EQ(E.NumeroNota, "");
  EXPECT_EQ(E.DescSituacao, "ATENÇÃO! AMBIENTE DE TESTE PARA VALIDAÇÃO DE INTEGRAÇÃO.");
  EXPECT_FALSE(E.Sucesso);

  // The platform's doubled brace is repaired before reading; a reply without the NFS-e issued nothing.
  emitir(R"({"DadosNfse":{"Numero":"56"}"})");
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
  EXPECT_EQ(E.NumeroNota, "56");
  emitir(R"({"Outro":1})");
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X203");
  EXPECT_FALSE(E.Sucesso);
  // An NFS-e without a usable number issued nothing.
  for (const char* corpo : {R"({"DadosNfse":{}})", R"({"DadosNfse":{"NumeroNfse":""}})", R"({"DadosNfse":{"Numero":0}})"}) {
    SCOPED_TRACE(corpo);
    emitir(corpo);
    EXPECT_EQ(Codigos(E.Erros), std::vector<std::string>{"X214"});
    EXPECT_FALSE(E.Sucesso);
  }
}

TEST_F(BauhausTest, WhatStopsARequestBeforeItIsSent) {
  auto& ws = nfse.WebService();
  const size_t antes = server.Requests().size();
  nfse.ConsultarNFSePorRps("", "1", "1");
  EXPECT_EQ(ws.ConsultaNFSeporRps.Erros[0].Codigo, "X102");
  nfse.ConsultarNFSePorNumero("");
  EXPECT_EQ(ws.ConsultaNFSe.Erros[0].Codigo, "X108");
  TInfCancelamento canc;
  canc.MotCancelamento = "x";
  nfse.CancelarNFSe(canc);
  EXPECT_EQ(ws.CancelaNFSe.Erros[0].Codigo, "X108");
  canc.NumeroNFSe = "901";
  canc.MotCancelamento.clear();
  nfse.CancelarNFSe(canc);
  EXPECT_EQ(ws.CancelaNFSe.Erros[0].Codigo, "X110");
  EXPECT_EQ(server.Requests().size(), antes);
}

}  // namespace
