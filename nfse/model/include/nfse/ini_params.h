#pragma once
// The municipality parameter text held in memory (about 5,600 sections), read on every
// municipality change and by every adapter; the INI layer indexes sections and keys.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pk/ini.h"

namespace nfse {

class TIniParams {
 public:
  // Replaces the content with `texto` (UTF-8, or Windows-1252 bytes, which are converted).
  void Carregar(std::string_view texto);
  void Limpar();
  bool Vazio() const { return vazio_; }
  // The text last loaded (UTF-8).
  const std::string& Texto() const { return texto_; }
  // True when `texto` is, byte for byte, what Carregar last received (so parsing it again would
  // give the same content).
  bool MesmoTexto(std::string_view texto) const;

  bool SectionExists(std::string_view secao) const;
  bool ValueExists(std::string_view secao, std::string_view chave) const;
  std::string ReadString(std::string_view secao, std::string_view chave, std::string_view def = {}) const;
  std::vector<std::string> Sections() const;
  // The whole text as an INI when it has that section, else nullptr.
  const pk::IniFile* Secao(std::string_view secao) const;
  const pk::IniFile& Ini() const { return ini_; }

 private:
  std::string texto_;
  std::string original_;  // the bytes received, kept only when texto_ is their conversion
  bool convertido_ = false;
  pk::IniFile ini_;
  bool vazio_ = true;
};

// The built-in texts, by name without regard to case: "FiscalNFSeServicos" (municipality
// parameters) and "TabServicos" (service items). Empty for any other name.
std::string_view RecursoNFSe(std::string_view nome);
// Makes both texts available to the fiscal component's resource look-up (done once).
void RegistrarRecursosNFSe();

}  // namespace nfse
