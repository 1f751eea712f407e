// The program itself: the start switch, one running copy, and a failed start logged to erros.log.
// The program runs from a copy in a folder of the test's own (it keeps its log beside itself).
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

#include "pk/codepage.h"
#include "pk/db/testdb.h"
#include "pk/process.h"
#include "pk/qttest.h"

namespace taxslip::test {

namespace {

class ProgramaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pasta.isValid());
    programa = pasta.filePath(QStringLiteral("taxslip"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PK_DIST_DIR "/taxslip"), programa));
    QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The copy finds the program's libraries where the build put them.
    qputenv("LD_LIBRARY_PATH", QByteArray(PK_DIST_DIR) + ":" + QByteArray(PK_DIST_DIR) + "/Packages");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The one-copy lock lives in a runtime folder of this test alone (the copies inherit it): the
    // other tests, here or in another build on the machine, run the program side by side.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(pasta.path()));
  }
  QString log() const {
    QFile f(pasta.filePath(QStringLiteral("erros.log")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromStdString(pk::codepage::cp1252ToUtf8(f.readAll().toStdString()));
  }
  std::optional<int> rodar(const QStringList& args) {
    std::vector<std::string> v;
    for (const QString& a : args) v.push_back(a.toStdString());
    const int pid = pk::os::startProcess(programa.toStdString(), v);
    return pk::os::waitProcess(pid, std::chrono::seconds(30));
  }
  QTemporaryDir pasta{QStringLiteral(PK_DIST_DIR "/../taxslip-XXXXXX")};
  QString programa;
};

}  // namespace

TEST_F(ProgramaTest, WrongOrMissingSwitchEndsSilently) {
  for (const QStringList& args : {QStringList{QStringLiteral("-txs734"), "O", "1", "2"}, QStringList{},
                                  QStringList{QStringLiteral("O"), "1", "2"}}) {
    const auto codigo = rodar(args);
    ASSERT_TRUE(codigo.has_value()) << "still running with " << args.join(' ').toStdString();
    EXPECT_EQ(*codigo, 0);
  }
  EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("erros.log"))));
}

// A bad company code ends the start: the error block is logged (then shown in an "Erro" box, which
// keeps the program until it is answered), and a second copy started meanwhile ends at once, saying why.
TEST_F(ProgramaTest, BadArgumentIsLoggedAndASecondCopyEndsAtOnce) {
  const int pid = pk::os::startProcess(programa.toStdString(), {"-TXS734", "O", "12a", "2"});
  QElapsedTimer relogio;
  relogio.start();
  while (!log().contains(QStringLiteral("is not a valid integer value")) && relogio.elapsed() < 30000)
    QThread::msleep(50);
  const QString texto = log();
  EXPECT_TRUE(texto.startsWith(QStringLiteral("##### Modulo: \"Emissão de NFSe\" - ")));
  const QStringList linhas = texto.split(QStringLiteral("\r\n"));
  ASSERT_GE(linhas.size(), 6);
  EXPECT_TRUE(linhas[0].endsWith(QStringLiteral(" #####")));
  EXPECT_EQ(linhas[1], QString());
  EXPECT_EQ(linhas[2], QStringLiteral("Mensagem: "));
  EXPECT_EQ(linhas[3], QString());
  EXPECT_EQ(linhas[4], QStringLiteral("'12a' is not a valid integer value"));
  EXPECT_EQ(linhas[5], QString());

  // The second copy says why it does not open (on the screenless platform, on its error output).
  QString disse;
  EXPECT_EQ(pk::qttest::runProgram(programa, {QStringLiteral("-TXS734"), "O", "1", "2"}, &disse), 1);
  EXPECT_TRUE(disse.contains(QStringLiteral("O Emissor de Nota Fiscal de Serviço já está aberto."))) << disse.toStdString();
  EXPECT_EQ(log(), texto);  // nothing more logged
  pk::os::endProcess(pid, std::chrono::milliseconds(500));
  pk::os::waitProcess(pid, std::chrono::seconds(10));
}

// A session's end (SIGTERM, SIGINT) ends the program at once and cleanly, with its window open on a
// note and the database engine loaded: the engine's own handler closed the connections and kept the
// program running before. Nothing typed is saved.
TEST_F(ProgramaTest, TerminationSignalEndsTheProgramWithItsWindowOpen) {
  ASSERT_TRUE(QFile::copy(pk::db::templateDatabase(true), pasta.filePath(QStringLiteral("DATABASE.FDB"))));
  QFile::setPermissions(pasta.filePath(QStringLiteral("DATABASE.FDB")), QFile::ReadOwner | QFile::WriteOwner);
  QFile ini(pasta.filePath(QStringLiteral("Config.ini")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write(QStringLiteral("[DATABASE]\r\nHost=\r\nPath=%1\r\nFile=DATABASE.FDB\r\n").arg(pasta.path()).toUtf8());
  ini.close();
  for (int sinal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sinal);
    const int pid = pk::os::startProcess(programa.toStdString(), {"-TXS734", "O", "1", "2"});
    // Signalled once the database is attached (the engine then loads its character sets, and the
    // program has its own signal handlers back): the program then waits in its window.
    auto carregado = [pid] { return pk::qttest::processHasLoaded(pid, "libfbintl"); };
    QElapsedTimer relogio;
    relogio.start();
    while (!carregado() && relogio.elapsed() < 60000) QThread::msleep(50);
    ASSERT_TRUE(carregado());
    ::kill(pid, sinal);
    const auto codigo = pk::os::waitProcess(pid, std::chrono::seconds(60));
    if (!codigo) {
      pk::os::endProcess(pid, std::chrono::milliseconds(500));
      pk::os::waitProcess(pid, std::chrono::seconds(10));
    }
    ASSERT_TRUE(codigo.has_value()) << "still running after the signal";
    EXPECT_EQ(*codigo, 0);
  }
  EXPECT_FALSE(log().contains(QStringLiteral("Erro"))) << log().toStdString();
}

}  // namespace taxslip::test
