// The binary storage of data sets: in-memory tables, files and blobs.
#include "pk/data/dataset.h"
#include "pk/db/testdb.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

using pk::data::DataError;
using pk::data::DataSet;
using pk::data::Field;

namespace {

Field makeField(const char* name, QMetaType::Type type, int size = 0) {
  Field f;
  f.name = QString::fromLatin1(name);
  f.label = f.name;
  f.type = type;
  f.size = size;
  return f;
}

// The module-rights table of a user.
std::vector<Field> moduleRightsFields() {
  return {makeField("System", QMetaType::QString, 255), makeField("Name", QMetaType::QString, 255),
          makeField("Read", QMetaType::Bool),           makeField("New", QMetaType::Bool),
          makeField("Edit", QMetaType::Bool),           makeField("Delete", QMetaType::Bool),
          makeField("Others", QMetaType::QString)};
}

void expectSameRows(DataSet& a, DataSet& b) {
  ASSERT_EQ(a.fieldCount(), b.fieldCount());
  ASSERT_EQ(a.recordCount(), b.recordCount());
  for (int c = 0; c < a.fieldCount(); ++c) {
    EXPECT_EQ(a.fields()[c].name, b.fields()[c].name);
    for (int r = 0; r < a.recordCount(); ++r) {
      const QVariant x = a.valueAt(r, c), y = b.valueAt(r, c);
      EXPECT_EQ(x.isNull(), y.isNull()) << "row " << r << " field " << c;
      if (!x.isNull()) {
        EXPECT_EQ(x, y) << "row " << r << " field " << c;
      }
    }
  }
}

}  // namespace

TEST(DataSetStorage, EveryTypeWithNullsRoundTripsThroughAFile) {
  std::vector<Field> fields = {makeField("TEXTO", QMetaType::QString, 40), makeField("N", QMetaType::Int),
                               makeField("GRANDE", QMetaType::LongLong), makeField("VALOR", QMetaType::Double),
                               makeField("ATIVO", QMetaType::Bool),      makeField("DIA", QMetaType::QDate),
                               makeField("HORA", QMetaType::QTime),      makeField("MOMENTO", QMetaType::QDateTime),
                               makeField("FOTO", QMetaType::QByteArray)};
  fields[3].scale = 4;
  fields[3].displayFormat = ",0.00";
  fields[3].label = "Valor (R$)";
  fields[0].flags = pk::data::InKey | pk::data::ReadOnly;
  fields[1].prefixTag = 7;
  fields[5].editMask = "!99/99/0000;1;_";
  DataSet t;
  t.createTable(fields);
  const QByteArray blob("\x00\x01\xffPNG\r\n", 8);
  const QVariantList full = {QStringLiteral("Ação çÉ ñ — €"), -7, Q_INT64_C(-9007199254740993), 1234567.8901,
                             true, QDate(1899, 12, 30), QTime(23, 59, 58, 999),
                             QDateTime(QDate(2024, 2, 29), QTime(0, 0, 1)), blob};
  t.append();
  for (int i = 0; i < full.size(); ++i) t.setValue(i, full[i]);
  t.post();
  t.append();  // every field NULL
  t.post();
  t.append();
  t.setValue("TEXTO", QString());  // empty, not NULL
  t.setValue("VALOR", -0.0001);
  t.setValue("FOTO", QByteArray());
  t.post();
  EXPECT_FALSE(t.hasPendingUpdates());  // an in-memory table has nothing to apply

  QTemporaryDir dir;
  const QString path = dir.filePath("repvw.dat");
  t.saveToFile(path);
  DataSet back;
  back.loadFromFile(path);
  expectSameRows(t, back);
  EXPECT_TRUE(back.valueAt(1, 0).isNull());
  EXPECT_TRUE(back.valueAt(1, 3).isNull());
  EXPECT_FALSE(back.valueAt(2, 0).isNull());
  EXPECT_EQ(back.valueAt(2, 3).toDouble(), -0.0001);
  const Field& valor = back.fields()[3];
  EXPECT_EQ(valor.label, QStringLiteral("Valor (R$)"));
  EXPECT_EQ(valor.displayFormat, QStringLiteral(",0.00"));
  EXPECT_EQ(valor.scale, 4);
  EXPECT_EQ(back.fields()[0].flags, unsigned(pk::data::InKey | pk::data::ReadOnly));
  EXPECT_EQ(back.fields()[0].size, 40);
  EXPECT_EQ(back.fields()[1].prefixTag, 7);
  EXPECT_EQ(back.fields()[5].editMask, QStringLiteral("!99/99/0000;1;_"));
  EXPECT_EQ(back.fields()[8].type, QMetaType::QByteArray);
  EXPECT_EQ(back.saveToBytes(), t.saveToBytes());
}

