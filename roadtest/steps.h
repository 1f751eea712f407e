#pragma once
// What the road tests do as the user does: a caption as shown, a button found and clicked by its
// caption, an item of the main window's menu; and the reports beside the programs.
#include "pk/qttest.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace roadsteps {

// A caption without its accelerator mark and outer blanks.
inline QString plain(QString caption) { return caption.remove(QLatin1Char('&')).trimmed(); }

// The visible button of the window with the caption, or nullptr.
inline QAbstractButton* button(QWidget* window, const QString& caption) {
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
    if (b->isVisible() && plain(b->text()) == caption) return b;
  return nullptr;
}

// Clicks the button with the caption, its window the active one.
inline void click(QWidget* window, const QString& caption) {
  QAbstractButton* b = button(window, caption);
  ASSERT_TRUE(b) << "no button " << caption.toStdString();
  EXPECT_TRUE(pk::qttest::activate(b));
  QTest::mouseClick(b, Qt::LeftButton);
}

// The item of a menu of the main window's menu bar, or nullptr.
inline QAction* menuItem(QMainWindow* main, const QString& top, const QString& item) {
  for (QAction* t : main->menuBar()->actions())
    if (plain(t->text()) == top && t->menu())
      for (QAction* a : t->menu()->actions())
        if (plain(a->text()) == item) return a;
  return nullptr;
}

// The report definitions and print-out templates beside the programs of the folder `prog`.
inline void copyReports(const QString& prog) {
  QDir().mkpath(prog + "/Reports");
  for (const QString& f : QDir(PK_DIST_DIR "/Reports").entryList(QDir::Files))
    QFile::copy(PK_DIST_DIR "/Reports/" + f, prog + "/Reports/" + f);
}

}  // namespace roadsteps
