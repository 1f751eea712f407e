// AssessorPublico: the "NOTA" document (place of service, retention marks, the item list), its reading
// back (RPS and the platform's NFS-e), the password's digest, the batch and NFS-e queries and the
// cancellation's checks.
#include <gtest/gtest.h>

#include <memory>

#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class AssessorPublicoTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("AssessorPublico", "1.00");
    ASSERT_TRUE(nfse.Provider());
  }
  static fiscal::testkit::CannedReply Retorno(const std::string& mensagem) {
    return Resposta(Soap11("<Nfse.ExecuteResponse xmlns=\"nfse\"><Mensagem>" + mensagem +
                           "</Mensagem></Nfse.ExecuteResponse>"));
  }
  // An NFS-e as the platform returns it.
  static std::string Nota(const std::string& cod, const std::string& extra = {}) {
    return "<NOTA><COD>" + cod + "</COD><LOTE>42</LOTE><SEQUENCIA>1</SEQUENCIA><RPS>CV" + cod +
           "</RPS><SITCOD>1</SITCOD><DATA>13/05/2024</DATA><HORA>12:30:15</HORA><MESCOMP>3</MESCOMP>"
           "<ANOCOMP>2024</ANOCOMP><LINK>https://e.gov/nfse?a=1&amp;b=2</LINK><VALORTOTALSERVICOS>100.00"
           "</VALORTOTALSERVICOS><RETENCAO>5.00</RETENCAO><ICMS>1</ICMS><IPI>2</IPI>" + extra + "</NOTA>";
  }
};

TEST_F(AssessorPublicoTest, TheDocumentPlaceRetentionsAndItems) {
  auto& nota = NovaNota();
  TNFSe& n = nota.NFSe();
  n.Servico.MunicipioIncidencia = 3304557;
  n.Servico.UFPrestacao = "RJ";
  n.Servico.Valores.ValorPis = 12.3;
  n.Servico.Valores.Aliquota = 2.5;
  n.DataEmissao = fiscal::EncodeDate(2024, 5, 13);  // no time of day
  for (int i = 1; i <= 12; ++i) {
    auto& item = n.Servico.ItemServico.New();
    item.Descricao = "Item " + std::to_string(i);
    item.Quantidade = 2;
    item.ValorUnitario = 10;
  }
  nota.GerarXML();
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(nota.XmlRps);
  EXPECT_EQ(Texto(d, "LOCAL"), "F");
  EXPECT_EQ(Texto(d, "UFFORA"), "RJ");
  EXPECT_EQ(Texto(d, "MUNICIPIOFORA"), "3304557");
  EXPECT_EQ(Texto(d, "HORAEMISSAO"), "");
  EXPECT_EQ(Texto(d, "PIS"), "12.30");
  EXPECT_EQ(Texto(d, "RETPIS"), "S");
  EXPECT_EQ(Texto(d, "RETCOFINS"), "(absent)");
  EXPECT_EQ(Texto(d, "ALIQUOTAAPLICADA"), "2.50");
  const auto servicos = d.Root().FindAnyNs("SERVICOS").FindAllAnyNs("SERVICO");
  ASSERT_EQ(servicos.size(), 12u);
  EXPECT_EQ(servicos[0].FindAnyNs("QUANTIDADE").Content(), "2.0000");
  const std::string alertas = nota.Alertas();
  EXPECT_NE(alertas.find("Máximo 10"), std::string::npos) << alertas;
  EXPECT_NE(alertas.find("Tamanho maior que o máximo permitido [RJ]"), std::string::npos) << alertas;
  EXPECT_NE(alertas.find("Nenhum valor informado"), std::string::npos) << alertas;
}

TEST_F(AssessorPublicoTest, TheRpsReadsBackEqual) {
  auto& nota = NovaNota();
  nota.NFSe().NumeroLote = "7";
  nota.NFSe().Servico.Valores.ValorCofins = 3.25;
  nota.GerarXML();
  const std::string xml = nota.XmlRps;
  nfse.NotasFiscais().Clear();
  ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(xml, false));
  const TNFSe& r = nfse.NotasFiscais()[0].NFSe();
  EXPECT_EQ(r.NumeroLote, "7");
  EXPECT_EQ(r.IdentificacaoRps.Numero, "1");
  EXPECT_EQ(r.DataEmissao, fiscal::EncodeDateTime(2024, 5, 13, 12, 30, 15));
  EXPECT_EQ(r.Tomador.RazaoSocial, "José da Silva & Filhos <Consertos>");
  EXPECT_EQ(r.Tomador.Endereco.CEP, "01001000");
  EXPECT_EQ(r.Servico.Discriminacao, "Conserto de notebook & troca de tela\r\nGarantia <90 dias>");
  EXPECT_DOUBLE_EQ(r.Servico.Valores.Aliquota, 5);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorCofins, 3.25);
  EXPECT_EQ(r.Servico.Valores.IssRetido, stNormal);
}

