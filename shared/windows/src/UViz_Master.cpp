#include "shared/UViz_Master.h"

#include "shared/UCad_Master.h"
#include "vx/resources.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

namespace shared {

namespace {
const QString KeySep = QStringLiteral("|;|");
QString nn(int i) { return i < 100 ? QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) : QString::number(i); }
constexpr int TopHeight = 25;
constexpr int ButtonsHeight = 46;
constexpr int ButtonsBarHeight = 6;
constexpr int BlueBarHeight = 40;
}  // namespace

TFrmViz_Master::TFrmViz_Master(QWidget* owner, vx::TModuleInstance* module, TClassCad_Master cadForm,
                               TVizsualizationType visType, TKeyType keyType)
    : TFrmGrid_Master(owner, module, true, visType, keyType), CadForm(std::move(cadForm)) {
  PnTopo = new QFrame(this);
  PnTopo->setAutoFillBackground(true);
  QPalette pal = PnTopo->palette();
  pal.setColor(QPalette::Window, vx::ColorFromTColor(15921649));
  PnTopo->setPalette(pal);
  TBMenu = new QMenuBar(PnTopo);
  TBMenu->setNativeMenuBar(false);
  TBMenu->setStyleSheet(QStringLiteral("QMenuBar { background: transparent; } QMenuBar::item { padding: 4px 8px; }"
                                       " QMenuBar::item:selected { background: #dcdcdc; }"));
  LbRegCount = new QLabel(QStringLiteral("Listando 200 Registros"), PnTopo);
  LbRegCount->setObjectName(QStringLiteral("LbRegCount"));
  LbRegCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  Arquivo1 = TBMenu->addMenu(QStringLiteral("Arquivo"));
  ModeloImpresso1 = Arquivo1->addMenu(QStringLiteral("Modelo Impressão"));
  auto* models = new QActionGroup(this);
  Retrato1 = ModeloImpresso1->addAction(QStringLiteral("Retrato"));
  Paisagem1 = ModeloImpresso1->addAction(QStringLiteral("Paisagem"));
  for (QAction* a : {Retrato1, Paisagem1}) {
    a->setCheckable(true);
    models->addAction(a);
  }
  Retrato1->setChecked(true);
  connect(Retrato1, &QAction::triggered, this, [this] { SetModelPrint(0); });
  connect(Paisagem1, &QAction::triggered, this, [this] { SetModelPrint(1); });
  Imprimir1 = Arquivo1->addAction(QStringLiteral("Imprimir..."), this, [this] { RunCommand([this] { BtnImprimirClick(); }); });
  Arquivo1->addSeparator();
  Sair1 = Arquivo1->addAction(QStringLiteral("&Sair..."), this, [this] { close(); });
  Sair1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
  Editar1 = TBMenu->addMenu(QStringLiteral("Editar"));
  Novo1 = Editar1->addAction(QStringLiteral("Novo..."), this, [this] { RunCommand([this] { BtnNovoClick(); }); });
  Alterar1 = Editar1->addAction(QStringLiteral("Alterar..."), this, [this] { RunCommand([this] { BtnAlterarClick(); }); });
  Excluir1 = Editar1->addAction(QStringLiteral("Excluir..."), this, [this] { RunCommand([this] { BtnExcluirClick(); }); });
  Exibir1 = TBMenu->addMenu(QStringLiteral("Exibir"));
  AumentarFonte1 = Exibir1->addAction(QStringLiteral("Aumentar Fonte..."), this, [this] { AumentarFonte(); });
  DiminuirFonte1 = Exibir1->addAction(QStringLiteral("Diminuir Fonte..."), this, [this] { DiminuirFonte(); });
  N1 = Exibir1->addSeparator();
  ExibirRegistrosExcludos1 = Exibir1->addAction(QStringLiteral("Exibir Registros Excluídos..."));
  ExibirRegistrosExcludos1->setCheckable(true);
  connect(ExibirRegistrosExcludos1, &QAction::triggered, this,
          [this] { RunCommand([this] { ExibirRegistrosExcluidosClick(); }); });
  Exibir1->addSeparator();
  Campos1 = Exibir1->addAction(QStringLiteral("Campos..."), this, [this] {
    SaveGridConfig();
    ShowFieldsDialog();
    if (FSaveGrid) SaveGridConfig();  // not after "Restaurar Padrão", which cleared it
  });
  RestaurarCampos1 = Exibir1->addAction(QStringLiteral("Restaurar Padrão..."), this,
                                        [this] { RunCommand([this] { RestaurarCamposClick(); }); });
  Pesquisa1 = TBMenu->addMenu(QStringLiteral("Pesquisa"));
  Filtros1 = Pesquisa1->addAction(QStringLiteral("Filtros..."), this, [this] { ShowFilterDialog(); });
  Ajuda1 = TBMenu->addMenu(QStringLiteral("Ajuda"));
  Ajuda1->addAction(QStringLiteral("&Tópicos de Ajuda..."));
  Ajuda1->menuAction()->setVisible(false);

  TBButtons = NewButtonBar(QStringLiteral("QToolBar { background: transparent; border: none; spacing: 0; }"
                                          " QToolButton { width: 53px; padding: 2px; }"
                                          " QToolButton:hover { background: #e6eef7; border: 1px solid #b9cde5; }"));
  auto addButton = [this](const QString& name, const QString& caption, std::function<void()> f) {
    QToolButton* b = AddBarButton(TBButtons, caption);
    b->setObjectName(name);
    connect(b, &QToolButton::clicked, this, [this, f] { RunCommand(f); });
    return b;
  };
  BtnNovo = addButton(QStringLiteral("BtnNovo"), QStringLiteral("Novo"), [this] { BtnNovoClick(); });
  BtnAlterar = addButton(QStringLiteral("BtnAlterar"), QStringLiteral("Alterar"), [this] { BtnAlterarClick(); });
  BtnExcluir = addButton(QStringLiteral("BtnExcluir"), QStringLiteral("Excluir"), [this] { BtnExcluirClick(); });
  BtnImprimir = addButton(QStringLiteral("BtnImprimir"), QStringLiteral("Imprimir"), [this] { BtnImprimirClick(); });
  BtnBuscar = addButton(QStringLiteral("BtnBuscar"), QStringLiteral("Pesquisa"), [this] { ShowFilterDialog(); });
  if (visType == vtList) {
    delete BtnBuscar;
    BtnBuscar = nullptr;
    Pesquisa1->menuAction()->setVisible(false);
  }
  DBGrd->OnDblClick = [this] { RunCommand([this] { DBGrdDblClick(); }); };
  DBGrd->OnKeyPress = [this](QKeyEvent* e, bool& handled) {
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return;
    handled = true;
    RunCommand([this] {
      if (FMainDS && !FMainDS->IsEmpty()) {
        if (BtnAlterar->isEnabled()) BtnAlterarClick();
      } else if (BtnNovo->isEnabled() && !BtnNovo->isHidden() && HasRight(QStringLiteral("New"))) {
        BtnNovoClick();
      }
    });
  };
  FGridTop = TopHeight + ButtonsHeight + ButtonsBarHeight + 2;
  PnPesquisa->move(PnPesquisa->x(), TopHeight + BlueBarHeight / 2 - PnPesquisa->height() / 2);
}

