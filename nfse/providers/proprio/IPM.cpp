// IPM, versions 1.00 and 1.01: the platform's own "nfse" document (amounts with a decimal comma,
// municipalities as TOM codes, homologation markers, payment form), one invoice per emission, sent
// as a multipart form upload (1.00: the credentials as form fields; 1.01: one file part and HTTP
// Basic authorization). Queries and the cancellation are small texts of the platform's; each request
// goes to the municipality's address with a query suffix. Replies are XML (with the invoice's page
// after "<codigo_html>") or a JSON object. Version 2.04 is ABRASF version 2 (abrasf2/IPM.cpp).
#include "IPM.h"

#include "fiscal/codec.h"
#include "fiscal/http.h"
#include "fiscal/json.h"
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
#include "nfse/municipios.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"
#include "pk/codepage.h"

namespace nfse {

namespace ipm {

std::string AjustarRetorno(const std::string& texto) {
  const size_t p = texto.find("<codigo_html>");
  return p == std::string::npos ? texto : texto.substr(0, p) + "</retorno>";
}

TRetornoJson LerRetornoJson(const std::string& texto) {
  TRetornoJson r;
  const std::string t = pk::trimBlanks(texto);
  if (t.rfind("{\"", 0) != 0 || t.find("\":\"") == std::string::npos) return r;
  r.Json = true;
  const auto json = fiscal::TFiscalJSONObject::TryParse(t);
  if (!json || !json->IsObject("retorno")) return r;
  const fiscal::TFiscalJSONObject retorno = json->AsJSONObject("retorno");
  r.Retorno = true;
  r.Codigo = retorno.AsString("code");
  r.Mensagem = retorno.AsString("msg");
  return r;
}

}  // namespace ipm

namespace {

using fiscal::TFiscalXmlNode;

// The queries of the platform's requests.
constexpr const char* kEletron = "eletron=1";
constexpr const char* kFormatoSaida = "formato_saida=2";
using namespace fiscal;

// The TOM code the platform knows a municipality by.
std::string Tom(const std::string& codigoIbge) {
  return municipios::MunicipioIbgeToTom(TNFSeRClass::CodigoInteiro(codigoIbge));
}

// The IBGE code of a TOM code read from a reply. An empty code, one that is not a number and one the
// table lacks (a municipality abroad, a code of the platform's own) give no municipality: the
// invoice was issued and the rest of its document is still read.
std::string IbgeDeTom(const std::string& tom) {
  if (pk::trimBlanks(tom).empty()) return {};
  try {
    const std::string ibge = municipios::MunicipioTomToIbge(tom);
    return ibge == "-1" ? std::string() : ibge;
  } catch (const municipios::ConversionError&) {
    return {};
  }
}

constexpr int kMaxOcorrencias = 10;
constexpr const char* kMsgOcorrencias = "Número de ocorrências maior que o máximo permitido - Máximo 10";

// ------------------------------------------------------------------------------ writer

class TNFSeW_IPM : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;

  void ConfigurarEscrita() override {
    TNFSeWClass::ConfigurarEscrita();
    FpGerarID = false;
    FpNrOcorrTagsTomador = 1;
    FpNrOcorrCodigoAtividade = -1;
  }

  bool GerarXml() override {
    // The occurrences are set again for every document.
    ConfigurarEscrita();
    ListaDeAlertas().clear();
    Opcoes().QuebraLinha = FpAOwner->ConfigGeral().QuebradeLinha;
    Opcoes().DecimalChar = ',';
    FpNaoGerarGrupoRps = FpAOwner->ConfigGeral().Params.TemParametro("NaoGerarGrupoRps");
    Document().Clear();

    TNFSe& n = *NFSe;
    n.InfID.ID = n.IdentificacaoRps.Numero;
    TFiscalXmlNode raiz = CriarElemento("nfse");
    const std::string& id = FpAOwner->ConfigGeral().Identificador;
    if (FpGerarID && !id.empty()) raiz.SetAttribute(id, n.IdentificacaoRps.Numero);
    Document().SetRoot(raiz);

    const bool homologacao = Ambiente == taHomologacao;
    if (!FpNaoGerarGrupoRps)
      raiz.AppendChild(AdicionarNo(tcStr, "#2", "identificador", 1, 80, 0,
                                   std::string(homologacao ? "nfseh_" : "nfse_") + n.IdentificacaoRps.Numero + "." +
                                       n.IdentificacaoRps.Serie));
    if (homologacao) raiz.AppendChild(AdicionarNo(tcStr, "#3", "nfse_teste", 1, 1, 1, "1"));
    if (mensagens::NumeroPositivo(pk::trimBlanks(n.IdentificacaoRps.Numero)) && !FpNaoGerarGrupoRps)
      raiz.AppendChild(GerarRps());
    raiz.AppendChild(GerarNF());
    raiz.AppendChild(GerarPrestador());
    raiz.AppendChild(GerarTomador());
    raiz.AppendChild(GerarItens());
    if (n.Genericos.Count() > 0) raiz.AppendChild(GerarGenericos());
    if (n.SituacaoNfse == snNormal) raiz.AppendChild(GerarFormaPagamento());
    return true;
  }

 protected:
  bool FpGerarID = false;
  int FpNrOcorrTagsTomador = 1;
  int FpNrOcorrCodigoAtividade = -1;
  bool FpNaoGerarGrupoRps = false;

 private:
  TFiscalXmlNode GerarRps() {
    const TNFSe& n = *NFSe;
    TFiscalXmlNode no = CriarElemento("rps");
    no.AppendChild(AdicionarNo(tcStr, "#1", "nro_recibo_provisorio", 1, 12, 1, n.IdentificacaoRps.Numero, "Numero do RPS"));
    no.AppendChild(AdicionarNo(tcStr, "#1", "serie_recibo_provisorio", 1, 2, 1, n.IdentificacaoRps.Serie, "Serie do RPS"));
    no.AppendChild(AdicionarNo(tcDatVcto, "#1", "data_emissao_recibo_provisorio", 1, 10, 1, n.DataEmissaoRps,
                               "Data de emissão"));
    no.AppendChild(AdicionarNo(tcStr, "#1", "hora_emissao_recibo_provisorio", 1, 8, 1,
                               FormatDateTime("hh:nn:ss", n.DataEmissaoRps), "Hora de emissão"));
    return no;
  }

