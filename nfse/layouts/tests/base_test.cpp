// The writer and reader bases: typed nodes and their alerts, item codes, rates, ids, the reader's
// text treatment, typed reading, service items in the description and the link.
#include <gtest/gtest.h>

#include "fiscal/exception.h"
#include "fixture.h"
#include "nfse/gravar_xml.h"
#include "nfse/ler_xml.h"

using namespace nfse;
using namespace layoutstest;

namespace {

class BaseTest : public LayoutFixture {
 protected:
  void SetUp() override {
    LayoutFixture::SetUp();
    Municipio("Fiorilli", "2.02");
  }
  TNFSeWClass& Escritor(const std::string& params = {}) {
    nfse.Provider()->ConfigGeral().Params = TFiscalNFSeConfigParams();
    nfse.Provider()->ConfigGeral().Params.SetAsString(params);
    w = std::make_unique<TNFSeWClass>(*nfse.Provider(), n);
    w->Configurar();
    return *w;
  }
  TNFSeRClass& Leitor() {
    r = std::make_unique<TNFSeRClass>(*nfse.Provider(), n);
    r->Configurar();
    r->IniParams = &nfse.Configuracoes().Geral().PIniParams;
    return *r;
  }
  std::string Texto(const fiscal::TFiscalXmlNode& no) {
    if (!no) return "(nenhum)";
    w->Document().SetRoot(no);
    return w->Document().Xml();
  }
  TNFSe n;
  std::unique_ptr<TNFSeWClass> w;
  std::unique_ptr<TNFSeRClass> r;
};

}  // namespace

TEST_F(BaseTest, TypedNodesOccurrencesAndAlertTexts) {
  auto& e = Escritor();
  struct Caso {
    fiscal::TFiscalTipoCampo tipo;
    int min, max, ocorrencia;
    fiscal::TFiscalValor valor;
    std::string xml, alerta;
  };
  const std::vector<Caso> casos = {
      {fiscal::tcStr, 1, 2000, 1, "", "<Discriminacao></Discriminacao>",
       "TAG:%TAGNIVEL% ID:#32/Discriminacao(Discriminação do Serviço) - Nenhum valor informado."},
      {fiscal::tcStr, 1, 2000, 0, "", "(nenhum)", ""},
      {fiscal::tcStr, 1, 2000, -1, "tem valor", "(nenhum)", ""},
      {fiscal::tcStr, 1, 5, 1, "abcdefg", "<Discriminacao>abcdefg</Discriminacao>",
       "TAG:%TAGNIVEL% ID:#32/Discriminacao(Discriminação do Serviço) - Tamanho maior que o máximo permitido [abcdefg]."},
      {fiscal::tcStr, 2, 5, 1, "a", "<Discriminacao>a</Discriminacao>", ""},
      {fiscal::tcStr, 3, 5, 1, "ab", "<Discriminacao>ab</Discriminacao>",
       "TAG:%TAGNIVEL% ID:#32/Discriminacao(Discriminação do Serviço) - Tamanho menor que o mínimo permitido [ab]."},
      {fiscal::tcDe2, 1, 15, 0, 0.0, "(nenhum)", ""},
      {fiscal::tcDe2, 1, 15, 1, 0.0, "<Discriminacao>0.00</Discriminacao>", ""},
      {fiscal::tcDe2, 1, 15, 1, 1234.5, "<Discriminacao>1234.50</Discriminacao>", ""},
      {fiscal::tcDe4, 1, 15, 1, 0.5, "<Discriminacao>0.5000</Discriminacao>", ""},
      {fiscal::tcDatHor, 19, 19, 1, 0.0, "<Discriminacao></Discriminacao>",
       "TAG:%TAGNIVEL% ID:#32/Discriminacao(Discriminação do Serviço) - Nenhum valor informado."},
      {fiscal::tcDatHor, 19, 19, 1, fiscal::EncodeDateTime(2024, 5, 1, 8, 5, 9),
       "<Discriminacao>2024-05-01T08:05:09</Discriminacao>", ""},
      {fiscal::tcStr, 1, 50, 1, " A  <b> &\r\nC ", "<Discriminacao>A &lt;b&gt; &amp;;C</Discriminacao>", ""},
  };
  for (const auto& c : casos) {
    e.ListaDeAlertas().clear();
    auto no = e.AdicionarNo(c.tipo, "#32", "Discriminacao", c.min, c.max, c.ocorrencia, c.valor, "Discriminação do Serviço ");
    EXPECT_EQ(Texto(no), c.xml) << c.xml;
    EXPECT_EQ(e.ListaDeAlertas().empty() ? std::string() : e.ListaDeAlertas().front(), c.alerta) << c.xml;
  }
}

