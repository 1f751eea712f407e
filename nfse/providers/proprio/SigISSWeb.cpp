// SigISSWeb: a REST platform. A login ("rest/login", JSON) gives a bearer token; the emission posts one
// flat "notafiscal" document ("rest/nfes", declared ISO-8859-1); the cancellation is a GET whose
// number, series and reason travel in the path. Replies are flat XML with an "erros"/"erro" list; a
// reply without markup (the login's "Bearer ..." text, a bare message) becomes a message list.
//
// The token is kept in the provider's token slot (per issuer, municipality and environment), only
// after a login that returned one, and travels as the Authorization header as received.
#include <cctype>

#include "fiscal/json.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/codigos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/escritor_leitor.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"

namespace nfse {
namespace {

using namespace fiscal;

// ------------------------------------------------------------------------------ writer

class TNFSeW_SigISSWeb : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    FRaiz = AbrirDocumento("notafiscal", {}, ',');

    const TNFSe& n = *NFSe;
    const auto& t = n.Tomador;
    const auto& v = n.Servico.Valores;
    Texto("cnpj_cpf_prestador", 11, 14, 1, n.Prestador.IdentificacaoPrestador.CpfCnpj);
    const std::string& doc = t.IdentificacaoTomador.CpfCnpj;
    const bool exterior = doc.empty();
    Texto("exterior_dest", 1, 1, 1, exterior ? "1" : "0");
    if (!exterior) {
      EscreverCampos(*this, FRaiz, {{tcStr, "cnpj_cpf_destinatario", 11, 14, 1, doc},
                                    {tcStr, "pessoa_destinatario", 1, 1, 1, doc.size() < 14 ? "F" : "J"},
                                    {tcStr, "ie_destinatario", 1, 16, 1, t.IdentificacaoTomador.InscricaoEstadual},
                                    {tcStr, "im_destinatario", 1, 16, 1, t.IdentificacaoTomador.InscricaoMunicipal}}, "");
    }
    EscreverCampos(*this, FRaiz, {{tcStr, "razao_social_destinatario", 1, 60, 1, t.RazaoSocial},
                                  {tcStr, "endereco_destinatario", 1, 60, 1, t.Endereco.Endereco},
                                  {tcStr, "numero_ende_destinatario", 1, 10, 1, t.Endereco.Numero},
                                  {tcStr, "complemento_ende_destinatario", 1, 60, 1, t.Endereco.Complemento},
                                  {tcStr, "bairro_destinatario", 1, 60, 1, t.Endereco.Bairro},
                                  {tcStr, "cep_destinatario", 1, 8, 1, t.Endereco.CEP},
                                  {tcStr, "cidade_destinatario", 1, 60, 1, t.Endereco.xMunicipio},
                                  {tcStr, "uf_destinatario", 2, 2, 1, t.Endereco.UF},
                                  {tcStr, "pais_destinatario", 1, 60, 1, t.Endereco.xPais},
                                  {tcStr, "fone_destinatario", 1, 10, 0, t.Contato.Telefone},
                                  {tcStr, "email_destinatario", 1, 100, 1, t.Contato.Email}}, "");
    EscreverCampos(*this, FRaiz, {{tcDe2, "valor_nf", 1, 15, 1, v.ValorServicos},
                                  {tcDe2, "deducao", 1, 15, 1, v.ValorDeducoes},
                                  {tcDe2, "valor_servico", 1, 15, 1, v.ValorLiquidoNfse},
                                  {tcDatVcto, "data_emissao", 10, 10, 1, n.DataEmissao}}, "");
    EscreverCampos(*this, FRaiz, {{tcStr, "forma_de_pagamento", 1, 2, 1, ""},
                                  {tcStr, "descricao", 1, 100, 1, n.Servico.Discriminacao},
                                  {tcStr, "id_codigo_servico", 1, 5, 1, n.Servico.ItemListaServico},
                                  {tcStr, "cancelada", 1, 1, 1, "N"},
                                  {tcStr, "iss_retido", 1, 1, 1, IssRetido(v.IssRetido)}}, "");
    EscreverCampos(*this, FRaiz, {{tcDe2, "aliq_iss", 1, 15, 1, v.Aliquota}, {tcDe2, "valor_iss", 1, 15, 1, v.ValorIss},
                                  {tcDe2, "bc_pis", 1, 15, 1, v.BaseCalculo},
                                  {tcDe2, "aliq_pis", 1, 15, 1, v.AliquotaPis},
                                  {tcDe2, "valor_pis", 1, 15, 1, v.ValorPis},
                                  {tcDe2, "bc_cofins", 1, 15, 1, v.BaseCalculo},
                                  {tcDe2, "aliq_cofins", 1, 15, 1, v.AliquotaCofins},
                                  {tcDe2, "valor_cofins", 1, 15, 1, v.ValorCofins},
                                  {tcDe2, "bc_csll", 1, 15, 1, v.BaseCalculo},
                                  {tcDe2, "aliq_csll", 1, 15, 1, v.AliquotaCsll},
                                  {tcDe2, "valor_csll", 1, 15, 1, v.ValorCsll},
                                  {tcDe2, "bc_irrf", 1, 15, 1, v.BaseCalculo},
                                  {tcDe2, "aliq_irrf", 1, 15, 1, v.AliquotaIr},
                                  {tcDe2, "valor_irrf", 1, 15, 1, v.ValorIr},
                                  {tcDe2, "bc_inss", 1, 15, 1, v.BaseCalculo},
                                  {tcDe2, "aliq_inss", 1, 15, 1, v.AliquotaInss},
                                  {tcDe2, "valor_inss", 1, 15, 1, v.ValorInss}}, "");
    EscreverCampos(*this, FRaiz, {{tcStr, "sistema_gerador", 1, 60, 1, n.verAplic},
                                  {tcStr, "serie_rps", 1, 10, 1, n.IdentificacaoRps.Serie},
                                  {tcStr, "rps", 1, 10, 1, n.IdentificacaoRps.Numero}}, "");
    return true;
  }