TFrmViz_Master::~TFrmViz_Master() = default;

bool TFrmViz_Master::FormCreate() {
  if (!TFrmGrid_Master::FormCreate()) return false;
  return CreateOrRelease([this] {
    FSaveGrid = true;
    ImgLst.clear();
    FButtonsBar = LoadDecoration("BMP_BUTTONS_BAR");
    FEfectBar = LoadDecoration("BMP_EFECT_BAR");
    FBlueBar = LoadDecoration("BMP_BLUE_BAR");
    FEndEfect = LoadDecoration("BMP_EFECT_BAR_END");
    const char* icons[] = {"BTN_NOVO", "BTN_ALTERAR", "BTN_EXCLUIR", "BTN_IMPRIMIR", "BTN_BUSCAR"};
    QToolButton* buttons[] = {BtnNovo, BtnAlterar, BtnExcluir, BtnImprimir, BtnBuscar};
    for (int i = 0; i < 5; ++i) {
      const int index = AddIcon(QString::fromLatin1(icons[i]), rtPNG, false);
      if (buttons[i]) buttons[i]->setIcon(ImgLst[index]);
    }
    FixToolBarSize();
    if (!FMainDS) throw vx::Exception(QStringLiteral("No dataset linked on data source."));
    if (DBGrd->ColumnCount() == 0) throw vx::Exception(QStringLiteral("No fields added on grid."));
    const bool hasDel = FMainDS->FindField(QStringLiteral("TF_DEL")) >= 0;
    ExibirRegistrosExcludos1->setVisible(hasDel);
    N1->setVisible(hasDel);
    LoadGridConfig();
    SaveGridConfig();
    LayoutControls();
  });
}

