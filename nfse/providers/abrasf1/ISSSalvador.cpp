// ISSSalvador: ABRASF 1.00 over SOAP 1.1. The default service namespace is declared on the envelope
// as "tem"; each "tem:" operation element holds its parameter element with the message in CDATA; the
// header text is not sent. The action is that namespace and the operation's interface path. The
// platform offers no cancellation and dates its batch receipts without time.
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {

// The RPS Id is "rps" and the digits of the RPS number (no series); the values go without needless
// decimals.
class TNFSeW_ISSSalvador : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;

  void DefinirIdRps() override { NFSe->InfID.ID = "rps" + fiscal::OnlyNumber(NFSe->IdentificacaoRps.Numero); }
};

namespace {

TPerfilABRASFv1 PerfilISSSalvador() {
  TPerfilABRASFv1 p;
  p.Identificador = "id";
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::CancelarNfse, false}};
  p.Assinar = kAssinarEmissoes;
  // The receipt's DataRecebimento is a day-month-year date ("DD/MM/YYYY").
  p.FormatoDataRecebimento = fiscal::tcDatVcto;
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsSemFormatacao;
    a.DivAliq100 = true;
    a.SuprimirDecimais = true;
    o.NrOcorrValorDeducoes = o.NrOcorrValorPis = o.NrOcorrValorCofins = o.NrOcorrValorIr = o.NrOcorrValorCsll =
        o.NrOcorrValorISSRetido_1 = o.NrOcorrOutrasRet = o.NrOcorrDescIncond = o.NrOcorrDescCond = 1;
  };
  p.Escritor = &TPerfilABRASFv1::CriarEscritor<TNFSeW_ISSSalvador>;

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosCData;
  L.TagDados = "";  // the parameter element is the row's inner element
  L.PrefixoNameSpace = "tem";
  L.NameSpace = kNameSpaceTempuri;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.SeparadorAcao = "";  // the namespace ends with "/"
  // The Body's content, the escaped reply in the result element decoded once (an "&amp;" of the
  // document stays one level escaped, so a taker named "A & B" does not break the reply); a
  // declaration the decoded document brings dropped, as it would stand inside the reply.
  L.Limpeza = {"BGX", {}};
  L.Operacoes = {
      {tmRecepcionar, "tem:EnviarLoteRPS/tem:loteXML", "IEnvioLoteRPS/EnviarLoteRPS",
       {"EnviarLoteRPSResult", "EnviarLoteRpsResposta"}},
      {tmConsultarLote, "tem:ConsultarLoteRPS/tem:loteXML", "IConsultaLoteRPS/ConsultarLoteRPS",
       {"ConsultarLoteRPSResult", "ConsultarLoteRpsResposta"}},
      {tmConsultarSituacao, "tem:ConsultarSituacaoLoteRPS/tem:loteXML",
       "IConsultaSituacaoLoteRPS/ConsultarSituacaoLoteRPS",
       {"ConsultarSituacaoLoteRPSResult", "ConsultarSituacaoLoteRpsResposta"}},
      {tmConsultarNFSePorRps, "tem:ConsultarNfseRPS/tem:consultaxml", "IConsultaNfseRPS/ConsultarNfseRPS",
       {"ConsultarNfseRPSResult", "ConsultarNfseRpsResposta"}},
      {tmConsultarNFSe, "tem:ConsultarNfse/tem:consultaxml", "IConsultaNfse/ConsultarNfse",
       {"ConsultarNfseResult", "ConsultarNfseResposta"}},
  };
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ISSSalvador, TFiscalNFSeProviderABRASFv1, PerfilISSSalvador)

namespace nfse {

// The platform has no cancellation service: the request is refused before anything is built or sent.
class TProvedorISSSalvador : public TFiscalNFSeProviderISSSalvador {
 public:
  using TFiscalNFSeProviderISSSalvador::TFiscalNFSeProviderISSSalvador;

 protected:
  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    AdicionarErro(R, Cod001, Desc001);
    SetStatus(stNFSeIdle);
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(ISSSalvador, nfse::TProvedorISSSalvador)
