#include "vx/DBControls.h"
#include "vx/TypedInput.h"

#include <QAbstractSpinBox>

#include "vx/EditMask.h"
#include "vx/MaskedEdit.h"

#include "pk/format.h"

#include "pk/data/typeddate.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTimer>

namespace vx {

TFieldLink::~TFieldLink() = default;

int TFieldLink::FieldIndex() const { return FDataSet ? FDataSet->FindField(FDataField) : -1; }

std::optional<TFieldInfo> TFieldLink::Field() const {
  const int i = FieldIndex();
  if (i < 0) return std::nullopt;
  return FDataSet->Field(i);
}

QVariant TextToFieldValue(const TFieldInfo& field, const QString& text, const QString& caption) {
  const QString t = text.trimmed();
  const QString label = caption.isEmpty() ? field.Label() : caption;
  if (t.isEmpty() && field.Kind() != TFieldKind::String) return QVariant();
  switch (field.Kind()) {
    case TFieldKind::Integer:
    case TFieldKind::Float:
      // Read as every number typed is, refused naming the field.
      try {
        return pk::data::typedNumber(field.Data(), t, label);
      } catch (const pk::data::DataError& e) {
        throw DataSetError(QString::fromUtf8(e.what()));
      }
    case TFieldKind::Date:
    case TFieldKind::DateTime: {
      // The time of day typed (or shown) with the date is kept; a day its month lacks is refused.
      const bool withTime = field.Kind() == TFieldKind::DateTime;
      const pk::data::TypedDate d = pk::data::readTypedDate(t, label, withTime);
      if (!d.refusal.isEmpty()) throw DataSetError(d.refusal);
      if (!d.value.isValid()) return QVariant();
      return withTime ? QVariant(d.value) : QVariant(d.value.date());
    }
    default:
      return text;
  }
}

QString StorableText(const TDataSetIntf* ds, int field, QString text, QString& leftOut) {
  if (!ds || field < 0) return text;
  for (QString c = ds->UnstorableCharacter(field, text); !c.isEmpty(); c = ds->UnstorableCharacter(field, text)) {
    if (!leftOut.contains(c)) leftOut += c;
    text.remove(c);
  }
  return text;
}

QString StorableUpperCase(const TDataSetIntf* ds, int field, const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
    const QString letter = text.mid(i, n);
    const QString upper = letter.toUpper();
    out += ds && field >= 0 && !ds->UnstorableCharacter(field, upper).isEmpty() ? letter : upper;
    i += n - 1;
  }
  return out;
}

namespace {

// The characters of a text, a surrogate pair as one.
QStringList CharactersOf(const QString& text) {
  QStringList out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
    out << text.mid(i, n);
    i += n - 1;
  }
  return out;
}

constexpr int kNoticeMs = 8000;

// The window a notice belongs to, and closes with: the control's own window, a window of its own or
// a sub-window of the main window's area (the top-level window there is the main window, which
// outlives it).
QWidget* NoticeHost(QWidget* control) {
  QWidget* w = control;
  while (QWidget* parent = w->parentWidget()) {
    if (w->isWindow() || qobject_cast<QMdiSubWindow*>(parent)) break;
    w = parent;
  }
  return w;
}

}  // namespace

// A notice inside the window, beside the control: a box would take the focus, and with it the keys
// typed after what it tells of, and close on the first of them. One notice a window: while it shows
// for a field, what else is left out of that field joins it (the characters named, the length said
// once), and another field's notice takes its place.
namespace {
void Notice(QWidget* control, const QString& caption, const QString& characters, int length, int lineBreak,
            const QString& sentence = {}) {
  QWidget* window = NoticeHost(control);
  auto* notice = window->findChild<QLabel*>(QStringLiteral("AvisoCaracteres"), Qt::FindDirectChildrenOnly);
  QStringList named;
  int told = 0, toldBreak = 1;
  QString number;  // what a number's field did not take (the last said)
  if (notice && notice->isVisible() && notice->property("pkCaption").toString() == caption) {
    named = notice->property("pkCharacters").toStringList();
    told = notice->property("pkLength").toInt();
    toldBreak = notice->property("pkLineBreak").toInt();
    number = notice->property("pkNumber").toString();
  }
  if (!sentence.isEmpty()) number = sentence;
  for (const QString& c : CharactersOf(characters))
    if (!named.contains(c)) named << c;
  if (length > 0) {
    told = length;
    toldBreak = lineBreak;
  }
  if (!notice) {
    notice = new QLabel(window);
    notice->setObjectName(QStringLiteral("AvisoCaracteres"));
    notice->setWordWrap(true);
    notice->setFocusPolicy(Qt::NoFocus);
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);  // never in the way of a click
    // A tooltip's colours, framed, so it stands out from the fields under it.
    QPalette look = notice->palette();
    look.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
    look.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
    notice->setPalette(look);
    notice->setAutoFillBackground(true);
    notice->setFrameShape(QFrame::Box);
    notice->setMargin(3);
    auto* timer = new QTimer(notice);
    timer->setObjectName(QStringLiteral("pkNoticeTimer"));
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, notice, &QWidget::hide);
  }
  QStringList said;
  if (!named.isEmpty()) {
    QStringList quoted;
    for (const QString& c : named) quoted << u'"' + c + u'"';
    const QString list = quoted.size() == 1 ? quoted.first()
                                            : quoted.mid(0, quoted.size() - 1).join(QStringLiteral(", ")) +
                                                  QStringLiteral(" e ") + quoted.last();
    said << (named.size() == 1
                 ? QStringLiteral("O campo \"%1\" não aceita o caractere %2: o banco de dados não guarda esse "
                                  "caractere. Ele foi deixado de fora.")
                       .arg(caption, list)
                 : QStringLiteral("O campo \"%1\" não aceita os caracteres %2: o banco de dados não guarda esses "
                                  "caracteres. Eles foram deixados de fora.")
                       .arg(caption, list));
  }
  if (told > 0)
    said << (toldBreak > 1 ? QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres, cada quebra de linha "
                                            "contando %3: o que passou disso ficou de fora.")
                                 .arg(caption)
                                 .arg(told)
                                 .arg(toldBreak)
                           : QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres: o que passou disso ficou "
                                            "de fora.")
                                 .arg(caption)
                                 .arg(told));
  if (!number.isEmpty()) said << number;
  notice->setText(said.join(u' '));
  notice->setProperty("pkCaption", caption);
  notice->setProperty("pkCharacters", named);
  notice->setProperty("pkLength", told);
  notice->setProperty("pkLineBreak", toldBreak);
  notice->setProperty("pkNumber", number);
  // Below the control, or above it where the window ends first; as wide as the control, within reason.
  const int width = std::min(std::max(control->width(), 320), std::max(120, window->width() - 8));
  notice->setFixedWidth(width);
  notice->setFixedHeight(notice->heightForWidth(width));
  const QPoint at = control->mapTo(window, QPoint(0, 0));
  int y = at.y() + control->height() + 2;
  if (y + notice->height() > window->height()) y = std::max(0, at.y() - notice->height() - 2);
  const int x = std::clamp(at.x(), 0, std::max(0, window->width() - width));
  notice->move(x, y);
  notice->raise();
  notice->show();
  notice->findChild<QTimer*>(QStringLiteral("pkNoticeTimer"))->start(kNoticeMs);
}
}  // namespace

