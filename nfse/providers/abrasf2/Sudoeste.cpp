// Sudoeste: ABRASF 2.02 over SOAP 1.1 with an empty action: the escaped pair Nfsecabecmsg /
// Nfsedadosmsg inside def: operation elements of the platform framework's generic default namespace,
// the reply under <Op>Return. Replies may begin with the text "@@RETORNO"; errors come in Erro
// elements with alternative child names. The rate is written divided by 100.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilSudoeste202() {
  TPerfilABRASFv2 p;
  // The cancellation carries its reason, which the published ABRASF schema does not allow; the
  // platform's own schema does not ship: the messages are not validated before sending.
  p.Validar = false;
  p.CancPreencherMotivo = true;
  p.VersaoDados = "2.02";
  p.VersaoAtrib = "2.02";
  p.AtribVerLote = "versao";
  p.Cabecalho = TFormaCabecalho::Recalculado;
  p.Escrita = [](TOcorrenciasABRASFv2&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    a.GerarIDRps = true;
    a.DivAliq100 = true;
  };

  TLigacao& L = p.Ligacao;
  L.TagCabecalho = "Nfsecabecmsg";
  L.TagDados = "Nfsedadosmsg";
  L.PrefixoNameSpace = "def";
  L.NameSpace = "http://DefaultNamespace";
  L.BaseAcao = TBaseAcao::Nenhuma;  // empty action
  L.SeparadorAcao = "";
  L.Limpeza = {"BRTDXW", {{"@@RETORNO", ""}}};
  L.Operacoes = OperacoesDoModelo(OperacoesABRASF(), kModeloReturnDef);
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Sudoeste202, TFiscalNFSeProviderABRASFv2, PerfilSudoeste202)

namespace nfse {

// The platform reports its errors in Erro elements (in the message list, or straight under the
// reply's root), each with Codigo / Mensagem / Correcao or, when those are empty, ErroID /
// ErroMensagem / ErroSolucao. The ABRASF messages are read as well, so that a reply in the standard
// form is never taken for a success.
class TProvedorSudoeste202 : public TFiscalNFSeProviderSudoeste202 {
 public:
  using TFiscalNFSeProviderSudoeste202::TFiscalNFSeProviderSudoeste202;

 protected:
  void LerListaMensagens(const fiscal::TFiscalXmlNode& no, TNFSeWebserviceResponse& R, const std::string& tagLista,
                         const std::string& tagItem) override {
    fiscal::TFiscalXmlNode lista = no.FindAnyNs(tagLista);
    if (!lista) lista = no;
    for (const auto& erro : lista.FindAllAnyNs("Erro")) {
      auto texto = [&erro](std::string_view nome, std::string_view alternativo) {
        std::string t = TNFSeRClass::Texto(erro, nome);
        return t.empty() ? TNFSeRClass::Texto(erro, alternativo) : t;
      };
      AdicionarEvento(R, true, texto("Codigo", "ErroID"), texto("Mensagem", "ErroMensagem"),
                      texto("Correcao", "ErroSolucao"));
    }
    TFiscalNFSeProviderSudoeste202::LerListaMensagens(no, R, tagLista, tagItem);
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Sudoeste202, nfse::TProvedorSudoeste202)
