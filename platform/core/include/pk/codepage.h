#pragma once
// The system's single-byte code page is Windows-1252. Inside, all text is UTF-8;
// these routines convert at the edges (files, the database, peers that speak bytes).
#include <string>
#include <string_view>

namespace pk::codepage {

// True when `text` is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// Windows-1252 bytes to UTF-8. Every byte has a character (the five unassigned ones map to C1 controls).
std::string cp1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252. A character with no byte becomes `replacement`; `lossless`, when given,
// tells whether every character had its byte. Malformed UTF-8 is taken byte by byte as Windows-1252.
std::string utf8ToCp1252(std::string_view text, bool* lossless = nullptr, char replacement = '?');

// Text of unknown origin to UTF-8: kept when it is valid UTF-8, else read as Windows-1252.
std::string toUtf8(std::string_view bytes);

// Encodes one code point as UTF-8 (appended to out).
void appendUtf8(std::string& out, char32_t cp);

}  // namespace pk::codepage
