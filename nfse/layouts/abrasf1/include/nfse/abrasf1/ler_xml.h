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

  // Dates of the document, each from the child of the element in hand.
  virtual fiscal::TDateTime LerDataHoraCancelamento(const fiscal::TFiscalXmlNode& no);
  virtual fiscal::TDateTime LerDataHora(const fiscal::TFiscalXmlNode& no);
  virtual fiscal::TDateTime LerDataEmissao(const fiscal::TFiscalXmlNode& no);
  virtual fiscal::TDateTime LerDataEmissaoRps(const fiscal::TFiscalXmlNode& no);
  virtual fiscal::TDateTime LerCompetencia(const fiscal::TFiscalXmlNode& no);
  virtual void LerInfNfse(const fiscal::TFiscalXmlNode& no);
  virtual void LerConstrucaoCivil(const fiscal::TFiscalXmlNode& no);
  virtual bool LerXmlRps(const fiscal::TFiscalXmlNode& raiz);

  bool LerXmlNfse(const fiscal::TFiscalXmlNode& raiz);

 protected:
  // Each group reader takes the element in hand and does nothing when its child is absent.
  void LerServico(const fiscal::TFiscalXmlNode& no);
  void LerValores(const fiscal::TFiscalXmlNode& no);
  void LerItensServico(const fiscal::TFiscalXmlNode& no);
  void LerPrestador(const fiscal::TFiscalXmlNode& no);
  void LerPrestadorServico(const fiscal::TFiscalXmlNode& no);
  void LerIdentificacaoPrestador(const fiscal::TFiscalXmlNode& no);
  void LerEnderecoPrestador(const fiscal::TFiscalXmlNode& no, const std::string& tag);
  void LerContatoPrestador(const fiscal::TFiscalXmlNode& no);
  void LerTomadorServico(const fiscal::TFiscalXmlNode& no);
  void LerIdentificacaoTomador(const fiscal::TFiscalXmlNode& no);
  void LerEnderecoTomador(const fiscal::TFiscalXmlNode& no);
  void LerContatoTomador(const fiscal::TFiscalXmlNode& no);
  void LerIntermediarioServico(const fiscal::TFiscalXmlNode& no);
  void LerOrgaoGerador(const fiscal::TFiscalXmlNode& no);
  void LerNfseCancelamento(const fiscal::TFiscalXmlNode& no);
  void LerConfirmacao(const fiscal::TFiscalXmlNode& no);
  void LerPedido(const fiscal::TFiscalXmlNode& no);
  void LerInfPedidoCancelamento(const fiscal::TFiscalXmlNode& no);
  void LerIdentificacaoNfse(const fiscal::TFiscalXmlNode& no);
  void LerInfConfirmacaoCancelamento(const fiscal::TFiscalXmlNode& no);
  void LerNfseSubstituicao(const fiscal::TFiscalXmlNode& no);
  void LerSubstituicaoNfse(const fiscal::TFiscalXmlNode& no);
};

// Shared by the ABRASF readers: the CPF or CNPJ of a `CpfCnpj` element, a value longer than 11
// characters made exactly 14 (zero-padded on the left or cut).
std::string LerCpfCnpjABRASF(const fiscal::TFiscalXmlNode& cpfCnpj);
std::string Ajustar14(const std::string& documento);
// Every "&amp;" as "&" (values some platforms escape twice).
std::string RestaurarEntidades(std::string texto);

}  // namespace nfse
