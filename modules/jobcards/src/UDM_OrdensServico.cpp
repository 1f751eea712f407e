#include "jobcards/UDM_OrdensServico.h"
#include "shared/UFrmBase.h"

#include "receipts/Numerarios.h"
#include "shared/Funcoes.h"
#include "vx/User.h"
#include "vx/messages.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace jobcards {

using pk::Money;
using pk::data::DataError;
using pk::data::DataSet;
using pk::data::State;
using receipts::MoneyOf;
using receipts::MoneyVar;
using shared::EAbort;
using shared::MessageBox;
using shared::TMsgIcon;

namespace {

const QString kEvento = QStringLiteral("EVENT_ORDEM_CHANGED");

struct TCodigo {
  const char* code;
  const char* text;
};
// The nine status texts the record window writes.
const TCodigo kSituacoes[] = {{"A", "ABERTO"},          {"G", "AGUARDANDO APROVAÇÃO"}, {"V", "APROVADO"},
                              {"R", "AGUARDANDO RMA"},  {"P", "AGUARDANDO PEÇA"},      {"T", "TERCEIRIZADO"},
                              {"C", "CONCLUÍDO"},       {"N", "NÃO APROVADO"},         {"X", "CANCELADO"}};
const TCodigo kTipos[] = {{"S", "SERVIÇO"}, {"E", "ATENDIMENTO EXTERNO"}, {"G", "GARANTIA"}, {"A", "AUTORIZADA"}};
const TCodigo kCondicoes[] = {{"V", "À VISTA"}, {"P", "À PRAZO"}};

template <std::size_t N>
QString TextoDe(const TCodigo (&table)[N], const QString& code) {
  for (const TCodigo& c : table)
    if (code == QLatin1String(c.code)) return QString::fromUtf8(c.text);
  return code;
}
template <std::size_t N>
QString CodigoDe(const TCodigo (&table)[N], const QString& text) {
  const QString t = text.trimmed();
  for (const TCodigo& c : table)
    if (t.compare(QString::fromUtf8(c.text), Qt::CaseInsensitive) == 0) return QString::fromLatin1(c.code);
  return {};
}

bool Editing(const DataSet& ds) { return ds.state() == State::Edit || ds.state() == State::Insert; }
bool Zero(const QVariant& v) { return v.isNull() || v.toInt() == 0; }

// The list of orders: the status, type and delivery columns show their texts, which depend on
// other columns of the same row.
class TListaOrdens : public vx::TPkDataSet {
 public:
  using vx::TPkDataSet::TPkDataSet;
  QString DisplayText(int field) const override {
    const int row = RecNo() - 1;
    if (row >= 0 && State() == vx::TDataSetState::dsBrowse) return DisplayTextAt(row, field);
    return vx::TPkDataSet::DisplayText(field);
  }
  QString DisplayTextAt(int row, int field) const override {
    const QString name = Field(field).FieldName();
    auto at = [&](const char* f) {
      const int i = FindField(QString::fromLatin1(f));
      return i < 0 ? QString() : ValueAt(row, i).toString().trimmed();
    };
    if (name == QLatin1String("TP_SIT")) return TextoSituacao(at("TP_SIT"), at("TP_ORD"), at("TF_ENT"), true);
    if (name == QLatin1String("TF_ENT"))
      return at("TP_ORD") == QLatin1String("E") ? QStringLiteral("-") : shared::TDM_Base::TrueFalseGetText(at("TF_ENT"));
    if (name == QLatin1String("TP_ORD")) return TextoTipoOrdem(at("TP_ORD"));
    if (name == QLatin1String("TP_SIT_NOT")) return TextoNotaFiscal(at("TP_SIT_NOT"));
    if (name == QLatin1String("TF_CTR") || name == QLatin1String("TF_RET") || name == QLatin1String("TF_CAN"))
      return shared::TDM_Base::TrueFalseGetText(ValueAt(row, field).toString().trimmed());
    return vx::TPkDataSet::DisplayTextAt(row, field);
  }
};

}  // namespace

// ---- codes ----------------------------------------------------------------------------------

QString TextoSituacao(const QString& code, const QString& tpOrd, const QString& tfEnt, bool lista) {
  const bool externa = tpOrd == QLatin1String("E");
  QString text = TextoDe(kSituacoes, code);
  if (lista && externa && code == QLatin1String("A")) text = QStringLiteral("EM ATENDIMENTO");
  if (lista && externa && code == QLatin1String("C")) text = QStringLiteral("FINALIZADO");
  if (!lista || code == QLatin1String("X")) return text;
  // Room for the status icon, and for the delivered icon beside it.
  const bool entregue = (code == QLatin1String("C") || code == QLatin1String("N")) && tfEnt == QLatin1String("S");
  return QString(entregue ? 8 : 5, QLatin1Char(' ')) + text;
}

QString CodigoSituacao(const QString& text) { return CodigoDe(kSituacoes, text); }
QString TextoTipoOrdem(const QString& code) { return TextoDe(kTipos, code); }
QString CodigoTipoOrdem(const QString& text) { return CodigoDe(kTipos, text); }
QString TextoNotaFiscal(const QString& code) {
  if (code == QLatin1String("E")) return QStringLiteral("EMITIDA");
  if (code == QLatin1String("C")) return QStringLiteral("CANCELADA");
  return QStringLiteral("NÃO EMITIDA");
}
QString TextoCondicaoPagamento(const QString& code) { return TextoDe(kCondicoes, code); }
QString CodigoCondicaoPagamento(const QString& text) { return CodigoDe(kCondicoes, text); }

bool OrdemAtrasada(const QDate& today, const QDateTime& lastMove, const QString& tpSit, const QString& tfEnt,
                   const QString& tpOrd) {
  if (!lastMove.isValid()) return false;
  const QDateTime midnight(today, QTime(0, 0));
  if (tpSit != QLatin1String("C")) return midnight > lastMove.addDays(3);
  return midnight > lastMove.addDays(90) && tfEnt == QLatin1String("N") && tpOrd != QLatin1String("E");
}

// ---- creation -------------------------------------------------------------------------------

