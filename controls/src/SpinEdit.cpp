#include "vx/SpinEdit.h"

#include "vx/DBControls.h"
#include "vx/TypedInput.h"

#include "pk/data/dataset.h"
#include "pk/format.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>

namespace vx {

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
  TypeOverWhole(this);
  // A number refused holds the user in the box as every value refused does (TypedInput.h).
  MakeTypedInput(
      this, [this] { return !Refusal(text()).isEmpty(); }, [this] { return !Refused(); },
      [this] { setValue(value()); });
}

QValidator::State TSpinEdit::validate(QString& text, int&) const {
  // Digits and what people type with them stay; a letter is no key of a number.
  for (QChar c : Bare(text))
    if (!c.isDigit() && c != u'.' && c != u',' && c != u'-' && c != u'+' && c != u' ') return QValidator::Invalid;
  return Refusal(text).isEmpty() ? QValidator::Acceptable : QValidator::Intermediate;
}

int TSpinEdit::valueFromText(const QString& text) const {
  return qRound(pk::format::readTypedNumber(Bare(text), 0).value);
}

void TSpinEdit::focusOutEvent(QFocusEvent* e) {
  // Another window taking the keys (a box, this one closing, the program ending) leaves what was typed
  // as it is, untold: the box was not left.
  const bool away = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
  if (away ? !Refusal(text()).isEmpty() : Refused()) return;
  QSpinBox::focusOutEvent(e);
}

void TSpinEdit::keyPressEvent(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Tab ||
       e->key() == Qt::Key_Backtab) &&
      Refused())
    return;
  QSpinBox::keyPressEvent(e);
}

QString TSpinEdit::Bare(QString text) const {
  if (!prefix().isEmpty() && text.startsWith(prefix())) text.remove(0, prefix().size());
  if (!suffix().isEmpty() && text.endsWith(suffix())) text.chop(suffix().size());
  return text.trimmed();
}

QString TSpinEdit::Caption() const {
  if (const QString label = LabelOf(this); !label.isEmpty()) return label;
  QString label;
  if (auto* form = parentWidget() ? qobject_cast<QFormLayout*>(parentWidget()->layout()) : nullptr)
    if (auto* l = qobject_cast<QLabel*>(form->labelForField(const_cast<TSpinEdit*>(this)))) label = l->text();
  label = label.remove(u'&').trimmed();
  if (label.endsWith(u':')) label.chop(1);
  return label.isEmpty() ? objectName() : label;
}

QString TSpinEdit::Refusal(const QString& text) const {
  return pk::data::typedNumberRefusal(Caption(), Bare(text), 0, minimum(), maximum(),
                                      [this](double v) { return textFromValue(int(v)); });
}

bool TSpinEdit::Refused() {
  const QString why = Refusal(text());
  if (why.isEmpty()) return false;
  // (told once a gesture: the click whose focus change told it says it no more)
  TellRefused(this, why);
  selectAll();
  return true;
}

}  // namespace vx
