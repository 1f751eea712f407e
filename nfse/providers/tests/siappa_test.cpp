// Siappa: the RPS's derived fields, both documents read back, the batch of several RPS and the line
// breaks left in it, the query by number and the cancellation (their messages and what stops them),
// the token, and the result elements read into errors, the invoice of the list and the cancellation.
#include <gtest/gtest.h>

#include <functional>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class SiappaTest : public AdaptadorFixture {
 protected:
  void Servir(bool producao = false) {
    Municipio("Siappa", "1.00", {}, {}, producao);
    ASSERT_TRUE(nfse.Provider());
  }
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Servir();
  }
  // The operation's response element around its results.
  static fiscal::testkit::CannedReply Execute(const std::string& servico, const std::string& conteudo) {
    return Resposta(Soap11("<" + servico + ".ExecuteResponse xmlns=\"issqnwebev3v2\">" + conteudo + "</" + servico +
                           ".ExecuteResponse>"));
  }
  static std::string Filho(const fiscal::TFiscalXmlDocument& d, const std::string& nome) {
    fiscal::TFiscalXmlNode no = d.Root().FindAnyNs(nome);
    return no ? no.Content() : "<absent>";
  }
  // A query by number with everything it needs.
  TInfConsultaNFSe Consulta() {
    TInfConsultaNFSe c;
    c.tpConsulta = tcPorNumero;
    c.DataInicial = fiscal::EncodeDate(2023, 5, 4);
    c.NumeroIniNFSe = "901";
    c.CodServ = "1401";
    c.CodVerificacao = "CV&1";
    return c;
  }
};