void TFrmViz_Master::LayoutControls() {
  PnTopo->setGeometry(0, 0, width(), TopHeight);
  TBMenu->setGeometry(0, 0, qMin(300, width()), TopHeight);
  LbRegCount->adjustSize();
  LbRegCount->setGeometry(width() - LbRegCount->width() - 8, (TopHeight - LbRegCount->height()) / 2,
                          LbRegCount->width(), LbRegCount->height());
  TBButtons->setGeometry(0, TopHeight, TBButtons->sizeHint().width(), ButtonsHeight);
  TFrmGrid_Master::LayoutControls();
  if (FLabelCount) FLabelCount->move(width() - FLabelCount->width() - 8, FLabelCount->y());
}

void TFrmViz_Master::FixToolBarSize() {
  TBButtons->adjustSize();
  setMinimumWidth(qMax(585, TBButtons->sizeHint().width() + PnPesquisa->width() + SizeOffset + 60));
  LayoutControls();
  update();
}

void TFrmViz_Master::paintEvent(QPaintEvent* e) {
  TFrmGrid_Master::paintEvent(e);
  QPainter p(this);
  const int left = TBButtons->x() + TBButtons->width();
  const int top = TopHeight;
  // Under the buttons, the buttons bar; to their right, the blue bar up to the window's edge.
  const QRect under(0, top + ButtonsHeight, left, ButtonsBarHeight);
  if (!FButtonsBar.isNull()) p.drawPixmap(under, FButtonsBar);
  else p.fillRect(under, QColor(0xE4, 0xE4, 0xE4));
  const int effect = 24;
  const QRect blue(left + effect, top - 1, width() - left - 2 * effect, BlueBarHeight);
  if (!FEfectBar.isNull()) p.drawPixmap(QRect(left, top - 1, effect, BlueBarHeight), FEfectBar);
  if (!FBlueBar.isNull()) p.drawPixmap(blue, FBlueBar);
  else p.fillRect(blue, QColor(0x2f, 0x5f, 0x96));
  if (!FEndEfect.isNull()) p.drawPixmap(QRect(width() - effect, top - 1, effect, BlueBarHeight), FEndEfect);
  p.fillRect(QRect(left, top - 1 + BlueBarHeight, width() - left, ButtonsHeight + ButtonsBarHeight - BlueBarHeight + 1),
             Qt::white);
}

int TFrmViz_Master::LoadIcon(const QString& name) {
  for (const auto& i : FIcons)
    if (i.first.compare(name, Qt::CaseInsensitive) == 0) return i.second;
  const int index = AddIcon(name, rtICO, true);
  FIcons.append({name, index});
  return index;
}

QToolButton* TFrmViz_Master::CreateButton(const QString& name, const QString& caption, const QString& iconRef, int index,
                                          const std::function<void()>& onClick) {
  setUpdatesEnabled(false);
  const QList<QAction*> acts = TBButtons->actions();
  QToolButton* b = AddBarButton(TBButtons, caption, index >= 0 && index < acts.size() ? acts[index] : nullptr);
  b->setObjectName(name);
  if (!iconRef.isEmpty()) b->setIcon(ImgLst.value(LoadIcon(iconRef)));
  connect(b, &QToolButton::clicked, this, [this, onClick] { RunCommand(onClick); });
  setUpdatesEnabled(true);
  FixToolBarSize();
  return b;
}

