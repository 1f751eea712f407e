#pragma once
// The ABRASF version 1.00 RPS writer: an `Rps` element holding `InfRps`, element by element in the
// layout's order, every value through the typed node creation (formats, lengths and alerts).
//
// A platform on this layout changes occurrences and formats as data: the provider base holds a
// TOcorrenciasABRASFv1 and a TAjusteEscrita (TFiscalNFSeProviderABRASFv1::OcorrenciasEscrita and
// AjusteEscrita) that this writer takes in ConfigurarEscrita; only a platform that writes a group
// differently derives a writer and overrides that group's Gerar... operation.
#include <vector>

#include "nfse/gravar_xml.h"

namespace nfse {

// Occurrence of each optional element: 1 always written (empty with an alert when there is no
// value), 0 written only with a value, negative never written. Defaults are the layout's.
struct TOcorrenciasABRASFv1 {
  int NrOcorrComplTomador = 0;
  int NrOcorrOutrasRet = 0;
  int NrOcorrAliquota = 0;
  int NrOcorrBaseCalc = 0;
  int NrOcorrDescIncond = 0;
  int NrOcorrDescCond = 0;
  int NrOcorrFoneTomador = 0;
  int NrOcorrEmailTomador = 0;
  int NrOcorrValLiq = 0;
  int NrOcorrOptanteSN = 1;
  int NrOcorrIncentCult = 1;
  int NrOcorrCodigoCnae = 0;
  int NrOcorrCodTribMun = 0;
  int NrOcorrValorISSRetido_1 = 0;   // after ValorIss
  int NrOcorrValorISSRetido_2 = -1;  // after ValorLiquidoNfse
  int NrOcorrValorTotalRecebido = -1;
  int NrOcorrInformacoesComplemetares = -1;
  int NrOcorrInscEstTomador = -1;
  int NrOcorrOutrasInformacoes = -1;
  int NrOcorrNaturezaOperacao = 1;
  int NrOcorrRegimeEspecialTributacao = 0;
  int NrOcorrValorDeducoes = 0;
  int NrOcorrRazaoSocialInterm = 0;  // read by platform writers only
  int NrOcorrRespRetencao = -1;      // read by platform writers only
  int NrOcorrMunIncid = 0;           // read by platform writers only
  int NrOcorrIdCidade = -1;          // read by platform writers only
  int NrOcorrCodigoPaisTomador = 0;
  int NrOcorrStatus = 1;
  int NrOcorrValorPis = 0;
  int NrOcorrValorInss = 0;
  int NrOcorrValorIr = 0;
  int NrOcorrValorCsll = 0;
  int NrOcorrValorIss = 0;
  int NrOcorrValorCofins = 0;
  int NrOcorrInscMunTomador = 0;
};

class TNFSeW_ABRASFv1 : public TNFSeWClass, public TOcorrenciasABRASFv1 {
 public:
  using TNFSeWClass::TNFSeWClass;

  bool GerarXml() override;
  // The base's settings, the occurrences and adjustments of the provider (the defaults above when
  // the provider is no ABRASF version 1 base).
  void ConfigurarEscrita() override;

  virtual fiscal::TFiscalXmlNode GerarInfRps();
  virtual fiscal::TFiscalXmlNode GerarIdentificacaoRps();
  virtual fiscal::TFiscalXmlNode GerarServico();
  virtual fiscal::TFiscalXmlNode GerarValores();
  // Appended at the end of Servico (none here).
  virtual TNos GerarServicoAdicional();
  virtual fiscal::TFiscalXmlNode GerarPrestador();
  virtual fiscal::TFiscalXmlNode GerarTomador();
  fiscal::TFiscalXmlNode GerarIdentificacaoTomador() override;
  fiscal::TFiscalXmlNode GerarEndereco() override;
  fiscal::TFiscalXmlNode GerarContato() override;
  virtual fiscal::TFiscalXmlNode GerarIntermediarioServico();
  // Appended at the end of InfRps (nothing here).
  virtual fiscal::TFiscalXmlNode GerarInfRpsAdicional();
  // For platform writers (not called here).
  virtual TNos GerarListaAdicional();
  // CodigoMunicipio of Servico.
  virtual fiscal::TFiscalXmlNode GerarCodigoMunicipio();
  // CodigoMunicipio, Uf and CodigoPais of the taker's address (CodigoPais possibly null).
  virtual TNos GerarCodigoMunicipioPais();
};

}  // namespace nfse
