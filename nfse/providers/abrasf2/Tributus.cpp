// Tributus: ABRASF 2.04 over SOAP 1.1, both texts of a request in CDATA inside api: operation elements
// of the platform's service namespace (the action that namespace and the name), the XML Signature
// prefix declared for the signed queries and cancellations. Every call carries the issuer's
// authorisation key in the query of the address (tokenAuth).
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilTributus204() {
  TPerfilABRASFv2 p;
  // The Id attributes are named "id", which the published ABRASF schema does not allow; the
  // platform's own schema does not ship: the messages are not validated before sending.
  p.Identificador = "id";
  p.Validar = false;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerChaveAutorizacao};
  p.Assinar = kAssinarEmissoesESubstituicao;
  p.VersaoDados = "2.04";
  p.VersaoAtrib = "2.04";
  p.Cabecalho = TFormaCabecalho::Recalculado;
  p.GerarPrestadorLoteRps = true;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    TomadorServico(o);
    a.GerarIDRps = true;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::ParCData;
  L.PrefixoNameSpace = "api";
  L.NameSpace = "";      // the environment's configured one (it names the platform's host) ...
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.SeparadorAcao = "";  // ... ending with "/", the action name right after it
  const std::string xd = "xmlns:xd=\"http://www.w3.org/2000/09/xmldsig#\"";
  L.Operacoes = OperacoesDoModelo(OperacoesABRASF(), {"api:{NOME}Request", "{NOME}", {"outputXML", "{RAIZ}"}});
  for (TOperacaoWs& op : L.Operacoes) {
    // The queries, the cancellation and the substitution declare the XML Signature prefix too.
    if (op.Metodo != tmRecepcionar && op.Metodo != tmRecepcionarSincrono && op.Metodo != tmGerar)
      op.DeclaracoesEnvelope = {xd};
    op.Rota.Consulta = "tokenAuth={tokenAuth}";  // the key, percent-encoded (ValoresRota)
  }
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Tributus204, TFiscalNFSeProviderABRASFv2, PerfilTributus204)

namespace nfse {

// The authorisation key travels in the address's query, without blanks around it and percent-encoded
// (a key holding "&" or "=" cannot add a parameter); a failure names the address without its query.
class TProvedorTributus204 : public TFiscalNFSeProviderTributus204 {
 public:
  using TFiscalNFSeProviderTributus204::TFiscalNFSeProviderTributus204;

  TValoresRota ValoresRota(TMetodo) const override {
    return {{"tokenAuth", pk::trimBlanks(this->Configuracoes().Geral().Emitente.WSChaveAutoriz)}};
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Tributus204, nfse::TProvedorTributus204)
