// The service-order list: the status filter and the working company, late rows, the action
// buttons per status, orders with an invoice, the invoice program started with its switch, and an
// order printed through the report launcher into a PDF.
#include "jobfixture.h"

#include "pdftext.h"

#include "pk/ini.h"
#include "pk/qttest.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <map>

using namespace jobcards;


TEST_F(JobcardsTest, StatusFilterAndWorkingCompany) {
  TFrmViz_OrdensServico* w = openList();
  ASSERT_NE(w, nullptr);
  // The defaults: concluded, not approved and delivered shown, cancelled not.
  EXPECT_EQ(w->CondicaoSituacao(), QStringLiteral("TF_CAN <> 'S'"));
  struct Case {
    bool concluidos, naoAprovados, entregues, cancelados;
    const char* condition;
    int rows;  // of the open order 1 and the concluded, delivered order 2
  };
  for (const Case& c : {Case{false, false, true, false, "TP_SIT NOT IN ('C', 'N') AND TF_CAN <> 'S'", 1},
                        Case{true, false, true, true, "TP_SIT NOT IN ('N')", 2},
                        Case{false, true, false, true, "TP_SIT NOT IN ('C') AND (COALESCE(TF_ENT, 'N') <> 'S')", 1},
                        Case{true, true, false, false, "TF_CAN <> 'S' AND (COALESCE(TF_ENT, 'N') <> 'S')", 1},
                        Case{true, true, true, true, "", 2}}) {
    w->ChkConcluidos->setChecked(c.concluidos);
    w->ChkNaoAprovados->setChecked(c.naoAprovados);
    w->ChkEntregues->setChecked(c.entregues);
    w->ChkCancelados->setChecked(c.cancelados);
    w->ChkConcluidosClick(w->ChkCancelados);
    EXPECT_EQ(w->CondicaoSituacao(), QString::fromUtf8(c.condition));
    EXPECT_EQ(w->RecordCountShown(), c.rows) << c.condition;
  }
  // The boxes are kept for the user.
  w->close();
  pump();
  // Only the working company's orders, whatever the boxes say.
  insertOrder(200, "A", "N", "S", 10, 2);
  insertOrder(201, "A", "N", "S", 10);
  w = openList();
  EXPECT_TRUE(w->ChkCancelados->isChecked());
  EXPECT_EQ(w->RecordCountShown(), 3);
  EXPECT_FALSE(w->MainDS()->Locate({"CD_VND"}, {200}, false, false));
  EXPECT_TRUE(w->MainDS()->Locate({"CD_VND"}, {201}, false, false));
  saveShot(w, QStringLiteral("jobcards-list.png"));
}

// The status options open under "...": Esc closes them and leaves the list open, the keys back on
// the button; a second Esc closes the list, as ever.
TEST_F(JobcardsTest, EscClosesTheStatusOptionsNotTheList) {
  TFrmViz_OrdensServico* w = openList();
  ASSERT_NE(w, nullptr);
  w->show();
  ASSERT_TRUE(pk::qttest::activate(w));
  QTest::mouseClick(w->BtnOpcoesPesquisa, Qt::LeftButton);
  ASSERT_TRUE(w->PnOpcoesPesquisa->isVisible());
  ASSERT_TRUE(w->ChkConcluidos->hasFocus());
  QTest::keyClick(w->ChkConcluidos, Qt::Key_Escape);
  pump();
  EXPECT_FALSE(w->PnOpcoesPesquisa->isVisible());
  EXPECT_FALSE(w->BtnOpcoesPesquisa->isChecked());
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->BtnOpcoesPesquisa->hasFocus());
  // (Closed, the list is destroyed as every list window is: it is looked at only while it stands.)
  const QPointer<TFrmViz_OrdensServico> list(w);
  QTest::keyClick(w->BtnOpcoesPesquisa, Qt::Key_Escape);
  pump();
  EXPECT_TRUE(!list || !list->isVisible());
}

