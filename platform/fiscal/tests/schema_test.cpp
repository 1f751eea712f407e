#include <gtest/gtest.h>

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

}  // namespace
