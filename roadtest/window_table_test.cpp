// Every window a user reaches and every page of each, as the user gets it: at its size and made
// smaller and larger, each page made current by its tab (or by what chooses it), every input lies
// inside its page at a usable size. At the window's first size each input is typed into as people
// type, by the kind of value it holds (a text, a memo, a number of a record, a search or a spin box,
// a masked telephone or document, a date with or without its time, an editable list): a click and
// the value, a click past its end, Ctrl+A, one character corrected in the middle, Tab, and "1.500,00",
// "1,5", "1.500" or 31/02; a part of a date typed after a click on it (its day, month or year); a
// decimal separator in a whole number; a telephone, CPF/CNPJ or CEP pasted as it is copied (with
// "+55", blanks, parentheses, or a digit too many, refused in the field's notice); left, it shows the
// value typed in its field's own display format, or keeps what was typed refused in words naming its
// label; then it is typed back to what it held. What a user enables first (a report's "Usar período")
// is enabled by a click, and a row whose window takes typing types into it (one that takes none says
// why). Saving
// and reading the database back is the kind tables' (numbers, dates, the texts below). One row a
// window; a failure names the window, the size, the page, the input and the gesture. The windows
// whose inputs write text columns make a second table: each input named by its field's label, each
// text stopped at its column's length where it is pasted.
#include "fixture.h"  // the main window's test fixture (deskframe/tests)
#include "notesteps.h"
#include "steps.h"

#include "shared/UCad_Master.h"
#include "shared/UFrmBase.h"
#include "shared/UPesquisa.h"
#include "shared/UViz_Master.h"
#include "vx/DBControls.h"
#include "vx/DateEdit.h"
#include "vx/PkDataSet.h"
#include "vx/VXDBGrid.h"

#include "Campos.h"
#include "FrmCertificado.h"
#include "FrmItens.h"
#include "FrmPesquisa.h"
#include "FrmPrincipal.h"
#include "Programa.h"
#include "pk/data/dataset.h"
#include "pk/data/typeddate.h"
#include "pk/format.h"
#include "pk/report/datasource.h"
#include "pk/report/report.h"
#include "pk/reportdesigner.h"
#include "vx/EditMask.h"
#include "vx/TypedInput.h"

#include "../reporting/designer/src/canvas.h"  // where the designer draws an object, to click on it

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <iostream>
#include <map>
#include <set>

using namespace desktest;

namespace {

using roadsteps::plain;

QString describe(const QWidget* w) {
  return QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()),
                                     w->objectName().isEmpty() ? QStringLiteral("(sem nome)") : w->objectName());
}

// What an input shows, to see that a key reached it.
QString shown(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
  if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText();
  return {};
}

bool isInput(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w))
    // (the line edit of a combo box or a spin box is its owner's)
    return !qobject_cast<QComboBox*>(e->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(e->parentWidget());
  return qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
         qobject_cast<QTextEdit*>(w);
}

bool takesTyping(QWidget* w) {
  if (!w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return false;
  if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->isReadOnly();
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return !s->isReadOnly();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->isEditable();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return !p->isReadOnly();
  if (auto* t = qobject_cast<QTextEdit*>(w)) return !t->isReadOnly();
  return false;
}

bool isMemo(QWidget* w) { return qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w); }

// The page an input belongs to: the nearest page of a stack of pages (a tab's page), or the window.
QWidget* pageOf(QWidget* input, QWidget* window) {
  for (QWidget* p = input->parentWidget(); p && p != window; p = p->parentWidget())
    if (qobject_cast<QStackedWidget*>(p->parentWidget())) return p;
  return window;
}

// Inside a list (a cell editor) an input is the list's: its room is not the page's.
bool inList(QWidget* input, QWidget* window) {
  for (QWidget* p = input->parentWidget(); p && p != window; p = p->parentWidget())
    if (qobject_cast<QAbstractItemView*>(p)) return true;
  return false;
}

// The scrolled area an input lies in (its page is the area's contents), or nullptr.
QScrollArea* scrollAreaOf(QWidget* input, QWidget* window) {
  for (QWidget* p = input->parentWidget(); p && p != window; p = p->parentWidget())
    if (auto* a = qobject_cast<QScrollArea*>(p)) return a;
  return nullptr;
}

// Closes what a key or a click opened over the window under test (a look-up started by the key typed
// into a code field), so that the test goes on instead of waiting for a user.
class Unexpected : public QObject {
 public:
  explicit Unexpected(QWidget* window) : window_(window) {
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
      QWidget* m = QApplication::activeModalWidget();
      if (!m || m == window_ || qobject_cast<QMessageBox*>(m)) return;
      if (window_ && window_->isAncestorOf(m)) return;
      closed << (m->windowTitle().isEmpty() ? m->objectName() : m->windowTitle());
      QMetaObject::invokeMethod(m, "close", Qt::QueuedConnection);
    });
    timer_.start();
  }
  QStringList closed;

 private:
  QPointer<QWidget> window_;
  QTimer timer_;
};

// How a row's window makes each of its pages current, as the user does, when no tab does it: the
// page's name and the step.
using PageSteps = std::vector<std::pair<QString, std::function<void(QWidget* window)>>>;

class WindowTable;

struct Row {
  const char* name;
  // Opens the window and hands it to `check`; a modal window is checked while it shows.
  std::function<void(WindowTable& t, const std::function<void(QWidget*)>& check)> open;
  // Made current by something other than a tab (a list of choices): each page's step.
  std::function<PageSteps(QWidget* window)> pages = {};
  // The largest number the window's rules take in its inputs (a discount up to the subtotal).
  double most = 1e15;
  // Why the window takes no typing at all (a list, a preview); any other row that types into no
  // input fails.
  const char* typesNothing = nullptr;
  // Whether the window can be opened again in the same run (a log-in's dialogs cannot).
  bool again = true;
};

const std::vector<Row>& Rows();

class WindowTable : public DeskTest, public ::testing::WithParamInterface<size_t> {
 public:
  void SetUp() override {
    DeskTest::SetUp();
    makeFolder();
    roadsteps::copyReports(prog());
  }

  // The host with the demo user, once a run: a window opened again comes from the host already up.
  void host() {
    if (!mainWindow()) startAsDemo(QSize(1024, 768));
  }
  void startHostOnly() { startHost(); }
  QSqlDatabase& dbHandle() { return database(); }
  vx::TModuleInterface* registry() const { return reg.get(); }
  QMainWindow* mainWindowOf() const { return mainWindow(); }
  QString progFolder() const { return prog(); }
  using DeskTest::waitFor;
  // The system account (bound to no company) and a second company: its log-in asks which one.
  void systemAccountAndTwoCompanies() {
    makeFolder(QStringLiteral("SEGREDO"));
    exec(QStringLiteral("INSERT INTO EMITENTE (CD_EMP, NM_RAZ, NM_FNT) VALUES (2, 'SEGUNDA EMPRESA & CIA', 'SEGUNDA')"));
  }
  // A user whose password must be changed at the log-in.
  void userToChangePassword() { addUser(20, QStringLiteral("NOVO"), QStringLiteral("SENHA1"), QStringLiteral("S")); }

