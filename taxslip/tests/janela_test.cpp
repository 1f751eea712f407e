// The issuing program end to end: the window on a note created from a service order, the worker
// emitting, cancelling and sending events through the test platform on the loopback stand-in, and
// the results written back into the note, its saved XML and the message window.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <memory>

#include <QDir>
#include <QFile>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "Campos.h"
#include "FrmCertificado.h"
#include "FrmItens.h"
#include "adaptador.h"
#include "fixture.h"
#include "fiscal/testkit/pki.h"
#include "nfse/gerenciador_provedor.h"
#include "nfse/nacional/provedor.h"
#include "pk/endswithin.h"
#include "pk/qttest.h"
#include "vx/PkDataSet.h"
#include "vx/VXDBGrid.h"

namespace taxslip::test {

class JanelaTest : public JanelaTaxslip {
 protected:
  QString arquivoXml(const QString& pasta, const QString& nome) {
    return folder() + QStringLiteral("/XML/") + QDate::currentDate().toString(QStringLiteral("yyyy/MM/")) + pasta +
           QLatin1Char('/') + nome;
  }
  QString lerArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  void emitida(const std::string& numero = "123") {
    responder("gerar", Soap(Nfse(numero, "ABC-99", "1")));
    responder("consulta", Soap(Nfse(numero, "ABC-99", "1")));
  }
  bool habilitado(TFrmPrincipal& w, const char* botao) { return w.Botao(QLatin1String(botao))->isEnabled(); }
};

TEST_F(JanelaTest, EmitsTheDemoOrderAndWritesTheResultBack) {
  emitida();
  auto w = abrir("O", 2);
  pk::qttest::saveShot(w.get(), "taxslip-principal-A.png");
  EXPECT_TRUE(habilitado(*w, "Emitir"));
  EXPECT_FALSE(habilitado(*w, "Imprimir"));
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); }, "taxslip-aguarda-emitida.png");

  EXPECT_EQ(nota("TP_SIT_NOT", cod), "E");
  EXPECT_EQ(nota("NR_NOT", cod), "123");
  EXPECT_EQ(nota("CD_VER_NOT", cod), "ABC-99");
  EXPECT_EQ(nota("TX_LNK_NOT", cod), "https://nfse.example/nota?n=1");
  EXPECT_EQ(nota("CD_CHV_NOT", cod), QStringLiteral("41") + QDate::currentDate().toString("yyMM") +
                                         QStringLiteral("1122233300018100000000000000123"));
  EXPECT_EQ(nota("TX_LST_ERR_AVS", cod), QString());
  EXPECT_TRUE(mensagens.contains(QStringLiteral("NFS-e emitida com sucesso.")));
  EXPECT_TRUE(mensagens.contains(QStringLiteral("RPS 000001 gerada com sucesso")));

  // What was sent: the note's values and taker, in one step.
  ASSERT_EQ(pedidos("gerar").size(), 1u);
  const std::string corpo = pedidos("gerar")[0].body;
  EXPECT_NE(corpo.find("<ValorServicos>90.00</ValorServicos>"), std::string::npos) << corpo;
  EXPECT_NE(corpo.find("<ValorIss>1.80</ValorIss>"), std::string::npos);
  EXPECT_NE(corpo.find("<Tomador>COMÉRCIO BOA VISTA LTDA</Tomador>"), std::string::npos) << corpo;
  // The sent and returned XML, under the program's XML folder by the day of saving.
  EXPECT_TRUE(lerArquivo(arquivoXml("XMLEnvio", QStringLiteral("Emi_EnvCodNota_%1.xml").arg(cod))).contains("GerarNfseEnvio"));
  EXPECT_TRUE(lerArquivo(arquivoXml("XmlRetorno", QStringLiteral("Emi_RetCodNota_%1.xml").arg(cod))).contains("<NumeroNfse>123"));

  // An emitted note is read-only: it can be printed and cancelled, nothing else.
  EXPECT_TRUE(w->ReadOnly);
  EXPECT_TRUE(habilitado(*w, "Imprimir"));
  EXPECT_TRUE(habilitado(*w, "Cancelar"));
  EXPECT_FALSE(habilitado(*w, "Emitir"));
  EXPECT_FALSE(habilitado(*w, "Gravar"));
  EXPECT_TRUE(w->Campo("NR_RPS")->SomenteLeitura());
  EXPECT_FALSE(w->Campo("TX_MOT_CAN")->SomenteLeitura());  // its cancellation data is still typed in
  w->Paginas()->setCurrentIndex(w->Pagina(QStringLiteral("Status Nota")));
  pk::qttest::saveShot(w.get(), "taxslip-principal-E.png");
}

