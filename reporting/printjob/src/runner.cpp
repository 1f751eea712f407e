#include "runner.h"

#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrinter>
#include <QSqlDatabase>
#include <QUuid>

#include "dbconfig.h"
#include "pk/abort.h"
#include "pk/data/connection.h"
#include "pk/endrequest.h"
#include "pk/process.h"
#include "pk/reportpreview.h"
#include "pk/reportrun.h"
#include "pk/report/export.h"
#include "pk/report/report.h"
#include "reportjob.h"

namespace printjob {

using pk::report::Report;
using pk::report::ReportError;
using pk::reportrun::clearFolder;
using pk::reportrun::headless;
using pk::reportrun::showMessage;

namespace {


// Output names become file names: only [0-9A-Za-z._-] survive, so a name cannot leave the folder.
QString safeFileName(const QString& name) {
  QString out;
  for (QChar c : name)
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'.' || c == u'_' ||
        c == u'-')
      out += c;
  while (out.startsWith(u'.')) out.remove(0, 1);
  return out;
}

QString timeStamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss")); }

// The preview's file: an absolute output name is the file the caller wants, exactly; any other name
// is a base name in the preview folder (".pdf" added once: "x.pdf" stays "x.pdf").
QString plainPdfPath(const QString& outputName, const QString& preview) {
  if (QDir::isAbsolutePath(outputName)) return QDir::cleanPath(outputName);
  QString base = safeFileName(outputName);
  if (base.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) base.chop(4);
  return preview + u'/' + (base.isEmpty() ? timeStamp() : base) + QStringLiteral(".pdf");
}

// The PDF writer takes a buffer for each page's content and frees it when the page is done. With the
// rows streamed and the prepared pages packed, nothing lives above that buffer in the heap, so the
// C library would give the memory back to the system after every page and fault it in again for
// the next (a third of the run's time at a million rows). A run is one short process: large
// blocks stay in the heap and its top is given back only past 64 MiB free.
void keepFreedMemoryForReuse() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

// Asked to end (a session's end): the run stops before its next step, without a message. A statement
// running at the request was cancelled and failed already.
void stopWhenAskedToEnd() {
  if (pk::os::endRequested()) throw pk::SilentAbort();
}

void registerScriptFunctions(Report& r) {
  r.registerFunction(QStringLiteral("FileExists"),
                     [](const QVariantList& a) { return QVariant(QFileInfo::exists(a.value(0).toString())); });
}

}  // namespace

void DesktopUi::error(const QString& m) { showMessage(QMessageBox::Critical, QStringLiteral("Erro"), m); }
void DesktopUi::info(const QString& m) { showMessage(QMessageBox::Information, QStringLiteral("Informação"), m); }
void DesktopUi::warning(const QString& m) { showMessage(QMessageBox::Warning, QStringLiteral("Aviso"), m); }
void DesktopUi::openDocument(const QString& path) { pk::reportrun::showDocument(path); }
QString DesktopUi::askSaveFile(const QString& filter, const QString& suffix) {
  if (headless()) return {};
  QFileDialog d(nullptr, QString(), QString(), filter);
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setDefaultSuffix(suffix);
  return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
}
void DesktopUi::print(Report& report) {
  QPrinter printer(QPrinter::HighResolution);
  report.print(printer);
}
void DesktopUi::design(const QString& templatePath, pk::designer::DesignerData data) {
  pk::designer::DesignerWindow designer(templatePath, std::move(data));  // reads the template first
  if (headless()) throw ReportError(QString::fromUtf8(kNoScreenMessage));
  designer.exec();
}

Runner::Runner(RunSettings settings, QString programDir, Ui& ui)
    : s_(std::move(settings)), dir_(std::move(programDir)), ui_(ui) {}

int Runner::run() {
  // Bravilo, an outside helper of other installations, is not part of this system: not started.
  keepFreedMemoryForReuse();
  try {
    generate();
  } catch (const std::exception& e) {
    exit_ = ExitError;
    // Asked to end: what failed was cut short on purpose (the cancelled statement), nothing to tell.
    if (!pk::os::endRequested()) {
      ui_.beforeMessage();
      ui_.error(QString::fromUtf8(e.what()));
    }
  }
  for (const QString& c : QSqlDatabase::connectionNames())
    if (c.startsWith(QStringLiteral("printjob-"))) QSqlDatabase::removeDatabase(c);
  return exit_;
}

