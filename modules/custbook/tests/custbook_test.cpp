// The client register over the seeded demo database: a client created, edited, softly deleted and
// restored with the document checks; the CPF/CNPJ display; states and cities; notes; the list
// window's custom filter and column dialogs on the client list; and its print-out.
#include "custbook/UCad_Clientes.h"
#include "custbook/UDM_Clientes.h"
#include "custbook/UViz_Clientes.h"

#include "shared/Funcoes.h"
#include "shared/UPesquisa.h"
#include "shared/UVizFields.h"

#include "pdftext.h"
#include "pk/data/connection.h"
#include "pk/dataconn/DMConnection.h"
#include "pk/dataconn/connutils.h"
#include "pk/format.h"
#include "pk/db/testdb.h"
#include "pk/qttest.h"
#include "pk/scramble.h"

#include "vx/User.h"
#include "vx/resources.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>


using namespace custbook;
using shared::TFrmPesquisa;
using shared::TFrmVizFields;

namespace {

using pk::qttest::saveShot;

class CustbookTest : public pk::db::TestDatabase {
 protected:
  CustbookTest() : TestDatabase(true) {}

  void SetUp() override {
    TestDatabase::SetUp();
    const QFileInfo fi(params().database);
    QFile f(folder() + "/Config.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[DATABASE]\nHost=\nPath=%1\nFile=%2\nUser=SYSDBA\nPassword=%3\n")
                .arg(fi.absolutePath(), fi.fileName(),
                     QString::fromStdString(pk::scramble::encryptPass(params().password.toStdString())))
                .toUtf8());
    f.close();
    pk::dataconn::DMConnection = new pk::dataconn::TDMConnection(folder(), QStringLiteral("custbook_test"));
    const QString cwd = QDir::currentPath();
    registry = std::make_unique<vx::TModuleInterface>(folder());
    QDir::setCurrent(cwd);
    registry->HImgDLL = vx::resources::LoadResourceLibraryFrom(QStringLiteral(PK_DIST_DIR), QStringLiteral("picbank"));
    registry->HIcoDLL = vx::resources::LoadResourceLibraryFrom(QStringLiteral(PK_DIST_DIR), QStringLiteral("glyphbank"));
    registry->SetDBConnection(pk::dataconn::DMConnection->FDConnection1.Database());
    registry->RegisterExternalModule("custbook", "Cadastro de Clientes", "Cadastros", "custbook-test", "");
    module = registry->ModuleByName("custbook");
    module->RegisterRights("Read;New;Edit;Delete;");
    auto user = std::make_unique<vx::TUser>(registry.get());
    user->SetId(7);
    for (const char* r : {"Read", "New", "Edit", "Delete"}) user->GrantRight("custbook", r);
    registry->SetUser(std::move(user));
    boxes = std::make_unique<Boxes>();
  }

  void TearDown() override {
    pk::qttest::deleteWindows<shared::TFrmBase>();
    boxes.reset();
    registry.reset();
    delete pk::dataconn::DMConnection;
    TestDatabase::TearDown();
  }

  TFrmViz_Clientes* openList() {
    auto* list = qobject_cast<TFrmViz_Clientes*>(CreateVizClientes(module));
    if (list) list->Locate(QString());  // every client
    return list;
  }
  TFrmCad_Clientes* record(TFrmViz_Clientes* list) { return qobject_cast<TFrmCad_Clientes*>(list->FChildForm.data()); }
  // "Novo" on the list shown: the record window of a new client, active (null when none opened).
  TFrmCad_Clientes* newClient() {
    TFrmViz_Clientes* list = openList();
    if (!list) return nullptr;
    list->show();
    list->BtnNovoClick();
    TFrmCad_Clientes* cad = record(list);
    return cad && pk::qttest::activate(cad) ? cad : nullptr;
  }

  QString db(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(database());
    q.prepare(sql);
    for (const QVariant& v : values) q.addBindValue(v);
    q.exec();
    return q.next() ? q.value(0).toString().trimmed() : QStringLiteral("<none>");
  }
  // The boxes shown, as "<caption>: <text>".
  struct Boxes : pk::qttest::MessageBoxRecorder {
    QStringList shownBoxes;
    void shown(const pk::qttest::ShownBox& b) override { shownBoxes << b.caption + ": " + b.text; }
  };
  QStringList shown() const { return boxes->shownBoxes; }
  void clearBoxes() { boxes->shownBoxes.clear(); }
  QString lastBox() const { return shown().isEmpty() ? QString() : shown().last(); }

  static void type(vx::TDBEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    e->UpdateRecord();
  }
  // The confirm button as the user presses it: refusals are shown, not thrown.
  static void confirm(TFrmCad_Clientes* cad) { cad->BtnConfirmar->click(); }
  static void choose(vx::TVXDBLookupComboTree* c, const QString& text) {
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
  }

  std::unique_ptr<vx::TModuleInterface> registry;
  vx::TModuleInstance* module = nullptr;
  std::unique_ptr<Boxes> boxes;  // questions answered Yes
};

}  // namespace

