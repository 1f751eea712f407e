// The issuing program through the national-standard adapter of the provider manager: REST over HTTPS
// with the company's certificate (imported into the database), the DPS signed and compressed, against
// the loopback stand-in of the service; the result written back and the XML saved; the DPS of the
// demo parameters checked against the published schema; the emitted note printed from its saved file.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

#include "fiscal/codec.h"
#include "fiscal/json.h"
#include "fiscal/testkit/pki.h"
#include "fixture.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/gerenciador_provedor.h"
#include "pdftext.h"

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
         "<toma><CNPJ>11444777000161</CNPJ><xNome>COMERCIO BOA VISTA LTDA</xNome></toma><serv><cServ>"
         "<cTribNac>140101</cTribNac><xDescServ>LIMPEZA E MANUTENCAO PREVENTIVA</xDescServ></cServ></serv>"
         "<valores><vServPrest><vServ>90.00</vServ></vServPrest></valores></infDPS></DPS></infNFSe></NFSe>";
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
    // Back to the demo company's own parameters (the fixture points it at its test platform).
    parametros("TP_PRO = 'PadraoNacional'");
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

// The demo database's parameters, as shipped, give a DPS the national schema accepts: the six-digit
// national tax code and no municipal code that would not fit its three digits.
TEST_F(NacionalTest, DemoParametersBuildASchemaValidDps) {
  seguro->SetReply("/SefinNacional/nfse", Json(RespostaEmissao("4321"), 201));
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  ASSERT_EQ(nota("TP_SIT_NOT", cod), "E") << nota("TX_LST_ERR_AVS", cod).toStdString();
  const std::string dps = dpsEnviada();
  ASSERT_FALSE(dps.empty());
  nfse::TFiscalNFSe comp;
  std::string msg;
  EXPECT_TRUE(comp.SSL().Validar(dps, PK_SOURCE_DIR "/Schemas/NFSe/PadraoNacional/DPS_v1.00.xsd", msg)) << msg << "\n" << dps;
  EXPECT_NE(dps.find("<cTribNac>140101</cTribNac>"), std::string::npos) << dps;
  EXPECT_EQ(dps.find("<cTribMun>"), std::string::npos) << dps;
}

// "Imprimir" after "Emitir": the note keeps the NFS-e's access key, under which the emission saved
// the document, so printing finds that file without asking the service and opens its PDF.
TEST_F(NacionalTest, EmittedNoteIsPrintedFromItsSavedFile) {
  seguro->SetReply("/SefinNacional/nfse", Json(RespostaEmissao("4321"), 201));
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  ASSERT_EQ(nota("TP_SIT_NOT", cod), "E") << nota("TX_LST_ERR_AVS", cod).toStdString();
  const QString chave = QString::fromStdString(kChave);
  EXPECT_EQ(nota("CD_CHV_NOT", cod), chave);
  EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/XML/") +
                                QDate::currentDate().toString(QStringLiteral("yyyy/MM/")) + QStringLiteral("Notas/") +
                                chave + QStringLiteral("-nfse.xml")));

  const TImpressao r = imprimir(*w, 1);
  EXPECT_TRUE(r.mensagens.isEmpty()) << r.mensagens.join('\n').toStdString();
  const QString pdf = folder() + QStringLiteral("/DANFSe/") + chave + QStringLiteral("-nfse.pdf");
  ASSERT_EQ(r.abertos, QStringList{pdf});
  const QString texto = pk::report::testing::pdfText(pdf);
  for (const char* esperado : {"0000.00000004321", "11.222.333/0001-81", "COMERCIO BOA VISTA LTDA", "11.444.777/0001-61",
                               "LIMPEZA E MANUTENCAO PREVENTIVA", "90,00", "1,80", "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
  // One request in all: the emission; neither it nor printing had to fetch the document.
  EXPECT_EQ(seguro->Requests().size(), 1u);
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "E");
}

// A taker's name holding a control character, typed or as a reference to one, is refused naming its
// element before the DPS is signed or saved: nothing leaves, no file is written under the XML folder,
// the note is not marked as sent.
TEST_F(NacionalTest, ATakersNameNoPlatformCouldReadIsRefusedBeforeTheDpsIsSignedOrSaved) {
  seguro->SetReply("/SefinNacional/nfse", Json(RespostaEmissao("4321"), 201));
  auto arquivos = [&] {
    QStringList r;
    for (QDirIterator i(folder() + QStringLiteral("/XML"), QDir::Files, QDirIterator::Subdirectories); i.hasNext();)
      r << i.next();
    return r;
  };
  for (const QString& nome : {QStringLiteral("Oficina\x0BSul"), QStringLiteral("Oficina&#11;Sul")}) {
    SCOPED_TRACE(nome.toStdString());
    exec("UPDATE CLIENTES SET NM_CLI = ? WHERE CD_CLI = (SELECT CD_CLI FROM VENDAS WHERE CD_EMP = 1 AND CD_VND = 2)",
         {nome});
    auto w = abrir("O", 2);
    const int cod = w->CodNotaServico;
    const QStringList antes = arquivos();
    rodar(*w, [&] { w->BtnEmitirClick(); });
    EXPECT_TRUE(seguro->Requests().empty());
    EXPECT_EQ(arquivos(), antes);
    EXPECT_TRUE(std::any_of(mensagens.begin(), mensagens.end(), [](const QString& m) {
      return m.contains(QStringLiteral("O valor de \"xNome\" contém um caractere de controle (código 11)"));
    })) << mensagens.join('\n').toStdString();
    EXPECT_FALSE(nota("TX_LST_ERR_AVS", cod).contains(QStringLiteral("X801"))) << nota("TX_LST_ERR_AVS", cod).toStdString();
    EXPECT_NE(nota("TP_SIT_NOT", cod), "E");
    EXPECT_TRUE(nota("DH_ENV_NOT", cod).isEmpty());
  }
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

// A DPS marked as sent whose reply never reached the note: the service is asked for the DPS first, and
// the NFS-e it had issued is recorded; nothing is sent again.
TEST_F(NacionalTest, ALostReplyIsAskedForByTheDps) {
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  w->DM()->SalvarNota();
  exec("UPDATE NOTAS_FISCAIS_SERVICO SET DH_ENV_NOT = CURRENT_TIMESTAMP WHERE CD_NOT = ?", {cod});
  seguro->SetReply("/SefinNacional/dps/DPS410690221122233300018100001000000000000001",
                   Json("{\"chaveAcesso\":\"" + kChave + "\"}", 200));
  seguro->SetReply("/SefinNacional/nfse/" + kChave, Json(RespostaEmissao("4321"), 200));
  w.reset();
  w = abrir("O", 2);
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "E") << nota("TX_LST_ERR_AVS", cod).toStdString();
  EXPECT_EQ(nota("NR_NOT", cod), "4321");
  EXPECT_TRUE(nota("TX_LNK_NOT", cod).contains(QString::fromStdString(kChave)));
  EXPECT_TRUE(nota("DH_ENV_NOT", cod).isEmpty());
  for (const auto& r : seguro->Requests()) EXPECT_NE(r.method, "POST") << r.path;
  EXPECT_TRUE(mensagens.contains(QStringLiteral("O provedor já havia emitido a NFS-e 4321 para o RPS 1: ela foi gravada "
                                                "na nota, sem novo envio.")))
      << mensagens.join('\n').toStdString();
}

}  // namespace
}  // namespace taxslip::test
