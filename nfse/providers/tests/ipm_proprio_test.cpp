// IPM 1.00 and 1.01: the platform's own document (golden documents of each version and the writer's
// variants), reading returned documents, the query suffixes, the reply forms (JSON, XML, the page after
// "<codigo_html>", messages with and without their text), the cancellation forms and the credentials.
#include <gtest/gtest.h>

#include <functional>

#include <filesystem>

#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"
#include "pk/codepage.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

std::string Golden(const std::string& nome) {
  std::string t = fiscal::testkit::ReadFile(std::string(PK_SOURCE_DIR) + "/nfse/providers/tests/data/" + nome);
  const size_t fimComentario = t.find("-->");
  if (t.rfind("<!--", 0) == 0 && fimComentario != std::string::npos) t = t.substr(fimComentario + 3);
  return fiscal::RemoveBlanksBesideTags(pk::trimBlanks(t));
}

// The text between <tag> and </tag> (first occurrence), or "(absent)".
std::string Grupo(const std::string& xml, const std::string& tag) {
  const size_t ini = xml.find("<" + tag + ">");
  const size_t fim = xml.find("</" + tag + ">");
  if (ini == std::string::npos || fim == std::string::npos) return "(absent)";
  return xml.substr(ini + tag.size() + 2, fim - ini - tag.size() - 2);
}

class IPMProprioTest : public AdaptadorFixture {
 protected:
  void Servir(const std::string& versao, const std::string& params = {}, bool producao = false) {
    Certificado();
    Municipio("IPM", versao, params, {}, producao);
    ASSERT_TRUE(nfse.Provider());
  }

  // The fixture invoice with every group the document has: a company taker, two service items (one
  // withheld, taxed in another municipality), a free field and two instalments.
  TNotaFiscal& NotaCompleta() {
    auto& nota = NovaNota({.NumeroRps = "15", .SerieRps = "A", .CpfCnpjTomador = "12345678000195"});
    TNFSe& n = nota.NFSe();
    n.OutrasInformacoes = "Garantia de 90 dias\r\nRetirar na loja";
    n.Prestador.Endereco.CodigoMunicipio = "3550308";
    auto& v = n.Servico.Valores;
    v.ValorIr = 12.5;
    v.ValorPis = 8.13;
    auto& t = n.Tomador;
    t.IdentificacaoTomador.InscricaoEstadual = "110.042.490.114";
    t.NomeFantasia = "Silva Consertos";
    t.Endereco.EnderecoInformado = " S ";
    t.Endereco.Complemento = "Sala 2";
    t.Contato.DDD = "11";
    t.Contato.Telefone = "33334444";
    auto& i1 = n.Servico.ItemServico.New();
    i1.TribMunPrestador = snSim;
    i1.CodMunPrestacao = "3550308";
    i1.TipoUnidade = tuQtde;
    i1.Quantidade = 2;
    i1.ValorUnitario = 500.25;
    i1.ItemListaServico = "14.01";
    i1.CodigoCnae = "9511-8/00";
    i1.ValorTotal = 1000.5;
    auto& i2 = n.Servico.ItemServico.New();
    i2.TribMunPrestador = snNao;
    i2.CodMunPrestacao = "4205407";
    i2.TipoUnidade = tuHora;
    i2.Quantidade = 1;
    i2.ValorUnitario = 250;
    i2.ItemListaServico = "1401";
    i2.Descricao = "Troca de tela";
    i2.Aliquota = 2.5;
    i2.SituacaoTributaria = 3;
    i2.ValorTotal = 250;
    i2.ValorISSRetido = 6.25;
    i2.CodCNO = "123456789012";
    auto& g = n.Genericos.New();
    g.Titulo = "Pedido";
    g.Descricao = "OS 1234";
    auto& c = n.CondicaoPagamento;
    c.Condicao = cpAPrazo;
    c.QtdParcela = 2;
    for (int i = 1; i <= 2; ++i) {
      auto& p = c.Parcelas.New();
      p.Parcela = std::to_string(i);
      p.Valor = 625.25;
      p.DataVencimento = fiscal::EncodeDate(2024, 5 + i, 13);
    }
    return nota;
  }

  static fiscal::testkit::CannedReply Xml(const std::string& corpo) { return Resposta(corpo); }

