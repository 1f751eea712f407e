// "Imprimir" prints through the program's own DANFSe, set up from the program folder.
#include <gtest/gtest.h>

#include "Impressao.h"
#include "nfse/danfse.h"

using namespace taxslip;

TEST(Impressao, TheProgramsOwnDanfseIsSetUpFromTheProgramFolder) {
  TConfigDANFSe cd;
  cd.ArquivoModelo = QStringLiteral("/opt/pk/Reports/DANFSEPadrao.fr3");
  cd.PathPDF = QStringLiteral("/opt/pk/DANFSe/");
  cd.LogoPrefeitura = QStringLiteral("/opt/pk/logo_prefeitura.png");
  cd.LogoPrestador = QStringLiteral("/opt/pk/logo.png");
  cd.Prefeitura = QStringLiteral("Prefeitura Municipal de Campinas");
  cd.ImprimeCanhoto = true;
  auto d = CriarDANFSe(cd);
  auto* fr = dynamic_cast<nfse::TFiscalNFSeDANFSeFR*>(d.get());
  ASSERT_NE(fr, nullptr) << "printing must not fall back to the platform's link";
  EXPECT_EQ(fr->FastFile, cd.ArquivoModelo.toStdString());
  EXPECT_EQ(fr->PathPDF, cd.PathPDF.toStdString());
  EXPECT_EQ(fr->Logo, cd.LogoPrefeitura.toStdString());
  EXPECT_EQ(fr->Prestador.Logo, cd.LogoPrestador.toStdString());
  EXPECT_EQ(fr->Prefeitura, cd.Prefeitura.toStdString());
  EXPECT_TRUE(fr->ImprimeCanhoto);
  EXPECT_FALSE(fr->MostraPreview);  // "Imprimir" writes the PDF and opens it

  // A maker registered by a deployment replaces the program's own.
  RegistrarDANFSe([](const TConfigDANFSe&) { return std::unique_ptr<nfse::TFiscalNFSeDANFSeClass>(); });
  EXPECT_EQ(CriarDANFSe(cd), nullptr);
  RegistrarDANFSe(nullptr);
  EXPECT_NE(CriarDANFSe(cd), nullptr);
}
