// Virtual: ABRASF 2.02 on the standard operation elements over SOAP 1.1, with upper-case actions of
// its own after a fixed prefix of the ABRASF service namespace, the reply wrapped in return /
// outputXML, no client certificate, every value of the RPS always written, and one fixed Id text for
// every RPS.
#include "nfse/kit/declaracao.h"

namespace nfse {

// Every RPS and declaration carries the same Id: the two-character text of two double quotes.
class TNFSeW_Virtual202 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

  void DefinirIdRps() override { NFSe->InfID.ID = "\"\""; }
  void DefinirIdDeclaracao() override { NFSe->InfID.ID = "\"\""; }
};

namespace {

TPerfilABRASFv2 PerfilVirtual202() {
  TPerfilABRASFv2 p;
  // Every element is written, also empty ones (ResponsavelRetencao), which the published ABRASF
  // schema refuses; the platform's own schema does not ship: no validation before sending.
  p.Validar = false;
  p.UseCertificateHTTP = false;
  p.VersaoDados = "2.02";
  p.VersaoAtrib = "2.02";
  p.Cabecalho = TFormaCabecalho::Recalculado;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    for (int TOcorrenciasABRASFv2::*campo :
         {&TOcorrenciasABRASFv2::NrOcorrValorPis, &TOcorrenciasABRASFv2::NrOcorrValorCofins,
          &TOcorrenciasABRASFv2::NrOcorrValorInss, &TOcorrenciasABRASFv2::NrOcorrValorIr,
          &TOcorrenciasABRASFv2::NrOcorrValorCsll, &TOcorrenciasABRASFv2::NrOcorrValorIss,
          &TOcorrenciasABRASFv2::NrOcorrOutrasRet, &TOcorrenciasABRASFv2::NrOcorrAliquota,
          &TOcorrenciasABRASFv2::NrOcorrDescIncond, &TOcorrenciasABRASFv2::NrOcorrDescCond,
          &TOcorrenciasABRASFv2::NrOcorrInscEstInter, &TOcorrenciasABRASFv2::NrOcorrRespRetencao,
          &TOcorrenciasABRASFv2::NrOcorrCodigoPaisServico, &TOcorrenciasABRASFv2::NrOcorrMunIncid,
          &TOcorrenciasABRASFv2::NrOcorrRazaoSocialInterm})
      o.*campo = 1;
  };
  p.Escritor = &TPerfilABRASFv2::CriarEscritor<TNFSeW_Virtual202>;

  TLigacao& L = p.Ligacao;
  L = LigacaoABRASF();
  L.SeparadorAcao = "action/awsnfsebarradogarcas.";  // right after the namespace, no slash
  const struct {
    TMetodo metodo;
    const char* acao;
    const char* raiz;
  } acoes[] = {
      {tmRecepcionar, "RECEPCIONARLOTERPS", "EnviarLoteRpsResposta"},
      {tmRecepcionarSincrono, "RECEPCIONARLOTERPSSINCRONO", "EnviarLoteRpsSincronoResposta"},
      {tmGerar, "GERARNFSE", "GerarNfseResposta"},
      {tmConsultarLote, "CONSULTARLOTERPS", "ConsultarLoteRpsResposta"},
      {tmConsultarNFSePorFaixa, "CONSULTARNFSEFAIXA", "ConsultarNfsePorFaixaResposta"},
      {tmConsultarNFSePorRps, "CONSULTARNFSEPORRPS", "ConsultarNfseRpsResposta"},
      {tmConsultarNFSeServicoPrestado, "CONSULTARNFSESERVICOPRESTADO", "ConsultarNfseServicoPrestadoResposta"},
      {tmConsultarNFSeServicoTomado, "CONSULTARNFSESERVICOTOMADO", "ConsultarNfseServicoTomadoResposta"},
      {tmCancelarNFSe, "CANCELARNFSE", "CancelarNfseResposta"},
      {tmSubstituirNFSe, "SUBSTITUIRNFSE", "SubstituirNfseResposta"},
  };
  for (const auto& a : acoes) {
    TOperacaoWs* op = L.Operacao(a.metodo);
    op->Acao = a.acao;
    op->Respostas = {"return", "outputXML", a.raiz};
  }
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Virtual202, TFiscalNFSeProviderABRASFv2, PerfilVirtual202)