  // An NFS-e as the platform returns it.
  static std::string NfseRetornada(const std::string& numero, const std::string& rps, const std::string& extra = {}) {
    return "<nfse><nf><numero_nfse>" + numero + "</numero_nfse><serie_nfse>1</serie_nfse><data_nfse>13/05/2024"
           "</data_nfse><hora_nfse>12:31:00</hora_nfse><cod_verificador_autenticidade>CV" + numero +
           "</cod_verificador_autenticidade><situacao_codigo_nfse>1</situacao_codigo_nfse><valor_total>1250,50"
           "</valor_total></nf><prestador><cpfcnpj>11222333000181</cpfcnpj><cidade>7107</cidade></prestador><rps>"
           "<nro_recibo_provisorio>" + rps + "</nro_recibo_provisorio></rps>" + extra + "</nfse>";
  }

  // Every file saved under the test folder: its name and its content.
  std::string ArquivosGravados() const {
    std::string tudo;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
      if (e.is_regular_file()) tudo += e.path().string() + "\n" + fiscal::testkit::ReadFile(e.path().string()) + "\n";
    return tudo;
  }
};

// ------------------------------------------------------------------------------ the document

TEST_F(IPMProprioTest, GoldenDocumentOfEachVersion) {
  struct Caso {
    std::string versao, params;
    bool producao;
    std::string arquivo;
  } casos[] = {
      {"1.00", "GerarTag:codigo_atividade", true, "ipm-1.00.xml"},  // 1.00 never writes the activity code
      {"1.01", "GerarTag:codigo_atividade", false, "ipm-1.01.xml"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.arquivo);
    nfse.NotasFiscais().Clear();
    Servir(c.versao, c.params, c.producao);
    auto& nota = NotaCompleta();
    EXPECT_EQ(nota.GerarXML(), Golden(c.arquivo));
  }
}

