#include "jobcards/UCad_OrdensServico.h"

#include "vx/ModuleInterface.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>

#include <type_traits>

namespace jobcards {

using shared::EAbort;
using vx::TDataSetState;

namespace {

const QString kPaginaDados = QStringLiteral("Dados");

// The symbols of the approval block: approved (a tick) and not approved (a cross).
QIcon Simbolo(bool aprovado) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(aprovado ? QColor(0x2e, 0x8b, 0x57) : QColor(0xc0, 0x39, 0x2b));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(2, 2, 28, 28));
  p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (aprovado) {
    p.drawPolyline(QPolygonF({QPointF(9, 16.5), QPointF(14, 21.5), QPointF(23, 11)}));
  } else {
    p.drawLine(QPointF(11, 11), QPointF(21, 21));
    p.drawLine(QPointF(21, 11), QPointF(11, 21));
  }
  return QIcon(pm);
}

void Negrito(QLabel* l) {
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
}

bool Editing(vx::TDataSetIntf* ds) {
  return ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert;
}

}  // namespace

TFrmCad_OrdensServico::TFrmCad_OrdensServico(shared::TFrmViz_Master* owner, vx::TModuleInstance* module,
                                             quint8 operacao, shared::TKeyType keyType, bool hideParent,
                                             TDM_OrdensServico* dm)
    : TFrmCad_Master(owner, module, operacao, keyType, hideParent), FDM(dm) {
  setObjectName(QStringLiteral("TFrmCad_OrdensServico"));
  resize(800, 590);
  FSimbolos = {Simbolo(true), Simbolo(false)};
  SetMainDS(dm->FDQVenda);
  TabSheet1->setWindowTitle(kPaginaDados);
  TsAprovacao = AddPage(QStringLiteral("Diagnóstico/Aprovação"));
  TsAprovacao->setObjectName(QStringLiteral("TsAprovacao"));
  TsServicos = AddPage(QStringLiteral("Produtos/Serviços"));
  TsServicos->setObjectName(QStringLiteral("TsServicos"));
  TsEntrega = AddPage(QStringLiteral("Entrega"));
  TsEntrega->setObjectName(QStringLiteral("TsEntrega"));
  MontarDados();
  MontarAprovacao();
  MontarServicos();
  MontarEntrega();
}

// The first page: reception of the equipment.
void TFrmCad_OrdensServico::MontarDados() {
  auto* g = new QGridLayout(TabSheet1);
  g->setContentsMargins(10, 10, 10, 10);
  g->setHorizontalSpacing(8);
  g->setVerticalSpacing(5);
  int row = 0;
  MontarRecepcao(g, row);
  MontarSituacao(g, row);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  for (vx::TDBComboBox* c : {DBComboBox1, CbContrato, DBComboBox5, DBComboBox6, CbRetorno, CbCondPagto})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { ComboChange(); });
}