TEST_F(JobcardsTest, LateOrders) {
  const QDate today(2024, 5, 20);
  struct Case {
    QDateTime lastMove;
    const char *sit, *ent, *type;
    bool late;
  };
  const QList<Case> cases = {
      // Concluded, not delivered, not external: late after 90 days.
      {QDateTime(today.addDays(-91), QTime(10, 0)), "C", "N", "S", true},
      {QDateTime(today.addDays(-90), QTime(0, 0)), "C", "N", "S", false},
      {QDateTime(today.addDays(-91), QTime(10, 0)), "C", "S", "S", false},
      {QDateTime(today.addDays(-91), QTime(10, 0)), "C", "N", "E", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OrdemAtrasada(today, c.lastMove, c.sit, c.ent, c.type), c.late) << c.lastMove.toString().toStdString();
  // Anything else: late after 3 days, whatever the time of day it last moved.
  for (const QTime& t : {QTime(0, 0), QTime(23, 59)}) {
    const QDateTime first(QDate(2024, 5, 1), t);
    EXPECT_FALSE(OrdemAtrasada(QDate(2024, 5, 4), first, "A", "N", "S"));
    EXPECT_TRUE(OrdemAtrasada(QDate(2024, 5, 5), first, "A", "N", "S"));
  }
}

TEST_F(JobcardsTest, ActionButtonsFollowTheRow) {
  struct Case {
    int sale;
    const char *sit, *ent, *type;
    QStringList buttons;
  };
  const QList<Case> cases = {
      {110, "A", "N", "S", {"Diagnóstico"}},
      {111, "A", "N", "E", {"Finalizar"}},
      {112, "G", "N", "S", {"Aprovar", "Não Aprovar"}},
      {113, "V", "N", "S", {"Peça", "RMA", "Concluir"}},
      {114, "P", "N", "S", {"Peça"}},
      {115, "R", "N", "S", {"RMA"}},
      {116, "C", "N", "S", {"Entregar"}},
      {117, "N", "N", "S", {"Entregar"}},
      {118, "C", "S", "S", {"Estornar", "NFS-e"}},
      {119, "T", "N", "S", {}},
      {120, "X", "N", "S", {}},
  };
  for (const Case& c : cases) insertOrder(c.sale, c.sit, c.ent, c.type, 10);
  TFrmViz_OrdensServico* w = openList();
  w->ChkCancelados->click();
  pump();
  for (const Case& c : cases) {
    locate(w, c.sale);
    EXPECT_EQ(buttons(w), c.buttons) << c.sit;
  }
  // Actions on a row in the wrong status are refused.
  locate(w, 116);
  EXPECT_EQ(errorOf([&] { w->DiagnosticoClick(); }),
            QStringLiteral("Você não pode fazer um diagnóstico dessa ordem de serviço."));
  EXPECT_EQ(errorOf([&] { w->AprovarClick(); }), QStringLiteral("Você não pode fazer aprovação dessa ordem de serviço."));
  EXPECT_EQ(errorOf([&] { w->NaoAprovarClick(); }),
            QStringLiteral("Você não pode fazer a não aprovação dessa ordem de serviço."));
}

// The action buttons stand right after "Novo", "Alterar" and "Cancelar", however often the row
// changes and buttons come and go.
TEST_F(JobcardsTest, ActionButtonsStandAfterTheFirstThree) {
  insertOrder(130, "A", "N", "S", 10);
  insertOrder(131, "C", "S", "S", 10);
  insertOrder(132, "G", "N", "S", 10);
  TFrmViz_OrdensServico* w = openList();
  auto shown = [&] {
    pump();
    QList<QToolButton*> bs;
    for (QToolButton* b : w->TBButtons->findChildren<QToolButton*>())
      if (!b->isHidden() && !b->text().isEmpty()) bs << b;
    std::sort(bs.begin(), bs.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
    QStringList out;
    for (QToolButton* b : bs) out << b->text();
    return out;
  };
  const QStringList delivered = {"Novo", "Alterar", "Cancelar", "Estornar", "NFS-e", "Imprimir"};
  for (int sale : {130, 131, 132, 131, 130, 131}) {
    locate(w, sale);
    const QStringList got = shown();
    if (sale == 131) {
      EXPECT_EQ(got.mid(0, 6), delivered);
    } else if (sale == 130) {
      EXPECT_EQ(got.mid(0, 5), QStringList({"Novo", "Alterar", "Cancelar", "Diagnóstico", "Imprimir"}));
    } else if (sale == 132) {
      EXPECT_EQ(got.mid(0, 6), QStringList({"Novo", "Alterar", "Cancelar", "Aprovar", "Não Aprovar", "Imprimir"}));
    }
  }
}

TEST_F(JobcardsTest, OrdersWithAnInvoice) {
  insertOrder(130, "C", "S", "S", 10);
  insertOrder(131, "C", "S", "S", 10);
  for (auto [sale, status] : {std::pair{130, "E"}, std::pair{131, "C"}})
    pk::data::exec(database(),
                   "INSERT INTO NOTAS_FISCAIS_SERVICO (CD_EMP, CD_NOT, TP_ORG, CD_ORG, TP_SIT_NOT) VALUES (1, ?, 'O', ?, ?)",
                   {sale, sale, QString::fromLatin1(status)});
  TFrmViz_OrdensServico* w = openList();
  for (int sale : {130, 131}) {
    locate(w, sale);
    EXPECT_EQ(errorOf([&] { w->CancelarEntregarClick(); }),
              QStringLiteral("Esse registro não pode ser estornado porque existe uma NFS-e gerada para o mesmo."));
  }
  locate(w, 130);
  EXPECT_EQ(w->MainDS()->DisplayText(w->MainDS()->FieldByName("TP_SIT_NOT")), QStringLiteral("EMITIDA"));
  EXPECT_EQ(errorOf([&] { w->BtnExcluirClick(); }), QStringLiteral("Esse registro deve ser cancelado pela NFSe."));
  // An issued invoice leaves "Alterar" to look only; a double-click edits with the right to.
  w->BtnAlterarClick();
  TFrmCad_OrdensServico* c = cad(w);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Operation(), 4);
  c->close();
  pump();
  w->DBGrdDblClick();
  c = cad(w);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Operation(), 2);
}

