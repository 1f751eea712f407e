#pragma once
// TFrmAguarda: the message window shown while the worker emits, cancels or substitutes a note: a busy
// bar, the grid of typed messages and a button that reads "&Fechar" once the operation is over. It
// closes only through its button.
#include <QDialog>
#include <QStringList>

#include "Mensagens.h"

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace taxslip {

class TFrmAguarda : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmAguarda(QWidget* parent = nullptr);

  // One message: split into the lines the message column shows; the first line carries the place,
  // the field and the kind. `stop` ends the busy state. An empty message adds no row.
  void Adicionar(const QString& local, const QString& campo, const QString& mensagem, TTipoMensagem tipo, bool stop);

  int QtdErros() const { return FQtdErros; }
  int CurrentLine() const { return FCurrentLine; }
  bool Terminado() const { return FTerminado; }
  QTableWidget* Grade() const { return GrdCriticas; }
  QPushButton* Botao() const { return Button1; }
  QLabel* Rotulo() const { return FRotulo; }
  // The listing of "Copiar..." and "Salvar..." (header, hyphens, one line per grid row).
  QStringList Listagem() const;
  // Saves the listing; ".txt" is appended unless the name ends with it (exactly).
  static QString NomeComExtensao(const QString& nome);
  void SalvarListagem(const QString& arquivo) const;

  static QString CodigoDoTipo(TTipoMensagem tipo);  // the kind's code in column 0 (blanks)

 signals:
  void Finalizado();  // the message with `stop` arrived

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Button1Click();
  void Listar(bool salvar);
  QStringList Linhas(const QString& mensagem) const;

  bool FCanClose = false;
  bool FTerminado = false;
  int FQtdErros = 0;
  int FCurrentLine = 0;
  QProgressBar* ProgressBar1;
  QPushButton* Button1;
  QLabel* FRotulo;
  QTableWidget* GrdCriticas;
  QMenu* FMenu;
};

}  // namespace taxslip
