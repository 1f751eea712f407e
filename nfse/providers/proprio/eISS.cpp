// eISS: a REST service that takes JSON. The issuer asks for a bearer token with its access key; the
// batch of invoices ("Notas", one "NotaFiscal" document per RPS) goes Base64-encoded with that token
// in the Authorization header. Two services: the token request and the batch emission. No
// certificate, no signature, no schema.
#include <algorithm>
#include <cmath>

#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/json.h"
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/proprio.h"
#include "nfse/kit/itens.h"
#include "nfse/conversao.h"
#include "nfse/escritor_leitor.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"
#include "pk/codepage.h"

namespace nfse {

namespace {

using namespace fiscal;

constexpr const char* kCaminhoToken = "/Api/Integracao/Token";
constexpr const char* kCaminhoLote = "/Api/Importacao/NotaFiscal/Prestador";

// ------------------------------------------------------------------------------ writer

// One "NotaFiscal" document per RPS, every member always written. Texts go without accents and with
// any character outside printable ASCII (line breaks and backspace kept) made a blank; the JSON
// library escapes what remains, so no value can change the document's shape.
class TNFSeW_eISS : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;

  bool GerarXml() override {
    ConfigurarEscrita();
    ListaDeAlertas().clear();
    LinhasTxt().clear();
    TNFSe& n = *NFSe;
    n.InfID.ID = OnlyNumber(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;
    const auto& s = n.Servico;
    const auto& v = s.Valores;
    const auto& t = n.Tomador;
    const TDateParts data = DecodeDateTime(n.DataEmissao);

    TFiscalJSONObject nota;
    nota.AddPair("MesPrestacao", data.month)
        .AddPair("AnoPrestacao", data.year)
        .AddPair("CodigoServico", T(s.ItemListaServico))
        .AddPair("CodigoIbgeMunicipioPrestacao", InteiroJson(n.Prestador.Endereco.CodigoMunicipio))
        .AddPair("Vencimento", n.DataEmissao > 0 ? FormatDateTime("dd/mm/yyyy", n.DataEmissao) : std::string())
        .AddPairBool("ForaDoMunicipio", n.Prestador.Endereco.CodigoMunicipio != t.Endereco.CodigoMunicipio)
        .AddPair("Valor", v.ValorServicos)
        .AddPair("ValorDeducao", v.ValorDeducoes)
        .AddPair("ValorDescontoCondicional", v.DescontoCondicionado)
        .AddPair("ValorDescontoIncondicional", v.DescontoIncondicionado)
        .AddPair("ValorPis", v.ValorPis)
        .AddPair("ValorCofins", v.ValorCofins)
        .AddPair("ValorIrrf", v.ValorIr)
        .AddPair("ValorInss", v.ValorInss)
        .AddPair("ValorCsll", v.ValorCsll)
        .AddPair("ValorOutrasRetencoes", v.OutrasRetencoes)
        .AddPair("Aliquota", v.Aliquota)
        .AddPair("Tributacao", T(FpAOwner->TributacaoToStr(s.Tributacao)))
        .AddPair("PercentualIbpt", 0)
        .AddPair("Observacoes", T(n.OutrasInformacoes))
        .AddPair("PaisPrestacao", s.CodigoPais)
        .AddPair("CodigoArt", T(n.ConstrucaoCivil.Art))
        .AddPair("MatriculaCei", T(n.ConstrucaoCivil.nCei))
        .AddPair("Correlacao", T(n.IdentificacaoRps.Numero));

    const auto& id = t.IdentificacaoTomador;
    TFiscalJSONObject documento;
    documento.AddPair("Tipo", id.Tipo == tpPF ? "1" : id.Tipo == tpPJforaPais ? "3" : "2")
        .AddPair("Valor", T(id.CpfCnpj));
    const auto& e = t.Endereco;
    TFiscalJSONObject endereco;
    endereco.AddPair("Logradouro", T(e.Endereco))
        .AddPair("Numero", T(e.Numero))
        .AddPair("Complemento", T(e.Complemento))
        .AddPair("Bairro", T(e.Bairro))
        .AddPair("Cep", InteiroJson(e.CEP))
        .AddPair("Cidade", T(e.xMunicipio))
        .AddPair("Estado", T(e.UF))
        .AddPair("Pais", T(e.xPais));
    TFiscalJSONObject tomador;
    tomador.AddPair("Ccm", T(id.InscricaoMunicipal))
        .AddPair("Documento", documento)
        .AddPair("Nome", T(t.RazaoSocial))
        .AddPair("RgIe", T(id.InscricaoEstadual))
        .AddPair("Telefone", T(t.Contato.Telefone))
        .AddPair("Email", T(t.Contato.Email))
        .AddPair("Endereco", endereco);
    nota.AddPair("Tomador", tomador).AddPair("TomadorPais", T(e.xPais));

    TFiscalJSONArray itens;
    for (const auto& item : ItensOuServicoDaNota(n))
      itens.AddElement(TFiscalJSONObject()
                           .AddPair("Quantidade", item.Quantidade)
                           .AddPair("ValorUnitario", item.ValorUnitario)
                           .AddPair("Descricao", T(item.Descricao)));
    nota.AddPair("Itens", itens);

    // Bytes that are no UTF-8 stop the writer, naming their member: nothing the issuer typed is
    // changed on its way out.
    LinhasTxt().push_back(TFiscalJSONObject().AddPair("NotaFiscal", nota).ToJSON());
    return true;
  }

 private:
  static std::string T(const std::string& s) { return RemoveAccents(s); }
};

// ------------------------------------------------------------------------------ reader

// The platform's NFS-e ("DadosNfse") and RPS ("DadosNota") documents, and our own "NotaFiscal"
// document (a saved RPS file loads back with its data). Ours is known by its single outer member.
class TNFSeR_eISS : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  bool LerXml() override {
    if (pk::trimBlanks(Arquivo).empty()) throw EFiscalDFeException("Arquivo Json não carregado.");
    Arquivo = RemoveAccents(Arquivo);
    {
      const TFiscalJSONObject documento = TFiscalJSONObject::Parse(Arquivo);
      if (!documento.Exists("DadosNfse") && !documento.Exists("DadosNota") && documento.Exists("NotaFiscal")) {
        tpXML = txmlRPS;
        NFSe->Clear();
        LerNotaFiscal(documento.AsJSONObject("NotaFiscal"));
        return true;
      }
    }
    if (Arquivo.find("DadosNfse") != std::string::npos) {
      tpXML = txmlNFSe;
      return LerJsonNfse(Arquivo);
    }
    tpXML = txmlRPS;
    return LerJsonRps(Arquivo);
  }

