#pragma once
// The [DATABASE] section of Config.ini (in the program folder) and the connection it describes.
//
// Keys and defaults: Host ("localhost" when absent; an empty value opens the file through the
// embedded engine), Path (the program folder), File ("DATABASE.FDB"), User ("SYSDBA"), Password
// (scrambled; empty means the administrator's default password), RoleName (empty).
// The administrator's default password is itself a setting, [DATABASE] DefaultPassword, whose
// default is the database package's historical one.
#include "pk/data/connection.h"

#include <QString>

#include <stdexcept>

namespace pk::dataconn {

inline constexpr const char* kDefaultAdminPassword = "tulipgate";

// Config.ini could not be used: the message is for the user (Portuguese).
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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

}  // namespace pk::dataconn
