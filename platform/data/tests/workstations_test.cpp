// Two workstations (threads, each with its own connection) taking RPS numbers at the same moment.
#include "pk/data/connection.h"
#include "pk/db/testdb.h"

#include <QSqlError>
#include <QSqlQuery>

#include <barrier>
#include <mutex>
#include <set>
#include <thread>

class Workstations : public pk::db::TestDatabase {};

TEST_F(Workstations, RpsNumbersNeverRepeat) {
  constexpr int kPerStation = 40;
  std::barrier start(2);
  std::vector<int> numbers[2];
  QStringList errors;
  std::mutex errorLock;
  auto station = [&](int id) {
    const QString name = QStringLiteral("rps-station-%1").arg(id);
    {
      QSqlDatabase db = pk::data::openConnection(params(), name);
      start.arrive_and_wait();
      for (int i = 0; i < kPerStation; ++i) {
        int number = 0;
        try {
          // The first call of both stations also races to create the series' counter row.
          pk::data::runInTransaction(db, [&] {
            QSqlQuery q(db);
            q.prepare("SELECT NR_RPS FROM PRC_RPS_AUTOINC(?, ?)");
            q.addBindValue(1);
            q.addBindValue(QStringLiteral("1"));
            if (!q.exec() || !q.next()) throw pk::data::DataError(q.lastError().text().toStdString());
            number = q.value(0).toInt() + 1;
          }, 50);
          numbers[id].push_back(number);
        } catch (const pk::data::DataError& e) {
          std::lock_guard lock(errorLock);
          errors << QString::fromStdString(e.what());
        }
      }
    }
    pk::data::closeConnection(name);
  };
  std::thread a(station, 0), b(station, 1);
  a.join();
  b.join();
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  std::set<int> all;
  for (const auto& list : numbers)
    for (int n : list) EXPECT_TRUE(all.insert(n).second) << "number " << n << " given twice";
  ASSERT_EQ(static_cast<int>(all.size()), 2 * kPerStation);
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), 2 * kPerStation);  // no gaps either: a rolled-back call gives its number back
}
