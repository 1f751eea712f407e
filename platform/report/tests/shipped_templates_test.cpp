// Every template the system ships, filled with texts longer than a page in each memo that grows
// with its text: every line prints once, in order, above the page footer, and no page holds
// nothing but its header and footer.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <memory>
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
  for (const QString& name : named) {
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
  return parts.join(lines ? u'\n' : u' ');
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
        return longText(int(markers.size()) + 1, lines, markers[name]);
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

}  // namespace
