// SmarAPD 1.00: the password's digest, the "nfd" document (number rules, taker kind, withholding
// flag, lists), the letterhead lines of a returned NFS-e, reading the issued invoices of a batch, the
// link query, the reply forms and the cancellation.
#include <gtest/gtest.h>

#include <memory>

#include "proprio/SmarAPD.h"
#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNs = "http://webservices.sil.com/";

class SmarAPDTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    Municipio("SmarAPD", "1.00");
    ASSERT_TRUE(nfse.Provider());
  }
  static fiscal::testkit::CannedReply Retorno(const std::string& operacao, const std::string& conteudo) {
    return Resposta(Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"" + kNs + "\">" + conteudo + "</ns1:" + operacao +
                           "Response>"));
  }
  // An issued NFS-e as the batch query returns it.
  static std::string Tbnfd(const std::string& numero, const std::string& rps, const std::string& extra = {}) {
    return "<tbnfd><nfdok><NewDataSet><NOTA_FISCAL><NumeroNota>" + numero + "</NumeroNota><ChaveValidacao>CV" + numero +
           "</ChaveValidacao><DataEmissao>2024-05-13</DataEmissao><NumeroRps>" + rps + "</NumeroRps>" + extra +
           "</NOTA_FISCAL></NewDataSet></nfdok></tbnfd>";
  }
};

TEST(SmarAPDCredenciais, TheDigestOfThePasswordInUpperCase) {
  const std::string h = smarapd::HashSenha("segredo");
  EXPECT_EQ(h, smarapd::HashSenha("SeGreDo"));
  EXPECT_EQ(h, fiscal::CalcHash("SEGREDO", fiscal::TSSLDgst::dgstSHA1, fiscal::TSSLHashOutput::outBase64));
  EXPECT_EQ(h.size(), 28u);
  EXPECT_EQ(h.back(), '=');
  EXPECT_EQ(smarapd::HashSenha("ação"), smarapd::HashSenha("AÇÃO"));
  const std::string dados = smarapd::DadosUsuario("a&b", "x");
  EXPECT_EQ(dados.rfind("<cpfUsuario>a&amp;b</cpfUsuario><hashSenha>", 0), 0u);
  EXPECT_EQ(dados.find("<hashSenha>x<"), std::string::npos);
}

TEST(SmarAPDTimbre, TheLetterheadLinesTakenApart) {
  const auto t = smarapd::LerTimbre("Rua das Flores, 100 - Centro", "Prefeitura - Vitória - ES",
                                    "Inscrição Municipal: 12345 CPF/CNPJ: 11222333000181");
  EXPECT_EQ(t.Endereco, "Rua das Flores");
  EXPECT_EQ(t.Numero, "100");
  EXPECT_EQ(t.Bairro, "Centro");
  EXPECT_EQ(t.Municipio, "Vitória");
  EXPECT_EQ(t.UF, "ES");
  EXPECT_EQ(t.InscricaoMunicipal, "12345");
  EXPECT_EQ(t.CpfCnpj, "11222333000181");
  // Lines without their separators give what they can, nothing out of range.
  const auto v = smarapd::LerTimbre("Rua sem numero", "Vitoria", "CPF/CNPJ:");
  EXPECT_EQ(v.Endereco, "Rua sem numero");
  EXPECT_EQ(v.Numero, "");
  EXPECT_EQ(v.Municipio, "");
  EXPECT_EQ(v.CpfCnpj, "");
}

