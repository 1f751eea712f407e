// Coplan: ABRASF 2.01 over SOAP 1.1. Each operation is "trib:nfse_web_service.<NAME>" holding the
// request element, both in the "trib" namespace, with header and data in CDATA inside "trib1"
// elements; the "trib1" namespace differs between production and homologation. The action is literal.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

// The envelope declares "trib" and the environment's "trib1": the platform serves production and
// homologation under different namespaces, whatever the municipality's parameters say.
class TWebserviceCoplan201 : public TWebserviceDeclarado<TFiscalNFSeWebserviceSoap11> {
 public:
  using TWebserviceDeclarado::TWebserviceDeclarado;

 protected:
  TListaTextos NameSpacesEnvelope(const TOperacaoWs&) override {
    return {"xmlns:trib=\"Tributario\"", std::string("xmlns:trib1=\"") +
                                             (FContexto.Homologacao ? "TributarioGx16New" : "Tributario_PRODUCAO_FULL") +
                                             "\""};
  }
};

TPerfilABRASFv2 PerfilCoplan201() {
  TPerfilABRASFv2 p = PerfilPublicado("2.01");
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.Assinar = kAssinarEmissoesSubstituicaoCompleta;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    a.FormatoItemListaServico = filsSemFormatacao;
    o.NrOcorrInscEstTomador_1 = 0;
    RetencoesSempre(o);
    o.NrOcorrDescCond = 1;
    o.NrOcorrDescIncond = 1;
  };
  // The withholding party only where the ISS is withheld or substituted.
  p.EscritaPorNota = [](TOcorrenciasABRASFv2& o, const TNFSe& n) {
    o.NrOcorrRespRetencao = n.Servico.Valores.IssRetido == stNormal ? -1 : 0;
  };
  p.Cliente = &TPerfilABRASFv2::CriarCliente<TWebserviceCoplan201>;

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::ParCData;
  L.TagCabecalho = "trib1:nfseCabecMsg";
  L.TagDados = "trib1:nfseDadosMsg";
  L.NameSpace = "";
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.BaseAcao = TBaseAcao::Nenhuma;
  // operation, name in capitals, request element, response element, reply root
  const struct {
    TMetodo metodo;
    const char *nome, *pedido, *resposta, *raiz;
  } operacoes[] = {
      {tmRecepcionar, "RECEPCIONARLOTERPS", "Recepcionarloterpsrequest", "Recepcionarloterpsresponse",
       "EnviarLoteRpsResposta"},
      {tmRecepcionarSincrono, "RECEPCIONARLOTERPSSINCRONO", "Recepcionarloterpssincronorequest",
       "Recepcionarloterpssincronoresponse", "EnviarLoteRpsSincronoResposta"},
      {tmGerar, "GERARNFSE", "Gerarnfserequest", "Gerarnfseresponse", "GerarNfseResposta"},
      {tmConsultarLote, "CONSULTARLOTERPS", "Consultarloterpsrequest", "Consultarloterpsresponse",
       "ConsultarLoteRpsResposta"},
      {tmConsultarNFSePorFaixa, "CONSULTARNFSEFAIXA", "Consultarnfseporfaixarequest", "Consultarnfseporfaixaresponse",
       "ConsultarNfseFaixaResposta"},
      {tmConsultarNFSePorRps, "CONSULTARNFSEPORRPS", "Consultarnfseporrpsrequest", "Consultarnfseporrpsresponse",
       "ConsultarNfseRpsResposta"},
      {tmConsultarNFSeServicoPrestado, "CONSULTARNFSESERVICOPRESTADO", "Consultarnfseservicoprestadorequest",
       "Consultarnfseservicoprestadoresponse", "ConsultarNfseServicoPrestadoResposta"},
      {tmConsultarNFSeServicoTomado, "CONSULTARNFSESERVICOTOMADO", "Consultarnfseservicotomadorequest",
       "Consultarnfseservicotomadoresponse", "ConsultarNfseServicoTomadoResposta"},
      {tmCancelarNFSe, "CANCELARNFSE", "Cancelarnfserequest", "Cancelarnfseresponse", "CancelarNfseResposta"},
      {tmSubstituirNFSe, "SUBSTITUIRNFSE", "Substituirnfserequest", "Substituirnfseresponse", "SubstituirNfseResposta"},
  };
  for (const auto& o : operacoes)
    L.Operacoes.push_back({o.metodo, std::string("trib:nfse_web_service.") + o.nome + "/trib:" + o.pedido,
                           std::string("Tributarioaction/ANFSE_WEB_SERVICE.") + o.nome,
                           {o.resposta, "outputXML", o.raiz}});
  L.Limpeza = {"BXCL", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Coplan201, TFiscalNFSeProviderABRASFv2, PerfilCoplan201)
