#pragma once
// Declaring a platform adapter. A platform that differs from its layout only in settings is a profile
// (TPerfil, with its binding TLigacao) and one line:
//
//     NFSE_ADAPTADOR(SH3200, TFiscalNFSeProviderABRASFv2, PerfilSH3200)
//
// which declares the class TFiscalNFSeProviderSH3200 (a TProvedorDeclarado built from the profile that
// the function PerfilSH3200 returns) and registers it with the provider manager under "SH3200", the
// short name of the manager's table. Where a platform really behaves differently (its own reply
// reader, an edit of the signed message, a code table) it declares the class without registering it,
// derives a class with that code, and registers the derived class:
//
//     NFSE_DECLARAR_ADAPTADOR(Centi202, TFiscalNFSeProviderABRASFv2, PerfilCenti202)
//     class TProvedorCenti202 : public nfse::TFiscalNFSeProviderCenti202 { ... };
//     NFSE_REGISTRAR_PROVEDOR(Centi202, TProvedorCenti202)
//
// The macros are written at file scope; the profile function is visible there (usually in an
// unnamed namespace inside nfse). See nfse/providers/README.md.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "fiscal/exception.h"
#include "fiscal/http.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/kit/ligacao.h"
#include "nfse/kit/perfil.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/gerenciador_provedor.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/transportes.h"
#include "pk/ascii.h"

namespace nfse {

// What the client of a binding takes from its provider when it is made (one client per call).
struct TContextoLigacao {
  std::string NameSpace;        // the service namespace: the environment's configured one, else the binding's
  std::string AcaoConfigurada;  // the environment's configured SOAP action
  bool Homologacao = false;     // environment code 2
  std::string TagResposta;      // the Params value of the binding's ChaveTagResposta
  // The route of this call (TProvedorDeclarado::RotaOperacao; unset: the operation's) and the values
  // of its path template.
  std::optional<TRota> Rota;
  TValoresRota ValoresRota;
  // The token (or session) kept for the issuer and municipality, and the issuer's access key.
  std::string Token;
  std::string ChaveAcesso;
  // The issuer as configured (CNPJ, municipal registration, credentials) and the municipality's IBGE
  // code: what a platform's client puts into its requests beyond the message.
  TEmitenteConfNFSe Emitente;
  int CodigoMunicipio = 0;
  // The platform's own placeholders of the body model and their values ("{PREFEITURA}"; escaped when
  // put in), and the further secrets they carry (masked in every saved file), both from its profile's
  // AjustarContexto.
  std::vector<std::pair<std::string, std::string>> ValoresCorpo;
  TListaTextos Segredos;
};

// The client of a binding on transport T: every operation the binding lists builds its body in the
// binding's form and runs the request cycle with the binding's action, response tags, namespace
// declarations and SOAP header; the others keep the base's "Serviço não implementado para este
// provedor.". A platform's own client derives from it and overrides one of the protected steps.
template <class Transporte>
class TWebserviceDeclarado : public Transporte {
 public:
  TWebserviceDeclarado(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url, std::string method,
                       std::string mimeType, TWebserviceOpcoes opcoes, const TLigacao& ligacao,
                       TContextoLigacao contexto)
      : Transporte(owner, metodo, std::move(url), std::move(method), std::move(mimeType), std::move(opcoes)),
        FLigacao(ligacao),
        FContexto(std::move(contexto)) {
    // The token is a secret like the password: masked in every saved file.
    if (!FContexto.Token.empty()) this->AcrescentarSegredos({FContexto.Token});
    if (!FContexto.Segredos.empty()) this->AcrescentarSegredos(FContexto.Segredos);
    if (FLigacao.DigestoSenha != TDigestoSenha::Nenhum && !this->FPOpcoes.WSSenha.empty())
      this->AcrescentarSegredos({DigestoSenha(FLigacao.DigestoSenha, this->FPOpcoes.WSSenha)});
    this->FUseOuterXml = !FLigacao.ConteudoDaResposta;
  }

#define PK_NFSE_OPERACAO_DECLARADA(Nome, metodo)                                           \
  std::string Nome(const std::string& ACabecalho, const std::string& AMSG) override {     \
    if (!FLigacao.Operacao(metodo)) return Transporte::Nome(ACabecalho, AMSG);            \
    return Executar(*FLigacao.Operacao(metodo), ACabecalho, AMSG);                        \
  }
  PK_NFSE_OPERACAO_DECLARADA(Recepcionar, tmRecepcionar)
  PK_NFSE_OPERACAO_DECLARADA(ConsultarLote, tmConsultarLote)
  PK_NFSE_OPERACAO_DECLARADA(ConsultarSituacao, tmConsultarSituacao)
  PK_NFSE_OPERACAO_DECLARADA(ConsultarNFSePorRps, tmConsultarNFSePorRps)
  PK_NFSE_OPERACAO_DECLARADA(ConsultarNFSe, tmConsultarNFSe)
  PK_NFSE_OPERACAO_DECLARADA(ConsultarNFSePorChave, tmConsultarNFSePorChave)
  PK_NFSE_OPERACAO_DECLARADA(ConsultarNFSePorFaixa, tmConsultarNFSePorFaixa)
  PK_NFSE_OPERACAO_DECLARADA(ConsultarNFSeServicoPrestado, tmConsultarNFSeServicoPrestado)
  PK_NFSE_OPERACAO_DECLARADA(ConsultarNFSeServicoTomado, tmConsultarNFSeServicoTomado)
  PK_NFSE_OPERACAO_DECLARADA(ConsultarLinkNFSe, tmConsultarLinkNFSe)
  PK_NFSE_OPERACAO_DECLARADA(Cancelar, tmCancelarNFSe)
  PK_NFSE_OPERACAO_DECLARADA(GerarNFSe, tmGerar)
  PK_NFSE_OPERACAO_DECLARADA(RecepcionarSincrono, tmRecepcionarSincrono)
  PK_NFSE_OPERACAO_DECLARADA(SubstituirNFSe, tmSubstituirNFSe)
  PK_NFSE_OPERACAO_DECLARADA(GerarToken, tmGerarToken)
  PK_NFSE_OPERACAO_DECLARADA(AbrirSessao, tmAbrirSessao)
  PK_NFSE_OPERACAO_DECLARADA(FecharSessao, tmFecharSessao)
  PK_NFSE_OPERACAO_DECLARADA(TesteEnvio, tmTeste)
  PK_NFSE_OPERACAO_DECLARADA(EnviarEvento, tmEnviarEvento)
  PK_NFSE_OPERACAO_DECLARADA(ConsultarEvento, tmConsultarEvento)
  PK_NFSE_OPERACAO_DECLARADA(ConsultarDFe, tmConsultarDFe)
  PK_NFSE_OPERACAO_DECLARADA(ConsultarParam, tmConsultarParam)
  PK_NFSE_OPERACAO_DECLARADA(ConsultarSeqRps, tmConsultarSeqRps)
#undef PK_NFSE_OPERACAO_DECLARADA

