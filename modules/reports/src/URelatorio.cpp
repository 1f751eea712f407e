#include "reports/URelatorio.h"

#include "pk/data/connection.h"
#include "pk/data/dataset.h"
#include "pk/format.h"
#include "pk/ReportFiles.h"
#include "vx/DBControls.h"
#include "vx/DateEdit.h"
#include "vx/TypedInput.h"
#include "vx/User.h"
#include "vx/messages.h"
#include "vx/resources.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>

namespace reports {

using UReport::TReportFilter;

namespace {

constexpr int kLabelRight = 100;  // captions end here
constexpr int kInputX = 110;
constexpr int kEndX = 290;
constexpr int kBetweenX = 230;
constexpr int kWidth = 445;

QString rowName(const char* stem, int n) { return QString::fromLatin1(stem) + QString::number(n); }

// A number typed into a decimal filter, read as every number typed is ("," or "." the decimal
// separator); a text that is no number is refused naming the filter. A blank input is 0. (A whole
// number's filter is read by the whole-number boxes' own reading, vx::WholeNumberOf.)
double parseDecimal(const QString& text, const QString& caption) {
  const pk::format::TypedNumber n = pk::format::readTypedNumber(text, -1);
  if (n.reading != pk::format::TypedNumber::Empty && !n.ok())
    throw std::runtime_error(pk::data::invalidValueMessage(caption, text, QMetaType::Double).toStdString());
  return n.value;
}

// The check box of a check-list row holds the row's value.
constexpr int kValueRole = Qt::UserRole;

}  // namespace

TFrmRelatorio::TFrmRelatorio(QWidget* owner, vx::TModuleInstance* module, const QString& fileName)
    : shared::TFrmBase(owner, module, module ? module->ModuleInfo() : vx::TModuleInfo(), false, true, QString()) {
  setObjectName(QStringLiteral("FrmRelatorio"));
  setWindowTitle(QStringLiteral("Relatório"));
  // A dialog over the main window, never a sub-window of its area: a sub-window went behind the
  // report list it holds as soon as the list was clicked.
  FMdiChild = false;
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  SetWhiteLook();
  setMinimumSize(0, 132);
  resize(kWidth, 104);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(8, 8, 32, 32);
  LbNome = new QLabel(this);
  LbNome->setObjectName(QStringLiteral("LbNome"));
  QFont title(QStringLiteral("Tahoma"));
  title.setPixelSize(16);
  LbNome->setFont(title);
  // Dark on the light title picture, so the title reads.
  LbNome->setStyleSheet(QStringLiteral("color: #1b3a63;"));
  LbNome->move(46, 14);
  auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->resize(75, 25);
    b->setAutoDefault(false);
    return b;
  };
  Button3 = button("Button3", QStringLiteral("Excel"));
  Button3->hide();
  Button1 = button("Button1", QStringLiteral("&Imprimir"));
  Button2 = button("Button2", QStringLiteral("&Fechar"));
  connect(Button1, &QPushButton::clicked, this, [this] { RunCommand([this] { Execute(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { RunCommand([this] { ExcelClick(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { close(); });
  FFileName = fileName;
  FTreeFileName = fileName;
}

TFrmRelatorio::~TFrmRelatorio() = default;

QSqlDatabase TFrmRelatorio::Connection() const {
  return Module && Module->ModuleInterface() ? Module->ModuleInterface()->DBConnection() : QSqlDatabase();
}

bool TFrmRelatorio::FormCreate() {
  bool release = false;
  const bool ok = CreateOrRelease([this, &release] {
    FBarraTop = LoadDecoration("BMP_BARRA_TOP");
    if (Module && Module->ModuleInterface())
      Image1->setPixmap(vx::resources::LoadIcon(Module->ModuleInterface()->HIcoDLL, QStringLiteral("ICO32_Reports"), 32)
                            .pixmap(32, 32));
    const QString folder = Module && Module->ModuleInterface() ? Module->ModuleInterface()->ProgramFolder() : QString();
    FReport = std::make_unique<UReport::TReport>(FFileName, folder);
    LbNome->setText(FReport->Description());
    LbNome->adjustSize();
    LoadFilters();
    setWindowTitle(FReport->Description());
    Button3->setVisible(FReport->Excel());

    // The company filter shows the working company, fixed, to anyone but the super user.
    const int company = FindFilter(QStringLiteral("CodEmpresa"));
    vx::TModuleInterface* reg = Module ? Module->ModuleInterface() : nullptr;
    const vx::TUser* user = reg ? reg->User() : nullptr;
    if (company >= 0 && user && !user->SuperUser() && !user->SystemAccount() && reg->Company()) {
      const QString id = QString::number(reg->Company()->Id);
      QWidget* input = FirstFields[company];
      if (auto* box = qobject_cast<QComboBox*>(input)) {
        if (FLists[std::size_t(company)].ds) RefreshList(company);
        const QStringList& values = CbValues[company];
        const int at = FLists[std::size_t(company)].ds ? box->findData(id) : int(values.indexOf(id));
        box->setCurrentIndex(at);
      } else if (auto* edit = qobject_cast<QLineEdit*>(input)) {
        edit->setText(id);
      }
      EnableFilter(company, false);
      if (company == 0 && FirstFields.size() > 1) FirstControl = FirstFields[1];
    }

    QWidget* prev = nullptr;
    QList<QWidget*> chain;
    for (int i = 0; i < FirstFields.size(); ++i) {
      if (FDateChecks[std::size_t(i)]) chain << FDateChecks[std::size_t(i)];  // it turns the dates on
      chain << FirstFields[i];
      if (LastFields[i]) chain << LastFields[i];
    }
    chain << Button3 << Button1 << Button2;
    for (QWidget* w : chain) {
      if (prev) setTabOrder(prev, w);
      prev = w;
    }
    LayoutButtons();
    if (FReport->QueryCount() == 0) {
      shared::MessageBox(this, QStringLiteral("Nenhuma query foi encontrada para o relatório."),
                         QStringLiteral("Informação"), shared::TMsgIcon::Information);
      release = true;
    } else if (QtdFiltros == 0) {
      RunCommand([this] { Execute(); });
      release = true;
    }
  });
  if (!ok) return false;
  if (release) {
    // Released before it ever held its owner: the owner is left as it is (a chart preview opened
    // meanwhile may have taken the owner's child place).
    if (Fdeskframe && Fdeskframe->FChildForm == this) Fdeskframe->FChildForm = nullptr;
    Fdeskframe = nullptr;
    hide();
    deleteLater();
    return false;
  }
  // The window system keeps the dialog in front of the main window, and so of the list it holds.
  // Not the list itself: it is disabled while the dialog is open, and would disable the dialog too.
  QWidget* over = MainWindow();
  if (over && over != this && !over->isAncestorOf(this)) setParent(over, windowFlags());
  if (!shared::TFrmBase::FormCreate()) return false;
  QCoreApplication::postEvent(this, new QEvent(QEvent::Type(WM_FOCUSFIRST)));
  return true;
}

// ---- rows ----

int TFrmRelatorio::GetTop(int index) const {
  if (index <= 0) return 66;
  const QWidget* prev = FirstFields.value(index - 1);
  return prev ? prev->y() + prev->height() + 3 : 66;
}

QLabel* TFrmRelatorio::CaptionLabel(int row, const TReportFilter& f) {
  auto* label = new QLabel(f.Caption() + (f.Required() ? QStringLiteral("*") : QString()) + QStringLiteral(":"), this);
  label->setObjectName(rowName("LbCaption", row + 1));
  label->setAlignment(Qt::AlignRight | Qt::AlignTop);
  const int width = label->fontMetrics().horizontalAdvance(label->text()) + 2;
  label->setGeometry(kLabelRight - width, GetTop(row) + 3, width, label->sizeHint().height());
  return label;
}

QLabel* TFrmRelatorio::BetweenLabel(int row) {
  auto* between = new QLabel(QStringLiteral("Até"), this);
  between->setObjectName(rowName("LbBetween", row + 1));
  between->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  between->setGeometry(kBetweenX, GetTop(row) + 3, 60, between->sizeHint().height());
  return between;
}

QWidget* TFrmRelatorio::CreateStrFilter(int row, const TReportFilter&) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(rowName("StrStart", row + 1));
  edit->setGeometry(kInputX, GetTop(row), 300, edit->sizeHint().height());
  // Typed in capitals, as the reports compare.
  connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
    const int pos = edit->cursorPosition();
    edit->setText(t.toUpper());
    edit->setCursorPosition(pos);
  });
  return edit;
}

QWidget* TFrmRelatorio::CreateIntFilter(int row, const TReportFilter& f, bool decimal) {
  auto make = [&](const char* stem, int x) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(rowName(stem, row + 1));
    edit->setGeometry(x, GetTop(row), 120, edit->sizeHint().height());
    // Digits only; a decimal input also takes its separator ("." is typed as ","). A whole number's
    // keeps the separator typed, to refuse it naming the filter ("1,5" was taken as 15).
    if (decimal)
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), edit));
    else
      vx::TypeWholeNumber(edit, [caption = f.Caption()] { return caption; });
    edit->setProperty("decimal", decimal);
    return edit;
  };
  QWidget* start = make(decimal ? "DecStart" : "IntStart", kInputX);
  if (f.Ranged()) {
    BetweenLabel(row);
    LastFields[row] = make(decimal ? "DecEnd" : "IntEnd", kEndX);
  }
  return start;
}

QWidget* TFrmRelatorio::CreateComboFilter(int row, const TReportFilter& f) {
  auto* box = new QComboBox(this);
  box->setObjectName(rowName("ComboStart", row + 1));
  box->setGeometry(kInputX, GetTop(row), 300, box->sizeHint().height());
  QStringList& values = CbValues[row];
  if (!f.Required()) {
    box->addItem(QString());
    values << QString();
  }
  for (const QString& line : f.Items()) {
    const int semi = int(line.indexOf(u';'));
    if (semi < 0) continue;
    box->addItem(line.left(semi));
    values << line.mid(semi + 1);
  }
  box->setCurrentIndex(box->count() > 0 ? 0 : -1);
  return box;
}

QWidget* TFrmRelatorio::CreateLookFilter(int row, const TReportFilter& f) {
  auto* box = new QComboBox(this);
  box->setObjectName(rowName("LookStart", row + 1));
  box->setGeometry(kInputX, GetTop(row), 300, box->sizeHint().height());
  ListSource& src = FLists[std::size_t(row)];
  src.ds = std::make_unique<pk::data::DataSet>(Connection());
  src.ds->setSql(f.SQL());
  src.ds->setQueriesOnly(true);
  src.view = f.View();
  src.key = f.Key();
  FirstFields[row] = box;
  RefreshList(row);
  box->setCurrentIndex(-1);
  return box;
}

QWidget* TFrmRelatorio::CreateDateFilter(int row, const TReportFilter& f) {
  auto make = [&](const char* stem, int x, const QDate& date) {
    auto* edit = new vx::TDateEdit(date, this);
    edit->setObjectName(rowName(stem, row + 1));
    edit->setGeometry(x, GetTop(row), 120, edit->sizeHint().height());
    return edit;
  };
  const QDate today = QDate::currentDate();
  vx::TDateEdit* start;
  if (f.Ranged()) {
    start = make("DateStart", kInputX, QDate(today.year(), today.month(), 1));
    BetweenLabel(row);
    LastFields[row] = make("DateEnd", kEndX, QDate(today.year(), today.month(), today.daysInMonth()));
  } else {
    start = make("DateStart", kInputX, today);
  }
  if (!f.Required()) {
    // The dates apply only while this box is ticked: it says so, and the dates look off until then.
    auto* check = new QCheckBox(f.Ranged() ? QStringLiteral("Usar período") : QStringLiteral("Usar data"), this);
    check->setObjectName(rowName("DataChk", row + 1));
    check->setGeometry(f.Ranged() ? 416 : 236, GetTop(row) + 2, check->sizeHint().width(), 17);
    FDateChecks[std::size_t(row)] = check;
    connect(check, &QCheckBox::toggled, this, [this, row] { SyncDateRow(row); });
  }
  return start;
}

QWidget* TFrmRelatorio::CreateTimeFilter(int row, const TReportFilter&) {
  auto make = [&](const char* stem, int x) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(rowName(stem, row + 1));
    edit->setInputMask(QStringLiteral("99:99;0"));
    edit->setGeometry(x, GetTop(row), 120, edit->sizeHint().height());
    return edit;
  };
  QWidget* start = make("TimeStart", kInputX);
  BetweenLabel(row);
  LastFields[row] = make("TimeEnd", kEndX);
  return start;
}

