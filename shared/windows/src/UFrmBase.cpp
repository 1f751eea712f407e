#include "shared/UFrmBase.h"

#include "shared/Funcoes.h"
#include "shared/UserLayout.h"
#include "vx/DBControls.h"
#include "vx/TypedInput.h"
#include "vx/DataSet.h"
#include "vx/User.h"
#include "vx/VXDBGrid.h"
#include "vx/resources.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOption>
#include <QTextEdit>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace shared {

int TitleWidth(const QString& caption) {
  // The window manager shows the program's name after the caption, in a bold title font, beside
  // the window's icon and buttons.
  QString title = caption;
  if (const QString program = QGuiApplication::applicationDisplayName(); !program.isEmpty() && program != caption)
    title += QStringLiteral(" \u2014 ") + program;
  QFont font = QApplication::font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(title) + 160;
}

void FitBoxToTitle(QMessageBox& box) {
  // A box is as wide as its text asks; a wider title is cut by the window manager. A spacer
  // across the box's grid widens it (the box ignores a minimum width of its own).
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  grid->addItem(new QSpacerItem(TitleWidth(box.windowTitle()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

bool MessageBox(QWidget* parent, const QString& text, const QString& caption, TMsgIcon icon, bool yesNo) {
  // An ending application has nobody left to answer: a question counts as "Não".
  if (vx::ApplicationTerminating()) return !yesNo;
  QMessageBox box(parent);
  box.setWindowTitle(caption);
  box.setText(text);
  box.setIcon(icon == TMsgIcon::Error         ? QMessageBox::Critical
              : icon == TMsgIcon::Warning     ? QMessageBox::Warning
              : icon == TMsgIcon::Question    ? QMessageBox::Question
                                              : QMessageBox::Information);
  if (yesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    box.setDefaultButton(QMessageBox::No);
  }
  FitBoxToTitle(box);
  return box.exec() == (yesNo ? QMessageBox::Yes : QMessageBox::Ok) || !yesNo;
}

namespace {
std::string u8(const QString& s) { return s.toStdString(); }
}  // namespace

TFrmBase::TFrmBase(QWidget* owner, vx::TModuleInstance* module, const vx::TModuleInfo& moduleInfo, bool hideParent,
                   bool loadWindowConfig, const QString& tagStr)
    : QDialog(nullptr) {
  QMdiArea* area = MdiArea();
  if (area) area->setUpdatesEnabled(false);
  Module = module;
  ModuleInfo = moduleInfo;
  FTagStr = tagStr;
  FHideParent = hideParent;
  setWindowFlags(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(400, 300);
  setAutoFillBackground(true);
  FLoadWindowConfig = loadWindowConfig;
  if (auto* ownerForm = qobject_cast<TFrmBase*>(owner)) {
    Fdeskframe = ownerForm;
    ownerForm->FChildForm = this;
  }
  if (area) area->setUpdatesEnabled(true);
  if (!module) throw vx::Exception(QStringLiteral("You must assign a module for any form."));
  setWindowIcon(GetIcon());
}

TFrmBase::~TFrmBase() {
  FDestroying = true;
  disconnect(FFocusWatch);
  qApp->removeEventFilter(this);
  // The chained child window goes first.
  if (FChildForm) delete FChildForm.data();
  if (Module) Module->FormDestroy(this);
  if (TFrmBase* owner = Fdeskframe) {
    owner->FChildForm = nullptr;
    // An owner that is being destroyed itself (the main window closed with both open) is left alone:
    // raising half of a window crashed the program on its way out.
    if (!owner->FDestroying) {
      // An owner that was hidden (not disabled) comes back where this window is, less what this
      // window was moved to fit where it opened: the owner follows the user's moves, not that one.
      // A window that failed before it was shown never took the owner's place: the owner stays.
      if (FCreated && !owner->FMaximized && owner->isEnabled()) {
        const QRect b = owner->Bounds();
        owner->SetBounds(owner->OnScreen(QRect(Bounds().topLeft() + FOwnerOffset, b.size())));
      }
      owner->Frame()->show();
      owner->setEnabled(true);
      owner->Ativa();
      // An owner in the main window's area takes the keys back too: the main window, active again,
      // gives its focus to the window it last held it in, and that window's frame comes forward.
      if (owner->FSub && !owner->isAncestorOf(owner->window()->focusWidget())) {
        QWidget* last = owner->focusWidget();
        (last && owner->isAncestorOf(last) ? last : owner)->setFocus(Qt::OtherFocusReason);
      }
    }
  }
  if (FSub) {
    // The frame goes later, and as it goes the area brings forward a window of its own choosing:
    // the nearest window of the owner chain that lives in the area (the one the user came from)
    // takes the front back once the frame is really gone.
    // The frame can also go with the area itself (the main window closed before the frame's turn
    // came): the area is then half destroyed, so until the call comes back from the event loop it is
    // held only as a QObject, and taken as an area again only if it still stands by then.
    QPointer<QObject> area = MdiArea();
    QPointer<QMdiSubWindow> back;
    for (TFrmBase* o = Fdeskframe; o && !o->FDestroying && !back; o = o->Fdeskframe)
      back = qobject_cast<QMdiSubWindow*>(o->FSub.data());
    if (area && back)
      connect(FSub, &QObject::destroyed, area, [area, back] {
        QTimer::singleShot(0, area, [area, back] {
          auto* a = qobject_cast<QMdiArea*>(area.data());
          if (a && back && back->isVisible() && a->subWindowList().contains(back.data()))
            a->setActiveSubWindow(back);
        });
      });
    FSub->deleteLater();
  }
}

QString TFrmBase::ClassName() const {
  QString n = QString::fromLatin1(metaObject()->className());
  const int i = n.lastIndexOf(QLatin1String("::"));
  return i < 0 ? n : n.mid(i + 2);
}

QMdiArea* TFrmBase::MdiArea() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* mw = qobject_cast<QMainWindow*>(w))
      if (auto* area = qobject_cast<QMdiArea*>(mw->centralWidget())) return area;
  return nullptr;
}

QWidget* TFrmBase::MainWindow() const {
  if (Module && Module->ModuleInterface())
    if (vx::TModuleInstance* main = Module->ModuleInterface()->GetMainModule())
      if (main->deskframe()) return main->deskframe();
  if (QMdiArea* area = MdiArea()) return area->window();
  return nullptr;
}

QWidget* TFrmBase::Frame() const { return FSub ? FSub.data() : const_cast<TFrmBase*>(this); }

QRect TFrmBase::Bounds() const { return QRect(Frame()->pos(), Frame()->size()); }

QRect TFrmBase::GlobalBounds() const {
  QWidget* f = Frame();
  if (f->isWindow() || !f->parentWidget()) return QRect(f->pos(), f->size());
  return QRect(f->parentWidget()->mapToGlobal(f->pos()), f->size());
}

void TFrmBase::SetBounds(const QRect& r) {
  QWidget* f = Frame();
  f->move(r.topLeft());
  f->resize(r.size());
}

QRect FitInside(const QRect& bounds, const QRect& room) {
  QRect r = bounds;
  r.moveLeft(std::max(room.left(), std::min(r.left(), room.left() + room.width() - r.width())));
  r.moveTop(std::max(room.top(), std::min(r.top(), room.top() + room.height() - r.height())));
  return r;
}

QRect TFrmBase::OnScreen(QRect bounds) const {
  QRect room;
  if (FSub) {
    if (QMdiArea* area = MdiArea()) room = area->viewport()->rect();
  } else if (const QScreen* s = Frame()->screen() ? Frame()->screen() : QGuiApplication::primaryScreen()) {
    room = s->availableGeometry();
  }
  // (an area not laid out yet has no size to go by)
  if (room.width() <= 200 || room.height() <= 150) return bounds;
  if (FSub) bounds.setSize(bounds.size().boundedTo(room.size()));
  return FitInside(bounds, room);
}

void TFrmBase::AttachFrame() {
  QMdiArea* area = MdiArea();
  if (!area || FSub || !FMdiChild) return;
  // (the control to give the keys back to when the frame takes them)
  FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!FDestroying && now && now != this && isAncestorOf(now)) FLastFocus = now;
  });
  QMdiSubWindow* sub = area->addSubWindow(this);
  FSub = sub;
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->installEventFilter(this);
  connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    if (w && w == FSub) FormActivate();
    else if (FActive) FormDeactivate();
  });
}

