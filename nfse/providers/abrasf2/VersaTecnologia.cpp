// VersaTecnologia: ABRASF 2.00, 2.01 and 2.02 over SOAP 1.1 with the escaped pair in "ns1:" operation
// elements. The service address is a host name of the municipality's Params ("URLProducao" /
// "URLHomologacao"); "ns1" and the actions are built from it. Before sending, each message's root
// moves from the document namespace to the environment's service namespace.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

// The client derives the service namespace and the actions' base from the municipality's address:
// "http://<address><path>/nfse.wsdl" and "http://<address><path>/servicos" + "#" + the action name,
// the path "/webservice" for 2.01 and "/webservices/2.02" for every other version.
class TWebserviceVersaTecnologia : public TWebserviceDeclarado<TFiscalNFSeWebserviceSoap11> {
 public:
  TWebserviceVersaTecnologia(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url, std::string method,
                             std::string mimeType, TWebserviceOpcoes opcoes, const TLigacao& ligacao,
                             TContextoLigacao contexto)
      : TWebserviceDeclarado(owner, metodo, std::move(url), std::move(method), std::move(mimeType), std::move(opcoes),
                             ligacao, std::move(contexto)) {
    auto& nfse = static_cast<TFiscalNFSe&>(owner);
    const auto& params = nfse.Provider()->ConfigGeral().Params;
    const std::string endereco = "http://" +
                                 params.ValorParametro(FContexto.Homologacao ? "URLHomologacao" : "URLProducao") +
                                 (nfse.Configuracoes().Geral().Versao == ve201 ? "/webservice" : "/webservices/2.02");
    FContexto.NameSpace = endereco + "/nfse.wsdl";
    FContexto.AcaoConfigurada = endereco + "/servicos";
  }
};

// Every tax value, the discounts, the withholding party, the service's country and the
// intermediary's name always written; the rate divided by 100.
void EscritaVersaTecnologia(TOcorrenciasABRASFv2& o, TAjusteEscrita& a) {
  a.DivAliq100 = true;
  o.NrOcorrValorPis = o.NrOcorrValorCofins = o.NrOcorrValorInss = o.NrOcorrValorIr = o.NrOcorrValorCsll =
      o.NrOcorrValorIss = o.NrOcorrOutrasRet = o.NrOcorrDescIncond = o.NrOcorrDescCond = o.NrOcorrRespRetencao =
          o.NrOcorrCodigoPaisServico = o.NrOcorrRazaoSocialInterm = 1;
}

TPerfilABRASFv2 PerfilVersaTecnologia200() {
  TPerfilABRASFv2 p;
  p.UseCertificateHTTP = false;
  p.Assinar = kAssinarEmissoes;
  // No schema of its own for 2.00, none of ABRASF: the 2.01 schema (placed by the build).
  p.Xsd = "nfse_v2_01.xsd";
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    EscritaVersaTecnologia(o, a);
  };
  // The withholding party goes "always", but the invoice has none unless its ISS is withheld: an
  // empty one is refused by the schema (and the platform), so it is written only with a value then.
  p.EscritaPorNota = [](TOcorrenciasABRASFv2& o, const TNFSe& n) {
    if (n.Servico.Valores.IssRetido != stRetencao) o.NrOcorrRespRetencao = 0;
  };
  p.Cliente = &TPerfilABRASFv2::CriarCliente<TWebserviceVersaTecnologia>;

  TLigacao& L = p.Ligacao = LigacaoABRASF();
  L.PrefixoNameSpace = "ns1";
  L.NameSpace = "";  // the environment's configured service namespace (the messages' new root)
  L.BaseAcao = TBaseAcao::AcaoConfigurada;  // the client's base from the address
  L.SeparadorAcao = "#";
  for (auto& op : L.Operacoes) fiscal::ReplaceAll(op.Elemento, "nfse:", "ns1:");
  // Entities decoded as UTF-8 text (E), the declaration removed.
  L.Limpeza = {"BEX8", {}};
  return p;
}

// The XML namespace the messages are written in: 2.01 the production one (also in homologation); 2.02
// the environment's (HomXMLNameSpace in homologation, the production one where that is not given).
std::string XmlNameSpaceVersa(const TConfigWebServices& ws, bool homologacao) {
  if (ws.VersaoDados == "2.02" && homologacao && !ws.Homologacao.XMLNameSpace.empty()) return ws.Homologacao.XMLNameSpace;
  return ws.Producao.XMLNameSpace;
}

// 2.01 and 2.02: the header in the environment's service namespace, the messages in the XML
// namespace above.
TPerfilABRASFv2 PerfilVersaTecnologiaV2(const char* versaoDados, const char* versaoAtrib, const char* xsd) {
  TPerfilABRASFv2 p = PerfilVersaTecnologia200();
  p.VersaoDados = versaoDados;
  p.VersaoAtrib = versaoAtrib;
  p.Xsd = xsd;
  p.Padroes = [](TPerfilABRASFv2::TProvedor& prov) {
    prov.ConfigMsgDados().DadosCabecalho = prov.MontarCabecalho(prov.Contexto().NameSpace);
    // A municipality that names none keeps the layout's, the published one: a message in no namespace
    // is no message of the schema (its root is then sent as it stands, as 2.00's).
    const std::string xml = XmlNameSpaceVersa(prov.ConfigWebServices(), prov.Contexto().Homologacao);
    if (!xml.empty()) prov.AtribuirNameSpace(xml);
  };
  return p;
}

