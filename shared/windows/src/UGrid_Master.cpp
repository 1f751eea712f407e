#include "shared/UGrid_Master.h"

#include "vx/DBControls.h"
#include "vx/DateEdit.h"
#include "vx/PkDataSet.h"
#include "vx/Search.h"

#include "pk/format.h"

#include <utility>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>

#include <optional>

namespace shared {

using vx::TDataSetIntf;
using vx::TFieldKind;

namespace {
const QColor PlaceholderGrey(0x5A, 0x5A, 0x5A);
const QString Placeholder = QStringLiteral("Pesquisa (F3)");
const QString OrderMark = QStringLiteral("\u00BB");

// The data sets of the windows search through the database utilities' grid filter.
void gridFilter(pk::data::DataSet& ds, const vx::TGridFilter& f) {
  QStringList fields;
  for (int i : f.Fields) {
    if (i < 0 || i >= ds.fieldCount()) throw vx::DataSetError(QStringLiteral("Field index %1 out of range").arg(i));
    fields << std::as_const(ds).fields()[std::size_t(i)].name;
  }
  UDBUtils::Filtro(ds, fields, f.Values, f.OrderBy, f.Where, f.ParamNames, f.ParamValues,
                   f.KeyFromFlags ? ktFieldProviderFlag : ktNone, f.ShowDeleted);
}
const bool gridFilterInstalled = [] {
  vx::TPkDataSet::SetDefaultGridFilter(gridFilter);
  return true;
}();

// The small pictures of the search box: a magnifier and a cross.
QPixmap searchPicture(bool cancel) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1.8, Qt::SolidLine, Qt::RoundCap));
  if (cancel) {
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
  } else {
    p.drawEllipse(QRectF(2, 2, 8.5, 8.5));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
  }
  return pm;
}
}  // namespace

QSize TFrmGrid_Master::ContentsSize() const {
  QSize s = TFrmBase::ContentsSize();
  if (!DBGrd) return s;
  int columns = 0;
  for (int i = 0; i < DBGrd->ColumnCount(); ++i)
    if (DBGrd->Column(i).Visible) columns += DBGrd->Column(i).Width;
  const int grid = DBGrd->sizeHint().width();
  const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * DBGrd->frameWidth() + 4;
  s.rwidth() += std::max(0, columns + scroll - grid);
  // The grid's place from the top, its title row and fifteen rows under it.
  const int rows = 16 * (DBGrd->fontMetrics().height() + 8) + scroll;
  s.setHeight(std::max(s.height(), std::max(DBGrd->y(), 110) + rows));
  return s;
}