TDM_OrdensServico::TDM_OrdensServico(QObject* owner, vx::TModuleInstance* module, QSqlDatabase db)
    : TDM_Base(owner, module),
      FDb(db.isValid() ? db : (module && module->ModuleInterface() ? module->ModuleInterface()->DBConnection() : db)) {
  vx::TModuleInterface* registry = module ? module->ModuleInterface() : nullptr;
  if (registry && registry->Company()) FCodEmpresa = registry->Company()->Id;
  else if (registry && registry->ParamByName(QStringLiteral("CodEmpresa")))
    FCodEmpresa = registry->ParamByName(QStringLiteral("CodEmpresa"))->Value.toInt();

  CriaLista();
  CriaVenda();
  CriaItens();

  auto list = [this](const QString& sql) {
    auto* ds = new vx::TPkDataSet(FDb, QString(), sql, this);
    ds->SetParam(QStringLiteral("CD_EMP"), FCodEmpresa);
    ds->Open();
    return ds;
  };
  FDQFuncionarios = list(QStringLiteral("SELECT CD_FNC, NM_FNC FROM FUNCIONARIOS ORDER BY NM_FNC"));
  FQ_Fornecedores = list(QStringLiteral("SELECT CD_FRN, NM_RAZ FROM FORNECEDORES ORDER BY NM_RAZ"));
  FDQListaEstoques = list(QStringLiteral(
      "SELECT E.* FROM ESTOQUES E WHERE (E.CD_EMP = :CD_EMP OR E.CD_EMP = -1) ORDER BY E.DS_EST"));
  FDQMarcas = new vx::TPkDataSet(FDb, QStringLiteral("MARCAS"), QStringLiteral("SELECT * FROM MARCAS ORDER BY NM_MRC"), this);
  FDQMarcas->CachedUpdates = true;
  FDQMarcas->Open();
  FDQModelos = new vx::TPkDataSet(FDb, QStringLiteral("MARCAS_MODELOS"),
                                  QStringLiteral("SELECT * FROM MARCAS_MODELOS WHERE CD_MRC = :CD_MRC ORDER BY CD_IDX"), this);
  FDQModelos->CachedUpdates = true;
  FDQModelos->SetParam(QStringLiteral("CD_MRC"), QVariant());
  FDQModelos->Open();

  // Changes made on other workstations.
  try {
    FDEventAlerter1 = std::make_unique<pk::data::EventAlerter>(FDb, QStringList{kEvento});
    connect(FDEventAlerter1.get(), &pk::data::EventAlerter::alert, this, [this] {
      if (FOnStatusChanged) FOnStatusChanged();
      emit OrdemAlterada();
    });
  } catch (const DataError& e) {
    // Without the alerter other workstations' changes show when the list is refreshed.
    qWarning("EVENT_ORDEM_CHANGED: %s", e.what());
  }
}

TDM_OrdensServico::~TDM_OrdensServico() = default;

int TDM_OrdensServico::Funcionario() const {
  vx::TUser* user = Module && Module->ModuleInterface() ? Module->ModuleInterface()->User() : nullptr;
  return user ? user->EmployerId() : 0;
}

QVariantMap TDM_OrdensServico::Parametros() {
  return pk::data::readRow(FDb, QStringLiteral("SELECT * FROM PARAMETROS WHERE CD_EMP = ?"), {FCodEmpresa});
}

void TDM_OrdensServico::CriaLista() {
  // Only the working company's orders.
  FDQLisOrdens = new TListaOrdens(FDb, QString(),
                                  QStringLiteral("SELECT * FROM VW_LIST_ORDENS_SERVICO WHERE CD_EMP = :CD_EMP"), this);
  FDQLisOrdens->SetParam(QStringLiteral("CD_EMP"), FCodEmpresa);
  FDQLisOrdens->Open();
  FDQLisOrdens->SetKeyFields({QStringLiteral("CD_EMP"), QStringLiteral("CD_VND")});
  constexpr auto money = pk::data::MoneyKind::Value;
  struct L {
    const char* field;
    const char* label;
    pk::data::MoneyKind money = pk::data::MoneyKind::None;
  };
  const L labels[] = {{"CD_EMP", "Empresa"},
                      {"CD_VND", "Código"},
                      {"TP_SIT_NOT", "NFS-e"},
                      {"CD_CLI", "Cód. Cliente"},
                      {"NM_CLI", "Cliente"},
                      {"TP_ORD", "Tipo"},
                      {"NR_VLR_PRD", "Valor Produtos", money},
                      {"NR_VLR_SRV", "Valor Serviços", money},
                      {"NR_VLR_DSC", "Desc./Acrésc.", money},
                      {"NR_VLR_TER", "Valor Terceiros", money},
                      {"NR_VLR_TOT", "Valor Total", money},
                      {"NR_ORD_EXT", "Número OS Externa"},
                      {"TF_CTR", "Contrato"},
                      {"TP_SIT", "Situação"},
                      {"DH_REC", "Data e Hora Entrada"},
                      {"DT_PRV", "Previsão Entrega"},
                      {"DH_SRV", "Data e Hora Serviço"},
                      {"DH_ENT", "Data e Hora Entrega"},
                      {"TF_ENT", "Entregue"},
                      {"NR_SRE", "Nº Serie/Placa"},
                      {"NM_MRC", "Marca"},
                      {"NM_MOD", "Modelo"},
                      {"TX_DEF_DCL", "Defeito Declarado"},
                      {"CD_FNC_DGN", "Cód. Func. Diagnóstico"},
                      {"NM_FNC", "Funcionário Diagnóstico"},
                      {"TF_CAN", "Cancelado"},
                      {"TF_RET", "Retorno"},
                      {"DH_ULT_MOV", "Data Último Movimento"},
                      {"NR_QTD_ITM", "Quant. Itens"},
                      {"CD_NOT", "Cód. Nota"}};
  for (const L& l : labels) {
    const int i = FDQLisOrdens->FindField(QString::fromLatin1(l.field));
    if (i < 0) continue;
    vx::TFieldRef f = FDQLisOrdens->FieldRef(i);
    f.SetDisplayLabel(QString::fromUtf8(l.label));
    f.SetMoney(l.money);
  }
  auto format = [this](const char* field, const char* fmt) {
    const int i = FDQLisOrdens->FindField(QString::fromLatin1(field));
    if (i >= 0) FDQLisOrdens->FieldRef(i).SetDisplayFormat(QString::fromLatin1(fmt));
  };
  format("CD_VND", "000000");
  format("CD_NOT", "000000");
  format("CD_FNC_DGN", "000");
  format("DH_REC", "dd/mm/yyyy hh:nn");
  format("DT_PRV", "dd/mm/yyyy");
  // The list's search box cannot search the calculated columns of the view.
  for (const char* f : {"NR_QTD_ITM", "TF_CAN", "TP_SIT_NOT"}) {
    const int i = FDQLisOrdens->FindField(QString::fromLatin1(f));
    if (i >= 0) FDQLisOrdens->FieldRef(i).SetOrigin(QStringLiteral("#0"));
  }
  // The list window rebuilds its action buttons whenever the list opens, moves or is refreshed.
  auto buttons = [this] { vx::PostMessage(FHandle, vx::WM_OS_REBUILDACTIONS); };
  connect(FDQLisOrdens, &vx::TDataSetIntf::CurrentChanged, this, buttons);
  connect(FDQLisOrdens, &vx::TDataSetIntf::LayoutChanged, this, buttons);
}

