#pragma once
// The issuing program's controls bound to one column of a data set of the data module. They show
// the column's text (the code words of Codigos.h, formats of the data module) and store what is
// typed or picked through the data set's text conversion, so the value rules run at once.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QFocusEvent>
#include <QPointer>
#include <QVariant>

#include <optional>

#include "vx/DBControls.h"

namespace vx {
class TPkDataSet;
}

namespace taxslip {

class TCampo {
 public:
  TCampo(vx::TPkDataSet* ds, QString campo);
  virtual ~TCampo();
  const QString& Campo() const { return FCampo; }
  vx::TPkDataSet* DataSet() const { return FDs; }
  virtual QWidget* Widget() = 0;
  // Reads the field into the control; text typed or dropped and not yet stored stays.
  virtual void Atualizar() = 0;
  // Another record (or the same one read again or cancelled): text not yet stored goes, the field is read.
  virtual void Recarregar() { Atualizar(); }
  // Read-only edits keep showing their text; lists and check-like controls are disabled instead.
  virtual void SetSomenteLeitura(bool v) = 0;
  virtual bool SomenteLeitura() const = 0;
  // How messages name the field: the caption beside the control (without its ':'); the column's
  // label until one is given.
  void SetRotulo(const QString& rotulo);
  QString Rotulo() const;

 protected:
  // Stores typed text (puts the data set in edit state first); a refused text gives the words that
  // refuse it, naming the field by its label (empty when stored).
  QString Escrever(const QString& texto);
  // As Escrever, a refusal told (vx::TellRefused): the control keeps showing what was typed and takes
  // the focus back, so the value typed next puts it right; false then.
  bool Gravar(const QString& texto);
  // The focus left the control without leaving the field: the window closing, or a button of its
  // window clicked (a command, which takes or drops what was typed itself and tells a refusal once).
  // (Tab onto a button leaves as to any field.)
  bool SaiuSemEntregar(const QFocusEvent* e);
  bool Ativo() const;
  void Ligar(QObject* receptor);
  // `texto` without the characters the column cannot hold; the user is told of the first left out.
  QString Guardavel(const QString& texto);

  // What a refresh reads: whether the field can be read, which text (for editing, while the control
  // has the focus, or for display) and the value. The text comes from these alone (the column's
  // formats change only with its data set's layout, which reloads every control), so a refresh that
  // reads what the control last showed, and finds the control still showing it, has nothing to do:
  // a data set tells its controls of every value set and every state change, dozens a save.
  struct TLeitura {
    bool ativo = false;
    bool edicao = false;
    QVariant valor;
    bool operator==(const TLeitura& o) const;
  };
  TLeitura Ler(bool edicao) const;
  // The text of that reading.
  QString TextoDe(const TLeitura& l) const;
  // The reading last shown, forgotten when the field is read anew (Recarregar).
  std::optional<TLeitura> FMostrada;

  QPointer<vx::TPkDataSet> FDs;
  QString FCampo;
  QString FRotulo;
  bool FCarregando = false;
};

class TEditCampo : public QLineEdit, public TCampo {
 public:
  TEditCampo(vx::TPkDataSet* ds, const QString& campo, QWidget* parent = nullptr);
  QWidget* Widget() override { return this; }
  void Atualizar() override;
  void Recarregar() override;
  // A box that takes no typing looks it: its ground is a disabled box's, not the white of an input.
  void SetSomenteLeitura(bool v) override;
  bool SomenteLeitura() const override { return isReadOnly(); }
  void SetMaiusculas(bool v) { FMaiusculas = v; }
  // Writes a pending typed text now (the windows call it before checks and saving); false when the
  // field refused it (told, and kept typed).
  bool Confirmar();

 protected:
  // Hands what was typed to the field: a refusal told at once for a command (`motivo` -1), or once the
  // focus change is over when the field is left for `motivo`.
  bool Entregar(int motivo);
  // Taking the focus (a click, Tab, its page shown) the field shows its edit text, and a number or a
  // date is offered to be typed over.
  void focusInEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  // The drop rule of every data control: what goes in is what the column holds; one cut on the way
  // is copied, so its source keeps it whole.
  void dropEvent(QDropEvent* e) override;

 private:
  bool Numero() const;
  // A date's field is typed as the record windows' dates are, into "__/__/____" (" __:__" after it
  // where it keeps a time of day); other fields have no mask.
  QString MascaraDeData() const;
  bool FSujo = false;
  bool FMaiusculas = false;
  vx::TTypedOver FDigitarPorCima;
  QString FTextoMostrado;
};

class TComboCampo : public QComboBox, public TCampo {
 public:
  // `palavras`: the items; empty: the words of the column's code map.
  TComboCampo(vx::TPkDataSet* ds, const QString& campo, QStringList palavras, QWidget* parent = nullptr);
  QWidget* Widget() override { return this; }
  void Atualizar() override;
  void SetSomenteLeitura(bool v) override { setEnabled(!v); }
  bool SomenteLeitura() const override { return !isEnabled(); }
  void Recarregar() override;

 private:
  int FIndiceMostrado = -1;
};

// The note keeps a memo's line breaks as CR LF: each takes two of the column's characters, and the
// memo stops what is typed, pasted or dropped counting them so.
class TMemoCampo : public vx::TTextMemo, public TCampo {
 public:
  TMemoCampo(vx::TPkDataSet* ds, const QString& campo, QWidget* parent = nullptr);
  QWidget* Widget() override { return this; }
  void Atualizar() override;
  void Recarregar() override;
  void SetSomenteLeitura(bool v) override { setReadOnly(v); }
  bool SomenteLeitura() const override { return isReadOnly(); }
  // As the edit's.
  bool Confirmar();
  bool Entregar(int motivo);
  int MaxLength() const override;

 protected:
  void focusOutEvent(QFocusEvent* e) override;
  QString Caption() const override { return Rotulo(); }
  QString Storable(const QString& texto) override { return Guardavel(texto); }

 private:
  bool FSujo = false;
  QString FTextoMostrado;
};

}  // namespace taxslip
