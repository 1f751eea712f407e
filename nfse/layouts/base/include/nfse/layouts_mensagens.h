#pragma once
// Small routines the layouts' provider bases (and their adapters) use to write request messages as
// text and to read replies.
#include <string>

#include "fiscal/xml.h"
#include "pk/ascii.h"
#include "nfse/provedor.h"
#include "nfse/respostas.h"

namespace nfse::mensagens {

// "<" + prefix + name + ">" + content + "</" + prefix + name + ">"; the content is already escaped
// (values go through fiscal::XmlEscape, fragments are markup).
inline std::string Elemento(const std::string& prefixo, const std::string& nome, const std::string& conteudo) {
  return "<" + prefixo + nome + ">" + conteudo + "</" + prefixo + nome + ">";
}

// Reads R.ArquivoRetorno: an empty reply adds X201; otherwise the reply is loaded and `passos` reads
// its root element. Any failure while loading or reading adds X999 "Erro ao ler o retorno do
// WebService: " + its text (the reply did arrive: no connection error).
template <class Passos>
void LerResposta(TNFSeWebserviceResponse& R, Passos passos) {
  if (R.ArquivoRetorno.empty()) {
    TFiscalNFSeProvider::AdicionarErro(R, Cod201, Desc201);
    return;
  }
  try {
    fiscal::TFiscalXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    passos(doc.Root());
  } catch (const std::exception& E) {
    TFiscalNFSeProvider::AdicionarErro(R, Cod999, std::string(Desc999Retorno) + E.what());
  }
}

// The frame of a reply whose root carries the platform's message list: LerResposta; `mensagens`
// reads the list into R; Sucesso while no error is listed; then the operation's own `passos`; an error
// added anywhere (by the list, the steps, the loading) leaves Sucesso false.
template <class Mensagens, class Passos>
void LerRespostaComMensagens(TNFSeWebserviceResponse& R, Mensagens mensagens, Passos passos) {
  LerResposta(R, [&](const fiscal::TFiscalXmlNode& raiz) {
    mensagens(raiz);
    R.Sucesso = R.Erros.Count() == 0;
    passos(raiz);
  });
  if (R.Erros.Count() > 0) R.Sucesso = false;
}

// The verification code also into the field of its own that some responses have (emission, batch
// query, query by RPS, substitution).
inline void CodigoVerificacaoProprio(TNFSeWebserviceResponse& R, const std::string& codigo) {
  if (auto* e = dynamic_cast<TNFSeEmiteResponse*>(&R)) e->CodigoVerificacao = codigo;
  if (auto* l = dynamic_cast<TNFSeConsultaLoteRpsResponse*>(&R)) l->CodigoVerificacao = codigo;
  if (auto* r = dynamic_cast<TNFSeConsultaNFSeporRpsResponse*>(&R)) r->CodigoVerificacao = codigo;
  if (auto* s = dynamic_cast<TNFSeSubstituiNFSeResponse*>(&R)) s->CodigoVerificacao = codigo;
}

// A text of digits only whose value is above 0 (an RPS number the list can be searched by).
using nfse::NumeroPositivo;

// The first element `nome` of the text (any prefix, the name compared without regard to case) made a
// plain element: "<nome>" + its content + "</nome>", its own attributes, prefix and namespace
// declarations dropped (the own layouts put their stand-alone RPS documents into a batch so). A text
// without that element comes back as it is.
inline std::string ReembrulharElemento(const std::string& texto, const std::string& nome) {
  const std::string minusculo = pk::lowerAscii(texto), alvo = pk::lowerAscii(nome);
  size_t ini = std::string::npos;
  for (size_t p = minusculo.find(alvo); p != std::string::npos; p = minusculo.find(alvo, p + 1)) {
    const size_t lt = minusculo.rfind('<', p);
    if (lt == std::string::npos || minusculo[lt + 1] == '/') continue;
    const std::string antes = minusculo.substr(lt + 1, p - lt - 1);
    const char depois = p + alvo.size() < minusculo.size() ? minusculo[p + alvo.size()] : '>';
    if ((antes.empty() || (antes.back() == ':' && antes.find_first_of(" >") == std::string::npos)) &&
        (depois == '>' || depois == ' ' || depois == '/')) {
      ini = minusculo.find('>', p);
      break;
    }
  }
  if (ini == std::string::npos) return texto;
  const size_t fim = minusculo.rfind(alvo + ">");
  const size_t fecha = fim == std::string::npos ? std::string::npos : minusculo.rfind("</", fim);
  if (fecha == std::string::npos || fecha < ini) return texto;
  return "<" + nome + ">" + texto.substr(ini + 1, fecha - ini - 1) + "</" + nome + ">";
}

}  // namespace nfse::mensagens
