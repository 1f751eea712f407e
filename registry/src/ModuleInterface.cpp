#include "vx/ModuleInterface.h"

#include "vx/User.h"
#include "vx/messages.h"
#include "names.h"
#include "pk/process.h"
#include "searchengine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <QWidget>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

namespace vx {

namespace {

TModuleInterface* gRegistry = nullptr;

using detail::upperAscii;

template <class List, class NameOf>
auto lastByName(const List& list, const QString& name, NameOf nameOf) -> decltype(list.front().get()) {
  const QString wanted = upperAscii(name);
  decltype(list.front().get()) found = nullptr;
  for (const auto& e : list)
    if (upperAscii(nameOf(*e)) == wanted) found = e.get();
  return found;
}

QString programFolderOfProcess() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return QDir::currentPath();
  return QFileInfo(QString::fromLocal8Bit(buf, int(n))).absolutePath();
}

// Watches for the application's quit request so that waiting loops stop.
class QuitWatcher : public QObject {
 public:
  static QuitWatcher& get() {
    static QuitWatcher* w = [] {
      auto* q = new QuitWatcher;
      if (auto* app = QCoreApplication::instance()) {
        app->installEventFilter(q);
        QObject::connect(app, &QCoreApplication::aboutToQuit, q, [q] { q->quitting = true; });
        q->setParent(app);
      }
      return q;
    }();
    return *w;
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Quit && o == QCoreApplication::instance()) quitting = true;
    return false;
  }
  std::atomic<bool> quitting{false};
};

// Keeps the application responsive for one pass.
void pumpMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keeps a dialog's result as it hides.
class ResultOnHide : public QObject {
 public:
  ResultOnHide(QDialog* dialog, int* result) : FResult(result) { dialog->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Hide)
      if (auto* d = qobject_cast<QDialog*>(watched)) *FResult = d->result();
    return false;
  }

 private:
  int* FResult;
};

}  // namespace

bool ApplicationTerminating() {
  if (!QCoreApplication::instance() || QCoreApplication::closingDown()) return true;
  return QuitWatcher::get().quitting.load();
}

void SetApplicationTerminating() { QuitWatcher::get().quitting = true; }

Exception::Exception(const QString& message) : std::runtime_error(message.toStdString()) {}

TModuleObject::~TModuleObject() = default;

// ---------------------------------------------------------------------------------------------
// Messages

qintptr SendMessage(QObject* receiver, int msg, qintptr wParam, qintptr lParam) {
  if (!receiver) return 0;
  TMessageEvent e(msg, wParam, lParam);
  QCoreApplication::sendEvent(receiver, &e);
  return e.Result;
}

bool PostMessage(QObject* receiver, int msg, qintptr wParam, qintptr lParam) {
  if (!receiver) return false;
  QCoreApplication::postEvent(receiver, new TMessageEvent(msg, wParam, lParam));
  return true;
}

// ---------------------------------------------------------------------------------------------
// TModule

TModule::TModule(TExecute execute, const QString& shortDescription, const QString& description,
                 const QString& category, int group, const QString& version, const QString& iconRef,
                 const QString& rights, bool autoStart, bool hasSearch)
    : FExecute(std::move(execute)), FHasSearch(hasSearch) {
  FModuleInfo.ShortDescription = shortDescription;
  FModuleInfo.Description = description;
  FModuleInfo.Category = category;
  FModuleInfo.Group = group;
  FModuleInfo.Version = version;
  FModuleInfo.IconRef = iconRef;
  FModuleInfo.Rights = rights;
  FModuleInfo.AutoStart = autoStart;
}

void TModule::AddRightOption(const QString& rightName) {
  const QString trimmed = rightName.trimmed();
  if (trimmed.isEmpty()) throw Exception(QStringLiteral("You must inform a right name."));
  if (trimmed.contains(u';')) throw Exception(QStringLiteral("Right name cannot contain \";\"."));
  FModuleInfo.Rights += rightName + u';';
}

