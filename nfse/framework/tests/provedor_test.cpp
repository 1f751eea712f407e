// The provider base, its templates and routines, the own-layout base and the provider manager.
#include <gtest/gtest.h>

#include "fixture.h"
#include "nfse/gerenciador_provedor.h"

#include <set>
#include <tuple>

using namespace nfse;
using namespace nfsetest;

namespace {

// An adapter that only exposes the base's routines.
struct Rotinas : TFiscalNFSeProviderTeste {
  using TFiscalNFSeProviderTeste::TFiscalNFSeProviderTeste;
  TConfigMsgDados& Msg() { return FConfigMsgDados; }
};

using ProvedorTest = ComponenteFixture;

// An adapter whose situation reader takes the platform's verdict as it stands: "1" received, "E" a
// refusal with the platform's message, any other text (or none) a failure the reader says nothing of.
struct Veredito : TFiscalNFSeProviderTeste {
  using TFiscalNFSeProviderTeste::TFiscalNFSeProviderTeste;
  void LerRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override {
    TFiscalNFSeProviderTeste::LerRetornoConsultaSituacao(R);
    if (R.Situacao == "E") AdicionarErro(R, "E7", "Lote recusado");
    R.Sucesso = R.Situacao == "1";
  }
};

}  // namespace

TEST_F(ProvedorTest, DefaultsAndEndpointsOfANewAdapter) {
  Municipio(kMunicipio);
  ASSERT_TRUE(nfse.Provider());
  auto& p = *nfse.Provider();
  const auto& g = p.ConfigGeral();
  EXPECT_EQ(g.NumMaxRpsGerar, 1);
  EXPECT_EQ(g.NumMinRpsEnviar, 1);
  EXPECT_EQ(g.NumMaxRpsEnviar, 3);  // the adapter's own value wins over the base default
  EXPECT_EQ(g.Identificador, "Id");
  EXPECT_EQ(g.QuebradeLinha, ";");
  EXPECT_EQ(g.Layout, loProprio);
  EXPECT_EQ(g.CodIBGE, "3550308");
  EXPECT_TRUE(g.Autenticacao.RequerCertificado);
  EXPECT_EQ(p.ConfigMsgDados().CancelarNFSe.InfElemento, "InfPedidoCancelamento");
  EXPECT_EQ(p.ConfigMsgDados().LoteRpsSincrono.DocElemento, "EnviarLoteRpsSincronoEnvio");
  EXPECT_EQ(p.ConfigSchemas().CancelarNFSe, "nfse.xsd");
  EXPECT_FALSE(p.ConfigAssinar().LoteRps);
  // Operations without a key of their own use the reception endpoint; the link comes from the platform.
  EXPECT_EQ(p.ConfigWebServices().Producao.CancelarNFSe, server.BaseUrl() + "/ws");
  EXPECT_EQ(p.ConfigWebServices().Producao.LinkURL, "https://nota.example/%NumeroNFSe%");
  EXPECT_EQ(nfse.Configuracoes().Geral().Layout, loProprio);
  EXPECT_EQ(p.GetSchemaPath(), dir + "/schemas/Agili/1.00/");
}

TEST_F(ProvedorTest, MissingUrlIsAConnectionError) {
  nfse.Configuracoes().WebServices().Ambiente = fiscal::taProducao;
  Municipio(kMunicipioSemUrl);
  NovaNota("1");
  // The message names the environment the operation runs in, also when it changed after the
  // municipality (and so the adapter) was chosen.
  for (auto [ambiente, texto] : {std::pair{fiscal::taHomologacao, "Homologação"},
                                 std::pair{fiscal::taProducao, "Produção"}}) {
    nfse.Configuracoes().WebServices().Ambiente = ambiente;
    status.clear();
    nfse.Emitir("5", meLoteAssincrono, false);
    const auto& R = nfse.WebService().Emite;
    ASSERT_EQ(R.Erros.Count(), 1);
    EXPECT_EQ(R.Erros[0].Codigo, "X999");
    EXPECT_EQ(R.Erros[0].Descricao, std::string("Erro de Conexão: Não informado a URL de ") + texto +
                                        ", favor entrar em contato com a Prefeitura ou Provedor.");
    EXPECT_FALSE(R.Sucesso);
    EXPECT_EQ(nfse.Status(), stNFSeIdle);
    EXPECT_EQ(status, (std::vector{stNFSeRecepcao, stNFSeEnvioWebService, stNFSeIdle}));
  }
  EXPECT_TRUE(server.Requests().empty());
}

