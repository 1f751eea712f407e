#pragma once
// Report data sources of printjob: an SQL query on the run's connection, read through the data-set
// layer (fixed CHAR values without their padding, column names as the engine spells them; rows
// read as the report asks for them; a detail query re-reads for the master's current row), and
// the XML data packet loader.
//
// A source that is walked once from its first row to its end (streamed) lets its rows go as they
// are passed, so a report over a million rows holds one packet of them at a time.
#include <cstddef>
#include <map>

#include <QSqlDatabase>
#include <QStringList>
#include <QVector>

#include "pk/data/dataset.h"
#include "pk/report/datasource.h"

namespace printjob {

class SqlDataSource : public pk::report::DataSource {
 public:
  // A report only reads: any other statement is refused before it reaches the database.
  SqlDataSource(QSqlDatabase db, const QString& sql) : ds_(std::move(db)) {
    ds_.setSql(sql);
    ds_.setQueriesOnly(true);
  }

  const QString& sql() const { return ds_.sql(); }
  void setSql(const QString& sql) { ds_.setSql(sql); }
  // Values of :parameters, by name without regard to case; a parameter without one is null.
  void setParam(const QString& name, const QVariant& value) { params_[name.toUpper()] = value; }
  // A detail takes its parameters from same-named columns of the master's current row.
  void setMaster(pk::report::DataSource* master) { master_ = master; }
  void setDisplayFormat(const QString& field, const QString& format) { formats_[field.toUpper()] = format; }
  void setEditMask(const QString& field, const QString& mask) { masks_[field.toUpper()] = mask; }

  // Runs the statement. Throws pk::report::ReportError with the engine's message.
  void open();
  bool isOpen() const { return ds_.isOpen(); }

  // Lets the rows go once passed (for a reader that walks the rows once). Should the rows be asked
  // for from the first one again after some were let go, the statement is run again, keeping its
  // rows this time.
  void setStreamed(bool on) { ds_.setForwardOnly(on); }
  bool isStreamed() const { return ds_.isForwardOnly(); }
  // Rows read so far and rows of them let go (what a streamed source does not hold).
  int fetchedCount() const { return ds_.fetchedCount(); }
  int droppedCount() const { return ds_.droppedCount(); }

  int fieldCount() const override { return fields_.size(); }
  pk::report::FieldInfo field(int index) const override { return fields_.at(index); }
  void first() override;
  void next() override;
  bool eof() const override;
  QVariant value(int index) const override;

 private:
  pk::data::DataSet ds_;
  std::map<QString, QVariant> params_;
  std::map<QString, QString> formats_, masks_;
  pk::report::DataSource* master_ = nullptr;
  QVector<pk::report::FieldInfo> fields_;
};

// Names of the :parameters of a statement (quotes and comments passed over), each once, case kept.
QStringList queryParameterNames(const QString& sql);

// Reads an XML data packet (DATAPACKET / METADATA / FIELDS / ROWDATA) into a memory table.
// Throws pk::report::ReportError when the file cannot be read, passes kMaxDataPacketBytes or is not
// such a packet.
// The rows a report takes from a file: a packet is a few times the size of its rows in memory, and a
// report over more than this is one for the database's statement.
inline constexpr std::size_t kMaxDataPacketBytes = 64 * 1024 * 1024;
void loadDataPacket(const QString& path, pk::report::MemoryTable& table);

}  // namespace printjob
