// The sanitized build's check of its own leak suppressions: creates a database in the folder given
// (the engine's client library keeps its character-set converters for the life of the process) and
// waits for one database event. With "leak", the event's answer (code of ours that the client
// library's thread runs) loses the blocks it allocates: the leak check must report them.
#include "pk/data/connection.h"

#include <ibase.h>

#include <QCoreApplication>
#include <QSqlDriver>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::mutex gMutex;
std::condition_variable gAnswered;
bool gDone = false;
bool gLeak = false;
void* volatile gSink = nullptr;

void onAnswer(void* result, ISC_USHORT length, const ISC_UCHAR* updated) {
  if (updated) std::memcpy(result, updated, length);
  if (gLeak)
    for (int i = 0; i < 4; ++i) gSink = std::malloc(4096);
  gSink = nullptr;
  std::lock_guard lock(gMutex);
  gDone = true;
  gAnswered.notify_all();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  gLeak = argc > 2 && std::strcmp(argv[2], "leak") == 0;
  pk::data::ConnectionParams p;
  p.database = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/PROBE.FDB");
  {
    pk::data::createDatabase(p);
    QSqlDatabase db = pk::data::openConnection(p, QStringLiteral("probe"));
    isc_db_handle handle = *static_cast<const isc_db_handle*>(db.driver()->handle().constData());
    ISC_UCHAR *events = nullptr, *result = nullptr;
    const ISC_LONG length = isc_event_block(&events, &result, 1, "PROBE");
    ISC_STATUS_ARRAY status;
    ISC_LONG id = 0;
    if (isc_que_events(status, &handle, &id, short(length), events, onAnswer, result)) return 3;
    {
      std::unique_lock lock(gMutex);
      if (!gAnswered.wait_for(lock, std::chrono::seconds(60), [] { return gDone; })) return 4;
    }
    isc_free(reinterpret_cast<ISC_SCHAR*>(events));
    isc_free(reinterpret_cast<ISC_SCHAR*>(result));
    db.close();
  }
  pk::data::closeConnection(QStringLiteral("probe"));
  return 0;
}