TEST_F(BaseTest, DocumentNumbersIdsAndItemCodes) {
  auto& e = Escritor();
  EXPECT_EQ(Texto(e.GerarElementoCpfCnpj("123.456.789-09")), "<CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj>");
  e.ListaDeAlertas().clear();
  EXPECT_EQ(Texto(e.GerarElementoCpfCnpj("123456789012")), "<CpfCnpj><Cnpj>123456789012</Cnpj></CpfCnpj>");
  ASSERT_EQ(e.ListaDeAlertas().size(), 1u);
  EXPECT_NE(e.ListaDeAlertas()[0].find("Tamanho menor que o mínimo permitido [123456789012]"), std::string::npos);
  EXPECT_EQ(Texto(e.GerarElementoCpfCnpj("")), "<CpfCnpj><Cpf></Cpf></CpfCnpj>");

  n.IdentificacaoRps.Numero = "123-A";
  n.IdentificacaoRps.Serie = "UN";
  e.DefinirIdRps();
  EXPECT_EQ(n.InfID.ID, "Rps_123UN");
  EXPECT_EQ(e.ObterNomeArquivo(), "123.xml");
  e.DefinirIdDeclaracao();
  EXPECT_EQ(n.InfID.ID, "Dec_123UN");

  // code, masked; each format of the writer; the reader's normalisation
  const std::vector<std::tuple<std::string, std::string, std::string, std::string, std::string>> itens = {
      {"1.05", "01.05", "0105", "1.05", "105"},   {"105", "01.05", "0105", "1.05", "105"},
      {"14.01", "14.01", "1401", "14.01", "1401"}, {"7", "00.07", "0007", "0.07", "007"},
      {"10101", "10.10", "1010", "10.10", "1010"}, {"140101", "14.01", "1401", "14.01", "1401"},
  };
  for (const auto& [codigo, com, sem, comSemZero, semSemZero] : itens) {
    EXPECT_EQ(TNFSeWClass::FormatarItemServico(codigo, filsComFormatacao), com) << codigo;
    EXPECT_EQ(TNFSeWClass::FormatarItemServico(codigo, filsSemFormatacao), sem) << codigo;
    EXPECT_EQ(TNFSeWClass::FormatarItemServico(codigo, filsComFormatacaoSemZeroEsquerda), comSemZero) << codigo;
    EXPECT_EQ(TNFSeWClass::FormatarItemServico(codigo, filsSemFormatacaoSemZeroEsquerda), semSemZero) << codigo;
    EXPECT_EQ(TNFSeWClass::FormatarItemServico(codigo, filsNaoSeAplica), codigo);
  }
  for (auto [codigo, normal] : {std::pair{"14", "14.01"}, {"1401", "14.01"}, {"14.01", "14.01"}, {"7", "07.01"},
                                {"101", "01.01"}, {"", "00.01"}, {"140101", "14.01"}})
    EXPECT_EQ(TNFSeRClass::NormatizarItemServico(codigo), normal) << codigo;
}

TEST_F(BaseTest, RatesAndFormatsFollowTheMunicipalityParameters) {
  struct Caso {
    std::string params;
    std::string aliquota;
    TFormatoItemListaServico item;
  };
  for (const auto& c : {Caso{"", "<Aliquota>2.0000</Aliquota>", filsComFormatacao},
                        Caso{"Dividir100:", "<Aliquota>0.0200</Aliquota>", filsComFormatacao},
                        Caso{"Aliquota2Casas:", "<Aliquota>2.00</Aliquota>", filsComFormatacao},
                        Caso{"NaoFormatarItemServico:|FormatarItemServicoSemZeroEsquerda:", "<Aliquota>2.0000</Aliquota>",
                             filsComFormatacaoSemZeroEsquerda}}) {
    auto& e = Escritor(c.params);
    EXPECT_EQ(Texto(e.AdicionarNo(e.FormatoAliq, "#25", "Aliquota", 1, 5, 0,
                                  TNFSeWClass::NormatizarAliquota(0.02, e.DivAliq100), "Alíquota")),
              c.aliquota)
        << c.params;
    EXPECT_EQ(e.FormatoItemListaServico, c.item) << c.params;
  }
  EXPECT_DOUBLE_EQ(TNFSeWClass::NormatizarAliquota(5, false), 5);
  EXPECT_DOUBLE_EQ(TNFSeWClass::NormatizarAliquota(0.05, true), 0.05);
  EXPECT_DOUBLE_EQ(TNFSeRClass::NormatizarAliquota(0.05), 5);
  EXPECT_DOUBLE_EQ(TNFSeRClass::NormatizarAliquota(5), 5);
}