void TDM_OrdensServico::CriaVenda() {
  // The number first: the record window takes the first field as the id of a new row.
  FDQVenda = new vx::TPkDataSet(
      FDb, QStringLiteral("VENDAS"),
      QStringLiteral("SELECT CD_VND, CD_EMP, TP_VND, TP_SIT, CD_CLI, DT_VND, TP_PAG, CD_FNC, TF_PND, NR_VLR_DSC, "
                     "NR_VLR_ACR, NR_VLR_TOT, TF_INC_VLR_TER_TOT FROM VENDAS WHERE 1 = 2"),
      this);
  FDQVenda->CachedUpdates = true;
  FDQVenda->Open();
  DataSet& venda = FDQVenda->DataSet();
  venda.onNewRecord = [this](DataSet& d) { VendaNova(d); };
  venda.onChange = [this](DataSet&, const QString& field) {
    if (field == QLatin1String("CD_CLI")) AbreCliente();
  };
  connect(FDQVenda, &vx::TDataSetIntf::StateChanged, this, [this] { VendaEstado(); });
  connect(FDQVenda, &vx::TDataSetIntf::LayoutChanged, this, [this] {
    if (FDQVenda->Active()) AbreCliente();
    else if (FDQCliente) FDQCliente->Close();
  });

  FDQOrdem = new vx::TPkDataSet(
      FDb, QStringLiteral("ORDENS_SERVICO"),
      QStringLiteral("SELECT * FROM ORDENS_SERVICO WHERE CD_EMP = :CD_EMP AND CD_VND = :CD_VND"), this);
  FDQOrdem->CachedUpdates = true;
  DataSet& ordem = FDQOrdem->DataSet();
  ordem.setParam(QStringLiteral("CD_EMP"), QVariant());
  ordem.setParam(QStringLiteral("CD_VND"), QVariant());
  ordem.setMaster(&venda, {QStringLiteral("CD_EMP"), QStringLiteral("CD_VND")});
  ordem.onChange = [this](DataSet&, const QString& field) {
    if (field == QLatin1String("NR_VLR_TER")) CalcTotal();
  };
  // The fields exist once an order has been read: their checks are set then (re-reading keeps them).
  ordem.subscribe([this](const pk::data::DataSetNotice& n) {
    if (n.kind == pk::data::DataSetNotice::Reset) ChecaDatas();
  });
  ChecaDatas();
  using pk::data::MoneyKind;
  auto formato = [](vx::TPkDataSet* ds, const char* field, const char* format, MoneyKind money = MoneyKind::None) {
    const int i = ds->FindField(QString::fromLatin1(field));
    if (i < 0) return;
    vx::TFieldRef f = ds->FieldRef(i);
    f.SetDisplayFormat(QString::fromLatin1(format));
    f.SetMoney(money);
  };
  // Entered by Tab, the window puts the caret at a date's start: its digits are typed over the mask's places.
  auto mascara = [](vx::TPkDataSet* ds, const char* field, const char* mask) {
    if (const int i = ds->FindField(QString::fromLatin1(field)); i >= 0)
      ds->FieldRef(i).SetEditMask(QString::fromLatin1(mask));
  };
  for (const char* f : {"DH_REC", "DH_DGN", "DH_APV", "DH_SRV", "DH_TER", "DH_TER_RET", "DH_ENT"}) {
    formato(FDQOrdem, f, "dd/mm/yyyy hh:nn");
    mascara(FDQOrdem, f, "!99/99/9999 99:99;1;_");
  }
  formato(FDQOrdem, "DT_PRV", "dd/mm/yyyy");
  mascara(FDQOrdem, "DT_PRV", "!99/99/9999;1;_");
  for (const char* f : {"NR_VLR_TER", "NR_VLR_PRD", "NR_VLR_SRV"}) formato(FDQOrdem, f, ",0.00", MoneyKind::Value);
  // The order's fields by the names the window gives them: a message about one names it so (where the
  // window says only "Data e Hora:" or "Técnico:", the part of the order it is in says which).
  auto rotular = [](vx::TPkDataSet* ds, std::initializer_list<std::pair<const char*, const char*>> rotulos) {
    for (const auto& [field, label] : rotulos)
      if (const int i = ds->FindField(QString::fromLatin1(field)); i >= 0)
        ds->FieldRef(i).SetDisplayLabel(QString::fromUtf8(label));
  };
  rotular(FDQOrdem,
          {{"TX_DEF_DCL", "Defeito Declarado"}, {"NM_MRC", "Marca"}, {"NM_MOD", "Modelo"},
           {"DS_EQP", "Descrição do Equipamento"}, {"NR_SRE", "Nº Série/Placa"}, {"NR_ORD_EXT", "Número OS Externa"},
           {"TX_PCA_AVL", "Peças Avulsas"}, {"TX_OBS_REC", "Observações"}, {"TX_DGN", "Diagnóstico"},
           {"TX_APV", "Observações da Aprovação"}, {"TX_OBS_SRV", "Observações do Serviço"},
           {"DS_SRV_TER", "Descrição do Serviço"}, {"NM_PES_ENT", "Foi Entregue Para"},
           {"NR_CPF_PES_ENT", "CPF/CNPJ"}, {"TX_OBS_ENT", "Observações da Entrega"},
           {"TP_ORD", "Tipo Serviço"}, {"TP_SIT", "Situação"}, {"TF_CTR", "Contrato"}, {"TF_ENT", "Entregue"},
           {"TF_RET", "Retorno"}, {"DH_REC", "Data e Hora Entrada"}, {"DH_DGN", "Data e Hora do Diagnóstico"},
           {"DH_APV", "Data e Hora da Aprovação"}, {"DH_SRV", "Data e Hora do Serviço"},
           {"DH_TER", "Data e Hora Saída"}, {"DH_TER_RET", "Data e Hora Retorno"},
           {"DH_ENT", "Data e Hora da Entrega"}, {"DT_PRV", "Previsão Entrega"}, {"NR_VLR_TER", "Valor"},
           {"NR_VLR_PRD", "Produtos"}, {"NR_VLR_SRV", "Serviços"}, {"CD_FRN_TER", "Fornecedor"},
           {"CD_FNC_REC", "Atendente"}, {"CD_FNC_DGN", "Técnico do Diagnóstico"},
           {"CD_FNC_APV", "Funcionário da Aprovação"}, {"CD_FNC_SRV", "Técnico do Serviço"},
           {"CD_FNC_TER", "Responsável"}, {"CD_FNC_ENT", "Funcionário da Entrega"}});
  rotular(FDQVenda, {{"CD_VND", "Código"}, {"CD_CLI", "Cliente"}, {"TP_PAG", "Cond. Pagto."}, {"NR_VLR_TOT", "Total"}});
  formato(FDQVenda, "CD_VND", "000000");
  formato(FDQVenda, "NR_VLR_TOT", ",0.00", MoneyKind::Value);

  FDQCliente = new vx::TPkDataSet(FDb, QString(),
                                  QStringLiteral("SELECT CD_CLI, NM_CLI, NM_CID, C.NM_EST, NR_TEL FROM CLIENTES C "
                                                 "LEFT JOIN CIDADES M ON (M.CD_CID = C.CD_CID) WHERE CD_CLI = :CD_CLI"),
                                  this);
  FDQCliente->SetParam(QStringLiteral("CD_CLI"), QVariant());
  // Read once with no client, so that its fields are there before any control shows them: the
  // telephone is shown with its mask (the fields keep it through every later reading).
  FDQCliente->Open();
  pk::data::useNumberMasks(FDQCliente->DataSet());
  rotular(FDQCliente, {{"NM_CLI", "Cliente"}, {"NR_TEL", "Telefone"}, {"NM_EST", "Estado"}, {"NM_CID", "Cidade"}});
  FDQCliente->Close();
}

void TDM_OrdensServico::AbreCliente() {
  if (!FDQCliente) return;
  const QVariant client = FDQVenda->Active() ? FDQVenda->ValueOf(QStringLiteral("CD_CLI")) : QVariant();
  FDQCliente->Close();
  FDQCliente->SetParam(QStringLiteral("CD_CLI"), client);
  FDQCliente->Open();
}

