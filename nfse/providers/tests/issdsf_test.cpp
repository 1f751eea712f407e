// ISSDSF and Siat: the signature text and its digest, the RPS document written and read back, the
// batch header and its schema, the request checks and the reply readers a row cannot show.
#include <gtest/gtest.h>

#include <memory>

#include "proprio/ISSDSF.h"
#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

void Exemplo(TNFSe& n) {
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "52345";
  n.IdentificacaoRps.Serie = "A";
  n.IdentificacaoRps.Numero = "7";
  n.DataEmissaoRps = fiscal::EncodeDate(2023, 5, 10);
  n.StatusRps = srNormal;
  n.Servico.Valores.IssRetido = stNormal;
  n.Servico.Valores.ValorServicos = 250.50;
  n.Servico.CodigoCnae = "6201501";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "523.456.789-01";
}

TEST(ISSDSFAssinatura, TheTextOfElevenFieldsAndItsDigest) {
  TNFSe n;
  Exemplo(n);
  const std::string texto = issdsf::TextoAssinatura(n, "T");
  EXPECT_EQ(texto, "00000052345NF   00000000000720230510T NN000000000025050000000000000000062015010000052345678901");
  EXPECT_EQ(texto.size(), 94u);
  EXPECT_EQ(issdsf::Assinatura(n, "T"), "505cd2b77d7dfe8d4e56a7eedf212c3d87ae9bd6");

  struct Caso {
    const char* nome;
    void (*mudar)(TNFSe&);
    size_t posicao;
    const char* trecho;
  };
  const Caso casos[] = {
      // The platform's schema knows only the series "NF": the signed text carries it, whatever the invoice's.
      {"empty series: NF", [](TNFSe& x) { x.IdentificacaoRps.Serie.clear(); }, 11, "NF   "},
      {"another series: NF", [](TNFSe& x) { x.IdentificacaoRps.Serie = "ABCDEFG"; }, 11, "NF   "},
      {"12-character registration: its first 11",
       [](TNFSe& x) { x.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "123456789012"; }, 0, "12345678901"},
      {"services rounded to two places", [](TNFSe& x) { x.Servico.Valores.ValorServicos = 2234.567; }, 40,
       "000000000223457"},
      {"a negative difference without its sign", [](TNFSe& x) { x.Servico.Valores.ValorDeducoes = 300; }, 40,
       "000000000004950"},
      {"taker without document", [](TNFSe& x) { x.Tomador.IdentificacaoTomador.CpfCnpj.clear(); }, 80,
       "00000000000000"},
      {"cancelled and withheld", [](TNFSe& x) { x.StatusRps = srCancelado, x.Servico.Valores.IssRetido = stRetencao; },
       38, "CS"},
  };
  for (const auto& c : casos) {
    TNFSe m;
    Exemplo(m);
    c.mudar(m);
    EXPECT_EQ(issdsf::TextoAssinatura(m, "T").substr(c.posicao, std::string(c.trecho).size()), c.trecho) << c.nome;
  }
  EXPECT_EQ(issdsf::ValorTotal(1500), "1500");
  EXPECT_EQ(issdsf::ValorTotal(1500.5), "1500.50");
  EXPECT_EQ(issdsf::ValorTotal(0), "0");
}

class ISSDSFTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    Municipio("ISSDSF", "1.00");
    ASSERT_TRUE(nfse.Provider());
    Provedor().ConfigSchemas().Validar = false;
    server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  }
  std::string Esquema(const std::string& nome) { return std::string(PK_SOURCE_DIR) + "/Schemas/NFSe/ISSDSF/" + nome; }
  static fiscal::TFiscalXmlNode No(const fiscal::TFiscalXmlDocument& d, const char* nome) {
    return d.Root().FindAnyNs(nome);
  }
};