bool TFrmBase::FormCreate() {
  // Key preview and the frame's events, once the window is complete.
  qApp->installEventFilter(this);
  AttachFrame();
  // The user's layout file.
  QString folder;
  int userId = 0;
  if (Module && Module->ModuleInterface()) {
    folder = Module->ModuleInterface()->ProgramFolder();
    if (vx::TUser* user = Module->ModuleInterface()->User()) userId = user->Id();
  }
  if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath();
  QDir().mkpath(folder + QStringLiteral("/Temp"));
  FConfigPath = shared::UserLayoutFile(folder, userId);
  shared::LoadUserLayout(FConfig, FConfigPath);
  // Owner chaining: take the owner's place and hide it, or centre on it and disable it.
  if (TFrmBase* owner = Fdeskframe) {
    // A top-level dialog over a sub-window places itself in screen coordinates.
    const QRect ob = Frame()->isWindow() ? owner->GlobalBounds() : owner->Bounds();
    if (FHideParent) {
      SetBounds(QRect(ob.topLeft(), Bounds().size()));
      owner->Frame()->hide();
    } else {
      owner->setEnabled(false);
      SetBounds(QRect(ob.left() + ob.width() / 2 - Bounds().width() / 2,
                      ob.top() + ob.height() / 2 - Bounds().height() / 2, Bounds().width(), Bounds().height()));
    }
  }
  if (FLoadWindowConfig) LoadWindowState();
  FitToContents();
  if (TFrmBase* owner = Fdeskframe; owner && FHideParent) FOwnerOffset = owner->Bounds().topLeft() - Bounds().topLeft();
  FCreated = true;
  Frame()->show();
  return true;
}

