// Isaneto: ABRASF 2.03 over SOAP 1.1 without header text or SOAP action. Each operation element holds
// what the message's root holds, as plain XML, with the ABRASF document namespace declared as the
// envelope's default namespace; no response tag is named, so the whole cleaned reply is read.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilIsaneto203() {
  TPerfilABRASFv2 p = PerfilPublicado("2.03", TFormaCabecalho::Herdado);
  p.AtribVerLote = "versao";
  p.Assinar = kAssinarEmissoesSubstituicaoCompleta;

  TLigacao& L = p.Ligacao;
  L = LigacaoABRASF();
  L.Corpo = TFormaCorpo::ConteudoDaRaiz;
  L.BaseAcao = TBaseAcao::Nenhuma;  // empty SOAP action
  L.SeparadorAcao = "";
  // Line breaks, entities, blanks. The entities are decoded keeping "&amp;": the replies stand as XML,
  // and a decoded "&" in a name would make them unreadable.
  L.Limpeza = {"BLGW", {}};
  for (auto& op : L.Operacoes) {
    op.Acao.clear();
    op.Respostas = {"", ""};
    op.DeclaracoesEnvelope = {"xmlns=\"http://www.abrasf.org.br/nfse.xsd\""};
  }
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Isaneto203, TFiscalNFSeProviderABRASFv2, PerfilIsaneto203)
