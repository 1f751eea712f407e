// Prescon: the invoice JSON (its derived members), both documents read back, the batch of several
// invoices and the numbering it needs, the reply texts and their codes, the next number, the token,
// and the checks that stop a request before it is sent.
#include <gtest/gtest.h>

#include <functional>

#include "fiscal/datetime.h"
#include "fiscal/json.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class PresconTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("Prescon", "1.00");
    ASSERT_TRUE(nfse.Provider());
  }
  // The RPC reply: result elements in the Body.
  static fiscal::testkit::CannedReply Retorno(const std::string& operacao, const std::vector<std::string>& textos) {
    std::string corpo;
    for (const auto& t : textos)
      corpo += "<ns1:" + operacao + "Response xmlns:ns1=\"urn:Servidor\"><retorno xsi:type=\"xsd:string\">" + t +
               "</retorno></ns1:" + operacao + "Response>";
    return Resposta("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body>" + corpo +
                    "</SOAP-ENV:Body></SOAP-ENV:Envelope>");
  }
  // The JSON object of an invoice as the writer makes it.
  fiscal::TFiscalJSONObject Json(TNotaFiscal& nota) {
    nota.GerarXML();
    const auto a = fiscal::TFiscalJSONArray::Parse(nota.XmlRps);
    EXPECT_EQ(a.Count(), 1);
    return a.ItemAsJSONObject(0);
  }
  TNotaFiscal& Numerada(const std::string& numero = "901") {
    TNotaFixture f;
    f.NumeroNFSe = numero;
    return NovaNota(f);
  }
};

TEST_F(PresconTest, TheInvoiceJsonHasEveryMemberInOrder) {
  auto& nota = Numerada();
  const auto o = Json(nota);
  std::vector<std::string> nomes;
  for (const auto& [nome, valor] : o.raw().items()) nomes.push_back(nome);
  const std::vector<std::string> esperados = {
      "im", "NumeroNota", "DataEmissao", "NomeTomador", "tipoDocTomador", "documentoTomador",
      "InscricaoEstadualTomador", "logradouroTomador", "numeroTomador", "complementoTomador", "bairroTomador",
      "cidadeTomador", "ufTomador", "PAISTomador", "emailTomador", "logradouroServico", "CEPTomador",
      "numeroServico", "complementoServico", "bairroServico", "cidadeServico", "ufServico", "issRetido",
      "devidoNoLocal", "observacao", "INSS", "IRPJ", "CSLL", "COFINS", "PISPASEP", "CEPServico", "PAISServico",
      "descricao", "atividade", "valor", "aliquota", "deducaoMaterial", "descontoCondicional",
      "descontoIncondicional", "valorDeducao", "baseCalculo", "valorIss", "valorTotalNota", "tipoEnquadramento",
      "tipoIss", "hashMd5"};
  EXPECT_EQ(nomes, esperados);
  EXPECT_EQ(o.AsString("NumeroNota"), "901");
  EXPECT_EQ(o.AsString("DataEmissao"), "2024-05-13");
  // Texts go as they are, the JSON escaping them; numbers as numbers, the country as an integer.
  EXPECT_EQ(o.AsString("descricao"), "Conserto de notebook & troca de tela\r\nGarantia <90 dias>");
  EXPECT_TRUE(o.raw()["valor"].is_number_float());
  EXPECT_DOUBLE_EQ(o.AsFloat("valor"), 1250.50);
  EXPECT_TRUE(o.raw()["PAISServico"].is_number_integer());
  EXPECT_EQ(o.AsString("atividade"), "1401");
  EXPECT_EQ(o.AsString("tipoIss"), "F");
  EXPECT_EQ(o.AsString("hashMd5"), "");
  EXPECT_EQ(nota.XmlRps.find('\n'), nota.XmlRps.size() - 1);  // one line
  EXPECT_EQ(nota.XmlRps.find("<?xml"), std::string::npos);
}

