// The own-layout helpers of the kit.
#include "nfse/adaptador/proprio.h"

#include <cstdio>

#include "fiscal/text.h"
#include "fiscal/xml.h"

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

std::string DigitosCentavos(double valor) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", valor);
  return fiscal::OnlyNumber(b);
}

}  // namespace nfse
