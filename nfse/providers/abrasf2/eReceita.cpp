// eReceita: ABRASF 2.02 over SOAP 1.1, the escaped pair with every element in the prefix "nfs". The
// service namespace and the base of the SOAP action differ between production and homologation: each
// environment's own values of the parameter text (NameSpace, SoapAction) are taken, the action being
// that base directly followed by the operation's name. The queries of services provided and taken are
// not offered.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfileReceita202() {
  TPerfilABRASFv2 p = PerfilPublicado("2.02");
  p.Assinar = kAssinarEmissoes;
  p.UseCertificateHTTP = false;
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::ConsultarServicoPrestado, false}, {&S::ConsultarServicoTomado, false}};
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    o.NrOcorrAliquota = 1;
    a.FormatoItemListaServico = filsComFormatacaoSemZeroEsquerda;
  };

  TLigacao& L = p.Ligacao;
  L = LigacaoABRASF();
  L.TagCabecalho = "nfs:nfseCabecMsg";
  L.TagDados = "nfs:nfseDadosMsg";
  L.PrefixoNameSpace = "nfs";
  L.NameSpace = "";  // the environment's configured namespace
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.BaseAcao = TBaseAcao::AcaoConfigurada;  // the environment's site address ...
  L.SeparadorAcao = "";                     // ... directly followed by the operation's name
  std::erase_if(L.Operacoes, [](const TOperacaoWs& op) {
    return op.Metodo == tmConsultarNFSeServicoPrestado || op.Metodo == tmConsultarNFSeServicoTomado;
  });
  for (auto& op : L.Operacoes) op.Elemento = "nfs:" + op.Elemento.substr(op.Elemento.find(':') + 1);
  TOperacaoWs* faixa = L.Operacao(tmConsultarNFSePorFaixa);
  faixa->Elemento = "nfs:ConsultarNfseFaixaRequest";
  faixa->Acao = "ConsultarNfseFaixa";
  L.Limpeza = kLimpezaPadrao;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(eReceita202, TFiscalNFSeProviderABRASFv2, PerfileReceita202)
