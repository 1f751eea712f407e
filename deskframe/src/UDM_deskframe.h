#pragma once
// The main window's data module: the version check against the database, the companies, the
// logged-in user with his rights, layout, tool-bar list and favourites, and the system account.
// Every statement runs on the connection of the connection data module with bound values.
#include "pk/data/dataset.h"
#include "vx/ModuleInterface.h"

#include <QByteArray>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>

#include <memory>
#include <optional>

namespace deskframe {

// Program version read from dbchg.vrs: -1 until read.
extern int vVersao;
extern QString vVersaoStr;

// What the user's rows hold (USUARIOS, USUARIOS_DIREITOS, FUNCIONARIOS).
struct TLoggedUser {
  int Id = 0;
  int CompanyId = -1;   // null or -1: bound to no company
  int EmployerId = 0;
  QString Username;     // as stored (shifted)
  QString Name;         // the employee's name
  QString ChangePass;   // TF_ALT_SNH
  QByteArray Rights;    // BB_DIR: header byte 0 = super user
  QByteArray ModuleRights;  // BB_DIR_MOD: the rights table in the data layer's storage format
  QByteArray ReportRights;  // BB_DIR_REL: the report rights table (vx/ReportRights.h)
  QString Check;        // TX_CHK
  QString WindowConfig; // BB_WIN_CNF
  QStringList Buttons;  // BB_BTN_LST
  QStringList Favorites;  // BB_FAV
  bool HasRightsRow = false;
};

// One company row of EMITENTE.
struct TCompanyRow {
  int Id = 0;
  QString Name;       // NM_RAZ
  QString FancyName;  // NM_FNT
};

// The outcome of a password check.
enum class TPasswordCheck { NoUser, Wrong, Accepted, NoPasswordYet };

class TDM_deskframe : public QObject {
  Q_OBJECT
 public:
  TDM_deskframe(QObject* owner, vx::TModuleInterface* registry, QSqlDatabase db);

  QSqlDatabase& Connection() { return FDb; }

  // Reads dbchg.vrs beside the program and compares it with SYS_PARAMS.CD_VRS; raises the
  // version messages (vx::Exception).
  void PegaVersaoArq();
  static QString GetVersionStr() { return vVersaoStr; }

  // The user name as stored: shifted, Windows-1252, at most the column's USUARIOS.NM_USU width.
  static constexpr qsizetype kMaxUserNameLength = 50;
  static QString StoredUserName(const QString& typedName);
  // Checks a typed (upper-case) name and password. A password still in the old shifted form is
  // accepted once and replaced by its hash. `userId` is set when the user exists.
  TPasswordCheck CheckLogin(const QString& name, const QString& password, int& userId, QString& changePass);
  // Stores a new password (hashed) and clears the forced change.
  void ChangePassword(int userId, const QString& password);

  // The system account "QUILT": on only when its password hash is set in Config.ini
  // ([LOGIN] SystemAccountPassword, set with `pkdbtool system-password <program folder>`).
  bool SystemAccountMatches(const QString& name, const QString& password) const;

  TLoggedUser LoadUser(int userId);
  // Module rights of the blob: rows (System, Name, Read, New, Edit, Delete, Others), only when the
  // blob's MD5 begins as TX_CHK says; an empty table otherwise.
  pk::data::DataSet& LoadRights(const TLoggedUser& user);
  pk::data::DataSet& FDM_Mods() { return *FMods; }

  std::vector<TCompanyRow> Companies();
  // The favourites, and the window layout when it is given (without one, the row keeps its layout).
  void SaveUserConfigs(int userId, const QStringList& favorites, const std::optional<QString>& windowConfig);
  void SaveButtonList(int userId, const QStringList& buttons);

 private:
  vx::TModuleInterface* FRegistry;
  QSqlDatabase FDb;
  std::unique_ptr<pk::data::DataSet> FMods;
};

}  // namespace deskframe
