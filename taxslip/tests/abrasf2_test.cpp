// The issuing program through a real ABRASF version 2 adapter of the provider manager (SOAP 1.1 on
// the loopback stand-in): the demo service order emitted, its result written back into the note and
// the XML saved under the program's XML folder; an error list rejects the note; the emitted note
// printed from the NFS-e file the emission saved.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "fixture.h"
#include "pdftext.h"
#include "nfse/gerenciador_provedor.h"

namespace taxslip::test {
namespace {

std::string Soap11(const std::string& corpo) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
         "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
         corpo + "</soap:Body></soap:Envelope>";
}

std::string CompNfse(const std::string& numero, const std::string& data = "2024-05-13T12:31:00") {
  return "<CompNfse xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Nfse versao=\"2.00\"><InfNfse Id=\"N" + numero +
         "\"><Numero>" + numero + "</Numero><CodigoVerificacao>CV-" + numero +
         "</CodigoVerificacao><DataEmissao>" + data + "</DataEmissao><ValoresNfse><BaseCalculo>90.00"
         "</BaseCalculo><Aliquota>2.00</Aliquota><ValorIss>1.80</ValorIss><ValorLiquidoNfse>90.00</ValorLiquidoNfse>"
         "</ValoresNfse><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>1"
         "</Numero><Serie>1</Serie><Tipo>1</Tipo></IdentificacaoRps><DataEmissao>2024-05-13</DataEmissao><Status>1"
         "</Status></Rps><Competencia>2024-05-13</Competencia><Servico><Valores><ValorServicos>90.00</ValorServicos>"
         "</Valores><IssRetido>2</IssRetido><ItemListaServico>14.01</ItemListaServico><Discriminacao>Reparo"
         "</Discriminacao><CodigoMunicipio>4106902</CodigoMunicipio><ExigibilidadeISS>1</ExigibilidadeISS></Servico>"
         "<Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj></Prestador></InfDeclaracaoPrestacaoServico>"
         "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
}

// A reply of the platform: `conteudo` inside the answer of the operation (a synchronous batch).
std::string RespostaFiorilli(const std::string& conteudo) {
  return Soap11("<ns2:recepcionarLoteRpsSincronoResponse xmlns:ns2=\"http://ws.issweb.fiorilli.com.br/\">"
                "<EnviarLoteRpsSincronoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\">" +
                conteudo + "</EnviarLoteRpsSincronoResposta></ns2:recepcionarLoteRpsSincronoResponse>");
}

// A reply of the query by RPS: `conteudo` inside its answer.
std::string RespostaRps(const std::string& conteudo) {
  return Soap11("<ns2:consultarNfsePorRpsResponse xmlns:ns2=\"http://ws.issweb.fiorilli.com.br/\">"
                "<ConsultarNfseRpsResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\">" +
                conteudo + "</ConsultarNfseRpsResposta></ns2:consultarNfsePorRpsResponse>");
}

class AbrasfV2Test : public JanelaTaxslip {
 protected:
  // The municipality text: every operation on the stand-in, but those named in `fora`, which go where
  // nothing answers.
  QString Servicos(const QStringList& fora = {}) {
    QString ini = QStringLiteral("[4106902]\r\nNome=Curitiba\r\nUF=PR\r\nProvedor=Fiorilli\r\nVersao=2.00\r\n");
    for (const char* op : {"Recepcionar", "RecepcionarSincrono", "GerarNFSe", "ConsultarSituacao", "ConsultarLote",
                           "ConsultarNFSeRps", "ConsultarNFSe", "ConsultarNFSePorFaixa", "CancelarNFSe", "SubstituirNFSe"})
      for (const char* amb : {"Pro", "Hom"})
        ini += QStringLiteral("%1%2=%3/%2\r\n")
                   .arg(QLatin1String(amb), QLatin1String(op),
                        fora.contains(QLatin1String(op)) ? QStringLiteral("http://127.0.0.1:9")
                                                         : QString::fromStdString(servidor.BaseUrl()));
    return ini;
  }
  // Emits the demo order, the platform answering with NFS-e 88 issued at `quando`.
  auto emitirNota88(const QDateTime& quando) {
    responder("RecepcionarSincrono",
              RespostaFiorilli("<NumeroLote>1</NumeroLote><Protocolo>P-88</Protocolo><ListaNfse>" +
                               CompNfse("88", quando.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString()) +
                               "</ListaNfse>"));
    auto w = abrir("O", 2);
    rodar(*w, [&] { w->BtnEmitirClick(); });
    return w;
  }

