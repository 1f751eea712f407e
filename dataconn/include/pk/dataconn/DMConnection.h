#pragma once
// The one database connection of the interactive system and its data module.
//
// TFDConnection is a named Qt SQL connection with its parameters, a tag and connect events;
// every module binds its queries to the connection of the global DMConnection (through the
// registry's DBConnection). TDMConnection connects as soon as it is created: BeforeConnect reads
// Config.ini again (LoadConnection), AfterConnect opens the state list and its city detail.
#include "pk/data/connection.h"
#include "pk/data/dataset.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

namespace pk::dataconn {

class TFDConnection {
 public:
  explicit TFDConnection(QString connectionName);
  ~TFDConnection();
  TFDConnection(const TFDConnection&) = delete;
  TFDConnection& operator=(const TFDConnection&) = delete;

  pk::data::ConnectionParams Params;
  int Tag = 0;  // 1 when the server is local (LoadConnection)

  // BeforeConnect may change Params; an exception from either event leaves the connection closed.
  std::function<void(TFDConnection&)> BeforeConnect, AfterConnect, BeforeDisconnect;

  // Opens with Params (no login prompt). Throws pk::data::DataError (loginRefused() for a refused
  // user name or password) or whatever BeforeConnect throws.
  void Open();
  void Close();
  bool Connected() const;
  // The open connection; invalid while closed.
  QSqlDatabase Database() const { return db_; }
  const QString& ConnectionName() const { return name_; }

 private:
  QString name_;
  QSqlDatabase db_;
};

class TDMConnection {
 public:
  // Connects at once with the settings of <programFolder>/Config.ini (empty: the folder of the
  // running program). Failures propagate: ConfigError, pk::data::DataError.
  explicit TDMConnection(const QString& programFolder = {},
                         const QString& connectionName = QStringLiteral("DMConnection"));
  ~TDMConnection();

  TFDConnection FDConnection1;
  // "SELECT * FROM ESTADOS ORDER BY NM_SGL" and the cities of its current state.
  pk::data::DataSet& FQEstados() { return *estados_; }
  pk::data::DataSet& FQCidades() { return *cidades_; }

  void FDConnection1BeforeConnect(TFDConnection& connection);
  void FDConnection1AfterConnect(TFDConnection& connection);
  const QString& ProgramFolder() const { return folder_; }

 private:
  void closeQueries();
  QString folder_;
  std::unique_ptr<pk::data::DataSet> estados_, cidades_;
};

// The data module of the running system, created once by the main-window module.
extern TDMConnection* DMConnection;

}  // namespace pk::dataconn
