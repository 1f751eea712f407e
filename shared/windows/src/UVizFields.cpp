#include "shared/UVizFields.h"

#include "shared/UViz_Master.h"
#include "vx/DBControls.h"
#include "vx/SpinEdit.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLabel>

namespace shared {

TFrmVizFields::TFrmVizFields(TFrmViz_Master* owner) : QDialog(owner), FOwner(owner) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(502, 358);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  auto* title = new QLabel(QStringLiteral("Personalizar Campos"), this);
  QFont tf = title->font();
  tf.setPixelSize(18);
  title->setFont(tf);
  title->move(8, 6);
  title->adjustSize();
  auto* line = new QLabel(QStringLiteral("Personalize os campos da grade alterando suas propriedades."), this);
  line->move(8, 30);
  line->adjustSize();

  CheckBox1 = new QCheckBox(QStringLiteral("Campos"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setTristate(true);
  CheckBox1->setCheckState(Qt::PartiallyChecked);
  CheckBox1->move(8, 52);
  CheckBox1->adjustSize();
  CheckListBox1 = new QListWidget(this);
  CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
  CheckListBox1->setGeometry(8, 72, 211, 278);

  GroupBox1 = new QGroupBox(QStringLiteral("Propriedades"), this);
  GroupBox1->setGeometry(229, 72, 265, 105);
  auto* l1 = new QLabel(QStringLiteral("Descrição"), GroupBox1);
  l1->move(10, 20);
  EdtTitle = new QLineEdit(GroupBox1);
  EdtTitle->setObjectName(QStringLiteral("EdtTitle"));
  EdtTitle->setGeometry(10, 36, 245, 22);
  auto* l2 = new QLabel(QStringLiteral("Tamanho"), GroupBox1);
  l2->move(10, 60);
  SEdtWidth = new vx::TSpinEdit(GroupBox1);
  SEdtWidth->setObjectName(QStringLiteral("SEdtWidth"));
  SEdtWidth->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());  // no limits
  l2->setBuddy(SEdtWidth);
  // As wide as the longest width it takes, and as tall as its text.
  SEdtWidth->setGeometry(10, 76, std::max(100, SEdtWidth->minimumSizeHint().width()),
                         std::max(22, SEdtWidth->minimumSizeHint().height()));

  auto button = [this](const QString& text, int y) {
    auto* b = new QPushButton(text, this);
    b->setGeometry(225 + 4, y, 112, 25);
    return b;
  };
  Button1 = button(QStringLiteral("Subir"), 183);
  Button2 = button(QStringLiteral("Descer"), 214);
  Button3 = button(QStringLiteral("Restaurar Padrão"), 245);

  connect(CheckListBox1, &QListWidget::currentRowChanged, this, [this] { CheckListBox1ClickCheck(); });
  connect(CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (FGettingProps) return;
    if (CheckListBox1->currentItem() != item) CheckListBox1->setCurrentItem(item);
    else CheckListBox1ClickCheck();
  });
  connect(EdtTitle, &QLineEdit::textChanged, this, [this](const QString& text) {
    const int i = CheckListBox1->currentRow();
    if (FGettingProps || i < 0 || i >= FOwner->DBGrd->ColumnCount()) return;
    FOwner->SetColumnTitle(i, text);
  });
  connect(SEdtWidth, &QSpinBox::valueChanged, this, [this](int width) {
    const int i = CheckListBox1->currentRow();
    if (FGettingProps || i < 0 || i >= FOwner->DBGrd->ColumnCount()) return;
    FOwner->DBGrd->Column(i).Width = width;
    FOwner->DBGrd->ColumnsChanged();
  });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });

  setWindowTitle(QStringLiteral("Personalizar Campos [") + owner->windowTitle() + QLatin1Char(']'));
  UpdateFields(0);
  // Centred on the main window.
  if (QWidget* main = owner->MainWindow()) move(main->geometry().center() - rect().center());
}

void TFrmVizFields::UpdateFields(int index) {
  setUpdatesEnabled(false);
  GetFields();
  {
    const QSignalBlocker block(CheckListBox1);
    CheckListBox1->setCurrentRow(index);
  }
  CheckListBox1ClickCheck();
  setUpdatesEnabled(true);
}

void TFrmVizFields::GetFields() {
  FGettingProps = false;
  const QSignalBlocker block(CheckListBox1);  // filling the list is no selection or check by the user
  CheckListBox1->clear();
  vx::TVXDBGrid* grid = FOwner->DBGrd;
  vx::TDataSetIntf* ds = FOwner->MainDS();
  for (int i = 0; i < grid->ColumnCount(); ++i) {
    const vx::TColumn& c = grid->Column(i);
    const int f = ds ? ds->FindField(c.FieldName) : -1;
    auto* item = new QListWidgetItem(f >= 0 ? ds->Field(f).Label() : c.FieldName, CheckListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(c.Visible ? Qt::Checked : Qt::Unchecked);
  }
}

void TFrmVizFields::CheckListBox1ClickCheck() {
  const int i = CheckListBox1->currentRow();
  FGettingProps = true;
  if (i >= 0 && i < FOwner->DBGrd->ColumnCount()) {
    EdtTitle->setText(FOwner->GetColumnTitle(i));
    SEdtWidth->setValue(FOwner->GetColumnWidth(i));
  }
  GetState();
  SetProps();
  FGettingProps = false;
}

void TFrmVizFields::GetState() {
  const int n = CheckListBox1->count();
  if (n == 0) return;
  const Qt::CheckState first = CheckListBox1->item(0)->checkState();
  bool same = true;
  for (int i = 1; i < n && same; ++i) same = CheckListBox1->item(i)->checkState() == first;
  CheckBox1->setCheckState(same ? first : Qt::PartiallyChecked);
}

void TFrmVizFields::SetProps() {
  vx::TVXDBGrid* grid = FOwner->DBGrd;
  for (int i = 0; i < CheckListBox1->count() && i < grid->ColumnCount(); ++i) {
    grid->Column(i).Visible = CheckListBox1->item(i)->checkState() == Qt::Checked;
    grid->Column(i).Width = FOwner->GetColumnWidth(i);
  }
  grid->ColumnsChanged();
}

void TFrmVizFields::CheckBox1Click() {
  const Qt::CheckState state = CheckBox1->checkState();
  if (state != Qt::PartiallyChecked) {
    FGettingProps = true;
    for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(state);
    FGettingProps = false;
  }
  SetProps();
}

void TFrmVizFields::Move(int delta) {
  const int i = CheckListBox1->currentRow();
  const int to = i + delta;
  if (i < 0 || to < 0 || to >= CheckListBox1->count()) return;
  FOwner->DBGrd->MoveColumn(i, to);  // runs the owner's column-moved handler
  FOwner->SaveGridConfig();
  UpdateFields(to);
}

void TFrmVizFields::Button1Click() { Move(-1); }
void TFrmVizFields::Button2Click() { Move(+1); }

void TFrmVizFields::Button3Click() {
  FOwner->RestaurarCamposClick();
  if (!FOwner->SaveGrid()) done(1);  // the layout was cleared and the list closes
}

}  // namespace shared

namespace shared {

void TFrmViz_Master::ShowFieldsDialog() {
  TFrmVizFields dialog(this);
  dialog.exec();
}

}  // namespace shared
