#pragma once
// The engine reads rows through this small interface, so any data set can feed a report:
// an SQL query, an in-memory table, or an adapter over the data-set layer.
// An adapter implements fieldCount/field/first/next/eof/value and nothing else.
#include <QString>
#include <QVariant>
#include <QVector>

namespace pk::report {

enum class FieldKind { Text, Integer, LargeInt, Float, Date, Time, DateTime, Boolean, Blob };

inline bool isNumeric(FieldKind k) {
  return k == FieldKind::Integer || k == FieldKind::LargeInt || k == FieldKind::Float;
}
inline bool isTemporal(FieldKind k) {
  return k == FieldKind::Date || k == FieldKind::Time || k == FieldKind::DateTime;
}

struct FieldInfo {
  FieldInfo() = default;
  FieldInfo(QString name, QString label = {}, FieldKind kind = FieldKind::Text, int displayWidth = 0,
            QString displayFormat = {})
      : name(std::move(name)), label(std::move(label)), kind(kind), displayWidth(displayWidth),
        displayFormat(std::move(displayFormat)) {}
  QString name;
  QString label;          // display name; empty means the name
  FieldKind kind = FieldKind::Text;
  int displayWidth = 0;   // characters; 0 lets exports choose
  QString displayFormat;  // applied when a memo gives no format of its own
  QString displayName() const { return label.isEmpty() ? name : label; }
};

class DataSource {
 public:
  virtual ~DataSource() = default;
  virtual int fieldCount() const = 0;
  virtual FieldInfo field(int index) const = 0;
  // Moves to the first row. A detail source re-reads its rows for the master's current row here.
  virtual void first() = 0;
  virtual void next() = 0;
  virtual bool eof() const = 0;
  virtual QVariant value(int index) const = 0;

  // Field position by name without regard to case; -1 when there is none.
  int fieldIndex(const QString& name) const;
};

// Rows held in memory; also the target of the plain-table feed (table.h).
class MemoryTable : public DataSource {
 public:
  void addField(FieldInfo info) { fields_.push_back(std::move(info)); }
  void appendRow(QVariantList row);
  void setDisplayFormat(int index, const QString& format) { fields_[index].displayFormat = format; }
  int rowCount() const { return rows_.size(); }

  int fieldCount() const override { return fields_.size(); }
  FieldInfo field(int index) const override { return fields_.at(index); }
  void first() override { pos_ = 0; }
  void next() override { ++pos_; }
  bool eof() const override { return pos_ >= rows_.size(); }
  QVariant value(int index) const override;

 private:
  QVector<FieldInfo> fields_;
  QVector<QVariantList> rows_;
  qsizetype pos_ = 0;
};

}  // namespace pk::report
