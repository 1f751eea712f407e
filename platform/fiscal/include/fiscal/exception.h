#pragma once
// The one exception type of the fiscal-document layer. Texts are Portuguese (they reach the user).
#include <stdexcept>
#include <string>

namespace fiscal {

class EFiscalDFeException : public std::runtime_error {
 public:
  explicit EFiscalDFeException(const std::string& msg) : std::runtime_error(msg) {}
};

}  // namespace fiscal
