// The groups both ABRASF layouts write and read through their common bases, with what each version
// does differently: the taker's optional elements switched on (against golden documents, alerts
// included) and the other element names some platforms use when reading.
#include "fixture.h"

namespace layoutstest {
namespace {

// Every optional element of the taker's groups written, the substituted RPS, a state registration,
// a street type, the area code and phone type, no e-mail (an alert where the e-mail is required).
void NotaComGrupos(TNFSe& n) {
  PreencherNota(n, 7);
  n.RpsSubstituido.Numero = "5";
  n.RpsSubstituido.Serie = "B";
  n.RpsSubstituido.Tipo = trNFConjugada;
  auto& t = n.Tomador;
  t.IdentificacaoTomador.InscricaoEstadual = "IE-1";
  t.Endereco.TipoLogradouro = "Rua";
  t.Endereco.CodigoMunicipio = "9999999";
  t.Endereco.CodigoPais = 1058;
  t.Contato.DDD = "11";
  t.Contato.TipoTelefone = "CE";
  t.Contato.Email.clear();
}

template <class O>
void TomadorCompleto(O& o) {
  o.NrOcorrComplTomador = o.NrOcorrFoneTomador = o.NrOcorrEmailTomador = o.NrOcorrInscMunTomador =
      o.NrOcorrCodigoPaisTomador = 1;
}

std::string Documento(TNFSeWClass& w) {
  w.Configurar();
  w.GerarXml();
  std::string alertas;
  for (const auto& a : w.ListaDeAlertas()) alertas += a + "\n";
  return w.Document().Xml() + "\n" + alertas;
}

class GruposTest : public LayoutFixture {
 protected:
  void Ler(const std::string& xml, TNFSe& n) {
    TtpXML tipo;
    std::string tratado;
    EXPECT_TRUE(nfse.Provider()->LerXML(xml, n, tipo, tratado));
  }
};

TEST_F(GruposTest, Version1WritesTheTakerGroupsWithItsOccurrences) {
  Municipio("Ginfes", "1.00");
  auto& p = dynamic_cast<TFiscalNFSeProviderABRASFv1&>(*nfse.Provider());
  TomadorCompleto(p.OcorrenciasEscrita);
  p.OcorrenciasEscrita.NrOcorrInscEstTomador = 1;
  TNFSe n;
  NotaComGrupos(n);
  TNFSeW_ABRASFv1 w(p, n);
  EXPECT_EQ(fiscal::testkit::CompareGolden(Documento(w), Golden("abrasf1-grupos.txt")), "");
}

TEST_F(GruposTest, Version2WritesTheTakerGroupsWithItsOccurrences) {
  Municipio("Fiorilli", "2.04");
  auto& p = dynamic_cast<TFiscalNFSeProviderABRASFv2&>(*nfse.Provider());
  auto& o = p.OcorrenciasEscrita;
  TomadorCompleto(o);
  o.NrOcorrInscEstTomador_1 = o.NrOcorrInscEstTomador_2 = o.NrOcorrDDD = o.NrOcorrTipoTelefone = o.NrOcorrEndereco =
      o.NrOcorrTipoLogradouro = o.NrOcorrLogradouro = o.NrOcorrUFTomador = o.NrOcorrCepTomador =
          o.NrOcorrAtualizaTomador = o.NrOcorrTomadorExterior = o.NrOcorrSerieRPS = o.NrOcorrTipoRPS = 1;
  TNFSe n;
  NotaComGrupos(n);
  TNFSeW_ABRASFv2 w(p, n);
  w.VersaoNFSe = ve204;
  EXPECT_EQ(fiscal::testkit::CompareGolden(Documento(w), Golden("abrasf2-grupos.txt")), "");
}

// Version 1 reads the address under other names, makes longer documents 14 digits and finds the
// cancellation under its other names; its IdentificacaoNfse has no CpfCnpj.
TEST_F(GruposTest, Version1ReadsTheOtherNames) {
  Municipio("Ginfes", "1.00");
  TNFSe n;
  Ler("<CompNfse><tcCompNfse><Nfse><InfNfse><Numero>903</Numero>"
      "<PrestadorServico><IdentificacaoPrestador><CpfCnpj><Cnpj>1222333000181</Cnpj></CpfCnpj>"
      "</IdentificacaoPrestador><Endereco><EnderecoDescricao>Av X</EnderecoDescricao><Cidade>1100205</Cidade>"
      "<CodigoPais>1058</CodigoPais></Endereco></PrestadorServico>"
      "<TomadorServico><IdentificacaoTomador><CpfCnpj><Cnpj>11444777000</Cnpj></CpfCnpj></IdentificacaoTomador>"
      "<Endereco><Endereco>Rua T</Endereco><Estado>MG</Estado><CodigoPais>1058</CodigoPais></Endereco>"
      "<Contato><Email>t@x</Email></Contato></TomadorServico></InfNfse></Nfse>"
      "<CancelamentoNfse><ConfirmacaoCancelamento><Pedido><InfPedidoCancelamento><IdentificacaoNfse>"
      "<Numero>903</Numero><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj></IdentificacaoNfse>"
      "<CodigoCancelamento>2</CodigoCancelamento></InfPedidoCancelamento></Pedido>"
      "<DataHoraCancelamento>2024-06-02T10:00:00</DataHoraCancelamento></ConfirmacaoCancelamento>"
      "</CancelamentoNfse></tcCompNfse></CompNfse>",
      n);
  const auto& e = n.Prestador.Endereco;
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "01222333000181");
  EXPECT_EQ(e.Endereco, "Av X");
  EXPECT_EQ(e.CodigoMunicipio, "1100205");
  EXPECT_EQ(e.xMunicipio, "Porto Velho");
  EXPECT_EQ(e.UF, "RO");
  EXPECT_EQ(e.CodigoPais, 1058);
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "11444777000");
  EXPECT_EQ(n.Tomador.Endereco.UF, "MG");
  EXPECT_EQ(n.Tomador.Endereco.CodigoPais, 0);  // the taker's country is not read in version 1
  EXPECT_EQ(n.Tomador.Contato.Email, "t@x");
  EXPECT_EQ(n.NfseCancelamento.Pedido.IdentificacaoNfse.Numero, "903");
  EXPECT_EQ(n.NfseCancelamento.Pedido.IdentificacaoNfse.Cnpj, "");
  EXPECT_EQ(n.NfseCancelamento.Pedido.CodigoCancelamento, "2");
  EXPECT_EQ(n.NfseCancelamento.DataHora, fiscal::EncodeDateTime(2024, 6, 2, 10, 0, 0));
  EXPECT_EQ(n.SituacaoNfse, snCancelado);
}

