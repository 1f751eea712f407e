// The rich-text frame over a memo field: formatting commands, the tool bar following the caret,
// the RTF the field receives and reads back, and pasted content reduced to text.
#include "fixture.h"

#include "shared/Funcoes.h"
#include "shared/UFrameRichText.h"
#include "vx/PkDataSet.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextBlock>

using namespace shared;

namespace {

// One row of an in-memory table with a memo column.
struct NoteTable {
  pk::data::DataSet table;
  std::unique_ptr<vx::TPkDataSet> ds;
  NoteTable() {
    pk::data::Field id, obs;
    id.name = "CD_CLI";
    id.type = QMetaType::Int;
    obs.name = "BB_OBS";
    obs.type = QMetaType::QString;
    table.createTable({id, obs});
    table.append();
    table.setValue("CD_CLI", 1);
    table.post();
    ds = std::make_unique<vx::TPkDataSet>(&table);
  }
  QString obs() const { return table.value("BB_OBS").toString(); }
};

struct Frame {
  QWidget window;
  TFrameRichText* frame;
  explicit Frame(vx::TDataSetIntf* ds) {
    frame = new TFrameRichText(&window);
    frame->resize(510, 180);
    window.resize(510, 180);
    frame->Editor->SetDataSource(ds, "BB_OBS");
    window.show();
  }
  void type(const QString& text) { QTest::keyClicks(frame->Editor, text); }
  void moveTo(int block, int column = 0) {
    QTextCursor c(frame->Editor->document()->findBlockByNumber(block));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    frame->Editor->setTextCursor(c);
  }
  QTextCharFormat formatAt(int block, int column) const {
    QTextCursor c(frame->Editor->document()->findBlockByNumber(block));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column + 1);
    return c.charFormat();
  }
};

}  // namespace

TEST(FrameRichText, FormatsApplyToTypedTextAndReadBackEqual) {
  NoteTable t;
  t.ds->Edit();
  Frame f(t.ds.get());
  f.frame->Editor->setFocus();
  f.type("Aparelho ");
  // Bold with nothing selected: the text typed next is bold, what is there stays as it was.
  f.frame->BoldButton->click();
  f.type("sem som");
  EXPECT_FALSE(f.formatAt(0, 0).fontWeight() >= QFont::Bold);
  EXPECT_TRUE(f.formatAt(0, 9).fontWeight() >= QFont::Bold);
  f.frame->BoldButton->click();
  // A colour chosen with nothing selected colours the text typed next.
  f.frame->ColorBox1->setCurrentIndex(f.frame->ColorBox1->findText("Vermelho"));
  f.frame->ColorBox1Change();
  f.type(" urgente");
  EXPECT_EQ(f.formatAt(0, 17).foreground().color(), QColor(Qt::red));
  EXPECT_FALSE(f.formatAt(0, 15).hasProperty(QTextFormat::ForegroundBrush));
  // A second paragraph, centred and bulleted, in italics.
  QTest::keyClick(f.frame->Editor, Qt::Key_Return);
  f.frame->CenterAlign->click();
  f.frame->BulletsButton->click();
  f.frame->ItalicButton->click();
  f.type("Trocar alto-falante");
  QTest::keyClick(f.frame->Editor, Qt::Key_Return);
  f.frame->BulletsButton->click();
  f.frame->LeftAlign->click();
  f.frame->ItalicButton->click();
  f.frame->UnderlineButton->click();
  f.type("Valor: R$ 90,00");
  saveShot(&f.window, "richtext_frame.png");

  // Moving the caret into the centred bulleted paragraph shows it on the tool bar, unchanged.
  f.moveTo(1, 3);
  EXPECT_TRUE(f.frame->CenterAlign->isChecked());
  EXPECT_TRUE(f.frame->BulletsButton->isChecked());
  EXPECT_TRUE(f.frame->ItalicButton->isChecked());
  EXPECT_FALSE(f.frame->BoldButton->isChecked());
  f.moveTo(0, 3);
  EXPECT_TRUE(f.frame->LeftAlign->isChecked());
  EXPECT_FALSE(f.frame->BulletsButton->isChecked());
  EXPECT_EQ(f.frame->Editor->document()->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHCenter,
            Qt::AlignHCenter);

  // The field holds RTF; a fresh frame on the same field reads the same document.
  const QString stored = t.obs();
  ASSERT_TRUE(stored.startsWith("{\\rtf1\\ansi"));
  EXPECT_EQ(QString::fromStdString(Funcoes::RichtToStr(stored.toStdString())),
            "Aparelho sem som urgente\nTrocar alto-falante\nValor: R$ 90,00");
  t.ds->Post();
  Frame g(t.ds.get());
  const richtext::TRichDoc first = DocumentToRich(*f.frame->Editor->document());
  EXPECT_EQ(DocumentToRich(*g.frame->Editor->document()), first);
  EXPECT_EQ(g.frame->Editor->Rtf(), stored);
  ASSERT_EQ(first.Paragraphs.size(), 3u);
  EXPECT_TRUE(first.Paragraphs[1].Bullet);
  EXPECT_EQ(first.Paragraphs[1].Align, richtext::TAlign::Center);
  EXPECT_EQ(first.Paragraphs[0].Runs.size(), 3u);  // plain, bold, red
  EXPECT_TRUE(first.Paragraphs[2].Runs.at(0).Underline);
  EXPECT_FALSE(t.ds->Modified());  // reading a note changes nothing
}

