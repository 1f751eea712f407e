// Agili: the platform's own layout 1.00 in one namespace, sent as a plain XML body over HTTP POST
// ("application/xml", no envelope, nothing signed). The RPS declaration ("InfDeclaracaoPrestacaoServico")
// goes into the messages as "DeclaracaoPrestacaoServico"; every message names the city hall's unit
// (its CNPJ) and most the taxpayer with its access key. The issued NFS-e come back as "Nfse" documents.
#include "fiscal/datetime.h"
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

namespace nfse {
namespace {

using namespace fiscal;

constexpr const char* kNameSpaceAgili = "http://www.agili.com.br/nfse_v_1.00.xsd";

// A CNAE code of seven digits masked ab.c.d-e.fg; any other count as the bare digits.
std::string FormatarCnae(const std::string& codigo) {
  const std::string d = OnlyNumber(codigo);
  if (d.size() != 7) return d;
  return d.substr(0, 2) + "." + d.substr(2, 1) + "." + d.substr(3, 1) + "-" + d.substr(4, 1) + "." + d.substr(5, 2);
}

// The service-list code as the platform takes it: the digits as a number, "." before its last two
// digits when longer than two (14.01 stays 14.01, 0107 gives 1.07, 7 stays 7, none gives 0).
std::string ItemLei116(const std::string& codigo) {
  std::string d = OnlyNumber(codigo);
  while (d.size() > 1 && d.front() == '0') d.erase(0, 1);
  if (d.empty()) d = "0";
  if (d.size() > 2) d.insert(d.size() - 2, ".");
  return d;
}

// ------------------------------------------------------------------------------ writer

class TNFSeW_Agili : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  void ConfigurarEscrita() override {
    TNFSeWClass::ConfigurarEscrita();
    const auto& params = FpAOwner->ConfigGeral().Params;
    FpAtividadeEconomica = pk::trimBlanks(params.ValorParametro("NomeTagAtividadeEconomica"));
    if (FpAtividadeEconomica.empty()) FpAtividadeEconomica = "CodigoCnaeAtividadeEconomica";
    FpNrOcorrCodigoCnae = params.ParamTemValor("NaoGerarTag", "CodigoCnae") ? -1 : 1;
    FpNrOcorrItemLei116 = params.ParamTemValor("NaoGerarTag", "ItemLei116") ? -1 : 1;
  }

  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("Rps", NameSpaceRps());
    IdNumeroSerie();
    raiz.AppendChild(GerarDeclaracao());
    return true;
  }

 private:
  std::string FpAtividadeEconomica;
  int FpNrOcorrCodigoCnae = 1, FpNrOcorrItemLei116 = 1;

  static void Anexar(TFiscalXmlNode& pai, TFiscalXmlNode no) {
    if (no) pai.AppendChild(no);
  }
  TFiscalXmlNode T(const char* tag, int min, int max, int oc, const std::string& v, const char* d = "") {
    return AdicionarNo(tcStr, "#1", tag, min, max, oc, v, d);
  }
  TFiscalXmlNode D2(const char* tag, int max, int oc, double v) { return AdicionarNo(tcDe2, "#1", tag, 1, max, oc, v); }
  // A code group: Codigo, then an empty Descricao (left out).
  TFiscalXmlNode Codigo(const char* tag, const std::string& codigo) {
    TFiscalXmlNode g = CriarElemento(tag);
    Anexar(g, T("Codigo", 1, 2, 1, codigo));
    Anexar(g, T("Descricao", 1, 30, 0, ""));
    return g;
  }