TEST(DataSetStorage, DamagedInputIsRefusedAndChangesNothing) {
  DataSet t;
  t.createTable(moduleRightsFields());
  t.append();
  t.setValue("System", "Pelruk");
  t.setValue("Name", "custbook");
  t.setValue("Read", true);
  t.setValue("Others", "Imprimir\nExportar");
  t.post();
  const QByteArray good = t.saveToBytes();

  DataSet target;
  target.createTable({makeField("X", QMetaType::Int)});
  target.append();
  target.setValue("X", 1);
  target.post();
  QByteArray wrongVersion = good;
  wrongVersion[4] = 2;
  QByteArray badType = good;
  badType[good.indexOf("System") + 6 + 4 + 6] = 42;  // after the name and the label: the type byte
  const QByteArray header("PKDS\x01\x00\x00\x00", 8);
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"other file", QByteArray("PK\x03\x04 not ours at all")},
      {"truncated", good.left(good.size() - 3)},
      {"cut in the header", good.left(10)},
      {"trailing bytes", good + "x"},
      {"unknown version", wrongVersion},
      {"unknown type", badType},
      {"rows without fields", header + QByteArray("\x00\x00\x00\x00\xff\xff\xff\xff", 8)},
      {"row count beyond the data", header + QByteArray("\x01\x00\x00\x00\x01\x00\x00\x00X\x00\x00\x00\x00\x02", 14) +
                                        QByteArray(24, '\0') + QByteArray("\xff\xff\xff\x0f", 4)},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(target.loadFromBytes(c.bytes), DataError) << c.what;
    ASSERT_EQ(target.recordCount(), 1) << c.what;
    EXPECT_EQ(target.value("X").toInt(), 1) << c.what;
  }
  // Said in the user's words, for the program that names the file.
  try {
    target.loadFromBytes(good.left(good.size() - 3));
    ADD_FAILURE() << "a truncated storage was taken";
  } catch (const DataError& e) {
    EXPECT_STREQ(e.what(), "não é uma tabela de dados válida (termina antes do fim)");
  }
  EXPECT_THROW(target.loadFromFile("/nonexistent/repvw.dat"), DataError);
  target.loadFromBytes(good);
  EXPECT_EQ(target.value("Others").toString(), QStringLiteral("Imprimir\nExportar"));
}

// Rows written one by one, as the grid print-out writes its own, are the bytes the data set holding
// them saves; a writer given fewer rows than it announced gives nothing.
TEST(DataSetStorage, RowsWrittenOneByOneAreTheDataSetsBytes) {
  DataSet t;
  t.createTable(moduleRightsFields());
  QList<QVariantList> rows = {{"Pelruk", "custbook", true, false, true, false, "Imprimir"},
                              {"Pelruk", "jobcards", QVariant(), true, false, true, QVariant()}};
  for (const QVariantList& r : rows) {
    t.append();
    for (int i = 0; i < r.size(); ++i) t.setValue(i, r[i]);
    t.post();
  }
  pk::data::StorageWriter w(t.fields(), int(rows.size()));
  for (const QVariantList& r : rows) w.addRow(r);
  EXPECT_EQ(w.take(), t.saveToBytes());
  pk::data::StorageWriter shortOfRows(t.fields(), 3);
  shortOfRows.addRow(rows[0]);
  EXPECT_THROW(shortOfRows.take(), DataError);
}

