#pragma once
// The DANFSe print-out: the program's own printer on the report engine, unless another maker of a
// printer is registered here.
#include <QString>

#include <functional>
#include <memory>

namespace nfse {
class TFiscalNFSeDANFSeClass;
}

namespace taxslip {

// What the printer is set up with (the program folder's logos, its PDF folder and template).
struct TConfigDANFSe {
  QString LogoPrefeitura;  // first of logo_prefeitura.bmp/.png/.jpg/.jpeg in the program folder, else empty
  QString LogoPrestador;   // first of logo.bmp/.png/.jpg/.jpeg, else empty
  QString PathPDF;         // <program folder>/DANFSe/
  QString Prefeitura;      // NFSE_PARAMETROS.NM_NFS_PRF, trimmed
  QString ArquivoModelo;   // <program folder>/Reports/DANFSEPadrao.fr3
  bool ImprimeCanhoto = false;
  int CasasDecimaisAliquota = 2;
  double MargemDireita = 7, MargemEsquerda = 7, MargemSuperior = 5, MargemInferior = 5;
};

using TCriadorDANFSe = std::function<std::unique_ptr<nfse::TFiscalNFSeDANFSeClass>(const TConfigDANFSe&)>;

void RegistrarDANFSe(TCriadorDANFSe criador);
// A printer set up from `config`: the registered maker's, else the program's own.
std::unique_ptr<nfse::TFiscalNFSeDANFSeClass> CriarDANFSe(const TConfigDANFSe& config);

}  // namespace taxslip
