// SoftPlan: a REST platform. An OAuth 2.0 password grant gives a bearer token; each RPS is posted
// alone as the flat document "xmlProcessamentoNfpse" (a substitute RPS as
// "xmlProcessamentoNfpseSubstituta"), signed whole; a cancellation is a small signed document. The
// platform answers with the invoice ("xmlNfpse", which may carry "message" elements) or a JSON error;
// invoices are found by number (JSON) and fetched as XML by their platform id.
//
// The token is kept in the provider's token slot (per issuer, municipality and environment), only
// after a grant that returned one, and sent as "Bearer <token>" on every other request.
#include <cstdlib>

#include "fiscal/codec.h"
#include "fiscal/json.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/kit/proprio.h"
#include "nfse/kit/itens.h"
#include "nfse/escritor_leitor.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"
#include "pk/codepage.h"

namespace nfse {
namespace {

using namespace fiscal;

constexpr const char* kRps = "xmlProcessamentoNfpse";
constexpr const char* kRpsSubstituta = "xmlProcessamentoNfpseSubstituta";
constexpr const char* kCancelamento = "xmlCancelamentoNfpse";
constexpr const char* kNfse = "xmlNfpse";

// A reply holding markup ("<" and ">") is XML; anything else is JSON or text.
bool EhXml(const std::string& t) { return t.find('<') != std::string::npos && t.find('>') != std::string::npos; }

// The digits of a text as a number (0 when none).
long long Numero(const std::string& texto) {
  const std::string d = OnlyNumber(texto);
  return d.empty() ? 0 : std::strtoll(d.substr(0, 18).c_str(), nullptr, 10);
}

// ------------------------------------------------------------------------------ writer

// Every element's children stand in alphabetical order of their names, as the platform takes them.
class TNFSeW_SoftPlan : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    ConfigurarEscrita();
    ListaDeAlertas().clear();
    Document().Clear();
    TNFSe& n = *NFSe;
    n.InfID.ID = n.IdentificacaoRps.Numero;
    const bool substituta = !n.NfseSubstituida.empty();
    FNo = CriarElemento(substituta ? kRpsSubstituta : kRps);
    Document().SetRoot(FNo);
    const auto& t = n.Tomador;
    const auto& v = n.Servico.Valores;
    Texto("bairroTomador", 0, 60, 1, t.Endereco.Bairro);
    if (!substituta) {
      No(tcDe2, "baseCalculo", 1, 15, 1, v.BaseCalculo);
      // baseCalculoSubstituicao: always zero, never written.
      Texto("cfps", 4, 4, 1, n.Servico.CFPS);
      Texto("codigoMunicipioTomador", 7, 7, 1, t.Endereco.CodigoMunicipio);
    }
    EscreverCampos(*this, FNo, {{tcStr, "codigoPostalTomador", 8, 8, 1, t.Endereco.CEP},
                                {tcStr, "complementoEnderecoTomador", 1, 30, 0, t.Endereco.Complemento},
                                {tcStr, "dadosAdicionais", 0, 600, 0, n.OutrasInformacoes}});
    if (!substituta) No(tcDat, "dataEmissao", 1, 10, 1, n.DataEmissao);
    Texto("emailTomador", 6, 500, 1, t.Contato.Email);
    Texto("identificacao", 1, 10, 1, n.InfID.ID);
    if (!substituta) Texto("identificacaoTomador", 0, 20, 1, OnlyNumber(t.IdentificacaoTomador.CpfCnpj));
    Texto("inscricaoMunicipalTomador", 0, 30, 0, t.IdentificacaoTomador.InscricaoMunicipal);
    ItensServico(substituta);
    Texto("logradouroTomador", 0, 60, 1, t.Endereco.Endereco);
    if (!substituta) Texto("nomeMunicipioTomador", 0, 60, 0, t.Endereco.xMunicipio);
    Texto("numeroAEDF", 6, 7, 1, ChaveAutoriz);
    Texto("numeroEnderecoTomador", 0, 9, 0, t.Endereco.Numero);
    if (substituta) No(tcInt, "nuNotaFiscal", 0, 9, 1, Numero(n.NfseSubstituida));
    if (!substituta) No(tcInt, "paisTomador", 0, 9, 0, t.Endereco.CodigoPais);
    Texto("razaoSocialTomador", 0, 80, 1, t.RazaoSocial);
    Texto("telefoneTomador", 0, 10, 0, OnlyNumber(t.Contato.Telefone));
    if (!substituta) {
      Texto("ufTomador", 2, 2, 0, t.Endereco.UF);
      No(tcDe2, "valorISSQN", 1, 15, 1, v.ValorIss);
      // valorISSQNSubstituicao: always zero, never written.
      No(tcDe2, "valorTotalServicos", 1, 15, 1, v.ValorServicos);
    }
    return true;
  }

