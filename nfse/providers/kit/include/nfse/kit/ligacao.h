#pragma once
// The binding of a platform adapter: how its web-service client wraps a message and reads the reply.
// It is data, the same for every platform: the transport, the body form and its element names, where
// the service namespace is declared, how the SOAP action is made, the SOAP header, the reply clean-up
// and one row per operation the platform offers (operation element, action, response tags). The
// client of every declared adapter (TWebserviceDeclarado, nfse/kit/declaracao.h) runs it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fiscal/exception.h"
#include "nfse/tipos.h"
#include "nfse/webservice.h"

namespace nfse {

// The transport class the client derives from (nfse/transportes.h).
enum class TTransporte { Soap11, Soap12, NoSoap, Rest, Rest2, Multi1, Multi2 };

// The forms of a request body. The header text is the provider's DadosCabecalho, the data text the
// message the provider built (R.ArquivoEnvio). "Escaped" embeds a whole message as text, escaped fully
// ("&" first, then < > " '), so the platform reads back exactly the message we signed; "CDATA" puts it
// in a CDATA section (an inner "]]>" split so the section stays closed).
enum class TFormaCorpo {
  ParEscapado,        // operation element holding TagCabecalho (escaped header) and TagDados (escaped data)
  ParCData,           // the same with both texts in CDATA
  ParSimples,         // the same with both texts as they stand (nested XML)
  DadosEscapados,     // operation element holding TagDados with the escaped data (directly, without TagDados)
  DadosCData,         // the same with the data in CDATA
  SimplesNoElemento,  // operation element holding the data as it stands (and the credential elements)
  DadosPuros,         // the data alone is the body (a REST transport may wrap it further)
  ConteudoDaRaiz,     // operation element holding what the message's root holds (the root's tags dropped)
  Modelo,             // operation element holding the body model (ModeloCorpo) with its values put in
  Formulario,         // the body model alone, its values percent-encoded (an HTML form: "a={USUARIO}&b=...")
};

// The placeholders of a body model, each replaced by its value once (a value holding a placeholder's
// text is never replaced again): {MENSAGEM} the message as it stands, {MENSAGEM_ESCAPADA} escaped
// whole, {MENSAGEM_CDATA} in a CDATA section, {MENSAGEM_VALOR} escaped as a value (a message that is a
// bare protocol or number); {CABECALHO}, {CABECALHO_ESCAPADO} the header text so;
// {USUARIO}, {SENHA}, {SENHA_DIGESTO} (the password's digest of the binding's DigestoSenha),
// {INSCRICAO} (the issuer's municipal registration), {CNPJ}, {CHAVE_ACESSO}, {FRASE_SECRETA} and the
// platform's own (Outros: "{PREFEITURA}" and its value), each escaped (percent-encoded in a form).
struct TValoresCorpo {
  std::string Usuario, Senha, InscricaoMunicipal, Cnpj;
  std::string ChaveAcesso, FraseSecreta, SenhaDigesto;
  std::vector<std::pair<std::string, std::string>> Outros;
};

// The digest a platform takes in place of the password ({SENHA_DIGESTO}), over the password in the
// single-byte code page: none; MD5 in lower-case hexadecimal; SHA-1 in Base64 of the password in upper
// case (the accented letters too).
enum class TDigestoSenha { Nenhum, MD5Hexa, SHA1MaiusculasBase64 };
std::string DigestoSenha(TDigestoSenha tipo, const std::string& senha);

// Where the service namespace is declared: nowhere, in the operation element's start tag, or on the
// SOAP envelope (the namespace-declaration list of Requisitar).
enum class TLocalNameSpace { Nenhum, NoElemento, NoEnvelope };

// What the SOAP action starts with: nothing (a fixed text or a bare name), the service namespace, the
// configured action of the environment (TWebserviceInfo::SoapAction), or that action and, where the
// environment gives none, the service namespace.
enum class TBaseAcao { Nenhuma, NameSpace, AcaoConfigurada, AcaoConfiguradaOuNameSpace };

// The SOAP header sent: none; the header text (DadosCabecalho) as it stands; a WS-Security 1.0
// UsernameToken with the configured user and a plain-text password (both escaped); the same with a
// password digest, a nonce and the created time; the binding's ModeloCabecalhoSoap with its values.
enum class TCabecalhoSoap { Nenhum, Cabecalho, WSSecurity, WSSecurityDigest, Modelo };

// Where the token (or session) of the issuer and municipality travels on each request: nowhere (a
// platform's own step puts it), the Authorization header, the SOAP header ({TOKEN} of the header
// model), the path template (its value "token") or the query (NomeToken=token, percent-encoded).
enum class TLocalToken { Nenhum, Authorization, CabecalhoSoap, Caminho, Consulta };

// One operation the platform offers. Element: the operation element's qualified name ("nfse:GerarNfseRequest";
// "a/b" nests b inside a); empty for the bare-data form. Acao: what follows the action's base and separator.
// Respostas: the response tags, followed from the reply's root to the result.
struct TOperacaoWs {
  TOperacaoWs(TMetodo metodo = tmRecepcionar, std::string elemento = {}, std::string acao = {},
              TListaTextos respostas = {})
      : Metodo(metodo), Elemento(std::move(elemento)), Acao(std::move(acao)), Respostas(std::move(respostas)) {}

