// What a note takes from a reply, and what happens to a note marked as sent whose reply was lost:
// the number is the NFS-e of the note's own RPS, and a platform that cannot be asked for the RPS
// leaves the decision to the user instead of stopping every later "Emitir".
#include <gtest/gtest.h>

#include <algorithm>

#include <QDate>
#include <QDir>

#include "Retorno.h"
#include "adaptador.h"
#include "fixture.h"
#include "vx/PkDataSet.h"

namespace taxslip::test {
namespace {

class ConfirmacaoTest : public JanelaTaxslip {
 protected:
  // The window of order 2's note, issued as NFS-e 123 ("ABC-99") of its RPS 1.
  std::unique_ptr<TFrmPrincipal> emitida() {
    responder("gerar", Soap(Nfse("123", "ABC-99", "1")));
    auto w = abrir("O", 2);
    rodar(*w, [&] { w->BtnEmitirClick(); });
    EXPECT_EQ(nota("TP_SIT_NOT", w->CodNotaServico), "E");
    return w;
  }
};

// A reply that lists the NFS-e of another RPS confirms nothing for this note; one that lists this
// note's NFS-e beside another's gives this note its own number and code, wherever it stands.
TEST_F(ConfirmacaoTest, TheNoteTakesTheNfseOfItsOwnRps) {
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  responder("gerar", Soap(Nfse("7007", "X-7", "7")));
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "R");
  EXPECT_EQ(nota("NR_NOT", cod), "0");
  EXPECT_NE(nota("CD_VER_NOT", cod), "X-7");

  responder("gerar", Soap(Nfse("123", "ABC-99", "1") + Nfse("7007", "X-7", "7")));
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "E") << nota("TX_LST_ERR_AVS", cod).toStdString();
  EXPECT_EQ(nota("NR_NOT", cod), "123");
  EXPECT_EQ(nota("CD_VER_NOT", cod), "ABC-99");
}

// The NFS-e of a reply that names no RPS is the note's, the one RPS sent; the NFS-e files saved are
// only those the note took.
TEST_F(ConfirmacaoTest, AReplyNamingNoRpsNumbersTheOneRpsSent) {
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  responder("gerar", Soap(Nfse("7007", "X-7", "7") + Nfse("321", "ABC-3", "")));
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "E") << nota("TX_LST_ERR_AVS", cod).toStdString();
  EXPECT_EQ(nota("NR_NOT", cod), "321");
  EXPECT_EQ(nota("CD_VER_NOT", cod), "ABC-3");
  // The note of the other RPS is said, not taken, and its file is not kept.
  EXPECT_TRUE(nota("TX_LST_ERR_AVS", cod).contains(QStringLiteral("7007"))) << nota("TX_LST_ERR_AVS", cod).toStdString();
  const QDir notas(folder() + QStringLiteral("/XML/") + QDate::currentDate().toString(QStringLiteral("yyyy/MM/")) +
                   QStringLiteral("Notas"));
  const QStringList arquivos = notas.entryList(QDir::Files);
  ASSERT_EQ(arquivos.size(), 1) << arquivos.join(' ').toStdString();
  EXPECT_TRUE(arquivos[0].endsWith(QStringLiteral("321-nfse.xml"))) << arquivos[0].toStdString();
}

// An NFS-e the platform cancelled or substituted never numbers the note; the live one for its RPS does,
// wherever the reply lists it (the emission's reply, or the batch query's).
TEST_F(ConfirmacaoTest, ACancelledOrSubstitutedNfseNeverNumbersTheNote) {
  const std::string cancelada = NfseCom("900", "1", "<Cancelada>S</Cancelada>");
  const std::string substituida = NfseCom("900", "1", "<Substituidora>902</Substituidora>");
  const std::string viva = NfseCom("901", "1", "");
  const struct {
    const char* caso;
    std::string resposta;
    const char* fim;
  } casos[] = {
      {"cancelled alone", cancelada, "R 0"},
      {"substituted alone", substituida, "R 0"},
      {"cancelled, then the live one", cancelada + viva, "E 901"},
      {"the live one, then the cancelled", viva + cancelada, "E 901"},
      {"substituted, then the live one", substituida + viva, "E 901"},
      {"the live one, then the substituted", viva + substituida, "E 901"},
  };
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  w->DM()->SalvarNota();
  for (const bool porLote : {false, true}) {
    TFiscalNFSeProviderTaxslip::PorLote = porLote;
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(c.caso) + (porLote ? ", batch query" : ", emission"));
      exec("UPDATE NOTAS_FISCAIS_SERVICO SET TP_SIT_NOT = 'A', NR_NOT = 0, NR_PRT_NOT = NULL, DH_ENV_NOT = NULL, "
           "TX_LST_ERR_AVS = NULL WHERE CD_NOT = ?",
           {cod});
      responder("gerar", Soap(c.resposta));
      responder("lote", Soap("<Protocolo>PRT-7</Protocolo>"));
      responder("lotenfse", Soap(c.resposta));
      w = abrir("O", 2);
      rodar(*w, [&] { w->BtnEmitirClick(); });
      const QString lista = nota("TX_LST_ERR_AVS", cod);
      // (A batch whose query brings only a dead NFS-e keeps waiting on its protocol.)
      const std::string fim = porLote && std::string(c.fim) == "R 0" ? "A 0" : c.fim;
      EXPECT_EQ((nota("TP_SIT_NOT", cod) + ' ' + nota("NR_NOT", cod)).toStdString(), fim) << lista.toStdString();
      EXPECT_TRUE(lista.contains(QStringLiteral("X219"))) << lista.toStdString();
    }
  }
}

