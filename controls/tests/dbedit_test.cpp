// What a data edit does with a text its field refuses when the user leaves it: a warning, the
// focus back in the edit, the text kept, the field untouched; a text that fits then goes through.
// What an upper-case edit makes of letters, and how characters left out are told.
#include "vx/DBControls.h"
#include "vx/PkDataSet.h"

#include "pk/qttest.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

TEST(DBEdit, LeavingWithATextTheFieldRefusesWarnsAndKeepsIt) {
  struct Case {
    QMetaType::Type type;
    QString editMask, typed, shown, message, good;
    QVariant stored;
    int scale = 0;  // decimals the column keeps (a NUMERIC's)
  };
  const QList<Case> cases = {
      {QMetaType::Int, "", "12a", "12a", "\"12a\" não é um valor válido para o campo \"VALOR\". Informe um número inteiro.",
       "12", 12},
      {QMetaType::Double, "", "1,2,3", "1,2,3",
       "\"1,2,3\" não é um valor válido para o campo \"VALOR\". Informe um número, como 1.234,56.", "1,5", 1.5},
      // A thousands dot in a value of two decimals would be three decimals: refused, never 1,50.
      {QMetaType::Double, "", "1.500", "1.500",
       "O campo \"VALOR\" guarda no máximo 2 casas decimais: \"1.500\" não foi gravado. Informe o valor com até 2 casas "
       "decimais.",
       "1.500,00", 1500.0, 2},
      // Stored, it would be rounded without a word.
      {QMetaType::Double, "", "0,005", "0,005",
       "O campo \"VALOR\" guarda no máximo 2 casas decimais: \"0,005\" não foi gravado. Informe o valor com até 2 casas "
       "decimais.",
       "0,50", 0.5, 2},
      {QMetaType::QDate, "!99/99/9999;1;  ", "31022026", "31/02/2026", "A data 31/02/2026 de \"VALOR\" não existe: fevereiro de 2026 tem 28 dias.",
       "28022026", QDate(2026, 2, 28)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    pk::data::DataSet raw;
    pk::data::Field f;
    f.name = "VALOR";
    f.type = c.type;
    f.editMask = c.editMask;
    f.scale = c.scale;
    pk::data::Field g;
    g.name = "NOME";
    g.type = QMetaType::QString;
    g.size = 50;
    raw.createTable({f, g});
    raw.append();
    vx::TPkDataSet ds(&raw);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new vx::TDBEdit;
    auto* next = new vx::TDBEdit;
    layout->addWidget(edit);
    layout->addWidget(next);
    edit->SetDataSource(&ds, "VALOR");
    next->SetDataSource(&ds, "NOME");
    window.show();
    ASSERT_TRUE(pk::qttest::activate(&window));
    QTest::mouseClick(edit, Qt::LeftButton);  // an empty masked edit starts at its first position
    QTest::keyClicks(edit, c.typed);
    pk::qttest::MessageBoxRecorder boxes;
    QTest::keyClick(edit, Qt::Key_Tab);
    // The refusal shows once the focus change is over; the edit then takes the focus back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty() && edit->hasFocus(); }));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, c.message);
    EXPECT_EQ(boxes.last().caption, "Aviso");
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->displayText(), c.shown);
    EXPECT_TRUE(raw.value("VALOR").isNull());
    // Asked to write it again (a window's Confirmar), the refusal is raised again.
    EXPECT_EQ(pk::qttest::errorOf([&] { edit->UpdateRecord(); }), c.message);
    // Put right, it goes through without a word.
    boxes.clear();
    edit->selectAll();
    QTest::keyClicks(edit, c.good);
    QTest::keyClick(edit, Qt::Key_Tab);
    QCoreApplication::processEvents();  // a refusal would have been shown by now
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(raw.value("VALOR"), c.stored);
  }
}

