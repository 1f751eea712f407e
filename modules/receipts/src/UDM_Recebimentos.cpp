#include "receipts/UDM_Recebimentos.h"

#include "shared/Funcoes.h"
#include "vx/User.h"
#include "vx/messages.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace receipts {

using pk::Money;
using pk::data::DataError;
using pk::data::DataSet;
using pk::data::State;

namespace {

const QString kParamError = QStringLiteral("Parâmetros de recebimento inválidos.");

Money Percent(Money part, Money whole) {
  // The share of a zero subtotal is 0 (there is nothing to take a share of).
  if (whole == Money()) return Money();
  return Money::fromDoubleTiesEven(part.toLongDouble() * 100 / whole.toLongDouble());
}

Money OfPercent(Money whole, Money percent) {
  return Money::fromDoubleTiesEven(whole.toLongDouble() * percent.toLongDouble() / 100);
}

Money Rate(double percent) { return Money::fromDouble(percent); }

// INSERT of one row; the column names are the program's, every value a bound parameter.
void Insert(QSqlDatabase& db, const QString& table, const QList<QPair<const char*, QVariant>>& values) {
  QStringList cols, marks;
  QVariantList v;
  for (const auto& [col, value] : values) {
    cols << QString::fromLatin1(col);
    marks << QStringLiteral("?");
    v << value;
  }
  pk::data::exec(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(", "), marks.join(", ")), v);
}

bool Editing(const DataSet& ds) { return ds.state() == State::Edit || ds.state() == State::Insert; }

}  // namespace

// ---------------------------------------------------------------------------------------------

TParametrosRecebimento TParametrosRecebimento::Parse(const QString& text) {
  const Funcoes::TStringArray parts = Funcoes::ExplodeStr(text.toStdString(), U';');
  auto at = [&](std::size_t i) { return i < parts.size() ? QString::fromStdString(parts[i]).trimmed() : QString(); };
  auto integer = [&](std::size_t i) {
    bool ok = false;
    const int v = at(i).toInt(&ok);
    if (!ok) throw vx::Exception(kParamError);
    return v;
  };
  TParametrosRecebimento p;
  p.CD_EMP = integer(0);
  p.CD_MOV = integer(1);
  p.TP_MOV = at(2);
  p.TF_PAR = p.TP_MOV == QLatin1String("Q");
  p.CD_CXA = integer(3);
  p.CD_CLI = integer(4);
  p.TF_VST = at(5) == QLatin1String("S");
  p.DT_MOV = QDate::fromString(at(7), QStringLiteral("d/M/yyyy"));
  if (!p.DT_MOV.isValid()) throw vx::Exception(kParamError);
  const auto value = Money::parse(at(8).toStdString());
  if (!value) throw vx::Exception(kParamError);
  p.NR_VLR = *value;
  p.NR_DOC = QString::number(p.CD_MOV);
  return p;
}

// ---------------------------------------------------------------------------------------------

TDM_Recebimentos::TDM_Recebimentos(QObject* owner, vx::TModuleInstance* module, const QString& params,
                                   QSqlDatabase db)
    : TDM_Base(owner, module),
      FDb(db.isValid() ? db : (module && module->ModuleInterface() ? module->ModuleInterface()->DBConnection() : db)) {
  FParams = TParametrosRecebimento::Parse(params);

  // Payment forms that are not deleted.
  {
    QSqlQuery q(FDb);
    if (!q.exec(QStringLiteral("SELECT * FROM FORMAS_PAGAMENTO WHERE COALESCE(TF_DEL, 'N') = 'N'")))
      throw DataError(q.lastError().text().toStdString());
    while (q.next()) {
      TFormaPagamento f;
      f.CD_FRM = q.value(QStringLiteral("CD_FRM")).toInt();
      f.DS_FRM = q.value(QStringLiteral("DS_FRM")).toString();
      f.TP_FRM = q.value(QStringLiteral("TP_FRM")).toString().trimmed();
      f.TP_MOD_FRM = q.value(QStringLiteral("TP_MOD_FRM")).toString().trimmed();
      f.TF_VST = q.value(QStringLiteral("TF_VST")).toString().trimmed();
      f.CD_CNT = q.value(QStringLiteral("CD_CNT"));
      f.NR_JRZ = q.value(QStringLiteral("NR_JRZ")).toDouble();
      f.NR_JRZ_DSC = q.value(QStringLiteral("NR_JRZ_DSC")).toDouble();
      f.NR_PRZ = q.value(QStringLiteral("NR_PRZ")).toInt();
      f.NR_QTD_PAR = q.value(QStringLiteral("NR_QTD_PAR")).toInt();
      f.NR_QTD_PRM = q.value(QStringLiteral("NR_QTD_PRM")).toInt();
      f.NR_VLR_ADC = MoneyOf(q.value(QStringLiteral("NR_VLR_ADC")));
      FFormas.insert(f.CD_FRM, f);
    }
  }

  CriaTotais();
  CarregaCliente();

  // A discount or surcharge recorded by an earlier receipt of the movement.
  const QVariantMap descAcres = pk::data::readRow(
      FDb,
      QStringLiteral("SELECT SUM(NR_VLR) NR_VLR FROM NUMERARIOS WHERE CD_EMP = ? AND CD_MOV = ? AND CD_NUM = -1 "
                     "AND TP_MOV = ?"),
      {FParams.CD_EMP, FParams.CD_MOV, FParams.TP_MOV});
  const Money recorded = MoneyOf(descAcres.value(QStringLiteral("NR_VLR")));
  if (recorded > Money()) SetTotal(QStringLiteral("NR_ACR"), recorded);
  else if (recorded < Money()) SetTotal(QStringLiteral("NR_DSC"), -recorded);
  SetTotal(QStringLiteral("NR_DSC_PER"), Percent(Total(QStringLiteral("NR_DSC")), FParams.NR_VLR));
  SetTotal(QStringLiteral("NR_ACR_PER"), Percent(Total(QStringLiteral("NR_ACR")), FParams.NR_VLR));
  SetTotal(QStringLiteral("NR_REC"), Money());
  PostTotais();

  FParametrosEmpresa = pk::data::readRow(FDb, QStringLiteral("SELECT * FROM PARAMETROS WHERE CD_EMP = ?"), {FParams.CD_EMP});

  auto list = [this](const QString& sql) {
    auto* ds = new vx::TPkDataSet(FDb, QString(), sql, this);
    ds->SetParam(QStringLiteral("CD_EMP"), FParams.CD_EMP);
    ds->Open();
    return ds;
  };
  FQ_ContasCorrentes = list(QStringLiteral(
      "SELECT CD_CNT, DS_CNT FROM CONTAS WHERE CD_EMP = :CD_EMP AND COALESCE(TF_ATV, 'S') = 'S' ORDER BY CD_CNT"));
  FQ_CentrosCusto = list(QStringLiteral("SELECT CD_CTR, DS_CTR FROM CENTROS_CUSTO WHERE CD_EMP = :CD_EMP ORDER BY DS_CTR"));
  FQ_PlanoContas = list(QStringLiteral(
      "SELECT CD_PLN, NR_PLN, DS_PLN, NR_LVL, TP_PLN, CAST(0 AS INTEGER) CD_TIP_PLN, "
      "DS_PLN || ' - ' || NR_PLN DS_PLN_DES, NR_PLN || ' - ' || DS_PLN DS_PLN_NRO "
      "FROM PLANO_CONTAS WHERE CD_EMP = :CD_EMP AND TP_PLN IN ('R', 'N') ORDER BY NR_PLN"));
  FQ_Bancos = new vx::TPkDataSet(FDb, QString(), QStringLiteral("SELECT CD_BNC, NM_BNC FROM BANCOS ORDER BY NM_BNC"), this);
  FQ_Bancos->Open();

  FQ_ListFormas = new vx::TPkDataSet(FDb, QString(), QStringLiteral("SELECT * FROM FORMAS_PAGAMENTO WHERE 1 = 2"), this);
  connect(FQ_ListFormas, &vx::TDataSetIntf::CurrentChanged, this,
          [this] { vx::PostMessage(NumerarioHandle, vx::WM_RECEB_FORMSCROLL); });

  ConfiguraContas();
  AbreNumerarios();
  CarregaParcelasExistentes();
}

