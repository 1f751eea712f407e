#pragma once
// The ABRASF version 2 RPS writer (versions 2.00 to 2.04): a root `Rps` holding one
// `InfDeclaracaoPrestacaoServico`, group by group, every value through the typed node creation.
//
// Platforms on this layout differ mostly in which elements they write and where: those are the
// occurrence settings and switches of TOcorrenciasABRASFv2, which the provider base holds as data
// (TFiscalNFSeProviderABRASFv2::OcorrenciasEscrita, with TAjusteEscrita for the formats). A platform
// derives a writer only to write a group differently (override its Gerar... operation) or to fill
// the hooks (GerarListaServicos, GerarValoresServico, GerarListaItensServico, GerarQuartos).
#include <string>
#include <vector>

#include "nfse/gravar_xml.h"

namespace nfse {

// Occurrence of each element (1 always written, empty with an alert when there is no value; 0
// written only with a value; negative never written) and the layout's switches. The values below
// are the layout's defaults. Pairs _1/_2 are the same data at the two places platforms expect it.
struct TOcorrenciasABRASFv2 {
  int NrOcorrComplTomador = 0;
  int NrOcorrFoneTomador = 0;
  int NrOcorrEmailTomador = 0;
  int NrOcorrRazaoSocialPrest = -1;
  int NrOcorrRazaoSocialInterm = 0;
  int NrOcorrOutrasRet = 0;
  int NrOcorrAliquota = 0;
  int NrOcorrDescIncond = 0;
  int NrOcorrDescCond = 0;
  int NrOcorrValorDeducoes = 0;
  int NrOcorrValorTotalRecebido = -1;  // for platform writers
  int NrOcorrInscEstTomador_1 = -1;    // in IdentificacaoTomador
  int NrOcorrInscEstTomador_2 = -1;    // at the end of the taker group
  int NrOcorrOutrasInformacoes = -1;
  int NrOcorrNaturezaOperacao = -1;
  int NrOcorrIdCidade = -1;
  int NrOcorrRespRetencao = 0;
  int NrOcorrPercCargaTrib = -1;
  int NrOcorrValorCargaTrib = -1;
  int NrOcorrPercCargaTribMun = -1;
  int NrOcorrValorCargaTribMun = -1;
  int NrOcorrValorCargaTribEst = -1;
  int NrOcorrPercCargaTribEst = -1;
  int NrOcorrTipoNota = -1;
  int NrOcorrSiglaUF = -1;
  int NrOcorrEspDoc = -1;
  int NrOcorrSerieTal = -1;
  int NrOcorrFormaPag = -1;
  int NrOcorrNumParcelas = -1;
  int NrOcorrIrrfInd = -1;
  int NrOcorrBaseCalcCRS = -1;
  int NrOcorrInformacoesComplemetares = -1;
  int NrOcorrRegimeEspecialTributacao = 0;
  int NrOcorrMunIncid = 0;
  bool GerarTagServicos = true;  // the service elements after Valores in Servico
  int NrOcorrValTotTrib = -1;
  int NrOcorrCodTribMun_1 = 0;
  int NrOcorrCodTribMun_2 = -1;
  int NrOcorrValorIss = 0;
  int NrOcorrIssRetido = 1;
  int NrOcorrOptanteSimplesNacional = 1;
  int NrOcorrIncentCultural = 1;  // IncentivoFiscal
  bool GerarIDDeclaracao = true;  // Id attribute of InfDeclaracaoPrestacaoServico
  int NrOcorrInscEstInter = 0;    // InscricaoMunicipal in IdentificacaoIntermediario
  int NrOcorrCompetencia = 1;
  int NrOcorrEndereco = 0;
  int NrOcorrTipoLogradouro = -1;
  int NrOcorrLogradouro = -1;
  int NrOcorrSerieRPS = 1;
  int NrOcorrDDD = -1;
  int NrOcorrTipoTelefone = -1;
  int NrOcorrTipoRPS = 1;
  int NrOcorrUFTomador = 0;
  int NrOcorrCepTomador = 0;
  int NrOcorrCodigoCNAE = 0;
  int NrOcorrDiscriminacao_1 = 1;
  int NrOcorrDiscriminacao_2 = -1;
  int NrOcorrExigibilidadeISS = 1;
  int NrOcorrNumProcesso = 0;
  int NrOcorrProducao = -1;
  int NrOcorrAtualizaTomador = -1;
  int NrOcorrTomadorExterior = -1;
  int NrOcorrCodigoMunic_1 = 1;
  int NrOcorrCodigoMunic_2 = -1;
  int NrOcorrCodigoMunicInterm = -1;  // set again by GerarXml from the version
  bool GerarTagNifTomador = false;    // set again by GerarXml from the version
  bool GerarEnderecoExterior = false;  // set again by GerarXml from the version
  int NrOcorrID = -1;
  int NrOcorrToken = -1;
  int NrOcorrValorCsll = 0;
  int NrOcorrValorCpp = -1;
  int NrOcorrValorPis = 0;
  int NrOcorrValorCofins = 0;
  int NrOcorrValorInss = 0;
  int NrOcorrValorIr = 0;
  int NrOcorrCodigoPaisServico = 0;
  int NrOcorrCodigoPaisTomador = 0;
  int NrOcorrInscMunTomador = 0;
  int NrOcorrSenha = -1;
  int NrOcorrFraseSecreta = -1;
  std::string TagTomador = "Tomador";
  std::string TagIntermediario = "Intermediario";
  int NrOcorrAliquotaPis = -1;
  int NrOcorrRetidoPis = -1;
  int NrOcorrAliquotaCofins = -1;
  int NrOcorrRetidoCofins = -1;
  int NrOcorrAliquotaInss = -1;
  int NrOcorrRetidoInss = -1;
  int NrOcorrAliquotaIr = -1;
  int NrOcorrRetidoIr = -1;
  int NrOcorrAliquotaCsll = -1;
  int NrOcorrAliquotaCpp = -1;
  int NrOcorrRetidoCsll = -1;
  int NrOcorrRetidoCpp = -1;
  int NrOcorrValorTTS = -1;
  int NrOcorrQuantDiarias = -1;
  int NrOcorrCodigoNBS = -1;
  bool GerarTagRps = true;  // the Rps group inside the declaration
  int NrOcorrDataPagamento = -1;
};

class TNFSeW_ABRASFv2 : public TNFSeWClass, public TOcorrenciasABRASFv2 {
 public:
  using TNFSeWClass::TNFSeWClass;