// A failed operation always says why: where the reader gave no message the template adds one; a
// success or a failure with the platform's own message stays as the reader left it.
TEST_F(ProvedorTest, AFailureAlwaysSaysWhy) {
  TFiscalNFSeProviderManager::RegistrarClasse("Agili", &CriarProvedor<Veredito>);
  Municipio(kMunicipio);
  const auto& R = nfse.WebService().ConsultaSituacao;
  const struct {
    std::string resposta;
    bool sucesso;
    std::vector<std::string> codigos;
  } casos[] = {
      {"<Situacao>1</Situacao>", true, {}},
      {"<Situacao>E</Situacao>", false, {"E7"}},
      {"<Situacao>3</Situacao>", false, {"X999"}},
      {"<Desconhecido/>", false, {"X999"}},
  };
  for (const auto& c : casos) {
    server.SetDefaultReply(Resposta(Soap("ConsultarSituacao", c.resposta)));
    nfse.ConsultarSituacao("P1");
    std::vector<std::string> codigos;
    for (const auto& e : R.Erros) codigos.push_back(e.Codigo);
    EXPECT_EQ(codigos, c.codigos) << c.resposta;
    EXPECT_EQ(R.Sucesso, c.sucesso) << c.resposta;
  }
  EXPECT_EQ(R.Erros[0].Descricao, "Erro ao ler o retorno do WebService: o retorno não confirma a operação nem informa o motivo.");
  EXPECT_EQ(nfse.Status(), stNFSeIdle);
}

TEST_F(ProvedorTest, OwnLayoutEmissionLimits) {
  Municipio(kMunicipio);
  struct Caso {
    int notas;
    TmodoEnvio modo;
    int minimo;
    std::vector<std::pair<std::string, std::string>> erros;
  };
  const std::vector<Caso> casos = {
      {0, meLoteAssincrono, 1,
       {{"X002", "Nenhum RPS adicionado ao componente."},
        {"X005", "Conjunto de RPS transmitidos (mínimo de 1 RPS). Quantidade atual: 0"}}},
      {0, meUnitario, 1, {{"X002", "Nenhum RPS adicionado ao componente."}}},
      {4, meLoteAssincrono, 1,
       {{"X003", "Conjunto de RPS transmitidos (máximo de 3 RPS) excedido. Quantidade atual: 4"}}},
      {2, meUnitario, 1,
       {{"X003", "Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2"}}},
      {1, meUnitario, 2, {}},  // no minimum in unit mode: the batch is built (and sent)
      {1, meLoteAssincrono, 2,
       {{"X005", "Conjunto de RPS transmitidos (mínimo de 2 RPS). Quantidade atual: 1"}}},
  };
  for (const auto& c : casos) {
    // A reception's protocol, or the NFS-e a unit emission brings.
    server.SetDefaultReply(Resposta(c.modo == meUnitario
                                        ? Soap("Gerar", "<Nfse><NumeroNfse>5</NumeroNfse><NumeroRps>1</NumeroRps></Nfse>")
                                        : Soap("Recepcionar", "<Protocolo>P1</Protocolo>")));
    nfse.NotasFiscais().Clear();
    for (int i = 0; i < c.notas; ++i) NovaNota(std::to_string(i + 1));
    Adaptador().ConfigGeral().NumMinRpsEnviar = c.minimo;
    server.ClearRequests();
    nfse.Emitir("1", c.modo, false);
    const auto& R = nfse.WebService().Emite;
    std::vector<std::pair<std::string, std::string>> erros;
    for (const auto& e : R.Erros) erros.emplace_back(e.Codigo, e.Descricao);
    EXPECT_EQ(erros, c.erros) << c.notas << " notas, modo " << c.modo;
    EXPECT_EQ(server.Requests().empty(), !c.erros.empty());
    EXPECT_EQ(nfse.Status(), stNFSeIdle);
  }
}

