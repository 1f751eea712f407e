#include "FrmPesquisa.h"

#include "vx/DBControls.h"

#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "DM1.h"
#include "pk/data/dataset.h"
#include "pk/ini.h"
#include "shared/Funcoes.h"
#include "vx/DateEdit.h"
#include "vx/PkDataSet.h"
#include "vx/VXDBGrid.h"

namespace taxslip {

namespace {
constexpr const char* kSecao = "TAXSLIP";

std::string ArquivoConfig(const QString& pasta) {
  const std::string dir = pasta.toStdString();
  std::string achado = pk::findFileNoCase(dir, "Config.ini");
  return achado.empty() ? (QDir(pasta).filePath(QStringLiteral("Config.ini"))).toStdString() : achado;
}

bool Sim(QWidget* pai, const QString& pergunta) {
  return QMessageBox::question(pai, QStringLiteral("Confirmação"), pergunta, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}
}  // namespace

QString PadraoPesquisa(const QString& texto, int tamanho) {
  QString t = QString::fromStdString(Funcoes::TrocaPorParams(texto.toStdString(), U' ', U'%')) + QLatin1Char('%');
  return t.left(tamanho);
}

TFrmPesquisa::TFrmPesquisa(TDM1& dm, const QString& pastaPrograma, const QString& palavra, const QString& titulo,
                           const QString& sql, QWidget* parent)
    : QDialog(parent), FDM(dm), FPasta(pastaPrograma), FPalavra(palavra) {
  setWindowTitle(titulo);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  setMinimumSize(600, 400);
  FPesquisa = std::make_unique<vx::TPkDataSet>(dm.FDConn(), QString(), sql);
  // CPF/CNPJ, telephones and CEP of the rows found with their masks.
  FPesquisa->DataSet().subscribe([this](const pk::data::DataSetNotice& n) {
    if (n.kind == pk::data::DataSetNotice::Reset) pk::data::useNumberMasks(FPesquisa->DataSet());
  });
  FGrade = new vx::TVXDBGrid(this);
  FGrade->SetOptions(vx::dgTitles | vx::dgIndicator | vx::dgColumnResize | vx::dgColLines | vx::dgRowLines |
                     vx::dgRowSelect | vx::dgAlwaysShowSelection);
  FGrade->SetReadOnly(true);
  FGrade->SetDataSet(FPesquisa.get());
}

TFrmPesquisa::~TFrmPesquisa() {
  if (FGrade) FGrade->SetDataSet(nullptr);
}

QVariant TFrmPesquisa::Valor(const QString& campo) const {
  if (!FPesquisa->Active() || FPesquisa->RecNo() < 1) return {};
  return FPesquisa->ValueOf(campo);
}

void TFrmPesquisa::MontarGrade(std::initializer_list<TColunaDesenho> colunas) {
  for (const auto& c : colunas) FGrade->AddColumn(QLatin1String(c.campo), QString::fromUtf8(c.titulo), c.largura);
  FGrade->ColumnsChanged();
  LerLayout();
}

void TFrmPesquisa::LerLayout() {
  pk::IniFile ini;
  ini.load(ArquivoConfig(FPasta));
  const std::string w = FPalavra.toStdString();
  resize(int(ini.readInteger(kSecao, w + "Width", width())), int(ini.readInteger(kSecao, w + "Height", height())));
  if (ini.readInteger(kSecao, w + "Colunas", 0) != FGrade->ColumnCount()) return;
  for (int i = 0; i < FGrade->ColumnCount(); ++i) {
    vx::TColumn& c = FGrade->Column(i);
    const std::string nn = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')).toStdString();
    c.FieldName = QString::fromStdString(ini.readString(kSecao, w + "_GRDF_" + nn, c.FieldName.toStdString()));
    c.Title = QString::fromStdString(ini.readString(kSecao, w + "_GRDC_" + nn, c.Title.toStdString()));
    c.Width = int(ini.readInteger(kSecao, w + "_GRDW_" + nn, c.Width));
    const int a = int(ini.readInteger(kSecao, w + "_GRDA_" + nn,
                                      c.Alignment & Qt::AlignRight ? 1 : c.Alignment & Qt::AlignHCenter ? 2 : 0));
    c.Alignment = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
  }
  FGrade->ColumnsChanged();
}

void TFrmPesquisa::GravarLayout() {
  pk::IniFile ini;
  ini.load(ArquivoConfig(FPasta));
  if (ini.path().empty()) ini = pk::IniFile(ArquivoConfig(FPasta));
  const std::string w = FPalavra.toStdString();
  ini.writeInteger(kSecao, w + "Width", width());
  ini.writeInteger(kSecao, w + "Height", height());
  const long long guardadas = ini.readInteger(kSecao, w + "Colunas", FGrade->ColumnCount());
  auto nn = [](long long i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')).toStdString(); };
  if (guardadas != FGrade->ColumnCount())
    for (long long i = 0; i < guardadas; ++i)
      for (const char* s : {"_GRDF_", "_GRDC_", "_GRDW_", "_GRDA_"}) ini.deleteKey(kSecao, w + s + nn(i));
  ini.writeInteger(kSecao, w + "Colunas", FGrade->ColumnCount());
  for (int i = 0; i < FGrade->ColumnCount(); ++i) {
    const vx::TColumn& c = FGrade->Column(i);
    ini.writeString(kSecao, w + "_GRDF_" + nn(i), c.FieldName.toStdString());
    ini.writeString(kSecao, w + "_GRDC_" + nn(i), c.Title.toStdString());
    ini.writeInteger(kSecao, w + "_GRDW_" + nn(i), FGrade->columnWidth(i));
    ini.writeInteger(kSecao, w + "_GRDA_" + nn(i),
                     c.Alignment & Qt::AlignRight ? 1 : c.Alignment & Qt::AlignHCenter ? 2 : 0);
  }
  try {
    ini.save(0600);  // Config.ini also holds the database password
  } catch (const std::exception&) {
    // the layout is a convenience: a folder that cannot be written loses only it
  }
}

void TFrmPesquisa::done(int r) {
  GravarLayout();
  QDialog::done(r);
}

void TFrmPesquisa::Escolher(const QString& pergunta) {
  if (!FPesquisa->Active() || FPesquisa->IsEmpty()) return;
  if (Sim(this, pergunta)) accept();
}

bool TFrmPesquisa::MoverPorTecla(int tecla, Qt::KeyboardModifiers mod) {
  if (!FPesquisa->Active() || FPesquisa->IsEmpty()) return false;
  const bool ctrl = mod & Qt::ControlModifier;
  switch (tecla) {
    case Qt::Key_Up: FPesquisa->Prior(); return true;
    case Qt::Key_Down: FPesquisa->Next(); return true;
    case Qt::Key_PageUp:
      if (ctrl) FPesquisa->First();
      else FPesquisa->MoveBy(-19);
      return true;
    case Qt::Key_PageDown:
      if (ctrl) FPesquisa->Last();
      else FPesquisa->MoveBy(19);
      return true;
    case Qt::Key_Home: FPesquisa->First(); return true;
    case Qt::Key_End: FPesquisa->Last(); return true;
    default: return false;
  }
}

// ------------------------------------------------------------------------------------------------

TFrmPesquisaTexto::TFrmPesquisaTexto(TDM1& dm, const QString& pastaPrograma, const QString& palavra,
                                     const QString& titulo, const QString& explicacao, const QString& sql,
                                     QWidget* parent)
    : TFrmPesquisa(dm, pastaPrograma, palavra, titulo, sql, parent) {
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(explicacao, this));
  auto* h = new QHBoxLayout();
  h->addWidget(new QLabel(QStringLiteral("Pesquisa:"), this));
  FEdit = new QLineEdit(this);
  FEdit->setMaxLength(48);
  h->addWidget(FEdit, 1);
  v->addLayout(h);
  v->addWidget(FGrade, 1);
  // The window opens in the search text (not in the grid, made first), so what is typed goes in.
  FEdit->setFocus();
  FTimer.setSingleShot(true);
  FTimer.setInterval(500);
  connect(&FTimer, &QTimer::timeout, this, [this] { Pesquisar(); });
  connect(FEdit, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t != t.toUpper()) {
      const int pos = FEdit->cursorPosition();
      FEdit->setText(t.toUpper());
      FEdit->setCursorPosition(pos);
    }
    FTimer.start();  // every keystroke re-arms it
  });
  FEdit->installEventFilter(this);
  FGrade->OnDblClick = [this] { Confirmar(true); };
}

