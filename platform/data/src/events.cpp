#include "pk/data/events.h"

#include "pk/data/connection.h"

#include <QSqlDriver>
#include <QSqlError>

namespace pk::data {

EventAlerter::EventAlerter(QSqlDatabase db, const QStringList& names, QObject* parent)
    : QObject(parent), db_(db), names_(names) {
  QSqlDriver* driver = db_.driver();
  connect(driver, &QSqlDriver::notification, this,
          [this](const QString& name, QSqlDriver::NotificationSource, const QVariant&) {
            if (names_.contains(name)) emit alert(name);
          });
  for (const QString& n : names_)
    if (!driver->subscribeToNotification(n))
      throw DataError("event subscription failed: " + n.toStdString() + ": " +
                      driver->lastError().text().toStdString());
}

EventAlerter::~EventAlerter() {
  if (!db_.isOpen()) return;
  for (const QString& n : names_) db_.driver()->unsubscribeFromNotification(n);
}

}  // namespace pk::data
