#include "pk/db/testdb.h"

#include "pk/db/admin.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace pk::db {

void ensureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "pk-test";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);  // lives for the whole test program
}

QString templateDatabase(bool seeded) {
  static QString files[2];
  QString& file = files[seeded ? 1 : 0];
  if (!file.isEmpty()) return file;
  ensureApplication();
  QString dir = QString::fromLocal8Bit(qgetenv("PK_DIST_DIR"));
  if (dir.isEmpty()) dir = QStringLiteral(PK_DIST_DIR);
  dir += QStringLiteral("/../testdata");
  QDir().mkpath(dir);
  // Named after what it is built from, so a changed script builds a new one.
  QByteArray source = "forced-writes-off\n" + schemaScript().toUtf8();
  if (seeded) source += (citiesScript() + seedScript()).toUtf8();
  const QString name = QStringLiteral("%1/%2-%3.fdb")
                           .arg(QDir(dir).absolutePath(), seeded ? QStringLiteral("seeded") : QStringLiteral("schema"),
                                QString::fromLatin1(QCryptographicHash::hash(source, QCryptographicHash::Sha1).toHex()));
  // Test processes start side by side: one builds, the others wait for it.
  QLockFile lock(name + QStringLiteral(".lock"));
  lock.setStaleLockTime(0);
  if (!lock.lock()) throw pk::data::DataError("cannot lock " + name.toStdString());
  if (!QFile::exists(name)) {
    pk::data::ConnectionParams p;
    p.database = name + QStringLiteral(".part");
    QFile::remove(p.database);
    buildDatabase(p, seeded);
    pk::data::setForcedWrites(p, false);
    if (!QFile::rename(p.database, name)) throw pk::data::DataError("cannot rename " + p.database.toStdString());
  }
  file = name;
  return file;
}

bool copyDatabaseFile(const QString& from, const QString& to) {
  std::error_code error;
  const bool copied =
      std::filesystem::copy_file(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
  return copied && !error;
}

void TestDatabase::SetUp() {
  ensureApplication();
  static std::atomic<int> counter{0};
  dir_ = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(dir_->isValid());
  params_.database = dir_->filePath(QStringLiteral("TEST.FDB"));
  QString source;
  ASSERT_NO_THROW(source = templateDatabase(seeded_));
  ASSERT_TRUE(copyDatabaseFile(source, params_.database));
  QFile::setPermissions(params_.database, QFile::ReadOwner | QFile::WriteOwner);
  name_ = QStringLiteral("pk-test-%1").arg(++counter);
  db_ = pk::data::openConnection(params_, name_);
}

QSqlDatabase TestDatabase::openSecond(const QString& name) {
  extra_ << name;
  return pk::data::openConnection(params_, name);
}

void TestDatabase::TearDown() {
  db_ = QSqlDatabase();
  for (const QString& n : extra_) pk::data::closeConnection(n);
  if (!name_.isEmpty()) pk::data::closeConnection(name_);
  dir_.reset();
}

QString serverSysdbaPassword() {
  QFile f(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  static const QRegularExpression re(QStringLiteral("^ISC_PASSWORD=\"?([^\"\\n]*)\"?"),
                                     QRegularExpression::MultilineOption);
  const auto m = re.match(QString::fromUtf8(f.readAll()));
  return m.hasMatch() ? m.captured(1) : QString();
}

bool serverReachable() {
  QTcpSocket s;
  s.connectToHost(QStringLiteral("127.0.0.1"), 3050);
  return s.waitForConnected(1000);
}

// ---- ServerLink ----

struct ServerLink::State {
  int listener = -1;
  int wake[2] = {-1, -1};
  long long cutAfter = 0;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  long long sent = 0;  // by the clients, carried
  bool cut = false, stop = false;
  std::thread thread;
};

ServerLink::ServerLink(long long cutAfter) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.cutAfter = cutAfter;
  s.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A small receive window, inherited by what it accepts: the cut leaves room for little.
  const int small = 64 * 1024;
  ::setsockopt(s.listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (s.listener < 0 || ::bind(s.listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(s.listener, 16) != 0 || ::getsockname(s.listener, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
      ::pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0)
    throw pk::data::DataError("ServerLink: cannot listen on loopback");
  port_ = ntohs(a.sin_port);
  s.thread = std::thread([this] { carry(); });
}

ServerLink::~ServerLink() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stop = true;
  }
  const char c = 0;
  (void)!::write(state_->wake[1], &c, 1);
  state_->thread.join();
  ::close(state_->listener);
  ::close(state_->wake[0]);
  ::close(state_->wake[1]);
}

bool ServerLink::isCut() const {
  std::lock_guard lock(state_->mutex);
  return state_->cut;
}

bool ServerLink::waitCut(int ms) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return state_->cut; });
}

