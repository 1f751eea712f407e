// The client register inside the running system: opened from the main window's menu, a client is
// created with the document checks, found through the search bar and opened from it, softly
// deleted (the search no longer finds it) and restored (found again).
#include "fixture.h"  // the main window's test fixture (deskframe/tests)

#include "shared/UCad_Master.h"
#include "shared/UViz_Master.h"
#include "vx/DBControls.h"

#include <QMenu>
#include <QMenuBar>

using namespace desktest;

namespace {

class ClientRegisterInTheHost : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    makeFolder();
    startAsDemo(QSize(1100, 760));
  }

  QLineEdit* box() const { return mainWindow()->findChild<QLineEdit*>("EdtPesquisa"); }
  // Types into the search box; the bottom line once the search has ended.
  QString search(const QString& text) {
    // The box searches once entered (focused) in the active main window; a child window's
    // activation still queued would leave the box again, so it is handled first.
    if (!pk::qttest::activate(mainWindow())) return "main window not active";
    box()->setFocus();
    QTest::mouseClick(box(), Qt::LeftButton);
    box()->selectAll();
    QTest::keyClicks(box(), text);
    const int before = reg->SearchID();
    if (!waitFor([&] { return reg->SearchID() > before && !reg->Searching(); })) return "search did not end";
    return mainWindow()->findChild<QLabel*>("LbPesq")->text();
  }
  QStringList rows() const {
    QStringList out;
    for (QFrame* f : mainWindow()->findChild<QFrame*>("PnPesquisa")->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
      if (f->isVisible() && f->objectName().startsWith("PnSearch"))
        out << f->findChild<QLabel*>("Lb1")->text() + " | " + f->findChild<QLabel*>("Lb2")->text();
    return out;
  }

  shared::TFrmViz_Master* list() const {
    return qobject_cast<shared::TFrmViz_Master*>(reg->ModuleByName("custbook")->deskframe());
  }
  shared::TFrmCad_Master* record() const {
    return list() ? qobject_cast<shared::TFrmCad_Master*>(list()->FChildForm.data()) : nullptr;
  }
  void type(const char* edit, const QString& text) {
    auto* e = record()->findChild<vx::TDBEdit*>(QString::fromLatin1(edit));
    ASSERT_TRUE(e) << edit;
    e->setText(text);
    emit e->textEdited(text);
    e->UpdateRecord();
  }
  void choose(const char* combo, const QString& text) {
    auto* c = record()->findChild<vx::TVXDBLookupComboTree*>(QString::fromLatin1(combo));
    ASSERT_TRUE(c) << combo;
    c->setCurrentIndex(c->findText(text));
  }
  QString tfDel() {
    return value("SELECT TF_DEL FROM CLIENTES WHERE NM_CLI = 'OFICINA CENTRAL LTDA'").toString().trimmed();
  }
};

}  // namespace