TEST_F(SiappaTest, TheRpsDerivedFields) {
  struct Caso {
    const char* nome;
    std::string documento, municipioTomador, email, outras;
    const char *natureza, *local, *aliquota, *opcaoEmail, *resumo;
    bool alertaDocumento;
  } casos[] = {
      {"person in the same town", "123.456.789-09", "3550308", "a@b.com", "Pedido 7", "F", "S", "<absent>", "S",
       "Pedido 7", false},
      {"company elsewhere", "11.222.333/0001-81", "3304557", "", "", "J", "N", "2.00", "N",
       "VIDE DESCRICAO DETALHADA", false},
      {"taker without a document", "", "3550308", "", "", "F", "S", "<absent>", "N", "VIDE DESCRICAO DETALHADA",
       true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    nfse.NotasFiscais().Clear();
    auto& nota = NovaNota();
    TNFSe& n = nota.NFSe();
    n.Tomador.IdentificacaoTomador.CpfCnpj = c.documento;
    n.Tomador.Endereco.CodigoMunicipio = c.municipioTomador;
    n.Prestador.Endereco.CodigoMunicipio = "3550308";
    n.Tomador.Contato.Email = c.email;
    n.OutrasInformacoes = c.outras;
    n.Servico.Valores.Aliquota = 2;
    nota.GerarXML();
    fiscal::TFiscalXmlDocument d;
    d.LoadFromXml(nota.XmlRps);
    EXPECT_EQ(d.Root().LocalName(), "Sdt_ws_001_in_gera_nfse_token");
    EXPECT_EQ(d.Root().Childs().size(), 25u - (c.email.empty() ? 1 : 0) - 1 - (std::string(c.local) == "S" ? 1 : 0));
    EXPECT_EQ(Filho(d, "ws_001_in_tom_nat"), c.natureza);
    EXPECT_EQ(Filho(d, "ws_001_in_nfse_local_retencao"), c.local);
    EXPECT_EQ(Filho(d, "ws_001_in_nfse_aliquota_aplicada"), c.aliquota);
    EXPECT_EQ(Filho(d, "ws_001_in_nfse_opcao_envio_e_mail"), c.opcaoEmail);
    EXPECT_EQ(Filho(d, "ws_001_in_tom_e_mail"), c.email.empty() ? "<absent>" : c.email);
    EXPECT_EQ(Filho(d, "ws_001_in_nfse_desc_resumida"), c.resumo);
    EXPECT_EQ(Filho(d, "ws_001_in_nfse_valor_deducoes"), "<absent>");
    EXPECT_EQ(nota.Alertas().find("ws_001_in_tom_cpf_cnpj") != std::string::npos, c.alertaDocumento) << nota.Alertas();
    EXPECT_EQ(n.InfID.ID, "1");
  }
  // Production says "D"; a CEP with its hyphen is written whole, with an alert.
  Servir(true);
  nfse.NotasFiscais().Clear();
  auto& nota = NovaNota();
  nota.NFSe().Tomador.Endereco.CEP = "01001-000";
  nota.GerarXML();
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(nota.XmlRps);
  EXPECT_EQ(Filho(d, "ws_001_in_opcao_execucao"), "D");
  EXPECT_EQ(Filho(d, "ws_001_in_tom_end_cep"), "01001-000");
  EXPECT_NE(nota.Alertas().find("Tamanho maior que o máximo permitido"), std::string::npos) << nota.Alertas();
}

TEST_F(SiappaTest, BothDocumentsReadBack) {
  auto& nota = NovaNota();
  TNFSe& n = nota.NFSe();
  n.Tomador.Endereco.TipoLogradouro = "R";
  n.Tomador.Endereco.Complemento = "Sala 2";
  n.Tomador.Endereco.xMunicipio = "São Paulo";
  n.OutrasInformacoes = "Pedido 7";
  n.Servico.Valores.ValorDeducoes = 10;
  nota.GerarXML();
  TNFSe lida;
  TtpXML tipo;
  std::string tratado;
  ASSERT_TRUE(Provedor().LerXML(nota.XmlRps, lida, tipo, tratado));
  EXPECT_EQ(tipo, txmlRPS);
  EXPECT_EQ(lida.Prestador.IdentificacaoPrestador.CpfCnpj, kCnpj);
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(lida.Tomador.RazaoSocial, n.Tomador.RazaoSocial);
  EXPECT_EQ(lida.Tomador.Endereco.TipoLogradouro, "R");
  EXPECT_EQ(lida.Tomador.Endereco.Endereco, "Rua das Flores");
  EXPECT_EQ(lida.Tomador.Endereco.Complemento, "Sala 2");
  EXPECT_EQ(lida.Tomador.Endereco.xMunicipio, "São Paulo");
  EXPECT_EQ(lida.Tomador.Endereco.CEP, "01001000");
  EXPECT_EQ(lida.Tomador.Contato.Email, "jose@example.com");
  EXPECT_EQ(lida.Servico.ItemListaServico, "14.01");
  EXPECT_EQ(lida.OutrasInformacoes, "Pedido 7");
  EXPECT_EQ(lida.Servico.Discriminacao, n.Servico.Discriminacao);  // the line break comes back
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorServicos, 1250.50);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorDeducoes, 10);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.Aliquota, 5);

  const std::string nfse =
      "<NFS_E_XML><cabecalho><Cab_CNPJ>11222333000181</Cab_CNPJ></cabecalho><Detalhes_NFS_e><Reg_NFS_E>"
      "<NFS_E_DATA_HORA_CAD>04/05/2023 14:30:00</NFS_E_DATA_HORA_CAD><NFS_E_NRO>77</NFS_E_NRO>"
      "<NFS_E_SERIE>E</NFS_E_SERIE><NFS_E_COD_VALIDACAO>AB12</NFS_E_COD_VALIDACAO><NFS_E_STATUS>C</NFS_E_STATUS>"
      "<NFS_E_TOM_CPF_CNPJ>12345678909</NFS_E_TOM_CPF_CNPJ><NFS_E_TOM_NOME_RSO>Cliente &amp; Cia</NFS_E_TOM_NOME_RSO>"
      "<NFS_E_TOM_END_CID>Itupeva</NFS_E_TOM_END_CID><NFS_E_TOM_PAIS_NOM>Brasil</NFS_E_TOM_PAIS_NOM>"
      "<NFS_E_DES_DET>linha1;LINHA2</NFS_E_DES_DET><NFS_E_VLR_BRUTO>100.00</NFS_E_VLR_BRUTO>"
      "<NFS_E_VLR_ISSQN>2.00</NFS_E_VLR_ISSQN><NFS_E_VLR_BASE_CALC>100.00</NFS_E_VLR_BASE_CALC>"
      "<NFS_E_ALQ_APL>2.00</NFS_E_ALQ_APL><NFS_E_DES_RES>a;b</NFS_E_DES_RES></Reg_NFS_E></Detalhes_NFS_e>"
      "</NFS_E_XML>";
  TNFSe m;
  ASSERT_TRUE(Provedor().LerXML(nfse, m, tipo, tratado));
  EXPECT_EQ(tipo, txmlNFSe);
  EXPECT_EQ(m.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(m.DataEmissao, fiscal::EncodeDateTime(2023, 5, 4, 14, 30, 0));
  EXPECT_EQ(m.Competencia, m.DataEmissao);
  EXPECT_EQ(m.Numero, "77");
  EXPECT_EQ(m.SeriePrestacao, "E");
  EXPECT_EQ(m.CodigoVerificacao, "AB12");
  EXPECT_EQ(m.SituacaoNfse, snCancelado);
  EXPECT_EQ(m.Tomador.RazaoSocial, "Cliente & Cia");
  EXPECT_EQ(m.Tomador.Endereco.xPais, "Brasil");
  EXPECT_EQ(m.Servico.Discriminacao, "linha1\r\nLINHA2");
  EXPECT_EQ(m.OutrasInformacoes, "a\r\nb");
  EXPECT_DOUBLE_EQ(m.Servico.Valores.ValorLiquidoNfse, 100);
  EXPECT_DOUBLE_EQ(m.Servico.Valores.ValorTotalNotaFiscal, 100);
  EXPECT_DOUBLE_EQ(m.Servico.Valores.Aliquota, 2);
  // Without cabecalho nothing is read, still an NFS-e; a reply is no invoice.
  TNFSe vazia;
  EXPECT_TRUE(Provedor().LerXML("<NFS_E_XML><outro/></NFS_E_XML>", vazia, tipo, tratado));
  EXPECT_EQ(vazia.Numero, "");
  EXPECT_FALSE(Provedor().LerXML("<Sdt_ws_001_out_gera_nfse_token/>", vazia, tipo, tratado));
}

