// Etherium: two unrelated SOAP 1.1 bindings.
// 2.03: the escaped pair in unprefixed operation elements of the placeholder namespace of the
// platform's web-service framework (the envelope's default namespace, also the base of the actions
// and the namespace of the version header); reply dates are month first.
// 2.04: the escaped message in "xml" inside "ws:" operation elements of the municipality's configured
// namespace, whose value followed by "#" is the base of the actions.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

// A synchronous batch answered under the asynchronous batch's root gets the name the reply tag
// follows (only in replies of that operation, found by its result element).
std::string RenomearLoteSincrono(const std::string& texto) {
  if (texto.find("RecepcionarLoteRpsSincronoResult") == std::string::npos) return texto;
  std::string r = texto;
  fiscal::ReplaceAll(r, "EnviarLoteRpsResposta", "RecepcionarLoteRpsSincrono");
  return r;
}

TPerfilABRASFv2 PerfilEtherium203() {
  TPerfilABRASFv2 p = PerfilPublicado("2.03", TFormaCabecalho::Herdado);
  p.FormatoDataRecebimento = p.FormatoDataEmissao = p.FormatoDataHora = fiscal::tcDatUSA;
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::ConsultarServicoPrestado, false},
                {&TFiscalNFSeServicosDispobilizados::ConsultarServicoTomado, false}};
  p.Assinar = kAssinarEmissoesESubstituicao;
  p.Escrita = [](TOcorrenciasABRASFv2&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsComFormatacao;
    a.FormatoAliq = fiscal::tcDe2;
  };
  // The version header names the framework's namespace; the messages keep the ABRASF one.
  p.Padroes = [](TPerfilABRASFv2::TProvedor& prov) {
    prov.ConfigMsgDados().DadosCabecalho = prov.MontarCabecalho(kNameSpaceTempuri);
  };

  TLigacao& L = p.Ligacao;
  L.PrefixoNameSpace = "";  // the default namespace of the envelope
  L.NameSpace = kNameSpaceTempuri;
  L.SeparadorAcao = "";     // the namespace ends with "/"
  L.Limpeza = {"BDXF", {}, {&RenomearLoteSincrono}};
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASF(),
                      {{tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "RecepcionarLoteRpsSincrono"},
                       {tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfsePorFaixa"}},
                      {tmConsultarNFSeServicoPrestado, tmConsultarNFSeServicoTomado}),
      {"{NOME}", "{NOME}", {"{NOME}Result", "{RAIZ}"}});
  return p;
}

TPerfilABRASFv2 PerfilEtherium204() {
  TPerfilABRASFv2 p = PerfilPublicado("2.04");
  p.Assinar = kAssinarEmissoesESubstituicaoNFSe;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    Escrita204(o, a);
    o.NrOcorrAliquota = 1;
  };

  DadosXmlWsDoMunicipio(p);
  TLigacao& L = p.Ligacao;
  L.SeparadorAcao = "#";
  L.Limpeza = {"BDXL", {}};
  L.Operacoes = OperacoesDoModelo(OperacoesABRASF("ConsultarNfseFaixa"), kModeloResultWs);
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Etherium203, TFiscalNFSeProviderABRASFv2, PerfilEtherium203)
NFSE_ADAPTADOR(Etherium204, TFiscalNFSeProviderABRASFv2, PerfilEtherium204)
