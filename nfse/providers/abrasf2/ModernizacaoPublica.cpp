// ModernizacaoPublica: ABRASF 2.02 over SOAP 1.1 without a client certificate; the escaped pair in
// "Nfsecabecmsg" / "Nfsedadosmsg" of "def:" operation elements of the placeholder namespace of the
// platform's web-service framework, with an empty SOAP action. The platform reports problems in its own
// error list, builds its own RPS ids and writes the rate as a whole number.
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {

// The RPS id is "rps" + the number's digits + the series + the type code.
class TNFSeW_ModernizacaoPublica202 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

  void DefinirIdRps() override {
    const auto& rps = NFSe->IdentificacaoRps;
    NFSe->InfID.ID = "rps" + fiscal::OnlyNumber(rps.Numero) + rps.Serie + FpAOwner->TipoRPSToStr(rps.Tipo);
  }
};

namespace {

TPerfilABRASFv2 PerfilModernizacaoPublica202() {
  TPerfilABRASFv2 p;
  p.UseCertificateHTTP = false;
  p.CancPreencherMotivo = true;
  p.Assinar = kAssinarEmissoes;
  p.VersaoDados = "2.02";
  p.VersaoAtrib = "2.02";
  p.Cabecalho = TFormaCabecalho::Recalculado;
  p.Xsd = "nfse v2 02.xsd";  // the platform's schema, under the name it is published with
  p.Escrita = [](TOcorrenciasABRASFv2&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcInt;
    a.GerarIDRps = true;
  };
  p.Escritor = &TPerfilABRASFv2::CriarEscritor<TNFSeW_ModernizacaoPublica202>;

  TLigacao& L = p.Ligacao;
  L.TagCabecalho = "Nfsecabecmsg";
  L.TagDados = "Nfsedadosmsg";
  L.PrefixoNameSpace = "def";
  L.NameSpace = "";  // the environment's configured namespace
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.BaseAcao = TBaseAcao::Nenhuma;  // empty SOAP action
  L.Operacoes = OperacoesDoModelo(OperacoesABRASF(), kModeloReturnDef);
  // The standard steps, the entities decoded through UTF-8 where the reply's letters come as its bytes.
  L.Limpeza = {"BNXWL", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ModernizacaoPublica202, TFiscalNFSeProviderABRASFv2, PerfilModernizacaoPublica202)

namespace nfse {

// The platform's error list: every Erro (ErroID, ErroMensagem, ErroSolucao) of the list element, or of
// the node itself without one, is an error; beside it, only the layout's list of errors naming an RPS.
class TProvedorModernizacaoPublica202 : public TFiscalNFSeProviderModernizacaoPublica202 {
 public:
  using TFiscalNFSeProviderModernizacaoPublica202::TFiscalNFSeProviderModernizacaoPublica202;

 protected:
  void LerListaMensagens(const fiscal::TFiscalXmlNode& no, TNFSeWebserviceResponse& R, const std::string& tagLista,
                         const std::string&) override {
    fiscal::TFiscalXmlNode lista = no.FindAnyNs(tagLista);
    if (!lista) lista = no;
    for (const auto& erro : lista.Childs()) {
      if (erro.LocalName() != "Erro") continue;
      auto& e = R.Erros.New();
      e.Codigo = TNFSeRClass::Texto(erro, "ErroID");
      e.Descricao = TNFSeRClass::Texto(erro, "ErroMensagem");
      e.Correcao = TNFSeRClass::Texto(erro, "ErroSolucao");
    }
    LerMensagensDoLote(no, R);
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(ModernizacaoPublica202, nfse::TProvedorModernizacaoPublica202)
