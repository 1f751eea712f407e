#include "FrmPrincipal.h"

#include "pk/app.h"

#include "FrmCertificado.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Campos.h"
#include "Codigos.h"
#include "FrmAguarda.h"
#include "FrmItens.h"
#include "FrmPesquisa.h"
#include "LancarNota.h"
#include "Retorno.h"
#include "Rotinas.h"
#include "pk/process.h"
#include "shared/Funcoes.h"
#include "vx/PkDataSet.h"
#include "vx/VXDBGrid.h"
#include "vx/TypedInput.h"

namespace taxslip {

using pk::data::DataSet;

namespace {

// A whole decimal argument; anything else is the conversion error the user sees.
int Inteiro(const QString& texto) {
  bool ok = false;
  const int v = texto.toInt(&ok);
  if (!ok) throw std::invalid_argument(("'" + texto + "' is not a valid integer value").toStdString());
  return v;
}

QString Aspas(const QVariant& v) { return QStringLiteral("\"%1\"").arg(v.toLongLong()); }

// The code columns of the deduction grid are picked from their words.
class TDelegateCodigo : public QStyledItemDelegate {
 public:
  TDelegateCodigo(vx::TVXDBGrid* grade, vx::TPkDataSet* ds, QString campo, const TMapaCodigos* mapa)
      : QStyledItemDelegate(grade), FGrade(grade), FDs(ds), FCampo(std::move(campo)), FMapa(mapa) {}
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    FGrade->itemDelegate()->paint(p, o, i);
  }
  QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* c = new QComboBox(pai);
    c->addItems(FMapa->Palavras());
    return c;
  }
  void setEditorData(QWidget* editor, const QModelIndex& i) const override {
    auto* c = static_cast<QComboBox*>(editor);
    c->setCurrentIndex(c->findText(FMapa->Palavra(i.model()->data(i, Qt::EditRole).toString())));
  }
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& i) const override {
    FDs->SetRecNo(i.row() + 1);
    FDs->SetValueOf(FCampo, FMapa->Codigo(static_cast<QComboBox*>(editor)->currentText()));
  }

 private:
  vx::TVXDBGrid* FGrade;
  vx::TPkDataSet* FDs;
  QString FCampo;
  const TMapaCodigos* FMapa;
};

}  // namespace

TFrmPrincipal::TFrmPrincipal(QStringList argumentos, TOpcoesPrograma opcoes, QWidget* parent)
    : QWidget(parent), FArgs(std::move(argumentos)), FOpcoes(std::move(opcoes)) {
  FPasta = FOpcoes.pastaPrograma.isEmpty() ? QString::fromStdString(pk::os::programDir()) : FOpcoes.pastaPrograma;
  setWindowTitle(QStringLiteral("Emissor de Nota Fiscal de Serviço"));
  setFixedSize(800, 600);
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
}

TFrmPrincipal::~TFrmPrincipal() {
  qApp->removeEventFilter(this);
  for (vx::TVXDBGrid* g : {FGradeItens, FGradeDeducoes, FGradeCondPag})
    if (g) g->SetDataSet(nullptr);
  qDeleteAll(FCampos);  // the controls before the data module they are bound to
  FCampos.clear();
  delete FPaginas;
  FPaginas = nullptr;
  FGradeItens = FGradeDeducoes = FGradeCondPag = nullptr;
  FDM.reset();
}

// ------------------------------------------------------------------------------------------------ start

void TFrmPrincipal::FormCreate() {
  FClose = false;
  auto arg = [this](int i) { return i < FArgs.size() ? FArgs[i] : QString(); };
  // Blanks and control characters around the origin type are not part of it.
  QString tipo = arg(2);
  while (!tipo.isEmpty() && tipo.front().unicode() <= 32) tipo.remove(0, 1);
  while (!tipo.isEmpty() && tipo.back().unicode() <= 32) tipo.chop(1);
  TipoOrigem = tipo;
  CodEmpresa = Inteiro(arg(3));
  CodOrigem = Inteiro(arg(4));
  CaminhoApp = arg(0);

  FDM = FOpcoes.criarDM ? FOpcoes.criarDM() : std::make_unique<TDM1>(FPasta);
  FDM->AbrirParametros(CodEmpresa);
  if (FDM->FDQParamNFSe().isEmpty())
    throw std::runtime_error("Não há parâmetros da NFSe configurados para emissão. Entre em contato com o suporte.");
  if (FDM->FDQProvedores().isEmpty())
    throw std::runtime_error("Provedor não selecionado ou não configurado. Entre em contato com o suporte.");
  CodNotaServico = FDM->CodigoNotaDaOrigem(CodEmpresa, CodOrigem, TipoOrigem);
  QString aviso;
  if (CodNotaServico != 0) FDM->AbrirNota(CodEmpresa, CodNotaServico);
  else CodNotaServico = LancarNota(*FDM, TipoOrigem, CodEmpresa, CodOrigem, &aviso);

  Montar();
  GuardarComoMontada();
  FLbOrigem->setText(TipoOrigem == QLatin1String("O")   ? QStringLiteral("Ordem Serviço:")
                     : TipoOrigem == QLatin1String("C") ? QStringLiteral("Conta a Receber:")
                     : TipoOrigem == QLatin1String("F") ? QStringLiteral("Fatura Recebida:")
                                                        : QStringLiteral("Manual:"));
  FEdtOrigem->setText(QString::number(CodOrigem));
  AbrirNaNota();
  qApp->installEventFilter(this);
  if (!aviso.isEmpty()) {
    // Told over the window on the note, before anything can be saved or emitted; read with the arrow,
    // not the start's wait cursor.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    QMessageBox::warning(this, QStringLiteral("Aviso"), aviso);
    QApplication::restoreOverrideCursor();
  }
}

// The window on the note it holds: read-only once issued or cancelled, the rest by the note and the
// platform's switches.
void TFrmPrincipal::AbrirNaNota() {
  const QString st = FDM->StatusNota();
  if (st == QLatin1String("C") || st == QLatin1String("E")) SetReadOnly();
  AjustaLayout();
}

void TFrmPrincipal::ReabrirNota(bool comParametros) {
  if (FTrabalhando > 0) throw std::logic_error("ReabrirNota while a worker runs");
  if (comParametros) FDM->AbrirParametros(CodEmpresa);
  FDM->AbrirNota(CodEmpresa, CodNotaServico);
  VoltarComoMontada();
  AbrirNaNota();
}

void TFrmPrincipal::GuardarComoMontada() {
  TComoMontada& m = FComoMontada;
  // (A control's own switch, not what its page makes of it.)
  const auto ligado = [](const QWidget* w) { return !w->testAttribute(Qt::WA_Disabled); };
  for (TCampo* c : std::as_const(FCampos)) m.campos.insert(c, {c->SomenteLeitura(), ligado(c->Widget())});
  for (QPushButton* b : std::as_const(FBotoes)) m.habilitados.insert(b, ligado(b));
  for (QToolButton* b : std::as_const(FPequenos)) m.habilitados.insert(b, ligado(b));
  for (vx::TVXDBGrid* g : {FGradeItens, FGradeDeducoes, FGradeCondPag}) m.grades.insert(g, {g->Options(), g->ReadOnly()});
  for (QMenu* menu : {FMenuItens, FMenuDeducoes, FMenuCondPag})
    for (QAction* a : menu->actions()) m.acoes.insert(a, a->isEnabled());
  for (int i = 0; i < FPaginas->count(); ++i) m.paginas.append({FPaginas->isTabVisible(i), FPaginas->isTabEnabled(i)});
}

void TFrmPrincipal::VoltarComoMontada() {
  const TComoMontada& m = FComoMontada;
  ReadOnly = false;
  for (auto i = m.campos.cbegin(); i != m.campos.cend(); ++i) {
    i.key()->SetSomenteLeitura(i.value().first);
    i.key()->Widget()->setEnabled(i.value().second);
  }
  for (auto i = m.habilitados.cbegin(); i != m.habilitados.cend(); ++i) i.key()->setEnabled(i.value());
  for (auto i = m.grades.cbegin(); i != m.grades.cend(); ++i) {
    i.key()->SetOptions(i.value().first);
    i.key()->SetReadOnly(i.value().second);
  }
  for (auto i = m.acoes.cbegin(); i != m.acoes.cend(); ++i) i.key()->setEnabled(i.value());
  for (int i = 0; i < m.paginas.size(); ++i) {
    FPaginas->setTabVisible(i, m.paginas[i].first);
    FPaginas->setTabEnabled(i, m.paginas[i].second);
  }
}

