#pragma once
// The base window of every module window (TFrmBase), the wait window (TFrmWaitScreen), the base
// data module (TDM_Base) and the message boxes of the base windows.
//
// Construction is two-phase, as a designed form is: the constructor builds the window's controls,
// and the most derived class calls FormCreate() at the end of its own constructor (or the window
// is made with CreateForm<T>(...), which does both). FormCreate restores the window state from the
// user's layout file <program folder>/Temp/<user id>ws.dat (one section per window class).
//
// Inside the main window's multiple-document area (a QMainWindow whose central widget is a
// QMdiArea) the window is a sub-window of it; elsewhere it is a top-level window.
#include "vx/ModuleInterface.h"
#include "vx/messages.h"

#include "pk/abort.h"
#include "pk/ini.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QIcon>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QToolBar;
class QToolButton;

namespace vx {
class TFieldRef;
}
class QMdiArea;
class QMdiSubWindow;

namespace shared {

// ---- message boxes (captions "Confirmação", "Informação", "Aviso", "Erro", ...)
enum class TMsgIcon { Information, Warning, Error, Question };
// Shows a box; `yesNo` asks Yes/No and answers true for Yes (an OK box answers true).
bool MessageBox(QWidget* parent, const QString& text, const QString& caption, TMsgIcon icon, bool yesNo = false);
// Widens a box so its whole title, with the program's name the window manager adds, fits.
void FitBoxToTitle(QMessageBox& box);
// The width a window needs to show `caption` whole in its title bar.
int TitleWidth(const QString& caption);
inline bool Confirm(QWidget* parent, const QString& text) {
  return MessageBox(parent, text, QStringLiteral("Confirmação"), TMsgIcon::Question, true);
}

// `bounds` moved as little as needed to lie inside `room`; a window larger than the room keeps its
// top left corner (its caption) in it.
QRect FitInside(const QRect& bounds, const QRect& room);

// The silent abort: ends an operation without a message.
struct EAbort : pk::SilentAbort {};

// A check of a window's data that failed on one field (`Field`, its column): a command tells it as
// any error, then shows the field's page and puts the focus in it, for it to be put right.
class EFieldCheck : public vx::Exception {
 public:
  EFieldCheck(const QString& field, const QString& message) : vx::Exception(message), Field(field) {}
  QString Field;
};

enum TIcoType { rtBMP, rtICO, rtPNG };

class TFrmBase : public QDialog {
  Q_OBJECT
 public:
  TFrmBase(QWidget* owner, vx::TModuleInstance* module, const vx::TModuleInfo& moduleInfo, bool hideParent,
           bool loadWindowConfig, const QString& tagStr);
  ~TFrmBase() override;

  // Second phase of construction; false when the window reported an error and released itself.
  virtual bool FormCreate();

  // Section of the layout file: the class name without namespace.
  QString ClassName() const;
  QString TagStr() const { return FTagStr; }

  // ---- window properties in the user's layout file
  QString GetStrWindowProp(const QString& name, const QString& def = QString()) const;
  bool GetBoolWindowProp(const QString& name, bool def = false) const;
  int GetIntWindowProp(const QString& name, int def = 0) const;
  double GetFloatWindowProp(const QString& name, double def = 0) const;
  void SetStrWindowProp(const QString& name, const QString& value);
  void SetBoolWindowProp(const QString& name, bool value);
  void SetIntWindowProp(const QString& name, int value);
  void SetFloatWindowProp(const QString& name, double value);
  void DeleteProp(const QString& name);
  void ClearProps();
  // Groups many property writes into one write of the file.
  void BeginPropsUpdate();
  void EndPropsUpdate();
  QString LayoutFileName() const { return FConfigPath; }

  void LoadWindowState();
  void SaveWindowState();
  // Grows the window to the size its contents ask for (ContentsSize), within the main window's
  // area, and moves it back inside the area: no field or label of a window is ever cut off.
  void FitToContents();
  // The size the window's contents need: its layout's size hint (every label and field at its
  // natural width); list windows add the room of their grid's columns.
  virtual QSize ContentsSize() const;