QWidget* TModule::ExecModule() {
  if (!FExecute)
    throw Exception(QStringLiteral("Can't execute the module because the execute procedure is nil."));
  return FExecute(FModuleInstance);
}

// ---------------------------------------------------------------------------------------------
// TExtendedModule

TExtendedModule::TExtendedModule(TExtendedExecute execute, const QString& shortDescription,
                                 const QString& description, const QString& iconRef)
    : FExecute(std::move(execute)) {
  FModuleInfo.ShortDescription = shortDescription;
  FModuleInfo.Description = description;
  FModuleInfo.IconRef = iconRef;
  FModuleInfo.Group = -1;
  FModuleInfo.AutoStart = false;
}

int TExtendedModule::Execute(QObject* owner, TModuleInstance* module, const QString& params,
                             TResultArray*) {
  if (!FExecute) return 0;
  QPointer<QWidget> window = FExecute(owner, module, FModuleInfo, params);
  if (!window) return 0;
  // The result is taken when the dialog finishes, or when it hides: a window that sets its result
  // and closes itself (the base windows do) is deleted by the time the loop ends.
  int result = 0;
  bool finished = false;
  std::unique_ptr<QObject> watcher;
  if (auto* dlg = qobject_cast<QDialog*>(window.data())) {
    QObject::connect(dlg, &QDialog::finished, dlg, [&result, &finished](int r) {
      result = r;
      finished = true;
    });
    watcher = std::make_unique<ResultOnHide>(dlg, &result);
  }
  if (!window->isVisible()) window->show();
  while (window && window->isVisible() && !finished && !ApplicationTerminating()) pumpMessages();
  if (!finished && window)
    if (auto* dlg = qobject_cast<QDialog*>(window.data())) result = dlg->result();
  return result;
}

// ---------------------------------------------------------------------------------------------
// TResearchModule

void TResearchResult::SetRunning(bool v) {
  FRunning = v;
  if (!v && FWaiting) FWaiting->quit();
}

TResearchModule::TResearchModule(TResearchExecute execute)
    : FExecute(std::move(execute)), FResearchResult(std::make_unique<TResearchResult>(this)) {}

TResearchModule::~TResearchModule() = default;