TEST_F(SiappaTest, TheBatchOfSeveralRpsAndItsLineBreaks) {
  server.SetDefaultReply(Execute("ws_gera_nfse_token", ""));
  auto& E = nfse.WebService().Emite;
  NovaNota();
  NovaNota({.NumeroRps = "2"});
  nfse.Emitir("42", meAutomatico, false);
  const auto p = Pedidos().back();
  EXPECT_EQ(p.Path, "/RecepcionarSincrono");
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(p.CorpoSoap);
  EXPECT_EQ(d.Root().LocalName(), "ws_gera_nfse_token.Execute");
  EXPECT_EQ(d.Root().FindAllAnyNs("Sdt_ws_001_in_gera_nfse_token").size(), 2u);
  // The text a user typed stays what it was; a line break goes as its reference.
  EXPECT_EQ(E.ArquivoEnvio.find("&#10;"), std::string::npos);
  nfse.NotasFiscais()[0].NFSe().OutrasInformacoes = "literal &#10; texto";
  nfse.Emitir("42", meAutomatico, false);
  EXPECT_NE(E.ArquivoEnvio.find("literal &amp;#10; texto"), std::string::npos) << E.ArquivoEnvio;
  nfse.NotasFiscais().Clear();
  for (int i = 0; i < 51; ++i) NovaNota();
  const size_t enviados = Pedidos().size();
  nfse.Emitir("42", meAutomatico, false);
  EXPECT_EQ(Codigos(E.Erros), std::vector<std::string>{"X003"});
  EXPECT_EQ(Pedidos().size(), enviados);
}