TEST_F(BaseTest, BasesWithoutALayoutSaySo) {
  auto& e = Escritor();
  try {
    e.GerarXml();
    FAIL();
  } catch (const fiscal::EFiscalDFeException& ex) {
    EXPECT_STREQ(ex.what(), "TNFSeWClass.GerarXml, não implementado");
  }
  try {
    Leitor().LerXml();
    FAIL();
  } catch (const fiscal::EFiscalDFeException& ex) {
    EXPECT_STREQ(ex.what(), "TNFSeRClass.LerXml, não implementado");
  }
}

TEST_F(BaseTest, ReaderTextTreatmentAndTypedContent) {
  auto& l = Leitor();
  // An escaped document becomes markup; an ampersand escaped inside it stays escaped once. Any other
  // text keeps its escapes: decoded once, by the parser, as it is everywhere else.
  const std::string t =
      l.NormatizarXml("<r><a>&lt;Nfse&gt;A &amp;amp; B &eacute;&lt;/Nfse&gt;</a><b>R&D CV&amp;amp;901 &lt;90&gt;</b></r>");
  EXPECT_EQ(t, "<r><a><Nfse>A &amp; B é</Nfse></a><b>R&amp;D CV&amp;amp;901 &lt;90&gt;</b></r>");
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(t);
  EXPECT_EQ(d.Root().FindAnyNs("a").FindAnyNs("Nfse").Content(), "A & B é");
  EXPECT_EQ(d.Root().FindAnyNs("b").Content(), "R&D CV&amp;901 <90>");
  // A text in CDATA is read once, as its characters.
  const std::string cdata = l.NormatizarXml("<a><c><![CDATA[CV&<>\"'901 &amp;]]></c> R&D</a>");
  EXPECT_EQ(cdata, "<a><c><![CDATA[CV&<>\"'901 &amp;]]></c> R&amp;D</a>");
  d.LoadFromXml(cdata);
  EXPECT_EQ(d.Root().FindAnyNs("c").Content(), "CV&<>\"'901 &amp;");

  for (auto [texto, nfse] : {std::pair{"<ns2:InfNfse></ns2:InfNfse>", true}, {"<tc:InfNFSe></tc:INFNFSE>", true}, {"<x:InfNfse></x:InfNfse >", true},
                             {"<zq9:infnfse/><a>/infnfse></a>", false},
                             {"<InfRps></InfRps>", false}})
    EXPECT_EQ(l.TemFimInfNfse(texto), nfse) << texto;

  auto ler = [](const std::string& v, fiscal::TFiscalTipoCampo tipo) {
    fiscal::TFiscalXmlDocument doc;
    doc.LoadFromXml("<v>" + v + "</v>");
    return TNFSeRClass::ObterConteudo(doc.Root(), tipo);
  };
  const auto dia = fiscal::EncodeDate(2024, 5, 1);
  const auto hora = fiscal::EncodeDateTime(2024, 5, 1, 10, 20, 30);
  for (auto [v, esperado] : {std::pair{"2024-05-01T10:20:30", hora}, {"2024-05-01T10:20:30-03:00", hora},
                             {"2024-05-01T10:20:30.123Z", hora}, {"2024-05-01 10:20:30", hora},
                             {"2024-05-01", dia}, {"20240501", dia}, {"202405", dia}, {"0000-00-00", 0.0},
                             {"", 0.0}, {"lixo", 0.0}})
    EXPECT_DOUBLE_EQ(ler(v, fiscal::tcDatHor).AsDateTime(), esperado) << v;
  EXPECT_DOUBLE_EQ(ler("2024-05-01T10:20:30", fiscal::tcDat).AsDateTime(), dia);
  EXPECT_DOUBLE_EQ(ler("1.234,56", fiscal::tcDe2).AsFloat(), 1234.56);
  EXPECT_EQ(ler("-12a3", fiscal::tcInt).AsInteger(), 123);
  EXPECT_TRUE(ler("TRUE", fiscal::tcBool).AsBool());
  EXPECT_FALSE(ler("1", fiscal::tcBool).AsBool());
  EXPECT_DOUBLE_EQ(TNFSeRClass::ObterConteudo({}, fiscal::tcDe2).AsFloat(), 0);
}

