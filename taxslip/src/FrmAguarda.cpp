#include "FrmAguarda.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextLayout>
#include <QVBoxLayout>

#include <array>

#include "pk/codepage.h"
#include "shared/Funcoes.h"

namespace taxslip {

namespace {

// The kind icons: 0 "Desconhecido", 1 "Aviso Importante", 2 "Erro", 3 "Sucesso".
QIcon IconeDoTipo(int indice) {
  QStyle* s = QApplication::style();
  switch (indice) {
    case 1: return s->standardIcon(QStyle::SP_MessageBoxWarning);
    case 2: return s->standardIcon(QStyle::SP_MessageBoxCritical);
    case 3: return s->standardIcon(QStyle::SP_DialogApplyButton);
    default: return s->standardIcon(QStyle::SP_MessageBoxQuestion);
  }
}

int IndiceDoCodigo(const QString& codigo) {
  if (codigo == QLatin1String(" ")) return 2;
  if (codigo == QLatin1String("  ")) return 1;
  if (codigo == QLatin1String("   ")) return 3;
  if (codigo == QLatin1String("    ")) return 0;
  return -1;
}

// Column 0 shows the icon of the kind code it holds, one pixel below the cell's top (the icons
// loaded once: every row's cell is painted again as the worker adds rows).
class TDelegateTipo : public QStyledItemDelegate {
 public:
  explicit TDelegateTipo(QObject* parent) : QStyledItemDelegate(parent) {
    for (int i = 0; i < int(FIcones.size()); ++i) FIcones[std::size_t(i)] = IconeDoTipo(i);
  }
  const QIcon& Icone(int indice) const { return FIcones[std::size_t(indice)]; }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    if (i.column() != 0) return QStyledItemDelegate::paint(p, o, i);
    QStyleOptionViewItem op = o;
    initStyleOption(&op, i);
    op.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &op, p);
    const int idx = IndiceDoCodigo(i.data().toString());
    if (idx >= 0) Icone(idx).paint(p, QRect(o.rect.left(), o.rect.top() + 1, 16, 16));
  }

 private:
  std::array<QIcon, 4> FIcones;
};

}  // namespace

QString TFrmAguarda::CodigoDoTipo(TTipoMensagem tipo) {
  switch (tipo) {
    case tmErro: return QStringLiteral(" ");
    case tmAviso: return QStringLiteral("  ");
    case tmSucesso: return QStringLiteral("   ");
    case tmDesconhecido: return QStringLiteral("    ");
    default: return {};
  }
}

TFrmAguarda::TFrmAguarda(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Gerando NFS-e"));
  // A dialog frame without a system menu: no close icon.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(784, 367);
  setFont(QFont(QStringLiteral("Tahoma"), 8));

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(8, 8, 8, 8);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setRange(0, 0);  // busy
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setFixedHeight(33);
  v->addWidget(ProgressBar1);
  Button1 = new QPushButton(QStringLiteral("&Cancelar"), this);
  Button1->setFixedSize(75, 25);
  v->addWidget(Button1, 0, Qt::AlignHCenter);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  FRotulo = new QLabel(QStringLiteral("Críticas"), this);
  FRotulo->setFont(QFont(QStringLiteral("Verdana"), 8));
  v->addWidget(FRotulo);

  GrdCriticas = new QTableWidget(1, 4, this);
  GrdCriticas->setFont(QFont(QStringLiteral("Verdana"), 7));
  GrdCriticas->setHorizontalHeaderLabels({QString(), QStringLiteral("Local"), QStringLiteral("Título/Campo"),
                                          QStringLiteral("Mensagem")});
  GrdCriticas->verticalHeader()->hide();
  GrdCriticas->verticalHeader()->setDefaultSectionSize(18);
  GrdCriticas->setSelectionBehavior(QAbstractItemView::SelectRows);
  GrdCriticas->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GrdCriticas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  GrdCriticas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* tipos = new TDelegateTipo(GrdCriticas);
  GrdCriticas->setItemDelegateForColumn(0, tipos);
  const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  for (int c = 0; c < 4; ++c) GrdCriticas->setColumnWidth(c, std::array{22, 126, 138, 474}[std::size_t(c)]);
  GrdCriticas->setColumnWidth(3, 474 - barra);
  GrdCriticas->setFixedHeight(260);
  v->addWidget(GrdCriticas);

  auto* legenda = new QHBoxLayout();
  const std::pair<int, const char*> itens[] = {{2, "Erro"}, {1, "Aviso Importante"}, {3, "Sucesso"}, {0, "Desconhecido"}};
  for (const auto& [icone, texto] : itens) {
    auto* img = new QLabel(this);
    img->setPixmap(tipos->Icone(icone).pixmap(16, 16));
    legenda->addWidget(img);
    legenda->addWidget(new QLabel(QString::fromUtf8(texto), this));
    legenda->addSpacing(12);
  }
  legenda->addStretch();
  v->addLayout(legenda);

  FMenu = new QMenu(this);
  FMenu->addAction(QStringLiteral("Copiar para área de transferência..."), this, [this] { Listar(false); });
  FMenu->addAction(QStringLiteral("Salvar em arquivo..."), this, [this] { Listar(true); });
  GrdCriticas->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(GrdCriticas, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { FMenu->popup(GrdCriticas->viewport()->mapToGlobal(p)); });
}

