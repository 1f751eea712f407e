// WebFisco, version 1.00: one RPS per call as the flat document "EnvNfe" (154 short, mostly empty
// fields, each typed xsd:string), and flat "ConsultaNfe" / "CancelaNfe" messages; every message is the
// SOAP 1.1 body itself, the envelope declaring the xsi and xsd prefixes, the reply the "item" element
// under "return". Nothing is signed or validated. Facundo, FGMaiss and PriMax run the same service
// under their own addresses: the same documents, only the base of their SOAP actions differs.
#include "WebFisco.h"

#include <algorithm>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/kit/proprio.h"
#include "nfse/escritor_leitor.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"

namespace nfse {

namespace webfisco {

using namespace fiscal;

const char* const kParamCnpjTesteOptante = "CNPJTesteOptante";
const char* const kParamCnpjTesteNaoOptante = "CNPJTesteNaoOptante";

const char* ParamCnpjTeste(bool optante) { return optante ? kParamCnpjTesteOptante : kParamCnpjTesteNaoOptante; }

TDateTime DataHora(const std::string& data, const std::string& hora) {
  std::string texto = data;
  std::replace(texto.begin(), texto.end(), '/', '-');
  if (texto.empty()) return 0;
  const std::string h = pk::trimBlanks(hora);
  if (!h.empty()) texto += "T" + (h.size() == 5 ? h + ":00" : h);
  return IsoToDateTime(texto);
}

// (A link is a link however its scheme is written: "HTTPS://" too.)
bool LinkDeCancelamento(const std::string& texto) {
  const std::string t = pk::lowerAscii(pk::trimBlanks(texto));
  return t.rfind("https", 0) == 0 || t.rfind("http:", 0) == 0 || t.rfind("www.", 0) == 0;
}

}  // namespace webfisco

namespace {

using namespace fiscal;

// The base of every SOAP action of each platform.
constexpr char kBaseWebFisco[] = "https://www.webfiscotecnologia.com.br/issqn/wservice/";
constexpr char kBaseFacundo[] = "https://www.facundo.com.br/issqn/wservice/";
constexpr char kBaseFGMaiss[] = "https://www.fgmaiss.com.br:443/issqn/wservice/";
constexpr char kBasePriMax[] = "https://www.primax.com.br/issqn/wservice/";

constexpr const char* kTipo = "xsi:type=xsd:string";
constexpr const char* kAcaoEnvio = "wsnfeenvia.php/EnvNfe";
constexpr const char* kAcaoEnvioHomologacao = "wsnfe_teste_homologacao.php/EnvNfe";

// ------------------------------------------------------------------------------ writer

class TNFSeW_WebFisco : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;

