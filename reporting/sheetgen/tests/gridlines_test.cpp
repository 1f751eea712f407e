// The grid printer's column widths, pieces, cuts and page fitting over an in-memory data set.
#include <gtest/gtest.h>

#include <QDate>

#include <functional>

#include "gridlines.h"
#include "pk/data/dataset.h"
#include "pk/ini.h"

using namespace sheetgen;

namespace {

pk::data::Field field(const char* name, QMetaType::Type type, int size = 0) {
  pk::data::Field f;
  f.name = QString::fromLatin1(name);
  f.type = type;
  f.size = size;
  return f;
}

// A layout text: [INFORMATION] and one FIELD_nn section per entry ("Key=Value" lines).
pk::IniFile layout(int model, const QStringList& entries) {
  QString text = QStringLiteral("[INFORMATION]\nName=Clientes\nModel=%1\nCount=%2\n").arg(model).arg(entries.size());
  for (int i = 0; i < entries.size(); ++i)
    text += QStringLiteral("[FIELD_%1]\n").arg(i, 2, 10, QLatin1Char('0')) + entries[i] + u'\n';
  return pk::IniFile::fromText(text.toStdString());
}

// What goes wrong with the lines of a row (or the header) laid out by `g`: on every line each
// visible column's piece stays inside its column (the two blanks after it are blanks), and the
// pieces of each column, top to bottom, hold its text whole (blanks aside). Empty: all well.
QString checkColumns(const GridLines& g, const QStringList& lines, const QStringList& texts) {
  QStringList wrong;
  auto noBlanks = [](QString t) { return t.remove(u' '); };
  int start = 0, k = 0;
  for (const Column& c : g.columns()) {
    if (!c.visible) continue;
    QString shown;
    for (const QString& line : lines) {
      if (line.size() != lines[0].size()) wrong << "lines of different lengths";
      shown += line.mid(start, c.width);
      if (line.mid(start + c.width, 2).trimmed().size() > 0) wrong << QStringLiteral("column %1 runs over its edge: \"%2\"").arg(c.caption, line);
    }
    if (noBlanks(shown) != noBlanks(texts.value(k)))
      wrong << QStringLiteral("column %1 shows \"%2\" of \"%3\"").arg(c.caption, shown.simplified(), texts.value(k));
    start += c.width + 2;
    ++k;
  }
  return wrong.join(u'\n');
}

}  // namespace

TEST(GridLines, ColumnWidthsAndPiecesByFieldClass) {
  pk::data::DataSet ds;
  ds.createTable({field("CD_CLI", QMetaType::Int), field("NR_VLR", QMetaType::Double),
                  field("NM_CLI", QMetaType::QString, 100), field("NR_CPF", QMetaType::QString, 11),
                  field("DT_CAD", QMetaType::QDate), field("DT_LONGA", QMetaType::QDate)});
  ds.append();
  ds.setValue("CD_CLI", 12345);
  ds.setValue("NR_VLR", 1234.5);
  ds.setValue("NM_CLI", QString(60, u'x') + QStringLiteral("FIM"));
  ds.setValue("NR_CPF", QStringLiteral("52998224725"));
  ds.setValue("DT_CAD", QDate(2024, 3, 5));
  ds.setValue("DT_LONGA", QDate(2024, 3, 5));
  ds.post();

  GridLines g(ds, layout(1, {
      "FieldName=CD_CLI\nDisplayLabel=Cód\nDisplayFormat=\nVisible=1",
      "FieldName=NR_VLR\nDisplayLabel=Valor total geral\nDisplayFormat=#,##0.00\nVisible=1",
      "FieldName=NM_CLI\nDisplayLabel= Nome \nDisplayWidth=80\nVisible=1",
      "FieldName=NR_CPF\nDisplayLabel=CPF\nDisplayWidth=11\nEditMask=999.999.999-99;0;_\nVisible=1",
      "FieldName=DT_CAD\nDisplayLabel=Cadastro\nVisible=1",
      "FieldName=DT_LONGA\nDisplayLabel=Data do primeiro cadastro\nDisplayFormat=dd/mm/yy\nVisible=1",
  }));
  ASSERT_EQ(g.columns().size(), 6u);
  struct Expect {
    int width;
    QString caption;
  };
  // The name's column takes the room the landscape page leaves (165 characters, 134 used) up to its
  // longest value: 50 from its layout, 63 for the value.
  const Expect want[] = {{8, "Cód"}, {17, "Valor total geral"}, {63, "Nome"}, {14, "CPF"},
                         {10, "Cadastro"}, {25, "Data do primeiro cadastro"}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(g.columns()[std::size_t(i)].width, want[i].width) << i;
    EXPECT_EQ(g.columns()[std::size_t(i)].caption, want[i].caption) << i;  // trimmed
  }
  EXPECT_EQ(g.columns()[2].displayWidth, 63);  // the width becomes the field's display width
  EXPECT_EQ(g.model().templateName, "sheetgen_pai.fr3");
  EXPECT_DOUBLE_EQ(g.model().fontScale, 1.0);

  ASSERT_EQ(g.headerLines().size(), 1);
  EXPECT_TRUE(g.headerLines()[0].startsWith(QStringLiteral("Cód       Valor total geral  Nome") + QString(59, u' ') + "  CPF"))
      << g.headerLines()[0].toStdString();
  QString expected = QStringLiteral("12345     ");                    // integer: padded right, then two blanks
  expected += QStringLiteral("         1.234,50  ");                 // number: right-aligned in 17
  expected += QString(60, u'x') + QStringLiteral("FIM  ");           // text: whole
  expected += QStringLiteral("529.982.247-25  ");                    // shown through the mask
  expected += QStringLiteral("05/03/2024  ");                        // short date
  expected += QStringLiteral("05/03/24") + QString(17, u' ') + QStringLiteral("  ");
  EXPECT_EQ(g.rowLines(0), QStringList{expected});
  EXPECT_EQ(g.rowText(0), expected);
}

