// The national provider against the loopback stand-in of the service: emission, replies, the NFS-e
// queries, the print-out and the municipal parameters.
#include "fixture.h"

#include <fstream>

#include "fiscal/text.h"

#include "nfse/gerenciador_provedor.h"

namespace nacionaltest {
namespace {

using fiscal::testkit::ReadFile;
using fiscal::testkit::WriteFile;

std::string RespostaEmissao(const std::string& nfseXml) {
  fiscal::json j = fiscal::json::object();
  j["tipoAmbiente"] = 2;
  j["versaoAplicativo"] = "SefinNacional_1.0";
  j["dataHoraProcessamento"] = "2024-03-15T10:31:02.4413527-03:00";
  j["idDps"] = "DPS355030821122233300018100001000000000000123";
  j["chaveAcesso"] = kChave;
  j["nfseXmlGZipB64"] = CompactarBase64(nfseXml);
  j["alertas"] = fiscal::json::array({{{"codigo", "A0101"}, {"descricao", "Alerta de teste"}}});
  return j.dump();
}

TEST_F(NacionalFixture, ProvedorDoPadraoNacional) {
  EXPECT_EQ(TFiscalNFSeProviderManager::NomeClasse(proPadraoNacional, ve100), "PadraoNacional");
  ASSERT_TRUE(nfse.Provider());
  auto& p = Provedor();
  EXPECT_EQ(p.ConfigGeral().ModoEnvio, meUnitario);
  EXPECT_TRUE(p.ConfigGeral().ServicosDisponibilizados.ConsultarParam);
  EXPECT_FALSE(p.ConfigGeral().ServicosDisponibilizados.CancelarNfse);
  bool ok = true;
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "7"), retNenhum);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "5"), retISSQNAutonomos);
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(retLucroReal), "");
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(retNotarioRegistrador), "4 - Notário ou Registrador");
}

// The whole road of one DPS: written, signed (RSA-SHA256), checked, compressed and posted over HTTPS
// with the client certificate; the returned NFS-e read into the invoice.
TEST_F(NacionalFixture, EmissaoAssinadaComprimidaELidaDeVolta) {
  auto& nota = NotaCompleta();
  const std::string dps = nota.GerarXML();
  server->SetReply("/SefinNacional/nfse", Json(RespostaEmissao(NFSeAutorizada(dps, kChave, "4321")), 201));

  nfse.Emitir("1", meUnitario, false);
  const auto& R = nfse.WebService().Emite;
  for (const auto& e : R.Erros) ADD_FAILURE() << e.Codigo << " " << e.Descricao;
  EXPECT_TRUE(R.Sucesso);
  EXPECT_EQ(R.NumeroNota, "4321");
  EXPECT_EQ(R.Link, kChave);
  EXPECT_EQ(R.idNota, "DPS355030821122233300018100001000000000000123");
  EXPECT_EQ(fiscal::FormatDateTime("yyyy-mm-dd hh:nn:ss", R.Data), "2024-03-15 10:31:02");
  ASSERT_EQ(R.Alertas.Count(), 1);
  EXPECT_EQ(R.Alertas[0].Codigo, "A0101");
  EXPECT_EQ(nota.NFSe().Numero, "4321");
  EXPECT_EQ(nota.NFSe().CodigoVerificacao, kChave);
  EXPECT_NE(nota.XmlNfse().find("<nNFSe>4321</nNFSe>"), std::string::npos);
  EXPECT_TRUE(nota.Confirmada);

  const auto pedidos = server->Requests();
  ASSERT_EQ(pedidos.size(), 1u);
  const auto& p = pedidos[0];
  EXPECT_EQ(p.method, "POST");
  EXPECT_EQ(p.path, "/SefinNacional/nfse");
  EXPECT_EQ(p.Header("Content-Type"), "application/json");
  // One member on one line, no blanks.
  ASSERT_EQ(p.body.rfind("{\"dpsXmlGZipB64\":\"", 0), 0u) << p.body;
  EXPECT_EQ(p.body.find_first_of(" \r\n"), std::string::npos);
  // gzip with no name, modification time 0 and operating system 255.
  const std::string gz = fiscal::DecodeBase64(fiscal::TFiscalJSONObject::Parse(p.body).AsString("dpsXmlGZipB64"));
  ASSERT_GT(gz.size(), 18u);
  EXPECT_EQ(gz.substr(0, 8), std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8));
  EXPECT_EQ(static_cast<unsigned char>(gz[9]), 255);

  const std::string enviado = DpsDoCorpo(p.body);
  EXPECT_EQ(enviado.find_first_of("\r\n"), std::string::npos);
  EXPECT_NE(enviado.find("Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\""), std::string::npos);
  EXPECT_NE(enviado.find("Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\""), std::string::npos);
  EXPECT_NE(enviado.find("Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\""), std::string::npos);
  EXPECT_NE(enviado.find("URI=\"#DPS355030821122233300018100001000000000000123\""), std::string::npos);
  std::string msg;
  EXPECT_TRUE(nfse.SSL().Validar(enviado, kSchemas + "DPS_v1.00.xsd", msg)) << msg;
  WriteFile(dir + "/enviado.xml", enviado);
  std::string saida;
  EXPECT_TRUE(fiscal::testkit::XmlSecVerify(dir + "/enviado.xml", caFile, &saida)) << saida;
}

