// Governa: the platform's flat "tcRps" documents (short "ts" fields, amounts with a decimal comma, a list
// of service lines) in a "tcLoteRps" batch headed by the issuer's registration, the file version and
// the access key; each message goes escaped as the one argument of a SOAP 1.1 operation of a .NET
// service. Issued invoices come back as a flat "Nfse" document. Versions 1.00 and 1.01 differ only in
// the RPS's issue-date and competence fields.
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/kit/proprio.h"
#include "nfse/kit/itens.h"
#include "nfse/conversao.h"
#include "nfse/escritor_leitor.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"

namespace nfse {

namespace {

using namespace fiscal;

constexpr int kMaxItens = 20;

// ------------------------------------------------------------------------------ writer

class TNFSeW_Governa : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("tcRps", NameSpaceRps(), ',');
    const TNFSe& n = *NFSe;
    const auto& t = n.Tomador;
    const auto& s = n.Servico;
    const auto& v = s.Valores;
    FInf = CriarElemento("tcInfRps");
    EscreverCampos(*this, FInf, {{tcStr, "tsNumRps", 1, 10, 1, n.IdentificacaoRps.Numero, "Numero do RPS"},
                                 {tcStr, "tsCodVer", 1, 10, 1, n.CodigoVerificacao},
                                 {tcStr, "tsVrsImp", 1, 1, 1, FpAOwner->ConfigGeral().Params.ValorParametro("VersaoImpressao")},
                                 {tcStr, "tsNumDocTmd", 11, 14, 1, t.IdentificacaoTomador.CpfCnpj},
                                 {tcStr, "tsInsEstTmd", 1, 20, 1, t.IdentificacaoTomador.InscricaoEstadual},
                                 {tcStr, "tsTlfTmd", 1, 11, 1, t.Contato.Telefone},
                                 {tcStr, "tsInsMunTmd", 1, 20, 1, t.IdentificacaoTomador.InscricaoMunicipal},
                                 {tcStr, "tsNomTmd", 5, 100, 1, t.RazaoSocial},
                                 {tcStr, "tsDesEndTmd", 5, 100, 1, t.Endereco.Endereco},
                                 {tcStr, "tsNomBaiTmd", 1, 60, 1, t.Endereco.Bairro},
                                 {tcStr, "tsNomCidTmd", 1, 60, 1, t.Endereco.xMunicipio},
                                 {tcStr, "tsCodEstTmd", 2, 2, 1, t.Endereco.UF},
                                 {tcStr, "tsCEPTmd", 8, 8, 1, t.Endereco.CEP},
                                 {tcStr, "tsEmlTmd", 1, 50, 1, t.Contato.Email},
                                 {tcStr, "tsCodAti", 4, 10, 1, s.CodigoTributacaoMunicipio}});
    Valor("tsPerAlq", 15, v.Aliquota);

    const std::string regime = RegRecToStr(n.RegRec);
    if (!regime.empty()) {
      Texto("tsRegRec", 1, 2, regime);
      Texto("tsFrmRec", 1, 2, FrmRecToStr(n.FrmRec));
      const std::string emissao = FormatDateTime("yyyymmdd", n.DataEmissao);
      if (VersaoNFSe == ve101) {
        EscreverCampos(*this, FInf, {{tcStr, "tsMesCmp", 1, 4, 1, FormatDateTime("mm", n.Competencia)},
                                     {tcStr, "tsAnoCmp", 1, 4, 1, FormatDateTime("yyyy", n.Competencia)},
                                     {tcStr, "tsDatEmsRps", 8, 8, 1, emissao}});
      } else if (VersaoNFSe == ve100) {
        EscreverCampos(*this, FInf, {{tcStr, "tsDatEmsRps", 8, 8, 1, emissao},
                                     {tcStr, "tsAnoCpt", 1, 4, 1, FormatDateTime("yyyy", n.Competencia)},
                                     {tcStr, "tsMesCpt", 1, 4, 1, FormatDateTime("mm", n.Competencia)}});
      }
    } else {
      Texto("tsFrmTrb", 1, 2, "11");
      Texto("tsTipRec", 1, 1, n.TipoRecolhimento);
    }

