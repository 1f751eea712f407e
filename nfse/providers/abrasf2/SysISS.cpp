// SysISS: ABRASF 2.02 over a procedure-style SOAP 1.1 service in the namespace "ws". Each operation
// is "ws:ws.<PROCEDURE>" holding the input element "ws:<Procedure>in" with the escaped message (no
// version header); the action is "wsaction/AWS.<PROCEDURE>"; the reply comes in "<Procedure>out".
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilSysISS202() {
  TPerfilABRASFv2 p = PerfilPublicado("2.02", TFormaCabecalho::Herdado);
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.Assinar = kAssinarLote;
  p.AtribVerLote = "versao";
  p.Escrita = [](TOcorrenciasABRASFv2&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsSemFormatacaoSemZeroEsquerda;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "";  // the input element is the inner one of the operation's element path
  L.PrefixoNameSpace = "ws";
  L.NameSpace = "ws";
  L.BaseAcao = TBaseAcao::Nenhuma;
  // Entities decoded, trimmed, the declaration, blanks and line breaks removed.
  L.Limpeza = {"BDTXWL", {}};
  const struct {
    TMetodo metodo;
    const char* procedimento;  // as the action and the operation element name it
    const char* nome;          // as the input and output elements name it
    const char* resposta;
  } ops[] = {
      {tmRecepcionar, "ENVIARLOTERPS", "Enviarloterps", "EnviarLoteRpsResposta"},
      {tmRecepcionarSincrono, "ENVIARLOTERPSSINCRONO", "Enviarloterpssincrono", "EnviarLoteRpsSincronoResposta"},
      {tmGerar, "GERARNFSE", "Gerarnfse", "GerarNfseResposta"},
      {tmConsultarLote, "CONSULTARLOTERPS", "Consultarloterps", "ConsultarLoteRpsResposta"},
      {tmConsultarNFSePorFaixa, "CONSULTARNFSEFAIXA", "Consultarnfsefaixa", "ConsultarNfseFaixaResposta"},
      {tmConsultarNFSePorRps, "CONSULTARNFSERPS", "Consultarnfserps", "ConsultarNfseRpsResposta"},
      {tmConsultarNFSeServicoPrestado, "CONSULTARNFSESERVICOPRESTADO", "Consultarnfseservicoprestado",
       "ConsultarNfseServicoPrestadoResposta"},
      {tmConsultarNFSeServicoTomado, "CONSULTARNFSESERVICOTOMADO", "Consultarnfseservicotomado",
       "ConsultarNfseServicoTomadoResposta"},
      {tmCancelarNFSe, "CANCELARNFSE", "Cancelarnfse", "CancelarNfseResposta"},
      {tmSubstituirNFSe, "SUBSTITUIRNFSE", "Substituirnfse", "SubstituirNfseResposta"},
  };
  for (const auto& o : ops)
    L.Operacoes.push_back({o.metodo, std::string("ws:ws.") + o.procedimento + "/ws:" + o.nome + "in",
                           std::string("wsaction/AWS.") + o.procedimento, {std::string(o.nome) + "out", o.resposta}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(SysISS202, TFiscalNFSeProviderABRASFv2, PerfilSysISS202)