TEST_F(NacionalFixture, EmissaoRecusadaTrazOsErrosDoServico) {
  NotaCompleta();
  // The service's message quotes a tag: the reply is still read as JSON.
  server->SetReply("/SefinNacional/nfse",
                   Json("{\"erros\":[{\"codigo\":\"E0014\",\"descricao\":\"Conjunto de caracteres invalido em <xNome>\","
                        "\"complemento\":\"Verifique o nome\"}],\"dataHoraProcessamento\":\"2024-03-15T10:31:02-03:00\"}",
                        400));
  nfse.Emitir("1", meUnitario, false);
  const auto& R = nfse.WebService().Emite;
  EXPECT_FALSE(R.Sucesso);
  ASSERT_EQ(R.Erros.Count(), 2);
  EXPECT_EQ(R.Erros[0].Codigo, "E0014");
  EXPECT_EQ(R.Erros[0].Descricao, "Conjunto de caracteres invalido em <xNome>");
  EXPECT_EQ(R.Erros[0].Correcao, "Verifique o nome");
  EXPECT_EQ(R.Erros[1].Codigo, "X203");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "");
}

TEST_F(NacionalFixture, EmissaoDeMaisDeUmaDpsNaoEnviaNada) {
  NotaCompleta();
  NotaCompleta();
  nfse.Emitir("1", meUnitario, false);
  const auto& R = nfse.WebService().Emite;
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X003");
  EXPECT_EQ(R.Erros[0].Descricao, "Conjunto de DPS transmitidos (máximo de 1 DPS) excedido. Quantidade atual: 2");
  EXPECT_TRUE(server->Requests().empty());
}

// Every message list of a reply, in both spellings of its keys.
TEST_F(NacionalFixture, ConsultaPorDpsLeTodasAsListasDeMensagens) {
  const std::string id = "DPS355030821122233300018100001000000000000123";
  server->SetReply("/SefinNacional/dps/" + id,
                   Json("{\"Erros\":[{\"Codigo\":\"E1\",\"Descricao\":\"um\",\"Complemento\":\"c1\"}],"
                        "\"erros\":[{\"codigo\":\"E2\",\"descricao\":\"dois\"}],\"erro\":{\"Codigo\":\"\",\"codigo\":\"\"},"
                        "\"Alertas\":{\"codigo\":\"A1\",\"descricao\":\"alerta\"},\"chaveAcesso\":\"" + kChave + "\"}"));
  nfse.ConsultarDPSPorChave(id);
  const auto& R = nfse.WebService().ConsultaNFSeporRps;
  ASSERT_EQ(R.Erros.Count(), 2);
  EXPECT_EQ(R.Erros[0].Codigo, "E1");
  EXPECT_EQ(R.Erros[0].Correcao, "c1");
  EXPECT_EQ(R.Erros[1].Codigo, "E2");
  ASSERT_EQ(R.Alertas.Count(), 1);
  EXPECT_EQ(R.Alertas[0].Descricao, "alerta");
  EXPECT_EQ(R.idNota, kChave);
  EXPECT_FALSE(R.Sucesso);
  const auto pedidos = server->Requests();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].method, "GET");
  EXPECT_EQ(pedidos[0].body, "");

  // A value from outside never changes the path it goes into.
  nfse.ConsultarDPSPorChave("../nfse?x=1");
  EXPECT_EQ(nfse.WebService().ConsultaNFSeporRps.ArquivoEnvio, "/dps/..%2Fnfse%3Fx%3D1");
  EXPECT_EQ(server->Requests().back().path.rfind("/SefinNacional/dps/", 0), 0u);
  nfse.ConsultarDPSPorChave("");
  EXPECT_EQ(nfse.WebService().ConsultaNFSeporRps.Erros[0].Codigo, "X126");
}

