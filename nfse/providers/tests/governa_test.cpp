// Governa: the RPS document by collection regime and version, its service lines, the RPS and the issued
// invoice read back, the batch and requests as sent (escaped whole), what stops a request before it is
// sent, and the replies' flags read into errors.
#include <gtest/gtest.h>

#include "fiscal/datetime.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class GovernaTest : public AdaptadorFixture {
 protected:
  void Servir(const std::string& versao = "1.00", const std::string& params = "VersaoArquivo:4|VersaoImpressao:5") {
    Municipio("Governa", versao, params);
    ASSERT_TRUE(nfse.Provider());
  }
  // The names of the children of tcInfRps, in order, and the text of one of them.
  static std::vector<std::string> Nomes(const std::string& xml) {
    fiscal::TFiscalXmlDocument d;
    d.LoadFromXml(xml);
    std::vector<std::string> nomes;
    for (const auto& no : d.Root().FindAnyNs("tcInfRps").Childs()) nomes.push_back(no.LocalName());
    return nomes;
  }
  static std::string Campo(const std::string& xml, const std::string& nome) {
    fiscal::TFiscalXmlDocument d;
    d.LoadFromXml(xml);
    fiscal::TFiscalXmlNode no = d.Root().FindAnyNs("tcInfRps").FindAnyNs(nome);
    return no ? no.Content() : "<absent>";
  }
  static bool Tem(const std::vector<std::string>& nomes, const std::string& nome) {
    return std::find(nomes.begin(), nomes.end(), nome) != nomes.end();
  }
  // The names from `de` up to `ate` (both included).
  static std::vector<std::string> Trecho(const std::vector<std::string>& nomes, const std::string& de, size_t n) {
    auto it = std::find(nomes.begin(), nomes.end(), de);
    if (it == nomes.end()) return {};
    return std::vector<std::string>(it, it + std::min<size_t>(n, nomes.end() - it));
  }
  static fiscal::testkit::CannedReply Retorno(const std::string& operacao, const std::string& documento) {
    return Resposta(Soap11("<" + operacao + "Response xmlns=\"http://tempuri.org/\"><" + operacao + "Result>" +
                           Embrulhar("{DOC:esc}", documento) + "</" + operacao + "Result></" + operacao + "Response>"));
  }
};

TEST_F(GovernaTest, TheRegimeBlockByRegimeAndVersion) {
  for (const char* versao : {"1.00", "1.01"}) {
    SCOPED_TRACE(versao);
    Servir(versao);
    nfse.NotasFiscais().Clear();
    auto& nota = NovaNota();
    TNFSe& n = nota.NFSe();
    // Without a regime: the form of taxation and the kind of collection only.
    n.TipoRecolhimento = "A";
    std::string xml = nota.GerarXML();
    auto nomes = Nomes(xml);
    EXPECT_EQ(Campo(xml, "tsFrmTrb"), "11");
    EXPECT_EQ(Campo(xml, "tsTipRec"), "A");
    for (const char* ausente : {"tsRegRec", "tsFrmRec", "tsDatEmsRps", "tsMesCmp", "tsAnoCpt", "tsEstServ", "tsMunSvc",
                                "tsDesOtrRtn"})
      EXPECT_FALSE(Tem(nomes, ausente)) << ausente;

    n.RegRec = regSimplesNacional;
    n.FrmRec = frmRetidoNaFonte;
    n.Competencia = fiscal::EncodeDate(2023, 3, 1);
    n.DataEmissao = fiscal::EncodeDate(2023, 3, 15);
    n.Servico.UFPrestacao = "";
    n.Servico.CodigoMunicipio = "";
    n.Servico.Valores.ValorDeducoes = 1234.5;
    xml = nota.GerarXML();
    nomes = Nomes(xml);
    EXPECT_EQ(Campo(xml, "tsRegRec"), "11");
    EXPECT_EQ(Campo(xml, "tsFrmRec"), "01");
    EXPECT_EQ(Campo(xml, "tsDatEmsRps"), "20230315");
    EXPECT_FALSE(Tem(nomes, "tsFrmTrb"));
    if (std::string(versao) == "1.01") {
      EXPECT_EQ(Trecho(nomes, "tsMesCmp", 3), (std::vector<std::string>{"tsMesCmp", "tsAnoCmp", "tsDatEmsRps"}));
      EXPECT_EQ(Campo(xml, "tsMesCmp"), "03");
      EXPECT_EQ(Campo(xml, "tsAnoCmp"), "2023");
    } else {
      EXPECT_EQ(Trecho(nomes, "tsDatEmsRps", 3), (std::vector<std::string>{"tsDatEmsRps", "tsAnoCpt", "tsMesCpt"}));
      EXPECT_EQ(Campo(xml, "tsAnoCpt"), "2023");
      EXPECT_EQ(Campo(xml, "tsMesCpt"), "03");
    }
    // The place of service falls back on the taker's; amounts with a decimal comma.
    EXPECT_EQ(Campo(xml, "tsEstServ"), "SP");
    EXPECT_EQ(Campo(xml, "tsMunSvc"), "3550308");
    EXPECT_EQ(Campo(xml, "tsVlrDed"), "1234,50");
    EXPECT_EQ(Campo(xml, "tsVlrPIS"), "0,00");
    EXPECT_EQ(Campo(xml, "tsVrsImp"), "5");
  }
}