  const TLigacao& Ligacao() const { return FLigacao; }
  const TContextoLigacao& Contexto() const { return FContexto; }

 protected:
  // The token request's reply carries the new token: a secret before any file of the reply is saved.
  void GravarRetornoSoap(const std::string& ARetorno) override {
    MascararTokenResposta(ARetorno);
    Transporte::GravarRetornoSoap(ARetorno);
  }
  void GravarRetorno(const std::string& ARetorno) override {
    MascararTokenResposta(ARetorno);
    Transporte::GravarRetorno(ARetorno);
  }

  // A SOAP fault leaves the base step as the fault element: the platform's later steps (entity
  // decoding above all) are made for its documents and would spoil the fault's text, which the request
  // core reports. The plain transports keep the whole envelope, whose fault is taken out here too.
  std::string TratarXmlRetornado(const std::string& aXML) override {
    bool falha = false;
    std::string texto = AplicarLimpeza(FLigacao.Limpeza, aXML, [this, &falha](const std::string& t) {
      std::string base = Transporte::TratarXmlRetornado(t);
      if (NomeLocalRaiz(base) == "Envelope") {
        std::string corpo = this->TFiscalNFSeWebservice::ExtrairCorpoSoap(base);
        if (NomeLocalRaiz(corpo) == "Fault") base = std::move(corpo);
      }
      falha = NomeLocalRaiz(base) == "Fault";
      return base;
    }, &falha);
    return texto;
  }

