#include "UPesq_Master.h"

#include "vx/resources.h"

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
  TBButtons = new QToolBar(this);
  TBButtons->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  TBButtons->setIconSize(QSize(24, 24));
  TBButtons->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; }"
                                          " QToolButton { width: 54px; padding: 2px; }"));
  BtnRetornar = new QToolButton(TBButtons);
  BtnRetornar->setText(QStringLiteral("&Retornar"));
  BtnCancela = new QToolButton(TBButtons);
  BtnCancela->setText(QStringLiteral("&Cancelar"));
  for (QToolButton* b : {BtnRetornar, BtnCancela}) {
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);  // tool buttons never take the focus from the fields
    TBButtons->addWidget(b);
  }
  connect(BtnRetornar, &QToolButton::clicked, this, [this] {
    try {
      BtnRetornarClick();
    } catch (const std::exception& e) {
      MessageBox(this, QString::fromUtf8(e.what()), QStringLiteral("Erro"), TMsgIcon::Error);
    }
  });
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
  vx::TModuleInterface* reg = Module ? Module->ModuleInterface() : nullptr;
  auto bitmap = [reg](const char* name) {
    try {
      return vx::resources::LoadPicture(reg ? reg->HImgDLL : nullptr, QString::fromLatin1(name));
    } catch (const std::exception&) {
      return QPixmap();
    }
  };
  FButtonsBar = bitmap("BMP_BUTTONS_BAR").transformed(QTransform::fromScale(-1, 1));
  FEfectBar = bitmap("BMP_EFECT_BAR").transformed(QTransform::fromScale(-1, 1));
  FBlueBar = bitmap("BMP_BLUE_BAR");
  FEndEfect = bitmap("BMP_EFECT_BAR_END").transformed(QTransform::fromScale(-1, 1));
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
  const int x0 = 48;
  const int top = PnPesquisa->y();
  PnPesquisa2->move(x0, top);
  if (FRangeOpen) PnPesquisa->setGeometry(x0 + PnPesquisa2->width() + 22, top, 125, 24);
  else PnPesquisa->setGeometry(x0, top, 250, 24);
  FixPesqPanel();
  const int pw = PnPesquisa->width();
  ImgPesq->move(pw - ImgPesq->width() - 8, 4);
  ImgCancelPesq->move(pw - ImgCancelPesq->width() - 5, 3);
  EdtPesquisa->setGeometry(3, 3, ImgCancelPesq->x() - 8, 18);
  CbPesquisa->setGeometry(1, 1, ImgPesq->x() - 2, 22);
  DpPesq2->setGeometry(1, 1, pw - 2, 22);
  EdtPesquisa2->setGeometry(3, 3, PnPesquisa2->width() - 6, 18);
  DpPesq1->setGeometry(1, 1, PnPesquisa2->width() - 2, 22);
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
  if (!FStartStr.isEmpty() && FMainDS && field >= 0 && FMainDS->Field(field).Kind == vx::TFieldKind::String) {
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
    try {
      BtnRetornarClick();
    } catch (const std::exception& ex) {
      MessageBox(this, QString::fromUtf8(ex.what()), QStringLiteral("Erro"), TMsgIcon::Error);
    }
    return true;
  }
  return TFrmGrid_Master::FormKeyPress(e);
}

}  // namespace shared