// The order, the client and the equipment as they come in.
void TFrmCad_OrdensServico::MontarRecepcao(QGridLayout* g, int& row) {
  vx::TPkDataSet* venda = FDM->FDQVenda;
  vx::TPkDataSet* ordem = FDM->FDQOrdem;
  vx::TPkDataSet* cliente = FDM->FDQCliente;
  EdtCodigo = Campo<vx::TDBEdit>(TabSheet1, venda, QStringLiteral("CD_VND"));
  EdtCodigo->SetReadOnly(true);
  EdtCodigo->setFocusPolicy(Qt::NoFocus);
  g->addWidget(Rotulo(TabSheet1, QStringLiteral("Código:")), row, 0);
  g->addWidget(EdtCodigo, row, 1);
  DBComboBox1 = Campo<vx::TDBComboBox>(
      TabSheet1, ordem, QStringLiteral("TP_ORD"),
      {QStringLiteral("SERVIÇO"), QStringLiteral("ATENDIMENTO EXTERNO"), QStringLiteral("AUTORIZADA"), QStringLiteral("GARANTIA")},
      {QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("A"), QStringLiteral("G")});
  DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
  g->addWidget(Rotulo(TabSheet1, QStringLiteral("Tipo Serviço:")), row, 2);
  g->addWidget(DBComboBox1, row++, 3);

  EdtCliente = Campo<vx::TDBEdit>(TabSheet1, venda, QStringLiteral("CD_CLI"));
  EdtCliente->setObjectName(QStringLiteral("EdtCliente"));
  EdtCliente->setMaximumWidth(80);
  SpeedButton1 = new QToolButton(TabSheet1);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("..."));
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { RunCommand([this] { PesquisaCliente(QString()); }); });
  EdtNomeCliente = Campo<vx::TDBEdit>(TabSheet1, cliente, QStringLiteral("NM_CLI"));
  EdtNomeCliente->SetReadOnly(true);
  EdtNomeCliente->setFocusPolicy(Qt::NoFocus);
  auto* clienteBox = new QHBoxLayout;
  clienteBox->addWidget(EdtCliente);
  clienteBox->addWidget(SpeedButton1);
  clienteBox->addWidget(EdtNomeCliente, 1);
  g->addWidget(Rotulo(TabSheet1, QStringLiteral("Cliente:")), row, 0);
  g->addLayout(clienteBox, row++, 1, 1, 3);
  auto* contato = new QHBoxLayout;
  for (const char* f : {"NR_TEL", "NM_EST", "NM_CID"}) {
    auto* e = Campo<vx::TDBEdit>(TabSheet1, cliente, QString::fromLatin1(f));
    e->SetReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    contato->addWidget(e, f == QByteArray("NM_CID") ? 3 : 1);
  }
  g->addWidget(Rotulo(TabSheet1, QStringLiteral("Telefone/Estado/Cidade:")), row, 0);
  g->addLayout(contato, row++, 1, 1, 3);

  g->addWidget(Rotulo(TabSheet1, QStringLiteral("Atendente:")), row, 0);
  g->addWidget(Funcionario(TabSheet1, QStringLiteral("CD_FNC_REC")), row, 1);
  LbEntrada = Rotulo(TabSheet1, QStringLiteral("Data e Hora da Entrada:"));
  g->addWidget(LbEntrada, row, 2);
  g->addWidget(Campo<vx::TDBEdit>(TabSheet1, ordem, QStringLiteral("DH_REC")), row++, 3);

  auto* defeito = Campo<vx::TDBMemo>(TabSheet1, ordem, QStringLiteral("TX_DEF_DCL"));
  defeito->setMaximumHeight(48);
  g->addWidget(Rotulo(TabSheet1, QStringLiteral("Defeito Declarado:")), row, 0);
  g->addWidget(defeito, row++, 1, 1, 3);

  DBComboBox2 = Campo<vx::TDBComboBox>(TabSheet1, ordem, QStringLiteral("NM_MRC"));
  DBComboBox2->setObjectName(QStringLiteral("DBComboBox2"));
  DBComboBox2->setEditable(true);
  DBComboBox2->setInsertPolicy(QComboBox::NoInsert);
  connect(DBComboBox2, &QComboBox::currentTextChanged, this, [this] { MarcaChange(); });
  DBComboBox3 = Campo<vx::TDBComboBox>(TabSheet1, ordem, QStringLiteral("NM_MOD"));
  DBComboBox3->setObjectName(QStringLiteral("DBComboBox3"));
  DBComboBox3->setEditable(true);
  DBComboBox3->setInsertPolicy(QComboBox::NoInsert);
  g->addWidget(Rotulo(TabSheet1, QStringLiteral("Marca:")), row, 0);
  g->addWidget(DBComboBox2, row, 1);
  g->addWidget(Rotulo(TabSheet1, QStringLiteral("Modelo:")), row, 2);
  g->addWidget(DBComboBox3, row++, 3);

  g->addWidget(Rotulo(TabSheet1, QStringLiteral("Descrição do Equipamento:")), row, 0);
  g->addWidget(Campo<vx::TDBEdit>(TabSheet1, ordem, QStringLiteral("DS_EQP")), row, 1);
  g->addWidget(Rotulo(TabSheet1, QStringLiteral("Nº Série/Placa:")), row, 2);
  g->addWidget(Campo<vx::TDBEdit>(TabSheet1, ordem, QStringLiteral("NR_SRE")), row++, 3);
}

// Contract, situation, payment and the technician.
void TFrmCad_OrdensServico::MontarSituacao(QGridLayout* g, int& row) {
  vx::TPkDataSet* venda = FDM->FDQVenda;
  vx::TPkDataSet* ordem = FDM->FDQOrdem;
  auto simNao = [this](vx::TDataSetIntf* ds, const QString& field) {
    return Campo<vx::TDBComboBox>(TabSheet1, ds, field, {QStringLiteral("NÃO"), QStringLiteral("SIM")},
                                  {QStringLiteral("N"), QStringLiteral("S")});
  };
  Label14 = Rotulo(TabSheet1, QStringLiteral("Número OS Externa:"));
  DBEdit11 = Campo<vx::TDBEdit>(TabSheet1, ordem, QStringLiteral("NR_ORD_EXT"));
  CbContrato = simNao(ordem, QStringLiteral("TF_CTR"));
  g->addWidget(Rotulo(TabSheet1, QStringLiteral("Contrato:")), row, 0);
  g->addWidget(CbContrato, row, 1);
  g->addWidget(Label14, row, 2);
  g->addWidget(DBEdit11, row++, 3);

  Label21 = Rotulo(TabSheet1, QStringLiteral("Situação:"));
  DBComboBox5 = Campo<vx::TDBComboBox>(
      TabSheet1, ordem, QStringLiteral("TP_SIT"),
      {QStringLiteral("ABERTO"), QStringLiteral("AGUARDANDO APROVAÇÃO"), QStringLiteral("APROVADO"),
       QStringLiteral("NÃO APROVADO"), QStringLiteral("AGUARDANDO RMA"), QStringLiteral("AGUARDANDO PEÇA"),
       QStringLiteral("CONCLUÍDO")},
      {QStringLiteral("A"), QStringLiteral("G"), QStringLiteral("V"), QStringLiteral("N"), QStringLiteral("R"),
       QStringLiteral("P"), QStringLiteral("C")});
  DBComboBox5->setObjectName(QStringLiteral("DBComboBox5"));
  Label27 = Rotulo(TabSheet1, QStringLiteral("Entregue:"));
  DBComboBox6 = simNao(ordem, QStringLiteral("TF_ENT"));
  DBComboBox6->setObjectName(QStringLiteral("DBComboBox6"));
  g->addWidget(Label21, row, 0);
  g->addWidget(DBComboBox5, row, 1);
  g->addWidget(Label27, row, 2);
  g->addWidget(DBComboBox6, row++, 3);

  CbRetorno = simNao(ordem, QStringLiteral("TF_RET"));
  CbCondPagto = Campo<vx::TDBComboBox>(TabSheet1, venda, QStringLiteral("TP_PAG"),
                                       {QStringLiteral("À VISTA"), QStringLiteral("À PRAZO")},
                                       {QStringLiteral("V"), QStringLiteral("P")});
  g->addWidget(Rotulo(TabSheet1, QStringLiteral("Retorno:")), row, 0);
  g->addWidget(CbRetorno, row, 1);
  g->addWidget(Rotulo(TabSheet1, QStringLiteral("Cond. Pagto.:")), row, 2);
  g->addWidget(CbCondPagto, row++, 3);
  g->addWidget(Rotulo(TabSheet1, QStringLiteral("Técnico:")), row, 0);
  g->addWidget(Funcionario(TabSheet1, QStringLiteral("CD_FNC_DGN")), row++, 1);

  g->addWidget(Rotulo(TabSheet1, QStringLiteral("Peças Avulsas:")), row, 0);
  g->addWidget(Campo<vx::TDBMemo>(TabSheet1, ordem, QStringLiteral("TX_PCA_AVL")), row, 1);
  g->addWidget(Rotulo(TabSheet1, QStringLiteral("Observações:")), row, 2);
  g->addWidget(Campo<vx::TDBMemo>(TabSheet1, ordem, QStringLiteral("TX_OBS_REC")), row++, 3);
}