void FocusRefused(QWidget* field) {
  if (!field || !field->isVisible()) return;
  // Back to its window when the desktop did not give the activation back after the box.
  if (QApplication::activeWindow() != field->window()) field->window()->activateWindow();
  field->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

void TellLeftOut(QWidget* control, const QString& caption, const QString& characters) {
  if (!control || characters.isEmpty()) return;
  Notice(control, caption, characters, 0, 1);
}

void TellTooLong(QWidget* control, const QString& caption, int length, int lineBreak) {
  if (!control || length <= 0) return;
  Notice(control, caption, QString(), length, lineBreak);
}

void TellNumberNotTaken(QWidget* control, const QString& caption, int most, bool foreign, const QString& text) {
  if (!control) return;
  const QString typed = text.simplified();
  Notice(control, caption, QString(), 0, 1,
         foreign ? QStringLiteral("O campo \"%1\" guarda telefones do Brasil: \"%2\" é de outro país e ficou de fora.")
                       .arg(caption, typed)
                 : QStringLiteral("O campo \"%1\" aceita no máximo %2 dígitos: \"%3\" passaria disso e ficou de fora.")
                       .arg(caption)
                       .arg(most)
                       .arg(typed));
}

namespace {
// What a line edit set up by StopAtLength names: asked when it is told.
class LengthStop : public QObject {
 public:
  LengthStop(QLineEdit* edit, std::function<QString()> caption) : QObject(edit), FCaption(std::move(caption)) {
    setObjectName(QStringLiteral("pkLengthStop"));
    connect(edit, &QLineEdit::inputRejected, this, [edit] {
      // (A mask or a validator refuses keys too: only a full edit was stopped by its length.)
      if (edit->inputMask().isEmpty() && edit->text().size() >= edit->maxLength()) LineEditStopped(edit);
    });
  }
  std::function<QString()> FCaption;
};

LengthStop* LengthStopOf(QLineEdit* edit) {
  // (Only a LengthStop bears the name.)
  return edit ? static_cast<LengthStop*>(edit->findChild<QObject*>(QStringLiteral("pkLengthStop"), Qt::FindDirectChildrenOnly))
              : nullptr;
}
}  // namespace

void StopAtLength(QLineEdit* edit, std::function<QString()> caption) {
  if (!edit) return;
  if (LengthStop* stop = LengthStopOf(edit))
    stop->FCaption = std::move(caption);
  else
    new LengthStop(edit, std::move(caption));
}

void LineEditStopped(QLineEdit* edit) {
  LengthStop* stop = LengthStopOf(edit);
  // A line edit of no column's length (32767, Qt's own) stops nothing worth a word.
  if (!stop || !edit->inputMask().isEmpty() || edit->maxLength() >= 32767) return;
  QWidget* control = edit;
  // The notice goes beside the control the edit is part of (a combo box's).
  if (auto* combo = qobject_cast<QComboBox*>(edit->parentWidget())) control = combo;
  TellTooLong(control, stop->FCaption ? stop->FCaption() : QString(), edit->maxLength());
}

// ---------------------------------------------------------------------------------------------
// The drop rule of the data controls.

void DropText(QDropEvent* e, const QString& part, const std::function<void(QDropEvent*)>& drop) {
  const QMimeData* data = e->mimeData();
  if (!data || part == data->text()) {
    drop(e);
    return;
  }
  if (part.isEmpty()) {  // nothing goes in: the drop is refused
    e->setDropAction(Qt::IgnoreAction);
    e->ignore();
    return;
  }
  QMimeData fitted;
  fitted.setText(part);
  QDropEvent cut(e->position(), e->possibleActions(), &fitted, e->buttons(), e->modifiers(), e->type());
  cut.setDropAction(e->dropAction());
  drop(&cut);
  e->setAccepted(cut.isAccepted());
  // A copy: the source keeps what did not go in, and what did.
  e->setDropAction(cut.isAccepted() ? Qt::CopyAction : Qt::IgnoreAction);
}

namespace {
// The shown form of an empty edit of the input mask: its literals, and `blank` on each input position.
QString MaskPositions(const QString& inputMask, QChar* blank) {
  QLineEdit empty;
  empty.setInputMask(inputMask);
  const QString blankPart = inputMask.contains(u';') ? inputMask.section(u';', -1) : QString();
  *blank = blankPart.isEmpty() ? QChar(u' ') : blankPart.at(0);
  return empty.displayText();
}
}  // namespace

void PlaceClickInMask(QLineEdit* edit) {
  if (edit->inputMask().isEmpty() || edit->hasSelectedText()) return;
  QChar blank;
  const QString positions = MaskPositions(edit->inputMask(), &blank);
  const QString shown = edit->displayText();
  int end = 0;
  bool full = true;
  for (int i = 0; i < std::min(positions.size(), shown.size()); ++i)
    if (positions[i] == blank) {
      if (shown[i] != blank) end = i + 1;
      else full = false;
    }
  // Past a full one no key goes in: it is typed over whole, as a number is.
  if (full && end > 0 && edit->cursorPosition() >= end) edit->selectAll();
  else if (edit->cursorPosition() > end) edit->setCursorPosition(end);
}

void TypeOverWhole(QLineEdit* edit, std::function<bool()> applies) {
  class Watch : public QObject {
   public:
    Watch(QLineEdit* e, std::function<bool()> applies) : QObject(e), FEdit(e), FApplies(std::move(applies)) {
      e->installEventFilter(this);
    }

   protected:
    bool eventFilter(QObject*, QEvent* e) override {
      switch (e->type()) {
        case QEvent::FocusIn:
          // After the edit's own handling, which places the cursor.
          FEdit->event(e);
          if (FApplies()) FTypedOver.FocusIn(FEdit, static_cast<QFocusEvent*>(e));
          return true;
        case QEvent::MouseButtonRelease:
          if (FApplies()) FTypedOver.MousePressed(FEdit);
          return false;
        case QEvent::FocusOut: FTypedOver.FocusOut(); return false;
        default: return false;
      }
    }

   private:
    QLineEdit* FEdit;
    std::function<bool()> FApplies;
    TTypedOver FTypedOver;
  };
  new Watch(edit, std::move(applies));
}

namespace {
// The refusal of what a whole-number box holds (TypeWholeNumber), empty when it is taken.
QString WholeNumberRefusal(const QLineEdit* edit, const QString& caption) {
  const pk::format::TypedNumber n = pk::format::readTypedNumber(edit->text(), 0);
  bool fits = n.reading == pk::format::TypedNumber::Empty;
  if (n.ok()) {
    const qint64 v = n.plain.toLongLong(&fits);
    fits = fits && v >= 0 && v <= edit->property("pkWholeMost").toLongLong();
  }
  return fits ? QString() : pk::data::invalidValueMessage(caption, edit->text(), QMetaType::LongLong);
}
}  // namespace

void TypeWholeNumber(QLineEdit* edit, std::function<QString()> caption, qint64 most) {
  // (A minus sign is no key of these boxes, nor a letter: they take neither.)
  static const QRegularExpression keys(QStringLiteral("[0-9.,]*"));
  edit->setValidator(new QRegularExpressionValidator(keys, edit));
  edit->setProperty("pkWholeMost", most);
  if (edit->accessibleName().isEmpty()) edit->setAccessibleName(caption());
  TypeOverWhole(edit, [] { return true; });
  class Leave : public QObject {
   public:
    Leave(QLineEdit* e, std::function<QString()> caption) : QObject(e), FEdit(e), FCaption(std::move(caption)) {
      e->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::FocusIn) {
        FEdit->setProperty("pkWholeToldByCommand", QVariant());  // leaving again is worth a word again
      } else if (e->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Tell();
      } else if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) Tell();
      }
      return false;
    }

   private:
    // Once the focus change is over: a command the click started may have told it meanwhile.
    void Tell() {
      if (FTelling || WholeNumberRefusal(FEdit, FCaption()).isEmpty()) return;
      FTelling = true;
      QTimer::singleShot(0, this, [this] {
        FTelling = false;
        const QString why = WholeNumberRefusal(FEdit, FCaption());
        if (why.isEmpty() || !FEdit->isVisible() || FEdit->property("pkWholeToldByCommand").toString() == FEdit->text())
          return;
        QMessageBox::warning(FEdit->window(), QStringLiteral("Aviso"), why);
        FocusRefused(FEdit);
      });
    }
    QLineEdit* FEdit;
    std::function<QString()> FCaption;
    bool FTelling = false;
  };
  new Leave(edit, std::move(caption));
}

