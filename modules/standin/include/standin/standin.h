#pragma once
// Plain Qt windows for the modules that stand in for outside libraries or wait for their own
// issue: a list over one query, a lookup that answers a research module, and an editor of one
// name column. All SQL values are bound parameters; table and column names come from the module.
#include "vx/ModuleInterface.h"

#include <QDialog>
#include <QHash>
#include <QSqlQueryModel>
#include <QStringList>
#include <QTableView>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace standin {

// The system's database connection as the main window handed it to the registry (may be invalid).
QSqlDatabase Connection(vx::TModuleInstance* module);
QSqlDatabase Connection(vx::TModuleInterface* registry);

// A window listing the rows of `sql` with the given column captions; it frees itself when closed.
class ListWindow : public QWidget {
  Q_OBJECT
 public:
  ListWindow(vx::TModuleInstance* module, const QString& title, const QString& sql,
             const QStringList& captions, QWidget* parent = nullptr);
  void Reload();
  QTableView* View() const { return FView; }
  QSqlQueryModel* Model() const { return FModel; }
  // Adds a button under the list.
  QPushButton* AddButton(const QString& caption);

 protected:
  bool event(QEvent* e) override;  // 32024 brings the window to the front

 private:
  vx::TModuleInstance* FModule;
  QString FSql;
  QStringList FCaptions;
  QTableView* FView;
  QSqlQueryModel* FModel;
  QHBoxLayout* FButtons;
  QLabel* FStatus;
};

// Asks for one text; empty when cancelled. `maxLength` (above 0) stops the typing there.
QString AskText(QWidget* parent, const QString& title, const QString& label, int maxLength = 0);
// The characters a text column holds, as the query gives it to the record windows; 0 when not known.
int TextLength(QSqlDatabase db, const QString& table, const QString& column);

// Runs one statement with bound values; shows the error (caption "Erro") and answers false on failure.
bool Exec(QWidget* parent, QSqlDatabase db, const QString& sql, const QVariantList& values);
// Next value of a generator (name from the program); -1 with the error shown on failure.
int NextId(QWidget* parent, QSqlDatabase db, const QString& generator);

// How a lookup column shows its values (the answered values stay as read).
using TColumnText = std::function<QString(const QVariant& value)>;

// The lookup of a research module: rows of `sql` whose `filterColumn` contains the typed text,
// without regard to accents or letter case (as the global search compares). `texts` gives some
// columns (by index) their shown text. Choosing a row answers its column values; closing without a
// choice answers nothing.
void OpenLookup(vx::TResearchResult* result, vx::TModuleInstance* module, const QString& title,
                const QString& sql, const QString& filterColumn, const QStringList& captions,
                const QString& startStr, const QHash<int, TColumnText>& texts = {});

}  // namespace standin
