#include "Retorno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

#include "PreencherNota.h"
#include "Rotinas.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/chaves.h"
#include "pk/readfile.h"
#include "pk/writefile.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/webservice.h"

namespace taxslip {

using namespace nfse;
using pk::data::DataSet;

QString DiretorioXml(const QString& dirConfigurado, const QString& pastaPrograma) {
  const QString dir = FixDir(dirConfigurado.trimmed());
  if (!dir.isEmpty() && QFileInfo(dir).isDir()) return dir;
  return FixDir(pastaPrograma) + QStringLiteral("XML/");
}

void SalvarXml(const QString& dirXml, const QString& prefixo, int codigo, const QString& xmlEnvio,
               const QString& xmlRetorno, const std::vector<std::string>& segredos, const QDate& hoje) {
  QDir().mkpath(dirXml);
  const QString p = prefixo.trimmed();
  const QString prefixoArquivo = p.isEmpty() ? QString() : p + QLatin1Char('_');
  const QString mes = FixDir(dirXml) + hoje.toString(QStringLiteral("yyyy/MM/"));
  auto gravar = [&](const QString& pasta, const QString& nome, const QString& texto) {
    QDir().mkpath(pasta);
    const std::string bytes = MascararSegredos(texto.toStdString(), segredos) + "\r\n";
    if (const int erro = pk::replaceFile(QFile::encodeName(pasta + nome).toStdString(), bytes))
      throw std::runtime_error(("Não foi possível gravar " + pasta + nome + ": ").toStdString() + pk::fileErrorText(erro));
  };
  gravar(mes + QStringLiteral("XMLEnvio/"), prefixoArquivo + QStringLiteral("EnvCodNota_%1.xml").arg(codigo), xmlEnvio);
  gravar(mes + QStringLiteral("XmlRetorno/"), prefixoArquivo + QStringLiteral("RetCodNota_%1.xml").arg(codigo),
         xmlRetorno);
}

nfse::TIdentificacaoRps RpsDaNota(const TDadosNota& d) { return IdentificacaoDoRps(d); }

QString MarcaNFSeEmDuvida(const QString& numero) {
  return QStringLiteral("NFS-e %1 informada pelo webservice para o RPS junto com erros: a nota não foi dada como "
                        "emitida nem como rejeitada.")
      .arg(numero);
}

QString NFSeEmDuvida(const QString& lista) {
  static const QRegularExpression marca(
      QStringLiteral("NFS-e (\\d+) informada pelo webservice para o RPS junto com erros"));
  const QRegularExpressionMatch m = marca.match(lista);
  return m.hasMatch() ? m.captured(1) : QString();
}

QString IdNFSeLongo(const TDadosNota& d, const QDateTime& emissao, long long numero) {
  bool ok = false;
  int modelo = d.Nota.Aparado("NR_MOD").toInt(&ok);
  if (!ok) modelo = d.Param.Aparado("NR_MOD").toInt();
  const QDate dia = emissao.date();
  const fiscal::TDateTime data = dia.isValid() ? fiscal::EncodeDate(dia.year(), dia.month(), dia.day()) : 0;
  return QString::fromStdString(MontarIdNFSeLongo(d.Emitente.Inteiro("CD_EST"), data,
                                                  d.Emitente.Texto("NR_CPF").toStdString(), modelo, numero));
}

QString ArquivoNFSe(TFiscalNFSe& comp, const TDadosNota& d, const QDateTime& emissao, long long numero,
                    const QString& chave) {
  // The long id of the file is the component's (always of model 56), not the note's key: with
  // another model in the parameters the two differ. The national standard names the file by the
  // NFS-e's own key, which the component reads from the document's id.
  TNFSe n;
  n.infNFSe.ID = chave.trimmed().toStdString();
  n.Numero = std::to_string(numero);
  const QDate dia = emissao.date();
  if (dia.isValid()) n.DataEmissao = fiscal::EncodeDate(dia.year(), dia.month(), dia.day());
  n.Prestador.IdentificacaoPrestador.CpfCnpj = d.Emitente.Aparado("NR_CPF").toStdString();
  return QString::fromStdString(comp.ArquivoNFSe(&n, n.DataEmissao));
}

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Column sizes of the result columns (the note table's), so that a long reply is cut, never lost.
int Tamanho(const QString& campo) {
  static const QHash<QString, int> tamanhos = {
      {"TX_LST_ERR_AVS", 2000}, {"TX_SIT_WEB_SRV", 100}, {"TX_MSG_CAN_WEB_SRV", 255}, {"TX_LNK_NOT", 1000},
      {"NR_PRT_NOT", 50},       {"CD_VER_NOT", 20},      {"CD_CHV_NOT", 50}};
  return tamanhos.value(campo, 0);
}

void SetTexto(DataSet& ds, const QString& campo, const QString& texto) {
  ds.setValue(campo, Cortar(texto, Tamanho(campo)));
}

void Editar(DataSet& ds) {
  if (ds.state() == pk::data::State::Browse) ds.edit();
}

// The list of messages with a mark of the program's after it, the list cut where both would not fit the
// column: the mark is what the next "Emitir" reads.
QString ListaComMarca(const QString& lista, const QString& marca) {
  const QString sufixo = QStringLiteral("# Alertas: ") + marca;
  return Cortar(lista, Tamanho(QStringLiteral("TX_LST_ERR_AVS")) - static_cast<int>(sufixo.size())) + sufixo;
}

// The NFS-e number as the note stores it (an integer column): 0 and the reason when it is no
// number that fits.
long long NumeroNota(const QString& numero, bool* cabe) {
  bool ok = false;
  const long long n = numero.trimmed().toLongLong(&ok);
  *cabe = ok && n >= 0 && n <= std::numeric_limits<int>::max();
  return ok ? n : 0;
}

// The invoice of the list holding the NFS-e the reply gave to the note's RPS: the framework's one rule
// says which (nothing is decided here again).
const TNotaFiscal* NFSeDaNota(TFiscalNFSe& comp, const TDadosNota& d) {
  return comp.NotasFiscais().NFSeDoRps(RpsDaNota(d));
}

// The access key of an NFS-e the national standard authorised (50 digits, the id of its infNFSe):
// the note keeps it as its key, since the service knows the note by it and the component names the
// saved document after it. Empty for the other platforms.
QString ChaveNacional(TFiscalNFSe& comp, const TDadosNota& d) {
  if (comp.Configuracoes().Geral().Provedor != proPadraoNacional) return {};
  const TNotaFiscal* nota = NFSeDaNota(comp, d);
  return nota ? Q(fiscal::OnlyNumber(nota->NFSe().infNFSe.ID)) : QString();
}

struct TEmissao {
  QString numero, codigo, protocolo, link;
  bool erros = false;
  bool sucesso = false;
  // A batch the platform received (this emission's, or the one the note waits on) that no query has
  // numbered: it waits on its protocol unless the platform refused its RPS itself (`recusado`).
  bool lote = false;
  bool recusado = false;
  bool consultaSemResposta = false;  // the batch query got no answer, or none the program could read
  bool consultaIlegivel = false;     // ... a reply came, which the program could not read
  // The batch query answered with the platform's own errors, which name no RPS of the batch, and the
  // platform's situation of the batch does not say it is still to be processed: a refusal cannot be
  // told from a batch not processed yet.
  bool errosDaPlataforma = false;
  // The NFS-e the reply gave to the note's RPS beside the platform's errors (empty: none such).
  QString duvida;
  QString lista;
  // The platform's own messages of the list (the program's aside).
  QString daPlataforma;
  QString xmlEnvio, xmlRetorno;
};

// Whether a list the note keeps holds a message of the platform's (a code that is not the program's X
// and three digits, or none).
bool TemMensagemDaPlataforma(const QString& lista) {
  static const QRegularExpression daPlataforma(QStringLiteral("\"Cód\\.\": (?!X\\d{3};)"));
  return daPlataforma.match(lista).hasMatch();
}

// The platform's own messages of a list the note keeps (as TextoErrosAlertas writes it): the program's
// (X and three digits) left out, with a section that holds none else.
QString SoDaPlataforma(const QString& lista) {
  static const QRegularExpression secao(QStringLiteral("# (?:Erros|Alertas): "));
  static const QRegularExpression item(QStringLiteral("(?:^|\\n)(?=\"Cód\\.\": )"));
  static const QRegularExpression doPrograma(QStringLiteral("^\\s*\"Cód\\.\": X\\d{3};"));
  QString r;
  QRegularExpressionMatchIterator it = secao.globalMatch(lista);
  QRegularExpressionMatch atual = it.hasNext() ? it.next() : QRegularExpressionMatch();
  while (atual.hasMatch()) {
    const QRegularExpressionMatch proxima = it.hasNext() ? it.next() : QRegularExpressionMatch();
    const qsizetype fim = proxima.hasMatch() ? proxima.capturedStart() : lista.size();
    QString corpo;
    for (const QString& m : lista.mid(atual.capturedEnd(), fim - atual.capturedEnd()).split(item))
      if (!doPrograma.match(m).hasMatch()) corpo += m + QLatin1Char('\n');
    if (!corpo.trimmed().isEmpty()) r += atual.captured(0) + corpo.trimmed();
    atual = proxima;
  }
  return r;
}

// Whether every message of the list is the program's own (X...: a reply not read or not answered), none
// the platform's.
bool SoDoPrograma(const TNFSeEventoCollection& erros) {
  for (const auto& m : erros)
    if (!MensagemDoPrograma(m)) return false;
  return true;
}

// Whether a query got no answer, or none the program could read: nothing came back, or only the
// program's messages of a failed connection or an empty or unreadable reply (a reply read, whatever
// it listed, is an answer).
bool SemResposta(const TNFSeWebserviceResponse& R) {
  if (R.EnvelopeRetorno.empty()) return true;
  for (const auto& m : R.Erros)
    if (m.Codigo != Cod999 && m.Codigo != Cod201) return false;
  return true;
}

// Whether a reply came that the program could not read (its X999 of an unreadable reply).
bool RespostaIlegivel(const TNFSeWebserviceResponse& R) {
  if (R.EnvelopeRetorno.empty()) return false;
  for (const auto& m : R.Erros)
    if (m.Codigo == Cod999 && m.Descricao.rfind(Desc999Retorno, 0) == 0) return true;
  return false;
}

// Merges the emission reply with the batch query that may have followed it (asynchronous
// platforms return the number only there). The number, code and link are those of the NFS-e the
// operation confirmed for the note's RPS.
TEmissao LerEmissao(TFiscalNFSe& comp, const TDadosNota& d, bool somenteConsulta) {
  TEmissao e;
  auto& E = comp.WebService().Emite;
  auto& L = comp.WebService().ConsultaLoteRps;
  TNFSeEventoCollection erros, alertas;
  auto juntar = [](TNFSeEventoCollection& para, const TNFSeEventoCollection& de) {
    for (const auto& m : de) para.Add(m.Codigo, m.Descricao, m.Correcao);
  };
  if (const TNotaFiscal* nota = NFSeDaNota(comp, d)) {
    const TNFSe& n = nota->NFSe();
    e.numero = Q(n.Numero).trimmed();
    e.codigo = Q(n.CodigoVerificacao).trimmed();
    e.link = Q(n.Link).trimmed();
    // What the reply gives beside that number (a reader that keeps the code or link in the reply only).
    for (const TNFSeWebserviceResponse* R : {static_cast<const TNFSeWebserviceResponse*>(&E),
                                             static_cast<const TNFSeWebserviceResponse*>(&L)}) {
      if (somenteConsulta && R == &E) continue;
      if (!MesmoNumero(R->NumeroNota, n.Numero)) continue;
      const std::string codigo = R == &E ? E.CodigoVerificacao : L.CodigoVerificacao;
      if (e.codigo.isEmpty()) e.codigo = Q(codigo.empty() ? R->CodigoVerificacao : codigo).trimmed();
      if (e.link.isEmpty()) e.link = Q(R->Link).trimmed();
    }
  } else if (const TNotaFiscal* nota = comp.NotasFiscais().NFSeEmDuvidaDoRps(RpsDaNota(d))) {
    e.duvida = Q(nota->NumeroEmDuvida).trimmed();
  }
  if (!somenteConsulta) {
    juntar(erros, E.Erros);
    juntar(alertas, E.Alertas);
    e.sucesso = E.Sucesso;
    e.protocolo = Q(E.Protocolo).trimmed();
    e.xmlEnvio = Q(E.XmlEnvio());
    e.xmlRetorno = Q(E.XmlRetorno());
  }
  // A batch the platform received under a protocol, of which the emission asked the result: its
  // query's answer is no verdict on the RPS unless the platform refused it there.
  e.lote = somenteConsulta || (E.Sucesso && E.Erros.Count() == 0 && E.ModoEnvio == meLoteAssincrono &&
                               !e.protocolo.isEmpty());
  if (e.lote) {
    // (A note its emission's reply numbered is issued whatever the batch query then says; the errors
    // beside an NFS-e it gave the RPS are said as errors.)
    if ((!e.numero.isEmpty() || !L.Recusado) && e.duvida.isEmpty()) {
      juntar(alertas, L.Erros);
      e.consultaSemResposta = e.numero.isEmpty() && L.Erros.Count() > 0 && SemResposta(L);
      e.consultaIlegivel = e.consultaSemResposta && RespostaIlegivel(L);
      e.errosDaPlataforma = e.numero.isEmpty() && !L.Recusado && !L.EmProcessamento && !SoDoPrograma(L.Erros);
    } else {
      juntar(erros, L.Erros);
    }
    juntar(alertas, L.Alertas);
    e.recusado = e.numero.isEmpty() && L.Recusado;
    if (e.protocolo.isEmpty()) e.protocolo = Q(L.Protocolo).trimmed();
  }
  if (somenteConsulta) {
    e.sucesso = L.Sucesso;
    e.xmlEnvio = Q(L.XmlEnvio());
    e.xmlRetorno = Q(L.XmlRetorno());
  }
  e.erros = erros.Count() > 0;
  e.lista = TextoErrosAlertas(erros, alertas);
  const auto semAsDoPrograma = [](const TNFSeEventoCollection& de) {
    TNFSeEventoCollection r;
    for (const auto& m : de)
      if (!MensagemDoPrograma(m)) r.Add(m.Codigo, m.Descricao, m.Correcao);
    return r;
  };
  e.daPlataforma = TextoErrosAlertas(semAsDoPrograma(erros), semAsDoPrograma(alertas));
  return e;
}

TResultadoRetorno Emissao(TContextoRetorno& c, bool somenteConsulta) {
  TResultadoRetorno res;
  DataSet& n = c.dm.FDQNotaServico();
  const TEmissao e = LerEmissao(c.comp, c.dados, somenteConsulta);
  const int codNota = n.value("CD_NOT").toInt();
  // A batch query answers with the result or with nothing yet; an emission must also be accepted.
  const bool aceita = !e.erros && (e.sucesso || e.lote);
  // Issued only with the NFS-e the reply gave to the note's RPS (a usable number: digits, above 0).
  const bool numeroUtil = NumeroNFSeUtil(e.numero.toStdString());
  if (aceita && numeroUtil) {
    bool cabe = true;
    const long long numero = NumeroNota(e.numero, &cabe);
    const QDateTime agora = QDateTime::currentDateTime();
    Editar(n);
    n.setValue("DH_EMI", agora);
    n.setValue("TP_SIT_NOT", QStringLiteral("E"));
    QString avisos = e.lista;
    if (!cabe)
      avisos += QStringLiteral("# Número da NFS-e \"%1\" não cabe no número da nota; consulte a chave de acesso.")
                    .arg(e.numero);
    SetTexto(n, "TX_LST_ERR_AVS", avisos);
    SetTexto(n, "TX_LNK_NOT", e.link);
    SetTexto(n, "NR_PRT_NOT", e.protocolo);
    SetTexto(n, "CD_VER_NOT", e.codigo.isEmpty() ? e.protocolo : e.codigo);
    n.setValue("NR_NOT", cabe ? numero : 0);
    const QString chaveNacional = ChaveNacional(c.comp, c.dados);
    const QString id = chaveNacional.isEmpty() ? IdNFSeLongo(c.dados, agora, numero) : chaveNacional;
    SetTexto(n, "CD_CHV_NOT", id);
    c.dm.SalvarNota();
    SalvarXml(c.dirXml, QStringLiteral("Emi"), codNota, e.xmlEnvio, e.xmlRetorno, c.comp.Segredos());
    res.buscarNFSe = true;
    res.arquivoNFSe = ArquivoNFSe(c.comp, c.dados, agora, numero, chaveNacional);
    res.numeroNFSe = e.numero;
    // What the platform said beside the NFS-e is shown, not only kept in the note.
    if (!e.lista.trimmed().isEmpty())
      c.AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Retorno Webservice"),
                   QStringLiteral("Mensagens do webservice: %1").arg(e.lista.trimmed()), tmAviso, false);
    c.AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Retorno Webservice"), QStringLiteral("NFS-e emitida com sucesso."),
                 tmSucesso, true);
    return res;
  }
  const TConfigGeral* g = c.comp.ConfigGeralProvider();
  const bool porRps = g && g->ServicosDisponibilizados.ConsultarRps;
  if (!e.duvida.isEmpty()) {
    // The platform gave the RPS an NFS-e and errors beside it: it may hold that NFS-e or have refused the
    // RPS. The note is neither issued nor refused, and stays marked as sent: the next "Emitir" asks the
    // platform for the RPS (or the user) before it goes again.
    Editar(n);
    if (!e.protocolo.isEmpty()) SetTexto(n, "NR_PRT_NOT", e.protocolo);
    SetTexto(n, "TX_LST_ERR_AVS", ListaComMarca(e.lista, MarcaNFSeEmDuvida(e.duvida)));
    c.dm.SalvarNota();
    SalvarXml(c.dirXml, QStringLiteral("Emi"), codNota, e.xmlEnvio, e.xmlRetorno, c.comp.Segredos());
    c.AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Retorno Webservice"),
                 QStringLiteral("O webservice informou a NFS-e %1 para o RPS %2, mas respondeu também com erros: %3\nA "
                                "nota não foi dada como emitida nem como rejeitada. ")
                         .arg(e.duvida)
                         .arg(n.value("NR_RPS").toLongLong())
                         .arg(e.lista.trimmed()) +
                     (porRps ? QStringLiteral("Clique em \"Emitir\" novamente para consultar o provedor pelo RPS; o RPS "
                                              "não será enviado de novo antes dessa consulta.")
                             : QStringLiteral("O provedor não permite consultá-lo pelo RPS: verifique a NFS-e %1 no portal "
                                              "da prefeitura. Ao clicar em \"Emitir\" novamente, o programa perguntará "
                                              "antes de enviar o RPS outra vez.")
                                   .arg(e.duvida)),
                 tmAviso, true);
    return res;
  }
  // The protocol the platform gave stays with the note until a query numbers it or the platform refuses
  // its RPS: whatever else the batch query answers (an error, nothing, an unusable note), the batch is
  // still at the platform, and the next "Emitir" asks for it again instead of sending the RPS twice.
  const QString protocolo = e.protocolo.isEmpty() ? n.value("NR_PRT_NOT").toString().trimmed() : e.protocolo;
  if (e.lote && !e.recusado && !protocolo.isEmpty()) {
    // A batch query that went unanswered brings no word of the platform's: what the note holds of its
    // last one (the messages beside its receipt) stays until the platform answers, and is said again.
    QString lista = e.lista, mensagens = e.daPlataforma;
    // (The program's own messages of the earlier query, its time-out among them, are kept, not said as the
    // platform's.)
    if (e.consultaSemResposta && somenteConsulta)
      if (const QString anterior = n.value("TX_LST_ERR_AVS").toString().trimmed(); TemMensagemDaPlataforma(anterior)) {
        lista = anterior;
        mensagens = SoDaPlataforma(anterior);
      }
    Editar(n);
    SetTexto(n, "NR_PRT_NOT", protocolo);
    SetTexto(n, "TX_LST_ERR_AVS", lista);
    c.dm.SalvarNota();
    SalvarXml(c.dirXml, QStringLiteral("Emi"), codNota, e.xmlEnvio, e.xmlRetorno, c.comp.Segredos());
    const QString depois = QStringLiteral(" Clique em \"Emitir\" novamente mais tarde para consultar o resultado; o RPS "
                                          "não será enviado de novo.");
    // What the platform answered is said as it stands; where its errors may be its refusal of the RPS,
    // the user is asked next (the operation ends with that answer).
    res.perguntarRecusa = e.errosDaPlataforma;
    c.AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Retorno Webservice"),
                 e.consultaIlegivel
                     ? QStringLiteral("Lote recebido pelo webservice (protocolo %1), mas a resposta da consulta do "
                                      "resultado não pôde ser lida: %2")
                               .arg(protocolo, e.lista) +
                           depois
                 : e.consultaSemResposta
                     ? QStringLiteral("Lote recebido pelo webservice (protocolo %1), mas a consulta do resultado não "
                                      "obteve resposta.")
                               .arg(protocolo) +
                           (mensagens.trimmed().isEmpty()
                                ? depois
                                : QStringLiteral(" Mensagens do webservice: %1\n").arg(mensagens.trimmed()) +
                                      depois.trimmed())
                 : e.lista.isEmpty()
                     ? QStringLiteral("Lote recebido pelo webservice e ainda não processado (protocolo %1).").arg(protocolo) +
                           depois
                 : e.errosDaPlataforma
                     ? QStringLiteral("Lote recebido pelo webservice (protocolo %1). A consulta do lote não informou a "
                                      "NFS-e do RPS e respondeu: %2")
                           .arg(protocolo, e.lista)
                     : QStringLiteral("Lote recebido pelo webservice (protocolo %1), que ainda não informou a NFS-e do "
                                      "RPS. Resposta da consulta: %2")
                               .arg(protocolo, e.lista) +
                           depois,
                 tmAviso, !e.errosDaPlataforma);
    return res;
  }
  if (aceita && !e.lote) {
    // The platform took the RPS and numbers it later: the note waits, still marked as sent, and the
    // next "Emitir" asks the platform for the NFS-e of its RPS instead of sending it again.
    Editar(n);
    SetTexto(n, "TX_LST_ERR_AVS", ListaComMarca(e.lista, QString::fromUtf8(kRecebidoSemNumero)));
    c.dm.SalvarNota();
    SalvarXml(c.dirXml, QStringLiteral("Emi"), codNota, e.xmlEnvio, e.xmlRetorno, c.comp.Segredos());
    c.AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Retorno Webservice"),
                 QStringLiteral("RPS %1 recebido pelo webservice, que ainda não informou o número da NFS-e. ")
                         .arg(n.value("NR_RPS").toLongLong()) +
                     (e.lista.trimmed().isEmpty()
                          ? QString()
                          : QStringLiteral("Mensagens do webservice: %1\n").arg(e.lista.trimmed())) +
                     (porRps ? QStringLiteral("Clique em \"Emitir\" novamente mais tarde para consultar o provedor "
                                              "pelo RPS.")
                             : QStringLiteral("O provedor não permite consultá-lo pelo RPS: verifique o número da "
                                              "NFS-e no portal da prefeitura. Ao clicar em \"Emitir\" novamente, o "
                                              "programa perguntará antes de enviar o RPS outra vez.")),
                 tmAviso, true);
    return res;
  }
  // Refused: by the platform's own messages (the emission's, or its verdict on the batch's RPS), or
  // without an answer (the note stays marked as sent while it may have reached the platform).
  res.recusada = e.recusado || (!e.lote && e.erros && !SoDoPrograma(c.comp.WebService().Emite.Erros));
  QString lista = e.lista;
  if (!e.erros)
    lista += e.sucesso ? QStringLiteral("# Erros: O webservice não retornou o número da NFS-e.")
                       : QStringLiteral("# Erros: Realizado tentativa de emissão, mas não foi obtido retorno do "
                                          "webservice. Entre em contato com o Suporte.");
  Editar(n);
  n.setValue("TP_SIT_NOT", QStringLiteral("R"));
  SetTexto(n, "TX_LST_ERR_AVS", lista);
  c.dm.SalvarNota();
  c.AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Retorno Webservice"), n.value("TX_LST_ERR_AVS").toString().trimmed(),
               tmErro, true);
  return res;
}

