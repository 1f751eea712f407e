#pragma once
// QR codes (libqrencode): the module matrix of a text, for the print-outs to draw.
#include <string_view>
#include <vector>

namespace fiscal {

enum class TQrEcLevel { L, M, Q, H };

struct TQrCode {
  int Width = 0;                    // modules per side (no quiet zone)
  std::vector<unsigned char> Dots;  // Width*Width, row by row, 1 = dark
  bool Dark(int x, int y) const { return Dots[static_cast<size_t>(y) * Width + x] != 0; }
};

// Encodes the UTF-8 bytes of `text` (8-bit mode, smallest version that fits).
// Throws EFiscalDFeException when the text is empty or too long.
TQrCode EncodeQrCode(std::string_view text, TQrEcLevel level = TQrEcLevel::M);

}  // namespace fiscal