// Dates of the order may not lie after today.
void TDM_OrdensServico::ChecaDatas() {
  struct D {
    const char* field;
    const char* message;
  };
  static const D checks[] = {
      {"DH_REC", "Data/Hora da Entrada muito maior que a data atual."},
      {"DH_DGN", "Data/Hora do Diagnóstico muito maior que a data atual."},
      {"DH_APV", "Data/Hora da Aprovação muito maior que a data atual."},
      {"DH_SRV", "Data/Hora do Serviço muito maior que a data atual."},
      {"DH_TER", "Data/Hora da Saída para Terceirização muito maior que a data atual."},
      {"DH_TER_RET", "Data/Hora do Retorno da Terceirização muito maior que a data atual."},
      {"DH_ENT", "Data/Hora da Entrega muito maior que a data atual."},
  };
  DataSet& ordem = FDQOrdem->DataSet();
  for (const D& d : checks) {
    pk::data::Field* f = ordem.field(QString::fromLatin1(d.field));
    if (!f) continue;
    const char* message = d.message;
    f->onValidate = [this, message](DataSet&, const pk::data::Field&, QVariant& v) {
      if (v.isNull()) return;
      const QDate day = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
      if (day > Now().date()) throw DataError(message);
    };
  }
}

// ---- the sale and its order -----------------------------------------------------------------

void TDM_OrdensServico::VendaNova(DataSet& d) {
  const QVariantMap p = Parametros();
  const QDateTime now = Now();
  const QString pag = p.value(QStringLiteral("TP_CND_PAG_PDR_ORD_SRV")).toString().trimmed();
  const QString ter = p.value(QStringLiteral("TF_INC_VLR_TER_TOT")).toString().trimmed();
  d.setValue(QStringLiteral("CD_EMP"), FCodEmpresa);
  d.setValue(QStringLiteral("CD_VND"), pk::data::generatorId(FDb, QStringLiteral("GEN_VENDAS"), 1));
  d.setValue(QStringLiteral("TP_VND"), QStringLiteral("S"));
  d.setValue(QStringLiteral("TP_SIT"), QStringLiteral("A"));
  d.setValue(QStringLiteral("CD_CLI"), 0);
  d.setValue(QStringLiteral("DT_VND"), now);
  d.setValue(QStringLiteral("TP_PAG"), pag.isEmpty() ? QStringLiteral("V") : pag);
  d.setValue(QStringLiteral("CD_FNC"), Funcionario());
  d.setValue(QStringLiteral("TF_PND"), QStringLiteral("N"));
  d.setValue(QStringLiteral("NR_VLR_DSC"), 0.0);
  d.setValue(QStringLiteral("NR_VLR_ACR"), 0.0);
  d.setValue(QStringLiteral("NR_VLR_TOT"), 0.0);
  d.setValue(QStringLiteral("TF_INC_VLR_TER_TOT"), ter.isEmpty() ? QStringLiteral("N") : ter);
  // A new sale is a new order.
  DataSet& ordem = FDQOrdem->DataSet();
  if (!ordem.isOpen()) ordem.open();
  ordem.append();
  ordem.setValue(QStringLiteral("CD_EMP"), FCodEmpresa);
  ordem.setValue(QStringLiteral("CD_VND"), d.value(QStringLiteral("CD_VND")));
  ordem.setValue(QStringLiteral("CD_FNC_REC"), Funcionario());
  ordem.setValue(QStringLiteral("TP_ORD"), QStringLiteral("S"));
  ordem.setValue(QStringLiteral("DH_REC"), now);
  ordem.setValue(QStringLiteral("TP_SIT"), QStringLiteral("A"));
  for (const char* f : {"TF_CTR", "TF_ENT", "TF_RET"}) ordem.setValue(QString::fromLatin1(f), QStringLiteral("N"));
  for (const char* f : {"NR_VLR_TER", "NR_VLR_PRD", "NR_VLR_SRV"}) ordem.setValue(QString::fromLatin1(f), 0.0);
  // The new row's values were set after it was announced: the controls show them now, not at the
  // user's first click.
  emit FDQOrdem->DataChanged();
}

// The sale's state drives its order: editing it edits the order (with the pending transition),
// leaving it unsaved drops the order's and items' changes.
void TDM_OrdensServico::VendaEstado() {
  if (FGravando) return;
  DataSet& ordem = FDQOrdem->DataSet();
  switch (FDQVenda->State()) {
    case vx::TDataSetState::dsEdit:
      if (ordem.isOpen() && !ordem.isEmpty() && ordem.state() == State::Browse) {
        ordem.edit();
        AplicaTransicao();
      }
      CalcTotal();
      break;
    case vx::TDataSetState::dsBrowse:
    case vx::TDataSetState::dsInactive:
      if (Editing(ordem)) ordem.cancel();
      if (ordem.isOpen() && ordem.hasPendingUpdates()) ordem.cancelUpdates();
      if (FQ_Itens) {
        DataSet& itens = FQ_Itens->DataSet();
        if (Editing(itens)) itens.cancel();
        if (itens.isOpen() && itens.hasPendingUpdates()) itens.cancelUpdates();
      }
      for (vx::TPkDataSet* ds : {FDQMarcas, FDQModelos})
        if (ds && ds->Active() && ds->DataSet().hasPendingUpdates()) ds->DataSet().cancelUpdates();
      break;
    default:
      break;
  }
}

void TDM_OrdensServico::AplicaTransicao() {
  DataSet& o = FDQOrdem->DataSet();
  const int employee = Funcionario();
  const QDateTime now = Now();
  auto set = [&](const char* f, const QVariant& v) { o.setValue(QString::fromLatin1(f), v); };
  switch (Transicao) {
    case trDiagnostico:
      set("TP_SIT", QStringLiteral("G"));
      set("CD_FNC_DGN", employee);
      set("DH_DGN", now);
      break;
    case trAprovar:
    case trNaoAprovar:
      set("TP_SIT", Transicao == trAprovar ? QStringLiteral("V") : QStringLiteral("N"));
      set("CD_FNC_APV", employee);
      set("DH_APV", now);
      break;
    case trConcluir:
      set("TP_SIT", QStringLiteral("C"));
      set("CD_FNC_SRV", employee);
      set("DH_SRV", now);
      if (o.value(QStringLiteral("TP_ORD")).toString() == QLatin1String("E")) set("TF_ENT", QStringLiteral("S"));
      if (o.value(QStringLiteral("DH_APV")).isNull()) set("DH_APV", now);
      if (o.value(QStringLiteral("DH_DGN")).isNull()) set("DH_DGN", now);
      if (Zero(o.value(QStringLiteral("CD_FNC_APV")))) set("CD_FNC_APV", employee);
      if (Zero(o.value(QStringLiteral("CD_FNC_DGN")))) set("CD_FNC_DGN", employee);
      break;
    case trEntregar:
      set("TF_ENT", QStringLiteral("S"));
      set("CD_FNC_ENT", employee);
      set("DH_ENT", now);
      break;
    default:
      break;
  }
}

void TDM_OrdensServico::CalcTotal() {
  if (FDQVenda->State() != vx::TDataSetState::dsEdit && FDQVenda->State() != vx::TDataSetState::dsInsert) return;
  if (!FDQOrdem->Active() || !FDQOrdem->HasCurrent()) return;
  const Money total = MoneyOf(FDQOrdem->ValueOf(QStringLiteral("NR_VLR_PRD"))) +
                      MoneyOf(FDQOrdem->ValueOf(QStringLiteral("NR_VLR_SRV")));
  FDQVenda->DataSet().setValue(QStringLiteral("NR_VLR_TOT"), MoneyVar(total));
}

