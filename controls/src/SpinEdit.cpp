#include "vx/SpinEdit.h"

#include "vx/DBControls.h"

#include "pk/data/dataset.h"
#include "pk/format.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace vx {

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) { TypeOverWhole(this); }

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
  if (!accessibleName().isEmpty()) return accessibleName();
  QString label;
  for (const QLabel* l : window()->findChildren<QLabel*>())
    if (l->buddy() == this) label = l->text();
  if (auto* form = label.isEmpty() && parentWidget() ? qobject_cast<QFormLayout*>(parentWidget()->layout()) : nullptr)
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
  if (FTelling || FTold) return true;
  FTelling = true;
  QMessageBox::warning(window(), QStringLiteral("Aviso"), why);
  FTelling = false;
  // The rest of the gesture (the click whose focus change told it) says it no more.
  FTold = true;
  QTimer::singleShot(0, this, [this] { FTold = false; });
  FocusRefused(this);
  selectAll();
  return true;
}

}  // namespace vx
