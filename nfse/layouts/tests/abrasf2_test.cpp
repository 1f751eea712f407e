// The ABRASF version 2 layout: the RPS writer, the reader and the provider base, against golden
// documents, the published schema and the loopback stand-in.
#include <gtest/gtest.h>

#include <functional>

#include "fixture.h"
#include "nfse/abrasf2/gravar_xml.h"
#include "nfse/abrasf2/ler_xml.h"

using namespace nfse;
using namespace layoutstest;

namespace {

const std::string kNs = kNameSpaceABRASFv2;

class ABRASFv2Test : public LayoutFixture {
 protected:
  void SetUp() override {
    LayoutFixture::SetUp();
    Municipio("Fiorilli", "2.02");
  }
  TProvedorABRASFv2Teste& Adaptador() { return dynamic_cast<TProvedorABRASFv2Teste&>(*nfse.Provider()); }
  std::string Rps(TNFSe& n, TVersaoNFSe versao = ve202, std::vector<std::string>* alertas = nullptr) {
    TNFSeW_ABRASFv2 w(Adaptador(), n);
    w.Configurar();
    w.VersaoNFSe = versao;
    w.CodMunEmit = kMunicipio;
    w.GerarXml();
    if (alertas) *alertas = w.ListaDeAlertas();
    return w.Document().Xml();
  }
  void Ler(const std::string& xml, TNFSe& n, TtpXML esperado = txmlNFSe) {
    TtpXML tipo;
    std::string tratado;
    EXPECT_TRUE(nfse.Provider()->LerXML(xml, n, tipo, tratado));
    EXPECT_EQ(tipo, esperado);
  }
  // The body of the last request with this SOAP action, unescaped back to the layout's message.
  std::string Mensagem(const std::string& acao) {
    std::string corpo;
    for (const auto& r : server.Requests())
      if (r.Header("SOAPAction") == "\"urn:teste/" + acao + "\"") corpo = r.body;
    std::string m = fiscal::ExtractElement(corpo, "nfseDadosMsg");
    fiscal::ReplaceAll(m, "&lt;", "<");
    fiscal::ReplaceAll(m, "&gt;", ">");
    fiscal::ReplaceAll(m, "&quot;", "\"");
    fiscal::ReplaceAll(m, "&#39;", "'");
    fiscal::ReplaceAll(m, "&amp;", "&");
    return m;
  }
};

std::string CompNfse(const std::string& numero, const std::string& rps) {
  return "<CompNfse><Nfse versao=\"2.02\"><InfNfse Id=\"N" + numero + "\"><Numero>" + numero +
         "</Numero><CodigoVerificacao>CV" + numero + "</CodigoVerificacao><DataEmissao>2024-05-13T12:31:00"
         "</DataEmissao><ValoresNfse><BaseCalculo>1200.50</BaseCalculo><Aliquota>5.00</Aliquota><ValorIss>60.03"
         "</ValorIss><ValorLiquidoNfse>1173.58</ValorLiquidoNfse></ValoresNfse><DeclaracaoPrestacaoServico>"
         "<InfDeclaracaoPrestacaoServico>" +
         (rps.empty() ? std::string()
                      : "<Rps><IdentificacaoRps><Numero>" + rps + "</Numero><Serie>A1</Serie><Tipo>1</Tipo>"
                        "</IdentificacaoRps><DataEmissao>2024-05-13</DataEmissao><Status>1</Status></Rps>") +
         "<Competencia>2024-05-13</Competencia><Servico><Valores><ValorServicos>1250.50</ValorServicos></Valores>"
         "<IssRetido>2</IssRetido><ItemListaServico>14.01</ItemListaServico><Discriminacao>Conserto</Discriminacao>"
         "<CodigoMunicipio>3550308</CodigoMunicipio><ExigibilidadeISS>1</ExigibilidadeISS></Servico><Prestador>"
         "<CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj></Prestador><OptanteSimplesNacional>1"
         "</OptanteSimplesNacional><IncentivoFiscal>2</IncentivoFiscal></InfDeclaracaoPrestacaoServico>"
         "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
}

}  // namespace

