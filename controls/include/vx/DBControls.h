#pragma once
// Data-aware edit controls bound to one field of a data set (vx::TDataSetIntf): the edit box, the
// memo and the combo box of the record and entry windows, and the lookup tree combo
// TVXDBLookupComboTree, whose drop-down shows the records of a list data set as an indented tree.
#include "vx/DataSet.h"

#include <QComboBox>
#include <QDropEvent>
#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>
#include <optional>

class QAbstractSpinBox;
class QFocusEvent;

namespace vx {

class TMaskedEdit;

// Common part of a control bound to a field: reads the field into the control when the record
// moves or changes and writes the control's text into the field.
class TFieldLink {
 public:
  virtual ~TFieldLink();
  TDataSetIntf* DataSet() const { return FDataSet; }
  QString DataField() const { return FDataField; }
  // -1 while unbound or when the data set has no such field.
  int FieldIndex() const;
  std::optional<TFieldInfo> Field() const;
  // Writes the control's pending text into the field.
  virtual void UpdateRecord() = 0;
  // Text typed, pasted or dropped that has not reached the field yet. It stays the user's, with or
  // without the focus, until it is written or the record is left or cancelled.
  virtual bool Pending() const { return false; }
  // The text the control shows.
  virtual QString Text() const = 0;
  virtual QWidget* Widget() = 0;
  bool ReadOnlyLink() const { return FReadOnly; }

 protected:
  QPointer<TDataSetIntf> FDataSet;
  QString FDataField;
  bool FReadOnly = false;
};

// Turns a typed text into a field value (numbers with ',' or '.' as the decimal separator, dates
// as dd/mm/yyyy, date-times as dd/mm/yyyy hh:nn[:ss] or a date alone). An empty text is null; text
// that does not fit raises DataSetError.
// A refusal names the field by `caption` (its label where empty).
QVariant TextToFieldValue(const TFieldInfo& field, const QString& text, const QString& caption = {});

// Characters the database cannot hold stop where they are typed, pasted or dropped, in every
// control that writes a field. StorableText: `text` without the characters field `field` of `ds`
// cannot hold; `leftOut` gets each one left out, once, in the order they came. TellLeftOut: tells
// that `characters` were left out of the field captioned `caption`, in a notice beside the control
// that takes neither the focus nor the keys typed after it (object name "AvisoCaracteres", in the
// control's window); while it shows, characters left out of the same field join it.
QString StorableText(const TDataSetIntf* ds, int field, QString text, QString& leftOut);
void TellLeftOut(QWidget* control, const QString& caption, const QString& characters);
// A text never outgrows its column: what is typed, pasted or dropped stops at the column's length
// where it goes in, and TellTooLong tells the user so, naming the field captioned `caption` and the
// `length` it holds, in the same notice beside the control ("AvisoCaracteres"); `lineBreak` is what
// a line break takes in the column (2 where a memo stores it as CR LF), said when it is more than one.
// StopAtLength has a line edit tell it whenever its maxLength stops a key, a paste or a drop (a
// masked edit's length is its mask's: nothing to tell); `caption` is asked each time, so a label
// given later is the one named. LineEditStopped tells it for an edit set up so, as a drop cut
// beforehand (LineEditTakes) does.
void TellTooLong(QWidget* control, const QString& caption, int length, int lineBreak = 1);
// A CPF/CNPJ, telephone or CEP its field does not take (pk::format::readTypedDigits), told in the same
// notice: `text` (typed or pasted) would pass the `most` digits the field holds, or is a telephone of
// another country (`foreign`). The field keeps what it held.
void TellNumberNotTaken(QWidget* control, const QString& caption, int most, bool foreign, const QString& text);
void StopAtLength(QLineEdit* edit, std::function<QString()> caption);
void LineEditStopped(QLineEdit* edit);
// After the box telling a field's refusal is closed, the field takes the focus back (its window the
// active one), its text selected: the value typed next puts it right, never going into the field
// the focus was moving to (Tab, a click) when the box came. A field no longer shown is left alone.
void FocusRefused(QWidget* field);
// `text` in upper case as field `field` of `ds` will hold it: a letter whose upper case the
// database cannot hold ("µ", "ÿ") stays as it was typed.
QString StorableUpperCase(const TDataSetIntf* ds, int field, const QString& text);

// The drop rule of every data control. `part` is what of the dropped text goes in (without what
// the field cannot hold, within the room left, as a mask takes it); `drop` is the control's own
// drop. A text that goes in whole is dropped as the drag asks (a move takes it from its source);
// one cut on the way is copied, so its source keeps it whole; one of which nothing goes in is
// refused.
void DropText(QDropEvent* e, const QString& part, const std::function<void(QDropEvent*)>& drop);
// What a line edit takes of `text` dropped at `at`: its mask places what fits it and its length
// stops the rest. `text` itself when it goes in whole.
QString LineEditTakes(QLineEdit* edit, const QString& text, const QPoint& at);
// A click past what a masked line edit holds puts the typing right after it (an empty one at its
// first position): keys typed after a gap of blanks would be lost. A full one is selected whole,
// so what is typed replaces it. Applied after the edit took the click (TMaskedEdit does, on each).
void PlaceClickInMask(QLineEdit* edit);
// The drop rule for the line edit inside a data control (a combo's, a grid cell's editor), from
// the event filter of the control: true when `e` was a drop and has been dealt with.
bool FilterLineEditDrop(QLineEdit* edit, QEvent* e, const TDataSetIntf* ds, int field, const QString& caption);

// A line edit whose value is typed over: taking the focus (a click, Tab, its page shown) selects its
// whole text, so what is typed replaces the value (a digit typed into "0,00" is no third decimal).
// The edit calls these from its focus-in, mouse-press and focus-out handlers, after its base's.
class TTypedOver {
 public:
  void FocusIn(QLineEdit* edit, const QFocusEvent* e);
  void MousePressed(QLineEdit* edit);
  void FocusOut();

