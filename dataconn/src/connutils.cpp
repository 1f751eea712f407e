#include "pk/dataconn/connutils.h"

#include "pk/codepage.h"
#include "pk/data/config.h"
#include "pk/ini.h"
#include "pk/scramble.h"

#include <QDir>
#include <QFileInfo>

namespace pk::dataconn {

namespace {

std::string iniPath(const QString& folder) {
  const std::string dir = QFile::encodeName(QDir(folder).absolutePath()).toStdString();
  const std::string found = pk::findFileNoCase(dir, "Config.ini");
  return found.empty() ? dir + "/Config.ini" : found;
}

QString str(const pk::IniFile& ini, const char* key, const QString& def) {
  const auto v = ini.find("DATABASE", key);
  return v ? QString::fromStdString(*v) : def;
}

QString readPassword(const pk::IniFile& ini) {
  const QString password = pk::data::configPassword(ini);
  return password.isEmpty() ? pk::data::defaultAdminPassword(ini) : password;
}

pk::IniFile openIni(const QString& folder) {
  pk::IniFile ini;
  ini.load(iniPath(folder));  // a missing file gives the defaults
  return ini;
}

}  // namespace

LoadedConnection loadConnection(const QString& folder) {
  const pk::IniFile ini = openIni(folder);
  LoadedConnection c;
  c.params.host = str(ini, "Host", QStringLiteral("localhost")).trimmed();
  c.tag = (c.params.host == QLatin1String("localhost") || c.params.host.isEmpty()) ? 1 : 0;
  const QString path = str(ini, "Path", QDir(folder).absolutePath());
  const QString file = str(ini, "File", QStringLiteral("DATABASE.FDB"));
  c.params.database = path.isEmpty() ? file : QDir(path).filePath(file);
  c.params.user = str(ini, "User", QStringLiteral("SYSDBA"));
  c.params.password = readPassword(ini);
  c.params.role = str(ini, "RoleName", QString());
  c.params.charset = QStringLiteral("ISO8859_1");
  c.params.pageSize = 16384;
  return c;
}

void saveConnection(const QString& folder, const QString& host, const QString& databaseFile, const QString& user,
                    const QString& password, const QString& role) {
  pk::IniFile ini = openIni(folder);
  const QFileInfo fi(databaseFile);
  ini.writeString("DATABASE", "Host", host.toStdString());
  ini.writeString("DATABASE", "Path", fi.path().toStdString());
  ini.writeString("DATABASE", "File", fi.fileName().toStdString());
  ini.writeString("DATABASE", "User", user.toStdString());
  ini.writeString("DATABASE", "Password", pk::scramble::encryptPass(pk::codepage::utf8ToCp1252(password.toStdString())));
  ini.writeString("DATABASE", "RoleName", role.toStdString());
  ini.saveAs(iniPath(folder), 0600);
}

UserInfo getUserInfo(const QString& folder) {
  const pk::IniFile ini = openIni(folder);
  return {str(ini, "User", QStringLiteral("SYSDBA")), readPassword(ini), str(ini, "RoleName", QString())};
}

void setUserInfo(const QString& folder, const UserInfo& info) {
  pk::IniFile ini = openIni(folder);
  ini.writeString("DATABASE", "User", info.user.toStdString());
  ini.writeString("DATABASE", "Password", pk::scramble::encryptPass(pk::codepage::utf8ToCp1252(info.password.toStdString())));
  ini.writeString("DATABASE", "RoleName", info.role.toStdString());
  ini.saveAs(iniPath(folder), 0600);
}

}  // namespace pk::dataconn
