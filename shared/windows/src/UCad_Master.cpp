#include "shared/UCad_Master.h"

#include "shared/Funcoes.h"
#include "shared/UViz_Master.h"
#include "vx/TypedInput.h"

#include "pk/data/dataset.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>

namespace shared {

using vx::TDataSetState;
using vx::TFieldKind;

namespace {
constexpr int BarTop = 3;
constexpr int BarHeight = 46;
}  // namespace

TFrmCad_Master::TFrmCad_Master(QWidget* owner, vx::TModuleInstance* module, quint8 operacao, TKeyType keyType,
                               bool hideParent)
    : TFrmBase(owner, module, module ? module->ModuleInfo() : vx::TModuleInfo(), hideParent, false, QString()),
      FOperation(operacao),
      FKeyType(keyType) {
  setWindowTitle(QStringLiteral("Cadastro"));
  SetWhiteLook();
  resize(634, 375);
  TBButtons = NewButtonBar(QStringLiteral("QToolBar { background: transparent; border: none; }"
                                          " QToolButton { width: 62px; padding: 2px; }"
                                          " QToolButton:hover { background: #e6eef7; border: 1px solid #b9cde5; }"));
  BtnConfirmar = AddBarButton(TBButtons, QStringLiteral("Confirmar"));
  BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
  BtnCancelar = AddBarButton(TBButtons, QStringLiteral(" Cancelar "));
  BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
  connect(BtnConfirmar, &QToolButton::clicked, this, [this] { RunCommand([this] { BtnConfirmarClick(); }); });
  connect(BtnCancelar, &QToolButton::clicked, this, [this] { BtnCancelarClick(); });
  BtnTabSet = new QTabBar(this);
  BtnTabSet->setDrawBase(false);
  BtnTabSet->setExpanding(false);
  QFont tf(QStringLiteral("Verdana"));
  tf.setPixelSize(13);
  BtnTabSet->setFont(tf);
  BtnTabSet->setStyleSheet(QStringLiteral(
      "QTabBar::tab { background: #e9eef5; border: 1px solid #c4ccd8; border-bottom: none; padding: 3px 14px;"
      " margin-right: 2px; border-top-left-radius: 4px; border-top-right-radius: 4px; }"
      " QTabBar::tab:selected { background: white; color: #1f4e86; }"));
  connect(BtnTabSet, &QTabBar::currentChanged, this, [this](int tab) {
    if (tab >= 0) PageControl->setCurrentWidget(FPages.value(BtnTabSet->tabData(tab).toInt()));
    update();
  });
  PageControl = new QStackedWidget(this);
  // A page shown for a field (a value refused on it, a required one missing) takes its tab along.
  connect(PageControl, &QStackedWidget::currentChanged, this, [this](int) {
    const int page = FPages.indexOf(PageControl->currentWidget());
    for (int tab = 0; tab < BtnTabSet->count(); ++tab)
      if (BtnTabSet->tabData(tab).toInt() == page && BtnTabSet->currentIndex() != tab) {
        const bool b = BtnTabSet->blockSignals(true);
        BtnTabSet->setCurrentIndex(tab);
        BtnTabSet->blockSignals(b);
        update();
      }
  });
  TabSheet1 = AddPage(QStringLiteral("Dados"));
}

TFrmCad_Master::~TFrmCad_Master() = default;

QWidget* TFrmCad_Master::AddPage(const QString& caption) {
  auto* page = new QWidget(PageControl);
  page->setWindowTitle(caption);
  page->setAutoFillBackground(true);
  PageControl->addWidget(page);
  FPages << page;
  FPageTabVisible << true;
  RecreateTabs(-1);
  return page;
}

void TFrmCad_Master::RecreateTabs(int activeTabIndex) {
  const bool b = BtnTabSet->blockSignals(true);
  while (BtnTabSet->count() > 0) BtnTabSet->removeTab(0);
  int activeTab = -1;
  for (int i = 0; i < FPages.size(); ++i) {
    if (!FPageTabVisible[i]) continue;
    const int tab = BtnTabSet->addTab(FPages[i]->windowTitle());
    BtnTabSet->setTabData(tab, i);
    FPages[i]->setProperty("Tag", tab);
    if (PageControl->currentWidget() == FPages[i]) activeTab = tab;
  }
  BtnTabSet->blockSignals(b);
  const int want = activeTabIndex >= 0 ? activeTabIndex : activeTab;
  if (want >= 0 && want < BtnTabSet->count()) {
    BtnTabSet->setCurrentIndex(want);
    PageControl->setCurrentWidget(FPages.value(BtnTabSet->tabData(want).toInt()));
  }
}

void TFrmCad_Master::SetTabVisible(QWidget* page, bool visible) {
  const int i = int(FPages.indexOf(page));
  if (i < 0) return;
  FPageTabVisible[i] = visible;
  RecreateTabs(-1);
}

void TFrmCad_Master::SetSize(int height, int width, bool lockDraw) {
  if (minimumHeight() == height && minimumWidth() == width) return;
  if (lockDraw) setUpdatesEnabled(false);
  setMinimumHeight(height);
  setMaximumHeight(height);
  setMinimumWidth(width);
  setMaximumWidth(width);
  if (lockDraw) setUpdatesEnabled(true);
}

TFrmViz_Master* TFrmCad_Master::OwnerList() const { return qobject_cast<TFrmViz_Master*>(Fdeskframe.data()); }

bool TFrmCad_Master::FormCreate() {
  if (!FMainDataSet) throw vx::Exception(QStringLiteral("Dataset not assigned for the main datasource."));
  TFrmViz_Master* owner = OwnerList();
  if (FKeyType == ktFieldProviderFlag && !owner)
    throw vx::Exception(QStringLiteral("You cannot set KeyType to ktFieldProviderFlag when owner is not TFrmVizMaster."));
  const QString description = Module->Description();
  static const char* modes[] = {"", " [Incluindo]", " [Alterando]", " [Excluindo]", " [Visualizando]"};
  setWindowTitle(description + QString::fromLatin1(FOperation <= 4 ? modes[FOperation] : ""));
  if (FOperation == 3) BtnConfirmar->setText(QStringLiteral("Excluir"));
  if (FOperation == 4) {
    BtnCancelar->setText(QStringLiteral("  &Fechar  "));
    delete BtnConfirmar;
    BtnConfirmar = nullptr;
  }
  // The row chosen in the list: its key values are bound as parameters, never pasted into SQL.
  if (owner && FKeyType == ktFieldProviderFlag && owner->MainDS() != FMainDataSet) {
    vx::TDataSetIntf* list = owner->MainDS();
    QStringList fields;
    QVariantList values;
    for (int i = 0; i < list->FieldCount(); ++i) {
      if (!list->Field(i).InKey()) continue;
      const int mine = FMainDataSet->FieldByName(list->Field(i).FieldName());
      const vx::TFieldInfo f = FMainDataSet->Field(mine);
      fields << (f.Origin().trimmed().isEmpty() ? f.FieldName() : f.Origin()).toUpper();
      values << (FOperation == 1 ? QVariant(-111) : list->Value(i));
    }
    FMainDataSet->OpenWithKeys(fields, values);
  }
  // Money formats and rounding.
  const vx::TDisplayFormats formats = DisplayFormats();
  for (int i = 0; i < FMainDataSet->FieldCount(); ++i) ApplyDisplayFormat(FMainDataSet->FieldRef(i), formats);
  FMainDataSet->OnValidate = [this](int field) { FloatFieldValidate(field); };
  // Tool-bar pictures.
  ImgLst.clear();
  const int confirm = AddIcon(FOperation == 3 ? QStringLiteral("BTN_EXCLUIR") : QStringLiteral("BTN_CONFIRMAR_24"),
                              rtPNG, false);
  const int cancel = AddIcon(QStringLiteral("BTN_SAIR_24"), rtPNG, false);
  if (BtnConfirmar) BtnConfirmar->setIcon(ImgLst[confirm]);
  BtnCancelar->setIcon(ImgLst[cancel]);
  FButtonsBar = LoadDecoration("BMP_BUTTONS_BAR").transformed(QTransform::fromScale(-1, 1));
  FEndEfect = LoadDecoration("BMP_EFECT_BAR_END").transformed(QTransform::fromScale(-1, 1));
  FEfectBar = LoadDecoration("BMP_EFECT_BAR_R");
  FBlueBar = LoadDecoration("BMP_BLUE_BAR");
  // The row.
  if (FOperation == 1) {
    if (!FMainDataSet->Active()) FMainDataSet->Open();
    FMainDataSet->Append();
  } else if (FOperation == 2) {
    FMainDataSet->Edit();
  } else {
    for (QWidget* p : FPages) p->setEnabled(false);
  }
  TFrmBase::FormCreate();
  ReposBars();
  SetSize(height(), width(), false);
  return true;
}

QSize TFrmCad_Master::ContentsSize() const {
  QSize pages;
  for (QWidget* p : FPages) {
    p->ensurePolished();
    // A page laid out by hand needs the room its controls take; a page with a layout, its hint.
    if (p->layout()) pages = pages.expandedTo(p->sizeHint().expandedTo(p->minimumSizeHint()));
    else {
      // (childrenRect counts only children on screen: a page not shown yet has none)
      QRect used;
      for (QWidget* c : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isHidden() && !c->isWindow()) used |= c->geometry();
      pages = pages.expandedTo(QSize(used.right() + 12, used.bottom() + 12));
    }
  }
  const int top = 26 + 25;  // the tab bar's place (ReposBars)
  const int bars = 8 + BtnTabSet->sizeHint().width() + 20 + TBButtons->sizeHint().width();
  return TFrmBase::ContentsSize().expandedTo(QSize(std::max(pages.width(), bars), pages.height() + top));
}

void TFrmCad_Master::ReposBars() {
  TBButtons->adjustSize();
  TBButtons->setGeometry(width() - TBButtons->sizeHint().width(), BarTop, TBButtons->sizeHint().width(), BarHeight);
  BtnTabSet->setGeometry(8, 26, qMax(100, TBButtons->x() - 20), 25);
  const int top = BtnTabSet->y() + BtnTabSet->height();
  PageControl->setGeometry(0, top, width(), height() - top);
  PageControl->lower();
}

void TFrmCad_Master::resizeEvent(QResizeEvent* e) {
  TFrmBase::resizeEvent(e);
  ReposBars();
}

void TFrmCad_Master::paintEvent(QPaintEvent* e) {
  TFrmBase::paintEvent(e);
  QPainter p(this);
  p.fillRect(QRect(0, 0, width(), 5), vx::ColorFromTColor(15921649));
  const int right = TBButtons->x();
  const QRect blue(0, BarTop - 1, right, 22);
  if (!FBlueBar.isNull()) p.drawPixmap(blue, FBlueBar);
  else p.fillRect(blue, QColor(0x2f, 0x5f, 0x96));
  if (!FEndEfect.isNull()) p.drawPixmap(QRect(0, BarTop - 1, 24, 22), FEndEfect);
  if (!FEfectBar.isNull()) p.drawPixmap(QRect(right - 24, BarTop - 1, 24, 22), FEfectBar);
  const QRect under(right, BarTop + BarHeight, width() - right, 6);
  if (!FButtonsBar.isNull()) p.drawPixmap(under, FButtonsBar);
  p.setPen(QColor(0xC4, 0xC0, 0xBD));
  const int line = BtnTabSet->y() + BtnTabSet->height() - 1;
  p.drawLine(0, line, width(), line);
}

void TFrmCad_Master::FloatFieldValidate(int field) {
  if (FRounding || field < 0 || field >= FMainDataSet->FieldCount()) return;
  const vx::TFieldInfo f = FMainDataSet->Field(field);
  if (f.Kind() != TFieldKind::Float) return;
  const QVariant v = FMainDataSet->Value(field);
  if (v.isNull()) return;
  const vx::TDisplayFormats formats = DisplayFormats();
  FRounding = true;
  try {
    const int decimals = f.Money() == pk::data::MoneyKind::Amount ? formats.AmountDecSize : formats.ValueDecSize;
    FMainDataSet->SetValue(field, Funcoes::ArredondaDouble(v.toDouble(), decimals));
  } catch (...) {
    FRounding = false;
    throw;
  }
  FRounding = false;
}

void TFrmCad_Master::CriticaBranco() {
  const QString required = QStringLiteral("Entre com um valor para o campo \"%1\" antes de prosseguir.");
  auto fail = [this](QWidget* control, const QString& message) {
    MessageBox(this, message, QStringLiteral("Aviso"), TMsgIcon::Warning);
    for (int i = 0; i < FPages.size(); ++i)
      if (FPages[i]->isAncestorOf(control)) {
        const int tab = FPages[i]->property("Tag").toInt();
        if (tab >= 0 && tab < BtnTabSet->count()) BtnTabSet->setCurrentIndex(tab);
        PageControl->setCurrentWidget(FPages[i]);
      }
    if (control->isEnabled() && control->focusPolicy() != Qt::NoFocus) control->setFocus();
    throw EAbort();
  };
  for (QWidget* w : findChildren<QWidget*>()) {
    auto* link = dynamic_cast<vx::TFieldLink*>(w);
    if (!link || !link->DataSet()) continue;
    vx::TDataSetIntf* ds = link->DataSet();
    const int fi = link->FieldIndex();
    if (fi < 0) continue;
    const vx::TFieldInfo f = ds->Field(fi);
    const bool readOnly = f.ReadOnly() || link->ReadOnlyLink();
    if (auto* edit = qobject_cast<vx::TDBEdit*>(w)) {
      const bool textual = f.Kind() == TFieldKind::String || f.IsDate();
      if (f.Required() && !readOnly && textual && edit->text().trimmed().isEmpty()) fail(w, required.arg(f.Label()));
      if (f.Required() && !readOnly && f.IsNumeric() && !(ds->Value(fi).toDouble() > 0)) fail(w, required.arg(f.Label()));
      const int cpf = ds->FindField(QStringLiteral("NR_CPF"));
      if (cpf >= 0 && (f.FieldName() == QLatin1String("NR_INS_EST") || f.FieldName() == QLatin1String("NR_IDE"))) {
        const QString ie = edit->text().trimmed();
        const int est = ds->FindField(QStringLiteral("NM_EST"));
        if (!ie.isEmpty() && ie != QLatin1String("ISENTO") && ds->AsString(cpf).trimmed().size() == 14 &&
            !Funcoes::InscEstadual(ie.toStdString(), est >= 0 ? ds->AsString(est).toStdString() : std::string()))
          fail(w, QStringLiteral("Inscrição Estadual inválida! Entre com uma Inscrição Estadual válido antes de prosseguir."));
      }
      if (f.FieldName() == QLatin1String("NR_CPF") && !edit->text().trimmed().isEmpty()) {
        const std::string doc = ds->AsString(fi).trimmed().toStdString();
        if (doc.size() == 11) {
          if (!Funcoes::CPF(doc)) fail(w, QStringLiteral("Número de CPF inválido! Entre com um CPF válido antes de prosseguir."));
        } else if (doc.size() == 14) {
          if (!Funcoes::CNPJ(doc)) fail(w, QStringLiteral("Número de CNPJ inválido! Entre com um CNPJ válido antes de prosseguir."));
        } else {
          fail(w, QStringLiteral("Número de CPF ou CNPJ inválido! Entre com um CNPJ válido antes de prosseguir."));
        }
      }
    } else if (qobject_cast<vx::TVXDBLookupComboTree*>(w)) {
      if (f.Required() && link->Text().isEmpty()) fail(w, required.arg(f.Label()));
    } else if (qobject_cast<vx::TDBComboBox*>(w)) {
      if (f.Required() && ds->AsString(fi).isEmpty()) fail(w, required.arg(f.Label()));
    }
  }
}

void TFrmCad_Master::BtnConfirmarClick() {
  try {
    Confirmar();
  } catch (const vx::RecordChangedError& e) {
    RecordChanged(e.message(), e.Removed());
  } catch (const pk::data::RecordChangedError& e) {
    RecordChanged(QString::fromUtf8(e.what()), e.removed());
  }
}

void TFrmCad_Master::RecordChanged(const QString& message, bool removed) {
  if (removed) {
    MessageBox(this, message, QStringLiteral("Aviso"), TMsgIcon::Warning);
    return;
  }
  if (Confirm(this, message + QStringLiteral("\n\nDeseja recarregar o registro? O que foi alterado nesta janela será "
                                             "descartado.")))
    ReloadRecord();
}

void TFrmCad_Master::ReloadRecord() {
  vx::TDataSetIntf* ds = FMainDataSet;
  ds->Cancel();
  QStringList keys;
  QVariantList values;
  for (int i = 0; i < ds->FieldCount(); ++i)
    if (ds->Field(i).InKey()) {
      keys << ds->Field(i).FieldName();
      values << ds->Value(i);
    }
  const int at = ds->RecNo();
  ds->Close();
  ds->Open();
  if (keys.isEmpty()) ds->SetRecNo(at);
  else if (!ds->Locate(keys, values, false, false)) {
    MessageBox(this, QStringLiteral("O registro foi excluído por outro usuário."), QStringLiteral("Aviso"), TMsgIcon::Warning);
    return;
  }
  if (FOperation == 2) ds->Edit();
}

void TFrmCad_Master::Confirmar() {
  if (FOperation == 3) {
    if (OnDelete) {
      OnDelete(FMainDataSet, 3);
      FClose = true;
      close();
      return;
    }
    if (!Confirm(this, QStringLiteral("Tem certeza que deseja excluir esse registro?"))) return;
    const int del = FMainDataSet->FindField(QStringLiteral("TF_DEL"));
    if (del >= 0) {
      FMainDataSet->Edit();
      FMainDataSet->SetValue(del, QStringLiteral("S"));
      FMainDataSet->Post();
    } else {
      FMainDataSet->Delete();
    }
    FClose = true;
    close();
    return;
  }
  if (FOperation == 1 || FOperation == 2) {
    // Pending text of the focused control reaches its field.
    if (QWidget* focus = FocusedControl())
      if (auto* link = dynamic_cast<vx::TFieldLink*>(focus)) {
        try {
          link->UpdateRecord();
        } catch (const std::exception&) {
        }
      }
    CriticaBranco();
    if (OnValidate) OnValidate(FMainDataSet, FOperation);
    if (FOperation == 1 && FConfirmToPost && !Confirm(this, QStringLiteral("Confirma os dados?"))) return;
    if (OnConfirm) OnConfirm(FMainDataSet, FOperation);
    const int del = FMainDataSet->FindField(QStringLiteral("TF_DEL"));
    if (del >= 0 && FMainDataSet->AsString(del) == QLatin1String("S")) FMainDataSet->SetValue(del, QStringLiteral("N"));
    FMainDataSet->Post();
    // The key the row was stored under (a code given while posting included).
    const QVariant first = FMainDataSet->FieldCount() > 0 ? FMainDataSet->Value(0) : QVariant();
    FLastID = 0;
    if (FMainDataSet->FieldCount() > 0 && FMainDataSet->Field(0).IsNumeric() && first.toLongLong() > 0)
      FLastID = first.toInt();
    FClose = true;
    close();
    return;
  }
  FClose = true;
  close();
}

bool TFrmCad_Master::HasUnsavedChanges() {
  if ((FOperation != 1 && FOperation != 2) || FClose || !FMainDataSet) return false;
  // Text typed and not handed over yet (a value refused among it) is a change too; nothing is handed
  // over to find out.
  return FMainDataSet->Modified() || vx::HoldsTyped(this);
}

QString TFrmCad_Master::PendingEdit() { return HasUnsavedChanges() ? windowTitle() : QString(); }

void TFrmCad_Master::closeEvent(QCloseEvent* e) {
  // An ending application asks nothing: the edit is cancelled as the window closes.
  if (!vx::ApplicationTerminating() && HasUnsavedChanges() &&
      !Confirm(this, QStringLiteral("Você tem certeza que deseja cancelar?"))) {
    e->ignore();
    return;
  }
  TFrmBase::closeEvent(e);
}

void TFrmCad_Master::FormClose() {
  TFrmBase::FormClose();
  if (!FMainDataSet) return;
  if (!FClose) FMainDataSet->Cancel();
  TFrmViz_Master* owner = OwnerList();
  vx::TDataSetIntf* list = owner ? owner->MainDS() : nullptr;
  try {
    if (list == FMainDataSet) {
      const bool hasDel = FMainDataSet->FindField(QStringLiteral("TF_DEL")) >= 0;
      if (FClose && ((FOperation == 1 && FLastID == 0) || (FOperation == 3 && hasDel))) {
        const int at = FMainDataSet->RecNo();
        FMainDataSet->Close();
        FMainDataSet->Open();
        FMainDataSet->SetRecNo(at);
      }
      if (owner) owner->GetRecordCount();
      return;
    }
    if (FClose && FOperation == 1) {
      if (owner && owner->VisType() == vtList) {
        list->Close();
        list->Open();
        list->Last();
      } else if (owner) {
        owner->ShowSavedRecord(FLastID > 0 ? FMainDataSet->Field(0).FieldName() : QString(), FLastID);
      } else {
        FMainDataSet->Close();
        FMainDataSet->Open();
        FMainDataSet->Last();
      }
    } else if (FClose && FOperation == 3) {
      if (owner) {
        list->Close();
        list->Open();
      } else {
        FMainDataSet->Close();
        FMainDataSet->Open();
      }
    }
    if (owner && list && list->Active() && FClose && (FOperation == 2)) {
      const int at = list->RecNo();
      list->Close();
      list->Open();
      list->SetRecNo(at);
    }
    if (owner) owner->GetRecordCount();
  } catch (const std::exception& e) {
    MessageBox(this, QString::fromUtf8(e.what()), QStringLiteral("Erro"), TMsgIcon::Error);
  }
}

bool TFrmCad_Master::FormKeyDown(QKeyEvent* e) {
  QWidget* focus = QApplication::focusWidget();
  switch (e->key()) {
    case Qt::Key_F12:
      if (BtnConfirmar) RunCommand([this] { BtnConfirmarClick(); });
      return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      // Another page waits for a value refused on this one.
      if (!vx::TakeFocusedTyped(this)) return true;
      const int n = BtnTabSet->count();
      if (n > 0) {
        const int step = e->key() == Qt::Key_PageUp ? n - 1 : 1;
        BtnTabSet->setCurrentIndex((BtnTabSet->currentIndex() + step) % n);
      }
      return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
      return ArrowMovesFocus(e->key());
    case Qt::Key_Escape:
      if (auto* cb = qobject_cast<QComboBox*>(focus); cb && cb->view()->isVisible()) return false;
      if (GridTakesEscape(focus)) return false;
      BtnCancelarClick();
      return true;
    default:
      return false;
  }
}

bool TFrmCad_Master::FormKeyPress(QKeyEvent* e) {
  if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
  QWidget* focus = QApplication::focusWidget();
  if (focus && FocusKeepsKeys(focus)) return false;
  MoveFocus(true);
  return true;
}

}  // namespace shared
