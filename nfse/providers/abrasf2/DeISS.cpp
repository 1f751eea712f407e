// DeISS: ABRASF 2.03 over SOAP 1.1 with the standard operations under the prefix tns. The service
// namespace and the SOAP action's beginning come from the municipality's configuration, per
// environment. Most values are always written, zero included (ValorIss unless the municipality's
// "NaoGerarTag" names it).
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilDeISS203() {
  TPerfilABRASFv2 p = PerfilPublicado("2.03");
  p.Assinar = kAssinarEmissoesSubstituicaoCompleta;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams& params) {
    a.FormatoAliq = fiscal::tcDe2;
    o.NrOcorrValTotTrib = 1;
    o.NrOcorrDescCond = 1;
    o.NrOcorrDescIncond = 1;
    o.NrOcorrValorDeducoes = 1;
    RetencoesSempre(o);
    o.NrOcorrOutrasRet = 1;
    o.NrOcorrCodigoPaisTomador = 1;
    if (params.ValorParametro("NaoGerarTag").find("ValorIss") != std::string::npos) o.NrOcorrValorIss = -1;
  };
  p.Ligacao = LigacaoABRASF();
  TLigacao& L = p.Ligacao;
  L.PrefixoNameSpace = "tns";
  L.NameSpace = "";                         // the environment's configured one
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.BaseAcao = TBaseAcao::AcaoConfigurada;  // the configured action, then the action name
  L.SeparadorAcao = "";
  L.Limpeza = kLimpezaPadrao;
  for (auto& op : L.Operacoes) op.Elemento.replace(0, 5, "tns:");
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(DeISS203, TFiscalNFSeProviderABRASFv2, PerfilDeISS203)