  bool GerarXml() override;
  // The base's settings, dates as tcDat, then the occurrences and adjustments of the provider (the
  // defaults above when the provider is no ABRASF version 2 base).
  void ConfigurarEscrita() override;

  // Namespace declared on InfDeclaracaoPrestacaoServico (none here).
  virtual std::string DefinirNameSpaceDeclaracao();
  virtual fiscal::TFiscalXmlNode GerarInfDeclaracaoPrestacaoServico();
  virtual fiscal::TFiscalXmlNode GerarRps();
  virtual fiscal::TFiscalXmlNode GerarIdentificacaoRps();
  virtual fiscal::TFiscalXmlNode GerarServico();
  virtual fiscal::TFiscalXmlNode GerarValores();
  virtual fiscal::TFiscalXmlNode GerarPrestador();
  virtual fiscal::TFiscalXmlNode GerarTomador();
  fiscal::TFiscalXmlNode GerarIdentificacaoTomador() override;
  fiscal::TFiscalXmlNode GerarEndereco() override;
  fiscal::TFiscalXmlNode GerarContato() override;
  virtual fiscal::TFiscalXmlNode GerarIntermediario();
  virtual fiscal::TFiscalXmlNode GerarIdentificacaoIntermediario();
  virtual fiscal::TFiscalXmlNode GerarStatus();
  virtual fiscal::TFiscalXmlNode GerarTipo();
  // Hooks and lists for platform writers (nothing here; the lists are never called by this base).
  virtual fiscal::TFiscalXmlNode GerarListaServicos();
  virtual TNos GerarServicos();
  virtual TNos GerarValoresItem(int indice);
  virtual fiscal::TFiscalXmlNode GerarValoresServico();
  virtual fiscal::TFiscalXmlNode GerarListaItensServico();
  virtual TNos GerarItensServico();
  virtual fiscal::TFiscalXmlNode GerarQuartos();
  virtual TNos GerarQuarto();

  // A date-time of this machine moved to the time of the issuer's state (state = CodMunEmit / 100000):
  // the RPS carries the issuer's local time.
  fiscal::TDateTime DataHoraDoEmitente(fiscal::TDateTime dataHora) const;
};

// UTC offset in minutes of a Brazilian state (IBGE state code): -300 for AC, -240 for AM, RO, RR,
// MT and MS, -180 for every other (the country keeps no summer time).
int FusoHorarioUF(int codigoUF);

}  // namespace nfse
