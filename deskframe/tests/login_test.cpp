// Login, the forced password change, the failure limit, the system account and the company choice,
// through the host on a real database.
#include "fixture.h"

#include "vx/ReportRights.h"

#include "../src/SearchBudget.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QMenuBar>

using namespace desktest;

namespace {

class Login : public DeskTest {};

const char* kInvalid = "Usuário ou senha inválida.";
const char* kLimit =
    "Você excedeu o limite de erros no login. O sistema será fechado para garantir a segurança dos dados.";

}  // namespace

TEST_F(Login, FourFailuresCloseTheSystem) {
  makeFolder();  // no system account password: "QUILT" is no account at all
  addUser(900, "ALT", "CERTA", "S");
  pk::qttest::MessageBoxRecorder boxes;
  Driver driver;
  driver.add("FrmLogin", [](QDialog* d) { pk::qttest::saveShot(d, "deskframe-login.png"); });
  driver.login("QUILT", "QUALQUER");
  QString versao;
  driver.add("FrmLogin", [&versao](QDialog* d) { versao = d->findChild<QLabel*>("LbVersao")->text(); });
  driver.login("ALT", "ERRADA");  // a forced change lets no wrong password in
  driver.login("DEMO", "");       // nor an empty one
  driver.login("DEMO", "X");
  startHost();
  EXPECT_TRUE(driver.done());
  // Once connected, the window names the version read from the program's version file.
  EXPECT_TRUE(QRegularExpression("^Vesão \\d+(\\.\\d+){5}$").match(versao).hasMatch()) << versao.toStdString();
  EXPECT_EQ(boxes.texts(), QStringList({kInvalid, kInvalid, kInvalid, kLimit}));
  EXPECT_EQ(boxes.last().caption, "Erro no Login");
  EXPECT_EQ(boxes.last().icon, QMessageBox::Critical);
  // The main window is never shown and the system ends.
  EXPECT_EQ(mainWindow(), nullptr);
  EXPECT_EQ(reg->User(), nullptr);
}

// A name far longer than any stored one is a wrong log-in like another: counted, with the usual message.
TEST_F(Login, OverlongUserNameIsAWrongLogIn) {
  makeFolder();
  pk::qttest::MessageBoxRecorder boxes;
  Driver driver;
  for (int i = 0; i < 4; ++i) driver.login(QString(i % 2 ? 51 : 10000, QLatin1Char('A')), "X");
  startHost();
  EXPECT_TRUE(driver.done());
  EXPECT_EQ(boxes.texts(), QStringList({kInvalid, kInvalid, kInvalid, kLimit}));
  EXPECT_EQ(mainWindow(), nullptr);
}

