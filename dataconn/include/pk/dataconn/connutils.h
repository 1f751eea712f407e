#pragma once
// The [DATABASE] section of Config.ini (in the program folder) and the connection it describes.
//
// Keys and defaults: Host ("localhost" when absent; an empty value opens the file through the
// embedded engine), Path (the program folder), File ("DATABASE.FDB"), User ("SYSDBA"), Password
// (scrambled; empty means the administrator's default password, see pk/data/config.h), RoleName
// (empty).
#include "pk/data/config.h"
#include "pk/data/connection.h"

#include <QString>

#include <stdexcept>

namespace pk::dataconn {

using pk::data::ConfigError;

struct LoadedConnection {
  pk::data::ConnectionParams params;
  int tag = 0;  // 1 when the database is local (Host exactly "localhost", or embedded)
};

// Reads the connection from <folder>/Config.ini (file name matched without regard to case).
// A Password that cannot be unscrambled throws ConfigError rather than silently using the default.
LoadedConnection loadConnection(const QString& programFolder);

// Writes Host, Path, File (from the database file path), User, Password (scrambled) and RoleName.
// The file is written with mode 0600.
void saveConnection(const QString& programFolder, const QString& host, const QString& databaseFile,
                    const QString& user, const QString& password, const QString& role);

struct UserInfo {
  QString user, password, role;
};
UserInfo getUserInfo(const QString& programFolder);  // same defaults and errors as loadConnection
void setUserInfo(const QString& programFolder, const UserInfo& info);

// The folder of the running program (where Config.ini lives).
QString programFolder();

class TFDConnection;

// Fills the connection's parameters and tag from <programFolder>/Config.ini (empty: the folder of
// the running program). Throws ConfigError like loadConnection.
void LoadConnection(TFDConnection& connection, const QString& programFolder = {});

// Tests a login and stores it. Connects with the given server, database and credentials (creating
// the database first when createDatabase); when the server refuses the user name or password, the
// database login dialog asks for them again (user, password and role take what was typed) until
// the login works or the dialog is cancelled. Any other database error answers false; nothing is
// written then. A working login is saved to Config.ini (saveConnection). The connection is closed
// again in every case. `flag` does not change the outcome.
bool TryLogin(TFDConnection& connection, const QString& server, const QString& database, QString& user,
              QString& password, QString& role, bool flag, bool createDatabase, const QString& programFolder = {});

}  // namespace pk::dataconn
