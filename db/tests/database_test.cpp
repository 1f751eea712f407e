#include "pk/data/connection.h"
#include "pk/data/events.h"
#include "pk/db/admin.h"
#include "pk/db/testdb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

using pk::db::TestDatabase;

namespace {

QVariant scalar(QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
  return q.next() ? q.value(0) : QVariant();
}

}  // namespace

TEST(ScriptSplit, TerminatorsCommentsAndQuotes) {
  const QString script = QStringLiteral(
      "CREATE TABLE T (A INTEGER); -- note; not a statement\n"
      "INSERT INTO T VALUES ('a;b'); /* x; y */\n"
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE P AS BEGIN INSERT INTO T VALUES (1); END^\n"
      "SET TERM ; ^\n"
      "INSERT INTO T VALUES (2)");
  const QStringList s = pk::db::splitScript(script);
  ASSERT_EQ(s.size(), 4);
  EXPECT_EQ(s[1], QStringLiteral("INSERT INTO T VALUES ('a;b')"));
  EXPECT_EQ(s[2], QStringLiteral("CREATE PROCEDURE P AS BEGIN INSERT INTO T VALUES (1); END"));
  EXPECT_EQ(s[3], QStringLiteral("INSERT INTO T VALUES (2)"));
}

class SeededDatabase : public TestDatabase {
 protected:
  SeededDatabase() : TestDatabase(true) {}
};

TEST_F(SeededDatabase, FixedDataAndDemoUser) {
  QSqlDatabase& db = database();
  EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM ESTADOS").toInt(), 27);
  EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM CIDADES").toInt(), 5570);
  // Accented names survive the ISO8859_1 connection both ways.
  EXPECT_EQ(scalar(db, "SELECT NM_CID FROM CIDADES WHERE CD_CID = 3550308").toString(), QStringLiteral("São Paulo"));
  EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM CIDADES C JOIN ESTADOS E ON E.CD_EST = C.CD_EST").toInt(), 5570);
  EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM VW_LIST_ORDENS_SERVICO").toInt(), 2);
  // The concluded demo order carries the service note a concluded order needs, so that after "Estornar"
  // it can be delivered again.
  EXPECT_GE(scalar(db, "SELECT TX_OBS_SRV FROM ORDENS_SERVICO WHERE CD_VND = 2").toString().size(), 10);
  const QString hash = scalar(db, "SELECT NM_SNH FROM USUARIOS").toString();
  EXPECT_TRUE(hash.startsWith(QStringLiteral("pbkdf2$100000$")));
  EXPECT_GT(pk::data::generatorId(db, "GEN_VENDAS", 1), 2);  // past the demo orders
}

// The descending index of the order number as the engine describes it: (index type, its table and
// column), or empty when the database lacks it.
QString orderNumberIndex(QSqlDatabase& db) {
  QSqlQuery q(db);
  EXPECT_TRUE(q.exec("SELECT I.RDB$INDEX_TYPE, TRIM(I.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME) "
                     "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                     "WHERE I.RDB$INDEX_NAME = 'IX_ORDENS_SERVICO_NUMERO'"));
  QStringList rows;
  while (q.next()) rows << QStringLiteral("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toString(), q.value(2).toString());
  return rows.join(u';');
}

// What a customer's database of the first version looks like: built before the order number's index.
void makeFirstVersion(QSqlDatabase& db) {
  pk::data::exec(db, "DROP INDEX IX_ORDENS_SERVICO_NUMERO");
  pk::data::exec(db, "ALTER TABLE NOTAS_FISCAIS_SERVICO DROP DH_ENV_NOT");
  pk::data::exec(db, "UPDATE SYS_PARAMS SET CD_VRS = 10000001");
}

TEST_F(SeededDatabase, UpgradeTakesAnOlderDatabaseForwardOnce) {
  QSqlDatabase& db = database();
  const QList<pk::db::SchemaStep> steps = pk::db::schemaSteps();
  ASSERT_GE(steps.size(), 2);
  EXPECT_EQ(steps.first().version, 10000001);
  EXPECT_EQ(steps[1].version, 10000002);
  // A new database is built at the newest version and has nothing to do.
  EXPECT_EQ(scalar(db, "SELECT CD_VRS FROM SYS_PARAMS").toInt(), pk::db::latestSchemaVersion());
  EXPECT_EQ(orderNumberIndex(db), "1 ORDENS_SERVICO CD_VND");  // 1: descending
  EXPECT_EQ(pk::db::upgradeDatabase(db), QList<int>{});

  // A database of the first version gets the index, with its data as it was.
  makeFirstVersion(db);
  ASSERT_EQ(orderNumberIndex(db), "");
  const int orders = scalar(db, "SELECT COUNT(*) FROM ORDENS_SERVICO").toInt();
  QList<int> expected;
  for (const auto& s : steps)
    if (s.version > 10000001) expected << s.version;
  EXPECT_EQ(pk::db::upgradeDatabase(db), expected);
  EXPECT_EQ(orderNumberIndex(db), "1 ORDENS_SERVICO CD_VND");
  EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'NOTAS_FISCAIS_SERVICO' "
                       "AND RDB$FIELD_NAME = 'DH_ENV_NOT'").toInt(), 1);
  EXPECT_EQ(scalar(db, "SELECT CD_VRS FROM SYS_PARAMS").toInt(), pk::db::latestSchemaVersion());
  EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM ORDENS_SERVICO").toInt(), orders);
  EXPECT_EQ(pk::db::upgradeDatabase(db), QList<int>{});

  // A database that holds the index already but still says the first version upgrades cleanly.
  pk::data::exec(db, "UPDATE SYS_PARAMS SET CD_VRS = 10000001");
  EXPECT_EQ(pk::db::upgradeDatabase(db), expected);
  EXPECT_EQ(orderNumberIndex(db), "1 ORDENS_SERVICO CD_VND");

  // A database newer than the program, or without a version, is refused and left as it is.
  const int newer = pk::db::latestSchemaVersion() + 1;
  pk::data::exec(db, "UPDATE SYS_PARAMS SET CD_VRS = ?", {newer});
  EXPECT_THROW(pk::db::upgradeDatabase(db), pk::data::DataError);
  EXPECT_EQ(scalar(db, "SELECT CD_VRS FROM SYS_PARAMS").toInt(), newer);
  pk::data::exec(db, "DELETE FROM SYS_PARAMS");
  try {
    pk::db::upgradeDatabase(db);
    ADD_FAILURE() << "a database without a version was upgraded";
  } catch (const pk::data::DataError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("SYS_PARAMS.CD_VRS")) << e.what();
  }
  EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM SYS_PARAMS").toInt(), 0);
}

