// CTA, version 2.00: the platform's own RPS document (no namespace, five fixed service groups), sent
// in an "RpsNfse" batch (asynchronous) or as a "CancelaNfse" request, each uploaded as an XML file in
// a multipart form by HTTP POST. Every request carries a security key made of the taxpayer's CNPJ,
// the access key and the request's date and time. No certificate, no signature, no schema.
#include <cmath>
#include <cstdio>

#include "fiscal/codec.h"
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
#include "pk/codepage.h"

namespace nfse {

namespace {

using namespace fiscal;

// The document holds five service groups, one per item position.
constexpr int kMaxItens = 5;

// A quantity as the platform reads it: a whole number as its digits, a fractional one with "." and
// up to four decimals (2.5 stays 2.5: the item's total is worked out from it).
std::string FormatarQuantidade(double q) {
  const double r = std::round(q * 10000.0) / 10000.0;
  if (r == std::floor(r)) return std::to_string(static_cast<long long>(r));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.4f", r);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

// ------------------------------------------------------------------------------ writer

class TNFSeW_CTA200 : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  // More items than the five groups hold: the first five are written with the alert, and the writer
  // reports failure so that a document missing items is never taken for the invoice.
  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("Rps");
    IdNumeroSerie();
    TNFSe& n = *NFSe;

    TFiscalXmlNode ident = CriarElemento("IdentificacaoRps");
    EscreverCampos(*this, ident, {{tcStr, "Numero", 1, 15, 1, OnlyNumber(n.IdentificacaoRps.Numero), "Numero do RPS"},
                                  {tcDatHor, "Competencia", 19, 19, 1, n.Competencia, "Data e Hora de Emissão"},
                                  {tcStr, "TipodeTributacao", 1, 1, 1, FpAOwner->TipoTributacaoRPSToStr(n.TipoTributacaoRPS)}});
    raiz.AppendChild(ident);

    FpValorTotalDosServicos = 0;
    for (int i = 0; i < kMaxItens; ++i) raiz.AppendChild(GerarServico(i));
    const bool inteiro = ItensOuServicoDaNota(n).size() <= static_cast<size_t>(kMaxItens);
    if (!inteiro)
      AdicionarAlerta("#", "Servico", "",
                      "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(kMaxItens));

    const auto& v = n.Servico.Valores;
    TFiscalXmlNode valores = CriarElemento("Valores");
    EscreverCampos(*this, valores, {{tcDe2, "ValorTotalDosServicos", 1, 15, 1, FpValorTotalDosServicos},
                                    {tcDe2, "ValorDeducoes", 1, 15, 1, v.ValorDeducoes},
                                    {tcDe2, "DescontoIncondicionado", 1, 15, 1, v.DescontoIncondicionado, "Valor Desconto Incondicionado"},
                                    {tcDe2, "DescontoCondicionado", 1, 15, 1, v.DescontoCondicionado, "Valor Desconto Condicionado"},
                                    {tcDe2, "BaseDeCalculoDoISS", 1, 15, 1, v.BaseCalculo},
                                    {tcDe2, "Aliquota", 1, 5, 1, v.Aliquota, "Alíquota"},
                                    {tcDe2, "ValorIss", 1, 15, 1, v.ValorIss, "Valor do Imposto sobre Serviço"}});
    raiz.AppendChild(valores);

    const auto& s = n.Servico;
    TFiscalXmlNode info = CriarElemento("Informacoes");
    AnexarCampo(info, tcStr, "IssRetido", 1, 1, 1, FpAOwner->SituacaoTributariaToStr(v.IssRetido), "Indicador de ISS Retido");
    AnexarCampo(info, tcStr, "ResponsavelRetencao", 1, 1, 1, FpAOwner->ResponsavelRetencaoToStr(s.ResponsavelRetencao),
        "Indicador de Responsável pela Retenção");
    AnexarCampo(info, tcStr, "ItemListaServico", 1, 8, 1, FormatarItemServico(s.ItemListaServico, FormatoItemListaServico),
        "Código do Item da Lista Prestação de Serviços");
    AnexarCampo(info, tcStr, "ClassificacaoCNAE", 1, 9, 1, OnlyNumber(s.CodigoCnae),
        "Classificação Nacional de Atividades Econômicas");
    AnexarCampo(info, tcStr, "CodigoTributacaoMunicipio", 1, 20, 1, s.CodigoTributacaoMunicipio,
        "Codigo de tributação pelo ISSQN do municipio");
    raiz.AppendChild(info);

    TFiscalXmlNode ret = CriarElemento("ValoresRetencoes");
    EscreverCampos(*this, ret, {{tcDe2, "AliquotaPIS", 1, 15, 1, v.AliquotaPis, "Alíquota"},
                                {tcDe2, "ValorPIS", 1, 15, 1, v.ValorPis, "Valor do PIS"},
                                {tcDe2, "AliquotaCOFINS", 1, 15, 1, v.AliquotaCofins, "Alíquota"},
                                {tcDe2, "ValorCOFINS", 1, 15, 1, v.ValorCofins, "Valor do COFINS"},
                                {tcDe2, "AliquotaCSLL", 1, 15, 1, v.AliquotaCsll, "Alíquota"},
                                {tcDe2, "ValorCSLL", 1, 15, 1, v.ValorCsll, "Valor do CSLL"},
                                {tcDe2, "BaseCalculoINSS", 1, 15, 1, v.BaseCalculo},
                                {tcDe2, "AliquotaINSS", 1, 15, 1, v.AliquotaInss, "Alíquota"},
                                {tcDe2, "ValorINSS", 1, 15, 1, v.ValorInss, "Valor do INSS"},
                                {tcDe2, "AliquotaIR", 1, 15, 1, v.AliquotaIr, "Alíquota"},
                                {tcDe2, "ValorIR", 1, 15, 1, v.ValorIr, "Valor do IR"}});
    raiz.AppendChild(ret);

    AnexarCampo(raiz, tcStr, "Observacoes", 1, 1000, 1, n.OutrasInformacoes);
    GerarTomador(raiz);
    return inteiro;
  }

 private:
  // The group of item position i (0-based): the item's values, or zero values and an empty text
  // beyond the invoice's items.
  TFiscalXmlNode GerarServico(int i) {
    const auto itens = ItensOuServicoDaNota(*NFSe);
    double quantidade = 0, unitario = 0;
    std::string descricao;
    if (i < static_cast<int>(itens.size())) {
      quantidade = itens[i].Quantidade;
      unitario = itens[i].ValorUnitario;
      descricao = itens[i].Descricao;
    }
    const double total = quantidade * unitario;
    FpValorTotalDosServicos += total;
    TFiscalXmlNode no = CriarElemento("Servico" + std::to_string(i + 1));
    EscreverCampos(*this, no, {{tcStr, "QuantidadeDoItem", 1, 10, 1, FormatarQuantidade(quantidade)},
                               {tcStr, "DescritivoDoItem", 1, 60, 1, descricao},
                               {tcDe2, "ValorUnitarioDoItem", 1, 15, 1, unitario},
                               {tcDe2, "ValorTotalDoItem", 1, 15, 1, total}});
    return no;
  }

  void GerarTomador(TFiscalXmlNode& raiz) {
    const auto& t = NFSe->Tomador;
    const auto& id = t.IdentificacaoTomador;
    std::string tipo;
    switch (id.Tipo) {
      case tpPJdoMunicipio:
      case tpPJforaMunicipio:
      case tpPJforaPais: tipo = "1"; break;
      case tpPF: tipo = "2"; break;
      default: break;
    }
    TFiscalXmlNode tomador = CriarElemento("Tomador");
    EscreverCampos(*this, tomador, {{tcStr, "Tipo", 1, 1, 1, tipo}, {tcStr, "CpfCnpj", 1, 14, 1, id.CpfCnpj},
                                    {tcStr, "InscricaoMunicipal", 1, 15, 1, id.InscricaoMunicipal},
                                    {tcStr, "InscricaoEstadual", 1, 20, 1, id.InscricaoEstadual, "Inscrição Estadual"},
                                    {tcStr, "RazaoSocial", 1, 115, 0, t.RazaoSocial, "Razão social ou Nome"}});
    raiz.AppendChild(tomador);

    const auto& e = t.Endereco;
    TFiscalXmlNode end = CriarElemento("Endereco");
    EscreverCampos(*this, end, {{tcStr, "TipoLogradouro", 1, 50, 1, e.TipoLogradouro, "Logradouro"},
                                {tcStr, "Logradouro", 1, 125, 1, e.Endereco, "Logradouro"},
                                {tcStr, "Numero", 1, 10, 1, e.Numero, "Número do Logradouro"},
                                {tcStr, "Complemento", 1, 60, 1, e.Complemento, "Complemento"},
                                {tcStr, "Bairro", 1, 60, 1, e.Bairro, "Bairro"},
                                {tcStr, "CodigoMunicipio", 7, 7, 1, OnlyNumber(e.CodigoMunicipio), "Código IBGE do município"},
                                {tcStr, "Uf", 2, 2, 1, e.UF, "Sigla da UF"},
                                {tcInt, "CodigoPais", 4, 4, 1, e.CodigoPais, "Código do País"},
                                {tcStr, "Cep", 8, 8, 1, OnlyNumber(e.CEP), "CEP"},
                                {tcStr, "TelefoneContatoTomador", 1, 11, 1, OnlyNumber(t.Contato.Telefone), "Telefone"},
                                {tcStr, "EmailTomador", 1, 80, 1, t.Contato.Email, "Endereço de E-mail"}});
    raiz.AppendChild(end);
  }

  double FpValorTotalDosServicos = 0;
};

// ------------------------------------------------------------------------------ reader

// Our own RPS document (root "Rps") reads back into the invoice it was written from, so that a saved
// RPS file loads with its data. The platform's documents carry nothing the invoice is read from: an
// NFS-e (its text holds "NOTA") only completes the invoice's link; any other document reads nothing.
// The kind of document comes from the root's name first: an RPS whose texts say "NOTA" is still an RPS.
class TNFSeR_CTA200 : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  bool LerXml() override {
    const TFiscalXmlNode raiz = AbrirDocumento();
    bool ok = true;
    if (raiz.LocalName() == "Rps") {
      tpXML = txmlRPS;
      NFSe->Clear();
      LerDocumentoRps(raiz);
    } else {
      tpXML = TemFimInfNfse(TextoDoTipo()) ? txmlNFSe : txmlRPS;
      ok = tpXML == txmlNFSe ? LerXmlNfse(raiz) : LerXmlRps(raiz);
    }
    Document().Clear();
    return ok;
  }
  bool TemFimInfNfse(const std::string& texto) override { return texto.find("NOTA") != std::string::npos; }
  bool LerXmlNfse(const TFiscalXmlNode&) override {
    LerCampoLink();
    return true;
  }
  bool LerXmlRps(const TFiscalXmlNode&) override { return true; }

