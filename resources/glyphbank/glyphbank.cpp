// The icon library: one 16-pixel icon per module (by its registered name), the 32-pixel module
// icons of the main window and the 24-pixel actions of the service-order list, drawn for this system.
#include "pk/resourcebank_impl.h"

using namespace pk::pictures;

namespace {

const std::vector<Entry>& table() {
  static const std::vector<Entry> entries = {
      {"ICO16_deskframe", 1, tile("#3b6ea5", kHome)},
      {"ICO16_Search", 1, tile("#3b6ea5", kSearch)},
      {"ICO16_custbook", 1, tile("#2b7a78", kPerson)},
      {"ICO16_brandbook", 1, tile("#6b4c9a", kTag)},
      {"ICO16_signerbook", 1, tile("#6b4c9a", kPen)},
      {"ICO16_jobcards", 1, tile("#c0622f", kWrench)},
      {"ICO16_Recebimentos", 1, tile("#2e8b57", kCoin)},
      {"ICO16_Reports", 1, tile("#4a5568", kChart)},
      {"ICO16_custseek", 1, tile("#2b7a78", kSearch)},
      {"ICO16_goodseek", 1, tile("#8a6d3b", kBox)},
      {"ICO32_Clientes", 1, tile("#2b7a78", kPerson)},
      {"ICO32_OrdensServico", 1, tile("#c0622f", kWrench)},
      {"ICO32_Reports", 1, tile("#4a5568", kChart)},
      {"ICO32_Recebimentos", 1, tile("#2e8b57", kCoin)},
      {"ICO24_Diagnostico", 1, tile("#c98a1b", kSearch)},
      {"ICO24_Aprovado", 1, tile("#2e8b57", kCheck)},
      {"ICO24_NaoAprovado", 1, tile("#b03a2e", kCross)},
      {"ICO24_AguardandoPeca", 1, tile("#d4762c", kClock)},
      {"ICO24_RMA", 1, tile("#6b4c9a", kReturn)},
      {"ICO24_Concluido", 1, tile("#3b6ea5", kFlag)},
      {"ICO24_Entregar", 1, tile("#2e8b57", kForward)},
      {"ICO24_EstornarEntrega", 1, tile("#b03a2e", kBack)},
      {"ICO24_NFSe", 1, tile("#2f5f96", kDocument)},
  };
  return entries;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* pk_find_resource(const char* name, unsigned long* size,
                                                                             int* kind) {
  return findResource(table(), name, size, kind);
}
