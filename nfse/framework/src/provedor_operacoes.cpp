// The operation templates of the provider base: every operation runs the same fixed sequence of
// virtual steps (prepare, compose, sign, validate, send, read the reply).
#include "nfse/provedor.h"

#include "fiscal/exception.h"
#include "fiscal/json.h"
#include "fiscal/text.h"
#include "nfse/escritor_leitor.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"
#include "pk/ini.h"
#include "provedor_interno.h"
#include "fiscal/datetime.h"
#include "nfse/chaves.h"
#include "nfse/conversao.h"

namespace nfse {

using fiscal::EFiscalDFeException;

// The invoices of the list as they stood before a reply was read: their RPS numbers, and those the reply
// may confirm (the RPS sent or asked for; empty: any).
struct TAntesDoRetorno {
  int notas = 0;
  std::vector<TIdentificacaoRps> rps;  // each invoice's RPS as the platform's messages carry it
  std::vector<TIdentificacaoRps> ids;  // and as the invoice has it
  std::vector<bool> confirmadas;
  std::vector<TStatusNFSe> situacoes;
  std::vector<TIdentificacaoRps> esperados;
};

// ------------------------------------------------------------------------------ the templates

namespace {

void LimparListas(TNFSeWebserviceResponse& R) {
  R.Erros.Clear();
  R.Alertas.Clear();
  R.Resumos.Clear();
}

// What follows "Erro ao ler o retorno do WebService: " when a reply was read but neither confirmed the
// operation nor gave a message of the platform (nothing the reader found, or a bare refusal).
constexpr const char* kSemMotivo = "o retorno não confirma a operação nem informa o motivo.";

// Whether a text says the platform did not find the note, however it words it ("NFS-e não localizada",
// "A NFS-e informada não foi encontrada", "Nota inexistente"): a "não" with "encontrada" or "localizada"
// at most three words on, or "inexistente".
bool DizNaoEncontrada(const std::string& texto) {
  std::string t = pk::lowerAscii(fiscal::RemoveAccents(texto));
  std::vector<std::string> palavras;
  std::string p;
  for (const char c : t + " ") {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      p += c;
    } else if (!p.empty()) {
      palavras.push_back(p);
      p.clear();
    }
  }
  static const char* const kFalta[] = {"encontrad", "localizad"};
  for (size_t i = 0; i < palavras.size(); ++i) {
    if (palavras[i].rfind("inexistent", 0) == 0) return true;
    if (palavras[i] != "nao") continue;
    for (size_t j = i + 1; j < palavras.size() && j <= i + 3; ++j)
      for (const char* f : kFalta)
        if (palavras[j].rfind(f, 0) == 0) return true;
  }
  return false;
}

bool Entre(const std::vector<std::string>& lista, const std::string& valor) {
  for (const auto& l : lista)
    if (MesmoNumero(l, valor)) return true;
  return false;
}

// Whether `rps` is one of the RPS sent or asked for (see MesmoRps).
bool Entre(const std::vector<TIdentificacaoRps>& lista, const TIdentificacaoRps& rps) {
  for (const auto& l : lista)
    if (MesmoRps(l, rps)) return true;
  return false;
}

TIdentificacaoRps Rps(const std::string& numero, const std::string& serie = {}, TTipoRPS tipo = trNone) {
  TIdentificacaoRps r;
  r.Numero = pk::trimBlanks(numero);
  r.Serie = serie;
  r.Tipo = tipo;
  return r;
}

// The RPS as a message names it: its number, its series where the reply names one, and its type where
// it is another than the plain RPS's (`tipo`: its code as the platform writes it), so that what differs
// from the RPS sent is said.
std::string TextoRps(const TIdentificacaoRps& rps, const std::string& tipo) {
  const std::string serie = pk::trimBlanks(rps.Serie);
  const bool outroTipo = rps.Tipo != trNone && rps.Tipo != trRPS && !pk::trimBlanks(tipo).empty();
  return pk::trimBlanks(rps.Numero) + (serie.empty() ? std::string() : ", série " + serie) +
         (outroTipo ? ", tipo " + pk::trimBlanks(tipo) : std::string());
}

// The NFS-e the list's NFS-e name as the ones they substitute.
std::vector<std::string> Substituidas(const TNotasFiscais& notas) {
  std::vector<std::string> r;
  for (int i = 0; i < notas.Count(); ++i)
    if (const std::string s = pk::trimBlanks(notas[i].NFSe().NfseSubstituida); NumeroPositivo(s)) r.push_back(s);
  return r;
}

// An NFS-e the platform cancelled or substituted (its own substitution group, or another NFS-e of the
// reply naming it as the one it substitutes): it numbers no note as issued.
bool NFSeViva(const TNFSe& n, const std::vector<std::string>& substituidas) {
  return n.SituacaoNfse == snNormal && n.NfseCancelamento.DataHora == 0 &&
         pk::trimBlanks(n.NfseSubstituidora).empty() && !Entre(substituidas, n.Numero);
}

// What X220 names of a provider (`p`) that is not the company: only what differs from the company's (a
// note of the company's CNPJ under another municipal registration is another provider's by that
// registration alone), as the emission's and the cancellation's texts say it.
TIdentificacao OQueDifere(const TIdentificacao& p, const std::string& cnpj, const std::string& inscricaoMunicipal) {
  TIdentificacao documento, inscricao, r;
  documento.CpfCnpj = p.CpfCnpj;
  inscricao.InscricaoMunicipal = p.InscricaoMunicipal;
  if (!MesmoPrestador(documento, cnpj, "")) r.CpfCnpj = p.CpfCnpj;
  if (!MesmoPrestador(inscricao, "", inscricaoMunicipal)) r.InscricaoMunicipal = p.InscricaoMunicipal;
  return r;
}
std::string DescOutroPrestador(const std::string& numero, const TIdentificacao& p, const std::string& cnpj,
                               const std::string& inscricaoMunicipal) {
  const TIdentificacao outro = OQueDifere(p, cnpj, inscricaoMunicipal);
  return Desc220(numero, outro.CpfCnpj, outro.InscricaoMunicipal);
}

TMetodo MetodoEmissao(TmodoEnvio modo) {
  switch (modo) {
    case meLoteAssincrono: return tmRecepcionar;
    case meLoteSincrono: return tmRecepcionarSincrono;
    case meTeste: return tmTeste;
    default: return tmGerar;
  }
}

}  // namespace

