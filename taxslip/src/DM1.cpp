#include "DM1.h"

#include "pk/scramble.h"

#include <QAtomicInt>
#include <QSqlQuery>
#include <QSqlError>

#include "Codigos.h"
#include "Rotinas.h"
#include "pk/dataconn/connutils.h"
#include "shared/Funcoes.h"
#include "vx/PkDataSet.h"

namespace taxslip {

using pk::Money;
using pk::data::DataError;
using pk::data::DataSet;
using pk::data::State;

namespace {

QAtomicInt g_conexoes;

bool Editando(const DataSet& ds) { return ds.state() == State::Edit || ds.state() == State::Insert; }

bool Comeca(const QString& nome, std::initializer_list<const char*> prefixos) {
  for (const char* p : prefixos)
    if (nome.startsWith(QLatin1String(p))) return true;
  return false;
}

}  // namespace

std::vector<TRegistro> Registros(DataSet& ds) {
  std::vector<TRegistro> v;
  if (!ds.isOpen()) return v;
  ds.fetchAll();
  for (int r = 0; r < ds.fetchedCount(); ++r) {
    TRegistro reg;
    for (int i = 0; i < ds.fieldCount(); ++i) reg.valores.insert(ds.fields()[std::size_t(i)].name, ds.valueAt(r, i));
    v.push_back(std::move(reg));
  }
  return v;
}

TRegistro RegistroAtual(const DataSet& ds) {
  TRegistro r;
  if (!ds.isOpen() || (!Editando(ds) && ds.eof())) return r;
  for (int i = 0; i < ds.fieldCount(); ++i) r.valores.insert(ds.fields()[std::size_t(i)].name, ds.value(i));
  return r;
}

TDM1::TDM1(const QString& programFolder, QObject* parent) : QObject(parent) {
  // The connection loader of the system reads Config.ini before every connect.
  const pk::dataconn::LoadedConnection lc = pk::dataconn::loadConnection(programFolder);
  connName_ = QStringLiteral("taxslip_DM1_%1").arg(g_conexoes.fetchAndAddRelaxed(1));
  db_ = pk::data::openConnection(lc.params, connName_);
  Criar();
}

TDM1::TDM1(const pk::data::ConnectionParams& params, QObject* parent) : QObject(parent) {
  connName_ = QStringLiteral("taxslip_DM1_%1").arg(g_conexoes.fetchAndAddRelaxed(1));
  db_ = pk::data::openConnection(params, connName_);
  Criar();
}

TDM1::TDM1(QSqlDatabase conexao, QObject* parent) : QObject(parent), db_(std::move(conexao)) { Criar(); }

TDM1::~TDM1() {
  wNota_.reset();
  wItens_.reset();
  wDeducoes_.reset();
  wCondPag_.reset();
  for (auto* p : {&param_, &provedores_, &emitente_, &certificado_, &codNota_, &nota_, &itens_, &deducoes_, &condPag_,
                  &subCancelar_, &ordem_, &ordemItens_, &ordServPag_, &contaReceber_, &fatura_, &cliente_, &produto_})
    p->reset();
  db_ = QSqlDatabase();
  if (!connName_.isEmpty()) pk::data::closeConnection(connName_);
}

void TDM1::Criar() {
  auto criar = [this](const QString& tabela, const QString& sql) {
    auto ds = std::make_unique<DataSet>(db_, tabela);
    ds->setSql(sql);
    return ds;
  };
  param_ = criar({}, "SELECT P.*, R.TX_DIR_XML FROM NFSE_PARAMETROS P LEFT JOIN PARAMETROS R ON (R.CD_EMP = P.CD_EMP) "
                     "WHERE P.CD_EMP = :CD_EMP;");
  provedores_ = criar({}, "SELECT * FROM NFSE_PROVEDORES P WHERE P.TP_PRO = :TP_PRO");
  emitente_ = criar({}, "SELECT E.*, C.NM_CID, C.CD_EST FROM EMITENTE E LEFT JOIN CIDADES C ON (C.CD_CID = E.CD_CID) "
                        "WHERE E.CD_EMP = :CD_EMP;");
  certificado_ = criar({}, "SELECT * FROM CERTIFICADO_DIGITAL WHERE CD_EMP = :CD_EMP;");
  codNota_ = criar({}, "SELECT N.CD_NOT FROM NOTAS_FISCAIS_SERVICO N WHERE N.CD_EMP = :CD_EMP AND N.CD_ORG = :CD_ORG "
                       "AND N.TP_ORG = :TP_ORG");
  nota_ = criar("NOTAS_FISCAIS_SERVICO",
                "SELECT N.*, C.CD_CLI, C.NM_CLI, C.NM_FNT NM_FNT_CLI, C.NR_CPF NR_CPF_CLI, C.NR_IDE NR_IDE_CLI, "
                "C.NR_INS_MUN NR_INS_MUN_CLI, C.CD_PAI CD_PAI_CLI, P.NM_PAI NM_PAI_CLI, C.NR_CEP NR_CEP_CLI, "
                "C.NM_EST NM_EST_CLI, C.CD_CID CD_CID_CLI, CID.NM_CID NM_CID_CLI, CID.CD_EST CD_EST_CLI, "
                "C.NM_BAI NM_BAI_CLI, C.NM_RUA NM_RUA_CLI, C.NR_CSA NR_CSA_CLI, C.NM_CPL NM_CPL_CLI, "
                "C.NR_TEL NR_TEL_CLI, C.NR_FAX NR_FAX_CLI, C.TX_EML TX_EML_CLI FROM NOTAS_FISCAIS_SERVICO N "
                "LEFT JOIN CLIENTES C ON (C.CD_CLI = N.CD_TOM) LEFT JOIN CIDADES CID ON (CID.CD_CID = C.CD_CID) "
                "LEFT JOIN PAISES P ON (P.CD_PAI = C.CD_PAI) WHERE N.CD_EMP = :CD_EMP AND N.CD_NOT = :CD_NOT;");
  nota_->setKeyFields({"CD_EMP", "CD_NOT"});
  itens_ = criar("NOTAS_FISCAIS_SERVICO_ITENS", "SELECT N.* FROM NOTAS_FISCAIS_SERVICO_ITENS N WHERE N.CD_EMP = :CD_EMP "
                                                "AND N.CD_NOT = :CD_NOT ORDER BY N.CD_IDX;");
  deducoes_ = criar("NOTAS_FISCAIS_SERVICO_DEDUCOES", "SELECT * FROM NOTAS_FISCAIS_SERVICO_DEDUCOES D WHERE "
                                                      "D.CD_EMP = :CD_EMP AND D.CD_NOT = :CD_NOT;");
  condPag_ = criar("NOTAS_FISCAIS_SERVICO_CONDPAG", "SELECT * FROM NOTAS_FISCAIS_SERVICO_CONDPAG C WHERE "
                                                    "C.CD_EMP = :CD_EMP AND C.CD_NOT = :CD_NOT ORDER BY C.CD_IDX;");
  for (DataSet* d : {itens_.get(), deducoes_.get(), condPag_.get()}) d->setKeyFields({"CD_EMP", "CD_NOT", "CD_IDX"});
  subCancelar_ = criar("NOTAS_FISCAIS_SERVICO",
                       "SELECT N.CD_EMP, N.CD_NOT, N.TP_SIT_NOT, N.TX_SIT_WEB_SRV, N.TX_MSG_CAN_WEB_SRV, N.DH_CAN FROM "
                       "NOTAS_FISCAIS_SERVICO N WHERE N.CD_EMP = :CD_EMP AND N.CD_NOT = :CD_NOT_SUB;");
  subCancelar_->setKeyFields({"CD_EMP", "CD_NOT"});
  ordem_ = criar({}, "SELECT O.CD_EMP, O.CD_VND, O.DH_ENT, O.NR_VLR_PRD, O.NR_VLR_SRV, O.NR_VLR_TER, V.NR_VLR_DSC, "
                     "V.CD_CLI, V.TP_PAG, V.TF_INC_VLR_TER_TOT FROM ORDENS_SERVICO O LEFT JOIN VENDAS V ON "
                     "(V.CD_EMP = O.CD_EMP AND V.CD_VND = O.CD_VND) WHERE O.CD_EMP = :CD_EMP AND O.CD_VND = :CD_VND");
  ordemItens_ = criar({}, "SELECT I.CD_EMP, I.CD_VND, I.CD_IDX, I.CD_PRD, P.DS_PRD, I.TP_UNI, P.TP_UNI_SRV, I.NR_QTD, "
                          "I.NR_VLR_UNI, P.CD_SRV, P.CD_SRV_LCS, P.CD_ITM_LST_SRV, P.NR_ALQ_RED_SRV, P.NR_ALQ_ISS, "
                          "P.NR_ALQ_ISS_SUB, P.NR_ALQ_RET_CSL, P.NR_ALQ_RET_PIS, P.NR_ALQ_RET_COF, P.NR_ALQ_RET_INS, "
                          "P.NR_ALQ_RET_IRF, P.CD_CNA_SRV, P.TF_TRB_SRV, P.TF_TRB_MUN_PRE, P.CD_SIT_TBA_SRV FROM "
                          "VENDAS_ITENS I LEFT JOIN PRODUTOS P ON (P.CD_PRD = I.CD_PRD) WHERE I.CD_EMP = :CD_EMP AND "
                          "I.CD_VND = :CD_VND AND COALESCE(P.TP_PRD, 'P') = 'S' ORDER BY I.CD_IDX");
  ordServPag_ = criar({}, "SELECT DISTINCT C.CD_EMP, C.CD_CNT, C.TP_MOV, C.CD_MOV, C.DT_VNC, C.NR_VLR FROM "
                          "CLIENTES_CONTAS C WHERE C.CD_EMP = :CD_EMP AND C.CD_MOV = :CD_MOV AND C.TP_MOV = 'V' "
                          "ORDER BY C.DT_VNC");
  contaReceber_ = criar({}, "SELECT C.CD_EMP, C.CD_CNT, C.CD_NOT_SRV, C.TP_DEV, C.CD_CLI, C.DT_VNC, C.DH_REC, C.NR_VLR, "
                            "C.NR_VLR_REC, C.CD_FTR FROM CLIENTES_CONTAS C WHERE C.CD_EMP = :CD_EMP AND "
                            "C.CD_CNT = :CD_CNT");
  fatura_ = criar({}, "SELECT F.CD_EMP, F.CD_FTR, F.CD_NOT_SRV, F.TP_DEV, F.CD_CLI, F.DT_REC, F.NR_VLR, F.NR_VLR_DSC "
                      "FROM FATURAS F WHERE F.CD_EMP = :CD_EMP AND F.CD_FTR = :CD_FTR");
  cliente_ = criar({}, "SELECT C.CD_CLI, C.NM_CLI, C.NM_FNT, C.NR_CPF, C.NR_IDE, C.NR_INS_MUN, C.CD_PAI, P.NM_PAI, "
                       "C.NR_CEP, C.NM_EST, C.CD_CID, CID.NM_CID, C.NM_BAI, C.NM_RUA, C.NR_CSA, C.NM_CPL, C.NR_TEL, "
                       "C.NR_FAX, C.TX_EML, C.TP_NIF_TOM, C.NR_NIF_TOM FROM CLIENTES C LEFT JOIN CIDADES CID ON "
                       "(CID.CD_CID = C.CD_CID) LEFT JOIN PAISES P ON (P.CD_PAI = C.CD_PAI) WHERE C.CD_CLI = :CD_CLI");
  produto_ = criar({}, "SELECT P.CD_PRD, P.DS_PRD, P.TP_UNI_VND TP_UNI, P.TP_UNI_SRV, P.CD_SRV, P.CD_SRV_LCS, "
                       "P.CD_ITM_LST_SRV, P.NR_ALQ_RED_SRV, P.NR_ALQ_ISS, P.NR_ALQ_ISS_SUB, P.NR_ALQ_RET_CSL, "
                       "P.NR_ALQ_RET_PIS, P.NR_ALQ_RET_COF, P.NR_ALQ_RET_INS, P.NR_ALQ_RET_IRF, P.CD_CNA_SRV, "
                       "P.TF_TRB_SRV, P.TF_TRB_MUN_PRE, P.CD_SIT_TBA_SRV FROM PRODUTOS P WHERE P.CD_PRD = :CD_PRD AND "
                       "COALESCE(P.TP_PRD, 'P') = 'S'");

  // Formats, labels and the code words go onto the fields each time a data set opens (the layer
  // makes its fields afresh), before the windows' adapters read them.
  InstalarCampos(*nota_, "NOTA");
  InstalarCampos(*itens_, "ITENS");
  InstalarCampos(*deducoes_, "DEDUCOES");
  InstalarCampos(*condPag_, "CONDPAG");

  nota_->onNewRecord = [this](DataSet&) { NovaNota(); };
  nota_->onChange = [this](DataSet&, const QString& campo) { RegraNota(campo); };
  itens_->onNewRecord = [this](DataSet&) { NovoItem(); };
  itens_->onChange = [this](DataSet&, const QString& campo) { RegraItem(campo); };
  itens_->afterPost = [this](DataSet&) { TotalizaItens(); };
  auto novoDetalhe = [this](DataSet& ds) {
    const int idx = UltimoIndice(ds) + 1;
    ds.setValue("CD_EMP", nota_->value("CD_EMP"));
    ds.setValue("CD_NOT", nota_->value("CD_NOT"));
    ds.setValue("CD_IDX", idx);
  };
  deducoes_->onNewRecord = [novoDetalhe](DataSet& ds) {
    novoDetalhe(ds);
    ds.setValue("NR_VLR_DED", 0.0);
  };
  condPag_->onNewRecord = [novoDetalhe](DataSet& ds) {
    novoDetalhe(ds);
    ds.setValue("DT_VNC", QDate::currentDate());
    ds.setValue("NR_VLR", 0.0);
  };
  // A deduction or instalment without value is refused, with the reason.
  deducoes_->beforePost = [](DataSet& ds) {
    if (Dinheiro(ds, "NR_VLR_DED") <= Money())
      throw DataError("O valor da dedução deve ser maior que zero.");
  };
  condPag_->beforePost = [](DataSet& ds) {
    if (Dinheiro(ds, "NR_VLR") <= Money()) throw DataError("O valor da parcela deve ser maior que zero.");
  };

  wNota_ = std::make_unique<vx::TPkDataSet>(nota_.get());
  wItens_ = std::make_unique<vx::TPkDataSet>(itens_.get());
  wDeducoes_ = std::make_unique<vx::TPkDataSet>(deducoes_.get());
  wCondPag_ = std::make_unique<vx::TPkDataSet>(condPag_.get());
  for (auto* w : {wNota_.get(), wItens_.get(), wDeducoes_.get(), wCondPag_.get()}) w->CachedUpdates = true;
}

void TDM1::InstalarCampos(DataSet& ds, const QString& tabela) {
  ds.subscribe([&ds, tabela](const pk::data::DataSetNotice& n) {
    if (n.kind != pk::data::DataSetNotice::Reset || !ds.isOpen()) return;
    static const QHash<QString, QString> rotulos = {
        {"ITENS.CD_IDX", "Indice"},         {"ITENS.NR_QTD", "Quantidade"},       {"ITENS.TP_UNI_SRV", "Unidade"},
        {"ITENS.NR_VLR_UNI", "Valor Unitário"}, {"ITENS.NR_VLR_TOT", "Valor Total"}, {"ITENS.NR_VLR_ISS", "Valor ISS"},
        {"ITENS.DS_SRV", "Desc. Serviço"},  {"DEDUCOES.CD_IDX", "Indice"},        {"DEDUCOES.TP_VLR_DED", "Tipo Valor"},
        {"DEDUCOES.TP_DED", "Tipo Dedução"}, {"DEDUCOES.NR_VLR_DED", "Valor Dedução"}, {"CONDPAG.CD_IDX", "Indice"},
        {"CONDPAG.DT_VNC", "Vencimento"},   {"CONDPAG.NR_VLR", "Valor"}};
    for (pk::data::Field& f : ds.fields()) {
      const QString& n = f.name;
      const QString chave = tabela + QLatin1Char('.') + n;
      if (rotulos.contains(chave)) f.label = rotulos.value(chave);
      if (const TMapaCodigos* mapa = MapaDaColuna(tabela, n)) {
        f.onGetText = [mapa](const DataSet&, const pk::data::Field&, const QVariant& v, bool) {
          return v.isNull() ? QString() : mapa->Palavra(v.toString());
        };
        f.onSetText = [mapa](DataSet&, const pk::data::Field&, const QString& texto) {
          return QVariant(mapa->Codigo(texto));
        };
        continue;
      }
      // CPF/CNPJ, telephones and CEP with their masks.
      if (pk::data::useNumberMask(f)) continue;
      if (tabela == QLatin1String("NOTA") &&
          (n == QLatin1String("CD_NOT") || n == QLatin1String("CD_ORG") || n == QLatin1String("NR_NOT") ||
           n == QLatin1String("NR_RPS") || n == QLatin1String("CD_TOM"))) {
        f.displayFormat = QStringLiteral("00000000");
      } else if (n == QLatin1String("NR_QTD")) {
        f.displayFormat = QStringLiteral(",0.000");
      } else if (n == QLatin1String("NR_QTD_DIA") || n == QLatin1String("NR_VLR_UNI") ||
                 Comeca(n, {"NR_VLR", "NR_BSE_", "NR_TOT_", "NR_TRB_FED_VLR_", "NR_TRB_FED_BSE_"})) {
        f.displayFormat = QStringLiteral(",0.00");
      } else if (Comeca(n, {"NR_ALQ_", "NR_PCT_", "NR_TRB_FED_ALQ_"})) {
        f.displayFormat = QStringLiteral(",0.00");
        f.onGetText = [](const DataSet&, const pk::data::Field& campo, const QVariant& v, bool mostrar) {
          const QString t = pk::data::formatValue(campo, v);
          return mostrar && !t.isEmpty() ? t + QLatin1Char('%') : t;
        };
      } else if (n.startsWith(QLatin1String("DH_"))) {
        f.displayFormat = QStringLiteral("dd/mm/yyyy hh:nn");
      } else if (n.startsWith(QLatin1String("DT_"))) {
        f.displayFormat = QStringLiteral("dd/mm/yyyy");
      }
    }
  });
}

int TDM1::UltimoIndice(DataSet& ds) const {
  ds.fetchAll();
  const int n = ds.fetchedCount();
  if (n == 0) return 0;
  return ds.valueAt(n - 1, ds.fieldIndex("CD_IDX")).toInt();
}

// ------------------------------------------------------------------------------ codes and numbers

int TDM1::GeraCodigo() { return pk::data::generatorId(db_, QStringLiteral("GEN_NOTAS_FISCAIS_SERVICO")); }

int TDM1::GeraLote() {
  QSqlQuery q(db_);
  if (!q.exec(QStringLiteral("SELECT CAST(GEN_ID(GEN_LOTE_NFSE, 1) AS INTEGER) NR_LOT FROM RDB$DATABASE")) || !q.next())
    throw DataError(q.lastError().text().toStdString());
  return q.value(0).toInt();
}

int TDM1::GeraRPS(int codEmp, const QString& serie) {
  int nr = 0;
  // The procedure counts with a locking update: a collision with another workstation is retried.
  pk::data::runInTransaction(db_, [&] {
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("SELECT NR_RPS FROM PRC_RPS_AUTOINC(?, ?)"));
    q.addBindValue(codEmp);
    q.addBindValue(serie);
    if (!q.exec() || !q.next()) throw DataError(q.lastError().text().toStdString(), 0);
    nr = q.value(0).toInt();
  });
  return nr + 1;
}