// Every row of NFSE_PROVEDORES, ordered, each as its values joined.
QStringList platformRows(QSqlDatabase& db) {
  QSqlQuery q(db);
  EXPECT_TRUE(q.exec("SELECT * FROM NFSE_PROVEDORES ORDER BY TP_PRO"));
  QStringList rows;
  while (q.next()) {
    QStringList values;
    for (int i = 0; i < q.record().count(); ++i) values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
    rows << values.join(u'|');
  }
  return rows;
}

// A database of the version before the platform rows gets those it lacks, as a new database has them,
// and keeps the rows it has as they are (one set up by hand differs from the shipped one).
TEST_F(SeededDatabase, UpgradeAddsTheMissingPlatformRowsAndKeepsTheOthers) {
  QSqlDatabase& db = database();
  const QStringList shipped = platformRows(db);
  EXPECT_GT(shipped.size(), 100);
  pk::data::exec(db, "DELETE FROM NFSE_PROVEDORES WHERE TP_PRO NOT IN ('proPadraoNacional', 'proBetha')");
  pk::data::exec(db, "UPDATE NFSE_PROVEDORES SET NM_PRO = 'Betha', TF_DES_SRV = 'N', TF_USA_CRT = NULL "
                     "WHERE TP_PRO = 'proBetha'");
  const QStringList before = platformRows(db);
  ASSERT_EQ(before.size(), 2);
  pk::data::exec(db, "UPDATE SYS_PARAMS SET CD_VRS = 10000004");
  EXPECT_EQ(pk::db::upgradeDatabase(db), QList<int>{10000005});
  QStringList expected = shipped;
  for (QString& row : expected)
    if (row.startsWith(QStringLiteral("proBetha|"))) row = before.filter(QStringLiteral("proBetha|")).value(0);
  EXPECT_EQ(platformRows(db), expected);
}

