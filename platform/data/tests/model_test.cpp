// Fetching on demand and the Qt model over a data set.
#include "pk/data/model.h"
#include "pk/db/testdb.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlQuery>

using pk::data::DataSet;
using pk::data::DataSetModel;

class FetchTest : public pk::db::TestDatabase {
 protected:
  void SetUp() override {
    pk::db::TestDatabase::SetUp();
    pk::data::exec(database(), "CREATE TABLE LISTA (ID INTEGER NOT NULL PRIMARY KEY, NM VARCHAR(40), TF_ATV CHAR(1))");
    pk::data::exec(database(),
                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                   "INSERT INTO LISTA VALUES (:I, 'Linha ' || :I, IIF(MOD(:I, 2) = 0, 'S', 'N')); I = I + 1; END END");
  }
};

TEST_F(FetchTest, RowsAreReadAsTheyAreAskedFor) {
  DataSet ds(database(), "LISTA");
  ds.setSql("SELECT * FROM LISTA ORDER BY ID");
  ds.open();
  EXPECT_EQ(ds.fetchedCount(), 50);
  EXPECT_TRUE(ds.canFetchMore());
  EXPECT_EQ(ds.valueAt(120, 0).toInt(), 121);  // reads up to the row asked for, no further than a packet
  EXPECT_LE(ds.fetchedCount(), 171);
  ds.setRecNo(49);
  ds.next();
  EXPECT_EQ(ds.value("ID").toInt(), 51);
  int seen = 0;
  for (ds.first(); !ds.eof(); ds.next()) ++seen;
  EXPECT_EQ(seen, 1000);
  EXPECT_FALSE(ds.canFetchMore());
  EXPECT_TRUE(ds.valueAt(1000, 0).isNull());

  // Appending reads the rest first, so the new row is the last one and is not read twice.
  ds.open();
  ds.append();
  ds.setValue("ID", 1001);
  ds.post();
  EXPECT_EQ(ds.recNo(), 1000);
  ds.applyUpdates();
  EXPECT_EQ(ds.recordCount(), 1001);
}

// Forward-only reading: one walk gives every row as keeping them does, while the data set holds
// no more than a packet and the current row; going back, editing and saving are refused.
TEST_F(FetchTest, ForwardOnlyReadingLetsPassedRowsGo) {
  DataSet ds(database(), "LISTA");
  ds.setSql("SELECT * FROM LISTA ORDER BY ID");
  ds.setPacketSize(30);
  ds.setForwardOnly(true);
  ds.open();
  int seen = 0, held = 0;
  qlonglong sum = 0;
  QString last;
  for (ds.first(); !ds.eof(); ds.next()) {
    ++seen;
    EXPECT_EQ(ds.value("ID").toInt(), seen);
    EXPECT_EQ(ds.recNo(), seen - 1);  // row numbers stay those of the whole result
    sum += ds.value(0).toInt();
    last = ds.value("NM").toString();
    held = std::max(held, ds.fetchedCount() - ds.droppedCount());
  }
  EXPECT_EQ(seen, 1000);
  EXPECT_EQ(sum, 500500);
  EXPECT_EQ(last, "Linha 1000");
  EXPECT_EQ(ds.fetchedCount(), 1000);
  EXPECT_LE(held, 31);
  EXPECT_GE(ds.droppedCount(), 960);
  EXPECT_TRUE(ds.value(0).isNull());  // past the end, as always

  EXPECT_THROW(ds.first(), pk::data::DataError);
  EXPECT_THROW(ds.valueAt(5, 0), pk::data::DataError);
  EXPECT_THROW(ds.saveToBytes(), pk::data::DataError);

  // Read-only, even before a row was let go; the same statement opened again starts over.
  ds.open();
  EXPECT_EQ(ds.droppedCount(), 0);
  EXPECT_EQ(ds.value("ID").toInt(), 1);
  EXPECT_THROW(ds.edit(), pk::data::DataError);
  EXPECT_THROW(ds.append(), pk::data::DataError);
  EXPECT_THROW(ds.remove(), pk::data::DataError);
  ds.setRecNo(100);
  EXPECT_EQ(ds.value("ID").toInt(), 101);
  EXPECT_EQ(ds.valueAt(100, 0).toInt(), 101);
  EXPECT_EQ(ds.valueAt(150, 0).toInt(), 151);  // ahead of the current row: read and held
  EXPECT_EQ(ds.value("ID").toInt(), 101);

  // Switched off, the rows still held can be edited and the rest is kept again.
  ds.setForwardOnly(false);
  const int dropped = ds.droppedCount();
  ds.edit();
  ds.setValue("NM", "Mudada");
  ds.post();
  EXPECT_EQ(ds.valueAt(100, 1).toString(), "Mudada");
  ds.last();
  EXPECT_EQ(ds.value("ID").toInt(), 1000);
  EXPECT_EQ(ds.droppedCount(), dropped);
  ds.applyUpdates();
  QSqlQuery q(database());
  ASSERT_TRUE(q.exec("SELECT NM FROM LISTA WHERE ID = 101") && q.next());
  EXPECT_EQ(q.value(0).toString(), "Mudada");
}

