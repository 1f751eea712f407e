#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "cmdline.h"
#include "dbconfig.h"
#include "pk/ini.h"
#include "pk/qttest.h"
#include "pk/scramble.h"
#include "sqldatasource.h"

using namespace printjob;

TEST(PrintjobCommandLine, EveryForm) {
  struct Case {
    QStringList args;
    Mode mode;
    const char* def;
    int company;
    const char* open;
    const char* output;
    bool print, header;
  } cases[] = {
      {{}, Mode::Plain, "", 0, "", "", false, true},
      {{"/r/a.zqd", "1", " "}, Mode::Plain, "/r/a.zqd", 0, "1", "", false, true},
      {{"/r/a.zqd", "0", "Rel"}, Mode::Plain, "/r/a.zqd", 0, "0", "Rel", false, true},
      {{"/r/a.zqd", "1", "", "-printer", "3"}, Mode::Plain, "/r/a.zqd", 3, "1", "", true, true},
      {{"/r/a.zqd", "1", "XY", "", "x7", "-csv"}, Mode::DelimitedText, "/r/a.zqd", 0, "1", "XY", false, true},
      {{"-csv", "/r/a.zqd", "2", "0", "/tmp/o.csv"}, Mode::DelimitedText, "/r/a.zqd", 2, "1", "/tmp/o.csv", false, false},
      {{"-csv", "/r/a.zqd", "2", "abc"}, Mode::DelimitedText, "/r/a.zqd", 2, "1", "", false, true},
      {{"-e", "/r/a.zqd", "4"}, Mode::Spreadsheet, "/r/a.zqd", 4, "1", "", false, true},
      {{"-design", "/r/a.zqd", "5"}, Mode::Designer, "/r/a.zqd", 5, "1", "", false, true},
      {{"-pdf_eml", "/r/a.zqd", "/tmp/m.pdf", "6"}, Mode::PdfForEmail, "/r/a.zqd", 6, "1", "/tmp/m.pdf", false, true},
      {{"-m", "-p", "/r/a.zqd", "Pag", "-printer", "0", "Out"}, Mode::Plain, "/r/a.zqd", 0, "0", "Out", true, true},
      {{"-E", "/r/a.zqd"}, Mode::Plain, "-E", 0, "/r/a.zqd", "", false, true},  // switches are case-sensitive
  };
  for (const Case& c : cases) {
    RunSettings s = parseCommandLine(c.args);
    SCOPED_TRACE(c.args.join(' ').toStdString());
    EXPECT_EQ(s.mode, c.mode);
    EXPECT_EQ(s.definitionPath, c.def);
    EXPECT_EQ(s.companyCode, c.company);
    EXPECT_EQ(s.openFlag, c.open);
    EXPECT_EQ(s.outputName, c.output);
    EXPECT_EQ(s.print, c.print);
    EXPECT_EQ(s.header, c.header);
  }
  EXPECT_TRUE(runsHidden(parseCommandLine({"-csv", "a", "1", "1", "o.csv"})));
  EXPECT_FALSE(runsHidden(parseCommandLine({"-csv", "a", "1", "1"})));
  EXPECT_TRUE(runsHidden(parseCommandLine({"-design", "a"})));
  EXPECT_EQ(applicationTitle(parseCommandLine({"/r/a.zqd", "1", " "})), "Report Preview");
  EXPECT_EQ(applicationTitle(parseCommandLine({"-design", "a"})), "");
}

// The title names the program; its windows (the preview, save and print dialogs) keep their
// Portuguese titles, which the desktop would end with a display name fixed for the application.
TEST(PrintjobCommandLine, TheTitleNamesTheProgramNotItsWindows) {
  const QString before = QCoreApplication::applicationName();
  nameApplication(parseCommandLine({"/r/a.zqd", "1", " "}));
  EXPECT_EQ(QCoreApplication::applicationName(), "Report Preview");
  // No display name of its own: it follows the application's name.
  QCoreApplication::setApplicationName(QStringLiteral("outro"));
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "outro");
  QCoreApplication::setApplicationName(before);
}

TEST(PrintjobConfig, DatabaseNameAndPassword) {
  EXPECT_EQ(joinDatabaseName("srv", "D:\\db", "A.FDB", 1), "\\\\srv\\D:\\db\\A.FDB");
  EXPECT_EQ(joinDatabaseName("srv", "D:\\db", "A.FDB", 0), "srv:D:\\db\\A.FDB");
  EXPECT_EQ(joinDatabaseName("", "D:\\db", "A.FDB", 0), "D:\\db\\A.FDB");
  EXPECT_EQ(joinDatabaseName("srv", "/var/lib/pelruk", "A.FDB", 0), "srv:/var/lib/pelruk/A.FDB");
  EXPECT_EQ(joinDatabaseName("srv", "/var/lib/pelruk/", "A.FDB", 2), "srv@/var/lib/pelruk/A.FDB");
  EXPECT_EQ(joinDatabaseName("srv", "/db", "A.FDB", 7), "srv/db/A.FDB");

  QTemporaryDir dir;
  auto config = [&](const std::string& text) {
    pk::IniFile ini = pk::IniFile::fromText(text);
    ini.saveAs((dir.path() + "/config.INI").toStdString());  // name found without regard to case
    return readDbSettings(dir.path());
  };
  DbSettings d = config("[DATABASE]\nHost=\nPassword=\n");
  EXPECT_EQ(d.password, "tulipgate");  // the administrator's default, a setting
  EXPECT_EQ(d.user, "SYSDBA");
  EXPECT_EQ(d.databaseName, dir.path() + "/");
  d = config("[DATABASE]\nHost=\nPath=/x\nFile=B.FDB\nOnlyLocalPath=1\nDefaultPassword=outra\n");
  EXPECT_EQ(d.databaseName, dir.path() + "/B.FDB");
  EXPECT_EQ(d.password, "outra");
  d = config("[DATABASE]\nPassword=" + pk::scramble::encryptPass("s3gredo") + "\nPass=plain\nFile=C.FDB\nPath=/db\n");
  EXPECT_EQ(d.password, "s3gredo");
  EXPECT_EQ(d.databaseName, "localhost:/db/C.FDB");
  // A password that cannot be read is refused, never replaced by another one.
  EXPECT_EQ(pk::qttest::errorOf([&] { config("[DATABASE]\nPassword=ZZ-not-hex\nPass=plain\n"); }),
            "A senha do banco de dados em Config.ini (seção DATABASE, chave Password) não pôde ser lida. Informe a "
            "senha novamente.");
}

TEST(PrintjobSql, ParameterNamesOnceEachOutsideTextsAndComments) {
  EXPECT_EQ(queryParameterNames("SELECT ':no' FROM T /* :c */ WHERE A = :CodEmpresa AND B = :vS_X||'z' -- :d\n"
                                "AND C = :codempresa"),
            QStringList({"CodEmpresa", "vS_X"}));
}
