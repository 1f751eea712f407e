#pragma once
// The ABRASF version 2 reader: an RPS (Rps/InfDeclaracaoPrestacaoServico) or an issued NFS-e
// (CompNfse/Nfse/InfNfse with its declaration, cancellation and substitution), into one invoice.
// The date readers are separate so that a platform reader can change the form or the element of one
// date; the other groups are read by the operations below, which platform readers override singly.
#include "nfse/ler_xml.h"

namespace nfse {

class TNFSeR_ABRASFv2 : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // Raises "Arquivo xml não carregado." for no text and "Arquivo xml vazio." for a text without an
  // element; a text that is not well-formed raises the parser's error.
  bool LerXml() override;

  // DataEmissao of the RPS group.
  fiscal::TDateTime LerDataEmissaoRps(const fiscal::TFiscalXmlNode& no) override;
  virtual void LerEnderecoPrestador(const fiscal::TFiscalXmlNode& no, const std::string& tag);
  virtual void LerListaServicos(const fiscal::TFiscalXmlNode& no);
  virtual void LerItensListaServicos(const fiscal::TFiscalXmlNode& lista);
  virtual void LerServico(const fiscal::TFiscalXmlNode& no);
  virtual void LerEnderecoTomador(const fiscal::TFiscalXmlNode& no);
  bool LerXmlNfse(const fiscal::TFiscalXmlNode& raiz) override;
  bool LerXmlRps(const fiscal::TFiscalXmlNode& raiz) override;

 protected:
  void LerInfNfse(const fiscal::TFiscalXmlNode& no);
  void LerValoresNfse(const fiscal::TFiscalXmlNode& inf);
  void LerDeclaracaoPrestacaoServico(const fiscal::TFiscalXmlNode& inf);
  void LerInfDeclaracaoPrestacaoServico(const fiscal::TFiscalXmlNode& no);
  void LerRps(const fiscal::TFiscalXmlNode& declaracao);
  void LerValores(const fiscal::TFiscalXmlNode& servico);
  // RetencoesFederais, ValorIssRetido, ValorLiquidoNfse and ValorTotalNotaFiscal from the others.
  void CalcularValores();
  void LerPrestador(const fiscal::TFiscalXmlNode& declaracao);
  void LerPrestadorServico(const fiscal::TFiscalXmlNode& inf);
  void LerTomador(const fiscal::TFiscalXmlNode& no);
  void LerIdentificacaoTomador(const fiscal::TFiscalXmlNode& tomador);
  void LerIntermediario(const fiscal::TFiscalXmlNode& declaracao);
  void LerNfseCancelamento(const fiscal::TFiscalXmlNode& raiz);
};

}  // namespace nfse
