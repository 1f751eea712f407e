// The issuing program through the national-standard adapter of the provider manager: REST over HTTPS
// with the company's certificate (imported into the database), the DPS signed and compressed, against
// the loopback stand-in of the service; the result written back and the XML saved.
#include <gtest/gtest.h>

#include "fiscal/codec.h"
#include "fiscal/json.h"
#include "fiscal/testkit/pki.h"
#include "fixture.h"
#include "nfse/gerenciador_provedor.h"

namespace taxslip::test {
namespace {

const std::string kChave = "41069022211222333000181000000000000432124031234567";  // 50 digits

fiscal::testkit::CannedReply Json(std::string corpo, int status) {
  fiscal::testkit::CannedReply r;
  r.status = status;
  r.contentType = "application/json";
  r.body = std::move(corpo);
  return r;
}

// The authorised NFS-e of DPS 1 of the demo company.
std::string NFSeAutorizada(const std::string& numero) {
  return "<NFSe xmlns=\"http://www.sped.fazenda.gov.br/nfse\" versao=\"1.00\"><infNFSe Id=\"NFS" + kChave +
         "\"><xLocEmi>Curitiba</xLocEmi><xLocPrestacao>Curitiba</xLocPrestacao><nNFSe>" + numero +
         "</nNFSe><cLocIncid>4106902</cLocIncid><xLocIncid>Curitiba</xLocIncid><xTribNac>Reparo</xTribNac>"
         "<verAplic>SefinNac</verAplic><ambGer>2</ambGer><tpEmis>1</tpEmis><procEmi>1</procEmi><cStat>100</cStat>"
         "<dhProc>2024-03-15T10:31:02-03:00</dhProc><nDFSe>77</nDFSe><emit><CNPJ>11222333000181</CNPJ>"
         "<IM>123456</IM><xNome>ASSISTENCIA TECNICA MODELO LTDA</xNome><enderNac><xLgr>RUA XV DE NOVEMBRO</xLgr>"
         "<nro>1200</nro><xBairro>CENTRO</xBairro><cMun>4106902</cMun><UF>PR</UF><CEP>80020310</CEP></enderNac>"
         "</emit><valores><vBC>90.00</vBC><pAliqAplic>2.00</pAliqAplic><vISSQN>1.80</vISSQN><vLiq>90.00</vLiq>"
         "</valores><DPS versao=\"1.00\"><infDPS Id=\"DPS410690221122233300018100001000000000000001\"><tpAmb>2</tpAmb>"
         "<dhEmi>2024-03-15T10:30:00-03:00</dhEmi><verAplic>taxslip1.0</verAplic><serie>1</serie><nDPS>1</nDPS>"
         "</infDPS></DPS></infNFSe></NFSe>";
}

std::string RespostaEmissao(const std::string& numero) {
  fiscal::json j = fiscal::json::object();
  j["tipoAmbiente"] = 2;
  j["versaoAplicativo"] = "SefinNacional_1.0";
  j["dataHoraProcessamento"] = "2024-03-15T10:31:02-03:00";
  j["idDps"] = "DPS410690221122233300018100001000000000000001";
  j["chaveAcesso"] = kChave;
  j["nfseXmlGZipB64"] = fiscal::EncodeBase64(fiscal::GZipCompress(NFSeAutorizada(numero)));
  return j.dump();
}

class NacionalTest : public JanelaTaxslip {
 protected:
  void SetUp() override {
    JanelaTaxslip::SetUp();
    if (HasFatalFailure()) return;
    // The national layout is an adapter library of its own: these run once it is part of the build.
    if (!nfse::TFiscalNFSeProviderManager::ClasseRegistrada("PadraoNacional"))
      GTEST_SKIP() << "the national-standard adapter is not linked";
    const auto& pki = fiscal::testkit::TestPki::Get(std::string(PK_DIST_DIR) + "/../test-pki");
    seguro = std::make_unique<fiscal::testkit::StandIn>(
        fiscal::testkit::StandIn::Options{true, pki.serverCertFile, pki.serverKeyFile, pki.caFile});
    arquivoCA = QString::fromStdString(pki.caFile);
    const QString url = QString::fromStdString(seguro->BaseUrl()) + QStringLiteral("/SefinNacional");
    servicosIni(QStringLiteral("[PadraoNacional]\r\nProRecepcionar=%1\r\nHomRecepcionar=%1\r\n"
                               "[4106902]\r\nNome=Curitiba\r\nUF=PR\r\nProvedor=PadraoNacional\r\n")
                    .arg(url));
    ligarSchemas();
    certificado(QStringLiteral("proPadraoNacional"));
    // The national codes: the six-digit national tax code, no municipal one.
    parametros("TP_PRO = 'PadraoNacional', CD_ITM_LST_SRV = '140101', CD_TRB_MUN = NULL");
  }
  std::string dpsEnviada() const {
    const auto r = seguro->Requests();
    if (r.empty()) return {};
    const auto json = fiscal::TFiscalJSONObject::Parse(r.back().body);
    return fiscal::UnZip(fiscal::DecodeBase64(json.AsString("dpsXmlGZipB64")));
  }
  std::unique_ptr<fiscal::testkit::StandIn> seguro;
};

TEST_F(NacionalTest, DemoOrderIsEmittedAndTheResultWrittenBack) {
  seguro->SetReply("/SefinNacional/nfse", Json(RespostaEmissao("4321"), 201));
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });

