#include "fiscal/qrcode.h"

#include <qrencode.h>

#include <string>

#include "fiscal/exception.h"

namespace fiscal {

TQrCode EncodeQrCode(std::string_view text, TQrEcLevel level) {
  if (text.empty()) throw EFiscalDFeException("Texto do QR Code vazio");
  QRecLevel l = level == TQrEcLevel::L ? QR_ECLEVEL_L : level == TQrEcLevel::M ? QR_ECLEVEL_M
                : level == TQrEcLevel::Q ? QR_ECLEVEL_Q : QR_ECLEVEL_H;
  std::string data(text);
  QRcode* q = QRcode_encodeData(static_cast<int>(data.size()), reinterpret_cast<const unsigned char*>(data.data()), 0, l);
  if (!q) throw EFiscalDFeException("Não foi possível gerar o QR Code (texto longo demais?)");
  TQrCode out;
  out.Width = q->width;
  out.Dots.resize(static_cast<size_t>(q->width) * q->width);
  for (size_t i = 0; i < out.Dots.size(); ++i) out.Dots[i] = q->data[i] & 1;
  QRcode_free(q);
  return out;
}

}  // namespace fiscal
