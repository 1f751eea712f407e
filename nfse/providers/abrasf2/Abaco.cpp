// Abaco: ABRASF 1.00 and 1.01 (the 1.00 messages without any namespace) and 2.04, over SOAP 1.1.
// The platform exposes each operation as the "Execute" method of an "e:" element; the header and the
// message travel escaped in "e:Nfsecabecmsg" and "e:Nfsedadosmsg", the reply under "Outputxml". The
// SOAP action is the platform namespace (a bare host) followed directly by "action/...". In 1.00 the
// same namespace is the messages' own.
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

// The published platform namespace (the municipality's NameSpace replaces it).
constexpr const char* kNameSpaceAbaco = "http://www.e-nfs.com.br";

TLigacao LigacaoAbaco() {
  TLigacao L;
  L.Corpo = TFormaCorpo::ParEscapado;
  L.TagCabecalho = "e:Nfsecabecmsg";
  L.TagDados = "e:Nfsedadosmsg";
  L.PrefixoNameSpace = "e";
  L.NameSpace = kNameSpaceAbaco;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.SeparadorAcao = "";
  return L;
}

// ------------------------------------------------------------------------------ 1.00 and 1.01

// The Id of InfRps is the RPS number's digits followed by the series, without the "Rps_" prefix.
class TNFSeW_Abaco : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
  void DefinirIdRps() override {
    NFSe->InfID.ID = fiscal::OnlyNumber(NFSe->IdentificacaoRps.Numero) + NFSe->IdentificacaoRps.Serie;
  }
};

// The messages and the header in the platform namespace of the environment.
void NameSpaceAbaco(TPerfilABRASFv1::TProvedor& provedor) {
  provedor.AtribuirNameSpace(provedor.Contexto().NameSpace);
  provedor.ConfigMsgDados().DadosCabecalho = provedor.MontarCabecalho("");
}

TPerfilABRASFv1 PerfilAbaco() {
  TPerfilABRASFv1 p;
  p.Identificador = "id";
  p.Assinar = kAssinarLote;
  p.IncluirURI = false;
  p.VersaoDados = "V2010";
  p.VersaoAtrib = "201001";
  p.PrefixoIdLote = "L";
  p.Xsd = "nfse_v2010.xsd";
  // The item code as digits without a leading zero, the rate as a fraction, never the taker's country.
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsSemFormatacaoSemZeroEsquerda;
    a.DivAliq100 = true;
    o.NrOcorrCodigoPaisTomador = -1;
  };
  p.Escritor = &TPerfilABRASFv1::CriarEscritor<TNFSeW_Abaco>;
  p.Padroes = NameSpaceAbaco;

  TLigacao& L = p.Ligacao = LigacaoAbaco();
  // Entities decoded (the escaped reply in Outputxml becomes XML), blanks between tags removed. The
  // declaration the reply document may carry would then stand inside the body and spoil it: it goes.
  L.Limpeza = {"BDXW", {}};
  L.Operacoes = {
      {tmRecepcionar, "e:RecepcionarLoteRPS.Execute", "action/ARECEPCIONARLOTERPS.Execute",
       {"Outputxml", "EnviarLoteRpsResposta"}},
      {tmConsultarLote, "e:ConsultarLoteRps.Execute", "action/ACONSULTARLOTERPS.Execute",
       {"Outputxml", "ConsultarLoteRpsResposta"}},
      {tmConsultarSituacao, "e:ConsultarSituacaoLoteRps.Execute", "action/ACONSULTARSITUACAOLOTERPS.Execute",
       {"Outputxml", "ConsultarSituacaoLoteRpsResposta"}},
      {tmConsultarNFSePorRps, "e:ConsultarNfsePorRps.Execute", "action/ACONSULTARNFSEPORRPS.Execute",
       {"Outputxml", "ConsultarNfseRpsResposta"}},
      {tmConsultarNFSe, "e:ConsultarNfse.Execute", "action/ACONSULTARNFSE.Execute", {"Outputxml", "ConsultarNfseResposta"}},
      {tmCancelarNFSe, "e:CancelarNfse.Execute", "action/ACANCELARNFSE.Execute", {"Outputxml", "CancelarNfseResposta"}},
  };
  return p;
}

