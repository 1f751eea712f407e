// The message window: rows of typed messages, the error count, the finished state, closing only by
// its button and the listing it copies or saves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>

#include "FrmAguarda.h"

namespace taxslip::test {

TEST(Aguarda, MessagesFillRowsAndStopFinishes) {
  TFrmAguarda w;
  w.show();
  w.Adicionar("NFS-e", "Configuração", "Configurando NFS-e...", tmSucesso, false);
  w.Adicionar("NFSe", "Erro", "Primeiro erro", tmErro, false);
  w.Adicionar("NFSe", "Erro", "", tmErro, false);  // no row, still an error
  EXPECT_EQ(w.Rotulo()->text(), QStringLiteral("Erros (2)"));
  EXPECT_EQ(w.Grade()->rowCount(), 2);
  EXPECT_EQ(w.Botao()->text(), QStringLiteral("&Cancelar"));
  // A long message wraps into several rows; only the first carries place, field and kind.
  const QString longa = QString(QStringLiteral("palavra ")).repeated(60) + QStringLiteral("\nfim");
  w.Adicionar("NFS-e", "Retorno Webservice", longa, tmSucesso, true);
  ASSERT_GT(w.Grade()->rowCount(), 4);
  EXPECT_EQ(w.Grade()->item(2, 1)->text(), "NFS-e");
  EXPECT_EQ(w.Grade()->item(3, 1), nullptr);
  EXPECT_EQ(w.Grade()->item(w.Grade()->rowCount() - 1, 3)->text(), "fim");
  EXPECT_TRUE(w.Terminado());
  EXPECT_EQ(w.Botao()->text(), QStringLiteral("&Fechar"));
  // Only the button closes it.
  QCloseEvent e;
  QApplication::sendEvent(&w, &e);
  EXPECT_FALSE(e.isAccepted());
  EXPECT_TRUE(w.isVisible());
  w.Botao()->click();
  EXPECT_FALSE(w.isVisible());
}

TEST(Aguarda, ListingWithHeaderHyphensAndKindLetters) {
  TFrmAguarda vazia;
  const QStringList l0 = vazia.Listagem();
  ASSERT_EQ(l0.size(), 3);
  EXPECT_EQ(l0[0], QStringLiteral("# | Local                          | Título/Campo                   | Mensagem"));
  EXPECT_EQ(l0[1], QString(170, QLatin1Char('-')));
  EXPECT_EQ(l0[2], QStringLiteral("    ") + QString(30, ' ') + " | " + QString(30, ' ') + " | ");

  TFrmAguarda w;
  w.Adicionar("NFSe", "Erro", "Falhou", tmErro, false);
  w.Adicionar("Certificado Digital", "Validade", "Faltam 3 dias para o certificado digital expirar.", tmAviso, false);
  w.Adicionar("NFS-e", "Retorno Webservice", "NFS-e emitida com sucesso.", tmSucesso, true);
  const QStringList l = w.Listagem();
  ASSERT_EQ(l.size(), 5);
  EXPECT_EQ(l[2], QStringLiteral("E | NFSe                           | Erro                           | Falhou"));
  EXPECT_TRUE(l[3].startsWith(QStringLiteral("A | Certificado Digital ")));
  EXPECT_TRUE(l[4].startsWith(QStringLiteral("S | NFS-e ")));

  QTemporaryDir dir;
  EXPECT_EQ(TFrmAguarda::NomeComExtensao("x.txt"), "x.txt");
  EXPECT_EQ(TFrmAguarda::NomeComExtensao("x.TXT"), "x.TXT.txt");
  EXPECT_EQ(TFrmAguarda::NomeComExtensao("x.xml"), "x.xml.txt");
  w.SalvarListagem(dir.filePath("criticas"));
  QFile f(dir.filePath("criticas.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("E | NFSe"));
}

}  // namespace taxslip::test
