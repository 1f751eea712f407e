// ISSDSF: the platform's own flat RPS document ("RPS" with the platform's vocabulary, its Assinatura a
// digest of eleven fields the platform recomputes) sent in a "ReqEnvioLoteRPS" batch with a header of
// totals; queries of a batch, of an RPS and of a period, cancellation and the last RPS number. Each
// message travels in CDATA inside "mensagemXml" of the "lot:" operation element, an empty action.
// Siat speaks the same documents and requests through four operations of its own, the message escaped.
#include "ISSDSF.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/kit/itens.h"
#include "nfse/kit/proprio.h"
#include "nfse/conversao.h"
#include "nfse/escritor_leitor.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/municipios.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"
#include "pk/codepage.h"

namespace nfse {

namespace issdsf {

// The platform's schema knows one RPS series, "NF": every RPS (and the one it replaces) goes with it,
// whatever the series of the invoice, and so does the signed text.
constexpr const char* kSerieRps = "NF";

std::string TextoAssinatura(const TNFSe& n, const std::string& tributacao) {
  const auto& v = n.Servico.Valores;
  const std::string situacao = n.StatusRps == srCancelado ? "C" : "N";
  const std::string retido = v.IssRetido == stRetencao ? "S" : v.IssRetido == stNormal ? "N" : "";
  std::string cnae = PreencherDireita(n.Servico.CodigoCnae, 9, '0', TCorte::Inicio);
  return PreencherEsquerda(pk::trimBlanks(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal), 11, '0',
                           TCorte::Inicio) +
         PreencherDireita(kSerieRps, 5, ' ', TCorte::Inicio) +
         PreencherEsquerda(pk::trimBlanks(n.IdentificacaoRps.Numero), 12, '0', TCorte::Inicio) +
         fiscal::FormatDateTime("yyyymmdd", n.DataEmissaoRps) + tributacao + " " + situacao + retido +
         PreencherEsquerda(DigitosCentavos(v.ValorServicos - v.ValorDeducoes), 15, '0', TCorte::Inicio) +
         PreencherEsquerda(DigitosCentavos(v.ValorDeducoes), 15, '0', TCorte::Inicio) +
         PreencherEsquerda(fiscal::OnlyNumber(cnae), 10, '0', TCorte::Inicio) +
         PreencherEsquerda(fiscal::OnlyNumber(n.Tomador.IdentificacaoTomador.CpfCnpj), 14, '0', TCorte::Inicio);
}

std::string Assinatura(const TNFSe& n, const std::string& tributacao) {
  return pk::lowerAscii(fiscal::CalcHash(pk::codepage::utf8ToCp1252(TextoAssinatura(n, tributacao)),
                                         fiscal::TSSLDgst::dgstSHA1, fiscal::TSSLHashOutput::outHexa));
}

std::string ValorTotal(double valor) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", valor);
  std::string s = b;
  if (const size_t p = s.find(".00"); p != std::string::npos) s.erase(p, 3);
  return s;
}

}  // namespace issdsf

namespace {

using namespace fiscal;

// The platform's namespaces and schema addresses, as its published schemas name them (the
// municipality's ProNameSpace / HomNameSpace replaces the service namespace).
constexpr const char* kHostDSF = "http://localhost:8080";
const std::string kNsLote = std::string(kHostDSF) + "/WsNFe2/lote";
const std::string kNsTipos = std::string(kHostDSF) + "/WsNFe2/tp";
const std::string kUriXsd = std::string(kHostDSF) + "/WsNFe2/xsd/";
constexpr const char* kNsXsi = "http://www.w3.org/2001/XMLSchema-instance";

constexpr int kMaxOcorrencias = 10;
constexpr const char* kMsgOcorrencias = "Número de ocorrências maior que o máximo permitido - Máximo 10";

std::string TomDeIbge(const std::string& ibge) {
  const std::string d = OnlyNumber(ibge);
  if (d.empty() || d.size() > 9 || d != pk::trimBlanks(ibge)) return {};
  const int codigo = std::stoi(d);
  return codigo == 0 ? std::string() : municipios::MunicipioIbgeToTom(codigo);
}

// Area code and the last 8 digits of a phone: 11 digits give a 3-digit area code, 10 digits 2.
void Telefone(const std::string& telefone, std::string& ddd, std::string& numero) {
  const std::string d = OnlyNumber(telefone);
  ddd = d.size() == 11 ? d.substr(0, 3) : d.size() == 10 ? d.substr(0, 2) : std::string();
  numero = d.size() > 8 ? d.substr(d.size() - 8) : d;
}

// ------------------------------------------------------------------------------ writer

class TNFSeW_ISSDSF : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    ConfigurarEscrita();
    Opcoes().SuprimirDecimais = true;
    Opcoes().DecimalChar = '.';
    IniciarDocumento();

    TNFSe& n = *NFSe;
    const auto& rps = n.IdentificacaoRps;
    n.InfID.ID = "Rps_" + rps.Numero;
    const std::string identificador =
        FpAOwner->ConfigGeral().Identificador.empty() ? std::string("Id") : FpAOwner->ConfigGeral().Identificador;
    TFiscalXmlNode raiz = CriarElemento("RPS");
    raiz.SetAttribute(identificador, n.InfID.ID);
    Document().SetRoot(raiz);

    const auto& v = n.Servico.Valores;
    const auto& t = n.Tomador;
    const std::string tributacao = FpAOwner->TributacaoToStr(n.Servico.Tributacao);
    FPSituacao = n.StatusRps == srCancelado ? "C" : "N";
    FPTipoRecolhimento = v.IssRetido == stNormal ? "A" : v.IssRetido == stRetencao ? "R" : "";

