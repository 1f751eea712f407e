#pragma once
// The invoice model: one service invoice (RPS as issued, NFS-e as returned) as a tree of plain
// records. Every part is created with its owner and lives as long as it (never null); collections
// own their items. Behaviour is limited to Clear, LinkNFSe and the collections' item factories.
#include <cstdint>
#include <string>

#include "fiscal/datetime.h"
#include "fiscal/objectlist.h"
#include "nfse/tipos.h"

namespace nfse {

using fiscal::TDateTime;

// A collection of one item class: New()/Add() create, append and return an item.
template <class T>
class TNFSeCollection : public fiscal::TFiscalObjectList<T> {
 public:
  using Base = fiscal::TFiscalObjectList<T>;
  using Base::Add;
  T& New() { return Base::New(); }
  T& Add() { return Base::New(); }
};

// ---------------------------------------------------------------- parties and shared groups

struct TInfID {
  std::string ID;
};

struct TIdentificacao {
  std::string CpfCnpj;
  std::string InscricaoMunicipal;
  std::string InscricaoEstadual;
  std::string DocEstrangeiro;
  TTipoPessoa Tipo = tpPFNaoIdentificada;
  std::string Nif;
  std::string CAEPF;
  TNaoNIF cNaoNIF = tnnNaoInformado;
  // Same storage as CpfCnpj.
  const std::string& Cnpj() const { return CpfCnpj; }
  void SetCnpj(const std::string& v) { CpfCnpj = v; }
};

struct TEndereco {
  std::string EnderecoInformado;
  std::string TipoLogradouro;
  std::string Endereco;
  std::string Numero;
  std::string Complemento;
  std::string TipoBairro;
  std::string Bairro;
  std::string CodigoMunicipio;
  std::string UF;
  std::string CEP;
  std::string xMunicipio;
  std::int32_t CodigoPais = 0;
  std::string xPais;
};

struct TContato {
  std::string Telefone;
  std::string Email;
  std::string DDD;
  std::string TipoTelefone;
  std::string xSite;
};

struct TInfoPessoa {
  TIdentificacao Identificacao;
  std::string RazaoSocial;
  TEndereco Endereco;
  TContato Contato;
};

struct TDadosPessoa {
  TIdentificacao Identificacao;
  std::string RazaoSocial;
  std::string NomeFantasia;
  TEndereco Endereco;
  TContato Contato;
};

struct TDadosPrestador {
  TIdentificacao IdentificacaoPrestador;
  std::string RazaoSocial;
  std::string NomeFantasia;
  TEndereco Endereco;
  TContato Contato;
  std::int32_t cUF = 0;
  std::string crc;
  std::string crc_estado;
  double ValorReceitaBruta = 0;
  std::string Anexo;
  TDateTime DataInicioAtividade = 0;
};

struct TDadosTomador {
  TIdentificacao IdentificacaoTomador;
  std::string RazaoSocial;
  std::string NomeFantasia;
  TEndereco Endereco;
  TContato Contato;
  TnfseSimNao AtualizaTomador = snSim;
  TnfseSimNao TomadorExterior = snSim;
};

struct TDadosIntermediario {
  TIdentificacao Identificacao;
  std::string RazaoSocial;
  TnfseSituacaoTributaria IssRetido = stRetencao;
  TEndereco Endereco;
  TContato Contato;
  std::string CodigoMunicipio;
};

struct TIdentificacaoOrgaoGerador {
  std::string CodigoMunicipio;
  std::string Uf;
};

struct TDadosConstrucaoCivil {
  std::string CodigoObra;
  std::string Art;
  TEndereco Endereco;
  std::string nCei;
  std::string nProj;
  std::string nMatri;
  std::string nNumeroEncapsulamento;
  std::string inscImobFisc;
};

struct TParcelasCollectionItem {
  TnfseCondicaoPagamento Condicao = cpAVista;
  std::string Parcela;
  TDateTime DataVencimento = 0;
  double Valor = 0;
};
using TParcelasCollection = TNFSeCollection<TParcelasCollectionItem>;

struct TCondicaoPagamento {
  TnfseCondicaoPagamento Condicao = cpAVista;
  std::int32_t QtdParcela = 0;
  TParcelasCollection Parcelas;
};

struct TemailCollectionItem {
  std::string emailCC;
};
using TemailCollection = TNFSeCollection<TemailCollectionItem>;

struct TDadosTransportadora {
  std::string xNomeTrans;
  std::string xCpfCnpjTrans;
  std::string xInscEstTrans;
  std::string xPlacaTrans;
  std::string xEndTrans;
  std::int32_t cMunTrans = 0;
  std::string xMunTrans;
  std::string xUFTrans;
  std::int32_t cPaisTrans = 0;
  std::string xPaisTrans;
  TnfseFrete vTipoFreteTrans = tfPrestador;
};

struct TDespesaCollectionItem {
  std::string nItemDesp;
  std::string xDesp;
  TDateTime dDesp = 0;
  double vDesp = 0;
};
using TDespesaCollection = TNFSeCollection<TDespesaCollectionItem>;

struct TIdentificacaoNfse {
  std::string Numero;
  std::string Cnpj;
  std::string InscricaoMunicipal;
  std::string CodigoMunicipio;
};

struct TPedidoCancelamento {
  TInfID InfID;
  TIdentificacaoNfse IdentificacaoNfse;
  std::string CodigoCancelamento;
};

struct TConfirmacaoCancelamento {
  TInfID InfID;
  TPedidoCancelamento Pedido;
  bool Sucesso = false;
  TDateTime DataHora = 0;
};

struct TQuartoCollectionItem {
  std::int32_t CodigoInternoQuarto = 0;
  std::int32_t QtdHospedes = 0;
  TDateTime CheckIn = 0;
  std::int32_t QtdDiarias = 0;
  double ValorDiaria = 0;
};
// Rooms are created with New() only.
class TQuartoCollection : public fiscal::TFiscalObjectList<TQuartoCollectionItem> {
 public:
  TQuartoCollectionItem& New() { return TFiscalObjectList::New(); }
};

struct TGenericosCollectionItem {
  std::string Titulo;
  std::string Descricao;
};
using TGenericosCollection = TNFSeCollection<TGenericosCollectionItem>;

struct TSubstituicao {
  std::string chSubstda;
  TcMotivo cMotivo = cmDesenquadramento;
  std::string xMotivo;
};

// ---------------------------------------------------------------- service and values

struct TIdentificacaoRps {
  std::string Numero;
  std::string Serie;
  TTipoRPS Tipo = trRPS;
};

struct TDadosDeducao {
  TTipoDeducao TipoDeducao = tdNenhum;
  std::string CpfCnpj;
  std::string NumeroNotaFiscalReferencia;
  double ValorTotalNotaFiscal = 0;
  double PercentualADeduzir = 0;
  double ValorADeduzir = 0;
};

struct TDadosProfissionalParceiro {
  TIdentificacao IdentificacaoParceiro;
  std::string RazaoSocial;
  double PercentualProfissionalParceiro = 0;
};

struct TItemServicoCollectionItem {
  std::string CodServ;
  std::string CodLCServ;
  std::string ItemListaServico;
  std::string xItemListaServico;
  std::string Descricao;
  std::string Unidade = "UN";
  TUnidade TipoUnidade = tuHora;
  double Quantidade = 0;
  double ValorUnitario = 0;
  double ValorTotal = 0;
  double BaseCalculo = 0;
  double ValorDeducoes = 0;
  std::string xJustDeducao;
  double DescontoCondicionado = 0;
  double DescontoIncondicionado = 0;
  double QtdeDiaria = 0;
  double ValorTaxaTurismo = 0;
  double AliqReducao = 0;
  double ValorReducao = 0;
  double Aliquota = 0;
  double ValorISS = 0;
  double ValorISSRetido = 0;
  double ValorPisRetido = 0;
  double ValorCofinsRetido = 0;
  double ValorInssRetido = 0;
  double ValorIrRetido = 0;
  double ValorCsllRetido = 0;
  double ValorCppRetido = 0;
  double AliqISSST = 0;
  double ValorISSST = 0;
  double ValorBCCSLL = 0;
  double AliqRetCSLL = 0;
  double ValorCSLL = 0;
  double ValorBCPIS = 0;
  double AliqRetPIS = 0;
  double ValorPIS = 0;
  double ValorBCCOFINS = 0;
  double AliqRetCOFINS = 0;
  double ValorCOFINS = 0;
  double ValorBCINSS = 0;
  double AliqRetINSS = 0;
  double ValorINSS = 0;
  double ValorBCRetIRRF = 0;
  double AliqRetIRRF = 0;
  double ValorIRRF = 0;
  TnfseSimNao Tributavel = snSim;
  std::string CodigoCnae;
  TDadosDeducao DadosDeducao;
  TnfseSimNao TribMunPrestador = snSim;
  std::string CodMunPrestacao;
  std::int32_t SituacaoTributaria = 0;
  std::string CodCNO;
  TDadosProfissionalParceiro DadosProfissionalParceiro;
};
using TItemServicoCollection = TNFSeCollection<TItemServicoCollectionItem>;

struct TDeducaoCollectionItem {
  TDeducaoPor DeducaoPor = dpNenhum;
  TTipoDeducao TipoDeducao = tdNenhum;
  std::string CpfCnpjReferencia;
  std::string NumeroNFReferencia;
  double ValorTotalReferencia = 0;
  double PercentualDeduzir = 0;
  double ValorDeduzir = 0;
};
using TDeducaoCollection = TNFSeCollection<TDeducaoCollectionItem>;

struct TNFSeMun {
  std::string cMunNFSeMun;
  std::string nNFSeMun;
  std::string cVerifNFSeMun;
};

struct TNFNFS {
  std::string nNFS;
  std::string modNFS;
  std::string serieNFS;
};

struct TDocDeducaoCollectionItem {
  std::string chNFSe;
  std::string chNFe;
  TNFSeMun NFSeMun;
  TNFNFS NFNFS;
  std::string nDocFisc;
  std::string nDoc;
  TtpDedRed tpDedRed = drAlimentacao;
  std::string xDescOutDed;
  TDateTime dtEmiDoc = 0;
  double vDedutivelRedutivel = 0;
  double vDeducaoReducao = 0;
  TInfoPessoa fornec;
};
using TDocDeducaoCollection = TNFSeCollection<TDocDeducaoCollectionItem>;

struct TtribMun {
  TtribISSQN tribISSQN = tiOperacaoTributavel;
  std::int32_t cPaisResult = 0;
  TtpBM tpBM = tbAliquota;
  std::string nBM;
  double vRedBCBM = 0;
  double pRedBCBM = 0;
  TtpSusp tpSusp = tsNenhum;
  std::string nProcesso;
  TtpImunidade tpImunidade = timNenhum;
  double pAliq = 0;
  TtpRetISSQN tpRetISSQN = trNaoRetido;
};

struct TtribFed {
  TCST CST = cst00;
  double vBCPisCofins = 0;
  double pAliqPis = 0;
  double pAliqCofins = 0;
  double vPis = 0;
  double vCofins = 0;
  TtpRetPisCofins tpRetPisCofins = trpcRetido;
  double vRetCP = 0;
  double vRetIRRF = 0;
  double vRetCSLL = 0;
};

struct TtotTrib {
  double vTotTribFed = 0;
  double vTotTribEst = 0;
  double vTotTribMun = 0;
  double pTotTribFed = 0;
  double pTotTribEst = 0;
  double pTotTribMun = 0;
  TindTotTrib indTotTrib = indNao;
  double pTotTribSN = 0;
};

struct TValores {
  double ValorServicos = 0;
  double ValorDeducoes = 0;
  double ValorPis = 0;
  double ValorCofins = 0;
  double ValorInss = 0;
  double ValorIr = 0;
  double ValorCsll = 0;
  double ValorCpp = 0;
  TnfseSituacaoTributaria IssRetido = stNormal;
  double ValorIss = 0;
  double OutrasRetencoes = 0;
  double BaseCalculo = 0;
  double Aliquota = 0;
  double AliquotaSN = 0;
  double AliquotaPis = 0;
  double AliquotaCofins = 0;
  double AliquotaInss = 0;
  double AliquotaIr = 0;
  double AliquotaCsll = 0;
  double AliquotaCpp = 0;
  double OutrosDescontos = 0;
  double ValorLiquidoNfse = 0;
  double ValorIssRetido = 0;
  double DescontoCondicionado = 0;
  double DescontoIncondicionado = 0;
  std::string JustificativaDeducao;
  double valorOutrasRetencoes = 0;
  std::string DescricaoOutrasRetencoes;
  double ValorRepasse = 0;
  double ValorDespesasNaoTributaveis = 0;
  double ValorTotalRecebido = 0;
  double ValorTotalTributos = 0;
  double IrrfIndenizacao = 0;
  TnfseSimNao RetidoPis = snSim;
  TnfseSimNao RetidoCofins = snSim;
  TnfseSimNao RetidoInss = snSim;
  TnfseSimNao RetidoIr = snSim;
  TnfseSimNao RetidoCsll = snSim;
  TnfseSimNao RetidoCpp = snSim;
  double QtdeDiaria = 0;
  double ValorTaxaTurismo = 0;
  double ValorRecebido = 0;
  double AliquotaDeducoes = 0;
  TDocDeducaoCollection DocDeducao;
  TtribMun tribMun;
  TtribFed tribFed;
  TtotTrib totTrib;
  TTipoDeducao TipoDeducao = tdNenhum;
  double RetencoesFederais = 0;
  double ValorTotalNotaFiscal = 0;
};

struct TValoresNfse {
  double BaseCalculo = 0;
  double Aliquota = 0;
  double ValorIss = 0;
  double ValorLiquidoNfse = 0;
  double vCalcDR = 0;
  std::string tpBM;
  double vCalcBM = 0;
  double vTotalRet = 0;
};

struct TComExterior {
  TmdPrestacao mdPrestacao = mpDesconhecido;
  TvincPrest vincPrest = vpSemVinculo;
  std::int32_t tpMoeda = 0;
  double vServMoeda = 0;
  TmecAFComexP mecAFComexP = mapsDesconhecido;
  TmecAFComexT mecAFComexT = matsDesconhecido;
  TMovTempBens movTempBens = mtDesconhecido;
  std::string nDI;
  std::string nRE;
  std::int32_t mdic = 0;
};

struct TLocacao {
  Tcateg categ = cLocacao;
  Tobjeto objeto = oFerrovia;
  std::string extensao;
  std::int32_t nPostes = 0;
};

struct TEvento {
  std::string xNome;
  TDateTime dtIni = 0;
  TDateTime dtFim = 0;
  std::string idAtvEvt;
  TEndereco Endereco;
};

struct TExplRod {
  TcategVeic categVeic = cvDesconhecido;
  std::int32_t nEixos = 0;
  Trodagem rodagem = trSimples;
  std::string sentido;
  std::string placa;
  std::string codAcessoPed;
  std::string codContrato;
};

struct TinfoCompl {
  std::string idDocTec;
  std::string docRef;
  std::string xInfComp;
};

struct TImpostoCollectionItem {
  std::int32_t Codigo = 0;
  std::string Descricao;
  double Aliquota = 0;
  double Valor = 0;
};
using TImpostoCollection = TNFSeCollection<TImpostoCollectionItem>;

struct TDadosServico {
  TValores Valores;
  std::string ItemListaServico;
  std::string CodigoCnae;
  std::string CodigoTributacaoMunicipio;
  std::string xCodigoTributacaoMunicipio;
  std::string Discriminacao;
  std::string CodigoMunicipio;
  std::string MunicipioPrestacaoServico;
  std::int32_t CodigoPais = 0;
  TnfseExigibilidadeISS ExigibilidadeISS = exiExigivel;
  std::int32_t MunicipioIncidencia = 0;
  std::string NumeroProcesso;
  std::string xItemListaServico;
  TItemServicoCollection ItemServico;
  TnfseResponsavelRetencao ResponsavelRetencao = rtTomador;
  std::string Descricao;
  TDeducaoCollection Deducao;
  TOperacao Operacao = toSemDeducao;
  TTributacao Tributacao = ttIsentaISS;
  std::string UFPrestacao;
  double ValorCargaTributaria = 0;
  double PercentualCargaTributaria = 0;
  std::string FonteCargaTributaria;
  double ValorTotalRecebido = 0;
  bool PrestadoEmViasPublicas = false;
  TTipoLancamento TipoLancamento = tlDevidoNoMunicPrestador;
  std::string CodigoNBS;
  std::string CodigoInterContr;
  TComExterior comExt;
  TLocacao Locacao;
  TEvento Evento;
  TExplRod ExplRod;
  TinfoCompl infoCompl;
  TImpostoCollection Imposto;
  std::string IdentifNaoExigibilidade;
  std::string xMunicipioIncidencia;
  std::string CFPS;
};

struct TinfNFSe {
  std::string ID;
  std::string xLocEmi;
  std::string xLocPrestacao;
  std::string nNFSe;
  std::int32_t cLocIncid = 0;
  std::string xLocIncid;
  std::string xTribNac;
  std::string xTribMun;
  std::string xNBS;
  std::string verAplic;
  TambGer ambGer = agPrefeitura;
  TtpEmis tpEmis = tePadraoNacional;
  TprocEmi procEmi = peWebService;
  std::int32_t cStat = 0;
  TDateTime dhProc = 0;
  std::string nDFSe;
  TDadosPessoa emit;
  TValoresNfse valores;
};

// Input of LinkNFSe; empty fields are filled from the invoice (and stay filled).
struct TLinkNFSeParam {
  std::int32_t Ambiente = 0;  // 0 production, anything else the test environment
  std::string ProLinkURL;
  std::string HomLinkURL;
  std::string NumNFSe;
  std::string CodVerificacao;
  std::string ChaveAcesso;
  std::string ValorServico;
  std::string CNPJ;
  std::string InscMun;
  std::string xMunicipio;
};

// ---------------------------------------------------------------- the invoice

class TNFSe {
 public:
  TNFSe();
  virtual ~TNFSe() = default;
  TNFSe(const TNFSe&) = delete;
  TNFSe& operator=(const TNFSe&) = delete;

