#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "shared/UReport.h"
#include "pk/ini.h"

using namespace UReport;

namespace {

// A program folder with a report definition and the stand-in runner as "printjob".
class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(dir.path() + "/Reports");
    ASSERT_TRUE(QFile::copy(PK_ARGV_STUB, dir.path() + "/printjob"));
  }
  void definition(const QString& tipo, const QString& filters) {
    QFile f(dir.path() + "/Reports/vendas.zqd");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[INFORMACOES]\r\nTipo=%1\r\nDescricaoRel=Vendas\r\nExcel=1\r\n[DATASETS]\r\nCount=2\r\n%2")
                .arg(tipo, filters)
                .toUtf8());
  }
  QStringList argsSeen(int waitMs = 5000) {
    QString path = dir.path() + "/args.txt";
    for (int i = 0; i < waitMs / 20 && !QFile::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    f.close();
    QFile::remove(path);
    return out;
  }
  // Children of this process that have ended and were never collected.
  static int zombieChildren() {
    int n = 0;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QFile f("/proc/" + pid + "/stat");
      if (!f.open(QIODevice::ReadOnly)) continue;
      const QString stat = QString::fromLatin1(f.readAll());
      const QStringList rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
      if (rest.size() > 1 && rest[0] == "Z" && rest[1].toInt() == int(::getpid())) ++n;
    }
    return n;
  }
  pk::IniFile values() { return pk::IniFile((dir.path() + "/Reports/vendas.rfv").toStdString()); }
  QTemporaryDir dir;
};

const char* kFilters =
    "[FILTERS]\r\nCount=5\r\n"
    "[FILTER001]\r\nName=CodEmpresa\r\nDescription=Empresa\r\nDataType=Inteiro\r\nRanged=1\r\n"
    "[FILTER002]\r\nName=DT\r\nDescription=Período\r\nDataType=Data\r\nRequired=1\r\n"
    "[FILTER003]\r\nName=X\r\nDescription=Desconhecido\r\nDataType=Texto\r\n"
    "[FILTER004]\r\nName=TP\r\nDescription=Tipo\r\nDataType=String\r\nLookup SQL=SELECT 1\r\nLookup Chave=K\r\n"
    "List=4176697374613B560D0A5072617A6F3B50\r\n"
    "[FILTER005]\r\nName=CLI\r\nDescription=Cliente\r\nDataType=String\r\nLookup SQL=SELECT 1\r\n"
    "Lookup Visualização=NM\r\nLookup Chave=CD\r\n";

}  // namespace

TEST_F(Launcher, ReadsTheDefinitionAndItsFilters) {
  definition("F", kFilters);
  TReport r("vendas", dir.path());
  EXPECT_EQ(r.ReportType(), rtFastReports);
  EXPECT_EQ(r.Description(), "Vendas");
  EXPECT_TRUE(r.Excel());
  EXPECT_EQ(r.QueryCount(), 2);
  ASSERT_EQ(r.FiltersCount(), 4);  // the unknown kind is skipped
  EXPECT_EQ(r.FilterByName("codempresa"), r.GetFilter(0));
  EXPECT_TRUE(r.GetFilter(0)->Ranged());
  EXPECT_EQ(r.GetFilter(1)->FilterType(), fitDate);
  EXPECT_TRUE(r.GetFilter(1)->Ranged());
  EXPECT_EQ(r.GetFilter(2)->FilterType(), fitCombo);  // lookup keys incomplete, list given
  EXPECT_EQ(r.GetFilter(2)->Items(), QStringList({"Avista;V", "Prazo;P"}));
  EXPECT_EQ(r.GetFilter(3)->FilterType(), fitLookup);
  EXPECT_EQ(r.GetFilter(3)->Name(), "CLI");
  EXPECT_THROW(r.GetFilter(4), std::out_of_range);
  EXPECT_EQ(r.GetFilter(0)->StartValueAsInteger(), 0);
  EXPECT_EQ(r.GetFilter(0)->StartValueAsDate(), QDate(1899, 12, 30));

  for (const char* tipo : {"R", "G", "x"}) {
    definition(tipo, "");
    EXPECT_EQ(TReport("vendas", dir.path()).ReportType(), *tipo == 'R' ? rtRaveReports : *tipo == 'G' ? rtChart : rtNone);
  }
  EXPECT_EQ(TReport("naoexiste", dir.path()).ReportType(), rtRaveReports);
}