TEST_F(PresconTest, DerivedMembers) {
  struct Caso {
    const char* nome;
    TTipoPessoa tipo;
    TnfseSituacaoTributaria retido;
    TnfseResponsavelRetencao responsavel;
    std::string municipioTomador;
    TnfseSimNao simples, mei;
    std::string item;
    const char *tipoDoc, *issRetido, *devido, *enquadramento, *atividade;
  } casos[] = {
      {"company of the town, not withheld", tpPJdoMunicipio, stNormal, rtTomador, "3550308", snNao, snNao, "01.07",
       "J", "0", "0", "", "107"},
      {"person, withheld by the taker elsewhere", tpPF, stRetencao, rtTomador, "3304557", snSim, snNao, "14.01", "F",
       "1", "0", "N", "1401"},
      {"withheld by the taker in the town", tpPJforaPais, stRetencao, rtTomador, "3550308", snNao, snSim, "14.01",
       "E", "1", "1", "E", "1401"},
      {"withheld by the provider elsewhere", tpPFNaoIdentificada, stRetencao, rtPrestador, "3304557", snSim, snSim,
       "14.01", "J", "1", "1", "N", "1401"},
      {"company of another town", tpPJforaMunicipio, stNormal, rtTomador, "3304557", snNao, snNao, "14.01", "J", "0",
       "0", "", "1401"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    nfse.NotasFiscais().Clear();
    auto& nota = Numerada();
    TNFSe& n = nota.NFSe();
    n.Tomador.IdentificacaoTomador.Tipo = c.tipo;
    n.Servico.Valores.IssRetido = c.retido;
    n.Servico.ResponsavelRetencao = c.responsavel;
    n.Tomador.Endereco.CodigoMunicipio = c.municipioTomador;
    n.Prestador.Endereco.CodigoMunicipio = "3550308";
    n.OptanteSimplesNacional = c.simples;
    n.OptanteMEISimei = c.mei;
    n.Servico.ItemListaServico = c.item;
    const auto o = Json(nota);
    EXPECT_EQ(o.AsString("tipoDocTomador"), c.tipoDoc);
    EXPECT_EQ(o.AsString("issRetido"), c.issRetido);
    EXPECT_EQ(o.AsString("devidoNoLocal"), c.devido);
    EXPECT_EQ(o.AsString("tipoEnquadramento"), c.enquadramento);
    EXPECT_EQ(o.AsString("atividade"), c.atividade);
  }
}

TEST_F(PresconTest, MaterialDeductionAndZeroDate) {
  auto& nota = Numerada();
  TNFSe& n = nota.NFSe();
  auto& outra = n.Servico.Deducao.New();
  outra.TipoDeducao = tdSubEmpreitada;
  outra.ValorDeduzir = 5;
  for (double v : {30.0, 40.0}) {
    auto& d = n.Servico.Deducao.New();
    d.TipoDeducao = tdMateriais;
    d.ValorDeduzir = v;
  }
  n.DeducaoMateriais = snSim;
  n.DataEmissao = 0;
  auto o = Json(nota);
  EXPECT_DOUBLE_EQ(o.AsFloat("deducaoMaterial"), 30);
  EXPECT_EQ(o.AsString("DataEmissao"), "");
  n.DeducaoMateriais = snNao;
  o = Json(nota);
  EXPECT_DOUBLE_EQ(o.AsFloat("deducaoMaterial"), 0);
}

TEST_F(PresconTest, BothDocumentsReadBack) {
  // Our RPS: the JSON we send reads back into an equal invoice (what the document carries).
  auto& nota = Numerada();
  TNFSe& n = nota.NFSe();
  n.Tomador.IdentificacaoTomador.Tipo = tpPF;
  n.Tomador.IdentificacaoTomador.InscricaoEstadual = "ISENTO";
  n.Tomador.Endereco.Complemento = "Sala 2";
  n.Tomador.Endereco.xMunicipio = "São Paulo";
  n.Tomador.Endereco.xPais = "Brasil";
  n.ConstrucaoCivil.Endereco.Endereco = "Av. Paulista";
  n.ConstrucaoCivil.Endereco.CodigoPais = 1058;
  n.OutrasInformacoes = "Pedido 77";
  n.Servico.Valores.ValorPis = 8.12;
  n.Servico.Valores.DescontoIncondicionado = 10;
  n.Servico.Valores.IssRetido = stRetencao;
  n.OptanteSimplesNacional = snSim;
  auto& d = n.Servico.Deducao.New();
  d.TipoDeducao = tdMateriais;
  d.ValorDeduzir = 100;
  n.DeducaoMateriais = snSim;
  nota.GerarXML();
  TNFSe lida;
  TtpXML tipo;
  std::string tratado;
  ASSERT_TRUE(Provedor().LerXML(nota.XmlRps, lida, tipo, tratado));
  EXPECT_EQ(tipo, txmlRPS);
  EXPECT_EQ(lida.Numero, "901");
  EXPECT_EQ(lida.DataEmissao, fiscal::EncodeDate(2024, 5, 13));
  EXPECT_EQ(lida.Prestador.IdentificacaoPrestador.InscricaoMunicipal, kInscMun);
  EXPECT_EQ(lida.Tomador.RazaoSocial, n.Tomador.RazaoSocial);
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.Tipo, tpPF);
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.CpfCnpj, n.Tomador.IdentificacaoTomador.CpfCnpj);
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.InscricaoEstadual, "ISENTO");
  EXPECT_EQ(lida.Tomador.Endereco.Endereco, "Rua das Flores");
  EXPECT_EQ(lida.Tomador.Endereco.Complemento, "Sala 2");
  EXPECT_EQ(lida.Tomador.Endereco.xMunicipio, "São Paulo");
  EXPECT_EQ(lida.Tomador.Endereco.xPais, "Brasil");
  EXPECT_EQ(lida.Tomador.Endereco.CEP, "01001000");
  EXPECT_EQ(lida.Tomador.Contato.Email, "jose@example.com");
  EXPECT_EQ(lida.ConstrucaoCivil.Endereco.Endereco, "Av. Paulista");
  EXPECT_EQ(lida.ConstrucaoCivil.Endereco.CodigoPais, 1058);
  EXPECT_EQ(lida.OutrasInformacoes, "Pedido 77");
  EXPECT_EQ(lida.Servico.Discriminacao, n.Servico.Discriminacao);
  EXPECT_EQ(lida.Servico.ItemListaServico, "14.01");
  EXPECT_EQ(lida.Servico.Valores.IssRetido, stRetencao);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorServicos, 1250.50);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.Aliquota, 5);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorIss, 62.53);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorPis, 8.12);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.DescontoIncondicionado, 10);
  EXPECT_EQ(lida.OptanteSimplesNacional, snSim);
  EXPECT_EQ(lida.DeducaoMateriais, snSim);
  ASSERT_EQ(lida.Servico.Deducao.Count(), 1);
  EXPECT_DOUBLE_EQ(lida.Servico.Deducao[0].ValorDeduzir, 100);

  // The platform's page: the header under either of its names, the rate with "%" or a comma, the
  // line-break text ";" restored, the withheld flag missing (withheld), the material deduction.
  const std::string pagina =
      "<nota><NfeCabecario><numeroNota>77</numeroNota><dataEmissao>04/05/2023</dataEmissao>"
      "<codigoAutenticacao>AB12</codigoAutenticacao><notacancelada>1</notacancelada></NfeCabecario>"
      "<DadosPrestador><razaoSocial>Oficina &amp; Cia</razaoSocial><documento>11222333000181</documento>"
      "<im>123</im><endereco>Rua A</endereco><numero>5</numero><municipio>Campinas</municipio><uf>SP</uf>"
      "<tel>1933334444</tel></DadosPrestador>"
      "<DadosTomador><razaoSocial>Cliente</razaoSocial><documento>12345678909</documento><ie>ISENTO</ie>"
      "<logradouro>Rua B</logradouro><cidade>Jundiaí</cidade><email>c@example.com</email></DadosTomador>"
      "<DetalhesServico><codigo>14.01</codigo><descricao>linha1;LINHA2</descricao><valorServico>100.00"
      "</valorServico><aliquota>2,5</aliquota><inss>1.00</inss><ir>2.00</ir><csll>3.00</csll><cofins>4.00</cofins>"
      "<pispasep>5.00</pispasep><obs>a;b</obs></DetalhesServico>"
      "<Totais><BaseCalculo>90.00</BaseCalculo><valorIss>2.25</valorIss><valorLiquidoNota>85.00</valorLiquidoNota>"
      "<deducaoMaterial>10.00</deducaoMaterial></Totais></nota>";
  TNFSe m;
  ASSERT_TRUE(Provedor().LerXML(pagina, m, tipo, tratado));
  EXPECT_EQ(tipo, txmlNFSe);
  EXPECT_EQ(m.Numero, "77");
  EXPECT_EQ(m.DataEmissao, fiscal::EncodeDate(2023, 5, 4));
  EXPECT_EQ(m.Competencia, m.DataEmissao);
  EXPECT_EQ(m.CodigoVerificacao, "AB12");
  EXPECT_EQ(m.SituacaoNfse, snCancelado);
  EXPECT_EQ(m.Prestador.RazaoSocial, "Oficina & Cia");
  EXPECT_EQ(m.Prestador.NomeFantasia, "Oficina & Cia");
  EXPECT_EQ(m.Prestador.Endereco.xMunicipio, "Campinas");
  EXPECT_EQ(m.Prestador.Contato.Telefone, "1933334444");
  EXPECT_EQ(m.Tomador.Endereco.xMunicipio, "Jundiaí");
  EXPECT_EQ(m.Tomador.IdentificacaoTomador.InscricaoEstadual, "ISENTO");
  EXPECT_EQ(m.Servico.Discriminacao, "linha1\r\nLINHA2");
  EXPECT_EQ(m.OutrasInformacoes, "a\r\nb");
  EXPECT_DOUBLE_EQ(m.Servico.Valores.Aliquota, 2.5);
  EXPECT_EQ(m.Servico.Valores.IssRetido, stRetencao);
  EXPECT_DOUBLE_EQ(m.Servico.Valores.RetencoesFederais, 15);
  EXPECT_DOUBLE_EQ(m.Servico.Valores.ValorLiquidoNfse, 85);
  ASSERT_EQ(m.Servico.Deducao.Count(), 1);
  EXPECT_EQ(m.Servico.Deducao[0].TipoDeducao, tdMateriais);
  // The provider's address is not taken for the place of service.
  EXPECT_EQ(m.ConstrucaoCivil.Endereco.Numero, "");

  // Rates as the platform writes them.
  for (const auto& [texto, valor] : std::vector<std::pair<std::string, double>>{
           {"5.00%", 5}, {"2.5%", 2.5}, {"2,5", 2.5}, {"abc", 0}, {"", 0}}) {
    std::string p = pagina;
    fiscal::ReplaceAll(p, "<aliquota>2,5</aliquota>", "<aliquota>" + texto + "</aliquota>");
    fiscal::ReplaceAll(p, "<deducaoMaterial>10.00</deducaoMaterial>", "");
    TNFSe r;
    ASSERT_TRUE(Provedor().LerXML(p, r, tipo, tratado));
    EXPECT_DOUBLE_EQ(r.Servico.Valores.Aliquota, valor) << texto;
    EXPECT_EQ(r.Servico.Deducao.Count(), 0);
  }
  // A document without the header is no invoice.
  TNFSe nada;
  EXPECT_FALSE(Provedor().LerXML("<setInvoiceResponse><retorno>S000</retorno></setInvoiceResponse>", nada, tipo, tratado));
}

