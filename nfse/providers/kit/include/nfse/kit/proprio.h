#pragma once
// What the own-layout adapters write the same way: text elements with their value escaped, fixed-width
// fields, amounts in cents and integer members of JSON bodies. Each platform keeps its own rule (how a long value is
// cut) as a parameter.
#include <cstddef>
#include <string>

namespace nfse {

// "<nome" + atributos + ">" + the value escaped for XML + "</nome>"; the attributes (" a=\"v\"") go as
// they stand.
std::string ElementoEscapado(const std::string& nome, const std::string& valor, const std::string& atributos = {});

// What becomes of a value longer than its fixed-width field: kept whole, its first characters kept, or
// its last characters kept.
enum class TCorte { Nenhum, Inicio, Fim };

// The value padded with `com` to `largura` characters (bytes) on the left (right-aligned) or on the
// right (left-aligned); a longer value cut by `corte`.
std::string PreencherEsquerda(const std::string& valor, size_t largura, char com, TCorte corte);
std::string PreencherDireita(const std::string& valor, size_t largura, char com, TCorte corte);

// The whole number a text holds (blanks around it and a sign allowed) for a JSON member that takes
// an integer; 0 when the text is no whole number or too long for one.
long long InteiroJson(const std::string& texto);

// The amount with two places ("#0.00") as its digits alone, the separator and a sign dropped: 12.5 -> "1250".
std::string DigitosCentavos(double valor);

}  // namespace nfse