  // Resets what describes one document; parties, service codes/texts/values and the national
  // groups are kept.
  void Clear();
  // Public address of the invoice from the municipality's link template; empty for a null param.
  std::string LinkNFSe(TLinkNFSeParam* param);

  std::int32_t Situacao = 0;
  TStatusNFSe SituacaoNfse = snNormal;
  std::string NomeArq;
  TInfID InfID;
  TIdentificacaoRps IdentificacaoRps;
  TDateTime DataEmissao = 0;
  TnfseNaturezaOperacao NaturezaOperacao = no1;
  TnfseRegimeEspecialTributacao RegimeEspecialTributacao = retNenhum;
  TnfseSimNao OptanteSimplesNacional = snNao;
  TnfseSimNao OptanteMEISimei = snNao;
  TDateTime DataEmissaoRps = 0;
  TDateTime DataOptanteSimplesNacional = 0;
  TLogradouroLocalPrestacaoServico LogradouLocalPrestacaoServico = llpTomador;
  TnfseSimNao IncentivadorCultural = snNao;
  TnfseSimNao Producao = snSim;
  TStatusRPS StatusRps = srNormal;
  TIdentificacaoRps RpsSubstituido;
  std::string SeriePrestacao;
  TDadosServico Servico;
  TQuartoCollection Quartos;
  TDadosPrestador Prestador;
  TDadosTomador Tomador;
  TDadosIntermediario Intermediario;
  TDadosConstrucaoCivil ConstrucaoCivil;
  TnfseSimNao DeducaoMateriais = snSim;
  TCondicaoPagamento CondicaoPagamento;
  TDateTime DataPagamento = 0;
  std::string Numero;
  std::string CodigoVerificacao;
  TDateTime Competencia = 0;
  std::string NfseSubstituida;
  std::string OutrasInformacoes;
  double ValorCredito = 0;
  TIdentificacaoOrgaoGerador OrgaoGerador;
  TValoresNfse ValoresNfse;
  std::string ChaveAcesso;
  std::string Link;
  TDespesaCollection Despesa;
  std::string NumeroLote;
  TDateTime dhRecebimento = 0;
  TConfirmacaoCancelamento NfseCancelamento;
  std::string NfseSubstituidora;
  std::string MotivoCancelamento;
  std::string CodigoCancelamento;
  std::string IdentificacaoRemessa;
  std::int32_t cNFSe = 0;
  TTipoEmissao TipoEmissao = teNormalNFSe;
  TEmpreitadaGlobal EmpreitadaGlobal = EgOutros;
  std::string ModeloNFSe;
  TDadosTransportadora Transportadora;
  TnfseCanhoto Canhoto = tcNenhum;
  TemailCollection email;
  std::string TipoRecolhimento;
  TRegRec RegRec = regNenhum;
  TFrmRec FrmRec = frmNenhum;
  TTipoTributacaoRPS TipoTributacaoRPS = ttTribnoMun;
  std::string Assinatura;
  std::string InformacoesComplementares;
  double PercentualCargaTributaria = 0;
  double ValorCargaTributaria = 0;
  double PercentualCargaTributariaMunicipal = 0;
  double ValorCargaTributariaMunicipal = 0;
  double PercentualCargaTributariaEstadual = 0;
  double ValorCargaTributariaEstadual = 0;
  std::int32_t TipoNota = 0;
  std::string SiglaUF;
  std::int32_t EspecieDocumento = 0;
  std::int32_t SerieTalonario = 0;
  std::int32_t FormaPagamento = 0;
  std::int32_t NumeroParcelas = 0;
  std::int32_t id_sis_legado = 0;
  TSituacaoTrib SituacaoTrib = tsTributadaNoPrestador;
  std::string refNF;
  TGenericosCollection Genericos;
  std::string verAplic;
  TtpEmit tpEmit = tePrestador;
  TOptanteSN OptanteSN = osnNaoOptante;
  TRegimeApuracaoSN RegimeApuracaoSN = raFederaisMunicipalpeloSN;
  TSubstituicao subst;
  TinfNFSe infNFSe;
  std::string DescricaoCodigoTributacaoMunicipio;
  std::string EqptoRecibo;
  TDateTime Vencimento = 0;
};

}  // namespace nfse
