// Infisc: the own "NFS-e" document (reference, pieces of the additional information, taker by CPF or
// CNPJ, ISS sums), reading returned documents, the range and key queries, the cancellation and the
// situation kept from the batch query; the ABRASF versions' RPS identifiers and reply repairs.
#include <gtest/gtest.h>

#include <memory>

#include "proprio/Infisc.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNs = "http://ws.pc.gif.com.br/";

class InfiscTest : public AdaptadorFixture {
 protected:
  void Servir(const std::string& versao) {
    Certificado();
    Municipio("Infisc", versao);
    ASSERT_TRUE(nfse.Provider());
    Provedor().ConfigSchemas().Validar = false;
  }
  // The RPS document the writer makes for the invoice.
  static fiscal::testkit::CannedReply Embrulhado(const std::string& operacao, const std::string& doc) {
    return Resposta(Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"" + kNs + "\"><return>" +
                           fiscal::EscapeXmlMessage(doc) + "</return></ns2:" + operacao + "Response>"));
  }
  // A returned NFS-e with its number and RPS.
  static std::string Nfse(const std::string& numero, const std::string& extra = {}) {
    return "<NFS-e><infNFSe versao=\"1.1\"><Id><cNFS-e>77</cNFS-e><mod>98</mod><serie>S</serie><nNFS-e>" + numero +
           "</nNFS-e><dEmi>2024-03-01</dEmi><hEmi>14:05</hEmi><cancelada>N</cancelada></Id><prest><CNPJ>"
           "11222333000181</CNPJ><xNome>Oficina</xNome></prest><TomS><CPF>12345678909</CPF><xNome>José</xNome></TomS>" +
           extra + "</infNFSe></NFS-e>";
  }
};

TEST(InfiscReferencia, StateSeriesNumberAndWidths) {
  EXPECT_EQ(infisc::SiglaUFToCodigo("RS"), 43);
  EXPECT_EQ(infisc::SiglaUFToCodigo("rs"), -1);
  EXPECT_EQ(infisc::SiglaUFToCodigo(""), -1);
  TNFSe n;
  n.Prestador.Endereco.UF = "RS";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
  n.ModeloNFSe = "98";
  n.SeriePrestacao = "a";
  n.Numero = "1234567890";
  n.cNFSe = 77;
  const std::string ref = infisc::ReferenciaNF(n);
  EXPECT_EQ(ref, "43" "11222333000181" "98" "00A" "123456789" "000000077");
  EXPECT_EQ(ref.size(), 39u);
  n.Prestador.Endereco.UF = "rs";
  EXPECT_EQ(infisc::ReferenciaNF(n).rfind("-1", 0), 0u);
  const auto pedacos = infisc::PedacosInfAdic(std::string(250, 'a') + std::string(250, 'b') + std::string(100, 'c'));
  ASSERT_EQ(pedacos.size(), 3u);
  EXPECT_EQ(pedacos[0], std::string(250, 'a'));
  EXPECT_EQ(pedacos[1], std::string(250, 'b'));
  EXPECT_EQ(pedacos[2], std::string(100, 'c'));
  EXPECT_TRUE(infisc::PedacosInfAdic("").empty());
}