TEST_F(IPMProprioTest, WriterVariants) {
  struct Caso {
    const char* nome;
    std::string versao, params;
    void (*mudar)(TNFSe&);
    std::vector<std::pair<std::string, std::string>> grupos;  // group tag -> its content, or "(absent)"
  } casos[] = {
      {"RPS number 0", "1.00", "", [](TNFSe& n) { n.IdentificacaoRps.Numero = "0"; },
       {{"rps", "(absent)"}, {"identificador", "nfseh_0.A1"}}},
      {"RPS number not a number", "1.00", "", [](TNFSe& n) { n.IdentificacaoRps.Numero = "12a"; },
       {{"rps", "(absent)"}}},
      {"NaoGerarGrupoRps", "1.00", "NaoGerarGrupoRps:1", [](TNFSe&) {},
       {{"rps", "(absent)"}, {"identificador", "(absent)"}, {"nfse_teste", "1"}}},
      {"cancelled", "1.00", "",
       [](TNFSe& n) {
         n.SituacaoNfse = snCancelado;
         n.Numero = "77";
       },
       {{"numero", "77"}, {"situacao", "C"}, {"forma_pagamento", "(absent)"}}},
      {"substituted", "1.00", "", [](TNFSe& n) { n.SituacaoNfse = snSubstituido; },
       {{"numero", "(absent)"}, {"forma_pagamento", "(absent)"}}},
      {"amounts with a comma, zero INSS left out, zero IR written", "1.00", "",
       [](TNFSe& n) { n.Servico.Valores.ValorServicos = 1234.5; },
       {{"valor_total", "1234,50"}, {"valor_ir", "0,00"}, {"valor_inss", "(absent)"}}},
      {"foreign taker", "1.00", "",
       [](TNFSe& n) {
         n.Tomador.IdentificacaoTomador.DocEstrangeiro = "X123 ";
         n.Tomador.Endereco.UF = "EX";
         n.Tomador.Endereco.xPais = "Argentina";
       },
       {{"tipo", "E"}, {"identificador", "nfseh_1.A1"}, {"estado", "EX"}, {"pais", "Argentina"}, {"ie", "(absent)"}}},
      {"person with 14 digits", "1.00", "",
       [](TNFSe& n) {
         n.Tomador.IdentificacaoTomador.Tipo = tpPF;
         n.Tomador.IdentificacaoTomador.CpfCnpj = "12345678000195";
       },
       {{"tipo", "J"}}},
      {"person", "1.00", "", [](TNFSe&) {}, {{"tipo", "F"}, {"cpfcnpj", "11222333000181"}}},
      {"item without its own rate, withheld", "1.00", "",
       [](TNFSe& n) {
         auto& i = n.Servico.ItemServico.New();
         i.SituacaoTributaria = 3;
         i.ItemListaServico = "14.01";
       },
       {{"aliquota_item_lista_servico", "5,0000"}, {"valor_issrf", "0,00"}, {"codigo_atividade", "(absent)"}}},
      {"1.01 activity code asked for, empty", "1.01", "GerarTag:codigo_atividade",
       [](TNFSe& n) { n.Servico.ItemServico.New(); }, {{"codigo_atividade", ""}}},
      {"instalments without a count", "1.00", "",
       [](TNFSe& n) {
         n.CondicaoPagamento.Condicao = cpPIX;
         n.CondicaoPagamento.Parcelas.New().Valor = 10;
       },
       {{"tipo_pagamento", "8"}, {"parcelas", "(absent)"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    nfse.NotasFiscais().Clear();
    Servir(c.versao, c.params);
    auto& nota = NovaNota();
    c.mudar(nota.NFSe());
    const std::string xml = nota.GerarXML();
    for (const auto& [tag, conteudo] : c.grupos) EXPECT_EQ(Grupo(xml, tag), conteudo) << tag << " in " << xml;
  }
}

// ------------------------------------------------------------------------------ reading

TEST_F(IPMProprioTest, ReturnedDocumentRead) {
  Servir("1.00");
  const std::string xml =
      "<retorno><nfse><rps><nro_recibo_provisorio>15</nro_recibo_provisorio><serie_recibo_provisorio>A"
      "</serie_recibo_provisorio><data_emissao_recibo_provisorio>13/05/2024</data_emissao_recibo_provisorio>"
      "<hora_emissao_recibo_provisorio>12:30:15</hora_emissao_recibo_provisorio></rps><nf><numero_nfse>901"
      "</numero_nfse><serie_nfse>1</serie_nfse><data_nfse>14/05/2024</data_nfse><hora_nfse>08:00:00</hora_nfse>"
      "<codigo_autenticidade></codigo_autenticidade><cod_verificador_autenticidade>CV901"
      "</cod_verificador_autenticidade><link_nfse>https://nfse.example/n?a=1&amp;amp;b=2</link_nfse>"
      "<situacao_codigo_nfse>2</situacao_codigo_nfse><valor_total>1.250,50</valor_total><valor_ir>10,00</valor_ir>"
      "<valor_pis>5,00</valor_pis><valor_desconto>50,00</valor_desconto><observacao>Linha 1;Linha 2</observacao>"
      "</nf><itens><lista><tributa_municipio_prestador>S</tributa_municipio_prestador>"
      "<codigo_local_prestacao_servico>8105</codigo_local_prestacao_servico><codigo_item_lista_servico>701"
      "</codigo_item_lista_servico><descritivo>a;b</descritivo><aliquota_item_lista_servico>2,0000"
      "</aliquota_item_lista_servico><situacao_tributaria>3</situacao_tributaria><valor_tributavel>1000,00"
      "</valor_tributavel><valor_issrf>20,00</valor_issrf></lista></itens><prestador><cpfcnpj>1222333000181"
      "</cpfcnpj><cidade>7107</cidade></prestador><tomador><tipo>J</tipo><cpfcnpj>987</cpfcnpj>"
      "<nome_razao_social>Cliente &amp; Cia</nome_razao_social><cidade>7107</cidade><ddd_fone_comercial>11"
      "</ddd_fone_comercial><fone_comercial>33334444</fone_comercial></tomador><forma_pagamento>"
      "<tipo_pagamento>8</tipo_pagamento></forma_pagamento></nfse><codigo_html><html><p>Nota<br></p></html>"
      "</codigo_html></retorno>";
  ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(xml, false));
  const TNFSe& n = nfse.NotasFiscais()[0].NFSe();
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(n.DataEmissaoRps, fiscal::EncodeDateTime(2024, 5, 13, 12, 30, 15));
  EXPECT_EQ(n.Numero, "901");
  EXPECT_EQ(n.SeriePrestacao, "1");
  EXPECT_EQ(n.DataEmissao, fiscal::EncodeDateTime(2024, 5, 14, 8, 0, 0));
  EXPECT_EQ(n.CodigoVerificacao, "CV901");
  EXPECT_EQ(n.Link, "https://nfse.example/n?a=1&b=2");
  EXPECT_EQ(n.SituacaoNfse, snCancelado);
  EXPECT_EQ(n.OutrasInformacoes, "Linha 1\r\nLinha 2");
  const auto& v = n.Servico.Valores;
  EXPECT_DOUBLE_EQ(v.ValorServicos, 1250.5);
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 15);
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 1250.5 - 15 - 50 - 20);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 1200.5);
  EXPECT_DOUBLE_EQ(v.ValorIss, 20);
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  const auto& i = n.Servico.ItemServico[0];
  EXPECT_EQ(i.TribMunPrestador, snSim);
  EXPECT_EQ(i.CodMunPrestacao, "4205407");
  EXPECT_EQ(i.ItemListaServico, "0701");
  EXPECT_EQ(i.Descricao, "a\r\nb");
  EXPECT_DOUBLE_EQ(i.ValorISSRetido, 20);
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "01222333000181");
  EXPECT_EQ(n.Prestador.Endereco.CodigoMunicipio, "3550308");
  EXPECT_EQ(n.Prestador.Endereco.xMunicipio, "Sao Paulo");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "00000000000987");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, tpPJdoMunicipio);
  EXPECT_EQ(n.Tomador.RazaoSocial, "Cliente & Cia");
  EXPECT_EQ(n.Tomador.Contato.Telefone, "1133334444");
  EXPECT_EQ(n.CondicaoPagamento.Condicao, cpPIX);
}