  TFiscalXmlNode GerarDeclaracao() {
    TNFSe& n = *NFSe;
    auto& P = *FpAOwner;
    const auto& s = n.Servico;
    const auto& v = s.Valores;
    TFiscalXmlNode inf = CriarElemento("InfDeclaracaoPrestacaoServico");
    TFiscalXmlNode prest = CriarElemento("IdentificacaoPrestador");
    Anexar(prest, T("ChaveDigital", 32, 32, 1, ChaveAcesso));
    prest.AppendChild(GerarElementoCpfCnpj(n.Prestador.IdentificacaoPrestador.CpfCnpj));
    Anexar(prest, T("InscricaoMunicipal", 1, 15, 0, n.Prestador.IdentificacaoPrestador.InscricaoMunicipal));
    inf.AppendChild(prest);
    Anexar(inf, T("NfseSubstituida", 1, 15, 0, OnlyNumber(n.NfseSubstituida)));
    TFiscalXmlNode rps = CriarElemento("Rps");
    TFiscalXmlNode id = CriarElemento("IdentificacaoRps");
    Anexar(id, T("Numero", 1, 15, 1, OnlyNumber(n.IdentificacaoRps.Numero), "Numero do RPS"));
    Anexar(id, T("Serie", 1, 5, 1, n.IdentificacaoRps.Serie, "Serie do RPS"));
    Anexar(id, T("Tipo", 1, 2, 1, P.TipoRPSToStr(n.IdentificacaoRps.Tipo), "Tipo do RPS"));
    rps.AppendChild(id);
    Anexar(rps, AdicionarNo(tcDat, "#1", "DataEmissao", 10, 10, 1, n.DataEmissao, "Data e Hora de Emissão"));
    inf.AppendChild(rps);
    inf.AppendChild(GerarTomadorAgili());
    if (!n.Intermediario.RazaoSocial.empty() || !n.Intermediario.Identificacao.CpfCnpj.empty()) {
      TFiscalXmlNode g = CriarElemento("Intermediario");
      TFiscalXmlNode i = CriarElemento("IdentificacaoIntermediario");
      i.AppendChild(GerarElementoCpfCnpj(n.Intermediario.Identificacao.CpfCnpj));
      Anexar(i, T("InscricaoMunicipal", 1, 15, 0, n.Intermediario.Identificacao.InscricaoMunicipal));
      g.AppendChild(i);
      Anexar(g, T("RazaoSocial", 1, 115, 0, n.Intermediario.RazaoSocial));
      inf.AppendChild(g);
    }
    if (!n.ConstrucaoCivil.CodigoObra.empty()) {
      TFiscalXmlNode g = CriarElemento("ConstrucaoCivil");
      Anexar(g, T("CodigoObra", 1, 15, 1, n.ConstrucaoCivil.CodigoObra));
      Anexar(g, T("Art", 1, 15, 1, n.ConstrucaoCivil.Art));
      inf.AppendChild(g);
    }
    if (const std::string r = P.RegimeEspecialTributacaoToStr(n.RegimeEspecialTributacao); !r.empty())
      inf.AppendChild(Codigo("RegimeEspecialTributacao", r));
    Anexar(inf, T("OptanteSimplesNacional", 1, 1, 1, P.SimNaoToStr(n.OptanteSimplesNacional)));
    Anexar(inf, T("OptanteMEISimei", 1, 1, 1, P.SimNaoToStr(n.OptanteMEISimei)));
    Anexar(inf, T("ISSQNRetido", 1, 1, 1, P.SimNaoToStr(v.IssRetido == stRetencao ? snSim : snNao)));
    if (v.IssRetido != stNormal)
      inf.AppendChild(Codigo("ResponsavelISSQN", P.ResponsavelRetencaoToStr(s.ResponsavelRetencao)));
    Anexar(inf, AdicionarNo(tcStr, "#1", FpAtividadeEconomica, 1, 140, 1,
                            !s.CodigoTributacaoMunicipio.empty() ? s.CodigoTributacaoMunicipio : FormatarCnae(s.CodigoCnae)));
    inf.AppendChild(Codigo("ExigibilidadeISSQN", P.ExigibilidadeISSToStr(s.ExigibilidadeISS)));
    Anexar(inf, T("BeneficioProcesso", 1, 30, 0, s.NumeroProcesso));
    if (n.OptanteMEISimei == snNao) {
      TFiscalXmlNode g = CriarElemento("MunicipioIncidencia");
      Anexar(g, AdicionarNo(tcStr, "#1", "CodigoMunicipioIBGE", 7, 7, 1, std::to_string(s.MunicipioIncidencia)));
      Anexar(g, T("Descricao", 1, 30, 0, ""));
      Anexar(g, T("Uf", 2, 2, 0, ""));
      inf.AppendChild(g);
    }
    Anexar(inf, D2("ValorServicos", 15, 1, v.ValorServicos));
    Anexar(inf, D2("ValorDescontos", 15, 1, v.DescontoIncondicionado));
    Anexar(inf, D2("ValorPis", 15, 1, v.ValorPis));
    Anexar(inf, D2("ValorCofins", 15, 1, v.ValorCofins));
    Anexar(inf, D2("ValorInss", 15, 1, v.ValorInss));
    Anexar(inf, D2("ValorIrrf", 15, 1, v.ValorIr));
    Anexar(inf, D2("ValorCsll", 15, 1, v.ValorCsll));
    Anexar(inf, D2("ValorOutrasRetencoes", 15, 1, v.OutrasRetencoes));
    Anexar(inf, D2("ValorBaseCalculoISSQN", 15, 0, v.BaseCalculo));
    Anexar(inf, D2("AliquotaISSQN", 5, 0, v.Aliquota));
    Anexar(inf, D2("ValorISSQNCalculado", 15, 0, v.ValorIss));
    if (n.OptanteSimplesNacional == snNao && n.OptanteMEISimei == snNao)
      Anexar(inf, D2("ValorISSQNRecolher", 15, 0, v.ValorIss));
    Anexar(inf, D2("ValorDeducaoConstCivil", 15, 1, 0.0));
    Anexar(inf, D2("ValorLiquido", 15, 1, v.ValorLiquidoNfse));
    Anexar(inf, T("Observacao", 1, 4000, 0, n.OutrasInformacoes));
    Anexar(inf, T("Complemento", 1, 3000, 0, ""));
    inf.AppendChild(GerarListaServico());
    Anexar(inf, T("Versao", 4, 4, 1, "1.00"));
    return inf;
  }

  TFiscalXmlNode GerarPais(const TEndereco& e) {
    TFiscalXmlNode g = CriarElemento("Pais");
    Anexar(g, T("CodigoPaisBacen", 4, 4, 1, std::to_string(e.CodigoPais)));
    Anexar(g, T("Descricao", 1, 300, 0, e.xPais));
    return g;
  }

