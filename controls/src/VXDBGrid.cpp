#include "vx/VXDBGrid.h"

#include "vx/DBControls.h"
#include "vx/TypedInput.h"
#include "vx/MaskedEdit.h"

#include "pk/abort.h"
#include "pk/data/typeddate.h"
#include "pk/format.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace vx {

QColor ColorFromTColor(unsigned c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

namespace {

// A fraction as it is typed: the plain text of a number (pk::format::floatToText) written out where
// that has an exponent ("1e-05" is "0,00001"), which pk::format::readTypedNumber reads as no number.
QString TypedNumberText(double value) {
  QString text = pk::format::floatToText(value);
  if (!std::isfinite(value) || !text.contains(u'e')) return text;
  // As many decimals as its 15 significant digits need, the zeros after them left out.
  const int exponent = int(std::floor(std::log10(std::fabs(value))));
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(14 - exponent, 0, 340), value);
  text = QString::fromLatin1(buf);
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  return text.replace(u'.', pk::format::defaultFormatSettings().decimalSeparator);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The grid's model: one column per grid column, rows straight from the data set's model (which
// fetches on demand; canFetchMore/fetchMore are passed through).
class TGridModel : public QAbstractTableModel {
 public:
  explicit TGridModel(TVXDBGrid* grid) : QAbstractTableModel(grid), FGrid(grid) {}

  void SetSource(TDataSetIntf* ds) {
    beginResetModel();
    if (FSource) FSource->disconnect(this);
    FDataSet = ds;
    FSource = ds ? ds->Model() : nullptr;
    if (FSource) {
      connect(FSource, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
      connect(FSource, &QAbstractItemModel::modelReset, this, [this] {
        FAppendRow = Appending();
        endResetModel();
      });
      connect(FSource, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex&, int a, int b) {
        // The new line posted: the row shown for it becomes the stored row, nothing moves.
        if (FAppendRow && !Appending() && a == b && a == SourceRows()) {
          FAppendRow = false;
          FPosting = true;
          return;
        }
        beginInsertRows({}, a, b);
      });
      connect(FSource, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int a, int) {
        if (FPosting) {
          FPosting = false;
          if (columnCount() > 0) emit dataChanged(index(a, 0), index(a, columnCount() - 1));
          return;
        }
        endInsertRows();
      });
      connect(FSource, &QAbstractItemModel::rowsAboutToBeRemoved, this,
              [this](const QModelIndex&, int a, int b) { beginRemoveRows({}, a, b); });
      connect(FSource, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
      connect(FSource, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { emit layoutAboutToBeChanged(); });
      connect(FSource, &QAbstractItemModel::layoutChanged, this, [this] { emit layoutChanged(); });
      connect(FSource, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
        if (columnCount() > 0) emit dataChanged(index(a.row(), 0), index(b.row(), columnCount() - 1));
      });
    }
    FAppendRow = Appending();
    endResetModel();
  }
  // A new line being added is shown as a row of its own after the stored ones (the data set adds
  // it there when it is posted), so every stored line stays in view meanwhile.
  void FollowState() {
    const bool want = Appending();
    if (want == FAppendRow) return;
    const int at = SourceRows();
    if (want) {
      beginInsertRows({}, at, at);
      FAppendRow = true;
      endInsertRows();
    } else {
      beginRemoveRows({}, at, at);
      FAppendRow = false;
      endRemoveRows();
    }
  }
  // The row of the line being added; -1 when none.
  int AppendRow() const { return FAppendRow ? SourceRows() : -1; }
  void Reset() { beginResetModel(); endResetModel(); }
  void BeginReset() { beginResetModel(); }
  void EndReset() { endResetModel(); }
  void ColumnsChanged() {
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
    if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    if (parent.isValid()) return 0;
    return SourceRows() + (FAppendRow ? 1 : 0);
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : FGrid->ColumnCount();
  }
  bool canFetchMore(const QModelIndex& parent) const override {
    return !parent.isValid() && FSource && FDataSet && FDataSet->Active() && FSource->canFetchMore({});
  }
  void fetchMore(const QModelIndex& parent) override {
    if (!parent.isValid() && FSource) FSource->fetchMore({});
  }

  QVariant data(const QModelIndex& idx, int role) const override {
    if (!idx.isValid() || !FDataSet || idx.column() >= FGrid->ColumnCount()) return {};
    const TColumn& col = FGrid->Column(idx.column());
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(col.Alignment | Qt::AlignVCenter);
    if (col.Field < 0 || col.Field >= FDataSet->FieldCount()) return {};
    // The line being edited or added shows its edit buffer.
    const bool buffer = idx.row() == AppendRow() ||
                        (FDataSet->State() == TDataSetState::dsEdit && idx.row() == FDataSet->RecNo() - 1);
    if (role == Qt::DisplayRole)
      return buffer ? FDataSet->DisplayText(col.Field) : FDataSet->DisplayTextAt(idx.row(), col.Field);
    if (role == Qt::EditRole) return buffer ? FDataSet->Value(col.Field) : FDataSet->ValueAt(idx.row(), col.Field);
    return {};
  }
  bool setData(const QModelIndex& idx, const QVariant& value, int role) override {
    if (role != Qt::EditRole || !FDataSet || !idx.isValid()) return false;
    const TColumn& col = FGrid->Column(idx.column());
    if (col.Field < 0) return false;
    if (idx.row() != FGrid->CurrentRow()) FDataSet->SetRecNo(idx.row() + 1);
    FDataSet->SetValue(col.Field, value);
    return true;
  }
  Qt::ItemFlags flags(const QModelIndex& idx) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (idx.isValid() && FGrid->HasOption(dgEditing) && !FGrid->ReadOnly() && !FGrid->ShowCheckBox()) {
      const TColumn& col = FGrid->Column(idx.column());
      if (col.Field >= 0 && !FDataSet->Field(col.Field).ReadOnly()) f |= Qt::ItemIsEditable;
    }
    return f;
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal) {
      if (section < 0 || section >= FGrid->ColumnCount()) return {};
      const TColumn& col = FGrid->Column(section);
      if (role == Qt::DisplayRole) return col.Title;
      if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
      return {};
    }
    if (role == Qt::DisplayRole) return section == FGrid->CurrentRow() ? QStringLiteral("\u25B8") : QString();
    return {};
  }

 private:
  int SourceRows() const { return FSource && FDataSet && FDataSet->Active() ? FSource->rowCount() : 0; }
  bool Appending() const {
    return FDataSet && FDataSet->Active() && FDataSet->State() == TDataSetState::dsInsert;
  }

  TVXDBGrid* FGrid;
  QPointer<TDataSetIntf> FDataSet;
  QPointer<QAbstractItemModel> FSource;
  bool FAppendRow = false;  // the line being added is shown (the last row)
  bool FPosting = false;    // its post is turning it into a stored row
};

