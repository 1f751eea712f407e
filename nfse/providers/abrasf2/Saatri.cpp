// Saatri: ABRASF 2.01 and 2.03 over SOAP 1.1, the standard escaped pair with actions under "/Infse/",
// every request carrying a WS-Security UsernameToken with the configured user and password. The RPS
// carries the platform's own Ids.
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {

// The RPS Id is "rps" + the number's digits + series + type code; the declaration's is "Declaracao_" +
// the digits of the provider's CPF or CNPJ.
class TNFSeW_Saatri201 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

  void DefinirIdRps() override {
    const auto& rps = NFSe->IdentificacaoRps;
    NFSe->InfID.ID = "rps" + fiscal::OnlyNumber(rps.Numero) + rps.Serie + FpAOwner->TipoRPSToStr(rps.Tipo);
  }
  void DefinirIdDeclaracao() override {
    NFSe->InfID.ID = "Declaracao_" + fiscal::OnlyNumber(NFSe->Prestador.IdentificacaoPrestador.CpfCnpj);
  }
};

namespace {

TPerfilABRASFv2 PerfilSaatri(const char* versao, const char* xsd, bool requerLogin) {
  TPerfilABRASFv2 p;
  // The platform publishes no schema of its own: the published ABRASF schema of its version (the build
  // places it in the platform's folder of the program).
  p.Xsd = xsd;
  p.UseCertificateHTTP = false;
  // Both versions send the credentials; only 2.01 declares them required.
  if (requerLogin) p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  p.Assinar = kAssinarEmissoesESubstituicao;
  p.VersaoDados = versao;
  p.VersaoAtrib = versao;
  p.Cabecalho = TFormaCabecalho::Recalculado;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    o.NrOcorrValorIss = 1;
    o.NrOcorrAliquota = 1;
    a.GerarIDRps = true;
  };
  p.Escritor = &TPerfilABRASFv2::CriarEscritor<TNFSeW_Saatri201>;

  TLigacao& L = p.Ligacao = LigacaoABRASF();
  L.SeparadorAcao = "/Infse/";
  L.CabecalhoSoap = TCabecalhoSoap::WSSecurity;
  L.Operacao(tmConsultarNFSePorFaixa)->Respostas = {"outputXML", "ConsultarNfsePorFaixaResposta"};
  L.Limpeza = {"BLD", {}};
  return p;
}

TPerfilABRASFv2 PerfilSaatri201() { return PerfilSaatri("2.01", "nfse_v2_01.xsd", true); }
TPerfilABRASFv2 PerfilSaatri203() { return PerfilSaatri("2.03", "nfse_v2-03.xsd", false); }

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Saatri201, TFiscalNFSeProviderABRASFv2, PerfilSaatri201)
NFSE_ADAPTADOR(Saatri203, TFiscalNFSeProviderABRASFv2, PerfilSaatri203)
