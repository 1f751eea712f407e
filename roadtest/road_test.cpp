// The road a shop owner walks in the running system, through the widgets a user sees: log in,
// register a client, open a service order, diagnose it with a part and a service, approve it with
// a note typed and "Confirmar" clicked at once, conclude it, deliver it taking the payment in the
// receipt window, find the "NFS-e" button, print the order form and run a report from the
// repository. Every window it opens is looked
// at with the main window at 1024x768: a label narrower than its text fails, and a screenshot of
// each goes to <build>/screenshots/road-*.png.
#include "fixture.h"  // the main window's test fixture (deskframe/tests)
#include "pdftext.h"
#include "steps.h"

#include "shared/UCad_Master.h"
#include "shared/UEnt_Master.h"
#include "shared/UViz_Master.h"
#include "vx/DBControls.h"
#include "vx/VXDBGrid.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QToolBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QToolButton>

using namespace desktest;

namespace {

using roadsteps::button;
using roadsteps::click;
using roadsteps::plain;

// Answers the windows that come up while a click of the test is still running (the lookups and the
// receipt dialogs are modal): each step runs once the window it names is the one in front.
class Script : public QObject {
 public:
  Script() {
    timer_.setInterval(25);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_.start();
  }
  // `name` is the window's object name or its title.
  void add(const QString& name, std::function<void(QWidget*)> action) { steps_.push_back({name, std::move(action)}); }
  bool done() const { return steps_.empty() && !busy_; }
  QStringList ran;

 private:
  void tick() {
    if (busy_ || steps_.empty()) return;
    QWidget* w = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->isVisible() && (t->objectName() == steps_.front().first || t->windowTitle() == steps_.front().first))
        w = t;
    if (!w || !w->isEnabled()) return;  // a window under a dialog of its own waits
    // A message box over it is answered first.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) return;
    auto step = std::move(steps_.front());
    steps_.pop_front();
    busy_ = true;
    ran << step.first;
    step.second(w);
    busy_ = false;
  }
  QTimer timer_;
  std::deque<std::pair<QString, std::function<void(QWidget*)>>> steps_;
  bool busy_ = false;
};