TFrmGrid_Master::TFrmGrid_Master(QWidget* owner, vx::TModuleInstance* module, bool hideParent,
                                 TVizsualizationType visType, TKeyType keyType)
    : TFrmBase(owner, module, module ? module->ModuleInfo() : vx::TModuleInfo(), hideParent, true, QString()),
      FVisType(visType),
      FKeyType(keyType) {
  setMinimumSize(585, 229);
  SetWhiteLook();
  resize(760, 460);

  DBGrd = new vx::TVXDBGrid(this);
  DBGrd->setFrameShape(QFrame::NoFrame);
  DBGrd->SetReadOnly(true);
  DBGrd->SetOptions(vx::dgTitles | vx::dgIndicator | vx::dgColumnResize | vx::dgColLines | vx::dgRowLines |
                    vx::dgTabs | vx::dgConfirmDelete | vx::dgCancelOnExit | vx::dgTitleClick | vx::dgTitleHotTrack);
  DBGrd->SetHighlightColor(vx::ColorFromTColor(11170560));
  DBGrd->SetHighlightTextColor(Qt::white);
  DBGrd->SetRowsHeight(24);
  DBGrd->OnTitleClick = [this](int c) { DBGrdTitleClick(c); };
  DBGrd->OnColumnMoved = [this](int a, int b) { DBGrdColumnMoved(a, b); };
  // Softly deleted rows show struck out.
  DBGrd->OnGetTextColor = [this](vx::TVXDBGrid* g, const vx::TColumn&, bool, QColor&, QFont& font, QColor&, bool&) {
    const int del = FMainDS ? FMainDS->FindField(QStringLiteral("TF_DEL")) : -1;
    font.setStrikeOut(del >= 0 && FMainDS->ValueAt(g->PaintingRow(), del).toString() == QLatin1String("S"));
  };
  DBGrd->installEventFilter(this);
  DBGrd->viewport()->installEventFilter(this);

  auto whitePanel = [this](QWidget* parent) {
    auto* p = new QFrame(parent);
    p->setAutoFillBackground(true);
    p->setStyleSheet(QStringLiteral("QFrame#pn { background: white; border: 1px solid #b5b5b5; border-radius: 2px; }"));
    p->setObjectName(QStringLiteral("pn"));
    return p;
  };
  PnPesquisa = whitePanel(this);
  PnPesquisa->resize(250, 24);
  EdtPesquisa = new QLineEdit(PnPesquisa);
  EdtPesquisa->setFrame(false);
  ImgPesq = new QLabel(PnPesquisa);
  ImgPesq->setPixmap(searchPicture(false));
  ImgPesq->resize(16, 16);
  ImgCancelPesq = new QLabel(PnPesquisa);
  ImgCancelPesq->setPixmap(searchPicture(true));
  ImgCancelPesq->resize(18, 18);
  ImgCancelPesq->setCursor(Qt::PointingHandCursor);
  ImgCancelPesq->hide();
  ImgCancelPesq->installEventFilter(this);
  CbPesquisa = new QComboBox(PnPesquisa);
  CbPesquisa->hide();
  DpPesq2 = new vx::TDateEdit(PnPesquisa);
  DpPesq2->hide();

  PnPesquisa2 = whitePanel(this);
  PnPesquisa2->resize(103, 24);
  PnPesquisa2->hide();
  EdtPesquisa2 = new QLineEdit(PnPesquisa2);
  EdtPesquisa2->setFrame(false);
  DpPesq1 = new vx::TDateEdit(PnPesquisa2);
  DpPesq1->hide();
  LbPesqInt = new QLabel(QStringLiteral("até"), this);
  QFont small = font();
  small.setPointSize(7);
  LbPesqInt->setFont(small);
  LbPesqInt->hide();

  for (QWidget* w : {static_cast<QWidget*>(EdtPesquisa), static_cast<QWidget*>(EdtPesquisa2),
                     static_cast<QWidget*>(DpPesq1), static_cast<QWidget*>(DpPesq2),
                     static_cast<QWidget*>(CbPesquisa)})
    w->setProperty("Tag", -111);
  EdtPesquisa->installEventFilter(this);
  EdtPesquisa2->installEventFilter(this);
  connect(EdtPesquisa, &QLineEdit::textChanged, this, [this] { EdtPesquisaChange(); });
  connect(EdtPesquisa2, &QLineEdit::textChanged, this, [this] { EdtPesquisaChange(); });
  // A date the user typed whole or picked searches at once; one no search can mean is refused in
  // words naming the column, the rows found before staying. Dates set by code do not search.
  for (vx::TDateEdit* d : {DpPesq1, DpPesq2})
    connect(d, &vx::TDateEdit::dateEdited, this, [this] {
      if (FEditing) return;
      RunCommand([this] {
        for (vx::TDateEdit* x : {DpPesq1, DpPesq2}) x->CheckRange(FOrderDesc);
        Locate(QString());
      });
    });
  connect(CbPesquisa, &QComboBox::activated, this, [this] { Locate(QString()); });
  // The choice takes typed text as the other searches do: the first choice whose caption begins
  // with it, without regard to accents and case ("concluido" is "CONCLUÍDO").
  CbPesquisa->setEditable(true);
  CbPesquisa->setInsertPolicy(QComboBox::NoInsert);
  CbPesquisa->setCompleter(nullptr);
  CbPesquisa->lineEdit()->setFrame(false);
  CbPesquisa->lineEdit()->setProperty("Tag", -111);
  connect(CbPesquisa->lineEdit(), &QLineEdit::textEdited, this, [this] {
    if (FVisType == vtList) return;
    LookingForRecords = true;
    if (FTmPesquisa) {
      FTmPesquisa->stop();
      FTmPesquisa->start();
    }
  });

  ClearSearch();
  FixPesqPanel();
}

