#include "fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>

#include "pk/codepage.h"
#include "pk/db/testdb.h"

namespace printjob::testing {

const char* ProgramFolder::kSalesTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<Report title="Vendas por cliente">
  <Page size="A4" margin="12" font="DejaVu Sans" fontSize="9">
    <ReportTitle height="24">
      <Memo x="0" y="0" width="186" height="8" fontSize="15" bold="1">[NM_RAZ]</Memo>
      <Memo x="0" y="8" width="186" height="6" fontSize="11">Vendas por cliente</Memo>
      <Memo x="0" y="15" width="120" height="5" stretch="1" italic="1" color="#555555">[Filtros]</Memo>
      <QRCode x="166" y="0" width="20" height="20" text="[NM_RAZ] - vendas"/>
    </ReportTitle>
    <PageHeader height="7">
      <Rect x="0" y="0" width="186" height="6" fill="#e8eef7" lineWidth="0.1"/>
      <Memo x="2" y="0.5" width="30" height="5" bold="1">Venda</Memo>
      <Memo x="32" y="0.5" width="40" height="5" bold="1">Data</Memo>
      <Memo x="120" y="0.5" width="64" height="5" bold="1" align="right">Valor (R$)</Memo>
    </PageHeader>
    <GroupHeader height="7" condition='Vendas."NM_CLI"'>
      <Memo x="0" y="1" width="186" height="6" bold="1" fontSize="10">Cliente: [Vendas."NM_CLI"]</Memo>
    </GroupHeader>
    <MasterData dataset="Vendas" height="5">
      <Memo x="2" y="0" width="30" height="5" format="000000">[Vendas."CD_VND"]</Memo>
      <Memo x="32" y="0" width="40" height="5">[Vendas."DT_VND"]</Memo>
      <Memo x="120" y="0" width="64" height="5" align="right">[Vendas."NR_VLR"]</Memo>
    </MasterData>
    <GroupFooter height="8">
      <Line x="120" y="0.5" width="66" height="0" lineWidth="0.2"/>
      <Memo x="60" y="1" width="124" height="6" align="right" bold="1">Total do cliente: [SUM(Vendas."NR_VLR")]</Memo>
    </GroupFooter>
    <PageFooter height="7">
      <Line x="0" y="0" width="186" height="0" lineWidth="0.1"/>
      <Memo x="0" y="1" width="186" height="5" align="center" fontSize="8">Página [Page] de [TotalPages]</Memo>
    </PageFooter>
    <ReportSummary height="10">
      <Memo x="60" y="2" width="124" height="6" align="right" bold="1" fontSize="10">Total geral: [SUM(Vendas."NR_VLR")] ([COUNT()] vendas)</Memo>
    </ReportSummary>
  </Page>
</Report>
)";

namespace {

// The database a folder copies: made once per build folder by the engine's own tool (isql-fb) from the
// script and kept under testdata/, named after the script, so that a changed script makes a new one.
// Test processes start side by side: one makes it, the others wait for it. Empty when it fails (the
// tool's output in `error`).
QString templateDatabase(const QString& script, QString& error) {
  const QString dir = QStringLiteral(PK_DIST_DIR "/../testdata");
  QDir().mkpath(dir);
  const QString name = QStringLiteral("%1/printjob-%2.fdb")
                           .arg(QDir(dir).absolutePath(),
                                QString::fromLatin1(QCryptographicHash::hash(script.toUtf8(), QCryptographicHash::Sha1).toHex()));
  QLockFile lock(name + QStringLiteral(".lock"));
  lock.setStaleLockTime(0);
  if (!lock.lock()) {
    error = QStringLiteral("cannot lock ") + name;
    return {};
  }
  if (QFile::exists(name)) return name;
  const QString part = name + QStringLiteral(".part");
  QFile::remove(part);
  QFile init(name + QStringLiteral(".sql"));
  if (!init.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    error = QStringLiteral("cannot write ") + init.fileName();
    return {};
  }
  init.write(script.arg(part).toUtf8());
  init.close();
  QProcess p;
  p.start("isql-fb", {"-q", "-i", init.fileName()});
  const bool ended = p.waitForFinished(script.contains(QLatin1String("EXECUTE BLOCK")) ? 900000 : 120000);
  error = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
  QFile::remove(init.fileName());
  if (!ended || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !error.trimmed().isEmpty() ||
      !QFile::rename(part, name)) {
    if (error.trimmed().isEmpty()) error = QStringLiteral("isql-fb did not make ") + part;
    QFile::remove(part);
    return {};
  }
  return name;
}

}  // namespace