class ShopOwnerRoad : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    makeFolder();
    // The report runner and the order print-outs beside the programs.
    roadsteps::copyReports(prog());
    QFile::copy(PK_DIST_DIR "/printjob", prog() + "/printjob");
    startAsDemo(QSize(1024, 768));
  }

  // A label narrower than what it shows is clipped; the window's picture is kept for review.
  void look(QWidget* window, const QString& name) {
    ASSERT_TRUE(window) << name.toStdString();
    QCoreApplication::processEvents();  // the layouts it posted
    QStringList clipped;
    for (QLabel* l : window->findChildren<QLabel*>()) {
      if (!l->isVisibleTo(window) || l->text().trimmed().isEmpty() || l->wordWrap() || !l->pixmap().isNull())
        continue;
      if (l->width() < l->sizeHint().width())
        clipped << QStringLiteral("\"%1\" %2 < %3").arg(l->text()).arg(l->width()).arg(l->sizeHint().width());
    }
    EXPECT_TRUE(clipped.isEmpty()) << name.toStdString() << ": " << clipped.join("; ").toStdString();
    // A window smaller than its contents cuts its fields and buttons off (those inside a scrolled
    // area excepted).
    QStringList cut;
    const QRect room = window->rect();
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(window) ||
          !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractScrollArea*>(w)))
        continue;
      bool scrolled = false;
      for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(p) || qobject_cast<QToolBar*>(p)) scrolled = true;
      if (scrolled) continue;
      const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
      if (!room.contains(at))
        cut << QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
                   .arg(w->metaObject()->className(), w->objectName().isEmpty() ? w->property("text").toString() : w->objectName())
                   .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
    }
    EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << " (" << room.width() << "x" << room.height()
                               << "): " << cut.join("; ").toStdString();
    pk::qttest::saveShot(window->isWindow() ? window : mainWindow(), "road-" + name + ".png");
  }

  QAction* menuItem(const QString& top, const QString& item) { return roadsteps::menuItem(mainWindow(), top, item); }
  shared::TFrmViz_Master* list(const char* module) const {
    return qobject_cast<shared::TFrmViz_Master*>(reg->ModuleByName(module)->deskframe());
  }
  shared::TFrmCad_Master* record(const char* module) const {
    shared::TFrmViz_Master* l = list(module);
    return l ? qobject_cast<shared::TFrmCad_Master*>(l->FChildForm.data()) : nullptr;
  }
  template <class W = QWidget>
  static W* field(QWidget* window, const char* name) {
    W* w = window->findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
  }
  // The window of `w` is the active one, as under the user's hands.
  static void activate(QWidget* w) {
    EXPECT_TRUE(pk::qttest::activate(w));
  }
  // Clicks into a field and types.
  static void type(QWidget* w, const QString& text) {
    ASSERT_TRUE(w);
    activate(w);
    QTest::mouseClick(w, Qt::LeftButton);
    QTest::keyClicks(w, text);
  }
  static void tab(QWidget* window, const QString& caption) {
    auto* bar = window->findChild<QTabBar*>();
    ASSERT_TRUE(bar);
    for (int i = 0; i < bar->count(); ++i)
      if (bar->tabText(i) == caption) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        return;
      }
    FAIL() << "no tab " << caption.toStdString();
  }
  // In a lookup window: types the text to find and takes the first row with Enter.
  static void find(QWidget* lookup, const QString& text) {
    auto* edit = lookup->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  QString order(const char* column) {
    return value(QStringLiteral("SELECT %1 FROM ORDENS_SERVICO WHERE CD_EMP = 1 AND CD_VND = ?").arg(column), {fOrder})
        .toString()
        .trimmed();
  }
  // The action button of the service-order list for the current row.
  QToolButton* action(const QString& caption) {
    auto* b = qobject_cast<QToolButton*>(button(list("jobcards"), caption));
    return b;
  }

  // The tool bar's "Relatórios", the folder of the orders, "Ordens de Serviço por Situação" chosen
  // and Enter: its filter window, held by the repository.
  void openReportFilters(shared::TFrmBase** repository, shared::TFrmBase** filters, bool shots) {
    click(mainWindow(), "Relatórios");
    *repository = qobject_cast<shared::TFrmBase*>(reg->ModuleByName("Reports")->deskframe());
    ASSERT_TRUE(*repository);
    auto* tree = field<QTreeWidget>(*repository, "TreeView1");
    const QList<QTreeWidgetItem*> folders = tree->findItems(QStringLiteral("Ordens de Serviço"), Qt::MatchExactly);
    ASSERT_EQ(folders.size(), 1);
    activate(tree);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(folders.first()).center());
    QAbstractItemView* reports = nullptr;
    QModelIndex chosen;
    ASSERT_TRUE(waitFor([&] {
      for (QAbstractItemView* v : (*repository)->findChildren<QAbstractItemView*>())
        if (v != tree && !qobject_cast<QHeaderView*>(v) && v->isVisible())
          for (int r = 0; r < v->model()->rowCount(); ++r)
            if (v->model()->index(r, 0).data().toString() == QStringLiteral("Ordens de Serviço por Situação")) {
              reports = v;
              chosen = v->model()->index(r, 0);
            }
      return reports != nullptr;
    }));
    if (shots) look(*repository, "14-relatorios");
    QTest::mouseClick(reports->viewport(), Qt::LeftButton, {}, reports->visualRect(chosen).center());
    EXPECT_EQ(reports->currentIndex().row(), chosen.row());
    if (shots) look(*repository, "15-relatorio-escolhido");  // its details below the list
    QTest::keyClick(reports, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return (*filters = (*repository)->FChildForm.data()) != nullptr; }));
    EXPECT_EQ((*filters)->windowTitle(), QStringLiteral("Ordens de Serviço por Situação"));
  }

  int fOrder = 0;
};

}  // namespace

