// Edit masks of the field definitions as line-edit masks, and what a masked edit stores.
#include "vx/DBControls.h"
#include "vx/EditMask.h"
#include "vx/PkDataSet.h"

#include <QTest>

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

// A telephone mask with an optional position fits a ten-digit landline and an eleven-digit mobile
// number, typed key by key into the data edit, and stores only the digits.
TEST(EditMask, TelephoneFitsTenAndElevenDigits) {
  EXPECT_EQ(FitEditMask("(99)c9999-9999;0; ", 10), "(99)9999-9999;0; ");
  EXPECT_EQ(FitEditMask("(99)c9999-9999;0; ", 11), "(99)c9999-9999;0; ");
  EXPECT_EQ(FitEditMask("!99999-999;0; ", 3), "!99999-999;0; ");  // nothing optional to leave out
  struct Case {
    QString typed, shown, stored;
  };
  const QList<Case> cases = {{"1133334444", "(11)3333-4444", "1133334444"},
                             {"11987654321", "(11)98765-4321", "11987654321"}};
  for (const Case& c : cases) {
    pk::data::DataSet raw;
    pk::data::Field f;
    f.name = "NR_TEL";
    f.type = QMetaType::QString;
    f.size = 15;
    f.editMask = "(99)c9999-9999;0; ";
    raw.createTable({f});
    raw.append();
    vx::TPkDataSet ds(&raw);
    vx::TDBEdit edit;
    edit.SetDataSource(&ds, "NR_TEL");
    edit.show();
    // Clicked anywhere into the empty edit, the typing starts at its first position.
    QTest::mouseClick(&edit, Qt::LeftButton);
    QTest::keyClicks(&edit, c.typed);
    EXPECT_EQ(edit.displayText(), c.shown) << c.typed.toStdString();
    edit.UpdateRecord();
    EXPECT_EQ(raw.value("NR_TEL").toString(), c.stored);
    // Read back, the stored digits show in the form that fits them.
    raw.post();
    edit.clearFocus();
    edit.Refresh();
    EXPECT_EQ(edit.displayText(), c.shown);
  }
}