// ------------------------------------------------------------------------------ opening

void TDM1::AbrirParametros(int codEmpresa) {
  param_->close();
  param_->setParam("CD_EMP", codEmpresa);
  param_->open();
  provedores_->close();
  provedores_->setParam("TP_PRO", QStringLiteral("pro") + param_->value("TP_PRO").toString());
  provedores_->open();
  emitente_->close();
  emitente_->setParam("CD_EMP", codEmpresa);
  emitente_->open();
}

int TDM1::CodigoNotaDaOrigem(int codEmpresa, int codOrigem, const QString& tipoOrigem) {
  codNota_->close();
  codNota_->setParam("CD_EMP", codEmpresa);
  codNota_->setParam("CD_ORG", codOrigem);
  codNota_->setParam("TP_ORG", tipoOrigem);
  codNota_->open();
  const int cod = codNota_->isEmpty() ? 0 : codNota_->value("CD_NOT").toInt();
  codNota_->close();
  return cod;
}

void TDM1::AbrirNota(int codEmpresa, int codNota) {
  // (Opened again without closing first: the open lets go of the rows it held, and the window's
  // controls go from the note as it was to the note as it is, never through an empty note.)
  for (DataSet* ds : {nota_.get(), itens_.get(), deducoes_.get(), condPag_.get()}) {
    ds->setParam("CD_EMP", codEmpresa);
    ds->setParam("CD_NOT", codNota);
    ds->open();
    if (ds != nota_.get()) {
      ds->fetchAll();
      ds->first();
    }
  }
}

