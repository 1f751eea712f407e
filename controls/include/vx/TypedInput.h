#pragma once
// What the user typed into a control and what the control is typed for (its field, a cell of a grid,
// a search's value) has not taken yet, and the one rule every window of every program follows with it:
// - Leaving the control (a click on another field, a page's tab, another row of a list or a grid)
//   hands it over first. A value refused is told once, in a box naming the control by its label; the
//   control's page is shown and the focus is put back in it, its text selected; the place clicked
//   waits (the click is dropped), so the value typed next corrects the refused one.
// - A command that saves (Confirmar, Gravar, Emitir) hands every typed value over first and stops at
//   a refusal, told the same way.
// - A command that throws the work away (Cancelar, Fechar, Esc, the title bar's close button) never
//   hands anything over: it asks its own question and drops what was typed.
// A control takes part by owning a TTypedInput (the data controls, the grids, the issuing program's
// fields and the dialogs' value boxes do); the rule for clicks is kept by one filter of the
// application, made with the first of them.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

namespace vx {

class TTypedInput : public QObject {
  Q_OBJECT
 public:
  explicit TTypedInput(QWidget* control);
  QWidget* Control() const { return FControl; }
  // Typed text not taken yet: pending, or refused and kept as typed.
  virtual bool Holds() const = 0;
  // Hands it over; false when refused (told through TellRefused, once a gesture).
  virtual bool Take() = 0;
  // Drops it: the control shows again what it is typed for holds.
  virtual void Drop() = 0;
  // Whether a click on `target` stays within what the user is typing (the control itself; for a grid,
  // the open cell).
  virtual bool Inside(const QWidget* target) const;

  // The input of `w` or of its nearest parent in the same window; nullptr when none.
  static TTypedInput* Of(const QWidget* w);
  // Every input of the controls inside `window`.
  static QList<TTypedInput*> In(const QWidget* window);

 private:
  QPointer<QWidget> FControl;
};

// An input made of functions: `holds` and `drop` as above, `take` hands over and tells a refusal itself
// (through TellRefused), answering false; `inside`, where given, replaces the control's own bounds.
TTypedInput* MakeTypedInput(QWidget* control, std::function<bool()> holds, std::function<bool()> take,
                            std::function<void()> drop, std::function<bool(const QWidget*)> inside = {});

// An input for a control that is no data control (a dialog's value box): `holds` says whether it holds
// a typed value not taken yet, `take` takes it and throws an exception whose text is the refusal,
// `drop` forgets it. Leaving the box hands it over as the rule says (the box's own focus-out, unless
// the focus went to a command's button, which decides for itself).
TTypedInput* TypedInputOf(QLineEdit* box, std::function<bool()> holds, std::function<void()> take,
                          std::function<void()> drop = {});

// Whether a control inside `window` holds typed text not taken yet.
bool HoldsTyped(const QWidget* window);
// Hands over what the controls inside `window` hold, the focused one first; false at the first
// refusal (told, its control shown and focused).
bool TakeTyped(QWidget* window);
// Hands over what the focused control inside `window` holds (a page changed by a key); false when
// refused (told).
bool TakeFocusedTyped(QWidget* window);
// Drops what the controls inside `window` hold: a window closing without saving says nothing of it.
void DropTyped(const QWidget* window);

// Tells that `control` refused what was typed (`message` names it): a box "Aviso", then the pages
// holding the control shown and the focus back in it, its text selected. Within one gesture (a click,
// a key) the same refusal of the same control is told once.
void TellRefused(QWidget* control, const QString& message);
// A focus-out of `control` (for `focusReason`) found its value refused, to be told once the focus change
// is over: a click that took the focus away is dropped (the place clicked waits), and the box comes
// after it. Another window coming forward is no leaving: nothing is told then.
void TellRefusedOnLeave(QWidget* control, const QString& message, int focusReason);
// Makes every page holding `control` the current one: a stack of pages, a tab widget; a window with
// a tab bar of its own over a stack follows the stack (it listens to the stack's changes).
void ShowPageOf(QWidget* control);
// Whether a focus-out was the user's click on a command's button of the same window (the command
// takes or drops the typing itself, so the control leaves it as it is); a click on what takes no focus
// inside a frame of the main window's area gives the frame the focus, and is no leaving either.
bool LeftForCommand(const QWidget* control, int focusReason);
// The label a control is known by in its window: its accessible name, or the label made its buddy
// (without "&", the trailing ":" and the "*" of a value that must be given); empty when none.
QString LabelOf(const QWidget* control);

}  // namespace vx