TEST_F(SmarAPDTest, TheDocumentsNumberTakerAndLists) {
  struct Caso {
    std::string numero, cpfCnpj, municipio;
    TnfseNaturezaOperacao natureza;
    TnfseSituacaoTributaria retido;
    std::string numeronfd, tppessoa, impostoretido;
    bool rt;
  };
  const Caso casos[] = {
      {"", "123.456.789-09", "3550308", no1, stNormal, "0", "F", "false", true},
      {"abc", "", "3550308", no1, stNenhum, "0", "J", "true", true},
      {"15", "12345678000195", "9999999", no400, stNormal, "15", "O", "i", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.numero + "/" + c.cpfCnpj);
    nfse.NotasFiscais().Clear();
    auto& nota = NovaNota({.IssRetido = c.retido, .CpfCnpjTomador = c.cpfCnpj, .MunicipioTomador = c.municipio});
    TNFSe& n = nota.NFSe();
    n.Numero = c.numero;
    n.NaturezaOperacao = c.natureza;
    auto& item = n.Servico.ItemServico.New();
    item.Quantidade = 1;
    item.ValorUnitario = 10;
    n.Servico.Valores.ValorPis = 1234.5;
    auto dp = Documento(nota);
  const auto& d = *dp;
    EXPECT_EQ(Texto(d, "numeronfd"), c.numeronfd);
    EXPECT_EQ(Texto(d, "tppessoa"), c.tppessoa);
    EXPECT_EQ(d.Root().FindAnyNs("tbservico").FindAnyNs("servico").FindAnyNs("impostoretido").Content(), c.impostoretido);
    EXPECT_EQ(d.Root().FindAnyNs("tbservico").FindAnyNs("servico").FindAnyNs("valorunitario").Content(), "10,0000");
    EXPECT_EQ(Texto(d, "pis"), "1234,50");
    EXPECT_EQ(d.Root().FindAnyNs("numerort") ? true : false, c.rt);
    EXPECT_EQ(Texto(d, "totaldeducoesconstrucao"), "(absent)");
  }

  // Eleven instalments: all written, one alert; no items: an empty service list.
  nfse.NotasFiscais().Clear();
  auto& nota = NovaNota();
  for (int i = 1; i <= 11; ++i) {
    auto& p = nota.NFSe().CondicaoPagamento.Parcelas.New();
    p.Parcela = std::to_string(i);
    p.Valor = 10;
    p.DataVencimento = fiscal::EncodeDate(2024, 6, i);
  }
  nota.NFSe().Competencia = 0;
  auto dp = Documento(nota);
  const auto& d = *dp;
  EXPECT_EQ(d.Root().FindAnyNs("tbfatura").FindAllAnyNs("fatura").size(), 11u);
  EXPECT_NE(nota.Alertas().find("Máximo 10"), std::string::npos) << nota.Alertas();
  // (An invoice of totals alone: its description and value as the one service.)
  EXPECT_EQ(d.Root().FindAnyNs("tbservico").Childs().size(), 1u);
  EXPECT_EQ(Texto(d, "fatorgerador"), "(absent)");
  // The saved RPS keeps its namespace; the batch's nfd has none of its own.
  EXPECT_NE(nota.XmlRps.find("<nfd xmlns=\"" + kNs + "\""), std::string::npos) << nota.XmlRps;
}