  bool LerJsonNfse(const std::string& texto) { return Ler(texto, true); }
  bool LerJsonRps(const std::string& texto) { return Ler(texto, false); }

 private:
  bool Ler(const std::string& texto, bool nfse) {
    const TFiscalJSONObject documento = TFiscalJSONObject::Parse(texto);
    const char* nome = documento.Exists("DadosNfse") ? "DadosNfse" : documento.Exists("DadosNota") ? "DadosNota" : nullptr;
    if (!nome) return false;
    const TFiscalJSONObject d = documento.AsJSONObject(nome);
    TNFSe& n = *NFSe;
    n.Servico.CodigoMunicipio = d.AsString("MunicipioPrestacao");
    if (nfse) {
      n.Numero = d.AsString("NumeroNfse");
      n.CodigoVerificacao = d.AsString("CodigoValidacao");
      n.Link = RestaurarEntidades(d.AsString("LinkNfse"));
      n.SeriePrestacao = d.AsJSONObject("Rps").AsString("Serie");
      n.DataEmissao = d.AsISODateTime("DataEmissao");
      n.Competencia = d.AsISODate("Competencia");
      if (d.Exists("Cancelamento")) {
        n.Situacao = static_cast<std::int32_t>(InteiroJson(d.AsString("SituacaoNfse")));
        if (n.Situacao == -8) n.SituacaoNfse = snNormal;
        if (n.Situacao == -2) {
          n.SituacaoNfse = snCancelado;
          n.MotivoCancelamento = d.AsJSONObject("Cancelamento").AsString("Motivo");
        }
      }
    } else {
      bool ok = false;
      n.NaturezaOperacao = StrToNaturezaOperacao(ok, d.AsString("NaturezaOperacao"));
      const TFiscalJSONObject atividade = d.AsJSONObject("Atividade");
      n.Servico.CodigoTributacaoMunicipio = atividade.AsString("Codigo");
      n.Servico.CodigoCnae = atividade.AsString("CodigoCnae");
      n.Servico.ItemListaServico = atividade.AsString("CodigoLc116");
    }
    n.OutrasInformacoes = RestaurarQuebras(d.AsString("Observacoes"));

    if (d.Exists("Valores")) {
      const TFiscalJSONObject val = d.AsJSONObject("Valores");
      auto& v = n.Servico.Valores;
      v.IssRetido = d.AsString("IssRetido") == "N" ? stNormal : stRetencao;
      v.ValorServicos = val.AsFloat("ValorServicos");
      v.ValorDeducoes = val.AsFloat("ValorDeducoes");
      v.ValorPis = val.AsFloat("ValorPis");
      v.ValorCofins = val.AsFloat("ValorCofins");
      v.ValorInss = val.AsFloat("ValorInss");
      v.ValorIr = val.AsFloat("ValorIr");
      v.ValorCsll = val.AsFloat("ValorCsll");
      v.OutrasRetencoes = val.AsFloat("OutrasRetencoes");
      v.DescontoIncondicionado = val.AsFloat("DescontoIncondicionado");
      v.DescontoCondicionado = val.AsFloat("DescontoCondicionado");
      v.BaseCalculo = val.AsFloat("BaseCalculo");
      v.Aliquota = val.AsFloat("Aliquota");
      v.ValorIss = val.AsFloat("ValorIss");
      v.ValorTotalTributos = val.AsFloat("ValorTotalTributos");
      n.ValorCredito = val.AsFloat("ValorCredito");
      v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
      v.ValorLiquidoNfse = v.ValorServicos - (v.RetencoesFederais + v.ValorDeducoes + v.DescontoCondicionado +
                                              v.DescontoIncondicionado + v.ValorIssRetido);
      v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
    }

    if (d.Exists("Prestador")) {
      const TFiscalJSONObject p = d.AsJSONObject("Prestador");
      auto& prestador = n.Prestador;
      prestador.IdentificacaoPrestador.InscricaoMunicipal = p.AsString("InscricaoMunicipal");
      if (nfse) {
        prestador.RazaoSocial = p.AsString("RazaoSocial");
        prestador.NomeFantasia = p.AsString("NomeFantasia");
        prestador.IdentificacaoPrestador.CpfCnpj =
            PreencherEsquerda(OnlyNumber(p.AsString("Cnpj")), 14, '0', TCorte::Inicio);
        LerEndereco(p, prestador.Endereco);
        LerContato(p, prestador.Contato);
      }
    }

    if (d.Exists("Tomador")) {
      const TFiscalJSONObject t = d.AsJSONObject("Tomador");
      auto& tomador = n.Tomador;
      tomador.RazaoSocial = t.AsString("RazaoSocial");
      tomador.NomeFantasia = t.AsString("NomeFantasia");
      // The address first: a company's kind depends on its municipality.
      LerEndereco(t, tomador.Endereco);
      LerContato(t, tomador.Contato);
      const std::string documentoTomador = OnlyNumber(t.AsString("NrDocumento"));
      const std::string tipo = t.AsString("TipoPessoa");
      auto& id = tomador.IdentificacaoTomador;
      if (tipo == "J" || tipo == "2") {
        id.CpfCnpj = PreencherEsquerda(documentoTomador, 14, '0', TCorte::Inicio);
        id.Tipo = tomador.Endereco.CodigoMunicipio == n.Prestador.Endereco.CodigoMunicipio ? tpPJdoMunicipio
                                                                                          : tpPJforaMunicipio;
      } else {
        id.CpfCnpj = PreencherEsquerda(documentoTomador, 11, '0', TCorte::Inicio);
        id.Tipo = tpPF;
      }
    }

    if (d.Exists("Rps")) {
      const TFiscalJSONObject r = d.AsJSONObject("Rps");
      n.DataEmissaoRps = r.AsISODate("DataEmissao");
      n.IdentificacaoRps.Numero = r.AsString("Numero");
      n.IdentificacaoRps.Serie = r.AsString("Serie");
    }

    const TFiscalJSONArray servicos = d.AsJSONArray("Servicos");
    for (int i = 0; i < servicos.Count(); ++i) {
      const TFiscalJSONObject s = servicos.ItemAsJSONObject(i);
      auto& item = n.Servico.ItemServico.New();
      item.Unidade = s.AsString("Unidade");
      item.Descricao = RestaurarQuebras(s.AsString("Descricao"));
      item.Quantidade = s.AsFloat("Quantidade");
      item.ValorUnitario = std::round(s.AsFloat("ValorUnitario") * 10000.0) / 10000.0;
      item.ValorTotal = item.ValorUnitario * item.Quantidade;
    }
    return true;
  }

