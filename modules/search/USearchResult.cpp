#include "USearchResult.h"

#include "pk/data/dataset.h"
#include "vx/PkDataSet.h"
#include "vx/VXDBGrid.h"
#include "vx/messages.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

namespace searchwin {

namespace {

constexpr int kBarTop = 4;

enum Column { cTexto, cCampo, cValor, cTipo, cModulo, cIsGroup, cModuleName, cKeyFields, cKeyValues };

std::vector<pk::data::Field> tableFields() {
  struct F {
    const char* name;
    QMetaType::Type type;
    int size;
  } list[] = {{"Texto", QMetaType::QString, 200},     {"Campo", QMetaType::QString, 50},
              {"Valor", QMetaType::QString, 100},     {"Tipo", QMetaType::QString, 20},
              {"Módulo", QMetaType::QString, 50},     {"IsGroup", QMetaType::Bool, 0},
              {"ModuleName", QMetaType::QString, 50}, {"KeyFields", QMetaType::QString, 255},
              {"KeyValues", QMetaType::QString, 255}};
  std::vector<pk::data::Field> out;
  for (const F& f : list) {
    pk::data::Field field;
    field.name = QString::fromUtf8(f.name);
    field.label = field.name;
    field.type = f.type;
    field.size = f.size;
    out.push_back(field);
  }
  return out;
}

}  // namespace

QString TypeName(vx::TResultType type) {
  switch (type) {
    case vx::rtModule: return QStringLiteral("Módulo");
    case vx::rtReport: return QStringLiteral("Relatório");
    case vx::rtRecord: return QStringLiteral("Registro");
    default: return QStringLiteral("Sem Tipo");
  }
}

std::vector<TResultRow> CopyResults(vx::TModuleInterface* registry) {
  std::vector<TResultRow> rows;
  const vx::TSearchResultGroup* previous = nullptr;
  for (int i = 0; i < registry->CountSearchResults(); ++i) {
    const vx::TSearchResult* r = registry->SearchResult(i);
    if (r->Group != previous && r->Group) {
      TResultRow g;
      g.IsGroup = true;
      g.Texto = r->Group->ModuleInstance
                    ? r->Group->ModuleInstance->Description() + QStringLiteral(" (%1)").arg(r->Group->Count)
                    : QStringLiteral("Módulo (%1)").arg(r->Group->Count);
      rows.push_back(g);
    }
    previous = r->Group;
    TResultRow row;
    row.Texto = QStringLiteral("   ") + r->TextFound;
    row.Campo = r->FieldName;
    row.Valor = r->FieldValue;
    row.Tipo = TypeName(r->ResultType);
    row.Modulo = r->ModuleInstance ? r->ModuleInstance->Description() : QString();
    row.ModuleName = r->ModuleInstance ? r->ModuleInstance->ModuleName() : QString();
    row.KeyFields = r->GetKeyFields();
    row.KeyValues = r->GetKeyValues();
    rows.push_back(row);
  }
  return rows;
}

TFrmSearchResult::TFrmSearchResult(QWidget* owner, vx::TModuleInstance* module, const vx::TModuleInfo& info)
    : shared::TFrmBase(owner, module, info, true, true, QString()) {
  setWindowTitle(QStringLiteral("Resultado da Pesquisa"));
  SetWhiteLook();
  setMinimumSize(600, 400);
  resize(714, 287);
  ImgIcon = new QLabel(this);
  ImgIcon->setGeometry(8, 8, 32, 32);
  LbCaption = new QLabel(this);
  LbCaption->setObjectName(QStringLiteral("LbCaption"));
  LbCaption->setTextFormat(Qt::PlainText);
  LbCaption->setStyleSheet(QStringLiteral("color: white; font: bold 11pt 'Verdana';"));
  TBButtons = NewButtonBar(QStringLiteral("QToolBar { background: transparent; border: none; }"
                                          " QToolButton { width: 54px; padding: 2px; }"));
  TBButtons->setObjectName(QStringLiteral("TBButtons"));
  ToolButton4 = AddBarButton(TBButtons, QStringLiteral("  &Fechar "));
  ToolButton4->setObjectName(QStringLiteral("ToolButton4"));
  connect(ToolButton4, &QToolButton::clicked, this, [this] { close(); });

  DBGrd = new vx::TVXDBGrid(this);
  DBGrd->setObjectName(QStringLiteral("DBGrd"));
  DBGrd->SetReadOnly(true);
  DBGrd->SetOptions(DBGrd->Options() | vx::dgRowSelect);
  DBGrd->SetRowsHeight(24);
  DBGrd->SetHighlightColor(QColor(51, 148, 255));
  DBGrd->SetHighlightTextColor(Qt::white);
  QFont titles(QStringLiteral("Verdana"));
  const struct {
    const char* field;
    const char* title;
    int width;
  } columns[] = {{"Texto", "Texto Encontrado", 400}, {"Campo", "Campo", 200}, {"Valor", "Valor", 300},
                 {"Tipo", "Tipo", 150},             {"Módulo", "Módulo", 150}};
  for (const auto& c : columns) {
    vx::TColumn& col = DBGrd->AddColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.title), c.width);
    col.TitleFont = titles;
  }
  DBGrd->ColumnsChanged();
  DBGrd->OnGetTextColor = [this](vx::TVXDBGrid* grid, const vx::TColumn&, bool, QColor& brush, QFont& font,
                                 QColor& fontColor, bool& showSelection) {
    if (!FTable) return;
    const int row = DBGrd->PaintingRow();
    if (!FTable->valueAt(row, cIsGroup).toBool()) return;
    // Group rows are titles: never drawn as selected.
    showSelection = false;
    brush = grid->Color();
    fontColor = QColor(0, 64, 128);
    font.setPointSize(10);
  };
  DBGrd->OnDblClick = [this] { RunCommand([this] { ExecuteResult(); }); };
  DBGrd->OnKeyPress = [this](QKeyEvent* e, bool& handled) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      handled = true;
      RunCommand([this] { ExecuteResult(); });
    }
  };

  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setStyleSheet(QStringLiteral("QFrame#Panel2 { background: white; border: 1px solid silver; }"));
  auto* loading = new QLabel(QStringLiteral("Carregando resultados..."), Panel2);
  loading->setGeometry(40, 10, 220, 20);
  Panel2->resize(270, 40);
  Panel2->hide();
}

