#include <gtest/gtest.h>

#include "fiscal/testkit/golden.h"
#include "fiscal/xml.h"

using namespace fiscal;

namespace {

struct NodeCase {
  const char* name;
  TFiscalTipoCampo tipo;
  int min, max, ocorrencia;
  TFiscalValor valor;
  const char* xml;     // the node as written, "" for no node
  const char* alerta;  // the alert's message part, "" for none
};

TEST(XmlWriter, TypedNodeCreation) {
  const TDateTime dt = EncodeDateTime(2024, 5, 1, 14, 5, 9);
  const NodeCase cases[] = {
      {"decimal 2", tcDe2, 1, 15, 1, 1234.5, "<V>1234.50</V>", ""},
      {"decimal 4", tcDe4, 1, 15, 1, 0.5, "<V>0.5000</V>", ""},
      {"decimal half away", tcDe2, 1, 15, 1, 2.675, "<V>2.68</V>", ""},
      {"decimal zero optional", tcDe2, 1, 15, 0, 0.0, "", ""},
      {"decimal text", tcDe2, 1, 15, 1, "10", "<V>10.00</V>", ""},
      {"decimal bad text", tcDe2, 1, 15, 1, "abc", "<V>0.00</V>", ""},
      {"int padded", tcInt, 3, 5, 1, 7, "<V>007</V>", ""},
      {"int zero optional", tcInt, 1, 5, 0, 0, "", ""},
      {"int not a number", tcInt, 1, 5, 1, "12x", "<V>0</V>", ""},
      {"string escaped", tcStr, 1, 60, 1, " a & b <c> \"d\" 'e' ", "<V>a &amp; b &lt;c&gt; &quot;d&quot; &#39;e&#39;</V>", ""},
      {"string accents and breaks", tcStr, 1, 60, 1, "Ação\r\nlinha  dupla", "<V>Acao;linha dupla</V>", ""},
      {"required empty", tcStr, 1, 60, 1, "", "<V></V>", "Nenhum valor informado"},
      {"optional empty", tcStr, 1, 60, 0, "   ", "", ""},
      {"never", tcStr, 1, 60, -1, "x", "", ""},
      {"too long", tcStr, 1, 3, 1, "abcd", "<V>abcd</V>", "Tamanho maior que o máximo permitido [abcd]"},
      {"too short", tcStr, 5, 10, 1, "ab", "<V>ab</V>", "Tamanho menor que o mínimo permitido [ab]"},
      {"numeric string", tcNumStr, 4, 4, 1, "12", "<V>0012</V>", ""},
      {"special not digits", tcEsp, 1, 10, 1, "12a", "<V>12a</V>", "Conteúdo inválido"},
      {"date", tcDat, 10, 10, 1, dt, "<V>2024-05-01</V>", ""},
      {"date-time", tcDatHor, 19, 19, 1, dt, "<V>2024-05-01T14:05:09</V>", ""},
      {"due date", tcDatVcto, 10, 10, 1, dt, "<V>01/05/2024</V>", ""},
      {"time", tcHor, 8, 8, 1, dt, "<V>14:05:09</V>", ""},
      {"zero date optional", tcDat, 10, 10, 0, 0.0, "", ""},
      {"bool", tcBool, 1, 5, 1, false, "<V>false</V>", ""},
  };
  for (const NodeCase& c : cases) {
    TFiscalXmlWriter w;
    auto node = w.AdicionarNo(c.tipo, "#1", "V", c.min, c.max, c.ocorrencia, c.valor, "Desc");
    EXPECT_EQ(node ? node.OuterXml() : std::string(), c.xml) << c.name;
    std::string alerts;
    for (auto& a : w.ListaDeAlertas()) alerts += a;
    if (*c.alerta)
      EXPECT_EQ(alerts, std::string("TAG:%TAGNIVEL% ID:#1/V(Desc) - ") + c.alerta + ".") << c.name;
    else
      EXPECT_EQ(alerts, "") << c.name;
  }
}

TEST(XmlWriter, OptionsPrefixAndAttribute) {
  TFiscalXmlWriter w;
  w.Opcoes().DecimalChar = ',';
  w.Opcoes().SuprimirDecimais = true;
  w.Opcoes().RetirarAcentos = false;
  w.Opcoes().QuebraLinha = "|";
  w.PrefixoPadrao = "tc";
  EXPECT_EQ(w.AdicionarNo(tcDe2, "", "A", 1, 15, 1, 12.0).OuterXml(), "<tc:A>12</tc:A>");
  EXPECT_EQ(w.AdicionarNo(tcDe2, "", "A", 1, 15, 1, 12.5).OuterXml(), "<tc:A>12,50</tc:A>");
  EXPECT_EQ(w.AdicionarNo(tcStr, "", "B", 1, 15, 1, "Ação\nX", "", true, " versao = 2.00 ").OuterXml(),
            "<tc:B versao=\"2.00\">Ação|X</tc:B>");
  EXPECT_EQ(w.AdicionarNo(tcStr, "", "C", 1, 15, 1, "  raw\n", "", false).OuterXml(), "<tc:C>raw</tc:C>");
  // Bytes that are no UTF-8 stay as typed (the check of values sent refuses them), not read as "ü".
  EXPECT_EQ(w.ParseTexto("Oficina\xFC" "Sul"), "Oficina\xFC" "Sul");
  w.Opcoes().SomenteValidar = true;
  EXPECT_FALSE(w.AdicionarNo(tcStr, "", "D", 1, 15, 1, "x"));
}

TEST(XmlReader, ContentByType) {
  TFiscalXmlDocument doc;
  doc.LoadFromXml("<r><s> texto </s><i>R$ 1.234</i><d>1.234,56</d><dt>2024-05-01T10:20:30-03:00</dt>"
                  "<v>31/12/2023</v><h>08:09:10</h><b>TRUE</b></r>");
  auto r = doc.Root();
  EXPECT_EQ(TFiscalXmlReader::ObterConteudo(r.FindAnyNs("s"), tcStr).AsString(), "texto");
  EXPECT_EQ(TFiscalXmlReader::ObterConteudo(r.FindAnyNs("i"), tcInt).AsInteger(), 1234);
  EXPECT_DOUBLE_EQ(TFiscalXmlReader::ObterConteudo(r.FindAnyNs("d"), tcDe2).AsFloat(), 1234.56);
  EXPECT_DOUBLE_EQ(TFiscalXmlReader::ObterConteudo(r.FindAnyNs("dt"), tcDatHor).AsDateTime(),
                   EncodeDateTime(2024, 5, 1, 10, 20, 30));
  EXPECT_DOUBLE_EQ(TFiscalXmlReader::ObterConteudo(r.FindAnyNs("v"), tcDatVcto).AsDateTime(), EncodeDate(2023, 12, 31));
  EXPECT_NEAR(TFiscalXmlReader::ObterConteudo(r.FindAnyNs("h"), tcHor).AsDateTime(), (8 * 3600 + 9 * 60 + 10) / 86400.0, 1e-9);
  EXPECT_TRUE(TFiscalXmlReader::ObterConteudo(r.FindAnyNs("b"), tcBool).AsBool());
  auto missing = TFiscalXmlReader::ObterConteudo(r.FindAnyNs("nada"), tcDat);
  EXPECT_EQ(missing.AsString(), "");
  EXPECT_EQ(missing.AsDateTime(), 0);
}

}  // namespace

