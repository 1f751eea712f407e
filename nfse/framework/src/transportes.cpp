#include "nfse/transportes.h"

#include <cstdio>

#include "fiscal/codec.h"
#include "fiscal/http.h"
#include "fiscal/json.h"
#include "pk/ascii.h"
#include "pk/ini.h"

namespace nfse {

namespace {

std::string Hex8(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

// Random number from 0 to 2147483646, as eight upper-case hexadecimal digits.
std::string Hex8Aleatorio() { return Hex8(fiscal::RandomInt(2147483647u)); }

std::string EnvelopeSoap(const char* ns, const std::string& AMsg, const std::string& ASoapHeader,
                         const TListaTextos& ANameSpaces) {
  std::string e = "<soapenv:Envelope xmlns:soapenv=\"";
  e += ns;
  e += "\"";
  for (const auto& d : ANameSpaces) e += " " + d;
  e += ">";
  e += ASoapHeader.empty() ? "<soapenv:Header/>" : "<soapenv:Header>" + ASoapHeader + "</soapenv:Header>";
  e += "<soapenv:Body>" + AMsg + "</soapenv:Body></soapenv:Envelope>";
  return e;  // our texts are UTF-8 already
}

}  // namespace

std::string AspasDuplas(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

TFiscalNFSeWebserviceSoap11::TFiscalNFSeWebserviceSoap11(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url,
                                                         std::string method, std::string mimeType,
                                                         TWebserviceOpcoes opcoes)
    : TFiscalNFSeWebservice(owner, metodo, std::move(url), std::move(method), std::move(opcoes)) {
  MimeType = std::move(mimeType);
}

void TFiscalNFSeWebserviceSoap11::MontarEnvelope(const std::string& AMsg, const std::string& ASoapAction,
                                                 const std::string& ASoapHeader, const TListaTextos& ANameSpaces) {
  Envio = EnvelopeSoap(kSoap11EnvelopeNs, AMsg, ASoapHeader, ANameSpaces);
  // SOAP 1.1 always sends the action, quoted (an empty one as ""), and text/xml names its charset.
  TomarHttpClient().AddHeader("SOAPAction", AspasDuplas(ASoapAction));
  if (pk::equalsNoCase(MimeType, "text/xml")) MimeType += "; charset=utf-8";
}

TFiscalNFSeWebserviceSoap12::TFiscalNFSeWebserviceSoap12(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url,
                                                         std::string method, std::string mimeType,
                                                         TWebserviceOpcoes opcoes)
    : TFiscalNFSeWebservice(owner, metodo, std::move(url), std::move(method), std::move(opcoes)) {
  MimeType = std::move(mimeType);
}

void TFiscalNFSeWebserviceSoap12::MontarEnvelope(const std::string& AMsg, const std::string& ASoapAction,
                                                 const std::string& ASoapHeader, const TListaTextos& ANameSpaces) {
  Envio = EnvelopeSoap(kSoap12EnvelopeNs, AMsg, ASoapHeader, ANameSpaces);
  TomarHttpClient();
  // SOAP 1.2 carries the action in the content type, never in a SOAPAction header.
  MimeType += ";action=" + AspasDuplas(ASoapAction);
}

TFiscalNFSeWebserviceNoSoap::TFiscalNFSeWebserviceNoSoap(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url,
                                                         std::string method, std::string mimeType,
                                                         TWebserviceOpcoes opcoes)
    : TFiscalNFSeWebservice(owner, metodo, std::move(url), std::move(method), std::move(opcoes)) {
  MimeType = std::move(mimeType);
}

void TFiscalNFSeWebserviceNoSoap::MontarEnvelope(const std::string& AMsg, const std::string& ASoapAction,
                                                 const std::string&, const TListaTextos&) {
  Envio = AMsg;
  TomarHttpClient().AddHeader("SOAPAction", ASoapAction);
}

void TFiscalNFSeWebserviceNoSoap::Credenciais(std::string& usuario, std::string& senha) {
  usuario = pk::trimBlanks(FPOpcoes.WSUser);
  if (usuario.empty())
    DispararExcecao("O provedor " + FPOpcoes.xProvedor +
                    " necessita que a propriedade: Configuracoes.Geral.Emitente.WSUser seja informada.");
  senha = pk::trimBlanks(FPOpcoes.WSSenha);
  if (senha.empty())
    DispararExcecao("O provedor " + FPOpcoes.xProvedor +
                    " necessita que a propriedade: Configuracoes.Geral.Emitente.WSSenha seja informada.");
}

TFiscalNFSeWebserviceRest::TFiscalNFSeWebserviceRest(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url,
                                                     std::string method, std::string mimeType,
                                                     TWebserviceOpcoes opcoes)
    : TFiscalNFSeWebserviceNoSoap(owner, metodo, std::move(url), std::move(method), std::move(mimeType),
                                  std::move(opcoes)) {
  FPCorpo8Bits = true;
}

void TFiscalNFSeWebserviceRest::MontarEnvelope(const std::string& AMsg, const std::string&, const std::string&,
                                               const TListaTextos&) {
  Envio = AMsg;
  TomarHttpClient();
}

TFiscalNFSeWebserviceRest2::TFiscalNFSeWebserviceRest2(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url,
                                                       std::string method, std::string mimeType,
                                                       TWebserviceOpcoes opcoes)
    : TFiscalNFSeWebserviceNoSoap(owner, metodo, std::move(url), std::move(method), std::move(mimeType),
                                  std::move(opcoes)) {
  FPCorpo8Bits = true;
}

void TFiscalNFSeWebserviceRest2::MontarEnvelope(const std::string& AMsg, const std::string&, const std::string&,
                                                const TListaTextos&) {
  std::string usuario, senha;
  Credenciais(usuario, senha);
  // The message travels on one line; the JSON library escapes quotes, backslashes and control
  // characters, so no value can break the body or add members.
  std::string msg;
  for (char c : AMsg)
    if (c != '\n' && c != '\r') msg += c;
  fiscal::json corpo = fiscal::json::object();
  corpo["xml"] = msg;
  corpo["usuario"] = usuario;
  corpo["senha"] = senha;
  Envio = corpo.dump(-1, ' ', false, fiscal::json::error_handler_t::replace);
  TomarHttpClient();
}

TFiscalNFSeWebserviceMultipart::TFiscalNFSeWebserviceMultipart(fiscal::TFiscalDFe& owner, TMetodo metodo,
                                                               std::string url, std::string method,
                                                               std::string bound, TWebserviceOpcoes opcoes)
    : TFiscalNFSeWebserviceNoSoap(owner, metodo, std::move(url), std::move(method), "", std::move(opcoes)),
      FPBound(std::move(bound)) {
  FPCorpo8Bits = true;
  MimeType = "multipart/form-data; boundary=" + AspasDuplas(FPBound);
}

std::string TFiscalNFSeWebserviceMultipart::NomeArquivoEnvio() const {
  return PrefixoNomeArquivo() + "-" + FPArqEnv + ".xml";
}

TFiscalNFSeWebserviceMulti1::TFiscalNFSeWebserviceMulti1(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url,
                                                         std::string method, std::string /*mimeType*/,
                                                         TWebserviceOpcoes opcoes)
    : TFiscalNFSeWebserviceMultipart(owner, metodo, std::move(url), std::move(method),
                                     Hex8Aleatorio() + "_Synapse_boundary", std::move(opcoes)) {}

void TFiscalNFSeWebserviceMulti1::MontarEnvelope(const std::string& AMsg, const std::string&, const std::string&,
                                                 const TListaTextos&) {
  std::string usuario, senha;
  Credenciais(usuario, senha);
  const std::string arquivo = NomeArquivoEnvio();
  const std::string crlf = "\r\n";
  auto campo = [&](const std::string& nome, const std::string& valor) {
    return "--" + FPBound + crlf + "Content-Disposition: form-data; name=" + AspasDuplas(nome) + crlf + crlf + valor +
           crlf;
  };
  Envio = campo("login", usuario) + campo("senha", senha);
  for (const auto& [nome, valor] : CamposExtras) Envio += campo(nome, valor);
  Envio += "--" + FPBound + crlf + "Content-Disposition: form-data; name=" +
           AspasDuplas(NomeParteArquivo.empty() ? "f1" : NomeParteArquivo) + "; filename=" + AspasDuplas(arquivo) +
           crlf + "Content-Type: text/xml" + crlf + crlf + AMsg + crlf + "--" + FPBound + "--" + crlf;
  TomarHttpClient();
}

TFiscalNFSeWebserviceMulti2::TFiscalNFSeWebserviceMulti2(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url,
                                                         std::string method, std::string /*mimeType*/,
                                                         TWebserviceOpcoes opcoes)
    : TFiscalNFSeWebserviceMultipart(owner, metodo, std::move(url), std::move(method),
                                     "----=_Part_3_" + Hex8Aleatorio(), std::move(opcoes)) {}

void TFiscalNFSeWebserviceMulti2::MontarEnvelope(const std::string& AMsg, const std::string&, const std::string&,
                                                 const TListaTextos&) {
  const std::string arquivo = NomeArquivoEnvio();
  const std::string crlf = "\r\n";
  Envio.clear();
  for (const auto& [nome, valor] : CamposExtras)
    Envio += "--" + FPBound + crlf + "Content-Disposition: form-data; name=" + AspasDuplas(nome) + crlf + crlf + valor +
             crlf;
  Envio += "--" + FPBound + crlf + "Content-Type: text/xml; charset=Cp1252; name=" + arquivo + crlf +
           "Content-Transfer-Encoding: binary" + crlf + "Content-Disposition: form-data; name=" +
           AspasDuplas(NomeParteArquivo.empty() ? arquivo : NomeParteArquivo) + "; filename=" + AspasDuplas(arquivo) +
           crlf + crlf + AMsg + crlf + "--" + FPBound + "--" + crlf;
  TomarHttpClient();
}

}  // namespace nfse
