// Two workstations (two connections) saving the same row from the state they both read: the later
// save must never overwrite what the earlier one wrote.
#include "pk/data/dataset.h"
#include "pk/db/testdb.h"

#include <QSqlQuery>

using pk::data::DataError;
using pk::data::DataSet;
using pk::data::RecordChangedError;

namespace {

class ConcurrentSave : public pk::db::TestDatabase {
 protected:
  void SetUp() override {
    pk::db::TestDatabase::SetUp();
    // One column of each kind a row can hold, NULL where the case starts from nothing.
    pk::data::exec(database(),
                   "CREATE TABLE FICHAS (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), VALOR NUMERIC(15,2), "
                   "PRECO DOUBLE PRECISION, FLAG CHAR(3), QUANDO TIMESTAMP, DIA DATE, OBS BLOB SUB_TYPE TEXT, "
                   "DADOS BLOB SUB_TYPE BINARY)");
    pk::data::exec(database(),
                   "INSERT INTO FICHAS VALUES (1, 'ANA', 1.15, 0.1, 'S', '2024-03-01 10:20:30.456', '2024-03-01', "
                   "'observação', 'abc')");
    pk::data::exec(database(), "INSERT INTO FICHAS (ID) VALUES (2)");
    other_ = openSecond("outra-estacao");
  }

  // The row as one workstation reads it.
  std::unique_ptr<DataSet> load(QSqlDatabase& db, int id = 1) {
    auto ds = std::make_unique<DataSet>(db, "FICHAS");
    ds->setSql("SELECT * FROM FICHAS WHERE ID = :ID");
    ds->setParam("ID", id);
    ds->open();
    return ds;
  }
  static void change(DataSet& ds, const char* field, const QVariant& v) {
    ds.edit();
    ds.setValue(field, v);
    ds.post();
  }
  // What the database holds, read afresh.
  QVariant stored(const QString& column, int id = 1) { return load(database(), id)->value(column); }

  QSqlDatabase other_;
};

}  // namespace

TEST_F(ConcurrentSave, LaterSaveOfTheSameColumnIsRefusedAndCanBeRedoneAfterReloading) {
  auto mine = load(database());
  auto theirs = load(other_);
  change(*theirs, "NOME", "BEATRIZ");
  theirs->applyUpdates();

  change(*mine, "NOME", "CARLA");
  try {
    mine->applyUpdates();
    FAIL() << "the stale save was written";
  } catch (const RecordChangedError& e) {
    EXPECT_FALSE(e.removed());
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("O registro foi alterado por outro usuário")) << e.what();
  }
  EXPECT_EQ(stored("NOME").toString(), "BEATRIZ");
  EXPECT_TRUE(mine->hasPendingUpdates());  // nothing typed is lost

  mine->open();  // reloading shows the other save, and a save from there goes through
  EXPECT_EQ(mine->value("NOME").toString(), "BEATRIZ");
  change(*mine, "NOME", "CARLA");
  mine->applyUpdates();
  EXPECT_EQ(stored("NOME").toString(), "CARLA");
}

// Each save writes only what it changed: changes to different columns both stay.
TEST_F(ConcurrentSave, ChangesToOtherColumnsAreKept) {
  auto mine = load(database());
  auto theirs = load(other_);
  change(*theirs, "VALOR", 2.5);
  theirs->applyUpdates();
  change(*mine, "OBS", "nova observação");
  mine->applyUpdates();
  EXPECT_DOUBLE_EQ(stored("VALOR").toDouble(), 2.5);
  EXPECT_EQ(stored("OBS").toString(), "nova observação");
}

