#include "vx/MaskedEdit.h"

#include "vx/DBControls.h"
#include "vx/EditMask.h"

#include "pk/format.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace vx {

TMaskedEdit* TMaskedEdit::Of(QLineEdit* edit) {
  if (auto* typing = edit->findChild<TMaskedEdit*>(QString(), Qt::FindDirectChildrenOnly)) return typing;
  return new TMaskedEdit(edit);
}

TMaskedEdit::TMaskedEdit(QLineEdit* edit) : QObject(edit), FEdit(edit) {
  edit->installEventFilter(this);
  connect(edit, &QLineEdit::textEdited, this, &TMaskedEdit::Normalize);
}

void TMaskedEdit::SetEditMask(const QString& editMask, int length) {
  FMask = editMask;
  FForm = EditMaskHasForms(editMask) ? FitEditMask(editMask, length) : editMask;
  const QString input = InputMaskFromEditMask(FForm);
  if (input != FEdit->inputMask()) FEdit->setInputMask(input);
}

QString TMaskedEdit::Value() const {
  if (FForm.isEmpty()) return FEdit->text();
  const QString shown = FEdit->displayText();
  const QString value = MaskedTextToValue(FForm, shown);
  // A mask that keeps its literals (a date's) half filled is read as shown, its blanks too: without
  // them "1_/12/2026" read as another date, and "01/__/____" told as "01//".
  if (!value.isEmpty() && EditMaskKeepsLiterals(FForm)) {
    const QChar blank = Blank();
    for (const int p : EditMaskInputPositions(FForm))
      if (p >= shown.size() || shown[p] == blank) return shown;
  }
  return value;
}

bool TMaskedEdit::HasForms() const { return EditMaskHasForms(FMask); }

void TMaskedEdit::SetColumn(const QString& column, std::function<QString()> caption) {
  FKind = int(pk::format::numberKindOf(column));
  FCaption = std::move(caption);
}

// (A number's mask keeps no literals: its value is its digits, typed as a mask with forms is.)
bool TMaskedEdit::Typed() const { return HasForms() || (FKind != 0 && !FMask.isEmpty() && !EditMaskKeepsLiterals(FMask)); }

bool TMaskedEdit::Counted() const { return FKind != 0 && FMask.isEmpty(); }

bool TMaskedEdit::TakeNumber(QString& text) const {
  if (FKind == 0) return true;
  const pk::format::TypedDigits typed = pk::format::readTypedDigits(pk::format::NumberKind(FKind), text);
  if (typed.reading == pk::format::TypedDigits::Foreign) {
    TellNotTaken(text, true);
    return false;
  }
  text = typed.value;
  return true;
}

void TMaskedEdit::TellNotTaken(const QString& text, bool foreign) const {
  TellNumberNotTaken(FEdit, FCaption ? FCaption() : QString(), pk::format::mostDigits(pk::format::NumberKind(FKind)),
                     foreign, text);
}

QChar TMaskedEdit::Blank() const {
  const QString input = InputMaskFromEditMask(FForm);  // "<mask>;<blank>"
  return input.isEmpty() ? QChar(u' ') : input.back();
}

int TMaskedEdit::IndexAt(int pos) const {
  const QString shown = FEdit->displayText();
  const QChar blank = Blank();
  int n = 0;
  for (const int p : EditMaskInputPositions(FForm))
    if (p < pos && p < shown.size() && shown[p] != blank) ++n;
  return n;
}

TMaskedEdit::TState TMaskedEdit::Read() const {
  TState s;
  const QString shown = FEdit->displayText();
  const QChar blank = Blank();
  for (const int p : EditMaskInputPositions(FForm))
    if (p < shown.size() && shown[p] != blank) s.value += shown[p];
  s.caret = s.from = s.to = IndexAt(FEdit->cursorPosition());
  if (FEdit->hasSelectedText()) {
    s.from = IndexAt(FEdit->selectionStart());
    s.to = IndexAt(FEdit->selectionEnd());
  }
  return s;
}

void TMaskedEdit::Edit(const QString& value, int caret) {
  const TState now = Read();
  if (FEdit->displayText() != FShown) FUndo.clear(), FRedo.clear();
  if (value != now.value) {
    FUndo.append({now.value, now.caret});
    FRedo.clear();
  }
  Apply(value, caret);
}

void TMaskedEdit::Undo(bool back) {
  if (FEdit->displayText() != FShown) FUndo.clear(), FRedo.clear();
  QList<TStep>& from = back ? FUndo : FRedo;
  QList<TStep>& to = back ? FRedo : FUndo;
  if (from.isEmpty()) return;
  const TState now = Read();
  to.append({now.value, now.caret});
  const TStep step = from.takeLast();
  Apply(step.value, step.caret);
}