template <class Resp, class Chamada, class Ler>
void TFiscalNFSeProvider::EnviarEReceber(Resp& R, TMetodo metodo, const std::string& prefixo, const std::string& path,
                                         bool anunciarEnvio, Chamada chamada, Ler ler) {
  std::unique_ptr<TFiscalNFSeWebservice> W;
  R.Sucesso = false;
  const TAntesDoRetorno antes = AntesDoRetorno(R, metodo);
  try {
    if (anunciarEnvio) SetStatus(stNFSeEnvioWebService);
    W = InstanciarWebservice(metodo);
    W->AcrescentarSegredos(FAOwner->Segredos());  // whatever the adapter gave it, saved files stay masked
    W->Prefixo = prefixo;
    if (!path.empty()) W->Path = path;
    R.ArquivoRetorno = chamada(*W, FConfigMsgDados.DadosCabecalho, R.ArquivoEnvio);
    R.CodigoHttp = W->CodigoHttp;
    R.Sucesso = true;
    R.EnvelopeEnvio = W->Envio;
    R.EnvelopeRetorno = W->Retorno;
  } catch (const std::exception& E) {
    if (W) {
      R.EnvelopeEnvio = W->Envio;
      R.EnvelopeRetorno = W->Retorno;
    }
    const bool ilegivel = dynamic_cast<const ERetornoIlegivel*>(&E) != nullptr;
    if (dynamic_cast<const ERequisicaoInvalida*>(&E))
      AdicionarErro(R, Cod999, E.what());  // refused before sending: no connection was tried
    else
      AdicionarErro(R, Cod999, std::string(ilegivel ? Desc999Retorno : Desc999) + E.what());
  }
  if (R.Sucesso) {
    SetStatus(stNFSeAguardaProcesso);
    FLendoRetorno = true;
    FNotasIlegiveis = 0;
    try {
      ler(R);
      ConfirmarNotas(R, metodo, antes);
    } catch (...) {
      FLendoRetorno = false;
      for (auto& n : FAOwner->NotasFiscais()) n.NFSeAGravar = false;
      throw;
    }
    FLendoRetorno = false;
    // Whatever a reader concluded, a reply that gave an error confirms nothing.
    if (R.Erros.Count() > 0) R.Sucesso = false;
    // A failure always says why (the readers that know what was missing have said so already).
    // (A query by RPS the platform answers with its own "no note for this RPS" has said why.)
    const auto* porRps = dynamic_cast<const TNFSeConsultaNFSeporRpsResponse*>(&R);
    if (!R.Sucesso && R.Erros.Count() == 0 && !(porRps && porRps->NaoEncontrada))
      AdicionarErro(R, Cod999, std::string(Desc999Retorno) + kSemMotivo);
    // A cancellation not confirmed leaves no invoice taken as cancelled: those of the list get back
    // their situation, those the reply added go.
    if (metodo == tmCancelarNFSe && !R.Sucesso) {
      auto& notas = FAOwner->NotasFiscais();
      for (int i = notas.Count() - 1; i >= 0; --i) {
        if (i >= antes.notas)
          notas.Delete(i);
        else
          notas[i].NFSe().SituacaoNfse = antes.situacoes[i];
      }
    }
    GravarNFSeConfirmadas(R.Sucesso);
  }
  SetStatus(stNFSeIdle);
}

namespace {
// Leaves the status idle when a step raises (stubs and adapter failures); the exception goes on.
template <class F>
void ComStatusOcioso(TFiscalNFSe& c, F f) {
  try {
    f();
  } catch (...) {
    c.SetStatus(stNFSeIdle);
    throw;
  }
}
}  // namespace

// Each note's document as its writer makes it, checked before any operation builds, signs or saves
// anything from it: a value the platform could not read (a control character, a reference to one, bytes
// that are no UTF-8) is refused naming its field, whatever the platform's layout (XML or JSON; a JSON
// writer stops on bytes that are no UTF-8, naming the member that would have held them).
bool TFiscalNFSeProvider::ValoresDasNotasAceitos(TNFSeWebserviceResponse& R) {
  for (auto& nota : FAOwner->NotasFiscais()) {
    std::string documento;
    try {
      documento = nota.GerarXML();
    } catch (const ERequisicaoInvalida& e) {  // a writer that checks its fields as it writes them
      AdicionarErro(R, Cod999, e.what());
      return false;
    } catch (const fiscal::EFiscalJSONInvalidUTF8& e) {
      // A JSON document writes no text that is no UTF-8: the member that holds it, said as every
      // value's check says it.
      try {
        ExigirValorValido(e.Member(), e.Value());
      } catch (const ERequisicaoInvalida& r) {
        AdicionarErro(R, Cod999, r.what());
        return false;
      }
      AdicionarErro(R, Cod999, e.what());
      return false;
    } catch (const std::exception&) {
      continue;  // a note its writer cannot write: the operation says why, as it builds it
    }
    try {
      ExigirMensagemValida(documento);
    } catch (const ERequisicaoInvalida& e) {
      AdicionarErro(R, Cod999, e.what());
      return false;
    }
  }
  return true;
}

namespace {
// Every value of the message is checked once, as soon as it is built: a control character or invalid
// UTF-8 is refused naming its field, before signing, schema validation or sending would stumble on it.
bool MensagemAceita(TNFSeWebserviceResponse& R) {
  try {
    ExigirMensagemValida(R.ArquivoEnvio);
    return true;
  } catch (const ERequisicaoInvalida& e) {
    R.Erros.Add(Cod999, e.what(), "");
    return false;
  }
}
}  // namespace

// Steps 3 to 5 of the common template; false (status idle) when a step found errors.
#define PK_NFSE_PREPARAR(R, Op, metodo)            \
  Montar##Op(R);                                   \
  if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle); \
  if (!MensagemAceita(R)) return SetStatus(stNFSeIdle); \
  AssinarMsg##Op(R);                               \
  if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle); \
  ValidarMensagem(R, metodo);                      \
  if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle);

// The platform's own mode; but where its batches take more RPS than the list holds and it issues one RPS
// on its own, the list's one RPS goes that way (a batch would be refused before it left).
TmodoEnvio TFiscalNFSeProvider::ModoAutomatico() const {
  const auto& g = FConfigGeral;
  const int n = FAOwner->NotasFiscais().Count();
  if (g.ModoEnvio != meUnitario && n == 1 && n < g.NumMinRpsEnviar && g.ServicosDisponibilizados.EnviarUnitario)
    return meUnitario;
  return g.ModoEnvio;
}

void TFiscalNFSeProvider::Emite() {
  auto& R = EmiteResponse();
  ComStatusOcioso(*FAOwner, [&] {
    LimparListas(R);
    SetStatus(stNFSeRecepcao);
    if (R.ModoEnvio == meAutomatico) R.ModoEnvio = ModoAutomatico();
    R.MinRps = FConfigGeral.NumMinRpsEnviar;
    R.MaxRps = R.ModoEnvio == meUnitario ? FConfigGeral.NumMaxRpsGerar : FConfigGeral.NumMaxRpsEnviar;
    const TMetodo metodo = MetodoEmissao(R.ModoEnvio);
    if (!ValoresDasNotasAceitos(R)) return SetStatus(stNFSeIdle);
    PK_NFSE_PREPARAR(R, Emissao, metodo)
    EnviarEReceber(
        R, metodo, R.NumeroLote, "", true,
        [&](TFiscalNFSeWebservice& W, const std::string& cab, const std::string& msg) {
          switch (R.ModoEnvio) {
            case meLoteAssincrono: return W.Recepcionar(cab, msg);
            case meLoteSincrono: return W.RecepcionarSincrono(cab, msg);
            case meTeste: return W.TesteEnvio(cab, msg);
            default: {
              std::string r = W.GerarNFSe(cab, msg);
              R.HtmlRetorno = W.HtmlRetorno;
              return r;
            }
          }
        },
        [&](TNFSeEmiteResponse& r) {
          LerRetornoEmissao(r);
          ConfirmarEmissao(r);
        });
  });
}

