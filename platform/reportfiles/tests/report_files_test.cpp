// The report definition and filter-value files as every reader sees them.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>

#include "pk/ini.h"
#include "pk/deniedfiles.h"
#include "pk/endswithin.h"
#include "pk/ReportFiles.h"
#include "pk/testmain.h"

using namespace reportfiles;

namespace {

class Files : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& text) {
    QFile f(dir.path() + u'/' + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return f.fileName();
  }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(Files, SectionNamesAndTree) {
  EXPECT_EQ(DataSetSection(1), "DATASET001");
  EXPECT_EQ(FilterSection(9), "FILTER009");
  EXPECT_EQ(FilterSection(10), "FILTER010");
  EXPECT_EQ(FilterSection(1000), "FILTER1000");
  EXPECT_EQ(NormalizeTree("\\Vendas\\\\Mensais\\"), "Vendas\\Mensais");
  EXPECT_EQ(NormalizeTree("A\\\\\\\\B"), "A\\B");
  EXPECT_EQ(FilterValuesPathFor("/p/Reports/vendas.zqd"), "/p/Reports/vendas.rfv");
}

TEST_F(Files, MissingDefinitionReadsEmpty) {
  TReportDefinition d(dir.path() + "/none.zqd");
  EXPECT_FALSE(d.Exists());
  EXPECT_EQ(d.Info().Tipo, "R");
  EXPECT_EQ(d.Info().Data.date(), QDate::currentDate());
  EXPECT_EQ(d.DataSetCount(), 0);
  EXPECT_EQ(d.FilterCount(), 0);
  EXPECT_THROW(d.SetSQL(1, "SELECT 1"), std::runtime_error);
}

TEST_F(Files, ReadsInformationDataSetsAndFilters) {
  // "SELECT 'ç'" in Windows-1252, cut in two pieces; a third data set beyond the count is ignored.
  const QString path = write("vendas.zqd",
                             "[INFORMACOES]\r\nTipo=G\r\nNomeRel=vendas\r\nDescricaoRel=Vendas do m\xC3\xAAs\r\n"
                             "ArvoreRel=\\Vendas\\\r\nData=05/02/2024 10:11:12\r\nExcel=1\r\nNome=Planilha\r\n"
                             "[DATASETS]\r\nCount=1\r\n"
                             "[DATASET001]\r\nName=Vendas\r\nExecuted=1\r\nSQL=53454C45435420\r\nSQL1=27E727\r\n"
                             "NR_VLR.DisplayFormat=,0.00\r\nNR_CPF.EditMask=999\r\nSerieTipo=3\r\n"
                             "[DATASET002]\r\nName=Ignorado\r\n"
                             "[FILTERS]\r\nCount=4\r\n"
                             "[FILTER001]\r\nName=CodEmpresa\r\nDataType=Inteiro\r\n"
                             "[FILTER002]\r\nName=DT\r\nDataType=Data\r\nRequired=1\r\nUsed=1\r\nValorIni=01/01/2024\r\n"
                             "[FILTER003]\r\nName=TP\r\nDataType=String\r\nLookup SQL=SELECT 1\r\nLookup Chave=K\r\n"
                             "List=4176697374613B560D0A5072617A6F3B50\r\n"
                             "[FILTER004]\r\nName=H\r\nDataType=Hora\r\nRanged=1\r\nNome Campo=V.HR\r\n");
  TReportDefinition d(path);
  const TReportInfo i = d.Info();
  EXPECT_EQ(i.Tipo, "G");
  EXPECT_EQ(i.DescricaoRel, "Vendas do mês");
  EXPECT_EQ(i.ArvoreRel, "\\Vendas\\");
  EXPECT_EQ(i.Data, QDateTime(QDate(2024, 2, 5), QTime(10, 11, 12)));
  EXPECT_TRUE(i.Excel);
  EXPECT_EQ(i.Nome, "Planilha");

  ASSERT_EQ(d.DataSetCount(), 1);
  const TDataSetDef ds = d.DataSet(1);
  EXPECT_EQ(ds.SQL, "SELECT 'ç'");
  EXPECT_EQ(ds.FirstPieceSQL, "SELECT ");
  EXPECT_TRUE(ds.Executed);
  EXPECT_EQ(ds.DisplayFormats, (QList<QPair<QString, QString>>{{"NR_VLR", ",0.00"}}));
  EXPECT_EQ(ds.EditMasks, (QList<QPair<QString, QString>>{{"NR_CPF", "999"}}));
  EXPECT_EQ(ds.SerieTipo, 3);
  EXPECT_EQ(ds.SerieCor, 10774084u);

  ASSERT_EQ(d.FilterCount(), 4);
  // Ranged when the key is missing: the launcher by kind, the runner always.
  EXPECT_FALSE(d.Filter(1).LauncherRanged());
  EXPECT_TRUE(d.Filter(1).RunnerRanged());
  EXPECT_TRUE(d.Filter(2).LauncherRanged());
  EXPECT_FALSE(d.Filter(4).LauncherRanged());  // a time filter never is, for the launcher
  EXPECT_TRUE(d.Filter(4).RunnerRanged());
  EXPECT_EQ(d.Filter(4).FieldName, "V.HR");
  EXPECT_TRUE(d.Filter(2).Required);
  EXPECT_TRUE(d.Filter(2).StoredValue.Used);
  EXPECT_EQ(d.Filter(2).StoredValue.ValorIni, "01/01/2024");
  // Lookup keys incomplete: a choice list, because List has lines.
  const TFilterDef tp = d.Filter(3);
  EXPECT_FALSE(tp.IsLookup());
  EXPECT_TRUE(tp.IsChoiceList());
  EXPECT_EQ(tp.List, QStringList({"Avista;V", "Prazo;P"}));

  // The chart preview's reset of the flags kept in the definition.
  d.ResetFiltersUsed();
  EXPECT_FALSE(TReportDefinition(path).Filter(2).StoredValue.Used);
  EXPECT_EQ(TReportDefinition(path).Filter(2).StoredValue.ValorIni, "01/01/2024");
}

TEST_F(Files, SetSqlKeepsTheNewStatementAlone) {
  const QString path = write("r.zqd", "[DATASETS]\r\nCount=1\r\n[DATASET001]\r\nName=A\r\nSQL=00\r\nSQL1=00\r\nSQL2=00\r\n"
                                      "SQL3=00\r\nSQL5=00\r\nSQL 7=00\r\nsql1=00\r\n");
  // Exactly 1,023 bytes fit in SQL alone; 1,024 need SQL1 for the last byte.
  for (int size : {1023, 1024, 2046, 20}) {
    const QString sql = "SELECT 'ç' " + QString(size - 11, 'x');
    {
      TReportDefinition d(path);
      d.SetSQL(1, sql);
    }
    TReportDefinition again(path);
    EXPECT_EQ(again.DataSet(1).SQL, sql) << size;
    pk::IniFile raw(path.toStdString());
    std::vector<std::uint8_t> first;
    EXPECT_EQ(raw.readBinary("DATASET001", "SQL", first), pk::IniFile::Binary::Read);
    EXPECT_EQ(first.size(), std::min<size_t>(size, 1023)) << size;
    EXPECT_EQ(raw.valueExists("DATASET001", "SQL1"), size > 1023) << size;
    EXPECT_FALSE(raw.valueExists("DATASET001", "SQL2")) << size;
    EXPECT_FALSE(raw.valueExists("DATASET001", "SQL3")) << size;
    // Nor a piece past a gap, one written with a blank, a second line of one.
    EXPECT_EQ(raw.keys("DATASET001").size(), size > 1023 ? 3u : 2u) << size;
    EXPECT_EQ(raw.readString("DATASET001", "Name"), "A");  // nothing else changes
  }
}

// A statement is read up to one byte past the bound (and refused when it is opened), however long
// the definition's pieces run on; one just within it is read whole, its display formats beside it.
TEST_F(Files, StatementIsReadOnlyUpToTheBound) {
  const std::size_t bound = 5000;
  for (const std::size_t size : {bound, bound + 1, bound + 30 * 1023}) {
    QByteArray text = "[DATASETS]\r\nCount=1\r\n[DATASET001]\r\nName=A\r\nVALOR.DisplayFormat=#,##0.00\r\n";
    const QByteArray piece = QByteArray(1023, 'x').toHex();
    for (std::size_t k = 0; k * 1023 < size; ++k) {
      text += (k == 0 ? QByteArray("SQL") : "SQL" + QByteArray::number(qulonglong(k))) + '=';
      text += (k + 1) * 1023 <= size ? piece : piece.left(qsizetype(size - k * 1023) * 2);
      text += "\r\n";
    }
    const TDataSetDef d = TReportDefinition(write("longo.zqd", text)).DataSet(1, bound);
    EXPECT_EQ(std::size_t(d.SQL.size()), std::min(size, bound + 1)) << size;
    ASSERT_EQ(d.DisplayFormats.size(), 1) << size;
    EXPECT_EQ(d.DisplayFormats[0].second, "#,##0.00");
  }
}

// The definition itself is read only as far as a definition goes: a key running on for megabytes
// (here the title, in UTF-8, cut through a character) is kept up to the line bound, at a character's
// boundary, and what follows it reads as written; such a file is never run, nor written back cut.
TEST_F(Files, DefinitionIsReadOnlyAsFarAsADefinitionGoes) {
  QByteArray text = "[INFORMACOES]\r\nTipo=R\r\nNomeRel=" + QByteArray("x") + QString(3 * 1024 * 1024, u'ç').toUtf8() +
                    "\r\nDescricaoRel=Vendas\r\n[DATASETS]\r\nCount=1\r\n[DATASET001]\r\nName=A\r\nSQL=" +
                    QByteArray("SELECT 1 FROM RDB$DATABASE").toHex() + "\r\n";
  const QString path = write("enorme.zqd", text);
  TReportDefinition d(path);
  const TReportInfo info = d.Info();
  EXPECT_LE(std::size_t(info.NomeRel.toUtf8().size()), kMaxDefinitionLine - 8);  // less "NomeRel="
  EXPECT_GT(info.NomeRel.size(), 1000);
  EXPECT_FALSE(info.NomeRel.contains(QChar::ReplacementCharacter));
  EXPECT_TRUE(info.NomeRel.endsWith(u'ç'));
  EXPECT_EQ(info.DescricaoRel, "Vendas");
  EXPECT_THROW(d.DataSetCount(), std::runtime_error);
  EXPECT_THROW(d.DataSet(1), std::runtime_error);
  EXPECT_THROW(d.SetSQL(1, "SELECT 2 FROM RDB$DATABASE"), std::runtime_error);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll() == text) << "the file was changed";
}

