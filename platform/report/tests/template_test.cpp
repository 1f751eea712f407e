// The template tree: what the designer reads and writes. Reading keeps every element, attribute
// and text; writing gives a file the engine lays out as before; saving is whole or not at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "pdftext.h"
#include "pk/report/report.h"
#include "pk/report/template.h"

using namespace pk::report;
using pk::report::testing::pdfText;

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const char* kTricky = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- the heading comment -->
<Report title="Aspas &quot;e&quot; &amp; &lt;sinais&gt;">
  <Variables><Variable name="Nome" value="'D''Ávila &amp; Cia'"/></Variables>
  <Page size="A5" orientation="landscape" margin="8" custom="kept">
    <!-- one row per line -->
    <MasterData dataset="T" height="14">
      <Memo x="0" y="0" width="60" height="5">  dois espaços, &lt;tag&gt; &amp; [T."A"]</Memo>
      <Memo x="0" y="5" width="60" height="8">linha 1
linha 2: [Nome]</Memo>
      <Memo x="70" y="0" width="20" height="5" visible="0" name="Oculto">OCULTO</Memo>
      <QRCode x="90" y="0" width="10" height="10">[T."A"]</QRCode>
    </MasterData>
  </Page>
</Report>
)";

}  // namespace

TEST(ReportTemplate, WritingKeepsWhatTheEnginePrints) {
  MemoryTable t;
  t.addField({"A", {}, FieldKind::Text});
  t.appendRow({"valor-a"});
  TemplateNode tree = readTemplate(QString::fromUtf8(kTricky));
  const TemplateNode& memo = tree.children[1].children[0].children[0];
  EXPECT_EQ(memo.text, "  dois espaços, <tag> & [T.\"A\"]");
  EXPECT_EQ(tree.attribute("title"), "Aspas \"e\" & <sinais>");
  EXPECT_EQ(tree.children[1].attribute("custom"), "kept");  // unknown attributes survive

  // Written and read again: the same tree, and the same print-out.
  QString written = writeTemplate(tree);
  EXPECT_EQ(readTemplate(written), tree);
  // The declaration and the comments stay where they were.
  EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- the heading comment -->\n<Report"))
      << written.toStdString();
  EXPECT_TRUE(written.contains("<!-- one row per line -->\n    <MasterData")) << written.toStdString();
  QTemporaryDir dir;
  auto print = [&](const QString& xml, const QString& name) {
    Report r;
    r.loadFromString(xml);
    r.addDataSource("T", &t);
    r.prepare();
    r.exportPdf(dir.filePath(name));
    return pdfText(dir.filePath(name));
  };
  QString text = print(written, "w.pdf");
  EXPECT_EQ(text, print(QString::fromUtf8(kTricky), "o.pdf"));
  EXPECT_TRUE(text.contains("dois espaços, <tag> & valor-a"));
  EXPECT_TRUE(text.contains("linha 2: D'Ávila & Cia"));
  EXPECT_FALSE(text.contains("OCULTO"));  // visible="0"

  // A handler may still show a hidden named object.
  Report r;
  r.loadFromString(written);
  r.addDataSource("T", &t);
  r.setBeforePrint([](ObjectPrint& o) {
    if (o.name == "Oculto") o.visible = true;
  });
  r.prepare();
  r.exportPdf(dir.filePath("h.pdf"));
  EXPECT_TRUE(pdfText(dir.filePath("h.pdf")).contains("OCULTO"));

  // Every template the system ships reads back into the same tree.
  int shipped = 0;
  for (QDirIterator it(PK_SOURCE_DIR, {"*.fr3"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    QString file = it.next();
    if (file.contains("/build/")) continue;
    SCOPED_TRACE(file.toStdString());
    TemplateNode shippedTree = readTemplateFile(file);
    EXPECT_EQ(readTemplate(writeTemplate(shippedTree)), shippedTree);
    ++shipped;
  }
  EXPECT_GE(shipped, 5);
}

TEST(ReportTemplate, SavingIsWholeKeepsABackupAndNeverWritesWhatTheEngineRefuses) {
  QTemporaryDir dir;
  const QString path = dir.filePath("modelo.fr3");
  TemplateNode tree = readTemplate(QString::fromUtf8(kTricky));

  saveTemplateFile(tree, path);  // a new file: no backup yet
  EXPECT_FALSE(QFile::exists(path + ".bak"));
  const QByteArray first = readAll(path);
  EXPECT_EQ(readTemplateFile(path), tree);

  tree.children[1].children[0].children[0].setNumber("x", 12.345);
  EXPECT_EQ(tree.children[1].children[0].children[0].attribute("x"), "12.35");
  saveTemplateFile(tree, path);
  EXPECT_EQ(readAll(path + ".bak"), first);
  EXPECT_EQ(readTemplateFile(path), tree);

  // A band without its data set and an expression that does not parse: refused, file unchanged.
  const QByteArray second = readAll(path);
  TemplateNode noDataset = tree;
  noDataset.children[1].children[0].remove("dataset");
  TemplateNode badExpr = tree;
  badExpr.children[1].children[0].children[0].text = "[T.\"A\" +]";
  for (const TemplateNode* bad : {&noDataset, &badExpr}) {
    EXPECT_THROW(saveTemplateFile(*bad, path), ReportError);
    EXPECT_EQ(readAll(path), second);
    EXPECT_EQ(readAll(path + ".bak"), first);
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary left

  // A folder that cannot be written: the message names the template.
  QTemporaryDir ro;
  QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::ExeOwner);
  try {
    saveTemplateFile(tree, ro.filePath("x.fr3"));
    if (::geteuid() != 0) ADD_FAILURE() << "saved into a read-only folder";
  } catch (const ReportError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Não foi possível gravar o modelo de relatório")) << e.what();
  }
  QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
