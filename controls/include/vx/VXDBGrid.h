#pragma once
// TVXDBGrid: the data grid of every list, lookup, entry and dialog grid of the interactive system.
//
// A view over a data set (vx::TDataSetIntf) with its own cell painting: zebra rows tied to record
// numbers, a highlighted current row, an optional check-box column whose marks are the grid's
// bookmark list (SelectedRows), a per-cell colour and font event, fixed row and title heights and
// FitColumn, which widens one column so the visible columns fill the grid.
// Rows are fetched as the view needs them: painting never asks for more rows than it shows.
#include "vx/DataSet.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTableView>

#include <functional>

class QPainter;
class QToolButton;

namespace vx {

class TVXDBGrid;
class TGridModel;

// Grid options (the base grid's option set).
enum TGridOption : unsigned {
  dgEditing = 1u << 0,
  dgAlwaysShowEditor = 1u << 1,
  dgTitles = 1u << 2,
  dgIndicator = 1u << 3,
  dgColumnResize = 1u << 4,
  dgColLines = 1u << 5,
  dgRowLines = 1u << 6,
  dgTabs = 1u << 7,
  dgRowSelect = 1u << 8,
  dgAlwaysShowSelection = 1u << 9,
  dgConfirmDelete = 1u << 10,
  dgCancelOnExit = 1u << 11,
  dgMultiSelect = 1u << 12,
  dgTitleClick = 1u << 13,
  dgTitleHotTrack = 1u << 14,
};
using TGridOptions = unsigned;

// One column of the grid: which field it shows and how.
struct TColumn {
  QString FieldName;
  QString Title;                                       // caption of the title cell
  int Width = 64;
  bool Visible = true;
  Qt::Alignment Alignment = Qt::AlignLeft;             // left, right or centre
  QString PickList;                                    // lines "caption;value"
  QFont TitleFont;
  int Index = 0;                                       // position in the grid
  int Field = -1;                                      // resolved field index, -1 unknown
  bool EditButton = false;                             // an ellipsis button in the current cell
};

// Colour event: may change the brush colour and font of one cell.
// The font's colour travels beside the font (`fontColor`).
using TEventGetTextColor = std::function<void(TVXDBGrid* sender, const TColumn& column, bool selected,
                                              QColor& brushColor, QFont& font, QColor& fontColor,
                                              bool& showSelection)>;
using TEventGetCheckBoxValue = std::function<void(TVXDBGrid* sender, bool& checked)>;
using TEventCheckBox = std::function<void(TVXDBGrid* sender, bool& checked)>;

class TVXDBGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TVXDBGrid(QWidget* parent = nullptr);
  ~TVXDBGrid() override;

  // ---- data
  void SetDataSet(TDataSetIntf* dataSet);
  TDataSetIntf* DataSet() const { return FDataSet; }

  // ---- columns (the column collection)
  int ColumnCount() const { return int(FColumns.size()); }
  TColumn& Column(int index) { return FColumns[index]; }
  const TColumn& Column(int index) const { return FColumns[index]; }
  TColumn& AddColumn(const QString& fieldName, const QString& title = QString(), int width = 64);
  void ClearColumns();
  // Moves column `from` to position `to` (the others shift); raises OnColumnMoved.
  void MoveColumn(int from, int to);
  // Applies the column list after it was changed through Column(i).
  void ColumnsChanged();
  // Index of the column in the grid's current (left-to-right) order under the point; -1 none.
  int ColumnAt(const QPoint& viewportPos) const;
  QRect CellRect(int column, int row) const;  // row 0 = first data row shown

