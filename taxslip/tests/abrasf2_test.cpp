// The issuing program through a real ABRASF version 2 adapter of the provider manager (SOAP 1.1 on
// the loopback stand-in): the demo service order emitted, its result written back into the note and
// the XML saved under the program's XML folder; an error list rejects the note.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fixture.h"
#include "nfse/gerenciador_provedor.h"

namespace taxslip::test {
namespace {

std::string Soap11(const std::string& corpo) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
         "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
         corpo + "</soap:Body></soap:Envelope>";
}

std::string CompNfse(const std::string& numero) {
  return "<CompNfse xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Nfse versao=\"2.00\"><InfNfse Id=\"N" + numero +
         "\"><Numero>" + numero + "</Numero><CodigoVerificacao>CV-" + numero +
         "</CodigoVerificacao><DataEmissao>2024-05-13T12:31:00</DataEmissao><ValoresNfse><BaseCalculo>90.00"
         "</BaseCalculo><Aliquota>2.00</Aliquota><ValorIss>1.80</ValorIss><ValorLiquidoNfse>90.00</ValorLiquidoNfse>"
         "</ValoresNfse><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>1"
         "</Numero><Serie>1</Serie><Tipo>1</Tipo></IdentificacaoRps><DataEmissao>2024-05-13</DataEmissao><Status>1"
         "</Status></Rps><Competencia>2024-05-13</Competencia><Servico><Valores><ValorServicos>90.00</ValorServicos>"
         "</Valores><IssRetido>2</IssRetido><ItemListaServico>14.01</ItemListaServico><Discriminacao>Reparo"
         "</Discriminacao><CodigoMunicipio>4106902</CodigoMunicipio><ExigibilidadeISS>1</ExigibilidadeISS></Servico>"
         "<Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj></Prestador></InfDeclaracaoPrestacaoServico>"
         "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
}

class AbrasfV2Test : public JanelaTaxslip {
 protected:
  void SetUp() override {
    JanelaTaxslip::SetUp();
    if (HasFatalFailure()) return;
    QString ini = QStringLiteral("[4106902]\r\nNome=Curitiba\r\nUF=PR\r\nProvedor=Fiorilli\r\nVersao=2.00\r\n");
    for (const char* op : {"Recepcionar", "RecepcionarSincrono", "GerarNFSe", "ConsultarSituacao", "ConsultarLote",
                           "ConsultarNFSeRps", "ConsultarNFSe", "ConsultarNFSePorFaixa", "CancelarNFSe", "SubstituirNFSe"})
      for (const char* amb : {"Pro", "Hom"})
        ini += QStringLiteral("%1%2=%3/%2\r\n").arg(QLatin1String(amb), QLatin1String(op),
                                                    QString::fromStdString(servidor.BaseUrl()));
    servicosIni(ini);
    // The platform's schema as an installation places it: the published ABRASF file under the
    // name the adapter validates with.
    const QString pasta = folder() + QStringLiteral("/Schemas/NFSe/Fiorilli/");
    const QString origem = QStringLiteral(PK_SOURCE_DIR "/Schemas/NFSe/abrasf-v2/2.01/");
    ASSERT_TRUE(QDir().mkpath(pasta));
    ASSERT_TRUE(QFile::copy(origem + QStringLiteral("nfse_v2_01.xsd"), pasta + QStringLiteral("nfse.xsd")));
    ASSERT_TRUE(QFile::copy(origem + QStringLiteral("xmldsig-core-schema20020212.xsd"),
                            pasta + QStringLiteral("xmldsig-core-schema20020212.xsd")));
    exec("INSERT INTO NFSE_PROVEDORES (TP_PRO, NM_PRO) VALUES ('proFiorilli', 'Fiorilli')");
    switches({{"TF_DES_SRV", "S"}, {"TF_COD_ITM_LST_SRV", "S"}, {"TF_EXG_ISS", "S"}}, QStringLiteral("proFiorilli"));
    certificado(QStringLiteral("proFiorilli"));
    parametros("TP_PRO = 'Fiorilli', NM_NFS_WEB_USU = 'oficina', NM_NFS_WEB_SNH = 'segredo'");
  }
};

// A reply of the platform: `conteudo` inside the answer of the operation (a synchronous batch).
std::string RespostaFiorilli(const std::string& conteudo) {
  return Soap11("<ns2:recepcionarLoteRpsSincronoResponse xmlns:ns2=\"http://ws.issweb.fiorilli.com.br/\">"
                "<EnviarLoteRpsSincronoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\">" +
                conteudo + "</EnviarLoteRpsSincronoResposta></ns2:recepcionarLoteRpsSincronoResponse>");
}

TEST_F(AbrasfV2Test, DemoOrderIsEmittedAndTheResultWrittenBack) {
  ASSERT_TRUE(nfse::TFiscalNFSeProviderManager::ClasseRegistrada("Fiorilli200"));
  responder("RecepcionarSincrono", RespostaFiorilli("<NumeroLote>1</NumeroLote><Protocolo>P-88</Protocolo><ListaNfse>" +
                                                    CompNfse("88") + "</ListaNfse>"));
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });

  EXPECT_EQ(nota("TP_SIT_NOT", cod), "E") << nota("TX_LST_ERR_AVS", cod).toStdString();
  EXPECT_EQ(nota("NR_NOT", cod), "88");
  EXPECT_EQ(nota("CD_VER_NOT", cod), "CV-88");
  const auto enviados = pedidos("RecepcionarSincrono");
  ASSERT_EQ(enviados.size(), 1u);
  EXPECT_NE(enviados[0].body.find("<ValorServicos>90.00</ValorServicos>"), std::string::npos) << enviados[0].body;
  EXPECT_NE(enviados[0].body.find("<username>oficina</username>"), std::string::npos);
  EXPECT_FALSE(xmlSalvo("XmlRetorno", QStringLiteral("Emi_RetCodNota_%1.xml").arg(cod)).isEmpty());
}

TEST_F(AbrasfV2Test, ErrorListRejectsTheNote) {
  responder("RecepcionarSincrono",
            RespostaFiorilli("<ListaMensagemRetorno><MensagemRetorno><Codigo>E160</Codigo><Mensagem>Inscrição "
                             "municipal não encontrada</Mensagem><Correcao>Informe a inscrição</Correcao>"
                             "</MensagemRetorno></ListaMensagemRetorno>"));
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "R");
  // The platform's messages first, one line each in the list's form.
  EXPECT_TRUE(nota("TX_LST_ERR_AVS", cod)
                  .startsWith(QStringLiteral("# Erros: \"Cód.\": E160; \"Desc.:\" Inscrição municipal não encontrada; "
                                             "\"Correção:\" Informe a inscrição.\r\n")))
      << nota("TX_LST_ERR_AVS", cod).toStdString();
  EXPECT_EQ(nota("NR_NOT", cod), "0");
}

}  // namespace
}  // namespace taxslip::test