  bool GerarXml() override {
    ConfigurarEscrita();
    ListaDeAlertas().clear();
    Opcoes().QuebraLinha = FpAOwner->ConfigGeral().QuebradeLinha;

    const TNFSe& n = *NFSe;
    const bool optante = n.OptanteSimplesNacional == snSim;
    const bool producao = Ambiente == taProducao;
    const auto& t = n.Tomador;
    const auto& s = n.Servico;
    const auto& v = s.Valores;
    const auto& itens = s.ItemServico;

    Document().Clear();
    FRaiz = CriarElemento("EnvNfe");
    Document().SetRoot(FRaiz);

    Texto("usuario", 6, Usuario);
    Texto("pass", 6, Senha);
    Texto("prf", 18, producao ? CNPJPrefeitura : std::string("00.000.000/0000-00"));
    Texto("usr", 18, producao ? n.Prestador.IdentificacaoPrestador.CpfCnpj
                              : FpAOwner->ConfigGeral().Params.ValorParametro(webfisco::ParamCnpjTeste(optante)));
    Texto("ctr", 8, n.IdentificacaoRps.Numero);
    Texto("cnpj", 18, t.IdentificacaoTomador.CpfCnpj);
    Texto("cnpjn", 60, t.RazaoSocial);
    Texto("ie", 20, t.IdentificacaoTomador.InscricaoEstadual);
    Texto("im", 15, t.IdentificacaoTomador.InscricaoMunicipal);
    Texto("lgr", 60, t.Endereco.Endereco);
    Texto("num", 6, t.Endereco.Numero);
    Texto("cpl", 20, t.Endereco.Complemento);
    Texto("bai", 40, t.Endereco.Bairro);
    Texto("cid", 40, t.Endereco.xMunicipio);
    Texto("est", 2, t.Endereco.UF);
    Texto("cep", 8, t.Endereco.CEP);
    Texto("fon", 12, t.Contato.Telefone);
    Texto("mail", 50, t.Contato.Email);
    Campo(tcDatVcto, "dat", 10, n.DataEmissao);
    Faturas(1, 6);
    for (int i = 1; i <= 3; ++i) Texto(Nome("item", i), 5, i <= itens.Count() ? itens[i - 1].ItemListaServico : "");
    for (int i = 1; i <= 3; ++i) Valor(Nome("aliq", i), 5, i <= itens.Count() ? itens[i - 1].Aliquota : 0.0);
    for (int i = 1; i <= 3; ++i) Valor(Nome("val", i), 12, i <= itens.Count() ? itens[i - 1].ValorUnitario : 0.0);
    Texto("loc", 4, n.Prestador.Endereco.CodigoMunicipio == std::to_string(s.MunicipioIncidencia) ? "0000"
                                                                                                  : s.CodigoMunicipio);
    Texto("ret", 3, v.IssRetido == stRetencao ? "SIM" : "NAO");
    // The first item's description; an invoice without items sends its discrimination instead.
    Texto("txt", 720, itens.Count() > 0 ? itens[0].Descricao : s.Discriminacao);
    Valor("val", 12, v.ValorServicos);
    Valor("valtrib", 12, v.ValorServicos);
    Valor("iss", 12, v.ValorIss);
    Valor("issret", 12, v.ValorIssRetido);
    Valor("desci", 12, v.DescontoIncondicionado);
    Valor("desco", 12, v.DescontoCondicionado);
    for (const char* b : {"binss", "birrf", "bcsll", "bpis", "bcofins"}) Valor(b, 12, 0.0);
    for (const char* a : {"ainss", "airrf", "acsll", "apis", "acofins"}) Valor(a, 6, 0.0);
    Valor("inss", 12, v.ValorInss);
    Valor("irrf", 12, v.ValorIr);
    Valor("csll", 12, v.ValorCsll);
    Valor("pis", 12, v.ValorPis);
    Valor("cofins", 12, v.ValorCofins);
    for (int i = 4; i <= 8; ++i) Texto(Nome("item", i), 5, "");
    for (int i = 4; i <= 8; ++i) Valor(Nome("aliq", i), 5, 0.0);
    for (int i = 4; i <= 8; ++i) Valor(Nome("val", i), 5, 0.0);
    for (int i = 1; i <= 8; ++i) Texto(Nome("iteser", i), 5, optante && i == 1 ? s.ItemListaServico : "");
    for (int i = 1; i <= 8; ++i) Valor(Nome("alqser", i), 5, optante && i == 1 ? v.Aliquota : 0.0);
    for (int i = 1; i <= 8; ++i) Valor(Nome("valser", i), 12, optante && i == 1 ? v.ValorServicos : 0.0);
    Texto("paisest", 60, "");
    Valor("ssrecbr", 12, optante ? n.Prestador.ValorReceitaBruta : 0.0);
    Texto("ssanexo", 15, optante ? n.Prestador.Anexo : "");
    Texto("ssdtini", 10, optante ? FormatDateTime("dd/mm/yyyy", n.Prestador.DataInicioAtividade) : "");
    Texto("percded", 6, "");
    for (int i = 1; i <= 5; ++i)
      for (const char* p : {"itemsac", "itemsaq", "itemsav", "itemsat"}) Texto(Nome(p, i), 60, "");
    Texto("sslimite", 6, "NAO");
    if (v.OutrosDescontos > 0)
      Valor("descoutros", 12, v.OutrosDescontos);
    else
      Texto("descoutros", 12, "");
    Faturas(7, 12);
    return true;
  }