TEST(FrameRichText, PastedContentIsTextWithItsFormatsOnly) {
  NoteTable t;
  t.ds->Edit();
  Frame f(t.ds.get());
  auto* mime = new QMimeData;
  mime->setHtml("<p>Ver <b>foto</b><img src=\"file:///etc/passwd\"> e "
                "<a href=\"http://exemplo.invalid/\">link</a><img src=\"http://exemplo.invalid/x.png\"></p>");
  QApplication::clipboard()->setMimeData(mime);
  f.frame->Editor->paste();
  EXPECT_EQ(f.frame->Editor->toPlainText(), "Ver foto e link");
  const QString rtf = t.obs();
  EXPECT_FALSE(rtf.contains("passwd"));
  EXPECT_FALSE(rtf.contains("exemplo"));
  for (QTextBlock b = f.frame->Editor->document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
  // The document itself never fetches a resource.
  EXPECT_FALSE(f.frame->Editor->document()->resource(QTextDocument::ImageResource, QUrl("file:///etc/passwd")).isValid());
}

// Every colour the user picks from the box's list shows by its whole name in the box.
TEST(FrameRichText, EveryColourChosenShowsItsWholeName) {
  NoteTable t;
  t.ds->Edit();
  Frame f(t.ds.get());
  QComboBox* box = f.frame->ColorBox1;
  QAbstractItemView* list = box->view();
  auto open = [&] {
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    return QTest::qWaitFor([&] { return list->isVisible(); });
  };
  // (the last entry asks for a colour of the user's own)
  for (int i = 0; i < box->count() - 1; ++i) {
    ASSERT_TRUE(open()) << "the list did not open";
    // Picked with the keys (the list takes no click until a double-click's time has passed).
    QTest::keyClick(list, Qt::Key_Home);
    for (int k = 0; k < i; ++k) QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); })) << "the list did not close";
    const QString name = box->itemText(i);
    ASSERT_EQ(box->currentText(), name);
    QStyleOptionComboBox o;
    o.initFrom(box);
    o.frame = box->hasFrame();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, box);
    // The swatch, a gap and the name.
    EXPECT_GE(field.width(), box->iconSize().width() + 4 + box->fontMetrics().horizontalAdvance(name))
        << "the box cuts \"" << name.toStdString() << "\"";
  }
}