TEST_F(Login, NewPasswordAndTheSystemAccountsCompanyChoice) {
  makeFolder("SEGREDO");
  exec("INSERT INTO EMITENTE (CD_EMP, NM_RAZ, NM_FNT) VALUES (2, 'SEGUNDA EMPRESA & CIA', 'SEGUNDA')");
  addUser(901, "NOVO", "", "S");  // never had a password: chooses one
  pk::qttest::MessageBoxRecorder boxes;
  Driver driver;
  driver.login("novo", "");
  driver.newPassword("ABC", "ABC");
  driver.newPassword("ABCD", "ABCE");
  driver.newPassword("ABCD", "ABCD");
  startHost();
  ASSERT_TRUE(driver.done());
  EXPECT_EQ(boxes.texts(),
            QStringList({"Você deve alterar sua senha antes de entrar no sistema.",
                         "A senha deve conter no mínimo 4 digitos.", "A senha não confere.",
                         "A senha foi alterado com sucesso."}));
  ASSERT_NE(mainWindow(), nullptr);
  ASSERT_NE(reg->User(), nullptr);
  EXPECT_EQ(reg->User()->Id(), 901);
  EXPECT_EQ(reg->User()->Name(), "CARLOS TÉCNICO");
  EXPECT_EQ(value("SELECT TF_ALT_SNH FROM USUARIOS WHERE CD_USU = 901").toString().trimmed(), "N");
  EXPECT_TRUE(pk::password::verifyPassword("ABCD", value("SELECT NM_SNH FROM USUARIOS WHERE CD_USU = 901").toString().toStdString()));
  // Bound to company 1: no dialog.
  EXPECT_EQ(reg->ParamByName("CodEmpresa")->Value.toInt(), 1);

  // Logout, then the system account: no company of its own, so it chooses the second one.
  boxes.clear();
  driver.login("QUILT", "SEGREDO");
  driver.add("FrmSelEmpresa", [](QDialog* d) {
    QWidget* grid = d->findChild<QWidget*>("VXDBGrid1");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(d, Qt::Key_Return);
  });
  QMetaObject::invokeMethod(mainWindow()->findChild<QLabel*>("LbUser"), [this] {
    QTest::mouseClick(mainWindow()->findChild<QLabel*>("LbUser"), Qt::LeftButton);
  }, Qt::QueuedConnection);
  ASSERT_TRUE(waitFor([&] { return driver.done() && reg->User() && reg->User()->SystemAccount(); }));
  EXPECT_EQ(boxes.texts(), QStringList({"Você tem certeza que deseja efetuar o logout?"}));
  EXPECT_TRUE(reg->User()->SuperUser());
  EXPECT_EQ(reg->User()->Id(), -1);
  EXPECT_EQ(reg->Company()->Id, 2);
  EXPECT_EQ(reg->CountParams(), 1);  // "CodEmpresa" once
  EXPECT_EQ(reg->ParamByName("CodEmpresa")->Value.toInt(), 2);
  ASSERT_TRUE(waitFor([&] { return mainWindow()->isVisible(); }));
  EXPECT_EQ(mainWindow()->findChild<QLabel*>("LbEmpresa")->text(), "SEGUNDA EMPRESA & CIA");
  // The new user's layout went back to the database at the logout.
  EXPECT_TRUE(value("SELECT BB_WIN_CNF FROM USUARIOS_DIREITOS WHERE CD_USU = 901").toString().contains("[TFrmPrincipal]"));
}

