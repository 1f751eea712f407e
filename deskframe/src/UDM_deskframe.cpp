#include "UDM_deskframe.h"

#include "pk/codepage.h"
#include "pk/data/connection.h"
#include "pk/ini.h"
#include "pk/password.h"
#include "pk/scramble.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <openssl/crypto.h>

namespace deskframe {

int vVersao = -1;
QString vVersaoStr;

namespace {

QSqlQuery run(QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw pk::data::DataError(q.lastError().text().toStdString());
  for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
  if (!q.exec()) throw pk::data::DataError(q.lastError().text().toStdString());
  return q;
}

// Text blobs arrive as UTF-8 bytes; fixed CHAR columns padded.
QString text(const QVariant& v) {
  if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
  return v.toString();
}

QStringList lines(const QString& t) {
  QStringList out = QString(t).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
  while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
  return out;
}

QString configPath(vx::TModuleInterface* reg) {
  return QString::fromStdString(pk::findFileNoCase(reg->ProgramFolder().toStdString(), "Config.ini"));
}

}  // namespace

TDM_deskframe::TDM_deskframe(QObject* owner, vx::TModuleInterface* registry, QSqlDatabase db)
    : QObject(owner), FRegistry(registry), FDb(std::move(db)) {}

void TDM_deskframe::PegaVersaoArq() {
  const QString file =
      QString::fromStdString(pk::findFileNoCase(FRegistry->ProgramFolder().toStdString(), "dbchg.vrs"));
  if (!QFileInfo(file).isFile())
    throw vx::Exception(QStringLiteral("Não foi possível verificar a versão do sistema. Favor entrar em contato "
                                       "com o suporte para solução do problema."));
  int server = 0;
  {
    QSqlQuery q = run(FDb, QStringLiteral("SELECT CD_VRS FROM SYS_PARAMS"));
    if (q.next()) server = q.value(0).toInt();
  }
  vVersao = -1;
  QStringList parts;
  try {
    // The file is kept scrambled; it is read back in memory (no temporary file beside the program).
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("unreadable");
    const std::string plain = pk::scramble::unshift(f.readAll().toStdString());
    const QStringList all = lines(QString::fromStdString(pk::codepage::cp1252ToUtf8(plain)));
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
      if (!all[i].contains(QStringLiteral("**"))) continue;
      const QString v = all[i].mid(2).trimmed();
      bool ok = false;
      const int number = v.toInt(&ok);
      if (!ok) throw std::runtime_error("not a number");
      auto part = [&](qsizetype from, qsizetype count) {
        const int p = v.mid(from, count).toInt(&ok);
        if (!ok) throw std::runtime_error("not a number");
        return QString::number(p);
      };
      parts << part(0, 1) << part(1, 1) << part(2, 2) << part(4, 2) << part(6, 2)
            << (v.size() == 9 ? part(8, 1) : QStringLiteral("0"));
      vVersao = number;
      break;
    }
  } catch (const std::exception&) {
    throw vx::Exception(QStringLiteral("Não foi possível verificar a versão (\"dbchg.udp\" inválido). Entre em "
                                       "contato com o suporte para mais informações."));
  }
  if (server != vVersao) throw vx::Exception(QStringLiteral("A versão deste módulo é diferente da versão do servidor."));
  vVersaoStr = parts.join(u'.');
}

QString TDM_deskframe::StoredUserName(const QString& typedName) {
  const std::string shifted = pk::scramble::shift(pk::codepage::utf8ToCp1252(typedName.toStdString()));
  return QString::fromLatin1(shifted.data(), qsizetype(shifted.size()));
}

TPasswordCheck TDM_deskframe::CheckLogin(const QString& name, const QString& password, int& userId,
                                         QString& changePass) {
  // A name longer than the column can belong to no user; the database would refuse it as an error.
  const QString storedName = StoredUserName(name);
  if (storedName.size() > kMaxUserNameLength) return TPasswordCheck::NoUser;
  QSqlQuery q = run(FDb,
                    QStringLiteral("SELECT CD_USU, NM_SNH, TF_ALT_SNH FROM USUARIOS "
                                   "WHERE NM_USU = ? AND COALESCE(TF_DEL, 'N') = 'N'"),
                    {storedName});
  if (!q.next()) return TPasswordCheck::NoUser;
  userId = q.value(0).toInt();
  const QString stored = q.value(1).isNull() ? QString() : q.value(1).toString().trimmed();
  changePass = q.value(2).toString().trimmed();
  q.finish();
  if (!password.isEmpty() && !stored.isEmpty()) {
    const std::string typed = password.toStdString();
    if (pk::password::isHash(stored.toStdString()))
      return pk::password::verifyPassword(typed, stored.toStdString()) ? TPasswordCheck::Accepted
                                                                         : TPasswordCheck::Wrong;
    // A password still in the old shifted form: accepted once, then kept as a hash.
    const std::string oldForm = pk::scramble::shift(pk::codepage::utf8ToCp1252(typed));
    const QByteArray storedBytes = stored.toLatin1();
    if (storedBytes.size() == qsizetype(oldForm.size()) &&
        CRYPTO_memcmp(storedBytes.constData(), oldForm.data(), oldForm.size()) == 0) {
      pk::data::exec(FDb, QStringLiteral("UPDATE USUARIOS SET NM_SNH = ? WHERE CD_USU = ?"),
                     {QString::fromStdString(pk::password::hashPassword(typed)), userId});
      return TPasswordCheck::Accepted;
    }
    return TPasswordCheck::Wrong;
  }
  // Only a user who never had a password may choose one without giving any.
  if (stored.isEmpty() && changePass != u"N") return TPasswordCheck::NoPasswordYet;
  return TPasswordCheck::Wrong;
}