 private:
  // One itemServico per service item; the substitute document carries only their descriptions.
  void ItensServico(bool soDescricao) {
    TFiscalXmlNode grupo = CriarElemento("itensServico");
    for (const auto& item : ItensOuServicoDaNota(*NFSe)) {
      TFiscalXmlNode i = CriarElemento("itemServico");
      if (!soDescricao) {
        // The platform takes the rate as a fraction: 5 (%) is written 0.0500.
        AnexarCampo(i, tcDe4, "aliquota", 1, 6, 1, item.Aliquota / 100);
        AnexarCampo(i, tcDe4, "baseCalculo", 1, 15, 1, item.BaseCalculo);
        AnexarCampo(i, tcStr, "cst", 1, 5, 1, item.CodServ);
      }
      AnexarCampo(i, tcStr, "descricaoServico", 0, 1500, 1, item.Descricao);
      if (!soDescricao) {
        AnexarCampo(i, tcStr, "idCNAE", 0, 5, 1, item.CodigoCnae);
        AnexarCampo(i, tcDe2, "quantidade", 1, 8, 1, item.Quantidade);
        AnexarCampo(i, tcDe4, "valorTotal", 1, 15, 1, item.ValorTotal);
        AnexarCampo(i, tcDe4, "valorUnitario", 1, 15, 1, item.ValorUnitario);
      }
      grupo.AppendChild(i);
    }
    FNo.AppendChild(grupo);
  }
  void No(TFiscalTipoCampo tipo, const char* tag, int min, int max, int oc, const TFiscalValor& valor) {
    AnexarCampo(FNo, tipo, tag, min, max, oc, valor);
  }
  void Texto(const char* tag, int min, int max, int oc, const std::string& valor) {
    No(tcStr, tag, min, max, oc, valor);
  }

  TFiscalXmlNode FNo;
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_SoftPlan : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The kind comes from the root's name: a returned invoice is "xmlNfpse"; any other document (our
  // RPS roots) is an RPS, whatever words its values hold.
  bool LerXml() override {
    return LerPelaRaiz([](const TFiscalXmlNode& raiz) { return raiz.LocalName() == kNfse; });
  }

  bool LerXmlNfse(const TFiscalXmlNode& r) override {
    TNFSe& n = *NFSe;
    n.Numero = Texto(r, "numeroSerie");
    n.CodigoVerificacao = Texto(r, "codigoVerificacao");
    n.DataEmissao = ObterFilho(r, "dataEmissao", tcDatHor).AsDateTime();
    n.NfseCancelamento.DataHora = ObterFilho(r, "dataCancelamento", tcDatHor).AsDateTime();
    n.MotivoCancelamento = Texto(r, "motivoCancelamento");
    n.Servico.CFPS = Texto(r, "cfps");
    n.Situacao = static_cast<std::int32_t>(ObterFilho(r, "statusNFPSe", tcInt).AsInteger());
    auto& v = n.Servico.Valores;
    LerDecimais(r, {{"baseCalculo", &v.BaseCalculo}, {"valorISSQN", &v.ValorIss},
                    {"valorTotalServicos", &v.ValorServicos}});
    auto& p = n.Prestador;
    n.IdentificacaoRps.Numero = Texto(r, "identificacao");
    LerPessoa(r, p, {.CpfCnpj = "cnpjPrestador", .InscricaoMunicipal = "inscricaoMunicipalPrestador",
                     .RazaoSocial = "razaoSocialPrestador", .Telefone = "telefonePrestador", .Email = "emailPrestador",
                     .Endereco = {.Endereco = "logradouroPrestador", .Bairro = "bairroPrestador",
                                  .xMunicipio = "nomeMunicipioPrestador", .UF = "ufPrestador",
                                  .CEP = "codigoPostalPrestador"}});
    Tomador(r);
    n.Producao = Texto(r, "homologacao") == "true" ? snNao : snSim;
    Itens(r);
    n.OutrasInformacoes = RestaurarQuebras(Texto(r, "dadosAdicionais"));
    LerCampoLink();
    return true;
  }

