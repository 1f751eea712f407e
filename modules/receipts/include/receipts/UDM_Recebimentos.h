#pragma once
// TDM_Recebimentos: the data of one receipt. It reads the parameter string of the caller, loads the
// client's balances and the tenders already recorded for the movement, keeps the running totals
// (subtotal, interest, discount, surcharge, received, remaining, change) and, when the receipt is
// confirmed, rewrites the movement's tender rows and credit-sale instalments in one transaction.
//
// Money is computed with the exact money type (pk::Money); the data sets hold it as the numbers
// the windows show.
#include "receipts/Numerarios.h"

#include "shared/UFrmBase.h"
#include "vx/PkDataSet.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QSqlDatabase>

#include <memory>

namespace receipts {

// The parameter string "<company>;<movement>;<type>;<cash register>;<client>;<cash sale S/N>;;
// <date dd/MM/yyyy>;<amount>" (nine fields separated by ";").
struct TParametrosRecebimento {
  int CD_EMP = 0;
  int CD_MOV = 0;
  QString TP_MOV;       // "V" sale; "Q" allows a partial receipt
  int CD_CXA = 0;
  int CD_CLI = 0;
  bool TF_PAR = false;  // partial receipt allowed
  bool TF_VST = false;  // cash sale
  QDate DT_MOV;
  pk::Money NR_VLR;
  QString NR_DOC;       // the movement code as text

  // Throws vx::Exception "Parâmetros de recebimento inválidos." when a number or the date is not one.
  static TParametrosRecebimento Parse(const QString& text);
};

// A payment form (FORMAS_PAGAMENTO).
struct TFormaPagamento {
  int CD_FRM = 0;
  QString DS_FRM;
  QString TP_FRM;  // D cash, Q cheque, T card, C credit sale, B billet, O other
  QString TP_MOD_FRM;
  QString TF_VST;
  QVariant CD_CNT;
  double NR_JRZ = 0;      // interest per period (percent)
  double NR_JRZ_DSC = 0;  // card fee (percent)
  int NR_PRZ = 0;         // days between instalments
  int NR_QTD_PAR = 0;     // most instalments
  int NR_QTD_PRM = 0;     // days to the first credit-sale instalment (0: NR_PRZ)
  pk::Money NR_VLR_ADC;   // added to each credit-sale instalment
};

class TDM_Recebimentos : public shared::TDM_Base {
  Q_OBJECT
 public:
  // `db` invalid: the registry's connection. Throws on a bad parameter string or a database error.
  TDM_Recebimentos(QObject* owner, vx::TModuleInstance* module, const QString& params,
                   QSqlDatabase db = QSqlDatabase());
  ~TDM_Recebimentos() override;

  QSqlDatabase Database() const { return FDb; }
  const TParametrosRecebimento& Parametros() const { return FParams; }

  // ---- totals (FM_Totais, one row)
  pk::Money Total(const QString& field) const;
  bool TF_CRD() const;
  // The discount and surcharge pairs: the field the user types recomputes its partner.
  void MarcarDesconto(bool percentual) { FDescontoPercentual = percentual; }
  void MarcarAcrescimo(bool percentual) { FAcrescimoPercentual = percentual; }

  // ---- payment forms
  const TFormaPagamento* Forma(int code) const;
  // Kind of the current tender row's form ("" when none).
  QString TipoNumerario() const;
  // The interest of one tender row (card and credit sale: value above the amount financed).
  pk::Money JurosDaLinha(int row) const;
  // Rebuilds and reopens the list of the forms offered.
  void AbrirListFormas();

  // ---- credit-sale instalments (the tender window's "Crediário" page)
  // Generates `count` instalments of the remaining amount for the current (credit-sale) tender row.
  void GerarParcelas(int count);
  bool ParcelasGeradas() const;
  // Copies the tender's chart entry, cost centre and account into every instalment and takes the
  // instalments' sum as the tender's value.
  pk::Money FechaParcelas();

  // Deletes the current tender row (a credit sale with its instalments).
  void ExcluiNumerario();

  // Writes the movement's tender rows and instalments (one transaction: all or nothing).
  void ProcessaPagamentos();

  // Data sets the windows show.
  vx::TPkDataSet* FM_Totais = nullptr;
  vx::TPkDataSet* FQ_Numerarios = nullptr;
  vx::TPkDataSet* FQ_ListFormas = nullptr;
  vx::TPkDataSet* FQ_PlanoContas = nullptr;
  vx::TPkDataSet* FQ_CentrosCusto = nullptr;
  vx::TPkDataSet* FQ_ContasCorrentes = nullptr;
  vx::TPkDataSet* FQ_Bancos = nullptr;
  vx::TPkDataSet* FQ_Contas = nullptr;

  // 1: the user may not insert or delete instalments (the module clears it while it works on them);
  // the windows offer no insert or delete of instalments while it is set.
  int ContasTag = 1;
  // Set while the instalments already recorded are read: a new instalment count must not drop them.
  bool ParcelasSomenteLeitura = false;

  // The tender window and the receipt window (message 1690 and 1691).
  QPointer<QObject> NumerarioHandle;
  QPointer<QObject> RecebimentosHandle;

 private:
  void CriaTotais();
  void CarregaCliente();
  void AbreNumerarios();
  void ConfiguraNumerarios();
  void ConfiguraContas();
  void CarregaParcelasExistentes();
  void SetTotal(const QString& field, pk::Money value);
  void SetTotalVar(const QString& field, const QVariant& value);
  void PostTotais();
  void CalcTotais();
  void AtualizaTotais();
  void NumerarioNovo(pk::data::DataSet& ds);
  void NumerarioChange(pk::data::DataSet& ds, const QString& field);
  void NumerarioBeforePost(pk::data::DataSet& ds);
  void ExcluiParcelas();
  void CalcCartao(pk::data::DataSet& ds);
  void TotaisChange(pk::data::DataSet& ds, const QString& field);

  QSqlDatabase FDb;
  TParametrosRecebimento FParams;
  QHash<int, TFormaPagamento> FFormas;
  QVariantMap FCliente;
  QVariantMap FParametrosEmpresa;
  bool FDescontoPercentual = false;
  bool FAcrescimoPercentual = false;
  bool FRecalculando = false;
  std::unique_ptr<pk::data::DataSet> FTotais;
};

}  // namespace receipts