  // ---- what a user does
  static QAbstractButton* button(QWidget* window, const QString& caption) { return roadsteps::button(window, caption); }
  static void click(QWidget* window, const QString& caption) { roadsteps::click(window, caption); }
  QAction* menuItem(const QString& top, const QString& item) { return roadsteps::menuItem(mainWindow(), top, item); }
  shared::TFrmViz_Master* list(const char* module) const {
    return qobject_cast<shared::TFrmViz_Master*>(reg->ModuleByName(module)->deskframe());
  }
  shared::TFrmViz_Master* openList(const char* module, const char* menu, const char* item) {
    QAction* a = menuItem(QString::fromUtf8(menu), QString::fromUtf8(item));
    EXPECT_TRUE(a) << item;
    if (!a) return nullptr;
    a->trigger();
    shared::TFrmViz_Master* l = list(module);
    EXPECT_TRUE(l) << module;
    if (l) {
      EXPECT_TRUE(waitFor([&] { return l->MainDS()->Active() && l->DBGrd->model()->rowCount() > 0; }));
    }
    return l;
  }
  // A record window of a list, opened by one of the list's buttons.
  QWidget* record(shared::TFrmViz_Master* l, const QString& caption) {
    if (!l) return nullptr;
    EXPECT_TRUE(waitFor([&] { return button(l, caption) != nullptr; })) << caption.toStdString();
    click(l, caption);
    QWidget* w = nullptr;
    EXPECT_TRUE(waitFor([&] { return (w = l->FChildForm.data()) != nullptr; })) << caption.toStdString();
    return w;
  }
  // The list's row of the key.
  static void choose(shared::TFrmViz_Master* l, const char* key, const QVariant& value) {
    ASSERT_TRUE(l->MainDS()->Locate({QString::fromLatin1(key)}, {value}, false, false));
    QCoreApplication::processEvents();
  }
  // A modal window opened by `trigger`, found by its object name or the start of its title, checked while it shows
  // (once a window over it named in `dismiss` is closed, as the user closes it first), then closed.
  static void modal(const QString& name, const std::function<void()>& trigger,
                    const std::function<void(QWidget*)>& check, const QStringList& dismiss = {}) {
    bool ran = false;
    QTimer watch;
    watch.setInterval(25);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (ran) {
        // What the trigger still holds open (the window under the one checked) closes too.
        if (QWidget* m = QApplication::activeModalWidget(); m && !qobject_cast<QMessageBox*>(m)) m->close();
        return;
      }
      for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && (dismiss.contains(t->objectName()) || dismiss.contains(t->windowTitle()))) {
          t->close();
          return;
        }
      for (QWidget* m : QApplication::topLevelWidgets())
        if (m->isVisible() && m->isEnabled() && (m->objectName() == name || m->windowTitle().startsWith(name)) &&
            QApplication::activeModalWidget() == m) {
          ran = true;
          QPointer<QWidget> held = m;  // (a command the check gave may have closed it already)
          check(m);
          if (held) held->close();
          return;
        }
    });
    watch.start();
    trigger();
    EXPECT_TRUE(waitFor([&] { return ran; })) << "no window " << name.toStdString();
  }

  // The repository's report of the description: its folder chosen, the report taken with Enter.
  QWidget* reportFilters(const QString& description) {
    click(mainWindow(), "Relatórios");
    auto* repository = qobject_cast<shared::TFrmBase*>(reg->ModuleByName("Reports")->deskframe());
    EXPECT_TRUE(repository);
    if (!repository) return nullptr;
    auto* tree = repository->findChild<QTreeWidget*>("TreeView1");
    QString folder;
    for (const vx::TReportRec& r : reg->Reports)
      if (r.Description == description) folder = r.Tree;
    // The folder by its path: two folders can share a name under different parents.
    QTreeWidgetItem* item = nullptr;
    for (const QString& step : folder.split(QLatin1Char('\\'))) {
      QTreeWidgetItem* next = nullptr;
      const int n = item ? item->childCount() : tree->topLevelItemCount();
      for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* c = item ? item->child(i) : tree->topLevelItem(i);
        if (c->text(0) == step) next = c;
      }
      item = next;
      if (!item) break;
      item->setExpanded(true);
    }
    EXPECT_TRUE(item) << folder.toStdString();
    if (!item) return nullptr;
    const QList<QTreeWidgetItem*> folders = {item};
    pk::qttest::activate(tree);
    tree->scrollToItem(folders.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(folders.first()).center());
    QAbstractItemView* reports = nullptr;
    QModelIndex chosen;
    EXPECT_TRUE(waitFor([&] {
      for (QAbstractItemView* v : repository->findChildren<QAbstractItemView*>())
        if (v != tree && !qobject_cast<QHeaderView*>(v) && v->isVisible())
          for (int r = 0; r < v->model()->rowCount(); ++r)
            if (v->model()->index(r, 0).data().toString() == description) {
              reports = v;
              chosen = v->model()->index(r, 0);
            }
      return reports != nullptr;
    })) << description.toStdString();
    if (!reports) return nullptr;
    QTest::mouseClick(reports->viewport(), Qt::LeftButton, {}, reports->visualRect(chosen).center());
    QTest::keyClick(reports, Qt::Key_Return);
    QWidget* filters = nullptr;
    EXPECT_TRUE(waitFor([&] { return (filters = repository->FChildForm.data()) != nullptr; }));
    return filters;
  }

  // ---- the issuing program's windows, on a new note typed by hand
  // (`origin`: the type and code of what the note is of, as the program is started for it)
  std::unique_ptr<taxslip::TFrmPrincipal> taxslipWindow(const QString& type = QStringLiteral("M"), int origin = 0) {
    auto w = roadsteps::noteWindow(prog(), params(), type, origin);
    w->show();
    return w;
  }

  // Clicks the tab with the caption, of any tab bar of the window; false when none shows it.
  static bool tab(QWidget* window, const QString& caption) {
    for (QTabBar* b : window->findChildren<QTabBar*>())
      for (int i = 0; i < b->count(); ++i)
        if (b->isVisible() && b->isTabVisible(i) && plain(b->tabText(i)) == caption) {
          pk::qttest::activate(b);
          QTest::mouseClick(b, Qt::LeftButton, {}, b->tabRect(i).center());
          return b->currentIndex() == i;
        }
    return false;
  }
  // Types into the main window's search box and waits until the search has ended.
  void searchFor(const QString& text) {
    auto* box = mainWindow()->findChild<QLineEdit*>("EdtPesquisa");
    ASSERT_TRUE(box);
    pk::qttest::activate(box);
    QTest::mouseClick(box, Qt::LeftButton);
    const int before = reg->SearchID();
    QTest::keyClicks(box, text);
    ASSERT_TRUE(waitFor([&] { return reg->SearchID() > before && !reg->Searching(); })) << "the search did not end";
  }

  // ---- the checks
  // Every page of the window at its size, made smaller and made larger.
  void checkWindow(QWidget* window, const Row& row) {
    ASSERT_TRUE(window) << row.name;
    QWidget* frame = window->parentWidget() && qobject_cast<QMdiSubWindow*>(window->parentWidget())
                         ? window->parentWidget()
                         : window;
    QCoreApplication::processEvents();
    const QSize size = frame->size();
    const std::pair<const char*, QSize> sizes[] = {
        {"no tamanho de abertura", size},
        {"menor", QSize(size.width() * 3 / 4, size.height() * 3 / 4)},
        {"maior", QSize(size.width() * 5 / 4, size.height() * 5 / 4)}};
    Unexpected others(window);
    for (const auto& [sizeName, s] : sizes) {
      FTyping = s == size;
      frame->resize(s);
      QCoreApplication::processEvents();
      const QString at = QStringLiteral("%1 %2 (%3x%4)").arg(QLatin1String(row.name), QLatin1String(sizeName))
                             .arg(window->width()).arg(window->height());
      if (row.pages) {
        for (const auto& [page, step] : row.pages(window)) {
          step(window);
          QCoreApplication::processEvents();
          checkInputs(window, at + QStringLiteral(", página \"%1\"").arg(page));
        }
      } else {
        std::set<QTabBar*> walked;
        walkTabs(window, at, walked);
      }
      pk::qttest::saveShot(window, QStringLiteral("janela-%1-%2.png").arg(QLatin1String(row.name), QLatin1String(sizeName)));
    }
  }

  // Each tab of each tab bar shown, clicked; the tab bars its page shows, in turn.
  // (`leaf`, where given, checks each page in place of checkInputs.)
  void walkTabs(QWidget* window, const QString& at, std::set<QTabBar*>& walked,
                const std::function<void(const QString& at)>& leaf = {}) {
    QTabBar* bar = nullptr;
    for (QTabBar* b : window->findChildren<QTabBar*>())
      if (!walked.count(b) && b->isVisibleTo(window) && b->count() > 1) {
        bar = b;
        break;
      }
    if (!bar) {
      if (leaf) leaf(at);
      else checkInputs(window, at);
      return;
    }
    walked.insert(bar);
    for (int i = 0; i < bar->count(); ++i) {
      if (!bar->isTabVisible(i) || !bar->isTabEnabled(i)) continue;
      pk::qttest::activate(bar);
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
      QCoreApplication::processEvents();
      EXPECT_EQ(bar->currentIndex(), i) << at.toStdString() << ": the click on tab \"" << bar->tabText(i).toStdString()
                                        << "\" did not make it current";
      std::set<QTabBar*> inner = walked;
      walkTabs(window, at + QStringLiteral(", página \"%1\"").arg(plain(bar->tabText(i))), inner, leaf);
    }
  }

  void checkInputs(QWidget* window, const QString& at) {
    QList<QPointer<QWidget>> inputs;
    for (QWidget* w : window->findChildren<QWidget*>())
      if (isInput(w) && w->isVisibleTo(window) && !inList(w, window)) inputs << w;
    for (const QPointer<QWidget>& input : inputs) {
      if (!input || !input->isVisibleTo(window)) continue;
      const QString where = at + QStringLiteral(": ") + describe(input);
      QScrollArea* area = scrollAreaOf(input, window);
      // Scrolled into view, as the user scrolls to it.
      if (area) area->ensureWidgetVisible(input);
      QWidget* page = area ? area->widget() : pageOf(input, window);
      // Inside its page and not cut by what holds it.
      const QRect inPage(input->mapTo(page, QPoint(0, 0)), input->size());
      const QRect inWindow(input->mapTo(window, QPoint(0, 0)), input->size());
      QRect seen = inWindow & window->rect();
      for (QWidget* p = input->parentWidget(); p && p != window; p = p->parentWidget())
        seen &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
      const bool whole = page->rect().contains(inPage) && (area ? true : seen == inWindow);
      EXPECT_TRUE(whole) << where.toStdString() << " at " << inPage.x() << "," << inPage.y() << " " << inPage.width()
                         << "x" << inPage.height() << " is not whole inside its page of " << page->width() << "x"
                         << page->height();
      // Of a usable size.
      if (isMemo(input)) {
        const int lines = input->fontMetrics().lineSpacing() * 3;
        EXPECT_GE(input->height(), lines) << where.toStdString() << ": not three lines tall";
        EXPECT_GE(input->width(), page->width() / 4) << where.toStdString() << ": narrower than a quarter of its page ("
                                                     << page->width() << ")";
      } else {
        EXPECT_GE(input->height(), input->minimumSizeHint().height()) << where.toStdString() << ": lower than its text";
        if (auto* c = qobject_cast<QComboBox*>(input)) {
          // A choice list shows its choice whole.
          QStyleOptionComboBox o;
          o.initFrom(c);
          o.editable = c->isEditable();
          o.frame = c->hasFrame();
          const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
          EXPECT_GE(field.width(), c->fontMetrics().horizontalAdvance(c->currentText()))
              << where.toStdString() << ": cuts its choice \"" << c->currentText().toStdString() << "\"";
        } else {
          EXPECT_GE(input->width(), input->minimumSizeHint().width()) << where.toStdString() << ": narrower than it can be";
        }
      }
      // The values typed as people type them, once an input (each size checks only where it lies).
      if (whole && takesTyping(input) && FTyping) {
        const Kind k = kindOf(input);
        if (FTyped.insert({input.data(), k.signature()}).second) {
          FKinds[k.name()]++;
          if (k.kind == Kind::Other) typeInto(window, input, where);
          else typeValues(window, input, k, where);
        }
      }
    }
  }

  // A click at the input's middle, then a key: the input shows it.
  static void typeInto(QWidget* window, QWidget* input, const QString& where) {
    // A list the last input opened closes first, as the user's Escape would.
    for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i) {
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
      QCoreApplication::processEvents();
    }
    pk::qttest::activate(window);
    const QPoint middle = input->rect().center();
    QWidget* target = input->childAt(middle);
    if (!target) target = input;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(input, middle));
    QCoreApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != input && !input->isAncestorOf(focus))) {
      ADD_FAILURE() << where.toStdString() << ": the click left the focus in "
                    << (focus ? describe(focus).toStdString() : std::string("nothing"));
      return;
    }
    const QString before = shown(input);
    int typed = 0;
    for (const char* key : {"5", "7"}) {
      QTest::keyClicks(focus, QLatin1String(key));
      QCoreApplication::processEvents();
      ++typed;
      if (shown(input) != before) {
        // Taken back, as the user undoes a key typed by mistake: the field is left as it was (a date
        // left half typed would be refused on leaving it).
        for (; typed > 0 && QApplication::focusWidget() == focus; --typed)
          QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        return;
      }
    }
    ADD_FAILURE() << where.toStdString() << ": typed 5 and 7 after a click, still shows \"" << before.toStdString()
                  << "\"";
  }

  // ---- the values typed as people type them
  // What an input holds, told by its field (its type, decimals and edit mask) or by its editor.
  struct Kind {
    enum Is { Text, Memo, Number, Masked, Date, Combo, Other } kind = Other;
    QString label;                  // how a refusal names it
    QString column;                 // the column it writes, where it writes one
    QPointer<vx::TDataSetIntf> ds;  // the data set of the field, and its index
    int field = -1;
    int decimals = -1;              // a number's decimals kept (-1: any)
    bool integer = false;
    QString editMask;               // a masked number's mask, in the field definitions' syntax
    pk::data::DateUse use = pk::data::DateUse::Value;
    bool withTime = false;          // a date that keeps a time of day, typed after it
    QString dateFormat;             // how the field shows a date (empty: dd/mm/yyyy, and hh:nn with a time)
    QPointer<QAbstractSpinBox> spin;
    bool asTyped = false;      // a number shown as typed (a search's value)
    bool validated = false;    // a dialog's box of whole numbers: left empty, it stays empty
    bool readTyping = false;   // read as it is typed: left, it shows what it asks for (the main window's search)
    QString name() const {
      static const char* names[] = {"texto", "memo", "número", "máscara", "data", "lista editável", "outro"};
      return QString::fromUtf8(names[kind]);
    }
    QString signature() const {
      // (a value box typed as a CPF/CNPJ, a telephone or a CEP is typed so once more)
      return name() + u'|' + editMask + (withTime ? QStringLiteral("|hora") : QString()) + u'|' +
             QString::number(int(pk::format::numberKindOf(column)));
    }
  };

  static QLineEdit* lineOf(QWidget* input) {
    if (auto* e = qobject_cast<QLineEdit*>(input)) return e;
    if (auto* c = qobject_cast<QComboBox*>(input)) return c->lineEdit();
    if (qobject_cast<QAbstractSpinBox*>(input)) return input->findChild<QLineEdit*>();
    return nullptr;
  }
  // The caption of the label left of `w` in its form or grid, or its accessible name.
  static QString captionOf(QWidget* w) {
    if (const QString label = vx::LabelOf(w); !label.isEmpty()) return label;
    for (QLabel* l : w->window()->findChildren<QLabel*>())
      if (l->buddy() == w) return plain(l->text()).remove(QRegularExpression(QStringLiteral(":$")));
    return w->objectName();
  }

  static Kind kindOf(QWidget* input) {
    Kind k;
    if (qobject_cast<QPlainTextEdit*>(input) || qobject_cast<QTextEdit*>(input)) {
      k.kind = Kind::Memo;
      return k;
    }
    if (auto* c = qobject_cast<QComboBox*>(input)) {
      if (c->isEditable() && c->count() > 0) k.kind = Kind::Combo;
      return k;
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(input)) {
      auto* d = qobject_cast<QDoubleSpinBox*>(spin);
      auto* i = qobject_cast<QSpinBox*>(spin);
      if (!d && !i) return k;
      k.kind = Kind::Number;
      k.spin = spin;
      k.label = captionOf(spin);
      k.decimals = d ? d->decimals() : 0;
      k.integer = !d;
      return k;
    }
    auto* line = qobject_cast<QLineEdit*>(input);
    if (!line) return k;
    if (qobject_cast<vx::TDateEdit*>(input)) {
      k.kind = Kind::Date;
      k.use = pk::data::DateUse::Search;
      k.label = captionOf(input);
      return k;
    }
    shared::TFrmPesquisa* search = nullptr;
    for (QWidget* p = input; p && !search; p = p->parentWidget()) search = qobject_cast<shared::TFrmPesquisa*>(p);
    if (search && input->objectName().startsWith(QLatin1String("EValor"))) {
      // A list's custom search: its value box takes what the field chosen holds.
      // (the field chosen, of the list the search is of)
      std::optional<vx::TFieldInfo> f;
      const int row = search->LstCampos->currentRow();
      for (QWidget* w : QApplication::allWidgets())
        if (auto* list = qobject_cast<shared::TFrmViz_Master*>(w);
            list && list->FChildForm.data() == search && row >= 0 && row < search->LstFields().size())
          if (const int i = list->MainDS()->FindField(search->LstFields().at(row)); i >= 0) f = list->MainDS()->Field(i);
      if (!f) return k;
      k.label = f->Label();
      k.column = f->FieldName();
      if (f->Kind() == vx::TFieldKind::Date) {
        k.kind = Kind::Date;
        k.use = pk::data::DateUse::Search;
      } else if (f->IsNumeric()) {
        k.kind = Kind::Number;
        k.asTyped = true;
        k.decimals = pk::data::typedDecimals(f->Data());
        k.integer = f->Kind() == vx::TFieldKind::Integer;
      } else if (line->inputMask().isEmpty()) {
        k.kind = Kind::Text;
      } else if (pk::format::numberKindOf(k.column) != pk::format::NumberKind::None) {
        k.kind = Kind::Masked;
        k.editMask = f->EditMask();
      }
      return k;
    }
    if (input->objectName() == QLatin1String("EdtPesquisa") && qobject_cast<QMainWindow*>(input->window())) {
      k.kind = Kind::Text;
      k.readTyping = true;
      return k;
    }
    if (vx::TakesWholeNumber(line) || qobject_cast<const QIntValidator*>(line->validator())) {
      // A number box of a dialog (a search's "De:", a report's whole-number filter): whole numbers,
      // shown as typed.
      k.kind = Kind::Number;
      k.integer = true;
      k.asTyped = true;
      k.decimals = 0;
      k.validated = true;
      k.label = captionOf(input);
      return k;
    }
    vx::TDataSetIntf* ds = nullptr;
    QString column, label;
    if (auto* campo = dynamic_cast<taxslip::TCampo*>(input)) {
      ds = campo->DataSet();
      column = campo->Campo();
      label = campo->Rotulo();
    } else if (auto* link = dynamic_cast<vx::TFieldLink*>(input)) {
      ds = link->DataSet();
      column = link->DataField();
      // (a value refused is named as the window labels its control, else by its field)
      label = vx::LabelOf(input);
      if (const std::optional<vx::TFieldInfo> f = link->Field(); f && label.isEmpty()) label = f->Label();
    }
    const int field = ds ? ds->FindField(column) : -1;
    if (field < 0) {
      // A line edit of no field: its own text, unless a mask shapes it.
      if (line->inputMask().isEmpty() && line->echoMode() == QLineEdit::Normal) k.kind = Kind::Text;
      return k;
    }
    // Codes of a register look their row up as they are typed (their own tests type them).
    static const QStringList codes = {QStringLiteral("CD_CLI"), QStringLiteral("CD_PRD"), QStringLiteral("CD_FNC"),
                                      QStringLiteral("CD_FNC_DGN"), QStringLiteral("CD_CID"), QStringLiteral("CD_TOM")};
    if (codes.contains(column)) return k;
    const vx::TFieldInfo f = ds->Field(field);
    k.ds = ds;
    k.field = field;
    k.column = column;
    k.label = label;
    if (f.IsDate() && !line->inputMask().isEmpty()) {
      k.kind = Kind::Date;
      k.withTime = f.Kind() == vx::TFieldKind::DateTime;
      k.dateFormat = f.DisplayFormat();
    } else if (f.IsNumeric() && line->inputMask().isEmpty()) {
      k.kind = Kind::Number;
      k.decimals = pk::data::typedDecimals(f.Data());
      k.integer = f.Kind() == vx::TFieldKind::Integer;
    } else if (!line->inputMask().isEmpty() && pk::format::numberKindOf(column) != pk::format::NumberKind::None) {
      k.kind = Kind::Masked;
      k.editMask = f.EditMask();
    } else if (line->inputMask().isEmpty() && !f.IsNumeric() && !f.IsDate()) {
      k.kind = Kind::Text;
    }
    return k;
  }

  // What a user does.
  static void key(Qt::Key k, Qt::KeyboardModifiers m = {}) {
    if (QWidget* f = QApplication::focusWidget()) QTest::keyClick(f, k, m);
  }
  static void type(const QString& text) {
    for (QChar c : text) {
      QWidget* f = QApplication::focusWidget();
      if (!f) return;
      if (c == u'\n') {
        QTest::keyClick(f, Qt::Key_Return);
      } else if (c.unicode() < 128) {
        QTest::keyClicks(f, QString(c));
      } else {
        // A letter of the keyboard's layout beyond ASCII ("ã"): the key sends its text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(f, &press);
        QCoreApplication::sendEvent(f, &release);
      }
    }
  }
  static bool focused(QWidget* input) {
    QWidget* f = QApplication::focusWidget();
    return f && (f == input || input->isAncestorOf(f));
  }
  // A click into the input at `x` of its width (0.5 its middle, 1 past its end), from outside it.
  static bool clickInto(QWidget* window, QWidget* input, double x) {
    for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i) {
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
      QCoreApplication::processEvents();
    }
    pk::qttest::activate(window);
    QWidget* target = input;
    if (auto* p = qobject_cast<QAbstractScrollArea*>(input)) target = p->viewport();
    else if (QLineEdit* l = lineOf(input)) target = l;
    const QRect r = target->rect();
    const QPoint at(x >= 1 ? r.right() - 3 : int(r.width() * x), x >= 1 ? r.bottom() - 3 : r.center().y());
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    (void)QTest::qWaitFor([&] { return focused(input); }, 2000);
    QCoreApplication::processEvents();
    return focused(input);
  }
  // A click on the place of the input's text at `position` (a date's month), from outside it.
  static bool clickAtText(QWidget* window, QWidget* input, int position) {
    QLineEdit* line = lineOf(input);
    if (!line) return false;
    pk::qttest::activate(window);
    int x = -1;
    for (int i = 0; i < line->width() && x < 0; ++i)
      if (line->cursorPositionAt(QPoint(i, line->height() / 2)) == position) x = i;
    if (x < 0) return false;
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
    (void)QTest::qWaitFor([&] { return focused(input); }, 2000);
    QCoreApplication::processEvents();
    return focused(input);
  }
  // The focus brought to the input by Tab from the one before it (Shift+Tab from the one after, where
  // the one before takes Tab itself); false where Tab does not reach it.
  static bool tabInto(QWidget* window, QWidget* input) {
    auto takesTab = [&](QWidget* c) {
      return c && c != input && c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) &&
             c->window() == input->window() && !input->isAncestorOf(c) && !c->isAncestorOf(input);
    };
    auto keepsTab = [](QWidget* c) {
      auto* view = qobject_cast<QAbstractItemView*>(c);
      auto* plainMemo = qobject_cast<QPlainTextEdit*>(c);
      auto* rich = qobject_cast<QTextEdit*>(c);
      return (plainMemo && !plainMemo->tabChangesFocus()) || (rich && !rich->tabChangesFocus()) ||
             (view && view->tabKeyNavigation());
    };
    QWidget* before = input->previousInFocusChain();
    while (before != input && !takesTab(before)) before = before->previousInFocusChain();
    QWidget* after = input->nextInFocusChain();
    while (after != input && !takesTab(after)) after = after->nextInFocusChain();
    pk::qttest::activate(window);
    if (before != input && !keepsTab(before)) {
      before->setFocus(Qt::OtherFocusReason);
      key(Qt::Key_Tab);
    } else if (after != input) {
      after->setFocus(Qt::OtherFocusReason);
      key(Qt::Key_Backtab);
    }
    QCoreApplication::processEvents();
    return focused(input);
  }
  // Leaves the input as the user goes on to the next one (Tab); false for a memo that keeps Tab.
  static bool leave(QWidget* input) {
    if (auto* m = qobject_cast<QPlainTextEdit*>(input); m && !m->tabChangesFocus()) return false;
    if (auto* m = qobject_cast<QTextEdit*>(input); m && !m->tabChangesFocus()) return false;
    if (focused(input)) key(Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return true;
  }
  // The caret of the input's editor.
  static int caret(QWidget* input) {
    if (auto* m = qobject_cast<QPlainTextEdit*>(input)) return m->textCursor().position();
    if (auto* m = qobject_cast<QTextEdit*>(input)) return m->textCursor().position();
    QLineEdit* l = lineOf(input);
    return l ? l->cursorPosition() : 0;
  }
  static bool selectedWhole(QWidget* input) {
    if (auto* m = qobject_cast<QPlainTextEdit*>(input))
      return m->toPlainText().isEmpty() || m->textCursor().selectedText().size() == m->toPlainText().size();
    if (auto* m = qobject_cast<QTextEdit*>(input))
      return m->toPlainText().isEmpty() || m->textCursor().selectedText().size() == m->toPlainText().size();
    QLineEdit* l = lineOf(input);
    return l && (l->text().isEmpty() || l->selectedText() == l->text());
  }
  // The text typed into `before` at the caret (over the selection, when the editor selects it whole),
  // as far as a line edit's length lets it in.
  static QString typedAt(QWidget* input, const QString& before, int at, bool whole, const QString& typed) {
    if (whole) return typed;
    QString room = typed;
    if (QLineEdit* l = lineOf(input); l && l->inputMask().isEmpty())
      room = typed.left(std::max<qsizetype>(0, l->maxLength() - before.size()));
    return before.left(at) + room + before.mid(at);
  }

  // The number typed into a number input, as it then shows it; or the words that refuse it.
  struct Outcome {
    Outcome(QString s, QString r = {}, QString a = {}) : shown(std::move(s)), refusal(std::move(r)), also(std::move(a)) {}
    QString shown;
    QString refusal;
    QString also;  // another way it may show it (a CPF typed bare, shown bare or with its punctuation)
    // What the field's notice says (a number pasted that it does not take); checked where `paste` is.
    QString notice;
    bool paste = false;
    // How a refusal told where it is used quotes it (a date half typed, with its blanks).
    QString quoted;
  };
  static inline const QString kToldWhereUsed = QStringLiteral("(told where it is used)");
  static Outcome numberOutcome(const Kind& k, const QString& typedText) {
    // (a spin box keeps what was typed between its prefix and its unit)
    QString typed = typedText;
    const QString prefix = k.spin ? k.spin->property("prefix").toString() : QString();
    const QString suffix = k.spin ? k.spin->property("suffix").toString() : QString();
    if (!prefix.isEmpty() && typed.startsWith(prefix)) typed.remove(0, prefix.size());
    if (!suffix.isEmpty() && typed.endsWith(suffix)) typed.chop(suffix.size());
    const pk::format::TypedNumber n = pk::format::readTypedNumber(typed, k.integer ? 0 : k.decimals);
    if (n.reading == pk::format::TypedNumber::TooManyDecimals)
      return {prefix + typed + suffix, k.integer ? pk::data::invalidValueMessage(k.label, typed, QMetaType::Int)
                                                 : pk::data::moreDecimalsMessage(k.label, typed, k.decimals)};
    if (k.asTyped) return {typed, {}};
    if (k.spin) {
      auto* d = qobject_cast<QDoubleSpinBox*>(k.spin);
      const auto text = [d](double v) { return d ? d->textFromValue(v) : QString::number(qRound(v)); };
      const double least = k.spin->property("minimum").toDouble(), most = k.spin->property("maximum").toDouble();
      // Past its range: refused, kept as typed.
      if (n.ok() && (n.value < least || n.value > most))
        return {prefix + typed + suffix,
                pk::data::typedNumberRefusal(k.label, typed, k.integer ? 0 : k.decimals, least, most, text)};
      return {prefix + text(n.value) + suffix, {}};
    }
    return {pk::format::formatValue(k.integer ? QVariant(qRound64(n.value)) : QVariant(n.value),
                                    k.ds->Field(k.field).DisplayFormat()),
            {}};
  }
  static Outcome dateOutcome(const Kind& k, const QString& digits) {
    // The digits in the places of "__/__/____ __:__", as the field shows them (a part typed alone
    // leaves the rest blank).
    QString shownTyped = k.withTime ? QStringLiteral("__/__/____ __:__") : QStringLiteral("__/__/____");
    for (int i = 0, at = 0; i < digits.size() && at < shownTyped.size(); ++at)
      if (shownTyped[at] == u'_') shownTyped[at] = digits[i++];
    const QString text = QString(shownTyped).remove(u'_');
    const pk::data::TypedDate d = pk::data::readTypedDate(shownTyped, k.label, k.withTime, k.use);
    if (!d.refusal.isEmpty()) {
      Outcome refused{text, d.refusal};
      refused.quoted = shownTyped;
      return refused;
    }
    const QString& fs = pk::format::defaultFormatSettings().shortDate;
    const QString format = !k.dateFormat.isEmpty() ? k.dateFormat : k.withTime ? fs + QStringLiteral(" hh:nn") : fs;
    return {pk::format::formatDateTime(format, d.value), {}};
  }
  static Outcome maskedOutcome(const Kind& k, const QString& value) {
    return {pk::format::maskedNumber(k.column, value), {}};
  }
  // A number pasted as people copy it into the input of a CPF/CNPJ, telephone or CEP column showing
  // `before`: what the one reading of such numbers takes of it (`shownAs` shows that), or the notice
  // refusing it, the input showing what it showed.
  static Outcome pastedOutcome(const Kind& k, const QString& before, const QString& pasted,
                               const std::function<Outcome(const QString&)>& shownAs) {
    const pk::format::NumberKind kind = pk::format::numberKindOf(k.column);
    const pk::format::TypedDigits d = pk::format::readTypedDigits(kind, pasted);
    // (refused, it shows what it showed, its field's mask on it once left)
    Outcome out = d.reading == pk::format::TypedDigits::Fits ? shownAs(d.value)
                                                             : Outcome{before, {}, pk::format::maskedNumber(k.column, before)};
    out.paste = true;
    if (d.reading == pk::format::TypedDigits::TooMany)
      out.notice = QStringLiteral("O campo \"%1\" aceita no máximo %2 dígitos: \"%3\" passaria disso e ficou de fora.")
                       .arg(k.label)
                       .arg(pk::format::mostDigits(kind))
                       .arg(pasted);
    return out;
  }
  // What people paste into such an input: the number with "+55" (a telephone), with blanks, with
  // parentheses, and one digit more than it has.
  static QStringList pastes(const Kind& k) {
    switch (pk::format::numberKindOf(k.column)) {
      case pk::format::NumberKind::Phone:
        return {QStringLiteral("+55 41 98888-7777"), QStringLiteral("41 3333 4444"), QStringLiteral("(41) 98888-7777"),
                QStringLiteral("419888877771")};
      case pk::format::NumberKind::CpfCnpj:
        return {QStringLiteral("529 982 247 25"), QStringLiteral("(11.222.333/0001-81)"), QStringLiteral("112223330001811")};
      case pk::format::NumberKind::PostalCode:
        return {QStringLiteral("80010 000"), QStringLiteral("(80010-000)"), QStringLiteral("800100001")};
      case pk::format::NumberKind::None:
        break;
    }
    return {};
  }
  // The characters of what a masked input or a date shows, without its punctuation.
  static QString bare(const QString& shown) {
    QString out;
    for (QChar c : shown)
      if (c.isLetterOrNumber()) out += c;
    return out;
  }

  // After the input was left: it shows `expected`, and a refusal was told in the words expected (the
  // input keeping what was typed), or none was.
  void expectShown(QWidget* input, const Kind& k, const Outcome& expected, const QString& gesture,
                   const QString& where) {
    auto& boxes = *FBoxes;
    if (!expected.refusal.isEmpty() && expected.refusal != kToldWhereUsed)
      (void)QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 5000);
    else QCoreApplication::processEvents();
    QString now = k.kind == Kind::Combo ? static_cast<QComboBox*>(input)->currentText() : shown(input);
    if (k.kind == Kind::Masked && expected.shown.isEmpty()) now = bare(now);  // (an empty mask shows its literals)
    if (!expected.also.isEmpty() && now == expected.also) now = expected.shown;
    // (a number shows with what the window puts around it: "2,00%", "1,0 mm")
    if (k.kind == Kind::Number && !k.spin && now != expected.shown)
      now.remove(QRegularExpression(QStringLiteral("[^0-9.,-]")));
    EXPECT_EQ(now, expected.shown) << where.toStdString() << " (" << k.name().toStdString() << "), "
                                   << gesture.toStdString();
    if (expected.paste) {
      QStringList told;
      for (QLabel* l : input->window()->findChildren<QLabel*>(QStringLiteral("AvisoCaracteres")))
        if (l->isVisible()) told << l->text();
      EXPECT_EQ(told, expected.notice.isEmpty() ? QStringList() : QStringList{expected.notice})
          << where.toStdString() << ", " << gesture.toStdString();
    }
    if (expected.refusal == kToldWhereUsed) {
      // (a search's date is refused where it is used, naming what the window calls it: here it stays as typed)
      for (const QString& t : boxes.texts())
        EXPECT_TRUE(expected.quoted.isEmpty() ? t.contains(expected.shown) && t.contains(QStringLiteral("não existe"))
                                              : t.contains(u'"' + expected.quoted + u'"') &&
                                                    t.contains(QStringLiteral("não é um valor válido")))
            << where.toStdString() << ", " << gesture.toStdString() << ": " << t.toStdString();
    } else if (expected.refusal.isEmpty()) {
      EXPECT_TRUE(boxes.isEmpty()) << where.toStdString() << ", " << gesture.toStdString() << ": "
                                   << boxes.texts().join(" | ").toStdString();
    } else {
      EXPECT_EQ(boxes.texts().join(" | "), expected.refusal) << where.toStdString() << ", " << gesture.toStdString();
    }
    boxes.clear();
  }

  // Each gesture people use, by the kind of the input, and what it shows after it is left; the input
  // then typed back to what it held.
  void typeValues(QWidget* window, QWidget* input, const Kind& k, const QString& where) {
    QPointer<QWidget> guard = input;
    auto& boxes = *FBoxes;
    // (the focus the last input's Tab brought here goes on: a field may show another text while typed into)
    if (focused(input)) leave(input);
    boxes.clear();
    const QString original = k.kind == Kind::Combo ? static_cast<QComboBox*>(input)->currentText() : shown(input);
    int gestures = 0;
    // One gesture: how the input is reached, then the keys; what it shows when left.
    auto run = [&](const QString& gesture, const std::function<bool()>& reach, const std::function<Outcome()>& keys) {
      if (!guard || HasFatalFailure()) return;
      if (!reach()) {
        // (Tab reaches an input only from one that goes on to it: the one before may be read-only)
        if (gesture.startsWith(QLatin1String("Tab"))) ++FNotByTab;
        else ADD_FAILURE() << where.toStdString() << ", " << gesture.toStdString() << ": the input was not reached";
        return;
      }
      const Outcome expected = keys();
      ++gestures;
      if (!guard) return;
      if (k.readTyping) {
        expectShown(input, k, expected, gesture, where);
        leave(input);
        return;
      }
      leave(input);  // (a memo that takes Tab itself is read where it is)
      if (guard) expectShown(input, k, expected, gesture, where);
    };
    auto click = [&](double x) { return [&, x] { return clickInto(window, input, x); }; };
    auto ctrlA = [&] { return clickInto(window, input, 0.5) && (key(Qt::Key_A, Qt::ControlModifier), true); };
    auto byTab = [&] { return tabInto(window, input); };
    // Typed where the input puts it: over a whole selection, or at the caret.
    auto typeHere = [&](const QString& typed, const std::function<Outcome(const QString&)>& reading) {
      return [&, typed, reading] {
        const QString before = k.kind == Kind::Combo ? static_cast<QComboBox*>(input)->currentText() : shown(input);
        const int at = caret(input);
        const bool whole = selectedWhole(input) && !(lineOf(input) && lineOf(input)->selectedText().isEmpty() &&
                                                     !before.isEmpty());
        type(typed);
        return reading(typedAt(input, before, at, whole, typed));
      };
    };
    // One character corrected in the middle: End, Left `back` times, BackSpace and `c`.
    auto correct = [&](int back, QChar c, const std::function<Outcome(const QString&, int)>& reading) {
      return [&, back, c, reading] {
        if (qobject_cast<QPlainTextEdit*>(input) || qobject_cast<QTextEdit*>(input)) key(Qt::Key_End, Qt::ControlModifier);
        else key(Qt::Key_End);
        for (int i = 0; i < back; ++i) key(Qt::Key_Left);
        const QString before = shown(input);
        const int at = caret(input);
        key(Qt::Key_Backspace);
        type(QString(c));
        return reading(before, at);
      };
    };

    // A number pasted as people paste it (Ctrl+V over what Ctrl+A chose), shown as `shownAs` shows
    // what the one reading takes of it.
    auto paste = [&](const QString& text, const std::function<Outcome(const QString&)>& shownAs) {
      return [&, text, shownAs] {
        // (what an earlier gesture told goes, as it goes after a while)
        for (QLabel* l : input->window()->findChildren<QLabel*>(QStringLiteral("AvisoCaracteres"))) l->hide();
        const QString before = shown(input);
        QApplication::clipboard()->setText(text);
        key(Qt::Key_V, Qt::ControlModifier);
        return pastedOutcome(k, before, text, shownAs);
      };
    };
    const auto pasted = [](const QString& t) { return QStringLiteral("Ctrl+A e colado \"%1\"").arg(t); };

    switch (k.kind) {
      case Kind::Text:
      case Kind::Memo: {
        // A CPF/CNPJ, a telephone or a CEP typed bare shows with its punctuation once left.
        const bool number = !k.column.isEmpty() && pk::format::numberKindOf(k.column) != pk::format::NumberKind::None;
        const auto asShown = [&](const QString& t) {
          return Outcome{t, {}, number ? pk::format::maskedNumber(k.column, t) : QString()};
        };
        // (a number of three digits fewer than its kind has, so that a digit typed into its middle and
        // two after its end go in; then one of every digit)
        const int most = number ? pk::format::mostDigits(pk::format::numberKindOf(k.column)) : 0;
        const QString whole = most == 14 ? QStringLiteral("11222333000181") : most == 11 ? QStringLiteral("41988887777")
                                                                                      : QStringLiteral("80010000");
        const QStringList typed = number ? QStringList{most == 14 ? QStringLiteral("52998224725") : whole.left(most - 3),
                                                       QStringLiteral("0"), QStringLiteral("00"), QStringLiteral("9"), whole}
                                         : QStringList{QStringLiteral("AB"), QStringLiteral("CD"), QStringLiteral("EF"),
                                                       QStringLiteral("X"), QStringLiteral("GH")};
        const auto quoted = [](const QString& t) { return QStringLiteral(" e \"%1\"").arg(t); };
        run(QStringLiteral("Ctrl+A") + quoted(typed[0]), ctrlA, typeHere(typed[0], asShown));
        run(QStringLiteral("um clique") + quoted(typed[1]), click(0.5), typeHere(typed[1], asShown));
        run(QStringLiteral("um clique depois do fim") + quoted(typed[2]), click(1), typeHere(typed[2], asShown));
        const QChar fix = typed[3].at(0);
        run(QStringLiteral("End, Left, BackSpace") + quoted(typed[3]), click(0.5), correct(1, fix, [&, fix](const QString& was, int at) {
              return asShown(at > 0 ? was.left(at - 1) + fix + was.mid(at) : fix + was);
            }));
        if (k.kind == Kind::Text) run(QStringLiteral("Tab") + quoted(typed[4]), byTab, typeHere(typed[4], asShown));
        if (number)
          for (const QString& p : pastes(k)) run(pasted(p), ctrlA, paste(p, asShown));
        break;
      }
      case Kind::Combo: {
        auto* c = static_cast<QComboBox*>(input);
        // (the first choice that says something: an empty one typed is no key)
        QString top = c->itemText(0);
        for (int i = 0; i < c->count() && top.isEmpty(); ++i) top = c->itemText(i);
        const QString last = c->itemText(c->count() - 1);
        const auto item = [](const QString& t) { return [t](const QString&) { return Outcome{t, {}}; }; };
        run(QStringLiteral("Ctrl+A e \"%1\"").arg(last), ctrlA, typeHere(last, item(last)));
        run(QStringLiteral("Tab e \"%1\"").arg(top), byTab, typeHere(top, item(top)));
        break;
      }
      case Kind::Number: {
        const bool small = k.spin && k.spin->property("maximum").toDouble() < 1500;
        const double most = k.spin ? k.spin->property("maximum").toDouble() : 1e15;
        // (a window's rule may bound a value below the field's: a discount up to the subtotal)
        const double bound = std::min(most, FMost);
        const bool large = !small && bound >= 1500;
        QString first = small ? (most < 13 ? QStringLiteral("2,5") : QStringLiteral("12,5"))
                              : large ? QStringLiteral("1.500,00") : bound >= 150 ? QStringLiteral("150,00") : QStringLiteral("15,00");
        QString second = QStringLiteral("1,5");
        QString third = small ? QStringLiteral("7.5") : large ? QStringLiteral("1234,56")
                                                      : bound >= 124 ? QStringLiteral("123,45") : QStringLiteral("12,34");
        QString fourth = QStringLiteral("7.5");
        if (k.integer) {
          // (whole numbers, within what the input takes)
          first = large ? QStringLiteral("1500") : bound >= 15 ? QStringLiteral("12") : QStringLiteral("2");
          second = QStringLiteral("1");
          third = large ? QStringLiteral("1234") : bound >= 15 ? QStringLiteral("13") : QStringLiteral("3");
          fourth = bound >= 7 ? QStringLiteral("7") : QStringLiteral("2");
        }
        auto number = [&](const QString& typed) {
          // A number is typed over: what it showed goes.
          return [&, typed] {
            type(typed);
            return numberOutcome(k, typed);
          };
        };
        auto typedText = [&](const QString& t) {
          if (k.decimals >= 0 && k.decimals < 2 && t.contains(u',')) return t.left(t.indexOf(u',') + 1 + k.decimals);
          return t;
        };
        run(QStringLiteral("um clique e \"%1\"").arg(typedText(first)), click(0.5), number(typedText(first)));
        run(QStringLiteral("um clique depois do fim e \"%1\"").arg(typedText(second)), click(1), number(typedText(second)));
        run(QStringLiteral("Ctrl+A e \"%1\"").arg(typedText(third)), ctrlA, number(typedText(third)));
        // (a number of one digit has no middle to correct)
        if (!k.integer || bound >= 15)
          run(QStringLiteral("End, Left, BackSpace e 9"), click(0.5), correct(1, u'9', [&](const QString& was, int at) {
                // (a field shows its edit text while it is typed into: the number read is the one corrected)
                return numberOutcome(k, at > 0 ? was.left(at - 1) + u'9' + was.mid(at) : u'9' + was);
              }));
        run(QStringLiteral("Tab e \"%1\"").arg(typedText(fourth)), byTab, number(typedText(fourth)));
        if (k.decimals >= 0 && k.decimals < 3)
          run(QStringLiteral("Ctrl+A e \"1.500\""), ctrlA, number(QStringLiteral("1.500")));
        // A decimal separator in a whole number: refused naming the input, never dropped (15).
        if (k.integer) run(QStringLiteral("Ctrl+A e \"1,5\""), ctrlA, number(QStringLiteral("1,5")));
        break;
      }
      case Kind::Masked: {
        // The longest value its mask takes and the shortest (a landline and a mobile, a CPF and a CNPJ).
        const int most = vx::EditMaskInputCount(k.editMask);
        const int fewest = vx::EditMaskInputCount(vx::FitEditMask(k.editMask, 0));
        const QString digits = most >= 14 ? QStringLiteral("11222333000181") : QStringLiteral("41977776666");
        const QString longest = digits.left(most);
        const QString shortest = most >= 14 && fewest <= 11 ? QStringLiteral("52998224725")
                                                              : QStringLiteral("1133334444").left(std::max(fewest, 1));
        auto value = [&](const QString& v) {
          return [&, v] {
            type(v);
            return maskedOutcome(k, v);
          };
        };
        run(QStringLiteral("Ctrl+A e \"%1\"").arg(longest), ctrlA, value(longest));
        run(QStringLiteral("End, Left 4 vezes, BackSpace e 5"), click(0.5), correct(4, u'5', [&](const QString& was, int at) {
              const QString v = bare(was);
              const int i = int(bare(was.left(at)).size());
              return maskedOutcome(k, i > 0 ? v.left(i - 1) + u'5' + v.mid(i) : v);
            }));
        run(QStringLiteral("um clique depois do fim e \"%1\"").arg(shortest), click(1), value(shortest));
        run(QStringLiteral("Tab e \"%1\"").arg(longest), byTab, value(longest));
        // Emptied, then a click and the value.
        run(QStringLiteral("Ctrl+A e Delete"), ctrlA, [&] {
          key(Qt::Key_Delete);
          return Outcome{pk::format::maskedNumber(k.column, {}), {}};
        });
        run(QStringLiteral("um clique e \"%1\"").arg(shortest), click(0.5), value(shortest));
        for (const QString& p : pastes(k)) run(pasted(p), ctrlA, paste(p, [&](const QString& v) { return maskedOutcome(k, v); }));
        break;
      }
      case Kind::Date: {
        // (a date that keeps a time of day takes it after the date)
        const auto at = [&](const char* date, const char* time) {
          return QLatin1String(date) + (k.withTime ? QLatin1String(time) : QLatin1String());
        };
        auto date = [&](const QString& digits) {
          return [&, digits] {
            type(digits);
            return dateOutcome(k, digits);
          };
        };
        const auto typed = [](const QString& gesture, const QString& digits) { return gesture + u' ' + digits; };
        run(typed(QStringLiteral("um clique e"), at("18122026", "1430")), click(0.5), date(at("18122026", "1430")));
        run(typed(QStringLiteral("um clique depois do fim e"), at("01012025", "0800")), click(1), date(at("01012025", "0800")));
        run(typed(QStringLiteral("Ctrl+A e"), at("15062024", "0930")), ctrlA, date(at("15062024", "0930")));
        // (the year's third digit, 2024 made 2014: a date of the past, which every window takes)
        run(QStringLiteral("End, Left, BackSpace e 1"), click(0.5), correct(k.withTime ? 7 : 1, u'1', [&](const QString& was, int caretAt) {
              const QString v = bare(was);
              const int i = int(bare(was.left(caretAt)).size());
              return dateOutcome(k, i > 0 ? v.left(i - 1) + u'1' + v.mid(i) : v);
            }));
        run(typed(QStringLiteral("Tab e"), at("20112025", "1015")), byTab, date(at("20112025", "1015")));
        // A part typed after a click on it: the click takes the whole date, as every date's does, so
        // the part starts a date from its day, half typed (refused where it is used), never put into
        // another part of the date shown.
        for (const auto& [part, position, digits] :
             {std::tuple{"dia", 1, "20"}, std::tuple{"mês", 4, "01"}, std::tuple{"ano", 8, "2027"}})
          run(QStringLiteral("um clique no %1 e %2").arg(QString::fromUtf8(part), QLatin1String(digits)),
              [&, position = position] { return clickAtText(window, input, position); },
              [&, digits = QString::fromLatin1(digits)] {
                type(digits);
                const Outcome o = dateOutcome(k, digits);
                if (k.use == pk::data::DateUse::Value) return o;
                Outcome told{o.shown, kToldWhereUsed};
                told.quoted = o.quoted;
                return told;
              });
        if (k.use == pk::data::DateUse::Value) {
          run(typed(QStringLiteral("Ctrl+A e"), at("31022026", "1200")), ctrlA, date(at("31022026", "1200")));
        } else {
          run(QStringLiteral("Ctrl+A e 31022026"), ctrlA, [&] {
            type(QStringLiteral("31022026"));
            return Outcome{QStringLiteral("31/02/2026"), kToldWhereUsed};
          });
        }
        break;
      }
      case Kind::Other:
        break;
    }
    FGestures += gestures;
    // Typed back to what it held, as the user puts a field back.
    if (!guard) return;
    boxes.clear();
    if (!clickInto(window, input, 0.5)) return;
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    type(k.kind == Kind::Masked || k.kind == Kind::Date ? bare(original)
         : k.kind == Kind::Number && !k.spin       ? QString(original).remove(QRegularExpression(QStringLiteral("[^0-9.,-]")))
                                                   : original);
    leave(input);
    QCoreApplication::processEvents();
    if (guard && boxes.isEmpty()) {
      const QString now = k.kind == Kind::Combo ? static_cast<QComboBox*>(input)->currentText() : shown(input);
      // (a search's number left empty searches for 0)
      EXPECT_EQ(now, k.asTyped && !k.validated && original.isEmpty() ? QStringLiteral("0") : original) << where.toStdString() << ": typed back";
    }
    boxes.clear();
  }

 public:
  // The boxes the test answers (the refusals told).
  pk::qttest::MessageBoxRecorder* FBoxes = nullptr;
  // Typing runs at the window's first size only; each input once for each kind it takes (a search's
  // value box takes a date, then a text, as its field is chosen).
  bool FTyping = false;
  std::set<std::pair<QWidget*, QString>> FTyped;
  std::map<QString, int> FKinds;
  int FGestures = 0;
  int FNotByTab = 0;
  double FMost = 1e15;  // the largest number the row's window takes in its inputs
  int FCommands = 0;    // the commands given with a value refused (the command table)
};

