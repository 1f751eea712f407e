// Every number input of every window, found by walking the window (each value edit, spin box and grid
// column of a numeric field), typed as people type: a click and the number, Tab and the number, Ctrl+A
// and the number, one character corrected in the middle; then a thousands dot that would become
// decimals ("1.500" where two decimals are kept), which is refused in words naming the input while
// the input keeps what was typed, and put right. After each the window holds the number typed; saved,
// the database has what the window held, and the window opened again shows it. One row a window. Codes
// of a register (a product, a client) look their row up as they are typed and are typed in their own
// tests, as are the list's number search and the filter dialogs.
#include "fixture.h"  // the main window's test fixture (deskframe/tests)
#include "notesteps.h"
#include "steps.h"

#include "shared/UViz_Master.h"
#include "vx/TypedInput.h"
#include "vx/DBControls.h"
#include "vx/PkDataSet.h"
#include "vx/VXDBGrid.h"

#include "Campos.h"
#include "FrmItens.h"
#include "FrmPrincipal.h"
#include "Programa.h"
#include "pk/data/connection.h"
#include "pk/data/dataset.h"
#include "pk/format.h"
#include "pk/report/template.h"
#include "pk/reportdesigner.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>

using namespace desktest;

namespace {

using roadsteps::plain;

// One number input: where it is, how a refusal names it, the decimals it keeps and what the window
// holds for it.
struct Input {
  QPointer<QWidget> widget;  // the edit or spin box, or the grid
  int column = -1;           // the grid's column
  QString key;               // the column it writes (an object name for a spin box)
  QString label;             // how a refusal names it
  int decimals = -1;         // decimals it keeps; -1 any number
  bool integer = false;
  double most = 1e15;        // the largest number it takes (a spin box's range)
  std::function<QVariant()> value;
  QString where() const { return key + QStringLiteral(" (\"") + label + QStringLiteral("\")"); }
};

// The tab that shows `page` (a page of a stack of pages): a tab widget's own, or the tab of a bar
// captioned as the page (a record window's); {nullptr, -1} when no tab shows it.
std::pair<QTabBar*, int> tabFor(QWidget* window, QWidget* page) {
  if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr)) {
    const int i = tabs->indexOf(page);
    if (i >= 0 && tabs->isTabVisible(i) && tabs->isTabEnabled(i)) return {tabs->tabBar(), i};
    return {nullptr, -1};
  }
  for (QTabBar* bar : window->findChildren<QTabBar*>())
    if (bar->isVisibleTo(window))
      for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i) && bar->isTabEnabled(i) && plain(bar->tabText(i)) == plain(page->windowTitle()))
          return {bar, i};
  return {nullptr, -1};
}

// Whether `w` can be reached: enabled, on pages that show or that a tab shows.
bool reachable(QWidget* w, QWidget* window) {
  if (!w->isEnabled()) return false;
  for (QWidget* page = w; page && page != window; page = page->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    if (stack && stack->currentWidget() != page && !tabFor(window, page).first) return false;
    if (!stack && page->isHidden()) return false;  // (a tool bar's overflow)
  }
  return true;
}

// The caption of a form's row, or of the label left of `w` in its grid, without its ':'.
QString captionOf(QWidget* w) {
  if (auto* form = w->parentWidget() ? qobject_cast<QFormLayout*>(w->parentWidget()->layout()) : nullptr)
    if (auto* l = qobject_cast<QLabel*>(form->labelForField(w))) return plain(l->text()).remove(QRegularExpression(":$"));
  return w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName();
}