TEST_F(ShopOwnerRoad, FromANewClientToTheDeliveredAndPrintedOrder) {
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Yes);
  QStringList expected;  // the boxes the road shows, in order

  // ---- the client register: the count over the list agrees with its rows
  QAction* clients = menuItem("Cadastros", "Cadastro de Clientes...");
  ASSERT_TRUE(clients);
  clients->trigger();
  shared::TFrmViz_Master* cl = list("custbook");
  ASSERT_TRUE(cl);
  ASSERT_TRUE(waitFor([&] { return cl->LbRegCount->text() == "3 Registros"; })) << cl->LbRegCount->text().toStdString();
  EXPECT_EQ(cl->DBGrd->model()->rowCount(), 3);
  look(cl, "01-clientes");
  click(cl, "Novo");
  shared::TFrmCad_Master* client = record("custbook");
  ASSERT_TRUE(client);
  look(client, "02-cliente-novo");
  type(field(client, "DBEdit1"), "OFICINA CENTRAL LTDA");
  auto* state = field<QComboBox>(client, "DBLkpEstado");
  state->setFocus();
  QTest::keyClicks(state, "SP");
  auto* city = field<QComboBox>(client, "DBLkpCidade");
  city->setFocus();
  QTest::keyClicks(city, "SAO PAULO");
  type(field(client, "DBEdit2"), "52998224725");
  // A landline has ten digits, a mobile number eleven: the mask fits both.
  auto* phone = field<vx::TDBEdit>(client, "DBEdtTelefone");
  type(phone, "1133334444");
  EXPECT_EQ(phone->displayText(), "(11)3333-4444");
  auto* mobile = field<vx::TDBEdit>(client, "DBEdtCelular");
  type(mobile, "11987654321");
  EXPECT_EQ(mobile->displayText(), "(11)98765-4321");
  look(client, "03-cliente-preenchido");
  click(client, "Confirmar");
  expected << "Confirma os dados?";
  ASSERT_TRUE(waitFor([&] { return record("custbook") == nullptr; })) << boxes.texts().join(" | ").toStdString();
  EXPECT_EQ(boxes.texts(), expected);
  const int clientCode = value("SELECT CD_CLI FROM CLIENTES WHERE NM_CLI = 'OFICINA CENTRAL LTDA'").toInt();
  EXPECT_GT(clientCode, 0);
  EXPECT_EQ(value("SELECT NR_TEL FROM CLIENTES WHERE CD_CLI = ?", {clientCode}).toString().trimmed(), "1133334444");
  EXPECT_EQ(value("SELECT NR_FAX FROM CLIENTES WHERE CD_CLI = ?", {clientCode}).toString().trimmed(), "11987654321");
  cl->close();

  // ---- a new service order: its defaults show at once
  QAction* orders = menuItem("Movimento", "Ordens de Serviço...");
  ASSERT_TRUE(orders);
  orders->trigger();
  shared::TFrmViz_Master* os = list("jobcards");
  ASSERT_TRUE(os);
  look(os, "04-ordens");
  click(os, "Novo");
  shared::TFrmCad_Master* cad = record("jobcards");
  ASSERT_TRUE(cad);
  EXPECT_EQ(field<QComboBox>(cad, "DBComboBox1")->currentText(), QStringLiteral("SERVIÇO"));
  EXPECT_EQ(field<QComboBox>(cad, "LkCD_FNC_REC")->currentText(), "ADMINISTRADOR DEMO");
  EXPECT_FALSE(field<QLineEdit>(cad, "DbDH_REC")->text().trimmed().isEmpty());
  look(cad, "05-ordem-nova");
  // Checks run before the question: without a client nothing is asked.
  boxes.clear();
  click(cad, "Confirmar");
  EXPECT_EQ(boxes.texts(), QStringList({"Informe um cliente."}));
  boxes.clear();

  Script script;
  script.add("Localizar Cliente", [&](QWidget* w) { find(w, "CENTRAL"); });
  auto* code = field<QLineEdit>(cad, "EdtCliente");
  activate(code);
  QTest::mouseClick(code, Qt::LeftButton);
  QTest::keyClick(code, Qt::Key_O);  // a letter starts the client lookup with it
  ASSERT_TRUE(waitFor([&] { return script.done(); }));
  EXPECT_EQ(field<QLineEdit>(cad, "DbNM_CLI")->text(), "OFICINA CENTRAL LTDA");
  type(field(cad, "DbTX_DEF_DCL"), "NAO LIGA");
  type(field(cad, "DBComboBox2"), "GENÉRICA");
  type(field(cad, "DBComboBox3"), "SMARTPHONE X1");
  type(field(cad, "DbDS_EQP"), "SMARTPHONE PRETO");
  click(cad, "Confirmar");
  ASSERT_TRUE(waitFor([&] { return record("jobcards") == nullptr; })) << boxes.texts().join(" | ").toStdString();
  EXPECT_EQ(boxes.texts(), QStringList({"Confirma os dados?"}));
  boxes.clear();
  fOrder = value("SELECT MAX(CD_VND) FROM VENDAS WHERE CD_CLI = ?", {clientCode}).toInt();
  ASSERT_GT(fOrder, 0);
  EXPECT_EQ(order("TP_SIT"), "A");
  ASSERT_EQ(os->MainDS()->ValueOf("CD_VND").toInt(), fOrder);

  // ---- diagnosis, with a part and a service: the ellipsis button and Insert add a line each
  ASSERT_TRUE(waitFor([&] { return action("Diagnóstico") != nullptr; }));
  click(os, "Diagnóstico");
  cad = record("jobcards");
  ASSERT_TRUE(cad);
  auto* diagnosis = field<QPlainTextEdit>(cad, "DBMemo3");
  EXPECT_TRUE(diagnosis->hasFocus());
  QTest::keyClicks(diagnosis, "TELA QUEBRADA, TROCAR A TELA");
  look(cad, "06-diagnostico");
  tab(cad, "Produtos/Serviços");
  auto* items = field<vx::TVXDBGrid>(cad, "VXDBGrid2");
  script.add("Localizar Produto/Serviço", [&](QWidget* w) { find(w, "TELA LCD"); });
  QWidget* ellipsis = items->EditButtonWidget();
  ASSERT_TRUE(ellipsis);
  QTest::mouseClick(ellipsis, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return script.done(); }));
  script.add("Localizar Produto/Serviço", [&](QWidget* w) { find(w, "TROCA DE TELA"); });
  activate(items);
  QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(items->model()->index(0, 1)).center());
  QTest::keyClick(items, Qt::Key_Insert);
  ASSERT_TRUE(waitFor([&] { return script.done(); }));
  // Insert again on the same line: its look-up again, closed without a choice.
  script.add("Localizar Produto/Serviço", [&](QWidget* w) { QTest::keyClick(w->findChild<QLineEdit*>(), Qt::Key_Escape); });
  activate(items);
  QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(items->model()->index(0, 1)).center());
  QTest::keyClick(items, Qt::Key_Insert);
  ASSERT_TRUE(waitFor([&] { return script.done(); }));
  ASSERT_EQ(items->model()->rowCount(), 2);
  EXPECT_EQ(items->model()->index(0, 1).data().toString(), "TELA LCD 6.5 POL");
  EXPECT_EQ(items->model()->index(1, 1).data().toString(), QStringLiteral("MÃO DE OBRA - TROCA DE TELA"));
  // The quantity of the part changes in its cell.
  activate(items);
  QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(items->model()->index(0, 4)).center());
  QTest::keyClicks(items, "2");
  ASSERT_TRUE(QApplication::focusWidget());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(items->model()->index(0, 6).data().toString(), "700,00");
  look(cad, "07-itens");
  click(cad, "Confirmar");
  ASSERT_TRUE(waitFor([&] { return record("jobcards") == nullptr; })) << boxes.texts().join(" | ").toStdString();
  EXPECT_EQ(boxes.texts(), QStringList({"Confirma os dados?"}));
  boxes.clear();
  EXPECT_EQ(order("TP_SIT"), "G");
  EXPECT_EQ(value("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CD_EMP = 1 AND CD_VND = ?", {fOrder}).toInt(), 2);
  EXPECT_EQ(value("SELECT NR_VLR_TOT FROM VENDAS WHERE CD_EMP = 1 AND CD_VND = ?", {fOrder}).toDouble(), 820.0);

  // ---- approval: the note typed and "Confirmar" clicked at once
  ASSERT_TRUE(waitFor([&] { return action("Aprovar") != nullptr; }));
  click(os, "Aprovar");
  cad = record("jobcards");
  ASSERT_TRUE(cad);
  auto* note = field<QPlainTextEdit>(cad, "DBMemo4");
  EXPECT_TRUE(note->hasFocus());
  QTest::keyClicks(note, "CLIENTE APROVOU POR TELEFONE");
  look(cad, "08-aprovacao");
  click(cad, "Confirmar");
  ASSERT_TRUE(waitFor([&] { return record("jobcards") == nullptr; })) << boxes.texts().join(" | ").toStdString();
  EXPECT_EQ(boxes.texts(), QStringList({"Confirma os dados?"}));
  boxes.clear();
  EXPECT_EQ(order("TP_SIT"), "V");
  EXPECT_EQ(order("TX_APV"), "CLIENTE APROVOU POR TELEFONE");

  // ---- conclusion
  ASSERT_TRUE(waitFor([&] { return action("Concluir") != nullptr; }));
  click(os, "Concluir");
  cad = record("jobcards");
  ASSERT_TRUE(cad);
  type(field(cad, "DbTX_OBS_SRV"), "TELA TROCADA E TESTADA");
  look(cad, "09-conclusao");
  click(cad, "Confirmar");
  ASSERT_TRUE(waitFor([&] { return record("jobcards") == nullptr; })) << boxes.texts().join(" | ").toStdString();
  boxes.clear();
  EXPECT_EQ(order("TP_SIT"), "C");

  // ---- delivery: the receipt window takes one tender in cash
  ASSERT_TRUE(waitFor([&] { return action("Entregar") != nullptr; }));
  click(os, "Entregar");
  cad = record("jobcards");
  ASSERT_TRUE(cad);
  type(field(cad, "DbNM_PES_ENT"), "JOAO DA SILVA");
  look(cad, "10-entrega");
  QString tenderShown, receiptShown;
  script.add("TFrmEnt_Numerario", [&](QWidget* w) {
    look(w, "11-numerario");
    tenderShown = QStringLiteral("%1x%2").arg(w->width()).arg(w->height());
    auto* forms = w->findChild<vx::TVXDBGrid*>("VXDBGrid1");
    ASSERT_TRUE(forms);
    for (int r = 0; r < forms->model()->rowCount(); ++r)
      if (forms->model()->index(r, 0).data().toString() == "DINHEIRO")
        QTest::mouseClick(forms->viewport(), Qt::LeftButton, {}, forms->visualRect(forms->model()->index(r, 0)).center());
    click(w, "Confirmar");
  });
  script.add("TFrmEnt_Recebimentos", [&](QWidget* w) {
    look(w, "12-recebimento");
    receiptShown = QStringLiteral("%1x%2").arg(w->width()).arg(w->height());
    auto* grid = w->findChild<vx::TVXDBGrid*>("VXDBGrid1");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(w->findChild<QLineEdit*>("EdtCL_TOT")->text(), "820,00");
    EXPECT_EQ(w->findChild<QLineEdit*>("EdtCL_RES")->text(), "0,00");
    click(w, "Confirmar");
  });
  click(cad, "Confirmar");
  ASSERT_TRUE(waitFor([&] { return record("jobcards") == nullptr && script.done(); }, 120000))
      << boxes.texts().join(" | ").toStdString() << " ran: " << script.ran.join(",").toStdString();
  EXPECT_EQ(script.ran.mid(script.ran.size() - 2), QStringList({"TFrmEnt_Numerario", "TFrmEnt_Recebimentos"}));
  EXPECT_EQ(boxes.texts(), QStringList({"Confirma os dados?", "Confirma os dados?"}));
  boxes.clear();
  EXPECT_EQ(order("TF_ENT"), "S");
  EXPECT_EQ(value("SELECT SUM(NR_VLR) FROM NUM_DINHEIRO WHERE CD_EMP = 1 AND CD_MOV = ?", {fOrder}).toDouble(), 820.0);

  // ---- the delivered order offers its service invoice, and its form prints
  ASSERT_TRUE(waitFor([&] { return action("NFS-e") != nullptr; }));
  look(os, "13-entregue");
  QDir preview(prog() + "/ReportPreview");
  click(os, "Imprimir");
  QString pdf;
  ASSERT_TRUE(waitFor(
      [&] {
        const QStringList found = preview.entryList({"*.pdf"}, QDir::Files);
        if (found.isEmpty()) return false;
        pdf = preview.filePath(found.first());
        return QFileInfo(pdf).size() > 0 && !pk::report::testing::pdfText(pdf).isEmpty();
      },
      120000));
  const QString text = pk::report::testing::pdfText(pdf);
  for (const QString& t : {QStringLiteral("%1").arg(fOrder, 6, 10, QLatin1Char('0')), QStringLiteral("OFICINA CENTRAL LTDA"),
                           QStringLiteral("TELA LCD 6.5 POL"), QStringLiteral("MÃO DE OBRA - TROCA DE TELA"),
                           QStringLiteral("820,00")})
    EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
  EXPECT_TRUE(boxes.isEmpty()) << boxes.texts().join(" | ").toStdString();

  // ---- a report run from the repository: the tool bar's "Relatórios", the folder of the orders,
  // "Ordens de Serviço por Situação" with its filters answered, its PDF read
  shared::TFrmBase* repository = nullptr;
  shared::TFrmBase* filters = nullptr;
  ASSERT_NO_FATAL_FAILURE(openReportFilters(&repository, &filters, true));
  // The company (the super user chooses it), no period, only the concluded orders.
  auto* company = field<QComboBox>(filters, "LookStart1");
  activate(company);
  QTest::mouseClick(company, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return company->view()->isVisible(); }));
  QTest::keyClick(company->view(), Qt::Key_Down);
  QTest::keyClick(company->view(), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !company->view()->isVisible(); }));
  EXPECT_FALSE(company->currentText().isEmpty());
  auto* situations = field<QTableWidget>(filters, "ChkList3");
  const QList<QTableWidgetItem*> concluded = situations->findItems(QStringLiteral("CONCLUÍDO"), Qt::MatchExactly);
  ASSERT_EQ(concluded.size(), 1);
  activate(situations);
  situations->scrollToItem(concluded.first());
  QTest::mouseClick(situations->viewport(), Qt::LeftButton, {}, situations->visualItemRect(concluded.first()).center());
  // (entering the list reads it again: its rows are new ones)
  QStringList checked;
  for (int r = 0; r < situations->rowCount(); ++r)
    if (situations->item(r, 0)->checkState() == Qt::Checked) checked << situations->item(r, 1)->text();
  EXPECT_EQ(checked, QStringList({QStringLiteral("CONCLUÍDO")}));
  look(filters, "16-relatorio-filtros");
  click(filters, "Imprimir");
  // Found by what it says: preview files are named by the second they are made, so the report can
  // take the name of the order's form printed just before it.
  QString reportText;
  ASSERT_TRUE(waitFor(
      [&] {
        for (const QString& f : preview.entryList({"*.pdf"}, QDir::Files)) {
          const QString text = pk::report::testing::pdfText(preview.filePath(f));
          if (text.contains(QStringLiteral("Ordens de Serviço por Situação"))) reportText = text;
        }
        return !reportText.isEmpty();
      },
      120000))
      << boxes.texts().join(" | ").toStdString();
  for (const QString& t : {QStringLiteral("Ordens de Serviço por Situação"), QStringLiteral("CONCLUÍDO"),
                           QStringLiteral("OFICINA CENTRAL LTDA"), QStringLiteral("SMARTPHONE PRETO"),
                           QStringLiteral("820,00")})
    EXPECT_TRUE(reportText.contains(t)) << t.toStdString() << "\n" << reportText.toStdString();
  // Only the concluded orders: the others of the database are left out.
  const int concludedOrders = value("SELECT COUNT(*) FROM ORDENS_SERVICO WHERE CD_EMP = 1 AND TP_SIT = 'C'").toInt();
  EXPECT_LT(concludedOrders, value("SELECT COUNT(*) FROM ORDENS_SERVICO WHERE CD_EMP = 1").toInt());
  EXPECT_TRUE(reportText.contains(QStringLiteral("Total geral: %1 ordem(ns)").arg(concludedOrders))) << reportText.toStdString();
  EXPECT_TRUE(boxes.isEmpty()) << boxes.texts().join(" | ").toStdString();
  click(filters, "Fechar");
  ASSERT_TRUE(waitFor([&] { return repository->FChildForm.isNull(); }));
  repository->close();

  // ---- Ctrl+F from inside the list reaches the search bar
  os->DBGrd->setFocus();
  QTest::keyClick(os->DBGrd, Qt::Key_F, Qt::ControlModifier);
  auto* search = mainWindow()->findChild<QLineEdit*>("EdtPesquisa");
  ASSERT_TRUE(waitFor([&] { return search->hasFocus(); }));
  EXPECT_TRUE(search->text().isEmpty());
  EXPECT_EQ(record("jobcards"), nullptr);
  // The client's telephone typed as it is shown finds the client.
  activate(search);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QTest::mouseClick(search, Qt::LeftButton);
  const int before = reg->SearchID();
  QTest::keyClicks(search, "(11)3333-4444");
  ASSERT_TRUE(waitFor([&] { return reg->SearchID() > before && !reg->Searching(); }));
  EXPECT_TRUE(waitFor([&] { return mainWindow()->findChild<QLabel*>("LbPesq")->text() == "Exibindo 1 resultado."; }))
      << mainWindow()->findChild<QLabel*>("LbPesq")->text().toStdString();
}