TEST_F(ISSDSFTest, TheRpsWritesAndReadsBackEqual) {
  auto& nota = NovaNota();
  TNFSe& n = nota.NFSe();
  n.Prestador.Contato.Telefone = "(11) 98765-4321";
  n.RpsSubstituido.Numero = "15";
  n.OutrasInformacoes = "Linha 1\r\nLinha 2";
  auto& d = n.Servico.Deducao.New();
  d.DeducaoPor = dpValor;
  d.TipoDeducao = tdMateriais;
  d.ValorDeduzir = 100;
  for (int i = 0; i < 11; ++i) {
    auto& item = n.Servico.ItemServico.New();
    item.Descricao = "Peça " + std::to_string(i);
    item.Quantidade = 1;
    item.ValorUnitario = item.ValorTotal = 10 + i;
    item.Tributavel = snSim;
  }
  nota.GerarXML();
  fiscal::TFiscalXmlDocument doc;
  doc.LoadFromXml(nota.XmlRps);
  EXPECT_EQ(doc.Root().LocalName(), "RPS");
  EXPECT_EQ(doc.Root().GetAttribute("Id"), "Rps_1");
  EXPECT_EQ(No(doc, "DDDPrestador").Content(), "119");
  EXPECT_EQ(No(doc, "TelefonePrestador").Content(), "87654321");
  EXPECT_EQ(No(doc, "SerieRPSSubstituido").Content(), "NF");
  EXPECT_EQ(No(doc, "NumeroNFSeSubstituida").Content(), "15");
  EXPECT_EQ(No(doc, "Itens").FindAllAnyNs("Item").size(), 11u);
  EXPECT_NE(nota.Alertas().find("Máximo 10"), std::string::npos) << nota.Alertas();

  TNFSe lida;
  ASSERT_TRUE(LerRps(nota.XmlRps, lida));
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "1");
  EXPECT_EQ(lida.IdentificacaoRps.Serie, "NF");  // the only series the platform's schema takes
  EXPECT_EQ(lida.DataEmissaoRps, n.DataEmissaoRps);
  EXPECT_EQ(lida.StatusRps, srNormal);
  EXPECT_EQ(lida.RpsSubstituido.Numero, "15");
  EXPECT_EQ(lida.Prestador.RazaoSocial, n.Prestador.RazaoSocial);
  EXPECT_EQ(lida.Prestador.Contato.Telefone, "11987654321");
  EXPECT_EQ(lida.Tomador.RazaoSocial, n.Tomador.RazaoSocial);
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(lida.Tomador.Endereco.CodigoMunicipio, n.Tomador.Endereco.CodigoMunicipio);
  EXPECT_EQ(lida.Servico.CodigoMunicipio, n.Servico.CodigoMunicipio);
  EXPECT_EQ(lida.Servico.Valores.IssRetido, stNormal);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.Aliquota, 5);
  EXPECT_EQ(lida.OutrasInformacoes, "Linha 1\r\nLinha 2");
  ASSERT_EQ(lida.Servico.Deducao.Count(), 1);
  EXPECT_EQ(lida.Servico.Deducao[0].TipoDeducao, tdMateriais);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorDeducoes, 100);
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 11);
  EXPECT_EQ(lida.Servico.ItemServico[3].Descricao, "Peça 3");
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorServicos, 10 * 11 + 55);
}

// The batch: the header's dates and totals, the sender's name, and the message the shipped schema takes.
TEST_F(ISSDSFTest, TheBatchHeaderAndItsSchema) {
  // The platform's schema takes the series "NF" (written whatever the invoice's) and at least one item.
  TNotaFixture primeira;
  TNotaFixture segunda = primeira;
  segunda.NumeroRps = "2";
  segunda.ValorServicos = 249.50;
  for (auto* f : {&primeira, &segunda}) {
    TNFSe& n = NovaNota(*f).NFSe();
    n.DataEmissao = fiscal::EncodeDateTime(2023, 5, f == &primeira ? 10 : 3, 9, 0, 0);
    auto& item = n.Servico.ItemServico.New();
    item.Descricao = "Conserto";
    item.Quantidade = 1;
    item.ValorUnitario = item.ValorTotal = f->ValorServicos;
  }
  nfse.Emitir("42", meLoteSincrono, false);
  const std::string& msg = nfse.WebService().Emite.ArquivoEnvio;
  fiscal::TFiscalXmlDocument doc;
  doc.LoadFromXml(msg);
  const auto cab = No(doc, "Cabecalho");
  EXPECT_EQ(cab.FindAnyNs("dtInicio").Content(), "2023-05-03");
  EXPECT_EQ(cab.FindAnyNs("dtFim").Content(), "2023-05-10");
  EXPECT_EQ(cab.FindAnyNs("QtdRPS").Content(), "2");
  EXPECT_EQ(cab.FindAnyNs("ValorTotalServicos").Content(), "1500");
  EXPECT_EQ(cab.FindAnyNs("ValorTotalDeducoes").Content(), "0");
  EXPECT_EQ(cab.FindAnyNs("RazaoSocialRemetente").Content(), "Oficina Exemplo Ltda");
  EXPECT_EQ(No(doc, "Lote").GetAttribute("Id"), "Lote_42");
  EXPECT_EQ(No(doc, "Lote").FindAllAnyNs("RPS").size(), 2u);
  std::string erro;
  EXPECT_TRUE(nfse.SSL().Validar(msg, Esquema("ReqEnvioLoteRPS.xsd"), erro)) << erro;
}