    EscreverCampos(*this, FInf, {{tcDe2, "tsVlrRep", 1, 16, 1, v.ValorRepasse},
                                 {tcDe2, "tsVlrDed", 1, 16, 1, v.ValorDeducoes},
                                 {tcDe2, "tsVlrDsc", 1, 16, 1, v.DescontoCondicionado},
                                 {tcDe2, "tsVlrPIS", 1, 16, 1, v.ValorPis},
                                 {tcDe2, "tsVlrCOFINS", 1, 16, 1, v.ValorCofins},
                                 {tcDe2, "tsVlrINSS", 1, 16, 1, v.ValorInss}, {tcDe2, "tsVlrIR", 1, 16, 1, v.ValorIr},
                                 {tcDe2, "tsVlrCSLL", 1, 16, 1, v.ValorCsll},
                                 {tcDe2, "tsVlrOtrRtn", 1, 16, 1, v.valorOutrasRetencoes}});
    if (!regime.empty()) {
      EscreverCampos(*this, FInf, {{tcStr, "tsEstServ", 2, 2, 1, s.UFPrestacao.empty() ? t.Endereco.UF : s.UFPrestacao},
                                   {tcStr, "tsMunSvc", 1, 7, 1, s.CodigoMunicipio.empty() ? t.Endereco.CodigoMunicipio : s.CodigoMunicipio},
                                   {tcStr, "tsDesOtrRtn", 1, 1000, 1, v.DescricaoOutrasRetencoes}});
    }
    Texto("tsObs", 1, 1000, n.OutrasInformacoes);

    TFiscalXmlNode itens = CriarElemento("tcItensRps");
    int i = 0;
    for (const auto& item : ItensOuServicoDaNota(n)) {
      TFiscalXmlNode e = CriarElemento("tcItemRps");
      EscreverCampos(*this, e, {{tcInt, "tsSeqItem", 1, 2, 1, ++i}, {tcStr, "tsDesSvc", 1, 100, 1, item.Descricao},
                                {tcDe2, "tsVlrUnt", 1, 16, 1, item.ValorUnitario}});
      itens.AppendChild(e);
    }
    if (i > kMaxItens)
      AdicionarAlerta("#54", "tcItemRps", "",
                      "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(kMaxItens));
    FInf.AppendChild(itens);
    raiz.AppendChild(FInf);
    return true;
  }

 private:
  void Texto(const char* tag, int min, int max, const std::string& valor, const char* descricao = "") {
    AnexarCampo(FInf, tcStr, tag, min, max, 1, valor, descricao);
  }
  void Valor(const char* tag, int max, double valor) { AnexarCampo(FInf, tcDe2, tag, 1, max, 1, valor); }

  TFiscalXmlNode FInf;
};

// ------------------------------------------------------------------------------ reader

// An RPS completes the invoice in hand; the service lines of a document replace the invoice's.
class TNFSeR_Governa : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The kind is the root's local name: "tcRps" is our RPS, anything else holds the issued "Nfse".
  bool LerXml() override {
    return LerPelaRaiz([](const TFiscalXmlNode& raiz) { return raiz.LocalName() != "tcRps"; });
  }

