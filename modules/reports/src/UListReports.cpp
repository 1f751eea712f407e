#include "reports/UListReports.h"

#include "reports/UGrafico.h"
#include "reports/URelatorio.h"

#include "pk/ini.h"
#include "pk/ReportFiles.h"
#include "shared/UReport.h"
#include "vx/User.h"
#include "vx/resources.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>

namespace reports {

namespace {

constexpr int kStrip = 5;           // the light strip over the tool bar
constexpr int kColumns = 7;
constexpr int kColumnWidths[kColumns] = {250, 120, 150, 150, 200, 200, 60};  // at least
constexpr int kButtonsHeight = 46;  // the tool bar
constexpr int kButtonsBar = 6;      // the bar under it
constexpr int kBlueBar = 40;
constexpr int kFooter = 72;

enum Role { CatalogueRole = Qt::UserRole + 1, ChartRole, SortRole };

// Small drawings of our own for the pictures the window's lists use.
QIcon starIcon() {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath star;
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 == 0 ? 15 : 6.5, a = M_PI / 2 + i * M_PI / 5;
    const QPointF pt(16 + r * std::cos(a), 17 - r * std::sin(a));
    i == 0 ? star.moveTo(pt) : star.lineTo(pt);
  }
  star.closeSubpath();
  p.setPen(QPen(QColor(0xb8, 0x86, 0x0b), 1.5));
  p.setBrush(QColor(0xff, 0xc8, 0x2c));
  p.drawPath(star);
  return QIcon(pm);
}

QIcon chartIcon() {
  QPixmap pm(48, 48);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2));
  p.drawLine(6, 42, 44, 42);
  p.drawLine(6, 6, 6, 42);
  const QColor colours[] = {QColor(0x44, 0x66, 0xa4), QColor(0xf3, 0x9d, 0x34), QColor(0x4e, 0x97, 0xa9)};
  const int heights[] = {18, 30, 24};
  for (int i = 0; i < 3; ++i) p.fillRect(QRect(11 + i * 11, 41 - heights[i], 8, heights[i]), colours[i]);
  return QIcon(pm);
}

QIcon reportIcon() {
  QPixmap pm(48, 48);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.5));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(9, 4, 30, 40));
  p.setPen(QPen(QColor(0x3b, 0x6e, 0xa5), 2));
  for (int y = 12; y <= 36; y += 6) p.drawLine(14, y, y == 36 ? 26 : 34, y);
  return QIcon(pm);
}

}  // namespace

