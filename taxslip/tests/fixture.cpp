#include "fixture.h"

#include <QSqlError>

#include <algorithm>

#include "pk/data/connection.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "FrmAguarda.h"
#include "adaptador.h"
#include "fiscal/datetime.h"
#include "fiscal/testkit/pki.h"
#include "nfse/gerenciador_provedor.h"
#include "pk/process.h"
#include "pk/qttest.h"

namespace taxslip::test {

void BaseTaxslip::SetUp() {
  pk::db::TestDatabase::SetUp();
  dm = novoDM();
  dm->AbrirParametros(1);
}

void BaseTaxslip::TearDown() {
  dm.reset();
  pk::db::TestDatabase::TearDown();
}

std::unique_ptr<TDM1> BaseTaxslip::novoDM() { return std::make_unique<TDM1>(params()); }

void BaseTaxslip::exec(const QString& sql, const QVariantList& valores) {
  pk::data::exec(database(), sql, valores);
}

QVariant BaseTaxslip::valor(const QString& sql, const QVariantList& valores) {
  QSqlQuery q(database());
  q.prepare(sql);
  for (int i = 0; i < valores.size(); ++i) q.bindValue(i, valores[i]);
  if (!q.exec()) ADD_FAILURE() << q.lastError().text().toStdString();
  return q.next() ? q.value(0) : QVariant();
}

void BaseTaxslip::switches(std::initializer_list<std::pair<const char*, const char*>> valores, const QString& provedor) {
  for (const auto& [coluna, v] : valores)
    exec(QStringLiteral("UPDATE NFSE_PROVEDORES SET %1 = ? WHERE TP_PRO = ?").arg(QLatin1String(coluna)),
         {QString::fromUtf8(v), provedor});
  dm->AbrirParametros(1);
}

void BaseTaxslip::parametros(const QString& atribuicoes) {
  exec(QStringLiteral("UPDATE NFSE_PARAMETROS SET %1 WHERE CD_EMP = 1").arg(atribuicoes));
  dm->AbrirParametros(1);
}

void BaseTaxslip::ordem(int cdVnd, double S, double P, double T, double D, bool incluiTerceiros,
                        std::initializer_list<std::tuple<int, double, double>> itens, const QString& tipoPagamento) {
  exec("INSERT INTO VENDAS (CD_EMP, CD_VND, TP_VND, TP_SIT, CD_CLI, DT_VND, TP_PAG, NR_VLR_DSC, NR_VLR_TOT, "
       "TF_INC_VLR_TER_TOT) VALUES (1, ?, 'S', 'A', 1, CURRENT_TIMESTAMP, ?, ?, ?, ?)",
       {cdVnd, tipoPagamento, D, S + P + T + D, incluiTerceiros ? "S" : "N"});
  exec("INSERT INTO ORDENS_SERVICO (CD_EMP, CD_VND, TP_ORD, TP_SIT, DH_REC, DH_ENT, NR_VLR_TER, NR_VLR_PRD, NR_VLR_SRV) "
       "VALUES (1, ?, 'S', 'C', CURRENT_TIMESTAMP, '2024-03-05 10:30:00', ?, ?, ?)",
       {cdVnd, T, P, S});
  int idx = 0;
  for (const auto& [prd, qtd, uni] : itens)
    exec("INSERT INTO VENDAS_ITENS (CD_EMP, CD_VND, CD_IDX, CD_PRD, CD_EST, TP_UNI, NR_QTD, NR_VLR_UNI, NR_VLR_TOT) "
         "VALUES (1, ?, ?, ?, 1, 'SV', ?, ?, ?)",
         {cdVnd, ++idx, prd, qtd, uni, qtd * uni});
}

void JanelaTaxslip::SetUp() {
  BaseTaxslip::SetUp();
  fiscal::SetSleeper([](int) {});
  pk::os::setDocumentOpener("/bin/true");
  // The print-out template as an installation places it beside the program.
  ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("/Reports")));
  ASSERT_TRUE(QFile::copy(QStringLiteral(PK_DIST_DIR "/Reports/DANFSEPadrao.fr3"),
                          folder() + QStringLiteral("/Reports/DANFSEPadrao.fr3")));
  if (!plataformaDeTeste) return;
  nfse::TFiscalNFSeProviderManager::RegistrarClasse("Agili", &nfse::CriarProvedor<TFiscalNFSeProviderTaxslip>);
  TFiscalNFSeProviderTaxslip::PorLote = false;
  const QString base = QString::fromStdString(servidor.BaseUrl());
  // The municipality names the test platform; the national layout reads its own section.
  const std::pair<const char*, const char*> urls[] = {
      {"Recepcionar", "lote"},          {"GerarNFSe", "gerar"},       {"ConsultarSituacao", "situacao"},
      {"ConsultarLote", "lotenfse"},    {"ConsultarNFSe", "consulta"}, {"CancelarNFSe", "cancelar"},
      {"SubstituirNFSe", "substituir"}, {"EnviarEvento", "evento"}};
  QString ini;
  for (const char* secao : {"[4106902]\r\nNome=Curitiba\r\nUF=PR\r\nProvedor=Agili\r\n", "[PadraoNacional]\r\n"}) {
    ini += QLatin1String(secao);
    for (const auto& [op, caminho] : urls)
      for (const char* amb : {"Pro", "Hom"})
        ini += QStringLiteral("%1%2=%3/%4\r\n").arg(QLatin1String(amb), QLatin1String(op), base, QLatin1String(caminho));
  }
  QFile f(folder() + QStringLiteral("/FiscalNFSeServicos.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(ini.toUtf8());
  f.close();
  // The demo company issues through the test platform, whose row starts bare (in place of the one the
  // database ships for the platform it stands in for) with the switches below.
  exec("DELETE FROM NFSE_PROVEDORES WHERE TP_PRO = 'proAgili'");
  exec("INSERT INTO NFSE_PROVEDORES (TP_PRO, NM_PRO) VALUES ('proAgili', 'Agili')");
  switches({{"TF_DES_SRV", "S"}, {"TF_COD_ITM_LST_SRV", "S"}, {"TF_CAN", "S"}, {"TF_CAN_MOT", "S"},
            {"TF_CAN_COD_CAN", "S"}, {"TF_SUB", "S"}, {"TF_SUB_COD_CAN", "S"}, {"TF_SUB_MOT_CAN", "S"}},
           QStringLiteral("proAgili"));
  parametros("TP_PRO = 'Agili'");
}

void JanelaTaxslip::TearDown() {
  conexaoDasJanelas_ = QSqlDatabase();
  if (plataformaDeTeste) nfse::TFiscalNFSeProviderManager::RemoverClasse("Agili");
  fiscal::SetSleeper(nullptr);
  BaseTaxslip::TearDown();
}

void JanelaTaxslip::ClicarAba(QWidget* w) {
  QTabWidget* paginas = nullptr;
  for (QWidget* p = w->parentWidget(); p && !paginas; p = p->parentWidget()) paginas = qobject_cast<QTabWidget*>(p);
  ASSERT_NE(paginas, nullptr);
  int i = 0;
  while (i < paginas->count() && !paginas->widget(i)->isAncestorOf(w)) ++i;
  ASSERT_LT(i, paginas->count());
  QTabBar* abas = paginas->tabBar();
  ASSERT_TRUE(abas->rect().contains(abas->tabRect(i).center())) << paginas->tabText(i).toStdString();
  QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(i).center());
  ASSERT_EQ(paginas->currentIndex(), i);
}