bool TFrmPesquisaTexto::eventFilter(QObject* o, QEvent* e) {
  if (o == FEdit) {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (MoverPorTecla(k->key(), k->modifiers())) return true;
    } else if (e->type() == QEvent::FocusIn) {
      QTimer::singleShot(0, FEdit, [this] { FEdit->deselect(); FEdit->end(false); });
    }
  }
  return TFrmPesquisa::eventFilter(o, e);
}

void TFrmPesquisaTexto::showEvent(QShowEvent* e) {
  TFrmPesquisa::showEvent(e);
  if (!FEdit->text().isEmpty()) FEdit->setFocus();
}

// ------------------------------------------------------------------------------------------------

TFrmcustseek::TFrmcustseek(TDM1& dm, const QString& pastaPrograma, QWidget* parent)
    : TFrmPesquisaTexto(dm, pastaPrograma, QStringLiteral("custseek"), QStringLiteral("Pesquisa de Clientes"),
                        QStringLiteral("Pesquisa de Clientes pelo Nome/Razão Social, Nome Fantasia e CPF/CNPJ"),
                        // The CPF/CNPJ is matched by the leading digits typed.
                        QStringLiteral("SELECT C.CD_CLI, C.NM_CLI, C.NM_FNT, C.NR_CPF, C.NR_IDE, C.NR_INS_MUN, C.CD_PAI, "
                                       "P.NM_PAI, C.NR_CEP, C.NM_EST, C.CD_CID, CID.NM_CID, C.NM_BAI, C.NM_RUA, "
                                       "C.NR_CSA, C.NM_CPL, C.NR_TEL, C.NR_FAX, C.TX_EML, C.TP_NIF_TOM, C.NR_NIF_TOM "
                                       "FROM CLIENTES C LEFT JOIN CIDADES CID ON (CID.CD_CID = C.CD_CID) "
                                       "LEFT JOIN PAISES P ON (P.CD_PAI = C.CD_PAI) "
                                       "WHERE ((COALESCE(C.NM_CLI, '') LIKE :NM_CLI OR COALESCE(C.NM_FNT, '') LIKE "
                                       ":NM_FNT OR COALESCE(C.NR_CPF, '') LIKE :NR_CPF)) "
                                       "AND COALESCE(C.TF_DEL, 'N') = 'N' ORDER BY 2, 3, 1"),
                        parent) {
  MontarGrade({{"CD_CLI", 70, "Cód. Cliente"},
               {"NM_CLI", 200, "Nome/Razão Social"},
               {"NM_FNT", 200, "Nome Fantasia"},
               {"NR_CPF", 100, "CPF/CNPJ"},
               {"NR_IDE", 100, "RG/Insc. Estadual"},
               {"NM_EST", 30, "UF"},
               {"NM_CID", 200, "Cidade"}});
  for (const char* p : {"NM_CLI", "NM_FNT", "NR_CPF"}) FPesquisa->SetParam(QLatin1String(p), QVariant());
  FPesquisa->Open();  // with no text: no rows
}