TFrmListReports::TFrmListReports(QWidget* owner, vx::TModuleInstance* module)
    : shared::TFrmBase(owner, module, module ? module->ModuleInfo() : vx::TModuleInfo(), true, true, QString()) {
  setObjectName(QStringLiteral("FrmListReports"));
  setWindowTitle(QStringLiteral("Relatórios"));
  SetWhiteLook();
  setMinimumSize(700, 400);
  resize(900, 560);

  MainMenu1 = new QMenuBar(this);
  MainMenu1->setNativeMenuBar(false);
  MainMenu1->hide();  // its items have no actions; kept for the window's shortcuts to come
  QMenu* arquivo = MainMenu1->addMenu(QStringLiteral("&Arquivo"));
  arquivo->addAction(QStringLiteral("&Sair..."));
  QMenu* editar = MainMenu1->addMenu(QStringLiteral("&Editar"));
  for (const char* t : {"Novo...", "Alterar...", "Excluir..."}) editar->addAction(QString::fromUtf8(t));
  QMenu* exibir = MainMenu1->addMenu(QStringLiteral("E&xibir"));
  for (const char* t : {"Aumentar Fonte...", "Diminuir Fonte...", "Campos..."}) exibir->addAction(QString::fromUtf8(t));
  MainMenu1->addMenu(QStringLiteral("&Pesquisa"))->addAction(QStringLiteral("Filtros..."));
  MainMenu1->addMenu(QStringLiteral("Ajuda"))->addAction(QStringLiteral("Tópicos de Ajuda..."));

  TBButtons = NewButtonBar(QStringLiteral("QToolBar { background: transparent; border: none; spacing: 0; }"
                                          " QToolButton { min-width: 53px; padding: 2px; }"
                                          " QToolButton:hover { background: #e6eef7; border: 1px solid #b9cde5; }"));
  auto add = [this](const char* name, const QString& caption, QStyle::StandardPixmap icon, void (TFrmListReports::*slot)()) {
    QToolButton* b = AddBarButton(TBButtons, caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(style()->standardIcon(icon));
    connect(b, &QToolButton::clicked, this, [this, slot] { RunCommand([this, slot] { (this->*slot)(); }); });
    return b;
  };
  TBVoltar = add("TBVoltar", QStringLiteral("Voltar"), QStyle::SP_ArrowBack, &TFrmListReports::VoltarClick);
  TBAvancar = add("TBAvancar", QStringLiteral("Avançar"), QStyle::SP_ArrowForward, &TFrmListReports::AvancarClick);
  TBAcima = add("TBAcima", QStringLiteral("Acima"), QStyle::SP_ArrowUp, &TFrmListReports::AcimaClick);
  TBButtons->addSeparator();
  TBExibicao = add("TBExibicao", QStringLiteral("Exibição"), QStyle::SP_FileDialogDetailedView, &TFrmListReports::ExibicaoClick);
  TBAddFavoritos = add("TBAddFavoritos", QStringLiteral("Favoritar"), QStyle::SP_DialogYesButton, &TFrmListReports::FavoritarClick);
  TBAddFavoritos->setIcon(starIcon());
  TBRemFavoritos = add("TBRemFavoritos", QStringLiteral("Remover"), QStyle::SP_DialogDiscardButton, &TFrmListReports::RemoverClick);
  TBRemFavoritos->hide();

  PnPesquisa = new QFrame(this);
  PnPesquisa->setObjectName(QStringLiteral("PnPesquisa"));
  PnPesquisa->setFrameShape(QFrame::StyledPanel);
  PnPesquisa->setStyleSheet(QStringLiteral("QFrame#PnPesquisa { background: white; border: 1px solid #8aa4c8; }"));
  PnPesquisa->resize(220, 24);
  EdtPesquisa = new QLineEdit(PnPesquisa);
  EdtPesquisa->setObjectName(QStringLiteral("EdtPesquisa"));
  EdtPesquisa->setFrame(false);
  ImgPesq = new QLabel(PnPesquisa);
  ImgPesq->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
  ImgCancelPesq = new QLabel(PnPesquisa);
  ImgCancelPesq->setPixmap(style()->standardIcon(QStyle::SP_LineEditClearButton).pixmap(16, 16));
  ImgCancelPesq->setCursor(Qt::PointingHandCursor);
  connect(EdtPesquisa, &QLineEdit::textChanged, this, [this](const QString& t) { EdtPesquisaChange(t); });

  PnDiretorio = new QFrame(this);
  PnDiretorio->setObjectName(QStringLiteral("PnDiretorio"));
  PnDiretorio->setEnabled(false);
  PnDiretorio->setStyleSheet(QStringLiteral("QFrame#PnDiretorio { background: white; border: 1px solid #8aa4c8; }"));
  ImgIcon = new QLabel(PnDiretorio);
  EdtDiretorio = new QLineEdit(PnDiretorio);
  EdtDiretorio->setFrame(false);

  PnContent = new QWidget(this);
  Splitter1 = new QSplitter(Qt::Horizontal, PnContent);
  TreeView1 = new QTreeWidget(Splitter1);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListStack = new QStackedWidget(Splitter1);
  ListModel = new QStandardItemModel(this);
  ListModel->setSortRole(SortRole);
  ListModel->setHorizontalHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Data Modificação"),
                                        QStringLiteral("Nome Interno"), QStringLiteral("Arquivo Relatório"),
                                        QStringLiteral("Autor"), QStringLiteral("Revisão"), QStringLiteral("Índice")});
  ListModel->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignCenter);
  ListDetails = new QTreeView(ListStack);
  ListDetails->setObjectName(QStringLiteral("ListView1"));
  ListDetails->setModel(ListModel);
  ListDetails->setRootIsDecorated(false);
  ListDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListDetails->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListDetails->setAllColumnsShowFocus(true);
  for (int c = 0; c < kColumns; ++c) ListDetails->setColumnWidth(c, kColumnWidths[c]);
  ListIcons = new QListView(ListStack);
  ListIcons->setModel(ListModel);
  ListIcons->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListIcons->setResizeMode(QListView::Adjust);
  ListIcons->setWordWrap(true);
  ListStack->addWidget(ListIcons);
  ListStack->addWidget(ListDetails);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({220, 600});
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(ListDetails), static_cast<QAbstractItemView*>(ListIcons)}) {
    connect(v, &QAbstractItemView::doubleClicked, this, [this] { RunCommand([this] { OpenSelected(); }); });
    connect(v->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { GetReportInformation(); });
  }
  connect(TreeView1, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* node, QTreeWidgetItem* previous) { TreeView1Change(node, previous); });

  PnRodape = new QFrame(this);
  PnRodape->setObjectName(QStringLiteral("PnRodape"));
  Image3 = new QLabel(PnRodape);
  Image3->setGeometry(12, 12, 48, 48);
  auto label = [this](const char* name, const QString& text) {
    auto* l = new QLabel(text, PnRodape);
    l->setObjectName(QString::fromLatin1(name));
    return l;
  };
  Label3 = label("Label3", QStringLiteral("Descrição"));
  QFont bold = Label3->font();
  bold.setBold(true);
  Label3->setFont(bold);
  Label4 = label("Label4", QStringLiteral("Nome Interno"));
  Label5 = label("Label5", QStringLiteral("Arquivo"));
  Label8 = label("Label8", QStringLiteral("Autor"));
  Label7 = label("Label7", QStringLiteral("Revisão"));
  Label6 = label("Label6", QStringLiteral("Data Modificação"));

  FFolderIcons[0] = style()->standardIcon(QStyle::SP_DirIcon);
  FFolderIcons[1] = style()->standardIcon(QStyle::SP_FileDialogContentsView);
  FFolderIcons[2] = starIcon();
  FReportIcons[0] = reportIcon();
  FReportIcons[1] = chartIcon();
}

