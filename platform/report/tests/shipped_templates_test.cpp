// Every template the system ships, filled with texts longer than a page in each memo that grows
// with its text: every line prints once, in order, above the page footer, and no page holds
// nothing but its header and footer. And every value a template prints, each the most its column
// holds: whole, inside its own box, over nothing else.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

#include <map>
#include <memory>
#include <optional>
#include <set>

#include "pdftext.h"
#include "pk/report/report.h"
#include "pk/report/template.h"

using namespace pk::report;
using namespace pk::report::testing;

namespace {

QStringList shippedTemplates() {
  QStringList found;
  for (const char* folder : {"modules", "nfse", "reporting", "platform/report/examples"}) {
    QDirIterator it(QStringLiteral(PK_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.fr3")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
  }
  found.sort();
  return found;
}

// What the expressions of a template name: data set fields and variables, with the memos that
// show each (a field shown by one growing memo alone is the one given a long text).
struct Names {
  std::map<QString, std::set<QString>> fields;  // data set (upper case) -> fields
  std::map<QString, int> uses;                  // "SET.FIELD" or a variable name -> memos and attributes naming it
  std::set<QString> inOneGrowingMemo;           // named once, by a memo that grows
  std::set<QString> onOwnLines;                 // ... that does not wrap: its lines come as the program makes them
  std::set<QString> variables;
};

void collect(const QString& text, Names& n, std::set<QString>& named) {
  static const QRegularExpression bracket(QStringLiteral(R"(\[([^\[\]]*)\])"));
  static const QRegularExpression quoted(QStringLiteral("'[^']*'"));
  static const QRegularExpression field(QStringLiteral(R"re(([A-Za-z_]\w*)\s*\.\s*(?:"([^"]+)"|([A-Za-z_]\w*)))re"));
  static const QRegularExpression word(QStringLiteral(R"(([A-Za-z_]\w*)\s*(\()?)"));
  static const std::set<QString> builtIn = {"PAGE", "PAGE#", "TOTALPAGES", "TOTALPAGES#", "DATE", "TIME", "LINE", "LINE#"};
  for (auto b = bracket.globalMatch(text); b.hasNext();) {
    QString expr = b.next().captured(1);
    expr.replace(quoted, QStringLiteral("''"));
    for (auto f = field.globalMatch(expr); f.hasNext();) {
      const auto m = f.next();
      const QString set = m.captured(1).toUpper();
      const QString name = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
      n.fields[set].insert(name);
      named.insert(set + u'.' + name.toUpper());
    }
    expr.replace(field, QStringLiteral(" "));
    for (auto w = word.globalMatch(expr); w.hasNext();) {
      const auto m = w.next();
      const QString name = m.captured(1);
      if (!m.captured(2).isEmpty() || builtIn.count(name.toUpper()) || name.front().isDigit()) continue;
      n.variables.insert(name);
      named.insert(name.toUpper());
    }
  }
}

void walk(const TemplateNode& node, Names& n) {
  std::set<QString> named;
  if (node.has(QStringLiteral("dataset"))) n.fields[node.attribute(QStringLiteral("dataset")).toUpper()];
  if (node.element == u"Memo") collect(node.text, n, named);
  // Conditions and blob fields are expressions; files and QR texts may hold placeholders.
  for (const auto& [attribute, value] : node.attributes)
    if (attribute == u"condition" || attribute == u"field") collect(u'[' + value + u']', n, named);
    else if (attribute == u"text" || attribute == u"file") collect(value, n, named);
  const bool grows = node.element == u"Memo" && node.attribute(QStringLiteral("stretch")) == u"1" &&
                     node.attribute(QStringLiteral("clip")) != u"1";
  const bool wraps = node.attribute(QStringLiteral("wordWrap")) != u"0";
  for (const QString& name : named) {
    if (grows && !wraps) n.onOwnLines.insert(name);
    if (++n.uses[name] == 1 && grows) n.inOneGrowingMemo.insert(name);
    else n.inOneGrowingMemo.erase(name);
  }
  for (const TemplateNode& child : node.children) walk(child, n);
}

const TemplateNode* child(const TemplateNode& node, const char* element) {
  for (const TemplateNode& c : node.children)
    if (c.element == QLatin1String(element)) return &c;
  return nullptr;
}

// The long text of the k-th long name: many short lines, or one paragraph; each line or word
// starts with a marker of its own.
QString longText(int k, bool lines, QStringList& markers) {
  QStringList parts;
  for (int i = 1; i <= (lines ? 80 : 400); ++i) {
    const QString marker = QStringLiteral("T%1%2%3").arg(k, 2, 10, QLatin1Char('0')).arg(QLatin1Char(lines ? 'L' : 'W')).arg(i, 3, 10, QLatin1Char('0'));
    markers << marker;
    parts << (lines ? marker + QStringLiteral(" linha de teste") : marker);
  }
  // Blanks around it: two long values side by side in one memo ("[OS."NR_IMO"][OS."NM_CPL_EMP"]")
  // would otherwise run their markers together.
  return u' ' + parts.join(lines ? u'\n' : u' ') + u' ';
}

TEST(ShippedTemplates, LongTextsPrintWholeAboveTheFooter) {
  const QStringList templates = shippedTemplates();
  ASSERT_GE(templates.size(), 10);  // the order print-outs, the demo reports, the DANFSe, the grid printer
  int growing = 0;
  QTemporaryDir dir;
  for (const QString& path : templates) {
    const TemplateNode tree = readTemplateFile(path);
    Names names;
    walk(tree, names);
    if (names.inOneGrowingMemo.empty()) continue;
    ++growing;
    const TemplateNode* page = child(tree, "Page");
    ASSERT_TRUE(page);
    ASSERT_EQ(std::count_if(tree.children.begin(), tree.children.end(), [](const TemplateNode& c) { return c.element == u"Page"; }), 1);
    const double margin = page->number(QStringLiteral("margin"), 10);
    const double top = page->number(QStringLiteral("top"), margin), bottom = page->number(QStringLiteral("bottom"), margin);
    const TemplateNode* footer = child(*page, "PageFooter");
    const TemplateNode* header = child(*page, "PageHeader");
    const double footerHeight = footer ? footer->number(QStringLiteral("height"), 0) : 0;
    const double headerHeight = header ? header->number(QStringLiteral("height"), 0) : 0;
    for (bool lines : {true, false}) {
      SCOPED_TRACE(QStringLiteral("%1, %2").arg(QFileInfo(path).fileName(), lines ? "many lines" : "one paragraph").toStdString());
      Report r;
      r.loadFromFile(path);
      std::map<QString, QStringList> markers;  // long name -> its markers
      auto value = [&](const QString& name) {
        if (!names.inOneGrowingMemo.count(name.toUpper())) return QStringLiteral("1");
        // A memo that does not wrap takes lines each no longer than its box holds (the grid
        // printer's): a paragraph is no text it is given.
        return longText(int(markers.size()) + 1, lines || names.onOwnLines.count(name.toUpper()), markers[name]);
      };
      std::vector<std::unique_ptr<MemoryTable>> tables;
      for (const auto& [set, fields] : names.fields) {
        auto t = std::make_unique<MemoryTable>();
        QVariantList row;
        for (const QString& f : fields) {
          t->addField({f, {}, FieldKind::Text});
          row << value(set + u'.' + f.toUpper());
        }
        t->appendRow(row);
        r.addDataSource(set, t.get());
        tables.push_back(std::move(t));
      }
      for (const QString& v : names.variables) {
        QString text = value(v.toUpper());
        r.setVariable(v, text.contains(u'\n') ? text : u'\'' + text + u'\'');
      }
      r.prepare();
      const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
      r.exportPdf(pdf);
      const PdfWords words = pdfWords(pdf);
      ASSERT_FALSE(words.pageHeights.empty());
      const double limit = words.pageHeights.front() - bottom - footerHeight;
      for (const auto& [name, expected] : markers)
        EXPECT_EQ(checkPrintedInOrder(words, expected, limit).toStdString(), "") << name.toStdString();
      EXPECT_EQ(pagesWithoutBody(words, top + headerHeight, limit), QList<int>());
    }
  }
  EXPECT_GE(growing, 9);
}

// ---------- every value at its column's width ----------

// What a column holds: its type as the schema gives it.
struct Column {
  enum Kind { Text, Lines, Integer, Amount, Double, Date, DateTime } kind = Text;
  int size = 0;  // Text: characters; Lines: characters a line; Amount: digits before the decimals
  int lines = 1;
};

// The columns of the schema's tables, "TABLE.COLUMN" -> its column.
const std::map<QString, Column>& schemaColumns() {
  static const std::map<QString, Column> columns = [] {
    std::map<QString, Column> out;
    QFile f(QStringLiteral(PK_SOURCE_DIR "/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QString sql = QString::fromUtf8(f.readAll());
    static const QRegularExpression table(QStringLiteral(R"(CREATE TABLE (\w+) \((.*?)\n\);)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression column(QStringLiteral(
        R"((?:^|[(,\n])\s*(\w+)\s+(VARCHAR|CHAR|INTEGER|SMALLINT|BIGINT|DOUBLE PRECISION|TIMESTAMP|DATE|DATA|DECIMAL|NUMERIC)\b(?:\s*\((\d+)(?:\s*,\s*(\d+))?\))?)"));
    for (auto t = table.globalMatch(sql); t.hasNext();) {
      const auto tm = t.next();
      for (auto c = column.globalMatch(tm.captured(2)); c.hasNext();) {
        const auto cm = c.next();
        const QString type = cm.captured(2);
        Column col;
        if (type.endsWith(u"CHAR")) col = {Column::Text, cm.captured(3).toInt()};
        else if (type == u"INTEGER" || type == u"SMALLINT" || type == u"BIGINT") col = {Column::Integer};
        else if (type == u"DECIMAL" || type == u"NUMERIC") col = {Column::Amount, cm.captured(3).toInt() - cm.captured(4).toInt()};
        else if (type == u"DOUBLE PRECISION") col = {Column::Double};
        else if (type == u"TIMESTAMP") col = {Column::DateTime};
        else col = {Column::Date};
        out[tm.captured(1) + u'.' + cm.captured(1)] = col;
      }
    }
    return out;
  }();
  return columns;
}

// Where the names a template prints take their values: the tables its query reads (a name is the
// column of that name in the first of them that has it), and the names of other columns, computed
// values and the program's variables.
struct ValueSources {
  QStringList tables;
  std::map<QString, QString> columns;  // NAME -> "TABLE.COLUMN"
  std::map<QString, Column> own;       // NAME -> what it holds
};

const Column kAmount{Column::Amount, 16};  // DECIMAL(18,2)
// The report runner's filter lines: up to five, each a description and its values.
const Column kFilters{Column::Lines, 60, 5};

const std::map<QString, ValueSources>& valueSources() {
  static const std::map<QString, ValueSources> sources = [] {
    std::map<QString, ValueSources> s;
    // The order print-outs: the order, its sale, client and items, the company (its columns as
    // the query names them) and the employees.
    const ValueSources order{
        {"ORDENS_SERVICO", "CLIENTES", "CIDADES", "VENDAS_ITENS", "PRODUTOS", "EMITENTE"},
        {{"NM_RUA_EMP", "EMITENTE.NM_RUA"}, {"NM_BAI_EMP", "EMITENTE.NM_BAI"}, {"NM_CID_EMP", "CIDADES.NM_CID"},
         {"NM_EST_EMP", "EMITENTE.NM_EST"}, {"NR_CPF_EMP", "EMITENTE.NR_CPF"}, {"NR_TEL_EMP", "EMITENTE.NR_TEL"},
         {"NM_FNC_REC", "FUNCIONARIOS.NM_FNC"}, {"NM_FNC_DGN", "FUNCIONARIOS.NM_FNC"}},
        {{"NM_CPL_EMP", {Column::Text, 12}},  // ", " and the complement
         {"DS_TIPO", {Column::Text, 19}},     // "ATENDIMENTO EXTERNO"
         {"DS_PAG", {Column::Text, 7}},       // "À PRAZO"
         {"NR_VLR_DSC_ACR", kAmount},
         {"NR_VLR_LIQ", kAmount}}};
    s["Ordem_Servico.fr3"] = order;
    s["Ordem_Servico_Meia_Pagina.fr3"] = order;
    // The demo reports: their queries' columns, the company's name and the filters as the report
    // runner gives them.
    const Column situation{Column::Text, 20};  // "AGUARDANDO APROVAÇÃO"
    const Column month{Column::Text, 7};       // "12/2024"
    const Column count{Column::Integer};
    s["ordens_mes.fr3"] = {{}, {}, {{"FILTROS", kFilters}, {"MES", month}, {"QTD", count}}};
    s["ordens_situacao_grafico.fr3"] = {{}, {}, {{"FILTROS", kFilters}, {"DS_SIT", situation}, {"QTD", count}}};
    s["ordens_situacao.fr3"] = {{"ORDENS_SERVICO", "CLIENTES", "VENDAS", "EMITENTE"}, {}, {{"FILTROS", kFilters}, {"DS_SIT", situation}}};
    s["recebimentos_forma.fr3"] = {{"FORMAS_PAGAMENTO"}, {}, {{"FILTROS", kFilters}, {"VALOR", kAmount}}};
    s["recebimentos_mes.fr3"] = {{}, {}, {{"FILTROS", kFilters}, {"MES", month}, {"VALOR", kAmount}}};
    s["recebimentos_periodo.fr3"] = {
        {"EMITENTE", "FORMAS_PAGAMENTO", "NUM_DINHEIRO"},
        {},
        {{"FILTROS", kFilters}, {"DT_MOV", {Column::Date}}, {"HR_MOV", {Column::Text, 5}}, {"NR_VLR_DSC_ACR", kAmount},
         {"NR_VLR_DSC", kAmount}, {"NR_VLR_ACR", kAmount}, {"NR_REC", count}}};
    s["vendas-por-cliente.fr3"] = {{"VENDAS", "CLIENTES", "NUM_DINHEIRO", "EMITENTE"}, {}, {{"FILTROS", kFilters}}};
    // The grid printer: the company's columns (the street number and the city under the names the
    // templates use), the list's title, and the header's and a row's lines as long as the page's
    // limit (longer ones get a smaller font), several of them where a heading or a value goes on
    // below inside its column.
    auto grid = [](int lineLimit) {
      return ValueSources{{"EMITENTE", "CIDADES"},
                          {{"NR_NRO", "EMITENTE.NR_IMO"}},
                          {{"NOME_RELATORIO", {Column::Text, 100}},
                           {"CABECALHO", {Column::Lines, lineLimit, 3}},
                           {"LINHA", {Column::Lines, lineLimit, 12}}}};
    };
    s["sheetgen_pai.fr3"] = grid(165);
    s["sheetgen_ret.fr3"] = grid(126);
    return s;
  }();
  return sources;
}

// A text of `size` characters as names and addresses are written (capitals, accents, blanks), or
// one word as an e-mail address or a link is.
QString textOf(int size, bool oneWord) {
  static const QString words = QStringLiteral(
      "ASSISTÊNCIA TÉCNICA ELETRÔNICA E INFORMÁTICA LTDA COMÉRCIO DE EQUIPAMENTOS MANUTENÇÃO WWM ");
  static const QString address = QStringLiteral("atendimento.assistencia.tecnica.eletronica@oficinamodelo.com.br.");
  const QString& from = oneWord ? address : words;
  QString t;
  while (t.size() < size) t += from;
  t.truncate(size);
  if (t.endsWith(u' ')) t.back() = u'M';
  return t;
}

QVariant valueOf(const QString& name, const Column& c) {
  static const QRegularExpression oneWord(QStringLiteral("EML|EMAIL|LINK|WEB|SITE"), QRegularExpression::CaseInsensitiveOption);
  switch (c.kind) {
    case Column::Text: return textOf(c.size, oneWord.match(name).hasMatch());
    case Column::Lines: {
      QStringList lines;
      for (int i = 0; i < c.lines; ++i) lines << textOf(c.size, false);
      return lines.join(u'\n');
    }
    case Column::Integer: return 2147483647;
    case Column::Amount: return std::pow(10.0, std::min(c.size, 15)) - 0.5;  // as many digits as a double keeps
    case Column::Double: return 999999999999.125;
    case Column::Date: return QDate(2024, 12, 31);
    case Column::DateTime: return QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59));
  }
  return {};
}

FieldKind kindOf(const Column& c) {
  switch (c.kind) {
    case Column::Integer: return FieldKind::Integer;
    case Column::Amount:
    case Column::Double: return FieldKind::Float;
    case Column::Date: return FieldKind::Date;
    case Column::DateTime: return FieldKind::DateTime;
    default: return FieldKind::Text;
  }
}

TEST(ShippedTemplates, EveryValueAtItsColumnsWidthPrintsWholeInItsBox) {
  ASSERT_FALSE(schemaColumns().empty());
  QTemporaryDir dir;
  std::set<QString> covered;
  for (const QString& path : shippedTemplates()) {
    const QString file = QFileInfo(path).fileName();
    // The DANFSe's values come from the invoice, at the sizes its printer gives them: its own test
    // prints one so.
    if (file == u"DANFSEPadrao.fr3") continue;
    SCOPED_TRACE(file.toStdString());
    const auto sources = valueSources().find(file);
    ASSERT_NE(sources, valueSources().end()) << "where do the values of this template come from?";
    covered.insert(file);
    auto column = [&](const QString& name) -> std::optional<Column> {
      const QString upper = name.toUpper();
      if (const auto own = sources->second.own.find(upper); own != sources->second.own.end()) return own->second;
      const auto& schema = schemaColumns();
      if (const auto other = sources->second.columns.find(upper); other != sources->second.columns.end()) {
        if (const auto c = schema.find(other->second); c != schema.end()) return c->second;
        return std::nullopt;
      }
      for (const QString& table : sources->second.tables)
        if (const auto c = schema.find(table + u'.' + upper); c != schema.end()) return c->second;
      return std::nullopt;
    };
    const TemplateNode tree = readTemplateFile(path);
    Names names;
    walk(tree, names);
    Report r;
    r.loadFromFile(path);
    std::vector<std::unique_ptr<MemoryTable>> tables;
    for (const auto& [set, fields] : names.fields) {
      auto t = std::make_unique<MemoryTable>();
      QVariantList row;
      for (const QString& f : fields) {
        const std::optional<Column> c = column(f);
        if (!c) {
          ADD_FAILURE() << "no column known for " << set.toStdString() << '.' << f.toStdString();
          continue;
        }
        t->addField({f, {}, kindOf(*c), 0, c->kind == Column::Amount ? QStringLiteral("#,##0.00") : QString()});
        row << valueOf(f, *c);
      }
      t->appendRow(row);
      r.addDataSource(set, t.get());
      tables.push_back(std::move(t));
    }
    for (const QString& v : names.variables) {
      const std::optional<Column> c = column(v);
      if (!c) {
        ADD_FAILURE() << "no column known for the variable " << v.toStdString();
        continue;
      }
      // The programs give their variables as texts.
      const QString text = valueOf(v, *c).toString();
      r.setVariable(v, text.contains(u'\n') ? text : u'\'' + text + u'\'');
    }
    r.prepare();
    const QString pdf = dir.filePath(QStringLiteral("v.pdf"));
    r.exportPdf(pdf);
    const QString wrong = checkMemosInTheirBoxes(r, pdfWords(pdf));
    EXPECT_TRUE(wrong.isEmpty()) << wrong.toStdString();
  }
  EXPECT_EQ(covered.size(), valueSources().size());
}

}  // namespace