  // ---- bounds of the window (the MDI sub-window when inside the main window)
  QWidget* Frame() const;
  QRect Bounds() const;
  // The bounds in screen coordinates (a sub-window's bounds are relative to the area).
  QRect GlobalBounds() const;
  void SetBounds(const QRect& r);
  // Bounds where the window is seen whole: inside the main window's area (no larger than it) for a
  // sub-window, inside the screen's free room for a window of its own.
  QRect OnScreen(QRect bounds) const;
  bool Maximized() const { return FMaximized; }
  int GetdeskframeHeight() const;
  int GetdeskframeWidth() const;
  int GetButtonsSize() const;
  void SetSize(int height, int width);
  void BeginUpdate();
  void EndUpdate();

  // The system commands of the caption (the platform's maximise is replaced by a pseudo-maximise).
  void SysCommandMaximize();
  void SysCommandMove(int cursorX);
  void SysCommandSize();
  void EnterSizeMove();

  void Ativa();
  void MenuClick() { Ativa(); }
  int AddIcon(const QString& resName, TIcoType resType, bool ex);
  QIcon GetIcon();

  // What would be lost if the window closed now: the caption of the record it is editing with
  // changes not yet saved (the one being typed included); empty when nothing would be lost.
  virtual QString PendingEdit() { return {}; }
  // The pending edits of every open module window, for a question before the application ends.
  static QStringList PendingEdits();

  // The main window of the application (the main module's window), or nullptr.
  QWidget* MainWindow() const;
  static QMdiArea* MdiArea();

  QList<QIcon> ImgLst;
  QPointer<TFrmBase> FChildForm;
  QPointer<TFrmBase> Fdeskframe;
  vx::TModuleInstance* Module = nullptr;
  vx::TModuleInfo ModuleInfo;
  QPointer<QAbstractButton> FBtn;
  QPointer<QAction> FBtnSeparator;
  QPointer<QAction> FMenuItem;

 protected:
  virtual void FormActivate();
  virtual void FormDeactivate();
  // Key preview: every key typed in the window comes here first; return true to swallow it.
  virtual bool FormKeyDown(QKeyEvent* e);
  virtual bool FormKeyPress(QKeyEvent* e);
  virtual void FormClose();
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  // Reports a creation error ("Erro" box, as every other error box) and releases the window.
  void ReleaseWithError(const QString& message);
  // Moves the focus to the next (or previous) field of the window, as Tab and Shift+Tab do.
  void MoveFocus(bool next);
  // Up and Down move between fields as Shift+Tab and Tab do, unless the focused control uses the
  // arrows itself; Down opens a closed combo box's list. False when the key is not handled here.
  bool ArrowMovesFocus(int key);
  // Whether the focused control uses Enter and the arrows itself (lists, open combo lists, text areas).
  static bool FocusKeepsKeys(QWidget* focus);
  // Escape belongs to the data grid holding `focus` (a cell editor open, a line being edited or
  // added): the window lets it through instead of cancelling the record.
  static bool GridTakesEscape(QWidget* focus);
  // Runs a command of a button or key: what is typed hands itself over first (CommitFocusedEditor);
  // errors in an "Erro" box, silent aborts quietly.
  void RunCommand(const std::function<void()>& command);
  // Runs a command that throws the window's work away (Cancelar, Esc): nothing typed is handed over
  // (a value refused is no reason to keep the user), the command asks its own question.
  void RunDiscard(const std::function<void()>& command);
  // What is being typed in this window reaches its field, as if the user had left the control: the
  // focused control first, then text pending in others (a drop), an open grid cell included. A value
  // refused is told once, its page shown and the focus put in it, and EAbort raised. The focus
  // stays where it was otherwise.
  void CommitFocusedEditor();
  // Shows the page of the control of this window bound to the column `field` and puts the focus in it.
  void FocusField(const QString& field);
  // The control of this window that has the focus, or had it last while another window is active.
  QWidget* FocusedControl() const;
  // Runs the steps of a window's second construction phase; an error is reported and the window
  // released (false).
  bool CreateOrRelease(const std::function<void()>& steps);
  // The white Verdana look of the designed windows.
  void SetWhiteLook();
  // A decoration picture of the image library; empty when it is missing (the decoration is optional).
  QPixmap LoadDecoration(const char* name) const;
  // The tool bar of a window's big buttons (text under a 24-pixel icon) and one of its buttons.
  QToolBar* NewButtonBar(const QString& styleSheet);
  // The button goes before `before` (one of the bar's actions), or last.
  static QToolButton* AddBarButton(QToolBar* bar, const QString& caption, QAction* before = nullptr);
  // The registry's money display formats (defaults without a registry).
  vx::TDisplayFormats DisplayFormats() const;
  // Money fields (value or amount) take the display formats.
  static void ApplyDisplayFormat(vx::TFieldRef field, const vx::TDisplayFormats& formats);

