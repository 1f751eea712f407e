// Conam: the platform's own RPS document "Reg20Item" (amounts with a decimal comma) sent in a batch
// "Sdt_processarpsin" with its period, tax regime and totals; the platform answers with a protocol,
// by which the situation and the NFS-e of the batch are queried. Five SOAP 1.1 operations with fixed
// actions, each message as it stands inside the platform's element (the link query's escaped), the
// taxpayer's platform login in every message. Nothing is validated; the RPS are signed only when the
// signing configuration asks for it.
#include <algorithm>
#include <cstdio>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/edicao.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/kit/proprio.h"
#include "nfse/escritor_leitor.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"

namespace nfse {
namespace {

using namespace fiscal;

// City names as the platform takes them: apostrophes made blanks, a to z in upper case.
std::string Cidade(std::string nome) {
  for (char& c : nome) {
    if (c == '\'') c = ' ';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return nome;
}

// The federal taxes of an invoice whose rates are above zero, in the platform's order.
struct TTributo {
  const char* Sigla;
  double Aliquota, Valor;
};
std::vector<TTributo> Tributos(const TValores& v) {
  std::vector<TTributo> t;
  for (const TTributo& x : {TTributo{"PIS", v.AliquotaPis, v.ValorPis}, TTributo{"COFINS", v.AliquotaCofins, v.ValorCofins},
                            TTributo{"CSLL", v.AliquotaCsll, v.ValorCsll}, TTributo{"INSS", v.AliquotaInss, v.ValorInss},
                            TTributo{"IR", v.AliquotaIr, v.ValorIr}})
    if (x.Aliquota > 0 || x.Aliquota != x.Aliquota) t.push_back(x);  // a rate that is no number counts
  return t;
}

// ------------------------------------------------------------------------------ writer

class TNFSeW_Conam : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("Reg20Item", {}, ',');
    const TNFSe& n = *NFSe;
    const auto& v = n.Servico.Valores;
    const auto& t = n.Tomador;
    const auto& p = n.Prestador;
    const std::string quebra = FpAOwner->ConfigGeral().QuebradeLinha;
    auto quebras = [&](std::string s) {
      ReplaceAll(s, ";", quebra);
      return s;
    };

    AnexarCampo(raiz, tcStr, "TipoNFS", 1, 3, 1, n.IdentificacaoRps.Tipo == trRPS ? "RPS" : "RPC");
    AnexarCampo(raiz, tcStr, "NumRps", 1, 9, 1, n.IdentificacaoRps.Numero, "Numero do RPS");
    AnexarCampo(raiz, tcStr, "SerRps", 1, 3, 1,
                n.IdentificacaoRps.Serie.empty() ? std::string("001") : n.IdentificacaoRps.Serie, "Serie do RPS");
    EscreverCampos(*this, raiz, {{tcStr, "DtEmi", 1, 10, 1, n.DataEmissaoRps == 0 ? std::string() : FormatDateTime("dd/mm/yyyy", n.DataEmissaoRps)},
                                 {tcStr, "RetFonte", 1, 3, 1, v.IssRetido == stNormal ? "NAO" : "SIM"},
                                 {tcStr, "CodSrv", 1, 5, 1, n.Servico.ItemListaServico},
                                 {tcStr, "DiscrSrv", 1, 4000, 1, quebras(n.Servico.Discriminacao)},
                                 {tcDe2, "VlNFS", 1, 16, 1, v.ValorServicos},
                                 {tcDe2, "VlDed", 1, 16, 1, v.ValorDeducoes},
                                 {tcStr, "DiscrDed", 1, 4000, 1, quebras(v.JustificativaDeducao)},
                                 {tcDe2, "VlBasCalc", 1, 16, 1, v.BaseCalculo}, {tcDe2, "AlqIss", 1, 5, 1, v.Aliquota},
                                 {tcDe2, "VlIss", 1, 16, 1, v.ValorIss},
                                 {tcDe2, "VlIssRet", 1, 16, 1, v.ValorIssRetido}});

    // The taker's class: a consumer without document, a taker abroad, or an identified one.
    const std::string doc = pk::trimBlanks(t.IdentificacaoTomador.CpfCnpj);
    const bool consumidor = doc == "CONSUMIDOR", exterior = doc == "EXTERIOR";
    std::string fone = OnlyNumber(t.Contato.Telefone);
    if (fone.size() > 8) fone = fone.substr(fone.size() - 8);
    EscreverCampos(*this, raiz, {{tcStr, "CpfCnpTom", 1, 14, 1, consumidor || exterior ? doc : OnlyNumber(doc)},
                                 {tcStr, "RazSocTom", 1, 60, 1, t.RazaoSocial},
                                 {tcStr, "TipoLogtom", 1, 10, 1, t.Endereco.TipoLogradouro},
                                 {tcStr, "LogTom", 1, 60, 1, t.Endereco.Endereco},
                                 {tcStr, "NumEndTom", 1, 10, 1, t.Endereco.Numero},
                                 {tcStr, "ComplEndTom", 1, 60, 1, t.Endereco.Complemento},
                                 {tcStr, "BairroTom", 1, 60, 1, t.Endereco.Bairro}});
    AnexarCampo(raiz, tcStr, "MunTom", 1, 60, 1,
                consumidor ? Cidade(p.Endereco.xMunicipio) : exterior ? "EXTERIOR" : Cidade(t.Endereco.xMunicipio));
    EscreverCampos(*this, raiz, {{tcStr, "SiglaUFTom", 2, 2, 1, consumidor ? p.Endereco.UF : exterior ? "EX" : t.Endereco.UF},
                                 {tcStr, "CepTom", 1, 8, 1, consumidor || exterior ? "00000000" : OnlyNumber(t.Endereco.CEP)},
                                 {tcStr, "Telefone", 1, 10, 1, consumidor ? std::string() : fone},
                                 {tcStr, "InscricaoMunicipal", 1, 20, 1, consumidor || exterior ? std::string() : t.IdentificacaoTomador.InscricaoMunicipal}});
    if (n.LogradouLocalPrestacaoServico == llpPrestador) {
      EscreverCampos(*this, raiz, {{tcStr, "TipoLogLocPre", 1, 10, 1, p.Endereco.TipoLogradouro},
                                   {tcStr, "LogLocPre", 1, 60, 1, p.Endereco.Endereco},
                                   {tcStr, "NumEndLocPre", 1, 10, 1, p.Endereco.Numero},
                                   {tcStr, "ComplEndLocPre", 1, 60, 1, p.Endereco.Complemento},
                                   {tcStr, "BairroLocPre", 1, 60, 1, p.Endereco.Bairro},
                                   {tcStr, "MunLocPre", 1, 60, 1, Cidade(p.Endereco.xMunicipio)},
                                   {tcStr, "SiglaUFLocpre", 2, 2, 1, p.Endereco.UF},
                                   {tcStr, "CepLocPre", 1, 8, 1, p.Endereco.CEP}});
    }
    AnexarCampo(raiz, tcStr, "Email1", 1, 120, 1, t.Contato.Email);
    if (n.email.Count() > 0) AnexarCampo(raiz, tcStr, "Email2", 1, 120, 1, n.email[0].emailCC);
    if (n.email.Count() > 1) AnexarCampo(raiz, tcStr, "Email3", 1, 120, 1, n.email[1].emailCC);

    const auto tributos = Tributos(v);
    if (!tributos.empty()) {
      TFiscalXmlNode reg30 = CriarElemento("Reg30");
      for (const auto& x : tributos) {
        TFiscalXmlNode item = CriarElemento("Reg30Item");
        EscreverCampos(*this, item, {{tcStr, "TributoSigla", 1, 6, 1, x.Sigla},
                                     {tcDe2, "TributoAliquota", 1, 5, 1, x.Aliquota},
                                     {tcDe2, "TributoValor", 1, 16, 1, x.Valor}});
        reg30.AppendChild(item);
      }
      raiz.AppendChild(reg30);
    }
    return true;
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_Conam : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  bool LerXml() override { return LerDocumento(); }

  // Both documents are "Reg20Item" elements: the platform's NFS-e carries its number (NumNf), the RPS
  // this layout writes never does.
  bool TemFimInfNfse(const std::string& texto) override { return texto.find("<NumNf>") != std::string::npos; }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    n.SituacaoNfse = snNormal;
    TFiscalXmlNode no = Item(raiz);
    if (!no) no = raiz.FindAnyNs("CompNfse");
    if (!no) return true;

    n.Numero = Texto(no, "NumNf");
    n.SeriePrestacao = Texto(no, "SerNf");
    if (Texto(no, "SitNf") == "2") n.SituacaoNfse = snCancelado;
    n.MotivoCancelamento = Texto(no, "MotivoCncNf");
    std::string emissao = Texto(no, "DtEmi");
    if (emissao.empty()) emissao = Texto(no, "DtEmiNf");
    if (!emissao.empty()) n.Competencia = n.DataEmissao = Data(emissao);
    n.DataEmissaoRps = Data(Texto(no, "DtEmiRps"));
    n.dhRecebimento = DataHora(Texto(no, "DtHrGerNf"));
    if (n.dhRecebimento == 0) n.dhRecebimento = Now();
    n.IdentificacaoRps.Numero = Texto(no, "NumRps");
    n.IdentificacaoRps.Serie = Texto(no, "SerRps");
    n.InfID.ID = OnlyNumber(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;
    n.CodigoVerificacao = Texto(no, "CodVernf");
    n.OptanteSimplesNacional = Texto(no, "TipoTribPre") == "SN" ? snSim : snNao;
    const std::string adesao = Texto(no, "DtAdeSN");
    if (!adesao.empty() && adesao != "/  /") n.DataOptanteSimplesNacional = Data(adesao);

    auto& p = n.Prestador;
    LerPessoa(no, p, {.CpfCnpj = "CpfCnpjPre", .InscricaoMunicipal = "CodCadBic", .InscricaoEstadual = "IEPr",
                      .RazaoSocial = "RazSocPre",
                      .Endereco = {.Endereco = "LogPre", .Numero = "NumEndPre", .Complemento = "ComplEndPre",
                                   .Bairro = "BairroPre", .xMunicipio = "MunPre", .UF = "SiglaUFPre",
                                   .CEP = "CepPre"}});

    auto& s = n.Servico;
    s.Discriminacao = RestaurarQuebras(Texto(no, "DiscrSrv"));
    LerItensDiscriminacao(s.Discriminacao);
    s.ItemListaServico = Texto(no, "CodSrv");
    s.xItemListaServico = ObterDescricaoServico(s.ItemListaServico);

    // VlNFS is the services' value; the retained ISS comes off it once, in the net value.
    auto& v = s.Valores;
    const double retido = Decimal(no, "VlIssRet");
    const double valor = Decimal(no, "VlNFS");
    n.ValoresNfse.ValorLiquidoNfse = retido > 0 ? valor - retido : valor;
    LerDecimais(no, {{"VlBasCalc", &n.ValoresNfse.BaseCalculo}, {"AlqIss", &n.ValoresNfse.Aliquota},
                     {"VlIss", &n.ValoresNfse.ValorIss}});
    v.ValorServicos = valor;
    v.ValorLiquidoNfse = n.ValoresNfse.ValorLiquidoNfse;
    v.BaseCalculo = n.ValoresNfse.BaseCalculo;
    v.Aliquota = n.ValoresNfse.Aliquota;
    v.ValorIssRetido = retido;
    v.IssRetido = retido > 0 ? stRetencao : stNormal;
    v.ValorIss = retido > 0 ? 0 : n.ValoresNfse.ValorIss;
    v.ValorDeducoes = Decimal(no, "VlDed");
    v.JustificativaDeducao = Texto(no, "DiscrDed");

    auto& t = n.Tomador;
    LerPessoa(no, t, {.CpfCnpj = "CpfCnpjTom", .RazaoSocial = "RazSocTom",
                      .Endereco = {.Endereco = "LogTom", .Numero = "NumEndTom", .Complemento = "ComplEndTom",
                                   .Bairro = "BairroTom", .xMunicipio = "MunTom", .UF = "SiglaUFTom",
                                   .CEP = "CepTom"}});
    LerTributos(no);
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
    LerCampoLink();
    return true;
  }

  bool LerXmlRps(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    TFiscalXmlNode no = Item(raiz);
    if (!no) return true;
    n.IdentificacaoRps.Tipo = Texto(no, "TipoNFS") == "RPS" ? trRPS : trNone;
    n.IdentificacaoRps.Numero = Texto(no, "NumRps");
    n.IdentificacaoRps.Serie = Texto(no, "SerRps");
    const std::string emissao = Texto(no, "DtEmi");
    if (!emissao.empty()) n.Competencia = n.DataEmissaoRps = Data(emissao);
    auto& s = n.Servico;
    auto& v = s.Valores;
    s.ItemListaServico = Texto(no, "CodSrv");
    s.Discriminacao = RestaurarQuebras(Texto(no, "DiscrSrv"));
    LerItensDiscriminacao(s.Discriminacao);
    v.IssRetido = Texto(no, "RetFonte") == "NAO" ? stNormal : stRetencao;
    v.JustificativaDeducao = Texto(no, "DiscrDed");
    LerDecimais(no, {{"VlNFS", &v.ValorServicos}, {"VlDed", &v.ValorDeducoes}, {"VlBasCalc", &v.BaseCalculo},
                     {"AlqIss", &v.Aliquota}, {"VlIss", &v.ValorIss}, {"VlIssRet", &v.ValorIssRetido}});
    auto& t = n.Tomador;
    t.Endereco.TipoLogradouro = Texto(no, "TipoLogtom");
    LerPessoa(no, t, {.CpfCnpj = "CpfCnpTom", .InscricaoMunicipal = "InscricaoMunicipal", .RazaoSocial = "RazSocTom",
                      .Telefone = "Telefone", .Email = "Email1",
                      .Endereco = {.Endereco = "LogTom", .Numero = "NumEndTom", .Complemento = "ComplEndTom",
                                   .Bairro = "BairroTom", .xMunicipio = "MunTom", .UF = "SiglaUFTom",
                                   .CEP = "CepTom"}});
    auto& p = n.Prestador;
    p.Endereco.Endereco = Texto(no, "LogLocPre");
    n.LogradouLocalPrestacaoServico = p.Endereco.Endereco != t.Endereco.Endereco ? llpPrestador : llpTomador;
    p.Endereco.TipoLogradouro = Texto(no, "TipoLogLocPre");
    LerEndereco(no, p.Endereco, {.Numero = "NumEndLocPre", .Complemento = "ComplEndLocPre", .Bairro = "BairroLocPre",
                                 .xMunicipio = "MunLocPre", .UF = "SiglaUFLocpre", .CEP = "CepLocPre"});
    for (const char* tag : {"Email2", "Email3"})
      if (const std::string e = Texto(no, tag); !e.empty()) n.email.New().emailCC = e;
    LerTributos(no);
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
    return true;
  }

 private:
  // The Reg20Item under the root, or the root itself.
  static TFiscalXmlNode Item(const TFiscalXmlNode& raiz) {
    return raiz.LocalName() == "Reg20Item" ? raiz : raiz.FindAnyNs("Reg20Item");
  }
  static double Decimal(const TFiscalXmlNode& no, const char* nome) { return ObterFilho(no, nome, tcDe2).AsFloat(); }
  // "dd/mm/yyyy"; zero when the text is no such date.
  static TDateTime Data(const std::string& texto) { return DataHora(texto.substr(0, std::min<size_t>(texto.size(), 10))); }
  // "dd/mm/yyyy" with an optional "hh:nn[:ss]"; zero when the text is no such date.
  static TDateTime DataHora(const std::string& texto) {
    int d = 0, m = 0, a = 0, h = 0, mi = 0, s = 0;
    const int lidos = std::sscanf(texto.c_str(), "%d/%d/%d %d:%d:%d", &d, &m, &a, &h, &mi, &s);
    if (lidos < 3 || d < 1 || d > 31 || m < 1 || m > 12 || a < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 59)
      return 0;
    try {
      return EncodeDateTime(a, m, d, h, mi, s);
    } catch (const std::exception&) {
      return 0;
    }
  }

  void LerTributos(const TFiscalXmlNode& no) {
    TFiscalXmlNode reg30 = no.FindAnyNs("Reg30");
    if (!reg30) return;
    auto& v = NFSe->Servico.Valores;
    for (const auto& item : reg30.FindAllAnyNs("Reg30Item")) {
      const std::string sigla = Texto(item, "TributoSigla");
      const double aliquota = Decimal(item, "TributoAliquota"), valor = Decimal(item, "TributoValor");
      if (sigla == "IR") v.AliquotaIr = aliquota, v.ValorIr = valor;
      else if (sigla == "PIS") v.AliquotaPis = aliquota, v.ValorPis = valor;
      else if (sigla == "COFINS") v.AliquotaCofins = aliquota, v.ValorCofins = valor;
      else if (sigla == "CSLL") v.AliquotaCsll = aliquota, v.ValorCsll = valor;
      else if (sigla == "INSS") v.AliquotaInss = aliquota, v.ValorInss = valor;
      v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
      v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
    }
  }
};

// ------------------------------------------------------------------------------ profile

// The platform's batch situations, with the texts it shows for them (a code outside the table reads as
// the first).
void CodigosConam(TTabelasCodigos& t) {
  auto& s = t.SituacaoLoteRps;
  s.Linhas = {{sLoteNaoProcessado, "1"}, {sLoteEmProcessamento, "2"}, {sLoteProcessadoErro, "3"},
              {sLoteProcessadoAviso, "4"}, {sLoteProcessadoSucesso, "5"}};
  s.Descricoes = {{sLoteNaoProcessado, "Aguardando Processamento"},
                  {sLoteEmProcessamento, "Em Processamento"},
                  {sLoteProcessadoErro, "Lote Processado com Erro"},
                  {sLoteProcessadoAviso, "Lote Processado com Aviso"},
                  {sLoteProcessadoSucesso, "Lote Processado com Sucesso"}};
  s.ValorPadrao = sLoteNaoProcessado;
}

TPerfilProprio PerfilConam() {
  TPerfilProprio p;
  // The cancellation's reply is its messages and protocol alone: it names no note.
  p.CancelamentoSemNota = true;
  p.SemSubstituicao = true;
  p.ElementoRps = "Reg20Item";
  p.Identificador = "";
  p.QuebradeLinha = "\\\\";
  p.UseCertificateHTTP = false;
  p.ModoEnvio = meLoteAssincrono;
  p.ConsultaNFSe = false;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, true}, {&S::ConsultarSituacao, true}, {&S::ConsultarLote, true},
                {&S::ConsultarLinkNfse, true},    {&S::CancelarNfse, true}};
  p.NameSpaceDocumento = "";
  p.Validar = false;
  p.Codigos = &CodigosConam;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_Conam>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_Conam>;
  // The platform's login goes into every message: none is built without it.
  p.Exige = {kExigeUsuario, kExigeSenha};
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    provedor.ConfigGeral().Autenticacao.RequerCertificado = false;
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  L.Corpo = TFormaCorpo::SimplesNoElemento;  // the message as it stands inside the operation element
  L.TagDados = "Xml_entrada";                // the link query's message, escaped whole ("&" first)
  L.NameSpace.clear();
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.BaseAcao = TBaseAcao::Nenhuma;
  // The entities decoded once in the single-byte code page ("&amp;" kept, so values holding "&" still
  // parse; the link query's escaped reply becomes elements), the declaration, blanks beside tags and line
  // breaks removed.
  L.Limpeza = {"BGXWL", {}};
  struct Op {
    TMetodo metodo;
    const char* acao;
    TListaTextos respostas;
  };
  const Op ops[] = {{tmRecepcionar, "PROCESSARPS", {"Sdt_processarpsout"}},
                    {tmConsultarSituacao, "CONSULTAPROTOCOLO", {"Sdt_consultaprotocoloout"}},
                    {tmConsultarLote, "CONSULTANOTASPROTOCOLO", {"Sdt_consultanotasprotocoloout"}},
                    {tmConsultarLinkNFSe, "IMPRESSAOLINKNFSE", {"Xml_saida", "SDT_IMPRESSAO_OUT"}},
                    {tmCancelarNFSe, "CANCELANOTAELETRONICA", {"Sdt_retornocancelanfe"}}};
  for (const auto& o : ops) {
    TOperacaoWs op{o.metodo, std::string("nfe:ws_nfe.") + o.acao, std::string("NFeaction/AWS_NFE.") + o.acao,
                   o.respostas};
    op.DeclaracoesEnvelope = {"xmlns:nfe=\"NFe\""};
    L.Operacoes.push_back(std::move(op));
  }
  L.Operacao(tmConsultarLinkNFSe)->Corpo = TFormaCorpo::DadosEscapados;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Conam, TFiscalNFSeProviderProprio, PerfilConam)