// ------------------------------------------------------------------------------ saving

void TDM1::SalvarNota() {
  for (DataSet* ds : {itens_.get(), condPag_.get(), deducoes_.get()})
    if (Editando(*ds)) ds->post();
  if (Editando(*nota_)) nota_->post();
  const std::vector<DataSet*> todos = {nota_.get(), itens_.get(), condPag_.get(), deducoes_.get()};
  // All or nothing: a refused row leaves every change cached for another try.
  pk::data::runInTransaction(db_, [&] {
    for (DataSet* ds : todos)
      if (ds->isOpen()) ds->writeUpdates();
  });
  for (DataSet* ds : todos)
    if (ds->isOpen()) ds->commitUpdates();
}

void TDM1::MarcarEnvio(bool enviada) {
  if (!nota_->isOpen() || (!Editando(*nota_) && nota_->eof())) return;
  if (!enviada && nota_->value("DH_ENV_NOT").isNull()) return;
  if (nota_->state() == pk::data::State::Browse) nota_->edit();
  nota_->setValue("DH_ENV_NOT", enviada ? QVariant(QDateTime::currentDateTime()) : QVariant());
  // What an earlier reply said does not hold for the RPS leaving now: until this send's reply is
  // recorded, the note's list stays empty (a note marked as sent with an empty list lost its reply),
  // and a protocol of an earlier batch is none of this one's.
  if (enviada) {
    nota_->setValue("TX_LST_ERR_AVS", QVariant());
    nota_->setValue("NR_PRT_NOT", QVariant());
  }
  SalvarNota();
}