TFrmSearchResult::~TFrmSearchResult() {
  JoinFill();
  if (DBGrd) DBGrd->SetDataSet(nullptr);
}

bool TFrmSearchResult::FormCreate() {
  return CreateOrRelease([this] {
    if (!TFrmBase::FormCreate()) throw shared::EAbort();
    FButtonsBar = LoadDecoration("BMP_BUTTONS_BAR");
    FEfectBar = LoadDecoration("BMP_EFECT_BAR");
    FBlueBar = LoadDecoration("BMP_BLUE_BAR");
    FEndEfect = LoadDecoration("BMP_EFECT_BAR_END");
    // The bands are drawn mirrored when they carry their own transparency.
    for (QPixmap* p : {&FButtonsBar, &FEfectBar, &FEndEfect})
      if (!p->isNull() && p->hasAlphaChannel()) *p = p->transformed(QTransform::fromScale(-1, 1));
    ImgLst.clear();
    try {
      ToolButton4->setIcon(ImgLst.value(AddIcon(QStringLiteral("BTN_SAIR_24"), shared::rtPNG, false)));
    } catch (const std::exception&) {
    }
    ImgIcon->setPixmap(GetIcon().pixmap(32, 32));
    LayoutControls();
  });
}

void TFrmSearchResult::LayoutControls() {
  const int barHeight = std::max(46, (FEfectBar.isNull() ? 50 : FEfectBar.height()) -
                                         (FButtonsBar.isNull() ? 0 : FButtonsBar.height()) - 1);
  TBButtons->adjustSize();
  const int w = TBButtons->sizeHint().width();
  TBButtons->setGeometry(width() - w, kBarTop, w, barHeight);
  const int blue = FBlueBar.isNull() ? 44 : FBlueBar.height();
  ImgIcon->move(8, kBarTop + (blue - 32) / 2);
  LbCaption->setGeometry(48, kBarTop + (blue - 20) / 2, std::max(0, width() - w - 56), 20);
  const int top = kBarTop + barHeight + (FButtonsBar.isNull() ? 6 : FButtonsBar.height());
  DBGrd->setGeometry(0, top, width(), height() - top);
  Panel2->move((width() - Panel2->width()) / 2, top + 40);
}

void TFrmSearchResult::resizeEvent(QResizeEvent* e) {
  TFrmBase::resizeEvent(e);
  LayoutControls();
  update();
}

