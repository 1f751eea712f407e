// SigISS 1.00 and 1.03: the RPS written and read back, the conjugated invoice, the document kinds,
// the mail-header dates, the query by NFS-e number (request, reply kept with its invoice, an error
// reply kept with none) and the result of an emission that names no success.
#include <gtest/gtest.h>

#include "proprio/SigISS.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kAcao103 = "http://sigiss.exemplo.gov.br/ws/v1_03";

class SigISSTest : public AdaptadorFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("SigISS", GetParam(), {}, "HomSoapAction=" + (V103() ? kAcao103 : std::string("urn:sigiss_ws")) + "\r\n");
    ASSERT_TRUE(nfse.Provider());
  }
  bool V103() const { return std::string(GetParam()) == "1.03"; }
  static fiscal::testkit::CannedReply Retorno(const std::string& operacao, const std::string& conteudo) {
    return Resposta(Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"urn:sigiss_ws\">" + conteudo + "</ns1:" +
                           operacao + "Response>"));
  }
};

TEST_P(SigISSTest, TheRpsReadsBackIntoAnEqualInvoice) {
  TNotaFixture f;
  TNotaFiscal& nota = NovaNota(f);
  TNFSe& n = nota.NFSe();
  n.Prestador.crc = "CRC1";
  n.Prestador.crc_estado = "SP";
  n.Servico.Valores.ValorPis = 8.13;
  n.Servico.Valores.ValorIr = 18.76;
  n.Tomador.IdentificacaoTomador.Tipo = tpPF;
  n.ConstrucaoCivil.CodigoObra = "OB-7";
  nota.GerarXML();
  const std::string rps = nota.XmlRps;

  ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(rps));
  const TNFSe& l = nfse.NotasFiscais()[nfse.NotasFiscais().Count() - 1].NFSe();
  EXPECT_EQ(l.IdentificacaoRps.Numero, "1");
  EXPECT_EQ(l.IdentificacaoRps.Serie, "A1");
  EXPECT_EQ(l.DataEmissaoRps, fiscal::EncodeDate(2024, 5, 13));
  EXPECT_EQ(l.Prestador.IdentificacaoPrestador.CpfCnpj, kCnpj);
  EXPECT_EQ(l.Servico.CodigoTributacaoMunicipio, "140101");
  EXPECT_EQ(l.Servico.Discriminacao, f.Discriminacao);
  EXPECT_DOUBLE_EQ(l.Servico.Valores.ValorServicos, 1250.50);
  EXPECT_DOUBLE_EQ(l.Servico.Valores.BaseCalculo, 1250.50);
  EXPECT_DOUBLE_EQ(l.Servico.Valores.ValorPis, 8.13);
  EXPECT_DOUBLE_EQ(l.Servico.Valores.ValorIr, 18.76);
  EXPECT_EQ(l.Tomador.RazaoSocial, f.RazaoTomador);
  EXPECT_EQ(l.Tomador.IdentificacaoTomador.CpfCnpj, f.CpfCnpjTomador);
  EXPECT_EQ(l.Tomador.IdentificacaoTomador.Tipo, tpPF);
  EXPECT_EQ(l.Tomador.Endereco.Endereco, "Rua das Flores");
  EXPECT_EQ(l.Tomador.Endereco.CodigoMunicipio, f.MunicipioTomador);
  EXPECT_EQ(l.SituacaoTrib, tsTributadaNoPrestador);
  EXPECT_EQ(l.ConstrucaoCivil.CodigoObra, "OB-7");
  if (!V103()) {
    EXPECT_EQ(l.Prestador.crc, "CRC1");
    EXPECT_EQ(l.Prestador.crc_estado, "SP");
  } else {
    EXPECT_DOUBLE_EQ(l.Servico.Valores.Aliquota, 5);
  }
}

// 1.00 writes a conjugated invoice's date as the service's and no RPS elements; 1.03 always the RPS's.
TEST_P(SigISSTest, AConjugatedInvoice) {
  TNotaFiscal& nota = NovaNota({.TipoRps = trNFConjugada});
  nota.GerarXML();
  const std::string& x = nota.XmlRps;
  EXPECT_EQ(x.find("<dia_prest_servico>13</dia_prest_servico>") != std::string::npos, !V103()) << x;
  EXPECT_EQ(x.find("<rps_num>1</rps_num>") != std::string::npos, V103()) << x;
  EXPECT_EQ(x.find("<rps_tipo>2</rps_tipo>") != std::string::npos, V103()) << x;
}

