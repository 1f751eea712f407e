#pragma once
// The national standard against a loopback stand-in of its service (HTTPS, client certificate
// required), with a component configured as the issuing program configures it, and an invoice that
// fills every optional group of the DPS.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/testkit/golden.h"
#include "fiscal/testkit/pki.h"
#include "fiscal/testkit/standin.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/nacional/provedor.h"

namespace nacionaltest {

using namespace nfse;

inline constexpr int kMunicipio = 3550308;
inline const std::string kChave = "35503082211222333000181000000000000012324031234567";  // 50 digits
inline const std::string kSchemas = std::string(PK_SOURCE_DIR) + "/Schemas/NFSe/PadraoNacional/";

inline fiscal::testkit::CannedReply Json(std::string corpo, int status = 200) {
  fiscal::testkit::CannedReply r;
  r.status = status;
  r.contentType = "application/json";
  r.body = std::move(corpo);
  return r;
}

// An invoice with a foreign taker, an intermediary, deduction documents (one with its supplier),
// federal retentions, ISS withheld, foreign trade data, a substitution and complementary information.
inline void PreencherNotaCompleta(TNFSe& n) {
  n.IdentificacaoRps.Numero = "123";
  n.IdentificacaoRps.Serie = "1";
  n.DataEmissao = fiscal::EncodeDateTime(2024, 3, 15, 10, 30, 0);
  n.Competencia = fiscal::EncodeDate(2024, 3, 15);
  n.verAplic = "taxslip1.0";
  n.tpEmit = tePrestador;
  n.OptanteSN = osnOptanteMEEPP;
  n.RegimeApuracaoSN = raFederaisSN;
  n.RegimeEspecialTributacao = retNenhum;

  auto& p = n.Prestador;
  p.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
  p.IdentificacaoPrestador.InscricaoMunicipal = "1234567";
  p.RazaoSocial = "Oficina Exemplo Ltda";
  p.Endereco.Endereco = "Rua Direita";
  p.Endereco.Numero = "10";
  p.Endereco.Bairro = "Centro";
  p.Endereco.CodigoMunicipio = "3550308";
  p.Endereco.UF = "SP";
  p.Endereco.CEP = "01002000";
  p.Contato.Telefone = "11987654321";
  p.Contato.Email = "oficina@exemplo.com.br";

  auto& t = n.Tomador;
  t.IdentificacaoTomador.Nif = "EIN-12-3456789";
  t.RazaoSocial = "Foreign Client & Co";
  t.Endereco.CodigoPais = 2496;  // United States
  t.Endereco.CEP = "10001";
  t.Endereco.xMunicipio = "New York";
  t.Endereco.UF = "NY";
  t.Endereco.Endereco = "Fifth Avenue";
  t.Endereco.Numero = "350";
  t.Endereco.Complemento = "Suite 12";
  t.Endereco.Bairro = "Manhattan";
  t.Contato.Email = "ap@client.example";

  auto& i = n.Intermediario;
  i.Identificacao.CpfCnpj = "529.982.247-25";
  i.RazaoSocial = "Joao Intermediador";
  i.Endereco.CodigoMunicipio = "3304557";
  i.Endereco.CEP = "20040002";
  i.Endereco.Endereco = "Avenida Rio Branco";
  i.Endereco.Numero = "1";
  i.Endereco.Bairro = "Centro";
  i.Contato.Telefone = "21912345678";

  n.subst.chSubstda = std::string(50, '9');
  n.subst.cMotivo = cmOutros;
  n.subst.xMotivo = "Valor do servico informado errado";

  auto& s = n.Servico;
  s.CodigoMunicipio = "3550308";
  s.ItemListaServico = "140101";
  s.CodigoTributacaoMunicipio = "001";
  s.Discriminacao = "Reparo de notebook\r\nTroca de teclado";
  s.CodigoNBS = "115021000";
  s.CodigoInterContr = "OS4471";
  s.comExt.mdPrestacao = mpTransfronteirico;
  s.comExt.vincPrest = vpSemVinculo;
  s.comExt.tpMoeda = 220;
  s.comExt.vServMoeda = 190.5;
  s.comExt.mecAFComexP = mapsNenhum;
  s.comExt.mecAFComexT = matsNenhum;
  s.comExt.movTempBens = mtNao;
  s.comExt.mdic = 1;
  s.infoCompl.xInfComp = "Garantia de 90 dias";
  n.ConstrucaoCivil.CodigoObra = "CNO-998877";

  auto& v = s.Valores;
  v.ValorServicos = 1000;
  v.DescontoIncondicionado = 50;
  v.DescontoCondicionado = 20;
  auto& d1 = v.DocDeducao.New();
  d1.chNFe = "35240311222333000181550010000012341000012340";
  d1.tpDedRed = drMateriais;
  d1.dtEmiDoc = fiscal::EncodeDate(2024, 3, 1);
  d1.vDedutivelRedutivel = 300;
  d1.vDeducaoReducao = 120;
  auto& d2 = v.DocDeducao.New();
  d2.NFSeMun.cMunNFSeMun = "3304557";
  d2.NFSeMun.nNFSeMun = "000000000004321";
  d2.NFSeMun.cVerifNFSeMun = "AB12CD";
  d2.tpDedRed = drSubEmpreitada;
  d2.dtEmiDoc = fiscal::EncodeDate(2024, 3, 2);
  d2.vDedutivelRedutivel = 200;
  d2.vDeducaoReducao = 80;
  d2.fornec.Identificacao.CpfCnpj = "11444777000161";
  d2.fornec.RazaoSocial = "Fornecedor de Pecas SA";
  d2.fornec.Endereco.CodigoMunicipio = "3304557";
  d2.fornec.Endereco.CEP = "20040002";
  d2.fornec.Endereco.Endereco = "Rua do Ouvidor";
  d2.fornec.Endereco.Numero = "50";
  d2.fornec.Endereco.Bairro = "Centro";
  v.tribMun.tribISSQN = tiOperacaoTributavel;
  v.tribMun.pAliq = 5;
  v.tribMun.tpRetISSQN = trRetidoPeloTomador;
  v.tribFed.CST = cst01;
  v.tribFed.vBCPisCofins = 1000;
  v.tribFed.pAliqPis = 0.65;
  v.tribFed.pAliqCofins = 3;
  v.tribFed.vPis = 6.5;
  v.tribFed.vCofins = 30;
  v.tribFed.tpRetPisCofins = trpcRetido;
  v.tribFed.vRetCP = 11;
  v.tribFed.vRetIRRF = 15;
  v.tribFed.vRetCSLL = 10;
  v.totTrib.vTotTribFed = 100;
  v.totTrib.vTotTribEst = 0;
  v.totTrib.vTotTribMun = 50;
}

// An authorised NFS-e around a DPS text (its declaration and signature kept as they are).
inline std::string NFSeAutorizada(const std::string& dps, const std::string& chave, const std::string& numero) {
  std::string d = dps;
  if (d.rfind("<?xml", 0) == 0) d = d.substr(d.find("?>") + 2);
  return "<NFSe xmlns=\"http://www.sped.fazenda.gov.br/nfse\" versao=\"1.00\"><infNFSe Id=\"NFS" + chave +
         "\"><xLocEmi>Sao Paulo</xLocEmi><xLocPrestacao>Sao Paulo</xLocPrestacao><nNFSe>" + numero +
         "</nNFSe><cLocIncid>3550308</cLocIncid><xLocIncid>Sao Paulo</xLocIncid><xTribNac>Reparo</xTribNac>"
         "<verAplic>SefinNac</verAplic><ambGer>2</ambGer><tpEmis>1</tpEmis><procEmi>1</procEmi><cStat>100</cStat>"
         "<dhProc>2024-03-15T10:31:02-03:00</dhProc><nDFSe>77</nDFSe><emit><CNPJ>11222333000181</CNPJ>"
         "<IM>1234567</IM><xNome>Oficina Exemplo Ltda</xNome><enderNac><xLgr>Rua Direita</xLgr><nro>10</nro>"
         "<xBairro>Centro</xBairro><cMun>3550308</cMun><UF>SP</UF><CEP>01002000</CEP></enderNac></emit>"
         "<valores><vBC>850.00</vBC><pAliqAplic>5.00</pAliqAplic><vISSQN>42.50</vISSQN><vLiq>815.00</vLiq></valores>" +
         d + "</infNFSe></NFSe>";
}

class NacionalFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fiscal::testkit::MakeTempDir("nfse-nacional");
    const auto& pki = fiscal::testkit::TestPki::Get(std::string(PK_DIST_DIR) + "/../test-pki");
    fiscal::testkit::StandIn::Options o{true, pki.serverCertFile, pki.serverKeyFile, pki.caFile};
    o.requestsPerConnection = pedidosPorConexao;
    server = std::make_unique<fiscal::testkit::StandIn>(o);
    const std::string url = server->BaseUrl() + "/SefinNacional";
    fiscal::testkit::WriteFile(dir + "/params.ini",
                               "[PadraoNacional]\r\nProRecepcionar=" + url + "\r\nHomRecepcionar=" + url +
                                   "\r\nHomLinkURL=https://consulta.example/?chave=%ChaveAcesso%\r\n"
                                   "[3550308]\r\nNome=Sao Paulo\r\nUF=SP\r\nProvedor=PadraoNacional\r\n"
                                   "[3304557]\r\nNome=Rio de Janeiro\r\nUF=RJ\r\n");
    auto& cfg = nfse.Configuracoes();
    cfg.Arquivos().IniServicos = dir + "/params.ini";
    cfg.Arquivos().PathSalvar = dir + "/docs";
    cfg.Arquivos().PathNFSe = dir + "/nfse";
    cfg.Arquivos().PathSchemas = kSchemas;
    cfg.Arquivos().Salvar = false;
    cfg.Geral().Salvar = false;
    cfg.WebServices().Salvar = false;
    cfg.WebServices().Ambiente = fiscal::taHomologacao;
    cfg.WebServices().UF = "SP";
    cfg.WebServices().CAFile = pki.caFile;
    cfg.Geral().Emitente.CNPJ = "11222333000181";
    cfg.Geral().LayoutNFSe = lnfsPadraoNacionalv1;
    cfg.Geral().MontarPathSchema = false;  // the schemas sit right in PathSchemas, as the issuing program has them
    cfg.Certificados().SetDadosPFX(pki.clientPfx);
    cfg.Certificados().SetSenha(pki.password);
    caFile = pki.caFile;
    cfg.Geral().SetCodigoMunicipio(kMunicipio);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  TFiscalNFSeProviderPadraoNacional& Provedor() {
    return dynamic_cast<TFiscalNFSeProviderPadraoNacional&>(*nfse.Provider());
  }

  TNotaFiscal& NotaCompleta() {
    auto& nota = nfse.NotasFiscais().New();
    PreencherNotaCompleta(nota.NFSe());
    return nota;
  }

  // The DPS of a recorded emission body, decompressed.
  static std::string DpsDoCorpo(const std::string& corpo) {
    const auto json = fiscal::TFiscalJSONObject::Parse(corpo);
    return fiscal::UnZip(fiscal::DecodeBase64(json.AsString("dpsXmlGZipB64")));
  }

  int pedidosPorConexao = 1;  // of the stand-in (the benchmark keeps connections as the service does)
  std::string dir, caFile;
  std::unique_ptr<fiscal::testkit::StandIn> server;
  TFiscalNFSe nfse;
};

}  // namespace nacionaltest
