#include "pk/dataconn/connutils.h"
#include "pk/db/testdb.h"
#include "pk/scramble.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace pk::dataconn;

namespace {
void writeIni(const QString& folder, const QByteArray& text, const char* name = "Config.ini") {
  QFile f(folder + "/" + name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}
}  // namespace

TEST(ConnUtils, DefaultsWhenConfigIsMissing) {
  QTemporaryDir dir;
  const auto c = loadConnection(dir.path());
  EXPECT_EQ(c.params.host, "localhost");
  EXPECT_EQ(c.tag, 1);
  EXPECT_EQ(c.params.database, dir.path() + "/DATABASE.FDB");
  EXPECT_EQ(c.params.user, "SYSDBA");
  EXPECT_EQ(c.params.password, "tulipgate");
  EXPECT_EQ(c.params.role, "");
  EXPECT_EQ(c.params.charset, "ISO8859_1");
}

TEST(ConnUtils, EachKeyIsRead) {
  QTemporaryDir dir;
  writeIni(dir.path(), "[DATABASE]\nHost=LOCALHOST\nPath=/srv/db\nFile=EMPRESA.FDB\nUser=OPERADOR\nPassword=" +
                           QByteArray::fromStdString(pk::scramble::encryptPass("s\xE9nha")) + "\nRoleName=CAIXA\n",
           "config.INI");
  const auto c = loadConnection(dir.path());
  EXPECT_EQ(c.params.host, "LOCALHOST");
  EXPECT_EQ(c.tag, 0);  // the local test is case-sensitive
  EXPECT_EQ(c.params.database, "/srv/db/EMPRESA.FDB");
  EXPECT_EQ(c.params.user, "OPERADOR");
  EXPECT_EQ(c.params.password, QStringLiteral("sénha"));
  EXPECT_EQ(c.params.role, "CAIXA");
}

TEST(ConnUtils, EmptyAndUnreadablePasswords) {
  QTemporaryDir dir;
  writeIni(dir.path(), "[DATABASE]\nHost=\nPassword=\nDefaultPassword=outra\n");
  auto c = loadConnection(dir.path());
  EXPECT_EQ(c.params.host, "");  // embedded
  EXPECT_EQ(c.tag, 1);
  EXPECT_EQ(c.params.password, "outra");
  writeIni(dir.path(), "[DATABASE]\nPassword=not hex\n");
  EXPECT_THROW(loadConnection(dir.path()), ConfigError);
  EXPECT_THROW(getUserInfo(dir.path()), ConfigError);
}

TEST(ConnUtils, SaveRoundTripsWithPrivateMode) {
  QTemporaryDir dir;
  saveConnection(dir.path(), "db.local", "/dados/X.FDB", "U", "p@ss", "R");
  struct stat st{};
  ASSERT_EQ(stat(QFile::encodeName(dir.path() + "/Config.ini").constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto c = loadConnection(dir.path());
  EXPECT_EQ(c.params.host, "db.local");
  EXPECT_EQ(c.params.database, "/dados/X.FDB");
  EXPECT_EQ(c.params.password, "p@ss");
  setUserInfo(dir.path(), {"V", "", ""});
  EXPECT_EQ(getUserInfo(dir.path()).password, "tulipgate");
}

class ConnUtilsDb : public pk::db::TestDatabase {};

TEST_F(ConnUtilsDb, ConfigOpensTheEmbeddedDatabase) {
  QFileInfo fi(params().database);
  saveConnection(folder(), "", fi.absoluteFilePath(), "SYSDBA", "", "");
  const auto c = loadConnection(folder());
  QSqlDatabase db = pk::data::openConnection(c.params, "from-config");
  QSqlQuery q(db);
  EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM RDB$DATABASE") && q.next());
  q = QSqlQuery();
  db.close();
  db = QSqlDatabase();
  pk::data::closeConnection("from-config");
}