// A masked edit partly typed, clicked past what it holds (where its blanks are): the next digits go
// on after the typed ones, never lost in the gap.
TEST(DBEdit, AClickPastWhatAMaskedEditHoldsGoesOnAfterIt) {
  pk::data::DataSet raw;
  pk::data::Field f;
  f.name = "CEP";
  f.type = QMetaType::QString;
  f.size = 8;
  f.editMask = "00000-000;0;_";
  raw.createTable({f});
  raw.append();
  vx::TPkDataSet ds(&raw);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edit = new vx::TDBEdit;
  layout->addWidget(edit);
  edit->SetDataSource(&ds, "CEP");
  window.resize(300, 60);
  window.show();
  ASSERT_TRUE(pk::qttest::activate(&window));
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClicks(edit, "80");
  EXPECT_EQ(edit->displayText(), "80___-___");
  // Clicked again near its right end, then typed on.
  QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 12, edit->height() / 2));
  QTest::keyClicks(edit, "010");
  EXPECT_EQ(edit->displayText(), "80010-___");
  // Full, it takes no key after it: a click past it selects it, and what is typed replaces it.
  QTest::keyClicks(edit, "123");
  ASSERT_EQ(edit->displayText(), "80010-123");
  QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 12, edit->height() / 2));
  QTest::keyClicks(edit, "81");
  EXPECT_EQ(edit->displayText(), "81___-___");
}

// A number is typed over: a click into it (or Tab) selects it whole, so the digits typed after it
// are the value, not more decimals after "0,00".
TEST(DBEdit, ANumberIsTypedOverAfterAClickOrTab) {
  pk::data::DataSet raw;
  pk::data::Field valor;
  valor.name = "NR_VLR";
  valor.type = QMetaType::Double;
  valor.scale = 2;
  valor.displayFormat = ",0.00";
  pk::data::Field quantidade;
  quantidade.name = "NR_QTD";
  quantidade.type = QMetaType::Int;
  raw.createTable({valor, quantidade});
  raw.append();
  raw.setValue("NR_VLR", 0.0);
  raw.setValue("NR_QTD", 12);
  vx::TPkDataSet ds(&raw);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edtValor = new vx::TDBEdit;
  auto* edtQuantidade = new vx::TDBEdit;
  layout->addWidget(edtValor);
  layout->addWidget(edtQuantidade);
  edtValor->SetDataSource(&ds, "NR_VLR");
  edtQuantidade->SetDataSource(&ds, "NR_QTD");
  window.show();
  ASSERT_TRUE(pk::qttest::activate(&window));
  ASSERT_EQ(edtValor->text(), "0,00");
  QTest::mouseClick(edtQuantidade, Qt::LeftButton);
  QTest::mouseClick(edtValor, Qt::LeftButton);
  QTest::keyClicks(edtValor, "5");
  QTest::mouseClick(edtQuantidade, Qt::LeftButton);
  QTest::keyClicks(edtQuantidade, "3");
  EXPECT_EQ(raw.value("NR_VLR").toDouble(), 5.0);
  EXPECT_EQ(edtValor->text(), "5,00");
  QTest::keyClick(edtQuantidade, Qt::Key_Tab);
  ASSERT_TRUE(edtValor->hasFocus());
  QTest::keyClicks(edtValor, "7,25");
  QTest::keyClick(edtValor, Qt::Key_Tab);
  EXPECT_EQ(raw.value("NR_VLR").toDouble(), 7.25);
  EXPECT_EQ(raw.value("NR_QTD").toInt(), 3);
}

// A text longer than its column is stopped at the column's size while it is typed, instead of
// failing at the database when the record is saved.
TEST(DBEdit, TypingStopsAtTheColumnSize) {
  pk::data::DataSet raw;
  pk::data::Field f;
  f.name = "NM_CPL";
  f.type = QMetaType::QString;
  f.size = 10;
  raw.createTable({f});
  raw.append();
  vx::TPkDataSet ds(&raw);
  vx::TDBEdit edit;
  edit.SetDataSource(&ds, "NM_CPL");
  edit.show();
  QTest::keyClicks(&edit, "apartamento 101 bloco c");
  EXPECT_EQ(edit.text(), "apartament");
  edit.UpdateRecord();
  EXPECT_EQ(raw.value("NM_CPL").toString(), "apartament");
}

namespace {
// Keys as a keyboard types them, one character each (also those QTest's key names do not cover).
void type(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(w, &key);
  }
}

// An in-memory table of one text field, a client's name of 100 characters, on a new row.
void clientName(pk::data::DataSet& raw, const char* label) {
  pk::data::Field f;
  f.name = "NM_CLI";
  f.label = QString::fromUtf8(label);
  f.type = QMetaType::QString;
  f.size = 100;
  raw.createTable({f});
  raw.append();
}

