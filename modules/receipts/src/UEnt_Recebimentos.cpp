#include "receipts/UEnt_Recebimentos.h"

#include "pk/ini.h"
#include "vx/SpinEdit.h"
#include "vx/messages.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>

namespace receipts {

using pk::Money;
using shared::EAbort;
using shared::MessageBox;
using shared::TMsgIcon;
using vx::TDataSetState;

namespace {

bool Editing(vx::TDataSetIntf* ds) {
  return ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert;
}

// Hands the text being typed in the focused control to its field.
void TakeTypedText() {
  if (auto* link = dynamic_cast<vx::TFieldLink*>(QApplication::focusWidget())) link->UpdateRecord();
}

QLabel* Caption(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setStyleSheet(QStringLiteral("color: #1f4e86"));
  return l;
}

}  // namespace

// =============================================================================================
// Receipt window

TFrmEnt_Recebimentos::TFrmEnt_Recebimentos(QWidget* owner, vx::TModuleInstance* module, const vx::TModuleInfo& info,
                                           const QString& params, QSqlDatabase db)
    : TFrmEnt_Master(owner, module, info, false, params), FDb(db) {
  setObjectName(QStringLiteral("TFrmEnt_Recebimentos"));
  setWindowTitle(QStringLiteral("Recebimento"));
  resize(560, 420);
  // New, change and delete go before the inherited Confirmar and Cancelar.
  QAction* confirm = TBButtons->actions().value(0);
  auto addButton = [this, confirm](const char* name, const QString& caption, void (TFrmEnt_Recebimentos::*f)()) {
    QToolButton* b = AddBarButton(TBButtons, caption, confirm);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QToolButton::clicked, this, [this, f] { RunCommand([this, f] { (this->*f)(); }); });
    return b;
  };
  BtnNovo = addButton("BtnNovo", QStringLiteral("Novo"), &TFrmEnt_Recebimentos::BtnNovoClick);
  BtnAlterar = addButton("BtnAlterar", QStringLiteral("Alterar"), &TFrmEnt_Recebimentos::BtnAlterarClick);
  BtnExcluir = addButton("BtnExcluir", QStringLiteral("Excluir"), &TFrmEnt_Recebimentos::BtnExcluirClick);
  OnConfirmar = [this] { Confirmar(); };

  VXDBGrid1 = new vx::TVXDBGrid(this);
  VXDBGrid1->setObjectName(QStringLiteral("VXDBGrid1"));
  VXDBGrid1->setGeometry(8, 60, 544, 190);
  VXDBGrid1->SetReadOnly(true);
  VXDBGrid1->SetOptions(VXDBGrid1->Options() | vx::dgRowSelect);
  VXDBGrid1->OnDblClick = [this] { RunCommand([this] { BtnAlterarClick(); }); };
}

