// The data-set layer seen through the controls' interface: writes that fail leave the database
// and the typed values as they were, counting without reading every row, key look-ups with bound
// values, and field descriptions and notices across re-opening.
#include "pk/qttest.h"
#include "vx/PkDataSet.h"
#include "vx/VXDBGrid.h"

#include "pk/data/connection.h"
#include "pk/db/testdb.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QSqlQuery>

using namespace vx;

class PkDataSetTest : public pk::db::TestDatabase {
 protected:
  void SetUp() override {
    pk::db::TestDatabase::SetUp();
    QSqlDatabase& db = database();
    pk::data::exec(db, "CREATE TABLE PD_T (ID INTEGER NOT NULL PRIMARY KEY, NM VARCHAR(40), TF CHAR(1) DEFAULT 'S')");
    pk::data::exec(db, "CREATE TABLE PD_CHILD (ID INTEGER NOT NULL PRIMARY KEY, PD_ID INTEGER REFERENCES PD_T (ID))");
    db.transaction();
    QSqlQuery q(db);
    q.prepare("INSERT INTO PD_T (ID, NM) VALUES (?, ?)");
    for (int i = 1; i <= 300; ++i) {
      q.addBindValue(i);
      q.addBindValue(QStringLiteral("NOME %1").arg(i, 3, 10, QLatin1Char('0')));
      q.exec();
    }
    db.commit();
    pk::data::exec(db, "INSERT INTO PD_CHILD VALUES (1, 2)");
  }
  int count(const QString& where) {
    QSqlQuery q(database());
    q.exec("SELECT COUNT(*) FROM PD_T WHERE " + where);
    return q.next() ? q.value(0).toInt() : -1;
  }
};

TEST_F(PkDataSetTest, FailedWritesKeepDatabaseAndTypedValues) {
  TPkDataSet ds(database(), "PD_T", "SELECT * FROM PD_T ORDER BY ID");
  ds.Open();

  // A new row whose key exists already: refused by the server, nothing written, still inserting.
  ds.Append();
  ds.SetValueOf("ID", 5);
  ds.SetValueOf("NM", "DUPLICADO");
  EXPECT_THROW(ds.Post(), DataSetError);
  EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
  EXPECT_EQ(ds.ValueOf("NM").toString(), "DUPLICADO");
  EXPECT_TRUE(ds.Modified());
  EXPECT_EQ(count("NM = 'DUPLICADO'"), 0);
  // Corrected, it goes through and stays the current row.
  ds.SetValueOf("ID", 301);
  ds.Post();
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(ds.ValueOf("ID").toInt(), 301);
  EXPECT_EQ(count("ID = 301 AND NM = 'DUPLICADO'"), 1);

  // A row another table refers to cannot go: it is back, current, and still in the database.
  ASSERT_TRUE(ds.Locate({"ID"}, {2}, false, false));
  EXPECT_THROW(ds.Delete(), DataSetError);
  EXPECT_EQ(ds.ValueOf("ID").toInt(), 2);
  EXPECT_EQ(count("ID = 2"), 1);
  ds.Locate({"ID"}, {3}, false, false);
  ds.Delete();
  EXPECT_EQ(count("ID = 3"), 0);
  EXPECT_EQ(ds.ValueOf("ID").toInt(), 4);

  // Required fields are checked by the layer with the label the program gave.
  ds.FieldRef(ds.FieldByName("NM")).SetRequired(true);
  ds.FieldRef(ds.FieldByName("NM")).SetDisplayLabel("Nome");
  ds.Edit();
  ds.SetValueOf("NM", QVariant());
  try {
    ds.Post();
    FAIL();
  } catch (const DataSetError& e) {
    EXPECT_EQ(e.message(), "Campo \"Nome\" deve ser informado.");
  }
  ds.Cancel();
}

