// Asten: the issuer's key (Token) where the platform's messages carry it: after the identification in
// a batch of several RPS, not in the unit emission's own parts, and in the services-taken query only
// before its provider filter.
#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class AstenTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    Municipio("Asten", "2.02");
    server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  }
  static size_t Contar(const std::string& texto, const std::string& trecho) {
    size_t n = 0;
    for (size_t p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
  }
};

const std::string kToken = "<Token>aut&quot;&#39;&amp;2</Token>";

TEST_F(AstenTest, BatchCarriesTheKeyOnceBeforeItsCount) {
  for (const char* rps : {"1", "2", "3"}) NovaNota({.NumeroRps = rps});
  nfse.Emitir("42", meLoteSincrono, false);
  const std::string& msg = nfse.WebService().Emite.ArquivoEnvio;
  const std::string lote = "</InscricaoMunicipal>" + kToken + "<QuantidadeRps>3</QuantidadeRps><ListaRps>";
  EXPECT_NE(msg.find(lote), std::string::npos) << msg.substr(0, 400);
  // Besides it, the writer's Token in each RPS's provider group.
  EXPECT_EQ(Contar(msg, "<Token>"), 4u);
}

TEST_F(AstenTest, UnitEmissionAddsNoKeyOfItsOwn) {
  NovaNota();
  nfse.Emitir("42", meUnitario, false);
  const std::string& msg = nfse.WebService().Emite.ArquivoEnvio;
  ASSERT_EQ(msg.rfind("<GerarNfseEnvio", 0), 0u) << msg.substr(0, 200);
  EXPECT_EQ(Contar(msg, "<Token>"), 1u);  // the RPS's own
}

TEST_F(AstenTest, ServicesTakenQueryKeyOnlyBeforeTheProviderFilter) {
  nfse.ConsultarNFSeServicoTomadoPorPrestador("99888777000166", "555");
  const std::string comFiltro = nfse.WebService().ConsultaNFSe.ArquivoEnvio;
  EXPECT_NE(comFiltro.find("<Consulente><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345678"
                           "</InscricaoMunicipal></Consulente>"),
            std::string::npos)
      << comFiltro;
  EXPECT_NE(comFiltro.find(kToken + "<Prestador><CpfCnpj><Cnpj>99888777000166</Cnpj>"), std::string::npos) << comFiltro;
  EXPECT_EQ(Contar(comFiltro, "<Token>"), 1u);

  nfse.ConsultarNFSeServicoTomadoPorNumero("901");
  EXPECT_EQ(Contar(nfse.WebService().ConsultaNFSe.ArquivoEnvio, "<Token>"), 0u);
}

}  // namespace