// Every kind of column is matched as it was read: NULL-safely, NUMERIC and floating values
// exactly, blobs by content. Nobody else writing: the save goes through; the other workstation
// having changed that column: it is refused.
TEST_F(ConcurrentSave, EveryKindOfColumnIsMatchedAsRead) {
  struct Case {
    const char* column;
    int row;  // 2: the column starts NULL
    QVariant theirs, mine;
  } cases[] = {
      {"NOME", 2, "X", "Y"},
      {"VALOR", 1, 3.1, 0.29},
      {"VALOR", 2, 1.0, 2.0},
      {"PRECO", 1, 0.3, 0.7},
      {"FLAG", 1, "N", "X"},
      {"QUANDO", 1, QDateTime(QDate(2024, 5, 1), QTime(8, 0)), QDateTime(QDate(2024, 6, 1), QTime(9, 0))},
      {"DIA", 2, QDate(2024, 5, 1), QDate(2024, 6, 1)},
      {"OBS", 1, "outra", "minha"},
      {"OBS", 2, "outra", "minha"},
      {"DADOS", 1, QByteArray("\x01\x02", 2), QByteArray("\x00\xff", 2)},
      {"DADOS", 2, QByteArray("x"), QByteArray("y")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + (c.row == 2 ? " from NULL" : ""));
    auto reset = [&] {
      pk::data::exec(database(), QStringLiteral("DELETE FROM FICHAS WHERE ID = %1").arg(c.row));
      pk::data::exec(database(), c.row == 1 ? "INSERT INTO FICHAS VALUES (1, 'ANA', 1.15, 0.1, 'S', "
                                              "'2024-03-01 10:20:30.456', '2024-03-01', 'observação', 'abc')"
                                            : "INSERT INTO FICHAS (ID) VALUES (2)");
    };
    // Alone: no false conflict, however the value travels.
    reset();
    auto alone = load(database(), c.row);
    change(*alone, c.column, c.mine);
    EXPECT_NO_THROW(alone->applyUpdates());
    EXPECT_EQ(stored(c.column, c.row).toString(), alone->value(c.column).toString());
    // From a state another workstation has since changed.
    reset();
    auto mine = load(database(), c.row);
    auto theirs = load(other_, c.row);
    change(*theirs, c.column, c.theirs);
    theirs->applyUpdates();
    change(*mine, c.column, c.mine);
    EXPECT_THROW(mine->applyUpdates(), RecordChangedError);
    EXPECT_EQ(stored(c.column, c.row).toString(), theirs->value(c.column).toString());
  }
}

TEST_F(ConcurrentSave, DeletingOrEditingARowSomeoneElseChangedOrRemovedIsRefused) {
  auto mine = load(database());
  auto theirs = load(other_);
  change(*theirs, "FLAG", "N");
  theirs->applyUpdates();
  mine->remove();
  EXPECT_THROW(mine->applyUpdates(), RecordChangedError);
  EXPECT_EQ(stored("FLAG").toString(), "N");

  mine->open();
  theirs->open();
  theirs->remove();
  theirs->applyUpdates();
  change(*mine, "NOME", "DORA");
  try {
    mine->applyUpdates();
    FAIL() << "a removed row was saved";
  } catch (const RecordChangedError& e) {
    EXPECT_TRUE(e.removed());
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("O registro foi excluído por outro usuário")) << e.what();
  }
}

// A save of several rows (and of several data sets in the caller's transaction) is refused whole
// when one row of it was changed elsewhere: the database never holds a mix of the two saves.
TEST_F(ConcurrentSave, ARefusedSaveLeavesNothingOfItself) {
  DataSet mine(database(), "FICHAS");
  mine.setSql("SELECT * FROM FICHAS ORDER BY ID");
  mine.open();
  auto theirs = load(other_, 2);
  change(*theirs, "NOME", "OUTRA");
  theirs->applyUpdates();

  change(mine, "NOME", "PRIMEIRA");  // row 1: nobody else touched it
  mine.next();
  change(mine, "NOME", "SEGUNDA");   // row 2: changed elsewhere
  EXPECT_THROW(mine.applyUpdates(), RecordChangedError);
  EXPECT_EQ(stored("NOME", 1).toString(), "ANA");
  EXPECT_EQ(stored("NOME", 2).toString(), "OUTRA");

  DataSet brands(database(), "MARCAS");
  brands.setSql("SELECT * FROM MARCAS WHERE 1 = 2");
  brands.open();
  brands.append();
  brands.setValue("CD_MRC", 1);
  brands.setValue("NM_MRC", "A");
  brands.post();
  EXPECT_THROW(pk::data::runInTransaction(database(), [&] {
    brands.writeUpdates();
    mine.writeUpdates();
  }), RecordChangedError);
  QSqlQuery q(database());
  ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM MARCAS"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 0);
  EXPECT_EQ(stored("NOME", 1).toString(), "ANA");
}

// A row posted without a change still touches its row (update triggers run), and writes nothing
// over another workstation's change.
TEST_F(ConcurrentSave, UnchangedPostWritesNoStaleValue) {
  auto mine = load(database());
  auto theirs = load(other_);
  change(*theirs, "NOME", "BEATRIZ");
  theirs->applyUpdates();
  change(*mine, "NOME", "ANA");  // the value it had
  EXPECT_NO_THROW(mine->applyUpdates());
  EXPECT_EQ(stored("NOME").toString(), "BEATRIZ");
}
