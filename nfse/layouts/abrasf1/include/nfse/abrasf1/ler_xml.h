#pragma once
// The ABRASF version 1.00 reader: an RPS (Rps/InfRps, as the writer of this layout writes it) or an
// NFS-e returned by a platform (CompNfse/Nfse/InfNfse, also wrapped in tcCompNfse or given bare, with
// its cancellation and substitution parts), into one invoice. Documents with or without namespace
// prefixes read alike. Platform readers usually override only the date readers.
#include "nfse/ler_xml.h"

namespace nfse {

class TNFSeR_ABRASFv1 : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // Raises "Arquivo xml não carregado." for no text and "Arquivo xml vazio." for a text without an
  // element; a text that is not well-formed raises the parser's error.
  bool LerXml() override;

  // DataHoraCancelamento, else DataHora, else Datahora.
  fiscal::TDateTime LerDataHoraCancelamento(const fiscal::TFiscalXmlNode& no) override;
  virtual void LerInfNfse(const fiscal::TFiscalXmlNode& no);
  bool LerXmlRps(const fiscal::TFiscalXmlNode& raiz) override;
  bool LerXmlNfse(const fiscal::TFiscalXmlNode& raiz) override;

 protected:
  // NaturezaOperacao, RegimeEspecialTributacao, OptanteSimplesNacional and IncentivadorCultural.
  void LerIndicadores(const fiscal::TFiscalXmlNode& inf);
  // Each group reader takes the element in hand and does nothing when its child is absent.
  void LerServico(const fiscal::TFiscalXmlNode& no);
  void LerValores(const fiscal::TFiscalXmlNode& no);
  void LerItensServico(const fiscal::TFiscalXmlNode& no);
  void LerPrestador(const fiscal::TFiscalXmlNode& no);
  void LerPrestadorServico(const fiscal::TFiscalXmlNode& no);
  void LerTomadorServico(const fiscal::TFiscalXmlNode& no);
  void LerIntermediarioServico(const fiscal::TFiscalXmlNode& no);
  void LerNfseCancelamento(const fiscal::TFiscalXmlNode& no);
  void LerConfirmacao(const fiscal::TFiscalXmlNode& no);
};

}  // namespace nfse
