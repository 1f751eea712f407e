#include "UPersonalizaBarra.h"

#include "UPrincipal.h"

#include "vx/ModuleInterface.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace deskframe {

namespace {
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kHeaderRole = Qt::UserRole + 2;
}  // namespace

TFrmPersonalizaBarra::TFrmPersonalizaBarra(TFrmPrincipal* owner) : QDialog(owner), FMain(owner) {
  setObjectName(QStringLiteral("FrmPersonalizaBarra"));
  setWindowTitle(QStringLiteral("Barra de Ferramentas"));
  setStyleSheet(QStringLiteral("QDialog#FrmPersonalizaBarra { background: white; }"));
  resize(601, 412);
  auto* grid = new QGridLayout(this);
  auto* title = new QLabel(QStringLiteral("Barra de Ferramentas"), this);
  title->setStyleSheet(QStringLiteral("font: bold 14pt 'Verdana'; color: rgb(0, 64, 128);"));
  auto* text = new QLabel(
      QStringLiteral("Personalize a barra de ferramentas da janela principal incluindo ou movendo os icones desejados."),
      this);
  text->setWordWrap(true);
  grid->addWidget(title, 0, 0, 1, 3);
  grid->addWidget(text, 1, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Botões Disponíveis"), this), 2, 0);
  grid->addWidget(new QLabel(QStringLiteral("Botões da Barra de Ferramentas"), this), 2, 2);
  LVDisponivel = new QListWidget(this);
  LVDisponivel->setObjectName(QStringLiteral("LVDisponivel"));
  LVBarra = new QListWidget(this);
  LVBarra->setObjectName(QStringLiteral("LVBarra"));
  for (QListWidget* l : {LVDisponivel, LVBarra}) {
    l->setIconSize(QSize(32, 32));
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  }
  grid->addWidget(LVDisponivel, 3, 0);
  grid->addWidget(LVBarra, 3, 2);
  auto* buttons = new QVBoxLayout;
  auto button = [&](const char* name, const QString& caption, void (TFrmPersonalizaBarra::*slot)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
    buttons->addWidget(b);
    return b;
  };
  button("BtnAdicionar", QStringLiteral("&Adicionar ->"), &TFrmPersonalizaBarra::BtnAdicionarClick);
  button("BtnRemover", QStringLiteral("<- &Remover"), &TFrmPersonalizaBarra::BtnRemoverClick);
  buttons->addSpacing(12);
  button("BtnMoveUp", QStringLiteral("Mover para &Cima"), &TFrmPersonalizaBarra::BtnMoveUpClick);
  button("BtnMoveDown", QStringLiteral("Mover para &Baixo"), &TFrmPersonalizaBarra::BtnMoveDownClick);
  buttons->addStretch();
  button("Button6", QStringLiteral("&Redefinir"), &TFrmPersonalizaBarra::Button6Click);
  auto* close = new QPushButton(QStringLiteral("&Fechar"), this);
  close->setObjectName(QStringLiteral("Button3"));
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(close);
  grid->addLayout(buttons, 3, 1);
  CreateList();
  PopulateLists();
}

void TFrmPersonalizaBarra::CreateList() {
  vx::TModuleInterface* reg = vx::TModuleInterface::Instance();
  for (int i = 0; reg && i < reg->CountModules(); ++i) {
    vx::TModuleInstance* m = reg->Modules(i);
    if (m->Visible() && !m->IconRef().isEmpty() && m->IconID() >= 0) FList << m->ModuleName();
  }
}

QString TFrmPersonalizaBarra::NameOfImage(int imageIndex) const {
  vx::TModuleInterface* reg = vx::TModuleInterface::Instance();
  for (const QString& name : FList)
    if (vx::TModuleInstance* m = reg->ModuleByName(name); m && m->IconID() == imageIndex) return name;
  return {};
}

void TFrmPersonalizaBarra::PopulateLists() {
  vx::TModuleInterface* reg = vx::TModuleInterface::Instance();
  LVDisponivel->clear();
  LVBarra->clear();
  const QStringList& list = FMain->ButtonList();
  // The left list is grouped by the first level of each module's category.
  auto addGroupHeader = [this](const QString& group) -> int {
    for (int i = 0; i < LVDisponivel->count(); ++i)
      if (LVDisponivel->item(i)->data(kHeaderRole).toString() == group) return i;
    auto* header = new QListWidgetItem(group.trimmed().isEmpty() ? QString() : group);
    header->setData(kHeaderRole, group);
    header->setFlags(Qt::NoItemFlags);
    QFont f = header->font();
    f.setBold(true);
    header->setFont(f);
    LVDisponivel->addItem(header);
    return LVDisponivel->count() - 1;
  };
  auto addItem = [](QListWidget* l, int row, const QString& caption, int image, const QIcon& icon) {
    auto* item = new QListWidgetItem(icon, caption);
    item->setData(kImageRole, image);
    l->insertItem(row, item);
  };
  // Position after the last item of a group.
  auto endOfGroup = [this](int headerRow) {
    int r = headerRow + 1;
    while (r < LVDisponivel->count() && LVDisponivel->item(r)->data(kHeaderRole).isNull()) ++r;
    return r;
  };
  addItem(LVDisponivel, endOfGroup(addGroupHeader(QStringLiteral(" "))), QStringLiteral("Separador"), -1, QIcon());
  for (const QString& name : FList) {
    if (list.contains(name, Qt::CaseInsensitive)) continue;
    vx::TModuleInstance* m = reg->ModuleByName(name);
    const QString group = m->Category().section(u'\\', 0, 0);
    addItem(LVDisponivel, endOfGroup(addGroupHeader(group)), m->Description(), m->IconID(),
            FMain->Imgs32.value(m->IconID()));
  }
  for (const QString& entry : list) {
    vx::TModuleInstance* m = FList.contains(entry, Qt::CaseInsensitive) ? reg->ModuleByName(entry) : nullptr;
    if (m) addItem(LVBarra, LVBarra->count(), m->Description(), m->IconID(), FMain->Imgs32.value(m->IconID()));
    else addItem(LVBarra, LVBarra->count(), QStringLiteral("Separador"), -1, QIcon());
  }
}

void TFrmPersonalizaBarra::Changed() {
  FMain->SaveButtonList();
  FMain->CreateToolBar();
  PopulateLists();
}

void TFrmPersonalizaBarra::BtnAdicionarClick() {
  QListWidgetItem* selected = LVDisponivel->currentItem();
  if (!selected || !selected->isSelected() || selected->data(kImageRole).isNull()) return;
  // Selectable rows only: group headers are no items of their own.
  QList<QListWidgetItem*> items;
  for (int r = 0; r < LVDisponivel->count(); ++r)
    if (!LVDisponivel->item(r)->data(kImageRole).isNull()) items << LVDisponivel->item(r);
  int i = int(items.indexOf(selected));
  const int c = int(items.size());
  if (i == c - 1 && i > 0) --i;
  if (c == 2 && i != 0) i = 0;
  const int image = selected->data(kImageRole).toInt();
  FMain->ButtonList() << (image < 0 ? QStringLiteral("-") : NameOfImage(image));
  Changed();
  QList<QListWidgetItem*> now;
  for (int r = 0; r < LVDisponivel->count(); ++r)
    if (!LVDisponivel->item(r)->data(kImageRole).isNull()) now << LVDisponivel->item(r);
  if (i >= 0 && i < now.size()) LVDisponivel->setCurrentItem(now[i]);
}

void TFrmPersonalizaBarra::BtnRemoverClick() {
  const int sel = LVBarra->currentRow();
  if (sel < 0 || !LVBarra->currentItem()->isSelected()) return;
  int i = sel - 1;
  if (i < 0 && LVBarra->count() > 1) i = 0;
  FMain->ButtonList().removeAt(sel);
  Changed();
  if (i >= 0 && i < LVBarra->count()) LVBarra->setCurrentRow(i);
}

void TFrmPersonalizaBarra::BtnMoveUpClick() {
  const int sel = LVBarra->currentRow();
  if (sel <= 0) return;
  FMain->ButtonList().move(sel, sel - 1);
  Changed();
  LVBarra->setFocus();
  LVBarra->setCurrentRow(sel - 1);
}

void TFrmPersonalizaBarra::BtnMoveDownClick() {
  const int sel = LVBarra->currentRow();
  if (sel < 0 || sel >= LVBarra->count() - 1) return;
  FMain->ButtonList().move(sel, sel + 1);
  Changed();
  LVBarra->setFocus();
  LVBarra->setCurrentRow(sel + 1);
}

void TFrmPersonalizaBarra::Button6Click() {
  FMain->CreateDefaultToolBar();
  PopulateLists();
}

}  // namespace deskframe
