#include "shared/UFrameRichText.h"

#include "pk/codepage.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QColorDialog>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QVBoxLayout>

namespace shared {

using richtext::TAlign;
using richtext::TParagraph;
using richtext::TRichDoc;
using richtext::TRun;

// ---- document and model

QVariant TRichTextDocument::loadResource(int, const QUrl&) { return {}; }

namespace {

TAlign alignOf(Qt::Alignment a) {
  if (a & Qt::AlignHCenter) return TAlign::Center;
  if (a & Qt::AlignJustify) return TAlign::Justify;
  if (a & (Qt::AlignRight | Qt::AlignTrailing)) return TAlign::Right;
  return TAlign::Left;
}

Qt::Alignment qtAlign(TAlign a) {
  switch (a) {
    case TAlign::Right: return Qt::AlignRight;
    case TAlign::Center: return Qt::AlignHCenter;
    case TAlign::Justify: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
  }
}

QTextCharFormat charFormatOf(const TRun& r) {
  QTextCharFormat f;
  f.setFontWeight(r.Bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(r.Italic);
  f.setFontUnderline(r.Underline);
  if (r.Color) f.setForeground(QColor::fromRgb(QRgb(*r.Color)));
  else f.clearForeground();
  return f;
}

// A paragraph becomes bulleted: it joins the list of the paragraph before when that one is bulleted.
void makeBullet(QTextCursor& c) {
  const QTextBlock prev = c.block().previous();
  if (prev.isValid() && prev.textList()) {
    prev.textList()->add(c.block());
    return;
  }
  QTextListFormat lf;
  lf.setStyle(QTextListFormat::ListDisc);
  c.createList(lf);
}

void removeBullet(QTextCursor& c) {
  if (QTextList* list = c.currentList()) list->remove(c.block());
  QTextBlockFormat bf = c.blockFormat();
  bf.setIndent(0);
  c.setBlockFormat(bf);
}

// The ANSI bytes of the stored text (RTF is an 8-bit format; the database hands us Unicode text).
std::string storedBytes(const QVariant& v) {
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().toStdString();
  return pk::codepage::utf8ToCp1252(v.toString().toStdString());
}

}  // namespace

TRichDoc DocumentToRich(const QTextDocument& document) {
  TRichDoc doc;
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
    TParagraph p;
    p.Align = alignOf(b.blockFormat().alignment());
    p.Bullet = b.textList() != nullptr;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      const QTextCharFormat f = frag.charFormat();
      if (f.isImageFormat()) continue;  // only text is kept
      QString text = frag.text();
      text.replace(QChar::LineSeparator, QLatin1Char('\n'));
      text.remove(QChar::ObjectReplacementCharacter);
      TRun r;
      r.Text = text.toStdString();
      r.Bold = f.fontWeight() >= QFont::DemiBold;
      r.Italic = f.fontItalic();
      r.Underline = f.fontUnderline();
      if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        r.Color = f.foreground().color().rgb() & 0xFFFFFF;
      p.Runs.push_back(std::move(r));
    }
    doc.Paragraphs.push_back(std::move(p));
  }
  doc.Normalize();
  return doc;
}

void RichToDocument(const TRichDoc& doc, QTextDocument& document) {
  document.clear();
  QTextCursor c(&document);
  c.beginEditBlock();
  for (std::size_t i = 0; i < doc.Paragraphs.size(); ++i) {
    const TParagraph& p = doc.Paragraphs[i];
    if (i > 0) c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextBlockFormat bf = c.blockFormat();
    bf.setAlignment(qtAlign(p.Align));
    c.setBlockFormat(bf);
    if (p.Bullet) makeBullet(c);
    for (const TRun& r : p.Runs) {
      QString text = QString::fromStdString(r.Text);
      text.replace(QLatin1Char('\n'), QChar::LineSeparator);
      c.insertText(text, charFormatOf(r));
    }
  }
  c.endEditBlock();
}

// ---- the data-aware editor

TDBRichEdit::TDBRichEdit(QWidget* parent) : QTextEdit(parent) {
  setDocument(new TRichTextDocument(this));
  connect(this, &QTextEdit::textChanged, this, [this] {
    if (FLoading || FReadOnly) return;
    try {
      UpdateRecord();
    } catch (const std::exception&) {
      // A data set that cannot take the text now gets it when the row is saved.
    }
  });
}

QString TDBRichEdit::Rtf() const {
  return QString::fromLatin1(richtext::WriteRtf(DocumentToRich(*document())));
}

void TDBRichEdit::SetRtf(const QString& rtf) {
  FLoading = true;
  RichToDocument(richtext::ReadRtf(storedBytes(rtf)), *document());
  moveCursor(QTextCursor::Start);
  FLoading = false;
}

