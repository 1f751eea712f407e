#pragma once
// The date picker of the filter dialogs: a date as dd/mm/yyyy with its calendar, typed as a masked
// date is typed in the record windows. A click chooses the part clicked (day, month or year), so the
// digits typed next replace it and go on into the parts after it; with the whole date selected
// (Ctrl+A) the digits start again from the day.
#include <QDateEdit>

namespace vx {

class TDateEdit : public QDateEdit {
  Q_OBJECT
 public:
  explicit TDateEdit(const QDate& date, QWidget* parent = nullptr);
  explicit TDateEdit(QWidget* parent = nullptr);

  // The dates a report or a search can mean; the picker takes any date, and this tells a slip
  // (01/12/3112) from a date.
  static QDate FirstDate() { return QDate(1900, 1, 1); }
  static QDate LastDate() { return QDate(2100, 12, 31); }
  // Raises, in Portuguese and naming `caption`, when the date shown is outside FirstDate..LastDate;
  // the picker then has the focus, its year chosen, for the user to type it again.
  void CheckRange(const QString& caption);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Setup();
  bool FReleasing = false;
};

}  // namespace vx
