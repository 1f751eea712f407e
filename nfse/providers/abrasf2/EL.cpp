// EL, ABRASF 2.04 (its own layout, 1.00, is in proprio/EL.cpp): the ABRASF header and message in CDATA
// sections inside "nfse:<Op>/nfse:<Op>Request", the ABRASF service namespace declared on the envelope;
// the reply in outputXML of "<Op>Response".
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilEL204() {
  TPerfilABRASFv2 p = PerfilPublicado("2.04");
  p.Assinar = kAssinarRpsELote;
  // The rate with two decimals, complementary information when filled, the taker (TomadorServico)
  // always with its Cep and never with its country.
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) { Escrita204(o, a); };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::ParCData;
  L.NameSpace = kNameSpaceServicoABRASF;
  // Entities decoded (escaped replies in outputXML become XML) and the declaration removed.
  L.Limpeza = {"BDX", {}};
  L.Operacoes =
      OperacoesDoModelo(OperacoesABRASF(), {"nfse:{NOME}/nfse:{NOME}Request", "{NOME}", {"{NOME}Response", "outputXML", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(EL204, TFiscalNFSeProviderABRASFv2, PerfilEL204)
