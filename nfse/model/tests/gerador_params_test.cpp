// The build-time generator of the municipality parameter text, fed small platform files over the
// project's real municipality list and the provider manager's real table.
#include <gtest/gtest.h>

#include "gerador_params.h"
#include "nfse/ini_params.h"

using namespace nfse;
namespace g = nfse::gerador;

namespace {

const char* const kCabecalho = "ibge,uf,municipio,platform,version,prod_url,homolog_url,national_since,source\n";

const char* const kCabecalhoExtras = "ibge,platform,field,value,source\n";

g::Entradas entradas(const std::string& linhas,
                     const std::string& plataformas = "; cabecalho\n[PadraoNacional]\nProRecepcionar=https://nac/base\n",
                     const std::string& extras = {}) {
  static const std::string municipios = g::LerArquivo(PK_SOURCE_DIR "/data/municipios.csv");
  static const g::TabelaPlataformas tabela = g::LerTabelaGerenciador(
      g::LerArquivo(PK_SOURCE_DIR "/nfse/framework/src/gerenciador_provedor.cpp"), "gerenciador_provedor.cpp");
  return {municipios, kCabecalho + linhas, plataformas, tabela, extras.empty() ? "" : kCabecalhoExtras + extras};
}

std::string erro(const g::Entradas& e) {
  try {
    g::GerarParametros(e);
  } catch (const g::ErroDados& x) {
    return x.what();
  }
  return "";
}

TIniParams gerar(const std::string& linhas, const std::string& extras = {},
                 const std::string& plataformas = "; cabecalho\n[PadraoNacional]\nProRecepcionar=https://nac/base\n") {
  std::vector<std::string> l = g::GerarParametros(entradas(linhas, plataformas, extras));
  TIniParams ini;
  // Joined in place: the full table is thousands of lines, and a copy per line made every test
  // quadratic (minutes under the sanitizers).
  std::size_t tamanho = 0;
  for (const std::string& linha : l) tamanho += linha.size() + 2;
  std::string texto;
  texto.reserve(tamanho);
  for (const std::string& linha : l) texto.append(linha).append("\r\n");
  ini.Carregar(texto);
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

// The extra facts complete what the platforms file lacks, for the platform that file names.
TEST(GeradorParametros, ExtraFactsCompleteTheMunicipalities) {
  TIniParams ini = gerar(
      "1100015,RO,Alta Floresta D'Oeste,Equiplano,1.00,https://eq/prod,https://eq/hom,,x\n"
      "1100023,RO,Ariquemes,SigISS,,https://ari/ws.php,https://testeari/ws.php,,x\n"
      "1100031,RO,Cabixi,IPM,,https://ipm/cabixi,,,x\n"
      "1100049,RO,Cacoal,ISSDSF,1.00,http://dsf/LoteRps.jws,,,x\n"
      "1100056,RO,Cerejeiras,RLZ,2.03,,,,x\n"
      "1100064,RO,Colorado do Oeste,ISSNet,2.04,https://issnet/prod204,,,x\n"
      "1100072,RO,Corumbiara,ISSNet,1.00,https://issnet/prod100,,,x\n"
      "1100080,RO,Costa Marques,ISSNet,2.04,https://issnet/prod204,https://propria/hom,,x\n"
      "1100098,RO,Espigão D'Oeste,IPM,,https://ipm/espigao,https://ipm/hom-propria,,x\n",
      "1100015,Equiplano,params,CodigoCidade:350,s\n"
      ",Equiplano,namespace,http://services.enfsws.es,s\n"
      "1100015,Equiplano,prod_url,https://outro/prod,s\n"  // the platforms file's address stays
      "1100023,SigISS,namespace,urn:sigiss_ws,s\n"
      "1100023,SigISS,soap_action,GerarNfse=https://ari/ws.php#GerarNota,s\n"
      "1100023,SigISS,soap_action,CancelarNfse=https://ari/ws.php#CancelarNfse,s\n"
      "1100023,SigISS,soap_action,homolog:GerarNfse=https://testeari/ws.php#GerarNota,s\n"
      "1100023,SigISS,note,\"SOAP 1.2 envelope with xmlns:urn=\"\"urn:sigiss_ws\"\"\",s\n"
      "1100031,IPM,note,homologation: same address as prod_url with <nfse_teste>1</nfse_teste> in the message,s\n"
      "1100098,IPM,note,homologation: same address as prod_url with <nfse_teste>1</nfse_teste> in the message,s\n"
      "1100049,ISSDSF,note,no homologation address in this source: tests call testeEnviar on the production LoteRps address,s\n"
      // Another platform than the platforms file names: not taken.
      "1100056,SigISS,prod_url,https://sigiss/cerejeiras,s\n"
      "1100056,SigISS,homolog_url,https://sigiss/teste-cerejeiras,s\n"
      ",ISSNet,homolog_url,https://issnet/hom204,s\n"
      ",ISSNet,note,version 2.04: shared homologation address,s\n");

  EXPECT_EQ("CodigoCidade:350", ini.ReadString("1100015", "Params"));
  EXPECT_EQ("https://eq/prod", ini.ReadString("1100015", "ProRecepcionar"));
  EXPECT_EQ("http://services.enfsws.es", ini.ReadString("Equiplano", "ProNameSpace"));
  EXPECT_EQ("http://services.enfsws.es", ini.ReadString("Equiplano", "HomNameSpace"));

  // The SOAP action's base per environment; the adapter adds "#" and the operation.
  EXPECT_EQ("urn:sigiss_ws", ini.ReadString("1100023", "ProNameSpace"));
  EXPECT_EQ("urn:sigiss_ws", ini.ReadString("1100023", "HomNameSpace"));
  EXPECT_EQ("https://ari/ws.php", ini.ReadString("1100023", "ProSoapAction"));
  EXPECT_EQ("https://testeari/ws.php", ini.ReadString("1100023", "HomSoapAction"));

  // Tests on the production address: with the adapter's test marking, or only through the test
  // operation; an own homologation address stays.
  EXPECT_EQ("https://ipm/cabixi", ini.ReadString("1100031", "HomRecepcionar"));
  EXPECT_EQ("https://ipm/hom-propria", ini.ReadString("1100098", "HomRecepcionar"));
  EXPECT_FALSE(ini.ValueExists("1100049", "HomRecepcionar"));
  EXPECT_EQ("http://dsf/LoteRps.jws", ini.ReadString("1100049", "HomTesteEnvio"));

  EXPECT_EQ("RLZ", ini.ReadString("1100056", "Provedor"));
  EXPECT_FALSE(ini.ValueExists("1100056", "ProRecepcionar"));
  EXPECT_FALSE(ini.ValueExists("1100056", "HomRecepcionar"));

  // The shared address of one version reaches that version's municipalities without their own.
  EXPECT_EQ("https://issnet/hom204", ini.ReadString("1100064", "HomRecepcionar"));
  EXPECT_FALSE(ini.ValueExists("1100072", "HomRecepcionar"));
  EXPECT_EQ("https://propria/hom", ini.ReadString("1100080", "HomRecepcionar"));
  EXPECT_FALSE(ini.ValueExists("ISSNet", "HomRecepcionar"));
}

TEST(GeradorParametros, DamagedExtraFactsAreRefused) {
  const std::string linha = "1100015,RO,Alta Floresta D'Oeste,Equiplano,1.00,https://eq/prod,,,x\n";
  struct Caso {
    const char* extras;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"1100015,Equiplno,params,CodigoCidade:1,s", "municipal-endpoints-extra.csv line 2: unknown platform 'Equiplno'"},
      {"9999999,Equiplano,params,CodigoCidade:1,s", "code '9999999' is not among the 5,570"},
      {"1100015,Equiplano,prod_url,ftp://x/y,s", "endpoint 'ftp://x/y' is not an http or https URL"},
      {"1100015,Equiplano,params,CodigoCidade=1,s", "params entry 'Key:value' expected"},
      {"1100015,Equiplano,params,CodigoCidade:1|Outro:2,s", "params entry 'Key:value' expected"},
      {"1100015,Equiplano,url,https://x/y,s", "unknown field 'url'"},
      {",Equiplano,params,CodigoCidade:1,s", "field 'params' is not taken for a whole platform"},
      {"1100015,Equiplano,soap_action,GerarNfse,s", "soap_action '<service>=<action>' expected"},
      {"1100015,Equiplano,soap_action,A=https://a/x#A,s\n1100015,Equiplano,soap_action,B=https://b/x#B,s",
       "line 3: the SOAP actions of 1100015 do not share one base"},
      {"1100015,Equiplano,note,\"unclosed,s", "badly quoted field"},
      {"1100015,Equiplano,params,,s", "empty value"},
      {"1100015,Equiplano,params,CodigoCidade:1", "five fields expected"},
  };
  for (const auto& c : casos) {
    const std::string msg = erro(entradas(linha, "[PadraoNacional]\n", std::string(c.extras) + "\n"));
    EXPECT_NE(std::string::npos, msg.find(c.mensagem)) << c.extras << "\n  gave: " << msg;
  }
  g::Entradas semCabecalho = entradas(linha);
  semCabecalho.Extras = "ibge;platform\n";
  EXPECT_NE(std::string::npos, erro(semCabecalho).find("municipal-endpoints-extra.csv line 1: unexpected header"));
}
