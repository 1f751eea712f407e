#include "dbconfig.h"

#include <QDir>

#include "pk/data/config.h"
#include "pk/ini.h"

namespace printjob {

QString joinDatabaseName(const QString& host, const QString& path, const QString& file, int protocol) {
  // A path that looks like Windows (drive letter or backslashes) keeps "\"; a Linux path gets "/".
  bool windowsPath = path.contains(u'\\') || (path.size() >= 2 && path[1] == u':');
  QString sep = windowsPath ? QStringLiteral("\\") : QStringLiteral("/");
  QString p = path;
  if (p.endsWith(sep) && p.size() > 1) p.chop(1);
  QString name = p + sep + file;
  if (host.isEmpty()) return name;
  switch (protocol) {
    case 0: return host + u':' + name;
    case 1: return QStringLiteral("\\\\") + host + u'\\' + name;
    case 2: return host + u'@' + name;
    default: return host + name;
  }
}

DbSettings readDbSettings(const QString& programDir) {
  pk::IniFile ini(pk::findFileNoCase(programDir.toStdString(), "Config.ini"));
  const char* sec = "DATABASE";
  auto str = [&](const char* key, const QString& def) {
    auto v = ini.find(sec, key);
    return v ? QString::fromStdString(*v) : def;
  };
  bool onlyLocal = ini.readBool(sec, "OnlyLocalPath", false);
  QString host = str("Host", QStringLiteral("localhost"));
  QString dir = QDir::cleanPath(programDir);
  QString path = str("Path", dir);
  QString file = str("File", QString());
  int protocol = int(ini.readInteger(sec, "Protocolo", 0));
  DbSettings s;
  s.user = str("User", QStringLiteral("SYSDBA"));
  if (onlyLocal && host.isEmpty()) path = dir;
  s.databaseName = joinDatabaseName(host, path, file, protocol);
  // The scrambled password first (refused when it cannot be read), then the plain one, then the
  // administrator's default.
  s.password = pk::data::configPassword(ini);
  if (s.password.isEmpty()) s.password = str("Pass", pk::data::defaultAdminPassword(ini));
  return s;
}

}  // namespace printjob