// The schema requires at least one item: an invoice issued with its totals only carries one made of
// its description and value, and the batch passes the schema.
TEST_F(ISSDSFTest, AnInvoiceWithoutItemsCarriesOneFromItsValues) {
  NovaNota();
  nfse.Emitir("42", meLoteSincrono, false);
  const std::string& msg = nfse.WebService().Emite.ArquivoEnvio;
  fiscal::TFiscalXmlDocument doc;
  doc.LoadFromXml(msg);
  const auto itens = doc.Root().FindDescendantAnyNs("Itens").FindAllAnyNs("Item");
  ASSERT_EQ(itens.size(), 1u);
  EXPECT_EQ(itens[0].FindAnyNs("Quantidade").Content(), "1");
  EXPECT_EQ(itens[0].FindAnyNs("ValorUnitario").Content(), "1250.5000");
  EXPECT_EQ(itens[0].FindAnyNs("ValorTotal").Content(), "1250.50");
  std::string erro;
  EXPECT_TRUE(nfse.SSL().Validar(msg, Esquema("ReqEnvioLoteRPS.xsd"), erro)) << erro;
}

// Each request stops at its first missing value, and nothing goes out.
TEST_F(ISSDSFTest, RequestsRefusedBeforeSending) {
  nfse.ConsultarLoteRps("P42", "");
  ASSERT_EQ(nfse.WebService().ConsultaLoteRps.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().ConsultaLoteRps.Erros[0].Codigo, "X111");
  TInfCancelamento c;
  c.NumeroNFSe = "901";
  c.MotCancelamento = "Erro";
  nfse.CancelarNFSe(c);
  ASSERT_EQ(nfse.WebService().CancelaNFSe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().CancelaNFSe.Erros[0].Codigo, "X117");
  EXPECT_TRUE(Pedidos().empty());
}

// The query by RPS: a note without its RPS key is found by its NFS-e number only, never by another
// note's RPS; the cancellation's note without NumeroNota by its RPS number.
TEST_F(ISSDSFTest, RepliesMatchTheirInvoices) {
  NovaNota();
  TNotaFixture outra;
  outra.NumeroRps = "2";
  NovaNota(outra).NFSe().Numero = "902";
  const std::string notas =
      "<RetornoConsultaNFSeRPS><Cabecalho><Sucesso>true</Sucesso></Cabecalho><NotasConsultadas>"
      "<Nota><ChaveRPS><NumeroRPS>1</NumeroRPS></ChaveRPS><ChaveNFe><NumeroNFe>901</NumeroNFe></ChaveNFe>"
      "<NumeroNota>901</NumeroNota><CodigoVerificacao>CV901</CodigoVerificacao></Nota>"
      "<Nota><NumeroNota>902</NumeroNota><CodigoVerificacao>CV902</CodigoVerificacao></Nota>"
      "</NotasConsultadas></RetornoConsultaNFSeRPS>";
  server.SetDefaultReply(Resposta(Soap11("<ns1:consultarNFSeRpsResponse xmlns:ns1=\"urn:x\"><consultarNFSeRpsReturn>" +
                                         fiscal::EscapeXmlMessage(notas) + "</consultarNFSeRpsReturn></ns1:consultarNFSeRpsResponse>")));
  nfse.ConsultarNFSePorRps("1", "99", "1");
  const auto& C = nfse.WebService().ConsultaNFSeporRps;
  EXPECT_EQ(C.Erros.Count(), 0);
  EXPECT_TRUE(C.Sucesso);
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().CodigoVerificacao, "CV901");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().CodigoVerificacao, "CV902");
  // The notes name no RPS of their own (the first only in its key): the invoices keep theirs.
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().IdentificacaoRps.Numero, "1");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().IdentificacaoRps.Numero, "2");

  const std::string canc = "<RetornoCancelamentoNFSe><Cabecalho><Sucesso>true</Sucesso></Cabecalho><NotasCanceladas>"
                           "<Nota><NumeroRPS>2</NumeroRPS><MotCancelamento>Erro</MotCancelamento></Nota>"
                           "</NotasCanceladas></RetornoCancelamentoNFSe>";
  server.SetDefaultReply(Resposta(Soap11("<ns1:cancelarResponse xmlns:ns1=\"urn:x\"><cancelarReturn>" +
                                         fiscal::EscapeXmlMessage(canc) + "</cancelarReturn></ns1:cancelarResponse>")));
  TInfCancelamento c;
  c.NumeroNFSe = "902";
  c.CodVerificacao = "CV902";
  c.MotCancelamento = "Erro";
  nfse.CancelarNFSe(c);
  EXPECT_TRUE(nfse.WebService().CancelaNFSe.Sucesso);
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().MotivoCancelamento, "Erro");

  // A reply holding only an alert is no success.
  const std::string alerta = "<RetornoCancelamentoNFSe><Alertas><Alerta><Codigo>A1</Codigo><Descricao>Aviso</Descricao>"
                             "</Alerta></Alertas></RetornoCancelamentoNFSe>";
  server.SetDefaultReply(Resposta(Soap11("<ns1:cancelarResponse xmlns:ns1=\"urn:x\"><cancelarReturn>" +
                                         fiscal::EscapeXmlMessage(alerta) + "</cancelarReturn></ns1:cancelarResponse>")));
  nfse.CancelarNFSe(c);
  EXPECT_EQ(nfse.WebService().CancelaNFSe.Alertas.Count(), 1);
  EXPECT_FALSE(nfse.WebService().CancelaNFSe.Sucesso);
}

