#pragma once
// Conversions between IBGE municipality codes (seven digits, 1100015..5300108) and TOM codes (the federal
// municipality numbering, 1..9997, shown as four digits). Both directions read one constant table of 5,570 pairs
// generated at build time from data/municipios.csv; nothing is read or built at run time, so every function here
// is safe to call from any thread.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nfse::municipios {

// Raised when a text that should hold an integer does not.
class ConversionError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// The TOM code of the municipality as four digits with leading zeros ("0033"). A code without a pair gives its
// own decimal text when it lies in 1..9999 (a caller that already holds a TOM code gets it back: 33 gives "33"),
// otherwise the empty text. Never throws.
std::string MunicipioIbgeToTom(std::int32_t codigo);

// The IBGE code of the municipality whose TOM code the text holds ("0033", "33", " +33"), as decimal text; "-1"
// when the number has no pair. The text must be a decimal integer of the signed 64-bit range: blanks before it and
// one sign are allowed, nothing after it. Anything else throws ConversionError with the message
// "'<text>' is not a valid integer value".
std::string MunicipioTomToIbge(std::string_view tom);

}  // namespace nfse::municipios
