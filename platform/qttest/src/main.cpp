// The main of every widget test program: one application object before any test or fixture.
#include "pk/qttest.h"
#include "pk/app.h"
#include "pk/locale.h"
#include "pk/testmain.h"

#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Reports a box no test waited for, so the failure that follows can be read.
class UnexpectedBoxes : public pk::qttest::MessageBoxRecorder {
 public:
  using MessageBoxRecorder::MessageBoxRecorder;

 protected:
  void shown(const pk::qttest::ShownBox& b) override {
    std::fprintf(stderr, "message box no test expected: %s: %s\n", qUtf8Printable(b.caption), qUtf8Printable(b.text));
    clear();
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Widgets are tested off screen, also when the test list is read outside the test environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  // Kept to the process's end: windows a test leaves behind and static objects may still use it.
  // The programs' own application object, so events are delivered as they are there.
  auto* app = new pk::app::Application(argc, argv);
  pk::locale::installPortuguese(*app);  // as every program does
  int result;
  {
    UnexpectedBoxes fallback;
    result = RUN_ALL_TESTS();
  }
  // Work the tests left to the thread pool (counts, searches) ends before the process does.
  QThreadPool::globalInstance()->waitForDone();
  return pk::testmain::finish(result);
}
