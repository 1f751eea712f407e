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
  // Within the bound its settings can take: a file past it (or a link to an endless system file) is
  // refused, as is one that is there and cannot be read: the defaults would log in elsewhere.
  const std::string config = pk::findFileNoCase(programDir.toStdString(), "Config.ini");
  const pk::IniFile ini(config, std::string::npos, pk::data::kMaxConfigBytes);
  const QString name = QDir::toNativeSeparators(QString::fromStdString(config));
  if (!ini.unreadable().empty())
    throw pk::data::ConfigError(QStringLiteral("O arquivo de configuração \"%1\" não pôde ser lido (%2).")
                                    .arg(name, QString::fromStdString(ini.unreadable()))
                                    .toStdString());
  if (ini.cut())
    throw pk::data::ConfigError(QStringLiteral("O arquivo de configuração \"%1\" passa de %2 MiB, mais do que as suas "
                                               "configurações podem ocupar: ele não foi lido.")
                                    .arg(name, QString::number(pk::data::kMaxConfigBytes / (1024 * 1024)))
                                    .toStdString());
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