void TFrmcustseek::Pesquisar() {
  FTimer.stop();
  FPesquisa->Close();
  const QString t = FEdit->text();
  FPesquisa->SetParam("NM_CLI", PadraoPesquisa(t, 100));
  FPesquisa->SetParam("NM_FNT", PadraoPesquisa(t, 50));
  const QString digitos = QString::fromStdString(Funcoes::GetNumbers(t.toStdString()));
  // Without digits the number matches nothing (a lone "%" would match every client).
  FPesquisa->SetParam("NR_CPF", digitos.isEmpty() ? QVariant() : QVariant((digitos + QLatin1Char('%')).left(20)));
  FPesquisa->Open();
}

void TFrmcustseek::Confirmar(bool duploClique) {
  Escolher(duploClique ? QStringLiteral("Confirma a seleção do Cliente?") : QStringLiteral("Confirma a seleção do cliente?"));
}

void TFrmcustseek::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return Confirmar(false);
  if (e->key() == Qt::Key_Escape) return reject();
  TFrmPesquisaTexto::keyPressEvent(e);
}

// ------------------------------------------------------------------------------------------------

TFrmgoodseek::TFrmgoodseek(TDM1& dm, const QString& pastaPrograma, QWidget* parent)
    : TFrmPesquisaTexto(dm, pastaPrograma, QStringLiteral("goodseek"), QStringLiteral("Pesquisa de Produtos/Serviço"),
                        QStringLiteral("Pesquisa de Produtos/Serviços pela Descrição e Grupo"),
                        QStringLiteral("SELECT P.CD_PRD, P.DS_PRD, P.CD_GRP, G.DS_GRP, P.TP_UNI_VND, P.TP_UNI_SRV, "
                                       "P.NR_VLR_VST, P.NR_VLR_PRZ FROM PRODUTOS P LEFT JOIN GRUPOS_PRODUTO G ON "
                                       "(G.CD_GRP = P.CD_GRP) WHERE P.TP_PRD = 'S' AND COALESCE(P.TF_DEL, 'N') = 'N' "
                                       "AND (COALESCE(P.DS_PRD, '') LIKE :DS_PRD OR COALESCE(G.DS_GRP, '') LIKE :DS_GRP) "
                                       "ORDER BY 2, 1"),
                        parent) {
  MontarGrade({{"CD_PRD", 90, "Código Produto"},
               {"DS_PRD", 300, "Produto/Serviço"},
               {"DS_GRP", 150, "Grupo"},
               {"TP_UNI_VND", 100, "Unidade Venda"},
               {"TP_UNI_SRV", 100, "Unidade Serviço"},
               {"NR_VLR_VST", 100, "Valor à Vista"},
               {"NR_VLR_PRZ", 100, "Valor à Prazo"}});
  for (const char* p : {"DS_PRD", "DS_GRP"}) FPesquisa->SetParam(QLatin1String(p), QVariant());
  FPesquisa->Open();
  for (const char* c : {"NR_VLR_VST", "NR_VLR_PRZ"}) {
    const int i = FPesquisa->FindField(QLatin1String(c));
    if (i >= 0) FPesquisa->FieldRef(i).SetDisplayFormat(QStringLiteral(",0.00"));
  }
  // Enter and Esc belong to the search edit here.
  connect(FEdit, &QLineEdit::returnPressed, this, [this] { Confirmar(false); });
}