void TFrmViz_Master::DestroyButton(const QString& name) {
  if (auto* b = TBButtons->findChild<QToolButton*>(name)) {
    // The bar's action goes with its button (and takes the button with it): a left-over action
    // would still count as a place and push the next buttons created out of their place.
    QAction* holder = nullptr;
    for (QAction* a : TBButtons->actions())
      if (TBButtons->widgetForAction(a) == b) holder = a;
    if (holder) delete holder;
    else delete b;
  }
  FixToolBarSize();
  update();
}

// ---- commands

bool TFrmViz_Master::HasRight(const QString& right) const { return Module && Module->GetRight(right); }

bool TFrmViz_Master::RowDeleted() const {
  const int del = FMainDS ? FMainDS->FindField(QStringLiteral("TF_DEL")) : -1;
  return del >= 0 && FMainDS->HasCurrent() && FMainDS->AsString(del) == QLatin1String("S");
}

void TFrmViz_Master::BtnNovoClick() {
  if (!HasRight(QStringLiteral("New")))
    throw vx::Exception(QStringLiteral("Desculpe mais você não tem direitos suficientes para incluir um registro."));
  CreateCad(1);
}

void TFrmViz_Master::BtnAlterarClick() {
  if (RowDeleted() &&
      !Confirm(this, QStringLiteral("Para efetuar alguma alteração, você deve restaurar o registro. Deseja restaurar "
                                    "o registro selecionado?")))
    return;
  CreateCad(HasRight(QStringLiteral("Edit")) ? 2 : 4);
}

void TFrmViz_Master::BtnExcluirClick() {
  if (!HasRight(QStringLiteral("Delete")))
    throw vx::Exception(QStringLiteral("Desculpe mais você não tem direitos suficientes para excluir um registro."));
  if (RowDeleted()) throw vx::Exception(QStringLiteral("Esse registro já foi excluído."));
  CreateCad(3);
}

void TFrmViz_Master::DBGrdDblClick() { CreateCad(HasRight(QStringLiteral("Edit")) ? 2 : 4); }

void TFrmViz_Master::CreateCad(quint8 operacao) {
  if (!CadForm) {
    MessageBox(this, QStringLiteral("Esse módulo do sistema está disponível somente em modo consulta."),
               QStringLiteral("Erro"), TMsgIcon::Error);
    throw EAbort();
  }
  if (operacao >= 2 && operacao <= 4 && (!FMainDS || FMainDS->IsEmpty())) {
    const QString what = operacao == 2 ? QStringLiteral("alterado")
                         : operacao == 3 ? QStringLiteral("excluido")
                                         : QStringLiteral("visualizado");
    MessageBox(this, QStringLiteral("Não existe nenhum registro a ser %1.").arg(what), QStringLiteral("Informação"),
               TMsgIcon::Information);
    throw EAbort();
  }
  if (FKeyType == ktFieldProviderFlag && PrimaryKey.isEmpty())
    throw vx::Exception(QStringLiteral("Nenhuma PrimaryKey foi informada."));
  TFrmCad_Master* cad = CadForm(this, Module, operacao, FKeyType, true);
  if (cad) FChildForm = cad;
}

bool TFrmViz_Master::FormKeyDown(QKeyEvent* e) {
  if (e->key() == Qt::Key_Insert && BtnNovo && !BtnNovo->isHidden()) {
    RunCommand([this] { BtnNovoClick(); });
    return true;
  }
  return TFrmGrid_Master::FormKeyDown(e);
}

void TFrmViz_Master::ExibirRegistrosExcluidosClick() {
  FShowDeleted = ExibirRegistrosExcludos1->isVisible() && ExibirRegistrosExcludos1->isChecked();
  if (FVisType == vtList) {
    FMainDS->Close();
    FMainDS->Open();
  } else {
    Locate(QString());
  }
}

