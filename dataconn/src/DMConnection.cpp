#include "pk/dataconn/DMConnection.h"

#include "pk/dataconn/DBLogin.h"
#include "pk/dataconn/connutils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>

namespace pk::dataconn {

TDMConnection* DMConnection = nullptr;

// ---- TFDConnection ----

TFDConnection::TFDConnection(QString connectionName) : name_(std::move(connectionName)) {}

TFDConnection::~TFDConnection() { Close(); }

void TFDConnection::Open() {
  if (Connected()) return;
  if (BeforeConnect) BeforeConnect(*this);
  db_ = pk::data::openConnection(Params, name_);
  try {
    if (AfterConnect) AfterConnect(*this);
  } catch (...) {
    Close();
    throw;
  }
}

void TFDConnection::Close() {
  if (!db_.isValid()) return;
  if (BeforeDisconnect) BeforeDisconnect(*this);
  db_ = QSqlDatabase();  // no handle may be left when the named connection is removed
  pk::data::closeConnection(name_);
}

bool TFDConnection::Connected() const { return db_.isValid() && db_.isOpen(); }

// ---- TDMConnection ----

namespace {
struct FieldInfo {
  const char* name;
  const char* label;
  const char* format;
  unsigned flags;
};
}  // namespace

TDMConnection::TDMConnection(const QString& folder, const QString& connectionName)
    : FDConnection1(connectionName),
      folder_(folder.isEmpty() ? programFolder() : folder),
      estados_(std::make_unique<pk::data::DataSet>()),
      cidades_(std::make_unique<pk::data::DataSet>()) {
  FDConnection1.BeforeConnect = [this](TFDConnection& c) { FDConnection1BeforeConnect(c); };
  FDConnection1.AfterConnect = [this](TFDConnection& c) { FDConnection1AfterConnect(c); };
  FDConnection1.BeforeDisconnect = [this](TFDConnection&) { closeQueries(); };
  FDConnection1.Open();
}

TDMConnection::~TDMConnection() {
  FDConnection1.Close();
  if (DMConnection == this) DMConnection = nullptr;
}

void TDMConnection::FDConnection1BeforeConnect(TFDConnection& connection) { LoadConnection(connection, folder_); }

void TDMConnection::FDConnection1AfterConnect(TFDConnection& connection) {
  using pk::data::Field;
  // The queries hold the connection's handle, which a reconnect replaces.
  closeQueries();
  QSqlDatabase db = connection.Database();
  estados_ = std::make_unique<pk::data::DataSet>(db, QStringLiteral("ESTADOS"));
  estados_->setSql(QStringLiteral("SELECT * FROM ESTADOS\nORDER BY NM_SGL"));
  // The cities of the master's current state: CD_EST comes from FQEstados.
  cidades_ = std::make_unique<pk::data::DataSet>(db, QStringLiteral("CIDADES"));
  cidades_->setSql(QStringLiteral("SELECT * FROM CIDADES\nWHERE CD_EST = :CD_EST\nORDER BY CD_EST, NM_CID"));
  cidades_->setMaster(estados_.get(), {QStringLiteral("CD_EST")});

  // Field descriptions are given again whenever a query re-opens (the detail does on every move).
  auto describeOnOpen = [](pk::data::DataSet& ds, std::vector<FieldInfo> infos) {
    ds.subscribe([&ds, infos](const pk::data::DataSetNotice& n) {
      if (n.kind != pk::data::DataSetNotice::Reset) return;
      for (const FieldInfo& i : infos)
        if (Field* f = ds.field(QString::fromLatin1(i.name))) {
          f->label = QString::fromUtf8(i.label);
          f->displayFormat = QString::fromLatin1(i.format);
          f->flags |= i.flags;
        }
    });
  };
  describeOnOpen(*estados_, {{"CD_EST", "Cód. Estado", "00", pk::data::InKey | pk::data::Required},
                             {"NM_EST", "Nome Estado", "", 0},
                             {"NM_SGL", "Sigla", "", 0}});
  describeOnOpen(*cidades_, {{"CD_CID", "Cód. Cidade", "", pk::data::InKey | pk::data::Required},
                             {"CD_EST", "Cód. Estado", "00", 0},
                             {"NM_CID", "Nome Cidade", "", 0}});
  estados_->open();
  if (!cidades_->isOpen()) cidades_->open();
}

void TDMConnection::closeQueries() {
  // Fresh, unbound queries: none may keep a handle of a connection that is going away.
  if (cidades_) cidades_->setMaster(nullptr);
  cidades_ = std::make_unique<pk::data::DataSet>();
  estados_ = std::make_unique<pk::data::DataSet>();
}


QString programFolder() { return QCoreApplication::applicationDirPath(); }

void LoadConnection(TFDConnection& connection, const QString& folder) {
  const LoadedConnection c = loadConnection(folder.isEmpty() ? programFolder() : folder);
  connection.Params = c.params;
  connection.Tag = c.tag;
}

bool TryLogin(TFDConnection& connection, const QString& server, const QString& database, QString& user,
              QString& password, QString& role, bool /*flag*/, bool createDatabase, const QString& folder) {
  struct CloseOnExit {
    TFDConnection& c;
    ~CloseOnExit() { c.Close(); }
  } closer{connection};
  for (;;) {
    pk::data::ConnectionParams p;
    p.host = server;
    p.database = database;
    p.user = user;
    p.password = password;
    p.role = role;
    connection.Params = p;
    connection.Close();
    try {
      if (createDatabase) pk::data::createDatabase(p);
      connection.Open();
    } catch (const pk::data::DataError& e) {
      if (!e.loginRefused()) return false;
      TFrmDBLogin dialog(QApplication::activeWindow(), user, password, role);
      const int result = dialog.exec();
      user = dialog.Edit1->text();
      password = dialog.Edit2->text();
      role = dialog.Edit3->text();
      if (result != QDialog::Accepted) return false;
      continue;
    }
    saveConnection(folder.isEmpty() ? programFolder() : folder, server, database, user, password, role);
    return true;
  }
}
}  // namespace pk::dataconn