TEST_F(ABRASFv2Test, GoldenRpsAndBatchValidateAndReadBack) {
  auto& n1 = NovaNota(1);
  NovaNota(2).NFSe().Tomador.RazaoSocial = "Outro Cliente";
  nfse.GerarLote("15", 50, meLoteSincrono);
  const auto& G = nfse.WebService().Gerar;
  ASSERT_EQ(G.Erros.Count(), 0) << G.Erros[0].Descricao;
  EXPECT_EQ(n1.Alertas(), "");
  EXPECT_EQ(fiscal::testkit::CompareGolden(n1.XmlRps, Golden("abrasf2-rps.xml")), "");
  EXPECT_EQ(fiscal::testkit::CompareGolden(G.ArquivoEnvio, Golden("abrasf2-lote.xml")), "");
  EXPECT_EQ(ErroDeSchema(G.ArquivoEnvio, "abrasf-v2/2.02/nfse_v2_02.xsd"), "");
  EXPECT_EQ(G.ArquivoEnvio.rfind("<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNs + "\"><LoteRps Id=\"Lote_15\" "
                                 "versao=\"2.00\"><NumeroLote>15</NumeroLote><CpfCnpj><Cnpj>11222333000181</Cnpj>"
                                 "</CpfCnpj><InscricaoMunicipal>12345678</InscricaoMunicipal><QuantidadeRps>2"
                                 "</QuantidadeRps><ListaRps><Rps><InfDeclaracaoPrestacaoServico Id=\"Dec_1A1\">",
                                 0),
            0u);

  TNFSe esperado, lida;
  PreencherNota(esperado, 1);
  Ler(n1.XmlRps, lida, txmlRPS);
  EsperarIguais(esperado, lida, true);
  EXPECT_EQ(Rps(lida), Rps(esperado));

  // The unit message: one RPS in GerarNfseEnvio, without its declaration or line breaks.
  nfse.NotasFiscais().Clear();
  NovaNota(3);
  nfse.GerarLote("16", 1, meUnitario);
  EXPECT_EQ(G.ArquivoEnvio.rfind("<GerarNfseEnvio xmlns=\"" + kNs + "\"><Rps><InfDeclaracaoPrestacaoServico", 0), 0u);
  EXPECT_EQ(ErroDeSchema(G.ArquivoEnvio, "abrasf-v2/2.02/nfse_v2_02.xsd"), "");
}

TEST_F(ABRASFv2Test, WriterGroupsAndVersions) {
  TNFSe n;
  PreencherNota(n);
  const std::string x = Rps(n);
  // Defaults: the groups in order, the elements a platform asks for left out.
  std::vector<std::string> ordem = {"<Rps><IdentificacaoRps>", "<DataEmissao>2024-05-13</DataEmissao><Status>1",
                                    "<Competencia>2024-05-13</Competencia><Servico><Valores>", "<IssRetido>2",
                                    "<ItemListaServico>14.01", "<Discriminacao>", "<CodigoMunicipio>3550308",
                                    "<ExigibilidadeISS>1</ExigibilidadeISS><MunicipioIncidencia>3550308",
                                    "<Prestador><CpfCnpj>", "<Tomador>", "<Intermediario>", "<ConstrucaoCivil>",
                                    "<RegimeEspecialTributacao>1", "<OptanteSimplesNacional>1",
                                    "<IncentivoFiscal>2</IncentivoFiscal></InfDeclaracaoPrestacaoServico>"};
  size_t pos = 0;
  for (const auto& parte : ordem) {
    size_t p = x.find(parte, pos);
    EXPECT_NE(p, std::string::npos) << parte << "\n" << x;
    if (p != std::string::npos) pos = p;
  }
  for (const char* ausente : {"<Id>", "<NaturezaOperacao>", "<OutrasInformacoes>", "<Producao>",
                              "<PercentualCargaTributaria>", "<DataPagamento>", "<CodigoPais>", "<NifTomador>"})
    EXPECT_EQ(x.find(ausente), std::string::npos) << ausente;

  struct Caso {
    const char* nome;
    TVersaoNFSe versao;
    std::function<void(TNFSe&)> ajuste;
    std::string contem, semEste;
  };
  const std::vector<Caso> casos = {
      {"no RPS number: no Rps group", ve202, [](TNFSe& t) { t.IdentificacaoRps.Numero.clear(); },
       "<InfDeclaracaoPrestacaoServico Id=\"Dec_A1\"><Competencia>", "<Rps>"},
      {"RPS date from the issue date", ve202,
       [](TNFSe& t) {
         t.DataEmissaoRps = 0;
         t.DataEmissao = fiscal::EncodeDateTime(2024, 6, 2, 9, 0, 0);
       },
       "<DataEmissao>2024-06-02</DataEmissao>", ""},
      {"line-break text", ve202,
       [](TNFSe& t) { t.Servico.Discriminacao = "A;B\r\nC"; },  // with the bar set below
       "<Discriminacao>A|B|C</Discriminacao>", ""},
      {"e-mail alone", ve202,
       [](TNFSe& t) {
         t.Tomador = TDadosTomador();
         t.Tomador.Contato.Email = "a@b.c";
       },
       "<Tomador><Contato><Email>a@b.c</Email></Contato></Tomador>", "<RazaoSocial></RazaoSocial>"},
      {"municipality 9999999: the country", ve202,
       [](TNFSe& t) {
         t.Tomador.Endereco.CodigoMunicipio = "9999999";
         t.Tomador.Endereco.CodigoPais = 249;
       },
       "<Uf>SP</Uf><CodigoPais>0249</CodigoPais><Cep>", ""},
      {"abroad in 2.04", ve204,
       [](TNFSe& t) {
         t.Tomador.Endereco.UF = "EX";
         t.Tomador.Endereco.CodigoPais = 249;
         t.Tomador.IdentificacaoTomador.Nif = "FR123";
       },
       "<NifTomador>FR123</NifTomador><RazaoSocial>Jose da Silva &lt;Consertos&gt; &amp; Cia</RazaoSocial>"
       "<EnderecoExterior><CodigoPais>0249</CodigoPais><EnderecoCompletoExterior>Rua das Flores"
       "</EnderecoCompletoExterior></EnderecoExterior>",
       "<Endereco><Endereco>"},
      {"abroad in 2.02", ve202,
       [](TNFSe& t) {
         t.Tomador.Endereco.UF = "EX";
         t.Tomador.IdentificacaoTomador.Nif = "FR123";
       },
       "<Endereco><Endereco>Rua das Flores", "<NifTomador>"},
      {"intermediary by name, 2.02", ve202,
       [](TNFSe& t) { t.Intermediario.Identificacao = TIdentificacao(); },
       "<Intermediario><RazaoSocial>Intermediadora Ltda</RazaoSocial></Intermediario>", ""},
      {"intermediary by name, 2.03: its municipality", ve203,
       [](TNFSe& t) {
         t.Intermediario.Identificacao = TIdentificacao();
         t.Intermediario.CodigoMunicipio = "3550308";
       },
       "<Intermediario><RazaoSocial>Intermediadora Ltda</RazaoSocial><CodigoMunicipio>3550308</CodigoMunicipio>"
       "</Intermediario>",
       ""},
  };
  Adaptador().ConfigGeral().QuebradeLinha = "|";
  for (const auto& c : casos) {
    TNFSe t;
    PreencherNota(t);
    c.ajuste(t);
    const std::string xml = Rps(t, c.versao);
    EXPECT_NE(xml.find(c.contem), std::string::npos) << c.nome << "\n" << xml;
    if (!c.semEste.empty()) { EXPECT_EQ(xml.find(c.semEste), std::string::npos) << c.nome; }
  }

  // Settings as data of the provider: the service elements off, the taker element renamed.
  Adaptador().OcorrenciasEscrita.GerarTagServicos = false;
  Adaptador().OcorrenciasEscrita.TagTomador = "TomadorServico";
  TNFSe t;
  PreencherNota(t);
  const std::string y = Rps(t);
  EXPECT_NE(y.find("</Valores></Servico><Prestador>"), std::string::npos) << y;
  EXPECT_NE(y.find("<TomadorServico><IdentificacaoTomador>"), std::string::npos);
}