TEST_F(NacionalFixture, ConsultaPorChaveAnexaANfse) {
  auto& nota = NotaCompleta();
  const std::string nfseXml = NFSeAutorizada(nota.GerarXML(), kChave, "4321");
  server->SetReply("/SefinNacional/nfse/" + kChave,
                   Json("{\"chaveAcesso\":\"" + kChave + "\",\"nfseXmlGZipB64\":\"" + CompactarBase64(nfseXml) + "\"}"));
  nfse.ConsultarNFSePorChave(kChave);
  const auto& R = nfse.WebService().ConsultaNFSe;
  EXPECT_TRUE(R.Erros.Count() == 0 && R.Sucesso) << (R.Erros.Count() ? R.Erros[0].Descricao : "");
  EXPECT_EQ(R.Metodo, tmConsultarNFSePorChave);
  EXPECT_EQ(nota.NFSe().Numero, "4321");
  EXPECT_EQ(R.NumeroNota, "");  // the query keeps the processing time and sets no number
}

TEST_F(NacionalFixture, DanfseGravadoByteAByte) {
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\nstream\n";
  for (int i = 0; i < 256; ++i) pdf += static_cast<char>(i);
  pdf += "\nendstream\n%%EOF\n";
  fiscal::testkit::CannedReply r;
  r.contentType = "application/pdf";
  r.body = pdf;
  server->SetReply("/SefinNacional/danfse/" + kChave, r);

  nfse.ObterDANFSE(kChave);
  const auto& R = nfse.WebService().ConsultaNFSe;
  EXPECT_EQ(R.Erros.Count(), 0);
  EXPECT_EQ(server->Requests().at(0).method, "GET");
  std::string arquivo;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.path().filename() == kChave + "-nfse.pdf") arquivo = e.path().string();
  ASSERT_FALSE(arquivo.empty());
  EXPECT_EQ(ReadFile(arquivo), pdf);

  // A refusal in place of the print-out is reported, never saved as one.
  std::filesystem::remove(arquivo);
  server->SetReply("/SefinNacional/danfse/" + kChave, Json("{\"erros\":[{\"codigo\":\"E0404\",\"descricao\":\"x\"}]}", 404));
  nfse.ObterDANFSE(kChave);
  EXPECT_FALSE(R.Sucesso);
  EXPECT_EQ(R.Erros[0].Codigo, "E0404");
  EXPECT_FALSE(std::filesystem::exists(arquivo));
}

