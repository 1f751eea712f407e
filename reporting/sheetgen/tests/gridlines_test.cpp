// The grid printer's column widths, pieces, cuts and page fitting over an in-memory data set.
#include <gtest/gtest.h>

#include <QDate>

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
  const Expect want[] = {{8, "Cód"}, {17, "Valor total geral"}, {50, "Nome"}, {14, "CPF"},
                         {10, "Cadastro"}, {25, "Data do primeiro cadastro"}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(g.columns()[std::size_t(i)].width, want[i].width) << i;
    EXPECT_EQ(g.columns()[std::size_t(i)].caption, want[i].caption) << i;  // trimmed
  }
  EXPECT_EQ(g.columns()[2].displayWidth, 50);  // the width becomes the field's display width

  const QString header = g.headerLine();
  EXPECT_TRUE(header.startsWith(QStringLiteral("Cód       Valor total geral  Nome") + QString(46, u' ') + "  CPF"))
      << header.toStdString();
  const QString row = g.rowLine(0);
  QString expected = QStringLiteral("12345     ");                    // integer: padded right, then two blanks
  expected += QStringLiteral("         1.234,50  ");                 // number: right-aligned in 17
  expected += QString(49, u'x') + QStringLiteral("…  ");             // text: cut to 50, marked
  expected += QStringLiteral("529.982.247-25  ");                    // shown through the mask
  expected += QStringLiteral("05/03/2024  ");                        // short date
  expected += QStringLiteral("05/03/24") + QString(17, u' ') + QStringLiteral("  ");
  EXPECT_EQ(row, expected);
}

TEST(GridLines, NumbersWithoutFormatAndValuesLongerThanTheirColumn) {
  pk::data::DataSet ds;
  ds.createTable({field("QT", QMetaType::Double), field("CD", QMetaType::Int), field("BIG", QMetaType::LongLong)});
  ds.append();
  ds.setValue("QT", 12345678901234.5);
  ds.setValue("CD", 123456789);
  ds.setValue("BIG", 7);
  ds.post();
  GridLines g(ds, layout(0, {"FieldName=QT\nDisplayLabel=Qtd", "FieldName=CD\nDisplayLabel=C", "FieldName=BIG\nDisplayLabel=B"}));
  EXPECT_EQ(g.columns()[0].displayFormat, "0.00");
  EXPECT_EQ(g.columns()[1].width, 8);
  EXPECT_EQ(g.columns()[2].width, 14);  // a 64-bit integer is "any other number"
  // Numbers are never cut: the piece is longer than its column.
  EXPECT_EQ(g.rowLine(0), QStringLiteral("12345678901234,50  123456789  ") + QString(10, u' ') + "7,00  ");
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
  EXPECT_EQ(g.headerLine(), "Cc  A   ");  // no caption: the field's name; D has no entry
  EXPECT_EQ(g.rowLine(0), "c   a   ");
  EXPECT_EQ(g.title(), "Clientes");

  EXPECT_THROW(GridLines(ds, layout(0, {"FieldName=X"})), std::runtime_error);
  // No layout at all: no columns, an empty report.
  GridLines none(ds, pk::IniFile());
  EXPECT_EQ(none.headerLine(), "");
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
    EXPECT_EQ(g.headerLine().size(), length + 2) << c.model << "/" << c.columns;
    EXPECT_EQ(g.model().templateName, c.templateName) << c.model << "/" << c.columns;
    EXPECT_DOUBLE_EQ(g.model().fontScale, c.scale) << c.model << "/" << c.columns;
    EXPECT_EQ(g.rowLine(1), (QString(58, u'1') + "  ").repeated(c.columns));
    EXPECT_EQ(g.rowLines().at(1), g.rowLine(1));  // stored whole
  }
  EXPECT_EQ(fitPage(0, 126).templateName, "sheetgen_ret.fr3");
  EXPECT_EQ(fitPage(0, 127).templateName, "sheetgen_pai.fr3");  // landscape holds it as it is
  EXPECT_DOUBLE_EQ(fitPage(0, 127).fontScale, 1.0);
  EXPECT_DOUBLE_EQ(fitPage(1, 165).fontScale, 1.0);
  EXPECT_DOUBLE_EQ(fitPage(1, 330).fontScale, 0.5);
}

