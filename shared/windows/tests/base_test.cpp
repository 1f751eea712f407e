// The base window: window state in the user's layout file, pseudo-maximise, owner chaining,
// window-bar messages; the wait window and the base data module.
#include "fixture.h"

#include "pk/ini.h"

#include "shared/UEnt_Master.h"
#include "vx/DBControls.h"
#include "vx/PkDataSet.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyleOption>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QPushButton>
#include "pk/qttest.h"
#include <QTimer>
#include <QToolButton>

#include <new>

using namespace shared;

namespace {
class TFrmTeste : public TFrmBase {
  Q_OBJECT
 public:
  TFrmTeste(QWidget* owner, vx::TModuleInstance* m, bool hideParent = false)
      : TFrmBase(owner, m, m ? m->ModuleInfo() : vx::TModuleInfo(), hideParent, true, "tag") {
    resize(520, 410);
  }
};
}  // namespace

TEST(FrmBase, StateSurvivesCloseAndReopenAndPseudoMaximise) {
  RegistryEnv env;
  auto* w = CreateForm<TFrmTeste>(nullptr, env.module);
  ASSERT_TRUE(w);
  w->resize(500, 420);
  w->close();
  QCoreApplication::processEvents();
  pk::IniFile ini(env.layoutFile().toStdString());
  EXPECT_EQ(ini.readInteger("TFrmTeste", "Height"), 420);
  EXPECT_EQ(ini.readInteger("TFrmTeste", "Width"), 500);
  EXPECT_FALSE(ini.readBool("TFrmTeste", "Maximized", true));

  w = CreateForm<TFrmTeste>(nullptr, env.module);
  EXPECT_EQ(w->Bounds().size(), QSize(500, 420));
  // The maximise button toggles between the pseudo-maximised bounds and the remembered ones.
  w->SysCommandMaximize();
  EXPECT_TRUE(w->Maximized());
  EXPECT_EQ(w->Bounds(), QRect(0, 0, w->GetdeskframeWidth(), w->GetdeskframeHeight()));
  w->close();
  ini.load(env.layoutFile().toStdString());
  EXPECT_TRUE(ini.readBool("TFrmTeste", "Maximized"));
  EXPECT_EQ(ini.readInteger("TFrmTeste", "Height"), 420);  // the bounds before maximising

  // Opens pseudo-maximised; moving it by its caption restores the saved size.
  w = CreateForm<TFrmTeste>(nullptr, env.module);
  EXPECT_TRUE(w->Maximized());
  EXPECT_EQ(w->Bounds().topLeft(), QPoint(0, 0));
  w->SysCommandMove(10);
  EXPECT_FALSE(w->Maximized());
  EXPECT_EQ(w->Bounds().size(), QSize(500, 420));
  w->SysCommandMaximize();
  w->SysCommandMaximize();
  EXPECT_FALSE(w->Maximized());
  EXPECT_EQ(w->Bounds().size(), QSize(500, 420));
  w->close();
}

namespace {
// Notes every key its key handling sees.
class TFrmTeclas : public TFrmTeste {
  Q_OBJECT
 public:
  TFrmTeclas(QWidget* owner, vx::TModuleInstance* m) : TFrmTeste(owner, m) { campo = new QLineEdit(this); }
  QLineEdit* campo;
  QList<int> vistas;

 protected:
  bool FormKeyDown(QKeyEvent* e) override {
    vistas << e->key();
    return false;
  }
};
}  // namespace

// Each key reaches the window's key handling once: a key the field ignores travels up to the window
// without a second look, and the next key, made where the last one was (events live on the stack),
// is a key of its own.
TEST(FrmBase, EachKeyReachesTheKeyHandlingOnce) {
  RegistryEnv env;
  auto* w = CreateForm<TFrmTeclas>(nullptr, env.module);
  ASSERT_TRUE(w);
  alignas(QKeyEvent) unsigned char lugar[sizeof(QKeyEvent)];
  auto tecla = [&](int key) {
    auto* e = new (lugar) QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w->campo, e);
    e->~QKeyEvent();
  };
  tecla(Qt::Key_F5);  // ignored by the field: on to the window
  tecla(Qt::Key_F5);
  tecla(Qt::Key_F6);
  EXPECT_EQ(w->vistas, QList<int>({Qt::Key_F5, Qt::Key_F5, Qt::Key_F6}));
  w->close();
}

