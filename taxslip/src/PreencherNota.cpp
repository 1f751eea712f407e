#include "PreencherNota.h"

#include <utility>

#include "Codigos.h"
#include "fiscal/config.h"
#include "fiscal/datetime.h"
#include "nfse/conversao.h"
#include "nfse/fiscal_nfse.h"

namespace taxslip {

using namespace nfse;

namespace {

std::string S(const QString& t) { return t.toStdString(); }

fiscal::TDateTime DataHora(const QVariant& v) {
  if (v.isNull()) return 0;
  const QDateTime dt = v.toDateTime();
  if (!dt.isValid()) return 0;
  const QDate d = dt.date();
  const QTime t = dt.time();
  return fiscal::EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

fiscal::TDateTime Data(const QVariant& v) {
  if (v.isNull()) return 0;
  const QDate d = v.toDate();
  return d.isValid() ? fiscal::EncodeDate(d.year(), d.month(), d.day()) : 0;
}

// Whole number of a column as text ("0" for an empty one), as the note's integer columns are sent.
std::string Inteiro(const TRegistro& r, const char* c) { return std::to_string(r.Valor(QLatin1String(c)).toLongLong()); }

// "S/N" for house number 0.
std::string NumeroCasa(const TRegistro& r, const char* c) {
  const long long n = r.Valor(QLatin1String(c)).toLongLong();
  return n == 0 ? std::string("S/N") : std::to_string(n);
}

// The telephone split into area code and number when the provider wants them apart.
void Telefone(TContato& contato, const QString& telefone, bool ddd) {
  const QString t = telefone.trimmed();
  if (ddd) {
    contato.DDD = S(t.left(2));
    contato.Telefone = S(t.mid(2, 9));
  } else {
    contato.Telefone = S(t);
  }
}

int CodigoUF(const QString& uf) {
  fiscal::TWebServicesConf w(nullptr);
  w.UF = uf.toStdString();
  const int c = w.UFCodigo();
  return c == 0 ? -1 : c;
}

void PreencherItem(TItemServicoCollectionItem& s, const TRegistro& i, const TRegistro& prov) {
  auto sw = [&prov](const char* f) { return prov.Ligado(QLatin1String(f)); };
  auto n = [&i](const char* c) { return i.Numero(QLatin1String(c)); };
  if (sw("TF_COD_SRV_ITM")) s.CodServ = S(i.Texto("CD_SRV"));
  if (sw("TF_COD_SRV_LCS_ITM")) s.CodLCServ = S(i.Texto("CD_SRV_LCS"));
  s.Descricao = S(i.Texto("DS_SRV"));
  s.ItemListaServico = S(i.Texto("CD_ITM_LST_SRV"));
  s.ValorDeducoes = n("NR_VLR_DED");
  s.xJustDeducao = S(i.Texto("TX_JST_DED"));
  s.AliqReducao = n("NR_ALQ_RED");
  s.ValorReducao = n("NR_VLR_RED");
  s.DescontoIncondicionado = n("NR_VLR_DSC_INC");
  s.DescontoCondicionado = n("NR_VLR_DSC_CND");
  s.TipoUnidade = Valor(i.Texto("TP_UNI_SRV"), s.TipoUnidade);
  s.Unidade = S(i.Texto("TP_UNI"));
  s.Quantidade = n("NR_QTD");
  s.ValorUnitario = n("NR_VLR_UNI");
  s.ValorTotal = n("NR_VLR_TOT");
  s.BaseCalculo = n("NR_VLR_BSE_CLC");
  s.Aliquota = n("NR_ALQ_ISS");
  s.ValorISS = n("NR_VLR_ISS");
  s.ValorISSRetido = n("NR_VLR_ISS_RET");
  s.AliqISSST = n("NR_ALQ_ISS_SUB");
  s.ValorISSST = n("NR_VLR_ISS_SUB");
  s.ValorBCCSLL = n("NR_BSE_CSL");
  s.AliqRetCSLL = n("NR_ALQ_RET_CSL");
  s.ValorCSLL = n("NR_VLR_CSL");
  s.ValorBCPIS = n("NR_BSE_PIS");
  s.AliqRetPIS = n("NR_ALQ_RET_PIS");
  s.ValorPIS = n("NR_VLR_PIS");
  s.ValorBCCOFINS = n("NR_BSE_COF");
  s.AliqRetCOFINS = n("NR_ALQ_RET_COF");
  s.ValorCOFINS = n("NR_VLR_COF");
  s.ValorBCINSS = n("NR_BSE_INS");
  s.AliqRetINSS = n("NR_ALQ_RET_INS");
  s.ValorINSS = n("NR_VLR_INS");
  s.ValorBCRetIRRF = n("NR_BSE_IRF");
  s.AliqRetIRRF = n("NR_ALQ_RET_IRF");
  s.ValorIRRF = n("NR_VLR_IRF");
  s.CodigoCnae = Inteiro(i, "CD_CNA");
  if (sw("TF_TRB")) s.Tributavel = SimNao(i.Texto("TF_TRB"), s.Tributavel);
  if (sw("TF_TRB_MUN_PRE")) s.TribMunPrestador = SimNao(i.Texto("TF_TRB_MUN_PRE"), s.TribMunPrestador);
  if (sw("TF_COD_SIT_TBA")) s.SituacaoTributaria = i.Inteiro("CD_SIT_TBA");
  s.QtdeDiaria = n("NR_QTD_DIA");
  s.ValorTaxaTurismo = n("NR_VLR_TAX_TUR");
  if (sw("TF_COD_MUN_PRE_ITM")) s.CodMunPrestacao = Inteiro(i, "CD_MUN_PRE");
  if (sw("TF_PRO_PAR")) {
    s.DadosProfissionalParceiro.IdentificacaoParceiro.CpfCnpj = S(i.Texto("NR_CPF_PRO_PAR"));
    s.DadosProfissionalParceiro.IdentificacaoParceiro.InscricaoMunicipal = S(i.Texto("NR_INS_MUN_PRO_PAR"));
    s.DadosProfissionalParceiro.RazaoSocial = S(i.Texto("NM_RAZ_PRO_PAR"));
    s.DadosProfissionalParceiro.PercentualProfissionalParceiro = n("NR_PCT_PRO_PAR");
  }
}

// The note's columns as the invoice takes them, and the switches of its provider.
struct TLeitor {
  const TDadosNota& d;
  const TRegistro& nota = d.Nota;

  bool sw(const char* f) const { return d.Provedor.Ligado(QLatin1String(f)); }
  std::string t(const char* c) const { return S(nota.Aparado(QLatin1String(c))); }
  QString txt(const char* c) const { return nota.Texto(QLatin1String(c)); }
  double num(const char* c) const { return nota.Numero(QLatin1String(c)); }
};

}  // namespace

TIdentificacaoRps IdentificacaoDoRps(const TDadosNota& d) {
  TIdentificacaoRps rps;
  rps.Numero = Inteiro(d.Nota, "NR_RPS");
  rps.Serie = S(d.Nota.Aparado(QStringLiteral("TP_SER")));
  if (d.Provedor.Ligado(QStringLiteral("TF_TIP_RPS"))) rps.Tipo = Valor(d.Nota.Texto(QStringLiteral("TP_RPS")), rps.Tipo);
  return rps;
}

namespace {

void PreencherIdentificacao(TNFSe& n, const TLeitor& l) {
  const TRegistro& nota = l.nota;
  n.Producao = l.d.Param.Texto("TP_AMB") == QLatin1String("H") ? snNao : snSim;
  n.Numero = Inteiro(nota, "NR_RPS");
  n.verAplic = kVersaoAplicativo;
  n.IdentificacaoRps = IdentificacaoDoRps(l.d);
  if (l.sw("TF_SER_PRE")) n.SeriePrestacao = l.t("TP_SER_PRE");
  n.DataEmissao = DataHora(nota.Valor("DH_EMI"));
  n.DataEmissaoRps = n.DataEmissao;
  n.Competencia = Data(nota.Valor("DT_CPT"));
  if (l.sw("TF_DAT_VNC")) n.Vencimento = Data(nota.Valor("DT_VNC"));
  if (l.sw("TF_DAT_PAG")) n.DataPagamento = Data(nota.Valor("DT_PAG"));
  if (l.sw("TF_TIP_OSN")) n.OptanteSN = Valor(l.txt("TP_OSN"), n.OptanteSN);
  if (l.sw("TF_OSN")) n.OptanteSimplesNacional = SimNao(l.txt("TF_OSN"), n.OptanteSimplesNacional);
}

// The provider company, from the issuer's row.
void PreencherPrestador(TNFSe& n, const TLeitor& l) {
  const TRegistro& emi = l.d.Emitente;
  auto& pre = n.Prestador;
  pre.IdentificacaoPrestador.CpfCnpj = S(emi.Aparado("NR_CPF"));
  pre.IdentificacaoPrestador.InscricaoMunicipal = S(emi.Aparado("NR_INS_MUN"));
  pre.RazaoSocial = S(emi.Aparado("NM_RAZ"));
  pre.NomeFantasia = S(emi.Aparado("NM_FNT"));
  pre.Endereco.CodigoMunicipio = Inteiro(emi, "CD_CID");
  pre.Endereco.Endereco = S(emi.Aparado("NM_RUA"));
  pre.Endereco.Numero = NumeroCasa(emi, "NR_IMO");
  pre.Endereco.Bairro = S(emi.Aparado("NM_BAI"));
  pre.Endereco.xMunicipio = S(emi.Aparado("NM_CID"));
  pre.Endereco.UF = S(emi.Aparado("NM_EST"));
  pre.Endereco.CodigoPais = 1058;
  pre.Endereco.xPais = "BRASIL";
  pre.Endereco.CEP = S(emi.Aparado("NR_CEP"));
  if (l.sw("TF_PRE_CUF")) pre.cUF = CodigoUF(emi.Aparado("NM_EST"));
  Telefone(pre.Contato, emi.Texto("NR_TEL"), l.sw("TF_PRE_CNT_DDD"));
  pre.Contato.Email = S(emi.Aparado("NM_EML"));
}

// The taker, from the note's client columns.
void PreencherTomador(TNFSe& n, const TLeitor& l) {
  const TRegistro& nota = l.nota;
  auto& tom = n.Tomador;
  tom.AtualizaTomador = l.txt("TF_ATU_TOM") == QLatin1String("S") ? snSim : snNao;
  tom.TomadorExterior = nota.Inteiro("CD_PAI_CLI") == 1058 ? snNao : snSim;
  const QString cpf = nota.Aparado("NR_CPF_CLI");
  if (cpf.size() == 11) {
    tom.IdentificacaoTomador.Tipo = tpPF;
  } else if (cpf.size() == 14) {
    if (nota.Inteiro("CD_CID_CLI") == l.d.Emitente.Inteiro("CD_CID")) tom.IdentificacaoTomador.Tipo = tpPJdoMunicipio;
    else if (nota.Aparado("NM_EST_CLI") == QLatin1String("EX")) tom.IdentificacaoTomador.Tipo = tpPJforaPais;
    else tom.IdentificacaoTomador.Tipo = tpPJforaMunicipio;
  }
  if (l.sw("TF_NIF_PES_TOM")) {
    tom.IdentificacaoTomador.Nif = l.t("NR_NIF_TOM");
    tom.IdentificacaoTomador.cNaoNIF = Valor(l.txt("TP_NIF_TOM"), tom.IdentificacaoTomador.cNaoNIF);
  }
  tom.IdentificacaoTomador.CpfCnpj = S(cpf);
  tom.IdentificacaoTomador.InscricaoMunicipal = l.t("NR_INS_MUN_CLI");
  tom.IdentificacaoTomador.InscricaoEstadual = l.t("NR_IDE_CLI");
  tom.RazaoSocial = l.t("NM_CLI");
  tom.NomeFantasia = l.t("NM_FNT_CLI");
  tom.Endereco.TipoLogradouro = "RUA";
  tom.Endereco.Endereco = l.t("NM_RUA_CLI");
  tom.Endereco.Numero = NumeroCasa(nota, "NR_CSA_CLI");
  tom.Endereco.Complemento = l.t("NM_CPL_CLI");
  tom.Endereco.TipoBairro = "BAIRRO";
  tom.Endereco.Bairro = l.t("NM_BAI_CLI");
  tom.Endereco.CodigoMunicipio = Inteiro(nota, "CD_CID_CLI");
  tom.Endereco.xMunicipio = l.t("NM_CID_CLI");
  tom.Endereco.UF = S(l.txt("NM_EST_CLI"));
  tom.Endereco.CodigoPais = nota.Inteiro("CD_PAI_CLI");
  tom.Endereco.CEP = l.t("NR_CEP_CLI");
  tom.Endereco.xPais = l.t("NM_PAI_CLI");
  Telefone(tom.Contato, l.txt("NR_TEL_CLI"), l.sw("TF_TOM_CNT_DDD"));
  tom.Contato.Email = l.t("TX_EML_CLI");
}

// Taxation and service data.
void PreencherServico(TNFSe& n, const TLeitor& l) {
  const TRegistro& nota = l.nota;
  const TRegistro& emi = l.d.Emitente;
  n.RegimeEspecialTributacao = RegimeEspecial(l.d.Param.Texto("TP_REG_ESP_TRB"), n.RegimeEspecialTributacao);
  auto& srv = n.Servico;
  srv.ResponsavelRetencao = Valor(l.txt("TP_RSP_RET"), srv.ResponsavelRetencao);
  if (l.sw("TF_COD_SIT_NFS")) n.Situacao = nota.Inteiro("CD_SIT_NFS");
  if (l.sw("TF_REC")) n.TipoRecolhimento = S(l.txt("TP_REC"));
  if (l.sw("TF_SIT_TRB")) n.SituacaoTrib = Valor(l.txt("TP_SIT_TRB"), n.SituacaoTrib);
  if (l.sw("TF_COD_NFS")) n.cNFSe = nota.Inteiro("CD_NFS");
  if (l.sw("TF_MOD_NFS")) n.ModeloNFSe = S(l.txt("NR_MOD"));
  if (l.sw("TF_COD_NAT")) {
    bool ok = false;
    n.NaturezaOperacao = StrToNaturezaOperacao(ok, S(l.txt("CD_NAT")));
  }
  if (l.sw("TF_INC_CUL")) n.IncentivadorCultural = SimNao(l.txt("TF_INC_CUL"), n.IncentivadorCultural);
  if (l.sw("TF_COD_ITM_LST_SRV")) srv.ItemListaServico = S(l.txt("CD_ITM_LST_SRV"));
  if (l.sw("TF_COD_NBS")) srv.CodigoNBS = S(l.txt("CD_NBS"));
  if (l.sw("TF_DES_SRV")) srv.Discriminacao = S(l.txt("DS_SRV"));
  if (l.sw("TF_OUT_INF")) n.OutrasInformacoes = S(l.txt("DS_OUT_INF"));
  if (l.sw("TF_STS_RPS")) n.StatusRps = Valor(l.txt("TP_STS_RPS"), n.StatusRps);
  if (l.sw("TF_TIP_LNC")) srv.TipoLancamento = Valor(l.txt("TP_LNC"), srv.TipoLancamento);
  if (l.sw("TF_COD_CFP")) srv.CFPS = S(l.txt("CD_CFP"));
  if (l.sw("TF_TIP_TRB")) srv.Tributacao = Valor(l.txt("TP_TRB"), srv.Tributacao);
  if (l.sw("TF_EXG_ISS")) srv.ExigibilidadeISS = Valor(l.txt("TP_EXG_ISS"), srv.ExigibilidadeISS);
  auto& val = srv.Valores;
  if (l.sw("TF_RET_CSL")) {
    val.RetidoCsll = SimNao(l.txt("TF_RET_CSL"), val.RetidoCsll);
    val.AliquotaCsll = l.num("NR_ALQ_CSL");
  }
  if (l.sw("TF_RET_IRF")) {
    val.RetidoIr = SimNao(l.txt("TF_RET_IRF"), val.RetidoIr);
    val.AliquotaIr = l.num("NR_ALQ_IRF");
  }
  if (l.sw("TF_RET_INS")) {
    val.RetidoInss = SimNao(l.txt("TF_RET_INS"), val.RetidoInss);
    val.AliquotaInss = l.num("NR_ALQ_INS");
  }
  if (l.sw("TF_RET_PIS")) val.RetidoPis = SimNao(l.txt("TF_RET_PIS"), val.RetidoPis);
  if (l.sw("TF_RET_COF")) val.RetidoCofins = SimNao(l.txt("TF_RET_COF"), val.RetidoCofins);
  srv.CodigoTributacaoMunicipio = l.t("CD_TRB_MUN");
  srv.CodigoCnae = Inteiro(nota, "CD_CNA");
  srv.CodigoPais = nota.Inteiro("CD_PAI_CLI");
  srv.CodigoMunicipio = Inteiro(emi, "CD_CID");
  srv.MunicipioIncidencia = emi.Inteiro("CD_CID");
  if (l.sw("TF_UFP")) srv.UFPrestacao = S(emi.Aparado("NM_EST"));
}

void PreencherDeducoes(TNFSe& n, const TLeitor& l) {
  if (!l.sw("TF_DED")) return;
  n.DeducaoMateriais = l.d.Deducoes.empty() ? snNao : snSim;
  for (const TRegistro& r : l.d.Deducoes) {
    auto& ded = n.Servico.Deducao.New();
    ded.TipoDeducao = Valor(r.Texto("TP_DED"), ded.TipoDeducao);
    ded.DeducaoPor = Valor(r.Texto("TP_VLR_DED"), ded.DeducaoPor);
    ded.ValorDeduzir = r.Numero("NR_VLR_DED");
  }
}

// Intermediary, construction work and the RPS being substituted.
void PreencherTerceiros(TNFSe& n, const TLeitor& l) {
  n.Intermediario.RazaoSocial = S(l.txt("NM_RAZ_ITM"));
  n.Intermediario.Identificacao.CpfCnpj = S(l.txt("NR_CPF_ITM"));
  n.Intermediario.Identificacao.InscricaoMunicipal = S(l.txt("NR_INS_MUN_ITM"));
  n.ConstrucaoCivil.CodigoObra = S(l.txt("CD_OBR_CNS_CIV"));
  n.ConstrucaoCivil.Art = S(l.txt("NR_ART_CNS_CIV"));
  if (l.sw("TF_SUB") && l.nota.Valor("NR_NOT_SUB").toLongLong() != 0) {
    n.RpsSubstituido.Numero = Inteiro(l.nota, "NR_NOT_SUB");
    n.RpsSubstituido.Serie = S(l.txt("TP_SER_SUB"));
    n.RpsSubstituido.Tipo = Valor(l.txt("TP_RPS_SUB"), n.RpsSubstituido.Tipo);
  }
}

// Tax burden and payment conditions.
void PreencherCargasECondicao(TNFSe& n, const TLeitor& l) {
  if (l.sw("TF_CRG_TRB")) {
    n.PercentualCargaTributaria = l.num("NR_PCT_CRG_TRB");
    n.ValorCargaTributaria = l.num("NR_VLR_CRG_TRB");
  }
  if (l.sw("TF_CRG_TRB_MUN")) {
    n.PercentualCargaTributariaMunicipal = l.num("NR_PCT_CRG_TRB_MUN");
    n.ValorCargaTributariaMunicipal = l.num("NR_VLR_CRG_TRB_MUN");
  }
  if (l.sw("TF_CRG_TRB_EST")) {
    n.PercentualCargaTributariaEstadual = l.num("NR_PCT_CRG_TRB_EST");
    n.ValorCargaTributariaEstadual = l.num("NR_VLR_CRG_TRB_EST");
  }
  if (!l.sw("TF_CND_PAG")) return;
  n.CondicaoPagamento.QtdParcela = static_cast<std::int32_t>(l.d.CondPag.size());
  n.CondicaoPagamento.Condicao = Valor(l.txt("TP_CND_PAG"), n.CondicaoPagamento.Condicao);
  for (const TRegistro& r : l.d.CondPag) {
    auto& p = n.CondicaoPagamento.Parcelas.New();
    p.Parcela = std::to_string(r.Inteiro("CD_IDX"));
    p.DataVencimento = Data(r.Valor("DT_VNC"));
    p.Valor = r.Numero("NR_VLR");
  }
}

// Values of the whole note.
void PreencherValores(TNFSe& n, const TLeitor& l) {
  auto& val = n.Servico.Valores;
  val.IssRetido = Valor(l.txt("TP_SIT_TBA"), val.IssRetido);
  // The note's amounts and rates, each as it stands.
  const std::pair<double TValores::*, const char*> valores[] = {
      {&TValores::ValorServicos, "NR_VLR_SRV"},      {&TValores::ValorDeducoes, "NR_VLR_DED"},
      {&TValores::AliquotaPis, "NR_ALQ_PIS"},        {&TValores::ValorPis, "NR_VLR_PIS"},
      {&TValores::AliquotaCofins, "NR_ALQ_COF"},     {&TValores::ValorCofins, "NR_VLR_COF"},
      {&TValores::ValorInss, "NR_VLR_INS"},          {&TValores::ValorIr, "NR_VLR_IRF"},
      {&TValores::ValorCsll, "NR_VLR_CSL"},          {&TValores::ValorIssRetido, "NR_VLR_ISS_RET"},
      {&TValores::OutrasRetencoes, "NR_VLR_OUT_RET"}, {&TValores::DescontoIncondicionado, "NR_VLR_DSC_INC"},
      {&TValores::DescontoCondicionado, "NR_VLR_DSC_CND"}, {&TValores::BaseCalculo, "NR_VLR_BSE_CLC"},
      {&TValores::Aliquota, "NR_ALQ_ISS"},           {&TValores::ValorIss, "NR_VLR_ISS"},
      {&TValores::AliquotaSN, "NR_ALQ_ISS"},         {&TValores::ValorLiquidoNfse, "NR_VLR_ISS_LIQ"}};
  for (const auto& [campo, coluna] : valores) val.*campo = l.num(coluna);
  if (l.sw("TF_QTD_DIA")) val.QtdeDiaria = l.num("NR_QTD_DIA");
  if (l.sw("TF_VLR_TAX_TUR")) val.ValorTaxaTurismo = l.num("NR_VLR_TAX_TUR");
  val.tribMun.cPaisResult = l.nota.Inteiro("CD_PAI_RES");
  val.tribMun.tribISSQN = Valor(l.txt("TP_TRB_ISQ"), val.tribMun.tribISSQN);
  val.tribMun.tpImunidade = Valor(l.txt("TP_IMN"), val.tribMun.tpImunidade);
  val.tribMun.tpRetISSQN = Valor(l.txt("TP_RET_TRB_ISQ"), val.tribMun.tpRetISSQN);
  if (l.txt("TF_TOT_TRB") == QLatin1String("S")) val.totTrib.indTotTrib = indSim;
  else if (l.txt("TF_TOT_TRB") == QLatin1String("N")) val.totTrib.indTotTrib = indNao;
  if (l.sw("TF_TIP_OSN") && l.sw("TF_PCT_TRB_SMP_NAC") && l.txt("TP_OSN") == QLatin1String("E")) {
    val.totTrib.indTotTrib = indSim;
    val.totTrib.pTotTribSN = l.num("NR_PCT_TRB_SMP_NAC");
  }
  if (l.sw("TF_TRB_FED")) {
    val.tribFed.CST = CstFederal(l.txt("TP_TRB_FED_CST"), val.tribFed.CST);
    val.tribFed.tpRetPisCofins = Valor(l.txt("TP_TRB_FED_RET_PIS_COF"), val.tribFed.tpRetPisCofins);
    val.tribFed.vBCPisCofins = l.num("NR_TRB_FED_BSE_PIS_COF");
    val.tribFed.pAliqPis = l.num("NR_TRB_FED_ALQ_PIS");
    val.tribFed.vPis = l.num("NR_TRB_FED_VLR_PIS");
    val.tribFed.pAliqCofins = l.num("NR_TRB_FED_ALQ_COF");
    val.tribFed.vCofins = l.num("NR_TRB_FED_VLR_COF");
    val.totTrib.vTotTribFed = l.num("NR_TOT_TRB_FED");
    val.totTrib.vTotTribEst = l.num("NR_TOT_TRB_EST");
    val.totTrib.vTotTribMun = l.num("NR_TOT_TRB_MUN");
  }
}

}  // namespace

TNFSe& PreencherNota(TFiscalNFSe& comp, const TDadosNota& d) {
  const TLeitor l{d};
  auto& lista = comp.NotasFiscais();
  lista.Clear();
  lista.NumeroLote = std::to_string(d.Nota.Valor("NR_LOT").toLongLong());
  if (l.sw("TF_TRA")) lista.Transacao = l.txt("TF_TRA") == QLatin1String("S");
  TNFSe& n = lista.New().NFSe();
  PreencherIdentificacao(n, l);
  PreencherPrestador(n, l);
  PreencherTomador(n, l);
  PreencherServico(n, l);
  PreencherDeducoes(n, l);
  PreencherTerceiros(n, l);
  PreencherCargasECondicao(n, l);
  // With several services the note's values are the items' totals and every item goes with them (a
  // platform that takes items needs all of them, and the totals).
  PreencherValores(n, l);
  if (d.Provedor.Aparado("TF_VAR_SRV") == QLatin1String("S"))
    for (const TRegistro& i : d.Itens) PreencherItem(n.Servico.ItemServico.New(), i, d.Provedor);
  return n;
}

}  // namespace taxslip
