#pragma once
// What a platform does to a message between signing and sending, as rows of its profile: the
// credentials it requires (checked first; the first one missing stops the operation, nothing is sent)
// and the edits of the signed message as text, by operation, in order. The declared provider runs
// them in ValidarMensagem (TProvedorDeclarado, declaracao.h).
#include <string>
#include <vector>

#include "nfse/configuracoes.h"
#include "nfse/respostas.h"
#include "nfse/tipos.h"

namespace nfse {

// A credential of the issuer's configuration the platform cannot do without, with the error given
// when it is empty.
struct TCredencialExigida {
  std::string TEmitenteConfNFSe::*Campo = nullptr;
  std::string Codigo, Descricao;
};

inline const TCredencialExigida kExigeUsuario{&TEmitenteConfNFSe::WSUser, Cod119, Desc119};
inline const TCredencialExigida kExigeSenha{&TEmitenteConfNFSe::WSSenha, Cod120, Desc120};
inline const TCredencialExigida kExigeChaveAcesso{&TEmitenteConfNFSe::WSChaveAcesso, Cod124, Desc124};
inline const TCredencialExigida kExigeChaveAutoriz{&TEmitenteConfNFSe::WSChaveAutoriz, Cod125, Desc125};

// The kinds of edit. Marca and Texto are plain, case-sensitive texts.
enum class TTipoEdicao {
  InserirAntes,      // Texto put just before the first Marca (nothing done when Marca is absent)
  InserirDepois,     // Texto put just after the first Marca (nothing done when Marca is absent)
  Substituir,        // every Marca replaced by Texto
  RemoverNameSpace,  // every default-namespace declaration ` xmlns="Marca"` removed
  Cortar,            // from the first Marca up to the next Texto (kept) removed; nothing done when either is absent
  SubstituirPrimeiro,  // the first Marca replaced by Texto (nothing done when Marca is absent)
  InserirNaRaiz,     // Texto put as the first child of the message's root, which must be the element whose
                     // local name is Marca (found by parsing); another root raises, and nothing is sent
};

// One edit. Metodos: the operations it applies to (empty: every one). In the texts put into the
// message, {USER}, {PASS}, {CHAVEACESSO}, {CHAVEAUTORIZ} and {FRASESECRETA} stand for the issuer's
// WSUser, WSSenha, WSChaveAcesso, WSChaveAutoriz and WSFraseSecr, each escaped for XML as it goes in.
struct TEdicaoMensagem {
  std::vector<TMetodo> Metodos;
  TTipoEdicao Tipo = TTipoEdicao::InserirAntes;
  std::string Marca, Texto;
};

// The first required credential that is empty (null when none is).
const TCredencialExigida* CredencialFaltante(const std::vector<TCredencialExigida>& exigidas,
                                             const TEmitenteConfNFSe& emitente);
// The text with the credential placeholders filled (values XML-escaped), in one pass: a value that
// holds a placeholder's name is not filled again.
std::string PreencherCredenciais(const std::string& texto, const TEmitenteConfNFSe& emitente);
// The message with every edit of `metodo` made, in order. Raises fiscal::EFiscalDFeException when the
// message is not the one an edit expects (InserirNaRaiz).
std::string AplicarEdicoes(const std::vector<TEdicaoMensagem>& edicoes, TMetodo metodo, std::string mensagem,
                           const TEmitenteConfNFSe& emitente);

}  // namespace nfse
