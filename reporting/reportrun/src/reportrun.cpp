#include "pk/reportrun.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "pk/report/report.h"

namespace pk::reportrun {

bool headless() {
  const QString p = QGuiApplication::platformName();
  return p == u"offscreen" || p == u"minimal";
}

void showMessage(QMessageBox::Icon icon, const QString& caption, const QString& message) {
  std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), message.toUtf8().constData());
  if (headless()) return;
  QMessageBox b(icon, caption, message, QMessageBox::Ok);
  b.setWindowFlag(Qt::WindowStaysOnTopHint);
  b.exec();
}

void clearFolder(const QString& folder) {
  QDir d(folder);
  if (!d.exists() && !QDir().mkpath(folder))
    throw pk::report::ReportError(QStringLiteral("Não foi possível criar a pasta %1.").arg(folder));
  for (const QFileInfo& fi : d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) QFile::remove(fi.filePath());
}

RunWindow::RunWindow(const QString& caption, QSize size, bool stayOnTop) {
  setWindowTitle(caption);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 (stayOnTop ? Qt::WindowStaysOnTopHint : Qt::WindowFlags()));
  setFixedSize(size);
  auto* row = new QHBoxLayout(this);
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));
  icon->setFixedSize(48, 48);
  row->addWidget(icon);
  auto* col = new QVBoxLayout;
  auto* title = new QLabel(QStringLiteral("Gerando o Relatório..."), this);
  QFont f = title->font();
  f.setPointSizeF(f.pointSizeF() * 1.4);
  f.setBold(true);
  title->setFont(f);
  col->addWidget(title);
  waitText_ = new QLabel(QStringLiteral("Aguarde enquanto o relatório é gerado."), this);
  col->addWidget(waitText_);
  bar_ = new QProgressBar(this);
  bar_->setTextVisible(false);
  bar_->setFixedHeight(12);
  bar_->hide();
  col->addWidget(bar_);
  row->addLayout(col);
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
  // Posted now, handled once the event loop runs: a window that is shown is painted by then, and
  // a run without a window (some modes show none) still happens.
  QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kRunEvent)));
}

void RunWindow::showProgress(const QString& text, qint64 done, qint64 total) {
  const bool last = total > 0 && done >= total;
  if (sinceShown_.isValid() && sinceShown_.elapsed() < 100 && !last && text == waitText_->text()) return;
  sinceShown_.start();
  waitText_->setText(text);
  // The window grows to hold the whole text (the counts get longer as the job goes on), never shrinks.
  const QPoint centre = geometry().center();
  int w = width(), h = height();
  if (total > 0 && bar_->isHidden()) {
    h += bar_->height() + 6;
    bar_->show();
  }
  w = std::max(w, layout()->sizeHint().width());
  if (w != width() || h != height()) {
    setFixedSize(w, h);
    move(centre - rect().center());
  }
  if (total > 0) {
    // The bar counts in thousandths: a count past what an int holds still moves it.
    bar_->setRange(0, 1000);
    bar_->setValue(int(std::min<qint64>(1000, done * 1000 / total)));
  }
  if (isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString RunWindow::progressText() const { return waitText_->text(); }

bool RunWindow::event(QEvent* e) {
  if (e->type() == QEvent::Type(kRunEvent)) {
    if (isVisible()) {
      raise();
      activateWindow();
      QCoreApplication::processEvents();
      repaint();
      QCoreApplication::processEvents();
    }
    exit_ = run();
    finished_ = true;
    QCoreApplication::exit(exit_);
    return true;
  }
  return QWidget::event(e);
}

void RunWindow::closeEvent(QCloseEvent* e) {
  if (finished_) e->accept();
  else e->ignore();  // the report is still being generated
}

void RunWindow::beforeMessage() {
  if (windowFlags() & Qt::WindowStaysOnTopHint) {
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (shown) show();
  }
}

}  // namespace pk::reportrun
