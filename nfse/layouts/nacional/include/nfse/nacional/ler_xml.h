#pragma once
// The reader of the national standard's documents: an authorised NFS-e (root "NFSe", with the
// issuer, the computed values and the DPS it came from) or a DPS alone (root "DPS"). Events are
// read by the provider itself.
#include "nfse/ler_xml.h"

namespace nfse {

class TNFSeR_PadraoNacional : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  bool LerXml() override;

 private:
  using TNode = fiscal::TFiscalXmlNode;

  bool LerXmlNfse(const TNode& raiz);
  bool LerXmlRps(const TNode& raiz);
  void LerInfNFSe(const TNode& pai);
  void LerEmitente(const TNode& pai);
  void LerValoresNFSe(const TNode& pai);
  void LerInfDPS(const TNode& pai);
  void LerSubstituicao(const TNode& pai);
  void LerPrestador(const TNode& pai);
  void LerPessoa(const TNode& no, TIdentificacao& id, std::string& razao, TEndereco& end, TContato& contato);
  void LerEndereco(const TNode& pai, TEndereco& end, bool somenteCMunCEP);
  void LerEnderecoLocal(const TNode& pai, TEndereco& end);
  void LerServico(const TNode& pai);
  void LerValores(const TNode& pai);
  void LerDocumentos(const TNode& pai);
  void LerTribMun(const TNode& pai);
  void LerTribFed(const TNode& pai);
  void LerTotTrib(const TNode& pai);
  // Name and state of a municipality from the parameter text.
  void Municipio(const std::string& codigo, std::string& nome, std::string& uf) const;
};

}  // namespace nfse
