#include "vx/DateEdit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <stdexcept>

namespace vx {

namespace {
const QString kShown = QStringLiteral("dd/MM/yyyy");
}

TDateEdit::TDateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent) { Setup(); }

TDateEdit::TDateEdit(QWidget* parent) : QDateEdit(parent) { Setup(); }

void TDateEdit::Setup() {
  setDisplayFormat(kShown);
  setCalendarPopup(true);
  // Every year of four digits is kept as typed, for CheckRange to refuse in words: below the picker's
  // own first date (1752) the digits were dropped and the year shown before came back unsaid.
  setMinimumDate(QDate(100, 1, 1));
  // The clicks reach the line edit inside, not the picker.
  lineEdit()->installEventFilter(this);
}

void TDateEdit::CheckRange(const QString& caption) {
  if (date() >= FirstDate() && date() <= LastDate()) return;
  setFocus(Qt::OtherFocusReason);
  setSelectedSection(YearSection);
  throw std::runtime_error(QStringLiteral("A data %1 de \"%2\" está fora do intervalo aceito: informe uma data de %3 a %4.")
                               .arg(date().toString(kShown), caption, FirstDate().toString(kShown),
                                    LastDate().toString(kShown))
                               .toStdString());
}

bool TDateEdit::eventFilter(QObject* watched, QEvent* e) {
  // A plain click (no text dragged over) chooses the part it landed in, as the Tab key does: the
  // picker left the cursor there, and a digit typed into a full part was refused.
  // The line edit takes the release first: a release over a chosen part would unchoose it after.
  if (watched == lineEdit() && !FReleasing && e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    FReleasing = true;
    QCoreApplication::sendEvent(watched, e);
    FReleasing = false;
    if (!lineEdit()->hasSelectedText() && currentSection() != NoSection) setSelectedSection(currentSection());
    return true;
  }
  return QDateEdit::eventFilter(watched, e);
}

void TDateEdit::keyPressEvent(QKeyEvent* e) {
  // A digit over the whole date starts a new date from the day; the picker refused it as a date of
  // one digit.
  QLineEdit* edit = lineEdit();
  if (!e->text().isEmpty() && e->text().front().isDigit() && edit->hasSelectedText() &&
      edit->selectedText().size() == edit->text().size())
    setSelectedSection(sectionAt(0));
  QDateEdit::keyPressEvent(e);
}

}  // namespace vx