// A note changed outside the window and read again: the window is as a new window on that note
// (every control's value, read-only and enabled state, every page and command), from whatever state
// the note was in before, also where the platform's switches changed meanwhile.
TEST_F(JanelaTest, ANoteReadAgainSetsTheWindowAsANewWindowOnIt) {
  // The window read again is the one that made the note of the order.
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  w->DM()->SalvarNota();
  struct TEstadoNota {
    const char* nome;
    const char* sql;
    const char* cancela;  // the platform's cancellation switch
  };
  // (Each state sets every column the others change.)
  const TEstadoNota estados[] = {
      {"new", "'A', NR_NOT = 0, DH_ENV_NOT = NULL, TX_LST_ERR_AVS = NULL, CD_VER_NOT = NULL, DH_CAN = NULL, TX_MOT_CAN = NULL", "S"},
      {"sent, reply lost", "'A', NR_NOT = 0, DH_ENV_NOT = '2026-03-02 10:00:00', TX_LST_ERR_AVS = NULL, CD_VER_NOT = NULL, "
                           "DH_CAN = NULL, TX_MOT_CAN = NULL", "S"},
      {"rejected", "'R', NR_NOT = 0, DH_ENV_NOT = NULL, TX_LST_ERR_AVS = 'E160 - Lote inválido', CD_VER_NOT = NULL, "
                   "DH_CAN = NULL, TX_MOT_CAN = NULL", "S"},
      {"issued", "'E', NR_NOT = 901, DH_ENV_NOT = NULL, TX_LST_ERR_AVS = NULL, CD_VER_NOT = 'CV901', DH_CAN = NULL, "
                 "TX_MOT_CAN = 'Erro'", "S"},
      {"issued, no cancellation", "'E', NR_NOT = 902, DH_ENV_NOT = NULL, TX_LST_ERR_AVS = NULL, CD_VER_NOT = 'CV902', "
                                  "DH_CAN = NULL, TX_MOT_CAN = NULL", "N"},
      {"cancelled", "'C', NR_NOT = 901, DH_ENV_NOT = NULL, TX_LST_ERR_AVS = NULL, CD_VER_NOT = 'CV901', "
                    "DH_CAN = '2026-03-03 11:00:00', TX_MOT_CAN = 'Erro'", "S"}};
  const auto levar = [&](const TEstadoNota& e) {
    exec(QStringLiteral("UPDATE NOTAS_FISCAIS_SERVICO SET TP_SIT_NOT = %1 WHERE CD_NOT = ?").arg(QLatin1String(e.sql)), {cod});
    switches({{"TF_CAN", e.cancela}}, QStringLiteral("proAgili"));
  };
  // Everything a user can see of the window's controls, control by control.
  const auto retrato = [](TFrmPrincipal& w) {
    QStringList r;
    for (QWidget* c : w.findChildren<QWidget*>()) {
      QString l = QLatin1String(c->metaObject()->className()) + QLatin1Char(' ') + c->objectName() +
                  (c->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off")) +
                  (c->isHidden() ? QStringLiteral(" hidden") : QString());
      if (auto* e = qobject_cast<QLineEdit*>(c))
        l += QStringLiteral(" [%1] ro=%2 %3").arg(e->text()).arg(e->isReadOnly()).arg(e->palette().color(QPalette::Base).name());
      if (auto* m = qobject_cast<QPlainTextEdit*>(c)) l += QStringLiteral(" [%1] ro=%2").arg(m->toPlainText()).arg(m->isReadOnly());
      if (auto* b = qobject_cast<QComboBox*>(c)) l += QStringLiteral(" [%1]").arg(b->currentText());
      if (auto* b = qobject_cast<QAbstractButton*>(c)) l += QStringLiteral(" checked=%1").arg(b->isChecked());
      if (auto* g = qobject_cast<vx::TVXDBGrid*>(c))
        l += QStringLiteral(" options=%1 ro=%2 rows=%3").arg(g->Options()).arg(g->ReadOnly()).arg(g->model()->rowCount());
      if (auto* t = qobject_cast<QTabWidget*>(c)) {
        l += QStringLiteral(" current=%1").arg(t->currentIndex());
        for (int i = 0; i < t->count(); ++i) l += QStringLiteral(" %1:%2%3").arg(i).arg(t->isTabVisible(i)).arg(t->isTabEnabled(i));
      }
      for (QAction* a : c->actions()) l += QStringLiteral(" action %1=%2").arg(a->text()).arg(a->isEnabled());
      r << l;
    }
    return r;
  };
  std::vector<QStringList> novas;
  for (const TEstadoNota& e : estados) {
    levar(e);
    novas.push_back(retrato(*abrir("O", 2)));
  }
  ASSERT_NE(novas[0], novas[3]);  // the states differ where the test can see them
  for (size_t de = 0; de < std::size(estados); ++de)
    for (size_t para = 0; para < std::size(estados); ++para) {
      if (de == para) continue;
      for (size_t i : {de, para}) {
        SCOPED_TRACE(std::string("from ") + estados[de].nome + " to " + estados[para].nome + ", at " + estados[i].nome);
        levar(estados[i]);
        w->ReabrirNota();
        const QStringList agora = retrato(*w);
        ASSERT_EQ(agora.size(), novas[i].size());
        for (int c = 0; c < agora.size(); ++c) EXPECT_EQ(agora[c], novas[i][c]);
      }
    }
}

// What the user reads are words: no list, field or grid cell shows a model identifier
// ("OperacaoTributavel", "OptanteMEEPP", "cst05"), and the service text that goes to the city hall
// writes money in the Brazilian form.
TEST_F(JanelaTest, FieldsShowWordsAndTheServiceTextWritesMoneyTheBrazilianWay) {
  auto w = abrir("O", 2);
  const QRegularExpression identificador(QStringLiteral("^(?=\\S*[a-z][A-Z])\\S+$|^cst\\d\\d$|^None$|^pro[A-Z]"));
  QStringList vistos;
  auto conferir = [&](const QString& onde, const QString& texto) {
    if (identificador.match(texto).hasMatch()) ADD_FAILURE() << onde.toStdString() << " shows " << texto.toStdString();
    vistos << texto;
  };
  for (QComboBox* c : w->findChildren<QComboBox*>()) {
    conferir(c->objectName() + " (current)", c->currentText());
    for (int i = 0; i < c->count(); ++i) conferir(c->objectName(), c->itemText(i));
  }
  for (QLineEdit* e : w->findChildren<QLineEdit*>()) conferir(e->objectName(), e->text());
  for (QAbstractItemView* v : w->findChildren<QAbstractItemView*>())
    if (QAbstractItemModel* m = v->model())
      for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) conferir(v->objectName(), m->index(r, c).data().toString());
  // The captions are spelled right.
  QStringList rotulos;
  for (QLabel* l : w->findChildren<QLabel*>()) rotulos << l->text();
  EXPECT_TRUE(rotulos.contains(QStringLiteral("Número NIF:"))) << rotulos.join(" | ").toStdString();
  EXPECT_TRUE(rotulos.contains(QStringLiteral("Tipo NIF:")));
  // The words the note's taxation lists offer are there to be seen.
  EXPECT_TRUE(vistos.contains(QStringLiteral("Operação tributável")));
  EXPECT_TRUE(vistos.contains(QStringLiteral("Exigível")));
  EXPECT_TRUE(vistos.contains(QStringLiteral("Não retido")));

  auto* servico = dynamic_cast<QPlainTextEdit*>(w->Campo(QStringLiteral("DS_SRV"))->Widget());
  ASSERT_NE(servico, nullptr);
  EXPECT_TRUE(servico->toPlainText().contains(QStringLiteral("Valor Unitário: 90,00."))) << servico->toPlainText().toStdString();
  pk::qttest::saveShot(w.get(), "taxslip-principal-palavras.png");
}

// A character the database cannot hold stops where it is typed into the note's fields, named by the
// caption the user sees; the rest of what was typed is kept and saved, left with the mouse.
TEST_F(JanelaTest, TypedNoteKeepsAllButWhatTheDatabaseCannotHold) {
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  ASSERT_TRUE(pk::qttest::activate(w.get()));
  auto* paginas = w->findChild<QTabWidget*>();
  auto* servico = dynamic_cast<QPlainTextEdit*>(w->Campo(QStringLiteral("DS_SRV"))->Widget());
  auto* rps = dynamic_cast<QLineEdit*>(w->Campo(QStringLiteral("NR_RPS"))->Widget());
  ASSERT_TRUE(paginas && servico && rps);
  ASSERT_TRUE(servico->isEnabled() && !servico->isReadOnly());
  pk::qttest::MessageBoxRecorder caixas(QMessageBox::Ok);
  const QString dito = QStringLiteral("O campo \"%1\" não aceita o caractere \"€\": o banco de dados não guarda esse "
                                      "caractere. Ele foi deixado de fora.");
  auto clicar = [&](QWidget* campo) {  // the field's page shown and the field given the focus as a click gives it
    for (int i = 0; i < paginas->count(); ++i)
      if (paginas->widget(i)->isAncestorOf(campo)) paginas->setCurrentIndex(i);
    campo->setFocus(Qt::MouseFocusReason);
    return QTest::qWaitFor([&] { return campo->hasFocus(); }, 10000);
  };
  // The notice beside the field (no box: it would take the keys typed after it).
  auto aviso = [&](int) {
    auto* l = w->findChild<QLabel*>(QStringLiteral("AvisoCaracteres"));
    EXPECT_TRUE(caixas.isEmpty()) << caixas.lastText().toStdString();
    return l && l->isVisible() ? l->text() : QString();
  };

  // Typed into the description memo.
  ASSERT_TRUE(clicar(servico));
  servico->moveCursor(QTextCursor::End);
  const QString antes = servico->toPlainText();
  for (const QChar c : QStringLiteral(" Peça à vista €ok")) {  // one key each, as a keyboard types
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(servico, &tecla);
  }
  EXPECT_EQ(aviso(1), dito.arg(QStringLiteral("Discriminação")));
  EXPECT_EQ(servico->toPlainText(), antes + QStringLiteral(" Peça à vista ok"));
  // Pasted into an edit of another page, the memo left with the mouse.
  ASSERT_TRUE(clicar(rps));
  rps->selectAll();
  QApplication::clipboard()->setText(QStringLiteral("7€7"));
  QTest::keyClick(rps, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(aviso(2), dito.arg(QStringLiteral("Número RPS")));
  EXPECT_EQ(rps->text().toInt(), 77);
  // Saved: what was typed, without the character.
  caixas.clear();
  w->BtnGravarClick();
  EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Confirma os dados?")});
  EXPECT_EQ(nota("DS_SRV", cod).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), antes + QStringLiteral(" Peça à vista ok"));
  EXPECT_EQ(nota("NR_RPS", cod).toInt(), 77);
}

