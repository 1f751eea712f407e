// The search bar of the main window: the box at the left of the window bar and the result panel
// that opens above it.
#include "UPrincipal.h"
#include "SearchBudget.h"

#include "shared/UFrmBase.h"
#include "vx/messages.h"
#include "vx/resources.h"

#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolBar>

namespace deskframe {

namespace {

const QString kIdleText = QStringLiteral("Pesquisa (Ctrl+F)");
constexpr int kRowHeight = 36;
constexpr int kHeaderHeight = 22;
constexpr int kBottomHeight = 36;

QLabel* plainLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);  // "&" is shown as it is
  return l;
}

void setRowLook(QWidget* row, bool selected) {
  row->setStyleSheet(selected ? QStringLiteral("QFrame { background: rgb(0, 128, 192); } QLabel { color: white; }")
                              : QStringLiteral("QFrame { background: white; } QLabel#Lb1 { color: black; } "
                                               "QLabel#Lb2 { color: rgb(128, 128, 128); }"));
}

}  // namespace

void TFrmPrincipal::BuildSearchBar() {
  PnSearchBar = new QWidget(TBJanelas);
  PnSearchBar->setObjectName(QStringLiteral("PnSearchBar"));
  PnSearchBar->setAutoFillBackground(true);
  PnSearchBar->setStyleSheet(QStringLiteral("QWidget#PnSearchBar { background: silver; }"));
  PnSearchBar->setFixedWidth(170);
  auto* layout = new QHBoxLayout(PnSearchBar);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(1);
  EdtPesquisa = new QLineEdit(PnSearchBar);
  EdtPesquisa->setObjectName(QStringLiteral("EdtPesquisa"));
  EdtPesquisa->setFrame(false);
  auto* picture = new QLabel(PnSearchBar);
  picture->setFixedSize(22, 22);
  picture->setPixmap(
      vx::resources::LoadIcon(FRegistry->HImgDLL, QStringLiteral("BTN_BUSCAR"), 22).pixmap(22, 22));
  layout->addWidget(EdtPesquisa, 1);
  layout->addWidget(picture);
  TBJanelas->addWidget(PnSearchBar);
  // The user widens the box (170 to 350 pixels) with the handle beside it.
  auto* splitter = new QWidget(TBJanelas);
  splitter->setObjectName(QStringLiteral("SplSearchBar"));
  splitter->setFixedWidth(5);
  splitter->setCursor(Qt::SizeHorCursor);
  splitter->installEventFilter(this);
  TBJanelas->addWidget(splitter);

  EdtPesquisa->installEventFilter(this);
  connect(EdtPesquisa, &QLineEdit::textChanged, this, [this] { EdtPesquisaChange(); });

  PnPesquisa = new QFrame(this);
  PnPesquisa->setObjectName(QStringLiteral("PnPesquisa"));
  PnPesquisa->setFrameShape(QFrame::Box);
  PnPesquisa->setStyleSheet(QStringLiteral("QFrame#PnPesquisa { background: white; border: 1px solid gray; }"));
  PnPesquisa->resize(400, kBottomHeight + 2);
  PnPesquisa->hide();
  PnPesquisando = new QFrame(PnPesquisa);
  PnPesquisando->setObjectName(QStringLiteral("PnPesquisando"));
  PnPesquisando->setProperty("Tag", -1);
  PnPesquisando->setAutoFillBackground(true);
  PnPesquisando->installEventFilter(this);
  ImgPesq = new QLabel(PnPesquisando);
  ImgPesq->setObjectName(QStringLiteral("ImgPesq"));
  ImgPesq->setGeometry(4, 6, 24, 24);
  ImgPesq->setPixmap(vx::resources::LoadIcon(FRegistry->HImgDLL, QStringLiteral("BTN_BUSCAR"), 24).pixmap(24, 24));
  ImgPesq->setProperty("Tag", 0);
  ImgPesq->installEventFilter(this);
  LbPesq = plainLabel(PnPesquisando, "LbPesq");
  LbPesq->setText(QStringLiteral("Pesquisando..."));
  LbPesq->setGeometry(38, 10, 350, 18);
  LbPesq->installEventFilter(this);
  setRowLook(PnPesquisando, false);

  for (QTimer* t : {&TmPesquisa, &TmResults, &TmClearSearch}) t->setSingleShot(true);
  TmPesquisa.setInterval(200);
  TmResults.setInterval(100);
  TmClearSearch.setInterval(1000);
  connect(&TmPesquisa, &QTimer::timeout, this, [this] { TmPesquisaTimer(); });
  connect(&TmResults, &QTimer::timeout, this, [this] { TmResultsTimer(); });
  connect(&TmClearSearch, &QTimer::timeout, this, [this] { TmClearSearchTimer(); });
  SetIdleLook();
}

