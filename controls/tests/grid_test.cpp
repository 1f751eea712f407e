// The data grid over a real Firebird table: zebra rows by record number, the highlighted row,
// the colour event, the check-box column and its title click, heights, FitColumn and on-demand
// fetching.
#include "pk/qttest.h"
#include "vx/PkDataSet.h"
#include "vx/VXDBGrid.h"

#include "pk/data/connection.h"
#include "pk/db/testdb.h"
#include "pk/abort.h"
#include "pk/format.h"

#include <QLineEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTest>

using namespace vx;

class GridTest : public pk::db::TestDatabase {
 protected:
  void SetUp() override {
    pk::db::TestDatabase::SetUp();
    pk::data::exec(database(), "CREATE TABLE GRID_T (ID INTEGER NOT NULL PRIMARY KEY, NM VARCHAR(40), VL DOUBLE PRECISION)");
  }
  void Fill(int n) {
    QSqlDatabase& db = database();
    db.transaction();
    QSqlQuery q(db);
    q.prepare("INSERT INTO GRID_T (ID, NM, VL) VALUES (?, ?, ?)");
    for (int i = 1; i <= n; ++i) {
      q.addBindValue(i);
      q.addBindValue(QStringLiteral("NOME %1").arg(i, 5, 10, QLatin1Char('0')));
      q.addBindValue(i * 1.5);
      ASSERT_TRUE(q.exec());
    }
    db.commit();
  }
  std::unique_ptr<TPkDataSet> MakeSet() {
    auto ds = std::make_unique<TPkDataSet>(database(), "GRID_T", "SELECT * FROM GRID_T ORDER BY ID");
    ds->Open();
    ds->SetKeyFields({"ID"});
    return ds;
  }
  void Show(TVXDBGrid& g, TDataSetIntf* ds) {
    g.resize(420, 220);
    g.SetDataSet(ds);
    g.AddColumn("ID", "Código", 60);
    g.AddColumn("NM", "Nome", 200);
    g.AddColumn("VL", "Valor", 90);
    g.show();
    QCoreApplication::processEvents();
  }
  // Colour in the middle-right of a cell, away from its text.
  static QColor CellColor(TVXDBGrid& g, int col, int row) {
    const QImage img = g.viewport()->grab().toImage();
    const QRect r = g.CellRect(col, row);
    return img.pixelColor(r.right() - 3, r.center().y());
  }
};

