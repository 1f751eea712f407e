#pragma once
// TFrmPrincipal: the issuing program's main window. It shows the one note of the run on tabbed pages
// bound to the data module, and its buttons, menus and "..." buttons are the commands on that note:
// save and leave, emit, cancel, substitute, print, close, choose the taker or the note to substitute,
// build access keys, open the print link and keep items, deductions and instalments. What is usable
// follows the note's status and the provider's switches (AjustaLayout); issued and cancelled notes
// are read-only (SetReadOnly).
#include <QHash>
#include <QMessageBox>
#include <QMutex>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

#include "DM1.h"
#include "uNFSe.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace vx {
class TPkDataSet;
class TVXDBGrid;
}

namespace taxslip {

class TCampo;
class TFrmAguarda;

struct TOpcoesPrograma {
  QString pastaPrograma;                           // empty: the folder of the running program
  std::function<std::unique_ptr<TDM1>()> criarDM;  // empty: connects through Config.ini
  QString arquivoCA;                               // trusted roots of the platforms; empty: the system's
  int esperaResposta = 5000;                       // how long a platform's reply is waited for (ms)
};

class TFrmPrincipal : public QWidget, public IJanelaNFSe {
  Q_OBJECT
 public:
  // `argumentos`: the command line (argument 0 the program; 1 the switch; 2 origin type; 3 company;
  // 4 origin code).
  TFrmPrincipal(QStringList argumentos, TOpcoesPrograma opcoes = {}, QWidget* parent = nullptr);
  ~TFrmPrincipal() override;

  // The start: reads the arguments, connects, opens the configuration and finds or creates the
  // note. Throws with the message to show; nothing is stored then.
  void FormCreate();

  QString TipoOrigem;
  int CodEmpresa = 0;
  int CodOrigem = 0;
  int CodNotaServico = 0;
  QString CaminhoApp;
  bool FClose = false;
  bool ReadOnly = false;

  TDM1* DM() const { return FDM.get(); }
  void AjustaLayout();
  void SetReadOnly();
  // The values the note's origin gave are locked (taker, service values, the items' products and amounts).
  bool ValoresDaOrigemTravados() const;
  // Reads the company's parameters and the note again from the database and sets the window as it
  // opens on them (read-only, buttons, fields and pages), for a note changed outside the window;
  // what the window had not saved is dropped. Not while a worker runs. `comParametros` false reads the
  // note alone, for a caller that knows the parameters, provider and issuer are as the window read them.
  void ReabrirNota(bool comParametros = true);
  // How long the platform's replies are waited for, from the next operation on (the option the
  // window was opened with until then).
  void SetEsperaResposta(int ms) { FOpcoes.esperaResposta = ms; }

  // ---- commands ----
  void BtnGravarClick();
  void BtnEmitirClick();
  void BtnCancelarClick();
  void BtnSubstituirClick();
  void BtnImprimirClick();
  void BtnFecharClick();
  // Opens the import of the company's digital certificate (the worker's certificate messages point here).
  void BtnCertificadoClick();
  void BtnClienteClick();
  void SpeedButton2Click();       // the note to substitute
  void BtnGerarChaveCanClick();   // key of the note to cancel
  void SpeedButton3Click();       // key of the substitute
  void BtnAbrirLinkImpressaoClick();
  void IncluirItem();
  void AlterarItem();
  void ExcluirItem();
  void IncluirDeducao();
  void AlterarDeducao();
  void ExcluirDeducao();
  void IncluirCondPag();
  void AlterarCondPag();
  void ExcluirCondPag();

  // ---- what the tests look at ----
  QPushButton* Botao(const QString& nome) const;  // "Fechar", "Gravar", "Emitir", "Imprimir", "Cancelar", "Substituir"
  QToolButton* BotaoPequeno(const QString& nome) const;  // "BtnCliente", "SpeedButton2", "BtnGerarChaveCan", ...
  TCampo* Campo(const QString& coluna) const { return FCampos.value(coluna); }
  QTabWidget* Paginas() const { return FPaginas; }
  int Pagina(const QString& titulo) const;
  vx::TVXDBGrid* GradeItens() const { return FGradeItens; }
  vx::TVXDBGrid* GradeDeducoes() const { return FGradeDeducoes; }
  vx::TVXDBGrid* GradeCondPag() const { return FGradeCondPag; }
  QLabel* RotuloOrigem() const { return FLbOrigem; }
  QLineEdit* EdtOrigem() const { return FEdtOrigem; }
  TFrmAguarda* Aguarda() const { return FAguarda; }
  int OperacoesEmAndamento() const { return FTrabalhando; }
  QString PastaProgramaAtual() const { return FPasta; }

  // ---- the message window and the error log ----
  void AddCritica(const QString& local, const QString& campo, const QString& mensagem, TTipoMensagem tipo,
                  bool stop) override;
  void AddErrorLog(const QString& mensagem) override;