TEST_F(SmarAPDTest, ReadingTheIssuedInvoicesOfABatch) {
  // RPS 1 and 2 are in the list; 3 is not and comes in as a new invoice.
  NovaNota({.NumeroRps = "1"});
  NovaNota({.NumeroRps = "2"});
  const std::string itens =
      "<ITENS><Quantidade>1</Quantidade><Servico>Conserto</Servico><ValorTotal>100</ValorTotal><Aliquota>2</Aliquota>"
      "</ITENS><ITENS><Quantidade>1</Quantidade><Servico>Troca</Servico><ValorTotal>50</ValorTotal><Aliquota>5</Aliquota>"
      "</ITENS><SituacaoNf>Cancelada</SituacaoNf>"
      "<TimbreContribuinteLinha2>Rua A, 10 - Centro</TimbreContribuinteLinha2>";
  server.SetDefaultReply(Retorno("nfdSaida", "<return>" + Tbnfd("901", "1", itens) + Tbnfd("902", "3") +
                                                 Tbnfd("903", "2") + "<tbnfd><x/></tbnfd></return>"));
  nfse.ConsultarLoteRps("P42");
  const auto& L = nfse.WebService().ConsultaLoteRps;
  ASSERT_EQ(L.Erros.Count(), 0) << L.Erros[0].Descricao;
  EXPECT_EQ(L.NumeroNota, "903");
  ASSERT_EQ(nfse.NotasFiscais().Count(), 3);
  const TNFSe& a = nfse.NotasFiscais()[0].NFSe();
  EXPECT_EQ(a.Numero, "901");
  EXPECT_EQ(a.Servico.Valores.ValorServicos, 150);
  EXPECT_EQ(a.Servico.Valores.Aliquota, 5);
  EXPECT_DOUBLE_EQ(a.Servico.Valores.ValorIss, 7.5);
  EXPECT_EQ(a.Servico.Discriminacao, "Conserto;Troca");
  EXPECT_EQ(a.SituacaoNfse, snCancelado);
  EXPECT_EQ(a.NfseCancelamento.DataHora, a.DataEmissao);
  EXPECT_EQ(a.Prestador.Endereco.Bairro, "Centro");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().Numero, "903");
  EXPECT_EQ(nfse.NotasFiscais()[2].NFSe().Numero, "902");
  // The receipt number travels two "recibo" levels deep once the platform unescapes the body.
  const auto p = Pedidos().back();
  EXPECT_NE(p.CorpoSoap.find("<recibo>&lt;recibo&gt;&lt;codrecibo&gt;P42&lt;/codrecibo&gt;&lt;/recibo&gt;</recibo>"),
            std::string::npos)
      << p.CorpoSoap;
  EXPECT_NE(p.CorpoSoap.find("<inscricaoMunicipal>12345678</inscricaoMunicipal>"), std::string::npos);

  // A reply without any issued invoice.
  server.SetDefaultReply(Retorno("nfdSaida", "<return>Lote em processamento</return>"));
  nfse.ConsultarLoteRps("P42");
  ASSERT_EQ(nfse.WebService().ConsultaLoteRps.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().ConsultaLoteRps.Erros[0].Codigo, "X203");
  EXPECT_FALSE(nfse.WebService().ConsultaLoteRps.Sucesso);
}

TEST_F(SmarAPDTest, TheLinkQuery) {
  TInfConsultaLinkNFSe inf;
  inf.NumeroNFSe = "901";
  nfse.ConsultarLinkNFSe(inf);
  ASSERT_EQ(nfse.WebService().ConsultaLinkNFSe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().ConsultaLinkNFSe.Erros[0].Codigo, "X112");
  EXPECT_TRUE(Pedidos().empty());

  inf.SerieNFSe = "1";
  server.SetDefaultReply(Retorno("urlNfd", "<return><util><urlAutenticidade>https://nfse.example/v?n=901&amp;chave="
                                           "AbCdEfGhIjKlMnO</urlAutenticidade></util></return>"));
  nfse.ConsultarLinkNFSe(inf);
  const auto& R = nfse.WebService().ConsultaLinkNFSe;
  ASSERT_EQ(R.Erros.Count(), 0) << R.Erros[0].Descricao;
  EXPECT_EQ(R.ArquivoEnvio, "<codigoMunicipio>3550308</codigoMunicipio><numeroNfd>901</numeroNfd><serieNfd>1</serieNfd>"
                            "<inscricaoMunicipal>12345678</inscricaoMunicipal>");
  EXPECT_EQ(R.Link, "https://nfse.example/v?n=901&chave=AbCdEfGhIjKlMnO");
  EXPECT_EQ(R.Protocolo, "AbCdEfGhIjKl");
  // No credentials, the message as it stands.
  const auto p = Pedidos().back();
  EXPECT_EQ(p.CorpoSoap, "<sil:urlNfd xmlns:sil=\"" + kNs + "\">" + R.ArquivoEnvio + "</sil:urlNfd>");
}