  // One operation: its route, the kept message, the body, then Requisitar (or RequisitarComCabecalho).
  virtual std::string Executar(const TOperacaoWs& op, const std::string& ACabecalho, const std::string& AMSG) {
    FOperacao = &op;
    TRota rota = FContexto.Rota ? *FContexto.Rota : op.Rota;
    TValoresRota valores = FContexto.ValoresRota;
    if (FLigacao.LocalToken == TLocalToken::Caminho) valores.emplace_back("token", ValorToken(op));
    if (FLigacao.LocalToken == TLocalToken::Consulta)
      rota.Consulta += (rota.Consulta.empty() ? "" : "&") + FLigacao.NomeToken + "=" + fiscal::EncodeUrlSegment(ValorToken(op));
    AplicarRota(*this, rota, valores);
    this->FPMsgOrig = AMSG;
    const std::string corpo = Corpo(op, ACabecalho, AMSG);
    const std::string cabecalhoSoap = CabecalhoSoap(ACabecalho);
    if (cabecalhoSoap.empty())
      return this->Requisitar(AcaoSoap(op), corpo, TagsResposta(op), NameSpacesEnvelope(op));
    return this->RequisitarComCabecalho(AcaoSoap(op), corpo, cabecalhoSoap, TagsResposta(op), NameSpacesEnvelope(op));
  }
  // The service namespace of an operation: its own, else the configured or the binding's.
  const std::string& NameSpaceOperacao(const TOperacaoWs& op) const {
    return op.NameSpace.empty() ? FContexto.NameSpace : op.NameSpace;
  }
  virtual std::string Corpo(const TOperacaoWs& op, const std::string& ACabecalho, const std::string& AMSG) {
    TValoresCorpo v;
    v.InscricaoMunicipal = FContexto.Emitente.InscMun;
    v.Cnpj = FContexto.Emitente.CNPJ;
    v.ChaveAcesso = FContexto.ChaveAcesso;
    v.FraseSecreta = FContexto.Emitente.WSFraseSecr;
    v.Outros = FContexto.ValoresCorpo;
    return MontarCorpo(FLigacao, op, NameSpaceOperacao(op), ACabecalho, AMSG, this->FPOpcoes.WSUser,
                       this->FPOpcoes.WSSenha, v);
  }
  virtual std::string AcaoSoap(const TOperacaoWs& op) {
    std::string acao;
    switch (FLigacao.BaseAcao) {
      case TBaseAcao::Nenhuma: acao = op.Acao; break;
      case TBaseAcao::NameSpace: acao = NameSpaceOperacao(op) + FLigacao.SeparadorAcao + op.Acao; break;
      case TBaseAcao::AcaoConfigurada: acao = FContexto.AcaoConfigurada + FLigacao.SeparadorAcao + op.Acao; break;
      case TBaseAcao::AcaoConfiguradaOuNameSpace:
        acao = (FContexto.AcaoConfigurada.empty() ? NameSpaceOperacao(op) : FContexto.AcaoConfigurada) +
               FLigacao.SeparadorAcao + op.Acao;
        break;
    }
    if (FContexto.Homologacao) acao += FLigacao.SufixoHomologacao;
    return acao;
  }
  virtual TListaTextos TagsResposta(const TOperacaoWs& op) {
    TListaTextos tags = op.Respostas;
    if (!FLigacao.ChaveTagResposta.empty() && !tags.empty()) tags.front() = FContexto.TagResposta;
    return tags;
  }
  virtual TListaTextos NameSpacesEnvelope(const TOperacaoWs& op) {
    TListaTextos lista;
    const std::string& ns = NameSpaceOperacao(op);
    if (op.LocalDoNameSpace(FLigacao.LocalNameSpace) == TLocalNameSpace::NoEnvelope && !ns.empty()) {
      const std::string& p = FLigacao.PrefixoNameSpace;
      lista.push_back("xmlns" + (p.empty() ? std::string() : ":" + p) + "=\"" + fiscal::XmlEscape(ns) + "\"");
    }
    for (const std::string& d : op.DeclaracoesEnvelope) lista.push_back(ComNameSpace(d, ns));
    return lista;
  }
  virtual std::string CabecalhoSoap(const std::string& ACabecalho) {
    switch (FLigacao.CabecalhoSoap) {
      case TCabecalhoSoap::Nenhum: return {};
      case TCabecalhoSoap::Cabecalho: return ACabecalho;
      case TCabecalhoSoap::WSSecurity: return CabecalhoWSSecurity(this->FPOpcoes.WSUser, this->FPOpcoes.WSSenha);
      case TCabecalhoSoap::WSSecurityDigest:
        return CabecalhoWSSecurityDigest(this->FPOpcoes.WSUser, this->FPOpcoes.WSSenha);
      case TCabecalhoSoap::Modelo:
        return PreencherCabecalhoSoap(FLigacao.ModeloCabecalhoSoap,
                                      FLigacao.LocalToken == TLocalToken::CabecalhoSoap && FOperacao
                                          ? ValorToken(*FOperacao)
                                          : std::string(),
                                      this->FPOpcoes.WSUser, this->FPOpcoes.WSSenha, FContexto.ChaveAcesso,
                                      !FContexto.Homologacao);
    }
    return {};
  }
  // What travels as the token: the access key for the operation that asks for the token, else the
  // kept token.
  const std::string& ValorToken(const TOperacaoWs& op) const { return op.PedeToken ? FContexto.ChaveAcesso : FContexto.Token; }
  // The kept token where the binding puts it into the Authorization header, else the base's.
  std::optional<std::string> Autorizacao() override {
    // No token yet (no login ran): no token header, rather than an empty or a bare "Bearer " one.
    if (FLigacao.LocalToken == TLocalToken::Authorization && FOperacao && !ValorToken(*FOperacao).empty())
      return FLigacao.PrefixoToken + ValorToken(*FOperacao);
    return Transporte::Autorizacao();
  }

