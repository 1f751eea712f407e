#include <algorithm>
#include <tuple>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "canvas.h"
#include "pk/data/dataset.h"
#include "pk/format.h"
#include "pk/reportdesigner.h"
#include "pk/reportpreview.h"

namespace pk::designer {

using pk::report::ReportError;
using pk::report::TemplateNode;

namespace {

QString objectCaption(const QString& e) {
  if (e == u"Memo") return QStringLiteral("Texto");
  if (e == u"Line") return QStringLiteral("Linha");
  if (e == u"Rect") return QStringLiteral("Retângulo");
  if (e == u"Picture") return QStringLiteral("Imagem");
  if (e == u"QRCode") return QStringLiteral("Código QR");
  return e;
}

bool isOn(const QString& v) {
  const QString l = v.toLower();
  return l == u"1" || l == u"true" || l == u"yes" || l == u"sim";
}

// A flag that holds unless the element says otherwise.
bool shownUnlessOff(const TemplateNode& n, const char* attr) {
  const QString v = n.attribute(QLatin1String(attr));
  return v.isEmpty() || isOn(v);
}

// A boolean attribute: written only where it differs from what the element gets without it.
void setFlag(TemplateNode& n, const QString& name, bool on, bool inherited) {
  if (on == inherited) n.remove(name);
  else n.set(name, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// A number of the designer, typed as every number of the system is (pk::format::readTypedNumber:
// "7,5" and "7.5" alike) and shown with its unit. Left (Tab, Enter, a click elsewhere) holding a text
// that is no number, has more decimals than the box shows or lies outside its range, it says so
// naming its row and keeps what was typed, to be corrected; the plain box put the old value back
// without a word.
class NumberSpin : public QDoubleSpinBox {
 public:
  using QDoubleSpinBox::QDoubleSpinBox;

  QValidator::State validate(QString& text, int&) const override {
    for (QChar c : bare(text))
      if (!c.isDigit() && c != u'.' && c != u',' && c != u'-' && c != u'+' && c != u' ') return QValidator::Invalid;
    return refusal(text).isEmpty() ? QValidator::Acceptable : QValidator::Intermediate;
  }
  double valueFromText(const QString& text) const override { return pk::format::readTypedNumber(bare(text)).value; }
  void fixup(QString&) const override {}

  // What is typed and not yet taken (the box takes it when left): taken now, or refused in words;
  // false when refused.
  bool typedNotTaken() const { return text() != prefix() + textFromValue(value()) + suffix(); }
  bool takeTyped() {
    if (!typedNotTaken()) return true;
    if (refused()) return false;
    interpretText();
    return true;
  }

 protected:
  void focusOutEvent(QFocusEvent* e) override {
    // Another window taking the keys (a box, this one closing, the program ending) leaves what was
    // typed as it is, untold: the box was not left.
    const bool away = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
    if (away ? !refusal(text()).isEmpty() : refused()) return;
    QDoubleSpinBox::focusOutEvent(e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Tab ||
         e->key() == Qt::Key_Backtab) &&
        refused())
      return;
    // The unit is no place to type: End goes to the number's end, and BackSpace there takes its last
    // digit (after the unit it took nothing).
    QLineEdit* edit = lineEdit();
    const int numberEnd = int(edit->text().size() - (edit->text().endsWith(suffix()) ? suffix().size() : 0));
    if (e->key() == Qt::Key_End) {
      const int from = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
      if (e->modifiers() & Qt::ShiftModifier) edit->setSelection(from, numberEnd - from);
      else edit->setCursorPosition(numberEnd);
      return;
    }
    if (e->key() == Qt::Key_Backspace && !edit->hasSelectedText() && edit->cursorPosition() > numberEnd)
      edit->setCursorPosition(numberEnd);
    QDoubleSpinBox::keyPressEvent(e);
  }

 private:
  QString bare(QString text) const {
    if (!prefix().isEmpty() && text.startsWith(prefix())) text.remove(0, prefix().size());
    if (!suffix().isEmpty() && text.endsWith(suffix())) text.chop(suffix().size());
    return text.trimmed();
  }
  // The row's caption ("Altura"), or the box's own name.
  QString caption() const {
    if (!accessibleName().isEmpty()) return accessibleName();
    if (auto* form = parentWidget() ? qobject_cast<QFormLayout*>(parentWidget()->layout()) : nullptr)
      if (auto* label = qobject_cast<QLabel*>(form->labelForField(const_cast<NumberSpin*>(this)))) {
        QString t = label->text().remove(u'&').trimmed();
        if (t.endsWith(u':')) t.chop(1);
        return t;
      }
    return objectName();
  }
  QString refusal(const QString& text) const {
    return pk::data::typedNumberRefusal(caption(), bare(text), decimals(), minimum(), maximum(),
                                        [this](double v) { return textFromValue(v); });
  }
  // Tells why the text typed is refused; the box keeps it and the focus. Once a gesture: the click
  // that left the box for a command (the canvas's choice) is told once, by the box's leaving.
  bool refused() {
    const QString why = refusal(text());
    if (why.isEmpty()) return false;
    if (telling_ || told_) return true;
    telling_ = true;
    QMessageBox::critical(window(), QStringLiteral("Erro"), why);
    telling_ = false;
    told_ = true;
    QTimer::singleShot(0, this, [this] { told_ = false; });
    if (QApplication::activeWindow() != window()) window()->activateWindow();  // (the desktop may keep it from us)
    setFocus();
    return true;
  }
  bool telling_ = false;
  bool told_ = false;
};

QDoubleSpinBox* mmSpin(const QString& name, double value, double min, double max,
                       const QString& unit = QStringLiteral(" mm")) {
  auto* s = new NumberSpin;
  s->setObjectName(name);
  s->setRange(min, max);
  s->setDecimals(2);
  s->setSingleStep(0.5);
  s->setSuffix(unit);
  s->setKeyboardTracking(false);
  s->setValue(value);
  return s;
}

QCheckBox* check(const QString& text, const QString& name, bool on) {
  auto* c = new QCheckBox(text);
  c->setObjectName(name);
  c->setChecked(on);
  return c;
}

QString fieldText(const QString& dataset, const QString& field) { return dataset + QStringLiteral(".\"") + field + u'"'; }

// Data bands and the bands each page holds once.
bool isDataBand(const QString& e) { return e == u"MasterData" || e == u"DetailData"; }

// Room left for the window manager's frame and title bar, wherever it places the window.
constexpr QSize kFrameRoom(32, 80);

}  // namespace

DesignerWindow::DesignerWindow(QString templatePath, DesignerData data, QWidget* parent)
    : QDialog(parent), path_(std::move(templatePath)), data_(std::move(data)) {
  TemplateNode doc = pk::report::readTemplateFile(path_);  // a template the engine refuses never gets a window
  history_.push_back({std::move(doc), {}});
  if (data_.setUp) {
    try {
      pk::report::Report probe;
      data_.setUp(probe);
      variables_ = probe.variableNames();
    } catch (const std::exception&) {
      // The pickers then offer the fields only; the preview reports the error.
    }
  }

  setObjectName(QStringLiteral("FrmDesigner"));
  setModal(true);
  setSizeGripEnabled(true);
  // As large as it is useful, but never beyond the screen's free area (title bar and panels kept).
  QSize size(1280, 860);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect free = screen->availableGeometry();
    size = size.boundedTo(free.size() - kFrameRoom);
    resize(size);
    move(free.topLeft() + QPoint((free.width() - size.width()) / 2, (free.height() - size.height()) / 2));
  } else {
    resize(size);
  }

