#pragma once
// The service-order module's test fixture: the list window over a seeded database, with stand-ins
// of the receipts module (answers at once, or a test's own window) and of the two lookup modules.
#include "modfixture.h"

#include "jobcards/UCad_OrdensServico.h"
#include "jobcards/UViz_OrdensServico.h"

#include <QDialog>
#include <QFileInfo>
#include <QTimer>

class JobcardsTest : public ModuleTest {
 protected:
  using TReceipt = std::function<QWidget*(QObject* owner, vx::TModuleInstance* module, const vx::TModuleInfo& info,
                                          const QString& params)>;

  void SetUp() override {
    ModuleTest::SetUp();
    module = moduleNamed(QStringLiteral("jobcards"), QStringLiteral("Ordens de Serviço"),
                         QStringLiteral("Read;New;Edit;Delete;"));
    auto* receipts = new vx::TExtendedModule(
        [this](QObject* owner, vx::TModuleInstance* m, const vx::TModuleInfo& info, const QString& params) -> QWidget* {
          receiptParams << params;
          if (onReceipt) return onReceipt(owner, m, info, params);
          auto* d = new QDialog;
          d->setAttribute(Qt::WA_DeleteOnClose);
          const int result = receiptResult;
          QTimer::singleShot(0, d, [d, result] { d->done(result); });
          return d;
        },
        QStringLiteral("Recebimentos"), QStringLiteral("Recebimentos"), QStringLiteral("ICO32_Recebimentos"));
    receipts->SetModuleName(QStringLiteral("Recebimentos"));
    registry->AddExtendedModule(receipts);
    auto research = [this](const char* name, int& answer) {
      auto* m = new vx::TResearchModule(
          [this, &answer](QObject*, vx::TModuleInstance*, vx::TResearchResult* r, const QString& start) {
            lookups << start;
            if (answer > 0) {
              r->Results = {answer};
              r->ResultCount = 1;
              r->SetExecuted(true);
            }
            r->SetRunning(false);
          });
      m->SetModuleName(QString::fromLatin1(name));
      registry->AddResearchModule(m);
    };
    research("custseek", client);
    research("goodseek", product);
  }