  EXPECT_EQ(nota("TP_SIT_NOT", cod), "E") << nota("TX_LST_ERR_AVS", cod).toStdString();
  EXPECT_EQ(nota("NR_NOT", cod), "4321");
  // The access key is longer than the verification column: it is cut there and kept whole in the link.
  EXPECT_EQ(nota("CD_VER_NOT", cod), QString::fromStdString(kChave.substr(0, 20)));
  EXPECT_TRUE(nota("TX_LNK_NOT", cod).contains(QString::fromStdString(kChave)));
  EXPECT_TRUE(mensagens.contains(QStringLiteral("NFS-e emitida com sucesso.")));
  EXPECT_TRUE(w->ReadOnly);

  // What went: the note's DPS, signed, with the order's value and the taker of the order.
  const std::string dps = dpsEnviada();
  EXPECT_NE(dps.find("<vServ>90.00</vServ>"), std::string::npos) << dps;
  EXPECT_NE(dps.find("<toma><CNPJ>11444777000161</CNPJ>"), std::string::npos) << dps;
  EXPECT_NE(dps.find("<Signature"), std::string::npos);
  // Both documents are kept under the XML folder.
  EXPECT_FALSE(xmlSalvo("XMLEnvio", QStringLiteral("Emi_EnvCodNota_%1.xml").arg(cod)).isEmpty());
  EXPECT_TRUE(xmlSalvo("XmlRetorno", QStringLiteral("Emi_RetCodNota_%1.xml").arg(cod))
                  .contains(QString::fromStdString(kChave)));
}

TEST_F(NacionalTest, RefusalRejectsTheNoteWithTheServicesList) {
  seguro->SetReply("/SefinNacional/nfse",
                   Json("{\"erros\":[{\"codigo\":\"E0014\",\"descricao\":\"Conjunto de caracteres invalido\","
                        "\"complemento\":\"Verifique o nome\"}],\"dataHoraProcessamento\":\"2024-03-15T10:31:02-03:00\"}",
                        400));
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "R");
  EXPECT_TRUE(nota("TX_LST_ERR_AVS", cod)
                  .startsWith(QStringLiteral("# Erros: \"Cód.\": E0014; \"Desc.:\" Conjunto de caracteres invalido; "
                                             "\"Correção:\" Verifique o nome.")))
      << nota("TX_LST_ERR_AVS", cod).toStdString();
  EXPECT_EQ(nota("NR_NOT", cod), "0");
  EXPECT_FALSE(w->ReadOnly);
}

}  // namespace
}  // namespace taxslip::test