// Diagnosis and approval.
void TFrmCad_OrdensServico::MontarAprovacao() {
  vx::TPkDataSet* ordem = FDM->FDQOrdem;
  auto* a = new QGridLayout(TsAprovacao);
  a->setContentsMargins(10, 10, 10, 10);
  a->setVerticalSpacing(5);
  int row = 0;
  a->addWidget(Rotulo(TsAprovacao, QStringLiteral("Diagnóstico")), row++, 0, 1, 4);
  DBMemo3 = Campo<vx::TDBMemo>(TsAprovacao, ordem, QStringLiteral("TX_DGN"));
  DBMemo3->setObjectName(QStringLiteral("DBMemo3"));
  a->addWidget(DBMemo3, row++, 0, 1, 4);
  a->addWidget(Rotulo(TsAprovacao, QStringLiteral("Técnico:")), row, 0);
  a->addWidget(Funcionario(TsAprovacao, QStringLiteral("CD_FNC_DGN")), row, 1);
  a->addWidget(Rotulo(TsAprovacao, QStringLiteral("Data e Hora:")), row, 2);
  a->addWidget(Campo<vx::TDBEdit>(TsAprovacao, ordem, QStringLiteral("DH_DGN")), row++, 3);
  Label29 = Rotulo(TsAprovacao, QStringLiteral("Aprovação"));
  Negrito(Label29);
  Bevel3 = new QFrame(TsAprovacao);
  Bevel3->setFrameShape(QFrame::HLine);
  Bevel3->setFrameShadow(QFrame::Sunken);
  a->addWidget(Label29, row, 0);
  a->addWidget(Bevel3, row++, 1, 1, 3);
  Image1 = new QLabel(TsAprovacao);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setFixedSize(32, 32);
  Label15 = new QLabel(QStringLiteral("Serviço Aprovado"), TsAprovacao);
  Label15->setObjectName(QStringLiteral("Label15"));
  Negrito(Label15);
  auto* simbolo = new QHBoxLayout;
  simbolo->addWidget(Image1);
  simbolo->addWidget(Label15, 1);
  a->addLayout(simbolo, row++, 0, 1, 4);
  QLabel* label20 = Rotulo(TsAprovacao, QStringLiteral("Observações da Aprovação:"));
  a->addWidget(label20, row++, 0, 1, 4);
  DBMemo4 = Campo<vx::TDBMemo>(TsAprovacao, ordem, QStringLiteral("TX_APV"));
  DBMemo4->setObjectName(QStringLiteral("DBMemo4"));
  a->addWidget(DBMemo4, row++, 0, 1, 4);
  QLabel* label30 = Rotulo(TsAprovacao, QStringLiteral("Funcionário:"));
  auto* lookup5 = Funcionario(TsAprovacao, QStringLiteral("CD_FNC_APV"));
  QLabel* label31 = Rotulo(TsAprovacao, QStringLiteral("Data e Hora:"));
  auto* edit17 = Campo<vx::TDBEdit>(TsAprovacao, ordem, QStringLiteral("DH_APV"));
  a->addWidget(label30, row, 0);
  a->addWidget(lookup5, row, 1);
  a->addWidget(label31, row, 2);
  a->addWidget(edit17, row++, 3);
  QLabel* label48 = Rotulo(TsAprovacao, QStringLiteral("Previsão Entrega:"));
  auto* edit27 = Campo<vx::TDBEdit>(TsAprovacao, ordem, QStringLiteral("DT_PRV"));
  a->addWidget(label48, row, 0);
  a->addWidget(edit27, row++, 1);
  a->setColumnStretch(1, 1);
  a->setColumnStretch(3, 1);
  BlocoAprovacao = {Label29, Bevel3, Image1, Label15, label20, DBMemo4, label30, lookup5, label31, edit17, label48, edit27};
}