TEST_F(SiappaTest, EmissionReplies) {
  auto& E = nfse.WebService().Emite;
  auto emitir = [&](const std::string& conteudo) {
    server.SetDefaultReply(Execute("ws_gera_nfse_token", conteudo));
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
  };
  emitir("<Sdt_ws_001_out_gera_nfse_token><ws_001_out_status_retorno>S</ws_001_out_status_retorno>"
         "<ws_001_out_nfse_numero>15</ws_001_out_nfse_numero>"
         "<ws_001_out_nfse_data_hora>04/05/2023 14:30:00</ws_001_out_nfse_data_hora>"
         "<ws_001_out_nfse_cod_validacao>AB12</ws_001_out_nfse_cod_validacao></Sdt_ws_001_out_gera_nfse_token>");
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(E.NumeroNota, "15");
  EXPECT_EQ(E.Data, fiscal::EncodeDateTime(2023, 5, 4, 14, 30, 0));
  EXPECT_EQ(E.CodigoVerificacao, "AB12");
  // An accepted emission without a usable number (nor a protocol) issued nothing.
  for (const char* numero : {"", " ", "0"}) {
    SCOPED_TRACE(numero);
    emitir(std::string("<Sdt_ws_001_out_gera_nfse_token><ws_001_out_status_retorno>S</ws_001_out_status_retorno>"
                       "<ws_001_out_nfse_numero>") + numero + "</ws_001_out_nfse_numero></Sdt_ws_001_out_gera_nfse_token>");
    EXPECT_EQ(Codigos(E.Erros), std::vector<std::string>{"X215"});
    EXPECT_FALSE(E.Sucesso);
  }
  // A refusal: its code and message.
  emitir("<Sdt_ws_001_out_gera_nfse_token><ws_001_out_status_retorno>N</ws_001_out_status_retorno>"
         "<ws_001_out_codigo_retorno>12</ws_001_out_codigo_retorno><ws_001_out_msg_retorno>Token inválido"
         "</ws_001_out_msg_retorno></Sdt_ws_001_out_gera_nfse_token>");
  ASSERT_EQ(Codigos(E.Erros), std::vector<std::string>{"12"});
  EXPECT_EQ(E.Erros[0].Descricao, "Token inválido");
  EXPECT_EQ(E.Erros[0].Correcao, "");
  EXPECT_FALSE(E.Sucesso);
  // No status but a token: no message of the platform, and no success: the template says why.
  emitir("<Sdt_ws_001_out_gera_nfse_token><ws_001_out_token>abc</ws_001_out_token></Sdt_ws_001_out_gera_nfse_token>");
  EXPECT_EQ(Codigos(E.Erros), std::vector<std::string>{"X999"});
  EXPECT_FALSE(E.Sucesso);
  emitir("");
  EXPECT_EQ(Codigos(E.Erros), std::vector<std::string>{"X203"});
  EXPECT_FALSE(E.Sucesso);
}