namespace {

// A small RPS built the way the layouts build theirs, compared with its golden file.
TEST(XmlWriter, RpsDocumentMatchesGolden) {
  TFiscalXmlWriter w;
  auto& doc = w.Document();
  auto rps = w.CriarElemento("Rps", "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd");
  doc.SetRoot(rps);
  auto inf = rps.AppendChild(w.CriarElemento("InfRps"));
  inf.SetAttribute("Id", "Rps_15A");
  auto ident = inf.AppendChild(w.CriarElemento("IdentificacaoRps"));
  ident.AppendChild(w.AdicionarNo(tcInt, "#1", "Numero", 1, 15, 1, 15));
  ident.AppendChild(w.AdicionarNo(tcStr, "#2", "Serie", 1, 5, 1, "A"));
  inf.AppendChild(w.AdicionarNo(tcDatHor, "#3", "DataEmissao", 19, 19, 1, EncodeDateTime(2024, 5, 1, 10, 0, 0)));
  auto valores = inf.AppendChild(w.CriarElemento("Servico")).AppendChild(w.CriarElemento("Valores"));
  valores.AppendChild(w.AdicionarNo(tcDe2, "#4", "ValorServicos", 1, 15, 1, 150.0));
  valores.AppendChild(w.AdicionarNo(tcDe2, "#5", "ValorDeducoes", 1, 15, 0, 0.0));
  valores.AppendChild(w.AdicionarNo(tcDe4, "#6", "Aliquota", 1, 5, 1, 0.05));
  inf.FindAnyNs("Servico").AppendChild(
      w.AdicionarNo(tcStr, "#7", "Discriminacao", 1, 2000, 1, "Troca de tela & bateria\r\nGarantia: 90 dias"));
  EXPECT_EQ(testkit::CompareGolden(doc.Xml(), std::string(PK_TEST_DATA) + "/tests/data/rps-golden.xml"), "");
  EXPECT_TRUE(w.ListaDeAlertas().empty());
  // Children take the default namespace in scope, so a fragment carries it when taken alone.
  EXPECT_EQ(inf.NamespaceURI(), "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd");
  EXPECT_EQ(valores.OuterXml().rfind("<Valores xmlns=\"http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd\">", 0), 0u);
}

}  // namespace