// The intermediary's CPF/CNPJ, a number pasted or typed with its punctuation over the one there, is
// stored as its digits and shown with its mask.
TEST_F(JanelaTest, ADocumentPastedWithItsPunctuationIsStoredAsItsDigits) {
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  ASSERT_TRUE(pk::qttest::activate(w.get()));
  auto* paginas = w->findChild<QTabWidget*>();
  auto* cpf = dynamic_cast<QLineEdit*>(w->Campo(QStringLiteral("NR_CPF_ITM"))->Widget());
  ASSERT_TRUE(paginas && cpf && !cpf->isReadOnly());
  for (int i = 0; i < paginas->count(); ++i)
    if (paginas->widget(i)->isAncestorOf(cpf))
      QTest::mouseClick(paginas->tabBar(), Qt::LeftButton, {}, paginas->tabBar()->tabRect(i).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return cpf->isVisible(); }));
  pk::qttest::MessageBoxRecorder caixas(QMessageBox::Ok);
  QTest::mouseClick(cpf, Qt::LeftButton, {}, cpf->rect().center());
  QTest::keyClicks(cpf, QStringLiteral("529.982.247-25"));
  EXPECT_EQ(cpf->text(), QStringLiteral("52998224725"));
  QTest::keyClick(cpf, Qt::Key_A, Qt::ControlModifier);
  QApplication::clipboard()->setText(QStringLiteral("11.444.777/0001-61"));
  QTest::keyClick(cpf, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(cpf->text(), QStringLiteral("11444777000161"));
  QTest::keyClick(cpf, Qt::Key_Tab);
  EXPECT_EQ(cpf->text(), QStringLiteral("11.444.777/0001-61"));
  w->BtnGravarClick();
  EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Confirma os dados?")});
  EXPECT_EQ(nota("NR_CPF_ITM", cod), QStringLiteral("11444777000161"));
}

// A date is typed into its mask as the record windows' dates are, after a click that takes it whole;
// one that does not exist is refused in words naming the field as the window labels it, stays as typed,
// and nothing is saved over it; corrected, it is the date saved and shown again.
TEST_F(JanelaTest, ADateThatDoesNotExistIsRefusedNamingItsLabelAndKeptAsTyped) {
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  ASSERT_TRUE(pk::qttest::activate(w.get()));
  auto* competencia = dynamic_cast<QLineEdit*>(w->Campo(QStringLiteral("DT_CPT"))->Widget());
  ASSERT_NE(competencia, nullptr);
  auto* rps = dynamic_cast<QLineEdit*>(w->Campo(QStringLiteral("NR_RPS"))->Widget());
  const QString antes = nota("DT_CPT", cod);
  pk::qttest::MessageBoxRecorder caixas(QMessageBox::Ok);
  QTest::mouseClick(competencia, Qt::LeftButton, {}, QPoint(competencia->width() / 2, competencia->height() / 2));
  QTest::keyClicks(competencia, "31022026");
  QTest::mouseClick(rps, Qt::LeftButton);
  (void)QTest::qWaitFor([&] { return !caixas.isEmpty(); });  // (told once the focus change is over)
  EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("A data 31/02/2026 de \"Data Competência\" não existe: fevereiro "
                                                       "de 2026 tem 28 dias.")});
  EXPECT_EQ(competencia->displayText(), QStringLiteral("31/02/2026"));
  caixas.clear();
  QTest::mouseClick(w->Botao(QStringLiteral("Gravar")), Qt::LeftButton);
  EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("A data 31/02/2026 de \"Data Competência\" não existe: fevereiro "
                                                       "de 2026 tem 28 dias.")});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(nota("DT_CPT", cod), antes);
  EXPECT_EQ(competencia->displayText(), QStringLiteral("31/02/2026"));
  // Typed again after a click: the date saved.
  caixas.clear();
  QTest::mouseClick(competencia, Qt::LeftButton, {}, QPoint(competencia->width() - 4, competencia->height() / 2));
  QTest::keyClicks(competencia, "28022026");
  QTest::mouseClick(w->Botao(QStringLiteral("Gravar")), Qt::LeftButton);
  EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Confirma os dados?")});
  EXPECT_EQ(QDate::fromString(nota("DT_CPT", cod).left(10), Qt::ISODate), QDate(2026, 2, 28)) << nota("DT_CPT", cod).toStdString();
}

// Tab in a memo moves on to the next field, as in the record windows: no tab character goes into the
// service's description.
TEST_F(JanelaTest, TabInAMemoMovesOn) {
  auto w = abrir("O", 2);
  ASSERT_TRUE(pk::qttest::activate(w.get()));
  auto* paginas = w->findChild<QTabWidget*>();
  auto* servico = dynamic_cast<QPlainTextEdit*>(w->Campo(QStringLiteral("DS_SRV"))->Widget());
  ASSERT_TRUE(paginas && servico);
  for (int i = 0; i < paginas->count(); ++i)
    if (paginas->widget(i)->isAncestorOf(servico)) paginas->setCurrentIndex(i);
  QTest::mouseClick(servico->viewport(), Qt::LeftButton);
  ASSERT_TRUE(servico->hasFocus());
  const QString antes = servico->toPlainText();
  QTest::keyClick(servico, Qt::Key_Tab);
  EXPECT_FALSE(servico->hasFocus());
  EXPECT_EQ(servico->toPlainText(), antes);
  EXPECT_FALSE(servico->toPlainText().contains(QLatin1Char('\t')));
}