TEST_F(PresconTest, TheBatchNeedsEveryInvoiceNumbered) {
  server.SetDefaultReply(Retorno("setInvoice", {"Sucesso! Nota: 901 cod.Autenticação: AB12CD gravada"}));
  auto& ws = nfse.WebService();
  Numerada("901");
  Numerada("902");
  nfse.Emitir("42", meAutomatico, false);
  ASSERT_EQ(ws.Emite.Erros.Count(), 0) << ws.Emite.Erros[0].Descricao;
  ASSERT_EQ(Pedidos().size(), 1u);
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(Pedidos().back().CorpoSoap);
  const std::string json = d.Root().FindAnyNs("strJsonInvoice").Content();
  // The two arrays one after the other.
  const size_t juncao = json.find("}][{");
  ASSERT_NE(juncao, std::string::npos) << json;
  EXPECT_EQ(fiscal::TFiscalJSONArray::Parse(json.substr(0, juncao + 2)).ItemAsJSONObject(0).AsString("NumeroNota"), "901");
  EXPECT_EQ(fiscal::TFiscalJSONArray::Parse(json.substr(juncao + 2)).ItemAsJSONObject(0).AsString("NumeroNota"), "902");
  EXPECT_EQ(d.Root().FindAnyNs("strToken").Content(), kChaveAutoriz);

  // The second invoice without its number: nothing is sent.
  nfse.NotasFiscais()[1].NFSe().Numero = "0";
  nfse.Emitir("42", meAutomatico, false);
  EXPECT_EQ(Codigos(ws.Emite.Erros), std::vector<std::string>{"X999"});
  EXPECT_EQ(ws.Emite.Erros[0].Descricao,
            "Número da NFSe não informado. Utilize o ConsultarNFSePorFaixa para receber o próximo número do provedor.");
  // Without the token: X125.
  nfse.NotasFiscais()[1].NFSe().Numero = "902";
  nfse.Configuracoes().Geral().Emitente.WSChaveAutoriz.clear();
  nfse.Emitir("42", meLoteSincrono, false);
  EXPECT_EQ(Codigos(ws.Emite.Erros), std::vector<std::string>{"X125"});
  EXPECT_EQ(Pedidos().size(), 1u);
}