bool TakesWholeNumber(const QLineEdit* edit) { return edit && edit->property("pkWholeMost").isValid(); }

qint64 WholeNumberOf(QLineEdit* edit, const QString& caption) {
  const QString why = WholeNumberRefusal(edit, caption);
  if (!why.isEmpty()) {
    // The box telling it leaves the focus in it, its text chosen, to be typed again.
    if (edit->isVisible()) {
      edit->setFocus(Qt::OtherFocusReason);
      edit->selectAll();
    }
    edit->setProperty("pkWholeToldByCommand", edit->text());
    throw std::runtime_error(why.toStdString());
  }
  return pk::format::readTypedNumber(edit->text(), 0).plain.toLongLong();
}

QString LineEditTakes(QLineEdit* edit, const QString& text, const QPoint& at) {
  // An edit of the same mask, length and text takes the drop as the edit will.
  QLineEdit probe;
  probe.setInputMask(edit->inputMask());
  probe.setMaxLength(edit->maxLength());
  probe.setText(edit->text());
  probe.setCursorPosition(edit->cursorPositionAt(at));
  const int from = probe.cursorPosition();
  probe.insert(text);
  if (edit->inputMask().isEmpty()) {
    const QString taken = probe.text().mid(from, probe.text().size() - edit->text().size());
    return taken == text ? text : taken;
  }
  // With a mask: the characters placed on its input positions, against those of the text that are
  // not the mask's own literals.
  QChar blankChar;
  const QString positions = MaskPositions(edit->inputMask(), &blankChar);
  const QString placed = probe.displayText();
  QString taken, literals;
  for (int i = 0; i < positions.size(); ++i) {
    const bool input = positions[i] == blankChar;
    if (!input) literals += positions[i];
    else if (i >= from && i < probe.cursorPosition() && i < placed.size()) taken += placed[i];
  }
  QString wanted;
  for (const QChar c : text)
    if (!literals.contains(c)) wanted += c;
  return taken.compare(wanted, Qt::CaseInsensitive) == 0 ? text : taken;
}

bool FilterLineEditDrop(QLineEdit* edit, QEvent* e, const TDataSetIntf* ds, int field, const QString& caption) {
  // The drop handed on to the line edit itself passes.
  static QEvent* passing = nullptr;
  if (e->type() != QEvent::Drop || e == passing || !edit || edit->isReadOnly()) return false;
  auto* d = static_cast<QDropEvent*>(e);
  if (!d->mimeData() || !d->mimeData()->hasText() || d->source() == edit) return false;
  QString leftOut;
  const QString text = StorableText(ds, field, d->mimeData()->text(), leftOut);
  if (!leftOut.isEmpty()) TellLeftOut(edit, caption, leftOut);
  const QString taken = LineEditTakes(edit, text, d->position().toPoint());
  if (taken.size() < text.size()) LineEditStopped(edit);
  DropText(d, taken, [edit](QDropEvent* x) {
    QEvent* outer = std::exchange(passing, x);
    QCoreApplication::sendEvent(edit, x);
    passing = outer;
  });
  return true;
}

