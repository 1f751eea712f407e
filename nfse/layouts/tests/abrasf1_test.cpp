// The ABRASF version 1 layout: the RPS writer, the reader and the provider base, against golden
// documents, the published schema and the loopback stand-in.
#include <gtest/gtest.h>

#include <functional>

#include "fixture.h"
#include "nfse/abrasf1/gravar_xml.h"
#include "nfse/abrasf1/ler_xml.h"

using namespace nfse;
using namespace layoutstest;

namespace {

const std::string kNs = kNameSpaceABRASFv1;

class ABRASFv1Test : public LayoutFixture {
 protected:
  void SetUp() override {
    LayoutFixture::SetUp();
    Municipio("Ginfes", "1.00");
  }
  TProvedorABRASFv1Teste& Adaptador() { return dynamic_cast<TProvedorABRASFv1Teste&>(*nfse.Provider()); }
  // The RPS of an invoice, written by the layout's writer alone.
  std::string Rps(TNFSe& n, std::vector<std::string>* alertas = nullptr) {
    TNFSeW_ABRASFv1 w(Adaptador(), n);
    w.Configurar();
    w.GerarXml();
    if (alertas) *alertas = w.ListaDeAlertas();
    return w.Document().Xml();
  }
  // The InfRps part of an invoice's RPS.
  std::string Inf(TNFSe& n) {
    std::string x = Rps(n);
    return x.substr(x.find("<InfRps"));
  }
  void LerNfse(const std::string& xml, TNFSe& n) {
    TtpXML tipo;
    std::string tratado;
    EXPECT_TRUE(nfse.Provider()->LerXML(xml, n, tipo, tratado));
    EXPECT_EQ(tipo, txmlNFSe);
  }
};

std::string CompNfse(const std::string& numero, const std::string& rps, const std::string& extra = {}) {
  return "<CompNfse><Nfse><InfNfse Id=\"N" + numero + "\"><Numero>" + numero +
         "</Numero><CodigoVerificacao>CV" + numero + "</CodigoVerificacao><DataEmissao>2024-05-13T12:31:00"
         "</DataEmissao><IdentificacaoRps><Numero>" + rps + "</Numero><Serie>A1</Serie><Tipo>1</Tipo>"
         "</IdentificacaoRps></InfNfse></Nfse>" + extra + "</CompNfse>";
}

}  // namespace

TEST_F(ABRASFv1Test, GoldenRpsAndBatchValidateAndReadBack) {
  // The published schema names the Id attribute "id" (an adapter's data) and spells the construction
  // group otherwise, so the invoice has none (the writer's tests cover it).
  Adaptador().ConfigGeral().Identificador = "id";
  auto& n1 = NovaNota(1);
  n1.NFSe().ConstrucaoCivil = TDadosConstrucaoCivil();
  auto& n2 = NovaNota(2).NFSe();
  n2.Tomador.RazaoSocial = "Outro Cliente";
  n2.ConstrucaoCivil = TDadosConstrucaoCivil();
  nfse.GerarLote("7");
  const auto& G = nfse.WebService().Gerar;
  ASSERT_EQ(G.Erros.Count(), 0) << G.Erros[0].Descricao;
  EXPECT_EQ(n1.Alertas(), "");
  EXPECT_EQ(fiscal::testkit::CompareGolden(n1.XmlRps, Golden("abrasf1-rps.xml")), "");
  EXPECT_EQ(fiscal::testkit::CompareGolden(G.ArquivoEnvio, Golden("abrasf1-lote.xml")), "");
  EXPECT_EQ(ErroDeSchema(G.ArquivoEnvio, "abrasf-v1/nfse.xsd"), "");

  TNFSe esperado;
  PreencherNota(esperado, 1);
  esperado.ConstrucaoCivil = TDadosConstrucaoCivil();
  TNFSe lida;
  TtpXML tipo;
  std::string tratado;
  ASSERT_TRUE(nfse.Provider()->LerXML(n1.XmlRps, lida, tipo, tratado));
  EXPECT_EQ(tipo, txmlRPS);
  EsperarIguais(esperado, lida, false);
  // Writing what was read gives the same document.
  EXPECT_EQ(Rps(lida), Rps(esperado));
}