// Products and services, and the outsourced service.
void TFrmCad_OrdensServico::MontarServicos() {
  vx::TPkDataSet* venda = FDM->FDQVenda;
  vx::TPkDataSet* ordem = FDM->FDQOrdem;
  auto* s = new QGridLayout(TsServicos);
  s->setContentsMargins(10, 10, 10, 10);
  s->setVerticalSpacing(5);
  int row = 0;
  VXDBGrid2 = new vx::TVXDBGrid(TsServicos);
  VXDBGrid2->setObjectName(QStringLiteral("VXDBGrid2"));
  VXDBGrid2->setProperty("Tag", 1);
  VXDBGrid2->SetDataSet(FDM->FQ_Itens);
  VXDBGrid2->AddColumn(QStringLiteral("CD_PRD"), QStringLiteral("Código"), 70).EditButton = true;
  VXDBGrid2->AddColumn(QStringLiteral("DS_PRD"), QStringLiteral("Descrição"), 260);
  VXDBGrid2->AddColumn(QStringLiteral("TP_UNI"), QStringLiteral("Unid."), 45);
  VXDBGrid2->AddColumn(QStringLiteral("CD_EST"), QStringLiteral("Estoque"), 55);
  VXDBGrid2->AddColumn(QStringLiteral("NR_QTD"), QStringLiteral("Quantidade"), 75).Alignment = Qt::AlignRight;
  VXDBGrid2->AddColumn(QStringLiteral("NR_VLR_UNI"), QStringLiteral("Valor Unitário"), 95).Alignment = Qt::AlignRight;
  VXDBGrid2->AddColumn(QStringLiteral("NR_VLR_TOT"), QStringLiteral("Valor Total"), 95).Alignment = Qt::AlignRight;
  VXDBGrid2->ColumnsChanged();
  VXDBGrid2->SetOptions(VXDBGrid2->Options() | vx::dgEditing);
  // The code's ellipsis button looks the product of the current line up (the first line of an
  // empty list).
  VXDBGrid2->OnEditButtonClick = [this](int) { RunCommand([this] { PesquisaProduto(QString()); }); };
  VXDBGrid2->OnKeyPress = [this](QKeyEvent* e, bool& handled) {
    // A letter or a blank typed into the code or description looks the product up.
    const int col = VXDBGrid2->currentIndex().column();
    const QString t = e->text();
    if (!VXDBGrid2->ReadOnly() && col <= 1 && t.size() == 1 && (t[0].isLetter() || t[0] == QLatin1Char(' ')) &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      handled = true;
      RunCommand([this, t] { PesquisaProduto(t.trimmed()); });
    }
  };
  VXDBGrid2->setMinimumHeight(150);  // room for a few lines, whatever the page holds besides
  s->addWidget(VXDBGrid2, row++, 0, 1, 6);
  s->setRowStretch(0, 1);
  auto* total = Campo<vx::TDBEdit>(TsServicos, venda, QStringLiteral("NR_VLR_TOT"));
  auto* produtos = Campo<vx::TDBEdit>(TsServicos, ordem, QStringLiteral("NR_VLR_PRD"));
  auto* servicos = Campo<vx::TDBEdit>(TsServicos, ordem, QStringLiteral("NR_VLR_SRV"));
  for (vx::TDBEdit* e : {total, produtos, servicos}) {
    e->SetReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
  }
  s->addWidget(Rotulo(TsServicos, QStringLiteral("Produtos:")), row, 0);
  s->addWidget(produtos, row, 1);
  s->addWidget(Rotulo(TsServicos, QStringLiteral("Serviços:")), row, 2);
  s->addWidget(servicos, row, 3);
  s->addWidget(Rotulo(TsServicos, QStringLiteral("Total:")), row, 4);
  s->addWidget(total, row++, 5);
  s->addWidget(Rotulo(TsServicos, QStringLiteral("Observações do Serviço:")), row++, 0, 1, 6);
  auto* obsServico = Campo<vx::TDBMemo>(TsServicos, ordem, QStringLiteral("TX_OBS_SRV"));
  obsServico->setMaximumHeight(56);
  s->addWidget(obsServico, row++, 0, 1, 6);
  s->addWidget(Rotulo(TsServicos, QStringLiteral("Técnico:")), row, 0);
  s->addWidget(Funcionario(TsServicos, QStringLiteral("CD_FNC_SRV")), row, 1, 1, 3);
  s->addWidget(Rotulo(TsServicos, QStringLiteral("Data e Hora:")), row, 4);
  s->addWidget(Campo<vx::TDBEdit>(TsServicos, ordem, QStringLiteral("DH_SRV")), row++, 5);
  QLabel* terceiros = Rotulo(TsServicos, QStringLiteral("Terceirização de Serviços"));
  Negrito(terceiros);
  s->addWidget(terceiros, row++, 0, 1, 6);
  auto* fornecedor = new vx::TVXDBLookupComboTree(TsServicos);
  fornecedor->SetListSource(FDM->FQ_Fornecedores);
  fornecedor->SetKeyField(QStringLiteral("CD_FRN"));
  fornecedor->SetListField(QStringLiteral("NM_RAZ"));
  fornecedor->SetDataSource(ordem);
  fornecedor->SetDataField(QStringLiteral("CD_FRN_TER"));
  Campos.insert(QStringLiteral("FDQOrdem.CD_FRN_TER"), fornecedor);
  QList<QWidget*> bloco;
  auto add = [&](const QString& label, QWidget* w, int r, int c, int span = 1) {
    QLabel* l = Rotulo(TsServicos, label);
    s->addWidget(l, r, c);
    s->addWidget(w, r, c + 1, 1, span);
    bloco << l << w;
  };
  add(QStringLiteral("Fornecedor:"), fornecedor, row, 0, 3);
  add(QStringLiteral("Valor:"), Campo<vx::TDBEdit>(TsServicos, ordem, QStringLiteral("NR_VLR_TER")), row++, 4);
  add(QStringLiteral("Data e Hora Saída:"), Campo<vx::TDBEdit>(TsServicos, ordem, QStringLiteral("DH_TER")), row, 0);
  add(QStringLiteral("Data e Hora Retorno:"), Campo<vx::TDBEdit>(TsServicos, ordem, QStringLiteral("DH_TER_RET")), row++, 2);
  add(QStringLiteral("Responsável:"), Funcionario(TsServicos, QStringLiteral("CD_FNC_TER")), row, 0, 3);
  row++;
  add(QStringLiteral("Descrição do Serviço:"), Campo<vx::TDBEdit>(TsServicos, ordem, QStringLiteral("DS_SRV_TER")), row++, 0, 5);
  Terceirizacao = bloco;
  for (int c : {1, 3, 5}) s->setColumnStretch(c, 1);
}