TFrmListReports::~TFrmListReports() = default;

vx::TModuleInterface* TFrmListReports::Registry() const { return Module ? Module->ModuleInterface() : nullptr; }

bool TFrmListReports::FormCreate() {
  const bool ok = CreateOrRelease([this] {
    if (vx::TModuleInterface* reg = Registry()) reg->GetReports();
    GetTree();
    const QString folder = Registry() ? Registry()->ProgramFolder() : QCoreApplication::applicationDirPath();
    const pk::IniFile config(pk::findFileNoCase(folder.toStdString(), "config.ini"));
    SetViewStyle(int(config.readInteger("Reports", "ViewStyle", 3)));
    LoadBitmaps();
    ClearSearch();
  });
  if (!ok || !shared::TFrmBase::FormCreate()) return false;
  // Never so narrow that the folder's path between the buttons and the search box has no room.
  const int pathRoom = 24 + 4 + EdtDiretorio->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 20;
  setMinimumWidth(std::max(minimumWidth(), TBButtons->sizeHint().width() + 20 + pathRoom + 4 + PnPesquisa->width() + 8));
  LayoutControls();
  // Showing: the favourites, with the focus in the tree.
  if (TreeView1->topLevelItemCount() > 0) TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
  TreeView1->setFocus();
  return true;
}

void TFrmListReports::LoadBitmaps() {
  FButtonsBar = LoadDecoration("BMP_BUTTONS_BAR");
  FEfectBar = LoadDecoration("BMP_EFECT_BAR");
  FBlueBar = LoadDecoration("BMP_BLUE_BAR");
  FEndEfect = LoadDecoration("BMP_EFECT_BAR_END");
  FRodape = LoadDecoration("BMP_RODAPE");
}