    auto texto = [&](const char* tag, int min, int max, int oc, const std::string& valor) {
      AnexarCampo(raiz, tcStr, tag, min, max, oc, valor);
    };
    EscreverCampos(*this, raiz, {{tcStr, "Assinatura", 1, 2000, 1, issdsf::Assinatura(n, tributacao)},
                                 {tcStr, "InscricaoMunicipalPrestador", 1, 11, 1, n.Prestador.IdentificacaoPrestador.InscricaoMunicipal},
                                 {tcStr, "RazaoSocialPrestador", 1, 120, 1, n.Prestador.RazaoSocial},
                                 {tcStr, "TipoRPS", 1, 3, 1, "RPS"}, {tcStr, "SerieRPS", 1, 2, 1, issdsf::kSerieRps},
                                 {tcStr, "NumeroRPS", 1, 12, 1, rps.Numero}});
    AnexarCampo(raiz, tcDatHor, "DataEmissaoRPS", 1, 21, 1, n.DataEmissaoRps);
    texto("SituacaoRPS", 1, 1, 1, FPSituacao);
    if (!n.RpsSubstituido.Numero.empty()) {
      EscreverCampos(*this, raiz, {{tcStr, "SerieRPSSubstituido", 0, 2, 1, issdsf::kSerieRps},
                                   {tcStr, "NumeroNFSeSubstituida", 0, 12, 1, n.RpsSubstituido.Numero},
                                   {tcStr, "NumeroRPSSubstituido", 0, 12, 1, n.RpsSubstituido.Numero}});
    }
    EscreverCampos(*this, raiz, {{tcStr, "SeriePrestacao", 1, 2, 1, n.SeriePrestacao.empty() ? std::string("99") : n.SeriePrestacao},
                                 {tcStr, "InscricaoMunicipalTomador", 1, 11, 1, t.IdentificacaoTomador.InscricaoMunicipal},
                                 {tcStr, "CPFCNPJTomador", 1, 14, 1, OnlyNumber(t.IdentificacaoTomador.CpfCnpj)},
                                 {tcStr, "RazaoSocialTomador", 1, 120, 1, t.RazaoSocial},
                                 {tcStr, "DocTomadorEstrangeiro", 0, 20, 0, t.IdentificacaoTomador.DocEstrangeiro},
                                 {tcStr, "TipoLogradouroTomador", 0, 10, 1, t.Endereco.TipoLogradouro},
                                 {tcStr, "LogradouroTomador", 1, 50, 1, t.Endereco.Endereco},
                                 {tcStr, "NumeroEnderecoTomador", 1, 9, 1, t.Endereco.Numero},
                                 {tcStr, "ComplementoEnderecoTomador", 1, 30, 0, t.Endereco.Complemento},
                                 {tcStr, "TipoBairroTomador", 0, 10, 1, t.Endereco.TipoBairro},
                                 {tcStr, "BairroTomador", 1, 50, 1, t.Endereco.Bairro},
                                 {tcStr, "CidadeTomador", 1, 10, 0, TomDeIbge(t.Endereco.CodigoMunicipio)},
                                 {tcStr, "CidadeTomadorDescricao", 1, 50, 1, t.Endereco.xMunicipio},
                                 {tcStr, "CEPTomador", 1, 8, 1, OnlyNumber(t.Endereco.CEP)},
                                 {tcStr, "EmailTomador", 1, 60, 1, t.Contato.Email}});
    // The work's municipal registration travels in this model field for this platform.
    EscreverCampos(*this, raiz, {{tcStr, "InscricaoMunicipalObra", 1, 11, 0, n.ConstrucaoCivil.Endereco.CodigoMunicipio},
                                 {tcStr, "ServicoObra", 1, 2, 0, n.ConstrucaoCivil.CodigoObra},
                                 {tcStr, "CodigoAtividade", 1, 9, 1, PreencherDireita(n.Servico.CodigoCnae, 9, '0', TCorte::Inicio)}});
    if (VersaoNFSe == ve101) {
      const std::string item = OnlyNumber(n.Servico.ItemListaServico);
      if (!item.empty()) texto("CodigoServico", 4, 5, 0, item);
    }
    AnexarCampo(raiz, tcDe4, "AliquotaAtividade", 1, 11, 1, v.Aliquota);
    EscreverCampos(*this, raiz, {{tcStr, "TipoRecolhimento", 1, 1, 1, FPTipoRecolhimento},
                                 {tcStr, "MunicipioPrestacao", 1, 10, 1, TomDeIbge(n.Servico.CodigoMunicipio)},
                                 {tcStr, "MunicipioPrestacaoDescricao", 1, 30, 1, n.Prestador.Endereco.xMunicipio},
                                 {tcStr, "Operacao", 1, 1, 1, OperacaoToStr(n.Servico.Operacao)},
                                 {tcStr, "Tributacao", 1, 1, 1, tributacao}});
    AnexarCampo(raiz, tcDe2, "ValorPIS", 1, 15, 1, v.ValorPis);
    AnexarCampo(raiz, tcDe2, "ValorCOFINS", 1, 15, 1, v.ValorCofins);
    AnexarCampo(raiz, tcDe2, "ValorINSS", 1, 15, 1, v.ValorInss);
    AnexarCampo(raiz, tcDe2, "ValorIR", 1, 15, 1, v.ValorIr);
    AnexarCampo(raiz, tcDe2, "ValorCSLL", 1, 15, 1, v.ValorCsll);
    AnexarCampo(raiz, tcDe4, "AliquotaPIS", 1, 6, 1, v.AliquotaPis);
    AnexarCampo(raiz, tcDe4, "AliquotaCOFINS", 1, 6, 1, v.AliquotaCofins);
    AnexarCampo(raiz, tcDe4, "AliquotaINSS", 1, 6, 1, v.AliquotaInss);
    AnexarCampo(raiz, tcDe4, "AliquotaIR", 1, 6, 1, v.AliquotaIr);
    AnexarCampo(raiz, tcDe4, "AliquotaCSLL", 1, 6, 1, v.AliquotaCsll);
    texto("DescricaoRPS", 1, 1500, 1, n.OutrasInformacoes);
    std::string ddd, fone;
    Telefone(n.Prestador.Contato.Telefone, ddd, fone);
    texto("DDDPrestador", 0, 3, 1, ddd);
    texto("TelefonePrestador", 0, 8, 1, fone);
    Telefone(t.Contato.Telefone, ddd, fone);
    texto("DDDTomador", 0, 3, 1, ddd);
    texto("TelefoneTomador", 0, 8, 1, fone);
    const bool cancelado = n.StatusRps == srCancelado;
    texto("MotCancelamento", cancelado ? 1 : 0, 80, cancelado ? 1 : 0, n.MotivoCancelamento);
    texto("CPFCNPJIntermediario", 0, 14, 0, OnlyNumber(n.Intermediario.Identificacao.CpfCnpj));

