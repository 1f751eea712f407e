// The main window over the demo database: menus, tool bar, window bar, logout check, search bar
// and the search result window.
#include "fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPointer>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace desktest;

namespace {

class MainWindow : public DeskTest {
 protected:
  // The demo user (super user) logged in, with a tool-bar list; the window 1000 x 700.
  void loginDemo() {
    exec("UPDATE USUARIOS_DIREITOS SET BB_BTN_LST = ?", {QString("-\r\ncustbook\r\n-\r\njobcards\r\nnaoexiste")});
    makeFolder();
    startAsDemo(QSize(1000, 700));
  }
  // "Relatórios" > "Repositório de Relatórios..." of the main menu, or nullptr.
  QAction* reportsItem() const {
    for (QAction* top : mainWindow()->menuBar()->actions())
      if (top->text() == "Relatórios")
        for (QAction* a : top->menu()->actions())
          if (a->text() == "Repositório de Relatórios...") return a;
    return nullptr;
  }
  QLineEdit* box() const { return mainWindow()->findChild<QLineEdit*>("EdtPesquisa"); }
  QLabel* bottomLine() const { return mainWindow()->findChild<QLabel*>("LbPesq"); }
  // Types into the search box and waits until the search has ended.
  QString search(const QString& text) {
    box()->setFocus();
    QTest::mouseClick(box(), Qt::LeftButton);
    box()->selectAll();
    QTest::keyClicks(box(), text);
    const int before = reg->SearchID();
    if (!waitFor([&] { return reg->SearchID() > before && !reg->Searching(); })) return "search did not end";
    return bottomLine()->text();
  }
  // The rows the result panel shows: "<Lb1> | <Lb2>".
  QStringList rows() const {
    QStringList out;
    for (QFrame* f : mainWindow()->findChild<QFrame*>("PnPesquisa")->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
      if (f->isVisible() && f->objectName().startsWith("PnSearch"))
        out << f->findChild<QLabel*>("Lb1")->text() + " | " + f->findChild<QLabel*>("Lb2")->text();
    return out;
  }
};

}  // namespace

TEST_F(MainWindow, MenusToolBarWindowBarAndLogoutCheck) {
  loginDemo();
  QMainWindow* w = mainWindow();
  EXPECT_EQ(w->windowTitle(), "Pelruk - OS");
  EXPECT_TRUE(w->property("VXControlBorder").toBool());  // offered to the host's border procedure
  EXPECT_EQ(w->findChild<QLabel*>("LbNomeSistema")->text(), "Bem-vindo ao Pelruk - OS");
  EXPECT_EQ(w->findChild<QLabel*>("LbUser")->text(), "ADMINISTRADOR");
  QStringList tops;
  for (QAction* a : w->menuBar()->actions()) tops << a->text();
  EXPECT_EQ(tops.first(), "Arquivo");
  EXPECT_EQ(tops.mid(tops.size() - 2), QStringList({"Janela", "Ajuda"}));
  EXPECT_TRUE(tops.contains("Cadastros"));
  EXPECT_TRUE(tops.contains("Movimento"));

  // Tool bar: the list in order, no leading separator, unknown names left out, the exit button last.
  QStringList buttons;
  for (QAction* a : w->findChild<QToolBar*>("TBBotoes")->actions())
    buttons << (a->text().isEmpty() ? QString("|") : a->text());
  EXPECT_EQ(buttons, QStringList({"Clientes", "|", "OS", "    Sair    "}));

  // No widget is drawn over another on the welcome area.
  auto* infos = w->findChild<QFrame*>("PnInfos");
  auto* logo = w->findChild<QFrame*>("PnLogo");
  EXPECT_FALSE(logo->isVisible() && logo->geometry().intersects(infos->geometry()));
  pk::qttest::saveShot(w, "deskframe-main-window.png");

  // A module from the menu, another from the tool bar.
  QAction* clients = nullptr;
  for (QAction* top : w->menuBar()->actions())
    if (top->text() == "Cadastros")
      for (QAction* a : top->menu()->actions())
        if (a->text() == "Cadastro de Clientes...") clients = a;
  ASSERT_NE(clients, nullptr);
  clients->trigger();
  EXPECT_TRUE(reg->ModuleByName("custbook")->Running());
  for (QAction* a : w->findChild<QToolBar*>("TBBotoes")->actions())
    if (a->text() == "OS") a->trigger();
  EXPECT_TRUE(reg->ModuleByName("jobcards")->Running());

  // A module window inside the main window gets its window-bar button; logging out is refused
  // while it is open.
  reg->ModuleByName("Search")->Execute();
  ASSERT_TRUE(waitFor([&] { return w->findChild<QToolButton*>("BtnJanelaSearch") != nullptr; }));
  EXPECT_EQ(w->findChild<QToolButton*>("BtnJanelaSearch")->text(), "Resultado da Pesquisa");
  bool inside = false;
  for (QMdiSubWindow* sub : w->findChild<QMdiArea*>()->subWindowList())
    inside = inside || sub->widget() == reg->ModuleByName("Search")->deskframe();
  EXPECT_TRUE(inside);
  {
    pk::qttest::MessageBoxRecorder boxes;
    QTest::mouseClick(w->findChild<QLabel*>("LbUser"), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList({"Você deve fechar todas as janelas antes de efetuar o logoff."}));
  }
  EXPECT_NE(reg->User(), nullptr);
  reg->ModuleByName("Search")->deskframe()->close();
  ASSERT_TRUE(waitFor([&] { return w->findChild<QToolButton*>("BtnJanelaSearch") == nullptr; }));

  // The report repository: its own menu, its window inside the main window.
  QAction* reports = reportsItem();
  ASSERT_NE(reports, nullptr);
  reports->trigger();
  ASSERT_TRUE(waitFor([&] { return reg->ModuleByName("Reports")->deskframe() != nullptr; }));
  EXPECT_EQ(reg->ModuleByName("Reports")->deskframe()->windowTitle(), "Relatórios");
  pk::qttest::saveShot(w, "deskframe-reports.png");
  reg->ModuleByName("Reports")->deskframe()->close();
  ASSERT_TRUE(waitFor([&] { return reg->ModuleByName("Reports")->deskframe() == nullptr; }));

  // "Ajuda": the help topics and the about box with the version.
  auto helpItem = [&](const QString& caption) {
    QAction* found = nullptr;
    for (QAction* a : w->findChild<QMenu*>("MnAjuda")->actions())
      if (a->text() == caption) found = a;
    return found;
  };
  ASSERT_NE(helpItem("Sobre..."), nullptr);
  {
    pk::qttest::MessageBoxRecorder boxes;
    helpItem("Sobre...")->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().caption, "Sobre");
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Pelruk - OS")));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Versão 1.0 (compilação %1)").arg(reg->BuildVersion())))
        << boxes.last().text.toStdString();
  }
  QString helpText;
  QTimer::singleShot(0, w, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || d->objectName() != "FrmAjuda") return;
    helpText = d->findChild<QTextBrowser*>("TxtAjuda")->toPlainText();
    pk::qttest::saveShot(d, "deskframe-help.png");
    d->reject();
  });
  ASSERT_NE(helpItem("Tópicos de Ajuda..."), nullptr);
  helpItem("Tópicos de Ajuda...")->trigger();
  EXPECT_TRUE(helpText.contains("Ordens de Serviço")) << helpText.toStdString();
  EXPECT_TRUE(helpText.contains("Ctrl+F"));

  // The catalogue was built at login and the module table written with the database's version.
  EXPECT_EQ(value("SELECT COUNT(*) FROM SYS_MODULES WHERE NM_SYS = 'OS' AND CD_VRS = ?", {pk::db::latestSchemaVersion()})
                .toInt(),
            4);
}