// The issuer numbers its notes: before the emission the list's invoices take, in order, the numbers
// the platform gives next, whatever number they carried (an RPS number is none of the platform's);
// a refusal leaves them as they were, its message the emission's.
TEST_F(PresconTest, TheInvoicesTakeTheNumbersThePlatformGivesNext) {
  auto& ws = nfse.WebService();
  Numerada("1");
  Numerada("");
  server.SetDefaultReply(Retorno("getNextInvoice", {"901"}));
  ASSERT_TRUE(nfse.NumerarPelaPlataforma());
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().Numero, "902");
  ASSERT_EQ(Pedidos().size(), 1u);
  EXPECT_NE(Pedidos().back().CorpoSoap.find("<getNextInvoice "), std::string::npos);

  nfse.NotasFiscais()[0].NFSe().Numero = "1";
  server.SetDefaultReply(Retorno("getNextInvoice", {"L001"}));
  EXPECT_FALSE(nfse.NumerarPelaPlataforma());
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "1");
  EXPECT_EQ(Codigos(ws.Emite.Erros), std::vector<std::string>{"L001"});
  EXPECT_FALSE(ws.Emite.Sucesso);
}

TEST_F(PresconTest, EmissionRepliesAndTheirCodes) {
  auto& E = nfse.WebService().Emite;
  auto emitir = [&](fiscal::testkit::CannedReply r) {
    server.SetDefaultReply(std::move(r));
    nfse.NotasFiscais().Clear();
    Numerada();
    nfse.Emitir("42", meAutomatico, false);
  };
  // A bare success names no NFS-e: nothing is confirmed.
  emitir(Retorno("setInvoice", {"Sucesso"}));
  EXPECT_FALSE(E.Sucesso);
  EXPECT_EQ(Codigos(E.Erros), std::vector<std::string>{"X215"});
  emitir(Retorno("setInvoice", {"Sucesso! Nota: 15 cod.Autenticação: AB12CD gravada"}));
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(E.NumeroNota, "15");
  EXPECT_EQ(E.CodigoVerificacao, "AB12CD");
  // The text may end right after a value: it is still the value.
  emitir(Retorno("setInvoice", {"Sucesso cod.Autenticação: AB12CD Nota: 15"}));
  EXPECT_EQ(E.NumeroNota, "15");
  EXPECT_EQ(E.CodigoVerificacao, "AB12CD");

  struct Caso {
    std::string texto, descricao;
  } casos[] = {
      {"S002", "Campo NumeroNota não encontrado no arquivo JSON"},
      {"S025", "Campo observação não encontrado no arquivo JSON"},
      {"S024", ""},
      {"S037", "Campo deducaoMaterial não encontrado no arquivo JSON"},
      {"erro", "Ocorreu um erro no provedor, sem retorno do motivo. Entre em contato com o provedor."},
      {"DT123-Data", "Erro na sequência das Data onde 123 é o número da NF. Verificar com o responsável pela geração "
                     "do arquivo JSON se data de emissão está de forma sequencial."},
      {"NF7 - Nota", "Erro na sequência das Notas Fiscais onde 7 é o número da NF. Verificar com o responsável pela "
                     "geração do  arquivo JSON se a numeração das notas fiscais estão de forma sequencial."},
      {"L001", "Usuário ou senha inválidos. Verificar com o responsável do uso do sistema se os dados de usuário e "
               "senha estão corretos"},
      {"S000", "Erro na estrutura do JSON"},
      {"S045", "Consta numeração no arquivo enviado que já foi gravada no banco de dados. Verificar o arquivo "
               "enviado, se as numerações contidas no JSON enviado encontram-se gravadas no sistema"},
      {"S9999", "Erro no formato do arquivo enviado. Verificar se o JSON enviado está de acordo, com os campos "
                "definidos na documentação."},
      {"ATV", "Consta no arquivo enviado notas onde o código de atividade mencionada não pertence a empresa. "
              "Verificar as atividades que podem ser utilizadas no envio, no menu->Relatórios->Minhas Atividades, do "
              "sistema Web."},
      {"S038", ""},
      {"XYZ", ""},
  };
  for (const auto& c : casos) {
    emitir(Retorno("setInvoice", {c.texto}));
    ASSERT_EQ(E.Erros.Count(), 1) << c.texto;
    EXPECT_EQ(E.Erros[0].Codigo, c.texto);
    EXPECT_EQ(E.Erros[0].Descricao, c.descricao);
    EXPECT_EQ(E.Erros[0].Correcao, "");
    EXPECT_FALSE(E.Sucesso);
  }
  // Without its result element, or with its text empty or missing: X202, and no success.
  for (const std::string corpo : {"<ns1:outra xmlns:ns1=\"urn:x\"/>",
                                  "<ns1:setInvoiceResponse xmlns:ns1=\"urn:Servidor\"><retorno/></ns1:setInvoiceResponse>",
                                  "<ns1:setInvoiceResponse xmlns:ns1=\"urn:Servidor\"/>"}) {
    emitir(Resposta(Soap11(corpo)));
    EXPECT_EQ(Codigos(E.Erros), std::vector<std::string>{"X202"}) << corpo;
    EXPECT_FALSE(E.Sucesso) << corpo;
  }
}

