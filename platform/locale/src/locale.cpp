#include "pk/locale.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace pk::locale {

namespace {
QString gFolder;
QTranslator* gTranslator = nullptr;
}  // namespace

bool installPortuguese(QCoreApplication& app) {
  if (gTranslator) return true;
  const QStringList folders = {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
  for (const QString& folder : folders) {
    auto* t = new QTranslator(&app);
    if (t->load(QStringLiteral("qtbase_pt_BR"), folder) && QCoreApplication::installTranslator(t)) {
      gTranslator = t;
      gFolder = QDir(folder).absolutePath();
      return true;
    }
    delete t;
  }
  return false;
}

QString translationsFolder() { return gFolder; }

}  // namespace pk::locale