// The taker's boxes take no typing while "Atualizar Tomador" is "Não", and look it: their ground is a
// disabled box's, not the white of a box one types into ("Número RPS" beside them).
TEST_F(JanelaTest, TheTakersBoxesThatTakeNoTypingLookIt) {
  auto w = abrir("O", 2);
  auto* atualizar = dynamic_cast<QComboBox*>(w->Campo(QStringLiteral("TF_ATU_TOM"))->Widget());
  ASSERT_NE(atualizar, nullptr);
  ASSERT_EQ(atualizar->currentText(), QStringLiteral("Não"));
  w->show();
  auto ground = [](QLineEdit* e) { return e->grab().toImage().pixelColor(e->width() - 4, e->height() / 2); };
  auto* rps = dynamic_cast<QLineEdit*>(w->Campo(QStringLiteral("NR_RPS"))->Widget());
  ASSERT_TRUE(rps && !rps->isReadOnly());
  const QColor typed = ground(rps);
  for (const char* campo : {"NM_CLI", "NR_CPF_CLI", "NR_IDE_CLI", "NR_INS_MUN_CLI", "NR_CEP_CLI", "NM_EST_CLI", "NM_CID_CLI",
                            "NM_BAI_CLI", "NM_RUA_CLI", "NR_CSA_CLI", "NM_CPL_CLI", "NR_TEL_CLI", "NR_FAX_CLI", "TX_EML_CLI"}) {
    auto* e = dynamic_cast<QLineEdit*>(w->Campo(QLatin1String(campo))->Widget());
    ASSERT_NE(e, nullptr) << campo;
    EXPECT_TRUE(e->isReadOnly()) << campo;
    EXPECT_NE(ground(e), typed) << campo;
    EXPECT_EQ(ground(e), QApplication::palette(e).color(QPalette::Disabled, QPalette::Base)) << campo;
  }
  pk::qttest::saveShot(w.get(), "taxslip-tomador-somente-leitura.png");
}

// The client's CPF/CNPJ, telephone and CEP are shown with their masks.
TEST_F(JanelaTest, ClientNumbersShowTheirMasks) {
  auto w = abrir("O", 2);
  const struct {
    const char* campo;
    const char* forma;
  } casos[] = {{"NR_CPF_CLI", R"(^(\d{3}\.\d{3}\.\d{3}-\d{2}|\d{2}\.\d{3}\.\d{3}/\d{4}-\d{2})$)"},
               {"NR_TEL_CLI", R"(^\(\d{2}\)\d{4,5}-\d{4}$)"},
               {"NR_CEP_CLI", R"(^\d{5}-\d{3}$)"}};
  for (const auto& c : casos) {
    auto* e = dynamic_cast<QLineEdit*>(w->Campo(QLatin1String(c.campo))->Widget());
    ASSERT_NE(e, nullptr) << c.campo;
    EXPECT_TRUE(QRegularExpression(QLatin1String(c.forma)).match(e->text()).hasMatch())
        << c.campo << " shows " << e->text().toStdString();
  }
}

TEST_F(JanelaTest, ErrorReplyRejectsTheNoteWithItsList) {
  responder("gerar", Soap("<Erros><Erro><Codigo>E10</Codigo><Mensagem>CNPJ do tomador inválido</Mensagem>"
                          "<Correcao>Verifique o CNPJ</Correcao></Erro><Erro><Codigo>E20</Codigo>"
                          "<Mensagem>Série não cadastrada</Mensagem><Correcao></Correcao></Erro></Erros>"));
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "R");
  EXPECT_EQ(nota("TX_LST_ERR_AVS", cod),
            QStringLiteral("# Erros: \"Cód.\": E10; \"Desc.:\" CNPJ do tomador inválido; \"Correção:\" Verifique o CNPJ.\r\n"
                           "\"Cód.\": E20; \"Desc.:\" Série não cadastrada; \"Correção:\" ."));
  EXPECT_EQ(nota("NR_NOT", cod), "0");
  EXPECT_TRUE(mensagens.contains(QStringLiteral("# Erros: \"Cód.\": E10; \"Desc.:\" CNPJ do tomador inválido; \"Correção:\" Verifique o CNPJ.")));
  // A rejected note stays editable and can be sent again.
  EXPECT_FALSE(w->ReadOnly);
  EXPECT_TRUE(habilitado(*w, "Emitir"));
  EXPECT_FALSE(QFile::exists(arquivoXml("XMLEnvio", QStringLiteral("Emi_EnvCodNota_%1.xml").arg(cod))));
}

// A platform that only receives the batch leaves the note open with its protocol; the next
// emission asks for the batch instead of sending the note again.
TEST_F(JanelaTest, BatchPlatformWaitsWithItsProtocolUntilAQueryBringsTheNumber) {
  TFiscalNFSeProviderTaxslip::PorLote = true;
  responder("lote", Soap("<Protocolo>PRT-7</Protocolo>"));
  responder("lotenfse", Soap("<Situacao>2</Situacao>"));
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "A");
  EXPECT_EQ(nota("NR_PRT_NOT", cod), "PRT-7");
  EXPECT_EQ(nota("NR_NOT", cod), "0");
  EXPECT_FALSE(w->ReadOnly);

  responder("lotenfse", Soap(Nfse("456", "XYZ", "1")));
  responder("consulta", Soap(Nfse("456", "XYZ", "1")));
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(pedidos("lote").size(), 1u);  // not sent twice
  EXPECT_NE(pedidos("lotenfse").back().body.find("PRT-7"), std::string::npos);
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "E");
  EXPECT_EQ(nota("NR_NOT", cod), "456");
  EXPECT_EQ(nota("CD_VER_NOT", cod), "XYZ");
}

