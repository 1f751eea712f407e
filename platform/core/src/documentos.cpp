#include "pk/documentos.h"

namespace pk {

bool allSame(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c != text[0]) return false;
  return true;
}

bool mod11CheckDigits(std::string_view digits, int maxWeight) {
  if (digits.size() < 3 || maxWeight < 2) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  for (size_t check = digits.size() - 2; check < digits.size(); ++check) {
    int sum = 0, weight = 2;
    for (size_t i = check; i-- > 0;) {
      sum += (digits[i] - '0') * weight;
      weight = weight == maxWeight ? 2 : weight + 1;
    }
    const int r = sum % 11;
    if (digits[check] - '0' != (r < 2 ? 0 : 11 - r)) return false;
  }
  return true;
}

bool validCpf(std::string_view digits) {
  return digits.size() == 11 && !allSame(digits) && mod11CheckDigits(digits, 11);
}

bool validCnpj(std::string_view digits) {
  return digits.size() == 14 && !allSame(digits) && mod11CheckDigits(digits, 9);
}

}  // namespace pk
