// The report catalogue: the definitions beside the program and the system tables kept in step.
#include "vx/ModuleInterface.h"
#include "vx/User.h"
#include "names.h"

#include "pk/data/connection.h"
#include "pk/ini.h"
#include "pk/ReportFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace vx {

using detail::upperAscii;

bool TModuleInterface::GetReportVisible(const QString& report) const {
  const TUser* user = FUser.get();
  if (!user || user->SuperUser()) return true;
  return user->VisibleReports.contains(upperAscii(report));
}

void TModuleInterface::GetReports() {
  if (Reports.empty()) {
    const QString folder = QString::fromStdString(pk::findFileNoCase(FProgramFolder.toStdString(), "Reports"));
    QDir dir(folder);
    // Definitions in name order, so the catalogue and the tables read the same on every machine.
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.zqd")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files) {
      const reportfiles::TReportInfo info = reportfiles::TReportDefinition(f.absoluteFilePath()).Info();
      TReportRec r;
      r.RepType = info.Tipo;
      r.Name = info.NomeRel;
      r.Description = info.DescricaoRel;
      r.Tree = reportfiles::NormalizeTree(info.ArvoreRel);
      r.FileName = f.absoluteFilePath();
      r.TemplateFile = info.NomeArquivo;
      r.Author = info.Autor;
      r.AuthorRev = info.AutorRev;
      r.DateMod = info.Data;
      r.Favorite = FUser && FUser->FavoritesReports.contains(r.FileName);
      r.CommandFile = f.fileName();
      Reports.push_back(r);
    }
    if (FDBConnection.isValid() && FDBConnection.isOpen()) SyncReportTables();
  }
  for (TReportRec& r : Reports) r.Visible = GetReportVisible(r.Name);
}

namespace {

int readVersion(QSqlDatabase& db, const QString& sql, const QVariantList& values) {
  QSqlQuery q(db);
  if (!q.prepare(sql)) throw pk::data::DataError(q.lastError().text().toStdString());
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) throw pk::data::DataError(q.lastError().text().toStdString());
  return q.next() && !q.value(0).isNull() ? q.value(0).toInt() : 0;
}

}  // namespace

void TModuleInterface::SyncReportTables() {
  QSqlDatabase db = FDBConnection;
  const QString sub = FSubSystemName;
  // Each version on its own: an empty table must not hide the database's version from the other.
  const int rv = readVersion(db, QStringLiteral("SELECT FIRST 1 CD_VRS FROM SYS_REPORTS WHERE NM_SYS = ?"), {sub});
  const int mv = readVersion(db, QStringLiteral("SELECT FIRST 1 CD_VRS FROM SYS_MODULES WHERE NM_SYS = ?"), {sub});
  const int pv = readVersion(db, QStringLiteral("SELECT FIRST 1 CD_VRS FROM SYS_PARAMS"), {});

  if (pv != rv || rv == 0) {
    pk::data::runInTransaction(db, [&] {
      pk::data::exec(db, QStringLiteral("DELETE FROM SYS_REPORTS WHERE NM_SYS = ?"), {sub});
      // Names and descriptions come from files: they travel as values, never as SQL text.
      for (const TReportRec& r : Reports)
        pk::data::exec(db, QStringLiteral("INSERT INTO SYS_REPORTS VALUES (?, ?, ?, ?, ?, ?)"),
                       {sub, r.Name, r.Description, r.RepType, r.Tree, pv});
    });
  }
  if (pv != mv || mv == 0) {
    pk::data::runInTransaction(db, [&] {
      pk::data::exec(db, QStringLiteral("DELETE FROM SYS_MODULES WHERE NM_SYS = ?"), {sub});
      for (size_t i = 0; i < FModules.size(); ++i) {
        const TModuleInstance* m = FModules[i].get();
        if (m->Category().isEmpty()) continue;
        // Compared with case: only the system's own modules of these names stay out.
        if (m->ModuleName() == QLatin1String("Backup") || m->ModuleName() == QLatin1String("Reports")) continue;
        pk::data::exec(db, QStringLiteral("INSERT INTO SYS_MODULES VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {sub, m->ModuleName(), m->Description(), m->Category(),
                        m->RightList().join(QStringLiteral("\r\n")), pv, int(i)});
      }
    });
  }
}

}  // namespace vx
