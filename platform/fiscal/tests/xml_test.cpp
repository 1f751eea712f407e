#include <gtest/gtest.h>

#include "fiscal/exception.h"
#include "fiscal/ssl.h"
#include "fiscal/xml.h"

using namespace fiscal;

namespace {

TEST(XmlDocument, LookupsByLocalNameInAnyNamespace) {
  TFiscalXmlDocument doc;
  doc.LoadFromXml(
      "<?xml version=\"1.0\"?><ns2:Resp xmlns:ns2=\"urn:a\" xmlns:tc=\"urn:b\"><tc:Item n=\"1\">x</tc:Item>"
      "<Item n=\"2\">y</Item><tc:item>case</tc:item><Outro><Item>fundo</Item></Outro></ns2:Resp>");
  auto root = doc.Root();
  EXPECT_EQ(root.Name(), "ns2:Resp");
  EXPECT_EQ(root.LocalName(), "Resp");
  EXPECT_EQ(root.NamespaceURI(), "urn:a");
  auto items = root.FindAllAnyNs("Item");  // direct children only, case matters
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].GetAttribute("n"), "1");
  EXPECT_EQ(items[1].Content(), "y");
  EXPECT_EQ(root.FindAnyNs("Item").Prefix(), "tc");
  EXPECT_FALSE(root.FindAnyNs("Nada"));
  EXPECT_EQ(root.FindAnyNs("Outro").FindAnyNs("Item").Content(), "fundo");
  EXPECT_EQ(root.FindDescendantAnyNs("item").Content(), "case");
}

TEST(XmlDocument, MalformedTextRaisesWithTheParserMessage) {
  TFiscalXmlDocument doc;
  try {
    doc.LoadFromXml("<a><b></a>");
    FAIL();
  } catch (const EFiscalDFeException& e) {
    EXPECT_NE(std::string(e.what()).find("XML inválido (linha 1)"), std::string::npos) << e.what();
  }
  EXPECT_THROW(doc.LoadFromXml(""), EFiscalDFeException);
}

TEST(XmlDocument, DocumentsWithADtdAreRefusedByEveryParse) {
  // Entities that would grow to gigabytes, an outside file, and a bare DOCTYPE.
  std::string laughs = "<!DOCTYPE r [<!ENTITY a0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    laughs += "<!ENTITY a" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&a" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><r>&a9;</r>";
  const std::string docs[] = {
      laughs,
      "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r>x</r>",
      "<!DOCTYPE r><r/>",
  };
  TDFeSSL ssl;
  for (const std::string& xml : docs) {
    TFiscalXmlDocument doc;
    try {
      doc.LoadFromXml(xml);
      ADD_FAILURE() << xml;
    } catch (const EFiscalDtdException& e) {
      EXPECT_STREQ(e.what(), "XML inválido: documento com DTD (DOCTYPE) não é aceito");
    }
    std::string msg;
    EXPECT_FALSE(ssl.Validar(xml, std::string(PK_TEST_DATA) + "/tests/data/lote.xsd", msg));
    EXPECT_NE(msg.find("DTD"), std::string::npos) << msg;
    EXPECT_FALSE(ssl.VerificarAssinatura(xml, msg));
    EXPECT_NE(msg.find("DTD"), std::string::npos) << msg;
  }
  // The word in text is no DTD.
  TFiscalXmlDocument doc;
  doc.LoadFromXml("<r>&lt;!DOCTYPE r&gt;<![CDATA[<!DOCTYPE r>]]></r>");
  EXPECT_EQ(doc.Root().Content(), "<!DOCTYPE r><!DOCTYPE r>");
}

TEST(XmlDocument, SoapBodyFragmentReparsesOnItsOwn) {
  TFiscalXmlDocument doc;
  doc.LoadFromXml(
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns2=\"urn:nfse\" "
      "xmlns=\"urn:default\" xmlns:unused=\"urn:x\"><soap:Body><ns2:RecepcionarResponse><Resultado a=\"&quot;\">"
      "<ns2:Protocolo>123</ns2:Protocolo>&lt;texto&gt;</Resultado></ns2:RecepcionarResponse></soap:Body>"
      "</soap:Envelope>");
  auto resp = doc.Root().FindAnyNs("Body").FindAnyNs("RecepcionarResponse");
  std::string outer = resp.OuterXml();
  EXPECT_EQ(outer,
            "<ns2:RecepcionarResponse xmlns:ns2=\"urn:nfse\" xmlns=\"urn:default\"><Resultado a=\"&quot;\">"
            "<ns2:Protocolo>123</ns2:Protocolo>&lt;texto&gt;</Resultado></ns2:RecepcionarResponse>");
  TFiscalXmlDocument alone;
  alone.LoadFromXml(outer);
  EXPECT_EQ(alone.Root().FindAnyNs("Resultado").FindAnyNs("Protocolo").NamespaceURI(), "urn:nfse");
  EXPECT_EQ(doc.Root().FindAnyNs("Body").InnerXml(), outer);
}

