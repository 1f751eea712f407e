// WebISS: the rate as each version writes it, the reply clean-up, and the versions without a class
// on the three platforms of mixed layouts built here.
#include <gtest/gtest.h>

#include "fiscal/text.h"
#include "nfse/kit/testkit.h"
#include "nfse/gerenciador_provedor.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class WebISSTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
  }
  void Versao(const std::string& versao) {
    Municipio("WebISS", versao);
    Provedor().ConfigSchemas().Validar = false;
  }
  std::string Aliquota(const TNotaFixture& f) {
    nfse.NotasFiscais().Clear();
    std::string xml, alertas;
    EXPECT_TRUE(Provedor().GerarXml(NovaNota(f).NFSe(), xml, alertas));
    return fiscal::ExtractElement(xml, "Aliquota");
  }
};

// 1.00: a fraction (5 % and 0.05 both as 0.05), always written; 2.02: the percentage, required only
// from Simples Nacional optants.
TEST_F(WebISSTest, RateAsEachVersionWritesIt) {
  Versao("1.00");
  EXPECT_DOUBLE_EQ(std::stod(Aliquota({.Aliquota = 5})), 0.05);
  EXPECT_DOUBLE_EQ(std::stod(Aliquota({.Aliquota = 0.05})), 0.05);
  const std::string zero = Aliquota({.Aliquota = 0});
  ASSERT_FALSE(zero.empty());
  EXPECT_DOUBLE_EQ(std::stod(zero), 0);

  Versao("2.02");
  EXPECT_DOUBLE_EQ(std::stod(Aliquota({.Aliquota = 5})), 5);
  EXPECT_EQ(Aliquota({.Aliquota = 0}), "");
  const std::string optante = Aliquota({.OptanteSimplesNacional = snSim, .Aliquota = 0});
  ASSERT_FALSE(optante.empty());
  EXPECT_DOUBLE_EQ(std::stod(optante), 0);
}

// Entities are decoded before the line-break step, so a "<br>" the platform escaped becomes ";";
// tabs and line breaks inside a text vanish.
TEST_F(WebISSTest, ReplyTextsLoseTheirLineBreaks) {
  Versao("1.00");
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><EnviarLoteRpsResposta xmlns=\"http://www.abrasf.org.br/nfse\">"
      "<ListaMensagemRetorno><MensagemRetorno><Codigo>E9</Codigo><Mensagem>Linha um<br>Linha\tdois\ntr&amp;es"
      "</Mensagem></MensagemRetorno></ListaMensagemRetorno></EnviarLoteRpsResposta>";
  server.SetDefaultReply(Resposta(Soap11("<RecepcionarLoteRpsResponse xmlns=\"http://tempuri.org/\">"
                                         "<RecepcionarLoteRpsResult>" +
                                         fiscal::XmlEscape(doc) + "</RecepcionarLoteRpsResult></RecepcionarLoteRpsResponse>")));
  NovaNota();
  nfse.Emitir("1", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Descricao, "Linha um;Linhadoistr&es");
}

TEST_F(WebISSTest, VersionsWithoutAClassGetNoProvider) {
  const struct {
    std::string plataforma, versao;
  } casos[] = {{"WebISS", "2.03"}, {"WebISS", "2.04"}, {"Betha", "2.03"}, {"Betha", "1.01"}, {"Pronim", "2.04"},
               {"Pronim", "1.01"}};
  for (const auto& c : casos) {
    Municipio(c.plataforma, c.versao);
    EXPECT_FALSE(nfse.Provider()) << c.plataforma << " " << c.versao;
  }
}

}  // namespace
