// EL, ABRASF 2.04 (its own layout, 1.00, is in proprio/EL.cpp): the ABRASF header and message in CDATA
// sections inside "nfse:<Op>/nfse:<Op>Request", the ABRASF service namespace declared on the envelope;
// the reply in outputXML of "<Op>Response".
#include "nfse/kit/declaracao.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilEL204() {
  TPerfilABRASFv2 p;
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps};
  p.VersaoDados = "2.04";
  p.VersaoAtrib = "2.04";
  p.GerarPrestadorLoteRps = true;
  p.Cabecalho = TFormaCabecalho::Recalculado;
  // No schema of the platform's own for 2.04: the published ABRASF 2.04 schema (placed by the build).
  p.Xsd = "nfse_v2-04.xsd";
  // The rate with two decimals, complementary information when filled, the taker (TomadorServico)
  // always with its Cep and never with its country.
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    o.NrOcorrInformacoesComplemetares = 0;
    o.NrOcorrCepTomador = 1;
    o.NrOcorrCodigoPaisTomador = -1;
    o.TagTomador = "TomadorServico";
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::ParCData;
  L.NameSpace = kNameSpaceServicoABRASF;
  // Entities decoded (escaped replies in outputXML become XML) and the declaration removed.
  L.Limpeza = {"BDX", {}};
  for (const auto& o : OperacoesABRASF()) {
    const std::string nome = o.Nome;
    L.Operacoes.push_back({o.Metodo, "nfse:" + nome + "/nfse:" + nome + "Request", nome,
                           {nome + "Response", "outputXML", o.Raiz}});
  }
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(EL204, TFiscalNFSeProviderABRASFv2, PerfilEL204)
