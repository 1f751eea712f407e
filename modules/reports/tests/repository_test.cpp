// The report repository over the demo definitions: the folder tree, listing, search, favourites,
// navigation, view styles, what an ordinary user may see, and opening a report or a chart.
#include "fixture.h"

#include "pk/ini.h"
#include "reports/UGrafico.h"
#include "reports/UListReports.h"
#include "reports/URelatorio.h"
#include "vx/ReportRights.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWindow>
#include <QTest>

using namespace reports;
using reports::testing::ReportsTest;

namespace {

class Repository : public ReportsTest {
 protected:
  TFrmListReports* Open() { return shared::CreateForm<TFrmListReports>(nullptr, module); }
  static QStringList TopLevel(TFrmListReports* w) {
    QStringList out;
    for (int i = 0; i < w->TreeView1->topLevelItemCount(); ++i) out << w->TreeView1->topLevelItem(i)->text(0);
    return out;
  }
  static QStringList Listed(TFrmListReports* w) {
    QStringList out;
    for (int r = 0; r < w->ListModel->rowCount(); ++r) out << w->ListModel->item(r, 0)->text();
    return out;
  }
  static QTreeWidgetItem* Node(TFrmListReports* w, const QString& path) {
    QTreeWidgetItem* node = nullptr;
    for (const QString& part : path.split('\\')) node = w->TreeFindItem(w->TreeView1, node, part);
    return node;
  }
};

}  // namespace

TEST_F(Repository, TreeListSearchAndNavigation) {
  // Two more definitions: folders that differ only in case are two folders; any type but "R"
  // and "F" is a chart.
  write("Reports/x_vendas.zqd", "[INFORMACOES]\r\nTipo=X\r\nNomeRel=x_vendas\r\nDescricaoRel=Vendas do mês\r\nArvoreRel=\\vendas\\\\Mensais\\\r\n");
  write("Reports/x_estoque.zqd", "[INFORMACOES]\r\nTipo=R\r\nNomeRel=x_estoque\r\nDescricaoRel=Estoque atual\r\nArvoreRel=Vendas\r\n");
  registry->Reports.clear();
  registry->GetReports();
  auto* w = Open();
  ASSERT_TRUE(w) << boxes.lastText().toStdString();
  EXPECT_EQ(TopLevel(w), QStringList({"Favoritos", "Pesquisa", "Financeiro", "Gráficos", "Ordens de Serviço",
                                      "Vendas", "vendas"}));
  EXPECT_EQ(w->TreeView1->currentItem(), w->TreeView1->topLevelItem(0));  // the favourites first
  EXPECT_TRUE(Listed(w).isEmpty());

  QTreeWidgetItem* charts = Node(w, "Gráficos\\Ordens de Serviço");
  ASSERT_TRUE(charts);
  w->TreeView1->setCurrentItem(charts);
  EXPECT_EQ(Listed(w), QStringList({"Ordens de Serviço por Mês", "Ordens de Serviço por Situação (gráfico)"}));
  EXPECT_EQ(w->EdtDiretorio->text(), "/Gráficos/Ordens de Serviço");  // shown as paths are on this system
  w->SelectReport(0);
  EXPECT_EQ(w->Label4->text(), "Nome Interno: ordens_mes");
  EXPECT_EQ(w->Label6->text(), "Data Modificação: 01/03/2024");
  EXPECT_EQ(w->ListModel->item(0, 3)->text(), "ordens_mes.zqd");
  w->TreeView1->setCurrentItem(Node(w, "vendas\\Mensais"));
  EXPECT_EQ(Listed(w), QStringList({"Vendas do mês"}));
  EXPECT_TRUE(w->ListModel->item(0, 0)->data(Qt::UserRole + 2).toBool());  // type "X" opens as a chart

  // Back goes one step, once; forward returns.
  w->VoltarClick();
  EXPECT_EQ(w->TreeView1->currentItem(), charts);
  w->VoltarClick();
  EXPECT_EQ(w->TreeView1->currentItem(), charts);
  w->AvancarClick();
  EXPECT_EQ(w->NodePath(w->TreeView1->currentItem()), "vendas\\Mensais");
  w->AcimaClick();
  EXPECT_EQ(w->NodePath(w->TreeView1->currentItem()), "vendas");

  // The search box: descriptions without regard to case; Esc in the box resets it. The keys go to the
  // box with the focus in it, as a click puts it there in the active window.
  ASSERT_TRUE(pk::qttest::activate(w));
  w->EdtPesquisa->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), w->EdtPesquisa);
  QTest::keyClicks(w->EdtPesquisa, "receb");
  EXPECT_EQ(w->TreeView1->currentItem(), w->TreeView1->topLevelItem(1));
  EXPECT_EQ(Listed(w), QStringList({"Recebimentos por Forma de Pagamento", "Recebimentos por Mês",
                                    "Recebimentos por Período"}));
  EXPECT_TRUE(w->ImgPesq->isHidden());
  QTest::keyClick(w->EdtPesquisa, Qt::Key_Escape);
  EXPECT_EQ(w->EdtPesquisa->text(), "Pesquisa (F3)");
  EXPECT_TRUE(w->EdtPesquisa->font().italic());
  EXPECT_TRUE(w->isVisible());

  // View styles go round; the last one is kept in config.ini.
  EXPECT_EQ(w->ViewStyle(), 3);
  w->ExibicaoClick();
  EXPECT_EQ(w->ViewStyle(), 0);
  w->TreeView1->setCurrentItem(Node(w, "Gráficos\\Financeiro"));
  pk::qttest::saveShot(w, "reports_repository_icons.png");
  w->SetViewStyle(3);
  w->TreeView1->setCurrentItem(Node(w, "Ordens de Serviço"));
  w->resize(1000, 560);
  pk::qttest::saveShot(w, "reports_repository.png");
  w->SetViewStyle(2);
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const pk::IniFile config((prog + "/Config.ini").toStdString());
  EXPECT_EQ(config.readInteger("Reports", "ViewStyle", -1), 2);
  EXPECT_FALSE(config.readString("DATABASE", "File").empty());  // the connection stays
  EXPECT_FALSE(QFile::permissions(prog + "/Config.ini") & (QFile::ReadOther | QFile::ReadGroup));
}

