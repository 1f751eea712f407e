#pragma once
// The date of the filter and search windows (the report and chart filters, a list's search panel and
// custom search, the issuing program's note search): dd/mm/yyyy with its calendar, typed as a date
// of the record windows is typed. The focus, or the first click into it, selects the whole date, so
// the digits typed next make a new date from its day; a later click places the cursor, and the
// digits typed there replace the ones after it. Left and Right move the cursor over its digits (the
// slashes skipped), Up and Down step the part the cursor is in, Alt+Down or F4 opens the calendar.
// What is typed stays as typed: a date that does not exist or that no search can mean is refused in
// words, never moved to another.
#include "vx/DBControls.h"

#include <QDate>
#include <QLineEdit>

#include <utility>

class QCalendarWidget;

namespace vx {

class TDateEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TDateEdit(const QDate& date, QWidget* parent = nullptr);
  explicit TDateEdit(QWidget* parent = nullptr);

  // The date shown; an invalid date while what is shown is none (half typed, 31/02/2026).
  QDate date() const;
  void setDate(const QDate& date);

  // The dates a search or a filter can mean (one reading of typed dates, pk/data/typeddate.h).
  static QDate FirstDate();
  static QDate LastDate();
  // Raises, in Portuguese and naming `caption`, when what is shown is no date a search or a filter
  // can mean (half typed, a day its month lacks, outside FirstDate..LastDate); the edit then has the
  // focus and the part at fault is selected, what was typed kept, for the user to type it again.
  void CheckRange(const QString& caption);

  // The calendar, while it is open (else nullptr).
  QCalendarWidget* Calendar() const;
  void ShowCalendar();

 signals:
  // The user made the date: typed its last place, left it changed by hand, stepped a part with Up or
  // Down, or picked a day in the calendar (setDate does not tell it).
  void dateEdited();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Setup(const QDate& date);
  // The text shown with the mask's blanks as "_" ("12/0_/____").
  QString Shown() const;
  void Edited();
  QString FEdited;  // the text when the date was last made whole
  TTypedOver FTypedOver;
  QWidget* FPopup = nullptr;
  // The part CheckRange found at fault (start, length), chosen until the user types or clicks.
  std::pair<int, int> FFault{-1, 0};
};

}  // namespace vx
