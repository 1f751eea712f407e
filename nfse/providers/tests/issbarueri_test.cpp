// ISSBarueri: the remessa file (record widths, fields, whole cents, the single-byte bytes sent), read
// back; the return file (the invoice, the rejected lines' codes, the download of the invoice's XML in
// production); the file situation; the cancellation (only of an invoice of the list) and the query of
// invoices taken.
#include <gtest/gtest.h>

#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"
#include "pk/codepage.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNs = "http://www.barueri.sp.gov.br/nfe";

// The lines of a text split at CR LF (each line must end with one).
std::vector<std::string> LinhasCrLf(const std::string& texto) {
  std::vector<std::string> linhas;
  size_t ini = 0, fim;
  while ((fim = texto.find("\r\n", ini)) != std::string::npos) {
    linhas.push_back(texto.substr(ini, fim - ini));
    ini = fim + 2;
  }
  EXPECT_EQ(ini, texto.size()) << "the last line ends without CR LF";
  return linhas;
}

// A field of a single-byte line (1-based position).
std::string Pos(const std::string& linha, size_t posicao, size_t largura) { return linha.substr(posicao - 1, largura); }

// A positional line of `largura` blanks with the fields put at their positions (single-byte text).
std::string Registro(size_t largura, const std::vector<std::pair<size_t, std::string>>& campos) {
  std::string l(largura, ' ');
  for (const auto& [pos, valor] : campos) {
    const std::string b = pk::codepage::utf8ToCp1252(valor);
    l.replace(pos - 1, b.size(), b);
  }
  return l;
}

// The return file of the fixture invoice: NFS-e 901 of RPS 1, an item and a retained IRRF.
std::string ArquivoRetorno(const std::string& discriminacao = "Conserto de notebook|Garantia de 90 dias") {
  const std::string cabecalho = "11234567PMB00200000000001" + std::string(10, ' ');
  const std::string nota = Registro(1628, {{1, "2"},
                                           {2, "E"},
                                           {7, "000901"},
                                           {13, "20240513"},
                                           {21, "123015"},
                                           {27, "CV901"},
                                           {51, "A1"},
                                           {55, "0000000001"},
                                           {65, "2"},
                                           {66, "S"},
                                           {67, "N"},
                                           {94, "12345678909"},
                                           {108, "José da Silva & Filhos"},
                                           {208, "Rua das Flores"},
                                           {308, "100"},
                                           {337, "Centro"},
                                           {377, "Barueri"},
                                           {417, "SP"},
                                           {419, "06401000"},
                                           {427, "Brasil"},
                                           {477, "jose@example.com"},
                                           {629, discriminacao}});
  const std::string item = Registro(95, {{1, "3"}, {2, "000002"}, {8, "Troca de tela"}, {68, "140101"},
                                         {77, "000000000062525"}, {92, "0500"}});
  const std::string outro = "401000000000001250";
  return pk::codepage::utf8ToCp1252(cabecalho) + "\r\n" + nota + "\r\n" + item + "\r\n" + outro + "\r\n";
}