void TDM1::MarcarRecusada() {
  if (!nota_->isOpen() || (!Editando(*nota_) && nota_->eof())) return;
  if (nota_->state() == pk::data::State::Browse) nota_->edit();
  nota_->setValue("TP_SIT_NOT", QStringLiteral("R"));
  // (The send mark stays: the refusal is the user's word, not the platform's, so the next "Emitir" asks
  // the platform for the RPS before sending it again, and one it issued after all is recorded, not sent
  // twice. The protocol stays too, as what is known: the platform received the batch; a refused note
  // waits on no batch.)
  SalvarNota();
}

bool TDM1::NotaModificada() const {
  if (Editando(*nota_)) return true;
  for (const DataSet* ds : {itens_.get(), condPag_.get(), deducoes_.get()})
    if (ds->isOpen() && (Editando(*ds) || ds->hasPendingUpdates())) return true;
  return false;
}

void TDM1::DescartarNota() {
  if (Editando(*nota_)) nota_->cancel();
  for (DataSet* ds : {itens_.get(), condPag_.get(), deducoes_.get()})
    if (ds->isOpen()) {
      ds->cancel();
      ds->cancelUpdates();
    }
}

void TDM1::ExcluirItem() {
  itens_->remove();
  TotalizaItens();
}

// ------------------------------------------------------------------------------ reading

