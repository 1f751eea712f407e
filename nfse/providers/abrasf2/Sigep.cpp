// Sigep: ABRASF 2.00 over SOAP 1.1 with an empty SOAP action; each message goes escaped inside an
// element named like its root, in a "ws:" operation element. The platform authenticates every message
// by a credentials group put as the first child of its root after signing. Every RPS goes with the
// fixed status "CO" and type "R1".
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {

// The platform's RPS status and type are fixed texts, whatever the invoice holds.
class TNFSeW_Sigep200 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

  fiscal::TFiscalXmlNode GerarStatus() override {
    return AdicionarNo(fiscal::tcStr, "#9", "Status", 2, 2, 1, std::string("CO"), "Indicador de Status");
  }
  fiscal::TFiscalXmlNode GerarTipo() override {
    return AdicionarNo(fiscal::tcStr, "#3", "Tipo", 2, 2, 1, std::string("R1"), "Tipo do RPS");
  }
};

namespace {

TPerfilABRASFv2 PerfilSigep200() {
  TPerfilABRASFv2 p;
  p.Identificador = "";  // no Id attributes on the batch and the cancellation
  p.ConsultaNFSe = false;
  p.CancPreencherMotivo = true;
  p.CancPreencherCodVerificacao = true;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin, &TFiscalNFSeAutenticacao::RequerChaveAcesso};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, false}, {&S::ConsultarFaixaNfse, false},
                {&S::ConsultarServicoPrestado, false}, {&S::ConsultarServicoTomado, false},
                {&S::SubstituirNfse, false}};
  p.Assinar = kAssinarEmissoes;
  p.IncluirURI = false;
  // The credentials group and the platform's element names are no part of any published schema, and
  // the platform publishes none of its own: its messages are not validated.
  p.Validar = false;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoEmissao = fiscal::tcDatHor;
    a.FormatoCompetencia = fiscal::tcDatHor;
    a.FormatoItemListaServico = filsComFormatacaoSemZeroEsquerda;
    a.NrMinExigISS = 2;
    a.NrMaxExigISS = 2;
    for (int* opcional : {&o.NrOcorrTipoLogradouro, &o.NrOcorrLogradouro, &o.NrOcorrDDD, &o.NrOcorrTipoTelefone,
                          &o.NrOcorrInscEstTomador_1})
      *opcional = 0;
    for (int* nunca : {&o.NrOcorrCompetencia, &o.NrOcorrEndereco, &o.NrOcorrSerieRPS, &o.NrOcorrValorIss,
                       &o.NrOcorrIssRetido, &o.NrOcorrRespRetencao, &o.NrOcorrCodigoPaisServico,
                       &o.NrOcorrCodigoPaisTomador, &o.NrOcorrMunIncid, &o.NrOcorrRegimeEspecialTributacao,
                       &o.NrOcorrOptanteSimplesNacional, &o.NrOcorrIncentCultural})
      *nunca = -1;
  };
  p.Escritor = &TPerfilABRASFv2::CriarEscritor<TNFSeW_Sigep200>;

  // User and password are required; the private key may be empty.
  p.Exige = {kExigeUsuario, kExigeSenha};
  const std::string credenciais =
      "<credenciais><usuario>{USER}</usuario><senha>{PASS}</senha><chavePrivada>{CHAVEACESSO}</chavePrivada>"
      "</credenciais>";
  p.Edicoes = {
      {{tmRecepcionarSincrono}, TTipoEdicao::InserirNaRaiz, "EnviarLoteRpsSincronoEnvio", credenciais},
      {{tmGerar}, TTipoEdicao::InserirNaRaiz, "GerarNfseEnvio", credenciais},
      {{tmConsultarLote}, TTipoEdicao::InserirNaRaiz, "ConsultarLoteRpsEnvio", credenciais},
      {{tmConsultarNFSePorRps}, TTipoEdicao::InserirNaRaiz, "ConsultarNfseRpsEnvio", credenciais},
      {{tmCancelarNFSe}, TTipoEdicao::InserirNaRaiz, "CancelarNfseEnvio", credenciais},
      // The query by RPS goes without the series; the cancellation names its reason
      // "DescricaoCancelamento" and leaves the municipality out.
      {{tmConsultarNFSePorRps}, TTipoEdicao::Cortar, "<Serie>", "<Tipo>"},
      {{tmCancelarNFSe}, TTipoEdicao::Substituir, "MotivoCancelamento", "DescricaoCancelamento"},
      {{tmCancelarNFSe}, TTipoEdicao::Cortar, "<CodigoMunicipio>", "<CodigoVerificacao>"},
  };
  p.EditarAntesDeValidar = true;

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "";  // the data element is the operation row's inner element
  L.PrefixoNameSpace = "ws";
  L.NameSpace = "";  // the environment's configured service namespace
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.BaseAcao = TBaseAcao::Nenhuma;  // empty SOAP action
  L.Operacoes = {
      {tmRecepcionarSincrono, "ws:enviarLoteRpsSincrono/EnviarLoteRpsSincronoEnvio", "",
       {"EnviarLoteRpsSincronoResposta", "EnviarLoteRpsSincronoResposta"}},
      {tmGerar, "ws:gerarNfse/GerarNfseEnvio", "", {"GerarNfseRetorno", "GerarNfseResposta"}},
      {tmConsultarLote, "ws:consultarLoteRps/ConsultarLoteRpsEnvio", "",
       {"ConsultarLoteRpsResposta", "EnviarLoteRpsSincronoResposta"}},
      {tmConsultarNFSePorRps, "ws:consultarNfseRps/ConsultarNfseRpsEnvio", "",
       {"ConsultarNfseRpsResposta", "ConsultarNfseRpsResposta"}},
      {tmCancelarNFSe, "ws:cancelarNfse/CancelarNfseEnvio", "", {"CancelarNfseResposta", "CancelarNfseResposta"}},
  };
  L.Limpeza = {"BUXWL8", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Sigep200, TFiscalNFSeProviderABRASFv2, PerfilSigep200)