// ---- the tree and the list ----

QTreeWidgetItem* TFrmListReports::TreeFindItem(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text) const {
  const int n = parent ? parent->childCount() : tree->topLevelItemCount();
  for (int i = 0; i < n; ++i) {
    QTreeWidgetItem* it = parent ? parent->child(i) : tree->topLevelItem(i);
    if (it->text(0) == text) return it;  // with case: "Vendas" and "vendas" are two folders
  }
  return nullptr;
}

void TFrmListReports::GetTree() {
  Paths.clear();
  QStringList folders;
  if (vx::TModuleInterface* reg = Registry())
    for (const vx::TReportRec& r : reg->Reports)
      if (r.Visible && !r.Tree.isEmpty() && !folders.contains(r.Tree)) folders << r.Tree;
  std::stable_sort(folders.begin(), folders.end(),
                   [](const QString& a, const QString& b) { return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0; });
  Paths << QStringLiteral("Favoritos") << QStringLiteral("Pesquisa") << folders;
  LastDirectory = PrevDirectory = NextDirectory = nullptr;
  QSignalBlocker block(TreeView1);
  TreeView1->clear();
  for (const QString& path : Paths) {
    QTreeWidgetItem* parent = nullptr;
    for (const QString& part : path.split(u'\\', Qt::SkipEmptyParts)) {
      QTreeWidgetItem* node = TreeFindItem(TreeView1, parent, part);
      if (!node) {
        node = parent ? new QTreeWidgetItem(parent, {part}) : new QTreeWidgetItem(TreeView1, {part});
        node->setIcon(0, FFolderIcons[0]);
      }
      parent = node;
    }
  }
  TreeView1->topLevelItem(1)->setIcon(0, FFolderIcons[1]);
  TreeView1->topLevelItem(0)->setIcon(0, FFolderIcons[2]);
}

QString TFrmListReports::NodePath(QTreeWidgetItem* node) const {
  QStringList parts;
  for (QTreeWidgetItem* n = node; n; n = n->parent()) parts.prepend(n->text(0));
  return parts.join(u'\\');
}

void TFrmListReports::ListReports(QTreeWidgetItem* node) {
  ListModel->removeRows(0, ListModel->rowCount());
  vx::TModuleInterface* reg = Registry();
  if (!node || !reg) return;
  const bool favourites = node == TreeView1->topLevelItem(0);
  const bool search = node == TreeView1->topLevelItem(1);
  const QString path = NodePath(node);
  for (std::size_t i = 0; i < reg->Reports.size(); ++i) {
    const vx::TReportRec& r = reg->Reports[i];
    if (!r.Visible) continue;
    const bool shown = favourites ? r.Favorite : search ? Pesquisa.contains(r.Name) : r.Tree == path;
    if (!shown) continue;
    const bool chart = r.RepType != QLatin1String("R") && r.RepType != QLatin1String("F");
    auto* caption = new QStandardItem(FReportIcons[chart ? 1 : 0], r.Description);
    caption->setData(int(i), CatalogueRole);
    caption->setData(chart, ChartRole);
    caption->setData(r.Description.toLower(), SortRole);
    auto* date = new QStandardItem(r.DateMod.date().toString(QStringLiteral("dd/MM/yyyy")));
    date->setTextAlignment(Qt::AlignCenter);
    ListModel->appendRow({caption, date, new QStandardItem(r.Name), new QStandardItem(r.CommandFile),
                          new QStandardItem(r.Author), new QStandardItem(r.AuthorRev),
                          new QStandardItem(QString::number(i))});
  }
  ListModel->sort(0);
  // Names are never cut: each column is as wide as the longest text listed (at least its default).
  for (int c = 0; c < kColumns; ++c) {
    ListDetails->resizeColumnToContents(c);
    if (ListDetails->columnWidth(c) < kColumnWidths[c]) ListDetails->setColumnWidth(c, kColumnWidths[c]);
  }
}

