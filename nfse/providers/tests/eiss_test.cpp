// eISS: the token request and the bearer token of the emission against the stand-in, the Base64
// batch of JSON documents, the replies (a JSON object's message, the repaired stray quote, a reply
// that is not JSON), the reader of the platform's NFS-e documents and our own document read back.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/json.h"
#include "nfse/kit/testkit.h"
#include "nfse/notas_fiscais.h"
#include "pk/codepage.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kToken = "/Recepcionar/Api/Integracao/Token";
const std::string kLote = "/Recepcionar/Api/Importacao/NotaFiscal/Prestador";

class EISSTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("eISS", "1.00", "", "", false, true);
    ASSERT_TRUE(nfse.Provider());
    server.SetReply(kLote, Resposta("{\"Sucesso\":true,\"Quantidade\":1}", 200, "application/json"));
  }
  const TNFSeGerarTokenResponse& PedirToken(const std::string& resposta, const std::string& tipo = "text/plain") {
    server.SetReply(kToken, Resposta(resposta, 200, tipo));
    nfse.GerarToken();
    return nfse.WebService().GerarToken;
  }
  // The last request on a path.
  fiscal::testkit::RecordedRequest Ultimo(const std::string& path) {
    const auto r = Pedidos(path);
    return r.empty() ? fiscal::testkit::RecordedRequest{} : r.back();
  }
  const TNFSeEmiteResponse& Emitir() {
    nfse.Emitir("42", meAutomatico, false);
    return nfse.WebService().Emite;
  }
  // The batch the last emission sent, decoded.
  fiscal::json Lote() {
    const std::string corpo = Ultimo(kLote).body;
    return fiscal::json::parse(pk::codepage::cp1252ToUtf8(fiscal::DecodeBase64(corpo)));
  }
};

TEST_F(EISSTest, TheTokenIsAskedWithTheAccessKeyAndSentAsBearerByTheEmission) {
  const auto& T = PedirToken("eyJhbGciOi.abc-_1");
  ASSERT_EQ(T.Erros.Count(), 0) << T.Erros[0].Descricao;
  EXPECT_TRUE(T.Sucesso);
  EXPECT_EQ(T.Token, "eyJhbGciOi.abc-_1");
  const auto pedido = Ultimo(kToken);
  EXPECT_EQ(pedido.method, "POST");
  EXPECT_EQ(pedido.Header("Content-Type"), "application/json");
  // Built by the JSON library: the key's quote and markup stay inside its value.
  EXPECT_EQ(fiscal::json::parse(pedido.body),
            fiscal::json::parse(std::string("{\"AccessKey\":") + fiscal::json(kChaveAcesso).dump() +
                                ",\"Documento\":\"" + kCnpj + "\",\"CodigoCidade\":\"3550308\"}"));
  // The token request carries neither the bearer token nor the connection header.
  EXPECT_EQ(pedido.Header("Authorization"), "");
  EXPECT_EQ(pedido.Header("Connection"), "");

  NovaNota();
  const auto& E = Emitir();
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
  EXPECT_TRUE(E.Sucesso);
  const auto lote = Ultimo(kLote);
  EXPECT_EQ(lote.Header("Authorization"), "Bearer eyJhbGciOi.abc-_1");
  EXPECT_EQ(lote.Header("Connection"), "keep-alive");
  EXPECT_EQ(lote.Header("Accept"), "*/*");
}

TEST_F(EISSTest, TheTokenIsNeverSavedInTheClear) {
  nfse.Configuracoes().WebServices().Salvar = true;
  nfse.Configuracoes().Arquivos().Salvar = true;
  ASSERT_TRUE(PedirToken("tok-secreto-123").Sucesso);
  NovaNota();
  Emitir();
  size_t arquivos = 0;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir))
    if (f.is_regular_file()) {
      ++arquivos;
      EXPECT_EQ(fiscal::testkit::ReadFile(f.path().string()).find("tok-secreto-123"), std::string::npos) << f.path();
    }
  EXPECT_GT(arquivos, 1u);
}