 private:
  static std::string Nome(const char* prefixo, int i) { return prefixo + std::to_string(i); }

  void Campo(TFiscalTipoCampo tipo, const std::string& tag, int max, const TFiscalValor& valor) {
    if (TFiscalXmlNode no = AdicionarNo(tipo, "#", tag, 1, max, 1, valor, "", true, kTipo)) FRaiz.AppendChild(no);
  }
  void Texto(const std::string& tag, int max, const std::string& valor) { Campo(tcStr, tag, max, valor); }
  void Valor(const std::string& tag, int max, double valor) { Campo(tcDe2, tag, max, valor); }
  // The empty invoice fields f<i>n, f<i>d, f<i>v.
  void Faturas(int de, int ate) {
    for (int i = de; i <= ate; ++i) {
      const std::string f = "f" + std::to_string(i);
      Texto(f + "n", 15, "");
      Texto(f + "d", 10, "");
      Texto(f + "v", 12, "");
    }
  }

  TFiscalXmlNode FRaiz;
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_WebFisco : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The kind of document is its root's local name: "EnvNfe" is our RPS, anything else the platform's
  // NFS-e element. The invoice in hand keeps what the document does not carry.
  bool LerXml() override {
    return LerPelaRaiz([](const TFiscalXmlNode& raiz) { return raiz.LocalName() != "EnvNfe"; });
  }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    n.Numero = Texto(raiz, "nfenumero");
    n.DataEmissao = webfisco::DataHora(Texto(raiz, "nfedata"), Texto(raiz, "nfehora"));
    n.CodigoVerificacao = Texto(raiz, "nfeautenticacao");
    n.SituacaoNfse = pk::upperAscii(Texto(raiz, "nfestatus")) == "SIM" ? snCancelado : snNormal;
    LerTextos(raiz, {{"nfecontrole", &n.InfID.ID}, {"emitentecnpj", &n.Prestador.IdentificacaoPrestador.CpfCnpj},
                     {"nfenumerorps", &n.IdentificacaoRps.Numero}});
    n.Link = RestaurarEntidades(Texto(raiz, "nfelink"));
    n.MotivoCancelamento = Texto(raiz, "nfeobservacoes");
    auto& t = n.Tomador;
    LerPessoa(raiz, t, {.CpfCnpj = "destinatariocnpj", .InscricaoMunicipal = "destinatarioinscmun",
                        .InscricaoEstadual = "destinatarioinscest", .RazaoSocial = "destinatariorsocial",
                        .Endereco = {.Endereco = "destinatarioendereco", .Numero = "destinatarionumero",
                                     .Complemento = "destinatariocomplemento", .Bairro = "destinatariobairro",
                                     .xMunicipio = "destinatariocidade", .UF = "destinatarioestado",
                                     .CEP = "destinatariocep"}});

    // The lists are the document's: replaced, not appended to what the invoice held.
    auto& parcelas = n.CondicaoPagamento.Parcelas;
    parcelas.Clear();
    for (int i = 1; !Texto(raiz, "nfenumfatura" + std::to_string(i)).empty(); ++i) {
      const std::string k = std::to_string(i);
      auto& p = parcelas.New();
      p.Parcela = Texto(raiz, "nfenumfatura" + k);
      p.DataVencimento = ObterFilho(raiz, "nfedatfatura" + k, tcDat).AsDateTime();
      p.Valor = Decimal(raiz, "nfevalfatura" + k);
    }