// The main window closed while the report repository holds its filter window: both go with it, and
// the host ends its windows without a crash.
TEST_F(ShopOwnerRoad, ClosingTheMainWindowWithAReportsFilterWindowOpen) {
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Yes);
  shared::TFrmBase* repository = nullptr;
  shared::TFrmBase* filters = nullptr;
  ASSERT_NO_FATAL_FAILURE(openReportFilters(&repository, &filters, false));
  QPointer<QWidget> heldRepository = repository, heldFilters = filters;
  stopHost();
  EXPECT_TRUE(heldRepository.isNull());
  EXPECT_TRUE(heldFilters.isNull());
}

// The employees' register lists telephones with their mask and names whole.
TEST_F(ShopOwnerRoad, EmployeesShowTheirTelephonesMaskedAndTheirNamesWhole) {
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Yes);
  QAction* employees = menuItem("Cadastros", "Cadastro de Funcionários...");
  ASSERT_TRUE(employees);
  employees->trigger();
  QTableView* view = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == QStringLiteral("Funcionários")) view = w->findChild<QTableView*>();
    return view && view->model()->rowCount() == 3;
  }));
  QStringList phones, cut;
  for (int r = 0; r < view->model()->rowCount(); ++r) {
    phones << view->model()->index(r, 3).data().toString();
    const QModelIndex name = view->model()->index(r, 1);
    if (view->fontMetrics().horizontalAdvance(name.data().toString()) > view->columnWidth(1)) cut << name.data().toString();
  }
  EXPECT_EQ(phones, QStringList({"", "(41)99999-0001", "(41)99999-0002"}));
  EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
  look(view->window(), "20-funcionarios");
}