// Delivery.
void TFrmCad_OrdensServico::MontarEntrega() {
  vx::TPkDataSet* ordem = FDM->FDQOrdem;
  auto* d = new QGridLayout(TsEntrega);
  d->setContentsMargins(10, 10, 10, 10);
  d->setVerticalSpacing(5);
  QLabel* label38 = Rotulo(TsEntrega, QStringLiteral("Funcionário:"));
  auto* entregador = Funcionario(TsEntrega, QStringLiteral("CD_FNC_ENT"));
  QLabel* label39 = Rotulo(TsEntrega, QStringLiteral("Data e Hora:"));
  auto* dataEntrega = Campo<vx::TDBEdit>(TsEntrega, ordem, QStringLiteral("DH_ENT"));
  QLabel* label40 = Rotulo(TsEntrega, QStringLiteral("Foi Entregue Para:"));
  auto* recebedor = Campo<vx::TDBEdit>(TsEntrega, ordem, QStringLiteral("NM_PES_ENT"));
  d->addWidget(label38, 0, 0);
  d->addWidget(entregador, 0, 1);
  d->addWidget(label39, 0, 2);
  d->addWidget(dataEntrega, 0, 3);
  d->addWidget(label40, 1, 0);
  d->addWidget(recebedor, 1, 1);
  d->addWidget(Rotulo(TsEntrega, QStringLiteral("CPF/CNPJ:")), 1, 2);
  d->addWidget(Campo<vx::TDBEdit>(TsEntrega, ordem, QStringLiteral("NR_CPF_PES_ENT")), 1, 3);
  d->addWidget(Rotulo(TsEntrega, QStringLiteral("Observações:")), 2, 0, 1, 4);
  d->addWidget(Campo<vx::TDBMemo>(TsEntrega, ordem, QStringLiteral("TX_OBS_ENT")), 3, 0, 1, 4);
  d->setRowStretch(3, 1);
  d->setColumnStretch(1, 1);
  d->setColumnStretch(3, 1);
  DadosEntrega = {label38, entregador, label39, dataEntrega, label40, recebedor};
}

TFrmCad_OrdensServico::~TFrmCad_OrdensServico() = default;

QLabel* TFrmCad_OrdensServico::Rotulo(QWidget* page, const QString& text) {
  auto* l = new QLabel(text, page);
  l->setStyleSheet(QStringLiteral("color: #1f4e86"));
  return l;
}

template <class W>
W* TFrmCad_OrdensServico::Campo(QWidget* page, vx::TDataSetIntf* ds, const QString& field, const QStringList& items,
                                const QStringList& values) {
  auto* w = new W(page);
  w->setObjectName(QStringLiteral("Db") + field);
  if constexpr (std::is_same_v<W, vx::TDBComboBox>) {
    // The choices first: binding then shows the field's value among them.
    w->addItems(items);
    if (!values.isEmpty()) w->SetValues(values);
  }
  w->SetDataSource(ds, field);
  // (A value edit is typed over: the edit selects its number as it takes the focus.)
  if constexpr (std::is_same_v<W, vx::TDBEdit>)
    if (field.startsWith(QLatin1String("DH_")) || field.startsWith(QLatin1String("DT_"))) {
      FDatas.insert(w);
      w->installEventFilter(this);
    }
  const QString owner = ds == FDM->FDQVenda ? QStringLiteral("FDQVenda")
                        : ds == FDM->FDQCliente ? QStringLiteral("FDQCliente")
                                                : QStringLiteral("FDQOrdem");
  Campos.insert(owner + QLatin1Char('.') + field, w);
  return w;
}

