// ISSCambe: the declaration of service (its optional RPS group, codes, the rate, registrations as
// digits), read back; the reply's NFS-e (link, competence, rate, withholding, the municipality where
// the tax is due) on the invoice sent; the query by range or period and every NFS-e of its reply;
// the namespaces named after the platform's host.
#include <gtest/gtest.h>

#include "fiscal/datetime.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNs = "http://cambe.example/nfse-ws/xmlschema/v1_0";

// One DadosNFSe of a reply, with `demais` inside demaisDados.
std::string DadosNFSe(const std::string& numero, const std::string& demais) {
  return "<DadosNFSe><EspelhoXML><NFSe><identificacaoNFSe><numero>" + numero + "</numero><codigoVerificacao>CV" +
         numero + "</codigoVerificacao><linkImpressao>https://cambe.example/nfse?numero=" + numero +
         "&amp;codigo=CV" + numero + "</linkImpressao><dataEmissao>2024-03-10T09:15:00</dataEmissao>"
         "<anoCompetencia>2024</anoCompetencia><mesCompetencia>3</mesCompetencia></identificacaoNFSe>"
         "<substituicaoNFSe><NFSeSubstituida>880</NFSeSubstituida></substituicaoNFSe><dadosNFSe><dadosPrestador>"
         "<prestadorCMC>12345678</prestadorCMC><prestadorCNPJ>11222333000181</prestadorCNPJ><prestadorRazaoSocial>"
         "Oficina Exemplo</prestadorRazaoSocial><prestadorMunicipio>3550308</prestadorMunicipio></dadosPrestador>"
         "<dadosTomador><tipoTomador>3</tipoTomador><tomadorCPFCNPJ>12345678909</tomadorCPFCNPJ>"
         "<tomadorRazaoSocial>José</tomadorRazaoSocial><tomadorMunicipio>3550308</tomadorMunicipio><tomadorPais>1058"
         "</tomadorPais></dadosTomador></dadosNFSe><demaisDados><optanteSimplesNacional>true</optanteSimplesNacional>"
         "<servicoISS>1401</servicoISS><servicoDiscriminacao>Conserto;Garantia</servicoDiscriminacao><servicoValor>"
         "1250.50</servicoValor><valorBaseCalculo>1250.50</valorBaseCalculo><aliquota>0.05</aliquota><valorISS>62.53"
         "</valorISS><valorPIS>2.00</valorPIS><valorLiquidoNFSe>1248.50</valorLiquidoNFSe><municipioPrestacao>"
         "4103701</municipioPrestacao><ISSDevido>5</ISSDevido>" + demais + "</demaisDados></NFSe></EspelhoXML></DadosNFSe>";
}

std::string Resposta(const std::string& conteudo) {
  return Soap11("<ns2:GeracaoNFSeResponse xmlns:ns2=\"" + kNs + "\">" + conteudo + "</ns2:GeracaoNFSeResponse>");
}

class ISSCambeTest : public AdaptadorFixture {
 protected:
  void Servir(const std::string& extras = "HomNameSpace=" + kNs + "\r\n") {
    Municipio("ISSCambe", "1.00", {}, extras);
    ASSERT_TRUE(nfse.Provider());
  }
  static std::string Filho(const fiscal::TFiscalXmlDocument& d, const std::string& grupo, const std::string& nome) {
    fiscal::TFiscalXmlNode g = d.Root().FindAnyNs(grupo);
    fiscal::TFiscalXmlNode no = g ? g.FindAnyNs(nome) : g;
    return no ? no.Content() : "<absent>";
  }
  void Emitir(const std::string& resposta) {
    server.SetDefaultReply(adaptadortest::Resposta(Resposta(resposta)));
    nfse.Emitir("1", meAutomatico, false);
  }
};

