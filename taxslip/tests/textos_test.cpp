// Every text field and memo of the issuing program's windows (the note's pages and the item window)
// stops what is typed, pasted or dropped at its column's length, where it goes in: a memo counts each
// line break as the two characters the note keeps (CR LF). The user is told once, in a notice naming
// the field by its label, never by a box that takes the keys; the note saved keeps what the field
// showed, and the window opened again shows it. One row a field; the table's completeness is checked
// against the fields the windows have.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <set>

#include "Campos.h"
#include "FrmItens.h"
#include "fixture.h"
#include "pk/qttest.h"
#include "vx/PkDataSet.h"
#include "vx/VXDBGrid.h"

#include "../../controls/tests/drop.h"

namespace taxslip::test {

namespace {

struct Linha {
  const char* janela;  // "nota": the main window's; "item": the item window's
  const char* coluna;
};

// Every text column the windows let the user type into (with the platform's switches on).
const std::vector<Linha>& Linhas() {
  static const std::vector<Linha> linhas = {
      {"nota", "TP_SER"},         {"nota", "TP_SER_PRE"},     {"nota", "NR_MOD"},         {"nota", "NR_NIF_TOM"},
      {"nota", "CD_NBS"},         {"nota", "CD_ITM_LST_SRV"}, {"nota", "DS_SRV"},         {"nota", "DS_OUT_INF"},
      {"nota", "TP_REC"},         {"nota", "CD_CFP"},         {"nota", "CD_TRB_MUN"},     {"nota", "TP_SER_SUB"},
      {"nota", "CD_CHV_SUB"},     {"nota", "CD_OBR_CNS_CIV"}, {"nota", "NR_ART_CNS_CIV"}, {"nota", "NM_RAZ_ITM"},
      {"nota", "NR_CPF_ITM"},     {"nota", "NR_INS_MUN_ITM"}, {"nota", "CD_CAN"},         {"nota", "CD_CHV_CAN"},
      {"nota", "CD_VER_CAN"},     {"nota", "CD_SRV_CAN"},     {"nota", "TX_EML_TOM_CAN"}, {"nota", "TX_MOT_CAN"},
      {"nota", "TX_SIT_WEB_SRV"}, {"item", "DS_SRV"},         {"item", "TP_UNI"},         {"item", "CD_SRV"},
      {"item", "CD_SRV_LCS"},     {"item", "CD_ITM_LST_SRV"}, {"item", "NR_CPF_PRO_PAR"}, {"item", "NR_INS_MUN_PRO_PAR"},
      {"item", "NM_RAZ_PRO_PAR"}, {"item", "TX_JST_DED"},
  };
  return linhas;
}

// A text of `n` characters that shows where it was cut ("0123456789abcdef...").
QString Texto(int n, int de = 0) {
  static const QString sinais = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  QString t;
  for (int i = 0; i < n; ++i) t += sinais[(de + i) % sinais.size()];
  return t;
}

// What of `texto` (line breaks as "\n") a column of `tamanho` characters keeps, each line break
// taking two: the rule, written out on its own.
QString Cabe(const QString& texto, int tamanho) {
  QString out;
  int usados = 0;
  for (const QChar c : texto) {
    const int custo = c == u'\n' ? 2 : 1;
    if (usados + custo > tamanho) break;
    usados += custo;
    out += c;
  }
  return out;
}

}  // namespace

class TextosTest : public JanelaTaxslip {
 protected:
  void SetUp() override {
    JanelaTaxslip::SetUp();
    // The switches that let every text field take typing; the note lists its items.
    switches({{"TF_SER_PRE", "S"}, {"TF_MOD_NFS", "S"}, {"TF_NIF_PES_TOM", "S"}, {"TF_COD_NBS", "S"},
              {"TF_OUT_INF", "S"}, {"TF_REC", "S"}, {"TF_COD_CFP", "S"}, {"TF_VAR_SRV", "S"}, {"TF_PRO_PAR", "S"},
              {"TF_COD_SRV_ITM", "S"}, {"TF_COD_SRV_LCS_ITM", "S"}},
             QStringLiteral("proAgili"));
  }

  // The item window on the note's first item, as "Alterar..." opens it.
  std::unique_ptr<TFrmItens> Item(TFrmPrincipal& w) {
    w.GradeItens()->DataSet()->First();
    auto item = std::make_unique<TFrmItens>(*w.DM(), folder(), QStringLiteral("A"), &w);
    item->show();
    return item;
  }