// A batch the platform received waits on its protocol, still marked as sent, whatever its query answers
// (the platform's error for a batch not processed yet, no answer in time, an empty body, a note without a
// usable number), and the next "Emitir" asks for the batch instead of sending the RPS again. Only the
// platform's refusal of the RPS itself (the batch processed with errors, an error that names the RPS)
// ends the note refused, no longer marked. Where the platform's errors name no RPS (a refusal cannot be
// told from a batch not processed yet), the window says what it answered and asks, "Não" by default,
// whether the note is refused; "Sim" refuses it, and the next "Emitir" sends it again.
TEST_F(JanelaTest, AReceivedBatchWaitsOnItsProtocolUntilNumberedOrRefused) {
  TFiscalNFSeProviderTaxslip::PorLote = true;
  esperaResposta = 300;
  auto resposta = [](const std::string& corpo, int atraso = 0) {
    fiscal::testkit::CannedReply r;
    r.body = corpo;
    r.delayMs = atraso;
    return r;
  };
  const std::string naoProcessado =
      "<Erros><Erro><Codigo>E4</Codigo><Mensagem>Esse RPS não foi enviado para a nossa base de dados</Mensagem>"
      "</Erro></Erros>";
  const std::string rpsRecusado = "<Erros><Erro><Codigo>E10</Codigo><Mensagem>RPS já informado</Mensagem>"
                                  "<NumeroRps>1</NumeroRps></Erro></Erros>";
  const QString pergunta = QStringLiteral("Marcar a nota como rejeitada?");
  this->resposta = [&](const QString& texto) { return texto.contains(pergunta) ? QMessageBox::No : QMessageBox::Yes; };
  const auto perguntou = [&] {
    for (const auto& c : caixas)
      if (c.text.contains(pergunta)) return c.defaultButton == QMessageBox::No ? 1 : 2;
    return 0;
  };
  const struct {
    const char* nome;
    fiscal::testkit::CannedReply consulta;
    bool recusa;
  } casos[] = {
      {"the platform's not-processed error", resposta(Soap(naoProcessado)), false},
      // (Its error beside its own situation saying the batch is not processed yet: nothing to ask.)
      {"the batch not processed yet, with an error", resposta(Soap("<Situacao>2</Situacao>" + naoProcessado)), false},
      {"no answer in time", resposta(Soap(Nfse("456", "XYZ", "1")), 1500), false},
      {"an empty body", resposta(""), false},
      {"a note numbered 0", resposta(Soap(Nfse("0", "XYZ", "1"))), false},
      {"an error of another RPS", resposta(Soap("<Erros><Erro><Codigo>E10</Codigo><Mensagem>RPS já informado"
                                                "</Mensagem><NumeroRps>7</NumeroRps></Erro></Erros>")),
       false},
      {"the batch processed with errors", resposta(Soap("<Situacao>3</Situacao>" + naoProcessado)), true},
      {"an error naming the RPS", resposta(Soap(rpsRecusado)), true},
  };
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  w->DM()->SalvarNota();
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    exec("UPDATE NOTAS_FISCAIS_SERVICO SET TP_SIT_NOT = 'A', NR_NOT = 0, NR_PRT_NOT = NULL, DH_ENV_NOT = NULL, "
         "TX_LST_ERR_AVS = NULL WHERE CD_NOT = ?",
         {cod});
    servidor.ClearRequests();
    responder("lote", Soap("<Protocolo>PRT-7</Protocolo>"));
    servidor.SetReplies("/lotenfse", {caso.consulta});
    w = abrir("O", 2);
    rodar(*w, [&] { w->BtnEmitirClick(); });
    const std::string lista = nota("TX_LST_ERR_AVS", cod).toStdString();
    if (caso.recusa) {
      EXPECT_EQ(nota("TP_SIT_NOT", cod), "R") << lista;
      EXPECT_TRUE(nota("DH_ENV_NOT", cod).isEmpty());
      EXPECT_EQ(perguntou(), 0);  // the platform said it: nothing to ask
      continue;
    }
    // Asked (default "Não") only where the platform answered with errors of its own, its situation not
    // saying the batch is yet to be processed.
    const bool daPlataforma = std::string(caso.nome) == "the platform's not-processed error" ||
                              std::string(caso.nome) == "an error of another RPS";
    EXPECT_EQ(perguntou(), daPlataforma ? 1 : 0);
    if (daPlataforma) {
      EXPECT_FALSE(mensagens.join('\n').contains(QStringLiteral("não obteve resposta"))) << mensagens.join('\n').toStdString();
      EXPECT_TRUE(mensagens.join('\n').contains(QStringLiteral("A nota continua aguardando o resultado do lote")));
    }
    EXPECT_EQ(nota("TP_SIT_NOT", cod), "A") << lista;
    EXPECT_EQ(nota("NR_PRT_NOT", cod), "PRT-7") << lista;
    EXPECT_FALSE(nota("DH_ENV_NOT", cod).isEmpty()) << lista;
    // The next "Emitir" asks for the batch, and takes its number; the RPS went once.
    servidor.SetReplies("/lotenfse", {resposta(Soap(Nfse("456", "XYZ", "1")))});
    w = abrir("O", 2);
    rodar(*w, [&] { w->BtnEmitirClick(); });
    EXPECT_EQ(pedidos("lote").size(), 1u);
    EXPECT_EQ(nota("TP_SIT_NOT", cod), "E") << nota("TX_LST_ERR_AVS", cod).toStdString();
    EXPECT_EQ(nota("NR_NOT", cod), "456");
    EXPECT_TRUE(nota("DH_ENV_NOT", cod).isEmpty());
  }

  // The question answered "Sim": the note refused, waiting on no batch (its protocol kept as what is
  // known), still marked as sent; the next "Emitir" asks before sending the RPS again (this platform
  // cannot be asked for it), saying what is known, and sends it on the user's word alone.
  exec("UPDATE NOTAS_FISCAIS_SERVICO SET TP_SIT_NOT = 'A', NR_NOT = 0, NR_PRT_NOT = NULL, DH_ENV_NOT = NULL, "
       "TX_LST_ERR_AVS = NULL WHERE CD_NOT = ?",
       {cod});
  servidor.ClearRequests();
  servidor.SetReplies("/lotenfse", {resposta(Soap(naoProcessado))});
  this->resposta = [&](const QString&) { return QMessageBox::Yes; };
  w = abrir("O", 2);
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "R") << nota("TX_LST_ERR_AVS", cod).toStdString();
  EXPECT_EQ(nota("NR_PRT_NOT", cod), "PRT-7");
  EXPECT_FALSE(nota("DH_ENV_NOT", cod).isEmpty());
  EXPECT_TRUE(nota("TX_LST_ERR_AVS", cod).contains(QStringLiteral("Esse RPS não foi enviado")));
  EXPECT_TRUE(mensagens.join(' ').contains(QStringLiteral("Nota marcada como rejeitada. Corrija o que o provedor apontou")))
      << mensagens.join('\n').toStdString();
  const auto reenvio = [&] {
    for (const auto& c : caixas)
      if (c.text.contains(QStringLiteral("Enviar o RPS 1 novamente?")))
        return c.text.startsWith(QStringLiteral("O RPS 1 foi recebido pelo provedor (protocolo PRT-7) e a nota foi "
                                                "marcada como rejeitada pelo usuário"));
    return false;
  };
  // "Não": nothing leaves.
  this->resposta = [&](const QString& texto) { return texto.contains(QStringLiteral("novamente?")) ? QMessageBox::No : QMessageBox::Yes; };
  w = abrir("O", 2);
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_TRUE(reenvio());
  EXPECT_EQ(pedidos("lote").size(), 1u);
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "R");
  // "Sim": sent.
  this->resposta = [&](const QString&) { return QMessageBox::Yes; };
  servidor.SetReplies("/lotenfse", {resposta(Soap(Nfse("456", "XYZ", "1")))});
  w = abrir("O", 2);
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_TRUE(reenvio());
  EXPECT_EQ(pedidos("lote").size(), 2u);
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "E") << nota("TX_LST_ERR_AVS", cod).toStdString();
}

// A batch query whose reply came but cannot be read is said so, not as a query without an answer; the
// note waits on its protocol.
TEST_F(JanelaTest, AReceivedBatchWhoseQueryReplyCannotBeReadSaysSo) {
  TFiscalNFSeProviderTaxslip::PorLote = true;
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  w->DM()->SalvarNota();
  responder("lote", Soap("<Protocolo>PRT-7</Protocolo>"));
  fiscal::testkit::CannedReply ilegivel;
  ilegivel.body = Soap("<Nfse><Numero>456</Numero>");
  servidor.SetReplies("/lotenfse", {ilegivel});
  w = abrir("O", 2);
  rodar(*w, [&] { w->BtnEmitirClick(); });
  // (The window breaks long lines.)
  const std::string texto = mensagens.join(' ').replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString();
  EXPECT_NE(texto.find("a resposta da consulta do resultado não pôde ser lida"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("não obteve resposta"), std::string::npos) << texto;
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "A");
  EXPECT_EQ(nota("NR_PRT_NOT", cod), "PRT-7");
}

