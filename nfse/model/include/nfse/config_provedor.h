#pragma once
// Configuration records every platform adapter owns and fills in its defaults, and the reading of
// its endpoints, namespaces, link templates and free parameters from the municipality parameter
// text (municipality section first, the platform's section for what it leaves empty).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fiscal/config.h"
#include "nfse/ini_params.h"
#include "nfse/tipos.h"

namespace nfse {

// The free parameters of a municipality ("Key:Value|Flag:|List:a,b").
class TFiscalNFSeConfigParams {
 public:
  const std::string& AsString() const { return asString_; }
  // When the text differs from the current one: keeps it trimmed, turns every ":" into "=", splits
  // at "|" and appends the pieces to the list (the list is not emptied first).
  void SetAsString(std::string_view texto);
  // An entry of that (trimmed) name exists; names compare without regard to case. An entry written
  // without a separator is never found.
  bool TemParametro(std::string_view AParam) const;
  std::string ValorParametro(std::string_view AParam) const;
  // The lower-cased value of AParam contains the lower-cased AValor.
  bool ParamTemValor(std::string_view AParam, std::string_view AValor) const;
  // The entries as stored ("Key=Value").
  const std::vector<std::string>& Entradas() const { return entradas_; }

 private:
  std::string asString_;
  std::vector<std::string> entradas_;
};

// Endpoints, link template, namespaces and SOAP action of one environment.
struct TWebserviceInfo {
  std::string LinkURL;
  std::string NameSpace;
  std::string XMLNameSpace;
  std::string Recepcionar;
  std::string ConsultarLote;
  std::string ConsultarNFSeRps;
  std::string ConsultarSituacao;
  std::string ConsultarNFSe;
  std::string ConsultarNFSePorChave;
  std::string ConsultarNFSePorFaixa;
  std::string ConsultarNFSeServicoPrestado;
  std::string ConsultarNFSeServicoTomado;
  std::string ConsultarLinkNFSe;
  std::string CancelarNFSe;
  std::string GerarNFSe;
  std::string RecepcionarSincrono;
  std::string SubstituirNFSe;
  std::string AbrirSessao;
  std::string FecharSessao;
  std::string TesteEnvio;
  std::string SoapAction;
  std::string GerarToken;
  std::string EnviarEvento;
  std::string ConsultarEvento;
  std::string ConsultarDFe;
  std::string ConsultarParam;
  std::string ConsultarSeqRps;
};

class TConfigWebServices {
 public:
  std::string VersaoDados;
  std::string VersaoAtrib;
  std::string AtribVerLote;
  TWebserviceInfo Producao;
  TWebserviceInfo Homologacao;

  // Recepcionar first (default empty), then every other operation with Recepcionar as default.
  void LoadUrlProducao(const TIniParams& ini, std::string_view secao);
  void LoadUrlHomologacao(const TIniParams& ini, std::string_view secao);
  void LoadLinkUrlProducao(const TIniParams& ini, std::string_view secao);
  void LoadLinkUrlHomologacao(const TIniParams& ini, std::string_view secao);
  void LoadNameSpaceProducao(const TIniParams& ini, std::string_view secao);
  void LoadNameSpaceHomologacao(const TIniParams& ini, std::string_view secao);
  void LoadXMLNameSpaceProducao(const TIniParams& ini, std::string_view secao);
  void LoadXMLNameSpaceHomologacao(const TIniParams& ini, std::string_view secao);
  void LoadSoapActionProducao(const TIniParams& ini, std::string_view secao);
  void LoadSoapActionHomologacao(const TIniParams& ini, std::string_view secao);
};

struct TFiscalNFSeAutenticacao {
  bool RequerCertificado = false;
  bool RequerLogin = false;
  bool RequerChaveAcesso = false;
  bool RequerChaveAutorizacao = false;
  bool RequerFraseSecreta = false;
};

struct TFiscalNFSeServicosDispobilizados {
  bool EnviarLoteAssincrono = false;
  bool EnviarLoteSincrono = false;
  bool EnviarUnitario = false;
  bool ConsultarSituacao = false;
  bool ConsultarLote = false;
  bool ConsultarRps = false;
  bool ConsultarNfse = false;
  bool ConsultarFaixaNfse = false;
  bool ConsultarServicoPrestado = false;
  bool ConsultarServicoTomado = false;
  bool CancelarNfse = false;
  bool SubstituirNfse = false;
  bool GerarToken = false;
  bool EnviarEvento = false;
  bool ConsultarEvento = false;
  bool ConsultarDFe = false;
  bool ConsultarParam = false;
  bool ConsultarSeqRps = false;
  bool ConsultarLinkNfse = false;
  bool ConsultarNfseChave = false;
  bool TestarEnvio = false;
};

class TConfigGeral {
 public:
  std::string Identificador;
  std::string QuebradeLinha;
  bool UseCertificateHTTP = false;
  bool UseAuthorizationHeader = false;
  int NumMaxRpsGerar = 0;
  int NumMaxRpsEnviar = 0;
  int NumMinRpsEnviar = 0;
  bool TabServicosExt = false;
  TmodoEnvio ModoEnvio = meAutomatico;
  bool ConsultaSitLote = false;
  bool ConsultaLote = false;
  bool ConsultaNFSe = false;
  bool ConsultaPorFaixa = false;
  bool CancPreencherMotivo = false;
  bool CancPreencherSerieNfse = false;
  bool CancPreencherCodVerificacao = false;
  bool ConsultaPorFaixaPreencherNumNfseFinal = false;
  // The platform takes each invoice already numbered with its NFS-e number, the next of which its
  // range query gives (the issuer numbers its notes): TFiscalNFSe::NumerarPelaPlataforma asks it.
  bool NumeroAntesDaEmissao = false;
  TFiscalNFSeConfigParams Params;
  TnfseProvedor Provedor = proNenhum;
  TVersaoNFSe Versao = ve100;
  std::string xMunicipio;
  fiscal::TFiscalTipoAmbiente Ambiente = fiscal::taProducao;
  std::string CodIBGE;
  bool DetalharServico = false;
  TLayout Layout = loABRASF;
  std::string IniTabServicos;
  TFormatoArq FormatoArqEnvio = tfaXml;
  TFormatoArq FormatoArqRetorno = tfaXml;
  TFormatoArq FormatoArqEnvioSoap = tfaXml;
  TFormatoArq FormatoArqRetornoSoap = tfaXml;
  TFormatoArq FormatoArqRecibo = tfaXml;
  TFormatoArq FormatoArqNota = tfaXml;
  TFormatoArq FormatoArqEvento = tfaXml;
  bool ImprimirLocalPrestServ = false;
  TFiscalNFSeAutenticacao Autenticacao;
  TFiscalNFSeServicosDispobilizados ServicosDisponibilizados;

