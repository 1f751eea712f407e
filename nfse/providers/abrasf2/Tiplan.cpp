// Tiplan: ABRASF 1.00 and 2.03 over SOAP 1.1. 1.00 sends the message escaped in "inputXML" of an
// operation element that declares the platform's web-service namespace as its default; 2.03 the
// standard escaped pair in "nfse:" elements, the ABRASF service namespace written with a trailing
// "/" (so the action is that namespace followed directly by the operation). Replies stand escaped in
// "outputXML".
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

// The published web-service namespaces (the municipality's NameSpace replaces them).
constexpr const char* kNameSpaceTiplan = "http://www.nfe.com.br/";
constexpr const char* kNameSpaceTiplan203 = "http://nfse.abrasf.org.br/";

// ------------------------------------------------------------------------------ 1.00

TPerfilABRASFv1 PerfilTiplan() {
  TPerfilABRASFv1 p;
  p.Assinar = kAssinarLote;
  p.IncluirURI = false;
  // No schema of the platform's ships, and the published ABRASF 1.00 schema names the Id attributes
  // "id" where the platform writes "Id": the messages are not validated.
  p.Validar = false;
  // The item code without formatting, over any Params key ("Dividir100" still divides the rate).
  p.Escrita = [](TOcorrenciasABRASFv1&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsSemFormatacao;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "inputXML";
  L.PrefixoNameSpace = "";
  L.NameSpace = kNameSpaceTiplan;
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.SeparadorAcao = "";
  // The escaped reply in outputXML becomes XML; the declaration it may carry would then stand inside
  // the body and spoil it, so it goes too.
  L.Limpeza = {"BDX", {}};
  L.Operacoes = OperacoesDoModelo(OperacoesABRASFv1(), {"{NOME}Request", "{NOME}", {"outputXML", "{RAIZ}"}});
  return p;
}

// ------------------------------------------------------------------------------ 2.03

// Every declaration carries the ABRASF version 2 namespace itself.
class TNFSeW_Tiplan203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
  std::string DefinirNameSpaceDeclaracao() override { return kNameSpaceABRASFv2; }
};

TPerfilABRASFv2 PerfilTiplan203() {
  TPerfilABRASFv2 p = PerfilPublicado("2.03");
  p.NumMaxRpsGerar = 3;
  p.QuebradeLinha = "\\s\\n";
  p.Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe};
  p.Escritor = &TPerfilABRASFv2::CriarEscritor<TNFSeW_Tiplan203>;
  p.Ligacao = LigacaoABRASF();
  p.Ligacao.NameSpace = kNameSpaceTiplan203;
  p.Ligacao.SeparadorAcao = "";
  // Line breaks first, then the entities (the escaped reply becomes XML) and its declaration.
  p.Ligacao.Limpeza = {"BLDX", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Tiplan, TFiscalNFSeProviderABRASFv1, PerfilTiplan)
NFSE_ADAPTADOR(Tiplan203, TFiscalNFSeProviderABRASFv2, PerfilTiplan203)