std::unique_ptr<TFrmPrincipal> JanelaTaxslip::abrir(const QString& tipo, int origem) {
  TOpcoesPrograma op;
  op.pastaPrograma = folder();
  op.criarDM = [this] { return dmDaJanela(); };
  op.arquivoCA = arquivoCA;
  op.esperaResposta = esperaResposta;
  auto w = std::make_unique<TFrmPrincipal>(
      QStringList{QStringLiteral("taxslip"), QStringLiteral("-TXS734"), tipo, QStringLiteral("1"), QString::number(origem)},
      op);
  w->FormCreate();
  w->show();
  return w;
}

std::unique_ptr<TDM1> JanelaTaxslip::dmDaJanela() {
  if (!janelasNumaConexao) return novoDM();
  if (!conexaoDasJanelas_.isValid()) conexaoDasJanelas_ = openSecond(QStringLiteral("taxslip-janelas"));
  return std::make_unique<TDM1>(conexaoDasJanelas_);
}

void JanelaTaxslip::rodar(TFrmPrincipal& w, const std::function<void()>& comando, const QString& foto) {
  mensagens.clear();
  locais.clear();
  // Each question answered as the test says, by its text.
  struct TGravador : pk::qttest::MessageBoxRecorder {
    std::function<QMessageBox::StandardButton(const QString&)> responder;
    void shown(const pk::qttest::ShownBox& b) override {
      if (responder) setAnswer(responder(b.text));
    }
  } gravador;
  gravador.responder = resposta;
  QElapsedTimer relogio;
  relogio.start();
  QTimer vigia;
  vigia.setInterval(10);
  const auto fechar = [&] {
    TFrmAguarda* a = w.Aguarda();
    if (!a || (!a->Terminado() && relogio.elapsed() < 60000)) return;
    for (int r = 0; r < a->Grade()->rowCount(); ++r)
      if (const QTableWidgetItem* it = a->Grade()->item(r, 3)) mensagens << it->text();
    for (int r = 0; r < a->Grade()->rowCount(); ++r)
      if (const QTableWidgetItem* it = a->Grade()->item(r, 1)) locais << it->text();
    if (!foto.isEmpty()) pk::qttest::saveShot(a, foto);
    vigia.stop();
    a->Botao()->click();
  };
  // The window's end is taken as it comes: the message window is followed from its showing (the timer
  // also finds it, and ends a stuck one), and its end closes it.
  TFrmAguarda* visto = nullptr;
  const auto seguir = [&] {
    if (TFrmAguarda* a = w.Aguarda(); a && a != visto) {
      visto = a;
      const auto seAtivo = [&] {
        if (vigia.isActive()) fechar();
      };
      QObject::connect(a, &TFrmAguarda::Finalizado, &vigia, seAtivo, Qt::QueuedConnection);
    }
  };
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    seguir();
    fechar();
  });
  struct TAoMostrar : QObject {
    std::function<void()> mostrada;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && qobject_cast<TFrmAguarda*>(o)) mostrada();
      return false;
    }
  } aoMostrar;
  aoMostrar.mostrada = seguir;
  qApp->installEventFilter(&aoMostrar);
  vigia.start();
  comando();
  vigia.stop();
  qApp->removeEventFilter(&aoMostrar);
  aguardar(w);
  caixas = gravador.boxes();
}

