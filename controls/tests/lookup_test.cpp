// The lookup tree combo over a chart of accounts and an edited table (real Firebird tables).
#include "pk/qttest.h"
#include "vx/DBControls.h"
#include "vx/PkDataSet.h"

#include "pk/data/connection.h"
#include "pk/db/testdb.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

using namespace vx;

class LookupTest : public pk::db::TestDatabase {
 protected:
  void SetUp() override {
    pk::db::TestDatabase::SetUp();
    QSqlDatabase& db = database();
    pk::data::exec(db, "CREATE TABLE CONTAS_T (CD INTEGER NOT NULL PRIMARY KEY, DS VARCHAR(30), NIV INTEGER, IMG INTEGER)");
    pk::data::exec(db, "CREATE TABLE LANC_T (ID INTEGER NOT NULL PRIMARY KEY, CD_CTA INTEGER)");
    pk::data::exec(db, "INSERT INTO CONTAS_T VALUES (1, 'RECEITAS', 0, 0)");
    pk::data::exec(db, "INSERT INTO CONTAS_T VALUES (2, 'SERVICOS', 1, 1)");
    pk::data::exec(db, "INSERT INTO CONTAS_T VALUES (3, 'CONSERTOS', 2, 1)");
    pk::data::exec(db, "INSERT INTO LANC_T VALUES (10, 3)");
    pk::data::exec(db, "INSERT INTO LANC_T VALUES (11, 99)");
    list = std::make_unique<TPkDataSet>(db, "CONTAS_T", "SELECT * FROM CONTAS_T ORDER BY CD");
    list->Open();
    list->SetKeyFields({"CD"});
    data = std::make_unique<TPkDataSet>(db, "LANC_T", "SELECT * FROM LANC_T ORDER BY ID");
    data->Open();
    data->SetKeyFields({"ID"});
  }
  void TearDown() override {
    combo.reset();
    list.reset();
    data.reset();
    pk::db::TestDatabase::TearDown();
  }
  void Bind() {
    combo = std::make_unique<TVXDBLookupComboTree>();
    combo->SetListSource(list.get());
    combo->SetKeyField("CD");
    combo->SetListField("DS");
    combo->SetLevelField("NIV");
    combo->SetImageIndexField("IMG");
    combo->SetDataSource(data.get());
    combo->SetDataField("CD_CTA");
  }
  std::unique_ptr<TPkDataSet> list, data;
  std::unique_ptr<TVXDBLookupComboTree> combo;
};

TEST_F(LookupTest, ItemsIndentByLevelAndFollowTheField) {
  Bind();
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->ItemIndent(0), 0);
  EXPECT_EQ(combo->ItemIndent(1), 2);
  EXPECT_EQ(combo->ItemIndent(2), 4);
  EXPECT_EQ(combo->ItemImage(2), 1);
  EXPECT_EQ(combo->currentIndex(), 2);  // record 10 holds account 3
  EXPECT_EQ(combo->KeyValue().toInt(), 3);

  // A value no list record carries: no selection, list back on its first record.
  data->SetRecNo(2);
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(list->RecNo(), 1);

  // Changing the list field rebuilds the items and keeps the selection of the key.
  data->SetRecNo(1);
  combo->SetListField("CD");
  EXPECT_EQ(combo->itemText(2), "3");
  EXPECT_EQ(combo->currentIndex(), 2);

  // Choosing an item writes its key into the edited record.
  combo->setCurrentIndex(0);
  EXPECT_EQ(data->Value(data->FieldByName("CD_CTA")).toInt(), 1);
}

TEST_F(LookupTest, TypedTextThatIsNoItemStoresNull) {
  Bind();
  QWidget other;
  combo->setParent(&other);
  auto* edit = new QLineEdit(&other);
  other.show();
  combo->setFocus();
  combo->setEditText("NAO EXISTE");
  edit->setFocus();
  QCoreApplication::processEvents();
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(combo.get(), &out);
  EXPECT_TRUE(data->Value(data->FieldByName("CD_CTA")).isNull());
  EXPECT_EQ(combo->currentText(), "");
  combo->setParent(nullptr);
}

