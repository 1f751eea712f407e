// The build-time generator of the municipality parameter text, fed small platform files over the
// project's real municipality list and the provider manager's real table.
#include <gtest/gtest.h>

#include <numeric>

#include "gerador_params.h"
#include "nfse/ini_params.h"

using namespace nfse;
namespace g = nfse::gerador;

namespace {

const char* const kCabecalho = "ibge,uf,municipio,platform,version,prod_url,homolog_url,national_since,source\n";

g::Entradas entradas(const std::string& linhas,
                     const std::string& plataformas = "; cabecalho\n[PadraoNacional]\nProRecepcionar=https://nac/base\n") {
  static const std::string municipios = g::LerArquivo(PK_SOURCE_DIR "/data/municipios.csv");
  static const g::TabelaPlataformas tabela = g::LerTabelaGerenciador(
      g::LerArquivo(PK_SOURCE_DIR "/nfse/framework/src/gerenciador_provedor.cpp"), "gerenciador_provedor.cpp");
  return {municipios, kCabecalho + linhas, plataformas, tabela};
}

std::string erro(const g::Entradas& e) {
  try {
    g::GerarParametros(e);
  } catch (const g::ErroDados& x) {
    return x.what();
  }
  return "";
}

TIniParams gerar(const std::string& linhas) {
  std::vector<std::string> l = g::GerarParametros(entradas(linhas));
  TIniParams ini;
  ini.Carregar(std::accumulate(l.begin(), l.end(), std::string(),
                               [](std::string a, const std::string& b) { return a + b + "\r\n"; }));
  return ini;
}

}  // namespace

TEST(GeradorParametros, SharedEndpointsMoveToThePlatformSection) {
  TIniParams ini = gerar(
      "1100015,RO,Alta Floresta D'Oeste,Ginfes,1.00,https://central/prod,https://central/hom,,x\n"
      "1100023,RO,Ariquemes,Ginfes,,https://central/prod,http://propria/hom,,x\n"
      "1100031,RO,Cabixi,Ginfes,1.00,http://propria/prod,,,x\n"
      "1100049,RO,Cacoal,PadraoNacional,1.00,https://nac/x/nfse,https://nachom/nfse,2026-09-28,x\n"
      "1100056,RO,Cerejeiras,PadraoNacional,1.00,https://nac/x/nfse,https://nachom/nfse,2026-09-28,x\n"
      "1100064,RO,Colorado do Oeste,Betha,2.02,http://betha/prod,http://betha/hom,,x\n"
      "1100072,RO,Corumbiara,Tinus,2.03,https://tinus/prod,,,x\n"
      "1100080,RO,Costa Marques,Saatri,,https://saatri/prod,,,x\n"
      "1100098,RO,Espigão D'Oeste,Tinus,2.03,https://tinus/prod,,,x\n"
      "1100106,RO,Guajará-Mirim,Conam,4.00,https://conam/prod,,,x\n");

  // Production: two of three share the central address; homologation: no address is shared.
  EXPECT_EQ("https://central/prod", ini.ReadString("Ginfes", "ProRecepcionar"));
  EXPECT_FALSE(ini.ValueExists("Ginfes", "HomRecepcionar"));
  EXPECT_FALSE(ini.ValueExists("1100015", "ProRecepcionar"));
  EXPECT_EQ("https://central/hom", ini.ReadString("1100015", "HomRecepcionar"));
  EXPECT_FALSE(ini.ValueExists("1100015", "Versao"));  // 1.00 is the default
  EXPECT_EQ("http://propria/prod", ini.ReadString("1100031", "ProRecepcionar"));
  EXPECT_EQ("Ginfes", ini.ReadString("1100031", "Provedor"));

  // The national section keeps its hand-written base address; its municipalities carry none.
  EXPECT_EQ("https://nac/base", ini.ReadString("PadraoNacional", "ProRecepcionar"));
  EXPECT_EQ("https://nachom/nfse", ini.ReadString("PadraoNacional", "HomRecepcionar"));
  EXPECT_FALSE(ini.ValueExists("1100049", "ProRecepcionar"));
  EXPECT_FALSE(ini.ValueExists("1100049", "HomRecepcionar"));

  // One municipality alone keeps its addresses; no platform section is made for it.
  EXPECT_EQ("Betha", ini.ReadString("1100064", "Provedor"));
  EXPECT_EQ("2.02", ini.ReadString("1100064", "Versao"));
  EXPECT_EQ("http://betha/hom", ini.ReadString("1100064", "HomRecepcionar"));
  EXPECT_FALSE(ini.SectionExists("Betha"));

  // A version no adapter serves (Tinus 2.03, Saatri without version) leaves the municipality
  // without Provedor; such rows do not count as shared addresses either.
  for (const char* codigo : {"1100072", "1100080", "1100098"}) {
    EXPECT_TRUE(ini.ValueExists(codigo, "Provedor")) << codigo;
    EXPECT_EQ("", ini.ReadString(codigo, "Provedor")) << codigo;
    EXPECT_FALSE(ini.ValueExists(codigo, "ProRecepcionar")) << codigo;
  }
  EXPECT_FALSE(ini.SectionExists("Tinus"));

  // A platform served by one class whatever the version: named, without a version it cannot hold.
  EXPECT_EQ("Conam", ini.ReadString("1100106", "Provedor"));
  EXPECT_FALSE(ini.ValueExists("1100106", "Versao"));

  // Municipalities without a row are still listed, with an empty Provedor.
  EXPECT_EQ("", ini.ReadString("5300108", "Provedor"));
  EXPECT_EQ("Brasilia", ini.ReadString("5300108", "Nome"));
}

