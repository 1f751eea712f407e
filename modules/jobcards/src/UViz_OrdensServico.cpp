#include "jobcards/UViz_OrdensServico.h"

#include "jobcards/UCad_OrdensServico.h"

#include "pk/ini.h"
#include "pk/process.h"
#include "shared/UReport.h"
#include "vx/switches.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QVBoxLayout>

#include <chrono>

namespace jobcards {

using shared::EAbort;
using shared::MessageBox;
using shared::TMsgIcon;

namespace {

// The status pictures of the list: a coloured disc with a sign.
QIcon StatusIcon(const QColor& color, const QString& sign) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(color);
  p.setPen(QPen(color.darker(130), 1));
  p.drawEllipse(QRectF(1, 1, 14, 14));
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(sign.size() > 1 ? 7 : 10);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, sign);
  return QIcon(pm);
}

QString ConfigIni(const QString& folder) {
  const std::string dir = QFile::encodeName(QDir(folder).absolutePath()).toStdString();
  const std::string found = pk::findFileNoCase(dir, "Config.ini");
  return QFile::decodeName(QByteArray::fromStdString(found.empty() ? dir + "/Config.ini" : found));
}

}  // namespace

TFrmViz_OrdensServico::TFrmViz_OrdensServico(QWidget* owner, vx::TModuleInstance* module, QSqlDatabase db)
    : TFrmViz_Master(owner, module, {}, shared::vtFilter, shared::ktFieldProviderFlag) {
  setObjectName(QStringLiteral("TFrmViz_OrdensServico"));
  setWindowTitle(QStringLiteral("Ordens de Serviço"));
  resize(980, 560);
  SizeOffset = 32;  // room for the options button
  // The data module first: the list window's creation needs its list.
  DM_OrdensServico = new TDM_OrdensServico(this, module, db);
  DM_OrdensServico->FHandle = this;
  DM_OrdensServico->FOnStatusChanged = [this] { RunCommand([this] { OnStatusChanged(); }); };
  CadForm = [this](shared::TFrmViz_Master* owner, vx::TModuleInstance* mod, quint8 op, shared::TKeyType kt,
                   bool hide) -> shared::TFrmCad_Master* {
    return shared::CreateForm<TFrmCad_OrdensServico>(owner, mod, op, kt, hide, DM_OrdensServico);
  };
  SetMainDS(DM_OrdensServico->FDQLisOrdens);

  struct C {
    const char* field;
    const char* title;
    int width;
    Qt::Alignment align;
    const char* pick;
  };
  const C columns[] = {
      {"TP_SIT", "Situação", 200, Qt::AlignLeft,
       "ABERTO/LANÇADO;A\nAGUARDANDO APROVAÇÃO;G\nAPROVADO;V\nAGUARDANDO RMA;R\nAGUARDANDO PEÇA;P\nTERCEIRIZADO;T\n"
       "CONCLUÍDO;C\nNÃO APROVADO;N\nENTREGUE;E\nCANCELADO;X"},
      {"TF_ENT", "Entregue", 64, Qt::AlignHCenter, "SIM;S\nNÃO;N"},
      {"TP_SIT_NOT", "NFS-e", 100, Qt::AlignLeft, ""},
      {"TP_ORD", "Tipo", 150, Qt::AlignLeft, "SERVIÇO;S\nATENDIMENTO EXTERNO;E\nGARANTIA;G\nAUTORIZADA;A"},
      {"CD_VND", "Código", 75, Qt::AlignRight, ""},
      {"NM_CLI", "Cliente", 250, Qt::AlignLeft, ""},
      {"TF_CTR", "Contrato", 50, Qt::AlignLeft, "SIM;S\nNÃO;N"},
      {"NR_VLR_PRD", "Valor Produtos", 64, Qt::AlignRight, ""},
      {"NR_VLR_SRV", "Valor Serviços", 64, Qt::AlignRight, ""},
      {"NR_VLR_DSC", "Desc./Acrésc.", 64, Qt::AlignRight, ""},
      {"NR_VLR_TER", "Valor Terceiros", 64, Qt::AlignRight, ""},
      {"NR_VLR_TOT", "Valor Total", 100, Qt::AlignRight, ""},
      {"NR_ORD_EXT", "Número OS Externa", 100, Qt::AlignLeft, ""},
      {"DH_REC", "Data e Hora Entrada", 120, Qt::AlignLeft, ""},
      {"DT_PRV", "Previsão Entrega", 64, Qt::AlignLeft, ""},
      {"TF_RET", "Retorno", 64, Qt::AlignHCenter, "SIM;S\nNÃO;N"},
      {"NR_SRE", "Nº Serie/Placa", 64, Qt::AlignLeft, ""},
      {"NM_MRC", "Marca", 250, Qt::AlignLeft, ""},
      {"NM_MOD", "Modelo", 250, Qt::AlignLeft, ""},
      {"TX_DEF_DCL", "Defeito Declarado", 300, Qt::AlignLeft, ""},
      {"CD_FNC_DGN", "Cód. Func. Diagnóstico", 64, Qt::AlignRight, ""},
      {"NM_FNC", "Funcionário Diagnóstico", 200, Qt::AlignLeft, ""},
      {"CD_NOT", "Cód. Nota", 75, Qt::AlignRight, ""},
  };
  for (const C& c : columns) {
    vx::TColumn& col = DBGrd->AddColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    col.Alignment = c.align;
    col.PickList = QString::fromUtf8(c.pick);
  }
  DBGrd->ColumnsChanged();
  // The search box looks for a client at first; the list is ordered by the entry date and time, then
  // by the chosen column.
  DM_OrdensServico->FDQLisOrdens->Tag = DM_OrdensServico->FDQLisOrdens->FindField(QStringLiteral("NM_CLI"));

  BtnExcluir->setText(QStringLiteral("Cancelar"));
  Excluir1->setText(QStringLiteral("Cancelar..."));
  // The list's own edit, cancel, double-click and Enter.
  for (QToolButton* b : {BtnAlterar, BtnExcluir}) b->disconnect(this);
  connect(BtnAlterar, &QToolButton::clicked, this, [this] { RunCommand([this] { BtnAlterarClick(); }); });
  connect(BtnExcluir, &QToolButton::clicked, this, [this] { RunCommand([this] { BtnExcluirClick(); }); });
  Alterar1->disconnect(this);
  Excluir1->disconnect(this);
  connect(Alterar1, &QAction::triggered, this, [this] { RunCommand([this] { BtnAlterarClick(); }); });
  connect(Excluir1, &QAction::triggered, this, [this] { RunCommand([this] { BtnExcluirClick(); }); });
  DBGrd->OnDblClick = [this] { RunCommand([this] { DBGrdDblClick(); }); };
  auto baseKey = DBGrd->OnKeyPress;
  DBGrd->OnKeyPress = [this, baseKey](QKeyEvent* e, bool& handled) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && Linha("TF_CAN") == QLatin1String("S")) {
      handled = true;
      RunCommand([] { throw vx::Exception(QStringLiteral("Esse registro não pode ser alterado.")); });
      return;
    }
    if (baseKey) baseKey(e, handled);
  };

  // Search options: which statuses the list shows.
  BtnOpcoesPesquisa = new QToolButton(this);
  BtnOpcoesPesquisa->setObjectName(QStringLiteral("BtnOpcoesPesquisa"));
  BtnOpcoesPesquisa->setText(QStringLiteral("..."));
  BtnOpcoesPesquisa->setCheckable(true);
  BtnOpcoesPesquisa->resize(24, 24);
  PnOpcoesPesquisa = new QFrame(this);
  PnOpcoesPesquisa->setObjectName(QStringLiteral("PnOpcoesPesquisa"));
  PnOpcoesPesquisa->setFrameShape(QFrame::StyledPanel);
  PnOpcoesPesquisa->setAutoFillBackground(true);
  PnOpcoesPesquisa->resize(281, 108);
  PnOpcoesPesquisa->hide();
  auto* box = new QVBoxLayout(PnOpcoesPesquisa);
  auto check = [this, box](const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, PnOpcoesPesquisa);
    c->setObjectName(QString::fromLatin1(name));
    box->addWidget(c);
    connect(c, &QCheckBox::clicked, this, [this, c] { RunCommand([this, c] { ChkConcluidosClick(c); }); });
    c->installEventFilter(this);
    return c;
  };
  ChkConcluidos = check("ChkConcluidos", QStringLiteral("Mostrar Concluídos"));
  ChkNaoAprovados = check("ChkNaoAprovados", QStringLiteral("Mostrar Não Aprovados"));
  ChkEntregues = check("ChkEntregues", QStringLiteral("Mostrar Entregues/Finalizados"));
  ChkCancelados = check("ChkCancelados", QStringLiteral("Mostrar Cancelados"));
  connect(BtnOpcoesPesquisa, &QToolButton::toggled, this, [this](bool down) {
    PnOpcoesPesquisa->setVisible(down);
    if (down) {
      PnOpcoesPesquisa->raise();
      ChkConcluidos->setFocus();
    }
  });

  // The status icons: open, external service, awaiting approval, approved, not approved, awaiting
  // RMA, awaiting part, outsourced, concluded, cancelled, delivered.
  FAberto = StatusIcon(QColor(0x3b, 0x6e, 0xa5), QStringLiteral("A"));
  FExterno = StatusIcon(QColor(0x16, 0x8a, 0x8a), QStringLiteral("E"));
  FAprovacao = StatusIcon(QColor(0xd9, 0x8c, 0x10), QStringLiteral("?"));
  FAprovado = StatusIcon(QColor(0x2e, 0x8b, 0x57), QStringLiteral("✓"));
  FNaoAprovado = StatusIcon(QColor(0xc0, 0x39, 0x2b), QStringLiteral("✕"));
  FRMA = StatusIcon(QColor(0x8e, 0x44, 0xad), QStringLiteral("R"));
  FPeca = StatusIcon(QColor(0xa0, 0x52, 0x2d), QStringLiteral("P"));
  FTerceirizado = StatusIcon(QColor(0x5d, 0x6d, 0x7e), QStringLiteral("T"));
  FConcluido = StatusIcon(QColor(0x1e, 0x6b, 0x2e), QStringLiteral("C"));
  FCancelado = StatusIcon(QColor(0x7f, 0x7f, 0x7f), QStringLiteral("X"));
  FEntregue = StatusIcon(QColor(0x1f, 0x4e, 0x86), QStringLiteral("➜"));

  DBGrd->OnDrawColumnCell = [this](vx::TVXDBGrid*, QPainter* p, const QRect& rect, int row, const vx::TColumn& column) {
    if (column.FieldName == QLatin1String("TP_SIT")) DesenhaSituacao(p, rect, row);
  };
  auto baseColor = DBGrd->OnGetTextColor;
  DBGrd->OnGetTextColor = [this, baseColor](vx::TVXDBGrid* g, const vx::TColumn& column, bool selected, QColor& brush,
                                            QFont& font, QColor& fontColor, bool& showSelection) {
    if (baseColor) baseColor(g, column, selected, brush, font, fontColor, showSelection);
    vx::TDataSetIntf* ds = MainDS();
    const int row = g->PaintingRow();
    auto at = [&](const char* f) {
      const int i = ds->FindField(QString::fromLatin1(f));
      return i < 0 ? QVariant() : ds->ValueAt(row, i);
    };
    if (at("TF_CAN").toString().trimmed() == QLatin1String("S")) {
      font.setStrikeOut(true);
      return;
    }
    if (OrdemAtrasada(Hoje(), at("DH_ULT_MOV").toDateTime(), at("TP_SIT").toString().trimmed(),
                      at("TF_ENT").toString().trimmed(), at("TP_ORD").toString().trimmed()))
      fontColor = vx::ColorFromTColor(selected ? 13421823 : 255);
  };
}

