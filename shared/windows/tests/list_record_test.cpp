// A list window and its record window over a real Firebird table: insert, edit, soft delete and
// restore, required fields and document checks, rights, rounding, the grid layout, searching,
// the search-result message, and the lookup window.
#include "fixture.h"

#include "shared/UCad_Master.h"
#include "shared/UPesq_Master.h"
#include "shared/UViz_Master.h"
#include "vx/DBControls.h"
#include "vx/PkDataSet.h"

#include "pk/data/connection.h"
#include "pk/db/testdb.h"
#include "pk/ini.h"

#include <QFormLayout>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace shared;

namespace {

// Counts the queries a data set runs (every successful open).
void countQueries(vx::TPkDataSet& ds, int& count) {
  ds.DataSet().subscribe([&ds, &count](const pk::data::DataSetNotice& n) {
    if (n.kind == pk::data::DataSetNotice::Reset && ds.Active()) ++count;
  });
}

void describe(vx::TPkDataSet& ds) {
  ds.SetKeyFields({"ID"});
  using pk::data::MoneyKind;
  auto set = [&](const char* name, const char* label, MoneyKind money = MoneyKind::None, bool required = false) {
    vx::TFieldRef f = ds.FieldRef(ds.FieldByName(name));
    f.SetDisplayLabel(QString::fromUtf8(label));
    f.SetMoney(money);
    f.SetRequired(required);
  };
  set("ID", "Código");
  set("NM_CLI", "Nome", MoneyKind::None, true);
  set("NR_CPF", "CPF/CNPJ");
  set("NR_INS_EST", "Inscrição Estadual");
  set("NM_EST", "UF");
  set("VL_LIM", "Limite", MoneyKind::Value);
  set("QT", "Quantidade", MoneyKind::Amount);
  set("TF_DEL", "Excluído");
}

class TFrmCad_Clientes : public TFrmCad_Master {
  Q_OBJECT
 public:
  TFrmCad_Clientes(TFrmViz_Master* owner, vx::TModuleInstance* m, quint8 op, TKeyType kt, bool hide, QSqlDatabase db)
      : TFrmCad_Master(owner, m, op, kt, hide), ds(db, "CLI_T") {
    ds.Filtro({{}, {}, "ID", "", {}, {}, false, false});
    ds.Open();
    describe(ds);
    ds.OnNewRecord = [this] { ds.SetValueOf("ID", pk::data::generatorId(database, "GEN_CLI_T")); };
    database = db;
    SetMainDS(&ds);
    auto* form = new QFormLayout(TabSheet1);
    for (const char* f : {"ID", "NM_CLI", "NR_CPF", "NR_INS_EST", "NM_EST", "VL_LIM", "QT"}) {
      auto* e = new vx::TDBEdit(TabSheet1);
      e->setObjectName(QString::fromLatin1(f));
      e->SetDataSource(&ds, QString::fromLatin1(f));
      form->addRow(ds.Field(ds.FieldByName(f)).Label() + ":", e);
      edits[QString::fromLatin1(f)] = e;
    }
    edits["ID"]->SetReadOnly(true);
  }
  void type(const QString& field, const QString& text) {
    edits[field]->setText(text);
    emit edits[field]->textEdited(text);
    edits[field]->UpdateRecord();
  }
  vx::TPkDataSet ds;
  QSqlDatabase database;
  QMap<QString, vx::TDBEdit*> edits;
};

// A grid window over the client table: ordered by name, code and name columns.
void showClients(TFrmGrid_Master* w, vx::TPkDataSet& ds) {
  ds.Open();
  describe(ds);
  ds.Tag = ds.FieldByName("NM_CLI");
  w->SetMainDS(&ds);
  w->DBGrd->AddColumn("ID", "Código", 60);
  w->DBGrd->AddColumn("NM_CLI", "Nome", 220);
}

class TFrmViz_Clientes : public TFrmViz_Master {
  Q_OBJECT
 public:
  TFrmViz_Clientes(vx::TModuleInstance* m, QSqlDatabase db, bool readOnly = false)
      : TFrmViz_Master(nullptr, m, {}, vtFilter, ktFieldProviderFlag), ds(db, "CLI_T") {
    if (!readOnly)
      CadForm = [this, db](TFrmViz_Master* owner, vx::TModuleInstance* mod, quint8 op, TKeyType kt, bool hide) {
        lastCad = CreateForm<TFrmCad_Clientes>(owner, mod, op, kt, hide, db);
        return lastCad;
      };
    countQueries(ds, QueriesRun);
    ds.Filtro({{}, {}, "", "", {}, {}, false, false});
    showClients(this, ds);
    DBGrd->AddColumn("NR_CPF", "CPF/CNPJ", 120);
    DBGrd->AddColumn("VL_LIM", "Limite", 80);
    setWindowTitle("Clientes");
  }
  vx::TPkDataSet ds;
  int QueriesRun = 0;
  QPointer<TFrmCad_Clientes> lastCad;
};

class ListTest : public pk::db::TestDatabase {
 protected:
  void SetUp() override {
    pk::db::TestDatabase::SetUp();
    QSqlDatabase& db = database();
    pk::data::exec(db, "CREATE TABLE CLI_T (ID INTEGER NOT NULL PRIMARY KEY, NM_CLI VARCHAR(60), NR_CPF VARCHAR(14), "
                       "NR_INS_EST VARCHAR(20), NM_EST CHAR(2), VL_LIM DOUBLE PRECISION, QT DOUBLE PRECISION, "
                       "TF_DEL CHAR(1))");
    pk::data::exec(db, "CREATE GENERATOR GEN_CLI_T");
    pk::data::exec(db, "SET GENERATOR GEN_CLI_T TO 10");
    const char* rows[][4] = {{"1", "ANA SOUZA", "11144477735", "N"},
                             {"2", "BRUNO LIMA", "11444777000161", "N"},
                             {"3", "CARLA DIAS", "", "S"}};
    for (auto& r : rows)
      pk::data::exec(db, "INSERT INTO CLI_T (ID, NM_CLI, NR_CPF, VL_LIM, TF_DEL) VALUES (?, ?, ?, 100.5, ?)",
                     {QString(r[0]).toInt(), r[1], r[2], r[3]});
  }
  void TearDown() override {
    env.reset();
    pk::db::TestDatabase::TearDown();
  }
  TFrmViz_Clientes* Open(const QStringList& rights = {"Read", "New", "Edit", "Delete"}, bool readOnly = false) {
    env = std::make_unique<RegistryEnv>(rights);
    auto* w = CreateForm<TFrmViz_Clientes>(env->module, database(), readOnly);
    if (w) w->Locate("");
    return w;
  }
  QString dbValue(const QString& sql) {
    QSqlQuery q(database());
    q.exec(sql);
    return q.next() ? q.value(0).toString().trimmed() : QString("<none>");
  }
  std::unique_ptr<RegistryEnv> env;
};

}  // namespace

