#pragma once
// Writing an operation's outcome back into the note: status, numbers, codes, link, dates and the
// list of errors and alerts, and saving the sent and returned XML under the XML folder.
//
// A note becomes emitted ("E") only when the reply holds no error and carries the NFS-e number; a
// platform that only received the batch leaves the note open ("A") with its protocol, and the next
// emission asks for the batch's result instead of sending it again. Texts longer than their column
// are cut to its size, so a successful result is always stored.
#include <QDateTime>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "DM1.h"
#include "Mensagens.h"
#include "nfse/nfse.h"
#include "nfse/tipos.h"

namespace nfse {
class TFiscalNFSe;
}

namespace taxslip {

// The XML folder: PARAMETROS.TX_DIR_XML (with a trailing "/") when that folder exists, else
// <program folder>/XML/.
QString DiretorioXml(const QString& dirConfigurado, const QString& pastaPrograma);

// Writes <xml folder>/<yyyy>/<MM>/XMLEnvio/<prefix>_EnvCodNota_<code>.xml and
// .../XmlRetorno/<prefix>_RetCodNota_<code>.xml (the date of saving), each text followed by CR LF,
// with every form of the `segredos` (the component's web-service secrets) masked, as the component's
// own saved files are.
void SalvarXml(const QString& dirXml, const QString& prefixo, int codigo, const QString& xmlEnvio,
               const QString& xmlRetorno, const std::vector<std::string>& segredos,
               const QDate& hoje = QDate::currentDate());

// The long invoice id of the note (state code, issue date, the company's CNPJ, the model and the
// NFS-e number).
QString IdNFSeLongo(const TDadosNota& d, const QDateTime& emissao, long long numero);

// What the note's list says while the platform holds its RPS without having numbered it: the next
// "Emitir" asks the platform for the NFS-e of the RPS instead of sending it again.
inline constexpr const char* kRecebidoSemNumero =
    "RPS recebido pelo webservice, que ainda não informou o número da NFS-e.";

// What the note's list says where the platform gave the NFS-e `numero` to its RPS beside its own
// errors: the note is neither issued nor refused, still marked as sent, and the next "Emitir" asks
// the platform for the RPS (or the user, where it cannot be asked) before it goes again.
QString MarcaNFSeEmDuvida(const QString& numero);
// The NFS-e number that mark names in the note's list (empty: no such mark).
QString NFSeEmDuvida(const QString& lista);

// The note's RPS as the replies are matched to it: as its invoice was sent (number, series, type).
nfse::TIdentificacaoRps RpsDaNota(const TDadosNota& d);

struct TContextoRetorno {
  TDM1& dm;
  nfse::TFiscalNFSe& comp;
  const TDadosNota& dados;
  QString dirXml;
  std::function<void(const QString& local, const QString& campo, const QString& mensagem, TTipoMensagem tipo,
                     bool stop)>
      AddCritica;
};

// What the worker still does after the note was written (on its own thread).
struct TResultadoRetorno {
  bool buscarNFSe = false;  // fetch the NFS-e document when it is not on disk yet
  QString arquivoNFSe;      // where the component keeps it
  QString numeroNFSe;
  // The platform refused the RPS itself (its own messages on the emission, or its verdict on a batch):
  // nothing of it is held there, and the note is no longer marked as sent.
  bool recusada = false;
  // The batch the note waits on was answered with the platform's errors naming no RPS: the user is
  // asked whether they refuse the note (the message window waits for that last word).
  bool perguntarRecusa = false;
};

// Reads the response of the operation `metodo` (tmRecepcionar, tmConsultarLote for an emission
// awaiting its batch, tmCancelarNFSe, tmSubstituirNFSe, tmEnviarEvento with the event type) and
// writes the outcome into the note. Runs on the main thread. Raises on database errors.
TResultadoRetorno ProcessarRetorno(nfse::TMetodo metodo, TContextoRetorno& c,
                                   nfse::TtpEvento evento = nfse::teCancelamento);

// The file the component keeps the note's NFS-e in (<PathNFSe><yyyy>/<MM>/Notas/<id>-nfse.xml), named
// by the component itself from the NFS-e number, the company and the emission date (the national
// standard: from the NFS-e's access key `chave`, the note's CD_CHV_NOT), so that the file the
// emission saved is the one printing finds.
QString ArquivoNFSe(nfse::TFiscalNFSe& comp, const TDadosNota& d, const QDateTime& emissao, long long numero,
                    const QString& chave = {});

}  // namespace taxslip
