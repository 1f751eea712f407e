#include "pk/data/typeddate.h"

#include "messages.h"

#include <QLocale>
#include <QRegularExpression>

namespace pk::data {

QDate firstSearchDate() { return QDate(1900, 1, 1); }
QDate lastSearchDate() { return QDate(2100, 12, 31); }

namespace {

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString dateShown(int day, int month, int year) {
  return twoDigits(day) + QLatin1Char('/') + twoDigits(month) + QLatin1Char('/') +
         QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

}  // namespace

TypedDate readTypedDate(const QString& text, const QString& caption, bool withTime, DateUse use) {
  // A mask's blanks are no digits: "12/0_/____" is a date half typed, "__/__/____" none.
  QString t = text;
  t.replace(QLatin1Char('_'), QLatin1Char(' '));
  TypedDate out;
  const QString f = QStringLiteral("dd/MM/yyyy");
  if (QString(t).remove(QRegularExpression(QStringLiteral("[\\s/:]"))).isEmpty()) {
    // A search by date needs one.
    if (use == DateUse::Search)
      out.refusal = QStringLiteral("Informe a data de \"%1\": uma data de %2 a %3.")
                        .arg(caption, firstSearchDate().toString(f), lastSearchDate().toString(f));
    return out;
  }
  const int type = withTime ? QMetaType::QDateTime : QMetaType::QDate;
  // The time's blanks alone (a date typed into "__/__/____ __:__") are no time: midnight.
  static const QRegularExpression form(QStringLiteral(
      R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(?:(\d{1,2}):(\d{2})(?::(\d{2}))?|\s*:\s*))?\s*$)"));
  const QRegularExpressionMatch m = form.match(t);
  if (!m.hasMatch() || (!withTime && m.capturedLength(4) > 0)) {
    out.refusal = notAValueMessage(caption, text, type);
    return out;
  }
  const int day = m.captured(1).toInt(), month = m.captured(2).toInt(), year = m.captured(3).toInt();
  const QString shown = dateShown(day, month, year);
  auto noSuch = [&](const QString& why) {
    return QStringLiteral("A data %1 de \"%2\" não existe: %3.").arg(shown, caption, why);
  };
  if (month < 1 || month > 12) {
    out.refusal = noSuch(QStringLiteral("o mês vai de 01 a 12"));
    return out;
  }
  if (year < 1) {
    out.refusal = noSuch(QStringLiteral("o ano vai de 0001 em diante"));
    return out;
  }
  const QDate date(year, month, day);
  if (!date.isValid()) {
    const QDate first(year, month, 1);
    const QString monthName = QLocale(QLocale::Portuguese, QLocale::Brazil).standaloneMonthName(month).toLower();
    out.refusal = noSuch(QStringLiteral("%1 de %2 tem %3 dias").arg(monthName).arg(year).arg(first.daysInMonth()));
    return out;
  }
  QTime time(0, 0);
  if (m.capturedLength(4) > 0) {
    time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!time.isValid()) {
      out.refusal = QStringLiteral("A hora %1:%2 de \"%3\" não existe: as horas vão de 00:00 a 23:59.")
                        .arg(twoDigits(m.captured(4).toInt()), m.captured(5), caption);
      return out;
    }
  }
  if (use == DateUse::Search && (date < firstSearchDate() || date > lastSearchDate())) {
    out.refusal = QStringLiteral("A data %1 de \"%2\" está fora do intervalo aceito: informe uma data de %3 a %4.")
                      .arg(shown, caption, firstSearchDate().toString(f), lastSearchDate().toString(f));
    return out;
  }
  out.value = QDateTime(date, time);
  return out;
}

}  // namespace pk::data