TEST_F(EISSTest, OnlyASuccessfulTokenReplyReplacesTheToken) {
  ASSERT_TRUE(PedirToken("\"tok1\"", "application/json").Sucesso);  // a JSON string is the token itself
  struct Caso {
    std::string resposta, codigo, descricao;
  } casos[] = {
      {"{\"message\":\"Chave de acesso inválida\"}", "X999", "Chave de acesso inválida"},
      {"{\"outro\":1}", "X213", "Não foi retornado nenhum Token."},
      {"<html><body>Erro</body></html>", "X999", "Erro ao ler o retorno do WebService: a resposta não é um JSON: "},
      {"Servico indisponivel", "X999", "Erro ao ler o retorno do WebService: a resposta não é um JSON: "},
      {"{\"message\":", "X999", "Erro ao ler o retorno do WebService: "},
  };
  for (const auto& c : casos) {
    const auto& T = PedirToken(c.resposta);
    ASSERT_EQ(T.Erros.Count(), 1) << c.resposta;
    EXPECT_EQ(T.Erros[0].Codigo, c.codigo) << c.resposta;
    EXPECT_EQ(T.Erros[0].Descricao.rfind(c.descricao, 0), 0u) << T.Erros[0].Descricao;
    EXPECT_FALSE(T.Sucesso);
    EXPECT_TRUE(T.Token.empty()) << c.resposta;
  }
  NovaNota();
  Emitir();
  EXPECT_EQ(Ultimo(kLote).Header("Authorization"), "Bearer tok1");
}

TEST_F(EISSTest, TheBatchIsTheBase64OfTheJsonDocuments) {
  auto& a = NovaNota({.RazaoTomador = "José\tda Conceição"});
  a.NFSe().Prestador.Endereco.CodigoMunicipio = "3550308";
  auto& b = NovaNota({.NumeroRps = "2", .RazaoTomador = "Ana \"A\" {x}"});
  auto& item = b.NFSe().Servico.ItemServico.New();
  item.Descricao = "Peça";
  item.Quantidade = 2.5;
  item.ValorUnitario = 10;
  ASSERT_TRUE(Emitir().Sucesso);
  const std::string corpo = pk::codepage::cp1252ToUtf8(fiscal::DecodeBase64(Ultimo(kLote).body));
  EXPECT_EQ(corpo.find_first_of("\r\n"), std::string::npos);
  const auto lote = Lote();
  ASSERT_EQ(lote["Notas"].size(), 2u);
  const auto& n1 = lote["Notas"][0]["NotaFiscal"];
  const auto& n2 = lote["Notas"][1]["NotaFiscal"];
  EXPECT_EQ(n1["MesPrestacao"], 5);
  EXPECT_EQ(n1["AnoPrestacao"], 2024);
  EXPECT_EQ(n1["Vencimento"], "13/05/2024");
  EXPECT_EQ(n1["CodigoIbgeMunicipioPrestacao"], 3550308);
  EXPECT_EQ(n1["ForaDoMunicipio"], false);  // provider and taker in the same municipality
  EXPECT_EQ(n2["ForaDoMunicipio"], true);
  EXPECT_EQ(n1["Valor"], 1250.5);
  EXPECT_EQ(n1["Correlacao"], "1");
  EXPECT_EQ(n1["PercentualIbpt"], 0);
  EXPECT_EQ(n1["Tomador"]["Nome"], "Jose da Conceicao");  // accents removed, the tab a blank
  EXPECT_EQ(n1["Tomador"]["Documento"]["Tipo"], "2");
  EXPECT_EQ(n1["Tomador"]["Documento"]["Valor"], "12345678909");
  EXPECT_EQ(n1["Tomador"]["Endereco"]["Cep"], 1001000);
  // (An invoice of totals alone: its description and value as its one item.)
  ASSERT_EQ(n1["Itens"].size(), 1u);
  EXPECT_EQ(n1["Itens"][0]["Quantidade"], 1);
  EXPECT_EQ(n2["Tomador"]["Nome"], "Ana \"A\" {x}");  // one value, whatever it holds
  ASSERT_EQ(n2["Itens"].size(), 1u);
  EXPECT_EQ(n2["Itens"][0]["Quantidade"], 2.5);
  EXPECT_EQ(n2["Itens"][0]["Descricao"], "Peca");
  // Member order as the platform lists it.
  std::vector<std::string> nomes;
  for (const auto& [k, v] : n1.items()) nomes.push_back(k);
  ASSERT_EQ(nomes.size(), 27u);
  EXPECT_EQ(nomes.front(), "MesPrestacao");
  EXPECT_EQ(nomes[24], "Tomador");
  EXPECT_EQ(nomes.back(), "Itens");
}

