#include "vx/TypedInput.h"

#include "vx/DBControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

namespace vx {

namespace {

// The part of the screen a control belongs to: its window, or its frame inside a main window's area.
const QWidget* ScopeOf(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget())
    if (p->isWindow() || qobject_cast<const QMdiSubWindow*>(p)) return p;
  return nullptr;
}

// A button that gives a command (a tool bar's, a dialog's, a cell's "..."): the command decides what
// becomes of the typing. A check box or a radio button is a choice of the form like any field.
bool IsCommand(const QWidget* w) {
  auto* b = qobject_cast<const QAbstractButton*>(w);
  return b && !b->isCheckable();
}

// User input counts gestures: a refusal is told once a gesture.
quint64 gGesture = 0;
struct Told {
  QPointer<QWidget> control;
  QString message;
  quint64 gesture = 0;
};
Told gTold;
// A focus-out refused its control's value for a click: that click is dropped, and its release.
bool gDropPress = false;
bool gDropRelease = false;

class LeavingGuard : public QObject {
 public:
  static void Install() {
    static LeavingGuard* guard = nullptr;
    if (guard || !qApp) return;
    guard = new LeavingGuard(qApp);
    qApp->installEventFilter(guard);
  }

 protected:
  explicit LeavingGuard(QObject* parent) : QObject(parent) {}

  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
        ++gGesture;
        return PageKey(o, static_cast<QKeyEvent*>(e));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        ++gGesture;
        // (a release the box of a dropped press took never came back here: it is no longer awaited)
        if (!gDropPress) gDropRelease = false;
        return Press(o, static_cast<QMouseEvent*>(e));
      case QEvent::MouseButtonRelease:
        if (!gDropRelease) return false;
        gDropRelease = false;
        return true;
      default:
        return false;
    }
  }

 private:
  // The widget a press is for: the receiver, or for a press the window system gave a window, the
  // widget under it (so a refused value stops it before the focus moves at all).
  static QWidget* TargetOf(QObject* o, QMouseEvent* e) {
    if (auto* w = qobject_cast<QWidget*>(o)) return w;
    auto* window = qobject_cast<QWindow*>(o);
    if (!window) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->windowHandle() == window) {
        QWidget* at = top->childAt(e->position().toPoint());
        return at ? at : top;
      }
    return nullptr;
  }

  // Ctrl+Tab, Ctrl+PageUp and Ctrl+PageDown change a tab widget's page: it waits as a click on its tab.
  static bool PageKey(QObject* o, QKeyEvent* e) {
    const int key = e->key();
    if (!(e->modifiers() & Qt::ControlModifier) ||
        (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_PageUp && key != Qt::Key_PageDown))
      return false;
    QWidget* focus = QApplication::focusWidget();
    if (o != focus) return false;  // (once, as the key reaches the focus)
    bool inTabs = false;
    for (QWidget* p = focus; p && !inTabs; p = p->parentWidget()) inTabs = qobject_cast<QTabWidget*>(p) != nullptr;
    TTypedInput* input = TTypedInput::Of(focus);
    if (!inTabs || !input || !input->Holds()) return false;
    return !input->Take();
  }

  static bool Press(QObject* o, QMouseEvent* e) {
    if (gDropPress) {
      // (the focus change of this very press found the value refused: the box comes after it)
      gDropPress = false;
      gDropRelease = true;
      return true;
    }
    QWidget* target = TargetOf(o, e);
    // (a window's frame, inside a main window's area, is the window's own: moved, closed, never a leaving)
    if (!target || QApplication::activePopupWidget() || qobject_cast<QMdiSubWindow*>(target)) return false;
    TTypedInput* input = TTypedInput::Of(QApplication::focusWidget());
    if (!input || !input->Control() || input->Inside(target) || IsCommand(target)) return false;
    if (ScopeOf(target) != ScopeOf(input->Control()) || !input->Holds()) return false;
    if (input->Take()) return false;
    gDropRelease = true;
    return true;
  }
};