// An NFS-e of the note's RPS number in another series or of another type is another RPS's: it never
// numbers the note, alone (said with X216) or beside the note's own, in either order.
TEST_F(ConfirmacaoTest, AnNfseOfAnotherSeriesOrTypeIsAnotherRpss) {
  const std::string nossa = NfseCom("901", "1", "<SerieRps>1</SerieRps>");
  const struct {
    const char* caso;
    std::string resposta;
    const char* fim;
  } casos[] = {
      {"another series alone", NfseCom("902", "1", "<SerieRps>B9</SerieRps>"), "R 0"},
      {"another type alone", NfseCom("902", "1", "<TipoRps>2</TipoRps>"), "R 0"},
      {"another series, then ours", NfseCom("902", "1", "<SerieRps>B9</SerieRps>") + nossa, "E 901"},
      {"ours, then another type", nossa + NfseCom("902", "1", "<TipoRps>2</TipoRps>"), "E 901"},
      {"ours written otherwise", NfseCom("901", "0001", "<SerieRps> 01 </SerieRps><TipoRps>1</TipoRps>"), "E 901"},
  };
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  w->DM()->SalvarNota();
  ASSERT_EQ(nota("TP_SER", cod), "1");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    exec("UPDATE NOTAS_FISCAIS_SERVICO SET TP_SIT_NOT = 'A', NR_NOT = 0, DH_ENV_NOT = NULL, TX_LST_ERR_AVS = NULL "
         "WHERE CD_NOT = ?",
         {cod});
    responder("gerar", Soap(c.resposta));
    w = abrir("O", 2);
    rodar(*w, [&] { w->BtnEmitirClick(); });
    const QString lista = nota("TX_LST_ERR_AVS", cod);
    EXPECT_EQ((nota("TP_SIT_NOT", cod) + ' ' + nota("NR_NOT", cod)).toStdString(), c.fim) << lista.toStdString();
    if (std::string(c.caso) != "ours written otherwise") {
      EXPECT_TRUE(lista.contains(QStringLiteral("902"))) << lista.toStdString();
      // (Said once: as the refusal where it refuses the reply, else as an alert.)
      EXPECT_EQ(lista.count(QStringLiteral("X216")), 1) << lista.toStdString();
    }
  }
}

// Printing a note whose file is missing queries its number: a reply with another note is no
// print-out of this one (the link is opened instead).
TEST_F(ConfirmacaoTest, ThePrintTakesOnlyTheNoteOfItsNumber) {
  auto w = emitida();
  const int cod = w->CodNotaServico;
  ASSERT_EQ(nota("TP_SIT_NOT", cod), "E");
  ASSERT_TRUE(QDir(folder() + QStringLiteral("/XML")).removeRecursively());
  for (const auto& [numero, pdf] : {std::pair{"124", false}, std::pair{"123", true}}) {
    SCOPED_TRACE(numero);
    responder("consulta", Soap(Nfse(numero, "ABC-99", "")));
    const TImpressao r = imprimir(*w, 1);
    ASSERT_EQ(r.abertos.size(), 1) << r.mensagens.join('\n').toStdString();
    EXPECT_EQ(r.abertos[0].endsWith(QStringLiteral("-nfse.pdf")), pdf) << r.abertos[0].toStdString();
  }
}