ProgramFolder::ProgramFolder(int salesRows) {
  QDir().mkpath(reports());
  QString db = dir_.path() + "/test.fdb";
  QString script = QStringLiteral(
      "SET NAMES UTF8;\n"
      "CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD 'masterkey' PAGE_SIZE 16384 DEFAULT CHARACTER SET ISO8859_1;\n"
      "CREATE TABLE CIDADES (CD_CID INTEGER NOT NULL PRIMARY KEY, NM_CID VARCHAR(50));\n"
      "CREATE TABLE EMITENTE (CD_EMP INTEGER NOT NULL PRIMARY KEY, NM_RAZ VARCHAR(50), NM_FNT VARCHAR(50),"
      " NM_RUA VARCHAR(50), NR_IMO INTEGER, NM_CPL VARCHAR(10), NM_BAI VARCHAR(50), CD_CID INTEGER, NM_EST VARCHAR(2),"
      " NR_CEP VARCHAR(8), NR_CPF VARCHAR(20), NR_INS_EST VARCHAR(20), NR_INS_MUN VARCHAR(20), NR_TEL VARCHAR(15),"
      " NR_FAX VARCHAR(15), NM_WEB VARCHAR(100), NM_EML VARCHAR(100));\n"
      "CREATE TABLE VENDAS (CD_VND INTEGER NOT NULL PRIMARY KEY, CD_EMP INTEGER, NM_CLI VARCHAR(40), CD_CLI INTEGER,"
      " DT_VND DATE, NR_VLR NUMERIC(15,2), TP CHAR(1));\n"
      "CREATE TABLE ITENS (CD_VND INTEGER, DS_ITEM VARCHAR(40));\n"
      "INSERT INTO CIDADES VALUES (4106902, 'Curitiba');\n"
      "INSERT INTO EMITENTE (CD_EMP, NM_RAZ, NM_FNT, NR_IMO, CD_CID, NM_EST) VALUES (1, 'Oficina Irmãos D''Ávila Ltda', 'Oficina', 120, 4106902, 'PR');\n"
      "INSERT INTO EMITENTE (CD_EMP, NM_RAZ, NM_FNT) VALUES (3, 'Filial Norte', 'Norte');\n"
      "INSERT INTO VENDAS VALUES (1, 1, 'Ana Souza', 10, '2024-03-01', 150.00, 'S');\n"
      "INSERT INTO VENDAS VALUES (2, 1, 'Ana Souza', 10, '2024-03-15', 1250.50, 'S');\n"
      "INSERT INTO VENDAS VALUES (3, 1, 'Bruno Lima', 11, '2024-03-20', 80.25, 'S');\n"
      "INSERT INTO VENDAS VALUES (4, 1, 'Bruno Lima', 11, '2024-04-02', 999.99, 'S');\n"
      "INSERT INTO VENDAS VALUES (5, 1, 'Carla Reis', 12, '2024-03-10', 42.00, 'C');\n"
      "INSERT INTO VENDAS VALUES (6, 3, 'Ação & Cia', 13, '2024-03-11', 10.00, 'S');\n"
      "INSERT INTO ITENS VALUES (1, 'Troca de tela');\n"
      "INSERT INTO ITENS VALUES (1, 'Película');\n"
      "INSERT INTO ITENS VALUES (2, 'Bateria');\n");
  if (salesRows > 0)
    script += QStringLiteral(
                  "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                  "INSERT INTO VENDAS VALUES (100 + :I, 1, 'Grupo ' || (:I * 3 / %1), 20, DATEADD(MOD(:I, 28) DAY TO DATE '2024-03-01'), "
                  "MOD(:I, 1000) + 0.5, 'S'); I = I + 1; END END^\nSET TERM ; ^\n")
                  .arg(salesRows);
  script += "COMMIT;\n";
  const QString source = templateDatabase(script, error_);
  ok_ = !source.isEmpty() && pk::db::copyDatabaseFile(source, db) &&
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
  write("Config.ini", QStringLiteral("[DATABASE]\r\nHost=\r\nPath=%1\r\nFile=test.fdb\r\nUser=SYSDBA\r\nPassword=\r\nPass=masterkey\r\n")
                          .arg(dir_.path())
                          .toUtf8());
}

void ProgramFolder::write(const QString& relative, const QByteArray& bytes) const {
  QString full = dir_.path() + u'/' + relative;
  QDir().mkpath(QFileInfo(full).path());
  QFile f(full);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QByteArray ProgramFolder::read(const QString& relative) const {
  QFile f(dir_.path() + u'/' + relative);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ProgramFolder::writeDefinition(const QString& name, const QString& sql, const QString& extra) const {
  QString text = QStringLiteral("[INFORMACOES]\r\nTipo=F\r\nNomeRel=%1\r\nNome=Vendas do período\r\n"
                                "[DATASETS]\r\nCount=1\r\n[DATASET001]\r\nName=Vendas\r\nExecuted=1\r\n"
                                "NR_VLR.DisplayFormat=#,##0.00\r\nNM_CLI.DisplayFormat=0.00\r\n")
                     .arg(name);
  write("Reports/" + name + ".zqd", (text + statementKeys(sql) + extra).toUtf8());
}

QString ProgramFolder::statementKeys(const QString& sql) {
  // Pieces of at most 1,023 bytes, as the launcher stores statements.
  const QByteArray hex = QByteArray::fromStdString(pk::codepage::utf8ToCp1252(sql.toStdString())).toHex().toUpper();
  QString text;
  for (int k = 0, off = 0; off < hex.size(); ++k, off += 2046)
    text += (k == 0 ? QStringLiteral("SQL=") : QStringLiteral("SQL%1=").arg(k)) + QString::fromLatin1(hex.mid(off, 2046)) + "\r\n";
  return text;
}

QString ProgramFolder::installProgram() const {
  QString target = dir_.path() + "/printjob";
  QFile::remove(target);
  QFile::copy(QStringLiteral(PK_DIST_DIR "/printjob"), target);
  QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
  return target;
}

}  // namespace printjob::testing
