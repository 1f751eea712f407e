#include "pk/qttest.h"
#include "vx/ModuleInterface.h"
#include "vx/User.h"
#include "vx/messages.h"

#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QEventLoop>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <utility>

using namespace vx;
using pk::qttest::errorOf;

namespace {

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    reg = std::make_unique<TModuleInterface>(REG_TEST_PROGRAM);
  }
  void TearDown() override {
    // Module windows belong to the application; close what a test left open.
    for (int i = 0; i < reg->CountModules(); ++i)
      if (QWidget* w = reg->Modules(i)->deskframe()) delete w;
  }
  static QStringList messages(QWidget* w) {
    QStringList r;
    for (const QVariant& v : w->property("messages").toList()) r << v.toString();
    return r;
  }
  std::unique_ptr<TModuleInterface> reg;
};

}  // namespace

TEST_F(Registry, OrdinaryModuleIsLoadedAndDescribedUnderItsRegisteredName) {
  EXPECT_EQ(QDir::currentPath(), QDir(REG_TEST_PROGRAM).absolutePath());
  reg->RegisterModule("ordmod");
  ASSERT_EQ(reg->CountModules(), 1);
  TModuleInstance* m = reg->Modules(0);
  EXPECT_EQ(m->ID(), 0);
  EXPECT_TRUE(m->IsMainModule());
  EXPECT_EQ(m->ModuleName(), "ordmod");
  EXPECT_EQ(m->ModuleInfo().ModuleName, "ordmod");
  EXPECT_EQ(m->ShortDescription(), "Teste");
  EXPECT_EQ(m->Description(), "Módulo de teste");
  EXPECT_EQ(m->Category(), "Cadastros\\Testes");
  EXPECT_EQ(m->IconRef(), "ICO32_Teste");
  EXPECT_EQ(m->IconID(), -1);
  EXPECT_FALSE(m->Running());
  // "Read;New;;read;" declares Read and New only; AddRightOption appended one more.
  EXPECT_EQ(m->RightList(), QStringList({"Read", "New", "Terceirizar Serviços"}));
  EXPECT_TRUE(m->RightExist("NEW"));
  EXPECT_FALSE(m->RightExist("Delete"));
  EXPECT_EQ(m->ModuleInfo().Rights, "Read;New;;read;Terceirizar Serviços;");
  // Fresh registry state.
  EXPECT_EQ(reg->DisplayFormats().AmountField, ",0.000");
  EXPECT_EQ(reg->DisplayFormats().DateTimeField, "dd/MM/yyyy hh:nn:ss");
  EXPECT_FALSE(reg->Started());
  EXPECT_EQ(reg->User(), nullptr);
  EXPECT_EQ(TModuleInterface::Instance(), reg.get());
}

TEST_F(Registry, RegistrationErrorsCarryTheRegistryTexts) {
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {"missing ordinary", [&] { reg->RegisterModule("custbook"); }, "Module \"custbook\" not found."},
      {"missing extended", [&] { reg->RegisterExtendedModule("Recebimentos"); },
       "Can't load package \"Recebimentos.so\"."},
      {"missing research", [&] { reg->RegisterResearchModule("custseek"); },
       "Can't load package \"custseek.so\"."},
      {"not a library", [&] { reg->RegisterModule("badlib"); }, "Can't load package \"badlib.so\"."},
      {"no CreateModule", [&] { reg->RegisterModule("nocreate"); }, "Can't register module \"nocreate\"."},
      {"no object", [&] { reg->RegisterModule("nullmod"); }, "Can't register module \"nullmod\"."},
      {"no object, extended", [&] { reg->RegisterExtendedModule("nullmod"); },
       "Can't register module \"nullmod\"."},
      {"wrong kind", [&] { reg->RegisterResearchModule("extmod"); }, "Can't register module \"extmod\"."},
      {"missing search file", [&] { reg->RegisterModule("searchmod"); },
       "Cannot find the search file for module \"searchmod\"."},
      {"empty registry", [&] { reg->ExecuteMainModule(); }, "No module loaded."},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.call), c.message) << c.what;
  EXPECT_EQ(reg->CountModules(), 0);
  EXPECT_EQ(reg->CountExtendedModules(), 0);
  EXPECT_EQ(reg->CountResearchModules(), 0);
}