void ServerLink::restore() {
  {
    std::lock_guard lock(state_->mutex);
    state_->cut = false;
    state_->cutAfter = -1;  // for good
  }
  const char c = 0;
  (void)!::write(state_->wake[1], &c, 1);
}

void ServerLink::carry() {
  State& s = *state_;
  struct Pair {
    int client, server;
  };
  std::vector<Pair> pairs;
  auto closePair = [](const Pair& p) {
    ::close(p.client);
    ::close(p.server);
  };
  for (;;) {
    bool cut = false;
    {
      std::lock_guard lock(s.mutex);
      if (s.stop) break;
      cut = s.cut;
    }
    std::vector<pollfd> fds{{s.wake[0], POLLIN, 0}, {s.listener, POLLIN, 0}};
    if (!cut)
      for (const Pair& p : pairs) {
        fds.push_back({p.client, POLLIN, 0});
        fds.push_back({p.server, POLLIN, 0});
      }
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    if (fds[0].revents) {
      char buf[16];
      while (::read(s.wake[0], buf, sizeof buf) > 0) {
      }
    }
    // The pairs this poll watched: one accepted below is watched from the next poll on.
    const size_t polled = fds.size() / 2 - 1;
    if (fds[1].revents & POLLIN) {
      const int client = ::accept4(s.listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) {
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(3050);
        if (server >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
          pairs.push_back({client, server});
        } else {
          ::close(client);
          if (server >= 0) ::close(server);
        }
      }
    }
    if (cut) continue;
    // Each side's bytes to the other, until the clients have sent enough.
    for (size_t i = 0; i < polled; ++i) {
      const Pair p = pairs[i];
      bool closed = false;
      for (int side = 0; side < 2 && !closed; ++side) {
        const pollfd& f = fds[2 + 2 * i + side];
        if (!(f.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const bool fromClient = side == 0;
        char buf[16384];
        long long room = sizeof buf;
        if (fromClient) {
          std::lock_guard lock(s.mutex);
          if (s.cut) break;
          if (s.cutAfter >= 0) room = std::min<long long>(room, s.cutAfter - s.sent);
        }
        const ssize_t n = room > 0 ? ::read(f.fd, buf, size_t(room)) : 0;
        if (n <= 0 && room > 0) {
          closed = true;
          break;
        }
        for (ssize_t done = 0; done < n;) {
          const ssize_t w = ::write(fromClient ? p.server : p.client, buf + done, size_t(n - done));
          if (w <= 0) {
            closed = true;
            break;
          }
          done += w;
        }
        if (fromClient) {
          std::lock_guard lock(s.mutex);
          s.sent += n;
          if (s.cutAfter >= 0 && s.sent >= s.cutAfter) {
            s.cut = true;
            s.changed.notify_all();
          }
        }
      }
      if (closed) {
        closePair(p);
        pairs.erase(pairs.begin() + long(i));
        break;  // the poll set no longer matches: poll again
      }
    }
  }
  for (const Pair& p : pairs) closePair(p);
}

// ---- ServerDatabase ----

ServerDatabase::ServerDatabase(const QString& copyOf) {
  ensureApplication();
  if (!serverReachable()) return;
  password_ = serverSysdbaPassword();
  if (password_.isEmpty()) return;
  // The server's account must reach the folder and the file.
  dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pk-server-XXXXXX"));
  if (!dir_->isValid()) throw pk::data::DataError("cannot make a folder for the server's database");
  QFile::setPermissions(dir_->path(), QFileDevice::Permissions(0x7777));
  const QString file = dir_->filePath(QStringLiteral("SERVER.FDB"));
  if (copyOf.isEmpty()) {
    pk::data::ConnectionParams p = params();
    p.database = file;
    p.host = QStringLiteral("127.0.0.1");
    pk::data::createDatabase(p);
  } else {
    if (!copyDatabaseFile(copyOf, file)) throw pk::data::DataError("cannot copy " + copyOf.toStdString());
    QFile::setPermissions(file, QFileDevice::Permissions(0x6666));
  }
  file_ = file;
}

ServerDatabase::~ServerDatabase() = default;

pk::data::ConnectionParams ServerDatabase::params(const QString& host) const {
  pk::data::ConnectionParams p;
  p.host = host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
  p.database = file_;
  p.password = password_;
  return p;
}

}  // namespace pk::db