TEST_F(Login, ModuleRightsComeOnlyFromACheckedTable) {
  // A rights table granting "custbook" Read and one more right of its own.
  pk::data::DataSet mods;
  std::vector<pk::data::Field> fields(7);
  const char* names[] = {"System", "Name", "Read", "New", "Edit", "Delete", "Others"};
  for (int i = 0; i < 7; ++i) {
    fields[size_t(i)].name = names[i];
    fields[size_t(i)].type = i < 2 || i == 6 ? QMetaType::QString : QMetaType::Bool;
  }
  mods.createTable(fields);
  for (const char* system : {"OS", "XX"}) {
    mods.append();
    mods.setValue("System", system);
    mods.setValue("Name", system == QLatin1String("OS") ? "custbook" : "jobcards");
    mods.setValue("Read", true);
    mods.setValue("New", false);
    mods.setValue("Edit", false);
    mods.setValue("Delete", false);
    mods.setValue("Others", "Exportar\r\n");
    mods.post();
  }
  const QByteArray blob = mods.saveToBytes();
  const QString check = QString::fromLatin1(QCryptographicHash::hash(blob, QCryptographicHash::Md5).toHex().toUpper()).left(25);
  addUser(902, "COMUM", "SENHA", "N", 1, QByteArray(8, '\0'), blob, check);
  // ... and the report rights that let him see one report (their check in TX_CHK's second half).
  const QByteArray reports = vx::ReportRightsBlob({{"ordens_mes", true}, {"ordens_situacao", false}}, "OS");
  exec("UPDATE USUARIOS_DIREITOS SET BB_DIR_REL = ?, TX_CHK = ? WHERE CD_USU = 902",
       {reports, check + vx::RightsCheck(reports)});
  QByteArray tampered = blob;
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] ^ 1;
  addUser(903, "MEXIDO", "SENHA", "N", 1, QByteArray(8, '\0'), tampered, check);
  makeFolder();

  auto menus = [this] {
    QStringList out;
    for (QAction* top : mainWindow()->menuBar()->actions())
      if (top->menu())
        for (QAction* a : top->menu()->actions())
          if (!a->isSeparator()) out << top->text() + "/" + a->text();
    return out;
  };
  pk::qttest::MessageBoxRecorder boxes;
  Driver driver;
  driver.login("COMUM", "SENHA");
  startHost();
  ASSERT_NE(mainWindow(), nullptr);
  EXPECT_FALSE(reg->User()->SuperUser());
  EXPECT_TRUE(reg->User()->HasRight("custbook", "Exportar"));
  EXPECT_FALSE(reg->User()->HasRight("jobcards", "Read"));  // another sub-system's row
  EXPECT_EQ(reg->User()->VisibleReports, QStringList({"ORDENS_MES"}));
  EXPECT_TRUE(menus().contains("Cadastros/Cadastro de Clientes..."));
  EXPECT_FALSE(menus().contains("Movimento/Ordens de Serviço..."));

  stopHost();
  Driver again;
  again.login("MEXIDO", "SENHA");
  startHost();
  ASSERT_NE(mainWindow(), nullptr);
  EXPECT_EQ(reg->User()->CountRights(), 0);
  EXPECT_TRUE(reg->User()->VisibleReports.isEmpty());
  EXPECT_EQ(menus(), QStringList({"Arquivo/Logout...", "Arquivo/Sair...", "Janela/Barra de Ferramentas...",
                                  "Janela/Fechar Todas Janelas...", "Janela/Cascata...", "Janela/Horizontal...",
                                  "Janela/Vertical...", "Janela/Organizar...", "Janela/Minimizar Todas...",
                                  "Janela/Restaurar Todas...", "Ajuda/Tópicos de Ajuda...", "Ajuda/Sobre..."}));
}

TEST(SearchBudget, RowsPerGroup) {
  // Three groups shown; the second and third leave 3 + 2 rows to the first (4 + 5 = 9 >= 6).
  EXPECT_EQ(deskframe::RowBudgets({6, 1, 2, 9, 3}, 3), std::vector<int>({9, 1, 2, 0, 0}));
  EXPECT_EQ(deskframe::RowBudgets({6, 1, 2, 9, 3}, 2), std::vector<int>({7, 1, 0, 0, 0}));
  EXPECT_EQ(deskframe::RowBudgets({13}, 3), std::vector<int>({12}));
  EXPECT_EQ(deskframe::RowBudgets({10, 10}, 3), std::vector<int>({6, 6}));
  EXPECT_EQ(deskframe::RowBudgets({}, 3), std::vector<int>());
}

// A session's end (SIGTERM) at the log-in window ends the real program at once and cleanly; the
// database engine's own handler kept it running before.
TEST_F(Login, TerminationSignalAtTheLogInWindowEndsTheProgram) {
  makeFolder();
  for (const QFileInfo& f : QDir(PK_DIST_DIR).entryInfoList(QDir::Files))
    if (f.fileName() == "PelrukOS" || f.fileName().startsWith("lib"))
      QFile::link(f.absoluteFilePath(), prog() + "/" + f.fileName());
  QProcess host;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  host.setProcessEnvironment(env);
  host.start(prog() + "/PelrukOS", {});
  ASSERT_TRUE(host.waitForStarted(10000));
  // The log-in window is up and waiting once it has loaded the other modules (it loads them only
  // while shown, the last one being "Recebimentos"): seen from outside in the process's mappings.
  auto loginWindowUp = [&] { return pk::qttest::processHasLoaded(host.processId(), "/Packages/Recebimentos.so"); };
  ASSERT_TRUE(waitFor(loginWindowUp, 60000)) << "the log-in window did not come";
  ASSERT_EQ(host.state(), QProcess::Running);
  ::kill(pid_t(host.processId()), SIGTERM);
  // On a loaded machine the window may still be in its first attach to the database when the signal
  // comes; the program ends once that returns.
  ASSERT_TRUE(host.waitForFinished(60000)) << "still running after SIGTERM";
  EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
}