TEST_F(InfiscTest, TheDocumentOfEachVersion) {
  Servir("1.01");
  auto& nota = NovaNota({.CpfCnpjTomador = "12345678000195"});
  TNFSe& n = nota.NFSe();
  n.OutrasInformacoes = std::string(600, 'x');
  n.Servico.Valores.IssRetido = stNormal;
  for (double base : {100.0, 50.5}) {
    auto& i = n.Servico.ItemServico.New();
    i.CodServ = "1";
    i.Descricao = "Conserto";
    i.ItemListaServico = "14.01";
    i.Quantidade = 1;
    i.ValorUnitario = 10;
    i.BaseCalculo = base;
    i.ValorISS = base / 20;
  }
  n.Servico.ItemServico[1].ValorISSST = 2;
  auto dp = Documento(nota);
  auto& d = *dp;
  const auto inf = d.Root().FindAnyNs("infNFSe");
  EXPECT_EQ(inf.GetAttribute("versao"), "1.1");
  EXPECT_TRUE(inf.FindAnyNs("TomS").FindAnyNs("CNPJ"));
  const auto pedacos = inf.FindAllAnyNs("infAdic");
  ASSERT_EQ(pedacos.size(), 3u);
  EXPECT_EQ(pedacos[2].Content().size(), 100u);
  const auto dets = inf.FindAllAnyNs("det");
  ASSERT_EQ(dets.size(), 2u);
  EXPECT_EQ(dets[0].FindAnyNs("serv").FindAnyNs("xServ").Content(), "Conserto (Class.: 14.01)");
  EXPECT_EQ(dets[0].FindAnyNs("serv").FindAnyNs("vUnit").Content(), "10.0000");
  // The item with ISS by substitution has no vBCISS but its own group; both count in the sums.
  EXPECT_FALSE(dets[1].FindAnyNs("serv").FindAnyNs("vBCISS"));
  EXPECT_EQ(dets[1].FindAnyNs("ISSST").FindAnyNs("vRedBCST").Content(), "0.00");
  EXPECT_EQ(inf.FindAnyNs("total").FindAnyNs("ISS").FindAnyNs("vBCISS").Content(), "150.50");
  // The long description and the long pieces are written whole, with their alerts.
  EXPECT_NE(nota.Alertas().find("xServ"), std::string::npos) << nota.Alertas();

  Servir("1.00");
  n.OutrasInformacoes = "   ";
  n.Servico.Valores.IssRetido = stRetencao;
  n.Servico.Valores.ValorIssRetido = 62.53;
  auto d100p = Documento(nota);
  auto& d100 = *d100p;
  const auto inf100 = d100.Root().FindAnyNs("infNFSe");
  EXPECT_EQ(inf100.GetAttribute("versao"), "1.00");
  EXPECT_FALSE(inf100.FindAnyNs("Observacoes"));
  EXPECT_FALSE(inf100.FindAnyNs("infAdic"));
  EXPECT_EQ(inf100.FindAnyNs("det").FindAnyNs("serv").FindAnyNs("vUnit").Content(), "10.000");
  const auto iss = inf100.FindAnyNs("total").FindAnyNs("ISS");
  EXPECT_EQ(iss.FindAnyNs("vSTISS").Content(), "62.53");
  EXPECT_FALSE(iss.FindAnyNs("vBCISS"));
}

TEST_F(InfiscTest, ReadingAReturnedDocument) {
  Servir("1.01");
  const std::string transportadora =
      "<transportadora><xNomeTrans>T</xNomeTrans><cMunTrans>4314902</cMunTrans><cPaisTrans>1058</cPaisTrans>"
      "<vTipoFreteTrans>1</vTipoFreteTrans></transportadora>";
  const std::string itens =
      "<det><nItem>1</nItem><serv><cServ>7</cServ><xServ>Troca</xServ><vServ>100</vServ><localTributacao>4314902"
      "</localTributacao></serv></det><det><nItem>2</nItem></det>";
  TNFSe n;
  TtpXML tipo;
  std::string tratado;
  ASSERT_TRUE(Provedor().LerXML(Nfse("15", itens + transportadora + "<infAdic>linha1;linha2</infAdic>"), n, tipo, tratado));
  EXPECT_EQ(tipo, txmlNFSe);
  EXPECT_EQ(n.Numero, "15");
  EXPECT_EQ(n.CodigoVerificacao, "77");
  EXPECT_EQ(fiscal::FormatDateTime("yyyy-mm-dd hh:nn:ss", n.DataEmissao), "2024-03-01 14:05:00");
  EXPECT_EQ(fiscal::FormatDateTime("yyyy-mm-dd", n.Competencia), "2024-03-01");
  EXPECT_EQ(n.RegimeEspecialTributacao, retSimplesNacional);  // no regimeTrib
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);                 // a det without serv adds no item
  EXPECT_EQ(n.Servico.ItemServico[0].Descricao, "7 - Troca");
  EXPECT_EQ(n.Servico.MunicipioIncidencia, 4314902);
  EXPECT_EQ(n.Transportadora.vTipoFreteTrans, tfTomador);
  EXPECT_EQ(n.OutrasInformacoes, "linha1\r\nlinha2");
  // Read again into the same invoice, the list is replaced, not doubled.
  ASSERT_TRUE(Provedor().LerXML(Nfse("15", itens), n, tipo, tratado));
  EXPECT_EQ(n.Servico.ItemServico.Count(), 1);

  TNFSe m;
  ASSERT_TRUE(Provedor().LerXML(Nfse("16", "<prest><regimeTrib>3</regimeTrib></prest>"), m, tipo, tratado));
  // A carrier without its municipality code cannot be read.
  EXPECT_ANY_THROW(Provedor().LerXML(Nfse("17", "<transportadora><xNomeTrans>T</xNomeTrans></transportadora>"), m,
                                     tipo, tratado));
}