TEST_F(ABRASFv2Test, EmissionMessagesAndChecks) {
  auto& msg = Adaptador().ConfigMsgDados();
  // Prefixes with the RPS namespace apart from the batch's.
  msg.Prefixo = "nfse";
  msg.PrefixoTS = "tc";
  msg.XmlRps.xmlns = "urn:tipos";
  NovaNota(1);
  nfse.GerarLote("15", 50, meLoteAssincrono);
  const auto& G = nfse.WebService().Gerar;
  EXPECT_EQ(G.ArquivoEnvio.rfind("<nfse:EnviarLoteRpsEnvio xmlns:nfse=\"" + kNs + "\" xmlns:tc=\"urn:tipos\">"
                                 "<nfse:LoteRps Id=\"Lote_15\" versao=\"2.00\"><tc:NumeroLote>15</tc:NumeroLote>"
                                 "<tc:CpfCnpj><tc:Cnpj>11222333000181</tc:Cnpj></tc:CpfCnpj>",
                                 0),
            0u)
      << G.ArquivoEnvio;
  EXPECT_NE(G.ArquivoEnvio.find("<tc:ListaRps><tc:Rps><InfDeclaracaoPrestacaoServico"), std::string::npos);
  msg.Prefixo.clear();
  msg.PrefixoTS.clear();
  msg.XmlRps.xmlns = kNs;
  msg.GerarPrestadorLoteRps = true;
  nfse.Configuracoes().Geral().Emitente.CNPJ = "123.456.789-09";
  nfse.Configuracoes().Geral().Emitente.InscMun.clear();
  nfse.GerarLote("15", 50, meLoteSincrono);
  EXPECT_NE(G.ArquivoEnvio.find("<NumeroLote>15</NumeroLote><Prestador><CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj>"
                                "</Prestador><QuantidadeRps>1"),
            std::string::npos);

  // Documents sent carry no indentation, whatever the configuration says.
  nfse.Configuracoes().Geral().IdentarXML = true;
  nfse.GerarLote("15", 50, meLoteSincrono);
  EXPECT_EQ(G.ArquivoEnvio.find('\n'), std::string::npos);
  EXPECT_EQ(G.ArquivoEnvio.find("> <"), std::string::npos);

  auto& E = nfse.WebService().Emite;
  for (int i = 2; i <= 51; ++i) NovaNota(i);
  nfse.Emitir("15", meLoteSincrono, false);
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Descricao, "Conjunto de RPS transmitidos (máximo de 50 RPS) excedido. Quantidade atual: 51");
  nfse.NotasFiscais().Clear();
  NovaNota(1);
  Adaptador().ConfigGeral().NumMinRpsEnviar = 2;
  nfse.Emitir("15", meLoteSincrono, false);
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X005");
  EXPECT_TRUE(server.Requests().empty());
}