vx::TVXDBLookupComboTree* TFrmCad_OrdensServico::Funcionario(QWidget* page, const QString& field) {
  auto* c = new vx::TVXDBLookupComboTree(page);
  c->setObjectName(QStringLiteral("Lk") + field);
  c->SetListSource(FDM->FDQFuncionarios);
  c->SetKeyField(QStringLiteral("CD_FNC"));
  c->SetListField(QStringLiteral("NM_FNC"));
  c->SetDataSource(FDM->FDQOrdem);
  c->SetDataField(field);
  if (!Campos.contains(QStringLiteral("FDQOrdem.") + field)) Campos.insert(QStringLiteral("FDQOrdem.") + field, c);
  return c;
}

bool TFrmCad_OrdensServico::FormCreate() {
  OnValidate = [this](vx::TDataSetIntf*, quint8) { FDM->Valida(); };
  OnConfirm = [this](vx::TDataSetIntf* ds, quint8 op) { FDM->OnConfirm(ds, op); };
  OnDelete = [this](vx::TDataSetIntf* ds, quint8 op) { FDM->OnDelete(ds, op); };
  QPointer<TFrmCad_OrdensServico> self(this);
  FDM->FOnStatusChanged = [self] {
    if (self) self->RunCommand([&] { self->OnStatusChanged(); });
  };
  FDM->FrmCad = this;
  return TFrmCad_Master::FormCreate();
}

void TFrmCad_OrdensServico::FormActivate() {
  TFrmCad_Master::FormActivate();
  if (FTravada) return;
  QPointer<TFrmCad_OrdensServico> self(this);
  FDM->FOnStatusChanged = [self] {
    if (self) self->RunCommand([&] { self->OnStatusChanged(); });
  };
}

void TFrmCad_OrdensServico::showEvent(QShowEvent* e) {
  TFrmCad_Master::showEvent(e);
  if (FShown) return;
  FShown = true;
  RunCommand([this] { FormShow(); });
}

void TFrmCad_OrdensServico::FormShow() {
  vx::TPkDataSet* venda = FDM->FDQVenda;
  if (Editing(venda)) {
    // The client row is read again, the brand list filled and the stocks offered.
    venda->SetValueOf(QStringLiteral("CD_CLI"), venda->ValueOf(QStringLiteral("CD_CLI")));
    {
      // Refilling the list is no typing: the field keeps its brand.
      const QSignalBlocker quiet(DBComboBox2);
      DBComboBox2->clear();
      DBComboBox2->addItems(FDM->Marcas());
    }
    DBComboBox2->Refresh();
    MarcaChange();
    for (int c = 0; c < VXDBGrid2->ColumnCount(); ++c)
      if (VXDBGrid2->Column(c).FieldName == QLatin1String("CD_EST")) {
        QStringList pick;
        for (const QString& code : FDM->Estoques()) pick << code + QLatin1Char(';') + QString::number(code.toInt());
        VXDBGrid2->Column(c).PickList = pick.join(QLatin1Char('\n'));
      }
  }
  SetControlsState(true);
  if (FOperation == 3 && BtnConfirmar) BtnConfirmar->setText(QStringLiteral("Cancelar"));
  const int emp = venda->ValueOf(QStringLiteral("CD_EMP")).toInt();
  const int vnd = venda->ValueOf(QStringLiteral("CD_VND")).toInt();
  if (FOperation != 1 && FDM->GetMovNum(emp, vnd)) {
    // Moved payments: the order can be looked at, and items still be worked on for a pending step
    // of an order not delivered yet.
    const bool itens = FDM->Transicao != trNenhuma &&
                       FDM->FDQOrdem->ValueOf(QStringLiteral("TF_ENT")).toString().trimmed() != QLatin1String("S");
    for (QWidget* page : {TabSheet1, TsAprovacao, TsServicos, TsEntrega})
      if (!(itens && page == TsServicos)) DesabilitaPagina(page);
    Trava(QStringLiteral(" [Não é possível realizar alterações devido haver movimentações nos numerários]"));
  }
}

// The page's controls (not its captions and lines) take no input.
void TFrmCad_OrdensServico::DesabilitaPagina(QWidget* page) {
  for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!qobject_cast<QLabel*>(w) && w->metaObject() != &QFrame::staticMetaObject) w->setEnabled(false);
}

// The tool bar keeps only "Fechar"; the caption says why.
void TFrmCad_OrdensServico::Trava(const QString& nota) {
  FTravada = true;
  if (BtnCancelar) BtnCancelar->setText(QStringLiteral("Fechar"));
  if (BtnConfirmar)
    for (QAction* a : TBButtons->actions())
      if (TBButtons->widgetForAction(a) == BtnConfirmar) a->setVisible(false);
  setWindowTitle(Module->Description() + nota);
  ReposBars();
  update();
}