TEST_F(JobcardsTest, InvoiceProgramStartsWithItsSwitch) {
  TFrmViz_OrdensServico* w = openList();
  locate(w, 2);
  // Not installed: the user is told.
  w->NFSeClick();
  EXPECT_EQ(lastBox(), TFrmViz_OrdensServico::SemEmissorNFSe());
  // Installed: it gets its start switch, the origin "O", the company and the order, and is waited for.
  const QString args = folder.filePath(QStringLiteral("args.txt"));
  QFile script(folder.filePath(QStringLiteral("taxslip")));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(QStringLiteral("#!/bin/sh\nsleep 0.2\nprintf '%s|' \"$@\" > '%1'\n").arg(args).toUtf8());
  script.close();
  script.setPermissions(script.permissions() | QFile::ExeOwner);
  boxes.clear();
  w->NFSeClick();
  EXPECT_TRUE(boxes.isEmpty());
  QFile out(args);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));  // written before NFSeClick returned
  EXPECT_EQ(QString::fromUtf8(out.readAll()), QStringLiteral("-TXS734|O|1|2|"));
  EXPECT_TRUE(w->isEnabled());
}

TEST_F(JobcardsTest, OrderPrintedThroughTheLauncher) {
  // Two orders of the demo company: one with few items (half page), one with eight (full page).
  insertOrder(140, "C", "N", "S", 0);
  for (int k = 1; k <= 8; ++k)
    pk::data::exec(database(),
                   "INSERT INTO VENDAS_ITENS (CD_EMP, CD_VND, CD_IDX, CD_PRD, CD_EST, TP_UNI, NR_QTD, NR_VLR_UNI, "
                   "NR_VLR_TOT) VALUES (1, 140, ?, ?, 1, 'UN', 1, 10, 10)",
                   {k, k % 2 ? 3 : 6});
  // A discount given at the receipt: the print-out shows it and the total the client pays.
  pk::data::exec(database(), "UPDATE VENDAS SET NR_VLR_DSC = -47 WHERE CD_EMP = 1 AND CD_VND = 1");
  const QString dir = printingFolder();
  QFile ini(dir + QStringLiteral("/Config.ini"));

  // Model 3 has no definition: the plain one is printed and the model goes back to 1.
  EXPECT_EQ(TFrmViz_OrdensServico::ImprimeOrdem(dir, 1, 1, 2, QStringLiteral("os-000001")),
            QStringLiteral("Ordem_Servico_Meia_Pagina"));
  EXPECT_EQ(pk::IniFile(ini.fileName().toStdString()).readInteger("IMPRESSAO", "Modelo", 0), 1);
  const QString half = pk::report::testing::pdfText(dir + QStringLiteral("/ReportPreview/os-000001.pdf"));
  for (const char* text : {"000001", "ANA PAULA SOUZA", "TELA LCD 6.5 POL", "MÃO DE OBRA - TROCA DE TELA",
                           "ASSISTÊNCIA TÉCNICA MODELO LTDA", "SMARTPHONE PRETO", "Tipo: SERVIÇO", "Pagamento: À VISTA",
                           "CNPJ/CPF: 11.222.333/0001-81", "Telefone: (41)98888-7777"})
    EXPECT_TRUE(half.contains(QString::fromUtf8(text))) << text << "\n" << half.toStdString();
  // Each total on a line of its own, none cut: products, services, the discount and what is paid.
  const QString totals = half.simplified();
  for (const char* text : {"Produtos: 350,00", "Serviços: 120,00", "Desconto/Acréscimo: -47,00", "Total: 423,00"})
    EXPECT_TRUE(totals.contains(QString::fromUtf8(text))) << text << "\n" << half.toStdString();

  EXPECT_EQ(TFrmViz_OrdensServico::ImprimeOrdem(dir, 1, 140, 8, QStringLiteral("os-000140")),
            QStringLiteral("Ordem_Servico"));
  const QString full = pk::report::testing::pdfText(dir + QStringLiteral("/ReportPreview/os-000140.pdf"));
  for (const char* text : {"000140", "ANA PAULA SOUZA", "CONECTOR DE CARGA USB-C", "LIMPEZA E MANUTENÇÃO PREVENTIVA",
                           "NAO LIGA", "FONTE QUEIMADA NA PLACA",
                           // numbers with their masks: the company's heading and the client
                           "CNPJ/CPF: 11.222.333/0001-81", "Telefone: (41)3333-4444", "CPF/CNPJ: 529.982.247-25",
                           "Telefone: (41)98888-7777"})
    EXPECT_TRUE(full.contains(QString::fromUtf8(text))) << text << "\n" << full.toStdString();
  EXPECT_FALSE(full.contains(QStringLiteral("TELA LCD")));  // only this order's items
}

