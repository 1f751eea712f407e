#include <gtest/gtest.h>

#include "nfse/config_provedor.h"
#include "nfse/ini_params.h"

using namespace nfse;

TEST(ParametrosEmbutidos, MunicipalitiesAndPlatforms) {
  TIniParams ini;
  ini.Carregar(RecursoNFSe("fiscalnfseservicos"));
  auto secoes = ini.Sections();
  // The hand-written platform sections plus those the data gives a shared endpoint (DSF, Giss,
  // Tributus, WebISS) or a namespace (SigISS), in name order, then the 5,570 municipalities.
  ASSERT_EQ(40u + 5570u, secoes.size());
  EXPECT_EQ("ABase", secoes.front());
  EXPECT_EQ("WebISS", secoes[39]);
  EXPECT_EQ("1100015", secoes[40]);
  EXPECT_EQ("5300108", secoes.back());
  EXPECT_EQ("Alta Floresta D Oeste", ini.ReadString("1100015", "Nome"));
  EXPECT_EQ("RO", ini.ReadString("1100015", "UF"));
  EXPECT_EQ("Sao Paulo", ini.ReadString("3550308", "Nome"));
  EXPECT_EQ("", RecursoNFSe("Outro"));
  size_t semProvedor = 0;
  for (size_t i = 40; i < secoes.size(); ++i) {
    // Every municipality has a Provedor key (empty without a served platform) and a plain ASCII name.
    ASSERT_TRUE(ini.ValueExists(secoes[i], "Provedor")) << secoes[i];
    if (ini.ReadString(secoes[i], "Provedor").empty()) ++semProvedor;
    for (unsigned char c : ini.ReadString(secoes[i], "Nome")) ASSERT_LT(c, 0x80) << secoes[i];
  }
  // 2,141 municipalities without data, 42 whose version no adapter serves.
  EXPECT_EQ(2141u + 42u, semProvedor);
}

// What the extra facts add to the platforms' data (data/municipal-endpoints-extra.csv).
TEST(ParametrosEmbutidos, ExtraFacts) {
  TIniParams ini;
  ini.Carregar(RecursoNFSe("FiscalNFSeServicos"));
  // Equiplano's entity ids: 55 of its 57 municipalities (none is known for Arapoti and Laranjal).
  size_t comCodigo = 0, equiplano = 0;
  for (const auto& s : ini.Sections())
    if (ini.ReadString(s, "Provedor") == "Equiplano") {
      ++equiplano;
      if (ini.ReadString(s, "Params").rfind("CodigoCidade:", 0) == 0) ++comCodigo;
    }
  EXPECT_EQ(57u, equiplano);
  EXPECT_EQ(55u, comCodigo);
  EXPECT_EQ("CodigoCidade:350", ini.ReadString("4100806", "Params"));
  EXPECT_FALSE(ini.ValueExists("4101606", "Params"));
  EXPECT_EQ("http://services.enfsws.es", ini.ReadString("Equiplano", "ProNameSpace"));

  // SigISS: the namespace and the base of the actions per environment (Nilopolis), Londrina's own.
  EXPECT_EQ("urn:sigiss_ws", ini.ReadString("SigISS", "HomNameSpace"));
  EXPECT_EQ("https://nilopolis.sigiss.com.br:443/nilopolis/ws/sigiss_ws.php", ini.ReadString("3303203", "ProSoapAction"));
  EXPECT_EQ("https://nilopolis.sigiss.com.br:443/testenilopolis/ws/sigiss_ws.php",
            ini.ReadString("3303203", "HomSoapAction"));
  EXPECT_EQ("http://iss.londrina.pr.gov.br/ws/v1_03", ini.ReadString("4113700", "ProNameSpace"));
  // Barretos: municipal-platforms.csv names RLZ, so the SigISS addresses are not taken.
  EXPECT_EQ("RLZ", ini.ReadString("3505500", "Provedor"));
  EXPECT_FALSE(ini.ValueExists("3505500", "HomRecepcionar"));

  // ISSDSF tests on the production address only through its test operation (Belem).
  EXPECT_EQ("http://siat.belem.pa.gov.br:8180/WsNFe/LoteRps?wsdl", ini.ReadString("1501402", "HomTesteEnvio"));
  EXPECT_FALSE(ini.ValueExists("1501402", "HomRecepcionar"));
  // The shared ISSNet 2.04 homologation address for a 2.04 municipality without one (Ribeirao Preto).
  EXPECT_EQ("https://www.issnetonline.com.br/homologaabrasf/webservicenfse204/nfse.asmx",
            ini.ReadString("3543402", "HomRecepcionar"));
}