  void SetUp() override {
    JanelaTaxslip::SetUp();
    if (HasFatalFailure()) return;
    servicosIni(Servicos());
    // The platform's schema as the build places it: the published ABRASF file under its published
    // name, which the adapter names.
    const QString pasta = folder() + QStringLiteral("/Schemas/NFSe/Fiorilli/");
    const QString origem = QStringLiteral(PK_SOURCE_DIR "/Schemas/NFSe/abrasf-v2/2.01/");
    ASSERT_TRUE(QDir().mkpath(pasta));
    ASSERT_TRUE(QFile::copy(origem + QStringLiteral("nfse_v2_01.xsd"), pasta + QStringLiteral("nfse_v2_01.xsd")));
    ASSERT_TRUE(QFile::copy(origem + QStringLiteral("xmldsig-core-schema20020212.xsd"),
                            pasta + QStringLiteral("xmldsig-core-schema20020212.xsd")));
    // A bare row with the switches below, in place of the one the database ships.
    exec("DELETE FROM NFSE_PROVEDORES WHERE TP_PRO = 'proFiorilli'");
    exec("INSERT INTO NFSE_PROVEDORES (TP_PRO, NM_PRO) VALUES ('proFiorilli', 'Fiorilli')");
    switches({{"TF_DES_SRV", "S"}, {"TF_COD_ITM_LST_SRV", "S"}, {"TF_EXG_ISS", "S"}}, QStringLiteral("proFiorilli"));
    certificado(QStringLiteral("proFiorilli"));
    // The platform's codes: the list item as NN.NN and the municipality's own tax code.
    parametros("TP_PRO = 'Fiorilli', NM_NFS_WEB_USU = 'oficina', NM_NFS_WEB_SNH = 'segredo', "
               "CD_ITM_LST_SRV = '14.01', CD_TRB_MUN = '140101'");
  }
};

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
  EXPECT_NE(enviados[0].body.find("<ItemListaServico>14.01</ItemListaServico>"), std::string::npos);
  EXPECT_FALSE(xmlSalvo("XmlRetorno", QStringLiteral("Emi_RetCodNota_%1.xml").arg(cod)).isEmpty());
}

// A reply that never reaches the note (no answer, or the program killed before saving it) leaves the
// note marked as sent; the next "Emitir" asks the platform by the RPS first and records the NFS-e it
// had issued, sending nothing again.
TEST_F(AbrasfV2Test, AReplyLostIsAskedForBeforeTheRpsIsSentAgain) {
  servicosIni(Servicos({"RecepcionarSincrono"}));
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  ASSERT_EQ(nota("TP_SIT_NOT", cod), "R");
  EXPECT_FALSE(nota("DH_ENV_NOT", cod).isEmpty());

  servicosIni(Servicos());
  responder("ConsultarNFSeRps", RespostaRps(CompNfse("88")));
  w.reset();
  w = abrir("O", 2);
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "E") << nota("TX_LST_ERR_AVS", cod).toStdString();
  EXPECT_EQ(nota("NR_NOT", cod), "88");
  EXPECT_EQ(nota("CD_VER_NOT", cod), "CV-88");
  EXPECT_TRUE(nota("DH_ENV_NOT", cod).isEmpty());
  EXPECT_TRUE(pedidos("RecepcionarSincrono").empty());
  ASSERT_EQ(pedidos("ConsultarNFSeRps").size(), 1u);
  EXPECT_NE(pedidos("ConsultarNFSeRps")[0].body.find("<Numero>1</Numero>"), std::string::npos);
  EXPECT_TRUE(mensagens.contains(QStringLiteral("O provedor já havia emitido a NFS-e 88 para o RPS 1: ela foi gravada "
                                                "na nota, sem novo envio.")))
      << mensagens.join('\n').toStdString();
}

// Asked, but the query gets no answer: nothing is sent, and the note stays marked.
TEST_F(AbrasfV2Test, AMarkedRpsIsNotSentWhileThePlatformCannotBeAsked) {
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  w->DM()->SalvarNota();
  exec("UPDATE NOTAS_FISCAIS_SERVICO SET DH_ENV_NOT = CURRENT_TIMESTAMP WHERE CD_NOT = ?", {cod});
  servicosIni(Servicos({"ConsultarNFSeRps"}));
  w.reset();
  w = abrir("O", 2);
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_TRUE(pedidos("RecepcionarSincrono").empty());
  EXPECT_TRUE(std::any_of(mensagens.begin(), mensagens.end(), [](const QString& m) {
    return m.startsWith(QStringLiteral("Não foi possível consultar o provedor sobre o RPS 1"));
  })) << mensagens.join('\n').toStdString();
  EXPECT_FALSE(nota("DH_ENV_NOT", cod).isEmpty());
}