void TDM_deskframe::ChangePassword(int userId, const QString& password) {
  pk::data::exec(FDb, QStringLiteral("UPDATE USUARIOS SET TF_ALT_SNH = 'N', NM_SNH = ? WHERE CD_USU = ?"),
                 {QString::fromStdString(pk::password::hashPassword(password.toStdString())), userId});
}

bool TDM_deskframe::SystemAccountMatches(const QString& name, const QString& password) const {
  if (name != u"QUILT" || password.isEmpty()) return false;
  const pk::IniFile cfg(configPath(FRegistry).toStdString());
  const std::string hash = cfg.readString("LOGIN", "SystemAccountPassword");
  return !hash.empty() && pk::password::verifyPassword(password.toStdString(), hash);
}

TLoggedUser TDM_deskframe::LoadUser(int userId) {
  QSqlQuery q = run(FDb,
                    QStringLiteral("SELECT U.CD_USU, U.NM_USU, U.TF_ALT_SNH, U.CD_EMP, U.CD_FNC, F.NM_FNC, D.CD_USU, "
                                   "D.BB_DIR, D.BB_DIR_MOD, D.TX_CHK, D.BB_WIN_CNF, D.BB_BTN_LST, D.BB_FAV, D.BB_DIR_REL "
                                   "FROM USUARIOS U "
                                   "LEFT JOIN USUARIOS_DIREITOS D ON (U.CD_USU = D.CD_USU) "
                                   "LEFT JOIN FUNCIONARIOS F ON (F.CD_FNC = U.CD_FNC) "
                                   "WHERE U.CD_USU = ?"),
                    {userId});
  TLoggedUser u;
  if (!q.next()) throw vx::Exception(QStringLiteral("Usuário não encontrado."));
  u.Id = q.value(0).toInt();
  u.Username = q.value(1).toString();
  u.ChangePass = q.value(2).toString().trimmed();
  u.CompanyId = q.value(3).isNull() ? -1 : q.value(3).toInt();
  u.EmployerId = q.value(4).toInt();
  u.Name = q.value(5).toString().trimmed();
  u.HasRightsRow = !q.value(6).isNull();
  u.Rights = q.value(7).toByteArray();
  u.ModuleRights = q.value(8).toByteArray();
  u.Check = q.value(9).toString().trimmed();
  u.WindowConfig = text(q.value(10));
  u.Buttons = lines(text(q.value(11)));
  u.Favorites = lines(text(q.value(12)));
  u.ReportRights = q.value(13).toByteArray();
  return u;
}

pk::data::DataSet& TDM_deskframe::LoadRights(const TLoggedUser& user) {
  FMods = std::make_unique<pk::data::DataSet>();
  if (!user.ModuleRights.isEmpty() && !user.Check.isEmpty()) {
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(user.ModuleRights, QCryptographicHash::Md5).toHex().toUpper());
    if (digest.left(25) == user.Check.left(25)) {
      try {
        FMods->loadFromBytes(user.ModuleRights);
      } catch (const std::exception&) {
        // A damaged table grants nothing, like one that fails its check.
      }
    }
  }
  if (!FMods->isOpen()) {
    std::vector<pk::data::Field> fields(7);
    const char* names[] = {"System", "Name", "Read", "New", "Edit", "Delete", "Others"};
    for (int i = 0; i < 7; ++i) {
      fields[size_t(i)].name = QString::fromLatin1(names[i]);
      fields[size_t(i)].type = i < 2 || i == 6 ? QMetaType::QString : QMetaType::Bool;
      fields[size_t(i)].size = i < 2 ? 255 : 0;
    }
    FMods->createTable(fields);
  }
  return *FMods;
}

std::vector<TCompanyRow> TDM_deskframe::Companies() {
  QSqlQuery q = run(FDb, QStringLiteral("SELECT CD_EMP, NM_RAZ, NM_FNT FROM EMITENTE ORDER BY CD_EMP"));
  std::vector<TCompanyRow> out;
  while (q.next()) out.push_back({q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()});
  return out;
}

void TDM_deskframe::SaveUserConfigs(int userId, const QStringList& favorites, const std::optional<QString>& windowConfig) {
  if (!windowConfig) {
    pk::data::exec(FDb, QStringLiteral("UPDATE USUARIOS_DIREITOS SET BB_FAV = ? WHERE CD_USU = ?"),
                   {favorites.join(QStringLiteral("\r\n")), userId});
    return;
  }
  pk::data::exec(FDb, QStringLiteral("UPDATE USUARIOS_DIREITOS SET BB_FAV = ?, BB_WIN_CNF = ? WHERE CD_USU = ?"),
                 {favorites.join(QStringLiteral("\r\n")), *windowConfig, userId});
}

void TDM_deskframe::SaveButtonList(int userId, const QStringList& buttons) {
  pk::data::exec(FDb, QStringLiteral("UPDATE USUARIOS_DIREITOS SET BB_BTN_LST = ? WHERE CD_USU = ?"),
                 {buttons.join(QStringLiteral("\r\n")), userId});
}

}  // namespace deskframe