// The number a batch query brings must be a usable NFS-e number: "0" or a text issues nothing, and
// the note is not marked issued.
TEST_F(JanelaTest, ABatchQueryWithoutAUsableNumberIssuesNothing) {
  TFiscalNFSeProviderTaxslip::PorLote = true;
  responder("lote", Soap("<Protocolo>PRT-7</Protocolo>"));
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  for (const char* numero : {"0", "N/D"}) {
    SCOPED_TRACE(numero);
    responder("lotenfse", Soap(Nfse(numero, "XYZ", "1")));
    responder("consulta", Soap(Nfse(numero, "XYZ", "1")));
    rodar(*w, [&] { w->BtnEmitirClick(); });
    EXPECT_NE(nota("TP_SIT_NOT", cod), "E");
    EXPECT_EQ(nota("NR_NOT", cod), "0");
    EXPECT_TRUE(nota("TX_LST_ERR_AVS", cod).contains(QStringLiteral("número de NFS-e inválido")))
        << nota("TX_LST_ERR_AVS", cod).toStdString();
  }
}

TEST_F(JanelaTest, ItemisedNoteSendsEveryItemAndTheTotals) {
  switches({{"TF_VAR_SRV", "S"}}, QStringLiteral("proAgili"));
  ordem(40, 170, 0, 0, 0, false, {{4, 1, 120}, {5, 2, 25}});
  emitida();
  auto w = abrir("O", 40);
  EXPECT_NE(w->Pagina(QStringLiteral("Itens")), -1);
  EXPECT_TRUE(w->Paginas()->isTabVisible(w->Pagina(QStringLiteral("Itens"))));
  EXPECT_FALSE(w->Paginas()->isTabEnabled(w->Pagina(QStringLiteral("Totais"))));
  rodar(*w, [&] { w->BtnEmitirClick(); });
  ASSERT_EQ(pedidos("gerar").size(), 1u);
  const std::string corpo = pedidos("gerar")[0].body;
  EXPECT_NE(corpo.find("<Descricao>MÃO DE OBRA - TROCA DE TELA</Descricao><Quantidade>1.00</Quantidade>"
                       "<ValorTotal>120.00</ValorTotal><ValorIss>2.40</ValorIss>"),
            std::string::npos)
      << corpo;
  EXPECT_NE(corpo.find("<ValorTotal>50.00</ValorTotal><ValorIss>1.00</ValorIss>"), std::string::npos);
  EXPECT_NE(corpo.find("<ValorServicos>170.00</ValorServicos>"), std::string::npos);
  EXPECT_NE(corpo.find("<ValorIss>3.40</ValorIss><ValorLiquido>170.00</ValorLiquido>"), std::string::npos);
  // An emitted note's items are only looked at.
  w->GradeItens()->DataSet()->First();
  TFrmItens itens(*w->DM(), folder(), QStringLiteral("A"), w.get());
  EXPECT_TRUE(itens.ReadOnly());
}

TEST_F(JanelaTest, CancellationWritesTheCancelledStatus) {
  emitida();
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  ASSERT_EQ(nota("TP_SIT_NOT", cod), "E");
  EXPECT_EQ(pk::qttest::errorOf([&] { w->BtnCancelarClick(); }),
            QStringLiteral("Informe o código de cancelamento da nota a ser cancelada."));
  w->DM()->Nota()->SetValueOf("CD_CAN", "1");
  w->DM()->Nota()->SetValueOf("TX_MOT_CAN", QStringLiteral("Serviço lançado em duplicidade"));
  responder("cancelar", Soap("<Situacao>Cancelada</Situacao><DataHora>2024-05-02T10:00:00</DataHora>"
                             "<Mensagem>Cancelamento homologado</Mensagem><NumeroNfse>" +
                             nota("NR_NOT", cod).toStdString() + "</NumeroNfse>"));
  rodar(*w, [&] { w->BtnCancelarClick(); });
  EXPECT_NE(pedidos("cancelar")[0].body.find("<Motivo>Servico lancado em duplicidade</Motivo>"), std::string::npos);
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "C");
  EXPECT_EQ(valor("SELECT DH_CAN FROM NOTAS_FISCAIS_SERVICO WHERE CD_NOT = ?", {cod}).toDateTime(),
            QDateTime(QDate(2024, 5, 2), QTime(10, 0)));
  EXPECT_EQ(nota("TX_SIT_WEB_SRV", cod), QStringLiteral("Situação: Cancelada; Situação Ret. Canc.:Cancelada"));
  EXPECT_EQ(nota("TX_MSG_CAN_WEB_SRV", cod), QStringLiteral("Cancelamento homologado"));
  EXPECT_TRUE(QFile::exists(arquivoXml("XMLEnvio", QStringLiteral("Can_EnvCodNota_%1.xml").arg(cod))));
  for (const char* b : {"Gravar", "Emitir", "Imprimir", "Cancelar", "Substituir"}) EXPECT_FALSE(habilitado(*w, b)) << b;
  EXPECT_TRUE(habilitado(*w, "Fechar"));
  EXPECT_TRUE(w->BotaoPequeno("BtnAbrirLinkImpressao")->isEnabled());
  w->Paginas()->setCurrentIndex(w->Pagina(QStringLiteral("Cancelamento")));
  pk::qttest::saveShot(w.get(), "taxslip-principal-C.png");
}

// The national standard cancels by an event: its result is written back like any cancellation
// and ends the message window's busy state.
TEST_F(JanelaTest, NationalCancellationEventIsWrittenBack) {
  // The national standard's own adapter is back for the tests that follow in this process.
  struct Restaurar {
    ~Restaurar() {
      nfse::TFiscalNFSeProviderManager::RegistrarClasse(
          "PadraoNacional", &nfse::CriarProvedor<nfse::TFiscalNFSeProviderPadraoNacional>);
    }
  } restaurar;
  nfse::TFiscalNFSeProviderManager::RegistrarClasse("PadraoNacional", &nfse::CriarProvedor<TFiscalNFSeProviderTaxslip>);
  switches({{"TF_USA_CRT", "N"}});
  parametros("TP_PRO = 'PadraoNacional'");
  emitida("789");
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  ASSERT_EQ(nota("TP_SIT_NOT", cod), "E");
  w->DM()->Nota()->SetValueOf("CD_CAN", "2");
  w->DM()->Nota()->SetValueOf("TX_MOT_CAN", QStringLiteral("Erro na nota"));
  w->DM()->Nota()->SetValueOf("CD_CHV_CAN", QStringLiteral("41062000211222333000181000000000000789"));
  responder("evento", Soap("<Situacao>Evento registrado</Situacao><DataHora>2024-06-03T09:15:00</DataHora>"));
  rodar(*w, [&] { w->BtnCancelarClick(); });
  EXPECT_NE(pedidos("evento")[0].body.find("<Chave>41062000211222333000181000000000000789</Chave><Tipo>0</Tipo>"),
            std::string::npos);
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "C");
  EXPECT_EQ(valor("SELECT DH_CAN FROM NOTAS_FISCAIS_SERVICO WHERE CD_NOT = ?", {cod}).toDateTime(),
            QDateTime(QDate(2024, 6, 3), QTime(9, 15)));
  EXPECT_TRUE(mensagens.contains(QStringLiteral("NFS-e cancelada com sucesso.")));
  EXPECT_TRUE(w->ReadOnly);
}