TEST_F(ClientRegisterInTheHost, CreateFindDeleteAndRestoreThroughTheMainWindow) {
  QAction* clients = nullptr;
  for (QAction* top : mainWindow()->menuBar()->actions())
    if (top->text() == "Cadastros")
      for (QAction* a : top->menu()->actions())
        if (a->text() == "Cadastro de Clientes...") clients = a;
  ASSERT_NE(clients, nullptr);
  clients->trigger();
  ASSERT_TRUE(list());
  EXPECT_EQ(list()->windowTitle(), "Cadastro de Clientes");

  pk::qttest::MessageBoxRecorder boxes;  // questions answered Yes
  list()->BtnNovo->click();
  ASSERT_TRUE(record()) << boxes.lastText().toStdString();
  type("DBEdit1", "OFICINA CENTRAL LTDA");
  choose("DBLkpEstado", "MG");
  choose("DBLkpCidade", "Belo Horizonte");
  // The checks run on confirming: a wrong CPF, then a company whose state registration is wrong.
  type("DBEdit2", "52998224724");
  record()->BtnConfirmar->click();
  EXPECT_EQ(boxes.lastText(), "Número de CPF inválido! Entre com um CPF válido antes de prosseguir.");
  type("DBEdit2", "11444777000161");
  type("DBEdtIdentidade", "0623079040082");
  record()->BtnConfirmar->click();
  EXPECT_EQ(boxes.lastText(), "Inscrição Estadual inválida! Entre com uma Inscrição Estadual válido antes de prosseguir.");
  type("DBEdtIdentidade", "0623079040081");
  record()->BtnConfirmar->click();
  EXPECT_EQ(boxes.lastText(), "Confirma os dados?");
  EXPECT_TRUE(waitFor([&] { return record() == nullptr; }));
  EXPECT_EQ(value("SELECT CD_CLI FROM CLIENTES WHERE NM_CLI = 'OFICINA CENTRAL LTDA'").toInt(), 4);
  list()->close();
  EXPECT_TRUE(waitFor([&] { return list() == nullptr; }));

  // The search bar finds it; Enter opens the register on it.
  EXPECT_EQ(search("oficina central"), "Exibindo 1 resultado.");
  EXPECT_EQ(rows(), QStringList({"OFICINA CENTRAL LTDA - 11.444.777/0001-61 | Nome: OFICINA CENTRAL LTDA"}));
  pk::qttest::saveShot(mainWindow(), "custbook-search-bar.png");
  QTest::keyClick(box(), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return list() && list()->MainDS()->Active() && list()->MainDS()->RecordCount() == 1; }));
  EXPECT_EQ(list()->MainDS()->ValueOf("CD_CLI").toInt(), 4);
  EXPECT_EQ(list()->MainDS()->ValueOf("NM_CID").toString(), "Belo Horizonte");
  pk::qttest::saveShot(mainWindow(), "custbook-opened-from-search.png");

  // Softly deleted, it is no longer found.
  list()->BtnExcluir->click();
  ASSERT_TRUE(record());
  record()->BtnConfirmar->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(tfDel(), "S");
  EXPECT_EQ(search("oficina central"), "Nenhum resultado foi encontrado.");

  // Restored from the list of deleted rows, it is found again.
  list()->ExibirRegistrosExcludos1->trigger();
  ASSERT_TRUE(list()->MainDS()->Locate({"CD_CLI"}, {4}, false, false));
  list()->BtnAlterar->click();
  ASSERT_TRUE(record());
  record()->BtnConfirmar->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(tfDel(), "N");
  EXPECT_EQ(search("central"), "Exibindo 1 resultado.");
}

// Ending the program while a client is being typed in says that the record will not be saved, as
// closing the record window does; without one it asks only whether to leave.
TEST_F(ClientRegisterInTheHost, LeavingTheProgramNamesTheRecordBeingEdited) {
  reg->ModuleByName("custbook")->Execute();
  ASSERT_TRUE(list());
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::No);
  mainWindow()->close();
  EXPECT_EQ(boxes.texts(), QStringList({"Você tem certeza que deseja sair?"}));
  list()->BtnNovo->click();
  ASSERT_TRUE(record());
  mainWindow()->close();  // a record opened, nothing typed yet: nothing to lose
  EXPECT_EQ(boxes.lastText(), "Você tem certeza que deseja sair?");
  type("DBEdit1", "OFICINA NOVA LTDA");
  boxes.clear();
  mainWindow()->close();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.lastText(), QStringLiteral("O registro em edição na janela \"%1\" não será salvo.\n\n"
                                             "Você tem certeza que deseja sair?")
                                  .arg(record()->windowTitle()));
  EXPECT_EQ(boxes.last().caption, "Confirmação");
  // Answered No: the program and the record stay as they were.
  EXPECT_TRUE(mainWindow()->isVisible());
  ASSERT_TRUE(record());
  EXPECT_EQ(record()->MainDS()->ValueOf("NM_CLI").toString(), "OFICINA NOVA LTDA");
}
