// Sistemas4R: ABRASF 2.00 over SOAP 1.1, its operations named like procedures of the platform's
// service ("<Name>.Execute"), each declaring its default namespace and holding the escaped message in
// "Entrada". The homologation service has operations of its own: an "h" before the element's name and
// "AH" instead of "A" in the action. The RPS is signed on its Rps element.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

// Operation, element, default namespace, and the actions of production and homologation.
struct TOperacao4R {
  TMetodo metodo;
  const char* elemento;
  const char* nameSpace;
  const char* acaoProducao;
  const char* acaoHomologacao;
  const char* resposta;
};
constexpr TOperacao4R kOperacoes4R[] = {
    {tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono.Execute", "Abrasf2",
     "Abrasf2action/ARECEPCIONARLOTERPSSINCRONO.Execute", "Abrasf2action/AHRECEPCIONARLOTERPSSINCRONO.Execute",
     "EnviarLoteRpsSincronoResposta"},
    {tmConsultarLote, "ConsultarLoteRps.Execute", "AbrasfNFSe", "AbrasfNFSeactionACONSULTARLOTERPS.Execute",
     "AbrasfNFSeactionAHCONSULTARLOTERPS.Execute", "ConsultarLoteRpsResposta"},
    {tmConsultarNFSePorRps, "ConsultarNfsePorRps.Execute", "Abrasf2", "Abrasf2action/ACONSULTARNFSEPORRPS.Execute",
     "Abrasf2action/AHCONSULTARNFSEPORRPS.Execute", "ConsultarNfseRpsResposta"},
    {tmCancelarNFSe, "CancelarNfse.Execute", "Abrasf2", "Abrasf2action/ACANCELARNFSE.Execute",
     "Abrasf2action/AHCANCELARNFSE.Execute", "CancelarNfseResposta"},
};

// In homologation every operation goes to the homologation service's own procedure: the binding's
// rows name production's, this client takes the other element and action.
class TWebservice4R200 : public TWebserviceDeclarado<TFiscalNFSeWebserviceSoap11> {
 public:
  using TWebserviceDeclarado::TWebserviceDeclarado;

 protected:
  std::string Executar(const TOperacaoWs& op, const std::string& ACabecalho, const std::string& AMSG) override {
    if (!Contexto().Homologacao) return TWebserviceDeclarado::Executar(op, ACabecalho, AMSG);
    FHomologacao = op;
    for (const auto& o : kOperacoes4R)
      if (o.metodo == op.Metodo) {
        FHomologacao.Elemento = std::string("h") + o.elemento;
        FHomologacao.Acao = o.acaoHomologacao;
      }
    return TWebserviceDeclarado::Executar(FHomologacao, ACabecalho, AMSG);
  }

 private:
  TOperacaoWs FHomologacao;
};

TPerfilABRASFv2 Perfil4R200() {
  TPerfilABRASFv2 p;
  p.QuebradeLinha = "&lt;br&gt;";
  p.ConsultaNFSe = false;
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, false},     {&S::EnviarUnitario, false},
                {&S::ConsultarFaixaNfse, false},       {&S::ConsultarServicoPrestado, false},
                {&S::ConsultarServicoTomado, false},   {&S::SubstituirNfse, false}};
  p.Assinar = kAssinarRpsLoteCancelamento;
  // The published ABRASF schemas take dates only where the platform writes date and time, and the
  // platform publishes none of its own: its messages are not validated.
  p.Validar = false;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoEmissao = fiscal::tcDatHor;
    a.FormatoCompetencia = fiscal::tcDatHor;
    o.GerarIDDeclaracao = false;
    a.GerarIDRps = true;
  };
  // The RPS signature refers to the Rps element.
  p.Padroes = [](TProvedorDeclarado<TFiscalNFSeProviderABRASFv2>& prov) {
    prov.ConfigMsgDados().XmlRps.InfElemento = "Rps";
    prov.ConfigMsgDados().XmlRps.DocElemento = "Rps";
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "Entrada";
  L.PrefixoNameSpace = "";  // each operation element declares its default namespace
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.BaseAcao = TBaseAcao::Nenhuma;  // the literal action of the row
  for (const auto& o : kOperacoes4R) {
    TOperacaoWs op{o.metodo, o.elemento, o.acaoProducao, {"Resposta", o.resposta}};
    op.NameSpace = o.nameSpace;
    L.Operacoes.push_back(std::move(op));
  }
  L.Limpeza = {"BLDW", {}};
  p.Cliente = &TPerfilABRASFv2::CriarCliente<TWebservice4R200>;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(4R200, TFiscalNFSeProviderABRASFv2, Perfil4R200)