TFrmViz_OrdensServico::~TFrmViz_OrdensServico() = default;

bool TFrmViz_OrdensServico::FormCreate() {
  if (!TFrmViz_Master::FormCreate()) return false;
  return CreateOrRelease([this] {
    SetOrderBy(QStringLiteral("DH_REC"));
    for (auto [box, prop, def] : {std::tuple{ChkConcluidos, "MostraConcluidos", true},
                                  std::tuple{ChkNaoAprovados, "MostraNaoAprovados", true},
                                  std::tuple{ChkEntregues, "MostraEntregues", true},
                                  std::tuple{ChkCancelados, "MostraCancelados", false}})
      box->setChecked(GetBoolWindowProp(QString::fromLatin1(prop), def));
  });
}

QWidget* CreateVizOrdensServico(vx::TModuleInstance* module) {
  return shared::CreateForm<TFrmViz_OrdensServico>(nullptr, module);
}

// ---- layout, showing, activation ------------------------------------------------------------

void TFrmViz_OrdensServico::LayoutControls() {
  TFrmViz_Master::LayoutControls();
  if (!BtnOpcoesPesquisa) return;
  const int left = (PnPesquisa2->isVisible() ? PnPesquisa2->x() : PnPesquisa->x()) - 32;
  BtnOpcoesPesquisa->move(left, PnPesquisa->y());
  PnOpcoesPesquisa->setGeometry(left - 281 + 25, BtnOpcoesPesquisa->y() + 26, 281, PnOpcoesPesquisa->height());
  BtnOpcoesPesquisa->raise();
}