TEST_F(ABRASFv1Test, WriterGroupsAndTheirConditions) {
  TNFSe n;
  PreencherNota(n);
  n.RegimeEspecialTributacao = retNenhum;
  n.Tomador = TDadosTomador();
  n.Intermediario = TDadosIntermediario();
  n.ConstrucaoCivil = TDadosConstrucaoCivil();
  n.Servico.Valores.ValorServicos = 0;
  n.Servico.Valores.ValorPis = 0;
  std::vector<std::string> alertas;
  const std::string x = Rps(n, &alertas);
  // Only the groups with their conditions met; never OutrasInformacoes, ValorTotalRecebido...
  for (const char* ausente : {"RegimeEspecialTributacao", "OutrasInformacoes", "InformacoesComplementares",
                              "ValorTotalRecebido", "ValorPis", "Tomador", "IntermediarioServico", "ConstrucaoCivil"})
    EXPECT_EQ(x.find(std::string("<") + ausente), std::string::npos) << ausente;
  EXPECT_NE(x.find("<ValorServicos>0.00</ValorServicos>"), std::string::npos);
  EXPECT_NE(x.find("<Status>1</Status><Servico>"), std::string::npos);

  // A missing issue date is an empty element and an alert; a rate of 10 is too long and still written.
  n.DataEmissao = 0;
  n.Servico.Valores.Aliquota = 10;
  Rps(n, &alertas);
  const std::string y = Rps(n, &alertas);
  EXPECT_NE(y.find("<DataEmissao></DataEmissao>"), std::string::npos);
  EXPECT_NE(y.find("<Aliquota>10.0000</Aliquota>"), std::string::npos);
  EXPECT_EQ(alertas, (std::vector<std::string>{
                         "TAG:%TAGNIVEL% ID:#4/DataEmissao(Data e Hora de Emissão) - Nenhum valor informado.",
                         "TAG:%TAGNIVEL% ID:#25/Aliquota(Alíquota) - Tamanho maior que o máximo permitido [10.0000]."}));

  struct Caso {
    const char* nome;
    std::function<void(TNFSe&)> ajuste;
    std::string contem, semEste;
  };
  const std::vector<Caso> casos = {
      {"abroad: no identification", [](TNFSe& t) { t.Tomador.Endereco.UF = "EX"; }, "<Tomador><RazaoSocial>",
       "<IdentificacaoTomador>"},
      {"municipality 9999999: the country",
       [](TNFSe& t) {
         t.Tomador.Endereco.CodigoMunicipio = "9999999";
         t.Tomador.Endereco.CodigoPais = 249;
       },
       "<CodigoMunicipio>9999999</CodigoMunicipio><Uf>SP</Uf><CodigoPais>0249</CodigoPais><Cep>", ""},
      {"complement alone is no taker",
       [](TNFSe& t) {
         t.Tomador = TDadosTomador();
         t.Tomador.Endereco.Complemento = "fundos";
       },
       "</Prestador><IntermediarioServico>", "<Tomador>"},
      {"e-mail alone",
       [](TNFSe& t) {
         t.Tomador = TDadosTomador();
         t.Tomador.Contato.Email = "a@b.c";
       },
       "<Tomador><Contato><Email>a@b.c</Email></Contato></Tomador>", "<Endereco>"},
      {"intermediary by name only",
       [](TNFSe& t) {
         t.Intermediario.Identificacao.CpfCnpj.clear();
         t.Intermediario.Identificacao.InscricaoMunicipal.clear();
       },
       "<IntermediarioServico><RazaoSocial>Intermediadora Ltda</RazaoSocial><CpfCnpj><Cpf></Cpf></CpfCnpj>"
       "</IntermediarioServico>",
       ""},
      {"two lines joined", [](TNFSe& t) { t.Servico.Discriminacao = "Linha 1\r\nLinha 2;fim"; },
       "<Discriminacao>Linha 1;Linha 2;fim</Discriminacao>", ""},
  };
  for (const auto& c : casos) {
    TNFSe t;
    PreencherNota(t);
    c.ajuste(t);
    const std::string xml = Rps(t, &alertas);
    EXPECT_NE(xml.find(c.contem), std::string::npos) << c.nome << "\n" << xml;
    if (!c.semEste.empty()) { EXPECT_EQ(xml.find(c.semEste), std::string::npos) << c.nome; }
  }
}

