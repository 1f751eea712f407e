#include "shared/UEnt_Master.h"

#include "vx/DBControls.h"
#include "vx/VXDBGrid.h"
#include "vx/resources.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>

namespace shared {

TFrmEnt_Master::TFrmEnt_Master(QWidget* owner, vx::TModuleInstance* module, const vx::TModuleInfo& moduleInfo,
                               bool hideParent, const QString& tagStr)
    : TFrmBase(owner, module, moduleInfo, hideParent, false, tagStr) {
  // A modal dialog over its owner, never a sub-window of the main window's area.
  FMdiChild = false;
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint);
  SetWhiteLook();
  setMinimumSize(0, 0);
  resize(334, 191);
  TBButtons = NewButtonBar(QStringLiteral(
      "QToolBar { border: none; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f1f1f2, stop:1 #dfdfdf); }"
      " QToolButton { width: 61px; padding: 2px; }"));
  BtnConfirmar = AddBarButton(TBButtons, QStringLiteral("Confirmar"));
  BtnCancelar = AddBarButton(TBButtons, QStringLiteral("Cancelar"));
  connect(BtnConfirmar, &QToolButton::clicked, this, [this] { RunCommand([this] { BtnConfirmarClick(); }); });
  connect(BtnCancelar, &QToolButton::clicked, this, [this] { RunDiscard([this] { BtnCancelarClick(); }); });
  ImgIcon = new QLabel(this);
  ImgIcon->setGeometry(8, 12, 32, 32);
  LbCaption = new QLabel(this);
  QFont cf = font();
  cf.setPointSize(12);
  LbCaption->setFont(cf);
  LbCaption->setStyleSheet(QStringLiteral("color: white"));
  LbCaption->move(46, 19);
}

bool TFrmEnt_Master::FormCreate() {
  ImgLst.clear();
  LoadBitmaps();
  // The window system keeps the dialog in front of the main window. Not the owner: an owner is
  // disabled while its dialog is open, and a disabled parent would disable the dialog too.
  QWidget* over = MainWindow();
  if (over && over != this && !over->isAncestorOf(this)) setParent(over, windowFlags());
  TFrmBase::FormCreate();
  // Entry dialogs keep their designed size: the user cannot resize them.
  setFixedSize(size());
  // Every grid narrows the column named by its Tag by the width of a scroll bar.
  for (vx::TVXDBGrid* g : findChildren<vx::TVXDBGrid*>()) {
    const int c = g->property("Tag").toInt();
    if (c >= 0 && c < g->ColumnCount()) {
      g->Column(c).Width -= g->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
      g->ColumnsChanged();
    }
  }
  return true;
}

void TFrmEnt_Master::LoadBitmaps() {
  vx::TModuleInterface* reg = Module ? Module->ModuleInterface() : nullptr;
  QIcon icon;
  if (!ModuleInfo.IconRef.isEmpty()) icon = vx::resources::LoadIcon(reg ? reg->HIcoDLL : nullptr, ModuleInfo.IconRef, 32);
  if (icon.isNull()) icon = vx::resources::LoadIcon(reg ? reg->HImgDLL : nullptr, QStringLiteral("ICO32_TFRMBASE"), 32);
  ImgIcon->setPixmap(icon.pixmap(32, 32));
  LbCaption->setText(windowTitle());
  LbCaption->adjustSize();
  FButtonsBar = LoadDecoration("BMP_BUTTONS_BAR").transformed(QTransform::fromScale(-1, 1));
  FEfectBar = LoadDecoration("BMP_EFECT_BAR_R");
  FBlueBar = LoadDecoration("BMP_BLUE_BAR");
  FEndEfect = LoadDecoration("BMP_EFECT_BAR_END").transformed(QTransform::fromScale(-1, 1));
  try {
    BtnConfirmar->setIcon(ImgLst.value(AddIcon(QStringLiteral("BTN_CONFIRMAR_24"), rtPNG, false)));
    BtnCancelar->setIcon(ImgLst.value(AddIcon(QStringLiteral("BTN_SAIR_24"), rtPNG, false)));
  } catch (const std::exception&) {
    // Buttons keep their captions without pictures.
  }
}

