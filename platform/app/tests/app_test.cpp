// An exception a window lets escape from an event handler: the program reports it and keeps running.
#include "pk/app.h"
#include "pk/abort.h"
#include "pk/process.h"
#include "pk/qttest.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class Failing : public QLineEdit {
 public:
  bool silent = false;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_F5) {
      if (silent) throw pk::SilentAbort();
      throw std::runtime_error("falha ao gravar o item");
    }
    QLineEdit::keyPressEvent(e);
  }
};

QString TodaysLog() {
  const QDate d = QDate::currentDate();
  QFile f(QDir(QString::fromStdString(pk::os::programDir()))
              .filePath(QStringLiteral("Logs/%1/%2/%3.log")
                            .arg(d.year(), 4, 10, QLatin1Char('0'))
                            .arg(d.month(), 2, 10, QLatin1Char('0'))
                            .arg(d.day(), 2, 10, QLatin1Char('0'))));
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

}  // namespace

TEST(Application, EscapedExceptionIsReportedAndTheProgramGoesOn) {
  ASSERT_NE(dynamic_cast<pk::app::Application*>(QCoreApplication::instance()), nullptr);
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Ok);
  Failing edit;
  edit.show();
  QTest::keyClick(&edit, Qt::Key_F5);  // throws inside the handler
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.first().caption, QStringLiteral("Erro"));
  EXPECT_TRUE(boxes.first().text.contains(QStringLiteral("erro inesperado")));
  EXPECT_TRUE(boxes.first().text.contains(QStringLiteral("falha ao gravar o item")));
  EXPECT_TRUE(TodaysLog().contains(QStringLiteral("falha ao gravar o item")));
  // Still running: the next key is handled as usual.
  QTest::keyClicks(&edit, QStringLiteral("ok"));
  EXPECT_EQ(edit.text(), QStringLiteral("ok"));

  // A silent abort ends its operation without a word.
  edit.silent = true;
  QTest::keyClick(&edit, Qt::Key_F5);
  EXPECT_EQ(boxes.count(), 1);
}

// A timer that keeps failing shows one box, however often it is closed; the repeats are logged.
TEST(Application, TimerThatKeepsFailingShowsOneBox) {
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Ok);
  const std::string text = "falha do temporizador " + std::to_string(QDateTime::currentMSecsSinceEpoch());
  int failures = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++failures;
    throw std::runtime_error(text);
  });
  timer.start(1);
  const QDeadlineTimer deadline(30000);
  while (failures < 5 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  timer.stop();
  ASSERT_GE(failures, 5);
  EXPECT_EQ(boxes.count(), 1);
  EXPECT_TRUE(TodaysLog().contains(QStringLiteral("Erro não tratado (repetido): ") + QString::fromStdString(text)));

  // Another timer's failure is shown.
  QTimer other;
  other.setSingleShot(true);
  QObject::connect(&other, &QTimer::timeout, [] { throw std::runtime_error("outra falha"); });
  other.start(0);
  const QDeadlineTimer again(30000);
  while (boxes.count() < 2 && !again.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(boxes.count(), 2);
}