  TFiscalXmlNode GerarTomadorAgili() {
    const auto& t = NFSe->Tomador;
    TFiscalXmlNode no = CriarElemento("DadosTomador");
    if (t.IdentificacaoTomador.CpfCnpj.empty() && t.RazaoSocial.empty() && t.Endereco.Endereco.empty() &&
        t.Contato.Telefone.empty() && t.Contato.Email.empty())
      return no;
    const bool exterior = t.Endereco.UF == "EX";
    if (!exterior) {
      TFiscalXmlNode id = CriarElemento("IdentificacaoTomador");
      id.AppendChild(GerarElementoCpfCnpj(t.IdentificacaoTomador.CpfCnpj));
      Anexar(id, T("InscricaoMunicipal", 1, 15, 0, t.IdentificacaoTomador.InscricaoMunicipal));
      no.AppendChild(id);
    }
    Anexar(no, T("RazaoSocial", 1, 115, 0, t.RazaoSocial));
    Anexar(no, T("LocalEndereco", 1, 1, 1, exterior ? "2" : "1"));
    const auto& e = t.Endereco;
    if (exterior) {
      TFiscalXmlNode g = CriarElemento("EnderecoExterior");
      Anexar(g, T("Descricao", 1, 125, 0, e.Endereco));
      g.AppendChild(GerarPais(e));
      no.AppendChild(g);
    } else {
      TFiscalXmlNode g = CriarElemento("Endereco");
      Anexar(g, T("TipoLogradouro", 1, 120, 1, e.TipoLogradouro));
      Anexar(g, T("Logradouro", 1, 120, 1, e.Endereco));
      Anexar(g, T("Numero", 1, 10, 1, e.Numero));
      Anexar(g, T("Complemento", 1, 300, 0, e.Complemento));
      Anexar(g, T("Bairro", 1, 120, 0, e.Bairro));
      TFiscalXmlNode m = CriarElemento("Municipio");
      Anexar(m, T("CodigoMunicipioIBGE", 7, 7, 0, OnlyNumber(e.CodigoMunicipio)));
      Anexar(m, T("Descricao", 1, 300, 0, e.xMunicipio));
      Anexar(m, T("Uf", 2, 2, 0, e.UF));
      g.AppendChild(m);
      g.AppendChild(GerarPais(e));
      Anexar(g, T("Cep", 8, 8, 0, OnlyNumber(e.CEP)));
      no.AppendChild(g);
    }
    if (!t.Contato.Telefone.empty() || !t.Contato.Email.empty()) {
      TFiscalXmlNode c = CriarElemento("Contato");
      Anexar(c, T("Telefone", 1, 14, 0, OnlyNumber(t.Contato.Telefone)));
      Anexar(c, T("Email", 1, 300, 0, t.Contato.Email));
      no.AppendChild(c);
    }
    Anexar(no, T("InscricaoEstadual", 1, 20, 0, t.IdentificacaoTomador.InscricaoEstadual));
    return no;
  }

  TFiscalXmlNode GerarListaServico() {
    // (A note of totals alone goes as one item: its description and values.)
    const auto itens = ItensOuServicoDaNota(*NFSe);
    const std::string quebra = FpAOwner->ConfigGeral().QuebradeLinha;
    TFiscalXmlNode lista = CriarElemento("ListaServico");
    for (const auto& item : itens) {
      TFiscalXmlNode d = CriarElemento("DadosServico");
      std::string descricao = item.Descricao;
      ReplaceAll(descricao, ";", quebra);
      Anexar(d, T("Discriminacao", 1, 2000, 1, descricao));
      Anexar(d, T("CodigoCnae", 1, 7, FpNrOcorrCodigoCnae, FormatarCnae(item.CodigoCnae)));
      Anexar(d, T("ItemLei116", 1, 140, FpNrOcorrItemLei116, ItemLei116(item.CodServ)));
      Anexar(d, AdicionarNo(tcDe4, "#1", "Quantidade", 1, 17, 1, item.Quantidade));
      Anexar(d, D2("ValorServico", 15, 1, item.ValorUnitario));
      Anexar(d, D2("ValorDesconto", 15, 1, item.DescontoIncondicionado));
      const auto& pp = item.DadosProfissionalParceiro;
      if (!pk::trimBlanks(pp.IdentificacaoParceiro.CpfCnpj).empty()) {
        TFiscalXmlNode g = CriarElemento("DadosProfissionalParceiro");
        TFiscalXmlNode i = CriarElemento("IdentificacaoProfissionalParceiro");
        i.AppendChild(GerarElementoCpfCnpj(pp.IdentificacaoParceiro.CpfCnpj));
        Anexar(i, T("InscricaoMunicipal", 1, 100, 1, pp.IdentificacaoParceiro.InscricaoMunicipal));
        g.AppendChild(i);
        Anexar(g, T("RazaoSocial", 1, 120, 1, pp.RazaoSocial));
        Anexar(g, D2("PercentualProfissionalParceiro", 5, 1, pp.PercentualProfissionalParceiro));
        d.AppendChild(g);
      }
      lista.AppendChild(d);
    }
    if (itens.size() > 10)
      AdicionarAlerta("#54", "DadosServico", "", "Número de ocorrências maior que o máximo permitido - Máximo 10");
    return lista;
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_Agili : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  bool LerXml() override { return LerDocumento(); }
  bool TemFimInfNfse(const std::string& texto) override { return TemElemento(texto, "Nfse"); }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    FpCodCNAE.clear();
    FpCodLCServ.clear();
    if (!raiz) return true;
    TNFSe& n = *NFSe;
    TFiscalXmlNode no = raiz.LocalName() == "Nfse" ? raiz : raiz.FindAnyNs("Nfse");
    if (!no) no = raiz;
    n.Numero = Texto(no, "Numero");
    n.CodigoVerificacao = Texto(no, "CodigoAutenticidade");
    n.DataEmissao = ObterFilho(no, "DataEmissao", tcDatHor).AsDateTime();
    if (TFiscalXmlNode sit = no.FindAnyNs("SituacaoNfse")) {
      n.Situacao = CodigoInteiro(Texto(sit, "Codigo"));
      const std::string codigo = pk::trimBlanks(Texto(sit, "Codigo"));
      if (codigo == "-8") n.SituacaoNfse = snNormal;
      if (codigo == "-2") {
        n.SituacaoNfse = snCancelado;
        n.MotivoCancelamento = Texto(sit, "MotivoCancelamento");
      }
    }
    if (TFiscalXmlNode org = no.FindAnyNs("IdentificacaoOrgaoGerador"))
      if (TFiscalXmlNode m = org.FindAnyNs("Municipio")) {
        n.OrgaoGerador.CodigoMunicipio = Texto(m, "CodigoMunicipioIBGE");
        n.OrgaoGerador.Uf = Texto(m, "Uf");
      }
    if (TFiscalXmlNode p = no.FindAnyNs("DadosPrestador")) {
      n.Prestador.RazaoSocial = Texto(p, "RazaoSocial");
      n.Prestador.NomeFantasia = Texto(p, "NomeFantasia");
      if (TFiscalXmlNode e = p.FindAnyNs("Endereco")) LerEndereco(e, n.Prestador.Endereco);
      if (TFiscalXmlNode c = p.FindAnyNs("Contato")) {
        n.Prestador.Contato.Telefone = Texto(c, "Telefone");
        n.Prestador.Contato.Email = Texto(c, "Email");
      }
    }
    if (TFiscalXmlNode d = no.FindAnyNs("DeclaracaoPrestacaoServico")) LerDeclaracao(d);
    LerCampoLink();
    return true;
  }