TDM_Recebimentos::~TDM_Recebimentos() {
  // The window-side view of the totals goes before the table it shows.
  delete FM_Totais;
  FM_Totais = nullptr;
}

// ---- totals ---------------------------------------------------------------------------------

void TDM_Recebimentos::CriaTotais() {
  FTotais = std::make_unique<DataSet>();
  std::vector<pk::data::Field> fields;
  auto add = [&](const char* name, QMetaType::Type type, const char* format = "") {
    pk::data::Field f;
    f.name = QString::fromLatin1(name);
    f.label = f.name;
    f.type = type;
    f.displayFormat = QString::fromLatin1(format);
    if (type == QMetaType::Double) f.scale = 4;
    fields.push_back(f);
  };
  const auto I = QMetaType::Int, S = QMetaType::QString, D = QMetaType::Double, B = QMetaType::Bool;
  add("CD_EMP", I);
  add("CD_MOV", I);
  add("TP_MOV", S);
  add("CD_CXA", I);
  add("TF_PAR", B);
  add("CD_CLI", I);
  add("NR_VLR_CRD", D, ",0.00");
  add("NR_VLR_VLE", D, ",0.00");
  add("NR_DOC", S);
  add("DT_MOV", QMetaType::QDate, "dd/mm/yyyy");
  add("TF_VST", B);
  add("NR_VLR", D, ",0.00");
  add("NR_JRZ", D, ",0.00");
  add("NR_DSC_PER", D, ",0.00");
  add("NR_DSC", D, ",0.00");
  add("NR_ACR_PER", D, ",0.00");
  add("NR_ACR", D, ",0.00");
  add("NR_REC", D, ",0.00");
  add("TF_CRD", B);
  add("NR_VLR_CRD_USD", D, ",0.00");
  add("NR_VLR_VLE_USD", D, ",0.00");
  add("CL_TOT", D, ",0.00");
  add("CL_RES", D, ",0.00");
  add("CL_TRC", D, ",0.00");
  FTotais->createTable(fields);
  // Named as the windows label them: a message about one names it so.
  const std::pair<const char*, const char*> rotulos[] = {
      {"NR_VLR", "Subtotal"},           {"NR_DSC_PER", "Desconto (%)"}, {"NR_DSC", "Desconto"},
      {"NR_ACR_PER", "Acréscimo (%)"},  {"NR_ACR", "Acréscimo"},        {"NR_JRZ", "Juros"},
      {"CL_TOT", "Total"},              {"NR_REC", "Recebido"},         {"CL_RES", "Restante"},
      {"CL_TRC", "Troco"},              {"NR_VLR_CRD", "Valor Disponível"}, {"NR_VLR_VLE", "Valor Disponível"}};
  for (const auto& [name, text] : rotulos) FTotais->field(QString::fromLatin1(name))->label = QString::fromUtf8(text);

  // The discount may not exceed the subtotal nor be negative.
  FTotais->field(QStringLiteral("NR_DSC"))->onValidate = [this](DataSet&, const pk::data::Field&, QVariant& v) {
    const Money m = MoneyOf(v);
    if (m > Total(QStringLiteral("NR_VLR")))
      throw DataError("O valor do desconto não pode ser maior que o subtotal.");
    if (m < Money()) throw DataError("O valor do desconto não pode ser menor que zero.");
  };
  FTotais->onChange = [this](DataSet& ds, const QString& field) { TotaisChange(ds, field); };

  FM_Totais = new vx::TPkDataSet(FTotais.get());
  FTotais->append();
  FTotais->setValue(QStringLiteral("CD_EMP"), FParams.CD_EMP);
  FTotais->setValue(QStringLiteral("CD_MOV"), FParams.CD_MOV);
  FTotais->setValue(QStringLiteral("TP_MOV"), FParams.TP_MOV);
  FTotais->setValue(QStringLiteral("CD_CXA"), FParams.CD_CXA);
  FTotais->setValue(QStringLiteral("TF_PAR"), FParams.TF_PAR);
  FTotais->setValue(QStringLiteral("CD_CLI"), FParams.CD_CLI);
  FTotais->setValue(QStringLiteral("TF_VST"), FParams.TF_VST);
  FTotais->setValue(QStringLiteral("DT_MOV"), FParams.DT_MOV);
  FTotais->setValue(QStringLiteral("NR_DOC"), FParams.NR_DOC);
  FTotais->setValue(QStringLiteral("TF_CRD"), false);
  for (const char* f : {"NR_VLR_CRD", "NR_VLR_VLE", "NR_JRZ", "NR_DSC_PER", "NR_DSC", "NR_ACR_PER", "NR_ACR", "NR_REC",
                        "NR_VLR_CRD_USD", "NR_VLR_VLE_USD"})
    FTotais->setValue(QString::fromLatin1(f), MoneyVar(Money()));
  FTotais->setValue(QStringLiteral("NR_VLR"), MoneyVar(FParams.NR_VLR));
  CalcTotais();
}

