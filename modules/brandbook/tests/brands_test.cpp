// The registers of brands and models and of employees, loaded from the program folder as the host loads
// them, over the seeded database: names stop at their column's length where they are typed, and a new
// brand is the one whose models show and get the next model.
#include "pk/db/testdb.h"
#include "pk/qttest.h"
#include "vx/ModuleInterface.h"
#include "vx/User.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Brands : public pk::db::TestDatabase {
 protected:
  Brands() : pk::db::TestDatabase(true) {}
  void SetUp() override {
    pk::db::TestDatabase::SetUp();
    const QString prog = folder() + "/prog";
    QDir().mkpath(prog + "/Packages");
    for (const char* lib : {"brandbook", "signerbook"})
      ASSERT_TRUE(QFile::copy(QStringLiteral(PK_DIST_DIR "/Packages/%1.so").arg(lib),
                              prog + QStringLiteral("/Packages/%1.so").arg(lib)));
    const QString cwd = QDir::currentPath();
    registry = std::make_unique<vx::TModuleInterface>(prog);
    QDir::setCurrent(cwd);
    registry->SetDBConnection(database());
    auto user = std::make_unique<vx::TUser>(registry.get());
    user->SetId(1);
    user->SetSuperUser(true);
    registry->SetUser(std::move(user));
    registry->RegisterModule("brandbook");
    registry->RegisterModule("signerbook");
  }
  // Opens a register's window as the host does.
  void OpenWindow(const char* name, const QString& title) {
    vx::TModuleInstance* module = registry->ModuleByName(name);
    ASSERT_TRUE(module);
    module->Execute();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == title) window = w;
    ASSERT_TRUE(window);
    ASSERT_TRUE(pk::qttest::activate(window));
  }
  void Open() {
    ASSERT_NO_FATAL_FAILURE(OpenWindow("brandbook", "Marcas e Modelos"));
    const QList<QTableView*> views = window->findChildren<QTableView*>();
    ASSERT_EQ(views.size(), 2);
    brandsView = views[0];
    modelsView = views[1];
  }
  void TearDown() override {
    if (window) delete window.data();
    registry.reset();
    pk::db::TestDatabase::TearDown();
  }
  QPushButton* Button(const QString& caption) const {
    for (QPushButton* b : window->findChildren<QPushButton*>())
      if (b->text() == caption) return b;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
  }
  // Clicks `caption`; the name dialog it opens gets `typed` as the user types it, and `seen` is what
  // its edit shows, whole, when OK is clicked.
  void ClickAndType(const QString& caption, const QString& typed, QString* seen, bool wholeInView = true) {
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      QLineEdit* edit = dialog->findChild<QLineEdit*>();
      QTest::mouseClick(edit, Qt::LeftButton);
      QTest::keyClicks(edit, typed);
      *seen = edit->text();
      // The whole name shows in the edit.
      if (wholeInView) EXPECT_GE(edit->contentsRect().width(), edit->fontMetrics().horizontalAdvance(edit->text()));
      QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(Button(caption), Qt::LeftButton);
  }
  QStringList Shown(QTableView* view, int column) const {
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r) out << view->model()->index(r, column).data().toString();
    return out;
  }
  QStringList Stored(const QString& sql) {
    QSqlQuery q(database());
    EXPECT_TRUE(q.exec(sql));
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
  }

  std::unique_ptr<vx::TModuleInterface> registry;
  QPointer<QWidget> window;
  QTableView* brandsView = nullptr;
  QTableView* modelsView = nullptr;
  pk::qttest::MessageBoxRecorder boxes;
};

}  // namespace

TEST_F(Brands, ANewBrandAndItsModelStopAtTheirColumnsAndTheNewBrandIsTheOneChosen) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // A brand chosen shows its models.
  QTest::mouseClick(brandsView->viewport(), Qt::LeftButton, {},
                    brandsView->visualRect(brandsView->model()->index(0, 1)).center());
  EXPECT_EQ(Shown(modelsView, 1), QStringList({"NOTEBOOK N15", "SMARTPHONE X1"}));

  const QString longName = QString("ASSISTÊNCIA TÉCNICA AUTORIZADA ELETRÔNICOS DO BRASIL LTDA");  // 57
  QString seen;
  ClickAndType("Nova Marca", longName, &seen);
  EXPECT_EQ(seen, longName.left(50));
  EXPECT_TRUE(boxes.isEmpty()) << boxes.lastText().toStdString();
  EXPECT_EQ(Stored("SELECT NM_MRC FROM MARCAS WHERE CD_MRC > 1"), QStringList({longName.left(50)}));
  // The new brand is chosen, and the old one's models are gone from under it.
  ASSERT_TRUE(brandsView->currentIndex().isValid());
  EXPECT_EQ(brandsView->currentIndex().siblingAtColumn(1).data().toString(), longName.left(50));
  EXPECT_TRUE(Shown(modelsView, 1).isEmpty());

  const QString longModel = QString("MODELO PROFISSIONAL DE ALTA PERFORMANCE SÉRIE 2026 EDIÇÃO");  // 57
  ClickAndType("Novo Modelo", longModel, &seen);
  EXPECT_EQ(seen, longModel.left(50));
  EXPECT_TRUE(boxes.isEmpty()) << boxes.lastText().toStdString();
  EXPECT_EQ(Stored("SELECT NM_MOD FROM MARCAS_MODELOS WHERE CD_MRC > 1"), QStringList({longModel.left(50)}));
  EXPECT_EQ(Shown(modelsView, 1), QStringList({longModel.left(50)}));
}

// With no brand in the list there is none to add a model to: the button says so (it did nothing).
TEST_F(Brands, NovoModeloWithNoBrandChosenSaysSo) {
  QSqlQuery(database()).exec("DELETE FROM MARCAS_MODELOS");
  QSqlQuery(database()).exec("DELETE FROM MARCAS");
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_FALSE(brandsView->currentIndex().isValid());
  QTest::mouseClick(Button("Novo Modelo"), Qt::LeftButton);
  EXPECT_EQ(boxes.lastText(), "Escolha na lista a marca do novo modelo.");
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM MARCAS_MODELOS"), QStringList({"0"}));
}

// The employees register's "Novo" stops a name at its column too: a longer one was refused in the
// engine's English and the name typed was lost.
TEST_F(Brands, ANewEmployeesNameStopsAtItsColumn) {
  ASSERT_NO_FATAL_FAILURE(OpenWindow("signerbook", "Funcionários"));
  const QString longName = QString("JOSÉ ").repeated(21);  // 105
  QString seen;
  ClickAndType("Novo", longName, &seen, false);
  EXPECT_EQ(seen, longName.left(100));
  EXPECT_TRUE(boxes.isEmpty()) << boxes.lastText().toStdString();
  EXPECT_EQ(Stored("SELECT NM_FNC FROM FUNCIONARIOS WHERE NM_FNC STARTING WITH 'JOSÉ'"),
            QStringList({longName.left(100).trimmed()}));
}
