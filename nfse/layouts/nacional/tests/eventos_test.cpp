// Events, event queries and the distribution of documents of the national standard.
#include "fixture.h"

#include "fiscal/text.h"
#include "fiscal/xml.h"

namespace nacionaltest {
namespace {

using fiscal::testkit::WriteFile;

const std::string kIdEvento = "EVT" + kChave + "101101" + "001";

// A processed event as the service returns it.
std::string EventoProcessado(int seq) {
  return "<evento xmlns=\"http://www.sped.fazenda.gov.br/nfse\" versao=\"1.00\"><infEvento Id=\"" + kIdEvento +
         "\"><verAplic>SefinNac</verAplic><ambGer>2</ambGer><nSeqEvento>" + std::to_string(seq) +
         "</nSeqEvento><dhProc>2024-03-16T09:00:00-03:00</dhProc><nDFe>5</nDFe><pedRegEvento versao=\"1.00\">"
         "<infPedReg Id=\"PRE" + kChave + "101101001\"><tpAmb>2</tpAmb><chNFSe>" + kChave +
         "</chNFSe></infPedReg></pedRegEvento></infEvento></evento>";
}

TInfEvento Cancelamento(const std::string& motivo) {
  TInfEvento e;
  auto& p = e.pedRegEvento;
  p.tpAmb = 2;
  p.verAplic = "taxslip1.0";
  p.dhEvento = fiscal::EncodeDateTime(2024, 3, 16, 8, 59, 0);
  p.chNFSe = kChave;
  p.nPedRegEvento = 1;
  p.tpEvento = teCancelamento;
  p.cMotivo = 1;
  p.xMotivo = motivo;
  return e;
}

TEST_F(NacionalFixture, CancelamentoPorEventoAssinadoEEscapado) {
  server->SetReply("/SefinNacional/nfse/" + kChave + "/eventos",
                   Json("{\"dataHoraProcessamento\":\"2024-03-16T09:00:00-03:00\",\"eventoXmlGZipB64\":\"" +
                            CompactarBase64(EventoProcessado(1)) + "\"}",
                        201));
  // The reason's "&" and "<" stay text: the request is still well-formed and valid.
  nfse.EnviarEvento(Cancelamento("Erro no valor & no tomador <revisar>"));
  const auto& R = nfse.WebService().EnviarEvento;
  for (const auto& e : R.Erros) ADD_FAILURE() << e.Codigo << " " << e.Descricao;
  EXPECT_TRUE(R.Sucesso);
  EXPECT_EQ(R.idEvento, fiscal::OnlyNumber(kIdEvento));
  EXPECT_EQ(R.tpEvento, teCancelamento);
  EXPECT_EQ(R.nSeqEvento, 1);
  EXPECT_EQ(R.idNota, kChave);
  EXPECT_EQ(fiscal::FormatDateTime("dd/mm/yyyy hh:nn", R.Data), "16/03/2024 09:00");

  const auto pedidos = server->Requests();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].method, "POST");
  EXPECT_EQ(pedidos[0].Header("Content-Type"), "application/json");
  ASSERT_EQ(pedidos[0].body.rfind("{\"pedidoRegistroEventoXmlGZipB64\":\"", 0), 0u);
  const std::string pedido = fiscal::UnZip(fiscal::DecodeBase64(
      fiscal::TFiscalJSONObject::Parse(pedidos[0].body).AsString("pedidoRegistroEventoXmlGZipB64")));
  std::string msg;
  EXPECT_TRUE(nfse.SSL().Validar(pedido, kSchemas + "pedRegEvento_v1.00.xsd", msg)) << msg << "\n" << pedido;
  WriteFile(dir + "/pedido.xml", pedido);
  std::string saida;
  EXPECT_TRUE(fiscal::testkit::XmlSecVerify(dir + "/pedido.xml", caFile, &saida)) << saida;
  EXPECT_NE(pedido.find("rsa-sha256"), std::string::npos);

  fiscal::TFiscalXmlDocument doc;
  doc.LoadFromXml(pedido);
  const auto inf = doc.Root().FindAnyNs("infPedReg");
  EXPECT_EQ(inf.GetAttribute("Id"), "PRE" + kChave + "101101001");
  EXPECT_EQ(inf.FindAnyNs("CNPJAutor").Content(), "11222333000181");
  EXPECT_EQ(inf.FindAnyNs("nPedRegEvento").Content(), "001");
  const auto e101101 = inf.FindAnyNs("e101101");
  EXPECT_EQ(e101101.FindAnyNs("xDesc").Content(), "Cancelamento de NFS-e");
  EXPECT_EQ(e101101.FindAnyNs("cMotivo").Content(), "1");
  EXPECT_EQ(e101101.FindAnyNs("xMotivo").Content(), "Erro no valor & no tomador <revisar>");
}

TEST_F(NacionalFixture, SubstituicaoPorEventoComChaveSubstituta) {
  server->SetDefaultReply(Json("{}", 201));
  auto ev = Cancelamento("Substituida por nota corrigida");
  ev.pedRegEvento.tpEvento = teCancelamentoSubstituicao;
  ev.pedRegEvento.chSubstituta = std::string(50, '8');
  // A formatted issuer registration still gives digits.
  nfse.Configuracoes().Geral().Emitente.CNPJ = "11.222.333/0001-81";
  nfse.EnviarEvento(ev);
  const auto& R = nfse.WebService().EnviarEvento;
  EXPECT_EQ(R.Erros.Count(), 0);
  const std::string pedido = fiscal::UnZip(fiscal::DecodeBase64(fiscal::TFiscalJSONObject::Parse(
      server->Requests().at(0).body).AsString("pedidoRegistroEventoXmlGZipB64")));
  EXPECT_NE(pedido.find("<CNPJAutor>11222333000181</CNPJAutor>"), std::string::npos);
  EXPECT_NE(pedido.find("<e105102><xDesc>Cancelamento de NFS-e por Substituicao</xDesc><cMotivo>01</cMotivo>"
                        "<xMotivo>Substituida por nota corrigida</xMotivo><chSubstituta>" +
                            std::string(50, '8') + "</chSubstituta></e105102>"),
            std::string::npos)
      << pedido;
  std::string msg;
  EXPECT_TRUE(nfse.SSL().Validar(pedido, kSchemas + "pedRegEvento_v1.00.xsd", msg)) << msg;
}

