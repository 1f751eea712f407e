#pragma once
// TDM_OrdensServico: every query of the service-order module. An order is a sale (VENDAS, kind
// "S") with its order row (ORDENS_SERVICO) and items (VENDAS_ITENS). The data module applies the
// workflow transitions, checks an order before it is saved, asks the receipts module for the
// payment of a delivered order, deletes payments when a delivery is reversed, cancels orders and
// listens to the database event that tells that an order changed elsewhere.
//
// Saving writes the items, the sale, new brands and models and the order row in one transaction.
// Money is computed with the exact money type (pk::Money).
#include "shared/UFrmBase.h"
#include "vx/PkDataSet.h"

#include "pk/data/events.h"
#include "pk/money.h"

#include <QDateTime>
#include <QPointer>
#include <QSqlDatabase>

#include <functional>
#include <memory>

namespace jobcards {

// ---- codes and their texts
// The status text: in the list (`lista`) prefixed with blanks that leave room for the status
// icons, and "EM ATENDIMENTO"/"FINALIZADO" for external orders.
QString TextoSituacao(const QString& code, const QString& tpOrd, const QString& tfEnt, bool lista);
// The code of one of the nine status texts (without the list's blanks); empty when none.
QString CodigoSituacao(const QString& text);
QString TextoTipoOrdem(const QString& code);
QString CodigoTipoOrdem(const QString& text);
QString TextoNotaFiscal(const QString& code);
QString TextoCondicaoPagamento(const QString& code);
QString CodigoCondicaoPagamento(const QString& text);

// Whether a list row is shown as late: not concluded and last moved more than 3 days before today,
// or concluded, not delivered, not external and last moved more than 90 days before today.
bool OrdemAtrasada(const QDate& today, const QDateTime& lastMove, const QString& tpSit, const QString& tfEnt,
                   const QString& tpOrd);

// Pending transitions set by the list's action buttons and applied when the order opens for edit.
enum TTransicao { trNenhuma = 0, trDiagnostico = 1, trAprovar = 2, trNaoAprovar = 3, trConcluir = 4, trEntregar = 10 };

class TDM_OrdensServico : public shared::TDM_Base {
  Q_OBJECT
 public:
  // `db` invalid: the registry's connection. Throws on a database error.
  TDM_OrdensServico(QObject* owner, vx::TModuleInstance* module, QSqlDatabase db = QSqlDatabase());
  ~TDM_OrdensServico() override;

  QSqlDatabase Database() const { return FDb; }
  int CodEmpresa() const { return FCodEmpresa; }
  // The logged-in user's employee code.
  int Funcionario() const;

  // ---- the record window's interface
  void OnConfirm(vx::TDataSetIntf* dataSet, quint8 operation);
  // The checks of an order being confirmed (an item still being edited is posted or dropped
  // first); a failed check raises its message. OnConfirm runs them again before saving.
  void Valida();
  void OnDelete(vx::TDataSetIntf* dataSet, quint8 operation);
  // Asks the receipts module for the order's payment; true when it was taken (or cannot be taken
  // again because its tenders have moved on).
  bool Recebimento();
  // Deletes the payments of a sale and marks its order not delivered (an external order also back
  // to open), in one transaction; refused with a warning when a payment has moved on.
  void ExcluiFormasPagamento(int codEmpresa, int codVenda);
  // Whether a payment of the sale has moved on (a cheque deposited, a card instalment paid, a
  // credit-sale instalment invoiced or received).
  bool GetMovNum(int codEmpresa, int codMov);
  // Sale total (products and services) while the sale is being edited.
  void CalcTotal();
  // What the client is asked to pay: products and services, plus outsourcing when the sale says so.
  pk::Money CalcValorTot() const;
  // The database's status and delivery flag of the order (empty when there is no such order).
  std::pair<QString, QString> SituacaoNoBanco(int codEmpresa, int codVenda);
  // "Peça" and "RMA" of the list: V -> P/R and back, after a confirmation.
  void AlternaSituacao(int codEmpresa, int codVenda, const QString& atual, const QString& espera);

  // ---- lists of the record window
  QStringList Marcas();
  // The models of the brand typed (without regard to case); empty when the brand is new.
  QStringList Modelos(const QString& marca);
  // Stocks of the company and the shared ones that are active, as the grid's pick list.
  QStringList Estoques();

  // The list, the order being edited and its parts.
  vx::TPkDataSet* FDQLisOrdens = nullptr;
  vx::TPkDataSet* FDQVenda = nullptr;
  vx::TPkDataSet* FDQOrdem = nullptr;
  vx::TPkDataSet* FQ_Itens = nullptr;
  vx::TPkDataSet* FDQCliente = nullptr;
  vx::TPkDataSet* FDQFuncionarios = nullptr;
  vx::TPkDataSet* FDQMarcas = nullptr;
  vx::TPkDataSet* FDQModelos = nullptr;
  vx::TPkDataSet* FQ_Fornecedores = nullptr;
  vx::TPkDataSet* FDQListaEstoques = nullptr;

  // The pending transition (TTransicao), applied when the order enters edit state.
  int Transicao = trNenhuma;
  // Told when "EVENT_ORDEM_CHANGED" arrives; the window shown or activated last sets it.
  std::function<void()> FOnStatusChanged;
  // The open record window (owner of the receipts window) and the list window (message 2024).
  QPointer<QWidget> FrmCad;
  QPointer<QObject> FHandle;
  // The clock (tests set their own).
  std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

 signals:
  // An order changed somewhere ("EVENT_ORDEM_CHANGED" arrived), after FOnStatusChanged was told.
  void OrdemAlterada();

 private:
  void CriaLista();
  void CriaVenda();
  void CriaItens();
  void AbreCliente();
  void VendaNova(pk::data::DataSet& ds);
  void VendaEstado();
  void OrdemNova(pk::data::DataSet& ds);
  void AplicaTransicao();
  void ItemNovo(pk::data::DataSet& ds);
  void ItemChange(pk::data::DataSet& ds, const QString& field);
  void ItemBeforePost(pk::data::DataSet& ds);
  void SomaItens();
  void ChecaDatas();
  void ResolveMarcaModelo();
  void Gravar(bool excluirPagamentos);
  void ExcluiPagamentos(int codEmpresa, int codVenda);
  QVariantMap Parametros();

  QSqlDatabase FDb;
  int FCodEmpresa = 0;
  std::unique_ptr<pk::data::EventAlerter> FDEventAlerter1;
  bool FSomando = false;
  bool FGravando = false;
};

}  // namespace jobcards
