// What the user types into the note's and the items' fields, as the user types it: a click in the
// field (or Tab, or its page shown) and the keys. A number typed into a value that shows "0,00" is the
// value, not more cents after it, and the note keeps it as typed; a value with more decimals than its
// column keeps is refused in the user's words, never rounded.
#include <gtest/gtest.h>

#include <vector>

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "Campos.h"
#include "FrmItens.h"
#include "FrmPesquisa.h"
#include "fixture.h"
#include "pk/qttest.h"
#include "vx/PkDataSet.h"
#include "vx/VXDBGrid.h"

namespace taxslip::test {

class CamposTest : public JanelaTaxslip {
 protected:
  static QPushButton* Botao(QWidget& janela, const char* texto) {
    for (QPushButton* b : janela.findChildren<QPushButton*>())
      if (b->text() == QLatin1String(texto)) return b;
    return nullptr;
  }
  static QLineEdit* Edit(TCampo* campo) { return campo ? dynamic_cast<QLineEdit*>(campo->Widget()) : nullptr; }

  // Its page's tab, then the field: clicked as the user clicks them.
  static void Clicar(QLineEdit* e) {
    ClicarAba(e);
    ASSERT_TRUE(e->isVisible() && e->isEnabled() && !e->isReadOnly()) << e->objectName().toStdString();
    QTest::mouseClick(e, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return e->hasFocus(); }, 10000));
  }

  double Coluna(const QString& tabela, const char* coluna, int cod, int item = 0) {
    const QString onde = item ? QStringLiteral(" AND CD_IDX = %1").arg(item) : QString();
    return valor(QStringLiteral("SELECT %1 FROM %2 WHERE CD_EMP = 1 AND CD_NOT = ?%3").arg(QLatin1String(coluna), tabela, onde),
                 {cod})
        .toDouble();
  }
};

// The money and percent fields of "Totais" on a note made from an order (service value 90,00, ISS
// rate 2%): each typed after a click (one after Tab), one typed twice; the note keeps every value as
// typed and its base, taxes and net value follow from them.
TEST_F(CamposTest, TotalsTypedAfterAClickAreKeptAsTyped) {
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  ASSERT_TRUE(pk::qttest::activate(w.get()));
  pk::qttest::MessageBoxRecorder caixas(QMessageBox::Yes);
  const struct {
    const char* coluna;
    const char* digitado;
    bool porTab;  // reached with Tab from the field before, not clicked
  } casos[] = {{"NR_VLR_IRF", "5", false},     {"NR_VLR_DED", "5", false},       {"NR_VLR_DSC_CND", "4", true},
               {"NR_VLR_DSC_INC", "2,5", false}, {"NR_VLR_DED", "7", false},     {"NR_ALQ_ISS", "4", false},
               {"NR_VLR_ISS_RET", "1,25", false}, {"NR_VLR_OUT_RET", "3", false}, {"NR_VLR_INS", "6", false},
               {"NR_VLR_CSL", "1", false},     {"NR_ALQ_PIS", "1", false},       {"NR_ALQ_COF", "3", false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.coluna);
    QLineEdit* e = Edit(w->Campo(QLatin1String(c.coluna)));
    ASSERT_NE(e, nullptr);
    if (c.porTab) {
      ASSERT_NE(QApplication::focusWidget(), nullptr);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      ASSERT_TRUE(e->hasFocus());
    } else {
      Clicar(e);
    }
    QTest::keyClicks(e, QLatin1String(c.digitado));
    EXPECT_EQ(e->text(), QLatin1String(c.digitado));
  }
  pk::qttest::saveShot(w.get(), "taxslip-totais-digitados.png");
  QTest::mouseClick(w->Botao(QStringLiteral("Gravar")), Qt::LeftButton);
  EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Confirma os dados?")});

  const QString nota = QStringLiteral("NOTAS_FISCAIS_SERVICO");
  const std::pair<const char*, double> guardados[] = {
      {"NR_VLR_IRF", 5},     {"NR_VLR_DED", 7},        {"NR_VLR_DSC_CND", 4}, {"NR_VLR_DSC_INC", 2.5},
      {"NR_ALQ_ISS", 4},     {"NR_VLR_ISS_RET", 1.25}, {"NR_VLR_OUT_RET", 3}, {"NR_VLR_INS", 6},
      {"NR_VLR_CSL", 1},     {"NR_ALQ_PIS", 1},        {"NR_ALQ_COF", 3},
      // 90 - 7 - 2,50; 4% of it; 1% and 3% of 90; 90 less the retentions and discounts.
      {"NR_VLR_BSE_CLC", 80.5}, {"NR_VLR_ISS", 3.22},   {"NR_VLR_PIS", 0.9},   {"NR_VLR_COF", 2.7},
      {"NR_VLR_ISS_LIQ", 63.65}};
  for (const auto& [coluna, v] : guardados) EXPECT_DOUBLE_EQ(Coluna(nota, coluna, cod), v) << coluna;
}

