#include "UPrincipal.h"

#include "ULogin.h"
#include "UPersonalizaBarra.h"
#include "USelEmpresa.h"

#include "pk/data/connection.h"
#include "pk/dataconn/DMConnection.h"
#include "pk/dataconn/connutils.h"
#include "pk/ini.h"
#include "shared/Funcoes.h"
#include "shared/UFrmBase.h"
#include "shared/UserLayout.h"
#include "vx/ReportRights.h"
#include "vx/User.h"
#include "vx/messages.h"
#include "vx/resources.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

namespace deskframe {

namespace {

constexpr int kTagBuilt = -2;
constexpr int kTagLogout = -3;
constexpr int kTagSair = -4;

// The one database connection of the system: the connection data module, created at the first
// login and kept until the application ends. When the server refuses the database login stored in
// Config.ini, the database login dialog asks for another one and stores it.
QSqlDatabase ConnectDatabase(vx::TModuleInterface* reg) {
  using namespace pk::dataconn;
  if (!DMConnection) {
    const QString folder = reg->ProgramFolder();
    try {
      DMConnection = new TDMConnection(folder);
    } catch (const pk::data::DataError& e) {
      if (!e.loginRefused()) throw;
      LoadedConnection c = loadConnection(folder);
      TFDConnection probe(QStringLiteral("DBLoginCheck"));
      if (!TryLogin(probe, c.params.host, c.params.database, c.params.user, c.params.password, c.params.role, false,
                    false, folder))
        throw std::runtime_error("O banco de dados recusou o usuário e a senha informados.");
      DMConnection = new TDMConnection(folder);
    }
  }
  // The connection lives until the application ends. Every handle of it goes before it is closed
  // and removed: the windows that closed with the application (and their data modules) are freed
  // first, then the registry that uses it lets its own go.
  static QPointer<vx::TModuleInterface> user;
  user = reg;
  static const QMetaObject::Connection releasedAtTheEnd = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (user) user->SetDBConnection(QSqlDatabase());
    delete DMConnection;
    DMConnection = nullptr;
  });
  reg->SetDBConnection(DMConnection->FDConnection1.Database());
  reg->SetDBLocal(DMConnection->FDConnection1.Tag == 1);
  return DMConnection->FDConnection1.Database();
}

// Ends the application once its event loop runs (before it runs, nothing is left to show).
void Terminate() { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }

QString literal(QString text) { return text.replace(u'&', QStringLiteral("&&")); }

QAction* findChildAction(const QList<QAction*>& actions, const QString& caption) {
  QAction* found = nullptr;
  for (QAction* a : actions)
    if (a->menu() && a->text() == caption) found = a;  // the last match wins
  return found;
}

}  // namespace

TFrmPrincipal::TFrmPrincipal(vx::TModuleInstance* module)
    : FModule(module), FRegistry(module->ModuleInterface()) {
  setObjectName(QStringLiteral("FrmPrincipal"));
  setAttribute(Qt::WA_DeleteOnClose);
  BuildWindow();
}

TFrmPrincipal::~TFrmPrincipal() {
  // The registry outlives this window: its events must not call into it any more.
  if (FRegistry) {
    FRegistry->OnStartSearch = nullptr;
    FRegistry->OnEndSearch = nullptr;
    FRegistry->OnSearchFindResult = nullptr;
    FRegistry->OnSearchCleaned = nullptr;
    if (vx::TUser* u = FRegistry->User()) u->OnSaveButtonList = nullptr;
  }
}

QStringList& TFrmPrincipal::ButtonList() {
  static QStringList none;
  vx::TUser* u = FRegistry->User();
  return u ? u->ButtonList : none;
}

QString TFrmPrincipal::LayoutFile() const {
  return shared::UserLayoutFile(FRegistry->ProgramFolder(), FRegistry->User() ? FRegistry->User()->Id() : 0);
}