// A municipality code the table lacks, or none, leaves the municipality empty; the rest is read.
TEST_F(IPMProprioTest, UnknownOrEmptyTomCodeGivesNoMunicipality) {
  Servir("1.00");
  struct Caso {
    const char* cidade;
    const char* tipo;
    std::string documento;
    TTipoPessoa pessoa;
  } casos[] = {
      {"", "F", "00000000987", tpPF},
      {"9999", "J", "00000000000987", tpPJforaMunicipio},
      {"ABC", "2", "00000000000987", tpPJforaMunicipio},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cidade);
    nfse.NotasFiscais().Clear();
    const std::string xml = std::string("<nfse><itens><lista><codigo_local_prestacao_servico>") + c.cidade +
                            "</codigo_local_prestacao_servico></lista></itens><nf><numero_nfse>5</numero_nfse></nf>"
                            "<prestador><cidade>7107</cidade></prestador><tomador><tipo>" + c.tipo +
                            "</tipo><cpfcnpj>987</cpfcnpj><cidade>" + c.cidade + "</cidade><email>a@b.c</email>"
                            "</tomador></nfse>";
    ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(xml, false));
    const TNFSe& n = nfse.NotasFiscais()[0].NFSe();
    EXPECT_EQ(n.Tomador.Endereco.CodigoMunicipio, "");
    EXPECT_EQ(n.Tomador.Endereco.xMunicipio, "");
    EXPECT_EQ(n.Servico.ItemServico[0].CodMunPrestacao, "");
    // Codes the item does not carry stay empty rather than turning into zeros.
    EXPECT_EQ(n.Servico.ItemServico[0].ItemListaServico, "");
    EXPECT_EQ(n.Servico.ItemServico[0].CodigoCnae, "");
    EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, c.documento);
    EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, c.pessoa);
    EXPECT_EQ(n.Tomador.Contato.Email, "a@b.c");
    EXPECT_EQ(n.Numero, "5");
  }
}

// ------------------------------------------------------------------------------ requests and replies

TEST_F(IPMProprioTest, QuerySuffixOfTheAddress) {
  struct Caso {
    std::string params;
    std::string consultaDoEndereco;  // the query the configured address already has
    std::string emissao, lote;       // the query sent
  } casos[] = {
      {"", "", "eletron=1", "formato_saida=2"},
      {"ParametroExtra:eletron=1", "", "eletron=1", "eletron=1"},
      {"ParametroExtra:nenhum", "", "", ""},
      {"", "pg=rest&service=X", "pg=rest&service=X", "pg=rest&service=X"},
      // Addresses published with the emission's suffix.
      {"", "eletron=1", "eletron=1", "eletron=1&formato_saida=2"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.params + " ?" + c.consultaDoEndereco);
    server.ClearRequests();
    nfse.NotasFiscais().Clear();
    Servir("1.00", c.params);
    if (!c.consultaDoEndereco.empty()) {
      auto& hom = Provedor().ConfigWebServices().Homologacao;
      hom.GerarNFSe = server.BaseUrl() + "/GerarNFSe?" + c.consultaDoEndereco;
      hom.ConsultarLote = server.BaseUrl() + "/ConsultarLote?" + c.consultaDoEndereco;
    }
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
    nfse.ConsultarLoteRps("CV901");
    const auto pedidos = Pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[0].Path, "/GerarNFSe");
    EXPECT_EQ(pedidos[0].Consulta, c.emissao);
    EXPECT_EQ(pedidos[1].Path, "/ConsultarLote");
    EXPECT_EQ(pedidos[1].Consulta, c.lote);
    EXPECT_EQ(nfse.WebService().ConsultaLoteRps.ArquivoEnvio,
              "<nfse><pesquisa><codigo_autenticidade>CV901</codigo_autenticidade></pesquisa></nfse>");
  }
}