void TFrmViz_OrdensServico::showEvent(QShowEvent* e) {
  TFrmViz_Master::showEvent(e);
  LayoutControls();
  if (!FShown) {
    FShown = true;
    vx::PostMessage(this, vx::WM_OS_FILTER);
    vx::PostMessage(this, vx::WM_OS_REBUILDACTIONS);
  }
  DM_OrdensServico->FOnStatusChanged = [this] { RunCommand([this] { OnStatusChanged(); }); };
}

void TFrmViz_OrdensServico::hideEvent(QHideEvent* e) {
  OpcoesPesquisaExit();
  TFrmViz_Master::hideEvent(e);
}

void TFrmViz_OrdensServico::FormActivate() {
  TFrmViz_Master::FormActivate();
  // The record window takes the order-changed event while it is active.
  DM_OrdensServico->FOnStatusChanged = [this] { RunCommand([this] { OnStatusChanged(); }); };
}

void TFrmViz_OrdensServico::OpcoesPesquisaExit() {
  if (!PnOpcoesPesquisa || !PnOpcoesPesquisa->isVisible()) return;
  PnOpcoesPesquisa->hide();
  BtnOpcoesPesquisa->setChecked(false);
}

bool TFrmViz_OrdensServico::eventFilter(QObject* watched, QEvent* e) {
  // Leaving the options panel closes it.
  if (e->type() == QEvent::FocusOut && PnOpcoesPesquisa && PnOpcoesPesquisa->isVisible()) {
    if (watched == ChkConcluidos || watched == ChkNaoAprovados || watched == ChkEntregues || watched == ChkCancelados) {
      QMetaObject::invokeMethod(this, [this] {
        QWidget* f = QApplication::focusWidget();
        if (!f || (!PnOpcoesPesquisa->isAncestorOf(f) && f != BtnOpcoesPesquisa)) OpcoesPesquisaExit();
      }, Qt::QueuedConnection);
    }
  }
  return TFrmViz_Master::eventFilter(watched, e);
}