// The platform's XML of an issued invoice, in its query reply or as one CompNfe of a list.
std::string InfNfe(const std::string& numero, bool cancelada) {
  return "<NumeroNfe>" + numero + "</NumeroNfe><SerieNfe>E</SerieNfe><CodigoVerificacao>CV" + numero +
         "</CodigoVerificacao><DataEmissao>2024-05-13T12:30:15.000</DataEmissao><ValoresNfe><BaseCalculo>1250.50"
         "</BaseCalculo><Aliquota>5</Aliquota><ValorIss>62.53</ValorIss><ValorLiquidoNfe>1248.50</ValorLiquidoNfe>"
         "</ValoresNfe><PrestadorServico><RazaoSocial>Oficina Exemplo Ltda</RazaoSocial><IdentificacaoPrestador>"
         "<InscricaoMunicipal>1234567</InscricaoMunicipal><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
         "</IdentificacaoPrestador><Endereco><Endereco>Av. Central</Endereco><NumeroEndereco>10</NumeroEndereco>"
         "<Bairro>Centro</Bairro><Cep>06401000</Cep><Uf>SP</Uf><Cidade>Barueri</Cidade></Endereco>"
         "</PrestadorServico><DeclaracaoServicoPrestado><InfDeclaracaoServicoPrestado><Competencia>"
         "2024-05-01T00:00:00.000</Competencia><Rps><DataEmissao>2024-05-13T00:00:00.000</DataEmissao>"
         "<IdentificacaoRps><Numero>1</Numero><Serie> A1 </Serie></IdentificacaoRps></Rps><ServicoPrestado>"
         "<CodigoServico>140101</CodigoServico><DescricaoServico>Conserto</DescricaoServico><Discriminacao>"
         "Conserto;Garantia</Discriminacao><ObservacaoLocalTributado>Barueri</ObservacaoLocalTributado>"
         "<IssRetido>2</IssRetido><ValoresServicoPrestado><ValorIss>62.53</ValorIss><Aliquota>5</Aliquota>"
         "<ValorServicos>1250.50</ValorServicos><ValorPis>2.00</ValorPis><ValorCofins>0</ValorCofins><ValorIr>0"
         "</ValorIr><ValorCsll>0</ValorCsll><ValTotTributos>150.10</ValTotTributos></ValoresServicoPrestado>"
         "<Fatura><FormaPagamentoFatura>3</FormaPagamentoFatura><NumeroFatura>F1</NumeroFatura><ValorFatura>"
         "1250.50</ValorFatura></Fatura></ServicoPrestado><TomadorServico><RazaoSocial>José &amp; Filhos"
         "</RazaoSocial><IdentificacaoTomador><CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj></IdentificacaoTomador>"
         "<Contato><Email>jose@example.com</Email></Contato><Endereco><Endereco>Rua das Flores</Endereco>"
         "<NumeroEndereco>100</NumeroEndereco><ComplementoEndereco>Sala 2</ComplementoEndereco><Bairro>Centro"
         "</Bairro><Cep>01001000</Cep><Uf>SP</Uf><Cidade>São Paulo</Cidade></Endereco></TomadorServico>"
         "<RegimeEspecialTributacao>1</RegimeEspecialTributacao></InfDeclaracaoServicoPrestado>"
         "</DeclaracaoServicoPrestado>" +
         (cancelada ? "<CancelamentoNFe><DataCancelamento>2024-05-20T08:00:00.000</DataCancelamento>"
                      "<MotivoCancelamento>Erro de digitação</MotivoCancelamento></CancelamentoNFe>"
                    : "");
}

std::string RespostaConsultaNfe(const std::string& numero) {
  return "<ConsultarNfeServPrestadoResposta xmlns=\"" + kNs + "\"><ListaNfeServPrestado><CompNfeServPrestado>"
         "<NfeServPrestado><InfNfeServPrestado>" + InfNfe(numero, true) + "</InfNfeServPrestado></NfeServPrestado>"
         "</CompNfeServPrestado></ListaNfeServPrestado></ConsultarNfeServPrestadoResposta>";
}

class ISSBarueriTest : public AdaptadorFixture {
 protected:
  void TearDown() override {
    fiscal::SetClock(nullptr);
    AdaptadorFixture::TearDown();
  }
  void Servir(bool producao = false, const std::string& extras = {}) {
    Municipio("ISSBarueri", "1.00", {}, extras, producao);
    ASSERT_TRUE(nfse.Provider());
  }
  // A reply of operation `op` with the result's content.
  static fiscal::testkit::CannedReply Resultado(const std::string& op, const std::string& conteudo) {
    return Resposta("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><" + op +
                        "Response xmlns=\"" + kNs + "\"><" + op + "Result>" + conteudo + "</" + op +
                        "Result></" + op + "Response></soap:Body></soap:Envelope>",
                    200, "application/soap+xml; charset=utf-8");
  }
  static std::string OK() { return "<ListaMensagemRetorno><Codigo>OK200</Codigo><Mensagem>OK</Mensagem></ListaMensagemRetorno>"; }
  // The file a sending message carries, as the bytes sent.
  static std::string ArquivoEnviado(const std::string& mensagem) {
    fiscal::TFiscalXmlDocument d;
    d.LoadFromXml(mensagem);
    return fiscal::DecodeBase64(d.Root().FindAnyNs("ArquivoRPSBase64").Content());
  }
  // The remessa written for an invoice, in single-byte text.
  static std::vector<std::string> Remessa(TNotaFiscal& nota) {
    return LinhasCrLf(pk::codepage::utf8ToCp1252(nota.GerarXML()));
  }
  void ConsultarArquivo(const std::string& arquivo) {
    server.SetDefaultReply(Resultado("NFeLoteBaixarArquivo", OK() + "<ArquivoRPSBase64>" +
                                                                 fiscal::EncodeBase64(arquivo) + "</ArquivoRPSBase64>"));
    nfse.ConsultarLoteRps("ARQ-RET-1.txt");
  }
};

