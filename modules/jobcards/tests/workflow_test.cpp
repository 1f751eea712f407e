// Service orders through their workflow on a real database, driven through the list and record
// windows: reception, diagnosis, approval, waiting for a part, conclusion with items, delivery with
// payment, reversal and cancellation; external orders; the payment taken through the receipts
// window; orders that need no receipt; changes made elsewhere; moved payments.
#include "jobfixture.h"

#include "receipts/UEnt_Recebimentos.h"

#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include "pk/qttest.h"
#include "vx/DBControls.h"

using namespace jobcards;


TEST_F(JobcardsTest, AnOrderThroughEveryStep) {
  TFrmViz_OrdensServico* w = openList();
  ASSERT_NE(w, nullptr);

  // Reception.
  w->BtnNovoClick();
  TFrmCad_OrdensServico* c = cad(w);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->DM()->FDQVenda->State(), vx::TDataSetState::dsInsert);
  set(c, "CD_FNC_REC", QVariant());
  EXPECT_EQ(confirm(c), QStringLiteral("Selecione o atendente."));
  set(c, "CD_FNC_REC", 3);
  client = 0;  // the lookup is left without a choice
  EXPECT_EQ(confirm(c), QStringLiteral("Informe um cliente."));
  // A letter typed into the client code starts the lookup with it and is not typed in.
  client = 1;
  ASSERT_TRUE(pk::qttest::activate(c));
  c->EdtCliente->setFocus();
  QTest::keyClick(c->EdtCliente, Qt::Key_M);
  EXPECT_EQ(lookups.value(lookups.size() - 1), QStringLiteral("m"));
  EXPECT_EQ(c->EdtCliente->text(), QStringLiteral("1"));
  EXPECT_EQ(c->EdtNomeCliente->text(), QStringLiteral("ANA PAULA SOUZA"));
  struct Step {
    const char* field;
    const char* value;
    const char* message;
  };
  for (const Step& s : {Step{"TX_DEF_DCL", "NÃO CARREGA", "Informe o defeito declarado pelo cliente."},
                        Step{"DS_EQP", "CELULAR PRETO", "Informe uma descrição para o equipamento."},
                        Step{"NM_MRC", "Marca Nova", "Informe a marca do equipamento."},
                        Step{"NM_MOD", "Modelo Z", "Informe o modelo do equipamento."}}) {
    EXPECT_EQ(confirm(c), QString::fromUtf8(s.message));
    set(c, s.field, QString::fromUtf8(s.value));
  }
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  const int sale = value("SELECT MAX(CD_VND) FROM ORDENS_SERVICO").toInt();
  EXPECT_EQ(sale, 3);
  EXPECT_EQ(order(sale, "TP_SIT"), QStringLiteral("A"));
  EXPECT_EQ(order(sale, "CD_FNC_REC"), QStringLiteral("3"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM VENDAS WHERE CD_VND = 3 AND TP_VND = 'S' AND CD_CLI = 1 AND CD_FNC = 3 "
                  "AND TP_PAG = 'V' AND NR_VLR_TOT = 0"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM MARCAS B JOIN MARCAS_MODELOS M ON M.CD_MRC = B.CD_MRC "
                  "WHERE B.NM_MRC = 'Marca Nova' AND M.NM_MOD = 'Modelo Z' AND M.CD_IDX = 1"),
            1);
  locate(w, sale);
  EXPECT_EQ(buttons(w), QStringList({"Diagnóstico"}));

  // Diagnosis.
  w->DiagnosticoClick();
  c = cad(w);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(order(sale, "TP_SIT"), QStringLiteral("A"));  // not before it is saved
  EXPECT_EQ(c->DM()->FDQOrdem->ValueOf("TP_SIT").toString(), QStringLiteral("G"));
  EXPECT_EQ(c->DM()->FDQOrdem->ValueOf("CD_FNC_DGN").toInt(), 3);
  EXPECT_EQ(c->PaginaAtual(), c->TsAprovacao);
  EXPECT_EQ(c->TsAprovacao->windowTitle(), QStringLiteral("Diagnóstico"));
  EXPECT_EQ(c->BtnTabSet->tabText(c->BtnTabSet->currentIndex()), QStringLiteral("Diagnóstico"));
  EXPECT_EQ(errorOf([&] { set(c, "DH_DGN", QDateTime(QDate::currentDate().addDays(1), QTime(0, 0))); }),
            QStringLiteral("Data/Hora do Diagnóstico muito maior que a data atual."));
  set(c, "DH_DGN", QDateTime(QDate::currentDate(), QTime(23, 59)));
  set(c, "TX_DGN", QStringLiteral("123456789"));
  EXPECT_EQ(confirm(c), QStringLiteral("Você deve informar um diagnóstico com pelo menos 10 caracteres."));
  set(c, "TX_DGN", QStringLiteral("TELA 12345"));
  saveShot(c, QStringLiteral("jobcards-record-diagnosis.png"));
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  EXPECT_EQ(order(sale, "TP_SIT"), QStringLiteral("G"));
  EXPECT_EQ(order(sale, "TX_DGN"), QStringLiteral("TELA 12345"));
  EXPECT_EQ(buttons(w), QStringList({"Aprovar", "Não Aprovar"}));

  // Approval.
  w->AprovarClick();
  c = cad(w);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(confirm(c), QStringLiteral("Você deve informar uma observação sobre a aprovação."));
  set(c, "TX_APV", QStringLiteral("APROVADO POR TELEFONE"));
  set(c, "DT_PRV", QDate::currentDate());
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  EXPECT_EQ(order(sale, "TP_SIT"), QStringLiteral("V"));
  EXPECT_EQ(order(sale, "CD_FNC_APV"), QStringLiteral("3"));
  EXPECT_EQ(buttons(w), QStringList({"Peça", "RMA", "Concluir"}));

  // Waiting for a part, and back; the same with a manufacturer return.
  w->PecaClick();
  EXPECT_EQ(lastBox(), QStringLiteral("Confirma mudança de situação para \"Aguardando Peça\"?"));
  EXPECT_EQ(order(sale, "TP_SIT"), QStringLiteral("P"));
  EXPECT_EQ(buttons(w), QStringList({"Peça"}));
  EXPECT_EQ(errorOf([&] { w->RMAClick(); }), QStringLiteral("Operação inválida."));
  w->PecaClick();
  EXPECT_EQ(lastBox(), QStringLiteral("Confirma remoção da situação \"Aguardando Peça\"?"));
  EXPECT_EQ(order(sale, "TP_SIT"), QStringLiteral("V"));
  w->RMAClick();
  EXPECT_EQ(order(sale, "TP_SIT"), QStringLiteral("R"));
  EXPECT_EQ(buttons(w), QStringList({"RMA"}));
  w->RMAClick();
  EXPECT_EQ(order(sale, "TP_SIT"), QStringLiteral("V"));

  // Conclusion with the items.
  w->ConcluirClick();
  c = cad(w);
  ASSERT_NE(c, nullptr);
  set(c, "TX_OBS_SRV", QStringLiteral("TELA TROCADA E TESTADA"));
  EXPECT_EQ(confirm(c), QStringLiteral("Você deve informar pelo menos um serviço na listagem."));
  vx::TPkDataSet* items = c->DM()->FQ_Itens;
  items->Append();
  items->SetValueOf("CD_PRD", 4);  // a service
  items->Post();
  product = 2;  // a product through the lookup
  c->NovoItem();
  items->Edit();
  items->SetValueOf("NR_QTD", 2.0);
  items->Post();
  EXPECT_EQ(items->RecordCount(), 2);
  EXPECT_EQ(items->ValueOf("DS_PRD").toString(), QStringLiteral("BATERIA 4000 MAH"));
  EXPECT_DOUBLE_EQ(items->ValueOf("NR_VLR_TOT").toDouble(), 240.0);
  EXPECT_DOUBLE_EQ(c->DM()->FDQOrdem->ValueOf("NR_VLR_SRV").toDouble(), 120.0);
  EXPECT_DOUBLE_EQ(c->DM()->FDQOrdem->ValueOf("NR_VLR_PRD").toDouble(), 240.0);
  EXPECT_DOUBLE_EQ(c->DM()->FDQVenda->ValueOf("NR_VLR_TOT").toDouble(), 360.0);
  EXPECT_EQ(c->PaginaAtual(), c->TsServicos);
  saveShot(c, QStringLiteral("jobcards-record-services.png"));
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  EXPECT_EQ(order(sale, "TP_SIT"), QStringLiteral("C"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CD_VND = 3"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VENDAS WHERE CD_VND = 3 AND NR_VLR_TOT = 360"), 1);
  EXPECT_TRUE(receiptParams.isEmpty());
  EXPECT_EQ(buttons(w), QStringList({"Entregar"}));

  // Delivery with the payment.
  w->EntregarClick();
  c = cad(w);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->PaginaAtual(), c->TsEntrega);
  EXPECT_EQ(confirm(c), QStringLiteral("Informe a pessoa que está recebendo o equipamento."));
  set(c, "NM_PES_ENT", QStringLiteral("ANA PAULA"));
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  ASSERT_EQ(receiptParams.size(), 1);
  EXPECT_EQ(receiptParams[0],
            QStringLiteral("1;3;V;0;1;N;;%1;360,00").arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
  EXPECT_EQ(order(sale, "TF_ENT"), QStringLiteral("S"));
  EXPECT_EQ(order(sale, "NM_PES_ENT"), QStringLiteral("ANA PAULA"));
  EXPECT_EQ(value("SELECT DT_VND FROM VENDAS WHERE CD_VND = 3").toDateTime(),
            value("SELECT DH_ENT FROM ORDENS_SERVICO WHERE CD_VND = 3").toDateTime());
  EXPECT_EQ(buttons(w), QStringList({"Estornar", "NFS-e"}));

  // Reversal: every payment row of the sale goes, the order is not delivered any more.
  for (const char* sql :
       {"INSERT INTO NUM_DINHEIRO (CD_EMP, CD_MOV, TP_MOV, CD_IDX, CD_NUM, NR_VLR) VALUES (1, 3, 'V', 1, 1, 360)",
        "INSERT INTO NUM_PENDENTES (CD_EMP, CD_MOV, TP_MOV, CD_IDX, CD_NUM, NR_VLR) VALUES (1, 3, 'V', 1, 1, 10)",
        "INSERT INTO NUM_OUTROS_JUSTIFICATIVA (CD_EMP, CD_MOV, TP_MOV, CD_IDX, TX_JST) VALUES (1, 3, 'V', 1, 'X')",
        "INSERT INTO CLIENTES_CONTAS (CD_EMP, CD_CNT, CD_MOV, TP_SIT, CD_FTR) VALUES (1, 0, 3, 'A', 0)"})
    pk::data::exec(database(), sql);
  w->CancelarEntregarClick();
  EXPECT_EQ(lastBox(), QStringLiteral("Todos os pagamentos efetuados nessa ordem de serviço também serão estornadas. "
                                      "Tem certeza que deseja estornar a entrega do equipamento?"));
  EXPECT_EQ(order(sale, "TF_ENT"), QStringLiteral("N"));
  EXPECT_EQ(order(sale, "TP_SIT"), QStringLiteral("C"));
  for (const char* table : {"NUM_DINHEIRO", "NUM_PENDENTES", "NUM_OUTROS_JUSTIFICATIVA", "CLIENTES_CONTAS"})
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CD_MOV = 3").arg(table)), 0) << table;

  // Cancellation.
  w->BtnExcluirClick();
  c = cad(w);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->BtnConfirmar->text(), QStringLiteral("Cancelar"));
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma o cancelamento?"));
  EXPECT_EQ(order(sale, "TP_SIT"), QStringLiteral("X"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CD_VND = 3"), 2);  // the sale stays
  pump();
  EXPECT_FALSE(w->MainDS()->Locate({"CD_VND"}, {sale}, false, false));  // cancelled orders are hidden
  w->ChkCancelados->click();
  pump();
  locate(w, sale);
  EXPECT_EQ(errorOf([&] { w->BtnAlterarClick(); }), QStringLiteral("Esse registro não pode ser alterado."));
  EXPECT_EQ(errorOf([&] { w->BtnExcluirClick(); }), QStringLiteral("Esse registro não pode ser excluído."));
  EXPECT_EQ(errorOf([&] { w->DBGrdDblClick(); }), QStringLiteral("Esse registro não pode ser alterado."));
  EXPECT_TRUE(buttons(w).isEmpty());
}

TEST_F(JobcardsTest, ExternalOrderIsFinalisedAndReversedToOpen) {
  insertOrder(100, "A", "N", "E", 150);
  TFrmViz_OrdensServico* w = openList();
  locate(w, 100);
  EXPECT_EQ(buttons(w), QStringList({"Finalizar"}));
  EXPECT_EQ(w->MainDS()->DisplayText(w->MainDS()->FieldByName("TP_SIT")), QStringLiteral("     EM ATENDIMENTO"));
  EXPECT_EQ(w->MainDS()->DisplayText(w->MainDS()->FieldByName("TF_ENT")), QStringLiteral("-"));
  w->ConcluirClick();
  TFrmCad_OrdensServico* c = cad(w);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->DBEdit11->isHidden());      // the external order number
  EXPECT_FALSE(c->DBComboBox5->isEnabled());  // the status follows the workflow
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  EXPECT_EQ(order(100, "TP_SIT"), QStringLiteral("C"));
  EXPECT_EQ(order(100, "TF_ENT"), QStringLiteral("S"));
  ASSERT_EQ(receiptParams.size(), 1);
  EXPECT_TRUE(receiptParams[0].startsWith(QStringLiteral("1;100;V;0;1;N;;"))) << receiptParams[0].toStdString();
  EXPECT_TRUE(receiptParams[0].endsWith(QStringLiteral(";150,00")));
  EXPECT_EQ(value("SELECT DT_VND FROM VENDAS WHERE CD_VND = 100").toDateTime(),
            value("SELECT DH_SRV FROM ORDENS_SERVICO WHERE CD_VND = 100").toDateTime());
  locate(w, 100);
  EXPECT_EQ(w->MainDS()->DisplayText(w->MainDS()->FieldByName("TP_SIT")), QStringLiteral("        FINALIZADO"));
  EXPECT_EQ(buttons(w), QStringList({"Estornar", "NFS-e"}));
  w->CancelarEntregarClick();
  EXPECT_EQ(order(100, "TP_SIT"), QStringLiteral("A"));
  EXPECT_EQ(order(100, "TF_ENT"), QStringLiteral("N"));
}

