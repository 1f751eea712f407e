// Equiplano: the platform's own RPS document "rps" (amounts with "." and two places) sent in a signed
// batch; six SOAP 1.2 operations, each message signed and validated against the platform's schemas,
// carried escaped in "xml" beside the layout version. The taxpayer is named in every message by its
// CNPJ, municipal registration and the platform's number of the municipality (Params "CodigoCidade").
// The NFS-e returned are kept as "compNfse" documents: the NFS-e data followed by the RPS sent.
#include <functional>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/kit/proprio.h"
#include "nfse/conversao.h"
#include "nfse/escritor_leitor.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"

namespace nfse {
namespace {
// The NFS-e number of a returned NFS-e: the platform's schema names it nrNfs inside the NFS-e data
// (nrNfse only where an NFS-e is identified in a request); both are read.
std::string NumeroDaNfse(const fiscal::TFiscalXmlNode& nfse) {
  std::string numero = TNFSeRClass::Texto(nfse, "nrNfs");
  return numero.empty() ? TNFSeRClass::Texto(nfse, "nrNfse") : numero;
}
}  // namespace
namespace {

using namespace fiscal;

// The platform's namespace of its messages and the one of its services.
constexpr const char* kNameSpaceEquiplano = "http://www.equiplano.com.br/esnfs";
constexpr const char* kNameSpaceServico = "http://services.enfsws.es";

// Item and sub-item of a service code: its digits as a number N; up to 999 the first digit is the
// item and the next two the sub-item, from 1000 on the first two and the next two (01.07: 1 and 7,
// 14.01: 14 and 1, 140101: 14 and 1). A code under 10 is an item without sub-item (0).
std::pair<int, int> ItemSubItem(const std::string& codigo) {
  std::string digitos = OnlyNumber(codigo);
  while (digitos.size() > 1 && digitos.front() == '0') digitos.erase(0, 1);
  if (digitos.empty() || digitos.size() > 9) return {0, 0};
  const int n = std::stoi(digitos);
  if (n < 10) return {n, 0};
  const std::string t = std::to_string(n);
  const size_t largura = n <= 999 ? 1 : 2;
  const std::string sub = t.substr(largura, 2);
  return {std::stoi(t.substr(0, largura)), sub.empty() ? 0 : std::stoi(sub)};
}

// ------------------------------------------------------------------------------ writer

class TNFSeW_Equiplano : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("rps", NameSpaceRps());
    IdNumeroSerie();
    TNFSe& n = *NFSe;
    const auto& rps = n.IdentificacaoRps;
    const auto& v = n.Servico.Valores;
    const std::string numero = OnlyNumber(rps.Numero);
    EscreverCampos(*this, raiz, {{tcInt, "nrRps", 1, 15, 1, numero.empty() ? std::string("0") : numero, "Numero do RPS"},
                                 {tcStr, "nrEmissorRps", 1, 1, 1, rps.Serie, "Serie do RPS"},
                                 {tcDatHor, "dtEmissaoRps", 19, 19, 1, n.DataEmissao, "Data e Hora de Emissão"},
                                 {tcStr, "stRps", 1, 1, 1, "1"},
                                 {tcStr, "tpTributacao", 1, 1, 1, NaturezaOperacaoToStr(n.NaturezaOperacao)},
                                 {tcStr, "nrCidadeIbgeServico", 0, 7, 0, n.Servico.CodigoMunicipio},
                                 {tcStr, "isIssRetido", 1, 1, 1, FpAOwner->SituacaoTributariaToStr(v.IssRetido)}});
    if (!n.Tomador.IdentificacaoTomador.CpfCnpj.empty() && !n.Tomador.RazaoSocial.empty())
      raiz.AppendChild(GerarTomador());
    raiz.AppendChild(GerarServicos());
    AnexarCampo(raiz, tcDe2, "vlTotalRps", 1, 15, 1, v.ValorServicos);
    AnexarCampo(raiz, tcDe2, "vlLiquidoRps", 1, 15, 1, v.ValorLiquidoNfse);
    TFiscalXmlNode ret = CriarElemento("retencoes");
    EscreverCampos(*this, ret, {{tcDe2, "vlCofins", 1, 15, 1, v.ValorCofins}, {tcDe2, "vlCsll", 1, 15, 1, v.ValorCsll},
                                {tcDe2, "vlInss", 1, 15, 1, v.ValorInss}, {tcDe2, "vlIrrf", 1, 15, 1, v.ValorIr},
                                {tcDe2, "vlPis", 1, 15, 1, v.ValorPis}, {tcDe2, "vlIss", 1, 15, 1, v.ValorIssRetido},
                                {tcDe2, "vlAliquotaCofins", 1, 2, 1, v.AliquotaCofins},
                                {tcDe2, "vlAliquotaCsll", 1, 2, 1, v.AliquotaCsll},
                                {tcDe2, "vlAliquotaInss", 1, 2, 1, v.AliquotaInss},
                                {tcDe2, "vlAliquotaIrrf", 1, 2, 1, v.AliquotaIr},
                                {tcDe2, "vlAliquotaPis", 1, 2, 1, v.AliquotaPis}});
    raiz.AppendChild(ret);
    if (v.DescontoIncondicionado > 0) AnexarCampo(raiz, tcDe2, "vlDesconto", 1, 15, 1, v.DescontoIncondicionado);
    return true;
  }

