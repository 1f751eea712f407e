#pragma once
// The DPS writer of the national standard (layout version 1.00): one invoice into the "DPS"
// document that the national service authorises into an NFS-e. Every value goes through the typed
// node creation of the writer base, so missing or out-of-range values become alerts and the
// document is always written; the schema check before sending is what refuses a bad DPS.
#include <string>

#include "nfse/gravar_xml.h"

namespace nfse {

class TNFSeW_PadraoNacional : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;

  bool GerarXml() override;

  // The 42 digits after "DPS" of the DPS identifier: municipality (7), 1 for a CPF or 2 for a CNPJ,
  // the registration (14), the series (5) and the number (15), each left-padded with zeros or cut.
  static std::string GerarIdDPS(const std::string& codigoMunicipio, const std::string& cpfCnpj,
                                const std::string& serie, const std::string& numero);

 private:
  using TNode = fiscal::TFiscalXmlNode;

  TNode No(fiscal::TFiscalTipoCampo tipo, const char* tag, int min, int max, int ocorrencia,
           const fiscal::TFiscalValor& valor);
  TNode Grupo(const char* nome);

  TNode GerarInfDPS();
  TNode GerarSubstituicao();
  TNode GerarPrestador();
  TNode GerarRegTrib();
  TNode GerarTomador();
  TNode GerarIntermediario();
  TNode GerarServico();
  TNode GerarValores();
  TNode GerarTribMun();
  TNode GerarTribFed();
  TNode GerarTotTrib();
  TNode GerarDocumentos();

  // Identification of a party (CNPJ, CPF, NIF or the reason for no NIF), then CAEPF and IM.
  void GerarIdentificacao(TNode& pai, const TIdentificacao& id);
  // A taker, intermediary or supplier: identification, name, address, telephone and e-mail.
  TNode GerarPessoa(const char* nome, const TIdentificacao& id, const std::string& razao, const TEndereco& end,
                    const TContato& contato);
  // "end" of a taker, intermediary or supplier: national (municipality and CEP) or foreign.
  TNode GerarEnderecoPessoa(const TEndereco& end);
  TNode GerarEnderecoExterior(const TEndereco& end);
  // "end" of a construction site or an event: CEP, or the foreign postal code, city and region.
  TNode GerarEnderecoLocal(const TEndereco& end);
  void GerarLogradouro(TNode& end, const TEndereco& e);

  std::string FpVersao;
};

}  // namespace nfse