  bool LerXmlRps(const TFiscalXmlNode& r) override {
    TNFSe& n = *NFSe;
    auto& v = n.Servico.Valores;
    v.BaseCalculo = Decimal(r, "baseCalculo");
    n.Servico.CFPS = Texto(r, "cfps");
    n.OutrasInformacoes = RestaurarQuebras(Texto(r, "dadosAdicionais"));
    n.DataEmissao = ObterFilho(r, "dataEmissao", tcDatHor).AsDateTime();
    n.IdentificacaoRps.Numero = Texto(r, "identificacao");
    Tomador(r);
    Itens(r);
    v.ValorIss = Decimal(r, "valorISSQN");
    v.ValorServicos = Decimal(r, "valorTotalServicos");
    return true;
  }

 private:
  static double Decimal(const TFiscalXmlNode& no, const char* nome) { return ObterFilho(no, nome, tcDe2).AsFloat(); }

  void Tomador(const TFiscalXmlNode& r) {
    auto& t = NFSe->Tomador;
    LerPessoa(r, t, {.CpfCnpj = "identificacaoTomador", .InscricaoMunicipal = "inscricaoMunicipalTomador",
                     .RazaoSocial = "razaoSocialTomador",
                     .Endereco = {.Endereco = "logradouroTomador", .Numero = "numeroEnderecoTomador",
                                  .Complemento = "complementoEnderecoTomador", .Bairro = "bairroTomador",
                                  .CodigoMunicipio = "codigoMunicipioTomador", .xMunicipio = "nomeMunicipioTomador",
                                  .UF = "ufTomador", .CEP = "codigoPostalTomador"}});
    t.Endereco.CodigoPais = static_cast<std::int32_t>(ObterFilho(r, "paisTomador", tcInt).AsInteger());
    t.Contato.Email = Texto(r, "emailTomador");
    t.Contato.Telefone = Texto(r, "telefoneTomador");
  }

  // The items, when the document has the group (else the invoice keeps its own). The rate travels
  // as a fraction (0.0500) and is read back as the percentage the model holds; the CNAE code is
  // "codigoCNAE" in the platform's invoices and "idCNAE" in the RPS.
  void Itens(const TFiscalXmlNode& r) {
    TFiscalXmlNode grupo = r.FindAnyNs("itensServico");
    if (!grupo) return;
    auto& itens = NFSe->Servico.ItemServico;
    itens.Clear();
    for (const auto& i : grupo.FindAllAnyNs("itemServico")) {
      auto& item = itens.New();
      item.Aliquota = NormatizarAliquota(Decimal(i, "aliquota"));
      LerDecimais(i, {{"baseCalculo", &item.BaseCalculo}, {"quantidade", &item.Quantidade},
                      {"valorTotal", &item.ValorTotal}, {"valorUnitario", &item.ValorUnitario}});
      item.CodigoCnae = i.FindAnyNs("codigoCNAE") ? Texto(i, "codigoCNAE") : Texto(i, "idCNAE");
      item.CodServ = Texto(i, "cst");
      item.Descricao = RestaurarQuebras(Texto(i, "descricaoServico"));
    }
  }
};

// ------------------------------------------------------------------------------ web service