TEST_F(FetchTest, ModelFetchesInBatchesAndFollowsChanges) {
  DataSet ds(database(), "LISTA");
  ds.setSql("SELECT * FROM LISTA WHERE ID <= :ATE ORDER BY ID");
  ds.setParam("ATE", 260);
  DataSetModel model(&ds);
  model.setCheckFields({"TF_ATV"});
  ds.open();
  ds.field("NM")->label = "Nome";
  EXPECT_EQ(model.rowCount(), 50);
  EXPECT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  ASSERT_TRUE(model.canFetchMore({}));
  model.fetchMore({});
  EXPECT_EQ(model.rowCount(), 150);
  model.fetchMore({});
  model.fetchMore({});
  EXPECT_EQ(model.rowCount(), 260);
  EXPECT_FALSE(model.canFetchMore({}));
  EXPECT_EQ(inserted.count(), 3);

  EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Linha 1"));
  EXPECT_EQ(model.data(model.index(1, 2), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(model.data(model.index(0, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_TRUE(model.data(model.index(0, 2)).isNull());  // a check field shows no text
  EXPECT_TRUE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);

  // The edit buffer shows in the row being edited; delete and insert move the rows.
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  ds.setRecNo(3);
  ds.edit();
  ds.setValue("NM", "Ação");
  EXPECT_EQ(model.data(model.index(3, 1)).toString(), QStringLiteral("Ação"));
  ds.cancel();
  EXPECT_EQ(model.data(model.index(3, 1)).toString(), QStringLiteral("Linha 4"));
  EXPECT_GE(changed.count(), 2);
  ds.remove();
  EXPECT_EQ(model.rowCount(), 259);
  EXPECT_EQ(model.data(model.index(3, 0)).toString(), QStringLiteral("5"));
  ds.append();
  ds.setValue("ID", 5000);
  ds.post();
  EXPECT_EQ(model.rowCount(), 260);
  EXPECT_EQ(model.data(model.index(259, 0)).toString(), QStringLiteral("5000"));

  // The model keeps its invariants through re-queries (the tester fetches on its own).
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ds.setParam("ATE", 10);
  ds.open();
  EXPECT_EQ(model.rowCount(), 10);
  ds.close();
  EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(FetchTest, ModelOutlivingItsDataSetEmpties) {
  auto ds = std::make_unique<DataSet>(database());
  ds->setSql("SELECT * FROM LISTA");
  ds->open();
  DataSetModel model(ds.get());
  EXPECT_EQ(model.rowCount(), 50);
  ds.reset();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_FALSE(model.canFetchMore({}));
}

// A view told that a row goes may move the current row on its way (a table view puts its current cell
// on a neighbour): the row deleted is still the one that was current when the deletion was asked.
TEST_F(FetchTest, TheRowDeletedIsTheOneCurrentWhateverAViewDoesMeanwhile) {
  DataSet ds(database(), "LISTA");
  ds.setSql("SELECT * FROM LISTA WHERE ID <= 3 ORDER BY ID");
  ds.open();
  DataSetModel model(&ds);
  QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, [&] { ds.setRecNo(0); });
  ds.setRecNo(1);
  ds.remove();
  ASSERT_EQ(ds.fetchedCount(), 2);
  EXPECT_EQ(ds.valueAt(0, 0).toInt(), 1);
  EXPECT_EQ(ds.valueAt(1, 0).toInt(), 3);
  EXPECT_EQ(ds.value("ID").toInt(), 3);  // on the row after it
}
