// ISSIntel: ABRASF 1.00 messages in the ABRASF version 2 namespace (batch attribute "versao") over
// SOAP 1.1. Each "urn:" operation element holds the message as it stands; the header text is not
// sent. The service namespace (declared on the envelope as "urn") and the base of the action are the
// environment's configured ones (ProNameSpace / HomNameSpace, ProSoapAction / HomSoapAction); the
// action is that base followed by the operation's name. The batch and the cancellation are signed.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv1 PerfilISSIntel() {
  TPerfilABRASFv1 p;
  p.Assinar = kAssinarLoteECancelamento;
  p.NameSpaceDocumento = "http://www.abrasf.org.br/nfse.xsd";
  p.AtribVerLote = "versao";
  // ABRASF 1.00 messages in the version 2 namespace: no published schema describes them and the
  // platform's own is not shipped.
  p.Validar = false;
  // The rate as a fraction; the item code as "1.01" (formatted, without the leading zero).
  p.Escrita = [](TOcorrenciasABRASFv1&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.DivAliq100 = true;
    a.FormatoItemListaServico = filsComFormatacaoSemZeroEsquerda;
  };
  // A provider in the Simples Nacional always writes its rate.
  p.EscritaPorNota = &AliquotaDoSimples;

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::SimplesNoElemento;
  L.PrefixoNameSpace = "urn";
  L.NameSpace = "";  // the environment's configured one
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::AcaoConfigurada;
  L.SeparadorAcao = "";
  // The Body's content, entities decoded, blanks and line breaks dropped.
  L.Limpeza = {"BDWL", {}};
  L.Operacoes = OperacoesDoModelo(OperacoesABRASFv1(), {"urn:{NOME}", "{NOME}", {"{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ISSIntel, TFiscalNFSeProviderABRASFv1, PerfilISSIntel)

namespace nfse {

// The platform also answers its messages with lower-case element names (codigo, mensagem, correcao):
// after the layout's reading, each item of the list is read once more so.
class TProvedorISSIntel : public TFiscalNFSeProviderISSIntel {
 public:
  using TFiscalNFSeProviderISSIntel::TFiscalNFSeProviderISSIntel;

 protected:
  void LerListaMensagens(const fiscal::TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R, const std::string& tagItem,
                         const std::string& tagLista) override {
    TFiscalNFSeProviderISSIntel::LerListaMensagens(raiz, R, tagItem, tagLista);
    const fiscal::TFiscalXmlNode lista = raiz.FindAnyNs(tagLista);
    if (!lista) return;
    for (const auto& item : lista.FindAllAnyNs(tagItem)) {
      const std::string mensagem = TNFSeRClass::Texto(item, "mensagem"), codigo = TNFSeRClass::Texto(item, "codigo");
      if (mensagem.empty() && codigo.empty()) continue;
      AdicionarEvento(R, true, codigo, mensagem, TNFSeRClass::Texto(item, "correcao"));
    }
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(ISSIntel, nfse::TProvedorISSIntel)