// ---------------------------------------------------------------------------------------------
// The cell painter.
class TGridDelegate : public QStyledItemDelegate {
 public:
  explicit TGridDelegate(TVXDBGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& idx) const override {
    TDataSetIntf* ds = FGrid->DataSet();
    if (!ds || !idx.isValid()) return;
    const QRect rect = option.rect;
    const TColumn& col = FGrid->Column(idx.column());
    const int row = idx.row();
    const bool current = row == FGrid->CurrentRow();
    const bool selectedState = (option.state & QStyle::State_Selected) && idx.column() == FGrid->currentIndex().column();
    const bool cellSelected = FGrid->HasOption(dgRowSelect) ? current : selectedState && current;
    const bool focused = FGrid->hasFocus();
    const bool hasRecords = FGrid->model()->rowCount() > 0;
    const bool checkCell = FGrid->ShowCheckBox() && idx.column() == 0 && hasRecords;

    QRect textRect = rect.adjusted(1, 0, 0, 0);
    if (checkCell && rect.height() > 14) textRect.setLeft(textRect.left() + rect.height() + 2);
    // The current row's ellipsis button covers the cell's right end: the value goes left of it.
    if (QWidget* button = FGrid->EditButtonWidget(); button && current && button->geometry().intersects(rect))
      textRect.setRight(qMax(textRect.left(), button->geometry().left() - 1));

    QColor brush = FGrid->Color();
    QColor fontColor = option.palette.color(QPalette::Text);
    QFont font = FGrid->font();
    // Zebra: even record numbers take the zebra colour, whatever the scroll position.
    if (FGrid->ShowZebraLines() && ((row + 1) % 2 == 0)) brush = FGrid->ZebraColor();
    if ((FGrid->ShowHighlightedRow() && current) || (cellSelected && focused)) {
      brush = FGrid->HighlightColor();
      fontColor = FGrid->HighlightTextColor();
    }
    // The platform's highlight for the focused cell.
    if (FGrid->DefaultHighlight() && cellSelected && (focused || FGrid->HasOption(dgAlwaysShowSelection)) &&
        (!FGrid->OnGetTextColor || !FGrid->HasOption(dgRowSelect)) && !FGrid->ShowHighlightedRow()) {
      brush = option.palette.color(QPalette::Highlight);
      fontColor = option.palette.color(QPalette::HighlightedText);
    }
    if (FGrid->OnGetTextColor) {
      const bool selected = (current && FGrid->ShowHighlightedRow()) ||
                            (cellSelected && (focused || FGrid->HasOption(dgAlwaysShowSelection)));
      QColor b = selected ? FGrid->HighlightColor() : brush;
      QFont f = font;
      QColor fc = fontColor;
      bool showSelection = true;
      FGrid->FPaintingRow = row;
      FGrid->OnGetTextColor(FGrid, col, selected, b, f, fc, showSelection);
      FGrid->FPaintingRow = -1;
      // The handler's colours win over the highlight and the zebra colour.
      brush = b;
      font = f;
      fontColor = fc;
    }
    p->save();
    p->fillRect(rect, brush);
    p->setFont(font);
    p->setPen(fontColor);
    const QString text = idx.data(Qt::DisplayRole).toString();
    QRect tr = textRect;
    const Qt::Alignment h = col.Alignment & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight) tr.setRight(tr.right() - 3);
    else if (!(h & Qt::AlignHCenter)) tr.setLeft(tr.left() + 2);
    p->setClipRect(rect);
    p->drawText(tr, int(h ? h : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                QFontMetrics(font).elidedText(text, Qt::ElideNone, tr.width()));
    if (checkCell) {
      bool checked = FGrid->RowMarked(row);
      if (FGrid->OnGetCheckBoxValue) FGrid->OnGetCheckBoxValue(FGrid, checked);
      QStyleOptionButton box;
      const int side = qMin(rect.height(), 16);
      const int boxArea = rect.height() > 14 ? rect.height() : rect.width();
      box.rect = QRect(rect.left() + (boxArea - side) / 2 + 1, rect.top() + (rect.height() - side) / 2, side, side);
      box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
      box.palette = option.palette;
      box.palette.setColor(QPalette::Base, Qt::white);
      FGrid->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, FGrid);
    }
    p->restore();
    if (FGrid->OnDrawColumnCell) {
      p->save();
      p->setClipRect(rect);
      FGrid->OnDrawColumnCell(FGrid, p, rect, row, col);
      p->restore();
    }
  }

  // A number is typed as text and read as every number typed in the system is, when the cell is left
  // (TVXDBGrid::commitData refuses it there, naming the column, and keeps the cell open with what was
  // typed); a spin box read "1.500" as 1.500 where the same window's fields read 1,50, and cut the
  // decimals it did not show without a word.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& idx) const override {
    TDataSetIntf* ds = FGrid->DataSet();
    const TColumn& col = FGrid->Column(idx.column());
    if (FGrid->NumberColumn(idx.column())) {
      auto* line = new QLineEdit(parent);
      line->setFrame(false);
      line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      line->setProperty("pkNumberColumn", idx.column());
      FGrid->FEditor = line;
      return line;
    }
    if (const int kind = DateKind(ds, col.Field)) {
      // A date cell is typed as the record windows' dates are: into its mask, whole (the picker
      // took a date typed after a click on its year as another year, and moved 31/02 to 28/02).
      auto* edit = new QLineEdit(parent);
      edit->setFrame(false);
      TMaskedEdit::Of(edit)->SetEditMask(DateEditMask(kind == 2));
      edit->setProperty("pkField", col.Field);
      edit->setProperty("pkDate", kind);
      edit->setProperty("pkColumn", idx.column());
      // Taken whole when it opens, and by the first click into it, as every date is.
      TypeOverWhole(edit, [] { return true; });
      FGrid->FEditor = edit;
      return edit;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, idx);
    // A text cell takes no more characters than its column holds, and says so by its title.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && ds && col.Field >= 0 && ds->TextLength(col.Field) > 0) {
      line->setMaxLength(ds->TextLength(col.Field));
      StopAtLength(line, [title = col.Title] { return title; });
      // A CPF/CNPJ, telephone or CEP cell takes it as every field of such a column does.
      if (const QString name = ds->Field(col.Field).FieldName(); pk::format::numberKindOf(name) != pk::format::NumberKind::None)
        TMaskedEdit::Of(line)->SetColumn(name, [title = col.Title] { return title; });
    }
    editor->setProperty("pkField", col.Field);
    editor->setProperty("pkCaption", col.Title);
    FGrid->FEditor = editor;
    return editor;
  }

  // A number's text to type over: its digits and decimal comma, without grouping ("1500,5") or an
  // exponent ("0,00001"), so that the cell left as it opened keeps its number.
  void setEditorData(QWidget* editor, const QModelIndex& idx) const override {
    if (editor->property("pkNumberColumn").isValid()) {
      const QVariant v = idx.data(Qt::EditRole);
      const bool fraction = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
      if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(fraction && !v.isNull() ? TypedNumberText(v.toDouble()) : pk::format::formatValue(v, {}));
      return;
    }
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit || !edit->property("pkDate").toInt()) return QStyledItemDelegate::setEditorData(editor, idx);
    const QVariant v = idx.data(Qt::EditRole);
    const bool withTime = edit->property("pkDate").toInt() == 2;
    edit->setText(v.isNull() ? QString()
                  : withTime ? v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))
                             : v.toDate().toString(QStringLiteral("dd/MM/yyyy")));
    edit->selectAll();
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& idx) const override {
    if (editor->property("pkNumberColumn").isValid()) {
      if (auto* line = qobject_cast<QLineEdit*>(editor)) model->setData(idx, FGrid->TypedNumber(idx.column(), line->text()));
      return;
    }
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit || !edit->property("pkDate").toInt()) return QStyledItemDelegate::setModelData(editor, model, idx);
    // (a date the cell refuses never comes here: TVXDBGrid::commitData keeps the cell open with it)
    const pk::data::TypedDate d = Typed(edit, idx.column());
    if (!d.refusal.isEmpty()) return;
    if (edit->property("pkDate").toInt() == 2) model->setData(idx, d.Empty() ? QVariant() : QVariant(d.value));
    else model->setData(idx, d.Empty() ? QVariant() : QVariant(d.value.date()));
  }

  // Why what the cell's editor holds cannot be stored (a number or a date its column refuses), in the
  // user's words naming the column; empty when it can.
  QString Refusal(QWidget* editor) const {
    if (const QVariant column = editor->property("pkNumberColumn"); column.isValid()) {
      if (auto* line = qobject_cast<QLineEdit*>(editor)) try {
          FGrid->TypedNumber(column.toInt(), line->text());
        } catch (const std::exception& e) {
          return QString::fromUtf8(e.what());
        }
      return {};
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && edit->property("pkDate").toInt())
      return Typed(edit, edit->property("pkColumn").toInt()).refusal;  // (the current cell may have moved on)
    return {};
  }

  // A drop onto a cell's editor follows the drop rule of the data controls; a date the cell refuses
  // keeps the cell open with what was typed, told in words naming its column.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::FocusOut) {
      // The box telling a refusal takes the focus: the cell stays open meanwhile.
      if (FTelling || FGrid->FTelling) return true;
      // A window closing, or a command's button clicked (the command takes or drops the typing itself):
      // the cell stays as typed.
      auto* w = static_cast<QWidget*>(watched);
      const int reason = static_cast<QFocusEvent*>(e)->reason();
      if (!w->isVisible() || LeftForCommand(w, reason)) return true;
      FGrid->FLeaveReason = reason;
      const bool r = QStyledItemDelegate::eventFilter(watched, e);
      FGrid->FLeaveReason = -1;
      return r;
    }
    if (e->type() == QEvent::KeyPress)
      if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && edit->property("pkDate").toInt()) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter) {
          const int column = FGrid->currentIndex().column();
          const pk::data::TypedDate d = Typed(edit, column);
          if (!d.refusal.isEmpty()) {
            FTelling = true;
            TellRefused(edit, d.refusal);
            FTelling = false;
            return true;
          }
        }
      }
    if (e->type() == QEvent::Drop)
      if (auto* line = qobject_cast<QLineEdit*>(watched)) {
        TDataSetIntf* ds = FGrid->DataSet();
        const int field = line->property("pkField").toInt();
        // Named as the grid titles it.
        const QString caption = line->property("pkCaption").toString();
        if (FilterLineEditDrop(line, e, ds, ds ? field : -1, caption)) return true;
      }
    return QStyledItemDelegate::eventFilter(watched, e);
  }

  // 1 for a date field, 2 for a date and time, 0 otherwise.
  static int DateKind(TDataSetIntf* ds, int field) {
    if (!ds || field < 0 || field >= ds->FieldCount()) return 0;
    const TFieldKind k = ds->Field(field).Kind();
    return k == TFieldKind::Date ? 1 : k == TFieldKind::DateTime ? 2 : 0;
  }

  // The date typed into a date cell's editor, read as every typed date is, named by the column.
  pk::data::TypedDate Typed(QLineEdit* edit, int column) const {
    const QString caption = column >= 0 && column < FGrid->ColumnCount() ? FGrid->Column(column).Title : QString();
    return pk::data::readTypedDate(edit->displayText(), caption, edit->property("pkDate").toInt() == 2);
  }

 private:
  TVXDBGrid* FGrid;
  bool FTelling = false;
};

