// Prodata: ABRASF 2.01 over SOAP 1.1, the escaped pair inside "ser:" operation elements of the
// platform's own service namespace (the municipality's NameSpace gives it), declared on the envelope;
// emissions go as asynchronous batches; the RPS always carries the federal tax amounts and the rate,
// never the ISS amount.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilProdata201() {
  TPerfilABRASFv2 p = PerfilPublicado("2.01");
  p.ModoEnvio = meLoteAssincrono;
  p.Assinar = kAssinarEmissoesESubstituicao;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    o.NrOcorrValorPis = 1;
    o.NrOcorrValorCofins = 1;
    o.NrOcorrValorInss = 1;
    o.NrOcorrValorIr = 1;
    o.NrOcorrValorCsll = 1;
    o.NrOcorrAliquota = 1;
    o.NrOcorrValorIss = -1;
    a.FormatoItemListaServico = filsComFormatacaoSemZeroEsquerda;
  };
  TLigacao& L = p.Ligacao;
  L = LigacaoABRASF();
  L.NameSpace = "";  // the environment's configured one
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.PrefixoNameSpace = "ser";
  for (auto& op : L.Operacoes) op.Elemento = "ser:" + op.Elemento.substr(op.Elemento.find(':') + 1);
  L.Operacao(tmConsultarNFSePorFaixa)->Respostas = {"outputXML", "ConsultarNfsePorFaixaResposta"};
  L.Limpeza = {"BDWX", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Prodata201, TFiscalNFSeProviderABRASFv2, PerfilProdata201)
