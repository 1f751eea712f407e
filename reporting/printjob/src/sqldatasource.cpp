#include "sqldatasource.h"

#include <QFile>
#include <QXmlStreamReader>

#include "pk/readfile.h"
#include "pk/report/report.h"
#include "pk/SQLParse.h"

namespace printjob {

using pk::report::FieldKind;
using pk::report::ReportError;

namespace {

FieldKind kindOf(const pk::data::Field& f) {
  switch (f.type) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
      return FieldKind::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return FieldKind::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
      return FieldKind::Float;
    case QMetaType::QDate: return FieldKind::Date;
    case QMetaType::QTime: return FieldKind::Time;
    case QMetaType::QDateTime: return FieldKind::DateTime;
    case QMetaType::Bool: return FieldKind::Boolean;
    case QMetaType::QByteArray: return FieldKind::Blob;
    default: return FieldKind::Text;
  }
}

}  // namespace

QStringList queryParameterNames(const QString& sql) {
  // A statement longer than the engine takes is refused when it is opened: not parsed here first.
  if (std::size_t(sql.size()) > SQLParse::kMaxStatementBytes) return {};
  SQLParse::TStrings names;
  std::string server;
  int comments = 0;
  SQLParse::MakeServerSQL(sql.toStdString(), &names, nullptr, server, ':', false, comments);
  QStringList out;
  for (const std::string& n : names) {
    QString name = QString::fromStdString(n);
    if (!out.contains(name, Qt::CaseInsensitive)) out << name;
  }
  return out;
}

void SqlDataSource::open() {
  ds_.close();
  for (const QString& name : queryParameterNames(ds_.sql())) {
    QVariant v;
    auto it = params_.find(name.toUpper());
    if (it != params_.end()) v = it->second;
    if (master_) {
      int idx = master_->fieldIndex(name);
      if (idx >= 0) v = master_->value(idx);
    }
    ds_.setParam(name, v);
  }
  try {
    ds_.open();
  } catch (const pk::data::DataError& e) {
    throw ReportError(QString::fromUtf8(e.what()));
  }
  fields_.clear();
  for (const pk::data::Field& f : ds_.fields()) {
    const FieldKind kind = kindOf(f);
    pk::report::FieldInfo info(f.name, {}, kind, f.size > 0 && kind == FieldKind::Text ? f.size : 12);
    auto fmt = formats_.find(f.name.toUpper());
    if (fmt != formats_.end() && pk::report::isNumeric(info.kind)) info.displayFormat = fmt->second;
    fields_.push_back(info);
  }
}

// Rows are read as the report reaches them.
bool SqlDataSource::eof() const {
  try {
    return ds_.eof();
  } catch (const pk::data::DataError& e) {
    throw ReportError(QString::fromUtf8(e.what()));
  }
}

void SqlDataSource::next() {
  try {
    ds_.next();
  } catch (const pk::data::DataError& e) {
    throw ReportError(QString::fromUtf8(e.what()));
  }
}

QVariant SqlDataSource::value(int index) const {
  try {
    return ds_.value(index);
  } catch (const pk::data::DataError& e) {
    throw ReportError(QString::fromUtf8(e.what()));
  }
}

void SqlDataSource::first() {
  if (!master_ && ds_.isOpen() && ds_.droppedCount() > 0) {
    // Walked again after its rows were let go: the statement runs again and keeps its rows.
    ds_.setForwardOnly(false);
    open();
  }
  if (master_ || !ds_.isOpen()) open();
  try {
    ds_.first();
  } catch (const pk::data::DataError& e) {
    throw ReportError(QString::fromUtf8(e.what()));
  }
}

void loadDataPacket(const QString& path, pk::report::MemoryTable& table) {
  // Only a regular file: a pipe or a device in its place would hold the run for ever.
  const pk::FileBytes f = pk::readRegularFile(QFile::encodeName(path).toStdString(), kMaxDataPacketBytes);
  if (f.status == pk::FileBytes::Status::Missing) throw ReportError(QStringLiteral("O arquivo de dados não foi encontrado."));
  if (!f.read())
    throw ReportError(
        QStringLiteral("O arquivo de dados %1 não pôde ser lido (%2).").arg(path, QString::fromStdString(f.reason)));
  QXmlStreamReader x(QByteArray(f.bytes.data(), qsizetype(f.bytes.size())));
  std::vector<QString> types;
  auto bad = [&] { return ReportError(QStringLiteral("O arquivo de dados %1 não é um pacote de dados válido.").arg(path)); };
  if (!x.readNextStartElement() || x.name() != u"DATAPACKET") throw bad();
  while (!x.atEnd()) {
    x.readNext();
    if (!x.isStartElement()) continue;
    auto a = x.attributes();
    if (x.name() == u"FIELD") {
      QString t = a.value(QLatin1String("fieldtype")).toString().toLower();
      FieldKind k = FieldKind::Text;
      if (t == u"i1" || t == u"i2" || t == u"i4" || t == u"ui1" || t == u"ui2" || t == u"ui4") k = FieldKind::Integer;
      else if (t == u"i8") k = FieldKind::LargeInt;
      else if (t == u"r8" || t == u"fixed" || t == u"fixedfmt") k = FieldKind::Float;
      else if (t == u"date") k = FieldKind::Date;
      else if (t == u"time") k = FieldKind::Time;
      else if (t == u"datetime" || t == u"sqldatetime") k = FieldKind::DateTime;
      else if (t == u"boolean") k = FieldKind::Boolean;
      types.push_back(t);
      table.addField({a.value(QLatin1String("attrname")).toString(), {}, k, a.value(QLatin1String("WIDTH")).toInt()});
    } else if (x.name() == u"ROW") {
      QVariantList row;
      for (int i = 0; i < table.fieldCount(); ++i) {
        auto fi = table.field(i);
        if (!a.hasAttribute(fi.name)) {
          row << QVariant();
          continue;
        }
        QString v = a.value(fi.name).toString();
        switch (fi.kind) {
          case FieldKind::Integer:
          case FieldKind::LargeInt: row << v.toLongLong(); break;
          case FieldKind::Float: row << v.toDouble(); break;
          case FieldKind::Date: row << QDate::fromString(v.left(8), QStringLiteral("yyyyMMdd")); break;
          case FieldKind::Time: row << QTime::fromString(v.left(8), QStringLiteral("HH:mm:ss")); break;
          case FieldKind::DateTime:
            row << QDateTime(QDate::fromString(v.left(8), QStringLiteral("yyyyMMdd")),
                             QTime::fromString(v.mid(9, 8), QStringLiteral("HH:mm:ss")));
            break;
          case FieldKind::Boolean: row << (v.compare(u"TRUE", Qt::CaseInsensitive) == 0); break;
          default: row << v;
        }
      }
      table.appendRow(std::move(row));
    }
  }
  if (x.hasError()) throw bad();
}

}  // namespace printjob