// A number is read as every number typed: "," or "." is the decimal separator, so "1.500" in a value
// of two decimals is refused naming the field as the window labels it (it was stored 1,50 without a
// word), as "0,005" is; the field keeps what was typed (never the old value put back over it) and the
// note is not saved until it is put right. "1.500,00" is 1.500,00 and "1,5" is 1,50.
TEST_F(CamposTest, MoreDecimalsThanTheColumnKeepsAreRefused) {
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  ASSERT_TRUE(pk::qttest::activate(w.get()));
  pk::qttest::MessageBoxRecorder caixas(QMessageBox::Yes);
  QLineEdit* irrf = Edit(w->Campo(QStringLiteral("NR_VLR_IRF")));
  QLineEdit* inss = Edit(w->Campo(QStringLiteral("NR_VLR_INS")));
  ASSERT_TRUE(irrf && inss);
  const auto recusa = [](const char* rotulo, const char* digitado) {
    return QStringLiteral("O campo \"%1\" guarda no máximo 2 casas decimais: \"%2\" não foi gravado. Informe o valor com "
                          "até 2 casas decimais.")
        .arg(QString::fromUtf8(rotulo), QLatin1String(digitado));
  };
  Clicar(inss);
  QTest::keyClicks(inss, QStringLiteral("1,5"));
  Clicar(irrf);
  QTest::keyClicks(irrf, QStringLiteral("0,005"));
  // Left with a click on another value: the box, then the focus back in the refused value, its text
  // selected to be typed over (what is typed next never goes into the value clicked).
  QTest::mouseClick(inss, Qt::LeftButton);
  (void)QTest::qWaitFor([&] { return !caixas.isEmpty(); });  // (told once the focus change is over)
  EXPECT_EQ(caixas.texts(), QStringList{recusa("Valor IRRF", "0,005")});
  EXPECT_EQ(irrf->text(), QStringLiteral("0,005"));
  ASSERT_TRUE(pk::qttest::activate(w.get()));  // (the test platform does not give the activation back itself)
  ASSERT_TRUE(QTest::qWaitFor([&] { return irrf->hasFocus(); }, 10000));
  EXPECT_EQ(irrf->selectedText(), QStringLiteral("0,005"));
  // Saving tells the refusal again, saves nothing and shows the field, its value selected to be typed over.
  caixas.clear();
  QTest::mouseClick(w->Botao(QStringLiteral("Gravar")), Qt::LeftButton);
  EXPECT_EQ(caixas.texts(), QStringList{recusa("Valor IRRF", "0,005")});
  EXPECT_TRUE(w->isVisible());
  EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("NOTAS_FISCAIS_SERVICO"), "NR_VLR_INS", cod), 0);
  ASSERT_TRUE(pk::qttest::activate(w.get()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return irrf->hasFocus(); }, 10000));
  EXPECT_EQ(irrf->selectedText(), QStringLiteral("0,005"));
  // A thousands dot typed in a retention is refused the same.
  QTest::keyClicks(irrf, QStringLiteral("1.500"));
  caixas.clear();
  QTest::keyClick(irrf, Qt::Key_Return);
  EXPECT_EQ(caixas.texts(), QStringList{recusa("Valor IRRF", "1.500")});
  EXPECT_EQ(irrf->text(), QStringLiteral("1.500"));
  ASSERT_TRUE(pk::qttest::activate(w.get()));
  Clicar(irrf);
  QTest::keyClick(irrf, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(irrf, QStringLiteral("1.500,00"));
  caixas.clear();
  QTest::mouseClick(w->Botao(QStringLiteral("Gravar")), Qt::LeftButton);
  EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Confirma os dados?")});
  EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("NOTAS_FISCAIS_SERVICO"), "NR_VLR_IRF", cod), 1500);
  EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("NOTAS_FISCAIS_SERVICO"), "NR_VLR_INS", cod), 1.5);
}