TEST(FrmBase, WindowPropertiesAndModule) {
  RegistryEnv env;
  auto* w = CreateForm<TFrmTeste>(nullptr, env.module);
  w->SetIntWindowProp("Cols", 3);
  w->SetStrWindowProp("Nome", "José");
  EXPECT_EQ(w->GetIntWindowProp("Cols", 0), 3);
  EXPECT_EQ(w->GetStrWindowProp("Nome"), "José");
  w->DeleteProp("Cols");
  EXPECT_EQ(w->GetIntWindowProp("Cols", 9), 9);
  w->ClearProps();
  EXPECT_EQ(w->GetStrWindowProp("Nome", "x"), "x");
  EXPECT_EQ(w->TagStr(), "tag");
  // Window-bar messages.
  QToolButton button;
  button.setCheckable(true);
  w->FBtn = &button;
  vx::SendMessage(w, vx::WM_TOOLBUTTON, 1);
  EXPECT_TRUE(button.isChecked());
  vx::SendMessage(w, vx::WM_TOOLBUTTON, 0);
  EXPECT_FALSE(button.isChecked());
  w->FBtn = nullptr;
  delete w;
  try {
    TFrmTeste orphan(nullptr, nullptr);
    FAIL();
  } catch (const vx::Exception& e) {
    EXPECT_EQ(e.message(), "You must assign a module for any form.");
  }
}

TEST(FrmBase, OwnerChaining) {
  RegistryEnv env;
  auto* owner = CreateForm<TFrmTeste>(nullptr, env.module);
  owner->SetBounds(QRect(30, 40, 600, 450));
  // A child that hides its owner takes its place; the owner comes back where the child was.
  auto* child = CreateForm<TFrmTeste>(owner, env.module, true);
  EXPECT_EQ(owner->FChildForm, child);
  EXPECT_EQ(child->Fdeskframe, owner);
  EXPECT_TRUE(owner->isHidden());
  EXPECT_EQ(child->Bounds().topLeft(), QPoint(30, 40));
  child->SetBounds(QRect(70, 80, 520, 410));
  delete child;
  EXPECT_FALSE(owner->isHidden());
  EXPECT_TRUE(owner->isEnabled());
  EXPECT_EQ(owner->Bounds().topLeft(), QPoint(70, 80));
  EXPECT_EQ(owner->FChildForm, nullptr);
  // A child that only disables its owner leaves it where it was.
  child = CreateForm<TFrmTeste>(owner, env.module, false);
  EXPECT_FALSE(owner->isEnabled());
  delete child;
  EXPECT_TRUE(owner->isEnabled());
  EXPECT_EQ(owner->Bounds().topLeft(), QPoint(70, 80));
  // Closing the owner frees a chained child first.
  child = CreateForm<TFrmTeste>(owner, env.module, true);
  QPointer<TFrmBase> guard(child);
  delete owner;
  EXPECT_TRUE(guard.isNull());
}

namespace {
// A main window whose central widget is the area the module windows open in, shown.
struct MainArea : QMainWindow {
  QMdiArea* area = new QMdiArea(this);
  MainArea(int width, int height) {
    setCentralWidget(area);
    resize(width, height);
    show();
  }
};
}  // namespace