 private:
  bool FOnPress = false;
  bool FFocused = false;  // between the edit's focus-in and focus-out
  QString FTextOnFocus;
};

// TTypedOver for a line edit that is no class of ours (a dialog's value box), from an event filter,
// while `applies` says so (the value box of a date).
void TypeOverWhole(QLineEdit* edit, std::function<bool()> applies);
// A box of a dialog that takes a whole number (a report filter's, a note search's "De:" and "Até:"):
// digits and the separators people type with them stay as typed, and the one reading of typed numbers
// reads them with no decimals (pk::format::readTypedNumber), never dropping a separator into another
// number ("1,5" was 15, "1.0" was 10). Left holding one with decimals, no number or one past `most`,
// it says so in a box naming `caption`, keeping what was typed, the focus back in it; a command that
// reads it (WholeNumberOf) tells it itself, and the leaving then does not tell it again. Typed over
// whole, as every number box is.
void TypeWholeNumber(QLineEdit* edit, std::function<QString()> caption, qint64 most = 999999999999999);
// The whole number typed into such a box, 0 when it is empty; raises std::runtime_error with the
// refusal's words (naming `caption`) when it holds none.
qint64 WholeNumberOf(QLineEdit* edit, const QString& caption);
// Whether the box was made one of whole numbers (TypeWholeNumber); its accessible name is then the
// caption that names it.
bool TakesWholeNumber(const QLineEdit* edit);
// Whether what an edit of the field shows is typed over (TTypedOver): a number (one the edit shows
// without a mask) or a date. Every edit of a field's value asks it, so a click into any of them
// takes a number or a date whole.
bool TypedOverField(const TFieldInfo& field, bool masked);
// The edit mask a value of the field is typed into: its own, and for a date without one the record
// windows' ("dd/mm/aaaa", with "hh:mm" where it keeps a time of day), so that a date is typed one way
// in every edit of a field (a record's, a grid cell's, a search's value).
QString FieldEditMask(const TFieldInfo& field);
// The record windows' date mask, with "hh:mm" for a date that keeps a time of day (a time left blank
// is midnight).
QString DateEditMask(bool withTime);
// A spin box's number is typed over as every number is: the click that gives it the focus selects it
// whole (Tab does already), so "1" typed after a click on "80" is 1, not 801.
void TypeOverWhole(QAbstractSpinBox* box);

class TDBEdit : public QLineEdit, public TFieldLink {
  Q_OBJECT
 public:
  explicit TDBEdit(QWidget* parent = nullptr);
  void SetDataSource(TDataSetIntf* dataSet, const QString& dataField);
  void SetReadOnly(bool v) { FReadOnly = v; setReadOnly(v); }
  void SetUpperCase(bool v) { FUpper = v; }
  void UpdateRecord() override;
  bool Pending() const override { return FDirty; }
  QString Text() const override { return text(); }
  QWidget* Widget() override { return this; }
  // Reads the field, keeping pending text; Reload also drops it (the record was left or cancelled).
  void Refresh();
  void Reload();
  // Writes the pending text into the field; a refusal is told (TellRefused) and false returned.
  bool TakeTyped();