// ------------------------------------------------------------------------------------------------ layout

void TFrmPrincipal::Montar() {
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(6, 6, 6, 6);
  v->addLayout(MontarComandos());
  FPaginas = new QTabWidget(this);
  v->addWidget(FPaginas, 1);
  MontarDados();
  MontarStatus();
  MontarServico();
  MontarItens();
  MontarTotais();
  MontarConfiguracoes();
  MontarCargaTributaria();
  MontarTributosFederais();
  MontarSubstituicao();
  MontarObra();
  MontarIntermediario();
  MontarDeducao();
  MontarCondicaoPagamento();
  MontarCancelamento();
}

// Top panel: icon and title on the left, the commands on the right.
QHBoxLayout* TFrmPrincipal::MontarComandos() {
  auto* topo = new QHBoxLayout();
  auto* icone = new QLabel(this);
  icone->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
  topo->addWidget(icone);
  auto* titulo = new QLabel(QStringLiteral("Emissor de NFS-e"), this);
  QFont ft = titulo->font();
  ft.setPointSize(14);
  ft.setBold(true);
  titulo->setFont(ft);
  // The title is never cut: the commands beside it make the window wider instead.
  titulo->setMinimumWidth(titulo->sizeHint().width());
  topo->addWidget(titulo);
  topo->addStretch();
  const std::pair<const char*, std::function<void()>> botoes[] = {
      {"Certificado", [this] { BtnCertificadoClick(); }},
      {"Substituir", [this] { BtnSubstituirClick(); }}, {"Cancelar", [this] { BtnCancelarClick(); }},
      {"Imprimir", [this] { BtnImprimirClick(); }},     {"Emitir", [this] { BtnEmitirClick(); }},
      {"Gravar", [this] { BtnGravarClick(); }},         {"Fechar", [this] { BtnFecharClick(); }}};
  for (const auto& [nome, acao] : botoes) {
    auto* b = new QPushButton(QString::fromUtf8(nome), this);
    b->setMinimumHeight(32);
    // As wide as the caption needs, so that seven commands and the title fit the fixed window.
    b->setFixedWidth(std::max(b->fontMetrics().horizontalAdvance(b->text()) + 24, 64));
    FBotoes.insert(QString::fromUtf8(nome), b);
    connect(b, &QPushButton::clicked, this, [this, acao] { Executar(acao); });
    topo->addWidget(b);
  }
  return topo;
}

// ---- what every page is made of

TFrmPrincipal::TPagina TFrmPrincipal::NovaPagina(const QString& titulo) {
  auto* w = new QWidget(FPaginas);
  auto* g = new QGridLayout(w);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  FPaginas->addTab(w, titulo);
  return TPagina{w, g};
}

void TFrmPrincipal::Colocar(TPagina& p, const QString& rotulo, QWidget* controle, bool larga) {
  if (larga && p.coluna != 0) {
    p.coluna = 0;
    ++p.linha;
  }
  p.g->addWidget(new QLabel(rotulo, p.w), p.linha, p.coluna * 2);
  p.g->addWidget(controle, p.linha, p.coluna * 2 + 1, 1, larga ? 3 : 1);
  if (larga || ++p.coluna == 2) {
    p.coluna = 0;
    ++p.linha;
  }
}

QWidget* TFrmPrincipal::Registrar(TCampo* c) {
  FCampos.insert(c->Campo(), c);
  return c->Widget();
}

void TFrmPrincipal::ColocarEdit(TPagina& p, const QString& rotulo, const char* coluna, bool leitura, QWidget* extra) {
  auto* e = new TEditCampo(FDM->Nota(), QLatin1String(coluna), p.w);
  e->SetSomenteLeitura(leitura);
  e->SetRotulo(rotulo);
  Registrar(e);
  if (!extra) return Colocar(p, rotulo, e);
  auto* caixa = new QWidget(p.w);
  auto* h = new QHBoxLayout(caixa);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(e, 1);
  h->addWidget(extra);
  Colocar(p, rotulo, caixa);
}

void TFrmPrincipal::ColocarCombo(TPagina& p, const QString& rotulo, const char* coluna, QStringList palavras) {
  if (palavras.isEmpty())
    if (const TMapaCodigos* m = MapaDaColuna(QStringLiteral("NOTA"), QLatin1String(coluna))) palavras = m->Palavras();
  auto* c = new TComboCampo(FDM->Nota(), QLatin1String(coluna), palavras, p.w);
  c->SetRotulo(rotulo);
  Colocar(p, rotulo, Registrar(c));
}

void TFrmPrincipal::ColocarMemo(TPagina& p, const QString& rotulo, const char* coluna, bool leitura) {
  auto* m = new TMemoCampo(FDM->Nota(), QLatin1String(coluna), p.w);
  m->SetSomenteLeitura(leitura);
  m->SetRotulo(rotulo);
  m->setMaximumHeight(70);
  Colocar(p, rotulo, Registrar(m), true);
}

QToolButton* TFrmPrincipal::Reticencias(QWidget* pai, const QString& nome, std::function<void()> acao) {
  auto* b = new QToolButton(pai);
  b->setText(QStringLiteral("..."));
  FPequenos.insert(nome, b);
  connect(b, &QToolButton::clicked, this, [this, acao] { Executar(acao); });
  return b;
}

vx::TVXDBGrid* TFrmPrincipal::NovaGrade(QWidget* pai, vx::TPkDataSet* ds, vx::TGridOptions opcoes,
                                        std::initializer_list<TColunaGrade> colunas) {
  auto* grade = new vx::TVXDBGrid(pai);
  grade->SetOptions(opcoes);
  grade->SetDataSet(ds);
  for (const TColunaGrade& c : colunas) {
    const int i = ds->FindField(QLatin1String(c.campo));
    grade->AddColumn(QLatin1String(c.campo), i >= 0 ? ds->Field(i).Label() : QLatin1String(c.campo), c.largura)
        .Alignment = c.alinhamento;
  }
  grade->ColumnsChanged();
  return grade;
}

QMenu* TFrmPrincipal::MenuDaGrade(vx::TVXDBGrid* grade, std::initializer_list<TAcaoMenu> acoes) {
  auto* menu = new QMenu(this);
  for (const TAcaoMenu& a : acoes) {
    const std::function<void()> acao = a.acao;
    menu->addAction(QString::fromUtf8(a.rotulo), this, [this, acao] { Executar(acao); });
  }
  grade->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grade, &QWidget::customContextMenuRequested, this,
          [menu, grade](const QPoint& p) { menu->popup(grade->viewport()->mapToGlobal(p)); });
  return menu;
}

// ---- the pages, in the order of the tabs

