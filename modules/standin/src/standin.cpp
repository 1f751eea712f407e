#include "standin/standin.h"

#include "pk/data/dataset.h"
#include "pk/format.h"
#include "vx/DBControls.h"
#include "vx/Search.h"
#include "vx/messages.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QIdentityProxyModel>
#include <QVBoxLayout>

namespace standin {

QSqlDatabase Connection(vx::TModuleInterface* registry) {
  return registry ? registry->DBConnection() : QSqlDatabase();
}

QSqlDatabase Connection(vx::TModuleInstance* module) {
  return Connection(module ? module->ModuleInterface() : vx::TModuleInterface::Instance());
}

namespace {
void showError(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QStringLiteral("Erro"), text);
}

void runQuery(QSqlQueryModel* model, QSqlDatabase db, const QString& sql, const QVariantList& values,
              const QStringList& captions, QLabel* status) {
  if (!db.isOpen()) {
    model->clear();
    if (status) status->setText(QStringLiteral("Sem conexão com o banco de dados."));
    return;
  }
  QSqlQuery q(db);
  q.prepare(sql);
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) {
    model->clear();
    if (status) status->setText(q.lastError().text());
    return;
  }
  model->setQuery(std::move(q));
  while (model->canFetchMore()) model->fetchMore();
  for (int i = 0; i < captions.size() && i < model->columnCount(); ++i)
    model->setHeaderData(i, Qt::Horizontal, captions[i]);
  if (status) status->setText(QStringLiteral("%1 registro(s)").arg(model->rowCount()));
}
}  // namespace

namespace {
// Document numbers, telephones and postal codes shown with their masks, told by the column's name
// as the windows tell them (NR_CPF, NR_TEL, NR_CEP).
class MaskedNumbersModel : public QIdentityProxyModel {
 public:
  MaskedNumbersModel(QSqlQueryModel* source, QObject* parent) : QIdentityProxyModel(parent), FSource(source) {
    setSourceModel(source);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const QVariant v = QIdentityProxyModel::data(index, role);
    if (role != Qt::DisplayRole || v.isNull()) return v;
    return pk::format::maskedNumber(FSource->record().fieldName(index.column()), v.toString().trimmed());
  }

 private:
  QSqlQueryModel* FSource;
};
}  // namespace

ListWindow::ListWindow(vx::TModuleInstance* module, const QString& title, const QString& sql,
                       const QStringList& captions, QWidget* parent)
    : QWidget(parent), FModule(module), FSql(sql), FCaptions(captions) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  FView = new QTableView(this);
  FModel = new QSqlQueryModel(this);
  FView->setModel(new MaskedNumbersModel(FModel, this));
  FView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FView->setSelectionMode(QAbstractItemView::SingleSelection);
  FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FView->setAlternatingRowColors(true);
  FView->horizontalHeader()->setStretchLastSection(true);
  FView->verticalHeader()->hide();
  layout->addWidget(FView);
  FButtons = new QHBoxLayout;
  FStatus = new QLabel(this);
  FButtons->addWidget(FStatus, 1);
  layout->addLayout(FButtons);
  auto* close = AddButton(QStringLiteral("Fechar"));
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  resize(640, 420);
  Reload();
}

QPushButton* ListWindow::AddButton(const QString& caption) {
  auto* b = new QPushButton(caption, this);
  FButtons->insertWidget(1, b);
  return b;
}

void ListWindow::Reload() {
  runQuery(FModel, Connection(FModule), FSql, {}, FCaptions, FStatus);
  // Every column as wide as what it shows: names are not cut.
  FView->resizeColumnsToContents();
}

bool ListWindow::event(QEvent* e) {
  if (vx::asMessage(e, vx::WM_ACTIVATEMODULE)) {
    showNormal();
    raise();
    activateWindow();
    return true;
  }
  return QWidget::event(e);
}

QString AskText(QWidget* parent, const QString& title, const QString& label, int maxLength) {
  QInputDialog dialog(parent);
  dialog.setWindowTitle(title);
  dialog.setLabelText(label);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextValue(QString());
  if (auto* edit = dialog.findChild<QLineEdit*>(); edit && maxLength > 0) {
    edit->setMaxLength(maxLength);
    // Said where it stops, as every field does, by the label's words.
    vx::StopAtLength(edit, [label] { return QString(label).remove(QLatin1Char(':')).trimmed(); });
    // Wide enough to show a whole name as long as the column takes (up to a line's worth).
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(std::min(maxLength, 60), QChar('N'))));
  }
  return dialog.exec() == QDialog::Accepted ? dialog.textValue().trimmed() : QString();
}

int TextLength(QSqlDatabase db, const QString& table, const QString& column) {
  pk::data::DataSet ds(db);
  ds.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(column, table));
  try {
    ds.open();
  } catch (const std::exception&) {
    return 0;
  }
  return ds.fieldCount() > 0 && ds.fields()[0].type == QMetaType::QString ? ds.fields()[0].size : 0;
}