TEST_F(NacionalFixture, ParametrosMunicipaisCaminhosELinhas) {
  server->SetDefaultReply(Json("{}"));
  const auto competencia = fiscal::EncodeDate(2024, 3, 15);
  struct Caso {
    TParamMunic tipo;
    const char* caminho;
  } casos[] = {
      {pmAliquota, "/01.01.01.000/03-15-2024/aliquota"},
      {pmHistoricoAliquota, "/01.01.01.000/historicoaliquotas"},
      {pmConvenio, "/convenio"},
      {pmRegimesEspeciais, "/01.01.01.000/03-15-2024/regimes_especiais"},
      {pmRetencoes, "/03-15-2024/retencoes"},
      {pmBeneficios, "/12345678901234/03-15-2024/beneficio"},
  };
  for (const auto& c : casos) {
    nfse.ConsultarParametros(c.tipo, "01.01.01.000", competencia, "12345678901234");
    EXPECT_EQ(server->Requests().back().path,
              std::string("/SefinNacional/parametros_municipais/3550308") + c.caminho);
    EXPECT_EQ(server->Requests().back().method, "GET");
  }
  // A short service code gives short groups.
  nfse.ConsultarParametros(pmAliquota, "0101", competencia);
  EXPECT_EQ(server->Requests().back().path, "/SefinNacional/parametros_municipais/3550308/01.01../03-15-2024/aliquota");

  server->SetDefaultReply(Json(
      "{\"mensagem\":\"Consulta realizada\",\"dataHoraProcessamento\":\"15/03/2024 10:20:30\","
      "\"aliquotas\":{\"01.01.01.000\":[{\"aliq\":2.5,\"dtIni\":\"2024-01-01T00:00:00\"}]},"
      "\"retencoes\":{\"retMun\":[{\"desc\":\"Construcao\",\"dtIni\":\"2023-01-01T00:00:00\","
      "\"serv\":[{\"codigo\":\"070201\",\"hist\":[{\"dtIni\":\"2023-01-01T00:00:00\"}]}]}],"
      "\"respTrib\":[{\"tpInsc\":\"1\",\"insc\":\"11222333000181\"}]}}"));
  nfse.ConsultarParametros(pmAliquota, "010101000", competencia);
  const auto& R = nfse.WebService().ConsultarParam;
  EXPECT_TRUE(R.Sucesso);
  EXPECT_EQ(fiscal::FormatDateTime("dd/mm/yyyy hh:nn:ss", R.Data), "15/03/2024 10:20:30");
  const std::vector<std::string> esperado = {
      "Mensagem: Consulta realizada", "Alíquota: 2.5", "Data Inicial: 01/01/2024", "Descrição: Construcao",
      "Data Inicial: 01/01/2023", "Data Final: ", "Código: 070201", "Data Inicial: 01/01/2023", "Data Final: ",
      "Tipo Inscrição: 1", "Inscrição: 11222333000181"};
  EXPECT_EQ(R.Parametros, esperado);
}

// An HTTP error status with a message body is an error carrying that message (a 404 "agreement not
// active" must not read as a success without errors).
TEST_F(NacionalFixture, ParametrosMunicipaisComStatusDeErro) {
  const auto competencia = fiscal::EncodeDate(2024, 3, 15);
  const auto& R = nfse.WebService().ConsultarParam;
  struct Caso {
    fiscal::testkit::CannedReply resposta;
    std::string codigo, descricao;
  } casos[] = {
      {Json("{\"mensagem\":\"Município sem convênio ativo com o Sistema Nacional NFS-e.\"}", 404), "404",
       "Município sem convênio ativo com o Sistema Nacional NFS-e."},
      {Json("{\"title\":\"Not Found\",\"status\":404}", 404), "404", "Not Found"},
      {Json("{}", 500), "500", "O serviço respondeu com o erro HTTP 500."},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.resposta.body);
    server->SetDefaultReply(c.resposta);
    nfse.ConsultarParametros(pmConvenio, "", competencia);
    ASSERT_EQ(R.Erros.Count(), 1);
    EXPECT_EQ(R.Erros[0].Codigo, c.codigo);
    EXPECT_EQ(R.Erros[0].Descricao, c.descricao);
    EXPECT_FALSE(R.Sucesso);
  }
  // A plain-text error body is the error's text too.
  fiscal::testkit::CannedReply texto = Json("Convenio nao ativo", 404);
  texto.contentType = "text/plain";
  server->SetDefaultReply(texto);
  nfse.ConsultarParametros(pmConvenio, "", competencia);
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "404");
  EXPECT_EQ(R.Erros[0].Descricao, "Convenio nao ativo");
  EXPECT_FALSE(R.Sucesso);
}

// The NFS-e the service returns is kept byte for byte: declaration, attribute order and blanks as
// they came.
TEST_F(NacionalFixture, NfseRetornadaGuardadaByteAByte) {
  auto& nota = NotaCompleta();
  std::string doc = NFSeAutorizada(nota.GerarXML(), kChave, "4321");
  // Attributes in another order than a serialiser writes them, blanks between elements.
  fiscal::ReplaceAll(doc, "<NFSe xmlns=\"http://www.sped.fazenda.gov.br/nfse\" versao=\"1.00\">",
                     "<NFSe versao='1.00'  xmlns=\"http://www.sped.fazenda.gov.br/nfse\">\n  ");
  const std::string recebido = "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n" + doc;
  server->SetReply("/SefinNacional/nfse", Json(RespostaEmissao(recebido), 201));
  nfse.Configuracoes().Arquivos().Salvar = true;
  nfse.Emitir("1", meUnitario, false);
  const auto& R = nfse.WebService().Emite;
  ASSERT_EQ(R.Erros.Count(), 0) << R.Erros[0].Descricao;
  EXPECT_EQ(nota.NFSe().Numero, "4321");
  EXPECT_EQ(nota.XmlNfse(), recebido);
  ASSERT_FALSE(nota.NomeArq.empty());
  EXPECT_EQ(ReadFile(nota.NomeArq), recebido);
}