TEST_F(GridTest, ZebraFollowsRecordNumbersAndCurrentRowIsHighlighted) {
  Fill(5);
  auto ds = MakeSet();
  TVXDBGrid g;
  Show(g, ds.get());
  ds->SetRecNo(3);
  QCoreApplication::processEvents();
  const QColor zebra = g.ZebraColor(), plain = g.Color(), hi = g.HighlightColor();
  EXPECT_EQ(CellColor(g, 1, 0), plain);
  EXPECT_EQ(CellColor(g, 1, 1), zebra);
  EXPECT_EQ(CellColor(g, 1, 2), hi);  // current record 3, grid without focus
  EXPECT_EQ(CellColor(g, 1, 3), zebra);
  EXPECT_EQ(CellColor(g, 1, 4), plain);
  pk::qttest::saveShot(&g, "grid_zebra_highlight.png");

  // Scrolled by one record the colours stay with the records.
  g.resize(420, g.horizontalHeader()->height() + 3 * g.RowsHeight() + 4);
  QCoreApplication::processEvents();
  g.verticalScrollBar()->setValue(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(CellColor(g, 1, 1), zebra);  // record 2
  EXPECT_EQ(CellColor(g, 1, 3), zebra);  // record 4

  // Without ShowHighlightedRow the unfocused current row keeps its zebra/plain colour.
  g.SetShowHighlightedRow(false);
  QCoreApplication::processEvents();
  EXPECT_EQ(CellColor(g, 1, 2), plain);
}

TEST_F(GridTest, ColourEventWinsOverHighlight) {
  Fill(3);
  auto ds = MakeSet();
  TVXDBGrid g;
  g.OnGetTextColor = [](TVXDBGrid*, const TColumn& c, bool, QColor& brush, QFont& font, QColor&, bool&) {
    if (c.FieldName == "VL") brush = Qt::red;
    if (c.FieldName == "NM") font.setStrikeOut(true);
  };
  Show(g, ds.get());
  ds->SetRecNo(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(CellColor(g, 2, 0), QColor(Qt::red));  // current row
  EXPECT_EQ(CellColor(g, 2, 1), QColor(Qt::red));
  EXPECT_EQ(CellColor(g, 1, 0), g.HighlightColor());
}

TEST_F(GridTest, CheckBoxColumnMarksBookmarks) {
  Fill(3);
  auto ds = MakeSet();
  TVXDBGrid g;
  g.SetShowCheckBox(true);
  EXPECT_FALSE(g.HasOption(dgEditing));
  g.SetTitleCheckBox(true);
  Show(g, ds.get());

  // A click anywhere in the first column toggles the row.
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.CellRect(0, 1).center() + QPoint(20, 0));
  EXPECT_EQ(ds->RecNo(), 2);
  EXPECT_TRUE(g.RowMarked(1));
  EXPECT_EQ(g.SelectedRows.size(), 1);
  pk::qttest::saveShot(&g, "grid_checkbox.png");

  // Title click: 1 of 3 marked marks the others; then 3 of 3 unmarks all.
  const int x = g.horizontalHeader()->sectionViewportPosition(0) + 10;
  QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
  EXPECT_EQ(g.SelectedRows.size(), 3);
  EXPECT_EQ(ds->RecNo(), 2);  // back where it was
  QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
  EXPECT_TRUE(g.SelectedRows.isEmpty());

  // A handler that vetoes every mark leaves everything unmarked.
  g.OnCheckBox = [](TVXDBGrid*, bool& checked) { checked = false; };
  g.AllCheckBoxClick();
  EXPECT_TRUE(g.SelectedRows.isEmpty());

  // Editing back on switches the check-box column off at the next layout change.
  g.SetOptions(g.Options() | dgEditing);
  EXPECT_FALSE(g.ShowCheckBox());
}

TEST_F(GridTest, EmptySetHasNothingToMark) {
  auto ds = MakeSet();
  TVXDBGrid g;
  g.SetShowCheckBox(true);
  g.SetTitleCheckBox(true);
  Show(g, ds.get());
  g.AllCheckBoxClick();
  g.CheckBoxClick();
  EXPECT_TRUE(g.SelectedRows.isEmpty());
}

TEST_F(GridTest, HeightsFitColumnAndFetchOnDemand) {
  Fill(2000);
  auto ds = MakeSet();
  TVXDBGrid g;
  g.SetRowsHeight(24);
  g.SetTitleHeight(30);
  Show(g, ds.get());
  EXPECT_EQ(g.verticalHeader()->defaultSectionSize(), 24);
  EXPECT_EQ(g.horizontalHeader()->height(), 30);
  // Only the first chunk of rows was read to paint.
  EXPECT_LT(g.model()->rowCount(), 2000);
  EXPECT_EQ(ds->RecordCount(), 2000);
  EXPECT_LT(g.model()->rowCount(), 2000);
  // Moving to the last record fetches up to it and the grid follows.
  ds->Last();
  QCoreApplication::processEvents();
  EXPECT_EQ(g.currentIndex().row(), 1999);

  g.FitColumn(1);
  const int used = g.columnWidth(0) + g.columnWidth(1) + g.columnWidth(2) + g.verticalHeader()->width() +
                   g.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * g.frameWidth();
  EXPECT_EQ(used, g.width());
}

// The ellipsis button of the current row stands at the cell's right end: a right-aligned value
// (the product code of an order item) is drawn left of it, not hidden under it.
TEST_F(GridTest, EllipsisButtonLeavesTheValueVisible) {
  Fill(3);
  auto ds = MakeSet();
  TVXDBGrid g;
  g.SetOptions(g.Options() | dgEditing);
  g.resize(420, 220);
  g.SetDataSet(ds.get());
  g.AddColumn("ID", "Código", 60).EditButton = true;
  g.AddColumn("NM", "Nome", 200);
  g.show();
  QCoreApplication::processEvents();
  ds->SetRecNo(2);
  QCoreApplication::processEvents();
  QWidget* button = g.EditButtonWidget();
  ASSERT_NE(button, nullptr);
  const QRect cell = g.CellRect(0, 1);
  ASSERT_TRUE(button->geometry().intersects(cell));
  // Text pixels between the cell's left edge and the button.
  const QImage img = g.viewport()->grab().toImage();
  const QColor background = img.pixelColor(cell.left() + 3, cell.top() + 2);
  int ink = 0;
  for (int x = cell.left() + 2; x < button->geometry().left() - 1; ++x)
    for (int y = cell.top() + 3; y < cell.bottom() - 2; ++y)
      if (img.pixelColor(x, y) != background) ++ink;
  EXPECT_GT(ink, 0) << "the current row's code is hidden under the ellipsis button";
}

// A number typed into a cell is read as every number typed: "," or "." alone is the decimal
// separator, with both the last one is. A quantity column shown "0.000" takes three decimals typed (a
// spin box cut the third); more, or a thousands dot that would become decimals in a column of two, is
// refused naming the column, and the cell stays open with what was typed until it is corrected or
// given up with Escape; the value stays as it was meanwhile.
TEST_F(GridTest, ANumberTypedIntoACellIsReadAsEveryNumberTyped) {
  Fill(2);
  auto ds = MakeSet();
  TVXDBGrid g;
  g.SetOptions(g.Options() | dgEditing);
  Show(g, ds.get());
  ASSERT_TRUE(pk::qttest::activate(&g));
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Ok);
  const int vl = ds->FindField("VL");
  auto refusal = [](const char* typed, int keeps) {
    return QStringLiteral("O campo \"Valor\" guarda no máximo %1 casas decimais: \"%2\" não foi gravado. Informe o valor "
                          "com até %1 casas decimais.")
        .arg(keeps)
        .arg(QLatin1String(typed));
  };
  const struct {
    const char* format;
    const char* typed;
    double stored;       // the value the row keeps
    int refusedAt = -1;  // decimals the refusal names; -1: taken
  } cases[] = {
      {",0.000", "1,255", 1.255},  {",0.000", "1,2555", 1.255, 3},  {",0.00", "1.500", 1.255, 2},
      {",0.00", "1.500,00", 1500}, {",0.00", "1,5", 1.5},           {",0.00", "-3", -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ds->FieldRef(vl).SetDisplayFormat(QLatin1String(c.format));
    boxes.clear();
    // The cell chosen by a click, the number typed over it (the first key opens it), Enter.
    const QRect cell = g.visualRect(g.model()->index(0, 2));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(g.currentIndex(), g.model()->index(0, 2));
    ASSERT_TRUE(pk::qttest::typeKeys(QLatin1String(c.typed)));
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QLatin1String(c.typed));
    QTest::keyClick(editor, Qt::Key_Return);
    // (the cell is committed once the key is over)
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor || !editor->isVisible() || !boxes.isEmpty(); }));
    if (c.refusedAt < 0) {
      EXPECT_TRUE(boxes.isEmpty()) << boxes.lastText().toStdString();
    } else {
      EXPECT_EQ(boxes.texts(), QStringList{refusal(c.typed, c.refusedAt)});
      ASSERT_TRUE(pk::qttest::activate(&g));
      ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == editor; }));
      EXPECT_EQ(editor->text(), QLatin1String(c.typed));
      EXPECT_TRUE(editor->isVisible());
      // Left for the other line: refused again, and the grid stays on the cell.
      boxes.clear();
      QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(1, 1)).center());
      // (told once the focus change is over)
      ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }));
      QCoreApplication::processEvents();
      EXPECT_EQ(boxes.texts(), QStringList{refusal(c.typed, c.refusedAt)});
      EXPECT_EQ(g.currentIndex(), g.model()->index(0, 2));
      EXPECT_EQ(ds->RecNo(), 1);
      ASSERT_TRUE(pk::qttest::activate(&g));
      ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == editor; }));
      QTest::keyClick(editor, Qt::Key_Escape);
    }
    EXPECT_DOUBLE_EQ(ds->Value(vl).toDouble(), c.stored);
    // Shown as the column shows it.
    EXPECT_EQ(g.model()->index(0, 2).data().toString(), pk::format::formatFloat(QLatin1String(c.format), c.stored));
  }
  // A cell opened by F2 starts from its number as it is typed, and left so keeps it: a column without
  // a format takes any decimals, and a small number is never written with an exponent ("1e-05"),
  // which the cell would refuse as no number.
  ds->FieldRef(vl).SetDisplayFormat(QString());
  for (const char* typed : {"0,00001", "-3"}) {
    SCOPED_TRACE(typed);
    boxes.clear();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(0, 2)).center());
    ASSERT_TRUE(pk::qttest::typeKeys(QLatin1String(typed)));
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor || !editor->isVisible() || !boxes.isEmpty(); }));
    ASSERT_TRUE(pk::qttest::activate(&g));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(0, 2)).center());
    ASSERT_EQ(g.currentIndex(), g.model()->index(0, 2));
    QTest::keyClick(&g, Qt::Key_F2);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QLatin1String(typed));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor || !editor->isVisible() || !boxes.isEmpty(); }));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.lastText().toStdString();
    EXPECT_DOUBLE_EQ(ds->Value(vl).toDouble(), pk::format::readTypedNumber(QLatin1String(typed)).value);
  }
  // The line, saved, keeps the last number typed.
  ds->Post();
  QSqlQuery q(database());
  ASSERT_TRUE(q.exec("SELECT VL FROM GRID_T WHERE ID = 1") && q.next());
  EXPECT_DOUBLE_EQ(q.value(0).toDouble(), -3);
}