void TFrmListReports::TreeView1Change(QTreeWidgetItem* node, QTreeWidgetItem*) {
  if (!node) return;
  // Back and forward remember one step each.
  if (!LastDirectory) LastDirectory = node;
  else if (node != LastDirectory) {
    PrevDirectory = LastDirectory;
    LastDirectory = node;
  }
  ListReports(node);
  const bool favourites = node == TreeView1->topLevelItem(0);
  const bool search = node == TreeView1->topLevelItem(1);
  TBAddFavoritos->setVisible(!favourites);
  TBRemFavoritos->setVisible(favourites);
  // The folder as paths are written on this system ("\\" stays the definitions' own separator).
  EdtDiretorio->setText(favourites || search ? node->text(0) : u'/' + NodePath(node).replace(u'\\', u'/'));
  ImgIcon->setPixmap(node->icon(0).pixmap(16, 16));
  ClearReportInfo();
  Image3->setPixmap(node->icon(0).pixmap(48, 48));
  Label3->setText(node->text(0));
}

void TFrmListReports::SetViewStyle(int style) {
  FViewStyle = style < 0 || style > 3 ? 3 : style;
  if (FViewStyle == 3) {
    ListStack->setCurrentWidget(ListDetails);
    return;
  }
  ListStack->setCurrentWidget(ListIcons);
  if (FViewStyle == 0) {
    ListIcons->setViewMode(QListView::IconMode);
    ListIcons->setIconSize(QSize(48, 48));
    ListIcons->setGridSize(QSize(120, 92));
    ListIcons->setFlow(QListView::LeftToRight);
  } else {
    ListIcons->setViewMode(QListView::ListMode);
    ListIcons->setIconSize(QSize(16, 16));
    ListIcons->setGridSize(QSize());
    // Small icons run across the rows; a list runs down the columns.
    ListIcons->setFlow(FViewStyle == 1 ? QListView::LeftToRight : QListView::TopToBottom);
    ListIcons->setWrapping(true);
  }
}

QAbstractItemView* TFrmListReports::ActiveList() const {
  return FViewStyle == 3 ? static_cast<QAbstractItemView*>(ListDetails) : static_cast<QAbstractItemView*>(ListIcons);
}

int TFrmListReports::SelectedReport() const {
  const QModelIndex i = ActiveList()->currentIndex();
  return i.isValid() ? ListModel->item(i.row(), 0)->data(CatalogueRole).toInt() : -1;
}

void TFrmListReports::SelectReport(int row) {
  ActiveList()->setCurrentIndex(ListModel->index(row, 0));
}

// ---- navigation ----

void TFrmListReports::VoltarClick() {
  if (!PrevDirectory) return;
  NextDirectory = TreeView1->currentItem();
  TreeView1->setCurrentItem(PrevDirectory);
  PrevDirectory = LastDirectory = nullptr;
}

void TFrmListReports::AvancarClick() {
  if (NextDirectory) {
    PrevDirectory = TreeView1->currentItem();
    TreeView1->setCurrentItem(NextDirectory);
  }
  NextDirectory = nullptr;
}

void TFrmListReports::AcimaClick() {
  if (QTreeWidgetItem* n = TreeView1->currentItem(); n && n->parent()) TreeView1->setCurrentItem(n->parent());
}

void TFrmListReports::ExibicaoClick() { SetViewStyle((FViewStyle + 1) % 4); }

// ---- search ----

void TFrmListReports::Locate(const QString& text) {
  Pesquisa.clear();
  const QString t = text.trimmed().toLower();
  if (t.isEmpty()) return;
  if (vx::TModuleInterface* reg = Registry())
    for (const vx::TReportRec& r : reg->Reports)
      if (r.Visible && r.Description.toLower().contains(t)) Pesquisa << r.Name;
}