TEST_F(Files, FilterValuesWriteReadAndReset) {
  const QString path = dir.path() + "/r.rfv";
  {
    TFilterValues v(path);  // created by the first write
    v.Write(1, TFilterValue{"5", "", "", true}, false);
    v.Write(2, TFilterValue{"12", "", "Ana Souza", true}, true);
    v.Write(3, std::nullopt, true);
    v.Save();
  }
  TFilterValues v(path);
  EXPECT_EQ(v.Value(1).ValorIni, "5");
  EXPECT_TRUE(v.Value(1).Used);
  EXPECT_EQ(v.Value(2).StringValue, "Ana Souza");
  EXPECT_FALSE(v.Value(3).Used);
  EXPECT_TRUE(pk::IniFile(path.toStdString()).valueExists("FILTER003", "ValorIni"));
  v.ResetUsed(3);
  v.Save();
  TFilterValues after(path);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(pk::IniFile(path.toStdString()).readString(FilterSection(n).toStdString(), "Used"), "0");
  EXPECT_EQ(after.Value(2).ValorIni, "12");  // values stay; only the flag goes

  EXPECT_EQ(CheckListText({"3", "5"}), "('3', '5')");
  EXPECT_EQ(CheckListValues("('3', '5')"), QStringList({"3", "5"}));
  EXPECT_EQ(CheckListValues(CheckListText({"d'Ávila", "x"})), QStringList({"d'Ávila", "x"}));
  EXPECT_EQ(DecimalText(1234.5), "1234,5");
}