bool TFrmEnt_Recebimentos::FormCreate() {
  return CreateOrRelease([this] {
    FDM = new TDM_Recebimentos(this, Module, TagStr(), FDb);
    FDM->RecebimentosHandle = this;
    VXDBGrid1->SetDataSet(FDM->FQ_Numerarios);
    VXDBGrid1->AddColumn(QStringLiteral("LK_DES_FRM"), QStringLiteral("Forma de Pagamento"), 250);
    VXDBGrid1->AddColumn(QStringLiteral("NR_PAR"), QStringLiteral("Parcelas"), 60).Alignment = Qt::AlignRight;
    VXDBGrid1->AddColumn(QStringLiteral("DT_VNC"), QStringLiteral("Vencimento"), 90);
    VXDBGrid1->AddColumn(QStringLiteral("NR_VLR"), QStringLiteral("Valor"), 120).Alignment = Qt::AlignRight;
    VXDBGrid1->ColumnsChanged();
    VXDBGrid1->setProperty("Tag", 0);

    // Totals panel: two columns of labelled values.
    auto* panel = new QWidget(this);
    panel->setGeometry(8, 256, 544, 156);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(left);
    row->addSpacing(16);
    row->addLayout(right);
    auto edit = [this, panel](const QString& field, bool readOnly) {
      auto* e = new vx::TDBEdit(panel);
      e->setObjectName(QStringLiteral("Edt") + field);
      e->SetDataSource(FDM->FM_Totais, field);
      e->SetReadOnly(readOnly);
      e->setAlignment(Qt::AlignRight);
      e->installEventFilter(this);
      Totais.insert(field, e);
      return e;
    };
    auto pair = [&](const QString& value, const QString& percent) {
      auto* box = new QHBoxLayout;
      box->addWidget(edit(percent, false), 2);
      box->addWidget(new QLabel(QStringLiteral("%"), panel));
      box->addWidget(edit(value, false), 3);
      return box;
    };
    left->addRow(Caption(QStringLiteral("Subtotal:"), panel), edit(QStringLiteral("NR_VLR"), true));
    left->addRow(Caption(QStringLiteral("Desconto:"), panel), pair(QStringLiteral("NR_DSC"), QStringLiteral("NR_DSC_PER")));
    left->addRow(Caption(QStringLiteral("Acréscimo:"), panel), pair(QStringLiteral("NR_ACR"), QStringLiteral("NR_ACR_PER")));
    left->addRow(Caption(QStringLiteral("Juros:"), panel), edit(QStringLiteral("NR_JRZ"), true));
    right->addRow(Caption(QStringLiteral("Total:"), panel), edit(QStringLiteral("CL_TOT"), true));
    right->addRow(Caption(QStringLiteral("Recebido:"), panel), edit(QStringLiteral("NR_REC"), true));
    right->addRow(Caption(QStringLiteral("Restante:"), panel), edit(QStringLiteral("CL_RES"), true));
    right->addRow(Caption(QStringLiteral("Troco:"), panel), edit(QStringLiteral("CL_TRC"), true));
    QFont bold = Totais[QStringLiteral("CL_TOT")]->font();
    bold.setBold(true);
    for (const char* f : {"CL_TOT", "CL_RES", "CL_TRC"}) Totais[QString::fromLatin1(f)]->setFont(bold);

    if (!TFrmEnt_Master::FormCreate()) throw EAbort();
    try {
      const int novo = AddIcon(QStringLiteral("BTN_NOVO"), shared::rtPNG, false);
      const int alterar = AddIcon(QStringLiteral("BTN_ALTERAR"), shared::rtPNG, false);
      const int excluir = AddIcon(QStringLiteral("BTN_EXCLUIR"), shared::rtPNG, false);
      BtnNovo->setIcon(ImgLst.value(novo));
      BtnAlterar->setIcon(ImgLst.value(alterar));
      BtnExcluir->setIcon(ImgLst.value(excluir));
    } catch (const std::exception&) {
      // The buttons keep their captions.
    }
    FixButtons();
  });
}

void TFrmEnt_Recebimentos::showEvent(QShowEvent* e) {
  TFrmEnt_Master::showEvent(e);
  if (FShown) return;
  FShown = true;
  vx::PostMessage(this, vx::WM_RECEB_INCNUMERARIO);
}

bool TFrmEnt_Recebimentos::event(QEvent* e) {
  if (vx::asMessage(e, vx::WM_RECEB_INCNUMERARIO)) {
    RunCommand([this] { IncNumerario(); });
    return true;
  }
  return TFrmEnt_Master::event(e);
}

// Typing in a discount or surcharge edit makes it the one that recomputes its partner.
bool TFrmEnt_Recebimentos::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusIn && FDM) {
    if (watched == Totais.value(QStringLiteral("NR_DSC"))) FDM->MarcarDesconto(false);
    else if (watched == Totais.value(QStringLiteral("NR_DSC_PER"))) FDM->MarcarDesconto(true);
    else if (watched == Totais.value(QStringLiteral("NR_ACR"))) FDM->MarcarAcrescimo(false);
    else if (watched == Totais.value(QStringLiteral("NR_ACR_PER"))) FDM->MarcarAcrescimo(true);
  }
  return TFrmEnt_Master::eventFilter(watched, e);
}

void TFrmEnt_Recebimentos::IncNumerario() {
  if (FNumerario || FConcluido || !FDM) return;
  if (FDM->FQ_Numerarios->IsEmpty() || FDM->Total(QStringLiteral("CL_RES")) > Money()) BtnNovoClick();
}

void TFrmEnt_Recebimentos::BtnNovoClick() {
  if (FNumerario) return;
  if (FDM->Total(QStringLiteral("CL_RES")) == Money()) {
    MessageBox(this,
               QStringLiteral("O valor recebido já chegou no valor total. Não é preciso adicionar mais numerários."),
               QStringLiteral("Informação"), TMsgIcon::Information);
    return;
  }
  FDM->FQ_Numerarios->Append();
  AbreNumerario();
}

void TFrmEnt_Recebimentos::BtnAlterarClick() {
  if (FNumerario || FDM->FQ_Numerarios->IsEmpty()) return;
  FDM->FQ_Numerarios->Edit();
  AbreNumerario();
}