// Long texts take the lines they need on both print-outs and push the rows below them down: a
// 500-character defect stays above the diagnosis, the type, payment and delivery rows, a client's
// name of 99 characters above the equipment (pdftotext shows the lines in order, none mixed).
TEST_F(JobcardsTest, PrintedOrderRowsGrowWithTheirText) {
  auto words = [](const char* stem, int n) {
    QStringList w;
    for (int i = 1; i <= n; ++i) w << QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(i, 2, 10, QLatin1Char('0'));
    return w.join(u' ');
  };
  const QString defect = words("DEF", 81) + QStringLiteral(" FIM DO DEFEITO");
  const QString name = words("NOME", 13) + QStringLiteral(" JUNIOR X");
  ASSERT_EQ(defect.size(), 500);
  ASSERT_EQ(name.size(), 99);
  pk::data::exec(database(), "UPDATE ORDENS_SERVICO SET TX_DEF_DCL = ? WHERE CD_EMP = 1 AND CD_VND = 1", {defect});
  pk::data::exec(database(),
                 "UPDATE CLIENTES SET NM_CLI = ? WHERE CD_CLI = (SELECT CD_CLI FROM VENDAS WHERE CD_EMP = 1 AND "
                 "CD_VND = 1)",
                 {name});
  const QString dir = printingFolder();
  struct Case {
    int items;
    const char* file;
    QStringList belowDefect, belowName;
  };
  const QList<Case> cases = {
      {2, "os-meia", {"Diagnóstico:", "Tipo:", "Pagamento:", "Previsão:", "Código"}, {"Equipamento:", "Nº Série"}},
      {8, "os-inteira", {"DIAGNÓSTICO", "Técnico:", "Código"}, {"Endereço:", "Cidade:", "EQUIPAMENTO"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TFrmViz_OrdensServico::ImprimeOrdem(dir, 1, 1, c.items, QString::fromLatin1(c.file));
    const QString text = pk::report::testing::pdfText(dir + QStringLiteral("/ReportPreview/") + c.file + ".pdf");
    const QStringList lines = text.split(u'\n');
    auto line = [&](const QString& s) {
      for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(s)) return i;
      ADD_FAILURE() << s.toStdString() << " not printed\n" << text.toStdString();
      return -1;
    };
    // Every word of the defect, in order, on lines of their own.
    int at = line("DEF01");
    for (int i = 2; i <= 81; ++i) {
      const int next = line(QStringLiteral("DEF%1").arg(i, 2, 10, QLatin1Char('0')));
      EXPECT_GE(next, at) << i;
      at = next;
    }
    const int defectEnd = line("FIM DO DEFEITO");
    EXPECT_GE(defectEnd, line("DEF01") + 3);  // it took several lines
    for (const QString& below : c.belowDefect) EXPECT_GT(line(below), defectEnd) << below.toStdString() << "\n" << text.toStdString();
    const int nameEnd = line("JUNIOR X");
    EXPECT_GT(nameEnd, line("NOME01"));
    for (const QString& below : c.belowName) EXPECT_GT(line(below), nameEnd) << below.toStdString() << "\n" << text.toStdString();
  }
}

// Every page of an order print-out names the company and the order with its page number, so a
// second page that holds only the totals is still tied to its order; the company's address
// carries its complement and the half page its e-mail.
TEST_F(JobcardsTest, EveryPrintedPageNamesTheCompanyAndTheOrder) {
  QStringList words;
  for (int i = 1; words.join(u' ').size() < 1990; ++i) words << QStringLiteral("DGN%1").arg(i, 3, 10, QLatin1Char('0'));
  pk::data::exec(database(), "UPDATE ORDENS_SERVICO SET TX_DGN = ? WHERE CD_EMP = 1 AND CD_VND = 1",
                 {words.join(u' ').left(2000)});
  const QString dir = printingFolder();
  struct Case {
    int items;
    const char* file;
    const char* email;  // the company's e-mail in the heading
  };
  for (const Case& c : {Case{2, "os-meia", "contato@tecnicamodelo.com.br"}, Case{8, "os-inteira", nullptr}}) {
    SCOPED_TRACE(c.file);
    TFrmViz_OrdensServico::ImprimeOrdem(dir, 1, 1, c.items, QString::fromLatin1(c.file));
    const QString text = pk::report::testing::pdfText(dir + QStringLiteral("/ReportPreview/") + c.file + ".pdf");
    QStringList pages = text.split(u'\f');
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    if (c.items == 2) {
      EXPECT_GE(pages.size(), 2) << text.toStdString();  // the diagnosis pushes the totals over
    }
    for (int p = 0; p < pages.size(); ++p) {
      const QString page = pages[p].simplified();
      for (const QString& s : {QStringLiteral("ASSISTÊNCIA TÉCNICA MODELO LTDA - Ordem de Serviço nº 000001"),
                               QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages.size())})
        EXPECT_TRUE(page.contains(s)) << "page " << p + 1 << ": " << s.toStdString() << "\n" << pages[p].toStdString();
    }
    const QString first = pages.value(0).simplified();
    EXPECT_TRUE(first.contains(QStringLiteral("RUA XV DE NOVEMBRO, 1200, SALA 3 - "))) << first.toStdString();
    if (c.email) {
      EXPECT_TRUE(first.contains(QLatin1String(c.email))) << first.toStdString();
    }
  }
}

