#pragma once
// The build-time part that turns the project's data into the built-in municipality parameter text.
// Kept apart from the generator's main so the tests can feed it damaged inputs: a damaged file
// must stop the build with a message naming the file, the line and the fault, never ship a text
// with a municipality silently pointed at a wrong platform or address.
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace nfse::gerador {

struct ErroDados : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What the provider manager serves of one platform: every version, or only the listed ones
// ("1.00" ... "2.04").
struct ServicoPlataforma {
  bool QualquerVersao = false;
  std::set<std::string> Versoes;
};
// Platform name (the enumeration value without "pro", spelt as the manager spells it) -> service.
using TabelaPlataformas = std::map<std::string, ServicoPlataforma>;

// Reads the provider manager's table of (platform, version, class) rows from its source text, so
// the data is checked against exactly what the program can serve. `nome` names the file in errors.
TabelaPlataformas LerTabelaGerenciador(const std::string& fonte, const std::string& nome);

struct Entradas {
  std::string Municipios;        // data/municipios.csv
  std::string Plataformas;       // data/municipal-platforms.csv
  std::string SecoesPlataforma;  // plataformas.ini: header comments and the hand-written platform sections
  TabelaPlataformas Tabela;
  // data/municipal-endpoints-extra.csv: facts completing the platforms file (empty: none).
  std::string Extras;
};

// The municipality parameter text, one line per element (without line ends).
// Throws ErroDados for a damaged input.
std::vector<std::string> GerarParametros(const Entradas& e);

std::string LerArquivo(const std::string& caminho);  // throws ErroDados when unreadable
// The text's lines without their ends ("\n" or "\r\n"); a last line without an end is kept.
std::vector<std::string> Linhas(const std::string& texto);

}  // namespace nfse::gerador