Money TDM_Recebimentos::Total(const QString& field) const { return MoneyOf(FTotais->value(field)); }

bool TDM_Recebimentos::TF_CRD() const { return FTotais->value(QStringLiteral("TF_CRD")).toBool(); }

void TDM_Recebimentos::SetTotalVar(const QString& field, const QVariant& value) {
  if (!Editing(*FTotais)) FTotais->edit();
  FTotais->setValue(field, value);
}

void TDM_Recebimentos::SetTotal(const QString& field, Money value) { SetTotalVar(field, MoneyVar(value)); }

void TDM_Recebimentos::PostTotais() {
  CalcTotais();
  FTotais->post();
}

// The calculated totals.
void TDM_Recebimentos::CalcTotais() {
  const bool was = FRecalculando;
  FRecalculando = true;
  const Money total = Total(QStringLiteral("NR_VLR")) + Total(QStringLiteral("NR_JRZ")) +
                      Total(QStringLiteral("NR_ACR")) - Total(QStringLiteral("NR_DSC"));
  const Money rec = Total(QStringLiteral("NR_REC"));
  if (!Editing(*FTotais)) FTotais->edit();
  FTotais->setValue(QStringLiteral("CL_TOT"), MoneyVar(total));
  FTotais->setValue(QStringLiteral("CL_RES"), MoneyVar(rec < total ? total - rec : Money()));
  FTotais->setValue(QStringLiteral("CL_TRC"), MoneyVar(rec > total ? rec - total : Money()));
  FRecalculando = was;
}

// A typed discount or surcharge: the typed field of each pair recomputes its partner.
void TDM_Recebimentos::TotaisChange(DataSet&, const QString& field) {
  if (FRecalculando) return;
  FRecalculando = true;
  const Money subtotal = Total(QStringLiteral("NR_VLR"));
  try {
    if (field == QLatin1String("NR_DSC") && !FDescontoPercentual)
      FTotais->setValue(QStringLiteral("NR_DSC_PER"), MoneyVar(Percent(Total(field), subtotal)));
    else if (field == QLatin1String("NR_DSC_PER") && FDescontoPercentual)
      FTotais->setValue(QStringLiteral("NR_DSC"), MoneyVar(OfPercent(subtotal, Total(field))));
    else if (field == QLatin1String("NR_ACR") && !FAcrescimoPercentual)
      FTotais->setValue(QStringLiteral("NR_ACR_PER"), MoneyVar(Percent(Total(field), subtotal)));
    else if (field == QLatin1String("NR_ACR_PER") && FAcrescimoPercentual)
      FTotais->setValue(QStringLiteral("NR_ACR"), MoneyVar(OfPercent(subtotal, Total(field))));
  } catch (...) {
    FRecalculando = false;
    throw;
  }
  FRecalculando = false;
  if (!field.startsWith(QLatin1String("CL_"))) CalcTotais();
}

// The totals of the tender rows (the row being edited counts again once it is posted).
void TDM_Recebimentos::AtualizaTotais() {
  if (!FQ_Numerarios || FRecalculando) return;
  DataSet& ds = FQ_Numerarios->DataSet();
  if (!ds.isOpen()) return;
  const int editing = ds.state() == State::Edit ? ds.recNo() : -1;
  Money rec, juros, credito, vale;
  bool crediario = false;
  const int vlr = ds.fieldIndex(QStringLiteral("NR_VLR")), num = ds.fieldIndex(QStringLiteral("CD_NUM"));
  for (int r = 0; r < ds.fetchedCount(); ++r) {
    if (r == editing) continue;
    const Money v = MoneyOf(ds.valueAt(r, vlr));
    const int code = ds.valueAt(r, num).toInt();
    rec += v;
    juros += JurosDaLinha(r);
    const TFormaPagamento* f = Forma(code);
    if (f && f->TP_FRM == QLatin1String("C")) crediario = true;
    if (code == -2) credito += v;
    if (code == -3) vale += v;
  }
  FRecalculando = true;
  try {
    SetTotal(QStringLiteral("NR_REC"), rec);
    SetTotal(QStringLiteral("NR_JRZ"), juros);
    SetTotalVar(QStringLiteral("TF_CRD"), crediario);
    SetTotal(QStringLiteral("NR_VLR_CRD_USD"), credito);
    SetTotal(QStringLiteral("NR_VLR_VLE_USD"), vale);
  } catch (...) {
    FRecalculando = false;
    throw;
  }
  FRecalculando = false;
  PostTotais();
}

Money TDM_Recebimentos::JurosDaLinha(int row) const {
  const DataSet& ds = FQ_Numerarios->DataSet();
  const TFormaPagamento* f = Forma(ds.valueAt(row, ds.fieldIndex(QStringLiteral("CD_NUM"))).toInt());
  if (!f || (f->TP_FRM != QLatin1String("T") && f->TP_FRM != QLatin1String("C"))) return Money();
  const Money v = MoneyOf(ds.valueAt(row, ds.fieldIndex(QStringLiteral("NR_VLR"))));
  const Money fin = MoneyOf(ds.valueAt(row, ds.fieldIndex(QStringLiteral("NR_VLR_FIN"))));
  return fin < v ? v - fin : Money();
}

// ---- client ---------------------------------------------------------------------------------

