#pragma once
// TFrmVizFields ("Personalizar Campos"): the column dialog of a list window. It shows or hides the
// grid's columns, renames their titles, changes their widths and moves them, working on the owner's
// grid directly; the list window stores the layout before and after it (and not after "Restaurar
// Padrão", which ends the dialog with the result 1).
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace shared {

class TFrmViz_Master;

class TFrmVizFields : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmVizFields(TFrmViz_Master* owner);

  void UpdateFields(int index);
  void GetFields();
  // A line was selected or its check changed.
  void CheckListBox1ClickCheck();
  void GetState();
  void SetProps();
  void CheckBox1Click();
  void Button1Click();  // "Subir"
  void Button2Click();  // "Descer"
  void Button3Click();  // "Restaurar Padrão"

  QCheckBox* CheckBox1;
  QListWidget* CheckListBox1;
  QGroupBox* GroupBox1;
  QLineEdit* EdtTitle;
  QSpinBox* SEdtWidth;
  QPushButton *Button1, *Button2, *Button3;

 private:
  void Move(int delta);
  TFrmViz_Master* FOwner;
  bool FGettingProps = false;
};

}  // namespace shared