int TFrmPrincipal::GetMaxResults() const { return height() <= 650 ? 8 : 12; }
int TFrmPrincipal::GetMaxGroups() const { return height() < 650 ? 2 : 3; }

// ---- the box

void TFrmPrincipal::SetIdleLook() {
  FIdle = true;
  const QSignalBlocker block(EdtPesquisa);
  EdtPesquisa->setText(kIdleText);
  EdtPesquisa->setStyleSheet(QStringLiteral("QLineEdit { color: rgb(90, 90, 90); font-style: italic; }"));
}

void TFrmPrincipal::EdtPesquisaEnter() {
  if (!FIdle) return;
  FIdle = false;
  const QSignalBlocker block(EdtPesquisa);
  EdtPesquisa->clear();
  EdtPesquisa->setStyleSheet(QStringLiteral("QLineEdit { color: black; font-style: normal; }"));
}

void TFrmPrincipal::EdtPesquisaExit() {
  TmPesquisa.stop();
  {
    const QSignalBlocker block(EdtPesquisa);
    EdtPesquisa->clear();
  }
  PnPesquisa->hide();
  SetIdleLook();
  vx::PostMessage(this, vx::WM_CLEARSELECTION);
}

void TFrmPrincipal::EdtPesquisaChange() {
  TmPesquisa.stop();
  if (EdtPesquisa->text().trimmed().isEmpty() && EdtPesquisa->hasFocus()) {
    PnPesquisa->hide();
    return;
  }
  if (!FIdle) TmPesquisa.start();
}

void TFrmPrincipal::TmPesquisaTimer() {
  TmPesquisa.stop();
  FRegistry->Search(EdtPesquisa->text());
}

bool TFrmPrincipal::EdtPesquisaKeyDown(int key) {
  const int rows = int(FListResults.size());
  switch (key) {
    case Qt::Key_Up:
      if (FSelectedResult == -1 && rows > 0) SelectResult(FListResults.last()->property("Tag").toInt());
      else if (FSelectedResult > 0) SelectResult(FListResults[FSelectedResult - 1]->property("Tag").toInt());
      return true;
    case Qt::Key_Down:
      if (FSelectedResult != -1 && FSelectedResult + 1 < rows)
        SelectResult(FListResults[FSelectedResult + 1]->property("Tag").toInt());
      else if (FLinkLine)
        SelectResult(-1);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: ExecuteSelectedResult(); return true;
    case Qt::Key_Escape: PnUser->setFocus(); return true;
    default: return false;
  }
}

// ---- registry events

void TFrmPrincipal::StartSearch(int searchId) {
  FSearchID = searchId;
  FSelectedResult = -2;
  if (FListResults.isEmpty()) ClearResults();
  FGroupsListed = 0;
  FSearchCount = 0;
  FSearchRunning = true;
  FLinkLine = false;
  ImgPesq->show();
  ImgPesq->setProperty("Tag", 0);
  LbPesq->setText(QStringLiteral("Pesquisando..."));
  LbPesq->move(38, LbPesq->y());
  setRowLook(PnPesquisando, false);
  PlaceResultPanel();
  PnPesquisa->show();
  PnPesquisa->raise();
  TmClearSearch.start();
}

