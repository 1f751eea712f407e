#pragma once
// The seven ways of reaching a municipal platform. Each transport only builds the request body
// (Envio) and its HTTP headers; every platform adapter's client derives from one of them. Adapters
// make their clients with TFiscalNFSeProvider::CriarWebservice, which passes the adapter's options
// (they have no default here, so a client cannot be made without them).
// SOAP and the plain body send UTF-8; REST, the JSON wrapper and the multipart forms send CP1252.
#include "nfse/webservice.h"

namespace nfse {

inline constexpr const char* kSoap11EnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kSoap12EnvelopeNs = "http://www.w3.org/2003/05/soap-envelope";

// Encloses in double quotes, doubling any double quote inside.
std::string AspasDuplas(const std::string& s);

class TFiscalNFSeWebserviceSoap11 : public TFiscalNFSeWebservice {
 public:
  TFiscalNFSeWebserviceSoap11(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url, std::string method,
                              std::string mimeType, TWebserviceOpcoes opcoes);
 protected:
  void MontarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                      const TListaTextos& ANameSpaces) override;
};

class TFiscalNFSeWebserviceSoap12 : public TFiscalNFSeWebservice {
 public:
  TFiscalNFSeWebserviceSoap12(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url, std::string method,
                              std::string mimeType, TWebserviceOpcoes opcoes);
 protected:
  void MontarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                      const TListaTextos& ANameSpaces) override;
};

class TFiscalNFSeWebserviceNoSoap : public TFiscalNFSeWebservice {
 public:
  TFiscalNFSeWebserviceNoSoap(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url, std::string method,
                              std::string mimeType, TWebserviceOpcoes opcoes);
 protected:
  std::string ExtrairCorpoSoap(const std::string& aXML) override { return aXML; }
  void MontarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                      const TListaTextos& ANameSpaces) override;
  // The trimmed login and password; an empty one goes through the error routine with the platform's name.
  void Credenciais(std::string& usuario, std::string& senha);
};

class TFiscalNFSeWebserviceRest : public TFiscalNFSeWebserviceNoSoap {
 public:
  TFiscalNFSeWebserviceRest(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url, std::string method,
                            std::string mimeType, TWebserviceOpcoes opcoes);
 protected:
  void MontarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                      const TListaTextos& ANameSpaces) override;
};

class TFiscalNFSeWebserviceRest2 : public TFiscalNFSeWebserviceNoSoap {
 public:
  TFiscalNFSeWebserviceRest2(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url, std::string method,
                             std::string mimeType, TWebserviceOpcoes opcoes);
 protected:
  void MontarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                      const TListaTextos& ANameSpaces) override;
};

// The multipart forms: a random boundary, chosen once per client, and the file name of the upload.
class TFiscalNFSeWebserviceMultipart : public TFiscalNFSeWebserviceNoSoap {
 public:
  const std::string& Boundary() const { return FPBound; }
  // The name of the file part (empty: the transport's, "f1" or the file's name) and further text
  // fields sent before it, as a platform's form asks.
  std::string NomeParteArquivo;
  std::vector<std::pair<std::string, std::string>> CamposExtras;
 protected:
  TFiscalNFSeWebserviceMultipart(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url, std::string method,
                                 std::string bound, TWebserviceOpcoes opcoes);
  std::string NomeArquivoEnvio() const;
  std::string FPBound;
};

class TFiscalNFSeWebserviceMulti1 : public TFiscalNFSeWebserviceMultipart {
 public:
  TFiscalNFSeWebserviceMulti1(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url, std::string method,
                              std::string mimeType, TWebserviceOpcoes opcoes);
 protected:
  void MontarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                      const TListaTextos& ANameSpaces) override;
};

class TFiscalNFSeWebserviceMulti2 : public TFiscalNFSeWebserviceMultipart {
 public:
  TFiscalNFSeWebserviceMulti2(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url, std::string method,
                              std::string mimeType, TWebserviceOpcoes opcoes);
 protected:
  void MontarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                      const TListaTextos& ANameSpaces) override;
};

}  // namespace nfse
