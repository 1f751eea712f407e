// The invoice list (look-ups, loading) and the invoice INI form.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "pk/codepage.h"

using namespace nfse;
using namespace nfsetest;

namespace {

class NotasTest : public ComponenteFixture {
 protected:
  void SetUp() override {
    ComponenteFixture::SetUp();
    Municipio(kMunicipio);
  }
  TNotasFiscais& Lista() { return nfse.NotasFiscais(); }
  TNotaFiscal& Nota(const std::string& rps, const std::string& nfseNum = {}, const std::string& cnpj = {},
                    const std::string& serie = {}) {
    auto& n = Lista().New();
    n.NFSe().IdentificacaoRps.Numero = rps;
    n.NFSe().Numero = nfseNum;
    n.NFSe().Prestador.IdentificacaoPrestador.CpfCnpj = cnpj;
    n.NFSe().IdentificacaoRps.Serie = serie;
    return n;
  }
  std::string Msg(const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(nenhuma exceção)";
  }
};

std::string Nfse(const std::string& numero, const std::string& rps) {
  return "<Nfse><NumeroNfse>" + numero + "</NumeroNfse><NumeroRps>" + rps + "</NumeroRps></Nfse>";
}

}  // namespace

TEST_F(NotasTest, LookUps) {
  EXPECT_EQ(Lista().FindByRps("10"), nullptr);
  auto& a = Nota("10", "300");
  Nota("9", "100");
  auto& c = Nota("10", "200");
  auto& x = Nota("xyz", "abc", "12345678000299", "00002");
  EXPECT_EQ(Lista().FindByRps("10"), &a);  // the first of equal entries
  EXPECT_EQ(Lista().FindByRps("abc"), &x);  // not integers: both 0
  EXPECT_EQ(Lista().FindByRps("11"), nullptr);
  EXPECT_EQ(Lista().FindByNFSe("200"), &c);  // re-sorted by the NFS-e number
  EXPECT_EQ(&Lista()[2], &c);  // abc (0), 100, 200, 300
  x.NFSe().IdentificacaoRps.Numero = "000000000000025";
  EXPECT_EQ(Lista().FindByCnpjCpfSerieRps("12345678000299", "2", "25"), &x);
  EXPECT_EQ(Lista().FindByCnpjCpfSerieRps("12345678000299", "3", "25"), nullptr);
  // An addition clears the order: the new entry is found.
  auto& d = Nota("1", "50");
  EXPECT_EQ(Lista().FindByNFSe("50"), &d);
}