// ---- a text never longer than its column
// Every input of the window's pages bound to a field is named by the field's label, never by its
// column; every one that takes text into a column of a length stops a paste past it there, told once
// in the notice beside it naming that label.
class TextLengths {
 public:
  explicit TextLengths(WindowTable& t) : FTable(t) {}

  void check(QWidget* window, const Row& row) {
    ASSERT_TRUE(window) << row.name;
    QCoreApplication::processEvents();
    Unexpected others(window);
    const QString at = QString::fromLatin1(row.name);
    auto page = [&](const QString& where) { checkPage(window, where); };
    if (row.pages) {
      for (const auto& [name, step] : row.pages(window)) {
        step(window);
        QCoreApplication::processEvents();
        page(at + QStringLiteral(", página \"%1\"").arg(name));
      }
    } else {
      std::set<QTabBar*> walked;
      FTable.walkTabs(window, at, walked, page);
    }
    EXPECT_GT(FChecked, 0) << at.toStdString() << ": no text input of a column's length";
  }

 private:
  void checkPage(QWidget* window, const QString& at) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(window) || inList(w, window) || FSeen.count(w)) continue;
      auto* link = dynamic_cast<vx::TFieldLink*>(w);
      auto* line = qobject_cast<QLineEdit*>(w);
      if (!link && !(line && isInput(w))) continue;
      FSeen.insert(w);
      const QString where = at + QStringLiteral(": ") + describe(w);
      QString caption;
      if (link) {
        const std::optional<vx::TFieldInfo> f = link->Field();
        if (!f) continue;
        caption = f->Label();
        EXPECT_NE(caption, f->FieldName()) << where.toStdString() << ": named by its column";
      }
      int length = 0;
      QWidget* target = w;
      QString lineBreak;
      if (auto* memo = qobject_cast<vx::TTextMemo*>(w)) {
        length = memo->MaxLength();
        if (memo->LineBreakLength() > 1) lineBreak = QStringLiteral(", cada quebra de linha contando 2");
      } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->isEditable() && combo->lineEdit()->maxLength() < 32767 && !qobject_cast<vx::TVXDBLookupComboTree*>(w))
          length = combo->lineEdit()->maxLength();
        target = combo->lineEdit();
      } else if (line && line->inputMask().isEmpty() && line->maxLength() < 32767) {
        length = line->maxLength();
        // A line edit of no field says the label beside it (a dialog's own).
        if (!link)
          for (QLabel* l : window->findChildren<QLabel*>())
            if (l->buddy() == line || (l->isVisibleTo(window) && l->text().endsWith(u':'))) caption = l->text().chopped(1);
      }
      if (length <= 0 || !takesTyping(w)) continue;
      ++FChecked;
      pasteBeyond(window, w, target, length, caption, lineBreak, where);
    }
  }

  // A click into the input, Ctrl+A and a paste of more than it holds: the paste stops at its length
  // and the user is told in the window's notice.
  static void pasteBeyond(QWidget* window, QWidget* input, QWidget* target, int length, const QString& caption,
                          const QString& lineBreak, const QString& where) {
    for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("AvisoCaracteres"))) l->hide();
    pk::qttest::activate(window);
    QWidget* clicked = qobject_cast<QPlainTextEdit*>(input) ? static_cast<QPlainTextEdit*>(input)->viewport() : target;
    QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->rect().center());
    if (!QTest::qWaitFor([&] { return target->hasFocus(); }, 5000)) {
      ADD_FAILURE() << where.toStdString() << ": the click gave it no focus";
      return;
    }
    QString text;
    for (int i = 0; i < length + 5; ++i) text += QChar(u'A' + i % 26);
    QApplication::clipboard()->setText(text);
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(input), text.left(length)) << where.toStdString();
    QStringList told;
    for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("AvisoCaracteres")))
      if (l->isVisible()) told << l->text();
    EXPECT_EQ(told, QStringList{QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres%3: o que passou disso "
                                               "ficou de fora.")
                                    .arg(caption)
                                    .arg(length)
                                    .arg(lineBreak)})
        << where.toStdString();
  }

  WindowTable& FTable;
  std::set<QWidget*> FSeen;
  int FChecked = 0;
};