void TFrmBase::ReleaseWithError(const QString& message) {
  MessageBox(this, message, QStringLiteral("Erro"), TMsgIcon::Error);
  FLoadWindowConfig = false;
  FClosing = true;
  hide();
  deleteLater();
}

void TFrmBase::MoveFocus(bool next) {
  QWidget* start = QApplication::focusWidget();
  if (!start || !isAncestorOf(start)) start = this;
  QWidget* w = start;
  do {
    w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    if (w != this && isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
        !w->focusProxy()) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  } while (w != start);
}

namespace {
// The combo box whose drop-down list `w` is part of, or nullptr.
QComboBox* ComboOfPopup(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget())
    if (auto* combo = qobject_cast<QComboBox*>(p)) return combo->view() && combo->view()->isVisible() ? combo : nullptr;
  return nullptr;
}
}  // namespace

bool TFrmBase::FocusKeepsKeys(QWidget* focus) {
  if (!focus) return true;
  if (auto* cb = qobject_cast<QComboBox*>(focus); cb && cb->view()->isVisible()) return true;
  return qobject_cast<QAbstractItemView*>(focus) || qobject_cast<QTextEdit*>(focus) ||
         qobject_cast<QPlainTextEdit*>(focus);
}

bool TFrmBase::GridTakesEscape(QWidget* focus) {
  for (QWidget* w = focus; w; w = w->parentWidget())
    if (auto* grid = qobject_cast<vx::TVXDBGrid*>(w)) return grid->TakesEscape();
  return false;
}

bool TFrmBase::ArrowMovesFocus(int key) {
  QWidget* focus = QApplication::focusWidget();
  if (key == Qt::Key_Down)
    if (auto* cb = qobject_cast<QComboBox*>(focus); cb && !cb->view()->isVisible()) {
      cb->showPopup();
      return true;
    }
  if ((key != Qt::Key_Up && key != Qt::Key_Down) || FocusKeepsKeys(focus)) return false;
  MoveFocus(key == Qt::Key_Down);
  return true;
}

QWidget* TFrmBase::FocusedControl() const {
  QWidget* focus = QApplication::focusWidget();
  if (focus && (focus == this || isAncestorOf(focus))) return focus;
  // The window is not the active one (a message box just closed and nothing activated it again):
  // its own focused control is still the one the user typed into.
  focus = focusWidget();
  return focus && isAncestorOf(focus) ? focus : nullptr;
}

void TFrmBase::CommitFocusedEditor() {
  // What is typed (in the focused control first, then text dropped into others) reaches its field; a
  // value refused is told, its page shown and the focus put in it, and the command stops.
  if (!vx::TakeTyped(this)) throw EAbort();
  // An open cell editor of another kind of list commits when it loses the focus to its list.
  if (QWidget* focus = FocusedControl())
    for (QWidget* w = focus->parentWidget(); w && w != this; w = w->parentWidget())
      if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !qobject_cast<vx::TVXDBGrid*>(w)) {
        view->setFocus(Qt::OtherFocusReason);
        return;
      }
}

void TFrmBase::RunCommand(const std::function<void()>& command) {
  try {
    CommitFocusedEditor();
    command();
  } catch (const EAbort&) {
  } catch (const EFieldCheck& e) {
    MessageBox(this, e.message(), QStringLiteral("Erro"), TMsgIcon::Error);
    FocusField(e.Field);
  } catch (const std::exception& e) {
    MessageBox(this, QString::fromUtf8(e.what()), QStringLiteral("Erro"), TMsgIcon::Error);
  }
}

