#include <gtest/gtest.h>
#include <pk/ini.h>

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <filesystem>

#include "pk/endswithin.h"
#include "fiscal/dfe.h"
#include "fiscal/testkit/golden.h"

using namespace fiscal;

namespace {

TEST(FiscalDFe, GerarExceptionLogsAndRaisesUnlessHandled) {
  TFiscalDFe dfe;
  std::vector<std::string> log;
  bool handle = false;
  dfe.OnGerarLog = [&](const std::string& m, bool& handled) { log.push_back(m); handled = handle; };
  try {
    dfe.GerarException("Numero da NFS-e não informada");
    FAIL();
  } catch (const EFiscalDFeException& e) {
    EXPECT_STREQ(e.what(), "Numero da NFS-e não informada");
  }
  handle = true;
  EXPECT_NO_THROW(dfe.GerarException("outra"));
  EXPECT_EQ(log, (std::vector<std::string>{"ERRO: Numero da NFS-e não informada", "ERRO: outra"}));
}

TEST(FiscalDFe, GravarKeepsNamesSafeAndReportsFailures) {
  std::string dir = testkit::MakeTempDir("gravar");
  TFiscalDFe dfe;
  dfe.Configuracoes().Arquivos().PathSalvar = dir + "/Docs";
  EXPECT_TRUE(dfe.Gravar("123-env-lot.xml", "<a/><-><->"));
  EXPECT_EQ(testkit::ReadFile(dir + "/Docs/123-env-lot.xml"), "<a/>");
  // A name from outside data cannot leave its folder or carry odd characters.
  EXPECT_TRUE(dfe.Gravar("Rps 1/..;rm -rf.xml", "x", dir + "/out"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/out/Rps 1/..rm-rf.xml"));
  EXPECT_THROW(dfe.Gravar(dir + "/sub/", "x"), EFiscalDFeException);
  // No ".." part climbs out of the base folder, wherever it stands.
  for (const char* name : {"../fora.xml", "../../etc/x", "sub/../../y.xml", "a/b/../../../z.xml", "..", "sub/.."}) {
    EXPECT_THROW(dfe.Gravar(name, "x", dir + "/base/in"), EFiscalDFeException) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/fora.xml"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/base/y.xml"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/z.xml"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/etc/x"));
  try {
    dfe.Gravar("/proc/nao/pode.xml", "x");
    FAIL();
  } catch (const EFiscalDFeException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Erro ao salvar.\n", 0), 0u) << e.what();
  }
  std::filesystem::remove_all(dir);
}

TEST(FiscalDFe, ParameterTextFromFileElseBuiltIn) {
  std::string dir = testkit::MakeTempDir("params");
  TFiscalDFe::RegistrarRecurso("FiscalTesteServicos", "[3550308]\nNome=Sao Paulo\n");
  TFiscalDFe a;
  a.Configuracoes().WebServices().ResourceName = "fiscaltesteservicos";
  a.Configuracoes().Arquivos().IniServicos = dir + "/nao-existe.ini";
  a.LerParamsIni();
  EXPECT_EQ(a.Configuracoes().WebServices().Params, "[3550308]\nNome=Sao Paulo\n");
  testkit::WriteFile(dir + "/params.ini", "[1]\nNome=Arquivo\n");
  TFiscalDFe b;
  b.Configuracoes().WebServices().ResourceName = "FiscalTesteServicos";
  b.Configuracoes().Arquivos().IniServicos = dir + "/params.ini";
  b.LerParamsIni();
  EXPECT_EQ(b.Configuracoes().WebServices().Params, "[1]\nNome=Arquivo\n");
  // A replacement file that is there and cannot be read (a pipe, a folder) is said, never waited on nor
  // taken for the built-in text (which would send to other addresses than the deployment's).
  const std::string fifo = dir + "/canal.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir + "/pasta.ini");
  // Nor read past its bound: a file larger than any table (sparse: no disk taken).
  const std::string big = dir + "/grande.ini";
  testkit::WriteFile(big, "[1]\nNome=Arquivo\n");
  std::filesystem::resize_file(big, TFiscalDFe::kMaxParamsIniBytes + 1);
  const std::pair<std::string, std::string> cases[] = {{fifo, "não é um arquivo comum"},
                                                       {dir + "/pasta.ini", "não é um arquivo comum"},
                                                       {big, "passa de 32 MiB"}};
  for (const auto& [path, reason] : cases) {
    auto error = std::make_shared<std::string>();
    ASSERT_TRUE(pk::testmain::endsWithin(std::chrono::seconds(10), [error, path] {
      TFiscalDFe c;
      c.Configuracoes().WebServices().ResourceName = "FiscalTesteServicos";
      c.Configuracoes().Arquivos().IniServicos = path;
      try {
        c.LerParamsIni();
        *error = "lido: " + c.Configuracoes().WebServices().Params;
      } catch (const EFiscalDFeException& e) {
        *error = e.what();
      }
    })) << path;
    EXPECT_EQ(error->rfind("O arquivo de serviços \"" + path + "\" não pôde ser lido (" + reason, 0), 0u) << *error;
  }
  std::filesystem::remove_all(dir);
}

TEST(FiscalDFe, SettingsRoundTripWithoutSecrets) {
  TFiscalDFe a;
  auto& c = a.Configuracoes();
  c.SessaoIni = "NFSe";
  c.Geral().Salvar = false;
  c.Geral().SetSSLXmlSignLib(xsLibXml2);
  c.WebServices().Ambiente = taProducao;
  c.WebServices().UF = "MG";
  c.WebServices().ProxyPass = "segredo-proxy";
  c.Certificados().SetArquivoPFX("/certs/empresa.pfx");
  c.Certificados().SetSenha("segredo-pfx");
  c.Arquivos().SepararPorMes = true;
  pk::IniFile ini;
  c.GravarIni(ini);
  EXPECT_EQ(ini.text().find("segredo"), std::string::npos);
  EXPECT_EQ(ini.readString("DFe", "SSLXmlSignLib"), "4");
  TFiscalDFe b;
  b.Configuracoes().SessaoIni = "NFSe";
  b.Configuracoes().LerIni(ini);
  EXPECT_FALSE(b.Configuracoes().Geral().Salvar);
  EXPECT_EQ(b.Configuracoes().Geral().SSLXmlSignLib(), xsLibXml2);
  EXPECT_EQ(b.Configuracoes().WebServices().AmbienteCodigo(), 1);
  EXPECT_EQ(b.Configuracoes().WebServices().UFCodigo(), 31);
  EXPECT_EQ(b.Configuracoes().Certificados().ArquivoPFX(), "/certs/empresa.pfx");
  EXPECT_TRUE(b.Configuracoes().Arquivos().SepararPorMes);
  EXPECT_THROW(TConfiguracoes(nullptr), EFiscalDFeException);
}

TEST(FiscalDFe, GetPathSeparatesByTheSettings) {
  std::string dir = testkit::MakeTempDir("path");
  TFiscalDFe dfe;
  auto& arq = dfe.Configuracoes().Arquivos();
  arq.PathSalvar = dir;
  arq.SepararPorCNPJ = arq.SepararPorAno = arq.SepararPorMes = arq.AdicionarLiteral = true;
  std::string p = arq.GetPath("", "NFSe", "NFSe", EncodeDate(2024, 3, 9), "", "11.222.333/0001-81");
  EXPECT_EQ(p, dir + "/11222333000181/2024/03/NFSe/");
  EXPECT_TRUE(std::filesystem::is_directory(p));
  EXPECT_EQ(arq.GetPath(dir + "/x/NFSe", "NFSe", "", EncodeDate(2024, 3, 9)), dir + "/x/NFSe/2024/03/NFSe/");
  std::filesystem::remove_all(dir);
}

TEST(FiscalDFe, MailWithoutAServiceIsAClearError) {
  TFiscalDFe dfe;
  EXPECT_THROW(dfe.EnviarEmail("a@b", "s", "m"), EFiscalDFeException);
  std::string to;
  dfe.OnEnviarEmail = [&](const std::string& para, auto&&...) { to = para; };
  dfe.EnviarEmail("a@b", "s", "m");
  EXPECT_EQ(to, "a@b");
}

}  // namespace