TEST_F(ABRASFv1Test, ItemCodeFormatsAndOccurrencesAsData) {
  for (auto [params, item] : {std::pair{"", "<ItemListaServico>01.05</ItemListaServico>"},
                              {"NaoFormatarItemServico:", "<ItemListaServico>0105</ItemListaServico>"},
                              {"FormatarItemServicoSemZeroEsquerda:", "<ItemListaServico>1.05</ItemListaServico>"},
                              {"NaoFormatarItemServicoSemZeroEsquerda:", "<ItemListaServico>105</ItemListaServico>"}}) {
    Adaptador().ConfigGeral().Params = TFiscalNFSeConfigParams();
    Adaptador().ConfigGeral().Params.SetAsString(params);
    TNFSe n;
    PreencherNota(n);
    n.Servico.ItemListaServico = "1.05";
    EXPECT_NE(Rps(n).find(item), std::string::npos) << params;
  }
  // A platform that writes the retained ISS after the net value, and the rate with two places, says so
  // as data of its provider.
  Adaptador().ConfigGeral().Params = TFiscalNFSeConfigParams();
  Adaptador().OcorrenciasEscrita.NrOcorrValorISSRetido_1 = -1;
  Adaptador().OcorrenciasEscrita.NrOcorrValorISSRetido_2 = 1;
  Adaptador().AjusteEscrita.FormatoAliq = fiscal::tcDe2;
  TNFSe n;
  PreencherNota(n);
  EXPECT_NE(Rps(n).find("<Aliquota>5.00</Aliquota><ValorLiquidoNfse>1173.58</ValorLiquidoNfse>"
                        "<ValorIssRetido>0.00</ValorIssRetido>"),
            std::string::npos);
}

TEST_F(ABRASFv1Test, BatchChecksSendNothing) {
  for (int i = 1; i <= 51; ++i) NovaNota(i);
  nfse.Emitir("3", meLoteAssincrono, false);
  const auto& R = nfse.WebService().Emite;
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X003");
  EXPECT_EQ(R.Erros[0].Descricao, "Conjunto de RPS transmitidos (máximo de 50 RPS) excedido. Quantidade atual: 51");
  EXPECT_FALSE(R.Sucesso);

  nfse.NotasFiscais().Clear();
  nfse.Emitir("3", meLoteAssincrono, false);
  ASSERT_EQ(R.Erros.Count(), 2);
  EXPECT_EQ(R.Erros[0].Codigo, "X002");
  EXPECT_EQ(R.Erros[1].Descricao, "Conjunto de RPS transmitidos (mínimo de 1 RPS). Quantidade atual: 0");

  NovaNota(1);
  nfse.Emitir("3", meLoteSincrono, false);
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X001");
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ABRASFv1Test, PrefixesOfTheBatch) {
  auto& msg = Adaptador().ConfigMsgDados();
  msg.Prefixo = "ns1";
  msg.PrefixoTS = "tc";
  NovaNota(1);
  nfse.GerarLote("9");
  const std::string& x = nfse.WebService().Gerar.ArquivoEnvio;
  EXPECT_EQ(x.rfind("<ns1:EnviarLoteRpsEnvio xmlns:ns1=\"" + kNs + "\"><ns1:LoteRps Id=\"Lote_9\"><tc:NumeroLote>9"
                    "</tc:NumeroLote><tc:Cnpj>11222333000181</tc:Cnpj><tc:InscricaoMunicipal>12345678"
                    "</tc:InscricaoMunicipal><tc:QuantidadeRps>1</tc:QuantidadeRps><tc:ListaRps><tc:Rps><InfRps",
                    0),
            0u)
      << x;
  EXPECT_NE(x.find("</tc:Rps></tc:ListaRps></ns1:LoteRps></ns1:EnviarLoteRpsEnvio>"), std::string::npos);
}