void TFrmBase::FocusField(const QString& field) {
  for (QWidget* w : findChildren<QWidget*>()) {
    auto* link = dynamic_cast<vx::TFieldLink*>(w);
    if (!link || link->DataField() != field || w->focusPolicy() == Qt::NoFocus || !w->isEnabled()) continue;
    vx::ShowPageOf(w);
    vx::FocusRefused(w);
    return;
  }
}

void TFrmBase::RunDiscard(const std::function<void()>& command) {
  try {
    command();
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    MessageBox(this, QString::fromUtf8(e.what()), QStringLiteral("Erro"), TMsgIcon::Error);
  }
}

bool TFrmBase::CreateOrRelease(const std::function<void()>& steps) {
  try {
    steps();
  } catch (const EAbort&) {
    ReleaseWithError(QString());
    return false;
  } catch (const std::exception& e) {
    ReleaseWithError(QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

void TFrmBase::SetWhiteLook() {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  QFont f(QStringLiteral("Verdana"));
  f.setPointSize(8);
  setFont(f);
}

QPixmap TFrmBase::LoadDecoration(const char* name) const {
  vx::TModuleInterface* reg = Module ? Module->ModuleInterface() : nullptr;
  try {
    return vx::resources::LoadPicture(reg ? reg->HImgDLL : nullptr, QString::fromLatin1(name));
  } catch (const std::exception&) {
    return QPixmap();
  }
}

QToolBar* TFrmBase::NewButtonBar(const QString& styleSheet) {
  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  bar->setIconSize(QSize(24, 24));
  bar->setStyleSheet(styleSheet);
  return bar;
}

QToolButton* TFrmBase::AddBarButton(QToolBar* bar, const QString& caption, QAction* before) {
  auto* b = new QToolButton(bar);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);  // tool buttons never take the focus from the fields
  if (before) bar->insertWidget(before, b);
  else bar->addWidget(b);
  return b;
}

vx::TDisplayFormats TFrmBase::DisplayFormats() const {
  return Module && Module->ModuleInterface() ? Module->ModuleInterface()->DisplayFormats() : vx::TDisplayFormats();
}

void TFrmBase::ApplyDisplayFormat(vx::TFieldRef field, const vx::TDisplayFormats& formats) {
  if (field.Kind() != vx::TFieldKind::Float) return;
  if (field.Money() == pk::data::MoneyKind::Value) field.SetDisplayFormat(formats.ValueField);
  if (field.Money() == pk::data::MoneyKind::Amount) field.SetDisplayFormat(formats.AmountField);
}

// ---- layout file

pk::IniFile& TFrmBase::Config() const {
  if (FBatch == 0 && !FConfigPath.isEmpty()) shared::LoadUserLayout(FConfig, FConfigPath);
  return FConfig;
}

void TFrmBase::SaveConfig() {
  if (FBatch > 0 || FConfigPath.isEmpty()) return;
  try {
    FConfig.save(shared::kLayoutFileMode);
  } catch (const std::exception&) {
    // A layout that cannot be written is not worth stopping the user's work for.
  }
}

void TFrmBase::BeginPropsUpdate() {
  if (FBatch++ == 0 && !FConfigPath.isEmpty()) shared::LoadUserLayout(FConfig, FConfigPath);
}

void TFrmBase::EndPropsUpdate() {
  if (FBatch > 0 && --FBatch == 0) SaveConfig();
}

QString TFrmBase::GetStrWindowProp(const QString& name, const QString& def) const {
  return QString::fromStdString(Config().readString(u8(ClassName()), u8(name), u8(def)));
}
bool TFrmBase::GetBoolWindowProp(const QString& name, bool def) const {
  return Config().readBool(u8(ClassName()), u8(name), def);
}
int TFrmBase::GetIntWindowProp(const QString& name, int def) const {
  return int(Config().readInteger(u8(ClassName()), u8(name), def));
}
double TFrmBase::GetFloatWindowProp(const QString& name, double def) const {
  return Config().readFloat(u8(ClassName()), u8(name), def);
}
void TFrmBase::SetStrWindowProp(const QString& name, const QString& value) {
  Config().writeString(u8(ClassName()), u8(name), u8(value));
  SaveConfig();
}
void TFrmBase::SetBoolWindowProp(const QString& name, bool value) {
  Config().writeBool(u8(ClassName()), u8(name), value);
  SaveConfig();
}
void TFrmBase::SetIntWindowProp(const QString& name, int value) {
  Config().writeInteger(u8(ClassName()), u8(name), value);
  SaveConfig();
}
void TFrmBase::SetFloatWindowProp(const QString& name, double value) {
  Config().writeFloat(u8(ClassName()), u8(name), value);
  SaveConfig();
}
void TFrmBase::DeleteProp(const QString& name) {
  Config().deleteKey(u8(ClassName()), u8(name));
  SaveConfig();
}
void TFrmBase::ClearProps() {
  Config().eraseSection(u8(ClassName()));
  SaveConfig();
}

void TFrmBase::LoadWindowState() {
  QRect b = Bounds();
  b.setHeight(GetIntWindowProp(QStringLiteral("Height"), b.height()));
  b.setWidth(GetIntWindowProp(QStringLiteral("Width"), b.width()));
  if (!Fdeskframe && Module && Module->ModuleInterface()) {
    // A module's first window cascades by the number of running modules.
    const int n = Module->ModuleInterface()->GetCountActiveModules();
    const int k = (n - 2) % 5;
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    b.moveTo(20 * k, k * (caption + 5));
  }
  SetBounds(b);
  if (GetBoolWindowProp(QStringLiteral("Maximized"), false)) {
    FOrgLeft = b.left();
    FOrgTop = b.top();
    FOrgHeight = b.height();
    FOrgWidth = b.width();
    SetBounds(QRect(0, 0, GetdeskframeWidth(), GetdeskframeHeight()));
    FMaximized = true;
  }
}

QSize TFrmBase::ContentsSize() const {
  ensurePolished();
  return sizeHint().expandedTo(minimumSizeHint()).expandedTo(minimumSize());
}

void TFrmBase::FitToContents() {
  if (FMaximized) return;
  QRect b = Bounds();
  // The frame around the window (title bar and borders of the sub-window) comes on top.
  QSize frame(0, 0);
  if (Frame() != this) {
    // (the frame has its real size only once shown: its decoration comes from the style)
    const int border = Frame()->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, Frame());
    const int title = Frame()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, Frame());
    frame = QSize(2 * border, title + 2 * border);
  }
  b.setSize(b.size().expandedTo(ContentsSize() + frame));
  b = OnScreen(b);
  // A window held at a fixed size (record windows) is held at the size that shows its fields.
  const QSize inner = b.size() - frame;
  setMaximumSize(maximumSize().expandedTo(inner));
  if (Frame() != this) resize(size().expandedTo(inner));  // the frame lays its window out only when shown
  SetBounds(b);
}