void TFrmEnt_Recebimentos::AbreNumerario() {
  auto* w = new TFrmEnt_Numerario(this, FDM);
  FNumerario = w;
  w->setWindowModality(Qt::ApplicationModal);
  if (!w->FormCreate()) {
    FNumerario = nullptr;
    if (Editing(FDM->FQ_Numerarios)) FDM->FQ_Numerarios->Cancel();
  }
}

void TFrmEnt_Recebimentos::BtnExcluirClick() {
  if (FDM->FQ_Numerarios->IsEmpty()) return;
  if (!shared::Confirm(this, QStringLiteral("Você tem certeza que deseja excluir esse pagamento?"))) return;
  FDM->ExcluiNumerario();
}

void TFrmEnt_Recebimentos::Confirmar() {
  TakeTypedText();
  if (!FDM->Parametros().TF_PAR && FDM->Total(QStringLiteral("CL_RES")) > Money())
    throw vx::Exception(QStringLiteral("Você ainda não informou os numerários suficientes para o valor total."));
  if (!shared::Confirm(this, QStringLiteral("Confirma os dados?"))) return;
  for (QWidget* w : {static_cast<QWidget*>(TBButtons), static_cast<QWidget*>(VXDBGrid1)}) w->setEnabled(false);
  try {
    FDM->ProcessaPagamentos();
  } catch (...) {
    for (QWidget* w : {static_cast<QWidget*>(TBButtons), static_cast<QWidget*>(VXDBGrid1)}) w->setEnabled(true);
    throw;
  }
  FConcluido = true;
  setResult(1);
  close();
}

void TFrmEnt_Recebimentos::closeEvent(QCloseEvent* e) {
  if (!FConcluido && !vx::ApplicationTerminating() &&
      !shared::Confirm(this, QStringLiteral("Deseja cancelar o recebimento?"))) {
    e->ignore();
    return;
  }
  if (!FConcluido) setResult(0);
  if (FNumerario) FNumerario->close();
  TFrmEnt_Master::closeEvent(e);
}

// =============================================================================================
// Tender window