namespace {
QString CaptionOf(const TFieldLink& link) {
  const std::optional<TFieldInfo> f = link.Field();
  return f ? f->Label() : link.DataField();
}

// A value refused is named as the window labels its control ("Valor Recebido"), else by its field's
// label.
QString RefusalCaption(TFieldLink& link) {
  if (const QString shown = LabelOf(link.Widget()); !shown.isEmpty()) return shown;
  return CaptionOf(link);
}
}  // namespace

// ---------------------------------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
  // (First: its edits are made whole before the field hears of them.)
  FTyping = TMaskedEdit::Of(this);
  FTyping->SetFilter([this](const QString& t) {
    QString leftOut;
    const QString storable = StorableText(FDataSet, FieldIndex(), t, leftOut);
    if (!leftOut.isEmpty()) TellLeftOut(this, CaptionOf(*this), leftOut);
    return FUpper ? StorableUpperCase(FDataSet, FieldIndex(), storable) : storable;
  });
  StopAtLength(this, [this] { return CaptionOf(*this); });
  connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
    // A character the field cannot hold stops where it is typed, pasted or dropped; so does the
    // punctuation of a CPF/CNPJ, telephone or CEP typed bare ("529.982.247-25" pasted): the field
    // holds the digits, as its mask shows them elsewhere.
    QString leftOut;
    const auto kept = [&](const QString& text) {
      const QString storable = StorableText(FDataSet, FieldIndex(), text, leftOut);
      return inputMask().isEmpty() ? pk::format::bareNumber(FDataField, storable) : storable;
    };
    const QString storable = kept(t);
    if (storable != t) {
      const int pos = int(kept(t.left(cursorPosition())).size());
      setText(storable);
      setCursorPosition(pos);
    }
    if (!leftOut.isEmpty()) TellLeftOut(this, CaptionOf(*this), leftOut);
    if (FUpper) {
      // Upper case as the field will hold it: a letter whose upper case it cannot hold stays.
      // (A letter may become two, "ß" "SS": the cursor stays after what was before it.)
      const int pos = int(StorableUpperCase(FDataSet, FieldIndex(), text().left(cursorPosition())).size());
      const QString up = StorableUpperCase(FDataSet, FieldIndex(), text());
      if (up != text()) {
        setText(up);
        setCursorPosition(pos);
      }
    }
    FDirty = true;
  });
  // Enter hands the value over where the user is (leaving is the focus-out's).
  connect(this, &QLineEdit::editingFinished, this, [this] {
    if (!FLeaving && hasFocus()) TakeTyped();
  });
  MakeTypedInput(this, [this] { return FDirty && !FReadOnly && !FLoading; }, [this] { return TakeTyped(); },
                 [this] { Reload(); });
}

QString TDBEdit::CurrentEditMask() const { return FTyping->Form(); }

void TDBEdit::CommitOnLeave(int focusReason) {
  try {
    WriteField();
  } catch (const DataSetError& e) {
    // Told once the focus change is over; the typed text stays and the edit takes the focus back,
    // so a value that does not fit its field is neither lost nor saved as empty.
    TellRefusedOnLeave(this, e.message(), focusReason);
  }
}

bool TDBEdit::TakeTyped() {
  try {
    WriteField();
  } catch (const DataSetError& e) {
    TellRefused(this, e.message());
    return false;
  }
  return true;
}

bool TypedOverField(const TFieldInfo& f, bool masked) { return (f.IsNumeric() && !masked) || f.IsDate(); }

QString FieldEditMask(const TFieldInfo& f) {
  if (!f.EditMask().isEmpty()) return f.EditMask();
  return f.IsDate() ? DateEditMask(f.Kind() == TFieldKind::DateTime) : QString();
}

QString DateEditMask(bool withTime) {
  return withTime ? QStringLiteral("!99/99/9999 99:99;1;_") : QStringLiteral("!99/99/9999;1;_");
}

void TypeOverWhole(QAbstractSpinBox* box) {
  class Watch : public QObject {
   public:
    explicit Watch(QAbstractSpinBox* b) : QObject(b), FBox(b) { b->installEventFilter(this); }

   protected:
    bool eventFilter(QObject*, QEvent* e) override {
      // (after the click has placed the cursor)
      if (e->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, FBox, [box = FBox] { box->selectAll(); });
      return false;
    }

   private:
    QAbstractSpinBox* FBox;
  };
  new Watch(box);
}

bool TDBEdit::TypedOver() const {
  const int i = FieldIndex();
  if (i < 0) return false;
  return TypedOverField(FDataSet->Field(i), !inputMask().isEmpty());
}

void TTypedOver::FocusIn(QLineEdit* edit, const QFocusEvent* e) {
  FFocused = true;
  // Back from the edit's own context menu the selection stays as it was.
  if (e->reason() == Qt::PopupFocusReason) return;
  edit->selectAll();
  // The click that gave the focus places the cursor after it came: the text is selected again after
  // that press. So is it after the first click into a field the focus reached otherwise (Tab, the
  // window opening on it, the window back after a box): the user had not been in the field yet.
  FOnPress = true;
  FTextOnFocus = edit->text();
}

void TTypedOver::MousePressed(QLineEdit* edit) {
  // A press with no focus-in before it gives the focus as well: a click whose focus change showed a
  // box (the field left refused its value) reaches this edit only once the box is closed. Once
  // something was typed, a click places the cursor.
  const bool first = std::exchange(FOnPress, false) && edit->text() == FTextOnFocus;
  if (first || !FFocused) edit->selectAll();
}

void TTypedOver::FocusOut() {
  FOnPress = false;
  FFocused = false;
}

void TDBEdit::mousePressEvent(QMouseEvent* e) {
  QLineEdit::mousePressEvent(e);
  if (TypedOver()) FTypedOver.MousePressed(this);
}

