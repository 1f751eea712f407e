// Desenvolve: ABRASF 2.03 over SOAP 1.1 without client certificate. Each operation is an element of
// the platform's "tns" namespace (from the municipality's parameters) holding the escaped message in
// "xml"; no version header and no SOAP action go with it; the reply comes under "return".
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilDesenvolve203() {
  TPerfilABRASFv2 p = PerfilPublicado("2.03", TFormaCabecalho::Herdado);
  p.UseCertificateHTTP = false;
  p.ConsultaNFSe = false;
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::ConsultarFaixaNfse, false},
                {&TFiscalNFSeServicosDispobilizados::ConsultarServicoPrestado, false},
                {&TFiscalNFSeServicosDispobilizados::ConsultarServicoTomado, false},
                {&TFiscalNFSeServicosDispobilizados::SubstituirNfse, false}};
  p.Assinar = {&TConfigAssinar::Rps,           &TConfigAssinar::LoteRps,      &TConfigAssinar::ConsultarLote,
               &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe};
  // The published schema has no place for the signature of the two signed queries: they go unchecked.
  p.SemValidacao = {tmConsultarLote, tmConsultarNFSePorRps};
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    o.NrOcorrAliquota = 1;
    o.NrOcorrCodigoCNAE = 1;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "xml";
  L.PrefixoNameSpace = "tns";
  L.NameSpace = "";  // the environment's configured one
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.BaseAcao = TBaseAcao::Nenhuma;
  L.Limpeza = kLimpezaPadrao;
  const struct {
    TMetodo metodo;
    const char* elemento;
    const char* resposta;
  } ops[] = {
      {tmRecepcionar, "enviarLoteRpsEnvio", "EnviarLoteRpsResposta"},
      {tmRecepcionarSincrono, "enviarLoteRpsSincronoEnvio", "EnviarLoteRpsSincronoResposta"},
      {tmGerar, "gerarNfseEnvio", "GerarNfseResposta"},
      {tmConsultarLote, "consultarLoteRpsEnvio", "ConsultarLoteRpsResposta"},
      {tmConsultarNFSePorRps, "consultarNfseRpsEnvio", "ConsultarNfseRpsResposta"},
      {tmCancelarNFSe, "cancelarNfseEnvio", "CancelarNfseResposta"},
  };
  for (const auto& o : ops)  // the SOAP action is empty
    L.Operacoes.push_back({o.metodo, std::string("tns:") + o.elemento, "", {"return", o.resposta}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Desenvolve203, TFiscalNFSeProviderABRASFv2, PerfilDesenvolve203)
