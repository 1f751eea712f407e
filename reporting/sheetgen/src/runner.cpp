#include "runner.h"

#include <cstdio>
#include <stdexcept>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

#include "gridlines.h"
#include "pk/data/dataset.h"
#include "pk/dataconn/DMConnection.h"
#include "pk/dataconn/connutils.h"
#include "pk/ini.h"
#include "pk/process.h"
#include "pk/reportpreview.h"
#include "pk/reportrun.h"
#include "pk/format.h"
#include "pk/report/report.h"
#include "pk/report/template.h"
#include "vx/switches.h"

namespace sheetgen {

using pk::reportrun::clearFolder;
using pk::reportrun::headless;
using pk::reportrun::showMessage;

namespace {

// Report variables are engine expressions: a text is a quoted literal.
QString quoted(QString text) {
  text.replace(u'\'', QStringLiteral("''"));
  return u'\'' + text + u'\'';
}

// The company heading: every column of the company's EMITENTE row and the name of its city, with
// the responsible person and the street number also under the names the templates use.
const char* kCompanySql =
    "SELECT E.*, E.NM_RES AS NM_RSP, E.NR_IMO AS NR_NRO, C.NM_CID FROM EMITENTE E "
    "LEFT JOIN CIDADES C ON C.CD_CID = E.CD_CID WHERE E.CD_EMP = :CD_EMP";

}  // namespace

QString CompanyText(const QString& column, const QString& text) {
  // The CPF or CNPJ, phone numbers and CEP with the masks the rest of the system shows them with.
  return pk::format::maskedNumber(column, text);
}

namespace {

// Loads the page's template; a line wider than the page gets a smaller fixed-width font (the
// header's and the lines' memos) so that every column fits the page's width.
void loadTemplate(pk::report::Report& report, const QString& path, double fontScale) {
  if (fontScale >= 1.0) {
    report.loadFromFile(path);
    return;
  }
  QString xml = pk::report::readTemplateText(path);
  static const QRegularExpression fixedFont(
      QStringLiteral("(<Memo\\b[^>]*\\bfont=\"DejaVu Sans Mono\"[^>]*\\bfontSize=\")([0-9.]+)(\")"));
  QString out;
  qsizetype at = 0;
  for (auto it = fixedFont.globalMatch(xml); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const double size = m.captured(2).toDouble() * fontScale;
    out += xml.mid(at, m.capturedStart(2) - at) + QString::number(size, 'f', 2);
    at = m.capturedEnd(2);
  }
  out += xml.mid(at);
  report.loadFromString(out, QFileInfo(path).absolutePath());
}

}  // namespace

void DesktopUi::error(const QString& m) { showMessage(QMessageBox::Critical, QStringLiteral("Erro"), m); }

void DesktopUi::openDocument(const QString& path) { pk::reportrun::showDocument(path); }

bool parseCommandLine(const QStringList& args, int* company) {
  if (args.isEmpty() || args[0] != QLatin1String(vx::switches::kSheetgen)) return false;
  const QString text = args.value(1);
  bool ok = false;
  const int code = text.trimmed().toInt(&ok);
  if (!ok) throw std::runtime_error(("'" + text + "' is not a valid integer value").toStdString());
  *company = code;
  return true;
}

Runner::Runner(QString programDir, int company, Ui& ui) : dir_(std::move(programDir)), company_(company), ui_(ui) {}

int Runner::run() {
  try {
    generate();
    return ExitOk;
  } catch (const std::exception& e) {
    ui_.error(QString::fromUtf8(e.what()));
    return ExitError;
  }
}

void Runner::generate() {
  // The list window's rows and its column layout.
  const QString dataPath = dir_ + u'/' + QLatin1String(kDataFile);
  if (!QFile::exists(dataPath))
    throw std::runtime_error(QStringLiteral("Arquivo de dados da listagem não encontrado: %1").arg(dataPath).toStdString());
  pk::data::DataSet data;
  data.loadFromFile(dataPath);
  // A missing layout file reads as no columns: an empty report.
  const pk::IniFile layout(pk::findFileNoCase(dir_.toStdString(), kLayoutFile));
  const GridLines grid(data, layout);

  pk::report::MemoryTable lines;
  lines.addField(pk::report::FieldInfo(QStringLiteral("LINHA"), {}, pk::report::FieldKind::Text, kLineFieldSize));
  for (const QString& l : grid.rowLines()) lines.appendRow({l});

  const QString preview = dir_ + QStringLiteral("/ReportPreview");
  clearFolder(preview);

  pk::report::Report report;
  loadTemplate(report, dir_ + QStringLiteral("/Reports/") + grid.model().templateName, grid.model().fontScale);
  report.clearVariables();

  // The connection reads Config.ini just before it connects, as the interactive system's does.
  pk::dataconn::TFDConnection connection(QStringLiteral("sheetgen-%1").arg(QCoreApplication::applicationPid()));
  connection.BeforeConnect = [this](pk::dataconn::TFDConnection& c) {
    pk::dataconn::LoadedConnection loaded = pk::dataconn::loadConnection(dir_);
    c.Params = loaded.params;
    c.Tag = loaded.tag;
  };
  connection.Open();
  {
    pk::data::DataSet company(connection.Database());
    company.setSql(QString::fromLatin1(kCompanySql));
    company.setParam(QStringLiteral("CD_EMP"), company_);
    company.open();
    const bool found = !company.isEmpty();
    for (int i = 0; i < company.fieldCount(); ++i) {
      const pk::data::Field& f = company.fields()[std::size_t(i)];
      if (f.type == QMetaType::QByteArray) continue;  // the logo
      const QVariant v = found ? company.value(i) : QVariant();
      report.setVariable(f.name, quoted(v.isNull() ? QString() : CompanyText(f.name, pk::format::formatValue(v, {}))));
    }
  }
  connection.Close();
  report.setVariable(QStringLiteral("CABECALHO"), quoted(grid.headerLine()));
  report.setVariable(QStringLiteral("NOME_RELATORIO"), quoted(grid.title()));
  report.addDataSource(QStringLiteral("Registros"), &lines);

  report.prepare();
  pdfPath_ = preview + u'/' + QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss")) +
             QStringLiteral(".pdf");
  report.exportPdf(pdfPath_, {grid.title(), QStringLiteral("Pelruk"), QStringLiteral("Listagem"),
                              QStringLiteral("Pelruk - Sistema de Gestão")});
  ui_.openDocument(pdfPath_);
}

}  // namespace sheetgen