// A new line shows below the stored ones (they stay in view); leaving it or Escape drops it while
// untouched; a line the data set refuses keeps the user on it, quietly for a silent abort and with
// the message otherwise; nothing escapes the grid's handlers.
TEST_F(GridTest, NewLineBelowTheOthersDroppedWhenLeftUntouched) {
  Fill(2);
  auto ds = MakeSet();
  TVXDBGrid g;
  g.SetOptions(g.Options() | dgEditing);
  Show(g, ds.get());
  g.setFocus();
  g.setCurrentIndex(g.model()->index(1, 1));
  auto names = [&] {
    QStringList out;
    for (int r = 0; r < g.model()->rowCount(); ++r) out << g.model()->index(r, 1).data().toString();
    return out;
  };
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Ok);

  QTest::keyClick(&g, Qt::Key_Down);
  EXPECT_EQ(ds->State(), TDataSetState::dsInsert);
  EXPECT_EQ(names(), QStringList({"NOME 00001", "NOME 00002", ""}));
  EXPECT_EQ(g.currentIndex().row(), 2);
  QTest::keyClick(&g, Qt::Key_Up);
  EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(names(), QStringList({"NOME 00001", "NOME 00002"}));
  EXPECT_EQ(ds->RecNo(), 2);
  EXPECT_EQ(g.currentIndex().row(), 1);

  QTest::keyClick(&g, Qt::Key_Down);
  QTest::keyClick(&g, Qt::Key_Escape);
  EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(names(), QStringList({"NOME 00001", "NOME 00002"}));

  // Refusals: the move is undone and the typed line stays.
  for (const bool silent : {true, false}) {
    ds->DataSet().beforePost = [silent](pk::data::DataSet&) {
      if (silent) throw pk::SilentAbort();
      throw std::runtime_error("Informe o nome.");
    };
    boxes.clear();
    QTest::keyClick(&g, Qt::Key_Down);
    ds->SetValue(ds->FindField("ID"), 3);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.CellRect(1, 0).center());
    EXPECT_EQ(ds->State(), TDataSetState::dsInsert) << silent;
    EXPECT_EQ(g.currentIndex().row(), 2) << silent;
    EXPECT_EQ(names().size(), 3) << silent;
    EXPECT_EQ(boxes.texts(), silent ? QStringList() : QStringList({"Informe o nome."}));
    QTest::keyClick(&g, Qt::Key_Escape);
    EXPECT_EQ(names(), QStringList({"NOME 00001", "NOME 00002"}));
  }

  // A line that posts becomes the stored last one.
  ds->DataSet().beforePost = nullptr;
  QTest::keyClick(&g, Qt::Key_Down);
  ds->SetValue(ds->FindField("ID"), 3);
  ds->SetValue(ds->FindField("NM"), QStringLiteral("NOME 00003"));
  QTest::keyClick(&g, Qt::Key_Up);
  EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(names(), QStringList({"NOME 00001", "NOME 00002", "NOME 00003"}));
  EXPECT_EQ(g.currentIndex().row(), 1);
}