 private:
  static const char* IssRetido(TnfseSituacaoTributaria s) {
    switch (s) {
      case stRetencao: return "S";
      case stRetidoForaMunicipio: return "F";
      case stDevidoForaMunicipioNaoRetido: return "D";
      default: return "N";
    }
  }
  void No(TFiscalTipoCampo tipo, const char* tag, int min, int max, int oc, const TFiscalValor& valor) {
    if (TFiscalXmlNode no = AdicionarNo(tipo, "", tag, min, max, oc, valor, "")) FRaiz.AppendChild(no);
  }
  void Texto(const char* tag, int min, int max, int oc, const std::string& valor) {
    No(tcStr, tag, min, max, oc, valor);
  }

  TFiscalXmlNode FRaiz;
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_SigISSWeb : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The kind comes from the document's elements (a returned invoice has its number), not from a
  // word anywhere in the text: an RPS whose description quotes "<numero_nf>" is still an RPS.
  bool LerXml() override {
    return LerPelaRaiz([](const TFiscalXmlNode& raiz) { return static_cast<bool>(raiz.FindAnyNs("numero_nf")); });
  }

  bool LerXmlNfse(const TFiscalXmlNode& r) override {
    TNFSe& n = *NFSe;
    auto& p = n.Prestador;
    p.IdentificacaoPrestador.CpfCnpj = Texto(r, "cnpj_cpf_prestador");
    p.IdentificacaoPrestador.Tipo = Texto(r, "pessoa_prestador") == "J" ? tpPJdoMunicipio : tpPF;
    LerPessoa(r, p, {.InscricaoMunicipal = "im_prestador", .InscricaoEstadual = "ie_prestador",
                     .RazaoSocial = "razao_social_prestador", .Telefone = "fone_prestador", .Email = "email_prestador",
                     .Endereco = {.Endereco = "endereco_prestador", .Numero = "numero_ende_prestador",
                                  .Bairro = "bairro_prestador", .xMunicipio = "cidade_prestador", .UF = "uf_prestador",
                                  .CEP = "cep_prestador"}});
    LerComum(r);
    n.Numero = Texto(r, "numero_nf");
    n.SeriePrestacao = Texto(r, "serie");

    auto& v = n.Servico.Valores;
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    n.ValoresNfse.ValorLiquidoNfse = v.ValorServicos;
    n.CodigoVerificacao = Texto(r, "codigo");
    LerItensDiscriminacao(n.Servico.Discriminacao);
    LerCampoLink();
    return true;
  }

