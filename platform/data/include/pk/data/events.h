#pragma once
// Database events (POST_EVENT) delivered as a Qt signal on the connection's thread.
//   pk::data::EventAlerter alerter(db, {"EVENT_ORDEM_CHANGED"});
//   QObject::connect(&alerter, &pk::data::EventAlerter::alert, ...);
// The alert arrives after the posting transaction commits, through the event loop.
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>

#include <string>
#include <vector>

namespace pk::data {

class EventAlerter : public QObject {
  Q_OBJECT
 public:
  // Subscribes to `names` and returns once the engine has confirmed every subscription: an event
  // committed after that is delivered. Throws DataError when a subscription is refused or not
  // confirmed in time.
  EventAlerter(QSqlDatabase db, const QStringList& names, QObject* parent = nullptr);
  ~EventAlerter() override;

  QStringList names() const { return names_; }

  struct Interest;  // one name's standing request to the engine

 signals:
  void alert(const QString& name);

 private:
  // The engine's answer, on the client library's thread.
  static void onAnswer(void* arg, unsigned short length, const unsigned char* updated);
  void deliver(Interest* in);
  bool ask(Interest* in, std::string* error);
  void release();

  QSqlDatabase db_;
  QStringList names_;
  unsigned int handle_ = 0;  // the connection's attachment in the client library
  std::vector<Interest*> interests_;
};

}  // namespace pk::data