TEST_F(PkDataSetTest, CountsOnTheServerAndLooksUpKeysWithBoundValues) {
  TPkDataSet ds(database(), "PD_T", "SELECT * FROM PD_T WHERE ID > :MIN ORDER BY NM DESC");
  ds.SetParam("MIN", 100);
  ds.Open();
  const int read = ds.Model()->rowCount();
  EXPECT_LT(read, 200);
  EXPECT_EQ(ds.RecordCount(), 200);
  EXPECT_EQ(ds.Model()->rowCount(), read);  // counting read nothing more
  EXPECT_EQ(ds.ValueOf("ID").toInt(), 300);
  ds.SetRecNo(180);  // fetched on demand
  EXPECT_EQ(ds.RecNo(), 180);
  EXPECT_EQ(ds.Bookmark(), QVariant("121"));
  ds.SetRecNo(5000);  // clamped to the last record
  EXPECT_EQ(ds.RecNo(), 200);

  // The values are parameters: a quote in them is just a character.
  ds.OpenWithKeys({"ID"}, {7});
  EXPECT_EQ(ds.RecordCount(), 1);
  EXPECT_EQ(ds.ValueOf("NM").toString(), "NOME 007");
  ds.OpenWithKeys({"NM"}, {"X' OR '1'='1"});
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_EQ(ds.RecNo(), 0);
  EXPECT_THROW(ds.OpenWithKeys({"ID = ID OR 1"}, {1}), DataSetError);
}

// A window that must not wait gets a count the server has to make later, made on a connection of
// its own; a count of records that changed meanwhile, or for a receiver that is gone, never arrives.
TEST_F(PkDataSetTest, CountsInTheBackgroundForCallersThatMustNotWait) {
  TPkDataSet ds(database(), "PD_T", "SELECT * FROM PD_T WHERE ID > :MIN ORDER BY NM DESC");
  ds.SetParam("MIN", 100);
  ds.Open();
  const int read = ds.Model()->rowCount();
  QObject receiver;
  QList<int> got;
  const auto record = [&got](int n) { got << n; };
  ds.CountRecords(&receiver, record);
  EXPECT_TRUE(got.isEmpty());  // the caller went on at once
  EXPECT_TRUE(QTest::qWaitFor([&] { return !got.isEmpty(); }, 10000));
  EXPECT_EQ(got, QList<int>{200});
  EXPECT_EQ(ds.Model()->rowCount(), read);  // nothing more was read
  ds.CountRecords(&receiver, record);       // known now: given at once
  EXPECT_EQ(got, QList<int>({200, 200}));

  // Asked again for new records while the first count runs: only the new records' count comes.
  got.clear();
  ds.Close();
  ds.SetParam("MIN", 50);
  ds.Open();
  ds.CountRecords(&receiver, record);
  ds.Close();
  ds.SetParam("MIN", 0);
  ds.Open();
  ds.CountRecords(&receiver, record);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !got.isEmpty(); }, 10000));
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(got, QList<int>{300});

  // A receiver gone before the count is made gets nothing.
  got.clear();
  ds.Close();
  ds.SetParam("MIN", 10);
  ds.Open();
  auto gone = std::make_unique<QObject>();
  ds.CountRecords(gone.get(), record);
  gone.reset();
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  EXPECT_TRUE(got.isEmpty());
  EXPECT_EQ(ds.RecordCount(), 290);

  // A data set destroyed while its count runs (a list window shut at once) drops the late count.
  got.clear();
  {
    auto shut = std::make_unique<TPkDataSet>(database(), "PD_T", "SELECT * FROM PD_T ORDER BY ID");
    shut->Open();
    shut->CountRecords(&receiver, record);
  }
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  EXPECT_TRUE(got.isEmpty());
}

