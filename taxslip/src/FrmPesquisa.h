#pragma once
// The issuing program's lookup windows over its database connection: clients (TFrmcustseek), service
// products (TFrmgoodseek) and notes (TFrmPesqNotas). Each shows one query in a read-only grid; the
// user picks a row and confirms, and the window closes with OK on that row. Each keeps its size and
// grid layout in the program folder's Config.ini, section TAXSLIP.
#include <QDate>
#include <QDialog>
#include <QTimer>

#include <memory>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace vx {
class TDateEdit;
class TPkDataSet;
class TVXDBGrid;
}  // namespace vx

namespace taxslip {

class TDM1;

class TFrmPesquisa : public QDialog {
  Q_OBJECT
 public:
  ~TFrmPesquisa() override;
  // The chosen row's value of a column.
  QVariant Valor(const QString& campo) const;
  vx::TPkDataSet* FDQPesquisa() const { return FPesquisa.get(); }
  vx::TVXDBGrid* Grade() const { return FGrade; }
  // Runs the query now (what the search timer does).
  virtual void Pesquisar() = 0;

 protected:
  TFrmPesquisa(TDM1& dm, const QString& pastaPrograma, const QString& palavra, const QString& titulo,
               const QString& sql, QWidget* parent);
  struct TColunaDesenho {
    const char* campo;
    int largura;
    const char* titulo;
  };
  void MontarGrade(std::initializer_list<TColunaDesenho> colunas);
  void LerLayout();
  void GravarLayout();
  // A row is chosen: asks `pergunta` when the query has rows and closes with OK on Yes.
  void Escolher(const QString& pergunta);
  // Moves the grid's row by a key of the search edit; true when the key was used.
  bool MoverPorTecla(int tecla, Qt::KeyboardModifiers mod);
  void done(int r) override;

  TDM1& FDM;
  QString FPasta, FPalavra;
  std::unique_ptr<vx::TPkDataSet> FPesquisa;
  vx::TVXDBGrid* FGrade = nullptr;
};

// Text search: one upper-case edit re-queries 500 ms after the last keystroke.
class TFrmPesquisaTexto : public TFrmPesquisa {
  Q_OBJECT
 public:
  QLineEdit* EdtPesquisa() const { return FEdit; }
  QTimer& Temporizador() { return FTimer; }

 protected:
  TFrmPesquisaTexto(TDM1& dm, const QString& pastaPrograma, const QString& palavra, const QString& titulo,
                    const QString& explicacao, const QString& sql, QWidget* parent);
  bool eventFilter(QObject* o, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  virtual void Confirmar(bool duploClique) = 0;
  QLineEdit* FEdit;
  QTimer FTimer;
};

class TFrmcustseek : public TFrmPesquisaTexto {
  Q_OBJECT
 public:
  TFrmcustseek(TDM1& dm, const QString& pastaPrograma, QWidget* parent = nullptr);
  void Pesquisar() override;

 protected:
  void Confirmar(bool duploClique) override;
  void keyPressEvent(QKeyEvent* e) override;
};

class TFrmgoodseek : public TFrmPesquisaTexto {
  Q_OBJECT
 public:
  TFrmgoodseek(TDM1& dm, const QString& pastaPrograma, QWidget* parent = nullptr);
  void Pesquisar() override;

 protected:
  void Confirmar(bool duploClique) override;
};

class TFrmPesqNotas : public TFrmPesquisa {
  Q_OBJECT
 public:
  TFrmPesqNotas(TDM1& dm, const QString& pastaPrograma, int codEmpresa, QWidget* parent = nullptr);
  void Pesquisar() override;
  enum TTipo { porRps, porNumero, porEmissao };
  void SetPesquisa(TTipo tipo, const QString& de, const QString& ate, const QDate& dataDe, const QDate& dataAte);

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  int FEmpresa;
  QRadioButton *FRps, *FNumero, *FEmissao;
  QLineEdit *FDe, *FAte;
  vx::TDateEdit *FDataDe, *FDataAte;
};

// The search text as a LIKE pattern: every blank becomes "%", a "%" follows, cut to `tamanho`.
QString PadraoPesquisa(const QString& texto, int tamanho);

}  // namespace taxslip
