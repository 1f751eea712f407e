#pragma once
// printjob's own reading of Config.ini, section DATABASE.
#include <QString>

namespace printjob {

struct DbSettings {
  QString databaseName;  // host, separator, path and file joined
  QString user;
  QString password;
};

// Reads `<programDir>/Config.ini` (name matched without regard to case); a missing file or key
// gives the defaults; one that is there and cannot be read, or passes pk::data::kMaxConfigBytes, throws
// pk::data::ConfigError naming it. The password: Password (scrambled), else Pass (plain), else the
// administrator's default (pk/data/config.h); a Password that cannot be unscrambled throws
// pk::data::ConfigError, as in every program of the system.
DbSettings readDbSettings(const QString& programDir);

// Joins host and path as `Protocolo` says: 0 "host:path", 1 "\\host\path", 2 "host@path", other
// values nothing between. The file is appended with the path's own separator ("/" for a Linux
// path, "\" for a Windows one).
QString joinDatabaseName(const QString& host, const QString& path, const QString& file, int protocol);

}  // namespace printjob