TEST_F(Launcher, WritesValuesAndStartsTheRunnerWithItsArgumentVector) {
  definition("F", kFilters);
  {
    TReport r("vendas", dir.path());
    r.FilterByName("CodEmpresa")->SetStartValueAsInteger(5);
    r.FilterByName("DT")->SetStartValueAsDate(QDate(2024, 3, 1));
    r.FilterByName("DT")->SetEndValueAsDate(QDate(2024, 3, 31));
    r.FilterByName("CLI")->SetStartValueAsString("12");
    r.FilterByName("CLI")->SetStringValue("Ana Souza");
    r.Execute();  // no output name: returns at once
    QStringList args = argsSeen();
    EXPECT_EQ(args, QStringList({"[" + r.DefinitionPath() + "]", "[1]", "[ ]"}));
    // Nobody waits for that runner, yet once it ends it is collected, not left as a zombie.
    for (int i = 0; i < 500 && zombieChildren() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(zombieChildren(), 0);
  }
  pk::IniFile v = values();
  EXPECT_EQ(v.readString("FILTER001", "ValorIni"), "5");
  EXPECT_EQ(v.readString("FILTER001", "ValorFin"), "");  // ranged, no end given
  EXPECT_EQ(v.readString("FILTER001", "Used"), "1");
  EXPECT_EQ(v.readString("FILTER002", "ValorIni"), "01/03/2024");
  EXPECT_EQ(v.readString("FILTER002", "ValorFin"), "31/03/2024");
  EXPECT_EQ(v.readString("FILTER005", "ValorIni"), "12");
  EXPECT_EQ(v.readString("FILTER005", "StringValue"), "Ana Souza");
  EXPECT_FALSE(v.valueExists("FILTER003", "Used"));  // no value: Used left as it was

  TReport r("vendas", dir.path());
  r.FilterByName("DT")->SetEndValueAsDate(QDate(2024, 3, 31));  // ranged: only an end is not empty
  r.SetOutputFile("Mensal");
  r.SetCanOpen(false);
  r.Execute();  // with an output name: waits for the runner
  EXPECT_EQ(argsSeen(0), QStringList({"[" + r.DefinitionPath() + "]", "[0]", "[Mensal]"}));

  r.ExecuteMultiPageLandscape("Paginas");
  EXPECT_EQ(argsSeen(), QStringList({"[-m]", "[-l]", "[" + r.DefinitionPath() + "]", "[Paginas]"}));
  definition("R", kFilters);
  TReport rave("vendas", dir.path());
  rave.FilterByName("DT")->SetStartValueAsDate(QDate(2024, 1, 1));
  rave.ExecuteExporting();
  EXPECT_EQ(argsSeen(), QStringList({"[-e]", "[" + rave.DefinitionPath() + "]"}));
}

TEST_F(Launcher, RequiredFiltersChartsAndTimeOut) {
  definition("F", kFilters);
  TReport r("vendas", dir.path());
  try {
    r.Execute();
    FAIL() << "a required filter without value must stop the run";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "O campo \"Período\" é obrigatório.");
  }
  EXPECT_TRUE(argsSeen(300).isEmpty());

  definition("G", kFilters);
  TReport chart("vendas", dir.path());
  chart.FilterByName("DT")->SetStartValueAsDate(QDate(2024, 1, 1));
  chart.Execute();
  EXPECT_TRUE(argsSeen(300).isEmpty());
  EXPECT_EQ(values().readString("FILTER002", "Used"), "1");  // values written all the same

  definition("F", kFilters);
  TReport slow("vendas", dir.path());
  slow.FilterByName("DT")->SetStartValueAsDate(QDate(2024, 1, 1));
  slow.SetOutputFile("Lento");
  slow.WaitTimeoutMs = 300;
  auto t0 = std::chrono::steady_clock::now();
  slow.Execute();  // the hung runner is ended after the time-out
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
  EXPECT_TRUE(argsSeen(300).isEmpty());
}

TEST_F(Launcher, SetSqlStoresPiecesAndDropsTheOldTail) {
  definition("F", "[DATASET001]\r\nSQL=00\r\nSQL1=00\r\nSQL2=00\r\nSQL3=00\r\n");
  TReport r("vendas", dir.path());
  EXPECT_THROW(r.SetSQL("SELECT 1", 0), std::runtime_error);
  EXPECT_THROW(r.SetSQL("SELECT 1", 3), std::runtime_error);
  QString sql = "SELECT 'ç' FROM T " + QString(1024 - 18, 'x');  // 1,024 bytes in Windows-1252
  r.SetSQL(sql, 1);
  pk::IniFile def((dir.path() + "/Reports/vendas.zqd").toStdString());
  std::vector<std::uint8_t> first, second;
  ASSERT_EQ(def.readBinary("DATASET001", "SQL", first), pk::IniFile::Binary::Read);
  ASSERT_EQ(def.readBinary("DATASET001", "SQL1", second), pk::IniFile::Binary::Read);
  EXPECT_EQ(first.size(), 1023u);
  EXPECT_EQ(second.size(), 1u);
  EXPECT_FALSE(def.valueExists("DATASET001", "SQL2"));
  EXPECT_FALSE(def.valueExists("DATASET001", "SQL3"));
  EXPECT_EQ(first[8], 0xE7);  // ç
}