TEST_F(JobcardsTest, DeliveryPaidThroughTheReceiptsWindow) {
  insertOrder(101, "C", "N", "S", 150);
  TFrmViz_OrdensServico* w = openList();
  locate(w, 101);
  // The receipt is refused first: the order stays as it was, its window open.
  receiptResult = 0;
  w->EntregarClick();
  TFrmCad_OrdensServico* c = cad(w);
  ASSERT_NE(c, nullptr);
  set(c, "NM_PES_ENT", QStringLiteral("JOSE"));
  confirm(c);
  EXPECT_EQ(order(101, "TF_ENT"), QStringLiteral("N"));
  EXPECT_TRUE(c->isVisible());
  // Then 200.00 in cash on 150.00.
  onReceipt = [](QObject* owner, vx::TModuleInstance* m, const vx::TModuleInfo& info, const QString& params) {
    QWidget* window = receipts::CreateEntRecebimentos(owner, m, info, params);
    auto* r = qobject_cast<receipts::TFrmEnt_Recebimentos*>(window);
    // The user works in the window while the caller waits for it.
    QTimer::singleShot(0, r, [r] {
      pump();
      EXPECT_TRUE(r->DM()->FQ_ListFormas->Locate({QStringLiteral("CD_FRM")}, {1}, false, false));
      pump();
      r->DM()->FQ_Numerarios->SetValueOf(QStringLiteral("NR_VLR"), 200.0);
      r->Numerario()->BtnConfirmar->click();
      pump();
      EXPECT_EQ(r->Totais.value(QStringLiteral("CL_TRC"))->text(), QStringLiteral("50,00"));
      r->BtnConfirmar->click();
    });
    return window;
  };
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  EXPECT_EQ(order(101, "TF_ENT"), QStringLiteral("S"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_DINHEIRO WHERE CD_MOV = 101 AND CD_IDX = 1 AND NR_VLR = 200"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_DINHEIRO WHERE CD_MOV = 101 AND CD_IDX = -1 AND NR_VLR = -50"), 1);
}

