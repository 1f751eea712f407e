// ISSSaoPaulo: the fixed-width texts the RPS and the cancellation sign (and their RSA-SHA1 signatures,
// checked with the test certificate's public key), the RPS writer's formats, the batch header and the
// readers of the platform's replies.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <string>

#include "proprio/ISSSaoPaulo.h"
#include "fiscal/datetime.h"
#include "fiscal/testkit/golden.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNs = "http://www.prefeitura.sp.gov.br/nfe";

std::string Entre(const std::string& s, const std::string& tag) {
  const std::string abre = "<" + tag + ">", fecha = "</" + tag + ">";
  const size_t i = s.find(abre);
  if (i == std::string::npos) return {};
  const size_t f = s.find(fecha, i);
  return s.substr(i + abre.size(), f - i - abre.size());
}

class ISSSaoPauloTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    Municipio("ISSSaoPaulo", "1.00");
    Provedor().ConfigSchemas().Validar = false;
  }

  std::string Rps(TNotaFiscal& n) {
    std::string xml, alertas;
    EXPECT_TRUE(Provedor().GerarXml(n.NFSe(), xml, alertas));
    return xml;
  }

  // A platform reply document as the platform sends it: escaped inside RetornoXML.
  void Responder(const std::string& documento) {
    server.SetDefaultReply(Resposta(Embrulhar(
        Soap11("<R xmlns=\"" + kNs + "\"><RetornoXML>{DOC:esc}</RetornoXML></R>"), documento)));
  }
  static std::string Documento(const std::string& raiz, const std::string& conteudo) {
    return "<" + raiz + " xmlns=\"" + kNs + "\">" + conteudo + "</" + raiz + ">";
  }

  // Verifies a Base64 RSA-SHA1 signature of `texto` with the test client certificate's public key.
  bool Verifica(const std::string& texto, const std::string& base64) {
    const auto& pfx = Pki().clientPfx;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pfx.data());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(pfx.size()));
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    const bool aberto = p12 && PKCS12_parse(p12, Pki().password.c_str(), &chave, &cert, nullptr) == 1 && cert;
    PKCS12_free(p12);
    EVP_PKEY_free(chave);
    if (!aberto) return false;
    EVP_PKEY* pub = X509_get_pubkey(cert);
    X509_free(cert);
    std::string assinatura(base64.size(), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(assinatura.data()),
                            reinterpret_cast<const unsigned char*>(base64.data()), static_cast<int>(base64.size()));
    for (size_t k = base64.size(); n > 0 && k > 0 && base64[k - 1] == '='; --k) --n;  // padding decodes as zeros
    bool ok = false;
    if (pub && n > 0) {
      EVP_MD_CTX* v = EVP_MD_CTX_new();
      ok = EVP_DigestVerifyInit(v, nullptr, EVP_sha1(), nullptr, pub) == 1 &&
           EVP_DigestVerify(v, reinterpret_cast<const unsigned char*>(assinatura.data()), static_cast<size_t>(n),
                            reinterpret_cast<const unsigned char*>(texto.data()), texto.size()) == 1;
      EVP_MD_CTX_free(v);
    }
    EVP_PKEY_free(pub);
    return ok;
  }
};