namespace {
bool AnexaNFSe(TMetodo metodo) {
  switch (metodo) {
    case tmRecepcionar:
    case tmRecepcionarSincrono:
    case tmGerar:
    case tmConsultarLote:
    case tmConsultarNFSePorRps:
    case tmConsultarNFSe:
    case tmConsultarNFSePorFaixa:
    case tmConsultarNFSeServicoPrestado:
    case tmConsultarNFSeServicoTomado:
    case tmConsultarNFSePorChave:
    case tmCancelarNFSe: return true;
    default: return false;
  }
}

// The operations whose reply gives the NFS-e of the RPS sent or asked for.
bool DaONumeroDoRps(TMetodo metodo) {
  switch (metodo) {
    case tmRecepcionar:
    case tmRecepcionarSincrono:
    case tmGerar:
    case tmConsultarLote:
    case tmConsultarNFSePorRps: return true;
    default: return false;
  }
}

// The verification code the reply gives beside its own number (the emission's and the queries' own
// fields hide the base's).
std::string CodigoDaResposta(const TNFSeWebserviceResponse& R) {
  std::string c;
  if (const auto* e = dynamic_cast<const TNFSeEmiteResponse*>(&R)) c = e->CodigoVerificacao;
  if (const auto* l = dynamic_cast<const TNFSeConsultaLoteRpsResponse*>(&R)) c = l->CodigoVerificacao;
  if (const auto* q = dynamic_cast<const TNFSeConsultaNFSeporRpsResponse*>(&R)) c = q->CodigoVerificacao;
  return pk::trimBlanks(c).empty() ? R.CodigoVerificacao : c;
}

// Gives the reply the verification code `c`, in the base's field and in the operation's own.
void DarCodigo(TNFSeWebserviceResponse& R, const std::string& c) {
  R.CodigoVerificacao = c;
  if (auto* e = dynamic_cast<TNFSeEmiteResponse*>(&R)) e->CodigoVerificacao = c;
  if (auto* l = dynamic_cast<TNFSeConsultaLoteRpsResponse*>(&R)) l->CodigoVerificacao = c;
  if (auto* q = dynamic_cast<TNFSeConsultaNFSeporRpsResponse*>(&R)) q->CodigoVerificacao = c;
}

// The NFS-e a reply gave, put into the list's invoice of its RPS (which keeps the RPS as it was sent).
void TomarNFSe(TNotaFiscal& para, TNotaFiscal& de) {
  TNFSe& a = para.NFSe();
  const TNFSe& b = de.NFSe();
  a.Numero = b.Numero;
  a.CodigoVerificacao = b.CodigoVerificacao;
  if (!b.Link.empty()) a.Link = b.Link;
  if (b.DataEmissao != 0) a.DataEmissao = b.DataEmissao;
  if (b.Competencia != 0) a.Competencia = b.Competencia;
  a.SituacaoNfse = b.SituacaoNfse;
  a.NfseCancelamento = b.NfseCancelamento;
  a.NfseSubstituidora = b.NfseSubstituidora;
  a.Situacao = b.Situacao;
  if (!b.infNFSe.ID.empty()) a.infNFSe.ID = b.infNFSe.ID;
  if (!b.ChaveAcesso.empty()) a.ChaveAcesso = b.ChaveAcesso;
  if (!b.NumeroLote.empty()) a.NumeroLote = b.NumeroLote;
  if (!de.NomeArq.empty()) para.NomeArq = de.NomeArq;
  para.SetXmlNfseTexto(de.XmlNfse());
  para.NFSeAGravar = para.NFSeAGravar || de.NFSeAGravar;
  para.Confirmada = true;
}

}  // namespace

// Every NFS-e of the reply goes to the list's invoice of its own RPS (see MesmoRps): one the reader
// added beside that invoice (the same RPS written otherwise) is moved into it; one that names no RPS
// goes to the invoice of the one RPS sent or asked for; a summary of the reply (RPS and NFS-e) numbers
// its RPS's invoice; and a reply that gives only its own number gives it to the one RPS, unless it
// names another.
void TFiscalNFSeProvider::AnexarAosRps(TNFSeWebserviceResponse& R, const TAntesDoRetorno& antes,
                                       const std::vector<std::string>& substituidas) {
  auto& notas = FAOwner->NotasFiscais();
  const int enviadas = std::min(antes.notas, notas.Count());
  TNotaFiscal* unica = nullptr;  // the invoice of the one RPS sent or asked for
  if (antes.esperados.size() == 1)
    for (int j = 0; j < enviadas && !unica; ++j)
      if (MesmoRps(antes.rps[j], antes.esperados[0])) unica = &notas[j];
  auto daLista = [&](const TIdentificacaoRps& rps) -> TNotaFiscal* {
    if (pk::trimBlanks(rps.Numero).empty()) return unica;
    for (int j = 0; j < enviadas; ++j)
      if (MesmoRps(antes.rps[j], rps)) return &notas[j];
    return nullptr;
  };
  const auto& emitente = Configuracoes().Geral().Emitente;
  for (int i = notas.Count() - 1; i >= enviadas; --i) {
    TNotaFiscal& k = notas[i];
    if (!k.Confirmada || !NumeroNFSeUtil(k.NFSe().Numero)) continue;
    // (Another provider's NFS-e stays apart, whatever RPS it names: the confirmation rule refuses it.)
    if (!MesmoPrestador(k.NFSe().Prestador.IdentificacaoPrestador, emitente.CNPJ, emitente.InscMun)) continue;
    TNotaFiscal* alvo = daLista(k.NFSe().IdentificacaoRps);
    if (!alvo) continue;
    if (alvo->Confirmada) {
      if (MesmoNumero(alvo->NFSe().Numero, k.NFSe().Numero)) {
        notas.Delete(i);  // read twice
        continue;
      }
      // Two NFS-e for one RPS: the live one is the RPS's, wherever the reply listed it; the one the
      // platform cancelled or substituted is said beside it.
      if (NFSeViva(alvo->NFSe(), substituidas) || !NFSeViva(k.NFSe(), substituidas)) continue;
      AdicionarEvento(R, false, Cod219, Desc219(alvo->NFSe().Numero));
    }
    TomarNFSe(*alvo, k);
    notas.Delete(i);
  }
  // (A summary of an NFS-e whose document the list holds apart is that document's: it names its RPS in
  // full, type and all, where the summary does not.)
  const auto aParte = [&](const std::string& numero) {
    for (int i = enviadas; i < notas.Count(); ++i)
      if (MesmoNumero(notas[i].NFSe().Numero, numero)) return true;
    return false;
  };
  for (const auto& r : R.Resumos) {
    if (!NumeroNFSeUtil(r.NumeroNota) || pk::trimBlanks(r.NumeroRps).empty() || aParte(r.NumeroNota)) continue;
    TNotaFiscal* alvo = daLista(Rps(r.NumeroRps, r.SerieRps));
    if (!alvo || alvo->Confirmada) continue;
    alvo->NFSe().Numero = pk::trimBlanks(r.NumeroNota);
    if (!pk::trimBlanks(r.CodigoVerificacao).empty()) alvo->NFSe().CodigoVerificacao = pk::trimBlanks(r.CodigoVerificacao);
    if (!pk::trimBlanks(r.Link).empty()) alvo->NFSe().Link = pk::trimBlanks(r.Link);
    alvo->Confirmada = true;
  }
  if (unica && unica->Confirmada) {
    // The response's number is that of the one RPS's NFS-e, wherever the reply listed it.
    if (!MesmoNumero(R.NumeroNota, unica->NFSe().Numero)) {
      R.NumeroNota = unica->NFSe().Numero;
      DarCodigo(R, unica->NFSe().CodigoVerificacao);
    }
    return;
  }
  // (Not where a note document of the reply could not be read: the number may be that note's, of any RPS.)
  if (!unica || !NumeroNFSeUtil(R.NumeroNota) || FNotasIlegiveis > 0) return;
  for (int i = 0; i < notas.Count(); ++i)
    if (notas[i].Confirmada) return;  // the reply's NFS-e are in the list: its own number is one of theirs
  if (!pk::trimBlanks(R.NumeroRps).empty() && !MesmoRps(antes.esperados[0], Rps(R.NumeroRps, R.SerieRps))) return;
  for (const auto& r : R.Resumos)
    if (MesmoNumero(r.NumeroNota, R.NumeroNota) && !pk::trimBlanks(r.NumeroRps).empty() &&
        !MesmoRps(antes.esperados[0], Rps(r.NumeroRps, r.SerieRps)))
      return;
  // (Beside the platform's errors, the one RPS's NFS-e is in doubt: neither issued nor refused.)
  if (R.Erros.Count() > 0) {
    unica->NumeroEmDuvida = pk::trimBlanks(R.NumeroNota);
    return;
  }
  if (!R.Sucesso) return;
  TNFSe& n = unica->NFSe();
  n.Numero = pk::trimBlanks(R.NumeroNota);
  if (const std::string c = pk::trimBlanks(CodigoDaResposta(R)); !c.empty()) n.CodigoVerificacao = c;
  if (!pk::trimBlanks(R.Link).empty()) n.Link = pk::trimBlanks(R.Link);
  unica->Confirmada = true;
}