void TFrmPrincipal::SearchFindResult(vx::TSearchResult* result) {
  const int limit = GetMaxResults();
  if (FGroupsListed == 3 && FSearchCount < limit) return;
  if (result->SearchID == FSearchID && FSearchCount >= limit &&
      FRegistry->CountSearchResultGroups() == FGroupsListed && FGroupsListed != 3)
    return;
  // Many results arriving together make one rendering.
  if (!TmResults.isActive()) TmResults.start();
}

void TFrmPrincipal::EndSearch(int searchId) {
  if (searchId != FSearchID) return;
  FSearchRunning = false;
  const int n = FRegistry->CountSearchResults();
  ImgPesq->hide();
  if (n > 0) {
    FLinkLine = n > GetMaxResults();
    ImgPesq->setProperty("Tag", FLinkLine ? 1 : 0);
    LbPesq->setText(FLinkLine ? QStringLiteral("Clique aqui para ver todos os %1 resultados.").arg(n)
                    : n == 1  ? QStringLiteral("Exibindo 1 resultado.")
                              : QStringLiteral("Exibindo todos os %1 resultados.").arg(n));
  } else {
    ClearResults();
    FLinkLine = false;
    ImgPesq->setProperty("Tag", 0);
    LbPesq->setText(QStringLiteral("Nenhum resultado foi encontrado."));
  }
  LbPesq->move(8, LbPesq->y());
  TmResultsTimer();
}

void TFrmPrincipal::SearchCleaned() {
  ClearResults();
  PnPesquisa->hide();
}

// ---- rendering

void TFrmPrincipal::FreeRows() {
  for (QWidget* w : FListResults + FListGroups) {
    w->hide();
    w->deleteLater();
  }
  FListResults.clear();
  FListGroups.clear();
}

void TFrmPrincipal::PlaceResultPanel() {
  const int h = int(FListResults.size()) * kRowHeight + int(FListGroups.size()) * kHeaderHeight + kBottomHeight + 2;
  PnPesquisa->resize(400, h);
  PnPesquisando->setGeometry(1, h - kBottomHeight - 1, 398, kBottomHeight);
  const QPoint barLeft = PnSearchBar->mapTo(this, QPoint(0, 0));
  PnPesquisa->move(barLeft.x(), TBJanelas->y() - h - 2);
}

QWidget* TFrmPrincipal::AddHeader(vx::TSearchResultGroup* group) {
  auto* header = new QFrame(PnPesquisa);
  header->setObjectName(QStringLiteral("PnGroup"));
  header->setStyleSheet(QStringLiteral("QFrame { background: white; }"));
  header->setGeometry(1, 1 + int(FListResults.size()) * kRowHeight + int(FListGroups.size()) * kHeaderHeight, 398,
                      kHeaderHeight);
  QLabel* l = plainLabel(header, "LbGroup");
  l->setStyleSheet(QStringLiteral("color: rgb(0, 64, 128); font-size: 10pt;"));
  l->move(4, 3);
  l->setText(group->ModuleInstance
                 ? group->ModuleInstance->ShortDescription() + QStringLiteral(" (%1)").arg(group->Count)
                 : QStringLiteral("Módulos (%1)").arg(group->Count));
  l->adjustSize();
  header->show();
  FListGroups << header;
  return header;
}