namespace nfse {
namespace {

using mensagens::Elemento;
using mensagens::LerResposta;
using TFiscalXmlNode = fiscal::TFiscalXmlNode;

// Amounts as "#.00": two places, no digit before the separator for a whole part of zero (,50).
std::string Valor(double v, char separador) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  std::replace(s.begin(), s.end(), '.', separador);
  return s;
}

class TProvedorConam : public TFiscalNFSeProviderConam {
 public:
  using TFiscalNFSeProviderConam::TFiscalNFSeProviderConam;

 protected:
  // Values from the caller, the login included, are escaped: they can never be read as markup.
  std::string Login(const std::string& dentro = {}) {
    const auto& e = Configuracoes().Geral().Emitente;
    return "<Login>" + ElementoEscapado("CodigoUsuario", e.WSUser) + ElementoEscapado("CodigoContribuinte", e.WSSenha) +
           dentro + "</Login>";
  }

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    auto& notas = FiscalNFSe().NotasFiscais();
    if (notas.Count() == 0) return AdicionarErro(R, Cod002, Desc002);
    const TNFSe& primeira = notas[0].NFSe();
    fiscal::TDateTime inicio = primeira.DataEmissao, fim = primeira.DataEmissao;
    double servicos = 0, iss = 0, deducoes = 0, retido = 0, tributos = 0;
    size_t reg30 = 0;
    for (auto& nota : notas) {
      const TNFSe& n = nota.NFSe();
      const auto& v = n.Servico.Valores;
      inicio = std::min(inicio, n.DataEmissao);
      fim = std::max(fim, n.DataEmissao);
      reg30 += Tributos(v).size();
      servicos += v.ValorServicos;
      iss += v.ValorIss;
      deducoes += v.ValorDeducoes;
      retido += v.ValorIssRetido;
      tributos += v.ValorIr + v.ValorCofins + v.ValorPis + v.ValorInss + v.ValorCsll;
    }
    std::string regime;
    if (primeira.OptanteSimplesNacional == snSim) {
      regime = ElementoEscapado("TipoTrib", "4") +
               ElementoEscapado("DtAdeSN", fiscal::FormatDateTime("dd/mm/yyyy", primeira.DataOptanteSimplesNacional)) +
               ElementoEscapado("AlqIssSN_IP", Valor(primeira.Servico.Valores.AliquotaSN, ','));
    } else {
      switch (primeira.Servico.ExigibilidadeISS) {
        case exiExigivel: regime = ElementoEscapado("TipoTrib", "1"); break;
        case exiNaoIncidencia:
        case exiIsencao:
        case exiImunidade: regime = ElementoEscapado("TipoTrib", "2"); break;
        case exiSuspensaDecisaoJudicial:
        case exiSuspensaProcessoAdministrativo: regime = ElementoEscapado("TipoTrib", "3"); break;
        case exiExportacao: regime = ElementoEscapado("TipoTrib", "5"); break;
        default: break;  // a fixed ISS: no regime element
      }
    }
    std::string reg20 = params.Xml;
    fiscal::ReplaceAll(reg20, "\r", "");
    fiscal::ReplaceAll(reg20, "\n", "");
    R.ArquivoEnvio =
        "<Sdt_processarpsin>" + Login() + "<SDTRPS>" + ElementoEscapado("Ano", fiscal::FormatDateTime("yyyy", inicio)) +
        ElementoEscapado("Mes", fiscal::FormatDateTime("mm", inicio)) +
        ElementoEscapado("CPFCNPJ", Configuracoes().Geral().Emitente.CNPJ) +
        ElementoEscapado("DTIni", fiscal::FormatDateTime("dd/mm/yyyy", inicio)) +
        ElementoEscapado("DTFin", fiscal::FormatDateTime("dd/mm/yyyy", fim)) + regime +
        ElementoEscapado("Versao", "2.00") + "<Reg20>" + reg20 + "</Reg20><Reg90>" +
        ElementoEscapado("QtdRegNormal", std::to_string(notas.Count())) +
        ElementoEscapado("ValorNFS", Valor(servicos, ',')) + ElementoEscapado("ValorISS", Valor(iss, ',')) +
        ElementoEscapado("ValorDed", Valor(deducoes, ',')) + ElementoEscapado("ValorIssRetTom", Valor(retido, ',')) +
        ElementoEscapado("QtdReg30", std::to_string(reg30)) + ElementoEscapado("ValorTributos", Valor(tributos, ',')) +
        "</Reg90></SDTRPS>" + "</Sdt_processarpsin>";
  }

