// ISSCuritiba: ABRASF 1.00 over SOAP 1.2 (the action in the content type). Each operation element
// declares the service namespace as its default and holds the message as it stands; the header text
// is not sent. The messages are in the platform's own namespace (its schema ships in the program).
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

// The platform's service namespace and the namespace of its messages.
constexpr const char* kNameSpaceServicoISSCuritiba = "http://www.e-governeapps2.com.br/";
constexpr const char* kNameSpaceISSCuritiba = "http://isscuritiba.curitiba.pr.gov.br/iss/nfse.xsd";

TPerfilABRASFv1 PerfilISSCuritiba() {
  TPerfilABRASFv1 p;
  p.Identificador = "id";
  p.NameSpaceDocumento = kNameSpaceISSCuritiba;
  p.Assinar = kAssinarLote;
  // The item code as digits; the rate as a fraction (5 % as 0.05).
  p.Escrita = [](TOcorrenciasABRASFv1&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsSemFormatacao;
    a.DivAliq100 = true;
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap12;
  L.Corpo = TFormaCorpo::SimplesNoElemento;
  L.PrefixoNameSpace = "";
  L.NameSpace = kNameSpaceServicoISSCuritiba;
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.SeparadorAcao = "";  // the namespace ends with "/"
  L.Limpeza = kLimpezaBase;
  L.Operacoes = OperacoesDoModelo(OperacoesABRASFv1(), {"{NOME}", "{NOME}", {"{NOME}Result"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(ISSCuritiba, TFiscalNFSeProviderABRASFv1, PerfilISSCuritiba)