// The client list on A4 landscape: more text than a page holds. The text columns are narrowed (the
// widest first) so that every column, the last one too, is on the line at a readable size.
TEST(GridLines, AWideListIsNarrowedNotCut) {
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
  pk::data::DataSet ds;
  ds.createTable(fields);
  ds.append();
  ds.setValue("CD_CLI", 7);
  for (const Col& c : cols) ds.setValue(c.name, QString::fromLatin1(c.name).toLower() + QString(60, u'x'));
  ds.post();
  QStringList entries{"FieldName=CD_CLI\nDisplayLabel=Código"};
  for (const Col& c : cols)
    entries << QStringLiteral("FieldName=%1\nDisplayLabel=%2\nDisplayWidth=%3").arg(c.name, QString::fromUtf8(c.label)).arg(c.width);
  GridLines g(ds, layout(1, entries));

  const QString header = g.headerLine(), row = g.rowLine(0);
  EXPECT_LE(header.size() - 2, kReadableLine);
  EXPECT_EQ(header.size(), row.size());  // the columns stay in line
  EXPECT_GE(g.model().fontScale, 0.65);
  EXPECT_EQ(g.model().templateName, "sheetgen_pai.fr3");
  int at = 0;
  for (const Col& c : cols) {
    // Every heading, whole, in order; every value starts in its column.
    const int h = int(header.indexOf(QString::fromUtf8(c.label) + ' ', at));
    ASSERT_GE(h, 0) << c.label;
    const int n = std::min(4, c.width - 1);  // every value here is cut: its last character is "…"
    EXPECT_EQ(row.mid(h, n), QString::fromLatin1(c.name).toLower().left(n)) << c.label;
    at = h + 1;
  }

  // Short values: the room no value uses goes first, so nothing at all is cut.
  pk::data::DataSet shortValues;
  shortValues.createTable(fields);
  shortValues.append();
  shortValues.setValue("CD_CLI", 7);
  for (const Col& c : cols) shortValues.setValue(c.name, QString::fromLatin1(c.name).toLower() + "@fim");
  shortValues.post();
  GridLines fit(shortValues, layout(1, entries));
  EXPECT_LE(fit.headerLine().size() - 2, kReadableLine);
  for (const Col& c : cols) {
    EXPECT_TRUE(fit.headerLine().contains(QString::fromUtf8(c.label))) << c.label;
    const QString value = QString::fromLatin1(c.name).toLower() + "@fim";
    if (c.width >= value.size()) {  // else its layout cuts it
      EXPECT_TRUE(fit.rowLine(0).contains(value + ' ')) << c.name;
    }
  }
}

TEST(GridLines, ARowLineIsCutTo300Characters) {
  pk::data::DataSet ds;
  ds.createTable({field("N", QMetaType::Double)});
  ds.append();
  ds.setValue("N", 7.0);
  ds.post();
  // A number is never cut to its column, whatever its display format makes of it.
  GridLines g(ds, layout(1, {"FieldName=N\nDisplayFormat=0'" + QString(320, u'x') + "'"}));
  EXPECT_EQ(g.rowLine(0).size(), 300);
  EXPECT_EQ(g.rowLines().at(0).size(), 300);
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
  EXPECT_EQ(g.rowLine(0).simplified(), "(41)3232-5555 (41)98888-7777 27.186.548/0001-24 81020-000 (19)3234-5678");
  EXPECT_EQ(g.rowLine(1).simplified(), "(19)3234-5678 529.982.247-25 80010-000 (41)98888-7777");
}