void TFrmPrincipal::BuildWindow() {
  setMinimumSize(750, 550);
  setStyleSheet(QStringLiteral("QMainWindow#FrmPrincipal { background: white; }"));

  // Menu bar with the user panel in its right corner (never over a menu).
  MnJanelas = new QMenu(QStringLiteral("Janela"), this);
  MnJanelas->setObjectName(QStringLiteral("MnJanelas"));
  MnAjuda = new QMenu(QStringLiteral("Ajuda"), this);
  MnAjuda->setObjectName(QStringLiteral("MnAjuda"));
  MnJanelas->addAction(QStringLiteral("Barra de Ferramentas..."), this, [this] {
    TFrmPersonalizaBarra dlg(this);
    dlg.exec();
  });
  MnJanelas->addSeparator();
  MnJanelas->addAction(QStringLiteral("Fechar Todas Janelas..."), this, [this] { ArrangeWindows(0); });
  MnJanelas->addSeparator();
  MnJanelas->addAction(QStringLiteral("Cascata..."), this, [this] { ArrangeWindows(1); });
  MnJanelas->addAction(QStringLiteral("Horizontal..."), this, [this] { ArrangeWindows(2); });
  MnJanelas->addAction(QStringLiteral("Vertical..."), this, [this] { ArrangeWindows(3); });
  MnJanelas->addAction(QStringLiteral("Organizar..."), this, [this] { ArrangeWindows(4); });
  MnJanelas->addSeparator();
  MnJanelas->addAction(QStringLiteral("Minimizar Todas..."), this, [this] { ArrangeWindows(5); });
  MnJanelas->addAction(QStringLiteral("Restaurar Todas..."), this, [this] { ArrangeWindows(6); });
  MnJanelas->addSeparator();
  MnAjuda->addAction(QStringLiteral("Tópicos de Ajuda..."), this, [this] { AjudaClick(); });
  MnAjuda->addAction(QStringLiteral("Sobre..."), this, [this] { SobreClick(); });
  menuBar()->setObjectName(QStringLiteral("MenuTop"));
  menuBar()->addMenu(MnJanelas);
  menuBar()->addMenu(MnAjuda);

  PnUser = new QWidget(menuBar());
  PnUser->setObjectName(QStringLiteral("PnUser"));
  PnUser->setFocusPolicy(Qt::StrongFocus);  // the search box leaves its focus here
  auto* userLayout = new QHBoxLayout(PnUser);
  userLayout->setContentsMargins(6, 0, 6, 0);
  userLayout->setSpacing(3);
  LbUser = new QLabel(PnUser);
  LbUser->setObjectName(QStringLiteral("LbUser"));
  LbUser->setTextFormat(Qt::PlainText);
  LbUser->setCursor(Qt::PointingHandCursor);
  ImgUser = new QLabel(PnUser);
  ImgUser->setObjectName(QStringLiteral("ImgUser"));
  ImgUser->setCursor(Qt::PointingHandCursor);
  ImgUser->setToolTip(QStringLiteral("Logout"));
  userLayout->addWidget(LbUser);
  userLayout->addWidget(ImgUser);
  LbUser->installEventFilter(this);
  ImgUser->installEventFilter(this);
  menuBar()->setCornerWidget(PnUser, Qt::TopRightCorner);

  TBBotoes = addToolBar(QStringLiteral("Botões"));
  TBBotoes->setObjectName(QStringLiteral("TBBotoes"));
  TBBotoes->setMovable(false);
  TBBotoes->setFloatable(false);
  TBBotoes->setIconSize(QSize(32, 32));
  TBBotoes->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  TBBotoes->setContextMenuPolicy(Qt::PreventContextMenu);
  TBBotoes->setStyleSheet(QStringLiteral(
      "QToolBar#TBBotoes { border: none; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, "
      "stop:1 #e4e4e4); } QToolBar#TBBotoes QToolButton { min-width: 75px; }"));

  TBJanelas = new QToolBar(QStringLiteral("Janelas"), this);
  TBJanelas->setObjectName(QStringLiteral("TBJanelas"));
  TBJanelas->setMovable(false);
  TBJanelas->setFloatable(false);
  TBJanelas->setIconSize(QSize(16, 16));
  TBJanelas->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  TBJanelas->setContextMenuPolicy(Qt::PreventContextMenu);
  addToolBar(Qt::BottomToolBarArea, TBJanelas);

  FMdi = new QMdiArea(this);
  FMdi->setObjectName(QStringLiteral("MDIClient"));
  // The area never shows scroll bars.
  FMdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FMdi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FMdi->setBackground(Qt::white);
  setCentralWidget(FMdi);
  FMdi->viewport()->installEventFilter(this);

  // Welcome area and logo on the empty area, under every module window.
  PnInfos = new QFrame(FMdi->viewport());
  PnInfos->setObjectName(QStringLiteral("PnInfos"));
  PnInfos->setAttribute(Qt::WA_TransparentForMouseEvents);
  PnInfos->setStyleSheet(QStringLiteral("QFrame#PnInfos { background: rgb(0, 65, 130); } QLabel { color: white; }"));
  PnInfos->setFixedHeight(96);
  ImgIco = new QLabel(PnInfos);
  ImgIco->setObjectName(QStringLiteral("ImgIco"));
  ImgIco->setGeometry(56, 16, 64, 64);
  auto infoLabel = [this](const char* name, const QRect& r, const QString& font) {
    auto* l = new QLabel(PnInfos);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(r);
    l->setStyleSheet(QStringLiteral("font: %1;").arg(font));
    return l;
  };
  LbNomeSistema = infoLabel("LbNomeSistema", QRect(136, 12, 460, 26), QStringLiteral("bold 15pt 'Verdana'"));
  LbSlogan = infoLabel("LbSlogan", QRect(136, 40, 460, 18), QStringLiteral("10pt 'Verdana'"));
  LbEmpresa = infoLabel("LbEmpresa", QRect(136, 62, 460, 18), QStringLiteral("bold 9pt 'Verdana'"));
  LbHoje = infoLabel("LbHoje", QRect(0, 62, 0, 18), QStringLiteral("9pt 'Verdana'"));
  LbHoje->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PnLogo = new QFrame(FMdi->viewport());
  PnLogo->setObjectName(QStringLiteral("PnLogo"));
  PnLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
  PnLogo->setFixedSize(180, 48);
  auto* logo = new QLabel(QStringLiteral("Pelruk"), PnLogo);
  logo->setGeometry(0, 0, 180, 48);
  logo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  logo->setStyleSheet(QStringLiteral("color: rgb(200, 210, 222); font: bold 28pt 'Verdana';"));
  PnInfos->lower();
  PnLogo->lower();

  BuildSearchBar();

  auto* find = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), this);
  find->setContext(Qt::WindowShortcut);
  connect(find, &QShortcut::activated, this, [this] { FocusSearchBar(); });
}