TAntesDoRetorno TFiscalNFSeProvider::AntesDoRetorno(const TNFSeWebserviceResponse& R, TMetodo metodo) const {
  TAntesDoRetorno a;
  const auto& notas = FAOwner->NotasFiscais();
  a.notas = notas.Count();
  for (int i = 0; i < notas.Count(); ++i) {
    TIdentificacaoRps rps = RpsComoEnviado(notas[i].NFSe().IdentificacaoRps);
    rps.Numero = pk::trimBlanks(rps.Numero);
    a.rps.push_back(rps);
    a.ids.push_back(notas[i].NFSe().IdentificacaoRps);
    a.confirmadas.push_back(notas[i].Confirmada);
    a.situacoes.push_back(notas[i].NFSe().SituacaoNfse);
  }
  switch (metodo) {
    case tmRecepcionar:
    case tmRecepcionarSincrono:
    case tmGerar:
    case tmConsultarLote:
      // The RPS sent (a batch query: those of the list, when it holds the batch's invoices).
      for (const auto& r : a.rps)
        if (!r.Numero.empty()) a.esperados.push_back(r);
      break;
    case tmConsultarNFSePorRps:
      // The RPS asked for, its series and type as the query named them.
      if (auto* q = dynamic_cast<const TNFSeConsultaNFSeporRpsResponse*>(&R); q && !pk::trimBlanks(q->NumeroRps).empty()) {
        bool ok = false;
        const TTipoRPS tipo = pk::trimBlanks(q->TipoRps).empty()
                                  ? trNone
                                  : Codigos.TipoRPS.StrTo(ok, pk::trimBlanks(q->TipoRps));
        a.esperados.push_back(RpsComoEnviado(Rps(q->NumeroRps, q->SerieRps, ok ? tipo : trNone)));
      }
      break;
    default: break;
  }
  return a;
}