// A list longer than its first packet paints those rows without waiting for the server to count
// the whole result; the count shows when made, its thousands separated as every count shows.
TEST_F(ListTest, ALongListIsPaintedBeforeItIsCounted) {
  QVariantList ids, names;
  for (int i = 100; i < 1300; ++i) {
    ids << i;
    names << QStringLiteral("CLIENTE %1").arg(i);
  }
  QSqlQuery q(database());
  q.prepare("INSERT INTO CLI_T (ID, NM_CLI, TF_DEL) VALUES (?, ?, 'N')");
  q.addBindValue(ids);
  q.addBindValue(names);
  ASSERT_TRUE(q.execBatch()) << q.lastError().text().toStdString();
  auto* list = Open();
  ASSERT_TRUE(list) << env->lastText().toStdString();
  EXPECT_GT(list->DBGrd->model()->rowCount(), 0);
  EXPECT_LT(list->DBGrd->model()->rowCount(), 1202);
  EXPECT_EQ(list->LbRegCount->text(), "");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !list->LbRegCount->text().isEmpty(); }, 10000));
  EXPECT_EQ(list->LbRegCount->text(), "1.202 Registros");
  EXPECT_EQ(list->RecordCountShown(), 1202);
}

TEST_F(ListTest, InsertThroughTheRecordWindow) {
  auto* list = Open();
  ASSERT_TRUE(list) << env->lastText().toStdString();
  EXPECT_EQ(list->ds.RecordCount(), 2);  // the deleted row stays hidden
  EXPECT_EQ(list->LbRegCount->text(), "2 Registros");
  saveShot(list, "list_window.png");

  list->BtnNovoClick();
  TFrmCad_Clientes* cad = list->lastCad;
  ASSERT_TRUE(cad);
  EXPECT_EQ(cad->windowTitle(), "Cadastro de Clientes [Incluindo]");
  EXPECT_EQ(cad->ds.State(), vx::TDataSetState::dsInsert);
  EXPECT_EQ(list->FChildForm, cad);
  // The key of the chosen row is a bound parameter; an insert opens with one no row has.
  EXPECT_TRUE(cad->ds.SQL().contains("ID = :vKEY0"));
  EXPECT_EQ(cad->ds.DataSet().param("vKEY0"), QVariant(-111));
  cad->type("NM_CLI", "DANIEL ROCHA");
  cad->type("NR_CPF", "52998224725");
  // A value with more decimals than the window shows is refused, never rounded to what it shows.
  EXPECT_EQ(pk::qttest::errorOf([&] { cad->type("VL_LIM", "1,005"); }),
            "O campo \"Limite\" guarda no máximo 2 casas decimais: \"1,005\" não foi gravado. Informe o valor com até 2 "
            "casas decimais.");
  cad->type("VL_LIM", "1,01");
  cad->type("QT", "2,001");
  saveShot(cad, "record_window.png");
  env->boxes.setAnswer(QMessageBox::Yes);
  cad->BtnConfirmarClick();
  EXPECT_EQ(env->lastText(), "Confirma os dados?");
  EXPECT_EQ(dbValue("SELECT NM_CLI FROM CLI_T WHERE ID = 11"), "DANIEL ROCHA");
  EXPECT_EQ(dbValue("SELECT VL_LIM FROM CLI_T WHERE ID = 11").toDouble(), 1.01);
  EXPECT_EQ(dbValue("SELECT QT FROM CLI_T WHERE ID = 11").toDouble(), 2.001);
  QCoreApplication::processEvents();
  // The list shows the new row.
  EXPECT_EQ(list->ds.RecordCount(), 1);
  EXPECT_EQ(list->ds.ValueOf("ID").toInt(), 11);
  EXPECT_FALSE(list->isHidden());
}