TEST_F(ISSBarueriTest, TheRemessaRecordsHaveTheirWidthsAndFields) {
  Servir();
  auto& nota = NovaNota({.NumeroRps = "457", .SerieRps = "1", .ValorServicos = 2345.5, .CpfCnpjTomador = "12345678901"});
  TNFSe& n = nota.NFSe();
  n.DataEmissaoRps = fiscal::EncodeDateTime(2024, 3, 5, 14, 20, 0);
  auto& v = n.Servico.Valores;
  v.ValorIr = 10.005;  // whole cents only: never a fractional money text
  v.ValorPis = 1.999;
  v.ValorCofins = 3;
  v.ValorCsll = 0.5;
  n.Servico.Discriminacao = "Troca de peça\r\nGarantia" + std::string(1200, 'x');
  n.Tomador.RazaoSocial = "Açougue Sé";
  n.Servico.ItemServico.New().Quantidade = 3;

  const auto linhas = Remessa(nota);
  ASSERT_EQ(linhas.size(), 7u);
  const size_t larguras[] = {25, 1970, 18, 18, 18, 18, 38};
  for (size_t i = 0; i < linhas.size(); ++i) EXPECT_EQ(linhas[i].size(), larguras[i]) << "line " << i + 1;

  EXPECT_EQ(linhas[0], "11234567PMB00200000000457");
  const std::string& r = linhas[1];
  EXPECT_EQ(Pos(r, 1, 40), "2RPS  1        000000045720240305000000E");
  EXPECT_EQ(Pos(r, 41, 202), std::string(202, ' '));  // no cancellation
  EXPECT_EQ(Pos(r, 243, 11), "140101   12");           // activity, provided in town, not on public roads
  EXPECT_EQ(Pos(r, 458, 6), "000001");                 // one item: quantity 1
  EXPECT_EQ(Pos(r, 464, 15), "000000000234550");
  EXPECT_EQ(Pos(r, 484, 15), "000000000001551");       // 10.01 + 2.00 + 3.00 + 0.50
  EXPECT_EQ(Pos(r, 499, 20), "2   21   12345678901");  // Brazilian, not exported, CPF right-aligned
  EXPECT_EQ(pk::codepage::cp1252ToUtf8(Pos(r, 519, 12)), "Açougue Sé  ");
  EXPECT_EQ(Pos(r, 783, 16), "jose@example.com");
  EXPECT_EQ(Pos(r, 971, 24), "Troca de pe\xE7" "a|Garantiaxx");
  EXPECT_EQ(r.back(), 'x');  // the description cut at its width
  EXPECT_EQ(linhas[2], "301000000000001001");
  EXPECT_EQ(linhas[3], "302000000000000200");
  EXPECT_EQ(linhas[4], "303000000000000300");
  EXPECT_EQ(linhas[5], "304000000000000050");
  EXPECT_EQ(linhas[6], "97      000000000234550000000000001551");

  // Two items: the first one's whole quantity; a retention not withheld goes into the total only.
  n.Servico.ItemServico.New().Quantidade = 1;
  n.Servico.ItemServico[0].Quantidade = 2.7;
  v.RetidoPis = snNao;
  const auto outras = Remessa(nota);
  ASSERT_EQ(outras.size(), 6u);
  EXPECT_EQ(Pos(outras[1], 458, 6), "000002");
  EXPECT_EQ(outras[5], "96      000000000234550000000000001551");
}

TEST_F(ISSBarueriTest, ACancelledRpsCarriesItsCancellation) {
  Servir();
  fiscal::SetClock([] { return fiscal::ToTimeT(fiscal::EncodeDateTime(2024, 6, 7, 9, 0, 0)); });
  auto& nota = NovaNota();
  TNFSe& n = nota.NFSe();
  n.StatusRps = srCancelado;
  n.CodigoCancelamento = "02";
  n.Numero = "901";
  n.SeriePrestacao = "E";
  n.DataEmissao = fiscal::EncodeDate(2024, 5, 13);
  n.MotivoCancelamento = "Valor errado";
  const auto linhas = Remessa(nota);
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_EQ(linhas[0], "11234567PMB00220240607000");  // the remessa named by the moment, not the RPS
  EXPECT_EQ(Pos(linhas[1], 40, 35), "C02901    E    20240513Valor errado");
  EXPECT_EQ(Pos(linhas[1], 243, 6), "140101");
}