TEST_F(EISSTest, TheEmissionReplies) {
  struct Caso {
    std::string resposta;
    bool sucesso;
    std::string descricao;
  } casos[] = {
      {"{\"Sucesso\":true,\"Quantidade\":1}", true, ""},
      {"{\"success\":true,\"quantidade\":3}", true, ""},
      // An object that says the batch failed, or says nothing of it, or received no note, or does not
      // count the notes received, confirms nothing.
      {"{\"Sucesso\":true}", false, "Erro ao ler o retorno do WebService: o retorno não confirma o recebimento"},
      {"{\"Sucesso\":true,\"Quantidade\":null}", false, "Erro ao ler o retorno do WebService: o retorno não confirma"},
      {"{\"Sucesso\":true,\"Quantidade\":\"abc\"}", false,
       "Erro ao ler o retorno do WebService: o retorno não confirma"},
      {"{}", false, "Erro ao ler o retorno do WebService: o retorno não confirma o recebimento"},
      {"{\"Desconhecido\":{\"Sucesso\":true}}", false, "Erro ao ler o retorno do WebService: o retorno não confirma"},
      {"{\"Sucesso\":true,\"Quantidade\":0}", false, "Erro ao ler o retorno do WebService: o retorno não confirma"},
      {"{\"Sucesso\":false}", false, "Erro ao ler o retorno do WebService: o retorno não confirma o recebimento"},
      {"{\"Sucesso\":\"true\"}", false, "Erro ao ler o retorno do WebService: o retorno não confirma"},
      {"[1,2]", false, "Erro ao ler o retorno do WebService: a resposta não é um objeto JSON: [1,2]"},
      // The platform's stray quote before the last brace is mended before reading.
      {"{\"message\":\"Lote recusado\",\"d\":{\"x\":\"y\"}\"}", false, "Lote recusado"},
      {"OK", false, "Erro ao ler o retorno do WebService: a resposta não é um JSON: OK"},
      {"<Resposta>Aceito</Resposta>", false, "Erro ao ler o retorno do WebService: a resposta não é um JSON: "},
  };
  NovaNota();
  for (const auto& c : casos) {
    server.SetReply(kLote, Resposta(c.resposta, 200, "application/json"));
    const auto& E = Emitir();
    EXPECT_EQ(E.Sucesso, c.sucesso) << c.resposta;
    if (c.sucesso) {
      EXPECT_EQ(E.Erros.Count(), 0) << c.resposta;
      continue;
    }
    ASSERT_EQ(E.Erros.Count(), 1) << c.resposta;
    EXPECT_EQ(E.Erros[0].Codigo, "X999");
    EXPECT_EQ(E.Erros[0].Descricao.rfind(c.descricao, 0), 0u) << E.Erros[0].Descricao;
  }
}

// The platform takes batches only: a unit emission is refused before anything is sent.
TEST_F(EISSTest, AUnitEmissionIsNotOffered) {
  NovaNota();
  nfse.Emitir("42", meUnitario, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Descricao, "Erro de Conexão: Serviço não implementado para este provedor.");
  EXPECT_FALSE(E.Sucesso);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(EISSTest, ThePlatformsNfseDocumentIsRead) {
  const std::string nfse1 =
      "{\"DadosNfse\":{\"MunicipioPrestacao\":\"3550308\",\"NumeroNfse\":\"901\",\"CodigoValidacao\":\"CV901\","
      "\"LinkNfse\":\"https://e.example/n?a=1&amp;b=2\",\"DataEmissao\":\"2024-05-13T12:31:00\","
      "\"Competencia\":\"2024-05-01\",\"SituacaoNfse\":\"-2\",\"Cancelamento\":{\"Motivo\":\"Duplicada\"},"
      "\"IssRetido\":\"N\",\"Valores\":{\"ValorServicos\":100,\"ValorPis\":1,\"ValorCofins\":2,\"ValorDeducoes\":5,"
      "\"DescontoIncondicionado\":3},"
      "\"Prestador\":{\"RazaoSocial\":\"Oficina\",\"Cnpj\":\"11.222.333/0001-81\",\"InscricaoMunicipal\":\"123\","
      "\"Endereco\":{\"Municipio\":\"3550308\"}},"
      "\"Tomador\":{\"RazaoSocial\":\"Cliente\",\"NrDocumento\":\"112.223.330/0018\",\"TipoPessoa\":\"J\","
      "\"Endereco\":{\"Municipio\":\"3550308\",\"Logradouro\":\"Rua A\"},\"Contato\":{\"Email\":\"c@e.example\"}},"
      "\"Rps\":{\"Numero\":\"1\",\"Serie\":\"A1\",\"DataEmissao\":\"2024-05-13\"},"
      "\"Servicos\":[{\"Descricao\":\"Tela\",\"Quantidade\":2,\"ValorUnitario\":12.34567}]}}";
  ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(nfse1, false));
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = nfse.NotasFiscais()[0].NFSe();
  EXPECT_EQ(n.Numero, "901");
  EXPECT_EQ(n.CodigoVerificacao, "CV901");
  EXPECT_EQ(n.Link, "https://e.example/n?a=1&b=2");
  EXPECT_EQ(n.SituacaoNfse, snCancelado);
  EXPECT_EQ(n.MotivoCancelamento, "Duplicada");
  EXPECT_EQ(n.Servico.Valores.IssRetido, stNormal);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.RetencoesFederais, 3);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 89);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorTotalNotaFiscal, 97);
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "01122233300018");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, tpPJdoMunicipio);
  EXPECT_EQ(n.Tomador.Endereco.xMunicipio, "Sao Paulo");
  EXPECT_EQ(n.Tomador.Contato.Email, "c@e.example");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "1");
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico[0].ValorUnitario, 12.3457);
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico[0].ValorTotal, 24.6914);

  // A person's 11 digits; a municipality code of five characters rebuilt.
  nfse.NotasFiscais().Clear();
  ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(
      "{\"DadosNfse\":{\"NumeroNfse\":\"902\",\"Tomador\":{\"NrDocumento\":\"123.456.789-09\",\"TipoPessoa\":\"F\","
      "\"Endereco\":{\"Municipio\":\"35123\"}}}}",
      false));
  const TNFSe& p = nfse.NotasFiscais()[0].NFSe();
  EXPECT_EQ(p.Tomador.IdentificacaoTomador.Tipo, tpPF);
  EXPECT_EQ(p.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(p.Tomador.Endereco.CodigoMunicipio, "3500123");
}

