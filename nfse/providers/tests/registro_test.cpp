// Every adapter linked into this program registered a class the provider manager knows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "nfse/gerenciador_provedor.h"
#include "nfse/provedor.h"

using nfse::TFiscalNFSeProviderManager;

TEST(RegistroDeProvedores, EveryRegisteredClassIsInTheManagersTable) {
  std::string recusadas;
  for (const auto& nome : TFiscalNFSeProviderManager::ClassesRecusadas()) recusadas += nome + " ";
  EXPECT_EQ(recusadas, "") << "adapters registered under names the manager's table does not hold";
  for (const auto& nome : TFiscalNFSeProviderManager::ClassesRegistradas())
    EXPECT_TRUE(TFiscalNFSeProviderManager::ClasseDaTabela(nome)) << nome;
  EXPECT_FALSE(TFiscalNFSeProviderManager::ClassesRegistradas().empty());
}

TEST(RegistroDeProvedores, AMisspeltNameIsRefused) {
  auto criador = [](nfse::TFiscalNFSe*) -> nfse::IFiscalNFSeProviderPtr { return nullptr; };
  EXPECT_FALSE(TFiscalNFSeProviderManager::RegistrarClasse("Tnius", criador));
  EXPECT_FALSE(TFiscalNFSeProviderManager::ClasseRegistrada("Tnius"));
  const auto recusadas = TFiscalNFSeProviderManager::ClassesRecusadas();
  EXPECT_NE(std::find(recusadas.begin(), recusadas.end(), "Tnius"), recusadas.end());
  EXPECT_TRUE(TFiscalNFSeProviderManager::RegistrarClasse("Tinus", criador));
  TFiscalNFSeProviderManager::RemoverClasse("Tinus");
}
