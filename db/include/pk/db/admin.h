#pragma once
// Creating the system's database from the scripts in db/ (schema, seed, cities), and the demo
// set-up that the run command uses. The scripts are built into the library.
#include "pk/data/connection.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace pk::db {

// Splits a script into statements: ';' ends a statement unless "SET TERM x ;" chose another
// terminator (procedure and trigger bodies); "--" and "/* */" comments and quoted texts are
// skipped when looking for the terminator. SET TERM itself is never returned.
QStringList splitScript(const QString& script);

// Runs every statement of a script. DDL statements commit one by one; the others run in one
// transaction that is committed at the end. Throws pk::data::DataError naming the statement.
void runScript(QSqlDatabase& db, const QString& script);

// The built-in scripts.
QString schemaScript();
QString seedScript();        // fixed data and the demo company
QString citiesScript();      // the municipalities

// Creates the database file and runs the schema, and with `seed` the seed scripts.
void buildDatabase(const pk::data::ConnectionParams& params, bool seed);

// The numbered schema changes of changes.sql, in order: each takes a database to `version`.
struct SchemaStep {
  int version = 0;
  QString description;
  QString script;  // empty for the first version
};
QList<SchemaStep> schemaSteps();
// The newest database version (the last step's number; seed.sql and dbchg.vrs hold the same).
int latestSchemaVersion();
// Takes an existing database forward to the newest version: runs every step above its
// SYS_PARAMS.CD_VRS in order, each in one transaction together with its new number, so a step
// that fails leaves the database at the version before it. Returns the versions applied (none when
// it is up to date). Throws pk::data::DataError, touching nothing, when the database has no
// version or a newer one than this program knows.
QList<int> upgradeDatabase(QSqlDatabase& db);

struct DemoUser {
  QString name;
  QString password;
};
// The demo login: its name and password (printed by the tool for the run command).
DemoUser demoUser();

// Adds the demo user (hashed password, super user, every module) when no user of that name exists.
void addDemoUser(QSqlDatabase& db);

}  // namespace pk::db