TEST_F(ListTest, ValidationMessages) {
  auto* list = Open();
  list->BtnNovoClick();
  TFrmCad_Clientes* cad = list->lastCad;
  ASSERT_TRUE(cad);
  struct Case {
    QString name, cpf, ie, uf, message;
  };
  const QList<Case> cases = {
      {"", "", "", "", "Entre com um valor para o campo \"Nome\" antes de prosseguir."},
      {"X", "11144477736", "", "", "Número de CPF inválido! Entre com um CPF válido antes de prosseguir."},
      {"X", "11444777000162", "", "", "Número de CNPJ inválido! Entre com um CNPJ válido antes de prosseguir."},
      {"X", "111444777351", "", "",
       "Número de CPF ou CNPJ inválido! Entre com um CNPJ válido antes de prosseguir."},
      {"X", "11444777000161", "123", "SP",
       "Inscrição Estadual inválida! Entre com uma Inscrição Estadual válido antes de prosseguir."},
      {"X", "11444777000161", "ISENTO", "SP", ""},
      {"X", "11144477735", "123", "SP", ""},  // a person's registration is not checked
  };
  env->boxes.setAnswer(QMessageBox::No);  // "Confirma os dados?" answered No: nothing is saved
  for (const Case& c : cases) {
    env->boxes.clear();
    cad->type("NM_CLI", c.name);
    cad->type("NR_CPF", c.cpf);
    cad->type("NR_INS_EST", c.ie);
    cad->type("NM_EST", c.uf);
    try {
      cad->BtnConfirmarClick();
    } catch (const EAbort&) {
      // a refused check ends the confirm silently after its message
    }
    ASSERT_FALSE(env->boxes.isEmpty()) << c.cpf.toStdString();
    EXPECT_EQ(env->boxes.first().text, c.message.isEmpty() ? QString("Confirma os dados?") : c.message)
        << c.cpf.toStdString();
    if (!c.message.isEmpty()) {
      EXPECT_EQ(env->boxes.first().caption, "Aviso");
    }
  }
  EXPECT_EQ(dbValue("SELECT COUNT(*) FROM CLI_T"), "3");
  // Cancelling a changed row asks first.
  env->boxes.setAnswer(QMessageBox::No);
  cad->close();
  EXPECT_EQ(env->lastText(), "Você tem certeza que deseja cancelar?");
  EXPECT_TRUE(cad->isVisible());
  env->boxes.setAnswer(QMessageBox::Yes);
  cad->close();
  QCoreApplication::processEvents();
}

