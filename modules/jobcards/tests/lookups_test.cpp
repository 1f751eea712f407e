// The product and client look-ups an order uses, loaded from the program folder as the host loads
// them, over the seeded database: what they find and how they show it.
#include "modfixture.h"

#include <QDialog>
#include <QHeaderView>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QTest>

namespace {

class LookupsTest : public ModuleTest {
 protected:
  // Opens the look-up with `typed`, reads its rows as shown, and closes it without a choice;
  // `look` sees its list first.
  QList<QStringList> Rows(const QString& name, const QString& typed,
                          const std::function<void(QTableView*)>& look = {}) {
    QDir().mkpath(folder.filePath(QStringLiteral("Packages")));
    const QString file = QStringLiteral("/Packages/") + name + QStringLiteral(".so");
    QFile::link(QStringLiteral(PK_DIST_DIR) + file, folder.path() + file);
    if (!registry->ResearchByName(name)) registry->RegisterResearchModule(name);
    vx::TModuleInstance* module = moduleNamed(QStringLiteral("jobcards"), QStringLiteral("Ordens de Serviço"),
                                              QStringLiteral("Read;"));
    QList<QStringList> rows;
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->findChild<QTableView*>()) {
          QTableView* view = d->findChild<QTableView*>();
          if (look) look(view);
          for (int r = 0; r < view->model()->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < view->model()->columnCount(); ++c)
              row << view->model()->index(r, c).data().toString().trimmed();
            rows << row;
          }
          d->reject();
        }
    });
    int count = 0;
    chosen.clear();
    registry->ResearchByName(name)->Research(nullptr, module, typed, count, chosen);
    return rows;
  }
  vx::TResultArray chosen;  // what the last look-up answered
};

}  // namespace

TEST_F(LookupsTest, ProductsFoundWithoutAccentsAndShownInWords) {
  // "mao" finds "MÃO DE OBRA" as the global search does; the price is money and the type a word.
  const QList<QStringList> rows = Rows(QStringLiteral("goodseek"), QStringLiteral("mao"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0], QStringList({"4", "MÃO DE OBRA - TROCA DE TELA", "120,00", "SERVIÇO"}));
  const QList<QStringList> tela = Rows(QStringLiteral("goodseek"), QStringLiteral("tela lcd"));
  ASSERT_EQ(tela.size(), 1);
  EXPECT_EQ(tela[0].mid(2), QStringList({"350,00", "PRODUTO"}));
  // A deleted product is not offered.
  pk::data::exec(database(), "UPDATE PRODUTOS SET TF_DEL = 'S' WHERE CD_PRD = 4");
  EXPECT_TRUE(Rows(QStringLiteral("goodseek"), QStringLiteral("mão")).isEmpty());
}

TEST_F(LookupsTest, ClientsShowTheirDocumentMasked) {
  const QList<QStringList> rows = Rows(QStringLiteral("custseek"), QStringLiteral("jose"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0], QStringList({"3", "JOSÉ CARLOS PEREIRA", "390.533.447-05"}));
}

// The description, the column a product is looked up by, takes the room: every name shows whole,
// the code, price and type as wide as what they hold.
TEST_F(LookupsTest, TheDescriptionTakesTheRoom) {
  pk::data::exec(database(), "UPDATE PRODUTOS SET DS_PRD = 'CARREGADOR ORIGINAL USB-C 65W COM CABO DE 2 METROS' "
                             "WHERE CD_PRD = 1");
  int description = 0, type = 0, needed = 0;
  Rows(QStringLiteral("goodseek"), QString(), [&](QTableView* view) {
    QCoreApplication::processEvents();
    description = view->columnWidth(1);
    type = view->columnWidth(3);
    // What the longest description needs: its text and the cell's margins.
    for (int r = 0; r < view->model()->rowCount(); ++r)
      needed = std::max(needed, view->fontMetrics().horizontalAdvance(view->model()->index(r, 1).data().toString()) + 8);
  });
  EXPECT_GE(description, needed);
  EXPECT_GT(description, type);
}

// Return on a row of the list chooses it, as a double click does: a user who clicks a row and
// presses Return gets that item.
TEST_F(LookupsTest, ReturnOnTheListChoosesTheRow) {
  Rows(QStringLiteral("goodseek"), QString(), [](QTableView* view) {
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
  });
  ASSERT_FALSE(chosen.isEmpty());
  EXPECT_EQ(chosen.value(0).toInt(), 2);
  EXPECT_EQ(chosen.value(1).toString(), QStringLiteral("BATERIA 4000 MAH"));
}
