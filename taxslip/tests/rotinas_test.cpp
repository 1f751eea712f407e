// Small routines: folders by date, the error log, the XML folder and file names, the document key,
// the text of a reply's errors and alerts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Retorno.h"
#include "Rotinas.h"
#include "pk/codepage.h"

namespace taxslip::test {

TEST(Rotinas, FoldersByDateAndTrailingSeparator) {
  EXPECT_EQ(GetDatePath(false, QDateTime(QDate(2024, 3, 5), QTime(10, 0))), "2024/03/");
  EXPECT_EQ(GetDatePath(true, QDateTime(QDate(2024, 3, 5), QTime(10, 0))), "2024/03/05/");
  EXPECT_EQ(GetDatePath(false, QDateTime(QDate(2023, 12, 31), QTime())), "2023/12/");
  EXPECT_EQ(FixDir("/srv/xml"), "/srv/xml/");
  EXPECT_EQ(FixDir("/srv/xml/"), "/srv/xml/");
  EXPECT_EQ(FixDir(""), "");
}

TEST(Rotinas, ErrorLogBlocksAreAppendedInTheAnsiCodePage) {
  QTemporaryDir dir;
  AddErrorLog(dir.path(), QStringLiteral("Falha ao conectar\nsegunda linha"), QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
  AddErrorLog(dir.path(), QStringLiteral("Outra"), QDateTime(QDate(2024, 3, 6), QTime(9, 0)));
  QFile f(dir.filePath("erros.log"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.contains("Emiss\xe3o"));  // Windows-1252
  EXPECT_EQ(QString::fromStdString(pk::codepage::cp1252ToUtf8(bytes.toStdString())),
            QStringLiteral("##### Modulo: \"Emissão de NFSe\" - 05/03/2024 14:07 #####\r\n\r\nMensagem: \r\n\r\n"
                           "Falha ao conectar\r\nsegunda linha\r\n\r\n"
                           "##### Modulo: \"Emissão de NFSe\" - 06/03/2024 09:00 #####\r\n\r\nMensagem: \r\n\r\nOutra\r\n\r\n"));
  EXPECT_THROW(AddErrorLog(dir.filePath("nao/existe"), "x", QDateTime::currentDateTime()), std::runtime_error);
}

TEST(Rotinas, XmlFolderAndSavedFiles) {
  QTemporaryDir dir;
  const QString programa = dir.filePath("prog");
  EXPECT_EQ(DiretorioXml(dir.filePath("nao-existe"), programa), programa + "/XML/");
  EXPECT_EQ(DiretorioXml(QString(), programa), programa + "/XML/");
  EXPECT_EQ(DiretorioXml(dir.path(), programa), dir.path() + "/");
  SalvarXml(programa + "/XML/", "Emi", 120, "<envio/>", "<retorno/>", {}, QDate(2024, 3, 5));
  SalvarXml(programa + "/XML/", "  ", 7, "<a/>", "<b/>", {}, QDate(2024, 3, 5));
  QFile envio(programa + "/XML/2024/03/XMLEnvio/Emi_EnvCodNota_120.xml");
  ASSERT_TRUE(envio.open(QIODevice::ReadOnly));
  EXPECT_EQ(envio.readAll(), QByteArray("<envio/>\r\n"));
  EXPECT_TRUE(QFile::exists(programa + "/XML/2024/03/XmlRetorno/Emi_RetCodNota_120.xml"));
  EXPECT_TRUE(QFile::exists(programa + "/XML/2024/03/XMLEnvio/EnvCodNota_7.xml"));
  EXPECT_TRUE(QFile::exists(programa + "/XML/2024/03/XmlRetorno/RetCodNota_7.xml"));
}

TEST(Rotinas, CleaningAFolderKeepsItsSubfolders) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("sub");
  for (const char* n : {"a.pdf", "b.pdf", "sub/c.pdf"}) {
    QFile f(dir.filePath(n));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  LimparDirectory(dir.path());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"sub"});
  EXPECT_TRUE(QFile::exists(dir.filePath("sub/c.pdf")));
  LimparDirectory(dir.filePath("nova/pasta"));
  EXPECT_TRUE(QDir(dir.filePath("nova/pasta")).exists());
}

TEST(Rotinas, DocumentKey) {
  const QDateTime emissao(QDate(2024, 3, 26), QTime(10, 0));
  EXPECT_EQ(ChaveDocumento(35, emissao, "11222333000181", "1", 123, "0"),
            "35" "2403" "11222333000181" "56" "001" "000000123" "000000000");
  EXPECT_EQ(ChaveDocumento(41, emissao, "11222333000181", "", 7, ""),
            "41" "2403" "11222333000181" "56" "000" "000000007" "000000000");
  EXPECT_THROW(ChaveDocumento(35, emissao, "1", "A1", 1, "0"), std::invalid_argument);
}

TEST(Rotinas, ErrorsAndAlertsText) {
  nfse::TNFSeEventoCollection erros, alertas;
  EXPECT_EQ(TextoErrosAlertas(erros, alertas), QString());
  erros.Add("E1", "Falha", "Corrija");
  EXPECT_EQ(TextoErrosAlertas(erros, alertas), QStringLiteral("# Erros: \"Cód.\": E1; \"Desc.:\" Falha; \"Correção:\" Corrija."));
  alertas.Add("A9", "Aviso", "");
  EXPECT_EQ(TextoErrosAlertas(erros, alertas),
            QStringLiteral("# Erros: \"Cód.\": E1; \"Desc.:\" Falha; \"Correção:\" Corrija."
                           "# Alertas: \"Cód.\": A9; \"Desc.:\" Aviso; \"Correção:\" ."));
}

}  // namespace taxslip::test
