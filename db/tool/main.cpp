// pkdbtool: creates the system's database from the built-in scripts, and takes an existing one
// forward through the numbered schema changes (db/changes.sql).
//   pkdbtool demo <program folder>       demo database and Config.ini beside the programs (embedded);
//                                        an existing demo database is brought up to date
//   pkdbtool create <database file> [--host <host>] [--user <user>] [--empty]
//   pkdbtool upgrade <database file> [--host <host>] [--user <user>]
//   pkdbtool system-password <program folder>   reads a password from the standard input and turns
//                                               on the system account with it (Config.ini keeps its
//                                               salted hash, never the password)
// The server password is read from the environment variable ISC_PASSWORD (never from the command
// line, where other users could see it).
#include "pk/db/admin.h"
#include "pk/ini.h"
#include "pk/password.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

int usage() {
  std::fprintf(stderr,
               "uso: pkdbtool demo <pasta do programa>\n"
               "     pkdbtool create <arquivo do banco> [--host <servidor>] [--user <usuário>] [--empty]\n"
               "     pkdbtool upgrade <arquivo do banco> [--host <servidor>] [--user <usuário>]\n"
               "     pkdbtool system-password <pasta do programa>   (a senha vem da entrada padrão)\n"
               "     (a senha do servidor vem da variável ISC_PASSWORD)\n");
  return 2;
}

// Runs the schema changes the database lacks and says what was done.
void upgrade(const pk::data::ConnectionParams& p) {
  const QString name = QStringLiteral("pk-db-upgrade");
  QList<int> applied;
  {
    QSqlDatabase db = pk::data::openConnection(p, name);
    try {
      applied = pk::db::upgradeDatabase(db);
    } catch (...) {
      db.close();
      db = QSqlDatabase();
      pk::data::closeConnection(name);
      throw;
    }
    db.close();
  }
  pk::data::closeConnection(name);
  if (applied.isEmpty()) {
    std::printf("Banco de dados já está na versão %d: %s\n", pk::db::latestSchemaVersion(), qPrintable(p.database));
    return;
  }
  for (const pk::db::SchemaStep& s : pk::db::schemaSteps())
    if (applied.contains(s.version)) std::printf("Versão %d: %s\n", s.version, qPrintable(s.description));
  std::printf("Banco de dados atualizado para a versão %d: %s\n", applied.last(), qPrintable(p.database));
}

int demo(const QString& folder) {
  QDir dir(folder);
  if (!dir.exists()) {
    std::fprintf(stderr, "Pasta não encontrada: %s\n", qPrintable(folder));
    return 1;
  }
  const QString dbFile = dir.absoluteFilePath(QStringLiteral("DATABASE.FDB"));
  if (!QFileInfo::exists(dbFile)) {
    pk::data::ConnectionParams p;
    p.database = dbFile;
    pk::db::buildDatabase(p, true);
    std::printf("Banco de demonstração criado: %s\n", qPrintable(dbFile));
  } else {
    pk::data::ConnectionParams p;
    p.database = dbFile;
    upgrade(p);
  }
  const std::string ini = QFile::encodeName(dir.absoluteFilePath(QStringLiteral("Config.ini"))).toStdString();
  pk::IniFile cfg(ini);
  if (!cfg.sectionExists("DATABASE")) {
    // An empty Host opens the file through the embedded engine.
    cfg.writeString("DATABASE", "Host", "");
    cfg.writeString("DATABASE", "Path", QFile::encodeName(dir.absolutePath()).toStdString());
    cfg.writeString("DATABASE", "File", "DATABASE.FDB");
    cfg.writeString("DATABASE", "User", "SYSDBA");
    cfg.writeString("DATABASE", "Password", "");
    cfg.writeString("DATABASE", "RoleName", "");
    cfg.save(0600);
  }
  const auto u = pk::db::demoUser();
  std::printf("Usuário de demonstração: %s   Senha: %s\n", qPrintable(u.name), qPrintable(u.password));
  return 0;
}

// The login compares passwords in capitals, so the hash is of the password in capitals.
int systemPassword(const QString& folder) {
  char line[512] = {};
  if (!std::fgets(line, sizeof line, stdin)) return usage();
  const QString password = QString::fromLocal8Bit(line).trimmed().toUpper();
  if (password.size() < 4) {
    std::fprintf(stderr, "A senha deve conter no mínimo 4 digitos.\n");
    return 1;
  }
  const std::string ini = pk::findFileNoCase(QFile::encodeName(QDir(folder).absolutePath()).toStdString(), "Config.ini");
  pk::IniFile cfg(ini);
  cfg.writeString("LOGIN", "SystemAccountPassword", pk::password::hashPassword(password.toStdString()));
  cfg.save(0600);
  std::printf("Conta do sistema ativada em %s\n", ini.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) return usage();
  try {
    if (args[0] == QLatin1String("demo") && args.size() == 2) return demo(args[1]);
    if (args[0] == QLatin1String("system-password") && args.size() == 2) return systemPassword(args[1]);
    const bool create = args[0] == QLatin1String("create");
    if ((create || args[0] == QLatin1String("upgrade")) && args.size() >= 2) {
      pk::data::ConnectionParams p;
      p.database = args[1];
      bool seed = true;
      for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--host") && i + 1 < args.size()) p.host = args[++i];
        else if (args[i] == QLatin1String("--user") && i + 1 < args.size()) p.user = args[++i];
        else if (create && args[i] == QLatin1String("--empty")) seed = false;
        else return usage();
      }
      p.password = QString::fromLocal8Bit(qgetenv("ISC_PASSWORD"));
      if (!create) {
        upgrade(p);
        return 0;
      }
      pk::db::buildDatabase(p, seed);
      std::printf("Banco criado: %s\n", qPrintable(p.database));
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Erro: %s\n", e.what());
    return 1;
  }
  return usage();
}
