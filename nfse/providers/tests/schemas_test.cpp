// Every declared (platform, version) validates against a schema the installation ships: each schema
// file its adapter names is in the program folder, where the issuing program looks for it
// (Schemas/NFSe/<platform>/<name>), and compiles.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "fiscal/ssl.h"
#include "nfse/kit/testkit.h"
#include "nfse/conversao.h"
#include "nfse/gerenciador_provedor.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class SchemasInstalados : public AdaptadorFixture {};

TEST_F(SchemasInstalados, EverySchemaARegisteredClassNamesShipsAndCompiles) {
  namespace fs = std::filesystem;
  const fs::path pasta = fs::path(PK_DIST_DIR) / "Schemas" / "NFSe";
  int conferidos = 0;
  for (const auto& linha : TFiscalNFSeProviderManager::Tabela()) {
    if (!TFiscalNFSeProviderManager::ClasseRegistrada(linha.Classe)) continue;
    const std::string plataforma = ProvedorToNome(linha.Provedor);
    const std::string versao = VersaoNFSeToTexto(linha.Versao);
    SCOPED_TRACE(std::string(linha.Classe) + " (" + plataforma + " " + versao + ")");
    Municipio(plataforma, versao);
    ASSERT_TRUE(nfse.Provider());
    auto& schemas = Provedor().ConfigSchemas();
    if (!schemas.Validar) continue;  // the platform takes no schema (its messages are not XML)
    std::set<std::string> nomes;
    for (const std::string* nome : schemas.Nomes())
      if (!nome->empty() && *nome != "***") nomes.insert(*nome);
    EXPECT_FALSE(nomes.empty()) << "validation on, but no schema named";
    for (const auto& nome : nomes) {
      const fs::path arquivo = pasta / plataforma / nome;
      if (!fs::is_regular_file(arquivo)) {
        ADD_FAILURE() << arquivo << " is not in the program folder";
        continue;
      }
      // A document of no schema's: a schema that compiles answers that it has no such element.
      std::string msg;
      fiscal::TDFeSSL ssl;
      EXPECT_FALSE(ssl.Validar("<x/>", arquivo.string(), msg));
      EXPECT_EQ(msg.find("Não foi possível carregar o schema"), std::string::npos) << msg;
      ++conferidos;
    }
  }
  EXPECT_GT(conferidos, 0);
}

}  // namespace
