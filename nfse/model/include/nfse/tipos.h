#pragma once
// Enumerations of the service-invoice layer. The order of the values is part of the interface:
// ordinals are stored and compared (adapter selection, status, schema and endpoint choice), and
// the first value is both a fresh field's value and the fall-back of the text-to-value converters.
// Value names are unique across all enumerations, so they are plain (unscoped) enumerators.
#include <optional>
#include <string>
#include <string_view>

namespace nfse {

// ---- configuration, component and web-service dialogue ----

enum TStatusFiscalNFSe {
  stNFSeIdle, stNFSeRecepcao, stNFSeConsultaSituacao, stNFSeConsulta, stNFSeCancelamento,
  stNFSeSubstituicao, stNFSeImprimir, stNFSeEmail, stNFSeAbrirSessao, stNFSeFecharSessao,
  stNFSeAguardaProcesso, stNFSeEnvioWebService, stNFSeGerarToken, stNFSeConsultarEvento,
  stNFSeConsultarDFe, stNFSeConsultarParam, stNFSeConsultarSeqRps, stNFSeConsultarLinkNFSe
};

enum TVersaoNFSe { ve100, ve101, ve102, ve103, ve200, ve201, ve202, ve203, ve204 };

enum TLayout { loABRASF, loProprio };

enum TLayoutNFSe { lnfsProvedor, lnfsPadraoNacionalv1 };

enum TMetodo {
  tmRecepcionar, tmConsultarSituacao, tmConsultarLote, tmConsultarNFSePorRps, tmConsultarNFSe,
  tmConsultarNFSePorFaixa, tmConsultarNFSeServicoPrestado, tmConsultarNFSeServicoTomado,
  tmCancelarNFSe, tmGerar, tmGerarLote, tmRecepcionarSincrono, tmSubstituirNFSe, tmAbrirSessao,
  tmFecharSessao, tmTeste, tmTodos, tmGerarToken, tmEnviarEvento, tmConsultarEvento,
  tmConsultarDFe, tmConsultarParam, tmConsultarSeqRps, tmConsultarLinkNFSe, tmConsultarNFSePorChave
};

enum TmodoEnvio { meAutomatico, meLoteAssincrono, meLoteSincrono, meUnitario, meTeste };

enum TtpXML { txmlRPS, txmlNFSe, txmlEspelho };

enum TFormatoArq { tfaXml, tfaJson, tfaTxt };

enum TFormatoItemListaServico {
  filsComFormatacao, filsSemFormatacao, filsComFormatacaoSemZeroEsquerda,
  filsSemFormatacaoSemZeroEsquerda, filsNaoSeAplica
};

enum TAssinaturas { taConfigProvedor, taAssinar, taNaoAssinar };

enum TTipoDANFSE { tpPadrao, tpISSDSF, tpFiorilli };

enum TSituacaoLoteRps {
  sLoteNaoRecibo, sLoteNaoProcessado, sLoteProcessadoErro, sLoteProcessadoSucesso,
  sLoteProcessadoAviso, sLoteEmProcessamento, sLoteValidado, sLoteImportado
};

enum TtpConsulta {
  tcPorNumero, tcPorFaixa, tcPorPeriodo, tcServicoPrestado, tcServicoTomado,
  tcPorCodigoVerificacao, tcPorChave
};

enum TtpPeriodo { tpEmissao, tpCompetencia };

enum TtpRetorno { trXml, trPDF };

enum TParamMunic {
  pmAliquota, pmHistoricoAliquota, pmConvenio, pmRegimesEspeciais, pmRetencoes, pmBeneficios
};

enum TtpEvento {
  teCancelamento, teCancelamentoSubstituicao, teAnaliseParaCancelamento, teCancelamentoDeferido,
  teCancelamentoIndeferido, teConfirmacaoPrestador, teConfirmacaoTomador,
  teConfirmacaoIntermediario, teConfirmacaoTacita, teRejeicaoPrestador, teRejeicaoTomador,
  teRejeicaoIntermediario, teAnulacaoRejeicao, teCancelamentoPorOficio, teBloqueioPorOficio,
  teDesbloqueioPorOficio, teNenhum
};

// ---- invoice model ----

enum TStatusRPS { srNormal, srCancelado };

enum TStatusNFSe { snNormal, snCancelado, snSubstituido };

enum TnfseSimNao { snSim, snNao };

enum TnfseExigibilidadeISS {
  exiExigivel, exiNaoIncidencia, exiIsencao, exiExportacao, exiImunidade,
  exiSuspensaDecisaoJudicial, exiSuspensaProcessoAdministrativo, exiISSFixo
};

enum TnfseRegimeEspecialTributacao {
  retNenhum, retMicroempresaMunicipal, retEstimativa, retSociedadeProfissionais, retCooperativa,
  retMicroempresarioIndividual, retMicroempresarioEmpresaPP, retLucroReal, retLucroPresumido,
  retSimplesNacional, retImune, retEmpresaIndividualRELI, retEmpresaPP, retMicroEmpresario,
  retOutros, retMovimentoMensal, retISSQNAutonomos, retISSQNSociedade, retNotarioRegistrador,
  retTribFaturamentoVariavel, retFixo, retIsencao, retExigibSuspensaJudicial, retExigibSuspensaAdm
};

enum TnfseCondicaoPagamento {
  cpAVista, cpNaApresentacao, cpAPrazo, cpCartaoCredito, cpCartaoDebito, cpDeposito, cpCheque, cpPIX
};

enum TTipoRPS { trRPS, trNFConjugada, trCupom, trNone };

enum TDeducaoPor { dpNenhum, dpPercentual, dpValor };

enum TTipoDeducao {
  tdNenhum, tdMateriais, tdSubEmpreitada, tdValor, tdVeiculacao, tdPercentual, tdPercMateriais,
  tdIntermediacao, tdEquipamento
};

enum TnfseSituacaoTributaria {
  stRetencao, stNormal, stSubstituicao, stNenhum, stRetidoForaMunicipio,
  stDevidoForaMunicipioNaoRetido
};

enum TnfseResponsavelRetencao { rtTomador, rtPrestador, rtIntermediario, rtNenhum };

enum TTipoEmissao { teNormalNFSe, teContigenciaNFSe };

enum TEmpreitadaGlobal { EgConstrucaoCivil, EgOutros };

enum TnfseFrete { tfPrestador, tfTomador };

enum TTipoTributacaoRPS {
  ttTribnoMun, ttTribforaMun, ttTribnoMunIsento, ttTribforaMunIsento, ttTribnoMunImune,
  ttTribforaMunImune, ttTribnoMunSuspensa, ttTribforaMunSuspensa, ttExpServicos,
  ttSimplesNacional, ttRetidonoMun
};

enum TLogradouroLocalPrestacaoServico { llpTomador, llpPrestador };

enum TnfseCanhoto { tcNenhum, tcCabecalho, tcRodape };

enum TRegRec {
  regNenhum, regMovimento, regCancelado, regIsento, regImune, regNaoIncidencia, regEstimativa,
  regSocLiberal, regSimplesNacional, regMEI
};

enum TFrmRec {
  frmNenhum, frmNormal, frmRetidoNaFonte, frmSimplesNacional, frmFixoAnual, frmSemRecolhimento,
  frmDevidoOutroMunicipio, frmFixoMensal
};

enum TOperacao {
  toSemDeducao, toComDeducaoMateriais, toImuneIsenta, toDevolucaoSimplesRemessa, toIntermediacao
};

enum TTributacao {
  ttIsentaISS, ttNaoIncidencianoMunic, ttImune, ttExigibilidadeSusp, ttNaoTributavel,
  ttTributavel, ttTributavelFixo, ttTributavelSN, ttMEI
};

enum TUnidade {
  tuHora, tuQtde, tuMetroQuadrado, tuMetro, tuUnidadeMigrada5, tuMetroCubico, tuQuilo
};

enum TSituacaoTrib {
  tsTributadaNoPrestador, tsTibutadaNoTomador, tsIsenta, tsImune, tsNaoTributada, tsFixo,
  tsOutroMunicipio
};

enum TTipoPessoa { tpPFNaoIdentificada, tpPF, tpPJdoMunicipio, tpPJforaMunicipio, tpPJforaPais };

enum TTipoLancamento {
  tlDevidoNoMunicPrestador, tlDevidoNoMunicTomador, tlSimplesNacional, tlIsentoImune, tlCancelado
};

enum TtpEmit { tePrestador, teTomador, teIntermediario };

enum TOptanteSN { osnNaoOptante, osnOptanteMEI, osnOptanteMEEPP };

enum TRegimeApuracaoSN { raFederaisMunicipalpeloSN, raFederaisSN, raFederaisMunicipalforaSN };

enum TcMotivo { cmDesenquadramento, cmEnquadramento, cmInclusao, cmExclusao, cmRejeicao, cmOutros };

enum TNaoNIF { tnnNaoInformado, tnnDispensado, tnnNaoExigencia };

// ---- national-standard groups of the model ----

enum TmdPrestacao {
  mpDesconhecido, mpTransfronteirico, mpConsumoBrasil, mpPresencaComercialExterior,
  mpMovimentoTempPessoasFisicas
};

enum TvincPrest {
  vpSemVinculo, vpControlada, vpControladora, vpColigada, vpMatriz, vpFilial, vpOutro
};

enum TmecAFComexP {
  mapsDesconhecido, mapsNenhum, mapsACC, mapsACE, mapsBNDESPos, mapsBNDESPre, mapsFGE,
  mapsPROEXEqual, mapsPROEXFinanc
};

enum TmecAFComexT {
  matsDesconhecido, matsNenhum, matsAdmPublica, matsAlugueis, matsArredondamento, matsComissao,
  matsDespesas, matsEventosFIFASubsidiaria, matsEventosFIFA, matsFretes, matsMaterialAeronautico,
  matsPromocaoBens, matsPromocaoTuristicos, matsPromocaoBrasilExt, matsPromocaoServicoExt,
  matsRECINE, matsRECOPA, matsPatentes, matsREICOMP, matsREIDI, matsREPENEC, matsREPES,
  matsRETAERO, matsRETID, matsRoyalties, matsServicosAvaliacao, matsZPE
};

enum TMovTempBens { mtDesconhecido, mtNao, mtVincDeclImport, mtVincDeclExport };

enum Tcateg { cLocacao, cSubLocacao, cArrendamento, cDireitoPassagem, cPermissao };

enum Tobjeto { oFerrovia, oRodovia, oPostes, oCabos, oDutos, oCondutos };

enum TcategVeic {
  cvDesconhecido, cvAutomovel, cvCaminhao, cvAutomovelComSemiReboque, cvCaminhaoComSemiReboque,
  cvAutomovelComReboque, cvCaminhaoComReboque, cvCaminhaoTratorComSemiReboque, cvMotocicleta,
  cvVeiculoEspecial, cvVeiculoIsento
};

enum Trodagem { trSimples, trDupla };

enum TtpDedRed {
  drAlimentacao, drMateriais, drProducaoExt, drReembolso, drRepasseConsorciado,
  drRepassePlanoSaude, drServicos, drSubEmpreitada, drOutrasDeducoes
};

enum TtribISSQN { tiOperacaoTributavel, tiImunidade, tiExportacao, tiNaoIncidencia };

enum TtpImunidade {
  timNenhum, timImunidade, timPatrimonio, timTemplos, timPatrimonioPartidos, timLivros, timFonogramas
};

enum TtpRetISSQN { trNaoRetido, trRetidoPeloTomador, trRetidoPeloIntermediario };

enum TtpBM { tbAliquota, tbReducaoBC, tbIsencao };

enum TtpSusp { tsNenhum, tsDecisaoJudicial, tsProcessoAdm };

enum TCST { cst00, cst01, cst02, cst03, cst04, cst05, cst06, cst07, cst08, cst09 };

enum TtpRetPisCofins { trpcRetido, trpcNaoRetido, trpcNenhum };

enum TindTotTrib { indNao, indSim };

enum TambGer { agPrefeitura, agSistemaNacional };

enum TtpEmis { tePadraoNacional, teProprio };

enum TprocEmi { peWebService, peWebFisco, peAppFisco };

// Nature of the operation: one value per numeric code ("no" + code), ascending, then noNenhum.
enum TnfseNaturezaOperacao {
  no0, no1, no2, no3, no4, no5, no6, no7, no8, no9, no10, no11, no12, no13, no14, no15,
  no17, no18,
  no50, no51, no52, no53, no54, no55, no56, no57, no58, no59, no60, no61, no62, no63, no64, no65,
  no66, no67, no68, no69, no70, no71, no72,
  no78, no79, no81, no91,
  no101, no102, no103, no104, no105, no106, no107, no108, no109, no110, no111, no112, no113,
  no114, no115, no116, no117, no118,
  no121, no200, no201, no300, no301, no400, no501, no511, no512, no515, no521, no522, no539,
  no541, no549, no551, no601, no611, no612, no613, no615, no616, no621, no622, no701, no711,
  no712, no901, no902, no911, no912, no921, no931, no951, no952, no971, no981, no991,
  noNenhum
};

// The municipal platforms: the one list the enumeration and the name table are made from. A platform's
// name is its entry here, its value "pro" and that name. A platform is stored, read and compared by its
// name (ProvedorToIdent, IdentToProvedor), never by its number, so a new one goes in its alphabetical place.
#define NFSE_PROVEDORES(X) \
  X(Nenhum) X(PadraoNacional) X(Abaco) X(ABase) X(Actcon) X(Adm) X(ADPM) X(AEG) X(Agili) X(AssessorPublico) \
  X(Asten) X(Bauhaus) X(Betha) X(BHISS) X(Centi) X(CIGA) X(Citta) X(Conam) X(Contass) X(Coplan) X(CTA) \
  X(CTAConsult) X(DataSmart) X(DBSeller) X(DeISS) X(Desenvolve) X(Digifred) X(DSF) X(eGoverneISS) X(eISS) X(EL) \
  X(EloTech) X(Equiplano) X(eReceita) X(Etherium) X(Facundo) X(FGMaiss) X(fintelISS) X(Fiorilli) X(Fisco) \
  X(FISSLex) X(Futurize) X(GeisWeb) X(geNFe) X(GestaoISS) X(Giap) X(Ginfes) X(Giss) X(GovBR) X(GovDigital) \
  X(Governa) X(Horus) X(iiBrasil) X(Infisc) X(Intertec) X(IPM) X(Isaneto) X(ISSBarueri) X(ISSCamacari) \
  X(ISSCambe) X(ISSCuritiba) X(ISSDigital) X(ISSDSF) X(ISSe) X(ISSFortaleza) X(ISSGoiania) X(ISSIntel) \
  X(ISSJoinville) X(ISSLegal) X(ISSLencois) X(ISSNatal) X(ISSNet) X(ISSPortoVelho) X(ISSRecife) X(ISSRio) \
  X(ISSSalvador) X(ISSSaoPaulo) X(ISSSJP) X(ISSVitoria) X(Lexsom) X(Libre) X(Link3) X(MegaSoft) \
  X(MetropolisWeb) X(Mitra) X(ModernizacaoPublica) X(NEAInformatica) X(NFSeBrasil) X(NotaInteligente) \
  X(Prescon) X(PriMax) X(Prodata) X(PRODAUB) X(Pronim) X(Publica) X(PublicSoft) X(RLZ) X(Saatri) X(SafeWeb) \
  X(SH3) X(Siam) X(SiapNet) X(Siappa) X(SiapSistemas) X(Siat) X(SigCorp) X(Sigep) X(SigISS) X(SigISSWeb) \
  X(SilTecnologia) X(Simple) X(SimplISS) X(Sintese) X(SisPMJP) X(Sistemas4R) X(SmarAPD) X(SoftPlan) X(SpeedGov) \
  X(SSInformatica) X(Sudoeste) X(SysISS) X(SystemPro) X(TcheInfo) X(Tecnos) X(Thema) X(Tinus) X(Tiplan) \
  X(Tributus) X(VersaTecnologia) X(Virtual) X(WebFisco) X(WebISS)

// The municipal platform. Its underlying type is fixed so that a number read from outside that names
// no platform is still a value to compare.
enum TnfseProvedor : int {
#define NFSE_PROVEDOR_VALOR(nome) pro##nome,
  NFSE_PROVEDORES(NFSE_PROVEDOR_VALOR)
#undef NFSE_PROVEDOR_VALOR
};
#define NFSE_PROVEDOR_UM(nome) +1
inline constexpr int kProvedorCount = 0 NFSE_PROVEDORES(NFSE_PROVEDOR_UM);
#undef NFSE_PROVEDOR_UM

// Identifier text of a platform value ("proBetha"); empty for an out-of-range value.
std::string ProvedorToIdent(TnfseProvedor p);
// Value whose identifier equals `ident` without regard to case; nullopt when none.
std::optional<TnfseProvedor> IdentToProvedor(std::string_view ident);
// A platform's name as the parameter text and the print-out write it ("Betha").
std::string ProvedorToNome(TnfseProvedor p);

}  // namespace nfse