// The run command's tool brings an existing demo database of an older version up to date.
TEST(DatabaseTool, DemoUpgradesAnExistingDatabase) {
  pk::db::ensureApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  pk::data::ConnectionParams p;
  p.database = dir.filePath(QStringLiteral("DATABASE.FDB"));
  ASSERT_TRUE(pk::db::copyDatabaseFile(pk::db::templateDatabase(true), p.database));
  QFile::setPermissions(p.database, QFile::ReadOwner | QFile::WriteOwner);
  auto withDatabase = [&](const std::function<void(QSqlDatabase&)>& fn) {
    {
      QSqlDatabase db = pk::data::openConnection(p, "tool-test");
      fn(db);
      db.close();
    }
    pk::data::closeConnection("tool-test");
  };
  withDatabase(makeFirstVersion);
  auto tool = [&] {
    QProcess pr;
    pr.setProcessChannelMode(QProcess::MergedChannels);
    pr.start(QStringLiteral(PK_DIST_DIR "/pkdbtool"), {QStringLiteral("demo"), dir.path()});
    EXPECT_TRUE(pr.waitForFinished(120000));
    const QString said = QString::fromUtf8(pr.readAll());
    EXPECT_EQ(pr.exitCode(), 0) << said.toStdString();
    return said;
  };
  const QString latest = QString::number(pk::db::latestSchemaVersion());
  const QString first = tool();
  EXPECT_TRUE(first.contains(QStringLiteral("Banco de dados atualizado para a versão ") + latest)) << first.toStdString();
  EXPECT_TRUE(first.contains(QStringLiteral("Versão 10000002: índice decrescente do número da ordem de serviço"))) << first.toStdString();
  withDatabase([&](QSqlDatabase& db) {
    EXPECT_EQ(orderNumberIndex(db), "1 ORDENS_SERVICO CD_VND");
    EXPECT_EQ(scalar(db, "SELECT CD_VRS FROM SYS_PARAMS").toString(), latest);
  });
  const QString again = tool();
  EXPECT_TRUE(again.contains(QStringLiteral("Banco de dados já está na versão ") + latest)) << again.toStdString();
}

class Database : public TestDatabase {};

TEST_F(Database, GeneratorSteps) {
  QSqlDatabase& db = database();
  EXPECT_EQ(pk::data::generatorId(db, "GEN_VENDAS", 0), 0);
  EXPECT_EQ(pk::data::generatorId(db, "GEN_VENDAS", 1), 1);
  EXPECT_EQ(pk::data::generatorId(db, "GEN_VENDAS", 1), 2);
  EXPECT_EQ(pk::data::generatorId(db, "GEN_VENDAS", 0), 2);
  EXPECT_THROW(pk::data::generatorId(db, "GEN_NONE", 1), pk::data::DataError);
  EXPECT_THROW(pk::data::generatorId(db, "GEN_VENDAS, 1) FROM RDB$DATABASE --", 1), pk::data::DataError);
}

TEST_F(Database, ZeroIdTakesGeneratorValue) {
  QSqlDatabase& db = database();
  pk::data::exec(db, "INSERT INTO CLIENTES (CD_CLI, NM_CLI) VALUES (0, ?)", {QStringLiteral("JOÃO")});
  EXPECT_EQ(scalar(db, "SELECT CD_CLI FROM CLIENTES").toInt(), 1);
}

TEST_F(Database, RpsNumbersAreUniqueAcrossConnections) {
  QSqlDatabase& a = database();
  QSqlDatabase b = openSecond("rps-b");
  pk::data::exec(a, "INSERT INTO NOTAS_FISCAIS_SERVICO (CD_EMP, CD_NOT, TP_SER, NR_RPS) VALUES (1, 1, '1', 40)");
  auto next = [](QSqlDatabase& db, const char* serie) {
    QSqlQuery q(db);
    q.prepare("SELECT NR_RPS FROM PRC_RPS_AUTOINC(?, ?)");
    q.addBindValue(1);
    q.addBindValue(QString::fromLatin1(serie));
    EXPECT_TRUE(q.exec());
    EXPECT_TRUE(q.next());
    return q.value(0).toInt() + 1;  // the caller's rule: the procedure's result plus one
  };
  EXPECT_EQ(next(a, "1"), 41);  // continues after the notes already stored
  EXPECT_EQ(next(b, "1"), 42);
  EXPECT_EQ(next(a, "1"), 43);
  EXPECT_EQ(next(b, "2"), 1);  // another series counts on its own

  // A number taken inside an explicit transaction counts for the other workstation once committed.
  ASSERT_TRUE(a.transaction());
  EXPECT_EQ(next(a, "1"), 44);
  ASSERT_TRUE(a.commit());
  EXPECT_EQ(next(b, "1"), 45);
}