// Each RPS and the batch signed with the client certificate: every signature checks out (ours and an
// outside verifier), the signed batch still follows the schema, and a value changed afterwards is caught.
TEST_F(ABRASFv2Test, SignedBatchVerifiesAndFollowsTheSchema) {
  const auto& pki = fiscal::testkit::TestPki::Get(std::string(PK_DIST_DIR) + "/../test-pki");
  nfse.SSL().SetDadosPFX(pki.clientPfx);
  nfse.SSL().SetSenha(pki.password);
  Adaptador().ConfigAssinar().Rps = true;
  Adaptador().ConfigAssinar().LoteRps = true;
  NovaNota(1);
  NovaNota(2);
  nfse.GerarLote("15", 50, meLoteSincrono);
  const std::string lote = nfse.WebService().Gerar.ArquivoEnvio;
  ASSERT_EQ(nfse.WebService().Gerar.Erros.Count(), 0) << nfse.WebService().Gerar.Erros[0].Descricao;
  size_t assinaturas = 0;
  for (size_t p = lote.find("<Signature "); p != std::string::npos; p = lote.find("<Signature ", p + 1)) ++assinaturas;
  EXPECT_EQ(assinaturas, 3u);
  EXPECT_NE(lote.find("<Reference URI=\"#Lote_15\">"), std::string::npos);
  std::string msg;
  EXPECT_TRUE(nfse.SSL().VerificarAssinatura(lote, msg)) << msg;
  EXPECT_EQ(ErroDeSchema(lote, "abrasf-v2/2.02/nfse_v2_02.xsd"), "");
  fiscal::testkit::WriteFile(dir + "/lote.xml", lote);
  std::string saida;
  EXPECT_TRUE(fiscal::testkit::XmlSecVerify(dir + "/lote.xml", pki.caFile, &saida)) << saida;

  std::string alterado = lote;
  const size_t p = alterado.find("<RazaoSocial>", alterado.find("<Rps>", alterado.find("<Rps>") + 1));
  ASSERT_NE(p, std::string::npos);
  alterado.insert(p + 13, "X");
  EXPECT_FALSE(nfse.SSL().VerificarAssinatura(alterado, msg));
}

TEST_F(ABRASFv2Test, ReplyMessagesAreReadCompletely) {
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml("<R><ListaMensagemRetorno><MensagemRetorno><Codigo>E1</Codigo><Mensagem>Erro um</Mensagem>"
                "</MensagemRetorno><MensagemRetorno><Codigo>L000</Codigo><Mensagem>Só aviso</Mensagem>"
                "</MensagemRetorno><MensagemRetorno><Codigo>E3</Codigo><Mensagem></Mensagem></MensagemRetorno>"
                "<MensagemRetorno><Codigo>E4</Codigo><Mensagem>Erro quatro</Mensagem><Correcao>Corrija</Correcao>"
                "</MensagemRetorno></ListaMensagemRetorno><ns2:ListaMensagemRetornoLote xmlns:ns2=\"" + kNs + "\">"
                "<ns2:MensagemRetorno><ns2:Codigo>E5</ns2:Codigo><ns2:Mensagem>Do lote</ns2:Mensagem>"
                "</ns2:MensagemRetorno><ns2:MensagemRetornoLote><ns2:IdentificacaoRps><ns2:Numero>7</ns2:Numero>"
                "</ns2:IdentificacaoRps><ns2:Codigo>E7</ns2:Codigo><ns2:Mensagem>RPS já informado</ns2:Mensagem>"
                "</ns2:MensagemRetornoLote></ns2:ListaMensagemRetornoLote>"
                "<ListaMensagemAlertaRetorno><MensagemRetorno><Codigo>E6</Codigo><Mensagem>Alerta</Mensagem>"
                "</MensagemRetorno></ListaMensagemAlertaRetorno></R>");
  struct Aberto : TProvedorABRASFv2Teste {
    using TProvedorABRASFv2Teste::LerListaMensagens;
  };
  TNFSeEmiteResponse R;
  static_cast<Aberto&>(Adaptador()).LerListaMensagens(d.Root(), R, "ListaMensagemRetorno", "MensagemRetorno");
  std::vector<std::string> erros, alertas;
  for (const auto& e : R.Erros) erros.push_back(e.Codigo);
  for (const auto& a : R.Alertas) alertas.push_back(a.Codigo);
  // (A code without text, E3, is a message all the same; the batch's list holds its items by either
  // name, each naming its RPS.)
  ASSERT_EQ(erros, (std::vector<std::string>{"E1", "E3", "E4", "E5", "E7"}));
  EXPECT_EQ(alertas, (std::vector<std::string>{"L000", "E6"}));
  EXPECT_EQ(R.Erros[2].Correcao, "Corrija");
  EXPECT_EQ(R.Erros[4].NumeroRps, "7");
}

