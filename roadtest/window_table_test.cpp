// Every window a user reaches and every page of each, as the user gets it: at its size and made
// smaller and larger, each page made current by its tab (or by what chooses it), every input lies
// inside its page at a usable size, and a key typed after a click on it reaches it. One row a window;
// a failure names the window, the size, the page and the input. The windows whose inputs write text
// columns make a second table: each input named by its field's label, each text stopped at its
// column's length where it is pasted.
#include "fixture.h"  // the main window's test fixture (deskframe/tests)
#include "steps.h"

#include "shared/UFrmBase.h"
#include "shared/UViz_Master.h"
#include "vx/DBControls.h"
#include "vx/VXDBGrid.h"

#include "FrmCertificado.h"
#include "FrmItens.h"
#include "FrmPesquisa.h"
#include "FrmPrincipal.h"
#include "Programa.h"
#include "pk/reportdesigner.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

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
};

const std::vector<Row>& Rows();

class WindowTable : public DeskTest, public ::testing::WithParamInterface<size_t> {
 public:
  void SetUp() override {
    DeskTest::SetUp();
    makeFolder();
    roadsteps::copyReports(prog());
  }

  void host() { startAsDemo(QSize(1024, 768)); }
  void startHostOnly() { startHost(); }
  QSqlDatabase& dbHandle() { return database(); }
  vx::TModuleInterface* registry() const { return reg.get(); }
  QMainWindow* mainWindowOf() const { return mainWindow(); }
  QString progFolder() const { return prog(); }
  using DeskTest::waitFor;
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
          check(m);
          m->close();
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
  std::unique_ptr<taxslip::TFrmPrincipal> taxslipWindow() {
    taxslip::TOpcoesPrograma op;
    op.pastaPrograma = prog();
    op.criarDM = [this] { return std::make_unique<taxslip::TDM1>(params()); };
    auto w = std::make_unique<taxslip::TFrmPrincipal>(
        QStringList{QStringLiteral("taxslip"), QStringLiteral("-TXS734"), QStringLiteral("M"), QStringLiteral("1"),
                    QStringLiteral("0")},
        op);
    w->FormCreate();
    w->show();
    return w;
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
      if (whole && takesTyping(input)) typeInto(window, input, where);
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

const std::vector<Row>& Rows() {
  using Check = const std::function<void(QWidget*)>&;
  // A report's or a chart's filter window, from the repository.
  const auto filters = [](const char* description) {
    return [description](WindowTable& t, Check check) {
      t.host();
      nonModal(t, t.reportFilters(QString::fromUtf8(description)), check);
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
  static const std::vector<Row> rows = {
      {"login",
       [](WindowTable& t, Check check) {
         Driver driver;
         driver.add("FrmLogin", [&](QDialog* d) { check(d); });
         driver.login("DEMO", "PELRUK1");
         t.startHostOnly();
         EXPECT_TRUE(driver.done());
       }},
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
       }},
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
      {"clientes_filtros",
       [](WindowTable& t, Check check) {
         t.host();
         shared::TFrmViz_Master* l = t.openList("custbook", "Cadastros", "Cadastro de Clientes...");
         ASSERT_TRUE(l);
         WindowTable::click(l, "Pesquisa");
         QWidget* w = nullptr;
         ASSERT_TRUE(WindowTable::waitFor([&] { return (w = l->FChildForm.data()) != nullptr; }));
         nonModal(t, w, check);
       },
       [](QWidget* window) {
         // The value's input follows the field chosen in the list of fields (a date, a text, ...).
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
       }},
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
      {"ordem_nova",
       [](WindowTable& t, Check check) {
         t.host();
         nonModal(t, t.record(t.openList("jobcards", "Movimento", "Ordens de Serviço..."), "Novo"), check);
       }},
      {"ordem_diagnostico", [](WindowTable& t, Check check) { orderInState(t, "A", "Diagnóstico", check); }},
      {"ordem_aprovacao", [](WindowTable& t, Check check) { orderInState(t, "G", "Aprovar", check); }},
      {"ordem_conclusao", [](WindowTable& t, Check check) { orderInState(t, "V", "Concluir", check); }},
      {"ordem_entrega", [](WindowTable& t, Check check) { orderInState(t, "C", "Entregar", check); }},
      {"recebimento", [](WindowTable& t, Check check) { receiptWindow(t, "TFrmEnt_Recebimentos", check, {"TFrmEnt_Numerario"}); }},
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
       }},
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
      {"grafico_ordens_situacao", filters("Ordens de Serviço por Situação (gráfico)")},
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
      {"designer",
       [](WindowTable& t, Check check) {
         pk::designer::DesignerWindow w(t.progFolder() + QStringLiteral("/Reports/ordens_mes.fr3"), {});
         w.show();
         nonModal(t, &w, check);
       }},
  };
  return rows;
}

TEST_P(WindowTable, EveryInputOfEveryPageIsWholeUsableAndTakesTheKeys) {
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Yes);
  const Row& row = Rows().at(GetParam());
  row.open(*this, [&](QWidget* w) { checkWindow(w, row); });
  if (HasFailure() && !boxes.isEmpty()) ADD_FAILURE() << "boxes shown meanwhile: " << boxes.texts().join(" | ").toStdString();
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
