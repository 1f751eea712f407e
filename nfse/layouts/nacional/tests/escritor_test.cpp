// The DPS writer and the NFS-e/DPS reader of the national standard.
#include "fixture.h"

#include "nfse/nacional/gravar_xml.h"

namespace nacionaltest {
namespace {

class EscritorLeitor : public NacionalFixture {
 protected:
  std::string Escrever(TNFSe& n, std::string* alertas = nullptr) {
    std::string xml, a;
    EXPECT_TRUE(nfse.Provider()->GerarXml(n, xml, a));
    if (alertas) *alertas = a;
    return xml;
  }
  void Ler(const std::string& xml, TNFSe& n, TtpXML& tipo) {
    std::string tratado;
    ASSERT_TRUE(nfse.Provider()->LerXML(xml, n, tipo, tratado));
  }
  bool Valido(const std::string& xml, std::string& msg) { return nfse.SSL().Validar(xml, kSchemas + "DPS_v1.00.xsd", msg); }
};

TEST(IdDps, CamposPreenchidosOuCortados) {
  struct Caso {
    const char *mun, *doc, *serie, *numero, *esperado;
  } casos[] = {
      {"3550308", "11.222.333/0001-81", "1", "123", "3550308" "2" "11222333000181" "00001" "000000000000123"},
      {"3550308", "529.982.247-25", "A1", "7", "3550308" "1" "00052998224725" "000A1" "000000000000007"},
      {"355", "", "123456", "1234567890123456789", "0000355" "2" "00000000000000" "12345" "123456789012345"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(TNFSeW_PadraoNacional::GerarIdDPS(c.mun, c.doc, c.serie, c.numero), c.esperado) << c.doc;
}

// Every optional group written, valid against the national schema, and read back into an invoice
// that writes the same document again.
TEST_F(EscritorLeitor, DpsCompletaValidaERelidaSemPerdas) {
  // Machine time with the machine's offset: the date-time survives the trip whatever the zone.
  nfse.Configuracoes().WebServices().TimeZoneConf.ModoDeteccao = fiscal::tzSistema;
  auto& nota = NotaCompleta();
  std::string alertas;
  const std::string xml = Escrever(nota.NFSe(), &alertas);
  std::string msg;
  EXPECT_TRUE(Valido(xml, msg)) << msg << "\n" << xml;
  // The one alert is the DPS number under its fixed length of 15; it is still written as given.
  EXPECT_NE(alertas.find("nDPS"), std::string::npos) << alertas;
  EXPECT_EQ(alertas.find("\r\n"), alertas.size() - 2) << alertas;
  EXPECT_NE(xml.find("<nDPS>123</nDPS>"), std::string::npos);
  EXPECT_NE(xml.find("Id=\"DPS355030821122233300018100001000000000000123\""), std::string::npos);
  for (const char* grupo : {"<subst>", "<toma>", "<endExt>", "<interm>", "<comExt>", "<obra>", "<infoCompl>",
                            "<documentos>", "<fornec>", "<tribFed>", "<piscofins>", "<vTotTrib>", "<regApTribSN>"})
    EXPECT_NE(xml.find(grupo), std::string::npos) << grupo;
  EXPECT_EQ(xml.find("<end>", xml.find("<prest>")), xml.find("<end>", xml.find("<toma>")))
      << "the provider's address goes only when someone else issues the DPS";

  TNFSe lido;
  TtpXML tipo = txmlNFSe;
  Ler(xml, lido, tipo);
  EXPECT_EQ(tipo, txmlRPS);
  EXPECT_EQ(lido.Servico.Discriminacao, "Reparo de notebook\r\nTroca de teclado");
  EXPECT_EQ(lido.Tomador.IdentificacaoTomador.Nif, "EIN-12-3456789");
  EXPECT_EQ(lido.Tomador.Endereco.CodigoPais, 2496);
  EXPECT_EQ(lido.Intermediario.Identificacao.CpfCnpj, "52998224725");
  EXPECT_EQ(lido.Intermediario.Endereco.xMunicipio, "Rio de Janeiro");
  ASSERT_EQ(lido.Servico.Valores.DocDeducao.Count(), 2);
  EXPECT_EQ(lido.Servico.Valores.DocDeducao[1].fornec.RazaoSocial, "Fornecedor de Pecas SA");
  EXPECT_EQ(lido.Servico.Valores.ValorIr, 15);
  EXPECT_EQ(lido.Servico.Valores.ValorInss, 11);
  EXPECT_EQ(lido.Servico.Valores.ValorCofins, 30);
  EXPECT_EQ(lido.Servico.Valores.IssRetido, stRetencao);
  EXPECT_EQ(lido.NfseSubstituida, std::string(13, '9'));
  EXPECT_EQ(lido.OutrasInformacoes, "\r\nChave da NFSe Substituida: " + std::string(50, '9'));

  // The provider's address is not part of a DPS the provider issues itself.
  lido.Prestador.Endereco = nota.NFSe().Prestador.Endereco;
  EXPECT_EQ(Escrever(lido), xml);
}

TEST_F(EscritorLeitor, RegrasDeGrupoEDeTamanho) {
  auto& n = NotaCompleta().NFSe();
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "529.982.247-25";
  n.IdentificacaoRps.Serie = "A1";
  n.IdentificacaoRps.Numero = "1234567890123456";
  n.Tomador.RazaoSocial.clear();
  n.Servico.CodigoPais = 1058;
  n.Servico.Valores.AliquotaDeducoes = 10;
  n.Servico.Valores.ValorDeducoes = 50;
  n.Servico.Valores.totTrib = {};
  n.Servico.Valores.totTrib.indTotTrib = indSim;
  n.Servico.Valores.tribMun.tpImunidade = timTemplos;  // not immune: not written
  n.Servico.Valores.tribMun.pAliq = 10;

  std::string alertas;
  const std::string xml = Escrever(n, &alertas);
  EXPECT_NE(xml.find("<prest><CPF>52998224725</CPF>"), std::string::npos);
  EXPECT_NE(xml.find("Id=\"DPS3550308100052998224725000A1123456789012345\""), std::string::npos);
  EXPECT_NE(xml.find("<serie>0</serie><nDPS>1234567890123456</nDPS>"), std::string::npos);
  EXPECT_EQ(xml.find("<toma>"), std::string::npos);
  EXPECT_EQ(xml.find("cPaisPrestacao"), std::string::npos);
  EXPECT_NE(xml.find("<vDedRed><pDR>10.00</pDR></vDedRed>"), std::string::npos);
  EXPECT_NE(xml.find("<totTrib></totTrib>"), std::string::npos);
  EXPECT_EQ(xml.find("tpImunidade"), std::string::npos);
  // A rate of 10.00 is over the rate's length: written all the same, with an alert.
  EXPECT_NE(xml.find("<pAliq>10.00</pAliq>"), std::string::npos);
  EXPECT_NE(alertas.find("pAliq"), std::string::npos) << alertas;
  EXPECT_NE(alertas.find("nDPS"), std::string::npos) << alertas;
  // The schema check is what refuses the empty total of taxes before anything is sent.
  std::string msg;
  EXPECT_FALSE(Valido(xml, msg));
}

TEST_F(EscritorLeitor, InvalidCheckDigitsAreAlerts) {
  auto& n = NotaCompleta().NFSe();
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000182";
  n.Intermediario.Identificacao.CpfCnpj = "123456789";
  std::string alertas;
  const std::string xml = Escrever(n, &alertas);
  EXPECT_NE(xml.find("<CNPJ>11222333000182</CNPJ>"), std::string::npos);
  EXPECT_NE(xml.find("<CPF>00123456789</CPF>"), std::string::npos);
  EXPECT_NE(alertas.find("CNPJ"), std::string::npos);
  EXPECT_NE(alertas.find("CPF"), std::string::npos);
  EXPECT_NE(alertas.find("Conteúdo inválido"), std::string::npos);
}

TEST_F(EscritorLeitor, NfseLidaComEmitenteTotaisERetencao) {
  nfse.Configuracoes().WebServices().TimeZoneConf.ModoDeteccao = fiscal::tzSistema;
  auto& nota = NotaCompleta();
  nota.NFSe().Servico.Valores.ValorDeducoes = 100;
  nota.NFSe().Prestador.IdentificacaoPrestador.CpfCnpj = "11444777000161";  // another CNPJ inside the DPS
  const std::string nfseXml = NFSeAutorizada(Escrever(nota.NFSe()), kChave, "4321");

  TNFSe lido;
  TtpXML tipo = txmlRPS;
  Ler(nfseXml, lido, tipo);
  EXPECT_EQ(tipo, txmlNFSe);
  EXPECT_EQ(lido.Numero, "4321");
  EXPECT_EQ(lido.CodigoVerificacao, kChave);
  EXPECT_EQ(lido.infNFSe.ID, kChave);
  EXPECT_EQ(lido.infNFSe.cStat, 100);
  EXPECT_EQ(lido.infNFSe.ambGer, agSistemaNacional);
  // The issuer's registration wins over the one in the embedded DPS.
  EXPECT_EQ(lido.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(lido.Prestador.Endereco.xMunicipio, "Sao Paulo");
  const auto& v = lido.Servico.Valores;
  EXPECT_DOUBLE_EQ(v.BaseCalculo, 850);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 930);
  EXPECT_EQ(v.IssRetido, stRetencao);
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 42.5);
  // 1000 - federal retentions 72.50 - ISS withheld 42.50 - discounts 70
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 815);
  EXPECT_EQ(lido.Link, "https://consulta.example/?chave=" + kChave);
}

TEST_F(EscritorLeitor, TipoDecididoPelaRaiz) {
  auto& n = NotaCompleta().NFSe();
  n.Servico.Discriminacao = "Conferencia da NFSe anterior";
  const std::string dps = Escrever(n);
  TNFSe lido;
  TtpXML tipo = txmlNFSe;
  Ler(dps, lido, tipo);
  EXPECT_EQ(tipo, txmlRPS);
  EXPECT_EQ(lido.IdentificacaoRps.Numero, "123");
  EXPECT_EQ(lido.Servico.Discriminacao, "Conferencia da NFSe anterior");
}

}  // namespace
}  // namespace nacionaltest
