// What every declared adapter gets from the kit: the provider manager's version gating and the
// missing-URL error of the environment the operation runs in, raised before any body is built, and the
// profile's way of putting each RPS into the batch.
#include "nfse/kit/declaracao.h"

#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

using Declaracao = AdaptadorFixture;

TEST_F(Declaracao, VersionGating) {
  const struct {
    std::string plataforma, versao;
    bool provedor;
  } casos[] = {
      // One class for every version.
      {"SH3", "2.00", true}, {"SH3", "2.04", true}, {"SH3", "1.00", true},
      // A class per version, none for the others.
      {"Saatri", "2.01", true}, {"Saatri", "2.03", true}, {"Saatri", "2.02", false}, {"Saatri", "1.00", false},
  };
  for (const auto& c : casos) {
    Municipio(c.plataforma, c.versao);
    EXPECT_EQ(nfse.Provider() != nullptr, c.provedor) << c.plataforma << " " << c.versao;
  }
}

TEST_F(Declaracao, MissingUrlNamesTheEnvironmentAndSendsNothing) {
  Certificado();
  for (bool producao : {false, true}) {
    Municipio("SH3", "2.00", {}, {}, producao);
    Provedor().ConfigSchemas().Validar = false;
    auto& ws = Provedor().ConfigWebServices();
    (producao ? ws.Producao : ws.Homologacao).RecepcionarSincrono.clear();
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("1", meLoteSincrono, false);
    const auto& E = nfse.WebService().Emite;
    ASSERT_EQ(E.Erros.Count(), 1);
    EXPECT_EQ(E.Erros[0].Codigo, "X999");
    EXPECT_EQ(E.Erros[0].Descricao, std::string("Erro de Conexão: Não informado a URL de ") +
                                        (producao ? "Produção" : "Homologação") +
                                        ", favor entrar em contato com a Prefeitura ou Provedor.");
    EXPECT_FALSE(E.Sucesso);
  }
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Declaracao, EachRpsGoesIntoTheBatchAsTheProfileSays) {
  const std::string rps = "<ns2:NOTA xmlns:ns2=\"urn:a\" Id=\"1\"><ns2:Numero>7</ns2:Numero></ns2:NOTA>";
  const struct {
    std::optional<std::string> elemento;
    std::string esperado;
  } casos[] = {
      {std::nullopt, "<Rps><ns2:Numero>7</ns2:Numero></Rps>"},  // the layout's way: the root renamed
      {"", rps},                                                // as written
      {"NOTA", "<NOTA><ns2:Numero>7</ns2:Numero></NOTA>"},      // a plain element of that name
      {"Outro", rps},                                           // no such element: as written
  };
  for (const auto& c : casos) {
    TPerfilProprio perfil;
    perfil.ElementoRps = c.elemento;
    TProvedorDeclarado<TFiscalNFSeProviderProprio> provedor(&nfse, perfil);
    EXPECT_EQ(provedor.AjustarTagRps(rps), c.esperado) << c.elemento.value_or("(unset)");
  }
}

}  // namespace

// Own layouts whose codes differ from the ABRASF ones declare them as code tables: each reads, writes
// back and describes a batch situation or a yes/no as its platform does.
TEST_F(Declaracao, OwnLayoutCodeTables) {
  struct Situacao {
    const char* plataforma;
    const char* codigo;
    TSituacaoLoteRps valor;
    const char* volta;
    const char* descricao;
  };
  for (const Situacao& c : {
           Situacao{"Conam", "2", sLoteEmProcessamento, "2", "Em Processamento"},
           Situacao{"Conam", "9", sLoteNaoProcessado, "1", "Aguardando Processamento"},
           Situacao{"Equiplano", "4", sLoteProcessadoAviso, "4", "Lote Processado com Aviso"},
           Situacao{"Equiplano", "1", sLoteNaoProcessado, "1", "Lote Não Processado"},
           Situacao{"ISSSaoPaulo", "FALSE", sLoteProcessadoErro, "false", "Lote Processado com Erro"},
           Situacao{"ISSSaoPaulo", "", sLoteProcessadoSucesso, "true", "Lote Processado com Sucesso"},
       }) {
    Municipio(c.plataforma, "1.00");
    ASSERT_TRUE(nfse.Provider()) << c.plataforma;
    bool ok = false;
    EXPECT_EQ(Provedor().StrToSituacaoLoteRps(ok, c.codigo), c.valor) << c.plataforma << " " << c.codigo;
    EXPECT_EQ(Provedor().SituacaoLoteRpsToStr(c.valor), c.volta) << c.plataforma << " " << c.codigo;
    EXPECT_EQ(Provedor().SituacaoLoteRpsToDescr(c.valor), c.descricao) << c.plataforma << " " << c.codigo;
  }
  for (const char* versao : {"1.00", "1.01"}) {
    Municipio("Infisc", versao);
    ASSERT_TRUE(nfse.Provider()) << versao;
    struct SimNao {
      const char* codigo;
      TnfseSimNao valor;
    };
    for (const SimNao& c : {SimNao{"s", snSim}, SimNao{"N", snNao}, SimNao{"1", snNao}}) {
      bool ok = false;
      EXPECT_EQ(Provedor().StrToSimNao(ok, c.codigo), c.valor) << versao << " " << c.codigo;
    }
    EXPECT_EQ(Provedor().SimNaoToStr(snSim), "S");
    EXPECT_EQ(Provedor().SimNaoToStr(snNao), "N");
  }
}