class FnInput : public TTypedInput {
 public:
  FnInput(QWidget* control, std::function<bool()> holds, std::function<bool()> take, std::function<void()> drop,
          std::function<bool(const QWidget*)> inside = {})
      : TTypedInput(control), FHolds(std::move(holds)), FTake(std::move(take)), FDrop(std::move(drop)),
        FInside(std::move(inside)) {}
  bool Holds() const override { return FHolds && FHolds(); }
  bool Take() override { return !FTake || FTake(); }
  void Drop() override {
    if (FDrop) FDrop();
  }
  bool Inside(const QWidget* target) const override { return FInside ? FInside(target) : TTypedInput::Inside(target); }

 private:
  std::function<bool()> FHolds;
  std::function<bool()> FTake;
  std::function<void()> FDrop;
  std::function<bool(const QWidget*)> FInside;
};

QString Plain(QString caption) {
  caption.remove(QLatin1Char('&'));
  caption = caption.trimmed();
  if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
  if (caption.endsWith(QLatin1Char('*'))) caption.chop(1);  // (the mark of a value that must be given)
  return caption.trimmed();
}

}  // namespace

TTypedInput::TTypedInput(QWidget* control) : QObject(control), FControl(control) { LeavingGuard::Install(); }

bool TTypedInput::Inside(const QWidget* target) const {
  return FControl && target && (target == FControl || FControl->isAncestorOf(target));
}

TTypedInput* TTypedInput::Of(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    if (auto* in = p->findChild<TTypedInput*>(QString(), Qt::FindDirectChildrenOnly)) return in;
    if (p->isWindow() || qobject_cast<const QMdiSubWindow*>(p)) break;
  }
  return nullptr;
}

QList<TTypedInput*> TTypedInput::In(const QWidget* window) {
  QList<TTypedInput*> inputs;
  if (!window) return inputs;
  // (a window opened over this one, parented to it, keeps its typing to itself)
  const QWidget* scope = ScopeOf(window);
  for (TTypedInput* in : window->findChildren<TTypedInput*>())
    if (in->Control() && ScopeOf(in->Control()) == scope) inputs << in;
  return inputs;
}

TTypedInput* MakeTypedInput(QWidget* control, std::function<bool()> holds, std::function<bool()> take,
                            std::function<void()> drop, std::function<bool(const QWidget*)> inside) {
  return new FnInput(control, std::move(holds), std::move(take), std::move(drop), std::move(inside));
}

TTypedInput* TypedInputOf(QLineEdit* box, std::function<bool()> holds, std::function<void()> take,
                          std::function<void()> drop) {
  auto tell = [box, take](bool onLeave, int reason) {
    try {
      if (take) take();
      return true;
    } catch (const std::exception& e) {
      if (onLeave) TellRefusedOnLeave(box, QString::fromUtf8(e.what()), reason);
      else TellRefused(box, QString::fromUtf8(e.what()));
      return false;
    }
  };
  auto* input = new FnInput(box, std::move(holds), [tell] { return tell(false, 0); }, std::move(drop));
  // Leaving the box hands it over, unless a command's button took the focus.
  class Leave : public QObject {
   public:
    Leave(QLineEdit* box, FnInput* input, std::function<bool(bool, int)> tell)
        : QObject(input), FInput(input), FTell(std::move(tell)) {
      box->installEventFilter(this);
    }

   protected:
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() != QEvent::FocusOut) return false;
      auto* w = static_cast<QWidget*>(o);
      const int reason = static_cast<QFocusEvent*>(e)->reason();
      if (reason == Qt::PopupFocusReason || !w->isVisible() || LeftForCommand(w, reason)) return false;
      if (FInput->Holds()) FTell(true, reason);
      return false;
    }

   private:
    FnInput* FInput;
    std::function<bool(bool, int)> FTell;
  };
  new Leave(box, input, tell);
  return input;
}

