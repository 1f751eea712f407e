// Every date a user types, in every kind of date input of the programs (a report's and a chart's
// filter, a list's search panel, the custom search's picker and its masked value, the issuing
// program's note search, a record window's date and time, the issuing program's date and date and
// time), typed as people type: a click on its day, month or year and the whole date typed, Ctrl+A,
// Tab, one digit corrected; a day its month lacks; a year no search can mean. Then run or saved, what
// the report, the search or the database got is read, and the window opened again: the date got and
// shown is the one typed, or the input keeps what was typed with a refusal in words naming its label.
// One row an input; a failure names the input and the gesture.
#include "fixture.h"  // the main window's test fixture (deskframe/tests)
#include "notesteps.h"
#include "steps.h"

#include "pk/data/typeddate.h"
#include "pk/ini.h"
#include "reports/UGrafico.h"
#include "reports/URelatorio.h"
#include "shared/UPesquisa.h"
#include "shared/UViz_Master.h"
#include "vx/DateEdit.h"
#include "vx/PkDataSet.h"

#include "Campos.h"
#include "DM1.h"
#include "FrmPesquisa.h"
#include "FrmPrincipal.h"
#include "Programa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>

using namespace desktest;

namespace {

class DateTable;

// An input as a row opens it: its window, the input, and what a run or a save hands on.
struct Opened {
  QPointer<QWidget> window;
  QPointer<QLineEdit> edit;
};

struct Row {
  const char* name;
  const char* label;  // how a refusal names the input
  bool search;        // a search's or a filter's date: 18/12/1812 and 17/12/3112 are refused
  // Opens the window on the input.
  std::function<Opened(DateTable&)> open;
  // Runs the report or the search, or saves the record (questions answered Yes): what it got.
  std::function<QVariant(DateTable&, Opened&)> commit;
  // A record's window closed and opened again: the input shown then (a search stays open).
  bool reopens = false;
  // A record's own rule on a date after today: its words (empty: none).
  const char* future = "";
};

const std::vector<Row>& Rows();

// Where a click puts the cursor at `position` of the input's text.
QPoint at(QLineEdit* edit, int position) {
  for (int x = 0; x < edit->width(); ++x)
    if (edit->cursorPositionAt(QPoint(x, edit->height() / 2)) == position) return QPoint(x, edit->height() / 2);
  ADD_FAILURE() << "no place for position " << position;
  return {};
}

class DateTable : public DeskTest, public ::testing::WithParamInterface<size_t> {
 public:
  void SetUp() override {
    DeskTest::SetUp();
    makeFolder();
    roadsteps::copyReports(prog());
    // The report runner stands in: the values it is handed are in the filter-value file.
    QFile::copy(PK_ARGV_STUB, prog() + "/printjob");
  }

  void host() { startAsDemo(QSize(1024, 768)); }
  QSqlDatabase& db() { return database(); }
  vx::TModuleInterface* registry() const { return reg.get(); }
  QString progFolder() const { return prog(); }
  using DeskTest::params;
  using DeskTest::value;
  using DeskTest::waitFor;

