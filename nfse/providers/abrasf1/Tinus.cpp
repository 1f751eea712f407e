// Tinus: ABRASF 1.00 (also for layout 1.01) and 1.02 over SOAP 1.1. Each "tin:" operation element
// holds the message as it stands; the header text is not sent; the reply is "<Op>Result". The action
// is the platform's production address (for 1.02 the ABRASF version 2 namespace), "/WSNFSE.", the
// operation's name, a full stop and the name again.
//
// 1.00 / 1.01: the messages are in the platform's namespace, its production address, and validated
// against its schema; the namespace declared on the envelope ("tin") is the address of the
// environment. 1.02: the messages, the envelope and the action are in the ABRASF version 2 namespace.
// After the validation the platform's messages are rewritten: in homologation its production host
// becomes the homologation host, and in layout 1.00 the message's root is named "Arg".
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

constexpr const char* kEnderecoTinus = "http://www.tinus.com.br";
constexpr const char* kEnderecoHomologacaoTinus = "http://www2.tinus.com.br";
constexpr const char* kHostTinus = "www.tinus.com.br";
constexpr const char* kHostHomologacaoTinus = "www2.tinus.com.br";
constexpr const char* kNameSpaceABRASFv2 = "http://www.abrasf.org.br/nfse.xsd";

TLigacao LigacaoTinus(const std::string& nameSpace) {
  TLigacao L;
  L.Corpo = TFormaCorpo::SimplesNoElemento;
  L.PrefixoNameSpace = "tin";
  L.NameSpace = nameSpace;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::Nenhuma;  // the action's base is fixed, in both environments
  L.Limpeza = kLimpezaBase;
  L.Operacoes = OperacoesDoModelo(OperacoesABRASFv1(), {"tin:{NOME}", nameSpace + "/WSNFSE.{NOME}.{NOME}", {"{NOME}Result"}});
  return L;
}

TPerfilABRASFv1 PerfilTinus() {
  TPerfilABRASFv1 p;
  p.Identificador = "id";
  p.Assinar = kAssinarRpsLoteCancelamento;
  p.NameSpaceDocumento = kEnderecoTinus;
  p.Xsd = "nfsetinus.xsd";
  // The rate as a fraction, written when filled; the ISS value always written.
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.DivAliq100 = true;
    o.NrOcorrAliquota = 0;
    o.NrOcorrValorIss = 1;
  };
  // A provider in the Simples Nacional always writes its rate.
  p.EscritaPorNota = &AliquotaDoSimples;
  p.Ligacao = LigacaoTinus(kEnderecoTinus);
  // The envelope declares the address of the environment (the messages keep the production address
  // until they are rewritten).
  p.Ligacao.NameSpaceHomologacao = kEnderecoHomologacaoTinus;
  return p;
}

TPerfilABRASFv1 PerfilTinus102() {
  TPerfilABRASFv1 p = PerfilTinus();
  p.Identificador = "Id";
  p.NameSpaceDocumento = kNameSpaceABRASFv2;
  p.Xsd = "nfse.xsd";
  // ABRASF 1.00 messages in the version 2 namespace: no published schema describes them and the
  // platform's own is not shipped.
  p.Validar = false;
  p.Ligacao = LigacaoTinus(kNameSpaceABRASFv2);
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Tinus, TFiscalNFSeProviderABRASFv1, PerfilTinus)
NFSE_DECLARAR_ADAPTADOR(Tinus102, TFiscalNFSeProviderABRASFv1, PerfilTinus102)

namespace nfse {

// What both classes do after the validation: the platform takes its homologation messages with its
// homologation host, and the layout 1.00 messages with the root named "Arg".
template <class Declarado>
class TProvedorTinusComum : public Declarado {
 public:
  using Declarado::Declarado;

  void ValidarMensagem(TNFSeWebserviceResponse& R, TMetodo metodo) override {
    Declarado::ValidarMensagem(R, metodo);
    if (this->AmbienteCodigo() == 2) fiscal::ReplaceAll(R.ArquivoEnvio, kHostTinus, kHostHomologacaoTinus);
    if (this->FConfigGeral.Versao != ve100) return;
    const char* raiz = nullptr;
    switch (metodo) {
      case tmRecepcionar: raiz = "EnviarLoteRpsEnvio"; break;
      case tmConsultarSituacao: raiz = "ConsultarSituacaoLoteRpsEnvio"; break;
      case tmConsultarLote: raiz = "ConsultarLoteRpsEnvio"; break;
      case tmConsultarNFSePorRps: raiz = "ConsultarNfseRpsEnvio"; break;
      case tmConsultarNFSe: raiz = "ConsultarNfseEnvio"; break;
      case tmCancelarNFSe: raiz = "CancelarNfseEnvio"; break;
      default: return;
    }
    fiscal::ReplaceAll(R.ArquivoEnvio, raiz, "Arg");
  }
};

using TProvedorTinus = TProvedorTinusComum<TFiscalNFSeProviderTinus>;
using TProvedorTinus102 = TProvedorTinusComum<TFiscalNFSeProviderTinus102>;

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Tinus, nfse::TProvedorTinus)
NFSE_REGISTRAR_PROVEDOR(Tinus102, nfse::TProvedorTinus102)
