// Document formats of the printed invoice: CPF/CNPJ, state registrations, postal codes, phones and
// document numbers.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "fiscal/text.h"
#include "nfse/danfse.h"

namespace nfse::danfse {

namespace {

// Puts the digits into the mask's '9' places; other mask characters are copied.
std::string aplicarMascara(const std::string& digitos, std::string_view mascara) {
  std::string r;
  size_t i = 0;
  for (char c : mascara) {
    if (c == '9') {
      if (i >= digitos.size()) break;
      r += digitos[i++];
    } else {
      r += c;
    }
  }
  return r;
}

size_t lugares(std::string_view mascara) { return static_cast<size_t>(std::count(mascara.begin(), mascara.end(), '9')); }

std::string preencherEsquerda(std::string s, size_t n, char c = '0') {
  if (s.size() < n) s.insert(0, n - s.size(), c);
  return s;
}

struct MascaraIE {
  const char* uf;
  const char* mascara;
};

// The registration masks of the states; a state with two forms lists both.
constexpr MascaraIE kMascarasIE[] = {
    {"AC", "99.999.999/999-99"}, {"AL", "999999999"},         {"AP", "999999999"},        {"AM", "99.999.999-9"},
    {"BA", "999999-99"},         {"BA", "9999999-99"},        {"CE", "99999999-9"},       {"DF", "99999999999-99"},
    {"ES", "999999999"},         {"GO", "99.999.999-9"},      {"MA", "999999999"},        {"MT", "9999999999-9"},
    {"MS", "999999999"},         {"MG", "999.999.999/9999"},  {"PA", "99-999999-9"},      {"PB", "99999999-9"},
    {"PR", "99999999-99"},       {"PE", "99.9.999.9999999-9"}, {"PE", "9999999-99"},      {"PI", "999999999"},
    {"RJ", "99.999.99-9"},       {"RN", "99.999.999-9"},      {"RN", "99.9.999.999-9"},   {"RS", "999/9999999"},
    {"RO", "9999999999999-9"},   {"RR", "99999999-9"},        {"SC", "999.999.999"},      {"SP", "999.999.999.999"},
    {"SE", "99999999-9"},        {"TO", "99999999999"},
};

}  // namespace

std::string FormatarCNPJ(const std::string& documento) {
  std::string d = fiscal::OnlyNumber(documento);
  if (d.empty()) return {};
  return aplicarMascara(preencherEsquerda(d, 14), "99.999.999/9999-99");
}

std::string FormatarCpfCnpj(const std::string& documento) {
  std::string d = fiscal::OnlyNumber(documento);
  if (d.empty()) return {};
  if (d.size() <= 11) return aplicarMascara(preencherEsquerda(d, 11), "999.999.999-99");
  return FormatarCNPJ(d);
}

std::string FormatarIE(const std::string& ie, const std::string& uf) {
  std::string t = ie;
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  std::string d = fiscal::OnlyNumber(t);
  // "ISENTO" and anything else with letters stays as written.
  if (d.empty() || std::any_of(t.begin(), t.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
    return t;
  std::string u = uf;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& m : kMascarasIE)
    if (u == m.uf && lugares(m.mascara) == d.size()) return aplicarMascara(d, m.mascara);
  return t;
}

std::string FormatarCEP(const std::string& cep) {
  std::string d = fiscal::OnlyNumber(cep);
  if (d.empty()) return {};
  if (d.size() < 5) d = preencherEsquerda(d, 5);
  if (d.size() == 5) d += "000";
  d = preencherEsquerda(d, 8);
  return aplicarMascara(d, "99999-999");
}

std::string FormatarFone(const std::string& fone) {
  std::string d = fiscal::OnlyNumber(fone);
  if (d.size() == 12 && d[0] == '0') d.erase(0, 1);  // a leading long-distance zero
  switch (d.size()) {
    case 8: return aplicarMascara(d, "9999-9999");
    case 9: return aplicarMascara(d, "99999-9999");
    case 10: return aplicarMascara(d, "(99) 9999-9999");
    case 11: return aplicarMascara(d, "(99) 99999-9999");
    default: return fone;
  }
}

std::string FormatarNumeroDocumento(const std::string& numero) {
  std::string t = numero;
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  if (t.empty()) return {};
  t = t.size() > 15 ? t.substr(0, 15) : preencherEsquerda(t, 15);
  return t.substr(0, 4) + "." + t.substr(4);
}

}  // namespace nfse::danfse