// A reply without its NFS-e list says why where the platform's errors do (those of its batch's list
// too): X202 only where no error of the platform's stands beside it.
TEST_F(ABRASFv2Test, AReplyWithoutItsNfseListIsThePlatformsRefusal) {
  NovaNota(1);
  const std::string lote = "<ListaMensagemRetornoLote><MensagemRetornoLote><IdentificacaoRps><Numero>1</Numero>"
                           "</IdentificacaoRps><Codigo>E10</Codigo><Mensagem>RPS já informado</Mensagem>"
                           "</MensagemRetornoLote></ListaMensagemRetornoLote>";
  const std::string lista = "<ListaMensagemRetorno><MensagemRetorno><Codigo>E4</Codigo><Mensagem>Alíquota inválida"
                            "</Mensagem></MensagemRetorno></ListaMensagemRetorno>";
  const struct {
    std::string conteudo;
    std::vector<std::string> erros;
  } casos[] = {{lote, {"E10"}}, {lista, {"E4"}}, {"", {"X202"}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.conteudo);
    server.SetDefaultReply(Resposta("<EnviarLoteRpsSincronoResposta xmlns=\"" + kNs + "\">" + c.conteudo +
                                    "</EnviarLoteRpsSincronoResposta>"));
    nfse.Emitir("15", meLoteSincrono, false);
    std::vector<std::string> erros;
    for (const auto& e : nfse.WebService().Emite.Erros) erros.push_back(e.Codigo);
    EXPECT_EQ(erros, c.erros);
    EXPECT_FALSE(nfse.WebService().Emite.Sucesso);
  }
}

