#include "pk/qttest.h"

#include <QTest>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <QProcess>
#include <QTimer>
#include <QWidget>

namespace pk::qttest {

void PrintTo(const ProgramEnd& end, std::ostream* os) {
  *os << end.code;
  if (!end.err.isEmpty()) *os << ", having written to standard error:\n" << end.err.toStdString();
}

ProgramEnd runProgram(const QString& program, const QStringList& args, QString* err) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(program, args);
  // A program that does not end, or that crashed, gives no exit code of its own.
  const bool ended = p.waitForFinished(60000);
  if (!ended) {
    p.kill();
    p.waitForFinished();
  }
  ProgramEnd end{ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                 QString::fromUtf8(p.readAllStandardError())};
  *err = end.err;
  return end;
}

bool processHasLoaded(qint64 pid, const QByteArray& file) {
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(file);
}

bool typeKeys(const QString& text) {
  for (const QChar c : text) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    QTest::keyClicks(focus, QString(c));
  }
  return true;
}

bool activate(QWidget* widget) {
  QWidget* top = widget->window();
  if (!top->isVisible()) top->show();
  // Windows closed just before are deleted first (their going would hand the activation on again), and the
  // activations the window system has queued are delivered before this one is made.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  if (QApplication::activeWindow() != top) QApplication::setActiveWindow(top);
  QCoreApplication::processEvents();
  if (QApplication::activeWindow() != top) QApplication::setActiveWindow(top);
  return QApplication::activeWindow() == top;
}

QString saveShot(QWidget* widget, const QString& name) {
  const QString dir = QStringLiteral(PK_SCREENSHOT_DIR);
  QDir().mkpath(dir);
  const QString path = dir + QLatin1Char('/') + name;
  widget->grab().save(path);
  return path;
}

namespace {

// Recorders alive, newest last: only the newest answers.
QList<MessageBoxRecorder*>& recorders() {
  static QList<MessageBoxRecorder*> list;
  return list;
}

bool negative(QMessageBox::StandardButton b) {
  switch (b) {
    case QMessageBox::No:
    case QMessageBox::NoToAll:
    case QMessageBox::Cancel:
    case QMessageBox::Abort:
    case QMessageBox::Ignore:
    case QMessageBox::Close:
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

QAbstractButton* buttonFor(QMessageBox* box, QMessageBox::StandardButton answer) {
  if (QAbstractButton* b = box->button(answer)) return b;
  const QList<QAbstractButton*> buttons = box->buttons();
  if (buttons.size() == 1) return buttons.first();
  if (!negative(answer) && box->defaultButton()) return box->defaultButton();
  if (negative(answer) && box->escapeButton()) return box->escapeButton();
  for (QAbstractButton* b : buttons) {
    const auto role = box->buttonRole(b);
    const bool accepting = role == QMessageBox::AcceptRole || role == QMessageBox::YesRole ||
                           role == QMessageBox::ApplyRole;
    if (accepting != negative(answer)) return b;
  }
  return nullptr;
}

}  // namespace

MessageBoxRecorder::MessageBoxRecorder(QMessageBox::StandardButton answer) : answer_(answer) {
  recorders().append(this);
  QCoreApplication::instance()->installEventFilter(this);
}

MessageBoxRecorder::~MessageBoxRecorder() {
  recorders().removeOne(this);
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

QStringList MessageBoxRecorder::texts() const {
  QStringList r;
  for (const ShownBox& b : boxes_) r << b.text;
  return r;
}

NoPainting::NoPainting() { qApp->installEventFilter(this); }

NoPainting::~NoPainting() { qApp->removeEventFilter(this); }

bool NoPainting::eventFilter(QObject* watched, QEvent* event) {
  // A window shown meanwhile gets no window of the platform (its show event comes first): nothing is
  // exposed, so nothing fills its ground or flushes it to a screen either.
  if (event->type() == QEvent::Show && watched->isWidgetType())
    if (auto* w = static_cast<QWidget*>(watched); w->isWindow()) w->setAttribute(Qt::WA_DontShowOnScreen);
  return event->type() == QEvent::Paint;
}

bool MessageBoxRecorder::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Show || recorders().isEmpty() || recorders().last() != this) return false;
  auto* box = qobject_cast<QMessageBox*>(watched);
  if (!box) return false;
  boxes_.append({box->windowTitle(), box->text(), box->icon(),
                 box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton});
  shown(boxes_.last());
  // Answered once its own event loop runs (a modal box is shown before exec() starts waiting) and
  // its escape button is known.
  QTimer::singleShot(0, box, [box, answer = answer_] {
    if (!box->isVisible()) return;
    if (QAbstractButton* button = buttonFor(box, answer)) button->click();
    else box->reject();
  });
  return false;
}

}  // namespace pk::qttest