TEST_F(ISSBarueriTest, TheRemessaReadsBackIntoAnEqualInvoice) {
  Servir();
  auto& nota = NovaNota({.NumeroRps = "457", .SerieRps = "A1"});
  TNFSe& n = nota.NFSe();
  n.DataEmissaoRps = fiscal::EncodeDate(2024, 3, 5);
  n.Servico.Valores.ValorIr = 12.5;
  n.Servico.Valores.ValorCsll = 3.25;
  n.Servico.Valores.RetidoPis = snNao;
  n.Servico.Valores.RetidoCofins = snNao;
  n.Tomador.Endereco.xMunicipio = "São Paulo";
  const std::string remessa = nota.GerarXML();

  auto& lida = nfse.NotasFiscais().New();
  ASSERT_TRUE(lida.LerXML(remessa));
  EXPECT_EQ(lida.XmlRps, remessa);  // read as our RPS
  const TNFSe& m = lida.NFSe();
  EXPECT_EQ(m.IdentificacaoRps.Numero, "457");
  EXPECT_EQ(m.IdentificacaoRps.Serie, "A1");
  EXPECT_EQ(m.IdentificacaoRemessa, "457");
  EXPECT_EQ(m.DataEmissaoRps, n.DataEmissaoRps);
  EXPECT_EQ(m.StatusRps, srNormal);
  EXPECT_EQ(m.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "1234567");  // the field's 7 places
  EXPECT_EQ(m.Servico.CodigoTributacaoMunicipio, n.Servico.CodigoTributacaoMunicipio);
  EXPECT_DOUBLE_EQ(m.Servico.Valores.ValorServicos, n.Servico.Valores.ValorServicos);
  EXPECT_DOUBLE_EQ(m.Servico.Valores.ValorIr, 12.5);
  EXPECT_DOUBLE_EQ(m.Servico.Valores.ValorCsll, 3.25);
  EXPECT_EQ(m.Servico.Valores.RetidoPis, snNao);
  EXPECT_EQ(m.Tomador.IdentificacaoTomador.CpfCnpj, n.Tomador.IdentificacaoTomador.CpfCnpj);
  EXPECT_EQ(m.Tomador.RazaoSocial, n.Tomador.RazaoSocial);
  EXPECT_EQ(m.Tomador.Endereco.Endereco, n.Tomador.Endereco.Endereco);
  EXPECT_EQ(m.Tomador.Endereco.xMunicipio, "São Paulo");
  EXPECT_EQ(m.Tomador.Endereco.CEP, n.Tomador.Endereco.CEP);
  EXPECT_EQ(m.Tomador.Contato.Email, n.Tomador.Contato.Email);
  EXPECT_EQ(m.Servico.Discriminacao, n.Servico.Discriminacao);  // its line break kept as "|"
}

// The file goes as its UTF-8 bytes (the platform takes them so); the record widths count characters.
TEST_F(ISSBarueriTest, TheEmissionSendsTheFileAsItsUtf8Bytes) {
  Servir();
  fiscal::SetClock([] { return fiscal::ToTimeT(fiscal::EncodeDateTime(2024, 6, 7, 9, 0, 0)); });
  NovaNota({.NumeroRps = "", .RazaoTomador = "Ótica Conceição"});
  server.SetDefaultReply(Resultado("NFeLoteEnviarArquivo", OK() + "<ProtocoloRemessa>P42</ProtocoloRemessa>"));
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(E.Protocolo, "P42");
  // Without an RPS number the file is named by the moment.
  EXPECT_NE(E.ArquivoEnvio.find("<NomeArquivoRPS>Rps-020240607000.txt</NomeArquivoRPS>"), std::string::npos);
  const std::string enviado = ArquivoEnviado(E.ArquivoEnvio);
  EXPECT_NE(enviado.find("\xC3\x93tica Concei\xC3\xA7\xC3\xA3o"), std::string::npos);
  const auto linhas = LinhasCrLf(enviado);
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_EQ(linhas[1].size(), 1973u);  // bytes: each accented letter is two
  const std::string caracteres = pk::codepage::utf8ToCp1252(linhas[1]);
  EXPECT_EQ(caracteres.size(), 1970u);
  EXPECT_EQ(Pos(caracteres, 519, 15), "\xD3tica Concei\xE7\xE3o");
}