// ---------------------------------------------------------------------------------------------

TVXDBGrid::TVXDBGrid(QWidget* parent)
    : QTableView(parent),
      FModel(new TGridModel(this)),
      FOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
               dgConfirmDelete | dgCancelOnExit | dgTitleClick | dgTitleHotTrack) {
  setModel(FModel);
  setItemDelegate(new TGridDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setWordWrap(false);
  setGridStyle(Qt::SolidLine);
  setStyleSheet(QStringLiteral("QTableView { gridline-color: #d8d8d8; }"));
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setStyleSheet(QStringLiteral(
      "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfbfb, stop:1 #e4e4e4);"
      " border: none; border-right: 1px solid #c9c9c9; border-bottom: 1px solid #b9b9b9; padding-left: 4px; }"));
  verticalHeader()->setStyleSheet(QStringLiteral(
      "QHeaderView::section { background: #f0f0f0; border: none; border-right: 1px solid #c9c9c9;"
      " border-bottom: 1px solid #d8d8d8; color: #303030; }"));
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(8);
  verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
  verticalHeader()->setFixedWidth(14);
  horizontalHeader()->setMinimumSectionSize(8);

  FZebraColor = ColorFromTColor(16771541);
  FHighlightColor = ColorFromTColor(9783808);
  FHighlightTextColor = QApplication::palette().color(QPalette::HighlightedText);
  SetDefaultHighlight(true);
  SetTitleHeight(18);
  SetRowsHeight(18);

  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    if (FShowCheckBox && FTitleCheckBox && section == 0) AllCheckBoxClick();
    if (HasOption(dgTitleClick) && OnTitleClick) OnTitleClick(section);
  });
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
    // Keep logical order = visual order: the column list itself is reordered.
    QHeaderView* h = horizontalHeader();
    const bool b = h->blockSignals(true);
    h->moveSection(to, from);
    h->blockSignals(b);
    MoveColumn(from, to);
  });
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (section >= 0 && section < FColumns.size() && FColumns[section].Visible) FColumns[section].Width = size;
    PlaceEditButton();
  });
  // What is typed into a cell follows the rule of every typed value: a click elsewhere, a command
  // that saves or one that throws the work away (TypedInput.h).
  MakeTypedInput(
      this, [this] { return HoldsTyped(); }, [this] { return CommitEditor(); }, [this] { DropTyped(); },
      [this](const QWidget* target) {
        QWidget* editor = FEditor;
        return editor && state() == QAbstractItemView::EditingState &&
               (target == editor || editor->isAncestorOf(target));
      });
  // Rows going (a line deleted) move the view's current cell to a neighbour: that is no choice of the
  // user's, and the data set's current row is left where the data set puts it.
  connect(FModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { ++FRowsGoing; });
  connect(FModel, &QAbstractItemModel::rowsRemoved, this, [this] {
    --FRowsGoing;
    QTimer::singleShot(0, this, [this] { SyncFromDataSet(); });
  });
  // The ellipsis button follows the rows: opened, re-read, added or removed.
  connect(FModel, &QAbstractItemModel::modelReset, this, [this] { PlaceEditButton(); });
  connect(FModel, &QAbstractItemModel::layoutChanged, this, [this] { PlaceEditButton(); });
  connect(FModel, &QAbstractItemModel::rowsInserted, this, [this] { PlaceEditButton(); });
  connect(FModel, &QAbstractItemModel::rowsRemoved, this, [this] { PlaceEditButton(); });
  LayoutChanged();
}

