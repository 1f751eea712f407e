// ISSDigital: ABRASF 2.00 over SOAP 1.1 without a client certificate: the platform authenticates by
// password and secret phrase, which the RPS carries and four of the queries get in their provider
// group. The message goes escaped in an "xml" element of the "ws:" operation element, without SOAP
// action or header text.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilISSDigital200() {
  TPerfilABRASFv2 p;
  p.UseCertificateHTTP = false;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin, &TFiscalNFSeAutenticacao::RequerFraseSecreta};
  // The RPS carries the password, the secret phrase and the environment, elements no published ABRASF
  // schema has, and the platform publishes none of its own: its messages are not validated.
  p.Validar = false;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsSemFormatacaoSemZeroEsquerda;
    o.NrOcorrValorIss = 1;
    o.NrOcorrAliquota = 1;
    o.NrOcorrProducao = 1;
    o.NrOcorrSenha = 1;
    o.NrOcorrFraseSecreta = 1;
    a.GerarIDRps = true;
  };
  // The password and the secret phrase close the provider group of these queries (escaped).
  p.Edicoes = {{{tmConsultarLote, tmConsultarNFSePorRps, tmConsultarNFSePorFaixa, tmConsultarNFSeServicoPrestado},
                TTipoEdicao::InserirAntes,
                "</Prestador>",
                "<Senha>{PASS}</Senha><FraseSecreta>{FRASESECRETA}</FraseSecreta>"}};

  DadosXmlWsDoMunicipio(p);
  TLigacao& L = p.Ligacao;
  L.BaseAcao = TBaseAcao::Nenhuma;  // empty SOAP action
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASF("ConsultarNfseFaixa"),
                      {{tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "ConsultarNfsePorFaixaResposta"},
                       {tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestado"}}),
      {"ws:{NOME}", "", {"return", "{RAIZ}"}});
  // The standard steps, the entities decoded through UTF-8 where the reply's letters come as its bytes.
  L.Limpeza = {"BNXWL", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(ISSDigital200, TFiscalNFSeProviderABRASFv2, PerfilISSDigital200)
