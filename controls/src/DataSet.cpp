#include "vx/DataSet.h"

#include "pk/format.h"

#include <QDateTime>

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

// The table alias packed into a field's prefix tag by the database utilities (one byte per
// character, the first in the most significant byte).
QString aliasOf(int tag) {
  QString alias;
  for (quint32 t = static_cast<quint32>(tag); t != 0; t >>= 8) alias.prepend(QChar(static_cast<char16_t>(t & 0xFF)));
  return alias.trimmed();
}

}  // namespace

QString TFieldInfo::Origin() const {
  if (!FField->origin.isEmpty()) return FField->origin;
  const QString alias = aliasOf(FField->prefixTag);
  return alias.isEmpty() ? FField->name : alias + QLatin1Char('.') + FField->name;
}

TFieldKind TFieldInfo::Kind() const {
  switch (FField->type) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
      return TFieldKind::Integer;
    case QMetaType::Double: case QMetaType::Float: return TFieldKind::Float;
    case QMetaType::QDate: return TFieldKind::Date;
    case QMetaType::QDateTime: return TFieldKind::DateTime;
    case QMetaType::Bool: return TFieldKind::Boolean;
    case QMetaType::QByteArray: return TFieldKind::Blob;
    case QMetaType::QString: return TFieldKind::String;
    default: return TFieldKind::Other;
  }
}

QString TDataSetIntf::FormatValue(const TFieldInfo& field, const QVariant& value) {
  if (value.isNull() || !value.isValid()) return QString();
  const QString& format = field.DisplayFormat();
  const pk::format::FormatSettings& fs = pk::format::defaultFormatSettings();
  switch (field.Kind()) {
    case TFieldKind::Float:
      return pk::format::formatFloat(format, value.toDouble());
    case TFieldKind::Integer:
      return format.isEmpty() ? QString::number(value.toLongLong()) : pk::format::formatFloat(format, value.toDouble());
    case TFieldKind::Date:
      return pk::format::formatDateTime(format.isEmpty() ? fs.shortDate : format,
                                        QDateTime(value.toDate(), QTime(0, 0)));
    case TFieldKind::DateTime:
      return pk::format::formatDateTime(format.isEmpty() ? fs.shortDate + QLatin1Char(' ') + fs.longTime : format,
                                        value.toDateTime());
    default:
      return value.toString();
  }
}

}  // namespace vx
