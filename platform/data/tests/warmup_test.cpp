// The engine's warm-up: a background attach whose end is reported in the caller's thread.
#include "pk/data/connection.h"
#include "pk/db/testdb.h"

#include <QObject>
#include <QTest>
#include <QThread>

#include <memory>

class EngineWarmUp : public pk::db::TestDatabase {};

TEST_F(EngineWarmUp, ReportsItsEndOnceInTheCallersThreadAndOnlyToLivingReceivers) {
  pk::data::warmUpEmbeddedEngine(params());
  int runs = 0;
  QThread* ranIn = nullptr;
  QObject receiver;
  auto gone = std::make_unique<QObject>();
  bool ranForGone = false;
  pk::data::afterEngineWarmUp(&receiver, [&] {
    ++runs;
    ranIn = QThread::currentThread();
  });
  pk::data::afterEngineWarmUp(gone.get(), [&] { ranForGone = true; });
  gone.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 60000));
  QCoreApplication::processEvents();  // a second report would have been posted with the first
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ranIn, QThread::currentThread());
  EXPECT_FALSE(ranForGone);

  // Once it has ended (or when a second warm-up is asked for, which does nothing), a new receiver
  // still hears of it; the connection works as before.
  pk::data::warmUpEmbeddedEngine(params());
  bool later = false;
  pk::data::afterEngineWarmUp(&receiver, [&] { later = true; });
  EXPECT_FALSE(later);  // never at once: always through the event loop
  EXPECT_TRUE(QTest::qWaitFor([&] { return later; }, 5000));
  EXPECT_TRUE(database().isOpen());
}
