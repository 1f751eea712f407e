// Register of brands and their models (MARCAS, MARCAS_MODELOS).
#include "standin/standin.h"

#include <QHeaderView>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>

namespace {

QWidget* OpenBrands(vx::TModuleInstance* module) {
  auto* brands = new standin::ListWindow(module, QStringLiteral("Marcas e Modelos"),
                                         QStringLiteral("SELECT CD_MRC, NM_MRC FROM MARCAS ORDER BY NM_MRC"),
                                         {QStringLiteral("Código"), QStringLiteral("Marca")});
  // Models of the chosen brand under the brand list.
  auto* modelView = new QTableView(brands);
  auto* models = new QSqlQueryModel(modelView);
  modelView->setModel(models);
  modelView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  modelView->horizontalHeader()->setStretchLastSection(true);
  modelView->verticalHeader()->hide();
  static_cast<QBoxLayout*>(brands->layout())->insertWidget(1, modelView);
  auto showModels = [brands, models, module] {
    const QModelIndex cur = brands->View()->currentIndex();
    const int brand = cur.isValid() ? brands->Model()->index(cur.row(), 0).data().toInt() : -1;
    QSqlQuery q(standin::Connection(module));
    q.prepare(QStringLiteral("SELECT CD_IDX, NM_MOD FROM MARCAS_MODELOS WHERE CD_MRC = ? ORDER BY NM_MOD"));
    q.addBindValue(brand);
    if (!q.exec()) return;
    models->setQuery(std::move(q));
    models->setHeaderData(0, Qt::Horizontal, QStringLiteral("Item"));
    models->setHeaderData(1, Qt::Horizontal, QStringLiteral("Modelo"));
  };
  QObject::connect(brands->View()->selectionModel(), &QItemSelectionModel::currentRowChanged, brands, showModels);
  // The list read again has no brand chosen: no brand's models show.
  QObject::connect(brands->Model(), &QAbstractItemModel::modelReset, brands, showModels);

  QObject::connect(brands->AddButton(QStringLiteral("Nova Marca")), &QPushButton::clicked, brands, [=] {
    QSqlDatabase db = standin::Connection(module);
    const QString name = standin::AskText(brands, QStringLiteral("Nova Marca"), QStringLiteral("Marca:"),
                                          standin::TextLength(db, QStringLiteral("MARCAS"), QStringLiteral("NM_MRC")));
    if (name.isEmpty()) return;
    const int id = standin::NextId(brands, db, QStringLiteral("GEN_MARCAS"));
    if (id < 0 ||
        !standin::Exec(brands, db, QStringLiteral("INSERT INTO MARCAS (CD_MRC, NM_MRC) VALUES (?, ?)"), {id, name}))
      return;
    brands->Reload();
    // The new brand is the one chosen: its models (none yet) show, and "Novo Modelo" adds to it.
    for (int row = 0; row < brands->Model()->rowCount(); ++row)
      if (brands->Model()->index(row, 0).data().toInt() == id) brands->View()->selectRow(row);
  });
  QObject::connect(brands->AddButton(QStringLiteral("Novo Modelo")), &QPushButton::clicked, brands, [=] {
    const QModelIndex cur = brands->View()->currentIndex();
    if (!cur.isValid()) {
      QMessageBox::information(brands, QStringLiteral("Novo Modelo"),
                               QStringLiteral("Escolha na lista a marca do novo modelo."));
      return;
    }
    const int brand = brands->Model()->index(cur.row(), 0).data().toInt();
    const QString name =
        standin::AskText(brands, QStringLiteral("Novo Modelo"), QStringLiteral("Modelo:"),
                         standin::TextLength(standin::Connection(module), QStringLiteral("MARCAS_MODELOS"),
                                             QStringLiteral("NM_MOD")));
    if (name.isEmpty()) return;
    // The index of a model under its brand is the largest index plus one.
    if (standin::Exec(brands, standin::Connection(module),
                      QStringLiteral("INSERT INTO MARCAS_MODELOS (CD_MRC, CD_IDX, NM_MOD) "
                                     "SELECT ?, COALESCE(MAX(CD_IDX), 0) + 1, ? FROM MARCAS_MODELOS WHERE CD_MRC = ?"),
                      {brand, name, brand}))
      showModels();
  });
  brands->show();
  return brands;
}

}  // namespace

VX_MODULE_EXPORT vx::TModuleObject* CreateModule() {
  return new vx::TModule(OpenBrands, QStringLiteral("Marcas"), QStringLiteral("Cadastro de Marcas e Modelos"),
                         QStringLiteral("Cadastros"), 0, QStringLiteral("1.0"), QStringLiteral("ICO32_Marcas"),
                         QStringLiteral("Read;New;"), false, false);
}
