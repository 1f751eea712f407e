#pragma once
// TFrmViz_Master: the list window of a business module: the grid over the module's table, the
// menu bar, the tool buttons Novo, Alterar, Excluir, Imprimir and Pesquisa, rights-checked opening
// of the record window (TFrmCad_Master) for insert, edit, delete or view, softly deleted rows
// ("Exibir Registros Excluídos..."), the grid layout kept per user, and the move to a record chosen
// in the global search (message 32022).
#include "shared/UGrid_Master.h"

#include <QElapsedTimer>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

class QProgressDialog;

namespace vx {
class TPkDataSet;
}

namespace shared {

class TFrmCad_Master;
class TFrmViz_Master;

// The grid print-out hand-over: what a list window gives the grid printer sheetgen. Two files in
// the program folder, both replaced on every print-out:
// - repvw.dat: the list's data set, every row and field, in the data-set layer's binary storage;
// - repvwi.dat: the layout (INI): [INFORMATION] Name (the window's caption), Model (0 portrait,
//   1 landscape), Count (grid columns, hidden ones too); [FIELD_nn] per column, nn from 00:
//   FieldName, DisplayLabel, DisplayFormat (dates, times and numbers) or DisplayWidth (any other
//   field: characters, 1 to 50), EditMask (only when the field has one), Visible.
// sheetgen then starts with its start switch and the working company's code.
// The largest data file of a hand-over: the grid printer refuses a larger one unread, and a list whose
// rows take more is not handed over. The client list (32 columns) takes 56 MiB for 300,000 clients.
inline constexpr qint64 kGridPrintMaxBytes = 256LL * 1024 * 1024;
// The largest layout file of a hand-over: a few hundred bytes a column.
inline constexpr qint64 kGridPrintLayoutMaxBytes = 1024 * 1024;

struct TGridPrintColumn {
  QString FieldName;
  QString DisplayLabel;
  bool HasDisplayFormat = false;  // dates, times and numbers carry a format, the others a width
  QString DisplayFormat;
  int DisplayWidth = 0;
  QString EditMask;
  bool Visible = true;
};

struct TGridPrintOut {
  QString Folder;   // the program folder
  QString Name;
  int Model = 0;
  QList<TGridPrintColumn> Columns;
  QByteArray Data;  // the data set in the layer's storage format
  int Company = 0;

  // Deletes the two old files, writes the new ones and starts the grid printer without waiting
  // for it. Throws on failure; the printer is started only after both files were written.
  void Run() const;
  // The layout file's text, as Run writes it.
  void WriteLayout(const QString& path) const;
};

// How far a print-out's hand-over got, for every step of it: once the work has taken 0.4 s, a window
// "Imprimir" with the step's text ("Lendo os registros da lista: 12.000 de 143.000."), a bar and
// "Cancelar", kept painting while the work goes on in the window's own thread.
class TPrintProgress {
 public:
  explicit TPrintProgress(QWidget* parent);
  // With the milliseconds since the work began told by `elapsed` (a test's clock).
  TPrintProgress(QWidget* parent, std::function<qint64()> elapsed);
  ~TPrintProgress();
  // Asked as often as the work likes (it is brought up to date ten times a second); false once the
  // user gave up.
  bool Step(const QString& text, qint64 done, qint64 total);
  // Whether the work has taken long enough to be shown.
  bool Due() const { return elapsed_() >= kQuietMs; }
  void Close();
  QString Text() const;  // what the window says now; empty while it is not shown

 private:
  static constexpr qint64 kQuietMs = 400;
  QWidget* parent_;
  std::function<qint64()> elapsed_;
  qint64 shownAt_ = 0;
  std::unique_ptr<QProgressDialog> dialog_;
};

// Reads every row of a list's query that the list has not read yet, saying how far it got; false
// when the user gave up.
bool ReadEveryRow(vx::TPkDataSet& list, TPrintProgress& progress);

// The grid printer's data: every row of the list's query (the rows not read yet are read first), in
// the layer's storage format; a
// field the list shows through words of its own (a text event, or a data set that shows a code as
// a word) is handed over as those words, a text field, and named in `worded`. Says how far it got
// through `progress` (EAbort when the user gave up); refuses (vx::Exception) data past
// kGridPrintMaxBytes.
QByteArray GridPrintData(const vx::TPkDataSet& list, QSet<QString>* worded = nullptr, TPrintProgress* progress = nullptr);

// Characters of a column in the grid printer: letters "A" are added until their width in `font`
// is greater than the column's `pixels`; their count, at most 50 (a column 0 pixels wide gives 1).
int GridColumnChars(const QFont& font, int pixels);

// The record-window "class": makes the record window for an operation (1 insert, 2 edit,
// 3 delete, 4 view). Empty: the module is read-only.
using TClassCad_Master = std::function<TFrmCad_Master*(TFrmViz_Master* owner, vx::TModuleInstance* module,
                                                       quint8 operacao, TKeyType keyType, bool hideParent)>;

class TFrmViz_Master : public TFrmGrid_Master {
  Q_OBJECT
 public:
  TFrmViz_Master(QWidget* owner, vx::TModuleInstance* module, TClassCad_Master cadForm, TVizsualizationType visType,
                 TKeyType keyType);
  ~TFrmViz_Master() override;

