#pragma once
// The module registry of the interactive system (library VXModules).
//
// One TModuleInterface per process, created by the host. It loads module libraries from
// <program folder>/Packages/<Name>.so by absolute path and calls their exported
//   extern "C" vx::TModuleObject* CreateModule();
// which returns a TModule (ordinary module), a TExtendedModule or a TResearchModule.
// Modules and windows reach the registry through the TModuleInstance they were created for,
// and each other only by name (ModuleByName, ExtendedModuleByName, ResearchByName).
//
// Every error is a vx::Exception whose message is one of the registry's English texts.
// Everything runs in the main thread, except the work handed to ExecuteProcEx.
#include "vx/Search.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QAction;
class QDialog;
class QEventLoop;

namespace vx {

namespace detail {
class SearchEngine;
struct SearchPost;
}  // namespace detail

class TModuleInterface;
class TModuleInstance;
class TModule;
class TResearchResult;
class TSearchInstance;
class TUser;
class TCompany;

// The registry's error: the message is the text the user sees.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const QString& message);
  QString message() const { return QString::fromUtf8(what()); }
};

// Display formats of the module windows (number and date masks; sizes are decimals).
struct TDisplayFormats {
  QString IdField = QStringLiteral("00000000");
  QString AmountField = QStringLiteral(",0.000");
  QString ValueField = QStringLiteral(",0.00");
  int ValueDecSize = 2;
  int AmountDecSize = 3;
  QString DateFields = QStringLiteral("dd/MM/yyyy");
  QString DateTimeField = QStringLiteral("dd/MM/yyyy hh:nn:ss");
};

// A module's information, copied by value.
struct TModuleInfo {
  QString ModuleName;        // the name under which the module was registered
  QString ShortDescription;  // short caption
  QString Description;       // long caption; also what the search matches
  QString Category;          // menu path, levels separated by '\'; empty: no menu entry
  int Group = 0;             // menu group
  QString Version;
  QPointer<QWidget> deskframe;  // the module's main window; empty until the module runs
  QString IconRef;              // icon resource name in the icon library
  QString Rights;               // right names, each followed by ';'
  bool AutoStart = false;
};

using TResultArray = QVariantList;
// Creates and returns the module's main window (which must exist when the callback returns).
using TExecute = std::function<QWidget*(TModuleInstance* module)>;
// Shows the extended module's window for a parameter string and returns it.
using TExtendedExecute = std::function<QWidget*(QObject* owner, TModuleInstance* module,
                                                const TModuleInfo& info, const QString& params)>;
// Opens a lookup window that fills `result` and clears its Running flag when it closes.
using TResearchExecute = std::function<void(QObject* owner, TModuleInstance* module,
                                            TResearchResult* result, const QString& startStr)>;
// A host procedure.
using TProcPointer = std::function<void(TModule* module, QObject* sender)>;
using TThreadedProcedure = std::function<void()>;

// What CreateModule returns; the registry keeps it for the whole run.
class TModuleObject {
 public:
  virtual ~TModuleObject();
};
using TCreateModuleFunc = TModuleObject* (*)();

// Marks a module library's export: VX_MODULE_EXPORT vx::TModuleObject* CreateModule() { ... }
#define VX_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

// ---------------------------------------------------------------------------------------------
// An ordinary module's object (made by its CreateModule, owned by its instance).
class TModule : public TModuleObject {
 public:
  TModule(TExecute execute, const QString& shortDescription, const QString& description,
          const QString& category, int group, const QString& version, const QString& iconRef,
          const QString& rights, bool autoStart, bool hasSearch);

  QString ModuleName() const { return FModuleInfo.ModuleName; }
  void SetModuleName(const QString& name) { FModuleInfo.ModuleName = name; }
  bool HasSearch() const { return FHasSearch; }
  const TModuleInfo& ModuleInfo() const { return FModuleInfo; }
  TModuleInfo& ModuleInfoRef() { return FModuleInfo; }
  TModuleInterface* ModuleInterface() const { return FModuleInterface; }
  TModuleInstance* ModuleInstance() const { return FModuleInstance; }
  void SetModuleInstance(TModuleInstance* instance) { FModuleInstance = instance; }

  // Declares one more right; the name is trimmed only for the checks.
  void AddRightOption(const QString& rightName);
  // Runs the callback and returns the window it made.
  QWidget* ExecModule();
  void RegisterModule(TModuleInterface* registry) { FModuleInterface = registry; }

