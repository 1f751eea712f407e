// ISSVitoria: ABRASF 2.01 over SOAP 1.1, shaped after the ABRASF document namespace: operation
// elements declaring it as their default namespace, SOAP actions made from it, the escaped message in
// a single mensagemXML element, no header text. The federal values and the ISS value are always
// written. The platform's code "A31" is an alert, never an error.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilISSVitoria200() {
  TPerfilABRASFv2 p;
  // No schema of the platform's own: the published ABRASF 2.01 schema (placed by the build).
  p.Xsd = "nfse_v2_01.xsd";
  p.Assinar = kAssinarEmissoesESubstituicao;
  p.VersaoDados = "2.01";
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    RetencoesSempre(o);
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "mensagemXML";
  L.PrefixoNameSpace = "";                       // the default namespace ...
  L.NameSpace = kNameSpaceABRASFv2;              // ... the ABRASF document namespace ...
  L.LocalNameSpace = TLocalNameSpace::NoElemento;  // ... declared by the operation element
  L.Limpeza = {"BLDXW", {}};
  // each operation element named as the operation, as its action's path too
  L.Operacoes = OperacoesDoModelo(OperacoesABRASF("ConsultarNfseFaixa"), {"{NOME}", "{NOME}", {"{NOME}Result", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ISSVitoria200, TFiscalNFSeProviderABRASFv2, PerfilISSVitoria200)

namespace nfse {

// The platform's code "A31" (exactly so) marks an alert, never an error; every other code follows the
// ABRASF rule.
class TProvedorISSVitoria200 : public TFiscalNFSeProviderISSVitoria200 {
 public:
  using TFiscalNFSeProviderISSVitoria200::TFiscalNFSeProviderISSVitoria200;

 protected:
  bool CodigoEhAlerta(const std::string& codigo, const std::string& mensagem) override {
    return codigo == "A31" || TFiscalNFSeProviderISSVitoria200::CodigoEhAlerta(codigo, mensagem);
  }
  bool CodigoEhErro(const std::string& codigo, const std::string& mensagem) override {
    return codigo != "A31" && TFiscalNFSeProviderISSVitoria200::CodigoEhErro(codigo, mensagem);
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(ISSVitoria200, nfse::TProvedorISSVitoria200)