TPerfilABRASFv2 PerfilVersaTecnologia201() {
  // The platform's own schema (Schemas/NFSe/VersaTecnologia) imports the signature schema from the
  // platform's host, which an offline check cannot load, and the published ABRASF one has no
  // TomadorServico: the 2.01 messages go unchecked.
  TPerfilABRASFv2 p = PerfilVersaTecnologiaV2("2.01", "201", "nfse_v2_01.xsd");
  p.Xsd.reset();
  p.Validar = false;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    EscritaVersaTecnologia(o, a);
    o.TagTomador = "TomadorServico";
  };
  return p;
}

TPerfilABRASFv2 PerfilVersaTecnologia202() {
  // The platform's 2.02 schema is not shipped: the published ABRASF 2.02 one (placed by the build),
  // which checks the messages as if written in its namespace (they are in the municipality's).
  TPerfilABRASFv2 p = PerfilVersaTecnologiaV2("2.02", "202", "nfse_v2_02.xsd");
  p.NameSpaceSchema = kNameSpaceABRASFv2;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    EscritaVersaTecnologia(o, a);
    o.TagTomador = "Tomador";
  };
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(VersaTecnologia200, TFiscalNFSeProviderABRASFv2, PerfilVersaTecnologia200)
NFSE_DECLARAR_ADAPTADOR(VersaTecnologia201, TFiscalNFSeProviderABRASFv2, PerfilVersaTecnologia201)
NFSE_DECLARAR_ADAPTADOR(VersaTecnologia202, TFiscalNFSeProviderABRASFv2, PerfilVersaTecnologia202)

namespace nfse {

// The platform takes each message with its root in the service namespace: after the checks the root
// "<R xmlns=\"<the messages' XML namespace>\">" becomes "<R xmlns=\"<environment's service namespace>\">"
// (2.01: without its first "/webservice"), the content kept up to the root's closing tag. The text is
// edited as it stands, so no edit can be said by the body form. A message whose root is not written
// so is sent as it is (taking it apart by that start tag would send an empty root).
template <class Declarado>
class TProvedorVersaTecnologia : public Declarado {
 public:
  using Declarado::Declarado;

 protected:
  void ValidarMensagem(TNFSeWebserviceResponse& R, TMetodo metodo) override {
    Declarado::ValidarMensagem(R, metodo);
    const char* raiz = RaizEnvioABRASFv2(metodo);
    if (!raiz) return;
    const auto& ws = this->ConfigWebServices();
    std::string nova = this->Contexto().NameSpace;
    if (ws.VersaoDados == "2.01") {
      const size_t p = nova.find("/webservice");
      if (p != std::string::npos) nova.erase(p, std::string("/webservice").size());
    }
    if (ws.VersaoDados == "2.01" && metodo == tmCancelarNFSe) R.ArquivoEnvio = SemNameSpacePedido(R.ArquivoEnvio);
    const std::string abre = "<" + std::string(raiz) + " xmlns=\"" +
                             fiscal::XmlEscape(XmlNameSpaceVersa(ws, this->Contexto().Homologacao)) + "\">";
    const std::string fecha = "</" + std::string(raiz) + ">";
    const size_t ini = R.ArquivoEnvio.find(abre);
    if (ini == std::string::npos) return;
    const size_t fim = R.ArquivoEnvio.find(fecha, ini + abre.size());
    if (fim == std::string::npos) return;
    R.ArquivoEnvio = "<" + std::string(raiz) + " xmlns=\"" + fiscal::XmlEscape(nova) + "\">" +
                     R.ArquivoEnvio.substr(ini + abre.size(), fim - ini - abre.size()) + fecha;
  }

 private:
  // 2.01's cancellation request: InfPedidoCancelamento carries only its Id, not the namespace its
  // request declares already (the signed form is the same: the namespace is the one in scope).
  std::string SemNameSpacePedido(std::string m) {
    const size_t ini = m.find("<InfPedidoCancelamento");
    if (ini == std::string::npos) return m;
    const size_t fim = m.find('>', ini);
    const std::string decl = " xmlns=\"" + fiscal::XmlEscape(this->ConfigMsgDados().CancelarNFSe.xmlns) + "\"";
    const size_t p = m.find(decl, ini);
    if (p != std::string::npos && p < fim) m.erase(p, decl.size());
    return m;
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(VersaTecnologia200, nfse::TProvedorVersaTecnologia<nfse::TFiscalNFSeProviderVersaTecnologia200>)
NFSE_REGISTRAR_PROVEDOR(VersaTecnologia201, nfse::TProvedorVersaTecnologia<nfse::TFiscalNFSeProviderVersaTecnologia201>)
NFSE_REGISTRAR_PROVEDOR(VersaTecnologia202, nfse::TProvedorVersaTecnologia<nfse::TFiscalNFSeProviderVersaTecnologia202>)
