#pragma once
// The adapter test kit, shared by the tests of every platform adapter (it extends the fiscal test kit):
// - TNotaFixture: the fixture invoice builder (every group the ABRASF layouts write, free texts with
//   "&", "<" and line breaks); a test changes the fields it is about;
// - AdaptadorFixture: a component on a test municipality served by any declared (platform, version),
//   every operation with its own URL on the loopback stand-in (so the path shows which URL was
//   used), credentials holding characters XML must escape, the test certificate for signing;
// - the stand-in's recorded requests taken apart (SOAP action wherever it travels, envelope parts);
// - canned replies in the forms platforms answer: a SOAP 1.1 body, SOAP 1.1 and 1.2 faults, an HTML
//   error page, an empty body, and a reply document embedded as the platform embeds it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fiscal/testkit/golden.h"
#include "fiscal/testkit/pki.h"
#include "fiscal/testkit/standin.h"
#include "fiscal/xml.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/testkit/nota_fixture.h"

namespace adaptadortest {

using namespace nfse;

inline constexpr int kMunicipio = nfse::testkit::kMunicipio;
inline constexpr const char* kCnpj = nfse::testkit::kCnpjPrestador;
inline constexpr const char* kInscMun = nfse::testkit::kInscMunPrestador;
inline constexpr const char* kCnpjPrefeitura = "46.395.000/0001-39";
// Credentials with characters XML must escape.
inline constexpr const char* kUsuario = "usu&rio";
inline constexpr const char* kSenha = "s<nh>&\"1";
inline constexpr const char* kChaveAcesso = "ch&ve<1>";
inline constexpr const char* kChaveAutoriz = "aut\"'&2";

// The fixture invoice (nfse/testkit/nota_fixture.h) with what the adapter tests vary as fields. A
// test sets the fields it is about (designated initializers) and fills an invoice of the
// component's list.
struct TNotaFixture {
  std::string NumeroRps = "1";
  std::string SerieRps = "A1";
  TTipoRPS TipoRps = trRPS;
  TnfseSimNao OptanteSimplesNacional = snNao;
  TnfseSituacaoTributaria IssRetido = stNormal;
  double ValorServicos = 1250.50;
  double Aliquota = 5;
  double ValorIss = 62.53;
  std::string ItemListaServico = "14.01";
  std::string Discriminacao = "Conserto de notebook & troca de tela\r\nGarantia <90 dias>";
  std::string RazaoTomador = "José da Silva & Filhos <Consertos>";
  std::string CpfCnpjTomador = "12345678909";
  std::string MunicipioTomador = "3550308";  // "9999999": abroad
  int CodigoPaisTomador = 1058;
  // The NFS-e number the invoice carries before it is sent (platforms where the issuer numbers its
  // invoices with the number the platform gave); empty: none.
  std::string NumeroNFSe{};