TFrmGrid_Master::~TFrmGrid_Master() = default;

void TFrmGrid_Master::SetMainDS(vx::TDataSetIntf* ds) {
  FMainDS = ds;
  DBGrd->SetDataSet(ds);
}

void TFrmGrid_Master::LayoutControls() {
  const int w = width();
  LayoutSearchPanel(w - 8 - 250);  // the search group keeps to the right edge
  if (FLabelCount) FLabelCount->move(w - FLabelCount->width() - 8, FLabelCount->y());
  DBGrd->setGeometry(0, FGridTop, w, height() - FGridTop);
}

void TFrmGrid_Master::LayoutSearchPanel(int x0) {
  const int top = PnPesquisa->y();
  PnPesquisa2->move(x0, top);
  if (FRangeOpen) PnPesquisa->setGeometry(x0 + PnPesquisa2->width() + 22, top, 125, 24);
  else PnPesquisa->setGeometry(x0, top, 250, 24);
  FixPesqPanel();
  // Inner layout of the search panel.
  const int pw = PnPesquisa->width();
  ImgPesq->move(pw - ImgPesq->width() - 8, 4);
  ImgCancelPesq->move(pw - ImgCancelPesq->width() - 5, 3);
  EdtPesquisa->setGeometry(3, 3, ImgCancelPesq->x() - 8, 18);
  CbPesquisa->setGeometry(1, 1, ImgPesq->x() - 2, 22);
  DpPesq2->setGeometry(1, 1, pw - 2, 22);
  EdtPesquisa2->setGeometry(3, 3, PnPesquisa2->width() - 6, 18);
  DpPesq1->setGeometry(1, 1, PnPesquisa2->width() - 2, 22);
}

void TFrmGrid_Master::resizeEvent(QResizeEvent* e) {
  TFrmBase::resizeEvent(e);
  LayoutControls();
}

void TFrmGrid_Master::FixPesqPanel() {
  LbPesqInt->adjustSize();
  LbPesqInt->move(PnPesquisa2->x() + PnPesquisa2->width() + 3, PnPesquisa->y() + 5);
}

bool TFrmGrid_Master::FormCreate() {
  if (!TFrmBase::FormCreate()) return false;
  return CreateOrRelease([this] {
    FLabelCount = findChild<QLabel*>(QStringLiteral("LbRegCount"));
    if (!FMainDS) throw vx::Exception(QStringLiteral("No dataset linked on data source."));
    if (FVisType == vtList) {
      DBGrd->SetOptions(DBGrd->Options() & ~unsigned(vx::dgTitleClick));
      FMainDS->Open();
    }
    GetRecordCount();
    if (FKeyType == ktFieldProviderFlag) GetPrimaryKey();
    if (DBGrd->ColumnCount() == 0) throw vx::Exception(QStringLiteral("No fields added on grid."));
    FixColsWidths();
    FOrderDesc = DBGrd->Column(FOrderFieldIndex).Title;
    GetOrderField();
    // Money values and amounts take the registry's display formats.
    const vx::TDisplayFormats formats = DisplayFormats();
    for (int i = 0; i < DBGrd->ColumnCount(); ++i)
      if (const int fi = DBGrd->Column(i).Field; fi >= 0) ApplyDisplayFormat(FMainDS->FieldRef(fi), formats);
    FTmPesquisa = new QTimer(this);
    FTmPesquisa->setInterval(200);
    FTmPesquisa->setSingleShot(false);
    connect(FTmPesquisa, &QTimer::timeout, this, [this] { TmPesquisaTimer(); });
    LayoutControls();
  });
}