// The user's layout file lies in a folder every user of the installation writes. Whatever stands in
// its place at log-in (a pipe, a link to another user's file, a link to nothing) is replaced by the
// user's layout from the database: the log-in never waits on it and never writes through it. A link
// put there during the session is never read: its target is neither taken into the windows' layout
// nor copied into the database at the log-out (which then keeps the layout it holds).
TEST_F(Login, TheLayoutFileIsTheUsersOwnAtLogInAndLogOut) {
  makeFolder();
  const int id = value("SELECT CD_USU FROM USUARIOS WHERE NM_USU = ?", {shifted("DEMO")}).toInt();
  const QString stored = "[TFrmPrincipal]\r\nState=0\r\nSearchBarWidth=201\r\n";
  exec("UPDATE USUARIOS_DIREITOS SET BB_WIN_CNF = ? WHERE CD_USU = ?", {stored, id});
  const QString layout = prog() + QStringLiteral("/Temp/%1ws.dat").arg(id);
  const QString other = folder() + "/outro.txt", nowhere = folder() + "/nenhum.txt", secret = folder() + "/segredo.ini";
  QDir().mkpath(prog() + "/Temp");
  for (const auto& [path, text] : {std::pair{other, QByteArray("de outro usuário")},
                                   std::pair{secret, QByteArray("[TFrmPrincipal]\r\nSenha=abc\r\n")}}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  auto contentOf = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("(nada)");
  };
  const std::function<bool()> plant[] = {[&] { return ::mkfifo(QFile::encodeName(layout).constData(), 0600) == 0; },
                                         [&] { return QFile::link(other, layout); },
                                         [&] { return QFile::link(nowhere, layout); }};
  for (const auto& put : plant) {
    QFile::remove(layout);
    ASSERT_TRUE(put());
    startAsDemo(QSize(1000, 700));
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_FALSE(QFileInfo(layout).isSymLink());
    EXPECT_TRUE(QFileInfo(layout).isFile());
    EXPECT_EQ(contentOf(layout), stored);
    EXPECT_EQ(contentOf(other), "de outro usuário");
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_EQ(mainWindow()->findChild<QWidget*>("PnSearchBar")->width(), 201);
    // During the session someone puts a link there: the log-out copies nothing of it.
    ASSERT_TRUE(QFile::remove(layout));
    ASSERT_TRUE(QFile::link(secret, layout));
    stopHost();
    EXPECT_EQ(value("SELECT BB_WIN_CNF FROM USUARIOS_DIREITOS WHERE CD_USU = ?", {id}).toString(), stored);
    EXPECT_TRUE(QFileInfo(layout).isSymLink());
    EXPECT_EQ(contentOf(secret), "[TFrmPrincipal]\r\nSenha=abc\r\n");
  }
  // Nor is a small regular file that another user put in its place during the session (made so where
  // the test may give a file away): it is theirs, not the user's layout.
  QFile::remove(layout);
  startAsDemo(QSize(1000, 700));
  ASSERT_NE(mainWindow(), nullptr);
  ASSERT_TRUE(QFile::remove(layout));
  ASSERT_TRUE(QFile::copy(secret, layout));
  if (::chown(QFile::encodeName(layout).constData(), 65534, 65534) != 0) {
    stopHost();
    GTEST_SKIP() << "a file cannot be given to another user here";
  }
  stopHost();
  EXPECT_EQ(value("SELECT BB_WIN_CNF FROM USUARIOS_DIREITOS WHERE CD_USU = ?", {id}).toString(), stored);
  EXPECT_EQ(contentOf(layout), "[TFrmPrincipal]\r\nSenha=abc\r\n");
}
