// Edit masks of the field definitions as line-edit masks, and what a masked edit stores.
#include "vx/EditMask.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace vx;

TEST(EditMask, InputMasksAndStoredValues) {
  struct Case {
    QString editMask, inputMask, typed, stored;
  };
  const QList<Case> cases = {
      {"!99999-999;0; ", "00000-000; ", "01001000", "01001000"},               // postal code, hyphen not kept
      {"(99)c9999-9999;0; ", "(00)x0000-0000; ", "11912345678", "11912345678"},  // nine-digit mobile
      {"(99)c9999-9999;0; ", "(00)x0000-0000; ", "41 32325555", "4132325555"},   // eight digits, blank kept out
      {"!99/99/9999;1;  ", "00/00/0000; ", "01032024", "01/03/2024"},          // a date keeps its slashes
      {">LL\\-000;0;_", ">AA-999;_", "ab123", "AB123"},                          // escaped literal, upper case
      {"", "", "livre", "livre"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InputMaskFromEditMask(c.editMask), c.inputMask) << c.editMask.toStdString();
    QLineEdit e;
    e.setInputMask(InputMaskFromEditMask(c.editMask));
    e.setText(c.typed);
    EXPECT_EQ(MaskedTextToValue(c.editMask, e.displayText()), c.stored) << c.editMask.toStdString();
  }
  // Nothing typed stores nothing.
  QLineEdit e;
  e.setInputMask(InputMaskFromEditMask("!99999-999;0; "));
  EXPECT_EQ(MaskedTextToValue("!99999-999;0; ", e.displayText()), "");
  EXPECT_TRUE(EditMaskKeepsLiterals("!99/99/9999;1;  "));
  EXPECT_FALSE(EditMaskKeepsLiterals("!99999-999;0; "));
}
