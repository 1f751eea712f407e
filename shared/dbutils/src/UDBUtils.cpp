#include "shared/UDBUtils.h"

#include "pk/SQLParse.h"
#include "pk/codepage.h"
#include "pk/format.h"
#include "pk/dataconn/DMConnection.h"
#include "pk/dataconn/connutils.h"
#include "pk/ini.h"
#include "vx/Search.h"

#include <QDate>

#include <algorithm>
#include <functional>

namespace UDBUtils {

namespace {

QString upperAZ(const QString& s) { return QString::fromStdString(pk::upperAscii(s.toStdString())); }

QString folderOr(const QString& folder) { return folder.isEmpty() ? pk::dataconn::programFolder() : folder; }

bool isDate(const pk::data::Field& f) { return f.type == QMetaType::QDate || f.type == QMetaType::QDateTime; }

bool isNumber(const pk::data::Field& f) {
  switch (f.type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

QDate toDate(const QString& text) {
  const QString t = text.trimmed();
  QDate d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
  if (!d.isValid()) throw EDBUtilsError(QStringLiteral("'%1' não é uma data válida.").arg(text).toStdString());
  return d;
}

// A number as the system reads every number typed ("1.5" and "1,5" alike, "1.234,5" grouped); a
// reading by the locale took "1.500" for 1500 here while the window that passed it meant 1,5.
double toNumber(const QString& text) {
  const pk::format::TypedNumber n = pk::format::readTypedNumber(text);
  if (!n.ok()) throw EDBUtilsError(QStringLiteral("'%1' não é um número válido.").arg(text).toStdString());
  return n.value;
}

// The typed text of a prefix search in which a blank matches any text, bounded by its column:
// runs of blanks (and "%") are one, and a text with more single characters than the column holds
// matches nothing, so what follows the first such character is dropped without changing the
// result. A column of unknown size (a memo) keeps as much as its pattern parameter can hold once
// escaped, and a longer text is cut there.
QString boundedSearchText(const QString& typed, int columnSize) {
  constexpr int kMostCharacters = 10000;  // three pattern characters each at most: a VARCHAR's 32765
  const int items = columnSize > 0 ? std::min(columnSize + 1, kMostCharacters) : kMostCharacters;
  QString text;
  int kept = 0;
  for (const QChar c : typed) {
    if (c == QLatin1Char(' ') || c == QLatin1Char('%')) {
      if (!text.endsWith(QLatin1Char(' '))) text += QLatin1Char(' ');
    } else if (kept < items) {
      text += c;
      ++kept;
    } else {
      break;
    }
  }
  return text;
}

const pk::data::Field& fieldOf(pk::data::DataSet& ds, const QString& name) {
  const pk::data::Field* f = ds.field(name);
  if (!f) throw EDBUtilsError(QStringLiteral("Field '%1' not found").arg(name).toStdString());
  return *f;
}

}  // namespace

void LoadConnection(pk::dataconn::TFDConnection& connection, const QString& folder) {
  const int tag = connection.Tag;
  pk::dataconn::LoadConnection(connection, folder);
  connection.Tag = tag;
}

void SaveConnection(const QString& host, const QString& databaseFile, const QString& user, const QString& password,
                    const QString& roleName, const QString& folder) {
  pk::dataconn::saveConnection(folderOr(folder), host, databaseFile, user, password, roleName);
}

QString GetPrefix(int tag) {
  if (tag == 0) return {};
  QString hex = QString::number(static_cast<quint32>(tag), 16).toUpper();
  if (hex.size() % 2) hex.prepend(QLatin1Char('0'));
  std::string bytes;
  for (int i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(hex.mid(i, 2).toUInt(nullptr, 16));
  return QString::fromStdString(pk::codepage::cp1252ToUtf8(bytes)).trimmed();
}

QString GetPrefix(const pk::data::Field& field) { return GetPrefix(field.prefixTag); }

void SetPrefix(pk::data::Field& field, const QString& prefix) {
  if (prefix.size() > 4) throw EDBUtilsError("The prefix can not contain more than 4 characters.");
  bool lossless = true;
  const std::string bytes = pk::codepage::utf8ToCp1252(prefix.toStdString(), &lossless);
  if (!lossless || bytes.size() > 4)
    throw EDBUtilsError(QStringLiteral("The prefix \"%1\" has characters out of the code page.").arg(prefix).toStdString());
  quint32 packed = 0;
  for (unsigned char c : bytes) packed = (packed << 8) | c;
  field.prefixTag = static_cast<int>(packed);
}

QString GetFieldName(const pk::data::Field& field) {
  const QString prefix = GetPrefix(field);
  const QString name = upperAZ(field.name);
  return prefix.isEmpty() ? name : prefix + QLatin1Char('.') + name;
}

int GetGeneratorID(QSqlDatabase& connection, const QString& generator, int step) {
  return pk::data::generatorId(connection, generator, step);
}

void Filtro(pk::data::DataSet& ds, const QStringList& fields, const QStringList& values, const QString& orderBy,
            const QString& where, const QStringList& paramNames, const QVariantList& paramValues, TKeyType keyType,
            bool showDeleted) {
  ds.close();

  // Key fields first: without them nothing changes.
  QStringList keys;
  if (keyType == ktFieldProviderFlag) {
    for (const pk::data::Field& f : ds.fields())
      if (f.flags & pk::data::InKey) keys << upperAZ(f.name);
    if (keys.isEmpty()) throw EDBUtilsError("Nenhuma chave primaria foi definida.");
  }

  // Conditions: column names from the field definitions, every typed value a parameter.
  QStringList conditions;
  // Parameter vDATA<n> and its value, converted after the SQL text is set.
  std::vector<std::pair<int, std::function<QVariant()>>> conversions;
  if (fields.size() == 2 && fields[0].compare(fields[1], Qt::CaseInsensitive) == 0) {
    const pk::data::Field& f = fieldOf(ds, fields[0]);
    const QString name = GetFieldName(f);
    const QString lo = values.value(0), hi = values.value(1);
    if (isDate(f)) {
      conditions << QStringLiteral("CAST(%1 AS DATE) >= :vDATA0").arg(name)
                 << QStringLiteral("CAST(%1 AS DATE) <= :vDATA1").arg(name);
      conversions = {{0, [lo] { return QVariant(toDate(lo)); }}, {1, [hi] { return QVariant(toDate(hi)); }}};
    } else if (isNumber(f)) {
      // A bound left empty leaves that side open: an empty range restricts nothing.
      if (!lo.trimmed().isEmpty()) {
        conditions << QStringLiteral("%1 >= :vDATA0").arg(name);
        conversions.push_back({0, [lo] { return QVariant(toNumber(lo)); }});
      }
      if (!hi.trimmed().isEmpty()) {
        conditions << QStringLiteral("%1 <= :vDATA1").arg(name);
        conversions.push_back({1, [hi] { return QVariant(toNumber(hi)); }});
      }
    }
  } else {
    for (int i = 0; i < fields.size(); ++i) {
      const pk::data::Field& f = fieldOf(ds, fields[i]);
      const QString name = GetFieldName(f);
      const QString v = values.value(i);
      const QString p = QStringLiteral(":vDATA%1").arg(i);
      if (f.type == QMetaType::QString) {
        // Without regard to accents and case, as the global search matches: "jose" finds "JOSÉ".
        // The collation is the single-byte set's: a column the server gives in another character
        // set (a view's CASE over literals) is read in that one first.
        const QString column = QStringLiteral("CAST(%1 AS VARCHAR(32765) CHARACTER SET ISO8859_1)").arg(name);
        QString pattern;
        const QString like = vx::search::AccentFreeLike(column, boundedSearchText(upperAZ(v), f.size),
                                                        vx::search::TLikeOptions{false, false, true}, p, pattern);
        if (like.isEmpty()) {
          conditions << QStringLiteral("1 = 0");  // a character the column cannot hold: nothing matches
          continue;
        }
        conditions << like;
        conversions.push_back({i, [pattern] { return QVariant(pattern); }});
      } else if (isDate(f)) {
        conditions << QStringLiteral("CAST(%1 AS DATE) = %2").arg(name, p);
        conversions.push_back({i, [v] { return QVariant(toDate(v)); }});
      } else if (isNumber(f)) {
        conditions << QStringLiteral("%1 = %2").arg(name, p);
        conversions.push_back({i, [v] { return QVariant(toNumber(v)); }});
      } else {
        conditions << QStringLiteral("%1 = %2").arg(name, p);
        conversions.push_back({i, [v] { return QVariant(upperAZ(v)); }});
      }
    }
  }
  // The fixed condition narrows the whole search, whatever ORs it holds.
  if (!where.trimmed().isEmpty()) conditions << QLatin1Char('(') + where.trimmed() + QLatin1Char(')');
  if (!showDeleted && ds.fieldIndex(QStringLiteral("TF_DEL")) >= 0)
    conditions << QStringLiteral("COALESCE(TF_DEL, 'N') = 'N'");

  std::string sql = ds.sql().toStdString();
  SQLParse::SetSQLWhere(sql, conditions.isEmpty()
                                 ? std::string()
                                 : (QStringLiteral("WHERE ") + conditions.join(QStringLiteral("\r\nAND "))).toStdString());
  QString order;
  if (!orderBy.trimmed().isEmpty()) {
    order = QStringLiteral("ORDER BY ") + upperAZ(orderBy.trimmed());
    if (!keys.isEmpty()) order += QStringLiteral(", ") + keys.join(QStringLiteral(", "));
  }
  SQLParse::SetSQLOrder(sql, order.toStdString());
  ds.setSql(QString::fromStdString(sql));

  for (const auto& [index, value] : conversions) ds.setParam(QStringLiteral("vDATA%1").arg(index), value());
  for (int i = 0; i < paramNames.size(); ++i) ds.setParam(paramNames[i], paramValues.value(i));

  if (fields.isEmpty()) return;
  ds.open();  // the fields keep what the window set on them (prefix, labels, flags, formats)
}

}  // namespace UDBUtils