void TFrmCad_OrdensServico::SetControlsState(bool focus) {
  if (FAjustando) return;
  FAjustando = true;
  const bool externa = DBComboBox1->currentText() == QLatin1String("ATENDIMENTO EXTERNO");
  const QString sit = DBComboBox5->currentText();
  auto visible = [this](QWidget* page, bool v) { SetTabVisible(page, v); };
  visible(TsEntrega, false);
  TsAprovacao->setWindowTitle(QStringLiteral("Diagnóstico/Aprovação"));
  Label14->setVisible(externa);
  DBEdit11->setVisible(externa);
  int tab = -1;
  QWidget* foco = nullptr;
  if (sit == QLatin1String("ABERTO")) {
    visible(TsServicos, externa);
    visible(TsAprovacao, false);
    LbEntrada->setText(externa ? QStringLiteral("Data e Hora Atendimento:") : QStringLiteral("Data e Hora Entrada:"));
    tab = 0;
  } else if (sit == QStringLiteral("AGUARDANDO APROVAÇÃO")) {
    TsAprovacao->setWindowTitle(QStringLiteral("Diagnóstico"));
    visible(TsAprovacao, true);
    visible(TsServicos, true);
    for (QWidget* w : BlocoAprovacao) w->hide();
    tab = 1;
    foco = DBMemo3;
  } else if (sit == QLatin1String("APROVADO") || sit == QStringLiteral("NÃO APROVADO")) {
    if (sit == QStringLiteral("NÃO APROVADO")) visible(TsEntrega, true);
    Label15->setText(QStringLiteral("Serviço Aprovado"));
    Label15->setStyleSheet(QStringLiteral("color: #008000"));
    visible(TsAprovacao, true);
    visible(TsServicos, true);
    for (QWidget* w : BlocoAprovacao) w->show();
    tab = FDM->Transicao == trNenhuma ? 2 : 1;
    foco = DBMemo4;
  } else if (sit == QStringLiteral("CONCLUÍDO") || sit == QLatin1String("AGUARDANDO RMA") ||
             sit == QStringLiteral("AGUARDANDO PEÇA")) {
    visible(TsAprovacao, !externa);
    visible(TsServicos, true);
    for (QWidget* w : BlocoAprovacao) w->show();
    tab = externa ? 1 : 2;
  }
  const bool entregue = DBComboBox6->currentText() == QLatin1String("SIM");
  bool forcar = false;
  if (entregue && !externa) {
    visible(TsEntrega, true);
    const bool entregando = FDM->Transicao == trEntregar;
    tab = entregando ? 3 : 0;
    for (QWidget* w : DadosEntrega) w->setEnabled(entregando);
    forcar = true;
  }
  const bool naoAprovado = DBComboBox5->currentIndex() == 3;
  Image1->setPixmap(FSimbolos[naoAprovado ? 1 : 0].pixmap(32, 32));
  if (naoAprovado) {
    Label15->setText(QStringLiteral("Serviço Não Aprovado"));
    Label15->setStyleSheet(QStringLiteral("color: #ff0000"));
  }
  Label21->setEnabled(!externa);
  DBComboBox5->setEnabled(!externa && !FTravada);
  Label27->setVisible(!externa);
  DBComboBox6->setVisible(!externa);
  for (QWidget* w : Terceirizacao) w->setEnabled(!FTravada);
  DBComboBox6->setEnabled(!FTravada && (sit == QLatin1String("APROVADO") || sit == QStringLiteral("NÃO APROVADO")));
  RecreateTabs(focus || forcar ? tab : -1);
  if (focus && foco && foco->isVisible()) foco->setFocus();
  FAjustando = false;
}

void TFrmCad_OrdensServico::ComboChange() {
  if (FAjustando || !FShown) return;
  SetControlsState(false);
}

// The model list follows the brand typed.
void TFrmCad_OrdensServico::MarcaChange() {
  if (FAjustando) return;
  {
    const QSignalBlocker quiet(DBComboBox3);
    DBComboBox3->clear();
    DBComboBox3->addItems(FDM->Modelos(DBComboBox2->currentText()));
  }
  DBComboBox3->Refresh();
}

void TFrmCad_OrdensServico::ReloadRecord() {
  TFrmCad_Master::ReloadRecord();
  FormShow();
}

void TFrmCad_OrdensServico::OnStatusChanged() {
  if (FTravada || !FDM->FDQVenda->Active()) return;
  vx::TPkDataSet* venda = FDM->FDQVenda;
  vx::TPkDataSet* ordem = FDM->FDQOrdem;
  const int emp = venda->ValueOf(QStringLiteral("CD_EMP")).toInt();
  const int vnd = venda->ValueOf(QStringLiteral("CD_VND")).toInt();
  const auto [sit, ent] = FDM->SituacaoNoBanco(emp, vnd);
  if (sit.isEmpty() && ent.isEmpty()) return;  // a new order: nothing stored to differ from
  // Compared with the order as it was read (the window's own pending step is no change).
  pk::data::DataSet& o = ordem->DataSet();
  const int row = o.recNo();
  const QString readSit = o.valueAt(row, o.fieldIndex(QStringLiteral("TP_SIT"))).toString().trimmed();
  const QString readEnt = o.valueAt(row, o.fieldIndex(QStringLiteral("TF_ENT"))).toString().trimmed();
  if (sit == readSit && ent == readEnt) return;
  FDM->FOnStatusChanged = nullptr;
  // What was typed is dropped: the order is shown as it now is, and can only be closed.
  venda->Cancel();
  venda->OpenWithKeys({QStringLiteral("CD_EMP"), QStringLiteral("CD_VND")}, {emp, vnd});
  FTravada = true;
  SetControlsState(false);
  for (QWidget* page : {TabSheet1, TsAprovacao, TsServicos, TsEntrega}) DesabilitaPagina(page);
  Trava(QStringLiteral(" [A situação da OS mudou. Favor fechar e abrir novamente essa janela]"));
  repaint();
}