  bool LerXmlRps(const TFiscalXmlNode& raiz) override {
    TFiscalXmlNode d = raiz.FindAnyNs("DeclaracaoPrestacaoServico");
    if (!d) d = raiz.FindAnyNs("InfDeclaracaoPrestacaoServico");
    if (d) LerDeclaracao(d);
    return true;
  }

 private:
  std::string FpCodCNAE, FpCodLCServ;

  static double Dec(const TFiscalXmlNode& no, const char* nome) { return ObterFilho(no, nome, tcDe4).AsFloat(); }
  static std::string Codigo(const TFiscalXmlNode& no, const char* grupo) {
    TFiscalXmlNode g = no.FindAnyNs(grupo);
    return g ? Texto(g, "Codigo") : std::string();
  }

  void LerEndereco(const TFiscalXmlNode& e, TEndereco& end) {
    LerTextos(e, {{"TipoLogradouro", &end.TipoLogradouro}, {"Logradouro", &end.Endereco}, {"Numero", &end.Numero},
                  {"Complemento", &end.Complemento}, {"Bairro", &end.Bairro}});
    if (TFiscalXmlNode m = e.FindAnyNs("Municipio")) {
      std::string codigo = Texto(m, "CodigoMunicipioIBGE");
      if (!codigo.empty() && codigo.size() < 7) {
        const std::string resto = codigo.size() > 2 ? codigo.substr(2) : std::string();
        char buf[16];
        std::snprintf(buf, sizeof buf, "%05d", CodigoInteiro(resto));
        codigo = codigo.substr(0, 2) + buf;
      }
      end.CodigoMunicipio = codigo;
      end.UF = Texto(m, "Uf");
      std::string uf, nome;
      ObterMunicipioUF(CodigoInteiro(codigo), uf, nome);
      end.xMunicipio = nome;
      if (end.UF.empty()) end.UF = uf;
    }
    if (TFiscalXmlNode p = e.FindAnyNs("Pais")) end.CodigoPais = CodigoInteiro(Texto(p, "CodigoPaisBacen"));
    end.CEP = Texto(e, "Cep");
  }

  static std::string CpfCnpj(const TFiscalXmlNode& g, bool cnpjPrimeiro) {
    if (!g) return {};
    const std::string a = Texto(g, cnpjPrimeiro ? "Cnpj" : "Cpf");
    return a.empty() ? Texto(g, cnpjPrimeiro ? "Cpf" : "Cnpj") : a;
  }

