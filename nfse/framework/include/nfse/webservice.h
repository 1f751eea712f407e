#pragma once
// Web-service client of the NFS-e layer: one object per operation call. An adapter creates it for a
// method, with the endpoint, the HTTP method and the mime type, calls one operation with the message it
// built and gets back the reply element. The base runs the whole dialogue: envelope (by transport),
// saving of request and replies (credentials masked), certificate expiry, transmission through the
// component's HTTP client or its transmit hook, encoding normalisation, SOAP faults and reply extraction.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fiscal/dfe.h"
#include "fiscal/exception.h"
#include "fiscal/xml.h"
#include "nfse/tipos.h"

namespace fiscal { class TFiscalHttpClient; }

namespace nfse {

// What the client reads of the adapter's and the component's settings; the provider base fills it.
struct TWebserviceOpcoes {
  TFormatoArq FormatoArqEnvio = tfaXml;
  TFormatoArq FormatoArqRetorno = tfaXml;
  TFormatoArq FormatoArqEnvioSoap = tfaXml;
  TFormatoArq FormatoArqRetornoSoap = tfaXml;
  bool UseCertificateHTTP = true;
  bool UseAuthorizationHeader = false;
  std::string WSChaveAutoriz;  // sent as "Authorization" when UseAuthorizationHeader
  std::string WSUser, WSSenha;
  std::string xProvedor;
  bool ConsultaPdf = false;  // the NFS-e query asked for a PDF (the raw reply keeps its bytes)
  // Values masked in every saved file (passwords, keys, phrases).
  std::vector<std::string> Segredos;
};

using TListaTextos = std::vector<std::string>;

// A reply that arrived but is not well-formed where it had to be read as a document: the connection
// worked, so the caller reports it apart from transport failures.
class ERetornoIlegivel : public fiscal::EFiscalDFeException {
 public:
  using EFiscalDFeException::EFiscalDFeException;
};

// A request that cannot be built as asked (a credential or value holding a control character): nothing
// was sent, and the message names the field to correct.
class ERequisicaoInvalida : public fiscal::EFiscalDFeException {
 public:
  using EFiscalDFeException::EFiscalDFeException;
};

// The one check of what goes into a request. Raises ERequisicaoInvalida naming `campo` when `valor`
// holds a control character (line breaks and tabs too: no platform takes them in a credential) or is
// no valid UTF-8: either would make the body ill-formed. Every credential and body value passes here.
void ExigirSemControle(const std::string& campo, const std::string& valor);
// The same for every value of a message about to leave (the note's fields, the credentials, a message
// embedded escaped or in CDATA), as the platform reads it: the error names the element (XML) or member
// (JSON) that holds the bad character. Line breaks and tabs are text there; a reference to a character
// XML forbids ("&#11;", also escaped once or more, "&amp;#11;") is refused too. A message that is
// neither XML nor JSON (text lines) is its writer's.
void ExigirMensagemValida(const std::string& mensagem);
// One value as the platform reads it, by the rules of a message's values: for a writer whose document
// no reader can take apart by its fields (fixed-width records), which checks each field as it writes it.
void ExigirValorValido(const std::string& campo, std::string_view valor);

class TFiscalNFSeWebservice {
 public:
  TFiscalNFSeWebservice(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url, std::string method,
                        TWebserviceOpcoes opcoes);
  virtual ~TFiscalNFSeWebservice();
  TFiscalNFSeWebservice(const TFiscalNFSeWebservice&) = delete;
  TFiscalNFSeWebservice& operator=(const TFiscalNFSeWebservice&) = delete;

  std::string Prefixo;      // file-name prefix of this exchange; empty = time stamp
  std::string Path;         // folder of the saved files; empty = the configured save folder
  std::string HtmlRetorno;  // HTML page embedded in the reply
  std::string Method;
  std::string URL;
  std::string MimeType;
  std::string Envio;    // the request exactly as sent
  std::string Retorno;  // the raw reply (after encoding normalisation)
  int CodigoHttp = 0;   // the reply's HTTP status (0 before a reply)

  TMetodo Metodo() const { return FPMetodo; }
  // URL up to and including the first "/" after the scheme's "//" (whole URL when none).
  std::string BaseURL() const;
  const TWebserviceOpcoes& Opcoes() const { return FPOpcoes; }
  // Adds secrets to mask in the saved files (the provider adds the issuer's to every client it uses).
  void AcrescentarSegredos(const std::vector<std::string>& segredos);