QWidget* TFrmPrincipal::AddRow(vx::TSearchResult* result) {
  auto* row = new QFrame(PnPesquisa);
  row->setObjectName(QStringLiteral("PnSearch%1").arg(result->Id));
  row->setProperty("Tag", result->Id);
  row->setGeometry(1, 1 + int(FListResults.size()) * kRowHeight + int(FListGroups.size()) * kHeaderHeight, 398,
                   kRowHeight);
  row->setCursor(Qt::PointingHandCursor);
  row->setMouseTracking(true);
  row->installEventFilter(this);
  auto* img = new QLabel(row);
  img->setObjectName(QStringLiteral("Img"));
  img->setGeometry(2, 2, 32, 32);
  img->setProperty("Tag", result->Id);
  const int icon = result->ModuleInstance && result->ModuleInstance->IconID() >= 0 ? result->ModuleInstance->IconID() : 1;
  img->setPixmap(Imgs32.value(icon).pixmap(32, 32));
  img->installEventFilter(this);
  QLabel* lb1 = plainLabel(row, "Lb1");
  lb1->setGeometry(41, 3, 350, 16);
  lb1->setText(result->TextFound);
  QLabel* lb2 = plainLabel(row, "Lb2");
  lb2->setGeometry(41, 18, 350, 16);
  lb2->setText(result->ResultType == vx::rtModule ? QStringLiteral("Tipo: Módulo")
                                                  : result->FieldName + QStringLiteral(": ") + result->FieldValue);
  for (QLabel* l : {lb1, lb2}) l->installEventFilter(this);
  setRowLook(row, false);
  row->show();
  FListResults << row;
  return row;
}

void TFrmPrincipal::TmResultsTimer() {
  setUpdatesEnabled(false);
  TmResults.stop();
  TmClearSearch.stop();
  FSearchCount = 0;
  FreeRows();
  std::vector<int> counts;
  for (int i = 0; i < FRegistry->CountSearchResultGroups(); ++i) counts.push_back(FRegistry->SearchResultGroups(i)->Count);
  const std::vector<int> budgets = RowBudgets(counts, GetMaxGroups());
  FGroupsListed = std::min(int(counts.size()), GetMaxGroups());
  for (size_t i = 0; i < budgets.size(); ++i) FRegistry->SearchResultGroups(int(i))->Tag = budgets[i];
  const bool boxEmpty = FIdle || EdtPesquisa->text().isEmpty();
  vx::TSearchResultGroup* previous = nullptr;
  for (int i = 0; i < FRegistry->CountSearchResults(); ++i) {
    vx::TSearchResult* r = FRegistry->SearchResult(i);
    if (!r->Group || r->Group->Tag <= 0) continue;
    if (r->Group != previous) {
      AddHeader(r->Group);
      previous = r->Group;
    }
    --r->Group->Tag;
    if (r->SearchID == FSearchID && !boxEmpty) {
      ++FSearchCount;
      AddRow(r);
    }
    PlaceResultPanel();
  }
  PlaceResultPanel();
  if (FSearchCount > 0) SelectResult(-2);
  setUpdatesEnabled(true);
}

void TFrmPrincipal::TmClearSearchTimer() {
  if (FRegistry->CountSearchResults() < FListResults.size()) TmResultsTimer();
  else ClearResults();
}

void TFrmPrincipal::ClearResults() {
  setUpdatesEnabled(false);
  FSelectedResult = -2;
  FSearchCount = 0;
  FreeRows();
  PlaceResultPanel();
  ImgPesq->move(4, 6);
  setUpdatesEnabled(true);
}

// ---- selection and opening

void TFrmPrincipal::SelectResult(int tag) {
  FSelectedResultID = -1;
  FSelectedResult = -2;
  setRowLook(PnPesquisando, false);
  for (int i = 0; i < FListResults.size(); ++i) {
    QWidget* row = FListResults[i];
    const bool hit = row->property("Tag").toInt() == tag;
    setRowLook(row, hit);
    if (hit) {
      FSelectedResultID = tag;
      FSelectedResult = i;
    }
  }
  if (tag == -1) {
    FSelectedResult = -1;
    setRowLook(PnPesquisando, true);
  } else if (FSelectedResult == -2 && !FListResults.isEmpty()) {
    setRowLook(FListResults.first(), true);
    FSelectedResultID = FListResults.first()->property("Tag").toInt();
    FSelectedResult = 0;
  }
}