// ---- what every command does with a value refused
// Each window, with a value its field refuses left in each kind of input there (a field's number, a
// field's date, a list's cell), and every command a user gives there: another page's tab and another
// row of a list wait for it (one box at most, naming the input; the page, the row and the focus kept);
// a command that saves tells it once, the window staying with the input's page shown and the focus in
// it; a command that throws the work away (Cancelar, Fechar, Esc, the window's close button) asks its
// own question at most, never telling the refusal, and the window closes. A list window's "Alterar"
// and "Excluir" act on the row a click marked, never on the first. Keys and clicks go to the screen as
// a user's do; a window is opened again (from the host already up) for each command that closes it.
class CommandTable {
 public:
  CommandTable(WindowTable& t, const Row& row) : FTable(t), FRow(row) {}

  // A refusable input as found in one opening and found again in another.
  struct Input {
    QString kind;      // "número", "data", "célula"
    QString signature; // its class, field (or columns) and label: found again by it
    int step = -1;     // the row's page step that shows it (-1: tabs do)
    QString typed;     // the refused value, as typed
    QString label;     // how its refusal names it
    int column = -1;   // a list's cell: its column
    bool whereUsed = false;  // refused where it is used (a search's or a filter's date), not on leaving
  };
  enum class Is { Tab, Row, Save, Discard };
  static inline const QString kCloseButton = QStringLiteral("o botão de fechar da janela");
  struct Command {
    Is is;
    QString name;
  };

