// An adapter library as the platform adapters are built: it makes its class known with one line.
#include "../adaptador_teste.h"
#include "nfse/gerenciador_provedor.h"

namespace nfsetest {
class TFiscalNFSeProviderThemaTeste : public TFiscalNFSeProviderTeste {
 public:
  using TFiscalNFSeProviderTeste::TFiscalNFSeProviderTeste;
};
}  // namespace nfsetest

NFSE_REGISTRAR_PROVEDOR(Thema, nfsetest::TFiscalNFSeProviderThemaTeste)