// The grant goes as a form in the body (never in the address, which servers and proxies log), each
// value percent-encoded; its request carries the client's id and secret in Basic form. The other
// requests carry the bearer token (the binding's), the connection kept alive and any reply type.
// Bodies travel in UTF-8: the RPS documents declare it, the form is plain ASCII.
class TWebserviceSoftPlan : public TWebserviceDeclarado<TFiscalNFSeWebserviceRest> {
 public:
  TWebserviceSoftPlan(TFiscalDFe& owner, TMetodo metodo, std::string url, std::string method, std::string mimeType,
                      TWebserviceOpcoes opcoes, const TLigacao& ligacao, TContextoLigacao contexto)
      : TWebserviceDeclarado(owner, metodo, std::move(url), std::move(method), std::move(mimeType), std::move(opcoes),
                             ligacao, std::move(contexto)) {
    FPCorpo8Bits = false;
    FFraseSecreta = FContexto.Emitente.WSFraseSecr;
    // Saved files never show the credentials in the forms they travel in here.
    AcrescentarSegredos({EncodeUrlSegment(FPOpcoes.WSUser), EncodeUrlSegment(FPOpcoes.WSSenha),
                         EncodeUrlSegment(FContexto.ChaveAcesso), EncodeUrlSegment(FFraseSecreta), FFraseSecreta,
                         Basico()});
  }

 protected:
  // The token request authenticates the application with HTTP Basic; the others carry the token.
  std::optional<std::string> Autorizacao() override {
    if (PedindoToken()) return "Basic " + Basico();
    return TWebserviceDeclarado::Autorizacao();
  }
  void IncluirCabecalhosHttp(TFiscalHttpClient& http) override {
    TWebserviceDeclarado::IncluirCabecalhosHttp(http);
    if (PedindoToken()) return;
    http.AddHeader("Connection", "keep-alive");
    http.AddHeader("Accept", "*/*");
  }

  // The grant's reply carries the new token: masked in the saved reply files like the kept one.
  void GravarRetornoSoap(const std::string& ARetorno) override {
    if (FPMetodo == tmGerarToken && !ARetorno.empty() && ARetorno.front() == '{') {
      try {
        const auto json = TFiscalJSONObject::Parse(ARetorno);
        AcrescentarSegredos({json.AsString("access_token"), json.AsString("refresh_token")});
      } catch (const std::exception&) {
        // not a JSON object: no token in it
      }
    }
    TWebserviceDeclarado::GravarRetornoSoap(ARetorno);
  }

 private:
  // Base64 of "client id:client secret" in the single-byte code page.
  bool PedindoToken() const { return FOperacao && FOperacao->Metodo == tmGerarToken; }
  std::string Basico() const { return CredenciaisBasicas(FContexto.ChaveAcesso, FFraseSecreta); }

  std::string FFraseSecreta;
};

// ------------------------------------------------------------------------------ profile