// An operation without its address stops with the platform's text, and nothing is sent.
TEST_F(ISSBarueriTest, AMissingAddressGivesThePlatformsText) {
  Servir();
  Provedor().ConfigWebServices().Homologacao.Recepcionar.clear();
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X999");
  EXPECT_NE(E.Erros[0].Descricao.find("ERR_SEM_URL"), std::string::npos) << E.Erros[0].Descricao;
  EXPECT_FALSE(E.Sucesso);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ISSBarueriTest, TheReturnFileReadsIntoTheInvoiceOfItsRps) {
  Servir();
  NovaNota();
  // A description holding markup is still positional text, not a document.
  ConsultarArquivo(ArquivoRetorno("Conserto <CompNfe> & mais|Garantia de 90 dias"));
  const auto& C = nfse.WebService().ConsultaLoteRps;
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
  EXPECT_TRUE(C.Sucesso);
  EXPECT_EQ(C.Situacao, "1");
  EXPECT_EQ(C.DescSituacao, "Arquivo Importado");
  EXPECT_EQ(C.NumeroRps, "00000000001");
  EXPECT_EQ(C.NumeroNota, "000901");
  EXPECT_EQ(C.Protocolo, "ARQ-RET-1.txt");  // the protocol asked with: the verification code is the note's
  EXPECT_EQ(C.SerieRps, "A1");
  EXPECT_EQ(C.SerieNota, "E");
  EXPECT_EQ(C.Data, fiscal::EncodeDateTime(2024, 5, 13, 12, 30, 15));
  EXPECT_TRUE(C.Link.empty());  // homologation: nothing to download

  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  const auto& nota = nfse.NotasFiscais()[0];
  EXPECT_TRUE(nota.Confirmada);
  const TNFSe& n = nota.NFSe();
  EXPECT_EQ(n.Numero, "000901");
  EXPECT_EQ(n.CodigoVerificacao, "CV901");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "1");  // the RPS as it was sent, however the reply writes it
  EXPECT_EQ(n.DataEmissao, fiscal::EncodeDateTime(2024, 5, 13, 12, 30, 15));
  EXPECT_EQ(n.TipoTributacaoRPS, ttTribforaMun);
  EXPECT_EQ(n.Servico.Valores.IssRetido, stRetencao);
  EXPECT_EQ(n.SituacaoNfse, snNormal);
  EXPECT_EQ(n.Tomador.RazaoSocial, "José da Silva & Filhos");
  EXPECT_EQ(n.Tomador.Endereco.xPais, "Brasil");
  EXPECT_EQ(n.Servico.Discriminacao, "Conserto <CompNfe> & mais\r\nGarantia de 90 dias");
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  const auto& item = n.Servico.ItemServico[0];
  EXPECT_DOUBLE_EQ(item.Quantidade, 2);
  EXPECT_DOUBLE_EQ(item.ValorUnitario, 625.25);
  EXPECT_DOUBLE_EQ(item.ValorTotal, 1250.5);
  EXPECT_DOUBLE_EQ(item.Aliquota, 5);
  EXPECT_DOUBLE_EQ(item.ValorIRRF, 12.5);
  EXPECT_EQ(item.CodServ, "140101");
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIr, 12.5);

  // A blank time gives the day; a time that is none fails the reading (nothing attached).
  std::string arquivo = ArquivoRetorno();
  const size_t hora = arquivo.find("123015");
  arquivo.replace(hora, 6, "      ");
  nfse.NotasFiscais().Clear();
  NovaNota();
  ConsultarArquivo(arquivo);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().DataEmissao, fiscal::EncodeDate(2024, 5, 13));
  // Saved as the text it is, and loaded back from that file.
  nfse.Configuracoes().Arquivos().Salvar = true;
  nfse.NotasFiscais().Clear();
  NovaNota();
  ConsultarArquivo(arquivo);
  const std::string salvo = nfse.NotasFiscais()[0].NomeArq;
  EXPECT_EQ(salvo.substr(salvo.size() - 4), ".txt");
  EXPECT_EQ(pk::codepage::utf8ToCp1252(fiscal::testkit::ReadFile(salvo)).rfind("11234567PMB002", 0), 0u);
  nfse.NotasFiscais().Clear();
  ASSERT_TRUE(nfse.NotasFiscais().LoadFromFile(salvo));
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().CodigoVerificacao, "CV901");
  nfse.Configuracoes().Arquivos().Salvar = false;

  arquivo.replace(hora, 6, "25xx00");
  ConsultarArquivo(arquivo);
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X999");
  EXPECT_FALSE(C.Sucesso);
}