// A number is never broken: its column is as wide as its longest value, so the columns after it stay
// in line with their headings.
TEST(GridLines, NumbersWithoutFormatAndColumnsAsWideAsTheirLongestNumber) {
  pk::data::DataSet ds;
  ds.createTable({field("QT", QMetaType::Double), field("CD", QMetaType::Int), field("BIG", QMetaType::LongLong)});
  ds.append();
  ds.setValue("QT", 12345678901234.5);
  ds.setValue("CD", 123456789);
  ds.setValue("BIG", 7);
  ds.post();
  GridLines g(ds, layout(0, {"FieldName=QT\nDisplayLabel=Qtd", "FieldName=CD\nDisplayLabel=C", "FieldName=BIG\nDisplayLabel=B"}));
  EXPECT_EQ(g.columns()[0].displayFormat, "0.00");
  EXPECT_EQ(g.columns()[0].width, 17);  // 14, and the value's 17
  EXPECT_EQ(g.columns()[1].width, 9);   // 8, and the value's 9
  EXPECT_EQ(g.columns()[2].width, 14);  // a 64-bit integer is "any other number"
  EXPECT_EQ(g.headerLines(), QStringList{QString(14, u' ') + "Qtd  C          " + QString(13, u' ') + "B  "});
  EXPECT_EQ(g.rowLines(0), QStringList{QStringLiteral("12345678901234,50  123456789  ") + QString(10, u' ') + "7,00  "});
}

TEST(GridLines, LayoutEntriesGiveTheOrderAndHiddenFieldsStayOut) {
  pk::data::DataSet ds;
  ds.createTable({field("A", QMetaType::QString, 5), field("B", QMetaType::QString, 5),
                  field("C", QMetaType::QString, 5), field("D", QMetaType::QString, 5)});
  ds.append();
  for (const char* f : {"A", "B", "C", "D"}) ds.setValue(f, QString::fromLatin1(f).toLower());
  ds.post();
  GridLines g(ds, layout(0, {"FieldName=c\nDisplayLabel=Cc\nDisplayWidth=2", "FieldName=A\nDisplayWidth=2",
                             "FieldName=B\nDisplayWidth=2\nVisible=0"}));
  EXPECT_EQ(g.headerLines(), QStringList{"Cc  A   "});  // no caption: the field's name; D has no entry
  EXPECT_EQ(g.rowLines(0), QStringList{"c   a   "});
  EXPECT_EQ(g.title(), "Clientes");

  EXPECT_THROW(GridLines(ds, layout(0, {"FieldName=X"})), std::runtime_error);
  // No layout at all: no columns, an empty report.
  GridLines none(ds, pk::IniFile());
  EXPECT_EQ(none.headerLines(), QStringList{""});
  EXPECT_EQ(none.title(), "Q&Z Parvel");
  EXPECT_EQ(none.model().lineLimit, 126);
  EXPECT_EQ(none.model().templateName, "sheetgen_ret.fr3");
}

