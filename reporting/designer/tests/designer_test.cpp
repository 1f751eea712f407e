// The template designer on the shipped order form: mouse, keys and the property panel edit it, the
// saved file is what the engine then prints; damaged templates and closing with changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "../src/canvas.h"
#include "pdftext.h"
#include "pk/qttest.h"
#include "pk/report/report.h"
#include "pk/report/template.h"
#include "pk/reportdesigner.h"

using pk::designer::DesignerData;
using pk::designer::DesignerWindow;
using pk::designer::Ref;
using pk::report::FieldInfo;
using pk::report::FieldKind;
using pk::report::MemoryTable;
using pk::report::Report;
using pk::report::testing::pdfText;
using pk::report::testing::runTool;

namespace {

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

struct Word {
  QString text;
  double x = 0, y = 0;  // points from the page's top-left corner
};

// Words of page 1 with their boxes (pdftotext -bbox).
QList<Word> words(const QString& pdf) {
  QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                                       QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
  static const QRegularExpression re(QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re"));
  QList<Word> out;
  for (auto m = re.globalMatch(html); m.hasNext();) {
    auto w = m.next();
    out.push_back({w.captured(3), w.captured(1).toDouble(), w.captured(2).toDouble()});
  }
  return out;
}

Word wordAt(const QList<Word>& ws, const QString& text) {
  for (const Word& w : ws)
    if (w.text == text) return w;
  return {};
}

constexpr double kPtPerMm = 72.0 / 25.4;

// The order form's data: every field the template names, one order with two items, and a
// warranty field the template does not use yet.
class OrderForm : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.path() + "/Ordem_Servico.fr3";
    original = readFile(PK_SOURCE_DIR "/modules/jobcards/reports/Ordem_Servico.fr3");
    ASSERT_FALSE(original.isEmpty());
    writeFile(path, original);
    const QString xml = QString::fromUtf8(original);
    auto fill = [&](MemoryTable& t, const QString& ds, const QStringList& numeric) {
      QStringList names;
      QRegularExpression re(ds + R"re(\."(\w+)")re");
      for (auto m = re.globalMatch(xml); m.hasNext();) {
        QString f = m.next().captured(1);
        if (!names.contains(f)) names << f;
      }
      for (const QString& f : names) t.addField(FieldInfo(f, {}, numeric.contains(f) ? FieldKind::Float : FieldKind::Text));
      return names;
    };
    QStringList osFields = fill(os, "OS", {"CD_VND", "NR_VLR_PRD", "NR_VLR_SRV", "NR_VLR_TER", "NR_VLR_DSC", "NR_VLR_TOT"});
    os.addField(FieldInfo("DS_GAR", "Garantia"));
    QVariantList row;
    for (const QString& f : osFields) {
      if (f == "CD_VND") row << 42;
      else if (f.startsWith("NR_VLR")) row << 10.5;
      else if (f == "NM_CLI") row << "Maria";
      else row << QString();
    }
    row << "Garantia90dias";
    os.appendRow(row);
    QStringList itemFields = fill(items, "Itens", {});
    QVariantList item;
    for (const QString& f : itemFields) item << (f == "DS_PRD" ? QVariant("Tela") : QVariant());
    items.appendRow(item);
    data.sources = {{"OS", &os}, {"Itens", &items}};
  }

  // The engine's PDF of the template at `file` with the order's data.
  QString render(const QString& file, const QString& name) {
    Report r;
    r.loadFromFile(file);
    r.addDataSource("OS", &os);
    r.addDataSource("Itens", &items);
    r.prepare();
    QString pdf = dir.path() + "/" + name + ".pdf";
    r.exportPdf(pdf);
    return pdf;
  }

  // The object of the first band of `element` whose text contains `text`.
  Ref find(const DesignerWindow& w, const QString& element, const QString& text) const {
    const auto& page = w.document().children.at(0);
    for (int b = 0; b < int(page.children.size()); ++b)
      if (page.children[b].element == element)
        for (int o = 0; o < int(page.children[b].children.size()); ++o)
          if (page.children[b].children[o].text.contains(text)) return {0, b, o};
    return {};
  }
  Ref band(const DesignerWindow& w, const QString& element) const {
    const auto& page = w.document().children.at(0);
    for (int b = 0; b < int(page.children.size()); ++b)
      if (page.children[b].element == element) return {0, b, -1};
    return {};
  }

  QTemporaryDir dir;
  QString path;
  QByteArray original;
  MemoryTable os, items;
  DesignerData data;
};