  auto* toolbar = new QToolBar(this);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto act = [&](const QString& text, const QKeySequence& key, auto fn) {
    QAction* a = toolbar->addAction(text);
    if (!key.isEmpty()) {
      a->setShortcut(key);
      a->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + u')');
    }
    connect(a, &QAction::triggered, this, fn);
    addAction(a);
    return a;
  };
  act(QStringLiteral("Salvar"), QKeySequence::Save, [this] { save(); });
  act(QStringLiteral("Visualizar"), QKeySequence(Qt::Key_F5), [this] { preview(); });
  toolbar->addSeparator();
  undoAct_ = act(QStringLiteral("Desfazer"), QKeySequence::Undo, [this] { undo(); });
  redoAct_ = act(QStringLiteral("Refazer"), QKeySequence::Redo, [this] { redo(); });
  toolbar->addSeparator();
  act(QStringLiteral("Texto"), {}, [this] { placeNext(QStringLiteral("Memo")); });
  {
    auto* b = new QToolButton;
    b->setText(QStringLiteral("Campo"));
    b->setObjectName(QStringLiteral("btnCampo"));
    b->setPopupMode(QToolButton::InstantPopup);
    auto* m = new QMenu(b);
    for (const auto& [name, src] : data_.sources) {
      QMenu* sub = m->addMenu(name);
      for (int i = 0; src && i < src->fieldCount(); ++i) {
        const auto f = src->field(i);
        QAction* a = sub->addAction(f.name);
        if (!f.label.isEmpty()) a->setToolTip(f.label);
        connect(a, &QAction::triggered, this,
                [this, ds = name, fn = f.name] { placeNext(QStringLiteral("Memo"), u'[' + fieldText(ds, fn) + u']'); });
      }
    }
    if (data_.sources.empty()) m->addAction(QStringLiteral("(nenhum conjunto de dados)"))->setEnabled(false);
    b->setMenu(m);
    toolbar->addWidget(b);
  }
  act(QStringLiteral("Imagem"), {}, [this] { placeNext(QStringLiteral("Picture")); });
  act(QStringLiteral("Linha"), {}, [this] { placeNext(QStringLiteral("Line")); });
  act(QStringLiteral("Retângulo"), {}, [this] { placeNext(QStringLiteral("Rect")); });
  act(QStringLiteral("Código QR"), {}, [this] { placeNext(QStringLiteral("QRCode")); });
  {
    auto* b = new QToolButton;
    b->setText(QStringLiteral("Banda"));
    b->setObjectName(QStringLiteral("btnBanda"));
    b->setPopupMode(QToolButton::InstantPopup);
    auto* m = new QMenu(b);
    for (const char* e : {"ReportTitle", "PageHeader", "GroupHeader", "MasterData", "DetailData", "GroupFooter",
                          "PageFooter", "ReportSummary"}) {
      QString element = QLatin1String(e);
      connect(m->addAction(bandCaption(element)), &QAction::triggered, this, [this, element] { addBand(element); });
    }
    b->setMenu(m);
    toolbar->addWidget(b);
  }
  deleteAct_ = act(QStringLiteral("Excluir"), {}, [this] { deleteSelection(); });
  toolbar->addSeparator();
  toolbar->addWidget(new QLabel(QStringLiteral(" Grade: ")));
  auto* gridSpin = new NumberSpin;
  gridSpin->setObjectName(QStringLiteral("grade"));
  gridSpin->setAccessibleName(QStringLiteral("Grade"));
  gridSpin->setRange(0, 20);
  gridSpin->setSingleStep(0.5);
  gridSpin->setDecimals(1);
  gridSpin->setSuffix(QStringLiteral(" mm"));
  gridSpin->setKeyboardTracking(false);  // the step typed is taken whole, never "1" of "1.500" on the way
  gridSpin->setValue(grid_);
  // Clicked into, the step is typed anew: a key added to "1,0 mm" would make a figure it refuses (the
  // panel's numbers likewise).
  gridSpin->installEventFilter(this);
  gridSpin->setToolTip(QStringLiteral("Passo da grade: objetos arrastados e setas andam nesse passo (Ctrl: 0,1 mm)"));
  connect(gridSpin, &QDoubleSpinBox::valueChanged, this, [this](double v) { setGrid(v); });
  toolbar->addWidget(gridSpin);
  toolbar->addWidget(new QLabel(QStringLiteral("  Zoom: ")));
  auto* zoom = new QComboBox;
  zoom->setObjectName(QStringLiteral("zoom"));
  for (int z : {50, 75, 100, 125, 150, 200}) zoom->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
  zoom->setCurrentIndex(2);
  connect(zoom, &QComboBox::currentIndexChanged, this, [this, zoom](int) { canvas_->setZoom(zoom->currentData().toDouble()); });
  toolbar->addWidget(zoom);