TEST_F(Database, OrderChangeReachesSubscriber) {
  QSqlDatabase& db = database();
  QSqlDatabase other = openSecond("event-writer");
  pk::data::EventAlerter alerter(db, {QStringLiteral("EVENT_ORDEM_CHANGED")});
  int alerts = 0;
  QObject::connect(&alerter, &pk::data::EventAlerter::alert, [&](const QString& n) {
    EXPECT_EQ(n, QStringLiteral("EVENT_ORDEM_CHANGED"));
    ++alerts;
  });
  pk::data::exec(other, "INSERT INTO ORDENS_SERVICO (CD_EMP, CD_VND, TP_SIT) VALUES (1, 1, 'A')");
  QDeadlineTimer deadline(5000);
  while (alerts == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_GE(alerts, 1);
  alerts = 0;
  pk::data::exec(other, "UPDATE ORDENS_SERVICO SET TP_SIT = 'G'");
  deadline = QDeadlineTimer(5000);
  while (alerts == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(alerts, 1);
  EXPECT_FALSE(scalar(db, "SELECT DH_ULT_MOV FROM ORDENS_SERVICO").isNull());
}

// The alerter returns once the engine has confirmed its subscription: an event committed right
// after it is made is never lost, however slow the engine's answer (a loaded machine).
TEST_F(Database, EventCommittedRightAfterSubscribingIsDelivered) {
  QSqlDatabase& db = database();
  QSqlDatabase other = openSecond("event-writer");
  pk::data::exec(other, "INSERT INTO ORDENS_SERVICO (CD_EMP, CD_VND, TP_SIT) VALUES (1, 1, 'A')");
  QStringList missed;
  for (int round = 0; round < 25; ++round) {
    pk::data::EventAlerter alerter(db, {QStringLiteral("EVENT_ORDEM_CHANGED")});
    int alerts = 0;
    QObject::connect(&alerter, &pk::data::EventAlerter::alert, [&] { ++alerts; });
    pk::data::exec(other, "UPDATE ORDENS_SERVICO SET TP_SIT = ?", {round % 2 ? QStringLiteral("A") : QStringLiteral("G")});
    QDeadlineTimer deadline(10000);
    while (alerts == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (alerts != 1) missed << QStringLiteral("round %1: %2 alerts").arg(round).arg(alerts);
  }
  EXPECT_TRUE(missed.isEmpty()) << missed.join("; ").toStdString();
}

// An alerter released while the engine's answer to it arrives (the service-order window closed as an
// order is committed) neither crashes nor hangs, and the connection keeps delivering events.
TEST_F(Database, AlerterReleasedAsTheAnswerArrives) {
  QSqlDatabase& db = database();
  QSqlDatabase other = openSecond("event-writer");
  pk::data::exec(other, "INSERT INTO ORDENS_SERVICO (CD_EMP, CD_VND, TP_SIT) VALUES (1, 1, 'A')");
  for (int round = 0; round < 2000; ++round) {
    auto alerter = std::make_unique<pk::data::EventAlerter>(db, QStringList{QStringLiteral("EVENT_ORDEM_CHANGED")});
    pk::data::exec(other, "UPDATE ORDENS_SERVICO SET TP_SIT = ?", {round % 2 ? QStringLiteral("A") : QStringLiteral("G")});
    // Released at a different moment of the answer's arrival each round: at once, or up to 0.2 ms on
    // in steps of 5 µs (the window is narrow: fewer rounds or coarser steps seldom meet it).
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(round % 41 * 5);
    while (std::chrono::steady_clock::now() < until) {
    }
    alerter.reset();
  }
  pk::data::EventAlerter alerter(db, {QStringLiteral("EVENT_ORDEM_CHANGED")});
  int alerts = 0;
  QObject::connect(&alerter, &pk::data::EventAlerter::alert, [&] { ++alerts; });
  pk::data::exec(other, "UPDATE ORDENS_SERVICO SET TP_SIT = 'V'");
  QDeadlineTimer deadline(10000);
  while (alerts == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(alerts, 1);
}

TEST(ServerDatabase, CreateAndUseThroughServer) {
  pk::db::ensureApplication();
  if (!pk::db::serverReachable()) GTEST_SKIP() << "Firebird server not reachable on 127.0.0.1:3050 "
                                                 "(start it with scripts/test-services.sh)";
  const QString password = pk::db::serverSysdbaPassword();
  if (password.isEmpty()) GTEST_SKIP() << "cannot read /etc/firebird/3.0/SYSDBA.password";
  // The server's account must be able to write the folder.
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pk-server-XXXXXX"));
  ASSERT_TRUE(dir.isValid());
  QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
  pk::data::ConnectionParams p;
  p.host = QStringLiteral("localhost");
  p.database = dir.filePath(QStringLiteral("SERVER.FDB"));
  p.password = password;
  ASSERT_NO_THROW(pk::db::buildDatabase(p, false));
  {
    QSqlDatabase db = pk::data::openConnection(p, "server-test");
    EXPECT_EQ(pk::data::generatorId(db, "GEN_LOTE_NFSE", 1), 1);
    pk::data::exec(db, "INSERT INTO PAISES VALUES (1058, ?)", {QStringLiteral("Brasil")});
    db.close();
  }
  pk::data::closeConnection("server-test");
  pk::data::ConnectionParams wrong = p;
  wrong.password = QStringLiteral("not-the-password");
  try {
    pk::data::openConnection(wrong, "server-wrong");
    ADD_FAILURE() << "login with a wrong password was accepted";
  } catch (const pk::data::DataError& e) {
    EXPECT_TRUE(e.loginRefused()) << e.what();
  }
  pk::data::closeConnection("server-wrong");
}