    auto& v = n.Servico.Valores;
    LerDecimais(raiz, {{"nfevalor", &v.ValorServicos}, {"nfevaliss", &v.ValorIss},
                       {"nfevalissretido", &v.ValorIssRetido}, {"nfevaldescincondicional", &v.DescontoIncondicionado},
                       {"nfevaldescoutros", &v.DescontoCondicionado}, {"nfealiqpis", &v.AliquotaPis},
                       {"nfevalpis", &v.ValorPis}, {"nfealiqcofins", &v.AliquotaCofins},
                       {"nfevalcofins", &v.ValorCofins}, {"nfealiqcsll", &v.AliquotaCsll}, {"nfevalcsll", &v.ValorCsll},
                       {"nfealiqinss", &v.AliquotaInss}, {"nfevalinss", &v.ValorInss}, {"nfealiqirrf", &v.AliquotaIr},
                       {"nfevalirrf", &v.ValorIr}});
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
    v.ValorLiquidoNfse = v.ValorServicos;

    auto& itens = n.Servico.ItemServico;
    itens.Clear();
    for (int i = 1; !Texto(raiz, "nfeitemserv" + std::to_string(i)).empty(); ++i) {
      const std::string k = std::to_string(i);
      auto& item = itens.New();
      item.ItemListaServico = Texto(raiz, "nfeitemserv" + k);
      item.Aliquota = Decimal(raiz, "nfealiqserv" + k);
      item.ValorUnitario = Decimal(raiz, "nfevalserv" + k);
      item.Quantidade = 1;
      item.ValorTotal = item.ValorUnitario;
      if (i == 1) item.Descricao = RestaurarQuebras(Texto(raiz, "nfedescricaoservicos"));
    }
    return true;
  }

  bool LerXmlRps(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    n.Prestador.IdentificacaoPrestador.CpfCnpj = Texto(raiz, "usr");
    n.Prestador.ValorReceitaBruta = Decimal(raiz, "ssrecbr");
    n.Prestador.DataInicioAtividade = ObterFilho(raiz, "ssdtini", tcDatVcto).AsDateTime();
    n.IdentificacaoRps.Numero = Texto(raiz, "ctr");
    auto& t = n.Tomador;
    LerPessoa(raiz, t, {.CpfCnpj = "cnpj", .InscricaoMunicipal = "im", .InscricaoEstadual = "ie",
                        .RazaoSocial = "cnpjn", .Telefone = "fon", .Email = "mail",
                        .Endereco = {.Endereco = "lgr", .Numero = "num", .Complemento = "cpl", .Bairro = "bai",
                                     .xMunicipio = "cid", .UF = "est", .CEP = "cep"}});
    n.DataEmissao = ObterFilho(raiz, "dat", tcDatVcto).AsDateTime();
    auto& s = n.Servico;
    s.CodigoMunicipio = Texto(raiz, "loc");
    s.ItemListaServico = Texto(raiz, "iteser1");
    auto& v = s.Valores;
    v.IssRetido = Texto(raiz, "ret") == "SIM" ? stRetencao : stNormal;
    LerDecimais(raiz, {{"val", &v.ValorServicos}, {"iss", &v.ValorIss}, {"issret", &v.ValorIssRetido},
                       {"desci", &v.DescontoIncondicionado}, {"desco", &v.DescontoCondicionado}, {"inss", &v.ValorInss},
                       {"pis", &v.ValorPis}, {"cofins", &v.ValorCofins}, {"alqser1", &v.Aliquota}});
    auto& itens = s.ItemServico;
    itens.Clear();
    for (int i = 1; !Texto(raiz, "item" + std::to_string(i)).empty(); ++i) {
      const std::string k = std::to_string(i);
      auto& item = itens.New();
      item.ItemListaServico = Texto(raiz, "item" + k);
      item.Aliquota = Decimal(raiz, "aliq" + k);
      item.ValorUnitario = Decimal(raiz, "val" + k);
      if (i == 1) item.Descricao = RestaurarQuebras(Texto(raiz, "txt"));
    }
    return true;
  }

 private:
  static double Decimal(const TFiscalXmlNode& no, const std::string& nome) { return ObterFilho(no, nome, tcDe2).AsFloat(); }
};

// ------------------------------------------------------------------------------ web service