void TFrmCad_OrdensServico::PesquisaCliente(const QString& start) {
  vx::TModuleInterface* registry = Module->ModuleInterface();
  vx::TResearchModule* seek = registry ? registry->ResearchByName(QStringLiteral("custseek")) : nullptr;
  if (!seek) throw vx::Exception(QStringLiteral("O módulo de pesquisa \"custseek\" não está disponível."));
  int count = 0;
  vx::TResultArray results;
  if (seek->Research(this, Module, start, count, results) && !results.isEmpty())
    FDM->FDQVenda->SetValueOf(QStringLiteral("CD_CLI"), results.first().toInt());
}

void TFrmCad_OrdensServico::PesquisaProduto(const QString& start) {
  vx::TModuleInterface* registry = Module->ModuleInterface();
  vx::TResearchModule* seek = registry ? registry->ResearchByName(QStringLiteral("goodseek")) : nullptr;
  if (!seek) throw vx::Exception(QStringLiteral("O módulo de pesquisa \"goodseek\" não está disponível."));
  vx::TPkDataSet* itens = FDM->FQ_Itens;
  int count = 0;
  vx::TResultArray results;
  if (!seek->Research(this, Module, start, count, results) || results.isEmpty()) {
    if (itens->State() == TDataSetState::dsInsert) itens->Cancel();
    return;
  }
  if (!Editing(itens)) {
    if (itens->IsEmpty()) itens->Append();
    else itens->Edit();
  }
  itens->SetValueOf(QStringLiteral("CD_PRD"), results.first().toInt());
  itens->Post();
}

void TFrmCad_OrdensServico::NovoItem() {
  if (VXDBGrid2->ReadOnly() || !TsServicos->isEnabled()) return;
  FDM->FQ_Itens->Append();
  PesquisaProduto(QString());
}

void TFrmCad_OrdensServico::ExcluiItem() {
  vx::TPkDataSet* itens = FDM->FQ_Itens;
  if (VXDBGrid2->ReadOnly() || !TsServicos->isEnabled() || itens->IsEmpty()) return;
  if (!shared::Confirm(this, QStringLiteral("Excluir o item selecionado?"))) return;
  itens->Delete();
}

// Entering a date edit by Tab puts the caret at its start with nothing selected, so the date typed
// there fills it from its day. A click follows the rule of every date field (the whole date taken,
// the arrows moving between its parts): with the caret put at the start after it, the month or the
// year typed where it was clicked went into the day. The window sees every event of the application
// (its key preview): any other edit, a value edit of its own or a field of another window, keeps what
// taking the focus gives it.
bool TFrmCad_OrdensServico::eventFilter(QObject* watched, QEvent* e) {
  const auto byTab = [e] {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
  };
  if (e->type() == QEvent::FocusIn && FDatas.contains(watched) && byTab())
    if (auto* edit = qobject_cast<vx::TDBEdit*>(watched))
      QTimer::singleShot(0, edit, [edit] {
        edit->deselect();
        edit->setCursorPosition(0);
      });
  return TFrmCad_Master::eventFilter(watched, e);
}

bool TFrmCad_OrdensServico::FormKeyDown(QKeyEvent* e) {
  QWidget* focus = QApplication::focusWidget();
  if (e->key() == Qt::Key_F3 && focus == EdtCliente && !EdtCliente->isReadOnly()) {
    RunCommand([this] { PesquisaCliente(QString()); });
    return true;
  }
  if (focus == VXDBGrid2 || (focus && VXDBGrid2->isAncestorOf(focus))) {
    if (e->key() == Qt::Key_F3) {
      RunCommand([this] { PesquisaProduto(QString()); });
      return true;
    }
    if (e->key() == Qt::Key_Insert) {
      RunCommand([this] { NovoItem(); });
      return true;
    }
    if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
      RunCommand([this] { ExcluiItem(); });
      return true;
    }
  }
  return TFrmCad_Master::FormKeyDown(e);
}

bool TFrmCad_OrdensServico::FormKeyPress(QKeyEvent* e) {
  // A letter or a blank typed into the client code starts the client lookup with it.
  const QString t = e->text();
  if (QApplication::focusWidget() == EdtCliente && !EdtCliente->isReadOnly() && t.size() == 1 &&
      ((t[0] >= QLatin1Char('A') && t[0] <= QLatin1Char('Z')) || (t[0] >= QLatin1Char('a') && t[0] <= QLatin1Char('z')) ||
       t[0] == QLatin1Char(' '))) {
    RunCommand([this, t] { PesquisaCliente(t.trimmed().isEmpty() ? QString() : t); });
    return true;
  }
  return TFrmCad_Master::FormKeyPress(e);
}

void TFrmCad_OrdensServico::FormClose() {
  TFrmCad_Master::FormClose();
  FDM->Transicao = trNenhuma;
  if (FDM->FrmCad == this) FDM->FrmCad = nullptr;
}

}  // namespace jobcards