// Siat: the operations it lacks end with the client's message, before anything goes out.
TEST_F(ISSDSFTest, SiatLacksTheQueryByRpsAndTheLastNumber) {
  Municipio("Siat", "1.00");
  ASSERT_TRUE(nfse.Provider());
  Provedor().ConfigSchemas().Validar = false;
  nfse.ConsultarNFSePorRps("1", "99", "1");
  const auto& C = nfse.WebService().ConsultaNFSeporRps;
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Descricao, "Erro de Conexão: Serviço não implementado para este provedor.");
  EXPECT_TRUE(Pedidos().empty());
}

}  // namespace

namespace {

// The reply's own verdict decides (Cabecalho/Sucesso): an alert stays an alert, an error still fails.
TEST_F(ISSDSFTest, TheVerdictIsTheDocumentsAndAlertsStayAlerts) {
  auto responder = [&](const std::string& operacao, const std::string& documento) {
    server.SetDefaultReply(Resposta(Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"urn:x\"><" + operacao + "Return>" +
                                           fiscal::EscapeXmlMessage(documento) + "</" + operacao + "Return></ns1:" +
                                           operacao + "Response>")));
  };
  const std::string alerta = "<Alertas><Alerta><Codigo>203</Codigo><Descricao>Aviso do lote</Descricao></Alerta></Alertas>";
  // A query that finds NFS-e 1, with an alert.
  NovaNota();
  responder("consultarNFSeRps", "<RetornoConsultaNFSeRPS><Cabecalho><Sucesso>true</Sucesso></Cabecalho>" + alerta +
                                    "<NotasConsultadas><Nota><NumeroNota>1</NumeroNota><CodigoVerificacao>CV1"
                                    "</CodigoVerificacao><NumeroRPS>1</NumeroRPS></Nota></NotasConsultadas>"
                                    "</RetornoConsultaNFSeRPS>");
  nfse.ConsultarNFSePorRps("1", "NF", "RPS");
  const auto& Q = nfse.WebService().ConsultaNFSeporRps;
  EXPECT_TRUE(Q.Sucesso) << (Q.Erros.Count() ? Q.Erros[0].Descricao : "");
  EXPECT_EQ(Codigos(Q.Alertas), std::vector<std::string>{"203"});
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "1");

  // A cancellation the platform confirms with an alert and no note: the NFS-e was already cancelled.
  TInfCancelamento c;
  c.NumeroNFSe = "1";
  c.CodVerificacao = "CV1";
  c.MotCancelamento = "Erro";
  responder("cancelar", "<RetornoCancelamentoNFSe><Cabecalho><Sucesso>true</Sucesso></Cabecalho><Alertas><Alerta>"
                        "<Codigo>1</Codigo><Descricao>NFSe já cancelada</Descricao></Alerta></Alertas><NotasCanceladas/>"
                        "</RetornoCancelamentoNFSe>");
  nfse.CancelarNFSe(c);
  const auto& C = nfse.WebService().CancelaNFSe;
  EXPECT_TRUE(C.Sucesso) << (C.Erros.Count() ? C.Erros[0].Codigo + " " + C.Erros[0].Descricao : "");
  // (That alert is the platform's confirmation: the cancellation's message, no alert beside it.)
  EXPECT_EQ(C.Alertas.Count(), 0);
  EXPECT_EQ(C.RetCancelamento->MsgCanc, "NFSe já cancelada");

  // The document's own "false", and an error beside a "true", fail.
  for (const std::string& cabecalho :
       {std::string("<Cabecalho><Sucesso>false</Sucesso></Cabecalho>"),
        std::string("<Cabecalho><Sucesso>true</Sucesso></Cabecalho><Erros><Erro><Codigo>1</Codigo>"
                    "<Descricao>Erro</Descricao></Erro></Erros>")}) {
    responder("cancelar", "<RetornoCancelamentoNFSe>" + cabecalho + "</RetornoCancelamentoNFSe>");
    nfse.CancelarNFSe(c);
    EXPECT_FALSE(C.Sucesso) << cabecalho;
  }
}