TEST_F(CustbookTest, CreateEditSoftDeleteAndRestoreAClient) {
  TFrmViz_Clientes* list = openList();
  ASSERT_TRUE(list) << lastBox().toStdString();
  EXPECT_EQ(list->windowTitle(), "Cadastro de Clientes");
  EXPECT_EQ(list->DM()->FDQClientes->RecordCount(), 3);
  // Numbers show formatted in the list.
  list->DM()->FDQClientes->Locate({"CD_CLI"}, {2}, false, false);
  EXPECT_EQ(list->DM()->FDQClientes->DisplayText(list->DM()->FDQClientes->FieldByName("NR_CPF")), "11.444.777/0001-61");

  list->BtnNovoClick();
  TFrmCad_Clientes* cad = record(list);
  ASSERT_TRUE(cad) << lastBox().toStdString();
  vx::TPkDataSet* ds = list->DM()->FDQClientes;
  // A new client, before any input.
  EXPECT_EQ(cad->windowTitle(), "Cadastro de Clientes [Incluindo]");
  EXPECT_EQ(ds->ValueOf("CD_CLI").toInt(), 0);
  EXPECT_EQ(ds->ValueOf("DT_CAD").toDate(), QDate::currentDate());
  EXPECT_EQ(ds->ValueOf("CD_PAI").toInt(), 1058);
  EXPECT_EQ(ds->ValueOf("TF_DEL").toString(), "N");

  type(cad->DBEdit1, "oficina central ltda");
  EXPECT_EQ(ds->ValueOf("NM_CLI").toString(), "OFICINA CENTRAL LTDA");  // upper case
  type(cad->DBEdtEmail, "Contato@Central.example.com");
  choose(cad->DBLkpEstado, "SP");
  choose(cad->DBLkpCidade, "São Paulo");
  EXPECT_EQ(ds->ValueOf("CD_CID").toInt(), 3550308);
  type(cad->DBEdtCEP, "01001000");
  EXPECT_EQ(cad->DBEdtCEP->text(), "01001-000");
  type(cad->DBEdtTelefone, "11912345678");

  // Document checks: CPF, CNPJ and, for a company, the state registration of its state.
  struct Case {
    QString cpf, ie, message;
  };
  const QList<Case> cases = {
      {"52998224724", "", "Aviso: Número de CPF inválido! Entre com um CPF válido antes de prosseguir."},
      {"11444777000162", "", "Aviso: Número de CNPJ inválido! Entre com um CNPJ válido antes de prosseguir."},
      {"1144477700016", "", "Aviso: Número de CPF ou CNPJ inválido! Entre com um CNPJ válido antes de prosseguir."},
      {"11444777000161", "110042490115",
       "Aviso: Inscrição Estadual inválida! Entre com uma Inscrição Estadual válido antes de prosseguir."},
  };
  for (const Case& c : cases) {
    type(cad->DBEdit2, c.cpf);
    type(cad->DBEdtIdentidade, c.ie);
    clearBoxes();
    confirm(cad);
    EXPECT_EQ(lastBox(), c.message) << c.cpf.toStdString();
    EXPECT_EQ(ds->State(), vx::TDataSetState::dsInsert);
  }
  type(cad->DBEdtIdentidade, "110042490114");
  saveShot(cad, "custbook_record.png");
  clearBoxes();
  confirm(cad);
  EXPECT_EQ(shown(), QStringList({"Confirmação: Confirma os dados?"}));
  QCoreApplication::processEvents();

  // Stored under the generator's code; the list went to the new row.
  const QString code = db("SELECT CD_CLI FROM CLIENTES WHERE NM_CLI = 'OFICINA CENTRAL LTDA'");
  EXPECT_EQ(code, "4");
  EXPECT_EQ(db("SELECT GEN_ID(GEN_CLIENTES, 0) FROM RDB$DATABASE"), "4");
  EXPECT_EQ(db("SELECT NR_CEP || '|' || NR_TEL || '|' || NR_CPF || '|' || TX_EML FROM CLIENTES WHERE CD_CLI = 4"),
            "01001000|11912345678|11444777000161|Contato@Central.example.com");
  EXPECT_EQ(ds->RecordCount(), 1);
  EXPECT_EQ(ds->ValueOf("CD_CLI").toInt(), 4);
  EXPECT_EQ(ds->ValueOf("NM_CID").toString(), "São Paulo");
  EXPECT_EQ(list->DBGrd->model()->index(0, 0).data().toString(), "00000004");
  saveShot(list, "custbook_list.png");

  // Edit.
  list->BtnAlterarClick();
  cad = record(list);
  ASSERT_TRUE(cad);
  EXPECT_EQ(cad->windowTitle(), "Cadastro de Clientes [Alterando]");
  type(cad->DBEdtFantasia, "central");
  confirm(cad);
  QCoreApplication::processEvents();
  EXPECT_EQ(db("SELECT NM_FNT FROM CLIENTES WHERE CD_CLI = 4"), "CENTRAL");

  // Soft delete: the row stays, marked.
  clearBoxes();
  list->BtnExcluirClick();
  cad = record(list);
  ASSERT_TRUE(cad);
  confirm(cad);
  QCoreApplication::processEvents();
  EXPECT_EQ(shown(), QStringList({"Confirmação: Tem certeza que deseja excluir esse registro?"}));
  EXPECT_EQ(db("SELECT TF_DEL FROM CLIENTES WHERE CD_CLI = 4"), "S");

  // Restore: shown with the deleted rows, edited after the question, saved as not deleted.
  list->ExibirRegistrosExcludos1->setChecked(true);
  list->ExibirRegistrosExcluidosClick();
  ASSERT_TRUE(ds->Locate({"CD_CLI"}, {4}, false, false));
  EXPECT_EQ(ds->DisplayText(ds->FieldByName("TF_DEL")), "SIM");
  clearBoxes();
  list->BtnAlterarClick();
  EXPECT_EQ(shown().value(0), "Confirmação: Para efetuar alguma alteração, você deve restaurar o registro. Deseja "
                            "restaurar o registro selecionado?");
  cad = record(list);
  ASSERT_TRUE(cad);
  confirm(cad);
  QCoreApplication::processEvents();
  EXPECT_EQ(db("SELECT TF_DEL FROM CLIENTES WHERE CD_CLI = 4"), "N");
}

TEST_F(CustbookTest, CpfDisplayAndStateChange) {
  TFrmViz_Clientes* list = openList();
  ASSERT_TRUE(list);
  vx::TPkDataSet* ds = list->DM()->FDQClientes;
  const int cpf = ds->FieldByName("NR_CPF");
  ASSERT_TRUE(ds->Locate({"CD_CLI"}, {1}, false, false));
  list->show();

  // View mode: entering the CPF/CNPJ edit changes nothing.
  list->RunCommand([&] { list->CreateCad(4); });
  TFrmCad_Clientes* cad = record(list);
  ASSERT_TRUE(cad);
  cad->DBEdit2->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(cad->DBEdit2->text(), "529.982.247-25");
  cad->close();
  QCoreApplication::processEvents();

  // Edit mode: bare digits, all selected, while the edit has the focus; formatted after it.
  list->BtnAlterarClick();
  cad = record(list);
  ASSERT_TRUE(cad);
  ASSERT_TRUE(pk::qttest::activate(cad));
  cad->DBEdit2->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(cad->DBEdit2->text(), "52998224725");
  EXPECT_EQ(cad->DBEdit2->selectedText(), "52998224725");
  cad->DBEdit1->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(cad->DBEdit2->text(), "529.982.247-25");
  // Another state empties the city.
  EXPECT_EQ(ds->ValueOf("CD_CID").toInt(), 4106902);
  choose(cad->DBLkpEstado, "SC");
  EXPECT_TRUE(ds->ValueOf("CD_CID").isNull());
  EXPECT_EQ(cad->DBLkpCidade->currentIndex(), -1);
  EXPECT_GT(cad->DBLkpCidade->count(), 200);  // the cities of Santa Catarina
  // Closing while the CPF/CNPJ edit has the focus: the list shows formatted numbers again.
  cad->DBEdit2->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(ds->DisplayText(cpf), "52998224725");
  cad->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(ds->DisplayText(cpf), "529.982.247-25");
  EXPECT_EQ(db("SELECT NM_EST FROM CLIENTES WHERE CD_CLI = 1"), "PR");  // cancelled
}