// A data set whose connection carries only ISO8859_1 characters, as the database's does.
struct Latin1Set : vx::TPkDataSet {
  using vx::TPkDataSet::TPkDataSet;
  QString UnstorableCharacter(int, const QString& text) const override { return pk::data::firstUnstorableCharacter(text); }
};
}  // namespace

// An upper-case edit turns what is typed into what the field will hold: a letter whose upper case
// the database cannot hold ("µ" would be a Greek capital, "ÿ" a "Ÿ") stays as typed. Characters it
// cannot hold at all are left out, told in a notice beside the edit that takes neither the focus nor
// the keys typed after it, and names each of them.
TEST(DBEdit, UpperCaseAsTheFieldHoldsItAndANoticeThatTakesNoKeys) {
  pk::data::DataSet raw;
  clientName(raw, "Nome/Razão Social");
  Latin1Set ds(&raw);
  QWidget window;
  window.resize(500, 200);
  auto* edit = new vx::TDBEdit(&window);
  edit->setGeometry(10, 10, 400, 24);
  edit->SetDataSource(&ds, "NM_CLI");
  edit->SetUpperCase(true);
  window.show();
  ASSERT_TRUE(pk::qttest::activate(&window));
  edit->setFocus();
  pk::qttest::MessageBoxRecorder boxes;
  type(edit, QString::fromUtf8("josé µ ÿ straße"));
  EXPECT_EQ(edit->text(), QString::fromUtf8("JOSÉ µ ÿ STRASSE"));
  edit->UpdateRecord();
  EXPECT_EQ(raw.value("NM_CLI").toString(), QString::fromUtf8("JOSÉ µ ÿ STRASSE"));
  EXPECT_EQ(window.findChild<QLabel*>("AvisoCaracteres"), nullptr);  // nothing left out, nothing told

  // "€" and the keys right after it: they go into the edit, which keeps the focus; no box.
  type(edit, QString::fromUtf8(" €abc"));
  EXPECT_EQ(edit->text(), QString::fromUtf8("JOSÉ µ ÿ STRASSE ABC"));
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_TRUE(boxes.isEmpty()) << boxes.lastText().toStdString();
  auto* notice = window.findChild<QLabel*>("AvisoCaracteres");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text(), QString::fromUtf8("O campo \"Nome/Razão Social\" não aceita o caractere \"€\": o banco de "
                                              "dados não guarda esse caractere. Ele foi deixado de fora."));
  // A paste with several: every one named (with the one told a moment ago, while the notice shows).
  QApplication::clipboard()->setText(QString::fromUtf8(" “NOVA” 😀 …"));
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), QString::fromUtf8("JOSÉ µ ÿ STRASSE ABC NOVA  "));
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_EQ(notice->text(), QString::fromUtf8("O campo \"Nome/Razão Social\" não aceita os caracteres \"€\", \"“\", \"”\", "
                                              "\"😀\" e \"…\": o banco de dados não guarda esses caracteres. Eles foram "
                                              "deixados de fora."));
  QTest::keyClicks(edit, "x");
  EXPECT_TRUE(edit->text().endsWith(u'X'));
}

// The notice of characters left out belongs to the window the field is in: a record window shown
// inside the main window's area (a sub-window) holds it, and it goes when that window closes; the main
// window keeps none.
TEST(DBEdit, TheNoticeBelongsToTheRecordWindowAndClosesWithIt) {
  pk::data::DataSet raw;
  clientName(raw, "Nome");
  Latin1Set ds(&raw);
  QWidget main;
  main.resize(800, 600);
  auto* area = new QMdiArea(&main);
  area->setGeometry(0, 0, 800, 600);
  auto* record = new QWidget;
  record->resize(500, 300);
  auto* edit = new vx::TDBEdit(record);
  edit->setGeometry(10, 10, 400, 24);
  edit->SetDataSource(&ds, "NM_CLI");
  QMdiSubWindow* sub = area->addSubWindow(record);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  main.show();
  sub->show();
  ASSERT_TRUE(pk::qttest::activate(&main));
  edit->setFocus();
  type(edit, QString::fromUtf8("ANA €"));
  QPointer<QLabel> notice = record->findChild<QLabel*>("AvisoCaracteres");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(main.findChildren<QLabel*>("AvisoCaracteres"), QList<QLabel*>{notice.data()});  // only the record's
  sub->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(notice.isNull());
  EXPECT_TRUE(main.findChildren<QLabel*>("AvisoCaracteres").isEmpty());
}