// The synchronous batch lists one key pair per RPS: each invoice gets the NFS-e of its RPS.
TEST_F(ISSDSFTest, TheSynchronousBatchNumbersEachInvoice) {
  std::string chaves;
  for (int i = 1; i <= 3; ++i) {
    NovaNota({.NumeroRps = std::to_string(i)});
    // The keys in another order than the invoices.
    const std::string rps = std::to_string(4 - i), nfe = std::to_string(900 + 4 - i);
    chaves += "<ChaveNFSeRPS><ChaveNFe><NumeroNFe>" + nfe + "</NumeroNFe><CodigoVerificacao>CV" + nfe +
              "</CodigoVerificacao></ChaveNFe><ChaveRPS><SerieRPS>NF</SerieRPS><NumeroRPS>" + rps +
              "</NumeroRPS></ChaveRPS></ChaveNFSeRPS>";
  }
  server.SetDefaultReply(Resposta(Soap11(
      "<ns1:enviarSincronoResponse xmlns:ns1=\"urn:x\"><enviarSincronoReturn>" +
      fiscal::EscapeXmlMessage("<RetornoEnvioLoteRPS><Cabecalho><Sucesso>true</Sucesso><NumeroLote>42</NumeroLote>"
                               "</Cabecalho><ChavesNFSeRPS>" + chaves + "</ChavesNFSeRPS></RetornoEnvioLoteRPS>") +
      "</enviarSincronoReturn></ns1:enviarSincronoResponse>")));
  nfse.Emitir("42", meLoteSincrono, false);
  const auto& E = nfse.WebService().Emite;
  EXPECT_TRUE(E.Sucesso) << (E.Erros.Count() ? E.Erros[0].Descricao : "");
  EXPECT_EQ(E.Resumos.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(nfse.NotasFiscais()[i].NFSe().Numero, std::to_string(901 + i));
    EXPECT_EQ(nfse.NotasFiscais()[i].NFSe().CodigoVerificacao, "CV" + std::to_string(901 + i));
  }
}

// A key pair names its provider: an NFS-e of another provider's registration numbers no invoice of the
// company's, whatever RPS it names; the company's own numbers its invoice.
TEST_F(ISSDSFTest, AKeyPairOfAnotherProviderNumbersNothing) {
  for (const std::string inscricao : {std::string("87654321"), std::string(adaptadortest::kInscMun)}) {
    SCOPED_TRACE(inscricao);
    nfse.NotasFiscais().Clear();
    NovaNota({.NumeroRps = "1"});
    server.SetDefaultReply(Resposta(Soap11(
        "<ns1:enviarSincronoResponse xmlns:ns1=\"urn:x\"><enviarSincronoReturn>" +
        fiscal::EscapeXmlMessage("<RetornoEnvioLoteRPS><Cabecalho><Sucesso>true</Sucesso><NumeroLote>42</NumeroLote>"
                                 "</Cabecalho><ChavesNFSeRPS><ChaveNFSeRPS><ChaveNFe><InscricaoPrestador>" + inscricao +
                                 "</InscricaoPrestador><NumeroNFe>901</NumeroNFe><CodigoVerificacao>CV901"
                                 "</CodigoVerificacao></ChaveNFe><ChaveRPS><InscricaoPrestador>" + inscricao +
                                 "</InscricaoPrestador><SerieRPS>NF</SerieRPS><NumeroRPS>1</NumeroRPS></ChaveRPS>"
                                 "</ChaveNFSeRPS></ChavesNFSeRPS></RetornoEnvioLoteRPS>") +
        "</enviarSincronoReturn></ns1:enviarSincronoResponse>")));
    nfse.Emitir("42", meLoteSincrono, false);
    const bool nossa = inscricao == adaptadortest::kInscMun;
    EXPECT_EQ(nfse.WebService().Emite.Sucesso, nossa);
    EXPECT_EQ(nfse.NotasFiscais()[0].Confirmada, nossa);
  }
}