  // The first opening: inputs found, the commands that leave the window open tried on each, then a
  // command that closes it; the other commands that close it each on a window opened again.
  void run(QWidget* window) {
    Unexpected others(window);
    FMain = window == FTable.mainWindowOf();
    inventory(window);
    rowCommands(window);
    std::vector<std::pair<Input, Command>> closing;
    for (const Input& in : FInputs) {
      const QString where = at(in);
      if (!show(window, in)) continue;
      QWidget* input = find(window, in);
      if (!input) {
        ADD_FAILURE() << where.toStdString() << ": not found on its page";
        continue;
      }
      for (const Command& c : commands(window, input)) {
        if (c.is == Is::Discard) {
          if (!FMain) closing.push_back({in, c});
          continue;
        }
        if (!typeRefused(window, input, in)) break;
        give(window, input, in, c);
        if (!window->isVisible()) return;  // (told as a failure)
      }
      vx::DropTyped(window);
      QCoreApplication::processEvents();
    }
    FTable.FCommands += FGiven;
    if (closing.empty()) return;
    // The first closing command on this window; the others each on a window opened anew.
    QPointer<QWidget> first = window;
    if (show(window, closing.front().first)) closeBy(window, closing.front().first, closing.front().second);
    if (first && first->isVisible()) {
      // (left open by a failure: closed as the next opening needs)
      vx::DropTyped(first);
      if (auto* base = qobject_cast<shared::TFrmBase*>(first.data())) base->Frame()->close();
      else first->close();
    }
    FTable.FCommands += 1;
    if (FRow.again) FClosing.assign(closing.begin() + 1, closing.end());
  }

  // The other commands that close the window, each on a window opened anew, once the first opening is
  // over (a window opened from inside another's check would run in its event loop).
  void reopen() {
    for (const auto& [in, c] : FClosing) {
      FRow.open(FTable, [&](QWidget* again) {
        Unexpected others(again);
        if (show(again, in)) closeBy(again, in, c);
      });
      ++FTable.FCommands;
      if (::testing::Test::HasFatalFailure()) return;
    }
  }

 private:
  QString at(const Input& in) const {
    return QStringLiteral("%1, %2 %3 (\"%4\")").arg(QLatin1String(FRow.name), in.kind, in.signature, in.typed);
  }