template <class T>
T* child(QWidget* parent, const char* name) {
  T* w = parent->findChild<T*>(QLatin1String(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

}  // namespace

TEST_F(OrderForm, MovedCaptionedFieldAddedSavedAndPrinted) {
  DesignerWindow w(path, data);
  w.show();
  auto* canvas = w.canvas();

  // Drag "Nome: [OS."NM_CLI"]" ten millimetres to the right; the grid puts it on whole millimetres.
  Ref name = find(w, "MasterData", "Nome: [OS.\"NM_CLI\"]");
  ASSERT_TRUE(name.isObject());
  QPoint from = canvas->objectRect(name).center().toPoint();
  QPoint to = from + QPoint(int(std::lround(10 * canvas->scale())), 0);
  QTest::mousePress(canvas, Qt::LeftButton, {}, from);
  QTest::mouseMove(canvas, (from + to) / 2);
  QTest::mouseMove(canvas, to);
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
  EXPECT_EQ(w.selection(), name);
  EXPECT_EQ(w.selectedNode()->attribute("x"), "12");
  EXPECT_EQ(w.selectedNode()->attribute("y"), "33");
  EXPECT_TRUE(w.isModified());

  // New caption, typed into the panel and applied.
  Ref caption = find(w, "MasterData", "EQUIPAMENTO");
  QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->objectRect(caption).center().toPoint());
  ASSERT_EQ(w.selection(), caption);
  child<QPlainTextEdit>(w.propertyPanel(), "texto")->setPlainText("  APARELHO");
  QTest::mouseClick(child<QPushButton>(w.propertyPanel(), "aplicarTexto"), Qt::LeftButton);
  EXPECT_EQ(w.selectedNode()->text, "  APARELHO");

  // A field of the main data set, picked from the toolbar's field menu into the group footer's free
  // space, placed with the panel and nudged with the arrow keys.
  Ref footer = band(w, "GroupFooter");
  QRectF body = canvas->bandRect(footer);
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPointF(body.left() + 150 * canvas->scale(), body.top() + 40 * canvas->scale()).toPoint());
  ASSERT_EQ(w.selection(), footer);
  QMenu* fields = child<QToolButton>(&w, "btnCampo")->menu();
  QAction* pick = nullptr;
  for (QAction* a : fields->actions())
    if (a->menu() && a->text() == "OS")
      for (QAction* f : a->menu()->actions())
        if (f->text() == "DS_GAR") pick = f;
  ASSERT_NE(pick, nullptr);
  // The picked field lands where the band is clicked next (on the grid), not at its corner.
  pick->trigger();
  EXPECT_EQ(w.selection(), footer);
  QTest::mouseClick(canvas, Qt::LeftButton, {},
                    QPointF(body.left() + 10.2 * canvas->scale(), body.top() + 34.9 * canvas->scale()).toPoint());
  ASSERT_TRUE(w.selection().isObject());
  EXPECT_EQ(w.selection().band, footer.band);
  EXPECT_EQ(w.selectedNode()->text, "[OS.\"DS_GAR\"]");
  EXPECT_EQ(w.selectedNode()->attribute("x"), "10");
  EXPECT_EQ(w.selectedNode()->attribute("y"), "35");
  canvas->setFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(canvas, Qt::Key_Right);
  QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);  // one millimetre wider
  EXPECT_EQ(w.selectedNode()->attribute("x"), "13");
  EXPECT_EQ(w.selectedNode()->attribute("width"), "41");
  w.undo();
  EXPECT_EQ(w.selectedNode()->attribute("width"), "40");
  w.redo();
  EXPECT_EQ(w.selectedNode()->attribute("width"), "41");
  pk::qttest::saveShot(&w, "report-designer.png");

  ASSERT_TRUE(w.save());
  EXPECT_FALSE(w.isModified());
  EXPECT_EQ(readFile(path + ".bak"), original);  // the previous file is kept
  // The template keeps its declaration and its comments.
  const QByteArray saved = readFile(path);
  EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Service order, full page:"))
      << saved.left(200).toStdString();

  // The engine prints the saved template: the new caption and field, the moved text 10 mm right.
  QString before = render(path + ".bak", "before"), after = render(path, "after");
  QString text = pdfText(after);
  EXPECT_TRUE(text.contains("APARELHO")) << text.toStdString();
  EXPECT_FALSE(text.contains("EQUIPAMENTO"));
  EXPECT_TRUE(text.contains("Garantia90dias"));
  Word was = wordAt(words(before), "Nome:"), now = wordAt(words(after), "Nome:");
  ASSERT_GT(was.x, 0);
  EXPECT_NEAR(now.x - was.x, 10 * kPtPerMm, 0.3);
  EXPECT_NEAR(now.y, was.y, 0.1);
  Word added = wordAt(words(after), "Garantia90dias");
  EXPECT_NEAR(added.x, (10 + 13 + 0.6) * kPtPerMm, 1.0);  // page margin + x + the memo's padding
}