  bool FormCreate() override;

  TClassCad_Master CadForm;
  int SizeOffset = 0;

  // Opens the record window; it becomes this window's child window.
  void CreateCad(quint8 operacao);
  // The commands; they raise their refusals (vx::Exception) and silent aborts (EAbort).
  void BtnNovoClick();
  void BtnAlterarClick();
  void BtnExcluirClick();
  void DBGrdDblClick();
  void ExibirRegistrosExcluidosClick();
  void RestaurarCamposClick();
  void AumentarFonte();
  void DiminuirFonte();
  void SetModelPrint(int model);
  void GoToSearchResult();
  void LoadGridConfig();
  void SaveGridConfig();
  int GetColumnWidth(int index) const;
  // Runs a command as the menu and buttons do: refusals in an "Erro" box, silent aborts quietly.
  using TFrmBase::RunCommand;

  QToolButton* CreateButton(const QString& name, const QString& caption, const QString& iconRef, int index,
                            const std::function<void()>& onClick);
  void DestroyButton(const QString& name);
  void FixToolBarSize();
  int LoadIcon(const QString& name);
  // The print command ("Imprimir", "Imprimir..."): "Não existe nenhum registro a ser impresso."
  // for an empty or closed list; otherwise the hand-over is prepared here (the rows are read on
  // the window's own connection) and written and started in a worker thread under the wait window.
  // A module whose list prints something else (one record's form) replaces it.
  virtual void BtnImprimirClick();
  // What the print-out hands over now, and the whole hand-over done at once. The rows read only for
  // it are let go again: the list reads as far as it had read before.
  TGridPrintOut GridPrintOut() const;
  TGridPrintOut GridPrintOut(TPrintProgress& progress) const;
  virtual void PrintGrid();
  // "Filtros..." and "Pesquisa": the custom filter (UPesquisa).
  virtual void ShowFilterDialog();
  // "Campos...": the column dialog, modal (UVizFields).
  virtual void ShowFieldsDialog();
  // False once "Restaurar Padrão..." cleared the stored layout (the window is closing).
  bool SaveGrid() const { return FSaveGrid; }

  QFrame* PnTopo;
  QMenuBar* TBMenu;
  QLabel* LbRegCount;
  QToolBar* TBButtons;
  QToolButton *BtnNovo, *BtnAlterar, *BtnExcluir, *BtnImprimir, *BtnBuscar;
  QMenu *Arquivo1, *ModeloImpresso1, *Editar1, *Exibir1, *Pesquisa1, *Ajuda1;
  QAction *Retrato1, *Paisagem1, *Imprimir1, *Sair1, *Novo1, *Alterar1, *Excluir1, *AumentarFonte1,
      *DiminuirFonte1, *N1, *ExibirRegistrosExcludos1, *Campos1, *RestaurarCampos1, *Filtros1;

 protected:
  bool event(QEvent* e) override;
  bool FormKeyDown(QKeyEvent* e) override;
  void LayoutControls() override;
  void paintEvent(QPaintEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool HasRight(const QString& right) const;
  bool RowDeleted() const;
  // After a print-out read every row: the list's query runs again and is read as far as `read`
  // rows, the current row and the grid's position kept, so the rows read only for the print go.
  void ReadAsBefore(vx::TPkDataSet& list, int read) const;

  bool FSaveGrid = true;
  struct TPickListItem {
    QString FieldName;
    QString PickList;
  };
  QList<TPickListItem> PickLists;
  QList<QPair<QString, int>> FIcons;
  QPixmap FButtonsBar, FEfectBar, FBlueBar, FEndEfect;
};

}  // namespace shared
