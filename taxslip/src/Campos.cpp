#include "Campos.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>

#include "Codigos.h"
#include "pk/data/dataset.h"
#include "pk/format.h"
#include "vx/DBControls.h"
#include "vx/MaskedEdit.h"
#include "vx/TypedInput.h"
#include "vx/PkDataSet.h"

namespace taxslip {

TCampo::TCampo(vx::TPkDataSet* ds, QString campo) : FDs(ds), FCampo(std::move(campo)) {}
TCampo::~TCampo() = default;

bool TCampo::Ativo() const { return FDs && FDs->HasCurrent() && FDs->FindField(FCampo) >= 0; }

bool TCampo::TLeitura::operator==(const TLeitura& o) const {
  if (ativo != o.ativo || edicao != o.edicao || valor.isNull() != o.valor.isNull()) return false;
  return valor.isNull() || (valor.typeId() == o.valor.typeId() && valor == o.valor);
}

TCampo::TLeitura TCampo::Ler(bool edicao) const {
  TLeitura l;
  const int i = FDs && FDs->HasCurrent() ? FDs->FindField(FCampo) : -1;
  if (i < 0) return l;
  l.ativo = true;
  l.edicao = edicao;
  l.valor = FDs->DataSet().value(i);
  return l;
}

QString TCampo::TextoDe(const TLeitura& l) const {
  if (!l.ativo) return {};
  return l.edicao ? FDs->DataSet().text(FCampo) : FDs->DataSet().displayText(FCampo);
}

void TCampo::SetRotulo(const QString& rotulo) {
  FRotulo = rotulo.trimmed();
  if (FRotulo.endsWith(QLatin1Char(':'))) FRotulo.chop(1);
}

QString TCampo::Rotulo() const {
  if (!FRotulo.isEmpty()) return FRotulo;
  const int i = FDs ? FDs->FindField(FCampo) : -1;
  return i >= 0 ? FDs->Field(i).Label() : FCampo;
}

QString TCampo::Guardavel(const QString& texto) {
  QString primeiro;
  const QString guardavel = vx::StorableText(FDs, FDs ? FDs->FindField(FCampo) : -1, texto, primeiro);
  if (!primeiro.isEmpty()) vx::TellLeftOut(Widget(), Rotulo(), primeiro);
  return guardavel;
}

void TCampo::Ligar(QObject* receptor) {
  if (!FDs) return;
  auto atualizar = [this] { Atualizar(); };
  auto recarregar = [this] { Recarregar(); };
  QObject::connect(FDs, &vx::TDataSetIntf::CurrentChanged, receptor, recarregar);
  QObject::connect(FDs, &vx::TDataSetIntf::DataChanged, receptor, atualizar);
  QObject::connect(FDs, &vx::TDataSetIntf::LayoutChanged, receptor, recarregar);
  QObject::connect(FDs, &vx::TDataSetIntf::StateChanged, receptor, atualizar);
}

QString TCampo::Escrever(const QString& texto) {
  if (!Ativo()) return {};
  QString recusa;
  try {
    pk::data::DataSet& ds = FDs->DataSet();
    if (ds.state() == pk::data::State::Browse) FDs->Edit();
    ds.setText(FCampo, texto);
    // Through the adapter once more, so it knows the row was changed (the rules give the same).
    const int i = FDs->FindField(FCampo);
    FDs->SetValue(i, ds.value(i));
  } catch (const pk::data::InvalidValueError& e) {
    // Named as the window labels it, not by its column.
    recusa = pk::data::invalidValueMessage(Rotulo(), e.text(), e.type());
  } catch (const pk::data::MoreDecimalsError& e) {
    recusa = pk::data::moreDecimalsMessage(Rotulo(), e.text(), e.scale());
  } catch (const pk::data::TooLongError& e) {
    recusa = pk::data::tooLongMessage(Rotulo(), e.size(), e.length());
  } catch (const std::exception& e) {
    recusa = QString::fromUtf8(e.what());
  }
  Q_EMIT FDs->DataChanged();
  return recusa;
}

bool TCampo::Gravar(const QString& texto) {
  const QString recusa = Escrever(texto);
  if (!recusa.isEmpty()) vx::TellRefused(Widget(), recusa);
  return recusa.isEmpty();
}

bool TCampo::SaiuSemEntregar(const QFocusEvent* e) {
  // A window closing, or a command's button clicked (the command takes or drops what was typed
  // itself): what was typed stays as it is.
  const QWidget* w = Widget();
  return !w || !w->isVisible() || e->reason() == Qt::PopupFocusReason || vx::LeftForCommand(w, e->reason());
}

// -------------------------------------------------------------------------------------------------

TEditCampo::TEditCampo(vx::TPkDataSet* ds, const QString& campo, QWidget* parent) : QLineEdit(parent), TCampo(ds, campo) {
  vx::MakeTypedInput(
      this, [this] { return FSujo && !isReadOnly(); }, [this] { return Confirmar(); }, [this] { Recarregar(); });
  vx::StopAtLength(this, [this] { return Rotulo(); });
  // A CPF/CNPJ, telephone or CEP is taken as every field of such a column takes it.
  vx::TMaskedEdit::Of(this)->SetColumn(FCampo, [this] { return Rotulo(); });
  connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
    // A character the column cannot hold stops where it is typed, pasted or dropped; so does the
    // punctuation of a CPF/CNPJ pasted with it: the column holds the digits.
    const QString guardavel = pk::format::bareNumber(FCampo, Guardavel(t));
    if (guardavel != t) {
      const int pos = std::max(0, cursorPosition() - int(t.size() - guardavel.size()));
      setText(guardavel);
      setCursorPosition(std::min(pos, int(guardavel.size())));
    }
    if (FMaiusculas) {
      // Upper case only where the column holds the capital ("µ" stays: its capital is Greek).
      const int campo = FDs ? FDs->FindField(FCampo) : -1;
      const int pos = int(vx::StorableUpperCase(FDs, campo, text().left(cursorPosition())).size());
      const QString maiusculas = vx::StorableUpperCase(FDs, campo, text());
      if (maiusculas != text()) {
        setText(maiusculas);
        setCursorPosition(pos);
      }
    }
    FSujo = true;
  });
  connect(this, &QLineEdit::returnPressed, this, [this] { Confirmar(); });
  Ligar(this);
  Atualizar();
}

