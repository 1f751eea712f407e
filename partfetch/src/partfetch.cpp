#include "partfetch/partfetch.h"

#include "pk/ascii.h"
#include "pk/ini.h"
#include "pk/process.h"
#include "vx/switches.h"

#include <optional>

namespace partfetch {

namespace {
QString digitsOf(const QString& text) { return QString::fromStdString(pk::digitsOnly(text.toStdString())); }
}  // namespace

int Run(const QStringList& args, const QString& folder, const std::function<QString()>& askCnpj,
        const std::function<void(const QString&)>& tell) {
  if (args.value(0) != QLatin1String(vx::switches::kPartfetch)) return 1;
  QString cnpj = digitsOf(args.value(1));
  // While the user types the number the caller waits on this lock.
  std::optional<pk::os::SingleInstance> lock;
  if (args.size() < 2) {
    lock.emplace("DRAV_PFETCH");
    cnpj = digitsOf(askCnpj ? askCnpj() : QString());
    if (cnpj.isEmpty()) return 0;
  }
  const std::string path = pk::findFileNoCase(folder.toStdString(), "Config.ini");
  pk::IniFile ini(path);
  const QString known = digitsOf(QString::fromStdString(ini.readString("CNPJ", "CNPJ")));
  if (cnpj.size() == 14 && known == cnpj && !ini.readString("CNPJ", "Razao").empty()) {
    ini.writeBool("CNPJ", "Usado", true);
    try {
      ini.save(0600);
    } catch (const std::exception& e) {
      if (tell) tell(QStringLiteral("Não foi possível gravar os dados do CNPJ: %1").arg(QString::fromUtf8(e.what())));
      return 2;
    }
    return 0;
  }
  if (tell)
    tell(QStringLiteral("A busca dos dados online do CNPJ %1 não está disponível nesta instalação. "
                        "Informe os dados da empresa manualmente.")
             .arg(cnpj));
  return 0;
}

}  // namespace partfetch