// One rule for every operation that attaches an NFS-e, after its reader, whatever the platform:
// - an invoice confirmed without a usable NFS-e number (digits, above 0) is no issued note;
// - a reply confirms only the invoices of the RPS sent or asked for: an NFS-e of another RPS confirms
//   nothing, and its number is no number of the operation;
// - a query read as a success must name a usable number (in the reply or in an invoice it confirmed);
// - a cancellation that names the notes it cancelled must name the one asked for.
void TFiscalNFSeProvider::ConfirmarNotas(TNFSeWebserviceResponse& R, TMetodo metodo, const TAntesDoRetorno& antes) {
  if (!AnexaNFSe(metodo)) return;
  const bool doRps = DaONumeroDoRps(metodo);
  auto& notas = FAOwner->NotasFiscais();
  // What an earlier reply left in doubt, this one says again or not.
  if (doRps)
    for (auto& n : notas) n.NumeroEmDuvida.clear();
  // (Taken before the reply's NFS-e are moved into the invoices of their RPS.)
  const std::vector<std::string> substituidas = Substituidas(notas);
  if (doRps) AnexarAosRps(R, antes, substituidas);
  const auto& emitente = Configuracoes().Geral().Emitente;
  std::vector<std::string> alheias, rpsAlheios;  // NFS-e numbers of other RPS, and those RPS
  std::vector<std::string> mortas;                // NFS-e of the RPS the platform cancelled or substituted
  std::vector<const TNotaFiscal*> deOutros;       // NFS-e of another provider
  std::string inutil;                             // an NFS-e attached without a usable number
  bool semNumero = false;
  bool confirmada = false;
  TNotaFiscal* primeira = nullptr;  // the first invoice the reply confirmed
  // A reply that states errors confirms no invoice it attached (those confirmed before keep it).
  const bool erros = R.Erros.Count() > 0;
  for (int i = 0; i < notas.Count(); ++i) {
    TNotaFiscal& n = notas[i];
    if (!n.Confirmada) continue;
    const bool antiga = i < antes.notas && antes.confirmadas[i];
    const TIdentificacaoRps& id = n.NFSe().IdentificacaoRps;
    const bool comRps = !pk::trimBlanks(id.Numero).empty();
    // An invoice of the list re-read as another RPS's NFS-e (another number, series or type), or one the
    // reply added for another RPS.
    // (An invoice of the list is compared as the platform's messages carry it.)
    const TIdentificacaoRps comoEnviado = i < antes.notas ? RpsComoEnviado(id) : id;
    const bool outroRps =
        comRps && (i < antes.notas ? !antes.rps[i].Numero.empty() && !MesmoRps(antes.rps[i], comoEnviado) &&
                                         (antes.esperados.empty() || !Entre(antes.esperados, comoEnviado))
                                   : !antes.esperados.empty() && !Entre(antes.esperados, id));
    // Where the NFS-e names its provider, it is the issuer's only when that is the company.
    const bool outroPrestador = !antiga &&
                                !MesmoPrestador(n.NFSe().Prestador.IdentificacaoPrestador, emitente.CNPJ, emitente.InscMun);
    if (erros && !antiga) {
      n.Confirmada = false;
      // The RPS's NFS-e beside the errors: the platform may hold it, or have refused the RPS.
      if (doRps && NumeroNFSeUtil(n.NFSe().Numero) && !outroRps && !outroPrestador && NFSeViva(n.NFSe(), substituidas)) {
        n.NumeroEmDuvida = pk::trimBlanks(n.NFSe().Numero);
        if (i < antes.notas) n.NFSe().IdentificacaoRps = antes.ids[i];
      }
      continue;
    }
    if (!NumeroNFSeUtil(n.NFSe().Numero)) {
      n.Confirmada = false;
      if (!semNumero) inutil = n.NFSe().Numero;
      semNumero = true;
      continue;
    }
    if (outroPrestador) {
      n.Confirmada = false;
      deOutros.push_back(&n);
      continue;
    }
    if (outroRps) {
      n.Confirmada = false;
      alheias.push_back(n.NFSe().Numero);
      rpsAlheios.push_back(TextoRps(id, TipoRPSToStr(id.Tipo)));
      continue;
    }
    // The RPS's NFS-e the platform cancelled or substituted is no note issued for it.
    if (doRps && !antiga && !NFSeViva(n.NFSe(), substituidas)) {
      n.Confirmada = false;
      mortas.push_back(n.NFSe().Numero);
      continue;
    }
    // (An invoice confirmed before the reply is none the reply confirmed.)
    if (!antiga && !primeira) primeira = &n;
    confirmada = confirmada || !antiga;
    // The invoice of the list stays the RPS it was, however the reply wrote it.
    if (i < antes.notas) n.NFSe().IdentificacaoRps = antes.ids[i];
  }
  // The alerts of the reply's notes that number nothing (each with its place in the list, code and number).
  struct TAviso {
    int indice;
    std::string_view codigo;
    std::string numero;
  };
  std::vector<TAviso> avisos;
  const auto avisar = [&] {
    const auto aviso = [&](std::string_view codigo, const std::string& numero, const std::string& descricao) {
      avisos.push_back({R.Alertas.Count(), codigo, numero});
      AdicionarEvento(R, false, std::string(codigo), descricao);
    };
    for (size_t i = 0; i < alheias.size(); ++i) aviso(Cod216, alheias[i], Desc216(alheias[i], rpsAlheios[i]));
    for (const auto& m : mortas) aviso(Cod219, m, Desc219(m));
    for (const TNotaFiscal* n : deOutros)
      aviso(Cod220, n->NFSe().Numero,
            DescOutroPrestador(n->NFSe().Numero, n->NFSe().Prestador.IdentificacaoPrestador, emitente.CNPJ, emitente.InscMun));
  };
  // The reply refused for one of those notes: said once, as the error, in the alert's words (which name
  // its RPS in full).
  const auto recusar = [&](std::string_view codigo, const std::string& numero, std::string descricao) {
    for (auto a = avisos.begin(); a != avisos.end(); ++a)
      if (a->codigo == codigo && MesmoNumero(a->numero, numero)) {
        descricao = R.Alertas[a->indice].Descricao;
        R.Alertas.Delete(a->indice);
        for (auto& b : avisos)
          if (b.indice > a->indice) --b.indice;
        avisos.erase(a);
        break;
      }
    AdicionarErro(R, std::string(codigo), descricao);
    R.Sucesso = false;
  };
  if (!R.Sucesso || R.Erros.Count() > 0) {
    avisar();
    // (A note that could not be read is said, as the reason where the reader gave none.)
    if (FNotasIlegiveis > 0 && !confirmada) AdicionarEvento(R, R.Erros.Count() == 0, Cod221, Desc221);
    return;
  }
  // A note document that could not be read proves nothing: the reply confirms only the notes it gave
  // readably, and none at all without them.
  if (FNotasIlegiveis > 0) {
    if (!confirmada) {
      avisar();
      AdicionarErro(R, Cod221, Desc221);
      R.Sucesso = false;
      return;
    }
    AdicionarEvento(R, false, Cod221, Desc221);
  }
  const std::string numero = pk::trimBlanks(R.NumeroNota);
  // The RPS the reply names for its NFS-e (the readers that read it give it in the reply's own fields); a
  // reply naming no number names it through its summaries.
  const TIdentificacaoRps rpsResposta = Rps(R.NumeroRps, R.SerieRps);
  std::vector<TIdentificacaoRps> nomeados;
  if (NumeroPositivo(rpsResposta.Numero)) nomeados.push_back(rpsResposta);
  if (nomeados.empty() && numero.empty())
    for (const auto& r : R.Resumos)
      if (NumeroPositivo(pk::trimBlanks(r.NumeroRps))) nomeados.push_back(Rps(r.NumeroRps, r.SerieRps));
  // A reply that names only other RPS than the ones sent or asked for speaks of none of them, with its
  // NFS-e or without (a receipt of another RPS confirms no RPS sent).
  bool rpsAlheio = !antes.esperados.empty() && !nomeados.empty() && !confirmada;
  for (const auto& r : nomeados)
    if (Entre(antes.esperados, r)) rpsAlheio = false;
  avisar();
  std::vector<std::string> deOutrosNumeros;
  for (const TNotaFiscal* n : deOutros) deOutrosNumeros.push_back(n->NFSe().Numero);
  // (A cancellation's rule says it for the note it cancelled, below.)
  const bool deOutro = metodo != tmCancelarNFSe && !numero.empty() && Entre(deOutrosNumeros, numero);
  if ((!numero.empty() && (Entre(alheias, numero) || Entre(mortas, numero))) || rpsAlheio || deOutro) {
    if (!confirmada) {
      const TIdentificacaoRps& outro = nomeados.empty() ? rpsResposta : nomeados.front();
      if (!rpsAlheio && Entre(mortas, numero)) {
        recusar(Cod219, numero, Desc219(numero));
      } else if (!rpsAlheio && deOutro) {
        recusar(Cod220, numero,
                DescOutroPrestador(numero, deOutros.front()->NFSe().Prestador.IdentificacaoPrestador, emitente.CNPJ,
                                   emitente.InscMun));
      } else if (numero.empty() && !alheias.empty()) {
        // (The reply names no number of its own: the other RPS's note it gave is the one said.)
        recusar(Cod216, alheias.front(), Desc216(alheias.front(), rpsAlheios.front()));
      } else {
        recusar(Cod216, numero, Desc216(numero, TextoRps(outro, TipoRPSToStr(outro.Tipo))));
      }
      return;
    }
    // The reply's last NFS-e is another RPS's, or a dead one: the response names the one of the invoice
    // it confirmed.
    R.NumeroNota = primeira->NFSe().Numero;
    DarCodigo(R, primeira->NFSe().CodigoVerificacao);
  }
  // Only NFS-e the platform cancelled or substituted for the RPS, or another provider's: none numbers it.
  if (doRps && !confirmada && !mortas.empty() && numero.empty()) {
    recusar(Cod219, mortas.front(), Desc219(mortas.front()));
    return;
  }
  if (doRps && !confirmada && !deOutros.empty() && numero.empty()) {
    const TNFSe& n = deOutros.front()->NFSe();
    recusar(Cod220, n.Numero,
            DescOutroPrestador(n.Numero, n.Prestador.IdentificacaoPrestador, emitente.CNPJ, emitente.InscMun));
    return;
  }
  switch (metodo) {
    case tmConsultarLote:
    case tmConsultarNFSePorRps:
    case tmConsultarNFSe:
    case tmConsultarNFSePorFaixa:
    case tmConsultarNFSeServicoPrestado:
    case tmConsultarNFSeServicoTomado:
    case tmConsultarNFSePorChave:
    {
      // A number given, or an NFS-e attached, must be usable (in a list that confirmed other notes, the
      // bad one is only said); the queries by RPS and by number that name none found nothing unless an
      // invoice they confirmed has one (a batch still in process, or a period without notes, stays as
      // its reader says).
      const auto* q = dynamic_cast<const TNFSeConsultaNFSeResponse*>(&R);
      // A query of one number confirms only that number: another note listed beside it is said, one
      // in its place confirms nothing.
      // (One number: the first and the last of the query the same, or the first alone of a query by
      // number. A range query's bare number of the reply is left to its reader: a platform may answer
      // that query with a number of its own.)
      if ((metodo == tmConsultarNFSe || metodo == tmConsultarNFSePorFaixa) && q && q->InfConsultaNFSe &&
          NumeroNFSeUtil(q->InfConsultaNFSe->NumeroIniNFSe) &&
          (pk::trimBlanks(q->InfConsultaNFSe->NumeroFinNFSe).empty()
               ? q->InfConsultaNFSe->tpConsulta == tcPorNumero
               : MesmoNumero(q->InfConsultaNFSe->NumeroIniNFSe, q->InfConsultaNFSe->NumeroFinNFSe))) {
        const std::string pedido = pk::trimBlanks(q->InfConsultaNFSe->NumeroIniNFSe);
        TNotaFiscal* dela = nullptr;
        std::string outra;  // a note of another number the reply gave
        for (int i = 0; i < notas.Count(); ++i) {
          if (!notas[i].Confirmada) continue;
          if (MesmoNumero(notas[i].NFSe().Numero, pedido)) {
            if (!dela) dela = &notas[i];
            continue;
          }
          notas[i].Confirmada = false;
          if (outra.empty()) outra = notas[i].NFSe().Numero;
          AdicionarEvento(R, false, Cod217, Desc217(notas[i].NFSe().Numero, pedido));
        }
        // A reply that names the number asked for without the note's document (a platform that
        // answers the query with the note's summary) gives it to the one invoice the caller put in the
        // list, the note it asks about, unless the reply names another RPS.
        if (!dela && MesmoNumero(numero, pedido) && antes.notas == 1 && notas.Count() == 1 &&
            !antes.confirmadas[0]) {
          TNotaFiscal& unica = notas[0];
          const std::string rps = pk::trimBlanks(R.NumeroRps);
          if (rps.empty() || MesmoNumero(rps, unica.NFSe().IdentificacaoRps.Numero)) {
            TNFSe& n = unica.NFSe();
            n.Numero = numero;
            if (const std::string c = pk::trimBlanks(R.CodigoVerificacao); !c.empty()) n.CodigoVerificacao = c;
            if (!pk::trimBlanks(R.Link).empty()) n.Link = pk::trimBlanks(R.Link);
            unica.Confirmada = true;
            dela = &unica;
          }
        }
        confirmada = dela != nullptr;
        // Another note in the place of the one asked for answers nothing of it: the query fails. (A
        // range query's bare number of the reply, with no note, is left to its reader: a platform may
        // answer that query with a number of its own, as the next it gives.)
        const bool outroNumero = !numero.empty() && !MesmoNumero(numero, pedido);
        if (!dela && (!outra.empty() || (outroNumero && metodo == tmConsultarNFSe))) {
          AdicionarErro(R, Cod217, Desc217(outra.empty() ? numero : outra, pedido));
          R.Sucesso = false;
          break;
        }
        if (dela && outroNumero) {
          R.NumeroNota = dela->NFSe().Numero;
          R.CodigoVerificacao = dela->NFSe().CodigoVerificacao;
        }
      }
      // The number asked for is that of an invoice of the list (a reader that reads the NFS-e into it
      // without confirming it).
      const auto NaLista = [&](const std::string& pedido) {
        if (!NumeroNFSeUtil(pedido)) return false;
        for (int i = 0; i < notas.Count(); ++i)
          if (MesmoNumero(notas[i].NFSe().Numero, pedido)) return true;
        return false;
      };
      // (One NFS-e asked for by its number, whether the platform takes it as a number or a range.)
      const auto umNumero = [](const TInfConsultaNFSe& inf) {
        const std::string ini = pk::trimBlanks(inf.NumeroIniNFSe), fim = pk::trimBlanks(inf.NumeroFinNFSe);
        return !ini.empty() && (fim.empty() || MesmoNumero(ini, fim));
      };
      const bool porNumero = metodo == tmConsultarNFSePorRps ||
                             ((metodo == tmConsultarNFSe || metodo == tmConsultarNFSePorFaixa) && q &&
                              q->InfConsultaNFSe && umNumero(*q->InfConsultaNFSe));
      // (A batch query may list an RPS the platform has not numbered yet: that is no failure.)
      const bool inutilizavel = !numero.empty()
                                    ? !NumeroNFSeUtil(numero)
                                    : semNumero && (metodo != tmConsultarLote || !pk::trimBlanks(inutil).empty());
      if (inutilizavel) {
        const std::string dado = numero.empty() ? inutil : numero;
        AdicionarEvento(R, !confirmada, Cod214, Desc214(dado));
        if (!confirmada) R.Sucesso = false;
      } else if (numero.empty() && porNumero && !confirmada && !(q && q->InfConsultaNFSe && NaLista(q->InfConsultaNFSe->NumeroIniNFSe))) {
        // (Where it gave another RPS's note, that is what it said.)
        if (!alheias.empty()) {
          recusar(Cod216, alheias.front(), Desc216(alheias.front(), rpsAlheios.front()));
        } else {
          AdicionarErro(R, Cod214, Desc214(numero));
          R.Sucesso = false;
        }
      }
      break;
    }
    case tmCancelarNFSe: {
      auto* c = dynamic_cast<TNFSeCancelaNFSeResponse*>(&R);
      if (!c || !c->InfCancelamento || !c->RetCancelamento) break;
      const std::string pedida = c->InfCancelamento->NumeroNFSe;
      // The note cancelled is the company's only where the reply names the company as its provider,
      // wherever it names one (the request it confirms, each note it lists, each NFS-e it gives).
      {
        const auto& id = c->RetCancelamento->Pedido.IdentificacaoNfse;
        const auto prestador = [](const std::string& cpfCnpj, const std::string& inscricaoMunicipal) {
          TIdentificacao p;
          p.CpfCnpj = cpfCnpj;
          p.InscricaoMunicipal = inscricaoMunicipal;
          return p;
        };
        std::vector<std::pair<std::string, TIdentificacao>> nomeados;
        nomeados.push_back({id.Numero, prestador(id.Cnpj, id.InscricaoMunicipal)});
        for (const auto& nc : c->RetCancelamento->NotasCanceladas)
          nomeados.push_back({nc.NumeroNota, prestador(nc.CpfCnpjPrestador, nc.InscricaoMunicipalPrestador)});
        for (const TNotaFiscal* n : deOutros) nomeados.push_back({n->NFSe().Numero, n->NFSe().Prestador.IdentificacaoPrestador});
        const auto outro = std::find_if(nomeados.begin(), nomeados.end(), [&](const auto& p) {
          return !MesmoPrestador(p.second, emitente.CNPJ, emitente.InscMun);
        });
        if (outro != nomeados.end()) {
          // (Said once, as the error: the alert the note's own rule gave is this one.)
          for (int i = R.Alertas.Count() - 1; i >= 0; --i)
            if (R.Alertas[i].Codigo == Cod220) R.Alertas.Delete(i);
          const TIdentificacao difere = OQueDifere(outro->second, emitente.CNPJ, emitente.InscMun);
          AdicionarErro(R, Cod220,
                        Desc220Cancelamento(pk::trimBlanks(outro->first).empty() ? pedida : outro->first,
                                            difere.CpfCnpj, difere.InscricaoMunicipal));
          R.Sucesso = false;
          break;
        }
      }
      if (pk::trimBlanks(pedida).empty()) break;  // cancelled by its key: the reply's numbers say nothing
      std::vector<std::string> nomeadas;
      auto nomear = [&](const std::string& s) {
        if (!pk::trimBlanks(s).empty()) nomeadas.push_back(s);
      };
      auto vazio = [](const std::string& s) { return pk::trimBlanks(s).empty(); };
      // A note identified (its issuer, its code) without its number confirms no note.
      const auto& id = c->RetCancelamento->Pedido.IdentificacaoNfse;
      bool semNumero = vazio(id.Numero) && !(vazio(id.Cnpj) && vazio(id.InscricaoMunicipal) && vazio(id.CodigoMunicipio));
      nomear(id.Numero);
      nomear(c->RetCancelamento->NumeroNota);
      for (const auto& nc : c->RetCancelamento->NotasCanceladas) {
        nomear(nc.NumeroNota);
        semNumero = semNumero || vazio(nc.NumeroNota);
      }
      nomear(R.NumeroNota);
      if (semNumero || (!nomeadas.empty() && !Entre(nomeadas, pedida))) {
        AdicionarErro(R, Cod204, Desc204);
        R.Sucesso = false;
        break;
      }
      // Confirmed only on the platform's own success form (naming the note cancelled, where its reply
      // names one) with nothing beside it: no alert of any kind (a not-found however worded, a bare code),
      // and no cancellation message saying the note was not found. (A reader puts the message of the
      // platform's success form in the cancellation's message, not among the alerts.)
      if ((nomeadas.empty() && CancelamentoNomeiaNota()) || R.Alertas.Count() > 0 ||
          DizNaoEncontrada(c->RetCancelamento->MsgCanc + " " + R.DescSituacao)) {
        AdicionarErro(R, Cod218, Desc218);
        R.Sucesso = false;
      }
      break;
    }
    default: break;
  }
}