void TFrmPrincipal::MontarDados() {
  vx::TPkDataSet* nota = FDM->Nota();
  TPagina dados = NovaPagina(QStringLiteral("Dados"));
  ColocarEdit(dados, QStringLiteral("Código Nota:"), "CD_NOT", true);
  FLbOrigem = new QLabel(QStringLiteral("Manual:"), dados.w);
  FEdtOrigem = new QLineEdit(dados.w);
  FEdtOrigem->setReadOnly(true);
  dados.g->addWidget(FLbOrigem, dados.linha, 2);
  dados.g->addWidget(FEdtOrigem, dados.linha, 3);
  dados.coluna = 0;
  ++dados.linha;
  ColocarEdit(dados, QStringLiteral("Número RPS:"), "NR_RPS");
  ColocarEdit(dados, QStringLiteral("Número Nota:"), "NR_NOT", true);
  ColocarEdit(dados, QStringLiteral("Série:"), "TP_SER");
  ColocarEdit(dados, QStringLiteral("Série Prestação:"), "TP_SER_PRE");
  ColocarEdit(dados, QStringLiteral("cNFSe:"), "CD_CLI", true);
  ColocarEdit(dados, QStringLiteral("Modelo:"), "NR_MOD");
  ColocarEdit(dados, QStringLiteral("Data/Hora Emissão:"), "DH_EMI");
  ColocarEdit(dados, QStringLiteral("Data Competência:"), "DT_CPT");
  ColocarEdit(dados, QStringLiteral("Data Vencimento:"), "DT_VNC");
  ColocarEdit(dados, QStringLiteral("Data Pagamento:"), "DT_PAG");
  ColocarCombo(dados, QStringLiteral("Tipo Pagamento:"), "TP_PAG");

  // The taker, in a group of its own below.
  auto* grupo = new QGroupBox(QStringLiteral("Tomador"), dados.w);
  auto* gg = new QGridLayout(grupo);
  TPagina t{grupo, gg};
  gg->setColumnStretch(1, 1);
  gg->setColumnStretch(3, 1);
  auto* cliente = new TEditCampo(nota, QStringLiteral("CD_TOM"), grupo);
  cliente->SetMaiusculas(true);
  cliente->SetRotulo(QStringLiteral("Cliente"));
  Registrar(cliente);
  auto* caixa = new QWidget(grupo);
  auto* h = new QHBoxLayout(caixa);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(cliente);
  h->addWidget(Reticencias(caixa, QStringLiteral("BtnCliente"), [this] { BtnClienteClick(); }));
  auto* nome = new TEditCampo(nota, QStringLiteral("NM_CLI"), grupo);
  nome->SetSomenteLeitura(true);
  Registrar(nome);
  h->addWidget(nome, 2);
  Colocar(t, QStringLiteral("Cliente:"), caixa, true);
  ColocarEdit(t, QStringLiteral("CPF/CNPJ:"), "NR_CPF_CLI", true);
  ColocarEdit(t, QStringLiteral("Inscrição Estadual:"), "NR_IDE_CLI", true);
  ColocarEdit(t, QStringLiteral("Inscrição Municipal:"), "NR_INS_MUN_CLI", true);
  ColocarCombo(t, QStringLiteral("Atualizar Tomador:"), "TF_ATU_TOM", MapaSimNao().Palavras());
  ColocarCombo(t, QStringLiteral("Tipo NIF:"), "TP_NIF_TOM");
  ColocarEdit(t, QStringLiteral("Número NIF:"), "NR_NIF_TOM");
  ColocarEdit(t, QStringLiteral("CEP:"), "NR_CEP_CLI", true);
  ColocarEdit(t, QStringLiteral("UF:"), "NM_EST_CLI", true);
  ColocarEdit(t, QStringLiteral("Cidade:"), "NM_CID_CLI", true);
  ColocarEdit(t, QStringLiteral("Bairro:"), "NM_BAI_CLI", true);
  ColocarEdit(t, QStringLiteral("Rua:"), "NM_RUA_CLI", true);
  ColocarEdit(t, QStringLiteral("Número:"), "NR_CSA_CLI", true);
  ColocarEdit(t, QStringLiteral("Complemento:"), "NM_CPL_CLI", true);
  ColocarEdit(t, QStringLiteral("Telefone:"), "NR_TEL_CLI", true);
  ColocarEdit(t, QStringLiteral("Fax/Celular:"), "NR_FAX_CLI", true);
  ColocarEdit(t, QStringLiteral("Email:"), "TX_EML_CLI", true);
  if (dados.coluna != 0) ++dados.linha;
  dados.g->addWidget(grupo, dados.linha++, 0, 1, 4);
  dados.g->setRowStretch(dados.linha, 1);
}

void TFrmPrincipal::MontarStatus() {
  TPagina status = NovaPagina(QStringLiteral("Status Nota"));
  ColocarCombo(status, QStringLiteral("Situação:"), "TP_SIT_NOT");
  FCampos.value("TP_SIT_NOT")->SetSomenteLeitura(true);
  ColocarEdit(status, QStringLiteral("Protocolo:"), "NR_PRT_NOT", true);
  ColocarEdit(status, QStringLiteral("Chave de Acesso:"), "CD_CHV_NOT", true);
  ColocarEdit(status, QStringLiteral("Link:"), "TX_LNK_NOT", true,
              Reticencias(status.w, QStringLiteral("BtnAbrirLinkImpressao"), [this] { BtnAbrirLinkImpressaoClick(); }));
  ColocarEdit(status, QStringLiteral("Código Verificação:"), "CD_VER_NOT", true);
  auto* lista = new TMemoCampo(FDM->Nota(), QStringLiteral("TX_LST_ERR_AVS"), status.w);
  lista->SetSomenteLeitura(true);
  Colocar(status, QStringLiteral("Erros/Avisos:"), Registrar(lista), true);
  status.g->setRowStretch(status.linha - 1, 1);
}

void TFrmPrincipal::MontarServico() {
  TPagina servico = NovaPagina(QStringLiteral("Serviço"));
  ColocarEdit(servico, QStringLiteral("Código NBS:"), "CD_NBS");
  ColocarEdit(servico, QStringLiteral("Item Lista Serviço:"), "CD_ITM_LST_SRV");
  ColocarMemo(servico, QStringLiteral("Discriminação:"), "DS_SRV");
  ColocarMemo(servico, QStringLiteral("Outras Informações:"), "DS_OUT_INF");
  ColocarEdit(servico, QStringLiteral("Quantidade Diária:"), "NR_QTD_DIA");
  ColocarEdit(servico, QStringLiteral("Valor Taxa Turismo:"), "NR_VLR_TAX_TUR");
  ColocarCombo(servico, QStringLiteral("Tipo RPS:"), "TP_RPS");
  ColocarCombo(servico, QStringLiteral("Status RPS:"), "TP_STS_RPS");
  ColocarEdit(servico, QStringLiteral("Natureza de Operação:"), "CD_NAT");
  servico.g->setRowStretch(servico.linha + 1, 1);
}

void TFrmPrincipal::MontarItens() {
  TPagina itens = NovaPagina(QStringLiteral("Itens"));
  FGradeItens = NovaGrade(itens.w, FDM->Itens(),
                          vx::dgTitles | vx::dgIndicator | vx::dgColumnResize | vx::dgColLines | vx::dgRowLines |
                              vx::dgTabs | vx::dgRowSelect | vx::dgCancelOnExit,
                          {{"CD_IDX", 50},
                           {"DS_SRV", 275},
                           {"TP_UNI_SRV", 60, Qt::AlignHCenter},
                           {"NR_QTD", 80, Qt::AlignRight},
                           {"NR_VLR_UNI", 90, Qt::AlignRight},
                           {"NR_VLR_TOT", 90, Qt::AlignRight},
                           {"NR_VLR_ISS", 90, Qt::AlignRight}});
  FGradeItens->SetReadOnly(true);
  itens.g->addWidget(FGradeItens, 0, 0, 1, 4);
  FMenuItens = MenuDaGrade(FGradeItens, {{"Incluir...", [this] { IncluirItem(); }},
                                         {"Alterar...", [this] { AlterarItem(); }},
                                         {"Excluir...", [this] { ExcluirItem(); }}});
  FGradeItens->OnDblClick = [this] { Executar([this] { AlterarItem(); }); };
}

void TFrmPrincipal::MontarTotais() {
  TPagina totais = NovaPagina(QStringLiteral("Totais"));
  const std::pair<const char*, const char*> camposTotais[] = {
      {"Valor Serviços:", "NR_VLR_SRV"},           {"Valor Outras Retenções:", "NR_VLR_OUT_RET"},
      {"Valor Deduções:", "NR_VLR_DED"},            {"Desconto Condicionado:", "NR_VLR_DSC_CND"},
      {"Valor INSS:", "NR_VLR_INS"},                {"Desconto Incondicionado:", "NR_VLR_DSC_INC"},
      {"Valor IRRF:", "NR_VLR_IRF"},                {"Valor Reduções:", "NR_VLR_RED"},
      {"Valor CSLL:", "NR_VLR_CSL"},                {"Valor ISS ST:", "NR_VLR_ISS_SUB"},
      {"Alíquota PIS:", "NR_ALQ_PIS"},              {"Base de Cálculo:", "NR_VLR_BSE_CLC"},
      {"Valor PIS:", "NR_VLR_PIS"},                 {"Alíquota ISS:", "NR_ALQ_ISS"},
      {"Alíquota Cofins:", "NR_ALQ_COF"},           {"Valor ISS:", "NR_VLR_ISS"},
      {"Valor Cofins:", "NR_VLR_COF"},              {"Valor do Serviço Líquido:", "NR_VLR_ISS_LIQ"},
      {"Valor ISS Retido:", "NR_VLR_ISS_RET"}};
  for (const auto& [r, c] : camposTotais)
    ColocarEdit(totais, QString::fromUtf8(r), c,
                QLatin1String(c) == QLatin1String("NR_VLR_RED") || QLatin1String(c) == QLatin1String("NR_VLR_ISS_SUB"));
  totais.g->setRowStretch(totais.linha + 1, 1);
}

