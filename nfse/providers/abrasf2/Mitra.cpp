// Mitra: ABRASF 2.00 documents in the platform's own schema namespace over SOAP 1.1. The escaped pair
// goes inside "ns2:" operation elements, ns2 declared on the envelope for that schema namespace; no SOAP
// action; replies three levels deep (return, outputXML, the reply root). Nothing is signed and the
// connection presents no client certificate.
//
// The schema namespace is a web address of the platform's host ending in
// "/cruzeiro/nfse/xsd/rps_importacao_manual.xsd": the municipality gives it, as the service namespace
// (ProNameSpace / HomNameSpace, declared as ns2) and as the documents' namespace (ProXMLNameSpace /
// HomXMLNameSpace).
#include "nfse/kit/declaracao.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilMitra200() {
  TPerfilABRASFv2 p;
  p.UseCertificateHTTP = false;
  p.NameSpaceDocumentoConfigurado = true;
  p.Cabecalho = TFormaCabecalho::Recalculado;
  // Every document goes against the platform's one schema, which no public source publishes and this
  // installation does not ship: named, but not validated (validating against a missing file would
  // refuse every request).
  p.Xsd = "rps_importacao_manual.xsd";
  p.Validar = false;
  p.Ligacao = LigacaoABRASF();
  TLigacao& L = p.Ligacao;
  L.PrefixoNameSpace = "ns2";
  L.NameSpace = "";  // the municipality's
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.BaseAcao = TBaseAcao::Nenhuma;
  for (auto& op : L.Operacoes) {
    op.Elemento = "ns2:" + op.Elemento.substr(op.Elemento.find(':') + 1);
    op.Acao.clear();  // no SOAP action
    op.Respostas.insert(op.Respostas.begin(), "return");
  }
  L.Operacao(tmConsultarNFSePorFaixa)->Respostas.back() = "ConsultarNfsePorFaixaResposta";
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Mitra200, TFiscalNFSeProviderABRASFv2, PerfilMitra200)
