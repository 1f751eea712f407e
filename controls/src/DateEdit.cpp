#include "vx/DateEdit.h"

#include "pk/data/typeddate.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

#include <stdexcept>

namespace vx {

namespace {

const QString kShown = QStringLiteral("dd/MM/yyyy");
// Where the parts of "dd/mm/yyyy" lie.
struct TPart {
  int start, length;
};
constexpr TPart kDay{0, 2}, kMonth{3, 2}, kYear{6, 4};

TPart PartAt(int position) { return position <= 2 ? kDay : position <= 5 ? kMonth : kYear; }

QIcon CalendarIcon(QWidget* w) {
  QPixmap pm(12, 12);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  QStyleOption o;
  o.initFrom(w);
  o.rect = pm.rect();
  w->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &o, &p, w);
  return QIcon(pm);
}

}  // namespace

TDateEdit::TDateEdit(const QDate& date, QWidget* parent) : QLineEdit(parent) { Setup(date); }

TDateEdit::TDateEdit(QWidget* parent) : QLineEdit(parent) { Setup(QDate::currentDate()); }

void TDateEdit::Setup(const QDate& date) {
  // The record windows' date mask: the digits fill their places, the slashes are skipped.
  setInputMask(QStringLiteral("99/99/9999;_"));
  setDate(date);
  QAction* calendar = addAction(CalendarIcon(this), QLineEdit::TrailingPosition);
  calendar->setObjectName(QStringLiteral("Calendario"));
  calendar->setToolTip(QStringLiteral("Calendário (Alt+Seta para baixo)"));
  connect(calendar, &QAction::triggered, this, [this] { ShowCalendar(); });
  // The date is the user's once its last place is typed, or once a date changed by hand is left
  // (a digit corrected in its middle): a search then runs once, not at every digit.
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (cursorPosition() == int(Shown().size()) && !Shown().contains(QLatin1Char('_'))) Edited();
  });
  connect(this, &QLineEdit::editingFinished, this, [this] {
    if (Shown() != FEdited) Edited();
  });
}

void TDateEdit::Edited() {
  FEdited = Shown();
  emit dateEdited();
}

QString TDateEdit::Shown() const { return displayText(); }

QDate TDateEdit::date() const { return pk::data::readTypedDate(Shown(), QString()).value.date(); }

void TDateEdit::setDate(const QDate& date) {
  setText(date.isValid() ? date.toString(kShown) : QString());
  FEdited = Shown();
}

QDate TDateEdit::FirstDate() { return pk::data::firstSearchDate(); }
QDate TDateEdit::LastDate() { return pk::data::lastSearchDate(); }

void TDateEdit::CheckRange(const QString& caption) {
  const QString shown = Shown();
  const pk::data::TypedDate d = pk::data::readTypedDate(shown, caption, false, pk::data::DateUse::Search);
  if (d.value.isValid()) return;
  // The part at fault chosen, for the user to type it again: a month past 12, a day its month lacks,
  // a year no search can mean; anything half typed is typed again whole.
  const int month = shown.mid(kMonth.start, kMonth.length).toInt();
  const QDate day(shown.mid(kYear.start, kYear.length).toInt(), month, shown.mid(kDay.start, kDay.length).toInt());
  const bool complete = !shown.contains(QLatin1Char('_'));
  const TPart fault = !complete                    ? TPart{0, int(shown.size())}
                     : month < 1 || month > 12 ? kMonth
                     : !day.isValid()          ? kDay
                                               : kYear;
  // Chosen again when the focus comes back after the box that tells it.
  FFault = {fault.start, fault.length};
  setFocus(Qt::OtherFocusReason);
  setSelection(fault.start, fault.length);
  throw std::runtime_error(d.refusal.toStdString());
}

QCalendarWidget* TDateEdit::Calendar() const { return FPopup ? FPopup->findChild<QCalendarWidget*>() : nullptr; }

void TDateEdit::ShowCalendar() {
  if (FPopup || isReadOnly()) return;
  auto* popup = new QFrame(this, Qt::Popup);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(popup);
  layout->setContentsMargins(1, 1, 1, 1);
  auto* calendar = new QCalendarWidget(popup);
  calendar->setObjectName(QStringLiteral("Calendario"));
  calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar->setSelectedDate(date().isValid() ? date() : QDate::currentDate());
  layout->addWidget(calendar);
  auto pick = [this, popup](const QDate& d) {
    setDate(d);
    popup->close();
    selectAll();
    Edited();
  };
  connect(calendar, &QCalendarWidget::clicked, this, pick);
  connect(calendar, &QCalendarWidget::activated, this, pick);
  FPopup = popup;
  popup->installEventFilter(this);
  popup->adjustSize();
  popup->move(mapToGlobal(QPoint(0, height())));
  popup->show();
  calendar->setFocus(Qt::PopupFocusReason);
}

bool TDateEdit::eventFilter(QObject* watched, QEvent* e) {
  // The calendar closed (a day picked, Esc, a click outside): the keys come back to the date.
  if (watched == FPopup && e->type() == QEvent::Close) {
    FPopup->removeEventFilter(this);
    FPopup = nullptr;
    if (QWidget* w = window(); w && !w->isActiveWindow()) w->activateWindow();
    setFocus(Qt::PopupFocusReason);
  }
  return QLineEdit::eventFilter(watched, e);
}

void TDateEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  FTypedOver.FocusIn(this, e);
  if (FFault.first >= 0) setSelection(FFault.first, FFault.second);
}

void TDateEdit::focusOutEvent(QFocusEvent* e) {
  FTypedOver.FocusOut();
  const bool left = e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
  if (left) FFault = {-1, 0};
  QLineEdit::focusOutEvent(e);
  // A date left half typed is made too (the line edit tells only a whole one), so that what searches
  // by it refuses it in words instead of keeping what it found for the date shown before.
  if (left && Shown() != FEdited) Edited();
}

void TDateEdit::mousePressEvent(QMouseEvent* e) {
  FFault = {-1, 0};
  QLineEdit::mousePressEvent(e);
  FTypedOver.MousePressed(this);
  PlaceClickInMask(this);
}

void TDateEdit::keyPressEvent(QKeyEvent* e) {
  FFault = {-1, 0};
  const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
  if ((e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) || (e->key() == Qt::Key_F4 && plain)) {
    ShowCalendar();
    return;
  }
  if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && plain && !isReadOnly()) {
    // The part the cursor is in, one step, the part still chosen.
    const QDate d = date();
    if (!d.isValid()) return;
    const TPart part = PartAt(hasSelectedText() ? selectionStart() + int(selectedText().size()) : cursorPosition());
    const int step = e->key() == Qt::Key_Up ? 1 : -1;
    setDate(part.start == kDay.start     ? d.addDays(step)
            : part.start == kMonth.start ? d.addMonths(step)
                                         : d.addYears(step));
    setSelection(part.start, part.length);
    Edited();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

}  // namespace vx
