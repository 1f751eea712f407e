#pragma once
// Fixed-width keys of a service invoice and the cutting of one element out of an XML text
// without parsing it (replies and requests are not always well-formed where this is used).
#include <cstdint>
#include <string>
#include <string_view>

#include "fiscal/datetime.h"

namespace nfse {

using fiscal::TDateTime;

// State (2) + YYMM + CNPJ as given + model (2) + series (3) + number (9) + code (9); no check digit.
std::string MontarChaveDocumento(std::int32_t AUF, TDateTime ADataEmissao, std::string_view ACNPJ,
                                 std::int32_t ASerie, std::int32_t ANumero, std::int32_t ACodigo,
                                 std::int32_t AModelo);

// State (2) + YYMM + CNPJ as given + model (2) + number (15).
std::string MontarIdNFSeLongo(std::int32_t AUF, TDateTime ADataEmissao, std::string_view ACNPJ,
                              std::int32_t AModelo, std::int64_t ANumero);

// A number in decimal, zero-padded on the left to `largura`, or cut to its leftmost `largura`
// characters when longer.
std::string PreencherZeros(std::int64_t numero, std::size_t largura);

// The element `ATag` of `AXml`: its content, or the whole element with `AIncluirTag`. When it is
// not found and `ABuscarPrefixo` is set, the element is looked for with its namespace prefix
// (names then compared without regard to case). Empty when not found.
std::string ExtrairTagXml(std::string_view AXml, std::string_view ATag, bool AIncluirTag = false,
                          bool ABuscarPrefixo = true);

}  // namespace nfse
