#pragma once
// A seeded test database with the data module of the issuing program on it, and small helpers to
// set up orders, receivables, invoices and the provider's switches.
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>

#include "DM1.h"
#include "FrmPrincipal.h"
#include "fiscal/testkit/standin.h"
#include "pk/db/testdb.h"
#include "pk/money.h"

#include <ostream>

#include "pk/qttest.h"

// Readable failures (QString's is the Qt test kit's).
namespace pk {
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.toString(4); }
}  // namespace pk

namespace taxslip::test {

class BaseTaxslip : public pk::db::TestDatabase {
 protected:
  BaseTaxslip() : pk::db::TestDatabase(true) {}
  void SetUp() override;
  void TearDown() override;

  void exec(const QString& sql, const QVariantList& valores = {});
  QVariant valor(const QString& sql, const QVariantList& valores = {});
  // Sets switches of the demo provider row ("proPadraoNacional" unless another is given).
  void switches(std::initializer_list<std::pair<const char*, const char*>> valores,
                const QString& provedor = QStringLiteral("proPadraoNacional"));
  // Changes the company's NFS-e parameters ("COLUMN = value, ...") and opens them again.
  void parametros(const QString& atribuicoes);
  // A service order (sale CD_VND) of the demo company: services S, products P, third parties T,
  // sale discount D (negative) or surcharge, client 1, with the given service items
  // (product, quantity, unit value).
  void ordem(int cdVnd, double S, double P, double T, double D, bool incluiTerceiros,
             std::initializer_list<std::tuple<int, double, double>> itens, const QString& tipoPagamento = "V");

  std::unique_ptr<TDM1> novoDM();
  std::unique_ptr<TDM1> dm;
};

// The issuing program's window on a note of the seeded database, its program folder the test's,
// issuing through the test platform (tests/adaptador.h) on the loopback stand-in, which serves the
// demo company's municipality.
class JanelaTaxslip : public BaseTaxslip {
 protected:
  // Without it (cleared in a fixture's constructor) the real adapters serve, with the rows of
  // NFSE_PROVEDORES the database ships, and the municipality text is the fixture's own.
  bool plataformaDeTeste = true;
  // Set (in a fixture's constructor) where a test opens window after window: they share one connection,
  // opened with the first, instead of attaching to the database each time (each window still has a data
  // module of its own, which reads everything anew).
  bool janelasNumaConexao = false;
  void SetUp() override;
  void TearDown() override;

  // The page that holds `w` made current by a click on its tab.
  static void ClicarAba(QWidget* w);
  // The main window for an origin, created as the program creates it.
  std::unique_ptr<TFrmPrincipal> abrir(const QString& tipo, int origem);
  // Runs a command that shows the message window, waits for the worker's last message and closes
  // the window (a screenshot of it is saved as `foto` when given); questions are answered Yes.
  void rodar(TFrmPrincipal& w, const std::function<void()>& comando, const QString& foto = {});
  // Waits until no worker of the window runs.
  void aguardar(TFrmPrincipal& w);
  // Replies of the stand-in per operation ("gerar", "lote", "situacao", "consulta", "cancelar",
  // "substituir", "evento").
  void responder(const QString& operacao, const std::string& corpo, int status = 200);
  std::vector<fiscal::testkit::RecordedRequest> pedidos(const QString& operacao) const;
  QString nota(const char* coluna, int codNota);
  // The company's certificate (the test one) imported into the database; `provedor` signs with it.
  void certificado(const QString& provedor);
  void importarCertificado();
  // Replaces the municipality text beside the program.
  void servicosIni(const QString& ini);
  // The schema folder beside the program, as an installation has it.
  void ligarSchemas();
  // Clicks "Imprimir", waits for the print worker and for `aberturas` documents handed to the
  // desktop (recorded by a stand-in opener, no viewer runs); what was opened and the message
  // boxes shown meanwhile.
  struct TImpressao {
    QStringList abertos, mensagens;
  };
  TImpressao imprimir(TFrmPrincipal& w, int aberturas);
  // A file saved today under the program's XML folder (`pasta`: "XMLEnvio" or "XmlRetorno"), its text.
  QString xmlSalvo(const QString& pasta, const QString& nome);

  fiscal::testkit::StandIn servidor{fiscal::testkit::StandIn::Options{}};
  QString arquivoCA;  // trusted roots the window is given (a stand-in over HTTPS)
  int esperaResposta = 5000;  // how long the window waits for a platform's reply (ms)
  // How the questions of the next command are answered (by their text; empty: "Sim"), and the boxes
  // it showed.
  std::function<QMessageBox::StandardButton(const QString& pergunta)> resposta;
  QList<pk::qttest::ShownBox> caixas;
  QStringList mensagens;  // the message window's rows of the last command (column 3)
  QStringList locais;     // and their "Local" (column 1)

 private:
  std::unique_ptr<TDM1> dmDaJanela();
  QSqlDatabase conexaoDasJanelas_;
};

}  // namespace taxslip::test