void TFrmGrid_Master::GetOrderField() {
  if (DBGrd->ColumnCount() == 0) return;
  const int field = FMainDS ? FMainDS->Tag : -1;
  for (int i = 0; i < DBGrd->ColumnCount(); ++i)
    if (DBGrd->Column(i).Field == field && field >= 0) {
      SetOrderFieldIndex(i);
      return;
    }
  SetOrderFieldIndex(0);
}

QString TFrmGrid_Master::GetColumnTitle(int index) const {
  return index == FOrderFieldIndex ? FOrderDesc : DBGrd->Column(index).Title;
}

void TFrmGrid_Master::SetColumnTitle(int index, const QString& title) {
  if (index < 0 || index >= DBGrd->ColumnCount()) return;
  if (index == FOrderFieldIndex) {
    FOrderDesc = title;
    DBGrd->Column(index).Title = OrderMark + title;
  } else {
    DBGrd->Column(index).Title = title;
  }
  DBGrd->ColumnsChanged();
}

void TFrmGrid_Master::ShowRange(bool dates, bool numbers) {
  setUpdatesEnabled(false);
  FRangeOpen = dates || numbers;
  PnPesquisa2->setVisible(FRangeOpen);
  LbPesqInt->setVisible(FRangeOpen);
  DpPesq1->setVisible(dates);
  DpPesq2->setVisible(dates);
  EdtPesquisa2->setVisible(numbers);
  LayoutControls();
  setUpdatesEnabled(true);
}

void TFrmGrid_Master::SetOrderFieldIndex(int value) {
  if (value < 0 || value >= DBGrd->ColumnCount())
    throw vx::Exception(QStringLiteral(
        "Você precisa definir qual campo de ordem padrão. Informe o campo na propriedade \"Tag\" do DataSet principal."));
  const int field = DBGrd->Column(value).Field;
  if (field >= 0 && FMainDS->Field(field).Origin() == QLatin1String("#0")) return;  // not searchable
  if (FOrderFieldIndex >= 0 && FOrderFieldIndex < DBGrd->ColumnCount() && !FOrderDesc.isEmpty())
    DBGrd->Column(FOrderFieldIndex).Title = FOrderDesc;
  FOrderFieldIndex = value;
  CbPesquisa->hide();
  FOrderField = field;
  FOrderDesc = DBGrd->Column(value).Title;
  DBGrd->Column(value).Title = OrderMark + FOrderDesc;
  DBGrd->ColumnsChanged();
  if (FVisType == vtFilter && FMainDS && FMainDS->Active()) {
    FMainDS->Close();
    GetRecordCount();  // the count never speaks of rows the grid no longer shows
  }
  ClearSearch();
  std::optional<vx::TFieldInfo> fi;
  if (field >= 0) fi = FMainDS->Field(field);
  if (fi && fi->IsDate()) {
    const QDate today = QDate::currentDate();
    FEditing = true;
    DpPesq1->setDate(QDate(today.year(), today.month(), 1));
    DpPesq2->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    FEditing = false;
    EdtPesquisa->hide();
    EdtPesquisa2->hide();
    ShowRange(true, false);
    Locate(QString());
    return;
  }
  setUpdatesEnabled(false);
  CbPesquisa->hide();
  EdtPesquisa->hide();
  const QString pick = DBGrd->Column(value).PickList;
  if (!pick.trimmed().isEmpty() && !(fi && fi->IsNumeric())) {
    ComboValues.clear();
    CbPesquisa->clear();
    ComboValues << QString();
    CbPesquisa->addItem(QString());
    for (const QString& line : pick.split(QLatin1Char('\n'))) {
      const int sep = line.indexOf(QLatin1Char(';'));
      if (sep < 0) continue;
      CbPesquisa->addItem(line.left(sep));
      ComboValues << line.mid(sep + 1).trimmed();
    }
    CbPesquisa->show();
    CbPesquisa->setCurrentIndex(0);
  } else {
    EdtPesquisa->show();
  }
  ShowRange(false, false);
  setUpdatesEnabled(true);
  // The choice shown is a search: its empty first item lists every row.
  if (!CbPesquisa->isHidden() && FVisType == vtFilter && FMainDS) Locate(QString());
}