void TDM_Recebimentos::CarregaCliente() {
  FCliente = pk::data::readRow(FDb,
                     QStringLiteral("SELECT CD_CLI, NM_CLI, NR_CPF, NR_TEL, NR_VLR_CRD_DEV, CD_FNC_COB, NR_CRD, TF_RPR, "
                                    "NR_VLR_DSC FROM CLIENTES WHERE CD_CLI = ?"),
                     {FParams.CD_CLI});
  SetTotal(QStringLiteral("NR_VLR_CRD"), MoneyOf(FCliente.value(QStringLiteral("NR_VLR_CRD_DEV"))));
  SetTotal(QStringLiteral("NR_VLR_VLE"), MoneyOf(FCliente.value(QStringLiteral("NR_CRD"))));
}

// ---- payment forms --------------------------------------------------------------------------

const TFormaPagamento* TDM_Recebimentos::Forma(int code) const {
  auto it = FFormas.constFind(code);
  return it == FFormas.constEnd() ? nullptr : &it.value();
}

QString TDM_Recebimentos::TipoNumerario() const {
  const DataSet& ds = FQ_Numerarios->DataSet();
  if (!ds.isOpen()) return {};
  const TFormaPagamento* f = Forma(ds.value(QStringLiteral("CD_NUM")).toInt());
  return f ? f->TP_FRM : QString();
}

void TDM_Recebimentos::AbrirListFormas() {
  QString sql = QStringLiteral("SELECT * FROM FORMAS_PAGAMENTO WHERE COALESCE(TF_DEL, 'N') = 'N' AND CD_FRM <> -1");
  if (FParams.TF_VST) sql += QStringLiteral(" AND TF_VST = 'S'");
  // One credit sale per movement, and none where only part may be received.
  if (FParams.TP_MOV == QLatin1String("Q") || TF_CRD()) sql += QStringLiteral(" AND TP_FRM <> 'C'");
  if (Total(QStringLiteral("NR_VLR_CRD")) <= Money()) sql += QStringLiteral(" AND CD_FRM <> -2");
  if (Total(QStringLiteral("NR_VLR_VLE")) <= Money()) sql += QStringLiteral(" AND CD_FRM <> -3");
  sql += QStringLiteral(" AND CD_FRM NOT IN (-4, -5) AND COALESCE(TP_MOD_FRM, 'T') IN ('T', 'R') ORDER BY DS_FRM");
  FQ_ListFormas->Close();
  FQ_ListFormas->SetSQL(sql);
  FQ_ListFormas->Open();
}

// ---- tender rows ----------------------------------------------------------------------------

void TDM_Recebimentos::AbreNumerarios() {
  FQ_Numerarios = new vx::TPkDataSet(
      FDb, QString(),
      QStringLiteral(
          "SELECT N.CD_NUM, F.DS_FRM LK_DES_FRM, F.TP_FRM LK_TIP_FRM, N.CD_EMP, N.CD_MOV, N.CD_IDX, N.TP_MOV, "
          "N.CD_CXA, N.NR_DOC, N.NR_VLR, N.DT_VNC, N.NM_TLR, N.NR_CPF, N.NR_AGE, N.NR_CNT, N.CD_BNC, B.NM_BNC, "
          "N.NR_CMP, N.NR_CD1, N.NR_CD2, N.NR_CD3, N.NR_TEL, N.CD_CNT, N.DT_CHQ, N.NR_PAR, N.NR_VLR_PAR, "
          "N.NR_VLR_TOT, N.NR_VLR_FIN, F.NR_JRZ, N.DH_MOV, N.CD_PLN_CNT, N.CD_CTR, N.TP_NUM, "
          "CAST(0 AS DOUBLE PRECISION) NR_VLR_ALQ, N.NR_JRZ_DSC, F.NR_PRZ "
          "FROM NUMERARIOS N "
          "LEFT JOIN FORMAS_PAGAMENTO F ON (F.CD_FRM = N.CD_NUM) "
          "LEFT JOIN BANCOS B ON (B.CD_BNC = N.CD_BNC) "
          "WHERE N.CD_EMP = :CD_EMP AND N.CD_MOV = :CD_MOV AND N.TP_MOV = :TP_MOV AND N.CD_NUM <> -1 "
          "ORDER BY N.CD_IDX"),
      this);
  // The rows are the receipt's working copy: they are never written back as they stand.
  FQ_Numerarios->CachedUpdates = true;
  FQ_Numerarios->SetParam(QStringLiteral("CD_EMP"), FParams.CD_EMP);
  FQ_Numerarios->SetParam(QStringLiteral("CD_MOV"), FParams.CD_MOV);
  FQ_Numerarios->SetParam(QStringLiteral("TP_MOV"), FParams.TP_MOV);
  DataSet& ds = FQ_Numerarios->DataSet();
  ds.onNewRecord = [this](DataSet& d) { NumerarioNovo(d); };
  ds.onChange = [this](DataSet& d, const QString& f) { NumerarioChange(d, f); };
  ds.beforePost = [this](DataSet& d) { NumerarioBeforePost(d); };
  ds.subscribe([this](const pk::data::DataSetNotice& n) {
    using K = pk::data::DataSetNotice;
    if (n.kind == K::Reset || n.kind == K::RowsInserted || n.kind == K::RowRemoved || n.kind == K::CurrentChanged ||
        (n.kind == K::RowChanged && FQ_Numerarios->DataSet().state() == State::Browse))
      AtualizaTotais();
  });
  ds.open();
  ds.fetchAll();
  ConfiguraNumerarios();
  AtualizaTotais();
}