void TFrmSearchResult::paintEvent(QPaintEvent* e) {
  TFrmBase::paintEvent(e);
  QPainter p(this);
  const int l = TBButtons->x();
  p.fillRect(QRect(0, 0, width(), kBarTop + 1), QColor(241, 241, 242));
  const int top = TBButtons->y() - 1;
  const int h = FBlueBar.isNull() ? 44 : FBlueBar.height();
  if (!FEndEfect.isNull()) p.drawPixmap(0, top, FEndEfect);
  const int efect = FEfectBar.isNull() ? 0 : FEfectBar.width();
  const QRect blue(FEndEfect.isNull() ? 0 : FEndEfect.width(), top, std::max(0, l - efect), h);
  if (!FBlueBar.isNull()) p.drawPixmap(blue, FBlueBar);
  else p.fillRect(QRect(0, top, l, h), QColor(0x2f, 0x5f, 0x96));
  if (!FEfectBar.isNull()) p.drawPixmap(l - efect, top, FEfectBar);
  if (!FButtonsBar.isNull())
    p.drawPixmap(QRect(l, TBButtons->y() + TBButtons->height(), TBButtons->width(), FButtonsBar.height()), FButtonsBar);
}

void TFrmSearchResult::JoinFill() {
  if (FFillThread.joinable()) FFillThread.join();
}

void TFrmSearchResult::CreateResults() {
  Panel2->show();
  Panel2->raise();
  repaint();
  JoinFill();
  DBGrd->SetDataSet(nullptr);
  DSResults.reset();
  FTable.reset();
  vx::TModuleInterface* reg = Module->ModuleInterface();
  LbCaption->setText(QStringLiteral("%1 resultados para \"%2\".").arg(reg->CountSearchResults()).arg(reg->SearchTerms()));
  // The rows are copied here, in the main thread; the worker only builds the table from them.
  auto rows = std::make_shared<std::vector<TResultRow>>(CopyResults(reg));
  FFilling = std::make_unique<pk::data::DataSet>();
  FFilling->createTable(tableFields());
  pk::data::DataSet* table = FFilling.get();
  FFillThread = std::thread([this, table, rows] {
    for (const TResultRow& r : *rows) {
      table->append();
      table->setValue(cTexto, r.Texto);
      table->setValue(cIsGroup, r.IsGroup);
      if (!r.IsGroup) {
        table->setValue(cCampo, r.Campo);
        table->setValue(cValor, r.Valor);
        table->setValue(cTipo, r.Tipo);
        table->setValue(cModulo, r.Modulo);
        table->setValue(cModuleName, r.ModuleName);
        table->setValue(cKeyFields, r.KeyFields);
        table->setValue(cKeyValues, r.KeyValues);
      }
      table->post();
    }
    if (table->fetchedCount() > 0) table->first();
    vx::PostMessage(this, vx::WM_SEARCH_ATTACH);
  });
}

void TFrmSearchResult::HideImg() {
  JoinFill();
  if (!FFilling) return;
  FTable = std::move(FFilling);
  DSResults = std::make_unique<vx::TPkDataSet>(FTable.get());
  DBGrd->SetDataSet(DSResults.get());
  Panel2->hide();
}

void TFrmSearchResult::ExecuteResult() {
  if (!FTable || !DSResults || FTable->fetchedCount() == 0) return;
  const int row = DSResults->RecNo() - 1;
  if (row < 0 || FTable->valueAt(row, cIsGroup).toBool()) return;
  const QString tipo = FTable->valueAt(row, cTipo).toString();
  vx::TModuleInstance* m = Module->ModuleInterface()->ModuleByName(FTable->valueAt(row, cModuleName).toString());
  if (!m) return;
  if (tipo == u"Módulo") {
    m->Execute(QString(), QString());
  } else if (tipo == u"Registro") {
    m->Execute(FTable->valueAt(row, cKeyFields).toString(), FTable->valueAt(row, cKeyValues).toString());
    vx::PostMessage(m->deskframe(), vx::WM_SEARCHRESULT);
  }
}

bool TFrmSearchResult::event(QEvent* e) {
  if (vx::asMessage(e, vx::WM_FORMNOTIFY)) {
    CreateResults();
    return true;
  }
  if (vx::asMessage(e, vx::WM_SEARCH_ATTACH)) {
    HideImg();
    return true;
  }
  return TFrmBase::event(e);
}

bool TFrmSearchResult::FormKeyPress(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && DBGrd->hasFocus()) {
    RunCommand([this] { ExecuteResult(); });
    return true;
  }
  return TFrmBase::FormKeyPress(e);
}

}  // namespace searchwin