void TFrmgoodseek::Pesquisar() {
  FTimer.stop();
  FPesquisa->Close();
  FPesquisa->SetParam("DS_PRD", PadraoPesquisa(FEdit->text(), 100));
  FPesquisa->SetParam("DS_GRP", PadraoPesquisa(FEdit->text(), 50));
  FPesquisa->Open();
}

void TFrmgoodseek::Confirmar(bool) { Escolher(QStringLiteral("Confirma a seleção do produto?")); }

// ------------------------------------------------------------------------------------------------

TFrmPesqNotas::TFrmPesqNotas(TDM1& dm, const QString& pastaPrograma, int codEmpresa, QWidget* parent)
    : TFrmPesquisa(dm, pastaPrograma, QStringLiteral("PesqNotas"), QStringLiteral("Pesquisa de Notas"),
                   QStringLiteral("SELECT N.CD_EMP, N.CD_NOT, N.NR_RPS, N.NR_NOT, N.TP_SER, N.TP_RPS, N.NR_LOT, "
                                  "N.DH_EMI, N.CD_TOM, C.NM_CLI FROM NOTAS_FISCAIS_SERVICO N LEFT JOIN CLIENTES C ON "
                                  "C.CD_CLI = N.CD_TOM WHERE N.CD_EMP = :CD_EMP AND 1 = CASE CAST(:TP_PSQ AS CHAR(1)) "
                                  "WHEN 'R' THEN IIF(N.NR_RPS BETWEEN :NR_INI AND :NR_FIN, 1, 0) "
                                  "WHEN 'N' THEN IIF(N.NR_NOT BETWEEN :NR_INI AND :NR_FIN, 1, 0) "
                                  "WHEN 'E' THEN IIF(CAST(N.DH_EMI AS DATA) BETWEEN :DT_INI AND :DT_FIN, 1, 0) "
                                  "ELSE 0 END ORDER BY C.NM_CLI, N.CD_TOM, N.DH_EMI"),
                   parent),
      FEmpresa(codEmpresa) {
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("Pesquisa de Notas pelo Número da RPS, Número da Nota e Data de Emissão"), this));
  auto* g = new QGridLayout();
  g->addWidget(new QLabel(QStringLiteral("Tipo Pesquisa:"), this), 0, 0);
  FRps = new QRadioButton(QStringLiteral("RPS"), this);
  FNumero = new QRadioButton(QStringLiteral("Número Nota"), this);
  FEmissao = new QRadioButton(QStringLiteral("Data Emissão"), this);
  g->addWidget(FRps, 0, 1);
  g->addWidget(FNumero, 0, 2);
  g->addWidget(FEmissao, 0, 3);
  FEmissao->setChecked(true);
  FDe = new QLineEdit(this);
  FAte = new QLineEdit(this);
  // Whole numbers, typed over as every number box takes them ("1" typed after a click on "1500" is
  // 1); a separator typed stays, to be refused naming the box ("1.0" was 10).
  for (const auto& [e, rotulo] : {std::pair{FDe, "De"}, std::pair{FAte, "Até"}})
    vx::TypeWholeNumber(e, [r = QString::fromUtf8(rotulo)] { return r; }, 999999999);
  g->addWidget(new QLabel(QStringLiteral("De:"), this), 1, 0);
  g->addWidget(FDe, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Até:"), this), 1, 2);
  g->addWidget(FAte, 1, 3);
  FDataDe = new vx::TDateEdit(QDate::currentDate(), this);
  FDataAte = new vx::TDateEdit(QDate::currentDate(), this);
  g->addWidget(FDataDe, 2, 1);
  g->addWidget(FDataAte, 2, 3);
  auto* pesquisar = new QPushButton(QStringLiteral("Pesquisar"), this);
  g->addWidget(pesquisar, 2, 4);
  connect(pesquisar, &QPushButton::clicked, this, [this] { Pesquisar(); });
  v->addLayout(g);
  v->addWidget(FGrade, 1);
  MontarGrade({{"CD_NOT", 60, "Cód. Nota"},
               {"NR_RPS", 60, "RPS"},
               {"NR_NOT", 70, "Número Nota"},
               {"TP_SER", 50, "Série"},
               {"DH_EMI", 120, "Data/Hora Emissão"},
               {"NM_CLI", 250, "Cliente"}});
  FGrade->OnDblClick = [this] { Escolher(QStringLiteral("Confirma a seleção da nota?")); };
  Pesquisar();  // today's notes
}

