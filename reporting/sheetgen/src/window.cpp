#include "window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace sheetgen {

Window::Window(QString programDir, int company) : dir_(std::move(programDir)), company_(company) {
  setWindowTitle(QStringLiteral("Gerando Relatório"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(327, 92);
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
  col->addWidget(new QLabel(QStringLiteral("Aguarde enquanto o relatório é gerado."), this));
  row->addLayout(col);
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void Window::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!posted_) {
    posted_ = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kRunEvent)));
  }
}

bool Window::event(QEvent* e) {
  if (e->type() == QEvent::Type(kRunEvent)) {
    raise();
    activateWindow();
    QCoreApplication::processEvents();
    repaint();
    QCoreApplication::processEvents();
    Runner runner(dir_, company_, ui_);
    exit_ = runner.run();
    finished_ = true;
    QCoreApplication::exit(exit_);
    return true;
  }
  return QWidget::event(e);
}

void Window::closeEvent(QCloseEvent* e) {
  if (finished_) e->accept();
  else e->ignore();  // the report is still being generated
}

}  // namespace sheetgen