TEST_F(IPMProprioTest, ReplyMessagesInEachForm) {
  Servir("1.00");
  const auto& E = nfse.WebService().Emite;
  struct Caso {
    fiscal::testkit::CannedReply resposta;
    std::vector<std::string> erros, alertas;  // "code|text"
  } casos[] = {
      // A bare "Ok" names no NFS-e: it confirms nothing.
      {Resposta("{\"retorno\":{\"code\":\"1\",\"msg\":\"Ok\"}}", 200, "application/json"),
       {"X214|O retorno não informa o número da NFS-e: a nota não foi emitida."}, {"00001|Ok"}},
      {Resposta("{\"retorno\":{\"code\":\"2\",\"msg\":\"Falha & erro\"}}", 200, "application/json"),
       {"00002|Falha & erro"}, {}},
      {Resposta("{\"outro\":{\"code\":\"2\",\"msg\":\"x\"}}", 200, "application/json"),
       {"X201|WebService retornou um XML vazio."}, {}},
      {Xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<retorno>\n  <mensagem><codigo>00045 - Tomador inválido"
           "</codigo></mensagem>\n  <mensagem><codigo>00001 - Sucesso</codigo></mensagem>\n</retorno>"),
       {"00045|Tomador inválido"}, {"00001|Sucesso"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.resposta.body);
    server.SetDefaultReply(c.resposta);
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
    std::vector<std::string> erros, alertas;
    for (const auto& e : E.Erros) erros.push_back(e.Codigo + "|" + e.Descricao);
    for (const auto& a : E.Alertas) alertas.push_back(a.Codigo + "|" + a.Descricao);
    EXPECT_EQ(erros, c.erros);
    EXPECT_EQ(alertas, c.alertas);
    EXPECT_EQ(E.Sucesso, c.erros.empty());
  }
}

// Each returned NFS-e goes to the invoice of its RPS (one the list lacks is added); the document's
// items replace those of the invoice issued, and the page after "<codigo_html>" is kept apart.
TEST_F(IPMProprioTest, EmissionReplyAttachesEachNfseByItsRps) {
  Servir("1.01");
  const std::string item = "<itens><lista><codigo_item_lista_servico>1401</codigo_item_lista_servico>"
                           "<descritivo>Conserto</descritivo></lista></itens>";
  server.SetDefaultReply(Xml("<retorno>" + NfseRetornada("901", "1", item) + NfseRetornada("902", "2") +
                             "<codigo_html><html><b>NFS-e 901</b><br></html></codigo_html></retorno>"));
  auto& nota = NovaNota();
  nota.NFSe().Servico.ItemServico.New().Descricao = "Conserto";
  nota.NFSe().InformacoesComplementares = "Garantia de 90 dias";
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
  EXPECT_TRUE(E.Sucesso);
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  // The returned document completes the issued invoice: what it does not carry is kept.
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().InformacoesComplementares, "Garantia de 90 dias");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Servico.ItemServico.Count(), 1);
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().Numero, "902");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().IdentificacaoRps.Numero, "2");
  EXPECT_EQ(E.Resumos.Count(), 2);
  EXPECT_NE(E.HtmlRetorno.find("NFS-e 901"), std::string::npos);
}

