#pragma once
// The provider manager: the one place that maps a (platform, layout version) pair to an adapter class.
// The table of pairs is fixed here (by the adapter's short class name, the part after
// "TFiscalNFSeProvider"); each adapter makes its class known with one line in its own source:
//     NFSE_REGISTRAR_PROVEDOR(Tinus, TFiscalNFSeProviderTinus)
// A pair whose class is not registered gives no adapter, exactly as a pair outside the table.
// Adapter libraries are linked whole (CMake: "$<LINK_LIBRARY:WHOLE_ARCHIVE,lib>") so their
// registration runs.
#include <string>
#include <vector>

#include "nfse/provedor.h"
#include "nfse/tipos.h"

namespace nfse {

using TCriadorProvedor = IFiscalNFSeProviderPtr (*)(TFiscalNFSe* owner);

class TFiscalNFSeProviderManager {
 public:
  TFiscalNFSeProviderManager() = delete;

  // A new adapter for Configuracoes.Geral.Provedor / .Versao of the component, or none.
  static IFiscalNFSeProviderPtr GetProvider(TFiscalNFSe& FiscalNFSe);
  static IFiscalNFSeProviderPtr GetProvider(TFiscalNFSe& FiscalNFSe, TnfseProvedor provedor, TVersaoNFSe versao);

  // Short class name of the pair ("Tinus"), empty when the table has no class for it.
  static std::string NomeClasse(TnfseProvedor provedor, TVersaoNFSe versao);
  // Every (provider, version) pair of the table; a provider served by one class for any version
  // appears once with `qualquerVersao` set.
  struct TLinha {
    TnfseProvedor Provedor;
    bool QualquerVersao;
    TVersaoNFSe Versao;
    const char* Classe;
  };
  static const std::vector<TLinha>& Tabela();

  // Makes a class known by its short name. A name the table does not hold is refused (false) and
  // kept in ClassesRecusadas, so a misspelt registration is caught by a test instead of showing
  // at run time as "Nenhum provedor selecionado".
  static bool RegistrarClasse(const std::string& nome, TCriadorProvedor criador);
  static void RemoverClasse(const std::string& nome);
  static bool ClasseRegistrada(const std::string& nome);
  static std::vector<std::string> ClassesRegistradas();
  static std::vector<std::string> ClassesRecusadas();
  // The name appears in the table (as the class of some pair).
  static bool ClasseDaTabela(const std::string& nome);
};

}  // namespace nfse

#define NFSE_REGISTRAR_PROVEDOR(Curto, Classe)                                                         \
  namespace {                                                                                          \
  [[maybe_unused]] const bool nfse_registro_##Curto =                                                  \
      ::nfse::TFiscalNFSeProviderManager::RegistrarClasse(#Curto, &::nfse::CriarProvedor<Classe>);     \
  }