// No answer of this platform says the RPS is unknown by a code of its own: whatever its words ("RPS não
// encontrado", "Usuário inexistente", "Nenhum serviço disponível"), an error, an answer without the
// NFS-e, or with one of no usable number or of another RPS, says nothing of whether the note was
// issued. The user decides (the fixture answers "Sim"); the RPS is neither taken as issued nor sent
// as unknown.
class ReenvioPerguntado : public AbrasfV2Test, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReenvioPerguntado, AnAnswerThatDoesNotSayTheRpsIsUnknownLeavesTheResendToTheUser) {
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  w->DM()->SalvarNota();
  exec("UPDATE NOTAS_FISCAIS_SERVICO SET DH_ENV_NOT = CURRENT_TIMESTAMP WHERE CD_NOT = ?", {cod});
  responder("ConsultarNFSeRps", RespostaRps(GetParam()));
  responder("RecepcionarSincrono", RespostaFiorilli("<NumeroLote>1</NumeroLote><Protocolo>P-88</Protocolo><ListaNfse>" +
                                                    CompNfse("88") + "</ListaNfse>"));
  w.reset();
  w = abrir("O", 2);
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_FALSE(mensagens.contains(QStringLiteral("O provedor não conhece o RPS 1: ele será enviado novamente.")))
      << mensagens.join('\n').toStdString();
  EXPECT_TRUE(mensagens.contains(QStringLiteral("Enviando o RPS 1 novamente, como confirmado.")))
      << mensagens.join('\n').toStdString();
  EXPECT_EQ(pedidos("RecepcionarSincrono").size(), 1u);
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "E") << nota("TX_LST_ERR_AVS", cod).toStdString();
}

// An NFS-e numbered `numero` for RPS `rps`.
std::string CompNfseDoRps(const std::string& numero, const std::string& rps) {
  std::string c = CompNfse(numero);
  const std::string de = "<IdentificacaoRps><Numero>1</Numero>";
  c.replace(c.find(de), de.size(), "<IdentificacaoRps><Numero>" + rps + "</Numero>");
  return c;
}

std::string Mensagem(const char* codigo, const char* texto) {
  return std::string("<ListaMensagemRetorno><MensagemRetorno><Codigo>") + codigo + "</Codigo><Mensagem>" + texto +
         "</Mensagem></MensagemRetorno></ListaMensagemRetorno>";
}

const std::vector<std::string>& RespostasSemVeredito() {
  static const std::vector<std::string> r = {
      Mensagem("E999", "Serviço temporariamente indisponível"),
      "",
      Mensagem("E92", "RPS não encontrado"),
      Mensagem("E157", "Usuário inexistente"),
      Mensagem("E999", "Nenhum serviço disponível"),
      CompNfse("0"),
      CompNfse("abc"),
      CompNfseDoRps("77", "7"),
  };
  return r;
}

INSTANTIATE_TEST_SUITE_P(Respostas, ReenvioPerguntado, ::testing::ValuesIn([] {
                           std::vector<const char*> v;
                           for (const auto& r : RespostasSemVeredito()) v.push_back(r.c_str());
                           return v;
                         }()));

TEST_F(AbrasfV2Test, ErrorListRejectsTheNote) {
  responder("RecepcionarSincrono",
            RespostaFiorilli("<ListaMensagemRetorno><MensagemRetorno><Codigo>E160</Codigo><Mensagem>Inscrição "
                             "municipal não encontrada</Mensagem><Correcao>Informe a inscrição</Correcao>"
                             "</MensagemRetorno></ListaMensagemRetorno>"));
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "R");
  // The platform's messages, one line each in the list's form, and nothing of the program's beside them (no
  // X202 for the list of NFS-e they say why the reply lacks).
  EXPECT_EQ(nota("TX_LST_ERR_AVS", cod), QStringLiteral("# Erros: \"Cód.\": E160; \"Desc.:\" Inscrição municipal não "
                                                        "encontrada; \"Correção:\" Informe a inscrição."));
  EXPECT_EQ(nota("NR_NOT", cod), "0");
}