TEST_F(ISSBarueriTest, RejectedLinesGiveThePlatformsCodes) {
  Servir();
  NovaNota();
  const std::string rps = std::string("2RPS  ") + std::string(1964, ' ');
  const std::string arquivo = "11234567PMB00200000000001\r\n" + rps + "201;210\r\n" + rps + " 123 \r\n9" +
                              std::string(37, ' ') + "\r\n";
  ConsultarArquivo(arquivo);
  const auto& C = nfse.WebService().ConsultaLoteRps;
  ASSERT_EQ(C.Erros.Count(), 3);
  EXPECT_EQ(C.Erros[0].Codigo, "201");
  EXPECT_EQ(C.Erros[0].Descricao, "Tipo de RPS Inválido");
  EXPECT_EQ(C.Erros[0].Correcao, "Informar Tipo Especificado: RPS / RPS-C");
  EXPECT_EQ(C.Erros[1].Codigo, "210");
  EXPECT_EQ(C.Erros[1].Descricao, "Data de Emissão do RPS não pode ser superior a Data de Hoje");
  EXPECT_EQ(C.Erros[2].Codigo, "123");
  EXPECT_EQ(C.Erros[2].Descricao, "Desconhecido");
  EXPECT_EQ(C.Erros[2].Correcao, "Desconhecido");
  EXPECT_FALSE(C.Sucesso);
  EXPECT_EQ(C.NumeroRps, "00000000001");
  EXPECT_TRUE(nfse.NotasFiscais()[0].NFSe().Numero.empty());  // nothing attached
  EXPECT_FALSE(nfse.NotasFiscais()[0].Confirmada);

  // A reply without a file, and the platform's own message.
  server.SetDefaultReply(Resultado("NFeLoteBaixarArquivo",
                                   "<ListaMensagemRetorno><Codigo>E4</Codigo><Mensagem>Arquivo não encontrado"
                                   "</Mensagem><Correcao>Aguarde</Correcao></ListaMensagemRetorno>"));
  nfse.ConsultarLoteRps("ARQ-RET-1.txt");
  ASSERT_EQ(C.Erros.Count(), 2);
  EXPECT_EQ(C.Erros[0].Codigo, "E4");
  EXPECT_EQ(C.Erros[0].Correcao, "Aguarde");
  EXPECT_EQ(C.Erros[1].Codigo, "X201");
}

TEST_F(ISSBarueriTest, InProductionTheInvoiceXmlIsDownloaded) {
  Servir(true, "ProConsultarLinkNFSe=" + server.BaseUrl() + "/nfe/xmlNFe.ashx\r\n");
  NovaNota();
  server.SetReply("/nfe/xmlNFe.ashx", Resposta("<?xml version=\"1.0\" encoding=\"utf-8\"?>" + RespostaConsultaNfe("901")));
  ConsultarArquivo(ArquivoRetorno());
  const auto& C = nfse.WebService().ConsultaLoteRps;
  // The invoice downloaded is one the platform cancelled: read whole, it numbers no note, and says so.
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X219") << C.Erros[0].Descricao;
  EXPECT_FALSE(nfse.NotasFiscais()[0].Confirmada);
  EXPECT_EQ(C.Link, server.BaseUrl() + "/nfe/xmlNFe.ashx?codigoautenticidade=CV901&numdoc=12345678909");
  bool baixou = false;
  for (const auto& p : Pedidos())
    if (p.Path == "/nfe/xmlNFe.ashx") {
      baixou = true;
      EXPECT_EQ(p.Metodo, "GET");
      EXPECT_EQ(p.Consulta, "codigoautenticidade=CV901&numdoc=12345678909");
    }
  EXPECT_TRUE(baixou);

  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  const auto& nota = nfse.NotasFiscais()[0];
  EXPECT_NE(nota.XmlNfse().find("ConsultarNfeServPrestadoResposta"), std::string::npos);
  const TNFSe& n = nota.NFSe();
  EXPECT_EQ(n.Numero, "901");
  EXPECT_EQ(n.SeriePrestacao, "E");
  EXPECT_EQ(n.DataEmissao, fiscal::EncodeDateTime(2024, 5, 13, 12, 30, 15));
  EXPECT_EQ(n.Competencia, fiscal::EncodeDate(2024, 5, 1));
  EXPECT_EQ(n.IdentificacaoRps.Serie, "A1");
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(n.Prestador.Endereco.xMunicipio, "Barueri");
  EXPECT_EQ(n.Servico.CodigoMunicipio, "140101");
  EXPECT_EQ(n.Servico.Discriminacao, "Conserto\r\nGarantia");
  EXPECT_EQ(n.InformacoesComplementares, "Barueri");
  EXPECT_EQ(n.Servico.Valores.IssRetido, stNormal);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 1250.5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorTotalNotaFiscal, 1250.5);  // from the values read
  EXPECT_DOUBLE_EQ(n.Servico.Valores.RetencoesFederais, 2);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorTotalTributos, 150.1);
  EXPECT_EQ(n.FormaPagamento, 3);
  ASSERT_EQ(n.CondicaoPagamento.Parcelas.Count(), 1);
  EXPECT_EQ(n.CondicaoPagamento.Parcelas[0].Parcela, "F1");
  EXPECT_EQ(n.Tomador.RazaoSocial, "José & Filhos");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(n.Tomador.Endereco.Complemento, "Sala 2");
  EXPECT_EQ(n.RegimeEspecialTributacao, retMicroempresaMunicipal);
  EXPECT_EQ(n.SituacaoNfse, snCancelado);
  EXPECT_TRUE(n.NfseCancelamento.Sucesso);
  EXPECT_EQ(n.NfseCancelamento.DataHora, fiscal::EncodeDateTime(2024, 5, 20, 8, 0, 0));
  EXPECT_EQ(n.MotivoCancelamento, "Erro de digitação");

  // An address answering anything else leaves the return file as the invoice's text.
  server.SetReply("/nfe/xmlNFe.ashx", Resposta("<erro>Nota não encontrada</erro>"));
  nfse.NotasFiscais().Clear();
  NovaNota();
  ConsultarArquivo(ArquivoRetorno());
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "000901");
}