// The message is the body; the SOAP action is the platform's address, its service path and the
// operation, the emission's path depending on the environment.
template <const char* Base>
class TWebserviceWebFisco : public TWebserviceDeclarado<TFiscalNFSeWebserviceSoap11> {
 public:
  using TWebserviceDeclarado::TWebserviceDeclarado;

  virtual std::string ObterUrlBaseSoapAction() const { return Base; }

 protected:
  std::string AcaoSoap(const TOperacaoWs& op) override {
    if (op.Metodo == tmGerar) return ObterUrlBaseSoapAction() + (FContexto.Homologacao ? kAcaoEnvioHomologacao : kAcaoEnvio);
    return ObterUrlBaseSoapAction() + op.Acao;
  }
};

// ------------------------------------------------------------------------------ profile

template <const char* Base>
TPerfilProprio PerfilWebFiscoDe() {
  TPerfilProprio p;
  // The emission reply confirms the batch by its "OK" alone: no number, no protocol.
  p.EmissaoPelaSituacao = true;
  // The cancellation's reply is only the cancelled note's link: it names no note.
  p.CancelamentoSemNota = true;
  p.SemSubstituicao = true;
  p.ElementoRps = "";  // each RPS goes into the batch as written
  p.Identificador = "";
  p.ModoEnvio = meUnitario;
  p.UseCertificateHTTP = false;
  p.DetalharServico = true;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarUnitario, true}, {&S::ConsultarRps, true}, {&S::ConsultarNfse, true},
                {&S::CancelarNfse, true}};
  p.Validar = false;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_WebFisco>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_WebFisco>;
  p.Cliente = &TPerfilProprio::CriarCliente<TWebserviceWebFisco<Base>>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) { provedor.AtribuirNameSpace(""); };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  L.Corpo = TFormaCorpo::DadosPuros;
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.BaseAcao = TBaseAcao::Nenhuma;
  L.Limpeza = {"B", {}};
  const TListaTextos declaracoes = {"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
                                    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""};
  auto op = [&](TMetodo metodo, const char* acao) {
    TOperacaoWs o(metodo, "", acao, {"return", "item"});
    o.DeclaracoesEnvelope = declaracoes;
    return o;
  };
  L.Operacoes = {op(tmGerar, kAcaoEnvio), op(tmConsultarNFSePorRps, "wsnfeconsultaxml.php/ConsultaNfe"),
                 op(tmConsultarNFSe, "wsnfeconsultaxml.php/ConsultaNfe"),
                 op(tmCancelarNFSe, "wsnfecancela.php/CancelaNfe")};
  return p;
}

TPerfilProprio PerfilWebFisco() { return PerfilWebFiscoDe<kBaseWebFisco>(); }
TPerfilProprio PerfilFacundo() { return PerfilWebFiscoDe<kBaseFacundo>(); }
TPerfilProprio PerfilFGMaiss() { return PerfilWebFiscoDe<kBaseFGMaiss>(); }
TPerfilProprio PerfilPriMax() { return PerfilWebFiscoDe<kBasePriMax>(); }

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(WebFisco, TFiscalNFSeProviderProprio, PerfilWebFisco)
NFSE_DECLARAR_ADAPTADOR(Facundo, TFiscalNFSeProviderProprio, PerfilFacundo)
NFSE_DECLARAR_ADAPTADOR(FGMaiss, TFiscalNFSeProviderProprio, PerfilFGMaiss)
NFSE_DECLARAR_ADAPTADOR(PriMax, TFiscalNFSeProviderProprio, PerfilPriMax)

namespace nfse {
namespace {

using TFiscalXmlNode = fiscal::TFiscalXmlNode;

// The four platforms' provider: flat query and cancellation messages with the issuer's credentials,
// replies read from the "item" element ("okk" the situation or the message).
template <class Declarado>
class TProvedorWebFisco : public Declarado {
 public:
  using Declarado::Declarado;

 protected:
  using P = TFiscalNFSeProvider;

  // One child of a message, typed as the platform wants; the value escaped.
  static std::string E(const char* tag, const std::string& valor) {
    return ElementoEscapado(tag, valor, " xsi:type=\"xsd:string\"");
  }