void TFiscalNFSeProvider::ConfirmarEmissao(TNFSeEmiteResponse& R) {
  // A test send issues nothing: the platform's verdict is all it brings.
  if (R.ModoEnvio == meTeste) return;
  if (!R.Sucesso || R.Erros.Count() > 0) return;
  const std::string numero = pk::trimBlanks(R.NumeroNota);
  if (NumeroNFSeUtil(numero)) return;
  // A batch (asynchronous, or synchronous answered as a reception) may be confirmed by its protocol.
  if (R.ModoEnvio == meLoteAssincrono || R.ModoEnvio == meLoteSincrono) {
    if (!pk::trimBlanks(R.Protocolo).empty()) return;
    AdicionarErro(R, Cod215, Desc215);
  } else {
    AdicionarErro(R, Cod214, Desc214(numero));
  }
  R.Sucesso = false;
}

// The simple operations: status, steps, method, prefix, path and the client's operation.
#define PK_NFSE_TEMPLATE(Nome, Resp, status, Op, metodo, prefixo, path, Operacao)                         \
  void TFiscalNFSeProvider::Nome() {                                                                      \
    auto& R = Resp();                                                                                     \
    ComStatusOcioso(*FAOwner, [&] {                                                                       \
      LimparListas(R);                                                                                    \
      SetStatus(status);                                                                                  \
      PK_NFSE_PREPARAR(R, Op, metodo)                                                                     \
      EnviarEReceber(                                                                                     \
          R, metodo, prefixo, path, true,                                                                 \
          [&](TFiscalNFSeWebservice& W, const std::string& cab, const std::string& msg) {                 \
            return W.Operacao(cab, msg);                                                                  \
          },                                                                                              \
          [&](auto& r) { LerRetorno##Op(r); });                                                           \
    });                                                                                                   \
  }

PK_NFSE_TEMPLATE(ConsultaSituacao, ConsultaSituacaoResponse, stNFSeConsultaSituacao, ConsultaSituacao,
                 tmConsultarSituacao, R.Protocolo, "", ConsultarSituacao)
PK_NFSE_TEMPLATE(ConsultaDoLote, ConsultaLoteRpsResponse, stNFSeConsulta, ConsultaLoteRps, tmConsultarLote,
                 R.Protocolo, "", ConsultarLote)
PK_NFSE_TEMPLATE(ConsultaNFSeporRps, ConsultaNFSeporRpsResponse, stNFSeConsulta, ConsultaNFSeporRps,
                 tmConsultarNFSePorRps, R.NumeroRps + R.SerieRps, "", ConsultarNFSePorRps)
PK_NFSE_TEMPLATE(CancelaNFSe, CancelaNFSeResponse, stNFSeCancelamento, Cancelamento, tmCancelarNFSe,
                 (R.InfCancelamento->NumeroNFSe.empty() ? R.InfCancelamento->ChaveNFSe : R.InfCancelamento->NumeroNFSe),
                 Configuracoes().Arquivos().GetPathCan(0, Configuracoes().Geral().Emitente.CNPJ,
                                                       Configuracoes().Geral().Emitente.DadosEmitente.InscricaoEstadual),
                 Cancelar)
PK_NFSE_TEMPLATE(GerarToken, GerarTokenResponse, stNFSeGerarToken, Token, tmGerarToken, "", "", GerarToken)
PK_NFSE_TEMPLATE(EnviarEvento, EnviarEventoResponse, stNFSeGerarToken, EnvioEvento, tmEnviarEvento,
                 R.InfEvento->pedRegEvento.ID,
                 Configuracoes().Arquivos().GetPathEvento(0, Configuracoes().Geral().Emitente.CNPJ,
                                                          Configuracoes().Geral().Emitente.DadosEmitente.InscricaoEstadual),
                 EnviarEvento)
PK_NFSE_TEMPLATE(ConsultarEvento, ConsultarEventoResponse, stNFSeConsultarEvento, ConsultaEvento, tmConsultarEvento,
                 R.ChaveNFSe, "", ConsultarEvento)
PK_NFSE_TEMPLATE(ConsultarDFe, ConsultarDFeResponse, stNFSeConsultarDFe, ConsultaDFe, tmConsultarDFe, R.ChaveNFSe,
                 "", ConsultarDFe)
PK_NFSE_TEMPLATE(ConsultarParam, ConsultarParamResponse, stNFSeConsultarParam, ConsultaParam, tmConsultarParam,
                 std::to_string(R.CodigoMunicipio) + "-" + ParamMunicToStr(R.tpParamMunic), "", ConsultarParam)
PK_NFSE_TEMPLATE(ConsultarSeqRps, ConsultarSeqRpsResponse, stNFSeConsultarSeqRps, ConsultaSeqRps, tmConsultarSeqRps,
                 "", "", ConsultarSeqRps)
#undef PK_NFSE_TEMPLATE

void TFiscalNFSeProvider::ConsultaLoteRps() {
  ConsultaDoLote();
  NFSeDasChaves();
}

// A batch query that names its NFS-e by their access keys alone, with no number: where the platform
// can be asked by key, each key's NFS-e is asked for, and the confirmation rule gives it to the invoice
// of its RPS (one naming no RPS to the one RPS of the batch), as if the batch query had listed it; beside
// the batch's errors, it leaves that invoice in doubt. What the query by key could not bring is said
// beside the batch's reply, which keeps the note waiting.
void TFiscalNFSeProvider::NFSeDasChaves() {
  auto& L = ConsultaLoteRpsResponse();
  // (Keys listed beside the platform's errors are asked too: what they bring is left in doubt.)
  if ((!L.Sucesso && L.Erros.Count() == 0) || NumeroNFSeUtil(L.NumeroNota)) return;
  if (!FConfigGeral.ServicosDisponibilizados.ConsultarNfseChave) return;
  auto& notas = FAOwner->NotasFiscais();
  for (int i = 0; i < notas.Count(); ++i)
    if (notas[i].Confirmada) return;
  std::vector<std::string> chaves;
  auto juntar = [&](const std::string& c) {
    const std::string chave = pk::trimBlanks(c);
    if (!chave.empty() && std::find(chaves.begin(), chaves.end(), chave) == chaves.end()) chaves.push_back(chave);
  };
  for (const auto& r : L.Resumos) juntar(r.ChaveDFe);
  if (chaves.empty()) juntar(L.idNota);
  if (chaves.empty()) return;
  const TAntesDoRetorno antes = AntesDoRetorno(L, tmConsultarLote);
  const auto& C = ConsultaNFSeResponse();
  // (What each query by key said is the batch's answer too: its errors, and its alerts of a note it gave
  // that is none of the company's.)
  for (const auto& chave : chaves) {
    FAOwner->ConsultarNFSePorChave(chave);
    for (const auto& e : C.Erros) AdicionarEvento(L, false, e.Codigo, e.Descricao);
    for (const auto& a : C.Alertas) AdicionarEvento(L, false, a.Codigo, a.Descricao);
  }
  bool trouxe = false;
  for (int i = antes.notas; i < notas.Count(); ++i) trouxe = trouxe || notas[i].Confirmada;
  if (!trouxe) return;
  ConfirmarNotas(L, tmConsultarLote, antes);
  if (L.Erros.Count() > 0) L.Sucesso = false;
}

void TFiscalNFSeProvider::ConsultaNFSe() {
  auto& R = ConsultaNFSeResponse();
  ComStatusOcioso(*FAOwner, [&] {
    LimparListas(R);
    SetStatus(stNFSeConsulta);
    MontarConsultaNFSe(R);
    if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle);
    if (!MensagemAceita(R)) return SetStatus(stNFSeIdle);
    AssinarMsgConsultaNFSe(R);
    if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle);
    ValidarMensagem(R, R.Metodo);
    if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle);

    auto& inf = *R.InfConsultaNFSe;
    std::string prefixo;
    if (inf.DataInicial > 0 && inf.DataFinal > 0) {
      prefixo = fiscal::FormatDateTime("yyyymmdd", inf.DataInicial) + fiscal::FormatDateTime("yyyymmdd", inf.DataFinal);
    } else {
      auto numero = [](const std::string& s) -> long long {
        try {
          size_t pos = 0;
          long long v = std::stoll(s, &pos);
          return pos == s.size() ? v : 0;
        } catch (...) {
          return 0;
        }
      };
      prefixo = PreencherZeros(numero(inf.NumeroIniNFSe), 15) + PreencherZeros(numero(inf.NumeroFinNFSe), 15) +
                PreencherZeros(inf.Pagina, 6);
    }
    switch (R.Metodo) {
      case tmConsultarNFSePorFaixa: inf.tpConsulta = tcPorFaixa; break;
      case tmConsultarNFSeServicoPrestado: inf.tpConsulta = tcServicoPrestado; break;
      case tmConsultarNFSeServicoTomado: inf.tpConsulta = tcServicoTomado; break;
      case tmConsultarNFSePorChave: inf.tpConsulta = tcPorChave; break;
      default: inf.tpConsulta = tcPorNumero; break;
    }
    EnviarEReceber(
        R, R.Metodo, prefixo, "", true,
        [&](TFiscalNFSeWebservice& W, const std::string& cab, const std::string& msg) {
          std::string r;
          switch (R.Metodo) {
            case tmConsultarNFSePorFaixa: r = W.ConsultarNFSePorFaixa(cab, msg); break;
            case tmConsultarNFSeServicoPrestado: r = W.ConsultarNFSeServicoPrestado(cab, msg); break;
            case tmConsultarNFSeServicoTomado: r = W.ConsultarNFSeServicoTomado(cab, msg); break;
            case tmConsultarNFSePorChave: r = W.ConsultarNFSePorChave(cab, msg); break;
            default: r = W.ConsultarNFSe(cab, msg); break;
          }
          R.HtmlRetorno = W.HtmlRetorno;
          return r;
        },
        [&](TNFSeConsultaNFSeResponse& r) { LerRetornoConsultaNFSe(r); });
  });
}