 private:
  TFiscalXmlNode Texto(const char* tag, int min, int max, int oc, const std::string& valor) {
    return AdicionarNo(tcStr, "#1", tag, min, max, oc, valor);
  }
  static void Anexar(TFiscalXmlNode& pai, TFiscalXmlNode no) {
    if (no) pai.AppendChild(no);
  }

  TFiscalXmlNode GerarTomador() {
    const auto& t = NFSe->Tomador;
    const auto& id = t.IdentificacaoTomador;
    TFiscalXmlNode no = CriarElemento("tomador");
    TFiscalXmlNode doc = CriarElemento("documento");
    const std::string digitos = OnlyNumber(id.CpfCnpj);
    Anexar(doc, Texto("nrDocumento", 1, 14, 1, digitos));
    Anexar(doc, Texto("tpDocumento", 1, 1, 1,
                      !pk::trimBlanks(id.DocEstrangeiro).empty() ? "3" : digitos.size() == 14 ? "2" : "1"));
    Anexar(doc, Texto("dsDocumentoEstrangeiro", 0, 20, 1, id.DocEstrangeiro));
    no.AppendChild(doc);
    Anexar(no, Texto("nmTomador", 1, 80, 1, t.RazaoSocial));
    Anexar(no, Texto("dsEmail", 1, 80, 0, t.Contato.Email));
    Anexar(no, Texto("nrInscricaoEstadual", 1, 20, 0, id.InscricaoEstadual));
    Anexar(no, Texto("nrInscricaoMunicipal", 1, 20, 0, id.InscricaoMunicipal));
    Anexar(no, Texto("dsEndereco", 1, 40, 1, t.Endereco.Endereco));
    Anexar(no, Texto("nrEndereco", 0, 10, 1, t.Endereco.Numero));
    Anexar(no, Texto("dsComplemento", 0, 60, 1, t.Endereco.Complemento));
    Anexar(no, Texto("nmBairro", 0, 25, 1, t.Endereco.Bairro));
    Anexar(no, Texto("nrCidadeIbge", 0, 7, 1, t.Endereco.CodigoMunicipio));
    Anexar(no, Texto("nmUf", 0, 2, 1, t.Endereco.UF));
    Anexar(no, Texto("nmPais", 0, 40, 1, t.Endereco.xPais));
    Anexar(no, Texto("nrCep", 0, 15, 1, OnlyNumber(t.Endereco.CEP)));
    Anexar(no, Texto("nrTelefone", 0, 20, 1, t.Contato.Telefone));
    return no;
  }

  struct TLinhaServico {
    std::string codigo, descricao;
    double valor, aliquota, base, iss, deducao;
    std::string justificativa;
  };

  TFiscalXmlNode Servico(const TLinhaServico& l) {
    TFiscalXmlNode s = CriarElemento("servico");
    const auto [item, sub] = ItemSubItem(l.codigo);
    Anexar(s, AdicionarNo(tcInt, "#1", "nrServicoItem", 1, 2, 1, item));
    Anexar(s, AdicionarNo(tcInt, "#1", "nrServicoSubItem", 1, 2, 1, sub));
    Anexar(s, AdicionarNo(tcDe2, "#1", "vlServico", 1, 15, 1, l.valor));
    Anexar(s, AdicionarNo(tcDe2, "#1", "vlAliquota", 1, 2, 1, l.aliquota));
    if (l.deducao > 0) {
      TFiscalXmlNode d = CriarElemento("deducao");
      Anexar(d, AdicionarNo(tcDe2, "#1", "vlDeducao", 1, 15, 1, l.deducao));
      Anexar(d, Texto("dsJustificativaDeducao", 1, 255, 1, l.justificativa));
      s.AppendChild(d);
    }
    Anexar(s, AdicionarNo(tcDe2, "#1", "vlBaseCalculo", 1, 15, 1, l.base));
    Anexar(s, AdicionarNo(tcDe2, "#1", "vlIssServico", 1, 15, 1, l.iss));
    Anexar(s, Texto("dsDiscriminacaoServico", 1, 1024, 1, l.descricao));
    return s;
  }

