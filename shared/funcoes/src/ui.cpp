#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QThread>
#include <QWidget>

#include "shared/Funcoes.h"
#include "shared/FuncoesUi.h"
#include "utf.h"

namespace Funcoes {

namespace detail {

void showInformation(const std::string& message) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) return;
  QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Informação"), QString::fromStdString(message));
}

}  // namespace detail

namespace {

QWidget* mainWindow(QWidget* given) {
  if (given) return given;
  if (QWidget* w = QApplication::activeWindow()) return w;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) return w;
  return nullptr;
}

// Swallows key events while installed.
class KeyEater : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
        return true;
      default:
        return false;
    }
  }
};

void arrow(QPainter& canvas, const QColor& color, const QPoint (&points)[3]) {
  canvas.save();
  canvas.setPen(color);
  canvas.setBrush(Qt::NoBrush);
  canvas.drawPolyline(points, 3);
  canvas.restore();
}

}  // namespace

void Wait(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    QThread::msleep(1);
  }
}

bool ForceForegroundWindow(QWidget* window) {
  if (!window) return false;
  if (window->isMinimized()) window->showNormal();
  if (window->isActiveWindow()) return true;
  window->raise();
  window->activateWindow();
  return window->isActiveWindow();
}

void HideofTask(QWidget* window) {
  window = mainWindow(window);
  if (!window) return;
  window->hide();
  window->setWindowFlag(Qt::Tool, true);
  window->show();
}

void ShowOnTask(const char* title, QWidget* window) {
  window = mainWindow(window);
  if (!window) return;
  window->hide();
  window->setWindowFlag(Qt::Tool, false);
  window->setWindowTitle(QString::fromUtf8(title));
  window->show();
}

void LockWindowDraw(QWidget* window) {
  if (window) window->setUpdatesEnabled(false);
}

void UnlockWindowDraw(QWidget* window) {
  if (!window) return;
  window->setUpdatesEnabled(true);
  window->repaint();
}

void EmptyKeyQueue() {
  if (!QCoreApplication::instance()) return;
  KeyEater eater;
  QCoreApplication::instance()->installEventFilter(&eater);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::instance()->removeEventFilter(&eater);
}

void DesenharSetaDown(QPainter& canvas, int s, const QColor& color, const QPoint& at) {
  int x = at.x(), y = at.y(), h = s / 2;
  arrow(canvas, color, {QPoint(x, y - h), QPoint(x + s, y - h + s), QPoint(x + 2 * s, y - h)});
}

void DesenharSetaUp(QPainter& canvas, int s, const QColor& color, const QPoint& at) {
  int x = at.x(), y = at.y(), h = s / 2;
  arrow(canvas, color, {QPoint(x + 2 * s, y + h), QPoint(x + s, y + h - s), QPoint(x, y + h)});
}

}  // namespace Funcoes