void TFrmListReports::EdtPesquisaChange(const QString& text) {
  if (FClearing || SearchIsPlaceholder()) return;
  if (text.isEmpty() && !EdtPesquisa->hasFocus()) {
    ClearSearch();
    return;
  }
  QTreeWidgetItem* search = TreeView1->topLevelItem(1);
  if (TreeView1->currentItem() != search) TreeView1->setCurrentItem(search);
  Locate(text);
  ListReports(search);
  ImgPesq->hide();
  ImgCancelPesq->show();
}

void TFrmListReports::ClearSearch(bool focusList) {
  FClearing = true;
  QFont f = EdtPesquisa->font();
  f.setItalic(true);
  EdtPesquisa->setFont(f);
  EdtPesquisa->setStyleSheet(QStringLiteral("color: #5a5a5a;"));
  EdtPesquisa->setText(QStringLiteral("Pesquisa (F3)"));
  ImgPesq->show();
  ImgCancelPesq->hide();
  FClearing = false;
  if (focusList && isVisible() && ActiveList()->isVisible()) {
    if (ListModel->rowCount() > 0) ActiveList()->setFocus();
    else TreeView1->setFocus();
  }
}

// ---- details ----

void TFrmListReports::ClearReportInfo() {
  Image3->clear();
  for (QLabel* l : {Label3, Label4, Label5, Label8, Label7, Label6}) l->clear();
}

void TFrmListReports::GetReportInformation() {
  const QModelIndex i = ActiveList()->currentIndex();
  if (!i.isValid()) return;
  const int row = i.row();
  auto text = [&](int column) { return ListModel->item(row, column) ? ListModel->item(row, column)->text() : QString(); };
  const bool chart = ListModel->item(row, 0)->data(ChartRole).toBool();
  Image3->setPixmap(FReportIcons[chart ? 1 : 0].pixmap(48, 48));
  Label3->setText(QStringLiteral("Descrição: ") + text(0));
  Label4->setText(QStringLiteral("Nome Interno: ") + text(2));
  Label5->setText(QStringLiteral("Arquivo Relatório: ") + text(3));
  Label8->setText(QStringLiteral("Autor: ") + text(4));
  Label7->setText(QStringLiteral("Revisão: ") + text(5));
  Label6->setText(QStringLiteral("Data Modificação: ") + text(1));
}

// ---- favourites ----

void TFrmListReports::FavoritarClick() {
  vx::TModuleInterface* reg = Registry();
  const int index = SelectedReport();
  if (!reg || TreeView1->currentItem() == TreeView1->topLevelItem(0) || index < 0) return;
  if (!shared::Confirm(this, QStringLiteral("Você tem certeza que deseja adicionar o relatório aos favoritos?"))) return;
  reg->Reports[std::size_t(index)].Favorite = true;
  SaveFavorites();
}

void TFrmListReports::RemoverClick() {
  vx::TModuleInterface* reg = Registry();
  const int index = SelectedReport();
  if (!reg || TreeView1->currentItem() != TreeView1->topLevelItem(0) || index < 0) return;
  if (!shared::Confirm(this, QStringLiteral("Você tem certeza que deseja remover o relatório aos favoritos?"))) return;
  reg->Reports[std::size_t(index)].Favorite = false;
  ListReports(TreeView1->topLevelItem(0));
  SaveFavorites();
}

void TFrmListReports::SaveFavorites() {
  vx::TModuleInterface* reg = Registry();
  if (!reg || !reg->User()) return;
  QStringList& list = reg->User()->FavoritesReports;
  list.clear();
  for (const vx::TReportRec& r : reg->Reports)
    if (r.Visible && r.Favorite) list << r.FileName;
}

// ---- opening ----

int TFrmListReports::CountFilters(const QString& name) const {
  const QString folder = Registry() ? Registry()->ProgramFolder() : QCoreApplication::applicationDirPath();
  return reportfiles::TReportDefinition(folder + QStringLiteral("/Reports/") + name + QStringLiteral(".zqd")).FilterCount();
}