  static QString signatureOf(QWidget* w, const WindowTable::Kind& k) {
    QString field = k.column;
    if (auto* grid = qobject_cast<vx::TVXDBGrid*>(w)) {
      QStringList columns;
      for (int i = 0; i < grid->ColumnCount(); ++i) columns << grid->Column(i).FieldName;
      field = columns.join(u',');
    }
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(w->metaObject()->className()), field, k.label);
  }

  // The number columns a cell refuses "1.500" in: shown, typed into, two decimals at the most.
  static int numberColumn(vx::TVXDBGrid* g) {
    vx::TDataSetIntf* ds = g->DataSet();
    if (!ds || !ds->Active() || g->ReadOnly() || !g->HasOption(vx::dgEditing)) return -1;
    for (int c = 0; c < g->ColumnCount(); ++c) {
      const vx::TColumn& col = g->Column(c);
      if (!col.Visible || col.Field < 0 || col.Field >= ds->FieldCount()) continue;
      const vx::TFieldInfo f = ds->Field(col.Field);
      if (!f.IsNumeric() || f.ReadOnly() || f.Data().onSetText) continue;
      const int decimals = pk::data::typedDecimals(f.Data());
      if (decimals >= 0 && decimals < 3) return c;
    }
    return -1;
  }

  // What in `w` takes a value its field refuses, and the value.
  static std::optional<Input> refusable(QWidget* w) {
    if (!w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return std::nullopt;
    Input in;
    if (auto* g = qobject_cast<vx::TVXDBGrid*>(w)) {
      const int c = numberColumn(g);
      if (c < 0) return std::nullopt;
      in.kind = QStringLiteral("célula");
      in.column = c;
      in.typed = QStringLiteral("1.500");
      in.label = g->Column(c).Title;
      WindowTable::Kind k;
      k.label = in.label;
      in.signature = signatureOf(w, k);
      return in;
    }
    if (!isInput(w) || !takesTyping(w)) return std::nullopt;
    const WindowTable::Kind k = WindowTable::kindOf(w);
    // A list's custom search reads its value as the field chosen holds it, as the box is left.
    bool search = false;
    for (QWidget* p = w; p && !search; p = p->parentWidget()) search = qobject_cast<shared::TFrmPesquisa*>(p) != nullptr;
    // (a list's own search panel runs its search as the date is typed: told there)
    const bool dialog = !qobject_cast<shared::TFrmViz_Master*>(w->window()) && !qobject_cast<QMainWindow*>(w->window());
    if (k.kind == WindowTable::Kind::Number && !k.spin && !k.validated && (k.ds || (search && k.asTyped)) &&
        k.decimals >= 0 && k.decimals < 3) {
      in.kind = QStringLiteral("número");
      in.typed = QStringLiteral("1.500");
    } else if (k.kind == WindowTable::Kind::Date && k.ds && k.use == pk::data::DateUse::Value) {
      in.kind = QStringLiteral("data");
      in.typed = k.withTime ? QStringLiteral("310220261200") : QStringLiteral("31022026");
    } else if (k.kind == WindowTable::Kind::Date && k.use == pk::data::DateUse::Search && dialog &&
               qobject_cast<vx::TDateEdit*>(w)) {
      in.kind = QStringLiteral("data de filtro");
      in.typed = QStringLiteral("31022026");
      in.whereUsed = true;
    } else {
      return std::nullopt;
    }
    in.label = k.label;
    in.signature = signatureOf(w, k);
    return in;
  }

  // The first refusable input of each kind, on any page.
  void inventory(QWidget* window) {
    std::set<QString> kinds;
    auto collect = [&](int step) {
      for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisibleTo(window) && !inList(w, window))
          if (std::optional<Input> in = refusable(w); in && kinds.insert(in->kind).second) {
            in->step = step;
            FInputs.push_back(*in);
          }
    };
    if (FRow.pages) {
      const PageSteps steps = FRow.pages(window);
      for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].second(window);
        QCoreApplication::processEvents();
        collect(int(i));
      }
    } else {
      std::set<QTabBar*> walked;
      FTable.walkTabs(window, QString(), walked, [&](const QString&) { collect(-1); });
    }
  }

  // Its page shown as the user shows it: the row's step, or a click on each tab holding it.
  bool show(QWidget* window, const Input& in) {
    pk::qttest::activate(window);
    if (in.step >= 0) {
      const PageSteps steps = FRow.pages(window);
      if (in.step >= int(steps.size())) return false;
      steps[size_t(in.step)].second(window);
      QCoreApplication::processEvents();
    }
    for (int tries = 0; tries < 4; ++tries) {
      QWidget* input = find(window, in, true);
      if (!input) break;
      if (input->isVisible()) return true;
      // The innermost hidden page first: its tab, in the bar that shows its stack's pages.
      for (QWidget* p = input->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget()); stack && !p->isVisible()) {
          bool clicked = false;
          for (QTabBar* b : window->findChildren<QTabBar*>())
            for (int i = 0; i < b->count() && !clicked; ++i) {
              auto* tabs = qobject_cast<QTabWidget*>(b->parentWidget());
              const bool holds = tabs ? tabs->widget(i) == p : plain(b->tabText(i)) == plain(p->windowTitle());
              if (holds && b->isVisible()) {
                pk::qttest::activate(b);
                QTest::mouseClick(b, Qt::LeftButton, {}, b->tabRect(i).center());
                QCoreApplication::processEvents();
                clicked = true;
              }
            }
          if (clicked) break;
        }
    }
    QWidget* input = find(window, in);
    if (!input) ADD_FAILURE() << at(in).toStdString() << ": its page cannot be shown";
    return input != nullptr;
  }

  QWidget* find(QWidget* window, const Input& in, bool hiddenToo = false) const {
    for (QWidget* w : window->findChildren<QWidget*>())
      if ((hiddenToo || w->isVisible()) && !inList(w, window))
        if (std::optional<Input> now = refusable(w); now && now->signature == in.signature) return w;
    return nullptr;
  }

  // The refused value typed into the input as people type: a click and the value (a cell: the click
  // chooses it, the first key opens it). True when it shows.
  bool typeRefused(QWidget* window, QWidget* input, const Input& in) {
    FBoxes().clear();
    if (auto* g = qobject_cast<vx::TVXDBGrid*>(input)) {
      pk::qttest::activate(g);
      QWidget* f = QApplication::focusWidget();
      const bool open = f && f != g && g->isAncestorOf(f);  // (a cell's editor has the focus)
      if (open && g->currentIndex().column() == in.column) {
        // (its cell still open with the value: typed over)
        WindowTable::key(Qt::Key_A, Qt::ControlModifier);
        WindowTable::type(in.typed);
      } else if (open) {
        // (another cell left open by the typing before: given up with Esc, as the user does)
        WindowTable::key(Qt::Key_Escape);
      }
      if (g->model()->rowCount() == 0) {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->rect().center());
        QTest::keyClick(g, Qt::Key_Down);
      }
      if (QWidget* f = QApplication::focusWidget(); !f || f == g || !g->isAncestorOf(f)) {
        const int row = std::max(0, g->currentIndex().row());
        g->scrollTo(g->model()->index(row, in.column));  // (scrolled to, as the user scrolls to it)
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, in.column)).center());
        // (F2 opens the cell, as its first key does where typing opens it)
        WindowTable::key(Qt::Key_F2);
        WindowTable::key(Qt::Key_A, Qt::ControlModifier);
        WindowTable::type(in.typed);
      }
      QCoreApplication::processEvents();
    } else {
      if (!WindowTable::clickInto(window, input, 0.5)) {
        ADD_FAILURE() << at(in).toStdString() << ": the click did not reach it";
        return false;
      }
      WindowTable::key(Qt::Key_A, Qt::ControlModifier);
      WindowTable::type(in.typed);
    }
    FTyping = QApplication::focusWidget();
    const bool shows = FTyping && bareText(FTyping) == bare(in.typed);
    EXPECT_TRUE(shows) << at(in).toStdString() << ": typed, it shows \"" << (FTyping ? shown(FTyping) : QString()).toStdString()
                       << "\"";
    EXPECT_TRUE(FBoxes().isEmpty()) << at(in).toStdString() << ": " << FBoxes().texts().join(" | ").toStdString();
    return shows;
  }
  static QString bareText(QWidget* w) { return bare(shown(w)); }
  static QString bare(const QString& t) { return WindowTable::bare(t); }

  // The commands a user gives with the input's page shown: its tab bars' other tabs, the window's
  // other lists, the buttons that save and those that throw the work away, Esc and the close button.
  std::vector<Command> commands(QWidget* window, QWidget* input) const {
    std::vector<Command> out;
    for (QTabBar* b : window->findChildren<QTabBar*>())
      if (b->isVisible() && b->count() > 1)
        for (int i = 0; i < b->count(); ++i)
          if (i != b->currentIndex() && b->isTabVisible(i) && b->isTabEnabled(i)) {
            out.push_back({Is::Tab, plain(b->tabText(i))});
            break;
          }
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>())
      if (v->isVisible() && v->isEnabled() && !qobject_cast<QHeaderView*>(v) && v->model() &&
          v->model()->rowCount() > 1 && !v->isAncestorOf(input) && v != input)
        out.push_back({Is::Row, v->objectName().isEmpty() ? QLatin1String(v->metaObject()->className()) : v->objectName()});
    const bool note = qobject_cast<taxslip::TFrmPrincipal*>(window) != nullptr;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
      if (!b->isVisible() || !b->isEnabled() || b->isCheckable() || b->window() != window->window()) continue;
      const QString caption = plain(b->text());
      static const QStringList saving = {QStringLiteral("Confirmar"), QStringLiteral("Gravar"), QStringLiteral("Emitir"),
                                         QStringLiteral("Adicionar"), QStringLiteral("Imprimir"), QStringLiteral("Exibir"),
                                         QStringLiteral("Excel")};
      static const QStringList discarding = {QStringLiteral("Cancelar"), QStringLiteral("Fechar"), QStringLiteral("Sair")};
      // (the issuing program's "Cancelar" cancels a note at the platform: it takes what is typed first)
      if (saving.contains(caption) || (note && caption == QLatin1String("Cancelar"))) out.push_back({Is::Save, caption});
      else if (discarding.contains(caption)) out.push_back({Is::Discard, caption});
    }
    out.push_back({Is::Discard, QStringLiteral("Esc")});
    out.push_back({Is::Discard, kCloseButton});
    return out;
  }

  pk::qttest::MessageBoxRecorder& FBoxes() const { return *FTable.FBoxes; }

  // A command that leaves the window open, with the refused value in the input.
  void give(QWidget* window, QWidget* input, const Input& in, const Command& c) {
    const QString where = at(in) + QStringLiteral(", ") + c.name;
    auto& boxes = FBoxes();
    boxes.clear();
    ++FGiven;
    QPointer<QWidget> typing = FTyping;
    QTabBar* bar = nullptr;
    int tabBefore = -1;
    QAbstractItemView* view = nullptr;
    int rowBefore = -1;
    switch (c.is) {
      case Is::Tab:
        for (QTabBar* b : window->findChildren<QTabBar*>())
          for (int i = 0; i < b->count() && !bar; ++i)
            if (b->isVisible() && i != b->currentIndex() && plain(b->tabText(i)) == c.name) {
              bar = b;
              tabBefore = b->currentIndex();
              QTest::mouseClick(b, Qt::LeftButton, {}, b->tabRect(i).center());
            }
        break;
      case Is::Row:
        for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>())
          if (!view && v->isVisible() && (v->objectName() == c.name || QLatin1String(v->metaObject()->className()) == c.name) &&
              v->model()->rowCount() > 1) {
            view = v;
            rowBefore = v->currentIndex().row();
            const int other = rowBefore == 1 ? 0 : 1;
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(other, 0)).center());
          }
        break;
      case Is::Save:
        if (QAbstractButton* b = WindowTable::button(window, c.name)) QTest::mouseClick(b, Qt::LeftButton);
        break;
      case Is::Discard:
        break;
    }
    // (a refusal found on leaving is told once the focus change is over)
    (void)QTest::qWaitFor([&] { return !boxes.isEmpty(); }, c.is == Is::Save ? 3000 : 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible()) << where.toStdString() << ": the window closed";
    if (!window->isVisible()) return;
    EXPECT_LE(boxes.count(), 1) << where.toStdString() << ": " << boxes.texts().join(" | ").toStdString();
    const QString quoted = QLatin1Char('"') + in.label + QLatin1Char('"');
    for (const QString& t : boxes.texts())
      EXPECT_TRUE(t.contains(quoted)) << where.toStdString() << ": told \"" << t.toStdString() << "\", not the refusal of "
                                      << quoted.toStdString();
    if (c.is == Is::Save) EXPECT_EQ(boxes.count(), 1) << where.toStdString() << ": saving says nothing of the refusal";
    // (a value refused where it is used lets the user go elsewhere meanwhile)
    if (in.whereUsed && c.is != Is::Save) {
      boxes.clear();
      return;
    }
    if (bar) EXPECT_EQ(bar->currentIndex(), tabBefore) << where.toStdString() << ": the page changed";
    if (view) EXPECT_EQ(view->currentIndex().row(), rowBefore) << where.toStdString() << ": the row changed";
    // The focus back in the input, what was typed there, its page shown.
    pk::qttest::activate(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return typing && QApplication::focusWidget() == typing; }, 3000))
        << where.toStdString() << ": the focus is in "
        << (QApplication::focusWidget() ? describe(QApplication::focusWidget()).toStdString() : std::string("nothing"));
    if (typing) {
      EXPECT_TRUE(typing->isVisible()) << where.toStdString() << ": its page is not shown";
      EXPECT_EQ(bareText(typing), bare(in.typed)) << where.toStdString() << ": what was typed is gone";
    }
    boxes.clear();
  }

  // A command that closes the window, the refused value typed first: its own question at most
  // (answered "Sim"), never the refusal, and the window gone.
  void closeBy(QWidget* window, const Input& in, const Command& c) {
    const QString where = at(in) + QStringLiteral(", ") + c.name;
    QWidget* input = find(window, in);
    if (!input) {
      ADD_FAILURE() << where.toStdString() << ": not found";
      return;
    }
    if (!typeRefused(window, input, in)) return;
    auto& boxes = FBoxes();
    boxes.clear();
    QPointer<QWidget> w = window;
    QWidget* frame = window;
    if (auto* base = qobject_cast<shared::TFrmBase*>(window)) frame = base->Frame();
    if (c.name == QLatin1String("Esc")) {
      WindowTable::key(Qt::Key_Escape);
      // (a list's open cell takes the first Esc, dropping what the cell holds, and its new line the
      // next, dropping the line; the window's comes after)
      for (int i = 0; i < 2 && w && w->isVisible() && qobject_cast<vx::TVXDBGrid*>(input); ++i) {
        QCoreApplication::processEvents();
        WindowTable::key(Qt::Key_Escape);
      }
    } else if (c.name == kCloseButton) {
      frame->close();
    } else if (QAbstractButton* b = WindowTable::button(window, c.name)) {
      QTest::mouseClick(b, Qt::LeftButton);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w || !w->isVisible(); }, 5000)) << where.toStdString() << ": still open, "
                                                                              << boxes.texts().join(" | ").toStdString();
    EXPECT_LE(boxes.count(), 1) << where.toStdString() << ": " << boxes.texts().join(" | ").toStdString();
    for (const QString& t : boxes.texts())
      EXPECT_FALSE(t.contains(QLatin1Char('"') + in.label + QLatin1Char('"')) && t.contains(in.typed.left(3)))
          << where.toStdString() << ": told the refusal \"" << t.toStdString() << "\"";
    boxes.clear();
  }

  // A list window's "Alterar" and "Excluir" on its second row, marked by a click: "Alterar" opens that
  // row's record; "Excluir", its question answered, takes that row away (or refuses in words), never
  // the first.
  void rowCommands(QWidget* window) {
    auto* list = qobject_cast<shared::TFrmViz_Master*>(window);
    if (!list || !list->DBGrd || !list->MainDS() || list->DBGrd->model()->rowCount() < 2) return;
    vx::TDataSetIntf* ds = list->MainDS();
    auto keyAt = [ds](int row) {
      QStringList key;
      for (int f = 0; f < ds->FieldCount(); ++f)
        if (ds->Field(f).InKey()) key << ds->ValueAt(row, f).toString();
      if (key.isEmpty()) key << ds->ValueAt(row, 0).toString();
      return key.join(u'|');
    };
    auto mark = [&](int row) {
      pk::qttest::activate(list->DBGrd);
      QTest::mouseClick(list->DBGrd->viewport(), Qt::LeftButton, {},
                        list->DBGrd->visualRect(list->DBGrd->model()->index(row, 0)).center());
      QCoreApplication::processEvents();
    };
    const QString where = QString::fromLatin1(FRow.name);
    auto& boxes = FBoxes();
    if (QAbstractButton* alterar = WindowTable::button(window, QStringLiteral("Alterar")); alterar && alterar->isEnabled()) {
      mark(1);
      const QString second = keyAt(1);
      boxes.clear();
      QTest::mouseClick(alterar, Qt::LeftButton);
      QWidget* record = nullptr;
      (void)QTest::qWaitFor([&] { return (record = list->FChildForm.data()) != nullptr; }, 3000);
      ++FGiven;
      if (auto* cad = qobject_cast<shared::TFrmCad_Master*>(record); cad && cad->MainDS() && cad->MainDS()->RecNo() > 0) {
        vx::TDataSetIntf* r = cad->MainDS();
        QStringList key;
        for (int f = 0; f < r->FieldCount(); ++f)
          if (r->Field(f).InKey() && ds->FindField(r->Field(f).FieldName()) >= 0) key << r->Value(f).toString();
        if (!key.isEmpty()) EXPECT_EQ(key.join(u'|'), second) << where.toStdString() << ": \"Alterar\" on the second row";
        vx::DropTyped(cad);
        cad->close();
        (void)QTest::qWaitFor([&] { return list->FChildForm.isNull(); }, 3000);
      }
      boxes.clear();
    }
    if (QAbstractButton* excluir = WindowTable::button(window, QStringLiteral("Excluir")); excluir && excluir->isEnabled() &&
                                                                                             list->DBGrd->model()->rowCount() > 1) {
      mark(1);
      const QString first = keyAt(0), second = keyAt(1);
      boxes.clear();
      QTest::mouseClick(excluir, Qt::LeftButton);
      ++FGiven;
      QWidget* record = nullptr;
      if (QTest::qWaitFor([&] { return (record = list->FChildForm.data()) != nullptr; }, 2000) && record) {
        // The record window of the row, whose "Confirmar" deletes it.
        if (QAbstractButton* ok = WindowTable::button(record, QStringLiteral("Confirmar"))) QTest::mouseClick(ok, Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return list->FChildForm.isNull(); }, 3000);
        if (QWidget* still = list->FChildForm.data()) still->close();
      }
      (void)QTest::qWaitFor([&] { return ds->Active(); }, 3000);
      QStringList keys;
      for (int r = 0; r < ds->RecordCount(); ++r) keys << keyAt(r);
      EXPECT_FALSE(keys.contains(second) && !keys.contains(first))
          << where.toStdString() << ": \"Excluir\" on the second row deleted the first; " << boxes.texts().join(" | ").toStdString();
      boxes.clear();
    }
  }

  WindowTable& FTable;
  const Row& FRow;
  bool FMain = false;
  std::vector<Input> FInputs;
  std::vector<std::pair<Input, Command>> FClosing;  // to give on a window opened anew
  QPointer<QWidget> FTyping;
  int FGiven = 0;
};