TEST_F(ListTest, EditSoftDeleteAndRestore) {
  auto* list = Open();
  list->ds.Locate({"ID"}, {2}, false, false);
  list->BtnAlterarClick();
  TFrmCad_Clientes* cad = list->lastCad;
  ASSERT_TRUE(cad);
  EXPECT_EQ(cad->Operation(), 2);
  EXPECT_EQ(cad->ds.RecordCount(), 1);
  cad->type("NM_CLI", "BRUNO LIMA FILHO");
  env->boxes.clear();
  cad->BtnConfirmarClick();
  EXPECT_TRUE(env->boxes.isEmpty());  // editing never asks
  EXPECT_EQ(dbValue("SELECT NM_CLI FROM CLI_T WHERE ID = 2"), "BRUNO LIMA FILHO");
  QCoreApplication::processEvents();

  // Soft delete.
  list->ds.Locate({"ID"}, {2}, false, false);
  list->BtnExcluirClick();
  cad = list->lastCad;
  ASSERT_TRUE(cad);
  EXPECT_EQ(cad->windowTitle(), "Cadastro de Clientes [Excluindo]");
  EXPECT_EQ(cad->BtnConfirmar->text(), "Excluir");
  env->boxes.setAnswer(QMessageBox::Yes);
  cad->BtnConfirmarClick();
  EXPECT_EQ(env->lastText(), "Tem certeza que deseja excluir esse registro?");
  EXPECT_EQ(dbValue("SELECT TF_DEL FROM CLI_T WHERE ID = 2"), "S");
  QCoreApplication::processEvents();
  list->Locate("");
  EXPECT_EQ(list->ds.RecordCount(), 1);

  // Shown again with "Exibir Registros Excluídos...".
  ASSERT_TRUE(list->ExibirRegistrosExcludos1->isVisible());
  list->ExibirRegistrosExcludos1->setChecked(true);
  list->ExibirRegistrosExcluidosClick();
  EXPECT_EQ(list->ds.RecordCount(), 3);
  list->ds.Locate({"ID"}, {2}, false, false);
  EXPECT_THROW(list->BtnExcluirClick(), vx::Exception);
  try {
    list->BtnExcluirClick();
  } catch (const vx::Exception& e) {
    EXPECT_EQ(e.message(), "Esse registro já foi excluído.");
  }
  saveShot(list, "list_window_deleted_rows.png");

  // Editing a deleted row asks to restore it; confirming writes TF_DEL = 'N'.
  env->boxes.setAnswer(QMessageBox::Yes);
  list->BtnAlterarClick();
  EXPECT_TRUE(env->lastText().startsWith("Para efetuar alguma alteração, você deve restaurar o registro."));
  cad = list->lastCad;
  ASSERT_TRUE(cad);
  cad->BtnConfirmarClick();
  EXPECT_EQ(dbValue("SELECT TF_DEL FROM CLI_T WHERE ID = 2"), "N");
}