// A child that takes its owner's place inside the main window's area, but must move up to fit
// there (a chart over its filter window near the bottom), gives the owner back at the owner's own
// place, moved only as far as the user moved the child.
TEST(FrmBase, AnOwnerComesBackWhereItStoodAfterItsChildMovedToFit) {
  RegistryEnv env;
  MainArea main(900, 560);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  QMdiArea* area = main.area;
  auto* owner = CreateForm<TFrmTeste>(nullptr, env.module);
  ASSERT_TRUE(owner && owner->Frame() != owner);  // a sub-window of the area
  owner->SetBounds(QRect(40, area->viewport()->height() - 200, owner->Bounds().width(), 180));
  const QPoint place = owner->Bounds().topLeft();
  for (const QPoint moved : {QPoint(0, 0), QPoint(30, -20)}) {
    auto* child = CreateForm<TFrmTeste>(owner, env.module, true);
    ASSERT_TRUE(owner->Frame()->isHidden());
    EXPECT_LT(child->Bounds().top(), place.y());  // up, to be seen whole
    child->SetBounds(child->Bounds().translated(moved));
    delete child;
    EXPECT_EQ(owner->Bounds().topLeft(), place + moved);
    owner->SetBounds(QRect(place, owner->Bounds().size()));
  }
  delete owner;
}

TEST(FrmBase, BoundsAreMovedInsideTheirRoom) {
  struct Case {
    QRect bounds, room, fitted;
  };
  const Case cases[] = {
      {{10, 10, 100, 100}, {0, 0, 800, 600}, {10, 10, 100, 100}},       // inside: unchanged
      {{1000, 100, 660, 400}, {0, 0, 1366, 700}, {706, 100, 660, 400}},  // past the right edge
      {{50, 500, 300, 300}, {0, 0, 800, 600}, {50, 300, 300, 300}},      // past the bottom
      {{-50, -20, 300, 200}, {0, 0, 800, 600}, {0, 0, 300, 200}},        // before the left and top
      {{100, 100, 900, 700}, {0, 0, 800, 600}, {0, 0, 900, 700}},        // larger: its caption stays in
      {{10, 0, 200, 100}, {0, 30, 1024, 738}, {10, 30, 200, 100}},       // a screen's room under a panel
      {{1900, 900, 300, 200}, {1920, 0, 1280, 1024}, {1920, 824, 300, 200}},  // a second screen
  };
  for (const Case& c : cases) EXPECT_EQ(FitInside(c.bounds, c.room), c.fitted) << c.bounds.x() << "," << c.bounds.y();
}

namespace {
// The caption of a sub-window laid out as the sub-window lays it out: where its parts are.
QRect captionPart(QMdiSubWindow* sub, QStyle::SubControl part) {
  QStyleOptionTitleBar opt;
  opt.initFrom(sub);
  opt.subControls = QStyle::SC_All;
  opt.titleBarFlags = sub->windowFlags();
  opt.titleBarState = uint(sub->windowState());
  opt.rect = QRect(4, 4, sub->width() - 8, sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub));
  return sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, part, sub);
}
void clickAt(QWidget* w, QPoint at) {
  QTest::mouseMove(w, at);
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
}
}  // namespace

