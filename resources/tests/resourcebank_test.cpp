#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "pk/resourcebank.h"

namespace {

// Renders a picture and tells whether anything was drawn.
bool drawsSomething(std::string_view svg, int size) {
  QSvgRenderer renderer(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  if (!renderer.isValid()) return false;
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  painter.end();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return true;
  return false;
}

}  // namespace

TEST(ResourceBank, PicbankServesTheImagesTheWindowsAskFor) {
  pk::ResourceBank bank(std::string(PK_DIST_DIR) + "/picbank.so");
  ASSERT_TRUE(bank.loaded());
  struct Case {
    const char* name;
    pk::ResourceKind kind;
  } cases[] = {
      {"ICO16_TFRMBASE", pk::ResourceKind::Icon},   {"ICO32_TFRMBASE", pk::ResourceKind::Icon},
      {"BTN_SAIR_32", pk::ResourceKind::Icon},      {"BMP_BUTTONS_BAR", pk::ResourceKind::Bitmap},
      {"BMP_EFECT_BAR", pk::ResourceKind::Bitmap},  {"BMP_EFECT_BAR_R", pk::ResourceKind::Bitmap},
      {"BMP_BLUE_BAR", pk::ResourceKind::Bitmap},   {"BMP_EFECT_BAR_END", pk::ResourceKind::Bitmap},
      {"BMP_BARRA_TOP", pk::ResourceKind::Bitmap},  {"BMP_RODAPE", pk::ResourceKind::Bitmap},
      {"BTN_SAIR_24", pk::ResourceKind::Png},       {"BTN_CONFIRMAR_24", pk::ResourceKind::Png},
      {"BTN_NOVO", pk::ResourceKind::Png},          {"BTN_ALTERAR", pk::ResourceKind::Png},
      {"BTN_EXCLUIR", pk::ResourceKind::Png},       {"BTN_IMPRIMIR", pk::ResourceKind::Png},
      {"BTN_BUSCAR", pk::ResourceKind::Png},        {"BTN_ANTERIOR", pk::ResourceKind::Png},
  };
  for (const auto& c : cases) {
    auto r = bank.find(c.name);
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->kind, c.kind) << c.name;
    EXPECT_TRUE(drawsSomething(r->svg, 24)) << c.name;
  }
  EXPECT_TRUE(bank.find("ico16_tfrmbase"));  // names are found without regard to case
  EXPECT_FALSE(bank.find("ICO32_Clientes"));  // an icon of the other library
}

TEST(ResourceBank, GlyphbankServesModuleAndActionIcons) {
  pk::ResourceBank bank(std::string(PK_DIST_DIR) + "/glyphbank.so");
  ASSERT_TRUE(bank.loaded());
  for (const char* name :
       {"ICO16_deskframe", "ICO16_Search", "ICO16_custbook", "ICO16_brandbook", "ICO16_signerbook",
        "ICO16_jobcards", "ICO16_Recebimentos", "ICO16_Reports", "ICO16_custseek", "ICO16_goodseek",
        "ICO32_Clientes", "ICO32_OrdensServico", "ICO32_Reports", "ICO32_Recebimentos", "ICO24_Diagnostico",
        "ICO24_Aprovado", "ICO24_NaoAprovado", "ICO24_AguardandoPeca", "ICO24_RMA", "ICO24_Concluido",
        "ICO24_Entregar", "ICO24_EstornarEntrega", "ICO24_NFSe"}) {
    auto r = bank.find(name);
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(r->kind, pk::ResourceKind::Icon) << name;
    EXPECT_TRUE(drawsSomething(r->svg, 16)) << name;
  }
  EXPECT_FALSE(bank.find("ICO16_unknown"));  // a missing icon: the caller falls back
  EXPECT_FALSE(bank.find(""));
}

TEST(ResourceBank, AMissingLibraryFailsEveryLookUp) {
  pk::ResourceBank bank("/no/such/picbank.so");
  EXPECT_FALSE(bank.loaded());
  EXPECT_FALSE(bank.find("ICO16_TFRMBASE"));
}
