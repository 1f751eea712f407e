// The credential checks and the edits of the signed message (edicao.h).
#include "nfse/kit/edicao.h"
#include "nfse/kit/ligacao.h"
#include "nfse/marcacao.h"

#include <algorithm>

#include "fiscal/exception.h"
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

namespace {

// `texto` put as the first child of the message's root, which must be named `raiz` (local name).
void InserirNaRaiz(std::string& m, const std::string& raiz, const std::string& texto) {
  fiscal::TFiscalXmlDocument d;
  try {
    d.LoadFromXml(m);
  } catch (const std::exception& e) {
    throw fiscal::EFiscalDFeException("Mensagem ilegível: " + std::string(e.what()));
  }
  if (!d.Root() || d.Root().LocalName() != raiz)
    throw fiscal::EFiscalDFeException("Mensagem com a raiz " + (d.Root() ? d.Root().LocalName() : std::string()) +
                                      " onde a plataforma espera " + raiz + ".");
  // The root's start tag: the first element tag after the declaration, comments and instructions.
  size_t i = m.find('<');
  while (i != std::string::npos && (m.compare(i, 2, "<?") == 0 || m.compare(i, 2, "<!") == 0))
    i = m.find('<', FimDaMarcacao(m, i));
  if (i == std::string::npos) throw fiscal::EFiscalDFeException("Mensagem sem elemento raiz.");
  const size_t inicio = i;
  i = FimDaMarcacao(m, inicio) - 1;  // its ">"
  if (m[i] != '>') throw fiscal::EFiscalDFeException("Mensagem sem elemento raiz.");
  if (m[i - 1] == '/') {  // an empty root gets its end tag
    const size_t fimNome = m.find_first_of(" \t\r\n/", inicio + 1);
    const std::string nome = m.substr(inicio + 1, fimNome - inicio - 1);
    m.replace(i - 1, 2, ">" + texto + "</" + nome + ">");
  } else {
    m.insert(i + 1, texto);
  }
}

}  // namespace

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
      case TTipoEdicao::InserirNaRaiz: InserirNaRaiz(m, e.Marca, PreencherCredenciais(e.Texto, emitente)); break;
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
