#pragma once
// The expected requests and reply forms of every declared (platform, version), written from the
// platforms' descriptions (operation tables, transport, defaults), never from the adapters' code.
// Each platform's rows are in a file of their own under esperados/ that registers them.
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace nfse {
class TInfConsultaNFSe;
}

namespace esperados {

// One request. Cabecalho and Corpo are the SOAP Header and Body contents (Corpo is the whole body when
// there is no envelope; Declaracoes is then "<no envelope>"); placeholders: {MSG} the message as sent,
// {MSG:esc} escaped, {MSG:cdata} in CDATA, {MSG:conteudo} the content of its root element, {MSG:json} a
// JSON string, {USER}/{PASS} the credentials (XML-escaped; {USER:texto}/{PASS:texto} as they stand),
// {CHAVEACESSO}/{CHAVEAUTORIZ} the issuer's keys (XML-escaped).
// An operation whose Url is empty is one the platform does not offer: nothing may be sent for it.
struct TOperacaoEsperada {
  std::string Url{};          // path (and query) of the operation's URL (the test gives each operation its own)
  std::string ContentType{};  // as sent (SOAP 1.2 carries the action in it)
  bool CabecalhoSoapAction = true;
  std::string Acao{};         // SOAPAction header, else the content type's action
  std::string Declaracoes{};  // on the envelope element, after its own ({HOST}: the stand-in's address)
  std::string Cabecalho{};    // SOAP Header content ("" for an empty Header); "{*}" stands for any text
  std::string Corpo{};
  std::string Mensagem{};     // how the message sent begins (its root's start tag, at least)
  size_t Assinaturas = 0;     // signatures in the message
  // A multipart form (Corpo unused): the boundary as a regular expression ("{FRONTEIRA}" in
  // ContentType stands for the one sent) and the parts in order, their header lines joined by CR LF
  // and their content.
  std::string Fronteira{};
  std::vector<std::pair<std::string, std::string>> Partes{};
  // A platform that opens and closes a session around the emission sends more than one request on
  // its URL: the requests the operation makes, and which of those on the URL is the operation's own,
  // counted back from the last (0: the last).
  size_t Pedidos = 1;
  size_t Posicao = 0;
  // The HTTP method (REST platforms that read or cancel with a GET).
  std::string Metodo = "POST";
};

// The schemas the repository ships for the platform: a folder of Schemas/NFSe and the renames to the
// names the adapter validates against. An empty folder: none ships (validation is switched off).
struct TSchemas {
  std::string Pasta{};
  std::vector<std::pair<std::string, std::string>> Nomes{};
};

// How the platform returns the emission reply: the wrapper around the reply document ({DOC},
// {DOC:esc}, {DOC:cdata}), and the documents of a success and of an error list.
struct TRespostaEsperada {
  std::string Modelo{};
  std::string ContentType = "text/xml; charset=utf-8";
  bool Assincrona = false;  // the emission answers with a protocol, not the NFS-e
  bool ReciboNoLote = false;  // ... which stands in the batch number (the platform gives no protocol)
  bool AnexaNota = true;     // a synchronous reply's NFS-e is attached to the invoice of the list
  bool SoSituacao = false;   // the emission reply carries only its situation (no NFS-e, no protocol)
  std::string CorrecaoE172 = "Corrija E172";  // the correction the error E172 reads into
  // The codes the messages of the error list read into (platforms whose messages carry no code: "");
  // a platform whose error reply holds one message gives one code (its text is the second's).
  std::vector<std::string> CodigosErro = {"E160", "E172"};
  std::string Sucesso{}, Erros{};
  // The description the second message reads into (a platform that describes its own codes).
  std::string DescricaoE172 = "Alíquota inválida";
};

// What the writer put into the emission's message for the fixture invoice: the element at a path of
// local names ("Tomador/RazaoSocial", the first match at any depth, then child by child) present with
// this text (its content as read back; any text when Texto is unset), or absent.
struct TEscritaEsperada {
  std::string Caminho{};
  std::optional<std::string> Texto{};
  bool Presente = true;
};

// The reply of another operation: the wrapper around the reply document ({DOC}, {DOC:esc}, {DOC:cdata})
// as the platform's reply tags give it, and the document.
struct TRespostaOperacao {
  std::string Modelo{}, Documento{};
  std::string ContentType = "text/xml; charset=utf-8";
  // The query's NFS-e goes to the invoice of the list only (the reply's number and verification code
  // stay empty): the invoice of the list is checked instead.
  bool SoNaLista = false;
  // The platform's error reply of this operation where its form differs from the emission's
  // (`Resposta.Erros`): the confirmation test puts this list beside the success part.
  std::string Erros{};
  // Why the reply names no NFS-e number of its own (empty where it does): the confirmation test then
  // spoils no number in it and reports the reason.
  std::string SemNumero{};
  // Where the reply names no note at all (it is taken for the note asked for): why. The confirmation
  // guard then has no number and no other note to put in it, and spoils the reply whole instead.
  std::string SemNota{};
};

// The operations beyond the emission, the query by RPS and the cancellation, each called with the
// fixture's values: situation and batch of protocol "4242" / batch 42, NFS-e 901 by number, range 901 to
// 905, period May 2024 (with the range 901 to 905), services provided and taken in May 2024 (or
// 901, from a class that takes them only by number), the access key of 901, its
// link, its substitution by the fixture RPS, a token, an event of cancellation of 901 and its query,
// the documents from NSU 1, the rate of service 14.01 and the last RPS number.
enum class TOperacaoLinha {
  Situacao, Lote, Numero, Faixa, Periodo, Prestado, Tomado, Chave, Link, Substituicao, Token, Evento,
  ConsultaEvento, DFe, Parametros, SeqRps
};
inline constexpr TOperacaoLinha kOperacoes[] = {
    TOperacaoLinha::Situacao, TOperacaoLinha::Lote,         TOperacaoLinha::Numero, TOperacaoLinha::Faixa,
    TOperacaoLinha::Periodo,  TOperacaoLinha::Prestado,     TOperacaoLinha::Tomado, TOperacaoLinha::Chave,
    TOperacaoLinha::Link,     TOperacaoLinha::Substituicao, TOperacaoLinha::Token,  TOperacaoLinha::Evento,
    TOperacaoLinha::ConsultaEvento, TOperacaoLinha::DFe,    TOperacaoLinha::Parametros, TOperacaoLinha::SeqRps};
const char* NomeOperacao(TOperacaoLinha op);

// One of those operations as the platform takes it: the request, one reply in the platform's form and
// what that reply reads into: fields of the operation's response ("Situacao", "NumeroLote", "Protocolo",
// "NumeroNota", "CodigoVerificacao", "Link", "Token", "Substituidora": the replacing NFS-e, "NroUltimoRps": the
// last RPS number) or of the
// first invoice of the list ("Nota", "NotaCodigo": its NFS-e number and verification code).
// An operation that takes a second request of its own (the note found, then its document by the id the
// first reply gave) gives that request and its reply in Seguinte (an empty Url: one request).
struct TOutraOperacao {
  TOperacaoEsperada Pedido{};
  TRespostaOperacao Resposta{};
  std::vector<std::pair<std::string, std::string>> Leitura{};
  struct {
    TOperacaoEsperada Pedido{};
    TRespostaOperacao Resposta{};
  } Seguinte{};
};

struct TLinhaEsperada {
  std::string Plataforma{}, Versao{}, Classe{};  // parameter text names and the manager's class
  std::string Params{}, Extras{};                // municipality's Params and further keys of its section
  std::string IdAssinatura = "Id";         // the Id attribute the signatures refer to
  // The default namespace the messages were signed with where the platform takes them without it:
  // put back on the root before the signatures are checked.
  std::string NameSpaceAssinado{};
  // The documents whose signatures are checked, where elements were signed alone and then put into a
  // root of the platform (their canonical form then differs): each signed element as it was signed.
  std::vector<std::string> (*Assinados)(const std::string& mensagem) = nullptr;
  TSchemas Schemas{};
  TOperacaoEsperada Emissao{}, Consulta{}, Cancelamento{};
  std::vector<TEscritaEsperada> Escrita{};
  TRespostaEsperada Resposta{};
  // The replies of the query by RPS (read into NFS-e 901) and of the cancellation (a confirmed
  // cancellation of 901). A row without them is reported as skipped.
  TRespostaOperacao RespostaConsulta{}, RespostaCancelamento{};
  // The reply the stand-in gives while the requests are compared (empty: an empty SOAP body); a
  // platform whose emission opens a session needs one that opens it.
  std::string RespostaPadrao{};
  // The emission goes as one RPS (the unit mode) where the platform's batch wants more RPS than the one
  // fixture invoice.
  bool EmissaoUnitaria = false;
  // Where the issuer numbers its invoices (the NFS-e number given before the emission), queries by
  // the verification code or cancels naming the service: the fixture invoice's NFS-e number, the
  // verification code the query by RPS names and the service code of the cancellation.
  std::string NumeroNFSe{}, CodigoVerificacaoConsulta{}, CodServCancelamento{};
  // Why the platform's document has no place for the service's description (empty: it carries it, also
  // for an invoice of totals alone).
  std::string SemDescricao{};
  // Every further operation the platform offers (an operation the class offers that the row lacks fails,
  // as does one the row gives that the class refuses).
  std::map<TOperacaoLinha, TOutraOperacao> Operacoes{};
  // Where the platform's query wants values the plain call does not carry (a start date, the series,
  // the batch, the taker's CNPJ), the row completes the query's record with them: the query then goes
  // through the generic NFS-e query, as the user sends it.
  void (*CompletarConsulta)(TOperacaoLinha op, nfse::TInfConsultaNFSe& inf) = nullptr;
};

inline void PrintTo(const TLinhaEsperada& l, std::ostream* os) { *os << l.Plataforma << " " << l.Versao; }
// The operations of a row whose reply attaches an NFS-e (or confirms its cancellation) as the row gives
// it: the emission answered with its NFS-e (not a batch received, not a situation alone, not a note the
// issuer numbers), the query by RPS, the cancellation, the batch query and the query by number.
struct TConfirmacoes {
  bool Emissao = false, PorRps = false, Cancelamento = false, Lote = false, Numero = false;
  bool Alguma() const { return Emissao || PorRps || Cancelamento || Lote || Numero; }
};
TConfirmacoes ConfirmacoesDe(const TLinhaEsperada& l);
// What registering the tests over the rows needs of a row, without the row: its names, where it comes
// from (the rows file's function and its place in what that returns) and what it gives to check.
struct TIdLinha {
  std::string Plataforma{}, Versao{};
  size_t Funcao = 0, Posicao = 0;
  std::string ContentType{};  // of the emission's reply
  bool Escrita = false;     // writer expectations
  bool Respostas = false;   // replies of the query by RPS and of the cancellation
  bool Operacoes = false;   // further operations
  bool Confirma = false;    // an operation whose reply attaches an NFS-e (ConfirmacoesDe)
};
inline void PrintTo(const TIdLinha* id, std::ostream* os) { *os << id->Plataforma << " " << id->Versao; }

// ---- registration: each platform's file under esperados/ registers the function giving its rows ----
using TFuncaoLinhas = std::vector<TLinhaEsperada> (*)();
bool RegistrarLinhas(TFuncaoLinhas funcao);
// At file scope of a rows file: ESPERADOS_LINHAS(LinhasFiorilli)
#define ESPERADOS_LINHAS(Funcao) \
  static const bool esperados_registrado_##Funcao = ::esperados::RegistrarLinhas(&::esperados::Funcao);

// Every registered row, in the order of platform and version: one table, built on its first use (the
// rows files register at static start-up, in no set order) and kept for the process.
const std::vector<const TLinhaEsperada*>& LinhasEsperadas();
// The ids of every row, in the same order. Building every row costs more than the rest of a start of the
// program, which CTest pays for each entry: the ids are kept beside the program, for the program as built,
// so that a start builds no row it does not run (see esperados.cpp).
const std::vector<TIdLinha>& IdsDasLinhas();
// The rows that give a test something to check and that the program's test filter can select: a test is
// registered only for them (the parameter is the id's address). `tem` sees every row, in order.
std::vector<const TIdLinha*> LinhasOnde(const std::function<bool(const TIdLinha&)>& tem);
// The test's name of a row: platform and version ("ISSNet_204").
std::string NomeDe(const TIdLinha& id);
// The row of an id: the rows of its file are built on first use.
const TLinhaEsperada& LinhaDe(const TIdLinha& id);

// ---- what the rows of several platforms share ----
inline const std::string kNsV2 = "http://www.abrasf.org.br/nfse.xsd";
inline const std::string kNsServico = "http://nfse.abrasf.org.br";
inline const std::string kConsultaRpsV2 = "<ConsultarNfseRpsEnvio xmlns=\"" + kNsV2 + "\"><IdentificacaoRps>";

// ABRASF version 2 replies (success with one NFS-e of RPS 1, and an error list).
std::string RespostaV2(const std::string& raiz, const std::string& ns, const std::string& conteudo);
std::string SucessoV2(const std::string& raiz, const std::string& ns);
std::string ErrosV2(const std::string& raiz, const std::string& ns);
// The ABRASF version 2 cancellation request as it begins.
std::string CancelamentoV2(const std::string& ns, bool assinado = true);
// The ABRASF version 1 emission replies of an asynchronous batch (the protocol, or an error list).
std::string SucessoLoteV1(const std::string& ns);
std::string ErrosLoteV1(const std::string& ns);
// The version header "cabecalho" in the platform's namespace, as the ABRASF layouts write it.
std::string CabecalhoAbrasf(const std::string& versao, const std::string& ns);
// A message embedded as text is escaped whole ("&" first, then < > and quotes).
std::string Escapado(const std::string& s);
// The header text of a version, escaped as the escaped pair carries it.
std::string CabecalhoEscapado(const std::string& versao);
// One operation of the standard binding: the escaped pair inside nfse:<acao>Request, the prefix nfse
// declared on the envelope, the action under `caminho` of the service namespace.
TOperacaoEsperada OperacaoABRASF(const std::string& url, const std::string& acao, const std::string& caminho,
                                 const std::string& versao, const std::string& mensagem, size_t assinaturas,
                                 const std::string& cabecalhoSoap = {});
// The ABRASF version 2 replies of the query by RPS (NFS-e 901 of RPS 1) and of the cancellation of 901.
std::string ConsultaRpsV2(const std::string& ns);
std::string CancelamentoRespostaV2(const std::string& ns);
// The same replies in the ABRASF version 1 layout.
std::string ConsultaRpsV1(const std::string& ns);
std::string CancelamentoRespostaV1(const std::string& ns);
// The replies an ABRASF version 1 row reads: the asynchronous batch (protocol or error list), the query by
// RPS and the cancellation, each put in its envelope by the row's `embrulhar` under the operation's name.
template <class Embrulho>
void RespostasLoteV1(TLinhaEsperada& l, const std::string& ns, Embrulho embrulhar, const std::string& lote,
                     const std::string& consulta, const std::string& cancelamento) {
  l.Resposta.Modelo = embrulhar(lote);
  l.RespostaConsulta = {embrulhar(consulta), ConsultaRpsV1(ns)};
  l.RespostaCancelamento = {embrulhar(cancelamento), CancelamentoRespostaV1(ns)};
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = SucessoLoteV1(ns);
  l.Resposta.Erros = ErrosLoteV1(ns);
}
// The further operations of the ABRASF layouts. `pedido` gives an operation's request from the root of
// its message and what follows the root's start tag ("<Prestador>", "<Consulente>", "<SubstituicaoNfse");
// `modelo` the wrapper of its reply ({DOC}...). Version 1: the batch situation, the batch and the NFS-e
// query (by number and by period alike); version 2: the batch, the range query (by number, range and
// period alike), the services provided and taken and the substitution (`assinaturasSubstituicao`: the
// signed cancellation request, and the RPS where the platform signs it).
using TPedidoDe = std::function<TOperacaoEsperada(TOperacaoLinha op, const std::string& raiz, const std::string& resto)>;
using TModeloDe = std::function<std::string(TOperacaoLinha op)>;
void OperacoesV1(TLinhaEsperada& l, const std::string& ns, const std::vector<TOperacaoLinha>& ops, const TPedidoDe& pedido,
                 const TModeloDe& modelo);
void OperacoesV2(TLinhaEsperada& l, const std::string& ns, const std::vector<TOperacaoLinha>& ops, const TPedidoDe& pedido,
                 const TModeloDe& modelo);
// The further operations of version 2 over the standard binding (OperacaoABRASF): the batch (on
// /ConsultarLote), the range query by number, range and period (/ConsultarNFSePorFaixa), the services
// provided and taken and the substitution, each on its own address; `modelo` gives the reply's wrapper
// by the action name; `assinaturas` the signatures of each message (none where the map has no entry);
// `cabecalhoSoap` the SOAP header every request carries.
void OperacoesABRASFPadrao(TLinhaEsperada& l, const std::string& versao,
                           const std::function<std::string(const std::string& acao)>& modelo,
                           const std::map<TOperacaoLinha, size_t>& assinaturas, const std::string& caminho = "/",
                           const std::string& faixa = "ConsultarNfsePorFaixa", const std::string& cabecalhoSoap = {});
// The further operations of the ABRASF layouts, the stand-in's address of each (version 1: the number and
// the period on the NFS-e query's, a platform's range query on its own; version 2: the number, the range and the period on the range query's)
// and their names in the ABRASF web services.
inline const std::vector<TOperacaoLinha> kOperacoesV1 = {TOperacaoLinha::Situacao, TOperacaoLinha::Lote,
                                                         TOperacaoLinha::Numero, TOperacaoLinha::Periodo};
inline const std::vector<TOperacaoLinha> kOperacoesV2 = {
    TOperacaoLinha::Lote,     TOperacaoLinha::Numero, TOperacaoLinha::Faixa,       TOperacaoLinha::Periodo,
    TOperacaoLinha::Prestado, TOperacaoLinha::Tomado, TOperacaoLinha::Substituicao};
std::string UrlV1(TOperacaoLinha op);
std::string UrlV2(TOperacaoLinha op);
std::string NomeV1(TOperacaoLinha op);
std::string NomeV2(TOperacaoLinha op, const std::string& faixa = "ConsultarNfsePorFaixa");
// The name with its first letter in lower case (services that name their operations so).
std::string Minuscula(std::string nome);
// The root of each further operation's message in the ABRASF layouts.
std::string RaizV1(TOperacaoLinha op);
std::string RaizV2(TOperacaoLinha op);
// The schema file of a version 1 platform for the batch situation, the batch and the NFS-e query:
// `antes` + "consultar_situacao_lote_rps_envio" (or "consultar_lote_rps_envio", "consultar_nfse_envio")
// + `depois` ("servico_", "_v03.xsd").
std::string EsquemaV1(TOperacaoLinha op, const std::string& antes, const std::string& depois);
// The reply each reads (the NFS-e 901 of RPS 1; the substitution: 901 replaced by 902 of RPS 2).
std::string RespostaOperacaoV1(TOperacaoLinha op, const std::string& ns);
std::string RespostaOperacaoV2(TOperacaoLinha op, const std::string& ns);
// The further operations of version 2 where each goes in the platform's one request form: `operacao`
// gives it from the URL, the operation's name (the range query's `faixa`), the message as it begins (its
// root declaring `ns`, none where `ns` is empty) and its signatures (the substitution's `substituicao`,
// each query's `consultas`); `resposta` the reply's wrapper by that name. The replies are in `ns`, or in
// the ABRASF namespace where it is empty.
using TOperacaoDaPlataforma = std::function<TOperacaoEsperada(const std::string& url, const std::string& nome,
                                                              const std::string& mensagem, size_t assinaturas)>;
void OperacoesV2Uniformes(TLinhaEsperada& l, const std::string& ns, const TOperacaoDaPlataforma& operacao,
                          const std::function<std::string(const std::string& nome)>& resposta, size_t substituicao = 0,
                          size_t consultas = 0, const std::string& faixa = "ConsultarNfsePorFaixa",
                          const std::vector<TOperacaoLinha>& ops = kOperacoesV2);
// What a reply document's root holds (where the platform's wrapper takes the root's place).
std::string ConteudoDaRaiz(const std::string& documento);
// The error list of a platform's error reply put beside the success part of `doc`: the content of the
// error document's root as the first content of the reply's root (XML; an error document that is the
// list itself goes before the reply's elements), or the error document's members the reply lacks
// (JSON). Empty where the two forms cannot be put together.
std::string ErrosAoLado(const std::string& doc, const std::string& erros);
// A reply that names the fixture's provider (CNPJ 11222333000181, municipal registration 12345678, as an
// element's or a JSON member's whole value) made to name another; unchanged where it names neither.
std::string OutroPrestador(const std::string& doc);
// The reply naming another provider than the fixture's each way a platform names one, where it names the
// fixture's: its CNPJ another (plain or formatted as the reply writes it), another written formatted, a
// CPF in its place (an ABRASF `CpfCnpj`'s `Cnpj` made its `Cpf`), its municipal registration another.
// Only the forms that change the reply, by name.
std::vector<std::pair<std::string, std::string>> OutrosPrestadores(const std::string& doc);
// The reply naming the fixture's provider by its CNPJ formatted ("11.222.333/0001-81"), as some
// platforms write it; unchanged where it names no CNPJ.
std::string PrestadorFormatado(const std::string& doc);
// The errors an operation's reply may carry beside its success part: the operation's own error form
// where the row gives one (its group goes before a reply of another root), else the emission's
// (`errosDaEmissao`). Empty where there is none to put there.
std::string ErrosDaOperacaoAoLado(const std::string& doc, const std::string& errosDaOperacao,
                                  const std::string& errosDaEmissao);
// The further operations of version 2 (`ops`) where a platform's requests differ only by the
// operation's name in the ABRASF web services (NomeV2, the range named `faixa`): `pedido` gives a request
// from the stand-in's address, that name, the message's start (its root in `ns`, then what follows it)
// and its signatures (none, the substitution's `assinaturasSubstituicao`); `modelo` the reply's wrapper
// by that name.
// (OperacoesV2Uniformes with the operations first.)
using TPedidoPorNome = TOperacaoDaPlataforma;
void OperacoesV2PorNome(TLinhaEsperada& l, const std::string& ns, const std::vector<TOperacaoLinha>& ops,
                        const TPedidoPorNome& pedido, const std::function<std::string(const std::string& nome)>& modelo,
                        size_t assinaturasSubstituicao = 0, const std::string& faixa = "ConsultarNfsePorFaixa");
// The range query (by number, range and period alike) answered under "ConsultarNfsePorFaixaResposta",
// as some platforms name its reply, instead of the layout's "ConsultarNfseFaixaResposta".
void RespostaFaixaComPor(TLinhaEsperada& l);

// What every ABRASF version 2 writer puts in for the fixture invoice: the taker's name (escaped and read
// back whole) under the platform's taker element, and the service item as the platform formats it.
std::vector<TEscritaEsperada> EscritaV2(const std::string& item = "14.01", const std::string& tomador = "Tomador");
// The start of the ABRASF version 2 synchronous batch of a version.
std::string LoteSincronoV2(const std::string& versao);

// Where the RPS declaration has no Id, each RPS is signed whole (reference URI ""), alone, before the
// batch goes around it: each RPS as it was signed, in the ABRASF namespace it inherits in the batch
// (the whole message when it holds none).
std::vector<std::string> AssinadosRpsSemId(const std::string& mensagem);
// The same for a substitution whose cancellation request and replacing RPS were each signed whole, alone:
// the request in its CancelarNfseEnvio and the RPS in the ABRASF namespace (other messages as they stand).
std::vector<std::string> AssinadosSubstituicaoSemId(const std::string& mensagem);

// The fixture's period (May 2024) put into a query's record, for a platform whose query by number or
// range asks the month or the dates beside the number.
void PeriodoDaConsulta(nfse::TInfConsultaNFSe& inf);

}  // namespace esperados
