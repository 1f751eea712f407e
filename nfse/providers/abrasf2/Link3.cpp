// Link3: ABRASF 2.00 over SOAP 1.1 in the platform's own service namespace (prefix tns, from the
// municipality's parameters). Operations have lower-case-initial names, the bare name is the SOAP
// action, the escaped message is the whole content of the operation element and the reply sits under
// return / outputXML. The RPS declaration has no Id; the ISS value and the rate are always written.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilLink3200() {
  TPerfilABRASFv2 p;
  // No schema of the platform's own, none of ABRASF for 2.00: the 2.01 schema (placed by the build).
  p.Xsd = "nfse_v2_01.xsd";
  p.Assinar = kAssinarEmissoes;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    o.NrOcorrValorIss = 1;
    o.NrOcorrAliquota = 1;
    o.GerarIDDeclaracao = false;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "";                 // the escaped message directly in the operation element
  L.PrefixoNameSpace = "tns";
  L.NameSpace = "";                // the environment's configured one
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.BaseAcao = TBaseAcao::Nenhuma; // the bare operation name
  L.SeparadorAcao = "";
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASF(), {{tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfsePorFaixaResposta"}}),
      {"tns:{nome}", "{nome}", {"return", "outputXML", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Link3200, TFiscalNFSeProviderABRASFv2, PerfilLink3200)
