#pragma once
// TFrmViz_OrdensServico: the module's main window. It lists the working company's service orders
// with a status icon and a warning colour per row, filters them by status with four check boxes,
// and carries the action buttons that move the selected order through the workflow (each sets the
// pending transition and opens the record window). It also prints an order, reverses a delivery
// and starts the service-invoice program for a delivered order.
#include "jobcards/UDM_OrdensServico.h"

#include "shared/UViz_Master.h"

#include <QCheckBox>
#include <QFrame>
#include <QIcon>
#include <QToolButton>

namespace jobcards {

class TFrmViz_OrdensServico : public shared::TFrmViz_Master {
  Q_OBJECT
 public:
  // `db` invalid: the registry's connection.
  TFrmViz_OrdensServico(QWidget* owner, vx::TModuleInstance* module, QSqlDatabase db = QSqlDatabase());
  ~TFrmViz_OrdensServico() override;
  bool FormCreate() override;

  TDM_OrdensServico* DM() const { return DM_OrdensServico; }

  // The status condition of the check boxes, as the list's fixed condition adds it.
  QString CondicaoSituacao() const { return FCondicao; }
  void ChkConcluidosClick(QCheckBox* sender);
  void SetupActionButtons();
  void OnStatusChanged();
  // Re-reads the list and stays on the current order.
  void Atualiza();

  void DiagnosticoClick();
  void AprovarClick();
  void NaoAprovarClick();
  void PecaClick();
  void RMAClick();
  void ConcluirClick();
  void EntregarClick();
  void CancelarEntregarClick();
  void NFSeClick();
  // "Imprimir" and "Imprimir...": the current order's form (never the list's rows).
  void BtnImprimirClick() override { ImprimeOrdemAtual(QString()); }
  // Prints the current order through the report launcher. With `outputName` the runner writes
  // ReportPreview/<outputName>.pdf, does not open it and is waited for.
  void ImprimeOrdemAtual(const QString& outputName);
  // Prints order `codVenda` of company `codEmpresa` (`itens` items choose the full or half page) with
  // the print model of Config.ini in `folder`; returns the report definition used.
  static QString ImprimeOrdem(const QString& folder, int codEmpresa, int codVenda, int itens,
                              const QString& outputName = QString());
  // Starts the service-invoice program with its start switch and waits for it to end.
  void ExecutaEmissorNFSe(const QString& params);
  // Where the invoice program is looked for (the program folder).
  QString ProgramFolder() const;

  void BtnAlterarClick();
  void BtnExcluirClick();
  void DBGrdDblClick();

  QToolButton* BtnOpcoesPesquisa = nullptr;
  QFrame* PnOpcoesPesquisa = nullptr;
  QCheckBox* ChkConcluidos = nullptr;
  QCheckBox* ChkNaoAprovados = nullptr;
  QCheckBox* ChkEntregues = nullptr;
  QCheckBox* ChkCancelados = nullptr;
  // The action buttons (null while absent).
  QPointer<QToolButton> BtnDiagnostico, BtnAprovar, BtnNaoAprovar, BtnRMA, BtnPeca, BtnConcluir, BtnEntregar,
      BtnEstornar, BtnNFSe;
  // The status icons, in the image list's order.
  QIcon FAberto, FExterno, FAprovacao, FAprovado, FNaoAprovado, FRMA, FPeca, FTerceirizado, FConcluido, FCancelado,
      FEntregue;
  // Today, for the late rows (tests set their own).
  std::function<QDate()> Hoje = [] { return QDate::currentDate(); };
  // The message shown when the invoice program is not installed (tests read it).
  static QString SemEmissorNFSe();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void FormActivate() override;
  void LayoutControls() override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  // Esc on the status options closes them, not the list behind them.
  bool FormKeyPress(QKeyEvent* e) override;

 private:
  QString Linha(const char* field) const;
  int LinhaInt(const char* field) const;
  void AbreParaAcao(int transicao);
  void AjustaBotao(QPointer<QToolButton>& button, bool present, const char* name, const QString& caption,
                   const char* icon, int place, void (TFrmViz_OrdensServico::*handler)());
  void OpcoesPesquisaExit();
  void DesenhaSituacao(QPainter* p, const QRect& rect, int row);

  TDM_OrdensServico* DM_OrdensServico = nullptr;
  QString FCondicao;
  bool FShown = false;
};

// The module's main window for its instance (what CreateModule's callback makes).
QWidget* CreateVizOrdensServico(vx::TModuleInstance* module);

}  // namespace jobcards