TEST_F(ProvedorTest, BatchMessageAndPrefixes) {
  Municipio(kMunicipio);
  auto& msg = Adaptador().ConfigMsgDados();
  msg.Prefixo = "ns1";
  msg.PrefixoTS = "tc";
  msg.XmlRps.xmlns = "urn:tipos";
  NovaNota("7", "Ana & Filhos");
  NovaNota("8");
  nfse.GerarLote("9/A");
  const auto& G = nfse.WebService().Gerar;
  ASSERT_EQ(G.Erros.Count(), 0);
  EXPECT_EQ(G.ArquivoEnvio,
            "<ns1:EnviarLoteRpsEnvio xmlns:ns1=\"urn:teste\" xmlns:tc=\"urn:tipos\"><ns1:LoteRps Id=\"Lote_9/A\">"
            "<ns1:NumeroLote>9/A</ns1:NumeroLote><ns1:ListaRps>"
            "<tc:Rps><InfRps Id=\"R7\"><Numero>7</Numero><Serie>A</Serie><Tomador>Ana &amp; Filhos</Tomador></InfRps>"
            "</tc:Rps><tc:Rps><InfRps Id=\"R8\"><Numero>8</Numero><Serie>A</Serie><Tomador>Cliente</Tomador>"
            "</InfRps></tc:Rps></ns1:ListaRps></ns1:LoteRps></ns1:EnviarLoteRpsEnvio>");
  // The batch is saved (never sent) under a plain file name.
  EXPECT_EQ(G.NomeArq, dir + "/docs/9A-env-lot.xml");
  EXPECT_EQ(fiscal::testkit::ReadFile(G.NomeArq), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + G.ArquivoEnvio);
  EXPECT_TRUE(server.Requests().empty());

  // Same namespace for the RPS and the batch: one declaration, the RPS prefix still used.
  msg.Prefixo.clear();
  msg.XmlRps.xmlns = msg.LoteRps.xmlns;
  nfse.NotasFiscais().Clear();
  NovaNota("1");
  nfse.GerarLote("2");
  EXPECT_EQ(G.ArquivoEnvio.rfind("<EnviarLoteRpsEnvio xmlns=\"urn:teste\"><LoteRps Id=\"Lote_2\"><NumeroLote>2"
                                 "</NumeroLote><ListaRps><tc:Rps>", 0), 0u) << G.ArquivoEnvio;
}