TVXDBGrid::~TVXDBGrid() = default;

void TVXDBGrid::SetDataSet(TDataSetIntf* dataSet) {
  if (FDataSet) FDataSet->disconnect(this);
  FDataSet = dataSet;
  ResolveFields();
  FModel->SetSource(dataSet);
  SelectedRows.clear();
  if (dataSet) {
    connect(dataSet, &TDataSetIntf::CurrentChanged, this, &TVXDBGrid::SyncFromDataSet);
    connect(dataSet, &TDataSetIntf::DataChanged, this, [this] { viewport()->update(); });
    connect(dataSet, &TDataSetIntf::StateChanged, this, [this] {
      FModel->FollowState();
      SyncFromDataSet();
    });
    connect(dataSet, &TDataSetIntf::LayoutChanged, this, [this] {
      ResolveFields();
      FModel->Reset();
      ApplyColumns();
      SyncFromDataSet();
    });
  }
  ApplyColumns();
  SyncFromDataSet();
}

TColumn& TVXDBGrid::AddColumn(const QString& fieldName, const QString& title, int width) {
  TColumn c;
  c.FieldName = fieldName;
  c.Width = width;
  c.Index = int(FColumns.size());
  c.Title = title;
  if (FDataSet) {
    c.Field = FDataSet->FindField(fieldName);
    if (c.Title.isEmpty() && c.Field >= 0) c.Title = FDataSet->Field(c.Field).Label();
    if (c.Field >= 0 && FDataSet->Field(c.Field).IsNumeric()) c.Alignment = Qt::AlignRight;
  }
  if (c.Title.isEmpty()) c.Title = fieldName;
  FModel->BeginReset();
  FColumns.append(c);
  FModel->EndReset();
  ApplyColumns();
  return FColumns.last();
}

