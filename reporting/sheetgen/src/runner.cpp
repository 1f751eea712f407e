#include "runner.h"

#include <algorithm>
#include <cmath>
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
#include "pk/readfile.h"
#include "pk/report/report.h"
#include "pk/report/template.h"
#include "shared/UViz_Master.h"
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
    // The engine draws at tenths of a point: rounded down, or the line would come out a little wider
    // than the page and its last characters would not print.
    const double size = std::floor(m.captured(2).toDouble() * fontScale * 10) / 10;
    out += xml.mid(at, m.capturedStart(2) - at) + QString::number(size, 'f', 1);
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

namespace {

// The rows' lines, each row's made when the report reaches it (none kept beside the data), telling
// how far the pages got. A row of several lines is one row of the line table, its lines one below
// the other: its band grows with them and moves to the next page whole.
class LineSource : public pk::report::DataSource {
 public:
  LineSource(const GridLines& grid, int rows, Ui& ui) : grid_(grid), rows_(rows), ui_(ui) {}
  int fieldCount() const override { return 1; }
  pk::report::FieldInfo field(int) const override {
    return pk::report::FieldInfo(QStringLiteral("LINHA"), {}, pk::report::FieldKind::Text, kLineFieldSize);
  }
  void first() override { moveTo(0); }
  void next() override { moveTo(row_ + 1); }
  bool eof() const override { return row_ >= rows_; }
  QVariant value(int) const override {
    if (eof()) return {};
    if (madeFor_ != row_) {
      line_ = grid_.rowText(row_);
      madeFor_ = row_;
    }
    return line_;
  }

 private:
  void moveTo(int row) {
    row_ = row;
    if (row_ % 500 == 0 || row_ == rows_)
      ui_.progress(QStringLiteral("Preparando as páginas: %1 de %2 registros.")
                       .arg(pk::format::countText(std::min(row_, rows_)), pk::format::countText(rows_)),
                   std::min(row_, rows_), rows_);
  }
  const GridLines& grid_;
  int rows_;
  Ui& ui_;
  int row_ = 0;
  mutable int madeFor_ = -1;
  mutable QString line_;
};

}  // namespace

void Runner::generate() {
  // The list window's rows and its column layout. The data file is read only as far as a hand-over
  // goes: a larger one (or a pipe, a device) is refused unread, naming it.
  const QString dataPath = dir_ + u'/' + QLatin1String(kDataFile);
  ui_.progress(QStringLiteral("Lendo os registros da lista..."), 0, 0);
  pk::FileBytes file = pk::readRegularFile(QFile::encodeName(dataPath).toStdString(), std::size_t(shared::kGridPrintMaxBytes));
  switch (file.status) {
    case pk::FileBytes::Status::Read: break;
    case pk::FileBytes::Status::Missing:
      throw std::runtime_error(QStringLiteral("Arquivo de dados da listagem não encontrado: %1").arg(dataPath).toStdString());
    case pk::FileBytes::Status::TooLarge:
      throw std::runtime_error(QStringLiteral("O arquivo de dados da listagem \"%1\" %2, mais do que uma listagem "
                                              "entregue para impressão pode ter: ele não foi lido.")
                                   .arg(dataPath, QString::fromStdString(file.reason))
                                   .toStdString());
    case pk::FileBytes::Status::Unreadable:
      throw std::runtime_error(QStringLiteral("O arquivo de dados da listagem \"%1\" não pôde ser lido (%2).")
                                   .arg(dataPath, QString::fromStdString(file.reason))
                                   .toStdString());
  }
  pk::data::DataSet data;
  try {
    // Read in place: every value is copied out of the bytes while they are read.
    data.loadFromBytes(QByteArray::fromRawData(file.bytes.data(), qsizetype(file.bytes.size())), [this](int row, int rows) {
      ui_.progress(QStringLiteral("Lendo os registros da lista: %1 de %2.")
                       .arg(pk::format::countText(row), pk::format::countText(rows)),
                   row, rows);
    });
  } catch (const pk::data::DataError& e) {
    throw std::runtime_error(QStringLiteral("O arquivo de dados da listagem \"%1\" não pôde ser lido: %2.")
                                 .arg(dataPath, QString::fromUtf8(e.what()))
                                 .toStdString());
  }
  std::string().swap(file.bytes);
  // A missing layout file reads as no columns: an empty report. One past the bound a layout can take
  // (or an endless system file linked there), or one that is there and cannot be read, is refused.
  const std::string layoutPath = pk::findFileNoCase(dir_.toStdString(), kLayoutFile);
  const pk::IniFile layout(layoutPath, std::string::npos, std::size_t(shared::kGridPrintLayoutMaxBytes));
  const QString layoutName = QString::fromStdString(layoutPath);
  if (!layout.unreadable().empty())
    throw std::runtime_error(QStringLiteral("O arquivo de colunas da listagem \"%1\" não pôde ser lido (%2).")
                                 .arg(layoutName, QString::fromStdString(layout.unreadable()))
                                 .toStdString());
  if (layout.cut())
    throw std::runtime_error(QStringLiteral("O arquivo de colunas da listagem \"%1\" passa de %2 MiB, mais do que as "
                                            "colunas de uma listagem podem ocupar: ele não foi lido.")
                                 .arg(layoutName, QString::number(shared::kGridPrintLayoutMaxBytes / (1024 * 1024)))
                                 .toStdString());
  const GridLines grid(data, layout, [this](int row, int rows) {
    ui_.progress(QStringLiteral("Medindo as colunas: %1 de %2 registros.")
                     .arg(pk::format::countText(row), pk::format::countText(rows)),
                 row, rows);
  });
  LineSource lines(grid, data.fetchedCount(), ui_);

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
  // A header of several lines goes as it stands (a variable's text with a line break is not read as
  // an expression).
  const QString header = grid.headerLines().join(u'\n');
  report.setVariable(QStringLiteral("CABECALHO"), header.contains(u'\n') ? header : quoted(header));
  report.setVariable(QStringLiteral("NOME_RELATORIO"), quoted(grid.title()));
  report.addDataSource(QStringLiteral("Registros"), &lines);

  report.prepare();
  report.setProgress([this](int page, int pages) {
    ui_.progress(QStringLiteral("Gravando o PDF: página %1 de %2.")
                     .arg(pk::format::countText(page), pk::format::countText(pages)),
                 page, pages);
  });
  pdfPath_ = preview + u'/' + QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss")) +
             QStringLiteral(".pdf");
  report.exportPdf(pdfPath_, {grid.title(), QStringLiteral("Pelruk"), QStringLiteral("Listagem"),
                              QStringLiteral("Pelruk - Sistema de Gestão")});
  ui_.openDocument(pdfPath_);
}

}  // namespace sheetgen