// A cancellation is taken only where the reply names the note cancelled and says nowhere that it was
// not found, however worded, nor gives anything else beside it (an alert of a bare code).
TEST_F(ConfirmacaoTest, ACancellationIsTakenOnlyForTheNoteItNames) {
  auto w = emitida();
  const int cod = w->CodNotaServico;
  ASSERT_EQ(nota("TP_SIT_NOT", cod), "E");
  const std::string cancelada = "<Situacao>Cancelada</Situacao><DataHora>2024-05-02T10:00:00</DataHora>";
  const std::pair<const char*, std::string> casos[] = {
      {"names no note", cancelada},
      {"names another note", cancelada + "<NumeroNfse>124</NumeroNfse>"},
      {"not found beside", cancelada + "<NumeroNfse>123</NumeroNfse><Alerta><Codigo>E160</Codigo><Mensagem>NFS-e não "
                                       "localizada</Mensagem></Alerta>"},
      {"not found beside, worded otherwise",
       cancelada + "<NumeroNfse>123</NumeroNfse><Alerta><Codigo>E160</Codigo><Mensagem>A NFS-e informada não foi "
                   "encontrada</Mensagem></Alerta>"},
      {"a bare code beside", cancelada + "<NumeroNfse>123</NumeroNfse><Alerta><Codigo>E78</Codigo><Mensagem>Numero da "
                                         "NFS-e invalido</Mensagem></Alerta>"},
      {"the note", cancelada + "<NumeroNfse>0123</NumeroNfse>"}};
  for (const auto& [caso, resposta] : casos) {
    SCOPED_TRACE(caso);
    const bool confirma = std::string(caso) == "the note";
    w = abrir("O", 2);
    w->DM()->Nota()->SetValueOf("CD_CAN", "1");
    w->DM()->Nota()->SetValueOf("TX_MOT_CAN", QStringLiteral("Serviço lançado em duplicidade"));
    responder("cancelar", Soap(resposta));
    rodar(*w, [&] { w->BtnCancelarClick(); });
    EXPECT_EQ(nota("TP_SIT_NOT", cod), confirma ? "C" : "E") << nota("TX_LST_ERR_AVS", cod).toStdString();
  }
}

// Conam offers no query by RPS (its adapter refuses one before anything is sent): after a reply lost
// with the program, "Emitir" asks the user, and sends the batch again when told to.
class ConamTest : public JanelaTaxslip {
 protected:
  void SetUp() override {
    JanelaTaxslip::SetUp();
    if (HasFatalFailure()) return;
    const QString url = QString::fromStdString(servidor.BaseUrl()) + QStringLiteral("/conam");
    servicosIni(QStringLiteral("[4106902]\r\nNome=Curitiba\r\nUF=PR\r\nProvedor=Conam\r\nProRecepcionar=%1\r\n"
                               "HomRecepcionar=%1\r\n")
                    .arg(url));
    exec("DELETE FROM NFSE_PROVEDORES WHERE TP_PRO = 'proConam'");
    exec("INSERT INTO NFSE_PROVEDORES (TP_PRO, NM_PRO) VALUES ('proConam', 'Conam')");
    switches({{"TF_DES_SRV", "S"}, {"TF_COD_ITM_LST_SRV", "S"}}, QStringLiteral("proConam"));
    parametros("TP_PRO = 'Conam', NM_NFS_WEB_USU = 'oficina', NM_NFS_WEB_SNH = 'segredo', CD_ITM_LST_SRV = '14.01'");
    // Every operation answers with the batch received under protocol P42.
    responder("conam", "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                       "<ws_nfe.PROCESSARPSResponse xmlns=\"NFe\"><Sdt_processarpsout><Messages><Message><Id>EXITO</Id>"
                       "<Description>Lote recebido</Description></Message></Messages><Protocolo>P42</Protocolo>"
                       "</Sdt_processarpsout></ws_nfe.PROCESSARPSResponse></soap:Body></soap:Envelope>");
  }
};

TEST_F(ConamTest, ALostReplyIsLeftToTheUserAndTheNoteGoesWhenTold) {
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  w->DM()->SalvarNota();
  exec("UPDATE NOTAS_FISCAIS_SERVICO SET DH_ENV_NOT = CURRENT_TIMESTAMP WHERE CD_NOT = ?", {cod});
  w.reset();
  w = abrir("O", 2);
  rodar(*w, [&] { w->BtnEmitirClick(); });  // the question answered "Sim"
  EXPECT_FALSE(mensagens.contains(QStringLiteral("Serviço não implementado para este provedor.")))
      << mensagens.join('\n').toStdString();
  EXPECT_TRUE(mensagens.contains(QStringLiteral("Enviando o RPS 1 novamente, como confirmado.")))
      << mensagens.join('\n').toStdString();
  const auto enviados = pedidos(QStringLiteral("conam"));
  ASSERT_FALSE(enviados.empty());
  EXPECT_NE(enviados[0].body.find("<Sdt_processarpsin>"), std::string::npos) << enviados[0].body;
  EXPECT_EQ(nota("NR_PRT_NOT", cod), "P42") << nota("TX_LST_ERR_AVS", cod).toStdString();
  EXPECT_FALSE(nota("DH_ENV_NOT", cod).isEmpty());  // waiting on its batch, still marked as sent
}

