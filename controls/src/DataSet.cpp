#include "vx/DataSet.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace vx {

TDataSetIntf::~TDataSetIntf() = default;

int TDataSetIntf::FieldByName(const QString& name) const {
  const int i = FindField(name);
  if (i < 0) throw DataSetError(QStringLiteral("Field '%1' not found").arg(name));
  return i;
}

QString TDataSetIntf::DisplayText(int field) const { return FormatValue(Field(field), Value(field)); }

QString TDataSetIntf::TextOf(const QString& name) const { return DisplayText(FieldByName(name)); }

namespace {

// Number by a display format of the form [,][0...][.0...]: "," groups thousands, the digits after
// the point give the decimals, leading zeros pad the integer part.
QString formatNumber(double v, const QString& fmt) {
  const bool group = fmt.startsWith(QLatin1Char(','));
  QString f = group ? fmt.mid(1) : fmt;
  const int dot = f.indexOf(QLatin1Char('.'));
  const int decimals = dot < 0 ? 0 : int(f.size() - dot - 1);
  const int intDigits = int(dot < 0 ? f.size() : dot);
  const bool negative = v < 0;
  // Half away from zero at the shown decimals.
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(std::fabs(v) * scale) / scale;
  QString text = QString::number(rounded, 'f', decimals);
  QString intPart = text.section(QLatin1Char('.'), 0, 0);
  const QString frac = decimals > 0 ? text.section(QLatin1Char('.'), 1, 1) : QString();
  while (intPart.size() < intDigits) intPart.prepend(QLatin1Char('0'));
  if (group) {
    QString g;
    for (int i = 0; i < intPart.size(); ++i) {
      if (i > 0 && (intPart.size() - i) % 3 == 0) g += QLatin1Char('.');
      g += intPart[i];
    }
    intPart = g;
  }
  QString out = intPart;
  if (decimals > 0) out += QLatin1Char(',') + frac;
  if (negative && rounded != 0) out.prepend(QLatin1Char('-'));
  return out;
}

// The registry's date-time mask writes minutes as "nn".
QString qtDateMask(QString mask) { return mask.replace(QStringLiteral("nn"), QStringLiteral("mm")); }

}  // namespace

QString TDataSetIntf::FormatValue(const TFieldInfo& field, const QVariant& value) {
  if (value.isNull() || !value.isValid()) return QString();
  switch (field.Kind) {
    case TFieldKind::Float:
      if (!field.DisplayFormat.isEmpty()) return formatNumber(value.toDouble(), field.DisplayFormat);
      return QString::number(value.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    case TFieldKind::Integer:
      if (!field.DisplayFormat.isEmpty()) return formatNumber(value.toDouble(), field.DisplayFormat);
      return QString::number(value.toLongLong());
    case TFieldKind::Date:
      return value.toDate().toString(
          qtDateMask(field.DisplayFormat.isEmpty() ? QStringLiteral("dd/MM/yyyy") : field.DisplayFormat));
    case TFieldKind::DateTime:
      return value.toDateTime().toString(qtDateMask(
          field.DisplayFormat.isEmpty() ? QStringLiteral("dd/MM/yyyy hh:mm:ss") : field.DisplayFormat));
    default:
      return value.toString();
  }
}

}  // namespace vx