void TFrmViz_Master::RestaurarCamposClick() {
  if (!Confirm(this, QStringLiteral("Você tem certeza que deseja restaurar a configuração padrão dessa janela?")))
    return;
  FSaveGrid = false;
  FLoadWindowConfig = false;
  ClearProps();
  MessageBox(this, QStringLiteral("A restauração foi efetuada com sucesso."), QStringLiteral("Informação"),
             TMsgIcon::Information);
  close();
}

void TFrmViz_Master::AumentarFonte() {
  QFont f = DBGrd->font();
  if (f.pointSize() < 12) f.setPointSize(f.pointSize() + 1);
  DBGrd->setFont(f);
}

void TFrmViz_Master::DiminuirFonte() {
  QFont f = DBGrd->font();
  if (f.pointSize() > 6) f.setPointSize(f.pointSize() - 1);
  DBGrd->setFont(f);
}

void TFrmViz_Master::SetModelPrint(int model) {
  (model == 0 ? Retrato1 : Paisagem1)->setChecked(true);
  SetIntWindowProp(QStringLiteral("ModelPrint"), model);
}

int TFrmViz_Master::GetColumnWidth(int index) const {
  return GetIntWindowProp(QStringLiteral("GRDS_") + nn(index), DBGrd->Column(index).Width);
}

void TFrmViz_Master::SaveGridConfig() {
  BeginPropsUpdate();
  SetIntWindowProp(QStringLiteral("FontSize"), DBGrd->font().pointSize());
  SetIntWindowProp(QStringLiteral("GridCount"), DBGrd->ColumnCount());
  SetStrWindowProp(QStringLiteral("OrderField"),
                   FOrderFieldIndex < DBGrd->ColumnCount() ? DBGrd->Column(FOrderFieldIndex).FieldName : QString());
  for (int i = 0; i < DBGrd->ColumnCount(); ++i) {
    const vx::TColumn& c = DBGrd->Column(i);
    SetStrWindowProp(QStringLiteral("GRDF_") + nn(i), c.FieldName);
    SetStrWindowProp(QStringLiteral("GRDL_") + nn(i), GetColumnTitle(i));
    const Qt::Alignment h = c.Alignment & Qt::AlignHorizontal_Mask;
    SetIntWindowProp(QStringLiteral("GRDA_") + nn(i), (h & Qt::AlignRight) ? 1 : (h & Qt::AlignHCenter) ? 2 : 0);
    SetBoolWindowProp(QStringLiteral("GRDV_") + nn(i), c.Visible);
    if (c.Visible) SetIntWindowProp(QStringLiteral("GRDS_") + nn(i), c.Width);
  }
  EndPropsUpdate();
}