    GerarDeducoes(raiz);
    GerarItens(raiz);
    return true;
  }

 private:
  void GerarDeducoes(TFiscalXmlNode& raiz) {
    const auto& deducoes = NFSe->Servico.Deducao;
    if (deducoes.Count() == 0) return;
    TFiscalXmlNode grupo = CriarElemento("Deducoes");
    for (const auto& d : deducoes) {
      TFiscalXmlNode e = CriarElemento("Deducao");
      auto add = [&](TFiscalTipoCampo tipo, const char* tag, int min, int max, int oc, const TFiscalValor& valor) {
        if (TFiscalXmlNode no = AdicionarNo(tipo, "#", tag, min, max, oc, valor)) e.AppendChild(no);
      };
      add(tcStr, "DeducaoPor", 1, 20, 1,
          std::string(d.DeducaoPor == dpPercentual ? "Percentual" : d.DeducaoPor == dpValor ? "Valor" : ""));
      std::string tipo;
      switch (d.TipoDeducao) {
        case tdMateriais: tipo = "Despesas com Materiais"; break;
        case tdSubEmpreitada: tipo = "Despesas com Subempreitada"; break;
        case tdValor: tipo = "Deducao de Valor"; break;
        case tdVeiculacao: tipo = "Servicos de Veiculacao e Divulgacao"; break;
        default: break;
      }
      add(tcStr, "TipoDeducao", 0, 30, 1, tipo);
      add(tcStr, "CPFCNPJReferencia", 0, 14, 0, OnlyNumber(d.CpfCnpjReferencia));
      add(tcStr, "NumeroNFReferencia", 0, 10, 0, d.NumeroNFReferencia);
      add(tcDe2, "ValorTotalReferencia", 0, 18, 0, d.ValorTotalReferencia);
      add(tcDe2, "PercentualDeduzir", 0, 18, 1, d.PercentualDeduzir);
      add(tcDe2, "ValorDeduzir", 0, 18, 1, d.ValorDeduzir);
      grupo.AppendChild(e);
    }
    raiz.AppendChild(grupo);
    if (deducoes.Count() > kMaxOcorrencias) AdicionarAlerta("#", "Deducao", "", kMsgOcorrencias);
  }

  // The schema requires one item: an invoice without items gets one from its service and values.
  void GerarItens(TFiscalXmlNode& raiz) {
    const auto itens = ItensOuServicoDaNota(*NFSe);
    TFiscalXmlNode grupo = CriarElemento("Itens");
    for (const auto& item : itens) {
      TFiscalXmlNode e = CriarElemento("Item");
      auto add = [&](TFiscalTipoCampo tipo, const char* tag, int min, int max, int oc, const TFiscalValor& valor) {
        if (TFiscalXmlNode no = AdicionarNo(tipo, "#", tag, min, max, oc, valor)) e.AppendChild(no);
      };
      add(tcStr, "DiscriminacaoServico", 1, 80, 1, item.Descricao);
      add(tcDe4, "Quantidade", 1, 15, 1, item.Quantidade);
      add(tcDe4, "ValorUnitario", 1, 20, 1, item.ValorUnitario);
      add(tcDe2, "ValorTotal", 1, 18, 1, item.ValorTotal);
      add(tcStr, "Tributavel", 1, 1, 0, std::string(item.Tributavel == snSim ? "S" : "N"));
      grupo.AppendChild(e);
    }
    raiz.AppendChild(grupo);
    if (itens.size() > static_cast<size_t>(kMaxOcorrencias)) AdicionarAlerta("#", "Item", "", kMsgOcorrencias);
  }

  std::string FPSituacao, FPTipoRecolhimento;
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_ISSDSF : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The document's kind is its root's name: an "RPS" as written above, else a note the platform
  // returned (the description searched the text for "NumeroNota", which a value may hold).
  bool LerXml() override {
    return LerPelaRaiz([](const TFiscalXmlNode& raiz) { return raiz.LocalName() != "RPS"; });
  }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    if (!raiz) return true;
    TNFSe& n = *NFSe;
    n.Numero = Texto(raiz, "NumeroNota");
    if (n.Numero.empty()) n.Numero = Texto(raiz, "NumeroNFe");
    n.NumeroLote = Texto(raiz, "NumeroLote");
    n.CodigoVerificacao = Texto(raiz, "CodigoVerificacao");
    if (n.CodigoVerificacao.empty()) n.CodigoVerificacao = Texto(raiz, "CodigoVerificao");
    n.DataEmissaoRps = ObterFilho(raiz, "DataEmissaoRPS", tcDat).AsDateTime();
    n.DataEmissao = ObterFilho(raiz, "DataProcessamento", tcDatHor).AsDateTime();
    if (n.DataEmissao == 0) n.DataEmissao = n.DataEmissaoRps;
    n.Competencia = n.DataEmissaoRps;
    if (const std::string s = pk::upperAscii(Texto(raiz, "SituacaoRPS")); !s.empty())
      n.StatusRps = s == "C" ? srCancelado : srNormal;
    if (const std::string razao = Texto(raiz, "RazaoSocialPrestador"); !razao.empty()) {
      n.Prestador.RazaoSocial = razao;
      n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = Texto(raiz, "InscricaoMunicipalPrestador");
      n.Prestador.Contato.Telefone = Texto(raiz, "DDDPrestador") + Texto(raiz, "TelefonePrestador");
    }
    // The RPS key, also from ChaveRPS; a note that names no RPS keeps the invoice's (clearing it would
    // lose the RPS the list finds the invoice by).
    TFiscalXmlNode chave = raiz.FindAnyNs("ChaveRPS");
    std::string numeroRps = Texto(raiz, "NumeroRPS"), serieRps = Texto(raiz, "SerieRPS");
    if (numeroRps.empty() && chave) numeroRps = Texto(chave, "NumeroRPS");
    if (serieRps.empty() && chave) serieRps = Texto(chave, "SerieRPS");
    if (!numeroRps.empty()) n.IdentificacaoRps.Numero = numeroRps;
    if (!serieRps.empty()) n.IdentificacaoRps.Serie = serieRps;
    n.IdentificacaoRps.Tipo = trRPS;
    if (n.InfID.ID.empty()) n.InfID.ID = OnlyNumber(n.IdentificacaoRps.Numero);
    if (const std::string s = Texto(raiz, "SeriePrestacao"); !s.empty()) n.SeriePrestacao = s;
    if (const std::string razao = Texto(raiz, "RazaoSocialTomador"); !razao.empty()) {
      auto& t = n.Tomador;
      t.RazaoSocial = razao;
      LerTextos(raiz, {{"TipoLogradouroTomador", &t.Endereco.TipoLogradouro},
                       {"TipoBairroTomador", &t.Endereco.TipoBairro}});
      LerPessoa(raiz, t, {.CpfCnpj = "CPFCNPJTomador", .InscricaoMunicipal = "InscricaoMunicipalTomador",
                          .Endereco = {.Endereco = "LogradouroTomador", .Numero = "NumeroEnderecoTomador",
                                       .Complemento = "ComplementoEnderecoTomador"}});
      if (const std::string b = Texto(raiz, "BairroTomador"); !b.empty()) t.Endereco.Bairro = b;
      t.Endereco.CEP = Texto(raiz, "CEPTomador");
      if (const std::string cidade = Texto(raiz, "CidadeTomador"); !cidade.empty()) {
        t.Endereco.CodigoMunicipio = municipios::MunicipioTomToIbge(cidade);
        CompletarCidade(t.Endereco);
      }
      t.Contato.Telefone = Texto(raiz, "DDDTomador") + Texto(raiz, "TelefoneTomador");
      t.Contato.Email = Texto(raiz, "EmailTomador");
    }
    const std::string recolhimento = pk::upperAscii(Texto(raiz, "TipoRecolhimento"));
    n.TipoRecolhimento = recolhimento;
    auto& s = n.Servico;
    auto& v = s.Valores;
    if (const std::string atividade = Texto(raiz, "CodigoAtividade"); !atividade.empty()) {
      s.CodigoCnae = s.CodigoTributacaoMunicipio = atividade;
      if (const std::string m = Texto(raiz, "MunicipioPrestacao"); !m.empty()) s.CodigoMunicipio = municipios::MunicipioTomToIbge(m);
      v.Aliquota = ObterFilho(raiz, "AliquotaAtividade", tcDe3).AsFloat();
      LerValores(raiz, tcDe2);
      v.IssRetido = recolhimento == "R" ? stRetencao : stNormal;
      v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
      const std::string operacao = Texto(raiz, "Operacao");
      bool ok;
      s.Operacao = StrToOperacao(ok, pk::upperAscii(operacao));
      if (!ok) s.Operacao = toSemDeducao;
      n.DeducaoMateriais = pk::upperAscii(operacao) == "B" ? snSim : snNao;
      const std::string tributacao = pk::upperAscii(Texto(raiz, "Tributacao"));
      s.Tributacao = FpAOwner->StrToTributacao(ok, tributacao);
      if (!ok) s.Tributacao = ttIsentaISS;
      if (tributacao == "K") n.NaturezaOperacao = no5;
      n.OptanteSimplesNacional = tributacao == "H" ? snSim : snNao;
      n.RegimeEspecialTributacao = tributacao == "M" ? retMicroempresarioIndividual : retNenhum;
    }
    if (const std::string d = Texto(raiz, "DescricaoRPS"); !d.empty()) n.OutrasInformacoes = d;
    n.OutrasInformacoes = RestaurarQuebras(n.OutrasInformacoes);
    if (const std::string m = Texto(raiz, "MotCancelamento"); !m.empty()) n.MotivoCancelamento = m;
    if (const std::string c = Texto(raiz, "CPFCNPJIntermediario"); !c.empty()) n.Intermediario.Identificacao.CpfCnpj = c;
    n.Link = Texto(raiz, "URLNotaFiscal");
    ReplaceAll(n.Link, "&amp;", "&");
    LerDeducoes(raiz);
    LerItens(raiz);

    switch (s.Operacao) {
      case toSemDeducao:
      case toComDeducaoMateriais:
        n.NaturezaOperacao = s.CodigoMunicipio == n.Prestador.Endereco.CodigoMunicipio ? no1 : no2;
        break;
      case toImuneIsenta:
        if (s.Tributacao == ttIsentaISS) n.NaturezaOperacao = no3;
        else if (s.Tributacao == ttImune) n.NaturezaOperacao = no4;
        break;
      default: break;
    }
    if ((v.ValorIssRetido == 0 || v.ValorIss == 0) && v.Aliquota > 0) {
      if (v.IssRetido == stRetencao) v.ValorIssRetido = v.Aliquota / 100 * v.ValorServicos;
      v.ValorIss = v.Aliquota / 100 * v.ValorServicos;
    }
    v.ValorLiquidoNfse = v.ValorServicos - (v.RetencoesFederais + v.ValorDeducoes + v.DescontoCondicionado +
                                            v.DescontoIncondicionado + v.ValorIssRetido);
    v.BaseCalculo = v.ValorServicos - (v.ValorDeducoes + v.DescontoIncondicionado);
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
    return true;
  }

  bool LerXmlRps(const TFiscalXmlNode& raiz) override {
    if (!raiz) return true;
    TNFSe& n = *NFSe;
    n.Prestador.RazaoSocial = Texto(raiz, "RazaoSocialPrestador");
    n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = Texto(raiz, "InscricaoMunicipalPrestador");
    n.Prestador.Contato.Telefone = Texto(raiz, "DDDPrestador") + Texto(raiz, "TelefonePrestador");
    n.IdentificacaoRps.Serie = Texto(raiz, "SerieRPS");
    n.IdentificacaoRps.Numero = Texto(raiz, "NumeroRPS");
    n.IdentificacaoRps.Tipo = trRPS;
    n.DataEmissaoRps = ObterFilho(raiz, "DataEmissaoRPS", tcDatHor).AsDateTime();
    n.StatusRps = Texto(raiz, "SituacaoRPS") == "N" ? srNormal : srCancelado;
    LerTextos(raiz, {{"SerieRPSSubstituido", &n.RpsSubstituido.Serie},
                     {"NumeroRPSSubstituido", &n.RpsSubstituido.Numero}, {"NumeroNFSeSubstituida", &n.NfseSubstituida},
                     {"SeriePrestacao", &n.SeriePrestacao}});
    auto& t = n.Tomador;
    LerTextos(raiz, {{"DocTomadorEstrangeiro", &t.IdentificacaoTomador.DocEstrangeiro},
                     {"TipoLogradouroTomador", &t.Endereco.TipoLogradouro},
                     {"TipoBairroTomador", &t.Endereco.TipoBairro}});
    LerPessoa(raiz, t, {.CpfCnpj = "CPFCNPJTomador", .InscricaoMunicipal = "InscricaoMunicipalTomador",
                        .RazaoSocial = "RazaoSocialTomador",
                        .Endereco = {.Endereco = "LogradouroTomador", .Numero = "NumeroEnderecoTomador",
                                     .Complemento = "ComplementoEnderecoTomador", .Bairro = "BairroTomador"}});
    if (const std::string cidade = Texto(raiz, "CidadeTomador"); !cidade.empty())
      t.Endereco.CodigoMunicipio = municipios::MunicipioTomToIbge(cidade);
    CompletarCidade(t.Endereco);
    t.Endereco.CEP = Texto(raiz, "CEPTomador");
    t.Contato.Email = Texto(raiz, "EmailTomador");
    t.Contato.Telefone = Texto(raiz, "DDDTomador") + Texto(raiz, "TelefoneTomador");
    n.TipoRecolhimento = pk::upperAscii(Texto(raiz, "TipoRecolhimento"));
    n.ConstrucaoCivil.Endereco.CodigoMunicipio = Texto(raiz, "InscricaoMunicipalObra");
    n.ConstrucaoCivil.CodigoObra = Texto(raiz, "ServicoObra");
    auto& s = n.Servico;
    s.CodigoCnae = Texto(raiz, "CodigoAtividade");
    if (const std::string m = Texto(raiz, "MunicipioPrestacao"); !m.empty()) s.CodigoMunicipio = municipios::MunicipioTomToIbge(m);
    bool ok;
    s.Operacao = StrToOperacao(ok, pk::upperAscii(Texto(raiz, "Operacao")));
    if (!ok) s.Operacao = toSemDeducao;
    s.Tributacao = FpAOwner->StrToTributacao(ok, pk::upperAscii(Texto(raiz, "Tributacao")));
    if (!ok) s.Tributacao = ttIsentaISS;
    auto& v = s.Valores;
    v.Aliquota = ObterFilho(raiz, "AliquotaAtividade", tcDe4).AsFloat();
    v.IssRetido = n.TipoRecolhimento == "A" ? stNormal : stRetencao;
    LerValores(raiz, tcDe4);
    n.OutrasInformacoes = RestaurarQuebras(Texto(raiz, "DescricaoRPS"));
    n.MotivoCancelamento = Texto(raiz, "MotCancelamento");
    n.Intermediario.Identificacao.CpfCnpj = Texto(raiz, "CPFCNPJIntermediario");
    LerDeducoes(raiz);
    LerItens(raiz);
    return true;
  }

 private:
  // The five federal values (two places) and their rates (`taxas`).
  void LerValores(const TFiscalXmlNode& raiz, TFiscalTipoCampo taxas) {
    auto& v = NFSe->Servico.Valores;
    v.ValorPis = ObterFilho(raiz, "ValorPIS", tcDe2).AsFloat();
    v.ValorCofins = ObterFilho(raiz, "ValorCOFINS", tcDe2).AsFloat();
    v.ValorInss = ObterFilho(raiz, "ValorINSS", tcDe2).AsFloat();
    v.ValorIr = ObterFilho(raiz, "ValorIR", tcDe2).AsFloat();
    v.ValorCsll = ObterFilho(raiz, "ValorCSLL", tcDe2).AsFloat();
    v.AliquotaPis = ObterFilho(raiz, "AliquotaPIS", taxas).AsFloat();
    v.AliquotaCofins = ObterFilho(raiz, "AliquotaCOFINS", taxas).AsFloat();
    v.AliquotaInss = ObterFilho(raiz, "AliquotaINSS", taxas).AsFloat();
    v.AliquotaIr = ObterFilho(raiz, "AliquotaIR", taxas).AsFloat();
    v.AliquotaCsll = ObterFilho(raiz, "AliquotaCSLL", taxas).AsFloat();
  }

  // The municipality's name, and its state when the address has none, by the IBGE code.
  void CompletarCidade(TEndereco& e) const {
    std::string uf, nome;
    ObterMunicipioUF(CodigoInteiro(e.CodigoMunicipio), uf, nome);
    e.xMunicipio = nome;
    if (e.UF.empty()) e.UF = uf;
  }

  void LerDeducoes(const TFiscalXmlNode& raiz) {
    TFiscalXmlNode grupo = raiz.FindAnyNs("Deducoes");
    if (!grupo) return;
    const auto lista = grupo.FindAllAnyNs("Deducao");
    if (lista.empty()) return;
    auto& deducoes = NFSe->Servico.Deducao;
    auto& v = NFSe->Servico.Valores;
    deducoes.Clear();
    v.ValorDeducoes = 0;
    for (const auto& e : lista) {
      auto& d = deducoes.New();
      const std::string por = Texto(e, "DeducaoPor");
      d.DeducaoPor = por == "Percentual" ? dpPercentual : por == "Valor" ? dpValor : dpNenhum;
      const std::string tipo = Texto(e, "TipoDeducao");
      d.TipoDeducao = tipo == "Despesas com Materiais"                ? tdMateriais
                      : tipo == "Despesas com Sub-empreitada"         ? tdSubEmpreitada
                      : tipo == "Despesas com Subempreitada"          ? tdSubEmpreitada
                      : tipo == "Deducao de Valor"                    ? tdValor
                      : tipo == "Servicos de Veiculacao e Divulgacao" ? tdVeiculacao
                                                                      : tdNenhum;
      d.CpfCnpjReferencia = Texto(e, "CPFCNPJReferencia");
      d.NumeroNFReferencia = Texto(e, "NumeroNFReferencia");
      d.ValorTotalReferencia = ObterFilho(e, "ValorTotalReferencia", tcDe2).AsFloat();
      d.PercentualDeduzir = ObterFilho(e, "PercentualDeduzir", tcDe2).AsFloat();
      d.ValorDeduzir = ObterFilho(e, "ValorDeduzir", tcDe2).AsFloat();
      v.ValorDeducoes += d.ValorDeduzir;
    }
  }

  void LerItens(const TFiscalXmlNode& raiz) {
    TFiscalXmlNode grupo = raiz.FindAnyNs("Itens");
    if (!grupo) return;
    const auto lista = grupo.FindAllAnyNs("Item");
    if (lista.empty()) return;
    auto& itens = NFSe->Servico.ItemServico;
    auto& v = NFSe->Servico.Valores;
    itens.Clear();
    v.ValorServicos = 0;
    for (const auto& e : lista) {
      auto& item = itens.New();
      item.Descricao = RestaurarQuebras(Texto(e, "DiscriminacaoServico"));
      item.Quantidade = ObterFilho(e, "Quantidade", tcDe4).AsFloat();
      item.ValorUnitario = ObterFilho(e, "ValorUnitario", tcDe4).AsFloat();
      item.ValorTotal = ObterFilho(e, "ValorTotal", tcDe2).AsFloat();
      item.Tributavel = pk::upperAscii(Texto(e, "Tributavel")) == "S" ? snSim : snNao;
      v.ValorServicos += item.ValorTotal;
    }
  }
};