// No column is left out or cut at the margin: the page fits the whole line (landscape when portrait
// is too narrow, a smaller fixed-width font when landscape is too).
TEST(GridLines, EveryVisibleColumnPrintsAndThePageFitsTheLine) {
  pk::data::DataSet ds;
  ds.createTable({field("A", QMetaType::QString, 60), field("B", QMetaType::QString, 60),
                  field("C", QMetaType::QString, 60), field("D", QMetaType::QString, 60)});
  for (int r = 0; r < 2; ++r) {
    ds.append();
    for (const char* f : {"A", "B", "C", "D"}) ds.setValue(f, QString(58, QChar(u'0' + r)));
    ds.post();
  }
  const QStringList cols = {"FieldName=A\nDisplayWidth=50\nDisplayLabel=" + QString(58, u'a'),
                            "FieldName=B\nDisplayWidth=50\nDisplayLabel=" + QString(58, u'b'),
                            "FieldName=C\nDisplayWidth=50\nDisplayLabel=" + QString(58, u'c'),
                            "FieldName=D\nDisplayWidth=50\nDisplayLabel=" + QString(58, u'd')};
  struct Case {
    int model, columns;
    const char* templateName;
    double scale;
  } cases[] = {
      {0, 2, "sheetgen_ret.fr3", 1.0},            // 118 characters fit portrait (126)
      {1, 2, "sheetgen_pai.fr3", 1.0},            // landscape asked for
      {0, 3, "sheetgen_pai.fr3", 165.0 / 178.0},  // 178: landscape, smaller font
      {0, 4, "sheetgen_pai.fr3", 165.0 / 238.0},  // 238: landscape, smaller font
  };
  for (const Case& c : cases) {
    GridLines g(ds, layout(c.model, cols.mid(0, c.columns)));
    const int length = c.columns * 60 - 2;
    ASSERT_EQ(g.headerLines().size(), 1);
    EXPECT_EQ(g.headerLines()[0].size(), length + 2) << c.model << "/" << c.columns;
    EXPECT_EQ(g.model().templateName, c.templateName) << c.model << "/" << c.columns;
    EXPECT_DOUBLE_EQ(g.model().fontScale, c.scale) << c.model << "/" << c.columns;
    EXPECT_EQ(g.rowLines(1), QStringList{(QString(58, u'1') + "  ").repeated(c.columns)});
  }
  EXPECT_EQ(fitPage(0, 126).templateName, "sheetgen_ret.fr3");
  EXPECT_EQ(fitPage(0, 127).templateName, "sheetgen_pai.fr3");  // landscape holds it as it is
  EXPECT_DOUBLE_EQ(fitPage(0, 127).fontScale, 1.0);
  EXPECT_DOUBLE_EQ(fitPage(1, 165).fontScale, 1.0);
  EXPECT_DOUBLE_EQ(fitPage(1, 330).fontScale, 0.5);
}

