// NotaInteligente: ABRASF 2.00 over SOAP 1.1 in the municipality's namespace, declared on the envelope
// as the default namespace. The operations are plain elements holding Body with the escaped message,
// the SOAP action is the bare operation name, and no response tag is given: the whole cleaned reply
// is read. Asynchronous batch by default; no NFS-e query. The taker group is TomadorServico.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilNotaInteligente200() {
  TPerfilABRASFv2 p;
  // The taker group TomadorServico is not in the published ABRASF schema and the platform's own
  // schema does not ship: the messages are not validated before sending.
  p.Validar = false;
  p.ModoEnvio = meLoteAssincrono;
  p.ConsultaNFSe = false;
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteSincrono, false},
                {&S::ConsultarRps, false},
                {&S::ConsultarFaixaNfse, false},
                {&S::ConsultarServicoPrestado, false},
                {&S::ConsultarServicoTomado, false}};
  p.Assinar = kAssinarEmissoesESubstituicao;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    o.TagTomador = "TomadorServico";
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "Body";
  L.PrefixoNameSpace = "";          // the default namespace ...
  L.NameSpace = "";                 // ... the environment's configured one, on the envelope
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.BaseAcao = TBaseAcao::Nenhuma;  // the bare operation name
  L.SeparadorAcao = "";
  L.Limpeza = {"BWL", {}};
  for (const auto& [metodo, nome] : std::initializer_list<std::pair<TMetodo, const char*>>{
           {tmRecepcionar, "RecepcionarLoteRps"},
           {tmGerar, "GerarNfse"},
           {tmConsultarLote, "ConsultarLoteRps"},
           {tmCancelarNFSe, "CancelarNfse"},
           {tmSubstituirNFSe, "SubstituirNfse"}})
    L.Operacoes.push_back({metodo, nome, nome, {}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(NotaInteligente200, TFiscalNFSeProviderABRASFv2, PerfilNotaInteligente200)