  // The edit mask in use (a shorter form of the field's while fewer characters are typed).
  QString CurrentEditMask() const;

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  // A dropped text that does not go in whole is copied, not moved: its source keeps it.
  void dropEvent(QDropEvent* e) override;

 private:
  // A number without a mask, or a date: taking the focus selects it whole, so what is typed replaces
  // it (digits typed into a date clicked on its year would overwrite the year and run past it).
  bool TypedOver() const;
  // Writes the pending text into the field; a text the field refuses raises.
  void WriteField();
  // Leaving the edit writes its text; a text the field refuses is told (TellRefusedOnLeave: a warning,
  // the focus back in the edit, the text kept).
  void CommitOnLeave(int focusReason);
  // How its mask takes what is typed.
  TMaskedEdit* FTyping;
  bool FUpper = false;
  bool FLoading = false;
  bool FDirty = false;
  bool FLeaving = false;  // in the focus-out
  TTypedOver FTypedOver;
};

class TDBComboBox : public QComboBox, public TFieldLink {
  Q_OBJECT
 public:
  explicit TDBComboBox(QWidget* parent = nullptr);
  void SetDataSource(TDataSetIntf* dataSet, const QString& dataField);
  // Items that stand for coded values ("SIM" for "S"): item i stores values[i] in the field and a
  // field holding values[i] shows item i. Empty: the field holds the item's text.
  void SetValues(const QStringList& values);
  void UpdateRecord() override;
  QString Text() const override { return currentText(); }
  QWidget* Widget() override { return this; }
  void Refresh();

 protected:
  // Drops onto the editable box's line edit follow the drop rule of the data controls.
  bool eventFilter(QObject* watched, QEvent* e) override;
  void childEvent(QChildEvent* e) override;

 private:
  void BindLineEdit();
  QStringList FValues;
  bool FLoading = false;
};

// A multi-line text of a column that holds so many characters (every memo of every program): what is
// typed, pasted or dropped is cut to the room left before it goes in, so the editor's undo history
// always matches its text, and the user is told once (TellTooLong). A line break counts as the
// column stores it: one character, or two where the text is stored with CR LF. Characters the column
// cannot hold are left out on the way in (Storable).
class TTextMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TTextMemo(QWidget* parent = nullptr);
  // Characters the column holds (0: no limit); the memo takes no more.
  virtual int MaxLength() const = 0;
  // What a line break takes in the column: 1 (stored as LF) or 2 (CR LF).
  int LineBreakLength() const { return FLineBreak; }
  void SetLineBreakLength(int n) { FLineBreak = n; }
  // Characters `text` (as the editor gives it, a line break as "\n") takes in the column.
  int StoredLength(const QString& text) const;