TEST_F(ProvedorTest, SigningFailureIsCodedAndEndsIdle) {
  Municipio(kMunicipio);
  NovaNota("1");
  Adaptador().Assinatura().Rps = true;  // no certificate is configured
  status.clear();
  nfse.Emitir("1", meLoteAssincrono, false);
  const auto& R = nfse.WebService().Emite;
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X801");
  EXPECT_EQ(R.Erros[0].Descricao.rfind("Erro ao Assinar: ", 0), 0u);
  EXPECT_EQ(status, (std::vector{stNFSeRecepcao, stNFSeIdle}));

  // The same for a message signed by the template step (the batch itself).
  Adaptador().Assinatura().Rps = false;
  Adaptador().Assinatura().LoteRps = true;
  nfse.Emitir("1", meLoteAssincrono, false);
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X801");
  EXPECT_EQ(nfse.Status(), stNFSeIdle);
  EXPECT_TRUE(server.Requests().empty());

  // In unit mode the batch flag does not apply: nothing is signed, the message is sent.
  server.SetDefaultReply(Resposta(Soap("Gerar", "<Nfse><NumeroNfse>5</NumeroNfse><NumeroRps>1</NumeroRps></Nfse>")));
  nfse.Emitir("1", meUnitario, false);
  EXPECT_EQ(R.Erros.Count(), 0);
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(ProvedorTest, SchemaValidationAndUnofferedServices) {
  Municipio(kMunicipio);
  auto& p = Adaptador();
  p.ConfigSchemas().Validar = true;
  p.ConfigSchemas().CancelarNFSe = "***";
  TInfCancelamento inf;
  inf.NumeroNFSe = "10";
  inf.CodCancelamento = "1";
  inf.MotCancelamento = "m";
  nfse.CancelarNFSe(inf);
  const auto& C = nfse.WebService().CancelaNFSe;
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X001");
  EXPECT_EQ(C.Erros[0].Descricao, "Serviço não implementado pelo Provedor.");

  // A missing schema file is a validation error, not a crash.
  p.ConfigSchemas().CancelarNFSe = "nao-existe.xsd";
  nfse.CancelarNFSe(inf);
  ASSERT_GE(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X800");
  EXPECT_EQ(C.Erros[0].Descricao.rfind("Erro de Validação: ", 0), 0u);
  EXPECT_TRUE(server.Requests().empty());

  // Query kinds the own-layout base cannot dispatch, and steps the platform does not offer.
  TInfConsultaNFSe q;
  q.tpConsulta = tcPorCodigoVerificacao;
  nfse.ConsultarNFSeGenerico(q);
  ASSERT_EQ(nfse.WebService().ConsultaNFSe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().ConsultaNFSe.Erros[0].Codigo, "X001");
  try {
    nfse.GerarToken();
    FAIL() << "sem exceção";
  } catch (const fiscal::EFiscalDFeException& e) {
    EXPECT_STREQ(e.what(), "Serviço não implementado para este provedor.");
  }
  EXPECT_EQ(nfse.Status(), stNFSeIdle);
}

TEST_F(ProvedorTest, SubstitutionKeepsTheErrorsOfItsCancellation) {
  Municipio(kMunicipio);
  server.SetDefaultReply(Resposta(Soap("Substituir", "<ok/>")));
  auto& R = nfse.WebService().SubstituiNFSe;
  // The embedded cancellation lacks its motive: its error is the substitution's, and nothing is sent.
  NovaNota("3");
  status.clear();
  nfse.SubstituirNFSe("10", "", "1", "");
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X110");
  EXPECT_FALSE(R.Sucesso);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(status, (std::vector{stNFSeSubstituicao, stNFSeIdle}));

  nfse.SubstituirNFSe("10", "", "1", "Erro de\r\ndigitação");
  ASSERT_EQ(R.Erros.Count(), 0);
  EXPECT_TRUE(R.Sucesso);
  EXPECT_EQ(R.PedCanc, "<Pedido Id=\"Canc_112223330001811234510\"><Numero>10</Numero><Motivo>Erro de;digitacao</Motivo></Pedido>");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_NE(server.Requests()[0].body.find("<Substituicao Id=\"Sub_3\"><Rps><InfRps Id=\"R3\">"), std::string::npos);

  // Two entries: "X003" and no request.
  NovaNota("4");
  nfse.SubstituirNFSe("10", "", "1", "m");
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Descricao, "Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2");
  EXPECT_EQ(server.Requests().size(), 1u);

  // The component's own checks come first, through the error routine.
  nfse.NotasFiscais().Clear();
  for (auto [num, cod, msg] : {std::tuple{"", "1", "Numero da NFS-e não informada"},
                               std::tuple{"10", "", "Código de Cancelamento não informado"},
                               std::tuple{"10", "1", "Nenhum RPS adicionado ao Lote"}}) {
    try {
      nfse.SubstituirNFSe(num, "", cod);
      FAIL() << msg;
    } catch (const fiscal::EFiscalDFeException& e) {
      EXPECT_STREQ(e.what(), msg);
    }
  }
}

// A platform without substitution says so in its profile: refused before the cancellation it would
// embed is built (here it would end in that cancellation's X110), nothing sent; the same adapter
// without the setting runs the substitution as before.
TEST_F(ProvedorTest, AProfileWithoutSubstitutionRefusesItUpFront) {
  Municipio(kMunicipio);
  server.SetDefaultReply(Resposta(Soap("Substituir", "<ok/>")));
  NovaNota("3");
  auto& R = nfse.WebService().SubstituiNFSe;
  auto substituir = [&](bool semSubstituicao) {
    TPerfil<TProvedorTesteBase> perfil = PerfilTeste();
    perfil.SemSubstituicao = semSubstituicao;
    TProvedorDeclarado<TProvedorTesteBase> p(&nfse, perfil);
    p.AjustarPadroes();
    R.Clear();
    R.InfCancelamento->NumeroNFSe = "10";
    R.InfCancelamento->CodCancelamento = "1";
    status.clear();
    p.SubstituiNFSe();
  };
  try {
    substituir(true);
    FAIL() << "sem exceção";
  } catch (const fiscal::EFiscalDFeException& e) {
    EXPECT_STREQ(e.what(), "Serviço não implementado para este provedor.");
  }
  EXPECT_EQ(R.Erros.Count(), 0);
  EXPECT_EQ(nfse.Status(), stNFSeIdle);
  EXPECT_TRUE(server.Requests().empty());

  substituir(false);
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X110");
  EXPECT_EQ(status, (std::vector{stNFSeSubstituicao, stNFSeIdle}));
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ProvedorTest, MessageRoutines) {
  Municipio(kMunicipio);
  Rotinas r(&nfse);
  r.AjustarPadroes();
  struct Caso {
    std::string doc, esperado;
  };
  for (const auto& c : std::vector<Caso>{{"11.222.333/0001-81", "<p:Cnpj>11222333000181</p:Cnpj>"},
                                         {"123.456.789-09", "<p:Cpf>12345678909</p:Cpf>"},
                                         {"", ""},
                                         {"a1b2c3", "<p:Cpf>123</p:Cpf>"}})
    EXPECT_EQ(r.MontarTagCpfCnpj(c.doc, "p:"), c.esperado);
  EXPECT_EQ(r.MontarTagInscMunicipal("12.345-6", ""), "<InscricaoMunicipal>12.345-6</InscricaoMunicipal>");
  EXPECT_EQ(r.MontarTagInscMunicipal("", ""), "");
  EXPECT_EQ(r.ObterUrlServico(tmGerarLote), "");
  EXPECT_EQ(r.MontarCabecalho(""), "<cabecalho versao=\"\" xmlns=\"urn:teste\"><versaoDados></versaoDados></cabecalho>");
  r.Msg().XmlRps.xmlns.clear();
  EXPECT_EQ(r.MontarCabecalho(""), "<cabecalho versao=\"\" xmlns=\"\"><versaoDados></versaoDados></cabecalho>");
  EXPECT_EQ(r.AtributoIdLote("7"), " Id=\"Lote_7\"");
  EXPECT_EQ(r.AtributoIdCancelamento("1", "2", "3"), " Id=\"Canc_123\"");

  // The RPS root becomes a batch element; the closing tag follows the new name.
  r.Msg().PrefixoTS = "tc";
  EXPECT_EQ(r.AjustarTagRps("<ns2:Rps xmlns:ns2=\"urn:a\" a=\"1\"><ns2:InfRps/></ns2:Rps>"),
            "<tc:Rps><ns2:InfRps/></tc:Rps>");
  r.Msg().PrefixoTS.clear();
  EXPECT_EQ(r.AjustarTagRps("<Rps xmlns=\"urn:a\"><InfRps/></Rps>"), "<Rps><InfRps/></Rps>");

  EXPECT_EQ(TrocarQuebraLinhaTexto("um\r\ndois", ";"), "um;dois");
  EXPECT_EQ(TrocarQuebraLinhaTexto("um\r\ndois\rtres\n", ""), "umdoistres");
  EXPECT_EQ(TrocarQuebraLinhaTexto(" \r\n", ""), " \r\n");
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  EXPECT_EQ(ConverterParaUTF8Texto(decl + "<a/>"), decl + "<a/>");
  EXPECT_EQ(ConverterParaUTF8Texto("<a>é</a>"), decl + "<a>é</a>");
  EXPECT_EQ(ConverterParaUTF8Texto("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>"), decl + "<a/>");
}

TEST_F(ProvedorTest, CodeConverters) {
  Municipio(kMunicipio);
  auto& p = *nfse.Provider();
  bool ok = false;
  EXPECT_EQ(p.StrToSimNao(ok, ""), snNao);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.SimNaoToStr(snNao), "2");
  // Codes of digits are read as numbers; a code the table lacks is no type, never the first row's.
  for (const auto& [codigo, tipo, lido] : std::vector<std::tuple<std::string, TTipoRPS, bool>>{
           {"1", trRPS, true}, {"02", trNFConjugada, true}, {"003", trCupom, true}, {"0", trNone, true},
           {"00", trNone, true}, {"9", trNone, false}, {"R", trNone, false}, {"", trNone, false},
           {"-1", trNone, false}, {"1a", trNone, false}}) {
    EXPECT_EQ(p.StrToTipoRPS(ok, codigo), tipo) << codigo;
    EXPECT_EQ(ok, lido) << codigo;
  }
  EXPECT_EQ(p.StrToSimNao(ok, "01"), snSim);
  EXPECT_EQ(p.StrToSimNao(ok, "x"), snNao);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "006"), retMicroempresarioEmpresaPP);
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "99"), retNenhum);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.StrToSituacaoLoteRps(ok, "03"), sLoteProcessadoErro);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.ResponsavelRetencaoToStr(rtPrestador), "");
  EXPECT_EQ(p.StrToResponsavelRetencao(ok, ""), rtNenhum);
  EXPECT_EQ(p.SituacaoLoteRpsToStr(sLoteEmProcessamento), "");
  EXPECT_EQ(p.StrToSituacaoTrib(ok, "TT"), tsTibutadaNoTomador);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.SituacaoTribToStr(tsFixo), "");
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(retOutros), "14");
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(retMicroempresarioIndividual), "5 - Microempresário Individual (MEI)");
  EXPECT_EQ(p.CondicaoPagToStr(cpCartaoDebito), "4");
  EXPECT_EQ(p.CondicaoPagToStr(cpPIX), "");
  EXPECT_EQ(p.NaturezaOperacaoDescricao(no114), "104 - ISS devido para origem prestado outro Município");
  EXPECT_EQ(p.NaturezaOperacaoDescricao(no0), "");
  EXPECT_EQ(p.TributacaoDescricao(ttMEI), "M - Micro Empreendedor Individual(MEI)");
}

