// The start benchmark's anchor: a bare Qt window of the log-in window's size, shown by a program
// that does nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.setFixedSize(450, 300);
  w.show();
  return app.exec();
}