void Runner::generate() {
  const DbSettings cfg = readDbSettings(dir_);
  // Opened like every other program's connection, so they can share an embedded database file. The
  // database name already holds the server, joined as Config.ini says.
  pk::data::ConnectionParams params;
  params.database = cfg.databaseName;
  params.user = cfg.user;
  params.password = cfg.password;
  QSqlDatabase db =
      pk::data::openConnection(params, QStringLiteral("printjob-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
  // Every statement of the run, the designer's previews among them, in one transaction that is
  // never committed: a report leaves the database as it found it.
  const pk::data::UncommittedTransaction readOnly(db);

  ReportJob job(db, s_);
  job.createDatasets();
  job.loadFilters();
  if (job.datasetCount() == 0) {
    // The file it is about, and whether it is there at all (a name mistyped in the caller).
    const QString file = QDir::toNativeSeparators(s_.definitionPath);
    ui_.beforeMessage();
    ui_.error(QString::fromUtf8(kNoDatasetMessage) +
              (QFileInfo::exists(s_.definitionPath)
                   ? QStringLiteral(" O arquivo do relatório \"%1\" não define nenhum conjunto de dados executado.").arg(file)
                   : QStringLiteral(" O arquivo do relatório \"%1\" não foi encontrado.").arg(file)));
    exit_ = ExitError;
    return;
  }
  job.openDatasets();
  stopWhenAskedToEnd();

  auto prepared = [&](Report& r) {
    r.loadFromFile(job.templatePath());
    registerScriptFunctions(r);
    job.setReportVariables(r);
    job.bindSources(r);
    job.streamSources(&r);
    r.prepare();
    stopWhenAskedToEnd();
  };
  const QString preview = dir_ + QStringLiteral("/ReportPreview");
  const pk::report::PdfInfo pdfInfo{{}, QStringLiteral("Pelruk"), QStringLiteral("Relatório"),
                                    QString::fromUtf8(kCreator)};

  switch (s_.mode) {
    case Mode::Designer: {
      // The designer works on the template with the run's data: its pickers list the data sets'
      // fields and the variables, and its preview lays the template out as a run would.
      pk::designer::DesignerData data;
      data.sources = job.sources();
      data.setUp = [&](Report& r) {
        registerScriptFunctions(r);
        job.setReportVariables(r);
        job.bindSources(r);
      };
      ui_.design(job.templatePath(), std::move(data));
      return;
    }
    case Mode::Spreadsheet: {
      QDir().mkpath(preview);
      QString name = safeFileName(job.title());
      QString path = preview + u'/' + (name.isEmpty() ? timeStamp() : name + u'-' + timeStamp()) + QStringLiteral(".xlsx");
      job.streamSources();
      pk::report::exportXlsx(*job.mainSource(), job.title(), path);
      ui_.openDocument(path);
      return;
    }
    case Mode::DelimitedText: {
      QString path = s_.outputName;
      if (path.isEmpty()) {
        path = ui_.askSaveFile(QStringLiteral("Arquivo CSV (*.csv);;Arquivo de Texto (*.txt)"), QStringLiteral("csv"));
        if (path.isEmpty()) return;  // cancelled: no file, no message
      }
      job.streamSources();
      pk::report::exportDelimited(*job.mainSource(), u';', path, s_.header);
      if (s_.header) ui_.info(QStringLiteral("Arquivo gerado com sucesso."));
      return;
    }
    case Mode::PdfForEmail: {
      clearFolder(preview);
      Report r;
      prepared(r);
      pdfPath_ = s_.outputName;
      if (pdfPath_.isEmpty()) pdfPath_ = preview + u'/' + timeStamp() + QStringLiteral(".pdf");
      r.exportPdf(pdfPath_, pdfInfo);
      return;
    }
    case Mode::Plain: {
      clearFolder(preview);
      Report r;
      prepared(r);
      if (s_.print) {
        ui_.print(r);
        return;
      }
      pdfPath_ = plainPdfPath(s_.outputName, preview);
      QDir().mkpath(QFileInfo(pdfPath_).absolutePath());
      r.exportPdf(pdfPath_, pdfInfo);
      if (s_.openFlag == u"1") ui_.openDocument(pdfPath_);
      return;
    }
  }
}

}  // namespace printjob
