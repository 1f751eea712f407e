// SigISSWeb: the RPS written and read back, the returned invoice, the login and its token against the
// stand-in (kept only after a login that returned one, sent as received, no header without it), the
// emission's bytes in the encoding it declares, and the cancellation's path.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscal/datetime.h"
#include "fiscal/json.h"
#include "fiscal/testkit/golden.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class SigISSWebTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("SigISSWeb", "2.00");
    ASSERT_TRUE(nfse.Provider());
  }
  // The invoice of the list read from a text (the last one).
  const TNFSe& Ler(const std::string& xml) {
    EXPECT_TRUE(nfse.NotasFiscais().LoadFromString(xml));
    return nfse.NotasFiscais()[nfse.NotasFiscais().Count() - 1].NFSe();
  }
  static TInfCancelamento Cancelamento(const std::string& motivo, const std::string& serie = "A1") {
    TInfCancelamento c;
    c.NumeroNFSe = "901";
    c.SerieNFSe = serie;
    c.MotCancelamento = motivo;
    return c;
  }
};

TEST_F(SigISSWebTest, TheRpsReadsBackIntoAnEqualInvoice) {
  const TnfseSituacaoTributaria retencoes[] = {stRetencao, stRetidoForaMunicipio, stDevidoForaMunicipioNaoRetido,
                                               stNormal};
  for (const auto retido : retencoes) {
    nfse.NotasFiscais().Clear();
    TNotaFixture f{.IssRetido = retido, .CpfCnpjTomador = "11222333000181"};
    TNotaFiscal& nota = NovaNota(f);
    TNFSe& n = nota.NFSe();
    n.Servico.Valores.ValorPis = 8.13;
    n.Servico.Valores.AliquotaPis = 0.65;
    n.Servico.Valores.ValorDeducoes = 10;
    n.verAplic = "Pelruk";
    nota.GerarXML();
    const std::string rps = nota.XmlRps;
    EXPECT_NE(rps.find("<pessoa_destinatario>J</pessoa_destinatario>"), std::string::npos) << rps;

    const TNFSe& l = Ler(rps);
    EXPECT_TRUE(nfse.NotasFiscais()[nfse.NotasFiscais().Count() - 1].XmlNfse().empty()) << "read as an RPS";
    EXPECT_EQ(l.IdentificacaoRps.Numero, "1");
    EXPECT_EQ(l.IdentificacaoRps.Serie, "A1");
    EXPECT_EQ(l.DataEmissao, fiscal::EncodeDate(2024, 5, 13));
    EXPECT_EQ(l.Servico.Valores.IssRetido, retido);
    EXPECT_EQ(l.Servico.Discriminacao, f.Discriminacao);
    EXPECT_EQ(l.Servico.ItemListaServico, "14.01");
    EXPECT_DOUBLE_EQ(l.Servico.Valores.ValorServicos, n.Servico.Valores.ValorServicos);
    EXPECT_DOUBLE_EQ(l.Servico.Valores.ValorLiquidoNfse, n.Servico.Valores.ValorLiquidoNfse);
    EXPECT_DOUBLE_EQ(l.Servico.Valores.ValorDeducoes, 10);
    EXPECT_DOUBLE_EQ(l.Servico.Valores.BaseCalculo, 1250.50);
    EXPECT_DOUBLE_EQ(l.Servico.Valores.ValorPis, 8.13);
    EXPECT_DOUBLE_EQ(l.Servico.Valores.AliquotaPis, 0.65);
    EXPECT_DOUBLE_EQ(l.Servico.Valores.Aliquota, 5);
    EXPECT_EQ(l.Tomador.RazaoSocial, f.RazaoTomador);
    EXPECT_EQ(l.Tomador.IdentificacaoTomador.CpfCnpj, "11222333000181");
    EXPECT_EQ(l.Tomador.IdentificacaoTomador.Tipo, tpPJdoMunicipio);
    EXPECT_EQ(l.Tomador.Endereco.CEP, "01001000");
    EXPECT_EQ(l.Tomador.Contato.Telefone, "1133334444");
    EXPECT_EQ(l.verAplic, "Pelruk");
  }
}

