#pragma once
// One QApplication for the test program, made before any fixture (the SQL fixture would otherwise
// make a plain QCoreApplication).
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

inline QApplication* vxTestApp() {
  static int argc = 1;
  static char arg0[] = "vx_tests";
  static char* argv[] = {arg0, nullptr};
  // Widgets are tested off screen (also when the test list is read without the test environment).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance())
                                                      : new QApplication(argc, argv);
  return app;
}

// Screenshots for review go to <build>/screenshots.
inline QString vxSaveShot(QWidget* w, const QString& name) {
  const QString dir = QStringLiteral(PK_DIST_DIR "/../screenshots");
  QDir().mkpath(dir);
  const QString path = dir + QLatin1Char('/') + name;
  w->grab().save(path);
  return path;
}