  // The credentials every query and cancellation carries; false, with the error, when one is missing.
  bool Credenciais(TNFSeWebserviceResponse& R, std::string& xml) {
    const auto& g = this->Configuracoes().Geral();
    if (g.Emitente.CNPJ.empty()) return P::AdicionarErro(R, Cod130, Desc130), false;
    if (g.Emitente.WSUser.empty()) return P::AdicionarErro(R, Cod119, Desc119), false;
    if (g.Emitente.WSSenha.empty()) return P::AdicionarErro(R, Cod120, Desc120), false;
    if (g.CNPJPrefeitura.empty()) return P::AdicionarErro(R, Cod133, Desc133), false;
    xml = E("usuario", pk::trimBlanks(g.Emitente.WSUser)) + E("pass", pk::trimBlanks(g.Emitente.WSSenha)) +
          E("prf", g.CNPJPrefeitura) + E("usr", pk::trimBlanks(g.Emitente.CNPJ));
    return true;
  }

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override { R.ArquivoEnvio = params.Xml; }

  // In homologation the issuer goes as the test CNPJ the platform gave the municipality (a Params
  // key, one for an issuer in the Simples Nacional, one for any other): without it nothing is sent.
  void MontarEmissao(TNFSeEmiteResponse& R) override {
    if (this->AmbienteCodigo() == 2) {
      const auto& g = this->ConfigGeral();
      for (const auto& nota : this->FiscalNFSe().NotasFiscais()) {
        const char* chave = webfisco::ParamCnpjTeste(nota.NFSe().OptanteSimplesNacional == snSim);
        if (pk::trimBlanks(g.Params.ValorParametro(chave)).empty())
          return P::AdicionarErro(R, Cod999,
                                  std::string("O CNPJ de teste da homologação não foi informado: configure a chave ") +
                                      chave + " nos Params do município " + g.xMunicipio + " (" + g.CodIBGE + ").");
      }
    }
    Declarado::MontarEmissao(R);
  }

  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    if (R.NumeroRps.empty()) return P::AdicionarErro(R, Cod102, Desc102);
    std::string cred;
    if (!Credenciais(R, cred)) return;
    R.ArquivoEnvio = "<ConsultaNfe>" + cred + E("ctr", R.NumeroRps) + E("tipo", "2") + "</ConsultaNfe>";
  }