TFrmEnt_Numerario::TFrmEnt_Numerario(TFrmEnt_Recebimentos* owner, TDM_Recebimentos* dm)
    // The receipt window stays visible (disabled) behind: the caller waits for it to close.
    : TFrmEnt_Master(owner, owner->Module, owner->ModuleInfo, false, QString()), FOwner(owner), FDM(dm) {
  setObjectName(QStringLiteral("TFrmEnt_Numerario"));
  setWindowTitle(QStringLiteral("Recebimento"));
  resize(600, 430);
  OnConfirmar = [this] { Confirmar(); };
  vx::TPkDataSet* n = dm->FQ_Numerarios;

  auto* pnTop = FPnTop = new QWidget(this);
  pnTop->setObjectName(QStringLiteral("PnTop"));
  pnTop->setGeometry(8, 56, 584, 34);
  LbValorReceber = Caption(QStringLiteral("Valor a Receber:"), pnTop);
  QFont big = LbValorReceber->font();
  big.setPointSize(11);
  big.setBold(true);
  LbValorReceber->setFont(big);
  LbValorReceber->setGeometry(0, 6, 150, 22);
  EdtValorReceber = new vx::TDBEdit(pnTop);
  EdtValorReceber->SetDataSource(dm->FM_Totais, QStringLiteral("CL_RES"));
  EdtValorReceber->SetReadOnly(true);
  EdtValorReceber->setFont(big);
  EdtValorReceber->setAlignment(Qt::AlignRight);
  EdtValorReceber->setFocusPolicy(Qt::NoFocus);
  EdtValorReceber->setGeometry(150, 4, 150, 26);

  VXDBGrid1 = new vx::TVXDBGrid(this);
  VXDBGrid1->setObjectName(QStringLiteral("VXDBGrid1"));
  VXDBGrid1->setGeometry(8, 94, 190, 230);
  VXDBGrid1->SetReadOnly(true);
  VXDBGrid1->SetOptions((VXDBGrid1->Options() | vx::dgRowSelect) & ~unsigned(vx::dgTitles));
  VXDBGrid1->SetDataSet(dm->FQ_ListFormas);
  VXDBGrid1->AddColumn(QStringLiteral("DS_FRM"), QStringLiteral("Forma de Pagamento"), 186);
  VXDBGrid1->ColumnsChanged();

  PageControl1 = new QStackedWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setGeometry(206, 94, 386, 230);

  // Cash.
  QWidget* p = Page(QStringLiteral("Dinheiro"));
  AddEdit(p, QStringLiteral("D.NR_VLR"), QStringLiteral("Valor Recebido:"), n, QStringLiteral("NR_VLR"));
  // Cheque: short fields in pairs; the holder, the bank's name and the cheque's three lines across.
  auto* cheque = new QGridLayout;
  cheque->setColumnStretch(1, 1);
  cheque->setColumnStretch(3, 1);
  p = Page(QStringLiteral("Cheque"), cheque);
  auto put = [&](const char* key, const QString& label, const char* field, int row, int column, int span = 1,
                 bool readOnly = false) {
    vx::TDBEdit* e = NewEdit(p, QString::fromLatin1(key), n, QString::fromLatin1(field), readOnly);
    if (!label.isEmpty()) {
      QLabel* l = Caption(label, p);
      l->setBuddy(e);  // a value refused is named as the page labels it
      cheque->addWidget(l, row, column);
    }
    cheque->addWidget(e, row, column + 1, 1, span);
  };
  put("Q.NR_VLR", QStringLiteral("Valor:"), "NR_VLR", 0, 0);
  put("Q.NR_DOC", QStringLiteral("Nº Cheque:"), "NR_DOC", 0, 2);
  put("Q.NM_TLR", QStringLiteral("Titular:"), "NM_TLR", 1, 0, 3);
  put("Q.NR_CPF", QStringLiteral("CPF/CNPJ:"), "NR_CPF", 2, 0);
  put("Q.NR_TEL", QStringLiteral("Telefone:"), "NR_TEL", 2, 2);
  put("Q.NR_AGE", QStringLiteral("Agência:"), "NR_AGE", 3, 0);
  put("Q.NR_CNT", QStringLiteral("Conta:"), "NR_CNT", 3, 2);
  put("Q.DT_VNC", QStringLiteral("Vencimento:"), "DT_VNC", 4, 0);
  put("Q.NR_CMP", QStringLiteral("Compensação:"), "NR_CMP", 4, 2);
  put("Q.CD_BNC", QStringLiteral("Banco:"), "CD_BNC", 5, 0);
  put("Q.NM_BNC", QString(), "NM_BNC", 5, 1, 2, true);  // the bank's name beside its code
  put("Q.NR_CD1", QStringLiteral("Linha 1:"), "NR_CD1", 6, 0, 3);
  put("Q.NR_CD2", QStringLiteral("Linha 2:"), "NR_CD2", 7, 0, 3);
  put("Q.NR_CD3", QStringLiteral("Linha 3:"), "NR_CD3", 8, 0, 3);
  put("Q.DT_CHQ", QStringLiteral("Data do Cheque:"), "DT_CHQ", 9, 0);
  cheque->setRowStretch(10, 1);  // a taller page keeps its rows together at the top
  // Card.
  p = Page(QStringLiteral("Cartão"));
  AddEdit(p, QStringLiteral("T.NR_VLR_PAR"), QStringLiteral("Valor Parcela:"), n, QStringLiteral("NR_VLR_PAR"), true);
  AddEdit(p, QStringLiteral("T.NR_DOC"), QStringLiteral("Documento:"), n, QStringLiteral("NR_DOC"));
  AddEdit(p, QStringLiteral("T.NR_JRZ"), QStringLiteral("Juros/Mês:"), n, QStringLiteral("NR_JRZ"), true);
  AddEdit(p, QStringLiteral("T.NR_VLR_FIN"), QStringLiteral("Total Financiamento:"), n, QStringLiteral("NR_VLR_FIN"));
  AddEdit(p, QStringLiteral("T.NR_VLR"), QStringLiteral("Valor Recebimento:"), n, QStringLiteral("NR_VLR"), true);
  SpinEdit2 = new vx::TSpinEdit(p);
  SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
  SpinEdit2->setRange(1, 10);
  // (A count of instalments clicked into is typed anew, not added to: "1" and a 5 would be 15, past
  // the largest count; "1,5" is refused naming its label.)
  QLabel* parcelas = Caption(QStringLiteral("Parcelas:"), p);
  parcelas->setBuddy(SpinEdit2);
  static_cast<QFormLayout*>(p->layout())->addRow(parcelas, SpinEdit2);
  connect(SpinEdit2, &QSpinBox::valueChanged, this, [this](int v) {
    if (FSyncing || Pagina() != pgCartao) return;
    RunCommand([this, v] { FDM->FQ_Numerarios->SetValueOf(QStringLiteral("NR_PAR"), v); });
  });
  // Credit sale.
  p = Page(QStringLiteral("Crediário"));
  auto* form = static_cast<QFormLayout*>(p->layout());
  DBGrid1 = new vx::TVXDBGrid(p);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->SetDataSet(dm->FQ_Contas);
  DBGrid1->AddColumn(QStringLiteral("NR_DOC"), QStringLiteral("Documento"), 100);
  DBGrid1->AddColumn(QStringLiteral("DT_VNC"), QStringLiteral("Vencimento"), 90);
  DBGrid1->AddColumn(QStringLiteral("NR_VLR"), QStringLiteral("Valor"), 100).Alignment = Qt::AlignRight;
  DBGrid1->ColumnsChanged();
  DBGrid1->setMinimumHeight(110);
  DBGrid1->installEventFilter(this);
  // Received instalments are green.
  DBGrid1->OnGetTextColor = [this](vx::TVXDBGrid* g, const vx::TColumn&, bool selected, QColor&, QFont&, QColor& font,
                                   bool&) {
    const int ftr = FDM->FQ_Contas->FindField(QStringLiteral("CD_FTR"));
    const bool received = ftr >= 0 && FDM->FQ_Contas->ValueAt(g->PaintingRow(), ftr).toInt() > 0;
    if (received) font = selected ? vx::ColorFromTColor(65280) : vx::ColorFromTColor(32768);
    else font = palette().color(selected ? QPalette::HighlightedText : QPalette::WindowText);
  };
  form->addRow(DBGrid1);
  AddEdit(p, QStringLiteral("C.NR_JRZ"), QStringLiteral("Juros:"), n, QStringLiteral("NR_JRZ"), true);
  LbPrazo = new QLabel(p);
  LbPrazo->setObjectName(QStringLiteral("LbPrazo"));
  form->addRow(Caption(QStringLiteral("Prazo:"), p), LbPrazo);
  LbAdicional = new QLabel(p);
  LbAdicional->setObjectName(QStringLiteral("LbAdicional"));
  form->addRow(Caption(QStringLiteral("Adicional/Parcela:"), p), LbAdicional);
  SpinEdit1 = new vx::TSpinEdit(p);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setRange(1, 10);
  parcelas = Caption(QStringLiteral("Parcelas:"), p);
  parcelas->setBuddy(SpinEdit1);
  form->addRow(parcelas, SpinEdit1);
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int v) {
    if (FSyncing) return;
    RunCommand([this, v] {
      if (Pagina() == pgCrediario || v != FDM->FQ_Numerarios->ValueOf(QStringLiteral("NR_PAR")).toInt())
        FDM->FQ_Numerarios->SetValueOf(QStringLiteral("NR_PAR"), v);
    });
  });
  // Billet.
  p = Page(QStringLiteral("Boleto"));
  AddEdit(p, QStringLiteral("B.NR_VLR"), QStringLiteral("Valor:"), n, QStringLiteral("NR_VLR"));
  AddEdit(p, QStringLiteral("B.DT_VNC"), QStringLiteral("Vencimento:"), n, QStringLiteral("DT_VNC"));
  // The client's returned-goods credit and voucher balance.
  p = Page(QStringLiteral("Crédito"));
  AddEdit(p, QStringLiteral("CR.NR_VLR_CRD"), QStringLiteral("Valor Disponível:"), dm->FM_Totais,
          QStringLiteral("NR_VLR_CRD"), true);
  AddEdit(p, QStringLiteral("CR.NR_VLR"), QStringLiteral("Valor:"), n, QStringLiteral("NR_VLR"));
  p = Page(QStringLiteral("Vale"));
  AddEdit(p, QStringLiteral("VL.NR_VLR_VLE"), QStringLiteral("Valor Disponível:"), dm->FM_Totais,
          QStringLiteral("NR_VLR_VLE"), true);
  AddEdit(p, QStringLiteral("VL.NR_VLR"), QStringLiteral("Valor:"), n, QStringLiteral("NR_VLR"));

  // Account, cost centre and chart of accounts of the tender.
  auto* pnBottom = FPnBottom = new QWidget(this);
  pnBottom->setObjectName(QStringLiteral("PnBottom"));
  pnBottom->setGeometry(8, 330, 584, 94);
  auto* bottom = new QFormLayout(pnBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  auto lookup = [&](const char* name, vx::TDataSetIntf* list, const char* key, const char* shown) {
    auto* c = new vx::TVXDBLookupComboTree(pnBottom);
    c->setObjectName(QString::fromLatin1(name));
    c->SetListSource(list);
    c->SetKeyField(QString::fromLatin1(key));
    c->SetListField(QString::fromLatin1(shown));
    c->SetDataSource(n);
    c->SetDataField(QString::fromLatin1(key == QByteArray("CD_PLN") ? "CD_PLN_CNT" : key));
    return c;
  };
  CbConta = lookup("CbConta", dm->FQ_ContasCorrentes, "CD_CNT", "DS_CNT");
  CbCentroCusto = lookup("CbCentroCusto", dm->FQ_CentrosCusto, "CD_CTR", "DS_CTR");
  VXDBLookupComboTree1 = lookup("VXDBLookupComboTree1", dm->FQ_PlanoContas, "CD_PLN", "DS_PLN_DES");
  VXDBLookupComboTree1->SetLevelField(QStringLiteral("NR_LVL"));
  VXDBLookupComboTree1->SetImageIndexField(QStringLiteral("CD_TIP_PLN"));
  bottom->addRow(Caption(QStringLiteral("Conta Corrente:"), pnBottom), CbConta);
  bottom->addRow(Caption(QStringLiteral("Centro de Custo:"), pnBottom), CbCentroCusto);
  bottom->addRow(Caption(QStringLiteral("Plano Contas:"), pnBottom), VXDBLookupComboTree1);
}