// A document escaped in a reply may use prefixes the reply declared around it: the element that holds it
// goes with every declaration in scope (the nearest of each prefix, none twice), and the document read from
// its text binds them as there; a prefix declared nowhere stays as written.
TEST(XmlDocument, ATextDocumentKeepsThePrefixesDeclaredAroundIt) {
  TFiscalXmlDocument doc;
  doc.LoadFromXml(
      "<soap:Envelope xmlns:soap=\"urn:soap\" xmlns:a=\"urn:longe\" xmlns:b=\"urn:b\"><soap:Body xmlns:a=\"urn:perto\">"
      "<Resp xmlns=\"urn:svc\" xmlns:b=\"urn:propria\"><Saida>&lt;a:Doc b:x=\"1\"&gt;&lt;a:N&gt;9&lt;/a:N&gt;&lt;c:M/&gt;"
      "&lt;/a:Doc&gt;</Saida></Resp></soap:Body></soap:Envelope>");
  const auto resp = doc.Root().FindAnyNs("Body").FindAnyNs("Resp");
  EXPECT_EQ(resp.OuterXmlInScope(),
            "<Resp xmlns:a=\"urn:perto\" xmlns:soap=\"urn:soap\" xmlns=\"urn:svc\" xmlns:b=\"urn:propria\"><Saida>"
            "&lt;a:Doc b:x=&quot;1&quot;&gt;&lt;a:N&gt;9&lt;/a:N&gt;&lt;c:M/&gt;&lt;/a:Doc&gt;</Saida></Resp>");
  const auto saida = resp.FindAnyNs("Saida");
  TFiscalXmlDocument lido;
  EXPECT_TRUE(lido.LoadFromXml(saida.Content(), saida));
  EXPECT_EQ(lido.Xml(),
            "<a:Doc xmlns:a=\"urn:perto\" xmlns:b=\"urn:propria\" b:x=\"1\"><a:N>9</a:N><c:M></c:M></a:Doc>");
  EXPECT_EQ(lido.Root().FindAnyNs("N").NamespaceURI(), "urn:perto");
  // Nothing to bind: read as it stands.
  EXPECT_FALSE(lido.LoadFromXml("<x:Doc xmlns:x=\"urn:x\"/>", saida));
  // An element whose texts hold no markup goes with the declarations it uses, as OuterXml.
  TFiscalXmlDocument simples;
  simples.LoadFromXml("<s:Envelope xmlns:s=\"urn:soap\" xmlns:u=\"urn:u\"><s:Body><R><A>1 &gt; 0</A></R></s:Body></s:Envelope>");
  EXPECT_EQ(simples.Root().FindAnyNs("Body").FindAnyNs("R").OuterXmlInScope(), "<R><A>1 &gt; 0</A></R>");
}

// A document's kind is told by its elements' names whatever prefixes its writer chose: the text by local
// names holds no prefix and no declaration, values and attributes as they were.
TEST(XmlDocument, LocalNamesXmlDropsEveryPrefixAndDeclaration) {
  TFiscalXmlDocument doc;
  doc.LoadFromXml(
      "<zq9:CompNfse xmlns:zq9=\"http://www.abrasf.org.br/nfse.xsd\" xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">"
      "<zq9:Nfse><zq9:InfNfse Id=\"N1\"><zq9:Numero>901</zq9:Numero><Texto>a &amp; b</Texto></zq9:InfNfse>"
      "<ds:Signature ds:x=\"1\"/></zq9:Nfse></zq9:CompNfse>");
  EXPECT_EQ(doc.Root().LocalNamesXml(),
            "<CompNfse><Nfse><InfNfse Id=\"N1\"><Numero>901</Numero><Texto>a &amp; b</Texto></InfNfse>"
            "<Signature x=\"1\"></Signature></Nfse></CompNfse>");
  // The document itself keeps its prefixes.
  EXPECT_EQ(doc.Root().FindAnyNs("Nfse").FindAnyNs("InfNfse").Name(), "zq9:InfNfse");
}

TEST(XmlDocument, BuiltDocumentsEscapeEveryValueAndAddNoWhitespace) {
  TFiscalXmlDocument doc;
  auto root = doc.CreateElement("EnviarLoteRpsEnvio", "urn:nfse");
  doc.SetRoot(root);
  auto lote = root.AddChild("LoteRps");
  lote.SetAttribute("Id", "L&1\"");
  lote.AddChild("Obs", "a & b <c> \"d\" 'e'\r");
  lote.AddChild("Vazio");
  auto ds = doc.CreateElement("ds:Signature");
  root.AppendChild(ds);
  root.AppendChild(TFiscalXmlNode());  // nothing added
  doc.CreateElement("NuncaUsado");     // freed with the document
  EXPECT_EQ(doc.Xml(),
            "<EnviarLoteRpsEnvio xmlns=\"urn:nfse\"><LoteRps Id=\"L&amp;1&quot;\">"
            "<Obs>a &amp; b &lt;c&gt; &quot;d&quot; &#39;e&#39;&#13;</Obs><Vazio></Vazio></LoteRps>"
            "<ds:Signature></ds:Signature></EnviarLoteRpsEnvio>");
  EXPECT_EQ(doc.Xml(true).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Envi", 0), 0u);
  lote.Remove();
  EXPECT_EQ(root.Childs().size(), 1u);
}

}  // namespace