namespace {
// The form the list searches compare text in: accents and case aside.
QString Folded(const QString& text) { return vx::search::PrepareText(text.trimmed()); }
}  // namespace

int TFrmGrid_Master::ComboChoice() const {
  const QString typed = Folded(CbPesquisa->currentText());
  if (typed.isEmpty()) return 0;  // the empty choice: every row
  const int current = CbPesquisa->currentIndex();
  if (current >= 0 && Folded(CbPesquisa->itemText(current)) == typed) return current;
  for (int i = 1; i < CbPesquisa->count(); ++i)
    if (Folded(CbPesquisa->itemText(i)).startsWith(typed)) return i;
  return -1;
}

void TFrmGrid_Master::ShowSavedRecord(const QString& field, const QVariant& value) {
  if (!FMainDS) return;
  const int index = field.isEmpty() ? -1 : FMainDS->FindField(field);
  int column = -1;
  for (int i = 0; index >= 0 && i < DBGrd->ColumnCount(); ++i)
    if (DBGrd->Column(i).Field == index) column = i;
  if (FVisType == vtFilter && column >= 0 && FMainDS->Field(index).IsNumeric() && !value.isNull()) {
    if (column != FOrderFieldIndex) SetOrderFieldIndex(column);
    else ClearSearch();
    // The search as the user would type it: the value in the range's first box.
    EdtPesquisaEnter();
    FEditing = true;
    EdtPesquisa->clear();
    EdtPesquisa2->setText(value.toString());
    FEditing = false;
    ImgPesq->hide();
    ImgCancelPesq->show();
    DBGrd->setFocus();
  }
  Locate(QString());
  if (index >= 0 && FMainDS->Active()) FMainDS->Locate({FMainDS->Field(index).FieldName()}, {value}, false, false);
}

void TFrmGrid_Master::ClearSearch() {
  FEditing = true;
  QFont f = EdtPesquisa->font();
  f.setItalic(true);
  EdtPesquisa->setFont(f);
  EdtPesquisa2->clear();
  EdtPesquisa->setInputMask(QString());
  EdtPesquisa->setStyleSheet(QStringLiteral("color: #5a5a5a"));
  EdtPesquisa->setText(Placeholder);
  FEditing = false;
  ImgPesq->show();
  ImgCancelPesq->hide();
  const bool numeric = FMainDS && FOrderField >= 0 && FMainDS->Field(FOrderField).IsNumeric();
  if (numeric) ShowRange(false, false);
  if (EdtPesquisa->hasFocus() || EdtPesquisa2->hasFocus()) DBGrd->setFocus();
}

void TFrmGrid_Master::FixColsWidths() {
  const QFontMetrics fm(DBGrd->horizontalHeader()->font());
  for (int i = 0; i < DBGrd->ColumnCount(); ++i) {
    const int need = fm.horizontalAdvance(DBGrd->Column(i).Title + QStringLiteral("aa"));
    if (need > DBGrd->Column(i).Width) DBGrd->Column(i).Width = need;
  }
  DBGrd->ColumnsChanged();
}

void TFrmGrid_Master::AddParam(const QString& name, const QVariant& value) {
  Params << name;
  ParamValues << value;
}

void TFrmGrid_Master::AddPrimaryKeyField(const QString& name) {
  if (!FCanAddKey)
    throw vx::Exception(QStringLiteral("Você não pode inserir uma PrimaryKey manualmente para essa tabela."));
  PrimaryKey << name;
}

int TFrmGrid_Master::GetPrimaryKey() {
  FCanAddKey = true;
  bool first = true;
  for (int i = 0; FMainDS && i < FMainDS->FieldCount(); ++i) {
    if (!FMainDS->Field(i).InKey()) continue;
    if (first) {
      PrimaryKey.clear();
      FCanAddKey = false;
      first = false;
    }
    PrimaryKey << FMainDS->Field(i).FieldName();
  }
  if (PrimaryKey.isEmpty()) throw vx::Exception(QStringLiteral("Nenhuma chave primaria foi definida."));
  return int(PrimaryKey.size());
}