void TDBRichEdit::SetDataSource(vx::TDataSetIntf* dataSet, const QString& dataField) {
  if (FDataSet) FDataSet->disconnect(this);
  FDataSet = dataSet;
  FDataField = dataField;
  if (dataSet) {
    connect(dataSet, &vx::TDataSetIntf::CurrentChanged, this, &TDBRichEdit::Refresh);
    connect(dataSet, &vx::TDataSetIntf::DataChanged, this, &TDBRichEdit::Refresh);
    connect(dataSet, &vx::TDataSetIntf::LayoutChanged, this, &TDBRichEdit::Refresh);
  }
  FLastValue = QString(QChar(0xFFFF));  // read whatever the field holds
  Refresh();
}

void TDBRichEdit::Refresh() {
  const int i = FieldIndex();
  const QVariant v = i >= 0 && FDataSet->HasCurrent() ? FDataSet->Value(i) : QVariant();
  const QString text = v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray()) : v.toString();
  if (FWriting || text == FLastValue) return;  // our own write coming back
  FLastValue = text;
  FLoading = true;
  RichToDocument(richtext::ReadRtf(storedBytes(v)), *document());
  moveCursor(QTextCursor::Start);
  FLoading = false;
}

void TDBRichEdit::UpdateRecord() {
  const int i = FieldIndex();
  if (i < 0 || FReadOnly || !FDataSet->HasCurrent()) return;
  const QString rtf = Rtf();
  if (rtf == FLastValue) return;
  FWriting = true;
  try {
    if (FDataSet->Field(i).Kind() == vx::TFieldKind::Blob) FDataSet->SetValue(i, rtf.toLatin1());
    else FDataSet->SetValue(i, rtf);
  } catch (...) {
    FWriting = false;
    throw;
  }
  FWriting = false;
  FLastValue = rtf;
}

bool TDBRichEdit::canInsertFromMimeData(const QMimeData* source) const {
  return source->hasText() || source->hasHtml();
}

void TDBRichEdit::insertFromMimeData(const QMimeData* source) {
  // Formatted text is read into a document that loads nothing and passed on as the frame's model:
  // pictures, links and any other content stay outside.
  if (source->hasHtml()) {
    TRichTextDocument foreign;
    foreign.setHtml(source->html());
    TRichTextDocument clean;
    RichToDocument(DocumentToRich(foreign), clean);
    textCursor().insertFragment(QTextDocumentFragment(&clean));
  } else if (source->hasText()) {
    textCursor().insertText(source->text());
  }
  ensureCursorVisible();
}

// ---- the frame

namespace {

// The seven tool-bar pictures, drawn for the frame: B, I, U, the three alignments and bullets.
QIcon toolPicture(int index) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0x33, 0x33, 0x33);
  p.setPen(ink);
  if (index <= 2) {
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    f.setBold(index == 0);
    f.setItalic(index == 1);
    f.setUnderline(index == 2);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("BIU").mid(index, 1));
    return QIcon(pm);
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  const int widths[] = {12, 8, 12, 8, 12};
  for (int line = 0; line < 5; ++line) {
    const int y = 2 + line * 3;
    int w = widths[line], x = 2;
    if (index == 4) x = 2 + (12 - w) / 2;  // centre
    if (index == 5) x = 14 - w;            // right
    if (index == 6) {                      // bullets: dots and short lines
      if (line % 2 == 1) continue;
      p.fillRect(QRect(2, y, 2, 2), ink);
      x = 6;
      w = 8;
    }
    p.fillRect(QRect(x, y, w, 1), ink);
  }
  return QIcon(pm);
}

struct NamedColor {
  const char* name;
  QRgb rgb;
};
// The standard colours with their names; the last entry takes any other colour.
constexpr NamedColor kColors[] = {
    {"Preto", 0x000000},   {"Marrom", 0x800000},       {"Verde", 0x008000}, {"Oliva", 0x808000},
    {"Azul-marinho", 0x000080}, {"Roxo", 0x800080},    {"Azul-petróleo", 0x008080}, {"Cinza", 0x808080},
    {"Prata", 0xC0C0C0},   {"Vermelho", 0xFF0000},     {"Lima", 0x00FF00},  {"Amarelo", 0xFFFF00},
    {"Azul", 0x0000FF},    {"Fúcsia", 0xFF00FF},       {"Água", 0x00FFFF},  {"Branco", 0xFFFFFF}};
const char* const kCustomColor = "Personalizada...";

QIcon swatch(const QColor& c) {
  QPixmap pm(12, 12);
  pm.fill(c);
  QPainter p(&pm);
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawRect(0, 0, 11, 11);
  return QIcon(pm);
}

}  // namespace