TEST(GerenciadorProvedorTest, TableOfPairs) {
  using M = TFiscalNFSeProviderManager;
  struct Caso {
    TnfseProvedor p;
    TVersaoNFSe v;
    std::string classe;
  };
  for (const auto& c : std::vector<Caso>{{proTinus, ve101, "Tinus"},
                                         {proTinus, ve100, "Tinus"},
                                         {proTinus, ve102, "Tinus102"},
                                         {proTinus, ve200, ""},
                                         {proGinfes, ve204, "Ginfes"},
                                         {proActcon, ve100, ""},
                                         {proActcon, ve202, "Actcon202"},
                                         {proInfisc, ve203, "Infisc203"},
                                         {proSistemas4R, ve100, "4R200"},
                                         {proPadraoNacional, ve204, "PadraoNacional"},
                                         {proNenhum, ve100, ""},
                                         {static_cast<TnfseProvedor>(999), ve100, ""}})
    EXPECT_EQ(M::NomeClasse(c.p, c.v), c.classe) << c.p << "/" << c.v;

  // Every provider of the enumeration but proNenhum has at least one class; no pair appears twice.
  std::set<std::pair<int, int>> pares;
  std::set<int> provedores;
  for (const auto& l : M::Tabela()) {
    provedores.insert(l.Provedor);
    EXPECT_TRUE(pares.insert({l.Provedor, l.QualquerVersao ? -1 : l.Versao}).second) << l.Classe;
  }
  EXPECT_EQ(provedores.size(), static_cast<size_t>(kProvedorCount - 1));
  EXPECT_EQ(M::Tabela().size(), 164u);
}