// The inventory: every number input of the window.
QList<Input> numberInputs(QWidget* window) {
  QList<Input> out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!reachable(w, window)) continue;
    auto fieldInput = [&](vx::TDataSetIntf* ds, int field, const QString& label) {
      if (!ds || field < 0 || !ds->Field(field).IsNumeric() || ds->Field(field).ReadOnly()) return;
      const pk::data::Field& f = ds->Field(field).Data();
      Input in;
      in.widget = w;
      in.key = f.name;
      in.label = label;
      in.decimals = pk::data::typedDecimals(f);
      in.integer = ds->Field(field).Kind() == vx::TFieldKind::Integer;
      QPointer<vx::TDataSetIntf> set = ds;
      in.value = [set, field] { return set ? set->Value(field) : QVariant(); };
      out << in;
    };
    if (auto* campo = dynamic_cast<taxslip::TEditCampo*>(w)) {
      if (!campo->SomenteLeitura()) fieldInput(campo->DataSet(), campo->DataSet()->FindField(campo->Campo()), campo->Rotulo());
    } else if (auto* edit = dynamic_cast<vx::TDBEdit*>(w)) {
      if (!edit->ReadOnlyLink() && !edit->isReadOnly() && edit->focusPolicy() != Qt::NoFocus && edit->Field())
        fieldInput(edit->DataSet(), edit->FieldIndex(),
                   vx::LabelOf(edit).isEmpty() ? edit->Field()->Label() : vx::LabelOf(edit));
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w); spin && !spin->isReadOnly()) {
      auto* d = qobject_cast<QDoubleSpinBox*>(spin);
      auto* i = qobject_cast<QSpinBox*>(spin);
      if (!d && !i) continue;
      Input in;
      in.widget = w;
      in.key = w->objectName();
      in.label = captionOf(w);
      in.decimals = d ? d->decimals() : 0;
      in.integer = !d;
      in.most = d ? d->maximum() : i->maximum();
      QPointer<QAbstractSpinBox> s = spin;
      in.value = [s, d, i] { return !s ? QVariant() : d ? QVariant(d->value()) : QVariant(i->value()); };
      out << in;
    } else if (auto* grid = qobject_cast<vx::TVXDBGrid*>(w)) {
      vx::TDataSetIntf* ds = grid->DataSet();
      if (!ds || !grid->HasOption(vx::dgEditing) || grid->ReadOnly()) continue;
      for (int c = 0; c < grid->ColumnCount(); ++c) {
        const int field = grid->Column(c).Field;
        if (field < 0 || !ds->Field(field).IsNumeric() || ds->Field(field).ReadOnly() || ds->Field(field).Data().onSetText)
          continue;
        const pk::data::Field& f = ds->Field(field).Data();
        Input in;
        in.widget = w;
        in.column = c;
        in.key = f.name;
        in.label = grid->Column(c).Title;
        in.decimals = pk::data::typedDecimals(f);
        in.integer = ds->Field(field).Kind() == vx::TFieldKind::Integer;
        QPointer<vx::TDataSetIntf> set = ds;
        in.value = [set, field] { return set ? set->Value(field) : QVariant(); };
        out << in;
      }
    }
  }
  return out;
}

// Makes the page of `w` the one shown, by clicking its tab as the user does.
void showPage(QWidget* window, QWidget* w) {
  QList<QWidget*> pages;  // outermost first
  for (QWidget* page = w; page && page != window; page = page->parentWidget())
    if (qobject_cast<QStackedWidget*>(page->parentWidget())) pages.prepend(page);
  for (QWidget* page : pages) {
    auto* stack = static_cast<QStackedWidget*>(page->parentWidget());
    if (stack->currentWidget() == page) continue;
    const auto [bar, i] = tabFor(window, page);
    ASSERT_TRUE(bar) << "no tab shows the page of " << w->objectName().toStdString();
    pk::qttest::activate(bar);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    ASSERT_EQ(stack->currentWidget(), page) << "the tab \"" << bar->tabText(i).toStdString() << "\" did not show its page";
  }
}

// The numbers typed into an input keeping `decimals` (-1: any number): what is typed and the value.
struct Typed {
  QString keys;
  double value;
};
Typed typedFor(const Input& in, int step) {
  // An input of small numbers (a font size, a grid step) takes the forms in its range.
  const bool small = in.most < 1500;
  if (in.integer) {
    const Typed steps[] = {{"12", 12}, {"7", 7}, {"1234", 1234}, {"", 1239}, {"1500", 1500}};
    const Typed few[] = {{"2", 2}, {"7", 7}, {"12", 12}, {"", 19}, {"10", 10}};
    return (small ? few : steps)[step];
  }
  if (in.decimals == 1) {
    const Typed steps[] = {{"1.234,5", 1234.5}, {"7.5", 7.5}, {"12,3", 12.3}, {"", 12.9}, {"1.500,0", 1500}};
    const Typed few[] = {{"1,5", 1.5}, {"7.5", 7.5}, {"12,3", 12.3}, {"", 12.9}, {"10,0", 10}};
    return (small ? few : steps)[step];
  }
  const Typed steps[] = {{"1.234,5", 1234.5}, {"7.5", 7.5}, {"12,34", 12.34}, {"", 12.39}, {"1.500,00", 1500}};
  const Typed few[] = {{"1,5", 1.5}, {"7.5", 7.5}, {"12,34", 12.34}, {"", 12.39}, {"10,00", 10}};
  const Typed fewest[] = {{"1,5", 1.5}, {"7.5", 7.5}, {"2,34", 2.34}, {"", 2.39}, {"1,00", 1}};
  return (in.most < 13 ? fewest : small ? few : steps)[step];
}

// What typed into the input is refused, and the words that refuse it.
std::pair<QString, QString> refusedFor(const Input& in) {
  if (in.integer)
    return {QStringLiteral("1.500"), pk::data::invalidValueMessage(in.label, QStringLiteral("1.500"), QMetaType::Int)};
  if (in.decimals < 0)
    return {QStringLiteral("1.234.567"),
            pk::data::invalidValueMessage(in.label, QStringLiteral("1.234.567"), QMetaType::Double)};
  const QString typed = in.decimals < 3 ? QStringLiteral("1.500")
                                        : QStringLiteral("1,") + QStringLiteral("234567891").left(in.decimals + 1);
  return {typed, pk::data::moreDecimalsMessage(in.label, typed, in.decimals)};
}