// The kind of a document is that of its elements: a mirror whose values say "Nota" stays a mirror, and
// the platform's invoice data reads into the invoice.
TEST_P(SigISSTest, DocumentsReadByWhatTheyAre) {
  auto& notas = nfse.NotasFiscais();
  ASSERT_TRUE(notas.LoadFromString(
      "<EspelhoNfse><Nfse><IdentificacaoNfse><Numero>77</Numero><CodigoVerificacao>AB12</CodigoVerificacao>"
      "<DataEmissao>2024-05-14</DataEmissao><StatusNfse>1</StatusNfse></IdentificacaoNfse><DadosNfse>"
      "<ValorServicos>100.00</ValorServicos><Discriminacao>Nota de servico</Discriminacao>"
      "<TomadorRazaoSocial>Cliente</TomadorRazaoSocial><IssRetido>false</IssRetido></DadosNfse></Nfse></EspelhoNfse>"));
  const TNFSe& e = notas[notas.Count() - 1].NFSe();
  EXPECT_EQ(e.Numero, "77");
  EXPECT_EQ(e.CodigoVerificacao, "AB12");
  EXPECT_EQ(e.SituacaoNfse, snNormal);
  EXPECT_EQ(e.DataEmissao, fiscal::EncodeDate(2024, 5, 14));
  EXPECT_DOUBLE_EQ(e.Servico.Valores.ValorServicos, 100);
  EXPECT_EQ(e.Servico.Valores.IssRetido, stNormal);
  EXPECT_EQ(e.Tomador.NomeFantasia, "Cliente");

  ASSERT_TRUE(notas.LoadFromString(
      "<DadosNota><nota>88</nota><autenticidade>CD34</autenticidade><dt_conversao>14 May 2024</dt_conversao>"
      "<StatusNFe>Cancelada</StatusNFe><OpcaoSimples>nao</OpcaoSimples><valor>200,00</valor>"
      "<ISSRetido>12,50</ISSRetido><LinkImpressao>https://x/n?a=1&amp;b=2</LinkImpressao></DadosNota>"));
  const TNFSe& d = notas[notas.Count() - 1].NFSe();
  EXPECT_EQ(d.Numero, "88");
  EXPECT_EQ(d.CodigoVerificacao, "CD34");
  EXPECT_EQ(d.DataEmissao, fiscal::EncodeDate(2024, 5, 14));
  EXPECT_EQ(d.SituacaoNfse, snCancelado);
  EXPECT_EQ(d.OptanteSimplesNacional, snSim);  // only "NAO" says no
  EXPECT_EQ(d.Link, "https://x/n?a=1&b=2");
  EXPECT_EQ(d.Servico.Valores.IssRetido, stRetencao);
  EXPECT_DOUBLE_EQ(d.Servico.Valores.ValorIssRetido, 12.5);
  EXPECT_DOUBLE_EQ(d.Servico.Valores.ValorLiquidoNfse, 187.5);
}

