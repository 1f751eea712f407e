#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "fiscal/exception.h"
#include "nfse/configuracoes.h"
#include "pk/ini.h"

using namespace nfse;
namespace fs = std::filesystem;

namespace {

// A component standing in for the NFS-e component: counts what the configuration asks of it.
class Componente : public fiscal::TFiscalDFe, public INFSeComponente {
 public:
  TConfiguracoesNFSe& Conf() { return static_cast<TConfiguracoesNFSe&>(Configuracoes()); }
  void LerCidades() override { LerParamsIni(); }
  void SetProvider() override {
    ++criados;
    adaptador = std::make_unique<TConfigGeral>();
    adaptador->Provedor = Conf().Geral().Provedor;
    adaptador->Layout = adaptador->Provedor == proPadraoNacional ? loProprio : loABRASF;
  }
  void LiberarProvider() override { adaptador.reset(); }
  TConfigGeral* ConfigGeralProvider() override { return adaptador.get(); }

  int criados = 0;
  std::unique_ptr<TConfigGeral> adaptador;

 protected:
  std::unique_ptr<fiscal::TConfiguracoes> CriarConfiguracoes() override {
    return std::make_unique<TConfiguracoesNFSe>(this);
  }
};

struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("nfse_conf_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  static inline int n = 0;
};

std::string mensagem(Componente& c, int codigo) {
  try {
    c.Conf().Geral().SetCodigoMunicipio(codigo);
  } catch (const fiscal::EFiscalDFeException& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(Configuracao, Defaults) {
  Componente c;
  auto& conf = c.Conf();
  EXPECT_EQ("NFSe", conf.SessaoIni);
  EXPECT_EQ("FiscalNFSeServicos", conf.WebServices().ResourceName);
  EXPECT_EQ(proNenhum, conf.Geral().Provedor);
  EXPECT_EQ(ve100, conf.Geral().Versao);
  EXPECT_TRUE(conf.Geral().ConsultaLoteAposEnvio);
  EXPECT_TRUE(conf.Geral().MontarPathSchema);
  EXPECT_EQ(lnfsProvedor, conf.Geral().LayoutNFSe);
  EXPECT_EQ(fiscal::TFiscalDFe::ApplicationPath() + "TabServicos.ini", conf.Arquivos().IniTabServicos());
}

TEST(Configuracao, MunicipalityErrorsAndNationalRescue) {
  Componente c;
  EXPECT_EQ("Código do Município [9999999] não Encontrado.", mensagem(c, 9999999));
  // No public source names a platform for Abaíra.
  EXPECT_EQ("CodIBGE/Município: [2900108/Abaira] não está associado a nenhum Provedor.", mensagem(c, 2900108));
  EXPECT_EQ(2900108, c.Conf().Geral().CodigoMunicipio());
  EXPECT_EQ("BA", c.Conf().Geral().xUF);
  // Cascavel's platform is known, but no adapter serves its version (IPM 1.20).
  EXPECT_EQ("CodIBGE/Município: [4104808/Cascavel] não está associado a nenhum Provedor.", mensagem(c, 4104808));
  EXPECT_EQ(0, c.criados);

  c.Conf().Geral().LayoutNFSe = lnfsPadraoNacionalv1;
  EXPECT_EQ("", mensagem(c, 4104808));
  EXPECT_EQ(proPadraoNacional, c.Conf().Geral().Provedor);
  EXPECT_EQ("PadraoNacional", c.Conf().Geral().xProvedor);
  EXPECT_EQ(ve100, c.Conf().Geral().Versao);
  EXPECT_EQ(loProprio, c.Conf().Geral().Layout);
  EXPECT_EQ(1, c.criados);

  // Zero only stores the code: the adapter stays.
  c.Conf().Geral().SetCodigoMunicipio(0);
  EXPECT_EQ(1, c.criados);
  EXPECT_NE(nullptr, c.adaptador);

  // A failed change leaves no adapter of the old municipality in place.
  c.Conf().Geral().LayoutNFSe = lnfsProvedor;
  EXPECT_NE("", mensagem(c, 9999999));
  EXPECT_EQ(nullptr, c.adaptador);
  EXPECT_EQ(proNenhum, c.Conf().Geral().Provedor);
}

// Choosing a municipality of the built-in text gives the platform, version and endpoints the
// public data names, as the adapter reads them (own section first, then the platform's section).
TEST(Configuracao, BuiltInTextServesTheMunicipalitiesOfTheData) {
  struct Caso {
    int codigo;
    TnfseProvedor provedor;
    TVersaoNFSe versao;
    const char* producao;
    const char* homologacao;
  };
  const Caso casos[] = {
      // Betha (RS): both endpoints are the platform's central ones, held only by its section.
      {4300646, proBetha, ve202, "http://e-gov.betha.com.br/e-nota-contribuinte-ws/nfseWS",
       "http://e-gov.betha.com.br/e-nota-contribuinte-test-ws/nfseWS"},
      // Equiplano (PR), no version given: central endpoints with their ports.
      {4101606, proEquiplano, ve100, "https://www.esnfs.com.br:8444/enfsws/services/Enfs",
       "https://www.esnfs.com.br:9444/homologacaows/services/Enfs"},
      // WebISS (RO): its own production server, the platform's homologation one.
      {1100049, proWebISS, ve202, "https://cacoalro.webiss.com.br/ws/nfse.asmx?wsdl",
       "https://homologacao.webiss.com.br/ws/nfse.asmx?wsdl"},
      // IPM 2.04 (PR): both its own.
      {4101804, proIPM, ve204, "https://araucaria.atende.net/?pg=services&service=WNENotaFiscalEletronicaNfe&cidade=padrao",
       "https://araucaria.atende.net/?pg=services&service=WNENotaFiscalEletronicaNfe&cidade=padrao"},
      // IPM without version (PR): the platform's central production address, which also takes the tests
      // (the adapter marks a homologation message as a test).
      {4104204, proIPM, ve100, "http://sync.nfs-e.net/datacenter/include/nfw/importa_nfw/nfw_import_upload.php?eletron=1",
       "http://sync.nfs-e.net/datacenter/include/nfw/importa_nfw/nfw_import_upload.php?eletron=1"},
      // Fiorilli (RO): no production address published (the deployment supplies it).
      {1100098, proFiorilli, ve200, "", "http://fi1.fiorilli.com.br:5663/IssWeb-ejb/IssWebWS/IssWebWS"},
      // The city's own platform (SP), kept as published.
      {3550308, proISSSaoPaulo, ve100, "https://nfe.prefeitura.sp.gov.br/ws/lotenfe.asmx?wsdl",
       "https://testenfe.prefeitura.sp.gov.br/ws/lotenfe.asmx"},
      // Tecnos (RS): plain http with a port, as the platform publishes it.
      {4301008, proTecnos, ve201, "http://arroiodomeio.nfse-tecnos.com.br:9091/EnvioLoteRPSSincrono.asmx",
       "http://homologaarroio.nfse-tecnos.com.br:9091/EnvioLoteRPSSincrono.asmx"},
      // Conam (SP) names version 4.00, which no layout version matches: one class serves them all.
      {3506102, proConam, ve100, "https://nfe.etransparencia.com.br/sp.bebedouro/webservice/aws_nfe.aspx",
       "https://nfehomo.etransparencia.com.br/sp.bebedouro/webservice/aws_nfe.aspx?wsdl"},
      // National standard (GO): the service's base address from its section.
      {5200050, proPadraoNacional, ve100, "https://sefin.nfse.gov.br/SefinNacional",
       "https://sefin.producaorestrita.nfse.gov.br/SefinNacional"},
  };
  Componente c;
  auto& g = c.Conf().Geral();
  for (const auto& k : casos) {
    SCOPED_TRACE(k.codigo);
    ASSERT_EQ("", mensagem(c, k.codigo));
    EXPECT_EQ(k.provedor, g.Provedor);
    EXPECT_EQ(k.versao, g.Versao);
    TConfigWebServices ws;
    TConfigGeral geral;
    CarregarConfigWebServices(g.PIniParams, std::to_string(k.codigo), g.xProvedor, g.Provedor, ws, geral);
    EXPECT_EQ(k.producao, ws.Producao.Recepcionar);
    EXPECT_EQ(k.producao, ws.Producao.CancelarNFSe);
    EXPECT_EQ(k.homologacao, ws.Homologacao.Recepcionar);
  }
}

TEST(Configuracao, ReplacementParameterFile) {
  TempDir dir;
  std::string arq = (dir.path / "params.ini").string();
  std::ofstream(arq, std::ios::binary) << "[4106902]\r\nNome=Curitiba\r\nUF=PR\r\nProvedor=betha\r\nVersao=2.02\r\n"
                                          "[4205407]\r\nNome=Florianopolis\r\nUF=SC\r\nProvedor=Inexistente\r\n"
                                          "[4314902]\r\nNome=Porto Alegre\r\nUF=RS\r\nProvedor=Ginfes\r\n";
  Componente c;
  c.Conf().Arquivos().IniServicos = arq;
  EXPECT_EQ("", mensagem(c, 4106902));
  EXPECT_EQ(proBetha, c.Conf().Geral().Provedor);
  EXPECT_EQ(ve202, c.Conf().Geral().Versao);
  EXPECT_EQ("Curitiba", c.Conf().Geral().xMunicipio);
  EXPECT_EQ(loABRASF, c.Conf().Geral().Layout);
  EXPECT_EQ("", mensagem(c, 4314902));
  EXPECT_EQ(ve100, c.Conf().Geral().Versao);  // no Versao key
  EXPECT_EQ("Código do Município [4205407] não Encontrado.", mensagem(c, 4205407));
  EXPECT_EQ("Inexistente", c.Conf().Geral().xProvedor);
}

TEST(Configuracao, IniRoundTripKeepsSecretsOutUnlessAsked) {
  TempDir dir;
  std::string arq = (dir.path / "nfse.ini").string();
  {
    Componente c;
    auto& g = c.Conf().Geral();
    g.CNPJPrefeitura = "11222333000181";
    g.ConsultaAposCancelar = false;
    g.Assinaturas = taAssinar;
    g.Emitente.CNPJ = "12345678000299";
    g.Emitente.WSUser = "oficina";
    g.Emitente.WSSenha = "s3nha";
    g.Emitente.WSChaveAcesso = "chave";
    g.Emitente.DadosEmitente.Email = "a@b.c";
    c.Conf().Arquivos().PathNFSe = "/tmp/notas";
    c.Conf().Arquivos().NomeLongoNFSe = true;
    c.Conf().GravarIniArquivo(arq);
    pk::IniFile ini(arq);
    EXPECT_EQ("oficina", ini.readString("NFSe", "Emitente.WSUser"));
    EXPECT_FALSE(ini.valueExists("NFSe", "Emitente.WSSenha"));
    EXPECT_FALSE(ini.valueExists("NFSe", "Emitente.WSChaveAcesso"));
    EXPECT_EQ("1", ini.readString("NFSe", "Assinaturas"));  // ordinal of taAssinar

    c.Conf().GravarIniArquivo(arq, true);
    EXPECT_EQ("s3nha", pk::IniFile(arq).readString("NFSe", "Emitente.WSSenha"));
    struct stat st{};
    ASSERT_EQ(0, ::stat(arq.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    // A later save without secrets removes them again.
    c.Conf().GravarIniArquivo(arq);
    EXPECT_FALSE(pk::IniFile(arq).valueExists("NFSe", "Emitente.WSSenha"));
    c.Conf().GravarIniArquivo(arq, true);
  }
  Componente c;
  c.Conf().LerIniArquivo(arq);
  auto& g = c.Conf().Geral();
  EXPECT_EQ("11222333000181", g.CNPJPrefeitura);
  EXPECT_FALSE(g.ConsultaAposCancelar);
  EXPECT_EQ(taAssinar, g.Assinaturas);
  EXPECT_EQ("s3nha", g.Emitente.WSSenha);
  EXPECT_EQ("a@b.c", g.Emitente.DadosEmitente.Email);
  EXPECT_EQ("/tmp/notas", c.Conf().Arquivos().PathNFSe);
  EXPECT_TRUE(c.Conf().Arquivos().NomeLongoNFSe);
  EXPECT_EQ(0, g.CodigoMunicipio());

  // An INI without the NFS-e keys leaves every field as it is.
  Componente d;
  d.Conf().Geral().CNPJPrefeitura = "x";
  d.Conf().Geral().MontarPathSchema = false;
  d.Conf().LerIni(pk::IniFile::fromText("[Outro]\nA=1\n"));
  EXPECT_EQ("x", d.Conf().Geral().CNPJPrefeitura);
  EXPECT_FALSE(d.Conf().Geral().MontarPathSchema);
}

TEST(Configuracao, AssignCopiesAndReselects) {
  Componente a, b;
  a.Conf().Geral().LayoutNFSe = lnfsPadraoNacionalv1;
  a.Conf().Geral().SetCodigoMunicipio(3304557);
  a.Conf().Geral().Emitente.InscMun = "123";
  a.Conf().Arquivos().PathGer = "/tmp/ger";
  b.Conf().Assign(a.Conf());
  EXPECT_EQ(3304557, b.Conf().Geral().CodigoMunicipio());
  EXPECT_EQ(proPadraoNacional, b.Conf().Geral().Provedor);
  EXPECT_EQ(1, b.criados);
  EXPECT_EQ("123", b.Conf().Geral().Emitente.InscMun);
  EXPECT_EQ("/tmp/ger", b.Conf().Arquivos().PathGer);
}

TEST(Configuracao, FolderGetters) {
  TempDir dir;
  Componente c;
  auto& arq = c.Conf().Arquivos();
  arq.PathSalvar = (dir.path / "docs").string();
  arq.PathGer = (dir.path / "ger").string();
  std::string ger = arq.GetPathRPS();
  EXPECT_EQ(0u, ger.find(arq.PathGer));
  EXPECT_NE(std::string::npos, ger.find("Recibos"));
  EXPECT_TRUE(fs::is_directory(ger));

  arq.PathNFSe = (dir.path / "notas").string();
  std::string ev = arq.GetPathEvento();
  EXPECT_EQ(0u, ev.find(arq.PathNFSe));  // events follow the NFS-e folder, not PathGer
  EXPECT_TRUE(fs::is_directory(ev));
  EXPECT_EQ(0u, arq.GetPathCan().find(arq.PathGer));
}

// The text is compared by content: a new text of the same length (which std::string may keep in
// the same buffer) must be parsed again, or the old municipality data stays in use.
TEST(Configuracao, NewParameterTextOfSameLengthIsReadAgain) {
  const std::string antes = "[4106902]\r\nNome=Curitiba\r\nUF=PR\r\nProvedor=Betha\r\nVersao=2.02\r\n";
  const std::string depois = "[4106902]\r\nNome=Curitibx\r\nUF=PR\r\nProvedor=Agili\r\nVersao=1.00\r\n";
  ASSERT_EQ(antes.size(), depois.size());
  Componente c;
  auto& params = c.Conf().WebServices().Params;
  params = antes;
  EXPECT_EQ("", mensagem(c, 4106902));
  EXPECT_EQ(proBetha, c.Conf().Geral().Provedor);

  params = depois;  // same length: the buffer is reused
  EXPECT_EQ("", mensagem(c, 4106902));
  EXPECT_EQ(proAgili, c.Conf().Geral().Provedor);
  EXPECT_EQ(ve100, c.Conf().Geral().Versao);
  EXPECT_EQ("Curitibx", c.Conf().Geral().xMunicipio);
  EXPECT_EQ("Agili", c.Conf().Geral().PIniParams.ReadString("4106902", "Provedor"));
}

// Assign resolves the municipality against the source's parameter text, not the target's old one.
TEST(Configuracao, AssignResolvesAgainstTheCopiedParameterText) {
  Componente a, b;
  a.Conf().WebServices().Params = "[4106902]\r\nNome=Curitiba\r\nUF=PR\r\nProvedor=Betha\r\nVersao=2.02\r\n";
  a.Conf().Geral().SetCodigoMunicipio(4106902);
  b.Conf().WebServices().Params = "[4106902]\r\nNome=Velha\r\nUF=PR\r\nProvedor=Ginfes\r\n";
  b.Conf().Geral().SetCodigoMunicipio(4106902);
  ASSERT_EQ(proGinfes, b.Conf().Geral().Provedor);

  b.Conf().Assign(a.Conf());
  EXPECT_EQ(proBetha, b.Conf().Geral().Provedor);
  EXPECT_EQ(ve202, b.Conf().Geral().Versao);
  EXPECT_EQ("Curitiba", b.Conf().Geral().xMunicipio);
  EXPECT_EQ(proBetha, b.adaptador->Provedor);
}