// The flat reply form: number, verification code and link at the top of "retorno", no document. The
// invoice sent is numbered and confirmed from those fields and keeps the reply as its document.
TEST_F(IPMProprioTest, FlatEmissionReplyNumbersAndConfirmsTheInvoiceSent) {
  Servir("1.00");
  const std::string plano =
      "<retorno><mensagem><codigo>00001 - Sucesso</codigo></mensagem><numero_nfse>901</numero_nfse><serie_nfse>1"
      "</serie_nfse><data_nfse>13/05/2024</data_nfse><hora_nfse>12:31:00</hora_nfse><cod_verificador_autenticidade>"
      "CV901</cod_verificador_autenticidade><link_nfse>https://nfse.example/n?a=1&amp;b=2</link_nfse></retorno>";
  server.SetDefaultReply(Xml(plano));
  auto& nota = NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
  EXPECT_TRUE(E.Sucesso);
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = nota.NFSe();
  EXPECT_EQ(n.Numero, "901");
  EXPECT_EQ(n.SeriePrestacao, "1");
  EXPECT_EQ(n.CodigoVerificacao, "CV901");
  EXPECT_EQ(n.Link, "https://nfse.example/n?a=1&b=2");
  EXPECT_EQ(n.DataEmissao, fiscal::EncodeDateTime(2024, 5, 13, 12, 31, 0));
  EXPECT_TRUE(nota.Confirmada);
  EXPECT_NE(nota.XmlNfse().find("<numero_nfse>901</numero_nfse>"), std::string::npos);

  // An error reply numbers nothing.
  server.SetDefaultReply(Xml("<retorno><mensagem><codigo>00045 - Tomador inválido</codigo></mensagem></retorno>"));
  nfse.NotasFiscais().Clear();
  auto& recusada = NovaNota();
  nfse.Emitir("43", meAutomatico, false);
  EXPECT_FALSE(E.Sucesso);
  EXPECT_EQ(recusada.NFSe().Numero, "");
  EXPECT_FALSE(recusada.Confirmada);
}

// The queries by period, range or services carry no message of their own: the form goes with an empty
// file part, and the reply is read as any other.
TEST_F(IPMProprioTest, QueriesWithoutAMessageSendAnEmptyFilePart) {
  for (const std::string versao : {"1.00", "1.01"}) {
    SCOPED_TRACE(versao);
    Servir(versao);
    const auto& C = nfse.WebService().ConsultaNFSe;
    const std::vector<std::function<void()>> consultas = {
        [&] { nfse.ConsultarNFSePorPeriodo(fiscal::EncodeDate(2024, 5, 1), fiscal::EncodeDate(2024, 5, 31)); },
        [&] { nfse.ConsultarNFSePorFaixa("1", "9"); },
        [&] { nfse.ConsultarNFSeServicoPrestadoPorNumero("901"); },
    };
    for (const auto& consultar : consultas) {
      server.ClearRequests();
      server.SetDefaultReply(Xml("<retorno><mensagem><codigo>00002 - Nenhuma nota encontrada</codigo></mensagem></retorno>"));
      consultar();
      ASSERT_EQ(server.Requests().size(), 1u);
      const auto p = Pedidos().back();
      ASSERT_TRUE(p.FormaValida);
      ASSERT_FALSE(p.Partes.empty());
      EXPECT_EQ(p.Partes.back().Conteudo, "");
      EXPECT_EQ(p.Consulta, "formato_saida=2");
      EXPECT_EQ(Codigos(C.Erros), std::vector<std::string>{"00002"});
      EXPECT_FALSE(C.Sucesso);
    }
  }
}

TEST_F(IPMProprioTest, QueryByNumberNamesTheSeriesByVersion) {
  for (const std::string versao : {"1.00", "1.01"}) {
    SCOPED_TRACE(versao);
    Servir(versao);
    TInfConsultaNFSe inf;
    inf.tpConsulta = tcPorNumero;
    inf.NumeroIniNFSe = "901";
    inf.SerieNFSe = "1";
    nfse.ConsultarNFSeGenerico(inf);
    const auto& C = nfse.WebService().ConsultaNFSe;
    ASSERT_EQ(C.Erros.Count(), 1);
    EXPECT_EQ(C.Erros[0].Codigo, "X121");
    inf.CadEconomico = "12.345";
    server.SetDefaultReply(Xml("<nfse>" + Grupo(NfseRetornada("901", "1"), "nfse") + "</nfse>"));
    nfse.ConsultarNFSeGenerico(inf);
    const std::string serie = versao == "1.01" ? "serie_nfse" : "serie";
    EXPECT_EQ(C.ArquivoEnvio, "<nfse><pesquisa><numero>901</numero><" + serie + ">1</" + serie +
                                  "><cadastro>12345</cadastro></pesquisa></nfse>");
    EXPECT_EQ(C.NumeroNota, "901");
    EXPECT_EQ(C.CodigoVerificacao, "CV901");
  }
}

