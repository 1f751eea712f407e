// ISSRecife: ABRASF 1.00 over SOAP 1.1, the batch and a unit emission (GerarNfse) whose reply holds the
// NFS-e. Each request element declares the service namespace as its default and holds the message
// escaped in inputXML; the header text is not sent. The unit emission's message is in the platform's
// RPS namespace, with the ABRASF one under "ns2".
#include "nfse/kit/abrasf1.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

// The platform's service namespace and the namespace of its unit emission message.
constexpr const char* kNameSpaceServicoISSRecife = "http://nfse.recife.pe.gov.br/";
constexpr const char* kNameSpaceGerarISSRecife = "http://nfse.recife.pe.gov.br/WSNacional/XSD/1/nfse_recife_v01.xsd";

TPerfilABRASFv1 PerfilISSRecife() {
  TPerfilABRASFv1 p;
  p.Assinar = kAssinarRpsLoteCancelamento;
  // Its messages carry "Id" attributes, which the published ABRASF 1.00 schema refuses ("id"); the
  // platform's own schema is not shipped, so they go without a schema check.
  p.Validar = false;
  // The unit emission goes in the platform's RPS namespace, the ABRASF one kept under "ns2".
  p.Edicoes = {{{tmGerar}, TTipoEdicao::Substituir, std::string("xmlns=\"") + kNameSpaceABRASFv1 + "\"",
                std::string("xmlns:ns2=\"") + kNameSpaceABRASFv1 + "\" xmlns=\"" + kNameSpaceGerarISSRecife + "\""}};
  // The item code as digits; the rate as a fraction (5 % as 0.05) and only when given; the federal
  // withholdings, the ISS and the total received always written.
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsSemFormatacao;
    a.DivAliq100 = true;
    o.NrOcorrValorPis = o.NrOcorrValorCofins = o.NrOcorrValorInss = o.NrOcorrValorIr = o.NrOcorrValorCsll =
        o.NrOcorrValorIss = o.NrOcorrValorTotalRecebido = 1;
    o.NrOcorrAliquota = 0;
  };

  p.Ligacao = LigacaoInputXML(kNameSpaceServicoISSRecife);
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ISSRecife, TFiscalNFSeProviderABRASFv1, PerfilISSRecife)

// The unit emission: its message (the RPS straight in GerarNfseEnvio) and its reply (the NFS-e).
NFSE_REGISTRAR_PROVEDOR(ISSRecife, nfse::TProvedorEmissaoUnitaria<nfse::TFiscalNFSeProviderISSRecife>)