 private:
  static double Decimal(const TFiscalXmlNode& no, const char* nome) { return ObterFilho(no, nome, tcDe2).AsFloat(); }

  // The document the writer above writes. What it does not carry stays empty: the series and kind of
  // the RPS, the emission date (only the competence goes), the provider (sent in the batch), the
  // description, the taker's municipality name. Taxation codes shared by several values read as the
  // last of them; the services' value reads as the items' total, which is what the document holds.
  void LerDocumentoRps(const TFiscalXmlNode& raiz) {
    TNFSe& n = *NFSe;
    bool ok = false;
    const TFiscalXmlNode ident = raiz.FindAnyNs("IdentificacaoRps");
    n.IdentificacaoRps.Numero = Texto(ident, "Numero");
    n.Competencia = ObterFilho(ident, "Competencia", tcDatHor).AsDateTime();
    n.TipoTributacaoRPS = FpAOwner->StrToTipoTributacaoRPS(ok, Texto(ident, "TipodeTributacao"));

    // The five groups up to the last one holding anything: the empty groups after it only fill the layout.
    auto& itens = n.Servico.ItemServico;
    int ultimo = 0;
    for (int i = 1; i <= kMaxItens; ++i) {
      const TFiscalXmlNode g = raiz.FindAnyNs("Servico" + std::to_string(i));
      if (g && (ObterFilho(g, "QuantidadeDoItem", tcDe4).AsFloat() != 0 || !Texto(g, "DescritivoDoItem").empty() ||
                Decimal(g, "ValorUnitarioDoItem") != 0 || Decimal(g, "ValorTotalDoItem") != 0))
        ultimo = i;
    }
    for (int i = 1; i <= ultimo; ++i) {
      const TFiscalXmlNode g = raiz.FindAnyNs("Servico" + std::to_string(i));
      auto& item = itens.New();
      item.Quantidade = ObterFilho(g, "QuantidadeDoItem", tcDe4).AsFloat();
      item.Descricao = RestaurarQuebras(Texto(g, "DescritivoDoItem"));
      item.ValorUnitario = Decimal(g, "ValorUnitarioDoItem");
      item.ValorTotal = Decimal(g, "ValorTotalDoItem");
    }

    auto& v = n.Servico.Valores;
    if (const TFiscalXmlNode valores = raiz.FindAnyNs("Valores")) {
      LerDecimais(valores, {{"ValorTotalDosServicos", &v.ValorServicos}, {"ValorDeducoes", &v.ValorDeducoes},
                            {"DescontoIncondicionado", &v.DescontoIncondicionado},
                            {"DescontoCondicionado", &v.DescontoCondicionado}, {"BaseDeCalculoDoISS", &v.BaseCalculo},
                            {"Aliquota", &v.Aliquota}, {"ValorIss", &v.ValorIss}});
    }
    if (const TFiscalXmlNode info = raiz.FindAnyNs("Informacoes")) {
      v.IssRetido = FpAOwner->StrToSituacaoTributaria(ok, Texto(info, "IssRetido"));
      n.Servico.ResponsavelRetencao = FpAOwner->StrToResponsavelRetencao(ok, Texto(info, "ResponsavelRetencao"));
      LerTextos(info, {{"ItemListaServico", &n.Servico.ItemListaServico}, {"ClassificacaoCNAE", &n.Servico.CodigoCnae},
                       {"CodigoTributacaoMunicipio", &n.Servico.CodigoTributacaoMunicipio}});
    }
    if (const TFiscalXmlNode r = raiz.FindAnyNs("ValoresRetencoes")) {
      LerDecimais(r, {{"AliquotaPIS", &v.AliquotaPis}, {"ValorPIS", &v.ValorPis}, {"AliquotaCOFINS", &v.AliquotaCofins},
                      {"ValorCOFINS", &v.ValorCofins}, {"AliquotaCSLL", &v.AliquotaCsll}, {"ValorCSLL", &v.ValorCsll},
                      {"AliquotaINSS", &v.AliquotaInss}, {"ValorINSS", &v.ValorInss}, {"AliquotaIR", &v.AliquotaIr},
                      {"ValorIR", &v.ValorIr}});
      v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    }
    n.OutrasInformacoes = RestaurarQuebras(Texto(raiz, "Observacoes"));

    auto& t = n.Tomador;
    if (const TFiscalXmlNode tomador = raiz.FindAnyNs("Tomador")) {
      LerPessoa(tomador, t, {.CpfCnpj = "CpfCnpj", .InscricaoMunicipal = "InscricaoMunicipal",
                             .InscricaoEstadual = "InscricaoEstadual", .RazaoSocial = "RazaoSocial"});
    }
    if (const TFiscalXmlNode e = raiz.FindAnyNs("Endereco")) {
      t.Endereco.TipoLogradouro = Texto(e, "TipoLogradouro");
      LerEndereco(e, t.Endereco, {.Endereco = "Logradouro", .Numero = "Numero", .Complemento = "Complemento",
                                  .Bairro = "Bairro", .CodigoMunicipio = "CodigoMunicipio", .UF = "Uf"});
      t.Endereco.CodigoPais = static_cast<int>(ObterFilho(e, "CodigoPais", tcInt).AsInteger());
      t.Endereco.CEP = Texto(e, "Cep");
      CompletarMunicipio(t.Endereco);
      t.Contato.Telefone = Texto(e, "TelefoneContatoTomador");
      t.Contato.Email = Texto(e, "EmailTomador");
    }
    // "2" a person, "1" a company (abroad by its country, else in or out of the platform's
    // municipality by its address), nothing an unidentified person.
    const std::string tipo = Texto(raiz.FindAnyNs("Tomador"), "Tipo");
    auto& id = t.IdentificacaoTomador;
    if (tipo == "2")
      id.Tipo = tpPF;
    else if (tipo == "1")
      id.Tipo = t.Endereco.CodigoPais != 0 && t.Endereco.CodigoPais != 1058 ? tpPJforaPais
                : t.Endereco.CodigoMunicipio == FpAOwner->ConfigGeral().CodIBGE ? tpPJdoMunicipio
                                                                                 : tpPJforaMunicipio;
    else
      id.Tipo = tpPFNaoIdentificada;
  }
};

// ------------------------------------------------------------------------------ profile

void CodigosCTA(TTabelasCodigos& c) {
  // Reading takes the last value of a code: "2" reads as ttTribforaMunImune, "3" as ttTribforaMunSuspensa.
  c.TipoTributacaoRPS.Linhas = {{ttTribnoMun, "0"},         {ttTribforaMun, "1"},         {ttTribnoMunIsento, "2"},
                                {ttTribforaMunIsento, "2"}, {ttTribnoMunImune, "2"},      {ttTribforaMunImune, "2"},
                                {ttTribnoMunSuspensa, "3"}, {ttTribforaMunSuspensa, "3"}, {ttSimplesNacional, "4"},
                                {ttRetidonoMun, "5"},       {ttExpServicos, ""}};
  c.TipoTributacaoRPS.ValorPadrao = ttTribnoMun;
}

TPerfilProprio PerfilCTA200() {
  TPerfilProprio p;
  // The emission reply confirms the RPS received by its state: no number, no protocol.
  p.EmissaoPelaSituacao = true;
  p.ElementoRps = "Rps";
  p.UseCertificateHTTP = false;
  p.ModoEnvio = meLoteAssincrono;
  p.DetalharServico = true;
  p.ConsultaNFSe = false;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerChaveAcesso};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, true}, {&S::CancelarNfse, true}};
  p.VersaoDados = "2.00";
  p.VersaoAtrib = "2.00";
  p.AtribVerLote = "versao";
  p.NameSpaceDocumento = "";
  p.PrefixoIdLote = "";  // the batch's Id is the batch number itself
  p.Validar = false;     // the platform publishes no schema
  p.Codigos = &CodigosCTA;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_CTA200>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_CTA200>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    provedor.ConfigGeral().Autenticacao.RequerCertificado = false;
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Multi2;  // the file part "<prefix>-env-lot.xml" / "-ped-can.xml", Cp1252
  L.Corpo = TFormaCorpo::DadosPuros;
  L.PrefixoNameSpace.clear();
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.BaseAcao = TBaseAcao::Nenhuma;
  // A plain-text answer (no markup) becomes the one message of the platform's list ("a" / "mensagem");
  // else entities decoded once ("&amp;" kept, so a value holding "&" still parses), the declaration,
  // blanks beside tags and line breaks removed.
  L.Limpeza = {"MBGXWL", {}, {},
               "<a><mensagem><codigo></codigo><Mensagem>{MENSAGEM}</Mensagem><Correcao></Correcao></mensagem></a>"};
  L.Operacoes = {{tmRecepcionar, "", "", {"Informacoes"}}, {tmCancelarNFSe, "", "", {"GerarNfseResposta"}}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(CTA200, TFiscalNFSeProviderProprio, PerfilCTA200)

namespace nfse {
namespace {

using mensagens::LerResposta;

class TProvedorCTA200 : public TFiscalNFSeProviderCTA200 {
 public:
  using TFiscalNFSeProviderCTA200::TFiscalNFSeProviderCTA200;

 protected:
  // The request's date and time (one reading of the clock), its security key and the environment.
  struct TPedido {
    std::string DataHora, Producao;
  };
  TPedido Pedido() const {
    return {FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", Now()), AmbienteCodigo() == 2 ? "1" : "2"};
  }
  // CNPJ, access key and date-time in the single-byte code page.
  std::string EntradaChave(const std::string& dataHora) const {
    const auto& emitente = Configuracoes().Geral().Emitente;
    return pk::codepage::utf8ToCp1252(emitente.CNPJ + emitente.WSChaveAcesso + dataHora);
  }
  // Emission: the SHA-256 digest in lower-case hexadecimal, those 64 characters in Base64 (88).
  std::string ChaveEmissao(const std::string& dataHora) const {
    return EncodeBase64(CalcHash(EntradaChave(dataHora), TSSLDgst::dgstSHA256, TSSLHashOutput::outHexa));
  }
  // Cancellation: the SHA-1 digest's bytes in Base64 (28).
  std::string ChaveCancelamento(const std::string& dataHora) const {
    return EncodeBase64(CalcHash(EntradaChave(dataHora), TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary));
  }

  // An invoice with more items than the document's five groups is refused before anything is
  // written or sent: the platform would receive it without the items beyond the fifth.
  void MontarEmissao(TNFSeEmiteResponse& R) override {
    int posicao = 0;
    for (auto& nota : FiscalNFSe().NotasFiscais()) {
      ++posicao;
      const int itens = nota.NFSe().Servico.ItemServico.Count();
      if (itens > kMaxItens)
        AdicionarErro(R, Cod800,
                      std::string(Desc800) + "o RPS " + nota.NFSe().IdentificacaoRps.Numero + " (" +
                          std::to_string(posicao) + "º da lista) tem " + std::to_string(itens) +
                          " itens de serviço; a plataforma aceita no máximo " + std::to_string(kMaxItens) +
                          " por RPS.");
    }
    if (R.Erros.Count() > 0) return;
    TFiscalNFSeProviderCTA200::MontarEmissao(R);
  }

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    const TPedido pedido = Pedido();
    const auto& emitente = Configuracoes().Geral().Emitente;
    const TNFSe& primeira = FiscalNFSe().NotasFiscais()[0].NFSe();
    R.ArquivoEnvio =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RpsNfse versao=\"" + XmlEscape(FConfigWebServices.VersaoAtrib) +
        "\"" + params.IdAttr + ">" + ElementoEscapado("ChaveSeguranca", ChaveEmissao(pedido.DataHora)) +
        ElementoEscapado("Producao", pedido.Producao) + "<Prestador>" +
        ElementoEscapado("DataEmissao", pedido.DataHora) + ElementoEscapado("Cnpj", emitente.CNPJ) +
        ElementoEscapado("InscricaoEstadual", primeira.Prestador.IdentificacaoPrestador.InscricaoEstadual) +
        ElementoEscapado("InscricaoMunicipal", emitente.InscMun) +
        ElementoEscapado("OptanteSimplesNacional", SimNaoToStr(primeira.OptanteSimplesNacional)) +
        ElementoEscapado("IncentivoFiscal", SimNaoToStr(primeira.IncentivadorCultural)) + "</Prestador><ListaRps>" +
        params.Xml + "</ListaRps></RpsNfse>";
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (c.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    const TPedido pedido = Pedido();
    R.ArquivoEnvio = "<CancelaNfse " + FConfigWebServices.AtribVerLote + "=\"" +
                     XmlEscape(FConfigWebServices.VersaoDados) + "\" Id=\"" + XmlEscape(c.NumeroNFSe) + "\">" +
                     ElementoEscapado("ChaveSeguranca", ChaveCancelamento(pedido.DataHora)) +
                     ElementoEscapado("Producao", pedido.Producao) + "<Prestador>" +
                     ElementoEscapado("DataEmissao", pedido.DataHora) +
                     ElementoEscapado("Cnpj", Configuracoes().Geral().Emitente.CNPJ) +
                     "</Prestador><Nfse><IdentificacaoNfse>" + ElementoEscapado("Numero", c.NumeroNFSe) +
                     ElementoEscapado("Justificativa", c.MotCancelamento) + "</IdentificacaoNfse></Nfse></CancelaNfse>";
  }

  // Only the batch and the cancellation are offered: the substitution is refused as such, not as a
  // missing cancellation request (the platform's own root holds no CancelarNfseEnvio to embed).
  void MontarSubstituicao(TNFSeSubstituiNFSeResponse&) override { NaoImplementado(); }

  // The messages of a reply: the list element "a" (else "Rps", else the node itself), its "mensagem"
  // children (else its "ListadeErros"), each non-empty text an error without code.
  // The messages of the reply's "a", else of every RPS it lists (one received may stand beside one
  // refused), else of the node itself.
  static void LerMensagens(const TFiscalXmlNode& no, TNFSeWebserviceResponse& R) {
    std::vector<TFiscalXmlNode> listas;
    if (TFiscalXmlNode a = no.FindAnyNs("a")) listas.push_back(a);
    if (listas.empty()) listas = no.FindAllAnyNs("Rps");
    if (listas.empty()) listas.push_back(no);
    for (const auto& lista : listas) {
      auto itens = lista.FindAllAnyNs("mensagem");
      if (itens.empty()) itens = lista.FindAllAnyNs("ListadeErros");
      for (const auto& item : itens) {
        const std::string texto = pk::trimBlanks(item.Content());
        if (!texto.empty()) AdicionarEvento(R, true, "", texto, "");
      }
    }
  }

  static std::string Texto(const TFiscalXmlNode& no, const char* nome) { return TNFSeRClass::Texto(no, nome); }

  // A success holds no message and the RPS the platform received.
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    bool comRps = false;
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerMensagens(raiz, R);
      const TFiscalXmlNode rps = raiz.FindAnyNs("Rps");
      if (!rps) return;
      R.NumeroRps = Texto(rps, "NumeroRPS");
      R.DescSituacao = Texto(rps, "EstadoDoRPS");
      comRps = !R.NumeroRps.empty() || !R.DescSituacao.empty();
      auto& resumo = R.Resumos.New();
      resumo.NumeroRps = R.NumeroRps;
      resumo.DescSituacao = R.DescSituacao;
    });
    if (R.Erros.Count() == 0 && !comRps) AdicionarErro(R, Cod208, Desc208);
    R.Sucesso = R.Erros.Count() == 0;
  }

  // The NFS-e fields of a reply element (an "nfse" item's "nf", or the reply's root).
  static void LerNota(const TFiscalXmlNode& nf, TNFSeWebserviceResponse& R) {
    R.NumeroNota = Texto(nf, "numero_nfse");
    R.SerieNota = Texto(nf, "serie_nfse");
    R.Data = TNFSeRClass::DataComHora(Texto(nf, "data_nfse"), Texto(nf, "hora_nfse"));
    std::string link = Texto(nf, "link_nfse");
    ReplaceAll(link, "&amp;", "&");
    R.Link = link;
    R.Protocolo = Texto(nf, "cod_verificador_autenticidade");
    R.Situacao = Texto(nf, "situacao_codigo_nfse");
    R.DescSituacao = Texto(nf, "situacao_descricao_nfse");
    // The platform gives no verification code: the summary holds none (not one the caller left in R).
    ResumoDaResposta(R).CodigoVerificacao.clear();
  }

  // A list of "nfse" items: each read and attached to the invoice it names (by its RPS, else by its
  // NFS-e number) when the list holds it; an item naming no invoice of the list touches none.
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const bool lista = R.ArquivoRetorno.find("<nfse>") != std::string::npos;
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerMensagens(raiz, R);
      // Each note the reply names (the common rule checks the one asked for is among them).
      auto nomear = [&](const TFiscalXmlNode& nf) {
        if (nf && nf.FindAnyNs("numero_nfse")) R.RetCancelamento->NotasCanceladas.New().NumeroNota = Texto(nf, "numero_nfse");
      };
      if (!lista) {
        LerNota(raiz, R);
        nomear(raiz);
        // Without a message, a reply that names no NFS-e and no situation confirms nothing.
        if (R.Erros.Count() == 0 && R.NumeroNota.empty() && R.Situacao.empty() && R.DescSituacao.empty())
          AdicionarErro(R, Cod209, Desc209);
        return;
      }
      const auto itens = raiz.FindAllAnyNs("nfse");
      if (itens.empty()) {
        if (R.Erros.Count() == 0) AdicionarErro(R, Cod203, Desc203);
        return;
      }
      for (const auto& item : itens) {
        const TFiscalXmlNode rps = item.FindAnyNs("rps");
        const std::string numeroRps = rps ? Texto(rps, "nro_recibo_provisorio") : std::string();
        LerNota(item.FindAnyNs("nf"), R);
        nomear(item.FindAnyNs("nf"));
        auto& notas = FiscalNFSe().NotasFiscais();
        TNotaFiscal* nota = !numeroRps.empty() ? notas.FindByRps(numeroRps) : notas.FindByNFSe(R.NumeroNota);
        if (!nota) continue;
        AnexarXmlNfse(nota, item.OuterXml());
        GravarXmlNfse(*nota);
      }
    });
    R.Sucesso = R.Erros.Count() == 0;
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(CTA200, nfse::TProvedorCTA200)