TPerfilProprio PerfilSoftPlan() {
  TPerfilProprio p;
  p.ElementoRps = "";  // each RPS goes into the batch as written
  p.ModoEnvio = meUnitario;
  p.ConsultaNFSe = false;
  p.Identificador = "";  // the documents are signed whole (reference URI "")
  using A = TFiscalNFSeAutenticacao;
  p.Requer = {&A::RequerLogin, &A::RequerFraseSecreta, &A::RequerChaveAutorizacao, &A::RequerChaveAcesso};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarUnitario, true}, {&S::ConsultarNfse, true}, {&S::ConsultarDFe, true},
                {&S::CancelarNfse, true},   {&S::SubstituirNfse, true}, {&S::GerarToken, true}};
  p.Assinar = {&TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::CancelarNFSe};
  p.Validar = false;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_SoftPlan>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_SoftPlan>;
  p.Cliente = &TPerfilProprio::CriarCliente<TWebserviceSoftPlan>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    m.XmlRps.InfElemento = m.XmlRps.DocElemento = kRps;
    m.CancelarNFSe.InfElemento = m.CancelarNFSe.DocElemento = kCancelamento;
    m.SubstituirNFSe.InfElemento = m.SubstituirNFSe.DocElemento = kRpsSubstituta;
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Rest;
  L.Corpo = TFormaCorpo::DadosPuros;
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.BaseAcao = TBaseAcao::Nenhuma;
  L.LocalToken = TLocalToken::Authorization;
  L.PrefixoToken = "Bearer ";
  L.Operacoes = {
      OperacaoRota(tmGerarToken, "POST", "/autenticacao/oauth/token", "application/x-www-form-urlencoded"),
      OperacaoRota(tmGerar, "POST", "/processamento/notas/processa", "application/xml"),
      OperacaoRota(tmSubstituirNFSe, "POST", "/processamento/notas/processa-substituta", "application/xml"),
      OperacaoRota(tmCancelarNFSe, "POST", "/cancelamento/notas/cancela", "application/xml"),
      OperacaoRota(tmConsultarNFSe, "GET", "/consultas/notas/numero/{numero}"),
      OperacaoRota(tmConsultarDFe, "GET", "/consultas/notas/xml/{nsu}/{inscricao}", "application/xml"),
  };
  // The token request is the OAuth password grant, a form with the user's and the application's
  // credentials.
  TOperacaoWs& token = *L.Operacao(tmGerarToken);
  token.Corpo = TFormaCorpo::Formulario;
  token.ModeloCorpo =
      "grant_type=password&username={USUARIO}&password={SENHA}&client_id={CHAVE_ACESSO}&client_secret={FRASE_SECRETA}";
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(SoftPlan, TFiscalNFSeProviderProprio, PerfilSoftPlan)

namespace nfse {
namespace {

using fiscal::TFiscalXmlNode;

class TProvedorSoftPlan : public TFiscalNFSeProviderSoftPlan {
 public:
  using TFiscalNFSeProviderSoftPlan::TFiscalNFSeProviderSoftPlan;

  TValoresRota ValoresRota(TMetodo metodo) const override {
    if (metodo == tmConsultarNFSe) return {{"numero", ConsultaNFSeResponse().InfConsultaNFSe->NumeroIniNFSe}};
    if (metodo == tmConsultarDFe)
      return {{"nsu", std::to_string(ConsultarDFeResponse().NSU)},
              {"inscricao", fiscal::OnlyNumber(Configuracoes().Geral().Emitente.InscMun)}};
    return {};
  }

 protected:
  // The RPS document goes whole (its own root is the message).
  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override { R.ArquivoEnvio = params.Xml; }
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override { LerNota(R); }

  // ---- token ----

  void MontarToken(TNFSeGerarTokenResponse& R) override {
    R.Token.clear();
    R.ArquivoEnvio.clear();  // the client writes the grant's form
  }

  void LerRetornoToken(TNFSeGerarTokenResponse& R) override {
    const std::string& t = R.ArquivoRetorno;
    try {
      if (t.empty() || t.front() != '{') {
        AdicionarEvento(R, true, Cod212, Desc212, t);
      } else {
        const auto json = fiscal::TFiscalJSONObject::Parse(t);
        const std::string token = json.AsString("access_token");
        if (!json.AsString("error").empty())
          AdicionarEvento(R, true, Cod999, json.AsString("error"), json.AsString("error_description"));
        else if (token.empty())
          AdicionarErro(R, Cod213, Desc213);
        else
          R.Token = token;
      }
    } catch (const std::exception& e) {
      AdicionarErro(R, Cod999, std::string(Desc999Retorno) + e.what());
    }
    R.Sucesso = R.Erros.Count() == 0;
    if (R.Sucesso) GuardarToken(R, R.Token);
  }

  // ---- cancellation and substitution ----