// The request files the program saves beside the note hold no credential, as the component's own
// saved files do not: the platform gets the password, the file a mask.
TEST_F(JanelaTest, SavedRequestFilesHoldNoCredential) {
  parametros("NM_NFS_WEB_SNH = 'segr3do-77', TX_NFS_CHV_ACE = 'ch@ve-88'");
  emitida();
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  ASSERT_EQ(nota("TP_SIT_NOT", cod), "E") << nota("TX_LST_ERR_AVS", cod).toStdString();
  ASSERT_EQ(pedidos("gerar").size(), 1u);
  EXPECT_NE(pedidos("gerar")[0].body.find("<Senha>segr3do-77</Senha>"), std::string::npos);
  const QString envio = lerArquivo(arquivoXml("XMLEnvio", QStringLiteral("Emi_EnvCodNota_%1.xml").arg(cod)));
  EXPECT_TRUE(envio.contains(QStringLiteral("<Senha>****</Senha>"))) << envio.toStdString();
  EXPECT_FALSE(envio.contains(QStringLiteral("segr3do-77")));
  for (const char* pasta : {"XMLEnvio", "XmlRetorno"}) {
    const QDir dir(arquivoXml(QLatin1String(pasta), {}));
    for (const QString& nome : dir.entryList(QDir::Files)) {
      const QString texto = lerArquivo(dir.filePath(nome));
      EXPECT_FALSE(texto.contains(QStringLiteral("segr3do-77")) || texto.contains(QStringLiteral("ch@ve-88"))) << nome.toStdString();
    }
  }
}

// A platform without a query by RPS cannot be asked whether a note marked as sent was issued: the user
// is, and the RPS goes again only when the user says so.
TEST_F(JanelaTest, AMarkedRpsGoesAgainOnlyWhenTheUserSaysSo) {
  emitida();
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  w->DM()->SalvarNota();
  exec("UPDATE NOTAS_FISCAIS_SERVICO SET DH_ENV_NOT = CURRENT_TIMESTAMP WHERE CD_NOT = ?", {cod});
  w.reset();
  w = abrir("O", 2);
  rodar(*w, [&] { w->BtnEmitirClick(); });  // questions answered "Sim"
  EXPECT_TRUE(mensagens.contains(QStringLiteral("Enviando o RPS 1 novamente, como confirmado.")))
      << mensagens.join('\n').toStdString();
  EXPECT_EQ(pedidos("gerar").size(), 1u);
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "E");
  EXPECT_TRUE(nota("DH_ENV_NOT", cod).isEmpty());
}