// Our "NotaFiscal" document written and read back into a fresh invoice. The document does not carry
// the RPS's series and kind, the emission time (only the day), the competence, the provider but for
// its municipality, the taker's municipality code when it differs from the provider's, the
// description (Discriminacao), the ISS value, base and retention flag, the codes of the service but
// the list item, nor the items' totals (worked out again); an unidentified person is sent as a
// company. Texts come back without accents, as they were sent.
TEST_F(EISSTest, OurDocumentReadsBackIntoAnEqualInvoice) {
  auto& nota = NovaNota({.NumeroRps = "77"});
  TNFSe& n = nota.NFSe();
  n.Prestador.Endereco.CodigoMunicipio = "3550308";
  n.OutrasInformacoes = "Entrega \"rapida\" {1}\r\nDadosNfse na linha 2";
  n.Servico.Tributacao = ttTributavel;
  n.Servico.CodigoPais = 1058;
  n.ConstrucaoCivil.Art = "ART-1";
  n.ConstrucaoCivil.nCei = "CEI-2";
  auto& v = n.Servico.Valores;
  v.ValorDeducoes = 1.5;
  v.DescontoCondicionado = 0.75;
  v.DescontoIncondicionado = 2;
  v.ValorPis = 0.29;
  v.ValorCofins = 1.35;
  v.ValorIr = 0.68;
  v.ValorInss = 4.95;
  v.ValorCsll = 0.45;
  v.OutrasRetencoes = 0.1;
  auto& t = n.Tomador;
  t.IdentificacaoTomador.Tipo = tpPJdoMunicipio;
  t.IdentificacaoTomador.CpfCnpj = "11.222.333/0001-81";
  t.IdentificacaoTomador.InscricaoMunicipal = "998877";
  t.IdentificacaoTomador.InscricaoEstadual = "110042490114";
  t.Endereco.Complemento = "Sala 2";
  t.Endereco.xMunicipio = "Sao Paulo";
  t.Endereco.xPais = "Brasil";
  for (double q : {2.0, 2.5}) {
    auto& i = n.Servico.ItemServico.New();
    i.Quantidade = q;
    i.ValorUnitario = 12.345;
    i.Descricao = "Peça";
  }
  nota.GerarXML();
  const std::string documento = nota.XmlRps;

  // Taken out of the list, not destroyed: n, v and t are compared with what is read back below.
  const auto enviada = nfse.NotasFiscais().Extract(0);
  nfse.NotasFiscais().Clear();
  ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(documento, false)) << documento;
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  EXPECT_TRUE(nfse.NotasFiscais()[0].XmlNfse().empty());
  const TNFSe& r = nfse.NotasFiscais()[0].NFSe();
  EXPECT_EQ(r.IdentificacaoRps.Numero, "77");
  EXPECT_EQ(r.DataEmissao, fiscal::EncodeDate(2024, 5, 13));
  EXPECT_EQ(r.Servico.ItemListaServico, n.Servico.ItemListaServico);
  EXPECT_EQ(r.Prestador.Endereco.CodigoMunicipio, "3550308");
  EXPECT_EQ(r.Servico.Tributacao, ttTributavel);
  EXPECT_EQ(r.Servico.CodigoPais, 1058);
  EXPECT_EQ(r.ConstrucaoCivil.Art, "ART-1");
  EXPECT_EQ(r.ConstrucaoCivil.nCei, "CEI-2");
  EXPECT_EQ(r.OutrasInformacoes, n.OutrasInformacoes);
  const auto& w = r.Servico.Valores;
  for (auto campo : {&TValores::ValorServicos, &TValores::ValorDeducoes, &TValores::DescontoCondicionado,
                     &TValores::DescontoIncondicionado, &TValores::ValorPis, &TValores::ValorCofins, &TValores::ValorIr,
                     &TValores::ValorInss, &TValores::ValorCsll, &TValores::OutrasRetencoes, &TValores::Aliquota})
    EXPECT_DOUBLE_EQ(w.*campo, v.*campo);
  const auto& u = r.Tomador;
  EXPECT_EQ(u.IdentificacaoTomador.Tipo, tpPJdoMunicipio);
  EXPECT_EQ(u.IdentificacaoTomador.CpfCnpj, t.IdentificacaoTomador.CpfCnpj);
  EXPECT_EQ(u.IdentificacaoTomador.InscricaoMunicipal, t.IdentificacaoTomador.InscricaoMunicipal);
  EXPECT_EQ(u.IdentificacaoTomador.InscricaoEstadual, t.IdentificacaoTomador.InscricaoEstadual);
  EXPECT_EQ(u.RazaoSocial, "Jose da Silva & Filhos <Consertos>");
  for (auto campo : {&TEndereco::Endereco, &TEndereco::Numero, &TEndereco::Complemento, &TEndereco::Bairro,
                     &TEndereco::CodigoMunicipio, &TEndereco::UF, &TEndereco::CEP, &TEndereco::xMunicipio,
                     &TEndereco::xPais})
    EXPECT_EQ(u.Endereco.*campo, t.Endereco.*campo);
  EXPECT_EQ(u.Endereco.CEP, "01001000");  // sent as a number: its leading zero comes back
  EXPECT_EQ(u.Contato.Telefone, t.Contato.Telefone);
  EXPECT_EQ(u.Contato.Email, t.Contato.Email);
  ASSERT_EQ(r.Servico.ItemServico.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(r.Servico.ItemServico[i].Quantidade, n.Servico.ItemServico[i].Quantidade);
    EXPECT_DOUBLE_EQ(r.Servico.ItemServico[i].ValorUnitario, 12.345);
    EXPECT_EQ(r.Servico.ItemServico[i].Descricao, "Peca");
  }
  EXPECT_DOUBLE_EQ(r.Servico.ItemServico[1].ValorTotal, 30.8625);

  // The taker's kind by the document's type and ForaDoMunicipio; no items: the description as the one.
  const struct {
    TTipoPessoa tipo;
    std::string municipio;
  } casos[] = {{tpPF, "3550308"}, {tpPJforaPais, "9999999"}, {tpPJforaMunicipio, "3304557"}};
  for (const auto& c : casos) {
    nfse.NotasFiscais().Clear();
    auto& outra = NovaNota({.MunicipioTomador = c.municipio});
    outra.NFSe().Prestador.Endereco.CodigoMunicipio = "3550308";
    outra.NFSe().Tomador.IdentificacaoTomador.Tipo = c.tipo;
    outra.GerarXML();
    const std::string doc = outra.XmlRps;
    nfse.NotasFiscais().Clear();
    ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(doc, false)) << doc;
    const TNFSe& l = nfse.NotasFiscais()[0].NFSe();
    EXPECT_EQ(l.Tomador.IdentificacaoTomador.Tipo, c.tipo) << c.tipo;
    EXPECT_EQ(l.Tomador.Endereco.CodigoMunicipio, c.municipio == "3550308" ? c.municipio : "") << c.tipo;
    EXPECT_EQ(l.Servico.ItemServico.Count(), 1);
  }
}

}  // namespace