// A taker without a tax number is abroad: none of its four identification elements is written.
TEST_F(SigISSWebTest, ATakerWithoutTaxNumberIsAbroad) {
  TNotaFiscal& nota = NovaNota({.CpfCnpjTomador = ""});
  nota.GerarXML();
  const std::string& x = nota.XmlRps;
  EXPECT_NE(x.find("<exterior_dest>1</exterior_dest>"), std::string::npos) << x;
  for (const char* tag : {"cnpj_cpf_destinatario", "pessoa_destinatario", "ie_destinatario", "im_destinatario"})
    EXPECT_EQ(x.find(tag), std::string::npos) << tag;
  EXPECT_NE(x.find("<forma_de_pagamento></forma_de_pagamento>"), std::string::npos) << x;
  EXPECT_EQ(Ler(x).Tomador.IdentificacaoTomador.Tipo, tpPJforaPais);
}

// The returned invoice: its kind by its elements (an RPS quoting "<numero_nf>" in its description
// stays an RPS), the provider's type by "J" exactly, the taker abroad by exterior_dest, the base from
// the base elements present.
TEST_F(SigISSWebTest, AReturnedInvoice) {
  const TNFSe& n = Ler(
      "<notafiscal><cnpj_cpf_prestador>11222333000181</cnpj_cpf_prestador><pessoa_prestador>j</pessoa_prestador>"
      "<exterior_dest>1</exterior_dest><cnpj_cpf_destinatario>11222333000181</cnpj_cpf_destinatario>"
      "<numero_nf>77</numero_nf><codigo>AB12</codigo><serie>E</serie><data_emissao>02/03/2024</data_emissao>"
      "<descricao>Linha 1;Linha 2</descricao><valor_nf>100,00</valor_nf><valor_pis>1,00</valor_pis>"
      "<valor_iss>5,00</valor_iss><bc_pis>100,00</bc_pis><rps>9</rps></notafiscal>");
  EXPECT_FALSE(nfse.NotasFiscais()[0].XmlNfse().empty()) << "read as an NFS-e";
  EXPECT_EQ(n.Numero, "77");
  EXPECT_EQ(n.CodigoVerificacao, "AB12");
  EXPECT_EQ(n.SeriePrestacao, "E");
  EXPECT_EQ(n.DataEmissao, fiscal::EncodeDate(2024, 3, 2));
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.Tipo, tpPF);
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, tpPJforaPais);
  EXPECT_EQ(n.Servico.Discriminacao, "Linha 1\r\nLinha 2");
  EXPECT_DOUBLE_EQ(n.Servico.Valores.BaseCalculo, 100);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.RetencoesFederais, 1);
  EXPECT_DOUBLE_EQ(n.ValoresNfse.ValorLiquidoNfse, 100);
  EXPECT_EQ(n.IdentificacaoRps.Numero, "9");

  TNotaFiscal& nota = NovaNota({.Discriminacao = "Cita <numero_nf>1</numero_nf> no texto"});
  nota.GerarXML();
  const TNFSe& rps = Ler(nota.XmlRps);
  EXPECT_TRUE(rps.Numero.empty());
  EXPECT_EQ(rps.Servico.Discriminacao, "Cita <numero_nf>1</numero_nf> no texto");
}

// An invoice numbered 0 is no NFS-e: the emission fails saying so.
TEST_F(SigISSWebTest, AnInvoiceNumberedZeroIssuedNothing) {
  server.SetDefaultReply(Resposta("<notafiscal><numero_nf>0</numero_nf><codigo>AB12</codigo><rps>1</rps></notafiscal>"));
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  EXPECT_EQ(Codigos(E.Erros), std::vector<std::string>{"X214"});
  EXPECT_FALSE(E.Sucesso);
}

// The invoice returned with the platform's errors inside it ("retorno" of the "notafiscal"): the
// emission fails with every error and no invoice is confirmed.
TEST_F(SigISSWebTest, ErrorsInsideTheReturnedInvoiceFailTheEmission) {
  server.SetDefaultReply(Resposta(
      "<notafiscal><numero_nf>901</numero_nf><codigo>CV901</codigo><rps>1</rps><retorno><erros><erro><codigo>E160"
      "</codigo><descricao>Lote inválido</descricao></erro><erro><codigo>E172</codigo><descricao>Alíquota inválida"
      "</descricao></erro></erros></retorno></notafiscal>"));
  auto& nota = NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  EXPECT_EQ(Codigos(E.Erros), (std::vector<std::string>{"E160", "E172"}));
  EXPECT_EQ(E.Erros[1].Descricao, "Alíquota inválida");
  EXPECT_FALSE(E.Sucesso);
  EXPECT_FALSE(nota.Confirmada);
  EXPECT_TRUE(nota.NFSe().Numero.empty());
  EXPECT_EQ(nfse.NotasFiscais().Count(), 1);
}