// The platform takes tests on its production address through its test operation: a municipality in
// homologation that gives an address for that operation and none for the batch emits as a test there
// (and a test send, which issues nothing, is no emission to confirm).
TEST_F(ISSDSFTest, InHomologationTheTestOperationTakesTheEmission) {
  const std::string secao = "[" + std::to_string(kMunicipio) + "]\r\nNome=Sao Paulo\r\nUF=SP\r\nProvedor=ISSDSF\r\n"
                            "Versao=1.00\r\nProRecepcionar=" + server.BaseUrl() + "/Lote\r\nHomTesteEnvio=" +
                            server.BaseUrl() + "/Lote\r\n";
  fiscal::testkit::WriteFile(dir + "/params.ini", secao);
  auto& cfg = nfse.Configuracoes();
  cfg.WebServices().Params.clear();
  nfse.LerCidades();
  cfg.Geral().SetCodigoMunicipio(kMunicipio);
  Provedor().ConfigSchemas().Validar = false;
  server.SetDefaultReply(Resposta(Soap11("<ns1:testeEnviarResponse xmlns:ns1=\"urn:x\"><testeEnviarReturn>" +
                                         fiscal::EscapeXmlMessage("<RetornoEnvioLoteRPS><Cabecalho><Sucesso>true</Sucesso>"
                                                                  "</Cabecalho></RetornoEnvioLoteRPS>") +
                                         "</testeEnviarReturn></ns1:testeEnviarResponse>")));
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  EXPECT_EQ(E.ModoEnvio, meTeste);
  EXPECT_TRUE(E.Sucesso) << (E.Erros.Count() ? E.Erros[0].Descricao : "");
  ASSERT_EQ(Pedidos().size(), 1u);
  EXPECT_NE(Pedidos()[0].CorpoSoap.find("lot:testeEnviar"), std::string::npos);
}

}  // namespace