  canvas_ = new Canvas(this);
  scroll_ = new QScrollArea;
  scroll_->setWidget(canvas_);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  panelScroll_ = new QScrollArea;
  panelScroll_->setWidgetResizable(true);
  panelScroll_->setMinimumWidth(400);
  panelScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* split = new QSplitter;
  split->addWidget(scroll_);
  split->addWidget(panelScroll_);
  split->setStretchFactor(0, 1);
  split->setSizes({870, 410});
  status_ = new QLabel;
  status_->setObjectName(QStringLiteral("status"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(toolbar);
  layout->addWidget(split, 1);
  layout->addWidget(status_);

  canvas_->relayout();
  rebuildPanel();
  updateTitle();
  updateActions();
  canvas_->setFocus();
}

DesignerWindow::~DesignerWindow() {
  // A field left with the focus would hand its text over as it goes, to a window whose document is
  // already gone: the fields go first, quietly.
  for (QWidget* w : findChildren<QWidget*>()) w->blockSignals(true);
}

const TemplateNode& DesignerWindow::document() const { return history_[pos_].doc; }

bool DesignerWindow::isModified() const {
  if (savedPos_ == pos_) return false;
  return savedPos_ < 0 || !(history_[savedPos_].doc == history_[pos_].doc);
}

const TemplateNode* DesignerWindow::nodeAt(const TemplateNode& doc, Ref r) const {
  if (r.page < 0 || r.page >= int(doc.children.size()) || r.band < 0) return nullptr;
  const TemplateNode& page = doc.children[r.page];
  if (r.band >= int(page.children.size())) return nullptr;
  const TemplateNode& band = page.children[r.band];
  if (r.object < 0) return &band;
  if (r.object >= int(band.children.size())) return nullptr;
  return &band.children[r.object];
}

TemplateNode& DesignerWindow::nodeAt(TemplateNode& doc, Ref r) const {
  return const_cast<TemplateNode&>(*nodeAt(static_cast<const TemplateNode&>(doc), r));
}

const TemplateNode* DesignerWindow::selectedNode() const { return nodeAt(document(), sel_); }

void DesignerWindow::select(Ref ref) {
  if (!nodeAt(document(), ref)) ref = {};
  if (ref == sel_) return;
  if (!commitPendingText()) return;  // the text stays in the editor to be put right
  sel_ = ref;
  history_[pos_].sel = ref;
  rebuildPanel();
  updateActions();
  canvas_->update();
  if (ref.isObject() || ref.isBand()) {
    QRectF r = ref.isObject() ? canvas_->objectRect(ref) : canvas_->bandRect(ref);
    scroll_->ensureVisible(int(r.center().x()), int(r.center().y()), int(r.width() / 2) + 20, int(r.height() / 2) + 20);
  }
}

bool DesignerWindow::checkDocument(const TemplateNode& doc, QString* error) const {
  try {
    pk::report::Report probe;
    probe.loadFromString(pk::report::writeTemplate(doc));
    return true;
  } catch (const std::exception& e) {
    *error = QString::fromUtf8(e.what());
    return false;
  }
}

bool DesignerWindow::change(const std::function<void(TemplateNode&)>& edit, const Ref* newSelection) {
  TemplateNode doc = history_[pos_].doc;
  edit(doc);
  Ref sel = newSelection ? *newSelection : sel_;
  if (doc == history_[pos_].doc) {
    if (newSelection) select(sel);
    return true;
  }
  QString error;
  if (!checkDocument(doc, &error)) {
    QMessageBox::warning(this, QStringLiteral("Aviso"), QStringLiteral("A alteração não foi aplicada: %1").arg(error));
    return false;
  }
  history_.resize(pos_ + 1);
  if (savedPos_ > pos_) savedPos_ = -1;
  if (!nodeAt(static_cast<const TemplateNode&>(doc), sel)) sel = {};
  history_.push_back({std::move(doc), sel});
  ++pos_;
  sel_ = sel;
  afterChange();
  return true;
}

bool DesignerWindow::changeSelected(const std::function<void(TemplateNode&)>& edit) {
  if (!selectedNode()) return false;
  const Ref r = sel_;
  return change([&](TemplateNode& doc) { edit(nodeAt(doc, r)); });
}

void DesignerWindow::panelChange(const std::function<void(TemplateNode&)>& edit) {
  panelEditing_ = true;
  bool ok = changeSelected(edit);
  panelEditing_ = false;
  if (!ok) rebuildPanel();
}

void DesignerWindow::afterChange() {
  canvas_->relayout();
  if (!panelEditing_) rebuildPanel();
  updateTitle();
  updateActions();
}

void DesignerWindow::undo() {
  if (!canUndo()) return;
  textEdit_ = nullptr;  // what was typed and not taken is dropped with the step
  Ref was = history_[pos_].sel;
  --pos_;
  sel_ = nodeAt(document(), was) ? was : history_[pos_].sel;
  if (!nodeAt(document(), sel_)) sel_ = {};
  afterChange();
  status_->setText(QStringLiteral("Alteração desfeita."));
}

void DesignerWindow::redo() {
  if (!canRedo()) return;
  textEdit_ = nullptr;
  ++pos_;
  sel_ = history_[pos_].sel;
  if (!nodeAt(document(), sel_)) sel_ = {};
  afterChange();
  status_->setText(QStringLiteral("Alteração refeita."));
}

void DesignerWindow::setGrid(double mm) {
  grid_ = std::max(0.0, mm);
  canvas_->update();
}

void DesignerWindow::updateTitle() {
  setWindowTitle(QStringLiteral("Editor de relatórios - %1%2").arg(QFileInfo(path_).fileName(), isModified() ? QStringLiteral(" *") : QString()));
}

void DesignerWindow::updateActions() {
  undoAct_->setEnabled(canUndo());
  redoAct_->setEnabled(canRedo());
  deleteAct_->setEnabled(!sel_.isNone());
}

QString DesignerWindow::pageAttr(const char* name, const QString& fallback) const {
  const TemplateNode& doc = document();
  if (sel_.page < 0 || sel_.page >= int(doc.children.size())) return fallback;
  return doc.children[sel_.page].attribute(QLatin1String(name), fallback);
}

// ---- adding and deleting ---------------------------------------------------------------------

Ref DesignerWindow::bandForNewObject() const {
  if (sel_.band >= 0) return {sel_.page, sel_.band, -1};
  const TemplateNode& doc = document();
  Ref first;
  for (int pi = 0; pi < int(doc.children.size()); ++pi)
    for (int bi = 0; bi < int(doc.children[pi].children.size()); ++bi) {
      const QString& e = doc.children[pi].children[bi].element;
      if (e == u"MasterData") return {pi, bi, -1};
      if (first.isNone() && pk::report::isBandElement(e)) first = {pi, bi, -1};
    }
  return first;
}

void DesignerWindow::placeNext(const QString& element, const QString& text) {
  if (!commitPendingText()) return;
  if (bandForNewObject().isNone()) {
    QMessageBox::information(this, QStringLiteral("Informação"), QStringLiteral("Adicione uma banda antes de adicionar objetos."));
    return;
  }
  placing_ = {element, text};
  canvas_->setCursor(Qt::CrossCursor);
  canvas_->setFocus();
  status_->setText(QStringLiteral("Clique na banda onde o objeto (%1) deve ficar; Esc cancela.").arg(objectCaption(element)));
}

void DesignerWindow::cancelPlacing() {
  if (!isPlacing()) return;
  placing_ = {};
  canvas_->unsetCursor();
  status_->setText(QStringLiteral("Inclusão cancelada."));
}

bool DesignerWindow::placeAt(Ref band, QPointF mm) {
  if (!isPlacing()) return false;
  const auto [element, text] = placing_;
  placing_ = {};
  canvas_->unsetCursor();
  return addObjectAt(element, text, band, mm);
}

bool DesignerWindow::addObject(const QString& element, const QString& text) {
  if (!commitPendingText()) return false;
  return addObjectAt(element, text, bandForNewObject(), QPointF(0, 0));
}

bool DesignerWindow::addObjectAt(const QString& element, const QString& text, Ref band, QPointF mm) {
  if (!commitPendingText()) return false;
  if (band.isNone() || !nodeAt(document(), band)) {
    QMessageBox::information(this, QStringLiteral("Informação"), QStringLiteral("Adicione uma banda antes de adicionar objetos."));
    return false;
  }
  band.object = -1;
  TemplateNode o;
  o.element = element;
  const double bandHeight = nodeAt(document(), band)->number(QStringLiteral("height"), 0);
  o.setNumber(QStringLiteral("x"), std::max(0.0, mm.x()));
  o.setNumber(QStringLiteral("y"), std::max(0.0, mm.y()));
  if (element == u"Memo") {
    o.setNumber(QStringLiteral("width"), 40);
    o.setNumber(QStringLiteral("height"), bandHeight > 0 ? std::min(5.0, bandHeight) : 5.0);
    o.text = text.isEmpty() ? QStringLiteral("Texto") : text;
  } else if (element == u"Line") {
    o.setNumber(QStringLiteral("width"), 40);
    o.set(QStringLiteral("height"), QStringLiteral("0"));
  } else if (element == u"Rect") {
    o.setNumber(QStringLiteral("width"), 40);
    o.setNumber(QStringLiteral("height"), 10);
  } else {  // Picture, QRCode
    o.setNumber(QStringLiteral("width"), 20);
    o.setNumber(QStringLiteral("height"), 20);
    if (element == u"QRCode" && !text.isEmpty()) o.set(QStringLiteral("text"), text);
  }
  // Clicked near the band's foot: the object still starts inside the band.
  const double objectHeight = o.number(QStringLiteral("height"), 0);
  if (bandHeight > 0 && mm.y() + objectHeight > bandHeight)
    o.setNumber(QStringLiteral("y"), std::max(0.0, bandHeight - objectHeight));
  const int count = int(nodeAt(document(), band)->children.size());
  Ref added{band.page, band.band, count};
  bool ok = change([&](TemplateNode& doc) { nodeAt(doc, band).children.push_back(o); }, &added);
  if (ok) {
    status_->setText(QStringLiteral("%1 adicionado em \"%2\".").arg(objectCaption(element), bandCaption(nodeAt(document(), band)->element)));
    canvas_->setFocus();
  }
  return ok;
}

bool DesignerWindow::addField(const QString& dataset, const QString& field) {
  return addObject(QStringLiteral("Memo"), u'[' + fieldText(dataset, field) + u']');
}

bool DesignerWindow::addBand(const QString& element) {
  if (!commitPendingText()) return false;
  TemplateNode band;
  band.element = element;
  band.setNumber(QStringLiteral("height"), element == u"ReportTitle" || element == u"ReportSummary" ? 10 : 6);
  const QString main = data_.sources.empty() ? QStringLiteral("Dados") : data_.sources.front().first;
  if (element == u"MasterData") band.set(QStringLiteral("dataset"), main);
  if (element == u"DetailData")
    band.set(QStringLiteral("dataset"), data_.sources.size() > 1 ? data_.sources[1].first : main);
  if (element == u"GroupHeader") {
    pk::report::DataSource* src = data_.sources.empty() ? nullptr : data_.sources.front().second;
    band.set(QStringLiteral("condition"), src && src->fieldCount() > 0 ? fieldText(main, src->field(0).name) : QStringLiteral("''"));
  }

  const TemplateNode& doc = document();
  int page = sel_.page;
  if (page < 0)
    for (int i = 0; i < int(doc.children.size()) && page < 0; ++i)
      if (doc.children[i].element == u"Page") page = i;
  const bool single = element == u"ReportTitle" || element == u"PageHeader" || element == u"PageFooter" ||
                      element == u"ReportSummary";
  if (single && page >= 0)
    for (const TemplateNode& b : doc.children[page].children)
      if (b.element == element) {
        QMessageBox::information(this, QStringLiteral("Informação"),
                                 QStringLiteral("A página já tem a banda \"%1\".").arg(bandCaption(element)));
        return false;
      }
  Ref added;
  bool ok = change(
      [&](TemplateNode& d) {
        if (page < 0) {
          // A template without pages gets one with the designer's defaults: A4, portrait, Arial of
          // 13 pixels (9.75 points).
          TemplateNode p;
          p.element = QStringLiteral("Page");
          p.set(QStringLiteral("size"), QStringLiteral("A4"));
          p.set(QStringLiteral("orientation"), QStringLiteral("portrait"));
          p.set(QStringLiteral("font"), QStringLiteral("Arial"));
          p.set(QStringLiteral("fontSize"), QStringLiteral("9.75"));
          d.children.push_back(p);
          page = int(d.children.size()) - 1;
        }
        auto& bands = d.children[page].children;
        auto indexOf = [&](const char* e, bool last) {
          int found = -1;
          for (int i = 0; i < int(bands.size()); ++i)
            if (bands[i].element == QLatin1String(e) && (last || found < 0)) found = i;
          return found;
        };
        const int selBand = sel_.page == page ? sel_.band : -1;
        const QString selEl = selBand >= 0 ? bands[selBand].element : QString();
        // The trailing page footer and summary stay last.
        int tail = int(bands.size());
        while (tail > 0 && (bands[tail - 1].element == u"PageFooter" || bands[tail - 1].element == u"ReportSummary")) --tail;
        int at = tail;
        if (element == u"ReportTitle") at = 0;
        else if (element == u"PageHeader") at = indexOf("ReportTitle", false) + 1;
        else if (element == u"PageFooter" || element == u"ReportSummary") at = int(bands.size());
        else if (element == u"GroupHeader")
          at = selEl == u"MasterData" || selEl == u"GroupHeader" ? selBand : std::max(0, indexOf("MasterData", true));
        else if (element == u"DetailData" || element == u"GroupFooter")
          at = isDataBand(selEl) || selEl == u"GroupFooter" ? selBand + 1 : tail;
        at = std::clamp(at, 0, int(bands.size()));
        bands.insert(bands.begin() + at, band);
        added = {page, at, -1};
      },
      nullptr);
  if (!ok) return false;
  select(added);
  status_->setText(QStringLiteral("Banda \"%1\" adicionada.").arg(bandCaption(element)));
  return true;
}

void DesignerWindow::deleteSelection() {
  if (sel_.isNone()) return;
  textEdit_ = nullptr;
  const Ref r = sel_;
  Ref after = r.isObject() ? Ref{r.page, r.band, -1} : Ref{};
  // A band goes with its objects; undo brings both back.
  change(
      [&](TemplateNode& doc) {
        auto& list = r.isObject() ? doc.children[r.page].children[r.band].children : doc.children[r.page].children;
        list.erase(list.begin() + (r.isObject() ? r.object : r.band));
      },
      &after);
}

void DesignerWindow::nudge(double dx, double dy, double dw, double dh) {
  const TemplateNode* n = selectedNode();
  if (!n) return;
  if (sel_.isBand()) {
    if (dh == 0) return;
    double h = std::max(0.0, n->number(QStringLiteral("height"), 0) + dh);
    changeSelected([&](TemplateNode& b) { b.setNumber(QStringLiteral("height"), h); });
    return;
  }
  const bool line = n->element == u"Line";
  changeSelected([&](TemplateNode& o) {
    if (dx != 0) o.setNumber(QStringLiteral("x"), o.number(QStringLiteral("x"), 0) + dx);
    if (dy != 0) o.setNumber(QStringLiteral("y"), o.number(QStringLiteral("y"), 0) + dy);
    if (dw != 0) {
      double w = o.number(QStringLiteral("width"), 0) + dw;
      o.setNumber(QStringLiteral("width"), line ? w : std::max(0.0, w));
    }
    if (dh != 0) {
      double h = o.number(QStringLiteral("height"), 0) + dh;
      o.setNumber(QStringLiteral("height"), line ? h : std::max(0.0, h));
    }
  });
}

// ---- saving, preview, closing ----------------------------------------------------------------

bool DesignerWindow::save() {
  if (!commitPendingText()) return false;
  try {
    pk::report::saveTemplateFile(document(), path_);
  } catch (const std::exception& e) {
    QMessageBox::critical(this, QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    return false;
  }
  savedPos_ = pos_;
  updateTitle();
  status_->setText(QStringLiteral("Modelo gravado em %1 (a versão anterior ficou em %2.bak).")
                       .arg(QDir::toNativeSeparators(path_), QFileInfo(path_).fileName()));
  return true;
}

QDialog* DesignerWindow::preview() {
  if (!commitPendingText()) return nullptr;
  QByteArray pdf;
  QString title;
  try {
    pk::report::Report report;
    report.loadFromString(pk::report::writeTemplate(document()), QFileInfo(path_).absolutePath());
    if (data_.setUp) data_.setUp(report);
    else
      for (const auto& [name, src] : data_.sources) report.addDataSource(name, src);
    report.prepare();
    title = report.title();
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    report.exportPdf(&buffer);
  } catch (const std::exception& e) {
    QMessageBox::warning(this, QStringLiteral("Aviso"),
                         QStringLiteral("Não foi possível visualizar o relatório: %1").arg(QString::fromUtf8(e.what())));
    return nullptr;
  }
  delete preview_;
  preview_ = new pk::reportrun::PreviewWindow(pdf, title.isEmpty() ? QFileInfo(path_).fileName() : title, QString(), this);
  preview_->show();
  return preview_;
}

void DesignerWindow::reject() {
  bool pending = textEdit_ && textEdit_->toPlainText() != textShown_;
  for (QDoubleSpinBox* box : findChildren<QDoubleSpinBox*>())
    if (auto* number = dynamic_cast<NumberSpin*>(box)) pending = pending || number->typedNotTaken();
  if (isModified() || pending) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmação"),
                    QStringLiteral("O modelo foi alterado. Deseja salvar as alterações?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Yes);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    const auto answer = QMessageBox::StandardButton(box.exec());
    if (answer != QMessageBox::Yes && answer != QMessageBox::No) return;
    if (answer == QMessageBox::Yes && !save()) return;
  }
  QDialog::reject();
}

bool DesignerWindow::eventFilter(QObject* watched, QEvent* event) {
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(watched);
      spin && event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
    QTimer::singleShot(0, spin, [spin] { spin->selectAll(); });
  if (watched == textEdit_ && event->type() == QEvent::FocusOut) commitPendingText();
  if (watched == textEdit_ && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier)) {
      commitPendingText();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool DesignerWindow::commitPendingText() {
  for (QDoubleSpinBox* box : findChildren<QDoubleSpinBox*>())
    if (auto* number = dynamic_cast<NumberSpin*>(box); number && !number->takeTyped()) return false;
  if (!textEdit_) return true;
  const QString text = textEdit_->toPlainText();
  if (text == textShown_) return true;
  panelEditing_ = true;
  bool ok = changeSelected([&](TemplateNode& o) { o.text = text; });
  panelEditing_ = false;
  if (ok) textShown_ = text;
  return ok;
}

// ---- pickers and the property panel ----------------------------------------------------------

QStringList DesignerWindow::pickerEntries() const {
  QStringList out;
  for (const auto& [name, src] : data_.sources)
    for (int i = 0; src && i < src->fieldCount(); ++i) out << u'[' + fieldText(name, src->field(i).name) + u']';
  for (const QString& v : variables_) out << u'[' + v + u']';
  for (const TemplateNode& c : document().children)
    if (c.element == u"Variables")
      for (const TemplateNode& v : c.children) out << u'[' + v.attribute(QStringLiteral("name")) + u']';
  for (const char* b : {"Page", "TotalPages", "Date", "Time", "Line"}) out << u'[' + QLatin1String(b) + u']';
  return out;
}

QMenu* DesignerWindow::pickerMenu(QWidget* parent, const std::function<void(const QString&)>& insert, bool brackets) {
  auto* m = new QMenu(parent);
  auto wrap = [brackets](const QString& s) { return brackets ? u'[' + s + u']' : s; };
  for (const auto& [name, src] : data_.sources) {
    QMenu* sub = m->addMenu(QStringLiteral("Campos de %1").arg(name));
    for (int i = 0; src && i < src->fieldCount(); ++i) {
      QString f = fieldText(name, src->field(i).name);
      QAction* a = sub->addAction(src->field(i).name);
      if (!src->field(i).label.isEmpty()) a->setToolTip(src->field(i).label);
      connect(a, &QAction::triggered, m, [insert, f, wrap] { insert(wrap(f)); });
    }
  }
  QStringList vars = variables_;
  for (const TemplateNode& c : document().children)
    if (c.element == u"Variables")
      for (const TemplateNode& v : c.children) vars << v.attribute(QStringLiteral("name"));
  if (!vars.isEmpty()) {
    QMenu* sub = m->addMenu(QStringLiteral("Variáveis do relatório"));
    for (const QString& v : vars) connect(sub->addAction(v), &QAction::triggered, m, [insert, v, wrap] { insert(wrap(v)); });
  }
  QMenu* sys = m->addMenu(QStringLiteral("Página, data e hora"));
  const std::pair<const char*, const char*> builtins[] = {{"Page", "Página"},
                                                          {"TotalPages", "Total de páginas"},
                                                          {"Date", "Data"},
                                                          {"Time", "Hora"},
                                                          {"Line", "Linha (número da linha na banda)"}};
  for (const auto& [v, label] : builtins) {
    QString name = QLatin1String(v);
    connect(sys->addAction(QString::fromUtf8(label)), &QAction::triggered, m, [insert, name, wrap] { insert(wrap(name)); });
  }
  return m;
}

void DesignerWindow::rebuildPanel() {
  textEdit_ = nullptr;
  textShown_.clear();
  QWidget* panel = nullptr;
  const TemplateNode* n = selectedNode();
  if (n && sel_.isObject()) panel = buildObjectPanel(*n);
  else if (n && sel_.isBand()) panel = buildBandPanel(*n);
  else {
    panel = new QWidget;
    auto* form = new QFormLayout(panel);
    auto* head = new QLabel(QStringLiteral("<b>Relatório</b>"));
    form->addRow(head);
    auto* title = new QLineEdit(document().attribute(QStringLiteral("title")));
    title->setObjectName(QStringLiteral("titulo"));
    connect(title, &QLineEdit::editingFinished, this, [this, title] {
      panelEditing_ = true;
      change([&](TemplateNode& d) { d.set(QStringLiteral("title"), title->text()); });
      panelEditing_ = false;
    });
    form->addRow(QStringLiteral("Título:"), title);
    auto* hint = new QLabel(QStringLiteral("Clique num objeto ou no título de uma banda para editá-lo. "
                                           "Arraste para mover; as alças mudam o tamanho; setas movem "
                                           "(Shift+setas mudam o tamanho, Ctrl para passos de 0,1 mm); "
                                           "Delete exclui."));
    hint->setWordWrap(true);
    form->addRow(hint);
  }
  // Its numbers, clicked into, are typed anew as the grid step is.
  for (QAbstractSpinBox* spin : panel->findChildren<QAbstractSpinBox*>()) spin->installEventFilter(this);
  panelHost_ = panel;
  if (QWidget* old = panelScroll_->takeWidget()) old->deleteLater();
  panelScroll_->setWidget(panel);
}

QWidget* DesignerWindow::buildBandPanel(const TemplateNode& n) {
  auto* panel = new QWidget;
  auto* form = new QFormLayout(panel);
  form->addRow(new QLabel(QStringLiteral("<b>Banda: %1</b>").arg(bandCaption(n.element).toHtmlEscaped())));
  form->addRow(QStringLiteral("Altura:"), numberSpin(QStringLiteral("alturaBanda"), QStringLiteral("height"),
                                                     n.number(QStringLiteral("height"), 0), 0, 2000));
  if (isDataBand(n.element)) {
    auto* ds = new QComboBox;
    ds->setObjectName(QStringLiteral("dataset"));
    for (const auto& s : data_.sources) ds->addItem(s.first);
    const QString current = n.attribute(QStringLiteral("dataset"));
    if (ds->findText(current) < 0) ds->addItem(current);
    ds->setCurrentText(current);
    connect(ds, &QComboBox::activated, this, [this, ds](int) {
      const QString v = ds->currentText();
      panelChange([v](TemplateNode& b) { b.set(QStringLiteral("dataset"), v); });
      canvas_->update();
    });
    form->addRow(QStringLiteral("Conjunto de dados:"), ds);
  }
  if (n.element == u"GroupHeader") {
    auto* cond = new QLineEdit(n.attribute(QStringLiteral("condition")));
    cond->setObjectName(QStringLiteral("condicao"));
    auto apply = [this, cond] {
      const QString v = cond->text();
      panelChange([v](TemplateNode& b) { b.set(QStringLiteral("condition"), v); });
    };
    connect(cond, &QLineEdit::editingFinished, this, apply);
    form->addRow(QStringLiteral("Agrupar por:"),
                 withPicker(cond, [cond, apply](const QString& s) { cond->setText(s); apply(); }, false));
    form->addRow(flagCheck(QStringLiteral("Cada grupo numa nova página"), QStringLiteral("startNewPage"),
                           QStringLiteral("novaPagina"), isOn(n.attribute(QStringLiteral("startNewPage"))), false));
  }
  if (n.element == u"PageHeader" || n.element == u"PageFooter")
    form->addRow(flagCheck(QStringLiteral("Imprimir na primeira página"), QStringLiteral("printOnFirstPage"),
                           QStringLiteral("primeiraPagina"), shownUnlessOff(n, "printOnFirstPage"), true));
  form->addRow(new QLabel(QStringLiteral("%1 objeto(s) nesta banda.").arg(n.children.size())));
  return panel;
}

// ---- the panel's controls: each writes its attribute back through panelChange ---------------------

QDoubleSpinBox* DesignerWindow::numberSpin(const QString& objName, const QString& attr, double value, double min,
                                           double max) {
  auto* s = mmSpin(objName, value, min, max);
  connect(s, &QDoubleSpinBox::valueChanged, this,
          [this, attr](double v) { panelChange([attr, v](TemplateNode& o) { o.setNumber(attr, v); }); });
  return s;
}

QCheckBox* DesignerWindow::flagCheck(const QString& text, const QString& attr, const QString& objName, bool on,
                                     bool inherited) {
  auto* c = check(text, objName, on);
  connect(c, &QCheckBox::toggled, this,
          [this, attr, inherited](bool v) { panelChange([&](TemplateNode& o) { setFlag(o, attr, v, inherited); }); });
  return c;
}

QHBoxLayout* DesignerWindow::withPicker(QLineEdit* edit, const std::function<void(const QString&)>& insert,
                                        bool brackets) {
  auto* pick = new QToolButton;
  pick->setText(QStringLiteral("Inserir..."));
  pick->setPopupMode(QToolButton::InstantPopup);
  pick->setMenu(pickerMenu(pick, insert, brackets));
  auto* row = new QHBoxLayout;
  row->addWidget(edit, 1);
  row->addWidget(pick);
  return row;
}

QWidget* DesignerWindow::colorButton(const TemplateNode& n, const QString& attr, const QString& objName) {
  auto* b = new QPushButton(QStringLiteral("Escolher..."));
  b->setObjectName(objName);
  QColor c(n.attribute(attr));
  if (c.isValid()) b->setStyleSheet(QStringLiteral("QPushButton { border-left: 14px solid %1; }").arg(c.name()));
  connect(b, &QPushButton::clicked, this, [this, attr, c] {
    QColor chosen = QColorDialog::getColor(c.isValid() ? c : QColor(Qt::black), this, QStringLiteral("Cor"));
    if (chosen.isValid()) panelChange([&](TemplateNode& o) { o.set(attr, chosen.name()); });
    rebuildPanel();
  });
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(b, 1);
  auto* none = new QPushButton(QStringLiteral("Nenhum"));
  connect(none, &QPushButton::clicked, this, [this, attr] {
    panelChange([&](TemplateNode& o) { o.remove(attr); });
    rebuildPanel();
  });
  row->addWidget(none);
  return box;
}

QComboBox* DesignerWindow::choiceCombo(const TemplateNode& n, const QString& attr, const QString& objName,
                                       const QList<std::pair<QString, QString>>& items) {
  auto* c = new QComboBox;
  c->setObjectName(objName);
  for (const auto& [value, label] : items) c->addItem(label, value);
  int at = c->findData(n.attribute(attr).toLower());
  c->setCurrentIndex(at < 0 ? 0 : at);
  connect(c, &QComboBox::activated, this, [this, c, attr](int) {
    const QString v = c->currentData().toString();
    panelChange([&](TemplateNode& o) { o.set(attr, v); });
  });
  return c;
}

// ---- the object panel: what every object has, then what its kind adds ------------------------------

QWidget* DesignerWindow::buildObjectPanel(const TemplateNode& n) {
  auto* panel = new QWidget;
  auto* form = new QFormLayout(panel);
  const QString& e = n.element;
  form->addRow(new QLabel(QStringLiteral("<b>%1</b>").arg(objectCaption(e))));

  auto* name = new QLineEdit(n.attribute(QStringLiteral("name")));
  name->setObjectName(QStringLiteral("nome"));
  name->setToolTip(QStringLiteral("Nome pelo qual o programa pode alterar o objeto ao imprimir (opcional)"));
  connect(name, &QLineEdit::editingFinished, this, [this, name] {
    const QString v = name->text().trimmed();
    panelChange([v](TemplateNode& o) { o.set(QStringLiteral("name"), v); });
  });
  form->addRow(QStringLiteral("Nome:"), name);

  // A line's size may be negative (it runs up or left).
  const double minSize = e == u"Line" ? -2000 : 0;
  for (const auto& [attr, label, objName, min] :
       {std::tuple{"x", "X:", "x", -2000.0}, std::tuple{"y", "Y:", "y", -2000.0},
        std::tuple{"width", "Largura:", "largura", minSize}, std::tuple{"height", "Altura:", "altura", minSize}}) {
    const QString a = QLatin1String(attr);
    form->addRow(QString::fromUtf8(label), numberSpin(QLatin1String(objName), a, n.number(a, 0), min, 2000));
  }

  auto* visible = flagCheck(QStringLiteral("Visível"), QStringLiteral("visible"), QStringLiteral("visivel"),
                            shownUnlessOff(n, "visible"), true);
  visible->setToolTip(QStringLiteral("Um objeto oculto só é impresso quando o programa o mostra"));
  form->addRow(visible);

  if (e == u"Memo") addMemoRows(form, n);
  else if (e == u"Line" || e == u"Rect") addLineRows(form, n);
  else if (e == u"Picture") addPictureRows(form, n);
  else if (e == u"QRCode") addQRCodeRows(form, n);
  return panel;
}

void DesignerWindow::addMemoRows(QFormLayout* form, const TemplateNode& n) {
  textEdit_ = new QPlainTextEdit(n.text);
  textEdit_->setObjectName(QStringLiteral("texto"));
  textEdit_->setTabChangesFocus(true);
  textEdit_->setFixedHeight(90);
  textEdit_->installEventFilter(this);
  textShown_ = n.text;
  QPlainTextEdit* edit = textEdit_;
  auto* pick = new QToolButton;
  pick->setObjectName(QStringLiteral("inserirCampo"));
  pick->setText(QStringLiteral("Inserir campo/variável"));
  pick->setPopupMode(QToolButton::InstantPopup);
  pick->setMenu(pickerMenu(pick, [edit](const QString& s) {
    edit->insertPlainText(s);
    edit->setFocus();
  }, true));
  auto* applyText = new QPushButton(QStringLiteral("Aplicar"));
  applyText->setObjectName(QStringLiteral("aplicarTexto"));
  applyText->setToolTip(QStringLiteral("Aplica o texto (Ctrl+Enter); expressões entre [ e ]"));
  connect(applyText, &QPushButton::clicked, this, [this] { commitPendingText(); });
  auto* row = new QHBoxLayout;
  row->addWidget(pick, 1);
  row->addWidget(applyText);
  form->addRow(new QLabel(QStringLiteral("Texto (expressões entre [ e ]):")));
  form->addRow(textEdit_);
  form->addRow(row);
  addFontRows(form, n);

  form->addRow(QStringLiteral("Alinhamento:"), choiceCombo(n, QStringLiteral("align"), QStringLiteral("alinhamento"),
                                                           {{"", "Esquerda"}, {"center", "Centro"}, {"right", "Direita"}}));
  form->addRow(QStringLiteral("Vertical:"), choiceCombo(n, QStringLiteral("valign"), QStringLiteral("vertical"),
                                                        {{"", "Topo"}, {"center", "Centro"}, {"bottom", "Base"}}));
  for (const auto& [attr, label, inherited] :
       {std::tuple{"wordWrap", "Quebrar linhas", true}, std::tuple{"stretch", "Crescer com o texto", false},
        std::tuple{"shrink", "Reduzir a fonte até o texto caber", false},
        std::tuple{"clip", "Cortar o texto na caixa", false}}) {
    const QString a = QLatin1String(attr);
    form->addRow(flagCheck(QString::fromUtf8(label), a, a, n.has(a) ? isOn(n.attribute(a)) : inherited, inherited));
  }
  auto* format = new QComboBox;
  format->setObjectName(QStringLiteral("formato"));
  format->setEditable(true);
  format->addItems({QString(), QStringLiteral("#,##0.00"), QStringLiteral("0.00"), QStringLiteral("000000"),
                    QStringLiteral("dd/mm/yyyy"), QStringLiteral("dd/mm/yyyy hh:nn"), QStringLiteral("hh:nn")});
  format->setCurrentText(n.attribute(QStringLiteral("format")));
  format->setToolTip(QStringLiteral("Formato de números e datas; vazio usa o do campo"));
  auto applyFormat = [this, format] {
    const QString v = format->currentText();
    panelChange([v](TemplateNode& o) { o.set(QStringLiteral("format"), v); });
  };
  connect(format->lineEdit(), &QLineEdit::editingFinished, this, applyFormat);
  connect(format, &QComboBox::activated, this, applyFormat);
  form->addRow(QStringLiteral("Formato de exibição:"), format);
  addFrameRows(form, n);
}

// Font, size, style and colour; what the page gives is left unwritten.
void DesignerWindow::addFontRows(QFormLayout* form, const TemplateNode& n) {
  const QString pageFont = pageAttr("font", QStringLiteral("DejaVu Sans"));
  const QString pageSize = pageAttr("fontSize", QStringLiteral("9"));
  auto* font = new QFontComboBox;
  font->setObjectName(QStringLiteral("fonte"));
  font->setCurrentFont(QFont(n.attribute(QStringLiteral("font"), pageFont)));
  connect(font, &QFontComboBox::currentFontChanged, this, [this, pageFont](const QFont& f) {
    const QString v = f.family() == pageFont ? QString() : f.family();
    panelChange([v](TemplateNode& o) { o.set(QStringLiteral("font"), v); });
  });
  form->addRow(QStringLiteral("Fonte:"), font);
  auto* size = mmSpin(QStringLiteral("tamanho"), n.number(QStringLiteral("fontSize"), pageSize.toDouble()), 1, 200,
                      QStringLiteral(" pt"));
  connect(size, &QDoubleSpinBox::valueChanged, this, [this, pageSize](double v) {
    panelChange([&](TemplateNode& o) {
      if (qFuzzyCompare(v, pageSize.toDouble())) o.remove(QStringLiteral("fontSize"));
      else o.setNumber(QStringLiteral("fontSize"), v);
    });
  });
  form->addRow(QStringLiteral("Tamanho:"), size);
  auto* styles = new QHBoxLayout;
  styles->setSpacing(4);
  for (const auto& [attr, label] : {std::pair{"bold", "Negrito"}, std::pair{"italic", "Itálico"}, std::pair{"underline", "Sublinhado"}}) {
    const QString a = QLatin1String(attr);
    const bool inherited = isOn(pageAttr(attr, {}));
    styles->addWidget(flagCheck(QString::fromUtf8(label), a, a, n.has(a) ? isOn(n.attribute(a)) : inherited, inherited));
  }
  form->addRow(QStringLiteral("Estilo:"), styles);
  form->addRow(QStringLiteral("Cor do texto:"), colorButton(n, QStringLiteral("color"), QStringLiteral("corTexto")));
}

// The frame: the sides drawn, written as "all" or a list; its width and colour; the fill.
void DesignerWindow::addFrameRows(QFormLayout* form, const TemplateNode& n) {
  const QString fr = n.attribute(QStringLiteral("frame")).toLower();
  auto* sides = new QGridLayout;
  sides->setContentsMargins(0, 0, 0, 0);
  QList<QCheckBox*> boxes;
  for (const auto& [side, label] : {std::pair{"left", "Esquerda"}, std::pair{"top", "Topo"}, std::pair{"right", "Direita"},
                                    std::pair{"bottom", "Base"}}) {
    const QString sd = QLatin1String(side);
    auto* c = check(QString::fromUtf8(label), QStringLiteral("moldura_") + sd,
                    fr == u"all" || fr.split(u',').contains(sd));
    sides->addWidget(c, int(boxes.size()) / 2, int(boxes.size()) % 2);
    boxes << c;
  }
  for (QCheckBox* c : boxes)
    connect(c, &QCheckBox::toggled, this, [this, boxes] {
      QStringList on;
      static const char* names[] = {"left", "top", "right", "bottom"};
      for (int i = 0; i < boxes.size(); ++i)
        if (boxes[i]->isChecked()) on << QLatin1String(names[i]);
      const QString v = on.size() == 4 ? QStringLiteral("all") : on.join(u',');
      panelChange([v](TemplateNode& o) { o.set(QStringLiteral("frame"), v); });
    });
  form->addRow(QStringLiteral("Moldura:"), sides);
  auto* fw = numberSpin(QStringLiteral("espessuraMoldura"), QStringLiteral("frameWidth"),
                        n.number(QStringLiteral("frameWidth"), 0.2), 0, 10);
  fw->setSingleStep(0.1);
  form->addRow(QStringLiteral("Espessura da moldura:"), fw);
  form->addRow(QStringLiteral("Cor da moldura:"), colorButton(n, QStringLiteral("frameColor"), QStringLiteral("corMoldura")));
  form->addRow(QStringLiteral("Preenchimento:"), colorButton(n, QStringLiteral("fill"), QStringLiteral("preenchimento")));
}

void DesignerWindow::addLineRows(QFormLayout* form, const TemplateNode& n) {
  auto* lw = numberSpin(QStringLiteral("espessura"), QStringLiteral("lineWidth"), n.number(QStringLiteral("lineWidth"), 0.2), 0, 10);
  lw->setSingleStep(0.1);
  form->addRow(QStringLiteral("Espessura:"), lw);
  form->addRow(QStringLiteral("Cor:"), colorButton(n, QStringLiteral("color"), QStringLiteral("cor")));
  if (n.element == u"Rect")
    form->addRow(QStringLiteral("Preenchimento:"), colorButton(n, QStringLiteral("fill"), QStringLiteral("preenchimento")));
}

void DesignerWindow::addPictureRows(QFormLayout* form, const TemplateNode& n) {
  auto* file = new QLineEdit(n.attribute(QStringLiteral("file")));
  file->setObjectName(QStringLiteral("arquivo"));
  auto applyFile = [this, file] {
    const QString v = file->text().trimmed();
    panelChange([v](TemplateNode& o) { o.set(QStringLiteral("file"), v); });
  };
  connect(file, &QLineEdit::editingFinished, this, applyFile);
  auto* browse = new QPushButton(QStringLiteral("..."));
  browse->setObjectName(QStringLiteral("escolherArquivo"));
  connect(browse, &QPushButton::clicked, this, [this, file, applyFile] {
    const QDir base = QFileInfo(path_).absoluteDir();
    QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Imagem"), base.path(),
                                                  QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp *.gif *.svg)"));
    if (chosen.isEmpty()) return;
    // Inside the template's folder the path is kept relative, so the folder can move.
    QString rel = base.relativeFilePath(chosen);
    file->setText(rel.startsWith(QStringLiteral("..")) ? chosen : rel);
    applyFile();
  });
  auto* row = new QHBoxLayout;
  row->addWidget(file, 1);
  row->addWidget(browse);
  form->addRow(QStringLiteral("Arquivo:"), row);
  auto* field = new QLineEdit(n.attribute(QStringLiteral("field")));
  field->setObjectName(QStringLiteral("campoImagem"));
  field->setToolTip(QStringLiteral("Campo com a imagem, por exemplo Logo.\"BB_IMG\"; usado no lugar do arquivo"));
  auto applyField = [this, field] {
    const QString v = field->text().trimmed();
    panelChange([v](TemplateNode& o) { o.set(QStringLiteral("field"), v); });
  };
  connect(field, &QLineEdit::editingFinished, this, applyField);
  form->addRow(QStringLiteral("Campo:"),
               withPicker(field, [field, applyField](const QString& s) { field->setText(s); applyField(); }, false));
  form->addRow(flagCheck(QStringLiteral("Manter a proporção"), QStringLiteral("keepAspect"), QStringLiteral("proporcao"),
                         shownUnlessOff(n, "keepAspect"), true));
}

void DesignerWindow::addQRCodeRows(QFormLayout* form, const TemplateNode& n) {
  auto* text = new QLineEdit(n.has(QStringLiteral("text")) ? n.attribute(QStringLiteral("text")) : n.text);
  text->setObjectName(QStringLiteral("textoQR"));
  auto applyText = [this, text] {
    const QString v = text->text();
    panelChange([v](TemplateNode& o) {
      o.text.clear();
      o.set(QStringLiteral("text"), v);
    });
  };
  connect(text, &QLineEdit::editingFinished, this, applyText);
  form->addRow(QStringLiteral("Conteúdo:"),
               withPicker(text, [text, applyText](const QString& s) { text->insert(s); applyText(); }, true));
  auto* level = new QComboBox;
  level->setObjectName(QStringLiteral("nivel"));
  for (const char* l : {"L", "M", "Q", "H"}) level->addItem(QLatin1String(l));
  level->setCurrentText(n.attribute(QStringLiteral("level"), QStringLiteral("M")).toUpper());
  connect(level, &QComboBox::activated, this, [this, level](int) {
    const QString v = level->currentText() == u"M" ? QString() : level->currentText();
    panelChange([v](TemplateNode& o) { o.set(QStringLiteral("level"), v); });
  });
  form->addRow(QStringLiteral("Correção de erros:"), level);
}

}  // namespace pk::designer
