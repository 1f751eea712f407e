// Digifred: ABRASF 2.00 over the standard ABRASF SOAP 1.1 binding, its operation elements in the
// prefix "ns2" instead of "nfse". Emission and competence dates go with their time; the service's and
// the taker's country codes are never written.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilDigifred200() {
  TPerfilABRASFv2 p;
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.Assinar = kAssinarEmissoesESubstituicao;
  // The published ABRASF schemas take dates only where the platform writes date and time, and the
  // platform publishes none of its own: its messages are not validated.
  p.Validar = false;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoEmissao = fiscal::tcDatHor;
    a.FormatoCompetencia = fiscal::tcDatHor;
    a.FormatoAliq = fiscal::tcDe2;
    o.NrOcorrCodigoPaisServico = -1;
    o.NrOcorrCodigoPaisTomador = -1;
  };
  p.Ligacao = LigacaoABRASF();
  p.Ligacao.PrefixoNameSpace = "ns2";
  for (auto& op : p.Ligacao.Operacoes) op.Elemento = "ns2:" + op.Elemento.substr(op.Elemento.find(':') + 1);
  p.Ligacao.Limpeza = kLimpezaPadrao;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Digifred200, TFiscalNFSeProviderABRASFv2, PerfilDigifred200)