  // The document the writer above writes. It does not carry the RPS's series, kind and dates other
  // than the emission day, the provider but for its municipality, the taker's municipality code (only
  // whether it differs from the provider's), the items' totals (worked out again) nor the values
  // beyond those listed; texts come back without accents, as they were sent.
  void LerNotaFiscal(const TFiscalJSONObject& d) {
    TNFSe& n = *NFSe;
    bool ok = false;
    n.DataEmissao = d.AsDateTimeBr("Vencimento");
    n.Servico.ItemListaServico = d.AsString("CodigoServico");
    const long long municipio = d.AsInteger("CodigoIbgeMunicipioPrestacao");
    n.Prestador.Endereco.CodigoMunicipio = municipio != 0 ? std::to_string(municipio) : std::string();
    const bool fora = d.AsBoolean("ForaDoMunicipio");
    auto& v = n.Servico.Valores;
    v.ValorServicos = d.AsFloat("Valor");
    v.ValorDeducoes = d.AsFloat("ValorDeducao");
    v.DescontoCondicionado = d.AsFloat("ValorDescontoCondicional");
    v.DescontoIncondicionado = d.AsFloat("ValorDescontoIncondicional");
    v.ValorPis = d.AsFloat("ValorPis");
    v.ValorCofins = d.AsFloat("ValorCofins");
    v.ValorIr = d.AsFloat("ValorIrrf");
    v.ValorInss = d.AsFloat("ValorInss");
    v.ValorCsll = d.AsFloat("ValorCsll");
    v.OutrasRetencoes = d.AsFloat("ValorOutrasRetencoes");
    v.Aliquota = d.AsFloat("Aliquota");
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    n.Servico.Tributacao = FpAOwner->StrToTributacao(ok, d.AsString("Tributacao"));
    n.OutrasInformacoes = d.AsString("Observacoes");
    n.Servico.CodigoPais = static_cast<int>(d.AsInteger("PaisPrestacao"));
    n.ConstrucaoCivil.Art = d.AsString("CodigoArt");
    n.ConstrucaoCivil.nCei = d.AsString("MatriculaCei");
    n.IdentificacaoRps.Numero = d.AsString("Correlacao");

    auto& t = n.Tomador;
    const TFiscalJSONObject tomador = d.AsJSONObject("Tomador");
    auto& id = t.IdentificacaoTomador;
    id.InscricaoMunicipal = tomador.AsString("Ccm");
    const TFiscalJSONObject documento = tomador.AsJSONObject("Documento");
    id.CpfCnpj = documento.AsString("Valor");
    t.RazaoSocial = tomador.AsString("Nome");
    id.InscricaoEstadual = tomador.AsString("RgIe");
    t.Contato.Telefone = tomador.AsString("Telefone");
    t.Contato.Email = tomador.AsString("Email");
    const TFiscalJSONObject e = tomador.AsJSONObject("Endereco");
    t.Endereco.Endereco = e.AsString("Logradouro");
    t.Endereco.Numero = e.AsString("Numero");
    t.Endereco.Complemento = e.AsString("Complemento");
    t.Endereco.Bairro = e.AsString("Bairro");
    const long long cep = e.AsInteger("Cep");  // a number: the leading zeros come back
    t.Endereco.CEP = cep > 0 ? PreencherEsquerda(std::to_string(cep), 8, '0', TCorte::Inicio) : std::string();
    t.Endereco.xMunicipio = e.AsString("Cidade");
    t.Endereco.UF = e.AsString("Estado");
    t.Endereco.xPais = e.AsString("Pais");
    if (t.Endereco.xPais.empty()) t.Endereco.xPais = d.AsString("TomadorPais");
    // In the provider's municipality the taker's code is the provider's.
    if (!fora) t.Endereco.CodigoMunicipio = n.Prestador.Endereco.CodigoMunicipio;
    // "1" a person, "3" a company abroad, "2" any other: a company, in or out of the municipality.
    const std::string tipo = documento.AsString("Tipo");
    id.Tipo = tipo == "1" ? tpPF : tipo == "3" ? tpPJforaPais : fora ? tpPJforaMunicipio : tpPJdoMunicipio;

    const TFiscalJSONArray itens = d.AsJSONArray("Itens");
    for (int i = 0; i < itens.Count(); ++i) {
      const TFiscalJSONObject o = itens.ItemAsJSONObject(i);
      auto& item = n.Servico.ItemServico.New();
      item.Quantidade = o.AsFloat("Quantidade");
      item.ValorUnitario = o.AsFloat("ValorUnitario");
      item.Descricao = o.AsString("Descricao");
      item.ValorTotal = Dinheiro(item.ValorUnitario * item.Quantidade);
    }
  }