TEST_F(PresconTest, NextNumberAndToken) {
  auto& ws = nfse.WebService();
  server.SetDefaultReply(Retorno("getNextInvoice", {"15"}));
  nfse.ConsultarNFSePorFaixa("1", "1");
  const auto& C = ws.ConsultaNFSe;
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
  EXPECT_TRUE(C.Sucesso);
  EXPECT_EQ(C.NumeroNota, "15");
  EXPECT_EQ(Pedidos().back().Path, "/ConsultarNFSePorFaixa");
  EXPECT_NE(Pedidos().back().CorpoSoap.find("<getNextInvoice soapenv:encodingStyle="), std::string::npos);
  server.SetDefaultReply(Retorno("getNextInvoice", {"0"}));
  nfse.ConsultarNFSePorFaixa("1", "1");
  EXPECT_EQ(Codigos(C.Erros), std::vector<std::string>{"0"});
  EXPECT_EQ(C.Erros[0].Descricao, "");
  EXPECT_FALSE(C.Sucesso);

  const std::string token(32, 'a');
  server.SetDefaultReply(Retorno("getToken", {token}));
  nfse.GerarToken();
  const auto& T = ws.GerarToken;
  ASSERT_EQ(T.Erros.Count(), 0) << T.Erros[0].Descricao;
  EXPECT_TRUE(T.Sucesso);
  EXPECT_EQ(T.Token, token);
  // The registration and the password go escaped, the password masked in the saved files.
  EXPECT_NE(Pedidos().back().CorpoSoap.find("<strSenha xsi:type=\"xsd:string\">" + fiscal::XmlEscape(kSenha) +
                                            "</strSenha>"),
            std::string::npos);
  const std::string comBranco = std::string(16, 'a') + " " + std::string(15, 'a');
  server.SetDefaultReply(Retorno("getToken", {comBranco}));
  nfse.GerarToken();
  EXPECT_EQ(Codigos(T.Erros), std::vector<std::string>{comBranco});
  EXPECT_FALSE(T.Sucesso);
  EXPECT_EQ(T.Token, "");

  const size_t enviados = Pedidos().size();
  nfse.Configuracoes().Geral().Emitente.WSSenha.clear();
  nfse.GerarToken();
  EXPECT_EQ(Codigos(T.Erros), std::vector<std::string>{"X120"});
  nfse.Configuracoes().Geral().Emitente.InscMun.clear();
  nfse.GerarToken();
  EXPECT_EQ(Codigos(T.Erros), std::vector<std::string>{"X129"});
  EXPECT_EQ(Pedidos().size(), enviados);
}