// Every long text of an order (defect, diagnosis, loose parts, observations) filled to its column
// prints whole on both print-outs, as many short lines or as one paragraph: every line and word
// once, in order, above the page footer, and no page holds only its footer.
TEST_F(JobcardsTest, LongTextsOfAnOrderPrintWholeAboveTheFooter) {
  struct Text {
    const char* column;
    const char* stem;
    int size;  // the column's length
  };
  const Text texts[] = {{"TX_DEF_DCL", "DEF", 500}, {"TX_DGN", "DGN", 2000}, {"TX_PCA_AVL", "PCA", 500}, {"TX_OBS_REC", "OBS", 1000}};
  // Order 1 in many short lines ("DGN01 TROCA DE CONECTOR E LIMPEZA DA PLACA", one a line), order 2
  // in one paragraph ("DGN001 DGN002 ..."); the runner then takes the database over.
  std::map<int, std::map<QString, QStringList>> markers;  // order -> column -> its markers
  for (const int sale : {1, 2}) {
    const bool lines = sale == 1;
    for (const Text& t : texts) {
      QString text;
      for (int i = 1;; ++i) {
        const QString marker = QStringLiteral("%1%2").arg(QLatin1String(t.stem)).arg(i, lines ? 2 : 3, 10, QLatin1Char('0'));
        const QString part = (text.isEmpty() ? QString() : QString(lines ? u'\n' : u' ')) + marker +
                             (lines ? QStringLiteral(" TROCA DE CONECTOR E LIMPEZA DA PLACA") : QString());
        if (text.size() + part.size() > t.size) break;
        text += part;
        markers[sale][QLatin1String(t.column)] << marker;
      }
      pk::data::exec(database(),
                     QStringLiteral("UPDATE ORDENS_SERVICO SET %1 = ? WHERE CD_EMP = 1 AND CD_VND = ?").arg(QLatin1String(t.column)),
                     {text, sale});
    }
  }
  const QString dir = printingFolder();
  struct Print {
    int items;
    const char* name;
    double top, footerTop;  // mm from the page's top: the top margin, the footer band's top
  };
  for (const int sale : {1, 2})
    for (const Print& p : {Print{2, "meia", 8, 148 - 8 - 5}, Print{8, "inteira", 10, 297 - 10 - 6}}) {
      const QString file = QStringLiteral("os-%1-%2").arg(sale).arg(QLatin1String(p.name));
      SCOPED_TRACE(file.toStdString());
      TFrmViz_OrdensServico::ImprimeOrdem(dir, 1, sale, p.items, file);
      const pk::report::testing::PdfWords pdf =
          pk::report::testing::pdfWords(dir + QStringLiteral("/ReportPreview/") + file + ".pdf");
      ASSERT_FALSE(pdf.pageHeights.empty());
      for (const auto& [column, expected] : markers[sale])
        EXPECT_EQ(pk::report::testing::checkPrintedInOrder(pdf, expected, p.footerTop).toStdString(), "")
            << column.toStdString();
      EXPECT_EQ(pk::report::testing::pagesWithoutBody(pdf, p.top, p.footerTop), QList<int>());
    }
}