QWidget* TFrmEnt_Numerario::Page(const QString& caption, QLayout* layout) {
  auto* p = new QWidget(PageControl1);
  p->setWindowTitle(caption);
  if (!layout) layout = new QFormLayout;
  layout->setContentsMargins(4, 0, 4, 0);
  p->setLayout(layout);
  PageControl1->addWidget(p);
  return p;
}

void TFrmEnt_Numerario::FitPages() {
  // Designed at 600 x 430; a page whose fields need more room than that gets it, and so do the list of
  // forms beside the pages, the panels above and under them and the window.
  ensurePolished();
  QSize pages = PageControl1->size();
  for (int i = 0; i < PageControl1->count(); ++i) pages = pages.expandedTo(PageControl1->widget(i)->sizeHint());
  PageControl1->resize(pages);
  VXDBGrid1->resize(VXDBGrid1->width(), pages.height());
  const int w = std::max(width(), PageControl1->x() + pages.width() + 8);
  FPnTop->resize(w - 16, FPnTop->height());
  FPnBottom->setGeometry(8, PageControl1->y() + pages.height() + 6, w - 16,
                         std::max(FPnBottom->height(), FPnBottom->sizeHint().height()));
  resize(w, std::max(height(), FPnBottom->geometry().bottom() + 1 + 6));
}

