// The drop rule of every data control over a real table (whose connection holds only ISO8859_1
// characters): a dropped text that goes in whole moves; one cut on the way (by the room left, by a
// mask, by characters the database cannot hold) is copied, so its source keeps it; one of which
// nothing goes in is refused.
#include "pk/qttest.h"
#include "vx/DBControls.h"
#include "vx/EditMask.h"
#include "vx/PkDataSet.h"
#include "vx/VXDBGrid.h"

#include "drop.h"

#include "pk/data/connection.h"
#include "pk/db/testdb.h"

#include <QLineEdit>
#include <QTest>

using namespace vx;

namespace {

class DropTest : public pk::db::TestDatabase {
 protected:
  void SetUp() override {
    pk::db::TestDatabase::SetUp();
    QSqlDatabase& db = database();
    pk::data::exec(db, "CREATE TABLE DROP_T (ID INTEGER NOT NULL PRIMARY KEY, TX VARCHAR(30), CEP VARCHAR(8), TEL VARCHAR(15), CD_FNC INTEGER)");
    pk::data::exec(db, "INSERT INTO DROP_T (ID) VALUES (1)");
    pk::data::exec(db, "CREATE TABLE FUNC_T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30))");
    pk::data::exec(db, "INSERT INTO FUNC_T VALUES (1, 'ANA')");
    pk::data::exec(db, "INSERT INTO FUNC_T VALUES (2, 'BRUNO')");
  }
};

}  // namespace

TEST_F(DropTest, ACutOrRefusedDropLeavesItsSourceWhole) {
  enum Kind { Memo, Edit, Masked, Phone, Combo, Lookup, Cell };
  struct Case {
    const char* what;
    Kind kind;
    QString before, dropped, after;
    Qt::DropAction action;
  };
  const QString line = QStringLiteral("CARREGADOR ORIGINAL 20W");  // 23 characters
  const QString five = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");  // room for five more
  const QString emoji = QString::fromUtf8("CAPA 😀 AZUL");
  const QList<Case> cases = {
      {"combo, room for all", Combo, "", line, line, Qt::MoveAction},
      {"combo, room for five", Combo, five, line, five + "CARRE", Qt::CopyAction},
      {"combo, full", Combo, QString(30, u'Z'), line, QString(30, u'Z'), Qt::IgnoreAction},
      {"combo, a character the database cannot hold", Combo, "", emoji, "CAPA  AZUL", Qt::CopyAction},
      {"memo, a character the database cannot hold", Memo, "", emoji, "CAPA  AZUL", Qt::CopyAction},
      {"edit, a character the database cannot hold", Edit, "", emoji, "CAPA  AZUL", Qt::CopyAction},
      {"masked edit, whole", Masked, "", "80010-000", "80010000", Qt::MoveAction},
      {"masked edit, more than its mask takes", Masked, "", "80010-000 CURITIBA", "80010000", Qt::CopyAction},
      {"masked edit, nothing its mask takes", Masked, "", "CURITIBA", "", Qt::IgnoreAction},
      // A mask with a form for ten digits and one for eleven: dropped onto the shorter, a mobile
      // number goes in whole.
      {"telephone, written with its mask", Phone, "", "(41)98888-7777", "41988887777", Qt::MoveAction},
      {"telephone, more than its mask takes", Phone, "", "41988887777 R. 12", "41988887777", Qt::CopyAction},
      {"telephone, nothing its mask takes", Phone, "", "RAMAL", "", Qt::IgnoreAction},
      {"lookup, an item's name", Lookup, "", "BRUNO", "BRUNO", Qt::MoveAction},
      {"lookup, no item's name", Lookup, "", "CARLOS", "", Qt::IgnoreAction},
      {"grid cell, room for all", Cell, "", line, line, Qt::MoveAction},
      {"grid cell, room for five", Cell, five, line, five + "CARRE", Qt::CopyAction},
  };
  TPkDataSet list(database(), "FUNC_T", "SELECT * FROM FUNC_T ORDER BY ID");
  list.Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPkDataSet ds(database(), "DROP_T", "SELECT * FROM DROP_T");
    ds.Open();
    ds.SetKeyFields({"ID"});
    ds.FieldRef(ds.FieldByName("CEP")).SetEditMask("!99999-999;0; ");
    ds.FieldRef(ds.FieldByName("TEL")).SetEditMask("(99)c9999-9999;0; ");
    ds.Edit();
    QWidget* target = nullptr;
    std::function<QString()> shown;
    std::unique_ptr<QWidget> control;
    switch (c.kind) {
      case Memo: {
        auto* m = new TDBMemo;
        m->SetDataSource(&ds, "TX");
        m->resize(600, 60);
        target = m->viewport();
        shown = [m] { return m->toPlainText(); };
        control.reset(m);
        break;
      }
      case Edit:
      case Masked:
      case Phone: {
        auto* e = new TDBEdit;
        e->SetDataSource(&ds, c.kind == Masked ? "CEP" : c.kind == Phone ? "TEL" : "TX");
        e->resize(600, 24);
        target = e;
        shown = [e] { return MaskedTextToValue(e->CurrentEditMask(), e->displayText()); };
        control.reset(e);
        break;
      }
      case Combo: {
        auto* b = new TDBComboBox;
        b->SetDataSource(&ds, "TX");
        b->setEditable(true);  // as the record windows make theirs: after binding
        b->resize(600, 24);
        shown = [b] { return b->currentText(); };
        control.reset(b);
        break;
      }
      case Lookup: {
        auto* l = new TVXDBLookupComboTree;
        l->SetListSource(&list);
        l->SetKeyField("ID");
        l->SetListField("NOME");
        l->SetDataSource(&ds);
        l->SetDataField("CD_FNC");
        l->resize(600, 24);
        target = l->lineEdit();
        shown = [l] { return l->currentText(); };
        control.reset(l);
        break;
      }
      case Cell: {
        auto* g = new TVXDBGrid;
        g->SetOptions(g->Options() | dgEditing);
        g->SetDataSet(&ds);
        g->AddColumn("TX", "Texto", 400);
        g->resize(800, 200);
        control.reset(g);
        break;
      }
    }
    control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control.get()));
    ds.SetValueOf("TX", c.before.isEmpty() ? QVariant() : QVariant(c.before));  // shown as a record's value is
    if (c.kind == Combo) target = static_cast<QComboBox*>(control.get())->lineEdit();
    if (c.kind == Cell) {
      auto* editor = FirstCellEditor(static_cast<TVXDBGrid*>(control.get()));
      ASSERT_NE(editor, nullptr);
      target = editor;
      shown = [editor] { return editor->text(); };
    }
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(Drop(target, c.dropped), c.action);
    EXPECT_EQ(shown(), c.after);
    control.reset();
    ds.Cancel();
  }
}