TEST_F(InfiscTest, RangeAndKeyQueriesAndTheCancellation) {
  struct Caso {
    std::string versao, ini, fim;
    std::vector<std::string> presentes, ausentes;
  };
  const Caso casos[] = {
      {"1.00", "10", "20", {"<notaInicial>10</notaInicial><notaFinal>20</notaFinal>"}, {"emissaoInicial"}},
      {"1.00", "10", "", {"<emissaoInicial>2024-05-01</emissaoInicial><emissaoFinal>2024-05-31</emissaoFinal>"}, {"notaInicial"}},
      {"1.01", "10", "20", {"<notaInicial>10</notaInicial><notaFinal>20</notaFinal><emissaoInicial>2024-05-01"}, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.versao + " " + c.ini + "-" + c.fim);
    Servir(c.versao);
    server.SetDefaultReply(Embrulhado("obterLoteNotaFiscal", "<resPedidoLoteNFSe>" + Nfse("15") + "</resPedidoLoteNFSe>"));
    TInfConsultaNFSe inf;
    inf.tpConsulta = tcPorFaixa;
    inf.NumeroIniNFSe = c.ini;
    inf.NumeroFinNFSe = c.fim;
    inf.DataInicial = fiscal::EncodeDate(2024, 5, 1);
    inf.DataFinal = fiscal::EncodeDate(2024, 5, 31);
    nfse.ConsultarNFSeGenerico(inf);
    const auto& R = nfse.WebService().ConsultaNFSe;
    ASSERT_EQ(R.Erros.Count(), 0) << R.Erros[0].Descricao;
    EXPECT_EQ(R.ArquivoEnvio.rfind("<pedidoLoteNFSe versao=\"1.0\"><CNPJ>11222333000181</CNPJ>", 0), 0u) << R.ArquivoEnvio;
    for (const auto& p : c.presentes) EXPECT_NE(R.ArquivoEnvio.find(p), std::string::npos) << R.ArquivoEnvio;
    for (const auto& a : c.ausentes) EXPECT_EQ(R.ArquivoEnvio.find(a), std::string::npos) << R.ArquivoEnvio;
    EXPECT_EQ(Pedidos().back().Path, "/ConsultarNFSePorFaixa");
    // The returned invoice is not in the list: it is added.
    ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
    EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "15");
    nfse.NotasFiscais().Clear();
  }

  Servir("1.01");
  // Without the access key nothing is sent.
  nfse.ConsultarNFSePorChave("");
  ASSERT_EQ(nfse.WebService().ConsultaNFSe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().ConsultaNFSe.Erros[0].Codigo, "X118");
  TInfCancelamento canc;
  canc.ChaveNFSe = "K1";
  nfse.CancelarNFSe(canc);
  ASSERT_EQ(nfse.WebService().CancelaNFSe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().CancelaNFSe.Erros[0].Codigo, "X109");
  // A value from the caller never reaches the platform as markup.
  canc.CodCancelamento = "2</motivo><x>";
  server.SetDefaultReply(Embrulhado("cancelarNotaFiscal", "<resCancelaNFSe><sit>101</sit></resCancelaNFSe>"));
  nfse.CancelarNFSe(canc);
  EXPECT_NE(nfse.WebService().CancelaNFSe.ArquivoEnvio.find("<motivo>2&lt;/motivo&gt;&lt;x&gt;</motivo>"),
            std::string::npos);
  EXPECT_EQ(nfse.WebService().CancelaNFSe.DescSituacao, "");
}