  // Fewer than two items: one service from the invoice's totals; else one per item. The deduction is
  // written once: an item carries its own; when no item has one, the invoice's goes with the first
  // service only (repeated on every service the platform would deduct it once per service).
  TFiscalXmlNode GerarServicos() {
    const auto& s = NFSe->Servico;
    const auto& v = s.Valores;
    TFiscalXmlNode lista = CriarElemento("listaServicos");
    if (s.ItemServico.Count() < 2) {
      lista.AppendChild(Servico({s.ItemListaServico, s.Discriminacao, v.ValorServicos, v.Aliquota, v.BaseCalculo,
                                 v.ValorIss, v.ValorDeducoes, v.JustificativaDeducao}));
      return lista;
    }
    bool deducaoNosItens = false;
    for (const auto& item : s.ItemServico) deducaoNosItens = deducaoNosItens || item.ValorDeducoes > 0;
    bool primeiro = true;
    for (const auto& item : s.ItemServico) {
      TLinhaServico l{item.CodServ.empty() ? s.ItemListaServico : item.CodServ,
                      item.Descricao,
                      item.ValorUnitario,
                      item.Aliquota,
                      item.BaseCalculo,
                      item.ValorISS,
                      0,
                      {}};
      if (deducaoNosItens) {
        l.deducao = item.ValorDeducoes;
        l.justificativa = item.xJustDeducao.empty() ? v.JustificativaDeducao : item.xJustDeducao;
      } else if (primeiro) {
        l.deducao = v.ValorDeducoes;
        l.justificativa = v.JustificativaDeducao;
      }
      primeiro = false;
      lista.AppendChild(Servico(l));
    }
    return lista;
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_Equiplano : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  bool LerXml() override { return LerDocumento(); }

  // The stored NFS-e ("compNfse", or an "nfse" of a reply) closes an nfse element; the RPS document
  // never does (its namespace's path "/esnfs" is no sign).
  bool TemFimInfNfse(const std::string& texto) override { return texto.find("nfse>") != std::string::npos; }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    n.SituacaoNfse = snNormal;
    TFiscalXmlNode nfse = raiz.LocalName() == "nfse" ? raiz : raiz.FindAnyNs("nfse");
    if (nfse) {
      n.Numero = NumeroDaNfse(nfse);
      n.CodigoVerificacao = Texto(nfse, "cdAutenticacao");
      n.DataEmissao = ObterFilho(nfse, "dtEmissaoNfs", tcDatHor).AsDateTime();
      LerXmlRps(nfse);
      if (TFiscalXmlNode c = nfse.FindAnyNs("cancelamento")) {
        n.NfseCancelamento.DataHora = ObterFilho(c, "dtCancelamento", tcDatHor).AsDateTime();
        n.MotivoCancelamento = Texto(c, "dsCancelamento");
        n.SituacaoNfse = snCancelado;
      }
    }
    LerCampoLink();
    return true;
  }

  bool LerXmlRps(const TFiscalXmlNode& no) override {
    TNFSe& n = *NFSe;
    auto& v = n.Servico.Valores;
    n.IdentificacaoRps.Numero = Texto(no, "nrRps");
    n.IdentificacaoRps.Serie = Texto(no, "nrEmissorRps");
    n.DataEmissaoRps = ObterFilho(no, "dtEmissaoRps", tcDatHor).AsDateTime();
    if (n.DataEmissao == 0) n.DataEmissao = n.DataEmissaoRps;
    bool ok;
    n.NaturezaOperacao = StrToNaturezaOperacao(ok, Texto(no, "tpTributacao"));
    n.Servico.CodigoMunicipio = Texto(no, "nrCidadeIbgeServico");
    v.IssRetido = FpAOwner->StrToSituacaoTributaria(ok, Texto(no, "isIssRetido"));
    v.ValorServicos = Decimal(no, "vlTotalRps");
    v.ValorLiquidoNfse = Decimal(no, "vlLiquidoRps");
    if (TFiscalXmlNode t = no.FindAnyNs("tomador")) LerTomador(t);
    if (TFiscalXmlNode l = no.FindAnyNs("listaServicos")) LerServicos(l);
    if (TFiscalXmlNode r = no.FindAnyNs("retencoes")) {
      LerDecimais(r, {{"vlCofins", &v.ValorCofins}, {"vlCsll", &v.ValorCsll}, {"vlInss", &v.ValorInss},
                      {"vlIrrf", &v.ValorIr}, {"vlPis", &v.ValorPis}, {"vlIss", &v.ValorIssRetido},
                      {"vlAliquotaCofins", &v.AliquotaCofins}, {"vlAliquotaCsll", &v.AliquotaCsll},
                      {"vlAliquotaInss", &v.AliquotaInss}, {"vlAliquotaIrrf", &v.AliquotaIr},
                      {"vlAliquotaPis", &v.AliquotaPis}});
      v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    }
    v.DescontoIncondicionado = Decimal(no, "vlDesconto");
    if (v.ValorLiquidoNfse == 0)
      v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                           v.DescontoIncondicionado - v.DescontoCondicionado;
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
    return true;
  }

 private:
  static double Decimal(const TFiscalXmlNode& no, const char* nome) { return ObterFilho(no, nome, tcDe2).AsFloat(); }