TEST_F(Registry, RightOptionsAndRightChecks) {
  TModule module(nullptr, "", "", "", 0, "", "", "Read;", false, false);
  EXPECT_EQ(errorOf([&] { module.AddRightOption(" "); }), "You must inform a right name.");
  EXPECT_EQ(errorOf([&] { module.AddRightOption("a;b"); }), "Right name cannot contain \";\".");
  module.AddRightOption(" Extra ");  // trimmed only for the checks
  EXPECT_EQ(module.ModuleInfo().Rights, "Read; Extra ;");
  EXPECT_EQ(errorOf([&] { module.ExecModule(); }),
            "Can't execute the module because the execute procedure is nil.");

  reg->RegisterModule("ordmod");
  TModuleInstance* m = reg->ModuleByName("ORDMOD");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(errorOf([&] { m->GetRight("Delete"); }), "Right not exist.");
  EXPECT_FALSE(m->GetRight("New"));  // nobody logged in
  EXPECT_FALSE(m->GetVisible());

  auto user = std::make_unique<TUser>(reg.get());
  user->GrantRight("ORDMOD", "new");
  user->GrantRight("ordmod", "Read");
  reg->SetUser(std::move(user));
  EXPECT_TRUE(m->GetRight("NEW"));
  EXPECT_TRUE(m->GetRight("read"));
  EXPECT_FALSE(m->GetRight("Terceirizar Serviços"));
  EXPECT_TRUE(m->GetVisible());
  reg->User()->SetSuperUser(true);
  EXPECT_TRUE(m->GetRight("Terceirizar Serviços"));
}

TEST_F(Registry, LookupsIgnoreCaseAndTheLastMatchWins) {
  reg->RegisterModule("ordmod");
  reg->RegisterModule("ORDMOD");
  reg->RegisterExtendedModule("extmod");
  reg->RegisterResearchModule("resmod");
  EXPECT_EQ(reg->ModuleByName("OrdMod"), reg->Modules(1));
  EXPECT_EQ(reg->ModuleByName("ordmod")->ID(), 1);
  EXPECT_EQ(reg->ModuleByName("other"), nullptr);
  EXPECT_EQ(reg->ExtendedModuleByName("EXTMOD"), reg->ExtendedModules(0));
  EXPECT_EQ(reg->ExtendedModuleByName("EXTMOD")->ModuleName(), "extmod");
  EXPECT_EQ(reg->ExtendedModuleByName("EXTMOD")->ModuleInfo().Group, -1);
  EXPECT_EQ(reg->ResearchByName("ResMod")->ModuleName(), "resmod");
  // Adding what the list holds already changes nothing.
  EXPECT_EQ(reg->AddModule(reg->Modules(0)), 0);
  EXPECT_EQ(reg->CountModules(), 2);

  reg->AddParam("CodEmpresa", QMetaType::Int, 1);
  EXPECT_EQ(reg->ParamByName("codempresa")->Value, 1);
  EXPECT_EQ(errorOf([&] { reg->AddParam("CODEMPRESA", QMetaType::Int, 2); }), "Param already added.");
  reg->ClearParams();
  EXPECT_EQ(reg->CountParams(), 0);
}