TEST_F(BaseTest, ServiceItemsInTheDescriptionAndTheServiceTable) {
  auto& l = Leitor();
  auto& g = nfse.Provider()->ConfigGeral();
  l.LerItensDiscriminacao("Conserto simples sem itens");
  EXPECT_FALSE(g.DetalharServico);
  EXPECT_EQ(n.Servico.ItemServico.Count(), 0);

  l.LerItensDiscriminacao(
      "[{\"Descricao\":\"Tela\",\"ValorUnitario\":100.123456,\"Quantidade\":2,\"ValorTotal\":200.25},"
      "{\"Descricao\":\"Bateria\",\"ValorUnitario\":\"50.5\",\"Quantidade\":1,\"ValorTotal\":50.5}]");
  EXPECT_TRUE(g.DetalharServico);
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  EXPECT_EQ(n.Servico.ItemServico[0].Descricao, "Tela");
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico[0].ValorUnitario, 100.1235);
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico[1].ValorUnitario, 50.5);

  n.Servico.ItemServico.Clear();
  l.LerItensDiscriminacao("{[Descricao=Mão de obra][ItemServico=14.01][Quantidade=2][ValorUnitario=10.5]"
                          "[ValorServico=21][ValorBaseCalculo=21][Aliquota=5]}{[Descricao=Peça][Quantidade=1]"
                          "[ValorUnitario=x][ValorServico=3.25][ValorBaseCalculo=3.25][Aliquota=2]}");
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  const auto& a = n.Servico.ItemServico[0];
  EXPECT_EQ(a.Descricao, "Mão de obra");
  EXPECT_EQ(a.ItemListaServico, "14.01");
  EXPECT_DOUBLE_EQ(a.Quantidade, 2);
  EXPECT_DOUBLE_EQ(a.ValorUnitario, 10.5);
  EXPECT_DOUBLE_EQ(a.ValorTotal, 21);
  EXPECT_DOUBLE_EQ(a.BaseCalculo, 21);
  EXPECT_DOUBLE_EQ(a.ValorBCINSS, 21);
  EXPECT_DOUBLE_EQ(a.Aliquota, 5);
  EXPECT_EQ(n.Servico.ItemServico[1].Descricao, "Peça");
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico[1].ValorUnitario, 0);  // unreadable

  EXPECT_THROW(l.LerItensDiscriminacao("[{\"Descricao\": }]"), fiscal::EFiscalDFeException);

  l.PrepararTabServicos(true);
  EXPECT_FALSE(l.ObterDescricaoServico("14.01").empty());
  EXPECT_EQ(l.ObterDescricaoServico("99.99"), "");
  // A table given by the caller is the one used.
  auto& outro = Leitor();
  outro.SetParamsTab({"[1401]", "Descricao=Lubrificação, limpeza e revisão"});
  outro.PrepararTabServicos(true);
  EXPECT_EQ(outro.ObterDescricaoServico("1401"), "Lubrificação, limpeza e revisão");
  // A table file past its bound is refused naming it, read no further (sparse: no disk taken).
  const std::string dir = fiscal::testkit::MakeTempDir("tabservicos");
  const std::string grande = dir + "/TabServicos.ini";
  fiscal::testkit::WriteFile(grande, "[1401]\nDescricao=Revisão\n");
  std::filesystem::resize_file(grande, TNFSeRClass::kMaxTabServicosBytes + 1);
  nfse.Provider()->ConfigGeral().IniTabServicos = grande;
  try {
    Leitor().PrepararTabServicos(true);
    ADD_FAILURE() << "read";
  } catch (const fiscal::EFiscalDFeException& e) {
    EXPECT_STREQ(e.what(), ("Arquivo: " + grande + " não pôde ser lido (passa de 4 MiB).").c_str());
  }
  nfse.Provider()->ConfigGeral().IniTabServicos.clear();
  std::filesystem::remove_all(dir);
}

TEST_F(BaseTest, LinkFromTheTextOrTheMunicipalityTemplate) {
  auto& l = Leitor();
  n.OutrasInformacoes = "Veja em HTTPS://nota.example/x?a=1 ou http://velho.example/y fim";
  l.LerCampoLink();
  EXPECT_EQ(n.Link, "http://velho.example/y");
  n.Link = "já definido";
  n.OutrasInformacoes = "https://outro";
  l.LerCampoLink();
  EXPECT_EQ(n.Link, "já definido");
  n.Link.clear();
  n.OutrasInformacoes = "sem endereço";
  n.Numero = "77";
  nfse.Provider()->ConfigWebServices().Homologacao.LinkURL = "https://hom.example/%NumeroNFSe%";
  l.LerCampoLink();
  EXPECT_EQ(n.Link, "https://hom.example/77");
}