void TFrmBase::SaveWindowState() {
  BeginPropsUpdate();
  SetBoolWindowProp(QStringLiteral("Maximized"), FMaximized);
  SetIntWindowProp(QStringLiteral("Height"), FMaximized ? FOrgHeight : Bounds().height());
  SetIntWindowProp(QStringLiteral("Width"), FMaximized ? FOrgWidth : Bounds().width());
  EndPropsUpdate();
}

// ---- geometry

int TFrmBase::GetdeskframeHeight() const {
  if (QWidget* mw = MainWindow()) {
    int h = mw->height() - 100;
    if (QMdiArea* area = MdiArea()) h = qMin(h, area->viewport()->height());
    return h;
  }
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return s ? s->availableGeometry().height() - 100 : 600;
}

int TFrmBase::GetdeskframeWidth() const {
  if (QWidget* mw = MainWindow()) {
    int w = mw->width() - 4;
    if (QMdiArea* area = MdiArea()) w = qMin(w, area->viewport()->width());
    return w;
  }
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return s ? s->availableGeometry().width() - 4 : 800;
}

int TFrmBase::GetButtonsSize() const {
  const int button = style()->pixelMetric(QStyle::PM_TitleBarButtonSize);
  const Qt::WindowFlags f = Frame()->windowFlags();
  if (f & Qt::Tool) return button + 2;
  if (f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) return 3 * button + 5;
  if (f & Qt::WindowSystemMenuHint) return button + 2;
  return 0;
}

void TFrmBase::SetSize(int height, int width) {
  QMdiArea* area = MdiArea();
  if (area) area->setUpdatesEnabled(false);
  QRect b = Bounds();
  b.setSize(QSize(width, height));
  SetBounds(b);
  if (area) area->setUpdatesEnabled(true);
}

void TFrmBase::BeginUpdate() { setUpdatesEnabled(false); }

void TFrmBase::EndUpdate() {
  // Narrow and widen again so the whole window repaints at once.
  QRect b = Bounds();
  SetBounds(b.adjusted(0, 0, -1, 0));
  setUpdatesEnabled(true);
  SetBounds(b);
}