TEST_F(ABRASFv1Test, EmissionAgainstThePlatformValidatedAndRead) {
  auto& cfg = nfse.Configuracoes();
  cfg.Arquivos().PathSchemas = std::string(PK_SOURCE_DIR) + "/Schemas/NFSe/abrasf-v1";
  cfg.Geral().MontarPathSchema = false;
  Adaptador().ConfigGeral().Identificador = "id";  // the published schema's name of the Id attribute
  Adaptador().ConfigSchemas().Validar = true;
  NovaNota(1).NFSe().ConstrucaoCivil = TDadosConstrucaoCivil();  // see the golden test
  const std::string resposta = "<EnviarLoteRpsResposta xmlns=\"" + kNs + "\"><NumeroLote>4</NumeroLote>"
                               "<DataRecebimento>2024-05-13T12:31:05</DataRecebimento><Protocolo>PR-77</Protocolo>"
                               "</EnviarLoteRpsResposta>";
  server.SetDefaultReply(Resposta(resposta));
  nfse.Emitir("4", meLoteAssincrono, false);
  const auto& R = nfse.WebService().Emite;
  ASSERT_EQ(R.Erros.Count(), 0) << R.Erros[0].Descricao;
  EXPECT_TRUE(R.Sucesso);
  EXPECT_EQ(R.Protocolo, "PR-77");
  EXPECT_DOUBLE_EQ(R.Data, fiscal::EncodeDateTime(2024, 5, 13, 12, 31, 5));
  ASSERT_EQ(server.Requests().size(), 1u);
  const auto req = server.Requests()[0];
  EXPECT_EQ(req.Header("SOAPAction"), "\"urn:teste/RecepcionarLoteRps\"");  // SOAP 1.1: quoted
  EXPECT_NE(req.body.find("&lt;EnviarLoteRpsEnvio xmlns=&quot;" + kNs + "&quot;&gt;"), std::string::npos);
  EXPECT_NE(req.body.find("&lt;cabecalho versao=&quot;1.00&quot;"), std::string::npos);

  // Every message of the list, whatever its name; a code without text is a message all the same.
  server.SetDefaultReply(Resposta(
      "<EnviarLoteRpsResposta xmlns=\"" + kNs + "\"><ListaMensagemRetornoLote><MensagemRetorno><Codigo>E10</Codigo>"
      "<Mensagem>RPS já informado</Mensagem><Correcao>Use outro número</Correcao></MensagemRetorno><MensagemRetorno>"
      "<Codigo>E11</Codigo><Mensagem></Mensagem></MensagemRetorno><MensagemRetorno><Codigo>E12</Codigo><Mensagem>"
      "CNPJ inválido</Mensagem></MensagemRetorno></ListaMensagemRetornoLote></EnviarLoteRpsResposta>"));
  nfse.Emitir("4", meLoteAssincrono, false);
  ASSERT_EQ(R.Erros.Count(), 3);
  EXPECT_EQ(R.Erros[0].Codigo, "E10");
  EXPECT_EQ(R.Erros[0].Correcao, "Use outro número");
  EXPECT_EQ(R.Erros[1].Codigo, "E11");
  EXPECT_EQ(R.Erros[1].Descricao, "");
  EXPECT_EQ(R.Erros[2].Descricao, "CNPJ inválido");
  EXPECT_FALSE(R.Sucesso);

  // No error but no protocol either is no success, and the failure says why.
  server.SetDefaultReply(Resposta("<EnviarLoteRpsResposta xmlns=\"" + kNs + "\"/>"));
  nfse.Emitir("4", meLoteAssincrono, false);
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X999");
  EXPECT_EQ(R.Erros[0].Descricao, "Erro ao ler o retorno do WebService: o retorno não confirma a operação nem informa "
                                  "o motivo.");
  EXPECT_FALSE(R.Sucesso);

  // A reply that arrived but does not parse is a reading error: the connection worked.
  server.SetDefaultReply(Resposta("<EnviarLoteRpsResposta><Protocolo>1</Protocolo>"));
  nfse.Emitir("4", meLoteAssincrono, false);
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X999");
  EXPECT_EQ(R.Erros[0].Descricao.rfind("Erro ao ler o retorno do WebService: ", 0), 0u) << R.Erros[0].Descricao;
  EXPECT_FALSE(R.Sucesso);
}