TEST_F(SiappaTest, QueryByNumber) {
  auto& C = nfse.WebService().ConsultaNFSe;
  const std::string resultado =
      "<Sdt_ws_003_out_cons_nfse_token><ws_003_out_status_retorno>S</ws_003_out_status_retorno>"
      "<ws_003_out_nfse_numero>{N}</ws_003_out_nfse_numero>"
      "<ws_003_out_nfse_data_hora>04/05/2023 14:30:00</ws_003_out_nfse_data_hora>"
      "<ws_003_out_nfse_cod_validacao>AB12</ws_003_out_nfse_cod_validacao>"
      "<ws_003_out_nfse_url_emissao>https://x.example/n?a=1&amp;b=2</ws_003_out_nfse_url_emissao>"
      "<ws_003_out_msg_retorno>{M}</ws_003_out_msg_retorno></Sdt_ws_003_out_cons_nfse_token>";
  auto responder = [&](const std::string& numero, const std::string& msg) {
    std::string r = resultado;
    fiscal::ReplaceAll(r, "{N}", numero);
    fiscal::ReplaceAll(r, "{M}", msg);
    server.SetDefaultReply(Execute("ws_consulta_nfse_token", r));
  };
  auto& nota = NovaNota();
  nota.NFSe().Numero = "901";
  responder("901", "A nfs-e de teste está cancelada");
  nfse.ConsultarNFSeGenerico(Consulta());
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
  EXPECT_TRUE(C.Sucesso);
  const auto p = Pedidos().back();
  EXPECT_EQ(p.Path, "/ConsultarNFSe");
  EXPECT_NE(p.CorpoSoap.find("<ws_003_in_nfse_ano>2023</ws_003_in_nfse_ano><ws_003_in_nfse_mes>05</ws_003_in_nfse_mes>"
                             "<ws_003_in_nfse_numero>901</ws_003_in_nfse_numero>"),
            std::string::npos) << p.CorpoSoap;
  EXPECT_NE(p.CorpoSoap.find("<ws_003_in_nfse_cod_validacao>CV&amp;1</ws_003_in_nfse_cod_validacao>"
                             "<ws_003_in_nfse_opcao_envio_e_mail>N</ws_003_in_nfse_opcao_envio_e_mail>"
                             "<ws_003_in_opcao_execucao>T</ws_003_in_opcao_execucao>"),
            std::string::npos) << p.CorpoSoap;
  EXPECT_EQ(C.NumeroNota, "901");
  EXPECT_EQ(C.Link, "https://x.example/n?a=1&b=2");
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().SituacaoNfse, snCancelado);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().StatusRps, srCancelado);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().CodigoVerificacao, "AB12");
  // The same words with a capital letter are no cancellation; an unknown number is a new invoice.
  responder("905", "A NFS-e de teste está cancelada");
  nfse.ConsultarNFSeGenerico(Consulta());
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  const TNFSe& nova = nfse.NotasFiscais()[1].NFSe();
  EXPECT_EQ(nova.Numero, "905");
  EXPECT_EQ(nova.Link, "https://x.example/n?a=1&b=2");
  EXPECT_EQ(nova.CodigoVerificacao, "AB12");
  EXPECT_EQ(nova.SituacaoNfse, snNormal);
  // No result element.
  server.SetDefaultReply(Execute("ws_consulta_nfse_token", ""));
  nfse.ConsultarNFSeGenerico(Consulta());
  EXPECT_EQ(Codigos(C.Erros), std::vector<std::string>{"X999"});
  EXPECT_EQ(C.Erros[0].Descricao, "Erro de Conexão: Webservice não retornou informações");
  EXPECT_FALSE(C.Sucesso);

  // The first missing datum stops the query.
  const size_t enviados = Pedidos().size();
  struct Caso {
    std::function<void(TInfConsultaNFSe&)> mudar;
    const char* codigo;
  } casos[] = {
      {[](TInfConsultaNFSe& c) { c = {}; c.tpConsulta = tcPorNumero; }, "X115"},
      {[](TInfConsultaNFSe& c) { c.NumeroIniNFSe.clear(); c.CodServ.clear(); }, "X108"},
      {[](TInfConsultaNFSe& c) { c.CodServ.clear(); }, "X123"},
      {[](TInfConsultaNFSe& c) { c.CodVerificacao.clear(); }, "X117"},
  };
  for (const auto& c : casos) {
    TInfConsultaNFSe inf = Consulta();
    c.mudar(inf);
    nfse.ConsultarNFSeGenerico(inf);
    EXPECT_EQ(Codigos(C.Erros), std::vector<std::string>{c.codigo});
  }
  nfse.Configuracoes().Geral().Emitente.WSUser.clear();
  nfse.ConsultarNFSeGenerico(Consulta());
  EXPECT_EQ(Codigos(C.Erros), std::vector<std::string>{"X119"});
  EXPECT_EQ(Pedidos().size(), enviados);
}