void TDM_Recebimentos::ConfiguraNumerarios() {
  vx::TPkDataSet& n = *FQ_Numerarios;
  using pk::data::MoneyKind;
  auto label = [&](const char* name, const char* text, MoneyKind money = MoneyKind::None, const char* format = "") {
    const int i = n.FindField(QString::fromLatin1(name));
    if (i < 0) return;
    vx::TFieldRef f = n.FieldRef(i);
    f.SetDisplayLabel(QString::fromUtf8(text));
    f.SetMoney(money);
    if (*format) f.SetDisplayFormat(QString::fromLatin1(format));
  };
  label("CD_NUM", "Código");
  label("LK_DES_FRM", "Forma de Pagamento");
  label("NR_VLR", "Valor", MoneyKind::Value, ",0.00");
  label("NR_VLR_PAR", "Valor Parcela", MoneyKind::Value, ",0.00");
  label("NR_VLR_FIN", "Total Financiamento", MoneyKind::Value, ",0.00");
  label("NR_VLR_TOT", "Valor Total", MoneyKind::Value, ",0.00");
  label("NR_PAR", "Parcelas");
  label("NR_JRZ", "Juros/Mês", MoneyKind::None, ",0.00");
  label("DT_VNC", "Vencimento", MoneyKind::None, "dd/mm/yyyy");
  label("DT_CHQ", "Data do Cheque", MoneyKind::None, "dd/mm/yyyy");
  // Typed digit after digit, a date fills its places instead of running on after the one shown.
  for (const char* name : {"DT_VNC", "DT_CHQ"})
    if (const int i = n.FindField(QString::fromLatin1(name)); i >= 0)
      n.FieldRef(i).SetEditMask(QStringLiteral("!99/99/9999;1;_"));
  label("NR_DOC", "Documento");
  label("NM_TLR", "Titular");
  label("NR_CPF", "CPF/CNPJ");
  label("NR_AGE", "Agência");
  label("NR_CNT", "Conta");
  label("CD_BNC", "Banco");
  label("NM_BNC", "Nome do Banco");
  label("NR_CMP", "Compensação");
  label("NR_TEL", "Telefone");
  label("NR_CD1", "Linha 1");
  label("NR_CD2", "Linha 2");
  label("NR_CD3", "Linha 3");
  label("CD_CTR", "Centro de Custo");
  label("CD_CNT", "Conta Corrente");
  label("CD_PLN_CNT", "Plano Contas");
}

void TDM_Recebimentos::NumerarioNovo(DataSet& ds) {
  int maxIdx = 0;
  const int idx = ds.fieldIndex(QStringLiteral("CD_IDX"));
  for (int r = 0; r < ds.fetchedCount(); ++r) maxIdx = std::max(maxIdx, ds.valueAt(r, idx).toInt());
  const Money res = Total(QStringLiteral("CL_RES"));
  ds.setValue(QStringLiteral("CD_EMP"), FParams.CD_EMP);
  ds.setValue(QStringLiteral("CD_MOV"), FParams.CD_MOV);
  ds.setValue(QStringLiteral("TP_MOV"), FParams.TP_MOV);
  ds.setValue(QStringLiteral("CD_CXA"), FParams.CD_CXA);
  ds.setValue(QStringLiteral("CD_NUM"), 0);
  ds.setValue(QStringLiteral("NR_VLR"), MoneyVar(res));
  ds.setValue(QStringLiteral("NR_VLR_FIN"), MoneyVar(res));
  ds.setValue(QStringLiteral("CD_IDX"), maxIdx + 1);
  ds.setValue(QStringLiteral("NM_TLR"), FCliente.value(QStringLiteral("NM_CLI")));
  ds.setValue(QStringLiteral("NR_CPF"), FCliente.value(QStringLiteral("NR_CPF")));
  ds.setValue(QStringLiteral("NR_TEL"), FCliente.value(QStringLiteral("NR_TEL")));
  for (const char* f : {"NM_BNC", "NR_AGE", "NR_CNT", "NR_DOC", "NR_CD1", "NR_CD2", "NR_CD3"})
    ds.setValue(QString::fromLatin1(f), QString());
  ds.setValue(QStringLiteral("CD_PLN_CNT"), FParametrosEmpresa.value(FParams.TF_VST ? QStringLiteral("CD_PLN_VST")
                                                                                    : QStringLiteral("CD_PLN_PRZ")));
  ds.setValue(QStringLiteral("CD_CTR"), FParametrosEmpresa.value(QStringLiteral("CD_CTR")));
  // The account of the form offered first; the company's default account while none is.
  QVariant account = FParametrosEmpresa.value(QStringLiteral("CD_CNT"));
  if (FQ_ListFormas && FQ_ListFormas->Active() && FQ_ListFormas->RecNo() > 0)
    account = FQ_ListFormas->ValueOf(QStringLiteral("CD_CNT"));
  ds.setValue(QStringLiteral("CD_CNT"), account);
  ds.setValue(QStringLiteral("DH_MOV"), QDateTime(FParams.DT_MOV, QTime(0, 0)));
  ds.setValue(QStringLiteral("DT_VNC"), FParams.DT_MOV);
  ds.setValue(QStringLiteral("DT_CHQ"), FParams.DT_MOV);
  ds.setValue(QStringLiteral("CD_BNC"), 0);
  ds.setValue(QStringLiteral("NR_CMP"), 0);
  ds.setValue(QStringLiteral("NR_PAR"), 0);
}

void TDM_Recebimentos::NumerarioChange(DataSet& ds, const QString& field) {
  if (field == QLatin1String("CD_NUM")) {
    const TFormaPagamento* f = Forma(ds.value(field).toInt());
    ds.setValue(QStringLiteral("LK_DES_FRM"), f ? f->DS_FRM : QString());
    ds.setValue(QStringLiteral("LK_TIP_FRM"), f ? f->TP_FRM : QString());
    ds.setValue(QStringLiteral("TP_NUM"), f ? f->TP_FRM : QString());
    if (!f) return;
    ds.setValue(QStringLiteral("NR_JRZ"), f->NR_JRZ);
    ds.setValue(QStringLiteral("CD_CNT"), f->CD_CNT);
    ds.setValue(QStringLiteral("NR_PRZ"), f->NR_PRZ);
    ds.setValue(QStringLiteral("NR_JRZ_DSC"), f->TP_FRM == QLatin1String("T") ? f->NR_JRZ_DSC : 0.0);
    ds.setValue(QStringLiteral("NR_PAR"), f->NR_QTD_PAR);
  } else if (field == QLatin1String("NR_PAR") || field == QLatin1String("NR_VLR_FIN")) {
    const TFormaPagamento* f = Forma(ds.value(QStringLiteral("CD_NUM")).toInt());
    const QString kind = f ? f->TP_FRM : QString();
    if (kind == QLatin1String("T")) CalcCartao(ds);
    // New terms drop the instalments generated for the old ones; those of another credit-sale row
    // (which this row may not become, see the check before posting) stay.
    else if (kind == QLatin1String("C") && !ParcelasSomenteLeitura && !TF_CRD()) ExcluiParcelas();
  } else if (field == QLatin1String("CD_BNC")) {
    QString name;
    const QVariant code = ds.value(field);
    if (!code.isNull() && FQ_Bancos && FQ_Bancos->Active()) {
      vx::TDataSetIntf& b = *FQ_Bancos;
      for (int r = 0; r < b.RecordCount(); ++r)
        if (b.ValueAt(r, b.FieldByName(QStringLiteral("CD_BNC"))).toInt() == code.toInt())
          name = b.ValueAt(r, b.FieldByName(QStringLiteral("NM_BNC"))).toString();
    }
    ds.setValue(QStringLiteral("NM_BNC"), name);
  }
}