  TMetodo Metodo = tmRecepcionar;
  std::string Elemento;
  std::string Acao;
  TListaTextos Respostas;

  // ---- what an operation may change of its binding (unset or empty: the binding's) ----
  std::optional<TFormaCorpo> Corpo;
  std::optional<TLocalNameSpace> LocalNameSpace;
  // The operation's own service namespace (before the configured and the binding's one).
  std::string NameSpace;
  // Further declarations on the SOAP envelope ("xmlns:xsi=\"...\""), after the service namespace's.
  TListaTextos DeclaracoesEnvelope;
  // Attributes written in the operation element's start tag as they stand (" a=\"v\""). Here and in
  // DeclaracoesEnvelope, {NAMESPACE} stands for the operation's service namespace (escaped).
  std::string Atributos;
  // The element holding the data in the pair and data forms (unset: the binding's TagDados).
  std::optional<std::string> TagDados;
  // The body model of the model form (unset: the binding's ModeloCorpo).
  std::optional<std::string> ModeloCorpo;
  // The header's root element renamed for this operation (its prefix kept; unset: as the provider
  // built it).
  std::optional<std::string> RaizCabecalho;
  // Method, path, query and content type of the request (REST and plain-HTTP transports).
  TRota Rota;

  // The operation that asks for the token: its request carries the access key where the others carry
  // the token (in the SOAP header model, {TOKEN}).
  bool PedeToken = false;

