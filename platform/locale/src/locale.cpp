#include "pk/locale.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pk::locale {

namespace {
QString gFolder;
QTranslator* gTranslator = nullptr;
}  // namespace

bool installPortuguese(QCoreApplication& app) {
  // Before any window: a number box takes the locale it is made with, and in the C locale "7,5"
  // typed into one reads as 75.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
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
