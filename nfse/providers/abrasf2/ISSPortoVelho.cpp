// ISSPortoVelho: ABRASF 2.00 over the standard ABRASF SOAP 1.1 binding, with every RPS, the batches,
// the unit emission, the substitution and the cancellation signed. The special tax regime uses the
// platform's own code table (no code 5; 6 the micro and small enterprise, 7 the individual
// micro-entrepreneur, 8 and 9 the self-employed and the professional partnerships).
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

void CodigosISSPortoVelho(TTabelasCodigos& c) {
  auto& r = c.RegimeEspecialTributacao;
  r.Linhas = {{retNenhum, ""},
              {retMovimentoMensal, "1"},
              {retEstimativa, "2"},
              {retSociedadeProfissionais, "3"},
              {retCooperativa, "4"},
              {retMicroempresarioEmpresaPP, "6"},
              {retMicroempresarioIndividual, "7"},
              {retISSQNAutonomos, "8"},
              {retISSQNSociedade, "9"}};
  r.ValorPadrao = retNenhum;  // a code of no row reads as no regime (and the reading fails)
  r.CodigoPadrao = "";        // a regime of no row has no code
  // A regime of no row is described by nothing either (not by the ABRASF text).
  for (int v = retNenhum; v <= retExigibSuspensaAdm; ++v)
    r.Descricoes.push_back({static_cast<TnfseRegimeEspecialTributacao>(v), ""});
  r.Descricoes.insert(r.Descricoes.begin(), {
                  {retMovimentoMensal, "1 - Movimento Mensal"},
                  {retEstimativa, "2 - Estimativa"},
                  {retSociedadeProfissionais, "3 - Sociedade de profissionais"},
                  {retCooperativa, "4 - Cooperativa"},
                  {retMicroempresarioEmpresaPP, "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)"},
                  {retMicroempresarioIndividual, "7 - Microempresário Individual (MEI)"},
                  {retISSQNAutonomos, "8 - ISSQN Profissionais Autônomos"},
                  {retISSQNSociedade, "9 - ISSQN de Sociedade de Profissionais PJ"}});
}

TPerfilABRASFv2 PerfilISSPortoVelho200() {
  TPerfilABRASFv2 p;
  p.Assinar = kAssinarEmissoesESubstituicao;
  // The platform publishes no schema, and the published ABRASF ones know only the regime codes 1 to 6:
  // they would refuse the platform's own codes 7 to 9. Its messages are not validated.
  p.Validar = false;
  p.Codigos = CodigosISSPortoVelho;
  // RegimeEspecialTributacao is written whenever the regime has a code of the table, and left out
  // when it has none: an empty element is no code and the platform refuses it.
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    o.NrOcorrRegimeEspecialTributacao = 0;
  };
  p.Ligacao = LigacaoABRASF(kLimpezaPadrao);
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(ISSPortoVelho200, TFiscalNFSeProviderABRASFv2, PerfilISSPortoVelho200)