  void Preencher(TNFSe& n) const;
};

// One part of a multipart form: its header lines as sent (joined by CR LF) and its content.
struct TParteGravada {
  std::string Cabecalhos, Conteudo;
};

// One recorded request taken apart.
struct TPedidoGravado {
  std::string Metodo, Path, ContentType, Corpo;
  std::string Consulta;  // the query string (after "?"), as sent
  std::string SoapAction;  // the SOAPAction header (unquoted), else the action parameter of the content type
  bool TemSoapAction = false;  // a SOAPAction header was sent (also when empty)
  bool AcaoEntreAspas = false;  // the header's value was quoted (SoapAction holds it unquoted)
  // SOAP envelope parts (empty when the body is not an envelope): the declarations on the envelope
  // element other than the envelope's own, the Header's content and the Body's content, as sent.
  std::string DeclaracoesEnvelope, CabecalhoSoap, CorpoSoap;
  bool Envelope = false;
  // A multipart form (content type multipart/form-data): the boundary of the content type and the
  // parts in order, read from the body in the single-byte code page the forms travel in; FormaValida
  // is false when the body does not close with the boundary's last delimiter or a part lacks the
  // blank line after its headers.
  std::string Fronteira;
  std::vector<TParteGravada> Partes;
  bool FormaValida = false;
};
TPedidoGravado Desmontar(const fiscal::testkit::RecordedRequest& r);

// ---- canned replies ----
fiscal::testkit::CannedReply Resposta(std::string corpo, int status = 200,
                                      std::string contentType = "text/xml; charset=utf-8");
std::string Soap11(const std::string& corpo);  // a SOAP 1.1 envelope around the body content
fiscal::testkit::CannedReply FalhaSoap11(const std::string& codigo, const std::string& texto);
fiscal::testkit::CannedReply FalhaSoap12(const std::string& codigo, const std::string& texto);
fiscal::testkit::CannedReply PaginaHtml(int status = 502);
fiscal::testkit::CannedReply CorpoVazio();
// A reply document put into a wrapper text: "{DOC}" as it stands, "{DOC:esc}" escaped as platforms
// escape it (&, <, >, quotes), "{DOC:cdata}" in a CDATA section.
std::string Embrulhar(const std::string& modelo, const std::string& documento);
// Reply documents of the ABRASF version 2 layout.
std::string CompNfseV2(const std::string& numero, const std::string& rps, const std::string& ns = {});
std::string ListaMensagens(const std::vector<std::pair<std::string, std::string>>& mensagens,
                           const std::string& lista = "ListaMensagemRetorno");

// The message embedded in a body: the text of the first element `tag` (escaped or CDATA text comes
// back as the message), or the first child element when `tag` holds elements.
std::string MensagemEmbutida(const std::string& corpo, const std::string& tag);

// The RPS document of an invoice: generated, then parsed.
std::unique_ptr<fiscal::TFiscalXmlDocument> Documento(TNotaFiscal& nota);
// The content of the document's first element `nome` (any namespace); "(absent)" when there is none.
std::string Texto(const fiscal::TFiscalXmlDocument& d, const char* nome);
// The codes of a response's events (errors or alerts), in order.
std::vector<std::string> Codigos(const TNFSeEventoCollection& eventos);

class AdaptadorFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The municipality served by `plataforma` in `versao` ("1.00", "2.02"...), with `params` and extra
  // lines of its section. Every operation has its own URL: <stand-in>/<operation key> (Recepcionar,
  // GerarNFSe, ConsultarNFSeRps, CancelarNFSe...); with `soRecepcionar` only Recepcionar's is given.
  // Homologation unless `producao`.
  void Municipio(const std::string& plataforma, const std::string& versao, const std::string& params = {},
                 const std::string& extras = {}, bool producao = false, bool soRecepcionar = false);
  // Signing with the test client certificate.
  void Certificado();
  // The shipped schemas of Schemas/NFSe/<pasta> where the adapter of `plataforma` `versao` looks for them.
  void SchemasDoProjeto(const std::string& pasta, const std::string& plataforma, const std::string& versao = "1.00");
  TNotaFiscal& NovaNota(const TNotaFixture& f = {});
  IFiscalNFSeProvider& Provedor() { return *nfse.Provider(); }
  // An RPS document read back by the provider's reader into `lida`: a failure unless it is read and
  // taken for an RPS.
  ::testing::AssertionResult LerRps(const std::string& xml, TNFSe& lida);
  std::vector<TPedidoGravado> Pedidos() const;
  // The recorded requests, as received, whose path ends with `fimDoCaminho` (one operation's address).
  std::vector<fiscal::testkit::RecordedRequest> Pedidos(const std::string& fimDoCaminho) const;
  // Whether a file saved under the test folder holds `texto`.
  bool ArquivoSalvoContem(const std::string& texto) const;
  // Verifies every signature of a message on its own (XmlSecVerify; empty when all check out).
  std::string ConferirAssinaturas(const std::string& xml, const std::string& idAttr = "Id");
  // Validates against a published schema of the repository (relative to Schemas/NFSe).
  static std::string ErroDeSchema(const std::string& xml, const std::string& schema);

  const fiscal::testkit::TestPki& Pki() const;
  std::string dir;
  fiscal::testkit::StandIn server{fiscal::testkit::StandIn::Options{}};
  TFiscalNFSe nfse;
};

// The built-in municipality text with every operation address moved onto `base` (scheme, host and port
// replaced; path and query kept), less the section `sem` when one is named. Namespaces, SOAP action
// bases and link templates stay as they are.
std::string TextoNaBancada(const std::string& base, const std::string& sem = {});

}  // namespace adaptadortest
