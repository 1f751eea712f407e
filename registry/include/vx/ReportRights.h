#pragma once
// The report rights kept in a user's row (USUARIOS_DIREITOS.BB_DIR_REL): a table in the data-set
// layer's storage with the fields System (text of 50), Name (text of 255) and Visible (Boolean),
// one row per report of a system. Like the module rights, the blob is trusted only when the MD5
// digest of its bytes, in upper-case hexadecimal, starts with the 25 characters that
// TX_CHK holds in its positions 26 to 50; a missing, unchecked or altered blob grants nothing.
// Login fills the user's VisibleReports from it, so a user who is not the super user sees the
// reports granted to him (and the "Reports" module once there is one).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vx {

// The names, in capitals, of the reports of `subSystem` marked visible.
QStringList VisibleReportsFromRights(const QByteArray& blob, const QString& txChk, const QString& subSystem);

// What a rights editor stores: the blob for (report name, visible) pairs of `subSystem`, and the
// 25 characters of its digest that go to positions 26 to 50 of TX_CHK.
QByteArray ReportRightsBlob(const QList<QPair<QString, bool>>& reports, const QString& subSystem);
QString RightsCheck(const QByteArray& blob);

}  // namespace vx