vx::TDBEdit* TFrmEnt_Numerario::AddEdit(QWidget* page, const QString& key, const QString& label, vx::TDataSetIntf* ds,
                                       const QString& field, bool readOnly) {
  vx::TDBEdit* e = NewEdit(page, key, ds, field, readOnly);
  auto* form = static_cast<QFormLayout*>(page->layout());
  if (label.isEmpty()) {
    form->addRow(QString(), e);
  } else {
    QLabel* l = Caption(label, page);
    l->setBuddy(e);  // a value refused is named as the page labels it ("Valor Recebido")
    form->addRow(l, e);
  }
  return e;
}

vx::TDBEdit* TFrmEnt_Numerario::NewEdit(QWidget* page, const QString& key, vx::TDataSetIntf* ds, const QString& field,
                                       bool readOnly) {
  auto* e = new vx::TDBEdit(page);
  e->setObjectName(QStringLiteral("Edt") + QString(key).replace(QLatin1Char('.'), QLatin1Char('_')));
  e->SetDataSource(ds, field);
  e->SetReadOnly(readOnly);
  if (readOnly) e->setFocusPolicy(Qt::NoFocus);
  const int fi = ds->FindField(field);
  if (fi >= 0 && ds->Field(fi).IsNumeric()) e->setAlignment(Qt::AlignRight);
  Edits.insert(key, e);
  return e;
}

QString TFrmEnt_Numerario::ConfigPath() const {
  QString folder = Module && Module->ModuleInterface() ? Module->ModuleInterface()->ProgramFolder() : QString();
  if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath();
  const std::string dir = QFile::encodeName(QDir(folder).absolutePath()).toStdString();
  const std::string found = pk::findFileNoCase(dir, "Config.ini");
  return QFile::decodeName(QByteArray::fromStdString(found.empty() ? dir + "/Config.ini" : found));
}