  bool LerXmlRps(const TFiscalXmlNode& raiz) override {
    TFiscalXmlNode rps = raiz.FindAnyNs("tcRps");
    TFiscalXmlNode inf = rps ? rps.FindAnyNs("tcInfRps") : raiz.FindAnyNs("tcInfRps");
    if (!inf) return true;
    TNFSe& n = *NFSe;
    auto& t = n.Tomador;
    auto& s = n.Servico;
    auto& v = s.Valores;
    LerTextos(inf, {{"tsNumRps", &n.IdentificacaoRps.Numero}, {"tsCodVer", &n.CodigoVerificacao},
                    {"tsCodAti", &s.CodigoTributacaoMunicipio}, {"tsDesOtrRtn", &v.DescricaoOutrasRetencoes},
                    {"tsEstServ", &s.UFPrestacao}, {"tsMunSvc", &s.CodigoMunicipio}});
    LerPessoa(inf, t, {.CpfCnpj = "tsNumDocTmd", .InscricaoMunicipal = "tsInsMunTmd", .InscricaoEstadual = "tsInsEstTmd",
                       .RazaoSocial = "tsNomTmd", .Email = "tsEmlTmd",
                       .Endereco = {.Endereco = "tsDesEndTmd", .Bairro = "tsNomBaiTmd", .xMunicipio = "tsNomCidTmd",
                                    .UF = "tsCodEstTmd", .CEP = "tsCEPTmd"}});
    LerDecimais(inf, {{"tsPerAlq", &v.Aliquota}, {"tsVlrRep", &v.ValorRepasse}, {"tsVlrDed", &v.ValorDeducoes},
                      {"tsVlrDsc", &v.DescontoCondicionado}, {"tsVlrPIS", &v.ValorPis}, {"tsVlrCOFINS", &v.ValorCofins},
                      {"tsVlrINSS", &v.ValorInss}, {"tsVlrIR", &v.ValorIr}, {"tsVlrCSLL", &v.ValorCsll},
                      {"tsVlrOtrRtn", &v.valorOutrasRetencoes}});
    bool ok = false;
    n.RegRec = StrToRegRec(ok, Texto(inf, "tsRegRec"));
    if (!ok) n.RegRec = regNenhum;
    n.FrmRec = StrToFrmRec(ok, Texto(inf, "tsFrmRec"));
    if (!ok) n.FrmRec = frmNenhum;
    n.DataEmissao = ObterFilho(inf, "tsDatEmsRps", tcDat).AsDateTime();
    n.TipoRecolhimento = Texto(inf, "tsTipRec");
    n.OutrasInformacoes = RestaurarQuebras(Texto(inf, "tsObs"));

    if (TFiscalXmlNode itens = inf.FindAnyNs("tcItensRps")) {
      s.ItemServico.Clear();
      double soma = 0;
      for (const auto& e : itens.FindAllAnyNs("tcItemRps")) {
        auto& item = s.ItemServico.New();
        item.Descricao = RestaurarQuebras(Texto(e, "tsDesSvc"));
        item.ValorUnitario = Valor(e, "tsVlrUnt");
        item.Quantidade = 1;
        item.ValorTotal = item.Quantidade * item.ValorUnitario;
        soma += item.ValorTotal;
      }
      v.ValorServicos = v.ValorLiquidoNfse = v.BaseCalculo = Dinheiro(soma);
      v.ValorIss = Dinheiro(v.Aliquota / 100 * v.BaseCalculo);
    }
    return true;
  }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    TFiscalXmlNode no = raiz.LocalName() == "Nfse" ? raiz : raiz.FindAnyNs("Nfse");
    if (!no) return true;
    TNFSe& n = *NFSe;
    LerTextos(no, {{"NumNot", &n.Numero}, {"CodVer", &n.CodigoVerificacao}, {"TipRec", &n.TipoRecolhimento},
                   {"NumRps", &n.IdentificacaoRps.Numero}, {"CodAti", &n.Servico.CodigoCnae}});
    n.DataEmissao = ObterFilho(no, "DtemiNfse", tcDatHor).AsDateTime();
    n.Competencia = n.DataEmissao;
    n.OutrasInformacoes = RestaurarQuebras(Texto(no, "Obs"));
    LerPessoa(no, n.Prestador,
              {.CpfCnpj = "CNPJPr", .InscricaoMunicipal = "CodCadBic", .InscricaoEstadual = "IEPr", .RazaoSocial = "RzSocialPr",
               .Endereco = {.Endereco = "EndLogradouroPr", .Numero = "EndNumeroPr", .Complemento = "EndComplPr",
                            .Bairro = "EndBairroPr", .xMunicipio = "EndCidadePr", .UF = "EndUFPr", .CEP = "EndCEPPr"}});
    LerPessoa(no, n.Tomador,
              {.CpfCnpj = "NumDocTmd", .InscricaoEstadual = "InscricaoEstadual", .RazaoSocial = "NomTmd",
               .Endereco = {.Endereco = "DesEndTmd", .Bairro = "NomBaiTmd", .xMunicipio = "NomCidTmd", .UF = "CodEstTmd",
                            .CEP = "CEPTmd"}});
    auto& s = n.Servico;
    s.Discriminacao = RestaurarQuebras(Texto(no, "DesSvc"));
    s.ItemServico.Clear();
    LerItensDiscriminacao(s.Discriminacao);
    s.Descricao = RestaurarQuebras(Texto(no, "DescricaoServ"));
    auto& v = s.Valores;
    LerDecimais(no, {{"VlrUnt", &v.ValorServicos}, {"VlrPIS", &v.ValorPis}, {"VlrCofins", &v.ValorCofins},
                     {"VlrINSS", &v.ValorInss}, {"VlrIR", &v.ValorIr}});
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
    v.ValorLiquidoNfse = 0;
    const auto linhas = no.FindAllAnyNs("ItemNfse");
    if (!linhas.empty()) s.ItemServico.Clear();
    for (const auto& e : linhas) {
      auto& item = s.ItemServico.New();
      item.Descricao = RestaurarQuebras(Texto(e, "DesSvc"));
      item.Quantidade = Valor(e, "QdeSvc");
      item.ValorUnitario = Valor(e, "VlrUnt");
      item.ValorTotal = Dinheiro(item.Quantidade * item.ValorUnitario);
      v.ValorLiquidoNfse = Dinheiro(v.ValorLiquidoNfse + item.ValorTotal);
    }
    LerCampoLink();
    return true;
  }

 private:
  static double Valor(const TFiscalXmlNode& no, const char* nome) { return ObterFilho(no, nome, tcDe2).AsFloat(); }
};