// Another workstation saves the row while this one edits it: this save writes nothing and the user
// may read the row again (or keep the window as it is).
TEST_F(ListTest, ASaveOverAnotherWorkstationsChangeOffersToReload) {
  auto* list = Open();
  list->ds.Locate({"ID"}, {2}, false, false);
  list->BtnAlterarClick();
  QPointer<TFrmCad_Clientes> cad = list->lastCad;
  ASSERT_TRUE(cad);
  cad->type("NM_CLI", "BRUNO DESTA ESTACAO");
  QSqlDatabase other = openSecond("outra-estacao");
  pk::data::exec(other, "UPDATE CLI_T SET NM_CLI = 'BRUNO DA OUTRA' WHERE ID = 2");

  env->boxes.clear();
  env->boxes.setAnswer(QMessageBox::No);
  cad->BtnConfirmarClick();
  ASSERT_EQ(env->boxes.count(), 1);
  EXPECT_EQ(env->boxes.last().caption, "Confirmação");
  EXPECT_TRUE(env->lastText().startsWith("O registro foi alterado por outro usuário")) << env->lastText().toStdString();
  EXPECT_TRUE(env->lastText().contains("Deseja recarregar o registro?"));
  EXPECT_EQ(dbValue("SELECT NM_CLI FROM CLI_T WHERE ID = 2"), "BRUNO DA OUTRA");
  ASSERT_TRUE(cad);  // kept open with what was typed
  EXPECT_EQ(cad->edits["NM_CLI"]->text(), "BRUNO DESTA ESTACAO");

  env->boxes.setAnswer(QMessageBox::Yes);
  cad->BtnConfirmarClick();
  ASSERT_TRUE(cad);
  EXPECT_EQ(cad->edits["NM_CLI"]->text(), "BRUNO DA OUTRA");
  EXPECT_EQ(cad->ds.State(), vx::TDataSetState::dsEdit);
  saveShot(cad, "record_window_reloaded.png");
  cad->type("NM_CLI", "BRUNO REVISTO");
  env->boxes.clear();
  cad->BtnConfirmarClick();
  EXPECT_TRUE(env->boxes.isEmpty());
  EXPECT_EQ(dbValue("SELECT NM_CLI FROM CLI_T WHERE ID = 2"), "BRUNO REVISTO");
}

TEST_F(ListTest, RightsAndReadOnlyModule) {
  auto* list = Open({"Read"});
  try {
    list->BtnNovoClick();
    FAIL();
  } catch (const vx::Exception& e) {
    EXPECT_EQ(e.message(), "Desculpe mais você não tem direitos suficientes para incluir um registro.");
  }
  EXPECT_THROW(list->BtnExcluirClick(), vx::Exception);
  // Without "Edit" the record window opens for viewing only.
  list->BtnAlterarClick();
  ASSERT_TRUE(list->lastCad);
  EXPECT_EQ(list->lastCad->Operation(), 4);
  EXPECT_EQ(list->lastCad->BtnConfirmar, nullptr);
  EXPECT_FALSE(list->lastCad->TabSheet1->isEnabled());
  env->boxes.clear();
  list->lastCad->close();
  EXPECT_TRUE(env->boxes.isEmpty());  // closing a view window never asks
  QCoreApplication::processEvents();

  auto* ro = CreateForm<TFrmViz_Clientes>(env->module, database(), true);
  env->module->ModuleInterface()->User()->GrantRight("clientes", "New");
  EXPECT_THROW(ro->BtnNovoClick(), EAbort);
  EXPECT_EQ(env->lastText(), "Esse módulo do sistema está disponível somente em modo consulta.");
}

TEST_F(ListTest, GridLayoutSearchAndSearchResult) {
  auto* list = Open();
  list->DBGrd->Column(2).Width = 150;
  list->DBGrd->Column(3).Visible = false;
  list->close();
  QCoreApplication::processEvents();
  pk::IniFile ini(env->layoutFile().toStdString());
  EXPECT_EQ(ini.readInteger("TFrmViz_Clientes", "GridCount"), 4);
  EXPECT_EQ(ini.readString("TFrmViz_Clientes", "GRDF_01"), "NM_CLI");
  EXPECT_EQ(ini.readString("TFrmViz_Clientes", "GRDL_01"), "Nome");  // without the ordering mark
  EXPECT_EQ(ini.readInteger("TFrmViz_Clientes", "GRDS_02"), 150);
  EXPECT_FALSE(ini.readBool("TFrmViz_Clientes", "GRDV_03", true));
  EXPECT_EQ(ini.readString("TFrmViz_Clientes", "OrderField"), "NM_CLI");

  // Reopened: the stored layout applies.
  auto* again = CreateForm<TFrmViz_Clientes>(env->module, database());
  EXPECT_EQ(again->DBGrd->Column(2).Width, 150);
  EXPECT_FALSE(again->DBGrd->Column(3).Visible);
  EXPECT_EQ(again->DBGrd->Column(1).Title, "\u00BBNome");

  // Typing in the search box re-queries once, 200 ms after the last key.
  again->show();
  again->EdtPesquisa->setFocus();
  QCoreApplication::processEvents();
  const int before = again->QueriesRun;
  QTest::keyClicks(again->EdtPesquisa, "br");
  EXPECT_TRUE(again->LookingForRecords);
  EXPECT_EQ(again->QueriesRun, before);
  ASSERT_TRUE(QTest::qWaitFor([&] { return again->QueriesRun > before; }, 10000));
  EXPECT_EQ(again->QueriesRun, before + 1);
  EXPECT_EQ(again->ds.RecordCount(), 1);
  EXPECT_EQ(again->ds.ValueOf("NM_CLI").toString(), "BRUNO LIMA");

  // A search result (message 32022) moves the list to the record.
  env->module->SetParam1("ID");
  env->module->SetParam2("1");
  vx::PostMessage(again, vx::WM_SEARCHRESULT);
  QCoreApplication::processEvents();
  EXPECT_EQ(again->ds.RecordCount(), 1);
  EXPECT_EQ(again->ds.ValueOf("NM_CLI").toString(), "ANA SOUZA");

  // A layout stored for another column count is dropped, except the captions.
  again->close();
  QCoreApplication::processEvents();
  ini.load(env->layoutFile().toStdString());
  ini.writeInteger("TFrmViz_Clientes", "GridCount", 7);
  ini.save();
  auto* third = CreateForm<TFrmViz_Clientes>(env->module, database());
  EXPECT_EQ(third->DBGrd->Column(2).Width, 120);  // the design width
  ini.load(env->layoutFile().toStdString());
  EXPECT_EQ(ini.readInteger("TFrmViz_Clientes", "GridCount"), 4);
}