  const TLigacao& FLigacao;
  TContextoLigacao FContexto;
  const TOperacaoWs* FOperacao = nullptr;  // the operation being run

 private:
  void MascararTokenResposta(const std::string& resposta) {
    if (this->FPMetodo != tmGerarToken || FLigacao.ElementoTokenResposta.empty()) return;
    const std::string token = pk::trimBlanks(fiscal::ExtractElement(resposta, FLigacao.ElementoTokenResposta));
    if (!token.empty()) this->AcrescentarSegredos({token});
  }
};

// The provider of a declared adapter: its layout base with the profile applied after the layout's
// defaults, its writer, reader and client made as the profile says.
template <class Base>
class TProvedorDeclarado : public Base {
 public:
  using TPerfilDeclarado = TPerfil<Base>;
  using TOcorrencias = typename TPerfilDeclarado::TOcorrencias;

  TProvedorDeclarado(TFiscalNFSe* AOwner, const TPerfilDeclarado& perfil) : Base(AOwner), FPerfil(perfil) {}

  void AjustarPadroes() override {
    Base::AjustarPadroes();
    AplicarPerfil();
  }

  const TPerfilDeclarado& Perfil() const { return FPerfil; }

  // The emission reply of a platform that confirms it by its situation alone (no number, no protocol)
  // is judged by its reader; every other one by the common rule.
  void ConfirmarEmissao(TNFSeEmiteResponse& R) override {
    if (!FPerfil.EmissaoPelaSituacao) Base::ConfirmarEmissao(R);
  }

  bool CancelamentoNomeiaNota() const override { return !FPerfil.CancelamentoSemNota; }

  void SubstituiNFSe() override {
    if constexpr (std::is_base_of_v<TFiscalNFSeProviderProprio, Base>)
      if (FPerfil.SemSubstituicao) this->NaoImplementado();
    Base::SubstituiNFSe();
  }

  // A client of class C (a TWebserviceDeclarado) for the method: its URL or the missing-URL exception,
  // the binding's mime type and the binding with this call's context.
  template <class C>
  std::unique_ptr<TFiscalNFSeWebservice> NovoCliente(TMetodo metodo) {
    TContextoLigacao contexto = Contexto();
    if (const TOperacaoWs* op = FPerfil.Ligacao.Operacao(metodo)) contexto.Rota = RotaOperacao(*op);
    contexto.ValoresRota = ValoresRota(metodo);
    contexto.Token = TokenAtual();
    const auto& emitente = this->Configuracoes().Geral().Emitente;
    contexto.ChaveAcesso = emitente.WSChaveAcesso;
    if (FPerfil.AjustarContexto)
      FPerfil.AjustarContexto(contexto, this->ChecarUrlServico(metodo), this->FConfigGeral.Params);
    return this->template CriarWebservice<C>(metodo, MimeType(), "POST", FPerfil.Ligacao, std::move(contexto));
  }