// The login: JSON in UTF-8 with the login's digits, to "rest/login" after the platform's base; the
// token kept only when one came and sent as received; no header before any login.
TEST_F(SigISSWebTest, TheLoginAndItsToken) {
  auto& emitente = nfse.Configuracoes().Geral().Emitente;
  emitente.WSUser = "123.456.789-09";
  emitente.WSSenha = "s\"nha-é";
  auto emitir = [&] {
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
    const auto p = Pedidos("/rest/nfes");
    return p.empty() ? std::string("<nothing sent>") : p.back().Header("Authorization");
  };
  server.SetDefaultReply(Resposta("<retorno/>"));
  EXPECT_EQ(emitir(), "");

  // A refused login: its errors, no token kept.
  server.SetReply("/Recepcionar/rest/login",
                  Resposta("<retorno><erros><erro><codigo>401</codigo><descricao>Login inválido</descricao></erro>"
                           "</erros></retorno>"));
  nfse.GerarToken();
  const auto& T = nfse.WebService().GerarToken;
  ASSERT_EQ(T.Erros.Count(), 1);
  EXPECT_EQ(T.Erros[0].Codigo, "401");
  EXPECT_EQ(T.Erros[0].Descricao, "Login inválido");
  EXPECT_FALSE(T.Sucesso);
  EXPECT_EQ(emitir(), "");

  // The platform's plain-text answer.
  server.SetReply("/Recepcionar/rest/login", Resposta("Bearer abc.DEF-123", 200, "text/plain"));
  server.ClearRequests();
  nfse.GerarToken();
  ASSERT_EQ(T.Erros.Count(), 0) << T.Erros[0].Codigo << " " << T.Erros[0].Descricao;
  EXPECT_TRUE(T.Sucesso);
  EXPECT_EQ(T.Token, "Bearer abc.DEF-123");
  const auto login = Pedidos("/rest/login");
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(login[0].method, "POST");
  EXPECT_EQ(login[0].path, "/Recepcionar/rest/login");
  EXPECT_EQ(login[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(login[0].Header("Authorization"), "");
  EXPECT_EQ(nlohmann::json::parse(login[0].body), (nlohmann::json{{"login", "12345678909"}, {"senha", "s\"nha-é"}}));
  EXPECT_EQ(emitir(), "Bearer abc.DEF-123");

  // A login reply that is neither a token nor errors keeps the token as it was.
  server.SetReply("/Recepcionar/rest/login", Resposta("<retorno/>"));
  nfse.GerarToken();
  ASSERT_EQ(T.Erros.Count(), 1);
  EXPECT_EQ(T.Erros[0].Codigo, "X213");
  EXPECT_EQ(emitir(), "Bearer abc.DEF-123");

  // Missing credentials stop before anything is sent.
  server.ClearRequests();
  emitente.WSUser.clear();
  nfse.GerarToken();
  ASSERT_EQ(T.Erros.Count(), 1);
  EXPECT_EQ(T.Erros[0].Codigo, "X119");
  EXPECT_TRUE(server.Requests().empty());
}

// The saved login never shows the password, also as JSON escapes it.
TEST_F(SigISSWebTest, TheSavedLoginHidesThePassword) {
  nfse.Configuracoes().Geral().Salvar = true;
  nfse.Configuracoes().WebServices().Salvar = true;
  server.SetDefaultReply(Resposta("Bearer t1", 200, "text/plain"));
  nfse.GerarToken();
  ASSERT_TRUE(nfse.WebService().GerarToken.Sucesso);
  const std::string json = fiscal::json(kSenha).dump();
  size_t arquivos = 0;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir))
    if (f.is_regular_file() && f.path().string().find("docs") != std::string::npos) {
      ++arquivos;
      const std::string texto = fiscal::testkit::ReadFile(f.path().string());
      EXPECT_EQ(texto.find(json.substr(1, json.size() - 2)), std::string::npos) << f.path();
      EXPECT_EQ(texto.find("Bearer t1"), std::string::npos) << f.path();
    }
  EXPECT_GT(arquivos, 0u);
}