void TFrmPrincipal::MontarConfiguracoes() {
  const QStringList simNao = MapaSimNao().Palavras();
  TPagina conf = NovaPagina(QStringLiteral("Configurações"));
  ColocarCombo(conf, QStringLiteral("Situação Tributária:"), "TP_SIT_TBA");
  ColocarCombo(conf, QStringLiteral("Regime Especial Tributação:"), "TP_REG_ESP_TRB");
  ColocarCombo(conf, QStringLiteral("Tributação ISSQN:"), "TP_TRB_ISQ");
  ColocarCombo(conf, QStringLiteral("Tributação ISSQN Retida:"), "TP_RET_TRB_ISQ");
  ColocarCombo(conf, QStringLiteral("Tipo Imunidade:"), "TP_IMN");
  ColocarCombo(conf, QStringLiteral("Responsável pela Retenção:"), "TP_RSP_RET");
  ColocarCombo(conf, QStringLiteral("Indicação Total Tributado:"), "TF_TOT_TRB", simNao);
  ColocarEdit(conf, QStringLiteral("Perc. Total Trib. Simples Nacional:"), "NR_PCT_TRB_SMP_NAC");
  ColocarCombo(conf, QStringLiteral("Transação:"), "TF_TRA", simNao);
  ColocarEdit(conf, QStringLiteral("Tipo Recolhimento:"), "TP_REC");
  ColocarCombo(conf, QStringLiteral("Optante Simples Nacional:"), "TF_OSN", simNao);
  ColocarCombo(conf, QStringLiteral("Tipo Optante Simples Nacional:"), "TP_OSN");
  ColocarCombo(conf, QStringLiteral("Tipo Situação Tributação:"), "TP_SIT_TRB");
  ColocarCombo(conf, QStringLiteral("Incentivo Cultural:"), "TF_INC_CUL", simNao);
  ColocarCombo(conf, QStringLiteral("Tipo Lançamento:"), "TP_LNC");
  ColocarEdit(conf, QStringLiteral("Código CFPS:"), "CD_CFP");
  ColocarCombo(conf, QStringLiteral("Tipo da Tributação:"), "TP_TRB");
  ColocarCombo(conf, QStringLiteral("Exigibilidade ISS:"), "TP_EXG_ISS");
  ColocarEdit(conf, QStringLiteral("Código Pais Result:"), "CD_PAI_RES");
  ColocarCombo(conf, QStringLiteral("Retido CSLL:"), "TF_RET_CSL", simNao);
  ColocarEdit(conf, QStringLiteral("Alíquota CSLL:"), "NR_ALQ_CSL");
  ColocarCombo(conf, QStringLiteral("Retido INSS:"), "TF_RET_INS", simNao);
  ColocarEdit(conf, QStringLiteral("Alíquota INSS:"), "NR_ALQ_INS");
  ColocarCombo(conf, QStringLiteral("Retido IRF:"), "TF_RET_IRF", simNao);
  ColocarEdit(conf, QStringLiteral("Alíquota IR:"), "NR_ALQ_IRF");
  ColocarCombo(conf, QStringLiteral("Retido PIS:"), "TF_RET_PIS", simNao);
  ColocarCombo(conf, QStringLiteral("Retido Cofins:"), "TF_RET_COF", simNao);
  ColocarEdit(conf, QStringLiteral("Cód. Tributação Municipio:"), "CD_TRB_MUN");
  ColocarEdit(conf, QStringLiteral("Código CNAE:"), "CD_CNA");
  ColocarEdit(conf, QStringLiteral("Código Situação:"), "CD_SIT_NFS");
  conf.g->setRowStretch(conf.linha + 1, 1);
}

void TFrmPrincipal::MontarCargaTributaria() {
  TPagina carga = NovaPagina(QStringLiteral("Carga Tributária"));
  const std::tuple<const char*, const char*, const char*> cargas[] = {
      {"Carga Tributária", "NR_PCT_CRG_TRB", "NR_VLR_CRG_TRB"},
      {"Carga Tributária Municipal", "NR_PCT_CRG_TRB_MUN", "NR_VLR_CRG_TRB_MUN"},
      {"Carga Tributária Estadual", "NR_PCT_CRG_TRB_EST", "NR_VLR_CRG_TRB_EST"}};
  for (const auto& [t, pct, vlr] : cargas) {
    auto* grupo = new QGroupBox(QString::fromUtf8(t), carga.w);
    auto* gg = new QGridLayout(grupo);
    TPagina g{grupo, gg};
    ColocarEdit(g, QStringLiteral("Percentual:"), pct);
    ColocarEdit(g, QStringLiteral("Valor:"), vlr);
    carga.g->addWidget(grupo, carga.linha++, 0, 1, 4);
  }
  carga.g->setRowStretch(carga.linha, 1);
}

void TFrmPrincipal::MontarTributosFederais() {
  TPagina fed = NovaPagina(QStringLiteral("Tributos Federais"));
  ColocarCombo(fed, QStringLiteral("CST:"), "TP_TRB_FED_CST");
  ColocarEdit(fed, QStringLiteral("Base Cálculo PIS/Cofins:"), "NR_TRB_FED_BSE_PIS_COF");
  ColocarEdit(fed, QStringLiteral("Alíquota PIS:"), "NR_TRB_FED_ALQ_PIS");
  ColocarEdit(fed, QStringLiteral("Valor PIS:"), "NR_TRB_FED_VLR_PIS");
  ColocarEdit(fed, QStringLiteral("Alíquota Cofins:"), "NR_TRB_FED_ALQ_COF");
  ColocarEdit(fed, QStringLiteral("Valor Cofins:"), "NR_TRB_FED_VLR_COF");
  ColocarCombo(fed, QStringLiteral("Tipo Retenção PIS/Cofins:"), "TP_TRB_FED_RET_PIS_COF");
  ColocarEdit(fed, QStringLiteral("Total Tributos Federais:"), "NR_TOT_TRB_FED");
  ColocarEdit(fed, QStringLiteral("Total Tributos Estadual:"), "NR_TOT_TRB_EST");
  ColocarEdit(fed, QStringLiteral("Total Tributos Municipal:"), "NR_TOT_TRB_MUN");
  fed.g->setRowStretch(fed.linha + 1, 1);
}

void TFrmPrincipal::MontarSubstituicao() {
  TPagina sub = NovaPagina(QStringLiteral("Substituição"));
  ColocarEdit(sub, QStringLiteral("Código Nota Substituir:"), "CD_NOT_SUB", true,
              Reticencias(sub.w, QStringLiteral("SpeedButton2"), [this] { SpeedButton2Click(); }));
  ColocarEdit(sub, QStringLiteral("Número da Nota:"), "NR_NOT_SUB");
  ColocarEdit(sub, QStringLiteral("Série:"), "TP_SER_SUB");
  ColocarCombo(sub, QStringLiteral("Tipo RPS:"), "TP_RPS_SUB");
  ColocarEdit(sub, QStringLiteral("Chave de Acesso:"), "CD_CHV_SUB", false,
              Reticencias(sub.w, QStringLiteral("SpeedButton3"), [this] { SpeedButton3Click(); }));
  ColocarEdit(sub, QStringLiteral("Número Lote:"), "NR_LOT_SUB");
  sub.g->setRowStretch(sub.linha + 1, 1);
}

void TFrmPrincipal::MontarObra() {
  TPagina obra = NovaPagina(QStringLiteral("Obra"));
  ColocarEdit(obra, QStringLiteral("Código Obra:"), "CD_OBR_CNS_CIV");
  ColocarEdit(obra, QStringLiteral("Número ART:"), "NR_ART_CNS_CIV");
  obra.g->setRowStretch(obra.linha + 1, 1);
}