// The search after a click on a column heading: an empty number range restricts nothing, the
// choice of a coded column takes typed text as the other searches do (accents and case aside),
// and the list shows what the search says, also after a new order is saved under it.
TEST_F(JobcardsTest, SearchByColumnShowsWhatTheSearchSays) {
  insertOrder(150, "C", "N", "S", 10);  // concluded, beside the open order 1 and the delivered order 2
  TFrmViz_OrdensServico* w = openList();
  ASSERT_TRUE(pk::qttest::activate(w));
  auto shown = [&] { return w->FLabelCount->text(); };
  auto waitShown = [&](const char* text) {
    const bool reached = QTest::qWaitFor([&] { return shown() == QLatin1String(text); }, 10000);
    EXPECT_TRUE(reached) << "shown: " << shown().toStdString() << ", waited for " << text;
  };
  auto clickTitle = [&](const char* field) {
    int column = -1;
    for (int i = 0; i < w->DBGrd->ColumnCount(); ++i)
      if (w->DBGrd->Column(i).FieldName == QLatin1String(field)) column = i;
    ASSERT_GE(column, 0) << field;
    QHeaderView* h = w->DBGrd->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(h->sectionViewportPosition(h->visualIndex(column)) + 8, h->height() / 2));
    pump();
  };
  waitShown("3 Registros");

  // Código: the range opens empty; leaving it empty lists every order, a range the ones inside it.
  clickTitle("CD_VND");
  QTest::keyClick(w, Qt::Key_F3);
  ASSERT_TRUE(w->EdtPesquisa2->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  pump();
  waitShown("3 Registros");
  QTest::keyClick(w, Qt::Key_F3);
  QTest::keyClicks(QApplication::focusWidget(), "2");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QTest::keyClicks(QApplication::focusWidget(), "99");
  waitShown("1 Registro");

  // Situação: its choices; the empty first one lists every order at once, typed text picks one.
  clickTitle("TP_SIT");
  ASSERT_TRUE(w->CbPesquisa->isVisible());
  waitShown("3 Registros");
  struct Case {
    const char* typed;
    const char* shown;
  };
  for (const Case& c : {Case{"concluido", "2 Registros"}, Case{"ABERTO", "1 Registro"}, Case{"aguardando rma", "Nenhum registro"},
                        Case{"xyz", "Nenhum registro"}, Case{"Conc", "2 Registros"}}) {
    SCOPED_TRACE(c.typed);
    w->CbPesquisa->lineEdit()->setFocus();
    w->CbPesquisa->lineEdit()->selectAll();
    QTest::keyClicks(w->CbPesquisa->lineEdit(), QString::fromUtf8(c.typed));
    waitShown(c.shown);
  }
  // A new order saved while the search says concluded is not listed under it: the list shows it
  // under a search that names it, its code.
  TFrmCad_OrdensServico* c = newOrder(w);
  ASSERT_NE(c, nullptr);
  set(c, "NM_MRC", QStringLiteral("DELL"));
  set(c, "NM_MOD", QStringLiteral("INSPIRON"));
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  pump();
  waitShown("1 Registro");
  EXPECT_FALSE(w->CbPesquisa->isVisible());
  const int sale = w->MainDS()->ValueOf("CD_VND").toInt();
  EXPECT_EQ(w->EdtPesquisa2->text(), QString::number(sale));
  EXPECT_EQ(order(sale, "TP_SIT"), "A");
}