void TFrmPesqNotas::SetPesquisa(TTipo tipo, const QString& de, const QString& ate, const QDate& dataDe,
                                const QDate& dataAte) {
  (tipo == porRps ? FRps : tipo == porNumero ? FNumero : FEmissao)->setChecked(true);
  FDe->setText(de);
  FAte->setText(ate);
  FDataDe->setDate(dataDe);
  FDataAte->setDate(dataAte);
}

void TFrmPesqNotas::Pesquisar() {
  // Dates of issue no search can mean are refused in words, what was typed kept.
  if (FEmissao->isChecked())
    for (const auto& [data, rotulo] : {std::pair{FDataDe, QStringLiteral("Data Emissão De")},
                                       std::pair{FDataAte, QStringLiteral("Data Emissão Até")}})
      try {
        data->CheckRange(rotulo);
      } catch (const std::exception& e) {
        QMessageBox::warning(this, QStringLiteral("Aviso"), QString::fromUtf8(e.what()));
        return;
      }
  // The numbers read as every whole number typed; "1.500" or "1.0" is refused in words.
  int limites[2] = {0, 0};
  const std::pair<QLineEdit*, const char*> caixas[] = {{FDe, "De"}, {FAte, "Até"}};
  for (int i = 0; i < 2; ++i) try {
      limites[i] = int(vx::WholeNumberOf(caixas[i].first, QString::fromUtf8(caixas[i].second)));
    } catch (const std::exception& e) {
      QMessageBox::warning(this, QStringLiteral("Aviso"), QString::fromUtf8(e.what()));
      return;
    }
  FPesquisa->Close();
  FPesquisa->SetParam("CD_EMP", FEmpresa);
  FPesquisa->SetParam("TP_PSQ", FRps->isChecked() ? "R" : FNumero->isChecked() ? "N" : "E");
  FPesquisa->SetParam("NR_INI", limites[0]);
  FPesquisa->SetParam("NR_FIN", limites[1]);
  FPesquisa->SetParam("DT_INI", FDataDe->date());
  FPesquisa->SetParam("DT_FIN", FDataAte->date());
  FPesquisa->Open();
}

void TFrmPesqNotas::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
    return Escolher(QStringLiteral("Confirma a seleção da nota?"));
  if (e->key() == Qt::Key_Escape) return reject();
  TFrmPesquisa::keyPressEvent(e);
}

}  // namespace taxslip
