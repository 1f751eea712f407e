#include "vx/User.h"

#include "vx/ModuleInterface.h"
#include "names.h"

namespace vx {

using detail::upperAscii;

TUser::TUser(TModuleInterface* registry) : FModuleInterface(registry) {}
TUser::~TUser() = default;

int TUser::FindRight(const QString& moduleName, const QString& rightName) const {
  const QString m = upperAscii(moduleName), r = upperAscii(rightName);
  for (size_t i = 0; i < FRights.size(); ++i)
    if (upperAscii(FRights[i]->ModuleName) == m && upperAscii(FRights[i]->RightName) == r) return int(i);
  return -1;
}

bool TUser::HasRight(const QString& moduleName, const QString& rightName) const {
  return FSuperUser || FindRight(moduleName, rightName) >= 0;
}

void TUser::GrantRight(const QString& moduleName, const QString& rightName) {
  if (FindRight(moduleName, rightName) >= 0) throw Exception(QStringLiteral("Right already granted."));
  FRights.push_back(std::make_unique<TUserRight>(moduleName, rightName));
}

void TUser::RevokeRight(const QString& moduleName, const QString& rightName) {
  const int i = FindRight(moduleName, rightName);
  if (i < 0) throw Exception(QStringLiteral("Right not found."));
  FRights.erase(FRights.begin() + i);
}

bool TUser::ModuleVisible(const QString& moduleName) const {
  if (FSuperUser) return true;
  // These two names are compared with case on purpose: only the system's own modules are special.
  if (moduleName == QLatin1String("Reports")) return !VisibleReports.isEmpty();
  if (moduleName == QLatin1String("Backup")) return FModuleInterface && FModuleInterface->DBLocal();
  return HasRight(moduleName, QStringLiteral("Read"));
}

void TUser::SaveButtonList() {
  if (OnSaveButtonList) OnSaveButtonList();
}

}  // namespace vx
