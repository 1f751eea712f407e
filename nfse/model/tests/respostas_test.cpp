#include <gtest/gtest.h>

#include "nfse/respostas.h"

using namespace nfse;

TEST(Respostas, BaseClearKeepsCancellationDateAndCode) {
  TNFSeWebserviceResponse r;
  r.Situacao = "4";
  r.Sucesso = true;
  r.Data = 45000;
  r.DataCanc = 45001;
  r.CodigoVerificacao = "ABC";
  r.XmlEnvio() = "<a/>";
  r.tpEvento = teRejeicaoTomador;
  r.Erros.Add(Cod002, Desc002);
  r.Alertas.New();
  r.Resumos.New();
  EXPECT_EQ("<a/>", r.ArquivoEnvio);
  r.Clear();
  EXPECT_EQ("", r.Situacao);
  EXPECT_FALSE(r.Sucesso);
  EXPECT_EQ(0, r.Data);
  EXPECT_EQ("", r.XmlEnvio());
  EXPECT_EQ(teCancelamento, r.tpEvento);
  EXPECT_EQ(0, r.Erros.Count() + r.Alertas.Count() + r.Resumos.Count());
  EXPECT_EQ(45001, r.DataCanc);
  EXPECT_EQ("ABC", r.CodigoVerificacao);
}

TEST(Respostas, OperationClearRules) {
  TNFSeEmiteResponse e;
  EXPECT_EQ(meAutomatico, e.ModoEnvio);
  e.Clear();
  EXPECT_EQ(meLoteAssincrono, e.ModoEnvio);

  TNFSeConsultarDFeResponse d;
  d.Clear();
  EXPECT_EQ(-1, d.NSU);
  TNFSeConsultarParamResponse p;
  p.Clear();
  EXPECT_EQ(pmConvenio, p.tpParamMunic);
  TNFSeConsultarEventoResponse ce;
  ce.Clear();
  EXPECT_EQ(teNenhum, ce.tpEvento);

  TNFSeConsultaNFSeResponse q;
  ASSERT_NE(nullptr, q.InfConsultaNFSe);
  EXPECT_EQ(1, q.InfConsultaNFSe->Pagina);
  q.InfConsultaNFSe->ChaveNFSe = "x";
  q.Metodo = tmConsultarNFSePorChave;
  q.Clear();
  EXPECT_EQ("", q.InfConsultaNFSe->ChaveNFSe);
  EXPECT_EQ(tmConsultarNFSe, q.Metodo);

  TNFSeSubstituiNFSeResponse s;
  ASSERT_NE(nullptr, s.InfCancelamento);
  s.PedCanc = "<Pedido/>";
  s.RetCancelamento->NotasCanceladas.New().NumeroNota = "1";
  s.Clear();
  EXPECT_EQ("<Pedido/>", s.PedCanc);  // its own strings survive
  EXPECT_EQ(0, s.RetCancelamento->NotasCanceladas.Count());

  TNFSeEnviarEventoResponse ev;
  ev.InfEvento->pedRegEvento.chNFSe = "k";
  ev.Token = "t";
  ev.Clear();
  EXPECT_EQ("k", ev.InfEvento->pedRegEvento.chNFSe);
  EXPECT_EQ("", ev.Token);
}

TEST(Respostas, CancelamentoNeedsDateAndReason) {
  TNFSeCancelamento c;
  c.DataHora = 45000;
  c.Motivo = "   ";
  EXPECT_FALSE(c.Cancelada());
  c.Motivo = "Erro";
  EXPECT_TRUE(c.Cancelada());
  c.DataHora = 0;
  EXPECT_FALSE(c.Cancelada());
}

TEST(Respostas, CodedEventTexts) {
  EXPECT_STREQ("X001", Cod001);
  EXPECT_STREQ("Serviço não implementado pelo Provedor.", Desc001);
  EXPECT_STREQ("Nenhum Evento adicionado ao componente", Desc004);
  EXPECT_STREQ("Data Inicial não informada.", Desc115);
  EXPECT_STREQ("Erro de Conexão: ", Desc999);
  EXPECT_EQ("Conjunto de RPS transmitidos (máximo de 50 RPS) excedido. Quantidade atual: 51", Desc003(50, 51));
  EXPECT_EQ("Conjunto de DPS transmitidos (máximo de 1 DPS) excedido. Quantidade atual: 2", Desc003(1, 2, true));
  EXPECT_EQ("Conjunto de RPS transmitidos (mínimo de 2 RPS). Quantidade atual: 1", Desc005(2, 1));
}

TEST(Requisicoes, LerFromIni) {
  TInfConsultaNFSe q;
  q.Pagina = 9;
  EXPECT_TRUE(q.LerFromIni(""));
  EXPECT_EQ(tcPorNumero, q.tpConsulta);
  EXPECT_EQ(tpEmissao, q.tpPeriodo);
  EXPECT_EQ(trXml, q.tpRetorno);
  EXPECT_EQ(0, q.DataInicial);
  EXPECT_EQ(1, q.Pagina);

  q.LerFromIni("[ConsultarNFSe]\ntpConsulta=7\ntpRetorno=PDF\nChaveNFSe=123\nDataInicial=05-03-2024\nDataFinal=2024-03-31\n");
  EXPECT_EQ(tcPorChave, q.tpConsulta);
  EXPECT_EQ(trPDF, q.tpRetorno);
  EXPECT_EQ("123", q.ChaveNFSe);
  EXPECT_EQ(fiscal::EncodeDate(2024, 3, 5), q.DataInicial);
  EXPECT_EQ(fiscal::EncodeDate(2024, 3, 31), q.DataFinal);

  TInfEvento ev;
  ev.verAplic = "app";
  ev.LerFromIni("[Evento]\nchNFSe=abc\ncMotivo=2\n");
  EXPECT_EQ(teCancelamento, ev.pedRegEvento.tpEvento);
  EXPECT_EQ("abc", ev.pedRegEvento.chNFSe);
  EXPECT_EQ(2, ev.pedRegEvento.cMotivo);
  EXPECT_EQ("app", ev.verAplic);
  ev.LerFromIni("[Evento]\ntpEvento=e105102\n");
  EXPECT_EQ(teCancelamentoSubstituicao, ev.pedRegEvento.tpEvento);

  TInfCancelamento c;
  c.LerFromIni("[CancelarNFSe]\nNumeroNFSe=10\nValorNFSe=12,50\nNumeroRps=7\n");
  EXPECT_EQ("10", c.NumeroNFSe);
  EXPECT_DOUBLE_EQ(12.5, c.ValorNFSe);
  EXPECT_EQ(7, c.NumeroRps);
  c.LerFromIni("[CancelarNFSe]\nValorNFSe=abc\n");
  EXPECT_EQ(0, c.ValorNFSe);
}