void TFiscalNFSeProvider::ConsultaLinkNFSe() {
  auto& R = ConsultaLinkNFSeResponse();
  ComStatusOcioso(*FAOwner, [&] {
    LimparListas(R);
    SetStatus(stNFSeConsulta);
    MontarConsultaLinkNFSe(R);
    if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle);
    if (!MensagemAceita(R)) return SetStatus(stNFSeIdle);
    AssinarMsgConsultaLinkNFSe(R);
    if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle);
    ValidarMensagem(R, R.Metodo);
    if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle);
    // The link query announces no sending status of its own.
    SetStatus(stNFSeConsulta);
    EnviarEReceber(
        R, R.Metodo, R.Protocolo, "", false,
        [&](TFiscalNFSeWebservice& W, const std::string& cab, const std::string& msg) {
          return W.ConsultarLinkNFSe(cab, msg);
        },
        [&](TNFSeConsultaLinkNFSeResponse& r) { LerRetornoConsultaLinkNFSe(r); });
  });
}

void TFiscalNFSeProvider::SubstituiNFSe() {
  auto& R = SubstituiNFSeResponse();
  ComStatusOcioso(*FAOwner, [&] {
    LimparListas(R);
    SetStatus(stNFSeSubstituicao);
    if (!ValoresDasNotasAceitos(R)) return SetStatus(stNFSeIdle);
    {
      // The embedded cancellation request, built and signed but neither validated nor sent.
      TNFSeCancelaNFSeResponse C;
      C.Clear();
      C.InfCancelamento->NumeroNFSe = R.InfCancelamento->NumeroNFSe;
      C.InfCancelamento->SerieNFSe = R.InfCancelamento->SerieNFSe;
      C.InfCancelamento->CodCancelamento = R.InfCancelamento->CodCancelamento;
      C.InfCancelamento->MotCancelamento = R.InfCancelamento->MotCancelamento;
      C.InfCancelamento->NumeroLote = R.InfCancelamento->NumeroLote;
      C.InfCancelamento->CodVerificacao = R.InfCancelamento->CodVerificacao;
      // Its errors and alerts are the substitution's: the caller must see why nothing was sent.
      auto repassar = [&] {
        for (const auto& e : C.Erros) AdicionarEvento(R, true, e.Codigo, e.Descricao, e.Correcao);
        for (const auto& a : C.Alertas) AdicionarEvento(R, false, a.Codigo, a.Descricao, a.Correcao);
      };
      MontarCancelamento(C);
      if (C.Erros.Count() > 0) {
        repassar();
        return SetStatus(stNFSeIdle);
      }
      AssinarMsgCancelamento(C);
      if (C.Erros.Count() > 0) {
        repassar();
        return SetStatus(stNFSeIdle);
      }
      R.PedCanc = ExtrairTagXml(C.ArquivoEnvio, "CancelarNfseEnvio", false, true);
    }
    PK_NFSE_PREPARAR(R, Substituicao, tmSubstituirNFSe)
    EnviarEReceber(
        R, tmSubstituirNFSe, R.InfCancelamento->NumeroNFSe, "", true,
        [&](TFiscalNFSeWebservice& W, const std::string& cab, const std::string& msg) {
          return W.SubstituirNFSe(cab, msg);
        },
        [&](TNFSeSubstituiNFSeResponse& r) { LerRetornoSubstituicao(r); });
  });
}

