#pragma once
// SmarAPD: what other code (its tests) needs of the adapter's own layout.
#include <string>

namespace nfse {
namespace smarapd {

// Base64 of the SHA-1 digest of the password in upper case and in the single-byte code page.
std::string HashSenha(const std::string& senha);
// The credentials every request but the link query carries: the user's CPF and the password's digest.
std::string DadosUsuario(const std::string& usuario, const std::string& senha);

// The provider's letterhead lines of an NFS-e, taken apart: "street, number - district",
// "... - town - UF" and "<21-character label><registration> CPF/CNPJ: <document>". A line without its
// separators leaves the parts it cannot give empty.
struct TTimbre {
  std::string Endereco, Numero, Bairro, Municipio, UF, InscricaoMunicipal, CpfCnpj;
};
TTimbre LerTimbre(const std::string& linha2, const std::string& linha3, const std::string& linha4);

}  // namespace smarapd
}  // namespace nfse