bool TDM1::Provedor(const QString& flag) const {
  if (!provedores_->isOpen() || provedores_->eof()) return false;
  const int i = provedores_->fieldIndex(flag);
  if (i < 0) return false;
  QString v = provedores_->value(i).toString();
  if (flag == QLatin1String("TF_VAR_SRV")) v = v.trimmed();
  return v == QLatin1String("S");
}

QString TDM1::StatusNota() const {
  if (!nota_->isOpen() || (!Editando(*nota_) && nota_->eof())) return {};
  return nota_->value("TP_SIT_NOT").toString();
}

bool TDM1::NotaAberta() const {
  const QString s = StatusNota();
  return s.isEmpty() || s == QLatin1String("A") || s == QLatin1String("R");
}

bool TDM1::ValoresDaOrigem() const {
  return nota_->isOpen() && NotaAberta() && nota_->value("TP_ORG").toString() != QLatin1String("M");
}

bool TDM1::NotaEditando() const { return Editando(*nota_); }

QString EmbaralharSenhaCertificado(const QString& senha) {
  const QByteArray bytes = senha.toUtf8();
  if (bytes.size() > kMaxSenhaCertificado)
    throw std::runtime_error(QStringLiteral("A senha do certificado digital é longa demais (%1 bytes; o máximo é %2) e "
                                            "não pode ser gravada.")
                                 .arg(bytes.size())
                                 .arg(kMaxSenhaCertificado)
                                 .toStdString());
  return QString::fromStdString(pk::scramble::encryptPass(bytes.toStdString()));
}

QString SenhaCertificadoGravada(const QString& gravada) {
  // What a row held before it was scrambled: the password in clear, at most 100 characters. The
  // scrambled form is always longer (a length byte and at least 100 more, in hexadecimal).
  if (gravada.size() <= 100) return gravada;
  const std::optional<std::string> bytes = pk::scramble::decryptPass(gravada.toStdString());
  if (!bytes) throw std::runtime_error("A senha do certificado digital gravada está danificada. Importe o certificado novamente.");
  return QString::fromUtf8(QByteArray::fromStdString(*bytes));
}

TRegistro TDM1::Certificado(int codEmpresa) {
  certificado_->close();
  certificado_->setParam("CD_EMP", codEmpresa);
  certificado_->open();
  TRegistro r = RegistroAtual(*certificado_);
  certificado_->close();
  const QString gravada = r.Texto("NM_SNH_ARQ_CRT_PFX");
  if (gravada.isEmpty()) return r;
  const QString senha = SenhaCertificadoGravada(gravada);
  if (gravada.size() <= 100) {
    // A row written in clear is scrambled as soon as it is read.
    pk::data::runInTransaction(db_, [&] {
      pk::data::exec(db_, "UPDATE CERTIFICADO_DIGITAL SET NM_SNH_ARQ_CRT_PFX = ? WHERE CD_EMP = ?",
                     {EmbaralharSenhaCertificado(senha), codEmpresa});
    });
  }
  // The worker's copy holds the password itself; only the row keeps it scrambled.
  r.valores.insert(QStringLiteral("NM_SNH_ARQ_CRT_PFX"), senha);
  return r;
}

void TDM1::GravarCertificado(int codEmpresa, const TCertificadoImportado& c) {
  pk::data::runInTransaction(db_, [&] {
    QSqlQuery q(db_);
    q.prepare(QStringLiteral(
        "UPDATE OR INSERT INTO CERTIFICADO_DIGITAL (CD_EMP, NM_CRT, NR_CPF, NM_TLR, NR_SER, DH_INI, DH_FIN, "
        "BB_ARQ_CRT_PFX, NM_SNH_ARQ_CRT_PFX) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) MATCHING (CD_EMP)"));
    q.addBindValue(codEmpresa);
    q.addBindValue(c.Arquivo.left(255));
    q.addBindValue(c.Documento.left(20));
    q.addBindValue(c.Titular.left(255));
    q.addBindValue(c.NumeroSerie.left(255));
    q.addBindValue(c.Inicio);
    q.addBindValue(c.Fim);
    q.addBindValue(c.Pfx);
    // Scrambled as Config.ini's password is: no report and no look at the table shows it. A password
    // too long for that is refused, never cut (a cut one would fail at every emission).
    q.addBindValue(EmbaralharSenhaCertificado(c.Senha));
    if (!q.exec()) throw DataError(q.lastError().text().toStdString());
  });
}

TDadosNota TDM1::LerDados(int codEmpresa) {
  TDadosNota d;
  d.CodEmpresa = codEmpresa;
  d.Nota = RegistroAtual(*nota_);
  d.Param = RegistroAtual(*param_);
  d.Provedor = RegistroAtual(*provedores_);
  d.Emitente = RegistroAtual(*emitente_);
  d.Certificado = Certificado(codEmpresa);
  d.Itens = Registros(*itens_);
  std::sort(d.Itens.begin(), d.Itens.end(),
            [](const TRegistro& a, const TRegistro& b) { return a.Inteiro("CD_IDX") < b.Inteiro("CD_IDX"); });
  d.Deducoes = Registros(*deducoes_);
  d.CondPag = Registros(*condPag_);
  return d;
}

Money TDM1::Dinheiro(const DataSet& ds, const QString& campo) {
  const QVariant v = ds.value(campo);
  return v.isNull() ? Money() : Money::fromDouble(v.toDouble());
}

