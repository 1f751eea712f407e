#pragma once
// One QApplication for the whole test program (offscreen platform).
#include <QApplication>

inline QApplication* testApp() {
  static int argc = 1;
  static char arg0[] = "registry_tests";
  static char* argv[] = {arg0, nullptr};
  static QApplication* app = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                                      : new QApplication(argc, argv);
  return app;
}