void TDBEdit::dropEvent(QDropEvent* e) {
  const QMimeData* data = e->mimeData();
  if (isReadOnly() || !data || !data->hasText() || e->source() == this) {
    QLineEdit::dropEvent(e);
    return;
  }
  QString leftOut;
  const QString storable = StorableText(FDataSet, FieldIndex(), data->text(), leftOut);
  if (!leftOut.isEmpty()) TellLeftOut(this, CaptionOf(*this), leftOut);
  // An empty masked edit takes a drop from its first position, as a click into it starts there.
  const bool fromStart = !inputMask().isEmpty() && FTyping->Value().isEmpty();
  QDropEvent at(fromStart ? QPointF(contentsRect().left() + 1, e->position().y()) : e->position(), e->possibleActions(),
                data, e->buttons(), e->modifiers(), e->type());
  at.setDropAction(e->dropAction());
  const QString taken = LineEditTakes(this, storable, at.position().toPoint());
  if (taken.size() < storable.size()) LineEditStopped(this);
  DropText(&at, taken, [this](QDropEvent* d) { QLineEdit::dropEvent(d); });
  e->setDropAction(at.dropAction());
  e->setAccepted(at.isAccepted());
}

void TDBEdit::SetDataSource(TDataSetIntf* dataSet, const QString& dataField) {
  if (FDataSet) FDataSet->disconnect(this);
  FDataSet = dataSet;
  FDataField = dataField;
  FTyping->SetColumn(dataField, [this] { return CaptionOf(*this); });
  if (dataSet) {
    // Another record, or the same one read again or cancelled: pending text is no longer this
    // record's. A change of other fields, or the record going into edit, keeps it.
    connect(dataSet, &TDataSetIntf::CurrentChanged, this, &TDBEdit::Reload);
    connect(dataSet, &TDataSetIntf::LayoutChanged, this, &TDBEdit::Reload);
    connect(dataSet, &TDataSetIntf::DataChanged, this, &TDBEdit::Refresh);
    connect(dataSet, &TDataSetIntf::StateChanged, this, &TDBEdit::Refresh);
  }
  Reload();
}

void TDBEdit::Reload() {
  FDirty = false;
  Refresh();
}

void TDBEdit::Refresh() {
  if (FDirty) return;  // the user's text until it is written
  FLoading = true;
  const int i = FieldIndex();
  // The field's edit mask guides the typing; the field stores what the mask says it keeps. A mask
  // with optional positions takes the form that fits the stored value.
  const QString shown = i >= 0 && FDataSet->HasCurrent() ? FDataSet->DisplayText(i) : QString();
  FTyping->SetEditMask(i >= 0 ? FDataSet->Field(i).EditMask() : QString(), int(shown.size()));
  // A text field takes no more characters than its column holds (a formatted value shown may be
  // longer than what is stored).
  const int size = i >= 0 ? FDataSet->TextLength(i) : 0;
  if (inputMask().isEmpty()) setMaxLength(size > 0 ? qMax(size, int(shown.size())) : 32767);
  setText(shown);
  FDirty = false;
  FLoading = false;
}

void TDBEdit::UpdateRecord() { WriteField(); }

void TDBEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (TypedOver()) FTypedOver.FocusIn(this, e);
}

void TDBEdit::WriteField() {
  if (!FDirty || FLoading || FReadOnly) return;
  const int i = FieldIndex();
  if (i < 0) return;
  const QString typed = FTyping->Value();
  // A text the field refuses stays pending, so the next commit reports it again; the refusal names
  // the field as the window labels it.
  FDataSet->SetValue(i, TextToFieldValue(FDataSet->Field(i), typed, RefusalCaption(*this)));
  FDirty = false;
}

void TDBEdit::focusOutEvent(QFocusEvent* e) {
  // Its own menu open (a right click): the edit is still being typed into, its selection kept for
  // what the menu pastes over it.
  if (e->reason() == Qt::PopupFocusReason && QApplication::activePopupWidget() &&
      QApplication::activePopupWidget()->parentWidget() == this) {
    QLineEdit::focusOutEvent(e);
    return;
  }
  FTypedOver.FocusOut();
  FLeaving = true;
  QLineEdit::focusOutEvent(e);
  FLeaving = false;
  // A window closing, or a command's button clicked (the command takes or drops the typing itself),
  // leaves the text as it is.
  if (!isVisible() || LeftForCommand(this, e->reason())) return;
  CommitOnLeave(e->reason());
  if (!FDirty) Refresh();
}

// ---------------------------------------------------------------------------------------------

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::currentTextChanged, this, [this] {
    if (FLoading) return;
    // Typed text is written at once: a character the field cannot hold stops where it is typed.
    QString leftOut;
    const QString storable = StorableText(FDataSet, FieldIndex(), currentText(), leftOut);
    if (!leftOut.isEmpty() && isEditable()) {
      FLoading = true;
      setEditText(storable);
      FLoading = false;
      TellLeftOut(this, CaptionOf(*this), leftOut);
    }
    UpdateRecord();
  });
}

void TDBComboBox::childEvent(QChildEvent* e) {
  QComboBox::childEvent(e);
  // The line edit of a box made editable after it was bound, once the line edit is whole.
  if (e->type() == QEvent::ChildPolished && lineEdit() && e->child() == lineEdit()) BindLineEdit();
}

void TDBComboBox::BindLineEdit() {
  if (!lineEdit()) return;
  lineEdit()->installEventFilter(this);  // (once: a filter installed again only moves to the front)
  // A text typed into the box is no longer than its column holds.
  const int i = FieldIndex();
  if (const int size = i >= 0 ? FDataSet->TextLength(i) : 0; size > 0) lineEdit()->setMaxLength(size);
  StopAtLength(lineEdit(), [this] { return CaptionOf(*this); });
}

bool TDBComboBox::eventFilter(QObject* watched, QEvent* e) {
  if (watched == lineEdit() && !FReadOnly && FilterLineEditDrop(lineEdit(), e, FDataSet, FieldIndex(), CaptionOf(*this)))
    return true;
  return QComboBox::eventFilter(watched, e);
}

void TDBComboBox::SetDataSource(TDataSetIntf* dataSet, const QString& dataField) {
  if (FDataSet) FDataSet->disconnect(this);
  FDataSet = dataSet;
  FDataField = dataField;
  if (dataSet) {
    connect(dataSet, &TDataSetIntf::CurrentChanged, this, &TDBComboBox::Refresh);
    connect(dataSet, &TDataSetIntf::DataChanged, this, &TDBComboBox::Refresh);
    connect(dataSet, &TDataSetIntf::LayoutChanged, this, &TDBComboBox::Refresh);
  }
  Refresh();
}