TFrameRichText::TFrameRichText(QWidget* parent) : QFrame(parent) {
  resize(510, 180);
  for (int i = 0; i < 7; ++i) ToolbarImages << toolPicture(i);

  StandardToolBar = new QToolBar(this);
  StandardToolBar->setObjectName(QStringLiteral("StandardToolBar"));
  StandardToolBar->setIconSize(QSize(16, 16));
  StandardToolBar->setStyleSheet(QStringLiteral(
      "QToolBar#StandardToolBar { border: none; padding: 2px 4px; spacing: 2px;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfd, stop:1 #e6e6e6); }"));

  ColorBox1 = new QComboBox(StandardToolBar);
  ColorBox1->setObjectName(QStringLiteral("ColorBox1"));
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(13);
  ColorBox1->setFont(tahoma);
  for (const NamedColor& c : kColors) ColorBox1->addItem(swatch(QColor(c.rgb)), QString::fromUtf8(c.name), QColor(c.rgb));
  ColorBox1->addItem(swatch(Qt::black), QString::fromUtf8(kCustomColor), QColor(Qt::black));
  ColorBox1->setToolTip(QStringLiteral("Cor do texto"));
  // As tall and as wide as its font and swatches need: no colour's name is ever cut, in the box or its list.
  ColorBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  ColorBox1->setFixedSize(std::max(100, ColorBox1->sizeHint().width()),
                          std::max(22, ColorBox1->minimumSizeHint().height()));
  // The list draws its rows as a menu's, with a check column, gaps and a right border beside the
  // swatch and the name: the room its size hint gives them cuts the longest name in the middle.
  const QFontMetrics metrics(ColorBox1->font());
  int widest = 0;
  for (int i = 0; i < ColorBox1->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(ColorBox1->itemText(i)));
  ColorBox1->view()->setMinimumWidth(widest + ColorBox1->iconSize().width() + 4 * metrics.height());
  // Like the buttons, the colour box is worked with the mouse: the keys stay with the editor (a page
  // shown gives the focus to its first control that takes keys, and a letter would pick a colour).
  ColorBox1->setFocusPolicy(Qt::NoFocus);
  StandardToolBar->addWidget(ColorBox1);
  StandardToolBar->addSeparator();

  auto button = [this](const char* name, int image, const QString& hint) {
    auto* b = new QToolButton(StandardToolBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setIcon(ToolbarImages[image]);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    StandardToolBar->addWidget(b);
    return b;
  };
  BoldButton = button("BoldButton", 0, QStringLiteral("Negrito"));
  ItalicButton = button("ItalicButton", 1, QStringLiteral("Itálico"));
  UnderlineButton = button("UnderlineButton", 2, QStringLiteral("Sublinhado"));
  StandardToolBar->addSeparator();
  LeftAlign = button("LeftAlign", 3, QStringLiteral("Alinhar à esquerda"));
  CenterAlign = button("CenterAlign", 4, QStringLiteral("Centralizar"));
  RightAlign = button("RightAlign", 5, QStringLiteral("Alinhar à direita"));
  LeftAlign->setProperty("Tag", 0);
  CenterAlign->setProperty("Tag", 2);
  RightAlign->setProperty("Tag", 1);
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (QToolButton* b : {LeftAlign, CenterAlign, RightAlign}) group->addButton(b);
  LeftAlign->setChecked(true);
  StandardToolBar->addSeparator();
  BulletsButton = button("BulletsButton", 6, QStringLiteral("Marcadores"));

  Editor = new TDBRichEdit(this);
  Editor->setObjectName(QStringLiteral("Editor"));
  Editor->setFont(tahoma);
  QPalette pal = Editor->palette();
  pal.setColor(QPalette::Text, Qt::black);
  Editor->setPalette(pal);
  Editor->setLineWrapMode(QTextEdit::NoWrap);
  Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Editor->setTabChangesFocus(false);
  Editor->setAcceptRichText(true);
  setFocusProxy(Editor);

  // The tool bar on top, the editor filling the rest whatever size the frame is given.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  StandardToolBar->setFixedHeight(30);
  layout->addWidget(StandardToolBar);
  layout->addWidget(Editor, 1);

  connect(BoldButton, &QToolButton::clicked, this, &TFrameRichText::BoldButtonClick);
  connect(ItalicButton, &QToolButton::clicked, this, &TFrameRichText::ItalicButtonClick);
  connect(UnderlineButton, &QToolButton::clicked, this, &TFrameRichText::UnderlineButtonClick);
  connect(LeftAlign, &QToolButton::clicked, this, &TFrameRichText::LeftAlignClick);
  connect(CenterAlign, &QToolButton::clicked, this, &TFrameRichText::CenterAlignClick);
  connect(RightAlign, &QToolButton::clicked, this, &TFrameRichText::RightAlignClick);
  connect(BulletsButton, &QToolButton::clicked, this, &TFrameRichText::BulletsButtonClick);
  connect(ColorBox1, &QComboBox::activated, this, [this](int index) {
    if (index == ColorBox1->count() - 1 && !FUpdating) {
      const QColor c = QColorDialog::getColor(SelectedColor(), this, QStringLiteral("Cor do texto"));
      if (!c.isValid()) return;
      ColorBox1->setItemData(index, c);
      ColorBox1->setItemIcon(index, swatch(c));
    }
    ColorBox1Change();
  });
  connect(Editor, &QTextEdit::cursorPositionChanged, this, &TFrameRichText::EditorSelectionChange);
  connect(Editor, &QTextEdit::selectionChanged, this, &TFrameRichText::EditorSelectionChange);
  connect(Editor, &QTextEdit::currentCharFormatChanged, this, &TFrameRichText::EditorSelectionChange);
  EditorSelectionChange();
}

QTextCharFormat TFrameRichText::CurrText() const { return Editor->currentCharFormat(); }

void TFrameRichText::MergeFormat(const QTextCharFormat& format) {
  // With a selection the selection changes; without one, the text typed next.
  Editor->mergeCurrentCharFormat(format);
  Editor->setFocus();
}

void TFrameRichText::BoldButtonClick() {
  if (FUpdating) return;
  QTextCharFormat f;
  f.setFontWeight(BoldButton->isChecked() ? QFont::Bold : QFont::Normal);
  MergeFormat(f);
}

void TFrameRichText::ItalicButtonClick() {
  if (FUpdating) return;
  QTextCharFormat f;
  f.setFontItalic(ItalicButton->isChecked());
  MergeFormat(f);
}

void TFrameRichText::UnderlineButtonClick() {
  if (FUpdating) return;
  QTextCharFormat f;
  f.setFontUnderline(UnderlineButton->isChecked());
  MergeFormat(f);
}

void TFrameRichText::AlignClick(QToolButton* button) {
  if (FUpdating) return;
  switch (button->property("Tag").toInt()) {
    case 1: Editor->setAlignment(Qt::AlignRight); break;
    case 2: Editor->setAlignment(Qt::AlignHCenter); break;
    default: Editor->setAlignment(Qt::AlignLeft); break;
  }
  Editor->setFocus();
}

void TFrameRichText::BulletsButtonClick() {
  if (FUpdating) return;
  QTextCursor c = Editor->textCursor();
  c.beginEditBlock();
  if (BulletsButton->isChecked()) {
    if (!c.currentList()) makeBullet(c);
  } else {
    removeBullet(c);
  }
  c.endEditBlock();
  Editor->setFocus();
}

QColor TFrameRichText::SelectedColor() const { return ColorBox1->currentData().value<QColor>(); }

void TFrameRichText::SelectColor(const QColor& color) {
  for (int i = 0; i < ColorBox1->count() - 1; ++i)
    if (ColorBox1->itemData(i).value<QColor>().rgb() == color.rgb()) {
      ColorBox1->setCurrentIndex(i);
      return;
    }
  const int custom = ColorBox1->count() - 1;
  ColorBox1->setItemData(custom, color);
  ColorBox1->setItemIcon(custom, swatch(color));
  ColorBox1->setCurrentIndex(custom);
}

void TFrameRichText::ColorBox1Change() {
  if (FUpdating) return;
  QTextCharFormat f;
  f.setForeground(SelectedColor());
  MergeFormat(f);
}

void TFrameRichText::EditorSelectionChange() {
  FUpdating = true;
  const QTextCharFormat f = Editor->currentCharFormat();
  BoldButton->setChecked(f.fontWeight() >= QFont::DemiBold);
  ItalicButton->setChecked(f.fontItalic());
  UnderlineButton->setChecked(f.fontUnderline());
  const QTextCursor c = Editor->textCursor();
  BulletsButton->setChecked(c.currentList() != nullptr);
  SelectColor(f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush
                  ? f.foreground().color()
                  : QColor(Qt::black));
  switch (alignOf(c.blockFormat().alignment())) {
    case TAlign::Right: RightAlign->setChecked(true); break;
    case TAlign::Center: CenterAlign->setChecked(true); break;
    default: LeftAlign->setChecked(true); break;
  }
  UpdateCursorPos();
  FUpdating = false;
}

void TFrameRichText::UpdateCursorPos() {
  const QTextCursor c = Editor->textCursor();
  FLine = c.blockNumber();
  FColumn = c.positionInBlock();
}

}  // namespace shared
