// MegaSoft: a reduced ABRASF version 2 document in the platform's own namespace and data version
// "1.00" over SOAP 1.1, with two services only: the unit emission and the query by RPS. The RPS
// leaves out many version 2 elements and goes with its dates and times; the query by RPS goes with
// the RPS number alone.
#include "nfse/kit/declaracao.h"

namespace nfse {

// The platform's RPS has no contact group for the taker and no status of the RPS.
class TNFSeW_MegaSoft200 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

  fiscal::TFiscalXmlNode GerarContato() override { return {}; }
  fiscal::TFiscalXmlNode GerarStatus() override { return {}; }
};

namespace {

// The platform's site: its web-service namespace; its schema's namespace lies under it.
constexpr const char* kSiteMegaSoft = "http://megasoftarrecadanet.com.br";

TPerfilABRASFv2 PerfilMegaSoft200() {
  TPerfilABRASFv2 p;
  p.ModoEnvio = meUnitario;
  p.ConsultaNFSe = false;
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, false}, {&S::EnviarLoteSincrono, false},
                {&S::ConsultarLote, false},        {&S::ConsultarFaixaNfse, false},
                {&S::ConsultarServicoPrestado, false}, {&S::ConsultarServicoTomado, false},
                {&S::CancelarNfse, false},         {&S::SubstituirNfse, false}};
  p.Assinar = {&TConfigAssinar::RpsGerarNFSe};
  p.VersaoDados = "1.00";
  p.VersaoAtrib = "1.00";
  p.NameSpaceDocumento = std::string(kSiteMegaSoft) + "/xsd/nfse_v01.xsd";
  p.Cabecalho = TFormaCabecalho::Recalculado;
  // Only the two offered operations have a schema; every other one is refused as not offered.
  p.Xsd = "***";
  p.XsdOperacoes = {{&TConfigSchemas::GerarNFSe, "nfse_v01.xsd"}, {&TConfigSchemas::ConsultarNFSeRps, "nfse_v01.xsd"}};
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoEmissao = fiscal::tcDatHor;
    a.FormatoCompetencia = fiscal::tcDatHor;
    o.NrOcorrCodTribMun_2 = 0;
    o.NrOcorrDiscriminacao_2 = 1;
    for (int* nunca : {&o.NrOcorrSerieRPS, &o.NrOcorrTipoRPS, &o.NrOcorrUFTomador, &o.NrOcorrCodigoPaisServico,
                       &o.NrOcorrCodigoPaisTomador, &o.NrOcorrCepTomador, &o.NrOcorrValorIss, &o.NrOcorrCompetencia,
                       &o.NrOcorrRegimeEspecialTributacao, &o.NrOcorrOptanteSimplesNacional,
                       &o.NrOcorrIncentCultural, &o.NrOcorrCodigoCNAE, &o.NrOcorrCodTribMun_1,
                       &o.NrOcorrDiscriminacao_1, &o.NrOcorrExigibilidadeISS, &o.NrOcorrMunIncid,
                       &o.NrOcorrRespRetencao})
      *nunca = -1;
    a.NrOcorrItemListaServico = -1;
  };
  p.Escritor = &TPerfilABRASFv2::CriarEscritor<TNFSeW_MegaSoft200>;
  // The query by RPS goes with the number alone: series and type are cut out before validation.
  p.Edicoes = {{{tmConsultarNFSePorRps}, TTipoEdicao::Cortar, "<Serie>", "</IdentificacaoRps>"}};
  p.EditarAntesDeValidar = true;

  TLigacao& L = p.Ligacao;
  L.PrefixoNameSpace = "ws";
  L.NameSpace = kSiteMegaSoft;
  L.Operacoes = {{tmGerar, "ws:GerarNfseRequest", "GerarNfse", {"outputXML", "GerarNfseResposta"}},
                 {tmConsultarNFSePorRps, "ws:ConsultarNfsePorRpsRequest", "ConsultarNfsePorRps",
                  {"outputXML", "ConsultarNfseRpsResposta"}}};
  L.Limpeza = {"BDXLW", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(MegaSoft200, TFiscalNFSeProviderABRASFv2, PerfilMegaSoft200)