Money TDM_OrdensServico::CalcValorTot() const {
  Money total = MoneyOf(FDQOrdem->ValueOf(QStringLiteral("NR_VLR_PRD"))) +
                MoneyOf(FDQOrdem->ValueOf(QStringLiteral("NR_VLR_SRV")));
  if (FDQVenda->ValueOf(QStringLiteral("TF_INC_VLR_TER_TOT")).toString().trimmed() == QLatin1String("S"))
    total += MoneyOf(FDQOrdem->ValueOf(QStringLiteral("NR_VLR_TER")));
  return total;
}

// ---- items ----------------------------------------------------------------------------------

void TDM_OrdensServico::CriaItens() {
  FQ_Itens = new vx::TPkDataSet(FDb, QStringLiteral("VENDAS_ITENS"),
                                QStringLiteral("SELECT I.*, P.DS_PRD, P.TP_PRD FROM VENDAS_ITENS I "
                                               "LEFT JOIN PRODUTOS P ON (P.CD_PRD = I.CD_PRD) "
                                               "WHERE I.CD_EMP = :CD_EMP AND I.CD_VND = :CD_VND ORDER BY I.CD_IDX"),
                                this);
  FQ_Itens->CachedUpdates = true;
  DataSet& itens = FQ_Itens->DataSet();
  itens.setParam(QStringLiteral("CD_EMP"), QVariant());
  itens.setParam(QStringLiteral("CD_VND"), QVariant());
  itens.setKeyFields({QStringLiteral("CD_EMP"), QStringLiteral("CD_VND"), QStringLiteral("CD_IDX")});
  itens.setMaster(&FDQVenda->DataSet(), {QStringLiteral("CD_EMP"), QStringLiteral("CD_VND")});
  itens.onNewRecord = [this](DataSet& d) { ItemNovo(d); };
  itens.onChange = [this](DataSet& d, const QString& f) { ItemChange(d, f); };
  itens.beforePost = [this](DataSet& d) { ItemBeforePost(d); };
  itens.afterPost = [this](DataSet&) { SomaItens(); };
  for (const char* f : {"DS_PRD", "NR_VLR_TOT"})
    if (const int i = FQ_Itens->FindField(QString::fromLatin1(f)); i >= 0) FQ_Itens->FieldRef(i).SetReadOnly(true);
  for (const char* f : {"NR_VLR_UNI", "NR_VLR_TOT"})
    if (const int i = FQ_Itens->FindField(QString::fromLatin1(f)); i >= 0) FQ_Itens->FieldRef(i).SetDisplayFormat(QStringLiteral(",0.00"));
  if (const int i = FQ_Itens->FindField(QStringLiteral("NR_QTD")); i >= 0)
    FQ_Itens->FieldRef(i).SetDisplayFormat(QStringLiteral(",0.000"));
  itens.subscribe([this](const pk::data::DataSetNotice& n) {
    using K = pk::data::DataSetNotice;
    if (n.kind == K::Reset) {
      // Description and kind come from the product: they are shown, never written.
      for (const char* f : {"DS_PRD", "TP_PRD"})
        if (pk::data::Field* field = FQ_Itens->DataSet().field(QString::fromLatin1(f)))
          field->flags |= pk::data::NoUpdate | pk::data::ReadOnly;
    } else if (n.kind == K::RowRemoved) {
      SomaItens();
    }
  });
}

void TDM_OrdensServico::ItemNovo(DataSet& d) {
  int last = 0;
  const int idx = d.fieldIndex(QStringLiteral("CD_IDX"));
  for (int r = 0; r < d.fetchedCount(); ++r) last = std::max(last, d.valueAt(r, idx).toInt());
  d.setValue(QStringLiteral("CD_EMP"), FDQVenda->ValueOf(QStringLiteral("CD_EMP")));
  d.setValue(QStringLiteral("CD_VND"), FDQVenda->ValueOf(QStringLiteral("CD_VND")));
  d.setValue(QStringLiteral("CD_IDX"), last + 1);
  d.setValue(QStringLiteral("NR_QTD"), 1.0);
  d.setValue(QStringLiteral("CD_EST"), Parametros().value(QStringLiteral("CD_EST_ORD_SRV")));
}

void TDM_OrdensServico::ItemChange(DataSet& d, const QString& field) {
  if (field == QLatin1String("CD_PRD")) {
    const QVariantMap p = pk::data::readRow(
        FDb,
        QStringLiteral("SELECT CD_PRD, DS_PRD, TP_UNI_VND, NR_VLR_VST, NR_VLR_PRZ, TP_PRD FROM PRODUTOS "
                       "WHERE COALESCE(TP_PRD, 'P') IN ('P', 'S') AND COALESCE(TF_DEL, 'N') = 'N' AND CD_PRD = ?"),
        {d.value(field)});
    const QString kind = p.value(QStringLiteral("TP_PRD")).toString().trimmed();
    d.setValue(QStringLiteral("DS_PRD"), p.value(QStringLiteral("DS_PRD")));
    d.setValue(QStringLiteral("TP_UNI"), p.value(QStringLiteral("TP_UNI_VND")));
    d.setValue(QStringLiteral("TP_PRD"), p.value(QStringLiteral("TP_PRD")));
    // Warranty, authorised-service and contract work charge no services.
    const QString tpOrd = FDQOrdem->ValueOf(QStringLiteral("TP_ORD")).toString().trimmed();
    const bool free = tpOrd == QLatin1String("G") || tpOrd == QLatin1String("A") ||
                      FDQOrdem->ValueOf(QStringLiteral("TF_CTR")).toString().trimmed() == QLatin1String("S");
    Money price;
    if (!(free && kind == QLatin1String("S")))
      price = MoneyOf(p.value(FDQVenda->ValueOf(QStringLiteral("TP_PAG")).toString().trimmed() == QLatin1String("P")
                                  ? QStringLiteral("NR_VLR_PRZ")
                                  : QStringLiteral("NR_VLR_VST")));
    d.setValue(QStringLiteral("NR_VLR_UNI"), MoneyVar(price));
  } else if (field == QLatin1String("NR_QTD") || field == QLatin1String("NR_VLR_UNI")) {
    // The item's total is money: the product of quantity and price, rounded to cents as stored.
    const double total = d.value(QStringLiteral("NR_QTD")).toDouble() * d.value(QStringLiteral("NR_VLR_UNI")).toDouble();
    d.setValue(QStringLiteral("NR_VLR_TOT"), MoneyVar(Funcoes::Arredonda(Money::fromDouble(total), 2)));
  } else if (field == QLatin1String("CD_EST") && !Zero(d.value(QStringLiteral("CD_PRD")))) {
    const QVariant code = d.value(field);
    if (code.isNull()) return;
    bool known = false;
    vx::TDataSetIntf& e = *FDQListaEstoques;
    const int col = e.FieldByName(QStringLiteral("CD_EST"));
    for (int r = 0; r < e.RecordCount() && !known; ++r) known = e.ValueAt(r, col).toInt() == code.toInt();
    if (!known) {
      MessageBox(FrmCad, QStringLiteral("Estoque \"%1\" não cadastrado.").arg(code.toString()),
                 QStringLiteral("Confirmação"), TMsgIcon::Error);
      d.setValue(field, Parametros().value(QStringLiteral("CD_EST_ORD_SRV")));
    }
  }
}

void TDM_OrdensServico::ItemBeforePost(DataSet& d) {
  if (d.value(QStringLiteral("DS_PRD")).toString().trimmed().isEmpty() ||
      d.value(QStringLiteral("TP_UNI")).toString().trimmed().isEmpty())
    throw EAbort();
  if (d.value(QStringLiteral("NR_QTD")).toDouble() <= 0) throw vx::Exception(QStringLiteral("Quantidade inválida!"));
}