  // Its page's tab clicked, then the field clicked, as the user does.
  static void Clicar(QWidget* campo) {
    ASSERT_TRUE(pk::qttest::activate(campo->window()));
    ClicarAba(campo);
    ASSERT_TRUE(campo->isVisible() && campo->isEnabled()) << campo->objectName().toStdString();
    QWidget* alvo = qobject_cast<QPlainTextEdit*>(campo) ? static_cast<QPlainTextEdit*>(campo)->viewport() : campo;
    QTest::mouseClick(alvo, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return campo->hasFocus(); }, 10000));
  }

  static QString Mostrado(QWidget* campo) {
    if (auto* m = qobject_cast<QPlainTextEdit*>(campo)) return m->toPlainText();
    return static_cast<QLineEdit*>(campo)->text();
  }
  static QStringList Avisos(QWidget* janela) {
    QStringList out;
    for (QLabel* l : janela->findChildren<QLabel*>(QStringLiteral("AvisoCaracteres")))
      if (l->isVisible()) out << l->text();
    return out;
  }
  static void Esconder(QWidget* janela) {
    for (QLabel* l : janela->findChildren<QLabel*>(QStringLiteral("AvisoCaracteres"))) l->hide();
  }
  static QPushButton* Botao(QWidget& janela, const char* texto) {
    for (QPushButton* b : janela.findChildren<QPushButton*>())
      if (b->text() == QLatin1String(texto)) return b;
    return nullptr;
  }

  // Every field of the window that takes typed text into a text column.
  static std::set<QString> CamposDeTexto(QWidget* janela, const std::function<TCampo*(const QString&)>& campo,
                                         const QStringList& colunas) {
    std::set<QString> out;
    for (const QString& c : colunas) {
      TCampo* f = campo(c);
      if (!f || f->SomenteLeitura() || !f->Widget()->isEnabled() || dynamic_cast<TComboCampo*>(f)) continue;
      const int i = f->DataSet()->FindField(c);
      if (i >= 0 && f->DataSet()->TextLength(i) > 0 && janela->isAncestorOf(f->Widget())) out.insert(c);
    }
    return out;
  }
};

// The table lists every text field the windows let the user type into.
TEST_F(TextosTest, TheTableHoldsEveryTextFieldOfEveryWindow) {
  auto w = abrir("O", 2);
  QStringList colunas;
  const pk::data::DataSet& nota = w->DM()->FDQNotaServico();
  for (const pk::data::Field& f : nota.fields()) colunas << f.name;
  std::set<QString> nosCampos = CamposDeTexto(w.get(), [&](const QString& c) { return w->Campo(c); }, colunas);
  std::set<QString> naTabela;
  for (const Linha& l : Linhas())
    if (QLatin1String(l.janela) == QLatin1String("nota")) naTabela.insert(QLatin1String(l.coluna));
  EXPECT_EQ(nosCampos, naTabela);

  auto item = Item(*w);
  colunas.clear();
  for (const pk::data::Field& f : w->DM()->FDQItens().fields()) colunas << f.name;
  nosCampos = CamposDeTexto(item.get(), [&](const QString& c) { return item->Campo(c); }, colunas);
  naTabela.clear();
  for (const Linha& l : Linhas())
    if (QLatin1String(l.janela) == QLatin1String("item")) naTabela.insert(QLatin1String(l.coluna));
  EXPECT_EQ(nosCampos, naTabela);
}

class TextoDaLinha : public TextosTest, public ::testing::WithParamInterface<size_t> {};