void TDBComboBox::SetValues(const QStringList& values) {
  FValues = values;
  Refresh();
}

void TDBComboBox::Refresh() {
  FLoading = true;
  BindLineEdit();
  const int i = FieldIndex();
  const QString t = i >= 0 && FDataSet->HasCurrent() ? FDataSet->AsString(i) : QString();
  if (!FValues.isEmpty()) setCurrentIndex(int(FValues.indexOf(t.trimmed())));
  else if (isEditable()) setEditText(t);
  else setCurrentIndex(findText(t));
  FLoading = false;
}

void TDBComboBox::UpdateRecord() {
  const int i = FieldIndex();
  // Filling the list of a combo whose data set has no record is no choice to write.
  if (i < 0 || FReadOnly || !FDataSet->Active() || !FDataSet->HasCurrent()) return;
  if (!FValues.isEmpty()) {
    const QString value = FValues.value(currentIndex());
    if (currentIndex() < 0 || FDataSet->AsString(i).trimmed() == value) return;
    FDataSet->SetValue(i, value);
    return;
  }
  if (FDataSet->AsString(i) == currentText()) return;
  FDataSet->SetValue(i, currentText().isEmpty() ? QVariant() : QVariant(currentText()));
}

// ---------------------------------------------------------------------------------------------

namespace {
bool IsLineBreak(QChar c) { return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator; }

// A text coming into a memo with each line break as one "\n", as the editor keeps it ("\r\n" and a
// lone "\r" each make one line).
QString OneCharacterLineBreaks(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (QChar& c : text)
    if (c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  return text;
}
}  // namespace

TTextMemo::TTextMemo(QWidget* parent) : QPlainTextEdit(parent) {
  // Tab moves on to the next field: it is no character of a note.
  setTabChangesFocus(true);
}

int TTextMemo::StoredLength(const QString& text) const {
  qsizetype n = text.size();
  if (FLineBreak > 1)
    for (const QChar c : text)
      if (IsLineBreak(c)) n += FLineBreak - 1;
  return int(n);
}

// The text column holds so many characters: what would pass them is never inserted, as an edit box
// stops at its length, instead of failing when the record is saved. Taking an excess back once it
// is in left the editor's undo history pointing past the text.
int TTextMemo::Room(bool inPlaceOfSelection) const {
  const int max = MaxLength();
  if (max <= 0) return -1;
  const int length = StoredLength(toPlainText());
  const int selected = inPlaceOfSelection ? StoredLength(textCursor().selectedText()) : 0;
  return std::max(0, max - (length - selected));
}

QString TTextMemo::Fit(const QString& text, int room) {
  if (room < 0) return text;
  qsizetype cut = 0;
  int used = 0;
  while (cut < text.size()) {
    const qsizetype n = text[cut].isHighSurrogate() && cut + 1 < text.size() && text[cut + 1].isLowSurrogate() ? 2 : 1;
    const int cost = IsLineBreak(text[cut]) ? FLineBreak : int(n);
    if (used + cost > room) break;
    used += cost;
    cut += n;
  }
  if (cut < text.size()) TellTooLong(this, Caption(), MaxLength(), FLineBreak);
  return text.left(cut);
}

void TTextMemo::keyPressEvent(QKeyEvent* e) {
  // (Checked on the whole key text: a character beyond the first plane arrives as two halves.)
  if (!isReadOnly() && !e->text().isEmpty() && Storable(e->text()) != e->text()) {
    e->accept();
    return;
  }
  const int room = isReadOnly() ? -1 : Room();
  if (room >= 0) {
    // What the key would put into the text: a line break, or its printable text (a key with Ctrl
    // is a command).
    QString adds;
    const QString text = e->text();
    const bool command = (e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & Qt::AltModifier);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) adds = QStringLiteral("\n");
    else if (!command && !text.isEmpty() && (text.at(0).isPrint() || (text.at(0) == u'\t' && !tabChangesFocus())))
      adds = text;
    if (Fit(adds, room) != adds) {
      e->accept();
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(e);
}

void TTextMemo::inputMethodEvent(QInputMethodEvent* e) {
  const int room = isReadOnly() ? -1 : Room();
  const QString commit = isReadOnly() ? e->commitString() : Storable(e->commitString());
  if (commit == e->commitString() && (room < 0 || StoredLength(commit) <= room)) {
    QPlainTextEdit::inputMethodEvent(e);
    return;
  }
  QInputMethodEvent fitted(e->preeditString(), e->attributes());
  fitted.setCommitString(Fit(commit, room), e->replacementStart(), e->replacementLength());
  QPlainTextEdit::inputMethodEvent(&fitted);
  e->setAccepted(fitted.isAccepted());
}

void TTextMemo::insertFromMimeData(const QMimeData* source) {
  if (!source) return;
  const int room = Room();
  // Plain text only, one character per position, without what the field cannot hold, cut to the room.
  const QString text = Fit(Storable(OneCharacterLineBreaks(source->text())), room);
  if (text.isEmpty()) return;  // nothing fits: the text and its selection stay as they are
  QMimeData fitted;
  fitted.setText(text);
  QPlainTextEdit::insertFromMimeData(&fitted);
}

void TTextMemo::dropEvent(QDropEvent* e) {
  const QMimeData* data = e->mimeData();
  // Moved within the memo, the text only changes place.
  if (isReadOnly() || !data || !data->hasText() || e->source() == this || e->source() == viewport()) {
    QPlainTextEdit::dropEvent(e);
    return;
  }
  // What goes in: the drop lands on no selection (it goes where it is let go).
  const QString text = OneCharacterLineBreaks(data->text());
  const QString part = Fit(Storable(text), Room(false));
  DropText(e, part == text ? data->text() : part, [this](QDropEvent* d) { QPlainTextEdit::dropEvent(d); });
}

// ---------------------------------------------------------------------------------------------

TDBMemo::TDBMemo(QWidget* parent) : TTextMemo(parent) {
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!FLoading) FDirty = true;
  });
  MakeTypedInput(
      this, [this] { return FDirty && !FReadOnly; },
      [this] {
        try {
          UpdateRecord();
        } catch (const DataSetError& e) {
          TellRefused(this, e.message());
          return false;
        }
        return true;
      },
      [this] { Reload(); });
}