QWidget* TFrmRelatorio::CreateCheckListFilter(int row, const TReportFilter& f) {
  auto* grid = new QTableWidget(this);
  grid->setObjectName(rowName("ChkList", row + 1));
  grid->setGeometry(kInputX, GetTop(row), 300, 116);
  grid->setColumnCount(2);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setShowGrid(false);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setColumnWidth(0, 16);
  grid->setColumnWidth(1, 277 - grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
  ListSource& src = FLists[std::size_t(row)];
  src.ds = std::make_unique<pk::data::DataSet>(Connection());
  src.ds->setSql(f.SQL());
  src.ds->setQueriesOnly(true);
  FirstFields[row] = grid;
  RefreshList(row);
  // A click on the row's text toggles it too, as the check column does.
  connect(grid, &QTableWidget::cellClicked, grid, [grid](int r, int column) {
    if (column == 1)
      if (QTableWidgetItem* it = grid->item(r, 0))
        it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  });
  return grid;
}

void TFrmRelatorio::LoadFilters() {
  QtdFiltros = FReport->FiltersCount();
  Filters.clear();
  CbValues = QList<QStringList>(QtdFiltros);
  FirstFields = QList<QWidget*>(QtdFiltros, nullptr);
  LastFields = QList<QWidget*>(QtdFiltros, nullptr);
  FLists = std::vector<ListSource>(std::size_t(QtdFiltros));
  FDateChecks = std::vector<QPointer<QCheckBox>>(std::size_t(QtdFiltros));
  int bottom = 66;
  for (int i = 0; i < QtdFiltros; ++i) {
    const TReportFilter& f = *FReport->GetFilter(i);
    Filters << f.Name();
    CaptionLabel(i, f);
    QWidget* input = nullptr;
    switch (f.FilterType()) {
      case UReport::fitString: input = CreateStrFilter(i, f); break;
      case UReport::fitInteger: input = CreateIntFilter(i, f, false); break;
      case UReport::fitNumeric: input = CreateIntFilter(i, f, true); break;
      case UReport::fitCombo: input = CreateComboFilter(i, f); break;
      case UReport::fitLookup: input = CreateLookFilter(i, f); break;
      case UReport::fitDate: input = CreateDateFilter(i, f); break;
      case UReport::fitTime: input = CreateTimeFilter(i, f); break;
      case UReport::fitCheckList: input = CreateCheckListFilter(i, f); break;
    }
    input->setProperty("Tag", i + 1);
    FirstFields[i] = input;
    // A value refused is named as the row labels its input: the first by the row's caption, the end of
    // a range by its "Até".
    if (auto* caption = findChild<QLabel*>(rowName("LbCaption", i + 1))) caption->setBuddy(input);
    if (auto* between = findChild<QLabel*>(rowName("LbBetween", i + 1)); between && LastFields[i])
      between->setBuddy(LastFields[i]);
    if (i == 0) FirstControl = input;
    bottom = input->y() + input->height();
  }
  // Captions longer than their room push the inputs right.
  int shift = 0;
  for (QLabel* l : findChildren<QLabel*>(QRegularExpression(QStringLiteral("^LbCaption"))))
    shift = std::max(shift, 4 - l->x());
  if (shift > 0)
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w != Image1 && w != LbNome && w != Button1 && w != Button2 && w != Button3) w->move(w->x() + shift, w->y());
  int right = kWidth + shift;
  for (std::size_t i = 0; i < FDateChecks.size(); ++i)
    if (FDateChecks[i]) {
      right = std::max(right, FDateChecks[i]->geometry().right() + 12);
      SyncDateRow(int(i));
    }
  FRowsSize = QSize(right, std::max(QtdFiltros > 0 ? bottom + 60 : 104, minimumHeight()));
  // Made smaller by the user, the window still holds every filter whole.
  setMinimumSize(FRowsSize);
  resize(FRowsSize);
}