TEST_F(ISSSaoPauloTest, SignatureTextsInFixedWidths) {
  auto& n = NovaNota({.NumeroRps = "2468", .SerieRps = "A", .ValorServicos = 2500, .ItemListaServico = "7617",
                      .CpfCnpjTomador = "11444777012361"});
  TNFSe& f = n.NFSe();
  f.DataEmissao = fiscal::EncodeDate(2023, 5, 4);
  f.TipoTributacaoRPS = ttTribnoMun;
  f.SituacaoNfse = snNormal;
  f.Servico.Valores.ValorDeducoes = 0;
  f.Intermediario.Identificacao.CpfCnpj.clear();
  const std::string base = "12345678A    00000000246820230504TNN00000000025000000000000000000007617211444777012361";
  EXPECT_EQ(isssaopaulo::TextoAssinaturaRps(Provedor(), f), base);
  EXPECT_EQ(base.size(), 86u);

  f.Intermediario.Identificacao.CpfCnpj = "98765432100";
  f.Intermediario.IssRetido = stRetencao;
  EXPECT_EQ(isssaopaulo::TextoAssinaturaRps(Provedor(), f), base + "100098765432100S");

  // Longer series and numbers keep their first characters.
  f.Intermediario.Identificacao.CpfCnpj.clear();
  f.IdentificacaoRps.Serie = "ABCDEFG";
  f.IdentificacaoRps.Numero = "1234567890123";
  EXPECT_EQ(isssaopaulo::TextoAssinaturaRps(Provedor(), f).substr(8, 17), "ABCDE123456789012");

  EXPECT_EQ(isssaopaulo::TextoAssinaturaCancelamento("12345678", "4567"), "12345678000000004567");
}

// What the platform checks: the RPS and cancellation signatures verify with the certificate's key.
TEST_F(ISSSaoPauloTest, RpsAndCancellationSignaturesVerifyWithTheCertificateKey) {
  Responder(Documento("RetornoEnvioLoteRPS", "<Cabecalho xmlns=\"\" Versao=\"1\"><Sucesso>true</Sucesso><InformacoesLote>"
                                             "<NumeroLote>42</NumeroLote></InformacoesLote></Cabecalho>"));
  auto& n = NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
  const std::string assinatura = Entre(E.ArquivoEnvio, "Assinatura");
  ASSERT_FALSE(assinatura.empty());
  EXPECT_EQ(assinatura, n.NFSe().Assinatura);
  EXPECT_TRUE(Verifica(isssaopaulo::TextoAssinaturaRps(Provedor(), n.NFSe()), assinatura));
  EXPECT_FALSE(Verifica(isssaopaulo::TextoAssinaturaRps(Provedor(), n.NFSe()) + "0", assinatura));

  TInfCancelamento canc;
  canc.NumeroNFSe = "4567";
  nfse.CancelarNFSe(canc);
  const std::string cancelamento = Entre(nfse.WebService().CancelaNFSe.ArquivoEnvio, "AssinaturaCancelamento");
  EXPECT_TRUE(Verifica("12345678000000004567", cancelamento));
}

TEST_F(ISSSaoPauloTest, RpsFormats) {
  const struct {
    double aliquota;
    const char* texto;
  } aliquotas[] = {{5, "0.05"}, {2.5, "0.025"}, {12.3456, "0.1235"}, {0, "0"}, {-1, "0"}};
  for (const auto& a : aliquotas) EXPECT_EQ(isssaopaulo::AliquotaFracao(a.aliquota), a.texto) << a.aliquota;

  std::string xml = Rps(NovaNota({.ValorServicos = 100}));
  EXPECT_NE(xml.find("<ValorServicos>100</ValorServicos>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<CPFCNPJTomador><CPF>12345678909</CPF></CPFCNPJTomador>"), std::string::npos);
  EXPECT_EQ(xml.find("Intermediario"), std::string::npos);
  // The description's line breaks become the platform's "|".
  EXPECT_NE(xml.find("troca de tela|Garantia"), std::string::npos);

  auto& n = NovaNota({.NumeroRps = "2", .ValorServicos = 100.5, .CpfCnpjTomador = ""});
  n.NFSe().Intermediario.Identificacao.CpfCnpj = "11444777012361";
  xml = Rps(n);
  EXPECT_NE(xml.find("<ValorServicos>100.50</ValorServicos>"), std::string::npos);
  EXPECT_EQ(xml.find("<CPFCNPJTomador>"), std::string::npos);
  EXPECT_NE(xml.find("<EnderecoTomador>"), std::string::npos);
  EXPECT_NE(xml.find("<CPFCNPJIntermediario><CNPJ>11444777012361</CNPJ></CPFCNPJIntermediario>"), std::string::npos);
}

