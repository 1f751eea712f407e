#pragma once
// The provider base of the platforms on the ABRASF layout version 1.00: the asynchronous RPS batch,
// the batch situation and batch queries, the NFS-e query by RPS, the NFS-e query (by number or
// period) and the cancellation, each as its prepare, message and reply steps; the services the
// layout does not have stop with "Serviço não implementado para este provedor.".
//
// An adapter on this layout supplies its web-service client (InstanciarWebservice, through
// CriarWebservice) and, in its AjustarPadroes after this one, the data that differ: namespaces and
// element names (ConfigMsgDados, AtribuirNameSpace), signing switches (ConfigAssinar), schemas
// (ConfigSchemas, AtribuirXsd), limits and switches (ConfigGeral), code tables (Codigos), the
// writer's occurrences and formats (OcorrenciasEscrita, AjusteEscrita) and the date formats of the
// replies (FpFormatoData...). The layout's writer and reader are made here unless it makes its own.
#include <vector>

#include "nfse/abrasf/provedor.h"
#include "nfse/abrasf1/gravar_xml.h"
#include "nfse/abrasf1/ler_xml.h"

namespace nfse {

class TFiscalNFSeProviderABRASFv1 : public TFiscalNFSeProviderABRASF {
 public:
  using TFiscalNFSeProviderABRASF::TFiscalNFSeProviderABRASF;

  void AjustarPadroes() override;

  // Occurrences and format changes the layout's writer takes (see TNFSeW_ABRASFv1).
  TOcorrenciasABRASFv1 OcorrenciasEscrita;
  TAjusteEscrita AjusteEscrita;

 protected:
  std::unique_ptr<TNFSeWClass> InstanciarEscritor(TNFSe& nfse) override;
  std::unique_ptr<TNFSeRClass> InstanciarLeitor(TNFSe& nfse) override;

  PK_NFSE_ETAPAS(Emissao, TNFSeEmiteResponse)
  PK_NFSE_ETAPAS(ConsultaSituacao, TNFSeConsultaSituacaoResponse)
  PK_NFSE_ETAPAS(ConsultaLoteRps, TNFSeConsultaLoteRpsResponse)
  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override;
  PK_NFSE_ETAPAS(ConsultaNFSe, TNFSeConsultaNFSeResponse)
  // The query by number and by period are one message here (ConsultarNfseEnvio): both signed under
  // ConsultarNFSe's switch (a platform's own range query keeps its own).
  void AssinarMsgConsultaNFSe(TNFSeConsultaNFSeResponse& R) override;
  PK_NFSE_ETAPAS(Cancelamento, TNFSeCancelaNFSeResponse)

  // Adds every message of the reply's list to Erros: the list element (list tag, else
  // "ListaMensagemRetornoLote", else "Listamensagemretorno", else the root itself) and each of its
  // items (item tag, else "tcMensagemRetorno") with a Mensagem; the whole list, never only its first.
  virtual void LerListaMensagens(const fiscal::TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R,
                                 const std::string& tagItem, const std::string& tagLista);
  // One returned NFS-e (Nfse node, the element holding it): a summary, the response's numbers, and
  // the document attached to the list's invoice of its RPS (else of its number, else a new one) and
  // saved. False when the Nfse or its InfNfse is missing.
  bool RegistrarNotaRetornada(const fiscal::TFiscalXmlNode& nfse, const fiscal::TFiscalXmlNode& comp,
                              TNFSeWebserviceResponse& R);
  bool RegistrarNotaConsultada(const fiscal::TFiscalXmlNode& nfse, const fiscal::TFiscalXmlNode& comp,
                               TNFSeWebserviceResponse& R) {
    return RegistrarNotaRetornada(nfse, comp, R);
  }
  void LerConfirmacaoCancelamento(const fiscal::TFiscalXmlNode& no, TNFSeWebserviceResponse& R);
  // The invoices of a list element: its CompNfse (else ComplNfse) children, each either one invoice or
  // a holder of tcCompNfse invoices.
  static std::vector<fiscal::TFiscalXmlNode> NotasDaLista(const fiscal::TFiscalXmlNode& lista);
  // The NFS-e a query by RPS returned (`comp`, its CompNfse or ComplNfse, or a tcCompNfse inside it):
  // its cancellation, Id, number, verification code and date into R, the document attached to the
  // list's invoice of that number (else loaded as a new one) and saved. False without InfNfse.
  bool LerNotaPorRps(const fiscal::TFiscalXmlNode& comp, TNFSeConsultaNFSeporRpsResponse& R);

  // The unit emission (GerarNfse) some platforms offer beside the batch, for their MontarEmissao in
  // mode meUnitario: the count checks (X002; X003 above NumMaxRpsGerar; no minimum), the RPS of the
  // list prepared as in a batch (signed with RpsGerarNFSe) and put straight into GerarNfseEnvio, or,
  // with `comLoteRps`, into its LoteRps group (number, issuer, count and ListaRps). The root declares
  // GerarNFSe's namespace (none when empty).
  void MontarEmissaoUnitaria(TNFSeEmiteResponse& R, bool comLoteRps = false);
  // Its reply: the messages of ListaMensagemRetorno and of a ListaMensagemRetornoLote beside it,
  // DataRecebimento and Protocolo of the root, then every CompNfse of ListaNfse attached to the
  // list's invoice of its RPS (loaded as a new one when none matches) and saved, in document order.
  // X202 without ListaNfse, X203 without CompNfse, X999 for a CompNfse without its RPS number (those
  // before it stay attached). A success needs no error and a returned NFS-e. With
  // `codigoVerificacao`, a CodigoVerificacao of the root is the response's.
  void LerRetornoEmissaoUnitaria(TNFSeEmiteResponse& R, bool codigoVerificacao = false);

  // The issuer's identification as the messages carry it: Cnpj (digits) and InscricaoMunicipal
  // (left out when empty), each with the prefix.
  std::string IdentificacaoPrestador(const std::string& P2) const override;
};

// The ABRASF version 1 namespace.
inline constexpr const char* kNameSpaceABRASFv1 = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";

}  // namespace nfse
