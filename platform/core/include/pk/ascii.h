#pragma once
// ASCII-only text routines, as the system's own names, codes and document numbers are handled.
#include <string>
#include <string_view>

namespace pk {

// Case folding and comparison of the ASCII letters only.
bool equalsNoCase(std::string_view a, std::string_view b);
std::string upperAscii(std::string_view s);
std::string lowerAscii(std::string_view s);
// Without the leading and trailing blanks and control characters (bytes up to the space).
std::string trimBlanks(std::string_view s);
// The ASCII digits of `s`, in order ("11.222.333/0001-81" gives "11222333000181").
std::string digitsOnly(std::string_view s);

}  // namespace pk
