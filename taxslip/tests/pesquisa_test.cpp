// The lookup windows: text search by words and CPF/CNPJ prefix, the product and note searches, the
// choice confirmed, and the layout kept in Config.ini.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "FrmPesquisa.h"
#include "fixture.h"
#include "pk/ini.h"
#include "pk/qttest.h"
#include "vx/PkDataSet.h"
#include "vx/VXDBGrid.h"

namespace taxslip::test {

class PesquisaTest : public BaseTaxslip {
 protected:
  int linhas(TFrmPesquisa& w) { return w.FDQPesquisa()->RecordCount(); }
  void buscar(TFrmPesquisaTexto& w, const QString& texto) {
    w.EdtPesquisa()->setText(texto);
    w.Pesquisar();
  }
};

TEST_F(PesquisaTest, ClientsByWordsAndByTheLeadingDigitsOfTheirNumber) {
  TFrmcustseek w(*dm, folder());
  EXPECT_EQ(linhas(w), 0);  // nothing before a search
  buscar(w, "ANA SOUZA");
  ASSERT_EQ(linhas(w), 1);
  EXPECT_EQ(w.Valor("CD_CLI").toInt(), 1);
  buscar(w, "BOA");  // the trade name too
  EXPECT_EQ(linhas(w), 1);
  buscar(w, "5299");
  ASSERT_EQ(linhas(w), 1);
  EXPECT_EQ(w.Valor("NM_CLI").toString(), QStringLiteral("ANA PAULA SOUZA"));
  buscar(w, "114.447");
  EXPECT_EQ(w.Valor("CD_CLI").toInt(), 2);
  buscar(w, "ZZZ");  // no digits: the number matches nothing
  EXPECT_EQ(linhas(w), 0);
  // Typing re-arms the timer that runs the search.
  w.EdtPesquisa()->clear();
  QTest::keyClicks(w.EdtPesquisa(), "jos");
  EXPECT_EQ(w.EdtPesquisa()->text(), "JOS");
  EXPECT_TRUE(w.Temporizador().isActive());
  EXPECT_EQ(w.Temporizador().interval(), 500);
  w.Temporizador().stop();
  w.Pesquisar();
  EXPECT_EQ(w.Valor("CD_CLI").toInt(), 3);
  // Enter asks and chooses.
  pk::qttest::MessageBoxRecorder caixas(QMessageBox::Yes);
  QTest::keyClick(&w, Qt::Key_Return);
  EXPECT_EQ(caixas.lastText(), QStringLiteral("Confirma a seleção do cliente?"));
  EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(PesquisaTest, ProductsNotesAndTheStoredLayout) {
  {
    TFrmgoodseek p(*dm, folder());
    buscar(p, "DIAG");
    ASSERT_EQ(linhas(p), 1);
    EXPECT_EQ(p.Valor("CD_PRD").toInt(), 5);
    buscar(p, "SERVI");  // the group's name
    EXPECT_EQ(linhas(p), 3);
    buscar(p, "TELA LCD");  // a product, not a service
    EXPECT_EQ(linhas(p), 0);
    p.Grade()->setColumnWidth(1, 333);
    p.reject();
  }
  pk::IniFile ini(folder().toStdString() + "/Config.ini");
  EXPECT_EQ(ini.readInteger("TAXSLIP", "goodseekColunas"), 7);
  EXPECT_EQ(ini.readString("TAXSLIP", "goodseek_GRDF_01"), "DS_PRD");
  EXPECT_EQ(ini.readInteger("TAXSLIP", "goodseek_GRDW_01"), 333);

  for (int i = 0; i < 3; ++i)
    exec("INSERT INTO NOTAS_FISCAIS_SERVICO (CD_EMP, CD_NOT, NR_RPS, NR_NOT, TP_SER, DH_EMI, CD_TOM) "
         "VALUES (1, ?, ?, ?, '1', ?, 1)",
         {100 + i, std::vector{5, 12, 25}[i], 40 + i,
          i == 2 ? QDateTime::currentDateTime() : QDateTime(QDate(2024, 1, 10), QTime(9, 0))});
  TFrmPesqNotas n(*dm, folder(), 1);
  ASSERT_EQ(linhas(n), 1);  // today's notes
  EXPECT_EQ(n.Valor("CD_NOT").toInt(), 102);
  n.SetPesquisa(TFrmPesqNotas::porRps, "10", "20", QDate::currentDate(), QDate::currentDate());
  n.Pesquisar();
  ASSERT_EQ(linhas(n), 1);
  EXPECT_EQ(n.Valor("NR_RPS").toInt(), 12);
  n.SetPesquisa(TFrmPesqNotas::porNumero, "40", "41", QDate(), QDate());
  n.Pesquisar();
  EXPECT_EQ(linhas(n), 2);
}

}  // namespace taxslip::test