int TDBMemo::MaxLength() const {
  return FDataSet ? FDataSet->TextLength(FieldIndex()) : 0;
}

QString TDBMemo::Caption() const { return CaptionOf(*this); }

QString TDBMemo::Storable(const QString& text) {
  QString leftOut;
  QString storable = StorableText(FDataSet, FieldIndex(), text, leftOut);
  if (!leftOut.isEmpty()) TellLeftOut(this, CaptionOf(*this), leftOut);
  return storable;
}

void TDBMemo::SetDataSource(TDataSetIntf* dataSet, const QString& dataField) {
  if (FDataSet) FDataSet->disconnect(this);
  FDataSet = dataSet;
  FDataField = dataField;
  if (dataSet) {
    // As the edit box: leaving or cancelling the record drops pending text, other changes keep it.
    connect(dataSet, &TDataSetIntf::CurrentChanged, this, &TDBMemo::Reload);
    connect(dataSet, &TDataSetIntf::LayoutChanged, this, &TDBMemo::Reload);
    connect(dataSet, &TDataSetIntf::DataChanged, this, &TDBMemo::Refresh);
  }
  Reload();
}

void TDBMemo::Reload() {
  FDirty = false;
  Refresh();
}

void TDBMemo::Refresh() {
  if (FDirty) return;  // the user's text until it is written
  const int i = FieldIndex();
  const QString t = i >= 0 && FDataSet->HasCurrent() ? FDataSet->AsString(i) : QString();
  if (t == toPlainText()) return;
  FLoading = true;
  setPlainText(t);
  FDirty = false;
  FLoading = false;
}

void TDBMemo::UpdateRecord() {
  if (!FDirty || FReadOnly) return;
  const int i = FieldIndex();
  if (i < 0) return;
  // A text the field refuses stays pending: the save tells it.
  FDataSet->SetValue(i, toPlainText());
  FDirty = false;
  Refresh();  // what the field made of it (its validation may change it)
}

void TDBMemo::focusOutEvent(QFocusEvent* e) {
  QPlainTextEdit::focusOutEvent(e);
  // A window closing, or a command's button clicked, leaves the text to what comes next.
  if (!isVisible() || LeftForCommand(this, e->reason())) return;
  try {
    UpdateRecord();
  } catch (const DataSetError&) {
    // The text stays typed; the record window's checks report it.
  }
}

// ---------------------------------------------------------------------------------------------
// Drop-down items drawn indented by their level, with their picture.
namespace {
constexpr int IndentRole = Qt::UserRole + 1;
constexpr int ImageRole = Qt::UserRole + 2;
constexpr int IndentUnit = 8;  // pixels per indent unit

class IndentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& idx) const override {
    QStyleOptionViewItem o = option;
    o.rect.setLeft(o.rect.left() + idx.data(IndentRole).toInt() * IndentUnit);
    QStyledItemDelegate::paint(p, o, idx);
  }
};
}  // namespace

TVXDBLookupComboTree::TVXDBLookupComboTree(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(8);
  setItemDelegate(new IndentDelegate(this));
  connect(this, &QComboBox::currentIndexChanged, this, [this] { Change(); });
  // Our own inline completion instead of the combo's, which takes the first name in list order.
  setCompleter(nullptr);
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& typed) { Complete(typed); });
  lineEdit()->installEventFilter(this);
}

int TVXDBLookupComboTree::BestCompletion(const QString& typed) const {
  // The name typed whole first, then the shortest one it begins ("Campin": "Campinas" before
  // "Campina do Monte Alegre", which sorts first); list order among names of one length.
  int best = -1;
  for (int i = 0; i < count(); ++i) {
    const QString item = itemText(i);
    if (!item.startsWith(typed, Qt::CaseInsensitive)) continue;
    if (item.size() == typed.size()) return i;
    if (best < 0 || item.size() < itemText(best).size()) best = i;
  }
  return best;
}

void TVXDBLookupComboTree::Complete(const QString& typed) {
  // Deleting completes nothing, so Backspace can take back what was completed.
  const bool deleting = typed.size() <= FTyped.size() && FTyped.startsWith(typed, Qt::CaseInsensitive);
  FTyped = typed;
  if (typed.isEmpty() || deleting) return;
  const int best = BestCompletion(typed);
  if (best < 0) return;
  const QString item = itemText(best);
  lineEdit()->setText(item);
  lineEdit()->setSelection(int(typed.size()), int(item.size() - typed.size()));
}

TVXDBLookupComboTree::~TVXDBLookupComboTree() {
  if (FDataSet) FDataSet->disconnect(this);
  if (FListSet) FListSet->disconnect(this);
}

void TVXDBLookupComboTree::SetDataSource(TDataSetIntf* dataSet) {
  if (FDataSet) FDataSet->disconnect(this);
  FDataSet = dataSet;
  if (dataSet) {
    connect(dataSet, &TDataSetIntf::CurrentChanged, this, &TVXDBLookupComboTree::DataChange);
    connect(dataSet, &TDataSetIntf::DataChanged, this, &TVXDBLookupComboTree::DataChange);
    connect(dataSet, &TDataSetIntf::LayoutChanged, this, &TVXDBLookupComboTree::ActiveChange);
  }
  ActiveChange();
}

void TVXDBLookupComboTree::SetDataField(const QString& name) {
  if (name == FDataField) return;
  FDataField = name;
  ActiveChange();
}

void TVXDBLookupComboTree::SetListSource(TDataSetIntf* listSet) {
  if (FListSet) FListSet->disconnect(this);
  FListSet = listSet;
  if (listSet) connect(listSet, &TDataSetIntf::LayoutChanged, this, &TVXDBLookupComboTree::UpdateListFields);
  UpdateListFields();
}

void TVXDBLookupComboTree::SetKeyField(const QString& v) {
  if (v != FKeyFieldName) { FKeyFieldName = v; UpdateListFields(); }
}
void TVXDBLookupComboTree::SetListField(const QString& v) {
  if (v != FListFieldName) { FListFieldName = v; UpdateListFields(); }
}
void TVXDBLookupComboTree::SetLevelField(const QString& v) {
  if (v != FLevelFieldName) { FLevelFieldName = v; UpdateListFields(); }
}
void TVXDBLookupComboTree::SetImageIndexField(const QString& v) {
  if (v != FImageIndexFieldName) { FImageIndexFieldName = v; UpdateListFields(); }
}