bool Exec(QWidget* parent, QSqlDatabase db, const QString& sql, const QVariantList& values) {
  QSqlQuery q(db);
  q.prepare(sql);
  for (const QVariant& v : values) q.addBindValue(v);
  if (q.exec()) return true;
  showError(parent, q.lastError().text());
  return false;
}

int NextId(QWidget* parent, QSqlDatabase db, const QString& generator) {
  QSqlQuery q(db);
  if (q.exec(QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(generator)) && q.next())
    return q.value(0).toInt();
  showError(parent, q.lastError().text());
  return -1;
}

namespace {

// The rows as read, some columns shown through a text of their own.
class ColumnTextModel : public QIdentityProxyModel {
 public:
  ColumnTextModel(const QHash<int, TColumnText>& texts, QObject* parent) : QIdentityProxyModel(parent), FTexts(texts) {}
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole)
      if (const auto it = FTexts.find(index.column()); it != FTexts.end())
        return (*it)(QIdentityProxyModel::data(index, Qt::EditRole));
    return QIdentityProxyModel::data(index, role);
  }

 private:
  QHash<int, TColumnText> FTexts;
};

class LookupDialog : public QDialog {
 public:
  LookupDialog(vx::TResearchResult* result, QSqlDatabase db, const QString& sql,
               const QString& filterColumn, const QStringList& captions, const QHash<int, TColumnText>& texts)
      : FResult(result), FDb(db), FSql(sql), FFilter(filterColumn), FCaptions(captions) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    FEdit = new QLineEdit(this);
    FEdit->setPlaceholderText(QStringLiteral("Digite para localizar..."));
    FView = new QTableView(this);
    FModel = new QSqlQueryModel(this);
    auto* shown = new ColumnTextModel(texts, this);
    shown->setSourceModel(FModel);
    FView->setModel(shown);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->horizontalHeader()->setStretchLastSection(true);
    FView->verticalHeader()->hide();
    FStatus = new QLabel(this);
    layout->addWidget(FEdit);
    layout->addWidget(FView);
    layout->addWidget(FStatus);
    connect(FEdit, &QLineEdit::textChanged, this, [this] { Refresh(); });
    connect(FEdit, &QLineEdit::returnPressed, this, [this] { Choose(); });
    // A double click, or Return on a row of the list (not only in the filter), chooses it.
    connect(FView, &QTableView::activated, this, [this] { Choose(); });
    resize(720, 420);
  }
  ~LookupDialog() override {
    if (FResult) FResult->SetRunning(false);
  }
  void Start(const QString& text) {
    FEdit->setText(text);
    Refresh();
  }
  void Refresh() {
    // The typed text is a bound value; the column comes from the module. A text the column cannot
    // hold finds nothing.
    QVariantList values;
    QString condition = vx::search::AccentFreeLike(QStringLiteral("T.") + FFilter,
                                                   vx::search::PrepareText(FEdit->text()), true, false, values);
    if (condition.isEmpty()) condition = QStringLiteral("1 = 0");
    runQuery(FModel, FDb, QStringLiteral("SELECT * FROM (%1) T WHERE %2").arg(FSql, condition), values, FCaptions,
             FStatus);
    FitColumns();
    if (FModel->rowCount() > 0) FView->selectRow(0);
  }
  // The column looked up by (a name, a description) takes the room the others leave; they are as
  // wide as what they show.
  void FitColumns() {
    QHeaderView* header = FView->horizontalHeader();
    const int searched = FModel->record().indexOf(FFilter);
    header->setStretchLastSection(searched < 0);
    for (int c = 0; c < FModel->columnCount(); ++c)
      header->setSectionResizeMode(c, c == searched ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
  }
  void Choose() {
    const int row = FView->currentIndex().isValid() ? FView->currentIndex().row() : -1;
    if (row < 0 || !FResult) return;
    const QSqlRecord rec = FModel->record(row);
    FResult->Results.clear();
    for (int i = 0; i < rec.count(); ++i) FResult->Results << rec.value(i);
    FResult->ResultCount = rec.count();
    FResult->SetExecuted(true);
    accept();
  }
  void done(int r) override {
    QDialog::done(r);
    if (FResult) FResult->SetRunning(false);
    FResult = nullptr;
  }

 private:
  vx::TResearchResult* FResult;
  QSqlDatabase FDb;
  QString FSql, FFilter;
  QStringList FCaptions;
  QLineEdit* FEdit;
  QTableView* FView;
  QSqlQueryModel* FModel;
  QLabel* FStatus;
};
}  // namespace

void OpenLookup(vx::TResearchResult* result, vx::TModuleInstance* module, const QString& title,
                const QString& sql, const QString& filterColumn, const QStringList& captions,
                const QString& startStr, const QHash<int, TColumnText>& texts) {
  auto* dlg = new LookupDialog(result, Connection(module), sql, filterColumn, captions, texts);
  dlg->setWindowTitle(title);
  dlg->Start(startStr);
  // Modal to the whole program: the window that asked takes no keys meanwhile (a letter typed
  // into an order's item grid would start a second look-up).
  dlg->setWindowModality(Qt::ApplicationModal);
  dlg->show();
  dlg->activateWindow();
}

}  // namespace standin