  shared::TFrmViz_Master* openList(const char* module, const char* menu, const char* item) {
    QAction* a = roadsteps::menuItem(mainWindow(), QString::fromUtf8(menu), QString::fromUtf8(item));
    EXPECT_TRUE(a) << item;
    if (!a) return nullptr;
    a->trigger();
    auto* l = qobject_cast<shared::TFrmViz_Master*>(reg->ModuleByName(module)->deskframe());
    EXPECT_TRUE(l && waitFor([&] { return l->MainDS()->Active(); })) << module;
    return l;
  }
  // The custom search of a list, its field chosen by its caption.
  shared::TFrmPesquisa* customSearch(shared::TFrmViz_Master* l, const QString& field) {
    if (!l) return nullptr;
    roadsteps::click(l, QStringLiteral("Pesquisa"));
    shared::TFrmPesquisa* d = nullptr;
    EXPECT_TRUE(waitFor([&] { return (d = qobject_cast<shared::TFrmPesquisa*>(l->FChildForm.data())) != nullptr; }));
    if (!d) return nullptr;
    const QList<QListWidgetItem*> found = d->LstCampos->findItems(field, Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1) << field.toStdString();
    if (found.size() != 1) return nullptr;
    pk::qttest::activate(d);
    QTest::mouseClick(d->LstCampos->viewport(), Qt::LeftButton, {}, d->LstCampos->visualItemRect(found[0]).center());
    return d;
  }
  // A record window of the list's row, by the list's button.
  QWidget* record(shared::TFrmViz_Master* l, const QString& caption) {
    // (the list comes back once the record window it hid is gone)
    EXPECT_TRUE(waitFor([&] { return !l->FChildForm && roadsteps::button(l, caption) != nullptr; })) << caption.toStdString();
    roadsteps::click(l, caption);
    QWidget* w = nullptr;
    EXPECT_TRUE(waitFor([&] { return (w = l->FChildForm.data()) != nullptr; })) << caption.toStdString();
    return w;
  }
  // The issuing program's window on the note of service order 1.
  std::unique_ptr<taxslip::TFrmPrincipal> note() {
    auto w = roadsteps::noteWindow(prog(), params(), QStringLiteral("O"), 1);
    w->show();
    return w;
  }
  std::unique_ptr<taxslip::TFrmPrincipal> nfse;
  std::unique_ptr<taxslip::TDM1> dm;
  std::unique_ptr<taxslip::TFrmPesqNotas> notes;
};

// ---- the gestures

struct Gesture {
  const char* name;
  const char* typed;  // the digits typed
  // What is got: the date typed (day, month, year; a time of 00:00 where the input keeps one), or a
  // refusal: 1 a day its month lacks, 2 a year no search can mean (a record takes it), 3 a date half
  // typed.
  QDate want;
  int refusal = 0;
};

enum Before { Click, ClickTwiceBackspace, CtrlA, Tab };

struct Step {
  Gesture g;
  Before before;
  int position;  // where the click lands in the date's text
};

const Step kSteps[] = {
    {{"clique no dia e a data inteira", "19122024", QDate(2024, 12, 19)}, Click, 1},
    {{"clique no mês e a data inteira", "18112023", QDate(2023, 11, 18)}, Click, 4},
    {{"clique no ano e a data inteira", "17102022", QDate(2022, 10, 17)}, Click, 8},
    {{"clique depois do fim e a data inteira", "16092021", QDate(2021, 9, 16)}, Click, 10},
    {{"Ctrl+A e a data inteira", "15082020", QDate(2020, 8, 15)}, CtrlA, 4},
    {{"Tab e a data inteira", "14072019", QDate(2019, 7, 14)}, Tab, 0},
    // 14/07/2019: a second click after the year's third digit, BackSpace takes it and "0" goes in its
    // place: 2009.
    {{"um dígito corrigido", "0", QDate(2009, 7, 14)}, ClickTwiceBackspace, 9},
    {{"31/02", "31022024", {}, 1}, Click, 1},
    {{"18/12/1812", "18121812", QDate(1812, 12, 18), 2}, Click, 8},
    {{"17/12/3112", "17123112", QDate(3112, 12, 17), 2}, Click, 1},
    // A click on the month takes the whole date, as every date's click does: "01" typed there starts
    // a date, half typed and refused, never put into the day of the one shown (01/12, stored).
    {{"clique no mês e só o mês", "01", {}, 3}, Click, 4},
};

QDate dateOf(const QVariant& v) { return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate(); }

TEST_P(DateTable, TheDateTypedIsTheDateGotOrItIsRefusedInWordsAndKept) {
  const Row& row = Rows().at(GetParam());
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Yes);
  Opened o = row.open(*this);
  ASSERT_TRUE(o.window && o.edit) << row.name << ": " << boxes.texts().join(" | ").toStdString();
  QVariant got = row.commit(*this, o);  // as it stands before anything is typed
  const QString range = QStringLiteral("está fora do intervalo aceito: informe uma data de 01/01/1900 a 31/12/2100.");
  for (const Step& s : kSteps) {
    SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(row.name), QString::fromUtf8(s.g.name)).toStdString());
    if (!o.window || !o.edit) o = row.open(*this);
    ASSERT_TRUE(o.window && o.edit);
    ASSERT_TRUE(pk::qttest::activate(o.window));
    QLineEdit* edit = o.edit;
    boxes.clear();
    // The gesture, as the user makes it.
    switch (s.before) {
      case Tab: {
        QWidget* before = edit->previousInFocusChain();
        while (before && (!before->isVisible() || !before->isEnabled() || !(before->focusPolicy() & Qt::TabFocus)))
          before = before->previousInFocusChain();
        ASSERT_TRUE(before);
        QTest::mouseClick(before, Qt::LeftButton, {}, QPoint(2, before->height() / 2));
        if (QApplication::focusWidget() != before) before->setFocus(Qt::MouseFocusReason);  // a box's own click
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        break;
      }
      case CtrlA:
        QTest::mouseClick(edit, Qt::LeftButton, {}, at(edit, s.position));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        break;
      case ClickTwiceBackspace:
        QTest::mouseClick(edit, Qt::LeftButton, {}, at(edit, 1));
        QTest::mouseClick(edit, Qt::LeftButton, {}, at(edit, s.position));
        QTest::keyClick(edit, Qt::Key_Backspace);
        break;
      case Click: QTest::mouseClick(edit, Qt::LeftButton, {}, at(edit, s.position)); break;
    }
    ASSERT_TRUE(edit->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                                   : "nothing");
    QTest::keyClicks(edit, QLatin1String(s.g.typed));
    const QString typed = edit->displayText();
    const QVariant before = got;
    const QVariant now = row.commit(*this, o);
    const bool refused = s.g.refusal == 1 || (s.g.refusal == 2 && row.search) || s.g.refusal == 3 ||
                         (*row.future && s.g.want > QDate::currentDate());
    if (refused) {
      const QString words =
          s.g.refusal == 3 ? pk::data::readTypedDate(typed, QString::fromUtf8(row.label), typed.size() > 10,
                                                     row.search ? pk::data::DateUse::Search : pk::data::DateUse::Value)
                                 .refusal
          : s.g.refusal == 1 ? QStringLiteral("A data 31/02/2024 de \"%1\" não existe: fevereiro de 2024 tem 29 dias.")
                                 .arg(QString::fromUtf8(row.label))
          : *row.future && s.g.want > QDate::currentDate()
              ? QString::fromUtf8(row.future)
              : QStringLiteral("A data %1 de \"%2\" %3").arg(s.g.want.toString("dd/MM/yyyy"), QString::fromUtf8(row.label), range);
      EXPECT_TRUE(boxes.texts().contains(words)) << boxes.texts().join(" | ").toStdString();
      // Nothing was got over it, and the input keeps what was typed.
      EXPECT_EQ(now, before);
      ASSERT_TRUE(o.edit);
      EXPECT_EQ(o.edit->displayText().left(10), typed.left(10));
      // Put right (the date got before typed again over the whole), it goes through.
      if (o.window) pk::qttest::activate(o.window);
      QTest::mouseClick(o.edit, Qt::LeftButton, {}, at(o.edit, 1));
      QTest::keyClick(o.edit, Qt::Key_A, Qt::ControlModifier);
      const QDate back = dateOf(before).isValid() ? dateOf(before) : QDate(2024, 1, 2);
      QTest::keyClicks(o.edit, back.toString("ddMMyyyy"));
      boxes.clear();
      got = row.commit(*this, o);
      EXPECT_EQ(dateOf(got), back) << boxes.texts().join(" | ").toStdString();
    } else {
      EXPECT_EQ(dateOf(now), s.g.want) << typed.toStdString() << " | " << boxes.texts().join(" | ").toStdString();
      for (const QString& b : boxes.texts()) EXPECT_TRUE(b.startsWith(QStringLiteral("Confirma"))) << b.toStdString();
      got = now;
      // Shown again as got: the record opened again, or the search's input as it stands.
      if (row.reopens) o = row.open(*this);
      ASSERT_TRUE(o.edit);
      EXPECT_EQ(o.edit->displayText().left(10), s.g.want.toString("dd/MM/yyyy"));
    }
  }
}

