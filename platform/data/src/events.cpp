#include "pk/data/events.h"

#include "pk/data/connection.h"

#include "fbstatus.h"

#include <ibase.h>

#include <QMetaObject>
#include <QSqlDriver>
#include <QVariant>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <map>
#include <string>

namespace pk::data {

// The engine answers a request on a thread of its own (once at once with the current counts, then
// when a posting transaction commits); each answer ends the request, so the alerter asks again.
// The alerter talks to the client library itself rather than through the SQL driver's
// notifications: the driver swallows the first answer as the subscription's confirmation without
// letting anyone wait for it, so an event committed before that answer is lost.
struct EventAlerter::Interest {
  EventAlerter* owner = nullptr;
  QString name;
  ISC_UCHAR* events = nullptr;  // the counts last seen
  ISC_UCHAR* result = nullptr;  // the counts of the engine's last answer
  ISC_LONG length = 0;
  ISC_LONG id = 0;
  std::uintptr_t ticket = 0;  // the standing request's (0: none stands)
  bool answered = false;      // an answer came that the alerter has not taken yet
};

namespace {

// The standing requests by ticket. The engine's thread hands an answer back with the ticket it was
// asked with, never with a pointer: a request the alerter let go (or asked anew) has a ticket that
// is no longer here, and its answer is dropped without touching memory that may be gone.
std::mutex gMutex;
std::condition_variable gAnswered;
std::map<std::uintptr_t, EventAlerter::Interest*>& live() {
  static auto* m = new std::map<std::uintptr_t, EventAlerter::Interest*>;  // answers can come while the program exits
  return *m;
}
std::uintptr_t gLastTicket = 0;

constexpr auto kConfirmTimeout = std::chrono::seconds(30);

}  // namespace

void EventAlerter::onAnswer(void* arg, unsigned short length, const unsigned char* updated) {
  // A request the client library ends without an answer (cancelled, detached) brings no counts.
  if (!updated || length == 0) return;
  std::lock_guard lock(gMutex);
  const auto it = live().find(reinterpret_cast<std::uintptr_t>(arg));
  if (it == live().end()) return;  // released, or the alerter is gone
  Interest* in = it->second;
  live().erase(it);  // an answer ends its request
  in->ticket = 0;
  std::memcpy(in->result, updated, std::min<ISC_LONG>(length, in->length));
  in->answered = true;
  if (!in->owner) {
    gAnswered.notify_all();  // the confirmation the constructor waits for
    return;
  }
  EventAlerter* owner = in->owner;
  QMetaObject::invokeMethod(owner, [owner, in] { owner->deliver(in); }, Qt::QueuedConnection);
}

EventAlerter::EventAlerter(QSqlDatabase db, const QStringList& names, QObject* parent)
    : QObject(parent), db_(db), names_(names) {
  const QVariant h = db_.isOpen() ? db_.driver()->handle() : QVariant();
  if (!h.isValid() || h.metaType().sizeOf() != int(sizeof(isc_db_handle)))
    throw DataError("event subscription needs an open connection");
  handle_ = *static_cast<const isc_db_handle*>(h.constData());
  try {
    for (const QString& n : names_) {
      auto* in = new Interest;
      interests_.push_back(in);
      in->name = n;
      const QByteArray name = n.toUtf8();
      in->length = isc_event_block(&in->events, &in->result, 1, name.constData());
      std::string error;
      if (!ask(in, &error)) throw DataError("event subscription failed: " + name.toStdString() + ": " + error);
    }
    // The engine's first answer confirms each request; an event committed after it is counted.
    {
      std::unique_lock lock(gMutex);
      const auto deadline = std::chrono::steady_clock::now() + kConfirmTimeout;
      for (Interest* in : interests_)
        if (!gAnswered.wait_until(lock, deadline, [in] { return in->answered; }))
          throw DataError("event subscription not confirmed by the server: " + in->name.toStdString());
    }
    // From here on answers go to this object's thread; the confirmations' counts are the baseline.
    for (Interest* in : interests_) {
      {
        std::lock_guard lock(gMutex);
        in->owner = this;
        ISC_ULONG counts[ISC_STATUS_LENGTH] = {};
        isc_event_counts(counts, short(in->length), in->events, in->result);
      }
      std::string error;
      if (!ask(in, &error))
        throw DataError("event subscription failed: " + in->name.toStdString() + ": " + error);
    }
  } catch (...) {
    release();
    throw;
  }
}

EventAlerter::~EventAlerter() { release(); }

bool EventAlerter::ask(Interest* in, std::string* error) {
  std::uintptr_t ticket;
  {
    std::lock_guard lock(gMutex);
    in->answered = false;
    ticket = in->ticket = ++gLastTicket;
    live()[ticket] = in;
  }
  // Not under the lock: the engine may answer before the call returns.
  ISC_STATUS_ARRAY status;
  isc_db_handle dbh = handle_;
  if (isc_que_events(status, &dbh, &in->id, short(in->length), in->events, onAnswer,
                     reinterpret_cast<void*>(ticket)) == 0)
    return true;
  std::lock_guard lock(gMutex);
  live().erase(ticket);
  in->ticket = 0;
  if (error) *error = statusText(status);
  return false;
}

void EventAlerter::deliver(Interest* in) {
  ISC_ULONG counts[ISC_STATUS_LENGTH] = {};
  {
    std::lock_guard lock(gMutex);
    isc_event_counts(counts, short(in->length), in->events, in->result);  // also keeps them as seen
  }
  // Asked again with the counts just seen: an event committed meanwhile answers at once.
  std::string error;
  if (!ask(in, &error)) qWarning("event subscription lost: %s: %s", qPrintable(in->name), error.c_str());
  if (counts[0]) emit alert(in->name);
}

void EventAlerter::release() {
  // The standing requests are let go, not cancelled: the client library ends a request itself right
  // after it delivers an answer, and a cancel that meets an answer in flight crashes inside it. A
  // request let go ends at its next answer (dropped by its ticket) or with the connection.
  {
    std::lock_guard lock(gMutex);
    for (Interest* in : interests_)
      if (in->ticket) live().erase(in->ticket);
  }
  for (Interest* in : interests_) {
    if (in->events) isc_free(reinterpret_cast<ISC_SCHAR*>(in->events));
    if (in->result) isc_free(reinterpret_cast<ISC_SCHAR*>(in->result));
    delete in;
  }
  interests_.clear();
}

}  // namespace pk::data