bool TFrmViz_OrdensServico::FormKeyPress(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && PnOpcoesPesquisa && PnOpcoesPesquisa->isVisible()) {
    OpcoesPesquisaExit();
    BtnOpcoesPesquisa->setFocus(Qt::OtherFocusReason);
    return true;
  }
  return TFrmViz_Master::FormKeyPress(e);
}

bool TFrmViz_OrdensServico::event(QEvent* e) {
  if (vx::asMessage(e, vx::WM_OS_FILTER)) {
    RunCommand([this] { ChkConcluidosClick(nullptr); });
    return true;
  }
  if (vx::asMessage(e, vx::WM_OS_REBUILDACTIONS)) {
    RunCommand([this] { SetupActionButtons(); });
    return true;
  }
  return TFrmViz_Master::event(e);
}

// ---- the status filter ----------------------------------------------------------------------

void TFrmViz_OrdensServico::ChkConcluidosClick(QCheckBox* sender) {
  if (sender == ChkConcluidos) SetBoolWindowProp(QStringLiteral("MostraConcluidos"), sender->isChecked());
  else if (sender == ChkNaoAprovados) SetBoolWindowProp(QStringLiteral("MostraNaoAprovados"), sender->isChecked());
  else if (sender == ChkEntregues) SetBoolWindowProp(QStringLiteral("MostraEntregues"), sender->isChecked());
  else if (sender == ChkCancelados) SetBoolWindowProp(QStringLiteral("MostraCancelados"), sender->isChecked());
  QString excluded;
  if (!ChkConcluidos->isChecked()) excluded = QStringLiteral("'C'");
  if (!ChkNaoAprovados->isChecked()) excluded += excluded.isEmpty() ? QStringLiteral("'N'") : QStringLiteral(", 'N'");
  QString where = excluded.isEmpty() ? QString() : QStringLiteral("TP_SIT NOT IN (") + excluded + QLatin1Char(')');
  if (!ChkCancelados->isChecked())
    where += (where.isEmpty() ? QString() : QStringLiteral(" AND ")) + QStringLiteral("TF_CAN <> 'S'");
  if (!ChkEntregues->isChecked())
    where += (where.isEmpty() ? QString() : QStringLiteral(" AND ")) + QStringLiteral("(COALESCE(TF_ENT, 'N') <> 'S')");
  FCondicao = where;
  // Only the working company's orders, whatever the boxes say.
  SetWhere(QStringLiteral("CD_EMP = :CD_EMP") + (where.isEmpty() ? QString() : QStringLiteral(" AND ") + where));
  Params = {QStringLiteral("CD_EMP")};
  ParamValues = {DM_OrdensServico->CodEmpresa()};
  if (isVisible()) RefreshData();
}