TEST_F(Registry, OpeningModulesAndTheWindowBarMessages) {
  reg->RegisterModule("ordmod");
  reg->RegisterModule("ORDMOD");
  TModuleInstance* main = reg->Modules(0);
  TModuleInstance* second = reg->Modules(1);

  reg->ExecuteMainModule();
  QWidget* mainWin = main->deskframe();
  ASSERT_NE(mainWin, nullptr);
  EXPECT_TRUE(main->Running());
  EXPECT_TRUE(messages(mainWin).isEmpty()) << "the main module never asks for its own button";

  second->Execute("NR_CPF", "123");
  QWidget* win = second->deskframe();
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->property("param1").toString(), "NR_CPF");
  EXPECT_EQ(messages(mainWin), QStringList({"32025:1"}));
  EXPECT_EQ(reg->GetCountActiveModules(), 2);

  // Opening a running module activates its window with the new parameters; no second window.
  second->Execute("CD_CLI", "7");
  EXPECT_EQ(second->deskframe(), win);
  EXPECT_EQ(second->Param1(), "CD_CLI");
  EXPECT_EQ(second->Param2(), "7");
  EXPECT_EQ(messages(win), QStringList({"32024:0"}));

  second->SetActivated(true);
  second->SetActivated(false);
  QCoreApplication::sendPostedEvents(win);
  EXPECT_EQ(messages(win), QStringList({"32024:0", "32025:1", "32025:0"}));

  // Another window going away means nothing; the module's own window ends its run.
  QWidget other;
  second->FormDestroy(&other);
  EXPECT_TRUE(second->Running());
  win->close();  // deletes itself
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(second->Running());
  EXPECT_EQ(second->deskframe(), nullptr);
  EXPECT_EQ(reg->GetCountActiveModules(), 1);
}

TEST_F(Registry, ExtendedAndResearchModulesAnswerTheirCallers) {
  reg->RegisterExtendedModule("extmod");
  reg->RegisterResearchModule("resmod");
  TExtendedModule* ext = reg->ExtendedModuleByName("extmod");
  EXPECT_EQ(ext->Execute(nullptr, nullptr, "ok"), QDialog::Accepted);
  EXPECT_EQ(ext->Execute(nullptr, nullptr, "1;2;V;0"), QDialog::Rejected);
  EXPECT_EQ(ext->Execute(nullptr, nullptr, "close"), QDialog::Accepted);  // gone before the caller looks

  TResearchModule* res = reg->ResearchByName("resmod");
  int count = 0;
  TResultArray results{"stale"};
  EXPECT_TRUE(res->Research(nullptr, nullptr, "JOSE", count, results));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(results, TResultArray({"JOSE", 42}));
  EXPECT_TRUE(res->Executed());

  count = 0;
  EXPECT_FALSE(res->Research(nullptr, nullptr, "none", count, results));
  EXPECT_TRUE(results.isEmpty());
  EXPECT_EQ(count, 0);
}

// A lookup window open over a record window: its caller waits for events, so the program sits idle
// while the user reads the list (a loop that polled for them kept a core busy). The choice comes back
// as before, when the window is deleted after its close, and also when it closes at once, while the
// caller runs inside the program's own event loop (a button's click).
TEST_F(Registry, ResearchWaitsIdleForTheLookupAndReturnsItsChoice) {
  bool idled = false, gaveUp = false;
  TResearchModule res([&](QObject*, TModuleInstance*, TResearchResult* r, const QString& start) {
    auto* lookup = new QDialog;
    lookup->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(lookup, &QObject::destroyed, [r] { r->SetRunning(false); });
    auto choose = [r, start, lookup] {
      r->Results = {start, 7};
      r->ResultCount = 2;
      r->SetExecuted(true);
      lookup->close();
    };
    if (start == "at once") {
      choose();
      return;
    }
    // The user chooses once the program waits for input; a wait that never does is given up on.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, lookup,
                     [&idled, lookup, choose] {
                       if (!std::exchange(idled, true)) QTimer::singleShot(0, lookup, choose);
                     });
    QTimer::singleShot(10000, lookup, [&gaveUp, choose] {
      gaveUp = true;
      choose();
    });
    lookup->show();
  });
  int count = 0;
  TResultArray results;
  EXPECT_TRUE(res.Research(nullptr, nullptr, "ANA", count, results));
  EXPECT_TRUE(idled && !gaveUp) << "the caller never let the program wait for events";
  EXPECT_EQ(count, 2);
  EXPECT_EQ(results, TResultArray({"ANA", 7}));

  QEventLoop program;
  bool answered = false, stuck = false;
  QTimer::singleShot(0, &program, [&] {
    answered = res.Research(nullptr, nullptr, "at once", count, results);
    program.quit();
  });
  QTimer::singleShot(10000, &program, [&] {
    stuck = true;
    res.ResearchResult()->SetRunning(false);
  });
  program.exec();
  EXPECT_FALSE(stuck) << "a lookup closed at once kept its caller waiting";
  EXPECT_TRUE(answered);
  EXPECT_EQ(results, TResultArray({"at once", 7}));
}