bool TResearchModule::Research(QObject* owner, TModuleInstance* module, const QString& startStr,
                               int& resultCount, TResultArray& results) {
  results.clear();
  FResearchResult->SetRunning(true);
  FResearchResult->SetExecuted(false);
  if (FExecute) FExecute(owner, module, FResearchResult.get(), startStr);
  else FResearchResult->SetRunning(false);
  // A lookup closed at once ends the wait as its window is deleted: deleted here, at the caller's
  // level, since a loop below would leave it for later.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (FResearchResult->Running() && !ApplicationTerminating()) {
    // Waits for events (not a loop that polls them, which kept a core busy while the lookup was
    // open). The loop is left by SetRunning(false), or by the application's exit, which leaves every
    // running loop.
    QEventLoop wait;
    QEventLoop* const outer = std::exchange(FResearchResult->FWaiting, &wait);
    wait.exec();
    FResearchResult->FWaiting = outer;
  }
  if (FResearchResult->Executed() && !FResearchResult->Running() && !ApplicationTerminating()) {
    resultCount = FResearchResult->ResultCount;
    results = FResearchResult->Results;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// TModuleInstance

TModuleInstance::TModuleInstance(TModuleInterface* registry, const QString& moduleName,
                                 const QString& executable)
    : FModuleName(moduleName), FModuleInterface(registry), FExecutable(executable) {
  if (FExecutable.isEmpty()) RegisterModule();
}

TModuleInstance::~TModuleInstance() = default;

void TModuleInstance::RegisterModule() {
  TModuleObject* object = FModuleInterface->LoadModuleObject(FModuleName, &FHModule);
  auto* module = dynamic_cast<TModule*>(object);
  if (!module) {
    delete object;
    throw Exception(QStringLiteral("Can't register module \"%1\".").arg(FModuleName));
  }
  FModule.reset(module);
  FModule->RegisterModule(FModuleInterface);
  FModule->SetModuleInstance(this);
  if (FModule->HasSearch()) RegisterSearchQuery();
  FModule->SetModuleName(FModuleName);
  GetModuleInfo();
  RegisterRights(FModuleInfo.Rights);
}

void TModuleInstance::RegisterSearchQuery() {
  FSearchInstance = std::make_unique<TSearchInstance>(this);
  FSearchInstance->LoadFromFile(FModuleInterface->PackagesFolder() + u'/' + FModuleName +
                                QStringLiteral(".sqm"));
}

void TModuleInstance::GetModuleInfo() {
  if (!FModule)
    throw Exception(QStringLiteral("Can't get module information for \"%1\".").arg(FModuleName));
  const QPointer<QWidget> window = FModuleInfo.deskframe;
  FModuleInfo = FModule->ModuleInfo();
  if (!FModuleInfo.deskframe) FModuleInfo.deskframe = window;
}

void TModuleInstance::RegisterRights(const QString& rights) {
  QString text = rights.trimmed();
  while (!text.isEmpty()) {
    const qsizetype sep = text.indexOf(u';');
    const QString part = sep < 0 ? text : text.left(sep);
    text = sep < 0 ? QString() : text.mid(sep + 1);
    if (!part.isEmpty() && !RightExist(part)) FRightList << part;
  }
}

bool TModuleInstance::RightExist(const QString& rightName) const {
  const QString wanted = upperAscii(rightName);
  for (const QString& r : FRightList)
    if (upperAscii(r) == wanted) return true;
  return false;
}

bool TModuleInstance::GetRight(const QString& rightName) const {
  if (!RightExist(rightName)) throw Exception(QStringLiteral("Right not exist."));
  const TUser* user = FModuleInterface->User();
  return user && user->HasRight(FModuleName, rightName);
}

bool TModuleInstance::GetVisible() const {
  const TUser* user = FModuleInterface->User();
  return user ? user->ModuleVisible(FModuleName) : false;
}

int TModuleInstance::ID() const { return FModuleInterface->IndexOfModule(this); }

namespace {
// An argument vector, never a shell; empty parameters are no arguments.
std::vector<std::string> ProgramArgs(const QString& param1, const QString& param2) {
  std::vector<std::string> args;
  if (!param1.isEmpty()) args.push_back(param1.toStdString());
  if (!param2.isEmpty()) args.push_back(param2.toStdString());
  return args;
}
}  // namespace

bool TModuleInstance::RunInProcess(const QString& param1, const QString& param2) {
  FParam1 = param1;
  FParam2 = param2;
  if (!FExecutable.isEmpty()) return false;
  ExecuteModule();
  return true;
}

void TModuleInstance::Execute(const QString& param1, const QString& param2) {
  if (RunInProcess(param1, param2)) return;
  try {
    pk::os::startProcess(FExecutable.toStdString(), ProgramArgs(FParam1, FParam2),
                         QFileInfo(FExecutable).absolutePath().toStdString());
  } catch (const std::system_error&) {
    // as before: a program that cannot be started just does not appear
  }
}

void TModuleInstance::ExecuteModal(QObject*, const QString& param1, const QString& param2) {
  if (RunInProcess(param1, param2)) return;
  pk::os::runAndWait(FExecutable.toStdString(), ProgramArgs(FParam1, FParam2));
}

void TModuleInstance::ExecuteModule() {
  if (FRunning) {
    SendMessage(FModuleInfo.deskframe.data(), WM_ACTIVATEMODULE, 0, 0);
    return;
  }
  if (!FModule) throw Exception(QStringLiteral("Can't execute module \"%1\".").arg(FModuleName));
  FRunning = true;
  QWidget* window = nullptr;
  try {
    window = FModule->ExecModule();
  } catch (...) {
    FRunning = false;
    throw;
  }
  FModuleInfo.deskframe = window;
  FModule->ModuleInfoRef().deskframe = window;
  FWindowAddress = window;
  if (window) {
    // The instance forgets the window when it goes, whoever destroys it.
    connect(window, &QObject::destroyed, this, [this](QObject* w) { FormDestroy(w); });
  } else {
    FRunning = false;
  }
  if (!IsMainModule()) AddToolButtom();
}

void TModuleInstance::AddToolButtom() {
  const TModuleInstance* main = FModuleInterface->GetMainModule();
  if (main && main->deskframe()) SendMessage(main->deskframe(), WM_TOOLBUTTON, ID(), 0);
}

void TModuleInstance::SetActivated(bool value) {
  FActivated = value;
  if (QWidget* w = FModuleInfo.deskframe.data()) PostMessage(w, WM_TOOLBUTTON, value ? 1 : 0, 0);
}

void TModuleInstance::FormDestroy(QObject* form) {
  // Compared by address: a QPointer is already null while its object is being destroyed.
  if (form && form == FWindowAddress) {
    FWindowAddress = nullptr;
    FRunning = false;
    FModuleInfo.deskframe = nullptr;
    if (FModule) FModule->ModuleInfoRef().deskframe = nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// TModuleInterface

TModuleInterface::TModuleInterface(const QString& programFolder) {
  FProgramFolder = QDir(programFolder.isEmpty() ? programFolderOfProcess() : programFolder)
                       .absolutePath();
  QDir::setCurrent(FProgramFolder);
  // The shared base library and the connection library come first, from the program folder only.
  for (const char* lib : {"libShared.so", "libVXDataConn.so"}) {
    const QString path = FProgramFolder + u'/' + QLatin1String(lib);
    if (QFileInfo::exists(path) && !dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_GLOBAL))
      qWarning("VXModules: %s", dlerror());
  }
  gRegistry = this;
  if (QCoreApplication::instance()) QuitWatcher::get();
}

TModuleInterface::~TModuleInterface() {
  // The worker goes first (it may be reading the definitions), then the results.
  FSearchEngine.reset();
  OnSearchCleaned = nullptr;
  ClearSearch();
  if (gRegistry == this) gRegistry = nullptr;
}

TModuleInterface* TModuleInterface::Instance() { return gRegistry; }

QString TModuleInterface::LibraryExtension() { return QStringLiteral(".so"); }

QString TModuleInterface::PackagesFolder() const { return FProgramFolder + QStringLiteral("/Packages"); }

TModuleObject* TModuleInterface::LoadModuleObject(const QString& moduleName, void** handle) {
  const QString path = PackagesFolder() + u'/' + moduleName + LibraryExtension();
  // RTLD_LOCAL keeps each module's own symbols apart; shared types come from VXModules.
  void* h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    qWarning("VXModules: %s", dlerror());
    throw Exception(QStringLiteral("Can't load package \"%1%2\".").arg(moduleName, LibraryExtension()));
  }
  if (handle) *handle = h;
  auto create = reinterpret_cast<TCreateModuleFunc>(dlsym(h, "CreateModule"));
  if (!create) throw Exception(QStringLiteral("Can't register module \"%1\".").arg(moduleName));
  TModuleObject* object = create();
  if (!object) throw Exception(QStringLiteral("Can't register module \"%1\".").arg(moduleName));
  return object;
}

void TModuleInterface::RegisterModule(const QString& moduleName) {
  const QString path = PackagesFolder() + u'/' + moduleName + LibraryExtension();
  if (!QFileInfo(path).isFile())
    throw Exception(QStringLiteral("Module \"%1\" not found.").arg(moduleName));
  auto instance = std::make_unique<TModuleInstance>(this, moduleName, QString());
  AddModule(instance.release());
}

void TModuleInterface::RegisterExtendedModule(const QString& moduleName) {
  TModuleObject* object = LoadModuleObject(moduleName);
  auto* module = dynamic_cast<TExtendedModule*>(object);
  if (!module) {
    delete object;
    throw Exception(QStringLiteral("Can't register module \"%1\".").arg(moduleName));
  }
  module->SetModuleName(moduleName);
  AddExtendedModule(module);
}

void TModuleInterface::RegisterResearchModule(const QString& researchModuleName) {
  TModuleObject* object = LoadModuleObject(researchModuleName);
  auto* module = dynamic_cast<TResearchModule*>(object);
  if (!module) {
    delete object;
    throw Exception(QStringLiteral("Can't register module \"%1\".").arg(researchModuleName));
  }
  module->SetModuleName(researchModuleName);
  AddResearchModule(module);
}

void TModuleInterface::RegisterExternalModule(const QString& shortDescription,
                                              const QString& description, const QString& category,
                                              const QString& executable, const QString& iconRef) {
  auto instance = std::make_unique<TModuleInstance>(this, shortDescription, executable);
  TModuleInfo& info = instance->ModuleInfoRef();
  info.ModuleName = shortDescription;
  info.ShortDescription = shortDescription;
  info.Description = description;
  info.Category = category;
  info.IconRef = iconRef;
  AddModule(instance.release());
}

void TModuleInterface::Defer(const QString& moduleName,
                             void (TModuleInterface::*registration)(const QString&)) {
  // The same messages as the registrations give when they run at once.
  const QString path = PackagesFolder() + u'/' + moduleName + LibraryExtension();
  if (!QFileInfo(path).isFile()) {
    if (registration == &TModuleInterface::RegisterModule)
      throw Exception(QStringLiteral("Module \"%1\" not found.").arg(moduleName));
    throw Exception(QStringLiteral("Can't load package \"%1%2\".").arg(moduleName, LibraryExtension()));
  }
  FDeferred.emplace_back(moduleName, registration);
}

void TModuleInterface::RegisterModuleLater(const QString& moduleName) {
  Defer(moduleName, &TModuleInterface::RegisterModule);
}
void TModuleInterface::RegisterExtendedModuleLater(const QString& moduleName) {
  Defer(moduleName, &TModuleInterface::RegisterExtendedModule);
}
void TModuleInterface::RegisterResearchModuleLater(const QString& researchModuleName) {
  Defer(researchModuleName, &TModuleInterface::RegisterResearchModule);
}

bool TModuleInterface::LoadNextDeferred() {
  if (FDeferred.empty() || !FDeferredError.isEmpty()) return false;
  const auto [name, registration] = FDeferred.front();
  FDeferred.erase(FDeferred.begin());
  try {
    (this->*registration)(name);
  } catch (const std::exception& e) {
    FDeferredError = QString::fromUtf8(e.what());
    return false;
  }
  return !FDeferred.empty();
}

void TModuleInterface::LoadDeferred() {
  while (LoadNextDeferred()) {
  }
  if (!FDeferredError.isEmpty()) {
    const QString error = FDeferredError;
    FDeferred.clear();
    throw Exception(error);
  }
}

void TModuleInterface::ExecuteMainModule() {
  if (FModules.empty()) throw Exception(QStringLiteral("No module loaded."));
  FModules[0]->Execute(QString(), QString());
}

TModuleInstance* TModuleInterface::ModuleByName(const QString& name) const {
  return lastByName(FModules, name, [](const TModuleInstance& m) { return m.ModuleName(); });
}
TExtendedModule* TModuleInterface::ExtendedModuleByName(const QString& name) const {
  return lastByName(FExtendedModules, name, [](const TExtendedModule& m) { return m.ModuleName(); });
}
TResearchModule* TModuleInterface::ResearchByName(const QString& name) const {
  return lastByName(FResearchModules, name, [](const TResearchModule& m) { return m.ModuleName(); });
}
TProc* TModuleInterface::ProcByName(const QString& name) const {
  return lastByName(FProcs, name, [](const TProc& p) { return p.Name; });
}
TParam* TModuleInterface::ParamByName(const QString& name) const {
  return lastByName(FParams, name, [](const TParam& p) { return p.Name; });
}

int TModuleInterface::GetCountActiveModules() const {
  int n = 0;
  for (const auto& m : FModules)
    if (m->Running()) ++n;
  return n;
}

namespace {
template <class T>
int addUnique(std::vector<std::unique_ptr<T>>& list, T* item) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == item) return int(i);
  list.emplace_back(item);
  return int(list.size() - 1);
}
}  // namespace

