// The boxes of whole numbers outside a record (a spin box, a dialog's number box): a decimal separator
// typed stays as typed and is refused in words naming the box once it is left, never dropped into
// another number ("1,5" was 15, "1.0" 10); a whole number goes through; a command reading the box
// tells the refusal itself, once.
#include "vx/DBControls.h"
#include "vx/SpinEdit.h"

#include "pk/qttest.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Boxes {
  QWidget window;
  vx::TSpinEdit* spin = new vx::TSpinEdit;
  QLineEdit* box = new QLineEdit;
  QLineEdit* next = new QLineEdit;
  Boxes() {
    auto* form = new QFormLayout(&window);
    spin->setRange(1, 10);
    form->addRow(QStringLiteral("Parcelas:"), spin);
    form->addRow(QStringLiteral("Ordem de Serviço:"), box);
    form->addRow(QStringLiteral("Outro:"), next);
    vx::TypeWholeNumber(box, [] { return QStringLiteral("Ordem de Serviço"); });
    window.show();
  }
};

}  // namespace

TEST(WholeNumber, ADecimalSeparatorIsRefusedInWordsNamingTheBox) {
  struct Case {
    bool spin;
    QString typed, shown, told;
  };
  const auto notWhole = [](const char* label, const char* typed) {
    return QStringLiteral("\"%1\" não é um valor válido para o campo \"%2\". Informe um número inteiro.")
        .arg(QString::fromUtf8(typed), QString::fromUtf8(label));
  };
  const QList<Case> cases = {
      {true, "1,5", "1,5", notWhole("Parcelas", "1,5")},
      {true, "1.500", "1.500", notWhole("Parcelas", "1.500")},
      {true, "7", "7", {}},
      {true, "12", "12", "O campo \"Parcelas\" aceita valores de 1 a 10: \"12\" não foi gravado."},
      {false, "1,5", "1,5", notWhole("Ordem de Serviço", "1,5")},
      {false, "1.0", "1.0", notWhole("Ordem de Serviço", "1.0")},
      {false, "1500", "1500", {}},
      {false, "1a", "1", {}},  // a letter is no key of it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 \"%2\"").arg(c.spin ? "spin" : "caixa", c.typed).toStdString());
    Boxes b;
    ASSERT_TRUE(pk::qttest::activate(&b.window));
    QWidget* input = c.spin ? static_cast<QWidget*>(b.spin) : b.box;
    QLineEdit* line = c.spin ? b.spin->findChild<QLineEdit*>() : b.box;
    QTest::mouseClick(b.next, Qt::LeftButton);  // (from another field, as the click then takes its number whole)
    QTest::mouseClick(line, Qt::LeftButton);
    QCoreApplication::processEvents();  // (once the click has placed the cursor)
    QTest::keyClicks(QApplication::focusWidget(), c.typed);
    pk::qttest::MessageBoxRecorder boxes;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (!c.told.isEmpty()) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }));
    } else {
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(boxes.texts(), c.told.isEmpty() ? QStringList() : QStringList{c.told});
    // What was typed stays: refused, the focus is back in it (the keys typed next put it right).
    EXPECT_EQ(c.spin ? b.spin->text() : b.box->text(), c.shown);
    if (!c.told.isEmpty()) {
      QWidget* focus = b.window.focusWidget();
      EXPECT_TRUE(focus == input || input->isAncestorOf(focus));
    }
    if (c.spin && c.told.isEmpty()) {
      EXPECT_EQ(b.spin->value(), c.typed.toInt());
    }
  }
}

// The command that reads the box (a report's "Imprimir", a search's "Pesquisar") tells the refusal;
// the box left by the click on it does not tell it a second time.
TEST(WholeNumber, ACommandReadingTheBoxTellsItOnce) {
  Boxes b;
  ASSERT_TRUE(pk::qttest::activate(&b.window));
  QTest::mouseClick(b.box, Qt::LeftButton);
  QTest::keyClicks(b.box, "1,5");
  pk::qttest::MessageBoxRecorder boxes;
  QTest::mouseClick(b.next, Qt::LeftButton);  // the focus leaves it, as for a command's button
  QString told;
  try {
    (void)vx::WholeNumberOf(b.box, QStringLiteral("Ordem de Serviço"));
  } catch (const std::exception& e) {
    told = QString::fromUtf8(e.what());
  }
  EXPECT_EQ(told, "\"1,5\" não é um valor válido para o campo \"Ordem de Serviço\". Informe um número inteiro.");
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(boxes.isEmpty()) << boxes.texts().join(" | ").toStdString();
  EXPECT_EQ(b.box->text(), "1,5");
  QTest::keyClick(b.box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(b.box, "15");
  EXPECT_EQ(vx::WholeNumberOf(b.box, QStringLiteral("Ordem de Serviço")), 15);
  b.box->clear();
  EXPECT_EQ(vx::WholeNumberOf(b.box, QStringLiteral("Ordem de Serviço")), 0);
}