void JanelaTaxslip::aguardar(TFrmPrincipal& w) {
  // Woken by the window's word that a worker ended, not by looking again after a sleep: a command's
  // worker mostly ends just after its message window closes, and a sleep there (ten milliseconds a
  // look) would be added to every command.
  QSignalSpy terminada(&w, &TFrmPrincipal::OperacaoTerminada);
  const QDeadlineTimer prazo(60000);
  while (w.OperacoesEmAndamento() != 0 && !prazo.hasExpired()) terminada.wait(std::max(1, int(prazo.remainingTime())));
  EXPECT_EQ(w.OperacoesEmAndamento(), 0) << "an operation still runs after a minute";
  QCoreApplication::processEvents();
}

void JanelaTaxslip::responder(const QString& operacao, const std::string& corpo, int status) {
  fiscal::testkit::CannedReply r;
  r.status = status;
  r.body = corpo;
  servidor.SetReply("/" + operacao.toStdString(), r);
}

std::vector<fiscal::testkit::RecordedRequest> JanelaTaxslip::pedidos(const QString& operacao) const {
  std::vector<fiscal::testkit::RecordedRequest> v;
  for (auto& r : servidor.Requests())
    if (r.path == "/" + operacao.toStdString()) v.push_back(r);
  return v;
}

QString JanelaTaxslip::nota(const char* coluna, int codNota) {
  return valor(QStringLiteral("SELECT %1 FROM NOTAS_FISCAIS_SERVICO WHERE CD_EMP = 1 AND CD_NOT = ?").arg(QLatin1String(coluna)),
               {codNota})
      .toString()
      .trimmed();
}

void JanelaTaxslip::certificado(const QString& provedor) {
  importarCertificado();
  switches({{"TF_USA_CRT", "S"}}, provedor);
}

void JanelaTaxslip::importarCertificado() {
  const auto& pki = fiscal::testkit::TestPki::Get(std::string(PK_DIST_DIR) + "/../test-pki");
  exec("UPDATE CERTIFICADO_DIGITAL SET BB_ARQ_CRT_PFX = ?, NM_SNH_ARQ_CRT_PFX = ?, DH_INI = ?, DH_FIN = ? WHERE CD_EMP = 1",
       {QByteArray::fromStdString(pki.clientPfx), QString::fromStdString(pki.password),
        QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime().addYears(1)});
}

void JanelaTaxslip::servicosIni(const QString& ini) {
  QFile f(folder() + QStringLiteral("/FiscalNFSeServicos.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(ini.toUtf8());
}

void JanelaTaxslip::ligarSchemas() {
  QFile::link(QStringLiteral(PK_SOURCE_DIR "/Schemas"), folder() + QStringLiteral("/Schemas"));
}

JanelaTaxslip::TImpressao JanelaTaxslip::imprimir(TFrmPrincipal& w, int aberturas) {
  const QString registro = folder() + QStringLiteral("/abertos.txt");
  const QString abridor = folder() + QStringLiteral("/abridor.sh");
  QFile::remove(registro);
  {
    QFile f(abridor);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(registro).toUtf8());
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  pk::os::setDocumentOpener(abridor.toStdString());
  TImpressao r;
  {
    pk::qttest::MessageBoxRecorder caixas(QMessageBox::Ok);
    w.BtnImprimirClick();
    aguardar(w);
    r.mensagens = caixas.texts();
  }
  // The opener runs on its own: wait for its lines.
  auto lidos = [&] {
    QFile f(registro);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                       : QStringList();
  };
  QElapsedTimer relogio;
  relogio.start();
  while (lidos().size() < aberturas && relogio.elapsed() < 20000) QThread::msleep(1);
  pk::os::setDocumentOpener("/bin/true");
  r.abertos = lidos();
  return r;
}

QString JanelaTaxslip::xmlSalvo(const QString& pasta, const QString& nome) {
  QFile f(folder() + QStringLiteral("/XML/") + QDate::currentDate().toString(QStringLiteral("yyyy/MM/")) + pasta +
          QLatin1Char('/') + nome);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace taxslip::test