  // ---- IJanelaNFSe ----
  QObject* ObjetoJanela() override { return this; }
  QString PastaPrograma() const override { return FPasta; }
  QString ArquivoCA() const override { return FOpcoes.arquivoCA; }
  TResultadoRetorno ProcessarRetorno(nfse::TMetodo metodo, nfse::TtpEvento evento, nfse::TFiscalNFSe& comp,
                                     const TDadosNota& dados, const QString& dirXml) override;
  void MarcarEnvio() override;
  void DesmarcarEnvio(bool rejeitada) override;
  bool ConfirmarReenvio(const QString& pergunta) override { return Perguntar(pergunta, QMessageBox::No); }
  void RecusarNota() override;
  int EsperaResposta() const override { return FOpcoes.esperaResposta; }

 Q_SIGNALS:
  void OperacaoTerminada();  // a worker ended

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  // The window's building: the commands, then one page per tab, each a grid of label / control
  // pairs, two pairs a row.
  struct TPagina {
    QWidget* w;
    QGridLayout* g;
    int linha = 0, coluna = 0;
  };
  struct TColunaGrade {
    const char* campo;
    int largura;
    Qt::Alignment alinhamento = Qt::AlignLeft;
  };
  struct TAcaoMenu {
    const char* rotulo;
    std::function<void()> acao;
  };
  void Montar();
  QHBoxLayout* MontarComandos();
  void MontarDados();
  void MontarStatus();
  void MontarServico();
  void MontarItens();
  void MontarTotais();
  void MontarConfiguracoes();
  void MontarCargaTributaria();
  void MontarTributosFederais();
  void MontarSubstituicao();
  void MontarObra();
  void MontarIntermediario();
  void MontarDeducao();
  void MontarCondicaoPagamento();
  void MontarCancelamento();
  TPagina NovaPagina(const QString& titulo);
  // `larga`: the control takes the whole row.
  static void Colocar(TPagina& p, const QString& rotulo, QWidget* controle, bool larga = false);
  QWidget* Registrar(TCampo* c);
  // `extra`: a button beside the field.
  void ColocarEdit(TPagina& p, const QString& rotulo, const char* coluna, bool leitura = false,
                   QWidget* extra = nullptr);
  // Without `palavras`, the words of the column's code table.
  void ColocarCombo(TPagina& p, const QString& rotulo, const char* coluna, QStringList palavras = {});
  void ColocarMemo(TPagina& p, const QString& rotulo, const char* coluna, bool leitura = false);
  QToolButton* Reticencias(QWidget* pai, const QString& nome, std::function<void()> acao);
  // `opcoes`: the vx::dg* flags.
  vx::TVXDBGrid* NovaGrade(QWidget* pai, vx::TPkDataSet* ds, unsigned opcoes,
                           std::initializer_list<TColunaGrade> colunas);
  QMenu* MenuDaGrade(vx::TVXDBGrid* grade, std::initializer_list<TAcaoMenu> acoes);
  // Writes what is typed into every field; false when a field refused it (it said why, and is shown).
  bool ConfirmarDigitacao();
  // The checks before saving; false when typing was refused, raises the others.
  bool VerificarGravacao();
  // A yes-or-no question ("Sim": true); `padrao` the button Enter presses (none: Qt's choice).
  bool Perguntar(const QString& pergunta, QMessageBox::StandardButton padrao = QMessageBox::NoButton);
  bool SalvarNota();
  void Rodar(uNFSe::TNFSeOperation op);
  void Iniciar(uNFSe::TNFSeOperation op);
  void Executar(const std::function<void()>& comando);
  QString ChaveDocumento();
  bool Ligado(const char* flag) const;
  bool Escrevivel(const char* flag) const;
  void Habilitar(const char* coluna, bool v);
  bool TeclaPrevia(QKeyEvent* k);

  QStringList FArgs;
  TOpcoesPrograma FOpcoes;
  QString FPasta;
  std::unique_ptr<TDM1> FDM;
  TFrmAguarda* FAguarda = nullptr;
  int FTrabalhando = 0;
  QMutex FLog;

  QHash<QString, TCampo*> FCampos;
  QHash<QString, QPushButton*> FBotoes;
  QHash<QString, QToolButton*> FPequenos;
  QTabWidget* FPaginas = nullptr;
  QLabel* FLbOrigem = nullptr;
  QLineEdit* FEdtOrigem = nullptr;
  vx::TVXDBGrid* FGradeItens = nullptr;
  vx::TVXDBGrid* FGradeDeducoes = nullptr;
  vx::TVXDBGrid* FGradeCondPag = nullptr;
  QMenu *FMenuItens = nullptr, *FMenuDeducoes = nullptr, *FMenuCondPag = nullptr;

  // What the window's controls are as built, before the note and the platform's switches set them:
  // the state a note read again starts from.
  struct TComoMontada {
    QHash<TCampo*, std::pair<bool, bool>> campos;  // read-only, enabled
    QHash<QWidget*, bool> habilitados;             // buttons, small buttons
    QHash<vx::TVXDBGrid*, std::pair<unsigned, bool>> grades;  // options, read-only
    QHash<QAction*, bool> acoes;
    QList<std::pair<bool, bool>> paginas;  // visible, enabled
  } FComoMontada;
  void GuardarComoMontada();
  void VoltarComoMontada();
  void AbrirNaNota();
};

}  // namespace taxslip