void TVXDBLookupComboTree::SetKeyValue(const QVariant& v) {
  if (v == FKeyValue && v.isNull() == FKeyValue.isNull()) return;
  FKeyValue = v;
  UpdateData();
}

int TVXDBLookupComboTree::ItemIndent(int item) const { return itemData(item, IndentRole).toInt(); }
int TVXDBLookupComboTree::ItemImage(int item) const { return itemData(item, ImageRole).toInt(); }

void TVXDBLookupComboTree::CheckNotCircular() {
  if (FListSet && FListSet->Active() && FListSet == FDataSet)
    throw DataSetError(QStringLiteral("Circular datalinks are not allowed"));
}

void TVXDBLookupComboTree::UpdateListFields() {
  FKeyField = FListField = FLevelField = FImageIndexField = -1;
  if (FListSet && FListSet->Active() && !FKeyFieldName.isEmpty()) {
    CheckNotCircular();
    FKeyField = FListSet->FieldByName(FKeyFieldName);
    if (!FLevelFieldName.isEmpty()) FLevelField = FListSet->FieldByName(FLevelFieldName);
    if (!FImageIndexFieldName.isEmpty()) FImageIndexField = FListSet->FieldByName(FImageIndexFieldName);
    if (!FListFieldName.isEmpty()) FListField = FListSet->FieldByName(FListFieldName);
  }
  PopulateList();
  DataChange();
}

void TVXDBLookupComboTree::PopulateList() {
  FRefreshing = true;
  clear();
  setEditText(QString());
  if (FListSet && FListSet->Active() && FListField >= 0) {
    const int saved = FListSet->RecNo();
    const int n = FListSet->RecordCount();
    for (int r = 0; r < n; ++r) {
      const int image = FImageIndexField >= 0 ? FListSet->ValueAt(r, FImageIndexField).toInt() : -1;
      const int indent = FLevelField >= 0 ? 2 * FListSet->ValueAt(r, FLevelField).toInt() : 0;
      const QString caption = TDataSetIntf::FormatValue(FListSet->Field(FListField), FListSet->ValueAt(r, FListField));
      if (image >= 0 && image < Images.size()) addItem(Images[image], caption);
      else addItem(caption);
      setItemData(count() - 1, indent, IndentRole);
      setItemData(count() - 1, image, ImageRole);
    }
    if (saved > 0) FListSet->SetRecNo(saved);
  }
  setCurrentIndex(-1);
  FRefreshing = false;
}

void TVXDBLookupComboTree::DataChange() {
  if (!FListSet || !FListSet->Active() || FKeyField < 0) return;
  FDataFieldIndex = FDataSet ? FDataSet->FindField(FDataField) : -1;
  if (FDataFieldIndex < 0 || !FDataSet->Active()) return;
  FRefreshing = true;
  FKeyValue = FDataSet->HasCurrent() ? FDataSet->Value(FDataFieldIndex) : QVariant();
  if (!FKeyValue.isNull() && FListSet->Locate({FListSet->Field(FKeyField).FieldName()}, {FKeyValue}, false, false)) {
    setCurrentIndex(FListSet->RecNo() - 1);
  } else {
    setCurrentIndex(-1);
    setEditText(QString());
    FListSet->First();
  }
  FRefreshing = false;
}

void TVXDBLookupComboTree::ActiveChange() {
  if (FDataSet && FDataSet->Active() && !FDataField.isEmpty()) {
    CheckNotCircular();
    FDataFieldIndex = FDataSet->FieldByName(FDataField);
    DataChange();
  }
}

void TVXDBLookupComboTree::Change() {
  if (FListSet && FListSet->Active() && !FKeyFieldName.isEmpty() && !FRefreshing) KeyValueChanged();
}

void TVXDBLookupComboTree::KeyValueChanged() {
  if (currentIndex() < 0) {
    SetKeyValue(QVariant());
  } else if (FKeyField >= 0 && FDataSet && FDataSet->Active() && FDataFieldIndex >= 0) {
    SelectRecord();
    SetKeyValue(FListSet->Value(FKeyField));
  }
  FRefreshing = false;
}

void TVXDBLookupComboTree::SelectRecord() { FListSet->SetRecNo(currentIndex() + 1); }

void TVXDBLookupComboTree::UpdateData() { SetFieldData(FKeyValue); }

void TVXDBLookupComboTree::SetFieldData(const QVariant& value) {
  if (!FDataSet || !FDataSet->HasCurrent() || FDataFieldIndex < 0) return;
  if (FDataSet->Field(FDataFieldIndex).ReadOnly()) return;
  FRefreshing = true;
  try {
    FDataSet->SetValue(FDataFieldIndex, value);
  } catch (...) {
    FRefreshing = false;
    throw;
  }
  FRefreshing = false;
}

bool TVXDBLookupComboTree::eventFilter(QObject* watched, QEvent* e) {
  if (watched == lineEdit() && e->type() == QEvent::Drop) {
    auto* d = static_cast<QDropEvent*>(e);
    if (d->mimeData() && d->mimeData()->hasText() && d->source() != lineEdit()) {
      // A text that names an item chooses it; any other would be gone when the box is left, so it
      // is refused and stays where it came from.
      const int item = findText(d->mimeData()->text().trimmed(), Qt::MatchFixedString);
      DropText(d, item >= 0 ? d->mimeData()->text() : QString(), [this, item](QDropEvent* x) {
        setCurrentIndex(item);
        x->acceptProposedAction();
      });
      return true;
    }
  }
  return QComboBox::eventFilter(watched, e);
}

void TVXDBLookupComboTree::focusOutEvent(QFocusEvent* e) {
  QComboBox::focusOutEvent(e);
  const QString typed = currentText();
  const int match = findText(typed, Qt::MatchExactly);
  if (match < 0) {
    // Text that is no item: nothing chosen, the field becomes null.
    setCurrentIndex(-1);
    setEditText(QString());
    Change();
  } else if (currentIndex() >= 0 && typed != itemText(currentIndex())) {
    setEditText(itemText(currentIndex()));
  } else if (currentIndex() < 0) {
    setCurrentIndex(match);
  }
}

}  // namespace vx