// The notes as the user reaches them: the window shown at its size, a click on the tab "Observações",
// a click in the page and the text typed; the editor fills its page, what was typed is stored whole
// and black, for a new client and on "Alterar", and shows again when the client is opened.
TEST_F(CustbookTest, NotesTypedOnTheirPageAreStoredWholeAndShownAgain) {
  TFrmViz_Clientes* list = openList();
  ASSERT_TRUE(list);
  list->show();
  vx::TPkDataSet* ds = list->DM()->FDQClientes;
  // The record window opened by a button of the list, active as the user's click leaves it.
  auto open = [&](void (TFrmViz_Clientes::*button)()) -> TFrmCad_Clientes* {
    (list->*button)();
    TFrmCad_Clientes* cad = record(list);
    return cad && pk::qttest::activate(cad) ? cad : nullptr;
  };
  auto click = [](QWidget* w, QPoint at) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at); };
  // The notes page by its tab; what shows there.
  auto showNotes = [&](TFrmCad_Clientes* cad) -> QTextEdit* {
    click(cad->BtnTabSet, cad->BtnTabSet->tabRect(1).center());
    EXPECT_EQ(cad->PageControl->currentWidget(), cad->TabSheet5);
    const QRect page = cad->TabSheet5->rect();
    EXPECT_GE(page.height(), 200);
    EXPECT_EQ(cad->FrameRichText1->geometry(), page);
    QTextEdit* editor = cad->FrameRichText1->Editor;
    EXPECT_TRUE(editor->isVisible());
    const QRect shown(editor->mapTo(cad->TabSheet5, QPoint(0, 0)), editor->size());
    EXPECT_TRUE(page.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    EXPECT_GE(shown.width(), page.width() - 12);
    EXPECT_GE(editor->viewport()->height(), 6 * editor->fontMetrics().lineSpacing());
    return editor;
  };
  // A click in the middle of the page, then the keys.
  auto typeNotes = [&](TFrmCad_Clientes* cad, const QString& text) {
    const QPoint middle = cad->TabSheet5->rect().center();
    QWidget* under = cad->TabSheet5->childAt(middle);
    QWidget* target = under ? under : cad->TabSheet5;
    click(target, target->mapFrom(cad->TabSheet5, middle));
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClicks(QApplication::focusWidget(), text);
  };
  auto stored = [&](int code) { return db("SELECT BB_OBS FROM CLIENTES WHERE CD_CLI = ?", {code}); };
  auto confirm = [&](TFrmCad_Clientes* cad) {
    click(cad->BtnConfirmar, cad->BtnConfirmar->rect().center());
    QCoreApplication::processEvents();
  };

  // A new client.
  TFrmCad_Clientes* cad = open(&TFrmViz_Clientes::BtnNovoClick);
  ASSERT_TRUE(cad);
  click(cad->DBEdit1, cad->DBEdit1->rect().center());
  QTest::keyClicks(QApplication::focusWidget(), "OFICINA DO PORTO");
  QTextEdit* editor = showNotes(cad);
  typeNotes(cad, "Cliente preferencial 8765");
  EXPECT_EQ(editor->toPlainText(), "Cliente preferencial 8765");
  saveShot(cad, "custbook_notes.png");
  clearBoxes();
  confirm(cad);
  EXPECT_EQ(shown(), QStringList({"Confirmação: Confirma os dados?"}));
  ASSERT_FALSE(record(list));
  const int code = db("SELECT CD_CLI FROM CLIENTES WHERE NM_CLI = 'OFICINA DO PORTO'").toInt();
  ASSERT_GT(code, 0);
  QString notes = stored(code);
  EXPECT_TRUE(notes.startsWith("{\\rtf1")) << notes.toStdString();
  EXPECT_EQ(Funcoes::RichtToStr(notes.toStdString()), "Cliente preferencial 8765") << notes.toStdString();
  EXPECT_FALSE(notes.contains("\\cf")) << notes.toStdString();  // no colour chosen by the typing

  // The same client again: the notes show; more typed on "Alterar" is stored with them.
  ASSERT_TRUE(ds->Locate({"CD_CLI"}, {code}, false, false));
  cad = open(&TFrmViz_Clientes::BtnAlterarClick);
  ASSERT_TRUE(cad);
  editor = showNotes(cad);
  EXPECT_EQ(editor->toPlainText(), "Cliente preferencial 8765");
  typeNotes(cad, " - ligar antes");
  EXPECT_EQ(editor->toPlainText(), "Cliente preferencial 8765 - ligar antes");
  confirm(cad);
  ASSERT_FALSE(record(list)) << lastBox().toStdString();
  EXPECT_EQ(Funcoes::RichtToStr(stored(code).toStdString()), "Cliente preferencial 8765 - ligar antes");

  // A seeded client without notes, edited: the typed notes are stored and show when it is opened.
  list->Locate(QString());  // every client
  ASSERT_TRUE(ds->Locate({"CD_CLI"}, {3}, false, false));
  cad = open(&TFrmViz_Clientes::BtnAlterarClick);
  ASSERT_TRUE(cad);
  showNotes(cad);
  typeNotes(cad, "Prefere ");
  cad->FrameRichText1->BoldButton->click();
  QTest::keyClicks(QApplication::focusWidget(), "WhatsApp");
  confirm(cad);
  ASSERT_FALSE(record(list)) << lastBox().toStdString();
  notes = stored(3);
  EXPECT_TRUE(notes.contains("\\b WhatsApp")) << notes.toStdString();
  EXPECT_EQ(Funcoes::RichtToStr(notes.toStdString()), "Prefere WhatsApp");
  ASSERT_TRUE(ds->Locate({"CD_CLI"}, {3}, false, false));
  list->RunCommand([&] { list->CreateCad(4); });  // shown only
  cad = record(list);
  ASSERT_TRUE(cad);
  editor = showNotes(cad);
  EXPECT_EQ(editor->toPlainText(), "Prefere WhatsApp");
  EXPECT_EQ(cad->FrameRichText1->Editor->Rtf().trimmed(), notes);
  cad->close();
}