// On a small screen the window fits the free area; an armed object can be dropped with Esc, which
// leaves the window open.
TEST_F(OrderForm, FitsTheScreenAndEscapeDropsWhatWasArmed) {
  DesignerWindow w(path, data);
  w.show();
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(w.frameGeometry().height(), free.height());
  EXPECT_LE(w.frameGeometry().width(), free.width());
  EXPECT_TRUE(w.windowTitle().startsWith("Editor de relatórios - Ordem_Servico.fr3"));
  const Ref master = band(w, "MasterData");
  const size_t count = w.document().children[0].children[master.band].children.size();
  w.placeNext("Rect");
  ASSERT_TRUE(w.isPlacing());
  QTest::keyClick(w.canvas(), Qt::Key_Escape);
  EXPECT_FALSE(w.isPlacing());
  EXPECT_TRUE(w.isVisible());
  QRectF body = w.canvas()->bandRect(master);
  QTest::mouseClick(w.canvas(), Qt::LeftButton, {}, (body.topLeft() + QPointF(30, 10)).toPoint());
  EXPECT_EQ(w.document().children[0].children[master.band].children.size(), count);  // nothing added
}

TEST_F(OrderForm, DamagedTemplatesAreReportedAndLeftAlone) {
  const struct {
    const char* bytes;
    const char* message;
  } cases[] = {
      {"<Report><Page><MasterData dataset='OS' height='5'><Memo>", "Modelo de relatório inválido"},
      {"<Report><Page><MasterData dataset='OS' height='5'><Chart/></MasterData></Page></Report>",
       "Objeto desconhecido \"Chart\" na banda \"MasterData\""},
      {"<Report><Page><MasterData height='5'/></Page></Report>", "precisa do atributo dataset"},
      {"\xff\xfe<Report", "Modelo de relatório inválido"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    writeFile(path, c.bytes);
    QString error = pk::qttest::errorOf([&] { DesignerWindow w(path, data); });
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
    EXPECT_EQ(readFile(path), QByteArray(c.bytes));
    EXPECT_FALSE(QFile::exists(path + ".bak"));
  }
  QFile::remove(path);
  EXPECT_TRUE(pk::qttest::errorOf([&] { DesignerWindow w(path, data); }).contains("Modelo de relatório não encontrado"));
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(OrderForm, ClosingWithChangesAsks) {
  const struct {
    QMessageBox::StandardButton answer;
    bool closed, saved;
  } cases[] = {{QMessageBox::Cancel, false, false}, {QMessageBox::No, true, false}, {QMessageBox::Yes, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.answer));
    writeFile(path, original);
    DesignerWindow w(path, data);
    w.show();
    pk::qttest::MessageBoxRecorder boxes(c.answer);
    w.close();  // unchanged: closes without a question
    EXPECT_TRUE(boxes.isEmpty());
    w.show();
    w.select(find(w, "MasterData", "CLIENTE"));
    w.nudge(0, 1, 0, 0);
    w.close();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().caption, "Confirmação");
    EXPECT_EQ(boxes.lastText(), "O modelo foi alterado. Deseja salvar as alterações?");
    EXPECT_EQ(w.isVisible(), !c.closed);
    EXPECT_EQ(readFile(path) != original, c.saved);
  }
}

