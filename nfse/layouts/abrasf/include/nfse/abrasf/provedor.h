#pragma once
// What the provider bases of the ABRASF layouts (version 1.00 and versions 2.00 to 2.04) share: the
// reply date formats, the query by RPS, the batch message, the registration of a returned NFS-e, the
// cancellation reply's NFS-e identification and the services neither version offers.
#include <string>

#include "fiscal/xml.h"
#include "nfse/provedor.h"
#include "nfse/respostas.h"

namespace nfse {

// The steps of an operation a provider base implements: prepare, message and reply.
#define PK_NFSE_ETAPAS(Op, Resp)                                \
  void Montar##Op(Resp& R) override;                            \
  void ComporMsg##Op(Resp& R, TNFSeParamsResponse& P) override; \
  void LerRetorno##Op(Resp& R) override;

class TFiscalNFSeProviderABRASF : public TFiscalNFSeProvider {
 public:
  using TFiscalNFSeProvider::TFiscalNFSeProvider;

  // The framework's defaults, tcDatHor for the reply dates and the ABRASF layout.
  void AjustarPadroes() override;

 protected:
  // The layout's namespace, its version (data and attribute) and the header they give.
  void DefinirVersaoLayout(const std::string& nameSpace, const std::string& versao);

  // The query by RPS: IdentificacaoRps (Numero, Serie, Tipo) and the provider (X102 without a number).
  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override;
  void ComporMsgConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R, TNFSeParamsResponse& P) override;

  // Version 1.00 has no substitution and version 2 no batch situation query: each is not offered
  // ("Serviço não implementado para este provedor."; the substitution also reports X001).
  PK_NFSE_ETAPAS(ConsultaSituacao, TNFSeConsultaSituacaoResponse)
  PK_NFSE_ETAPAS(Substituicao, TNFSeSubstituiNFSeResponse)

  void MontarConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) override;
  void ComporMsgConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse&, TNFSeParamsResponse&) override {}
  void LerRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse&) override {}

#define PK_NFSE_NAO_OFERECIDO(Op, Resp)                                              \
  void Montar##Op(Resp&) override { NaoOferecido(); }                                \
  void ComporMsg##Op(Resp&, TNFSeParamsResponse&) override { NaoOferecido(); }       \
  void LerRetorno##Op(Resp&) override {}
  PK_NFSE_NAO_OFERECIDO(Token, TNFSeGerarTokenResponse)
  PK_NFSE_NAO_OFERECIDO(EnvioEvento, TNFSeEnviarEventoResponse)
  PK_NFSE_NAO_OFERECIDO(ConsultaEvento, TNFSeConsultarEventoResponse)
  PK_NFSE_NAO_OFERECIDO(ConsultaDFe, TNFSeConsultarDFeResponse)
  PK_NFSE_NAO_OFERECIDO(ConsultaParam, TNFSeConsultarParamResponse)
  PK_NFSE_NAO_OFERECIDO(ConsultaSeqRps, TNFSeConsultarSeqRpsResponse)
#undef PK_NFSE_NAO_OFERECIDO

  // A message's parameters: the namespaces and prefixes of its element and its root (TagEnvio).
  TNFSeParamsResponse ParametrosMensagem(const TDocElement& elemento);
  // The issuer as the layout's messages identify it, its elements with prefix P2.
  virtual std::string IdentificacaoPrestador(const std::string& P2) const = 0;
  // The batch message: the envelope element holding LoteRps with NumeroLote, the issuer (`emitente`),
  // QuantidadeRps and ListaRps (the signed RPS in P.Xml).
  std::string MensagemLote(const TNFSeEmiteResponse& R, const TNFSeParamsResponse& P,
                           const std::string& emitente) const;
  // A returned NFS-e (CompNfse `comp`): its summary, the response's numbers, and the document attached
  // to the list's invoice of its RPS (else of its number) and saved.
  void RegistrarNfse(TNFSeWebserviceResponse& R, const fiscal::TFiscalXmlNode& comp, const std::string& numero,
                     const std::string& codigo, const std::string& numRps, const std::string& serieRps,
                     fiscal::TDateTime data);
  // IdentificacaoNfse of a cancellation reply: Numero, Cnpj (with `cpfCnpj`, from its CpfCnpj where
  // given), InscricaoMunicipal and CodigoMunicipio.
  static void LerIdentificacaoNfse(const fiscal::TFiscalXmlNode& id, TIdentificacaoNfse& destino, bool cpfCnpj);

  // Node types of the reply dates (tcDatHor by default).
  fiscal::TFiscalTipoCampo FpFormatoDataRecebimento = fiscal::tcDatHor;
  fiscal::TFiscalTipoCampo FpFormatoDataEmissao = fiscal::tcDatHor;
  fiscal::TFiscalTipoCampo FpFormatoDataHora = fiscal::tcDatHor;

  // Status idle, then "Serviço não implementado para este provedor.".
  [[noreturn]] void NaoOferecido();
};

}  // namespace nfse