TEST_F(ISSSaoPauloTest, BatchHeaderAndCountChecks) {
  Responder(Documento("RetornoEnvioLoteRPS", "<Cabecalho xmlns=\"\" Versao=\"1\"><Sucesso>true</Sucesso><InformacoesLote>"
                                             "<NumeroLote>42</NumeroLote></InformacoesLote></Cabecalho>"));
  const int dias[] = {4, 2, 3};
  const double valores[] = {1500, 250.50, 0};
  for (int i = 0; i < 3; ++i) {
    auto& n = NovaNota({.NumeroRps = std::to_string(i + 1), .ValorServicos = valores[i]});
    n.NFSe().DataEmissao = fiscal::EncodeDate(2023, 5, dias[i]);
  }
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
  const std::string& m = E.ArquivoEnvio;
  EXPECT_EQ(Entre(m, "dtInicio"), "2023-05-02");
  EXPECT_EQ(Entre(m, "dtFim"), "2023-05-04");
  EXPECT_EQ(Entre(m, "QtdRPS"), "3");
  EXPECT_EQ(Entre(m, "ValorTotalServicos"), "1750.50");
  EXPECT_EQ(Entre(m, "ValorTotalDeducoes"), "0");
  // Each RPS inside the batch: no declaration, no namespace of its own.
  EXPECT_NE(m.find("<RPS xmlns=\"\"><Assinatura>"), std::string::npos);
  EXPECT_EQ(m.find("<?xml"), std::string::npos);

  // A unit request takes one RPS; a synchronous batch is not offered.
  server.ClearRequests();
  nfse.Emitir("43", meUnitario, false);
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X003");
  nfse.Emitir("44", meLoteSincrono, false);
  EXPECT_EQ(E.Erros[0].Codigo, "X001");
  EXPECT_TRUE(server.Requests().empty());
}

// A batch receipt lists one key pair per RPS: each invoice of the batch gets the NFS-e of its RPS.
TEST_F(ISSSaoPauloTest, TheBatchReceiptNumbersEachInvoice) {
  NovaNota();
  NovaNota({.NumeroRps = "2"});
  auto par = [](const char* rps, const char* nfe, const char* codigo) {
    return std::string("<ChaveNFeRPS xmlns=\"\"><ChaveNFe><InscricaoPrestador>12345678</InscricaoPrestador><NumeroNFe>") +
           nfe + "</NumeroNFe><CodigoVerificacao>" + codigo + "</CodigoVerificacao></ChaveNFe><ChaveRPS>"
           "<InscricaoPrestador>12345678</InscricaoPrestador><SerieRPS>A1</SerieRPS><NumeroRPS>" + rps +
           "</NumeroRPS></ChaveRPS></ChaveNFeRPS>";
  };
  Responder(Documento("RetornoEnvioLoteRPS",
                      "<Cabecalho xmlns=\"\" Versao=\"1\"><Sucesso>true</Sucesso><InformacoesLote><NumeroLote>42"
                      "</NumeroLote></InformacoesLote></Cabecalho>" + par("2", "902", "CV902") + par("1", "901", "CV901")));
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  EXPECT_TRUE(E.Sucesso) << (E.Erros.Count() ? E.Erros[0].Descricao : "");
  EXPECT_EQ(E.Resumos.Count(), 2);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().CodigoVerificacao, "CV901");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().Numero, "902");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().CodigoVerificacao, "CV902");
}