TEST_F(JobcardsTest, OrdersThatNeedNoReceipt) {
  // Warranty: the service costs nothing and the delivery takes no payment.
  insertOrder(102, "C", "N", "G", 0);
  TFrmViz_OrdensServico* w = openList();
  locate(w, 102);
  w->EntregarClick();
  TFrmCad_OrdensServico* c = cad(w);
  ASSERT_NE(c, nullptr);
  vx::TPkDataSet* items = c->DM()->FQ_Itens;
  items->Append();
  items->SetValueOf("CD_PRD", 4);
  items->Post();
  EXPECT_DOUBLE_EQ(items->ValueOf("NR_VLR_UNI").toDouble(), 0.0);
  set(c, "NM_PES_ENT", QStringLiteral("JOSE"));
  // Payments recorded before go: the order's total is 0.
  pk::data::exec(database(), "INSERT INTO NUM_DINHEIRO (CD_EMP, CD_MOV, TP_MOV, CD_IDX, CD_NUM, NR_VLR) "
                             "VALUES (1, 102, 'V', 1, 1, 10)");
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  EXPECT_TRUE(receiptParams.isEmpty());
  EXPECT_EQ(order(102, "TF_ENT"), QStringLiteral("S"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_DINHEIRO WHERE CD_MOV = 102"), 0);

  // Authorised-service work with a total: delivered without a receipt.
  insertOrder(103, "C", "N", "A", 80);
  w->RefreshData();
  locate(w, 103);
  w->EntregarClick();
  c = cad(w);
  ASSERT_NE(c, nullptr);
  set(c, "NM_PES_ENT", QStringLiteral("JOSE"));
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  EXPECT_TRUE(receiptParams.isEmpty());
  EXPECT_EQ(order(103, "TF_ENT"), QStringLiteral("S"));
}

TEST_F(JobcardsTest, ItemsPricesStocksAndModels) {
  // The database refuses one serial number: a save it refuses, whatever the program checks first.
  pk::data::exec(database(), "CREATE EXCEPTION E_SERIE_RECUSADA 'serie recusada'");
  pk::data::exec(database(), "CREATE TRIGGER TG_SERIE_RECUSADA FOR ORDENS_SERVICO BEFORE UPDATE AS BEGIN "
                             "IF (NEW.NR_SRE = 'RECUSADA') THEN EXCEPTION E_SERIE_RECUSADA; END");
  TFrmViz_OrdensServico* w = openList();
  TFrmCad_OrdensServico* c = editOrder(w, 1);
  ASSERT_NE(c, nullptr);
  vx::TPkDataSet* items = c->DM()->FQ_Itens;
  EXPECT_EQ(items->RecordCount(), 2);
  // Instalment terms take the instalment price.
  c->DM()->FDQVenda->SetValueOf("TP_PAG", QStringLiteral("P"));
  items->Append();
  items->SetValueOf("CD_PRD", 3);
  EXPECT_DOUBLE_EQ(items->ValueOf("NR_VLR_UNI").toDouble(), 50.0);
  EXPECT_EQ(items->ValueOf("CD_IDX").toInt(), 3);
  // An unknown stock is replaced by the order stock.
  items->SetValueOf("CD_EST", 77);
  EXPECT_EQ(lastBox(), QStringLiteral("Estoque \"77\" não cadastrado."));
  EXPECT_EQ(boxes.last().caption, QStringLiteral("Confirmação"));
  EXPECT_EQ(items->ValueOf("CD_EST").toInt(), 1);
  items->SetValueOf("CD_EST", 2);  // a stock shared by every company
  items->SetValueOf("NR_QTD", 0.0);
  EXPECT_EQ(errorOf([&] { items->Post(); }), QStringLiteral("Quantidade inválida!"));
  items->SetValueOf("NR_QTD", 1.5);
  items->Post();
  EXPECT_DOUBLE_EQ(items->ValueOf("NR_VLR_TOT").toDouble(), 75.0);
  EXPECT_DOUBLE_EQ(c->DM()->FDQVenda->ValueOf("NR_VLR_TOT").toDouble(), 545.0);
  // A brand and a model that differ only in letter case are the stored ones.
  set(c, "NM_MRC", QStringLiteral("genérica"));
  set(c, "NM_MOD", QStringLiteral("smartphone x1"));
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM MARCAS"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM MARCAS_MODELOS"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CD_VND = 1"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VENDAS WHERE CD_VND = 1 AND NR_VLR_TOT = 545 AND TP_PAG = 'P'"), 1);

  // A save the database refuses writes nothing and keeps the window open with what was typed.
  c = editOrder(w, 1);
  ASSERT_NE(c, nullptr);
  set(c, "NR_SRE", QStringLiteral("RECUSADA"));
  items = c->DM()->FQ_Itens;
  items->Append();
  items->SetValueOf("CD_PRD", 5);
  items->Post();
  confirm(c);
  EXPECT_EQ(boxes.last().caption, QStringLiteral("Erro ao Gravar"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CD_VND = 1"), 3);
  EXPECT_TRUE(c->isVisible());
  set(c, "NR_SRE", QStringLiteral("SN1"));
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CD_VND = 1"), 4);
  EXPECT_EQ(order(1, "NR_SRE"), QStringLiteral("SN1"));
}

TEST_F(JobcardsTest, ChangeElsewhereLocksTheRecordWindow) {
  TFrmViz_OrdensServico* w = openList();
  locate(w, 1);
  w->DiagnosticoClick();
  TFrmCad_OrdensServico* c = cad(w);
  ASSERT_NE(c, nullptr);
  QSqlDatabase other = openSecond(QStringLiteral("other-workstation"));
  // Another order changing elsewhere leaves this one alone (its own pending diagnosis is no change).
  QSignalSpy alerts(c->DM(), &TDM_OrdensServico::OrdemAlterada);
  pk::data::exec(other, "UPDATE ORDENS_SERVICO SET TX_OBS_REC = 'X' WHERE CD_VND = 2");
  ASSERT_TRUE(alerts.wait(10000));
  EXPECT_FALSE(c->Travada());
  // This order delivered elsewhere: the window locks and says why.
  pk::data::exec(other, "UPDATE ORDENS_SERVICO SET TP_SIT = 'C', TF_ENT = 'S' WHERE CD_VND = 1");
  EXPECT_TRUE(QTest::qWaitFor([&] { return c->Travada(); }, 10000));
  EXPECT_TRUE(c->windowTitle().endsWith(QStringLiteral(" [A situação da OS mudou. Favor fechar e abrir novamente essa janela]")));
  EXPECT_FALSE(c->BtnConfirmar->isVisible());
  EXPECT_EQ(c->BtnCancelar->text(), QStringLiteral("Fechar"));
  EXPECT_FALSE(c->DBMemo3->isEnabled());
  EXPECT_EQ(c->DM()->FDQOrdem->ValueOf("TP_SIT").toString(), QStringLiteral("C"));  // shown as it now is
  c->close();
  pump();
  EXPECT_EQ(order(1, "TP_SIT"), QStringLiteral("C"));
}

// Another workstation saved the order after this window read it: nothing of this save is written
// (neither the order nor its new item), and the user reads the order again and saves from there.
TEST_F(JobcardsTest, ASaveOverAnotherWorkstationsSaveIsRefusedWhole) {
  TFrmViz_OrdensServico* w = openList();
  TFrmCad_OrdensServico* c = editOrder(w, 1);
  ASSERT_NE(c, nullptr);
  set(c, "TX_DEF_DCL", QStringLiteral("NAO LIGA NEM NA TOMADA"));
  vx::TPkDataSet* items = c->DM()->FQ_Itens;
  items->Append();
  items->SetValueOf("CD_PRD", 5);
  items->Post();
  QSqlDatabase other = openSecond(QStringLiteral("other-workstation"));
  pk::data::exec(other, "UPDATE ORDENS_SERVICO SET TX_DEF_DCL = 'TELA QUEBRADA' WHERE CD_EMP = 1 AND CD_VND = 1");

  confirm(c);  // "Confirma os dados?", then the refusal: answered Yes, the order is read again
  ASSERT_GE(boxes.count(), 2);
  EXPECT_EQ(boxes.texts().at(0), QStringLiteral("Confirma os dados?"));
  EXPECT_TRUE(lastBox().startsWith(QStringLiteral("O registro foi alterado por outro usuário"))) << lastBox().toStdString();
  EXPECT_TRUE(lastBox().contains(QStringLiteral("Deseja recarregar o registro?")));
  EXPECT_EQ(order(1, "TX_DEF_DCL"), QStringLiteral("TELA QUEBRADA"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CD_VND = 1"), 2);
  ASSERT_EQ(cad(w), c);
  EXPECT_TRUE(c->isVisible());
  EXPECT_EQ(c->DM()->FDQOrdem->ValueOf("TX_DEF_DCL").toString(), QStringLiteral("TELA QUEBRADA"));
  EXPECT_EQ(items->RecordCount(), 2);

  set(c, "NR_SRE", QStringLiteral("SN2"));
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  EXPECT_EQ(order(1, "NR_SRE"), QStringLiteral("SN2"));
  EXPECT_EQ(order(1, "TX_DEF_DCL"), QStringLiteral("TELA QUEBRADA"));
}

TEST_F(JobcardsTest, MovedPaymentsAreProtected) {
  pk::data::exec(database(), "INSERT INTO NUM_CHEQUES (CD_EMP, CD_MOV, TP_MOV, CD_IDX, CD_NUM, NR_VLR, TP_SIT) "
                             "VALUES (1, 2, 'V', 1, 2, 90, 'D')");
  TFrmViz_OrdensServico* w = openList();
  locate(w, 2);
  w->CancelarEntregarClick();
  EXPECT_EQ(lastBox(), QStringLiteral("Não é possivel reprogramar os valores de recebimento, já existe movimentação "
                                      "com os numerários lançados para esse pedido"));
  EXPECT_EQ(boxes.last().caption, QStringLiteral("Aviso"));
  EXPECT_EQ(order(2, "TF_ENT"), QStringLiteral("S"));
  w->BtnAlterarClick();
  TFrmCad_OrdensServico* c = cad(w);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->Travada());
  EXPECT_TRUE(c->windowTitle().endsWith(
      QStringLiteral(" [Não é possível realizar alterações devido haver movimentações nos numerários]")));
  EXPECT_FALSE(c->BtnConfirmar->isVisible());
  c->close();
  pump();
  w->BtnExcluirClick();
  c = cad(w);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(errorOf([&] { c->DM()->OnDelete(c->MainDS(), 3); }),
            QStringLiteral("Não é possivel reprogramar os valores de recebimento. Já existe movimentação com os "
                           "numerários lançados para essa ordem de serviço."));
  EXPECT_EQ(order(2, "TP_SIT"), QStringLiteral("C"));
}

// "Não" to "Confirma os dados?" leaves the new order open as the user left it: a changed entry
// time stays what was typed, also after a refused confirmation before it.
TEST_F(JobcardsTest, ANewOrderKeepsWhatWasTypedWhenTheSaveIsNotConfirmed) {
  TFrmViz_OrdensServico* w = openList();
  ASSERT_NE(w, nullptr);
  TFrmCad_OrdensServico* c = newOrder(w);
  ASSERT_NE(c, nullptr);
  const QDateTime nine(QDate::currentDate(), QTime(9, 0));
  const QDateTime eight(QDate::currentDate(), QTime(8, 0));
  set(c, "DH_REC", nine);
  EXPECT_EQ(confirm(c), QStringLiteral("Informe a marca do equipamento."));
  set(c, "NM_MRC", QStringLiteral("DELL"));
  set(c, "NM_MOD", QStringLiteral("INSPIRON"));
  boxes.setAnswer(QMessageBox::No);
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  EXPECT_EQ(c->DM()->FDQOrdem->ValueOf("DH_REC").toDateTime(), nine);
  // Typed as the user types it, after a date that does not exist.
  vx::TDBEdit* entrada = nullptr;
  for (vx::TDBEdit* e : c->findChildren<vx::TDBEdit*>())
    if (e->DataField() == QLatin1String("DH_REC")) entrada = e;
  ASSERT_NE(entrada, nullptr);
  ASSERT_TRUE(pk::qttest::activate(c));
  entrada->setFocus();
  entrada->selectAll();
  QTest::keyClicks(entrada, "31/02/2026 10:00");
  boxes.clear();
  QTest::keyClick(entrada, Qt::Key_Tab);
  pump();
  EXPECT_EQ(lastBox(), QStringLiteral("A data 31/02/2026 de \"Data e Hora Entrada\" não existe: fevereiro de 2026 tem 28 "
                                      "dias."));
  ASSERT_TRUE(pk::qttest::activate(c));
  entrada->setFocus();
  entrada->selectAll();
  QTest::keyClicks(entrada, eight.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
  QTest::keyClick(entrada, Qt::Key_Tab);
  pump();
  EXPECT_EQ(c->DM()->FDQOrdem->ValueOf("DH_REC").toDateTime(), eight);
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  EXPECT_EQ(c->DM()->FDQOrdem->ValueOf("DH_REC").toDateTime(), eight);
  boxes.setAnswer(QMessageBox::Yes);
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  EXPECT_EQ(value("SELECT DH_REC FROM ORDENS_SERVICO WHERE CD_VND = 3").toDateTime(), eight);
}

// The outsourced service's value, typed after a click into its "0,00" as the user types it, is the
// value the order keeps.
TEST_F(JobcardsTest, AValueTypedAfterAClickIsKeptAsTyped) {
  insertOrder(102, "V", "N", "S", 150);  // approved: its products and services page is shown
  TFrmViz_OrdensServico* w = openList();
  ASSERT_NE(w, nullptr);
  TFrmCad_OrdensServico* c = editOrder(w, 102);
  ASSERT_NE(c, nullptr);
  vx::TDBEdit* valor = nullptr;
  for (vx::TDBEdit* e : c->findChildren<vx::TDBEdit*>())
    if (e->DataField() == QLatin1String("NR_VLR_TER")) valor = e;
  ASSERT_NE(valor, nullptr);
  ASSERT_TRUE(pk::qttest::activate(c));
  int aba = 0;
  while (aba < c->BtnTabSet->count() && c->BtnTabSet->tabText(aba) != c->TsServicos->windowTitle()) ++aba;
  ASSERT_LT(aba, c->BtnTabSet->count());
  QTest::mouseClick(c->BtnTabSet, Qt::LeftButton, {}, c->BtnTabSet->tabRect(aba).center());
  ASSERT_EQ(c->PaginaAtual(), c->TsServicos);
  ASSERT_TRUE(valor->isEnabled() && !valor->isReadOnly());
  ASSERT_EQ(valor->text(), QStringLiteral("0,00"));
  QTest::mouseClick(valor, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return valor->hasFocus(); }));
  pump();  // what the click set going is over before the user types
  QTest::keyClicks(valor, "5");
  QTest::keyClick(valor, Qt::Key_Tab);
  pump();
  EXPECT_EQ(valor->text(), QStringLiteral("5,00"));
  boxes.setAnswer(QMessageBox::Yes);
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  EXPECT_DOUBLE_EQ(value("SELECT NR_VLR_TER FROM ORDENS_SERVICO WHERE CD_VND = 102").toDouble(), 5.0);
}

// The client's code of a new order, clicked and typed, is the client chosen (its "0" is typed over).
TEST_F(JobcardsTest, AClientCodeTypedAfterAClickChoosesThatClient) {
  TFrmViz_OrdensServico* w = openList();
  ASSERT_NE(w, nullptr);
  w->BtnNovoClick();
  TFrmCad_OrdensServico* c = cad(w);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(pk::qttest::activate(c));
  ASSERT_EQ(c->EdtCliente->text(), QStringLiteral("0"));
  QTest::mouseClick(c->EdtCliente, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return c->EdtCliente->hasFocus(); }));
  pump();
  QTest::keyClicks(c->EdtCliente, "1");
  QTest::keyClick(c->EdtCliente, Qt::Key_Tab);
  pump();
  EXPECT_EQ(c->EdtCliente->text(), QStringLiteral("1"));
  EXPECT_EQ(c->EdtNomeCliente->text(), QStringLiteral("ANA PAULA SOUZA"));
}