void TFrmGrid_Master::GetRecordCount() {
  if (!FLabelCount) return;
  if (!FMainDS || !FMainDS->Active()) {
    ShowRecordCount(QStringLiteral("Nenhum registro"));
    return;
  }
  // The first rows are painted before a large result is counted: its count comes when made.
  FLabelCount->clear();
  vx::TDataSetIntf* counted = FMainDS;
  counted->CountRecords(this, [this, counted](int n) {
    if (counted != FMainDS) return;
    FRecordCount = n;
    ShowRecordCount(n == 0   ? QStringLiteral("Nenhum registro")
                    : n == 1 ? QStringLiteral("1 Registro")
                             : QStringLiteral("%1 Registros").arg(pk::format::countText(n)));
  });
}

void TFrmGrid_Master::ShowRecordCount(const QString& text) {
  FLabelCount->setText(text);
  FLabelCount->adjustSize();
  FLabelCount->move(width() - FLabelCount->width() - 8, FLabelCount->y());
}

// ---- searching

void TFrmGrid_Master::Locate(const QString& value) {
  if (!FMainDS) return;
  if (FVisType == vtList) {
    if (value.isEmpty()) FMainDS->First();
    else if (FOrderField >= 0)
      FMainDS->Locate({FMainDS->Field(FOrderField).FieldName()}, {value}, true, true);
  } else {
    if (FTmPesquisa) FTmPesquisa->stop();
    std::optional<vx::TFieldInfo> fi;
    if (FOrderField >= 0) fi = FMainDS->Field(FOrderField);
    // A number typed is read as in every field, with the column's decimals ("1,500" in a column of
    // two is refused, naming it, as typing it there would be) and handed on whole.
    auto number = [&fi](const QString& t) {
      const QVariant v = vx::TextToFieldValue(*fi, t);
      return v.isNull() ? QString() : pk::format::readTypedNumber(t).plain;
    };
    QString from, to;
    if (fi && fi->IsNumeric()) {
      try {
        from = number(EdtPesquisa2->text());
        if (!SearchIsPlaceholder()) to = number(EdtPesquisa->text());
      } catch (const std::exception& e) {
        LookingForRecords = false;
        MessageBox(this, QString::fromUtf8(e.what()), QStringLiteral("Aviso"), TMsgIcon::Warning);
        return;
      }
    }
    FMainDS->Close();
    vx::TGridFilter filter;
    if (fi && fi->IsDate()) {
      filter.Fields << FOrderField << FOrderField;
      filter.Values << DpPesq1->date().toString(QStringLiteral("dd/MM/yyyy"))
                    << DpPesq2->date().toString(QStringLiteral("dd/MM/yyyy"));
    } else if (fi && fi->IsNumeric()) {
      if (to.isEmpty() && !from.isEmpty()) {
        filter.Fields << FOrderField;
        filter.Values << from;
      } else {
        // An empty box is an open side of the range: both empty restrict nothing.
        filter.Fields << FOrderField << FOrderField;
        filter.Values << from << to;
      }
    } else if (!CbPesquisa->isHidden()) {
      const int chosen = ComboChoice();
      if (chosen < 0) {  // typed text that names no choice finds nothing
        FMainDS->Close();
        GetRecordCount();
        LookingForRecords = false;
        return;
      }
      filter.Fields << FOrderField;
      filter.Values << ComboValues.value(chosen);
    } else {
      filter.Fields << FOrderField;
      filter.Values << (SearchIsPlaceholder() ? QString() : EdtPesquisa->text());
    }
    QString order = FOrderBy.trimmed().isEmpty() ? QString() : FOrderBy + QStringLiteral(", ");
    if (fi) order += (fi->Origin().trimmed().isEmpty() ? fi->FieldName() : fi->Origin()).toUpper();
    filter.OrderBy = order;
    filter.Where = FWhere;
    filter.ParamNames = Params;
    filter.ParamValues = ParamValues;
    filter.KeyFromFlags = FKeyType == ktFieldProviderFlag;
    filter.ShowDeleted = FShowDeleted;
    if (FOrderField < 0) filter.Fields.clear();
    FMainDS->Filtro(filter);
  }
  GetRecordCount();
  LookingForRecords = false;
}