// ---- the rows

// The filter dialog of a report of the demo, its date's end ("Até").
Opened filterDialog(DateTable& t, const char* name, bool chart) {
  if (!t.registry()) t.host();
  vx::TModuleInstance* module = t.registry()->ModuleByName("Reports");
  QWidget* owner = module ? module->deskframe() : nullptr;
  reports::TFrmRelatorio* d = chart ? shared::CreateForm<reports::TFrmGrafico>(owner, module, QString::fromLatin1(name))
                                    : shared::CreateForm<reports::TFrmRelatorio>(owner, module, QString::fromLatin1(name));
  if (!d) return {};
  d->show();
  pk::qttest::activate(d);
  // The company, as a user who works in every company chooses it: the first.
  const int company = d->FindFilter(QStringLiteral("CodEmpresa"));
  if (auto* box = company >= 0 ? qobject_cast<QComboBox*>(d->FirstField(company)) : nullptr;
      box && box->isEnabled() && box->currentIndex() < 0) {
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Down);
  }
  const int i = d->FindFilter(QStringLiteral("Periodo"));
  if (QCheckBox* use = d->DateCheck(i)) {
    pk::qttest::activate(d);
    QTest::mouseClick(use, Qt::LeftButton, {}, QPoint(4, use->height() / 2));
  }
  return {d, qobject_cast<vx::TDateEdit*>(d->LastField(i))};
}

