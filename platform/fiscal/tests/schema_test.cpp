#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <utility>
#include <vector>

#include "fiscal/ssl.h"

using namespace fiscal;

namespace {

const std::string kXsd = std::string(PK_TEST_DATA) + "/tests/data/lote.xsd";

TEST(SchemaValidation, GoodAndBrokenDocuments) {
  TDFeSSL ssl;
  std::string msg;
  EXPECT_TRUE(ssl.Validar("<Lote xmlns=\"urn:teste:lote\" Id=\"L1\"><Numero>12</Numero><Valor>10.50</Valor></Lote>",
                          kXsd, msg)) << msg;
  EXPECT_EQ(msg, "");

  struct Case { const char* doc; const char* expected; };
  const Case cases[] = {
      // pattern of an included type
      {"<Lote xmlns=\"urn:teste:lote\"><Numero>12A</Numero><Valor>1</Valor></Lote>",
       "Element '{urn:teste:lote}Numero': [facet 'pattern'] The value '12A' is not accepted by the pattern '[0-9]{1,15}'."},
      // element out of order
      {"<Lote xmlns=\"urn:teste:lote\"><Valor>1</Valor><Numero>1</Numero></Lote>",
       "Element '{urn:teste:lote}Valor': This element is not expected. Expected is ( {urn:teste:lote}Numero )."},
      // not well formed
      {"<Lote xmlns=\"urn:teste:lote\"><Numero>1</Lote>", "XML inválido"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ssl.Validar(c.doc, kXsd, msg));
    EXPECT_EQ(msg.substr(0, std::string(c.expected).size()), c.expected) << msg;
  }
}

TEST(SchemaValidation, MissingSchemaIsAFailureNotASuccess) {
  TDFeSSL ssl;
  std::string msg;
  EXPECT_FALSE(ssl.Validar("<a/>", std::string(PK_TEST_DATA) + "/tests/data/nao-existe.xsd", msg));
  EXPECT_NE(msg.find("Não foi possível carregar o schema"), std::string::npos) << msg;
}

// A schema that imports one it ships beside it under a remote address compiles from its own folder;
// nothing is fetched, and an imported file the folder lacks still fails.
TEST(SchemaValidation, ARemoteImportOfAFileBesideTheSchemaIsReadFromItsFolder) {
  namespace fs = std::filesystem;
  const fs::path pasta = fs::temp_directory_path() / ("pk_schema_" + std::to_string(::getpid()));
  fs::create_directories(pasta);
  auto escrever = [&](const std::string& nome, const std::string& texto) { std::ofstream(pasta / nome) << texto; };
  auto principal = [](const std::string& local) {
    return "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:a\" xmlns:b=\"urn:b\" "
           "elementFormDefault=\"qualified\"><xs:import namespace=\"urn:b\" schemaLocation=\"" + local + "\"/>"
           "<xs:element name=\"A\"><xs:complexType><xs:sequence><xs:element ref=\"b:B\"/></xs:sequence>"
           "</xs:complexType></xs:element></xs:schema>";
  };
  escrever("b.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:b\">"
                    "<xs:element name=\"B\" type=\"xs:int\"/></xs:schema>");
  escrever("a.xsd", principal("http://plataforma.invalid/xsd/b.xsd"));
  escrever("c.xsd", principal("https://plataforma.invalid/xsd/nao-existe.xsd"));
  TDFeSSL ssl;
  std::string msg;
  EXPECT_TRUE(ssl.Validar("<A xmlns=\"urn:a\"><B xmlns=\"urn:b\">7</B></A>", (pasta / "a.xsd").string(), msg)) << msg;
  EXPECT_FALSE(ssl.Validar("<A xmlns=\"urn:a\"><B xmlns=\"urn:b\">x</B></A>", (pasta / "a.xsd").string(), msg));
  EXPECT_FALSE(ssl.Validar("<A xmlns=\"urn:a\"/>", (pasta / "c.xsd").string(), msg));
  EXPECT_NE(msg.find("Não foi possível carregar o schema"), std::string::npos) << msg;
  fs::remove_all(pasta);
}

// A compiled schema is used again only while the files it was compiled from are unchanged: each
// step rewrites a file (same size, at once: no clock or size could tell) or uses another folder,
// and the next validation follows what the files now say.
TEST(SchemaValidation, ARewrittenSchemaFileIsUsedAtTheNextValidation) {
  namespace fs = std::filesystem;
  const fs::path raiz = fs::temp_directory_path() / ("pk_schema_cache_" + std::to_string(::getpid()));
  auto escrever = [&](const std::string& arquivo, const std::string& texto) {
    fs::create_directories((raiz / arquivo).parent_path());
    std::ofstream(raiz / arquivo, std::ios::binary | std::ios::trunc) << texto;
  };
  auto principal = [](const char* raizDoc) {
    return std::string("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:include schemaLocation=\"tipos.xsd\"/>"
                       "<xs:element name=\"") + raizDoc + "\" type=\"T\"/></xs:schema>";
  };
  auto tipos = [](const char* padrao) {
    return std::string("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:simpleType name=\"T\">"
                       "<xs:restriction base=\"xs:string\"><xs:pattern value=\"") + padrao +
           "\"/></xs:restriction></xs:simpleType></xs:schema>";
  };
  struct Step { const char* name; std::vector<std::pair<std::string, std::string>> writes; const char* folder;
                const char* doc; bool valid; };
  const Step steps[] = {
      {"first compilation", {{"a/lote.xsd", principal("R")}, {"a/tipos.xsd", tipos("[0-9]+")}}, "a", "<R>7</R>", true},
      {"compiled rules", {}, "a", "<R>x</R>", false},
      {"included file rewritten", {{"a/tipos.xsd", tipos("[a-z]+")}}, "a", "<R>x</R>", true},
      {"included file's new rules", {}, "a", "<R>7</R>", false},
      {"schema rewritten", {{"a/lote.xsd", principal("S")}}, "a", "<S>x</S>", true},
      {"schema's new root", {}, "a", "<R>x</R>", false},
      {"same schema, other included file", {{"b/lote.xsd", principal("S")}, {"b/tipos.xsd", tipos("[0-9]+")}}, "b",
       "<S>7</S>", true},
      {"the first folder keeps its own", {}, "a", "<S>7</S>", false},
      {"a copy of the first folder", {{"c/lote.xsd", principal("S")}, {"c/tipos.xsd", tipos("[a-z]+")}}, "c",
       "<S>x</S>", true},
  };
  TDFeSSL ssl;
  std::string msg;
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    for (const auto& [arquivo, texto] : st.writes) escrever(arquivo, texto);
    EXPECT_EQ(ssl.Validar(st.doc, (raiz / st.folder / "lote.xsd").string(), msg), st.valid) << msg;
  }

  // A schema that no longer compiles, or is gone, fails as it would the first time; once mended,
  // it is compiled again.
  const std::string lote = (raiz / "a" / "lote.xsd").string();
  escrever("a/lote.xsd", principal("S").substr(1));
  EXPECT_FALSE(ssl.Validar("<S>x</S>", lote, msg));
  EXPECT_EQ(msg.rfind("Não foi possível carregar o schema " + lote, 0), 0u) << msg;
  escrever("a/lote.xsd", principal("S"));
  EXPECT_TRUE(ssl.Validar("<S>x</S>", lote, msg)) << msg;
  fs::remove(lote);
  EXPECT_FALSE(ssl.Validar("<S>x</S>", lote, msg));
  EXPECT_EQ(msg.rfind("Não foi possível carregar o schema " + lote, 0), 0u) << msg;
  fs::remove_all(raiz);
}

}  // namespace
