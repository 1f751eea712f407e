#pragma once
// Own-layout documents read and written field by field: a platform says which of its elements holds
// which field of the invoice (a name table per group: address, party, or a plain list of {element,
// field}), and the kit reads or writes them all the same way. The names, the order written and each
// element's size and occurrence stay the platform's.
#include <initializer_list>
#include <string>
#include <string_view>

#include "fiscal/xml.h"
#include "nfse/nfse.h"

namespace nfse {

// The element names of an address's fields in a platform's document. A field whose name is left
// empty (the default) is not in the document and is left as it is.
struct TCamposEndereco {
  std::string_view Endereco = {}, Numero = {}, Complemento = {}, Bairro = {}, CodigoMunicipio = {}, xMunicipio = {},
                   UF = {}, CEP = {};
};

// The element names of a party (provider, taker, intermediary): identification, names, contact and,
// when the address lies among the same children, its address.
struct TCamposPessoa {
  std::string_view CpfCnpj = {}, InscricaoMunicipal = {}, InscricaoEstadual = {}, RazaoSocial = {}, NomeFantasia = {},
                   Telefone = {}, Email = {};
  TCamposEndereco Endereco = {};
};

// Each named field read as the trimmed text of the child of `no` of that name (any namespace; an
// absent child reads as empty).
void LerEndereco(const fiscal::TFiscalXmlNode& no, TEndereco& endereco, const TCamposEndereco& nomes);
void LerPessoa(const fiscal::TFiscalXmlNode& no, TDadosPrestador& prestador, const TCamposPessoa& nomes);
void LerPessoa(const fiscal::TFiscalXmlNode& no, TDadosTomador& tomador, const TCamposPessoa& nomes);
// The intermediary has no trade name: a NomeFantasia named for it is not read.
void LerPessoa(const fiscal::TFiscalXmlNode& no, TDadosIntermediario& intermediario, const TCamposPessoa& nomes);

// Plain lists of {element name, field}: texts trimmed, amounts read by `tipo` ("." or "," as the
// separator; an absent element reads as 0).
struct TCampoTexto {
  std::string_view Nome;
  std::string* Destino;
};
struct TCampoDecimal {
  std::string_view Nome;
  double* Destino;
};
void LerTextos(const fiscal::TFiscalXmlNode& no, std::initializer_list<TCampoTexto> campos);
void LerDecimais(const fiscal::TFiscalXmlNode& no, std::initializer_list<TCampoDecimal> campos,
                 fiscal::TFiscalTipoCampo tipo = fiscal::tcDe2);

// One element to write: its type, name, sizes and occurrence (1 required, 0 left out when empty,
// negative never written), the value and the alert's description.
struct TCampoEscrito {
  fiscal::TFiscalTipoCampo Tipo;
  std::string_view Nome;
  int Min, Max, Ocorrencia;
  fiscal::TFiscalValor Valor;
  std::string_view Descricao = {};
};

// The fields made by the writer's typed rules, in the order listed, and appended to `pai` (a field
// the rules leave out adds nothing); `id` names them in alerts; with a `prefixo` each name goes after
// it ("eis1" and "Valor": eis1:Valor).
void EscreverCampos(fiscal::TFiscalXmlWriter& escritor, fiscal::TFiscalXmlNode& pai,
                    std::initializer_list<TCampoEscrito> campos, std::string_view id = "#1",
                    std::string_view prefixo = {});

}  // namespace nfse