TEST_F(IPMProprioTest, CancellationForms) {
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.SerieNFSe = "A1";
  canc.MotCancelamento = "Valor <errado> & duplicado";
  canc.NumeroNFSeSubst = "902";
  canc.SerieNFSeSubst = "A1";
  const auto& C = nfse.WebService().CancelaNFSe;

  // The request form: the series always in "serie", the substitute when there is one.
  Servir("1.00", "SolicitarCancelamento:1");
  nfse.CancelarNFSe(canc);
  EXPECT_EQ(C.ArquivoEnvio,
            "<solicitacao_cancelamento><prestador><cpfcnpj>11222333000181</cpfcnpj><cidade>7107</cidade></prestador>"
            "<documentos><nfse><numero>901</numero><serie>A1</serie><observacao>Valor &lt;errado&gt; &amp; duplicado"
            "</observacao><substituta><numero>902</numero><serie>A1</serie></substituta></nfse></documentos>"
            "</solicitacao_cancelamento>");

  // Signed: the root carries Id="nota" and the signature checks out; the reply's NFS-e inside
  // "documentos" is attached.
  Servir("1.01", "Assinar:AssCancelarNfse");
  server.SetDefaultReply(Xml("<retorno><documentos><mensagem><codigo>00001 - Cancelada</codigo></mensagem>" +
                             NfseRetornada("901", "1") + "</documentos></retorno>"));
  nfse.NotasFiscais().Clear();
  auto& nota = NovaNota();
  nfse.CancelarNFSe(canc);
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
  ASSERT_EQ(C.ArquivoEnvio.rfind("<nfse Id=\"nota\"><nf><numero>901</numero><serie_nfse>A1</serie_nfse>", 0), 0u)
      << C.ArquivoEnvio;
  EXPECT_EQ(ConferirAssinaturas(C.ArquivoEnvio), "");
  EXPECT_TRUE(C.Sucesso);
  // The platform's success code is the cancellation's message, no alert beside it.
  EXPECT_EQ(C.Alertas.Count(), 0);
  EXPECT_EQ(C.RetCancelamento->MsgCanc, "Cancelada");
  EXPECT_EQ(nota.NFSe().Numero, "901");

  // The required fields.
  canc.MotCancelamento.clear();
  nfse.CancelarNFSe(canc);
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X110");
}

// 1.00 puts the credentials in form fields, 1.01 in an HTTP Basic header; neither reaches a saved file.
TEST_F(IPMProprioTest, CredentialsNeverSavedInClear) {
  const std::string basico = "Basic " + fiscal::EncodeBase64(pk::codepage::utf8ToCp1252(std::string(kUsuario) + ":" + kSenha));
  for (const std::string versao : {"1.00", "1.01"}) {
    SCOPED_TRACE(versao);
    server.ClearRequests();
    nfse.NotasFiscais().Clear();
    Servir(versao);
    nfse.Configuracoes().Geral().Salvar = true;
    nfse.Configuracoes().WebServices().Salvar = true;
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
    ASSERT_EQ(server.Requests().size(), 1u);
    const auto pedido = Desmontar(server.Requests()[0]);
    const bool v101 = versao == "1.01";
    EXPECT_EQ(pedido.Corpo.find(kSenha) != std::string::npos, !v101);
    EXPECT_EQ(server.Requests()[0].Header("Authorization"), v101 ? basico : "");
    const std::string gravados = ArquivosGravados();
    EXPECT_NE(gravados.find("-ger-nfse"), std::string::npos);  // the request was saved
    EXPECT_EQ(gravados.find(kSenha), std::string::npos);
    EXPECT_EQ(gravados.find(basico.substr(6)), std::string::npos);
  }
  // No user: nothing sent.
  server.ClearRequests();
  nfse.Configuracoes().Geral().Emitente.WSUser = " ";
  Servir("1.00");
  nfse.NotasFiscais().Clear();
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_NE(E.Erros[0].Descricao.find("Configuracoes.Geral.Emitente.WSUser seja informada."), std::string::npos);
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