// "Imprimir" after "Emitir": the NFS-e the emission saved is found again by its name, printed
// through the program's template and the PDF handed to the desktop (a stand-in that records it).
TEST_F(AbrasfV2Test, EmittedNoteIsPrintedFromItsSavedFile) {
  const QDateTime agora = QDateTime::currentDateTime();
  auto w = emitirNota88(agora);
  const int cod = w->CodNotaServico;
  ASSERT_EQ(nota("TP_SIT_NOT", cod), "E") << nota("TX_LST_ERR_AVS", cod).toStdString();
  // The long id of the file: state, year and month, the company's CNPJ, model 56 and the number.
  const QString id = QStringLiteral("41") + agora.toString(QStringLiteral("yyMM")) +
                     QStringLiteral("1122233300018156000000000000088");
  EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/XML/") + agora.toString(QStringLiteral("yyyy/MM/")) + QStringLiteral("Notas/") + id +
                                QStringLiteral("-nfse.xml")));
  EXPECT_TRUE(pedidos("ConsultarNFSePorFaixa").empty());  // saved by the emission: nothing to fetch

  const TImpressao r = imprimir(*w, 1);
  EXPECT_TRUE(r.mensagens.isEmpty()) << r.mensagens.join('\n').toStdString();
  const QString pdf = folder() + QStringLiteral("/DANFSe/") + id + QStringLiteral("-nfse.pdf");
  ASSERT_EQ(r.abertos, QStringList{pdf});
  const QString texto = pk::report::testing::pdfText(pdf);
  for (const char* esperado : {"0000.00000000088", "CV-88", "11.222.333/0001-81", "90,00", "1,80", "Reparo",
                               "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
  EXPECT_TRUE(pedidos("ConsultarNFSePorFaixa").empty());
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "E");  // printing changes nothing
}

// Without the saved file the note is asked for by number; when the platform does not return it
// either, printing says so instead of ending quietly, and with a link it opens the link.
TEST_F(AbrasfV2Test, PrintWithoutFileNorQueryResult) {
  const QDateTime agora = QDateTime::currentDateTime();
  auto w = emitirNota88(agora);
  const int cod = w->CodNotaServico;
  ASSERT_EQ(nota("TP_SIT_NOT", cod), "E");
  ASSERT_TRUE(QDir(folder() + QStringLiteral("/XML/") + agora.toString(QStringLiteral("yyyy/MM/")) +
                   QStringLiteral("Notas"))
                  .removeRecursively());
  responder("ConsultarNFSePorFaixa",
            Soap11("<ns2:consultarNfsePorFaixaResponse xmlns:ns2=\"http://ws.issweb.fiorilli.com.br/\">"
                   "<ConsultarNfseFaixaResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaMensagemRetorno>"
                   "<MensagemRetorno><Codigo>E999</Codigo><Mensagem>NFS-e não encontrada</Mensagem>"
                   "</MensagemRetorno></ListaMensagemRetorno></ConsultarNfseFaixaResposta>"
                   "</ns2:consultarNfsePorFaixaResponse>"));
  const TImpressao r = imprimir(*w, 0);
  EXPECT_TRUE(r.abertos.isEmpty()) << r.abertos.join('\n').toStdString();
  EXPECT_EQ(pedidos("ConsultarNFSePorFaixa").size(), 1u);
  EXPECT_EQ(r.mensagens, QStringList{QStringLiteral(
                             "Arquivo XML e Link de Impressão indisponíveis. Entre em contato com o Suporte.")});
  EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/DANFSe")) &&
               !QDir(folder() + QStringLiteral("/DANFSe")).isEmpty());

  // With the platform's link the link is opened instead.
  exec("UPDATE NOTAS_FISCAIS_SERVICO SET TX_LNK_NOT = 'https://nfse.example/nota?n=88' WHERE CD_EMP = 1 AND CD_NOT = ?",
       {cod});
  w.reset();
  w = abrir("O", 2);
  ASSERT_EQ(w->CodNotaServico, cod);
  const TImpressao l = imprimir(*w, 1);
  EXPECT_EQ(l.abertos, QStringList{QStringLiteral("https://nfse.example/nota?n=88")});
  EXPECT_TRUE(l.mensagens.isEmpty()) << l.mensagens.join('\n').toStdString();
}

}  // namespace
}  // namespace taxslip::test