  // The route of an operation for this call (a platform may change it, e.g. by the municipality's
  // Params) and the values of its path template.
  virtual TRota RotaOperacao(const TOperacaoWs& op) const { return op.Rota; }
  virtual TValoresRota ValoresRota(TMetodo) const { return {}; }

  TContextoLigacao Contexto() const {
    const auto& ws = this->FConfigWebServices;
    const bool homologacao = this->AmbienteCodigo() == 2;
    const TWebserviceInfo& info = homologacao ? ws.Homologacao : ws.Producao;
    TContextoLigacao c;
    const TLigacao& L = FPerfil.Ligacao;
    c.NameSpace = !info.NameSpace.empty()                               ? info.NameSpace
                  : homologacao && !L.NameSpaceHomologacao.empty() ? L.NameSpaceHomologacao
                                                                   : L.NameSpace;
    c.AcaoConfigurada = info.SoapAction;
    c.Homologacao = homologacao;
    const auto& geral = this->Configuracoes().Geral();
    c.Emitente = geral.Emitente;
    c.CodigoMunicipio = geral.CodigoMunicipio();
    if (!FPerfil.Ligacao.ChaveTagResposta.empty())
      c.TagResposta = this->FConfigGeral.Params.ValorParametro(FPerfil.Ligacao.ChaveTagResposta);
    return c;
  }

  std::string MimeType() const {
    if (!FPerfil.Ligacao.MimeType.empty()) return FPerfil.Ligacao.MimeType;
    switch (FPerfil.Ligacao.Transporte) {
      case TTransporte::Soap12: return "application/soap+xml";
      case TTransporte::Rest:
      case TTransporte::Rest2: return "application/json";
      default: return "text/xml";
    }
  }

  // The profile's required credentials, then its edits of the signed message around the layout's
  // validation (edicao.h).
  void ValidarMensagem(TNFSeWebserviceResponse& R, TMetodo metodo) override {
    // A service namespace the request needs and nothing gives: an undeclared prefix or an action the
    // service does not know would go out.
    if (FaltaNameSpace(metodo)) {
      const bool homologacao = this->AmbienteCodigo() == 2;
      const auto& g = this->FConfigGeral;
      this->AdicionarErro(R, Cod999,
                          std::string("O parâmetro ") + (homologacao ? "HomNameSpace" : "ProNameSpace") +
                              " (namespace do serviço) não foi informado para o município " + g.xMunicipio + " (" +
                              g.CodIBGE + "): configure-o nos parâmetros do município.");
      return;
    }
    const auto& emitente = this->Configuracoes().Geral().Emitente;
    if (const TCredencialExigida* falta = CredencialFaltante(FPerfil.Exige, emitente)) {
      this->AdicionarErro(R, falta->Codigo, falta->Descricao);
      return;
    }
    // A message the edits do not fit (another root) is an error: nothing is sent.
    auto editar = [&]() {
      try {
        R.ArquivoEnvio = AplicarEdicoes(FPerfil.Edicoes, metodo, R.ArquivoEnvio, emitente);
        return true;
      } catch (const fiscal::EFiscalDFeException& e) {
        this->AdicionarErro(R, Cod800, std::string(Desc800) + e.what());
        return false;
      }
    };
    if (FPerfil.EditarAntesDeValidar && !editar()) return;
    if (std::find(FPerfil.SemValidacao.begin(), FPerfil.SemValidacao.end(), metodo) == FPerfil.SemValidacao.end()) {
      // Document namespaces of the municipality's or the platform's own (one for every message, or
      // one per message): the schema sees the message in its namespace.
      std::vector<std::string> outros;
      if (FPerfil.NameSpaceSchema)
        for (const TDocElement* e : this->ConfigMsgDados().Elementos())
          if (!e->xmlns.empty() && e->xmlns != *FPerfil.NameSpaceSchema &&
              std::find(outros.begin(), outros.end(), e->xmlns) == outros.end())
            outros.push_back(e->xmlns);
      if (!outros.empty()) {
        const std::string enviada = R.ArquivoEnvio;
        for (const std::string& ns : outros)
          fiscal::ReplaceAll(R.ArquivoEnvio, "\"" + fiscal::XmlEscape(ns) + "\"",
                             "\"" + fiscal::XmlEscape(*FPerfil.NameSpaceSchema) + "\"");
        Base::ValidarMensagem(R, metodo);
        R.ArquivoEnvio = enviada;
      } else {
        Base::ValidarMensagem(R, metodo);
      }
    }
    if (!FPerfil.EditarAntesDeValidar) editar();
  }