void TEditCampo::SetSomenteLeitura(bool v) {
  setReadOnly(v);
  // The ground of a box that takes nothing (a disabled one's), with the text as dark as ever.
  const QPalette style = QApplication::palette(this);
  QPalette p = palette();
  bool igual = true;
  for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    const QColor chao = style.color(v ? QPalette::Disabled : g, QPalette::Base);
    igual = igual && p.color(g, QPalette::Base) == chao;
    p.setColor(g, QPalette::Base, chao);
  }
  // (A window set back as built touches every box: the same ground is not set again, which would
  // have the box and its children polished anew.)
  if (!igual) setPalette(p);
}

void TEditCampo::Recarregar() {
  FSujo = false;
  FMostrada.reset();
  Atualizar();
}

void TEditCampo::Atualizar() {
  if (FSujo) return;  // the user's text until it is stored, with or without the focus
  const TLeitura agora = Ler(hasFocus());
  if (FMostrada && *FMostrada == agora && text() == FTextoMostrado) return;
  FCarregando = true;
  if (const QString mascara = MascaraDeData(); inputMask() != mascara) setInputMask(mascara);
  const QString t = TextoDe(agora);
  // A text field takes no more characters than its column holds (a value shown formatted may be longer).
  const int tamanho = FDs ? FDs->TextLength(FDs->FindField(FCampo)) : 0;
  setMaxLength(tamanho > 0 ? std::max(tamanho, int(t.size())) : 32767);
  if (text() != t) {
    setText(t);
    // Shown, not typed into: a text longer than the box shows its start, not its end.
    if (!hasFocus()) setCursorPosition(0);
  }
  FMostrada = agora;
  FTextoMostrado = text();  // (a date's mask has it read "//" for an empty one)
  FSujo = false;
  FCarregando = false;
}

bool TEditCampo::Confirmar() { return Entregar(-1); }

bool TEditCampo::Entregar(int motivo) {
  if (!FSujo || isReadOnly()) return true;
  // Refused, what was typed stays: neither emptied nor the old value put back over it. A date as
  // shown, its blanks too: half typed, it is refused rather than read as another.
  const QString recusa = Escrever(inputMask().isEmpty() ? text() : displayText());
  if (!recusa.isEmpty()) {
    if (motivo >= 0) vx::TellRefusedOnLeave(this, recusa, motivo);
    else vx::TellRefused(this, recusa);
    return false;
  }
  FSujo = false;
  Atualizar();  // as the field keeps it
  return true;
}

bool TEditCampo::Numero() const {
  const int i = FDs ? FDs->FindField(FCampo) : -1;
  return i >= 0 && FDs->Field(i).IsNumeric();
}