TEST_F(MainWindow, SearchBarAndTheResultWindow) {
  for (int i = 1; i <= 13; ++i)
    exec("INSERT INTO CLIENTES (CD_CLI, NM_CLI, TF_DEL) VALUES (?, ?, 'N')",
         {100 + i, QString("ZEBRA %1").arg(i, 2, 10, QChar('0'))});
  loginDemo();
  QMainWindow* w = mainWindow();
  EXPECT_EQ(box()->text(), "Pesquisa (Ctrl+F)");

  // A module by its description.
  EXPECT_EQ(search("ordens"), "Exibindo 1 resultado.");
  EXPECT_EQ(rows(), QStringList({"Ordens de Serviço | Tipo: Módulo"}));
  // A client by name, through the client module's search definition.
  EXPECT_EQ(search("jose carlos"), "Exibindo 1 resultado.");
  EXPECT_EQ(rows(), QStringList({"JOSÉ CARLOS PEREIRA - 390.533.447-05 | Nome: JOSÉ CARLOS PEREIRA"}));
  EXPECT_EQ(reg->SearchResult(0)->GetKeyValues(), "3");
  EXPECT_EQ(search("nada disso"), "Nenhum resultado foi encontrado.");

  // Thirteen results with twelve rows to show: the bottom line links to the result window.
  EXPECT_EQ(search("zebra"), "Clique aqui para ver todos os 13 resultados.");
  EXPECT_EQ(rows().size(), 12);
  pk::qttest::saveShot(w, "deskframe-search-bar.png");
  exec("DELETE FROM CLIENTES WHERE CD_CLI = 113");
  EXPECT_EQ(search("zebra"), "Exibindo todos os 12 resultados.");
  exec("INSERT INTO CLIENTES (CD_CLI, NM_CLI, TF_DEL) VALUES (113, 'ZEBRA 13', 'N')");
  EXPECT_EQ(search("zebra"), "Clique aqui para ver todos os 13 resultados.");

  // Down from the last row reaches the link; Enter opens the result window with every result.
  for (int i = 0; i < 12; ++i) QTest::keyClick(box(), Qt::Key_Down);
  QTest::keyClick(box(), Qt::Key_Return);
  vx::TModuleInstance* searchModule = reg->ModuleByName("Search");
  ASSERT_TRUE(waitFor([&] { return searchModule->deskframe() != nullptr; }));
  QWidget* results = searchModule->deskframe();
  auto* grid = results->findChild<QAbstractItemView*>("DBGrd");
  ASSERT_TRUE(waitFor([&] { return grid->model() && grid->model()->rowCount() == 14; }));
  EXPECT_EQ(results->findChild<QLabel*>("LbCaption")->text(), "13 resultados para \"zebra\".");
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "Cadastro de Clientes (13)");
  EXPECT_EQ(grid->model()->index(1, 0).data().toString(), "   ZEBRA 01 - ");  // no CPF to show
  EXPECT_EQ(grid->model()->index(1, 3).data().toString(), "Registro");
  pk::qttest::saveShot(w, "deskframe-search-results.png");
  // The box was left: idle again, the panel hidden.
  EXPECT_EQ(box()->text(), "Pesquisa (Ctrl+F)");
  EXPECT_FALSE(w->findChild<QFrame*>("PnPesquisa")->isVisible());
}