// In the field: a text typed past its length over Ctrl+A, then one pasted past it, then one dropped
// past it into the emptied field (an edit), or five lines typed with Enter between them (a memo);
// each stops at the length, told once by the notice beside the field. Saved: the note keeps what the
// field showed; opened again, the field shows it.
TEST_P(TextoDaLinha, StopsAtItsColumnsLengthWhereItIsTypedAndIsKeptAsShown) {
  const Linha& linha = Linhas().at(GetParam());
  const bool doItem = QLatin1String(linha.janela) == QLatin1String("item");
  const QString coluna = QLatin1String(linha.coluna);
  pk::qttest::MessageBoxRecorder caixas(QMessageBox::Yes);
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  std::unique_ptr<TFrmItens> item = doItem ? Item(*w) : nullptr;
  QWidget* janela = doItem ? static_cast<QWidget*>(item.get()) : w.get();
  TCampo* campo = doItem ? item->Campo(coluna) : w->Campo(coluna);
  ASSERT_NE(campo, nullptr);
  QWidget* controle = campo->Widget();
  const bool memo = qobject_cast<QPlainTextEdit*>(controle) != nullptr;
  const int tamanho = campo->DataSet()->TextLength(campo->DataSet()->FindField(coluna));
  ASSERT_GT(tamanho, 0);
  const QString dito = QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres%3: o que passou disso ficou de fora.")
                           .arg(campo->Rotulo())
                           .arg(tamanho)
                           .arg(memo ? QStringLiteral(", cada quebra de linha contando 2") : QString());
  // A partner's data go all together: the other three typed first, short.
  if (coluna.endsWith(QLatin1String("_PRO_PAR")))
    for (const char* outro : {"NR_CPF_PRO_PAR", "NR_INS_MUN_PRO_PAR", "NM_RAZ_PRO_PAR", "NR_PCT_PRO_PAR"})
      if (coluna != QLatin1String(outro)) {
        QWidget* c = item->Campo(QLatin1String(outro))->Widget();
        Clicar(c);
        QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c, QStringLiteral("10"));
      }
  Clicar(controle);
  ASSERT_FALSE(HasFatalFailure());
  // (The keys of a memo go to the memo, its mouse to its viewport.)
  auto largar = [&](const QString& texto) {
    return Drop(memo ? static_cast<QPlainTextEdit*>(controle)->viewport() : controle, texto);
  };

  // Typed over all it held.
  QTest::keyClick(controle, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(controle, Texto(tamanho + 3));
  EXPECT_EQ(Mostrado(controle), Texto(tamanho));
  EXPECT_EQ(Avisos(janela), QStringList{dito});
  // Pasted over all it held.
  Esconder(janela);
  QTest::keyClick(controle, Qt::Key_A, Qt::ControlModifier);
  QApplication::clipboard()->setText(Texto(tamanho + 5, 7));
  QTest::keyClick(controle, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Mostrado(controle), Texto(tamanho, 7));
  EXPECT_EQ(Avisos(janela), QStringList{dito});
  // Dropped into it emptied.
  Esconder(janela);
  QTest::keyClick(controle, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(controle, Qt::Key_Delete);
  EXPECT_EQ(largar(Texto(tamanho + 4, 3)), Qt::CopyAction);  // cut on the way: its source keeps it whole
  EXPECT_EQ(Mostrado(controle), Texto(tamanho, 3));
  EXPECT_EQ(Avisos(janela), QStringList{dito});
  QString esperado = Texto(tamanho, 3);
  if (memo) {
    // Five lines, each a fifth of the column, with Enter between them: the breaks take their two
    // characters each, so the last line stops short.
    Esconder(janela);
    QTest::keyClick(controle, Qt::Key_A, Qt::ControlModifier);
    QString linhas;
    for (int i = 0; i < 5; ++i) {
      if (i > 0) {
        QTest::keyClick(controle, Qt::Key_Return);
        linhas += u'\n';
      }
      QTest::keyClicks(controle, Texto(tamanho / 5, i));
      linhas += Texto(tamanho / 5, i);
    }
    esperado = Cabe(linhas, tamanho);
    EXPECT_EQ(Mostrado(controle), esperado);
    EXPECT_EQ(Avisos(janela), QStringList{dito});
    // Near the end, a line break goes in only where both its characters fit.
    QTest::keyClick(controle, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(controle, Qt::Key_Backspace);
    QTest::keyClick(controle, Qt::Key_Return);
    esperado.chop(1);
    EXPECT_EQ(Mostrado(controle), esperado);
    QTest::keyClick(controle, Qt::Key_Backspace);
    QTest::keyClick(controle, Qt::Key_Return);
    esperado.chop(1);
    esperado += u'\n';
    EXPECT_EQ(Mostrado(controle), esperado);
  }

  // Saved as the user saves it; nothing refused on the way.
  if (doItem) {
    QTest::mouseClick(Botao(*item, "Gravar"), Qt::LeftButton);
    EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Confirma os dados?")});
    item.reset();
    caixas.clear();
  }
  QTest::mouseClick(w->Botao(QStringLiteral("Gravar")), Qt::LeftButton);
  EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Confirma os dados?")});
  // (Read whole: a line break at the end is part of it; a fixed-length column's padding is not.)
  QString guardado =
      valor(doItem ? QStringLiteral("SELECT %1 FROM NOTAS_FISCAIS_SERVICO_ITENS WHERE CD_EMP = 1 AND CD_NOT = ? AND "
                                    "CD_IDX = 1").arg(coluna)
                   : QStringLiteral("SELECT %1 FROM NOTAS_FISCAIS_SERVICO WHERE CD_EMP = 1 AND CD_NOT = ?").arg(coluna),
            {cod})
          .toString();
  while (guardado.endsWith(u' ')) guardado.chop(1);
  EXPECT_EQ(guardado, QString(esperado).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
  EXPECT_LE(guardado.size(), tamanho);

  // Opened again: the field shows it.
  w.reset();
  auto de_novo = abrir("O", 2);
  ASSERT_EQ(de_novo->CodNotaServico, cod);
  std::unique_ptr<TFrmItens> item2 = doItem ? Item(*de_novo) : nullptr;
  TCampo* outra = doItem ? item2->Campo(coluna) : de_novo->Campo(coluna);
  EXPECT_EQ(Mostrado(outra->Widget()), esperado);
}

INSTANTIATE_TEST_SUITE_P(Textos, TextoDaLinha, ::testing::Range(size_t(0), Linhas().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           const Linha& l = Linhas().at(info.param);
                           return std::string(l.janela) + "_" + l.coluna;
                         });

}  // namespace taxslip::test