TEST_F(ISSCambeTest, TheDeclarationOfService) {
  Servir();
  auto& nota = NovaNota({.NumeroRps = "", .OptanteSimplesNacional = snSim, .Aliquota = 0.05});
  TNFSe& n = nota.NFSe();
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "1.234.567-8";
  n.Tomador.IdentificacaoTomador.InscricaoMunicipal = "98.765";
  n.SituacaoTrib = tsIsenta;
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(nota.GerarXML());
  // Without an RPS number the declaration starts with the provider.
  EXPECT_EQ(d.Root().LocalName(), "declaracaoPrestacaoServico");
  EXPECT_EQ(d.Root().Childs().front().LocalName(), "dadosPrestador");
  EXPECT_EQ(Filho(d, "dadosPrestador", "prestadorCMC"), "12345678");
  EXPECT_EQ(Filho(d, "dadosTomador", "tomadorCMC"), "98765");
  EXPECT_EQ(Filho(d, "demaisDados", "optanteSimplesNacional"), "true");
  EXPECT_EQ(Filho(d, "demaisDados", "aliquota"), "5.0000");  // a fraction taken as percent
  EXPECT_EQ(Filho(d, "demaisDados", "ISSDevido"), "5");
  EXPECT_EQ(Filho(d, "demaisDados", "codigoObra"), "<absent>");
  // Exempt and immune are written alike; "5" reads as immune.
  bool ok;
  EXPECT_EQ(Provedor().SituacaoTribToStr(tsImune), "5");
  EXPECT_EQ(Provedor().StrToSituacaoTrib(ok, "5"), tsImune);
  EXPECT_EQ(Provedor().TipoPessoaToStr(tpPJforaPais), "5");
}

TEST_F(ISSCambeTest, TheDeclarationReadsBackIntoAnEqualInvoice) {
  Servir();
  auto& nota = NovaNota({.NumeroRps = "457"});
  TNFSe& n = nota.NFSe();
  n.SituacaoTrib = tsOutroMunicipio;
  n.Tomador.IdentificacaoTomador.Tipo = tpPF;
  n.Servico.Valores.ValorDeducoes = 10;
  n.Servico.Valores.ValorIr = 1.5;
  n.ConstrucaoCivil.CodigoObra = "OB-1";
  const std::string xml = nota.GerarXML();
  auto& lida = nfse.NotasFiscais().New();
  ASSERT_TRUE(lida.LerXML(xml));
  EXPECT_FALSE(lida.XmlRps.empty());  // read as our RPS
  const TNFSe& m = lida.NFSe();
  EXPECT_EQ(m.IdentificacaoRps.Numero, "457");
  EXPECT_EQ(m.DataEmissao, fiscal::EncodeDate(2024, 5, 13));
  EXPECT_EQ(m.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "12345678");
  EXPECT_EQ(m.Tomador.IdentificacaoTomador.Tipo, tpPF);
  EXPECT_EQ(m.Tomador.IdentificacaoTomador.CpfCnpj, n.Tomador.IdentificacaoTomador.CpfCnpj);
  EXPECT_EQ(m.Tomador.RazaoSocial, n.Tomador.RazaoSocial);
  EXPECT_EQ(m.Tomador.Endereco.CodigoMunicipio, "3550308");
  EXPECT_EQ(m.Tomador.Endereco.CodigoPais, 1058);
  EXPECT_EQ(m.Servico.ItemListaServico, "14.01");
  EXPECT_EQ(m.SituacaoTrib, tsOutroMunicipio);
  EXPECT_EQ(m.ConstrucaoCivil.CodigoObra, "OB-1");
  EXPECT_DOUBLE_EQ(m.Servico.Valores.Aliquota, 5);
  EXPECT_DOUBLE_EQ(m.Servico.Valores.ValorServicos, 1250.5);
  EXPECT_DOUBLE_EQ(m.Servico.Valores.ValorDeducoes, 10);
  EXPECT_DOUBLE_EQ(m.Servico.Valores.ValorIr, 1.5);
  // The description's line break travels as the line-break text and comes back.
  EXPECT_EQ(m.Servico.Discriminacao, n.Servico.Discriminacao);
}