  // An address object "Endereco" of the element: a municipality code shorter than 7 characters is
  // rebuilt as its two first characters and the rest as a five-digit number; the municipality's
  // name, and the state when missing, from the municipality table.
  void LerEndereco(const TFiscalJSONObject& dono, TEndereco& e) const {
    if (!dono.Exists("Endereco")) return;
    const TFiscalJSONObject o = dono.AsJSONObject("Endereco");
    e.Endereco = o.AsString("Logradouro");
    e.Numero = o.AsString("Numero");
    e.Complemento = o.AsString("Complemento");
    e.Bairro = o.AsString("Bairro");
    std::string codigo = o.AsString("Municipio");
    if (!codigo.empty() && codigo.size() < 7) {
      const std::string resto = codigo.size() > 2 ? codigo.substr(2, 5) : std::string();
      codigo = codigo.substr(0, 2) + PreencherEsquerda(std::to_string(InteiroJson(resto)), 5, '0', TCorte::Inicio);
    }
    e.CodigoMunicipio = codigo;
    std::string uf, nome;
    ObterMunicipioUF(CodigoInteiro(codigo), uf, nome);
    e.xMunicipio = nome;
    if (e.UF.empty()) e.UF = uf;
    e.CEP = o.AsString("Cep");
  }
  template <class Contato>
  static void LerContato(const TFiscalJSONObject& dono, Contato& c) {
    if (!dono.Exists("Contato")) return;
    const TFiscalJSONObject o = dono.AsJSONObject("Contato");
    c.Telefone = o.AsString("Telefone");
    c.Email = o.AsString("Email");
  }
};

// ------------------------------------------------------------------------------ web service

// Every request but the token's carries the kept token as a bearer token, and asks to keep the
// connection; the token request carries none of these.
class TWebserviceeISS : public TWebserviceDeclarado<TFiscalNFSeWebserviceRest> {
 public:
  using TWebserviceDeclarado::TWebserviceDeclarado;