void TFrmViz_Master::LoadGridConfig() {
  (GetIntWindowProp(QStringLiteral("ModelPrint"), 0) == 0 ? Retrato1 : Paisagem1)->setChecked(true);
  const int count = GetIntWindowProp(QStringLiteral("GridCount"), 0);
  QFont f = DBGrd->font();
  f.setPointSize(GetIntWindowProp(QStringLiteral("FontSize"), f.pointSize()));
  DBGrd->setFont(f);
  auto discard = [this, count] {
    BeginPropsUpdate();
    for (int i = 0; i < count; ++i)
      for (const char* k : {"GRDF_", "GRDS_", "GRDV_", "GRDA_"}) DeleteProp(QString::fromLatin1(k) + nn(i));
    EndPropsUpdate();
  };
  bool apply = count == DBGrd->ColumnCount();
  if (!apply) discard();
  for (int i = 0; apply && i < count; ++i) {
    const QString name = GetStrWindowProp(QStringLiteral("GRDF_") + nn(i), DBGrd->Column(i).FieldName);
    if (FMainDS->FindField(name) < 0) {
      discard();
      apply = false;
    }
  }
  if (apply) {
    // Pick lists follow their field when the columns were reordered.
    PickLists.clear();
    for (int i = 0; i < DBGrd->ColumnCount(); ++i)
      if (!DBGrd->Column(i).PickList.trimmed().isEmpty()) {
        PickLists.append({DBGrd->Column(i).FieldName, DBGrd->Column(i).PickList});
        DBGrd->Column(i).PickList.clear();
      }
    // The ordering mark is not part of a stored caption.
    if (FOrderFieldIndex < DBGrd->ColumnCount()) DBGrd->Column(FOrderFieldIndex).Title = FOrderDesc;
    for (int i = 0; i < count; ++i) {
      vx::TColumn& c = DBGrd->Column(i);
      c.FieldName = GetStrWindowProp(QStringLiteral("GRDF_") + nn(i), c.FieldName);
      c.Title = GetStrWindowProp(QStringLiteral("GRDL_") + nn(i), c.Title);
      c.Width = GetIntWindowProp(QStringLiteral("GRDS_") + nn(i), c.Width);
      const int a = GetIntWindowProp(QStringLiteral("GRDA_") + nn(i), (c.Alignment & Qt::AlignRight) ? 1 : 0);
      c.Alignment = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
      c.Visible = GetBoolWindowProp(QStringLiteral("GRDV_") + nn(i), c.Visible);
      for (const TPickListItem& p : PickLists)
        if (p.FieldName == c.FieldName) c.PickList = p.PickList;
    }
    DBGrd->ColumnsChanged();
    // The ordering column is the one showing the ordering field now (the columns may have moved);
    // it takes the mark.
    for (int i = 0; i < DBGrd->ColumnCount(); ++i)
      if (DBGrd->Column(i).Field == FOrderField) FOrderFieldIndex = i;
    FOrderDesc = DBGrd->Column(FOrderFieldIndex).Title;
    DBGrd->Column(FOrderFieldIndex).Title = QStringLiteral("\u00BB") + FOrderDesc;
    DBGrd->ColumnsChanged();
  }
  const QString order = GetStrWindowProp(QStringLiteral("OrderField"), QString()).toUpper();
  for (int i = 0; i < DBGrd->ColumnCount(); ++i)
    if (!order.isEmpty() && DBGrd->Column(i).FieldName.toUpper() == order) {
      DBGrdTitleClick(i);
      break;
    }
}

void TFrmViz_Master::closeEvent(QCloseEvent* e) {
  if (FSaveGrid && FCreated) SaveGridConfig();
  TFrmGrid_Master::closeEvent(e);
}

// ---- search result (message 32022)

bool TFrmViz_Master::event(QEvent* e) {
  if (vx::asMessage(e, vx::WM_SEARCHRESULT)) {
    RunCommand([this] { GoToSearchResult(); });
    return true;
  }
  return TFrmGrid_Master::event(e);
}

void TFrmViz_Master::GoToSearchResult() {
  if (!Module || !FMainDS) return;
  const QStringList names = Module->Param1().split(KeySep);
  const QStringList values = Module->Param2().split(KeySep);
  QList<int> fields;
  for (const QString& n : names) fields << FMainDS->FieldByName(n);
  if (FVisType == vtFilter) {
    vx::TGridFilter filter;
    filter.Fields = fields;
    filter.Values = values;
    const vx::TFieldInfo first = FMainDS->Field(fields.value(0));
    filter.OrderBy = (first.Origin().trimmed().isEmpty() ? first.FieldName() : first.Origin()).toUpper();
    filter.Where = FWhere;
    filter.ParamNames = Params;
    filter.ParamValues = ParamValues;
    filter.KeyFromFlags = FKeyType == ktFieldProviderFlag;
    filter.ShowDeleted = ExibirRegistrosExcludos1->isChecked();
    FMainDS->Filtro(filter);
    GetRecordCount();
  } else {
    QVariantList v;
    for (const QString& s : values) v << s;
    QStringList fieldNames;
    for (int f : fields) fieldNames << FMainDS->Field(f).FieldName();
    FMainDS->Locate(fieldNames, v, false, false);
  }
}

}  // namespace shared