TEST_F(CustbookTest, FilterDialogNarrowsTheListWithBoundValues) {
  TFrmViz_Clientes* list = openList();
  ASSERT_TRUE(list);
  vx::TPkDataSet* ds = list->DM()->FDQClientes;
  list->ShowFilterDialog();
  auto* dlg = qobject_cast<TFrmPesquisa*>(list->FChildForm.data());
  ASSERT_TRUE(dlg) << lastBox().toStdString();
  EXPECT_EQ(dlg->windowTitle(), "Pesquisa Personalizada [Cadastro de Clientes]");
  EXPECT_FALSE(dlg->LstFields().contains("TF_DEL"));
  // Every field by its caption, none by its raw name.
  for (int i = 0; i < dlg->LstCampos->count(); ++i)
    EXPECT_NE(dlg->LstCampos->item(i)->text(), dlg->LstFields().at(i));
  EXPECT_EQ(dlg->LstCampos->item(int(dlg->LstFields().indexOf("CD_CID")))->text(), "Cód. Cidade");
  auto add = [&](const QString& field, const QString& op, const QString& v1, const QString& v2 = {}, int order = 0) {
    dlg->LstCampos->setCurrentRow(int(dlg->LstFields().indexOf(field)));
    dlg->CbOperador->setCurrentIndex(dlg->CbOperador->findText(op));
    dlg->CbOrdem->setCurrentIndex(order);
    for (auto [edit, picker, value] : {std::tuple{dlg->EValor1, dlg->DpValor1, v1}, {dlg->EValor2, dlg->DpValor2, v2}})
      if (edit->isVisibleTo(dlg)) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, value);
      }
    clearBoxes();
    dlg->Adicionar->click();
  };

  add("NM_EST", "Igual", "PR", {}, 2);
  add("NM_CLI", "Contém", "vista");
  // (text parameters go cast to a length that holds the column and the value)
  auto where = [&] { return dlg->WhereText().replace(QRegularExpression("VARCHAR\\(\\d+\\)"), "VARCHAR(n)"); };
  EXPECT_EQ(where(), " WHERE (C.NM_EST = CAST(:vFILTRO0 AS VARCHAR(n))) AND (C.NM_CLI LIKE '%' ||  "
                     "CAST(:vFILTRO1 AS VARCHAR(n)))");
  EXPECT_EQ(dlg->OrderText(), "ORDER BY C.NM_EST DESC");
  EXPECT_EQ(ds->DataSet().param("vFILTRO1"), QVariant("VISTA%"));
  EXPECT_EQ(ds->RecordCount(), 1);
  // The count is made apart and shows when made.
  EXPECT_TRUE(QTest::qWaitFor([&] { return list->LbRegCount->text() == "1 Registro"; }))
      << list->LbRegCount->text().toStdString();
  EXPECT_EQ(dlg->LstFiltros->item(0)->text(), "\"Estado\" = 'PR' (Descendente)");
  EXPECT_EQ(dlg->LstFiltros->item(1)->text(), "\"Nome/Razão Social\" Contém 'VISTA'");
  saveShot(dlg, "filter_dialog.png");

  // Removing the first renumbers the rest from 0.
  dlg->LstFiltros->setCurrentRow(0);
  dlg->Remover->click();
  EXPECT_EQ(where(), " WHERE (C.NM_CLI LIKE '%' ||  CAST(:vFILTRO0 AS VARCHAR(n)))");
  EXPECT_EQ(ds->DataSet().param("vFILTRO0"), QVariant("VISTA%"));

  // A date range binds two dates; the list shows it in day/month/year.
  dlg->Limpar->click();
  add("DT_CAD", "Intervalo", "01/02/2024", "29/02/2024");
  EXPECT_EQ(dlg->WhereText(), " WHERE (C.DT_CAD BETWEEN :vFI_INI0 AND :vFI_FIN0)");
  EXPECT_EQ(ds->DataSet().param("vFI_INI0"), QVariant(QDate(2024, 2, 1)));
  EXPECT_EQ(ds->DataSet().param("vFI_FIN0"), QVariant(QDate(2024, 2, 29)));
  EXPECT_EQ(dlg->LstFiltros->item(0)->text(), "\"Data Cadastro\" Entre '01/02/2024' e '29/02/2024'");
  EXPECT_EQ(ds->RecordCount(), 2);

  // Null tests; a prefix on a two-character column; typed quotes and SQL stay plain values.
  dlg->Limpar->click();
  add("NM_CNT", "Nulo", {});
  EXPECT_EQ(dlg->WhereText(), " WHERE (C.NM_CNT IS NULL)");
  EXPECT_EQ(dlg->LstFiltros->item(0)->text(), "\"Contato\" é Nulo");
  EXPECT_EQ(ds->RecordCount(), 3);
  add("NM_EST", "Começa com...", "SP");
  EXPECT_EQ(ds->RecordCount(), 1) << lastBox().toStdString();
  add("NM_CLI", "Contém", "X' OR 1=1 --");
  EXPECT_TRUE(ds->Active()) << lastBox().toStdString();
  add("NM_CLI", "Igual", QString(300, QLatin1Char('Z')));  // longer than the column: no row, no error
  EXPECT_TRUE(ds->Active()) << lastBox().toStdString();
  EXPECT_EQ(ds->RecordCount(), 0);
  EXPECT_FALSE(ds->SQL().contains("OR 1=1"));

  // A number field: an empty value is 0, letters are refused.
  dlg->Limpar->click();
  dlg->LstCampos->setCurrentRow(int(dlg->LstFields().indexOf("NR_CSA")));
  dlg->CbOperador->setCurrentIndex(0);
  dlg->EValor1->setText("");
  dlg->EValorExit(dlg->EValor1);
  EXPECT_EQ(dlg->EValor1->text(), "0");
  dlg->EValor1->setText("ABC");
  EXPECT_THROW(dlg->EValorExit(dlg->EValor1), std::exception);
  EXPECT_EQ(dlg->EValor1->text(), "ABC");
  // Read as every number typed: a thousands dot in a number of no decimals is refused naming the
  // field (it was read as 1500 here, as 1,5 elsewhere), and no condition is added.
  const QString caption = dlg->LstCampos->item(int(dlg->LstFields().indexOf("NR_CSA")))->text();
  add("NR_CSA", "Maior", "1.500");
  // (told as every value refused is, in a warning)
  EXPECT_EQ(lastBox(), QStringLiteral("Aviso: \"1.500\" não é um valor válido para o campo \"%1\". Informe um número inteiro.")
                           .arg(caption));
  EXPECT_EQ(dlg->LstFiltros->count(), 0);
  EXPECT_EQ(dlg->EValor1->text(), "1.500");

  // "Limpar" removes every condition and closes the list's query.
  add("NR_CSA", "Maior", "500");
  EXPECT_EQ(ds->RecordCount(), 2);
  dlg->Limpar->click();
  EXPECT_FALSE(ds->Active());
  EXPECT_EQ(list->LbRegCount->text(), "Nenhum registro");

  // A window's own fixed condition stays first; two orderings follow the order they were added in.
  list->SetWhere("C.CD_CLI > 1");
  add("NM_CNT", "Nulo", {}, {}, 1);
  add("NM_CLI", "Diferente", "X", {}, 2);
  EXPECT_EQ(where(), " WHERE C.CD_CLI > 1 AND (C.NM_CNT IS NULL) AND (C.NM_CLI <> CAST(:vFILTRO1 AS VARCHAR(n)))");
  EXPECT_EQ(dlg->OrderText(), "ORDER BY C.NM_CNT ASC, C.NM_CLI DESC");
  EXPECT_EQ(ds->RecordCount(), 2);
}