TEST_F(GovernaTest, ServiceLinesAndTheRpsReadBack) {
  Servir();
  auto& nota = NovaNota();
  TNFSe& n = nota.NFSe();
  n.RegRec = regNaoIncidencia;
  n.FrmRec = frmFixoMensal;
  n.Servico.Valores.Aliquota = 2;
  n.OutrasInformacoes = "Linha 1\r\nLinha 2";
  for (int i = 1; i <= 21; ++i) {
    auto& item = n.Servico.ItemServico.New();
    item.Descricao = "Item " + std::to_string(i);
    item.ValorUnitario = i == 1 ? 100 : i == 2 ? 50 : 0;
  }
  const std::string xml = nota.GerarXML();
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(xml);
  const auto itens = d.Root().FindAnyNs("tcInfRps").FindAnyNs("tcItensRps").FindAllAnyNs("tcItemRps");
  ASSERT_EQ(itens.size(), 21u);
  EXPECT_EQ(itens[20].FindAnyNs("tsSeqItem").Content(), "21");
  EXPECT_EQ(itens[0].FindAnyNs("tsVlrUnt").Content(), "100,00");
  EXPECT_NE(nota.Alertas().find("Máximo 20"), std::string::npos) << nota.Alertas();

  // Read back: the fields the document carries, the lines each of quantity 1, the totals from them.
  TNFSe lida;
  TtpXML tipo = txmlNFSe;
  std::string tratado;
  Provedor().LerXML(xml, lida, tipo, tratado);
  EXPECT_EQ(tipo, txmlRPS);
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "1");
  EXPECT_EQ(lida.RegRec, regNaoIncidencia);
  EXPECT_EQ(lida.FrmRec, frmFixoMensal);
  EXPECT_EQ(lida.DataEmissao, fiscal::EncodeDate(2024, 5, 13));
  EXPECT_EQ(lida.OutrasInformacoes, "Linha 1\r\nLinha 2");
  EXPECT_EQ(lida.Tomador.RazaoSocial, n.Tomador.RazaoSocial);
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(lida.Tomador.Endereco.CEP, "01001000");
  EXPECT_EQ(lida.Tomador.Contato.Email, "jose@example.com");
  EXPECT_EQ(lida.Servico.CodigoTributacaoMunicipio, "140101");
  EXPECT_EQ(lida.Servico.UFPrestacao, "SP");  // the taker's, written where the service names none
  EXPECT_EQ(lida.Servico.CodigoMunicipio, "3550308");
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 21);
  EXPECT_EQ(lida.Servico.ItemServico[1].Descricao, "Item 2");
  EXPECT_DOUBLE_EQ(lida.Servico.ItemServico[1].Quantidade, 1);
  const auto& v = lida.Servico.Valores;
  EXPECT_DOUBLE_EQ(v.Aliquota, 2);
  EXPECT_DOUBLE_EQ(v.ValorServicos, 150);
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 150);
  EXPECT_DOUBLE_EQ(v.BaseCalculo, 150);
  EXPECT_DOUBLE_EQ(v.ValorIss, 3);
  // Read again into the same invoice: the lines replace the invoice's.
  Provedor().LerXML(xml, lida, tipo, tratado);
  EXPECT_EQ(lida.Servico.ItemServico.Count(), 21);

  // The kind is the root's name, not a text somewhere in it; codes read back.
  TNFSe outra;
  Provedor().LerXML("<tcRps><tcInfRps><tsRegRec>11</tsRegRec><tsFrmRec></tsFrmRec></tcInfRps></tcRps>", outra, tipo,
                    tratado);
  EXPECT_EQ(tipo, txmlRPS);
  EXPECT_EQ(outra.RegRec, regSimplesNacional);
  EXPECT_EQ(outra.FrmRec, frmNenhum);
  Provedor().LerXML("<Retorno><Nfse><NumNot>7</NumNot><Obs>tcRps</Obs></Nfse></Retorno>", outra, tipo, tratado);
  EXPECT_EQ(tipo, txmlNFSe);
  EXPECT_EQ(outra.Numero, "7");
}

