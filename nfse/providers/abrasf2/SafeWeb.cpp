// SafeWeb: the ABRASF version 2 messages over SOAP 1.1 in the placeholder namespace of the platform's
// web-service framework (declared by each operation element as its default namespace; the action that
// namespace and the element's name). Each operation holds "cabecalho" with the platform's own header
// (environment, the issuer's user as CNPJ, municipality code) and a data element of its own, both
// escaped. Asynchronous batch by default; six services.
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {

// The RPS Id is "rps" + the number's digits + the series; the declaration has none.
class TNFSeW_SafeWeb200 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

  void DefinirIdRps() override {
    NFSe->InfID.ID = "rps" + fiscal::OnlyNumber(NFSe->IdentificacaoRps.Numero) + NFSe->IdentificacaoRps.Serie;
  }
  void DefinirIdDeclaracao() override { NFSe->InfID.ID.clear(); }
};

namespace {

TPerfilABRASFv2 PerfilSafeWeb200() {
  TPerfilABRASFv2 p;
  // Issue date and competence go with the time, which the published ABRASF schema does not allow; the
  // platform's own schema does not ship: the messages are not validated before sending.
  p.Validar = false;
  p.ModoEnvio = meLoteAssincrono;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteSincrono, false},
                {&S::EnviarUnitario, false},
                {&S::ConsultarServicoPrestado, false},
                {&S::ConsultarServicoTomado, false}};
  p.Assinar = kAssinarEmissoesESubstituicao;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoEmissao = fiscal::tcDatHor;
    a.FormatoCompetencia = fiscal::tcDatHor;
    a.FormatoAliq = fiscal::tcDe2;
    o.NrOcorrAliquota = 1;
    o.GerarIDDeclaracao = false;
    a.GerarIDRps = true;
  };
  p.Escritor = &TPerfilABRASFv2::CriarEscritor<TNFSeW_SafeWeb200>;

  TLigacao& L = p.Ligacao;
  L.TagCabecalho = "cabecalho";
  L.PrefixoNameSpace = "";                         // the default namespace ...
  L.NameSpace = kNameSpaceTempuri;                 // ... the placeholder one ...
  L.LocalNameSpace = TLocalNameSpace::NoElemento;  // ... declared by the operation element
  L.SeparadorAcao = "";                            // it ends with "/"
  L.Limpeza = kLimpezaPadrao;
  const struct {
    TMetodo metodo;
    const char* elemento;
    const char* dados;
    const char* raiz;
  } ops[] = {
      {tmRecepcionar, "RecepcionarLoteRps", "enviarLoteRpsEnvio", "EnviarLoteRpsResposta"},
      {tmConsultarLote, "ConsultarLoteRps", "consultarLoteRpsEnvio", "ConsultarLoteRpsResposta"},
      {tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "consultarNfseFaixaEnvio", "ConsultarNfseFaixaResposta"},
      {tmConsultarNFSePorRps, "ConsultarNfsePorRps", "consultarNfseRpsEnvio", "ConsultarNfseRpsResposta"},
      {tmCancelarNFSe, "CancelarNfse", "cancelarNfseEnvio", "CancelarNfseResposta"},
      {tmSubstituirNFSe, "SubstituirNfse", "substituirNfseEnvio", "SubstituirNfseResposta"},
  };
  for (const auto& o : ops) {
    TOperacaoWs op{o.metodo, o.elemento, o.elemento, {std::string(o.elemento) + "Result", o.raiz}};
    op.TagDados = o.dados;
    L.Operacoes.push_back(std::move(op));
  }
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(SafeWeb200, TFiscalNFSeProviderABRASFv2, PerfilSafeWeb200)

namespace nfse {

// The platform's header names the environment, the issuer's user and the municipality: it is made for
// each request from the configuration as it stands then (a change of environment or user after the
// provider was made is sent as changed), every value escaped.
class TProvedorSafeWeb200 : public TFiscalNFSeProviderSafeWeb200 {
 public:
  using TFiscalNFSeProviderSafeWeb200::TFiscalNFSeProviderSafeWeb200;

 protected:
  std::unique_ptr<TFiscalNFSeWebservice> InstanciarWebservice(TMetodo metodo) override {
    const auto& g = Configuracoes().Geral();
    FConfigMsgDados.DadosCabecalho =
        std::string("<CabecalhoEnvio versao=\"2\" xmlns=\"") + kNameSpaceABRASFv2 +
        "\"><versaoDados>2</versaoDados><TpAmb>" + std::to_string(AmbienteCodigo()) + "</TpAmb><Cnpj>" +
        fiscal::XmlEscape(g.Emitente.WSUser) + "</Cnpj><CodigoIbge>" + std::to_string(g.CodigoMunicipio()) +
        "</CodigoIbge></CabecalhoEnvio>";
    return TFiscalNFSeProviderSafeWeb200::InstanciarWebservice(metodo);
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(SafeWeb200, nfse::TProvedorSafeWeb200)