// A damaged file must stop the build: the message names the file, the line and the fault.
TEST(GeradorParametros, DamagedRowsAreRefused) {
  struct Caso {
    const char* linha;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"1100015,RO,Alta Floresta D'Oeste,Bertha,2.02,https://a/b,,,x",
       "municipal-platforms.csv line 2: unknown platform 'Bertha'"},
      {"1100015,RO,Alta Floresta D'Oeste,betha,2.02,https://a/b,,,x",
       "unknown platform 'betha' (the provider manager spells it 'Betha')"},
      {"1100015,RO,Alta Floresta D'Oeste,,2.02,https://a/b,,,x", "unknown platform ''"},
      {"1100015,RO,Alta Floresta D'Oeste,Betha,2.02,ftp://a/b,,,x", "endpoint 'ftp://a/b' is not an http or https URL"},
      {"1100015,RO,Alta Floresta D'Oeste,Betha,2.02,,javascript:alert(1),,x", "is not an http or https URL"},
      {"1100015,RO,Alta Floresta D'Oeste,Betha,2.02,https://,,,x", "is not an http or https URL"},
      {"1100015,RO,Alta Floresta D'Oeste,Betha,2.02,https://a b/c,,,x", "is not an http or https URL"},
      {"1100015,RO,Alta Floresta D'Oeste,Betha,2.02,https://host:port/c,,,x", "is not an http or https URL"},
      {"1100015,RO,Alta Floresta D'Oeste,Betha,2.02,www.a.com.br/ws,,,x", "is not an http or https URL"},
      {"9999999,RO,Nenhum,Betha,2.02,https://a/b,,,x", "code '9999999' is not among the 5,570 municipalities"},
      {"5101837,MT,Boa Esperança do Norte,Betha,2.02,https://a/b,,,x", "is not among the 5,570"},
      {"1100015,SP,Alta Floresta D'Oeste,Betha,2.02,https://a/b,,,x", "state or name differs"},
      {"1100015,RO,Alta Floresta D'Oeste,Betha,v2,https://a/b,,,x", "bad version 'v2'"},
      {"1100015,RO,Alta Floresta D'Oeste,Betha,2.02,https://a/b,,x", "nine fields expected"},
      {"1100015,RO,\"Alta Floresta D'Oeste\",Betha,2.02,https://a/b,,,x", "quoted fields"},
      {"1100015,RO,Alta Floresta D'Oeste,Betha,2.02,,,,x\n1100015,RO,Alta Floresta D'Oeste,Betha,2.02,,,,x",
       "line 3: municipality 1100015 listed twice"},
  };
  for (const auto& c : casos) {
    const std::string msg = erro(entradas(std::string(c.linha) + "\n"));
    EXPECT_NE(std::string::npos, msg.find(c.mensagem)) << c.linha << "\n  gave: " << msg;
  }

  // The platform sections written by hand and the header are checked as well.
  EXPECT_NE(std::string::npos, erro(entradas("", "[Inexistente]\n")).find("plataformas.ini line 1: unknown platform"));
  g::Entradas semCabecalho = entradas("");
  semCabecalho.Plataformas = "ibge;uf\n";
  EXPECT_NE(std::string::npos, erro(semCabecalho).find("municipal-platforms.csv line 1: unexpected header"));
}

TEST(GeradorParametros, ProviderTableIsReadStrictly) {
  const std::string inicio = "x\n  static const std::vector<TLinha> tabela = {\n";
  g::TabelaPlataformas t = g::LerTabelaGerenciador(
      inicio + "    // comment\n    {proGinfes, true, ve100, \"Ginfes\"},\n    {proTinus, false, ve101, \"Tinus\"},\n  };\n",
      "m.cpp");
  EXPECT_TRUE(t.at("Ginfes").QualquerVersao);
  EXPECT_EQ(std::set<std::string>{"1.01"}, t.at("Tinus").Versoes);

  auto falha = [](const std::string& fonte) {
    try {
      g::LerTabelaGerenciador(fonte, "m.cpp");
    } catch (const g::ErroDados& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  // A layout the reader does not know stops the build instead of checking against half a table.
  EXPECT_EQ("m.cpp line 3: not a row of the provider table: {proGinfes, sim, ve100, \"Ginfes\"},",
            falha(inicio + "{proGinfes, sim, ve100, \"Ginfes\"},\n};\n"));
  EXPECT_EQ("m.cpp: provider table not found", falha("int x;\n"));
  EXPECT_EQ("m.cpp: provider table not closed", falha(inicio + "{proGinfes, true, ve100, \"Ginfes\"},\n"));

  // The real table: the version-dependent platforms list exactly their versions.
  const g::TabelaPlataformas real = g::LerTabelaGerenciador(
      g::LerArquivo(PK_SOURCE_DIR "/nfse/framework/src/gerenciador_provedor.cpp"), "gerenciador_provedor.cpp");
  EXPECT_EQ(131u, real.size());
  EXPECT_EQ((std::set<std::string>{"1.00", "1.01", "2.04"}), real.at("IPM").Versoes);
  EXPECT_TRUE(real.at("PadraoNacional").QualquerVersao);
}
