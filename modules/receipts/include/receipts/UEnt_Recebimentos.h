#pragma once
// The receipt windows: TFrmEnt_Recebimentos lists the tenders of one receipt with the totals, and
// TFrmEnt_Numerario takes one tender (a page per kind: cash, cheque, card, credit sale, billet, the
// client's credit and voucher). Both work on the receipt window's TDM_Recebimentos.
#include "receipts/UDM_Recebimentos.h"

#include "shared/UEnt_Master.h"
#include "vx/DBControls.h"
#include "vx/VXDBGrid.h"

#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>

namespace receipts {

class TFrmEnt_Numerario;

class TFrmEnt_Recebimentos : public shared::TFrmEnt_Master {
  Q_OBJECT
 public:
  // `params` is the receipt's parameter string; `db` invalid: the registry's connection.
  TFrmEnt_Recebimentos(QWidget* owner, vx::TModuleInstance* module, const vx::TModuleInfo& info,
                       const QString& params, QSqlDatabase db = QSqlDatabase());
  bool FormCreate() override;

  TDM_Recebimentos* DM() const { return FDM; }
  bool Concluido() const { return FConcluido; }
  // The tender window open for a new or changed tender, if any.
  TFrmEnt_Numerario* Numerario() const { return FNumerario; }

  void BtnNovoClick();
  void BtnAlterarClick();
  void BtnExcluirClick();
  void Confirmar();
  // Offers the next tender while something remains to be received (message 1691).
  void IncNumerario();

  QToolButton* BtnNovo = nullptr;
  QToolButton* BtnAlterar = nullptr;
  QToolButton* BtnExcluir = nullptr;
  vx::TVXDBGrid* VXDBGrid1 = nullptr;
  QMap<QString, vx::TDBEdit*> Totais;  // by field name

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void AbreNumerario();

  QSqlDatabase FDb;
  TDM_Recebimentos* FDM = nullptr;
  QPointer<TFrmEnt_Numerario> FNumerario;
  bool FConcluido = false;
  bool FShown = false;
};

class TFrmEnt_Numerario : public shared::TFrmEnt_Master {
  Q_OBJECT
 public:
  TFrmEnt_Numerario(TFrmEnt_Recebimentos* owner, TDM_Recebimentos* dm);
  bool FormCreate() override;

  enum TPagina { pgDinheiro, pgCheque, pgCartao, pgCrediario, pgBoleto, pgCredito, pgVale };
  TPagina Pagina() const { return static_cast<TPagina>(PageControl1->currentIndex()); }

  void Confirmar();
  // The offered form moved (message 1690): the page and the row follow it.
  void MsgFormasScroll();
  // The instalment grid was entered: the instalments are generated once.
  void DBGrid1Enter();
  void FlipMostrarDescricao();

  QLabel* LbValorReceber = nullptr;
  vx::TDBEdit* EdtValorReceber = nullptr;
  vx::TVXDBGrid* VXDBGrid1 = nullptr;  // offered payment forms
  QStackedWidget* PageControl1 = nullptr;
  vx::TVXDBGrid* DBGrid1 = nullptr;    // credit-sale instalments
  QSpinBox* SpinEdit1 = nullptr;       // credit-sale instalments
  QSpinBox* SpinEdit2 = nullptr;       // card instalments
  QLabel* LbPrazo = nullptr;
  QLabel* LbAdicional = nullptr;
  vx::TVXDBLookupComboTree* CbConta = nullptr;
  vx::TVXDBLookupComboTree* CbCentroCusto = nullptr;
  vx::TVXDBLookupComboTree* VXDBLookupComboTree1 = nullptr;  // chart of accounts
  QMap<QString, vx::TDBEdit*> Edits;  // "<page>.<field>"

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool FormKeyDown(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // A page laid out by `layout` (a form when none is given).
  QWidget* Page(const QString& caption, QLayout* layout = nullptr);
  // An edit of `field` on `page`, known in Edits by `key`; AddEdit adds it to the page's form.
  vx::TDBEdit* NewEdit(QWidget* page, const QString& key, vx::TDataSetIntf* ds, const QString& field,
                       bool readOnly = false);
  vx::TDBEdit* AddEdit(QWidget* page, const QString& key, const QString& label, vx::TDataSetIntf* ds,
                       const QString& field, bool readOnly = false);
  // Gives the pages the room their fields need, the window growing with them.
  void FitPages();
  QString ConfigPath() const;
  void Falha(QWidget* control, const QString& message);

  TFrmEnt_Recebimentos* FOwner;
  TDM_Recebimentos* FDM;
  QWidget* FPnTop = nullptr;
  QWidget* FPnBottom = nullptr;
  bool FConfirmado = false;
  bool FShown = false;
  bool FSyncing = false;
};

// The module's window for a parameter string (what CreateModule's callback returns).
QWidget* CreateEntRecebimentos(QObject* owner, vx::TModuleInstance* module, const vx::TModuleInfo& info,
                               const QString& params);

}  // namespace receipts