QDateTime DataHora(fiscal::TDateTime t) {
  if (t == 0) return {};
  const fiscal::TDateParts p = fiscal::DecodeDateTime(t);
  return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
}

void Cancelamento(TContextoRetorno& c) {
  DataSet& n = c.dm.FDQNotaServico();
  auto& R = c.comp.WebService().CancelaNFSe;
  // Confirmed by the framework's rule alone (the reply names the note cancelled and no not-found).
  const bool sucesso = R.Sucesso && R.Erros.Count() == 0;
  const QString situacao = QStringLiteral("Situação: ") + Q(R.Situacao) + QStringLiteral("; Situação Ret. Canc.:") +
                           Q(R.RetCancelamento->Situacao);
  Editar(n);
  if (sucesso) {
    n.setValue("TP_SIT_NOT", QStringLiteral("C"));
    const QDateTime dh = DataHora(R.DataCanc);
    n.setValue("DH_CAN", dh.isValid() ? QVariant(dh) : QVariant(QDateTime::currentDateTime()));
    SetTexto(n, "TX_LST_ERR_AVS", QString());
  } else {
    SetTexto(n, "TX_LST_ERR_AVS", TextoErrosAlertas(R.Erros, R.Alertas));
  }
  SetTexto(n, "TX_SIT_WEB_SRV", situacao);
  SetTexto(n, "TX_MSG_CAN_WEB_SRV", Q(R.RetCancelamento->MsgCanc).trimmed());
  c.dm.SalvarNota();
  if (sucesso) {
    SalvarXml(c.dirXml, QStringLiteral("Can"), n.value("CD_NOT").toInt(), Q(R.XmlEnvio()), Q(R.XmlRetorno()),
              c.comp.Segredos());
    // What the platform said beside its confirmation ("NFSe ja cancelada") is shown, not only kept.
    if (const QString msg = Q(R.RetCancelamento->MsgCanc).trimmed(); !msg.isEmpty())
      c.AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Retorno Webservice"), msg, tmAviso, false);
    c.AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Retorno Webservice"), QStringLiteral("NFS-e cancelada com sucesso."),
                 tmSucesso, true);
  } else {
    const QString lista = n.value("TX_LST_ERR_AVS").toString().trimmed();
    c.AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Retorno Webservice"),
                 lista.isEmpty() ? QStringLiteral("Realizado tentativa de cancelamento, mas não foi obtido retorno do "
                                                  "webservice. Entre em contato com o Suporte.")
                                 : lista,
                 tmErro, true);
  }
}