 protected:
  std::optional<std::string> Autorizacao() override {
    if (Metodo() == tmGerarToken) return TWebserviceDeclarado::Autorizacao();
    return "Bearer " + FContexto.Token;
  }
  void IncluirCabecalhosHttp(fiscal::TFiscalHttpClient& http) override {
    TWebserviceDeclarado::IncluirCabecalhosHttp(http);
    if (Metodo() == tmGerarToken) return;
    http.AddHeader("Connection", "keep-alive");
    http.AddHeader("Accept", "*/*");
  }

  // The token reply is the token itself (bare or as a JSON string): masked in the saved reply files
  // like the token the other requests carry.
  void GravarRetornoSoap(const std::string& ARetorno) override {
    MascararToken(ARetorno);
    TWebserviceDeclarado::GravarRetornoSoap(ARetorno);
  }
  void GravarRetorno(const std::string& ARetorno) override {
    MascararToken(ARetorno);
    TWebserviceDeclarado::GravarRetorno(ARetorno);
  }

 private:
  void MascararToken(const std::string& resposta) {
    if (Metodo() != tmGerarToken) return;
    std::string t = pk::trimBlanks(resposta);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    if (!t.empty() && t.front() != '{') AcrescentarSegredos({t});
  }
};

// ------------------------------------------------------------------------------ profile

TPerfilProprio PerfileISS() {
  TPerfilProprio p;
  // The batch reply confirms by its verdict and count (its reader): no number, no protocol.
  p.EmissaoPelaSituacao = true;
  p.UseCertificateHTTP = false;
  p.ModoEnvio = meLoteAssincrono;
  p.ConsultaNFSe = false;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerChaveAcesso};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, true}, {&S::GerarToken, true}};
  p.NameSpaceDocumento = "";
  p.Validar = false;  // JSON documents: no schema
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_eISS>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_eISS>;
  p.Cliente = &TPerfilProprio::CriarCliente<TWebserviceeISS>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    auto& g = provedor.ConfigGeral();
    g.Autenticacao.RequerCertificado = false;
    g.FormatoArqEnvio = g.FormatoArqRetorno = g.FormatoArqEnvioSoap = g.FormatoArqRetornoSoap = tfaJson;
    g.FormatoArqRecibo = g.FormatoArqNota = tfaJson;
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Rest;
  L.Corpo = TFormaCorpo::DadosPuros;
  L.PrefixoNameSpace.clear();
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.BaseAcao = TBaseAcao::Nenhuma;
  // The declaration and line breaks removed, and the platform's stray quote before the last brace
  // ("}"} for "}}) mended.
  L.Limpeza = {"BXLR", {{"\"}\"}", "\"}}"}}};
  TOperacaoWs token{tmGerarToken, "", "", {}};
  token.Rota = {"POST", kCaminhoToken, "", "application/json"};
  TOperacaoWs lote{tmRecepcionar, "", "", {}};
  lote.Rota = {"POST", kCaminhoLote, "", "application/json"};
  L.Operacoes = {token, lote};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(eISS, TFiscalNFSeProviderProprio, PerfileISS)

