#include "custbook/UCad_Clientes.h"

#include "custbook/UDM_Clientes.h"
#include "shared/UViz_Master.h"
#include "vx/messages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace custbook {

namespace {

bool editing(vx::TDataSetIntf* ds) {
  return ds->State() == vx::TDataSetState::dsEdit || ds->State() == vx::TDataSetState::dsInsert;
}

// Posts the display switch of the CPF/CNPJ edit when it gains or loses the focus.
class FocusNotifier : public QObject {
 public:
  FocusNotifier(QWidget* target, QObject* window) : QObject(target), FWindow(window) { target->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
      vx::PostMessage(FWindow, vx::WM_CLIENTES_GETTEXT);
    return false;
  }

 private:
  QObject* FWindow;
};

}  // namespace

TFrmCad_Clientes::TFrmCad_Clientes(shared::TFrmViz_Master* owner, vx::TModuleInstance* module, quint8 operacao,
                                   shared::TKeyType keyType, bool hideParent)
    : TFrmCad_Master(owner, module, operacao, keyType, hideParent) {
  if (!DM_Clientes) throw vx::Exception(QStringLiteral("Dataset not assigned for the main datasource."));
  vx::TPkDataSet* ds = DM_Clientes->FDQClientes;
  SetMainDS(ds);
  resize(660, 400);

  auto label = [this](const QString& text, int x, int y) {
    auto* l = new QLabel(text, TabSheet1);
    l->move(x, y + 3);
    l->adjustSize();
    FLabels << l;
    return l;
  };
  auto edit = [this, ds](const char* name, const char* field, int x, int y, int w, bool upper = true) {
    auto* e = new vx::TDBEdit(TabSheet1);
    e->setObjectName(QString::fromLatin1(name));
    e->SetDataSource(ds, QString::fromLatin1(field));
    e->SetUpperCase(upper);
    e->setGeometry(x, y, w, 21);
    return e;
  };
  const int lx = 10, ex = 112;
  label(QStringLiteral("Código:"), lx, 12);
  DBEdtCodigo = edit("DBEdtCodigo", "CD_CLI", ex, 12, 80);
  DBEdtCodigo->SetReadOnly(true);
  DBEdtCodigo->setFocusPolicy(Qt::NoFocus);
  DBEdtCodigo->setStyleSheet(QStringLiteral("background: #DFDFDF"));
  label(QStringLiteral("Nome/Razão:"), lx, 38);
  DBEdit1 = edit("DBEdit1", "NM_CLI", ex, 38, 420);
  label(QStringLiteral("Nome Fantasia:"), lx, 64);
  DBEdtFantasia = edit("DBEdtFantasia", "NM_FNT", ex, 64, 420);
  label(QStringLiteral("Contato:"), lx, 90);
  DBEdtContato = edit("DBEdtContato", "NM_CNT", ex, 90, 420);
  label(QStringLiteral("Logradouro:"), lx, 116);
  DBEdit5 = edit("DBEdit5", "NM_RUA", ex, 116, 300);
  label(QStringLiteral("Número:"), lx, 142);
  DBEdtNumero = edit("DBEdtNumero", "NR_CSA", ex, 142, 70);
  label(QStringLiteral("Complemento:"), 196, 142);
  DBEdtComplemento = edit("DBEdtComplemento", "NM_CPL", 290, 142, 100);
  label(QStringLiteral("Bairro:"), 400, 142);
  DBEdtBairro = edit("DBEdtBairro", "NM_BAI", 446, 142, 190);
  label(QStringLiteral("Estado/Cidade:"), lx, 168);
  DBLkpEstado = new vx::TVXDBLookupComboTree(TabSheet1);
  DBLkpEstado->setObjectName(QStringLiteral("DBLkpEstado"));
  DBLkpEstado->setGeometry(ex, 168, 60, 21);
  DBLkpEstado->SetKeyField(QStringLiteral("NM_SGL"));
  DBLkpEstado->SetListField(QStringLiteral("NM_SGL"));
  DBLkpEstado->SetListSource(DM_Clientes->DSEstados);
  DBLkpEstado->SetDataSource(ds);
  DBLkpEstado->SetDataField(QStringLiteral("NM_EST"));
  DBLkpEstado->view()->setMinimumWidth(300);
  DBLkpCidade = new vx::TVXDBLookupComboTree(TabSheet1);
  DBLkpCidade->setObjectName(QStringLiteral("DBLkpCidade"));
  DBLkpCidade->setGeometry(ex + 66, 168, 354, 21);
  DBLkpCidade->SetKeyField(QStringLiteral("CD_CID"));
  DBLkpCidade->SetListField(QStringLiteral("NM_CID"));
  DBLkpCidade->SetListSource(DM_Clientes->DSCidades);
  DBLkpCidade->SetDataSource(ds);
  DBLkpCidade->SetDataField(QStringLiteral("CD_CID"));
  label(QStringLiteral("CEP:"), lx, 194);
  DBEdtCEP = edit("DBEdtCEP", "NR_CEP", ex, 194, 90);
  label(QStringLiteral("Telefone:"), 214, 194);
  DBEdtTelefone = edit("DBEdtTelefone", "NR_TEL", 280, 194, 120);
  label(QStringLiteral("Celular/Fax:"), 410, 194);
  DBEdtCelular = edit("DBEdtCelular", "NR_FAX", 496, 194, 120);
  label(QStringLiteral("CPF/CNPJ:"), lx, 220);
  DBEdit2 = edit("DBEdit2", "NR_CPF", ex, 220, 150);
  label(QStringLiteral("RG/Insc. Est.:"), 276, 220);
  DBEdtIdentidade = edit("DBEdtIdentidade", "NR_IDE", 376, 220, 160);
  label(QStringLiteral("E-mail:"), lx, 246);
  DBEdtEmail = edit("DBEdtEmail", "TX_EML", ex, 246, 420, false);
  new FocusNotifier(DBEdit2, this);

  TabSheet5 = AddPage(QStringLiteral("Observações"));
  FrameRichText1 = new shared::TFrameRichText(TabSheet5);
  FrameRichText1->setObjectName(QStringLiteral("FrameRichText1"));
  FrameRichText1->Editor->SetDataSource(ds, QStringLiteral("BB_OBS"));
  // Anchored on every side: the frame fills its page at whatever size the page is shown.
  auto* notes = new QVBoxLayout(TabSheet5);
  notes->setContentsMargins(0, 0, 0, 0);
  notes->addWidget(FrameRichText1);
}

