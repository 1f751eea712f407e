#pragma once
// The profile of a platform adapter: what its AjustarPadroes sets beyond its layout base, as data.
// Every field left at its initial value keeps the layout's default; the provider built from a profile
// (TProvedorDeclarado, nfse/kit/declaracao.h) applies the set ones, in the order of this record,
// after the layout's defaults (which end with the municipality's endpoints and Params). A platform
// whose settings cannot be said here gives them in Padroes, the last step.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nfse/abrasf1/provedor.h"
#include "nfse/abrasf2/provedor.h"
#include "nfse/kit/edicao.h"
#include "nfse/kit/ligacao.h"
#include "nfse/provedor_proprio.h"

namespace nfse {

template <class Base>
class TProvedorDeclarado;
struct TContextoLigacao;

// What a layout base gives its adapters: its writer's occurrence record and its writer and reader.
struct TSemOcorrencias {};
template <class Base>
struct TLayoutDeclarado;
template <>
struct TLayoutDeclarado<TFiscalNFSeProviderABRASFv1> {
  using TOcorrencias = TOcorrenciasABRASFv1;
};
template <>
struct TLayoutDeclarado<TFiscalNFSeProviderABRASFv2> {
  using TOcorrencias = TOcorrenciasABRASFv2;
};
// Own layouts have no occurrence record: their writers and readers come from the profile.
template <>
struct TLayoutDeclarado<TFiscalNFSeProviderProprio> {
  using TOcorrencias = TSemOcorrencias;
};

// How the header text (ConfigMsgDados.DadosCabecalho) is made: the layout's, rebuilt by
// MontarCabecalho after the profile's versions and namespace, or the platform's prefixed form
// "<p:cabecalho versao=\"VersaoAtrib\"><p:versaoDados>VersaoDados</p:versaoDados></p:cabecalho>".
enum class TFormaCabecalho { Herdado, Recalculado, Prefixado };

template <class Base>
struct TPerfil {
  using TProvedor = TProvedorDeclarado<Base>;
  using TOcorrencias = typename TLayoutDeclarado<Base>::TOcorrencias;

  // ---- ConfigGeral ----
  std::optional<bool> UseCertificateHTTP;
  std::optional<bool> UseAuthorizationHeader;
  std::optional<TmodoEnvio> ModoEnvio;
  std::optional<int> NumMaxRpsGerar;
  std::optional<int> NumMaxRpsEnviar;
  std::optional<bool> ConsultaNFSe;
  std::optional<bool> ConsultaPorFaixaPreencherNumNfseFinal;
  std::optional<bool> CancPreencherMotivo;
  std::optional<bool> CancPreencherSerieNfse;
  std::optional<bool> CancPreencherCodVerificacao;
  std::optional<bool> DetalharServico;
  std::optional<std::string> Identificador;
  std::optional<std::string> QuebradeLinha;
  // Credentials the platform asks for (set true) and services switched on or off.
  std::vector<bool TFiscalNFSeAutenticacao::*> Requer;
  std::vector<std::pair<bool TFiscalNFSeServicosDispobilizados::*, bool>> Servicos;

  // ---- ConfigAssinar ----
  // The messages signed (set true). With AssinarSoComConfigProvedor the flags are set only when the
  // configuration leaves the signing to the adapter (Assinaturas = taConfigProvedor).
  std::vector<bool TConfigAssinar::*> Assinar;
  bool AssinarSoComConfigProvedor = false;
  std::optional<bool> IncluirURI;

  // ---- ConfigWebServices ----
  std::optional<std::string> VersaoDados;
  std::optional<std::string> VersaoAtrib;
  std::optional<std::string> AtribVerLote;

  // ---- ConfigMsgDados ----
  // The namespace of every message (AtribuirNameSpace), when the platform has its own.
  std::optional<std::string> NameSpaceDocumento;
  // The environment's configured XMLNameSpace (ProXMLNameSpace / HomXMLNameSpace), when given, is the
  // namespace of every message (platforms whose document namespace names the host serving the town).
  bool NameSpaceDocumentoConfigurado = false;
  TFormaCabecalho Cabecalho = TFormaCabecalho::Herdado;
  std::string PrefixoCabecalho;  // of the prefixed header
  std::optional<bool> GerarPrestadorLoteRps;
  std::optional<bool> GerarNSLoteRps;
  std::optional<bool> UsarNumLoteConsLote;
  // The value of the batch's Id attribute is this text followed by the batch number ("Lote_" by default).
  std::optional<std::string> PrefixoIdLote;
  // How each signed RPS goes into the batch (AjustarTagRps): unset, the layout's way; empty, as its
  // writer wrote it; a name, its element of that name made a plain element of that name (attributes,
  // prefix and namespace declarations dropped: ReembrulharElemento, nfse/kit/esqueleto.h).
  std::optional<std::string> ElementoRps;