  // Reads `Params` (default empty) into Params.
  void LoadParams(const TIniParams& ini, std::string_view secao);
};

struct TDocElement {
  std::string xmlns;
  std::string InfElemento;
  std::string DocElemento;
};

class TConfigMsgDados {
 public:
  std::string Prefixo;
  std::string PrefixoTS;
  std::string DadosCabecalho;
  TDocElement XmlRps;
  TDocElement LoteRps;
  TDocElement LoteRpsSincrono;
  TDocElement ConsultarSituacao;
  TDocElement ConsultarLote;
  TDocElement ConsultarNFSeRps;
  TDocElement ConsultarNFSe;
  TDocElement ConsultarNFSePorChave;
  TDocElement ConsultarNFSePorFaixa;
  TDocElement ConsultarNFSeServicoPrestado;
  TDocElement ConsultarNFSeServicoTomado;
  TDocElement ConsultarLinkNFSe;
  TDocElement CancelarNFSe;
  TDocElement GerarNFSe;
  TDocElement SubstituirNFSe;
  TDocElement AbrirSessao;
  TDocElement FecharSessao;
  TDocElement GerarToken;
  TDocElement EnviarEvento;
  TDocElement ConsultarEvento;
  TDocElement ConsultarDFe;
  TDocElement ConsultarParam;
  TDocElement ConsultarSeqRps;
  bool GerarNSLoteRps = false;
  bool GerarPrestadorLoteRps = false;
  bool UsarNumLoteConsLote = false;

  // The 23 message elements, in declaration order.
  std::vector<TDocElement*> Elementos();
};

struct TConfigAssinar {
  bool Rps = false;
  bool LoteRps = false;
  bool ConsultarSituacao = false;
  bool ConsultarLote = false;
  bool ConsultarNFSeRps = false;
  bool ConsultarNFSe = false;
  bool ConsultarNFSePorChave = false;
  bool ConsultarNFSePorFaixa = false;
  bool ConsultarNFSeServicoPrestado = false;
  bool ConsultarNFSeServicoTomado = false;
  bool ConsultarLinkNFSe = false;
  bool CancelarNFSe = false;
  bool RpsGerarNFSe = false;
  bool LoteGerarNFSe = false;
  bool RpsSubstituirNFSe = false;
  bool SubstituirNFSe = false;
  bool AbrirSessao = false;
  bool FecharSessao = false;
  bool GerarToken = false;
  bool EnviarEvento = false;
  bool ConsultarEvento = false;
  bool ConsultarDFe = false;
  bool ConsultarParam = false;
  bool ConsultarSeqRps = false;
  bool IncluirURI = true;
  bool AssinaturaAdicional = false;
  TAssinaturas Assinaturas = taConfigProvedor;
};

class TConfigSchemas {
 public:
  std::string Recepcionar;
  std::string ConsultarSituacao;
  std::string ConsultarLote;
  std::string ConsultarNFSeRps;
  std::string ConsultarNFSe;
  std::string ConsultarNFSePorChave;
  std::string ConsultarNFSePorFaixa;
  std::string ConsultarNFSeServicoPrestado;
  std::string ConsultarNFSeServicoTomado;
  std::string CancelarNFSe;
  std::string GerarNFSe;
  std::string RecepcionarSincrono;
  std::string SubstituirNFSe;
  std::string AbrirSessao;
  std::string FecharSessao;
  std::string Teste;
  std::string GerarToken;
  std::string EnviarEvento;
  std::string ConsultarEvento;
  std::string ConsultarDFe;
  std::string ConsultarParam;
  std::string ConsultarSeqRps;
  std::string ConsultarLinkNFSe;
  bool Validar = false;

  // The 23 schema names, in declaration order.
  std::vector<std::string*> Nomes();
};

// Reads an adapter's web-service settings: from the municipality's section (its IBGE code) and,
// for what it leaves empty, from the platform's section (`xProvedor`). The national standard
// always takes its URLs and link templates from its own section.
void CarregarConfigWebServices(const TIniParams& ini, std::string_view codigoIbge, std::string_view xProvedor,
                               TnfseProvedor provedor, TConfigWebServices& ws, TConfigGeral& geral);

}  // namespace nfse
