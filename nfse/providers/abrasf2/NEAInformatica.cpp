// NEAInformatica: ABRASF 2.00 over SOAP 1.1. Each message travels in CDATA inside an element named
// after the ABRASF request, inside the nfse: operation element; no header text, no SOAP action. The
// reply document sits inside outputXML, read as that element's content. Line breaks of free texts are
// "|"; the federal withholdings and the ISS value are always written.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilNEAInformatica200() {
  TPerfilABRASFv2 p;
  // No schema of the platform's own, none of ABRASF for 2.00: the 2.01 schema (placed by the build).
  p.Xsd = "nfse_v2_01.xsd";
  p.QuebradeLinha = "|";
  p.Assinar = kAssinarEmissoes;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    RetencoesSempre(o);
  };

  TLigacao& L = p.Ligacao;
  L.NameSpace = kNameSpaceServicoABRASF;
  L.Corpo = TFormaCorpo::DadosCData;
  L.TagDados = "";                  // the data element is the operation's (below)
  L.BaseAcao = TBaseAcao::Nenhuma;  // no SOAP action
  L.SeparadorAcao = "";
  L.ConteudoDaResposta = true;      // the document inside outputXML, not outputXML itself
  // The data element is named after the request's root.
  L.Operacoes = OperacoesDoModelo(OperacoesABRASF(), {"nfse:{NOME}/{NOME}Envio", "", {"outputXML", "{NOME}Response"}});
  L.Operacao(tmRecepcionar)->Elemento = "nfse:RecepcionarLoteRps/EnviarLoteRpsEnvio";
  L.Operacao(tmRecepcionarSincrono)->Elemento = "nfse:RecepcionarLoteRpsSincrono/EnviarLoteRpsSincronoEnvio";
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(NEAInformatica200, TFiscalNFSeProviderABRASFv2, PerfilNEAInformatica200)
