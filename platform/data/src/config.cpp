#include "pk/data/config.h"

#include "pk/codepage.h"
#include "pk/ini.h"
#include "pk/scramble.h"

namespace pk::data {

QString configPassword(const pk::IniFile& ini) {
  const auto plain = pk::scramble::decryptPass(ini.readString("DATABASE", "Password"));
  if (!plain)
    throw ConfigError("A senha do banco de dados em Config.ini (seção DATABASE, chave Password) não pôde ser "
                      "lida. Informe a senha novamente.");
  return QString::fromStdString(pk::codepage::cp1252ToUtf8(*plain));
}

QString defaultAdminPassword(const pk::IniFile& ini) {
  const auto v = ini.find("DATABASE", "DefaultPassword");
  return v ? QString::fromStdString(*v) : QString::fromLatin1(kDefaultAdminPassword);
}

}  // namespace pk::data
