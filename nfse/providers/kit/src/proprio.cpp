// The own-layout helpers of the kit.
#include "nfse/kit/proprio.h"

#include <cstdio>

#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "pk/ascii.h"

namespace nfse {

std::string ElementoEscapado(const std::string& nome, const std::string& valor, const std::string& atributos) {
  return "<" + nome + atributos + ">" + fiscal::XmlEscape(valor) + "</" + nome + ">";
}

namespace {

std::string Cortar(const std::string& valor, size_t largura, TCorte corte) {
  switch (corte) {
    case TCorte::Nenhum: return valor;
    case TCorte::Inicio: return valor.substr(0, largura);
    case TCorte::Fim: return valor.substr(valor.size() - largura);
  }
  return valor;
}

}  // namespace

std::string PreencherEsquerda(const std::string& valor, size_t largura, char com, TCorte corte) {
  if (valor.size() >= largura) return Cortar(valor, largura, corte);
  return std::string(largura - valor.size(), com) + valor;
}

std::string PreencherDireita(const std::string& valor, size_t largura, char com, TCorte corte) {
  if (valor.size() >= largura) return Cortar(valor, largura, corte);
  return valor + std::string(largura - valor.size(), com);
}

long long InteiroJson(const std::string& texto) {
  const std::string t = pk::trimBlanks(texto);
  const size_t ini = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (ini == t.size() || t.size() - ini > 18) return 0;
  for (size_t k = ini; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return 0;
  return std::stoll(t);
}

std::string DigitosCentavos(double valor) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", valor);
  return fiscal::OnlyNumber(b);
}

}  // namespace nfse