 protected:
  // How the user is told of the field.
  virtual QString Caption() const = 0;
  // `text` without the characters the field cannot hold, the user told of those left out.
  virtual QString Storable(const QString& text) { return text; }
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void insertFromMimeData(const QMimeData* source) override;
  // A dropped text that is cut or refused is copied, not moved: its source keeps it whole.
  void dropEvent(QDropEvent* e) override;

 private:
  // Characters that may still go in, in place of the selection (`inPlaceOfSelection`); -1 without a limit.
  int Room(bool inPlaceOfSelection = true) const;
  // What of `text` (line breaks as one "\n") goes into `room`, the user told when it is cut.
  QString Fit(const QString& text, int room);
  int FLineBreak = 1;
};

// A multi-line text bound to a field; the text reaches the field when the control loses the focus
// (or UpdateRecord is called). It stores a line break as LF.
class TDBMemo : public TTextMemo, public TFieldLink {
  Q_OBJECT
 public:
  explicit TDBMemo(QWidget* parent = nullptr);
  void SetDataSource(TDataSetIntf* dataSet, const QString& dataField);
  void SetReadOnly(bool v) { FReadOnly = v; setReadOnly(v); }
  void UpdateRecord() override;
  bool Pending() const override { return FDirty; }
  QString Text() const override { return toPlainText(); }
  QWidget* Widget() override { return this; }
  // Reads the field, keeping pending text; Reload also drops it (the record was left or cancelled).
  void Refresh();
  void Reload();
  // Characters the field's column holds (0: no limit); the memo takes no more.
  int MaxLength() const override;

 protected:
  void focusOutEvent(QFocusEvent* e) override;
  QString Caption() const override;
  QString Storable(const QString& text) override;

 private:
  bool FLoading = false;
  bool FDirty = false;
};

class TVXDBLookupComboTree : public QComboBox, public TFieldLink {
  Q_OBJECT
 public:
  explicit TVXDBLookupComboTree(QWidget* parent = nullptr);
  ~TVXDBLookupComboTree() override;

  void SetDataSource(TDataSetIntf* dataSet);
  void SetDataField(const QString& name);
  void SetListSource(TDataSetIntf* listSet);
  TDataSetIntf* ListSource() const { return FListSet; }
  QString KeyField() const { return FKeyFieldName; }
  void SetKeyField(const QString& v);
  QString ListField() const { return FListFieldName; }
  void SetListField(const QString& v);
  QString LevelField() const { return FLevelFieldName; }
  void SetLevelField(const QString& v);
  QString ImageIndexField() const { return FImageIndexFieldName; }
  void SetImageIndexField(const QString& v);
  QVariant KeyValue() const { return FKeyValue; }
  void SetKeyValue(const QVariant& v);
  // Pictures by image index.
  QList<QIcon> Images;

  // Item i shows the list record number i + 1; its indent (2 x level) in units.
  int ItemIndent(int item) const;
  int ItemImage(int item) const;

  void PopulateList();
  void SelectRecord();
  void KeyValueChanged();
  void UpdateListFields();
  void CheckNotCircular();
  void DataChange();
  void UpdateData();
  void SetFieldData(const QVariant& value);
  void ActiveChange();
  void Change();

  void UpdateRecord() override {}
  QString Text() const override { return currentText(); }
  QWidget* Widget() override { return this; }
  // The item typing `typed` completes to: one named exactly so, else the shortest name beginning
  // with it (no regard to case); -1 when none.
  int BestCompletion(const QString& typed) const;

 protected:
  void focusOutEvent(QFocusEvent* e) override;
  // A drop onto the box takes only an item's name (other text would be gone when the box is left).
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Complete(const QString& typed);

  QPointer<TDataSetIntf> FListSet;
  QString FTyped;  // the text as the user last typed it (without the completion)
  QString FKeyFieldName, FListFieldName, FLevelFieldName, FImageIndexFieldName;
  int FKeyField = -1, FListField = -1, FLevelField = -1, FImageIndexField = -1, FDataFieldIndex = -1;
  QVariant FKeyValue;
  bool FRefreshing = false;
};

}  // namespace vx