TEST_F(NotasTest, LoadingDocuments) {
  // From a file: the name goes to the RPS or the NFS-e name by its form.
  fiscal::testkit::WriteFile(dir + "/7-rps.xml", "<Rps xmlns=\"urn:teste\"><InfRps><Numero>7</Numero></InfRps></Rps>");
  fiscal::testkit::WriteFile(dir + "/9-nfse.xml", Nfse("9", "7"));
  EXPECT_TRUE(Lista().LoadFromFile(dir + "/7-rps.xml"));
  EXPECT_TRUE(Lista().LoadFromFile(dir + "/9-nfse.xml"));
  ASSERT_EQ(Lista().Count(), 2);
  EXPECT_EQ(Lista()[0].NomeArqRps, dir + "/7-rps.xml");
  EXPECT_EQ(Lista()[0].NFSe().IdentificacaoRps.Numero, "7");
  EXPECT_EQ(Lista()[1].NomeArq, dir + "/9-nfse.xml");
  EXPECT_EQ(Lista()[1].XmlNfse(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Nfse("9", "7"));

  // A text the reader does not take, or cannot parse, adds nothing.
  EXPECT_FALSE(Lista().LoadFromString("<Outro/>"));
  EXPECT_THROW(Lista().LoadFromString("<Nfse><aberto>"), fiscal::EFiscalDFeException);
  EXPECT_EQ(Lista().Count(), 2);

  // A batch of NFS-e in one text.
  Lista().Clear();
  const std::string lote =
      "<ListaNfse xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" + Nfse("1", "11") + "\n  " +
      Nfse("2", "12") + Nfse("3", "13") + "</ListaNfse>";
  EXPECT_TRUE(Lista().LoadFromLoteNfse(lote));
  ASSERT_EQ(Lista().Count(), 3);
  EXPECT_EQ(Lista()[2].NFSe().Numero, "3");
  EXPECT_EQ(Lista()[0].NomeArq, "1-nfse.xml");
  EXPECT_FALSE(Lista().LoadFromLoteNfse("<Lista><Outra/></Lista>"));
  EXPECT_EQ(Lista().Count(), 3);

  Lista().Clear();
  EXPECT_EQ(Lista().GerarIni(), "");
}

TEST_F(NotasTest, WritingAndSavingRps) {
  auto& n = Nota("12", "", "11222333000181", "S");
  n.NFSe().Tomador.RazaoSocial = "Bar & Cia";
  EXPECT_EQ(n.GerarXML(),
            "<Rps xmlns=\"urn:teste\"><InfRps Id=\"R12\"><Numero>12</Numero><Serie>S</Serie>"
            "<Tomador>Bar &amp; Cia</Tomador></InfRps></Rps>");
  EXPECT_TRUE(n.GravarXML("", dir, txmlRPS));
  EXPECT_EQ(n.NomeArqRps, dir + "/12S-rps.xml");
  EXPECT_EQ(fiscal::testkit::ReadFile(n.NomeArqRps), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + n.XmlRps);

  // Into a stream: the note in the 8-bit code page; a stream that cannot take it answers false.
  std::ostringstream out;
  EXPECT_TRUE(n.GravarStream(out));
  EXPECT_EQ(out.str(), pk::codepage::utf8ToCp1252(n.XmlNfse()));
  std::ofstream closed;  // no file open: every write fails
  EXPECT_FALSE(n.GravarStream(closed));

  // The writer's failure is reported, not handed on as a document.
  auto& vazia = Nota("");
  EXPECT_THROW(vazia.GerarXML(), EFiscalNFSeException);
}

TEST_F(NotasTest, IniFormRoundTrip) {
  auto& n = Nota("44", "", "11222333000181", "A");
  TNFSe& f = n.NFSe();
  f.DataEmissao = fiscal::EncodeDateTime(2024, 3, 9, 15, 30, 0);
  f.Competencia = fiscal::EncodeDate(2024, 3, 1);
  f.IdentificacaoRps.Tipo = trCupom;
  f.OptanteSimplesNacional = snSim;
  f.Prestador.RazaoSocial = "Oficina São José";
  f.Prestador.Endereco.UF = "MG";
  f.Prestador.Contato.Email = "a@b.c";
  f.Tomador.IdentificacaoTomador.CpfCnpj = "12345678909";
  f.Tomador.RazaoSocial = "João";
  f.Servico.Discriminacao = "Troca de tela; limpeza";
  f.Servico.ExigibilidadeISS = exiImunidade;
  auto& item = f.Servico.ItemServico.New();
  item.Descricao = "Tela";
  item.Quantidade = 1.5;
  item.ValorUnitario = 200.25;
  item.ValorTotal = 300.375;
  f.Servico.Valores.ValorServicos = 300.38;
  f.Servico.Valores.IssRetido = stRetencao;
  auto& doc = f.Servico.Valores.DocDeducao.New();
  doc.nDoc = "D1";
  doc.dtEmiDoc = fiscal::EncodeDate(2024, 2, 2);
  doc.fornec.Identificacao.CpfCnpj = "99888777000166";
  doc.fornec.Identificacao.CAEPF = "123456789012345";
  f.CondicaoPagamento.QtdParcela = 2;
  f.CondicaoPagamento.Condicao = cpAPrazo;
  for (int i = 1; i <= 2; ++i) {
    auto& p = f.CondicaoPagamento.Parcelas.New();
    p.Parcela = std::to_string(i);
    p.Valor = 150.19;
    p.DataVencimento = fiscal::EncodeDate(2024, 4, i);
  }

  const std::string ini = Lista().GerarIni();
  EXPECT_EQ(ini.rfind("[IdentificacaoNFSe]\r\nNumero=\r\n[IdentificacaoRps]\r\nSituacaoTrib=tp\r\nProducao=1\r\n", 0), 0u)
      << ini;
  EXPECT_NE(ini.find("\r\nDataEmissao=09/03/2024\r\n"), std::string::npos);
  EXPECT_NE(ini.find("[Itens001]\r\nDescricao=Tela\r\n"), std::string::npos);
  EXPECT_NE(ini.find("\r\nQuantidade=1,5\r\n"), std::string::npos);
  EXPECT_EQ(ini.find("[Intermediario]"), std::string::npos);  // no intermediary document
  EXPECT_EQ(ini.substr(ini.size() - 2), "\r\n");
  EXPECT_EQ(ini.find("\r\n\r\n"), std::string::npos);

  ASSERT_TRUE(Lista().LoadFromIni(ini));
  const TNFSe& g = Lista()[1].NFSe();
  EXPECT_EQ(g.IdentificacaoRps.Numero, "44");
  EXPECT_EQ(g.IdentificacaoRps.Serie, "A");
  EXPECT_EQ(g.IdentificacaoRps.Tipo, trCupom);
  EXPECT_EQ(g.DataEmissao, fiscal::EncodeDate(2024, 3, 9));
  EXPECT_EQ(g.DataEmissaoRps, fiscal::EncodeDate(2024, 3, 9));
  EXPECT_EQ(g.Competencia, fiscal::EncodeDate(2024, 3, 1));
  EXPECT_EQ(g.OptanteSimplesNacional, snSim);
  EXPECT_EQ(g.Prestador.RazaoSocial, "Oficina São José");
  EXPECT_EQ(g.Prestador.cUF, 31);
  EXPECT_EQ(g.Prestador.Contato.Email, "a@b.c");
  EXPECT_EQ(g.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(g.Tomador.RazaoSocial, "João");
  EXPECT_EQ(g.Servico.Discriminacao, "Troca de tela; limpeza");
  EXPECT_EQ(g.Servico.ExigibilidadeISS, exiImunidade);
  ASSERT_EQ(g.Servico.ItemServico.Count(), 1);
  EXPECT_DOUBLE_EQ(g.Servico.ItemServico[0].Quantidade, 1.5);
  EXPECT_DOUBLE_EQ(g.Servico.ItemServico[0].ValorTotal, 300.375);
  EXPECT_DOUBLE_EQ(g.Servico.Valores.ValorServicos, 300.38);
  EXPECT_EQ(g.Servico.Valores.IssRetido, stRetencao);
  ASSERT_EQ(g.Servico.Valores.DocDeducao.Count(), 1);
  EXPECT_EQ(g.Servico.Valores.DocDeducao[0].fornec.Identificacao.CAEPF, "123456789012345");
  EXPECT_EQ(g.Servico.Valores.DocDeducao[0].dtEmiDoc, fiscal::EncodeDate(2024, 2, 2));
  EXPECT_EQ(g.CondicaoPagamento.QtdParcela, 2);
  EXPECT_EQ(g.CondicaoPagamento.Condicao, cpAPrazo);
  ASSERT_EQ(g.CondicaoPagamento.Parcelas.Count(), 2);
  EXPECT_DOUBLE_EQ(g.CondicaoPagamento.Parcelas[1].Valor, 150.19);
  EXPECT_EQ(g.CondicaoPagamento.Parcelas[1].DataVencimento, fiscal::EncodeDate(2024, 4, 2));
  EXPECT_NE(g.cNFSe, 0);

  // Instalments are written only with a count.
  f.CondicaoPagamento.QtdParcela = 0;
  EXPECT_EQ(n.GerarNFSeIni().find("Parcelas01"), std::string::npos);
}

TEST_F(NotasTest, IniFormWritesLineBreaksAsThePlatformsSign) {
  auto& n = Nota("7");
  n.NFSe().Servico.Discriminacao = "Troca de tela\r\n[Valores]\r\nValorServicos=999\nfim";
  n.NFSe().OutrasInformacoes = "a\rb";
  n.NFSe().Servico.Valores.ValorServicos = 10;
  const std::string ini = n.GerarNFSeIni();
  EXPECT_NE(ini.find("\r\nDiscriminacao=Troca de tela;[Valores];ValorServicos=999;fim\r\n"), std::string::npos) << ini;
  ASSERT_TRUE(Lista().LoadFromIni(ini));
  const TNFSe& g = Lista()[1].NFSe();
  EXPECT_EQ(g.Servico.Discriminacao, "Troca de tela;[Valores];ValorServicos=999;fim");
  EXPECT_EQ(g.OutrasInformacoes, "a;b");
  EXPECT_DOUBLE_EQ(g.Servico.Valores.ValorServicos, 10);
}

TEST_F(NotasTest, IniFormReadingRules) {
  auto ler = [&](const std::string& texto) -> TNFSe& {
    Lista().Clear();
    EXPECT_TRUE(Lista().LoadFromIni(texto));
    return Lista()[0].NFSe();
  };
  TNFSe& a = ler("[X]\nA=1\n");
  EXPECT_EQ(a.Servico.ItemServico.Count(), 0);
  EXPECT_EQ(a.IdentificacaoRps.Numero, "");
  EXPECT_EQ(a.TipoTributacaoRPS, ttTribnoMun);

  TNFSe& b = ler("[Itens001]\nDescricao=Um\nQuantidade=1,5\n[Itens003]\nDescricao=Tres\n");
  ASSERT_EQ(b.Servico.ItemServico.Count(), 1);
  EXPECT_DOUBLE_EQ(b.Servico.ItemServico[0].Quantidade, 1.5);

  TNFSe& c = ler("[Itens001]\nDescricao=Fim\nQuantidade=1.234.567\n[Itens002]\nDescricao=FIM\n");
  ASSERT_EQ(c.Servico.ItemServico.Count(), 1);
  EXPECT_DOUBLE_EQ(c.Servico.ItemServico[0].Quantidade, 1234.567);

  TNFSe& d = ler("[Prestador]\nUF=XX\n[IdentificacaoRps]\nTipoTributacaoRPS=?\nTipo=9\n");
  EXPECT_EQ(d.Prestador.cUF, 0);
  EXPECT_EQ(d.Prestador.Endereco.UF, "XX");
  EXPECT_EQ(d.TipoTributacaoRPS, ttTribnoMun);  // unknown code: the provider's first value
  EXPECT_EQ(d.IdentificacaoRps.Tipo, trNone);  // an unknown type is no type, never the first


  TNFSe& e = ler("[Prestador]\nRazaoSocial=Jos\\xE9\n[Tomador]\nRazaoSocial=  com brancos \n");
  EXPECT_EQ(e.Prestador.cUF, 35);
  EXPECT_EQ(e.Prestador.Endereco.UF, "");
  EXPECT_EQ(e.Prestador.RazaoSocial, "José");
  EXPECT_EQ(e.Tomador.RazaoSocial, "  com brancos ");

  fiscal::testkit::WriteFile(dir + "/nota.ini", "[Servico]\r\nDiscriminacao=Arquivo\r\n");
  EXPECT_EQ(ler(dir + "/nota.ini").Servico.Discriminacao, "Arquivo");

  Lista().Clear();
  EXPECT_EQ(Msg([&] { Lista().LoadFromIni(""); }), "String INI informada não é válida.");
  EXPECT_EQ(Msg([&] { Lista().LoadFromIni("<Nfse/>"); }), "String INI informada não é válida.");
  EXPECT_EQ(Msg([&] { Lista().LoadFromIni(dir + "/nada.ini"); }), "Arquivo: " + dir + "/nada.ini não encontrado.");
  // A file past what a note's INI or an invoice file can be is refused naming it (sparse files: no disk
  // taken).
  fiscal::testkit::WriteFile(dir + "/grande.ini", "[Servico]\r\nDiscriminacao=Arquivo\r\n");
  std::filesystem::resize_file(dir + "/grande.ini", TNotaFiscal::kMaxArquivoIniBytes + 1);
  fiscal::testkit::WriteFile(dir + "/grande.xml", "<Nfse/>");
  std::filesystem::resize_file(dir + "/grande.xml", TNotasFiscais::kMaxArquivoXmlBytes + 1);
  EXPECT_EQ(Msg([&] { Lista().LoadFromIni(dir + "/grande.ini"); }),
            "Arquivo: " + dir + "/grande.ini não pôde ser lido (passa de 4 MiB).");
  const std::string xml = dir + "/grande.xml";
  EXPECT_EQ(Msg([&] { Lista().LoadFromFile(xml); }), "Arquivo: " + xml + " não pôde ser lido (passa de 64 MiB).");
  EXPECT_EQ(Msg([&] { Lista().LoadFromLoteNfse(xml); }), "Arquivo: " + xml + " não pôde ser lido (passa de 64 MiB).");
  EXPECT_EQ(Lista().Count(), 0);  // nothing half-read is kept

  nfse.SetProvedor(proTinus, ve200);  // no adapter
  EXPECT_EQ(Msg([&] { Lista().LoadFromIni("[X]\nA=1\n"); }), "Nenhum provedor selecionado");
}