QString TEditCampo::MascaraDeData() const {
  const int i = FDs ? FDs->FindField(FCampo) : -1;
  if (i < 0) return {};
  switch (FDs->Field(i).Kind()) {
    case vx::TFieldKind::Date: return QStringLiteral("99/99/9999;_");
    case vx::TFieldKind::DateTime: return QStringLiteral("99/99/9999 00:00;_");  // a time left blank is midnight
    default: return {};
  }
}

void TEditCampo::focusInEvent(QFocusEvent* e) {
  // The edit text ("1234,5" where "1.234,50" or "2,00%" was shown); a number or a date all of it
  // selected: what is typed then replaces the value instead of going after its cents or its year.
  Atualizar();
  QLineEdit::focusInEvent(e);
  if (Numero() || !inputMask().isEmpty()) FDigitarPorCima.FocusIn(this, e);
}

void TEditCampo::mousePressEvent(QMouseEvent* e) {
  QLineEdit::mousePressEvent(e);
  if (Numero() || !inputMask().isEmpty()) FDigitarPorCima.MousePressed(this);
  vx::PlaceClickInMask(this);
}

void TEditCampo::dropEvent(QDropEvent* e) {
  if (!isReadOnly() && vx::FilterLineEditDrop(this, e, FDs, FDs ? FDs->FindField(FCampo) : -1, Rotulo())) return;
  QLineEdit::dropEvent(e);
}

void TEditCampo::focusOutEvent(QFocusEvent* e) {
  FDigitarPorCima.FocusOut();
  QLineEdit::focusOutEvent(e);
  if (SaiuSemEntregar(e)) return;
  Entregar(e->reason());
  Atualizar();
}

// -------------------------------------------------------------------------------------------------

TComboCampo::TComboCampo(vx::TPkDataSet* ds, const QString& campo, QStringList palavras, QWidget* parent)
    : QComboBox(parent), TCampo(ds, campo) {
  addItems(palavras);
  connect(this, &QComboBox::activated, this, [this](int i) {
    if (!FCarregando) Gravar(itemText(i));
  });
  Ligar(this);
  Atualizar();
}

void TComboCampo::Recarregar() {
  FMostrada.reset();
  Atualizar();
}

void TComboCampo::Atualizar() {
  const TLeitura agora = Ler(false);
  if (FMostrada && *FMostrada == agora && currentIndex() == FIndiceMostrado) return;
  FCarregando = true;
  setCurrentIndex(findText(TextoDe(agora)));
  FMostrada = agora;
  FIndiceMostrado = currentIndex();
  FCarregando = false;
}

// -------------------------------------------------------------------------------------------------

TMemoCampo::TMemoCampo(vx::TPkDataSet* ds, const QString& campo, QWidget* parent)
    : vx::TTextMemo(parent), TCampo(ds, campo) {
  vx::MakeTypedInput(
      this, [this] { return FSujo && !isReadOnly(); }, [this] { return Confirmar(); }, [this] { Recarregar(); });
  SetLineBreakLength(2);
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!FCarregando) FSujo = true;
  });
  Ligar(this);
  Atualizar();
}

int TMemoCampo::MaxLength() const { return FDs ? FDs->TextLength(FDs->FindField(FCampo)) : 0; }

void TMemoCampo::Recarregar() {
  FSujo = false;
  FMostrada.reset();
  Atualizar();
}

void TMemoCampo::Atualizar() {
  if (FSujo) return;  // as the edit: kept until stored, focus or not
  const TLeitura agora = Ler(false);
  if (FMostrada && *FMostrada == agora && toPlainText() == FTextoMostrado) return;
  FCarregando = true;
  QString t = TextoDe(agora);
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (toPlainText() != t) setPlainText(t);
  FMostrada = agora;
  FTextoMostrado = t;
  FSujo = false;
  FCarregando = false;
}

bool TMemoCampo::Confirmar() { return Entregar(-1); }

bool TMemoCampo::Entregar(int motivo) {
  if (!FSujo || isReadOnly()) return true;
  QString t = toPlainText();
  t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const QString recusa = Escrever(t);
  if (!recusa.isEmpty()) {
    if (motivo >= 0) vx::TellRefusedOnLeave(this, recusa, motivo);
    else vx::TellRefused(this, recusa);
    return false;
  }
  FSujo = false;
  Atualizar();
  return true;
}

void TMemoCampo::focusOutEvent(QFocusEvent* e) {
  QPlainTextEdit::focusOutEvent(e);
  if (SaiuSemEntregar(e)) return;
  Entregar(e->reason());
}

}  // namespace taxslip