void TFrmBase::SysCommandMaximize() {
  QWidget* f = Frame();
  if (f->windowState() & Qt::WindowMinimized) f->setWindowState(Qt::WindowNoState);
  const QRect pseudo(0, 0, GetdeskframeWidth(), GetdeskframeHeight());
  const QRect b = Bounds();
  // (a window still maximised when the main window changed size since restores all the same)
  if (b == pseudo || FMaximized) {
    SetBounds(OnScreen(QRect(FOrgLeft, FOrgTop, FOrgWidth, FOrgHeight)));
    FMaximized = false;
  } else {
    FOrgLeft = b.left();
    FOrgTop = b.top();
    FOrgHeight = b.height();
    FOrgWidth = b.width();
    SetBounds(pseudo);
    FMaximized = true;
  }
}

void TFrmBase::SysCommandMove(int cursorX) {
  if (FMaximized) {
    QRect b = Bounds();
    b.setSize(QSize(FOrgWidth, FOrgHeight));
    SetBounds(b);
    // Keep the caption under the cursor when the narrower window would leave it behind.
    if (cursorX > b.width() - GetButtonsSize()) {
      b.moveLeft(b.left() + cursorX - b.width() / 2);
      SetBounds(OnScreen(b));
    }
    FMaximized = false;
  }
}

void TFrmBase::SysCommandSize() { FMaximized = false; }

void TFrmBase::EnterSizeMove() {
  if (!FMaximized) return;
  QRect b = Bounds();
  b.setSize(QSize(FOrgWidth, FOrgHeight));
  SetBounds(OnScreen(b));
  FMaximized = false;
}

// ---- activation, keys, messages

void TFrmBase::Ativa() {
  if (FBtn) FBtn->setChecked(true);
  if (FChildForm) {
    FChildForm->Ativa();
    return;
  }
  QWidget* f = Frame();
  if (f->windowState() & Qt::WindowMinimized) f->setWindowState(Qt::WindowNoState);
  f->show();
  f->raise();
  if (FSub && MdiArea()) MdiArea()->setActiveSubWindow(static_cast<QMdiSubWindow*>(FSub.data()));
  else activateWindow();
}

int TFrmBase::AddIcon(const QString& resName, TIcoType resType, bool ex) {
  vx::TModuleInterface* reg = Module ? Module->ModuleInterface() : nullptr;
  void* img = reg ? reg->HImgDLL : nullptr;
  void* ico = reg ? reg->HIcoDLL : nullptr;
  void* handle = resType == rtICO ? ico : (ex ? ico : img);
  ImgLst.append(QIcon(vx::resources::LoadPicture(handle, resName)));
  return int(ImgLst.size()) - 1;
}

QIcon TFrmBase::GetIcon() {
  vx::TModuleInterface* reg = Module ? Module->ModuleInterface() : nullptr;
  if (!reg) return {};
  QIcon icon = vx::resources::LoadIcon(reg->HIcoDLL, QStringLiteral("ICO16_") + Module->ModuleName(), 16);
  if (icon.isNull()) icon = vx::resources::LoadIcon(reg->HImgDLL, QStringLiteral("ICO16_TFRMBASE"), 16);
  return icon;
}

QStringList TFrmBase::PendingEdits() {
  QStringList pending;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* f = qobject_cast<TFrmBase*>(w); f && f->isVisible())
      if (const QString edit = f->PendingEdit(); !edit.isEmpty()) pending << edit;
  return pending;
}

void TFrmBase::FormActivate() {
  FActive = true;
  if (Module) Module->SetActivated(true);
  if (QWidget* mw = MainWindow()) vx::PostMessage(mw, vx::WM_FORMNOTIFY, qintptr(this), 0);
}

void TFrmBase::FormDeactivate() {
  FActive = false;
  if (Module) Module->SetActivated(false);
}

bool TFrmBase::FormKeyDown(QKeyEvent*) { return false; }

bool TFrmBase::FormKeyPress(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    close();
    return true;
  }
  return false;
}

void TFrmBase::FormClose() {
  if (FLoadWindowConfig && FCreated) SaveWindowState();
}

void TFrmBase::closeEvent(QCloseEvent* e) {
  if (FClosing) {
    e->accept();
    return;
  }
  FClosing = true;
  // Closing throws away what is typed and not saved: no field's check speaks up as the focus goes.
  vx::DropTyped(this);
  FormClose();
  e->accept();
}

void TFrmBase::reject() {
  // Esc reaches FormKeyPress; a programmatic reject simply closes.
  close();
}

