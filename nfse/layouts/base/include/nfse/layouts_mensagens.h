#pragma once
// Small routines the layouts' provider bases (and their adapters) use to write request messages as
// text and to read replies.
#include <algorithm>
#include <string>
#include <vector>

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

// The ABRASF note elements of a query by RPS's reply (CompNfse, ComplNfse), every one the reply gives
// for the RPS (a note the platform cancelled or substituted may stand beside the live one: the
// confirmation rule says which is the RPS's), those holding their cancellation or substitution first,
// so that the reply's fields a reader fills are the live note's, read last. Before each note, the
// response's state fields are cleared (what the reply says of a note's state is that note's).
inline std::vector<fiscal::TFiscalXmlNode> NotasDoRps(std::vector<fiscal::TFiscalXmlNode> notas) {
  const auto morta = [](const fiscal::TFiscalXmlNode& c) {
    const fiscal::TFiscalXmlNode interna = c.FindAnyNs("tcCompNfse");
    const fiscal::TFiscalXmlNode n = interna ? interna : c;
    return static_cast<bool>(n.FindAnyNs("NfseCancelamento")) || static_cast<bool>(n.FindAnyNs("NfseSubstituicao"));
  };
  std::stable_partition(notas.begin(), notas.end(), morta);
  return notas;
}
inline void LimparEstadoDaNota(TNFSeConsultaNFSeporRpsResponse& R) {
  R.DataCanc = 0;
  R.DescSituacao.clear();
  R.NumNotaSubstituidora.clear();
}

// A text of digits only whose value is above 0 (an RPS number the list can be searched by).
using nfse::NumeroPositivo;

}  // namespace nfse::mensagens
