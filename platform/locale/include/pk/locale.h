#pragma once
// Qt's own texts in Brazilian Portuguese: a question box reads "Sim"/"Não", not "Yes"/"No".
// Every program calls installPortuguese() right after creating its application object.
#include <QString>

class QCoreApplication;

namespace pk::locale {

// Loads Qt's Brazilian Portuguese translations (qtbase_pt_BR) into the application, looking first in
// the program folder's "translations" folder, then in Qt's own translation folder. Answers whether
// they were found; without them Qt's texts stay in English and nothing else changes. Idempotent.
bool installPortuguese(QCoreApplication& app);

// The folder the translations were loaded from (empty when none was).
QString translationsFolder();

}  // namespace pk::locale