  // Whether the operation's request needs a service namespace (declared on the envelope or in its
  // element, its element's prefix, or the start of its action) that only the municipality's
  // parameters give (NameSpaceDoMunicipio), and they give none.
  bool FaltaNameSpace(TMetodo metodo) const {
    const TLigacao& L = FPerfil.Ligacao;
    const TOperacaoWs* op = L.Operacao(metodo);
    // An emission goes through whichever emission operation the platform has.
    const bool emissao = metodo == tmRecepcionar || metodo == tmRecepcionarSincrono || metodo == tmGerar || metodo == tmTeste;
    for (TMetodo outro : {tmGerar, tmRecepcionar, tmRecepcionarSincrono})
      if (!op && emissao) op = L.Operacao(outro);
    if (!FPerfil.NameSpaceDoMunicipio || !op || !op->NameSpace.empty() || op->Elemento.empty()) return false;
    if (L.Transporte != TTransporte::Soap11 && L.Transporte != TTransporte::Soap12) return false;
    const TContextoLigacao c = Contexto();
    if (!c.NameSpace.empty()) return false;
    const TFormaCorpo forma = op->FormaCorpo(L.Corpo);
    const bool noCorpo = forma != TFormaCorpo::DadosPuros && forma != TFormaCorpo::Formulario;
    const TLocalNameSpace local = op->LocalDoNameSpace(L.LocalNameSpace);
    const bool declarado = noCorpo && (local == TLocalNameSpace::NoElemento || local == TLocalNameSpace::NoEnvelope);
    const bool prefixo = noCorpo && !L.PrefixoNameSpace.empty() && op->Elemento.rfind(L.PrefixoNameSpace + ":", 0) == 0;
    const bool acao = L.BaseAcao == TBaseAcao::NameSpace ||
                      (L.BaseAcao == TBaseAcao::AcaoConfiguradaOuNameSpace && c.AcaoConfigurada.empty());
    return declarado || prefixo || acao;
  }

  // ---- the token (or session) of the issuer and municipality ----
  // The kept token (empty when none).
  std::string TokenAtual() const {
    const auto it = FTokens.find(ChaveToken());
    return it == FTokens.end() ? std::string() : it->second;
  }
  // Keeps `token` for the issuer and municipality when R is a success (Sucesso, no error) and the
  // token is not empty; any other reply leaves the kept one as it was. True when kept.
  bool GuardarToken(const TNFSeWebserviceResponse& R, const std::string& token) {
    if (!R.Sucesso || R.Erros.Count() > 0 || pk::trimBlanks(token).empty()) return false;
    FTokens[ChaveToken()] = token;
    return true;
  }
  // Forgets the token of the issuer and municipality (a session closed).
  void LimparToken() { FTokens.erase(ChaveToken()); }

  std::string AjustarTagRps(const std::string& rps) override {
    if (!FPerfil.ElementoRps) return Base::AjustarTagRps(rps);
    return FPerfil.ElementoRps->empty() ? rps : ReembrulharElemento(rps, *FPerfil.ElementoRps);
  }

  std::string AtributoIdLote(const std::string& lote) override {
    if (!FPerfil.PrefixoIdLote || this->FConfigGeral.Identificador.empty()) return Base::AtributoIdLote(lote);
    return " " + this->FConfigGeral.Identificador + "=\"" + fiscal::XmlEscape(*FPerfil.PrefixoIdLote + lote) + "\"";
  }

 protected:
  std::unique_ptr<TNFSeWClass> InstanciarEscritor(TNFSe& nfse) override {
    std::unique_ptr<TNFSeWClass> w;
    if (FPerfil.Escritor)
      w = FPerfil.Escritor(*this, nfse);
    else if constexpr (!std::is_same_v<TOcorrencias, TSemOcorrencias>)
      w = Base::InstanciarEscritor(nfse);
    else
      throw fiscal::EFiscalDFeException("Escritor da plataforma não informado.");
    if constexpr (!std::is_same_v<TOcorrencias, TSemOcorrencias>) {
      if (FPerfil.EscritaPorNota) {
        w->Configurar();  // the layout's settings first, then those of this invoice
        if (auto* o = dynamic_cast<TOcorrencias*>(w.get())) FPerfil.EscritaPorNota(*o, nfse);
      }
    }
    return w;
  }