// A refused value left with Tab: once the box is closed the focus is back in the refused field, its
// text selected, so the value typed next puts it right (it went into the field Tab had moved to, in
// place of that one's value, and was stored there); the field after it keeps its own. One key
// corrects it as well.
TEST_F(CamposTest, TheValueTypedAfterARefusalPutsTheRefusedFieldRight) {
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  ASSERT_TRUE(pk::qttest::activate(w.get()));
  pk::qttest::MessageBoxRecorder caixas(QMessageBox::Yes);
  QLineEdit* inss = Edit(w->Campo(QStringLiteral("NR_VLR_INS")));
  QLineEdit* irrf = Edit(w->Campo(QStringLiteral("NR_VLR_IRF")));
  QLineEdit* desconto = Edit(w->Campo(QStringLiteral("NR_VLR_DSC_INC")));
  ASSERT_TRUE(inss && irrf && desconto);
  Clicar(desconto);
  QTest::keyClicks(desconto, QStringLiteral("2,5"));
  const struct {
    QLineEdit* campo;
    const char* rotulo;
    const char* digitado;
    std::vector<int> correcao;  // keys; none: the value typed over the selection
    const char* valor;
    const char* fica;
  } casos[] = {{inss, "Valor INSS", "1.500", {}, "1.500,00", "1.500,00"},
               {irrf, "Valor IRRF", "1,234", {Qt::Key_End, Qt::Key_Backspace}, "", "1,23"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.rotulo);
    Clicar(c.campo);
    QTest::keyClicks(c.campo, QLatin1String(c.digitado));
    caixas.clear();
    QTest::keyClick(c.campo, Qt::Key_Tab);
    (void)QTest::qWaitFor([&] { return !caixas.isEmpty(); });  // (told once the focus change is over)
    EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("O campo \"%1\" guarda no máximo 2 casas decimais: \"%2\" não foi "
                                                         "gravado. Informe o valor com até 2 casas decimais.")
                                              .arg(QLatin1String(c.rotulo), QLatin1String(c.digitado))});
    ASSERT_TRUE(pk::qttest::activate(w.get()));  // (the test platform does not give the activation back itself)
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.campo->hasFocus(); }, 10000));
    EXPECT_EQ(c.campo->selectedText(), QLatin1String(c.digitado));
    // Typed where the focus is, as the user types after the box.
    for (const int k : c.correcao) QTest::keyClick(QApplication::focusWidget(), Qt::Key(k));
    QTest::keyClicks(QApplication::focusWidget(), QLatin1String(c.valor));
    EXPECT_EQ(c.campo->text(), QLatin1String(c.fica));
    EXPECT_EQ(desconto->text(), QStringLiteral("2,50"));
  }
  caixas.clear();
  QTest::mouseClick(w->Botao(QStringLiteral("Gravar")), Qt::LeftButton);
  EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Confirma os dados?")});
  EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("NOTAS_FISCAIS_SERVICO"), "NR_VLR_DSC_INC", cod), 2.5);
  EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("NOTAS_FISCAIS_SERVICO"), "NR_VLR_INS", cod), 1500);
  EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("NOTAS_FISCAIS_SERVICO"), "NR_VLR_IRF", cod), 1.23);
}

// A manual note's client: "..." beside it opens the client search, where the name typed as it opens
// is searched, and Enter chooses the client found.
TEST_F(CamposTest, TheClientSearchTakesTheNameTypedAsItOpens) {
  auto w = abrir("M", 0);
  ASSERT_TRUE(pk::qttest::activate(w.get()));
  pk::qttest::MessageBoxRecorder caixas(QMessageBox::Yes);
  QString digitado;
  int achados = -1;
  QTimer::singleShot(0, [&] {
    TFrmcustseek* busca = nullptr;
    const bool aberta = QTest::qWaitFor([&] {
      busca = dynamic_cast<TFrmcustseek*>(QApplication::activeModalWidget());
      return busca && pk::qttest::activate(busca);
    }, 10000);
    if (!aberta) return;
    if (QWidget* foco = QApplication::focusWidget()) {
      QTest::keyClicks(foco, QStringLiteral("ANA"));
      digitado = busca->EdtPesquisa()->text();
      // (the count read next says whether the search came)
      static_cast<void>(QTest::qWaitFor([&] { return busca->FDQPesquisa()->RecordCount() > 0; }, 10000));
      achados = busca->FDQPesquisa()->RecordCount();
      QTest::keyClick(foco, Qt::Key_Return);
    }
    if (busca->isVisible()) busca->reject();
  });
  ClicarAba(w->BotaoPequeno(QStringLiteral("BtnCliente")));
  QTest::mouseClick(w->BotaoPequeno(QStringLiteral("BtnCliente")), Qt::LeftButton);
  EXPECT_EQ(digitado, QStringLiteral("ANA"));
  EXPECT_EQ(achados, 1);
  EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Confirma a seleção do cliente?")});
  EXPECT_EQ(w->DM()->FDQNotaServico().value("CD_TOM").toInt(), 1);
}

