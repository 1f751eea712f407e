// Qt's standard texts read in Portuguese once the translations are installed (the test kit's main
// installs them as every program does).
#include "pk/locale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(Locale, QuestionBoxesAndStandardButtonsReadInPortuguese) {
  ASSERT_TRUE(pk::locale::installPortuguese(*qApp)) << "qtbase_pt_BR.qm not found (package qt6-translations-l10n)";
  EXPECT_FALSE(pk::locale::translationsFolder().isEmpty());
  EXPECT_TRUE(pk::locale::installPortuguese(*qApp));  // a second call changes nothing

  QMessageBox box(QMessageBox::Question, "Confirmação", "Continuar?", QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Sim"));
  EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Não"));
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Cancelar"));
}