 private:
  TExecute FExecute;
  bool FHasSearch;
  TModuleInfo FModuleInfo;
  TModuleInterface* FModuleInterface = nullptr;
  TModuleInstance* FModuleInstance = nullptr;
};

// An extended module: shows a window for a parameter string and answers its modal result.
class TExtendedModule : public TModuleObject {
 public:
  TExtendedModule(TExtendedExecute execute, const QString& shortDescription,
                  const QString& description, const QString& iconRef);

  const TModuleInfo& ModuleInfo() const { return FModuleInfo; }
  QString ModuleName() const { return FModuleInfo.ModuleName; }
  void SetModuleName(const QString& name) { FModuleInfo.ModuleName = name; }

  // Calls the callback, keeps the application responsive while its window shows and answers the
  // window's modal result (QDialog::result; 0 when the callback gave no window).
  // `results` is accepted and not used.
  int Execute(QObject* owner, TModuleInstance* module, const QString& params,
              TResultArray* results = nullptr);

 private:
  TExtendedExecute FExecute;
  TModuleInfo FModuleInfo;
};

// The answer of a lookup.
class TResearchResult {
 public:
  explicit TResearchResult(class TResearchModule* module) : FResearchModule(module) {}
  bool Executed() const { return FExecuted; }
  void SetExecuted(bool v) { FExecuted = v; }
  bool Running() const { return FRunning; }
  // The lookup window sets it false when it is done; that also wakes the Research waiting for it.
  void SetRunning(bool v);
  class TResearchModule* ResearchModule() const { return FResearchModule; }

  TResultArray Results;
  int ResultCount = 0;

 private:
  bool FExecuted = false;
  class TResearchModule* FResearchModule;
  bool FRunning = false;
  QEventLoop* FWaiting = nullptr;  // Research's wait, while it runs
  friend class TResearchModule;
};

// A research (lookup) module.
class TResearchModule : public TModuleObject {
 public:
  explicit TResearchModule(TResearchExecute execute);
  ~TResearchModule() override;

  QString ModuleName() const { return FModuleName; }
  void SetModuleName(const QString& name) { FModuleName = name; }
  TResearchResult* ResearchResult() const { return FResearchResult.get(); }
  bool Executed() const { return FResearchResult->Executed(); }

  // Opens the lookup and waits for it to close; true with the chosen values when a choice was made.
  bool Research(QObject* owner, TModuleInstance* module, const QString& startStr, int& resultCount,
                TResultArray& results);

 private:
  TResearchExecute FExecute;
  std::unique_ptr<TResearchResult> FResearchResult;
  QString FModuleName;
};

// ---------------------------------------------------------------------------------------------
// One registered ordinary module.
class TModuleInstance : public QObject {
  Q_OBJECT
 public:
  // Loads the library and calls its CreateModule unless `executable` names an outside program.
  TModuleInstance(TModuleInterface* registry, const QString& moduleName, const QString& executable);
  ~TModuleInstance() override;

  QString ModuleName() const { return FModuleName; }
  const TModuleInfo& ModuleInfo() const { return FModuleInfo; }
  TModuleInfo& ModuleInfoRef() { return FModuleInfo; }
  QString ShortDescription() const { return FModuleInfo.ShortDescription; }
  QString Description() const { return FModuleInfo.Description; }
  QString Category() const { return FModuleInfo.Category; }
  int Group() const { return FModuleInfo.Group; }
  QString Version() const { return FModuleInfo.Version; }
  QString IconRef() const { return FModuleInfo.IconRef; }
  QWidget* deskframe() const { return FModuleInfo.deskframe.data(); }
  TModuleInterface* ModuleInterface() const { return FModuleInterface; }
  TModule* Module() const { return FModule.get(); }
  QString Executable() const { return FExecutable; }

  QAction* MenuItem() const { return FMenuItem; }
  void SetMenuItem(QAction* item) { FMenuItem = item; }
  // false without a logged-in user; else whether the user may see the module.
  bool Visible() const { return GetVisible(); }
  void SetVisible(bool v) { FVisible = v; }
  bool Running() const { return FRunning; }
  bool Activated() const { return FActivated; }
  void SetActivated(bool value);
  TSearchInstance* SearchInstance() const { return FSearchInstance.get(); }
  int IconID() const { return FIconID; }
  void SetIconID(int id) { FIconID = id; }
  QString Param1() const { return FParam1; }
  QString Param2() const { return FParam2; }
  void SetParam1(const QString& v) { FParam1 = v; }
  void SetParam2(const QString& v) { FParam2 = v; }
  // The declared right names, in declaration order.
  QStringList RightList() const { return FRightList; }

