#pragma once
// The logged-in user with the rights granted per module, and the working company.
// The main-window module makes both at login and hands them to the registry.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace vx {

class TModuleInterface;

// One granted (module, right) pair.
class TUserRight {
 public:
  TUserRight(const QString& aModuleName, const QString& aRightName)
      : ModuleName(aModuleName), RightName(aRightName) {}
  QString ModuleName;
  QString RightName;
};

class TUser {
 public:
  explicit TUser(TModuleInterface* registry);
  ~TUser();

  // Index of the first granted pair equal to the given one without regard to case; -1 when none.
  int FindRight(const QString& moduleName, const QString& rightName) const;
  // A super user holds every right.
  bool HasRight(const QString& moduleName, const QString& rightName) const;
  void GrantRight(const QString& moduleName, const QString& rightName);
  void RevokeRight(const QString& moduleName, const QString& rightName);
  // Super user: always. "Reports": only with a visible report. "Backup": only where the database
  // server runs. Any other module: with its "Read" right.
  bool ModuleVisible(const QString& moduleName) const;
  void SaveButtonList();

  TUserRight* Rights(int index) const { return FRights.at(index).get(); }
  TUserRight* GetRights(int index) const { return Rights(index); }
  int CountRights() const { return int(FRights.size()); }
  int GetCountRights() const { return CountRights(); }

  std::function<void()> OnSaveButtonList;

  bool SystemAccount() const { return FSystemAccount; }
  void SetSystemAccount(bool v) { FSystemAccount = v; }
  QString Name() const { return FName; }
  void SetName(const QString& v) { FName = v; }
  bool SuperUser() const { return FSuperUser; }
  void SetSuperUser(bool v) { FSuperUser = v; }
  int Id() const { return FId; }
  void SetId(int v) { FId = v; }
  int EmployerId() const { return FEmployerId; }
  void SetEmployerId(int v) { FEmployerId = v; }
  QString Username() const { return FUsername; }
  void SetUsername(const QString& v) { FUsername = v; }
  int CompanyId() const { return FCompanyId; }
  void SetCompanyId(int v) { FCompanyId = v; }

  QStringList ButtonList;        // tool-bar buttons, one module name per entry
  QStringList FavoritesReports;  // favourite reports
  QStringList VisibleReports;    // reports the user may see, upper case

 private:
  TModuleInterface* FModuleInterface;
  std::vector<std::unique_ptr<TUserRight>> FRights;
  bool FSystemAccount = false;
  QString FName;
  bool FSuperUser = false;
  int FId = 0;
  int FEmployerId = 0;
  QString FUsername;
  int FCompanyId = -1;
};

// The working company.
class TCompany {
 public:
  int Id = 0;
  QString Name;       // legal name
  QString FancyName;  // trade name
};

}  // namespace vx