// ---- the rows
void nonModal(WindowTable&, QWidget* w, const std::function<void(QWidget*)>& check) {
  ASSERT_TRUE(w);
  ASSERT_TRUE(pk::qttest::activate(w));
  check(w);
}

void orderInState(WindowTable& t, const char* state, const char* action, const std::function<void(QWidget*)>& check) {
  t.host();
  pk::data::exec(t.dbHandle(), QStringLiteral("UPDATE ORDENS_SERVICO SET TP_SIT = ? WHERE CD_EMP = 1 AND CD_VND = 1"),
                 {QString::fromLatin1(state)});
  shared::TFrmViz_Master* l = t.openList("jobcards", "Movimento", "Ordens de Serviço...");
  ASSERT_TRUE(l);
  WindowTable::choose(l, "CD_VND", 1);
  nonModal(t, t.record(l, QString::fromUtf8(action)), check);
}

void receiptWindow(WindowTable& t, const QString& name, const std::function<void(QWidget*)>& check,
                   const QStringList& dismiss = {}) {
  t.host();
  vx::TExtendedModule* m = t.registry()->ExtendedModuleByName("Recebimentos");
  ASSERT_TRUE(m);
  WindowTable::modal(
      name,
      [&] {
        m->Execute(t.mainWindowOf(), t.registry()->GetMainModule(), QStringLiteral("1;1;V;0;1;N;;10/05/2024;470,00"));
      },
      check, dismiss);
}

// The dates a filter window applies only once asked ("Usar período", "Usar data"), asked by a click
// on the box, as the user asks them before typing them.
void useDates(QWidget* filters) {
  if (!filters) return;
  for (QCheckBox* use : filters->findChildren<QCheckBox*>())
    if (use->objectName().startsWith(QLatin1String("DataChk")) && use->isVisible() && use->isEnabled() &&
        !use->isChecked()) {
      pk::qttest::activate(filters);
      QTest::mouseClick(use, Qt::LeftButton, {}, QPoint(4, use->height() / 2));
      EXPECT_TRUE(use->isChecked()) << use->text().toStdString() << ": the click did not tick it";
    }
}

const std::vector<Row>& Rows() {
  using Check = const std::function<void(QWidget*)>&;
  // A report's or a chart's filter window, from the repository, its dates asked for.
  const auto filters = [](const char* description) {
    return [description](WindowTable& t, Check check) {
      t.host();
      QWidget* w = t.reportFilters(QString::fromUtf8(description));
      useDates(w);
      nonModal(t, w, check);
    };
  };
  // A look-up window a record window opens (a research module), by its title.
  const auto lookup = [](const char* title, const char* module) {
    return [title, module](WindowTable& t, Check check) {
      t.host();
      WindowTable::modal(QString::fromUtf8(title), [&] {
        int count = 0;
        vx::TResultArray results;
        t.registry()->ResearchByName(QString::fromLatin1(module))->Research(t.mainWindowOf(),
                                                                           t.registry()->GetMainModule(), {}, count,
                                                                           results);
      }, check);
    };
  };
  // A list's custom search ("Pesquisa"): the value's input follows the field chosen in the list of
  // fields (a date, a text, ...).
  const auto fieldPages = [](QWidget* window) {
    PageSteps steps;
    auto* fields = window->findChild<QListWidget*>("LstCampos");
    if (!fields) return steps;
    for (int r = 0; r < fields->count(); ++r)
      steps.push_back({fields->item(r)->text(), [r](QWidget* w) {
                         auto* list = w->findChild<QListWidget*>("LstCampos");
                         pk::qttest::activate(list);
                         list->scrollToItem(list->item(r));
                         QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                           list->visualItemRect(list->item(r)).center());
                       }});
    return steps;
  };
  // The list's "Pesquisa" window.
  const auto customSearch = [](const char* module, const char* menu, const char* item) {
    return [=](WindowTable& t, Check check) {
      t.host();
      shared::TFrmViz_Master* l = t.openList(module, menu, item);
      ASSERT_TRUE(l);
      WindowTable::click(l, "Pesquisa");
      QWidget* w = nullptr;
      ASSERT_TRUE(WindowTable::waitFor([&] { return (w = l->FChildForm.data()) != nullptr; }));
      nonModal(t, w, check);
    };
  };
  static const std::vector<Row> rows = {
      {"login",
       [](WindowTable& t, Check check) {
         Driver driver;
         driver.add("FrmLogin", [&](QDialog* d) { check(d); });
         driver.login("DEMO", "PELRUK1");
         t.startHostOnly();
         EXPECT_TRUE(driver.done());
       },
       {}, 1e15, nullptr, false},
      {"nova_senha",
       [](WindowTable& t, Check check) {
         t.userToChangePassword();
         Driver driver;
         driver.login("NOVO", "SENHA1");
         driver.add("FrmLogin", [&](QDialog* d) {
           if (d->findChild<QLineEdit*>("Edit3")->isVisible()) check(d);
           else ADD_FAILURE() << "the log-in window asks no new password";
         });
         driver.newPassword("NOVA12", "NOVA12");
         t.startHostOnly();
       },
       {}, 1e15, nullptr, false},
      {"principal", [](WindowTable& t, Check check) { t.host(); nonModal(t, t.mainWindowOf(), check); }},
      {"clientes",
       [](WindowTable& t, Check check) {
         t.host();
         nonModal(t, t.openList("custbook", "Cadastros", "Cadastro de Clientes..."), check);
       }},
      {"cliente_novo",
       [](WindowTable& t, Check check) {
         t.host();
         nonModal(t, t.record(t.openList("custbook", "Cadastros", "Cadastro de Clientes..."), "Novo"), check);
       }},
      {"cliente_alterar",
       [](WindowTable& t, Check check) {
         t.host();
         nonModal(t, t.record(t.openList("custbook", "Cadastros", "Cadastro de Clientes..."), "Alterar"), check);
       }},
      {"clientes_filtros", customSearch("custbook", "Cadastros", "Cadastro de Clientes..."), fieldPages},
      {"clientes_campos",
       [](WindowTable& t, Check check) {
         t.host();
         shared::TFrmViz_Master* l = t.openList("custbook", "Cadastros", "Cadastro de Clientes...");
         ASSERT_TRUE(l);
         // "Exibir", "Campos..." of the list's menu.
         WindowTable::modal(QStringLiteral("Personalizar Campos"), [&] { l->Campos1->trigger(); }, check);
       }},
      {"ordens",
       [](WindowTable& t, Check check) {
         t.host();
         nonModal(t, t.openList("jobcards", "Movimento", "Ordens de Serviço..."), check);
       }},
      {"ordens_opcoes",
       [](WindowTable& t, Check check) {
         // The list's "..." beside its search: which orders it shows.
         t.host();
         shared::TFrmViz_Master* l = t.openList("jobcards", "Movimento", "Ordens de Serviço...");
         ASSERT_TRUE(l);
         auto* options = l->findChild<QToolButton*>("BtnOpcoesPesquisa");
         ASSERT_TRUE(options);
         pk::qttest::activate(options);
         QTest::mouseClick(options, Qt::LeftButton);
         QWidget* panel = l->findChild<QWidget*>("PnOpcoesPesquisa");
         ASSERT_TRUE(panel && WindowTable::waitFor([&] { return panel->isVisible(); }));
         check(l);
       }},
      {"ordens_pesquisa", customSearch("jobcards", "Movimento", "Ordens de Serviço..."), fieldPages},
      {"ordens_datas",
       [](WindowTable& t, Check check) {
         // A click on a date column's title: the search panel asks for a period.
         t.host();
         shared::TFrmViz_Master* l = t.openList("jobcards", "Movimento", "Ordens de Serviço...");
         ASSERT_TRUE(l);
         QHeaderView* titles = l->DBGrd->horizontalHeader();
         int section = -1;
         for (int c = 0; c < l->DBGrd->model()->columnCount(); ++c)
           if (l->DBGrd->model()->headerData(c, Qt::Horizontal).toString().contains(QStringLiteral("Previsão Entrega")))
             section = c;
         ASSERT_GE(section, 0);
         l->DBGrd->scrollTo(l->DBGrd->model()->index(0, section));
         pk::qttest::activate(titles);
         QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                           QPoint(titles->sectionViewportPosition(section) + titles->sectionSize(section) / 2,
                                  titles->height() / 2));
         ASSERT_TRUE(WindowTable::waitFor([&] {
           for (vx::TDateEdit* d : l->findChildren<vx::TDateEdit*>())
             if (d->isVisible()) return true;
           return false;
         })) << "no period asked";
         check(l);
       }},
      {"ordem_nova",
       [](WindowTable& t, Check check) {
         t.host();
         nonModal(t, t.record(t.openList("jobcards", "Movimento", "Ordens de Serviço..."), "Novo"), check);
       }},
      {"ordem_diagnostico", [](WindowTable& t, Check check) { orderInState(t, "A", "Diagnóstico", check); }},
      {"ordem_aprovacao", [](WindowTable& t, Check check) { orderInState(t, "G", "Aprovar", check); }},
      {"ordem_conclusao", [](WindowTable& t, Check check) { orderInState(t, "V", "Concluir", check); }},
      {"ordem_entrega", [](WindowTable& t, Check check) { orderInState(t, "C", "Entregar", check); }},
      {"recebimento", [](WindowTable& t, Check check) { receiptWindow(t, "TFrmEnt_Recebimentos", check, {"TFrmEnt_Numerario"}); },
       {}, 100},
      {"numerario", [](WindowTable& t, Check check) { receiptWindow(t, "TFrmEnt_Numerario", check); },
       [](QWidget* window) {
         // Each form of payment the list offers shows its page.
         PageSteps steps;
         auto* forms = window->findChild<vx::TVXDBGrid*>("VXDBGrid1");
         if (!forms) return steps;
         for (int r = 0; r < forms->model()->rowCount(); ++r)
           steps.push_back({forms->model()->index(r, 0).data().toString(), [r](QWidget* w) {
                              auto* g = w->findChild<vx::TVXDBGrid*>("VXDBGrid1");
                              pk::qttest::activate(g);
                              QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                                                g->visualRect(g->model()->index(r, 0)).center());
                            }});
         return steps;
       },
       470},
      {"relatorios",
       [](WindowTable& t, Check check) {
         t.host();
         WindowTable::click(t.mainWindowOf(), "Relatórios");
         nonModal(t, t.registry()->ModuleByName("Reports")->deskframe(), check);
       }},
      {"relatorio_ordens_situacao", filters("Ordens de Serviço por Situação")},
      {"relatorio_ordens_mes", filters("Ordens de Serviço por Mês")},
      {"relatorio_recebimentos_periodo", filters("Recebimentos por Período")},
      {"relatorio_recebimentos_forma", filters("Recebimentos por Forma de Pagamento")},
      {"relatorio_recebimentos_mes", filters("Recebimentos por Mês")},
      {"relatorio_ordem_servico", filters("Ordem de serviço em página inteira")},
      {"grafico_ordens_situacao", filters("Ordens de Serviço por Situação (gráfico)"), {}, 1e15,
       "its one filter is a choice of the company"},
      {"grafico",
       [](WindowTable& t, Check check) {
         // The chart its filter window shows ("Exibir").
         t.host();
         QWidget* filter = t.reportFilters(QStringLiteral("Ordens de Serviço por Situação (gráfico)"));
         ASSERT_TRUE(filter);
         // The company, as a user who works in every company chooses it: the first.
         for (QComboBox* box : filter->findChildren<QComboBox*>())
           if (box->isVisible() && box->isEnabled() && box->currentIndex() < 0) {
             pk::qttest::activate(box);
             box->setFocus(Qt::TabFocusReason);
             QTest::keyClick(box, Qt::Key_Down);
           }
         WindowTable::click(filter, "Exibir");
         QWidget* chart = nullptr;
         ASSERT_TRUE(WindowTable::waitFor([&] {
           for (QWidget* w : QApplication::allWidgets())
             if (w->objectName() == QLatin1String("FrmGraficoPreview") && w->isVisible()) chart = w;
           return chart != nullptr;
         }, 20000)) << "no chart";
         nonModal(t, chart, check);
       },
       {}, 1e15, "it shows the chart"},
      {"barra_ferramentas",
       [](WindowTable& t, Check check) {
         t.host();
         QAction* item = t.menuItem("Janela", "Barra de Ferramentas...");
         ASSERT_TRUE(item);
         WindowTable::modal(QStringLiteral("Barra de Ferramentas"), [&] { item->trigger(); }, check);
       },
       {}, 1e15, "two lists of the buttons"},
      {"empresa",
       [](WindowTable& t, Check check) {
         // The system account chooses the company it works with at the log-in.
         t.systemAccountAndTwoCompanies();
         Driver driver;
         driver.login("QUILT", "SEGREDO");
         driver.add("FrmSelEmpresa", [&](QDialog* d) {
           check(d);
           QTest::keyClick(d, Qt::Key_Return);
         });
         t.startHostOnly();
         EXPECT_TRUE(driver.done());
       },
       {}, 1e15, "a list of the companies", false},
      {"pesquisa_geral",
       [](WindowTable& t, Check check) {
         // The main window's search, its results shown under the box.
         t.host();
         t.searchFor(QStringLiteral("a"));
         QWidget* results = t.mainWindowOf()->findChild<QWidget*>("PnPesquisa");
         ASSERT_TRUE(results && results->isVisible());
         check(t.mainWindowOf());
       }},
      {"resultado_pesquisa",
       [](WindowTable& t, Check check) {
         // Every result, in the window the search's last line opens (more than the box lists).
         for (int i = 0; i < 14; ++i)
           pk::data::exec(t.dbHandle(), QStringLiteral("UPDATE OR INSERT INTO CLIENTES (CD_CLI, NM_CLI, NM_FNT, CD_PAI, DT_CAD, "
                                                       "TF_DEL) VALUES (?, ?, '', 1058, '2024-02-01', 'N') MATCHING (CD_CLI)"),
                          {900 + i, QStringLiteral("ZULEICA CLIENTE %1").arg(i)});
         t.host();
         t.searchFor(QStringLiteral("zuleica"));
         auto* last = t.mainWindowOf()->findChild<QLabel*>("LbPesq");
         ASSERT_TRUE(last);
         QTest::mouseClick(last, Qt::LeftButton);
         vx::TModuleInstance* search = t.registry()->ModuleByName(QStringLiteral("Search"));
         ASSERT_TRUE(search);
         ASSERT_TRUE(WindowTable::waitFor([&] { return search->deskframe() && search->deskframe()->isVisible(); }, 20000))
             << last->text().toStdString();
         nonModal(t, search->deskframe(), check);
       },
       {}, 1e15, "a list of what was found"},
      {"localizar_cliente", lookup("Localizar Cliente", "custseek")},
      {"localizar_produto", lookup("Localizar Produto/Serviço", "goodseek")},
      {"nova_marca",
       [](WindowTable& t, Check check) {
         t.host();
         t.menuItem("Cadastros", "Cadastro de Marcas e Modelos...")->trigger();
         QWidget* brands = t.registry()->ModuleByName("brandbook")->deskframe();
         ASSERT_TRUE(brands);
         WindowTable::modal(QStringLiteral("Nova Marca"), [&] { WindowTable::click(brands, "Nova Marca"); }, check);
       }},
      {"marcas",
       [](WindowTable& t, Check check) {
         t.host();
         t.menuItem("Cadastros", "Cadastro de Marcas e Modelos...")->trigger();
         nonModal(t, t.registry()->ModuleByName("brandbook")->deskframe(), check);
       },
       {}, 1e15, "lists of the brands and their models"},
      {"novo_modelo",
       [](WindowTable& t, Check check) {
         t.host();
         t.menuItem("Cadastros", "Cadastro de Marcas e Modelos...")->trigger();
         QWidget* brands = t.registry()->ModuleByName("brandbook")->deskframe();
         ASSERT_TRUE(brands);
         // A brand chosen in the list, as "Novo Modelo" asks.
         QTableView* view = nullptr;
         ASSERT_TRUE(WindowTable::waitFor([&] {
           view = brands->findChild<QTableView*>();
           return view && view->model()->rowCount() > 0;
         }));
         pk::qttest::activate(view);
         QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 1)).center());
         WindowTable::modal(QStringLiteral("Novo Modelo"), [&] { WindowTable::click(brands, "Novo Modelo"); }, check);
       }},
      {"funcionarios",
       [](WindowTable& t, Check check) {
         t.host();
         t.menuItem("Cadastros", "Cadastro de Funcionários...")->trigger();
         nonModal(t, t.registry()->ModuleByName("signerbook")->deskframe(), check);
       },
       {}, 1e15, "a list of the employees"},
      {"novo_funcionario",
       [](WindowTable& t, Check check) {
         t.host();
         t.menuItem("Cadastros", "Cadastro de Funcionários...")->trigger();
         QWidget* employees = t.registry()->ModuleByName("signerbook")->deskframe();
         ASSERT_TRUE(employees);
         WindowTable::modal(QStringLiteral("Novo Funcionário"), [&] { WindowTable::click(employees, "Novo"); }, check);
       }},
      {"nfse",
       [](WindowTable& t, Check check) {
         auto w = t.taxslipWindow();
         nonModal(t, w.get(), check);
       }},
      {"nfse_item",
       [](WindowTable& t, Check check) {
         // A platform whose notes list their items.
         pk::data::exec(t.dbHandle(), QStringLiteral("UPDATE NFSE_PROVEDORES SET TF_VAR_SRV = 'S' WHERE TP_PRO = "
                                                     "'proPadraoNacional'"));
         auto w = t.taxslipWindow();
         ASSERT_TRUE(pk::qttest::activate(w.get()));
         // A new item, from the list's menu.
         vx::TVXDBGrid* items = w->GradeItens();
         WindowTable::modal(QStringLiteral("Itens da Nota"), [&] {
           pk::qttest::activate(w.get());
           QWidget* tab = nullptr;
           for (QTabBar* b : w->findChildren<QTabBar*>())
             for (int i = 0; i < b->count(); ++i)
               if (plain(b->tabText(i)) == QStringLiteral("Itens")) {
                 QTest::mouseClick(b, Qt::LeftButton, {}, b->tabRect(i).center());
                 tab = b;
               }
           ASSERT_TRUE(tab);
           ASSERT_TRUE(WindowTable::waitFor([&] { return items->isVisible(); }));
           // The list's own menu (a right click) and its "Incluir...".
           const QPoint at = items->viewport()->rect().center();
           QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, at, items->viewport()->mapToGlobal(at));
           QCoreApplication::sendEvent(items->viewport(), &menuAsked);
           auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
           ASSERT_TRUE(menu);
           for (QAction* a : menu->actions())
             if (plain(a->text()) == QStringLiteral("Incluir...")) {
               menu->setActiveAction(a);
               QTest::keyClick(menu, Qt::Key_Return);
               return;
             }
           FAIL() << "no Incluir... in the list's menu";
         }, check);
       }},
      {"nfse_cliente",
       [](WindowTable& t, Check check) {
         auto w = t.taxslipWindow();
         ASSERT_TRUE(pk::qttest::activate(w.get()));
         QToolButton* find = w->BotaoPequeno(QStringLiteral("BtnCliente"));
         ASSERT_TRUE(find);
         WindowTable::modal(QStringLiteral("Pesquisa de Clientes"), [&] { QTest::mouseClick(find, Qt::LeftButton); }, check);
       }},
      {"nfse_certificado",
       [](WindowTable& t, Check check) {
         auto w = t.taxslipWindow();
         ASSERT_TRUE(pk::qttest::activate(w.get()));
         WindowTable::modal(QStringLiteral("Certificado Digital"), [&] { WindowTable::click(w.get(), "Certificado"); },
                            check);
       }},
      {"nfse_paginas",
       [](WindowTable& t, Check check) {
         // A platform that asks for the federal taxes, a replacement, the payment terms and the deductions.
         pk::data::exec(t.dbHandle(), QStringLiteral("UPDATE NFSE_PROVEDORES SET TF_TRB_FED = 'S', TF_SUB = 'S', "
                                                     "TF_CND_PAG = 'S', TF_DED = 'S' WHERE TP_PRO = 'proPadraoNacional'"));
         auto w = t.taxslipWindow();
         nonModal(t, w.get(), check);
       }},
      {"nfse_pesquisa_notas",
       [](WindowTable& t, Check check) {
         // The note the new one replaces, looked for by "..." on the "Substituição" page.
         pk::data::exec(t.dbHandle(), QStringLiteral("UPDATE NFSE_PROVEDORES SET TF_SUB = 'S' WHERE TP_PRO = "
                                                     "'proPadraoNacional'"));
         auto w = t.taxslipWindow();
         ASSERT_TRUE(pk::qttest::activate(w.get()));
         ASSERT_TRUE(WindowTable::tab(w.get(), QStringLiteral("Substituição")));
         QToolButton* find = w->BotaoPequeno(QStringLiteral("SpeedButton2"));
         ASSERT_TRUE(find && WindowTable::waitFor([&] { return find->isVisible(); }));
         WindowTable::modal(QStringLiteral("Pesquisa de Notas"), [&] { QTest::mouseClick(find, Qt::LeftButton); }, check);
       }},
      {"nfse_cancelamento",
       [](WindowTable& t, Check check) {
         // An issued note of an order, opened again where the platform cancels notes: its "Cancelamento"
         // page takes the cancellation's data.
         pk::data::exec(t.dbHandle(), QStringLiteral("UPDATE NFSE_PROVEDORES SET TF_CAN = 'S' WHERE TP_PRO = "
                                                     "'proPadraoNacional'"));
         int note = 0;
         {
           // The note of the order, saved ("Gravar", and Yes to the question: the window closes).
           auto first = t.taxslipWindow(QStringLiteral("O"), 2);
           note = first->CodNotaServico;
           ASSERT_TRUE(pk::qttest::activate(first.get()));
           QTest::mouseClick(first->Botao(QStringLiteral("Gravar")), Qt::LeftButton);
           ASSERT_TRUE(WindowTable::waitFor([&] { return !first->isVisible(); }, 20000)) << "the note was not saved";
         }
         ASSERT_NE(note, 0);
         pk::data::exec(t.dbHandle(), QStringLiteral("UPDATE NOTAS_FISCAIS_SERVICO SET TP_SIT_NOT = 'E', NR_NOT = 15 "
                                                     "WHERE CD_NOT = ?"), {note});
         auto w = t.taxslipWindow(QStringLiteral("O"), 2);
         ASSERT_EQ(w->CodNotaServico, note);
         ASSERT_TRUE(pk::qttest::activate(w.get()));
         ASSERT_TRUE(WindowTable::tab(w.get(), QStringLiteral("Cancelamento"))) << "no \"Cancelamento\" page";
         nonModal(t, w.get(), check);
       }},
      {"designer",
       [](WindowTable& t, Check check) {
         pk::designer::DesignerWindow w(t.progFolder() + QStringLiteral("/Reports/ordens_mes.fr3"), {});
         w.show();
         nonModal(t, &w, check);
       },
       [](QWidget*) {
         // The panel of the report (nothing chosen: a click beside the pages) and of an object (a click
         // on the first text).
         const auto clickAt = [](QWidget* window, const std::function<QPointF(pk::designer::DesignerWindow&)>& where) {
           auto* w = static_cast<pk::designer::DesignerWindow*>(window);
           pk::qttest::activate(w->canvas());
           QTest::mouseClick(w->canvas(), Qt::LeftButton, {}, where(*w).toPoint());
         };
         return PageSteps{
             {QStringLiteral("Relatório"),
              [clickAt](QWidget* w) { clickAt(w, [](pk::designer::DesignerWindow&) { return QPointF(2, 2); }); }},
             {QStringLiteral("Objeto"), [clickAt](QWidget* w) {
                clickAt(w, [](pk::designer::DesignerWindow& d) {
                  const pk::report::TemplateNode& page = d.document().children.at(0);
                  for (int b = 0; b < int(page.children.size()); ++b)
                    for (int o = 0; o < int(page.children[b].children.size()); ++o)
                      if (page.children[b].children[o].element == QLatin1String("Memo"))
                        return d.canvas()->objectRect({0, b, o}).center();
                  return QPointF();
                });
                EXPECT_TRUE(static_cast<pk::designer::DesignerWindow*>(w)->selection().isObject()) << "no object chosen";
              }}};
       }},
      {"visualizacao",
       [](WindowTable& t, Check check) {
         // The preview of the template the designer holds ("Visualizar", F5), its filters' text as the
         // report runner hands it.
         pk::report::MemoryTable months;
         for (const char* name : {"MES", "QTD"}) {
           pk::report::FieldInfo f;
           f.name = QLatin1String(name);
           months.addField(f);
         }
         months.appendRow({QStringLiteral("05/2024"), 3});
         pk::designer::DesignerData data;
         data.setUp = [&months](pk::report::Report& r) {
           r.addDataSource(QStringLiteral("OrdensMes"), &months);
           r.setVariable(QStringLiteral("Filtros"), QStringLiteral("''"));
         };
         pk::designer::DesignerWindow w(t.progFolder() + QStringLiteral("/Reports/ordens_mes.fr3"), data);
         w.show();
         ASSERT_TRUE(pk::qttest::activate(&w));
         QTest::keyClick(&w, Qt::Key_F5);
         QWidget* preview = nullptr;
         ASSERT_TRUE(WindowTable::waitFor([&] {
           preview = w.findChild<QWidget*>("FrmVisualizacao");
           return preview && preview->isVisible();
         }, 20000)) << "no preview";
         nonModal(t, preview, check);
       },
       {}, 1e15, "it shows the pages"},
  };
  return rows;
}