  void LerDeclaracao(const TFiscalXmlNode& d) {
    TNFSe& n = *NFSe;
    auto& P = Owner();
    bool ok;
    if (TFiscalXmlNode p = d.FindAnyNs("IdentificacaoPrestador")) {
      n.Prestador.IdentificacaoPrestador.CpfCnpj = CpfCnpj(p.FindAnyNs("CpfCnpj"), true);
      n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = Texto(p, "InscricaoMunicipal");
    }
    if (TFiscalXmlNode r = d.FindAnyNs("Rps")) {
      n.DataEmissaoRps = ObterFilho(r, "DataEmissao", tcDat).AsDateTime();
      if (TFiscalXmlNode id = r.FindAnyNs("IdentificacaoRps")) {
        n.IdentificacaoRps.Numero = Texto(id, "Numero");
        n.IdentificacaoRps.Serie = Texto(id, "Serie");
        n.IdentificacaoRps.Tipo = P.StrToTipoRPS(ok, Texto(id, "Tipo"));
      }
      n.InfID.ID = OnlyNumber(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;
    }
    if (TFiscalXmlNode t = d.FindAnyNs("DadosTomador")) {
      n.Tomador.RazaoSocial = Texto(t, "RazaoSocial");
      n.Tomador.IdentificacaoTomador.InscricaoEstadual = Texto(t, "InscricaoEstadual");
      if (TFiscalXmlNode id = t.FindAnyNs("IdentificacaoTomador")) {
        n.Tomador.IdentificacaoTomador.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
        n.Tomador.IdentificacaoTomador.CpfCnpj = CpfCnpj(id.FindAnyNs("CpfCnpj"), false);
      }
      if (TFiscalXmlNode e = t.FindAnyNs("Endereco")) LerEndereco(e, n.Tomador.Endereco);
      if (TFiscalXmlNode c = t.FindAnyNs("Contato")) {
        n.Tomador.Contato.Telefone = Texto(c, "Telefone");
        n.Tomador.Contato.Email = Texto(c, "Email");
      }
    }
    if (d.FindAnyNs("RegimeEspecialTributacao"))
      n.RegimeEspecialTributacao = P.StrToRegimeEspecialTributacao(ok, Codigo(d, "RegimeEspecialTributacao"));
    n.OptanteSimplesNacional = P.StrToSimNao(ok, Texto(d, "OptanteSimplesNacional"));
    n.NfseSubstituida = Texto(d, "NfseSubstituida");
    n.OptanteMEISimei = P.StrToSimNao(ok, Texto(d, "OptanteMEISimei"));
    auto& s = n.Servico;
    auto& v = s.Valores;
    if (d.FindAnyNs("ResponsavelISSQN")) s.ResponsavelRetencao = P.StrToResponsavelRetencao(ok, Codigo(d, "ResponsavelISSQN"));
    if (d.FindAnyNs("ExigibilidadeISSQN")) s.ExigibilidadeISS = P.StrToExigibilidadeISS(ok, Codigo(d, "ExigibilidadeISSQN"));
    if (TFiscalXmlNode lista = d.FindAnyNs("ListaServico")) LerServicos(lista);
    for (const char* tag : {"CodigoAtividadeEconomica", "CodigoCnaeAtividadeEconomica", "ItemLei116AtividadeEconomica"})
      if (const std::string c = Texto(d, tag); !c.empty()) {
        s.CodigoTributacaoMunicipio = c;
        break;
      }
    s.CodigoCnae = FpCodCNAE;
    s.ItemListaServico = FpCodLCServ;
    s.xItemListaServico = ObterDescricaoServico(FpCodLCServ);
    s.NumeroProcesso = Texto(d, "BeneficioProcesso");
    LerDecimais(d, {{"ValorServicos", &v.ValorServicos}, {"ValorDescontos", &v.DescontoIncondicionado},
                    {"ValorPis", &v.ValorPis}, {"ValorCofins", &v.ValorCofins}, {"ValorInss", &v.ValorInss},
                    {"ValorIrrf", &v.ValorIr}, {"ValorCsll", &v.ValorCsll},
                    {"ValorOutrasRetencoes", &v.valorOutrasRetencoes}, {"ValorBaseCalculoISSQN", &v.BaseCalculo},
                    {"AliquotaISSQN", &v.Aliquota}, {"ValorISSQNCalculado", &v.ValorIss}}, tcDe4);
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    if (P.StrToSimNao(ok, Texto(d, "ISSQNRetido")) == snSim) {
      v.IssRetido = stRetencao;
      v.ValorIssRetido = v.ValorIss;
    } else {
      v.IssRetido = stNormal;
      v.ValorIssRetido = 0;
    }
    v.ValorLiquidoNfse = Dec(d, "ValorLiquido");
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
    n.OutrasInformacoes = RestaurarQuebras(Texto(d, "Observacao"));
    if (TFiscalXmlNode m = d.FindAnyNs("MunicipioIncidencia")) {
      s.CodigoMunicipio = Texto(m, "CodigoMunicipioIBGE");
      s.CodigoPais = 1058;
      s.MunicipioIncidencia = CodigoInteiro(s.CodigoMunicipio);
    }
  }

  void LerServicos(const TFiscalXmlNode& lista) {
    auto& itens = NFSe->Servico.ItemServico;
    for (const auto& e : lista.FindAllAnyNs("DadosServico")) {
      auto& item = itens.New();
      item.Descricao = RestaurarQuebras(Texto(e, "Discriminacao"));
      FpCodCNAE = Texto(e, "CodigoCnae");
      const std::string lc = Texto(e, "ItemLei116");
      FpCodLCServ = lc.empty() ? std::string() : NormatizarItemServico(lc);
      item.Quantidade = Dec(e, "Quantidade");
      item.ValorUnitario = Dec(e, "ValorServico");
      item.ValorTotal = item.ValorUnitario * item.Quantidade;
      item.DescontoIncondicionado = Dec(e, "ValorDesconto");
      if (TFiscalXmlNode g = e.FindAnyNs("DadosProfissionalParceiro")) {
        auto& pp = item.DadosProfissionalParceiro;
        if (TFiscalXmlNode id = g.FindAnyNs("IdentificacaoProfissionalParceiro")) {
          std::string doc = Texto(id, "Cnpj");
          if (doc.empty()) doc = CpfCnpj(id.FindAnyNs("CpfCnpj"), false);
          if (doc.size() > 11) {
            doc = pk::trimBlanks(doc);
            if (doc.size() < 14) doc.insert(0, 14 - doc.size(), '0');
          }
          pp.IdentificacaoParceiro.CpfCnpj = doc;
          pp.IdentificacaoParceiro.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
        }
        pp.RazaoSocial = Texto(g, "RazaoSocial");
        pp.PercentualProfissionalParceiro = Dec(g, "PercentualProfissionalParceiro");
      }
    }
  }
};

// ------------------------------------------------------------------------------ profile

void CodigosAgili(TTabelasCodigos& t) {
  t.SimNao.Linhas = {{snSim, "1"}, {snNao, "0"}};
  t.SimNao.ValorPadrao = snNao;
  auto& r = t.RegimeEspecialTributacao;
  r.Linhas = {{retNenhum, ""}, {retNenhum, "-1"}, {retEstimativa, "-2"}, {retCooperativa, "-4"},
              {retMicroempresarioIndividual, "-5"}, {retMicroempresarioEmpresaPP, "-6"}};
  r.ValorPadrao = retNenhum;
  r.CodigoPadrao = "";
  t.ResponsavelRetencao.Linhas = {{rtTomador, "-1"}, {rtIntermediario, "-2"}, {rtPrestador, "-3"}};
  t.ResponsavelRetencao.ValorPadrao = rtTomador;
  t.ResponsavelRetencao.CodigoPadrao = "";
  t.ExigibilidadeISS.Linhas = {{exiExigivel, "-1"},
                               {exiNaoIncidencia, "-2"},
                               {exiIsencao, "-3"},
                               {exiExportacao, "-4"},
                               {exiImunidade, "-5"},
                               {exiSuspensaDecisaoJudicial, "-6"},
                               {exiSuspensaProcessoAdministrativo, "-7"},
                               {exiExigivel, "-8"},  // read: a fixed ISS is due ISS
                               {exiISSFixo, "-8"}};
  t.ExigibilidadeISS.ValorPadrao = exiExigivel;
  t.ExigibilidadeISS.CodigoPadrao = "";
  t.TipoRPS.Linhas = {{trRPS, "-2"}, {trNFConjugada, "-4"}, {trCupom, "-5"}};
  t.TipoRPS.CodigoPadrao = "";
}

TPerfilProprio PerfilAgili() {
  TPerfilProprio p;
  // The cancellation's reply is its protocol of the request and time alone: it names no note.
  p.CancelamentoSemNota = true;
  p.Identificador = "";
  p.UseCertificateHTTP = false;
  p.ModoEnvio = meLoteAssincrono;
  p.DetalharServico = true;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerChaveAcesso};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, true}, {&S::EnviarUnitario, true}, {&S::ConsultarLote, true},
                {&S::ConsultarRps, true},         {&S::ConsultarFaixaNfse, true}, {&S::CancelarNfse, true},
                {&S::SubstituirNfse, true}};
  p.NameSpaceDocumento = kNameSpaceAgili;
  // The platform names its schema "nfse_v_1.00.xsd" but no copy of it is to be had: validated against a
  // missing file, every message would be refused. The messages go without the schema check.
  p.Validar = false;
  p.Codigos = &CodigosAgili;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_Agili>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_Agili>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    provedor.ConfigGeral().NumMinRpsEnviar = 2;
    provedor.ConfigGeral().Autenticacao.RequerCertificado = false;
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::NoSoap;
  L.MimeType = "application/xml";
  L.Corpo = TFormaCorpo::DadosPuros;
  L.NameSpace.clear();
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.BaseAcao = TBaseAcao::Nenhuma;
  L.Limpeza = {"BGX", {}};
  for (TMetodo m : {tmRecepcionar, tmGerar, tmConsultarLote, tmConsultarNFSePorRps, tmConsultarNFSePorFaixa,
                    tmCancelarNFSe, tmSubstituirNFSe})
    L.Operacoes.push_back({m, "", "", {}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Agili, TFiscalNFSeProviderProprio, PerfilAgili)

namespace nfse {
namespace {

using mensagens::Elemento;
using TFiscalXmlNode = fiscal::TFiscalXmlNode;

class TProvedorAgili : public TFiscalNFSeProviderAgili {
 public:
  using TFiscalNFSeProviderAgili::TFiscalNFSeProviderAgili;

  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) override {
    switch (t) {
      case retEstimativa: return "2 - Estimativa";
      case retCooperativa: return "4 - Cooperativa";
      case retMicroempresarioIndividual: return "5 - Microempresário Individual (MEI)";
      case retMicroempresarioEmpresaPP: return "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)";
      default: return {};
    }
  }

 protected:
  // Values from the caller are escaped: they can never be read as markup by the platform.
  static std::string Raiz(const char* nome, const TDocElement& doc, const std::string& conteudo) {
    const std::string ns = doc.xmlns.empty() ? "" : " xmlns=\"" + fiscal::XmlEscape(doc.xmlns) + "\"";
    return std::string("<") + nome + ns + ">" + conteudo + "</" + nome + ">";
  }
  std::string Unidade() { return ElementoEscapado("UnidadeGestora", Configuracoes().Geral().CNPJPrefeitura); }
  std::string Prestador() {
    const auto& e = Configuracoes().Geral().Emitente;
    const std::string d = fiscal::OnlyNumber(e.CNPJ);
    const std::string doc = d.empty() ? "" : d.size() == 14 ? ElementoEscapado("Cnpj", d) : ElementoEscapado("Cpf", d);
    return "<IdentificacaoPrestador>" + ElementoEscapado("ChaveDigital", e.WSChaveAcesso) + "<CpfCnpj>" + doc +
           "</CpfCnpj>" + ElementoEscapado("InscricaoMunicipal", e.InscMun) + "</IdentificacaoPrestador>";
  }
  static constexpr const char* kVersao = "<Versao>1.00</Versao>";

  std::string AjustarTagRps(const std::string& rps) override {
    const auto conteudo = ConteudoDoElemento(rps, "InfDeclaracaoPrestacaoServico");
    return conteudo ? "<DeclaracaoPrestacaoServico>" + *conteudo + "</DeclaracaoPrestacaoServico>" : rps;
  }

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    const auto& m = FConfigMsgDados;
    if (R.ModoEnvio == meUnitario) {
      R.ArquivoEnvio = Raiz("GerarNfseEnvio", m.GerarNFSe, Unidade() + params.Xml);
      return;
    }
    R.ArquivoEnvio = Raiz("EnviarLoteRpsEnvio", m.LoteRps,
                          Unidade() + "<LoteRps>" + ElementoEscapado("NumeroLote", R.NumeroLote) + Prestador() +
                              ElementoEscapado("QuantidadeRps", std::to_string(FiscalNFSe().NotasFiscais().Count())) +
                              "<ListaRps>" + params.Xml + "</ListaRps></LoteRps>" + kVersao);
  }

  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
    R.ArquivoEnvio = Raiz("ConsultarLoteRpsEnvio", FConfigMsgDados.ConsultarLote,
                          Unidade() + Prestador() + ElementoEscapado("Protocolo", R.Protocolo) + kVersao);
  }

  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    if (R.NumeroRps.empty()) return AdicionarErro(R, Cod102, Desc102);
    if (R.SerieRps.empty()) return AdicionarErro(R, Cod103, Desc103);
    if (R.TipoRps.empty()) return AdicionarErro(R, Cod104, Desc104);
    R.ArquivoEnvio = Raiz("ConsultarNfseRpsEnvio", FConfigMsgDados.ConsultarNFSeRps,
                          Unidade() + "<IdentificacaoRps>" + ElementoEscapado("Numero", R.NumeroRps) +
                              ElementoEscapado("Serie", R.SerieRps) + ElementoEscapado("Tipo", R.TipoRps) +
                              "</IdentificacaoRps>" + Prestador() + kVersao);
  }

  void MontarConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R) override {
    const auto& inf = *R.InfConsultaNFSe;
    if (inf.NumeroIniNFSe.empty()) return AdicionarErro(R, Cod105, Desc105);
    if (inf.NumeroFinNFSe.empty()) return AdicionarErro(R, Cod106, Desc106);
    R.Metodo = tmConsultarNFSePorFaixa;
    R.ArquivoEnvio = Raiz("ConsultarNfseFaixaEnvio", FConfigMsgDados.ConsultarNFSe,
                          Unidade() + Prestador() + ElementoEscapado("NumeroNfseInicial", inf.NumeroIniNFSe) +
                              ElementoEscapado("NumeroNfseFinal", inf.NumeroFinNFSe) + kVersao);
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (c.CodCancelamento.empty()) return AdicionarErro(R, Cod109, Desc109);
    if (c.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    R.ArquivoEnvio =
        Raiz("CancelarNfseEnvio", FConfigMsgDados.CancelarNFSe,
             Unidade() + "<PedidoCancelamento><IdentificacaoNfse>" + ElementoEscapado("Numero", c.NumeroNFSe) +
                 Prestador() + "</IdentificacaoNfse>" + ElementoEscapado("CodigoCancelamento", c.CodCancelamento) +
                 ElementoEscapado("JustificativaCancelamento", c.MotCancelamento) + kVersao + "</PedidoCancelamento>");
  }

  void ComporMsgSubstituicao(TNFSeSubstituiNFSeResponse& R, TNFSeParamsResponse& params) override {
    R.ArquivoEnvio = Raiz("SubstituirNfseEnvio", FConfigMsgDados.SubstituirNFSe, R.PedCanc + params.Xml);
  }

  // ---- replies ----

  // Every reply's messages: its errors, and the alerts the platform lists beside a success (a
  // cancellation answered with its date beside "NFS-e não localizada" confirms nothing).
  template <class Resposta, class Passos>
  void Ler(Resposta& R, Passos passos) {
    static const TListaMensagens erros{.Grupos = {"ListaMensagemRetorno"}, .Item = "MensagemRetorno",
                                       .Codigo = "Codigo", .Mensagem = "Mensagem", .Correcao = "Correcao"};
    static const TListaMensagens alertas{.Grupos = {"ListaMensagemAlertaRetorno"}, .ExigeGrupo = true,
                                         .Item = "MensagemRetorno", .Codigo = "Codigo", .Mensagem = "Mensagem",
                                         .Correcao = "Correcao", .Erro = false};
    mensagens::LerRespostaComMensagens(
        R,
        [&](const TFiscalXmlNode& raiz) {
          LerMensagensDaLista(raiz, R, erros);
          LerMensagensDaLista(raiz, R, alertas);
        },
        passos);
  }

  // One NFS-e to the invoice of its RPS (or a new one); false when its RPS path is broken.
  bool Anexar(const TFiscalXmlNode& nfse, std::string* numeroRps = nullptr) {
    TFiscalXmlNode d = nfse.FindAnyNs("DeclaracaoPrestacaoServico");
    TFiscalXmlNode r = d ? d.FindAnyNs("Rps") : TFiscalXmlNode();
    if (!r) return false;
    TFiscalXmlNode id = r.FindAnyNs("IdentificacaoRps");
    if (!id) return true;
    const std::string numero = TNFSeRClass::Texto(id, "Numero");
    if (numeroRps) *numeroRps = numero;
    TNotaFiscal* nota = AnexarXmlNfse(numero.empty() ? nullptr : FiscalNFSe().NotasFiscais().FindByRps(numero),
                                      nfse.OuterXml());
    if (nota) GravarXmlNfse(*nota);
    return true;
  }
  void AnexarLista(const TFiscalXmlNode& lista, TNFSeWebserviceResponse& R) {
    const auto nfses = lista.FindAllAnyNs("Nfse");
    if (nfses.empty()) return AdicionarErro(R, Cod203, Desc203);
    for (const auto& n : nfses)
      if (!Anexar(n)) break;
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      R.Data = TNFSeRClass::ObterFilho(raiz, "DataRecebimento", fiscal::tcDatHor).AsDateTime();
      R.Protocolo = TNFSeRClass::Texto(raiz, "Protocolo");
      // A batch is received only with its protocol: a reply without one holds no verdict.
      if (R.ModoEnvio != meUnitario) {
        if (R.Protocolo.empty()) R.Sucesso = false;
        return;
      }
      const auto nfses = raiz.FindAllAnyNs("Nfse");
      // A reply of the platform's messages holds no NFS-e: its messages say why.
      if (nfses.empty()) return R.Erros.Count() > 0 ? void() : AdicionarErro(R, Cod203, Desc203);
      // Each NFS-e listed goes to the invoice of its own RPS (the common rule gives the response the
      // number of the RPS sent).
      for (const auto& nfse : nfses) {
        R.NumeroNota = TNFSeRClass::Texto(nfse, "Numero");
        R.CodigoVerificacao = TNFSeRClass::Texto(nfse, "CodigoAutenticidade");
        Anexar(nfse);
      }
    });
  }

  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      R.Situacao = TNFSeRClass::Texto(raiz, "Situacao");
      if (TFiscalXmlNode lista = raiz.FindAnyNs("ListaNfse")) AnexarLista(lista, R);
    });
  }

  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      const auto nfses = raiz.FindAllAnyNs("Nfse");
      if (nfses.empty()) return AdicionarErro(R, Cod203, Desc203);
      for (const auto& n : nfses) {
        Anexar(n, &R.NumeroRps);
        R.NumeroNota = TNFSeRClass::Texto(n, "Numero");
        R.CodigoVerificacao = TNFSeRClass::Texto(n, "CodigoAutenticidade");
      }
    });
  }

  void LerRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode lista = raiz.FindAnyNs("ListaNfse");
      if (!lista) return AdicionarErro(R, Cod203, Desc203);
      AnexarLista(lista, R);
    });
  }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      R.Data = TNFSeRClass::ObterFilho(raiz, "DataHora", fiscal::tcDatHor).AsDateTime();
      R.Protocolo = TNFSeRClass::Texto(raiz, "ProtocoloRequerimentoCancelamento");
      // The cancellation is confirmed by its date or its protocol; a reply with neither (nor the
      // platform's messages) is not the platform's verdict.
      if (R.Erros.Count() == 0 && R.Protocolo.empty() && !raiz.FindAnyNs("DataHora"))
        AdicionarErro(R, Cod209, Desc209);
    });
  }

  void LerRetornoSubstituicao(TNFSeSubstituiNFSeResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode ret = raiz.FindAnyNs("RetSubstituicao");
      if (!ret) return;
      if (TFiscalXmlNode s = ret.FindAnyNs("NfseSubstituida"))
        R.RetCancelamento->DataHora = TNFSeRClass::ObterFilho(s, "DataHora", fiscal::tcDatHor).AsDateTime();
      if (TFiscalXmlNode s = ret.FindAnyNs("NfseSubstituidora")) AnexarLista(s, R);
    });
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Agili, nfse::TProvedorAgili)