TEST_P(SigISSTest, TheQueryByNumberKeepsTheInvoiceOfItsRps) {
  NovaNota();
  const std::string nfse100 =
      "<DadosNota xsi:type=\"tns:tcDadosNota\"><nota>901</nota><autenticidade>CV901</autenticidade>"
      "<num_rps>1</num_rps><StatusNFe>Normal</StatusNFe><valor>1250,50</valor></DadosNota>";
  const std::string nfse103 =
      "<RetornoNota><EspelhoNfse><Nfse><IdentificacaoNfse><Numero>901</Numero><CodigoVerificacao>CV901"
      "</CodigoVerificacao><StatusNfse>1</StatusNfse></IdentificacaoNfse><DadosNfse><RpsNumero>1</RpsNumero>"
      "<ValorServicos>1250.50</ValorServicos></DadosNfse></Nfse></EspelhoNfse></RetornoNota>";
  server.SetDefaultReply(Retorno("ConsultarNotaPrestador", V103() ? nfse103 : nfse100));
  nfse.ConsultarNFSePorNumero("901");
  const auto& C = nfse.WebService().ConsultaNFSe;
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Codigo << " " << C.Erros[0].Descricao;
  EXPECT_TRUE(C.Sucesso);
  EXPECT_EQ(C.NumeroNota, "901");
  EXPECT_EQ(C.CodigoVerificacao, "CV901");
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  EXPECT_DOUBLE_EQ(nfse.NotasFiscais()[0].NFSe().Servico.Valores.ValorServicos, 1250.50);

  const auto pedido = Pedidos().back();
  EXPECT_EQ(pedido.Path, "/ConsultarNFSe");
  if (V103()) {
    EXPECT_EQ(pedido.SoapAction, kAcao103 + "#ConsultarNotaPrestador");
    EXPECT_EQ(C.ArquivoEnvio, "<ConsultarNfseServicoPrestado xmlns=\"" + kAcao103 +
                                  "\"><ConsultarNfseServicoPrestadoEnvio><ccm>12345678</ccm><cnpj>11222333000181</cnpj>"
                                  "<cpf>usu&amp;rio</cpf><senha>s&lt;nh&gt;&amp;&quot;1</senha><numero_nfse>901"
                                  "</numero_nfse></ConsultarNfseServicoPrestadoEnvio></ConsultarNfseServicoPrestado>");
  } else {
    EXPECT_EQ(pedido.SoapAction, "urn:sigiss_ws#ConsultarNotaPrestador");
    EXPECT_EQ(C.ArquivoEnvio, "<ConsultarNotaPrestador xmlns=\"urn:sigiss_ws\"><DadosPrestador><ccm>12345678</ccm>"
                              "<cnpj>11222333000181</cnpj><senha>s&lt;nh&gt;&amp;&quot;1</senha></DadosPrestador>"
                              "<Nota>901</Nota></ConsultarNotaPrestador>");
  }

  // An error reply is no invoice: the list stays as it was.
  server.SetDefaultReply(Retorno("ConsultarNotaPrestador",
                                 "<DescricaoErros><item><id>101</id><DescricaoProcesso>Consulta</DescricaoProcesso>"
                                 "<DescricaoErro>Nota inexistente</DescricaoErro></item></DescricaoErros>"));
  nfse.ConsultarNFSePorNumero("902");
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "101");
  EXPECT_EQ(C.Erros[0].Correcao, "Nota inexistente");
  EXPECT_FALSE(C.Sucesso);
  EXPECT_EQ(nfse.NotasFiscais().Count(), 1);
}

// What each operation needs before anything is sent.
TEST_P(SigISSTest, MissingDataStopsBeforeSending) {
  nfse.ConsultarNFSePorNumero("");
  ASSERT_GE(nfse.WebService().ConsultaNFSe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().ConsultaNFSe.Erros[0].Codigo, "X108");

  TInfCancelamento c;
  c.NumeroNFSe = "901";
  nfse.CancelarNFSe(c);
  ASSERT_GE(nfse.WebService().CancelaNFSe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().CancelaNFSe.Erros[0].Codigo, V103() ? "X109" : "X110");

  // 1.03 sends the user's CPF: a blank one stops the query.
  if (!V103()) return;
  nfse.Configuracoes().Geral().Emitente.WSUser = " ";
  nfse.ConsultarNFSePorNumero("901");
  ASSERT_GE(nfse.WebService().ConsultaNFSe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().ConsultaNFSe.Erros[0].Codigo, "X119");
  EXPECT_TRUE(Pedidos().empty());
}