  // ---- ConfigSchemas ----
  std::optional<std::string> Xsd;  // one name for every operation, validation on (AtribuirXsd)
  std::vector<std::pair<std::string TConfigSchemas::*, std::string>> XsdOperacoes;
  std::optional<bool> Validar;
  // Operations whose message the schema cannot take (the platform signs messages its published schema
  // has no signature for): their messages are not validated, the others still are.
  std::vector<TMetodo> SemValidacao;
  // The target namespace of the schema named, where the municipality may write the documents in a
  // namespace of its own (NameSpaceDocumentoConfigurado) or the platform puts each message in one of
  // its own: the message is checked as if written in it.
  std::optional<std::string> NameSpaceSchema;
  // The service namespace comes only from the municipality's parameters (the binding has none): a
  // request that needs it is refused before sending when they give none.
  bool NameSpaceDoMunicipio = false;

  // ---- reply date formats (the ABRASF layouts' readers of replies) ----
  std::optional<fiscal::TFiscalTipoCampo> FormatoDataRecebimento;
  std::optional<fiscal::TFiscalTipoCampo> FormatoDataEmissao;
  std::optional<fiscal::TFiscalTipoCampo> FormatoDataHora;

  // ---- codes, writer, reader ----
  void (*Codigos)(TTabelasCodigos&) = nullptr;
  // The writer's occurrences and format changes (the municipality's Params are read by now).
  void (*Escrita)(TOcorrencias&, TAjusteEscrita&, const TFiscalNFSeConfigParams&) = nullptr;
  // Occurrences that depend on the invoice, set on each writer before it writes.
  void (*EscritaPorNota)(TOcorrencias&, const TNFSe&) = nullptr;
  // The platform's own writer and reader classes (the layout's when null).
  std::unique_ptr<TNFSeWClass> (*Escritor)(TProvedor&, TNFSe&) = nullptr;
  std::unique_ptr<TNFSeRClass> (*Leitor)(TProvedor&, TNFSe&) = nullptr;

  // ---- web service ----
  TLigacao Ligacao;
  // What a platform changes in the context of each call (the service namespace made from the
  // operation's address or the municipality's Params), given the operation's address and the Params.
  void (*AjustarContexto)(TContextoLigacao&, const std::string& url, const TFiscalNFSeConfigParams&) = nullptr;
  // The platform's own client class (the binding's client on its transport when null).
  std::unique_ptr<TFiscalNFSeWebservice> (*Cliente)(TProvedor&, TMetodo) = nullptr;

  // ---- between signing and sending (edicao.h) ----
  // The credentials the platform requires, checked for every operation in this order: the first one
  // empty adds its error, and the message is neither edited nor validated nor sent.
  std::vector<TCredencialExigida> Exige;
  // The edits of the signed message, by operation, in order. The schema validation sees the message as
  // built and signed, or the edited one with EditarAntesDeValidar.
  std::vector<TEdicaoMensagem> Edicoes;
  bool EditarAntesDeValidar = false;

  // ---- operations ----
  // The platform takes no substitution (own layouts): asked for one, the provider stops at once with
  // "Serviço não implementado para este provedor.", before the cancellation it would embed is built,
  // nothing sent. Left false, the layout's substitution runs as it does for any platform.
  bool SemSubstituicao = false;
  // The platform's emission reply confirms the RPS received by its situation alone, with neither an
  // NFS-e number nor a protocol: its reader decides (the common rule wants one of them).
  bool EmissaoPelaSituacao = false;
  // The cancellation's reply names no note (it confirms the one asked for by its own words alone): the
  // framework then takes it without a number named (CancelamentoNomeiaNota).
  bool CancelamentoSemNota = false;

  // Whatever else the platform's defaults set, run last.
  void (*Padroes)(TProvedor&) = nullptr;

  // Factories for the fields above: Escritor = &TPerfil::template CriarEscritor<TNFSeW_X>, ...
  template <class W>
  static std::unique_ptr<TNFSeWClass> CriarEscritor(TProvedor& p, TNFSe& n) {
    return std::make_unique<W>(p, n);
  }
  template <class R>
  static std::unique_ptr<TNFSeRClass> CriarLeitor(TProvedor& p, TNFSe& n) {
    return std::make_unique<R>(p, n);
  }
  template <class C>
  static std::unique_ptr<TFiscalNFSeWebservice> CriarCliente(TProvedor& p, TMetodo m) {
    return p.template NovoCliente<C>(m);
  }
};

using TPerfilABRASFv1 = TPerfil<TFiscalNFSeProviderABRASFv1>;
using TPerfilABRASFv2 = TPerfil<TFiscalNFSeProviderABRASFv2>;
using TPerfilProprio = TPerfil<TFiscalNFSeProviderProprio>;

}  // namespace nfse
