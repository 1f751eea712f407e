// The global search over 100,000 clients and 100,000 service orders: time from Search() to the
// first record result in the main thread (the first group the search bar can show) and to the end
// of the search. A second pass reads the same statements whole (they are written so that the
// server cannot narrow them) for comparison.
#include "pk/data/connection.h"
#include "pk/db/admin.h"
#include "vx/ModuleInterface.h"
#include "vx/User.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

QString hex(const QString& s) { return QString::fromLatin1(s.toLatin1().toHex().toUpper()); }

void writeSqm(const QString& path, const QString& name, const QString& sql, const QString& props) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return;
  f.write(("[DATASETS]\r\nCount=1\r\n[DATASET001]\r\nExecuted=1\r\nName=" + name + "\r\nSQL=" + hex(sql) +
           "\r\n[Properties]\r\n" + props)
              .toUtf8());
}

struct Timing {
  double first = -1, end = -1;
  double firstCpu = -1, endCpu = -1;  // processor time of the whole process (worker and engine)
  int results = 0;
};

// Processor time of this process in ms: on a machine busy with other work it shows what the
// search costs, where the clock also counts the time spent waiting for a processor.
double cpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

Timing run(vx::TModuleInterface& reg, const QString& text) {
  Timing t;
  QElapsedTimer clock;
  bool ended = false;
  double cpu0 = 0;
  reg.OnSearchFindResult = [&](vx::TSearchResult* r) {
    if (t.first < 0 && r->ResultType == vx::rtRecord) {
      t.first = clock.nsecsElapsed() / 1e6;
      t.firstCpu = cpuMs() - cpu0;
    }
  };
  reg.OnEndSearch = [&](int) {
    t.end = clock.nsecsElapsed() / 1e6;
    t.endCpu = cpuMs() - cpu0;
    ended = true;
  };
  cpu0 = cpuMs();
  clock.start();
  reg.Search(text);
  while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  t.results = reg.CountSearchResults();
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  pk::data::ConnectionParams p;
  p.database = dir.filePath(QStringLiteral("BENCH.FDB"));
  pk::db::buildDatabase(p, false);
  QSqlDatabase db = pk::data::openConnection(p, QStringLiteral("bench"));
  std::printf("filling 100,000 clients and 100,000 orders...\n");
  pk::data::exec(db, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 100000) DO BEGIN "
                     "INSERT INTO CLIENTES (CD_CLI, NM_CLI, NM_FNT, NR_CPF, TF_DEL) VALUES (:I, "
                     "'CLIENTE ' || LPAD(:I, 6, '0') || IIF(MOD(:I, 50) = 0, ' SILVA', ' SOUZA'), '', "
                     "LPAD(:I * 7919, 11, '0'), 'N'); "
                     "INSERT INTO VENDAS (CD_EMP, CD_VND, TP_VND, CD_CLI, DT_VND) VALUES (1, :I, 'S', :I, "
                     "DATEADD(MOD(:I, 3650) DAY TO TIMESTAMP '2015-01-01 10:00:00')); "
                     "INSERT INTO ORDENS_SERVICO (CD_EMP, CD_VND, TP_ORD, TP_SIT, DH_REC, DS_EQP, NR_SRE, NM_MRC) "
                     "VALUES (1, :I, 'S', 'A', DATEADD(MOD(:I, 3650) DAY TO TIMESTAMP '2015-01-01 10:00:00'), "
                     "'NOTEBOOK MODELO ' || MOD(:I, 97), 'SN' || LPAD(:I, 8, '0'), 'MARCA ' || MOD(:I, 13)); "
                     "I = I + 1; END END");

  const QString prog = dir.filePath(QStringLiteral("prog"));
  QDir().mkpath(prog + "/Packages");
  for (const char* m : {"clientes", "ordens"})
    QFile::link(QStringLiteral(PK_BENCH_PROGRAM "/Packages/%1.so").arg(m), prog + QStringLiteral("/Packages/%1.so").arg(m));

  const QString clientProps =
      "Clientes.CD_CLI.PrimaryKey=1\r\nClientes.NM_CLI.Show=1\r\nClientes.NM_CLI.Parcial=1\r\n"
      "Clientes.NM_FNT.Parcial=1\r\nClientes.NR_CPF.Show=1\r\n";
  const QString orderProps =
      "Ordens.CD_VND.PrimaryKey=1\r\nOrdens.CD_VND.Show=1\r\nOrdens.NM_CLI.Show=1\r\nOrdens.NM_CLI.Parcial=1\r\n"
      "Ordens.DS_EQP.Show=1\r\nOrdens.DS_EQP.Parcial=1\r\nOrdens.NR_SRE.Parcial=1\r\nOrdens.DH_REC.Show=1\r\n";
  const QString clients = "SELECT CD_CLI, NM_CLI, NM_FNT, NR_CPF%1 FROM CLIENTES WHERE COALESCE(TF_DEL, 'N') = 'N' "
                          "ORDER BY NM_CLI";
  const QString orders = "SELECT O.CD_VND, C.NM_CLI, O.DS_EQP, O.NR_SRE, O.DH_REC%1 FROM ORDENS_SERVICO O "
                         "JOIN VENDAS V ON V.CD_EMP = O.CD_EMP AND V.CD_VND = O.CD_VND "
                         "LEFT JOIN CLIENTES C ON C.CD_CLI = V.CD_CLI WHERE O.CD_EMP = :CODEMPRESA "
                         "ORDER BY O.CD_VND DESC";

  const struct {
    const char* what;
    const char* text;
  } cases[] = {{"a name found once, late in both tables", "cliente 099999 souza"},
               {"a name found in 2,000 clients and their orders", "silva"},
               {"an order or client number", "99999"},
               {"a day of the orders", "05/02/2024"}};

  for (bool narrowed : {true, false}) {
    // A repeated column cannot be a derived table: the worker then reads every row.
    const QString extra = narrowed ? QString() : QStringLiteral(", 0 AS X, 0 AS X");
    writeSqm(prog + "/Packages/clientes.sqm", "Clientes", clients.arg(extra), clientProps);
    writeSqm(prog + "/Packages/ordens.sqm", "Ordens", orders.arg(extra), orderProps);
    vx::TModuleInterface reg(prog);
    reg.RegisterModule("clientes");
    reg.RegisterModule("ordens");
    reg.SetDBConnection(db);
    auto user = std::make_unique<vx::TUser>(&reg);
    user->SetSuperUser(true);
    reg.SetUser(std::move(user));
    reg.AddParam("CodEmpresa", QMetaType::Int, 1);
    run(reg, "warm up");  // the worker's connection and the statements' description
    std::printf("\n%s\n", narrowed ? "narrowed by the server:" : "read whole (for comparison):");
    for (const auto& c : cases) {
      std::vector<double> first, end, firstCpu, endCpu;
      int results = 0;
      for (int i = 0; i < 5; ++i) {
        const Timing t = run(reg, QString::fromUtf8(c.text));
        first.push_back(t.first);
        end.push_back(t.end);
        firstCpu.push_back(t.firstCpu);
        endCpu.push_back(t.endCpu);
        results = t.results;
      }
      std::printf("  %-48s first group %8.1f ms (cpu %7.1f)   whole search %8.1f ms (cpu %7.1f)   %d results\n",
                  c.what, median(first), median(firstCpu), median(end), median(endCpu), results);
    }
  }
  db = QSqlDatabase();
  pk::data::closeConnection(QStringLiteral("bench"));
  return 0;
}