  // A window inside the main window's multiple-document area; the modal entry dialogs clear it in
  // their constructor and stay top-level windows over their owner.
  bool FMdiChild = true;
  bool FMaximized = false;
  int FOrgLeft = 0, FOrgTop = 0, FOrgHeight = 0, FOrgWidth = 0;
  bool FHideParent = false;
  // Where the hidden owner stood from this window, once this window found its place (it takes the
  // owner's, moved only as far as it takes to fit where it opens).
  QPoint FOwnerOffset;
  bool FLoadWindowConfig = false;
  bool FCreated = false;

 private:
  pk::IniFile& Config() const;
  void SaveConfig();
  void AttachFrame();

  QString FTagStr;
  QString FConfigPath;
  mutable pk::IniFile FConfig;
  int FBatch = 0;
  bool FClosing = false;
  bool FActive = false;
  // Set while the window is being destroyed: its chained child window, destroyed with it, must not
  // bring it back (show, enable, activate) from its own destructor.
  bool FDestroying = false;
  QEvent* FLastKey = nullptr;
  QPointer<QWidget> FLastKeyReceiver;
  int FLastKeyCode = 0;
  quint64 FLastKeyTime = 0;
  // The MDI frame (a QMdiSubWindow). Held as a widget: the application-wide event filter compares with it
  // while the frame is being destroyed, when it is no longer a QMdiSubWindow.
  QPointer<QWidget> FSub;
  QPointer<QWidget> FTypingAtPress;  // the field that had the keys when the caption was pressed
  QPointer<QWidget> FLastFocus;      // the control of this window that had the keys last
  QMetaObject::Connection FFocusWatch;
  QElapsedTimer FRestoredAtPress;  // since a press on the caption last took the window out of maximised
  bool FRestoredByPress = false;
};

// Makes a window and runs its second construction phase; nullptr when it released itself.
template <class T, class... A>
T* CreateForm(A&&... args) {
  auto* w = new T(std::forward<A>(args)...);
  QPointer<T> guard(w);
  try {
    if (!w->FormCreate() || !guard) return nullptr;
  } catch (...) {
    delete guard.data();
    throw;
  }
  return w;
}

// ---------------------------------------------------------------------------------------------
// The wait window shown while a procedure runs in a worker thread (see
// TModuleInterface::ExecuteProcEx). It closes only once its "Tag" property is 1.
class TFrmWaitScreen : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmWaitScreen(QWidget* parent = nullptr);
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;
};

// ---------------------------------------------------------------------------------------------
// The base data module: bound to its module instance; shows 'S'/'N' flags as "SIM"/"NÃO".
class TDM_Base : public QObject {
  Q_OBJECT
 public:
  TDM_Base(QObject* owner, vx::TModuleInstance* module);
  vx::TModuleInstance* Module;
  static QString TrueFalseGetText(const QString& value);
  static QString TrueFalseSetText(const QString& text);
};

}  // namespace shared