// Names are never cut: a column takes the width of the longest text listed.
TEST_F(Repository, TheNameColumnFitsTheNames) {
  write("Reports/x_relatorio_com_um_nome_de_arquivo_longo.zqd",
        "[INFORMACOES]\r\nTipo=F\r\nNomeRel=x_relatorio_com_um_nome_interno_longo\r\nDescricaoRel=Recebimentos por forma de pagamento, caixa e "
        "período de movimento\r\nArvoreRel=Longos\r\n");
  registry->Reports.clear();
  registry->GetReports();
  auto* w = Open();
  ASSERT_TRUE(w) << boxes.lastText().toStdString();
  w->SetViewStyle(3);
  w->show();
  w->TreeView1->setCurrentItem(Node(w, "Longos"));
  ASSERT_EQ(Listed(w).size(), 1);
  for (int c = 0; c < 4; ++c)  // description, date, internal name, file
    EXPECT_GE(w->ListDetails->columnWidth(c), static_cast<QAbstractItemView*>(w->ListDetails)->sizeHintForColumn(c)) << c;
  w->close();
}

TEST_F(Repository, FavouritesAndWhatAnOrdinaryUserSees) {
  auto* w = Open();
  ASSERT_TRUE(w);
  w->TreeView1->setCurrentItem(Node(w, "Financeiro\\Recebimentos"));
  w->SelectReport(0);
  boxes.setAnswer(QMessageBox::No);
  w->FavoritarClick();
  EXPECT_EQ(boxes.lastText(), "Você tem certeza que deseja adicionar o relatório aos favoritos?");
  EXPECT_TRUE(registry->User()->FavoritesReports.isEmpty());
  boxes.setAnswer(QMessageBox::Yes);
  w->FavoritarClick();
  EXPECT_EQ(registry->User()->FavoritesReports, QStringList({prog + "/Reports/recebimentos_periodo.zqd"}));
  w->TreeView1->setCurrentItem(w->TreeView1->topLevelItem(0));
  EXPECT_EQ(Listed(w), QStringList({"Recebimentos por Período"}));
  EXPECT_FALSE(w->TBRemFavoritos->isHidden());
  EXPECT_TRUE(w->TBAddFavoritos->isHidden());
  w->SelectReport(0);
  w->RemoverClick();
  EXPECT_EQ(boxes.lastText(), "Você tem certeza que deseja remover o relatório aos favoritos?");
  EXPECT_TRUE(Listed(w).isEmpty());
  EXPECT_TRUE(registry->User()->FavoritesReports.isEmpty());
  w->close();

  // An ordinary user's visible reports come from the report rights stored in his row.
  const QByteArray blob = vx::ReportRightsBlob({{"ordens_mes", true}, {"ordens_situacao", false}}, "OS");
  const QString check = vx::RightsCheck(QByteArray()) + vx::RightsCheck(blob);
  const QStringList visible = vx::VisibleReportsFromRights(blob, check, "OS");
  EXPECT_EQ(visible, QStringList({"ORDENS_MES"}));
  EXPECT_TRUE(vx::VisibleReportsFromRights(blob, check, "XX").isEmpty());  // another system's rows
  QByteArray altered = blob;
  altered[altered.size() - 1] = altered.back() == '\0' ? '\1' : '\0';
  EXPECT_TRUE(vx::VisibleReportsFromRights(altered, check, "OS").isEmpty());  // an altered blob grants nothing
  EXPECT_TRUE(vx::VisibleReportsFromRights(blob, check.left(25), "OS").isEmpty());

  login(false, visible);
  EXPECT_TRUE(registry->User()->ModuleVisible("Reports"));
  auto* ordinary = Open();
  ASSERT_TRUE(ordinary);
  EXPECT_EQ(TopLevel(ordinary), QStringList({"Favoritos", "Pesquisa", "Gráficos"}));
  ordinary->TreeView1->setCurrentItem(Node(ordinary, "Gráficos\\Ordens de Serviço"));
  EXPECT_EQ(Listed(ordinary), QStringList({"Ordens de Serviço por Mês"}));
}