void TDM1::SetDinheiro(DataSet& ds, const QString& campo, Money valor) { ds.setValue(campo, valor.toDouble()); }

void TDM1::AvisarNota() {
  if (wNota_) Q_EMIT wNota_->DataChanged();
}

// ------------------------------------------------------------------------------ value rules

void TDM1::NovaNota() {
  for (const char* c :
       {"NR_VLR_SRV",         "NR_VLR_DED",         "NR_ALQ_PIS",         "NR_VLR_PIS",         "NR_ALQ_COF",
        "NR_VLR_COF",         "NR_VLR_INS",         "NR_VLR_IRF",         "NR_VLR_CSL",         "NR_VLR_ISS_RET",
        "NR_VLR_OUT_RET",     "NR_VLR_DSC_INC",     "NR_VLR_DSC_CND",     "NR_VLR_BSE_CLC",     "NR_ALQ_ISS",
        "NR_VLR_ISS",         "NR_VLR_ISS_LIQ",     "NR_PCT_CRG_TRB",     "NR_VLR_CRG_TRB",     "NR_PCT_CRG_TRB_MUN",
        "NR_VLR_CRG_TRB_MUN", "NR_PCT_CRG_TRB_EST", "NR_VLR_CRG_TRB_EST", "NR_TRB_FED_BSE_PIS_COF",
        "NR_TRB_FED_ALQ_PIS", "NR_TRB_FED_ALQ_COF", "NR_TRB_FED_VLR_PIS", "NR_TRB_FED_VLR_COF", "NR_TOT_TRB_FED",
        "NR_TOT_TRB_EST",     "NR_TOT_TRB_MUN",     "NR_PCT_TRB_SMP_NAC", "NR_QTD_PAR_CND_PAG", "NR_QTD_DIA",
        "NR_VLR_TAX_TUR",     "NR_ALQ_CSL",         "NR_ALQ_IRF",         "NR_ALQ_INS",         "NR_VLR_RED",
        "NR_VLR_ISS_SUB"})
    nota_->setValue(QLatin1String(c), 0);
  nota_->setValue("TP_SIT_NOT", QStringLiteral("A"));
}

void TDM1::NovoItem() {
  const int idx = UltimoIndice(*itens_) + 1;
  itens_->setValue("CD_EMP", nota_->value("CD_EMP"));
  itens_->setValue("CD_NOT", nota_->value("CD_NOT"));
  itens_->setValue("CD_IDX", idx);
  itens_->setValue("NR_QTD", 1.0);
  for (const char* c : {"NR_VLR_UNI", "NR_VLR_TOT", "CD_PRD", "NR_VLR_DED", "NR_ALQ_RED", "NR_VLR_RED",
                        "NR_VLR_DSC_INC", "NR_VLR_DSC_CND", "NR_QTD_DIA", "NR_VLR_TAX_TUR", "NR_VLR_BSE_CLC",
                        "NR_ALQ_ISS", "NR_VLR_ISS_RET", "NR_ALQ_ISS_SUB", "NR_VLR_ISS_SUB", "NR_ALQ_RET_CSL",
                        "NR_VLR_CSL", "NR_BSE_PIS", "NR_ALQ_RET_PIS", "NR_VLR_PIS", "NR_BSE_COF", "NR_ALQ_RET_COF",
                        "NR_VLR_COF", "NR_BSE_INS", "NR_ALQ_RET_INS", "NR_VLR_INS", "NR_BSE_IRF", "NR_ALQ_RET_IRF",
                        "NR_VLR_IRF", "NR_PCT_PRO_PAR"})
    itens_->setValue(QLatin1String(c), 0);
}

void TDM1::ImpostoNota(const QString& resultado, const QString& base, const QString& aliquota) {
  if (!Editando(*nota_)) return;
  SetDinheiro(*nota_, resultado, Imposto(Dinheiro(*nota_, base), nota_->value(aliquota).toDouble()));
}

void TDM1::ImpostoItem(const QString& resultado, const QString& base, const QString& aliquota) {
  SetDinheiro(*itens_, resultado, Imposto(Dinheiro(*itens_, base), itens_->value(aliquota).toDouble()));
}

void TDM1::CalculaBaseNota() {
  if (!Editando(*nota_)) return;
  SetDinheiro(*nota_, "NR_VLR_BSE_CLC",
              Dinheiro(*nota_, "NR_VLR_SRV") - Dinheiro(*nota_, "NR_VLR_DED") - Dinheiro(*nota_, "NR_VLR_DSC_INC"));
}

void TDM1::CalculaLiquidoNota() {
  if (!Editando(*nota_)) return;
  Money v = Dinheiro(*nota_, "NR_VLR_SRV");
  for (const char* c : {"NR_VLR_PIS", "NR_VLR_COF", "NR_VLR_INS", "NR_VLR_IRF", "NR_VLR_CSL", "NR_VLR_OUT_RET",
                        "NR_VLR_ISS_RET", "NR_VLR_DSC_INC", "NR_VLR_DSC_CND"})
    v -= Dinheiro(*nota_, QLatin1String(c));
  SetDinheiro(*nota_, "NR_VLR_ISS_LIQ", v);
}

void TDM1::SomaTributosFederais() {
  if (!Editando(*nota_)) return;
  SetDinheiro(*nota_, "NR_TOT_TRB_FED", Dinheiro(*nota_, "NR_TRB_FED_VLR_PIS") + Dinheiro(*nota_, "NR_TRB_FED_VLR_COF"));
}

