#pragma once
// The issuing worker: one thread per operation (emit, cancel, substitute, print) on the note the main
// window holds. It works on a copy of the note and its configuration made before it starts (it never
// touches the window's database connection), owns its own NFS-e component for the operation, and
// reaches the window only through the main-thread calls of IJanelaNFSe, waiting for each.
#include <QString>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>

#include "DM1.h"
#include "Mensagens.h"
#include "Retorno.h"
#include "nfse/tipos.h"

namespace nfse {
class TFiscalNFSe;
}

namespace taxslip {

// What the worker needs of the main window. AddCritica and ProcessarRetorno run on the main
// thread (the worker waits for them); AddErrorLog only appends to the log file and may run on any.
class IJanelaNFSe {
 public:
  virtual ~IJanelaNFSe() = default;
  virtual QObject* ObjetoJanela() = 0;  // lives on the main thread
  virtual QString PastaPrograma() const = 0;
  // Trusted roots for the platforms' servers (a PEM file); empty: the system's.
  virtual QString ArquivoCA() const { return {}; }
  virtual void AddCritica(const QString& local, const QString& campo, const QString& mensagem, TTipoMensagem tipo,
                          bool stop) = 0;
  virtual void AddErrorLog(const QString& mensagem) = 0;
  // Writes the operation's result into the note, then refreshes the window (read-only state, layout).
  virtual TResultadoRetorno ProcessarRetorno(nfse::TMetodo metodo, nfse::TtpEvento evento, nfse::TFiscalNFSe& comp,
                                             const TDadosNota& dados, const QString& dirXml) = 0;
  // Marks the note as sent, right before its emission leaves, so that a reply lost with the program
  // (killed, crashed) is asked for before the RPS is sent again.
  virtual void MarcarEnvio() = 0;
  // Clears the mark once the platform's answer is on the note: emitted, or `rejeitada` by the platform
  // itself. A note waiting on its batch's protocol stays marked: the platform holds its RPS.
  virtual void DesmarcarEnvio(bool rejeitada) = 0;
  // A yes-or-no question whose "Sim" (true) sends again an RPS the platform may already hold: "Não" is
  // its default, so that one Enter sends nothing.
  virtual bool ConfirmarReenvio(const QString& pergunta) = 0;
  // The note marked refused by the user (the platform's answer on its batch could not be told from a
  // batch not processed yet): no longer waiting on the batch, open to correction, and sent at the next
  // "Emitir" once the platform, asked for the RPS first (or the user, where it cannot be asked), says it
  // issued no NFS-e for it.
  virtual void RecusarNota() = 0;
  // How long a platform's reply is waited for, in milliseconds.
  virtual int EsperaResposta() const { return 5000; }
};

namespace uNFSe {

enum TNFSeOperation { noEmitir, noCancelar, noSubstituir, noImprimir };

// Whether the operation goes by the national standard (events, the DPS) or the municipal platform's
// way: the company's platform decides (the one whose adapter serves it), whatever the note was made under.
bool PadraoNacional(const TDadosNota& d);

class TNFSe : public QThread {
  Q_OBJECT
 public:
  // Starts at once; the thread deletes itself when it ends (the caller keeps no reference).
  static TNFSe* Create(TNFSeOperation operation, TDadosNota dados, IJanelaNFSe* janela);
  ~TNFSe() override;

  const QString VersaoAplicativo = QStringLiteral("taxslip1.0");
  TNFSeOperation Operation() const { return FOperation; }

 protected:
  void run() override;

 private:
  TNFSe(TNFSeOperation operation, TDadosNota dados, IJanelaNFSe* janela);
  void ConfigurarNFSe();
  void ValidarCertificado();
  void Emitir();
  void Cancelar();
  void Substituir();
  void Imprimir();
  void EnviarEvento(nfse::TtpEvento tipo);
  // Before an RPS whose last emission was sent and never answered on the note is sent again: asks the
  // platform for it. True when nothing is to be sent (the NFS-e it had issued was recorded, or the
  // question could not be settled).
  bool JaEnviada();
  // Right before a request that sends the note's RPS (an emission, a substitution): the component's
  // list made the note's own RPS again, and nothing else, whatever a query left in it.
  void SoORpsDaNota();
  void BuscarNFSe(const TResultadoRetorno& r);
  // After the platform's errors on the batch the note waits on were shown: asks whether the note is
  // refused ("Não" by default), and marks it so when the user says it is.
  void PerguntarRecusa();
  void TransmitError(int http, int interno, const std::string& url, const std::string& envio,
                     const std::string& soapAction);
  void AddCritica(const QString& local, const QString& campo, const QString& mensagem, TTipoMensagem tipo,
                  bool stop = false);
  TResultadoRetorno Retorno(nfse::TMetodo metodo, nfse::TtpEvento evento = nfse::teCancelamento);
  // Runs `f` on the main thread and waits; an exception of `f` is raised here.
  void Sincronizar(const std::function<void()>& f);

  TNFSeOperation FOperation;
  TDadosNota FDados;
  IJanelaNFSe* FJanela;
  std::unique_ptr<nfse::TFiscalNFSe> NFSeComp;
  QString FDirXml;
  bool FNacional = false;
  bool FMarcarAoEnviar = false;  // the next request to leave marks the note
};

}  // namespace uNFSe


}  // namespace taxslip
