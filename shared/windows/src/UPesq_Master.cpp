#include "shared/UPesq_Master.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace shared {

namespace {
constexpr int BarTop = 4;
constexpr int BarHeight = 46;
}  // namespace

TFrmPesq_Master::TFrmPesq_Master(QWidget* owner, vx::TModuleInstance* module, TVizsualizationType visType,
                                 vx::TResearchResult* result, const QString& startStr, const QString& sqlCondition,
                                 int tag)
    : TFrmGrid_Master(owner, module, false, visType, ktNone), FResult(result), FStartStr(startStr) {
  setProperty("Tag", tag);
  FWhere = sqlCondition;
  setMinimumWidth(555);
  ImgIcon = new QLabel(this);
  ImgIcon->setGeometry(8, 8, 32, 32);
  TBButtons = NewButtonBar(QStringLiteral("QToolBar { background: transparent; border: none; }"
                                          " QToolButton { width: 54px; padding: 2px; }"));
  BtnRetornar = AddBarButton(TBButtons, QStringLiteral("&Retornar"));
  BtnCancela = AddBarButton(TBButtons, QStringLiteral("&Cancelar"));
  connect(BtnRetornar, &QToolButton::clicked, this, [this] { RunCommand([this] { BtnRetornarClick(); }); });
  connect(BtnCancela, &QToolButton::clicked, this, [this] { BtnCancelaClick(); });
  PnPesquisa->move(48, 16);
  FGridTop = BarTop + BarHeight + 8;
}

TFrmPesq_Master::~TFrmPesq_Master() {
  // Ends the registry's wait for the lookup, however the window closed.
  if (FResult) FResult->SetRunning(false);
}

bool TFrmPesq_Master::FormCreate() {
  if (!TFrmGrid_Master::FormCreate()) return false;
  FButtonsBar = LoadDecoration("BMP_BUTTONS_BAR").transformed(QTransform::fromScale(-1, 1));
  FEfectBar = LoadDecoration("BMP_EFECT_BAR").transformed(QTransform::fromScale(-1, 1));
  FBlueBar = LoadDecoration("BMP_BLUE_BAR");
  FEndEfect = LoadDecoration("BMP_EFECT_BAR_END").transformed(QTransform::fromScale(-1, 1));
  ImgLst.clear();
  try {
    BtnRetornar->setIcon(ImgLst.value(AddIcon(QStringLiteral("BTN_ANTERIOR"), rtPNG, false)));
    BtnCancela->setIcon(ImgLst.value(AddIcon(QStringLiteral("BTN_SAIR_24"), rtPNG, false)));
  } catch (const std::exception&) {
  }
  ImgIcon->setPixmap(GetIcon().pixmap(32, 32));
  LayoutControls();
  return true;
}

void TFrmPesq_Master::LayoutControls() {
  TBButtons->adjustSize();
  TBButtons->setGeometry(width() - TBButtons->sizeHint().width(), BarTop, TBButtons->sizeHint().width(), BarHeight);
  LayoutSearchPanel(48);
  DBGrd->setGeometry(0, FGridTop, width(), height() - FGridTop);
}

void TFrmPesq_Master::paintEvent(QPaintEvent* e) {
  TFrmGrid_Master::paintEvent(e);
  QPainter p(this);
  const int l = TBButtons->x();
  p.fillRect(QRect(0, 0, width(), 5), QColor(0xF2, 0xF1, 0xF1));
  const QRect blue(0, BarTop - 1, l, 44);
  if (!FBlueBar.isNull()) p.drawPixmap(blue, FBlueBar);
  else p.fillRect(blue, QColor(0x2f, 0x5f, 0x96));
  if (!FButtonsBar.isNull()) p.drawPixmap(QRect(l, BarTop + BarHeight, TBButtons->width(), 6), FButtonsBar);
}

void TFrmPesq_Master::EdtPesquisaEnter() {
  TFrmGrid_Master::EdtPesquisaEnter();
  const int field = FOrderField;
  if (!FStartStr.isEmpty() && FMainDS && field >= 0 && FMainDS->Field(field).Kind() == vx::TFieldKind::String) {
    EdtPesquisa->setText(FStartStr);
    EdtPesquisa->setCursorPosition(int(FStartStr.size()));
    FStartStr.clear();  // offered once
  }
}

void TFrmPesq_Master::DBGrdTitleClick(int column) {
  TFrmGrid_Master::DBGrdTitleClick(column);
  if (!EdtPesquisa->isHidden() && EdtPesquisa->isEnabled()) EdtPesquisa->setFocus();
  else if (!DpPesq1->isHidden()) DpPesq1->setFocus();
}

void TFrmPesq_Master::BtnRetornarClick() {
  while (LookingForRecords) {
    if (FTmPesquisa && FTmPesquisa->isActive()) TmPesquisaTimer();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  if (!FResult || FResult->Executed()) return;
  if (FResultFields.isEmpty())
    throw vx::Exception(QStringLiteral(
        "Nenhum campo foi informado para a lista de resultados. Favor utilizar o método \"AddResultField\" para "
        "adicionar os resultados."));
  if (!FMainDS || FMainDS->IsEmpty() || FMainDS->RecNo() < 1)
    throw vx::Exception(QStringLiteral("Nenhum resultado foi retornado para a pesquisa."));
  vx::TResultArray results;
  for (const QString& name : FResultFields) results << FMainDS->ValueOf(name);
  FResult->ResultCount = int(FResultFields.size());
  FResult->Results = results;
  FResult->SetExecuted(true);
  close();
}

bool TFrmPesq_Master::FormKeyPress(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    BtnCancelaClick();
    return true;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    RunCommand([this] { BtnRetornarClick(); });
    return true;
  }
  return TFrmGrid_Master::FormKeyPress(e);
}

}  // namespace shared