  TFiscalXmlNode GerarNF() {
    const TNFSe& n = *NFSe;
    const auto& v = n.Servico.Valores;
    TFiscalXmlNode no = CriarElemento("nf");
    if (n.SituacaoNfse == snCancelado) {
      no.AppendChild(AdicionarNo(tcStr, "#1", "numero", 0, 9, 1, n.Numero));
      no.AppendChild(AdicionarNo(tcStr, "#1", "situacao", 1, 1, 1, "C"));
    }
    EscreverCampos(*this, no, {{tcDatVcto, "data_fato_gerador", 1, 10, 0, n.Competencia, "Data de emissão"},
                               {tcDe2, "valor_total", 1, 15, 1, v.ValorServicos, "Valor do Serviço"},
                               {tcDe2, "valor_desconto", 1, 15, 0, v.DescontoIncondicionado, "Valor do desconto"},
                               {tcDe2, "valor_ir", 1, 15, 1, v.ValorIr}, {tcDe2, "valor_inss", 1, 15, 0, v.ValorInss},
                               {tcDe2, "valor_contribuicao_social", 1, 15, 0, v.ValorCsll},
                               {tcDe2, "valor_pis", 1, 15, 0, v.ValorPis, "Valor do PIS"},
                               {tcDe2, "valor_cofins", 1, 15, 0, v.ValorCofins, "Valor do COFINS"},
                               {tcStr, "observacao", 1, 1000, 0, n.OutrasInformacoes, "Outras Informações"}});
    return no;
  }

  TFiscalXmlNode GerarPrestador() {
    const auto& p = NFSe->Prestador;
    TFiscalXmlNode no = CriarElemento("prestador");
    no.AppendChild(AdicionarNo(tcStr, "#1", "cpfcnpj", 11, 14, 1, OnlyNumber(p.IdentificacaoPrestador.CpfCnpj), "CNPJ(MF)"));
    no.AppendChild(AdicionarNo(tcStr, "#1", "cidade", 1, 9, 0, Tom(p.Endereco.CodigoMunicipio)));
    return no;
  }

  TFiscalXmlNode GerarTomador() {
    const auto& t = NFSe->Tomador;
    const auto& id = t.IdentificacaoTomador;
    const int tt = FpNrOcorrTagsTomador;
    TFiscalXmlNode no = CriarElemento("tomador");
    auto add = [&](TFiscalTipoCampo tipo, const char* tag, int min, int max, int oc, const TFiscalValor& valor,
                   const char* descricao = "") { no.AppendChild(AdicionarNo(tipo, "#1", tag, min, max, oc, valor, descricao)); };
    add(tcStr, "endereco_informado", 1, 1, 0, pk::trimBlanks(t.Endereco.EnderecoInformado));
    if (!pk::trimBlanks(id.DocEstrangeiro).empty()) {
      EscreverCampos(*this, no, {{tcStr, "tipo", 1, 1, 1, "E"},
                                 {tcStr, "identificador", 1, 20, 1, pk::trimBlanks(id.DocEstrangeiro)},
                                 {tcStr, "estado", 1, 100, 1, t.Endereco.UF},
                                 {tcStr, "pais", 1, 100, 1, t.Endereco.xPais}});
    } else {
      const std::string doc = OnlyNumber(id.CpfCnpj);
      const bool fisica = (id.Tipo == tpPFNaoIdentificada || id.Tipo == tpPF) && doc.size() < 14;
      EscreverCampos(*this, no, {{tcStr, "tipo", 1, 1, 1, fisica ? "F" : "J"},
                                 {tcStr, "cpfcnpj", 1, 14, tt, doc, "CNPJ(MF)"},
                                 {tcStr, "ie", 0, 16, tt, OnlyNumber(id.InscricaoEstadual), "Inscrição Estadual"}});
    }
    EscreverCampos(*this, no, {{tcStr, "nome_razao_social", 1, 100, tt, t.RazaoSocial, "Razão social ou Nome"},
                               {tcStr, "sobrenome_nome_fantasia", 1, 100, tt, t.NomeFantasia},
                               {tcStr, "logradouro", 1, 70, tt, t.Endereco.Endereco, "Logradouro"},
                               {tcStr, "email", 1, 100, tt, t.Contato.Email},
                               {tcStr, "numero_residencia", 1, 8, 0, t.Endereco.Numero, "Número do Logradouro"},
                               {tcStr, "complemento", 1, 50, tt, t.Endereco.Complemento, "Complemento"},
                               {tcStr, "ponto_referencia", 1, 100, tt, ""},
                               {tcStr, "bairro", 1, 30, tt, t.Endereco.Bairro, "Bairro"},
                               {tcStr, "cidade", 1, 9, tt, Tom(t.Endereco.CodigoMunicipio)},
                               {tcStr, "cep", 1, 8, tt, OnlyNumber(t.Endereco.CEP)},
                               {tcStr, "ddd_fone_comercial", 1, 3, tt, t.Contato.DDD, "DDD"},
                               {tcStr, "fone_comercial", 1, 9, tt, t.Contato.Telefone},
                               {tcStr, "ddd_fone_residencial", 1, 3, tt, ""}, {tcStr, "fone_residencial", 1, 9, tt, ""},
                               {tcStr, "ddd_fax", 1, 3, tt, ""}, {tcStr, "fone_fax", 1, 9, tt, ""}});
    return no;
  }