// One filter as the runners add it to the main query: the column comes from the definition, every
// value is a typed parameter, text parameters are cast to their own length.
TEST(FilterConditions, EachKindBindsItsValues) {
  using P = QList<QPair<QString, QVariant>>;
  const QDateTime d1(QDate(2024, 3, 1), QTime(0, 0)), d2(QDate(2024, 3, 31), QTime(0, 0));
  struct Case {
    int kind;
    bool ranged;
    QVariant start, end;
    QString condition;
    P params;
  } cases[] = {
      {0, false, QString("42"), {}, "C = :vSO_X", {{"vSO_X", qlonglong(42)}}},
      {1, true, QString("1.5"), QString("2.5"), "C >= :vSO_X AND C <= :vEO_X", {{"vSO_X", 1.5}, {"vEO_X", 2.5}}},
      {2, true, d1, d2, "C >= :vSO_X AND C <= :vEO_X", {{"vSO_X", d1}, {"vEO_X", d2}}},
      {4, true, QString("Ana"), {}, "C LIKE CAST(:vSO_X AS VARCHAR(4))", {{"vSO_X", "Ana%"}}},
      {5, false, QString("07"), {}, "C = CAST(:vSO_X AS VARCHAR(2))", {{"vSO_X", "07"}}},
      {5, false, qlonglong(7), {}, "C = :vSO_X", {{"vSO_X", qlonglong(7)}}},
      {8, false, CheckListText({"a'b", "c"}), {},
       "C IN (CAST(:vSO_X_1 AS VARCHAR(3)), CAST(:vSO_X_2 AS VARCHAR(1)))", {{"vSO_X_1", "a'b"}, {"vSO_X_2", "c"}}},
      {8, false, QString("()"), {}, "", {}},
      {6, false, QString("x"), {}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const TFilterCondition got = FilterCondition("C", "O.X", c.kind, c.ranged, c.start, c.end);
    EXPECT_EQ(got.Condition, c.condition);
    ASSERT_EQ(got.Params.size(), c.params.size());
    for (qsizetype i = 0; i < c.params.size(); ++i) {
      EXPECT_EQ(got.Params[i].first, c.params[i].first);
      EXPECT_EQ(got.Params[i].second, c.params[i].second);
      EXPECT_EQ(got.Params[i].second.typeId(), c.params[i].second.typeId());
    }
  }
}

TEST(FilterConditions, NarrowEveryOldCondition) {
  EXPECT_EQ(AddFilterCondition("SELECT * FROM T ORDER BY A", "B = :vSB"),
            "SELECT * FROM T\r\nWHERE (B = :vSB)\r\nORDER BY A");
  const QString both = AddFilterCondition("SELECT * FROM T WHERE A = 1 OR A = 2", "B = :vSB");
  EXPECT_TRUE(both.contains("(A = 1 OR A = 2)")) << both.toStdString();
  EXPECT_TRUE(both.contains("AND (B = :vSB)")) << both.toStdString();
}

namespace {
// The file's identity: a file written again (aside and renamed over) is another one.
ino_t inode(const QString& path) {
  struct stat st {};
  return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
}
}  // namespace

// A definition or a filter-value file past its bounds is never taken for what was read of it: its
// counts, data sets and filters are refused naming the file (its heading still lists it; a name that
// holds "%1" too), and the launcher's values start a filter-value file so read afresh. A file that
// would say again what it says is not written again.
TEST_F(Files, FilesReadOnlyInPartAreNeverTakenForWhole) {
  const QByteArray sql = "SELECT * FROM CLIENTES -- " + QByteArray(40000, 'x') + "\r\nWHERE CD_CLI = 1";
  const QString def = write("longo%1.zqd", "[INFORMACOES]\r\nNome=Clientes\r\n[DATASETS]\r\nCount=1\r\n[DATASET001]\r\n"
                                         "Name=A\r\nSQL=" + sql.toHex().toUpper() + "\r\n[FILTERS]\r\nCount=1\r\n"
                                         "[FILTER001]\r\nName=X\r\nDataType=Inteiro\r\n");
  const TReportDefinition d(def);
  EXPECT_FALSE(d.Whole());
  EXPECT_EQ(d.Info().Nome, "Clientes");
  const std::string refused = QStringLiteral("O arquivo do relatório \"%1\" não pôde ser lido por inteiro (uma linha passa "
                                             "de 64 KiB ou o arquivo passa de 64 MiB): o relatório não foi executado.")
                                  .arg(def)
                                  .toStdString();
  for (auto read : std::initializer_list<std::function<void()>>{[&] { d.DataSet(1); }, [&] { d.Filter(1); },
                                                                [&] { d.DataSetCount(); }, [&] { d.FilterCount(); }}) {
    EXPECT_EQ(pk::testmain::errorOf(read), refused);
  }

  const QString rfv = write("longo.rfv", "[FILTER001]\r\nUsed=1\r\nValorIni=5\r\n" + QByteArray(5 << 20, ';') + "\r\n");
  {
    TFilterValues v(rfv);
    EXPECT_THROW(v.Value(1), std::runtime_error);
    v.Write(1, TFilterValue{"7", "", "", true}, false);
    v.Save();
  }
  EXPECT_LT(QFileInfo(rfv).size(), 200);
  EXPECT_EQ(TFilterValues(rfv).Value(1).ValorIni, "7");

  // The launcher's writing of the values the file holds, the runner's reset of what is already
  // reset: the file stays the very file it was.
  const ino_t written = inode(rfv);
  {
    TFilterValues v(rfv);
    v.Write(1, TFilterValue{"7", "", "", true}, false);
    v.Save();
  }
  EXPECT_EQ(inode(rfv), written);
  {
    TFilterValues v(rfv);
    v.ResetUsed(1);
    v.Save();
  }
  const ino_t reset = inode(rfv);
  EXPECT_NE(reset, written);
  EXPECT_FALSE(TFilterValues(rfv).Value(1).Used);
  {
    TFilterValues v(rfv);
    v.ResetUsed(1);
    v.Save();
  }
  EXPECT_EQ(inode(rfv), reset);
}

// A statement piece or a filter's List that is no whole run of hexadecimal digits is a definition
// not read whole: refused naming the file, the section and the key, never joined without it (the
// statement "SELECT NM_EST FROM ESTADOS " without its "WHERE CD_EST = 11" would give every state).
TEST_F(Files, ASpoiledPieceRefusesTheDefinition) {
  const QByteArray where = QByteArray("WHERE CD_EST = 11").toHex().toUpper();
  const QByteArray head = "[DATASETS]\r\nCount=1\r\n[DATASET001]\r\nName=A\r\nExecuted=1\r\nSQL=" +
                          QByteArray("SELECT NM_EST FROM ESTADOS ").toHex().toUpper() + "\r\n";
  const QByteArray pieces[] = {where.left(where.size() - 1), where.left(10) + ' ' + where.mid(10),
                               where.left(10) + '\0' + where.mid(11), where.left(10) + "G" + where.mid(11), ""};
  for (const QByteArray& piece : pieces) {
    SCOPED_TRACE(piece.toStdString());
    const QString path = write("estados.zqd", head + "SQL1=" + piece + "\r\n");
    const std::string e = pk::testmain::errorOf([&] { TReportDefinition(path).DataSet(1); });
    const QString m = QString::fromStdString(e);
    EXPECT_TRUE(m.contains(path)) << e;
    EXPECT_TRUE(m.contains("o valor SQL1 da seção [DATASET001]")) << e;
    EXPECT_TRUE(m.endsWith("O relatório não foi executado.")) << e;
  }
  // Whole, it reads whole.
  EXPECT_EQ(TReportDefinition(write("estados.zqd", head + "SQL1=" + where + "\r\n")).DataSet(1).SQL,
            "SELECT NM_EST FROM ESTADOS WHERE CD_EST = 11");

  const QByteArray filter = "[FILTERS]\r\nCount=1\r\n[FILTER001]\r\nName=TP\r\nDataType=String\r\nList=";
  const QByteArray list = QByteArray("\xC0 vista;V\r\nPrazo;P").toHex();
  EXPECT_EQ(TReportDefinition(write("lista.zqd", filter + list + "\r\n")).Filter(1).List,
            QStringList({"À vista;V", "Prazo;P"}));
  const std::string e =
      pk::testmain::errorOf([&] { TReportDefinition(write("lista.zqd", filter + list.left(list.size() - 1) + "\r\n")).Filter(1); });
  EXPECT_TRUE(QString::fromStdString(e).contains("o valor List da seção [FILTER001]")) << e;

  // A section the readers need named twice: only the first would be read, so the file is refused.
  const QByteArray twice[][2] = {{"DATASETS", "[DATASETS]\r\nCount=1\r\n[DATASETS]\r\nCount=2\r\n"},
                                 {"FILTERS", filter + list + "\r\n[FILTERS]\r\nCount=2\r\n"},
                                 {"FILTER001", filter + list + "\r\n[filter001]\r\nNome Campo=T.TP\r\n"}};
  for (const auto& [section, text] : twice) {
    const QString path = write("duas.zqd", text);
    const TReportDefinition d(path);
    const std::string refused = ("O arquivo \"" + path + "\" está danificado: a seção [" + section +
                                 "] aparece mais de uma vez. O relatório não foi executado.")
                                    .toStdString();
    EXPECT_EQ(pk::testmain::errorOf([&] { section == "DATASETS" ? d.DataSetCount() : d.FilterCount(); }),
              section == "FILTER001" ? std::string("(no error)") : refused);
    if (section == "FILTER001") {
      EXPECT_EQ(pk::testmain::errorOf([&] { d.Filter(1); }), refused);
    }
  }
}

// A definition that is there but ends before [DATASETS] (cut short, or empty) is refused naming the
// file, where it said only that no statement was made; one that counts no data set still counts none.
TEST_F(Files, ADefinitionCutBeforeItsDataSetsIsRefusedNamingIt) {
  const QByteArray head = "[INFORMACOES]\r\nTipo=F\r\nNomeRel=os\r\nDescricaoRel=Ordens\r\n";
  for (const QByteArray& text : {head, head.left(30), QByteArray()}) {
    SCOPED_TRACE(text.toStdString());
    const QString path = write("os%1.zqd", text);
    const TReportDefinition d(path);
    EXPECT_EQ(pk::testmain::errorOf([&] { d.DataSetCount(); }),
              ("O arquivo \"" + path + "\" está danificado: falta a seção [DATASETS], que define as consultas do "
                                       "relatório. O relatório não foi executado.")
                  .toStdString());
  }
  EXPECT_EQ(TReportDefinition(write("nada.zqd", head + "[DATASETS]\r\nCount=0\r\n")).DataSetCount(), 0);
}

namespace {

QByteArray contentOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

}  // namespace

// Report files that cannot be read (no regular file, no permission) are refused at once, each named
// with its reason, never taken as empty and never written over; a filter-value file in a folder that
// takes no file says that the values could not be saved; a cut one says why its values went.
TEST_F(Files, FilesThatCannotBeReadAreRefusedNeverHangingNorWrittenOver) {
  const QString base = dir.path();
  QDir().mkpath(base + "/pasta.zqd");
  const QString folderDef = base + "/pasta.zqd";
  EXPECT_EQ(pk::testmain::errorOf([&] { TReportDefinition(folderDef).DataSetCount(); }),
            QStringLiteral("O arquivo do relatório \"%1\" não pôde ser lido (não é um arquivo comum, é uma pasta): o "
                           "relatório não foi executado.")
                .arg(folderDef)
                .toStdString());
  // Filter-value files: a pipe, a device, a folder, one without permission, a link to another file
  // (read through, its text went into the values written back, for every user to read).
  const QString fifo = base + "/canal.rfv", zero = base + "/zero.rfv", folder = base + "/pasta.rfv",
                closed = write("fechado.rfv", "[FILTER001]\r\nUsed=1\r\nValorIni=7\r\n"), linked = base + "/atalho.rfv";
  const QString secret = write("segredo.txt", "[FILTER001]\r\nValorIni=segredo\r\n");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  ASSERT_TRUE(QFile::link(secret, linked));
  QDir().mkpath(folder);
  ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::Permissions()));
  for (const QString& path : {fifo, zero, folder, closed, linked}) {
    SCOPED_TRACE(path.toStdString());
    auto errors = std::make_shared<std::pair<std::string, std::string>>();
    ASSERT_TRUE(pk::testmain::endsWithin(std::chrono::seconds(10), [errors, path] {
      pk::testmain::NoFileOverride asUser;
      TFilterValues v(path);
      try {
        v.Value(1);
      } catch (const std::runtime_error& e) {
        errors->first = e.what();
      }
      try {
        v.Write(1, TFilterValue{"9", "", "", true}, false);
        v.Save();
      } catch (const std::runtime_error& e) {
        errors->second = e.what();
      }
    })) << "the reader did not come back";
    const std::string& valueError = errors->first;
    const std::string& writeError = errors->second;
    EXPECT_TRUE(QString::fromStdString(valueError).startsWith(QStringLiteral("O arquivo de filtros do relatório \"%1\" não pôde ser lido (").arg(path)))
        << valueError;
    EXPECT_TRUE(QString::fromStdString(writeError).contains("os valores dos filtros não foram gravados")) << writeError;
  }
  EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
  EXPECT_TRUE(QFileInfo(zero).isSymLink());
  EXPECT_EQ(QFileInfo(linked).symLinkTarget(), secret);
  EXPECT_EQ(contentOf(secret), "[FILTER001]\r\nValorIni=segredo\r\n");
  EXPECT_TRUE(QFileInfo(folder).isDir());
  ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  EXPECT_EQ(contentOf(closed), "[FILTER001]\r\nUsed=1\r\nValorIni=7\r\n");

  // A definition the system does not let us read names itself, where it once read as one with no data set.
  const QString def = write("fechado.zqd", "[DATASETS]\r\nCount=1\r\n");
  ASSERT_TRUE(QFile::setPermissions(def, QFileDevice::Permissions()));
  {
    pk::testmain::NoFileOverride asUser;
    TReportDefinition d(def);
    EXPECT_FALSE(d.Readable());
    EXPECT_THROW(d.FilterCount(), std::runtime_error);
    const std::string e = pk::testmain::errorOf([&] { d.DataSetCount(); });
    EXPECT_TRUE(QString::fromStdString(e).contains(def)) << e;
    EXPECT_TRUE(QString::fromStdString(e).contains("sem permissão de acesso")) << e;
  }

  // A folder that takes no new file: the values could not be saved, and the old file stays.
  QDir().mkpath(base + "/fixos");
  const QString kept = base + "/fixos/r.rfv";
  {
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[FILTER001]\r\nUsed=0\r\n");
  }
  ASSERT_TRUE(QFile::setPermissions(base + "/fixos", QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  {
    pk::testmain::NoFileOverride asUser;
    TFilterValues v(kept);
    v.Write(1, TFilterValue{"5", "", "", true}, false);
    EXPECT_EQ(pk::testmain::errorOf([&] { v.Save(); }),
              QStringLiteral("Os valores dos filtros não puderam ser salvos no arquivo \"%1\" (sem permissão de acesso): o "
                             "relatório não foi executado.")
                  .arg(kept)
                  .toStdString());
  }
  ASSERT_TRUE(QFile::setPermissions(base + "/fixos", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  EXPECT_EQ(contentOf(kept), "[FILTER001]\r\nUsed=0\r\n");

  // A file read cut: the launcher's values replace it, and say why the old ones went.
  const QString cut = write("cortado%1.rfv", "[FILTER001]\r\nUsed=1\r\nValorIni=5\r\n" + QByteArray(5 << 20, ';') + "\r\n");
  TFilterValues v(cut);
  EXPECT_TRUE(v.Dropped().isEmpty());
  v.Write(1, TFilterValue{"7", "", "", true}, false);
  v.Save();
  EXPECT_EQ(v.Dropped(), QStringLiteral("Os valores guardados no arquivo de filtros do relatório \"%1\" foram descartados: o "
                                        "arquivo não pôde ser lido por inteiro (uma linha passa de 64 KiB ou o arquivo passa "
                                        "de 4 MiB). Ele foi gravado de novo com os valores escolhidos agora.")
                             .arg(cut));
  EXPECT_EQ(TFilterValues(cut).Value(1).ValorIni, "7");
}

// A line at the bound is whole whether it ends with LF or CR LF (the end is no part of it).
TEST_F(Files, ALineAtTheBoundIsWholeWithEitherLineEnd) {
  const QByteArray line = "Nome=" + QByteArray(qsizetype(kMaxDefinitionLine) - 5, 'x');
  ASSERT_EQ(std::size_t(line.size()), kMaxDefinitionLine);
  for (const QByteArray end : {QByteArray("\n"), QByteArray("\r\n")}) {
    SCOPED_TRACE(end.size());
    const TReportDefinition d(write("linha.zqd", "[INFORMACOES]" + end + line + end + "[DATASETS]" + end + "Count=1" + end +
                                                     "[DATASET001]" + end + "Name=A" + end));
    EXPECT_TRUE(d.Whole());
    EXPECT_EQ(d.DataSet(1).Name, "A");
    EXPECT_EQ(d.Info().Nome.size(), line.size() - 5);
  }
}