namespace {
class TFrmViz_Estados : public TFrmViz_Master {
  Q_OBJECT
 public:
  TFrmViz_Estados(vx::TModuleInstance* m, QSqlDatabase db)
      : TFrmViz_Master(nullptr, m, {}, vtFilter, ktFieldProviderFlag), ds(db, "CLI_T") {
    countQueries(ds, QueriesRun);
    ds.Filtro({{}, {}, "", "", {}, {}, false, false});
    ds.Open();
    describe(ds);
    ds.Close();
    SetMainDS(&ds);
    DBGrd->AddColumn("ID", "Código", 60);
    DBGrd->AddColumn("NM_EST", "UF", 80).PickList = "SÃO PAULO;SP\nsem separador\nMINAS;MG";
    DBGrd->AddColumn("DT_CAD", "Cadastro", 90);
    DBGrd->AddColumn("VL_LIM", "Limite", 80);
  }
  vx::TPkDataSet ds;
  int QueriesRun = 0;
};
}  // namespace

TEST_F(ListTest, SearchByPickListDateRangeAndNumberRange) {
  pk::data::exec(database(), "ALTER TABLE CLI_T ADD DT_CAD DATE");
  pk::data::exec(database(), "UPDATE CLI_T SET NM_EST = 'SP', DT_CAD = CURRENT_DATE, VL_LIM = 150 WHERE ID = 1");
  pk::data::exec(database(), "UPDATE CLI_T SET NM_EST = 'MG', DT_CAD = '2001-01-01', VL_LIM = 900 WHERE ID = 2");
  env = std::make_unique<RegistryEnv>();
  auto* w = CreateForm<TFrmViz_Estados>(env->module, database());
  ASSERT_TRUE(w) << env->lastText().toStdString();
  w->show();

  // A pick list offers the captions of the lines with ";" and searches with their values.
  w->SetOrderFieldIndex(1);
  ASSERT_FALSE(w->CbPesquisa->isHidden());
  EXPECT_EQ(w->CbPesquisa->count(), 3);
  EXPECT_EQ(w->CbPesquisa->itemText(1), "SÃO PAULO");
  w->CbPesquisa->setCurrentIndex(2);
  w->Locate("");
  EXPECT_EQ(w->ds.RecordCount(), 1);
  EXPECT_EQ(w->ds.ValueOf("ID").toInt(), 2);

  // A date column searches the current month at once.
  const int before = w->QueriesRun;
  w->SetOrderFieldIndex(2);
  EXPECT_EQ(w->QueriesRun, before + 1);
  EXPECT_EQ(w->DpPesq1->date().day(), 1);
  EXPECT_EQ(w->DpPesq2->date(), w->DpPesq1->date().addMonths(1).addDays(-1));
  EXPECT_FALSE(w->LbPesqInt->isHidden());
  EXPECT_EQ(w->ds.RecordCount(), 1);
  EXPECT_EQ(w->ds.ValueOf("ID").toInt(), 1);

  // A numeric column opens the range when the search box is entered.
  w->SetOrderFieldIndex(3);
  w->EdtPesquisa->setFocus();
  QCoreApplication::processEvents();
  EXPECT_FALSE(w->EdtPesquisa2->isHidden());
  EXPECT_FALSE(w->LbPesqInt->isHidden());
  w->EdtPesquisa2->setText("100");
  w->EdtPesquisa->setText("200");
  w->Locate("");
  EXPECT_EQ(w->ds.RecordCount(), 1);
  EXPECT_EQ(w->ds.ValueOf("ID").toInt(), 1);
  w->EdtPesquisa->setText("1000");
  w->Locate("");
  EXPECT_EQ(w->ds.RecordCount(), 2);
  saveShot(w, "list_window_number_range.png");

  // F5 reloads and comes back to the same record.
  w->ds.SetRecNo(2);
  w->DBGrd->setFocus();
  QTest::keyClick(w->DBGrd, Qt::Key_F5);
  EXPECT_EQ(w->ds.RecNo(), 2);

  // Typed, a number is read as in every field: "." typed is the decimal comma, and a number with more
  // decimals than the column keeps is refused naming it (the search ran with 1,5 for "1.500").
  const auto typed = [&](const char* keys) {
    w->EdtPesquisa->setFocus();
    w->EdtPesquisa->selectAll();
    QTest::keyClicks(w->EdtPesquisa, QLatin1String(keys));
    env->boxes.clear();
    w->Locate("");
  };
  typed("150.5");
  EXPECT_EQ(w->EdtPesquisa->text(), "150,5");
  EXPECT_TRUE(env->boxes.isEmpty()) << env->lastText().toStdString();
  EXPECT_EQ(w->ds.RecordCount(), 1);
  typed("1.500");
  EXPECT_EQ(w->EdtPesquisa->text(), "1,500");
  EXPECT_EQ(env->lastText(), "O campo \"Limite\" guarda no máximo 2 casas decimais: \"1,500\" não foi gravado. Informe o "
                             "valor com até 2 casas decimais.");
  EXPECT_EQ(w->ds.RecordCount(), 1);  // the list as it was
}