  TFiscalXmlNode GerarItens() {
    const TNFSe& n = *NFSe;
    TFiscalXmlNode no = CriarElemento("itens");
    const auto itens = ItensOuServicoDaNota(n);
    if (itens.size() > kMaxOcorrencias) AdicionarAlerta("#", "lista", "", kMsgOcorrencias);
    for (const auto& item : itens) {
      TFiscalXmlNode lista = CriarElemento("lista");
      auto add = [&](TFiscalTipoCampo tipo, const char* tag, int min, int max, int oc, const TFiscalValor& valor,
                     const char* descricao = "") { lista.AppendChild(AdicionarNo(tipo, "#", tag, min, max, oc, valor, descricao)); };
      EscreverCampos(*this, lista, {{tcStr, "tributa_municipio_prestador", 1, 1, 1, FpAOwner->SimNaoToStr(item.TribMunPrestador)},
                                    {tcStr, "codigo_local_prestacao_servico", 1, 9, 1, Tom(item.CodMunPrestacao)},
                                    {tcStr, "unidade_codigo", 1, 9, 0, UnidadeToStr(item.TipoUnidade)},
                                    {tcDe2, "unidade_quantidade", 1, 15, 0, item.Quantidade},
                                    {tcDe10, "unidade_valor_unitario", 1, 15, 0, item.ValorUnitario},
                                    {tcStr, "codigo_item_lista_servico", 1, 9, 1, OnlyNumber(item.ItemListaServico)},
                                    {tcStr, "codigo_atividade", 1, 9, FpNrOcorrCodigoAtividade, OnlyNumber(item.CodigoCnae)},
                                    {tcStr, "descritivo", 1, 1000, 1, item.Descricao.empty() ? n.Servico.Discriminacao : item.Descricao},
                                    {tcDe4, "aliquota_item_lista_servico", 1, 15, 1, item.Aliquota == 0 ? n.Servico.Valores.Aliquota : item.Aliquota},
                                    {tcInt, "situacao_tributaria", 1, 4, 1, item.SituacaoTributaria},
                                    {tcDe2, "valor_tributavel", 1, 15, 0, item.ValorTotal},
                                    {tcDe2, "valor_deducao", 1, 15, 0, item.ValorDeducoes}}, "#");
      add(tcDe2, "valor_issrf", 1, 15, item.SituacaoTributaria == 3 ? 1 : 0, item.ValorISSRetido,
          "Valor do Imposto sobre Serviço");
      add(tcStr, "cno", 1, 15, 0, item.CodCNO);
      no.AppendChild(lista);
    }
    return no;
  }

  TFiscalXmlNode GerarGenericos() {
    TFiscalXmlNode no = CriarElemento("genericos");
    if (NFSe->Genericos.Count() > kMaxOcorrencias) AdicionarAlerta("#", "linha", "", kMsgOcorrencias);
    for (const auto& g : NFSe->Genericos) {
      TFiscalXmlNode linha = CriarElemento("linha");
      linha.AppendChild(AdicionarNo(tcStr, "#", "titulo", 1, 50, 0, g.Titulo, "Título do campo livre"));
      linha.AppendChild(AdicionarNo(tcStr, "#", "descricao", 1, 200, 0, g.Descricao, "Conteúdo do campo livre."));
      no.AppendChild(linha);
    }
    return no;
  }

  TFiscalXmlNode GerarFormaPagamento() {
    const auto& c = NFSe->CondicaoPagamento;
    TFiscalXmlNode no = CriarElemento("forma_pagamento");
    no.AppendChild(AdicionarNo(tcStr, "#1", "tipo_pagamento", 1, 1, 1, FpAOwner->CondicaoPagToStr(c.Condicao)));
    if (c.QtdParcela >= 1) {
      TFiscalXmlNode parcelas = CriarElemento("parcelas");
      if (c.Parcelas.Count() > kMaxOcorrencias) AdicionarAlerta("#", "parcela", "", kMsgOcorrencias);
      for (const auto& p : c.Parcelas) {
        TFiscalXmlNode parcela = CriarElemento("parcela");
        EscreverCampos(*this, parcela, {{tcStr, "numero", 1, 2, 1, p.Parcela}, {tcDe2, "valor", 1, 15, 1, p.Valor},
                                        {tcDatVcto, "data_vencimento", 10, 10, 1, p.DataVencimento}}, "#");
        parcelas.AppendChild(parcela);
      }
      no.AppendChild(parcelas);
    }
    return no;
  }
};

// 1.01: the identifier attribute on the root and, where the municipality asks for it, the activity
// code of every item.
class TNFSeW_IPM101 : public TNFSeW_IPM {
 public:
  using TNFSeW_IPM::TNFSeW_IPM;

