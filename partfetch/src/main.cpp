// partfetch: the company-data fetcher (see partfetch/partfetch.h).
#include "partfetch/partfetch.h"

#include "pk/app.h"
#include "pk/locale.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char* argv[]) {
  pk::app::Application app(argc, argv);
  pk::locale::installPortuguese(app);
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  // Without a screen (a service, the tests) nobody can answer a window: messages go to stderr.
  const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen");
  return partfetch::Run(
      args, QCoreApplication::applicationDirPath(),
      [headless] {
        if (headless) return QString();
        return QInputDialog::getText(nullptr, QStringLiteral("Busca de Dados"), QStringLiteral("CNPJ:"));
      },
      [headless](const QString& message) {
        if (headless) std::fprintf(stderr, "%s\n", message.toUtf8().constData());
        else QMessageBox::warning(nullptr, QStringLiteral("Busca de Dados"), message);  // only failures are told
      });
}