// ------------------------------------------------------------------------------ profiles

TPerfilProprio PerfilISSDSF() {
  TPerfilProprio p;
  p.SemSubstituicao = true;
  p.ElementoRps = "";  // each RPS goes into the batch as written
  p.QuebradeLinha = "<br >";
  p.ModoEnvio = meLoteSincrono;
  p.DetalharServico = true;
  p.CancPreencherMotivo = true;
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, true}, {&S::EnviarLoteSincrono, true}, {&S::ConsultarLote, true},
                {&S::ConsultarRps, true},         {&S::ConsultarNfse, true},      {&S::ConsultarSeqRps, true},
                {&S::CancelarNfse, true},         {&S::TestarEnvio, true}};
  p.Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::ConsultarNFSe,
               &TConfigAssinar::CancelarNFSe};
  p.VersaoDados = "1.00";
  p.VersaoAtrib = "1.00";
  p.UsarNumLoteConsLote = true;
  p.NameSpaceDocumento = kNsLote;
  p.Xsd = "***";
  p.XsdOperacoes = {{&TConfigSchemas::Recepcionar, "ReqEnvioLoteRPS.xsd"},
                    {&TConfigSchemas::RecepcionarSincrono, "ReqEnvioLoteRPS.xsd"},
                    {&TConfigSchemas::Teste, "ReqEnvioLoteRPS.xsd"},
                    {&TConfigSchemas::ConsultarLote, "ReqConsultaLote.xsd"},
                    {&TConfigSchemas::ConsultarNFSeRps, "ReqConsultaNFSeRPS.xsd"},
                    {&TConfigSchemas::ConsultarNFSe, "ReqConsultaNotas.xsd"},
                    {&TConfigSchemas::CancelarNFSe, "ReqCancelamentoNFSe.xsd"},
                    {&TConfigSchemas::ConsultarSeqRps, "ConsultaSeqRps.xsd"}};
  // A batch's reception is its header's success flag: "false" is the batch refused (the number the
  // header echoes is then no receipt); anything else reads as received.
  p.Codigos = [](TTabelasCodigos& c) {
    auto& s = c.SituacaoLoteRps;
    s.Linhas = {{sLoteProcessadoSucesso, "true"}, {sLoteProcessadoErro, "false"}};
    s.Descricoes = {{sLoteProcessadoSucesso, "Lote recebido"}, {sLoteProcessadoErro, "Lote recusado"}};
    s.ValorPadrao = sLoteProcessadoSucesso;
  };
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_ISSDSF>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_ISSDSF>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    m.XmlRps.xmlns = kNsTipos;
    m.Prefixo = "ns1";
    m.PrefixoTS = "tipos";
    m.LoteRps.DocElemento = m.LoteRpsSincrono.DocElemento = "ReqEnvioLoteRPS";
    m.LoteRps.InfElemento = m.LoteRpsSincrono.InfElemento = "Lote";
    m.ConsultarLote.DocElemento = "ReqConsultaLote";
    m.ConsultarLote.InfElemento.clear();
    m.ConsultarNFSeRps.DocElemento = "ReqConsultaNFSeRPS";
    m.ConsultarNFSeRps.InfElemento = "Lote";
    m.ConsultarNFSe.DocElemento = "ReqConsultaNotas";
    // The query of notes holds no Lote element: its signature covers the whole document, at its root
    // as the schema places it.
    m.ConsultarNFSe.InfElemento.clear();
    m.CancelarNFSe.DocElemento = "ReqCancelamentoNFSe";
    m.CancelarNFSe.InfElemento = "Lote";
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  L.Corpo = TFormaCorpo::DadosCData;
  L.TagDados = "mensagemXml";
  L.PrefixoNameSpace = "lot";
  L.NameSpace = std::string(kHostDSF) + "/WsNFe2/LoteRps.jws";
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::Nenhuma;
  // The entities decoded once ("&amp;" kept, so an escaped reply becomes elements and a value holding
  // "&" still parses), the declaration, the blanks beside tags and line breaks.
  L.Limpeza = {"BGXWL", {}};
  L.Operacoes = {{tmRecepcionar, "lot:enviar", "", {"enviarReturn", "RetornoEnvioLoteRPS"}},
                 {tmRecepcionarSincrono, "lot:enviarSincrono", "", {"enviarSincronoReturn", "RetornoEnvioLoteRPS"}},
                 {tmTeste, "lot:testeEnviar", "", {"testeEnviarReturn", "RetornoEnvioLoteRPS"}},
                 {tmConsultarLote, "lot:consultarLote", "", {"consultarLoteReturn"}},
                 {tmConsultarNFSePorRps, "lot:consultarNFSeRps", "", {"consultarNFSeRpsReturn"}},
                 {tmConsultarNFSe, "lot:consultarNota", "", {"consultarNotaReturn"}},
                 {tmCancelarNFSe, "lot:cancelar", "", {"cancelarReturn"}},
                 {tmConsultarSeqRps, "lot:consultarSequencialRps", "", {"consultarSequencialRpsReturn"}}};
  return p;
}