void TMaskedEdit::Apply(const QString& value, int caret) {
  const QString before = FEdit->displayText();
  FApplying = true;
  const QString form = FitEditMask(FMask, int(value.size()));
  if (form != FForm) {
    FForm = form;
    FEdit->setInputMask(InputMaskFromEditMask(form));
  }
  FEdit->setText(value);
  const QList<int> at = EditMaskInputPositions(form);
  FEdit->setCursorPosition(caret < at.size() ? at[caret] : int(FEdit->displayText().size()));
  FShown = FEdit->displayText();
  FApplying = false;
  if (FEdit->displayText() != before) emit FEdit->textEdited(FEdit->text());
}

void TMaskedEdit::Insert(const QString& text) {
  if (Counted()) {
    const int from = FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
    Insert(text, from, FEdit->hasSelectedText() ? FEdit->selectionEnd() : from);
    return;
  }
  const TState s = Read();
  Insert(text, s.from, s.to);
}

void TMaskedEdit::Insert(const QString& text, int from, int to) {
  QString taken = FFilter ? FFilter(text) : text;
  if (!TakeNumber(taken)) return;
  if (Counted()) {
    // [from, to) of the text: the line edit puts it in (its own undo), once the number has room for it.
    QString after = FEdit->text();
    after.replace(from, to - from, taken);
    const pk::format::NumberKind kind = pk::format::NumberKind(FKind);
    if (pk::format::readTypedDigits(kind, after).digits > pk::format::mostDigits(kind)) {
      TellNotTaken(text, false);
      return;
    }
    FEdit->setSelection(from, to - from);
    FEdit->insert(taken);
    return;
  }
  const TMaskedValue typed = TypeIntoEditMask(FMask, Read().value, from, to, taken);
  if (FKind != 0 && typed.leftOut > 0) {
    TellNotTaken(text, false);
    return;
  }
  // Nothing of it goes in: the value and its selection stay as they are.
  if (typed.caret == from) return;
  Edit(typed.value, typed.caret);
}

void TMaskedEdit::Remove(int direction) {
  const TState s = Read();
  int from = s.from, to = s.to;
  if (from == to) {
    if (direction < 0) from = std::max(0, from - 1);
    else to = std::min(int(s.value.size()), to + 1);
  }
  if (from == to) return;
  const TMaskedValue left = RemoveFromEditMask(FMask, s.value, from, to);
  Edit(left.value, left.caret);
}

void TMaskedEdit::Normalize() {
  if (FApplying || !Typed()) return;
  const TState s = Read();
  // Gaps are blanks between what the value holds; the form is the one that fits it.
  const QString shown = FEdit->displayText();
  const QChar blank = Blank();
  bool gap = false, blankSeen = false;
  for (const int p : EditMaskInputPositions(FForm)) {
    const bool empty = p >= shown.size() || shown[p] == blank;
    gap = gap || (blankSeen && !empty);
    blankSeen = blankSeen || empty;
  }
  if (!gap && FitEditMask(FMask, int(s.value.size())) == FForm) return;
  Apply(s.value, s.caret);
}

bool TMaskedEdit::Key(QKeyEvent* e) {
  if (e->matches(QKeySequence::Paste)) {
    Insert(QGuiApplication::clipboard()->text());
    return true;
  }
  // (A number's edit without a mask deletes, undoes and moves as the line edit does.)
  if (!Counted()) {
    if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) {
      Undo(e->matches(QKeySequence::Undo));
      return true;
    }
    if (e->matches(QKeySequence::Cut)) {
      if (FEdit->hasSelectedText()) {
        FEdit->copy();
        Remove(0);
      }
      return true;
    }
    const Qt::KeyboardModifiers modifiers = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if ((e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) && modifiers == Qt::NoModifier) {
      Remove(e->key() == Qt::Key_Backspace ? -1 : 1);
      return true;
    }
  }
  const QString text = e->text();
  if (text.isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) ||
      !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); }))
    return false;
  Insert(text);
  return true;
}

