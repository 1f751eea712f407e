#pragma once
// The company dialog: the companies of EMITENTE in a grid; the row current when it closes is the
// company the user works in.
#include <QDialog>
#include <QSqlDatabase>

#include <memory>

namespace vx {
class TVXDBGrid;
class TPkDataSet;
}  // namespace vx

namespace deskframe {

class TFrmSelEmpresa : public QDialog {
  Q_OBJECT
 public:
  TFrmSelEmpresa(QWidget* owner, QSqlDatabase db);
  ~TFrmSelEmpresa() override;
  // CD_EMP of the current row (0 without rows).
  int SelectedCompany() const;
  vx::TVXDBGrid* VXDBGrid1;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;
  void showEvent(QShowEvent* e) override;

 private:
  std::unique_ptr<vx::TPkDataSet> DSEmpresas;
};

}  // namespace deskframe