namespace {
class TFrmPesq_Clientes : public TFrmPesq_Master {
  Q_OBJECT
 public:
  TFrmPesq_Clientes(vx::TModuleInstance* m, vx::TResearchResult* r, QSqlDatabase db)
      : TFrmPesq_Master(nullptr, m, vtList, r, "BR", "", 0), ds(db, "CLI_T") {
    ds.Filtro({{}, {}, "ID", "", {}, {}, false, false});
    showClients(this, ds);
    setWindowTitle("Pesquisa de Clientes");
  }
  vx::TPkDataSet ds;
};
}  // namespace

TEST_F(ListTest, LookupWindowReturnsTheChosenRow) {
  env = std::make_unique<RegistryEnv>();
  vx::TResearchResult result(nullptr);
  result.SetRunning(true);
  QPointer<TFrmPesq_Clientes> w = CreateForm<TFrmPesq_Clientes>(env->module, &result, database());
  ASSERT_TRUE(w);
  w->show();
  try {
    w->BtnRetornarClick();
    FAIL();
  } catch (const vx::Exception& e) {
    EXPECT_TRUE(e.message().startsWith("Nenhum campo foi informado para a lista de resultados."));
  }
  // The start text is offered once in the search box; the list locates as it is typed.
  w->EdtPesquisa->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(w->EdtPesquisa->text(), "BR");
  QTest::keyClicks(w->EdtPesquisa, "U");
  EXPECT_EQ(w->ds.ValueOf("ID").toInt(), 2);
  saveShot(w, "lookup_window.png");
  w->AddResultField("ID");
  w->AddResultField("NM_CLI");
  w->BtnRetornarClick();
  EXPECT_TRUE(result.Executed());
  EXPECT_EQ(result.ResultCount, 2);
  EXPECT_EQ(result.Results, QVariantList({2, "BRUNO LIMA"}));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  EXPECT_FALSE(result.Running());
}

#include "list_record_test.moc"