// ---- the row --------------------------------------------------------------------------------

QString TFrmViz_OrdensServico::Linha(const char* field) const {
  vx::TDataSetIntf* ds = MainDS();
  if (!ds || !ds->Active() || ds->RecNo() < 1) return {};
  const int i = ds->FindField(QString::fromLatin1(field));
  return i < 0 ? QString() : ds->Value(i).toString().trimmed();
}

int TFrmViz_OrdensServico::LinhaInt(const char* field) const { return Linha(field).toInt(); }

// ---- action buttons -------------------------------------------------------------------------

void TFrmViz_OrdensServico::AjustaBotao(QPointer<QToolButton>& button, bool present, const char* name,
                                       const QString& caption, const char* icon, int place,
                                       void (TFrmViz_OrdensServico::*handler)()) {
  if (present && !button) {
    button = CreateButton(QString::fromLatin1(name), caption, QString::fromLatin1(icon), place,
                          [this, handler] { (this->*handler)(); });
    // Wide enough for its caption ("Diagnóstico", "Não Aprovar").
    const int width = qMax(53, button->fontMetrics().horizontalAdvance(caption) + 8);
    button->setStyleSheet(QStringLiteral("QToolButton { width: %1px; }").arg(width));
    FixToolBarSize();
  } else if (!present && button) {
    DestroyButton(QString::fromLatin1(name));
    button = nullptr;
  }
}