void TFrmPrincipal::MontarIntermediario() {
  TPagina itm = NovaPagina(QStringLiteral("Intermediário Serviço"));
  ColocarEdit(itm, QStringLiteral("Razão Social:"), "NM_RAZ_ITM");
  ColocarEdit(itm, QStringLiteral("CPF/CNPJ:"), "NR_CPF_ITM");
  ColocarEdit(itm, QStringLiteral("Inscrição Municipal:"), "NR_INS_MUN_ITM");
  itm.g->setRowStretch(itm.linha + 1, 1);
}

void TFrmPrincipal::MontarDeducao() {
  TPagina ded = NovaPagina(QStringLiteral("Dedução"));
  ColocarCombo(ded, QStringLiteral("Dedução Materiais:"), "TF_DED", MapaSimNao().Palavras());
  vx::TPkDataSet* deducoes = FDM->Deducoes();
  FGradeDeducoes = NovaGrade(ded.w, deducoes,
                             vx::dgEditing | vx::dgTitles | vx::dgIndicator | vx::dgColumnResize | vx::dgColLines |
                                 vx::dgRowLines | vx::dgTabs | vx::dgCancelOnExit,
                             {{"CD_IDX", 60}, {"TP_DED", 200}, {"TP_VLR_DED", 120}, {"NR_VLR_DED", 100}});
  if (int i = deducoes->FindField(QStringLiteral("CD_IDX")); i >= 0) deducoes->FieldRef(i).SetReadOnly(true);
  for (const auto& [coluna, campo] : {std::pair{1, "TP_DED"}, std::pair{2, "TP_VLR_DED"}})
    FGradeDeducoes->setItemDelegateForColumn(
        coluna, new TDelegateCodigo(FGradeDeducoes, deducoes, QLatin1String(campo),
                                    MapaDaColuna(QStringLiteral("DEDUCOES"), QLatin1String(campo))));
  ded.g->addWidget(FGradeDeducoes, ded.linha + 1, 0, 1, 4);
  ded.g->setRowStretch(ded.linha + 1, 1);
  FMenuDeducoes = MenuDaGrade(FGradeDeducoes, {{"Incluir...", [this] { IncluirDeducao(); }},
                                               {"Alterar...", [this] { AlterarDeducao(); }},
                                               {"Excluir...", [this] { ExcluirDeducao(); }}});
}

void TFrmPrincipal::MontarCondicaoPagamento() {
  TPagina cp = NovaPagina(QStringLiteral("Condição Pagamento"));
  ColocarCombo(cp, QStringLiteral("Tipo Condição:"), "TP_CND_PAG");
  ColocarEdit(cp, QStringLiteral("Quant. Parcelas:"), "NR_QTD_PAR_CND_PAG");
  FGradeCondPag = NovaGrade(cp.w, FDM->CondPag(),
                            vx::dgEditing | vx::dgTitles | vx::dgIndicator | vx::dgColumnResize | vx::dgColLines |
                                vx::dgRowLines | vx::dgTabs | vx::dgCancelOnExit,
                            {{"CD_IDX", 80}, {"DT_VNC", 220}, {"NR_VLR", 180}});
  cp.g->addWidget(FGradeCondPag, cp.linha + 1, 0, 1, 4);
  cp.g->setRowStretch(cp.linha + 1, 1);
  FMenuCondPag = MenuDaGrade(FGradeCondPag, {{"Incluir...", [this] { IncluirCondPag(); }},
                                             {"Alterar...", [this] { AlterarCondPag(); }},
                                             {"Excluir..", [this] { ExcluirCondPag(); }}});
}

void TFrmPrincipal::MontarCancelamento() {
  TPagina can = NovaPagina(QStringLiteral("Cancelamento"));
  ColocarEdit(can, QStringLiteral("Código Cancelamento:"), "CD_CAN");
  ColocarEdit(can, QStringLiteral("Data/Hora:"), "DH_CAN", true);
  ColocarEdit(can, QStringLiteral("Chave de Acesso:"), "CD_CHV_CAN", false,
              Reticencias(can.w, QStringLiteral("BtnGerarChaveCan"), [this] { BtnGerarChaveCanClick(); }));
  ColocarEdit(can, QStringLiteral("Código Verificação:"), "CD_VER_CAN");
  ColocarEdit(can, QStringLiteral("Código Serviço:"), "CD_SRV_CAN");
  ColocarEdit(can, QStringLiteral("Email Tomador:"), "TX_EML_TOM_CAN");
  ColocarMemo(can, QStringLiteral("Motivo:"), "TX_MOT_CAN");
  ColocarEdit(can, QStringLiteral("Situação Cancelamento:"), "TX_SIT_WEB_SRV");
  ColocarMemo(can, QStringLiteral("Mensagem Retorno:"), "TX_MSG_CAN_WEB_SRV", true);
  can.g->setRowStretch(can.linha + 1, 1);
}

int TFrmPrincipal::Pagina(const QString& titulo) const {
  for (int i = 0; i < FPaginas->count(); ++i)
    if (FPaginas->tabText(i) == titulo) return i;
  return -1;
}

QPushButton* TFrmPrincipal::Botao(const QString& nome) const { return FBotoes.value(nome); }
QToolButton* TFrmPrincipal::BotaoPequeno(const QString& nome) const { return FPequenos.value(nome); }

// ------------------------------------------------------------------------------------------------ states

bool TFrmPrincipal::Ligado(const char* flag) const { return FDM->Provedor(QLatin1String(flag)); }
bool TFrmPrincipal::Escrevivel(const char* flag) const { return Ligado(flag) && !ReadOnly; }

void TFrmPrincipal::Habilitar(const char* coluna, bool v) {
  if (TCampo* c = FCampos.value(QLatin1String(coluna))) c->Widget()->setEnabled(v);
}