  void MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    const auto& inf = *R.InfConsultaNFSe;
    if (inf.NumeroIniNFSe.empty()) return P::AdicionarErro(R, Cod108, Desc108);
    std::string cred;
    if (!Credenciais(R, cred)) return;
    R.Metodo = tmConsultarNFSe;
    R.ArquivoEnvio = "<ConsultaNfe>" + cred + E("ctr", inf.NumeroIniNFSe) + E("tipo", "1") + "</ConsultaNfe>";
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty() && c.NumeroRps == 0) return P::AdicionarErro(R, Cod134, Desc134);
    if (c.MotCancelamento.empty()) return P::AdicionarErro(R, Cod110, Desc110);
    std::string cred;
    if (!Credenciais(R, cred)) return;
    const bool porRps = c.NumeroRps != 0;
    R.ArquivoEnvio = "<CancelaNfe>" + cred + E("ctr", porRps ? std::to_string(c.NumeroRps) : c.NumeroNFSe) +
                     E("tipo", porRps ? "2" : "1") + E("obs", c.MotCancelamento) + "</CancelaNfe>";
  }

  // ---- replies ----

  // Every "okk" of the reply that is not the platform's "OK" is a message of the platform, without
  // code.
  static void LerMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    for (const auto& item : raiz.FindAllAnyNs("okk")) {
      std::string texto = TNFSeRClass::Texto(item, "Descricao");
      if (texto.empty()) texto = pk::trimBlanks(item.Content());
      const std::string codigo = TNFSeRClass::Texto(item, "Codigo");
      if (codigo.empty() && pk::upperAscii(texto) == "OK") continue;
      TFiscalNFSeProvider::AdicionarEvento(R, true, codigo, texto, "");
    }
  }

  // Situacao from the first "okk": success when it is "OK" and no other message came beside it.
  void LerSituacao(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    R.Situacao = TNFSeRClass::Texto(raiz, "okk");
    LerMensagens(raiz, R);
    R.Sucesso = pk::upperAscii(pk::trimBlanks(R.Situacao)) == "OK" && R.Erros.Count() == 0;
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) { LerSituacao(raiz, R); });
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }

  // The NFS-e of a query reply: into the response, then attached to the invoice of its RPS (else of
  // its number, else a new one) and saved.
  void LerNFSe(TNFSeWebserviceResponse& R, std::string& numeroRps) {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerSituacao(raiz, R);
      numeroRps = TNFSeRClass::Texto(raiz, "nfenumerorps");
      R.NumeroNota = TNFSeRClass::Texto(raiz, "nfenumero");
      R.Data = webfisco::DataHora(TNFSeRClass::Texto(raiz, "nfedata"), TNFSeRClass::Texto(raiz, "nfehora"));
      R.CodigoVerificacao = TNFSeRClass::Texto(raiz, "nfeautenticacao");
      mensagens::CodigoVerificacaoProprio(R, R.CodigoVerificacao);
      R.Link = RestaurarEntidades(TNFSeRClass::Texto(raiz, "nfelink"));
      if (pk::upperAscii(TNFSeRClass::Texto(raiz, "nfestatus")) == "SIM") R.DescSituacao = "NFSe Cancelada";
      if (!R.Sucesso || R.NumeroNota.empty()) return;
      auto& notas = this->FiscalNFSe().NotasFiscais();
      TNotaFiscal* nota = numeroRps.empty() ? nullptr : notas.FindByRps(numeroRps);
      if (!nota) nota = notas.FindByNFSe(R.NumeroNota);
      nota = this->AnexarXmlNfse(nota, raiz.OuterXml());
      if (nota) this->GravarXmlNfse(*nota);
    });
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }

  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    std::string rps;
    LerNFSe(R, rps);
    R.NumeroRps = rps;
  }

  void LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override { LerNFSe(R, R.NumeroRps); }

  // "okk" holds the cancelled NFS-e's address on success (its link, no message of the platform's), the
  // platform's message otherwise (kept in MsgCanc, and the refusal's reason in Erros, without code).
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      auto& ret = *R.RetCancelamento;
      const std::string okk = TNFSeRClass::Texto(raiz, "okk");
      ret.Link = RestaurarEntidades(okk);
      R.Sucesso = webfisco::LinkDeCancelamento(ret.Link);
      ret.Sucesso = R.Sucesso ? "SIM" : "NÃO";
      if (!R.Sucesso) ret.MsgCanc = okk;
      // Every other "okk" is a message beside the platform's success form (its link), which then
      // confirms nothing ("Nota não encontrada" beside a link).
      const auto itens = raiz.FindAllAnyNs("okk");
      for (size_t i = 1; i < itens.size(); ++i) {
        const std::string texto = pk::trimBlanks(itens[i].Content());
        if (!texto.empty()) TFiscalNFSeProvider::AdicionarEvento(R, false, "", texto);
      }
      if (R.Sucesso) return;
      ret.Link.clear();
      if (!ret.MsgCanc.empty()) R.Erros.Add("", ret.MsgCanc);
    });
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(WebFisco, nfse::TProvedorWebFisco<nfse::TFiscalNFSeProviderWebFisco>)
NFSE_REGISTRAR_PROVEDOR(Facundo, nfse::TProvedorWebFisco<nfse::TFiscalNFSeProviderFacundo>)
NFSE_REGISTRAR_PROVEDOR(FGMaiss, nfse::TProvedorWebFisco<nfse::TFiscalNFSeProviderFGMaiss>)
NFSE_REGISTRAR_PROVEDOR(PriMax, nfse::TProvedorWebFisco<nfse::TFiscalNFSeProviderPriMax>)