bool TFrmBase::event(QEvent* e) {
  if (vx::asMessage(e, vx::WM_ACTIVATEMODULE)) {
    Ativa();
    return true;
  }
  if (auto* m = vx::asMessage(e, vx::WM_TOOLBUTTON)) {
    if (FBtn) FBtn->setChecked(m->WParam != 0);
    return true;
  }
  if (!FSub) {
    if (e->type() == QEvent::WindowActivate) FormActivate();
    else if (e->type() == QEvent::WindowDeactivate && FActive) FormDeactivate();
    else if (e->type() == QEvent::WindowStateChange) {
      if (windowState() & Qt::WindowMaximized) {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        SysCommandMaximize();
        return true;
      }
      if (windowState() & Qt::WindowMinimized) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        hide();
        return true;
      }
    }
  }
  return QDialog::event(e);
}

namespace {

// Whether `at` (sub-window coordinates) is on the sub-window's caption text rather than on one of the
// caption's buttons or its menu icon; the caption laid out as the sub-window lays it out.
bool OnCaption(QMdiSubWindow* sub, QPoint at) {
  QStyleOptionTitleBar opt;
  opt.initFrom(sub);
  opt.subControls = QStyle::SC_All;
  opt.titleBarFlags = sub->windowFlags();
  opt.titleBarState = uint(sub->windowState());
  opt.icon = sub->windowIcon();
  opt.text = sub->windowTitle();
  const int border = sub->windowFlags() & Qt::FramelessWindowHint ? 0 : 4;
  opt.rect = QRect(border, border, sub->width() - 2 * border,
                   sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub));
  return sub->style()->hitTestComplexControl(QStyle::CC_TitleBar, &opt, at, sub) == QStyle::SC_TitleBarLabel;
}

}  // namespace