// A card tender: instalments of the financed amount at the form's interest.
void TDM_Recebimentos::CalcCartao(DataSet& ds) {
  const int count = ds.value(QStringLiteral("NR_PAR")).toInt();
  if (count < 1) {
    ds.setValue(QStringLiteral("NR_VLR_PAR"), MoneyVar(Money()));
    return;
  }
  const TFormaPagamento* f = Forma(ds.value(QStringLiteral("CD_NUM")).toInt());
  const Money instalment = Funcoes::Arredonda(
      Funcoes::CalcParcelas(Rate(f ? f->NR_JRZ : 0), MoneyOf(ds.value(QStringLiteral("NR_VLR_FIN"))), Money(count)), 2);
  ds.setValue(QStringLiteral("NR_VLR_PAR"), MoneyVar(instalment));
  ds.setValue(QStringLiteral("NR_VLR"), MoneyVar(Funcoes::Arredonda(instalment * count, 2)));
}

void TDM_Recebimentos::NumerarioBeforePost(DataSet& ds) {
  const TFormaPagamento* f = Forma(ds.value(QStringLiteral("CD_NUM")).toInt());
  if (TF_CRD() && f && f->TP_FRM == QLatin1String("C"))
    throw vx::Exception(QStringLiteral("Você só pode cadastrar um crediário por venda. Caso queira aumentar as parcelas, "
                                       "altere o que já foi lançado."));
  if (Funcoes::Arredonda(MoneyOf(ds.value(QStringLiteral("NR_VLR"))), 2) <= Money())
    throw vx::Exception(QStringLiteral("Informe um valor maior ou igual a zero."));
}

void TDM_Recebimentos::ExcluiNumerario() {
  DataSet& n = FQ_Numerarios->DataSet();
  if (Editing(n)) n.cancel();
  if (n.eof()) return;
  // A credit sale takes its instalments with it.
  if (TipoNumerario() == QLatin1String("C")) ExcluiParcelas();
  FQ_Numerarios->Delete();
}

// ---- credit-sale instalments ----------------------------------------------------------------

void TDM_Recebimentos::ConfiguraContas() {
  FQ_Contas = new vx::TPkDataSet(
      FDb, QStringLiteral("CLIENTES_CONTAS"),
      QStringLiteral("SELECT * FROM CLIENTES_CONTAS WHERE CD_EMP = :CD_EMP AND CD_MOV = :CD_MOV ORDER BY CD_CNT"), this);
  // Written with the tenders when the receipt is confirmed.
  FQ_Contas->CachedUpdates = true;
  FQ_Contas->SetParam(QStringLiteral("CD_EMP"), FParams.CD_EMP);
  FQ_Contas->SetParam(QStringLiteral("CD_MOV"), FParams.CD_MOV);
  DataSet& c = FQ_Contas->DataSet();
  c.onNewRecord = [this](DataSet& d) {
    const DataSet& n = FQ_Numerarios->DataSet();
    d.setValue(QStringLiteral("CD_EMP"), FParams.CD_EMP);
    d.setValue(QStringLiteral("CD_MOV"), FParams.CD_MOV);
    d.setValue(QStringLiteral("TP_MOV"), FParams.TP_MOV);
    d.setValue(QStringLiteral("CD_CLI"), FParams.CD_CLI);
    vx::TUser* user = Module && Module->ModuleInterface() ? Module->ModuleInterface()->User() : nullptr;
    d.setValue(QStringLiteral("CD_FNC"), user ? user->EmployerId() : 0);
    d.setValue(QStringLiteral("CD_NUM"), n.value(QStringLiteral("CD_NUM")));
    d.setValue(QStringLiteral("CD_FTR"), 0);
    d.setValue(QStringLiteral("DT_LNC"), FParams.DT_MOV);
    d.setValue(QStringLiteral("CD_CNT"), 0);
    d.setValue(QStringLiteral("TP_SIT"), QStringLiteral("A"));
    d.setValue(QStringLiteral("TP_DEV"), QStringLiteral("C"));
    d.setValue(QStringLiteral("TP_CNT_REC"), QStringLiteral("M"));
  };
  c.open();
  c.fetchAll();
  // A received instalment keeps its due date.
  if (pk::data::Field* due = c.field(QStringLiteral("DT_VNC")))
    due->onValidate = [](DataSet& d, const pk::data::Field&, QVariant&) {
      if (d.value(QStringLiteral("CD_FTR")).toInt() > 0)
        throw DataError("Você não pode mudar o vencimento de uma conta já recebida.");
    };
  auto label = [&](const char* name, const char* text, const char* format = "") {
    const int i = FQ_Contas->FindField(QString::fromLatin1(name));
    if (i < 0) return;
    vx::TFieldRef f = FQ_Contas->FieldRef(i);
    f.SetDisplayLabel(QString::fromUtf8(text));
    if (*format) f.SetDisplayFormat(QString::fromLatin1(format));
  };
  label("NR_DOC", "Documento");
  label("DT_VNC", "Vencimento", "dd/mm/yyyy");
  label("NR_VLR", "Valor", ",0.00");
}

bool TDM_Recebimentos::ParcelasGeradas() const { return !FQ_Contas->DataSet().isEmpty(); }

// Removes the instalments from the working copy (they leave the database with the receipt).
void TDM_Recebimentos::ExcluiParcelas() {
  DataSet& c = FQ_Contas->DataSet();
  ContasTag = 0;
  try {
    if (Editing(c)) c.cancel();
    while (!c.isEmpty()) {
      c.first();
      c.remove();
    }
  } catch (...) {
    ContasTag = 1;
    throw;
  }
  ContasTag = 1;
}