// The client list on A4 landscape: more text than a page holds. The text columns are narrowed (the
// widest first) so that every column, the last one too, is on the line at a readable size; a value
// longer than its column goes on over the row's next lines, inside its column.
TEST(GridLines, AWideListIsNarrowedAndItsLongValuesGoOnBelowInTheirColumns) {
  struct Col {
    const char* name;
    const char* label;
    int width;
  };
  const Col cols[] = {{"NM_CLI", "Nome", 50},       {"NM_FNT", "Nome Fantasia", 50}, {"NR_CPF", "CPF/CNPJ", 18},
                      {"NM_RUA", "Endereço", 50},   {"NM_BAI", "Bairro", 30},        {"NM_CID", "Cidade", 30},
                      {"NM_EST", "UF", 2},          {"NR_CEP", "CEP", 9},            {"NR_TEL", "Telefone 1", 15},
                      {"NR_TEL2", "Telefone 2", 15}, {"NR_CEL", "Celular", 15},      {"NM_EML", "E-mail", 50}};
  std::vector<pk::data::Field> fields{field("CD_CLI", QMetaType::Int)};
  for (const Col& c : cols) fields.push_back(field(c.name, QMetaType::QString, 100));
  QStringList entries{"FieldName=CD_CLI\nDisplayLabel=Código"};
  for (const Col& c : cols)
    entries << QStringLiteral("FieldName=%1\nDisplayLabel=%2\nDisplayWidth=%3").arg(c.name, QString::fromUtf8(c.label)).arg(c.width);
  auto list = [&](const std::function<QString(const char* name)>& value, pk::data::DataSet& ds) {
    ds.createTable(fields);
    ds.append();
    ds.setValue("CD_CLI", 7);
    for (const Col& c : cols) ds.setValue(c.name, value(c.name));
    ds.post();
  };
  // Words and one long word (an e-mail address) of 100 characters in every column.
  auto longValue = [](const char* name) {
    const QString start = QString::fromLatin1(name).toLower();
    if (QByteArray(name) == "NM_EML") return start + QString(100 - start.size() - 12, u'x') + "@exemplo.com";
    QString t = start;
    while (t.size() < 100) t += QStringLiteral(" palavra");
    return t.left(100);
  };
  pk::data::DataSet ds;
  list(longValue, ds);
  GridLines g(ds, layout(1, entries));
  QStringList texts{"7"};
  for (const Col& c : cols) texts << longValue(c.name);

  const QStringList header = g.headerLines(), row = g.rowLines(0);
  ASSERT_EQ(header.size(), 1);  // every heading fits its column
  EXPECT_LE(header[0].size() - 2, kReadableLine);
  EXPECT_EQ(header[0].size(), row[0].size());  // the columns stay in line
  EXPECT_GE(g.model().fontScale, 0.65);
  EXPECT_EQ(g.model().templateName, "sheetgen_pai.fr3");
  EXPECT_GT(row.size(), 1);
  EXPECT_EQ(checkColumns(g, header, QStringList{"Código"} + [&] {
              QStringList l;
              for (const Col& c : cols) l << QString::fromUtf8(c.label);
              return l;
            }()).toStdString(), "");
  EXPECT_EQ(checkColumns(g, row, texts).toStdString(), "");
  // A text goes on after its last blank that fits, a word longer than the column at the column's edge.
  int start = 0;
  for (const Column& c : g.columns()) {
    if (c.caption == "Nome") {
      EXPECT_TRUE(row[0].mid(start, c.width).trimmed().endsWith(" palavra")) << row[0].toStdString();
      EXPECT_TRUE(row[1].mid(start).startsWith("palavra ")) << row[1].toStdString();
    }
    if (c.caption == "E-mail") {
      EXPECT_EQ(row[0].mid(start, c.width), longValue("NM_EML").left(c.width));
      EXPECT_EQ(row[1].mid(start, c.width), longValue("NM_EML").mid(c.width, c.width));
    }
    start += c.width + 2;
  }

  // Short values: the room no value uses goes first, so every value stays on the row's one line.
  pk::data::DataSet shortValues;
  list([](const char* name) { return QString::fromLatin1(name).toLower() + "@fim"; }, shortValues);
  GridLines fit(shortValues, layout(1, entries));
  EXPECT_LE(fit.headerLines()[0].size() - 2, kReadableLine);
  EXPECT_EQ(fit.rowLines(0).size(), 1);
  for (const Col& c : cols) {
    EXPECT_TRUE(fit.headerLines()[0].contains(QString::fromUtf8(c.label))) << c.label;
    EXPECT_TRUE(fit.rowLines(0)[0].contains(QString::fromLatin1(c.name).toLower() + "@fim ")) << c.name;
  }

  // Headings longer than the room: narrowed below them, they go on below too.
  QStringList longHeadings{"FieldName=CD_CLI\nDisplayLabel=Código"};
  for (const Col& c : cols)
    longHeadings << QStringLiteral("FieldName=%1\nDisplayLabel=%2 do cliente como está no cadastro\nDisplayWidth=50").arg(c.name, QString::fromUtf8(c.label));
  GridLines narrow(ds, layout(1, longHeadings));
  EXPECT_GT(narrow.headerLines().size(), 1);
  EXPECT_LE(narrow.headerLines()[0].size() - 2, kReadableLine);
  QStringList headings{"Código"};
  for (const Col& c : cols) headings << QString::fromUtf8(c.label) + " do cliente como está no cadastro";
  EXPECT_EQ(checkColumns(narrow, narrow.headerLines(), headings).toStdString(), "");
  EXPECT_EQ(checkColumns(narrow, narrow.rowLines(0), texts).toStdString(), "");
}

// A value longer than any line the page holds goes on over as many lines as it takes.
TEST(GridLines, AValueLongerThanThePageGoesOnOverSeveralLines) {
  pk::data::DataSet ds;
  ds.createTable({field("OBS", QMetaType::QString), field("N", QMetaType::Int)});
  const QString text = QStringLiteral("uma observação de várias palavras ").repeated(12).trimmed();  // 407 characters
  ds.append();
  ds.setValue("OBS", text);
  ds.setValue("N", 1);
  ds.post();
  GridLines g(ds, layout(0, {"FieldName=OBS\nDisplayLabel=Observações\nDisplayWidth=30", "FieldName=N\nDisplayLabel=N"}));
  // Portrait's 126 characters: the number's column and the observation's, widened to the rest.
  EXPECT_EQ(g.model().templateName, "sheetgen_ret.fr3");
  EXPECT_EQ(g.columns()[0].width, 126 - 8 - 2);
  const QStringList lines = g.rowLines(0);
  EXPECT_EQ(lines.size(), 4);
  EXPECT_EQ(checkColumns(g, lines, {text, "1"}).toStdString(), "");
  EXPECT_TRUE(lines[1].endsWith(QString(10, u' ')));  // the number's column blank below its line
}

