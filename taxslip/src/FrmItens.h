#pragma once
// TFrmItens ("Itens da Nota"): inserts ("I") or alters ("A") one service item of the open note, on
// the data module's item data set; any other operation shows the item read-only. The fields the
// note's provider does not take are disabled, and the values that came from the note's origin are
// locked on a non-manual open note.
#include <QDialog>
#include <QHash>

class QPushButton;
class QTabWidget;
class QToolButton;

namespace taxslip {

class TCampo;
class TDM1;

class TFrmItens : public QDialog {
  Q_OBJECT
 public:
  TFrmItens(TDM1& dm, const QString& pastaPrograma, const QString& operacao, QWidget* parent = nullptr);

  void SetReadOnly();
  bool ReadOnly() const { return FReadOnly; }
  // "Gravar": checks the item, asks, posts it and closes. The check's message is shown.
  void BtnGravarClick();
  TCampo* Campo(const QString& coluna) const { return FCampos.value(coluna); }
  QToolButton* BotaoProduto() const { return FBtnProduto; }
  QTabWidget* Paginas() const { return FPaginas; }
  // The first failing check's message, or empty.
  QString Verificar() const;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // Writes what is typed into every field; false when a field refused it (said, and shown).
  bool ConfirmarDigitacao();
  void PesquisarProduto();
  bool PodeFechar();

  TDM1& FDM;
  QString FPasta;
  QString FOperacao;
  bool FClose = false;
  bool FReadOnly = false;
  QHash<QString, TCampo*> FCampos;
  QTabWidget* FPaginas;
  QWidget* FPaginaParceiro;
  QToolButton* FBtnProduto;
  QPushButton *FBtnGravar, *FBtnFechar;
};

}  // namespace taxslip
