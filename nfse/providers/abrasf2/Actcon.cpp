// Actcon: ABRASF 2.01 and 2.02 over SOAP 1.1 with the standard ABRASF operations. Each municipality
// gives the service namespace (declared by the "nfse:" operation element itself), the SOAP action
// the operation names follow, and the document namespace, which names the municipality's own host
// and schema. The individual RPS of a batch is not signed; every cleaned reply starts with the UTF-8
// declaration.
#include "nfse/kit/declaracao.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilActcon(const char* versaoDados, const char* xsd) {
  TPerfilABRASFv2 p;
  p.ModoEnvio = meLoteAssincrono;
  p.Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe,
               &TConfigAssinar::RpsSubstituirNFSe, &TConfigAssinar::SubstituirNFSe};
  p.VersaoDados = versaoDados;
  p.VersaoAtrib = "1.00";
  p.NameSpaceDocumentoConfigurado = true;  // the environment's XMLNameSpace
  p.Cabecalho = TFormaCabecalho::Recalculado;
  p.Xsd = xsd;  // the platform's own schema (Schemas/NFSe/Actcon)

  TLigacao& L = p.Ligacao = LigacaoABRASF();
  L.NameSpace = "";                                  // the environment's configured one ...
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.LocalNameSpace = TLocalNameSpace::NoElemento;    // ... declared by the operation element
  L.BaseAcao = TBaseAcao::AcaoConfigurada;           // the configured action, the name right after it
  L.SeparadorAcao = "";
  L.Limpeza = {"BDXA", {}};
  return p;
}

TPerfilABRASFv2 PerfilActcon201() {
  TPerfilABRASFv2 p = PerfilActcon("2.01", "nfse_v201.xsd");
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoEmissao = fiscal::tcDat;
    a.FormatoCompetencia = fiscal::tcDat;
    o.TagTomador = "TomadorServico";
  };
  return p;
}

TPerfilABRASFv2 PerfilActcon202() {
  TPerfilABRASFv2 p = PerfilActcon("2.02", "nfse_v202.xsd");
  // The RPS's emission date as the platform's schema takes it, a date, unless the municipality asks
  // for the time too; the rate written divided by 100.
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams& params) {
    a.FormatoEmissao = params.ParamTemValor("DataEmissao", "DateTime") ? fiscal::tcDatHor : fiscal::tcDat;
    a.FormatoCompetencia = fiscal::tcDat;
    a.DivAliq100 = true;
    o.TagTomador = "Tomador";
  };
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Actcon201, TFiscalNFSeProviderABRASFv2, PerfilActcon201)
NFSE_ADAPTADOR(Actcon202, TFiscalNFSeProviderABRASFv2, PerfilActcon202)