// Dates typed digit after digit after a click, over an empty date or over the one it shows, are the
// dates stored: the window starts the typing at the date's first digit.
TEST_F(JobcardsTest, ADateTypedAfterAClickIsTheDateStored) {
  insertOrder(102, "V", "N", "S", 150);
  TFrmViz_OrdensServico* w = openList();
  ASSERT_NE(w, nullptr);
  TFrmCad_OrdensServico* c = editOrder(w, 102);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(pk::qttest::activate(c));
  auto edit = [&](const char* field) {
    vx::TDBEdit* found = nullptr;
    for (vx::TDBEdit* e : c->findChildren<vx::TDBEdit*>())
      if (e->DataField() == QLatin1String(field)) found = e;
    return found;
  };
  auto page = [&](QWidget* p) {
    int aba = 0;
    while (aba < c->BtnTabSet->count() && c->BtnTabSet->tabText(aba) != p->windowTitle()) ++aba;
    ASSERT_LT(aba, c->BtnTabSet->count());
    QTest::mouseClick(c->BtnTabSet, Qt::LeftButton, {}, c->BtnTabSet->tabRect(aba).center());
    ASSERT_EQ(c->PaginaAtual(), p);
  };
  const QDate today = QDate::currentDate();
  const QString hoje = today.toString(QStringLiteral("ddMMyyyy"));
  struct Case {
    QWidget* page;
    const char* field;
    QString typed;
    QVariant stored;
  };
  const QList<Case> cases = {
      {c->TsAprovacao, "DT_PRV", QStringLiteral("20122030"), QDate(2030, 12, 20)},  // empty before
      {c->TsAprovacao, "DH_APV", hoje + QStringLiteral("0815"), QDateTime(today, QTime(8, 15))},
      {c->TsServicos, "DH_TER", hoje + QStringLiteral("0930"), QDateTime(today, QTime(9, 30))},
      {c->TabSheet1, "DH_REC", hoje + QStringLiteral("0705"), QDateTime(today, QTime(7, 5))},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.field);
    page(k.page);
    vx::TDBEdit* e = edit(k.field);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->isVisible() && e->isEnabled());
    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() * 3 / 4, e->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return e->hasFocus(); }));
    pump();
    QTest::keyClicks(e, k.typed);
    boxes.clear();
    QTest::keyClick(e, Qt::Key_Tab);
    pump();
    EXPECT_EQ(lastBox(), QString());
  }
  boxes.setAnswer(QMessageBox::Yes);
  EXPECT_EQ(confirm(c), QStringLiteral("Confirma os dados?"));
  for (const Case& k : cases) {
    const QVariant v = value(QStringLiteral("SELECT %1 FROM ORDENS_SERVICO WHERE CD_VND = 102").arg(k.field));
    if (k.stored.typeId() == QMetaType::QDate) EXPECT_EQ(v.toDate(), k.stored.toDate()) << k.field;
    else EXPECT_EQ(v.toDateTime(), k.stored.toDateTime()) << k.field;
  }
}