// A record window maximised and restored by its caption's button comes back where it was; taken by
// its caption while maximised, even after the main window narrowed, it comes back inside the area;
// and the list it hid comes back inside the area when it closes, wherever the user left it.
TEST(FrmBase, AWindowComesBackWhereItIsSeenWhole) {
  RegistryEnv env;
  MainArea main(1000, 600);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  QMdiArea* area = main.area;
  auto inside = [&](const QRect& r) { return area->viewport()->rect().contains(r); };
  auto* list = CreateForm<TFrmTeste>(nullptr, env.module);
  ASSERT_TRUE(list && list->Frame() != list);
  list->SetBounds(QRect(0, 0, 900, 450));
  auto* cad = CreateForm<TFrmTeste>(list, env.module, true);
  auto* sub = qobject_cast<QMdiSubWindow*>(cad->Frame());
  ASSERT_TRUE(sub);
  const QRect place(200, 60, 520, 410);
  cad->SetBounds(place);
  auto maxButton = [&] { return captionPart(sub, QStyle::SC_TitleBarMaxButton).center(); };

  clickAt(sub, maxButton());
  ASSERT_TRUE(cad->Maximized());
  clickAt(sub, maxButton());
  EXPECT_FALSE(cad->Maximized());
  EXPECT_EQ(cad->Bounds(), place);

  // Taken by the end of its caption while maximised (a move begins): its own size again, inside.
  clickAt(sub, maxButton());
  ASSERT_TRUE(cad->Maximized());
  const QRect caption = captionPart(sub, QStyle::SC_TitleBarLabel);
  const QPoint end(caption.right() - 4, caption.center().y());
  const QPoint pressed = sub->mapToParent(end);
  QTest::mousePress(sub, Qt::LeftButton, Qt::NoModifier, end);
  EXPECT_FALSE(cad->Maximized());
  EXPECT_EQ(cad->Bounds().size(), place.size());
  EXPECT_TRUE(inside(cad->Bounds())) << cad->Bounds().x() << "," << cad->Bounds().y();
  QTest::mouseRelease(sub, Qt::LeftButton, Qt::NoModifier, sub->mapFromParent(pressed));

  // Maximised, then the main window narrowed under it: taken by the end of its caption still in
  // sight, it comes back inside the narrower area.
  clickAt(sub, maxButton());
  ASSERT_TRUE(cad->Maximized());
  main.resize(760, 560);
  QCoreApplication::processEvents();
  const QPoint seen(area->viewport()->width() - 12, caption.center().y());
  const QPoint seenAt = sub->mapToParent(seen);
  QTest::mousePress(sub, Qt::LeftButton, Qt::NoModifier, seen);
  QTest::mouseRelease(sub, Qt::LeftButton, Qt::NoModifier, sub->mapFromParent(seenAt));
  EXPECT_FALSE(cad->Maximized());
  EXPECT_EQ(cad->Bounds().size(), place.size());
  EXPECT_TRUE(inside(cad->Bounds())) << cad->Bounds().x() << "," << cad->Bounds().y();

  // Closed at the area's right edge: the wider list comes back inside the area.
  cad->SetBounds(QRect(area->viewport()->width() - 520, 60, 520, 410));
  delete cad;
  EXPECT_FALSE(list->Frame()->isHidden());
  EXPECT_TRUE(inside(list->Bounds())) << list->Bounds().x() << "," << list->Bounds().y();
  delete list;
}