void TFrmEnt_Master::resizeEvent(QResizeEvent* e) {
  TFrmBase::resizeEvent(e);
  TBButtons->adjustSize();
  TBButtons->setGeometry(width() - TBButtons->sizeHint().width(), 4, TBButtons->sizeHint().width(), 46);
  LbCaption->setText(windowTitle());
  LbCaption->adjustSize();
  update();
}

void TFrmEnt_Master::paintEvent(QPaintEvent* e) {
  TFrmBase::paintEvent(e);
  QPainter p(this);
  const int t = TBButtons->y(), l = TBButtons->x(), h = TBButtons->height(), w = TBButtons->width();
  p.fillRect(QRect(0, 0, width(), 5), QColor(0xF2, 0xF1, 0xF1));
  const QRect blue(0, t - 1, l, 44);
  if (!FBlueBar.isNull()) p.drawPixmap(blue, FBlueBar);
  else p.fillRect(blue, QColor(0x2f, 0x5f, 0x96));
  if (!FEndEfect.isNull()) p.drawPixmap(QRect(0, t - 1, 24, 44), FEndEfect);
  if (!FEfectBar.isNull()) p.drawPixmap(QRect(l - 24, t - 1, 24, 44), FEfectBar);
  if (!FButtonsBar.isNull()) p.drawPixmap(QRect(l, t + h, w, 6), FButtonsBar);
  p.setPen(QColor(0xC4, 0xC0, 0xBD));
  p.drawLine(0, 50, l, 50);
  p.setPen(Qt::white);
  p.drawLine(0, 51, 20, 51);
}

void TFrmEnt_Master::BtnConfirmarClick() {
  if (OnConfirmar) {
    OnConfirmar();
    return;
  }
  setResult(1);
  close();
}

void TFrmEnt_Master::BtnCancelarClick() {
  if (OnCancelar) {
    OnCancelar();
    return;
  }
  close();
}

void TFrmEnt_Master::FixButtons() {
  setUpdatesEnabled(false);
  TBButtons->adjustSize();
  TBButtons->setGeometry(width() - TBButtons->sizeHint().width(), 4, TBButtons->sizeHint().width(), 46);
  setUpdatesEnabled(true);
}

bool TFrmEnt_Master::FormKeyDown(QKeyEvent* e) {
  QWidget* focus = QApplication::focusWidget();
  switch (e->key()) {
    case Qt::Key_F12:
      if (BtnConfirmar) RunCommand([this] { BtnConfirmarClick(); });
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      return ArrowMovesFocus(e->key());
    case Qt::Key_Escape: {
      // A grid row being edited cancels its edit first.
      if (GridTakesEscape(focus)) return false;
      if (auto* cb = qobject_cast<QComboBox*>(focus); cb && cb->view()->isVisible()) return false;
      RunDiscard([this] { BtnCancelarClick(); });
      return true;
    }
    default:
      return false;
  }
}

bool TFrmEnt_Master::FormKeyPress(QKeyEvent* e) {
  QWidget* focus = QApplication::focusWidget();
  auto* grid = qobject_cast<vx::TVXDBGrid*>(focus);
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (grid) {
      if (grid->OnKeyPress) return false;
      const bool editing = grid->DataSet() && grid->DataSet()->State() != vx::TDataSetState::dsBrowse &&
                           grid->DataSet()->State() != vx::TDataSetState::dsInactive;
      if (editing && grid->currentIndex().column() == grid->ColumnCount() - 1) MoveFocus(true);
      else grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(),
                                                      qMin(grid->currentIndex().column() + 1, grid->ColumnCount() - 1)));
      return true;
    }
    if (FocusKeepsKeys(focus)) return false;
    MoveFocus(true);
    return true;
  }
  return false;
}

}  // namespace shared