  int ID() const;
  bool IsMainModule() const { return ID() == 0; }

  void Execute(const QString& param1 = QString(), const QString& param2 = QString());
  void ExecuteModal(QObject* owner, const QString& param1 = QString(),
                    const QString& param2 = QString());
  void ExecuteModule();
  // Asks the main module's window for a window-bar button for this module (message 32025).
  void AddToolButtom();
  // The base window calls this when it is destroyed; only the module's main window counts.
  void FormDestroy(QObject* form);
  bool GetRight(const QString& rightName) const;
  bool RightExist(const QString& rightName) const;
  bool GetVisible() const;
  void GetModuleInfo();
  void RegisterRights(const QString& rights);
  void RegisterSearchQuery();

 private:
  void RegisterModule();
  // Keeps the parameters; runs a library module here (true) or leaves a program module to the caller.
  bool RunInProcess(const QString& param1, const QString& param2);

  void* FHModule = nullptr;
  QString FModuleName;
  TModuleInfo FModuleInfo;
  TModuleInterface* FModuleInterface;
  std::unique_ptr<TModule> FModule;
  QObject* FWindowAddress = nullptr;  // the main window, also while it is being destroyed
  QString FExecutable;
  QAction* FMenuItem = nullptr;
  bool FVisible = true;
  QStringList FRightList;
  bool FRunning = false;
  bool FActivated = false;
  std::unique_ptr<TSearchInstance> FSearchInstance;
  int FIconID = -1;
  QString FParam1;
  QString FParam2;
};

struct TProc {
  TProcPointer FProc;
  QString Name;
};

// A named, typed parameter of the search queries (for example "CodEmpresa").
struct TParam {
  QString Name;
  QMetaType::Type DataType = QMetaType::UnknownType;
  QVariant Value;
};

// One report definition of the catalogue (Reports/*.zqd beside the program).
struct TReportRec {
  QString RepType;       // Tipo, "R" when missing
  QString Name;          // NomeRel
  QString Description;   // DescricaoRel
  QString Tree;          // ArvoreRel without leading, trailing and doubled "\"
  QString FileName;      // full path of the definition
  QString TemplateFile;  // NomeArquivo
  QString Author;
  QString AuthorRev;
  QDateTime DateMod;     // Data, today when missing
  bool Favorite = false; // the user's FavoritesReports holds FileName (at the first build)
  QString CommandFile;   // file name without folder
  bool Visible = false;  // GetReportVisible(Name)
};

// ---------------------------------------------------------------------------------------------
class TModuleInterface : public QObject {
  Q_OBJECT
 public:
  // Makes the program folder (the folder of the running program, or `programFolder` when given)
  // the current folder and loads the libraries Shared and VXDataConn from it when they are there.
  explicit TModuleInterface(const QString& programFolder = QString());
  ~TModuleInterface() override;

  // The registry of this process (the last one created), or nullptr.
  static TModuleInterface* Instance();
  // ".so": the module library extension shown in the registry's messages.
  static QString LibraryExtension();

  QString ProgramFolder() const { return FProgramFolder; }
  QString PackagesFolder() const;

  // Registration.
  void RegisterModule(const QString& moduleName);
  void RegisterExtendedModule(const QString& moduleName);
  void RegisterResearchModule(const QString& researchModuleName);
  void RegisterExternalModule(const QString& shortDescription, const QString& description,
                              const QString& category, const QString& executable,
                              const QString& iconRef);
  void ExecuteMainModule();

  // Registrations that may wait until the first window is on screen (the log-in window shows
  // before the other modules are loaded). A missing library is still reported here, at once; the
  // registration itself runs, in the order given, from LoadNextDeferred or LoadDeferred.
  void RegisterModuleLater(const QString& moduleName);
  void RegisterExtendedModuleLater(const QString& moduleName);
  void RegisterResearchModuleLater(const QString& researchModuleName);
  // Runs the next waiting registration; false when none is left or one has failed (the failure is
  // kept for LoadDeferred). Never raises: meant for the event loop.
  bool LoadNextDeferred();
  // Runs every waiting registration; raises the first failure, also one met by LoadNextDeferred.
  void LoadDeferred();
  bool HasDeferred() const { return !FDeferred.empty() || !FDeferredError.isEmpty(); }