  TFormaCorpo FormaCorpo(TFormaCorpo daLigacao) const { return Corpo.value_or(daLigacao); }
  TLocalNameSpace LocalDoNameSpace(TLocalNameSpace daLigacao) const { return LocalNameSpace.value_or(daLigacao); }
};

// An operation of the REST and plain-HTTP transports: no element, action or response tags, only its
// route (HTTP method, path template, content type and query; empty: the transport's).
inline TOperacaoWs OperacaoRota(TMetodo metodo, std::string metodoHttp, std::string caminho,
                                std::string contentType = {}, std::string consulta = {}) {
  TOperacaoWs o(metodo);
  o.Rota.MetodoHttp = std::move(metodoHttp);
  o.Rota.Caminho = std::move(caminho);
  o.Rota.ContentType = std::move(contentType);
  o.Rota.Consulta = std::move(consulta);
  return o;
}

// The reply clean-up: a sequence of lettered steps, applied in order to the whole text (every step is
// written once, in PassoLimpeza of kit/src/ligacao.cpp):
//   B  base: the SOAP Body's content (the text as it stands on the plain transports)
//   D  entity decoding, one level, through the single-byte code page and back: a text of the reply that
//      holds a document escaped (a result element's; escaped once more, after a byte-order mark or its
//      "?", with the document's own declaration, which goes: DocumentoDoTexto) becomes that document's
//      markup, its own texts keeping their escapes ("&amp;amp;" ends as "&amp;", "&amp;lt;" as "&lt;");
//      a text that no level makes a document stays as the reply wrote it, a named accented letter as its
//      letter and a bare "&" written "&amp;"; a reply without markup is decoded once. So a reply that
//      stands as XML, one escaped in it and one in CDATA (after c) read alike, and a note kept of one is
//      the platform's document, its signature holding (DecodificarUmNivel, nfse/marcacao.h)
//   G  as D (the name older profiles give it)
//   X  the first XML declaration removed          x  every copy of the first declaration's text removed
//   U  as D, without the single-byte round trip and the named letters
//   C  every CDATA section taken off: one holding a document (as DocumentoDoTexto reads it) becomes its
//      markup (each level once; a reply nesting documents deeper than 16 levels, which no platform sends,
//      refused unread), one holding a text that text escaped, so it is read once, as its characters
//      (SemCdata)
//   c  every CDATA section replaced by its text escaped: with a decoding step after it, a document in
//      CDATA becomes markup and a message's bare "&" or "<" stays text (a reply escaped or in CDATA,
//      read alike)
//   L  line breaks: LF, CR, tab, "&#xD;", "&#xd;", "&#13;" (also escaped once more) removed, "<br>" and
//      "<br >", as markup or escaped once or twice, become ";"
//   W  blanks beside tags: line breaks removed, then " <" -> "<" and "> " -> ">" until nothing changes
//      (a CDATA section kept as it stands)
//   8  UTF-8 re-encoding (our texts are UTF-8 already: nothing to do)
//   A  the UTF-8 XML declaration put in front when the text has none
//   R  a literal replacement: the next pair of Trocas, in order    T  leading and trailing blanks removed
//   V  every element's text without the blanks and line breaks around it (written as characters or as
//      "&#13;", "&#xd;", "&#10;", "&#9;"), those inside kept (and a CDATA section as it stands, the blanks
//      around it going as around a tag): before a
//      step that turns line breaks into a platform's code, so that a value sent with breaks around it
//      reads as the value
//   M  a reply that is not XML (no "<" or no ">": plain text, a bare message) becomes a message list,
//      <a><ListaMensagemRetorno><MensagemRetorno><Codigo/><Mensagem>the text</Mensagem><Correcao/>...
//      with the text entity-decoded and escaped; the steps after it are then skipped (the request
//      core returns a root named "a" whole). An XML reply is left to the next steps. A platform whose
//      reader takes its own message list gives it in ModeloNaoXml, {MENSAGEM} standing for the text.
//   E  entity decoding as D, kept in UTF-8 (no single-byte round trip: no character is lost)
//   N  entity decoding as D, the single-byte form read back as UTF-8 where it is valid UTF-8 (a reply
//      showing each accented letter as the two characters of its UTF-8 bytes), else as single-byte text
//   F  a platform step: the next function of Funcoes, in order (conditional replacements and the like)
struct TLimpeza {
  TLimpeza(std::string passos = "B", std::vector<std::pair<std::string, std::string>> trocas = {},
           std::vector<std::string (*)(const std::string&)> funcoes = {}, std::string modeloNaoXml = {})
      : Passos(std::move(passos)),
        Trocas(std::move(trocas)),
        Funcoes(std::move(funcoes)),
        ModeloNaoXml(std::move(modeloNaoXml)) {}

  std::string Passos = "B";
  std::vector<std::pair<std::string, std::string>> Trocas;
  std::vector<std::string (*)(const std::string&)> Funcoes;
  // The message list of step M (empty: the standard one above).
  std::string ModeloNaoXml;
};

// The common cleaning sequences.
inline const TLimpeza kLimpezaBase{"B", {}};
inline const TLimpeza kLimpezaPadrao{"BDX", {}};  // the standard clean-up

struct TLigacao {
  TTransporte Transporte = TTransporte::Soap11;
  std::string MimeType;  // empty: the transport's ("text/xml", "application/soap+xml", "application/json")

  TFormaCorpo Corpo = TFormaCorpo::ParEscapado;
  std::string TagCabecalho = "nfseCabecMsg";
  std::string TagDados = "nfseDadosMsg";
  // Plain in element: elements put after the data with the configured user and password (escaped).
  std::string TagUsuario, TagSenha;
  // The model form's content of the operation element (placeholders: TValoresCorpo).
  std::string ModeloCorpo;
  // The digest {SENHA_DIGESTO} stands for; an unsalted digest opens the account like the password,
  // so the client masks it in the saved files as well.
  TDigestoSenha DigestoSenha = TDigestoSenha::Nenhum;