TEST_F(GovernaTest, TheIssuedInvoiceReads) {
  Servir();
  TNFSe n;
  TtpXML tipo = txmlRPS;
  std::string tratado;
  const std::string xml =
      "<ConsultaNfse><Nfse><NumNot>901</NumNot><CodVer>CV901</CodVer><DtemiNfse>2024-05-13</DtemiNfse>"
      "<NumRps>1</NumRps><RzSocialPr>Oficina &amp; Cia</RzSocialPr><CNPJPr>11222333000181</CNPJPr>"
      "<CodCadBic>12345678</CodCadBic><EndUFPr>SP</EndUFPr><NomTmd>Maria</NomTmd><NumDocTmd>12345678909</NumDocTmd>"
      "<CodAti>9511800</CodAti><DesSvc>Conserto;Garantia</DesSvc><VlrUnt>25,00</VlrUnt><VlrPIS>1,00</VlrPIS>"
      "<VlrINSS>2,00</VlrINSS><ItemNfse><DesSvc>Tela</DesSvc><QdeSvc>2,00</QdeSvc><VlrUnt>10,00</VlrUnt></ItemNfse>"
      "<ItemNfse><DesSvc>Cabo</DesSvc><QdeSvc>1,00</QdeSvc><VlrUnt>5,00</VlrUnt></ItemNfse></Nfse></ConsultaNfse>";
  for (int vez = 0; vez < 2; ++vez) {
    Provedor().LerXML(xml, n, tipo, tratado);
    EXPECT_EQ(tipo, txmlNFSe);
    EXPECT_EQ(n.Numero, "901");
    EXPECT_EQ(n.CodigoVerificacao, "CV901");
    EXPECT_EQ(n.DataEmissao, fiscal::EncodeDate(2024, 5, 13));
    EXPECT_EQ(n.Competencia, n.DataEmissao);
    EXPECT_EQ(n.Prestador.RazaoSocial, "Oficina & Cia");
    EXPECT_EQ(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "12345678");
    EXPECT_EQ(n.Tomador.RazaoSocial, "Maria");
    EXPECT_EQ(n.Servico.CodigoCnae, "9511800");
    EXPECT_EQ(n.Servico.Discriminacao, "Conserto\r\nGarantia");
    EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 25);
    EXPECT_DOUBLE_EQ(n.Servico.Valores.RetencoesFederais, 3);
    EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 25);
    ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
    EXPECT_DOUBLE_EQ(n.Servico.ItemServico[0].ValorTotal, 20);
  }
}

TEST_F(GovernaTest, TheMessagesAsSent) {
  Servir("1.00", "");
  nfse.Configuracoes().Geral().Emitente.InscMun = "12.345.678-9";
  NovaNota();
  NovaNota({.NumeroRps = "2"});
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  const std::string& msg = E.ArquivoEnvio;
  // Without Params the versions go empty; the registration by its digits; the RPS without namespace.
  EXPECT_EQ(msg.rfind("<tcLoteRps><tsCodCadBic>123456789</tsCodCadBic><tsVrsArq></tsVrsArq><tsChvAcs>ch&amp;ve&lt;1&gt;"
                      "</tsChvAcs><tcRps><tcInfRps><tsNumRps>1</tsNumRps>",
                      0),
            0u)
      << msg;
  const size_t ini = msg.find("<tcRps>"), fim = msg.find("</tcRps>");
  ASSERT_NE(fim, std::string::npos);
  EXPECT_EQ(Campo(msg.substr(ini, fim + 8 - ini), "tsVrsImp"), "");
  size_t rps = 0;
  for (size_t p = msg.find("<tcRps>"); p != std::string::npos; p = msg.find("<tcRps>", p + 1)) ++rps;
  EXPECT_EQ(rps, 2u);
  EXPECT_EQ(msg.find("xmlns"), std::string::npos);
  // In the body the message is escaped whole: the taker's "&amp;" goes as "&amp;amp;".
  const auto pedidos = Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_NE(pedidos[0].CorpoSoap.find("José da Silva &amp;amp; Filhos &amp;lt;Consertos&amp;gt;"), std::string::npos);
  EXPECT_EQ(pedidos[0].CorpoSoap.find("<tcLoteRps>"), std::string::npos);

  // What stops a request: the RPS number first, then the code; the reason of a cancellation.
  auto& ws = nfse.WebService();
  nfse.ConsultarNFSePorRps("", "A1", "1");
  ASSERT_EQ(ws.ConsultaNFSeporRps.Erros.Count(), 1);
  EXPECT_EQ(ws.ConsultaNFSeporRps.Erros[0].Codigo, "X102");
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  EXPECT_EQ(ws.ConsultaNFSeporRps.Erros[0].Codigo, "X117");
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.CodVerificacao = "CV901";
  nfse.CancelarNFSe(canc);
  ASSERT_EQ(ws.CancelaNFSe.Erros.Count(), 1);
  EXPECT_EQ(ws.CancelaNFSe.Erros[0].Codigo, "X110");
  EXPECT_EQ(Pedidos().size(), 1u);
  // The reason is escaped.
  canc.MotCancelamento = "Valor <errado> & duplicado";
  nfse.CancelarNFSe(canc);
  EXPECT_NE(ws.CancelaNFSe.ArquivoEnvio.find("<tsDesMotCan>Valor &lt;errado&gt; &amp; duplicado</tsDesMotCan>"),
            std::string::npos)
      << ws.CancelaNFSe.ArquivoEnvio;
}