TEST_F(ProvedorTest, ManagerCreatesRegisteredClassesOnly) {
  using M = TFiscalNFSeProviderManager;
  M::RegistrarClasse("Tinus", &CriarProvedor<TFiscalNFSeProviderTeste>);
  auto a = M::GetProvider(nfse, proTinus, ve101);
  auto b = M::GetProvider(nfse, proTinus, ve100);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_NE(a.get(), b.get());  // nothing is cached
  EXPECT_FALSE(M::GetProvider(nfse, proTinus, ve200));
  EXPECT_FALSE(M::GetProvider(nfse, proTinus, ve102));  // Tinus102 is not built here
  M::RemoverClasse("Tinus");
  EXPECT_FALSE(M::GetProvider(nfse, proTinus, ve101));

  try {
    TFiscalNFSeProviderTeste semDono(nullptr);
    FAIL();
  } catch (const fiscal::EFiscalDFeException& e) {
    EXPECT_STREQ(e.what(), "Componente FiscalNFSe não informado");
  }

  // proNenhum leaves the current adapter in place; an unknown pair leaves none.
  Municipio(kMunicipio);
  auto atual = nfse.Provider();
  nfse.SetProvedor(proNenhum, ve100);
  EXPECT_EQ(nfse.Provider(), atual);
  nfse.SetProvedor(proTinus, ve200);
  EXPECT_FALSE(nfse.Provider());
  try {
    nfse.Emitir("1");
    FAIL();
  } catch (const EFiscalNFSeException& e) {
    EXPECT_STREQ(e.what(), "Nenhum provedor selecionado");
  }
}

