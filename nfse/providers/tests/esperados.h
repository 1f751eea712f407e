#pragma once
// The expected requests and reply forms of every declared (platform, version), written from the
// platforms' descriptions (operation tables, transport, defaults), never from the adapters' code.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace esperados {

// One request. Cabecalho and Corpo are the SOAP Header and Body contents (Corpo is the whole body when
// there is no envelope; Declaracoes is then "<no envelope>"); placeholders: {MSG} the message as sent,
// {MSG:esc} escaped, {MSG:cdata} in CDATA, {MSG:conteudo} the content of its root element, {MSG:json} a
// JSON string, {USER}/{PASS} the credentials (XML-escaped; {USER:texto}/{PASS:texto} as they stand).
// An operation whose Url is empty is one the platform does not offer: nothing may be sent for it.
struct TOperacaoEsperada {
  std::string Url;            // path (and query) of the operation's URL (the test gives each operation its own)
  std::string ContentType;    // as sent (SOAP 1.2 carries the action in it)
  bool CabecalhoSoapAction = true;
  std::string Acao;           // SOAPAction header, else the content type's action
  std::string Declaracoes;    // on the envelope element, after its own
  std::string Cabecalho;      // SOAP Header content ("" for an empty Header)
  std::string Corpo;
  std::string Mensagem;       // how the message sent begins (its root's start tag, at least)
  size_t Assinaturas = 0;     // signatures in the message
  // A multipart form (Corpo unused): the boundary as a regular expression ("{FRONTEIRA}" in
  // ContentType stands for the one sent) and the parts in order, their header lines joined by CR LF
  // and their content.
  std::string Fronteira;
  std::vector<std::pair<std::string, std::string>> Partes;
};

// The schemas the repository ships for the platform: a folder of Schemas/NFSe and the renames to the
// names the adapter validates against. An empty folder: none ships (validation is switched off).
struct TSchemas {
  std::string Pasta;
  std::vector<std::pair<std::string, std::string>> Nomes;
};

// How the platform returns the emission reply: the wrapper around the reply document ({DOC},
// {DOC:esc}, {DOC:cdata}), and the documents of a success and of an error list.
struct TRespostaEsperada {
  std::string Modelo;
  std::string ContentType = "text/xml; charset=utf-8";
  bool Assincrona = false;  // the emission answers with a protocol, not the NFS-e
  bool AnexaNota = true;     // a synchronous reply's NFS-e is attached to the invoice of the list
  std::string CorrecaoE172 = "Corrija E172";  // the correction the error E172 reads into
  std::string Sucesso, Erros;
};

struct TLinhaEsperada {
  std::string Plataforma, Versao, Classe;  // parameter text names and the manager's class
  std::string Params, Extras;              // municipality's Params and further keys of its section
  std::string IdAssinatura = "Id";         // the Id attribute the signatures refer to
  // The default namespace the messages were signed with where the platform takes them without it:
  // put back on the root before the signatures are checked.
  std::string NameSpaceAssinado;
  // The documents whose signatures are checked, where elements were signed alone and then put into a
  // root of the platform (their canonical form then differs): each signed element as it was signed.
  std::vector<std::string> (*Assinados)(const std::string& mensagem) = nullptr;
  TSchemas Schemas;
  TOperacaoEsperada Emissao, Consulta, Cancelamento;
  TRespostaEsperada Resposta;
};

std::vector<TLinhaEsperada> LinhasEsperadas();

inline void PrintTo(const TLinhaEsperada& l, std::ostream* os) { *os << l.Plataforma << " " << l.Versao; }

}  // namespace esperados