bool HoldsTyped(const QWidget* window) {
  for (TTypedInput* in : TTypedInput::In(window))
    if (in->Holds()) return true;
  return false;
}

bool TakeTyped(QWidget* window) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !window || !window->isAncestorOf(focus)) focus = window ? window->focusWidget() : nullptr;
  if (TTypedInput* first = TTypedInput::Of(focus); first && window && window->isAncestorOf(first->Control()))
    if (first->Holds() && !first->Take()) return false;
  for (TTypedInput* in : TTypedInput::In(window))
    if (in->Holds() && !in->Take()) return false;
  return true;
}

bool TakeFocusedTyped(QWidget* window) {
  TTypedInput* in = TTypedInput::Of(QApplication::focusWidget());
  if (!in || !window || !window->isAncestorOf(in->Control())) return true;
  return !in->Holds() || in->Take();
}

void DropTyped(const QWidget* window) {
  for (TTypedInput* in : TTypedInput::In(window)) in->Drop();
}

void ShowPageOf(QWidget* control) {
  if (!control) return;
  // Outermost first: a page inside a page is shown once its own page is.
  QList<QPair<QWidget*, QWidget*>> chain;  // (holder of pages, the page)
  for (QWidget* p = control; p && p->parentWidget() && !p->isWindow(); p = p->parentWidget()) {
    QWidget* parent = p->parentWidget();
    if (qobject_cast<QStackedWidget*>(parent)) chain.prepend({parent, p});
  }
  for (const auto& [holder, page] : chain) {
    auto* stack = static_cast<QStackedWidget*>(holder);
    if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && tabs->indexOf(page) >= 0)
      tabs->setCurrentWidget(page);
    else stack->setCurrentWidget(page);
  }
}

void TellRefused(QWidget* control, const QString& message) {
  if (!control) return;
  const bool told = gTold.control == control && gTold.message == message && gTold.gesture == gGesture;
  if (!told) {
    gTold = {control, message, gGesture};
    ShowPageOf(control);
    QMessageBox::warning(control->window(), QStringLiteral("Aviso"), message);
    // (the click that closed the box is no gesture of the window's)
    gTold.gesture = gGesture;
  }
  FocusRefused(control);
}

void TellRefusedOnLeave(QWidget* control, const QString& message, int focusReason) {
  // Another window coming forward (a box, another program) leaves nothing: the value stays as typed,
  // told when the user acts on it.
  if (!control || focusReason == Qt::ActiveWindowFocusReason) return;
  if (focusReason == Qt::MouseFocusReason) {
    gDropPress = true;
    // (a focus change by a click is followed by its press at once: a flag left over is stale)
    QTimer::singleShot(0, [] { gDropPress = false; });
  }
  QPointer<QWidget> c = control;
  QTimer::singleShot(0, control, [c, message] {
    if (c && c->isVisible()) TellRefused(c, message);
  });
}

bool LeftForCommand(const QWidget* control, int focusReason) {
  const QWidget* focus = QApplication::focusWidget();
  if (focusReason != Qt::MouseFocusReason || !control || !focus) return false;
  // A button that takes the focus, or one that takes none inside a frame of the main window's area (the
  // frame takes the focus for it, as for a click on anything there that takes none).
  return (IsCommand(focus) && ScopeOf(focus) == ScopeOf(control)) || (focus != control && focus->isAncestorOf(control));
}

QString LabelOf(const QWidget* control) {
  if (!control) return {};
  if (!control->accessibleName().isEmpty()) return control->accessibleName();
  const QWidget* parent = control->parentWidget();
  if (!parent) return {};
  // (a label stands beside its control, in the same page or panel)
  for (QLabel* l : parent->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (l->buddy() == control) return Plain(l->text());
  return {};
}

}  // namespace vx