bool TFrmEnt_Numerario::FormCreate() {
  return CreateOrRelease([this] {
    FDM->NumerarioHandle = this;
    const pk::IniFile ini(ConfigPath().toStdString());
    const bool description = ini.readBool("Plano_Contas", "MostrarDescricao", true);
    VXDBLookupComboTree1->SetListField(description ? QStringLiteral("DS_PLN_DES") : QStringLiteral("DS_PLN_NRO"));
    FitPages();
    if (!TFrmEnt_Master::FormCreate()) throw EAbort();
  });
}

void TFrmEnt_Numerario::showEvent(QShowEvent* e) {
  TFrmEnt_Master::showEvent(e);
  if (FShown) return;
  FShown = true;
  RunCommand([this] {
    // The forms offered, with the row's form current.
    FDM->AbrirListFormas();
    vx::TDataSetIntf* list = FDM->FQ_ListFormas;
    const QVariant code = FDM->FQ_Numerarios->ValueOf(QStringLiteral("CD_NUM"));
    if (!code.isNull() && code.toInt() != 0) list->Locate({QStringLiteral("CD_FRM")}, {code}, false, false);
    // An existing credit sale keeps its form and instalment count.
    if (FDM->FQ_Numerarios->State() == TDataSetState::dsEdit && FDM->TipoNumerario() == QLatin1String("C")) {
      VXDBGrid1->setEnabled(false);
      SpinEdit1->setEnabled(false);
    }
    MsgFormasScroll();
  });
}

bool TFrmEnt_Numerario::event(QEvent* e) {
  if (vx::asMessage(e, vx::WM_RECEB_FORMSCROLL)) {
    RunCommand([this] { MsgFormasScroll(); });
    return true;
  }
  return TFrmEnt_Master::event(e);
}

void TFrmEnt_Numerario::MsgFormasScroll() {
  vx::TDataSetIntf* list = FDM->FQ_ListFormas;
  vx::TPkDataSet* n = FDM->FQ_Numerarios;
  if (!list->Active() || list->RecNo() < 1 || !Editing(n)) return;
  const int code = list->ValueOf(QStringLiteral("CD_FRM")).toInt();
  const QString kind = list->ValueOf(QStringLiteral("TP_FRM")).toString().trimmed();
  if (kind == QLatin1String("D")) PageControl1->setCurrentIndex(pgDinheiro);
  else if (kind == QLatin1String("Q")) PageControl1->setCurrentIndex(pgCheque);
  else if (kind == QLatin1String("T")) PageControl1->setCurrentIndex(pgCartao);
  else if (kind == QLatin1String("C")) PageControl1->setCurrentIndex(pgCrediario);
  else if (kind == QLatin1String("B")) PageControl1->setCurrentIndex(pgBoleto);
  else if (kind == QLatin1String("O") && code == -2) PageControl1->setCurrentIndex(pgCredito);
  else if (kind == QLatin1String("O") && code == -3) PageControl1->setCurrentIndex(pgVale);
  const int most = std::max(1, list->ValueOf(QStringLiteral("NR_QTD_PAR")).toInt());
  FSyncing = true;
  try {
    SpinEdit1->setRange(1, most);
    SpinEdit2->setRange(1, most);
    if (n->ValueOf(QStringLiteral("CD_NUM")).toInt() != code) {
      n->SetValueOf(QStringLiteral("CD_NUM"), code);
      if (Pagina() == pgCrediario) n->SetValueOf(QStringLiteral("NR_VLR_FIN"), n->ValueOf(QStringLiteral("NR_VLR")));
    }
    const int count = std::max(1, n->ValueOf(QStringLiteral("NR_PAR")).toInt());
    SpinEdit1->setValue(count);
    SpinEdit2->setValue(count);
  } catch (...) {
    FSyncing = false;
    throw;
  }
  FSyncing = false;
  const bool manyAllowed = VXDBGrid1->isEnabled() && SpinEdit1->minimum() != SpinEdit1->maximum();
  SpinEdit1->setEnabled(manyAllowed);
  SpinEdit2->setEnabled(manyAllowed);
  if (const TFormaPagamento* f = FDM->Forma(code)) {
    LbPrazo->setText(QStringLiteral("%1 dias").arg(f->NR_PRZ));
    LbAdicional->setText(QString::fromStdString(f->NR_VLR_ADC.toBrazilian(2)));
  }
}

void TFrmEnt_Numerario::DBGrid1Enter() {
  if (Pagina() != pgCrediario || FDM->ParcelasSomenteLeitura || FDM->ParcelasGeradas()) return;
  FDM->GerarParcelas(SpinEdit1->value());
  DBGrid1->setCurrentIndex(DBGrid1->model()->index(0, 2));
}