// 1.01: the 1.00 messages without any namespace; the header keeps the platform namespace. The
// platform's schema names a namespace these messages do not carry, so they cannot be validated.
TPerfilABRASFv1 PerfilAbaco101() {
  TPerfilABRASFv1 p = PerfilAbaco();
  p.Validar = false;
  p.Padroes = [](TPerfilABRASFv1::TProvedor& provedor) {
    NameSpaceAbaco(provedor);
    provedor.AtribuirNameSpace("");
  };
  return p;
}

// ------------------------------------------------------------------------------ 2.04

TPerfilABRASFv2 PerfilAbaco204() {
  TPerfilABRASFv2 p;
  p.ModoEnvio = meLoteAssincrono;
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::EnviarLoteSincrono, false},
                {&TFiscalNFSeServicosDispobilizados::EnviarUnitario, false}};
  p.Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::CancelarNFSe};
  p.VersaoDados = "2.04";
  p.VersaoAtrib = "201001";
  p.GerarPrestadorLoteRps = true;
  p.Cabecalho = TFormaCabecalho::Recalculado;
  // No schema of the platform's own for 2.04: the published ABRASF 2.04 schema (placed by the build).
  p.Xsd = "nfse_v2-04.xsd";
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    TomadorServico(o);
  };

  TLigacao& L = p.Ligacao = LigacaoAbaco();
  // Line breaks first, then as 1.00.
  L.Limpeza = {"BLDXW", {}};
  L.Operacoes = {
      {tmRecepcionar, "e:A24_RecepcionarLoteRPS.Execute", "action/AA24_RECEPCIONARLOTERPS.Execute",
       {"Outputxml", "EnviarLoteRpsResposta"}},
      {tmConsultarLote, "e:A24_ConsultarLoteRps.Execute", "action/AA24_CONSULTARLOTERPS.Execute",
       {"Outputxml", "ConsultarLoteRpsResposta"}},
      {tmConsultarNFSePorFaixa, "e:A24_ConsultarNfsePorFaixa.Execute", "action/AA24_CONSULTARNFSEPORFAIXA.Execute",
       {"Outputxml", "ConsultarNfsePorFaixaResposta"}},
      {tmConsultarNFSePorRps, "e:A24_ConsultarNfsePorRps.Execute", "action/AA24_CONSULTARNFSEPORRPS.Execute",
       {"Outputxml", "ConsultarNfseRpsResposta"}},
      {tmConsultarNFSeServicoPrestado, "e:A24_ConsultarNfseServicoPrestado.Execute",
       "action/AA24_CONSULTARNFSESERVICOPRESTADO.Execute", {"Outputxml", "ConsultarNfseServicoPrestadoResposta"}},
      {tmConsultarNFSeServicoTomado, "e:A24_ConsultarNfseServicoTomado.Execute",
       "action/AA24_CONSULTARNFSESERVICOTOMADO.Execute", {"Outputxml", "ConsultarNfseServicoTomadoResposta"}},
      {tmCancelarNFSe, "e:A24_CancelarNfse.Execute", "action/AA24_CANCELARNFSE.Execute",
       {"Outputxml", "CancelarNfseResposta"}},
      {tmSubstituirNFSe, "e:A24_SubstituirNfse.Execute", "action/AA24_SUBSTITUIRNFSE.Execute",
       {"Outputxml", "SubstituirNfseResposta"}},
  };
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Abaco, TFiscalNFSeProviderABRASFv1, PerfilAbaco)
NFSE_ADAPTADOR(Abaco101, TFiscalNFSeProviderABRASFv1, PerfilAbaco101)
NFSE_ADAPTADOR(Abaco204, TFiscalNFSeProviderABRASFv2, PerfilAbaco204)
