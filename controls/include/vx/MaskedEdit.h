#pragma once
// The one way a line edit with an edit mask takes what is typed: the data edits of every window and
// every other masked input (the custom filter's values). Reached by Tab it is selected whole, so
// what is typed replaces it; a click past what it holds goes on after it, past a full one selects
// it (PlaceClickInMask). A mask with forms ("(99)c9999-9999;0; ", ten or eleven digits) is typed
// as a text is (TypeIntoEditMask): each key, paste, drop or deletion goes where the caret is and
// leaves it there, the value shown in the form that fits it.
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QDropEvent;
class QKeyEvent;
class QLineEdit;

namespace vx {

class TMaskedEdit : public QObject {
  Q_OBJECT
 public:
  // The masked typing of `edit`, made on first use; it lives as long as the edit.
  static TMaskedEdit* Of(QLineEdit* edit);
  // Puts the edit under `editMask` (the field definitions' syntax; empty: no mask), in the form that
  // fits a value of `length` characters. The caller then sets the text.
  void SetEditMask(const QString& editMask, int length = 0);
  QString EditMask() const { return FMask; }
  // The form of the mask in use (the mask itself unless it has forms).
  QString Form() const { return FForm; }
  // What the edit holds as its field stores it (MaskedTextToValue); its text without a mask.
  QString Value() const;
  // What of a text typed, pasted or dropped may go in (a data edit leaves out, and tells, what its
  // field cannot hold, and turns it to upper case).
  void SetFilter(std::function<QString(const QString&)> filter) { FFilter = std::move(filter); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  explicit TMaskedEdit(QLineEdit* edit);
  struct TState {
    QString value;
    int caret = 0, from = 0, to = 0;  // in characters of the value; [from, to) is the selection
  };
  bool HasForms() const;
  TState Read() const;
  // Characters of the value before display position `pos`.
  int IndexAt(int pos) const;
  QChar Blank() const;
  void Insert(const QString& text);
  void Insert(const QString& text, int from, int to);
  void Remove(int direction);
  bool Key(QKeyEvent* e);
  bool Drop(QDropEvent* e);
  // The user's edit: what was there goes on the undo list (Ctrl+Z takes the edit back, as the line
  // edit's own history would, which showing the value anew clears).
  void Edit(const QString& value, int caret);
  void Undo(bool back);
  // Shows `value` in the form that fits it, the caret before its character `caret`; tells the edit's
  // listeners the user changed it.
  void Apply(const QString& value, int caret);
  // After an edit the line edit made itself (a word deleted, a cut from its menu): the gaps it left
  // closed and the form that fits.
  void Normalize();

  QLineEdit* FEdit;
  QString FMask, FForm;
  struct TStep {
    QString value;
    int caret = 0;
  };
  QList<TStep> FUndo, FRedo;
  QString FShown;  // the text this typing last showed: another one (the record read anew) ends the history
  std::function<QString(const QString&)> FFilter;
  bool FApplying = false;
};

}  // namespace vx