void TDM_Recebimentos::CarregaParcelasExistentes() {
  DataSet& c = FQ_Contas->DataSet();
  if (c.isEmpty()) return;
  Money sum;
  for (int r = 0; r < c.fetchedCount(); ++r) sum += MoneyOf(c.valueAt(r, c.fieldIndex(QStringLiteral("NR_VLR"))));
  c.last();
  const QVariant form = c.value(QStringLiteral("CD_NUM")), account = c.value(QStringLiteral("CD_CNT_COR")),
                 chart = c.value(QStringLiteral("CD_PLN_CNT")), count = c.value(QStringLiteral("NR_PAR")),
                 financed = c.value(QStringLiteral("NR_VLR_FIN"));
  ParcelasSomenteLeitura = true;
  try {
    DataSet& n = FQ_Numerarios->DataSet();
    n.append();
    n.setValue(QStringLiteral("CD_NUM"), form);
    n.setValue(QStringLiteral("CD_CNT"), account);
    n.setValue(QStringLiteral("CD_PLN_CNT"), chart);
    n.setValue(QStringLiteral("NR_PAR"), count);
    n.setValue(QStringLiteral("NR_VLR"), MoneyVar(sum));
    n.setValue(QStringLiteral("NR_VLR_FIN"), financed);
    n.post();
  } catch (...) {
    ParcelasSomenteLeitura = false;
    throw;
  }
  ParcelasSomenteLeitura = false;
  c.first();
}

void TDM_Recebimentos::GerarParcelas(int count) {
  if (count < 1) count = 1;
  DataSet& n = FQ_Numerarios->DataSet();
  const TFormaPagamento* f = Forma(n.value(QStringLiteral("CD_NUM")).toInt());
  if (!f) return;
  const Money res = Total(QStringLiteral("CL_RES"));
  const Money rate = Rate(n.value(QStringLiteral("NR_JRZ")).toDouble());
  const Money instalment = Funcoes::Arredonda(Funcoes::CalcParcelas(rate, res, Money(count)), 2) + f->NR_VLR_ADC;
  // What the instalments without interest and added value leave over goes to the last one.
  const Money plain = Funcoes::Arredonda(Funcoes::CalcParcelas(Money(), res, Money(count)), 2);
  const Money rest = res - plain * count;
  const QString movement = QStringLiteral("%1").arg(FParams.CD_MOV, 6, 10, QLatin1Char('0'));
  DataSet& c = FQ_Contas->DataSet();
  QDate due = FParams.DT_MOV;
  ContasTag = 0;
  try {
    for (int k = 1; k <= count; ++k) {
      due = due.addDays(k == 1 && f->NR_QTD_PRM > 0 ? f->NR_QTD_PRM : f->NR_PRZ);
      const QString number = QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
      c.append();
      c.setValue(QStringLiteral("DT_VNC"), due);
      c.setValue(QStringLiteral("NR_DOC"), movement + QLatin1Char('/') + number);
      c.setValue(QStringLiteral("NR_PAR"), count);
      c.setValue(QStringLiteral("NR_ORD"), k);
      c.setValue(QStringLiteral("NR_VLR"), MoneyVar(k == count ? instalment + rest : instalment));
      c.setValue(QStringLiteral("NR_VLR_FIN"), MoneyVar(res));
      c.setValue(QStringLiteral("CD_PLN_CNT"), n.value(QStringLiteral("CD_PLN_CNT")));
      c.setValue(QStringLiteral("CD_CNT_COR"), n.value(QStringLiteral("CD_CNT")));
      c.setValue(QStringLiteral("CD_CTR"), n.value(QStringLiteral("CD_CTR")));
      c.setValue(QStringLiteral("BB_OBS"), QStringLiteral("PARCELAMENTO: %1 - %2/%3")
                                               .arg(movement, number)
                                               .arg(count, 2, 10, QLatin1Char('0')));
      c.post();
    }
  } catch (...) {
    ContasTag = 1;
    throw;
  }
  ContasTag = 1;
  c.first();
}

Money TDM_Recebimentos::FechaParcelas() {
  DataSet& c = FQ_Contas->DataSet();
  DataSet& n = FQ_Numerarios->DataSet();
  if (Editing(c)) c.post();
  Money sum;
  ContasTag = 0;
  try {
    for (int r = 0; r < c.fetchedCount(); ++r) {
      c.setRecNo(r);
      c.edit();
      c.setValue(QStringLiteral("CD_PLN_CNT"), n.value(QStringLiteral("CD_PLN_CNT")));
      c.setValue(QStringLiteral("CD_CTR"), n.value(QStringLiteral("CD_CTR")));
      c.setValue(QStringLiteral("CD_CNT_COR"), n.value(QStringLiteral("CD_CNT")));
      c.post();
      sum += MoneyOf(c.value(QStringLiteral("NR_VLR")));
    }
  } catch (...) {
    ContasTag = 1;
    throw;
  }
  ContasTag = 1;
  if (!c.isEmpty()) c.first();
  n.setValue(QStringLiteral("NR_VLR"), MoneyVar(sum));
  return sum;
}

// ---- writing --------------------------------------------------------------------------------