// Before an RPS the platform may hold goes again, the question says what the program knows of it (its
// reply lost, received without a number, or a reply recorded that did not confirm receipt) and has "Não"
// as its default: one Enter sends nothing.
TEST_F(ConamTest, TheQuestionBeforeSendingAgainSaysWhatIsKnownAndDefaultsToNo) {
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  w->DM()->SalvarNota();
  const struct {
    const char* caso;
    QString lista, sabido;
    QString situacao = QStringLiteral("A"), protocolo = {};
  } casos[] = {
      {"reply lost", QString(), QStringLiteral("O RPS 1 já foi enviado antes, mas o retorno do provedor não foi gravado")},
      // An earlier refusal's list does not stand for the reply of the RPS that left after it.
      {"reply lost after an earlier refusal", QStringLiteral("# Erros: E10 Aliquota invalida"),
       QStringLiteral("O RPS 1 já foi enviado antes, mas o retorno do provedor não foi gravado")},
      {"received without a number", QStringLiteral("# Alertas: ") + QString::fromUtf8(kRecebidoSemNumero),
       QStringLiteral("O RPS 1 foi recebido pelo provedor, que ainda não informou o número da NFS-e")},
      {"a reply that did not confirm receipt", QStringLiteral("# Erros: X101 Retorno sem o RPS"),
       QStringLiteral("O RPS 1 já foi enviado antes, mas o retorno gravado não confirma que o provedor o recebeu")},
      {"an NFS-e given beside errors", QStringLiteral("# Erros: E172 Aliquota invalida# Alertas: ") + MarcaNFSeEmDuvida("901"),
       QStringLiteral("O provedor informou a NFS-e 901 para o RPS 1, mas junto com erros")},
      {"a received batch the user marked refused", QStringLiteral("# Erros: E4 Lote nao processado"),
       QStringLiteral("O RPS 1 foi recebido pelo provedor (protocolo P42) e a nota foi marcada como rejeitada pelo "
                      "usuário"),
       QStringLiteral("R"), QStringLiteral("P42")},
  };
  resposta = [](const QString& pergunta) {
    return pergunta.contains(QStringLiteral("novamente?")) ? QMessageBox::No : QMessageBox::Yes;
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    exec("UPDATE NOTAS_FISCAIS_SERVICO SET DH_ENV_NOT = CURRENT_TIMESTAMP, TX_LST_ERR_AVS = ?, TP_SIT_NOT = ?, "
         "NR_PRT_NOT = ? WHERE CD_NOT = ?",
         {c.lista.isEmpty() ? QVariant() : QVariant(c.lista), c.situacao,
          c.protocolo.isEmpty() ? QVariant() : QVariant(c.protocolo), cod});
    if (std::string(c.caso) == "reply lost after an earlier refusal") {
      // The RPS leaves again, and the program ends before its reply is recorded.
      w = abrir("O", 2);
      w->DM()->MarcarEnvio(true);
    }
    servidor.ClearRequests();
    w = abrir("O", 2);
    rodar(*w, [&] { w->BtnEmitirClick(); });
    const auto pergunta = std::find_if(caixas.begin(), caixas.end(), [](const pk::qttest::ShownBox& b) {
      return b.text.contains(QStringLiteral("Enviar o RPS 1 novamente?"));
    });
    ASSERT_NE(pergunta, caixas.end());
    EXPECT_TRUE(pergunta->text.startsWith(c.sabido)) << pergunta->text.toStdString();
    EXPECT_EQ(pergunta->defaultButton, QMessageBox::No);
    EXPECT_TRUE(pedidos(QStringLiteral("conam")).empty());
    EXPECT_TRUE(mensagens.contains(QStringLiteral("RPS 1 não enviado novamente. Verifique no portal da prefeitura se a "
                                                  "NFS-e já foi emitida.")))
        << mensagens.join('\n').toStdString();
  }
}