// Records the cancellation of the note a substitution replaced.
void CancelarSubstituida(TContextoRetorno& c, const QDateTime& dataHora, const QString& situacao, const QString& msg) {
  DataSet& n = c.dm.FDQNotaServico();
  const int sub = n.value("CD_NOT_SUB").toInt();
  if (!dataHora.isValid() || sub == 0) return;
  DataSet& s = c.dm.FDQNotaServicoSubCancelar();
  s.close();
  s.setParam("CD_EMP", n.value("CD_EMP"));
  s.setParam("CD_NOT_SUB", sub);
  s.open();
  if (!s.isEmpty()) {
    s.edit();
    s.setValue("DH_CAN", dataHora);
    s.setValue("TP_SIT_NOT", QStringLiteral("C"));
    SetTexto(s, "TX_SIT_WEB_SRV", situacao);
    SetTexto(s, "TX_MSG_CAN_WEB_SRV", msg.trimmed());
    s.applyUpdates();
  }
  s.close();
}

TResultadoRetorno Substituicao(TContextoRetorno& c) {
  TResultadoRetorno res;
  DataSet& n = c.dm.FDQNotaServico();
  auto& R = c.comp.WebService().SubstituiNFSe;
  const QString numeroTexto = Q(R.NumNotaSubstituidora).trimmed();
  const bool sucesso = R.Sucesso && R.Erros.Count() == 0 && NumeroNFSeUtil(numeroTexto.toStdString());
  Editar(n);
  if (sucesso) {
    bool cabe = true;
    const long long numero = NumeroNota(numeroTexto, &cabe);
    const QDateTime agora = QDateTime::currentDateTime();
    n.setValue("DH_EMI", agora);
    n.setValue("TP_SIT_NOT", QStringLiteral("E"));
    SetTexto(n, "TX_LST_ERR_AVS", cabe ? QString()
                                       : QStringLiteral("# Número da NFS-e \"%1\" não cabe no número da nota.").arg(numeroTexto));
    SetTexto(n, "TX_LNK_NOT", Q(R.Link).trimmed());
    SetTexto(n, "NR_PRT_NOT", Q(R.Protocolo).trimmed());
    SetTexto(n, "CD_VER_NOT", Q(R.CodigoVerificacao).trimmed());
    n.setValue("NR_NOT", cabe ? numero : 0);
    c.dm.SalvarNota();
    SalvarXml(c.dirXml, QStringLiteral("Sub"), n.value("CD_NOT").toInt(), Q(R.XmlEnvio()), Q(R.XmlRetorno()),
              c.comp.Segredos());
    res.buscarNFSe = true;
    res.arquivoNFSe = ArquivoNFSe(c.comp, c.dados, agora, numero);
    res.numeroNFSe = numeroTexto;
    c.AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Retorno Webservice"),
                 QStringLiteral("NFS-e substituida com sucesso."), tmSucesso, true);
    CancelarSubstituida(c, DataHora(R.RetCancelamento->DataHora),
                        QStringLiteral("Can. Sub. Situção:") + Q(R.RetCancelamento->Situacao),
                        Q(R.RetCancelamento->MsgCanc));
    return res;
  }
  QString lista = TextoErrosAlertas(R.Erros, R.Alertas);
  if (R.Sucesso && R.Erros.Count() == 0 && !numeroTexto.isEmpty())
    lista += QStringLiteral("# Erros: O webservice retornou um número de NFS-e inválido (\"%1\").").arg(numeroTexto);
  if (lista.isEmpty())
    lista = QStringLiteral("# Erros: Realizado tentativa de substituição, mas não foi obtido retorno do webservice. "
                           "Entre em contato com o Suporte.");
  n.setValue("TP_SIT_NOT", QStringLiteral("R"));
  SetTexto(n, "TX_LST_ERR_AVS", lista);
  c.dm.SalvarNota();
  c.AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Retorno Webservice"), n.value("TX_LST_ERR_AVS").toString().trimmed(),
               tmErro, true);
  return res;
}