// A long reply without markup is a message cut to a readable length (at a character's start); the
// whole reply is only in the saved reply file.
TEST_F(SigISSWebTest, ALongBareTextReplyIsCut) {
  nfse.Configuracoes().WebServices().Salvar = true;
  NovaNota();
  const std::string longo = "Falha " + std::string(999 - 6, 'y') + "\xc3\xa9" + std::string(300000, 'y');
  server.SetDefaultReply(Resposta(longo, 200, "text/plain"));
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_GE(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Descricao, "Falha " + std::string(999 - 6, 'y') + " [...]");
  EXPECT_FALSE(E.Sucesso);
  EXPECT_TRUE(ArquivoSalvoContem(longo));
}

// The emission's body is declared ISO-8859-1 and travels in it; a character outside it goes as a
// character reference. A reply with errors attaches nothing; two invoices send nothing.
TEST_F(SigISSWebTest, TheEmissionAsSent) {
  server.SetDefaultReply(Resposta("<retorno><erros><erro><codigo>E1</codigo><descricao>Recusada</descricao></erro>"
                                  "</erros></retorno>"));
  NovaNota({.Discriminacao = "Tela \xe2\x80\x93 nova"});
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  const auto p = Pedidos("/rest/nfes");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].path, "/GerarNFSe/rest/nfes");
  EXPECT_EQ(p[0].body.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><notafiscal>", 0), 0u);
  EXPECT_NE(p[0].body.find("Jos\xe9 da Silva"), std::string::npos);
  EXPECT_NE(p[0].body.find("Tela &#8211; nova"), std::string::npos);
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_FALSE(E.Sucesso);
  EXPECT_TRUE(nfse.NotasFiscais()[0].XmlNfse().empty());

  server.ClearRequests();
  NovaNota({.NumeroRps = "2"});
  nfse.Emitir("43", meAutomatico, false);
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X003");
  EXPECT_NE(E.Erros[0].Descricao.find("máximo de 1 RPS"), std::string::npos) << E.Erros[0].Descricao;
  EXPECT_NE(E.Erros[0].Descricao.find("Quantidade atual: 2"), std::string::npos) << E.Erros[0].Descricao;
  EXPECT_TRUE(server.Requests().empty());
}

// The reason goes percent-encoded as one step of the path: a "/" or "?" in it adds no step and no
// query. Without the series nothing is sent.
TEST_F(SigISSWebTest, TheCancellationPath) {
  server.SetDefaultReply(Resposta("<retorno><protocolo>P1</protocolo><codigoStatus>200</codigoStatus></retorno>"));
  nfse.CancelarNFSe(Cancelamento("troca/defeito? sim"));
  const auto& C = nfse.WebService().CancelaNFSe;
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
  EXPECT_TRUE(C.Sucesso);
  EXPECT_EQ(C.Protocolo, "P1");
  EXPECT_EQ(C.Situacao, "200");
  ASSERT_EQ(server.Requests().size(), 1u);
  const auto r = server.Requests().front();
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.path, "/CancelarNFSe/rest/nfes/cancela/901/serie/A1/motivo/troca/defeito? sim");
  EXPECT_EQ(r.query, "");
  EXPECT_TRUE(r.body.empty());

  server.ClearRequests();
  nfse.CancelarNFSe(Cancelamento("Erro", ""));
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X112");
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(SigISSWebTest, TaxSituationCodes) {
  auto& p = Provedor();
  EXPECT_EQ(p.TributacaoToStr(ttTributavelSN), "6");
  EXPECT_EQ(p.TributacaoDescricao(ttMEI), "9 - Micro Empreendedor Individual(MEI)");
  bool ok = true;
  EXPECT_EQ(p.StrToTributacao(ok, "8"), ttNaoTributavel);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.StrToTributacao(ok, "X"), ttIsentaISS);
  EXPECT_FALSE(ok);
}

}  // namespace
