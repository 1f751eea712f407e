#include "LancarNota.h"

#include <QDateTime>

#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "DM1.h"
#include "Rotinas.h"
#include "fiscal/codec.h"
#include "pk/format.h"
#include "shared/Funcoes.h"

namespace taxslip {

using pk::Money;
using pk::data::DataSet;

QString TextoNumero(double valor) {
  QString t = QString::number(valor, 'f', 4);
  if (t.contains(QLatin1Char('.'))) {
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  }
  if (t == QLatin1String("-0")) t = QStringLiteral("0");
  return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString TextoDinheiro(double valor) {
  if (std::fabs(valor) < 0.00005) valor = 0.0;  // never "-0,00"
  // Two decimals, more only for a value that has them (a unit price of 0,3333).
  return pk::format::formatFloat(QStringLiteral("#,##0.00##"), valor);
}

namespace {

QString Aspas(int codigo) { return QStringLiteral("\"%1\"").arg(codigo); }

[[noreturn]] void Falha(const QString& antes, int codigo, const QString& depois) {
  throw ENotaError((antes + Aspas(codigo) + depois).toStdString());
}

Money M(const QVariant& v) { return v.isNull() ? Money() : Money::fromDouble(v.toDouble()); }

struct TOrigem {
  QDateTime data;
  int tomador = 0;
  Money servico, acrescimo, desconto;
  QString descricao;
  TRegistro produtoPadrao;          // "C" and "F"
  std::vector<TRegistro> itensOrdem;  // "O"
  QString tipoPagamentoVenda;
  Money terceiros;                  // T of the order, for the tax-load base only
};


TRegistro ProdutoPadrao(TDM1& dm) {
  const int cod = dm.FDQParamNFSe().value("CD_PRD_SRV_PDR").toInt();
  if (cod == 0)
    throw ENotaError("Não é possível lançar a nota fiscal de serviço, o código do produto/serviço padrão não foi "
                     "configurado. Entre em contato com o suporte.");
  DataSet& p = dm.FDQProdutoPadrao();
  p.close();
  p.setParam("CD_PRD", cod);
  p.open();
  if (p.isEmpty())
    throw ENotaError("Não é possível lançar a nota fiscal de serviço, o código do produto/serviço padrão não foi "
                     "configurado ou não existe. Entre em contato com o suporte.");
  TRegistro r = RegistroAtual(p);
  p.close();
  return r;
}

TOrigem OrigemOrdem(TDM1& dm, int codEmpresa, int codOrigem) {
  TOrigem o;
  DataSet& os = dm.FDQOrdemServico();
  os.close();
  os.setParam("CD_EMP", codEmpresa);
  os.setParam("CD_VND", codOrigem);
  os.open();
  if (os.isEmpty())
    Falha("Não é possível lançar a nota fiscal de serviço, não encontrada a ordem de serviço código ", codOrigem,
          ". Entre em contato com o suporte.");
  DataSet& it = dm.FDQOrdemServicoItens();
  it.close();
  it.setParam("CD_EMP", codEmpresa);
  it.setParam("CD_VND", codOrigem);
  it.open();
  if (it.isEmpty())
    Falha("Não é possível lançar a nota fiscal de serviço, não encontrado itens da ordem de serviço código ", codOrigem,
          ". Entre em contato com o suporte.");
  o.itensOrdem = Registros(it);
  it.first();
  o.data = os.value("DH_ENT").toDateTime();
  o.tomador = os.value("CD_CLI").toInt();
  o.tipoPagamentoVenda = os.value("TP_PAG").toString();
  const Money S = M(os.value("NR_VLR_SRV")), P = M(os.value("NR_VLR_PRD")), T = M(os.value("NR_VLR_TER"));
  const bool incluiTerceiros = os.value("TF_INC_VLR_TER_TOT").toString() == QLatin1String("S");
  const Money Tl = incluiTerceiros ? T : Money();
  const Money D = M(os.value("NR_VLR_DSC"));
  o.terceiros = T;
  if (D < Money()) {
    // The services' share of the sale discount (stored as a negative amount).
    const long double total = (S + Tl + P).toLongDouble();
    if (total == 0.0L)
      throw ENotaError("Não é possível lançar a nota fiscal de serviço: a ordem de serviço tem desconto e valor total "
                       "zero.");
    const long double parte = -D.toLongDouble() * (S + Tl).toLongDouble() / total;
    o.desconto = Funcoes::Arredonda(Money::fromDoubleTiesEven(static_cast<double>(parte)), 2);
  } else {
    o.acrescimo = D;
  }
  o.servico = S + Tl + o.acrescimo;
  for (const TRegistro& i : o.itensOrdem)
    o.descricao += QStringLiteral("Serviço: ") + i.Aparado("DS_PRD") + QStringLiteral("; Quantidade: ") +
                   TextoNumero(i.Numero("NR_QTD")) + QStringLiteral("; Valor Unitário: ") +
                   TextoDinheiro(i.Numero("NR_VLR_UNI")) + QStringLiteral(".\r\n");
  if (incluiTerceiros && T > Money())
    o.descricao += QStringLiteral("Valor de Terceiros: ") + TextoDinheiro(T.toDouble()) + QLatin1Char('.');
  return o;
}

TOrigem OrigemContaReceber(TDM1& dm, int codEmpresa, int codOrigem) {
  TOrigem o;
  DataSet& c = dm.FDQContaReceber();
  c.close();
  c.setParam("CD_EMP", codEmpresa);
  c.setParam("CD_CNT", codOrigem);
  c.open();
  if (c.isEmpty())
    Falha("Não é possível lançar a nota fiscal de serviço, não encontrada a conta a receber código ", codOrigem,
          ". Entre em contato com o suporte.");
  if (c.value("TP_DEV").toString() != QLatin1String("C"))
    Falha("Não é possível lançar a nota fiscal de serviço, o tipo devedor da conta a receber código ", codOrigem,
          " não é um cliente.");
  o.produtoPadrao = ProdutoPadrao(dm);
  o.data = c.value("CD_FTR").toInt() == 0 ? QDateTime(c.value("DT_VNC").toDate(), QTime(0, 0))
                                          : c.value("DH_REC").toDateTime();
  o.tomador = c.value("CD_CLI").toInt();
  const Money V = M(c.value("NR_VLR")), R = M(c.value("NR_VLR_REC"));
  o.acrescimo = R > V ? R - V : Money();
  o.desconto = V >= R ? V - R : Money();
  o.servico = V + o.acrescimo;
  o.descricao = QStringLiteral("Conta a Receber: ") + QString::number(c.value("CD_CNT").toInt()) +
                QStringLiteral("; Data Vencimento: ") + c.value("DT_VNC").toDate().toString(QStringLiteral("dd/MM/yyyy")) +
                QStringLiteral("; Valor Serviço: ") + TextoNumero(o.servico.toDouble()) + QLatin1Char('.');
  return o;
}

TOrigem OrigemFatura(TDM1& dm, int codEmpresa, int codOrigem) {
  TOrigem o;
  DataSet& f = dm.FDQFaturaRecebida();
  f.close();
  f.setParam("CD_EMP", codEmpresa);
  f.setParam("CD_FTR", codOrigem);
  f.open();
  if (f.isEmpty())
    Falha("Não é possível lançar a nota fiscal de serviço, não encontrada a fatura recebida código ", codOrigem,
          ". Entre em contato com o suporte.");
  if (f.value("TP_DEV").toString() != QLatin1String("C"))
    Falha("Não é possível lançar a nota fiscal de serviço, o tipo devedor da fatura recebida código ", codOrigem,
          " não é um cliente.");
  o.produtoPadrao = ProdutoPadrao(dm);
  o.data = f.value("DT_REC").toDateTime();
  o.tomador = f.value("CD_CLI").toInt();
  const Money V = M(f.value("NR_VLR")), D = M(f.value("NR_VLR_DSC"));
  o.acrescimo = D > Money() ? D : Money();
  o.desconto = D < Money() ? -D : Money();
  o.servico = V + o.acrescimo;
  o.descricao = QStringLiteral("Fatura: ") + QString::number(f.value("CD_FTR").toInt()) +
                QStringLiteral("; Data Recebimento: ") +
                f.value("DT_REC").toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
                QStringLiteral("; Valor Serviço: ") + TextoNumero(o.servico.toDouble()) + QLatin1Char('.');
  return o;
}

// The taker's data the note takes from the client's row.
struct TTomador {
  QString nif, tipoNif, exterior;
  int cidade = 0;
};

TTomador Tomador(TDM1& dm, int codigo) {
  TTomador t;
  if (codigo == 0) return t;
  DataSet& c = dm.FDQCliente();
  c.close();
  c.setParam("CD_CLI", codigo);
  c.open();
  if (c.isEmpty()) Falha("Cliente não encontrado pelo código ", codigo, ". Entre em contato com o suporte.");
  t.nif = c.value("NR_NIF_TOM").toString().trimmed();
  t.tipoNif = c.value("TP_NIF_TOM").toString().trimmed();
  t.exterior = c.value("CD_PAI").toInt() == 1058 ? QStringLiteral("N") : QStringLiteral("S");
  t.cidade = c.value("CD_CID").toInt();
  c.close();
  return t;
}

// As much of the description an origin gives as the note keeps: whole lines (a service each), none
// left half; the user sees it on the "Serviço" page and may change it. Longer, the note could not be
// made at all.
QString DescricaoQueCabe(const QString& descricao, int tamanho) {
  if (tamanho <= 0 || descricao.size() <= tamanho) return descricao;
  const qsizetype fim = descricao.lastIndexOf(QStringLiteral("\r\n"), tamanho - 2);
  return fim >= 0 ? descricao.left(fim + 2) : Cortar(descricao, tamanho);
}

// The note being written: its new row, the parameters it copies from and where it comes from. The
// columns are set in the order the steps below keep, as each assignment runs the value rules.
struct TLancamento {
  TDM1& dm;
  const QString& tipoOrigem;
  int codEmpresa, codOrigem, codNota;
  const TOrigem& o;
  DataSet& n;
  DataSet& p;

  bool Ordem() const { return tipoOrigem == QLatin1String("O"); }
  bool sw(const char* flag) const { return dm.Provedor(QLatin1String(flag)); }
  QVariant par(const char* c) const { return p.value(QLatin1String(c)); }
  void set(const char* c, const QVariant& v) { n.setValue(QLatin1String(c), v); }
  void copia(const char* c) { set(c, par(c)); }
};

void LancarIdentificacao(TLancamento& l) {
  l.set("CD_EMP", l.codEmpresa);
  l.set("CD_NOT", l.codNota);
  l.set("TP_ORG", l.tipoOrigem);
  l.set("CD_ORG", l.codOrigem);
  l.set("TP_PRO", l.dm.FDQProvedores().value("TP_PRO").toString().trimmed());
  l.set("NR_LOT", l.dm.GeraLote());
  l.set("NR_RPS", l.dm.GeraRPS(l.codEmpresa, l.par("TP_SER").toString()));
  l.set("NR_NOT", 0);
  l.copia("TP_SER");
  if (l.sw("TF_SER_PRE")) l.copia("TP_SER_PRE");
  if (l.sw("TF_TIP_OSN")) l.copia("TP_OSN");
  if (l.sw("TF_OSN")) l.copia("TF_OSN");
  l.set("DH_EMI", QDateTime::currentDateTime());
  l.set("DT_CPT", l.o.data.isValid() ? QVariant(l.o.data.date()) : QVariant());
  if (l.sw("TF_DAT_VNC")) l.set("DT_VNC", QDate::currentDate());
  if (l.sw("TF_DAT_PAG")) l.set("DT_PAG", QDate::currentDate());
  l.set("TP_PAG", l.Ordem()                                ? QVariant(l.o.tipoPagamentoVenda)
                  : l.tipoOrigem == QLatin1String("M") ? QVariant(QStringLiteral("V"))
                                                       : QVariant(QStringLiteral("P")));
}

void LancarTomador(TLancamento& l, const TTomador& t) {
  l.set("CD_TOM", l.o.tomador);
  l.copia("TF_ATU_TOM");
  l.set("TF_TOM_EXT", t.exterior);
  if (l.sw("TF_NIF_PES_TOM")) {
    l.set("NR_NIF_TOM", t.nif);
    l.set("TP_NIF_TOM", t.tipoNif);
  }
}

void LancarTributacao(TLancamento& l) {
  for (const char* c : {"TP_REG_ESP_TRB", "TP_RSP_RET", "CD_TRB_MUN", "CD_CNA"}) l.copia(c);
  if (l.sw("TF_TRA")) l.copia("TF_TRA");
  if (l.sw("TF_REC")) l.copia("TP_REC");
  if (l.sw("TF_SIT_TRB")) l.copia("TP_SIT_TRB");
  if (l.sw("TF_COD_SIT_NFS")) l.copia("CD_SIT_NFS");
  if (l.sw("TF_COD_NFS")) {
    // A document code of up to eight digits that differs from the RPS number.
    const int rps = l.n.value("NR_RPS").toInt();
    int codigo;
    do codigo = static_cast<int>(fiscal::RandomInt(100000000u));
    while (codigo == rps);
    l.set("CD_NFS", codigo);
  }
  if (l.sw("TF_MOD_NFS")) l.copia("NR_MOD");
  if (l.sw("TF_TIP_RPS")) l.copia("TP_RPS");
  if (l.sw("TF_COD_NAT")) l.copia("CD_NAT");
  if (l.sw("TF_INC_CUL")) l.copia("TF_INC_CUL");
  if (l.sw("TF_COD_ITM_LST_SRV")) l.copia("CD_ITM_LST_SRV");
  if (l.sw("TF_COD_NBS")) l.copia("CD_NBS");
  if (l.sw("TF_DES_SRV")) {
    const pk::data::Field* f = l.n.field(QStringLiteral("DS_SRV"));
    l.set("DS_SRV", DescricaoQueCabe(l.o.descricao, f ? f->size : 0));
  }
  if (l.sw("TF_OUT_INF")) l.set("DS_OUT_INF", QString());
  if (l.sw("TF_STS_RPS")) l.set("TP_STS_RPS", QStringLiteral("N"));
  if (l.sw("TF_TIP_LNC")) l.copia("TP_LNC");
  if (l.sw("TF_COD_CFP")) l.copia("CD_CFP");
  if (l.sw("TF_TIP_TRB")) l.copia("TP_TRB");
  if (l.sw("TF_EXG_ISS")) l.copia("TP_EXG_ISS");
  for (const auto& [flag, aliquota] : {std::pair{"TF_RET_CSL", "NR_ALQ_CSL"}, std::pair{"TF_RET_IRF", "NR_ALQ_IRF"},
                                       std::pair{"TF_RET_INS", "NR_ALQ_INS"}})
    if (l.sw(flag)) {
      l.copia(flag);
      l.copia(aliquota);
    }
  if (l.sw("TF_RET_PIS")) l.copia("TF_RET_PIS");
  if (l.sw("TF_RET_COF")) l.copia("TF_RET_COF");
}

// The parameters' default deduction, when they hold a whole one.
void LancarDeducaoPadrao(TLancamento& l) {
  if (!l.sw("TF_DED")) return;
  l.copia("TF_DED");
  if (l.par("TF_DED").toString() != QLatin1String("S") || l.par("TP_VLR_DED").toString().isEmpty() ||
      l.par("TP_DED").toString().isEmpty() || M(l.par("NR_VLR_DED")) == Money())
    return;
  DataSet& d = l.dm.FDQDeducoes();
  d.append();
  d.setValue("CD_EMP", l.codEmpresa);
  d.setValue("CD_NOT", l.codNota);
  d.setValue("CD_IDX", 1);
  d.setValue("TP_VLR_DED", l.par("TP_VLR_DED"));
  d.setValue("TP_DED", l.par("TP_DED"));
  d.setValue("NR_VLR_DED", l.par("NR_VLR_DED"));
  d.post();
}

// Intermediary, construction work, substitution and cancellation start empty.
void LancarEmBranco(TLancamento& l) {
  for (const char* c : {"NR_CPF_ITM", "NM_RAZ_ITM", "NR_INS_MUN_ITM", "CD_OBR_CNS_CIV", "NR_ART_CNS_CIV"})
    l.set(c, QString());
  if (l.sw("TF_SUB")) {
    l.set("NR_NOT_SUB", 0);
    l.set("TP_SER_SUB", QString());
    l.set("TP_RPS_SUB", QString());
  }
  for (const char* c : {"CD_CAN", "TX_MOT_CAN", "CD_VER_CAN", "CD_CHV_CAN", "CD_SRV_CAN"}) l.set(c, QString());
}

void LancarCargas(TLancamento& l) {
  const Money base = l.o.servico - l.o.desconto;
  for (const auto& [flag, pct, vlr] : {std::tuple{"TF_CRG_TRB", "NR_PCT_CRG_TRB", "NR_VLR_CRG_TRB"},
                                       std::tuple{"TF_CRG_TRB_MUN", "NR_PCT_CRG_TRB_MUN", "NR_VLR_CRG_TRB_MUN"},
                                       std::tuple{"TF_CRG_TRB_EST", "NR_PCT_CRG_TRB_EST", "NR_VLR_CRG_TRB_EST"}}) {
    if (!l.sw(flag)) continue;
    const double percentual = l.par(pct).toDouble();
    l.set(pct, percentual);
    TDM1::SetDinheiro(l.n, QLatin1String(vlr), Imposto(base, percentual));
  }
}

// An order's instalments; any other origin is paid at sight.
void LancarCondicaoPagamento(TLancamento& l) {
  if (!l.sw("TF_CND_PAG")) return;
  if (!l.Ordem()) {
    l.set("TP_CND_PAG", QStringLiteral("V"));
    l.set("NR_QTD_PAR_CND_PAG", 0);
    return;
  }
  DataSet& pg = l.dm.FDQOrdServPag();
  pg.close();
  pg.setParam("CD_EMP", l.codEmpresa);
  pg.setParam("CD_MOV", l.codOrigem);
  pg.open();
  const std::vector<TRegistro> parcelas = Registros(pg);
  l.set("TP_CND_PAG", l.o.tipoPagamentoVenda);
  l.set("NR_QTD_PAR_CND_PAG", static_cast<int>(parcelas.size()));
  if (parcelas.size() <= 1) return;
  DataSet& cp = l.dm.FDQCondPag();
  int idx = 0;
  for (const TRegistro& parcela : parcelas) {
    cp.append();
    cp.setValue("CD_EMP", l.codEmpresa);
    cp.setValue("CD_NOT", l.codNota);
    cp.setValue("CD_IDX", ++idx);
    cp.setValue("DT_VNC", parcela.Valor("DT_VNC"));
    cp.setValue("NR_VLR", parcela.Valor("NR_VLR"));
    cp.post();
  }
}

// One service: the note's own values and taxes.
void LancarValores(TLancamento& l) {
  DataSet& n = l.n;
  const TOrigem& o = l.o;
  l.copia("TP_SIT_TBA");
  TDM1::SetDinheiro(n, "NR_VLR_SRV", o.servico);
  l.set("NR_VLR_DED", 0);
  l.copia("NR_ALQ_PIS");
  TDM1::SetDinheiro(n, "NR_VLR_PIS", Imposto(o.servico, l.par("NR_ALQ_PIS").toDouble()));
  l.copia("NR_ALQ_COF");
  TDM1::SetDinheiro(n, "NR_VLR_COF", Imposto(o.servico, l.par("NR_ALQ_COF").toDouble()));
  for (const char* c : {"NR_VLR_INS", "NR_VLR_IRF", "NR_VLR_CSL", "NR_VLR_ISS_RET", "NR_VLR_OUT_RET"}) l.set(c, 0);
  TDM1::SetDinheiro(n, "NR_VLR_DSC_INC", o.desconto);
  l.set("NR_VLR_DSC_CND", 0);
  if (l.sw("TF_QTD_DIA")) l.copia("NR_QTD_DIA");
  if (l.sw("TF_VLR_TAX_TUR")) l.copia("NR_VLR_TAX_TUR");
  for (const char* c : {"CD_PAI_RES", "TP_TRB_ISQ", "TP_IMN", "TP_RET_TRB_ISQ", "TF_TOT_TRB"}) l.copia(c);
  if (l.sw("TF_TIP_OSN") && l.sw("TF_PCT_TRB_SMP_NAC") && n.value("TP_OSN").toString() == QLatin1String("E")) {
    l.set("TF_TOT_TRB", QStringLiteral("S"));
    l.copia("NR_PCT_TRB_SMP_NAC");
  }
  TDM1::SetDinheiro(n, "NR_VLR_BSE_CLC",
                    TDM1::Dinheiro(n, "NR_VLR_SRV") - TDM1::Dinheiro(n, "NR_VLR_DED") -
                        TDM1::Dinheiro(n, "NR_VLR_DSC_INC"));
  if (l.sw("TF_TRB_FED")) {
    l.copia("TP_TRB_FED_CST");
    l.copia("TP_TRB_FED_RET_PIS_COF");
    const Money base = TDM1::Dinheiro(n, "NR_VLR_BSE_CLC");
    TDM1::SetDinheiro(n, "NR_TRB_FED_BSE_PIS_COF", base);
    l.copia("NR_TRB_FED_ALQ_PIS");
    TDM1::SetDinheiro(n, "NR_TRB_FED_VLR_PIS", Imposto(base, l.par("NR_TRB_FED_ALQ_PIS").toDouble()));
    l.copia("NR_TRB_FED_ALQ_COF");
    TDM1::SetDinheiro(n, "NR_TRB_FED_VLR_COF", Imposto(base, l.par("NR_TRB_FED_ALQ_COF").toDouble()));
    TDM1::SetDinheiro(n, "NR_TOT_TRB_FED",
                      TDM1::Dinheiro(n, "NR_TRB_FED_VLR_PIS") + TDM1::Dinheiro(n, "NR_TRB_FED_VLR_COF"));
    l.set("NR_TOT_TRB_EST", 0);
    l.set("NR_TOT_TRB_MUN", 0);
  }
  l.copia("NR_ALQ_ISS");
  TDM1::SetDinheiro(n, "NR_VLR_ISS", Imposto(TDM1::Dinheiro(n, "NR_VLR_BSE_CLC"), l.par("NR_ALQ_ISS").toDouble()));
  Money liquido = TDM1::Dinheiro(n, "NR_VLR_SRV");
  for (const char* c : {"NR_VLR_PIS", "NR_VLR_COF", "NR_VLR_INS", "NR_VLR_IRF", "NR_VLR_CSL", "NR_VLR_OUT_RET",
                        "NR_VLR_ISS_RET", "NR_VLR_DSC_INC", "NR_VLR_DSC_CND"})
    liquido -= TDM1::Dinheiro(n, QLatin1String(c));
  TDM1::SetDinheiro(n, "NR_VLR_ISS_LIQ", liquido);
}

// One item from `f`: an order's line, or the default product carrying the whole value of a
// receivable or an invoice. Posting it totals the items into the note.
void LancarItem(TLancamento& l, const TRegistro& f, int idx, int cidadeTomador) {
  DataSet& it = l.dm.FDQItens();
  const bool ordem = l.Ordem();
  it.append();
  auto iset = [&it](const char* c, const QVariant& v) { it.setValue(QLatin1String(c), v); };
  iset("CD_EMP", l.codEmpresa);
  iset("CD_NOT", l.codNota);
  iset("CD_IDX", idx);
  iset("CD_PRD", f.Valor("CD_PRD"));
  if (l.sw("TF_COD_SRV_ITM")) iset("CD_SRV", f.Valor("CD_SRV"));
  if (l.sw("TF_COD_SRV_LCS_ITM")) iset("CD_SRV_LCS", f.Valor("CD_SRV_LCS"));
  iset("DS_SRV", f.Valor("DS_PRD"));
  iset("CD_ITM_LST_SRV", f.Valor("CD_ITM_LST_SRV"));
  iset("NR_VLR_DED", 0);
  iset("TX_JST_DED", QString());
  iset("NR_ALQ_RED", f.Valor("NR_ALQ_RED_SRV"));
  iset("NR_VLR_RED", 0);
  TDM1::SetDinheiro(it, "NR_VLR_DSC_INC", ordem ? Money() : l.o.desconto);
  iset("NR_VLR_DSC_CND", 0);
  iset("TP_UNI_SRV", f.Valor("TP_UNI_SRV"));
  iset("TP_UNI", f.Valor("TP_UNI"));
  iset("NR_QTD", ordem ? f.Numero("NR_QTD") : 1.0);
  iset("NR_VLR_UNI", ordem ? f.Numero("NR_VLR_UNI") : l.o.servico.toDouble());
  TDM1::SetDinheiro(it, "NR_VLR_TOT", TotalItem(it.value("NR_VLR_UNI").toDouble(), it.value("NR_QTD").toDouble()));
  TDM1::SetDinheiro(it, "NR_VLR_BSE_CLC",
                    TDM1::Dinheiro(it, "NR_VLR_TOT") - TDM1::Dinheiro(it, "NR_VLR_DED") -
                        TDM1::Dinheiro(it, "NR_VLR_DSC_INC"));
  const Money base = TDM1::Dinheiro(it, "NR_VLR_BSE_CLC");
  iset("NR_ALQ_ISS", f.Valor("NR_ALQ_ISS"));
  TDM1::SetDinheiro(it, "NR_VLR_ISS", Imposto(base, f.Numero("NR_ALQ_ISS")));
  iset("NR_VLR_ISS_RET", 0);
  iset("NR_ALQ_ISS_SUB", f.Valor("NR_ALQ_ISS_SUB"));
  TDM1::SetDinheiro(it, "NR_VLR_ISS_SUB", Imposto(base, f.Numero("NR_ALQ_ISS_SUB")));
  for (const char* t : {"CSL", "PIS", "COF", "INS", "IRF"}) {
    const QString sufixo = QLatin1String(t);
    it.setValue(QStringLiteral("NR_BSE_") + sufixo, 0);
    it.setValue(QStringLiteral("NR_ALQ_RET_") + sufixo, f.Valor(QStringLiteral("NR_ALQ_RET_") + sufixo));
    TDM1::SetDinheiro(it, QStringLiteral("NR_VLR_") + sufixo,
                      Imposto(TDM1::Dinheiro(it, QStringLiteral("NR_BSE_") + sufixo),
                              f.Numero(QStringLiteral("NR_ALQ_RET_") + sufixo)));
  }
  iset("CD_CNA", f.Valor("CD_CNA_SRV"));
  if (l.sw("TF_TRB")) iset("TF_TRB", f.Valor("TF_TRB_SRV"));
  if (l.sw("TF_TRB_MUN_PRE")) iset("TF_TRB_MUN_PRE", f.Valor("TF_TRB_MUN_PRE"));
  if (l.sw("TF_COD_SIT_TBA")) iset("CD_SIT_TBA", f.Valor("CD_SIT_TBA_SRV"));
  iset("NR_QTD_DIA", 0);
  iset("NR_VLR_TAX_TUR", 0);
  if (ordem && l.sw("TF_COD_MUN_PRE_ITM")) iset("CD_MUN_PRE", cidadeTomador);
  if (l.sw("TF_PRO_PAR")) {
    iset("NR_CPF_PRO_PAR", QString());
    iset("NR_INS_MUN_PRO_PAR", QString());
    iset("NM_RAZ_PRO_PAR", QString());
    iset("NR_PCT_PRO_PAR", 0);
  }
  it.post();
}

// Several services: the note's values are its items' totals.
void LancarItens(TLancamento& l, int cidadeTomador) {
  std::vector<TRegistro> fontes;
  if (l.tipoOrigem == QLatin1String("C") || l.tipoOrigem == QLatin1String("F")) fontes.push_back(l.o.produtoPadrao);
  else if (l.Ordem()) fontes = l.o.itensOrdem;
  int idx = 0;
  for (const TRegistro& f : fontes) LancarItem(l, f, ++idx, cidadeTomador);
  DataSet& it = l.dm.FDQItens();
  if (it.fetchedCount() > 0) it.first();
}

}  // namespace

int LancarNota(TDM1& dm, const QString& tipoOrigem, int codEmpresa, int codOrigem) {
  TOrigem o;
  if (tipoOrigem == QLatin1String("O")) o = OrigemOrdem(dm, codEmpresa, codOrigem);
  else if (tipoOrigem == QLatin1String("C")) o = OrigemContaReceber(dm, codEmpresa, codOrigem);
  else if (tipoOrigem == QLatin1String("F")) o = OrigemFatura(dm, codEmpresa, codOrigem);
  else o.data = QDateTime::currentDateTime();
  const TTomador tomador = Tomador(dm, o.tomador);

  const int codNota = dm.GeraCodigo();
  DataSet& n = dm.FDQNotaServico();
  for (DataSet* ds : {&n, &dm.FDQItens(), &dm.FDQDeducoes(), &dm.FDQCondPag()}) {
    ds->close();
    ds->setParam("CD_EMP", codEmpresa);
    ds->setParam("CD_NOT", codNota);
    ds->open();
  }
  n.append();
  TLancamento l{dm, tipoOrigem, codEmpresa, codOrigem, codNota, o, n, dm.FDQParamNFSe()};
  LancarIdentificacao(l);
  LancarTomador(l, tomador);
  LancarTributacao(l);
  LancarDeducaoPadrao(l);
  LancarEmBranco(l);
  LancarCargas(l);
  LancarCondicaoPagamento(l);
  if (dm.FDQProvedores().value("TF_VAR_SRV").toString().trimmed() != QLatin1String("S")) LancarValores(l);
  else LancarItens(l, tomador.cidade);
  dm.AvisarNota();
  return codNota;
}

}  // namespace taxslip
