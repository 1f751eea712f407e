// SmarAPD, versions 2.03 and 2.04: ABRASF version 2 over SOAP 1.1. 2.03 sends the message alone in a
// CDATA section of an "xml" element inside the platform's lower-case operation element, with an empty
// action and no header; 2.04 is the standard escaped pair with an action per operation. Version 1.00 is
// the platform's own layout (proprio/SmarAPD.cpp).
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilSmarAPD203() {
  TPerfilABRASFv2 p = PerfilPublicado("2.03", TFormaCabecalho::Herdado);
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe,
               &TConfigAssinar::RpsSubstituirNFSe, &TConfigAssinar::ConsultarNFSeRps};
  p.IncluirURI = false;
  // The query by RPS goes signed, which the published ABRASF 2.03 schema has no place for.
  p.SemValidacao = {tmConsultarNFSePorRps};
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    o.NrOcorrAliquota = 1;
    o.NrOcorrValTotTrib = 0;
    o.NrOcorrCodigoPaisServico = -1;
  };

  TLigacao& L = p.Ligacao = LigacaoABRASF();
  L.Corpo = TFormaCorpo::DadosCData;
  L.TagDados = "xml";
  L.BaseAcao = TBaseAcao::Nenhuma;
  for (auto& op : L.Operacoes) {
    // "RecepcionarLoteRps" becomes "nfse:recepcionarLoteRps"; the reply stands under "return".
    std::string nome = op.Acao;
    nome[0] = static_cast<char>(nome[0] - 'A' + 'a');
    op.Elemento = "nfse:" + nome;
    op.Acao.clear();
    op.Respostas.front() = "return";
  }
  // The reply's document decoded once ("&amp;" kept, so values holding "&" still parse) in the
  // single-byte code page, line breaks, declaration and blanks beside tags removed.
  L.Limpeza = {"BLGXW", {}};
  return p;
}

TPerfilABRASFv2 PerfilSmarAPD204() {
  TPerfilABRASFv2 p = PerfilPublicado("2.04");
  p.Assinar = kAssinarEmissoesESubstituicao;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    o.NrOcorrValTotTrib = 0;
    o.NrOcorrCodigoPaisServico = -1;
    TomadorServico(o);
    o.NrOcorrInformacoesComplemetares = 0;
  };
  p.Ligacao = LigacaoABRASF();
  // The reply's document decoded in UTF-8, line breaks, declaration and blanks beside tags removed.
  p.Ligacao.Limpeza = {"BLEXW", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(SmarAPD203, TFiscalNFSeProviderABRASFv2, PerfilSmarAPD203)
NFSE_ADAPTADOR(SmarAPD204, TFiscalNFSeProviderABRASFv2, PerfilSmarAPD204)