void TFiscalNFSeProvider::GeraLote() {
  auto& G = GerarResponse();
  ComStatusOcioso(*FAOwner, [&] {
    LimparListas(G);
    SetStatus(stNFSeRecepcao);
    if (G.ModoEnvio == meAutomatico) G.ModoEnvio = ModoAutomatico();
    G.MaxRps = G.ModoEnvio == meUnitario ? FConfigGeral.NumMaxRpsGerar : FConfigGeral.NumMaxRpsEnviar;
    if (!ValoresDasNotasAceitos(G)) return SetStatus(stNFSeIdle);
    PK_NFSE_PREPARAR(G, Emissao, MetodoEmissao(G.ModoEnvio))
    // The batch number comes from outside: keep the file name plain.
    const std::string nome = fiscal::SafeFileName(G.NumeroLote + "-env-lot.xml");
    const std::string pasta = interno::ComBarra(Configuracoes().Arquivos().PathSalvar);
    G.NomeArq = nome;
    FAOwner->GravarSemSegredos(nome, fiscal::EnsureUtf8Declaration(G.ArquivoEnvio), pasta);
    G.NomeArq = pasta + nome;
    SetStatus(stNFSeIdle);
  });
}
#undef PK_NFSE_PREPARAR

}  // namespace nfse