QString shown(const Input& in) {
  if (in.column >= 0) {
    auto* grid = qobject_cast<vx::TVXDBGrid*>(in.widget);
    return grid->model()->index(grid->CurrentRow(), in.column).data().toString();
  }
  if (auto* e = qobject_cast<QLineEdit*>(in.widget)) return e->text();
  if (auto* s = qobject_cast<QAbstractSpinBox*>(in.widget)) return s->text();
  return {};
}

// The line edit the keys go into (a spin box's own), where the user clicks.
QWidget* clickTarget(const Input& in) {
  if (in.column >= 0) return static_cast<vx::TVXDBGrid*>(in.widget.data())->viewport();
  if (auto* s = qobject_cast<QAbstractSpinBox*>(in.widget)) return s->findChild<QLineEdit*>();
  return in.widget;
}

class NumberTable;
using Check = std::function<void(QWidget* window)>;
struct Row {
  const char* name;
  // Opens the window and hands it to `check` (a modal one while it shows); called again for the
  // reopening.
  std::function<void(NumberTable& t, const Check& check)> open;
  // Saves what the window holds, as the user does.
  std::function<void(NumberTable& t, QWidget* window)> save;
  // The database's value for an input after the save.
  std::function<QVariant(NumberTable& t, const Input& in)> stored;
  // Data the window needs, before it first opens.
  std::function<void(NumberTable& t)> setUp = {};
  // What the window needs before its numbers are typed (lines added to its grids, a text a value
  // asks for), done as the user does it.
  std::function<void(NumberTable& t, QWidget* window)> prepare = {};
  // Codes of a register, which look the row up as they are typed (their own tests type them).
  QStringList lookups = {};
  // What the user chooses in the window opened again to see the inputs (the object whose numbers they are).
  std::function<void(NumberTable& t, QWidget* window)> reselect = {};
  // The largest number the window's rules take in its inputs (a discount up to the subtotal).
  double most = 1e15;
};
const std::vector<Row>& Rows();

