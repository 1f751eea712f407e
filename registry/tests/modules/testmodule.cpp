// One small module library, built once per kind, for the registry tests.
#include "vx/ModuleInterface.h"
#include "vx/messages.h"

#include <QCloseEvent>
#include <QDialog>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace {

// Remembers every registry message it receives, in the property "messages".
class RecordingWindow : public QWidget {
 public:
  bool event(QEvent* e) override {
    const int t = int(e->type());
    if (t >= vx::WM_SEARCHRESULT && t <= vx::WM_TOOLBUTTON) {
      auto* m = static_cast<vx::TMessageEvent*>(e);
      QVariantList list = property("messages").toList();
      list << QVariant(QStringLiteral("%1:%2").arg(t).arg(m->WParam));
      setProperty("messages", list);
      return true;
    }
    return QWidget::event(e);
  }
};

}  // namespace

VX_MODULE_EXPORT vx::TModuleObject* CreateModule();

#if defined(TEST_KIND_ORDINARY) || defined(TEST_KIND_ORDINARY_UPPER) || defined(TEST_KIND_SEARCH)
vx::TModuleObject* CreateModule() {
#if defined(TEST_KIND_SEARCH)
  const bool hasSearch = true;
#else
  const bool hasSearch = false;
#endif
  auto* m = new vx::TModule(
      [](vx::TModuleInstance* instance) -> QWidget* {
        auto* w = new RecordingWindow;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setProperty("param1", instance->Param1());
        w->setProperty("param2", instance->Param2());
        w->setWindowTitle(instance->ModuleName());
        w->show();
        return w;
      },
      "Teste", "Módulo de teste", "Cadastros\\Testes", 0, "1.0", "ICO32_Teste",
      "Read;New;;read;", false, hasSearch);
  m->AddRightOption("Terceirizar Serviços");
  return m;
}
#elif defined(TEST_KIND_EXTENDED)
// Closing keeps the result set before, as the system's base windows do (no reject on close).
class KeepResultDialog : public QDialog {
 protected:
  void closeEvent(QCloseEvent* e) override { e->accept(); }
};

vx::TModuleObject* CreateModule() {
  return new vx::TExtendedModule(
      [](QObject*, vx::TModuleInstance*, const vx::TModuleInfo& info, const QString& params) -> QWidget* {
        auto* d = new KeepResultDialog;
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->setWindowTitle(info.ModuleName + "|" + params);
        d->show();
        // "ok" accepts, "close" sets the result and closes (as the base windows do), anything else
        // rejects, a moment after the window shows.
        QTimer::singleShot(20, d, [d, params] {
          if (params == "close") {
            d->setResult(QDialog::Accepted);
            d->close();
          } else {
            params == "ok" ? d->accept() : d->reject();
          }
        });
        return d;
      },
      "Recebimentos", "Recebimentos", "ICO32_Recebimentos");
}
#elif defined(TEST_KIND_RESEARCH)
vx::TModuleObject* CreateModule() {
  return new vx::TResearchModule(
      [](QObject*, vx::TModuleInstance*, vx::TResearchResult* result, const QString& start) {
        // A lookup that chooses the start text back (or nothing for "none") after a moment.
        QTimer::singleShot(20, [result, start] {
          if (start != "none") {
            result->Results = {start, 42};
            result->ResultCount = 2;
            result->SetExecuted(true);
          }
          result->SetRunning(false);
        });
      });
}
#elif defined(TEST_KIND_NULLOBJECT)
vx::TModuleObject* CreateModule() { return nullptr; }
#elif defined(TEST_KIND_NOCREATE)
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 1; }
#endif