TEST_F(PresconTest, CancellationChecksAndItsReason) {
  auto& X = nfse.WebService().CancelaNFSe;
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.MotCancelamento = "Valor <errado> & \"outro\"";
  server.SetDefaultReply(Retorno("setCancelNfeOnly", {"Notas canceladas com sucesso"}));
  nfse.CancelarNFSe(canc);
  ASSERT_EQ(X.Erros.Count(), 0) << X.Erros[0].Descricao;
  EXPECT_TRUE(X.Sucesso);
  EXPECT_EQ(X.RetCancelamento->MsgCanc, "Notas canceladas com sucesso");
  // The reason travels inside JSON inside XML: both escapings, and it reads back whole.
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(Pedidos().back().CorpoSoap);
  const auto a = fiscal::TFiscalJSONArray::Parse(d.Root().FindAnyNs("strJsonCancelInvoice").Content());
  EXPECT_EQ(a.ItemAsJSONObject(0).AsString("motivoCancelamento"), "Valor <errado> & \"outro\"");
  // A reply without its result element, or with an empty text.
  for (auto r : {Resposta(Soap11("<x/>")), Retorno("setCancelNfeOnly", {""})}) {
    server.SetDefaultReply(r);
    nfse.CancelarNFSe(canc);
    EXPECT_EQ(Codigos(X.Erros), std::vector<std::string>{"X209"});
    EXPECT_FALSE(X.Sucesso);
  }

  const size_t enviados = Pedidos().size();
  struct Caso {
    std::function<void(TInfCancelamento&)> mudar;
    const char* codigo;
  } casos[] = {
      {[](TInfCancelamento& c) { c.NumeroNFSe.clear(); c.MotCancelamento.clear(); }, "X108"},
      {[](TInfCancelamento& c) { c.MotCancelamento.clear(); }, "X110"},
      {[this](TInfCancelamento&) { nfse.Configuracoes().Geral().Emitente.WSChaveAutoriz.clear(); }, "X125"},
  };
  for (const auto& c : casos) {
    TInfCancelamento outro = canc;
    c.mudar(outro);
    nfse.CancelarNFSe(outro);
    EXPECT_EQ(Codigos(X.Erros), std::vector<std::string>{c.codigo});
  }
  nfse.Configuracoes().Geral().Emitente.WSChaveAutoriz = "t";
  nfse.Configuracoes().Geral().Emitente.InscMun.clear();
  nfse.CancelarNFSe(canc);
  EXPECT_EQ(Codigos(X.Erros), std::vector<std::string>{"X129"});
  EXPECT_EQ(Pedidos().size(), enviados);
}