QStringList TFrmAguarda::Linhas(const QString& mensagem) const {
  QStringList linhas;
  const QFontMetrics fm(GrdCriticas->font());
  const int largura = std::max(40, GrdCriticas->columnWidth(3) - 6);
  QString texto = mensagem;
  texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  for (const QString& paragrafo : texto.split(QLatin1Char('\n'))) {
    if (paragrafo.isEmpty()) {
      linhas << QString();
      continue;
    }
    QTextLayout layout(paragrafo, GrdCriticas->font());
    QTextOption op;
    op.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(op);
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
      l.setLineWidth(largura);
      linhas << paragrafo.mid(l.textStart(), l.textLength()).trimmed();
    }
    layout.endLayout();
  }
  // A trailing line break adds no empty row.
  while (linhas.size() > 1 && linhas.last().isEmpty()) linhas.removeLast();
  Q_UNUSED(fm);
  return linhas;
}

void TFrmAguarda::Adicionar(const QString& local, const QString& campo, const QString& mensagem, TTipoMensagem tipo,
                            bool stop) {
  if (tipo == tmErro) {
    ++FQtdErros;
    FRotulo->setText(QStringLiteral("Erros (%1)").arg(FQtdErros));
  }
  if (stop) {
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(1);
    Button1->setText(QStringLiteral("&Fechar"));
  }
  if (!mensagem.isEmpty()) {
    const QStringList linhas = Linhas(mensagem);
    for (int i = 0; i < linhas.size(); ++i) {
      ++FCurrentLine;
      GrdCriticas->setRowCount(std::max(1, FCurrentLine));
      const int r = FCurrentLine - 1;
      auto celula = [&](int c, const QString& t) { GrdCriticas->setItem(r, c, new QTableWidgetItem(t)); };
      celula(3, linhas[i]);
      if (i == 0) {
        celula(1, local);
        celula(2, campo);
        celula(0, CodigoDoTipo(tipo));
      }
    }
    GrdCriticas->scrollToBottom();
  }
  if (stop) {
    FTerminado = true;
    Q_EMIT Finalizado();
  }
}

QStringList TFrmAguarda::Listagem() const {
  QStringList l;
  l << QStringLiteral("# | ") + QString::fromStdString(Funcoes::FillCharR("Local", 30, " ")) + QStringLiteral(" | ") +
           QString::fromStdString(Funcoes::FillCharR("Título/Campo", 30, " ")) + QStringLiteral(" | Mensagem");
  l << QString(170, QLatin1Char('-'));
  auto texto = [this](int r, int c) {
    const QTableWidgetItem* it = GrdCriticas->item(r, c);
    return it ? it->text() : QString();
  };
  for (int r = 0; r < GrdCriticas->rowCount(); ++r) {
    QString letra;
    switch (IndiceDoCodigo(texto(r, 0))) {
      case 2: letra = QStringLiteral("E | "); break;
      case 1: letra = QStringLiteral("A | "); break;
      case 3: letra = QStringLiteral("S | "); break;
      case 0: letra = QStringLiteral("D | "); break;
      default: letra = QStringLiteral("    "); break;
    }
    l << letra + QString::fromStdString(Funcoes::FillCharR(texto(r, 1).toStdString(), 30, " ")) + QStringLiteral(" | ") +
             QString::fromStdString(Funcoes::FillCharR(texto(r, 2).toStdString(), 30, " ")) + QStringLiteral(" | ") +
             texto(r, 3);
  }
  return l;
}

QString TFrmAguarda::NomeComExtensao(const QString& nome) {
  return nome.endsWith(QLatin1String(".txt")) ? nome : nome + QStringLiteral(".txt");
}

void TFrmAguarda::SalvarListagem(const QString& arquivo) const {
  QFile f(NomeComExtensao(arquivo));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error(("Não foi possível gravar " + f.fileName() + ": " + f.errorString()).toStdString());
  const std::string bytes = pk::codepage::utf8ToCp1252(Listagem().join(QStringLiteral("\r\n")).append("\r\n").toStdString());
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void TFrmAguarda::Listar(bool salvar) {
  if (!salvar) {
    QApplication::clipboard()->setText(Listagem().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    return;
  }
  QFileDialog dlg(this);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setDefaultSuffix(QStringLiteral("txt"));
  dlg.setNameFilters({QStringLiteral("Arquivo de Texto (*.txt)"), QStringLiteral("Arquivo XML (*.xml)")});
  dlg.selectFile(QStringLiteral("*.txt"));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  SalvarListagem(dlg.selectedFiles().first());
}

void TFrmAguarda::Button1Click() {
  FCanClose = true;
  accept();
}

void TFrmAguarda::closeEvent(QCloseEvent* e) {
  if (FCanClose) e->accept();
  else e->ignore();
}

void TFrmAguarda::reject() {
  if (FCanClose) QDialog::reject();
}

void TFrmAguarda::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && !FCanClose) return;
  QDialog::keyPressEvent(e);
}

}  // namespace taxslip