  // The service namespace: the prefix it is declared with (empty: default namespace), its published
  // value (the environment's configured NameSpace replaces it when the parameter text gives one) and
  // where it is declared.
  std::string PrefixoNameSpace = "nfse";
  std::string NameSpace;
  // The published value in homologation, where the platform has one of its own (empty: NameSpace).
  std::string NameSpaceHomologacao;
  TLocalNameSpace LocalNameSpace = TLocalNameSpace::NoEnvelope;

  // SOAP action: base + Separador + the operation's Acao (+ SufixoHomologacao in homologation).
  TBaseAcao BaseAcao = TBaseAcao::NameSpace;
  std::string SeparadorAcao = "/";
  std::string SufixoHomologacao;

  TCabecalhoSoap CabecalhoSoap = TCabecalhoSoap::Nenhum;
  // When set, the first response tag of every operation is the value of this key of the municipality's
  // Params, read at each call (empty when absent).
  std::string ChaveTagResposta;

  TLimpeza Limpeza = kLimpezaBase;
  // The reply is the content of the element the response tags reach, not the element: a platform
  // that sends its document escaped or in CDATA inside a result element, with no clean-up step to
  // decode it, hands the reader the document itself (an element holding elements still goes whole).
  bool ConteudoDaResposta = false;
  std::vector<TOperacaoWs> Operacoes;

  // ---- SOAP header model and token ----
  // The SOAP header of TCabecalhoSoap::Modelo; {TOKEN} (the kept token, the access key for the
  // operation that asks for it), {USUARIO}, {SENHA}, {CHAVEACESSO} and {PRODUCAO} ("true" in
  // production, else "false") are replaced by their values, each XML-escaped.
  std::string ModeloCabecalhoSoap;
  TLocalToken LocalToken = TLocalToken::Nenhum;
  std::string NomeToken = "token";  // the query parameter (Consulta)
  std::string PrefixoToken;         // before the token in the Authorization header ("Bearer ")
  // The element (local name) of the token request's reply that holds the new token: the token is
  // masked in the saved reply files like the kept one. Empty: the reply holds none in an element.
  std::string ElementoTokenResposta;