TEST_F(OrderForm, ChangesTheEngineRefusesAreNotTaken) {
  DesignerWindow w(path, data);
  w.show();
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Ok);
  const auto before = w.document();

  // A half-typed expression stays in the editor and is not taken; saving says so and writes nothing.
  w.select(find(w, "MasterData", "CLIENTE"));
  auto* text = child<QPlainTextEdit>(w.propertyPanel(), "texto");
  text->setPlainText("Cliente: [OS.\"NM_CLI\" +]");
  EXPECT_FALSE(w.commitPendingText());
  EXPECT_TRUE(boxes.lastText().startsWith("A alteração não foi aplicada:")) << boxes.lastText().toStdString();
  EXPECT_EQ(text->toPlainText(), "Cliente: [OS.\"NM_CLI\" +]");
  EXPECT_FALSE(w.save());
  EXPECT_EQ(readFile(path), original);
  text->setPlainText("  CLIENTE");
  EXPECT_TRUE(w.commitPendingText());

  // The master band carries the group header before it: deleting it alone is refused.
  boxes.clear();
  w.select(band(w, "MasterData"));
  w.deleteSelection();
  EXPECT_TRUE(boxes.lastText().contains("sem MasterData")) << boxes.lastText().toStdString();
  // One page footer per page.
  EXPECT_FALSE(w.addBand("PageFooter"));
  EXPECT_EQ(boxes.lastText(), "A página já tem a banda \"Rodapé de página\".");
  EXPECT_EQ(w.document(), before);
  EXPECT_FALSE(w.canUndo());
}