  bool LerXmlRps(const TFiscalXmlNode& r) override {
    NFSe->Prestador.IdentificacaoPrestador.CpfCnpj = Texto(r, "cnpj_cpf_prestador");
    LerComum(r);
    return true;
  }

 private:
  // What both forms read: the taker, the date, the service, the values and the RPS.
  void LerComum(const TFiscalXmlNode& r) {
    TNFSe& n = *NFSe;
    auto& t = n.Tomador;
    t.IdentificacaoTomador.CpfCnpj = Texto(r, "cnpj_cpf_destinatario");
    t.IdentificacaoTomador.Tipo = Texto(r, "exterior_dest") != "0"              ? tpPJforaPais
                                  : t.IdentificacaoTomador.CpfCnpj.size() == 14 ? tpPJdoMunicipio
                                                                                : tpPF;
    t.Endereco.xPais = Texto(r, "pais_destinatario");
    LerPessoa(r, t, {.InscricaoMunicipal = "im_destinatario", .InscricaoEstadual = "ie_destinatario",
                     .RazaoSocial = "razao_social_destinatario", .Telefone = "fone_destinatario",
                     .Email = "email_destinatario",
                     .Endereco = {.Endereco = "endereco_destinatario", .Numero = "numero_ende_destinatario",
                                  .Complemento = "complemento_ende_destinatario", .Bairro = "bairro_destinatario",
                                  .xMunicipio = "cidade_destinatario", .UF = "uf_destinatario",
                                  .CEP = "cep_destinatario"}});

    n.DataEmissao = ObterFilho(r, "data_emissao", tcDatVcto).AsDateTime();
    n.Servico.Discriminacao = RestaurarQuebras(Texto(r, "descricao"));
    n.Servico.ItemListaServico = Texto(r, "id_codigo_servico");

    auto& v = n.Servico.Valores;
    LerDecimais(r, {{"valor_nf", &v.ValorServicos}, {"deducao", &v.ValorDeducoes},
                    {"valor_servico", &v.ValorLiquidoNfse}});
    const std::string retido = Texto(r, "iss_retido");
    v.IssRetido = retido == "S"   ? stRetencao
                  : retido == "F" ? stRetidoForaMunicipio
                  : retido == "D" ? stDevidoForaMunicipioNaoRetido
                                  : stNormal;
    v.Aliquota = Decimal(r, "aliq_iss");
    v.ValorIss = Decimal(r, "valor_iss");
    // The document repeats the base under each tax; the last one present is the base (a missing
    // one does not wipe what the others said).
    for (const char* base : {"bc_pis", "bc_cofins", "bc_csll", "bc_irrf", "bc_inss"})
      if (r.FindAnyNs(base)) v.BaseCalculo = Decimal(r, base);
    LerDecimais(r, {{"aliq_pis", &v.AliquotaPis}, {"valor_pis", &v.ValorPis}, {"aliq_cofins", &v.AliquotaCofins},
                    {"valor_cofins", &v.ValorCofins}, {"aliq_csll", &v.AliquotaCsll}, {"valor_csll", &v.ValorCsll},
                    {"aliq_irrf", &v.AliquotaIr}, {"valor_irrf", &v.ValorIr}, {"aliq_inss", &v.AliquotaInss},
                    {"valor_inss", &v.ValorInss}});
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;

    LerTextos(r, {{"sistema_gerador", &n.verAplic}, {"serie_rps", &n.IdentificacaoRps.Serie},
                  {"rps", &n.IdentificacaoRps.Numero}});
  }
  static double Decimal(const TFiscalXmlNode& no, const char* nome) { return ObterFilho(no, nome, tcDe2).AsFloat(); }
};