void TFrmPrincipal::AjustaLayout() {
  const QString st = FDM->StatusNota();
  const bool aberta = FDM->NotaAberta();
  FPaginas->setCurrentIndex(Pagina(QStringLiteral("Dados")));
  FBotoes["Substituir"]->setEnabled(aberta && Ligado("TF_SUB") && !ReadOnly);
  FBotoes["Cancelar"]->setEnabled(CodNotaServico != 0 && st == QLatin1String("E") && Ligado("TF_CAN"));
  FBotoes["Imprimir"]->setEnabled(st == QLatin1String("E"));
  FBotoes["Emitir"]->setEnabled(aberta && !ReadOnly);
  FBotoes["Gravar"]->setEnabled(aberta && !ReadOnly);
  FBotoes["Fechar"]->setEnabled(true);

  const bool podeCancelar = FBotoes["Cancelar"]->isEnabled();
  if (podeCancelar) {
    // An emitted note still receives its cancellation data.
    for (const char* c : {"CD_CAN", "CD_CHV_CAN", "CD_VER_CAN", "CD_SRV_CAN", "TX_EML_TOM_CAN", "TX_MOT_CAN"})
      if (TCampo* campo = FCampos.value(QLatin1String(c))) {
        campo->SetSomenteLeitura(false);
        campo->Widget()->setEnabled(true);
      }
    FPequenos["BtnGerarChaveCan"]->setEnabled(true);
    const int i = Pagina(QStringLiteral("Cancelamento"));
    FPaginas->setTabVisible(i, true);
    FPaginas->setTabEnabled(i, true);
  }
  auto mostrar = [this](const char* titulo, bool v) { FPaginas->setTabVisible(Pagina(QString::fromUtf8(titulo)), v); };
  mostrar("Itens", Ligado("TF_VAR_SRV"));
  mostrar("Carga Tributária", Ligado("TF_CRG_TRB") || Ligado("TF_CRG_TRB_MUN") || Ligado("TF_CRG_TRB_EST"));
  mostrar("Tributos Federais", Ligado("TF_TRB_FED"));
  mostrar("Substituição", FBotoes["Substituir"]->isEnabled());
  mostrar("Condição Pagamento", Ligado("TF_CND_PAG"));
  mostrar("Dedução", Ligado("TF_DED"));
  FPaginas->setTabEnabled(Pagina(QStringLiteral("Totais")), !Ligado("TF_VAR_SRV"));

  static const std::vector<std::pair<const char*, std::vector<const char*>>> regras = {
      {"TF_SER_PRE", {"TP_SER_PRE"}},
      {"TF_DAT_VNC", {"DT_VNC"}},
      {"TF_DAT_PAG", {"DT_PAG"}},
      {"TF_NIF_PES_TOM", {"TP_NIF_TOM", "NR_NIF_TOM"}},
      {"TF_MOD_NFS", {"NR_MOD"}},
      {"TF_OSN", {"TF_OSN"}},
      {"TF_TIP_OSN", {"TP_OSN"}},
      {"TF_TRA", {"TF_TRA"}},
      {"TF_REC", {"TP_REC"}},
      {"TF_SIT_TRB", {"TP_SIT_TRB"}},
      {"TF_COD_SIT_NFS", {"CD_SIT_NFS"}},
      {"TF_INC_CUL", {"TF_INC_CUL"}},
      {"TF_TIP_LNC", {"TP_LNC"}},
      {"TF_COD_CFP", {"CD_CFP"}},
      {"TF_TIP_TRB", {"TP_TRB"}},
      {"TF_EXG_ISS", {"TP_EXG_ISS"}},
      {"TF_RET_CSL", {"TF_RET_CSL", "NR_ALQ_CSL"}},
      {"TF_RET_INS", {"TF_RET_INS", "NR_ALQ_INS"}},
      {"TF_RET_IRF", {"TF_RET_IRF", "NR_ALQ_IRF"}},
      {"TF_RET_PIS", {"TF_RET_PIS"}},
      {"TF_RET_COF", {"TF_RET_COF"}},
      {"TF_COD_NBS", {"CD_NBS"}},
      {"TF_COD_ITM_LST_SRV", {"CD_ITM_LST_SRV"}},
      {"TF_DES_SRV", {"DS_SRV"}},
      {"TF_OUT_INF", {"DS_OUT_INF"}},
      {"TF_TIP_RPS", {"TP_RPS"}},
      {"TF_COD_NAT", {"CD_NAT"}},
      {"TF_STS_RPS", {"TP_STS_RPS"}},
      {"TF_CRG_TRB", {"NR_PCT_CRG_TRB", "NR_VLR_CRG_TRB"}},
      {"TF_CRG_TRB_MUN", {"NR_PCT_CRG_TRB_MUN", "NR_VLR_CRG_TRB_MUN"}},
      {"TF_CRG_TRB_EST", {"NR_PCT_CRG_TRB_EST", "NR_VLR_CRG_TRB_EST"}}};
  for (const auto& [flag, colunas] : regras)
    for (const char* c : colunas) Habilitar(c, Escrevivel(flag));
  Habilitar("NR_PCT_TRB_SMP_NAC", Ligado("TF_TIP_OSN") && Ligado("TF_PCT_TRB_SMP_NAC") && !ReadOnly);
  Habilitar("NR_QTD_DIA", Ligado("TF_QTD_DIA") && !Ligado("TF_VAR_SRV") && !ReadOnly);
  Habilitar("NR_VLR_TAX_TUR", Ligado("TF_VLR_TAX_TUR") && !Ligado("TF_VAR_SRV") && !ReadOnly);

  // The second column takes the free width, only when the others leave some: laid out before its page
  // is shown (the grid not at its size yet), it keeps its own width rather than shrink to a sliver.
  for (vx::TVXDBGrid* g : {FGradeItens, FGradeDeducoes, FGradeCondPag})
    if (g->FittedWidth(1) > 0) g->FitColumn(1);

  // Values that came from the origin are kept as they came, unless the note is a manual one.
  const bool travada = ValoresDaOrigemTravados();
  if (travada) {
    Habilitar("TP_PAG", false);
    Habilitar("CD_TOM", false);
    FPequenos["BtnCliente"]->setEnabled(false);
    for (const char* c : {"NR_VLR_SRV", "NR_VLR_ISS_LIQ", "NR_VLR_BSE_CLC", "NR_VLR_ISS", "NR_VLR_PIS", "NR_VLR_COF",
                          "NR_TRB_FED_VLR_PIS", "NR_TRB_FED_VLR_COF", "NR_TOT_TRB_FED", "NR_QTD_PAR_CND_PAG"})
      Habilitar(c, false);
  }
  // Item, deduction and instalment commands only while the note can change.
  const bool detalhes = aberta && !ReadOnly;
  for (QMenu* m : {FMenuItens, FMenuDeducoes, FMenuCondPag})
    for (QAction* a : m->actions()) a->setEnabled(detalhes);
  // A new item of such a note could never be saved: its product is one of the values locked.
  FMenuItens->actions().constFirst()->setEnabled(detalhes && !travada);
  for (vx::TVXDBGrid* g : {FGradeDeducoes, FGradeCondPag}) g->SetReadOnly(!detalhes);
}

void TFrmPrincipal::SetReadOnly() {
  ReadOnly = true;
  for (TCampo* c : FCampos) c->SetSomenteLeitura(true);
  for (vx::TVXDBGrid* g : {FGradeItens, FGradeDeducoes, FGradeCondPag}) {
    g->SetOptions(g->Options() & ~unsigned(vx::dgEditing));
    g->SetReadOnly(true);
  }
  for (QToolButton* b : FPequenos) b->setEnabled(false);
  for (QPushButton* b : FBotoes) b->setEnabled(false);
  FBotoes["Fechar"]->setEnabled(true);
  // The certificate belongs to the company, not to the note: a cancellation may need it.
  FBotoes["Certificado"]->setEnabled(true);
  FPequenos["BtnAbrirLinkImpressao"]->setEnabled(true);
}

// ------------------------------------------------------------------------------------------------ commands

void TFrmPrincipal::BtnCertificadoClick() {
  TFrmCertificado dlg(*FDM, CodEmpresa, this);
  dlg.exec();
}

void TFrmPrincipal::Executar(const std::function<void()>& comando) {
  try {
    comando();
  } catch (const std::exception& e) {
    QMessageBox::critical(this, QStringLiteral("Erro"), QString::fromUtf8(e.what()));
  }
}

bool TFrmPrincipal::Perguntar(const QString& pergunta, QMessageBox::StandardButton padrao) {
  return QMessageBox::question(this, QStringLiteral("Confirmação"), pergunta, QMessageBox::Yes | QMessageBox::No,
                               padrao) == QMessageBox::Yes;
}

bool TFrmPrincipal::ConfirmarDigitacao() {
  // What is typed reaches the note, the focused field first, a list's open cell as leaving it would:
  // a value refused is told once, its page shown and the focus put in it, to be put right.
  return vx::TakeTyped(this);
}

bool TFrmPrincipal::VerificarGravacao() {
  if (!ConfirmarDigitacao()) return false;
  if (FDM->FDQNotaServico().value("CD_TOM").toInt() == 0) throw std::runtime_error("Tomador não informado.");
  if (Ligado("TF_VAR_SRV") && FDM->FDQItens().isEmpty())
    throw std::runtime_error("Informe pelo menos um serviço antes de prosseguir.");
  return true;
}