// F3 and the typed name find the client whatever its accents and letter case, as the global
// search does; a blank still stands for any text.
TEST_F(CustbookTest, TheSearchBoxFindsNamesWithoutRegardToAccents) {
  TFrmViz_Clientes* list = openList();
  ASSERT_TRUE(list);
  list->show();
  QCoreApplication::processEvents();
  vx::TPkDataSet* ds = list->DM()->FDQClientes;
  const struct {
    QString typed, found;
  } cases[] = {
      {"JOSE", "JOSÉ CARLOS PEREIRA"},
      {"comercio", "COMÉRCIO BOA VISTA LTDA"},
      {"COMÉRCIO VISTA", "COMÉRCIO BOA VISTA LTDA"},
      {"josé carlos", "JOSÉ CARLOS PEREIRA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    QTest::keyClick(list, Qt::Key_F3);
    QWidget* box = list->focusWidget();  // the window's, active or not
    ASSERT_EQ(box, list->EdtPesquisa);
    list->EdtPesquisa->selectAll();
    for (const QChar ch : c.typed)  // as keys, accented letters too
      QTest::sendKeyEvent(QTest::KeyAction::Click, box, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->LookingForRecords; }, 10000));
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->ValueOf("NM_CLI").toString(), c.found);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->LbRegCount->text() == "1 Registro"; }, 10000))
        << list->LbRegCount->text().toStdString();
  }
  saveShot(list, "clients_search_accents.png");
}

TEST_F(CustbookTest, ColumnLayoutChosenInTheDialogSurvivesARestart) {
  TFrmViz_Clientes* list = openList();
  ASSERT_TRUE(list);
  vx::TVXDBGrid* grid = list->DBGrd;
  ASSERT_EQ(grid->Column(1).FieldName, "NM_CLI");
  // The dialog is modal: the test works in it once it is up.
  bool checked = false;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<TFrmVizFields*>(QApplication::activeModalWidget());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Personalizar Campos [Cadastro de Clientes]");
    EXPECT_EQ(d->CheckListBox1->count(), grid->ColumnCount());
    EXPECT_EQ(d->CheckBox1->checkState(), Qt::Checked);
    // Hide "Contato": the box turns grey.
    d->CheckListBox1->item(3)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(grid->Column(3).Visible);
    EXPECT_EQ(d->CheckBox1->checkState(), Qt::PartiallyChecked);
    // "Subir" on the first line does nothing; "Descer" on the last neither.
    d->CheckListBox1->setCurrentRow(0);
    d->Button1->click();
    EXPECT_EQ(grid->Column(0).FieldName, "CD_CLI");
    d->CheckListBox1->setCurrentRow(d->CheckListBox1->count() - 1);
    d->Button2->click();
    EXPECT_EQ(grid->Column(grid->ColumnCount() - 1).FieldName, "TX_EML");
    // Move CPF/CNPJ up to the second place and rename it.
    d->CheckListBox1->setCurrentRow(4);
    for (int i = 0; i < 3; ++i) d->Button1->click();
    EXPECT_EQ(grid->Column(1).FieldName, "NR_CPF");
    EXPECT_EQ(d->CheckListBox1->currentRow(), 1);
    d->EdtTitle->setText("Documento");
    EXPECT_EQ(grid->Column(1).Title, "Documento");
    // A typed width lasts until the next selection, which restores the stored widths; selecting
    // fills the inputs without renaming anything.
    d->SEdtWidth->setValue(400);
    EXPECT_EQ(grid->Column(1).Width, 400);
    d->CheckListBox1->setCurrentRow(2);
    EXPECT_EQ(grid->Column(1).Width, 150);
    EXPECT_EQ(d->EdtTitle->text(), "Nome/Razão Social");
    EXPECT_EQ(grid->Column(1).Title, "Documento");
    // "Campos" hides everything, then shows everything; then all but "Contato" (now the fifth).
    d->CheckBox1->setCheckState(Qt::Unchecked);
    d->CheckBox1Click();
    for (int i = 0; i < grid->ColumnCount(); ++i) EXPECT_FALSE(grid->Column(i).Visible);
    d->CheckBox1->setCheckState(Qt::Checked);
    d->CheckBox1Click();
    d->CheckListBox1->item(4)->setCheckState(Qt::Unchecked);
    // The width typed last stays.
    d->CheckListBox1->setCurrentRow(1);
    d->SEdtWidth->setValue(180);
    saveShot(d, "column_dialog.png");
    checked = true;
    d->accept();
  });
  list->Campos1->trigger();
  ASSERT_TRUE(checked);
  list->close();
  pk::qttest::deleteWindows<shared::TFrmBase>();

  // A new list window reads the stored layout.
  list = openList();
  ASSERT_TRUE(list);
  grid = list->DBGrd;
  EXPECT_EQ(grid->Column(1).FieldName, "NR_CPF");
  EXPECT_EQ(list->GetColumnTitle(1), "Documento");
  EXPECT_EQ(grid->Column(1).Width, 180);
  EXPECT_EQ(grid->Column(2).FieldName, "NM_CLI");
  EXPECT_EQ(grid->Column(4).FieldName, "NM_CNT");
  EXPECT_FALSE(grid->Column(4).Visible);
  EXPECT_TRUE(grid->Column(3).Visible);
}

