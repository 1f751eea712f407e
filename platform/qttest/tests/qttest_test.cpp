// The message-box recorder answers boxes as a user would and keeps what they said.
#include "pk/qttest.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

using pk::qttest::MessageBoxRecorder;

TEST(MessageBoxRecorder, AnswersModalAndOpenBoxesAndRecordsThem) {
  MessageBoxRecorder boxes;
  EXPECT_EQ(QMessageBox::question(nullptr, "Confirmação", "Excluir?"), QMessageBox::Yes);
  boxes.setAnswer(QMessageBox::No);
  EXPECT_EQ(QMessageBox::question(nullptr, "Confirmação", "Excluir?"), QMessageBox::No);
  // A box without the wanted button gets its only one.
  EXPECT_EQ(QMessageBox::critical(nullptr, "Erro", "Falhou"), QMessageBox::Ok);
  // Without the wanted button, No still picks the refusing one of several.
  EXPECT_EQ(QMessageBox::warning(nullptr, "Aviso", "Salvar?", QMessageBox::Save | QMessageBox::Discard),
            QMessageBox::Discard);
  boxes.setAnswer(QMessageBox::Yes);
  EXPECT_EQ(QMessageBox::warning(nullptr, "Aviso", "Salvar?", QMessageBox::Save | QMessageBox::Discard,
                                 QMessageBox::Save),
            QMessageBox::Save);

  QMessageBox open(QMessageBox::Information, "Informação", "Pronto");
  QSignalSpy finished(&open, &QDialog::finished);
  open.open();
  EXPECT_TRUE(finished.wait(2000));

  ASSERT_EQ(boxes.count(), 6);
  EXPECT_EQ(boxes.texts(), QStringList({"Excluir?", "Excluir?", "Falhou", "Salvar?", "Salvar?", "Pronto"}));
  EXPECT_EQ(boxes.boxes()[2].caption, "Erro");
  EXPECT_EQ(boxes.boxes()[2].icon, QMessageBox::Critical);
  EXPECT_EQ(boxes.lastText(), "Pronto");
  boxes.clear();
  EXPECT_TRUE(boxes.isEmpty());
}

TEST(MessageBoxRecorder, OnlyTheNewestRecorderRecordsAndAnswers) {
  MessageBoxRecorder outer(QMessageBox::No);
  {
    MessageBoxRecorder inner(QMessageBox::Yes);
    EXPECT_EQ(QMessageBox::question(nullptr, "Confirmação", "Um?"), QMessageBox::Yes);
    EXPECT_EQ(inner.count(), 1);
  }
  EXPECT_EQ(QMessageBox::question(nullptr, "Confirmação", "Dois?"), QMessageBox::No);
  EXPECT_EQ(outer.texts(), QStringList({"Dois?"}));
}

TEST(QtTestKit, ScreenshotsAndErrorTexts) {
  QLabel label("Pelruk");
  label.resize(120, 30);
  const QString path = pk::qttest::saveShot(&label, "qttest-label.png");
  EXPECT_TRUE(path.endsWith("/screenshots/qttest-label.png"));
  EXPECT_EQ(QImage(path).size(), label.size() * label.devicePixelRatio());

  EXPECT_EQ(pk::qttest::errorOf([] { throw std::runtime_error("Não pode"); }), "Não pode");
  EXPECT_EQ(pk::qttest::errorOf([] {}), "(no error)");
}

// A window made active at once keeps the activation against the ones showing other windows queued,
// and its focused field gets the focus (what focus-in and focus-out handlers need).
TEST(QtTestKit, ActivateMakesTheWindowActiveAtOnce) {
  QWidget first, second;
  auto* a = new QLineEdit(&first);
  auto* b = new QLineEdit(&second);
  a->setFocus();
  first.show();
  second.show();  // queues its own activation after the first's
  ASSERT_TRUE(pk::qttest::activate(a));
  EXPECT_EQ(QApplication::activeWindow(), &first);
  EXPECT_TRUE(a->hasFocus());
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &first);
  ASSERT_TRUE(pk::qttest::activate(b));
  EXPECT_TRUE(b->hasFocus());
  EXPECT_FALSE(a->hasFocus());
  // A hidden window is shown.
  second.hide();
  EXPECT_TRUE(pk::qttest::activate(&second));
  EXPECT_TRUE(second.isVisible());
}