// The item window of a note with items: the discount typed after a click on "Valores", the deduction
// typed as soon as its page is shown by a click on the tab (the focus lands in "Valor Dedução").
TEST_F(CamposTest, ItemValuesTypedAfterAClickOrOnTheirPageAreKeptAsTyped) {
  switches({{"TF_VAR_SRV", "S"}}, QStringLiteral("proAgili"));
  ordem(40, 120, 0, 0, 0, false, {{4, 1, 120}});
  auto w = abrir("O", 40);
  const int cod = w->CodNotaServico;
  pk::qttest::MessageBoxRecorder caixas(QMessageBox::Yes);
  TFrmItens itens(*w->DM(), folder(), QStringLiteral("A"), w.get());
  ASSERT_TRUE(pk::qttest::activate(&itens));
  QLineEdit* desconto = Edit(itens.Campo(QStringLiteral("NR_VLR_DSC_INC")));
  QLineEdit* deducao = Edit(itens.Campo(QStringLiteral("NR_VLR_DED")));
  QLineEdit* justificativa = Edit(itens.Campo(QStringLiteral("TX_JST_DED")));
  ASSERT_TRUE(desconto && deducao && justificativa);
  // The service's description, shown whole or cut at its end: it reads from its start.
  QLineEdit* descricao = Edit(itens.Campo(QStringLiteral("DS_SRV")));
  ASSERT_TRUE(descricao && !descricao->text().isEmpty());
  EXPECT_EQ(descricao->cursorPosition(), 0) << descricao->text().toStdString();
  Clicar(desconto);
  QTest::keyClicks(desconto, QStringLiteral("7"));
  ClicarAba(deducao);
  ASSERT_TRUE(deducao->hasFocus());
  QTest::keyClicks(deducao, QStringLiteral("5"));
  EXPECT_EQ(deducao->text(), QStringLiteral("5"));
  Clicar(justificativa);
  QTest::keyClicks(justificativa, QStringLiteral("Material do cliente"));
  pk::qttest::saveShot(&itens, "taxslip-item-deducao.png");
  QTest::mouseClick(Botao(itens, "Gravar"), Qt::LeftButton);
  EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Confirma os dados?")});
  ASSERT_EQ(itens.result(), QDialog::Accepted);
  ASSERT_TRUE(pk::qttest::activate(w.get()));
  caixas.clear();
  QTest::mouseClick(w->Botao(QStringLiteral("Gravar")), Qt::LeftButton);
  EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Confirma os dados?")});
  const QString tabela = QStringLiteral("NOTAS_FISCAIS_SERVICO_ITENS");
  EXPECT_DOUBLE_EQ(Coluna(tabela, "NR_VLR_DSC_INC", cod, 1), 7);
  EXPECT_DOUBLE_EQ(Coluna(tabela, "NR_VLR_DED", cod, 1), 5);
  EXPECT_DOUBLE_EQ(Coluna(tabela, "NR_VLR_BSE_CLC", cod, 1), 108);
  // The note's totals come from its item.
  EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("NOTAS_FISCAIS_SERVICO"), "NR_VLR_DSC_INC", cod), 7);
  EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("NOTAS_FISCAIS_SERVICO"), "NR_VLR_DED", cod), 5);
}