TEST_P(WindowTable, EveryInputOfEveryPageIsWholeUsableAndTakesTheKeys) {
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Yes);
  FBoxes = &boxes;
  const Row& row = Rows().at(GetParam());
  FMost = row.most;
  // The command table: every command given with a value refused left in each kind of input.
  CommandTable commands(*this, row);
  row.open(*this, [&](QWidget* w) {
    checkWindow(w, row);
    if (!HasFatalFailure()) commands.run(w);
  });
  if (!HasFatalFailure()) commands.reopen();
  if (row.typesNothing)
    EXPECT_TRUE(FTyped.empty()) << row.name << " types into " << FTyped.size() << " inputs, yet it says it takes no typing: "
                                << row.typesNothing;
  else
    EXPECT_FALSE(FTyped.empty()) << row.name << ": no input of the window was typed into";
  if (HasFailure() && !boxes.isEmpty()) ADD_FAILURE() << "boxes shown meanwhile: " << boxes.texts().join(" | ").toStdString();
  QStringList kinds;
  for (const auto& [kind, count] : FKinds) kinds << QStringLiteral("%1 %2").arg(kind).arg(count);
  std::cout << row.name << ": inputs " << kinds.join(", ").toStdString() << "; " << FGestures << " gestures ("
            << FNotByTab << " not reached by Tab); " << FCommands << " commands with a value refused" << std::endl;
  FBoxes = nullptr;
}

// The windows whose inputs write text columns: the record and entry windows and the dialogs that ask
// for a name.
class TextLengthTable : public WindowTable {};

TEST_P(TextLengthTable, EveryTextStopsAtItsColumnsLengthToldByItsLabel) {
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Yes);
  const Row& row = Rows().at(GetParam());
  TextLengths lengths(*this);
  row.open(*this, [&](QWidget* w) { lengths.check(w, row); });
}

std::vector<size_t> RowsWithTexts() {
  static const std::set<std::string> names = {"cliente_novo",      "cliente_alterar", "ordem_nova",   "ordem_diagnostico",
                                              "ordem_aprovacao",   "ordem_conclusao", "ordem_entrega", "numerario",
                                              "nova_marca",        "novo_funcionario"};
  std::vector<size_t> out;
  for (size_t i = 0; i < Rows().size(); ++i)
    if (names.count(Rows()[i].name)) out.push_back(i);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Textos, TextLengthTable, ::testing::ValuesIn(RowsWithTexts()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(Rows().at(info.param).name);
                         });

INSTANTIATE_TEST_SUITE_P(Janelas, WindowTable, ::testing::Range(size_t(0), Rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(Rows().at(info.param).name);
                         });

}  // namespace