void TVXDBGrid::ClearColumns() {
  FModel->BeginReset();
  FColumns.clear();
  FModel->EndReset();
}

void TVXDBGrid::MoveColumn(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= FColumns.size() || to >= FColumns.size()) return;
  const int cur = currentIndex().column();
  FColumns.move(from, to);
  for (int i = 0; i < FColumns.size(); ++i) FColumns[i].Index = i;
  ApplyColumns();
  FModel->ColumnsChanged();
  if (cur == from) {
    FSyncing = true;
    setCurrentIndex(FModel->index(currentIndex().row(), to));
    FSyncing = false;
  }
  if (OnColumnMoved) OnColumnMoved(from, to);
}

void TVXDBGrid::ColumnsChanged() {
  ResolveFields();
  ApplyColumns();
  FModel->ColumnsChanged();
}

void TVXDBGrid::ResolveFields() {
  for (TColumn& c : FColumns) c.Field = FDataSet ? FDataSet->FindField(c.FieldName) : -1;
}

void TVXDBGrid::ApplyColumns() {
  QHeaderView* h = horizontalHeader();
  const bool b = h->blockSignals(true);
  for (int i = 0; i < FColumns.size(); ++i) {
    setColumnHidden(i, !FColumns[i].Visible);
    if (FColumns[i].Visible) setColumnWidth(i, FColumns[i].Width);
  }
  h->blockSignals(b);
}