// A compressed NFS-e that would inflate past the limit is an error, not hundreds of megabytes.
TEST_F(NacionalFixture, NfseCompactadaAlemDoLimiteEErro) {
  NotaCompleta();
  fiscal::json j = fiscal::json::object();
  j["chaveAcesso"] = kChave;
  j["nfseXmlGZipB64"] = fiscal::EncodeBase64(fiscal::GZipCompress(std::string(fiscal::kUnZipLimite + 1, ' ')));
  server->SetReply("/SefinNacional/nfse", Json(j.dump(), 201));
  nfse.Emitir("1", meUnitario, false);
  const auto& R = nfse.WebService().Emite;
  EXPECT_FALSE(R.Sucesso);
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X999");
  EXPECT_NE(R.Erros[0].Descricao.find("excedem o limite de 32 MB"), std::string::npos) << R.Erros[0].Descricao;
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "");
}

TEST_F(NacionalFixture, SemUrlDeHomologacaoNadaEEnviado) {
  Provedor().ConfigWebServices().Homologacao = {};
  nfse.ConsultarDPSPorChave("DPS1");
  const auto& R = nfse.WebService().ConsultaNFSeporRps;
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X999");
  EXPECT_EQ(R.Erros[0].Descricao,
            "Erro de Conexão: Não informado a URL de Homologação, favor entrar em contato com a Prefeitura ou Provedor.");
  EXPECT_TRUE(server->Requests().empty());
}

// The national standard substitutes by an event: the substitution of the other layouts, whose
// cancellation step it does not have, fails before anything is sent.
TEST_F(NacionalFixture, SubstituicaoSemCancelamentoNaoEnviaNada) {
  NotaCompleta();
  EXPECT_THROW(nfse.SubstituirNFSe("4321", "1", "1", "Valor errado na nota"), fiscal::EFiscalDFeException);
  EXPECT_TRUE(server->Requests().empty());
  EXPECT_EQ(nfse.Status(), stNFSeIdle);
}

// The built-in parameter text gives the municipal parameters an address of their own (the national
// data environment): they are asked there under "/parametrizacao", and the DANFSe beside them.
TEST_F(NacionalFixture, ParametrosEDanfseNoAmbienteDeDados) {
  const std::string url = server->BaseUrl() + "/SefinNacional";
  fiscal::testkit::WriteFile(dir + "/params.ini",
                             "[PadraoNacional]\r\nProRecepcionar=" + url + "\r\nHomRecepcionar=" + url +
                                 "\r\nHomConsultarParam=" + server->BaseUrl() + "/adn\r\n"
                                 "[3550308]\r\nNome=Sao Paulo\r\nUF=SP\r\nProvedor=PadraoNacional\r\n");
  auto& cfg = nfse.Configuracoes();
  cfg.WebServices().Params.clear();
  nfse.LerCidades();
  cfg.Geral().SetCodigoMunicipio(kMunicipio);

  server->SetDefaultReply(Json("{}"));
  const auto competencia = fiscal::EncodeDate(2024, 3, 15);
  nfse.ConsultarParametros(pmAliquota, "01.01.01.000", competencia);
  EXPECT_EQ(server->Requests().back().path, "/adn/parametrizacao/3550308/01.01.01.000/03-15-2024/aliquota");
  nfse.ConsultarParametros(pmConvenio, "", competencia);
  EXPECT_EQ(server->Requests().back().path, "/adn/parametrizacao/3550308/convenio");
  EXPECT_EQ(server->Requests().back().method, "GET");

  nfse.ObterDANFSE(kChave);
  EXPECT_EQ(server->Requests().back().path, "/adn/danfse/" + kChave);
  // The NFS-e itself is still asked of the emission host.
  nfse.ConsultarNFSePorChave(kChave);
  EXPECT_EQ(server->Requests().back().path, "/SefinNacional/nfse/" + kChave);
}

}  // namespace
}  // namespace nacionaltest