TEST_F(Registry, HostProceduresAreCalledByName) {
  QObject* seenSender = nullptr;
  TModule* seenModule = reinterpret_cast<TModule*>(1);
  reg->RegisterProc("CreateBorderComp", [&](TModule* m, QObject* s) {
    seenModule = m;
    seenSender = s;
  });
  EXPECT_EQ(errorOf([&] { reg->RegisterProc("createbordercomp", nullptr); }),
            "Custom Procedure already included.");
  QObject sender;
  reg->ExecuteProc("CREATEBORDERCOMP", nullptr, &sender);
  EXPECT_EQ(seenSender, &sender);
  EXPECT_EQ(seenModule, nullptr);
  reg->ExecuteProc("NotThere", nullptr, &sender);  // unknown names do nothing
  EXPECT_EQ(reg->CountProcs(), 1);
}

namespace {
// A wait window that remembers whether it was shown and whether it closed with Tag 1.
class WaitWindow : public QDialog {
 public:
  std::atomic<int> shown{0};
  void showEvent(QShowEvent* e) override {
    ++shown;
    QDialog::showEvent(e);
  }
  // Long work: it lasts until its wait window is up (a minute at most), however busy the machine is.
  void workUntilShown() const {
    QElapsedTimer t;
    t.start();
    while (shown.load() == 0 && t.elapsed() < 60000) QThread::msleep(5);
  }
};
}  // namespace

TEST_F(Registry, WorkWithWaitWindow) {
  {  // Quick work never shows the wait window.
    WaitWindow wait;
    bool ran = false;
    EXPECT_TRUE(reg->ExecuteProcEx([&] { ran = true; }, &wait));
    EXPECT_TRUE(ran);
    EXPECT_EQ(wait.shown.load(), 0);
  }
  {  // Longer work shows it after a second and closes it when the work ends.
    WaitWindow wait;
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(reg->ExecuteProcEx([&wait] { wait.workUntilShown(); }, &wait));
    EXPECT_GE(t.elapsed(), 1000);
    EXPECT_EQ(wait.shown.load(), 1);
    EXPECT_FALSE(wait.isVisible());
    EXPECT_EQ(wait.property("Tag").toInt(), 1);
  }
  {  // An error of the work reaches the user once the wait window has gone (however soon it shows).
    reg->WaitFormDelayMs = 50;
    WaitWindow wait;
    QString reported;
    bool waitVisibleWhenReported = true;
    reg->OnProcError = [&](const QString& m) {
      reported = m;
      waitVisibleWhenReported = wait.isVisible();
    };
    EXPECT_FALSE(reg->ExecuteProcEx(
        [&wait] {
          wait.workUntilShown();
          throw std::runtime_error("Falha ao gerar o arquivo.");
        },
        &wait));
    EXPECT_EQ(reported, "Falha ao gerar o arquivo.");
    EXPECT_FALSE(waitVisibleWhenReported);
  }
}

TEST_F(Registry, ExternalProgramModulesStartTheProgramWithTheParameters) {
  QTemporaryDir dir;
  const QString marker = dir.filePath("made");
  reg->RegisterExternalModule("Backup", "Cópia de segurança", "Utilitários", "/usr/bin/touch", "ICO32_Backup");
  TModuleInstance* m = reg->ModuleByName("backup");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Description(), "Cópia de segurança");
  EXPECT_EQ(m->Module(), nullptr);
  m->ExecuteModal(nullptr, marker, "");
  EXPECT_TRUE(QFile::exists(marker));
  EXPECT_FALSE(m->Running());
  EXPECT_EQ(errorOf([&] { m->GetModuleInfo(); }), "Can't get module information for \"Backup\".");
}