// The national standard cancels and substitutes by events: the outcome is written like the
// platforms' own cancellation and ends the operation.
void Evento(TContextoRetorno& c, TtpEvento evento) {
  DataSet& n = c.dm.FDQNotaServico();
  auto& R = c.comp.WebService().EnviarEvento;
  const bool sucesso = R.Sucesso && R.Erros.Count() == 0;
  const bool substituicao = evento == teCancelamentoSubstituicao;
  QDateTime quando = DataHora(R.DataCanc);
  if (!quando.isValid()) quando = DataHora(R.Data);
  if (!quando.isValid()) quando = QDateTime::currentDateTime();
  const QString situacao = Q(R.Situacao).trimmed();
  const QString descricao = Q(R.DescSituacao).trimmed();
  Editar(n);
  if (sucesso) {
    SetTexto(n, "TX_LST_ERR_AVS", TextoErrosAlertas(R.Erros, R.Alertas));
    if (!substituicao) {
      n.setValue("TP_SIT_NOT", QStringLiteral("C"));
      n.setValue("DH_CAN", quando);
      SetTexto(n, "TX_SIT_WEB_SRV", QStringLiteral("Situação: ") + situacao);
      SetTexto(n, "TX_MSG_CAN_WEB_SRV", descricao);
    }
  } else {
    QString lista = TextoErrosAlertas(R.Erros, R.Alertas);
    if (lista.isEmpty())
      lista = QStringLiteral("# Erros: Realizado tentativa de envio do evento, mas não foi obtido retorno do webservice. "
                             "Entre em contato com o Suporte.");
    SetTexto(n, "TX_LST_ERR_AVS", lista);
  }
  c.dm.SalvarNota();
  if (!sucesso) {
    c.AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Retorno Webservice"), n.value("TX_LST_ERR_AVS").toString().trimmed(),
                 tmErro, true);
    return;
  }
  const int codNota = n.value("CD_NOT").toInt();
  if (substituicao) {
    CancelarSubstituida(c, quando, QStringLiteral("Can. Sub. Situção:") + situacao, descricao);
    SalvarXml(c.dirXml, QStringLiteral("Sub"), codNota, Q(R.XmlEnvio()), Q(R.XmlRetorno()), c.comp.Segredos());
    c.AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Retorno Webservice"),
                 QStringLiteral("NFS-e substituida com sucesso."), tmSucesso, true);
  } else {
    SalvarXml(c.dirXml, QStringLiteral("Can"), codNota, Q(R.XmlEnvio()), Q(R.XmlRetorno()), c.comp.Segredos());
    c.AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Retorno Webservice"), QStringLiteral("NFS-e cancelada com sucesso."),
                 tmSucesso, true);
  }
}

}  // namespace

TResultadoRetorno ProcessarRetorno(TMetodo metodo, TContextoRetorno& c, TtpEvento evento) {
  switch (metodo) {
    case tmRecepcionar: return Emissao(c, false);
    case tmConsultarLote: return Emissao(c, true);
    case tmCancelarNFSe: Cancelamento(c); return {};
    case tmSubstituirNFSe: return Substituicao(c);
    case tmEnviarEvento: Evento(c, evento); return {};
    default: return {};
  }
}

}  // namespace taxslip