TEST_F(PkDataSetTest, FieldDescriptionsAndNoticesSurviveReopening) {
  TPkDataSet ds(database(), "PD_T", "SELECT * FROM PD_T ORDER BY ID");
  ds.Open();
  EXPECT_TRUE(ds.Field(ds.FieldByName("ID")).InKey());  // the table's primary key
  EXPECT_EQ(ds.Field(ds.FieldByName("NM")).Kind(), TFieldKind::String);
  ds.FieldRef(ds.FieldByName("NM")).SetDisplayLabel("Nome");
  ds.FieldRef(ds.FieldByName("ID")).SetMoney(pk::data::MoneyKind::Value);

  QSignalSpy current(&ds, &TDataSetIntf::CurrentChanged), layout(&ds, &TDataSetIntf::LayoutChanged),
      state(&ds, &TDataSetIntf::StateChanged), data(&ds, &TDataSetIntf::DataChanged);
  ds.Close();
  ds.Open();
  EXPECT_EQ(layout.count(), 2);
  EXPECT_GE(current.count(), 1);  // record 1 again, but new content
  EXPECT_EQ(ds.Field(ds.FieldByName("NM")).Label(), "Nome");
  EXPECT_EQ(ds.Field(ds.FieldByName("ID")).Money(), pk::data::MoneyKind::Value);

  // The description is the layer's field: a change on either side is seen on the other.
  pk::data::Field& nm = *ds.DataSet().field("NM");
  EXPECT_EQ(nm.label, "Nome");
  EXPECT_EQ(ds.DataSet().field("ID")->money, pk::data::MoneyKind::Value);
  nm.editMask = "!>aaa;1;_";
  nm.flags |= pk::data::ReadOnly;
  EXPECT_EQ(ds.Field(ds.FieldByName("NM")).EditMask(), "!>aaa;1;_");
  EXPECT_TRUE(ds.Field(ds.FieldByName("NM")).ReadOnly());
  ds.FieldRef(ds.FieldByName("NM")).SetReadOnly(false);
  EXPECT_EQ(nm.flags & pk::data::ReadOnly, 0u);
  nm.editMask.clear();
  EXPECT_EQ(ds.Field(ds.FieldByName("NM")).Origin(), "NM");
  nm.prefixTag = 'C';  // the grid filter's alias qualifies the default origin
  EXPECT_EQ(ds.Field(ds.FieldByName("NM")).Origin(), "C.NM");
  ds.FieldRef(ds.FieldByName("NM")).SetOrigin("#0");
  EXPECT_EQ(nm.origin, "#0");

  state.clear();
  data.clear();
  ds.SetValueOf("NM", "OUTRO");  // starts editing
  EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
  EXPECT_EQ(state.count(), 1);
  EXPECT_GE(data.count(), 1);
  EXPECT_EQ(ds.Model()->index(0, 1).data().toString(), "OUTRO");  // the grid sees the edit buffer
  ds.Cancel();
  EXPECT_EQ(ds.ValueOf("NM").toString(), "NOME 001");
  EXPECT_EQ(state.count(), 2);
  EXPECT_THROW(ds.FieldByName("NADA"), DataSetError);

  // A text event of the layer shows in the grid's cells and in the current record's text.
  pk::data::useYesNoText(*ds.DataSet().field("TF"));
  TVXDBGrid g;
  g.SetDataSet(&ds);
  g.AddColumn("TF", "Ativo", 60);
  EXPECT_EQ(g.model()->index(1, 0).data().toString(), "SIM");
  EXPECT_EQ(ds.TextOf("TF"), "SIM");
}

// Values as the controls show them, by the display formats the windows and modules set (the
// letters of pk::format: "nn" or "mm" after an hour are minutes).
TEST(FieldDisplayFormats, ShowNumbersDatesAndTimesAsTheWindowsExpect) {
  pk::data::DataSet mem;
  auto field = [](const char* name, QMetaType::Type type) {
    pk::data::Field f;
    f.name = name;
    f.type = type;
    return f;
  };
  mem.createTable({field("VL", QMetaType::Double), field("CD", QMetaType::Int), field("DT", QMetaType::QDate),
                   field("DH", QMetaType::QDateTime)});
  TPkDataSet ds(&mem);
  ds.Append();
  ds.SetValueOf("VL", -1234.565);
  ds.SetValueOf("CD", 42);
  ds.SetValueOf("DT", QDate(2024, 3, 7));
  ds.SetValueOf("DH", QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
  ds.Post();
  const struct {
    const char* field;
    const char* format;
    const char* text;
  } cases[] = {
      {"VL", "", "-1234,565"},
      {"VL", ",0.00", "-1.234,57"},  // half away from zero
      {"VL", ",0.000", "-1.234,565"},
      {"CD", "", "42"},
      {"CD", "00000000", "00000042"},
      {"CD", "000", "042"},
      {"DT", "", "07/03/2024"},
      {"DT", "dd/mm/yyyy", "07/03/2024"},
      {"DH", "", "07/03/2024 09:05:03"},
      {"DH", "dd/mm/yyyy hh:nn", "07/03/2024 09:05"},
      {"DH", "dd/mm/yyyy hh:mm", "07/03/2024 09:05"},
      {"DH", "dd/mm/yyyy hh:nn:ss", "07/03/2024 09:05:03"},
  };
  for (const auto& c : cases) {
    ds.FieldRef(ds.FieldByName(c.field)).SetDisplayFormat(c.format);
    EXPECT_EQ(ds.TextOf(c.field), c.text) << c.field << " " << c.format;
    EXPECT_EQ(ds.DisplayTextAt(0, ds.FieldByName(c.field)), c.text) << c.field << " " << c.format;
  }
}