TEST_F(ABRASFv1Test, QueriesAndCancellationReplies) {
  NovaNota(5);
  auto& ws = nfse.WebService();
  // Batch query: two invoices, each attached to its RPS (or a new entry) and summarised.
  server.SetDefaultReply(Resposta("<ConsultarLoteRpsResposta xmlns=\"" + kNs + "\"><ListaNfse>" + CompNfse("901", "5") +
                                  CompNfse("902", "0") + "</ListaNfse></ConsultarLoteRpsResposta>"));
  nfse.ConsultarLoteRps("PR-77");
  const auto& L = ws.ConsultaLoteRps;
  ASSERT_EQ(L.Erros.Count(), 0) << L.Erros[0].Descricao;
  EXPECT_TRUE(L.Sucesso);
  EXPECT_EQ(L.Situacao, "4");
  ASSERT_EQ(L.Resumos.Count(), 2);
  EXPECT_EQ(L.Resumos[1].NumeroNota, "902");
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(nfse.NotasFiscais().FindByRps("5")->NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais().FindByNFSe("902")->NFSe().CodigoVerificacao, "CV902");
  const std::string pedido = server.Requests().back().body;
  EXPECT_NE(pedido.find("&lt;ConsultarLoteRpsEnvio xmlns=&quot;" + kNs + "&quot;&gt;&lt;Prestador&gt;&lt;Cnpj&gt;"
                        "11222333000181&lt;/Cnpj&gt;&lt;InscricaoMunicipal&gt;12345678&lt;/InscricaoMunicipal&gt;"
                        "&lt;/Prestador&gt;&lt;Protocolo&gt;PR-77&lt;/Protocolo&gt;"),
            std::string::npos);

  server.SetDefaultReply(Resposta("<ConsultarLoteRpsResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E4"
                                  "</Codigo><Mensagem>Lote em processamento</Mensagem></MensagemRetorno>"
                                  "</ListaMensagemRetorno></ConsultarLoteRpsResposta>"));
  nfse.ConsultarLoteRps("PR-77");
  EXPECT_EQ(L.Situacao, "");  // an error of the query is no situation of the batch
  EXPECT_FALSE(L.Recusado);
  EXPECT_EQ(L.Erros.Count(), 1);
  EXPECT_EQ(L.Resumos.Count(), 0);

  // Situation query.
  server.SetDefaultReply(Resposta("<ConsultarSituacaoLoteRpsResposta><NumeroLote>4</NumeroLote><Situacao>4</Situacao>"
                                  "</ConsultarSituacaoLoteRpsResposta>"));
  nfse.ConsultarSituacao("PR-77");
  EXPECT_TRUE(ws.ConsultaSituacao.Sucesso);
  EXPECT_EQ(ws.ConsultaSituacao.DescSituacao, "Lote Processado com Sucesso");
  // The situation the reply states stands beside its messages; a reply that states none and lists
  // errors (the query's own: a batch not found, not processed yet) states none.
  const std::string mensagem = "<ListaMensagemRetorno><MensagemRetorno><Codigo>E4</Codigo><Mensagem>Lote aguardando"
                               "</Mensagem></MensagemRetorno></ListaMensagemRetorno>";
  for (const auto& [conteudo, situacao] :
       {std::pair<std::string, std::string>{"<Situacao>1</Situacao>" + mensagem, "1"},
        {"<Situacao>2</Situacao>" + mensagem, "2"},
        {mensagem, ""}}) {
    server.SetDefaultReply(Resposta("<ConsultarSituacaoLoteRpsResposta><NumeroLote>4</NumeroLote>" + conteudo +
                                    "</ConsultarSituacaoLoteRpsResposta>"));
    nfse.ConsultarSituacao("PR-77");
    EXPECT_EQ(ws.ConsultaSituacao.Situacao, situacao) << conteudo;
    EXPECT_EQ(ws.ConsultaSituacao.Erros.Count(), 1);
    EXPECT_FALSE(ws.ConsultaSituacao.Sucesso);
  }

  // An NFS-e query other than by number or period is refused before sending, its method set.
  const size_t antes = server.Requests().size();
  TInfConsultaNFSe faixa;
  faixa.tpConsulta = tcPorFaixa;
  nfse.ConsultarNFSeGenerico(faixa);
  EXPECT_EQ(ws.ConsultaNFSe.Metodo, tmConsultarNFSePorFaixa);
  ASSERT_EQ(ws.ConsultaNFSe.Erros.Count(), 1);
  EXPECT_EQ(ws.ConsultaNFSe.Erros[0].Codigo, "X001");
  EXPECT_EQ(server.Requests().size(), antes);

  // Cancellation: a confirmation that names no note (its request missing) confirms nothing; one that
  // names the note is taken with the confirmation's date.
  server.SetDefaultReply(Resposta("<CancelarNfseResposta><Cancelamento><Confirmacao><DataHoraCancelamento>"
                                  "2024-05-14T09:00:00</DataHoraCancelamento></Confirmacao></Cancelamento>"
                                  "</CancelarNfseResposta>"));
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.CodCancelamento = "1";
  nfse.CancelarNFSe(canc);
  const auto& C = ws.CancelaNFSe;
  EXPECT_FALSE(C.Sucesso);
  ASSERT_GT(C.Erros.Count(), 0);
  EXPECT_EQ(C.Erros[C.Erros.Count() - 1].Codigo, "X218");
  server.SetDefaultReply(Resposta("<CancelarNfseResposta><Cancelamento><Confirmacao><Pedido><InfPedidoCancelamento>"
                                  "<IdentificacaoNfse><Numero>901</Numero></IdentificacaoNfse></InfPedidoCancelamento>"
                                  "</Pedido><DataHoraCancelamento>2024-05-14T09:00:00</DataHoraCancelamento>"
                                  "</Confirmacao></Cancelamento></CancelarNfseResposta>"));
  nfse.CancelarNFSe(canc);
  auto pedidoDe = [&](const std::string& acao) {
    for (const auto& r : server.Requests())
      if (r.Header("SOAPAction") == "\"" + acao + "\"") return r.body;
    return std::string();
  };
  ASSERT_EQ(C.Erros.Count(), 0);
  EXPECT_TRUE(C.Sucesso);
  EXPECT_DOUBLE_EQ(C.RetCancelamento->DataHora, fiscal::EncodeDateTime(2024, 5, 14, 9, 0, 0));
  EXPECT_NE(pedidoDe("urn:teste/CancelarNfse").find(
                "&lt;InfPedidoCancelamento Id=&quot;Canc_1122233300018112345678901&quot;&gt;&lt;IdentificacaoNfse&gt;"
                "&lt;Numero&gt;901&lt;/Numero&gt;&lt;Cnpj&gt;11222333000181&lt;/Cnpj&gt;&lt;InscricaoMunicipal&gt;"
                "12345678&lt;/InscricaoMunicipal&gt;&lt;CodigoMunicipio&gt;3550308&lt;/CodigoMunicipio&gt;"
                "&lt;/IdentificacaoNfse&gt;&lt;CodigoCancelamento&gt;1&lt;/CodigoCancelamento&gt;"),
            std::string::npos);
  server.SetDefaultReply(Resposta("<CancelarNfseResposta><Cancelamento/></CancelarNfseResposta>"));
  nfse.CancelarNFSe(canc);
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X204");
  EXPECT_FALSE(C.Sucesso);
}