// Products and services of the items go to the order, and the sale's total follows.
void TDM_OrdensServico::SomaItens() {
  if (FSomando || FGravando || !FDQOrdem->Active() || !FDQOrdem->HasCurrent()) return;
  FSomando = true;
  try {
    DataSet& itens = FQ_Itens->DataSet();
    const int tot = itens.fieldIndex(QStringLiteral("NR_VLR_TOT")), kind = itens.fieldIndex(QStringLiteral("TP_PRD"));
    Money produtos, servicos;
    itens.fetchAll();  // every item counts, not only those read so far
    for (int r = 0; r < itens.fetchedCount(); ++r) {
      const Money v = MoneyOf(itens.valueAt(r, tot));
      if (itens.valueAt(r, kind).toString().trimmed() == QLatin1String("S")) servicos += v;
      else produtos += v;
    }
    if (FDQVenda->State() == vx::TDataSetState::dsBrowse) FDQVenda->Edit();
    DataSet& ordem = FDQOrdem->DataSet();
    if (!Editing(ordem)) ordem.edit();
    ordem.setValue(QStringLiteral("NR_VLR_SRV"), MoneyVar(servicos));
    ordem.setValue(QStringLiteral("NR_VLR_PRD"), MoneyVar(produtos));
    CalcTotal();
  } catch (...) {
    FSomando = false;
    throw;
  }
  FSomando = false;
}

// ---- confirm, receipt and saving ------------------------------------------------------------

void TDM_OrdensServico::Valida() {
  DataSet& itens = FQ_Itens->DataSet();
  if (Editing(itens)) {
    if (FQ_Itens->Modified()) FQ_Itens->Post();
    else FQ_Itens->Cancel();
  }
  vx::TPkDataSet& o = *FDQOrdem;
  auto text = [&](const char* f) { return o.ValueOf(QString::fromLatin1(f)).toString().trimmed(); };
  // (naming the field: the window shows its page and puts the focus in it)
  auto fail = [](const char* message, const char* field) {
    throw shared::EFieldCheck(QString::fromLatin1(field), QString::fromUtf8(message));
  };
  if (Zero(o.ValueOf(QStringLiteral("CD_FNC_REC")))) fail("Selecione o atendente.", "CD_FNC_REC");
  if (!FDQCliente->Active() || FDQCliente->IsEmpty() ||
      FDQCliente->ValueOf(QStringLiteral("NM_CLI")).toString().trimmed().isEmpty())
    fail("Informe um cliente.", "CD_CLI");
  if (text("TX_DEF_DCL").isEmpty()) fail("Informe o defeito declarado pelo cliente.", "TX_DEF_DCL");
  if (text("DS_EQP").isEmpty()) fail("Informe uma descrição para o equipamento.", "DS_EQP");
  if (text("NM_MRC").isEmpty()) fail("Informe a marca do equipamento.", "NM_MRC");
  if (text("NM_MOD").isEmpty()) fail("Informe o modelo do equipamento.", "NM_MOD");

  const QString sit = text("TP_SIT");
  const bool externa = text("TP_ORD") == QLatin1String("E");
  auto minimo = [&](const char* f) { return o.ValueOf(QString::fromLatin1(f)).toString().size() >= 10; };
  if (sit == QLatin1String("G")) {
    if (!minimo("TX_DGN")) fail("Você deve informar um diagnóstico com pelo menos 10 caracteres.", "TX_DGN");
    if (Zero(o.ValueOf(QStringLiteral("CD_FNC_DGN")))) fail("Informe o técnico responsável pelo diagnóstico.", "CD_FNC_DGN");
    if (o.ValueOf(QStringLiteral("DH_DGN")).isNull()) fail("Informe a data e hora do diagnóstico.", "DH_DGN");
  } else if (sit == QLatin1String("V")) {
    if (!minimo("TX_APV")) fail("Você deve informar uma observação sobre a aprovação.", "TX_APV");
    if (Zero(o.ValueOf(QStringLiteral("CD_FNC_APV")))) fail("Informe o funcionário da aprovação.", "CD_FNC_APV");
    if (o.ValueOf(QStringLiteral("DH_APV")).isNull()) fail("Informe a data e hora da aprovação.", "DH_APV");
  } else if (sit == QLatin1String("N")) {
    if (!minimo("TX_APV")) fail("Você deve informar uma observação sobre a não aprovação.", "TX_APV");
    if (Zero(o.ValueOf(QStringLiteral("CD_FNC_APV")))) fail("Informe o funcionário da não aprovação.", "CD_FNC_APV");
    if (o.ValueOf(QStringLiteral("DH_APV")).isNull()) fail("Informe a data e hora da não aprovação.", "DH_APV");
  } else if (sit == QLatin1String("C")) {
    if (!minimo("TX_OBS_SRV")) fail("Você deve informar uma observação sobre o serviço.", "TX_OBS_SRV");
    if (Zero(o.ValueOf(QStringLiteral("CD_FNC_SRV")))) fail("Informe o funcionário que executou o serviço.", "CD_FNC_SRV");
    if (o.ValueOf(QStringLiteral("DH_SRV")).isNull()) fail("Informe a data e hora da execução do serviço.", "DH_SRV");
    if (FQ_Itens->IsEmpty()) fail("Você deve informar pelo menos um serviço na listagem.", "CD_PRD");
  }
  const bool entregue = text("TF_ENT") == QLatin1String("S");
  if (entregue && !externa) {
    if (Zero(o.ValueOf(QStringLiteral("CD_FNC_ENT")))) fail("Informe o funcionário que está entregando o equipamento.", "CD_FNC_ENT");
    if (o.ValueOf(QStringLiteral("DH_ENT")).isNull()) fail("Informe a data e hora da entrega do equipamento.", "DH_ENT");
    if (text("NM_PES_ENT").isEmpty()) fail("Informe a pessoa que está recebendo o equipamento.", "NM_PES_ENT");
  }
}