  // ---- options and look
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions options);
  bool HasOption(TGridOption o) const { return (FOptions & o) != 0; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v);
  QColor Color() const { return FColor; }
  void SetColor(const QColor& c) { FColor = c; viewport()->update(); }

  bool DefaultHighlight() const { return FDefaultHighlight; }
  void SetDefaultHighlight(bool v);
  bool ShowZebraLines() const { return FShowZebraLines; }
  void SetShowZebraLines(bool v);
  bool ShowCheckBox() const { return FShowCheckBox; }
  void SetShowCheckBox(bool v);
  bool ShowHighlightedRow() const { return FShowHighlightedRow; }
  void SetShowHighlightedRow(bool v);
  QColor HighlightColor() const { return FHighlightColor; }
  void SetHighlightColor(const QColor& c);
  QColor HighlightTextColor() const { return FHighlightTextColor; }
  void SetHighlightTextColor(const QColor& c) { FHighlightTextColor = c; }
  QColor ZebraColor() const { return FZebraColor; }
  void SetZebraColor(const QColor& c);
  bool TitleCheckBox() const { return FTitleCheckBox; }
  void SetTitleCheckBox(bool v) { FTitleCheckBox = v; }
  int RowsHeight() const { return FRowsHeight; }
  void SetRowsHeight(int v);
  int TitleHeight() const { return FTitleHeight; }
  void SetTitleHeight(int v);
  // Re-applies options and heights (the base grid's layout change).
  void LayoutChanged();

  TEventGetTextColor OnGetTextColor;
  // Draws over a cell after the grid has painted it (pictures beside the text, for example);
  // `row` is the record's row (0 = first record), the painter is clipped to `rect`.
  std::function<void(TVXDBGrid* sender, QPainter* painter, const QRect& rect, int row, const TColumn& column)>
      OnDrawColumnCell;
  TEventGetCheckBoxValue OnGetCheckBoxValue;
  TEventCheckBox OnCheckBox;
  std::function<void(int column)> OnTitleClick;
  std::function<void(int from, int to)> OnColumnMoved;
  std::function<void()> OnDblClick;
  // Key typed into the grid (text of the key event); set `handled` to swallow it.
  std::function<void(QKeyEvent* event, bool& handled)> OnKeyPress;
  // The ellipsis button of a column (TColumn::EditButton) was clicked; shown in the current row's
  // cell of an editable grid, or in the first row's place while the grid has no rows.
  std::function<void(int column)> OnEditButtonClick;
  // The button, while shown (for tests and screenshots).
  QWidget* EditButtonWidget() const;

  // ---- check-box marks (bookmarks of the marked records)
  QVariantList SelectedRows;
  bool RowMarked(int row) const;
  void CheckBoxClick();
  void AllCheckBoxClick();

  // Widens column `columnIndex` so the visible columns fill the grid.
  void FitColumn(int columnIndex);
  // The width FitColumn gives that column: what the other visible columns leave of the grid (0 or
  // less when they fill it already).
  int FittedWidth(int columnIndex) const;

  // The current grid row (0 = first data row) and whether `row` is the data set's record.
  int CurrentRow() const;
  // Whether the current line is being edited or added (Escape drops or undoes it).
  bool LineEditing() const;
  // Whether Escape belongs to the grid: a cell editor is open or a line is being edited; a window
  // lets it through then instead of cancelling the whole record.
  bool TakesEscape() const;
  // The row being painted while OnGetTextColor runs (the data set's current record stays put).
  int PaintingRow() const { return FPaintingRow; }
  // Stores what the open cell editor holds, as leaving the cell would: false when it is refused (the
  // user was told, the cell stays open with what was typed). A window calls it before saving.
  bool CommitEditor();
  // Whether a cell editor is open (what it holds is the user's until stored or dropped).
  bool HoldsTyped() const;
  // Closes the open cell editor without storing what it holds (a window closing without saving).
  void DropTyped();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  // A cell's value refused when the cell is left keeps the cell open with what was typed.
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  friend class TGridDelegate;
  friend class TGridModel;
  void SyncFromDataSet();
  // Makes `row` the data set's record: an untouched new line is dropped first, any other line is
  // posted (which may be refused: the exception passes on).
  void LeaveLineFor(int row);
  void Refused(const std::exception& e);
  void PlaceEditButton();
  void ApplyHeights();
  void ApplyColumns();
  void ResolveFields();
  void SetMark(int row, bool checked);
  // A column of a number typed as text (a numeric field without a text conversion of its own).
  bool NumberColumn(int column) const;
  // The value of a number typed into a cell of `column` (null when blank); a text that is none, or
  // has more decimals than its field keeps, throws worded with the column's title.
  QVariant TypedNumber(int column, const QString& text) const;

  QPointer<TDataSetIntf> FDataSet;
  TGridModel* FModel;
  QList<TColumn> FColumns;
  TGridOptions FOptions;
  bool FReadOnly = false;
  bool FSyncing = false;
  int FRowsGoing = 0;  // the model is removing rows
  bool FTelling = false;        // a refusal's box is up
  QPointer<QWidget> FRefused;   // the editor whose value was just refused
  QPointer<QWidget> FKept;      // the editor kept open after a refusal
  QPointer<QWidget> FEditor;    // the cell editor made last
  int FLeaveReason = -1;          // the focus reason while the cell's editor is being left
  QColor FColor = Qt::white;
  bool FDefaultHighlight = true;
  bool FShowZebraLines = true;
  bool FShowCheckBox = false;
  bool FShowHighlightedRow = true;
  QColor FHighlightColor;
  QColor FHighlightTextColor;
  QColor FZebraColor;
  bool FTitleCheckBox = false;
  int FRowsHeight = 18;
  int FTitleHeight = 18;
  int FPaintingRow = -1;
  QToolButton* FEditButton = nullptr;
};

// A colour written as one integer $BBGGRR (blue in the high byte), as the settings keep them.
QColor ColorFromTColor(unsigned tcolor);

}  // namespace vx