  // Look-ups by name: case-insensitive, the last match wins, nullptr when none.
  TModuleInstance* ModuleByName(const QString& name) const;
  TExtendedModule* ExtendedModuleByName(const QString& name) const;
  TResearchModule* ResearchByName(const QString& name) const;
  TProc* ProcByName(const QString& name) const;
  TParam* ParamByName(const QString& name) const;

  TModuleInstance* Modules(int i) const { return FModules.at(i).get(); }
  int CountModules() const { return int(FModules.size()); }
  int GetCountActiveModules() const;
  TModuleInstance* GetMainModule() const { return FModules.empty() ? nullptr : FModules[0].get(); }
  TExtendedModule* ExtendedModules(int i) const { return FExtendedModules.at(i).get(); }
  int CountExtendedModules() const { return int(FExtendedModules.size()); }
  TResearchModule* ResearchModules(int i) const { return FResearchModules.at(i).get(); }
  int CountResearchModules() const { return int(FResearchModules.size()); }
  TProc* Procs(int i) const { return FProcs.at(i).get(); }
  int CountProcs() const { return int(FProcs.size()); }
  TParam* Params(int i) const { return FParams.at(i).get(); }
  int CountParams() const { return int(FParams.size()); }

  // Add the object unless the list holds it already (the registry takes ownership); its index.
  int AddModule(TModuleInstance* instance);
  int AddExtendedModule(TExtendedModule* module);
  int AddResearchModule(TResearchModule* module);
  int IndexOfModule(const TModuleInstance* instance) const;

  // Host procedures.
  void RegisterProc(const QString& name, TProcPointer proc);
  void ExecuteProc(const QString& name, TModule* module, QObject* sender);
  // Runs `proc` in a worker thread; shows `waitForm` modally when the work takes longer than
  // WaitFormDelayMs (a second), and closes it when the work ends. An error raised by the work is
  // shown (or handed to OnProcError) once the wait window has closed; answers false in that case.
  bool ExecuteProcEx(TThreadedProcedure proc, QDialog* waitForm);
  int WaitFormDelayMs = 1000;
  // Receives the message of an error raised by ExecuteProcEx's work; unset: a message box "Erro".
  std::function<void(const QString&)> OnProcError;

  // Parameters.
  void AddParam(const QString& name, QMetaType::Type dataType, const QVariant& value);
  void ClearParams();

  // Product identity.
  QString SystemName() const { return FSystemName; }
  void SetSystemName(const QString& v) { FSystemName = v; }
  QString SubSystemName() const { return FSubSystemName; }
  void SetSubSystemName(const QString& v) { FSubSystemName = v; }
  QString SysSlogan() const { return FSysSlogan; }
  void SetSysSlogan(const QString& v) { FSysSlogan = v; }
  int MajorVersion() const { return FMajorVersion; }
  void SetMajorVersion(int v) { FMajorVersion = v; }
  int MinorVersion() const { return FMinorVersion; }
  void SetMinorVersion(int v) { FMinorVersion = v; }
  int BuildVersion() const { return FBuildVersion; }
  void SetBuildVersion(int v) { FBuildVersion = v; }

  // User and company: the registry owns them once given; SetUser(nullptr) at logout frees them.
  TUser* User() const { return FUser.get(); }
  void SetUser(std::unique_ptr<TUser> user);
  TCompany* Company() const { return FCompany.get(); }
  void SetCompany(std::unique_ptr<TCompany> company);

  const TDisplayFormats& DisplayFormats() const { return FDisplayFormats; }
  void SetDisplayFormats(const TDisplayFormats& formats) { FDisplayFormats = formats; }

  // The one database connection (not owned) and whether the server is this machine.
  QSqlDatabase DBConnection() const { return FDBConnection; }
  void SetDBConnection(const QSqlDatabase& db) { FDBConnection = db; }
  bool DBLocal() const { return FDBLocal; }
  void SetDBLocal(bool v) { FDBLocal = v; }
  bool Started() const { return FStarted; }
  void SetStarted(bool v) { FStarted = v; }