  void ConfigurarEscrita() override {
    TNFSeW_IPM::ConfigurarEscrita();
    FpGerarID = true;
    FpNrOcorrTagsTomador = 1;
    if (FpAOwner->ConfigGeral().Params.ParamTemValor("GerarTag", "codigo_atividade")) FpNrOcorrCodigoAtividade = 1;
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_IPM : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The platform appends the invoice's page (no XML) after the document. The invoice is not
  // cleared: what the document does not carry keeps its value.
  bool LerXml() override {
    Arquivo = ipm::AjustarRetorno(Arquivo);
    return LerDocumento(false);
  }

  // The platform's document of an issued invoice and the one sent are both "nfse".
  bool TemFimInfNfse(const std::string& texto) override { return texto.find("nfse") != std::string::npos; }

  // The groups of the "nfse" element among the node's children, or of the node itself.
  bool LerXmlNfse(const TFiscalXmlNode& no) override {
    TFiscalXmlNode nfse = no.FindAnyNs("nfse");
    if (!nfse) nfse = no;
    // A reply without an "nfse" document (messages, the flat emission reply) is no invoice.
    if (nfse.LocalName() != "nfse") return false;
    LerRps(nfse.FindAnyNs("rps"));
    LerItens(nfse.FindAnyNs("itens"));
    LerNF(nfse.FindAnyNs("nf"));
    LerPrestador(nfse.FindAnyNs("prestador"));
    LerTomador(nfse.FindAnyNs("tomador"));
    if (TFiscalXmlNode pagamento = nfse.FindAnyNs("forma_pagamento")) {
      bool ok;
      NFSe->CondicaoPagamento.Condicao = FpAOwner->StrToCondicaoPag(ok, Texto(pagamento, "tipo_pagamento"));
    }
    return true;
  }
  bool LerXmlRps(const TFiscalXmlNode& no) override { return LerXmlNfse(no); }

 private:
  double Decimal(const TFiscalXmlNode& no, const char* nome) const { return ObterFilho(no, nome, tcDe4).AsFloat(); }

  void LerRps(const TFiscalXmlNode& no) {
    if (!no) return;
    TNFSe& n = *NFSe;
    n.DataEmissao = DataComHora(Texto(no, "data_emissao_recibo_provisorio"), Texto(no, "hora_emissao_recibo_provisorio"));
    n.DataEmissaoRps = n.DataEmissao;
    n.IdentificacaoRps.Numero = Texto(no, "nro_recibo_provisorio");
    n.IdentificacaoRps.Serie = Texto(no, "serie_recibo_provisorio");
  }

  void LerItens(const TFiscalXmlNode& no) {
    if (!no) return;
    auto& s = NFSe->Servico;
    auto& v = s.Valores;
    v.ValorIssRetido = 0;
    v.BaseCalculo = 0;
    v.ValorIss = 0;
    v.ValorInss = 0;
    auto itens = no.FindAllAnyNs("lista");
    if (itens.empty()) itens = no.FindAllAnyNs("item");
    // The document carries the whole list: read into an invoice that already has its items (the one
    // that was issued), it replaces them instead of adding a second copy.
    s.ItemServico.Clear();
    for (const auto& e : itens) {
      auto& item = s.ItemServico.New();
      bool ok;
      item.TribMunPrestador = FpAOwner->StrToSimNao(ok, Texto(e, "tributa_municipio_prestador"));
      item.CodMunPrestacao = IbgeDeTom(Texto(e, "codigo_local_prestacao_servico"));
      const std::string codigo = Texto(e, "codigo_item_lista_servico");
      if (!codigo.empty()) {
        item.ItemListaServico = PreencherEsquerda(codigo, 4, '0', TCorte::Nenhum);
        item.xItemListaServico = ObterDescricaoServico(item.ItemListaServico);
      }
      item.TipoUnidade = StrToUnidade(ok, Texto(e, "unidade_codigo"));
      const std::string cnae = Texto(e, "codigo_atividade");
      if (!cnae.empty()) item.CodigoCnae = PreencherEsquerda(cnae, 9, '0', TCorte::Nenhum);
      item.Quantidade = Decimal(e, "unidade_quantidade");
      item.ValorUnitario = ObterFilho(e, "unidade_valor_unitario", tcDe10).AsFloat();
      item.Descricao = RestaurarQuebras(Texto(e, "descritivo"));
      item.Aliquota = Decimal(e, "aliquota_item_lista_servico");
      item.SituacaoTributaria = static_cast<int>(ObterFilho(e, "situacao_tributaria", tcInt).AsInteger());
      item.ValorTotal = Decimal(e, "valor_tributavel");
      item.ValorDeducoes = Decimal(e, "valor_deducao");
      item.BaseCalculo = item.ValorTotal;
      item.ValorISSRetido = Decimal(e, "valor_issrf");
      item.ValorISS = item.BaseCalculo * item.Aliquota / 100;
      item.CodCNO = Texto(e, "cno");
      v.ValorIssRetido += item.ValorISSRetido;
      v.BaseCalculo += item.BaseCalculo;
      v.ValorIss += item.ValorISS;
      v.ValorInss += Decimal(e, "valor_inss");
    }
  }

  void LerNF(const TFiscalXmlNode& no) {
    if (!no) return;
    TNFSe& n = *NFSe;
    n.Numero = Texto(no, "numero");
    n.CodigoVerificacao = Texto(no, "codigo_autenticidade");
    if (n.CodigoVerificacao.empty()) n.CodigoVerificacao = Texto(no, "cod_verificador_autenticidade");
    n.Link = Texto(no, "link_nfse");
    ReplaceAll(n.Link, "&amp;", "&");
    n.Competencia = StringToDateTimeFmt(Texto(no, "data_fato"), "DD/MM/YYYY");
    if (n.Numero.empty()) {
      n.Numero = Texto(no, "numero_nfse");
      n.SeriePrestacao = Texto(no, "serie_nfse");
      n.DataEmissao = DataComHora(Texto(no, "data_nfse"), Texto(no, "hora_nfse"));
    }
    if (Texto(no, "situacao") == "C") {
      n.SituacaoNfse = snCancelado;
    } else {
      bool ok;
      n.SituacaoNfse = StrToStatusNFSe(ok, Texto(no, "situacao_codigo_nfse"));
      if (!ok) n.SituacaoNfse = snNormal;
    }
    n.OutrasInformacoes = RestaurarQuebras(Texto(no, "observacao"));
    auto& v = n.Servico.Valores;
    LerDecimais(no, {{"valor_total", &v.ValorServicos}, {"valor_ir", &v.ValorIr}, {"valor_inss", &v.ValorInss},
                     {"valor_contribuicao_social", &v.ValorCsll}, {"valor_pis", &v.ValorPis},
                     {"valor_cofins", &v.ValorCofins}, {"valor_desconto", &v.DescontoIncondicionado}}, tcDe4);
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    v.ValorLiquidoNfse = v.ValorServicos - (v.RetencoesFederais + v.ValorDeducoes + v.DescontoCondicionado +
                                            v.DescontoIncondicionado + v.ValorIssRetido);
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  }

  void LerCidade(const TFiscalXmlNode& no, TEndereco& e) {
    e.CodigoMunicipio = IbgeDeTom(Texto(no, "cidade"));
    CompletarMunicipio(e);
  }

  void LerPrestador(const TFiscalXmlNode& no) {
    if (!no) return;
    auto& p = NFSe->Prestador;
    p.IdentificacaoPrestador.CpfCnpj = PreencherEsquerda(OnlyNumber(Texto(no, "cpfcnpj")), 14, '0', TCorte::Nenhum);
    LerCidade(no, p.Endereco);
  }

  void LerTomador(const TFiscalXmlNode& no) {
    if (!no) return;
    TNFSe& n = *NFSe;
    auto& t = n.Tomador;
    LerPessoa(no, t, {.RazaoSocial = "nome_razao_social", .NomeFantasia = "sobrenome_nome_fantasia",
                      .Endereco = {.Endereco = "logradouro", .Numero = "numero_residencia",
                                   .Complemento = "complemento", .Bairro = "bairro", .CEP = "cep"}});
    LerCidade(no, t.Endereco);
    auto& id = t.IdentificacaoTomador;
    const std::string doc = OnlyNumber(Texto(no, "cpfcnpj"));
    const std::string tipo = Texto(no, "tipo");
    if (tipo == "J" || tipo == "2") {
      id.CpfCnpj = PreencherEsquerda(doc, 14, '0', TCorte::Nenhum);
      id.Tipo = t.Endereco.CodigoMunicipio == n.Prestador.Endereco.CodigoMunicipio ? tpPJdoMunicipio : tpPJforaMunicipio;
    } else {
      id.CpfCnpj = PreencherEsquerda(doc, 11, '0', TCorte::Nenhum);
      id.Tipo = tpPF;
    }
    id.InscricaoEstadual = Texto(no, "ie");
    t.Contato.Telefone = Texto(no, "ddd_fone_comercial") + Texto(no, "fone_comercial");
    t.Contato.Email = Texto(no, "email");
  }
};

// ------------------------------------------------------------------------------ web service

// The client of both versions: the message alone is the file part; the reply in JSON becomes the
// platform's message list, an XML reply is cut before the invoice's page and cleaned.
template <class Transporte>
class TWebserviceIPM : public TWebserviceDeclarado<Transporte> {
 public:
  using TWebserviceDeclarado<Transporte>::TWebserviceDeclarado;

