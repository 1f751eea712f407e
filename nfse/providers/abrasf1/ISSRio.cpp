// ISSRio: ABRASF 1.00 over SOAP 1.1, the asynchronous batch and a unit emission (GerarNfse) whose reply
// holds the NFS-e (CompNfse straight under GerarNfseResposta, as the platform's schema has it). Each
// RPS, the batch and the cancellation are signed. Each request element declares the service namespace as its default and holds the
// message escaped in inputXML; the header text is not sent. The unit emission's GerarNfseEnvio is in
// the platform's own schema namespace while each InfRps stays in the ABRASF one.
#include "nfse/kit/abrasf1.h"

namespace nfse {
namespace {

// The platform's service namespace and the namespace of its unit emission message.
constexpr const char* kNameSpaceServicoISSRio = "http://notacarioca.rio.gov.br/";
constexpr const char* kNameSpaceGerarISSRio = "http://notacarioca.rio.gov.br/WSNacional/XSD/1/nfse_pcrj_v01.xsd";

TPerfilABRASFv1 PerfilISSRio() {
  TPerfilABRASFv1 p;
  p.QuebradeLinha = "&#xA;";
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::EnviarUnitario, true}};
  // As the platform's manual shows: each RPS (in the batch and in the unit emission), the batch and the
  // cancellation.
  p.Assinar = kAssinarEmissoes;
  // The platform's schemas: the ABRASF messages (its own copy) and the unit emission.
  p.Xsd = "tipos_nfse_v01.xsd";
  p.XsdOperacoes = {{&TConfigSchemas::GerarNFSe, "nfse_pcrj_v01.xsd"}};
  // The unit emission's GerarNfseEnvio (and so its Rps) goes into the platform's schema namespace and
  // each InfRps declares the ABRASF one; the message is validated so, against the platform's schema
  // (the message as built matches no schema the platform publishes).
  const std::string abrasf = std::string(" xmlns=\"") + kNameSpaceABRASFv1 + "\"";
  p.Edicoes = {{{tmGerar}, TTipoEdicao::Substituir, abrasf, std::string(" xmlns=\"") + kNameSpaceGerarISSRio + "\""},
               {{tmGerar}, TTipoEdicao::Substituir, "<InfRps Id=", "<InfRps" + abrasf + " Id="}};
  p.EditarAntesDeValidar = true;
  // The item code as digits; the rate as a fraction (5 % as 0.05).
  p.Escrita = [](TOcorrenciasABRASFv1&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsSemFormatacao;
    a.DivAliq100 = true;
  };

  p.Ligacao = LigacaoInputXML(kNameSpaceServicoISSRio);
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ISSRio, TFiscalNFSeProviderABRASFv1, PerfilISSRio)

// The unit emission: its message (the RPS straight in GerarNfseEnvio) and its reply (the NFS-e).
NFSE_REGISTRAR_PROVEDOR(ISSRio, nfse::TProvedorEmissaoUnitaria<nfse::TFiscalNFSeProviderISSRio>)