TEST_F(PresconTest, QueryByRpsFindsTheInvoiceByItsNumber) {
  auto& C = nfse.WebService().ConsultaNFSeporRps;
  const std::string pagina =
      "<nota><NfeCabecalho><numeroNota>{N}</numeroNota><codigoAutenticacao>CV&amp;1</codigoAutenticacao>"
      "</NfeCabecalho></nota>";
  auto responder = [&](const std::string& numero) {
    std::string p = pagina;
    fiscal::ReplaceAll(p, "{N}", numero);
    server.SetDefaultReply(Resposta(p));
  };
  Numerada("901");
  responder("901");
  nfse.ConsultarNFSePorRps("1", "A1", "1", "CV&1");
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
  EXPECT_TRUE(C.Sucesso);
  // The code goes percent-encoded in the query; nothing in a body.
  EXPECT_EQ(Pedidos().back().Metodo, "GET");
  EXPECT_EQ(Pedidos().back().Consulta, "codigo=CV%261&nome=xml");
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().CodigoVerificacao, "CV&1");
  EXPECT_TRUE(nfse.NotasFiscais()[0].Confirmada);
  // A number no invoice carries: the page becomes a new invoice.
  responder("905");
  nfse.ConsultarNFSePorRps("1", "A1", "1", "CV&1");
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().Numero, "905");
  // Without the verification code nothing is asked.
  const size_t enviados = Pedidos().size();
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  EXPECT_EQ(Codigos(C.Erros), std::vector<std::string>{"X117"});
  EXPECT_EQ(Pedidos().size(), enviados);
}

}  // namespace