void TFrmPrincipal::ExecuteSelectedResult() {
  if (FSelectedResult == -1) {
    PnPesquisandoClick();
    return;
  }
  if (FSelectedResult < 0) return;
  const int id = FSelectedResultID;
  if (id < 0 || id >= FRegistry->CountSearchResults()) return;
  vx::TSearchResult* r = FRegistry->SearchResult(id);
  vx::TModuleInstance* module = r->ModuleInstance;
  const vx::TResultType type = r->ResultType;
  const QString keys = r->GetKeyFields(), values = r->GetKeyValues();
  PnUser->setFocus();
  try {
    if (module && type == vx::rtModule) {
      module->Execute(QString(), QString());
    } else if (module && type == vx::rtRecord) {
      module->Execute(keys, values);
      vx::PostMessage(module->deskframe(), vx::WM_SEARCHRESULT);
    }
  } catch (const std::exception& e) {
    shared::MessageBox(this, QString::fromUtf8(e.what()), QStringLiteral("Erro"), shared::TMsgIcon::Error);
  }
  FSelectedResult = -2;
}

void TFrmPrincipal::PnPesquisandoClick() {
  if (FSearchRunning || !FLinkLine || ImgPesq->isVisible()) return;
  PnUser->setFocus();
  FSelectedResult = -2;
  vx::TModuleInstance* search = FRegistry->ModuleByName(QStringLiteral("Search"));
  if (!search) return;
  try {
    search->Execute(QString(), QString());
    vx::PostMessage(search->deskframe(), vx::WM_FORMNOTIFY);
  } catch (const std::exception& e) {
    shared::MessageBox(this, QString::fromUtf8(e.what()), QStringLiteral("Erro"), shared::TMsgIcon::Error);
  }
}

// ---- events of the box, the rows and the bottom line

bool TFrmPrincipal::SearchEvent(QObject* watched, QEvent* e) {
  if (watched == EdtPesquisa) {
    switch (e->type()) {
      case QEvent::FocusIn: EdtPesquisaEnter(); break;
      case QEvent::MouseButtonPress: EdtPesquisaEnter(); break;
      case QEvent::FocusOut: {
        // Another application taking the focus is no leaving of the box.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) EdtPesquisaExit();
        break;
      }
      case QEvent::KeyPress: return EdtPesquisaKeyDown(static_cast<QKeyEvent*>(e)->key());
      default: break;
    }
    return false;
  }
  if (watched->objectName() == u"SplSearchBar") {
    auto* splitter = static_cast<QWidget*>(watched);
    if (e->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton)) {
      const int x = splitter->mapTo(PnSearchBar->parentWidget(), static_cast<QMouseEvent*>(e)->position().toPoint()).x();
      PnSearchBar->setFixedWidth(std::clamp(x - PnSearchBar->x(), 170, 350));
      return true;
    }
    return false;
  }
  const bool bottom = watched == PnPesquisando || watched == LbPesq || watched == ImgPesq;
  if (bottom) {
    if (e->type() == QEvent::Enter || e->type() == QEvent::MouseMove) {
      if (FLinkLine && (watched == PnPesquisando || !FSearchRunning)) SelectResult(-1);
    } else if (e->type() == QEvent::MouseButtonRelease) {
      PnPesquisandoClick();
      return true;
    }
    return false;
  }
  // A row or one of its parts.
  auto* w = qobject_cast<QWidget*>(watched);
  QWidget* row = w;
  while (row && !row->objectName().startsWith(QStringLiteral("PnSearch"))) row = row->parentWidget();
  if (!row || row->parentWidget() != PnPesquisa) return false;
  if (e->type() == QEvent::Enter || e->type() == QEvent::MouseMove) {
    if (FSelectedResultID != row->property("Tag").toInt()) SelectResult(row->property("Tag").toInt());
  } else if (e->type() == QEvent::MouseButtonRelease) {
    SelectResult(row->property("Tag").toInt());
    ExecuteSelectedResult();
    return true;
  }
  return false;
}

}  // namespace deskframe