TEST_F(JanelaTest, TransmitErrorLogHoldsNoCredential) {
  parametros("NM_NFS_WEB_SNH = 'segr3do-99'");
  // A platform that cannot be reached: nothing listens on port 9 of the loopback.
  QFile ini(folder() + QStringLiteral("/FiscalNFSeServicos.ini"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  QString texto = QString::fromUtf8(ini.readAll());
  ini.close();
  texto.replace(QString::fromStdString(servidor.BaseUrl()) + QStringLiteral("/gerar"), QStringLiteral("http://127.0.0.1:9/gerar"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ini.write(texto.toUtf8());
  ini.close();
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "R");
  EXPECT_TRUE(nota("TX_LST_ERR_AVS", cod).contains(QStringLiteral("X999")));
  const QString log = lerArquivo(folder() + QStringLiteral("/erros.log"));
  EXPECT_TRUE(log.contains(QStringLiteral("FiscalNFSeTransmitError. HttpError : "))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("URL: http://127.0.0.1:9/gerar")));
  EXPECT_FALSE(log.contains(QStringLiteral("segr3do-99")));
  EXPECT_TRUE(log.contains(QStringLiteral("<Senha>****</Senha>")));
}

}  // namespace taxslip::test

namespace taxslip::test {

// A company whose certificate was never chosen (the installation's empty row): "Emitir" says that
// no certificate is chosen, not that one expired, and nothing is sent.
TEST_F(JanelaTest, NoCertificateChosenIsNamedAsSuch) {
  switches({{"TF_USA_CRT", "S"}}, QStringLiteral("proAgili"));
  exec("UPDATE CERTIFICADO_DIGITAL SET NR_SER = NULL, BB_ARQ_CRT_PFX = NULL, DH_INI = NULL, DH_FIN = NULL "
       "WHERE CD_EMP = 1");
  auto w = abrir("O", 2);
  rodar(*w, [&] { w->BtnEmitirClick(); });
  // The message window breaks long messages into lines.
  EXPECT_TRUE(mensagens.join(' ').simplified().contains(QStringLiteral("Certificado Digital não selecionado. ") +
                                                        OndeEscolherCertificado()))
      << mensagens.join('\n').toStdString();
  // The failure is listed under the same "Local" as every other step of the invoice.
  EXPECT_FALSE(locais.contains(QStringLiteral("NFSe"))) << locais.join('\n').toStdString();
  EXPECT_TRUE(locais.contains(QStringLiteral("NFS-e")));
  EXPECT_FALSE(mensagens.join('\n').contains(QStringLiteral("O certificado digital selecionado está expirado.")));
  EXPECT_TRUE(pedidos("gerar").empty());
}

}  // namespace taxslip::test

namespace taxslip::test {

// The certificate messages say where the certificate is chosen, and there it can be: the "Certificado"
// button imports a certificate file (a wrong password stores nothing), after which "Emitir" goes past
// the certificate checks. The button stays usable on an issued, read-only note.
TEST_F(JanelaTest, TheCertificateIsImportedWhereTheMessageSays) {
  switches({{"TF_USA_CRT", "S"}}, QStringLiteral("proAgili"));
  exec("UPDATE CERTIFICADO_DIGITAL SET NR_SER = NULL, BB_ARQ_CRT_PFX = NULL, DH_INI = NULL, DH_FIN = NULL "
       "WHERE CD_EMP = 1");
  auto w = abrir("O", 2);
  rodar(*w, [&] { w->BtnEmitirClick(); });
  const QString semCertificado = QStringLiteral("Certificado Digital não selecionado. ") + OndeEscolherCertificado();
  EXPECT_TRUE(mensagens.join(' ').simplified().contains(semCertificado)) << mensagens.join('\n').toStdString();
  ASSERT_NE(w->Botao(QStringLiteral("Certificado")), nullptr);
  EXPECT_TRUE(w->Botao(QStringLiteral("Certificado"))->isEnabled());

  const auto& pki = fiscal::testkit::TestPki::Get(std::string(PK_DIST_DIR) + "/../test-pki");
  TFrmCertificado dlg(*w->DM(), 1, w.get());
  QString erro;
  EXPECT_FALSE(dlg.Importar(QString::fromStdString(pki.clientPfxFile), QStringLiteral("errada"), erro));
  EXPECT_EQ(erro, "Não foi possível abrir o certificado digital: verifique o arquivo e a senha.");
  EXPECT_FALSE(dlg.Importar(QString::fromStdString(pki.expiredPfxFile), QString::fromStdString(pki.password), erro));
  EXPECT_EQ(erro, "O certificado digital selecionado está expirado.");
  // A pipe chosen where the certificate should be: said at once, the window is not held waiting on it.
  QTemporaryDir pasta;
  const QString canal = pasta.filePath(QStringLiteral("canal.pfx"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(canal).constData(), 0600), 0);
  auto erroCanal = std::make_shared<QString>();
  EXPECT_TRUE(pk::testmain::endsWithin(std::chrono::seconds(10), [&dlg, canal, erroCanal, senha = QString::fromStdString(pki.password)] {
    QString e;
    dlg.Importar(canal, senha, e);
    *erroCanal = e;
  }));
  EXPECT_EQ(*erroCanal, "Não foi possível ler o arquivo \"canal.pfx\" (não é um arquivo comum, é um canal (FIFO)).");
  QFile::remove(canal);
  EXPECT_TRUE(valor("SELECT BB_ARQ_CRT_PFX FROM CERTIFICADO_DIGITAL WHERE CD_EMP = 1").toByteArray().isEmpty());

  ASSERT_TRUE(dlg.Importar(QString::fromStdString(pki.clientPfxFile), QString::fromStdString(pki.password), erro))
      << erro.toStdString();
  EXPECT_EQ(valor("SELECT BB_ARQ_CRT_PFX FROM CERTIFICADO_DIGITAL WHERE CD_EMP = 1").toByteArray(),
            QByteArray::fromStdString(pki.clientPfx));
  EXPECT_TRUE(valor("SELECT DH_FIN FROM CERTIFICADO_DIGITAL WHERE CD_EMP = 1").toDateTime() > QDateTime::currentDateTime());
  // The security choices of the row are kept.
  EXPECT_EQ(valor("SELECT TP_SSL FROM CERTIFICADO_DIGITAL WHERE CD_EMP = 1").toString().trimmed(), "5");

  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_FALSE(mensagens.join(' ').simplified().contains(QStringLiteral("Certificado Digital não selecionado.")))
      << mensagens.join('\n').toStdString();
  EXPECT_TRUE(mensagens.contains(QStringLiteral("Lendo certificado digital do banco de dados...")))
      << mensagens.join('\n').toStdString();

  w->SetReadOnly();
  EXPECT_TRUE(w->Botao(QStringLiteral("Certificado"))->isEnabled());
}

// The certificate file's password is kept scrambled (no report or look at the table shows it), whole
// when it is long, and refused with the reason when it is longer than the row can keep; a row written
// in clear before still works and is scrambled when it is next read.
TEST_F(JanelaTest, CertificatePasswordIsKeptScrambledAndWhole) {
  const auto& pki = fiscal::testkit::TestPki::Get(std::string(PK_DIST_DIR) + "/../test-pki");
  const QString senha = QString::fromStdString(pki.password);
  const QString gravada = QStringLiteral("SELECT NM_SNH_ARQ_CRT_PFX FROM CERTIFICADO_DIGITAL WHERE CD_EMP = 1");
  auto w = abrir("O", 2);
  TFrmCertificado dlg(*w->DM(), 1, w.get());
  QString erro;
  exec("UPDATE CERTIFICADO_DIGITAL SET BB_ARQ_CRT_PFX = NULL, NM_SNH_ARQ_CRT_PFX = NULL WHERE CD_EMP = 1");
  EXPECT_FALSE(dlg.Importar(QString::fromStdString(pki.clientPfxFile), QString(256, QLatin1Char('x')), erro));
  EXPECT_EQ(erro, QStringLiteral("A senha do certificado digital é longa demais (256 bytes; o máximo é 255) e não "
                                 "pode ser gravada."));
  EXPECT_TRUE(valor(gravada).isNull());

  ASSERT_TRUE(dlg.Importar(QString::fromStdString(pki.clientPfxFile), senha, erro)) << erro.toStdString();
  const QString escrita = valor(gravada).toString();
  EXPECT_GT(escrita.size(), 100);
  EXPECT_EQ(w->DM()->Certificado(1).Texto("NM_SNH_ARQ_CRT_PFX"), senha);
  EXPECT_EQ(valor(gravada).toString(), escrita);  // read, not written again
  // The row holds hexadecimal digits only, which may spell the test's password "1234" by chance: the
  // password looked for in it is one those digits cannot spell.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(escrita).hasMatch()) << escrita.toStdString();
  const QString secreta = QStringLiteral("senha secreta do teste");
  TCertificadoImportado importado;
  importado.Pfx = QByteArray::fromStdString(pki.clientPfx);
  importado.Senha = secreta;
  w->DM()->GravarCertificado(1, importado);
  EXPECT_FALSE(valor(gravada).toString().contains(QStringLiteral("secreta"))) << valor(gravada).toString().toStdString();
  EXPECT_EQ(w->DM()->Certificado(1).Texto("NM_SNH_ARQ_CRT_PFX"), secreta);

  // Longer than the old column, whole.
  const QString longa = QString(180, QLatin1Char('s')) + QStringLiteral("ção");
  EXPECT_EQ(SenhaCertificadoGravada(EmbaralharSenhaCertificado(longa)), longa);

  // A row of before, in clear: read as it is, then kept scrambled.
  exec("UPDATE CERTIFICADO_DIGITAL SET NM_SNH_ARQ_CRT_PFX = 'senha antiga' WHERE CD_EMP = 1");
  EXPECT_EQ(w->DM()->Certificado(1).Texto("NM_SNH_ARQ_CRT_PFX"), QStringLiteral("senha antiga"));
  EXPECT_NE(valor(gravada).toString(), QStringLiteral("senha antiga"));
  EXPECT_EQ(SenhaCertificadoGravada(valor(gravada).toString()), QStringLiteral("senha antiga"));
}

}  // namespace taxslip::test

namespace taxslip::test {

// The items grid's description column keeps its own width when the window lays its columns out
// before the page is shown (the other columns then fill the grid): its text is never squeezed into a
// sliver.
TEST_F(JanelaTest, TheItemsDescriptionColumnIsNeverASliver) {
  auto w = abrir("O", 2);
  vx::TVXDBGrid* grid = w->GradeItens();
  ASSERT_NE(grid, nullptr);
  EXPECT_GE(grid->columnWidth(1), 275);
  w->Paginas()->setCurrentIndex(w->Pagina(QStringLiteral("Itens")));
  w->show();
  QCoreApplication::processEvents();
  EXPECT_GE(grid->columnWidth(1), 275);
  pk::qttest::saveShot(w.get(), "taxslip-itens.png");
}

}  // namespace taxslip::test
