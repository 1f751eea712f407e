#pragma once
// The layouts' tests: a component on a municipality served by a test adapter of each ABRASF layout
// (registered under a class name of the manager's table), a loopback stand-in for its platform, a
// fixture invoice with every group filled, and the field comparison of two invoices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "fiscal/datetime.h"
#include "fiscal/ssl.h"
#include "fiscal/testkit/golden.h"
#include "fiscal/testkit/pki.h"
#include "fiscal/testkit/standin.h"
#include "fiscal/text.h"
#include "nfse/abrasf1/provedor.h"
#include "nfse/abrasf2/provedor.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/gerenciador_provedor.h"
#include "nfse/testkit/nota_fixture.h"
#include "nfse/transportes.h"

namespace layoutstest {

using namespace nfse;

inline constexpr int kMunicipio = nfse::testkit::kMunicipio;
inline const std::string kNsTeste = "urn:teste";

// The platform's client of the test adapters: SOAP 1.1, the header and the message escaped in the
// body as most ABRASF platforms take them; the reply's body content is the layout's reply itself.
class TWebserviceTeste : public TFiscalNFSeWebserviceSoap11 {
 public:
  using TFiscalNFSeWebserviceSoap11::TFiscalNFSeWebserviceSoap11;
  std::string Recepcionar(const std::string& c, const std::string& m) override { return Pedir("RecepcionarLoteRps", c, m); }
  std::string RecepcionarSincrono(const std::string& c, const std::string& m) override {
    return Pedir("RecepcionarLoteRpsSincrono", c, m);
  }
  std::string GerarNFSe(const std::string& c, const std::string& m) override { return Pedir("GerarNfse", c, m); }
  std::string TesteEnvio(const std::string& c, const std::string& m) override { return Pedir("TesteEnvio", c, m); }
  std::string ConsultarSituacao(const std::string& c, const std::string& m) override {
    return Pedir("ConsultarSituacaoLoteRps", c, m);
  }
  std::string ConsultarLote(const std::string& c, const std::string& m) override { return Pedir("ConsultarLoteRps", c, m); }
  std::string ConsultarNFSePorRps(const std::string& c, const std::string& m) override {
    return Pedir("ConsultarNfsePorRps", c, m);
  }
  std::string ConsultarNFSe(const std::string& c, const std::string& m) override { return Pedir("ConsultarNfse", c, m); }
  std::string ConsultarNFSePorFaixa(const std::string& c, const std::string& m) override {
    return Pedir("ConsultarNfsePorFaixa", c, m);
  }
  std::string ConsultarNFSeServicoPrestado(const std::string& c, const std::string& m) override {
    return Pedir("ConsultarNfseServicoPrestado", c, m);
  }
  std::string ConsultarNFSeServicoTomado(const std::string& c, const std::string& m) override {
    return Pedir("ConsultarNfseServicoTomado", c, m);
  }
  std::string Cancelar(const std::string& c, const std::string& m) override { return Pedir("CancelarNfse", c, m); }
  std::string SubstituirNFSe(const std::string& c, const std::string& m) override { return Pedir("SubstituirNfse", c, m); }

 private:
  std::string Pedir(const std::string& op, const std::string& cabecalho, const std::string& m) {
    FPMsgOrig = m;
    const std::string corpo = "<t:" + op + "Request><nfseCabecMsg>" + fiscal::EscapeXmlMessage(cabecalho) +
                              "</nfseCabecMsg><nfseDadosMsg>" + fiscal::EscapeXmlMessage(m) +
                              "</nfseDadosMsg></t:" + op + "Request>";
    return Requisitar("urn:teste/" + op, corpo, {}, {"xmlns:t=\"" + kNsTeste + "\""});
  }
};

// Test adapters: the layout bases with a client and settings fit for the tests.
class TProvedorABRASFv1Teste : public TFiscalNFSeProviderABRASFv1 {
 public:
  using TFiscalNFSeProviderABRASFv1::TFiscalNFSeProviderABRASFv1;
  void AjustarPadroes() override {
    TFiscalNFSeProviderABRASFv1::AjustarPadroes();
    FConfigGeral.UseCertificateHTTP = false;
    FConfigSchemas.Validar = false;
  }
  using TFiscalNFSeProviderABRASFv1::LerListaMensagens;
  TConfigAssinar& Assinatura() { return FConfigAssinar; }