namespace {

// The query replies the cities print carry no verdict in their header (`transacao` alone, or no
// header): what they bring decides. Notes listed are found, an alert beside them stays an alert, an
// alert alone says what was not found, an error fails.
TEST_F(ISSDSFTest, AQueryReplyWithoutAVerdictIsDecidedByWhatItBrings) {
  const std::string ns = " xmlns:ns1=\"http://localhost:8080/WsNFe2/lote\"";
  auto nota = [](const std::string& n, const std::string& rps) {
    return "<Nota><InscricaoMunicipalPrestador>12345678</InscricaoMunicipalPrestador><NumeroNota>" + n +
           "</NumeroNota><CodigoVerificacao>CV" + n + "</CodigoVerificacao><NumeroRPS>" + rps +
           "</NumeroRPS><SerieRPS>NF</SerieRPS></Nota>";
  };
  const std::string transacao = "<Cabecalho><CodCidade>427</CodCidade><transacao>true</transacao><Versao>1</Versao></Cabecalho>";
  const std::string alerta1407 =
      "<Alertas><Alerta><Codigo>1407</Codigo><Descricao>NFSe 3 nao localizada</Descricao></Alerta></Alertas>";
  auto alertaRps = [](const std::string& codigo, const std::string& rps) {
    return "<Alertas><Alerta><Codigo>" + codigo + "</Codigo><Descricao>NFSe nao localizada</Descricao><ChaveRPS>"
           "<InscricaoPrestador>12345678</InscricaoPrestador><SerieRPS>NF</SerieRPS><NumeroRPS>" + rps +
           "</NumeroRPS></ChaveRPS></Alerta></Alertas>";
  };
  const struct {
    const char* nome;
    bool porRps;
    std::string documento;
    bool sucesso;
    std::string numeros;  // the NFS-e of the list, in order
    std::vector<std::string> erros, alertas;
    bool naoEncontrada = false;  // the platform's own "no note for the RPS asked"
  } casos[] = {
      {"query by RPS, header with transacao", true,
       "<ns1:RetornoConsultaNFSeRPS" + ns + ">" + transacao + "<Alertas/><Erros/><NotasConsultadas>" + nota("1", "1") +
           "</NotasConsultadas></ns1:RetornoConsultaNFSeRPS>",
       true, "1", {}, {}},
      {"query by RPS, note 1 found beside an alert for note 3", true,
       "<ns1:RetornoConsultaNFSeRPS" + ns + ">" + transacao + alerta1407 + "<NotasConsultadas>" + nota("1", "1") +
           "</NotasConsultadas></ns1:RetornoConsultaNFSeRPS>",
       true, "1", {}, {"1407"}},
      // Alert 1407 for the one RPS asked (named by its key, or by nothing) is the platform saying it
      // has no note for it; for another RPS, for a note asked by number, beside an error, or another
      // alert, it is not.
      {"query by RPS, an alert alone", true,
       "<ns1:RetornoConsultaNFSeRPS" + ns + ">" + transacao + alerta1407 + "</ns1:RetornoConsultaNFSeRPS>", false, "",
       {}, {"1407"}, true},
      {"query by RPS, 1407 naming the RPS asked", true,
       "<ns1:RetornoConsultaNFSeRPS" + ns + ">" + transacao + alertaRps("1407", "1") + "<NotasConsultadas/>" +
           "</ns1:RetornoConsultaNFSeRPS>",
       false, "", {}, {"1407"}, true},
      {"query by RPS, 1407 naming another RPS", true,
       "<ns1:RetornoConsultaNFSeRPS" + ns + ">" + transacao + alertaRps("1407", "3") + "</ns1:RetornoConsultaNFSeRPS>",
       false, "", {"X203"}, {"1407"}},
      {"query by RPS, 1407 naming a note", true,
       "<ns1:RetornoConsultaNFSeRPS" + ns + ">" + transacao +
           "<Alertas><Alerta><Codigo>1407</Codigo><Descricao>NFSe nao localizada</Descricao><ChaveNFe>"
           "<InscricaoPrestador>12345678</InscricaoPrestador><NumeroNFe>3</NumeroNFe></ChaveNFe></Alerta></Alertas>"
           "</ns1:RetornoConsultaNFSeRPS>",
       false, "", {"X203"}, {"1407"}},
      {"query by RPS, 1407 beside an error", true,
       "<ns1:RetornoConsultaNFSeRPS" + ns + ">" + transacao + alertaRps("1407", "1") +
           "<Erros><Erro><Codigo>1001</Codigo><Descricao>Assinatura invalida</Descricao></Erro></Erros>"
           "</ns1:RetornoConsultaNFSeRPS>",
       false, "", {"1001", "X203"}, {"1407"}},
      {"query by RPS, another alert alone", true,
       "<ns1:RetornoConsultaNFSeRPS" + ns + ">" + transacao + alertaRps("1306", "1") + "</ns1:RetornoConsultaNFSeRPS>",
       false, "", {"X203"}, {"1306"}},
      {"query by RPS, an error", true,
       "<ns1:RetornoConsultaNFSeRPS" + ns + ">" + transacao +
           "<Erros><Erro><Codigo>1405</Codigo><Descricao>RPS nao encontrado</Descricao></Erro></Erros>"
           "</ns1:RetornoConsultaNFSeRPS>",
       false, "", {"1405", "X203"}, {}},
      // Another RPS's note in place of ours: said as such, once (the reply named NFS-e 900).
      {"query by RPS, another RPS's note", true,
       "<ns1:RetornoConsultaNFSeRPS" + ns + ">" + transacao + "<NotasConsultadas>" + nota("900", "7") +
           "</NotasConsultadas></ns1:RetornoConsultaNFSeRPS>",
       false, "", {"X216"}, {}},
      {"query by RPS, a true without notes", true,
       "<ns1:RetornoConsultaNFSeRPS" + ns + "><Cabecalho><Sucesso>true</Sucesso></Cabecalho><NotasConsultadas/>"
       "</ns1:RetornoConsultaNFSeRPS>",
       false, "", {"X203"}, {}},
      {"notes of a period, no header", false,
       "<ns1:RetornoConsultaNotas" + ns + "><Alertas/><Erros/><Notas>" + nota("1", "1") + nota("2", "2") + nota("9", "9") +
           "</Notas></ns1:RetornoConsultaNotas>",
       true, "1 2 9", {}, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    nfse.NotasFiscais().Clear();
    const std::string operacao = c.porRps ? "consultarNFSeRps" : "consultarNota";
    server.SetDefaultReply(Resposta(Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"urn:x\"><" + operacao + "Return>" +
                                           fiscal::EscapeXmlMessage(c.documento) + "</" + operacao + "Return></ns1:" +
                                           operacao + "Response>")));
    const TNFSeWebserviceResponse* R = nullptr;
    if (c.porRps) {
      NovaNota({.SerieRps = "NF"});
      nfse.ConsultarNFSePorRps("1", "NF", "RPS");
      R = &nfse.WebService().ConsultaNFSeporRps;
    } else {
      TInfConsultaNFSe inf;
      inf.DataInicial = fiscal::EncodeDate(2024, 5, 1);
      inf.DataFinal = fiscal::EncodeDate(2024, 5, 31);
      nfse.ConsultarNFSeGenerico(inf);
      R = &nfse.WebService().ConsultaNFSe;
    }
    EXPECT_EQ(R->Sucesso, c.sucesso);
    EXPECT_EQ(Codigos(R->Erros), c.erros);
    EXPECT_EQ(Codigos(R->Alertas), c.alertas);
    if (c.porRps) { EXPECT_EQ(nfse.WebService().ConsultaNFSeporRps.NaoEncontrada, c.naoEncontrada); }
    std::string numeros;
    for (const auto& n : nfse.NotasFiscais())
      if (n.Confirmada) numeros += (numeros.empty() ? "" : " ") + n.NFSe().Numero;
    EXPECT_EQ(numeros, c.numeros);
  }
}

// A cancellation is confirmed only for the note asked for: listed as cancelled, or said to be cancelled
// already. A "true" beside an empty list and the alert of a note not found is no cancellation.
TEST_F(ISSDSFTest, ACancellationConfirmsOnlyTheNoteAskedFor) {
  const std::string cab = "<Cabecalho><CodCidade>7145</CodCidade><Sucesso>true</Sucesso></Cabecalho>";
  auto alerta = [](const std::string& codigo, const std::string& texto) {
    return "<Alertas><Alerta><Codigo>" + codigo + "</Codigo><Descricao>" + texto + "</Descricao></Alerta></Alertas>";
  };
  const struct {
    const char* nome;
    std::string documento;
    bool sucesso;
    std::vector<std::string> erros;
  } casos[] = {
      {"not found (1304)",
       cab + alerta("1304", "NFSe nao localizada na base de dados para cancelamento") + "<Erros/><NotasCanceladas/>",
       false, {"X204"}},
      {"another note cancelled",
       cab + "<NotasCanceladas><Nota><NumeroNota>902</NumeroNota></Nota></NotasCanceladas>", false, {"X204"}},
      {"a true alone", cab, false, {"X204"}},
      {"the note listed", cab + "<NotasCanceladas><Nota><NumeroNota>0901</NumeroNota></Nota></NotasCanceladas>", true, {}},
      {"already cancelled", cab + alerta("1303", "NFSe já cancelada") + "<NotasCanceladas/>", true, {}},
  };
  TInfCancelamento c;
  c.NumeroNFSe = "901";
  c.CodVerificacao = "CV901";
  c.MotCancelamento = "Erro";
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    nfse.NotasFiscais().Clear();
    NovaNota({.NumeroNFSe = "901"});
    server.SetDefaultReply(Resposta(Soap11("<ns1:cancelarResponse xmlns:ns1=\"urn:x\"><cancelarReturn>" +
                                           fiscal::EscapeXmlMessage("<ns1:RetornoCancelamentoNFSe xmlns:ns1=\"urn:l\">" +
                                                                    caso.documento + "</ns1:RetornoCancelamentoNFSe>") +
                                           "</cancelarReturn></ns1:cancelarResponse>")));
    nfse.CancelarNFSe(c);
    const auto& C = nfse.WebService().CancelaNFSe;
    EXPECT_EQ(C.Sucesso, caso.sucesso);
    EXPECT_EQ(Codigos(C.Erros), caso.erros);
  }
}

}  // namespace