void TDM_OrdensServico::OnConfirm(vx::TDataSetIntf*, quint8 operation) {
  QWidget* window = FrmCad;
  Valida();
  vx::TPkDataSet& o = *FDQOrdem;
  auto text = [&](const char* f) { return o.ValueOf(QString::fromLatin1(f)).toString().trimmed(); };
  const QString sit = text("TP_SIT");
  const bool externa = text("TP_ORD") == QLatin1String("E");
  const bool entregue = text("TF_ENT") == QLatin1String("S");
  if (operation != 1 && !shared::Confirm(window, QStringLiteral("Confirma os dados?"))) throw EAbort();

  // The payment.
  bool excluirPagamentos = false;
  const int emp = FDQVenda->ValueOf(QStringLiteral("CD_EMP")).toInt();
  const int vnd = FDQVenda->ValueOf(QStringLiteral("CD_VND")).toInt();
  if (MoneyOf(FDQVenda->ValueOf(QStringLiteral("NR_VLR_TOT"))) <= Money()) {
    // Nothing to pay: payments recorded before go, unless they have moved on.
    if (GetMovNum(emp, vnd))
      MessageBox(window,
                 QStringLiteral("Não é possivel reprogramar os valores de recebimento, já existe movimentação com os "
                                "numerários lançados para esse pedido"),
                 QStringLiteral("Aviso"), TMsgIcon::Warning);
    else
      excluirPagamentos = true;
  } else if (entregue && sit != QLatin1String("N")) {
    if (FDQVenda->State() == vx::TDataSetState::dsBrowse) FDQVenda->Edit();
    FDQVenda->SetValueOf(QStringLiteral("DT_VND"), o.ValueOf(externa ? QStringLiteral("DH_SRV") : QStringLiteral("DH_ENT")));
    const QString tp = text("TP_ORD");
    if (tp != QLatin1String("G") && tp != QLatin1String("A")) {
      if (!Recebimento()) throw EAbort();
      const QVariantMap desc = pk::data::readRow(FDb,
                                       QStringLiteral("SELECT SUM(NR_VLR) NR_VLR FROM NUMERARIOS WHERE CD_EMP = ? "
                                                      "AND CD_MOV = ? AND CD_NUM = -1 AND TP_MOV = 'V'"),
                                       {emp, vnd});
      const Money sum = MoneyOf(desc.value(QStringLiteral("NR_VLR")));
      // A discount is stored as a negative number (or 0), a surcharge as a positive one.
      FDQVenda->SetValueOf(QStringLiteral("NR_VLR_ACR"), 0.0);
      FDQVenda->SetValueOf(QStringLiteral("NR_VLR_DSC"), 0.0);
      FDQVenda->SetValueOf(sum <= Money() ? QStringLiteral("NR_VLR_DSC") : QStringLiteral("NR_VLR_ACR"), MoneyVar(sum));
    }
  }
  Gravar(excluirPagamentos);
}

bool TDM_OrdensServico::Recebimento() {
  const int emp = FDQVenda->ValueOf(QStringLiteral("CD_EMP")).toInt();
  const int vnd = FDQVenda->ValueOf(QStringLiteral("CD_VND")).toInt();
  if (GetMovNum(emp, vnd)) {
    MessageBox(FrmCad,
               QStringLiteral("Não é possivel reprogramar os valores de recebimento, já existe movimentação com os "
                              "numerários lançados para esse pedido"),
               QStringLiteral("Aviso"), TMsgIcon::Warning);
    return true;
  }
  const QString value = QString::fromStdString(CalcValorTot().toString(2)).replace(QLatin1Char('.'), QLatin1Char(','));
  const QString params = QStringLiteral("%1;%2;V;0;%3;N;;%4;%5")
                             .arg(emp)
                             .arg(vnd)
                             .arg(FDQVenda->ValueOf(QStringLiteral("CD_CLI")).toInt())
                             .arg(FDQVenda->ValueOf(QStringLiteral("DT_VND")).toDateTime().date().toString(
                                      QStringLiteral("dd/MM/yyyy")))
                             .arg(value);
  vx::TModuleInterface* registry = Module ? Module->ModuleInterface() : nullptr;
  vx::TExtendedModule* receipts = registry ? registry->ExtendedModuleByName(QStringLiteral("Recebimentos")) : nullptr;
  if (!receipts) throw vx::Exception(QStringLiteral("O módulo \"Recebimentos\" não está disponível."));
  vx::TResultArray results;
  return receipts->Execute(FrmCad, Module, params, &results) == 1;
}

// New brands and models typed into the order are added (brands and models are matched without
// regard to case).
void TDM_OrdensServico::ResolveMarcaModelo() {
  const QString marca = FDQOrdem->ValueOf(QStringLiteral("NM_MRC")).toString().trimmed();
  const QString modelo = FDQOrdem->ValueOf(QStringLiteral("NM_MOD")).toString().trimmed();
  DataSet& marcas = FDQMarcas->DataSet();
  const int nome = marcas.fieldIndex(QStringLiteral("NM_MRC")), cod = marcas.fieldIndex(QStringLiteral("CD_MRC"));
  QVariant codigo;
  for (int r = 0; r < marcas.fetchedCount() && codigo.isNull(); ++r)
    if (marcas.valueAt(r, nome).toString().trimmed().compare(marca, Qt::CaseInsensitive) == 0)
      codigo = marcas.valueAt(r, cod);
  if (codigo.isNull()) {
    marcas.append();
    codigo = pk::data::generatorId(FDb, QStringLiteral("GEN_MARCAS"), 1);
    marcas.setValue(QStringLiteral("CD_MRC"), codigo);
    marcas.setValue(QStringLiteral("NM_MRC"), marca);
    marcas.post();
  }
  DataSet& modelos = FDQModelos->DataSet();
  if (modelos.hasPendingUpdates()) modelos.cancelUpdates();  // left by an attempt that was not saved
  modelos.setParam(QStringLiteral("CD_MRC"), codigo);
  modelos.open();
  modelos.fetchAll();
  const int nm = modelos.fieldIndex(QStringLiteral("NM_MOD")), idx = modelos.fieldIndex(QStringLiteral("CD_IDX"));
  int last = 0;
  for (int r = 0; r < modelos.fetchedCount(); ++r) {
    if (modelos.valueAt(r, nm).toString().trimmed().compare(modelo, Qt::CaseInsensitive) == 0) return;
    last = std::max(last, modelos.valueAt(r, idx).toInt());
  }
  modelos.append();
  modelos.setValue(QStringLiteral("CD_MRC"), codigo);
  modelos.setValue(QStringLiteral("CD_IDX"), last + 1);
  modelos.setValue(QStringLiteral("NM_MOD"), modelo);
  modelos.post();
}

void TDM_OrdensServico::Gravar(bool excluirPagamentos) {
  ResolveMarcaModelo();
  DataSet& venda = FDQVenda->DataSet();
  DataSet& ordem = FDQOrdem->DataSet();
  DataSet& itens = FQ_Itens->DataSet();
  const bool novo = venda.state() == State::Insert;
  const int emp = venda.value(QStringLiteral("CD_EMP")).toInt();
  const int vnd = venda.value(QStringLiteral("CD_VND")).toInt();
  FGravando = true;
  try {
    if (Editing(itens)) itens.post();
    if (Editing(ordem)) ordem.post();
    if (Editing(venda)) venda.post();
    pk::data::runInTransaction(FDb, [&] {
      itens.writeUpdates();
      venda.writeUpdates();
      FDQMarcas->DataSet().writeUpdates();
      FDQModelos->DataSet().writeUpdates();
      ordem.writeUpdates();
      if (excluirPagamentos) ExcluiPagamentos(emp, vnd);
    });
  } catch (const std::exception& e) {
    // Nothing was written: the order stays open with what was typed.
    if (venda.state() == State::Browse && !venda.eof()) venda.edit();
    if (ordem.state() == State::Browse && !ordem.eof()) ordem.edit();
    FGravando = false;
    // Another workstation saved this order since it was read: the window offers to read it again.
    if (dynamic_cast<const pk::data::RecordChangedError*>(&e)) throw;
    if (dynamic_cast<const DataError*>(&e)) {
      MessageBox(FrmCad, QString::fromUtf8(e.what()), QStringLiteral("Erro ao Gravar"), TMsgIcon::Error);
      throw EAbort();
    }
    throw;
  }
  for (vx::TPkDataSet* ds : {FQ_Itens, FDQVenda, FDQMarcas, FDQModelos, FDQOrdem}) ds->DataSet().commitUpdates();
  FGravando = false;
  Q_UNUSED(novo);
}