int TVXDBGrid::ColumnAt(const QPoint& pos) const { return columnAt(pos.x()); }

QRect TVXDBGrid::CellRect(int column, int row) const { return visualRect(FModel->index(row, column)); }

void TVXDBGrid::SetOptions(TGridOptions options) {
  FOptions = options;
  LayoutChanged();
}

void TVXDBGrid::SetReadOnly(bool v) {
  FReadOnly = v;
  LayoutChanged();
}

void TVXDBGrid::LayoutChanged() {
  // The check-box column and in-place editing exclude each other.
  if (HasOption(dgEditing)) FShowCheckBox = false;
  horizontalHeader()->setVisible(HasOption(dgTitles));
  verticalHeader()->setVisible(HasOption(dgIndicator));
  setShowGrid(HasOption(dgColLines) || HasOption(dgRowLines));
  setSelectionBehavior(HasOption(dgRowSelect) ? SelectRows : SelectItems);
  horizontalHeader()->setSectionResizeMode(HasOption(dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
  horizontalHeader()->setSectionsClickable(true);
  setEditTriggers(HasOption(dgEditing) && !FReadOnly
                      ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed
                      : QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(HasOption(dgTabs));
  ApplyHeights();
  viewport()->update();
  PlaceEditButton();
}

void TVXDBGrid::ApplyHeights() {
  verticalHeader()->setDefaultSectionSize(FRowsHeight);
  if (HasOption(dgTitles)) horizontalHeader()->setFixedHeight(FTitleHeight);
}

void TVXDBGrid::SetDefaultHighlight(bool v) { FDefaultHighlight = v; viewport()->update(); }
void TVXDBGrid::SetShowZebraLines(bool v) { FShowZebraLines = v; viewport()->update(); }
void TVXDBGrid::SetShowHighlightedRow(bool v) { FShowHighlightedRow = v; viewport()->update(); }
void TVXDBGrid::SetHighlightColor(const QColor& c) { FHighlightColor = c; viewport()->update(); }
void TVXDBGrid::SetZebraColor(const QColor& c) { FZebraColor = c; viewport()->update(); }

void TVXDBGrid::SetShowCheckBox(bool v) {
  FShowCheckBox = v;
  if (v) FOptions &= ~unsigned(dgEditing);
  setEditTriggers(HasOption(dgEditing) && !FReadOnly ? editTriggers() : QAbstractItemView::NoEditTriggers);
  viewport()->update();
}

void TVXDBGrid::SetRowsHeight(int v) {
  FRowsHeight = v;
  verticalHeader()->setDefaultSectionSize(v);
  SetTitleHeight(FTitleHeight);
}

void TVXDBGrid::SetTitleHeight(int v) {
  FTitleHeight = v;
  if (HasOption(dgTitles)) horizontalHeader()->setFixedHeight(v);
}

int TVXDBGrid::CurrentRow() const {
  if (!FDataSet || !FDataSet->Active()) return -1;
  if (const int appending = FModel->AppendRow(); appending >= 0) return appending;
  return FDataSet->RecNo() - 1;
}

bool TVXDBGrid::LineEditing() const {
  return FDataSet && (FDataSet->State() == TDataSetState::dsEdit || FDataSet->State() == TDataSetState::dsInsert);
}

bool TVXDBGrid::TakesEscape() const { return state() == QAbstractItemView::EditingState || LineEditing(); }

void TVXDBGrid::LeaveLineFor(int row) {
  // An untouched new line is dropped; any other line is posted and may be refused.
  if (FDataSet->State() == TDataSetState::dsInsert && !FDataSet->Modified()) FDataSet->Cancel();
  FDataSet->SetRecNo(row + 1);
}

void TVXDBGrid::Refused(const std::exception& e) {
  // A silent abort says nothing; the user stays on the line either way.
  if (dynamic_cast<const pk::SilentAbort*>(&e)) return;
  QMessageBox::critical(this, QStringLiteral("Erro"), QString::fromUtf8(e.what()));
}

bool TVXDBGrid::NumberColumn(int column) const {
  if (!FDataSet || column < 0 || column >= FColumns.size()) return false;
  const int field = FColumns[column].Field;
  if (field < 0 || field >= FDataSet->FieldCount()) return false;
  const TFieldInfo f = FDataSet->Field(field);
  return f.IsNumeric() && !f.Data().onSetText;
}

QVariant TVXDBGrid::TypedNumber(int column, const QString& text) const {
  const TColumn& col = FColumns[column];
  return pk::data::typedNumber(FDataSet->Field(col.Field).Data(), text, col.Title);
}

bool TVXDBGrid::CommitEditor() {
  QWidget* editor = FEditor;
  if (state() != QAbstractItemView::EditingState || !editor) return true;
  commitData(editor);
  if (FRefused == editor) {
    FRefused = nullptr;
    return false;
  }
  closeEditor(editor, QAbstractItemDelegate::NoHint);
  return true;
}

bool TVXDBGrid::HoldsTyped() const { return state() == QAbstractItemView::EditingState && FEditor; }

void TVXDBGrid::DropTyped() {
  QWidget* editor = FEditor;
  if (state() != QAbstractItemView::EditingState || !editor) return;
  FRefused = nullptr;
  FKept = nullptr;
  QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void TVXDBGrid::commitData(QWidget* editor) {
  // The refusal's box took the focus from the cell: that is no leaving of it.
  if (FTelling) return;
  FRefused = nullptr;
  QString why;
  try {
    why = static_cast<TGridDelegate*>(itemDelegate())->Refusal(editor);
    if (why.isEmpty()) QTableView::commitData(editor);
  } catch (const std::exception& e) {
    why = QString::fromUtf8(e.what());
  }
  if (why.isEmpty()) return;
  // Refused (a number or a date the column cannot take, a value the field's rules refuse): the cell
  // stays open with what was typed, to be corrected or given up with Escape. One click leaves the cell
  // twice (its focus, then the current cell): told once.
  FRefused = editor;
  if (FLeaveReason >= 0) {
    TellRefusedOnLeave(editor, why, FLeaveReason);
    return;
  }
  FTelling = true;
  TellRefused(editor, why);
  FTelling = false;
}

void TVXDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (FTelling) return;
  if (editor && editor == FRefused) {
    FRefused = nullptr;
    FKept = editor;
    editor->setFocus();
    return;
  }
  QTableView::closeEditor(editor, hint);
}

void TVXDBGrid::SyncFromDataSet() {
  if (FSyncing) return;
  FSyncing = true;
  const int row = CurrentRow();
  if (row >= 0 && row < FModel->rowCount()) {
    const int col = qMax(0, currentIndex().column());
    setCurrentIndex(FModel->index(row, qMin(col, qMax(0, FModel->columnCount() - 1))));
  } else if (row < 0) {
    setCurrentIndex(QModelIndex());
  }
  FSyncing = false;
  verticalHeader()->viewport()->update();
  viewport()->update();
  PlaceEditButton();
}

void TVXDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  FKept = nullptr;
  QTableView::currentChanged(current, previous);
  if (QWidget* kept = FKept; kept && !FSyncing && previous.isValid()) {
    // The cell left holds a refused value: the grid stays on it, its text as typed.
    FKept = nullptr;
    FSyncing = true;
    setCurrentIndex(previous);
    FSyncing = false;
    kept->setFocus();
    return;
  }
  if (!FSyncing && FRowsGoing == 0 && FDataSet && FDataSet->Active() && current.isValid() &&
      current.row() != CurrentRow()) {
    FSyncing = true;
    try {
      LeaveLineFor(current.row());
      FSyncing = false;
    } catch (const std::exception& e) {
      // The line left was refused: the move is undone and the user stays on it.
      const int stay = CurrentRow();
      if (stay >= 0 && stay < FModel->rowCount()) setCurrentIndex(FModel->index(stay, current.column()));
      FSyncing = false;
      Refused(e);
    }
  }
  // The whole row changes colour when the current record moves.
  viewport()->update();
  verticalHeader()->viewport()->update();
  PlaceEditButton();
}

void TVXDBGrid::focusInEvent(QFocusEvent* e) {
  // The view puts a grid whose current cell it lost (its rows read again while the focus was away: a
  // box asking about the row) on its first row as the focus comes back; the row the grid marks is the
  // data set's, and a command answered in that box acts on it.
  if (!currentIndex().isValid()) SyncFromDataSet();
  QTableView::focusInEvent(e);
  viewport()->update();
  // A cell left open (its value refused, or the window back after a box) takes the keys: they are
  // typed into it, not into the grid behind it.
  if (QWidget* editor = FEditor; editor && state() == QAbstractItemView::EditingState && editor->isVisible())
    editor->setFocus(Qt::OtherFocusReason);
}
void TVXDBGrid::focusOutEvent(QFocusEvent* e) { QTableView::focusOutEvent(e); viewport()->update(); }

void TVXDBGrid::showEvent(QShowEvent* e) {
  QTableView::showEvent(e);
  PlaceEditButton();
}

void TVXDBGrid::resizeEvent(QResizeEvent* e) {
  QTableView::resizeEvent(e);
  PlaceEditButton();
}

void TVXDBGrid::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  PlaceEditButton();
}

QWidget* TVXDBGrid::EditButtonWidget() const { return FEditButton && FEditButton->isVisible() ? FEditButton : nullptr; }

// The ellipsis button sits at the right end of the button column's cell in the current row.
void TVXDBGrid::PlaceEditButton() {
  int column = -1;
  for (int i = 0; i < FColumns.size() && column < 0; ++i)
    if (FColumns[i].EditButton && FColumns[i].Visible) column = i;
  const bool editable = column >= 0 && HasOption(dgEditing) && !FReadOnly && isEnabled() && FDataSet &&
                        FDataSet->Active();
  if (!editable) {
    if (FEditButton) FEditButton->hide();
    return;
  }
  if (!FEditButton) {
    FEditButton = new QToolButton(viewport());
    FEditButton->setObjectName(QStringLiteral("EditButton"));
    FEditButton->setText(QStringLiteral("..."));
    FEditButton->setFocusPolicy(Qt::NoFocus);
    FEditButton->setCursor(Qt::ArrowCursor);
    connect(FEditButton, &QToolButton::clicked, this, [this] {
      for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].EditButton && FColumns[i].Visible) {
          if (OnEditButtonClick) OnEditButtonClick(i);
          return;
        }
    });
  }
  const int row = CurrentRow();
  const int x = columnViewportPosition(column);
  const int w = columnWidth(column);
  const int y = row >= 0 ? rowViewportPosition(row) : 0;
  const int h = row >= 0 ? rowHeight(row) : FRowsHeight;
  if (y < 0 || y >= viewport()->height()) {
    FEditButton->hide();
    return;
  }
  const int bw = qMin(w, h + 2);
  FEditButton->setGeometry(x + w - bw, y, bw, h);
  FEditButton->show();
  FEditButton->raise();
}

