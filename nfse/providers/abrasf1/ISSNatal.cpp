// ISSNatal: ABRASF 1.00 over SOAP 1.1 without a SOAP action, data version "1". The service URI of the
// environment (production and homologation each on a port of their own) is declared on the envelope
// as "wsn"; it comes from the municipality's ProNameSpace / HomNameSpace. Each "wsn:" operation element
// holds the header text and the message escaped in nfseCabecMsg / nfseDadosMsg.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv1 PerfilISSNatal() {
  TPerfilABRASFv1 p;
  p.Assinar = kAssinarRpsLoteCancelamento;
  p.VersaoDados = "1";
  p.VersaoAtrib = "1";
  p.Cabecalho = TFormaCabecalho::Recalculado;
  // Its messages carry "Id" attributes, which the published ABRASF 1.00 schema refuses ("id"); the
  // platform's own schema is not shipped, so they go without a schema check.
  p.Validar = false;
  // The calculation base always written; the rate as a fraction (5 % as 0.05).
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    o.NrOcorrBaseCalc = 1;
    a.DivAliq100 = true;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::ParEscapado;
  L.PrefixoNameSpace = "wsn";
  L.NameSpace = "";  // the environment's configured service URI
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::Nenhuma;  // no SOAP action
  // The Body's content, the escaped reply in outputXML decoded once (an "&amp;" of the document stays
  // one level escaped, so a taker named "A & B" does not break the reply); a declaration the decoded
  // document brings dropped, as it would stand inside the reply.
  L.Limpeza = {"BGX", {}};
  L.Operacoes = OperacoesDoModelo(OperacoesABRASFv1(), {"wsn:{NOME}Request", "", {"outputXML", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(ISSNatal, TFiscalNFSeProviderABRASFv1, PerfilISSNatal)