namespace nfse {
namespace {

class TProvedoreISS : public TFiscalNFSeProvidereISS {
 public:
  using TFiscalNFSeProvidereISS::TFiscalNFSeProvidereISS;

 protected:
  // The documents are JSON: no XML declaration goes in front of them.
  std::string ConverterParaUTF8(const std::string& texto) override { return texto; }

  std::string AjustarTagRps(const std::string& rps) override { return rps + ","; }

  // {"Notas":[document, ...]} made by the JSON library from the RPS documents, in the single-byte
  // code page, Base64-encoded: the request body.
  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    std::string lista = params.Xml;
    if (!lista.empty() && lista.back() == ',') lista.pop_back();
    const TFiscalJSONObject lote = TFiscalJSONObject().AddPair("Notas", TFiscalJSONArray::Parse("[" + lista + "]"));
    const std::string texto = TrocarQuebraLinha(lote.ToJSON(TInvalidUTF8::Replace), "");
    R.ArquivoEnvio = EncodeBase64(pk::codepage::utf8ToCp1252(texto));
  }

  // The access key, the issuer's CNPJ and the municipality's code, built by the JSON library (a key
  // holding a quote or a backslash stays one value).
  void MontarToken(TNFSeGerarTokenResponse& R) override {
    const auto& geral = Configuracoes().Geral();
    R.ArquivoEnvio = TFiscalJSONObject()
                         .AddPair("AccessKey", geral.Emitente.WSChaveAcesso)
                         .AddPair("Documento", geral.Emitente.CNPJ)
                         .AddPair("CodigoCidade", std::to_string(geral.CodigoMunicipio()))
                         .ToJSON(TInvalidUTF8::Replace);
  }
  void ComporMsgToken(TNFSeGerarTokenResponse&, TNFSeParamsResponse&) override {}