bool TVXDBGrid::RowMarked(int row) const {
  if (!FDataSet) return false;
  const QVariant b = FDataSet->BookmarkAt(row);
  return b.isValid() && SelectedRows.contains(b);
}

void TVXDBGrid::SetMark(int row, bool checked) {
  const QVariant b = FDataSet->BookmarkAt(row);
  if (!b.isValid()) return;
  const bool has = SelectedRows.contains(b);
  if (checked && !has) SelectedRows.append(b);
  if (!checked && has) SelectedRows.removeAll(b);
}

void TVXDBGrid::CheckBoxClick() {
  if (!FDataSet || !FDataSet->Active() || FDataSet->RecNo() < 1) return;
  const int row = FDataSet->RecNo() - 1;
  bool checked = !RowMarked(row);
  if (OnCheckBox) OnCheckBox(this, checked);
  SetMark(row, checked);
  viewport()->update();
}

void TVXDBGrid::AllCheckBoxClick() {
  if (!FDataSet || !FDataSet->Active()) return;
  const int count = FDataSet->RecordCount();
  if (count == 0) return;
  const int noted = FDataSet->RecNo();
  const bool allMarked = SelectedRows.size() == count;
  FSyncing = true;  // controls stay still while the walk runs
  try {
    for (int r = 1; r <= count; ++r) {
      FDataSet->SetRecNo(r);
      if (RowMarked(r - 1) == allMarked) CheckBoxClick();
    }
  } catch (...) {
    FSyncing = false;
    throw;
  }
  FSyncing = false;
  FDataSet->SetRecNo(qMax(1, noted));
  SyncFromDataSet();
}