void TFrmGrid_Master::EdtPesquisaEnter() {
  if (SearchIsPlaceholder()) {
    FEditing = true;
    EdtPesquisa->clear();
    QFont f = EdtPesquisa->font();
    f.setItalic(false);
    EdtPesquisa->setFont(f);
    EdtPesquisa->setStyleSheet(QStringLiteral("color: black"));
    FEditing = false;
    if (FMainDS && FOrderField >= 0 && FMainDS->Field(FOrderField).IsNumeric()) {
      EdtPesquisa->show();
      ShowRange(false, true);
      EdtPesquisa2->setFocus();
    }
  }
}

void TFrmGrid_Master::EdtPesquisaChange() {
  if (FEditing || SearchIsPlaceholder()) return;
  if (FVisType == vtList) {
    Locate(EdtPesquisa->text());
  } else if (!EdtPesquisa->text().isEmpty() || !PnPesquisa2->isHidden() || !FSearchTerm.isEmpty()) {
    // Text emptied after a search runs the search again, which then restricts nothing: the list
    // never stays filtered by text no longer there.
    FSearchTerm = EdtPesquisa->text();
    LookingForRecords = true;
    if (FTmPesquisa) {
      FTmPesquisa->stop();
      FTmPesquisa->start();
    }
  }
  ImgPesq->hide();
  ImgCancelPesq->show();
}

void TFrmGrid_Master::TmPesquisaTimer() {
  FTmPesquisa->stop();
  if (SearchIsPlaceholder()) FSearchTerm.clear();
  Locate(FSearchTerm);
}

void TFrmGrid_Master::DBGrdEnter() {
  const bool blank = EdtPesquisa->text().trimmed().isEmpty() && EdtPesquisa2->text().trimmed().isEmpty();
  if (FVisType == vtFilter && FTmPesquisa && FTmPesquisa->isActive()) Locate(FSearchTerm);
  // A search entered and left empty (an open range) restricts nothing: the list shows every row
  // instead of none.
  else if (FVisType == vtFilter && blank && !SearchIsPlaceholder() && FMainDS && !FMainDS->Active()) Locate(QString());
  if (blank) ClearSearch();
}

void TFrmGrid_Master::DBGrdTitleClick(int column) {
  if (FColumnMoved) {
    FColumnMoved = false;
    return;
  }
  SetOrderFieldIndex(column);
}

void TFrmGrid_Master::DBGrdColumnMoved(int, int) {
  FColumnMoved = true;
  for (int i = 0; i < DBGrd->ColumnCount(); ++i)
    if (DBGrd->Column(i).Field == FOrderField) FOrderFieldIndex = i;
  vx::PostMessage(this, vx::WM_FORMNOTIFY, 0, 0);
}

bool TFrmGrid_Master::event(QEvent* e) {
  if (vx::asMessage(e, vx::WM_FORMNOTIFY)) {
    FColumnMoved = false;
    return true;
  }
  return TFrmBase::event(e);
}

bool TFrmGrid_Master::EdtPesquisaKeyPress(QLineEdit* box, QKeyEvent* e, QString& text) {
  text = e->text();
  if (text.isEmpty() || !text[0].isPrint()) return true;
  std::optional<vx::TFieldInfo> fi;
  if (FMainDS && FOrderField >= 0) fi = FMainDS->Field(FOrderField);
  if (!fi || !fi->IsNumeric()) return true;
  const QChar c = text[0];
  if (fi->Kind() == TFieldKind::Float && (c == QLatin1Char('.') || c == QLatin1Char(','))) {
    text = QStringLiteral(",");
    return !box->text().contains(QLatin1Char(','));
  }
  return c.isDigit();
}