// A click on the search bar puts the keys there, also after a report's filter window was opened from
// the repository and closed: the repository's own search box, which the returning focus lands on,
// gives the focus away when it is left instead of pulling it back into its list.
TEST_F(MainWindow, TheSearchBarTakesTheKeysAfterAReportFilterClosed) {
  loginDemo();
  QMainWindow* w = mainWindow();
  QLineEdit* bar = box();
  QDir().mkpath(prog() + "/Reports");
  ASSERT_TRUE(QFile::copy(PK_DIST_DIR "/Reports/recebimentos_periodo.zqd", prog() + "/Reports/recebimentos_periodo.zqd"));
  QAction* reports = reportsItem();
  ASSERT_NE(reports, nullptr);
  reports->trigger();
  ASSERT_TRUE(waitFor([&] { return reg->ModuleByName("Reports")->deskframe() != nullptr; }));
  QWidget* repository = reg->ModuleByName("Reports")->deskframe();
  auto* tree = repository->findChild<QTreeWidget*>("TreeView1");
  auto* list = repository->findChild<QAbstractItemView*>("ListView1");
  QTreeWidgetItem* receipts = tree->findItems("Recebimentos", Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_NE(receipts, nullptr);
  tree->setCurrentItem(receipts);
  ASSERT_EQ(list->model()->rowCount(), 1);
  ASSERT_TRUE(pk::qttest::activate(w));
  list->setCurrentIndex(list->model()->index(0, 0));
  list->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(list, Qt::Key_Return);
  QWidget* filter = nullptr;
  ASSERT_TRUE(waitFor([&] { return (filter = w->findChild<QWidget*>("FrmRelatorio")) != nullptr; }));
  QTest::mouseClick(filter->findChild<QPushButton*>("Button2"), Qt::LeftButton);  // "Fechar"
  ASSERT_TRUE(waitFor([&] { return w->findChild<QWidget*>("FrmRelatorio") == nullptr && repository->isEnabled(); }));
  // The filter is a window of its own: a desktop gives the activation back to the window it was
  // over when it closes; the off-screen platform has no window manager to do that.
  ASSERT_TRUE(pk::qttest::activate(w));

  QTest::mouseClick(bar, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == bar; }))
      << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
  QTest::keyClicks(QApplication::focusWidget(), "ana");
  EXPECT_EQ(bar->text(), "ana");
  EXPECT_EQ(w->findChild<QWidget*>("FrmRelatorio"), nullptr);
}