bool TFrmCad_Clientes::FormCreate() {
  if (!TFrmCad_Master::FormCreate()) return false;
  DBEdit5->resize(DBEdit1->width(), DBEdit5->height());
  // No field lower than its text (the grey code field's style makes it ask for more).
  for (QWidget* w : TabSheet1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))
      w->resize(w->width(), std::max(w->height(), w->minimumSizeHint().height()));
  return true;
}

bool TFrmCad_Clientes::event(QEvent* e) {
  if (vx::asMessage(e, vx::WM_CLIENTES_GETTEXT)) {
    GetText();
    return true;
  }
  return TFrmCad_Master::event(e);
}

void TFrmCad_Clientes::GetText() {
  vx::TDataSetIntf* ds = MainDS();
  if (!ds || !DM_Clientes || !editing(ds)) return;
  if (QApplication::focusWidget() == DBEdit2) {
    // Typing works on the bare digits.
    DM_Clientes->SetCPFGetText(false);
    DBEdit2->Refresh();
    DBEdit2->selectAll();
  } else {
    DM_Clientes->SetCPFGetText(true);
    DBEdit2->Refresh();
  }
}

void TFrmCad_Clientes::FormClose() {
  TFrmCad_Master::FormClose();
  if (!DM_Clientes) return;
  // The list shows formatted numbers whatever state this window ended in.
  DM_Clientes->SetCPFGetText(true);
  // After a new client, the list goes to it (it was stored under the generator's code).
  shared::TFrmViz_Master* list = qobject_cast<shared::TFrmViz_Master*>(Fdeskframe.data());
  if (list && FClose && FOperation == 1 && FLastID > 0 && list->VisType() == shared::vtFilter) {
    try {
      vx::TGridFilter filter;
      filter.Fields << MainDS()->FieldByName(QStringLiteral("CD_CLI"));
      filter.Values << QString::number(FLastID);
      filter.Where = list->Where();
      filter.ParamNames = list->Params;
      filter.ParamValues = list->ParamValues;
      filter.KeyFromFlags = list->KeyType() == shared::ktFieldProviderFlag;
      MainDS()->Filtro(filter);
      list->GetRecordCount();
    } catch (const std::exception& ex) {
      shared::MessageBox(this, QString::fromUtf8(ex.what()), QStringLiteral("Erro"), shared::TMsgIcon::Error);
    }
  }
}

}  // namespace custbook