class NumberTable : public DeskTest, public ::testing::WithParamInterface<size_t> {
 public:
  void SetUp() override {
    DeskTest::SetUp();
    makeFolder();
    roadsteps::copyReports(prog());
  }
  void TearDown() override {
    windows_.clear();
    DeskTest::TearDown();
  }
  QSqlDatabase& db() { return database(); }
  QString progFolder() const { return prog(); }
  using DeskTest::exec;
  using DeskTest::value;
  using DeskTest::waitFor;
  template <class W>
  W* keep(std::unique_ptr<W> w) {
    W* raw = w.get();
    windows_.push_back(std::unique_ptr<QWidget>(w.release()));
    return raw;
  }
  // The issuing program's window on the note of an origin (order 2 unless the row says otherwise), as
  // the orders module starts it.
  taxslip::TFrmPrincipal* note() {
    auto w = roadsteps::noteWindow(prog(), params(), origin.first, origin.second);
    w->resize(1500, 760);  // every tab in view
    w->show();
    noteCode = w->CodNotaServico;
    return keep(std::move(w));
  }
  std::pair<QString, int> origin{QStringLiteral("O"), 2};
  int noteCode = 0;
  // Saves the note as the user does ("Gravar", and Yes to the question): the window closes.
  static void saveNote(taxslip::TFrmPrincipal* w) {
    ASSERT_TRUE(pk::qttest::activate(w));
    QTest::mouseClick(w->Botao(QStringLiteral("Gravar")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); })) << "the note was not saved";
  }
  // The item window of the note's first item, as "Alterar..." opens it.
  taxslip::TFrmItens* item() {
    taxslip::TFrmPrincipal* w = note();
    lastNote = w;
    auto itens = std::make_unique<taxslip::TFrmItens>(*w->DM(), prog(), QStringLiteral("A"), w);
    itens->show();
    return itens.release();  // (the note window owns it)
  }
  QPointer<taxslip::TFrmPrincipal> lastNote;
  // The receipt of movement 1 (470,00) as the orders module starts it, its steps run as its windows
  // come up: `steps` gets each window by its object name, until it says the receipt is over.
  void receipt(const std::function<bool(QWidget* window)>& steps) {
    host();
    vx::TExtendedModule* m = reg->ExtendedModuleByName(QStringLiteral("Recebimentos"));
    ASSERT_TRUE(m);
    bool over = false, busy = false;
    QTimer watch;
    watch.setInterval(25);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (over || busy || !w || qobject_cast<QMessageBox*>(w) || !w->isEnabled()) return;
      busy = true;
      over = steps(w);
      busy = false;
    });
    watch.start();
    m->Execute(mainWindow(), reg->GetMainModule(), QStringLiteral("1;1;V;0;1;N;;10/05/2024;470,00"));
    EXPECT_TRUE(waitFor([&] { return over && !QApplication::activeModalWidget(); })) << "the receipt did not end";
  }
  bool reopening = false;
  // The template designer on a copy of a demo template.
  QString designerFile() const { return prog() + QStringLiteral("/Reports/ordens_mes.fr3"); }
  pk::designer::DesignerWindow* designer() {
    auto w = std::make_unique<pk::designer::DesignerWindow>(designerFile(), pk::designer::DesignerData{});
    w->show();
    w->resize(1600, 1000);  // the whole tool bar in view
    QCoreApplication::processEvents();
    return keep(std::move(w));
  }
  static pk::designer::Ref firstMemo(const pk::report::TemplateNode& doc) {
    const auto& page = doc.children.at(0);
    for (int b = 0; b < int(page.children.size()); ++b)
      for (int o = 0; o < int(page.children[b].children.size()); ++o)
        if (page.children[b].children[o].element == QLatin1String("Memo")) return {0, b, o};
    return {};
  }
  void host() {
    if (!mainWindow()) startAsDemo(QSize(1024, 768));
  }
  // A record window of the list of `module` (its menu item), on the row of the key, opened by the
  // list's button with the caption.
  QWidget* record(const char* module, const char* menu, const char* item, const char* key, const QVariant& value,
                  const QString& caption) {
    host();
    QAction* a = roadsteps::menuItem(mainWindow(), QString::fromUtf8(menu), QString::fromUtf8(item));
    EXPECT_TRUE(a) << item;
    if (!a) return nullptr;
    a->trigger();
    auto* list = qobject_cast<shared::TFrmViz_Master*>(reg->ModuleByName(QString::fromLatin1(module))->deskframe());
    EXPECT_TRUE(list && waitFor([&] { return list->MainDS()->Active() && list->DBGrd->model()->rowCount() > 0; }));
    if (!list) return nullptr;
    // (a list opened before shows its rows as they were: F5 reads them again, as the user does)
    pk::qttest::activate(list->DBGrd);
    QTest::keyClick(list->DBGrd, Qt::Key_F5);
    EXPECT_TRUE(waitFor([&] { return list->MainDS()->Active() && list->DBGrd->model()->rowCount() > 0; }));
    EXPECT_TRUE(list->MainDS()->Locate({QString::fromLatin1(key)}, {value}, false, false));
    EXPECT_TRUE(waitFor([&] { return roadsteps::button(list, caption) != nullptr; })) << caption.toStdString();
    roadsteps::click(list, caption);
    QWidget* w = nullptr;
    EXPECT_TRUE(waitFor([&] { return (w = list->FChildForm.data()) != nullptr; })) << caption.toStdString();
    return w;
  }
  vx::TModuleInterface* registry() const { return reg.get(); }
  QMainWindow* main() const { return mainWindow(); }

  // ---- what the user does with an input
  void click(const Input& in) {
    QWidget* target = clickTarget(in);
    ASSERT_TRUE(pk::qttest::activate(in.widget)) << in.where().toStdString();
    if (in.column >= 0) {
      auto* grid = static_cast<vx::TVXDBGrid*>(in.widget.data());
      QTest::mouseClick(target, Qt::LeftButton, {}, grid->CellRect(in.column, grid->CurrentRow()).center());
      ASSERT_EQ(grid->currentIndex().column(), in.column) << in.where().toStdString();
    } else {
      QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
      ASSERT_TRUE(QTest::qWaitFor([&] { return in.widget->hasFocus() || target->hasFocus(); })) << in.where().toStdString();
      QCoreApplication::processEvents();  // what the click set going before the user types (a selection made after it)
    }
  }
  // A grid's cell opened for editing as it stands (F2); a field just focused.
  void open(const Input& in) {
    click(in);
    if (in.column >= 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
  }
  static void key(Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), k, m); }
  // Leaves the input with Tab, as the user goes on to the next one; a grid's cell goes on to the next cell.
  void leave(const Input& in) {
    key(Qt::Key_Tab);
    // (a grid commits its cell once the key is over)
    if (in.column >= 0) QTest::qWait(0);
    QCoreApplication::processEvents();
  }

  // The focus brought to `w` by Tab from the widget before it, as the user moves on from there.
  static void arriveByTab(QWidget* w) {
    auto takesTab = [w](QWidget* c) {
      return c && c != w && c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) &&
             c->window() == w->window() && !w->isAncestorOf(c) && !c->isAncestorOf(w);
    };
    // (a memo takes Tab as a character, a list as a move to its next cell)
    auto memo = [](QWidget* c) {
      auto* view = qobject_cast<QAbstractItemView*>(c);
      return qobject_cast<QPlainTextEdit*>(c) || qobject_cast<QTextEdit*>(c) || (view && view->tabKeyNavigation());
    };
    QWidget* before = w->previousInFocusChain();
    while (before != w && !takesTab(before)) before = before->previousInFocusChain();
    QWidget* after = w->nextInFocusChain();
    while (after != w && !takesTab(after)) after = after->nextInFocusChain();
    pk::qttest::activate(w);
    if (!memo(before)) {
      before->setFocus(Qt::OtherFocusReason);
      key(Qt::Key_Tab);
    } else {
      after->setFocus(Qt::OtherFocusReason);
      key(Qt::Key_Backtab);
    }
  }

  void gesture(const Input& in, int step, const QString& keys) {
    switch (step) {
      case 0:  // a click from elsewhere, the number (a click into the input that has the focus places the cursor)
        if (in.widget->hasFocus() || in.widget->isAncestorOf(QApplication::focusWidget())) in.widget->window()->setFocus();
        click(in);
        break;
      case 1: {  // Tab from the input before (Shift+Tab from the one after, where a memo is before), the number
        if (in.column >= 0) {
          click(in);
          key(Qt::Key_Backtab);
          key(Qt::Key_Tab);
        } else {
          arriveByTab(in.widget);
        }
        QWidget* f = QApplication::focusWidget();
        ASSERT_TRUE(f == in.widget || in.widget->isAncestorOf(f)) << in.where().toStdString() << ": Tab reached "
                                                                   << (f ? f->objectName().toStdString() : "nothing");
        break;
      }
      case 2:  // Ctrl+A, the number
        open(in);
        key(Qt::Key_A, Qt::ControlModifier);
        break;
      case 3:  // the last digit corrected: End, BackSpace, 9
        open(in);
        key(Qt::Key_End);
        key(Qt::Key_Backspace);
        ASSERT_TRUE(pk::qttest::typeKeys(QStringLiteral("9")));
        return;
      default:
        break;
    }
    ASSERT_TRUE(pk::qttest::typeKeys(keys));
  }

  // The input of `window` with the column (or name) and caption of `in` as the window is now (a panel
  // made again after a change holds new widgets).
  static std::optional<Input> find(QWidget* window, const Input& in) {
    for (const Input& now : numberInputs(window))
      if (now.key == in.key && now.label == in.label && now.column == in.column) return now;
    return std::nullopt;
  }

  // Each gesture in turn on each input, the refusal last, then saved, read back and shown again.
  void typeEveryNumber(const Row& row) {
    pk::qttest::MessageBoxRecorder boxes(QMessageBox::Yes);
    // A window a number opened (a look-up) is closed, and named as a failure, instead of waiting for a user.
    QStringList opened_;
    QList<QPointer<QWidget>> there;  // the windows up when the typing starts
    QTimer unexpected;
    unexpected.setInterval(50);
    QObject::connect(&unexpected, &QTimer::timeout, [&] {
      QWidget* m = QApplication::activeModalWidget();
      if (!m || qobject_cast<QMessageBox*>(m) || there.contains(m)) return;
      opened_ << m->windowTitle();
      QMetaObject::invokeMethod(m, "close", Qt::QueuedConnection);
    });
    QList<Input> inputs;
    QList<double> atSave;
    bool opened = false;
    row.open(*this, [&](QWidget* window) {
      opened = true;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) there << w;
      unexpected.start();
      if (row.prepare) row.prepare(*this, window);
      if (HasFatalFailure()) return;
      for (Input in : numberInputs(window))
        if (!row.lookups.contains(in.key)) {
          in.most = std::min(in.most, row.most);
          inputs << in;
        }
      ASSERT_FALSE(inputs.isEmpty()) << row.name;
      QStringList names;
      for (const Input& in : inputs) names << in.where();
      std::cout << row.name << ": " << inputs.size() << " number inputs: " << names.join(", ").toStdString() << std::endl;
      for (const Input& listed : inputs) {
        SCOPED_TRACE(listed.where().toStdString());
        auto now = [&] {
          const std::optional<Input> in = find(window, listed);
          EXPECT_TRUE(in) << "gone from the window";
          return in.value_or(listed);
        };
        showPage(window, now().widget);
        for (int step = 0; step < 4; ++step) {
          const Typed t = typedFor(listed, step);
          boxes.clear();
          gesture(now(), step, t.keys);
          if (HasFatalFailure()) return;
          leave(now());
          EXPECT_TRUE(boxes.isEmpty()) << "step " << step << ": " << boxes.texts().join(" | ").toStdString();
          EXPECT_NEAR(now().value().toDouble(), t.value, 1e-9) << "step " << step << " typed \"" << t.keys.toStdString()
                                                               << "\", shows \"" << shown(now()).toStdString() << "\"";
        }
        // Refused in words naming it; what was typed stays, and the value as it was.
        const auto [refused, words] = refusedFor(listed);
        boxes.clear();
        open(now());
        key(Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(pk::qttest::typeKeys(refused));
        leave(now());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); })) << "\"" << refused.toStdString() << "\" taken";
        EXPECT_EQ(boxes.lastText(), words);
        EXPECT_NEAR(now().value().toDouble(), typedFor(listed, 3).value, 1e-9);
        ASSERT_TRUE(pk::qttest::activate(window));
        // (the typing goes on where the refusal left the focus: back in the input, or on after it)
        QWidget* f = QApplication::focusWidget();
        const bool inside = f && (f == now().widget || now().widget->isAncestorOf(f));
        if (auto* e = qobject_cast<QLineEdit*>(f); inside && e) {
          EXPECT_EQ(e->text(), refused);
        } else if (!inside) {
          EXPECT_EQ(shown(now()), refused);
        }
        // Put right.
        const Typed last = typedFor(listed, 4);
        boxes.clear();
        if (!(listed.column >= 0 && inside && f != now().widget)) open(now());  // (a cell kept open is typed on)
        key(Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(pk::qttest::typeKeys(last.keys));
        leave(now());
        EXPECT_TRUE(boxes.isEmpty()) << boxes.texts().join(" | ").toStdString();
        EXPECT_NEAR(now().value().toDouble(), last.value, 1e-9);
      }
      pk::qttest::saveShot(window, QStringLiteral("numeros-%1.png").arg(QLatin1String(row.name)));
      // What the window holds when it is saved (the rules of a later value may have changed an earlier one).
      for (const Input& in : inputs) atSave << now(window, in).value().toDouble();
      boxes.clear();
      unexpected.stop();
      row.save(*this, window);
      if (HasFailure() && !boxes.isEmpty()) ADD_FAILURE() << "boxes: " << boxes.texts().join(" | ").toStdString();
    });
    ASSERT_TRUE(opened) << row.name;
    if (HasFatalFailure()) return;
    // Saved: the database (or the file) holds what the window held; an input the window keeps nowhere
    // (the designer's grid step) has no stored value.
    QList<bool> kept;
    for (int i = 0; i < inputs.size(); ++i) {
      const QVariant v = row.stored(*this, inputs[i]);
      kept << v.isValid();
      if (v.isValid()) {
        EXPECT_NEAR(v.toDouble(), atSave[i], 1e-9) << inputs[i].where().toStdString();
      }
    }
    // Opened again: each input shows it.
    int seen = 0;
    reopening = true;
    row.open(*this, [&](QWidget* again) {
      if (row.reselect) row.reselect(*this, again);
      for (int i = 0; i < inputs.size(); ++i) {
        const std::optional<Input> in = find(again, inputs[i]);
        if (!in || !kept[i]) continue;
        showPage(again, in->widget);
        EXPECT_NEAR(in->value().toDouble(), atSave[i], 1e-9) << in->where().toStdString();
        const QString text = shown(*in);
        EXPECT_NEAR(readShown(text).value, atSave[i], 1e-9) << in->where().toStdString() << " shows \"" << text.toStdString()
                                                            << "\"";
        ++seen;
      }
    });
    EXPECT_EQ(seen, int(kept.count(true)));
    EXPECT_TRUE(opened_.isEmpty()) << "windows opened by the typing: " << opened_.join(", ").toStdString();
  }
  static Input now(QWidget* window, const Input& in) { return find(window, in).value_or(in); }

 private:
  using TypedNumber = pk::format::TypedNumber;
  // A number as a window shows it ("1.500,00", "1.500,00%", "1.500,0 mm").
  static TypedNumber readShown(QString text) {
    text.remove(QRegularExpression(QStringLiteral("[^0-9.,-]")));
    return pk::format::readTypedNumber(text);
  }
  std::vector<std::unique_ptr<QWidget>> windows_;
};