// The situation of the last batch-query entry decides whether later messages are errors or alerts.
TEST_F(InfiscTest, TheBatchSituationKeptForLaterMessages) {
  Servir("1.01");
  const std::string mensagens = "<motivos><mot>Nota já cancelada</mot></motivos>";
  server.SetDefaultReply(Embrulhado("cancelarNotaFiscal", "<resCancelaNFSe>" + mensagens + "</resCancelaNFSe>"));
  TInfCancelamento canc;
  canc.ChaveNFSe = "K1";
  canc.CodCancelamento = "2";
  nfse.CancelarNFSe(canc);
  EXPECT_EQ(nfse.WebService().CancelaNFSe.Erros.Count(), 1);
  EXPECT_FALSE(nfse.WebService().CancelaNFSe.Sucesso);

  server.SetDefaultReply(Embrulhado("obterCriticaLote", "<resultadoLote><cLote>42</cLote><NFS-e><chvAcessoNFSe>K1"
                                                        "</chvAcessoNFSe><sit>100</sit></NFS-e></resultadoLote>"));
  nfse.ConsultarLoteRps("", "42");
  const auto& L = nfse.WebService().ConsultaLoteRps;
  ASSERT_EQ(L.Erros.Count(), 0) << L.Erros[0].Descricao;
  EXPECT_EQ(L.ArquivoEnvio.rfind("<pedidoStatusLote versao=\"1.0\"><CNPJ>11222333000181</CNPJ><cLote>42</cLote>", 0), 0u);
  ASSERT_EQ(L.Resumos.Count(), 1);
  EXPECT_EQ(L.Resumos[0].ChaveDFe, "K1");

  server.SetDefaultReply(Embrulhado("cancelarNotaFiscal", "<resCancelaNFSe><sit>100</sit>" + mensagens + "</resCancelaNFSe>"));
  nfse.CancelarNFSe(canc);
  const auto& X = nfse.WebService().CancelaNFSe;
  EXPECT_EQ(X.Erros.Count(), 0);
  EXPECT_EQ(X.Alertas.Count(), 1);
  EXPECT_TRUE(X.Sucesso);
  EXPECT_EQ(X.DescSituacao, "NFS-e Cancelada");
}

TEST_F(InfiscTest, TheAbrasfVersionsIdentifiersAndReplyRepairs) {
  struct Caso {
    std::string versao, id;
  };
  for (const Caso& c : {Caso{"2.01", "rps123A"}, Caso{"2.03", "Rps_123A"}}) {
    SCOPED_TRACE(c.versao);
    Certificado();
    Municipio("Infisc", c.versao);
    ASSERT_TRUE(nfse.Provider());
    auto& nota = NovaNota({.NumeroRps = "123", .SerieRps = "A"});
    Provedor().ConfigSchemas().Validar = false;
    nota.GerarXML();
    EXPECT_EQ(nota.NFSe().InfID.ID, c.id);
    nfse.NotasFiscais().Clear();
  }
  // The platform closes some replies with the operation's name and writes "<Signature>)" in texts
  // unescaped; a text that escapes it reads as written.
  for (const auto& [mensagem, lida] : {std::pair{"Falta <Signature>)", "Falta [Signature])"},
                                       std::pair{"Falta &lt;Signature&gt;)", "Falta <Signature>)"}}) {
    SCOPED_TRACE(mensagem);
    server.SetDefaultReply(Resposta(Soap11(
        "<ConsultarNfseFaixaResponse xmlns=\"http://nfse.abrasf.org.br\"><ConsultarNfseFaixaResposta "
        "xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaMensagemRetorno><MensagemRetorno><Codigo>E1</Codigo>"
        "<Mensagem>" + std::string(mensagem) + "</Mensagem></MensagemRetorno></ListaMensagemRetorno>"
        "<ConsultarNfseFaixaResposta></ConsultarNfseFaixaResponse>")));
    nfse.ConsultarNFSePorFaixa("10", "10");
    const auto& R = nfse.WebService().ConsultaNFSe;
    ASSERT_GE(R.Erros.Count(), 1);
    EXPECT_EQ(R.Erros[0].Codigo, "E1");
    EXPECT_EQ(R.Erros[0].Descricao, lida);
  }
}

}  // namespace