bool TFrmGrid_Master::eventFilter(QObject* watched, QEvent* e) {
  if (watched == ImgCancelPesq && e->type() == QEvent::MouseButtonPress) {
    ClearSearch();
    if (FVisType == vtFilter) Locate(QString());
    return true;
  }
  if ((watched == EdtPesquisa || watched == EdtPesquisa2) && e->type() == QEvent::FocusIn && watched == EdtPesquisa)
    EdtPesquisaEnter();
  if (watched == DBGrd && e->type() == QEvent::FocusIn) DBGrdEnter();
  if (watched == DBGrd->viewport() && e->type() == QEvent::Wheel) {
    // One record per wheel step.
    if (FMainDS && FMainDS->Active()) {
      if (static_cast<QWheelEvent*>(e)->angleDelta().y() > 0) FMainDS->Prior();
      else FMainDS->Next();
    }
    return true;
  }
  return TFrmBase::eventFilter(watched, e);
}

bool TFrmGrid_Master::FormKeyDown(QKeyEvent* e) {
  QWidget* focus = QApplication::focusWidget();
  if (e->key() == Qt::Key_F3) {
    for (QWidget* w : {static_cast<QWidget*>(EdtPesquisa2), static_cast<QWidget*>(DpPesq1),
                       static_cast<QWidget*>(CbPesquisa), static_cast<QWidget*>(EdtPesquisa)})
      if (w->isVisible() && w->isEnabled()) {
        w->setFocus();
        break;
      }
    return true;
  }
  if (e->key() == Qt::Key_F5) {
    if (FMainDS) {
      const int at = FMainDS->RecNo();
      FMainDS->Close();
      FMainDS->Open();
      FMainDS->First();
      FMainDS->MoveBy(at - 1);
      GetRecordCount();
    }
    return true;
  }
  if ((focus == EdtPesquisa || focus == EdtPesquisa2) && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
    if (FMainDS && FMainDS->Active()) {
      if (e->key() == Qt::Key_Up) FMainDS->Prior();
      else FMainDS->Next();
    }
    return true;
  }
  return TFrmBase::FormKeyDown(e);
}

bool TFrmGrid_Master::FormKeyPress(QKeyEvent* e) {
  QWidget* focus = QApplication::focusWidget();
  const bool inSearch = focus == EdtPesquisa || focus == EdtPesquisa2;
  if (e->key() == Qt::Key_Escape) {
    if (inSearch && !SearchIsPlaceholder() && (!EdtPesquisa->text().isEmpty() || !EdtPesquisa2->text().isEmpty())) {
      ClearSearch();
      if (FVisType == vtFilter) Locate(QString());
      return true;
    }
    close();
    return true;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (focus == EdtPesquisa2) EdtPesquisa->setFocus();
    else if (focus == DpPesq1 || (focus && DpPesq1->isAncestorOf(focus))) DpPesq2->setFocus();
    else if (inSearch || focus == CbPesquisa || (focus && CbPesquisa->isAncestorOf(focus)) ||
             (focus && DpPesq2->isAncestorOf(focus)) || focus == DpPesq2)
      DBGrd->setFocus();
    else return TFrmBase::FormKeyPress(e);
    return true;
  }
  if (inSearch) {
    QString text;
    if (!EdtPesquisaKeyPress(static_cast<QLineEdit*>(focus), e, text)) return true;
    if (text != e->text()) {
      static_cast<QLineEdit*>(focus)->insert(text);
      return true;
    }
    return false;
  }
  // A character typed in the grid starts a search.
  if (focus == DBGrd && !e->text().isEmpty() && e->text()[0].isPrint() && !EdtPesquisa->isHidden()) {
    EdtPesquisa->setFocus();
    QString text;
    if (EdtPesquisaKeyPress(EdtPesquisa, e, text)) {
      QLineEdit* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      if (!box) box = EdtPesquisa;
      box->setText(box->text() + text);
      box->setCursorPosition(int(box->text().size()));
    }
    return true;
  }
  return TFrmBase::FormKeyPress(e);
}

}  // namespace shared