// ------------------------------------------------------------------------------ profile

TPerfilProprio PerfilGoverna() {
  TPerfilProprio p;
  p.SemSubstituicao = true;
  p.ElementoRps = "tcRps";
  p.Identificador = "";
  p.UseCertificateHTTP = false;
  p.ModoEnvio = meLoteAssincrono;
  p.ConsultaNFSe = false;
  p.DetalharServico = true;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerChaveAcesso};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, true}, {&S::ConsultarRps, true}, {&S::CancelarNfse, true}};
  p.NameSpaceDocumento = kNameSpaceTempuri;
  p.Validar = false;  // the platform publishes no schema
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_Governa>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_Governa>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    provedor.ConfigGeral().Autenticacao.RequerCertificado = false;
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  // The message escaped whole ("&" first) in the operation's one argument.
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "tem:pArquivoXML";
  L.PrefixoNameSpace = "tem";
  L.NameSpace = kNameSpaceTempuri;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::NameSpace;  // the namespace followed by the operation's name
  L.SeparadorAcao = "";
  // The Body's content with the escaped result decoded once ("&amp;" kept readable), no declaration.
  L.Limpeza = {"BGX", {}};
  auto op = [](TMetodo metodo, const std::string& nome, const char* resultado) {
    return TOperacaoWs(metodo, "tem:" + nome, nome, {nome + "Result", resultado});
  };
  L.Operacoes = {op(tmRecepcionar, "RecepcionarLoteRps", "tcRetornoLoteRps"),
                 op(tmConsultarNFSePorRps, "RecepcionarConsultaRPS", "tcRetornoConsultaRPS"),
                 op(tmCancelarNFSe, "RecepcionarLoteNotasCanceladas", "tcRetornoLoteCancelamento")};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Governa, TFiscalNFSeProviderProprio, PerfilGoverna)

namespace nfse {
namespace {

using TFiscalXmlNode = fiscal::TFiscalXmlNode;

class TProvedorGoverna : public TFiscalNFSeProviderGoverna {
 public:
  using TFiscalNFSeProviderGoverna::TFiscalNFSeProviderGoverna;

  void AjustarPadroes() override {
    TFiscalNFSeProviderGoverna::AjustarPadroes();
    FpVersaoArquivo = FConfigGeral.Params.ValorParametro("VersaoArquivo");
  }

 protected:
  // What every message begins with: the issuer's registration (its digits), the file version and the
  // access key.
  std::string Cabecalho() {
    const auto& emitente = Configuracoes().Geral().Emitente;
    return ElementoEscapado("tsCodCadBic", fiscal::OnlyNumber(emitente.InscMun)) +
           ElementoEscapado("tsVrsArq", FpVersaoArquivo) + ElementoEscapado("tsChvAcs", emitente.WSChaveAcesso);
  }

  // The RPS as a plain "tcRps" element, its namespace declaration dropped.

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    R.ArquivoEnvio = "<tcLoteRps>" + Cabecalho() + params.Xml + "</tcLoteRps>";
  }

  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    if (R.NumeroRps.empty()) return AdicionarErro(R, Cod102, Desc102);
    if (R.CodigoVerificacao.empty()) return AdicionarErro(R, Cod117, Desc117);
    R.ArquivoEnvio = "<tcConsultaRPS>" + Cabecalho() + "<tcInfConsultaRPS>" +
                     ElementoEscapado("tsNumRPS", R.NumeroRps) + ElementoEscapado("tsCodVer", R.CodigoVerificacao) +
                     "</tcInfConsultaRPS></tcConsultaRPS>";
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (c.CodVerificacao.empty()) return AdicionarErro(R, Cod117, Desc117);
    if (c.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    R.ArquivoEnvio = "<tcLoteCancelamento>" + Cabecalho() + "<tcNotCan><tcInfNotCan>" +
                     ElementoEscapado("tsNumNot", c.NumeroNFSe) + ElementoEscapado("tsCodVer", c.CodVerificacao) +
                     ElementoEscapado("tsDesMotCan", c.MotCancelamento) +
                     "</tcInfNotCan></tcNotCan></tcLoteCancelamento>";
  }