void TDM1::RegraNota(const QString& campo) {
  if (regrasSuspensas_ || !Editando(*nota_)) return;
  const QString& c = campo;
  auto eh = [&c](std::initializer_list<const char*> l) {
    for (const char* n : l)
      if (c == QLatin1String(n)) return true;
    return false;
  };
  if (eh({"CD_TOM"})) {
    TomadorDaNota();
  } else if (eh({"NR_VLR_SRV"})) {
    CalculaBaseNota();
    ImpostoNota("NR_VLR_PIS", "NR_VLR_SRV", "NR_ALQ_PIS");
    ImpostoNota("NR_VLR_COF", "NR_VLR_SRV", "NR_ALQ_COF");
    CalculaLiquidoNota();
  } else if (eh({"NR_VLR_DED"})) {
    CalculaBaseNota();
  } else if (eh({"NR_VLR_DSC_INC"})) {
    CalculaBaseNota();
    CalculaLiquidoNota();
  } else if (eh({"NR_VLR_DSC_CND", "NR_VLR_PIS", "NR_VLR_COF", "NR_VLR_INS", "NR_VLR_IRF", "NR_VLR_CSL",
                 "NR_VLR_ISS_RET", "NR_VLR_OUT_RET"})) {
    CalculaLiquidoNota();
  } else if (eh({"NR_VLR_BSE_CLC"})) {
    ImpostoNota("NR_VLR_ISS", "NR_VLR_BSE_CLC", "NR_ALQ_ISS");
    SetDinheiro(*nota_, "NR_TRB_FED_BSE_PIS_COF", Dinheiro(*nota_, "NR_VLR_BSE_CLC"));
  } else if (eh({"NR_ALQ_ISS"})) {
    ImpostoNota("NR_VLR_ISS", "NR_VLR_BSE_CLC", "NR_ALQ_ISS");
  } else if (eh({"NR_ALQ_PIS"})) {
    ImpostoNota("NR_VLR_PIS", "NR_VLR_SRV", "NR_ALQ_PIS");
  } else if (eh({"NR_ALQ_COF"})) {
    ImpostoNota("NR_VLR_COF", "NR_VLR_SRV", "NR_ALQ_COF");
  } else if (eh({"NR_TRB_FED_BSE_PIS_COF"})) {
    ImpostoNota("NR_TRB_FED_VLR_PIS", "NR_TRB_FED_BSE_PIS_COF", "NR_TRB_FED_ALQ_PIS");
    ImpostoNota("NR_TRB_FED_VLR_COF", "NR_TRB_FED_BSE_PIS_COF", "NR_TRB_FED_ALQ_COF");
  } else if (eh({"NR_TRB_FED_ALQ_PIS"})) {
    ImpostoNota("NR_TRB_FED_VLR_PIS", "NR_TRB_FED_BSE_PIS_COF", "NR_TRB_FED_ALQ_PIS");
  } else if (eh({"NR_TRB_FED_ALQ_COF"})) {
    ImpostoNota("NR_TRB_FED_VLR_COF", "NR_TRB_FED_BSE_PIS_COF", "NR_TRB_FED_ALQ_COF");
  } else if (eh({"NR_TRB_FED_VLR_PIS", "NR_TRB_FED_VLR_COF"})) {
    SomaTributosFederais();
  }
}

void TDM1::CalculaBaseItem() {
  const Money base =
      Dinheiro(*itens_, "NR_VLR_TOT") - Dinheiro(*itens_, "NR_VLR_DED") - Dinheiro(*itens_, "NR_VLR_DSC_INC");
  SetDinheiro(*itens_, "NR_VLR_BSE_CLC", base);
  for (const char* c : {"NR_BSE_CSL", "NR_BSE_INS", "NR_BSE_IRF", "NR_BSE_PIS", "NR_BSE_COF"})
    SetDinheiro(*itens_, QLatin1String(c), Dinheiro(*itens_, "NR_VLR_BSE_CLC"));
}

void TDM1::RegraItem(const QString& c) {
  auto eh = [&c](std::initializer_list<const char*> l) {
    for (const char* n : l)
      if (c == QLatin1String(n)) return true;
    return false;
  };
  if (eh({"NR_QTD", "NR_VLR_UNI"})) {
    SetDinheiro(*itens_, "NR_VLR_TOT",
                TotalItem(itens_->value("NR_VLR_UNI").toDouble(), itens_->value("NR_QTD").toDouble()));
  } else if (eh({"NR_VLR_TOT", "NR_VLR_DED", "NR_VLR_DSC_INC"})) {
    CalculaBaseItem();
  } else if (eh({"NR_VLR_BSE_CLC"})) {
    ImpostoItem("NR_VLR_ISS", "NR_VLR_BSE_CLC", "NR_ALQ_ISS");
    ImpostoItem("NR_VLR_ISS_SUB", "NR_VLR_BSE_CLC", "NR_ALQ_ISS_SUB");
  } else if (eh({"NR_ALQ_ISS"})) {
    ImpostoItem("NR_VLR_ISS", "NR_VLR_BSE_CLC", "NR_ALQ_ISS");
  } else if (eh({"NR_BSE_CSL", "NR_ALQ_RET_CSL"})) {
    ImpostoItem("NR_VLR_CSL", "NR_BSE_CSL", "NR_ALQ_RET_CSL");
  } else if (eh({"NR_BSE_PIS", "NR_ALQ_RET_PIS"})) {
    ImpostoItem("NR_VLR_PIS", "NR_BSE_PIS", "NR_ALQ_RET_PIS");
  } else if (eh({"NR_BSE_COF", "NR_ALQ_RET_COF"})) {
    ImpostoItem("NR_VLR_COF", "NR_BSE_COF", "NR_ALQ_RET_COF");
  } else if (eh({"NR_BSE_INS", "NR_ALQ_RET_INS"})) {
    ImpostoItem("NR_VLR_INS", "NR_BSE_INS", "NR_ALQ_RET_INS");
  } else if (eh({"NR_BSE_IRF", "NR_ALQ_RET_IRF"})) {
    ImpostoItem("NR_VLR_IRF", "NR_BSE_IRF", "NR_ALQ_RET_IRF");
  } else if (eh({"CD_PRD"})) {
    ProdutoDoItem();
  }
}

