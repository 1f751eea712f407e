#include "pk/report/table.h"

#include <QGuiApplication>

#include "pk/report/report.h"

namespace pk::report {

namespace {

// Painting text needs a GUI application; a Qt-free caller may not have one.
void ensureGuiApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 3;
  static char arg0[] = "report", arg1[] = "-platform", arg2[] = "offscreen";
  static char* argv[] = {arg0, arg1, arg2, nullptr};
  static QGuiApplication app(argc, argv);
}

QVariant cell(const std::string& text, PlainKind kind) {
  if (text.empty()) return {};
  QString t = QString::fromStdString(text);
  switch (kind) {
    case PlainKind::Integer: return t.toLongLong();
    case PlainKind::Float: return t.toDouble();
    case PlainKind::Date: return QDate::fromString(t, Qt::ISODate);
    case PlainKind::DateTime: return QDateTime::fromString(t, Qt::ISODate);
    case PlainKind::Boolean: return t == u"1" || t.compare(u"true", Qt::CaseInsensitive) == 0;
    default: return t;
  }
}

FieldKind kindOf(PlainKind k) {
  switch (k) {
    case PlainKind::Integer: return FieldKind::LargeInt;
    case PlainKind::Float: return FieldKind::Float;
    case PlainKind::Date: return FieldKind::Date;
    case PlainKind::DateTime: return FieldKind::DateTime;
    case PlainKind::Boolean: return FieldKind::Boolean;
    default: return FieldKind::Text;
  }
}

}  // namespace

int renderPlainReport(const PlainJob& job) {
  ensureGuiApplication();
  std::vector<std::unique_ptr<MemoryTable>> tables;
    Report report;
    report.loadFromFile(QString::fromStdString(job.templatePath));
    for (const PlainTable& t : job.tables) {
      auto mt = std::make_unique<MemoryTable>();
      for (const PlainColumn& c : t.columns)
        mt->addField({QString::fromStdString(c.name), {}, kindOf(c.kind), 0, QString::fromStdString(c.displayFormat)});
      for (const auto& row : t.rows) {
        QVariantList r;
        for (size_t i = 0; i < t.columns.size(); ++i) r << (i < row.size() ? cell(row[i], t.columns[i].kind) : QVariant());
        mt->appendRow(std::move(r));
      }
      report.addDataSource(QString::fromStdString(t.name), mt.get());
      tables.push_back(std::move(mt));
    }
    for (const auto& [name, value] : job.variables)
      report.setVariable(QString::fromStdString(name), QString::fromStdString(value));
    report.prepare();
    report.exportPdf(QString::fromStdString(job.pdfPath),
                     {{}, QString::fromStdString(job.author), QString::fromStdString(job.subject),
                      QString::fromStdString(job.creator)});
  return report.pageCount();
}

}  // namespace pk::report
