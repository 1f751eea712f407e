// ABase: ABRASF 2.01 in the platform's own document namespace over SOAP 1.1, four services
// (asynchronous batch, batch query, query by RPS, cancellation), the escaped pair with every element in
// the prefix "nfs" declared in the operation element. Its query by RPS returns the NFS-e with the RPS
// identification directly inside InfNfse, read by the adapter's own reader.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {
namespace {

// The platform's address: its service namespace; its document namespace lies under it.
constexpr const char* kSiteABase = "http://nfse.abase.com.br";

TPerfilABRASFv2 PerfilABase201() {
  TPerfilABRASFv2 p;
  p.UseCertificateHTTP = false;
  SoLoteAssincrono(p);
  p.Assinar = kAssinarEmissoesESubstituicao;
  p.NameSpaceDocumento = std::string(kSiteABase) + "/nfse.xsd";
  p.VersaoDados = "2.01";
  p.VersaoAtrib = "2.01";
  p.Cabecalho = TFormaCabecalho::Recalculado;
  p.Xsd = "nfse.xsd";
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    o.NrOcorrOutrasInformacoes = 0;
  };

  TLigacao& L = p.Ligacao;
  L.TagCabecalho = "nfs:nfseCabecMsg";
  L.TagDados = "nfs:nfseDadosMsg";
  L.PrefixoNameSpace = "nfs";
  L.NameSpace = kSiteABase;
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  const struct {
    TMetodo metodo;
    const char *acao, *resposta;
  } tabela[] = {
      {tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
      {tmConsultarLote, "ConsultaLoteRps", "ConsultarLoteRpsResposta"},
      {tmConsultarNFSePorRps, "ConsultaNfseRps", "ConsultarNfseRpsResposta"},
      {tmCancelarNFSe, "CancelaNfse", "CancelarNfseResposta"},
  };
  for (const auto& t : tabela)
    L.Operacoes.push_back({t.metodo, std::string("nfs:") + t.acao, t.acao, {std::string(t.acao) + "Result", t.resposta}});
  L.Limpeza = kLimpezaPadrao;
  return p;
}

}  // namespace
}  // namespace nfse

// (The query by RPS: the platform's NFS-e carries its RPS identification directly inside InfNfse,
// which the layout's reader reads.)
NFSE_ADAPTADOR(ABase201, TFiscalNFSeProviderABRASFv2, PerfilABase201)