  // Inside a substitution the platform takes no cancellation request: nothing is built (and the
  // cancellations sent later are still signed).
  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    if (FiscalNFSe().Status() == stNFSeSubstituicao) return;
    const auto& c = *R.InfCancelamento;
    const std::string& aedf = Configuracoes().Geral().Emitente.WSChaveAutoriz;
    if (c.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    if (aedf.empty()) return AdicionarErro(R, Cod125, Desc125);
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (c.CodVerificacao.empty()) return AdicionarErro(R, Cod117, Desc117);
    R.ArquivoEnvio = std::string("<") + kCancelamento + ">" +
                     ElementoEscapado("motivoCancelamento", c.MotCancelamento) + ElementoEscapado("nuAedf", aedf) +
                     ElementoEscapado("nuNotaFiscal", c.NumeroNFSe) +
                     ElementoEscapado("codigoVerificacao", c.CodVerificacao) + "</" + kCancelamento + ">";
  }
  void AssinarMsgCancelamento(TNFSeCancelaNFSeResponse& R) override {
    if (!R.ArquivoEnvio.empty()) TFiscalNFSeProviderSoftPlan::AssinarMsgCancelamento(R);
  }
  // The reply is the cancelled NFS-e itself: the note it names (the common rule checks it is the one
  // asked for).
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    LerNota(R);
    if (R.Erros.Count() == 0) R.RetCancelamento->NotasCanceladas.New().NumeroNota = R.NumeroNota;
  }

  // The substitute RPS (the invoice names the NFS-e it replaces), signed whole; a signing failure
  // is X801 and nothing is sent.
  void MontarSubstituicao(TNFSeSubstituiNFSeResponse& R) override {
    auto& notas = FiscalNFSe().NotasFiscais();
    const int n = notas.Count();
    if (n == 0) return AdicionarErro(R, Cod002, Desc002);
    if (n > 1) return AdicionarErro(R, Cod003, Desc003(1, n));
    auto& nota = notas.First();
    // The substitute form names the NFS-e it replaces: the one the substitution names, where the RPS
    // does not name it itself (else the plain form would go out and its signing fail).
    if (nota.NFSe().NfseSubstituida.empty()) nota.NFSe().NfseSubstituida = R.InfCancelamento->NumeroNFSe;
    nota.GerarXML();
    nota.XmlRps = TrocarQuebraLinha(ConverterParaUTF8(nota.XmlRps), "");
    const auto& s = FConfigMsgDados.SubstituirNFSe;
    try {
      nota.XmlRps = Assinar(nota.XmlRps, PrefixoTS + s.DocElemento, s.InfElemento,
                            FConfigAssinar.IncluirURI ? FConfigGeral.Identificador : "ID");
    } catch (const std::exception& e) {
      return AdicionarErro(R, Cod801, std::string(Desc801) + e.what());
    }
    GravarXmlRps(nota);
    R.ArquivoEnvio = fiscal::RemoveXmlDeclaration(nota.XmlRps);
  }
  void LerRetornoSubstituicao(TNFSeSubstituiNFSeResponse& R) override { LerNota(R); }

  // ---- queries ----

  void MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    if (R.InfConsultaNFSe->NumeroIniNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    R.Metodo = tmConsultarNFSe;
    R.ArquivoEnvio.clear();
  }

  // The note found (the first of "notas", else the object itself) and its XML fetched by its id
  // through the component's document query. A reply naming no note fetches nothing, nor does one
  // naming another note than the one asked for (the common rule refuses it).
  void LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    const std::string t = R.ArquivoRetorno;
    if (t.empty()) {
      AdicionarErro(R, Cod201, Desc201);
      R.Sucesso = false;
      return;
    }
    try {
      if (t.front() != '{') {
        AdicionarErro(R, Cod212, Desc212);
      } else {
        const auto json = fiscal::TFiscalJSONObject::Parse(t);
        const auto notas = json.AsJSONArray("notas");
        const auto nota = notas.Count() > 0 ? notas.ItemAsJSONObject(0) : json;
        const long long id = nota.AsInteger("id");
        R.CodigoVerificacao = nota.AsString("cdVerificacao");
        R.Data = nota.AsISODateTime("dataEmissao");
        R.DataCanc = nota.AsISODateTime("dataCancelamento");
        R.DescSituacao = nota.AsString("motivoCancelamento");
        R.NumeroNota = nota.AsString("numero");
        R.idNota = id > 0 ? std::to_string(id) : std::string();
        const std::string pedido = R.InfConsultaNFSe->NumeroIniNFSe;
        if (id <= 0) {
          AdicionarErro(R, Cod203, Desc203);
        } else if (pk::trimBlanks(R.NumeroNota).empty() || MesmoNumero(R.NumeroNota, pedido)) {
          auto& nfse = FiscalNFSe();
          nfse.ConsultarDFe(static_cast<int>(id));
          const auto& D = nfse.WebService().ConsultarDFe;
          if (D.Sucesso && D.Erros.Count() == 0) R.XmlRetorno() = D.XmlRetorno();
        }
      }
    } catch (const std::exception& e) {
      AdicionarErro(R, Cod999, std::string(Desc999Retorno) + e.what());
    }
    R.Sucesso = R.Erros.Count() == 0;
  }