// A CPF/CNPJ, telephone or CEP pasted as it is copied, or typed past what it holds: the number it is,
// or refused whole in the notice beside the field, the field keeping what it held (a telephone's
// twelfth digit used to push its first eleven into another number, a country code to become its area
// code). Masked or not, the fields take it one way.
TEST(DBEdit, ANumberPastedAsItIsCopiedIsThatNumberOrRefusedInWords) {
  struct Case {
    const char* column;
    const char* mask;
    const char* label;
    const char* before;  // stored
    bool paste;          // pasted over the whole (Ctrl+A, Ctrl+V), or typed from a click past the end
    QString typed, after, told;
  };
  const QString phoneTold = QStringLiteral("O campo \"Telefone\" aceita no máximo 11 dígitos: \"%1\" passaria disso e ficou de fora.");
  const char* phone = "(99)c9999-9999;0; ";
  const QList<Case> cases = {
      {"NR_TEL", phone, "Telefone", "", true, "+55 41 98888-7777", "41988887777", {}},
      {"NR_TEL", phone, "Telefone", "41988887777", true, "+55 (41) 3333-4444", "4133334444", {}},
      {"NR_TEL", phone, "Telefone", "", true, "5541988887777", "41988887777", {}},
      {"NR_TEL", phone, "Telefone", "4133334444", true, "419888877771", "4133334444", phoneTold.arg("419888877771")},
      {"NR_TEL", phone, "Telefone", "", false, "419888877771", "41988887777", phoneTold.arg("1")},
      {"NR_TEL", phone, "Telefone", "4133334444", true, "+1 212 555-1234", "4133334444",
       "O campo \"Telefone\" guarda telefones do Brasil: \"+1 212 555-1234\" é de outro país e ficou de fora."},
      {"NR_TEL", "", "Telefone", "", true, "+55 41 98888-7777", "41988887777", {}},
      {"NR_CPF", "", "CPF/CNPJ", "", true, "11.222.333/0001-81", "11222333000181", {}},
      {"NR_CPF", "", "CPF/CNPJ", "52998224725", true, "112.223.330.001-811", "52998224725",
       "O campo \"CPF/CNPJ\" aceita no máximo 14 dígitos: \"112.223.330.001-811\" passaria disso e ficou de fora."},
      {"NR_CPF", "", "CPF/CNPJ", "", false, "112223330001811", "11222333000181",
       "O campo \"CPF/CNPJ\" aceita no máximo 14 dígitos: \"1\" passaria disso e ficou de fora."},
      {"NR_CEP", "!99999-999;0; ", "CEP", "", true, "80010-000", "80010000", {}},
      {"NR_CEP", "!99999-999;0; ", "CEP", "01001000", true, "80010-0001", "01001000",
       "O campo \"CEP\" aceita no máximo 8 dígitos: \"80010-0001\" passaria disso e ficou de fora."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2 \"%3\"").arg(c.column, c.paste ? "colado" : "digitado", c.typed).toStdString());
    pk::data::DataSet raw;
    pk::data::Field f;
    f.name = c.column;
    f.label = QString::fromUtf8(c.label);
    f.type = QMetaType::QString;
    f.size = 20;
    f.editMask = c.mask;
    raw.createTable({f});
    raw.append();
    if (*c.before) raw.setValue(0, QString::fromLatin1(c.before));
    vx::TPkDataSet ds(&raw);
    QWidget window;
    window.resize(500, 200);
    auto* edit = new vx::TDBEdit(&window);
    edit->setGeometry(10, 10, 400, 24);
    edit->SetDataSource(&ds, c.column);
    window.show();
    ASSERT_TRUE(pk::qttest::activate(&window));
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
    if (c.paste) {
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      QApplication::clipboard()->setText(c.typed);
      QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
      QTest::keyClicks(edit, c.typed);
    }
    edit->UpdateRecord();
    EXPECT_EQ(raw.value(c.column).toString(), c.after);
    auto* notice = window.findChild<QLabel*>("AvisoCaracteres");
    EXPECT_EQ(notice && notice->isVisible() ? notice->text() : QString(), c.told);
  }
}
