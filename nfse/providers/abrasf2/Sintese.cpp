// Sintese: ABRASF 2.04 over SOAP 1.1, the escaped pair inside "nfse:" operation elements named after
// the messages (EnviarLoteRpsEnvio and so on), the prefix declared on the envelope for the ABRASF
// service namespace; the SOAP action is the platform's own (the municipality's SoapAction) followed by
// the operation's path.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilSintese204() {
  TPerfilABRASFv2 p = PerfilPublicado("2.04");
  p.Assinar = kAssinarEmissoes;
  p.AtribVerLote = "versao";
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    TomadorServico(o);
  };

  TLigacao& L = p.Ligacao;
  L.NameSpace = kNameSpaceServicoABRASF;
  L.BaseAcao = TBaseAcao::AcaoConfigurada;
  // Each operation element named as the request's root, its action as the operation.
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASF("ConsultarNfseFaixa"),
                      {{tmConsultarNFSePorRps, "ConsultarNfseRps", "ConsultarNfseRpsResposta"}}),
      {"nfse:{ENVIO}", "{NOME}", {"outputXML", "{RAIZ}"}});
  L.Limpeza = kLimpezaPadrao;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Sintese204, TFiscalNFSeProviderABRASFv2, PerfilSintese204)