// A batch the platform received keeps its protocol when the query that follows it gets no answer:
// the note waits on it, and the next "Emitir" asks for the batch instead of sending the RPS again.
TEST_F(ConamTest, AReceivedBatchWaitsOnItsProtocolWhenItsQueryFails) {
  fiscal::testkit::CannedReply lote, falha;
  lote.body = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
              "<ws_nfe.PROCESSARPSResponse xmlns=\"NFe\"><Sdt_processarpsout><Messages><Message><Id>EXITO</Id>"
              "<Description>Lote recebido</Description></Message></Messages><Protocolo>P42</Protocolo>"
              "</Sdt_processarpsout></ws_nfe.PROCESSARPSResponse></soap:Body></soap:Envelope>";
  falha.status = 502;
  falha.contentType = "text/html";
  falha.body = "<html><body>Bad Gateway</body></html>";
  servidor.SetReplies("/conam", {lote, falha});
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "A") << nota("TX_LST_ERR_AVS", cod).toStdString();
  EXPECT_EQ(nota("NR_PRT_NOT", cod), "P42") << nota("TX_LST_ERR_AVS", cod).toStdString();
  EXPECT_FALSE(nota("DH_ENV_NOT", cod).isEmpty());  // the platform holds the RPS
  EXPECT_FALSE(nota("TX_LST_ERR_AVS", cod).contains(QStringLiteral("X101")));

  servidor.ClearRequests();
  servidor.SetReplies("/conam", {falha});
  w = abrir("O", 2);
  rodar(*w, [&] { w->BtnEmitirClick(); });
  const auto enviados = pedidos(QStringLiteral("conam"));
  ASSERT_FALSE(enviados.empty());
  for (const auto& p : enviados) EXPECT_EQ(p.body.find("<Sdt_processarpsin>"), std::string::npos) << p.body;
  EXPECT_EQ(nota("NR_PRT_NOT", cod), "P42");
}

// A refused batch is not queried: its note says only the platform's refusal.
TEST_F(ConamTest, ARefusedBatchIsNotQueried) {
  servidor.SetReplies("/conam", {[] {
                        fiscal::testkit::CannedReply r;
                        r.body = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                                 "<ws_nfe.PROCESSARPSResponse xmlns=\"NFe\"><Sdt_processarpsout><Messages><Message>"
                                 "<Id>ERRO</Id><Description>Aliquota invalida</Description></Message></Messages>"
                                 "</Sdt_processarpsout></ws_nfe.PROCESSARPSResponse></soap:Body></soap:Envelope>";
                        return r;
                      }()});
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(pedidos(QStringLiteral("conam")).size(), 1u);
  EXPECT_NE(nota("TP_SIT_NOT", cod), "E");
  EXPECT_FALSE(nota("TX_LST_ERR_AVS", cod).contains(QStringLiteral("X101"))) << nota("TX_LST_ERR_AVS", cod).toStdString();
}

// A note made while the company issued on the national standard goes, once the company moved to its
// city's platform, the platform's way (its batch, not the national DPS), and records the platform.
TEST_F(ConamTest, ANoteMadeUnderTheNationalStandardGoesToTheCompanysPlatform) {
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  w->DM()->SalvarNota();
  exec("UPDATE NOTAS_FISCAIS_SERVICO SET TP_PRO = 'proPadraoNacional' WHERE CD_NOT = ?", {cod});
  w = abrir("O", 2);
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_FALSE(mensagens.join('\n').contains(QStringLiteral("Serviço não implementado"))) << mensagens.join('\n').toStdString();
  const auto enviados = pedidos(QStringLiteral("conam"));
  ASSERT_FALSE(enviados.empty()) << mensagens.join('\n').toStdString();
  EXPECT_NE(enviados[0].body.find("<Sdt_processarpsin>"), std::string::npos) << enviados[0].body;
  EXPECT_EQ(nota("NR_PRT_NOT", cod), "P42");
  EXPECT_EQ(nota("TP_PRO", cod), "proConam");
}

// A taker's name stored with a control character (as typed) would make the batch ill-formed: nothing
// leaves, the note is not marked as sent, and the message names the field.
TEST_F(ConamTest, ATakersNameWithAControlCharacterIsRefusedNamingTheField) {
  exec("UPDATE CLIENTES SET NM_CLI = ? WHERE CD_CLI = (SELECT CD_CLI FROM VENDAS WHERE CD_EMP = 1 AND CD_VND = 2)",
       {QStringLiteral("Oficina\x0BSul")});
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_TRUE(pedidos(QStringLiteral("conam")).empty());
  EXPECT_TRUE(std::any_of(mensagens.begin(), mensagens.end(), [](const QString& m) {
    return m.contains(QStringLiteral("O valor de \"RazSocTom\" contém um caractere de controle"));
  })) << mensagens.join('\n').toStdString();
  EXPECT_NE(nota("TP_SIT_NOT", cod), "E");
  EXPECT_TRUE(nota("DH_ENV_NOT", cod).isEmpty());
}

}  // namespace
}  // namespace taxslip::test
