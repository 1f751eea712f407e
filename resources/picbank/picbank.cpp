// The image library: icons of the base windows, the exit button, the header bands of the windows
// and the tool-button pictures, all drawn for this system.
#include "pk/resourcebank_impl.h"

using namespace pk::pictures;

namespace {

const std::vector<Entry>& table() {
  static const std::vector<Entry> entries = {
      {"ICO16_TFRMBASE", 1, tile("#3b6ea5", kWindow)},
      {"ICO32_TFRMBASE", 1, tile("#3b6ea5", kWindow)},
      {"BTN_SAIR_32", 1, tile("#b03a2e", kExit)},
      {"BMP_BUTTONS_BAR", 2, band("#f4f6f9", "#d9dfe8")},
      {"BMP_EFECT_BAR", 2, band("#5b8cc4", "#2f5f96")},
      {"BMP_EFECT_BAR_R", 2, band("#2f5f96", "#5b8cc4")},
      {"BMP_BLUE_BAR", 2, band("#3b6ea5", "#3b6ea5")},
      {"BMP_EFECT_BAR_END", 2, band("#2f5f96", "#1f4470")},
      {"BMP_BARRA_TOP", 2, band("#ffffff", "#dde4ee")},
      {"BMP_RODAPE", 2, band("#dde4ee", "#c3cddb")},
      {"BTN_SAIR_24", 3, tile("#b03a2e", kExit)},
      {"BTN_CONFIRMAR_24", 3, tile("#2e8b57", kCheck)},
      {"BTN_NOVO", 3, tile("#2e8b57", kPlus)},
      {"BTN_ALTERAR", 3, tile("#c98a1b", kPencil)},
      {"BTN_EXCLUIR", 3, tile("#b03a2e", kTrash)},
      {"BTN_IMPRIMIR", 3, tile("#4a5568", kPrinter)},
      {"BTN_BUSCAR", 3, tile("#3b6ea5", kSearch)},
      {"BTN_ANTERIOR", 3, tile("#4a5568", kBack)},
  };
  return entries;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* pk_find_resource(const char* name, unsigned long* size,
                                                                             int* kind) {
  return findResource(table(), name, size, kind);
}