// A chart opened from the repository's chart window and closed again gives the front back to the
// repository the user was in, held by its chart window, not to another window of the main window.
TEST_F(MainWindow, TheRepositoryComesBackInFrontAfterAChartCloses) {
  loginDemo();
  QMainWindow* w = mainWindow();
  auto* area = w->findChild<QMdiArea*>();
  QDir().mkpath(prog() + "/Reports");
  const QDir dist(QStringLiteral(PK_DIST_DIR "/Reports"));
  for (const QString& f : dist.entryList({"ordens_mes.*"}, QDir::Files))
    ASSERT_TRUE(QFile::copy(dist.filePath(f), prog() + "/Reports/" + f)) << f.toStdString();
  // The client list first, then the repository over it.
  reg->ModuleByName("custbook")->Execute();
  ASSERT_TRUE(waitFor([&] { return reg->ModuleByName("custbook")->deskframe() != nullptr; }));
  QAction* reports = reportsItem();
  ASSERT_NE(reports, nullptr);
  reports->trigger();
  ASSERT_TRUE(waitFor([&] { return reg->ModuleByName("Reports")->deskframe() != nullptr; }));
  QWidget* repository = reg->ModuleByName("Reports")->deskframe();
  auto front = [&] { return area->activeSubWindow() ? area->activeSubWindow()->widget() : nullptr; };
  ASSERT_TRUE(waitFor([&] { return front() == repository; }));
  auto* tree = repository->findChild<QTreeWidget*>("TreeView1");
  auto* list = repository->findChild<QAbstractItemView*>("ListView1");
  QTreeWidgetItem* charts = tree->findItems("Ordens de Serviço", Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_NE(charts, nullptr);
  tree->setCurrentItem(charts);
  ASSERT_EQ(list->model()->rowCount(), 1);
  list->setCurrentIndex(list->model()->index(0, 0));
  list->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(list, Qt::Key_Return);
  QPointer<QWidget> filter;
  ASSERT_TRUE(waitFor([&] { return (filter = w->findChild<QWidget*>("FrmGrafico")) != nullptr; }));
  filter->findChild<QComboBox*>("LookStart1")->setCurrentIndex(0);
  QTest::mouseClick(filter->findChild<QPushButton*>("Button1"), Qt::LeftButton);  // "Exibir"
  QPointer<QWidget> chart;
  ASSERT_TRUE(waitFor([&] { return (chart = w->findChild<QWidget*>("FrmGraficoPreview")) != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return front() == chart; }));
  EXPECT_EQ(area->subWindowList().size(), 3);

  QToolButton* close = nullptr;
  for (auto* b : chart->findChildren<QToolButton*>())
    if (b->text() == "&Fechar") close = b;
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return chart.isNull() && area->subWindowList().size() == 2; }));
  // What the closing posted (the frame's deletion, activations) is delivered before looking.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(front(), repository);
  EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last()->widget(), repository);
  EXPECT_TRUE(filter && filter->isVisible());
  EXPECT_FALSE(repository->isEnabled());  // still held by its chart window
  pk::qttest::saveShot(w, "deskframe-chart-closed.png");

  // The chart window closed too: the repository is the user's again, still in front.
  QTest::mouseClick(filter->findChild<QPushButton*>("Button2"), Qt::LeftButton);  // "Fechar"
  ASSERT_TRUE(waitFor([&] { return filter.isNull() && repository->isEnabled(); }));
  // A desktop gives the activation back to the main window the chart window was over.
  ASSERT_TRUE(pk::qttest::activate(w));
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(front(), repository);
  EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last()->widget(), repository);
}

