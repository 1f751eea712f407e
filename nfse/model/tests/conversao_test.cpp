#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "nfse/conversao.h"

using namespace nfse;

TEST(Enumeracoes, OrdinalsAreFixed) {
  EXPECT_EQ(0, tmRecepcionar);
  EXPECT_EQ(8, tmCancelarNFSe);
  EXPECT_EQ(12, tmSubstituirNFSe);
  EXPECT_EQ(18, tmEnviarEvento);
  EXPECT_EQ(24, tmConsultarNFSePorChave);
  EXPECT_EQ(0, ve100);
  EXPECT_EQ(4, ve200);
  EXPECT_EQ(8, ve204);
  EXPECT_EQ(1, no1);
  EXPECT_EQ(16, no17);
  EXPECT_EQ(18, no50);
  EXPECT_EQ(100, no991);
  EXPECT_EQ(101, noNenhum);
  EXPECT_EQ(17, stNFSeConsultarLinkNFSe);
  EXPECT_EQ(23, retExigibSuspensaAdm);
  EXPECT_EQ(26, matsZPE);
  EXPECT_EQ(16, teNenhum);
}

TEST(Enumeracoes, PlatformNamesBothWays) {
  EXPECT_EQ("proWebISS", ProvedorToIdent(proWebISS));
  EXPECT_EQ("fintelISS", ProvedorToNome(profintelISS));
  EXPECT_EQ("PadraoNacional", ProvedorToNome(proPadraoNacional));
  EXPECT_EQ(proISSSJP, IdentToProvedor("PROISSSJP"));
  EXPECT_FALSE(IdentToProvedor("proNaoExiste").has_value());
  EXPECT_EQ("", ProvedorToIdent(TnfseProvedor(kProvedorCount)));
  // Every value has the name of its entry in the list, and every name maps back to its own value.
  int n = 0;
#define NOME_DA_LISTA(nome)                           \
  EXPECT_EQ(#nome, ProvedorToNome(pro##nome));        \
  EXPECT_EQ(pro##nome, IdentToProvedor("pro" #nome)); \
  ++n;
  NFSE_PROVEDORES(NOME_DA_LISTA)
#undef NOME_DA_LISTA
  EXPECT_EQ(n, kProvedorCount);
}

TEST(Conversao, TextToValue) {
  struct Caso {
    const char* nome;
    int valor;
    bool ok;
    int esperado;
    bool okEsperado;
  };
  bool ok = true;
  const Caso casos[] = {
      {"StatusRPS 3", StrToStatusRPS(ok, "3"), ok, srNormal, false},
      {"StatusRPS 2", StrToStatusRPS(ok, "2"), ok, srCancelado, true},
      {"Operacao b", StrToOperacao(ok, "b"), ok, toComDeducaoMateriais, true},
      {"Operacao J", StrToOperacao(ok, "J"), ok, toIntermediacao, true},
      {"MovTempBens 00", StrToMovTempBens(ok, "00"), ok, mtDesconhecido, false},
      {"MovTempBens 3", StrToMovTempBens(ok, "3"), ok, mtVincDeclExport, true},
      {"Natureza 17", StrToNaturezaOperacao(ok, "17"), ok, no17, true},
      {"Natureza 16", StrToNaturezaOperacao(ok, "16"), ok, no0, false},
      {"Natureza 991", StrToNaturezaOperacao(ok, "991"), ok, no991, true},
      {"Versao 2.02", TextoToVersaoNFSe(ok, "2.02"), ok, ve202, true},
      {"Versao 2.2", TextoToVersaoNFSe(ok, "2.2"), ok, ve100, false},
      {"Versao padded", TextoToVersaoNFSe(ok, " 2.02"), ok, ve100, false},
      {"RegRec empty", StrToRegRec(ok, ""), ok, regNenhum, true},
      {"RegRec 12", StrToRegRec(ok, "12"), ok, regMEI, true},
      {"FrmRec 01", StrToFrmRec(ok, "01"), ok, frmRetidoNaFonte, true},
      {"FrmRec 9", StrToFrmRec(ok, "9"), ok, frmNenhum, false},
      {"Imunidade empty", StrTotpImunidade(ok, ""), ok, timNenhum, true},
      {"Imunidade 0", StrTotpImunidade(ok, "0"), ok, timImunidade, true},
      {"Susp empty", StrTotpSusp(ok, ""), ok, tsNenhum, true},
      {"RetPisCofins empty", StrTotpRetPisCofins(ok, ""), ok, trpcNenhum, true},
      {"RetPisCofins 9", StrTotpRetPisCofins(ok, "9"), ok, trpcRetido, false},
      {"StatusRPS empty", StrToStatusRPS(ok, ""), ok, srNormal, false},
      {"Retorno pdf", StrTotpRetorno(ok, "pdf"), ok, trPDF, true},
      {"Evento E105102", StrTotpEvento(ok, "E105102"), ok, teCancelamentoSubstituicao, true},
      {"Evento empty", StrTotpEvento(ok, ""), ok, teCancelamento, false},
      {"mecAFComexT 26", StrTomecAFComexT(ok, "26"), ok, matsZPE, true},
      {"mecAFComexT 6", StrTomecAFComexT(ok, "6"), ok, matsDesconhecido, false},
      {"categ 1", StrTocateg(ok, "1"), ok, cLocacao, true},
      {"categ 0", StrTocateg(ok, "0"), ok, cLocacao, false},
      {"categVeic 10", StrTocategVeic(ok, "10"), ok, cvVeiculoIsento, true},
      {"DedRed 99", StrTotpDedRed(ok, "99"), ok, drOutrasDeducoes, true},
      {"cMotivo 99", StrTocMotivo(ok, "99"), ok, cmOutros, true},
      {"CST 09", StrToCST(ok, "09"), ok, cst09, true},
      {"TipoLancamento c", StrToTipoLancamento(ok, "c"), ok, tlCancelado, true},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(c.esperado, c.valor) << c.nome;
    EXPECT_EQ(c.okEsperado, c.ok) << c.nome;
  }
}

TEST(Conversao, ValueToText) {
  const std::pair<std::string, std::string> casos[] = {
      {StatusRPSToStr(srCancelado), "2"},
      {NaturezaOperacaoToStr(noNenhum), ""},
      {NaturezaOperacaoToStr(no0), "0"},
      {NaturezaOperacaoToStr(no17), "17"},
      {NaturezaOperacaoToStr(no991), "991"},
      {tpEventoToStr(teNenhum), ""},
      {tpEventoToStr(teDesbloqueioPorOficio), "e305103"},
      {tpEventoToDesc(teCancelamentoDeferido), "Cancelamento de NFS-e Deferido por Análise Fiscal"},
      {tpEventoToDesc(teNenhum), ""},
      {VersaoNFSeToTexto(ve204), "2.04"},
      {RegRecToStr(regNenhum), ""},
      {FrmRecToStr(frmFixoMensal), "07"},
      {TipoEmissaoToStr(teContigenciaNFSe), "C"},
      {EmpreitadaGlobalToStr(EgOutros), "2"},
      {CanhotoToStr(tcRodape), "2"},
      {mecAFComexPToStr(mapsPROEXFinanc), "08"},
      {categVeicToStr(cvAutomovel), "01"},
      {objetoToStr(oCondutos), "6"},
      {tpImunidadeToStr(timNenhum), ""},
      {tpImunidadeToStr(timFonogramas), "5"},
      {tpRetPisCofinsToStr(trpcNenhum), ""},
      {ParamMunicToStr(pmHistoricoAliquota), "HistoricoAliquota"},
      {NaoNIFToStr(tnnNaoExigencia), "2"},
      {UnidadeToStr(tuQuilo), "7"},
      {TipoConsultaToStr(tcPorChave), "7"},
  };
  for (const auto& [got, want] : casos) EXPECT_EQ(want, got);
}

TEST(Conversao, ProvedorPorNome) {
  EXPECT_EQ(proBetha, ProvedorPorNome("betha"));
  EXPECT_EQ(profintelISS, ProvedorPorNome("FINTELISS"));
  EXPECT_EQ(proPadraoNacional, ProvedorPorNome("PadraoNacional"));
  EXPECT_EQ(proNenhum, ProvedorPorNome(""));
  EXPECT_EQ(proNenhum, ProvedorPorNome("Nenhum Conhecido"));
  EXPECT_EQ(proNenhum, ProvedorPorNome(" Betha"));
}

TEST(Conversao, CountryCodes) {
  EXPECT_EQ("BR", CodigoPaisToSigla(1058));
  EXPECT_EQ("ZZ", CodigoPaisToSigla(1));
  EXPECT_EQ("BG", CodigoPaisToSigla(1112));
  EXPECT_EQ("MX", CodigoPaisToSigla(4936));
  EXPECT_EQ("ZM", CodigoPaisToSigla(8907));
  EXPECT_EQ(1058, SiglaToCodigoPais("BR"));
  EXPECT_EQ(0, SiglaToCodigoPais("br"));
  EXPECT_EQ(2496, SiglaToCodigoPais("US"));
}

TEST(Conversao, DescricaoServicoTabela) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("nfse_tab_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    std::ofstream f(dir / "TabServicos.txt", std::ios::binary);
    f << "0107\r\n"                                 // holds the code but nothing else: keep looking
      << "0107  Suporte t\xE9""cnico em inform\xE1tica\r\n"  // Windows-1252 text
      << "1401 Lubrificacao 0107\r\n";
  }
  EXPECT_EQ("Suporte técnico em informática", DescricaoServicoTabela("0107", dir.string()));
  EXPECT_EQ("Lubrificacao 0107", DescricaoServicoTabela("1401", dir.string()));
  EXPECT_EQ("", DescricaoServicoTabela("9999", dir.string()));
  EXPECT_EQ("", DescricaoServicoTabela("", dir.string()));
  EXPECT_EQ("", DescricaoServicoTabela("0107", (dir / "nada").string()));
  fs::remove_all(dir);
}