  // ---- global search (see vx/Search.h). Everything here runs in the main thread; the queries run
  // in a worker thread on a database connection of its own, and their results reach the lists
  // below through the main thread's event loop. Results of a search that is no longer the current
  // one are dropped.
  int SearchID() const { return FSearchID; }
  QString SearchTerms() const { return FSearchTerms; }
  // Starts a search of `text` (nothing for blank text): a new search number, OnStartSearch, and
  // the worker, which first empties the result lists.
  void Search(const QString& text);
  // New search number, no terms, the running worker told to stop, results freed, OnSearchCleaned.
  void ClearSearch();
  // True from Search until its worker has ended or was superseded.
  bool Searching() const { return FSearching; }
  int CountSearchResults() const { return int(FSearchResults.size()); }
  TSearchResult* SearchResult(int i) const { return FSearchResults.at(size_t(i)).get(); }
  int CountSearchResultGroups() const { return int(FSearchResultGroups.size()); }
  TSearchResultGroup* SearchResultGroups(int i) const { return FSearchResultGroups.at(size_t(i)).get(); }
  // Appends the result unless the list holds it (the registry takes it over), sets its Id, puts
  // it in its group, then raises OnSearchFindResult.
  void AddSearchResult(TSearchResult* result);
  // The group of the result: found by search number and module, or appended.
  void AddSearchResultGroup(TSearchResult* result);
  std::function<void(int searchId)> OnStartSearch;
  std::function<void(int searchId)> OnEndSearch;
  std::function<void(TSearchResult* result)> OnSearchFindResult;
  std::function<void()> OnSearchCleaned;

  // ---- report catalogue
  // Builds the catalogue at the first call and brings SYS_REPORTS and SYS_MODULES in step with the
  // database's version (errors of those statements reach the caller); later calls only recompute
  // each report's visibility.
  void GetReports();
  // True without a user and for a super user; else whether VisibleReports holds the name in capitals.
  bool GetReportVisible(const QString& report) const;
  std::vector<TReportRec> Reports;

  // Handles of the image library picbank and the icon library glyphbank (nullptr when missing).
  void* HImgDLL = nullptr;
  void* HIcoDLL = nullptr;

  // Loads a module library by absolute path and finds its CreateModule; raises the registry's
  // messages. The handle is kept until the process ends.
  TModuleObject* LoadModuleObject(const QString& moduleName, void** handle = nullptr);

 private:
  friend class detail::SearchEngine;
  void DeliverSearchPost(detail::SearchPost& post);
  void FreeSearchResults();
  void SyncReportTables();

  int FSearchID = 0;
  QString FSearchTerms;
  bool FSearching = false;
  std::vector<std::unique_ptr<TSearchResult>> FSearchResults;
  std::vector<std::unique_ptr<TSearchResultGroup>> FSearchResultGroups;
  std::unique_ptr<detail::SearchEngine> FSearchEngine;
  std::vector<std::unique_ptr<TModuleInstance>> FModules;
  std::vector<std::unique_ptr<TExtendedModule>> FExtendedModules;
  std::vector<std::unique_ptr<TResearchModule>> FResearchModules;
  std::vector<std::unique_ptr<TProc>> FProcs;
  std::vector<std::unique_ptr<TParam>> FParams;
  void Defer(const QString& moduleName, void (TModuleInterface::*registration)(const QString&));
  std::vector<std::pair<QString, void (TModuleInterface::*)(const QString&)>> FDeferred;
  QString FDeferredError;
  QString FProgramFolder;
  QString FSystemName;
  QString FSubSystemName;
  int FMajorVersion = 0;
  int FMinorVersion = 0;
  int FBuildVersion = 0;
  QString FSysSlogan;
  std::unique_ptr<TUser> FUser;
  std::unique_ptr<TCompany> FCompany;
  TDisplayFormats FDisplayFormats;
  bool FCanShowForm = false;
  QSqlDatabase FDBConnection;
  bool FDBLocal = false;
  bool FStarted = false;
};

// True once the application was asked to quit (the waiting loops of the registry stop then).
bool ApplicationTerminating();
// Marks the application as ending (the host on a termination signal): windows close without their
// questions and waiting loops stop, before the event loops are left.
void SetApplicationTerminating();

}  // namespace vx