// A note made from an order keeps its items' products: its items' menu offers no new item (whose
// product could never be chosen, so never saved); a manual note's does.
TEST_F(CamposTest, TheItemsMenuOffersANewItemOnlyWhereItCanBeSaved) {
  switches({{"TF_VAR_SRV", "S"}}, QStringLiteral("proAgili"));
  ordem(40, 120, 0, 0, 0, false, {{4, 1, 120}});
  for (const auto& [tipo, origem, incluir] : {std::tuple{"O", 40, false}, std::tuple{"M", 0, true}}) {
    SCOPED_TRACE(tipo);
    auto w = abrir(QLatin1String(tipo), origem);
    ASSERT_TRUE(pk::qttest::activate(w.get()));
    vx::TVXDBGrid* grade = w->GradeItens();
    ClicarAba(grade);
    // The menu the grid opens where the user asks for it (a right click, the menu key).
    const QPoint onde = grade->viewport()->rect().center();
    QContextMenuEvent pedido(QContextMenuEvent::Mouse, onde, grade->viewport()->mapToGlobal(onde));
    QCoreApplication::sendEvent(grade->viewport(), &pedido);
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 10000));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QStringList oferecidos;
    for (QAction* a : menu->actions())
      if (a->isEnabled()) oferecidos << a->text();
    menu->close();
    const QStringList esperados = incluir ? QStringList{QStringLiteral("Incluir..."), QStringLiteral("Alterar..."),
                                                        QStringLiteral("Excluir...")}
                                          : QStringList{QStringLiteral("Alterar..."), QStringLiteral("Excluir...")};
    EXPECT_EQ(oferecidos, esperados);
  }
}

// A value refused holds the user where it is: another page's tab waits for it (told once, the page and
// the focus kept), saving tells it once with its page shown; Fechar asks its own question and closes,
// never telling the refusal. A deduction's value in its list and a retention on its page alike.
TEST_F(CamposTest, ARefusedValueHoldsItsPageAndFecharStillCloses) {
  switches({{"TF_DED", "S"}});
  const QString refusal = QStringLiteral("O campo \"%1\" guarda no máximo 2 casas decimais: \"1.500\" não foi gravado. "
                                         "Informe o valor com até 2 casas decimais.");
  auto tabOf = [](TFrmPrincipal* w, const QString& caption) {
    for (int i = 0; i < w->Paginas()->count(); ++i)
      if (w->Paginas()->tabText(i) == caption) return i;
    return -1;
  };
  auto clickTab = [&](TFrmPrincipal* w, const QString& caption) {
    QTabBar* bar = w->Paginas()->tabBar();
    const int i = tabOf(w, caption);
    ASSERT_GE(i, 0) << caption.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
  };
  for (const bool inList : {true, false}) {
    SCOPED_TRACE(inList ? "Dedução" : "Valor IRRF");
    auto w = abrir("O", 2);
    const int cod = w->CodNotaServico;
    ASSERT_TRUE(pk::qttest::activate(w.get()));
    pk::qttest::MessageBoxRecorder caixas(QMessageBox::Yes);
    QString page, label;
    if (inList) {
      page = QStringLiteral("Dedução");
      label = QStringLiteral("Valor");
      clickTab(w.get(), page);
      vx::TVXDBGrid* g = w->GradeDeducoes();
      QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->rect().center());
      QTest::keyClick(g, Qt::Key_Down);
      ASSERT_EQ(g->DataSet()->State(), vx::TDataSetState::dsInsert);
      int valor = -1;
      for (int i = 0; i < g->ColumnCount(); ++i)
        if (g->Column(i).FieldName == QLatin1String("NR_VLR_DED")) valor = i;
      label = g->Column(valor).Title;
      QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, valor)).center());
      ASSERT_TRUE(pk::qttest::typeKeys(QStringLiteral("1.500")));
    } else {
      QLineEdit* irrf = dynamic_cast<QLineEdit*>(w->Campo(QStringLiteral("NR_VLR_IRF"))->Widget());
      ASSERT_TRUE(irrf);
      label = QStringLiteral("Valor IRRF");
      page = w->Paginas()->tabText(w->Paginas()->currentIndex());
      for (int i = 0; i < w->Paginas()->count(); ++i)
        if (w->Paginas()->widget(i)->isAncestorOf(irrf)) page = w->Paginas()->tabText(i);
      ClicarAba(irrf);
      Clicar(irrf);
      QTest::keyClicks(irrf, QStringLiteral("1.500"));
      // Left by Tab: told once.
      QTest::keyClick(irrf, Qt::Key_Tab);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !caixas.isEmpty(); }));
      EXPECT_EQ(caixas.texts(), QStringList{refusal.arg(label)});
      ASSERT_TRUE(pk::qttest::activate(w.get()));
      ASSERT_TRUE(QTest::qWaitFor([&] { return irrf->hasFocus(); }));
    }
    QWidget* typing = QApplication::focusWidget();
    ASSERT_TRUE(typing);
    // Another page's tab: told once, the page and the focus stay.
    caixas.clear();
    clickTab(w.get(), page == QStringLiteral("Serviço") ? QStringLiteral("Totais") : QStringLiteral("Serviço"));
    (void)QTest::qWaitFor([&] { return !caixas.isEmpty(); });
    QTest::qWait(20);
    EXPECT_EQ(caixas.texts(), QStringList{refusal.arg(label)});
    EXPECT_EQ(w->Paginas()->tabText(w->Paginas()->currentIndex()), page);
    ASSERT_TRUE(pk::qttest::activate(w.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == typing; }));
    // Gravar: told once, nothing saved, the page shown.
    caixas.clear();
    QTest::mouseClick(w->Botao(QStringLiteral("Gravar")), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(caixas.texts(), QStringList{refusal.arg(label)});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Paginas()->tabText(w->Paginas()->currentIndex()), page);
    EXPECT_DOUBLE_EQ(Coluna(QStringLiteral("NOTAS_FISCAIS_SERVICO"), "NR_VLR_IRF", cod), 0);
    // Fechar: its own question, and the window closes.
    caixas.clear();
    QTest::mouseClick(w->Botao(QStringLiteral("Fechar")), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Você tem certeza que deseja Fechar?")});
    EXPECT_FALSE(w->isVisible());
  }
}