// The end date the report runner was handed last.
QVariant reportGot(DateTable& t, Opened& o, const char* name) {
  auto* d = qobject_cast<reports::TFrmRelatorio*>(o.window.data());
  const QString file = t.progFolder() + "/Reports/" + name + ".rfv";
  QTest::mouseClick(d->Button1, Qt::LeftButton);
  QCoreApplication::processEvents();
  if (!QFile::exists(file)) return {};
  const QString end = QString::fromStdString(pk::IniFile(file.toStdString()).readString("FILTER002", "ValorFin"));
  return QDate::fromString(end, "dd/MM/yyyy");
}

// The service-order list's search by its date of entry: the column's title clicked.
Opened listSearch(DateTable& t) {
  t.host();
  shared::TFrmViz_Master* l = t.openList("jobcards", "Movimento", "Ordens de Serviço...");
  if (!l) return {};
  pk::qttest::activate(l);
  for (int c = 0; c < l->DBGrd->ColumnCount(); ++c)
    if (l->DBGrd->Column(c).Title == QStringLiteral("Data e Hora Entrada")) {
      // Its title scrolled into view, and clicked.
      l->DBGrd->scrollTo(l->DBGrd->model()->index(0, c));
      QCoreApplication::processEvents();
      const int x = l->DBGrd->horizontalHeader()->sectionViewportPosition(c) + 4;
      QTest::mouseClick(l->DBGrd->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 4));
    }
  if (!l->DpPesq2->isVisible()) return {};
  return {l, l->DpPesq2};
}

// The custom search of a list, on the field of the caption: its value's input.
Opened customSearchOn(DateTable& t, const char* module, const char* menu, const char* item, const char* field) {
  t.host();
  shared::TFrmPesquisa* d = t.customSearch(t.openList(module, menu, item), QString::fromUtf8(field));
  if (!d) return {};
  return {d, d->DpValor1->isVisibleTo(d) ? static_cast<QLineEdit*>(d->DpValor1) : d->EValor1};
}

// "Adicionar": the value of the last condition added (a refused one adds none).
QVariant customSearchGot(DateTable&, Opened& o) {
  auto* d = qobject_cast<shared::TFrmPesquisa*>(o.window.data());
  QTest::mouseClick(d->Adicionar, Qt::LeftButton);
  return d->Filtros().isEmpty() ? QVariant() : d->Filtros().last().Valor1;
}

// The service order 1's entry, in its record window ("Alterar"), and as stored.
Opened orderEntry(DateTable& t) {
  if (!t.registry()) t.host();
  shared::TFrmViz_Master* l = t.openList("jobcards", "Movimento", "Ordens de Serviço...");
  if (!l || !l->MainDS()->Locate({QStringLiteral("CD_VND")}, {1}, false, false)) return {};
  QCoreApplication::processEvents();
  QWidget* w = t.record(l, QStringLiteral("Alterar"));
  if (!w) return {};
  for (vx::TDBEdit* e : w->findChildren<vx::TDBEdit*>())
    if (e->DataField() == QLatin1String("DH_REC")) return {w, e};
  return {};
}

QVariant orderEntryGot(DateTable& t, Opened& o) {
  roadsteps::click(o.window, QStringLiteral("Confirmar"));
  QCoreApplication::processEvents();
  return t.value(QStringLiteral("SELECT DH_REC FROM ORDENS_SERVICO WHERE CD_EMP = 1 AND CD_VND = 1"));
}

// The note of service order 1 in the issuing program, its field of the column.
Opened noteField(DateTable& t, const char* column) {
  t.nfse.reset();
  t.nfse = t.note();
  taxslip::TCampo* c = t.nfse->Campo(QLatin1String(column));
  return c ? Opened{t.nfse.get(), dynamic_cast<QLineEdit*>(c->Widget())} : Opened{};
}