TEST_F(ISSCambeTest, TheIssuedNFSeGoesToTheInvoiceSent) {
  Servir();
  NovaNota();
  // (Beside the NFS-e the platform writes items of a code without text, and items of neither.)
  Emitir("<ListaMensagemRetorno><MensagemRetorno><Codigo>A1</Codigo><Mensagem></Mensagem></MensagemRetorno>"
         "<MensagemRetorno><Codigo></Codigo><Mensagem></Mensagem></MensagemRetorno>"
         "</ListaMensagemRetorno><ListaDadosNFSeInfo>" + DadosNFSe("901", "<municipioIncidencia>4103701</municipioIncidencia>") +
         "</ListaDadosNFSeInfo>");
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;  // a code without text refuses nothing: it is said
  ASSERT_EQ(E.Alertas.Count(), 1);
  EXPECT_EQ(E.Alertas[0].Codigo, "A1");
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(E.NumeroNota, "901");
  EXPECT_EQ(E.Link, "https://cambe.example/nfse?numero=901&codigo=CV901");
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);  // no second invoice beside the RPS sent
  const auto& nota = nfse.NotasFiscais()[0];
  EXPECT_TRUE(nota.Confirmada);
  const TNFSe& n = nota.NFSe();
  EXPECT_EQ(n.Numero, "901");
  EXPECT_EQ(n.Link, "https://cambe.example/nfse?numero=901&codigo=CV901");
  EXPECT_EQ(n.DataEmissao, fiscal::EncodeDateTime(2024, 3, 10, 9, 15, 0));
  EXPECT_EQ(n.Competencia, fiscal::EncodeDate(2024, 3, 1));
  EXPECT_EQ(n.NfseSubstituida, "880");
  EXPECT_EQ(n.Prestador.Endereco.xMunicipio, "Sao Paulo");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, tpPF);
  EXPECT_EQ(n.Tomador.Endereco.CodigoPais, 1058);
  EXPECT_EQ(n.Servico.CodigoMunicipio, "4103701");  // the place of service replaces the taker's town
  EXPECT_EQ(n.Servico.MunicipioIncidencia, 4103701);
  EXPECT_EQ(n.Servico.ItemListaServico, "14.01");
  EXPECT_EQ(n.Servico.Discriminacao, "Conserto\r\nGarantia");
  EXPECT_EQ(n.OptanteSimplesNacional, snSim);
  EXPECT_DOUBLE_EQ(n.ValoresNfse.Aliquota, 5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.Aliquota, 5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 1250.5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 1248.5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.RetencoesFederais, 2);
  EXPECT_EQ(n.Servico.Valores.IssRetido, stRetencao);  // no ISSRetido: withheld
  EXPECT_EQ(n.SituacaoTrib, tsImune);

  // An invoice of the list with that NFS-e number takes it; "false" is not withheld.
  nfse.NotasFiscais().Clear();
  NovaNota();
  NovaNota({.NumeroRps = "2"}).NFSe().Numero = "901";
  server.SetDefaultReply(adaptadortest::Resposta(Resposta("<ListaDadosNFSeInfo>" + DadosNFSe("901", "<ISSRetido>false</ISSRetido>") +
                                                          "</ListaDadosNFSeInfo>")));
  nfse.Emitir("1", meUnitario, false);  // two RPS: refused before anything is sent
  EXPECT_EQ(nfse.WebService().Emite.Erros[0].Codigo, "X003");
  nfse.NotasFiscais().Delete(0);
  const size_t antes = Pedidos().size();
  nfse.Emitir("1", meUnitario, false);
  EXPECT_EQ(Pedidos().size(), antes + 1);
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().IdentificacaoRps.Numero, "2");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Servico.Valores.IssRetido, stNormal);

  // A municipality code that is no number fails the reading.
  Emitir("<ListaDadosNFSeInfo>" + DadosNFSe("903", "<municipioIncidencia>Cambé</municipioIncidencia>") +
         "</ListaDadosNFSeInfo>");
  ASSERT_GE(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X999");
  EXPECT_FALSE(E.Sucesso);
}

// The platform's errors beside the NFS-e data, inside the list of NFS-e data: the emission fails with
// them and confirms no invoice, the NFS-e it gave the RPS read and left in doubt; the query by range
// alike.
TEST_F(ISSCambeTest, ErrorsBesideTheNFSeDataFailTheOperation) {
  Servir();
  auto& nota = NovaNota();
  const std::string resposta =
      "<ListaDadosNFSeInfo><ListaMensagemRetorno><MensagemRetorno><Codigo>E172</Codigo><Mensagem>Alíquota inválida"
      "</Mensagem><Correcao>Informe 5</Correcao></MensagemRetorno></ListaMensagemRetorno>" + DadosNFSe("901", "") +
      "</ListaDadosNFSeInfo>";
  Emitir(resposta);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "E172");
  EXPECT_EQ(E.Erros[0].Descricao, "Alíquota inválida");
  EXPECT_EQ(E.Erros[0].Correcao, "Informe 5");
  EXPECT_FALSE(E.Sucesso);
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  EXPECT_FALSE(nota.Confirmada);
  EXPECT_EQ(nota.NumeroEmDuvida, "901");

  server.SetDefaultReply(adaptadortest::Resposta(Resposta(resposta)));
  nfse.ConsultarNFSePorFaixa("901", "901");
  const auto& Q = nfse.WebService().ConsultaNFSe;
  ASSERT_EQ(Q.Erros.Count(), 1);
  EXPECT_EQ(Q.Erros[0].Codigo, "E172");
  EXPECT_FALSE(Q.Sucesso);
  EXPECT_EQ(nfse.NotasFiscais().Count(), 1);
}