void TDM_Recebimentos::ProcessaPagamentos() {
  DataSet& n = FQ_Numerarios->DataSet();
  if (Editing(n)) n.post();
  const int emp = FParams.CD_EMP, mov = FParams.CD_MOV, cxa = FParams.CD_CXA;
  const QString tp = FParams.TP_MOV;
  const QDate dtMov = FParams.DT_MOV;
  const QDateTime dhMov(dtMov, QTime(0, 0));
  // Chart entry, cost centre and account of the current tender serve the discount and change rows.
  QVariant chart, centre, account, rowDh = dhMov;
  if (!n.eof()) {
    chart = n.value(QStringLiteral("CD_PLN_CNT"));
    centre = n.value(QStringLiteral("CD_CTR"));
    account = n.value(QStringLiteral("CD_CNT"));
    rowDh = n.value(QStringLiteral("DH_MOV"));
  }
  const Money adjustment = Total(QStringLiteral("NR_ACR")) - Total(QStringLiteral("NR_DSC"));
  const Money change = Total(QStringLiteral("CL_TRC"));
  // Tender rows in index order.
  std::vector<int> rows(static_cast<std::size_t>(n.fetchedCount()));
  for (int r = 0; r < n.fetchedCount(); ++r) rows[static_cast<std::size_t>(r)] = r;
  const int idxField = n.fieldIndex(QStringLiteral("CD_IDX"));
  std::stable_sort(rows.begin(), rows.end(),
                   [&](int a, int b) { return n.valueAt(a, idxField).toInt() < n.valueAt(b, idxField).toInt(); });
  auto val = [&](int r, const char* f) { return n.valueAt(r, n.fieldIndex(QString::fromLatin1(f))); };

  DataSet& contas = FQ_Contas->DataSet();
  if (Editing(contas)) contas.post();
  pk::data::runInTransaction(FDb, [&] {
    DeleteTenders(FDb, emp, mov, tp);
    if (adjustment != Money())
      Insert(FDb, QStringLiteral("NUM_OUTROS"),
             {{"CD_EMP", emp}, {"CD_MOV", mov}, {"TP_MOV", tp}, {"CD_IDX", 0}, {"CD_NUM", -1},
              {"NR_VLR", MoneyVar(adjustment)}, {"DH_MOV", rowDh}, {"CD_CXA", cxa}, {"CD_PLN_CNT", chart},
              {"CD_CTR", centre}, {"CD_CNT", account}});
    for (int r : rows) {
      const int code = val(r, "CD_NUM").toInt();
      const TFormaPagamento* f = Forma(code);
      const QString kind = f ? f->TP_FRM : QString();
      const QVariant idx = val(r, "CD_IDX"), value = val(r, "NR_VLR");
      const QList<QPair<const char*, QVariant>> common = {
          {"CD_EMP", emp}, {"CD_MOV", mov}, {"TP_MOV", tp}, {"CD_CXA", cxa}, {"CD_PLN_CNT", val(r, "CD_PLN_CNT")},
          {"CD_CTR", val(r, "CD_CTR")}, {"CD_CNT", val(r, "CD_CNT")}};
      if (code == -2 || code == -3) {
        Insert(FDb, QStringLiteral("NUM_OUTROS"),
               common + QList<QPair<const char*, QVariant>>{
                            {"CD_NUM", code}, {"CD_IDX", idx}, {"NR_VLR", value}, {"DH_MOV", val(r, "DH_MOV")}});
      } else if (kind == QLatin1String("Q")) {
        Insert(FDb, QStringLiteral("NUM_CHEQUES"),
               common + QList<QPair<const char*, QVariant>>{
                            {"CD_IDX", idx}, {"NR_VLR", value}, {"CD_NUM", code}, {"DH_MOV", val(r, "DH_MOV")},
                            {"DT_VNC", val(r, "DT_VNC")}, {"NM_TLR", val(r, "NM_TLR")}, {"NR_AGE", val(r, "NR_AGE")},
                            {"NR_CNT", val(r, "NR_CNT")}, {"NR_CPF", val(r, "NR_CPF")}, {"NR_DOC", val(r, "NR_DOC")},
                            {"NR_TEL", val(r, "NR_TEL")}, {"DT_CHQ", val(r, "DT_CHQ")}, {"CD_BNC", val(r, "CD_BNC")},
                            {"NR_CD1", val(r, "NR_CD1")}, {"NR_CD2", val(r, "NR_CD2")}, {"NR_CD3", val(r, "NR_CD3")},
                            {"NR_CMP", val(r, "NR_CMP")}});
      } else if (kind == QLatin1String("T")) {
        // One row per instalment, each with the card operator's fee taken off.
        const int count = val(r, "NR_PAR").toInt();
        const Money instalment = MoneyOf(val(r, "NR_VLR_PAR"));
        const double feeRate = val(r, "NR_JRZ_DSC").toDouble();
        const int days = val(r, "NR_PRZ").toInt();
        for (int k = 1; k <= count; ++k) {
          const Money hundredth = Funcoes::Arredonda(Money::fromDoubleTiesEven(instalment.toLongDouble() / 100), 2);
          const Money fee = Funcoes::Arredonda(Money::fromDoubleTiesEven(hundredth.toLongDouble() * feeRate), 2);
          Insert(FDb, QStringLiteral("NUM_CARTAO"),
                 common + QList<QPair<const char*, QVariant>>{
                              {"CD_IDX", k + idx.toInt() * 1000}, {"NR_VLR", MoneyVar(instalment)},
                              {"NR_VLR_REC", MoneyVar(Funcoes::Arredonda(instalment - fee, 2))},
                              {"NR_VLR_TOT", value}, {"NR_VLR_FIN", val(r, "NR_VLR_FIN")}, {"NR_PAR", count},
                              {"NR_ORD", k}, {"NR_JRZ_DSC", feeRate}, {"CD_NUM", code}, {"NR_DOC", val(r, "NR_DOC")},
                              {"TP_SIT", QStringLiteral("A")}, {"DH_MOV", dhMov}, {"DT_MVT", dtMov.addDays(k * days)}});
        }
      } else if (kind == QLatin1String("O") || kind == QLatin1String("B")) {
        Insert(FDb, QStringLiteral("NUM_OUTROS"),
               common + QList<QPair<const char*, QVariant>>{
                            {"CD_IDX", idx}, {"NR_VLR", value}, {"CD_NUM", code}, {"DH_MOV", val(r, "DH_MOV")},
                            {"DT_VNC", val(r, "DT_VNC")}, {"NR_DOC", val(r, "NR_DOC")}});
      } else if (kind == QLatin1String("D") || code == 0) {
        Insert(FDb, QStringLiteral("NUM_DINHEIRO"),
               common + QList<QPair<const char*, QVariant>>{
                            {"CD_NUM", code}, {"CD_IDX", idx}, {"NR_VLR", value}, {"DH_MOV", val(r, "DH_MOV")}});
      }
      // A credit sale is its instalments (CLIENTES_CONTAS), written below.
    }
    if (change > Money())
      Insert(FDb, QStringLiteral("NUM_DINHEIRO"),
             {{"CD_EMP", emp}, {"CD_MOV", mov}, {"TP_MOV", tp}, {"CD_IDX", -1}, {"CD_NUM", 0},
              {"NR_VLR", MoneyVar(-change)}, {"DH_MOV", dhMov}, {"CD_CXA", cxa}, {"CD_PLN_CNT", chart},
              {"CD_CTR", centre}, {"CD_CNT", account}});
    contas.writeUpdates();
  });
  contas.commitUpdates();
}

}  // namespace receipts
