#pragma once
// Database events (POST_EVENT) delivered as a Qt signal on the connection's thread.
//   pk::data::EventAlerter alerter(db, {"EVENT_ORDEM_CHANGED"});
//   QObject::connect(&alerter, &pk::data::EventAlerter::alert, ...);
// The alert arrives after the posting transaction commits, through the event loop.
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>

namespace pk::data {

class EventAlerter : public QObject {
  Q_OBJECT
 public:
  // Subscribes to `names` at once. Throws DataError when the driver refuses a subscription.
  EventAlerter(QSqlDatabase db, const QStringList& names, QObject* parent = nullptr);
  ~EventAlerter() override;

  QStringList names() const { return names_; }

 signals:
  void alert(const QString& name);

 private:
  QSqlDatabase db_;
  QStringList names_;
};

}  // namespace pk::data
