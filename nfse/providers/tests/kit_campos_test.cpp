// The kit's field tables: what a named field reads, what an unnamed one keeps, and what the writer's
// rules make of each listed element.
#include <gtest/gtest.h>

#include "fiscal/xml.h"
#include "nfse/kit/campos.h"

using namespace nfse;

namespace {

fiscal::TFiscalXmlNode Carregar(fiscal::TFiscalXmlDocument& doc, const char* xml) {
  doc.LoadFromXml(xml);
  return doc.Root();
}

}  // namespace

TEST(CamposLidos, NamedFieldsReadUnnamedFieldsKept) {
  fiscal::TFiscalXmlDocument doc;
  const auto no = Carregar(doc,
                           "<p xmlns:x=\"urn:x\"><Doc> 123 </Doc><x:Nome>Ana</x:Nome><Rua>Rua A</Rua><Cep>01001000</Cep>"
                           "<Mail>a@b.c</Mail></p>");
  TDadosTomador t;
  t.IdentificacaoTomador.InscricaoMunicipal = "antes";  // named but absent: read as empty
  t.Endereco.Numero = "7";                              // not named: kept
  t.NomeFantasia = "Fantasia";
  LerPessoa(no, t, {.CpfCnpj = "Doc", .InscricaoMunicipal = "IM", .RazaoSocial = "Nome", .Email = "Mail",
                    .Endereco = {.Endereco = "Rua", .CEP = "Cep"}});
  EXPECT_EQ(t.IdentificacaoTomador.CpfCnpj, "123");
  EXPECT_EQ(t.IdentificacaoTomador.InscricaoMunicipal, "");
  EXPECT_EQ(t.RazaoSocial, "Ana");
  EXPECT_EQ(t.Contato.Email, "a@b.c");
  EXPECT_EQ(t.Endereco.Endereco, "Rua A");
  EXPECT_EQ(t.Endereco.CEP, "01001000");
  EXPECT_EQ(t.Endereco.Numero, "7");
  EXPECT_EQ(t.NomeFantasia, "Fantasia");

  TDadosPrestador p;
  LerPessoa(no, p, {.NomeFantasia = "Nome", .Endereco = {.Numero = "Cep"}});
  EXPECT_EQ(p.NomeFantasia, "Ana");
  EXPECT_EQ(p.Endereco.Numero, "01001000");
  EXPECT_EQ(p.RazaoSocial, "");
}

TEST(CamposLidos, TextsAndAmounts) {
  fiscal::TFiscalXmlDocument doc;
  const auto no = Carregar(doc, "<v><A>1.234,56</A><B>10.5</B><C> x </C></v>");
  double a = -1, b = -1, ausente = -1;
  std::string c, d = "antes";
  LerDecimais(no, {{"A", &a}, {"B", &b}, {"Z", &ausente}});
  LerTextos(no, {{"C", &c}, {"Z", &d}});
  EXPECT_DOUBLE_EQ(a, 1234.56);
  EXPECT_DOUBLE_EQ(b, 10.5);
  EXPECT_DOUBLE_EQ(ausente, 0);
  EXPECT_EQ(c, "x");
  EXPECT_EQ(d, "");
}

TEST(CamposEscritos, OrderOccurrenceAndTypes) {
  fiscal::TFiscalXmlWriter w;
  auto raiz = w.Document().CreateElement("r");
  w.Document().SetRoot(raiz);
  EscreverCampos(w, raiz,
                 {{fiscal::tcStr, "Segundo", 1, 10, 1, "b"},
                  {fiscal::tcStr, "Opcional", 1, 10, 0, ""},
                  {fiscal::tcStr, "Obrigatorio", 1, 10, 1, ""},
                  {fiscal::tcStr, "Nunca", 1, 10, -1, "x"},
                  {fiscal::tcDe2, "Valor", 1, 15, 1, 2.5},
                  {fiscal::tcInt, "Inteiro", 1, 3, 1, 7}});
  EXPECT_EQ(w.Document().Xml(), "<r><Segundo>b</Segundo><Obrigatorio></Obrigatorio><Valor>2.50</Valor><Inteiro>7</Inteiro></r>");
  ASSERT_FALSE(w.ListaDeAlertas().empty());  // the required element left empty is told
  EXPECT_NE(w.ListaDeAlertas().front().find("Obrigatorio"), std::string::npos);
}
