#pragma once
// The provider base of the platforms on the ABRASF layout, versions 2.00 to 2.04: the emission in its
// four modes (asynchronous and synchronous batch, unit, test), the batch query, the query by RPS,
// the NFS-e queries by number range, by services provided and by services taken, the cancellation
// and the substitution, each as its prepare, message, signing and reply steps. Every request is
// written as text with the message prefix on the envelope elements and the types prefix inside.
//
// An adapter supplies its web-service client (InstanciarWebservice, through CriarWebservice) and,
// in its AjustarPadroes after this one, the data that differ: namespaces and element names
// (ConfigMsgDados, AtribuirNameSpace), what is signed (ConfigAssinar), schemas (ConfigSchemas),
// versions and limits (ConfigWebServices, ConfigGeral), code tables (Codigos), the writer's
// occurrences and formats (OcorrenciasEscrita, AjusteEscrita), the reply date formats
// (FpFormatoData...) and, where a platform's codes mark alerts otherwise, CodigoEhAlerta/CodigoEhErro.
#include "nfse/abrasf/provedor.h"
#include "nfse/abrasf2/gravar_xml.h"
#include "nfse/abrasf2/ler_xml.h"

namespace nfse {

class TFiscalNFSeProviderABRASFv2 : public TFiscalNFSeProviderABRASF {
 public:
  using TFiscalNFSeProviderABRASF::TFiscalNFSeProviderABRASF;

  void AjustarPadroes() override;

  // Occurrences and format changes the layout's writer takes (see TNFSeW_ABRASFv2).
  TOcorrenciasABRASFv2 OcorrenciasEscrita;
  TAjusteEscrita AjusteEscrita;

 protected:
  std::unique_ptr<TNFSeWClass> InstanciarEscritor(TNFSe& nfse) override;
  std::unique_ptr<TNFSeRClass> InstanciarLeitor(TNFSe& nfse) override;

  PK_NFSE_ETAPAS(Emissao, TNFSeEmiteResponse)
  PK_NFSE_ETAPAS(ConsultaLoteRps, TNFSeConsultaLoteRpsResponse)
  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override;
  // The NFS-e query runs as one of its three variants (range, services provided, services taken)
  // by InfConsultaNFSe.tpConsulta; by number it is a range query, by key or code it is X001.
  PK_NFSE_ETAPAS(ConsultaNFSe, TNFSeConsultaNFSeResponse)
  void AssinarMsgConsultaNFSe(TNFSeConsultaNFSeResponse& R) override;
  PK_NFSE_ETAPAS(Cancelamento, TNFSeCancelaNFSeResponse)
  PK_NFSE_ETAPAS(Substituicao, TNFSeSubstituiNFSeResponse)

