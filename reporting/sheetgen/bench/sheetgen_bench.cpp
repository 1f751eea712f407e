// The grid printer's whole run over 300,000 rows of the client list as its window hands them over
// (its sixteen grid columns, their widths and masks): the data file read, the columns measured, the
// pages prepared and the PDF written, under the company heading read from a real database.
// Two lists: short values, every row on one line (the work is then the same whatever the printer
// does with a value longer than its column), and every value as long as its database column holds,
// so that every row takes several lines.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "pk/data/connection.h"
#include "pk/data/dataset.h"
#include "pk/dataconn/connutils.h"
#include "pk/db/testdb.h"
#include "runner.h"
#include "shared/UViz_Master.h"

namespace {

struct QuietUi : sheetgen::Ui {
  void error(const QString& m) override { fprintf(stderr, "%s\n", m.toUtf8().constData()); }
  void openDocument(const QString&) override {}
};

// The client list's grid (custbook): field, caption, pixels, size of its database column, edit mask.
struct Column {
  const char* field;
  const char* caption;
  int pixels;
  int size;  // 0: an integer
  const char* mask;
};
const Column kColumns[] = {
    {"CD_CLI", "Código", 80, 0, ""},           {"NM_CLI", "Nome/Razão Social", 300, 100, ""},
    {"NM_FNT", "Nome Fantasia", 300, 50, ""},  {"NM_CNT", "Contato", 300, 50, ""},
    {"NR_CPF", "CPF/CNPJ", 150, 20, ""},       {"NR_IDE", "RG./Insc. Estadual", 150, 20, ""},
    {"NM_RUA", "Endereço", 300, 200, ""},      {"NR_CSA", "Número", 70, 0, ""},
    {"NM_CPL", "Complemento", 80, 10, ""},     {"NM_BAI", "Bairro", 200, 50, ""},
    {"NM_CID", "Cidade", 200, 50, ""},         {"NM_EST", "Estado", 40, 2, ""},
    {"NR_CEP", "CEP", 85, 8, "!99999-999;0; "}, {"NR_TEL", "Telefone 1", 100, 15, "(99)c9999-9999;0; "},
    {"NR_FAX", "Telefone 2", 100, 15, "(99)c9999-9999;0; "}, {"TX_EML", "Email", 300, 100, ""}};

QString filled(const QString& start, int size) {
  QString t = start;
  while (t.size() < size) t += QStringLiteral(" ASSISTÊNCIA TÉCNICA ELETRÔNICA");
  return t.left(size);
}

QVariant valueOf(const Column& c, int row, bool full) {
  const QString f = QString::fromLatin1(c.field);
  if (c.size == 0) return f == u"CD_CLI" ? row + 1 : 100 + row % 2000;
  if (f == u"NR_CPF") return QStringLiteral("%1").arg(10000000000LL + row, 14, 10, QLatin1Char('0'));
  if (f == u"NR_CEP") return QStringLiteral("8%1").arg(row % 10000000, 7, 10, QLatin1Char('0'));
  if (f == u"NR_TEL" || f == u"NR_FAX") return QStringLiteral("419%1").arg(row % 100000000, 8, 10, QLatin1Char('0'));
  if (f == u"NM_EST") return QStringLiteral("PR");
  if (f == u"TX_EML") {
    const QString mail = QStringLiteral("c%1@ex.com").arg(row);
    return full ? QString(c.size - mail.size(), u'x') + mail : mail;
  }
  const QString start = QStringLiteral("%1 %2").arg(QString::fromLatin1(c.field).mid(3), row);
  return full ? filled(start, c.size) : filled(start, std::min(c.size, 12));
}

// The program folder, one for the run (the embedded engine is set up for the first folder a process
// connects from): the grid printer's templates and the connection to a copy of the demo database.
struct Folder {
  QTemporaryDir dir;
  QString error;
  Folder() {
    pk::db::ensureApplication();
    QDir().mkpath(dir.filePath("Reports"));
    const QString dist = QCoreApplication::applicationDirPath() + QStringLiteral("/../dist/Reports/");
    for (const char* t : {"sheetgen_ret.fr3", "sheetgen_pai.fr3"})
      if (!QFile::copy(dist + t, dir.filePath(QStringLiteral("Reports/")) + t)) error = QStringLiteral("no template %1").arg(t);
    const QString db = dir.filePath(QStringLiteral("TEST.FDB"));
    try {
      if (!pk::db::copyDatabaseFile(pk::db::templateDatabase(true), db)) error = QStringLiteral("no database");
      QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
      return;
    }
    const pk::data::ConnectionParams p;
    pk::dataconn::saveConnection(dir.path(), p.host, db, p.user, p.password, {});
    // Held for the whole run: the engine stays up between the printer's runs, each of which
    // closes its own connection.
    pk::data::ConnectionParams held = p;
    held.database = db;
    pk::data::openConnection(held, QStringLiteral("bench-held"));
  }
  // The hand-over of `rows` clients.
  void handOver(int rows, bool full) {
    std::vector<pk::data::Field> fields;
    QString layout = QStringLiteral("[INFORMATION]\nName=Cadastro de Clientes\nModel=1\nCount=%1\n").arg(std::size(kColumns));
    int nn = 0;
    for (const Column& c : kColumns) {
      pk::data::Field f;
      f.name = QString::fromLatin1(c.field);
      f.type = c.size ? QMetaType::QString : QMetaType::Int;
      f.size = c.size;
      f.editMask = QString::fromLatin1(c.mask);
      fields.push_back(f);
      layout += QStringLiteral("[FIELD_%1]\nFieldName=%2\nDisplayLabel=%3\n").arg(nn++, 2, 10, QLatin1Char('0')).arg(f.name, QString::fromUtf8(c.caption));
      if (c.size) layout += QStringLiteral("DisplayWidth=%1\n").arg(shared::GridColumnChars(QApplication::font(), c.pixels));
      else layout += QStringLiteral("DisplayFormat=%1\n").arg(f.name == u"CD_CLI" ? "00000000" : "");
      if (*c.mask) layout += QStringLiteral("EditMask=%1\n").arg(f.editMask);
      layout += QStringLiteral("Visible=1\n");
    }
    pk::data::StorageWriter out(fields, rows);
    QVariantList values;
    for (int row = 0; row < rows; ++row) {
      values.clear();
      for (const Column& c : kColumns) values << valueOf(c, row, full);
      out.addRow(values);
    }
    QFile data(dir.filePath(QStringLiteral("repvw.dat")));
    if (!data.open(QIODevice::WriteOnly) || data.write(out.take()) < 0) error = QStringLiteral("repvw.dat not written");
    QFile ini(dir.filePath(QStringLiteral("repvwi.dat")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(layout.toUtf8()) < 0) error = QStringLiteral("repvwi.dat not written");
  }
};

void BM_GridPrinter(benchmark::State& state) {
  const int rows = int(state.range(0));
  static Folder folder;
  if (folder.error.isEmpty()) folder.handOver(rows, state.range(1) != 0);
  if (!folder.error.isEmpty()) {
    state.SkipWithError(folder.error.toUtf8().constData());
    return;
  }
  QuietUi ui;
  QString pdf;
  for (auto _ : state) {
    sheetgen::Runner r(folder.dir.path(), 1, ui);
    if (r.run() != sheetgen::ExitOk) state.SkipWithError("the run failed");
    pdf = r.pdfPath();
  }
  state.counters["pdf_MiB"] = double(QFileInfo(pdf).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_GridPrinter)->ArgNames({"rows", "full"})->Args({300000, 0})->Args({300000, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