TEST(GerenciadorProvedorTest, AdapterLibrariesRegisterThemselves) {
  // The test program links an adapter library that nothing else refers to.
  EXPECT_TRUE(TFiscalNFSeProviderManager::ClasseRegistrada("Thema"));
  EXPECT_FALSE(TFiscalNFSeProviderManager::ClasseRegistrada("Ginfes"));
}

TEST_F(ProvedorTest, CodeTablesAreDataOfTheAdapter) {
  Municipio(kMunicipio);
  auto& p = Adaptador();
  bool ok;
  EXPECT_EQ(p.SimNaoToStr(snNao), "2");
  EXPECT_EQ(p.StrToSimNao(ok, ""), snNao);
  EXPECT_EQ(p.ResponsavelRetencaoToStr(rtIntermediario), "2");
  // A platform with other codes replaces a table; the converters follow.
  p.Codigos.SimNao.Linhas = {{snSim, "S"}, {snNao, "N"}};
  EXPECT_EQ(p.SimNaoToStr(snSim), "S");
  EXPECT_EQ(p.StrToSimNao(ok, "n"), snNao);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.StrToSimNao(ok, "x"), snNao);  // a code of no row: the value of none, never the first row's
  EXPECT_FALSE(ok);
  // The description column is the text the platform shows; without a row, the provider's own.
  p.Codigos.SituacaoLoteRps.Descricoes = {{sLoteImportado, "Arquivo Importado"}};
  EXPECT_EQ(p.SituacaoLoteRpsToDescr(sLoteImportado), "Arquivo Importado");
  EXPECT_EQ(p.SituacaoLoteRpsToDescr(sLoteProcessadoErro), "Lote Processado com Erro");
}
