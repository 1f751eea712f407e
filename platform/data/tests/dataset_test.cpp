#include "pk/data/dataset.h"
#include "pk/db/testdb.h"

#include <QSqlQuery>

using pk::data::DataError;
using pk::data::DataSet;

class DataSetTest : public pk::db::TestDatabase {
 protected:
  int count(const QString& sql) {
    QSqlQuery q(database());
    EXPECT_TRUE(q.exec(sql));
    return q.next() ? q.value(0).toInt() : -1;
  }
};

TEST_F(DataSetTest, CachedInsertsEditsAndDeletesApplyTogether) {
  pk::data::exec(database(), "INSERT INTO MARCAS VALUES (1, 'A')");
  pk::data::exec(database(), "INSERT INTO MARCAS VALUES (2, 'B')");
  DataSet ds(database(), "MARCAS");
  ds.setSql("SELECT * FROM MARCAS WHERE CD_MRC >= :MIN ORDER BY CD_MRC");
  ds.setParam("min", 1);
  ds.open();
  ASSERT_EQ(ds.recordCount(), 2);
  EXPECT_TRUE(ds.field("CD_MRC")->flags & pk::data::InKey);
  int newRecords = 0;
  ds.onNewRecord = [&](DataSet& d) { ++newRecords; d.setValue("NM_MRC", "NOVA"); };
  ds.append();
  ds.setValue("CD_MRC", 3);
  ds.post();
  ds.first();
  ds.edit();
  ds.setValue("NM_MRC", "Ação");
  ds.post();
  ds.next();
  ds.remove();
  EXPECT_EQ(count("SELECT COUNT(*) FROM MARCAS"), 2);  // nothing written before apply
  ds.applyUpdates();
  EXPECT_EQ(newRecords, 1);
  EXPECT_FALSE(ds.hasPendingUpdates());
  QSqlQuery q(database());
  ASSERT_TRUE(q.exec("SELECT CD_MRC, NM_MRC FROM MARCAS ORDER BY CD_MRC"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("Ação"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 3);
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("NOVA"));
  EXPECT_FALSE(q.next());
}

TEST_F(DataSetTest, FailureHalfWayWritesNothing) {
  pk::data::exec(database(), "INSERT INTO MARCAS VALUES (5, 'EXISTE')");
  DataSet ds(database(), "MARCAS");
  ds.setSql("SELECT * FROM MARCAS WHERE 1 = 2");
  ds.open();
  for (int id : {1, 2, 5, 6}) {  // the third collides with the stored row
    ds.append();
    ds.setValue("CD_MRC", id);
    ds.setValue("NM_MRC", QString::number(id));
    ds.post();
  }
  EXPECT_THROW(ds.applyUpdates(), DataError);
  EXPECT_EQ(count("SELECT COUNT(*) FROM MARCAS"), 1);
  EXPECT_TRUE(ds.hasPendingUpdates());  // kept for a retry
}

TEST_F(DataSetTest, RequiredFieldAndMissingParameter) {
  DataSet ds(database(), "MARCAS");
  ds.setSql("SELECT * FROM MARCAS WHERE CD_MRC = :ID");
  EXPECT_THROW(ds.open(), DataError);
  ds.setParam("ID", 1);
  ds.open();
  ds.field("NM_MRC")->flags |= pk::data::Required;
  ds.field("NM_MRC")->label = "Marca";
  ds.append();
  ds.setValue("CD_MRC", 1);
  try {
    ds.post();
    ADD_FAILURE() << "post without a required value";
  } catch (const DataError& e) {
    EXPECT_STREQ(e.what(), "Campo \"Marca\" deve ser informado.");
  }
}

TEST(NamedParameters, QuotedTextAndCommentsKeepTheirColons) {
  QStringList names;
  EXPECT_EQ(pk::data::toPositional("SELECT ':X' FROM T /* :Y */ WHERE A = :a AND B = :B_2", &names),
            QStringLiteral("SELECT ':X' FROM T /* :Y */ WHERE A = ? AND B = ?"));
  EXPECT_EQ(names, (QStringList{"A", "B_2"}));
}
