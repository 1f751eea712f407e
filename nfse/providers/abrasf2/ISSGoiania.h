#pragma once
// ISSGoiania: the municipality names its reader takes from the optional file CidadesISSGoiania.txt
// of the program folder instead of the built-in table, and the move of the unit emission's signature.
#include <string>

namespace nfse::issgoiania {

// Looks the municipality code up in the file `arquivo` (one municipality per line: code without its
// first character, ";", name, ";", state), read afresh at every call: `nome` becomes the name of the
// first line whose code column equals the code without its first character (empty when no line
// does, or the file is missing), and `uf` its state (unchanged when nothing is found).
void MunicipioDoArquivo(const std::string& arquivo, const std::string& codigoMunicipio, std::string& nome,
                        std::string& uf);

// The unit emission's message with its signature (from the first "<Signature" to the next
// "</Signature>", made over the whole message) moved inside the Rps element: the text up to the end
// of InfDeclaracaoPrestacaoServico, the signature, then "</Rps></GerarNfseEnvio>" (whatever followed
// the declaration is replaced by that ending). A message without the declaration stays as it is.
std::string MoverAssinatura(std::string mensagem);

}  // namespace nfse::issgoiania