// The user's way: a wrong CPF typed, "Confirmar" refuses it and puts the focus back on the CPF/CNPJ
// edit; the number typed over it is the one checked and saved.
TEST_F(CustbookTest, AWrongCpfPutRightIsAccepted) {
  TFrmCad_Clientes* cad = newClient();
  ASSERT_TRUE(cad);
  cad->DBEdit1->setFocus();
  QTest::keyClicks(cad->DBEdit1, "maria teste");
  cad->DBEdit2->setFocus();
  QCoreApplication::processEvents();
  QTest::keyClicks(cad->DBEdit2, "12345678900");
  cad->DBEdtEmail->setFocus();
  QCoreApplication::processEvents();
  clearBoxes();
  confirm(cad);
  QCoreApplication::processEvents();
  EXPECT_EQ(shown(), QStringList({"Aviso: Número de CPF inválido! Entre com um CPF válido antes de prosseguir."}));
  // Nothing activated the window again after the box (as under a desktop that does not give the
  // activation back): the edit is still the window's focused control and takes what is typed.
  EXPECT_EQ(cad->focusWidget(), cad->DBEdit2);
  QTest::keyClick(cad->DBEdit2, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(cad->DBEdit2, "52998224725");
  clearBoxes();
  confirm(cad);
  QCoreApplication::processEvents();
  EXPECT_EQ(shown(), QStringList({"Confirmação: Confirma os dados?"}));
  EXPECT_EQ(db("SELECT NR_CPF FROM CLIENTES WHERE NM_CLI = 'MARIA TESTE'"), "52998224725");
}

// A client's name is typed in upper case as the database holds it: "µ" and "ÿ", whose capitals it
// cannot hold (a Greek "Μ", a "Ÿ"), stay as typed, nobody is told of a character that was never
// typed, and the name is saved as shown.
TEST_F(CustbookTest, UpperCaseNamesKeepLettersWhoseCapitalsTheDatabaseCannotHold) {
  TFrmCad_Clientes* cad = newClient();
  ASSERT_TRUE(cad);
  cad->DBEdit1->setFocus();
  for (const QChar c : QString::fromUtf8("maria µ ÿ")) {  // one key each, as a keyboard types
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(cad->DBEdit1, &key);
  }
  EXPECT_EQ(cad->DBEdit1->text(), QString::fromUtf8("MARIA µ ÿ"));
  cad->DBEdit2->setFocus();
  QCoreApplication::processEvents();
  QTest::keyClicks(cad->DBEdit2, "52998224725");
  clearBoxes();
  confirm(cad);
  QCoreApplication::processEvents();
  EXPECT_EQ(shown(), QStringList({"Confirmação: Confirma os dados?"}));
  EXPECT_EQ(db("SELECT NM_CLI FROM CLIENTES WHERE NM_CLI STARTING WITH 'MARIA'"), QString::fromUtf8("MARIA µ ÿ"));
}

namespace {

// A text of `size` characters as names and addresses are written (capitals, accents, blanks), or one
// word as an e-mail address is; it starts with `start`, so each client's differs.
QString filling(const QString& start, int size, bool oneWord) {
  static const QString words = QStringLiteral(
      " ASSISTÊNCIA TÉCNICA ELETRÔNICA E INFORMÁTICA COMÉRCIO DE EQUIPAMENTOS MANUTENÇÃO WWM");
  static const QString address = QStringLiteral(".atendimento.assistencia.tecnica@oficinamodelo.com.br");
  QString t = start;
  while (t.size() < size) t += oneWord ? address : words;
  t.truncate(size);
  if (t.endsWith(u' ')) t.back() = u'M';
  return t;
}

}  // namespace

// "Imprimir" on the client list with every value as long as its database column holds: the grid
// printer's PDF shows every heading and every value of the list's columns whole, every character
// once, each inside its own column and over no other column's text, on whichever page model.
TEST_F(CustbookTest, PrintingTheListShowsEveryValueWholeInsideItsColumn) {
  // The widest values each column takes, for six clients (with the demo's short ones around them).
  auto width = [&](const char* table, const char* column) {
    return db("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
              "R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = ? AND R.RDB$FIELD_NAME = ?",
              {QString::fromLatin1(table), QString::fromLatin1(column)})
        .toInt();
  };
  const char* texts[] = {"NM_CLI", "NM_FNT", "NM_CNT", "NR_IDE", "NM_RUA", "NM_CPL", "NM_BAI", "NM_EST", "TX_EML"};
  const char* digits[] = {"NR_CPF", "NR_CEP", "NR_TEL", "NR_FAX"};
  pk::data::exec(database(), "INSERT INTO CIDADES (CD_CID, NM_CID) VALUES (9999999, ?)",
                 {filling("CIDADE", width("CIDADES", "NM_CID"), false)});
  for (int k = 1; k <= 6; ++k) {
    QStringList columns{"CD_CLI", "NR_CSA", "CD_CID", "TF_DEL"};
    QVariantList values{2147483640 + k, 2147483647, 9999999, "N"};
    for (const char* c : texts) {
      columns << c;
      values << filling(QStringLiteral("%1%2").arg(QString::fromLatin1(c).mid(3)).arg(k), width("CLIENTES", c),
                        QByteArray(c) == "TX_EML");
    }
    for (const char* c : digits) columns << c, values << QString::number(k).repeated(width("CLIENTES", c));
    ASSERT_NO_THROW(pk::data::exec(database(),
                                   "INSERT INTO CLIENTES (" + columns.join(',') + ") VALUES (" +
                                       QStringList(columns.size(), "?").join(',') + ")",
                                   values));
  }
  TFrmViz_Clientes* list = openList();
  ASSERT_TRUE(list) << lastBox().toStdString();

  // The program folder of a print-out: the grid printer, its templates and the connection.
  QTemporaryDir folder;
  const QString program = folder.filePath("sheetgen");
  ASSERT_TRUE(QFile::copy(QStringLiteral(PK_DIST_DIR "/sheetgen"), program));
  QDir().mkpath(folder.filePath("Reports"));
  for (const char* t : {"sheetgen_ret.fr3", "sheetgen_pai.fr3"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(PK_DIST_DIR "/Reports/") + t, folder.filePath("Reports/") + t));
  pk::dataconn::saveConnection(folder.path(), params().host, params().database, params().user, params().password, {});

  for (const int model : {0, 1}) {
    SCOPED_TRACE(model ? "landscape" : "portrait");
    list->SetModelPrint(model);
    const shared::TGridPrintOut out = list->GridPrintOut();
    // What the list shows, column by column, row after row (a CPF/CNPJ, telephone or CEP with the mask
    // its digits ask for, as the windows show it).
    vx::TDataSetIntf* ds = list->MainDS();
    std::vector<pk::report::testing::ListColumn> shownColumns;
    for (const shared::TGridPrintColumn& c : out.Columns) {
      if (!c.Visible) continue;
      pk::report::testing::ListColumn column{c.DisplayLabel, {}};
      const int field = ds->FieldByName(c.FieldName);
      for (int row = 0; row < ds->RecordCount(); ++row)
        column.values << pk::format::maskedNumber(c.FieldName, ds->DisplayTextAt(row, field).trimmed());
      shownColumns.push_back(column);
    }
    ASSERT_EQ(shownColumns.size(), 16u);
    ASSERT_EQ(shownColumns[0].values.size(), 9);

    QFile data(folder.filePath("repvw.dat"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write(out.Data);
    data.close();
    out.WriteLayout(folder.filePath("repvwi.dat"));
    QDir(folder.filePath("ReportPreview")).removeRecursively();
    QString err;
    ASSERT_EQ(pk::qttest::runProgram(program, {"-SG81", "1"}, &err), 0) << err.toStdString();
    const QStringList pdfs = QDir(folder.filePath("ReportPreview")).entryList({"*.pdf"});
    ASSERT_EQ(pdfs.size(), 1);
    const QString pdf = folder.filePath("ReportPreview/" + pdfs[0]);
    EXPECT_EQ(pk::report::testing::checkListColumns(pk::report::testing::pdfWords(pdf), shownColumns).toStdString(), "");
    EXPECT_TRUE(pk::report::testing::pdfText(pdf).contains("Total de registros: 9"));
  }
}

// Every masked field of the client window (both telephones, the CEP, the CPF/CNPJ typed as bare
// digits) and the custom filter's telephone value, typed as people type: a click into it and the
// value typed, a click past its end and another value, Tab and typed, Ctrl+A and typed, one digit
// put right in the middle (BackSpace, or Delete, and the digit), one typed by mistake taken back by
// Ctrl+Z, digits and a formatted number pasted over it by Ctrl+V and by the edit's menu; ten digits
// over eleven and eleven over ten. Then
// Confirmar: the column holds the digits typed, and the client opened again shows them with their
// mask; the filter binds them and finds the client.
namespace {

struct TypingKind {
  const char* name;
  const char* edit;    // the record window's edit; empty: the custom filter's first value
  const char* column;
  QString longer, shorter, longerShown, shorterShown;
  // One digit put right: the value stored before, the arrow presses from the end (BackSpace) or from
  // the start (Delete) to the digit, the digit typed, the value then.
  QString wrongBack;
  int fromEnd;
  QString backDigit, rightBack;
  QString wrongDelete;
  int fromStart;
  QString deleteDigit, rightDelete;
};

const std::vector<TypingKind>& TypingKinds() {
  static const std::vector<TypingKind> kinds = [] {
    // "(41)97777-6666": End, Left 4, BackSpace, 5; Home, Right 4 (the arrows pass over the mask's
    // literals), Delete, 8.
    const TypingKind phone{"", "", "", "41988887777", "1133334444", "(41)98888-7777", "(11)3333-4444",
                           "41977776666", 4, "5", "41977756666", "41977776666", 4, "8", "41987776666"};
    TypingKind tel = phone, fax = phone, filter = phone;
    tel.name = "telefone", tel.edit = "DBEdtTelefone", tel.column = "NR_TEL";
    fax.name = "celular", fax.edit = "DBEdtCelular", fax.column = "NR_FAX";
    filter.name = "filtro_telefone", filter.column = "NR_TEL";
    return std::vector<TypingKind>{
        tel, fax, filter,
        {"cpf_cnpj", "DBEdit2", "NR_CPF", "11444777000161", "52998224725", "11.444.777/0001-61", "529.982.247-25",
         "52998294725", 4, "2", "52998224725", "52998294725", 6, "2", "52998224725"},
        {"cep", "DBEdtCEP", "NR_CEP", "80010000", "01001000", "80010-000", "01001-000", "80010000", 3, "9", "80019000",
         "80010000", 3, "2", "80020000"},
    };
  }();
  return kinds;
}

// What the user does in the field, with the field's values; the value it then holds.
struct TypingGesture {
  const char* name;
  std::function<QString(const TypingKind&)> before;  // stored (or typed into the filter) first; null: none
  std::function<void(QLineEdit*, const TypingKind&)> act;
  std::function<QString(const TypingKind&)> after;
};

void clickAt(QLineEdit* e, QPoint at) {
  QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, at);
  QCoreApplication::processEvents();  // what the window posts on the focus (the CPF/CNPJ's bare digits)
}
void clickMiddle(QLineEdit* e) { clickAt(e, e->rect().center()); }
void keys(QLineEdit* e, Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  for (int i = 0; i < times; ++i) QTest::keyClick(e, key, modifiers);
}
void pasteByKeys(QLineEdit* e, const QString& text) {
  QApplication::clipboard()->setText(text);
  QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
}
// "Colar" of the edit's own menu (a right click).
void pasteByMenu(QLineEdit* e, const QString& text) {
  QApplication::clipboard()->setText(text);
  const QPoint at = e->rect().center();
  QContextMenuEvent asked(QContextMenuEvent::Mouse, at, e->mapToGlobal(at));
  QCoreApplication::sendEvent(e, &asked);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(menu);
  for (QAction* a : menu->actions())
    if (a->text().section('\t', 0, 0) == QLineEdit::tr("&Paste")) {
      menu->setActiveAction(a);
      QTest::keyClick(menu, Qt::Key_Return);
      return;
    }
  FAIL() << "no paste in the edit's menu";
}
// Tab pressed in the input before it.
void tabInto(QLineEdit* e) {
  QWidget* before = e->previousInFocusChain();
  while (before != e && !(before->isVisible() && before->isEnabled() && (before->focusPolicy() & Qt::TabFocus)))
    before = before->previousInFocusChain();
  before->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(before, Qt::Key_Tab);
  QCoreApplication::processEvents();
  ASSERT_TRUE(e->hasFocus());
}

const std::vector<TypingGesture>& TypingGestures() {
  using K = const TypingKind&;
  static const std::vector<TypingGesture> gestures = {
      {"clique_e_digitado", nullptr,
       [](QLineEdit* e, K k) {
         clickMiddle(e);
         QTest::keyClicks(e, k.longer);
       },
       [](K k) { return k.longer; }},
      {"clique_depois_do_fim", [](K k) { return k.longer; },
       [](QLineEdit* e, K k) {
         clickAt(e, QPoint(e->width() - 4, e->height() / 2));
         QTest::keyClicks(e, k.shorter);
       },
       [](K k) { return k.shorter; }},
      {"tab_e_digitado", [](K k) { return k.shorter; },
       [](QLineEdit* e, K k) {
         tabInto(e);
         QTest::keyClicks(e, k.longer);
       },
       [](K k) { return k.longer; }},
      {"ctrl_a_e_digitado", [](K k) { return k.longer; },
       [](QLineEdit* e, K k) {
         clickMiddle(e);
         keys(e, Qt::Key_A, 1, Qt::ControlModifier);
         QTest::keyClicks(e, k.shorter);
       },
       [](K k) { return k.shorter; }},
      {"corrigido_com_backspace", [](K k) { return k.wrongBack; },
       [](QLineEdit* e, K k) {
         clickMiddle(e);
         keys(e, Qt::Key_End);
         keys(e, Qt::Key_Left, k.fromEnd);
         keys(e, Qt::Key_Backspace);
         QTest::keyClicks(e, k.backDigit);
       },
       [](K k) { return k.rightBack; }},
      {"corrigido_com_delete", [](K k) { return k.wrongDelete; },
       [](QLineEdit* e, K k) {
         clickMiddle(e);
         keys(e, Qt::Key_Home);
         keys(e, Qt::Key_Right, k.fromStart);
         keys(e, Qt::Key_Delete);
         QTest::keyClicks(e, k.deleteDigit);
       },
       [](K k) { return k.rightDelete; }},
      {"digitos_colados", [](K k) { return k.longer; },
       [](QLineEdit* e, K k) {
         clickMiddle(e);
         keys(e, Qt::Key_A, 1, Qt::ControlModifier);
         pasteByKeys(e, k.shorter);
       },
       [](K k) { return k.shorter; }},
      {"formatado_colado", [](K k) { return k.shorter; },
       [](QLineEdit* e, K k) {
         clickMiddle(e);
         keys(e, Qt::Key_A, 1, Qt::ControlModifier);
         pasteByKeys(e, k.longerShown);
       },
       [](K k) { return k.longer; }},
      {"digito_desfeito_com_ctrl_z", [](K k) { return k.longer; },
       [](QLineEdit* e, K) {
         clickMiddle(e);
         keys(e, Qt::Key_Home);
         QTest::keyClicks(e, "9");
         keys(e, Qt::Key_Z, 1, Qt::ControlModifier);
       },
       [](K k) { return k.longer; }},
      {"colado_pelo_menu", [](K k) { return k.longer; },
       [](QLineEdit* e, K k) {
         clickMiddle(e);
         keys(e, Qt::Key_A, 1, Qt::ControlModifier);
         pasteByMenu(e, k.shorterShown);
       },
       [](K k) { return k.shorter; }},
  };
  return gestures;
}

struct TypingRow {
  std::string name;
  const TypingKind* kind;
  const TypingGesture* gesture;
};

const std::vector<TypingRow>& TypingRows() {
  static const std::vector<TypingRow> rows = [] {
    std::vector<TypingRow> out;
    for (const TypingKind& k : TypingKinds())
      for (const TypingGesture& g : TypingGestures()) out.push_back({std::string(k.name) + "_" + g.name, &k, &g});
    return out;
  }();
  return rows;
}

class MaskedTyping : public CustbookTest, public ::testing::WithParamInterface<size_t> {};

}  // namespace

TEST_P(MaskedTyping, TheValueTypedIsTheValueStoredAndShown) {
  const TypingRow& row = TypingRows().at(GetParam());
  const TypingKind& k = *row.kind;
  const QString column = QString::fromLatin1(k.column);
  const QString before = row.gesture->before ? row.gesture->before(k) : QString();
  const QString expected = row.gesture->after(k);
  TFrmViz_Clientes* list = openList();
  ASSERT_TRUE(list) << lastBox().toStdString();
  list->show();
  vx::TPkDataSet* ds = list->DM()->FDQClientes;

  if (QByteArray(k.edit).isEmpty()) {
    // The custom filter: the telephone typed as its value finds the client who has it.
    pk::data::exec(database(), "UPDATE CLIENTES SET " + column + " = ? WHERE CD_CLI = 1", {expected});
    list->ShowFilterDialog();
    auto* dlg = qobject_cast<TFrmPesquisa*>(list->FChildForm.data());
    ASSERT_TRUE(dlg) << lastBox().toStdString();
    ASSERT_TRUE(pk::qttest::activate(dlg));
    dlg->LstCampos->setCurrentRow(int(dlg->LstFields().indexOf(column)));
    dlg->CbOperador->setCurrentIndex(dlg->CbOperador->findText("Igual"));
    QLineEdit* e = dlg->EValor1;
    ASSERT_TRUE(e->isVisible());
    if (!before.isEmpty()) {
      clickMiddle(e);
      QTest::keyClicks(e, before);
      ASSERT_EQ(e->displayText(), pk::format::maskedNumber(column, before));
    }
    row.gesture->act(e, k);
    EXPECT_EQ(e->displayText(), pk::format::maskedNumber(column, expected));
    clearBoxes();
    dlg->Adicionar->click();
    EXPECT_EQ(shown(), QStringList());
    EXPECT_EQ(ds->DataSet().param("vFILTRO0"), QVariant(expected));
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->ValueOf("CD_CLI").toInt(), 1);
    dlg->close();
    return;
  }

  pk::data::exec(database(), "UPDATE CLIENTES SET " + column + " = ? WHERE CD_CLI = 1",
                 {before.isEmpty() ? QVariant() : QVariant(before)});
  list->Locate(QString());
  ASSERT_TRUE(ds->Locate({"CD_CLI"}, {1}, false, false));
  list->BtnAlterarClick();
  TFrmCad_Clientes* cad = record(list);
  ASSERT_TRUE(cad && pk::qttest::activate(cad)) << lastBox().toStdString();
  auto* e = cad->findChild<vx::TDBEdit*>(QString::fromLatin1(k.edit));
  ASSERT_TRUE(e);
  row.gesture->act(e, k);
  if (HasFatalFailure()) return;
  saveShot(cad, QString::fromStdString("typing_" + row.name + ".png"));
  clearBoxes();
  confirm(cad);  // an edit asks nothing
  QCoreApplication::processEvents();
  EXPECT_EQ(shown(), QStringList());
  EXPECT_FALSE(record(list)) << "the window stayed open";
  EXPECT_EQ(db("SELECT " + column + " FROM CLIENTES WHERE CD_CLI = 1"), expected);
  // Opened again, the client shows it with its mask.
  ASSERT_TRUE(ds->Locate({"CD_CLI"}, {1}, false, false));
  list->RunCommand([&] { list->CreateCad(4); });
  cad = record(list);
  ASSERT_TRUE(cad);
  e = cad->findChild<vx::TDBEdit*>(QString::fromLatin1(k.edit));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->displayText(), pk::format::maskedNumber(column, expected));
  cad->close();
}

INSTANTIATE_TEST_SUITE_P(Campos, MaskedTyping, ::testing::Range(size_t(0), TypingRows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return TypingRows().at(info.param).name; });