TEST_F(SiappaTest, CancellationAndItsReplies) {
  auto& X = nfse.WebService().CancelaNFSe;
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.DataEmissaoNFSe = fiscal::EncodeDate(2023, 5, 4);
  canc.CodServ = "1401";
  canc.CodVerificacao = "AB12";
  auto responder = [&](const std::string& status, const std::string& msg) {
    server.SetDefaultReply(Execute("ws_cancela_nfse_token",
                                   "<Sdt_ws_002_out_canc_nfse_token><ws_002_out_status_retorno>" + status +
                                       "</ws_002_out_status_retorno><ws_002_out_codigo_retorno>3"
                                       "</ws_002_out_codigo_retorno><ws_002_out_msg_retorno>" + msg +
                                       "</ws_002_out_msg_retorno></Sdt_ws_002_out_canc_nfse_token>"));
  };
  responder("S", "NFS-e cancelada");
  nfse.CancelarNFSe(canc);
  ASSERT_EQ(X.Erros.Count(), 0) << X.Erros[0].Descricao;
  EXPECT_TRUE(X.Sucesso);
  EXPECT_EQ(X.RetCancelamento->MsgCanc, "NFS-e cancelada");
  EXPECT_EQ(X.RetCancelamento->DataHora, fiscal::DateOf(fiscal::Now()));
  EXPECT_NE(Pedidos().back().CorpoSoap.find("<ws_002_in_nfse_ano>2023</ws_002_in_nfse_ano><ws_002_in_nfse_mes>05"),
            std::string::npos);
  responder("N", "Nota já cancelada");
  nfse.CancelarNFSe(canc);
  EXPECT_FALSE(X.Sucesso);
  EXPECT_EQ(X.RetCancelamento->MsgCanc, "Nota já cancelada");
  EXPECT_EQ(X.RetCancelamento->DataHora, 0);
  EXPECT_EQ(Codigos(X.Erros), std::vector<std::string>{"3"});

  const size_t enviados = Pedidos().size();
  TInfCancelamento semData = canc;
  semData.DataEmissaoNFSe = 0;
  semData.NumeroNFSe.clear();
  nfse.CancelarNFSe(semData);
  EXPECT_EQ(Codigos(X.Erros), std::vector<std::string>{"X122"});
  TInfCancelamento semServico = canc;
  semServico.CodServ.clear();
  nfse.CancelarNFSe(semServico);
  EXPECT_EQ(Codigos(X.Erros), std::vector<std::string>{"X123"});
  EXPECT_EQ(Pedidos().size(), enviados);
}

TEST_F(SiappaTest, Token) {
  auto& T = nfse.WebService().GerarToken;
  server.SetDefaultReply(Execute("ws_gera_token", "<Ws_000_out_token>TK1</Ws_000_out_token>"
                                                  "<Ws_000_out_data_expiracao>05/05/2023 10:15</Ws_000_out_data_expiracao>"));
  nfse.GerarToken();
  ASSERT_EQ(T.Erros.Count(), 0) << T.Erros[0].Descricao;
  EXPECT_TRUE(T.Sucesso);
  EXPECT_EQ(T.Token, "TK1");
  EXPECT_EQ(T.DataExpiracao, fiscal::EncodeDateTime(2023, 5, 5, 10, 15, 0));
  // No root of its own, no token element: the four credentials and the environment, escaped.
  const auto p = Pedidos().back();
  EXPECT_EQ(p.CorpoSoap, "<ws_gera_token.Execute xmlns=\"issqnwebev3v2\"><Ws_000_in_prest_insc_seq>" +
                             fiscal::XmlEscape(kUsuario) + "</Ws_000_in_prest_insc_seq><Ws_000_in_prest_cnpj>" + kCnpj +
                             "</Ws_000_in_prest_cnpj><Ws_000_in_prest_ws_senha>" + fiscal::XmlEscape(kSenha) +
                             "</Ws_000_in_prest_ws_senha><Ws_000_in_opc_execucao>T</Ws_000_in_opc_execucao>"
                             "</ws_gera_token.Execute>");
  server.SetDefaultReply(Execute("ws_gera_token", "<Ws_000_out_status_retorno>N</Ws_000_out_status_retorno>"
                                                  "<Ws_000_out_codigo_retorno>9</Ws_000_out_codigo_retorno>"
                                                  "<Ws_000_out_msg_retorno>Senha inválida</Ws_000_out_msg_retorno>"));
  nfse.GerarToken();
  EXPECT_EQ(Codigos(T.Erros), std::vector<std::string>{"9"});
  EXPECT_FALSE(T.Sucesso);
  EXPECT_EQ(T.Token, "");
  const size_t enviados = Pedidos().size();
  nfse.Configuracoes().Geral().Emitente.WSUser.clear();
  nfse.GerarToken();
  EXPECT_EQ(Codigos(T.Erros), std::vector<std::string>{"X119"});
  EXPECT_EQ(Pedidos().size(), enviados);
}

}  // namespace
