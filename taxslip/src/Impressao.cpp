#include "Impressao.h"

#include <mutex>

#include "nfse/fiscal_nfse.h"

namespace taxslip {

namespace {
std::mutex g_mutex;
TCriadorDANFSe& Criador() {
  static TCriadorDANFSe c;
  return c;
}
}  // namespace

void RegistrarDANFSe(TCriadorDANFSe criador) {
  std::lock_guard<std::mutex> lk(g_mutex);
  Criador() = std::move(criador);
}

std::unique_ptr<nfse::TFiscalNFSeDANFSeClass> CriarDANFSe(const TConfigDANFSe& config) {
  TCriadorDANFSe c;
  {
    std::lock_guard<std::mutex> lk(g_mutex);
    c = Criador();
  }
  return c ? c(config) : nullptr;
}

}  // namespace taxslip