bool TFrmEnt_Numerario::eventFilter(QObject* watched, QEvent* e) {
  if (watched == DBGrid1 && e->type() == QEvent::FocusIn) RunCommand([this] { DBGrid1Enter(); });
  return TFrmEnt_Master::eventFilter(watched, e);
}

bool TFrmEnt_Numerario::FormKeyDown(QKeyEvent* e) {
  if (e->key() == Qt::Key_F3 &&
      (QApplication::focusWidget() == VXDBLookupComboTree1 || VXDBLookupComboTree1->isAncestorOf(QApplication::focusWidget()))) {
    RunCommand([this] { FlipMostrarDescricao(); });
    return true;
  }
  return TFrmEnt_Master::FormKeyDown(e);
}

void TFrmEnt_Numerario::FlipMostrarDescricao() {
  pk::IniFile ini(ConfigPath().toStdString());
  const bool was = ini.readBool("Plano_Contas", "MostrarDescricao", true);
  ini.writeBool("Plano_Contas", "MostrarDescricao", !was);
  ini.save(0600);  // the file also holds the database password
  VXDBLookupComboTree1->SetListField(was ? QStringLiteral("DS_PLN_NRO") : QStringLiteral("DS_PLN_DES"));
}

void TFrmEnt_Numerario::Falha(QWidget* control, const QString& message) {
  MessageBox(this, message, QStringLiteral("Erro"), TMsgIcon::Error);
  if (control->isEnabled()) control->setFocus();
  throw EAbort();
}

void TFrmEnt_Numerario::Confirmar() {
  TakeTypedText();
  // The form chosen in the list is the tender's, even when its move has not been handled yet.
  MsgFormasScroll();
  vx::TPkDataSet* n = FDM->FQ_Numerarios;
  vx::TPkDataSet* contas = FDM->FQ_Contas;
  if (Editing(contas)) {
    if (contas->Modified()) contas->Post();
    else contas->Cancel();
  }
  auto empty = [n](const char* f) {
    const QVariant v = n->ValueOf(QString::fromLatin1(f));
    return v.isNull() || v.toInt() == 0;
  };
  if (empty("CD_CNT")) Falha(CbConta, QStringLiteral("Informe a conta corrente do recebimento."));
  if (empty("CD_CTR")) Falha(CbCentroCusto, QStringLiteral("Informe o centro de custo do recebimento."));
  if (empty("CD_PLN_CNT")) Falha(VXDBLookupComboTree1, QStringLiteral("Selecione o plano de contas para essa conta."));
  if (Pagina() == pgCrediario) {
    if (FDM->FechaParcelas() == Money()) throw EAbort();
  } else if (Pagina() == pgCredito || Pagina() == pgVale) {
    const bool credit = Pagina() == pgCredito;
    const Money value = MoneyOf(n->ValueOf(QStringLiteral("NR_VLR")));
    const Money available = FDM->Total(credit ? QStringLiteral("NR_VLR_CRD") : QStringLiteral("NR_VLR_VLE")) -
                            FDM->Total(credit ? QStringLiteral("NR_VLR_CRD_USD") : QStringLiteral("NR_VLR_VLE_USD"));
    if (value <= Money() || value > FDM->Total(QStringLiteral("CL_RES")) || value > available)
      Falha(Edits.value(credit ? QStringLiteral("CR.NR_VLR") : QStringLiteral("VL.NR_VLR")),
            QStringLiteral("Informe um valor válido para o campo \"Valor\"."));
  }
  n->Post();
  FConfirmado = true;
  setResult(1);
  close();
  vx::PostMessage(FOwner, vx::WM_RECEB_INCNUMERARIO);
}

void TFrmEnt_Numerario::closeEvent(QCloseEvent* e) {
  // A tender that was not confirmed is dropped.
  if (!FConfirmado && Editing(FDM->FQ_Numerarios)) FDM->FQ_Numerarios->Cancel();
  if (FDM->NumerarioHandle == this) FDM->NumerarioHandle = nullptr;
  TFrmEnt_Master::closeEvent(e);
}

// =============================================================================================

QWidget* CreateEntRecebimentos(QObject* owner, vx::TModuleInstance* module, const vx::TModuleInfo& info,
                               const QString& params) {
  auto* w = new TFrmEnt_Recebimentos(qobject_cast<QWidget*>(owner), module, info, params);
  w->setWindowModality(Qt::ApplicationModal);
  if (!w->FormCreate()) return nullptr;
  return w;
}

}  // namespace receipts