bool TFrmBase::eventFilter(QObject* watched, QEvent* e) {
  // The MDI frame: maximise, minimise and the start of a move or resize.
  if (FSub && watched == FSub) {
    if (e->type() == QEvent::FocusIn) {
      // A click on what takes no focus (a tool bar's button, a label, the frame) gives it to the frame,
      // and so does the window coming back after a box: the keys go back to the control the user was
      // typing in.
      QWidget* last = FLastFocus;
      if (last && last != this && isAncestorOf(last) && last->isVisible() && last->isEnabled())
        last->setFocus(Qt::OtherFocusReason);
    }
    if (e->type() == QEvent::WindowStateChange) {
      const Qt::WindowStates s = FSub->windowState();
      if (s & Qt::WindowMaximized) {
        // Taken out of the maximised state, the sub-window goes back to a size of its own choosing: the
        // pseudo-maximise starts from the bounds the window had when the button was pressed.
        const QRect b = Bounds();
        FSub->setWindowState(s & ~Qt::WindowMaximized);
        SetBounds(b);
        SysCommandMaximize();
        // The frame's own maximise moves the keys to the next field: they go back where the user typed.
        if (FTypingAtPress && FTypingAtPress->isVisible() && FSub->isAncestorOf(FTypingAtPress))
          FTypingAtPress->setFocus(Qt::OtherFocusReason);
        FTypingAtPress = nullptr;
      } else if (s & Qt::WindowMinimized) {
        FSub->setWindowState(s & ~Qt::WindowMinimized);
        FSub->hide();
      }
    } else if (e->type() == QEvent::MouseButtonPress) {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint at = me->position().toPoint();
      if (!geometry().contains(at)) {
        FTypingAtPress = QApplication::focusWidget();
        // A press on the caption starts a move; one on its buttons (maximise, restore, close) does not.
        if (at.y() < y()) {
          if (OnCaption(static_cast<QMdiSubWindow*>(FSub.data()), at)) {
            const QPoint cursor = FSub->mapToParent(at);
            const QPoint was = FSub->pos();
            if (FMaximized) {
              FRestoredByPress = true;
              FRestoredAtPress.start();
            }
            SysCommandMove(at.x());
            // Moved under the cursor: the sub-window starts its move from the press as it now falls on it.
            if (FSub->pos() != was) {
              QMouseEvent again(me->type(), FSub->mapFromParent(cursor), me->globalPosition(), me->button(),
                                me->buttons(), me->modifiers());
              QCoreApplication::sendEvent(FSub, &again);
              return true;
            }
          }
        } else {
          EnterSizeMove();
        }
      }
    } else if (e->type() == QEvent::MouseButtonDblClick) {
      // A double-click on the caption of a maximised window restores it. Its first press (on the caption)
      // already took the window out of maximised for a move; the frame would now maximise it again.
      const bool restoring =
          FRestoredByPress && FRestoredAtPress.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
      FRestoredByPress = false;
      if (restoring) {
        SetBounds(OnScreen(QRect(FOrgLeft, FOrgTop, FOrgWidth, FOrgHeight)));
        if (FTypingAtPress && FTypingAtPress->isVisible() && FSub->isAncestorOf(FTypingAtPress))
          FTypingAtPress->setFocus(Qt::OtherFocusReason);
        return true;
      }
    }
    return false;
  }
  // Key preview.
  if (e->type() == QEvent::KeyPress) {
    auto* w = qobject_cast<QWidget*>(watched);
    auto* k = static_cast<QKeyEvent*>(e);
    // Tab in the open list of one of this window's combo boxes takes the highlighted item, closes
    // the list and moves on, as it does with the list closed.
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && w && isEnabled())
      if (QComboBox* combo = ComboOfPopup(w); combo && isAncestorOf(combo)) {
        QAbstractItemView* view = combo->view();
        const int row = view->currentIndex().row();
        combo->hidePopup();
        if (row >= 0 && row != combo->currentIndex()) combo->setCurrentIndex(row);
        combo->setFocus(Qt::PopupFocusReason);
        MoveFocus(k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier));
        return true;
      }
    // Ctrl+F reaches the main window's search bar from inside a module window.
    if (k->key() == Qt::Key_F && (k->modifiers() & Qt::ControlModifier) && w && (w == this || isAncestorOf(w)) &&
        isEnabled())
      if (QWidget* mw = MainWindow(); mw && mw != this &&
                                      mw->metaObject()->indexOfMethod("FocusSearchBar()") >= 0) {
        QMetaObject::invokeMethod(mw, "FocusSearchBar");
        return true;
      }
    // The same event travelling up to a parent was already seen at its first receiver. Key events are
    // made on the stack, so the next one can have the address of the last: a propagated event is the
    // same key at a parent of its first receiver, never the receiver itself.
    const bool propagated = e == FLastKey && FLastKeyReceiver && w && w != FLastKeyReceiver &&
                            w->isAncestorOf(FLastKeyReceiver) && k->key() == FLastKeyCode &&
                            k->timestamp() == FLastKeyTime;
    if (w && !propagated && (w == this || isAncestorOf(w)) && isEnabled()) {
      FLastKey = e;
      FLastKeyReceiver = w;
      FLastKeyCode = k->key();
      FLastKeyTime = k->timestamp();
      QPointer<TFrmBase> guard(this);
      if (FormKeyDown(k)) return true;
      if (!guard) return true;
      if (FormKeyPress(k)) return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------

TFrmWaitScreen::TFrmWaitScreen(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Aguarde..."));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(433, 149);
  setStyleSheet(QStringLiteral("QDialog { background: white; }"));
  auto* picture = new QLabel(this);
  picture->setGeometry(16, 16, 48, 48);
  picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
  auto* title = new QLabel(QStringLiteral("Aguarde alguns instantes..."), this);
  title->setGeometry(80, 20, 340, 24);
  QFont f = title->font();
  f.setPointSize(12);
  f.setBold(true);
  title->setFont(f);
  auto* text = new QLabel(QStringLiteral("Aguarde enquanto o sistema processa as informações."), this);
  text->setGeometry(80, 50, 340, 40);
  text->setWordWrap(true);
  auto* busy = new QLabel(QStringLiteral("\u25CF \u25CF \u25CF"), this);
  busy->setGeometry(80, 100, 100, 20);
  busy->setStyleSheet(QStringLiteral("color: #3b6ea5"));
  if (parent) move(parent->geometry().center() - rect().center());
}

void TFrmWaitScreen::closeEvent(QCloseEvent* e) {
  if (property("Tag").toInt() == 1) e->accept();
  else e->ignore();
}

void TFrmWaitScreen::reject() {
  if (property("Tag").toInt() == 1) QDialog::reject();
}

// ---------------------------------------------------------------------------------------------

TDM_Base::TDM_Base(QObject* owner, vx::TModuleInstance* module) : QObject(owner), Module(module) {}

QString TDM_Base::TrueFalseGetText(const QString& value) {
  return QString::fromStdString(
      Funcoes::CaseOfStr(value.toStdString(), {"S", "N"}, {"SIM", "NÃO"}, value.toStdString()));
}

QString TDM_Base::TrueFalseSetText(const QString& text) {
  return QString::fromStdString(Funcoes::CaseOfStr(text.toStdString(), {"SIM", "NÃO"}, {"S", "N"}, ""));
}

}  // namespace shared