// ------------------------------------------------------------------------------ web service

// The municipality gives the service's address as the platform publishes it (".../rest/nfes") or as
// its base ("https://host/"): every operation's path goes after the base.
std::string EnderecoBase(std::string url) {
  const size_t q = url.find('?');
  std::string consulta = q == std::string::npos ? std::string() : url.substr(q);
  url = url.substr(0, q);
  for (const std::string publicado : {"rest/nfes/", "rest/nfes"}) {
    const size_t n = publicado.size();
    if (url.size() >= n && url.compare(url.size() - n, n, publicado) == 0) {
      url.erase(url.size() - n);
      break;
    }
  }
  if (url.empty() || url.back() != '/') url += '/';
  return url + consulta;
}

// The login is JSON, which travels in UTF-8; the RPS document is declared ISO-8859-1 and travels in
// it (the message holds no character outside it, see ComporMsgEmissao). The password, as the JSON text
// escapes it, is masked in the saved files like the password itself.
class TWebserviceSigISSWeb : public TWebserviceDeclarado<TFiscalNFSeWebserviceRest> {
 public:
  TWebserviceSigISSWeb(TFiscalDFe& owner, TMetodo metodo, std::string url, std::string method, std::string mimeType,
                       TWebserviceOpcoes opcoes, const TLigacao& ligacao, TContextoLigacao contexto)
      : TWebserviceDeclarado(owner, metodo, EnderecoBase(std::move(url)), std::move(method), std::move(mimeType),
                             std::move(opcoes), ligacao, std::move(contexto)) {
    FPCorpo8Bits = metodo != tmGerarToken;
    const std::string senha = fiscal::QuoteJSON(FPOpcoes.WSSenha);
    AcrescentarSegredos({senha.substr(1, senha.size() - 2)});
  }

 protected:
  // The login's reply carries the new token: masked in the saved reply files like the kept one.
  void GravarRetornoSoap(const std::string& ARetorno) override {
    if (FPMetodo == tmGerarToken) {
      const size_t p = ARetorno.find("Bearer ");
      if (p != std::string::npos) {
        const size_t ini = ARetorno.find_first_not_of(' ', p + 7);
        const size_t fim = ini == std::string::npos ? ini : ARetorno.find_first_of(" \t\r\n<\"'", ini);
        if (ini != std::string::npos)
          AcrescentarSegredos({ARetorno.substr(ini, fim == std::string::npos ? fim : fim - ini)});
      }
    }
    TWebserviceDeclarado::GravarRetornoSoap(ARetorno);
  }
};

// ------------------------------------------------------------------------------ profile