TEST_F(OrderForm, BandsAddedBoundDeletedAndPreviewed) {
  DesignerWindow w(path, data);
  w.show();
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Ok);
  // A detail band right after the master, bound to the second data set, then to the main one.
  w.select(band(w, "MasterData"));
  ASSERT_TRUE(w.addBand("DetailData"));
  Ref detail = w.selection();
  EXPECT_EQ(detail.band, band(w, "MasterData").band + 1);
  EXPECT_EQ(w.selectedNode()->attribute("dataset"), "Itens");
  auto* ds = child<QComboBox>(w.propertyPanel(), "dataset");
  ds->setCurrentText("OS");
  emit ds->activated(ds->currentIndex());
  EXPECT_EQ(w.selectedNode()->attribute("dataset"), "OS");
  // A title band goes first; objects of every kind go into the selected band.
  ASSERT_TRUE(w.addBand("ReportTitle"));
  EXPECT_EQ(w.selection().band, 0);
  // Its height dragged by the strip under it: 10 mm + 5 mm.
  QRectF title = w.canvas()->bandRect({0, 0, -1});
  QPoint edge(int(title.center().x()), int(title.bottom()) + 1);
  QPoint lower = edge + QPoint(0, int(std::lround(5 * w.canvas()->scale())));
  QTest::mousePress(w.canvas(), Qt::LeftButton, {}, edge);
  QTest::mouseMove(w.canvas(), lower);
  QTest::mouseRelease(w.canvas(), Qt::LeftButton, {}, lower);
  EXPECT_EQ(w.selectedNode()->attribute("height"), "15");
  for (const char* kind : {"Memo", "Picture", "Line", "Rect", "QRCode"}) ASSERT_TRUE(w.addObject(kind)) << kind;
  EXPECT_EQ(w.document().children[0].children[0].children.size(), 5u);
  w.select({0, 0, 4});
  child<QLineEdit>(w.propertyPanel(), "textoQR")->setText("[OS.\"CD_VND\"]");
  emit child<QLineEdit>(w.propertyPanel(), "textoQR")->editingFinished();
  w.select({0, 0, 0});
  child<QCheckBox>(w.propertyPanel(), "visivel")->setChecked(false);
  EXPECT_EQ(w.selectedNode()->attribute("visible"), "0");
  child<QCheckBox>(w.propertyPanel(), "bold")->setChecked(true);
  child<QCheckBox>(w.propertyPanel(), "moldura_left")->setChecked(true);
  child<QCheckBox>(w.propertyPanel(), "moldura_top")->setChecked(true);
  EXPECT_EQ(w.selectedNode()->attribute("bold"), "1");
  EXPECT_EQ(w.selectedNode()->attribute("frame"), "left,top");

  QDialog* shown = w.preview();
  ASSERT_NE(shown, nullptr) << boxes.lastText().toStdString();
  EXPECT_TRUE(shown->windowTitle().startsWith("Visualização - Ordem de Serviço"));
  EXPECT_TRUE(boxes.isEmpty()) << boxes.lastText().toStdString();

  // Deleting the band takes its objects; undo brings them back.
  w.select({0, 0, -1});
  w.deleteSelection();
  EXPECT_NE(w.document().children[0].children[0].element, "ReportTitle");
  w.undo();
  EXPECT_EQ(w.document().children[0].children[0].children.size(), 5u);

  // Dragged onto the master band, the topmost object there (the QR code) moves into it where dropped.
  Ref master = band(w, "MasterData");
  const size_t masterCount = w.document().children[0].children[master.band].children.size();
  QPoint grab = w.canvas()->objectRect({0, 0, 0}).topLeft().toPoint() + QPoint(4, 4);
  QRectF target = w.canvas()->bandRect(master);
  QPoint drop = grab + QPoint(0, int(target.top() + 20 * w.canvas()->scale()) - grab.y() + 4);
  QTest::mousePress(w.canvas(), Qt::LeftButton, {}, grab);
  QTest::mouseMove(w.canvas(), drop);
  QTest::mouseRelease(w.canvas(), Qt::LeftButton, {}, drop);
  EXPECT_EQ(w.document().children[0].children[0].children.size(), 4u);
  ASSERT_EQ(w.document().children[0].children[master.band].children.size(), masterCount + 1);
  EXPECT_EQ(w.selection(), (Ref{0, master.band, int(masterCount)}));
  EXPECT_EQ(w.selectedNode()->element, "QRCode");
  EXPECT_EQ(w.selectedNode()->attribute("text"), "[OS.\"CD_VND\"]");
  EXPECT_EQ(w.selectedNode()->attribute("y"), "20");
  EXPECT_TRUE(w.pickerEntries().contains("[OS.\"DS_GAR\"]"));
  EXPECT_TRUE(w.pickerEntries().contains("[TotalPages]"));
}
// Each kind of panel control writes its attribute: sizes and widths, flags against what the element
// gets without them, a choice, and the pickers that insert a field or variable.
TEST_F(OrderForm, PanelControlsWriteTheirAttributes) {
  DesignerWindow w(path, data);
  w.show();
  using Act = std::function<void(QWidget*)>;
  auto spin = [](double v) -> Act { return [v](QWidget* c) { static_cast<QDoubleSpinBox*>(c)->setValue(v); }; };
  const Act toggle = [](QWidget* c) { static_cast<QCheckBox*>(c)->toggle(); };
  const Act right = [](QWidget* c) {
    auto* combo = static_cast<QComboBox*>(c);
    combo->setCurrentIndex(2);
    emit combo->activated(2);
  };
  // The "Inserir..." beside the control, its page number.
  const Act pickPage = [](QWidget* c) {
    for (QToolButton* b : c->parentWidget()->findChildren<QToolButton*>())
      if (b->text() == "Inserir...")
        for (QAction* group : b->menu()->actions())
          if (group->text() == "Página, data e hora")
            for (QAction* a : group->menu()->actions())
              if (a->text() == "Página") a->trigger();
  };
  struct Case {
    const char* target;   // a band of the form, or the kind of object added to the master band
    const char* control;  // its object name in the panel
    Act act;
    const char* attribute;
    const char* expected;
  } cases[] = {
      {"GroupHeader", "alturaBanda", spin(12.5), "height", "12.5"},
      {"GroupHeader", "novaPagina", toggle, "startNewPage", "1"},
      {"GroupHeader", "condicao", pickPage, "condition", "Page"},
      {"PageFooter", "primeiraPagina", toggle, "printOnFirstPage", "0"},
      {"Line", "largura", spin(-20), "width", "-20"},
      {"Rect", "largura", spin(-20), "width", "0"},
      {"Rect", "x", spin(-3), "x", "-3"},
      {"Line", "espessura", spin(0.5), "lineWidth", "0.5"},
      {"Memo", "visivel", toggle, "visible", "0"},
      {"Memo", "wordWrap", toggle, "wordWrap", "0"},
      {"Memo", "clip", toggle, "clip", "1"},
      {"Memo", "shrink", toggle, "shrink", "1"},
      {"Memo", "alinhamento", right, "align", "right"},
      {"Memo", "espessuraMoldura", spin(1), "frameWidth", "1"},
      {"Picture", "proporcao", toggle, "keepAspect", "0"},
      {"Picture", "campoImagem", pickPage, "field", "Page"},
      {"QRCode", "textoQR", pickPage, "text", "[Page]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.control);
    Ref target = band(w, c.target);
    w.select(target.isBand() ? target : band(w, "MasterData"));
    if (!target.isBand()) { ASSERT_TRUE(w.addObject(c.target)); }
    QWidget* control = child<QWidget>(w.propertyPanel(), c.control);
    ASSERT_NE(control, nullptr);
    c.act(control);
    EXPECT_EQ(w.selectedNode()->attribute(c.attribute), c.expected);
  }
}

// The designer's numbers are shown and typed as Brazil writes them: the grid step reads "1,0 mm", and
// "7,5" typed over an object's Y puts it 7.5 mm down (the comma was dropped: 75 mm).
TEST_F(OrderForm, NumbersAreTypedWithADecimalComma) {
  DesignerWindow w(path, data);
  w.show();
  ASSERT_TRUE(pk::qttest::activate(&w));
  auto* grid = child<QDoubleSpinBox>(&w, "grade");
  ASSERT_NE(grid, nullptr);
  // (The grid box itself is in the tool bar's overflow on the test's small screen.)
  EXPECT_EQ(grid->text(), "1,0 mm");

  Ref caption = find(w, "MasterData", "EQUIPAMENTO");
  QTest::mouseClick(w.canvas(), Qt::LeftButton, {}, w.canvas()->objectRect(caption).center().toPoint());
  ASSERT_EQ(w.selection(), caption);
  auto* y = child<QDoubleSpinBox>(w.propertyPanel(), "y");
  ASSERT_NE(y, nullptr);
  QTest::mouseClick(y->findChild<QLineEdit*>(), Qt::LeftButton);
  ASSERT_TRUE(y->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), "7,5");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(w.selectedNode()->attribute("y"), "7.5");

  // A number of the panel clicked into is typed anew, not added to.
  auto* x = child<QDoubleSpinBox>(w.propertyPanel(), "x");
  ASSERT_NE(x, nullptr);
  QTest::mouseClick(x->findChild<QLineEdit*>(), Qt::LeftButton);
  QTRY_VERIFY(x->findChild<QLineEdit*>()->selectedText() == x->text());
  QTest::keyClicks(QApplication::focusWidget(), "12,5");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(w.selectedNode()->attribute("x"), "12.5");
}