TEST(GridLines, ARowLineIsCutTo300Characters) {
  pk::data::DataSet ds;
  ds.createTable({field("N", QMetaType::Double)});
  ds.append();
  ds.setValue("N", 7.0);
  ds.post();
  // A number is never cut to its column, whatever its display format makes of it.
  GridLines g(ds, layout(1, {"FieldName=N\nDisplayFormat=0'" + QString(320, u'x') + "'"}));
  ASSERT_EQ(g.rowLines(0).size(), 1);
  EXPECT_EQ(g.rowLines(0)[0].size(), 300);
  EXPECT_EQ(g.rowText(0).size(), 300);
}

TEST(GridLines, EditMasks) {
  struct Case {
    const char* mask;
    int length;
    const char* value;
    const char* shown;
  };
  const Case cases[] = {
      {"999.999.999-99;0;_", 14, "52998224725", "529.982.247-25"},
      {"999.999.999-99;1;_", 14, "529.982.247-25", "529.982.247-25"},
      {"(99)99999-9999", 14, "(41)98888-7777", "(41)98888-7777"},  // literals kept in the value
      {"!>LL;0;_", 2, "pr", "PR"},
      {"\\C\\E\\P 99999-999;0", 13, "80010000", "CEP 80010-000"},
      {"99999-999;0", 9, "800", "800  -   "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(maskLength(QString::fromLatin1(c.mask)), c.length) << c.mask;
    EXPECT_EQ(applyMask(QString::fromLatin1(c.mask), QString::fromLatin1(c.value)), QString::fromLatin1(c.shown)) << c.mask;
  }
}

// Telephones, CPF/CNPJ and CEP print as the windows show them: the number of digits picks the mask
// (a landline's ten digits are no mobile number's eleven), whatever mask the layout hands over; a
// mask with optional places takes the form that fits the value.
TEST(GridLines, NumbersTakeTheMaskTheirDigitsAskFor) {
  pk::data::DataSet ds;
  ds.createTable({field("NR_TEL", QMetaType::QString, 14), field("NR_FAX", QMetaType::QString, 14),
                  field("NR_CPF", QMetaType::QString, 18), field("NR_CEP", QMetaType::QString, 9),
                  field("NR_RAMAL", QMetaType::QString, 14)});
  struct Row {
    const char *tel, *fax, *cpf, *cep, *ramal;
  };
  const Row rows[] = {{"4132325555", "41988887777", "27186548000124", "81020000", "1932345678"},
                      {"1932345678", "", "52998224725", "80010000", "41988887777"}};
  for (const Row& r : rows) {
    ds.append();
    ds.setValue("NR_TEL", QString::fromLatin1(r.tel));
    ds.setValue("NR_FAX", QString::fromLatin1(r.fax));
    ds.setValue("NR_CPF", QString::fromLatin1(r.cpf));
    ds.setValue("NR_CEP", QString::fromLatin1(r.cep));
    ds.setValue("NR_RAMAL", QString::fromLatin1(r.ramal));
    ds.post();
  }
  const char* phoneMask = "EditMask=(99)c9999-9999;0; \nVisible=1";
  GridLines g(ds, layout(0, {QStringLiteral("FieldName=NR_TEL\nDisplayLabel=Telefone\n") + phoneMask,
                             QStringLiteral("FieldName=NR_FAX\nDisplayLabel=Celular\n") + phoneMask,
                             "FieldName=NR_CPF\nDisplayLabel=CPF/CNPJ\nEditMask=999.999.999-99;0;_\nVisible=1",
                             "FieldName=NR_CEP\nDisplayLabel=CEP\nEditMask=!99999-999;0; \nVisible=1",
                             QStringLiteral("FieldName=NR_RAMAL\nDisplayLabel=Outro\n") + phoneMask}));
  EXPECT_EQ(g.rowText(0).simplified(), "(41)3232-5555 (41)98888-7777 27.186.548/0001-24 81020-000 (19)3234-5678");
  EXPECT_EQ(g.rowText(1).simplified(), "(19)3234-5678 529.982.247-25 80010-000 (41)98888-7777");
}