// Search text emptied after a search lists every order again, before and after the grid is
// entered: the list never stays filtered by text no longer shown.
TEST_F(JobcardsTest, EmptiedSearchListsEveryOrder) {
  TFrmViz_OrdensServico* w = openList();
  ASSERT_TRUE(pk::qttest::activate(w));
  auto waitShown = [&](const char* text) {
    const bool reached = QTest::qWaitFor([&] { return w->FLabelCount->text() == QLatin1String(text); }, 10000);
    EXPECT_TRUE(reached) << "shown: " << w->FLabelCount->text().toStdString() << ", waited for " << text;
  };
  waitShown("2 Registros");
  QTest::keyClick(w, Qt::Key_F3);
  ASSERT_TRUE(w->EdtPesquisa->hasFocus());
  QTest::keyClicks(w->EdtPesquisa, "zzz");
  waitShown("Nenhum registro");
  w->EdtPesquisa->selectAll();
  QTest::keyClick(w->EdtPesquisa, Qt::Key_Backspace);
  waitShown("2 Registros");
  // Typed again, emptied and left for the grid at once.
  QTest::keyClicks(w->EdtPesquisa, "zzz");
  waitShown("Nenhum registro");
  w->EdtPesquisa->selectAll();
  QTest::keyClick(w->EdtPesquisa, Qt::Key_Backspace);
  w->DBGrd->setFocus(Qt::MouseFocusReason);
  waitShown("2 Registros");
  EXPECT_EQ(w->EdtPesquisa->text(), QStringLiteral("Pesquisa (F3)"));
}