// "Excluir..." of the deductions' list after a click on its second line deletes that line: the first
// stays, on the screen and, once the note is saved, in the database.
TEST_F(CamposTest, ExcluirOnTheSecondDeductionDeletesThatOne) {
  // (whichever platform the saved note records)
  exec(QStringLiteral("UPDATE NFSE_PROVEDORES SET TF_DED = 'S'"));
  int cod = 0;
  {
    auto w = abrir("O", 2);
    cod = w->CodNotaServico;
    pk::qttest::MessageBoxRecorder sim(QMessageBox::Yes);
    ASSERT_TRUE(pk::qttest::activate(w.get()));
    QTest::mouseClick(w->Botao(QStringLiteral("Gravar")), Qt::LeftButton);
    ASSERT_FALSE(w->isVisible()) << sim.texts().join(" | ").toStdString();
  }
  for (const auto& [idx, valor] : {std::pair{1, 10.0}, std::pair{2, 20.0}})
    exec(QStringLiteral("INSERT INTO NOTAS_FISCAIS_SERVICO_DEDUCOES (CD_EMP, CD_NOT, CD_IDX, TP_VLR_DED, TP_DED, NR_VLR_DED) "
         "VALUES (1, ?, ?, '1', '1', ?)"),
         {cod, idx, valor});
  auto w = abrir("O", 2);
  ASSERT_EQ(w->CodNotaServico, cod);
  ASSERT_TRUE(pk::qttest::activate(w.get()));
  pk::qttest::MessageBoxRecorder caixas(QMessageBox::Yes);
  vx::TVXDBGrid* g = w->GradeDeducoes();
  ClicarAba(g);
  ASSERT_EQ(g->model()->rowCount(), 2);
  const QRect segunda = g->visualRect(g->model()->index(1, 3));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, segunda.center());
  ASSERT_EQ(g->currentIndex().row(), 1);
  // The list's own menu (a right click on the line) and its "Excluir...".
  QContextMenuEvent menu(QContextMenuEvent::Mouse, segunda.center(), g->viewport()->mapToGlobal(segunda.center()));
  QCoreApplication::sendEvent(g->viewport(), &menu);
  auto* aberto = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(aberto);
  for (QAction* a : aberto->actions())
    if (a->text() == QStringLiteral("Excluir...")) aberto->setActiveAction(a);
  QTest::keyClick(aberto, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Confirma a exclusão desta dedução?")});
  ASSERT_EQ(g->model()->rowCount(), 1);
  EXPECT_EQ(g->model()->index(0, 3).data().toString(), QStringLiteral("10,00"));
  caixas.clear();
  QTest::mouseClick(w->Botao(QStringLiteral("Gravar")), Qt::LeftButton);
  EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Confirma os dados?")});
  EXPECT_EQ(Coluna(QStringLiteral("NOTAS_FISCAIS_SERVICO_DEDUCOES"), "NR_VLR_DED", cod, 1), 10);
  EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NOTAS_FISCAIS_SERVICO_DEDUCOES WHERE CD_NOT = ?"), {cod}).toInt(), 1);
}

}  // namespace taxslip::test