void TDM1::ProdutoDoItem() {
  const int cod = itens_->value("CD_PRD").toInt();
  if (cod == 0) return;
  produto_->close();
  produto_->setParam("CD_PRD", cod);
  produto_->open();
  if (produto_->isEmpty()) return;
  if (!Editando(*itens_)) itens_->edit();
  auto texto = [this](const char* c) { return produto_->value(QLatin1String(c)).toString().trimmed(); };
  itens_->setValue("DS_SRV", texto("DS_PRD"));
  itens_->setValue("TP_UNI", texto("TP_UNI"));
  itens_->setValue("TP_UNI_SRV", texto("TP_UNI_SRV"));
  itens_->setValue("CD_SRV", texto("CD_SRV"));
  itens_->setValue("CD_SRV_LCS", texto("CD_SRV_LCS"));
  itens_->setValue("CD_ITM_LST_SRV", texto("CD_ITM_LST_SRV"));
  itens_->setValue("NR_ALQ_RED", produto_->value("NR_ALQ_RED_SRV"));
  for (const char* c : {"NR_ALQ_ISS", "NR_ALQ_ISS_SUB", "NR_ALQ_RET_CSL", "NR_ALQ_RET_PIS", "NR_ALQ_RET_COF",
                        "NR_ALQ_RET_INS", "NR_ALQ_RET_IRF"})
    itens_->setValue(QLatin1String(c), produto_->value(QLatin1String(c)));
  itens_->setValue("CD_CNA", produto_->value("CD_CNA_SRV"));
  itens_->setValue("TF_TRB", texto("TF_TRB_SRV"));
  itens_->setValue("TF_TRB_MUN_PRE", texto("TF_TRB_MUN_PRE"));
  itens_->setValue("CD_SIT_TBA", produto_->value("CD_SIT_TBA_SRV"));
  produto_->close();
}

void TDM1::TomadorDaNota() {
  const int cod = nota_->value("CD_TOM").toInt();
  if (cod == 0) return;
  cliente_->close();
  cliente_->setParam("CD_CLI", cod);
  cliente_->open();
  if (cliente_->isEmpty()) return;
  static const std::pair<const char*, const char*> copias[] = {
      {"NM_CLI", "NM_CLI"},         {"NM_FNT", "NM_FNT_CLI"}, {"NR_CPF", "NR_CPF_CLI"}, {"NR_IDE", "NR_IDE_CLI"},
      {"NR_INS_MUN", "NR_INS_MUN_CLI"}, {"NR_CEP", "NR_CEP_CLI"}, {"NM_EST", "NM_EST_CLI"}, {"CD_CID", "CD_CID_CLI"},
      {"NM_CID", "NM_CID_CLI"},     {"CD_PAI", "CD_PAI_CLI"}, {"NM_PAI", "NM_PAI_CLI"}, {"NM_BAI", "NM_BAI_CLI"},
      {"NM_RUA", "NM_RUA_CLI"},     {"NR_CSA", "NR_CSA_CLI"}, {"NM_CPL", "NM_CPL_CLI"}, {"NR_TEL", "NR_TEL_CLI"},
      {"NR_FAX", "NR_FAX_CLI"},     {"TX_EML", "TX_EML_CLI"}};
  for (const auto& [de, para] : copias) {
    QVariant v = cliente_->value(QLatin1String(de));
    if (v.typeId() == QMetaType::QString) v = v.toString().trimmed();
    nota_->setValue(QLatin1String(para), v);
  }
  cliente_->close();
}

void TDM1::TotalizaItens() {
  if (!Editando(*nota_)) {
    // The totals follow the items whenever the note can still change.
    if (!nota_->isOpen() || nota_->eof() || !NotaAberta()) return;
    nota_->edit();
  }
  static const char* const somados[] = {"NR_VLR_DED",     "NR_VLR_INS",     "NR_VLR_IRF",     "NR_VLR_CSL",
                                        "NR_VLR_PIS",     "NR_VLR_COF",     "NR_VLR_ISS_RET", "NR_VLR_DSC_INC",
                                        "NR_VLR_DSC_CND", "NR_VLR_BSE_CLC", "NR_VLR_ISS",     "NR_VLR_RED",
                                        "NR_VLR_ISS_SUB", "NR_VLR_TAX_TUR"};
  std::vector<Money> soma(std::size(somados));
  Money servicos;
  double diarias = 0;
  itens_->fetchAll();
  const int n = itens_->isOpen() ? itens_->fetchedCount() : 0;
  auto dinheiroEm = [this](int row, const char* campo) {
    const QVariant v = itens_->valueAt(row, itens_->fieldIndex(QLatin1String(campo)));
    return v.isNull() ? Money() : Money::fromDouble(v.toDouble());
  };
  for (int r = 0; r < n; ++r) {
    servicos += dinheiroEm(r, "NR_VLR_TOT");
    for (std::size_t i = 0; i < std::size(somados); ++i) soma[i] += dinheiroEm(r, somados[i]);
    diarias += itens_->valueAt(r, itens_->fieldIndex("NR_QTD_DIA")).toDouble();
  }
  // The note's own rules are held while the sums are written, so that each total is the sum of its
  // items (a rule would recompute a tax from the note's rates, which are 0 here); the net value
  // and the federal base follow afterwards.
  regrasSuspensas_ = true;
  try {
    for (const char* c : {"NR_ALQ_PIS", "NR_ALQ_COF", "NR_ALQ_ISS"}) nota_->setValue(QLatin1String(c), 0.0);
    nota_->setValue("NR_VLR_OUT_RET", 0.0);
    SetDinheiro(*nota_, "NR_VLR_SRV", servicos);
    for (std::size_t i = 0; i < std::size(somados); ++i) SetDinheiro(*nota_, QLatin1String(somados[i]), soma[i]);
    nota_->setValue("NR_QTD_DIA", diarias);
  } catch (...) {
    regrasSuspensas_ = false;
    throw;
  }
  regrasSuspensas_ = false;
  CalculaLiquidoNota();
  SetDinheiro(*nota_, "NR_TRB_FED_BSE_PIS_COF", Dinheiro(*nota_, "NR_VLR_BSE_CLC"));
  AvisarNota();
}

}  // namespace taxslip