  // The row of an operation (null when the platform does not offer it).
  const TOperacaoWs* Operacao(TMetodo metodo) const;
  TOperacaoWs* Operacao(TMetodo metodo);
};

// The ABRASF service namespace (the ABRASF version 2 web-service operations) and the placeholder
// namespace a common SOAP framework gives the services whose authors chose none.
inline constexpr const char* kNameSpaceServicoABRASF = "http://nfse.abrasf.org.br";
inline constexpr const char* kNameSpaceTempuri = "http://tempuri.org/";

// An operation of the ABRASF version 2 web service: its method, its name and the root of its reply.
struct TOperacaoABRASF {
  TMetodo Metodo;
  const char* Nome;
  const char* Raiz;
};
// The ten operations of the ABRASF version 2 web service, the range query named `nomeFaixa` (ABRASF
// publishes "ConsultarNfsePorFaixa"; several platforms name it "ConsultarNfseFaixa"). Platforms whose
// service follows the published one build their rows from it, each in its own form.
std::vector<TOperacaoABRASF> OperacoesABRASF(const char* nomeFaixa = "ConsultarNfsePorFaixa");

// The standard ABRASF binding: escaped pair nfseCabecMsg / nfseDadosMsg inside the "nfse:" operation
// element <Action>Request, the prefix nfse declared on the envelope for the ABRASF service namespace,
// action = namespace + "/" + action name, response tags "outputXML" and the reply root. Platforms that
// differ in a few points start from it and change those.
TLigacao LigacaoABRASF();

// ---- what the client runs (also used by own-layout clients) ----

// ExigirSemControle (nfse/webservice.h) checks every credential and body value before anything is sent.

// The body of `op` in the binding's form. `usuario` and `senha` go into the credential elements;
// `valores` fill the body model (its user and password are `usuario` and `senha`).
std::string MontarCorpo(const TLigacao& L, const TOperacaoWs& op, const std::string& nameSpace,
                        const std::string& cabecalho, const std::string& dados, const std::string& usuario,
                        const std::string& senha, const TValoresCorpo& valores = {});
// The body model with its values put in (see TValoresCorpo); in a form (`formulario`) the values are
// percent-encoded instead of escaped.
std::string PreencherModeloCorpo(const std::string& modelo, const std::string& cabecalho, const std::string& dados,
                                 const TValoresCorpo& valores, bool formulario = false);
// `texto` with {NAMESPACE} replaced by the namespace, escaped (attributes and envelope declarations).
std::string ComNameSpace(const std::string& texto, const std::string& nameSpace);
// The XML text with its root element renamed (its prefix kept); the text as it stands when it has none.
std::string RenomearRaiz(const std::string& xml, const std::string& nome);
// The WS-Security 1.0 header with a UsernameToken (plain-text password); values escaped.
std::string CabecalhoWSSecurity(const std::string& usuario, const std::string& senha);
// The same with a password digest: Base64(SHA-1(nonce + created + password)), the nonce (16 bytes,
// Base64) and the created time (UTC, "yyyy-mm-ddThh:nn:ss.zzzZ"). The clock (seconds since the epoch,
// with fraction) and the random source are the machine's and the cryptographic one unless given.
struct TFontesWSSecurity {
  std::function<double()> Relogio;
  std::function<std::string(size_t)> Aleatorio;
};
std::string CabecalhoWSSecurityDigest(const std::string& usuario, const std::string& senha,
                                      const TFontesWSSecurity& fontes = {});
// HTTP Basic credentials: the Base64 of "user:password" in the single-byte code page (what follows
// "Basic " in the Authorization header).
std::string CredenciaisBasicas(const std::string& usuario, const std::string& senha);
// The SOAP header model with its values put in, each escaped (see TLigacao::ModeloCabecalhoSoap).
std::string PreencherCabecalhoSoap(const std::string& modelo, const std::string& token, const std::string& usuario,
                                   const std::string& senha, const std::string& chaveAcesso, bool producao);
// Runs the cleaning steps on `texto`; `base` is the inherited step B. Raises for an unknown letter.
// When `parar` is given and becomes true (set by `base`), the remaining steps are skipped.
template <class Base>
std::string AplicarLimpeza(const TLimpeza& limpeza, std::string texto, Base base, const bool* parar = nullptr);
// The local name of the text's first element when the text begins with one (blanks and an XML
// declaration before it skipped), else empty: "Fault" for a SOAP fault as the base step leaves it.
std::string NomeLocalRaiz(const std::string& texto);
// One step (not B, M or F); `troca` is the pair of an R step.
std::string PassoLimpeza(char passo, std::string texto, const std::pair<std::string, std::string>* troca);
// Step M: whether the text is a reply to wrap (it lacks "<" or ">"), and the message list it becomes.
bool RespostaNaoXml(const std::string& texto);
std::string ListaMensagemNaoXml(const std::string& texto, const std::string& modelo = {});
// A reply without markup made a message is cut to a length a person reads (at a character's start,
// " [...]" after it); the whole reply stays only in the saved reply file.
inline constexpr size_t kMaximoMensagemNaoXml = 1000;
std::string MensagemLegivel(const std::string& texto);

template <class Base>
std::string AplicarLimpeza(const TLimpeza& limpeza, std::string texto, Base base, const bool* parar) {
  size_t troca = 0, funcao = 0;
  for (char passo : limpeza.Passos) {
    if (parar && *parar) break;
    if (passo == ' ') continue;
    if (passo == 'B') {
      texto = base(texto);
      continue;
    }
    if (passo == 'M') {
      if (RespostaNaoXml(texto)) return ListaMensagemNaoXml(texto, limpeza.ModeloNaoXml);
      continue;
    }
    if (passo == 'F') {
      if (funcao >= limpeza.Funcoes.size() || !limpeza.Funcoes[funcao])
        throw fiscal::EFiscalDFeException("Limpeza da resposta: passo F sem função.");
      texto = limpeza.Funcoes[funcao++](texto);
      continue;
    }
    const std::pair<std::string, std::string>* par = nullptr;
    if (passo == 'R') par = troca < limpeza.Trocas.size() ? &limpeza.Trocas[troca++] : nullptr;
    texto = PassoLimpeza(passo, std::move(texto), par);
  }
  return texto;
}

}  // namespace nfse