TPerfilProprio PerfilSigISSWeb() {
  TPerfilProprio p;
  // The cancellation's reply is its protocol and status code alone: it names no note.
  p.CancelamentoSemNota = true;
  p.SemSubstituicao = true;
  p.ElementoRps = "";  // each RPS goes into the batch as written
  p.UseCertificateHTTP = false;
  p.ModoEnvio = meUnitario;
  p.ConsultaNFSe = false;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarUnitario, true}, {&S::GerarToken, true}, {&S::CancelarNfse, true}};
  p.NameSpaceDocumento = "";
  p.Validar = false;
  p.Codigos = [](TTabelasCodigos& c) { TributacaoNumerada(c.Tributacao); };
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_SigISSWeb>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_SigISSWeb>;
  p.Cliente = &TPerfilProprio::CriarCliente<TWebserviceSigISSWeb>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    provedor.ConfigGeral().Autenticacao.RequerCertificado = false;
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Rest;
  L.Corpo = TFormaCorpo::DadosPuros;
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.BaseAcao = TBaseAcao::Nenhuma;
  // A reply without markup becomes a message list; else the entities decoded once ("&amp;" kept),
  // the declaration, the blanks beside tags and the line breaks (a "<br>" becomes ";") removed.
  L.Limpeza = {"BMGXWL", {}};
  // The token as the login returned it ("Bearer ..."), in the Authorization header.
  L.LocalToken = TLocalToken::Authorization;
  L.Operacoes = {OperacaoRota(tmGerarToken, "POST", "rest/login", "application/json"),
                 OperacaoRota(tmGerar, "POST", "rest/nfes", "text/xml"),
                 // Every value of the path is percent-encoded: a reason can never add a step or a query.
                 OperacaoRota(tmCancelarNFSe, "GET", "rest/nfes/cancela/{numero}/serie/{serie}/motivo/{motivo}",
                              "application/json")};
  // The RPS document goes declared ISO-8859-1 (the platform's encoding), in which it travels.
  TOperacaoWs& gerar = *L.Operacao(tmGerar);
  gerar.Corpo = TFormaCorpo::Modelo;
  gerar.ModeloCorpo = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>{MENSAGEM}";
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(SigISSWeb, TFiscalNFSeProviderProprio, PerfilSigISSWeb)

namespace nfse {
namespace {

using fiscal::TFiscalXmlNode;

// Characters outside ISO-8859-1 (and its C1 controls) as character references, so that the bytes
// sent hold what the declaration says.
std::string ReferenciasForaDoLatin1(const std::string& texto) {
  std::string r;
  r.reserve(texto.size());
  for (size_t i = 0; i < texto.size();) {
    const unsigned char c = static_cast<unsigned char>(texto[i]);
    if (c < 0x80) {
      r += texto[i++];
      continue;
    }
    const int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (i + n > texto.size()) {
      r += texto.substr(i);
      break;
    }
    char32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(texto[i + k]) & 0x3F);
    if (cp >= 0xA0 && cp <= 0xFF)
      r += texto.substr(i, n);
    else
      r += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
    i += n;
  }
  return r;
}

// The first element of a name (letter case aside, any prefix) under `no`, depth first.
TFiscalXmlNode PrimeiroSemCaixa(const TFiscalXmlNode& no, const std::string& nome) {
  if (!no) return {};
  if (pk::lowerAscii(no.LocalName()) == nome) return no;
  for (const auto& filho : no.Childs())
    if (TFiscalXmlNode achado = PrimeiroSemCaixa(filho, nome)) return achado;
  return {};
}

class TProvedorSigISSWeb : public TFiscalNFSeProviderSigISSWeb {
 public:
  using TFiscalNFSeProviderSigISSWeb::TFiscalNFSeProviderSigISSWeb;

  TValoresRota ValoresRota(TMetodo metodo) const override {
    if (metodo != tmCancelarNFSe) return {};
    const auto& c = *CancelaNFSeResponse().InfCancelamento;
    return {{"numero", c.NumeroNFSe}, {"serie", c.SerieNFSe}, {"motivo", c.MotCancelamento}};
  }

 protected:
  // The RPS document goes whole (its own root is the message).

  // The message holds no character outside ISO-8859-1; the client declares it when sending.
  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    R.ArquivoEnvio = ReferenciasForaDoLatin1(params.Xml);
  }

  // ---- token ----