int TModuleInterface::AddModule(TModuleInstance* instance) { return addUnique(FModules, instance); }
int TModuleInterface::AddExtendedModule(TExtendedModule* module) {
  return addUnique(FExtendedModules, module);
}
int TModuleInterface::AddResearchModule(TResearchModule* module) {
  return addUnique(FResearchModules, module);
}

int TModuleInterface::IndexOfModule(const TModuleInstance* instance) const {
  for (size_t i = 0; i < FModules.size(); ++i)
    if (FModules[i].get() == instance) return int(i);
  return -1;
}

void TModuleInterface::RegisterProc(const QString& name, TProcPointer proc) {
  if (ProcByName(name)) throw Exception(QStringLiteral("Custom Procedure already included."));
  auto p = std::make_unique<TProc>();
  p->FProc = std::move(proc);
  p->Name = name;
  FProcs.push_back(std::move(p));
}

void TModuleInterface::ExecuteProc(const QString& name, TModule* module, QObject* sender) {
  if (TProc* p = ProcByName(name))
    if (p->FProc) p->FProc(module, sender);
}

bool TModuleInterface::ExecuteProcEx(TThreadedProcedure proc, QDialog* waitForm) {
  FCanShowForm = true;
  QPointer<QDialog> wait = waitForm;
  bool done = false;
  QString error;

  // The end of the work is handed to the main thread, like every window update.
  QObject context;
  std::thread worker([&, proc = std::move(proc)] {
    QString failure;
    try {
      if (proc) proc();
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    } catch (...) {
      failure = QStringLiteral("Unknown error.");
    }
    QMetaObject::invokeMethod(&context, [&, failure] {
      error = failure;
      done = true;
      FCanShowForm = false;
      if (wait) {
        wait->setProperty("Tag", 1);
        wait->done(QDialog::Accepted);
        wait->close();
      }
    }, Qt::QueuedConnection);
  });

  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < WaitFormDelayMs && !done) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::msleep(1);
  }
  if (FCanShowForm && wait) {
    try {
      wait->exec();
    } catch (...) {
    }
  }
  // Without a wait window (or once it is gone) the work still has to end before we report.
  while (!done) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::msleep(1);
  }
  worker.join();

  if (error.isEmpty()) return true;
  if (OnProcError) {
    OnProcError(error);
  } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Erro"), error);
  } else {
    qWarning("%s", qPrintable(error));
  }
  return false;
}

void TModuleInterface::AddParam(const QString& name, QMetaType::Type dataType, const QVariant& value) {
  if (ParamByName(name)) throw Exception(QStringLiteral("Param already added."));
  auto p = std::make_unique<TParam>();
  p->Name = name;
  p->DataType = dataType;
  p->Value = value;
  FParams.push_back(std::move(p));
}

void TModuleInterface::ClearParams() {
  while (!FParams.empty()) FParams.pop_back();
}

void TModuleInterface::SetUser(std::unique_ptr<TUser> user) { FUser = std::move(user); }
void TModuleInterface::SetCompany(std::unique_ptr<TCompany> company) { FCompany = std::move(company); }

}  // namespace vx
