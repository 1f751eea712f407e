#include "nfse/ini_params.h"

#include "pk/codepage.h"
#include "recursos_texto.h"

namespace nfse {

void TIniParams::Limpar() {
  texto_.clear();
  original_.clear();
  convertido_ = false;
  ini_.clear();
  vazio_ = true;
}

void TIniParams::Carregar(std::string_view texto) {
  convertido_ = !pk::codepage::isValidUtf8(texto);
  if (convertido_) {
    original_.assign(texto);
    texto_ = pk::codepage::cp1252ToUtf8(texto);
  } else {
    original_.clear();
    texto_.assign(texto);
  }
  std::string_view t = texto_;
  if (t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
  ini_.loadText(t);
  vazio_ = t.empty();
}

bool TIniParams::MesmoTexto(std::string_view texto) const {
  return texto == (convertido_ ? original_ : texto_);
}

const pk::IniFile* TIniParams::Secao(std::string_view secao) const {
  return ini_.sectionExists(secao) ? &ini_ : nullptr;
}

bool TIniParams::SectionExists(std::string_view secao) const { return ini_.sectionExists(secao); }

bool TIniParams::ValueExists(std::string_view secao, std::string_view chave) const {
  return ini_.valueExists(secao, chave);
}

std::string TIniParams::ReadString(std::string_view secao, std::string_view chave, std::string_view def) const {
  return ini_.readString(secao, chave, def);
}

std::vector<std::string> TIniParams::Sections() const { return ini_.sections(); }

std::string_view RecursoNFSe(std::string_view nome) {
  if (pk::equalsNoCase(nome, "FiscalNFSeServicos")) return recursos::FiscalNFSeServicos();
  if (pk::equalsNoCase(nome, "TabServicos")) return recursos::TabServicos();
  return {};
}

}  // namespace nfse