  void MontarConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override {
    if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
    R.ArquivoEnvio = "<Sdt_consultaprotocoloin>" + ElementoEscapado("Protocolo", R.Protocolo) + Login() +
                     "</Sdt_consultaprotocoloin>";
  }

  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
    R.ArquivoEnvio = "<Sdt_consultanotasprotocoloin>" + ElementoEscapado("Protocolo", R.Protocolo) + Login() +
                     "</Sdt_consultanotasprotocoloin>";
  }

  void MontarConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) override {
    const auto& inf = *R.InfConsultaLinkNFSe;
    if (inf.Competencia == 0) return AdicionarErro(R, Cod131, Desc131);
    if (inf.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (inf.SerieNFSe.empty()) return AdicionarErro(R, Cod112, Desc112);
    if (inf.NumeroRps == 0) return AdicionarErro(R, Cod102, Desc102);
    if (inf.SerieRps.empty()) return AdicionarErro(R, Cod103, Desc103);
    R.ArquivoEnvio =
        "<SDT_IMPRESSAO_IN>" + Login(ElementoEscapado("Versao", "2.00")) + "<Nota>" +
        ElementoEscapado("Competencia_Mes", std::to_string(fiscal::DecodeDateTime(inf.Competencia).month)) +
        ElementoEscapado("Competencia_Ano", fiscal::FormatDateTime("yyyy", inf.Competencia)) +
        ElementoEscapado("RPS_Serie", inf.SerieRps) + ElementoEscapado("RPS_Numero", std::to_string(inf.NumeroRps)) +
        ElementoEscapado("Nota_Serie", inf.SerieNFSe) + ElementoEscapado("Nota_Numero", inf.NumeroNFSe) +
        "</Nota></SDT_IMPRESSAO_IN>";
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (c.SerieNFSe.empty()) return AdicionarErro(R, Cod112, Desc112);
    if (c.NumeroRps == 0) return AdicionarErro(R, Cod102, Desc102);
    if (c.SerieRps.empty()) return AdicionarErro(R, Cod103, Desc103);
    if (c.ValorNFSe == 0) return AdicionarErro(R, Cod113, Desc113);
    if (c.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    R.ArquivoEnvio = "<Sdt_cancelanfe>" + Login() + "<Nota>" + ElementoEscapado("SerieNota", c.SerieNFSe) +
                     ElementoEscapado("NumeroNota", c.NumeroNFSe) + ElementoEscapado("SerieRPS", c.SerieRps) +
                     ElementoEscapado("NumeroRps", std::to_string(c.NumeroRps)) +
                     ElementoEscapado("ValorNota", Valor(c.ValorNFSe, '.')) +
                     ElementoEscapado("MotivoCancelamento", c.MotCancelamento) +
                     ElementoEscapado("PodeCancelarGuia", "S") + "</Nota></Sdt_cancelanfe>";
  }

  // ---- replies ----

  // The Message items of the root's Messages (or of the root): "OK" and "EXITO" say nothing, "Arquivo
  // Aceito" is an alert, any other Id an error.
  // Every list of messages of the reply (a list of the batch received may stand beside one of errors).
  void LerListaMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    auto listas = raiz.FindAllAnyNs("Messages");
    if (listas.empty()) listas.push_back(raiz);
    for (const auto& lista : listas)
      for (const auto& m : lista.FindAllAnyNs("Message")) {
        const std::string id = TNFSeRClass::Texto(m, "Id"), descricao = TNFSeRClass::Texto(m, "Description");
        // (The markers read without regard to case.)
        const std::string marca = pk::upperAscii(pk::trimBlanks(id));
        if (marca == "OK" || marca == "EXITO") continue;
        AdicionarEvento(R, marca != "ARQUIVO ACEITO", id, descricao);
      }
  }

  template <class Resposta, class Passos>
  void Ler(Resposta& R, Passos passos) {
    mensagens::LerRespostaComMensagens(R, [&](const TFiscalXmlNode& raiz) { LerListaMensagens(raiz, R); }, passos);
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      R.Protocolo = TNFSeRClass::Texto(raiz, "Protocolo");
      ExigirProtocolo(R, "Protocolo");
    });
  }

  // The platform answers a batch received or a cancellation done with its protocol: a reply without
  // one and without an error listed is not the platform's verdict.
  static void ExigirProtocolo(TNFSeWebserviceResponse& R, const char* tag) {
    if (R.Erros.Count() > 0 || !pk::trimBlanks(R.Protocolo).empty()) return;
    AdicionarErro(R, Cod999, std::string(Desc999Retorno) + "retorno sem " + tag + ".");
  }

  void LerRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      R.Protocolo = TNFSeRClass::Texto(raiz, "PrtCSerRps");
      R.Situacao = TNFSeRClass::Texto(raiz, "PrtXSts");
      R.DescSituacao = DescricaoSituacaoLote(R.Situacao);
    });
  }

  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode notasXml = raiz.FindAnyNs("XML_Notas");
      if (!notasXml) return;
      const auto regs = notasXml.FindAllAnyNs("Reg20");
      if (regs.empty()) return AdicionarErro(R, Cod203, Desc203);
      auto& notas = FiscalNFSe().NotasFiscais();
      // A Reg20 may list several NFS-e (one Reg20Item each, as the batch sent them): each goes to the
      // invoice of its own RPS (a Reg20 of one is kept whole, as stored before).
      for (const auto& reg : regs) {
        const auto itens = reg.FindAllAnyNs("Reg20Item");
        for (const auto& item : itens) {
          const std::string rps = TNFSeRClass::Texto(item, "NumRps");
          if (rps.empty()) continue;
          TNotaFiscal* nota = AnexarXmlNfse(notas.FindByRps(rps), itens.size() == 1 ? reg.OuterXml() : item.OuterXml());
          if (!nota) continue;
          const TNFSe& n = nota->NFSe();
          auto& resumo = R.Resumos.New();
          resumo.NumeroNota = n.Numero;
          resumo.Data = n.DataEmissao;
          resumo.Link = n.Link;
          resumo.CodigoVerificacao = n.CodigoVerificacao;
          resumo.Situacao = std::to_string(n.Situacao);
          GravarXmlNfse(*nota);
        }
      }
    });
  }

  void LerRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      R.Sucesso = pk::lowerAscii(TNFSeRClass::Texto(raiz, "Sucesso")) == "true";
      if (!R.Sucesso) return LerListaMensagens(raiz, R);
      TFiscalXmlNode lista = raiz.FindAnyNs("Lista_Notas");
      if (!lista) return;
      TFiscalXmlNode nota = lista.FindAnyNs("Nota");
      if (!nota) return AdicionarErro(R, Cod203, Desc203);
      R.Link = TNFSeRClass::Texto(nota, "LinkImpressao");
    });
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      R.Protocolo = TNFSeRClass::Texto(raiz, "PrtCSerRps");
      ExigirProtocolo(R, "PrtCSerRps");
    });
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Conam, nfse::TProvedorConam)
