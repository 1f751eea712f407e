#pragma once
// Qt's own texts in Brazilian Portuguese: a question box reads "Sim"/"Não", not "Yes"/"No"; and
// numbers and dates as Brazil writes them: a number box shows and takes "1,5".
// Every program calls installPortuguese() right after creating its application object.
#include <QString>

class QCoreApplication;

namespace pk::locale {

// Makes Brazilian Portuguese the default locale, and loads Qt's Brazilian Portuguese translations
// (qtbase_pt_BR) into the application, looking first in the program folder's "translations" folder,
// then in Qt's own translation folder. Answers whether they were found; without them Qt's texts stay
// in English. Idempotent.
bool installPortuguese(QCoreApplication& app);

// The folder the translations were loaded from (empty when none was).
QString translationsFolder();

}  // namespace pk::locale