TEST_F(GovernaTest, TheFlagsOfTheReplies) {
  Servir();
  NovaNota();
  NovaNota({.NumeroRps = "2"});
  auto& ws = nfse.WebService();
  // One RPS refused: its error, both summaries, the response with the second; no success.
  server.SetDefaultReply(Retorno(
      "RecepcionarLoteRps",
      "<tcRetornoLoteRps><tcValidaLoteRps><tsFlgEtt>V</tsFlgEtt><tsDesOco>Lote valido</tsDesOco></tcValidaLoteRps>"
      "<tcRetRps><tcInfRetRps><tsFlgRet>V</tsFlgRet><tsDesOco>Ok</tsDesOco><tsNumRps>1</tsNumRps><tsNumNot>901"
      "</tsNumNot><tsCodVer>CV1</tsCodVer></tcInfRetRps><tcInfRetRps><tsFlgRet>N</tsFlgRet><tsDesOco>CPF inválido"
      "</tsDesOco><tsNumRps>2</tsNumRps></tcInfRetRps></tcRetRps></tcRetornoLoteRps>"));
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = ws.Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "N");
  EXPECT_EQ(E.Erros[0].Descricao, "CPF inválido");
  EXPECT_FALSE(E.Sucesso);
  ASSERT_EQ(E.Resumos.Count(), 2);
  EXPECT_EQ(E.Resumos[0].NumeroNota, "901");
  EXPECT_EQ(E.NumeroRps, "2");
  EXPECT_EQ(E.Situacao, "N");

  // A validation message without text: the element itself is the description.
  server.SetDefaultReply(Retorno("RecepcionarLoteRps",
                                 "<tcRetornoLoteRps><tcValidaLoteRps><tsFlgEtt>E</tsFlgEtt><tsDesOco/></tcValidaLoteRps>"
                                 "</tcRetornoLoteRps>"));
  nfse.Emitir("42", meAutomatico, false);
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "E");
  EXPECT_NE(E.Erros[0].Descricao.find("<tcValidaLoteRps"), std::string::npos) << E.Erros[0].Descricao;
  EXPECT_FALSE(E.Sucesso);

  // A refused cancellation is no success.
  server.SetDefaultReply(Retorno("RecepcionarLoteNotasCanceladas",
                                 "<tcRetornoLoteCancelamento><tcRetNotCan><tcInfRetNotCan><tsNumNot>901</tsNumNot>"
                                 "<tsCodVer>CV901</tsCodVer><tsFlgRet>N</tsFlgRet><tsDesOco>Nota já cancelada"
                                 "</tsDesOco></tcInfRetNotCan></tcRetNotCan></tcRetornoLoteCancelamento>"));
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.CodVerificacao = "CV901";
  canc.MotCancelamento = "Erro";
  nfse.CancelarNFSe(canc);
  const auto& X = ws.CancelaNFSe;
  ASSERT_EQ(X.Erros.Count(), 1);
  EXPECT_EQ(X.Erros[0].Descricao, "Nota já cancelada");
  EXPECT_FALSE(X.Sucesso);
  EXPECT_EQ(X.NumeroNota, "901");
  EXPECT_EQ(X.DescSituacao, "Nota já cancelada");
  ASSERT_EQ(X.Resumos.Count(), 1);
}

}  // namespace