  jobcards::TFrmViz_OrdensServico* openList() {
    auto* w = shared::CreateForm<jobcards::TFrmViz_OrdensServico>(nullptr, module, database());
    pump();
    return w;
  }
  static jobcards::TFrmCad_OrdensServico* cad(jobcards::TFrmViz_OrdensServico* w) {
    return qobject_cast<jobcards::TFrmCad_OrdensServico*>(w->FChildForm.data());
  }
  static void locate(jobcards::TFrmViz_OrdensServico* w, int sale) {
    ASSERT_TRUE(w->MainDS()->Locate({QStringLiteral("CD_VND")}, {sale}, false, false)) << sale;
    pump();
  }
  // Clicks "Confirmar" and answers the last box shown.
  QString confirm(jobcards::TFrmCad_OrdensServico* c) {
    boxes.clear();
    c->BtnConfirmar->click();
    pump();
    return lastBox();
  }
  static void set(jobcards::TFrmCad_OrdensServico* c, const char* field, const QVariant& v) {
    c->DM()->FDQOrdem->SetValueOf(QString::fromLatin1(field), v);
  }
  // "Alterar" on the list's order `sale`: its record window (null when none opened).
  static jobcards::TFrmCad_OrdensServico* editOrder(jobcards::TFrmViz_OrdensServico* w, int sale) {
    locate(w, sale);
    w->BtnAlterarClick();
    return cad(w);
  }
  // "Novo" on the list, with the client, the defect and the equipment a new order asks for first.
  static jobcards::TFrmCad_OrdensServico* newOrder(jobcards::TFrmViz_OrdensServico* w) {
    w->BtnNovoClick();
    jobcards::TFrmCad_OrdensServico* c = cad(w);
    if (!c) return nullptr;
    c->DM()->FDQVenda->SetValueOf(QStringLiteral("CD_CLI"), 1);
    set(c, "TX_DEF_DCL", QStringLiteral("NAO LIGA"));
    set(c, "DS_EQP", QStringLiteral("NOTEBOOK"));
    return c;
  }
  QString order(int sale, const char* column) {
    return value(QStringLiteral("SELECT %1 FROM ORDENS_SERVICO WHERE CD_EMP = 1 AND CD_VND = ?").arg(column), {sale})
        .toString()
        .trimmed();
  }
  QStringList buttons(jobcards::TFrmViz_OrdensServico* w) {
    pump();
    QStringList out;
    for (QToolButton* b : {w->BtnDiagnostico.data(), w->BtnAprovar.data(), w->BtnNaoAprovar.data(), w->BtnPeca.data(),
                           w->BtnRMA.data(), w->BtnConcluir.data(), w->BtnEntregar.data(), w->BtnEstornar.data(),
                           w->BtnNFSe.data()})
      if (b) out << b->text();
    return out;
  }
  // A sale and its order of company 1, stored directly.
  void insertOrder(int sale, const char* status, const char* delivered, const char* type, double total,
                   int company = 1) {
    pk::data::exec(database(),
                   "INSERT INTO VENDAS (CD_EMP, CD_VND, TP_VND, TP_SIT, CD_CLI, DT_VND, TP_PAG, CD_FNC, TF_PND, "
                   "NR_VLR_DSC, NR_VLR_ACR, NR_VLR_TOT, TF_INC_VLR_TER_TOT) VALUES (?, ?, 'S', 'A', 1, "
                   "CURRENT_TIMESTAMP, 'V', 3, 'N', 0, 0, ?, 'N')",
                   {company, sale, total});
    pk::data::exec(database(),
                   "INSERT INTO ORDENS_SERVICO (CD_EMP, CD_VND, TP_ORD, TP_SIT, CD_FNC_REC, DH_REC, TX_DEF_DCL, NM_MRC, "
                   "NM_MOD, DS_EQP, TF_CTR, TF_ENT, TF_RET, NR_VLR_TER, NR_VLR_PRD, NR_VLR_SRV, TX_DGN, CD_FNC_DGN, "
                   "DH_DGN, TX_APV, CD_FNC_APV, DH_APV, TX_OBS_SRV, CD_FNC_SRV, DH_SRV) VALUES (?, ?, ?, ?, 3, "
                   "CURRENT_TIMESTAMP, 'NAO LIGA', 'GENÉRICA', 'NOTEBOOK N15', 'NOTEBOOK', 'N', ?, 'N', 0, 0, ?, "
                   "'FONTE QUEIMADA NA PLACA', 2, CURRENT_TIMESTAMP, 'CLIENTE APROVOU O ORCAMENTO', 3, "
                   "CURRENT_TIMESTAMP, 'FONTE TROCADA E TESTADA', 2, CURRENT_TIMESTAMP)",
                   {company, sale, QString::fromLatin1(type), QString::fromLatin1(status), QString::fromLatin1(delivered),
                    total});
    if (total > 0)
      pk::data::exec(database(),
                     "INSERT INTO VENDAS_ITENS (CD_EMP, CD_VND, CD_IDX, CD_PRD, CD_EST, TP_UNI, NR_QTD, NR_VLR_UNI, "
                     "NR_VLR_TOT) VALUES (?, ?, 1, 5, 1, 'SV', 1, ?, ?)",
                     {company, sale, total, total});
  }

  // A program folder in which the report launcher prints orders: the runner, its Config.ini on the
  // test's database and the order print-outs. The runner works on the database file itself: the
  // test lets go of it first.
  QString printingFolder() {
    const pk::data::ConnectionParams p = params();
    registry.reset();
    db_ = QSqlDatabase();
    pk::data::closeConnection(name_);
    const QString dir = folder.path();
    QDir().mkpath(dir + QStringLiteral("/Reports"));
    for (const QString& f : QDir(QStringLiteral(PK_DIST_DIR "/Reports")).entryList({QStringLiteral("Ordem_Servico*")}))
      EXPECT_TRUE(QFile::copy(QStringLiteral(PK_DIST_DIR "/Reports/") + f, dir + QStringLiteral("/Reports/") + f));
    EXPECT_TRUE(QFile::copy(QStringLiteral(PK_DIST_DIR "/printjob"), dir + QStringLiteral("/printjob")));
    QFile ini(dir + QStringLiteral("/Config.ini"));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[DATABASE]\r\nHost=\r\nPath=%1\r\nFile=%2\r\nUser=SYSDBA\r\nPassword=\r\n"
                             "[IMPRESSAO]\r\nModelo=3\r\n")
                  .arg(QFileInfo(p.database).path(), QFileInfo(p.database).fileName())
                  .toUtf8());
    return dir;
  }

  vx::TModuleInstance* module = nullptr;
  QStringList receiptParams;
  int receiptResult = 1;
  TReceipt onReceipt;
  QStringList lookups;
  int client = 1;
  int product = 0;
};