// A date cell is typed as every date is, into its mask, whole: the key that opens it, a double-click
// or F2 take the whole date; one digit corrected replaces that digit; a day its month lacks is
// refused naming the column, and the cell keeps what was typed (a click elsewhere opens it again).
TEST_F(GridTest, ADateCellTakesTheDateTypedOrRefusesItNamingItsColumn) {
  pk::data::exec(database(), "CREATE TABLE GRID_D (ID INTEGER NOT NULL PRIMARY KEY, DT DATE, DH TIMESTAMP)");
  pk::data::exec(database(), "INSERT INTO GRID_D (ID, DT) VALUES (1, '2026-12-31')");
  pk::data::exec(database(), "INSERT INTO GRID_D (ID, DT) VALUES (2, '2026-12-31')");
  auto ds = std::make_unique<TPkDataSet>(database(), "GRID_D", "SELECT * FROM GRID_D ORDER BY ID");
  ds->Open();
  ds->SetKeyFields({"ID"});
  TVXDBGrid g;
  g.SetOptions(g.Options() | dgEditing);
  g.resize(420, 220);
  g.SetDataSet(ds.get());
  g.AddColumn("ID", "Código", 60);
  g.AddColumn("DT", "Vencimento", 120);
  g.AddColumn("DH", "Data e Hora", 160);
  g.show();
  ASSERT_TRUE(pk::qttest::activate(&g));
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Ok);
  auto editor = [&]() -> QLineEdit* {  // the open cell's (one closed goes later)
    for (QLineEdit* e : g.viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) return e;
    return nullptr;
  };
  auto stored = [&](int column) { return ds->Value(ds->FindField(column == 1 ? "DT" : "DH")); };
  auto at = [](QLineEdit* e, int position) {
    for (int x = 0; x < e->width(); ++x)
      if (e->cursorPositionAt(QPoint(x, e->height() / 2)) == position) return QPoint(x, e->height() / 2);
    return QPoint();
  };
  enum Open { Typing, DoubleClick, F2, F2CorrectOne };
  const struct {
    const char* what;
    int column;
    Open open;
    const char* typed;
    Qt::Key leave;
    QVariant want;
  } cases[] = {
      {"the key that opens the cell", 1, Typing, "19122024", Qt::Key_Return, QDate(2024, 12, 19)},
      {"a double-click", 1, DoubleClick, "18112023", Qt::Key_Tab, QDate(2023, 11, 18)},
      {"F2", 1, F2, "17102022", Qt::Key_Return, QDate(2022, 10, 17)},
      {"one digit corrected", 1, F2CorrectOne, "0", Qt::Key_Return, QDate(2002, 10, 17)},
      {"a date and a time", 2, Typing, "171220241030", Qt::Key_Return, QDateTime(QDate(2024, 12, 17), QTime(10, 30))},
      {"a date alone where a time goes", 2, F2, "16122024", Qt::Key_Return, QDateTime(QDate(2024, 12, 16), QTime(0, 0))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QModelIndex idx = g.model()->index(0, c.column);
    ASSERT_TRUE(pk::qttest::activate(&g));
    g.setCurrentIndex(idx);
    g.setFocus();
    switch (c.open) {
      case DoubleClick:  // (its first click, then the second)
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(idx).center());
        QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(idx).center());
        break;
      case F2:
      case F2CorrectOne: QTest::keyClick(&g, Qt::Key_F2); break;
      case Typing: break;
    }
    if (c.open != Typing) {
      ASSERT_TRUE(editor() && editor()->hasFocus());
    }
    if (c.open == F2CorrectOne) {  // the first click takes the date whole, the second places the cursor
      QTest::mouseClick(editor(), Qt::LeftButton, {}, at(editor(), 9));
      QTest::mouseClick(editor(), Qt::LeftButton, {}, at(editor(), 9));
      QTest::keyClick(editor(), Qt::Key_Backspace);
    }
    // As a keyboard types: each key to the widget with the focus (the first one opens the cell).
    for (const char* k = c.typed; *k; ++k) QTest::keyClicks(QApplication::focusWidget(), QString(QLatin1Char(*k)));
    ASSERT_TRUE(editor());
    QTest::keyClick(editor(), c.leave);
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(stored(c.column), c.want) << stored(c.column).toString().toStdString();
  }
  ds->Post();
  QSqlQuery q(database());
  ASSERT_TRUE(q.exec("SELECT DT, DH FROM GRID_D WHERE ID = 1") && q.next());
  EXPECT_EQ(q.value(0).toDate(), QDate(2002, 10, 17));
  EXPECT_EQ(q.value(1).toDateTime(), QDateTime(QDate(2024, 12, 16), QTime(0, 0)));

  // A day its month lacks: refused with the column's name, the cell kept open with it.
  const QModelIndex idx = g.model()->index(0, 1);
  ASSERT_TRUE(pk::qttest::activate(&g));
  g.setCurrentIndex(idx);
  g.setFocus();
  for (const char k : std::string("31022024")) QTest::keyClicks(QApplication::focusWidget(), QString(QLatin1Char(k)));
  ASSERT_TRUE(editor());
  QTest::keyClick(editor(), Qt::Key_Return);
  EXPECT_EQ(boxes.texts(), QStringList{"A data 31/02/2024 de \"Vencimento\" não existe: fevereiro de 2024 tem 29 dias."});
  ASSERT_TRUE(editor());
  EXPECT_EQ(editor()->displayText(), "31/02/2024");
  EXPECT_EQ(stored(1), QVariant(QDate(2002, 10, 17)));
  // Left with a click on another row: told, and the cell is open again with what was typed.
  boxes.clear();
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(1, 0)).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty() && editor() && editor()->isVisible(); }));
  EXPECT_EQ(boxes.texts(), QStringList{"A data 31/02/2024 de \"Vencimento\" não existe: fevereiro de 2024 tem 29 dias."});
  EXPECT_EQ(editor()->displayText(), "31/02/2024");
  EXPECT_EQ(g.currentIndex().row(), 0);
  // Put right, it goes in.
  QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor(), "29022024");
  QTest::keyClick(editor(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return stored(1) == QVariant(QDate(2024, 2, 29)); }));
}