TEST_F(MainWindow, ToolBarDialogStoresEveryChangeAtOnce) {
  loginDemo();
  QMainWindow* w = mainWindow();
  auto texts = [](QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
      if (l->item(i)->flags() & Qt::ItemIsEnabled) out << l->item(i)->text();
    return out;
  };
  auto bar = [&] {
    QStringList out;
    for (QAction* a : w->findChild<QToolBar*>("TBBotoes")->actions()) out << (a->text().isEmpty() ? QString("|") : a->text());
    return out;
  };
  auto stored = [&] { return value("SELECT BB_BTN_LST FROM USUARIOS_DIREITOS WHERE CD_USU = ?", {reg->User()->Id()}).toString(); };
  auto click = [](QDialog* d, const char* button) { QTest::mouseClick(d->findChild<QPushButton*>(button), Qt::LeftButton); };
  auto select = [](QListWidget* l, const QString& text) {
    for (int i = 0; i < l->count(); ++i)
      if (l->item(i)->text() == text) return l->setCurrentRow(i);
    ADD_FAILURE() << "no item " << text.toStdString();
  };
  const QString clients = reg->ModuleByName("custbook")->Description();
  const QString orders = reg->ModuleByName("jobcards")->Description();

  QAction* open = nullptr;
  for (QAction* a : w->findChild<QMenu*>("MnJanelas")->actions())
    if (a->text() == "Barra de Ferramentas...") open = a;
  ASSERT_NE(open, nullptr);
  bool ran = false;
  QTimer::singleShot(0, w, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || d->objectName() != "FrmPersonalizaBarra") return;
    ran = true;
    auto* left = d->findChild<QListWidget*>("LVDisponivel");
    auto* right = d->findChild<QListWidget*>("LVBarra");
    pk::qttest::saveShot(d, "deskframe-toolbar-dialog.png");
    // An unknown stored name shows as a separator; modules on the bar are not offered again, and
    // modules without an icon (the search result window) never are.
    EXPECT_EQ(texts(right), QStringList({"Separador", clients, "Separador", orders, "Separador"}));
    EXPECT_TRUE(texts(left).contains("Separador"));
    EXPECT_FALSE(texts(left).contains(clients));
    EXPECT_FALSE(texts(left).contains(reg->ModuleByName("Search")->Description()));

    right->setCurrentRow(0);
    click(d, "BtnRemover");
    EXPECT_EQ(stored(), "custbook\r\n-\r\njobcards\r\nnaoexiste");
    select(right, orders);
    click(d, "BtnMoveUp");
    EXPECT_EQ(stored(), "custbook\r\njobcards\r\n-\r\nnaoexiste");
    EXPECT_EQ(right->currentItem()->text(), orders);
    EXPECT_EQ(bar(), QStringList({"Clientes", "OS", "|", "    Sair    "}));

    // The separator can be added again and again; a module goes back and forth between the lists.
    select(left, "Separador");
    click(d, "BtnAdicionar");
    EXPECT_TRUE(texts(left).contains("Separador"));
    EXPECT_EQ(stored(), "custbook\r\njobcards\r\n-\r\nnaoexiste\r\n-");
    select(right, clients);
    click(d, "BtnRemover");
    EXPECT_TRUE(texts(left).contains(clients));
    EXPECT_EQ(bar(), QStringList({"OS", "|", "|", "    Sair    "}));
    select(left, clients);
    click(d, "BtnAdicionar");
    EXPECT_FALSE(texts(left).contains(clients));
    EXPECT_EQ(texts(right).last(), clients);
    EXPECT_EQ(stored(), "jobcards\r\n-\r\nnaoexiste\r\n-\r\ncustbook");
    EXPECT_EQ(bar(), QStringList({"OS", "|", "|", "Clientes", "    Sair    "}));

    // Reset: the bar holds only the exit button and every module is offered again.
    click(d, "Button6");
    EXPECT_TRUE(texts(right).isEmpty());
    EXPECT_TRUE(texts(left).contains(clients) && texts(left).contains(orders));
    EXPECT_EQ(bar(), QStringList({"    Sair    "}));
    EXPECT_EQ(stored(), "");
    click(d, "Button3");
  });
  open->trigger();
  EXPECT_TRUE(ran);
}

// Ending the program with module windows open lets go of every handle of the database connection
// before it is closed and removed: the database layer has nothing to warn about.
namespace {
QStringList gWarnings;
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtWarningMsg) gWarnings << text;
}
}  // namespace

TEST_F(MainWindow, EndingTheProgramReleasesTheConnectionQuietly) {
  loginDemo();
  reg->ModuleByName("custbook")->Execute();
  reg->ModuleByName("jobcards")->Execute();
  ASSERT_TRUE(reg->ModuleByName("jobcards")->Running());
  {
    pk::qttest::MessageBoxRecorder yes(QMessageBox::Yes);
    mainWindow()->close();
  }
  gWarnings.clear();
  const QtMessageHandler before = qInstallMessageHandler(keepWarnings);
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  QCoreApplication::exec();  // ends as the program's loop does
  qInstallMessageHandler(before);
  EXPECT_EQ(pk::dataconn::DMConnection, nullptr);
  for (const QString& w : gWarnings) EXPECT_FALSE(w.contains("removeDatabase")) << w.toStdString();
}