TEST_F(ISSCambeTest, TheQueryByRangeOrPeriod) {
  Servir();
  nfse.Configuracoes().Geral().Emitente.InscMun = "1.234.567-8";
  NovaNota();  // an RPS of the list takes none of the NFS-e listed
  server.SetDefaultReply(adaptadortest::Resposta(
      Resposta("<ListaDadosNFSeInfo>" + DadosNFSe("901", "") + DadosNFSe("902", "") + "</ListaDadosNFSeInfo>")));
  nfse.ConsultarNFSePorFaixa("901", "902");
  const auto& Q = nfse.WebService().ConsultaNFSe;
  ASSERT_EQ(Q.Erros.Count(), 0) << Q.Erros[0].Descricao;
  EXPECT_TRUE(Q.Sucesso);
  EXPECT_EQ(Q.ArquivoEnvio, "<servicosTomados>2</servicosTomados><faixaNumero><numeroInicial>901</numeroInicial>"
                            "<numeroFinal>902</numeroFinal><tipoFaixa>1</tipoFaixa></faixaNumero><dadosPrestador>"
                            "<prestadorCMC>12345678</prestadorCMC></dadosPrestador>");
  const auto p = Pedidos().back();
  EXPECT_EQ(p.Path, "/ConsultarNFSePorFaixa");
  EXPECT_EQ(p.CorpoSoap, "<ConsultarNFSeRequest xmlns=\"" + kNs + "\">" + Q.ArquivoEnvio + "</ConsultarNFSeRequest>");
  EXPECT_EQ(Q.NumeroNota, "901");
  // Every NFS-e of the reply, each an invoice of its own.
  ASSERT_EQ(nfse.NotasFiscais().Count(), 3);
  EXPECT_TRUE(nfse.NotasFiscais()[0].NFSe().Numero.empty());
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais()[2].NFSe().Numero, "902");

  // A period with only its start: no range of dates.
  nfse.ConsultarNFSePorPeriodo(fiscal::EncodeDate(2024, 3, 1), 0);
  EXPECT_EQ(Q.ArquivoEnvio, "<servicosTomados>2</servicosTomados><dadosPrestador><prestadorCMC>12345678"
                            "</prestadorCMC></dadosPrestador>");
  nfse.ConsultarNFSePorPeriodo(fiscal::EncodeDate(2024, 3, 1), fiscal::EncodeDate(2024, 3, 31));
  EXPECT_NE(Q.ArquivoEnvio.find("<faixaData><dataInicial>2024-03-01</dataInicial><dataFinal>2024-03-31</dataFinal>"
                                "<tipoFaixa>1</tipoFaixa></faixaData>"),
            std::string::npos);

  // A range without its end: nothing sent.
  const size_t antes = Pedidos().size();
  nfse.ConsultarNFSePorFaixa("901", "");
  ASSERT_EQ(Q.Erros.Count(), 1);
  EXPECT_EQ(Q.Erros[0].Codigo, "X106");
  EXPECT_EQ(Pedidos().size(), antes);
}

TEST_F(ISSCambeTest, TheNamespacesNameTheHostServingTheTown) {
  Servir("");  // no namespace configured: the host of the address
  NovaNota();
  Emitir("<ListaDadosNFSeInfo>" + DadosNFSe("901", "") + "</ListaDadosNFSeInfo>");
  const auto p = Pedidos().back();
  const std::string host = server.BaseUrl();
  EXPECT_EQ(p.CorpoSoap.rfind("<GeracaoNFSeRequest xmlns=\"" + host + "/nfse-ws/xmlschema/v1_0\">", 0), 0u);
  EXPECT_EQ(p.CabecalhoSoap.rfind("<auth:authentication xmlns:auth=\"" + host + "/nfse-ws/security\">", 0), 0u);
}

}  // namespace