  // ---- the three NFS-e query variants ----
  virtual void MontarConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R);
  virtual void ComporMsgConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P);
  virtual void AssinarMsgConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R);
  virtual void LerRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R);
  virtual void MontarConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R);
  virtual void ComporMsgConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P);
  virtual void AssinarMsgConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R);
  virtual void LerRetornoConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R);
  virtual void MontarConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& R);
  virtual void ComporMsgConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P);
  virtual void AssinarMsgConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& R);
  virtual void LerRetornoConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& R);

  // ---- reply messages ----
  // A message (with text) whose code contains "L000" is an alert; any other with text an error.
  virtual bool CodigoEhAlerta(const std::string& codigo, const std::string& mensagem);
  virtual bool CodigoEhErro(const std::string& codigo, const std::string& mensagem);
  // Reads every message of a reply node into Erros and Alertas: the list element (tagLista, else
  // "MensagemRetorno") item by item (tagItem, or the element itself when it has none), the batch's list
  // (LerMensagensDoLote), and every item of "ListaMensagemAlertaRetorno" as an alert.
  virtual void LerListaMensagens(const fiscal::TFiscalXmlNode& no, TNFSeWebserviceResponse& R,
                                 const std::string& tagLista, const std::string& tagItem);
  // The messages naming an RPS of the batch: the node's "ListaMensagemRetornoLote", its items
  // "MensagemRetorno" as the schema names them or "MensagemRetornoLote", each with the RPS it names. A
  // platform reading messages of its own form reads these too.
  void LerMensagensDoLote(const fiscal::TFiscalXmlNode& no, TNFSeWebserviceResponse& R);
  // A reply without its ListaNfse: X202, unless the platform's own errors say why.
  void SemListaNfse(TNFSeWebserviceResponse& R);

  // The emission reply's messages, receipt date and protocol; with `comNotas`, the invoices of its
  // list (see NotasDaLista).
  std::vector<fiscal::TFiscalXmlNode> LerRecepcao(const fiscal::TFiscalXmlNode& raiz, TNFSeEmiteResponse& R,
                                                  bool comNotas);
  // The CompNfse of a reply's ListaNfse, whose messages are read too: none, with X202 when there is
  // no list and X203 when it holds no invoice.
  std::vector<fiscal::TFiscalXmlNode> NotasDaLista(const fiscal::TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R);

  // The cancellation of a returned NFS-e (CompNfse/NfseCancelamento): its date into DataCanc and
  // "Nota Cancelada" when it has one.
  void LerCancelamentoDaNota(const fiscal::TFiscalXmlNode& comp, TNFSeWebserviceResponse& R);

  // One returned NFS-e (Nfse node, its CompNfse): a summary, the response's numbers, and the document
  // attached to the list's invoice of its RPS (else of its number, else a new one) and saved. False
  // when the InfNfse or the declaration is missing.
  bool RegistrarNotaRetornada(const fiscal::TFiscalXmlNode& nfse, const fiscal::TFiscalXmlNode& comp,
                              TNFSeWebserviceResponse& R);
  bool RegistrarNotaConsultada(const fiscal::TFiscalXmlNode& nfse, const fiscal::TFiscalXmlNode& comp,
                               TNFSeWebserviceResponse& R);

  // The issuer as the messages carry it: CpfCnpj (with Cnpj or Cpf) and InscricaoMunicipal (left
  // out when empty), with the prefix.
  std::string IdentificacaoPrestador(const std::string& P2) const override;

 private:
  // The messages of a list element, item by item (its children of those names, or the element itself
  // when it has none), by the platform's rule of alerts and errors.
  void LerMensagensDaLista(const fiscal::TFiscalXmlNode& lista, TNFSeWebserviceResponse& R,
                           const std::vector<std::string>& tagsItem);
  bool RegistrarNota(const fiscal::TFiscalXmlNode& nfse, const fiscal::TFiscalXmlNode& comp,
                     TNFSeWebserviceResponse& R, fiscal::TFiscalTipoCampo formatoData);
  // The reply of the three query variants (with or without a ListaNfse).
  void LerRetornoListaNFSe(TNFSeConsultaNFSeResponse& R, bool listaObrigatoria);
  // A query variant's parameters: the namespaces and prefixes of its element; R.Metodo set.
  TNFSeParamsResponse ParametrosVariante(TNFSeConsultaNFSeResponse& R, const TDocElement& elemento, TMetodo metodo);
  // A query variant's message: root `raiz` with the issuer under `emissor`, the filters and the page.
  std::string MensagemVariante(const TNFSeConsultaNFSeResponse& R, const TNFSeParamsResponse& P,
                               const std::string& raiz, const std::string& emissor) const;
  // Signs a query variant's message (X801 on failure).
  void AssinarVariante(TNFSeConsultaNFSeResponse& R, bool assinar, const TDocElement& elemento);
  // The filters of the services-provided and -taken queries.
  std::string FiltrosServico(const TInfConsultaNFSe& inf, const std::string& p, const std::string& p2, bool tomado);
};

// The ABRASF version 2 namespace.
inline constexpr const char* kNameSpaceABRASFv2 = "http://www.abrasf.org.br/nfse.xsd";

}  // namespace nfse
