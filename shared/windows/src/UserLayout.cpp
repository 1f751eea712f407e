#include "shared/UserLayout.h"

#include "pk/ini.h"
#include "pk/readfile.h"
#include "pk/writefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shared {

namespace {
std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }
}  // namespace

QString UserLayoutFile(const QString& programFolder, int userId) {
  return programFolder + QStringLiteral("/Temp/") + QString::number(userId) + QStringLiteral("ws.dat");
}

void LoadUserLayout(pk::IniFile& ini, const QString& path) {
  ini.setLinks(pk::Links::Own);
  ini.load(local(path), std::string::npos, kMaxLayoutBytes);
  if (ini.cut()) ini.loadText({});
}

bool ReplaceUserLayout(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).path());
  return pk::replaceFile(local(path), text.toStdString(), kLayoutFileMode) == 0;
}

std::optional<QString> UserLayoutText(const QString& path) {
  const pk::FileBytes f = pk::readRegularFile(local(path), kMaxLayoutBytes, pk::Links::Own);
  if (!f.read()) return std::nullopt;
  return QString::fromUtf8(f.bytes.data(), qsizetype(f.bytes.size()));
}

}  // namespace shared
