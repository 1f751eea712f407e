#pragma once
// TFrmPesquisa ("Pesquisa Personalizada"): the custom filter of a list window. The user builds a
// list of conditions on the columns of the window's main query (field, operator, one or two
// values, an optional sort direction); every change of the list is applied at once: the WHERE and
// ORDER BY clauses of the query are rewritten, the values bound as parameters (never written into
// the SQL text), the query reopened and the rows recounted.
//
// The conditions live in the dialog: closing it leaves the query as last applied, and the next
// opening starts with an empty list.
#include "shared/UFrmBase.h"

#include "vx/DataSet.h"
#include "vx/DateEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <optional>

namespace vx {
class TPkDataSet;
}

namespace shared {

class TFrmViz_Master;

struct TFiltro {
  int Campo = -1;       // the field of the list window's query
  QString DisplayText;  // its caption as listed
  QString Operador;     // SQL operator text
  QString OperDesc;     // operator text shown in the list
  QVariant Valor1;      // value or range start
  QVariant Valor2;      // range end
  QString Ordem;        // "", "ASC" or "DESC"
  QString OrdDesc;      // "", "(Ascendente)" or "(Descendente)"
  bool TemOrdem = false;
};

class TFrmPesquisa : public TFrmBase {
  Q_OBJECT
 public:
  TFrmPesquisa(TFrmViz_Master* owner, vx::TModuleInstance* module, const vx::TModuleInfo& moduleInfo);
  bool FormCreate() override;

  // The commands (they raise what the user is told).
  void LstCamposClick();
  void CbOperadorChange();
  void EValorExit(QLineEdit* edit);
  void AdicionarClick();
  void RemoverClick();
  void LimparClick();
  void MostraFiltros();
  void AplicaFiltros();

  const QList<TFiltro>& Filtros() const { return FFiltros; }
  const QStringList& LstFields() const { return FLstFields; }
  // The clauses the last application wrote (" WHERE ...", "ORDER BY ...").
  QString WhereText() const { return FWhereText; }
  QString OrderText() const { return FOrderText; }

  QLabel *LbTitulo, *LbSubtitulo, *Label1, *Label4, *Label5, *Label2, *Label3;
  QListWidget* LstCampos;
  QComboBox* CbOperador;
  QComboBox* CbOrdem;
  QLineEdit *EValor1, *EValor2;
  vx::TDateEdit *DpValor1, *DpValor2;
  QPushButton *Adicionar, *Remover, *Limpar;
  QListWidget* LstFiltros;

 private:
  TFrmViz_Master* List() const;
  vx::TPkDataSet* Query() const;
  std::optional<vx::TFieldInfo> SelectedField() const;
  QString QualifiedName(int field) const;
  QVariant Convert(const vx::TFieldInfo& field, const QString& text) const;
  QString FormatValue(const vx::TFieldInfo& field, const QVariant& value) const;

  QStringList FLstFields;
  QList<TFiltro> FFiltros;
  QString FWhereText, FOrderText;
};

}  // namespace shared
