#pragma once
// The one way a line edit with an edit mask takes what is typed: the data edits of every window and
// every other masked input (the custom filter's values). Reached by Tab it is selected whole, so
// what is typed replaces it; a click past what it holds goes on after it, past a full one selects
// it (PlaceClickInMask). A mask with forms ("(99)c9999-9999;0; ", ten or eleven digits) is typed
// as a text is (TypeIntoEditMask): each key, paste, drop or deletion goes where the caret is and
// leaves it there, the value shown in the form that fits it. So is the mask of a CPF/CNPJ, telephone
// or CEP column (SetColumn), whose edit, masked or not, takes what is typed, pasted or dropped by the
// one reading of such numbers (pk::format::readTypedDigits).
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
  // What the edit holds as its field stores it (MaskedTextToValue); its text without a mask. A mask
  // that keeps its literals (a date's) half filled gives its text as shown, blanks too, for the one
  // reading of dates to refuse it as half typed.
  QString Value() const;
  // What of a text typed, pasted or dropped may go in (a data edit leaves out, and tells, what its
  // field cannot hold, and turns it to upper case).
  void SetFilter(std::function<QString(const QString&)> filter) { FFilter = std::move(filter); }
  // The column the edit writes. A CPF/CNPJ, telephone or CEP column (pk::format::numberKindOf) takes
  // a number without its punctuation and a telephone without Brazil's country code; a text that would
  // pass the digits such a number has, or a telephone of another country, is refused whole and told
  // by the field's notice naming `caption` (TellNumberNotTaken), never cut into another number.
  void SetColumn(const QString& column, std::function<QString()> caption);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  explicit TMaskedEdit(QLineEdit* edit);
  struct TState {
    QString value;
    int caret = 0, from = 0, to = 0;  // in characters of the value; [from, to) is the selection
  };
  bool HasForms() const;
  // Typed here through its mask: a mask with forms, or a number's mask.
  bool Typed() const;
  // A number's edit without a mask: what goes in is read here, the rest is the line edit's own.
  bool Counted() const;
  // What of `text` the number takes (its punctuation and country code left out); false, told, when
  // it is none of the column's.
  bool TakeNumber(QString& text) const;
  void TellNotTaken(const QString& text, bool foreign) const;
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
  int FKind = 0;  // the column's pk::format::NumberKind
  std::function<QString()> FCaption;
  bool FApplying = false;
};

}  // namespace vx
