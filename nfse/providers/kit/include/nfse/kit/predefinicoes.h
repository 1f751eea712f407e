#pragma once
// What many ABRASF adapters declare alike, named once: the profile of a platform that follows the
// published ABRASF schema of a version, the usual sets of signed messages, the usual writer
// occurrences, and operation tables made from rows and a model. A platform file starts from these
// and states only where it differs.
#include <string>
#include <utility>
#include <vector>

#include "nfse/kit/ligacao.h"
#include "nfse/kit/perfil.h"

namespace nfse {

// ---- the published ABRASF schema of a version ----

// The published schema file of an ABRASF version 2 ("2.01" -> "nfse_v2_01.xsd", "2.03" ->
// "nfse_v2-03.xsd"); raises for a version ABRASF published no schema for.
std::string XsdPublicado(const std::string& versao);

// A profile on the published schema of `versao`: that schema, the version in the data and in the
// attribute, and the header as `cabecalho` says (rebuilt for those versions unless told otherwise);
// from 2.04 on the batch names its provider and a range query of one number names it as both ends.
TPerfilABRASFv2 PerfilPublicado(const std::string& versao, TFormaCabecalho cabecalho = TFormaCabecalho::Recalculado);

// The published profile served as ABRASF publishes it: the standard binding with the standard
// clean-up, the rate written with two decimals.
TPerfilABRASFv2 PerfilServicoPublicado(const std::string& versao);

// The schemas of the six ABRASF version 1 services by their published file names, for a platform that
// names each operation's schema (TPerfil::XsdOperacoes).
std::vector<std::pair<std::string TConfigSchemas::*, std::string>> XsdServicosABRASFv1();

// A platform serving only the asynchronous batch, its query, the query by RPS and the cancellation (no
// synchronous batch, unit emission, NFS-e, range or service queries, no substitution).
void SoLoteAssincrono(TPerfilABRASFv2& p);

// The root element of the ABRASF version 2 request a method sends ("GerarNfseEnvio" for tmGerar), for a
// platform that edits its messages by their root; nullptr for a method without one.
const char* RaizEnvioABRASFv2(TMetodo metodo);

// ---- the messages signed ----

using TMensagensAssinadas = std::vector<bool TConfigAssinar::*>;
inline const TMensagensAssinadas kAssinarLote = {&TConfigAssinar::LoteRps};
inline const TMensagensAssinadas kAssinarRpsELote = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps};
inline const TMensagensAssinadas kAssinarLoteECancelamento = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe};
// Each RPS, the batch and the cancellation ...
inline const TMensagensAssinadas kAssinarRpsLoteCancelamento = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps,
                                                                &TConfigAssinar::CancelarNFSe};
// ... and the RPS of a unit emission ...
inline const TMensagensAssinadas kAssinarEmissoes = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps,
                                                     &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe};
// ... and the RPS of a substitution ...
inline const TMensagensAssinadas kAssinarEmissoesESubstituicao = {
    &TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe,
    &TConfigAssinar::RpsSubstituirNFSe};
// ... and the substitution itself.
inline const TMensagensAssinadas kAssinarEmissoesSubstituicaoCompleta = {
    &TConfigAssinar::Rps,          &TConfigAssinar::LoteRps,           &TConfigAssinar::CancelarNFSe,
    &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe, &TConfigAssinar::SubstituirNFSe};
// The emissions and the substitution signed whole, its RPS not on its own.
inline const TMensagensAssinadas kAssinarEmissoesESubstituicaoNFSe = {
    &TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe,
    &TConfigAssinar::SubstituirNFSe};

// ---- the writer's occurrences ----

// The federal withholdings (PIS, COFINS, INSS, IR, CSLL) and the ISS value written always, zero too.
void RetencoesSempre(TOcorrenciasABRASFv2& o);
// The taker's group named TomadorServico, without the taker's country.
void TomadorServico(TOcorrenciasABRASFv2& o);
// The writings of the published 2.04 profile most 2.04 platforms keep: the rate with two decimals,
// complementary information only when filled, the taker (TomadorServico) always with its Cep and
// never with its country.
void Escrita204(TOcorrenciasABRASFv2& o, TAjusteEscrita& a);
// A provider in the Simples Nacional always writes its rate (an EscritaPorNota of either version).
template <class TOcorrencias>
void AliquotaDoSimples(TOcorrencias& o, const TNFSe& n) {
  if (n.OptanteSimplesNacional == snSim) o.NrOcorrAliquota = 1;
}
// The short declaration some platforms take: issue and competence dates with the time, the service by
// its municipal tax code alone (no CNAE, ISS value, conditional discount or withholding responsible), no
// competence, exigibility, Simples Nacional option or cultural incentive, and no Id on the declaration.
void DeclaracaoResumida(TOcorrenciasABRASFv2& o, TAjusteEscrita& a);
// The rate with two decimals, nothing else (an Escrita of its own).
void EscritaAliquotaDuasCasas(TOcorrenciasABRASFv2&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&);

// ---- bindings ----

// The standard ABRASF binding (LigacaoABRASF()) with the platform's reply clean-up.
TLigacao LigacaoABRASF(const TLimpeza& limpeza);

// The message alone in "xml" inside the "ws:" operation element, the body as `corpo`, in the service
// namespace only the municipality gives (the environment's configured one).
void DadosXmlWsDoMunicipio(TPerfilABRASFv2& p, TFormaCorpo corpo = TFormaCorpo::DadosEscapados);

// ---- operation tables ----

// The six operations of the ABRASF version 1 web service (method, name, reply root): the batch, its
// query and its situation, the queries by RPS and of NFS-e, the cancellation.
std::vector<TOperacaoABRASF> OperacoesABRASFv1();
// Rows as a platform has them: each row of `trocas` in place of the row of its method (appended where
// `linhas` has none), the methods of `sem` left out, the order of `linhas` kept.
std::vector<TOperacaoABRASF> LinhasAjustadas(std::vector<TOperacaoABRASF> linhas,
                                             const std::vector<TOperacaoABRASF>& trocas,
                                             const std::vector<TMetodo>& sem = {});

// An operation row made from a model: in its element, action and response tags "{NOME}" stands for the
// row's name ("{nome}" for it with its first letter in lower case) and "{RAIZ}" for its second text
// (the reply root, or what the platform puts there); "{ENVIO}" is the request's root named after that
// reply root ("EnviarLoteRpsResposta" -> "EnviarLoteRpsEnvio"), as ABRASF names them.
struct TModeloOperacao {
  std::string Elemento;
  std::string Acao;
  TListaTextos Respostas;
};
// Models several platforms share: "ws:" operation elements named as the action, the reply in
// "<Op>Result"; "def:" operation elements without action, the reply in "<Op>Return".
inline const TModeloOperacao kModeloResultWs{"ws:{NOME}", "{NOME}", {"{NOME}Result", "{RAIZ}"}};
inline const TModeloOperacao kModeloReturnDef{"def:{NOME}", "", {"{NOME}Return", "{RAIZ}"}};
std::vector<TOperacaoWs> OperacoesDoModelo(const std::vector<TOperacaoABRASF>& linhas, const TModeloOperacao& modelo);

}  // namespace nfse