bool TFrmPrincipal::SalvarNota() {
  try {
    FDM->SalvarNota();
  } catch (const std::exception& e) {
    QMessageBox::critical(this, QStringLiteral("Erro ao Gravar"), QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

void TFrmPrincipal::Iniciar(uNFSe::TNFSeOperation op) {
  TDadosNota dados = FDM->LerDados(CodEmpresa);
  uNFSe::TNFSe* t = uNFSe::TNFSe::Create(op, std::move(dados), this);
  ++FTrabalhando;
  connect(t, &QThread::finished, this, [this] {
    --FTrabalhando;
    Q_EMIT OperacaoTerminada();
  });
}

void TFrmPrincipal::Rodar(uNFSe::TNFSeOperation op) {
  auto* janela = new TFrmAguarda(this);
  FAguarda = janela;
  try {
    Iniciar(op);
  } catch (...) {
    FAguarda = nullptr;
    delete janela;
    throw;
  }
  janela->exec();
  FAguarda = nullptr;
  delete janela;
}

void TFrmPrincipal::BtnGravarClick() {
  if (!FBotoes["Gravar"]->isEnabled()) return;
  if (!VerificarGravacao()) return;
  if (!Perguntar(QStringLiteral("Confirma os dados?"))) return;
  if (!SalvarNota()) return;
  FClose = true;
  close();
}

void TFrmPrincipal::BtnEmitirClick() {
  if (!FBotoes["Emitir"]->isEnabled()) return;
  if (!VerificarGravacao()) return;
  if (!Perguntar(QStringLiteral("Confirma a emissão da nota?"))) return;
  // The note goes to the company's platform as it is now (a note made while the company issued on
  // another, as cities move between the national standard and their own, records the one it went to).
  const QString plataforma = FDM->FDQProvedores().value("TP_PRO").toString().trimmed();
  if (!plataforma.isEmpty() && FDM->FDQNotaServico().value("TP_PRO").toString().trimmed() != plataforma)
    FDM->Nota()->SetValueOf(QStringLiteral("TP_PRO"), plataforma);
  if (!SalvarNota()) return;
  Rodar(uNFSe::noEmitir);
}

void TFrmPrincipal::BtnCancelarClick() {
  if (!FBotoes["Cancelar"]->isEnabled()) return;
  if (!ConfirmarDigitacao()) return;
  const DataSet& n = FDM->FDQNotaServico();
  auto vazio = [&n](const char* c) { return n.value(QLatin1String(c)).toString().trimmed().isEmpty(); };
  static const std::tuple<const char*, const char*, const char*> checagens[] = {
      {"TF_CAN_CHV_NFS", "CD_CHV_CAN", "Informe a chave de acesso da nota a ser cancelada."},
      {"TF_CAN_COD_CAN", "CD_CAN", "Informe o código de cancelamento da nota a ser cancelada."},
      {"TF_CAN_MOT", "TX_MOT_CAN", "Informe o motivo do cancelamento."},
      {"TF_CAN_COD_VER", "CD_VER_CAN", "Informe o código de verificação ou chave de autenticação da nota a ser cancelada."},
      {"TF_CAN_EML_TOM", "TX_EML_TOM_CAN", "Informe o email do tomador da nota a ser cancelada."}};
  for (const auto& [flag, campo, msg] : checagens)
    if (Ligado(flag) && vazio(campo)) throw std::runtime_error(msg);
  if (!Perguntar(QStringLiteral("Confirma o cancelamento da nota ") + Aspas(n.value("NR_NOT")) + QLatin1Char('?'))) return;
  if (!SalvarNota()) return;
  Rodar(uNFSe::noCancelar);
}

void TFrmPrincipal::BtnSubstituirClick() {
  if (!FBotoes["Substituir"]->isEnabled()) return;
  if (!ConfirmarDigitacao()) return;
  const DataSet& n = FDM->FDQNotaServico();
  if (n.value("CD_NOT_SUB").toInt() == 0) throw std::runtime_error("Nota a ser substituida não informada.");
  auto vazio = [&n](const char* c) { return n.value(QLatin1String(c)).toString().trimmed().isEmpty(); };
  static const std::tuple<const char*, const char*, const char*> checagens[] = {
      {"TF_SUB_COD_CAN", "CD_CAN", "Informe o código do cancelamento para realizar a substituição da nota."},
      {"TF_SUB_MOT_CAN", "TX_MOT_CAN", "Informe o motivo do cancelamento para realizar a substituição da nota."},
      {"TF_SUB_NUM_NFS_CAN", "NR_NOT_SUB", "Informe o número da nota que será substituída/cancelada."},
      {"TF_SUB_SER_NFS_CAN", "TP_SER_SUB", "Informe a série da nota que será substituída/cancelada."},
      {"TF_SUB_NUM_LOT_CAN", "NR_LOT_SUB", "Informe o número do lote da nota que será substituída/cancelada."},
      {"TF_SUB_COD_VER_CAN", "CD_VER_CAN", "Informe o código de verificação da nota que será substituída/cancelada."},
      {"TF_SUB_CHV_NFS_CAN", "CD_CHV_CAN", "Informe a chave de acesso da nota que será substituída/cancelada."},
      {"TF_SUB_CHV_NFS", "CD_CHV_SUB", "Informe a chave de acesso da nota que substituta."}};
  for (const auto& [flag, campo, msg] : checagens)
    if (Ligado(flag) && vazio(campo)) throw std::runtime_error(msg);
  if (!Perguntar(QStringLiteral("Confirma a substituição da nota ") + Aspas(n.value("NR_NOT_SUB")) +
                 QStringLiteral(" por ") + Aspas(n.value("NR_NOT")) + QLatin1Char('?')))
    return;
  if (!SalvarNota()) return;
  Rodar(uNFSe::noSubstituir);
}

void TFrmPrincipal::BtnImprimirClick() {
  if (!FBotoes["Imprimir"]->isEnabled()) return;
  Iniciar(uNFSe::noImprimir);  // in the background: the window stays usable
}

void TFrmPrincipal::BtnFecharClick() { close(); }

void TFrmPrincipal::BtnClienteClick() {
  TFrmcustseek busca(*FDM, FPasta, this);
  if (busca.exec() != QDialog::Accepted) return;
  const int cod = busca.Valor(QStringLiteral("CD_CLI")).toInt();
  if (cod == 0) {
    QMessageBox::critical(this, QStringLiteral("Erro"),
                          QStringLiteral("Não foi encontrado o cliente para seleção. Entre em contato com o suporte."),
                          QMessageBox::Yes | QMessageBox::No);
    return;
  }
  FDM->Nota()->SetValueOf(QStringLiteral("CD_TOM"), cod);
  FDM->AvisarNota();
}

void TFrmPrincipal::SpeedButton2Click() {
  TFrmPesqNotas busca(*FDM, FPasta, CodEmpresa, this);
  if (busca.exec() != QDialog::Accepted) return;
  if (busca.Valor(QStringLiteral("CD_NOT")).toInt() == 0) {
    QMessageBox::critical(this, QStringLiteral("Erro"),
                          QStringLiteral("Não foi encontrado a nota para seleção. Entre em contato com o suporte."),
                          QMessageBox::Yes | QMessageBox::No);
    return;
  }
  vx::TPkDataSet* n = FDM->Nota();
  n->SetValueOf(QStringLiteral("CD_NOT_SUB"), busca.Valor(QStringLiteral("CD_NOT")));
  n->SetValueOf(QStringLiteral("NR_NOT_SUB"), busca.Valor(QStringLiteral("NR_NOT")));
  n->SetValueOf(QStringLiteral("NR_LOT_SUB"), busca.Valor(QStringLiteral("NR_LOT")));
  n->SetValueOf(QStringLiteral("TP_SER_SUB"), busca.Valor(QStringLiteral("TP_SER")).toString().trimmed());
  n->SetValueOf(QStringLiteral("TP_RPS_SUB"), busca.Valor(QStringLiteral("TP_RPS")).toString().trimmed());
  FDM->AvisarNota();
}

QString TFrmPrincipal::ChaveDocumento() {
  const DataSet& n = FDM->FDQNotaServico();
  const DataSet& e = FDM->FDQEmitente();
  return taxslip::ChaveDocumento(e.value("CD_EST").toInt(), n.value("DH_EMI").toDateTime(),
                                 e.value("NR_CPF").toString(), n.value("TP_SER").toString(),
                                 n.value("NR_NOT").toInt(), n.value("NR_MOD").toString());
}

void TFrmPrincipal::BtnGerarChaveCanClick() {
  const QString chave = ChaveDocumento();
  FDM->Nota()->SetValueOf(QStringLiteral("CD_CHV_CAN"), chave);
  FDM->AvisarNota();
}

void TFrmPrincipal::SpeedButton3Click() {
  const QString chave = ChaveDocumento();
  FDM->Nota()->SetValueOf(QStringLiteral("CD_CHV_SUB"), chave);
  FDM->AvisarNota();
}

void TFrmPrincipal::BtnAbrirLinkImpressaoClick() {
  const QString link = FDM->FDQNotaServico().value("TX_LNK_NOT").toString().trimmed();
  if (link.isEmpty()) throw std::runtime_error("Link de Impressão não disponível.");
  // The link comes from the platform: only an http(s) address is opened.
  if (!pk::os::openDocument(link.toStdString()))
    throw std::runtime_error(("Link de Impressão inválido: " + link).toStdString());
}

bool TFrmPrincipal::ValoresDaOrigemTravados() const { return FDM->ValoresDaOrigem() && !ReadOnly; }

void TFrmPrincipal::IncluirItem() {
  if (ReadOnly || !FDM->NotaAberta() || ValoresDaOrigemTravados()) return;
  TFrmItens janela(*FDM, FPasta, QStringLiteral("I"), this);
  janela.exec();
}

void TFrmPrincipal::AlterarItem() {
  if (FDM->FDQItens().isEmpty()) return;
  // An issued or cancelled note's items are shown, never changed.
  TFrmItens janela(*FDM, FPasta, ReadOnly || !FDM->NotaAberta() ? QStringLiteral("V") : QStringLiteral("A"), this);
  janela.exec();
}

void TFrmPrincipal::ExcluirItem() {
  if (ReadOnly || !FDM->NotaAberta() || FDM->FDQItens().isEmpty()) return;
  if (!Perguntar(QStringLiteral("Confirma a exclusão deste item?"))) return;
  FDM->ExcluirItem();
}

void TFrmPrincipal::IncluirDeducao() {
  if (ReadOnly || !FDM->NotaAberta()) return;
  FDM->Deducoes()->Append();
}

void TFrmPrincipal::AlterarDeducao() {
  if (ReadOnly || !FDM->NotaAberta() || FDM->FDQDeducoes().isEmpty()) return;
  FDM->Deducoes()->Edit();
}

void TFrmPrincipal::ExcluirDeducao() {
  if (ReadOnly || !FDM->NotaAberta() || FDM->FDQDeducoes().isEmpty()) return;
  if (!Perguntar(QStringLiteral("Confirma a exclusão desta dedução?"))) return;
  FDM->Deducoes()->Delete();
}

void TFrmPrincipal::IncluirCondPag() {
  if (ReadOnly || !FDM->NotaAberta()) return;
  FDM->CondPag()->Append();
}

void TFrmPrincipal::AlterarCondPag() {
  if (ReadOnly || !FDM->NotaAberta() || FDM->FDQCondPag().isEmpty()) return;
  FDM->CondPag()->Edit();
}

void TFrmPrincipal::ExcluirCondPag() {
  if (ReadOnly || !FDM->NotaAberta() || FDM->FDQCondPag().isEmpty()) return;
  if (!Perguntar(QStringLiteral("Confirma a exclusão desta condição de pagamento?"))) return;
  FDM->CondPag()->Delete();
}

// ------------------------------------------------------------------------------------------------ messages

void TFrmPrincipal::AddCritica(const QString& local, const QString& campo, const QString& mensagem, TTipoMensagem tipo,
                               bool stop) {
  if (FAguarda) {
    FAguarda->Adicionar(local, campo, mensagem, tipo, stop);
    return;
  }
  // Without a message window an error still reaches the user.
  if (tipo == tmErro) QMessageBox::critical(this, local, mensagem);
}

void TFrmPrincipal::AddErrorLog(const QString& mensagem) {
  QMutexLocker lk(&FLog);
  taxslip::AddErrorLog(FPasta, mensagem, QDateTime::currentDateTime());
}

TResultadoRetorno TFrmPrincipal::ProcessarRetorno(nfse::TMetodo metodo, nfse::TtpEvento evento,
                                                  nfse::TFiscalNFSe& comp, const TDadosNota& dados,
                                                  const QString& dirXml) {
  TContextoRetorno c{*FDM, comp, dados, dirXml,
                     [this](const QString& l, const QString& f, const QString& m, TTipoMensagem t, bool s) {
                       AddCritica(l, f, m, t, s);
                     }};
  auto final = [this] {
    const QString st = FDM->StatusNota();
    if (Funcoes::StrInSet(st.toStdString(), {"C", "E"})) SetReadOnly();
    AjustaLayout();
    FDM->AvisarNota();
  };
  TResultadoRetorno r;
  try {
    r = taxslip::ProcessarRetorno(metodo, c, evento);
  } catch (...) {
    final();
    throw;
  }
  final();
  return r;
}

void TFrmPrincipal::MarcarEnvio() { FDM->MarcarEnvio(true); }

void TFrmPrincipal::RecusarNota() {
  FDM->MarcarRecusada();
  AjustaLayout();
  FDM->AvisarNota();
}

void TFrmPrincipal::DesmarcarEnvio(bool rejeitada) {
  if (FDM->StatusNota() == QLatin1String("E") || rejeitada) FDM->MarcarEnvio(false);
}

// ------------------------------------------------------------------------------------------------ closing and keys

void TFrmPrincipal::closeEvent(QCloseEvent* e) {
  if (pk::app::Ending()) {
    // Ended by a signal: nothing typed is saved; an emission under way left its mark on the note.
    e->accept();
    return;
  }
  if (FTrabalhando > 0) {
    // The worker still writes into this window's note.
    QMessageBox::information(this, QStringLiteral("Informação"), QStringLiteral("Aguarde o término da operação em andamento."));
    e->ignore();
    return;
  }
  if (!FClose && FDM) {
    // What is typed and not stored (a value refused among it) would be lost: asked as a change is,
    // never handed over first (closing is no reason to hear of a refusal).
    if ((vx::HoldsTyped(this) || FDM->NotaModificada()) &&
        !Perguntar(QStringLiteral("Você tem certeza que deseja Fechar?"))) {
      e->ignore();
      return;
    }
    vx::DropTyped(this);
    FDM->DescartarNota();
  }
  e->accept();
}

bool TFrmPrincipal::TeclaPrevia(QKeyEvent* k) {
  const bool ctrl = k->modifiers() & Qt::ControlModifier;
  QWidget* foco = QApplication::focusWidget();
  auto* grade = foco ? qobject_cast<vx::TVXDBGrid*>(foco) : nullptr;
  if (!grade && foco) grade = qobject_cast<vx::TVXDBGrid*>(foco->parentWidget() ? foco->parentWidget()->parentWidget() : nullptr);
  auto* combo = qobject_cast<QComboBox*>(foco);
  const bool memo = qobject_cast<QPlainTextEdit*>(foco) != nullptr;
  switch (k->key()) {
    case Qt::Key_F12:
      // A disabled command never runs, also not by its key.
      if (FBotoes["Gravar"]->isVisible() && FBotoes["Gravar"]->isEnabled()) Executar([this] { BtnGravarClick(); });
      return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      if (ctrl || FPaginas->count() < 2 || grade) return false;
      if (!vx::TakeFocusedTyped(this)) return true;
      const int passo = k->key() == Qt::Key_PageUp ? -1 : 1;
      int i = FPaginas->currentIndex();
      for (int n = 0; n < FPaginas->count(); ++n) {
        i = (i + passo + FPaginas->count()) % FPaginas->count();
        if (FPaginas->isTabVisible(i) && FPaginas->isTabEnabled(i)) break;
      }
      FPaginas->setCurrentIndex(i);
      return true;
    }
    case Qt::Key_Escape: {
      // An open cell, or a line being edited, takes Esc itself (it drops what was typed there).
      if (grade && grade->TakesEscape()) return false;
      // Esc leaves the window (with its question); it never starts a cancellation at the platform.
      close();
      return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (grade || memo || (combo && combo->view()->isVisible())) return false;
      // A value refused keeps the focus, to be put right.
      if (auto* e = dynamic_cast<TEditCampo*>(foco); e && !e->Confirmar()) return true;
      focusNextChild();
      return true;
    case Qt::Key_Up:
      if (grade || memo || combo) return false;
      focusPreviousChild();
      return true;
    case Qt::Key_Down:
      if (combo && !combo->view()->isVisible()) {
        combo->showPopup();
        return true;
      }
      if (grade || memo || combo) return false;
      focusNextChild();
      return true;
    default:
      return false;
  }
}

bool TFrmPrincipal::eventFilter(QObject* o, QEvent* e) {
  // The window sees its keys before its controls do (and only its own, not a dialog's on top).
  if (e->type() == QEvent::KeyPress && o->isWidgetType()) {
    auto* w = static_cast<QWidget*>(o);
    if (w->window() == this && QApplication::activeModalWidget() == nullptr)
      if (TeclaPrevia(static_cast<QKeyEvent*>(e))) return true;
  }
  return QWidget::eventFilter(o, e);
}

}  // namespace taxslip