TEST(ParametrosEmbutidos, NationalStandardEndpoints) {
  TIniParams ini;
  ini.Carregar(RecursoNFSe("FiscalNFSeServicos"));
  TConfigWebServices ws;
  TConfigGeral geral;
  CarregarConfigWebServices(ini, "3550308", "PadraoNacional", proPadraoNacional, ws, geral);
  EXPECT_EQ("https://sefin.nfse.gov.br/SefinNacional", ws.Producao.GerarNFSe);
  EXPECT_EQ("https://adn.nfse.gov.br/contribuintes", ws.Producao.ConsultarDFe);
  // The municipal parameters (and the DANFSe beside them) are served by the data environment.
  EXPECT_EQ("https://adn.nfse.gov.br", ws.Producao.ConsultarParam);
  EXPECT_EQ("https://adn.producaorestrita.nfse.gov.br", ws.Homologacao.ConsultarParam);
  EXPECT_EQ("https://sefin.producaorestrita.nfse.gov.br/SefinNacional", ws.Homologacao.EnviarEvento);
  EXPECT_EQ("http://www.sped.fazenda.gov.br/nfse", ws.Homologacao.NameSpace);
}

namespace {
const char* kTexto =
    "; comentario\r\n"
    "[Plat]\r\n"
    "ProRecepcionar=https://plat/prod\r\n"
    "ProConsultarLote=https://plat/prod/lote\r\n"
    "HomRecepcionar=https://plat/hom\r\n"
    "ProLinkURL=https://plat/link\r\n"
    "ProNameSpace=urn:plat\r\n"
    "Params=ResponseTag:outputXML\r\n"
    "[PadraoNacional]\r\n"
    "ProRecepcionar=https://nac/prod\r\n"
    "HomRecepcionar=https://nac/hom\r\n"
    "ProLinkURL=https://nac/%ChaveAcesso%\r\n"
    "[1000001]\r\n"
    "Nome=So Recepcionar\r\nUF=SP\r\nProvedor=Plat\r\n"
    "ProRecepcionar=https://mun/prod\r\n"
    "HomRecepcionar=https://mun/hom\r\n"
    "[1000002]\r\n"
    "Nome=Sem Enderecos\r\nUF=SP\r\nProvedor=Plat\r\n"
    "[1000003]\r\n"
    "Nome=So Producao\r\nUF=SP\r\nProvedor=Plat\r\n"
    "ProRecepcionar=https://mun3/prod\r\n"
    "Params=NaoDividir100:\r\n"
    "[1000004]\r\n"
    "Nome=Asterisco\r\nUF=SP\r\nProvedor=Plat\r\n"
    "ProRecepcionar=*\r\n"
    "ProGerarNFSe=https://mun4/gerar\r\n"
    ";ProConsultarLote=https://desligado\r\n";
}  // namespace

