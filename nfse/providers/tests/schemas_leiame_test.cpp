// The schemas' README describes what the repository ships: every folder of Schemas/NFSe says which
// platform and version use it and where its copy came from, and the checksum table lists exactly the
// shipped files with their sizes and digests (a file replaced or added without its row shows here).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "fiscal/codec.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRaiz = fs::path(PK_SOURCE_DIR) / "Schemas/NFSe";

std::string Ler(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every shipped schema, by its path under Schemas/NFSe ("Ginfes/tipos_v03.xsd").
std::set<std::string> Arquivos() {
  std::set<std::string> r;
  for (const auto& e : fs::recursive_directory_iterator(kRaiz))
    if (e.is_regular_file() && e.path().extension() == ".xsd") r.insert(fs::relative(e.path(), kRaiz).generic_string());
  return r;
}

}  // namespace

TEST(SchemasLeiame, EveryFolderSaysWhoUsesItAndWhereItCameFrom) {
  const std::string leiame = Ler(kRaiz / "README.md");
  std::set<std::string> pastas;
  for (const auto& a : Arquivos()) pastas.insert(fs::path(a).parent_path().generic_string());
  for (const auto& pasta : pastas) {
    const std::string titulo = "### `" + pasta + "/`\n";
    const size_t ini = leiame.find(titulo);
    ASSERT_NE(ini, std::string::npos) << "no section for " << pasta;
    const std::string secao = leiame.substr(ini, leiame.find("\n#", ini + titulo.size()) - ini);
    EXPECT_NE(secao.find("\n- Used by: "), std::string::npos) << pasta;
    EXPECT_NE(secao.find("\n- Source: "), std::string::npos) << pasta;
  }
}

TEST(SchemasLeiame, ChecksumTableListsExactlyTheShippedFiles) {
  const std::string leiame = Ler(kRaiz / "README.md");
  // | `Folder/file.xsd` | bytes | `sha256` | ...
  const std::regex linha(R"(\n\| `([^`]+\.xsd)` \| (\d+) \| `([0-9a-f]{64})` \|)");
  std::map<std::string, std::pair<size_t, std::string>> tabela;
  for (auto it = std::sregex_iterator(leiame.begin(), leiame.end(), linha); it != std::sregex_iterator(); ++it)
    tabela[(*it)[1]] = {std::stoul((*it)[2]), (*it)[3]};
  std::set<std::string> listados;
  for (const auto& [arquivo, dados] : tabela) {
    listados.insert(arquivo);
    const fs::path p = kRaiz / arquivo;
    ASSERT_TRUE(fs::exists(p)) << arquivo << " is listed but not shipped";
    const std::string conteudo = Ler(p);
    EXPECT_EQ(conteudo.size(), dados.first) << arquivo;
    std::string digest = fiscal::CalcHash(conteudo, fiscal::TSSLDgst::dgstSHA256);
    for (char& c : digest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(digest, dados.second) << arquivo;
  }
  EXPECT_EQ(listados, Arquivos());
}