TEST_F(ISSBarueriTest, TheSituationOfTheFile) {
  Servir();
  const std::pair<const char*, const char*> casos[] = {
      {"1", "Arquivo Importado"}, {"-2", "Aguardando Processamento"}, {"2", "Arquivo com Erros"},
      {"7", ""}};  // a situation the platform's table lacks is none, and has no description
  for (const auto& [situacao, descricao] : casos) {
    server.SetDefaultReply(Resultado(
        "NFeLoteStatusArquivo", OK() + "<ListaNfeArquivosRPS><DataEnvioArq>2024-05-13T10:20:30</DataEnvioArq>"
                                       "<CodigoRemessa>1</CodigoRemessa><NomeArqRetorno>RET1.txt</NomeArqRetorno>"
                                       "<SituacaoArq>" + std::string(situacao) + "</SituacaoArq></ListaNfeArquivosRPS>"));
    nfse.ConsultarSituacao("P42");
    const auto& S = nfse.WebService().ConsultaSituacao;
    ASSERT_EQ(S.Erros.Count(), 0) << S.Erros[0].Descricao;
    EXPECT_EQ(S.Situacao, situacao);
    EXPECT_EQ(S.DescSituacao, descricao);
    EXPECT_EQ(S.Protocolo, "RET1.txt");
    EXPECT_EQ(S.NumeroRps, "1");
    EXPECT_EQ(S.Data, fiscal::EncodeDateTime(2024, 5, 13, 10, 20, 30));
  }
  EXPECT_NE(Pedidos().back().CorpoSoap.find(fiscal::WrapInCdata(
                "<NFeLoteStatusArquivo xmlns=\"" + kNs + "\"><InscricaoMunicipal>12345678</InscricaoMunicipal>"
                "<CPFCNPJContrib>11222333000181</CPFCNPJContrib><ProtocoloRemessa>P42</ProtocoloRemessa>"
                "</NFeLoteStatusArquivo>")),
            std::string::npos);
  EXPECT_EQ(Pedidos().back().SoapAction, kNs + "/NFeLoteStatusArquivo");

  // An empty message code is an error; a reply without the file's data is no success.
  server.SetDefaultReply(Resultado("NFeLoteStatusArquivo", "<ListaMensagemRetorno><Codigo/><Mensagem>Falhou"
                                                           "</Mensagem></ListaMensagemRetorno>"));
  nfse.ConsultarSituacao("P42");
  const auto& S = nfse.WebService().ConsultaSituacao;
  ASSERT_EQ(S.Erros.Count(), 2);
  EXPECT_EQ(S.Erros[0].Descricao, "Falhou");
  EXPECT_EQ(S.Erros[1].Codigo, "X201");
  EXPECT_FALSE(S.Sucesso);

  // No protocol: nothing sent.
  const size_t antes = Pedidos().size();
  nfse.ConsultarSituacao("");
  EXPECT_EQ(S.Erros[0].Codigo, "X101");
  EXPECT_EQ(Pedidos().size(), antes);
}