  // A reply the platform may answer with: a JSON object (its "message" is an error), or, for the
  // token, the token itself (bare or as a JSON string). Anything else is an error: an HTML page or
  // an XML document is never taken for a token nor for an accepted batch.
  enum class TForma { Objeto, Texto, Ilegivel };
  TForma LerJson(TNFSeWebserviceResponse& R, const std::string& resposta, std::string* texto) {
    const std::string r = pk::trimBlanks(resposta);
    try {
      if (!r.empty() && r.front() == '{') {
        const TFiscalJSONObject o = TFiscalJSONObject::Parse(r);
        const std::string mensagem = pk::trimBlanks(o.AsString("message"));
        if (!mensagem.empty()) AdicionarEvento(R, true, Cod999, mensagem, "");
        return TForma::Objeto;
      }
      // The batch's reply is an object (nothing is read from it but "message"): an array, a bare
      // string or number is no verdict on the batch.
      if (!texto && IsJSON(r)) {
        AdicionarErro(R, Cod999, std::string(Desc999Retorno) + "a resposta não é um objeto JSON: " + r.substr(0, 200));
        return TForma::Ilegivel;
      }
      if (texto && !r.empty() && r.front() == '"') {
        *texto = ParseJSONString(r);
        return TForma::Texto;
      }
      const bool bruto = std::none_of(r.begin(), r.end(), [](unsigned char c) {
        return c <= ' ' || c == '<' || c == '>' || c == '{' || c == '[' || c == '"';
      });
      if (texto && bruto) {
        *texto = r;
        return TForma::Texto;
      }
    } catch (const std::exception& e) {
      AdicionarErro(R, Cod999, std::string(Desc999Retorno) + e.what());
      return TForma::Ilegivel;
    }
    AdicionarErro(R, Cod999, std::string(Desc999Retorno) + "a resposta não é um JSON: " + r.substr(0, 200));
    return TForma::Ilegivel;
  }

  // A success is a token the reply gives and no message; only then is it kept for the issuer.
  void LerRetornoToken(TNFSeGerarTokenResponse& R) override {
    R.Token.clear();
    if (R.ArquivoRetorno.empty()) {
      AdicionarErro(R, Cod201, Desc201);
    } else {
      std::string token;
      if (LerJson(R, R.ArquivoRetorno, &token) == TForma::Texto) R.Token = token;
      if (R.Erros.Count() == 0 && R.Token.empty()) AdicionarErro(R, Cod213, Desc213);
    }
    R.Sucesso = R.Erros.Count() == 0;
    GuardarToken(R, R.Token);
  }

  // The batch is received only when the reply says so: its success member true and its count of the
  // notes received above 0. An empty object, other members, no count or a count of 0 confirm nothing.
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    if (R.ArquivoRetorno.empty()) {
      AdicionarErro(R, Cod201, Desc201);
    } else if (LerJson(R, R.ArquivoRetorno, nullptr) == TForma::Objeto && R.Erros.Count() == 0 &&
               !LoteRecebido(R.ArquivoRetorno)) {
      AdicionarErro(R, Cod999, std::string(Desc999Retorno) +
                                   "o retorno não confirma o recebimento do lote (Sucesso verdadeiro e notas "
                                   "recebidas): " + pk::trimBlanks(R.ArquivoRetorno).substr(0, 200));
    }
    R.Sucesso = R.Erros.Count() == 0;
  }

  // The success member ("Sucesso" or "Success", whatever the case) true, and the count ("Quantidade")
  // above 0: a verdict without the count received is no confirmation of the batch.
  static bool LoteRecebido(const std::string& resposta) {
    const auto o = TFiscalJSONObject::TryParse(pk::trimBlanks(resposta));
    if (!o) return false;
    const std::string sucesso = o->NameNoCase({"Sucesso", "Success"});
    const std::string quantidade = o->NameNoCase({"Quantidade"});
    return !sucesso.empty() && o->IsBoolean(sucesso) && o->AsBoolean(sucesso) &&
           !quantidade.empty() && o->AsInteger(quantidade) > 0;
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(eISS, nfse::TProvedoreISS)