void TFrmViz_OrdensServico::SetupActionButtons() {
  BeginUpdate();
  const QString sit = Linha("TP_SIT");
  const bool cancelada = Linha("TF_CAN") == QLatin1String("S");
  const bool externa = Linha("TP_ORD") == QLatin1String("E");
  const bool entregue = Linha("TF_ENT") == QLatin1String("S");
  const bool vazio = !MainDS() || MainDS()->RecNo() < 1;
  auto is = [&](const char* s) { return !vazio && sit == QLatin1String(s); };
  AjustaBotao(BtnDiagnostico, is("A") && !externa && !cancelada, "BtnDiagnostico", QStringLiteral("Diagnóstico"),
              "ICO24_Diagnostico", 3, &TFrmViz_OrdensServico::DiagnosticoClick);
  AjustaBotao(BtnAprovar, is("G") && !cancelada, "BtnAprovar", QStringLiteral("Aprovar"), "ICO24_Aprovado", 3,
              &TFrmViz_OrdensServico::AprovarClick);
  AjustaBotao(BtnNaoAprovar, is("G") && !cancelada, "BtnNaoAprovar", QStringLiteral("Não Aprovar"), "ICO24_NaoAprovado",
              4, &TFrmViz_OrdensServico::NaoAprovarClick);
  AjustaBotao(BtnPeca, is("V") || is("P"), "BtnPeca", QStringLiteral("Peça"), "ICO24_AguardandoPeca", 3,
              &TFrmViz_OrdensServico::PecaClick);
  AjustaBotao(BtnRMA, is("V") || is("R"), "BtnRMA", QStringLiteral("RMA"), "ICO24_RMA", is("R") ? 3 : 4,
              &TFrmViz_OrdensServico::RMAClick);
  const bool finalizar = is("A") && externa;
  AjustaBotao(BtnConcluir, is("V") || finalizar, "BtnConcluir",
              finalizar ? QStringLiteral("Finalizar") : QStringLiteral("Concluir"), "ICO24_Concluido", finalizar ? 3 : 5,
              &TFrmViz_OrdensServico::ConcluirClick);
  const bool fechada = is("C") || is("N");
  AjustaBotao(BtnEntregar, fechada && !entregue && !externa, "BtnEntregar", QStringLiteral("Entregar"),
              "ICO24_Entregar", 3, &TFrmViz_OrdensServico::EntregarClick);
  AjustaBotao(BtnEstornar, fechada && entregue, "BtnEstornar", QStringLiteral("Estornar"), "ICO24_EstornarEntrega", 3,
              &TFrmViz_OrdensServico::CancelarEntregarClick);
  AjustaBotao(BtnNFSe, fechada && entregue, "BtnNFSe", QStringLiteral("NFS-e"), "ICO24_NFSe", 4,
              &TFrmViz_OrdensServico::NFSeClick);
  EndUpdate();
  FixToolBarSize();
}

void TFrmViz_OrdensServico::AbreParaAcao(int transicao) {
  DM_OrdensServico->Transicao = transicao;
  try {
    CreateCad(2);
  } catch (...) {
    DM_OrdensServico->Transicao = trNenhuma;
    throw;
  }
}

void TFrmViz_OrdensServico::DiagnosticoClick() {
  if (Linha("TP_SIT") != QLatin1String("A"))
    throw vx::Exception(QStringLiteral("Você não pode fazer um diagnóstico dessa ordem de serviço."));
  AbreParaAcao(trDiagnostico);
}

void TFrmViz_OrdensServico::AprovarClick() {
  if (Linha("TP_SIT") != QLatin1String("G"))
    throw vx::Exception(QStringLiteral("Você não pode fazer aprovação dessa ordem de serviço."));
  AbreParaAcao(trAprovar);
}

void TFrmViz_OrdensServico::NaoAprovarClick() {
  if (Linha("TP_SIT") != QLatin1String("G"))
    throw vx::Exception(QStringLiteral("Você não pode fazer a não aprovação dessa ordem de serviço."));
  AbreParaAcao(trNaoAprovar);
}

void TFrmViz_OrdensServico::ConcluirClick() { AbreParaAcao(trConcluir); }
void TFrmViz_OrdensServico::EntregarClick() { AbreParaAcao(trEntregar); }

void TFrmViz_OrdensServico::Atualiza() {
  const QVariant sale = MainDS() && MainDS()->RecNo() > 0 ? MainDS()->ValueOf(QStringLiteral("CD_VND")) : QVariant();
  RefreshData();
  if (!sale.isNull()) MainDS()->Locate({QStringLiteral("CD_VND")}, {sale}, false, false);
}

void TFrmViz_OrdensServico::PecaClick() {
  DM_OrdensServico->AlternaSituacao(LinhaInt("CD_EMP"), LinhaInt("CD_VND"), Linha("TP_SIT"), QStringLiteral("P"));
  Atualiza();
}

void TFrmViz_OrdensServico::RMAClick() {
  DM_OrdensServico->AlternaSituacao(LinhaInt("CD_EMP"), LinhaInt("CD_VND"), Linha("TP_SIT"), QStringLiteral("R"));
  Atualiza();
}

