// SystemPro: ABRASF 2.01 over SOAP 1.1 with an empty SOAP action, operation elements in the prefix
// "ns2" of the platform's service namespace (the municipality's NameSpace gives it), declared on the
// envelope. The operations carrying RPS (synchronous batch, unit emission, substitution) send header
// and data in CDATA, the range query and the cancellation escaped; no batch query, no query by RPS.
// The RPS carries its Rps group only where the municipality's Params name "GerarGrupoRps".
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilSystemPro201() {
  TPerfilABRASFv2 p = PerfilPublicado("2.01");
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::EnviarLoteAssincrono, false},
                {&TFiscalNFSeServicosDispobilizados::ConsultarLote, false},
                {&TFiscalNFSeServicosDispobilizados::ConsultarRps, false},
                {&TFiscalNFSeServicosDispobilizados::ConsultarServicoPrestado, false},
                {&TFiscalNFSeServicosDispobilizados::ConsultarServicoTomado, false}};
  p.Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe,
               &TConfigAssinar::RpsSubstituirNFSe};
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams& params) {
    RetencoesSempre(o);
    o.NrOcorrAliquota = 1;
    o.NrOcorrValorTTS = 0;
    o.NrOcorrQuantDiarias = 0;
    o.GerarTagRps = params.TemParametro("GerarGrupoRps");
  };

  TLigacao& L = p.Ligacao;
  L.NameSpace = "";  // the environment's configured one
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.PrefixoNameSpace = "ns2";
  L.BaseAcao = TBaseAcao::Nenhuma;
  const struct {
    TMetodo metodo;
    const char *elemento, *raiz;
    TFormaCorpo corpo;
  } operacoes[] = {
      {tmRecepcionarSincrono, "EnviarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta", TFormaCorpo::ParCData},
      {tmGerar, "GerarNfse", "GerarNfseResposta", TFormaCorpo::ParCData},
      {tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "ConsultarNfseFaixaResposta", TFormaCorpo::ParEscapado},
      {tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta", TFormaCorpo::ParEscapado},
      {tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta", TFormaCorpo::ParCData},
  };
  for (const auto& o : operacoes) {
    TOperacaoWs op{o.metodo, std::string("ns2:") + o.elemento, "", {"return", o.raiz}};
    op.Corpo = o.corpo;
    L.Operacoes.push_back(std::move(op));
  }
  L.Limpeza = {"BLDX", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(SystemPro201, TFiscalNFSeProviderABRASFv2, PerfilSystemPro201)
