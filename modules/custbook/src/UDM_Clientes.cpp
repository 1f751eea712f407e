#include "custbook/UDM_Clientes.h"

#include "shared/Funcoes.h"
#include "shared/UDBUtils.h"

#include "pk/data/connection.h"
#include "pk/dataconn/DMConnection.h"

#include <QDate>
#include <QSqlQuery>

namespace custbook {

TDM_Clientes* DM_Clientes = nullptr;

namespace {

// The clients with their city names. The columns are named one by one: saving a client writes
// exactly these, so columns other modules keep (credit balances) are never written back here.
const char* const kClientesSQL =
    "SELECT C.CD_CLI, C.NM_CLI, C.NM_FNT, C.NM_CNT, C.NM_RUA, C.NR_CSA, C.NM_CPL, C.NM_BAI, C.NM_EST,\n"
    "  C.CD_CID, M.NM_CID, C.CD_PAI, C.NR_CEP, C.NR_TEL, C.NR_FAX, C.TX_EML, C.DT_CAD, C.NR_IDE, C.NR_CPF,\n"
    "  C.BB_OBS, C.TF_DEL\n"
    "FROM CLIENTES C\n"
    "LEFT JOIN CIDADES M ON (M.CD_CID = C.CD_CID)";

struct FieldSpec {
  const char* name;
  const char* label;
  const char* editMask;
};
constexpr FieldSpec kFields[] = {
    {"CD_CLI", "Código", ""},           {"NM_CLI", "Nome/Razão Social", ""},
    {"NM_FNT", "Nome Fantasia", ""},    {"NM_CNT", "Contato", ""},
    {"NM_RUA", "Endereço", ""},         {"NR_CSA", "Número", ""},
    {"NM_CPL", "Complemento", ""},      {"NM_BAI", "Bairro", ""},
    {"NM_EST", "Estado", ""},           {"CD_CID", "Cód. Cidade", ""},
    {"NM_CID", "Cidade", ""},           {"CD_PAI", "Cód. País", ""},
    {"NR_CEP", "CEP", "!99999-999;0; "}, {"NR_TEL", "Telefone 1", "(99)c9999-9999;0; "},
    {"NR_FAX", "Telefone 2", "(99)c9999-9999;0; "},
    {"TX_EML", "Email", ""},            {"DT_CAD", "Data Cadastro", "!99/99/9999;1;  "},
    {"NR_IDE", "RG./Insc. Estadual", ""}, {"NR_CPF", "CPF/CNPJ", ""},
    {"BB_OBS", "Observações", ""},      {"TF_DEL", "", ""},
};

QSqlDatabase sharedConnection(vx::TModuleInstance* module) {
  if (pk::dataconn::DMConnection) return pk::dataconn::DMConnection->FDConnection1.Database();
  if (module && module->ModuleInterface()) return module->ModuleInterface()->DBConnection();
  return {};
}

}  // namespace

TDM_Clientes::TDM_Clientes(QObject* owner, vx::TModuleInstance* module) : TDM_Base(owner, module) {
  if (!pk::dataconn::DMConnection)
    throw vx::Exception(QStringLiteral("The connection data module is not running."));
  FDb = sharedConnection(module);
  FDQClientes = new vx::TPkDataSet(FDb, QStringLiteral("CLIENTES"), QString::fromLatin1(kClientesSQL), this);
  FDQClientes->SetKeyFields({QStringLiteral("CD_CLI")});
  DSEstados = new vx::TPkDataSet(&pk::dataconn::DMConnection->FQEstados(), this);
  DSCidades = new vx::TPkDataSet(&pk::dataconn::DMConnection->FQCidades(), this);

  FDQClientes->OnNewRecord = [this] { FDQClientesNewRecord(); };
  pk::data::DataSet& ds = FDQClientes->DataSet();
  ds.beforePost = [this](pk::data::DataSet&) { BeforePost(); };
  ds.subscribe([this](const pk::data::DataSetNotice& n) {
    if (n.kind == pk::data::DataSetNotice::Reset) ApplyFieldEvents();
  });
  // The fields are known once the query ran; the list shows no rows until the user searches.
  FDQClientes->Open();
  DescribeFields();
  FDQClientes->Tag = FDQClientes->FieldByName(QStringLiteral("NM_CLI"));
  if (!DM_Clientes) DM_Clientes = this;
}

TDM_Clientes::~TDM_Clientes() {
  if (DM_Clientes == this) DM_Clientes = nullptr;
}

void TDM_Clientes::DescribeFields() {
  for (const FieldSpec& s : kFields) {
    const int i = FDQClientes->FindField(QString::fromLatin1(s.name));
    if (i < 0) continue;
    vx::TFieldRef f = FDQClientes->FieldRef(i);
    f.SetDisplayLabel(QString::fromUtf8(s.label));
    f.SetEditMask(QString::fromLatin1(s.editMask));
    f.SetOrigin((f.FieldName() == QLatin1String("NM_CID") ? QStringLiteral("M.") : QStringLiteral("C.")) + f.FieldName());
  }
  vx::TFieldRef code = FDQClientes->FieldRef(FDQClientes->FieldByName(QStringLiteral("CD_CLI")));
  code.SetRequired(true);
  code.SetDisplayFormat(QStringLiteral("00000000"));
  FDQClientes->FieldRef(FDQClientes->FieldByName(QStringLiteral("NM_CID"))).SetReadOnly(true);
}

void TDM_Clientes::ApplyFieldEvents() {
  if (FApplying) return;
  FApplying = true;
  pk::data::DataSet& ds = FDQClientes->DataSet();
  for (pk::data::Field& f : ds.fields()) {
    // Column names in searches and filters carry their table's alias (CD_CID is in both tables).
    UDBUtils::SetPrefix(f, f.name == QLatin1String("NM_CID") ? QStringLiteral("M") : QStringLiteral("C"));
    if (f.name == QLatin1String("NR_CPF")) {
      if (FCPFGetText)
        f.onGetText = [](const pk::data::DataSet&, const pk::data::Field&, const QVariant& v, bool) {
          return FDQClientesNR_CPFGetText(v);
        };
      else
        f.onGetText = nullptr;
    } else if (f.name == QLatin1String("TF_DEL")) {
      f.onGetText = [](const pk::data::DataSet&, const pk::data::Field&, const QVariant& v, bool) {
        return FDQClientesTF_DELGetText(v);
      };
    } else if (f.name == QLatin1String("NM_EST")) {
      // Another state: a city of the former one is not kept.
      f.onValidate = [](pk::data::DataSet& d, const pk::data::Field&, QVariant& value) {
        if (value.toString() != d.value(QStringLiteral("NM_EST")).toString())
          d.setValue(QStringLiteral("CD_CID"), QVariant());
      };
    } else if (f.name == QLatin1String("CD_CID")) {
      // The list shows the chosen city's name at once.
      f.onValidate = [db = FDb](pk::data::DataSet& d, const pk::data::Field&, QVariant& value) mutable {
        QString name;
        if (!value.isNull()) {
          QSqlQuery q(db);
          q.prepare(QStringLiteral("SELECT NM_CID FROM CIDADES WHERE CD_CID = ?"));
          q.addBindValue(value);
          if (q.exec() && q.next()) name = q.value(0).toString();
        }
        d.setValue(QStringLiteral("NM_CID"), name.isEmpty() ? QVariant() : QVariant(name));
      };
    }
  }
  FApplying = false;
}

void TDM_Clientes::SetCPFGetText(bool attached) {
  FCPFGetText = attached;
  ApplyFieldEvents();
}

QString TDM_Clientes::FDQClientesNR_CPFGetText(const QVariant& value) {
  if (value.isNull()) return {};
  return QString::fromStdString(Funcoes::FormatCPF(value.toString().trimmed().toStdString()));
}

QString TDM_Clientes::FDQClientesTF_DELGetText(const QVariant& value) {
  return QString::fromStdString(Funcoes::GetBoolText(value.toString().toStdString()));
}

void TDM_Clientes::FDQClientesNewRecord() {
  FDQClientes->SetValueOf(QStringLiteral("CD_CLI"), 0);
  FDQClientes->SetValueOf(QStringLiteral("DT_CAD"), QDate::currentDate());
  FDQClientes->SetValueOf(QStringLiteral("TF_DEL"), QStringLiteral("N"));
  FDQClientes->SetValueOf(QStringLiteral("CD_PAI"), 1058);
}

void TDM_Clientes::BeforePost() {
  // A new client saved with code 0 takes its code from the generator here, so the program knows
  // the code the row is stored under and the list can go to it.
  pk::data::DataSet& ds = FDQClientes->DataSet();
  if (ds.state() != pk::data::State::Insert) return;
  if (ds.value(QStringLiteral("CD_CLI")).toLongLong() != 0) return;
  ds.setValue(QStringLiteral("CD_CLI"), pk::data::generatorId(FDb, QStringLiteral("GEN_CLIENTES")));
}

}  // namespace custbook
