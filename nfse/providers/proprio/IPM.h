#pragma once
// IPM: what its two adapter files share (the own layout of versions 1.00 and 1.01 in proprio/IPM.cpp,
// ABRASF version 2.04 in abrasf2/IPM.cpp): the reply forms every version of the platform answers in
// (both authenticate with HTTP Basic, the kit's CredenciaisBasicas).
#include <string>

namespace nfse::ipm {

// What follows "<codigo_html>" (the invoice's page, which the platform appends to the XML and which
// is no XML) cut off, the reply's root closed with "</retorno>"; any other text unchanged.
std::string AjustarRetorno(const std::string& texto);

// A reply in JSON, {"retorno": {"code": ..., "msg": ...}}. Json is false for a reply of any other
// form; Retorno is false when the object has no "retorno" object (an empty reply for the readers).
struct TRetornoJson {
  bool Json = false;
  bool Retorno = false;
  std::string Codigo, Mensagem;
};
TRetornoJson LerRetornoJson(const std::string& texto);

}  // namespace nfse::ipm
