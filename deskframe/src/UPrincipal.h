#pragma once
// The main window "Pelruk - OS": the multiple-document area every module window opens in, the
// menu built from the modules' categories, the user's tool bar, the window bar with one button
// per open module window and the search box, and the welcome area with the company.
// It connects to the database, checks the version and runs the login when it is created.
#include "UDM_deskframe.h"

#include "vx/ModuleInterface.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QToolBar;
class QWidget;

namespace deskframe {

class TFrmPrincipal : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFrmPrincipal(vx::TModuleInstance* module);
  ~TFrmPrincipal() override;

  // Connection, version check and login; false (the window is not to be shown) after a fatal
  // error or an abandoned login.
  bool FormCreate();

  bool Login();
  // The data module: connects and checks the database's version the first time (throws when the
  // database cannot be used).
  TDM_deskframe* Database();
  void LogoutClick();
  void SairClick();
  // "Ajuda": the help topics and the about box.
  void AjudaClick();
  void SobreClick();
  static QString HelpText();
  void SaveUserConfigs();
  void SaveButtonList();
  void CreateDefaultToolBar();
  void CreateMenus();
  void CreateImgLst();
  void CreateToolBar();
  void LoadStyles();
  void LoadWindowState();
  void SaveWindowState();
  void SetUserLabel(const QString& name);
  void MenuClick(int moduleId);
  int GetIconID(const QString& formClass) const { return FIconList.indexOf(formClass); }
  int AddIcon(const QString& formClass, const QIcon& icon);
  int GetChildInfo(int moduleId);

  // ---- search bar
  int GetMaxResults() const;
  int GetMaxGroups() const;
  void SelectResult(int tag);
  void ExecuteSelectedResult();
  void ClearResults();
  void PnPesquisandoClick();

  // The logged-in user's tool-bar list (the user's own list object).
  QStringList& ButtonList();
  QList<QIcon> Imgs32, Imgs16;
  TDM_deskframe* DM() const { return FDM; }
  QMdiArea* MdiArea() const { return FMdi; }
  QString LayoutFile() const;

  // Widgets named as the window's parts (tests and the dialogs reach them by name too).
  QToolBar* TBBotoes = nullptr;
  QToolBar* TBJanelas = nullptr;
  QMenu* MnJanelas = nullptr;
  QMenu* MnAjuda = nullptr;
  QWidget* PnSearchBar = nullptr;
  QLineEdit* EdtPesquisa = nullptr;
  QFrame* PnPesquisa = nullptr;
  QFrame* PnPesquisando = nullptr;
  QLabel* ImgPesq = nullptr;
  QLabel* LbPesq = nullptr;
  QFrame* PnInfos = nullptr;
  QFrame* PnLogo = nullptr;
  QWidget* PnUser = nullptr;
  QLabel* LbUser = nullptr;
  QLabel* ImgUser = nullptr;
  QLabel *LbHoje = nullptr, *LbEmpresa = nullptr, *LbNomeSistema = nullptr, *LbSlogan = nullptr,
         *ImgIco = nullptr;
  QTimer TmPesquisa, TmResults, TmClearSearch;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  // "Você tem certeza que deseja sair?", after naming the records being edited that would be lost.
  QString ExitQuestion();
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void BuildWindow();
  void BuildSearchBar();
  void AddButtonToToolBar(int moduleId);
  void ChildActivated();
  void Ativa();
  void PlaceInfoPanels();
  void ArrangeWindows(int how);

  // search bar
  void EdtPesquisaEnter();
  // Ctrl+F, also from inside a module window (the base windows call it by name): the cursor goes
  // into the emptied search box.
  Q_INVOKABLE void FocusSearchBar();
  void EdtPesquisaExit();
  void EdtPesquisaChange();
  bool EdtPesquisaKeyDown(int key);
  void TmPesquisaTimer();
  void TmResultsTimer();
  void TmClearSearchTimer();
  void StartSearch(int searchId);
  void SearchFindResult(vx::TSearchResult* result);
  void EndSearch(int searchId);
  void SearchCleaned();
  bool SearchEvent(QObject* watched, QEvent* e);
  void SetIdleLook();
  void SetBottomLine(bool searching, const QString& text, bool link);
  void PlaceResultPanel();
  void FreeRows();
  QWidget* AddHeader(vx::TSearchResultGroup* group);
  QWidget* AddRow(vx::TSearchResult* result);

  vx::TModuleInstance* FModule;
  vx::TModuleInterface* FRegistry;
  TDM_deskframe* FDM = nullptr;
  QMdiArea* FMdi = nullptr;
  QStringList FIconList;
  QList<QWidget*> FListResults;
  QList<QWidget*> FListGroups;
  int FSearchCount = 0;
  int FGroupsListed = 0;
  int FSearchID = -1;
  int FSelectedResult = -2;
  int FSelectedResultID = -1;
  bool FIdle = true;
  bool FLinkLine = false;
  bool FSearchRunning = false;
  bool FClosingAsked = false;
  bool FLoggedOut = false;
};

}  // namespace deskframe