void TFrmViz_OrdensServico::CancelarEntregarClick() {
  if (Linha("TP_SIT_NOT") != QLatin1String("A"))
    throw vx::Exception(QStringLiteral("Esse registro não pode ser estornado porque existe uma NFS-e gerada para o mesmo."));
  if (!shared::Confirm(this, QStringLiteral("Todos os pagamentos efetuados nessa ordem de serviço também serão "
                                            "estornadas. Tem certeza que deseja estornar a entrega do equipamento?")))
    return;
  DM_OrdensServico->ExcluiFormasPagamento(LinhaInt("CD_EMP"), LinhaInt("CD_VND"));
  Atualiza();
}

// ---- the service invoice --------------------------------------------------------------------

QString TFrmViz_OrdensServico::ProgramFolder() const {
  vx::TModuleInterface* registry = Module ? Module->ModuleInterface() : nullptr;
  return registry && !registry->ProgramFolder().isEmpty() ? registry->ProgramFolder()
                                                          : QCoreApplication::applicationDirPath();
}

QString TFrmViz_OrdensServico::SemEmissorNFSe() {
  return QStringLiteral("O emissor de NFS-e (taxslip) não está instalado nesta estação. A nota fiscal de serviço "
                        "não pode ser emitida.");
}

void TFrmViz_OrdensServico::NFSeClick() {
  ExecutaEmissorNFSe(QStringLiteral("%1 %2").arg(LinhaInt("CD_EMP")).arg(LinhaInt("CD_VND")));
  Atualiza();
}

void TFrmViz_OrdensServico::ExecutaEmissorNFSe(const QString& params) {
  const QString program = ProgramFolder() + QStringLiteral("/taxslip");
  const QFileInfo info(program);
  if (!info.isFile() || !info.isExecutable()) {
    MessageBox(this, SemEmissorNFSe(), QStringLiteral("Aviso"), TMsgIcon::Warning);
    return;
  }
  // The invoice program works on its own; this window waits for it, keeping itself painted.
  QWidget* main = Module && Module->ModuleInterface() && Module->ModuleInterface()->GetMainModule()
                      ? Module->ModuleInterface()->GetMainModule()->deskframe()
                      : nullptr;
  if (main) main->setEnabled(false);
  setEnabled(false);
  try {
    std::vector<std::string> args{vx::switches::kTaxslip, "O"};
    for (const QString& p : params.split(QLatin1Char(' '), Qt::SkipEmptyParts)) args.push_back(p.toStdString());
    const int pid = pk::os::startProcess(program.toStdString(), args);
    while (!pk::os::waitProcess(pid, std::chrono::milliseconds(50)))
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  } catch (const std::exception&) {
    // The program did not start: the list simply stays as it was.
  }
  setEnabled(true);
  if (main) {
    main->setEnabled(true);
    main->activateWindow();
  }
  activateWindow();
  raise();
}

// ---- printing -------------------------------------------------------------------------------

void TFrmViz_OrdensServico::ImprimeOrdemAtual(const QString& outputName) {
  if (!MainDS() || !MainDS()->Active() || MainDS()->IsEmpty() || MainDS()->RecNo() < 1) {
    MessageBox(this, QStringLiteral("Não existe nenhum registro a ser impresso."), QStringLiteral("Informação"),
               TMsgIcon::Information);
    throw shared::EAbort();
  }
  ImprimeOrdem(ProgramFolder(), LinhaInt("CD_EMP"), LinhaInt("CD_VND"), LinhaInt("NR_QTD_ITM"), outputName);
}