  void LerTomador(const TFiscalXmlNode& t) {
    auto& tom = NFSe->Tomador;
    LerPessoa(t, tom, {.InscricaoMunicipal = "nrInscricaoMunicipal", .InscricaoEstadual = "nrInscricaoEstadual",
                       .RazaoSocial = "nmTomador", .Telefone = "nrTelefone", .Email = "dsEmail"});
    auto& e = tom.Endereco;
    LerTextos(t, {{"dsEndereco", &e.Endereco}, {"nrEndereco", &e.Numero}, {"dsComplemento", &e.Complemento},
                  {"nmBairro", &e.Bairro}, {"nrCidadeIbge", &e.CodigoMunicipio}, {"nmUf", &e.UF}, {"nmPais", &e.xPais},
                  {"nrCep", &e.CEP}});
    std::string uf, nome;
    ObterMunicipioUF(CodigoInteiro(e.CodigoMunicipio), uf, nome);
    e.xMunicipio = nome;
    if (e.UF.empty()) e.UF = uf;
    if (TFiscalXmlNode d = t.FindAnyNs("documento")) {
      tom.IdentificacaoTomador.CpfCnpj = Texto(d, "nrDocumento");
      tom.IdentificacaoTomador.DocEstrangeiro = Texto(d, "dsDocumentoEstrangeiro");
    }
  }

  // The items, then the invoice's totals rebuilt from them; the deduction, written once, read once.
  void LerServicos(const TFiscalXmlNode& lista) {
    auto& s = NFSe->Servico;
    auto& v = s.Valores;
    s.ItemServico.Clear();
    auto dois = [](int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); };
    for (const auto& e : lista.FindAllAnyNs("servico")) {
      auto& item = s.ItemServico.New();
      item.Quantidade = 1;
      item.ItemListaServico = dois(ObterFilho(e, "nrServicoItem", tcInt).AsInteger()) + "." +
                              dois(ObterFilho(e, "nrServicoSubItem", tcInt).AsInteger());
      item.ValorUnitario = Decimal(e, "vlServico");
      item.Aliquota = Decimal(e, "vlAliquota");
      if (TFiscalXmlNode d = e.FindAnyNs("deducao")) {
        item.ValorDeducoes = Decimal(d, "vlDeducao");
        item.xJustDeducao = Texto(d, "dsJustificativaDeducao");
      }
      item.BaseCalculo = Decimal(e, "vlBaseCalculo");
      item.ValorISS = Decimal(e, "vlIssServico");
      item.Descricao = RestaurarQuebras(Texto(e, "dsDiscriminacaoServico"));
      item.ValorTotal = item.Quantidade * item.ValorUnitario;
    }
    v.ValorServicos = v.BaseCalculo = v.ValorIss = v.ValorDeducoes = 0;
    v.JustificativaDeducao.clear();
    s.Discriminacao.clear();
    for (const auto& item : s.ItemServico) {
      v.ValorServicos += item.ValorUnitario * item.Quantidade;
      v.BaseCalculo += item.BaseCalculo;
      v.ValorIss += item.ValorISS;
      v.ValorDeducoes += item.ValorDeducoes;
      if (v.JustificativaDeducao.empty()) v.JustificativaDeducao = item.xJustDeducao;
      s.Discriminacao += item.Descricao;
    }
    if (s.ItemServico.Count() > 0) {
      s.ItemListaServico = s.ItemServico[0].ItemListaServico;
      v.Aliquota = s.ItemServico[0].Aliquota;
    }
    LerItensDiscriminacao(s.Discriminacao);
  }
};

// ------------------------------------------------------------------------------ profile

// The platform's batch situations, as its schema's type of them reads: 3 processed with success, 4
// processed with warnings.
void CodigosEquiplano(TTabelasCodigos& t) {
  auto& s = t.SituacaoLoteRps;
  s.Linhas = {{sLoteNaoProcessado, "1"}, {sLoteProcessadoErro, "2"}, {sLoteProcessadoSucesso, "3"},
              {sLoteProcessadoAviso, "4"}};
  s.Descricoes = {{sLoteNaoProcessado, "Lote Não Processado"},
                  {sLoteProcessadoErro, "Lote Processado com Erro"},
                  {sLoteProcessadoSucesso, "Lote Processado com Sucesso"},
                  {sLoteProcessadoAviso, "Lote Processado com Aviso"}};
  s.ValorPadrao = sLoteNaoProcessado;
}