TEST_F(ABRASFv2Test, EmissionBatchQueryAndCancellationAgainstThePlatform) {
  auto& ws = nfse.WebService();
  NovaNota(1);
  NovaNota(2);
  // Synchronous batch: both NFS-e attached to their RPS, the success judged on them.
  server.SetDefaultReply(Resposta("<EnviarLoteRpsSincronoResposta xmlns=\"" + kNs + "\"><NumeroLote>15</NumeroLote>"
                                  "<DataRecebimento>2024-05-13T12:31:00</DataRecebimento><Protocolo>P15</Protocolo>"
                                  "<ListaNfse>" + CompNfse("901", "1") + CompNfse("902", "2") +
                                  "<ListaMensagemAlertaRetorno><MensagemRetorno><Codigo>A1</Codigo><Mensagem>"
                                  "Atenção</Mensagem></MensagemRetorno></ListaMensagemAlertaRetorno></ListaNfse>"
                                  "</EnviarLoteRpsSincronoResposta>"));
  nfse.Emitir("15", meLoteSincrono, false);
  const auto& E = ws.Emite;
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(E.Protocolo, "P15");
  EXPECT_EQ(E.Alertas.Count(), 1);
  ASSERT_EQ(E.Resumos.Count(), 2);
  EXPECT_EQ(nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(nfse.NotasFiscais().FindByRps("1")->NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais().FindByRps("2")->NFSe().CodigoVerificacao, "CV902");
  EXPECT_TRUE(nfse.NotasFiscais().FindByRps("2")->Confirmada);
  const std::string enviado = Mensagem("RecepcionarLoteRpsSincrono");
  EXPECT_EQ(enviado.rfind("<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNs + "\"><LoteRps Id=\"Lote_15\"", 0), 0u);
  EXPECT_EQ(ErroDeSchema(enviado, "abrasf-v2/2.02/nfse_v2_02.xsd"), "");

  // A reply without the invoices is no success, even without an error of the platform.
  server.SetDefaultReply(Resposta("<EnviarLoteRpsSincronoResposta xmlns=\"" + kNs + "\"><Protocolo>P16</Protocolo>"
                                  "<ListaNfse/></EnviarLoteRpsSincronoResposta>"));
  nfse.Emitir("16", meLoteSincrono, false);
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X203");
  EXPECT_FALSE(E.Sucesso);

  // Asynchronous batch: the protocol, then the batch query brings the NFS-e.
  server.SetDefaultReply(Resposta("<EnviarLoteRpsResposta xmlns=\"" + kNs + "\"><NumeroLote>17</NumeroLote>"
                                  "<Protocolo>P17</Protocolo></EnviarLoteRpsResposta>"));
  nfse.Emitir("17", meLoteAssincrono, false);
  EXPECT_TRUE(E.Sucesso);
  server.SetDefaultReply(Resposta("<ConsultarLoteRpsResposta xmlns=\"" + kNs + "\"><Situacao>4</Situacao><ListaNfse>" +
                                  CompNfse("903", "1") + "</ListaNfse></ConsultarLoteRpsResposta>"));
  nfse.ConsultarLoteRps("P17", "17");
  const auto& L = ws.ConsultaLoteRps;
  ASSERT_EQ(L.Erros.Count(), 0) << L.Erros[0].Descricao;
  EXPECT_TRUE(L.Sucesso);
  EXPECT_EQ(L.Situacao, "4");
  EXPECT_EQ(L.NumeroNota, "903");
  EXPECT_EQ(L.CodigoVerificacao, "CV903");
  EXPECT_EQ(Mensagem("ConsultarLoteRps"),
            "<ConsultarLoteRpsEnvio xmlns=\"" + kNs + "\"><Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
            "<InscricaoMunicipal>12345678</InscricaoMunicipal></Prestador><Protocolo>P17</Protocolo>"
            "</ConsultarLoteRpsEnvio>");
  EXPECT_EQ(ErroDeSchema(Mensagem("ConsultarLoteRps"), "abrasf-v2/2.02/nfse_v2_02.xsd"), "");

  // Cancellation.
  nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  server.SetDefaultReply(Resposta(
      "<CancelarNfseResposta xmlns=\"" + kNs + "\"><RetCancelamento><NfseCancelamento><Confirmacao><Pedido>"
      "<InfPedidoCancelamento Id=\"Canc_1\"><IdentificacaoNfse><Numero>903</Numero><CpfCnpj><Cnpj>11222333000181"
      "</Cnpj></CpfCnpj><InscricaoMunicipal>12345678</InscricaoMunicipal><CodigoMunicipio>3550308</CodigoMunicipio>"
      "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>"
      "<DataHora>2024-05-14T10:00:00</DataHora></Confirmacao></NfseCancelamento></RetCancelamento>"
      "</CancelarNfseResposta>"));
  TInfCancelamento canc;
  canc.NumeroNFSe = "903";
  canc.CodCancelamento = "1";
  nfse.CancelarNFSe(canc);
  const auto& C = ws.CancelaNFSe;
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
  EXPECT_TRUE(C.Sucesso);
  EXPECT_DOUBLE_EQ(C.RetCancelamento->DataHora, fiscal::EncodeDateTime(2024, 5, 14, 10, 0, 0));
  EXPECT_EQ(C.RetCancelamento->Pedido.InfID.ID, "Canc_1");
  EXPECT_EQ(C.RetCancelamento->Pedido.IdentificacaoNfse.Cnpj, "11222333000181");
  const std::string pedido = Mensagem("CancelarNfse");
  EXPECT_EQ(pedido, "<CancelarNfseEnvio xmlns=\"" + kNs + "\"><Pedido><InfPedidoCancelamento "
                    "Id=\"Canc_1122233300018112345678903\" xmlns=\"" + kNs + "\"><IdentificacaoNfse><Numero>903"
                    "</Numero><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345678"
                    "</InscricaoMunicipal><CodigoMunicipio>3550308</CodigoMunicipio></IdentificacaoNfse>"
                    "<CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido></CancelarNfseEnvio>");
  EXPECT_EQ(ErroDeSchema(pedido, "abrasf-v2/2.02/nfse_v2_02.xsd"), "");

  // The switches add their elements; a missing reason is refused before sending.
  Adaptador().ConfigGeral().CancPreencherMotivo = true;
  const size_t antes = server.Requests().size();
  nfse.CancelarNFSe(canc);
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X110");
  EXPECT_EQ(server.Requests().size(), antes);
}

TEST_F(ABRASFv2Test, QueriesAndSubstitution) {
  auto& ws = nfse.WebService();
  server.SetDefaultReply(Resposta("<ConsultarNfseFaixaResposta xmlns=\"" + kNs + "\"><ListaNfse>" +
                                  CompNfse("10", "") + "</ListaNfse></ConsultarNfseFaixaResposta>"));
  const auto& Q = ws.ConsultaNFSe;
  nfse.ConsultarNFSePorFaixa("10", "10");
  EXPECT_EQ(Q.Metodo, tmConsultarNFSePorFaixa);
  EXPECT_TRUE(Q.Sucesso);
  EXPECT_EQ(Q.NumeroNota, "10");
  EXPECT_NE(Mensagem("ConsultarNfsePorFaixa").find("<Faixa><NumeroNfseInicial>10</NumeroNfseInicial></Faixa>"
                                                   "<Pagina>1</Pagina>"),
            std::string::npos);
  nfse.ConsultarNFSePorFaixa("10", "20", 2);
  EXPECT_NE(Mensagem("ConsultarNfsePorFaixa").find("<NumeroNfseInicial>10</NumeroNfseInicial><NumeroNfseFinal>20"
                                                   "</NumeroNfseFinal></Faixa><Pagina>2</Pagina>"),
            std::string::npos);
  EXPECT_EQ(ErroDeSchema(Mensagem("ConsultarNfsePorFaixa"), "abrasf-v2/2.02/nfse_v2_02.xsd"), "");

  nfse.ConsultarNFSeServicoPrestadoPorPeriodo(fiscal::EncodeDate(2024, 5, 1), fiscal::EncodeDate(2024, 5, 31));
  EXPECT_EQ(Mensagem("ConsultarNfseServicoPrestado"),
            "<ConsultarNfseServicoPrestadoEnvio xmlns=\"" + kNs + "\"><Prestador><CpfCnpj><Cnpj>11222333000181"
            "</Cnpj></CpfCnpj><InscricaoMunicipal>12345678</InscricaoMunicipal></Prestador><PeriodoEmissao>"
            "<DataInicial>2024-05-01</DataInicial><DataFinal>2024-05-31</DataFinal></PeriodoEmissao><Pagina>1"
            "</Pagina></ConsultarNfseServicoPrestadoEnvio>");

  // Taken services: a reply without ListaNfse holds the invoices at its root.
  server.SetDefaultReply(Resposta("<ConsultarNfseServicoTomadoResposta xmlns=\"" + kNs + "\">" + CompNfse("11", "") +
                                  "</ConsultarNfseServicoTomadoResposta>"));
  nfse.ConsultarNFSeServicoTomadoPorPrestador("11222333000181", "", 1);
  EXPECT_EQ(Q.Erros.Count(), 0);
  EXPECT_EQ(Q.NumeroNota, "11");
  EXPECT_NE(Mensagem("ConsultarNfseServicoTomado").find("<Consulente><CpfCnpj>"), std::string::npos);

  const size_t antes = server.Requests().size();
  nfse.ConsultarNFSePorChave("123");
  ASSERT_EQ(Q.Erros.Count(), 1);
  EXPECT_EQ(Q.Erros[0].Descricao, "Serviço não implementado pelo Provedor.");
  EXPECT_EQ(server.Requests().size(), antes);

  // Query by RPS: cancellation and substitution of the invoice found.
  server.SetDefaultReply(Resposta("<ConsultarNfseRpsResposta xmlns=\"" + kNs + "\"><CompNfse>" +
                                  CompNfse("12", "3").substr(10, CompNfse("12", "3").size() - 21) +
                                  "<NfseCancelamento><Confirmacao><DataHora>2024-05-20T08:00:00</DataHora>"
                                  "</Confirmacao></NfseCancelamento><NfseSubstituicao><SubstituicaoNfse>"
                                  "<NfseSubstituidora>123</NfseSubstituidora></SubstituicaoNfse></NfseSubstituicao>"
                                  "</CompNfse></ConsultarNfseRpsResposta>"));
  nfse.ConsultarNFSePorRps("3", "A1", "1");
  const auto& P = ws.ConsultaNFSeporRps;
  // Read whole; an NFS-e cancelled and substituted numbers no note (X219).
  ASSERT_EQ(P.Erros.Count(), 1);
  EXPECT_EQ(P.Erros[0].Codigo, "X219") << P.Erros[0].Descricao;
  EXPECT_EQ(P.NumeroNota, "12");
  EXPECT_DOUBLE_EQ(P.DataCanc, fiscal::EncodeDateTime(2024, 5, 20, 8, 0, 0));
  EXPECT_EQ(P.NumNotaSubstituidora, "123");
  EXPECT_EQ(P.DescSituacao, "Nota Substituida");
  EXPECT_EQ(nfse.NotasFiscais().FindByNFSe("12")->NFSe().SituacaoNfse, snCancelado);

  // A note document the reader reads as no note (neither number nor RPS) refuses the reply, which says so.
  nfse.NotasFiscais().Clear();
  server.SetDefaultReply(Resposta("<ConsultarNfseRpsResposta xmlns=\"" + kNs + "\"><CompNfse><Nfse versao=\"2.02\">"
                                  "<InfNfse Id=\"N\"><Numero></Numero></InfNfse></Nfse></CompNfse>"
                                  "</ConsultarNfseRpsResposta>"));
  nfse.ConsultarNFSePorRps("3", "A1", "1");
  EXPECT_FALSE(P.Sucesso);
  std::string ditos;
  for (const auto* l : {&P.Erros, &P.Alertas})
    for (const auto& m : *l) ditos += m.Codigo + ": " + m.Descricao + "\n";
  EXPECT_NE(ditos.find(std::string("X221: ") + Desc221), std::string::npos) << ditos;

  // Substitution: one RPS only.
  nfse.NotasFiscais().Clear();
  NovaNota(1);
  NovaNota(2);
  nfse.SubstituirNFSe("12", "", "1");
  ASSERT_EQ(ws.SubstituiNFSe.Erros.Count(), 1);
  EXPECT_EQ(ws.SubstituiNFSe.Erros[0].Descricao,
            "Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2");
  nfse.NotasFiscais().Clear();
  NovaNota(4);
  server.SetDefaultReply(Resposta("<SubstituirNfseResposta xmlns=\"" + kNs + "\"><RetSubstituicao><NfseSubstituida>" +
                                  CompNfse("12", "3") + "</NfseSubstituida><NfseSubstituidora>" + CompNfse("13", "4") +
                                  "</NfseSubstituidora></RetSubstituicao></SubstituirNfseResposta>"));
  nfse.SubstituirNFSe("12", "", "1");
  const auto& S = ws.SubstituiNFSe;
  ASSERT_EQ(S.Erros.Count(), 0) << S.Erros[0].Descricao;
  EXPECT_TRUE(S.Sucesso);
  EXPECT_EQ(S.NumNotaSubstituida, "12");
  EXPECT_EQ(S.NumNotaSubstituidora, "13");
  const std::string sub = Mensagem("SubstituirNfse");
  EXPECT_EQ(sub.rfind("<SubstituirNfseEnvio xmlns=\"" + kNs + "\"><SubstituicaoNfse Id=\"Sub_4\"><Pedido>"
                      "<InfPedidoCancelamento Id=\"Canc_112223330001811234567812\"",
                      0),
            0u)
      << sub;
  EXPECT_EQ(ErroDeSchema(sub, "abrasf-v2/2.02/nfse_v2_02.xsd"), "");
}

TEST_F(ABRASFv2Test, ReaderOfReturnedInvoices) {
  TNFSe n;
  Ler("<CompNfse xmlns=\"" + kNs + "\"><Nfse><InfNfse Id=\"N7\"><Numero>7</Numero><CodigoVerificacao>X1"
      "</CodigoVerificacao><DataEmissao>2024-05-13T12:31:00</DataEmissao><LinkNota>https://n.example/?a=1&amp;amp;b=2"
      "</LinkNota><ValoresNfse><BaseCalculo>100.00</BaseCalculo><Aliquota>0.05</Aliquota><ValorIss>5.00</ValorIss>"
      "<ValorLiquidoNfse>92.00</ValorLiquidoNfse></ValoresNfse><DeclaracaoPrestacaoServico>"
      "<InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>5</Numero><Serie>A1</Serie><Tipo>1</Tipo>"
      "</IdentificacaoRps><DataEmissao>2024-05-13</DataEmissao><Status>1</Status></Rps><Competencia>2024-05-13"
      "</Competencia><Servico><Valores><ValorServicos>100.00</ValorServicos><ValorPis>1.00</ValorPis><ValorCofins>"
      "2.00</ValorCofins></Valores><IssRetido>1</IssRetido><CodigoTributacaoMunicipio>14.01-00</CodigoTributacaoMunicipio>"
      "<Discriminacao>A;B</Discriminacao><CodigoMunicipio>3550308</CodigoMunicipio><ExigibilidadeISS>1"
      "</ExigibilidadeISS></Servico><Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj></Prestador>"
      "<Tomador><IdentificacaoTomador><CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj></IdentificacaoTomador>"
      "<RazaoSocial>Cliente</RazaoSocial><EnderecoExterior><CodigoPais>249</CodigoPais><EnderecoCompletoExterior>"
      "1 Rue X</EnderecoCompletoExterior></EnderecoExterior></Tomador><OptanteSimplesNacional>2"
      "</OptanteSimplesNacional><IncentivoFiscal>2</IncentivoFiscal></InfDeclaracaoPrestacaoServico>"
      "</DeclaracaoPrestacaoServico></InfNfse></Nfse><NfseCancelamento><Confirmacao><InfConfirmacaoCancelamento>"
      "<Sucesso>true</Sucesso><DataHora>2024-05-15T10:00:00</DataHora></InfConfirmacaoCancelamento></Confirmacao>"
      "</NfseCancelamento></CompNfse>",
      n);
  EXPECT_EQ(n.Numero, "7");
  EXPECT_EQ(n.InfID.ID, "N7");
  EXPECT_EQ(n.Link, "https://n.example/?a=1&b=2");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "5");
  EXPECT_DOUBLE_EQ(n.Competencia, fiscal::EncodeDate(2024, 5, 13));
  EXPECT_EQ(n.Servico.ItemListaServico, "14.01");  // from the digits of the municipal code
  EXPECT_EQ(n.Servico.Discriminacao, "A\r\nB");
  EXPECT_EQ(n.Servico.ResponsavelRetencao, rtNenhum);
  EXPECT_EQ(n.NaturezaOperacao, noNenhum);
  const auto& v = n.Servico.Valores;
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 3);
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 5);
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 92);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 100);
  EXPECT_DOUBLE_EQ(v.Aliquota, 5);
  EXPECT_EQ(n.Tomador.Endereco.UF, "EX");
  EXPECT_EQ(n.Tomador.Endereco.Endereco, "1 Rue X");
  EXPECT_EQ(n.SituacaoNfse, snCancelado);
  EXPECT_TRUE(n.NfseCancelamento.Sucesso);
  EXPECT_DOUBLE_EQ(n.NfseCancelamento.DataHora, 0);  // no DataHora of the confirmation itself

  TNFSe rps;
  Ler("<Rps xmlns=\"" + kNs + "\"><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>9</Numero>"
      "</IdentificacaoRps><Status>2</Status></Rps><Tomador><Endereco><Endereco>R</Endereco><Uf>SP</Uf></Endereco>"
      "<EnderecoExterior><CodigoPais>1058</CodigoPais></EnderecoExterior></Tomador></InfDeclaracaoPrestacaoServico>"
      "</Rps>",
      rps, txmlRPS);
  EXPECT_EQ(rps.SituacaoNfse, snCancelado);
  EXPECT_EQ(rps.Tomador.Endereco.UF, "SP");
}
