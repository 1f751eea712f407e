#pragma once
// The national NFS-e standard: one REST service for every municipality. A DPS (the declaration of
// a service) is written, signed with RSA-SHA256, compressed with gzip, encoded in Base64 and posted
// inside a small JSON body; the service answers JSON and returns the authorised NFS-e the same way.
// Cancellation and substitution are events (a signed "pedRegEvento" posted to the NFS-e's event
// resource); the remaining operations are GET requests whose path carries the query.
#include <memory>
#include <optional>
#include <string>

#include "fiscal/json.h"
#include "nfse/provedor_proprio.h"
#include "nfse/transportes.h"

namespace nfse {

inline constexpr const char* kNameSpacePadraoNacional = "http://www.sped.fazenda.gov.br/nfse";

// The client of every call: the envelope is the message itself, sent as JSON; replies are JSON,
// except the print-out, whose bytes are kept as they came.
class TFiscalNFSeWebservicePadraoNacional : public TFiscalNFSeWebserviceRest {
 public:
  using TFiscalNFSeWebserviceRest::TFiscalNFSeWebserviceRest;

  std::string GerarNFSe(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarNFSePorRps(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarNFSePorChave(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string EnviarEvento(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarEvento(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarDFe(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarParam(const std::string& ACabecalho, const std::string& AMSG) override;

 protected:
  std::string TratarXmlRetornado(const std::string& aXML) override;

 private:
  std::string Pedir(const std::string& AMSG);
};

class TFiscalNFSeProviderPadraoNacional : public TFiscalNFSeProviderProprio {
 public:
  using TFiscalNFSeProviderProprio::TFiscalNFSeProviderProprio;

  void AjustarPadroes() override;

  // The special tax regimes by their national codes ("0" none to "6" professional society).
  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, const std::string& s) override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) override;

  // For the DPS and the event: schema check, then the body (gzip + Base64 inside JSON), its path and
  // POST. Any other operation is a GET prepared by its own step.
  void ValidarMensagem(TNFSeWebserviceResponse& R, TMetodo metodo) override;

  // A date-time of this machine as the documents write it: in the legal time of the state `uf`
  // (or as the component's time-zone setting says), with its offset.
  std::string DataHoraComFuso(fiscal::TDateTime dt, const std::string& uf) const;

  // The route of the next request (method and path; read by the tests of the requests).
  const TRota& Rota() const { return FpRota; }

 protected:
  std::unique_ptr<TNFSeWClass> InstanciarEscritor(TNFSe& nfse) override;
  std::unique_ptr<TNFSeRClass> InstanciarLeitor(TNFSe& nfse) override;
  std::unique_ptr<TFiscalNFSeWebservice> InstanciarWebservice(TMetodo metodo) override;

  void MontarEmissao(TNFSeEmiteResponse& R) override;
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override;
  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override;
  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override;
  void MontarConsultaNFSePorChave(TNFSeConsultaNFSeResponse& R) override;
  void LerRetornoConsultaNFSePorChave(TNFSeConsultaNFSeResponse& R) override;

  void MontarEnvioEvento(TNFSeEnviarEventoResponse& R) override;
  void AssinarMsgEnvioEvento(TNFSeEnviarEventoResponse& R) override;
  void LerRetornoEnvioEvento(TNFSeEnviarEventoResponse& R) override;
  void MontarConsultaEvento(TNFSeConsultarEventoResponse& R) override;
  void LerRetornoConsultaEvento(TNFSeConsultarEventoResponse& R) override;
  void MontarConsultaDFe(TNFSeConsultarDFeResponse& R) override;
  void LerRetornoConsultaDFe(TNFSeConsultarDFeResponse& R) override;
  void MontarConsultaParam(TNFSeConsultarParamResponse& R) override;
  void LerRetornoConsultaParam(TNFSeConsultarParamResponse& R) override;

 private:
  // Signs with RSA-SHA256 (the national service refuses SHA-1 signatures).
  std::string AssinarSha256(const std::string& xml, const std::string& docElement, const std::string& infElement,
                            const std::string& idAttr);
  // An empty reply is no success: X201, and true so the reader stops.
  bool SemRetorno(TNFSeWebserviceResponse& R);
  // A reply with an HTTP error status (400 and above) that brought no error of its own is an error:
  // its code the status, its text the body's message ("mensagem", "message", "detail" or "title" of
  // a JSON object, else the body text). True when one was added.
  bool ErroHttp(TNFSeWebserviceResponse& R);
  // The common start of every JSON reply: X201 for an empty reply, else the parsed object with its
  // message lists read, Sucesso and Data set. False when there is nothing to read further.
  bool IniciarLeituraJson(TNFSeWebserviceResponse& R, fiscal::TFiscalJSONObject& json, bool chavesMaiusculas = false);
  // The message lists of a reply: errors under `chaveErros`, "erros" and "erro"; alerts under
  // "Alertas" and "alertas"; each item an object with Codigo/Descricao/Complemento (or in lower case).
  void LerMensagensJson(const fiscal::TFiscalJSONObject& json, TNFSeWebserviceResponse& R,
                        const std::string& chaveErros);
  // The NFS-e of a reply (gzip + Base64 in "nfseXmlGZipB64"): attached to the invoice of its DPS,
  // or loaded as a new one, and saved. X203 when there is none; false then.
  bool LerNFSeRetornada(TNFSeWebserviceResponse& R, const fiscal::TFiscalJSONObject& json, bool lerNumero);
  // A processed event document: its id, sequence, type, processing time and NFS-e key into R;
  // the document saved under the event path.
  void LerDocumentoEvento(TNFSeWebserviceResponse& R, const std::string& xml);

  // Sets the route of the next request: its method, path template and values, and the operation
  // whose address it goes to. R.ArquivoEnvio becomes the path (what a GET request sends).
  void Rotear(TNFSeWebserviceResponse& R, const char* metodoHttp, std::string caminho, TValoresRota valores,
              std::optional<TMetodo> endereco = std::nullopt);
  // Whether the municipal parameters and the DANFSe are served by the national data environment:
  // its address is configured apart from the emission's (the built-in parameter text does so); a
  // replacement file that gives the emission address only keeps them on the emission host.
  bool NoAmbienteDeDados() const;

  TRota FpRota{"GET", "", "", ""};
  TValoresRota FpValores;
  std::optional<TMetodo> FpEndereco;  // the operation whose address the request goes to (else its own)
  std::string FpChave;
  int FpTipoConsultaEvento = 1;
};

// gzip (with the header the national service expects) and Base64, and back (gzip, zlib, zip or raw
// deflate, told by the first bytes).
std::string CompactarBase64(const std::string& texto);
std::string DescompactarBase64(const std::string& base64);

// The JSON body of a POST: one member holding the Base64 text, on one line without blanks.
std::string CorpoJsonBase64(const std::string& membro, const std::string& base64);

}  // namespace nfse