void TFrmListReports::CriaRelatorio(const QString& name, bool isChart) {
  if (isChart) {
    shared::CreateForm<TFrmGrafico>(this, Module, name);
  } else if (CountFilters(name) > 0) {
    shared::CreateForm<TFrmRelatorio>(this, Module, name);
  } else {
    const QString folder = Registry() ? Registry()->ProgramFolder() : QString();
    UReport::TReport report(name, folder);
    report.Execute();
  }
}

void TFrmListReports::OpenSelected() {
  const QModelIndex i = ActiveList()->currentIndex();
  if (!i.isValid()) return;
  const int index = ListModel->item(i.row(), 0)->data(CatalogueRole).toInt();
  const bool chart = ListModel->item(i.row(), 0)->data(ChartRole).toBool();
  CriaRelatorio(Registry()->Reports[std::size_t(index)].Name, chart);
}

// ---- keys, events, layout ----
// The base window watches every event of the application (its key preview); the search box, the
// lists and the tree hang their behaviour on that too.

bool TFrmListReports::FormKeyDown(QKeyEvent* e) {
  QWidget* focus = QApplication::focusWidget();
  if (e->key() == Qt::Key_F3) {
    EdtPesquisa->setFocus();
    return true;
  }
  if (e->key() == Qt::Key_Escape) {
    if (focus == EdtPesquisa && !SearchIsPlaceholder() && !EdtPesquisa->text().isEmpty()) {
      ClearSearch();
      return true;
    }
    close();
    return true;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (focus == EdtPesquisa) {
      ActiveList()->setFocus();
      return true;
    }
    if (focus == ListDetails || focus == ListIcons) {
      RunCommand([this] { OpenSelected(); });
      return true;
    }
    if (focus != TreeView1 && !FocusKeepsKeys(focus)) {
      MoveFocus(true);
      return true;
    }
  }
  if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && focus != TreeView1 && focus != EdtPesquisa &&
      focus != ListDetails && focus != ListIcons && ArrowMovesFocus(e->key()))
    return true;
  return shared::TFrmBase::FormKeyDown(e);
}

bool TFrmListReports::FormKeyPress(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return true;  // answered in FormKeyDown
  return shared::TFrmBase::FormKeyPress(e);
}

bool TFrmListReports::eventFilter(QObject* watched, QEvent* e) {
  if (watched == ImgCancelPesq && e->type() == QEvent::MouseButtonRelease) {
    ClearSearch();
    return true;
  }
  if (e->type() == QEvent::FocusIn) {
    if (watched == EdtPesquisa && SearchIsPlaceholder()) {
      FClearing = true;
      QFont f = EdtPesquisa->font();
      f.setItalic(false);
      EdtPesquisa->setFont(f);
      EdtPesquisa->setStyleSheet(QStringLiteral("color: black;"));
      EdtPesquisa->clear();
      FClearing = false;
    } else if (watched == ListDetails || watched == ListIcons) {
      GetReportInformation();
    } else if (watched == TreeView1) {
      ClearReportInfo();
      if (QTreeWidgetItem* n = TreeView1->currentItem()) {
        Image3->setPixmap(n->icon(0).pixmap(48, 48));
        Label3->setText(n->text(0));
      }
    }
  } else if (e->type() == QEvent::FocusOut && watched == EdtPesquisa && EdtPesquisa->text().isEmpty() &&
             !SearchIsPlaceholder()) {
    // Left empty: the focus is on its way to where the user put it (another field, the main
    // window's search bar), so the reset leaves it there.
    ClearSearch(false);
  }
  return shared::TFrmBase::eventFilter(watched, e);
}

void TFrmListReports::FormClose() {
  const QString folder = Registry() ? Registry()->ProgramFolder() : QCoreApplication::applicationDirPath();
  try {
    pk::IniFile config(pk::findFileNoCase(folder.toStdString(), "config.ini"));
    config.writeInteger("Reports", "ViewStyle", FViewStyle);
    config.save(0600);  // it also holds the database connection
  } catch (const std::exception&) {
    // A read-only program folder keeps the default view next time.
  }
  shared::TFrmBase::FormClose();
}