// Version 2 reads the street as Logradouro, the taker's name, address and contact also inside its
// identification, the provider's name beside its document, and the CpfCnpj of IdentificacaoNfse;
// documents keep their length.
TEST_F(GruposTest, Version2ReadsTheOtherNames) {
  Municipio("Fiorilli", "2.02");
  TNFSe n;
  Ler("<CompNfse><Nfse><InfNfse><Numero>904</Numero>"
      "<Prestador><Cnpj>1222333000181</Cnpj><RazaoSocial>Prest &amp;amp; Cia</RazaoSocial>"
      "<Endereco><Logradouro>Av L</Logradouro><CodigoMunicipio>1100205</CodigoMunicipio></Endereco></Prestador>"
      "<Tomador><IdentificacaoTomador><CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj><RazaoSocial>Dentro</RazaoSocial>"
      "<Endereco><Logradouro>Log</Logradouro><Uf>SP</Uf></Endereco><Contato><Email>in@x</Email></Contato>"
      "</IdentificacaoTomador></Tomador></InfNfse></Nfse>"
      "<NfseCancelamento><Confirmacao><Pedido><InfPedidoCancelamento><IdentificacaoNfse><Numero>904</Numero>"
      "<CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj></IdentificacaoNfse></InfPedidoCancelamento></Pedido>"
      "<DataHora>2024-06-01T11:00:00</DataHora></Confirmacao></NfseCancelamento></CompNfse>",
      n);
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "1222333000181");
  EXPECT_EQ(n.Prestador.RazaoSocial, "Prest & Cia");
  EXPECT_EQ(n.Prestador.Endereco.Endereco, "Av L");
  EXPECT_EQ(n.Prestador.Endereco.UF, "RO");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(n.Tomador.RazaoSocial, "Dentro");
  EXPECT_EQ(n.Tomador.Endereco.Endereco, "Log");
  EXPECT_EQ(n.Tomador.Endereco.UF, "SP");
  EXPECT_EQ(n.Tomador.Contato.Email, "in@x");
  EXPECT_EQ(n.NfseCancelamento.Pedido.IdentificacaoNfse.Cnpj, "11222333000181");
  EXPECT_EQ(n.NfseCancelamento.DataHora, fiscal::EncodeDateTime(2024, 6, 1, 11, 0, 0));
  EXPECT_EQ(n.SituacaoNfse, snCancelado);
}

}  // namespace
}  // namespace layoutstest