TEST_F(ISSSaoPauloTest, RepliesOfSituationQueriesAndAlerts) {
  const std::string cab = "<Cabecalho xmlns=\"\" Versao=\"1\"><Sucesso>%s</Sucesso><InformacoesLote>"
                          "<NumeroLote>42</NumeroLote></InformacoesLote></Cabecalho>";
  auto cabecalho = [&](const char* sucesso) {
    std::string c = cab;
    c.replace(c.find("%s"), 2, sucesso);
    return c;
  };
  const auto& S = nfse.WebService().ConsultaSituacao;
  for (const auto& [texto, descricao] : {std::pair<const char*, const char*>{"true", "Lote Processado com Sucesso"},
                                         {"false", "Lote Processado com Erro"}}) {
    Responder(Documento("RetornoInformacoesLote", cabecalho(texto) +
                                                      "<Alerta xmlns=\"\"><Codigo>A1</Codigo><Descricao></Descricao></Alerta>"
                                                      "<Alerta xmlns=\"\"><Codigo>A2</Codigo><Descricao>Aviso</Descricao></Alerta>"));
    nfse.ConsultarSituacao("", "42");
    EXPECT_EQ(S.Situacao, texto);
    EXPECT_EQ(S.DescSituacao, descricao);
    EXPECT_EQ(S.NumeroLote, "42");
    ASSERT_EQ(S.Alertas.Count(), 2);  // an alert without description is one all the same
    EXPECT_EQ(S.Alertas[0].Codigo, "A1");
    EXPECT_EQ(S.Alertas[1].Codigo, "A2");
  }

  // An NFS-e that matches no invoice of the list is added to it; its fields are read.
  const std::string nfe =
      "<NFe xmlns=\"\"><ChaveNFe><InscricaoPrestador>12345678</InscricaoPrestador><NumeroNFe>777</NumeroNFe>"
      "<CodigoVerificacao>ABCD1234</CodigoVerificacao></ChaveNFe><DataEmissaoNFe>2023-05-04T10:20:30</DataEmissaoNFe>"
      "<ChaveRPS><InscricaoPrestador>12345678</InscricaoPrestador><SerieRPS>B</SerieRPS><NumeroRPS>55</NumeroRPS>"
      "</ChaveRPS><TributacaoNFe>F</TributacaoNFe><StatusNFe>C</StatusNFe><DataCancelamento>2016-09-01T09:52:42"
      "</DataCancelamento><OpcaoSimples>0</OpcaoSimples><ValorServicos>1500.5</ValorServicos>"
      "<AliquotaServicos>0.05</AliquotaServicos><ISSRetido>false</ISSRetido><CodigoServico>7</CodigoServico>"
      "<Discriminacao>Linha 1|Linha 2</Discriminacao></NFe>";
  NovaNota();
  Responder(Documento("RetornoConsulta", cabecalho("true") + nfe));
  nfse.ConsultarNFSePorNumero("777");
  const auto& C = nfse.WebService().ConsultaNFSe;
  EXPECT_TRUE(C.Sucesso);
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  const TNFSe& lida = nfse.NotasFiscais()[1].NFSe();
  EXPECT_EQ(lida.Numero, "777");
  EXPECT_EQ(lida.CodigoVerificacao, "ABCD1234");
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "55");
  EXPECT_EQ(lida.SituacaoNfse, snCancelado);
  EXPECT_EQ(lida.NfseCancelamento.DataHora, fiscal::EncodeDateTime(2016, 9, 1, 9, 52, 42));  // its time kept
  EXPECT_EQ(lida.TipoTributacaoRPS, ttTribforaMun);
  EXPECT_EQ(lida.OptanteSimplesNacional, snNao);
  EXPECT_EQ(lida.Servico.Valores.IssRetido, stNormal);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.Aliquota, 5);
  EXPECT_EQ(lida.Servico.ItemListaServico, "00701");
  EXPECT_EQ(lida.Servico.Discriminacao, "Linha 1\r\nLinha 2");

  // No NFS-e, with or without an alert (1106: nothing found): X203, and no success, whatever the
  // header says (success follows the errors).
  for (const std::string alerta :
       {"", "<Alerta xmlns=\"\"><Codigo>1106</Codigo><Descricao>Nenhuma NFS-e encontrada.</Descricao></Alerta>"}) {
    SCOPED_TRACE(alerta);
    Responder(Documento("RetornoConsulta", cabecalho("true") + alerta));
    nfse.ConsultarNFSePorNumero("778");
    ASSERT_EQ(C.Erros.Count(), 1);
    EXPECT_EQ(C.Erros[0].Codigo, "X203");
    EXPECT_EQ(C.Alertas.Count(), alerta.empty() ? 0 : 1);
    EXPECT_FALSE(C.Sucesso);
  }
}

}  // namespace