TEST_F(ISSBarueriTest, OnlyAnInvoiceOfTheListIsCancelled) {
  Servir();
  nfse.Configuracoes().Geral().Emitente.InscMun = "12&34";
  NovaNota({.NumeroRps = "7"});
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.CodCancelamento = "02";
  canc.MotCancelamento = "Valor <errado> & outro";
  // Neither RPS 7's NFS-e number nor an invoice of NFS-e 901: an error, nothing sent.
  nfse.CancelarNFSe(canc);
  const auto& X = nfse.WebService().CancelaNFSe;
  ASSERT_EQ(X.Erros.Count(), 1);
  EXPECT_EQ(X.Erros[0].Codigo, "X210");
  EXPECT_FALSE(X.Sucesso);
  EXPECT_TRUE(Pedidos().empty());
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().StatusRps, srNormal);

  // The invoice of NFS-e 901 goes again as cancelled.
  nfse.NotasFiscais()[0].NFSe().Numero = "901";
  server.SetDefaultReply(Resultado("NFeLoteEnviarArquivo", OK() + "<ProtocoloRemessa>P43</ProtocoloRemessa>"));
  nfse.CancelarNFSe(canc);
  ASSERT_EQ(X.Erros.Count(), 0) << X.Erros[0].Descricao;
  EXPECT_TRUE(X.Sucesso);
  EXPECT_EQ(X.Protocolo, "P43");
  ASSERT_EQ(Pedidos().size(), 1u);
  EXPECT_EQ(Pedidos()[0].Path, "/CancelarNFSe");
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(X.ArquivoEnvio);  // the registration escaped: the message stays a document
  EXPECT_EQ(d.Root().FindAnyNs("InscricaoMunicipal").Content(), "12&34");
  EXPECT_EQ(d.Root().FindAnyNs("NomeArquivoRPS").Content(), "Rps-Canc-901.txt");
  const auto linhas = LinhasCrLf(ArquivoEnviado(X.ArquivoEnvio));
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_EQ(Pos(linhas[1], 40, 45), "C02901         20240513Valor <errado> & outro");

  // Checks come first: nothing is sent without the reason.
  canc.MotCancelamento.clear();
  nfse.CancelarNFSe(canc);
  ASSERT_EQ(X.Erros.Count(), 1);
  EXPECT_EQ(X.Erros[0].Codigo, "X110");
  EXPECT_EQ(Pedidos().size(), 1u);
}

TEST_F(ISSBarueriTest, TheQueryOfInvoicesTaken) {
  Servir();
  NovaNota();
  server.SetDefaultReply(Resultado(
      "ConsultaNFeRecebidaPeriodo",
      "<ListaNfe>" + OK() + "<CompNfe><Nfe><InfNFe>" + InfNfe("901", false) + "</InfNFe></Nfe></CompNfe><CompNfe><Nfe>"
      "<InfNFe>" + InfNfe("902", true) + "</InfNFe></Nfe></CompNfe></ListaNfe>"));
  TInfConsultaNFSe inf;
  inf.tpConsulta = tcServicoTomado;
  inf.CNPJTomador = "11222333000181";
  inf.Pagina = 2;
  nfse.ConsultarNFSeGenerico(inf);
  const auto& Q = nfse.WebService().ConsultaNFSe;
  ASSERT_EQ(Q.Erros.Count(), 0) << Q.Erros[0].Descricao;
  EXPECT_TRUE(Q.Sucesso);
  // Without both dates no period is sent; the page always is.
  EXPECT_EQ(Q.ArquivoEnvio, "<NFeRecebidaPeriodo xmlns=\"" + kNs + "\"><CPFCNPJTomador>11222333000181</CPFCNPJTomador>"
                            "<Pagina>2</Pagina></NFeRecebidaPeriodo>");
  const auto p = Pedidos().back();
  EXPECT_EQ(p.Path, "/ConsultarNFSeServicoTomado");
  EXPECT_EQ(p.SoapAction, kNs + "/ConsultaNFeRecebidaPeriodo");
  EXPECT_EQ(p.CorpoSoap.rfind("<nfe:ConsultaNFeRecebidaPeriodo  xmlns=\"" + kNs + "\"><nfe:VersaoSchema>1", 0), 0u);
  // The list holds the invoices taken, each read whole.
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().SituacaoNfse, snNormal);
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().Numero, "902");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().SituacaoNfse, snCancelado);

  // With both dates the period goes; a reply without invoices is X203.
  inf.DataInicial = fiscal::EncodeDate(2024, 5, 1);
  inf.DataFinal = fiscal::EncodeDate(2024, 5, 31);
  server.SetDefaultReply(Resultado("ConsultaNFeRecebidaPeriodo", "<ListaNfe>" + OK() + "</ListaNfe>"));
  nfse.ConsultarNFSeGenerico(inf);
  EXPECT_NE(Q.ArquivoEnvio.find("<DataInicial>2024-05-01</DataInicial><DataFinal>2024-05-31</DataFinal>"),
            std::string::npos);
  ASSERT_EQ(Q.Erros.Count(), 1);
  EXPECT_EQ(Q.Erros[0].Codigo, "X203");
  EXPECT_FALSE(Q.Sucesso);
}

}  // namespace