// Siat: ISSDSF's documents, requests and readers; an asynchronous batch by default and four
// operations, the message escaped in "mensagemXml" (fully: the platform reads back exactly the
// message that was signed).
TPerfilProprio PerfilSiat() {
  TPerfilProprio p = PerfilISSDSF();
  p.ModoEnvio = meLoteAssincrono;
  // (No query by RPS: the program says so, and asks the user, rather than promising one.)
  p.Servicos.push_back({&TFiscalNFSeServicosDispobilizados::ConsultarRps, false});
  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.Limpeza = {"BGXWL", {}};
  L.Operacoes = {{tmRecepcionar, "lot:enviar", "", {"enviarReturn", "ReqEnvioLoteRPS"}},
                 {tmConsultarLote, "lot:consultarLote", "", {"consultarLoteReturn", "RetornoConsultaLote"}},
                 {tmConsultarNFSe, "lot:consultarNota", "", {"consultarNotaReturn", "RetornoConsultaNotas"}},
                 {tmCancelarNFSe, "lot:cancelar", "", {"cancelarReturn", "RetornoCancelamentoNFSe"}}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ISSDSF, TFiscalNFSeProviderProprio, PerfilISSDSF)
NFSE_DECLARAR_ADAPTADOR(Siat, TFiscalNFSeProviderProprio, PerfilSiat)

namespace nfse {
namespace {

using mensagens::LerResposta;
using TFiscalXmlNode = fiscal::TFiscalXmlNode;

// The requests and reply readers of both platforms.
template <class Declarado>
class TProvedorISSDSF : public Declarado {
 public:
  using Declarado::Declarado;

  // Every RPS goes as an "RPS" of the platform's one series, whatever the invoice's.
  TIdentificacaoRps RpsComoEnviado(const TIdentificacaoRps& rps) const override {
    TIdentificacaoRps r = rps;
    r.Serie = issdsf::kSerieRps;
    r.Tipo = trRPS;
    return r;
  }

 protected:
  using Declarado::AdicionarErro;
  using Declarado::Configuracoes;
  using Declarado::FiscalNFSe;

  std::string CodCidade() { return municipios::MunicipioIbgeToTom(Configuracoes().Geral().CodigoMunicipio()); }
  std::string Cnpj() { return fiscal::OnlyNumber(Configuracoes().Geral().Emitente.CNPJ); }
  std::string InscMun() { return fiscal::OnlyNumber(Configuracoes().Geral().Emitente.InscMun); }

  // The root of a request with its declarations: the batch namespace (prefixed when a prefix is set),
  // the types namespace when it differs, the schema instance and the schema's location.
  std::string Raiz(const std::string& nome, const std::string& xsd, const std::string& conteudo) {
    const auto& m = this->ConfigMsgDados();
    std::string pf, ns;
    if (!m.LoteRps.xmlns.empty()) {
      if (!m.Prefixo.empty()) {
        ns += " xmlns:" + m.Prefixo + "=\"" + fiscal::XmlEscape(m.LoteRps.xmlns) + "\"";
        pf = m.Prefixo + ":";
      } else {
        ns += " xmlns=\"" + fiscal::XmlEscape(m.LoteRps.xmlns) + "\"";
      }
    }
    if (!m.XmlRps.xmlns.empty() && m.XmlRps.xmlns != m.LoteRps.xmlns)
      ns += (m.PrefixoTS.empty() ? std::string(" xmlns") : " xmlns:" + m.PrefixoTS) + "=\"" +
            fiscal::XmlEscape(m.XmlRps.xmlns) + "\"";
    ns += std::string(" xmlns:xsi=\"") + kNsXsi + "\" xsi:schemaLocation=\"" + kNsLote + " " + kUriXsd + xsd + "\"";
    return "<" + pf + nome + ns + ">" + conteudo + "</" + pf + nome + ">";
  }

  // The RPS go into the batch as the writer made them (no renaming into the types namespace).

  // The platform takes tests on its production address, through its test operation: in homologation,
  // a municipality that gives an address for that operation and none for the batch emits as a test.
  void Emite() override {
    auto& R = this->EmiteResponse();
    const auto& h = this->ConfigWebServices().Homologacao;
    if (R.ModoEnvio == meAutomatico && this->AmbienteCodigo() == 2 && h.Recepcionar.empty() &&
        h.RecepcionarSincrono.empty() && !h.TesteEnvio.empty())
      R.ModoEnvio = meTeste;
    Declarado::Emite();
  }

  void MontarEmissao(TNFSeEmiteResponse& R) override {
    if (!this->ChecarQuantidadeRps(R)) return;
    auto& notas = FiscalNFSe().NotasFiscais();
    const bool assinar = this->AssinarRpsEmissao(R.ModoEnvio);
    std::string corpo;
    fiscal::TDateTime inicio = 0, fim = 0;
    double servicos = 0, deducoes = 0;
    bool primeira = true;
    for (auto& nota : notas) {
      std::string texto;
      if (!this->PrepararRps(nota, assinar, "", R, texto)) return;
      const TNFSe& n = nota.NFSe();
      if (primeira) inicio = fim = n.DataEmissao;
      primeira = false;
      inicio = std::min(inicio, n.DataEmissao);
      fim = std::max(fim, n.DataEmissao);
      // The items' totals; an invoice without items counts with its own values (else the header would
      // declare nothing for it).
      if (n.Servico.ItemServico.Count() == 0) {
        servicos += n.Servico.Valores.ValorServicos;
        deducoes += n.Servico.Valores.ValorDeducoes;
      }
      for (const auto& item : n.Servico.ItemServico) {
        servicos += item.ValorTotal;
        deducoes += item.ValorDeducoes;
      }
      corpo += texto;
    }
    fiscal::ReplaceAll(corpo, "\r", "");
    fiscal::ReplaceAll(corpo, "\n", "");
    // The sender's name; without one configured, the provider's name of the first RPS (the schema
    // requires the element filled).
    std::string remetente = pk::trimBlanks(Configuracoes().Geral().Emitente.RazSocial);
    if (remetente.empty() && notas.Count() > 0) remetente = pk::trimBlanks(notas[0].NFSe().Prestador.RazaoSocial);
    std::string razao;
    for (unsigned char c : fiscal::RemoveAccents(remetente))
      razao += (c >= 32 && c < 127) || c == '\r' || c == '\n' || c == '\b' ? static_cast<char>(c) : ' ';
    const std::string cabecalho = "<Cabecalho>" + ElementoEscapado("CodCidade", CodCidade()) +
                                  ElementoEscapado("CPFCNPJRemetente", Cnpj()) +
                                  ElementoEscapado("RazaoSocialRemetente", razao) +
                                  ElementoEscapado("transacao", notas.Transacao ? "true" : "false") +
                                  ElementoEscapado("dtInicio", fiscal::FormatDateTime("yyyy-mm-dd", inicio)) +
                                  ElementoEscapado("dtFim", fiscal::FormatDateTime("yyyy-mm-dd", fim)) +
                                  ElementoEscapado("QtdRPS", std::to_string(notas.Count())) +
                                  ElementoEscapado("ValorTotalServicos", issdsf::ValorTotal(servicos)) +
                                  ElementoEscapado("ValorTotalDeducoes", issdsf::ValorTotal(deducoes)) +
                                  "<Versao>1</Versao><MetodoEnvio>WS</MetodoEnvio></Cabecalho>";
    const std::string id = this->ConfigGeral().Identificador.empty() ? "Id" : this->ConfigGeral().Identificador;
    R.ArquivoEnvio = Raiz("ReqEnvioLoteRPS", "ReqEnvioLoteRPS.xsd",
                          cabecalho + "<Lote " + id + "=\"Lote_" + fiscal::XmlEscape(R.NumeroLote) + "\">" + corpo +
                              "</Lote>");
  }

  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    if (R.NumeroLote.empty()) return AdicionarErro(R, Cod111, Desc111);
    R.ArquivoEnvio =
        Raiz("ReqConsultaLote", "ReqConsultaLote.xsd",
             "<Cabecalho>" + ElementoEscapado("CodCidade", CodCidade()) + ElementoEscapado("CPFCNPJRemetente", Cnpj()) +
                 "<Versao>1</Versao>" + ElementoEscapado("NumeroLote", R.Protocolo) + "</Cabecalho>");
  }

  // The platform knows an RPS by its number and the series of the provision its RPS was sent with
  // (1 to 99, as the emission writes it: the listed invoice's, else 99); the RPS series it names
  // itself ("NF") is not asked.
  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    if (R.NumeroRps.empty()) return AdicionarErro(R, Cod102, Desc102);
    std::string seriePrestacao = "99";
    auto& notas = FiscalNFSe().NotasFiscais();
    for (int i = 0; i < notas.Count(); ++i)
      if (MesmoNumero(notas[i].NFSe().IdentificacaoRps.Numero, R.NumeroRps) && !notas[i].NFSe().SeriePrestacao.empty()) {
        seriePrestacao = notas[i].NFSe().SeriePrestacao;
        break;
      }
    R.ArquivoEnvio = Raiz(
        "ReqConsultaNFSeRPS", "ReqConsultaNFSeRPS.xsd",
        "<Cabecalho>" + ElementoEscapado("CodCidade", CodCidade()) + ElementoEscapado("CPFCNPJRemetente", Cnpj()) +
            "<transacao>false</transacao><Versao>1</Versao></Cabecalho><Lote><RPSConsulta><RPS>" +
            ElementoEscapado("InscricaoMunicipalPrestador", InscMun()) + ElementoEscapado("NumeroRPS", R.NumeroRps) +
            ElementoEscapado("SeriePrestacao", seriePrestacao) + "</RPS></RPSConsulta></Lote>");
  }

  void MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    const auto& inf = *R.InfConsultaNFSe;
    if (inf.DataInicial == 0) return AdicionarErro(R, Cod115, Desc115);
    if (inf.DataFinal == 0) return AdicionarErro(R, Cod116, Desc116);
    R.Metodo = tmConsultarNFSe;
    R.ArquivoEnvio =
        Raiz("ReqConsultaNotas", "ReqConsultaNotas.xsd",
             "<Cabecalho>" + ElementoEscapado("CodCidade", CodCidade()) + ElementoEscapado("CPFCNPJRemetente", Cnpj()) +
                 ElementoEscapado("InscricaoMunicipalPrestador", InscMun()) +
                 ElementoEscapado("dtInicio", fiscal::FormatDateTime("yyyy-mm-dd", inf.DataInicial)) +
                 ElementoEscapado("dtFim", fiscal::FormatDateTime("yyyy-mm-dd", inf.DataFinal)) +
                 "<Versao>1</Versao></Cabecalho>");
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (c.CodVerificacao.empty()) return AdicionarErro(R, Cod117, Desc117);
    if (c.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    R.ArquivoEnvio = Raiz(
        "ReqCancelamentoNFSe", "ReqCancelamentoNFSe.xsd",
        "<Cabecalho>" + ElementoEscapado("CodCidade", CodCidade()) + ElementoEscapado("CPFCNPJRemetente", Cnpj()) +
            "<transacao>false</transacao><Versao>1</Versao></Cabecalho><Lote><Nota>" +
            ElementoEscapado("InscricaoMunicipalPrestador", InscMun()) + ElementoEscapado("NumeroNota", c.NumeroNFSe) +
            ElementoEscapado("CodigoVerificacao", c.CodVerificacao) +
            ElementoEscapado("MotivoCancelamento", c.MotCancelamento) + "</Nota></Lote>");
  }

  void MontarConsultaSeqRps(TNFSeConsultarSeqRpsResponse& R) override {
    const auto& emitente = Configuracoes().Geral().Emitente;
    if (emitente.InscMun.empty()) return AdicionarErro(R, Cod129, Desc129);
    if (emitente.CNPJ.empty()) return AdicionarErro(R, Cod130, Desc130);
    R.ArquivoEnvio = Raiz("ConsultaSeqRps", "ConsultaSeqRps.xsd",
                          "<Cabecalho>" + ElementoEscapado("CodCid", CodCidade()) +
                              ElementoEscapado("IMPrestador", emitente.InscMun) +
                              ElementoEscapado("CPFCNPJRemetente", Cnpj()) + "<Versao>1</Versao></Cabecalho>");
  }

  // ---- replies ----

  // The reply's element `nome`: the root itself when so named (Siat's reply tags reach down to it),
  // else the root's child.
  static TFiscalXmlNode No(const TFiscalXmlNode& raiz, const char* nome) {
    return raiz.LocalName() == nome ? raiz : raiz.FindAnyNs(nome);
  }

  // Errors ("Erros"/"Erro", or the items directly under the node) and alerts ("Alertas"/"Alerta"); a
  // message that names an RPS (its ChaveRPS) is about that RPS: a batch's error naming one is the
  // platform's refusal of it.
  void LerMensagens(const TFiscalXmlNode& no, TNFSeWebserviceResponse& R) {
    if (!no) return;
    auto ler = [&](const char* grupo, const char* nome, bool erro) {
      TFiscalXmlNode g = no.FindAnyNs(grupo);
      if (!g) g = no;
      for (const auto& item : g.FindAllAnyNs(nome)) {
        const std::string codigo = TNFSeRClass::Texto(item, "Codigo");
        std::string descricao = TNFSeRClass::Texto(item, "Descricao");
        const TFiscalXmlNode chave = item.FindAnyNs("ChaveRPS");
        const std::string rps = chave ? TNFSeRClass::Texto(chave, "NumeroRPS") : std::string();
        std::string correcao;
        if (erro && chave) correcao = "RPS " + rps;
        if (codigo.empty() && descricao.empty()) continue;
        if (descricao.empty()) descricao = pk::trimBlanks(item.Content());
        this->AdicionarEvento(R, erro, codigo, descricao, correcao);
        (erro ? R.Erros : R.Alertas).Last().NumeroRps = rps;
      }
    };
    ler("Erros", "Erro", true);
    ler("Alertas", "Alerta", false);
  }

  // A reply that could not be read (X201, X999) is no success; otherwise `Sucesso` as the readers set it.
  template <class Passos>
  void Ler(TNFSeWebserviceResponse& R, Passos passos) {
    LerResposta(R, passos);
    for (const auto& e : R.Erros)
      if (e.Codigo == Cod201 || e.Codigo == Cod999) R.Sucesso = false;
  }
  // A reply without the operation's document (another root, a text) is a failure, never read as success.
  void SemRetorno(TNFSeWebserviceResponse& R, const char* nome) {
    AdicionarErro(R, Cod999, std::string(Desc999Retorno) + nome + " não encontrado");
    R.Sucesso = false;
  }
  // The verdict is the document's own (Cabecalho/Sucesso): an alert leaves it as it stands, an error
  // still fails. A reply that states none (the query replies the cities print carry only `transacao`,
  // or no header) is decided by what it brings (`dados`: the notes listed, the last RPS number); an
  // operation whose confirmation is its data (`exigeDados`: the queries, the cancellation) is not
  // confirmed by a "true" without them.
  void Concluir(TNFSeWebserviceResponse& R, const TFiscalXmlNode& no, bool dados = false, bool exigeDados = false) {
    TFiscalXmlNode cab = no.FindAnyNs("Cabecalho");
    const bool declarado = cab && cab.FindAnyNs("Sucesso");
    const std::string sucesso = declarado ? pk::lowerAscii(TNFSeRClass::Texto(cab, "Sucesso")) : std::string();
    R.Sucesso = R.Erros.Count() == 0 && (declarado ? sucesso == "true" : dados) && (dados || !exigeDados);
  }

  // The notes of a query reply: each `Nota` of its group.
  static std::vector<TFiscalXmlNode> NotasDoGrupo(const TFiscalXmlNode& no, const char* grupo, const char* outro = nullptr) {
    TFiscalXmlNode g = no.FindAnyNs(grupo);
    if (!g && outro) g = no.FindAnyNs(outro);
    return g ? g.FindAllAnyNs("Nota") : std::vector<TFiscalXmlNode>{};
  }

  // An alert saying the note asked for is cancelled already ("NFSe já cancelada"), not that it was not
  // found or cannot be cancelled.
  static bool DizCancelada(const std::string& descricao) {
    const std::string t = pk::lowerAscii(descricao);
    return (t.find("cancelada") != std::string::npos || t.find("cancelado") != std::string::npos) &&
           t.find("nao") == std::string::npos && t.find("n\xc3\xa3o") == std::string::npos;
  }
  static bool JaCancelada(const TNFSeWebserviceResponse& R) {
    for (const auto& a : R.Alertas)
      if (DizCancelada(a.Descricao)) return true;
    return false;
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode no = No(raiz, "RetornoEnvioLoteRPS");
      if (!no) return SemRetorno(R, "RetornoEnvioLoteRPS");
      LerMensagens(no, R);
      if (TFiscalXmlNode cab = no.FindAnyNs("Cabecalho")) {
        R.Protocolo = TNFSeRClass::Texto(cab, "NumeroLote");
        // (Its own verdict on the batch: "false" refuses it, beside the number echoed or not.)
        R.Situacao = TNFSeRClass::Texto(cab, "Sucesso");
        LerMensagens(cab, R);
      }
      Concluir(R, no);
      // The synchronous batch lists one key pair per RPS: each invoice gets its own NFS-e.
      TFiscalXmlNode chaves = no.FindAnyNs("ChavesNFSeRPS");
      if (!chaves) return;
      for (const auto& chave : chaves.FindAllAnyNs("ChaveNFSeRPS")) {
        TFiscalXmlNode rps = chave.FindAnyNs("ChaveRPS"), nfe = chave.FindAnyNs("ChaveNFe");
        NumerarNotaDoRps(R, FiscalNFSe().NotasFiscais(), rps ? TNFSeRClass::Texto(rps, "NumeroRPS") : "",
                         rps ? TNFSeRClass::Texto(rps, "SerieRPS") : "", nfe ? TNFSeRClass::Texto(nfe, "NumeroNFe") : "",
                         nfe ? TNFSeRClass::Texto(nfe, "CodigoVerificacao") : "", PrestadorDoPar(nfe, rps));
      }
    });
  }

  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode no = No(raiz, "RetornoConsultaLote");
      if (!no) return AdicionarErro(R, Cod203, Desc203);
      LerMensagens(no, R);
      if (TFiscalXmlNode cab = no.FindAnyNs("Cabecalho")) {
        R.Protocolo = TNFSeRClass::Texto(cab, "NumeroLote");
        R.Data = TNFSeRClass::ObterFilho(cab, "DataEnvioLote", fiscal::tcDatHor).AsDateTime();
        LerMensagens(cab, R);
      }
      TFiscalXmlNode lista = no.FindAnyNs("ListaNFSe");
      // A note listed without a usable NFS-e number is passed over, said in an alert.
      std::vector<TFiscalXmlNode> notas;
      for (const auto& c : lista ? lista.FindAllAnyNs("ConsultaNFSe") : std::vector<TFiscalXmlNode>{}) {
        if (NumeroNFSeUtil(TNFSeRClass::Texto(c, "NumeroNFe")))
          notas.push_back(c);
        else
          this->AdicionarEvento(R, false, Cod214, Desc214(TNFSeRClass::Texto(c, "NumeroNFe")));
      }
      Concluir(R, no, !notas.empty(), true);
      if (notas.empty()) return AdicionarErro(R, Cod203, Desc203);
      for (const auto& c : notas) {
        auto& r = R.Resumos.New();
        r.NumeroNota = TNFSeRClass::Texto(c, "NumeroNFe");
        r.CodigoVerificacao = TNFSeRClass::Texto(c, "CodigoVerificacao");
        r.NumeroRps = TNFSeRClass::Texto(c, "NumeroRPS");
        r.SerieRps = TNFSeRClass::Texto(c, "SerieRPS");
        r.Link = TNFSeRClass::Texto(c, "URLNotaFiscal");
        fiscal::ReplaceAll(r.Link, "&amp;", "&");
        R.NumeroNota = r.NumeroNota;
        R.CodigoVerificacao = r.CodigoVerificacao;
        mensagens::CodigoVerificacaoProprio(R, r.CodigoVerificacao);
        R.NumeroRps = r.NumeroRps;
        R.SerieRps = r.SerieRps;
      }
    });
  }

  // Each Nota attached to the invoice of its RPS, else of its NFS-e number (a new one when none).
  void AnexarNotas(TNFSeWebserviceResponse& R, const TFiscalXmlNode& grupo, bool porRps, bool cancelamento) {
    const auto lista = grupo.FindAllAnyNs("Nota");
    if (lista.empty()) return AdicionarErro(R, Cod203, Desc203);
    auto& notas = FiscalNFSe().NotasFiscais();
    for (const auto& nota : lista) {
      TNotaFiscal* achada = nullptr;
      if (cancelamento) {
        if (nota.FindAnyNs("NumeroNota")) {
          const std::string numero = TNFSeRClass::Texto(nota, "NumeroNota");
          achada = numero.empty() ? nullptr : notas.FindByNFSe(numero);
        } else {
          const std::string rps = TNFSeRClass::Texto(nota, "NumeroRPS");
          achada = rps.empty() ? nullptr : notas.FindByRps(rps);
        }
      } else {
        TFiscalXmlNode chaveRps = nota.FindAnyNs("ChaveRPS"), chaveNfe = nota.FindAnyNs("ChaveNFe");
        std::string rps = chaveRps ? TNFSeRClass::Texto(chaveRps, "NumeroRPS") : std::string();
        std::string nfse = chaveNfe ? TNFSeRClass::Texto(chaveNfe, "NumeroNFe") : std::string();
        if (porRps && rps.empty()) rps = TNFSeRClass::Texto(nota, "NumeroRPS");
        if (porRps && nfse.empty()) nfse = TNFSeRClass::Texto(nota, "NumeroNota");
        if (!rps.empty()) achada = notas.FindByRps(rps);
        if (!achada && !nfse.empty()) achada = notas.FindByNFSe(nfse);
      }
      achada = this->AnexarXmlNfse(achada, nota.OuterXml());
      if (achada) this->GravarXmlNfse(*achada);
    }
  }

  // The platform's own answer that it holds no note for the RPS asked: its alert 1407 (a note not
  // found), about no note asked by number and, where it names an RPS, naming the one asked.
  static bool RpsSemNota(const TFiscalXmlNode& no, const std::string& rps) {
    TFiscalXmlNode g = no.FindAnyNs("Alertas");
    if (!g) g = no;
    for (const auto& a : g.FindAllAnyNs("Alerta")) {
      if (pk::trimBlanks(TNFSeRClass::Texto(a, "Codigo")) != "1407" || a.FindAnyNs("ChaveNFe")) continue;
      const TFiscalXmlNode chave = a.FindAnyNs("ChaveRPS");
      if (!chave || MesmoNumero(TNFSeRClass::Texto(chave, "NumeroRPS"), rps)) return true;
    }
    return false;
  }

  template <class Resposta>
  void LerNotas(Resposta& R, const char* nomeNo, bool porRps) {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode no = No(raiz, nomeNo);
      if (!no) return SemRetorno(R, nomeNo);
      LerMensagens(no, R);
      if (TFiscalXmlNode cab = no.FindAnyNs("Cabecalho")) LerMensagens(cab, R);
      // Notes listed are found (an alert beside them names another note not found); none listed, the
      // alerts say what was not found.
      TFiscalXmlNode grupo = no.FindAnyNs("NotasConsultadas");
      if (!grupo) grupo = no.FindAnyNs("Notas");
      const bool listadas = !NotasDoGrupo(no, "NotasConsultadas", "Notas").empty();
      Concluir(R, no, listadas, true);
      if constexpr (std::is_same_v<Resposta, TNFSeConsultaNFSeporRpsResponse>) {
        if (!listadas && R.Erros.Count() == 0 && RpsSemNota(no, R.NumeroRps)) {
          R.NaoEncontrada = true;  // the alert says why: no X203 beside it
          return;
        }
      }
      if (grupo) AnexarNotas(R, grupo, porRps, false);
      else AdicionarErro(R, Cod203, Desc203);
    });
  }

  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    LerNotas(R, "RetornoConsultaNFSeRPS", true);
  }
  void LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    LerNotas(R, "RetornoConsultaNotas", false);
  }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode no = No(raiz, "RetornoCancelamentoNFSe");
      if (!no) return SemRetorno(R, "RetornoCancelamentoNFSe");
      LerMensagens(no, R);
      if (TFiscalXmlNode cab = no.FindAnyNs("Cabecalho")) LerMensagens(cab, R);
      // A cancellation is confirmed only for the note asked: listed as cancelled by its number, or said
      // by an alert to be cancelled already. A "true" beside an empty list, or a listed note without
      // its number, and an alert of a note not found ("NFSe nao localizada") is not. The notes listed
      // go to the framework's rule as named, with the provider each names.
      const std::string pedida = R.InfCancelamento ? pk::trimBlanks(R.InfCancelamento->NumeroNFSe) : std::string();
      bool listada = false;
      for (const auto& nota : NotasDoGrupo(no, "NotasCanceladas")) {
        std::string numero = TNFSeRClass::Texto(nota, "NumeroNota");
        // A note named by its RPS alone: the NFS-e of that RPS's invoice of the list.
        if (!nota.FindAnyNs("NumeroNota") && nota.FindAnyNs("NumeroRPS"))
          if (TNotaFiscal* n = this->FiscalNFSe().NotasFiscais().FindByRps(TNFSeRClass::Texto(nota, "NumeroRPS")))
            numero = n->NFSe().Numero;
        auto& cancelada = R.RetCancelamento->NotasCanceladas.New();
        cancelada.NumeroNota = numero;
        cancelada.InscricaoMunicipalPrestador = TNFSeRClass::Texto(nota, "InscricaoMunicipalPrestador");
        listada = listada || (!pedida.empty() && MesmoNumero(numero, pedida));
      }
      const bool jaCancelada = JaCancelada(R);
      if (!listada && jaCancelada && !pedida.empty()) R.RetCancelamento->NotasCanceladas.New().NumeroNota = pedida;
      // The alert that says the note is cancelled already is the platform's confirmation: its message,
      // not an alert beside it (any other alert is).
      if (jaCancelada) this->MensagemDoCancelamento(R, [](const auto& a) { return DizCancelada(a.Descricao); });
      Concluir(R, no, listada || jaCancelada, true);
      if (!R.Sucesso && R.Erros.Count() == 0) AdicionarErro(R, Cod204, Desc204);
      TFiscalXmlNode grupo = no.FindAnyNs("NotasCanceladas");
      if (R.Sucesso && grupo && !grupo.FindAllAnyNs("Nota").empty()) AnexarNotas(R, grupo, false, true);
    });
  }

  void LerRetornoConsultaSeqRps(TNFSeConsultarSeqRpsResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode no = No(raiz, "RetornoConsultaSeqRps");
      if (!no) return SemRetorno(R, "RetornoConsultaSeqRps");
      LerMensagens(no, R);
      TFiscalXmlNode cab = no.FindAnyNs("Cabecalho");
      if (cab) LerMensagens(cab, R);
      Concluir(R, no, cab && cab.FindAnyNs("NroUltimoRps"));
      if (!cab) return;
      R.CodCid = TNFSeRClass::Texto(cab, "CodCid");
      R.CPFCNPJRemetente = TNFSeRClass::Texto(cab, "CPFCNPJRemetente");
      R.IMPrestador = TNFSeRClass::Texto(cab, "IMPrestador");
      const std::string ultimo = TNFSeRClass::Texto(cab, "NroUltimoRps");
      R.NroUltimoRps = mensagens::NumeroPositivo(ultimo) && ultimo.size() < 10 ? std::stoi(ultimo) : 0;
    });
  }
};

using TProvedorISSDSFDeclarado = TProvedorISSDSF<TFiscalNFSeProviderISSDSF>;
using TProvedorSiat = TProvedorISSDSF<TFiscalNFSeProviderSiat>;

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(ISSDSF, nfse::TProvedorISSDSFDeclarado)
NFSE_REGISTRAR_PROVEDOR(Siat, nfse::TProvedorSiat)
