// The credential checks and the edits of the signed message (edicao.h).
#include "nfse/adaptador/edicao.h"

#include <algorithm>

#include "fiscal/text.h"
#include "fiscal/xml.h"

namespace nfse {

const TCredencialExigida* CredencialFaltante(const std::vector<TCredencialExigida>& exigidas,
                                             const TEmitenteConfNFSe& emitente) {
  for (const auto& c : exigidas)
    if (c.Campo && (emitente.*c.Campo).empty()) return &c;
  return nullptr;
}

std::string PreencherCredenciais(const std::string& texto, const TEmitenteConfNFSe& emitente) {
  const struct {
    const char* nome;
    const std::string& valor;
  } marcas[] = {{"{USER}", emitente.WSUser},
                {"{PASS}", emitente.WSSenha},
                {"{CHAVEACESSO}", emitente.WSChaveAcesso},
                {"{CHAVEAUTORIZ}", emitente.WSChaveAutoriz},
                {"{FRASESECRETA}", emitente.WSFraseSecr}};
  std::string r;
  r.reserve(texto.size());
  size_t i = 0;
  while (i < texto.size()) {
    bool trocada = false;
    if (texto[i] == '{')
      for (const auto& m : marcas)
        if (texto.compare(i, std::char_traits<char>::length(m.nome), m.nome) == 0) {
          r += fiscal::XmlEscape(m.valor);
          i += std::char_traits<char>::length(m.nome);
          trocada = true;
          break;
        }
    if (!trocada) r += texto[i++];
  }
  return r;
}

std::string AplicarEdicoes(const std::vector<TEdicaoMensagem>& edicoes, TMetodo metodo, std::string m,
                           const TEmitenteConfNFSe& emitente) {
  for (const auto& e : edicoes) {
    if (!e.Metodos.empty() && std::find(e.Metodos.begin(), e.Metodos.end(), metodo) == e.Metodos.end()) continue;
    if (e.Marca.empty()) continue;
    switch (e.Tipo) {
      case TTipoEdicao::InserirAntes:
      case TTipoEdicao::InserirDepois: {
        size_t p = m.find(e.Marca);
        if (p == std::string::npos) break;
        if (e.Tipo == TTipoEdicao::InserirDepois) p += e.Marca.size();
        m.insert(p, PreencherCredenciais(e.Texto, emitente));
        break;
      }
      case TTipoEdicao::Substituir: fiscal::ReplaceAll(m, e.Marca, PreencherCredenciais(e.Texto, emitente)); break;
      case TTipoEdicao::SubstituirPrimeiro: {
        const size_t p = m.find(e.Marca);
        if (p != std::string::npos) m.replace(p, e.Marca.size(), PreencherCredenciais(e.Texto, emitente));
        break;
      }
      case TTipoEdicao::RemoverNameSpace: fiscal::ReplaceAll(m, " xmlns=\"" + e.Marca + "\"", ""); break;
      case TTipoEdicao::Cortar: {
        const size_t ini = m.find(e.Marca);
        const size_t fim = ini == std::string::npos || e.Texto.empty() ? std::string::npos : m.find(e.Texto, ini);
        if (fim != std::string::npos) m.erase(ini, fim - ini);
        break;
      }
    }
  }
  return m;
}

}  // namespace nfse