class StorageInDatabase : public pk::db::TestDatabase {};

// A query's rows (money, dates, accented text, CHAR flags, blobs) saved to the grid hand-over file,
// and the module rights kept as a blob with its digest beside it.
TEST_F(StorageInDatabase, QueryRowsAndModuleRightsBlob) {
  QSqlDatabase& db = database();
  pk::data::exec(db, "CREATE TABLE PRECOS (ID INTEGER NOT NULL PRIMARY KEY, NM VARCHAR(30), VL NUMERIC(18,4), "
                     "DT DATE, TF CHAR(1), OBS BLOB SUB_TYPE TEXT)");
  pk::data::exec(db, "INSERT INTO PRECOS VALUES (1, 'Pão de açúcar', 1234.5678, '2024-03-01', 'S', 'Observação')");
  pk::data::exec(db, "INSERT INTO PRECOS VALUES (2, NULL, -0.0001, NULL, 'N', NULL)");
  pk::data::exec(db, "INSERT INTO PRECOS VALUES (3, 'X', 922337203685477.5807, '0001-01-01', NULL, '')");
  DataSet q(db, "PRECOS");
  q.setPacketSize(1);  // saving must read what was not read yet
  q.setSql("SELECT * FROM PRECOS ORDER BY ID");
  q.open();
  QTemporaryDir dir;
  q.saveToFile(dir.filePath("repvw.dat"));
  DataSet grid;
  grid.loadFromFile(dir.filePath("repvw.dat"));
  expectSameRows(q, grid);
  EXPECT_EQ(grid.valueAt(0, 1).toString(), QStringLiteral("Pão de açúcar"));
  EXPECT_EQ(grid.valueAt(0, 2).toDouble(), 1234.5678);
  EXPECT_EQ(grid.fields()[2].scale, 4);
  EXPECT_EQ(grid.valueAt(0, 4).toString(), QStringLiteral("S"));
  EXPECT_EQ(grid.valueAt(1, 4).toString(), QStringLiteral("N"));
  EXPECT_EQ(grid.valueAt(2, 3).toDate(), QDate(1, 1, 1));

  DataSet mods;
  mods.createTable(moduleRightsFields());
  for (const char* m : {"custbook", "jobcards", "Recebimentos"}) {
    mods.append();
    mods.setValue("System", "Pelruk");
    mods.setValue("Name", m);
    mods.setValue("Read", true);
    mods.setValue("New", true);
    mods.setValue("Edit", QString::fromLatin1(m) != "Recebimentos");
    mods.setValue("Delete", false);
    mods.post();
  }
  const QByteArray blob = mods.saveToBytes();
  const QString digest = QString::fromLatin1(QCryptographicHash::hash(blob, QCryptographicHash::Md5).toHex().toUpper());
  pk::data::exec(db, "INSERT INTO USUARIOS_DIREITOS (CD_USU, BB_DIR_MOD, TX_CHK) VALUES (1, ?, ?)",
                 {blob, digest.left(25)});
  QSqlQuery read(db);
  ASSERT_TRUE(read.exec("SELECT BB_DIR_MOD, TX_CHK FROM USUARIOS_DIREITOS WHERE CD_USU = 1") && read.next());
  const QByteArray stored = read.value(0).toByteArray();
  EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(stored, QCryptographicHash::Md5).toHex().toUpper()).left(25),
            read.value(1).toString());
  DataSet loaded;
  loaded.loadFromBytes(stored);
  expectSameRows(mods, loaded);
  loaded.last();
  EXPECT_EQ(loaded.value("Name").toString(), QStringLiteral("Recebimentos"));
  EXPECT_FALSE(loaded.value("Edit").toBool());
}