void TDM_OrdensServico::ExcluiPagamentos(int codEmpresa, int codVenda) {
  pk::data::exec(FDb, QStringLiteral("DELETE FROM CLIENTES_CONTAS WHERE CD_EMP = ? AND CD_MOV = ?"), {codEmpresa, codVenda});
  receipts::DeleteTenders(FDb, codEmpresa, codVenda, QStringLiteral("V"));
}

void TDM_OrdensServico::ExcluiFormasPagamento(int codEmpresa, int codVenda) {
  if (GetMovNum(codEmpresa, codVenda)) {
    MessageBox(FrmCad,
               QStringLiteral("Não é possivel reprogramar os valores de recebimento, já existe movimentação com os "
                              "numerários lançados para esse pedido"),
               QStringLiteral("Aviso"), TMsgIcon::Warning);
    return;
  }
  // The payments and the delivery go together, or neither does. The discount or surcharge the
  // receipt gave the sale goes with its payments.
  pk::data::runInTransaction(FDb, [&] {
    ExcluiPagamentos(codEmpresa, codVenda);
    pk::data::exec(FDb, QStringLiteral("UPDATE VENDAS SET NR_VLR_DSC = 0, NR_VLR_ACR = 0 WHERE CD_EMP = ? AND CD_VND = ?"),
                   {codEmpresa, codVenda});
    pk::data::exec(FDb,
                   QStringLiteral("UPDATE ORDENS_SERVICO SET TF_ENT = 'N', "
                                  "TP_SIT = CASE WHEN TP_ORD = 'E' THEN 'A' ELSE TP_SIT END "
                                  "WHERE CD_EMP = ? AND CD_VND = ?"),
                   {codEmpresa, codVenda});
  });
}

bool TDM_OrdensServico::GetMovNum(int codEmpresa, int codMov) {
  QSqlQuery q(FDb);
  q.prepare(QStringLiteral(
      "SELECT 'Q' TP_MOV FROM NUM_CHEQUES C WHERE C.TP_MOV = 'V' AND C.TP_SIT <> 'A' AND C.CD_EMP = ? AND C.CD_MOV = ? "
      "UNION ALL "
      "SELECT 'T' TP_MOV FROM NUM_CARTAO T WHERE T.TP_MOV = 'V' AND T.TP_SIT = 'P' AND T.CD_EMP = ? AND T.CD_MOV = ? "
      "UNION ALL "
      "SELECT 'C' TP_MOV FROM CLIENTES_CONTAS CC WHERE CC.CD_EMP = ? AND CC.CD_MOV = ? "
      "AND (COALESCE(CC.CD_FTR, 0) > 0 OR TP_SIT <> 'A')"));
  for (int i = 0; i < 3; ++i) {
    q.addBindValue(codEmpresa);
    q.addBindValue(codMov);
  }
  if (!q.exec()) throw DataError(q.lastError().text().toStdString());
  return q.next();
}

std::pair<QString, QString> TDM_OrdensServico::SituacaoNoBanco(int codEmpresa, int codVenda) {
  const QVariantMap row = pk::data::readRow(
      FDb, QStringLiteral("SELECT TP_SIT, TF_ENT FROM ORDENS_SERVICO O WHERE O.CD_EMP = ? AND O.CD_VND = ?"),
      {codEmpresa, codVenda});
  return {row.value(QStringLiteral("TP_SIT")).toString().trimmed(), row.value(QStringLiteral("TF_ENT")).toString().trimmed()};
}

void TDM_OrdensServico::OnDelete(vx::TDataSetIntf*, quint8) {
  const int emp = FDQVenda->ValueOf(QStringLiteral("CD_EMP")).toInt();
  const int vnd = FDQVenda->ValueOf(QStringLiteral("CD_VND")).toInt();
  if (GetMovNum(emp, vnd))
    throw vx::Exception(QStringLiteral("Não é possivel reprogramar os valores de recebimento. Já existe movimentação "
                                       "com os numerários lançados para essa ordem de serviço."));
  if (!shared::Confirm(FrmCad, QStringLiteral("Confirma o cancelamento?"))) throw EAbort();
  // The sale and its items stay; the order is marked cancelled.
  DataSet& ordem = FDQOrdem->DataSet();
  if (!Editing(ordem)) ordem.edit();
  ordem.setValue(QStringLiteral("TP_SIT"), QStringLiteral("X"));
  ordem.post();
  try {
    ordem.applyUpdates();
  } catch (...) {
    ordem.cancelUpdates();
    throw;
  }
}

void TDM_OrdensServico::AlternaSituacao(int codEmpresa, int codVenda, const QString& atual, const QString& espera) {
  const QString nome = espera == QLatin1String("P") ? QStringLiteral("Aguardando Peça") : QStringLiteral("Aguardando RMA");
  QString nova;
  if (atual == QLatin1String("V")) {
    if (!shared::Confirm(FrmCad, QStringLiteral("Confirma mudança de situação para \"%1\"?").arg(nome))) return;
    nova = espera;
  } else if (atual == espera) {
    if (!shared::Confirm(FrmCad, QStringLiteral("Confirma remoção da situação \"%1\"?").arg(nome))) return;
    nova = QStringLiteral("V");
  } else {
    throw vx::Exception(QStringLiteral("Operação inválida."));
  }
  pk::data::runInTransaction(FDb, [&] {
    pk::data::exec(FDb, QStringLiteral("UPDATE ORDENS_SERVICO SET TP_SIT = ? WHERE CD_EMP = ? AND CD_VND = ?"),
                   {nova, codEmpresa, codVenda});
  });
}

// ---- lists ----------------------------------------------------------------------------------

QStringList TDM_OrdensServico::Marcas() {
  QStringList out;
  DataSet& m = FDQMarcas->DataSet();
  m.fetchAll();
  const int i = m.fieldIndex(QStringLiteral("NM_MRC"));
  for (int r = 0; r < m.fetchedCount(); ++r) out << m.valueAt(r, i).toString();
  return out;
}

QStringList TDM_OrdensServico::Modelos(const QString& marca) {
  DataSet& m = FDQMarcas->DataSet();
  m.fetchAll();
  QVariant codigo;
  for (int r = 0; r < m.fetchedCount() && codigo.isNull(); ++r)
    if (m.valueAt(r, m.fieldIndex(QStringLiteral("NM_MRC"))).toString().trimmed().compare(marca.trimmed(),
                                                                                          Qt::CaseInsensitive) == 0)
      codigo = m.valueAt(r, m.fieldIndex(QStringLiteral("CD_MRC")));
  QStringList out;
  if (codigo.isNull()) return out;
  QSqlQuery q(FDb);
  q.prepare(QStringLiteral("SELECT NM_MOD FROM MARCAS_MODELOS WHERE CD_MRC = ? ORDER BY NM_MOD"));
  q.addBindValue(codigo);
  if (!q.exec()) throw DataError(q.lastError().text().toStdString());
  while (q.next()) out << q.value(0).toString();
  return out;
}

QStringList TDM_OrdensServico::Estoques() {
  QStringList out;
  vx::TDataSetIntf& e = *FDQListaEstoques;
  e.Close();
  e.Open();
  const int code = e.FieldByName(QStringLiteral("CD_EST")), active = e.FieldByName(QStringLiteral("TF_ATV"));
  for (int r = 0; r < e.RecordCount(); ++r)
    if (e.ValueAt(r, active).toString().trimmed() != QLatin1String("N"))
      out << QStringLiteral("%1").arg(e.ValueAt(r, code).toInt(), 3, 10, QLatin1Char('0'));
  return out;
}

}  // namespace jobcards