int TVXDBGrid::FittedWidth(int columnIndex) const {
  if (columnIndex < 0 || columnIndex >= FColumns.size()) return 0;
  int w = width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  if (verticalHeader()->isVisible()) w -= verticalHeader()->width();
  for (int i = 0; i < FColumns.size(); ++i)
    if (i != columnIndex && FColumns[i].Visible) w -= FColumns[i].Width;
  return w;
}

void TVXDBGrid::FitColumn(int columnIndex) {
  if (columnIndex < 0 || columnIndex >= FColumns.size()) return;
  FColumns[columnIndex].Width = qMax(8, FittedWidth(columnIndex));
  ApplyColumns();
}

void TVXDBGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (FShowCheckBox && event->button() == Qt::LeftButton) {
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (idx.isValid() && idx.column() == 0) CheckBoxClick();
  }
  QTableView::mouseReleaseEvent(event);
}

void TVXDBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid() && OnDblClick) OnDblClick();
}

void TVXDBGrid::keyPressEvent(QKeyEvent* event) {
  if (OnKeyPress) {
    bool handled = false;
    OnKeyPress(event, handled);
    if (handled) return;
  }
  // Down on the last row of an editable grid appends a row, unless that row is a new one still
  // untouched.
  if (event->key() == Qt::Key_Down && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
      HasOption(dgEditing) && !FReadOnly && FDataSet && FDataSet->Active() &&
      state() != QAbstractItemView::EditingState &&
      (FDataSet->IsEmpty() || CurrentRow() == FModel->rowCount() - 1) && !FModel->canFetchMore({})) {
    const bool fresh = FDataSet->State() == TDataSetState::dsInsert && !FDataSet->Modified();
    try {
      if (!fresh) FDataSet->Append();
    } catch (const std::exception& e) {
      Refused(e);
    }
    return;
  }
  // Escape drops the line being added or undoes the edit of the current one.
  if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState && LineEditing()) {
    try {
      FDataSet->Cancel();
    } catch (const std::exception& e) {
      Refused(e);
    }
    return;
  }
  QTableView::keyPressEvent(event);
}

}  // namespace vx
