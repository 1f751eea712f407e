// The "Gerando o Relatório" window while its job runs in the window's own thread: it says how far the
// job got and goes on painting and taking events meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QProgressBar>
#include <QTimer>

#include "pk/reportrun.h"

namespace {

class Job : public pk::reportrun::RunWindow {
 public:
  Job() : RunWindow(QStringLiteral("Gerando Relatório"), QSize(327, 92), false) {}
  int paints = 0;
  bool timerRan = false;
  QStringList seen;
  int barAtEnd = -1;
  bool barShown = false;
  bool textFits = false;

 protected:
  int run() override {
    QTimer::singleShot(0, [this] { timerRan = true; });
    const int before = paints;
    showProgress(QStringLiteral("Lendo os registros da lista..."));
    seen << progressText() << (timerRan ? "timer" : "no timer") << (paints > before ? "painted" : "not painted");
    for (int i = 0; i <= 3; ++i)
      showProgress(QStringLiteral("Preparando as páginas: %1 de 300.003 registros.").arg(i * 100001), i, 3);
    seen << progressText();
    for (const QLabel* l : findChildren<QLabel*>())
      if (l->text() == progressText()) textFits = l->width() >= l->sizeHint().width();
    const auto* bar = findChild<QProgressBar*>();
    barShown = bar && bar->isVisible();
    barAtEnd = bar ? bar->value() * 100 / bar->maximum() : -1;
    return 0;
  }
  void paintEvent(QPaintEvent* e) override {
    ++paints;
    RunWindow::paintEvent(e);
  }
};

}  // namespace

TEST(RunWindow, SaysHowFarTheJobGotAndGoesOnPainting) {
  Job w;
  w.show();
  EXPECT_EQ(QApplication::exec(), 0);
  ASSERT_EQ(w.seen.size(), 4);
  EXPECT_EQ(w.seen[0], "Lendo os registros da lista...");
  EXPECT_EQ(w.seen[1], "timer");    // the window's events are taken while the job runs
  EXPECT_EQ(w.seen[2], "painted");  // and it is painted with what it says
  EXPECT_EQ(w.seen[3], "Preparando as páginas: 300003 de 300.003 registros.");  // the last step is always shown
  EXPECT_TRUE(w.textFits);  // the window grew to hold the whole text
  EXPECT_TRUE(w.barShown);
  EXPECT_EQ(w.barAtEnd, 100);
}
