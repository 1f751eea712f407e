#pragma once
// TFrmCad_OrdensServico: the record window of one service order. It edits the data module's sale,
// order and items, shows only the pages and fields that fit the order's status and type, looks
// clients and products up through the lookup modules, and locks itself when the order's payments
// have moved on or when the order's status changes in the database while it is open.
#include "jobcards/UDM_OrdensServico.h"

#include "shared/UCad_Master.h"
#include "shared/UViz_Master.h"
#include "vx/DBControls.h"
#include "vx/VXDBGrid.h"

#include <QFrame>
#include <QLabel>
#include <QSet>
#include <QToolButton>

class QGridLayout;

namespace jobcards {

class TFrmCad_OrdensServico : public shared::TFrmCad_Master {
  Q_OBJECT
 public:
  TFrmCad_OrdensServico(shared::TFrmViz_Master* owner, vx::TModuleInstance* module, quint8 operacao,
                        shared::TKeyType keyType, bool hideParent, TDM_OrdensServico* dm);
  ~TFrmCad_OrdensServico() override;
  bool FormCreate() override;

  TDM_OrdensServico* DM() const { return FDM; }
  // Lays the window out for the order's status and type; `focus` selects the page that fits.
  void SetControlsState(bool focus);
  // The order changed in the database ("EVENT_ORDEM_CHANGED").
  void OnStatusChanged();
  void PesquisaCliente(const QString& start);
  void PesquisaProduto(const QString& start);
  // A new item chosen through the product lookup.
  void NovoItem();
  void ExcluiItem();
  // Whether the window was locked (moved payments or a change elsewhere): it can only be closed.
  bool Travada() const { return FTravada; }
  QWidget* PaginaAtual() const { return PageControl->currentWidget(); }

  QWidget* TsAprovacao = nullptr;
  QWidget* TsServicos = nullptr;
  QWidget* TsEntrega = nullptr;
  vx::TDBEdit* EdtCodigo = nullptr;
  vx::TDBEdit* EdtCliente = nullptr;
  vx::TDBEdit* EdtNomeCliente = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  vx::TDBComboBox* DBComboBox1 = nullptr;  // type of service
  vx::TDBComboBox* DBComboBox2 = nullptr;  // brand
  vx::TDBComboBox* DBComboBox3 = nullptr;  // model
  vx::TDBComboBox* DBComboBox5 = nullptr;  // status
  vx::TDBComboBox* DBComboBox6 = nullptr;  // delivered
  vx::TDBComboBox* CbContrato = nullptr;
  vx::TDBComboBox* CbRetorno = nullptr;
  vx::TDBComboBox* CbCondPagto = nullptr;
  QLabel* LbEntrada = nullptr;
  QLabel* Label14 = nullptr;
  vx::TDBEdit* DBEdit11 = nullptr;  // external order number
  QLabel* Label21 = nullptr;
  QLabel* Label27 = nullptr;
  vx::TDBMemo* DBMemo3 = nullptr;   // diagnosis
  vx::TDBMemo* DBMemo4 = nullptr;   // approval
  QLabel* Label29 = nullptr;
  QFrame* Bevel3 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Label15 = nullptr;
  QList<QWidget*> BlocoAprovacao;   // the approval block
  QList<QWidget*> Terceirizacao;    // the outsourcing block
  QList<QWidget*> DadosEntrega;     // delivery employee, date and receiver
  vx::TVXDBGrid* VXDBGrid2 = nullptr;
  QMap<QString, QWidget*> Campos;   // bound controls by "<data set>.<field>"

 protected:
  bool FormKeyDown(QKeyEvent* e) override;
  bool FormKeyPress(QKeyEvent* e) override;
  void FormClose() override;
  void FormActivate() override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  // The order, its items and its client as they now are; the controls filled again.
  void ReloadRecord() override;

 private:
  // The pages, in the order of their tabs.
  void MontarDados();
  void MontarRecepcao(QGridLayout* g, int& row);
  void MontarSituacao(QGridLayout* g, int& row);
  void MontarAprovacao();
  void MontarServicos();
  void MontarEntrega();
  void FormShow();
  void Trava(const QString& nota);
  void DesabilitaPagina(QWidget* page);
  void ComboChange();
  void MarcaChange();
  QLabel* Rotulo(QWidget* page, const QString& text);
  // A control bound to a field; a combo gets its choices (and the values they stand for) first.
  template <class W>
  W* Campo(QWidget* page, vx::TDataSetIntf* ds, const QString& field, const QStringList& items = {},
           const QStringList& values = {});
  vx::TVXDBLookupComboTree* Funcionario(QWidget* page, const QString& field);

  TDM_OrdensServico* FDM;
  bool FTravada = false;
  bool FShown = false;
  bool FAjustando = false;
  QList<QIcon> FSimbolos;  // approved, not approved
  QSet<const QObject*> FDatas;  // the date edits, whose caret goes to their start on entering by Tab
};

}  // namespace jobcards