// A check of the order that fails on a field names it, shows its page and puts the focus in it: the
// delivery confirmed from "Entrega" without the service's observation shows "Produtos/Serviços" with
// the focus in that observation.
TEST_F(JobcardsTest, AFailedCheckShowsItsFieldsPage) {
  insertOrder(103, "C", "N", "S", 150);
  pk::data::exec(database(), "UPDATE ORDENS_SERVICO SET TX_OBS_SRV = NULL WHERE CD_EMP = 1 AND CD_VND = 103");
  TFrmViz_OrdensServico* w = openList();
  locate(w, 103);
  w->EntregarClick();
  TFrmCad_OrdensServico* c = cad(w);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(pk::qttest::activate(c));
  set(c, "NM_PES_ENT", QStringLiteral("JOSE"));
  boxes.clear();
  QTest::mouseClick(c->BtnConfirmar, Qt::LeftButton);
  pump();
  EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Você deve informar uma observação sobre o serviço.")});
  EXPECT_EQ(c->PaginaAtual(), c->TsServicos);
  ASSERT_TRUE(pk::qttest::activate(c));
  QWidget* focus = QApplication::focusWidget();
  auto* link = dynamic_cast<vx::TFieldLink*>(focus);
  EXPECT_TRUE(link && link->DataField() == QLatin1String("TX_OBS_SRV"))
      << (focus ? focus->objectName().toStdString() : std::string("no focus"));
  EXPECT_EQ(order(103, "TF_ENT"), QStringLiteral("N"));
}
