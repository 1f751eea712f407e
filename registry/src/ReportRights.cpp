#include "vx/ReportRights.h"

#include "pk/data/dataset.h"

#include <QCryptographicHash>

namespace vx {

QString RightsCheck(const QByteArray& blob) {
  return QString::fromLatin1(QCryptographicHash::hash(blob, QCryptographicHash::Md5).toHex().toUpper()).left(25);
}

QStringList VisibleReportsFromRights(const QByteArray& blob, const QString& txChk, const QString& subSystem) {
  QStringList names;
  if (blob.isEmpty() || txChk.size() < 50 || RightsCheck(blob) != txChk.mid(25, 25)) return names;
  pk::data::DataSet table;
  try {
    table.loadFromBytes(blob);
  } catch (const std::exception&) {
    return names;  // a damaged table grants nothing, like an unchecked one
  }
  const int system = table.fieldIndex(QStringLiteral("System"));
  const int name = table.fieldIndex(QStringLiteral("Name"));
  const int visible = table.fieldIndex(QStringLiteral("Visible"));
  if (system < 0 || name < 0 || visible < 0) return names;
  for (int r = 0; r < table.fetchedCount(); ++r) {
    if (table.valueAt(r, system).toString() != subSystem || !table.valueAt(r, visible).toBool()) continue;
    const QString n = table.valueAt(r, name).toString().trimmed().toUpper();
    if (!n.isEmpty() && !names.contains(n)) names << n;
  }
  return names;
}

QByteArray ReportRightsBlob(const QList<QPair<QString, bool>>& reports, const QString& subSystem) {
  auto field = [](const char* n, QMetaType::Type t, int size) {
    pk::data::Field f;
    f.name = QString::fromLatin1(n);
    f.type = t;
    f.size = size;
    return f;
  };
  pk::data::DataSet table;
  table.createTable({field("System", QMetaType::QString, 50), field("Name", QMetaType::QString, 255),
                     field("Visible", QMetaType::Bool, 0)});
  for (const auto& [name, visible] : reports) {
    table.append();
    table.setValue(QStringLiteral("System"), subSystem);
    table.setValue(QStringLiteral("Name"), name);
    table.setValue(QStringLiteral("Visible"), visible);
    table.post();
  }
  return table.saveToBytes();
}

}  // namespace vx
