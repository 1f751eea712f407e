// WebISS: ABRASF 1.00 and 2.02 over SOAP 1.1, both as settings. Version 1.00 sends header and message
// escaped in "cabec" and "msg" inside an operation element that declares the service namespace as its
// default; version 2.02 is the standard ABRASF binding. Replies carry the reply document escaped in
// the operation's result element.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

// The platform's own 1.00 layout namespace (its schemas' target namespace).
constexpr const char* kNameSpaceWebISS = "http://www.abrasf.org.br/nfse";
// Entities decoded once (the escaped reply becomes XML), the first declaration dropped, blanks between
// tags and line breaks cleaned.
const TLimpeza kLimpezaWebISS{"BGXWL", {}};

TPerfilABRASFv1 PerfilWebISS() {
  TPerfilABRASFv1 p;
  p.NumMaxRpsGerar = 3;
  p.Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::RpsGerarNFSe};
  p.NameSpaceDocumento = kNameSpaceWebISS;
  p.Cabecalho = TFormaCabecalho::Recalculado;
  p.Xsd = "***";  // what is not named below is not offered
  p.XsdOperacoes = XsdServicosABRASFv1();
  p.XsdOperacoes.push_back({&TConfigSchemas::GerarNFSe, "servico_gerar_nfse_envio.xsd"});
  // The rate goes as a fraction (5 % as 0.05) and always; the item code as digits. Both win over Params.
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.DivAliq100 = true;
    a.FormatoItemListaServico = filsSemFormatacao;
    o.NrOcorrAliquota = 1;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::ParEscapado;
  L.TagCabecalho = "cabec";
  L.TagDados = "msg";
  L.PrefixoNameSpace = "";
  L.NameSpace = kNameSpaceTempuri;
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.SeparadorAcao = "";  // the namespace ends with "/"
  L.Limpeza = kLimpezaWebISS;
  L.Operacoes = OperacoesDoModelo(OperacoesABRASFv1(), {"{NOME}", "INfseServices/{NOME}", {"{NOME}Result", "{RAIZ}"}});
  return p;
}

TPerfilABRASFv2 PerfilWebISS202() {
  TPerfilABRASFv2 p = PerfilPublicado("2.02");
  p.Assinar = kAssinarEmissoesSubstituicaoCompleta;
  p.Escrita = [](TOcorrenciasABRASFv2&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsSemFormatacao;
  };
  // A Simples Nacional optant always states the rate.
  p.EscritaPorNota = &AliquotaDoSimples;
  p.Ligacao = LigacaoABRASF(kLimpezaWebISS);
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(WebISS, TFiscalNFSeProviderABRASFv1, PerfilWebISS)
NFSE_ADAPTADOR(WebISS202, TFiscalNFSeProviderABRASFv2, PerfilWebISS202)