void TFrmRelatorio::SyncDateRow(int index) {
  QCheckBox* check = FDateChecks.at(std::size_t(index));
  if (!check) return;
  const bool on = check->isEnabled() && check->isChecked();
  if (FirstFields[index]) FirstFields[index]->setEnabled(on);
  if (LastFields[index]) LastFields[index]->setEnabled(on);
}

QSize TFrmRelatorio::ContentsSize() const {
  return shared::TFrmBase::ContentsSize().expandedTo(FRowsSize).expandedTo(QSize(LbNome->geometry().right() + 12, 0));
}

// ---- the values of the inputs ----

int TFrmRelatorio::FindFilter(const QString& name) const {
  for (int i = 0; i < Filters.size(); ++i)
    if (Filters[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TFrmRelatorio::EnableFilter(int index, bool enabled) {
  if (index < 0 || index >= FirstFields.size()) return;
  if (FirstFields[index]) FirstFields[index]->setEnabled(enabled);
  if (LastFields[index]) LastFields[index]->setEnabled(enabled);
  if (FDateChecks[std::size_t(index)]) {
    FDateChecks[std::size_t(index)]->setEnabled(enabled);
    SyncDateRow(index);
  }
}

QCheckBox* TFrmRelatorio::DateCheck(int index) const { return FDateChecks.at(std::size_t(index)); }

qint64 TFrmRelatorio::GetIntFilterValue(const QString& name) const {
  const int i = FindFilter(name);
  auto* edit = i >= 0 ? qobject_cast<QLineEdit*>(FirstFields[i]) : nullptr;
  return edit ? vx::WholeNumberOf(edit, FReport->GetFilter(i)->Caption()) : 0;
}

double TFrmRelatorio::GetDecFilterValue(const QString& name) const {
  const int i = FindFilter(name);
  auto* edit = i >= 0 ? qobject_cast<QLineEdit*>(FirstFields[i]) : nullptr;
  return edit ? parseDecimal(edit->text(), FReport->GetFilter(i)->Caption()) : 0;
}

QDate TFrmRelatorio::GetDateFilterValue(const QString& name) const {
  const int i = FindFilter(name);
  auto* edit = i >= 0 ? qobject_cast<vx::TDateEdit*>(FirstFields[i]) : nullptr;
  return edit ? edit->date() : QDate();
}

QString TFrmRelatorio::GetStrFilterValue(const QString& name) const {
  const int i = FindFilter(name);
  if (i < 0) return {};
  QWidget* input = FirstFields[i];
  if (auto* box = qobject_cast<QComboBox*>(input)) {
    if (FLists[std::size_t(i)].ds) return box->currentIndex() >= 0 ? box->currentData().toString() : QString();
    return CbValues[i].value(box->currentIndex());
  }
  if (auto* edit = qobject_cast<QLineEdit*>(input)) return edit->text();
  return {};
}

QString TFrmRelatorio::GetCheckListFilterStr(const QString& name, bool required) const {
  const int i = FindFilter(name);
  auto* grid = i >= 0 ? qobject_cast<QTableWidget*>(FirstFields[i]) : nullptr;
  if (!grid)
    throw std::runtime_error(QStringLiteral("Não foi possível pegar o valor do filtro \"%1\".").arg(name).toStdString());
  QStringList chosen;
  for (int r = 0; r < grid->rowCount(); ++r)
    if (QTableWidgetItem* it = grid->item(r, 0); it && it->checkState() == Qt::Checked)
      chosen << it->data(kValueRole).toString();
  if (chosen.isEmpty()) {
    if (required)
      throw std::runtime_error(
          QStringLiteral("Você deve selecionar pelo menos um item no filtro \"%1\".").arg(name).toStdString());
    return {};
  }
  return reportfiles::CheckListText(chosen);
}

// ---- lookups and check lists ----

void TFrmRelatorio::BindParams(pk::data::DataSet& ds) const {
  QStringList names;
  pk::data::toPositional(ds.sql(), &names);
  for (const QString& name : names) {
    const TReportFilter* f = FReport->FilterByName(name);
    QVariant value;
    if (f) switch (f->FilterType()) {
        case UReport::fitInteger: value = GetIntFilterValue(f->Name()); break;
        case UReport::fitNumeric: value = GetDecFilterValue(f->Name()); break;
        case UReport::fitDate: value = GetDateFilterValue(f->Name()); break;
        default: value = GetStrFilterValue(f->Name()); break;
      }
    // A parameter no filter is named after stays empty (it matches nothing).
    ds.setParam(name, value);
  }
}

void TFrmRelatorio::RefreshList(int index) {
  ListSource& src = FLists[std::size_t(index)];
  if (!src.ds) return;
  pk::data::DataSet& ds = *src.ds;
  ds.close();
  BindParams(ds);
  {
    const pk::data::UncommittedTransaction readOnly(ds.database());  // a list only reads
    ds.open();
    ds.fetchAll();
  }
  if (auto* box = qobject_cast<QComboBox*>(FirstFields[index])) {
    const QVariant current = box->currentIndex() >= 0 ? box->currentData() : QVariant();
    const int view = ds.fieldIndex(src.view), key = ds.fieldIndex(src.key);
    if (view < 0 || key < 0)
      throw std::runtime_error(QStringLiteral("A consulta do filtro \"%1\" não tem as colunas \"%2\" e \"%3\".")
                                   .arg(Filters.value(index), src.view, src.key)
                                   .toStdString());
    QSignalBlocker block(box);
    box->clear();
    for (int r = 0; r < ds.fetchedCount(); ++r)
      box->addItem(ds.displayTextAt(r, view), ds.valueAt(r, key).toString());
    box->setCurrentIndex(current.isValid() ? box->findData(current) : -1);
  } else if (auto* grid = qobject_cast<QTableWidget*>(FirstFields[index])) {
    if (ds.fieldCount() < 2)
      throw std::runtime_error("A query para filtros de \"Check List\" precisa ter pelo menos dois campos.");
    QStringList checked;
    for (int r = 0; r < grid->rowCount(); ++r)
      if (QTableWidgetItem* it = grid->item(r, 0); it && it->checkState() == Qt::Checked)
        checked << it->data(kValueRole).toString();
    grid->setRowCount(ds.fetchedCount());
    for (int r = 0; r < ds.fetchedCount(); ++r) {
      auto* check = new QTableWidgetItem;
      const QString value = ds.valueAt(r, 0).toString();
      check->setData(kValueRole, value);
      check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      check->setCheckState(checked.contains(value) ? Qt::Checked : Qt::Unchecked);
      grid->setItem(r, 0, check);
      auto* text = new QTableWidgetItem(ds.displayTextAt(r, 1));
      text->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      grid->setItem(r, 1, text);
    }
  }
}

// ---- pushing the values and running ----

void TFrmRelatorio::SetFilters() {
  const QString folder = Module && Module->ModuleInterface() ? Module->ModuleInterface()->ProgramFolder() : QString();
  // A fresh launcher: only what the inputs hold now is handed on.
  auto report = std::make_unique<UReport::TReport>(FFileName, folder);
  report->SetReturnWindow(this);  // back in front when the preview closes
  for (int i = 0; i < report->FiltersCount() && i < FirstFields.size(); ++i) {
    TReportFilter& f = *report->GetFilter(i);
    QWidget* start = FirstFields[i];
    QWidget* end = LastFields[i];
    auto text = [](QWidget* w) {
      auto* e = qobject_cast<QLineEdit*>(w);
      return e ? e->text() : QString();
    };
    switch (f.FilterType()) {
      case UReport::fitInteger:
        if (!text(start).isEmpty() || (f.Ranged() && !text(end).isEmpty())) {
          f.SetStartValueAsInteger(vx::WholeNumberOf(qobject_cast<QLineEdit*>(start), f.Caption()));
          if (f.Ranged()) f.SetEndValueAsInteger(vx::WholeNumberOf(qobject_cast<QLineEdit*>(end), f.Caption()));
        }
        break;
      case UReport::fitNumeric:
        if (!text(start).isEmpty() || (f.Ranged() && !text(end).isEmpty())) {
          f.SetStartValueAsFloat(parseDecimal(text(start), f.Caption()));
          if (f.Ranged()) f.SetEndValueAsFloat(parseDecimal(text(end), f.Caption()));
        }
        break;
      case UReport::fitDate:
        if (f.Required() || (FDateChecks[std::size_t(i)] && FDateChecks[std::size_t(i)]->isChecked())) {
          for (QWidget* w : {start, end})
            if (auto* date = qobject_cast<vx::TDateEdit*>(w))
              date->CheckRange(vx::LabelOf(date).isEmpty() ? f.Caption() : vx::LabelOf(date));
          f.SetStartValueAsDate(qobject_cast<vx::TDateEdit*>(start)->date());
          if (f.Ranged() && end) f.SetEndValueAsDate(qobject_cast<vx::TDateEdit*>(end)->date());
        }
        break;
      case UReport::fitTime:
        f.SetStartValueAsString(qobject_cast<QLineEdit*>(start)->displayText());
        if (end) f.SetEndValueAsString(qobject_cast<QLineEdit*>(end)->displayText());
        break;
      case UReport::fitCheckList: {
        const QString chosen = GetCheckListFilterStr(f.Name(), f.Required());
        if (!chosen.isEmpty()) f.SetStartValueAsString(chosen);
        break;
      }
      case UReport::fitCombo: {
        auto* box = qobject_cast<QComboBox*>(start);
        if (box->currentIndex() >= 0) {
          f.SetStartValueAsString(CbValues[i].value(box->currentIndex()));
          f.SetStringValue(box->currentText());
        }
        break;
      }
      case UReport::fitString:
        if (!text(start).isEmpty()) {
          f.SetStartValueAsString(text(start));
          f.SetStringValue(text(start));
        }
        break;
      case UReport::fitLookup: {
        auto* box = qobject_cast<QComboBox*>(start);
        if (box->currentIndex() >= 0) {
          f.SetStartValueAsString(box->currentData().toString());
          f.SetStringValue(box->currentText());
        }
        break;
      }
    }
  }
  FReport = std::move(report);
}

void TFrmRelatorio::Execute() {
  SetFilters();
  FReport->Execute();
}

void TFrmRelatorio::ExcelClick() {
  SetFilters();
  FReport->ExecuteExporting();
}

void TFrmRelatorio::SetSQL(const QString& sql, int queryId) { FReport->SetSQL(sql, queryId); }

// ---- events ----

bool TFrmRelatorio::event(QEvent* e) {
  if (e->type() == QEvent::Type(WM_FOCUSFIRST)) {
    if (FirstControl && FirstControl->isEnabled()) FirstControl->setFocus();
    return true;
  }
  return shared::TFrmBase::event(e);
}

// The base window watches every event of the application (its key preview); the rows' own
// behaviour hangs on that too.
bool TFrmRelatorio::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusIn) {
    // Entering a lookup or a check list reads it again with the other filters' current values.
    const int i = int(FirstFields.indexOf(qobject_cast<QWidget*>(watched)));
    if (i >= 0 && FLists[std::size_t(i)].ds && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
      RunCommand([this, i] { RefreshList(i); });
  } else if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && edit->property("decimal").toBool() && isAncestorOf(edit) && (k->text() == u"." || k->text() == u",")) {
      edit->insert(QStringLiteral(","));
      return true;
    }
    auto* grid = qobject_cast<QTableWidget*>(watched);
    if (grid && FirstFields.contains(grid) && k->key() == Qt::Key_Space) {
      if (QTableWidgetItem* it = grid->item(grid->currentRow(), 0))
        it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
      return true;
    }
  }
  return shared::TFrmBase::eventFilter(watched, e);
}

bool TFrmRelatorio::FormKeyDown(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // A lookup showing a value is emptied first; otherwise Esc closes (TFrmBase).
    auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
    const int i = box ? int(FirstFields.indexOf(box)) : -1;
    if (i >= 0 && FLists[std::size_t(i)].ds && box->currentIndex() >= 0) {
      box->setCurrentIndex(-1);
      return true;
    }
  }
  return shared::TFrmBase::FormKeyDown(e);
}

void TFrmRelatorio::LayoutButtons() {
  const int y = height() - 40;
  Button3->move(width() - 254, y);
  Button1->move(width() - 173, y);
  Button2->move(width() - 92, y);
}

void TFrmRelatorio::resizeEvent(QResizeEvent* e) {
  shared::TFrmBase::resizeEvent(e);
  LayoutButtons();
}

void TFrmRelatorio::paintEvent(QPaintEvent* e) {
  shared::TFrmBase::paintEvent(e);
  QPainter p(this);
  const QRect bar(0, 0, width(), 50);
  if (!FBarraTop.isNull()) p.drawPixmap(bar, FBarraTop);
  else p.fillRect(bar, QColor(0x3b, 0x6e, 0xa5));
}

}  // namespace reports