  std::unique_ptr<TNFSeRClass> InstanciarLeitor(TNFSe& nfse) override {
    if (FPerfil.Leitor) return FPerfil.Leitor(*this, nfse);
    if constexpr (!std::is_same_v<TOcorrencias, TSemOcorrencias>)
      return Base::InstanciarLeitor(nfse);
    else
      throw fiscal::EFiscalDFeException("Leitor da plataforma não informado.");
  }

  std::unique_ptr<TFiscalNFSeWebservice> InstanciarWebservice(TMetodo metodo) override {
    if (FPerfil.Cliente) return FPerfil.Cliente(*this, metodo);
    switch (FPerfil.Ligacao.Transporte) {
      case TTransporte::Soap11: return NovoCliente<TWebserviceDeclarado<TFiscalNFSeWebserviceSoap11>>(metodo);
      case TTransporte::Soap12: return NovoCliente<TWebserviceDeclarado<TFiscalNFSeWebserviceSoap12>>(metodo);
      case TTransporte::NoSoap: return NovoCliente<TWebserviceDeclarado<TFiscalNFSeWebserviceNoSoap>>(metodo);
      case TTransporte::Rest: return NovoCliente<TWebserviceDeclarado<TFiscalNFSeWebserviceRest>>(metodo);
      case TTransporte::Rest2: return NovoCliente<TWebserviceDeclarado<TFiscalNFSeWebserviceRest2>>(metodo);
      case TTransporte::Multi1: return NovoCliente<TWebserviceDeclarado<TFiscalNFSeWebserviceMulti1>>(metodo);
      case TTransporte::Multi2: return NovoCliente<TWebserviceDeclarado<TFiscalNFSeWebserviceMulti2>>(metodo);
    }
    return nullptr;
  }

  const TPerfilDeclarado& FPerfil;