 protected:
  std::string TratarXmlRetornado(const std::string& aXML) override {
    const ipm::TRetornoJson json = ipm::LerRetornoJson(aXML);
    if (json.Json) {
      if (!json.Retorno) return {};
      return "<retorno><mensagem><codigo>" +
             XmlEscape(PreencherEsquerda(pk::trimBlanks(json.Codigo), 5, '0', TCorte::Nenhum)) + "</codigo><Mensagem>" +
             XmlEscape(json.Mensagem) + "</Mensagem><Correcao></Correcao></mensagem></retorno>";
    }
    // The binding's clean-up; a SOAP fault (a server in front of the platform) stops it and is
    // reported with its own text.
    std::string x = TWebserviceDeclarado<Transporte>::TratarXmlRetornado(aXML);
    if (NomeLocalRaiz(x) == "Fault") {
      TFiscalXmlDocument falha;
      falha.LoadFromXml(x);
      this->VerificarFalhaSoap(falha);
    }
    return x;
  }
};

// 1.00 names the municipality, by its TOM code, in the form field "cidade" before the file.
class TWebserviceIPM100 : public TWebserviceIPM<TFiscalNFSeWebserviceMulti1> {
 public:
  using TWebserviceIPM::TWebserviceIPM;

 protected:
  void MontarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                      const TListaTextos& ANameSpaces) override {
    CamposExtras = {{"cidade", Tom(std::to_string(FContexto.CodigoMunicipio))}};
    TWebserviceIPM::MontarEnvelope(AMsg, ASoapAction, ASoapHeader, ANameSpaces);
  }
};

// 1.01 sends the file as the part "xml" and authenticates with HTTP Basic (the header is never saved
// nor logged).
class TWebserviceIPM101 : public TWebserviceIPM<TFiscalNFSeWebserviceMulti2> {
 public:
  template <class... A>
  explicit TWebserviceIPM101(A&&... a) : TWebserviceIPM(std::forward<A>(a)...) {
    NomeParteArquivo = "xml";
  }