// A result other than "1" is no success even without a message; an error beside result "1" neither.
TEST_P(SigISSTest, TheEmissionSucceedsOnlyWithResultOneAndNoError) {
  const auto& E = nfse.WebService().Emite;
  struct Caso {
    std::string documento;
    bool sucesso;
  };
  const Caso casos[] = {
      {"<RetornoNota><Resultado>1</Resultado><Nota>5</Nota><autenticidade>A</autenticidade></RetornoNota>", true},
      {"<RetornoNota><Resultado>0</Resultado><Nota>5</Nota></RetornoNota>", false},
      {"<RetornoNota><Resultado>1</Resultado><Nota>5</Nota></RetornoNota><DescricaoErros><item><id>9</id>"
       "<DescricaoErro>Falha</DescricaoErro></item></DescricaoErros>",
       false},
      {"<Outro/>", false},
  };
  for (const auto& c : casos) {
    nfse.NotasFiscais().Clear();
    NovaNota();
    server.SetDefaultReply(Retorno("GerarNota", c.documento));
    nfse.Emitir("1", meAutomatico, false);
    EXPECT_EQ(E.Sucesso, c.sucesso) << c.documento;
    if (c.documento == "<Outro/>") {
      ASSERT_EQ(E.Erros.Count(), 1);
      EXPECT_EQ(E.Erros[0].Codigo, "X203");
    }
    // An item without a process text is described by its whole element.
    if (c.documento.find("Falha") != std::string::npos) {
      ASSERT_EQ(E.Erros.Count(), 1);
      EXPECT_NE(E.Erros[0].Descricao.find("<DescricaoErro>Falha</DescricaoErro>"), std::string::npos);
    }
  }
}

// Without a namespace or action in the municipality's parameters, the platform's published ones: the
// namespace of the version under "urn"; the action of 1.00 names the service's address, that of 1.03
// the version's namespace.
TEST_P(SigISSTest, ThePublishedNamespaceAndActionWithoutParameters) {
  Municipio("SigISS", GetParam());
  ASSERT_TRUE(nfse.Provider());
  server.SetDefaultReply(Retorno("ConsultarNotaPrestador", "<x/>"));
  nfse.ConsultarNFSePorNumero("901");
  const auto pedido = Pedidos().back();
  const std::string ns = V103() ? "http://iss.londrina.pr.gov.br/ws/v1_03" : "urn:sigiss_ws";
  EXPECT_NE(pedido.DeclaracoesEnvelope.find("xmlns:urn=\"" + ns + "\""), std::string::npos) << pedido.DeclaracoesEnvelope;
  if (V103()) {
    EXPECT_EQ(pedido.SoapAction, ns + "#ConsultarNotaPrestador");
    EXPECT_NE(nfse.WebService().ConsultaNFSe.ArquivoEnvio.find("xmlns=\"" + ns + "\""), std::string::npos);
  } else {
    EXPECT_EQ(pedido.SoapAction.rfind("http://", 0), 0u) << pedido.SoapAction;
    const std::string fim = "/ConsultarNFSe#ConsultarNotaPrestador";
    ASSERT_GT(pedido.SoapAction.size(), fim.size());
    EXPECT_EQ(pedido.SoapAction.substr(pedido.SoapAction.size() - fim.size()), fim);
  }
  // The municipality's keys still replace them.
  Municipio("SigISS", GetParam(), {}, "HomNameSpace=urn:outro\r\nHomSoapAction=urn:acao\r\n");
  ASSERT_TRUE(nfse.Provider());
  nfse.ConsultarNFSePorNumero("901");
  EXPECT_NE(Pedidos().back().DeclaracoesEnvelope.find("xmlns:urn=\"urn:outro\""), std::string::npos);
  EXPECT_EQ(Pedidos().back().SoapAction, "urn:acao#ConsultarNotaPrestador");
}

INSTANTIATE_TEST_SUITE_P(Versoes, SigISSTest, ::testing::Values("1.00", "1.03"),
                         [](const auto& info) { return std::string(info.param) == "1.00" ? "V100" : "V103"; });

TEST(SigISSDatas, MailHeaderDatesAsTheDayTheyName) {
  struct Caso {
    const char* texto;
    fiscal::TDateTime data;
  };
  const Caso casos[] = {
      {"14 May 2024", fiscal::EncodeDate(2024, 5, 14)},
      {"Tue, 14 May 2024 10:20:00 -0300", fiscal::EncodeDate(2024, 5, 14)},
      {"3 dec 2023", fiscal::EncodeDate(2023, 12, 3)},
      {"14 May", fiscal::EncodeDate(1980, 5, 14)},
      {"2024", fiscal::EncodeDate(1980, 1, 1)},
      {"14/05/2024", fiscal::EncodeDate(2024, 5, 14)},
      {"2024-05-14T10:00:00", fiscal::EncodeDate(2024, 5, 14)},
      {"31 Feb 2024", 0},
      {"", 0},
  };
  for (const auto& c : casos) EXPECT_EQ(sigiss::LerDataRfc822(c.texto), c.data) << c.texto;
}

}  // namespace
