#include "Impressao.h"

#include <mutex>

#include "nfse/danfse.h"
#include "nfse/fiscal_nfse.h"

namespace taxslip {

namespace {
std::mutex g_mutex;
TCriadorDANFSe& Criador() {
  static TCriadorDANFSe c;
  return c;
}

// The program's own print-out: the DANFSe on the report engine with the template of the program folder.
std::unique_ptr<nfse::TFiscalNFSeDANFSeClass> DANFSePadrao(const TConfigDANFSe& config) {
  auto d = std::make_unique<nfse::TFiscalNFSeDANFSeFR>();
  d->FastFile = config.ArquivoModelo.toStdString();
  d->PathPDF = config.PathPDF.toStdString();
  d->Logo = config.LogoPrefeitura.toStdString();
  d->Prestador.Logo = config.LogoPrestador.toStdString();
  d->Prefeitura = config.Prefeitura.toStdString();
  d->ImprimeCanhoto = config.ImprimeCanhoto;
  d->CasasDecimais.Aliquota = config.CasasDecimaisAliquota;
  d->MargemDireita = config.MargemDireita;
  d->MargemEsquerda = config.MargemEsquerda;
  d->MargemSuperior = config.MargemSuperior;
  d->MargemInferior = config.MargemInferior;
  d->MostraPreview = false;
  return d;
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
  return c ? c(config) : DANFSePadrao(config);
}

}  // namespace taxslip