TEST_F(NacionalFixture, EventoSemChaveNaoEnviaNada) {
  auto ev = Cancelamento("Motivo qualquer de teste");
  ev.pedRegEvento.chNFSe.clear();
  nfse.EnviarEvento(ev);
  ASSERT_EQ(nfse.WebService().EnviarEvento.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().EnviarEvento.Erros[0].Codigo, "X004");
  EXPECT_TRUE(server->Requests().empty());
}

TEST_F(NacionalFixture, ConsultasDeEventos) {
  server->SetDefaultReply(Json("{}"));
  // The service answers one event by type and sequence only: a query without a type sends nothing
  // and says why; a type without a sequence asks for the first event of the type.
  nfse.ConsultarEvento(kChave);
  EXPECT_TRUE(server->Requests().empty());
  ASSERT_EQ(nfse.WebService().ConsultarEvento.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().ConsultarEvento.Erros[0].Codigo, "X001");
  EXPECT_NE(nfse.WebService().ConsultarEvento.Erros[0].Descricao.find("tipo do evento"), std::string::npos);
  nfse.ConsultarEvento(kChave, teCancelamento);
  EXPECT_EQ(server->Requests().back().path, "/SefinNacional/nfse/" + kChave + "/eventos/101101/001");

  // The reply of one event carries its document encoded twice.
  const std::string duasVezes = fiscal::EncodeBase64(CompactarBase64(EventoProcessado(2)));
  server->SetDefaultReply(Json("{\"eventos\":[{\"chaveAcesso\":\"" + kChave +
                               "\",\"tipoEvento\":\"101101\",\"arquivoXml\":\"" + duasVezes + "\"}]}"));
  nfse.ConsultarEvento(kChave, teCancelamento, 2);
  EXPECT_EQ(server->Requests().back().path, "/SefinNacional/nfse/" + kChave + "/eventos/101101/002");
  const auto& R = nfse.WebService().ConsultarEvento;
  for (const auto& e : R.Erros) ADD_FAILURE() << e.Codigo << " " << e.Descricao;
  ASSERT_EQ(R.Resumos.Count(), 1);
  EXPECT_EQ(R.Resumos[0].ChaveDFe, kChave);
  EXPECT_EQ(R.Resumos[0].TipoDoc, "Evento de Cancelamento de NFS-e");
  EXPECT_EQ(R.nSeqEvento, 2);
  EXPECT_EQ(R.tpEvento, teCancelamento);

  nfse.ConsultarEvento("");
  EXPECT_EQ(R.Erros[0].Codigo, "X118");
}

TEST_F(NacionalFixture, DistribuicaoAnexaNotasELeEventos) {
  auto& nota = NotaCompleta();
  nota.NFSe().Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  const std::string nfseXml = NFSeAutorizada(nota.GerarXML(), kChave, "4321");
  server->SetDefaultReply(Json(
      "{\"StatusProcessamento\":\"DOCUMENTOS_LOCALIZADOS\",\"DataHoraProcessamento\":\"2024-03-16T09:00:00\","
      "\"LoteDFe\":[{\"NSU\":42,\"ChaveAcesso\":\"" + kChave + "\",\"TipoDocumento\":\"NFSE\",\"ArquivoXml\":\"" +
      CompactarBase64(nfseXml) + "\"},{\"NSU\":43,\"ChaveAcesso\":\"" + kChave +
      "\",\"TipoDocumento\":\"EVENTO\",\"ArquivoXml\":\"" + CompactarBase64(EventoProcessado(1)) + "\"}]}"));
  nfse.ConsultarDFe(42);
  EXPECT_EQ(server->Requests().back().path, "/SefinNacional/DFe/42");
  const auto& R = nfse.WebService().ConsultarDFe;
  for (const auto& e : R.Erros) ADD_FAILURE() << e.Codigo << " " << e.Descricao;
  ASSERT_EQ(R.Resumos.Count(), 2);
  EXPECT_EQ(R.Resumos[0].NSU, 42);
  EXPECT_EQ(R.Resumos[1].TipoDoc, "EVENTO");
  EXPECT_EQ(R.Situacao, "DOCUMENTOS_LOCALIZADOS");
  EXPECT_EQ(nota.NFSe().Numero, "4321");  // found by issuer, series and DPS number
  EXPECT_EQ(R.idEvento, fiscal::OnlyNumber(kIdEvento));

  server->SetDefaultReply(Json("{\"StatusProcessamento\":\"NENHUM_DOCUMENTO_LOCALIZADO\",\"LoteDFe\":[{\"NSU\":1}]}"));
  nfse.ConsultarDFe(kChave);
  EXPECT_EQ(server->Requests().back().path, "/SefinNacional/NFSe/" + kChave + "/Eventos");
  EXPECT_EQ(R.Resumos.Count(), 0);
}

}  // namespace
}  // namespace nacionaltest