  void MontarConsultaDFe(TNFSeConsultarDFeResponse& R) override {
    if (R.NSU == -1) return AdicionarErro(R, Cod128, Desc128);
    R.ArquivoEnvio.clear();
  }

  // The invoice's XML, attached to the invoice of its RPS (the reply's "identificacao"), else added
  // to the list.
  void LerRetornoConsultaDFe(TNFSeConsultarDFeResponse& R) override {
    if (!EhXml(R.ArquivoRetorno) && !R.ArquivoRetorno.empty()) {
      AdicionarErro(R, Cod203, Desc203);
      R.Sucesso = false;
      return;
    }
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      if (raiz.LocalName() != kNfse) return AdicionarErro(R, Cod203, Desc203);
      Anexar(raiz);
    });
    R.Sucesso = R.Erros.Count() == 0;
  }

  // ---- replies ----

  // Every "message" of the root is an error without code.
  static void LerListaMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    static const TListaMensagens lista{.Item = "message", .SemTexto = TListaMensagens::TTextoAusente::Conteudo};
    LerMensagensDaLista(raiz, R, lista);
  }

  void Anexar(const TFiscalXmlNode& raiz) {
    const std::string rps = TNFSeRClass::Texto(raiz, "identificacao");
    TNotaFiscal* nota = rps.empty() ? nullptr : FiscalNFSe().NotasFiscais().FindByRps(rps);
    nota = AnexarXmlNfse(nota, raiz.OuterXml());
    if (nota) GravarXmlNfse(*nota);
  }

  // The reply of an emission, a substitution or a cancellation: the invoice (xmlNfpse, refused by
  // its "message" elements) or a JSON error. Success needs the invoice and no error.
  template <class Resp>
  void LerNota(Resp& R) {
    const std::string& t = R.ArquivoRetorno;
    if (t.empty()) {
      AdicionarErro(R, Cod201, Desc201);
    } else if (EhXml(t)) {
      mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
        LerListaMensagens(raiz, R);
        // (Beside errors, the note the reply holds is still read: the confirmation rule decides.)
        if (R.Erros.Count() > 0 && raiz.LocalName() != kNfse) return;
        if (raiz.LocalName() != kNfse) return AdicionarErro(R, Cod203, Desc203);
        const std::string codigo = TNFSeRClass::Texto(raiz, "codigoVerificacao");
        R.TNFSeWebserviceResponse::CodigoVerificacao = codigo;
        R.CodigoVerificacao = codigo;
        R.Data = TNFSeRClass::ObterFilho(raiz, "dataEmissao", tcDatHor).AsDateTime();
        R.DataCanc = TNFSeRClass::ObterFilho(raiz, "dataCancelamento", tcDatHor).AsDateTime();
        R.DescSituacao = TNFSeRClass::Texto(raiz, "motivoCancelamento");
        R.NumeroNota = TNFSeRClass::Texto(raiz, "numeroSerie");
        Anexar(raiz);
      });
    } else {
      try {
        const auto json = fiscal::TFiscalJSONObject::Parse(t);
        AdicionarEvento(R, true, json.AsString("error"), json.AsString("error_description"));
      } catch (const std::exception& e) {
        AdicionarErro(R, Cod999, std::string(Desc999Retorno) + e.what());
      }
    }
    R.Sucesso = R.Erros.Count() == 0;
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(SoftPlan, nfse::TProvedorSoftPlan)
