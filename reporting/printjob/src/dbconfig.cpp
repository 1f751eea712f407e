#include "dbconfig.h"

#include <QDir>

#include "pk/ini.h"
#include "pk/scramble.h"
#include "pk/codepage.h"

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
  // The scrambled password first; a value that does not unscramble counts as empty.
  std::string scrambled = ini.readString(sec, "Password");
  auto plain = pk::scramble::decryptPass(pk::codepage::utf8ToCp1252(scrambled));
  s.password = plain ? QString::fromStdString(pk::codepage::cp1252ToUtf8(*plain)) : QString();
  if (s.password.isEmpty())
    s.password = str("Pass", str(kAdminPasswordKey, QString::fromLatin1(kAdminPasswordDefault)));
  return s;
}

}  // namespace printjob
