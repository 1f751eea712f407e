#include "pk/data/connection.h"
#include "pk/data/events.h"
#include "pk/db/admin.h"
#include "pk/db/testdb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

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
  const QString hash = scalar(db, "SELECT NM_SNH FROM USUARIOS").toString();
  EXPECT_TRUE(hash.startsWith(QStringLiteral("pbkdf2$100000$")));
  EXPECT_GT(pk::data::generatorId(db, "GEN_VENDAS", 1), 2);  // past the demo orders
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