TPerfilProprio PerfilEquiplano() {
  TPerfilProprio p;
  // The cancellation's reply is its verdict and time alone: it names no note.
  p.CancelamentoSemNota = true;
  p.SemSubstituicao = true;
  p.ElementoRps = "rps";
  p.ModoEnvio = meLoteAssincrono;
  p.DetalharServico = true;
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, true}, {&S::ConsultarSituacao, true}, {&S::ConsultarLote, true},
                {&S::ConsultarRps, true},         {&S::ConsultarNfse, true},     {&S::CancelarNfse, true}};
  p.Assinar = {&TConfigAssinar::LoteRps,          &TConfigAssinar::ConsultarSituacao, &TConfigAssinar::ConsultarLote,
               &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::ConsultarNFSe,     &TConfigAssinar::CancelarNFSe};
  // The messages carry no Id: each signature covers the whole message.
  p.IncluirURI = false;
  p.NameSpaceDocumento = kNameSpaceEquiplano;
  p.UsarNumLoteConsLote = true;
  p.Xsd = "***";
  p.XsdOperacoes = {{&TConfigSchemas::Recepcionar, "esRecepcionarLoteRpsEnvio_v01.xsd"},
                    {&TConfigSchemas::ConsultarSituacao, "esConsultarSituacaoLoteRpsEnvio_v01.xsd"},
                    {&TConfigSchemas::ConsultarLote, "esConsultarLoteRpsEnvio_v01.xsd"},
                    {&TConfigSchemas::ConsultarNFSeRps, "esConsultarNfsePorRpsEnvio_v01.xsd"},
                    {&TConfigSchemas::ConsultarNFSe, "esConsultarNfseEnvio_v01.xsd"},
                    {&TConfigSchemas::CancelarNFSe, "esCancelarNfseEnvio_v01.xsd"}};
  p.Validar = true;
  p.Codigos = &CodigosEquiplano;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_Equiplano>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_Equiplano>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    m.Prefixo = "es";
    m.DadosCabecalho = "1";
    auto nomes = [](TDocElement& e, const char* inf, const char* doc) {
      e.InfElemento = inf;
      e.DocElemento = doc;
    };
    nomes(m.LoteRps, "lote", "enviarLoteRpsEnvio");
    nomes(m.ConsultarSituacao, "prestador", "esConsultarSituacaoLoteRpsEnvio");
    nomes(m.ConsultarLote, "prestador", "esConsultarLoteRpsEnvio");
    nomes(m.ConsultarNFSeRps, "rps", "esConsultarNfsePorRpsEnvio");
    nomes(m.ConsultarNFSe, "prestador", "esConsultarNfseEnvio");
    nomes(m.CancelarNFSe, "prestador", "esCancelarNfseEnvio");
  };

  TLigacao& L = p.Ligacao;
  // The platform's services speak SOAP 1.2 only (the action travels in the content type).
  L.Transporte = TTransporte::Soap12;
  L.Corpo = TFormaCorpo::ParEscapado;  // the version and the message, escaped whole ("&" first)
  L.TagCabecalho = "ser:nrVersaoXml";
  L.TagDados = "ser:xml";
  L.PrefixoNameSpace = "ser";
  L.NameSpace = kNameSpaceServico;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::Nenhuma;
  // Line breaks, the entities decoded once in the single-byte code page (the escaped reply inside
  // "return" becomes elements, "&amp;" kept so values holding "&" still parse), the declaration and the
  // blanks beside tags removed.
  L.Limpeza = {"BLGXW", {}};
  struct Op {
    TMetodo metodo;
    const char* elemento;
    const char* resposta;
  };
  const Op ops[] = {{tmRecepcionar, "esRecepcionarLoteRps", "esEnviarLoteRpsResposta"},
                    {tmConsultarSituacao, "esConsultarSituacaoLoteRps", "esConsultarSituacaoLoteRpsResposta"},
                    {tmConsultarLote, "esConsultarLoteRps", "esConsultarLoteRpsResposta"},
                    {tmConsultarNFSePorRps, "esConsultarNfsePorRps", "esConsultarNfsePorRpsResposta"},
                    {tmConsultarNFSe, "esConsultarNfse", "esConsultarNfseResposta"},
                    {tmCancelarNFSe, "esCancelarNfse", "esCancelarNfseResposta"}};
  for (const auto& o : ops)
    L.Operacoes.push_back({o.metodo, std::string("ser:") + o.elemento, std::string("urn:") + o.elemento,
                           {"return", o.resposta}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Equiplano, TFiscalNFSeProviderProprio, PerfilEquiplano)

namespace nfse {
namespace {

using mensagens::Elemento;
using TFiscalXmlNode = fiscal::TFiscalXmlNode;

class TProvedorEquiplano : public TFiscalNFSeProviderEquiplano {
 public:
  using TFiscalNFSeProviderEquiplano::TFiscalNFSeProviderEquiplano;

 protected:
  // Values from the caller are escaped: they can never be read as markup by the platform.
  std::string Cnpj() { return fiscal::OnlyNumber(Configuracoes().Geral().Emitente.CNPJ); }
  std::string InscMun() { return fiscal::OnlyNumber(Configuracoes().Geral().Emitente.InscMun); }
  // The platform's number of the municipality.
  std::string CodigoCidade() { return pk::trimBlanks(FConfigGeral.Params.ValorParametro("CodigoCidade")); }

  // Every message names the municipality by the platform's number: without it nothing is sent (the
  // platform would refuse an empty idEntidade, or take it for another municipality).
  void ValidarMensagem(TNFSeWebserviceResponse& R, TMetodo metodo) override {
    if (CodigoCidade().empty())
      return AdicionarErro(R, Cod136, DescParamsFaltante("CodigoCidade", FConfigGeral.CodIBGE, FConfigGeral.xMunicipio));
    TFiscalNFSeProviderEquiplano::ValidarMensagem(R, metodo);
  }
  std::string Prestador() {
    return "<prestador>" + ElementoEscapado("nrInscricaoMunicipal", InscMun()) + ElementoEscapado("cnpj", Cnpj()) +
           ElementoEscapado("idEntidade", CodigoCidade()) + "</prestador>";
  }
  // The root with the prefix "es" declared on it; the inner elements carry no namespace.
  static std::string Raiz(const std::string& nome, const std::string& conteudo) {
    return "<es:" + nome + " xmlns:es=\"" + kNameSpaceEquiplano + "\">" + conteudo + "</es:" + nome + ">";
  }

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    if (R.NumeroLote.empty()) return AdicionarErro(R, Cod111, Desc111);
    auto& notas = FiscalNFSe().NotasFiscais();
    const TnfseSimNao simples = notas.Count() > 0 ? notas[0].NFSe().OptanteSimplesNacional : snNao;
    std::string rps = params.Xml;
    fiscal::ReplaceAll(rps, "\r", "");
    fiscal::ReplaceAll(rps, "\n", "");
    R.ArquivoEnvio = Raiz(
        "enviarLoteRpsEnvio",
        "<lote>" + ElementoEscapado("nrLote", R.NumeroLote) + ElementoEscapado("qtRps", std::to_string(notas.Count())) +
            ElementoEscapado("nrVersaoXml", "1") + "<prestador>" + ElementoEscapado("nrCnpj", Cnpj()) +
            ElementoEscapado("nrInscricaoMunicipal", InscMun()) +
            ElementoEscapado("isOptanteSimplesNacional", SimNaoToStr(simples)) +
            ElementoEscapado("idEntidade", CodigoCidade()) + "</prestador><listaRps>" + rps + "</listaRps></lote>");
  }

  // By the protocol, else by the batch number.
  template <class R>
  bool MontarConsultaDeLote(R& resp, const char* raiz) {
    if (resp.Protocolo.empty() && resp.NumeroLote.empty()) {
      AdicionarErro(resp, Cod101, Desc101);
      AdicionarErro(resp, Cod111, Desc111);
      return false;
    }
    resp.ArquivoEnvio =
        Raiz(raiz, Prestador() + (resp.Protocolo.empty() ? ElementoEscapado("nrLoteRps", resp.NumeroLote)
                                                         : ElementoEscapado("nrProtocolo", resp.Protocolo)));
    return true;
  }
  void MontarConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override {
    MontarConsultaDeLote(R, "esConsultarSituacaoLoteRpsEnvio");
  }
  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    MontarConsultaDeLote(R, "esConsultarLoteRpsEnvio");
  }

  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    if (R.NumeroRps.empty()) return AdicionarErro(R, Cod102, Desc102);
    R.ArquivoEnvio =
        Raiz("esConsultarNfsePorRpsEnvio", "<rps>" + ElementoEscapado("nrRps", R.NumeroRps) +
                                               ElementoEscapado("nrEmissorRps", "1") + "</rps>" + Prestador());
  }

  void MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    const auto& inf = *R.InfConsultaNFSe;
    if (inf.NumeroIniNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    R.Metodo = tmConsultarNFSe;
    R.ArquivoEnvio = Raiz("esConsultarNfseEnvio", Prestador() + ElementoEscapado("nrNfse", inf.NumeroIniNFSe));
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (c.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    R.ArquivoEnvio = Raiz("esCancelarNfseEnvio", Prestador() + ElementoEscapado("nrNfse", c.NumeroNFSe) +
                                                     ElementoEscapado("dsMotivoCancelamento", c.MotCancelamento));
  }

  // ---- replies ----

  // The messages of mensagemRetorno: its listaErros (or itself) holding erro items, all errors; its
  // listaAlertas holding alerta items, alerts (a note not found among them is no cancellation).
  static void LerListaMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    static const TListaMensagens erros{.Grupos = {"listaErros"}, .Item = "erro", .Codigo = "cdMensagem",
                                       .Mensagem = "dsMensagem"};
    static const TListaMensagens alertas{.Grupos = {"listaAlertas"}, .ExigeGrupo = true, .Item = "alerta",
                                         .Codigo = "cdMensagem", .Mensagem = "dsMensagem", .Correcao = "dsCorrecao",
                                         .Erro = false};
    const TFiscalXmlNode mensagens = raiz.FindAnyNs("mensagemRetorno");
    LerMensagensDaLista(mensagens, R, erros);
    LerMensagensDaLista(mensagens, R, alertas);
  }

  template <class Resposta, class Passos>
  void Ler(Resposta& R, Passos passos) {
    mensagens::LerRespostaComMensagens(R, [&](const TFiscalXmlNode& raiz) { LerListaMensagens(raiz, R); }, passos);
  }

  // The content of the first element `nome` (names compared without regard to case, any prefix);
  // empty when absent.
  static std::string Conteudo(const std::string& xml, const std::string& nome) {
    return ConteudoDoElemento(xml, nome).value_or("");
  }

  // A listed NFS-e: its data in the nfse item itself, or, in the platform's type of a listed NFS-e,
  // in an inner nfse with the cancellation beside it.
  struct TNfseListada {
    TFiscalXmlNode Dados, Cancelamento;
  };
  static TNfseListada NfseListada(const TFiscalXmlNode& item) {
    TFiscalXmlNode interna = item.FindAnyNs("nfse");
    return {interna ? interna : item, item.FindAnyNs("cancelamento")};
  }

  // The NFS-e kept for an invoice: the reply's NFS-e data (up to the RPS data it repeats) followed
  // by the RPS the invoice was sent with (and the NFS-e's cancellation, when a list gave it beside).
  // The NFS-e of the listed invoice's RPS, as one document with that RPS; read into an invoice of its
  // own, which the confirmation rule gives to the RPS's invoice (the RPS as it was sent stays: a
  // reply never rewrites what a resend would send).
  void GuardarNfse(const TNotaFiscal& nota, const std::string& resposta, const std::string& cancelamento = {}) {
    const std::string dados = DadosDaNfse(resposta);
    const std::string rps = Conteudo(nota.XmlRps.empty() ? nota.XmlNfse() : nota.XmlRps, "rps");
    if (TNotaFiscal* nova = AnexarXmlNfse(nullptr, std::string("<compNfse xmlns=\"") + kNameSpaceEquiplano +
                                                       "\"><nfse>" + dados + rps + cancelamento + "</nfse></compNfse>"))
      GravarXmlNfse(*nova);
  }
  // The content of the reply's first nfse element (its name compared without regard to case) up to the RPS
  // data it repeats, each element with the namespaces it uses declared: the platform's writer chooses its
  // prefixes, and the kept document must read wherever it is put.
  static std::string DadosDaNfse(const std::string& resposta) {
    fiscal::TFiscalXmlDocument doc;
    try {
      doc.LoadFromXml(resposta);
    } catch (const std::exception&) {
      return {};
    }
    std::function<TFiscalXmlNode(const TFiscalXmlNode&)> achar = [&](const TFiscalXmlNode& n) -> TFiscalXmlNode {
      if (pk::lowerAscii(n.LocalName()) == "nfse") return n;
      for (const auto& c : n.Childs())
        if (TFiscalXmlNode a = achar(c)) return a;
      return {};
    };
    std::string dados;
    if (const TFiscalXmlNode nfse = achar(doc.Root()))
      for (const auto& filho : nfse.Childs()) {
        const std::string nome = pk::lowerAscii(filho.LocalName());
        if (nome == "nremissorrps" || nome == "nrrps") break;
        std::string elemento = filho.OuterXml();
        // (The kept document declares the platform's namespace as its default: an element in it, as the
        // platform writes it unprefixed, needs no declaration of its own.)
        const std::string declaracao = std::string(" xmlns=\"") + kNameSpaceEquiplano + "\"";
        const size_t depoisDoNome = 1 + filho.LocalName().size();
        if (filho.Prefix().empty() && elemento.compare(depoisDoNome, declaracao.size(), declaracao) == 0)
          elemento.erase(depoisDoNome, declaracao.size());
        dados += elemento;
      }
    return dados;
  }
  // The listed invoice of the RPS a reply names (its number compared as a number), else null.
  TNotaFiscal* NotaDoRps(const std::string& rps) {
    auto& notas = FiscalNFSe().NotasFiscais();
    if (pk::trimBlanks(rps).empty()) return nullptr;
    for (int i = 0; i < notas.Count(); ++i)
      if (MesmoNumero(notas[i].NFSe().IdentificacaoRps.Numero, rps)) return &notas[i];
    return nullptr;
  }

  // The reception reply's root: the platform's schema names it enviarLoteRpsResposta, older replies
  // esEnviarLoteRpsResposta; either may come as the reply or inside the result element.
  static TFiscalXmlNode RaizRecepcao(const TFiscalXmlNode& raiz) {
    for (const char* nome : {"enviarLoteRpsResposta", "esEnviarLoteRpsResposta"}) {
      if (raiz.LocalName() == nome) return raiz;
      if (TFiscalXmlNode no = raiz.FindAnyNs(nome)) return no;
    }
    return raiz;
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    const auto lerMensagens = [&](const TFiscalXmlNode& raiz) { LerListaMensagens(RaizRecepcao(raiz), R); };
    mensagens::LerRespostaComMensagens(R, lerMensagens, [&](const TFiscalXmlNode& resposta) {
      const TFiscalXmlNode raiz = RaizRecepcao(resposta);
      TFiscalXmlNode p = raiz.FindAnyNs("protocolo");
      if (p) {
        R.Data = TNFSeRClass::ObterFilho(p, "dtRecebimento", fiscal::tcDatHor).AsDateTime();
        R.Protocolo = TNFSeRClass::Texto(p, "nrProtocolo");
      }
      // A batch is received only with its protocol; a reply with neither nor an error is no verdict.
      if (R.Protocolo.empty() && R.Erros.Count() == 0)
        AdicionarErro(R, Cod999, std::string(Desc999Retorno) + "retorno sem o protocolo do lote.");
    });
  }

  void LerRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      R.NumeroLote = TNFSeRClass::Texto(raiz, "nrLoteRps");
      R.Situacao = TNFSeRClass::Texto(raiz, "stLote");
      R.DescSituacao = DescricaoSituacaoLote(R.Situacao);
    });
  }

  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      // One NFS-e in the root; several in listaNfse (or, as some replies list them, in the root too).
      const auto soltas = raiz.FindAllAnyNs("nfse");
      if (soltas.size() == 1) {
        const TFiscalXmlNode& nfse = soltas.front();
        R.NumeroNota = NumeroDaNfse(nfse);
        R.CodigoVerificacao = TNFSeRClass::Texto(nfse, "cdAutenticacao");
        R.Data = TNFSeRClass::ObterFilho(nfse, "dtEmissaoNfs", fiscal::tcDatHor).AsDateTime();
        R.NumeroRps = TNFSeRClass::Texto(nfse, "nrRps");
        if (const TNotaFiscal* nota = NotaDoRps(R.NumeroRps)) GuardarNfse(*nota, R.ArquivoRetorno);
        return;
      }
      TFiscalXmlNode lista = raiz.FindAnyNs("listaNfse");
      if (!lista && soltas.empty()) return;
      const auto itens = lista ? lista.FindAllAnyNs("nfse") : soltas;
      if (itens.empty()) return AdicionarErro(R, Cod203, Desc203);
      // Every NFS-e of the list gets its summary (its RPS number read where the item holds it) and
      // goes to the invoice of its RPS.
      for (const auto& item : itens) {
        const TNfseListada nfse = NfseListada(item);
        auto& resumo = R.Resumos.New();
        resumo.NumeroNota = NumeroDaNfse(nfse.Dados);
        resumo.CodigoVerificacao = TNFSeRClass::Texto(nfse.Dados, "cdAutenticacao");
        resumo.NumeroRps = TNFSeRClass::Texto(nfse.Dados, "nrRps");
        resumo.Data = TNFSeRClass::ObterFilho(nfse.Dados, "dtEmissaoNfs", fiscal::tcDatHor).AsDateTime();
        if (const TNotaFiscal* nota = NotaDoRps(resumo.NumeroRps))
          GuardarNfse(*nota, nfse.Dados.OuterXml(), nfse.Cancelamento ? nfse.Cancelamento.OuterXml() : std::string());
      }
    });
  }

  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode nfse = raiz.FindAnyNs("nfse");
      if (!nfse) return R.Erros.Count() > 0 ? void() : AdicionarErro(R, Cod203, Desc203);
      R.NumeroNota = NumeroDaNfse(nfse);
      R.CodigoVerificacao = TNFSeRClass::Texto(nfse, "cdAutenticacao");
      R.Data = TNFSeRClass::ObterFilho(nfse, "dtEmissaoNfs", fiscal::tcDatHor).AsDateTime();
      // The RPS the reply names, beside the one asked for (the common rule compares them).
      const std::string rps = TNFSeRClass::Texto(nfse, "nrRps");
      static_cast<TNFSeWebserviceResponse&>(R).NumeroRps = rps;
      if (TFiscalXmlNode c = nfse.FindAnyNs("cancelamento")) {
        R.Cancelamento->DataHora = TNFSeRClass::ObterFilho(c, "dtCancelamento", fiscal::tcDatHor).AsDateTime();
        R.Cancelamento->Motivo = TNFSeRClass::Texto(c, "dsCancelamento");
      }
      if (const TNotaFiscal* nota = NotaDoRps(rps)) GuardarNfse(*nota, R.ArquivoRetorno);
    });
  }

  // The NFS-e of the reply (under its listaNfse, or beside it), each to the invoice of its RPS or
  // added to the list.
  void LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode lista = raiz.FindAnyNs("listaNfse");
      auto itens = lista ? lista.FindAllAnyNs("nfse") : std::vector<TFiscalXmlNode>{};
      for (const auto& n : raiz.FindAllAnyNs("nfse")) itens.push_back(n);
      if (itens.empty()) return AdicionarErro(R, Cod203, Desc203);
      auto& notas = FiscalNFSe().NotasFiscais();
      for (const auto& nfse : itens) {
        TFiscalXmlNode interna = nfse.FindAnyNs("nfse");
        const std::string rps = TNFSeRClass::Texto(interna ? interna : nfse, "nrRps");
        TNotaFiscal* nota = rps.empty() ? nullptr : notas.FindByRps(rps);
        nota = AnexarXmlNfse(nota, nfse.OuterXml());
        if (nota) GravarXmlNfse(*nota);
      }
    });
  }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    R.DataCanc = 0;  // the response keeps it across operations: only this reply's time counts
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      R.RetCancelamento->Situacao = TNFSeRClass::Texto(raiz, "sucesso");
      R.RetCancelamento->DataHora = TNFSeRClass::ObterFilho(raiz, "dtCancelamento", fiscal::tcDatHor).AsDateTime();
      R.DataCanc = R.RetCancelamento->DataHora;  // when the platform cancelled it, which the caller records
      // The verdict is "sucesso": true is a cancellation done, anything else is not; a reply without it
      // (and without errors) is not the platform's.
      if (R.Erros.Count() > 0) return;
      if (!raiz.FindAnyNs("sucesso")) return AdicionarErro(R, Cod209, Desc209);
      if (pk::lowerAscii(pk::trimBlanks(R.RetCancelamento->Situacao)) != "true") R.Sucesso = false;
    });
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Equiplano, nfse::TProvedorEquiplano)