 protected:
  std::optional<std::string> Autorizacao() override {
    return "Basic " + CredenciaisBasicas(FPOpcoes.WSUser, FPOpcoes.WSSenha);
  }
};

// ------------------------------------------------------------------------------ profiles

void CodigosIPM(TTabelasCodigos& c) {
  // "S"/"N" are read too; any other code is "no".
  c.SimNao.Linhas = {{snNao, "0"}, {snSim, "1"}, {snSim, "S"}, {snNao, "N"}};
  c.CondicaoPag.Linhas = {{cpAVista, "1"},         {cpAPrazo, "2"},        {cpDeposito, "3"}, {cpNaApresentacao, "4"},
                          {cpCartaoDebito, "5"},   {cpCartaoCredito, "6"}, {cpCheque, "7"},   {cpPIX, "8"}};
}

TPerfilProprio PerfilBase(bool v101) {
  TPerfilProprio p;
  p.SemSubstituicao = true;
  p.ElementoRps = "";  // each RPS goes into the batch as written
  p.ModoEnvio = meUnitario;
  p.ConsultaNFSe = false;
  p.DetalharServico = true;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  using S = TFiscalNFSeServicosDispobilizados;
  // (1.01 has no query by RPS.)
  p.Servicos = {{&S::EnviarUnitario, true}, {&S::ConsultarLote, true}, {&S::ConsultarRps, !v101},
                {&S::ConsultarNfse, true}, {&S::CancelarNfse, true}};
  p.NameSpaceDocumento = "";
  p.Validar = false;
  p.Codigos = &CodigosIPM;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_IPM>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    provedor.ConfigGeral().FormatoArqEnvioSoap = tfaTxt;
    const auto& params = provedor.ConfigGeral().Params;
    provedor.ConfigAssinar().RpsGerarNFSe = params.ParamTemValor("Assinar", "AssRpsGerarNfse");
    provedor.ConfigAssinar().CancelarNFSe = params.ParamTemValor("Assinar", "AssCancelarNfse");
    auto& m = provedor.ConfigMsgDados();
    m.XmlRps.InfElemento = m.XmlRps.DocElemento = "nfse";
    m.CancelarNFSe.InfElemento = m.CancelarNFSe.DocElemento = "nfse";
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = v101 ? TTransporte::Multi2 : TTransporte::Multi1;
  L.Corpo = TFormaCorpo::DadosPuros;
  L.PrefixoNameSpace.clear();
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.BaseAcao = TBaseAcao::Nenhuma;
  // The invoice's page cut off, entities decoded once ("&amp;" kept, so values holding "&" still
  // parse), declaration, blanks beside tags and line breaks removed.
  L.Limpeza = {"BFGXWLT", {}, {&ipm::AjustarRetorno}};
  // One address per municipality: the operations differ by message and query only.
  auto operacao = [](TMetodo metodo, const char* consulta) {
    TOperacaoWs op{metodo, "", "", {}};
    op.Rota.Consulta = consulta;
    return op;
  };
  L.Operacoes = {operacao(tmGerar, kEletron), operacao(tmConsultarLote, kFormatoSaida),
                 operacao(tmConsultarNFSe, kFormatoSaida), operacao(tmCancelarNFSe, kEletron)};
  if (!v101) L.Operacoes.push_back(operacao(tmConsultarNFSePorRps, kFormatoSaida));
  return p;
}

TPerfilProprio PerfilIPM() {
  TPerfilProprio p = PerfilBase(false);
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_IPM>;
  p.Cliente = &TPerfilProprio::CriarCliente<TWebserviceIPM100>;
  return p;
}

TPerfilProprio PerfilIPM101() {
  TPerfilProprio p = PerfilBase(true);
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_IPM101>;
  p.Cliente = &TPerfilProprio::CriarCliente<TWebserviceIPM101>;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(IPM, TFiscalNFSeProviderProprio, PerfilIPM)
NFSE_DECLARAR_ADAPTADOR(IPM101, TFiscalNFSeProviderProprio, PerfilIPM101)

namespace nfse {
namespace {

// The reply read by `passos`; an empty reply (X201), one that could not be read (X999) or a document
// other than the platform's ("retorno", or an "nfse" itself) is no success.
template <class Passos>
void LerResposta(TNFSeWebserviceResponse& R, Passos passos) {
  mensagens::LerResposta(R, [&](const fiscal::TFiscalXmlNode& raiz) {
    if (raiz.LocalName() != "retorno" && raiz.LocalName() != "nfse")
      return TFiscalNFSeProvider::AdicionarErro(R, Cod999, std::string(Desc999Retorno) + "retorno não encontrado");
    passos(raiz);
  });
  if (R.Erros.Count() > 0) R.Sucesso = false;
}

// The requests, the query suffix and the reply readers, alike in both versions.
template <class Base>
class TProvedorIPM : public Base {
 public:
  using Base::Base;

 protected:
  using Base::AdicionarErro;
  using Base::FConfigGeral;

  // The query of a request: the operation's ("eletron=1" for emission and cancellation,
  // "formato_saida=2" for the queries), "eletron=1" for the queries too when the municipality's
  // ParametroExtra asks for it, none when it says "nenhum" and none on the platform's REST addresses
  // ("?pg=rest").
  TRota RotaOperacao(const TOperacaoWs& op) const override {
    TRota rota = op.Rota;
    const auto& params = FConfigGeral.Params;
    if (rota.Consulta == kFormatoSaida && params.ParamTemValor("ParametroExtra", "eletron=1")) rota.Consulta = kEletron;
    if (params.ParamTemValor("ParametroExtra", "nenhum") ||
        this->ChecarUrlServico(op.Metodo).find("?pg=rest") != std::string::npos)
      rota.Consulta.clear();
    return rota;
  }

  // The RPS goes as the writer made it (no renaming of its root).

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    R.ArquivoEnvio = params.Xml;
  }

  // ---- requests (values escaped: they come from the caller) ----

  std::string Cidade() {
    return Tom(std::to_string(this->Configuracoes().Geral().CodigoMunicipio()));
  }

  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
    R.ArquivoEnvio = "<nfse><pesquisa><codigo_autenticidade>" + XmlEscape(R.Protocolo) +
                     "</codigo_autenticidade></pesquisa></nfse>";
  }

  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    if (R.NumeroRps.empty()) return AdicionarErro(R, Cod102, Desc102);
    if (R.SerieRps.empty()) return AdicionarErro(R, Cod103, Desc103);
    R.ArquivoEnvio = "<consulta_rps><cidade>" + XmlEscape(Cidade()) + "</cidade><serie_rps>" + OnlyNumber(R.SerieRps) +
                     "</serie_rps><numero_rps>" + OnlyNumber(R.NumeroRps) + "</numero_rps></consulta_rps>";
  }

  void MontarConsultaNFSe(TNFSeConsultaNFSeResponse& R) override {
    R.Metodo = tmConsultarNFSe;
    const auto& inf = *R.InfConsultaNFSe;
    switch (inf.tpConsulta) {
      case tcPorNumero: {
        if (inf.NumeroIniNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
        if (inf.SerieNFSe.empty()) return AdicionarErro(R, Cod112, Desc112);
        if (inf.CadEconomico.empty()) return AdicionarErro(R, Cod121, Desc121);
        const char* serie = FConfigGeral.Versao == ve101 ? "serie_nfse" : "serie";
        R.ArquivoEnvio = "<nfse><pesquisa><numero>" + OnlyNumber(inf.NumeroIniNFSe) + "</numero><" + serie + ">" +
                         OnlyNumber(inf.SerieNFSe) + "</" + serie + "><cadastro>" + OnlyNumber(inf.CadEconomico) +
                         "</cadastro></pesquisa></nfse>";
        return;
      }
      case tcPorCodigoVerificacao:
        if (inf.CodVerificacao.empty()) return AdicionarErro(R, Cod117, Desc117);
        R.ArquivoEnvio = "<nfse><pesquisa><codigo_autenticidade>" + XmlEscape(inf.CodVerificacao) +
                         "</codigo_autenticidade></pesquisa></nfse>";
        return;
      default:
        // No message of its own: the form goes with an empty file part, and the reply says what the
        // platform makes of it.
        R.ArquivoEnvio.clear();
        return;
    }
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (c.SerieNFSe.empty()) return AdicionarErro(R, Cod112, Desc112);
    if (c.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    const std::string prestador = "<prestador><cpfcnpj>" + OnlyNumber(this->Configuracoes().Geral().Emitente.CNPJ) +
                                  "</cpfcnpj><cidade>" + XmlEscape(Cidade()) + "</cidade></prestador>";
    if (FConfigGeral.Params.TemParametro("SolicitarCancelamento")) {
      std::string nfse = ElementoEscapado("numero", c.NumeroNFSe) + ElementoEscapado("serie", c.SerieNFSe) +
                         ElementoEscapado("observacao", c.MotCancelamento);
      if (!c.NumeroNFSeSubst.empty())
        nfse += "<substituta>" + ElementoEscapado("numero", c.NumeroNFSeSubst) +
                ElementoEscapado("serie", c.SerieNFSeSubst) + "</substituta>";
      R.ArquivoEnvio = "<solicitacao_cancelamento>" + prestador + "<documentos><nfse>" + nfse +
                       "</nfse></documentos></solicitacao_cancelamento>";
      return;
    }
    std::string nf = ElementoEscapado("numero", c.NumeroNFSe);
    if (FConfigGeral.Versao == ve101) nf += ElementoEscapado("serie_nfse", c.SerieNFSe);
    nf += ElementoEscapado("situacao", "C") + ElementoEscapado("observacao", c.MotCancelamento);
    const bool assinar = this->FConfigAssinar.CancelarNFSe;
    R.ArquivoEnvio = std::string(assinar ? "<nfse Id=\"nota\">" : "<nfse>") + "<nf>" + nf + "</nf>" + prestador + "</nfse>";
  }

  // ---- replies ----

  // The platform's messages: the items named `lista` (inside `envoltorio` when given and present).
  // A code without its text carries it: "00001 - Sucesso" is code 00001, text Sucesso. Code 00001
  // is an alert, any other an error.
  void LerMensagens(const TFiscalXmlNode& no, TNFSeWebserviceResponse& R, const char* lista,
                    const char* envoltorio = nullptr) {
    TFiscalXmlNode base = no;
    if (envoltorio)
      if (TFiscalXmlNode e = no.FindAnyNs(envoltorio)) base = e;
    for (const auto& item : base.FindAllAnyNs(lista)) {
      std::string m = TNFSeRClass::Texto(item, "Mensagem");
      std::string k = TNFSeRClass::Texto(item, "codigo");
      if (k.empty()) k = TNFSeRClass::Texto(item, "Codigo");
      if (m.empty()) {
        m = k;
        if (k.size() > 5) {
          m = k.size() > 8 ? k.substr(8) : std::string();
          k = k.substr(0, 5);
        }
      }
      this->AdicionarEvento(R, k != "00001", k, m);
    }
  }

  // The invoice fields of an "nf" group, a reply's root or its "rps" element, into R and a summary.
  // `alternativos`: the names the query by RPS also accepts.
  void LerCampos(const TFiscalXmlNode& no, TNFSeWebserviceResponse& R, bool alternativos = false) {
    using T = TNFSeRClass;
    auto texto = [&](const char* nome, const char* alternativo) {
      std::string v = T::Texto(no, nome);
      if (v.empty() && alternativos) v = T::Texto(no, alternativo);
      return v;
    };
    R.NumeroNota = texto("numero_nfse", "numero_nfe");
    R.SerieNota = texto("serie_nfse", "serie_nfe");
    R.Data = T::DataComHora(T::Texto(no, "data_nfse"), T::Texto(no, "hora_nfse"));
    if (R.Data == 0 && alternativos) R.Data = IsoToDateTime(T::Texto(no, "data_hora_conversao"));
    if (R.Data == 0 && alternativos) R.Data = StringToDateTimeFmt(T::Texto(no, "data_hora_conversao"), "DD/MM/YYYY");
    R.Link = T::Texto(no, "link_nfse");
    ReplaceAll(R.Link, "&amp;", "&");
    R.Protocolo = texto("cod_verificador_autenticidade", "codigo_autenticidade");
    R.CodigoVerificacao = R.Protocolo;
    mensagens::CodigoVerificacaoProprio(R, R.Protocolo);
    R.Situacao = T::Texto(no, "situacao_codigo_nfse");
    R.DescSituacao = texto("situacao_descricao_nfse", "situacao");
    ResumoDaResposta(R);
  }

  static std::string NumeroRps(const TFiscalXmlNode& nfse) {
    TFiscalXmlNode rps = nfse.FindAnyNs("rps");
    return rps ? TNFSeRClass::Texto(rps, "nro_recibo_provisorio") : std::string();
  }

  // The returned NFS-e into the invoice of its RPS (or, when `porNumero`, of its number), else a new one.
  void Anexar(const TFiscalXmlNode& nfse, const std::string& rps, const std::string& numero, bool porNumero) {
    auto& notas = this->FiscalNFSe().NotasFiscais();
    TNotaFiscal* nota = rps.empty() ? nullptr : notas.FindByRps(rps);
    if (!nota && rps.empty() && porNumero && !numero.empty()) nota = notas.FindByNFSe(numero);
    nota = this->AnexarXmlNfse(nota, nfse.OuterXml());
    if (nota) this->GravarXmlNfse(*nota);
  }

  static bool TemNfse(const TNFSeWebserviceResponse& R) { return R.ArquivoRetorno.find("<nfse>") != std::string::npos; }

  // The flat emission reply (number, verification code and link at the top of "retorno", no NFS-e
  // document): the invoice sent, found by the reply's RPS number or as the one invoice of the list,
  // is numbered from it, keeps the reply as its document and is confirmed. With several invoices and
  // no RPS number in the reply, none is touched (a reply never goes to another invoice).
  void NumerarEnviada(const TFiscalXmlNode& raiz, TNFSeEmiteResponse& R) {
    auto& notas = this->FiscalNFSe().NotasFiscais();
    std::string rps = NumeroRps(raiz);
    if (rps.empty()) rps = TNFSeRClass::Texto(raiz, "nro_recibo_provisorio");
    TNotaFiscal* nota = rps.empty() ? nullptr : notas.FindByRps(rps);
    if (!nota && rps.empty() && notas.Count() == 1) nota = &notas.First();
    if (!nota) return;
    TNFSe& n = nota->NFSe();
    n.Numero = R.NumeroNota;
    n.SeriePrestacao = R.SerieNota;
    n.CodigoVerificacao = R.CodigoVerificacao;
    if (!R.Link.empty()) n.Link = R.Link;
    if (R.Data > 0) n.DataEmissao = R.Data;
    nota->SetXmlNfseTexto(R.ArquivoRetorno);
    this->GravarXmlNfse(*nota);
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      const bool nfse = TemNfse(R);
      LerMensagens(raiz, R, "mensagem");
      R.Sucesso = R.Erros.Count() == 0;
      if (!nfse) {
        LerCampos(raiz, R);
        if (R.Sucesso && !R.NumeroNota.empty()) NumerarEnviada(raiz, R);
        return;
      }
      const auto notas = raiz.FindAllAnyNs("nfse");
      if (notas.empty() && R.Sucesso) return AdicionarErro(R, Cod203, Desc203);
      for (const auto& n : notas) {
        const std::string rps = NumeroRps(n);
        if (TFiscalXmlNode nf = n.FindAnyNs("nf")) LerCampos(nf, R);
        Anexar(n, rps, R.NumeroNota, true);
      }
    });
  }

  // A query reply that is one NFS-e: its root is attached whole.
  void LerNotaDaRaiz(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R, bool porNumero) {
    const std::string rps = NumeroRps(raiz);
    if (TFiscalXmlNode nf = raiz.FindAnyNs("nf")) LerCampos(nf, R);
    Anexar(raiz, rps, R.NumeroNota, porNumero);
  }

  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      const bool nfse = TemNfse(R);
      LerMensagens(raiz, R, "mensagem");
      LerMensagens(raiz, R, "MensagemRetorno", "ListaMensagemRetorno");
      R.Sucesso = R.Erros.Count() == 0;
      if (nfse) return LerNotaDaRaiz(raiz, R, true);
      LerCampos(raiz, R);
    });
  }

  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      const bool nfse = TemNfse(R);
      LerMensagens(raiz, R, "mensagem");
      R.Sucesso = R.Erros.Count() == 0;
      if (nfse) return LerNotaDaRaiz(raiz, R, false);
      TFiscalXmlNode rps = raiz.FindAnyNs("rps");
      LerCampos(rps ? rps : raiz, R, true);
    });
  }

  void LerRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      const bool nfse = TemNfse(R);
      LerMensagens(raiz, R, "mensagem");
      R.Sucesso = R.Erros.Count() == 0;
      if (nfse) return LerNotaDaRaiz(raiz, R, false);
      LerCampos(raiz, R);
    });
  }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      const bool nfse = TemNfse(R);
      TFiscalXmlNode base = raiz.FindAnyNs("documentos");
      if (!base) base = raiz;
      // The messages of the reply's root too: an error there beside the documents is no cancellation.
      if (base != raiz) LerMensagens(raiz, R, "mensagem");
      LerMensagens(base, R, "mensagem");
      R.Sucesso = R.Erros.Count() == 0;
      if (!nfse) return LerCampos(base, R);
      const auto notas = base.FindAllAnyNs("nfse");
      if (notas.empty() && R.Sucesso) return AdicionarErro(R, Cod203, Desc203);
      for (size_t i = 0; i < notas.size(); ++i) {
        if (i == 0) {
          LerMensagens(notas[i], R, "mensagem");
          R.Sucesso = R.Erros.Count() == 0;
        }
        const std::string rps = NumeroRps(notas[i]);
        if (TFiscalXmlNode nf = notas[i].FindAnyNs("nf")) {
          LerCampos(nf, R);
          // The note it names cancelled (the common rule checks the one asked for is among them).
          if (nf.FindAnyNs("numero_nfse"))
            R.RetCancelamento->NotasCanceladas.New().NumeroNota = TNFSeRClass::Texto(nf, "numero_nfse");
        }
        Anexar(notas[i], rps, R.NumeroNota, true);
      }
    });
    // The platform's success code (00001) is its confirmation's message, not an alert beside it.
    this->MensagemDoCancelamento(R, [](const auto& a) { return a.Codigo == "00001"; });
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(IPM, nfse::TProvedorIPM<nfse::TFiscalNFSeProviderIPM>)
NFSE_REGISTRAR_PROVEDOR(IPM101, nfse::TProvedorIPM<nfse::TFiscalNFSeProviderIPM101>)
