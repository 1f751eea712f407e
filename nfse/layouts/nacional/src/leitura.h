#pragma once
// What the national provider's reply readers (provedor.cpp, provedor_eventos.cpp) share.
#include <exception>
#include <string>

#include "fiscal/xml.h"
#include "nfse/provedor.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"

namespace nfse::nacional {

// The trimmed text of the child `nome` of `pai`; empty when either is absent.
inline std::string Conteudo(const fiscal::TFiscalXmlNode& pai, const char* nome) {
  return pai ? pk::trimBlanks(pai.FindAnyNs(nome).Content()) : std::string();
}

// Runs a reply reader; any failure is the caller's X999 and leaves what was already read.
template <class F>
void LerComFalhas(TNFSeWebserviceResponse& R, F ler) {
  try {
    ler();
  } catch (const std::exception& E) {
    R.Sucesso = false;
    TFiscalNFSeProvider::AdicionarErro(R, Cod999, std::string(Desc999Retorno) + E.what());
  }
}

}  // namespace nfse::nacional