 protected:
  std::unique_ptr<TFiscalNFSeWebservice> InstanciarWebservice(TMetodo metodo) override {
    return CriarWebservice<TWebserviceTeste>(metodo);
  }
};

class TProvedorABRASFv2Teste : public TFiscalNFSeProviderABRASFv2 {
 public:
  using TFiscalNFSeProviderABRASFv2::TFiscalNFSeProviderABRASFv2;
  void AjustarPadroes() override {
    TFiscalNFSeProviderABRASFv2::AjustarPadroes();
    FConfigGeral.UseCertificateHTTP = false;
    FConfigSchemas.Validar = false;
  }
  TConfigAssinar& Assinatura() { return FConfigAssinar; }

 protected:
  std::unique_ptr<TFiscalNFSeWebservice> InstanciarWebservice(TMetodo metodo) override {
    return CriarWebservice<TWebserviceTeste>(metodo);
  }
};

// The fixture invoice with every group the ABRASF layouts write. Values carry the derived totals
// the readers work out, so that a document read back compares equal.
inline void PreencherNota(TNFSe& n, int numero = 1) {
  nfse::testkit::PreencherNotaFixture(n, std::to_string(numero));
  n.OptanteSimplesNacional = snSim;
  n.Servico.Discriminacao = "Conserto de notebook & troca de tela\r\nGarantia de 90 dias";
  auto& v = n.Servico.Valores;
  v.ValorDeducoes = 50;
  v.ValorPis = 8.13;
  v.ValorCofins = 37.52;
  v.ValorInss = 0;
  v.ValorIr = 18.76;
  v.ValorCsll = 12.51;
  v.ValorIss = 60.03;
  v.OutrasRetencoes = 0;
  v.BaseCalculo = 1200.50;
  v.DescontoIncondicionado = 0;
  v.DescontoCondicionado = 0;
  v.RetencoesFederais = 76.92;
  v.ValorLiquidoNfse = 1173.58;
  v.RetidoPis = v.RetidoCofins = v.RetidoInss = v.RetidoIr = v.RetidoCsll = v.RetidoCpp = snNao;
  auto& t = n.Tomador;
  t.IdentificacaoTomador.InscricaoMunicipal = "987654";
  t.RazaoSocial = "José da Silva <Consertos> & Cia";
  t.Endereco.Complemento = "Sala 2";
  t.Endereco.xMunicipio = "Sao Paulo";
  auto& i = n.Intermediario;
  i.RazaoSocial = "Intermediadora Ltda";
  i.Identificacao.CpfCnpj = "11444777000161";
  i.Identificacao.InscricaoMunicipal = "555";
  n.ConstrucaoCivil.CodigoObra = "OB-1";
  n.ConstrucaoCivil.Art = "ART-9";
}

// Expects the fields the ABRASF RPS carries to be equal (numbers to the cent; the version 2 RPS
// carries no calculation base and dates only).
inline void EsperarIguais(const TNFSe& a, const TNFSe& b, bool versao2) {
  auto perto = [](double x, double y) { return std::fabs(x - y) < 0.00005; };
  EXPECT_EQ(a.IdentificacaoRps.Numero, b.IdentificacaoRps.Numero);
  EXPECT_EQ(a.IdentificacaoRps.Serie, b.IdentificacaoRps.Serie);
  EXPECT_EQ(a.IdentificacaoRps.Tipo, b.IdentificacaoRps.Tipo);
  if (versao2) {
    // The version 2 RPS carries dates only.
    EXPECT_EQ(std::floor(a.DataEmissaoRps), std::floor(b.DataEmissaoRps));
    EXPECT_EQ(std::floor(a.Competencia), std::floor(b.Competencia));
  } else {
    EXPECT_TRUE(perto(a.DataEmissao, b.DataEmissao)) << a.DataEmissao << " " << b.DataEmissao;
    EXPECT_EQ(a.NaturezaOperacao, b.NaturezaOperacao);
  }
  EXPECT_EQ(a.RegimeEspecialTributacao, b.RegimeEspecialTributacao);
  EXPECT_EQ(a.OptanteSimplesNacional, b.OptanteSimplesNacional);
  EXPECT_EQ(a.IncentivadorCultural, b.IncentivadorCultural);
  EXPECT_EQ(a.StatusRps, b.StatusRps);
  const auto &sa = a.Servico, &sb = b.Servico;
  EXPECT_EQ(sa.ItemListaServico, sb.ItemListaServico);
  EXPECT_EQ(sa.CodigoCnae, sb.CodigoCnae);
  EXPECT_EQ(sa.CodigoTributacaoMunicipio, sb.CodigoTributacaoMunicipio);
  EXPECT_EQ(sa.Discriminacao, sb.Discriminacao);
  EXPECT_EQ(sa.CodigoMunicipio, sb.CodigoMunicipio);
  if (versao2) {
    EXPECT_EQ(sa.ExigibilidadeISS, sb.ExigibilidadeISS);
    EXPECT_EQ(sa.MunicipioIncidencia, sb.MunicipioIncidencia);
    EXPECT_EQ(sa.ResponsavelRetencao, sb.ResponsavelRetencao);
  }
  const auto &va = sa.Valores, &vb = sb.Valores;
  for (auto [x, y, nome] : {std::tuple{va.ValorServicos, vb.ValorServicos, "ValorServicos"},
                            {va.ValorDeducoes, vb.ValorDeducoes, "ValorDeducoes"},
                            {va.ValorPis, vb.ValorPis, "ValorPis"},
                            {va.ValorCofins, vb.ValorCofins, "ValorCofins"},
                            {va.ValorInss, vb.ValorInss, "ValorInss"},
                            {va.ValorIr, vb.ValorIr, "ValorIr"},
                            {va.ValorCsll, vb.ValorCsll, "ValorCsll"},
                            {va.ValorIss, vb.ValorIss, "ValorIss"},
                            {va.OutrasRetencoes, vb.OutrasRetencoes, "OutrasRetencoes"},
                            {versao2 ? 0.0 : va.BaseCalculo, versao2 ? 0.0 : vb.BaseCalculo, "BaseCalculo"},
                            {va.Aliquota, vb.Aliquota, "Aliquota"},
                            {va.ValorLiquidoNfse, vb.ValorLiquidoNfse, "ValorLiquidoNfse"},
                            {va.ValorIssRetido, vb.ValorIssRetido, "ValorIssRetido"},
                            {va.DescontoCondicionado, vb.DescontoCondicionado, "DescontoCondicionado"},
                            {va.DescontoIncondicionado, vb.DescontoIncondicionado, "DescontoIncondicionado"},
                            {va.RetencoesFederais, vb.RetencoesFederais, "RetencoesFederais"},
                            {va.ValorTotalNotaFiscal, vb.ValorTotalNotaFiscal, "ValorTotalNotaFiscal"}})
    EXPECT_TRUE(perto(x, y)) << nome << ": " << x << " / " << y;
  EXPECT_EQ(va.IssRetido, vb.IssRetido);
  EXPECT_EQ(a.Prestador.IdentificacaoPrestador.CpfCnpj, b.Prestador.IdentificacaoPrestador.CpfCnpj);
  EXPECT_EQ(a.Prestador.IdentificacaoPrestador.InscricaoMunicipal, b.Prestador.IdentificacaoPrestador.InscricaoMunicipal);
  const auto &ta = a.Tomador, &tb = b.Tomador;
  EXPECT_EQ(ta.IdentificacaoTomador.CpfCnpj, tb.IdentificacaoTomador.CpfCnpj);
  EXPECT_EQ(ta.IdentificacaoTomador.InscricaoMunicipal, tb.IdentificacaoTomador.InscricaoMunicipal);
  EXPECT_EQ(ta.RazaoSocial, tb.RazaoSocial);
  EXPECT_EQ(ta.Endereco.Endereco, tb.Endereco.Endereco);
  EXPECT_EQ(ta.Endereco.Numero, tb.Endereco.Numero);
  EXPECT_EQ(ta.Endereco.Complemento, tb.Endereco.Complemento);
  EXPECT_EQ(ta.Endereco.Bairro, tb.Endereco.Bairro);
  EXPECT_EQ(ta.Endereco.CodigoMunicipio, tb.Endereco.CodigoMunicipio);
  EXPECT_EQ(ta.Endereco.UF, tb.Endereco.UF);
  EXPECT_EQ(ta.Endereco.CEP, tb.Endereco.CEP);
  EXPECT_EQ(ta.Endereco.xMunicipio, tb.Endereco.xMunicipio);
  EXPECT_EQ(ta.Contato.Telefone, tb.Contato.Telefone);
  EXPECT_EQ(ta.Contato.Email, tb.Contato.Email);
  EXPECT_EQ(a.Intermediario.RazaoSocial, b.Intermediario.RazaoSocial);
  EXPECT_EQ(a.Intermediario.Identificacao.CpfCnpj, b.Intermediario.Identificacao.CpfCnpj);
  EXPECT_EQ(a.Intermediario.Identificacao.InscricaoMunicipal, b.Intermediario.Identificacao.InscricaoMunicipal);
  EXPECT_EQ(a.ConstrucaoCivil.CodigoObra, b.ConstrucaoCivil.CodigoObra);
  EXPECT_EQ(a.ConstrucaoCivil.Art, b.ConstrucaoCivil.Art);
}

inline fiscal::testkit::CannedReply Resposta(const std::string& corpo, int status = 200) {
  fiscal::testkit::CannedReply r;
  r.status = status;
  r.body = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" + corpo +
           "</soap:Body></soap:Envelope>";
  return r;
}

// A component on the test municipality, its platform's stand-in and a temporary folder. The test
// adapters stand in for table classes of each layout ("Ginfes" for version 1, "Fiorilli200" for
// version 2).
class LayoutFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The writers move dates to the issuer's state time; the machine works in the same zone here.
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
  }

  void SetUp() override {
    TFiscalNFSeProviderManager::RegistrarClasse("Ginfes", &CriarProvedor<TProvedorABRASFv1Teste>);
    TFiscalNFSeProviderManager::RegistrarClasse("Fiorilli200", &CriarProvedor<TProvedorABRASFv2Teste>);
    dir = fiscal::testkit::MakeTempDir("nfse-layouts");
    auto& cfg = nfse.Configuracoes();
    cfg.Arquivos().PathSalvar = dir + "/docs";
    cfg.Arquivos().PathSchemas = dir + "/schemas";
    cfg.Geral().Salvar = false;
    cfg.WebServices().Salvar = false;
    cfg.Geral().ConsultaLoteAposEnvio = false;
    cfg.Geral().RetirarAcentos = false;  // the round trips compare the names as written
    cfg.Geral().Emitente.CNPJ = "11222333000181";
    cfg.Geral().Emitente.InscMun = "12345678";
    cfg.WebServices().Ambiente = fiscal::taHomologacao;
  }

  void TearDown() override {
    TFiscalNFSeProviderManager::RemoverClasse("Ginfes");
    TFiscalNFSeProviderManager::RemoverClasse("Fiorilli200");
    std::filesystem::remove_all(dir);
  }

  // The municipality served by `provedor` in version `versao` ("1.00", "2.02", ...), with `params`.
  void Municipio(const std::string& provedor, const std::string& versao, const std::string& params = {}) {
    const std::string url = server.BaseUrl() + "/ws";
    fiscal::testkit::WriteFile(dir + "/params.ini", "[" + std::to_string(kMunicipio) +
                                                        "]\r\nNome=Sao Paulo\r\nUF=SP\r\nProvedor=" + provedor +
                                                        "\r\nVersao=" + versao + "\r\nParams=" + params +
                                                        "\r\nProRecepcionar=" + url + "\r\nHomRecepcionar=" + url +
                                                        "\r\n[1100205]\r\nNome=Porto Velho\r\nUF=RO\r\n");
    auto& cfg = nfse.Configuracoes();
    cfg.Arquivos().IniServicos = dir + "/params.ini";
    nfse.LerCidades();
    cfg.Geral().SetCodigoMunicipio(kMunicipio);
    ASSERT_TRUE(nfse.Provider());
  }

  TNotaFiscal& NovaNota(int numero = 1) {
    auto& n = nfse.NotasFiscais().New();
    PreencherNota(n.NFSe(), numero);
    return n;
  }

  std::string dir;
  fiscal::testkit::StandIn server{fiscal::testkit::StandIn::Options{}};
  TFiscalNFSe nfse;
};

// Validates a document against a published schema of the repository.
inline std::string ErroDeSchema(const std::string& xml, const std::string& schema) {
  fiscal::TDFeSSL ssl;
  std::string msg;
  if (ssl.Validar(xml, std::string(PK_SOURCE_DIR) + "/Schemas/NFSe/" + schema, msg)) return {};
  return msg.empty() ? "inválido" : msg;
}

inline std::string Golden(const std::string& nome) { return std::string(PK_TEST_DATA) + "/tests/data/" + nome; }

}  // namespace layoutstest