// A word wider than its memo (a link, an e-mail address, a serial code) is broken at the memo's width
// on both print-outs: every character once, in order, inside its memo; none drawn across the next
// column (a 50-character brand beside "Modelo:") nor past the page's edge.
TEST_F(JobcardsTest, LongWordsPrintWholeInsideTheirMemos) {
  auto word = [](const char* stem, int size) {
    QString w = QLatin1String(stem);
    for (int i = 0; w.size() < size; ++i) w += QChar(u'A' + (i * 7 + i / 26) % 26);
    return w;
  };
  const QString brand = word("MRC", 50), model = word("MOD", 50), serial = word("SRE", 50), equipment = word("EQP", 200),
                diagnosis = word("DGN", 401), email = word("EML", 100), product = word("PRD", 100);
  pk::data::exec(database(),
                 "UPDATE ORDENS_SERVICO SET NM_MRC = ?, NM_MOD = ?, NR_SRE = ?, DS_EQP = ?, TX_DGN = ? WHERE CD_EMP = 1 "
                 "AND CD_VND = 1",
                 {brand, model, serial, equipment, diagnosis});
  pk::data::exec(database(), "UPDATE CLIENTES SET TX_EML = ? WHERE CD_CLI = (SELECT CD_CLI FROM VENDAS WHERE CD_EMP = 1 AND CD_VND = 1)",
                 {email});
  pk::data::exec(database(), "UPDATE PRODUTOS SET DS_PRD = ? WHERE CD_PRD = 1", {product});
  const QString dir = printingFolder();
  struct Column {
    QString word;
    double left, right;  // the memo's span on the page, mm
  };
  struct Print {
    int items;
    const char* file;
    double pageRight;
    QList<Column> columns;
  };
  // Full page (margins of 10 mm): brand, model, serial, equipment, diagnosis, the client's e-mail and
  // an item; half page (8 mm): equipment, brand and model in one memo, serial, diagnosis and an item.
  const QList<Print> prints = {
      {8, "os-inteira", 200,
       {{brand, 12, 72}, {model, 72, 132}, {serial, 134, 200}, {equipment, 12, 132}, {diagnosis, 12, 198},
        {email, 134, 200}, {product, 30, 118}}},
      {2, "os-meia", 202,
       {{equipment, 10, 130}, {brand, 10, 130}, {model, 10, 130}, {serial, 132, 202}, {diagnosis, 10, 202},
        {product, 28, 124}}},
  };
  for (const Print& p : prints) {
    SCOPED_TRACE(p.file);
    TFrmViz_OrdensServico::ImprimeOrdem(dir, 1, 1, p.items, QString::fromLatin1(p.file));
    const pk::report::testing::PdfWords pdf =
        pk::report::testing::pdfWords(dir + QStringLiteral("/ReportPreview/") + p.file + ".pdf");
    ASSERT_FALSE(pdf.pageHeights.empty());
    for (const Column& c : p.columns)
      EXPECT_EQ(pk::report::testing::checkWordInColumn(pdf, c.word, c.left, c.right, p.pageRight).toStdString(), "");
  }
}

// Items that go on to another page of the full print-out take their column headings with them: every
// page that holds items has the headings once, above its first item; a page without items has none.
TEST_F(JobcardsTest, ItemsContinuedOnANewPageKeepTheirHeadings) {
  insertOrder(141, "C", "N", "S", 0);
  for (int k = 1; k <= 70; ++k)
    pk::data::exec(database(),
                   "INSERT INTO VENDAS_ITENS (CD_EMP, CD_VND, CD_IDX, CD_PRD, CD_EST, TP_UNI, NR_QTD, NR_VLR_UNI, "
                   "NR_VLR_TOT) VALUES (1, 141, ?, 3, 1, 'UN', 1, 10, 10)",
                   {k});
  const QString dir = printingFolder();
  TFrmViz_OrdensServico::ImprimeOrdem(dir, 1, 141, 70, QStringLiteral("os-itens"));
  const pk::report::testing::PdfWords pdf = pk::report::testing::pdfWords(dir + QStringLiteral("/ReportPreview/os-itens.pdf"));
  ASSERT_GE(pdf.pageHeights.size(), 2u);
  int items = 0;
  for (int page = 0; page < int(pdf.pageHeights.size()); ++page) {
    SCOPED_TRACE(page + 1);
    double firstItem = 1e9;
    int onPage = 0;
    QList<double> headings;
    for (const auto& w : pdf.words) {
      if (w.page != page) continue;
      if (w.text == u"USB-C") ++onPage, firstItem = std::min(firstItem, w.top);
      if (w.text == u"Produto/Serviço") headings << w.top;
    }
    items += onPage;
    EXPECT_EQ(headings.size(), onPage > 0 ? 1 : 0);
    if (onPage > 0 && !headings.isEmpty()) {
      EXPECT_LT(headings[0], firstItem);
    }
  }
  EXPECT_EQ(items, 70);
}