// A number typed into the panel and not left is the one a command takes: "Salvar" (a tool button,
// which takes no focus) saves the 7.5 typed over Y, and refuses in words the "1.500" typed over
// "Largura", saving nothing and keeping it typed (both were saved as the old value without a word).
TEST_F(OrderForm, ACommandTakesTheNumberTypedOrRefusesItInWords) {
  DesignerWindow w(path, data);
  w.show();
  ASSERT_TRUE(pk::qttest::activate(&w));
  Ref caption = find(w, "MasterData", "EQUIPAMENTO");
  QTest::mouseClick(w.canvas(), Qt::LeftButton, {}, w.canvas()->objectRect(caption).center().toPoint());
  ASSERT_EQ(w.selection(), caption);
  QWidget* save = nullptr;
  for (QAction* a : w.findChildren<QAction*>())
    if (a->text() == "Salvar")
      for (QObject* o : a->associatedObjects())
        if (auto* b = qobject_cast<QToolButton*>(o)) save = b;
  ASSERT_NE(save, nullptr);
  const auto typeInto = [&](const char* box, const char* typed) {
    auto* spin = child<QDoubleSpinBox>(w.propertyPanel(), box);
    QTest::mouseClick(spin->findChild<QLineEdit*>(), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), typed);
    return spin;
  };
  const auto saved = [&](const char* attribute) {
    const pk::report::TemplateNode doc = pk::report::readTemplateFile(path);
    return doc.children.at(caption.page).children.at(caption.band).children.at(caption.object).attribute(attribute);
  };
  pk::qttest::MessageBoxRecorder boxes;
  typeInto("y", "7.5");
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(saved("y"), "7.5");
  EXPECT_TRUE(boxes.isEmpty()) << boxes.texts().join(" | ").toStdString();

  const QString width = saved("width");
  QDoubleSpinBox* largura = typeInto("largura", "1.500");
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(boxes.texts(), QStringList{"O campo \"Largura\" guarda no máximo 2 casas decimais: \"1.500\" não foi gravado. "
                                       "Informe o valor com até 2 casas decimais."});
  EXPECT_EQ(saved("width"), width);
  EXPECT_EQ(largura->text(), "1.500 mm");
  QWidget* focus = w.focusWidget();  // where the keys typed next go
  EXPECT_TRUE(focus == largura || largura->isAncestorOf(focus)) << (focus ? focus->metaObject()->className() : "nothing");
  // The window closed as the program's end closes it (unanswered): what was typed goes without a box
  // that would hold the ending.
  QCoreApplication::processEvents();
  boxes.clear();
  w.done(QDialog::Rejected);
  QCoreApplication::processEvents();
  EXPECT_TRUE(boxes.isEmpty()) << boxes.texts().join(" | ").toStdString();
}
