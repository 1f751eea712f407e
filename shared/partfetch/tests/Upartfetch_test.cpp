// The company-data fetch: the exchange through Config.ini [CNPJ] with the real partfetch program
// (asking a loopback stand-in of the CNPJ service), and the wait on its lock when the user types the
// number in it.
#include "shared/Upartfetch.h"

#include "fiscal/testkit/pki.h"
#include "fiscal/testkit/standin.h"
#include "pk/ini.h"
#include "pk/process.h"
#include "pk/qttest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace shared;

namespace {

struct Answer {
  QString cnpj, razao, fantasia, endereco, cep, complemento, bairro, cidade, estado, numero;
  bool fetch(const QString& asked, const QString& folder) {
    return GetParticipante(asked, cnpj, razao, fantasia, endereco, cep, complemento, bairro, cidade, estado, numero,
                           folder);
  }
};

// A program folder with a Config.ini and the given partfetch (the built program, or a script).
struct ProgramFolder {
  QTemporaryDir dir;
  pk::qttest::MessageBoxRecorder boxes;
  ProgramFolder() {
    // The lock lives in a runtime folder of this test alone (the children inherit it).
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
  }
  QString path() const { return dir.path(); }
  void config(const std::string& text) {
    QFile f(path() + "/Config.ini");
    f.open(QIODevice::WriteOnly);
    f.write(text.data(), qint64(text.size()));
  }
  // A copy: the program reads the Config.ini of the folder it runs from.
  void useBuiltProgram() { QFile::copy(QStringLiteral(PK_DIST_DIR "/partfetch"), path() + "/partfetch"); }
  void script(const QString& body) {
    QFile f(path() + "/partfetch");
    f.open(QIODevice::WriteOnly);
    f.write(("#!/bin/sh\n" + body).toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
  }
  pk::IniFile ini() const { return pk::IniFile((path() + "/Config.ini").toStdString()); }
};

const char* kConfig =
    "[DATABASE]\nHost=\n[CNPJ]\nUsado=1\nCNPJ=11444777000161\nRazao=OFICINA BOA VISTA LTDA\nFantasia=BOA VISTA\n"
    "Endereco=RUA DAS FLORES\nNumero=120\nComplemento=SALA 2\nCEP=01001000\nBairro=CENTRO\nCidade=SAO PAULO\n"
    "Estado=SP\n";

// The CNPJ service over HTTPS with the test CA: it knows 11444777000161 only.
struct CnpjService {
  const fiscal::testkit::TestPki& pki = fiscal::testkit::TestPki::Get(std::string(PK_DIST_DIR) + "/../test-pki");
  fiscal::testkit::StandIn server{{true, pki.serverCertFile, pki.serverKeyFile, {}}};
  CnpjService() {
    fiscal::testkit::CannedReply unknown{404, "application/json", R"({"message":"CNPJ não encontrado."})", {}, 0};
    server.SetDefaultReply(unknown);
    server.SetReply("/cnpj/11444777000161",
                    {200, "application/json",
                     R"({"cnpj":"11444777000161","razao_social":"OFICINA BOA VISTA LTDA","nome_fantasia":"BOA VISTA",
                         "descricao_tipo_de_logradouro":"RUA","logradouro":"DAS FLORES","numero":"120",
                         "complemento":"SALA 2","cep":"01001000","bairro":"CENTRO","municipio":"SAO PAULO","uf":"SP"})",
                     {}, 0});
  }
  std::string settings() const { return "[BUSCA_CNPJ]\nURL=" + server.BaseUrl() + "/cnpj\nCAFile=" + pki.caFile + "\n"; }
};

}  // namespace

TEST(GetParticipante, AnswersOnlyWhatPartfetchMarksFresh) {
  CnpjService service;
  ProgramFolder pf;
  // An old answer of another company sits in [CNPJ] marked fresh.
  pf.config("[DATABASE]\nHost=\n[CNPJ]\nUsado=1\nCNPJ=04252011000110\nRazao=VELHA LTDA\n" + service.settings());
  pf.useBuiltProgram();
  Answer a;
  // The service has this company's data: the answer is marked fresh and every key comes back.
  ASSERT_TRUE(a.fetch("11444777000161", pf.path()));
  EXPECT_EQ(a.razao, "OFICINA BOA VISTA LTDA");
  EXPECT_EQ(QStringList({a.cnpj, a.fantasia, a.endereco, a.numero, a.complemento, a.cep, a.bairro, a.cidade, a.estado}),
            QStringList({"11444777000161", "BOA VISTA", "RUA DAS FLORES", "120", "SALA 2", "01001000", "CENTRO",
                         "SAO PAULO", "SP"}));
  // A company the service does not know: the earlier answer left in the section is not returned.
  Answer b;
  b.razao = "antes";
  EXPECT_FALSE(b.fetch("04252011000110", pf.path()));
  EXPECT_EQ(b.razao, "antes");
  EXPECT_FALSE(pf.ini().readBool("CNPJ", "Usado", true));
  EXPECT_EQ(pf.ini().readString("DATABASE", "Host", "x"), "");  // the rest of Config.ini is kept
  EXPECT_TRUE(pf.boxes.isEmpty());
}

TEST(GetParticipante, WrongLengthOrMissingProgram) {
  ProgramFolder pf;
  pf.config(kConfig);
  pf.script("touch \"$(dirname \"$0\")/started\"\n");
  Answer a;
  EXPECT_FALSE(a.fetch("1144477700016", pf.path()));  // 13 characters
  ASSERT_EQ(pf.boxes.count(), 1);
  EXPECT_EQ(pf.boxes.last().caption, "Erro...");
  EXPECT_EQ(pf.boxes.lastText(), "Para a busca dos dados online informe a quantidade exata de digitos do CNPJ.");
  EXPECT_FALSE(QFile::exists(pf.path() + "/started"));
  EXPECT_TRUE(pf.ini().readBool("CNPJ", "Usado"));  // nothing touched

  QFile::remove(pf.path() + "/partfetch");
  EXPECT_FALSE(a.fetch("11444777000161", pf.path()));  // no fetcher: no answer
  EXPECT_THROW(a.fetch("", pf.path()), std::system_error);
}

TEST(GetParticipante, WithoutANumberWaitsUntilPartfetchReleasesItsLock) {
  ProgramFolder pf;
  pf.config("[CNPJ]\nUsado=1\nRazao=VELHA\n");
  const QString lock = QString::fromStdString(pk::os::SingleInstance::lockPath("DRAV_PFETCH"));
  // The user "types" for a while holding the lock, then the answer is written and the lock freed;
  // the program itself stays a little longer.
  pf.script(QStringLiteral("[ \"$1\" = \"-cnpjfx\" ] && [ -z \"$2\" ] || exit 1\n"
                           "cd \"$(dirname \"$0\")\"\n"
                           "exec 9>\"%1\"\nflock 9\nsleep 1.5\n"
                           "printf '[CNPJ]\\nUsado=1\\nCNPJ=11444777000161\\nRazao=NOVA LTDA\\n' > Config.ini\n"
                           "flock -u 9\nsleep 2\ntouch ended 2>/dev/null\n")
                .arg(lock));
  QElapsedTimer t;
  t.start();
  Answer a;
  ASSERT_TRUE(a.fetch("", pf.path()));
  EXPECT_GE(t.elapsed(), 1500);
  EXPECT_FALSE(QFile::exists(pf.path() + "/ended"));  // the release, not the end of the program, ends the wait
  EXPECT_EQ(a.razao, "NOVA LTDA");
}
