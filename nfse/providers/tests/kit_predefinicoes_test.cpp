// The named presets of the ABRASF adapters: the published schema of each version and operation rows
// made from a model.
#include "nfse/kit/predefinicoes.h"

#include <gtest/gtest.h>

#include "fiscal/exception.h"

using namespace nfse;

namespace {

TEST(KitPredefinicoes, PublishedSchemaOfEachVersion) {
  // ABRASF changed its file names from 2.03 on; the build ships them under these names.
  EXPECT_EQ(XsdPublicado("2.01"), "nfse_v2_01.xsd");
  EXPECT_EQ(XsdPublicado("2.02"), "nfse_v2_02.xsd");
  EXPECT_EQ(XsdPublicado("2.03"), "nfse_v2-03.xsd");
  EXPECT_EQ(XsdPublicado("2.04"), "nfse_v2-04.xsd");
  for (const char* sem : {"2.00", "1.00", "", "2.05"})
    EXPECT_THROW(XsdPublicado(sem), fiscal::EFiscalDFeException) << sem;

  const TPerfilABRASFv2 p = PerfilPublicado("2.03");
  EXPECT_EQ(p.Xsd, "nfse_v2-03.xsd");
  EXPECT_EQ(p.VersaoDados, "2.03");
  EXPECT_EQ(p.VersaoAtrib, "2.03");
  EXPECT_EQ(p.Cabecalho, TFormaCabecalho::Recalculado);
  EXPECT_FALSE(p.GerarPrestadorLoteRps.has_value());
  EXPECT_FALSE(p.ConsultaPorFaixaPreencherNumNfseFinal.has_value());
  EXPECT_EQ(PerfilPublicado("2.04").GerarPrestadorLoteRps, true);
  EXPECT_EQ(PerfilPublicado("2.04").ConsultaPorFaixaPreencherNumNfseFinal, true);
  EXPECT_EQ(PerfilPublicado("2.01", TFormaCabecalho::Herdado).Cabecalho, TFormaCabecalho::Herdado);
}

TEST(KitPredefinicoes, OperationRowsFromAModel) {
  const auto ops = OperacoesDoModelo({{tmGerar, "GerarNfse", "GerarNfseResposta"},
                                      {tmCancelarNFSe, "Cancela{RAIZ}", "CancelarNfseResposta"}},
                                     {"ws:{NOME}/{NOME}Request", "{NOME}", {"{NOME}Result", "outputXML", "{RAIZ}"}});
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].Metodo, tmGerar);
  EXPECT_EQ(ops[0].Elemento, "ws:GerarNfse/GerarNfseRequest");
  EXPECT_EQ(ops[0].Acao, "GerarNfse");
  EXPECT_EQ(ops[0].Respostas, (TListaTextos{"GerarNfseResult", "outputXML", "GerarNfseResposta"}));
  // A name holding a placeholder's text is put in as it stands, never replaced again.
  EXPECT_EQ(ops[1].Metodo, tmCancelarNFSe);
  EXPECT_EQ(ops[1].Elemento, "ws:Cancela{RAIZ}/Cancela{RAIZ}Request");
  EXPECT_EQ(ops[1].Respostas.back(), "CancelarNfseResposta");
  // The name with its first letter in lower case, as some platforms name their operations.
  const auto minuscula = OperacoesDoModelo({{tmGerar, "GerarNfse", "R"}}, {"ws:{nome}", "urn:{nome}", {"{nome}Return"}});
  EXPECT_EQ(minuscula[0].Elemento, "ws:gerarNfse");
  EXPECT_EQ(minuscula[0].Acao, "urn:gerarNfse");
  EXPECT_EQ(minuscula[0].Respostas, (TListaTextos{"gerarNfseReturn"}));
  // The request's root named after the reply's; a second text not ending so is kept as it stands.
  const auto envio = OperacoesDoModelo({{tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
                                        {tmGerar, "GerarNfse", "RespostaGerar"}},
                                       {"ns:{ENVIO}", "", {}});
  EXPECT_EQ(envio[0].Elemento, "ns:EnviarLoteRpsEnvio");
  EXPECT_EQ(envio[1].Elemento, "ns:RespostaGerar");
  // An empty model part stays empty (no action, no element).
  const auto sem = OperacoesDoModelo({{tmGerar, "GerarNfse", "R"}}, {"", "", {}});
  EXPECT_TRUE(sem[0].Elemento.empty());
  EXPECT_TRUE(sem[0].Acao.empty());
  EXPECT_TRUE(sem[0].Respostas.empty());
}

TEST(KitPredefinicoes, RowsAdjustedToAPlatform) {
  const auto linhas = LinhasAjustadas(OperacoesABRASFv1(),
                                      {{tmConsultarNFSePorRps, "ConsultarNfseRps", "R1"}, {tmGerar, "GerarNfse", "R2"}},
                                      {tmConsultarSituacao, tmSubstituirNFSe});
  std::vector<std::string> nomes;
  for (const auto& l : linhas) nomes.push_back(std::string(l.Nome) + ":" + l.Raiz);
  // Replaced in place, the new method last, the one left out gone (one the rows lack is no error).
  EXPECT_EQ(nomes, (std::vector<std::string>{"RecepcionarLoteRps:EnviarLoteRpsResposta",
                                             "ConsultarLoteRps:ConsultarLoteRpsResposta", "ConsultarNfseRps:R1",
                                             "ConsultarNfse:ConsultarNfseResposta",
                                             "CancelarNfse:CancelarNfseResposta", "GerarNfse:R2"}));
}

}  // namespace
