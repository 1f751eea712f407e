#include "pk/qttest.h"
#include "vx/ModuleInterface.h"
#include "vx/User.h"

#include <gtest/gtest.h>

using namespace vx;
using pk::qttest::errorOf;

TEST(User, GrantedRightsIgnoreCase) {
  TUser user(nullptr);
  user.GrantRight("custbook", "read");
  EXPECT_TRUE(user.HasRight("CUSTBOOK", "Read"));
  EXPECT_TRUE(user.ModuleVisible("CUSTBOOK"));
  EXPECT_FALSE(user.HasRight("custbook", "Edit"));
  EXPECT_FALSE(user.ModuleVisible("jobcards"));

  user.GrantRight("jobcards", "Edit");
  EXPECT_EQ(errorOf([&] { user.GrantRight("JOBCARDS", "edit"); }), "Right already granted.");
  EXPECT_EQ(user.CountRights(), 2);
  user.RevokeRight("JobCards", "EDIT");
  EXPECT_EQ(errorOf([&] { user.RevokeRight("jobcards", "Edit"); }), "Right not found.");
  EXPECT_EQ(user.CountRights(), 1);
  EXPECT_EQ(user.Rights(0)->ModuleName, "custbook");
}

TEST(User, SpecialModulesAndTheSuperUser) {
  TModuleInterface reg(PK_DIST_DIR);
  TUser user(&reg);
  user.GrantRight("Reports", "Read");
  user.GrantRight("Backup", "Read");
  // Reports is seen only with a visible report; Backup only where the server runs.
  EXPECT_FALSE(user.ModuleVisible("Reports"));
  EXPECT_FALSE(user.ModuleVisible("Backup"));
  EXPECT_TRUE(user.ModuleVisible("reports"));  // not the special name: its Read right counts
  user.VisibleReports << "VENDAS";
  reg.SetDBLocal(true);
  EXPECT_TRUE(user.ModuleVisible("Reports"));
  EXPECT_TRUE(user.ModuleVisible("Backup"));

  TUser super(&reg);
  reg.SetDBLocal(false);
  super.SetSuperUser(true);
  EXPECT_TRUE(super.HasRight("anything", "Delete"));
  for (const char* name : {"Reports", "Backup", "jobcards"}) EXPECT_TRUE(super.ModuleVisible(name)) << name;

  int saved = 0;
  super.OnSaveButtonList = [&] { ++saved; };
  super.SaveButtonList();
  EXPECT_EQ(saved, 1);
}