// The caption's maximise and restore buttons, and a double-click on the caption, maximise the window and
// bring it back where it was, leaving the keys where the user was typing. (A double-click that was to
// restore came back maximised: its first press had restored the window for a move, and the double-click
// then maximised it again.)
TEST(FrmBase, MaximiseAndRestoreKeepTheFieldBeingTyped) {
  RegistryEnv env;
  MainArea main(1000, 600);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  auto* cad = CreateForm<TFrmTeste>(nullptr, env.module);
  auto* sub = qobject_cast<QMdiSubWindow*>(cad->Frame());
  ASSERT_TRUE(sub);
  auto* first = new QLineEdit(cad);
  auto* second = new QLineEdit(cad);
  first->setGeometry(10, 10, 200, 24);
  second->setGeometry(10, 40, 200, 24);
  first->show();
  second->show();
  const QRect place(100, 40, 520, 410);
  cad->SetBounds(place);
  QTest::mouseClick(second, Qt::LeftButton);
  ASSERT_TRUE(second->hasFocus());
  auto maxButton = [&] { return captionPart(sub, QStyle::SC_TitleBarMaxButton).center(); };
  for (int click = 0; click < 4; ++click) {
    clickAt(sub, maxButton());
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), second) << "click " << click;
  }
  auto doubleClickCaption = [&] {
    const QPoint at = captionPart(sub, QStyle::SC_TitleBarLabel).center();
    QTest::mouseMove(sub, at);
    // As a desktop sends it: press, release, press, double-click, release.
    QTest::mousePress(sub, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(sub, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mousePress(sub, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(sub, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(sub, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
  };
  for (int round = 0; round < 2; ++round) {
    doubleClickCaption();
    EXPECT_TRUE(cad->Maximized()) << "round " << round;
    doubleClickCaption();
    EXPECT_FALSE(cad->Maximized()) << "round " << round;
    EXPECT_EQ(cad->Bounds(), place) << "round " << round;
    EXPECT_EQ(QApplication::focusWidget(), second) << "round " << round;
  }
  QTest::keyClicks(QApplication::focusWidget(), "7");
  EXPECT_EQ(second->text(), "7");
  EXPECT_EQ(first->text(), "");
  delete cad;
}

TEST(WaitScreen, ClosesOnlyWhenTagIsOne) {
  QPointer<TFrmWaitScreen> w = new TFrmWaitScreen;
  w->show();
  EXPECT_EQ(w->windowTitle(), "Aguarde...");
  EXPECT_FALSE(w->close());
  w->reject();
  EXPECT_TRUE(w->isVisible());
  w->setProperty("Tag", 1);
  EXPECT_TRUE(w->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
}

TEST(DMBase, FlagsAsSimNao) {
  EXPECT_EQ(TDM_Base::TrueFalseGetText("S"), "SIM");
  EXPECT_EQ(TDM_Base::TrueFalseGetText("N"), "NÃO");
  EXPECT_EQ(TDM_Base::TrueFalseSetText("NÃO"), "N");
  EXPECT_EQ(TDM_Base::TrueFalseSetText("SIM"), "S");
}

TEST(EntMaster, KeysConfirmAndFixedSize) {
  RegistryEnv env;
  auto* dlg = CreateForm<TFrmEnt_Master>(nullptr, env.module, env.module->ModuleInfo(), false, "1;2;V");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->TagStr(), "1;2;V");
  EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());  // cannot be resized
  auto* a = new QLineEdit(dlg);
  auto* b = new QLineEdit(dlg);
  a->setGeometry(10, 70, 100, 20);
  b->setGeometry(10, 100, 100, 20);
  a->show();  // fields added after the dialog was shown
  b->show();
  dlg->show();
  ASSERT_TRUE(pk::qttest::activate(dlg));
  a->setFocus();
  QCoreApplication::processEvents();
  // Enter and Down move to the next field, Up back.
  QTest::keyClick(a, Qt::Key_Return);
  EXPECT_TRUE(b->hasFocus());
  QTest::keyClick(b, Qt::Key_Up);
  EXPECT_TRUE(a->hasFocus());
  QTest::keyClick(a, Qt::Key_Down);
  EXPECT_TRUE(b->hasFocus());
  saveShot(dlg, "entry_dialog.png");
  // F12 confirms with the modal result 1.
  QPointer<TFrmEnt_Master> guard(dlg);
  QTest::keyClick(b, Qt::Key_F12);
  EXPECT_EQ(dlg->result(), 1);
  EXPECT_FALSE(dlg->isVisible());
  // Esc cancels (result stays 0).
  auto* other = CreateForm<TFrmEnt_Master>(nullptr, env.module, env.module->ModuleInfo(), false, "");
  other->show();
  QTest::keyClick(other, Qt::Key_Escape);
  EXPECT_EQ(other->result(), 0);
  EXPECT_FALSE(other->isVisible());
}

// Controls that use the arrows themselves keep them; a closed combo box opens its list on Down.
TEST(EntMaster, ArrowsStayInTextAreasAndOpenComboLists) {
  RegistryEnv env;
  auto* dlg = CreateForm<TFrmEnt_Master>(nullptr, env.module, env.module->ModuleInfo(), false, "");
  ASSERT_TRUE(dlg);
  auto* text = new QPlainTextEdit(dlg);
  auto* combo = new QComboBox(dlg);
  auto* last = new QLineEdit(dlg);
  combo->addItems({"A", "B"});
  text->setGeometry(10, 70, 150, 40);
  combo->setGeometry(10, 115, 100, 22);
  last->setGeometry(10, 140, 100, 20);
  for (QWidget* w : {static_cast<QWidget*>(text), static_cast<QWidget*>(combo), static_cast<QWidget*>(last)}) w->show();
  dlg->show();
  ASSERT_TRUE(pk::qttest::activate(dlg));
  text->setFocus();
  QCoreApplication::processEvents();
  QTest::keyClick(text, Qt::Key_Down);
  QTest::keyClick(text, Qt::Key_Return);
  EXPECT_TRUE(text->hasFocus());
  EXPECT_EQ(text->blockCount(), 2);  // Enter went into the text
  // Up from the last field reaches the closed combo box; Down there opens its list.
  last->setFocus();
  QCoreApplication::processEvents();
  QTest::keyClick(last, Qt::Key_Up);
  EXPECT_TRUE(combo->hasFocus());
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_TRUE(combo->view()->isVisible());
  combo->hidePopup();
  delete dlg;
}

// A wrong date refused by a command is told once, whether the command's button takes the focus or not,
// and the focus is back in the edit after it; leaving the edit with the text still wrong tells it again,
// once.
namespace {
class TFrmComando : public TFrmBase {
 public:
  explicit TFrmComando(vx::TModuleInstance* m) : TFrmBase(nullptr, m, m->ModuleInfo(), false, false, "") {}
  using TFrmBase::RunCommand;
};
}  // namespace

TEST(FrmBase, ATextACommandRefusesIsToldOnce) {
  RegistryEnv env;
  pk::data::DataSet raw;
  pk::data::Field f;
  f.name = "DT_PRV";
  f.type = QMetaType::QDate;
  raw.createTable({f});
  raw.append();
  vx::TPkDataSet ds(&raw);
  auto* w = CreateForm<TFrmComando>(env.module);
  ASSERT_TRUE(w);
  auto* layout = new QVBoxLayout(w);
  auto* edit = new vx::TDBEdit(w);
  edit->SetDataSource(&ds, "DT_PRV");
  auto* other = new QLineEdit(w);
  auto* tool = new QToolButton(w);  // a bar's button: it never takes the focus
  tool->setText("Gravar");
  tool->setFocusPolicy(Qt::NoFocus);
  auto* push = new QPushButton("OK", w);  // a dialog's button: a click gives it the focus
  for (QWidget* c : std::initializer_list<QWidget*>{edit, other, tool, push}) layout->addWidget(c);
  int saved = 0;
  QObject::connect(tool, &QToolButton::clicked, w, [&] { w->RunCommand([&] { ++saved; }); });
  QObject::connect(push, &QPushButton::clicked, w, [&] { w->RunCommand([&] { ++saved; }); });
  w->show();
  ASSERT_TRUE(pk::qttest::activate(w));
  pk::qttest::MessageBoxRecorder boxes;
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClicks(edit, "abc");
  const QString refusal = "\"abc\" não é um valor válido para o campo \"DT_PRV\". Informe a data como dd/mm/aaaa.";
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{tool, push}) {
    SCOPED_TRACE(b->text().toStdString());
    boxes.clear();
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(boxes.texts(), QStringList{refusal});
    if (!boxes.isEmpty()) EXPECT_EQ(boxes.last().caption, "Aviso");
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
  }
  // Left by Tab with the text still wrong: a word again, once.
  boxes.clear();
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.count() == 1; }));
  QTest::qWait(20);
  EXPECT_EQ(boxes.count(), 1);
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_TRUE(raw.value("DT_PRV").isNull());
}

#include "base_test.moc"

// A question box is wide enough for its whole title: the caption and the program's name the
// window manager adds ("Confirmação — Pelruk - OS"), not only for its short text.
TEST(MessageBoxes, WideEnoughForTheirTitle) {
  const QString program = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Pelruk - OS"));
  struct Widths : pk::qttest::MessageBoxRecorder {
    QList<int> widths;
    void shown(const pk::qttest::ShownBox&) override {
      // Read once the box has laid itself out, before it is answered.
      QTimer::singleShot(0, [this] {
        if (QWidget* box = QApplication::activeModalWidget()) widths << box->width();
      });
    }
  } boxes;
  EXPECT_TRUE(Confirm(nullptr, QStringLiteral("Sair?")));
  QGuiApplication::setApplicationDisplayName(program);
  ASSERT_EQ(boxes.widths.size(), 1);
  QFont bold = QApplication::font();
  bold.setBold(true);
  EXPECT_GT(boxes.widths[0], QFontMetrics(bold).horizontalAdvance(QStringLiteral("Confirmação — Pelruk - OS")) + 100);
}
