// EL, own layout 1.00: the platform's RPS document (no namespace, no signature), a batch document
// inside an "el:" message, and a session: every emission opens one with the issuer's CNPJ and
// password, sends the batch with the session's hash and closes it. The other operations name the
// issuer by its CNPJ only. Each "el:" message is the SOAP body itself, with an empty action; every
// reply is read from the operation's response element, its escaped content decoded.
//
// The platform never returns an NFS-e document: the batch query composes one from the invoice's RPS
// document and the reply item (ComporXmlNfse), which the reader reads back.
#include <cmath>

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

namespace nfse {
namespace {

using fiscal::OnlyNumber;
using fiscal::TFiscalXmlNode;
using fiscal::XmlEscape;

// The platform's schema namespace (its documents) and service namespace (its messages).
constexpr const char* kNameSpaceEL = "http://www.el.com.br/nfse/xsd/el-nfse.xsd";
// The service namespace every published description of the services declares.
constexpr const char* kServicoEL = "http://des36.el.com.br:8080/el-issonline/";

std::string Minusculas(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Replaces every `de` (any letter case) by `para`.
std::string TrocarSemCaixa(const std::string& texto, const std::string& de, const std::string& para) {
  if (de.empty()) return texto;
  const std::string t = Minusculas(texto), d = Minusculas(de);
  std::string r;
  size_t ini = 0;
  for (size_t p; (p = t.find(d, ini)) != std::string::npos; ini = p + d.size()) r += texto.substr(ini, p - ini) + para;
  return r + texto.substr(ini);
}

// ------------------------------------------------------------------------------ RPS writer

class TNFSeW_EL : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  static constexpr int kMaxServicos = 50;

  void ConfigurarEscrita() override {
    TNFSeWClass::ConfigurarEscrita();
    FormatoItemListaServico = FpAOwner->ConfigGeral().Params.TemParametro("NaoFormatarItemServico")
                                  ? filsComFormatacaoSemZeroEsquerda
                                  : filsNaoSeAplica;
    DivAliq100 = true;
  }

  bool GerarXml() override {
    TFiscalXmlNode rps = AbrirDocumento("Rps");
    TNFSe& n = *NFSe;
    auto& o = Owner();

    const std::string id = std::string(15, '0') + OnlyNumber(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;
    n.InfID.ID = id.substr(id.size() - 15);
    rps.AppendChild(AdicionarNo(fiscal::tcStr, "", "Id", 1, 15, 1, n.InfID.ID, ""));
    rps.AppendChild(AdicionarNo(fiscal::tcStr, "", "LocalPrestacao", 1, 1, 1,
                                n.Prestador.Endereco.CodigoMunicipio == n.Servico.CodigoMunicipio ? "2" : "1", ""));
    rps.AppendChild(AdicionarNo(fiscal::tcStr, "", "IssRetido", 1, 1, 1,
                                o.SituacaoTributariaToStr(n.Servico.Valores.IssRetido), ""));
    rps.AppendChild(AdicionarNo(fiscal::tcDatHor, "", "DataEmissao", 19, 19, 1, n.DataEmissao, "Data e Hora de Emissão"));

    TFiscalXmlNode ident = CriarElemento("IdentificacaoRps");
    EscreverCampos(*this, ident, {{fiscal::tcStr, "Numero", 1, 15, 1, OnlyNumber(n.IdentificacaoRps.Numero), "Numero do RPS"},
                                  {fiscal::tcStr, "Serie", 1, 5, 1, n.IdentificacaoRps.Serie, "Serie do RPS"},
                                  {fiscal::tcStr, "Tipo", 1, 1, 1, o.TipoRPSToStr(n.IdentificacaoRps.Tipo), "Tipo do RPS"}}, "");
    rps.AppendChild(ident);

    TFiscalXmlNode prestador = CriarElemento("DadosPrestador");
    prestador.AppendChild(Identificacao("IdentificacaoPrestador", n.Prestador.IdentificacaoPrestador.CpfCnpj,
                                        n.Prestador.IdentificacaoPrestador.InscricaoMunicipal));
    EscreverCampos(*this, prestador, {{fiscal::tcStr, "RazaoSocial", 1, 115, 0, n.Prestador.RazaoSocial},
                                      {fiscal::tcStr, "NomeFantasia", 1, 115, 0, n.Prestador.NomeFantasia},
                                      {fiscal::tcStr, "IncentivadorCultural", 1, 1, 1, o.SimNaoToStr(n.IncentivadorCultural)},
                                      {fiscal::tcStr, "OptanteSimplesNacional", 1, 1, 1, o.SimNaoToStr(n.OptanteSimplesNacional)},
                                      {fiscal::tcStr, "NaturezaOperacao", 1, 1, 1, NaturezaOperacaoToStr(n.NaturezaOperacao)}}, "");
    const std::string regime = o.RegimeEspecialTributacaoToStr(n.RegimeEspecialTributacao);
    prestador.AppendChild(AdicionarNo(fiscal::tcInt, "", "RegimeEspecialTributacao", 1, 1, 1,
                                      regime.empty() ? 0 : std::atoi(regime.c_str()), ""));
    prestador.AppendChild(Endereco(n.Prestador.Endereco));
    prestador.AppendChild(Contato(n.Prestador.Contato));
    rps.AppendChild(prestador);

    TFiscalXmlNode tomador = CriarElemento("DadosTomador");
    tomador.AppendChild(Identificacao("IdentificacaoTomador", n.Tomador.IdentificacaoTomador.CpfCnpj,
                                      n.Tomador.IdentificacaoTomador.InscricaoMunicipal));
    tomador.AppendChild(AdicionarNo(fiscal::tcStr, "", "RazaoSocial", 1, 115, 0, n.Tomador.RazaoSocial, ""));
    tomador.AppendChild(AdicionarNo(fiscal::tcStr, "", "NomeFantasia", 1, 115, 0, n.Tomador.NomeFantasia, ""));
    tomador.AppendChild(Endereco(n.Tomador.Endereco));
    tomador.AppendChild(Contato(n.Tomador.Contato));
    rps.AppendChild(tomador);

    const auto& i = n.Intermediario;
    if (!i.RazaoSocial.empty() || !i.Identificacao.CpfCnpj.empty()) {
      const std::string doc = OnlyNumber(i.Identificacao.CpfCnpj);
      TFiscalXmlNode inter = CriarElemento("IntermediarioServico");
      EscreverCampos(*this, inter, {{fiscal::tcStr, "RazaoSocial", 1, 115, 0, i.RazaoSocial},
                                    {fiscal::tcStr, "CpfCnpj", 14, 14, 1, doc},
                                    {fiscal::tcStr, "IndicacaoCpfCnpj", 1, 1, 1, doc.size() > 11 ? "2" : "1"},
                                    {fiscal::tcStr, "InscricaoMunicipal", 1, 15, 0, i.Identificacao.InscricaoMunicipal}}, "");
      rps.AppendChild(inter);
    }

    TFiscalXmlNode servicos = CriarElemento("Servicos");
    const auto itens = ItensOuServicoDaNota(n);
    for (const auto& item : itens) {
      TFiscalXmlNode s = CriarElemento("Servico");
      s.AppendChild(AdicionarNo(fiscal::tcStr, "", "CodigoCnae", 1, 7, 0, item.CodigoCnae, ""));
      s.AppendChild(AdicionarNo(fiscal::tcStr, "", "CodigoServico116", 1, 5, 1,
                                FormatarItemServico(item.CodLCServ, FormatoItemListaServico), ""));
      EscreverCampos(*this, s, {{fiscal::tcStr, "CodigoServicoMunicipal", 1, 20, 1, item.CodServ},
                                {fiscal::tcDe2, "Quantidade", 1, 5, 1, item.Quantidade},
                                {fiscal::tcStr, "Unidade", 1, 20, 1, item.Unidade},
                                {fiscal::tcStr, "Descricao", 1, 255, 1, item.Descricao}}, "");
      s.AppendChild(AdicionarNo(FormatoAliq, "", "Aliquota", 1, 5, 1, NormatizarAliquota(item.Aliquota, DivAliq100), ""));
      EscreverCampos(*this, s, {{fiscal::tcDe4, "ValorServico", 1, 15, 1, item.ValorUnitario},
                                {fiscal::tcDe4, "ValorIssqn", 1, 15, 1, item.ValorISS},
                                {fiscal::tcDe2, "ValorDesconto", 1, 15, 0, item.ValorDeducoes},
                                {fiscal::tcStr, "NumeroAlvara", 1, 15, 0, std::string()}}, "");
      servicos.AppendChild(s);
    }
    if (itens.size() > kMaxServicos)
      AdicionarAlerta("", "Servico", "",
                      "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(kMaxServicos));
    rps.AppendChild(servicos);

    const auto& v = n.Servico.Valores;
    TFiscalXmlNode valores = CriarElemento("Valores");
    auto valor = [&](const char* tag, int ocorrencia, double x) {
      valores.AppendChild(AdicionarNo(fiscal::tcDe4, "", tag, 1, 15, ocorrencia, x, ""));
    };
    valor("ValorServicos", 1, v.ValorServicos);
    valor("ValorDeducoes", 0, v.ValorDeducoes);
    valor("ValorPis", 0, v.ValorPis);
    valor("ValorCofins", 0, v.ValorCofins);
    valor("ValorInss", 0, v.ValorInss);
    valor("ValorIr", 0, v.ValorIr);
    valor("ValorCsll", 0, v.ValorCsll);
    valor("ValorIss", 0, v.ValorIss);
    valor("ValorOutrasRetencoes", 0, v.OutrasRetencoes);
    valor("ValorLiquidoNfse", 0, v.ValorLiquidoNfse);
    valor("ValorIssRetido", 0, v.ValorIssRetido);
    valor("OutrosDescontos", 0, v.OutrosDescontos);
    rps.AppendChild(valores);

    if (!n.RpsSubstituido.Numero.empty()) {
      std::string sub = pk::trimBlanks(OnlyNumber(n.RpsSubstituido.Numero) + n.RpsSubstituido.Serie);
      sub = PreencherEsquerda(sub, 15, '0', TCorte::Inicio);
      TFiscalXmlNode s = CriarElemento("RpsSubstituido");
      s.AppendChild(AdicionarNo(fiscal::tcStr, "", "Id", 1, 15, 1, sub, ""));
      rps.AppendChild(s);
    }
    EscreverCampos(*this, rps, {{fiscal::tcStr, "Observacao", 1, 255, 0, n.OutrasInformacoes},
                                {fiscal::tcStr, "Status", 1, 1, 1, StatusRPSToStr(n.StatusRps)},
                                {fiscal::tcStr, "CodigoMunicipioPrestacao", 7, 7, 0, OnlyNumber(n.Servico.CodigoMunicipio)}}, "");
    return true;
  }

 private:
  TFiscalXmlNode Identificacao(const std::string& grupo, const std::string& cpfCnpj, const std::string& inscMun) {
    const std::string doc = OnlyNumber(cpfCnpj);
    TFiscalXmlNode no = CriarElemento(grupo);
    EscreverCampos(*this, no, {{fiscal::tcStr, "CpfCnpj", 11, 14, 1, doc},
                               {fiscal::tcStr, "IndicacaoCpfCnpj", 1, 1, 1, doc.size() > 11 ? "2" : "1"},
                               {fiscal::tcStr, "InscricaoMunicipal", 1, 15, 0, inscMun}}, "");
    return no;
  }
  TFiscalXmlNode Endereco(const TEndereco& e) {
    TFiscalXmlNode no = CriarElemento("Endereco");
    EscreverCampos(*this, no, {{fiscal::tcStr, "LogradouroTipo", 1, 125, 0, e.TipoLogradouro},
                               {fiscal::tcStr, "Logradouro", 1, 125, 0, e.Endereco},
                               {fiscal::tcStr, "LogradouroNumero", 1, 10, 0, e.Numero},
                               {fiscal::tcStr, "LogradouroComplemento", 1, 60, 0, e.Complemento},
                               {fiscal::tcStr, "Bairro", 1, 60, 0, e.Bairro},
                               {fiscal::tcStr, "CodigoMunicipio", 7, 7, 0, OnlyNumber(e.CodigoMunicipio)},
                               {fiscal::tcStr, "Municipio", 1, 100, 0, e.xMunicipio},
                               {fiscal::tcStr, "Uf", 2, 2, 1, e.UF},
                               {fiscal::tcStr, "Cep", 8, 8, 0, OnlyNumber(e.CEP)}}, "");
    return no;
  }
  TFiscalXmlNode Contato(const TContato& c) {
    TFiscalXmlNode no = CriarElemento("Contato");
    no.AppendChild(AdicionarNo(fiscal::tcStr, "", "Telefone", 1, 11, 0, OnlyNumber(c.Telefone), ""));
    no.AppendChild(AdicionarNo(fiscal::tcStr, "", "Email", 1, 80, 1, c.Email, ""));
    return no;
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_EL : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  bool LerXml() override { return LerDocumento(); }
  bool TemFimInfNfse(const std::string& texto) override { return TemElemento(texto, "Nfse"); }

  bool LerXmlNfse(const TFiscalXmlNode& no) override {
    TNFSe& n = *NFSe;
    TFiscalXmlNode item = no.FindAnyNs("notasFiscais");
    if (!item) item = no.FindAnyNs("nfeRpsNotaFiscal");
    if (item) {
      n.Numero = Texto(item, "numero");
      n.IdentificacaoRps.Numero = Texto(item, "rpsNumero");
    }
    TFiscalXmlNode nfse = no.FindAnyNs("Nfse");
    if (!nfse) nfse = no;
    n.CodigoVerificacao = Texto(nfse, "Id");
    n.Link = n.CodigoVerificacao;
    fiscal::ReplaceAll(n.Link, "&amp;", "&");
    LerComum(nfse);
    if (TFiscalXmlNode id = nfse.FindAnyNs("IdentificacaoNfse")) {
      bool ok;
      n.Numero = Texto(id, "Numero");
      n.InfID.ID = n.Numero;
      n.IdentificacaoRps.Numero = Texto(id, "NumeroRps");
      n.IdentificacaoRps.Serie = Texto(id, "Serie");
      n.IdentificacaoRps.Tipo = FpAOwner->StrToTipoRPS(ok, Texto(id, "Tipo"));
    }
    LerGrupos(nfse);
    return true;
  }

  bool LerXmlRps(const TFiscalXmlNode& no) override {
    TNFSe& n = *NFSe;
    n.CodigoVerificacao = Texto(no, "Id");
    LerComum(no);
    if (TFiscalXmlNode id = no.FindAnyNs("IdentificacaoRps")) {
      bool ok;
      n.IdentificacaoRps.Numero = Texto(id, "Numero");
      n.IdentificacaoRps.Serie = Texto(id, "Serie");
      n.IdentificacaoRps.Tipo = FpAOwner->StrToTipoRPS(ok, Texto(id, "Tipo"));
    }
    LerGrupos(no);
    return true;
  }

 private:
  std::string ComQuebras(const std::string& s) const {
    return TrocarSemCaixa(s, FpAOwner->ConfigGeral().QuebradeLinha, "\r\n");
  }

  void LerComum(const TFiscalXmlNode& no) {
    TNFSe& n = *NFSe;
    bool ok;
    n.DataEmissao = ObterFilho(no, "DataEmissao", fiscal::tcDatHor).AsDateTime();
    n.OutrasInformacoes = ComQuebras(Texto(no, "Observacao"));
    n.SituacaoNfse = StrToStatusNFSe(ok, Texto(no, "Status"));
    n.Servico.Valores.IssRetido = FpAOwner->StrToSituacaoTributaria(ok, Texto(no, "IssRetido"));
  }

  void LerGrupos(const TFiscalXmlNode& no) {
    TNFSe& n = *NFSe;
    bool ok;
    if (TFiscalXmlNode p = no.FindAnyNs("DadosPrestador")) {
      n.NaturezaOperacao = StrToNaturezaOperacao(ok, Texto(p, "NaturezaOperacao"));
      n.RegimeEspecialTributacao = FpAOwner->StrToRegimeEspecialTributacao(ok, Texto(p, "RegimeEspecialTributacao"));
      n.OptanteSimplesNacional = FpAOwner->StrToSimNao(ok, Texto(p, "OptanteSimplesNacional"));
      n.IncentivadorCultural = FpAOwner->StrToSimNao(ok, Texto(p, "IncentivadorCultural"));
      LerParte(p, "IdentificacaoPrestador", n.Prestador);
    }
    if (TFiscalXmlNode t = no.FindAnyNs("DadosTomador")) {
      LerParte(t, "IdentificacaoTomador", n.Tomador);
    }
    LerServicos(no);
    LerValores(no);
  }

  // The provider's and the taker's groups hold the same elements: names, an identification group,
  // an address group and a contact group (a group the document lacks leaves its fields as they were).
  template <class Parte>
  static void LerParte(const TFiscalXmlNode& no, const char* identificacao, Parte& parte) {
    LerPessoa(no, parte, {.RazaoSocial = "RazaoSocial", .NomeFantasia = "NomeFantasia"});
    if (TFiscalXmlNode id = no.FindAnyNs(identificacao))
      LerPessoa(id, parte, {.CpfCnpj = "CpfCnpj", .InscricaoMunicipal = "InscricaoMunicipal",
                            .InscricaoEstadual = "InscricaoEstadual"});
    if (TFiscalXmlNode e = no.FindAnyNs("Endereco"))
      nfse::LerEndereco(e, parte.Endereco,
                        {.Endereco = "Logradouro", .Numero = "LogradouroNumero", .Complemento = "LogradouroComplemento",
                         .Bairro = "Bairro", .CodigoMunicipio = "CodigoMunicipio", .xMunicipio = "Municipio",
                         .UF = "Uf", .CEP = "Cep"});
    if (TFiscalXmlNode c = no.FindAnyNs("Contato")) LerPessoa(c, parte, {.Telefone = "Telefone", .Email = "Email"});
  }

  void LerServicos(const TFiscalXmlNode& no) {
    TFiscalXmlNode s = no.FindAnyNs("Servicos");
    if (!s) return;
    std::vector<TFiscalXmlNode> itens = s.FindAllAnyNs("Servico");
    if (itens.empty()) itens = no.FindAllAnyNs("Servicos");
    TNFSe& n = *NFSe;
    for (const auto& x : itens) {
      const std::string codigo = Texto(x, "CodigoServico116");
      n.Servico.ItemListaServico = NormatizarItemServico(OnlyNumber(codigo));
      n.Servico.xItemListaServico = ObterDescricaoServico(OnlyNumber(codigo));
      n.Servico.CodigoCnae = Texto(x, "CodigoCnae");
      auto& item = n.Servico.ItemServico.New();
      item.CodLCServ = codigo;
      item.CodServ = Texto(x, "CodigoServicoMunicipal");
      item.CodigoCnae = Texto(x, "CodigoCnae");
      item.Quantidade = ObterFilho(x, "Quantidade", fiscal::tcDe2).AsFloat();
      item.Unidade = Texto(x, "Unidade");
      item.ValorUnitario = ObterFilho(x, "ValorServico", fiscal::tcDe4).AsFloat();
      item.Descricao = ComQuebras(Texto(x, "Descricao"));
      item.Aliquota = ObterFilho(x, "Aliquota", fiscal::tcDe4).AsFloat();
      item.ValorISS = ObterFilho(x, "ValorIssqn", fiscal::tcDe4).AsFloat();
      item.ValorTotal = std::nearbyint(item.Quantidade * item.ValorUnitario * 100) / 100;  // ties to even
    }
  }

  void LerValores(const TFiscalXmlNode& no) {
    TFiscalXmlNode x = no.FindAnyNs("Valores");
    if (!x) return;
    auto& v = NFSe->Servico.Valores;
    auto d = [&](const char* tag) { return ObterFilho(x, tag, fiscal::tcDe4).AsFloat(); };
    v.ValorServicos = d("ValorServicos");
    v.ValorIss = d("ValorIss");
    v.ValorLiquidoNfse = d("ValorLiquidoNfse");
    v.ValorDeducoes = d("ValorDeducoes");
    v.ValorPis = d("ValorPis");
    v.ValorCofins = d("ValorCofins");
    v.ValorInss = d("ValorInss");
    v.ValorIr = d("ValorIr");
    v.ValorCsll = d("ValorCsll");
    v.OutrasRetencoes = d("ValorOutrasRetencoes");
    v.ValorIssRetido = d("ValorIssRetido");
    v.OutrosDescontos = d("OutrosDescontos");
    v.BaseCalculo = v.ValorServicos - v.ValorDeducoes;
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  }
};

// ------------------------------------------------------------------------------ profile

void CodigosEL(TTabelasCodigos& t) {
  t.SituacaoTributaria.Linhas = {{stNormal, "1"}, {stRetencao, "2"}};
  t.SituacaoTributaria.Descricoes = {{stRetencao, "Retido"}, {stNormal, "Não Retido"}, {stSubstituicao, ""}};
  t.SituacaoTributaria.CodigoPadrao = "";
  t.RegimeEspecialTributacao.Linhas = {{retNenhum, "0"},
                                       {retMicroempresaMunicipal, "1"},
                                       {retEstimativa, "2"},
                                       {retSociedadeProfissionais, "3"},
                                       {retCooperativa, "4"},
                                       {retMicroempresarioIndividual, "5"},
                                       {retMicroempresarioEmpresaPP, "6"}};
  t.RegimeEspecialTributacao.CodigoPadrao = "";
  t.SituacaoLoteRps.Linhas = {{sLoteNaoProcessado, "1"},
                              {sLoteProcessadoErro, "2"},
                              {sLoteProcessadoAviso, "3"},
                              {sLoteProcessadoSucesso, "4"}};
  t.SituacaoLoteRps.CodigoPadrao = "";
}

TPerfilProprio PerfilEL() {
  TPerfilProprio p;
  p.UseCertificateHTTP = false;
  p.ModoEnvio = meLoteAssincrono;
  p.NumMaxRpsEnviar = 5;
  p.DetalharServico = true;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::EnviarLoteAssincrono, true},
                {&TFiscalNFSeServicosDispobilizados::ConsultarSituacao, true},
                {&TFiscalNFSeServicosDispobilizados::ConsultarLote, true},
                {&TFiscalNFSeServicosDispobilizados::ConsultarRps, true},
                {&TFiscalNFSeServicosDispobilizados::ConsultarNfse, true},
                {&TFiscalNFSeServicosDispobilizados::CancelarNfse, true}};
  p.NameSpaceDocumento = kNameSpaceEL;
  p.Xsd = "el-nfse.xsd";
  p.Validar = false;
  p.Codigos = CodigosEL;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_EL>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_EL>;
  p.ElementoRps = "Rps";  // each RPS into the batch as a plain Rps
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    provedor.ConfigGeral().Autenticacao.RequerCertificado = false;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosPuros;  // the "el:" message is the body
  L.PrefixoNameSpace = "el";
  L.NameSpace = kServicoEL;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::Nenhuma;  // the action is empty
  // Data in CDATA inside the response escaped, then entities decoded once (escaped data, or data that
  // came in CDATA, becomes elements; an "&amp;" of a reply that stands as XML stays readable), the
  // declaration dropped.
  L.Limpeza = {"BcGX", {}};
  for (TMetodo m : {tmRecepcionar, tmConsultarLote, tmConsultarSituacao, tmConsultarNFSePorRps, tmConsultarNFSe,
                    tmCancelarNFSe, tmAbrirSessao, tmFecharSessao})
    L.Operacoes.push_back({m, "", "", {}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(EL, TFiscalNFSeProviderProprio, PerfilEL)

namespace nfse {

using mensagens::LerResposta;

// The session around each emission, the platform's messages and replies. The session's hash is kept
// in the provider's session slot (per issuer, municipality and environment), replaced only by a
// successful opening and forgotten when the session closes.
class TProvedorEL : public TFiscalNFSeProviderEL {
 public:
  using TFiscalNFSeProviderEL::TFiscalNFSeProviderEL;

  // The emission runs inside a session. A session that could not be opened stops it: nothing more is
  // sent and the opening's errors are the emission's.
  void Emite() override {
    auto& R = EmiteResponse();
    R.Erros.Clear();
    R.Alertas.Clear();
    R.Resumos.Clear();
    R.Sucesso = false;
    TNFSeAbreSessaoResponse abertura;
    if (!AbrirSessao(R, abertura)) {
      for (const auto& e : abertura.Erros) R.Erros.New() = e;
      return;
    }
    TFiscalNFSeProviderEL::Emite();
    FecharSessao(R);
  }

  // The NFS-e document from the RPS document and one nfeRpsNotaFiscal item of the batch query, both
  // read as XML: the item's values, and the RPS's groups as they were written.
  static std::string ComporXmlNfse(const std::string& rps, const TFiscalXmlNode& item) {
    fiscal::TFiscalXmlDocument d;
    TFiscalXmlNode r;
    try {
      d.LoadFromXml(rps);
      r = d.Root();
    } catch (const std::exception&) {
    }
    if (r && r.LocalName() != "Rps") r = r.FindDescendantAnyNs("Rps");
    auto tag = [&](const char* nome) -> std::string {
      const TFiscalXmlNode e = r ? r.FindDescendantAnyNs(nome) : TFiscalXmlNode();
      return e ? "<" + e.LocalName() + ">" + e.InnerXmlAsWritten() + "</" + e.LocalName() + ">" : std::string();
    };
    auto valor = [&](const char* nome) { return XmlEscape(TNFSeRClass::Texto(item, nome)); };
    // The RPS's series as it was sent (the item names none).
    const TFiscalXmlNode idRps = r ? r.FindDescendantAnyNs("IdentificacaoRps") : TFiscalXmlNode();
    const std::string serie = idRps ? XmlEscape(TNFSeRClass::Texto(idRps, "Serie")) : std::string();
    return std::string("<notasFiscais xmlns=\"") + kNameSpaceEL + "\"><Nfse><Id>" + valor("idNota") + "</Id>" +
           tag("LocalPrestacao") + tag("IssRetido") + tag("DataEmissao") + "<IdentificacaoNfse><Numero>" +
           valor("numero") + "</Numero><NumeroRps>" + valor("rpsNumero") + "</NumeroRps><Serie>" + serie + "</Serie>" +
           tag("Tipo") + "</IdentificacaoNfse>" + tag("DadosPrestador") + tag("DadosTomador") + tag("Servicos") +
           tag("Valores") + tag("Status") + "</Nfse></notasFiscais>";
  }

 protected:
  std::string Cnpj() const { return OnlyNumber(Configuracoes().Geral().Emitente.CNPJ); }

  // ---- session ----

  // Sends a session message and reads its reply into S; errors of the sending go to R.
  template <class Resp, class Ler>
  bool Sessao(TNFSeEmiteResponse& R, Resp& S, TMetodo metodo, Ler ler) {
    std::unique_ptr<TFiscalNFSeWebservice> W;
    S.Sucesso = false;
    try {
      SetStatus(stNFSeEnvioWebService);
      W = InstanciarWebservice(metodo);
      W->AcrescentarSegredos(FiscalNFSe().Segredos());
      W->Prefixo = R.NumeroLote;
      S.ArquivoRetorno = metodo == tmAbrirSessao ? W->AbrirSessao(FConfigMsgDados.DadosCabecalho, S.ArquivoEnvio)
                                                 : W->FecharSessao(FConfigMsgDados.DadosCabecalho, S.ArquivoEnvio);
      S.Sucesso = true;
      S.EnvelopeEnvio = W->Envio;
      S.EnvelopeRetorno = W->Retorno;
    } catch (const std::exception& e) {
      AdicionarErro(metodo == tmAbrirSessao ? static_cast<TNFSeWebserviceResponse&>(S) : R, Cod999,
                    std::string(Desc999) + e.what());
    }
    if (S.Sucesso) {
      SetStatus(stNFSeAguardaProcesso);
      ler();
    }
    SetStatus(stNFSeIdle);
    return S.Sucesso;
  }

  bool AbrirSessao(TNFSeEmiteResponse& R, TNFSeAbreSessaoResponse& S) {
    SetStatus(stNFSeAbrirSessao);
    S.NumeroLote = R.NumeroLote;
    const auto& emit = Configuracoes().Geral().Emitente;
    if (R.NumeroLote.empty())
      AdicionarErro(S, Cod111, Desc111);
    else if (emit.CNPJ.empty())
      AdicionarErro(S, Cod130, Desc130);
    else if (emit.WSSenha.empty())
      AdicionarErro(S, Cod120, Desc120);
    if (S.Erros.Count() > 0) {
      SetStatus(stNFSeIdle);
      return false;
    }
    S.ArquivoEnvio = "<el:autenticarContribuinte>" + ElementoEscapado("identificacaoPrestador", Cnpj()) +
                     ElementoEscapado("senha", emit.WSSenha) + "</el:autenticarContribuinte>";
    Sessao(R, S, tmAbrirSessao, [&] {
      LerResposta(S, [&](const TFiscalXmlNode& raiz) {
        LerMensagensEL(raiz, S);
        S.Sucesso = S.Erros.Count() == 0;
        S.HashIdent = TNFSeRClass::Texto(raiz, "return");
        // A reply without messages and without a hash opened no session.
        if (S.Sucesso && !GuardarToken(S, S.HashIdent)) AdicionarErro(S, Cod213, Desc213);
      });
      if (S.Erros.Count() > 0) S.Sucesso = false;
    });
    return S.Sucesso;
  }

  void FecharSessao(TNFSeEmiteResponse& R) {
    SetStatus(stNFSeFecharSessao);
    TNFSeFechaSessaoResponse S;
    S.NumeroLote = R.NumeroLote;
    S.HashIdent = TokenAtual();
    S.ArquivoEnvio =
        "<el:finalizarSessao>" + ElementoEscapado("hashIdentificador", S.HashIdent) + "</el:finalizarSessao>";
    Sessao(R, S, tmFecharSessao, [&] {
      if (S.ArquivoRetorno.empty()) return AdicionarErro(R, Cod201, Desc201);
      LerResposta(S, [&](const TFiscalXmlNode& raiz) { LerMensagensEL(raiz, S); });
      // A refused closing is told to the caller; the emission itself went through.
      for (const auto& e : S.Erros) R.Alertas.New() = e;
    });
    LimparToken();
  }

  // ---- messages ----

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) override {
    const std::string cnpj = Cnpj();
    const std::string& lote = R.NumeroLote;
    const std::string id = lote.size() > 12 ? lote : std::string(13 - lote.size(), '0') + lote;
    const std::string documento =
        std::string("<LoteRps xmlns=\"") + kNameSpaceEL +
        "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xsi:schemaLocation=\"" +
        kNameSpaceEL + " el-nfse.xsd \">" + ElementoEscapado("Id", id) + ElementoEscapado("NumeroLote", lote) +
        ElementoEscapado("QuantidadeRps", std::to_string(FiscalNFSe().NotasFiscais().Count())) +
        "<IdentificacaoPrestador>" + ElementoEscapado("CpfCnpj", cnpj) +
        ElementoEscapado("IndicacaoCpfCnpj", cnpj.size() == 14 ? "2" : "1") +
        ElementoEscapado("InscricaoMunicipal", OnlyNumber(Configuracoes().Geral().Emitente.InscMun)) +
        "</IdentificacaoPrestador>" + "<ListaRps>" + P.Xml + "</ListaRps></LoteRps>";
    R.ArquivoEnvio = "<el:EnviarLoteRpsEnvio>" + ElementoEscapado("identificacaoPrestador", cnpj) +
                     ElementoEscapado("hashIdentificador", TokenAtual()) + "<arquivo>" +
                     fiscal::WrapInCdata(documento) + "</arquivo></el:EnviarLoteRpsEnvio>";
  }

  void MontarConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override {
    if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
    R.ArquivoEnvio = "<el:ConsultarSituacaoLoteRpsEnvio>" + ElementoEscapado("identificacaoPrestador", Cnpj()) +
                     ElementoEscapado("numeroProtocolo", R.Protocolo) + "</el:ConsultarSituacaoLoteRpsEnvio>";
  }
  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
    R.ArquivoEnvio = "<el:ConsultarLoteRpsEnvio>" + ElementoEscapado("identificacaoPrestador", Cnpj()) +
                     ElementoEscapado("numeroProtocolo", R.Protocolo) + "</el:ConsultarLoteRpsEnvio>";
  }
  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    if (R.NumeroRps.empty()) return AdicionarErro(R, Cod102, Desc102);
    R.ArquivoEnvio = "<el:ConsultarNfseRpsEnvio>" + ElementoEscapado("identificacaoRps", R.NumeroRps) +
                     ElementoEscapado("identificacaoPrestador", Cnpj()) + "</el:ConsultarNfseRpsEnvio>";
  }
  void MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    if (R.InfConsultaNFSe->NumeroIniNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    R.Metodo = tmConsultarNFSe;
    R.ArquivoEnvio = "<el:ConsultarNfseEnvio>" + ElementoEscapado("identificacaoPrestador", Cnpj()) +
                     ElementoEscapado("numeroNfse", R.InfConsultaNFSe->NumeroIniNFSe) + "</el:ConsultarNfseEnvio>";
  }
  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    if (R.InfCancelamento->NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    R.ArquivoEnvio = "<el:CancelarNfseEnvio>" + ElementoEscapado("identificacaoPrestador", Cnpj()) +
                     ElementoEscapado("numeroNfse", R.InfCancelamento->NumeroNFSe) + "</el:CancelarNfseEnvio>";
  }

  // ---- replies ----

  // Every "mensagens" of the root's return (or of the root) is an error without code.
  static void LerMensagensEL(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    TFiscalXmlNode ret = raiz.FindAnyNs("return");
    const TFiscalXmlNode& base = ret ? ret : raiz;
    for (const auto& m : base.FindAllAnyNs("mensagens")) {
      TFiscalXmlNode interna = m.FindAnyNs("mensagens");
      auto& e = R.Erros.New();
      e.Codigo.clear();
      e.Descricao = interna ? pk::trimBlanks(interna.Content()) : pk::trimBlanks(m.Content());
      e.Correcao.clear();
    }
  }

  // The reply's return, or the element named inside it when the return holds it.
  static TFiscalXmlNode Retorno(const TFiscalXmlNode& raiz, const char* interno) {
    TFiscalXmlNode ret = raiz.FindAnyNs("return");
    if (ret && interno)
      if (TFiscalXmlNode x = ret.FindAnyNs(interno)) return x;
    return ret;
  }

  template <class Resp, class Passos>
  void Ler(Resp& R, Passos passos) {
    mensagens::LerRespostaComMensagens(R, [&](const TFiscalXmlNode& raiz) { LerMensagensEL(raiz, R); }, passos);
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode ret = raiz.FindAnyNs("return");
      if (!ret) return;
      R.Data = TNFSeRClass::ObterFilho(ret, "dataRecebimento", fiscal::tcDatHor).AsDateTime();
      R.NumeroLote = TNFSeRClass::Texto(ret, "numeroLote");
      R.Protocolo = TNFSeRClass::Texto(ret, "numeroProtocolo");
    });
    // An accepted batch answers with its protocol.
    if (R.Sucesso && R.Protocolo.empty()) R.Sucesso = false;
  }

  void LerRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode ret = raiz.FindAnyNs("return");
      if (!ret) return;
      R.NumeroLote = TNFSeRClass::Texto(ret, "numeroLote");
      R.Situacao = TNFSeRClass::Texto(ret, "situacaoLoteRps");
      R.DescSituacao = DescricaoSituacaoLote(R.Situacao);
    });
  }

  // Reads the fields of a reply element into R.
  static void LerNota(const TFiscalXmlNode& no, TNFSeWebserviceResponse& R) {
    R.Data = TNFSeRClass::ObterFilho(no, "dataProcessamento", fiscal::tcDatHor).AsDateTime();
    R.idNota = TNFSeRClass::Texto(no, "idNota");
    R.NumeroNota = TNFSeRClass::Texto(no, "numero");
    R.Situacao = TNFSeRClass::Texto(no, "situacao");
  }
  static void Resumo(TNFSeWebserviceResponse& R, const std::string& rps) {
    auto& r = R.Resumos.New();
    r.idNota = R.idNota;
    r.NumeroNota = R.NumeroNota;
    r.Data = R.Data;
    r.Situacao = R.Situacao;
    r.NumeroRps = rps;
  }

  // Every returned invoice is recorded and attached to the invoice of its RPS.
  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode ret = raiz.FindAnyNs("return");
      if (ret && ret.FindDescendantAnyNs("notasFiscais")) ret = ret.FindAnyNs("notasFiscais");
      if (!ret) return;
      LerNota(ret, R);
      R.NumeroRps = TNFSeRClass::Texto(ret, "rpsNumero");
      auto& notas = FiscalNFSe().NotasFiscais();
      if (notas.Count() == 0) return;
      const auto itens = ret.FindAllAnyNs("nfeRpsNotaFiscal");
      if (itens.empty()) {
        if (!R.NumeroNota.empty())
          Resumo(R, R.NumeroRps);
        else
          AdicionarErro(R, Cod203, Desc203);
        return;
      }
      for (const auto& item : itens) {
        LerNota(item, R);
        R.NumeroRps = TNFSeRClass::Texto(item, "rpsNumero");
        Resumo(R, R.NumeroRps);
        TNotaFiscal* nota = nullptr;
        for (auto& n : notas)
          if (n.NFSe().IdentificacaoRps.Numero == R.NumeroRps) {
            nota = &n;
            break;
          }
        if (!nota) continue;
        const std::string rps = nota->XmlRps.empty() ? nota->XmlNfse() : nota->XmlRps;
        nota = AnexarXmlNfse(nota, ComporXmlNfse(rps, item));
        if (nota) GravarXmlNfse(*nota);
      }
    });
  }

  // Reads the fields of `r` into R; a reply without that element, or whose element holds none of the
  // note's fields (number, id, situation), answers nothing: a failure with the kit's error `codigo`.
  void LerNotaOuFalhar(const TFiscalXmlNode& r, TNFSeWebserviceResponse& R, const char* codigo, const char* descricao) {
    if (r) LerNota(r, R);
    if (R.Sucesso && (!r || (R.NumeroNota.empty() && R.idNota.empty() && R.Situacao.empty())))
      AdicionarErro(R, codigo, descricao);
  }

  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) { LerNotaOuFalhar(Retorno(raiz, "nfeRpsNotaFiscal"), R, Cod203, Desc203); });
  }
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) { LerNotaOuFalhar(Retorno(raiz, "nfeRpsNotaFiscal"), R, Cod209, Desc209); });
  }
  void LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) { LerNotaOuFalhar(raiz.FindAnyNs("return"), R, Cod203, Desc203); });
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(EL, nfse::TProvedorEL)
