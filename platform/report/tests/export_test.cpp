#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "pdftext.h"
#include "pk/report/export.h"
#include "pk/report/report.h"

using namespace pk::report;

TEST(ReportExport, DelimitedTextFollowsTheFieldKinds) {
  QTemporaryDir dir;
  MemoryTable t;
  t.addField({"CODIGO", "Código", FieldKind::Integer});
  t.addField({"VALOR", {}, FieldKind::Float});
  t.addField({"NOME", {}, FieldKind::Text});
  t.addField({"ID64", {}, FieldKind::LargeInt});
  t.addField({"DIA", {}, FieldKind::Date});
  t.appendRow({1, 1234.5, "a;b", qlonglong(7), QDate(2024, 2, 3)});
  t.appendRow({2, QVariant(), "Ação", qlonglong(-1234567), QVariant()});
  QString path = dir.filePath("out.csv");
  exportDelimited(t, ';', path, true);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray bytes = f.readAll();
  // Windows-1252: "ó" is the single byte 0xF3; lines end CR LF.
  EXPECT_EQ(bytes,
            QByteArray("//C\xF3" "digo ;VALOR ;NOME ;ID64 ;DIA ;\r\n"
                       "1;1.234,50;a b;7,00;03/02/2024\r\n"
                       "2;;A\xE7\xE3o;-1.234.567,00;\r\n"));
  exportDelimited(t, ';', path, false);
  QFile g(path);
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  EXPECT_TRUE(g.readAll().startsWith("1;1.234,50;"));
  EXPECT_THROW(exportDelimited(t, ';', "/nonexistent/dir/x.csv", true), ReportError);
}

namespace {

// A source whose rows never end (a statement that keeps returning rows).
class Endless : public DataSource {
 public:
  int fieldCount() const override { return 1; }
  FieldInfo field(int) const override { return {"LINHA", {}, FieldKind::Text}; }
  void first() override {}
  void next() override {}
  bool eof() const override { return false; }
  QVariant value(int) const override { return QStringLiteral("uma linha de texto qualquer"); }
};

}  // namespace

// One run's output is bounded: past the bound the run ends with the reason and leaves no file.
TEST(ReportExport, DelimitedTextStopsAtItsBound) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sem-fim.csv");
  Endless endless;
  try {
    exportDelimited(endless, ';', path, true, pk::format::defaultFormatSettings(), 3 * 1024 * 1024);
    FAIL() << "no bound";
  } catch (const ReportError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("passou de 3 MB"))) << e.what();
  }
  EXPECT_FALSE(QFile::exists(path));
}

TEST(ReportExport, SpreadsheetLayoutReadsBack) {
  QTemporaryDir dir;
  MemoryTable t;
  for (int c = 1; c <= 60; ++c)
    t.addField({QStringLiteral("F%1").arg(c), {}, c == 1 ? FieldKind::Date : c == 2 ? FieldKind::Float : FieldKind::Text,
                c == 3 ? 300 : 12});
  QVariantList r1{QDateTime(QDate(2024, 2, 3), QTime(0, 0)), 12.5, "texto"};
  QVariantList r2{QDateTime(QDate(2024, 2, 3), QTime(10, 0)), 3, "outro"};
  t.appendRow(r1);
  t.appendRow(r2);
  QString path = dir.filePath("p.xlsx");
  exportXlsx(t, "Vendas do mês", path);
  using pk::report::testing::zipEntry;
  QString sheet = zipEntry(path, "xl/worksheets/sheet1.xml");
  QString strings = zipEntry(path, "xl/sharedStrings.xml");
  QString styles = zipEntry(path, "xl/styles.xml");
  ASSERT_FALSE(sheet.isEmpty());
  EXPECT_TRUE(strings.contains("Vendas do mês"));
  EXPECT_TRUE(strings.contains("F60"));
  EXPECT_TRUE(styles.contains("dd/mm/yyyy hh:mm:ss"));
  EXPECT_TRUE(styles.contains("formatCode=\"dd/mm/yyyy\""));
  EXPECT_TRUE(sheet.contains("<c r=\"A4\" s=\"")) << "date cell in row 4";
  EXPECT_TRUE(sheet.contains("<v>45325</v>"));            // 2024-02-03 as a serial day
  EXPECT_TRUE(sheet.contains("<v>45325.416666666664</v>") || sheet.contains("<v>45325.41666666666"));
  EXPECT_TRUE(sheet.contains("<c r=\"B4\"><v>12.5</v>"));
  EXPECT_TRUE(sheet.contains("width=\"255.7109375\"") || sheet.contains("width=\"255"));  // 300 capped
  EXPECT_TRUE(sheet.contains("<col min=\"60\" max=\"60\""));  // column BH has its width
  EXPECT_THROW(exportXlsx(t, "x", "/nonexistent/dir/x.xlsx"), ReportError);
}

TEST(ReportExport, SpreadsheetColumnNames) {
  std::pair<int, const char*> cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {60, "BH"}, {702, "ZZ"}, {703, "AAA"}};
  for (auto& [n, name] : cases) EXPECT_EQ(excelColumnName(n).toStdString(), name) << n;
}