QVariant noteGot(DateTable& t, Opened& o, const char* column) {
  auto* w = static_cast<taxslip::TFrmPrincipal*>(o.window.data());
  const int note = w->CodNotaServico;
  QTest::mouseClick(w->Botao(QStringLiteral("Gravar")), Qt::LeftButton);
  QCoreApplication::processEvents();
  if (!w->isVisible()) o = {};  // saved and closed
  return t.value(QStringLiteral("SELECT %1 FROM NOTAS_FISCAIS_SERVICO WHERE CD_EMP = 1 AND CD_NOT = ?").arg(QLatin1String(column)),
                 {note});
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"relatorio_ate", "Até", true,
       [](DateTable& t) { return filterDialog(t, "recebimentos_periodo", false); },
       [](DateTable& t, Opened& o) { return reportGot(t, o, "recebimentos_periodo"); }},
      {"grafico_ate", "Até", true, [](DateTable& t) { return filterDialog(t, "ordens_mes", true); },
       [](DateTable&, Opened& o) {
         // (a refused date opens no preview: the last one holds what the chart got last)
         auto* d = qobject_cast<reports::TFrmGrafico*>(o.window.data());
         QTest::mouseClick(d->Button1, Qt::LeftButton);
         QCoreApplication::processEvents();
         reports::TFrmGraficoPreview* p = d->LastPreview();
         return p && p->Filters().size() > 1 && p->Filters()[1].Used ? p->Filters()[1].ValueEnd : QVariant();
       }},
      {"lista_ate", "Data e Hora Entrada", true, listSearch,
       [](DateTable&, Opened& o) {
         // The search runs once the date is made; leaving it makes it.
         auto* l = qobject_cast<shared::TFrmViz_Master*>(o.window.data());
         QTest::mouseClick(l->DpPesq1, Qt::LeftButton);
         QCoreApplication::processEvents();
         auto* ds = qobject_cast<vx::TPkDataSet*>(l->MainDS());
         return ds->DataSet().param(QStringLiteral("vDATA1"));
       }},
      // A date field's value is typed into the value box with its mask, a date and time's into a picker.
      {"pesquisa_personalizada_data", "Data Cadastro", true,
       [](DateTable& t) { return customSearchOn(t, "custbook", "Cadastros", "Cadastro de Clientes...", "Data Cadastro"); },
       customSearchGot},
      {"pesquisa_personalizada_data_hora", "Data e Hora Entrada", true,
       [](DateTable& t) { return customSearchOn(t, "jobcards", "Movimento", "Ordens de Serviço...", "Data e Hora Entrada"); },
       customSearchGot},
      {"nfse_pesquisa_notas", "Data Emissão Até", true,
       [](DateTable& t) -> Opened {
         t.dm = std::make_unique<taxslip::TDM1>(t.params());
         t.notes = std::make_unique<taxslip::TFrmPesqNotas>(*t.dm, t.progFolder(), 1);
         t.notes->show();
         const QList<vx::TDateEdit*> dates = t.notes->findChildren<vx::TDateEdit*>();
         return dates.size() == 2 ? Opened{t.notes.get(), dates[1]} : Opened{};
       },
       [](DateTable&, Opened& o) {
         for (QPushButton* b : o.window->findChildren<QPushButton*>())
           if (b->text() == QStringLiteral("Pesquisar")) QTest::mouseClick(b, Qt::LeftButton);
         return static_cast<taxslip::TFrmPesqNotas*>(o.window.data())->FDQPesquisa()->DataSet().param("DT_FIN");
       }},
      {"ordem_entrada", "Data e Hora Entrada", false, orderEntry,
       [](DateTable& t, Opened& o) {
         const QVariant got = orderEntryGot(t, o);
         if (o.window && !o.window->isVisible()) o = {};
         return got;
       },
       true, "Data/Hora da Entrada muito maior que a data atual."},
      {"nfse_competencia", "Data Competência", false, [](DateTable& t) { return noteField(t, "DT_CPT"); },
       [](DateTable& t, Opened& o) { return noteGot(t, o, "DT_CPT"); }, true},
      {"nfse_emissao", "Data/Hora Emissão", false, [](DateTable& t) { return noteField(t, "DH_EMI"); },
       [](DateTable& t, Opened& o) { return noteGot(t, o, "DH_EMI"); }, true},
  };
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Datas, DateTable, ::testing::Range(size_t(0), Rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(Rows().at(info.param).name); });

}  // namespace