TEST_F(SmarAPDTest, ReplyFormsAndTheCancellation) {
  struct Caso {
    std::string retorno;
    bool sucesso;
    std::vector<std::string> codigos;
  };
  const Caso casos[] = {
      // "N" in the receipt: no success even without messages (the template's reading error says why).
      {"<return><nfd><recibo><codrecibo>P1</codrecibo><Sucesso>N</Sucesso></recibo></nfd></return>", false, {"X999"}},
      // Any other text there: success; a message beside the receipt is the platform's, said beside the
      // batch it holds (asked next), not its refusal.
      {"<return><nfd><recibo><codrecibo>P1</codrecibo><Sucesso>S</Sucesso></recibo></nfd></return>", true, {}},
      {"<return><Codigo>A1</Codigo><Descricao>Aviso</Descricao></return><return><nfd><recibo><codrecibo>P1</codrecibo>"
       "<Sucesso>S</Sucesso></recibo></nfd></return>", true, {}},
      // "Erro:" anywhere in a return: an error without code, whatever else it holds.
      {"<return><Codigo>9</Codigo><Descricao>x</Descricao><return>Erro: lote recusado</return></return>", false, {""}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.retorno);
    nfse.NotasFiscais().Clear();
    NovaNota();
    server.SetDefaultReply(Retorno("nfdEntrada", c.retorno));
    nfse.Emitir("42", meAutomatico, false);
    const auto& E = nfse.WebService().Emite;
    EXPECT_EQ(E.Sucesso, c.sucesso);
    ASSERT_EQ(E.Erros.Count(), static_cast<int>(c.codigos.size()));
    for (size_t i = 0; i < c.codigos.size(); ++i) EXPECT_EQ(E.Erros[static_cast<int>(i)].Codigo, c.codigos[i]);
  }
  EXPECT_EQ(nfse.WebService().Emite.Erros[0].Descricao, "Erro: lote recusado");

  // An RPS text holding "&amp;" reaches the platform escaped whole ("&amp;amp;").
  const auto corpo = Pedidos().back().CorpoSoap;
  EXPECT_NE(corpo.find("José da Silva &amp;amp; Filhos"), std::string::npos) << corpo.substr(0, 600);

  // A cancellation without reason sends nothing; one with reason names the day of sending.
  const size_t antes = Pedidos().size();
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  nfse.CancelarNFSe(canc);
  ASSERT_EQ(nfse.WebService().CancelaNFSe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().CancelaNFSe.Erros[0].Codigo, "X110");
  EXPECT_EQ(Pedidos().size(), antes);
  canc.MotCancelamento = "Erro & digitação";
  server.SetDefaultReply(Retorno("nfdEntradaCancelar", "<return>Cancelada</return>"));
  nfse.CancelarNFSe(canc);
  const auto& X = nfse.WebService().CancelaNFSe;
  ASSERT_EQ(X.Erros.Count(), 0) << X.Erros[0].Descricao;
  EXPECT_TRUE(X.Sucesso);
  // The platform's text without a code beside that success is a message all the same: not cancelled.
  server.SetDefaultReply(Retorno("nfdEntradaCancelar", "<return>Cancelada</return><return><Descricao>NFS-e não "
                                                       "localizada</Descricao></return>"));
  nfse.CancelarNFSe(canc);
  EXPECT_FALSE(X.Sucesso);
  ASSERT_EQ(X.Erros.Count(), 1);
  EXPECT_EQ(X.Erros[0].Descricao, "NFS-e não localizada");
  EXPECT_NE(X.ArquivoEnvio.find("<motivocancelamento>Erro &amp; digitacao</motivocancelamento><datacancelamento>" +
                                fiscal::FormatDateTime("dd/mm/yyyy", fiscal::Now()) + "</datacancelamento>"),
            std::string::npos)
      << X.ArquivoEnvio;
}

}  // namespace