QString TFrmViz_OrdensServico::ImprimeOrdem(const QString& folder, int codEmpresa, int codVenda, int itens,
                                            const QString& outputName) {
  // The print model chosen in Config.ini; a model without its definition falls back to the plain one.
  pk::IniFile ini(ConfigIni(folder).toStdString());
  const int modelo = int(ini.readInteger("IMPRESSAO", "Modelo", 1));
  ini.writeInteger("IMPRESSAO", "Modelo", modelo);
  const QString base = itens < 8 ? QStringLiteral("Ordem_Servico_Meia_Pagina") : QStringLiteral("Ordem_Servico");
  QString name = base + QStringLiteral("Mod%1").arg(modelo);
  if (!QFileInfo::exists(folder + QStringLiteral("/Reports/") + name + QStringLiteral(".zqd"))) {
    name = base;
    ini.writeInteger("IMPRESSAO", "Modelo", 1);
  }
  ini.save(0600);  // the file also holds the database password
  UReport::TReport report(name, folder);
  if (UReport::TReportFilter* f = report.FilterByName(QStringLiteral("CodEmpresa"))) f->SetStartValueAsInteger(codEmpresa);
  if (UReport::TReportFilter* f = report.FilterByName(QStringLiteral("CodVenda"))) f->SetStartValueAsInteger(codVenda);
  if (!outputName.isEmpty()) {
    report.SetOutputFile(outputName);
    report.SetCanOpen(false);
  }
  report.Execute();
  return name;
}

// ---- base commands with the list's refusals -------------------------------------------------

void TFrmViz_OrdensServico::BtnAlterarClick() {
  if (Linha("TF_CAN") == QLatin1String("S")) throw vx::Exception(QStringLiteral("Esse registro não pode ser alterado."));
  // An issued invoice leaves the order to be looked at only.
  if (Linha("TP_SIT_NOT") == QLatin1String("E")) {
    CreateCad(4);
    return;
  }
  TFrmViz_Master::BtnAlterarClick();
}

void TFrmViz_OrdensServico::BtnExcluirClick() {
  if (Linha("TF_CAN") == QLatin1String("S")) throw vx::Exception(QStringLiteral("Esse registro não pode ser excluído."));
  if (Linha("TP_SIT_NOT") == QLatin1String("E"))
    throw vx::Exception(QStringLiteral("Esse registro deve ser cancelado pela NFSe."));
  TFrmViz_Master::BtnExcluirClick();
}

void TFrmViz_OrdensServico::DBGrdDblClick() {
  if (Linha("TF_CAN") == QLatin1String("S")) throw vx::Exception(QStringLiteral("Esse registro não pode ser alterado."));
  TFrmViz_Master::DBGrdDblClick();
}

// ---- painting and changes elsewhere ---------------------------------------------------------

void TFrmViz_OrdensServico::DesenhaSituacao(QPainter* p, const QRect& rect, int row) {
  vx::TDataSetIntf* ds = MainDS();
  auto at = [&](const char* f) {
    const int i = ds->FindField(QString::fromLatin1(f));
    return i < 0 ? QString() : ds->ValueAt(row, i).toString().trimmed();
  };
  const QString sit = at("TP_SIT");
  const bool entregue = at("TF_ENT") == QLatin1String("S");
  const QIcon* icon = nullptr;
  bool segundo = false;
  if (sit == QLatin1String("A")) icon = at("TP_ORD") == QLatin1String("E") ? &FExterno : &FAberto;
  else if (sit == QLatin1String("G")) icon = &FAprovacao;
  else if (sit == QLatin1String("V")) icon = &FAprovado;
  else if (sit == QLatin1String("N")) icon = &FNaoAprovado, segundo = entregue;
  else if (sit == QLatin1String("R")) icon = &FRMA;
  else if (sit == QLatin1String("P")) icon = &FPeca;
  else if (sit == QLatin1String("T")) icon = &FTerceirizado;
  else if (sit == QLatin1String("C")) icon = &FConcluido, segundo = entregue;
  if (!icon) return;
  const int top = rect.top() + qMax(0, (rect.height() - 14) / 2);
  p->drawPixmap(rect.left() + 2, top, icon->pixmap(14, 14));
  if (segundo) p->drawPixmap(rect.left() + 17, top, FEntregue.pixmap(14, 14));
}

void TFrmViz_OrdensServico::OnStatusChanged() {
  vx::TDataSetIntf* ds = MainDS();
  if (!ds || !ds->Active()) return;
  const QVariant key = ds->RecNo() > 0 ? ds->ValueOf(QStringLiteral("CD_VND")) : QVariant();
  ds->Close();
  ds->Open();
  if (!key.isNull()) ds->Locate({QStringLiteral("CD_VND")}, {key}, false, false);
  GetRecordCount();
}

}  // namespace jobcards