void TFrmPrincipal::FocusSearchBar() {
  activateWindow();
  EdtPesquisa->setFocus(Qt::ShortcutFocusReason);
  EdtPesquisaEnter();
}

bool TFrmPrincipal::FormCreate() {
  try {
    FRegistry->ExecuteProc(QStringLiteral("CreateBorderComp"), FModule->Module(), this);
    FRegistry->OnStartSearch = [this](int id) { StartSearch(id); };
    FRegistry->OnEndSearch = [this](int id) { EndSearch(id); };
    FRegistry->OnSearchFindResult = [this](vx::TSearchResult* r) { SearchFindResult(r); };
    FRegistry->OnSearchCleaned = [this] { SearchCleaned(); };
    FSearchID = -1;
    FSelectedResult = -2;
    // The log-in window comes first; the engine loads meanwhile and the database is connected then.
    try {
      pk::data::warmUpEmbeddedEngine(pk::dataconn::loadConnection(FRegistry->ProgramFolder()).params);
    } catch (const std::exception&) {
      // Config.ini cannot be read: the connection meets it again and reports it.
    }
    if (!Login()) {
      Terminate();
      return false;
    }
    EdtPesquisaExit();
    return true;
  } catch (const std::exception& e) {
    shared::MessageBox(this, QString::fromUtf8(e.what()), QStringLiteral("Erro Fatal"), shared::TMsgIcon::Error);
    Terminate();
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Login and logout

TDM_deskframe* TFrmPrincipal::Database() {
  if (FDM) return FDM;
  QSqlDatabase db = ConnectDatabase(FRegistry);
  auto dm = std::make_unique<TDM_deskframe>(this, FRegistry, db);
  dm->PegaVersaoArq();
  FDM = dm.release();
  return FDM;
}

bool TFrmPrincipal::Login() {
  int result = 0;
  int userId = 0;
  {
    TFrmLogin dlg(this, [this] { return Database(); });
    result = dlg.exec();
    userId = dlg.LoggedUserId();
    if (dlg.LimitExceeded() || dlg.Fatal()) return false;
  }
  if (result != 1 && result != 5) return false;
  // The other modules load while the log-in window waits for the user; what is left loads now,
  // before the menus are built from them.
  FRegistry->LoadDeferred();

  FRegistry->SetStarted(true);
  FRegistry->SetUser(std::make_unique<vx::TUser>(FRegistry));
  vx::TUser* user = FRegistry->User();
  if (result == 5) {
    user->SetId(-1);
    user->SetCompanyId(-1);
    user->SetSystemAccount(true);
    user->SetSuperUser(true);
  } else {
    const TLoggedUser u = FDM->LoadUser(userId);
    user->SetId(u.Id);
    user->SetCompanyId(u.CompanyId);
    user->SetEmployerId(u.EmployerId);
    user->SetSystemAccount(false);
    user->SetName(u.Name);
    user->SetUsername(u.Username);
    user->ButtonList = u.Buttons;
    // Replaced whole, whatever stands there: in a folder every user writes, a pipe would hold the
    // log-in for ever and a link would have the layout written over someone else's file. A layout
    // that cannot be written leaves the windows at their designed sizes.
    shared::ReplaceUserLayout(LayoutFile(), u.WindowConfig);
    user->FavoritesReports = u.Favorites;
    // The reports this user may see: the checked report rights of his row.
    user->VisibleReports = vx::VisibleReportsFromRights(u.ReportRights, u.Check, FRegistry->SubSystemName());
    pk::data::DataSet& mods = FDM->LoadRights(u);
    user->SetSuperUser(!u.Rights.isEmpty() && u.Rights.at(0) != 0);
    const QString sub = FRegistry->SubSystemName();
    const int fSystem = mods.fieldIndex(QStringLiteral("System")), fName = mods.fieldIndex(QStringLiteral("Name")),
              fOthers = mods.fieldIndex(QStringLiteral("Others"));
    const int n = mods.recordCount();
    for (int row = 0; row < n; ++row) {
      if (mods.valueAt(row, fSystem).toString() != sub) continue;
      const QString module = mods.valueAt(row, fName).toString();
      for (const char* right : {"Read", "New", "Edit", "Delete"})
        if (mods.valueAt(row, mods.fieldIndex(QString::fromLatin1(right))).toBool())
          user->GrantRight(module, QString::fromLatin1(right));
      const QString others = mods.valueAt(row, fOthers).toString();
      if (others.trimmed().isEmpty()) continue;
      for (const QString& line : QString(others).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n'))
        if (!line.isEmpty()) user->GrantRight(module, line);
    }
  }
  FRegistry->GetReports();
  SetUserLabel(user->Name());

  // The working company: a user bound to none chooses among several.
  const std::vector<TCompanyRow> companies = FDM->Companies();
  TCompanyRow chosen;
  if (!companies.empty()) chosen = companies.front();
  if (user->CompanyId() == -1) {
    if (companies.size() > 1) {
      TFrmSelEmpresa dlg(nullptr, FDM->Connection());
      dlg.exec();
      for (const TCompanyRow& c : companies)
        if (c.Id == dlg.SelectedCompany()) chosen = c;
    }
  } else {
    for (const TCompanyRow& c : companies)
      if (c.Id == user->CompanyId()) chosen = c;
  }
  auto company = std::make_unique<vx::TCompany>();
  company->Id = chosen.Id;
  company->Name = chosen.Name;
  company->FancyName = chosen.FancyName;
  FRegistry->SetCompany(std::move(company));
  FRegistry->AddParam(QStringLiteral("CodEmpresa"), QMetaType::Int, chosen.Id);

  CreateMenus();
  user->OnSaveButtonList = [this] { SaveButtonList(); };
  CreateImgLst();
  CreateToolBar();
  LoadStyles();
  LoadWindowState();
  return true;
}

void TFrmPrincipal::LogoutClick() {
  if (!FMdi->subWindowList().isEmpty()) {
    shared::MessageBox(this, QStringLiteral("Você deve fechar todas as janelas antes de efetuar o logoff."),
                       QGuiApplication::applicationDisplayName(), shared::TMsgIcon::Error);
    return;
  }
  if (!shared::Confirm(this, QStringLiteral("Você tem certeza que deseja efetuar o logout?"))) return;
  try {
    if (FRegistry->User()) {
      SaveWindowState();
      SaveUserConfigs();
      FRegistry->User()->OnSaveButtonList = nullptr;
      FRegistry->SetUser(nullptr);
      FRegistry->ClearParams();
    }
    if (FRegistry->Company()) FRegistry->SetCompany(nullptr);
    hide();
    QCoreApplication::processEvents();
    if (Login()) {
      show();
      vx::PostMessage(this, vx::WM_ACTIVATEPRINCIPAL);
    } else {
      FLoggedOut = true;
      Terminate();
    }
  } catch (const std::exception& e) {
    shared::MessageBox(this, QString::fromUtf8(e.what()), QStringLiteral("Erro Fatal"), shared::TMsgIcon::Error);
    FLoggedOut = true;
    Terminate();
  }
}

void TFrmPrincipal::SaveUserConfigs() {
  vx::TUser* user = FRegistry->User();
  if (!user || user->SystemAccount()) return;
  // A layout file that cannot be read whole as the user's own leaves the database's copy as it is.
  FDM->SaveUserConfigs(user->Id(), user->FavoritesReports, shared::UserLayoutText(LayoutFile()));
}

void TFrmPrincipal::SaveButtonList() {
  vx::TUser* user = FRegistry->User();
  if (!user || user->SystemAccount()) return;
  FDM->SaveButtonList(user->Id(), user->ButtonList);
}

void TFrmPrincipal::CreateDefaultToolBar() {
  ButtonList().clear();
  SaveButtonList();
  CreateToolBar();
}

// ---------------------------------------------------------------------------------------------
// Menus and tool bar

void TFrmPrincipal::CreateMenus() {
  QMenuBar* bar = menuBar();
  for (QAction* a : bar->actions())
    if (a->data().toInt() == kTagBuilt) {
      bar->removeAction(a);
      if (QMenu* m = a->menu()) m->deleteLater();
    }

  // Adds a path of menu levels ("Cadastros\Clientes" or "Arquivo\-"); answers the last item.
  auto addPath = [this, bar](const QString& path) -> QAction* {
    const QStringList levels = path.split(u'\\');
    QMenu* parent = nullptr;
    for (int i = 0; i < levels.size() - 1; ++i) {
      const QString caption = literal(levels[i]);
      QAction* found = findChildAction(parent ? parent->actions() : bar->actions(), caption);
      if (!found) {
        auto* menu = new QMenu(caption, parent ? static_cast<QWidget*>(parent) : static_cast<QWidget*>(this));
        found = parent ? parent->addMenu(menu) : bar->addMenu(menu);
        found->setData(kTagBuilt);
      }
      parent = found->menu();
    }
    const QString last = levels.last();
    if (!parent) return nullptr;
    if (last == u"-") {
      QAction* sep = parent->addSeparator();
      sep->setData(kTagBuilt);
      return sep;
    }
    QAction* item = parent->addAction(literal(last));
    return item;
  };
  auto addCommand = [&](const QString& path, int tag, void (TFrmPrincipal::*slot)()) {
    QAction* a = addPath(path);
    a->setData(tag);
    connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
  };

  bool fileModule = false;
  for (int i = 0; i < FRegistry->CountModules(); ++i) {
    vx::TModuleInstance* m = FRegistry->Modules(i);
    if (!m->Category().isEmpty() && m->Visible() && m->Category().split(u'\\').first() == u"Arquivo") fileModule = true;
  }
  if (!fileModule) {
    addCommand(QStringLiteral("Arquivo\\Logout..."), kTagLogout, &TFrmPrincipal::LogoutClick);
    addCommand(QStringLiteral("Arquivo\\Sair..."), kTagSair, &TFrmPrincipal::SairClick);
  }
  bool havePrevious = false;
  int previousGroup = 0;
  for (int i = 0; i < FRegistry->CountModules(); ++i) {
    vx::TModuleInstance* m = FRegistry->Modules(i);
    if (m->Category().isEmpty() || !m->Visible()) continue;
    const QString path = m->Category() + u'\\' + m->Description();
    if (havePrevious && m->Group() != previousGroup) {
      QAction* top = findChildAction(bar->actions(), literal(path.split(u'\\').first()));
      if (top && !top->menu()->actions().isEmpty()) addPath(m->Category() + QStringLiteral("\\-"));
    }
    QAction* item = addPath(m->Category() + u'\\' + m->Description() + QStringLiteral("..."));
    item->setData(i);
    connect(item, &QAction::triggered, this, [this, i] { MenuClick(i); });
    m->SetMenuItem(item);
    havePrevious = true;
    previousGroup = m->Group();
  }
  if (fileModule) {
    addPath(QStringLiteral("Arquivo\\-"));
    addCommand(QStringLiteral("Arquivo\\Logout..."), kTagLogout, &TFrmPrincipal::LogoutClick);
    addCommand(QStringLiteral("Arquivo\\Sair..."), kTagSair, &TFrmPrincipal::SairClick);
  }
  // "Janela" and "Ajuda" close the bar.
  bar->removeAction(MnJanelas->menuAction());
  bar->removeAction(MnAjuda->menuAction());
  bar->addMenu(MnJanelas);
  bar->addMenu(MnAjuda);
}

void TFrmPrincipal::MenuClick(int moduleId) {
  if (moduleId < 0 || moduleId >= FRegistry->CountModules()) return;
  setUpdatesEnabled(false);
  try {
    FRegistry->Modules(moduleId)->Execute(QString(), QString());
  } catch (const std::exception& e) {
    setUpdatesEnabled(true);
    shared::MessageBox(this, QString::fromUtf8(e.what()), QStringLiteral("Erro"), shared::TMsgIcon::Error);
    return;
  }
  setUpdatesEnabled(true);
}

void TFrmPrincipal::CreateImgLst() {
  Imgs32.clear();
  Imgs32 << vx::resources::LoadIcon(FRegistry->HImgDLL, QStringLiteral("BTN_SAIR_32"), 32)
         << vx::resources::LoadIcon(FRegistry->HImgDLL, QStringLiteral("ICO32_TFRMBASE"), 32);
  for (int i = 0; i < FRegistry->CountModules(); ++i) {
    vx::TModuleInstance* m = FRegistry->Modules(i);
    m->SetIconID(-1);
    if (!m->Visible() || m->IconRef().isEmpty()) continue;
    const QIcon icon = vx::resources::LoadIcon(FRegistry->HIcoDLL, m->IconRef(), 32);
    if (icon.isNull()) continue;
    Imgs32 << icon;
    m->SetIconID(int(Imgs32.size()) - 1);
  }
}

void TFrmPrincipal::CreateToolBar() {
  setUpdatesEnabled(false);
  TBBotoes->clear();
  const QStringList& list = ButtonList();
  for (int i = 0; i < list.size(); ++i) {
    if (list[i] == u"-") {
      if (i == 0) continue;  // never a separator at the start
      auto* sep = new QWidget(TBBotoes);
      sep->setFixedWidth(5);
      TBBotoes->addWidget(sep)->setData(kTagBuilt);
      continue;
    }
    vx::TModuleInstance* m = FRegistry->ModuleByName(list[i]);
    if (!m || !m->Visible() || m->IconID() < 0) continue;
    QAction* a = TBBotoes->addAction(Imgs32.value(m->IconID()), literal(m->ShortDescription()));
    a->setData(m->ID());
    a->setObjectName(QStringLiteral("Btn") + m->ModuleName());
    const int id = m->ID();
    connect(a, &QAction::triggered, this, [this, id] { MenuClick(id); });
  }
  QAction* exit = TBBotoes->addAction(Imgs32.value(0), QStringLiteral("    Sair    "));
  exit->setObjectName(QStringLiteral("BtnSair"));
  exit->setData(-1);
  connect(exit, &QAction::triggered, this, &TFrmPrincipal::SairClick);
  setUpdatesEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Window bar

int TFrmPrincipal::AddIcon(const QString& formClass, const QIcon& icon) {
  const int i = GetIconID(formClass);
  if (i >= 0) return i;
  FIconList << formClass;
  Imgs16 << icon;
  return int(Imgs16.size()) - 1;
}

int TFrmPrincipal::GetChildInfo(int moduleId) {
  vx::TModuleInstance* m = FRegistry->Modules(moduleId);
  QWidget* w = m->deskframe();
  return AddIcon(m->ModuleName(), w ? w->windowIcon() : QIcon());
}

void TFrmPrincipal::AddButtonToToolBar(int moduleId) {
  if (moduleId < 0 || moduleId >= FRegistry->CountModules()) return;
  vx::TModuleInstance* m = FRegistry->Modules(moduleId);
  auto* form = qobject_cast<shared::TFrmBase*>(m->deskframe());
  if (!form) return;
  const int image = GetChildInfo(moduleId);
  const QIcon icon = Imgs16.value(image);

  auto* item = new QAction(icon, literal(form->windowTitle()), form);
  connect(item, &QAction::triggered, form, [form] { form->MenuClick(); });
  MnJanelas->addAction(item);
  form->FMenuItem = item;

  auto* btn = new QToolButton(TBJanelas);
  btn->setObjectName(QStringLiteral("BtnJanela") + m->ModuleName());
  btn->setText(literal(form->windowTitle()));
  btn->setIcon(icon);
  btn->setCheckable(true);
  btn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  connect(btn, &QToolButton::clicked, form, [form] { form->MenuClick(); });
  QAction* btnAction = TBJanelas->addWidget(btn);
  auto* sep = new QWidget(TBJanelas);
  sep->setFixedWidth(4);
  QAction* sepAction = TBJanelas->addWidget(sep);
  form->FBtn = btn;
  form->FBtnSeparator = sepAction;
  connect(form, &QWidget::windowTitleChanged, btn, [btn, item](const QString& t) {
    btn->setText(literal(t));
    item->setText(literal(t));
  });
  // The button and its separator go with the window.
  connect(form, &QObject::destroyed, TBJanelas, [this, btnAction, sepAction] {
    TBJanelas->removeAction(btnAction);
    TBJanelas->removeAction(sepAction);
    delete btnAction;
    delete sepAction;
  });
  btn->setChecked(true);
}

void TFrmPrincipal::ArrangeWindows(int how) {
  const QList<QMdiSubWindow*> subs = FMdi->subWindowList();
  switch (how) {
    case 0:
      for (QMdiSubWindow* s : subs)
        if (s->widget()) s->widget()->close();
      break;
    case 1: FMdi->cascadeSubWindows(); break;
    case 2:
    case 3: {
      QList<QMdiSubWindow*> shown;
      for (QMdiSubWindow* s : subs)
        if (s->isVisible()) shown << s;
      if (shown.isEmpty()) break;
      const QRect area = FMdi->viewport()->rect();
      const int n = int(shown.size());
      for (int i = 0; i < n; ++i) {
        // Horizontal: strips one above the other; vertical: columns side by side.
        const QRect r = how == 2 ? QRect(0, area.height() * i / n, area.width(), area.height() / n)
                                 : QRect(area.width() * i / n, 0, area.width() / n, area.height());
        shown[i]->setGeometry(r);
      }
      break;
    }
    case 4: break;  // minimised module windows hide themselves: nothing lies on the area to arrange
    case 5:
      for (QMdiSubWindow* s : subs) s->showMinimized();
      if (QMdiSubWindow* a = FMdi->activeSubWindow()) a->showMinimized();
      break;
    case 6:
      for (QMdiSubWindow* s : subs)
        if (auto* f = qobject_cast<shared::TFrmBase*>(s->widget())) f->Ativa();
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Look, state, showing and closing

void TFrmPrincipal::LoadStyles() {
  const QString caption = FRegistry->SystemName() + QStringLiteral(" - ") + FRegistry->SubSystemName();
  setWindowTitle(caption);
  LbNomeSistema->setText(QStringLiteral("Bem-vindo ao ") + caption);
  LbSlogan->setText(FRegistry->SysSlogan());
  QIcon icon = vx::resources::LoadIcon(FRegistry->HImgDLL, QStringLiteral("ICO32_TFRMBASE"), 64);
  if (icon.isNull()) icon = windowIcon();
  if (icon.isNull()) throw vx::Exception(QStringLiteral("Não foi possível encontrar o arquivo prgico.dat."));
  ImgIco->setPixmap(icon.pixmap(64, 64));
  setWindowIcon(icon);
  LbEmpresa->setText(FRegistry->Company() ? FRegistry->Company()->Name : QString());
  PlaceInfoPanels();
}

void TFrmPrincipal::PlaceInfoPanels() {
  const QSize area = FMdi->viewport()->size();
  PnInfos->setGeometry(0, 0, area.width(), PnInfos->height());
  LbHoje->setGeometry(area.width() - 336, 62, 320, 18);
  const int left = area.width() - PnLogo->width() - 16;
  const int top = area.height() - PnLogo->height() - 16;
  PnLogo->move(left, top);
  // Nothing is drawn over the welcome area: the logo waits for room under it.
  PnLogo->setVisible(top >= PnInfos->height() + 8);
  LbHoje->setVisible(area.width() - 336 >= LbNomeSistema->x() + 300);
}

void TFrmPrincipal::SetUserLabel(const QString& name) {
  LbUser->setText(QString::fromStdString(Funcoes::PrimeiroNome(name.toStdString())));
  const QIcon icon = vx::resources::LoadIcon(FRegistry->HImgDLL, QStringLiteral("ICO16_TFRMBASE"), 16);
  ImgUser->setPixmap(icon.pixmap(16, 16));
}

void TFrmPrincipal::LoadWindowState() {
  pk::IniFile ini;
  shared::LoadUserLayout(ini, LayoutFile());
  const std::string s = "TFrmPrincipal";
  // A user without a saved layout gets the whole screen.
  const int state = int(ini.readInteger(s, "State", 2));
  PnSearchBar->setFixedWidth(std::clamp(int(ini.readInteger(s, "SearchBarWidth", 0)), 170, 350));
  if (state == 0) {
    QRect g = geometry();
    g.setRect(int(ini.readInteger(s, "Left", g.x())), int(ini.readInteger(s, "Top", g.y())),
              int(ini.readInteger(s, "Width", g.width())), int(ini.readInteger(s, "Height", g.height())));
    setGeometry(g);
  }
  // Without a window manager (or before it honours the state) a maximised window is only a wish: it takes
  // the screen's room itself as well.
  if (state == 2)
    if (const QScreen* tela = screen()) setGeometry(tela->availableGeometry());
  setWindowState(state == 2 ? Qt::WindowMaximized : state == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
}

void TFrmPrincipal::SaveWindowState() {
  if (!FRegistry->User()) return;
  QDir().mkpath(FRegistry->ProgramFolder() + QStringLiteral("/Temp"));
  pk::IniFile ini;
  shared::LoadUserLayout(ini, LayoutFile());
  const std::string s = "TFrmPrincipal";
  const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
  ini.writeInteger(s, "State", state);
  ini.writeInteger(s, "SearchBarWidth", PnSearchBar->width());
  if (state == 0) {
    ini.writeInteger(s, "Left", geometry().x());
    ini.writeInteger(s, "Top", geometry().y());
    ini.writeInteger(s, "Height", geometry().height());
    ini.writeInteger(s, "Width", geometry().width());
  }
  try {
    ini.save(shared::kLayoutFileMode);
  } catch (const std::exception&) {
    // A read-only Temp folder must not keep the window from closing.
  }
}

void TFrmPrincipal::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  LbHoje->setText(QLocale(QLocale::Portuguese, QLocale::Brazil)
                      .toString(QDate::currentDate(), QStringLiteral("dddd, dd 'de' MMMM 'de' yyyy")));
  vx::PostMessage(this, vx::WM_ACTIVATEPRINCIPAL);
}

void TFrmPrincipal::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  PlaceInfoPanels();
  PlaceResultPanel();
}

void TFrmPrincipal::Ativa() {
  if (vx::ApplicationTerminating()) return;
  raise();
  activateWindow();
}

void TFrmPrincipal::SairClick() { close(); }

QString TFrmPrincipal::HelpText() {
  return QStringLiteral(
      "<h2>Tópicos de Ajuda</h2>"
      "<h3>Primeiros passos</h3>"
      "<p>Os módulos abrem pelo menu (<b>Cadastros</b>, <b>Movimento</b>, <b>Relatórios</b>) ou pelos botões da "
      "barra de ferramentas. Cada janela aberta ganha um botão na barra inferior e um item no menu "
      "<b>Janela</b>, que também organiza as janelas abertas.</p>"
      "<h3>Clientes</h3>"
      "<p>Em <b>Cadastros &gt; Cadastro de Clientes</b>, use <b>Novo</b> para incluir um cliente; os campos "
      "obrigatórios são conferidos ao confirmar. CPF e CNPJ têm os dígitos verificados.</p>"
      "<h3>Ordens de Serviço</h3>"
      "<p>Uma ordem percorre as etapas: abertura com os itens (peças e serviços), <b>Diagnóstico</b>, "
      "<b>Aprovação</b>, <b>Conclusão</b> e <b>Entrega</b>. Na entrega abre-se o <b>Recebimento</b>, onde se "
      "informam as formas de pagamento. Uma ordem entregue pode emitir a <b>NFS-e</b> e ser impressa.</p>"
      "<h3>NFS-e</h3>"
      "<p>O botão <b>NFS-e</b> da ordem abre o emissor de notas de serviço, que envia a nota à prefeitura "
      "configurada, mostra o retorno e imprime o DANFSe.</p>"
      "<h3>Relatórios e Gráficos</h3>"
      "<p>Em <b>Relatórios &gt; Repositório de Relatórios</b> os relatórios ficam organizados em pastas; um "
      "duplo clique abre o relatório (com seus filtros, quando houver) ou o gráfico. Marque os mais usados "
      "como <b>Favoritos</b>.</p>"
      "<h3>Pesquisa</h3>"
      "<p>A caixa de pesquisa da barra inferior (<b>Ctrl+F</b>) procura em todos os módulos: clientes, ordens "
      "e os próprios módulos. Use as setas para escolher um resultado e Enter para abri-lo.</p>"
      "<h3>Barra de Ferramentas</h3>"
      "<p>Em <b>Janela &gt; Barra de Ferramentas</b> escolha quais módulos têm botão na barra e em que "
      "ordem.</p>"
      "<h3>Teclas</h3>"
      "<p><b>Ctrl+F</b>: pesquisa geral. <b>F3</b>: pesquisa da janela. <b>Enter</b>: próximo campo. "
      "<b>Esc</b>: fecha a janela ou cancela a edição.</p>");
}

void TFrmPrincipal::AjudaClick() {
  QDialog dlg(this);
  dlg.setObjectName(QStringLiteral("FrmAjuda"));
  dlg.setWindowTitle(QStringLiteral("Tópicos de Ajuda"));
  auto* layout = new QVBoxLayout(&dlg);
  auto* text = new QTextBrowser(&dlg);
  text->setObjectName(QStringLiteral("TxtAjuda"));
  text->setOpenLinks(false);
  text->setHtml(HelpText());
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(&dlg);
  buttons->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("BtnFechar"));
  connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  layout->addWidget(buttons);
  dlg.resize(560, 520);
  dlg.exec();
}

void TFrmPrincipal::SobreClick() {
  const QString caption = FRegistry->SystemName() + QStringLiteral(" - ") + FRegistry->SubSystemName();
  QString text = caption + u'\n' + FRegistry->SysSlogan() + QStringLiteral("\n\nVersão %1.%2 (compilação %3)")
                                                          .arg(FRegistry->MajorVersion())
                                                          .arg(FRegistry->MinorVersion())
                                                          .arg(FRegistry->BuildVersion());
  if (FRegistry->Company() && !FRegistry->Company()->Name.isEmpty())
    text += QStringLiteral("\n\nEmpresa: ") + FRegistry->Company()->Name;
  if (FRegistry->User() && !FRegistry->User()->Name().isEmpty())
    text += QStringLiteral("\nUsuário: ") + FRegistry->User()->Name();
  shared::MessageBox(this, text, QStringLiteral("Sobre"), shared::TMsgIcon::Information);
}

QString TFrmPrincipal::ExitQuestion() {
  // A record being edited is dropped as its window closes with the program: the question says so.
  QStringList pending = shared::TFrmBase::PendingEdits();
  for (QString& caption : pending) caption = u'"' + caption + u'"';
  QString text;
  if (pending.size() == 1)
    text = QStringLiteral("O registro em edição na janela %1 não será salvo.\n\n").arg(pending.first());
  else if (pending.size() > 1)
    text = QStringLiteral("Os registros em edição nas janelas %1 não serão salvos.\n\n").arg(pending.join(QStringLiteral(", ")));
  return text + QStringLiteral("Você tem certeza que deseja sair?");
}

void TFrmPrincipal::closeEvent(QCloseEvent* e) {
  if (!FLoggedOut && !vx::ApplicationTerminating() && !shared::Confirm(this, ExitQuestion())) {
    e->ignore();
    return;
  }
  if (!FLoggedOut) {
    SaveWindowState();
    try {
      SaveUserConfigs();
    } catch (const std::exception& ex) {
      shared::MessageBox(this, QString::fromUtf8(ex.what()), QStringLiteral("Erro"), shared::TMsgIcon::Error);
    }
  }
  e->accept();
}

void TFrmPrincipal::mousePressEvent(QMouseEvent* e) {
  if (EdtPesquisa->hasFocus()) PnUser->setFocus();
  QMainWindow::mousePressEvent(e);
}

bool TFrmPrincipal::event(QEvent* e) {
  if (vx::asMessage(e, vx::WM_ACTIVATEPRINCIPAL)) {
    Ativa();
    return true;
  }
  if (vx::asMessage(e, vx::WM_FORMNOTIFY)) {
    ChildActivated();
    return true;
  }
  if (auto* m = vx::asMessage(e, vx::WM_TOOLBUTTON)) {
    AddButtonToToolBar(int(m->WParam));
    return true;
  }
  if (vx::asMessage(e, vx::WM_CLEARSELECTION)) {
    ClearResults();
    return true;
  }
  return QMainWindow::event(e);
}

void TFrmPrincipal::ChildActivated() {
  EdtPesquisaExit();
  if (EdtPesquisa->hasFocus()) EdtPesquisa->clearFocus();
}

bool TFrmPrincipal::eventFilter(QObject* watched, QEvent* e) {
  if ((watched == LbUser || watched == ImgUser) && e->type() == QEvent::MouseButtonRelease) {
    LogoutClick();
    return true;
  }
  if (SearchEvent(watched, e)) return true;
  if (watched == FMdi->viewport() && e->type() == QEvent::Resize) PlaceInfoPanels();
  if (watched == FMdi->viewport() && e->type() == QEvent::MouseButtonPress && EdtPesquisa->hasFocus())
    PnUser->setFocus();
  return QMainWindow::eventFilter(watched, e);
}

}  // namespace deskframe