  // The operations; the base raises "Serviço não implementado para este provedor.".
  virtual std::string Recepcionar(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarLote(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarSituacao(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSePorRps(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSe(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSePorChave(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSePorFaixa(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSeServicoPrestado(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSeServicoTomado(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarLinkNFSe(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string Cancelar(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string GerarNFSe(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string RecepcionarSincrono(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string SubstituirNFSe(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string GerarToken(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string AbrirSessao(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string FecharSessao(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string TesteEnvio(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string EnviarEvento(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarEvento(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarDFe(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarParam(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarSeqRps(const std::string& ACabecalho, const std::string& AMSG);

  // The request cycle; every adapter operation ends in one of these.
  std::string Requisitar(const std::string& ASoapAction, const std::string& AMsg,
                         const TListaTextos& AResponseTags = {}, const TListaTextos& ANameSpaces = {});
  std::string RequisitarComCabecalho(const std::string& ASoapAction, const std::string& AMsg,
                                     const std::string& ASoapHeader, const TListaTextos& AResponseTags = {},
                                     const TListaTextos& ANameSpaces = {});

  // File-name prefix: Prefixo without " (),-./" and any other character unsafe in a file name;
  // the local time as yyyymmddhhnnss when empty.
  virtual std::string PrefixoNomeArquivo() const;

  // Texts of the request and reply files of a method ("env-lot", "rec", ...).
  static const char* NomeArqEnvio(TMetodo m);
  static const char* NomeArqRetorno(TMetodo m);

 protected:
  virtual void RegistrarLog(const std::string& Msg, bool Exibir = false);
  // Through the owner's error routine: raises EFiscalDFeException unless the log handler handled it.
  virtual void DispararExcecao(const std::string& Msg, const std::exception* E = nullptr);
  virtual std::string ExtrairCorpoSoap(const std::string& aXML);
  virtual void GravarEnvio(const std::string& AEnvelope, const std::string& AMsg);
  virtual void GravarRetornoSoap(const std::string& ARetorno);
  virtual void GravarRetorno(const std::string& ARetorno);
  // Every request's headers; the Authorization header is only ever added here, with Autorizacao().
  virtual void IncluirCabecalhosHttp(fiscal::TFiscalHttpClient& http);
  // The value of this request's Authorization header (none when unset): the issuer's authorisation key
  // where the options ask for it. Platforms that authenticate otherwise override this step only.
  virtual std::optional<std::string> Autorizacao();
  virtual void MontarEnvelope(const std::string& AMsg, const std::string& ASoapAction,
                              const std::string& ASoapHeader, const TListaTextos& ANameSpaces) = 0;
  virtual std::string ExtrairResposta(const std::string& aXML, const TListaTextos& AResponseTags);
  virtual std::string TratarXmlRetornado(const std::string& aXML);
  virtual void VerificarFalhaSoap(const fiscal::TFiscalXmlDocument& ADocument);
  virtual void ChecarValidadeCertificado();
  virtual void Transmitir(const std::string& ASoapAction);
  virtual void ExecutarHttp(int& HttpResultCode, int& InternalErrorCode);
  virtual void PrepararHttp();
  virtual void LevantarExcecaoHttp();

  // Takes the component's HTTP client and empties it (transports call this from MontarEnvelope).
  fiscal::TFiscalHttpClient& TomarHttpClient();
  // Writes a text file as it stands (non-XML formats); false (after the error routine) on failure.
  bool GravarArquivoTexto(const std::string& AName, const std::string& AText, const std::string& APath);
  // Replaces every secret of the options by "****" (saved copies never hold credentials).
  std::string MascararSegredos(std::string texto) const;

  fiscal::TFiscalHttpClient* HttpClient = nullptr;
  std::string FPFaultNode = "Fault";
  std::string FPFaultCodeNode = "faultcode";
  std::string FPFaultMsgNode = "faultstring";
  fiscal::TFiscalDFe* FPDFeOwner;
  bool FUseOuterXml = true;
  std::string FPArqEnv, FPArqResp;
  std::string FPMsgOrig;
  TMetodo FPMetodo;
  TWebserviceOpcoes FPOpcoes;
  // Send Envio as 8-bit (CP1252) bytes instead of UTF-8 (REST, JSON wrapper, multipart).
  bool FPCorpo8Bits = false;

 private:
  std::string NaoImplementado();
  void GravarTexto(const std::string& nome, const std::string& texto, TFormatoArq formato, bool manterDeclaracao);
  std::string ExtensaoArq(TFormatoArq f) const;
};

// A copy of `texto` fit to be saved: every whole occurrence of a secret (not part of a longer word
// or number), in any form it is written in (as it stands; XML-escaped once or twice; percent-encoded;
// JSON-escaped; Base64), becomes "****". Empty secrets are ignored. A platform that sends a digest of
// a secret instead gives the digest as a secret of its own.
std::string MascararSegredos(std::string texto, const std::vector<std::string>& segredos);

// Turns a reply body into UTF-8 text with a UTF-8 declaration, by its declared encoding, else the HTTP
// charset, else by whether the bytes are already valid UTF-8. A body that does not begin with markup
// (JSON, a PDF, plain text) is returned unchanged.
std::string NormalizarCodificacaoRetorno(const std::string& corpo, const std::string& contentType);

// ---- the route of a request (REST and plain-HTTP transports) ----

// Where and how an operation's request goes beyond the operation's address: the HTTP method, a path
// appended to the address, a query joined to the address's own and the content type. Empty fields keep
// what the client has. The path is a template: every "{name}" is replaced by the value of that name,
// percent-encoded as one path segment (a value can never add a step or a query).
struct TRota {
  std::string MetodoHttp;   // "GET", "POST", "DELETE"...
  std::string Caminho;      // "/nfse/{chave}/eventos"
  std::string Consulta;     // "formato_saida=2" (several joined by "&"); "{name}" values as in the path
  std::string ContentType;  // "application/json"
  // Where a platform derives an operation's address from the one it publishes: the first text, when
  // the address holds it, becomes the second ("/nfe/gerar/" -> "/nfe/cancelar/"). An address the
  // municipality gives for the operation itself holds no such text and stays as it is.
  std::pair<std::string, std::string> TrocaEndereco{};  // most routes leave it out
};
using TValoresRota = std::vector<std::pair<std::string, std::string>>;

// The path template with its values put in, percent-encoded; a name without a value raises.
std::string PreencherCaminho(const std::string& modelo, const TValoresRota& valores);
// The address with the query joined: after "?" when it has none, else after "&"; a parameter the
// address already carries (same "name=value") is not repeated.
std::string JuntarConsulta(const std::string& url, const std::string& consulta);
// Applies a route to a client: the address's replacement, URL + filled path, then the filled query; method
// and content type when given.
void AplicarRota(TFiscalNFSeWebservice& w, const TRota& rota, const TValoresRota& valores = {});

}  // namespace nfse