TEST_F(LookupTest, ListOnTheEditedSetIsCircular) {
  combo = std::make_unique<TVXDBLookupComboTree>();
  combo->SetDataSource(data.get());
  combo->SetDataField("CD_CTA");
  combo->SetListSource(data.get());
  EXPECT_THROW(combo->SetKeyField("ID"), DataSetError);
}

// The other edit controls of the record windows: a combo of coded values, a memo, and an edit of
// a date and time.
TEST_F(LookupTest, CodedComboMemoAndDateTimeEdit) {
  QSqlDatabase& db = database();
  pk::data::exec(db, "CREATE TABLE OS_T (ID INTEGER NOT NULL PRIMARY KEY, TP CHAR(1), TX VARCHAR(200), DH TIMESTAMP)");
  pk::data::exec(db, "INSERT INTO OS_T VALUES (1, 'N', 'linha 1', '2024-03-10 09:30:00')");
  TPkDataSet ds(db, "OS_T", "SELECT * FROM OS_T");
  ds.Open();
  ds.SetKeyFields({"ID"});
  TDBComboBox combo;
  combo.addItems({"NÃO", "SIM"});
  combo.SetValues({"N", "S"});
  combo.SetDataSource(&ds, "TP");
  EXPECT_EQ(combo.currentText(), "NÃO");
  combo.setCurrentIndex(1);
  EXPECT_EQ(ds.ValueOf("TP").toString(), "S");
  TDBMemo memo;
  memo.SetDataSource(&ds, "TX");
  EXPECT_EQ(memo.toPlainText(), "linha 1");
  memo.setPlainText("linha 1\nlinha 2");
  memo.UpdateRecord();
  EXPECT_EQ(ds.ValueOf("TX").toString(), "linha 1\nlinha 2");
  ds.FieldRef(ds.FieldByName("DH")).SetDisplayFormat("dd/mm/yyyy hh:nn");
  TDBEdit edit;
  edit.SetDataSource(&ds, "DH");
  EXPECT_EQ(edit.text(), "10/03/2024 09:30");
  edit.setText("11/03/2024 14:45");
  emit edit.textEdited(edit.text());
  edit.UpdateRecord();
  EXPECT_EQ(ds.ValueOf("DH").toDateTime(), QDateTime(QDate(2024, 3, 11), QTime(14, 45)));
  ds.Post();
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec("SELECT TP, TX, DH FROM OS_T"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString().trimmed(), "S");  // the driver pads fixed CHAR columns
  EXPECT_EQ(q.value(1).toString(), "linha 1\nlinha 2");
  EXPECT_EQ(q.value(2).toDateTime(), QDateTime(QDate(2024, 3, 11), QTime(14, 45)));
  combo.setCurrentIndex(-1);  // no choice changes nothing
  EXPECT_EQ(ds.ValueOf("TP").toString(), "S");
}

// Typing completes to the name typed whole or the shortest one it begins, not to the first in
// list order: "Campin" picks "Campinas" before "Campina do Monte Alegre".
TEST_F(LookupTest, TypingCompletesToTheShortestName) {
  QWidget window;
  auto* city = new TVXDBLookupComboTree(&window);
  auto* next = new QLineEdit(&window);
  city->addItems({"Campina das Missões", "Campina do Monte Alegre", "Campina Grande", "Campinas", "Campo Largo"});
  city->setCurrentIndex(-1);  // nothing chosen yet, as a new record shows it
  window.show();
  city->setFocus();
  QTest::keyClicks(city->lineEdit(), "Campin");
  EXPECT_EQ(city->lineEdit()->text(), "Campinas");
  EXPECT_EQ(city->lineEdit()->selectedText(), "as");
  next->setFocus();
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(city, &out);
  EXPECT_EQ(city->currentText(), "Campinas");
  EXPECT_EQ(city->currentIndex(), 3);

  // A longer name is reached by typing on; Backspace takes the completion back.
  city->setFocus();
  city->lineEdit()->clear();
  QTest::keyClicks(city->lineEdit(), "campina g");
  EXPECT_EQ(city->lineEdit()->text(), "Campina Grande");
  QTest::keyClick(city->lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(city->lineEdit()->text(), "Campina G");
  EXPECT_EQ(city->BestCompletion("CAMPO"), 4);
  EXPECT_EQ(city->BestCompletion("Curitiba"), -1);
}