// The value of a column of the note (or of its one line of a detail table).
QVariant noteColumn(NumberTable& t, const QString& table, const QString& column) {
  return t.value(QStringLiteral("SELECT %1 FROM %2 WHERE CD_EMP = 1 AND CD_NOT = ?").arg(column, table), {t.noteCode});
}

// A new line in an editable grid of the window, as the user adds one: Down in the empty list.
void newLine(QWidget* window, vx::TVXDBGrid* grid) {
  ASSERT_TRUE(grid);
  showPage(window, grid);
  pk::qttest::activate(grid);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->rect().center());
  QTest::keyClick(grid, Qt::Key_Down);
  ASSERT_EQ(grid->DataSet()->State(), vx::TDataSetState::dsInsert);
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"nota",
       [](NumberTable& t, const Check& check) { check(t.note()); },
       [](NumberTable&, QWidget* window) { NumberTable::saveNote(static_cast<taxslip::TFrmPrincipal*>(window)); },
       [](NumberTable& t, const Input& in) {
         const bool line = in.column >= 0;
         const QString table = !line ? QStringLiteral("NOTAS_FISCAIS_SERVICO")
                               : in.key == QLatin1String("NR_VLR_DED") ? QStringLiteral("NOTAS_FISCAIS_SERVICO_DEDUCOES")
                                                                        : QStringLiteral("NOTAS_FISCAIS_SERVICO_CONDPAG");
         return noteColumn(t, table, in.key);
       },
       [](NumberTable& t) {
         // A platform that asks every value there is: each page and input of the note shows.
         pk::data::exec(t.db(), QStringLiteral(
             "UPDATE NFSE_PROVEDORES SET TF_DED = 'S', TF_CND_PAG = 'S', TF_TRB_FED = 'S', TF_CRG_TRB = 'S', "
             "TF_CRG_TRB_MUN = 'S', TF_CRG_TRB_EST = 'S', TF_QTD_DIA = 'S', TF_VLR_TAX_TUR = 'S', TF_TIP_OSN = 'S', "
             "TF_PCT_TRB_SMP_NAC = 'S', TF_RET_CSL = 'S', TF_RET_INS = 'S', TF_RET_IRF = 'S', TF_MOD_NFS = 'S' "
             "WHERE TP_PRO = 'proPadraoNacional'"));
       },
       [](NumberTable&, QWidget* window) {
         auto* w = static_cast<taxslip::TFrmPrincipal*>(window);
         if (w->GradeDeducoes()->DataSet()->IsEmpty()) newLine(w, w->GradeDeducoes());
         if (w->GradeCondPag()->DataSet()->IsEmpty()) newLine(w, w->GradeCondPag());
       }},
      {"item_da_nota",
       [](NumberTable& t, const Check& check) { check(t.item()); },
       [](NumberTable& t, QWidget* window) {
         auto* itens = static_cast<taxslip::TFrmItens*>(window);
         ASSERT_TRUE(pk::qttest::activate(itens));
         roadsteps::click(itens, QStringLiteral("Gravar"));
         ASSERT_EQ(itens->result(), QDialog::Accepted) << "the item was not saved";
         ASSERT_TRUE(t.lastNote);
         NumberTable::saveNote(t.lastNote);
       },
       [](NumberTable& t, const Input& in) {
         return noteColumn(t, QStringLiteral("NOTAS_FISCAIS_SERVICO_ITENS"), in.key);
       },
       [](NumberTable& t) {
         // A platform whose notes list their items; a manual note (made from order 2's), whose items'
         // values are all typed.
         pk::data::exec(t.db(), QStringLiteral("UPDATE NFSE_PROVEDORES SET TF_VAR_SRV = 'S', TF_PRO_PAR = 'S' "
                                               "WHERE TP_PRO = 'proPadraoNacional'"));
         pk::qttest::MessageBoxRecorder yes(QMessageBox::Yes);
         NumberTable::saveNote(t.note());
         pk::data::exec(t.db(), QStringLiteral("UPDATE NOTAS_FISCAIS_SERVICO SET TP_ORG = 'M', CD_ORG = 77 WHERE CD_NOT = ?"),
                        {t.noteCode});
         t.origin = {QStringLiteral("M"), 77};
       },
       [](NumberTable&, QWidget* window) {
         // A deduction asks for its reason, a partner's share for the partner: typed as the user types them.
         auto* itens = static_cast<taxslip::TFrmItens*>(window);
         for (const auto& [column, text] : {std::pair{"TX_JST_DED", "Material do cliente"},
                                            std::pair{"NR_CPF_PRO_PAR", "52998224725"},
                                            std::pair{"NR_INS_MUN_PRO_PAR", "12345"},
                                            std::pair{"NM_RAZ_PRO_PAR", "PARCEIRO LTDA"}}) {
           auto* e = itens->Campo(QLatin1String(column)) ? qobject_cast<QLineEdit*>(itens->Campo(QLatin1String(column))->Widget())
                                                         : nullptr;
           if (!e || !e->isEnabled() || e->isReadOnly()) continue;
           showPage(window, e);
           pk::qttest::activate(e);
           QTest::mouseClick(e, Qt::LeftButton);
           QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
           QTest::keyClicks(e, QLatin1String(text));
           QTest::keyClick(e, Qt::Key_Tab);
         }
       }},
      {"ordem_aprovacao",
       [](NumberTable& t, const Check& check) {
         // An order diagnosed, waiting for approval: its parts and services and the third party's value.
         t.exec(QStringLiteral("UPDATE ORDENS_SERVICO SET TP_SIT = 'G' WHERE CD_EMP = 1 AND CD_VND = 1"));
         QWidget* w = t.record("jobcards", "Movimento", "Ordens de Serviço...", "CD_VND", 1, QStringLiteral("Aprovar"));
         ASSERT_TRUE(w);
         check(w);
       },
       [](NumberTable&, QWidget* window) {
         roadsteps::click(window, QStringLiteral("Confirmar"));
         ASSERT_TRUE(NumberTable::waitFor([&] { return !window->isVisible(); })) << "the order was not saved";
       },
       [](NumberTable& t, const Input& in) {
         if (in.column >= 0)
           return t.value(QStringLiteral("SELECT %1 FROM VENDAS_ITENS WHERE CD_EMP = 1 AND CD_VND = 1 AND CD_IDX = 1")
                              .arg(in.key));
         return t.value(QStringLiteral("SELECT %1 FROM ORDENS_SERVICO WHERE CD_EMP = 1 AND CD_VND = 1").arg(in.key));
       },
       {},
       [](NumberTable&, QWidget* window) {
         // An approval says why, typed as the user types it.
         vx::TDBMemo* memo = nullptr;
         for (vx::TDBMemo* m : window->findChildren<vx::TDBMemo*>())
           if (m->DataField() == QLatin1String("TX_APV")) memo = m;
         ASSERT_TRUE(memo);
         showPage(window, memo);
         pk::qttest::activate(memo);
         QTest::mouseClick(memo->viewport(), Qt::LeftButton);
         QTest::keyClicks(memo, QStringLiteral("Aprovado pelo cliente"));
       },
       {QStringLiteral("CD_PRD"), QStringLiteral("CD_EST"), QStringLiteral("CD_CLI")}},
      {"designer",
       [](NumberTable& t, const Check& check) { check(t.designer()); },
       [](NumberTable&, QWidget* window) {
         pk::qttest::activate(window);
         QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
         EXPECT_FALSE(static_cast<pk::designer::DesignerWindow*>(window)->isModified()) << "the template was not saved";
       },
       [](NumberTable& t, const Input& in) -> QVariant {
         const std::map<QString, const char*> attributes = {{"x", "x"}, {"y", "y"}, {"largura", "width"}, {"altura", "height"},
                                                            {"tamanho", "fontSize"}, {"espessuraMoldura", "frameWidth"}};
         const auto a = attributes.find(in.key);
         if (a == attributes.end()) return {};  // the grid step is the designer's, not the template's
         const pk::report::TemplateNode doc = pk::report::readTemplateFile(t.designerFile());
         const pk::designer::Ref r = NumberTable::firstMemo(doc);
         return doc.children.at(r.page).children.at(r.band).children.at(r.object).number(QLatin1String(a->second), -1);
       },
       {},
       [](NumberTable&, QWidget* window) {
         // The numbers of an object: its first text chosen.
         auto* w = static_cast<pk::designer::DesignerWindow*>(window);
         w->select(NumberTable::firstMemo(w->document()));
       },
       {},
       [](NumberTable&, QWidget* window) {
         auto* w = static_cast<pk::designer::DesignerWindow*>(window);
         w->select(NumberTable::firstMemo(w->document()));
       }},
      {"numerario_dinheiro",
       [](NumberTable& t, const Check& check) {
         // The tender window comes up over the receipt's; cash chosen. Opened again, the tender is altered.
         int stage = 0;
         t.receipt([&](QWidget* w) {
           if (w->objectName() == QLatin1String("TFrmEnt_Numerario") && stage == 0) {
             auto* forms = w->findChild<vx::TVXDBGrid*>(QStringLiteral("VXDBGrid1"));
             for (int r = 0; forms && r < forms->model()->rowCount(); ++r)
               if (forms->model()->index(r, 0).data().toString() == QLatin1String("DINHEIRO"))
                 QTest::mouseClick(forms->viewport(), Qt::LeftButton, {}, forms->visualRect(forms->model()->index(r, 0)).center());
             // (the page follows the form chosen once the window hears of the move)
             QCoreApplication::sendPostedEvents();
             QCoreApplication::processEvents();
             stage = 1;
             check(w);
             if (t.reopening) w->close();
             return false;
           }
           if (w->objectName() == QLatin1String("TFrmEnt_Recebimentos")) {
             if (t.reopening && stage == 0) {
               // The tender paid (not the change beside it): chosen in the list by a click, and altered.
               auto* tenders = w->findChild<vx::TVXDBGrid*>(QStringLiteral("VXDBGrid1"));
               EXPECT_TRUE(tenders);
               for (int r = 0; tenders && r < tenders->model()->rowCount(); ++r)
                 for (int c = 0; c < tenders->model()->columnCount(); ++c)
                   if (tenders->model()->index(r, c).data().toString() == QLatin1String("1.500,00")) {
                     pk::qttest::activate(tenders);
                     QTest::mouseClick(tenders->viewport(), Qt::LeftButton, {},
                                       tenders->visualRect(tenders->model()->index(r, c)).center());
                   }
               roadsteps::click(w, QStringLiteral("Alterar"));
               return false;
             }
             if (stage == 1) {
               if (t.reopening) w->close();
               else roadsteps::click(w, QStringLiteral("Confirmar"));
               return true;
             }
           }
           return false;
         });
       },
       [](NumberTable&, QWidget* window) { roadsteps::click(window, QStringLiteral("Confirmar")); },
       [](NumberTable& t, const Input& in) {
         return t.value(QStringLiteral("SELECT %1 FROM NUM_DINHEIRO WHERE CD_EMP = 1 AND CD_MOV = 1 AND CD_IDX = 1").arg(in.key));
       }},
      {"recebimento",
       [](NumberTable& t, const Check& check) {
         // The tender window that comes up first is closed, as the user closes it to give a discount.
         t.receipt([&](QWidget* w) {
           if (w->objectName() == QLatin1String("TFrmEnt_Numerario")) {
             w->close();
             return false;
           }
           if (w->objectName() != QLatin1String("TFrmEnt_Recebimentos")) return false;
           if (!t.reopening) check(w);
           w->close();
           return true;
         });
       },
       [](NumberTable&, QWidget*) {},
       // The discount and the surcharge are stored with the tenders that pay the rest (the receipts'
       // own tests); typed here, the window holds them as typed.
       [](NumberTable&, const Input&) { return QVariant(); },
       {},
       {},
       {},
       {},
       400},
  };
  return rows;
}

TEST_P(NumberTable, EveryNumberTypedIsTheNumberStoredAndShown) {
  const Row& row = Rows().at(GetParam());
  if (row.setUp) row.setUp(*this);
  typeEveryNumber(row);
}

INSTANTIATE_TEST_SUITE_P(Janelas, NumberTable, ::testing::Range(size_t(0), Rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(Rows().at(info.param).name); });

}  // namespace