 private:
  void AplicarPerfil();
  // The issuer (CNPJ and municipal registration), the municipality and the environment.
  std::string ChaveToken() const {
    const auto& g = this->Configuracoes().Geral();
    return g.Emitente.CNPJ + "|" + g.Emitente.InscMun + "|" + std::to_string(g.CodigoMunicipio()) + "|" +
           std::to_string(this->AmbienteCodigo());
  }
  std::map<std::string, std::string> FTokens;
};

template <class Base>
void TProvedorDeclarado<Base>::AplicarPerfil() {
  const TPerfilDeclarado& p = FPerfil;
  auto& g = this->FConfigGeral;
  auto definir = [](auto& campo, const auto& opcional) {
    if (opcional) campo = *opcional;
  };
  definir(g.UseCertificateHTTP, p.UseCertificateHTTP);
  definir(g.UseAuthorizationHeader, p.UseAuthorizationHeader);
  definir(g.ModoEnvio, p.ModoEnvio);
  definir(g.NumMaxRpsGerar, p.NumMaxRpsGerar);
  definir(g.NumMaxRpsEnviar, p.NumMaxRpsEnviar);
  definir(g.ConsultaNFSe, p.ConsultaNFSe);
  definir(g.ConsultaPorFaixaPreencherNumNfseFinal, p.ConsultaPorFaixaPreencherNumNfseFinal);
  definir(g.CancPreencherMotivo, p.CancPreencherMotivo);
  definir(g.CancPreencherSerieNfse, p.CancPreencherSerieNfse);
  definir(g.CancPreencherCodVerificacao, p.CancPreencherCodVerificacao);
  definir(g.DetalharServico, p.DetalharServico);
  definir(g.Identificador, p.Identificador);
  definir(g.QuebradeLinha, p.QuebradeLinha);
  for (auto requer : p.Requer) g.Autenticacao.*requer = true;
  for (const auto& [servico, oferecido] : p.Servicos) g.ServicosDisponibilizados.*servico = oferecido;

  auto& a = this->FConfigAssinar;
  if (!p.AssinarSoComConfigProvedor || a.Assinaturas == taConfigProvedor)
    for (auto assinar : p.Assinar) a.*assinar = true;
  definir(a.IncluirURI, p.IncluirURI);

  auto& ws = this->FConfigWebServices;
  definir(ws.VersaoDados, p.VersaoDados);
  definir(ws.VersaoAtrib, p.VersaoAtrib);
  definir(ws.AtribVerLote, p.AtribVerLote);

  auto& m = this->FConfigMsgDados;
  if (p.NameSpaceDocumento) this->AtribuirNameSpace(*p.NameSpaceDocumento);
  if (p.NameSpaceDocumentoConfigurado) {
    const auto& ambiente = this->AmbienteCodigo() == 2 ? this->FConfigWebServices.Homologacao : this->FConfigWebServices.Producao;
    if (!ambiente.XMLNameSpace.empty()) this->AtribuirNameSpace(ambiente.XMLNameSpace);
  }
  switch (p.Cabecalho) {
    case TFormaCabecalho::Herdado: break;
    case TFormaCabecalho::Recalculado: m.DadosCabecalho = this->MontarCabecalho(""); break;
    case TFormaCabecalho::Prefixado: {
      const std::string& c = p.PrefixoCabecalho;
      m.DadosCabecalho = "<" + c + ":cabecalho versao=\"" + fiscal::XmlEscape(ws.VersaoAtrib) + "\"><" + c +
                         ":versaoDados>" + fiscal::XmlEscape(ws.VersaoDados) + "</" + c + ":versaoDados></" + c +
                         ":cabecalho>";
      break;
    }
  }
  definir(m.GerarPrestadorLoteRps, p.GerarPrestadorLoteRps);
  definir(m.GerarNSLoteRps, p.GerarNSLoteRps);
  definir(m.UsarNumLoteConsLote, p.UsarNumLoteConsLote);

  auto& s = this->FConfigSchemas;
  if (p.Xsd) this->AtribuirXsd(*p.Xsd);
  for (const auto& [operacao, nome] : p.XsdOperacoes) s.*operacao = nome;
  definir(s.Validar, p.Validar);

  if constexpr (requires { this->FpFormatoDataEmissao; }) {
    definir(this->FpFormatoDataRecebimento, p.FormatoDataRecebimento);
    definir(this->FpFormatoDataEmissao, p.FormatoDataEmissao);
    definir(this->FpFormatoDataHora, p.FormatoDataHora);
  }
  if (p.Codigos) p.Codigos(this->Codigos);
  if constexpr (!std::is_same_v<TOcorrencias, TSemOcorrencias>)
    if (p.Escrita) p.Escrita(this->OcorrenciasEscrita, this->AjusteEscrita, g.Params);
  // An own-layout platform that lists the services it offers lists them all: one without a batch query
  // is not asked for its batch after the emission (the query would stop the emission it follows).
  // One that offers its batch's situation is asked for it first: where it states the batch refused, the
  // RPS is refused (its batch query may say no more than that it holds no note).
  if constexpr (std::is_base_of_v<TFiscalNFSeProviderProprio, Base>) {
    if (!p.Servicos.empty() && !g.ServicosDisponibilizados.ConsultarLote) g.ConsultaLote = false;
    if (!p.Servicos.empty() && g.ServicosDisponibilizados.ConsultarSituacao) g.ConsultaSitLote = true;
  }
  if (p.Padroes) p.Padroes(*this);
}

}  // namespace nfse

// Declares TFiscalNFSeProvider<Curto>, the provider of base `Base` built from the profile returned by
// the function `FuncaoPerfil` (made once, on first use).
#define NFSE_DECLARAR_ADAPTADOR(Curto, Base, FuncaoPerfil)                                        \
  namespace nfse {                                                                              \
  class TFiscalNFSeProvider##Curto : public ::nfse::TProvedorDeclarado<Base> {                  \
   public:                                                                                      \
    explicit TFiscalNFSeProvider##Curto(::nfse::TFiscalNFSe* AOwner)                            \
        : ::nfse::TProvedorDeclarado<Base>(AOwner, PerfilDeclarado()) {}                        \
    static const ::nfse::TPerfil<Base>& PerfilDeclarado() {                                     \
      static const ::nfse::TPerfil<Base> perfil = FuncaoPerfil();                               \
      return perfil;                                                                            \
    }                                                                                           \
  };                                                                                            \
  }

// Declares the class and registers it under its short name.
#define NFSE_ADAPTADOR(Curto, Base, FuncaoPerfil)  \
  NFSE_DECLARAR_ADAPTADOR(Curto, Base, FuncaoPerfil) \
  NFSE_REGISTRAR_PROVEDOR(Curto, ::nfse::TFiscalNFSeProvider##Curto)