  void MontarToken(TNFSeGerarTokenResponse& R) override {
    R.Token.clear();
    const auto& e = Configuracoes().Geral().Emitente;
    if (e.WSUser.empty()) return AdicionarErro(R, Cod119, Desc119);
    if (e.WSSenha.empty()) return AdicionarErro(R, Cod120, Desc120);
    R.ArquivoEnvio = fiscal::TFiscalJSONObject()
                         .AddPair("login", fiscal::OnlyNumber(e.WSUser))
                         .AddPair("senha", e.WSSenha)
                         .ToJSON(fiscal::TInvalidUTF8::Replace);
  }

  // The login answers the token as text ("Bearer ...", made a message by the clean-up) or its
  // errors. The token is kept only when one came: a refused login leaves the kept one as it was.
  void LerRetornoToken(TNFSeGerarTokenResponse& R) override {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode d = PrimeiroSemCaixa(raiz, "descricao");
      if (!d) d = PrimeiroSemCaixa(raiz, "mensagem");
      const std::string texto = d ? pk::trimBlanks(d.Content()) : std::string();
      if (texto.find("Bearer") != std::string::npos) {
        R.Token = texto;
        GuardarToken(R, R.Token);
        return;
      }
      LerListaMensagens(raiz, R);
      if (R.Erros.Count() == 0) AdicionarErro(R, Cod213, Desc213);
    });
    R.Sucesso = R.Erros.Count() == 0;
  }

  // ---- cancellation ----

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (c.SerieNFSe.empty()) return AdicionarErro(R, Cod112, Desc112);
    if (c.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    R.ArquivoEnvio.clear();
  }

  // The verdict is the protocol and the status code; a reply without errors and without either is
  // not a cancellation.
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      R.Protocolo = TNFSeRClass::Texto(raiz, "protocolo");
      R.Situacao = TNFSeRClass::Texto(raiz, "codigoStatus");
      if (R.Erros.Count() == 0 && R.Protocolo.empty() && R.Situacao.empty()) AdicionarErro(R, Cod209, Desc209);
    });
  }

  // ---- emission ----

  // The invoice comes back as the reply's root: its number, verification code and RPS. A reply
  // without errors and without the invoice's number issued nothing.
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      R.CodigoVerificacao = TNFSeRClass::Texto(raiz, "codigo");
      R.NumeroNota = TNFSeRClass::Texto(raiz, "numero_nf");
      R.NumeroRps = TNFSeRClass::Texto(raiz, "rps");
      if (R.Erros.Count() > 0) return;
      if (R.NumeroNota.empty()) return AdicionarErro(R, Cod203, Desc203);
      auto& notas = FiscalNFSe().NotasFiscais();
      TNotaFiscal* nota = R.NumeroRps.empty() ? nullptr : notas.FindByRps(R.NumeroRps);
      nota = AnexarXmlNfse(nota, raiz.OuterXml());
      if (nota) GravarXmlNfse(*nota);
    });
  }

  // ---- replies ----

  // The "erro" items of "erros" (else of the root), and of the "retorno" an invoice returned carries
  // inside it; a reply the clean-up made a message list has its MensagemRetorno items. No alerts on
  // this platform.
  static void LerListaMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    static const TListaMensagens erros{.Grupos = {"erros", "ListaMensagemRetorno"}, .Item = "erro",
                                       .Codigo = "codigo", .Mensagem = "descricao"};
    static const TListaMensagens retorno{.Grupos = erros.Grupos, .Item = "MensagemRetorno", .Codigo = "Codigo",
                                         .Mensagem = "Mensagem"};
    for (const TFiscalXmlNode& no : {raiz, raiz.FindAnyNs("retorno")}) {
      LerMensagensDaLista(no, R, erros);
      LerMensagensDaLista(no, R, retorno);
    }
  }

  template <class Passos>
  void Ler(TNFSeWebserviceResponse& R, Passos passos) {
    mensagens::LerRespostaComMensagens(R, [&](const TFiscalXmlNode& raiz) { LerListaMensagens(raiz, R); }, passos);
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(SigISSWeb, nfse::TProvedorSigISSWeb)