TEST_F(ABRASFv1Test, ReaderOfReturnedInvoices) {
  const std::string inf =
      "<InfNfse><Numero>33</Numero><CodigoVerificacao>AB12</CodigoVerificacao><DataEmissao>2024-05-13T12:31:00-03:00"
      "</DataEmissao><IdentificacaoRps><Numero>8</Numero><Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps>"
      "<LinkVisualizacaoNfse>https://nota.example/v?n=33&amp;amp;c=AB12</LinkVisualizacaoNfse>"
      "<Servico><Valores><ValorServicos>100.00</ValorServicos><ValorPis>0.65</ValorPis><ValorCofins>3.00"
      "</ValorCofins><IssRetido>1</IssRetido><ValorIss>5.00</ValorIss><Aliquota>0.05</Aliquota><ValorLiquidoNfse>1.00"
      "</ValorLiquidoNfse></Valores><ItemListaServico>1401</ItemListaServico><Discriminacao>Linha A;Linha B"
      "</Discriminacao><CodigoMunicipio>1234567</CodigoMunicipio></Servico><TomadorServico><IdentificacaoTomador>"
      "<CpfCnpj><Cnpj>1222333000181</Cnpj></CpfCnpj></IdentificacaoTomador><RazaoSocial>Ana &amp;amp; Filhos"
      "</RazaoSocial></TomadorServico></InfNfse>";
  const std::string cancelamento =
      "<NfseCancelamento><Confirmacao><Pedido><InfPedidoCancelamento><IdentificacaoNfse><Numero>33</Numero>"
      "</IdentificacaoNfse><CodigoCancelamento>2</CodigoCancelamento></InfPedidoCancelamento></Pedido>"
      "<DataHoraCancelamento>2024-05-20T08:00:00</DataHoraCancelamento></Confirmacao></NfseCancelamento>";
  for (const std::string& doc :
       {"<ns2:CompNfse xmlns:ns2=\"" + kNs + "\"><ns2:Nfse><ns2:" + inf.substr(1, inf.size() - 11) + "</ns2:InfNfse>"
        "</ns2:Nfse>" + cancelamento + "</ns2:CompNfse>",
        "<ConsultarNfseRpsResposta><tcCompNfse><Nfse>" + inf + "</Nfse>" + cancelamento + "</tcCompNfse>"
        "</ConsultarNfseRpsResposta>"}) {
    TNFSe n;
    LerNfse(doc, n);
    EXPECT_EQ(n.Numero, "33") << doc;
    EXPECT_EQ(n.CodigoVerificacao, "AB12");
    EXPECT_DOUBLE_EQ(n.DataEmissao, fiscal::EncodeDateTime(2024, 5, 13, 12, 31, 0));
    EXPECT_EQ(n.IdentificacaoRps.Numero, "8");
    EXPECT_EQ(n.Link, "https://nota.example/v?n=33&c=AB12");
    EXPECT_EQ(n.Servico.ItemListaServico, "14.01");
    EXPECT_FALSE(n.Servico.xItemListaServico.empty());
    EXPECT_EQ(n.Servico.Discriminacao, "Linha A\r\nLinha B");
    const auto& v = n.Servico.Valores;
    EXPECT_DOUBLE_EQ(v.ValorIssRetido, 5);
    EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 1);  // as the issued document states it
    EXPECT_DOUBLE_EQ(v.Aliquota, 5);
    EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "01222333000181");
    EXPECT_EQ(n.Tomador.RazaoSocial, "Ana & Filhos");
    EXPECT_EQ(n.Servico.MunicipioPrestacaoServico, "/");  // a code the parameters do not know
    EXPECT_EQ(n.SituacaoNfse, snCancelado);
    EXPECT_EQ(n.NfseCancelamento.Pedido.CodigoCancelamento, "2");
    EXPECT_DOUBLE_EQ(n.NfseCancelamento.DataHora, fiscal::EncodeDateTime(2024, 5, 20, 8, 0, 0));
  }
  // Without a link of its own, the one in the other information.
  TNFSe n;
  LerNfse("<Nfse><InfNfse><Numero>1</Numero><OutrasInformacoes>Consulte https://x.example/1 agora"
                    "</OutrasInformacoes></InfNfse></Nfse>", n);
  EXPECT_EQ(n.Link, "https://x.example/1");

  // An issued NFS-e's net value is the authority's, also where the values beside it would give
  // another; only a document without it has it worked out.
  const struct {
    std::string valores;
    double liquido;
  } liquidos[] = {
      {"<ValorServicos>500.00</ValorServicos><ValorPis>3.25</ValorPis><ValorCofins>15.00</ValorCofins><ValorInss>"
       "18.71</ValorInss><ValorLiquidoNfse>463.02</ValorLiquidoNfse>",
       463.02},
      {"<ValorServicos>500.00</ValorServicos><ValorPis>3.25</ValorPis><ValorCofins>15.00</ValorCofins><ValorInss>"
       "18.71</ValorInss>",
       463.04},
      {"<ValorServicos>1700.00</ValorServicos><ValorIr>25.50</ValorIr><ValorCsll>11.46</ValorCsll>"
       "<ValorLiquidoNfse>1663.02</ValorLiquidoNfse>",
       1663.02},
  };
  for (const auto& c : liquidos) {
    TNFSe lida;
    LerNfse("<CompNfse><Nfse><InfNfse><Numero>7</Numero><Servico><Valores>" + c.valores +
                "</Valores></Servico></InfNfse></Nfse></CompNfse>",
            lida);
    EXPECT_NEAR(lida.Servico.Valores.ValorLiquidoNfse, c.liquido, 1e-9) << c.valores;
  }

  TNFSe vazio;
  TtpXML tipo;
  std::string tratado;
  for (auto [texto, msg] : {std::pair{"", "Arquivo xml não carregado."}, {"   ", "Arquivo xml vazio."}}) {
    try {
      nfse.Provider()->LerXML(texto, vazio, tipo, tratado);
      FAIL() << texto;
    } catch (const fiscal::EFiscalDFeException& e) {
      EXPECT_STREQ(e.what(), msg);
    }
  }
}