TEST_F(Repository, OpeningReportsAndCharts) {
  auto* w = Open();
  ASSERT_TRUE(w);
  // A report with filters opens its dialog, a chart the chart dialog.
  w->CriaRelatorio("ordens_situacao", false);
  auto* dialog = qobject_cast<TFrmRelatorio*>(w->FChildForm.data());
  ASSERT_TRUE(dialog) << boxes.lastText().toStdString();
  EXPECT_EQ(dialog->windowTitle(), "Ordens de Serviço por Situação");
  EXPECT_FALSE(w->isEnabled());  // the dialog holds the repository
  dialog->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w->isEnabled());
  w->CriaRelatorio("ordens_mes", true);
  auto* chart = qobject_cast<TFrmGrafico*>(w->FChildForm.data());
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->Button1->text(), "&Exibir");
  chart->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // A report without filters starts its runner at once: printjob with the definition, "1" and a blank.
  ASSERT_TRUE(QFile::copy(PK_ARGV_STUB, prog + "/printjob"));
  write("Reports/sem_filtros.zqd", "[INFORMACOES]\r\nTipo=F\r\nNomeRel=sem_filtros\r\nDescricaoRel=Sem filtros\r\n"
                                   "[DATASETS]\r\nCount=1\r\n");
  EXPECT_EQ(w->CountFilters("sem_filtros"), 0);
  EXPECT_EQ(w->CountFilters("ordens_situacao"), 3);
  EXPECT_EQ(w->CountFilters("nao_existe"), 0);
  w->CriaRelatorio("sem_filtros", false);
  ASSERT_TRUE(waitFor([&] { return QFile::exists(prog + "/args.txt"); }, 10000));
  QFile args(prog + "/args.txt");
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(args.readAll()), "[" + prog + "/Reports/sem_filtros.zqd]\n[1]\n[ ]\n");
}

// In the main window the repository is a sub-window of its area; the filter window it opens is a
// dialog the window system keeps over the main window, not a sub-window that a click on the
// greyed list sent behind it.
TEST_F(Repository, TheFilterWindowStaysOverTheListItHolds) {
  QMainWindow main;
  auto* area = new QMdiArea;
  main.setCentralWidget(area);
  main.resize(1024, 700);
  main.show();
  auto* w = Open();
  ASSERT_TRUE(w);
  QWidget* listFrame = w->Frame();
  ASSERT_TRUE(qobject_cast<QMdiSubWindow*>(listFrame));  // the list is a sub-window
  w->CriaRelatorio("ordens_situacao", false);
  QPointer<TFrmRelatorio> dialog = qobject_cast<TFrmRelatorio*>(w->FChildForm.data());
  ASSERT_TRUE(dialog) << boxes.lastText().toStdString();
  EXPECT_FALSE(w->isEnabled());
  EXPECT_TRUE(dialog->isWindow());
  EXPECT_EQ(dialog->parentWidget(), &main);
  ASSERT_TRUE(dialog->windowHandle());
  EXPECT_EQ(dialog->windowHandle()->transientParent(), main.windowHandle());
  EXPECT_EQ(area->subWindowList().size(), 1);
  EXPECT_TRUE(dialog->isEnabled());
  EXPECT_TRUE(dialog->isVisible());
  // A click on the list's frame leaves the dialog open and the list held.
  QTest::mouseClick(listFrame, Qt::LeftButton, {}, QPoint(listFrame->width() / 2, 4));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(w->isEnabled());
  // Placed over the list, inside the main window.
  EXPECT_TRUE(main.geometry().contains(dialog->geometry().center()));
  dialog->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(dialog);
  EXPECT_TRUE(w->isEnabled());
}

TEST(ReportsModule, DeclaresItselfAsTheRepository) {
  QTemporaryDir dir;
  QDir().mkpath(dir.path() + "/Packages");
  ASSERT_TRUE(QFile::copy(PK_DIST_DIR "/Packages/Reports.so", dir.path() + "/Packages/Reports.so"));
  const QString cwd = QDir::currentPath();
  vx::TModuleInterface registry(dir.path());
  QDir::setCurrent(cwd);
  registry.RegisterModule("Reports");
  vx::TModuleInstance* m = registry.ModuleByName("Reports");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->ShortDescription(), "Relatórios");
  EXPECT_EQ(m->Description(), "Repositório de Relatórios");
  EXPECT_EQ(m->Category(), "Relatórios");
  EXPECT_EQ(m->IconRef(), "ICO32_Reports");
  EXPECT_EQ(m->Version(), "1.0");
  EXPECT_TRUE(m->RightList().isEmpty());
}
