#pragma once
// TFrameRichText: a small formatting tool bar (colour, bold, italic, underline, paragraph
// alignment, bullets) over a data-aware rich-text editor. A record window places it on a page and
// binds the editor to a memo field; the field receives the document as RTF (shared/RichText.h)
// and the record window saves the row.
//
// The editor's document never loads anything from outside: it answers every resource request
// (pictures, style sheets) with nothing, and pasted or dropped content is taken as text with the
// formats the frame edits, nothing else.
#include "shared/RichText.h"
#include "vx/DBControls.h"

#include <QComboBox>
#include <QFrame>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace shared {

// The document of the frame: formats only, never a resource.
class TRichTextDocument : public QTextDocument {
  Q_OBJECT
 public:
  using QTextDocument::QTextDocument;

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

// Between the editor's document and the stored model.
richtext::TRichDoc DocumentToRich(const QTextDocument& document);
void RichToDocument(const richtext::TRichDoc& doc, QTextDocument& document);

// The editor, bound to a memo field that holds RTF.
class TDBRichEdit : public QTextEdit, public vx::TFieldLink {
  Q_OBJECT
 public:
  explicit TDBRichEdit(QWidget* parent = nullptr);
  void SetDataSource(vx::TDataSetIntf* dataSet, const QString& dataField);
  // The document as RTF.
  QString Rtf() const;
  void SetRtf(const QString& rtf);
  void UpdateRecord() override;
  QString Text() const override { return toPlainText(); }
  QWidget* Widget() override { return this; }
  void Refresh();

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  bool FLoading = false;
  bool FWriting = false;
  QString FLastValue;  // the field's text as last read or written
};

class TFrameRichText : public QFrame {
  Q_OBJECT
 public:
  explicit TFrameRichText(QWidget* parent = nullptr);

  // The attributes a formatting command changes: the selection's, or those of text typed next.
  QTextCharFormat CurrText() const;
  void UpdateCursorPos();
  int CursorLine() const { return FLine; }
  int CursorColumn() const { return FColumn; }

  void BoldButtonClick();
  void ItalicButtonClick();
  void UnderlineButtonClick();
  void LeftAlignClick() { AlignClick(LeftAlign); }
  void CenterAlignClick() { AlignClick(CenterAlign); }
  void RightAlignClick() { AlignClick(RightAlign); }
  void BulletsButtonClick();
  void ColorBox1Change();
  void EditorSelectionChange();
  // The colour box's colour (its custom entry holds any other colour).
  QColor SelectedColor() const;
  void SelectColor(const QColor& color);

  QToolBar* StandardToolBar;
  QComboBox* ColorBox1;
  QToolButton *BoldButton, *ItalicButton, *UnderlineButton, *LeftAlign, *CenterAlign, *RightAlign, *BulletsButton;
  TDBRichEdit* Editor;
  QList<QIcon> ToolbarImages;

 private:
  void AlignClick(QToolButton* button);
  void MergeFormat(const QTextCharFormat& format);
  bool FUpdating = false;
  int FLine = 0, FColumn = 0;
};

}  // namespace shared