bool TMaskedEdit::Drop(QDropEvent* e) {
  // The drop handed on to the line edit itself passes.
  static QEvent* passing = nullptr;
  const QMimeData* data = e->mimeData();
  if (e == passing || !data || !data->hasText() || e->source() == FEdit) return false;  // moved within: the edit's own
  const auto refuse = [e](const QString& text, const TMaskedEdit* typing, bool foreign) {
    if (typing) typing->TellNotTaken(text, foreign);
    DropText(e, QString(), [](QDropEvent*) {});
    return true;
  };
  QString taken = FFilter ? FFilter(data->text()) : data->text();
  if (!TakeNumber(taken)) return refuse(data->text(), nullptr, true);
  if (Counted()) {
    // Where it falls, if the number has room for it: the number without its punctuation goes in by
    // the edit's own drop (a copy, where it went in so: its source keeps it whole).
    QString after = FEdit->text();
    after.insert(FEdit->cursorPositionAt(e->position().toPoint()), taken);
    const pk::format::NumberKind kind = pk::format::NumberKind(FKind);
    if (pk::format::readTypedDigits(kind, after).digits > pk::format::mostDigits(kind))
      return refuse(data->text(), this, false);
    if (taken == data->text()) return false;
    DropText(e, taken, [this](QDropEvent* d) {
      QEvent* outer = std::exchange(passing, d);
      QCoreApplication::sendEvent(FEdit, d);
      passing = outer;
    });
    return true;
  }
  const int at = IndexAt(FEdit->cursorPositionAt(e->position().toPoint()));
  const QString value = Read().value;
  const TMaskedValue typed = TypeIntoEditMask(FMask, value, at, at, taken);
  if (FKind != 0 && typed.leftOut > 0) return refuse(data->text(), this, false);
  // What went in against what the text holds besides the mask's punctuation: a drop taken whole is
  // moved as the drag asks, one cut on the way copied.
  const QString went = typed.value.mid(at, typed.caret - at);
  const bool whole = went == WithoutEditMaskLiterals(FMask, data->text());
  DropText(e, typed.caret == at ? QString() : whole ? data->text() : went, [&](QDropEvent* d) {
    Edit(typed.value, typed.caret);
    d->acceptProposedAction();
  });
  return true;
}

bool TMaskedEdit::eventFilter(QObject* watched, QEvent* e) {
  // (An edit being destroyed is no line edit any more: the events its widget part still sends, a
  // focus or a window leaving, are none of its typing.)
  if (watched != FEdit || !qobject_cast<QLineEdit*>(watched) || (FMask.isEmpty() && !Counted())) return false;
  if (!FMask.isEmpty()) switch (e->type()) {
    case QEvent::FocusIn: {
      // Reached by the keyboard it is selected whole, as an edit without a mask is, so that what is
      // typed replaces it: the line edit itself puts the caret on its first position, and a shorter
      // value typed from there would keep the old one's last digits.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
      if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
        return false;
      static_cast<QObject*>(FEdit)->event(e);  // the edit's own focus handling first
      FEdit->selectAll();
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) PlaceClickInMask(FEdit);
      break;
    default:
      break;
  }
  if (!(Typed() || Counted()) || FEdit->isReadOnly()) return false;
  switch (e->type()) {
    case QEvent::KeyPress:
      return Key(static_cast<QKeyEvent*>(e));
    case QEvent::InputMethod: {
      auto* im = static_cast<QInputMethodEvent*>(e);
      if (!im->preeditString().isEmpty() || im->commitString().isEmpty()) return false;
      Insert(im->commitString());
      return true;
    }
    case QEvent::Drop:
      return Drop(static_cast<QDropEvent*>(e));
    case QEvent::MouseButtonRelease: {
      // The selection pasted by the middle button, where the desktop has one.
      QClipboard* clipboard = QGuiApplication::clipboard();
      if (static_cast<QMouseEvent*>(e)->button() != Qt::MiddleButton || !clipboard->supportsSelection()) return false;
      Insert(clipboard->text(QClipboard::Selection));
      return true;
    }
    case QEvent::ContextMenu: {
      // The menu's "Colar", "Desfazer" and "Refazer" do what Ctrl+V, Ctrl+Z and Ctrl+Y do.
      QMenu* menu = FEdit->createStandardContextMenu();
      if (!menu) return false;
      const bool stale = FEdit->displayText() != FShown;
      for (QAction* a : menu->actions()) {
        const QString name = a->objectName(), text = a->text().section(u'\t', 0, 0);
        std::function<void()> act;
        if (name == QLatin1String("edit-paste") || text == QLineEdit::tr("&Paste")) {
          act = [this] { Insert(QGuiApplication::clipboard()->text()); };
        } else if (Counted()) {
          continue;  // the line edit's own undo, cut and the rest
        } else if (name == QLatin1String("edit-undo") || text == QLineEdit::tr("&Undo")) {
          a->setEnabled(!stale && !FUndo.isEmpty());
          act = [this] { Undo(true); };
        } else if (name == QLatin1String("edit-redo") || text == QLineEdit::tr("&Redo")) {
          a->setEnabled(!stale && !FRedo.isEmpty());
          act = [this] { Undo(false); };
        }
        if (!act) continue;
        a->disconnect(FEdit);
        connect(a, &QAction::triggered, this, act);
      }
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
      return true;
    }
    default:
      return false;
  }
}

}  // namespace vx
