#pragma once
// A spin box of whole numbers (a count of instalments, a column's width), typed as every number of the
// system is: what is typed stays as typed, a decimal separator too, and is read by the one reading of
// typed numbers with no decimals (pk::data::typedNumberRefusal). Left (Tab, Enter, a click elsewhere)
// holding "1,5", "1.500", no number or one outside its range, it says so in a box naming its label
// and keeps what was typed and the focus, to be put right; the plain box dropped the separator
// without a word ("1,5" was 15) or put the old number back. The click that gives it the focus takes
// its number whole, as Tab does.
#include <QSpinBox>

namespace vx {

class TSpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  QValidator::State validate(QString& text, int& pos) const override;
  int valueFromText(const QString& text) const override;
  void fixup(QString&) const override {}

 protected:
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // The label that names it: its accessible name, the label whose buddy it is or beside it in its
  // form; its object name otherwise.
  QString Caption() const;
  QString Bare(QString text) const;
  QString Refusal(const QString& text) const;
  // Tells why the text typed is refused, once a gesture; the box keeps it and the focus.
  bool Refused();
};

}  // namespace vx