QSize TFrmListReports::ContentsSize() const { return shared::TFrmBase::ContentsSize().expandedTo(QSize(900, 560)); }

void TFrmListReports::LayoutControls() {
  const int top = kStrip - 1;
  TBButtons->setGeometry(0, top, TBButtons->sizeHint().width(), kButtonsHeight);
  PnPesquisa->setGeometry(width() - PnPesquisa->width() - 8, top + kBlueBar / 2 - PnPesquisa->height() / 2,
                          PnPesquisa->width(), PnPesquisa->height());
  ImgPesq->setGeometry(PnPesquisa->width() - 19, 4, 16, 16);
  ImgCancelPesq->setGeometry(PnPesquisa->width() - 21, 4, 16, 16);
  EdtPesquisa->setGeometry(3, 2, ImgCancelPesq->x() - 5, PnPesquisa->height() - 4);
  const int dirLeft = TBButtons->x() + TBButtons->width() + 20;
  PnDiretorio->setGeometry(dirLeft, PnPesquisa->y(), std::max(40, PnPesquisa->x() - 4 - dirLeft), PnPesquisa->height());
  ImgIcon->setGeometry(4, 4, 16, 16);
  EdtDiretorio->setGeometry(24, 2, PnDiretorio->width() - 28, PnDiretorio->height() - 4);
  PnRodape->setGeometry(0, height() - kFooter, width(), kFooter);
  const int contentTop = top + kButtonsHeight + kButtonsBar + 2;
  PnContent->setGeometry(0, contentTop, width(), height() - kFooter - 8 - contentTop);
  Splitter1->setGeometry(PnContent->rect());
  const int col1 = 72, col2 = std::max(col1 + 260, width() / 2);
  // The description shares its line with the date of change: each keeps to its own column.
  Label3->setGeometry(col1, 8, col2 - col1 - 8, 18);
  Label4->setGeometry(col1, 28, col2 - col1 - 8, 16);
  Label5->setGeometry(col1, 46, col2 - col1 - 8, 16);
  Label8->setGeometry(col2, 28, width() - col2 - 8, 16);
  Label7->setGeometry(col2, 46, width() - col2 - 8, 16);
  Label6->setGeometry(col2, 8, width() - col2 - 8, 18);
}

void TFrmListReports::resizeEvent(QResizeEvent* e) {
  shared::TFrmBase::resizeEvent(e);
  LayoutControls();
  update();
}

void TFrmListReports::paintEvent(QPaintEvent* e) {
  shared::TFrmBase::paintEvent(e);
  QPainter p(this);
  p.fillRect(QRect(0, 0, width(), kStrip), QColor(0xF1, 0xF1, 0xF2));
  const int top = TBButtons->y();
  const int left = TBButtons->x() + TBButtons->width();
  const QRect under(0, top + kButtonsHeight, left, kButtonsBar);
  if (!FButtonsBar.isNull()) p.drawPixmap(under, FButtonsBar);
  else p.fillRect(under, QColor(0xE4, 0xE4, 0xE4));
  const int effect = 24;
  const QRect blue(left + effect, top - 1, width() - left - 2 * effect, kBlueBar);
  if (!FEfectBar.isNull()) p.drawPixmap(QRect(left, top - 1, effect, kBlueBar), FEfectBar);
  if (!FBlueBar.isNull()) p.drawPixmap(blue, FBlueBar);
  else p.fillRect(blue, QColor(0x2f, 0x5f, 0x96));
  if (!FEndEfect.isNull()) p.drawPixmap(QRect(width() - effect, top - 1, effect, kBlueBar), FEndEfect);
  const QRect footer(0, PnRodape->y() - 8, width(), 8);
  if (!FRodape.isNull()) p.drawPixmap(footer, FRodape);
  else p.fillRect(footer, QColor(0xE4, 0xE4, 0xE4));
}

QWidget* CreateListReports(vx::TModuleInstance* module) {
  return shared::CreateForm<TFrmListReports>(nullptr, module);
}

}  // namespace reports