// The platform's NFS-e: competence, link, other taxes, retention flag; read twice into the same
// invoice the other taxes are not added up again.
TEST_F(AssessorPublicoTest, ThePlatformsNfseReadTwice) {
  auto& nota = NovaNota({.IssRetido = stRetencao});
  nota.NFSe().Numero = "901";
  const std::string xml = "<NFSE>" + Nota("901", "<RETIDO>X</RETIDO>") + "</NFSE>";
  server.SetDefaultReply(Retorno(fiscal::XmlEscape(xml)));
  for (int vez = 0; vez < 2; ++vez) {
    nfse.ConsultarLoteRps("", "42");
    const auto& L = nfse.WebService().ConsultaLoteRps;
    ASSERT_EQ(L.Erros.Count(), 0) << L.Erros[0].Descricao;
    EXPECT_TRUE(L.Sucesso);
  }
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = nfse.NotasFiscais()[0].NFSe();
  EXPECT_EQ(n.CodigoVerificacao, "CV901");
  EXPECT_EQ(n.Competencia, fiscal::EncodeDate(2024, 3, 1));
  EXPECT_EQ(n.DataEmissao, fiscal::EncodeDateTime(2024, 5, 13, 12, 30, 15));
  EXPECT_EQ(n.Link, "https://e.gov/nfse?a=1&b=2");
  EXPECT_DOUBLE_EQ(n.Servico.Valores.OutrasRetencoes, 3);
  EXPECT_EQ(n.Servico.Valores.IssRetido, stRetencao);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 95);
  // The batch query names the inscription and the batch.
  const auto corpo = Pedidos().back().CorpoSoap;
  EXPECT_NE(corpo.find("<nfse:Operacao>3</nfse:Operacao>"), std::string::npos);
  EXPECT_NE(corpo.find("&lt;LOTE&gt;42&lt;/LOTE&gt;"), std::string::npos) << corpo;

  // An NFS-e no invoice of the list has is added as a new one; a reply without NOTA is X203.
  server.SetDefaultReply(Retorno(fiscal::XmlEscape("<NFSE>" + Nota("902") + "</NFSE>")));
  nfse.ConsultarLoteRps("", "42");
  EXPECT_EQ(nfse.NotasFiscais().Count(), 2);
  server.SetDefaultReply(Retorno(fiscal::XmlEscape("<NFSE></NFSE>")));
  nfse.ConsultarLoteRps("", "42");
  ASSERT_EQ(nfse.WebService().ConsultaLoteRps.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().ConsultaLoteRps.Erros[0].Codigo, "X203");
}

TEST_F(AssessorPublicoTest, ThePasswordsDigestAsConfigured) {
  server.SetDefaultReply(Retorno("1"));
  auto senhaEnviada = [&](const std::string& senha) {
    nfse.Configuracoes().Geral().Emitente.WSSenha = senha;
    nfse.ConsultarLoteRps("", "42");
    const std::string c = Pedidos().back().CorpoSoap;
    const size_t i = c.find("<nfse:Senha>") + 12;
    return c.substr(i, c.find("</nfse:Senha>") - i);
  };
  EXPECT_EQ(senhaEnviada("Segredo"), fiscal::CalcHash("Segredo", fiscal::TSSLDgst::dgstMD5));
  EXPECT_NE(senhaEnviada("segredo"), senhaEnviada("SEGREDO"));
  EXPECT_EQ(senhaEnviada(""), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(AssessorPublicoTest, RequestChecksAndReplies) {
  // The cancellation wants the RPS number, the batch and the reason; nothing is sent without them.
  struct Caso {
    int rps;
    std::string lote, motivo, codigo;
  };
  const Caso casos[] = {{0, "42", "x", "X102"}, {15, "", "x", "X111"}, {15, "42", "", "X110"}};
  for (const auto& c : casos) {
    TInfCancelamento canc;
    canc.NumeroRps = c.rps;
    canc.NumeroLote = c.lote;
    canc.MotCancelamento = c.motivo;
    nfse.CancelarNFSe(canc);
    ASSERT_EQ(nfse.WebService().CancelaNFSe.Erros.Count(), 1);
    EXPECT_EQ(nfse.WebService().CancelaNFSe.Erros[0].Codigo, c.codigo);
  }
  EXPECT_TRUE(Pedidos().empty());

  // A cancellation reply without NFSE reads nothing: no success, and the template's reading error.
  server.SetDefaultReply(Retorno("ok"));
  TInfCancelamento canc;
  canc.NumeroRps = 15;
  canc.NumeroLote = "42";
  canc.MotCancelamento = "Valor <errado> & repetido";
  nfse.CancelarNFSe(canc);
  const auto& X = nfse.WebService().CancelaNFSe;
  EXPECT_FALSE(X.Sucesso);
  ASSERT_EQ(X.Erros.Count(), 1);
  EXPECT_EQ(X.Erros[0].Codigo, "X999");
  EXPECT_NE(X.ArquivoEnvio.find("<SEQUENCIA>15</SEQUENCIA><OBSERVACAO>Valor &lt;errado&gt; &amp; repetido"),
            std::string::npos)
      << X.ArquivoEnvio;

  // The NFS-e query wants the batch and the number.
  nfse.ConsultarNFSePorNumero("901");
  ASSERT_EQ(nfse.WebService().ConsultaNFSe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().ConsultaNFSe.Erros[0].Codigo, "X111");
}

}  // namespace
