#pragma once
// The exception type of the fiscal-document layer. Texts are Portuguese (they reach the user).
#include <stdexcept>
#include <string>

namespace fiscal {

class EFiscalDFeException : public std::runtime_error {
 public:
  explicit EFiscalDFeException(const std::string& msg) : std::runtime_error(msg) {}
};

// A document that carries a DTD (refused by every parse): callers that fall back to reading a
// malformed reply as text must not do so for this one.
class EFiscalDtdException : public EFiscalDFeException {
 public:
  using EFiscalDFeException::EFiscalDFeException;
};

}  // namespace fiscal
