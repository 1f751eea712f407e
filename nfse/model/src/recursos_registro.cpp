#include <mutex>

#include "fiscal/dfe.h"
#include "nfse/ini_params.h"
#include "recursos_texto.h"

namespace nfse {

void RegistrarRecursosNFSe() {
  static std::once_flag once;
  std::call_once(once, [] {
    fiscal::TFiscalDFe::RegistrarRecurso("FiscalNFSeServicos", std::string(recursos::FiscalNFSeServicos()));
    fiscal::TFiscalDFe::RegistrarRecurso("TabServicos", std::string(recursos::TabServicos()));
  });
}

}  // namespace nfse