  // ---- replies ----

  // A flag other than "V" is a refusal: an error with the flag as its code and the platform's text (the
  // element itself when it gives none).
  static void ErroDaBandeira(TNFSeWebserviceResponse& R, const TFiscalXmlNode& no, const char* bandeira) {
    const std::string flag = TNFSeRClass::Texto(no, bandeira);
    if (flag == "V") return;
    std::string descricao = TNFSeRClass::Texto(no, "tsDesOco");
    if (descricao.empty()) descricao = no.OuterXml();
    R.Erros.Add(flag, descricao);
  }
  // The validation messages of a reply.
  static void LerListaMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R, const char* item) {
    for (const auto& m : raiz.FindAllAnyNs(item)) ErroDaBandeira(R, m, "tsFlgEtt");
  }
  // Every item of a reply's result list; X203 when a reply without messages holds none.
  static std::vector<TFiscalXmlNode> Itens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R, const char* lista,
                                           const char* item) {
    TFiscalXmlNode no = raiz.FindAnyNs(lista);
    std::vector<TFiscalXmlNode> itens = no ? no.FindAllAnyNs(item) : std::vector<TFiscalXmlNode>{};
    if (itens.empty() && R.Erros.Count() == 0) AdicionarErro(R, Cod203, Desc203);
    return itens;
  }
  static void Resumo(TNFSeWebserviceResponse& R, const TFiscalXmlNode& no) {
    auto& r = R.Resumos.New();
    r.NumeroRps = TNFSeRClass::Texto(no, "tsNumRps");
    r.NumeroNota = TNFSeRClass::Texto(no, "tsNumNot");
    r.CodigoVerificacao = TNFSeRClass::Texto(no, "tsCodVer");
    r.Situacao = TNFSeRClass::Texto(no, "tsFlgRet");
    r.DescSituacao = TNFSeRClass::Texto(no, "tsDesOco");
    R.NumeroNota = r.NumeroNota;
    R.Situacao = r.Situacao;
    R.DescSituacao = r.DescSituacao;
    mensagens::CodigoVerificacaoProprio(R, r.CodigoVerificacao);
    if (auto* c = dynamic_cast<TNFSeCancelaNFSeResponse*>(&R)) c->CodigoVerificacao = r.CodigoVerificacao;
  }

  // Each RPS of the batch: a summary (the response keeps the last one's), an error when refused.
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R, "tcValidaLoteRps");
      for (const auto& no : Itens(raiz, R, "tcRetRps", "tcInfRetRps")) {
        ErroDaBandeira(R, no, "tsFlgRet");
        Resumo(R, no);
        R.NumeroRps = TNFSeRClass::Texto(no, "tsNumRps");
      }
    });
    R.Sucesso = R.Erros.Count() == 0;
  }

  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R, "tcValidaConsultaRPS");
      const auto itens = Itens(raiz, R, "tcRetConsultaRPS", "tcInfRetConsultaRPS");
      if (itens.empty()) return;
      ErroDaBandeira(R, itens.front(), "tsFlgRet");
      Resumo(R, itens.front());
      // The RPS the reply names, beside the one asked for (the common rule compares them).
      static_cast<TNFSeWebserviceResponse&>(R).NumeroRps = TNFSeRClass::Texto(itens.front(), "tsNumRps");
    });
    R.Sucesso = R.Erros.Count() == 0;
  }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R, "tcValidaLoteCancelamento");
      for (const auto& no : Itens(raiz, R, "tcRetNotCan", "tcInfRetNotCan")) {
        ErroDaBandeira(R, no, "tsFlgRet");
        Resumo(R, no);
        // The note it names cancelled (the common rule checks the one asked for is among them).
        if (no.FindAnyNs("tsNumNot")) R.RetCancelamento->NotasCanceladas.New().NumeroNota = TNFSeRClass::Texto(no, "tsNumNot");
      }
    });
    R.Sucesso = R.Erros.Count() == 0;
  }

  // The file version sent in every message (the municipality's Params key "VersaoArquivo").
  std::string FpVersaoArquivo;
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Governa, nfse::TProvedorGoverna)