TEST(ParametrosMunicipio, FallBackToPlatformSection) {
  TIniParams ini;
  ini.Carregar(kTexto);
  struct Caso {
    const char* codigo;
    const char* prodLote;
    const char* prodCancelar;
    const char* homLote;
    const char* link;
    const char* params;
  };
  const Caso casos[] = {
      // Only Recepcionar: every operation of the environment takes it.
      {"1000001", "https://mun/prod", "https://mun/prod", "https://mun/hom", "https://plat/link", "ResponseTag:outputXML"},
      // No endpoints: both environments come whole from the platform.
      {"1000002", "https://plat/prod/lote", "https://plat/prod", "https://plat/hom", "https://plat/link",
       "ResponseTag:outputXML"},
      // Production only: homologation comes from the platform; own Params kept.
      {"1000003", "https://mun3/prod", "https://mun3/prod", "https://plat/hom", "https://plat/link", "NaoDividir100:"},
      // "*" is an ordinary value: it stops the fall-back and is inherited (comments are skipped).
      {"1000004", "*", "*", "https://plat/hom", "https://plat/link", "ResponseTag:outputXML"},
  };
  for (const auto& c : casos) {
    TConfigWebServices ws;
    TConfigGeral geral;
    CarregarConfigWebServices(ini, c.codigo, "Plat", proNenhum, ws, geral);
    EXPECT_EQ(c.prodLote, ws.Producao.ConsultarLote) << c.codigo;
    EXPECT_EQ(c.prodCancelar, ws.Producao.CancelarNFSe) << c.codigo;
    EXPECT_EQ(c.homLote, ws.Homologacao.ConsultarLote) << c.codigo;
    EXPECT_EQ(c.link, ws.Producao.LinkURL) << c.codigo;
    EXPECT_EQ("urn:plat", ws.Producao.NameSpace) << c.codigo;
    EXPECT_EQ(c.params, geral.Params.AsString()) << c.codigo;
  }
  TConfigWebServices ws4;
  TConfigGeral g4;
  CarregarConfigWebServices(ini, "1000004", "Plat", proNenhum, ws4, g4);
  EXPECT_EQ("https://mun4/gerar", ws4.Producao.GerarNFSe);

  // The national standard always takes its URLs and links from its own section.
  TConfigWebServices nac;
  TConfigGeral gn;
  CarregarConfigWebServices(ini, "1000001", "PadraoNacional", proPadraoNacional, nac, gn);
  EXPECT_EQ("https://nac/prod", nac.Producao.ConsultarLote);
  EXPECT_EQ("https://nac/hom", nac.Homologacao.GerarNFSe);
  EXPECT_EQ("https://nac/%ChaveAcesso%", nac.Producao.LinkURL);
}

TEST(ParametrosMunicipio, ParamsParser) {
  TFiscalNFSeConfigParams p;
  p.SetAsString(" Chave|Flag:|NaoGerarTag:ItemLei116,CodigoCnae|ParametroExtra:eletron=1|URL:http://x ");
  EXPECT_EQ("Chave|Flag:|NaoGerarTag:ItemLei116,CodigoCnae|ParametroExtra:eletron=1|URL:http://x", p.AsString());
  EXPECT_FALSE(p.TemParametro("Chave"));  // no separator: stored but never found
  EXPECT_TRUE(p.TemParametro(" flag "));
  EXPECT_EQ("", p.ValorParametro("Flag"));
  EXPECT_TRUE(p.ParamTemValor("naogerartag", "itemlei116"));
  EXPECT_FALSE(p.ParamTemValor("NaoGerarTag", "Discriminacao"));
  EXPECT_EQ("eletron=1", p.ValorParametro("ParametroExtra"));
  EXPECT_EQ("http=//x", p.ValorParametro("URL"));  // a colon inside a value becomes "="
  EXPECT_EQ("", p.ValorParametro("Ausente"));

  TFiscalNFSeConfigParams a;
  a.SetAsString("Assinar:AssRpsGerarNFSe,AssCancelarNFSe");
  EXPECT_TRUE(a.ParamTemValor("Assinar", "AssRpsGerarNfse"));
}

TEST(ParametrosEmbutidos, ServiceItemTable) {
  TIniParams tab;
  tab.Carregar(RecursoNFSe("tabservicos"));
  EXPECT_EQ(199u, tab.Sections().size());
  EXPECT_EQ("Assistência técnica.", tab.ReadString("1402", "Descricao"));
  EXPECT_FALSE(tab.SectionExists("1707"));  // vetoed sub-item
}
