// Bauhaus: one RPS per request as the platform's own JSON document ("DadosNota"), sent by POST over
// plain HTTP with the issuer's authorisation key in the Authorization header; the queries are GETs
// with the number in the query string, the cancellation a small JSON document. Every reply is JSON:
// the NFS-e under "DadosNfse", the platform's error under "Message". No certificate, no signature.
#include <cstdio>
#include <string>

#include "fiscal/datetime.h"
#include "fiscal/json.h"
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/esqueleto.h"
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

using fiscal::TFiscalJSONArray;
using fiscal::TFiscalJSONObject;

// The reply as UTF-8 text: JSON replies travel in UTF-8, but one in the single-byte code page still
// reads (with its accents) instead of failing; raw control characters, which no JSON text may hold,
// become blanks (line breaks and tabs stay: they only separate tokens).
std::string TextoJson(const std::string& texto) {
  std::string t = pk::codepage::isValidUtf8(texto) ? texto : pk::codepage::cp1252ToUtf8(texto);
  for (char& c : t)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r' && c != '\t') c = ' ';
  return t;
}

// ------------------------------------------------------------------------------ writer

class TNFSeW_Bauhaus : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    AbrirTexto();

    const TNFSe& n = *NFSe;
    const auto& s = n.Servico;
    const auto& v = s.Valores;
    const auto& t = n.Tomador;

    TFiscalJSONObject atividade;
    atividade.AddPair("Codigo", InteiroJson(s.CodigoTributacaoMunicipio)).AddPair("CodigoCnae", s.CodigoCnae);
    TFiscalJSONObject prestador;
    prestador.AddPair("InscricaoMunicipal", fiscal::OnlyNumber(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal));

    TFiscalJSONObject endereco;
    endereco.AddPair("Logradouro", t.Endereco.Endereco)
        .AddPair("Numero", t.Endereco.Numero)
        .AddPair("Complemento", t.Endereco.Complemento)
        .AddPair("Bairro", t.Endereco.Bairro)
        .AddPair("Municipio", InteiroJson(t.Endereco.CodigoMunicipio))
        .AddPair("Cep", InteiroJson(fiscal::OnlyNumber(t.Endereco.CEP)));
    TFiscalJSONObject contato;
    contato.AddPair("Telefone", t.Contato.Telefone).AddPair("Email", t.Contato.Email);
    const TTipoPessoa tipo = t.IdentificacaoTomador.Tipo;
    TFiscalJSONObject tomador;
    tomador.AddPair("TipoPessoa", tipo == tpPF ? "F" : tipo == tpPJforaPais ? "E" : "J")
        .AddPair("NrDocumento", t.IdentificacaoTomador.CpfCnpj)
        .AddPair("RazaoSocial", t.RazaoSocial)
        .AddPair("Endereco", endereco)
        .AddPair("Contato", contato);

    TFiscalJSONObject rps;
    rps.AddPair("Numero", InteiroJson(n.IdentificacaoRps.Numero))
        .AddPair("Serie", InteiroJson(n.IdentificacaoRps.Serie))
        .AddPair("Tipo", 1)
        .AddPair("DataEmissao", n.DataEmissaoRps > 0 ? fiscal::FormatDateTime("yyyy-mm-dd", n.DataEmissaoRps) : "");

    TFiscalJSONArray servicos;
    for (const auto& item : ItensOuServicoDaNota(n)) {
      TFiscalJSONObject o;
      o.AddPair("Unidade", item.Unidade)
          .AddPair("Quantidade", item.Quantidade)
          .AddPair("Descricao", item.Descricao)
          .AddPair("ValorUnitario", item.ValorUnitario);
      servicos.AddElement(o);
    }

    TFiscalJSONObject valores;
    valores.AddPair("ValorServicos", v.ValorServicos)
        .AddPair("ValorDeducoes", v.ValorDeducoes)
        .AddPair("ValorOutrasDeducoes", 0)
        .AddPair("ValorPis", v.ValorPis)
        .AddPair("ValorCofins", v.ValorCofins)
        .AddPair("ValorInss", v.ValorInss)
        .AddPair("ValorIr", v.ValorIr)
        .AddPair("ValorCsll", v.ValorCsll)
        .AddPair("OutrasRetencoes", v.OutrasRetencoes)
        .AddPair("DescontoIncondicionado", v.DescontoIncondicionado)
        .AddPair("DescontoCondicionado", v.DescontoCondicionado)
        .AddPair("BaseCalculo", v.BaseCalculo)
        .AddPair("Aliquota", v.Aliquota)
        .AddPair("ValorIss", v.ValorIss)
        .AddPair("ValorLiquidoNota", v.ValorLiquidoNfse)
        .AddPair("ValorTotalTributos", v.ValorTotalTributos)
        .AddPair("ValorCredito", n.ValorCredito)
        .AddPair("ValorTotalNota", v.ValorLiquidoNfse);

    TFiscalJSONObject dados;
    dados.AddPair("MunicipioPrestacao", InteiroJson(n.Prestador.Endereco.CodigoMunicipio))
        .AddPair("NaturezaOperacao", InteiroJson(NaturezaOperacaoToStr(n.NaturezaOperacao)))
        .AddPair("IssRetido", v.IssRetido == stRetencao ? "S" : "N")
        .AddPair("Observacoes", n.OutrasInformacoes)
        .AddPair("Atividade", atividade)
        .AddPair("Prestador", prestador)
        .AddPair("Tomador", tomador)
        .AddPair("Rps", rps)
        .AddPair("Servicos", servicos)
        .AddPair("Valores", valores);
    TFiscalJSONObject documento;
    documento.AddPair("DadosNota", dados);
    LinhasTxt().push_back(documento.ToJSON());
    return true;
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_Bauhaus : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The kind of document is its top member: "DadosNfse" the platform's NFS-e, else our RPS
  // ("DadosNota"); a text that merely mentions the other name is not taken for it.
  bool LerXml() override {
    FpQuebradeLinha = FpAOwner->ConfigGeral().QuebradeLinha;
    if (Arquivo.empty()) throw fiscal::EFiscalDFeException("Arquivo Json não carregado.");
    const TFiscalJSONObject json = TFiscalJSONObject::Parse(TextoJson(Arquivo));
    if (json.Exists("DadosNfse")) return LerJsonNfse(json);
    return LerJsonRps(json);
  }

  bool LerJsonNfse(const TFiscalJSONObject& json) {
    tpXML = txmlNFSe;
    if (!json.IsObject("DadosNfse")) return false;
    const TFiscalJSONObject d = json.AsJSONObject("DadosNfse");
    TNFSe& n = *NFSe;
    LerCampos(d, true);
    if (d.IsObject("Prestador")) {
      const TFiscalJSONObject p = d.AsJSONObject("Prestador");
      n.Prestador.RazaoSocial = p.AsString("RazaoSocial");
      n.Prestador.NomeFantasia = p.AsString("NomeFantasia");
      n.Prestador.IdentificacaoPrestador.CpfCnpj =
          PreencherEsquerda(fiscal::OnlyNumber(p.AsString("Cnpj")), 14, '0', TCorte::Nenhum);
      n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = p.AsString("InscricaoMunicipal");
      LerEndereco(p, n.Prestador.Endereco);
      LerContato(p, n.Prestador.Contato);
    }
    LerTomador(d);
    LerRps(d);
    LerServicos(d);
    return true;
  }

  bool LerJsonRps(const TFiscalJSONObject& json) {
    tpXML = txmlRPS;
    if (!json.IsObject("DadosNota")) return false;
    const TFiscalJSONObject d = json.AsJSONObject("DadosNota");
    LerCampos(d, false);
    if (d.IsObject("Prestador"))
      NFSe->Prestador.IdentificacaoPrestador.InscricaoMunicipal = d.AsJSONObject("Prestador").AsString("InscricaoMunicipal");
    LerTomador(d);
    LerRps(d);
    LerServicos(d);
    return true;
  }

 private:
  void LerCampos(const TFiscalJSONObject& d, bool nfse) {
    TNFSe& n = *NFSe;
    n.Servico.CodigoMunicipio = d.AsString("MunicipioPrestacao");
    if (nfse) {
      n.Numero = d.AsString("NumeroNfse");
      n.CodigoVerificacao = d.AsString("CodigoValidacao");
      n.Link = RestaurarEntidades(d.AsString("LinkNfse"));
      if (d.IsObject("Rps")) n.SeriePrestacao = d.AsJSONObject("Rps").AsString("Serie");
      n.DataEmissao = d.AsISODateTime("DataEmissao");
      n.Competencia = d.AsISODate("Competencia");
      if (d.IsObject("Cancelamento")) {
        // The platform's codes: 2 (as the queries read it) or -2 cancelled, -8 normal.
        const long long situacao = InteiroJson(d.AsString("SituacaoNfse"));
        if (situacao == -8) n.SituacaoNfse = snNormal;
        if (situacao == -2 || situacao == 2) {
          n.SituacaoNfse = snCancelado;
          n.MotivoCancelamento = d.AsString("Motivo");
          if (n.MotivoCancelamento.empty()) n.MotivoCancelamento = d.AsJSONObject("Cancelamento").AsString("Motivo");
        }
      }
    } else {
      bool ok;
      n.NaturezaOperacao = StrToNaturezaOperacao(ok, d.AsString("NaturezaOperacao"));
      if (d.IsObject("Atividade")) {
        const TFiscalJSONObject a = d.AsJSONObject("Atividade");
        n.Servico.CodigoTributacaoMunicipio = a.AsString("Codigo");
        n.Servico.CodigoCnae = a.AsString("CodigoCnae");
        n.Servico.ItemListaServico = a.AsString("CodigoLc116");
      }
    }
    n.OutrasInformacoes = RestaurarQuebras(d.AsString("Observacoes"));
    if (!d.IsObject("Valores")) return;
    auto& v = n.Servico.Valores;
    v.IssRetido = d.AsString("IssRetido") == "N" ? stNormal : stRetencao;
    const TFiscalJSONObject o = d.AsJSONObject("Valores");
    v.ValorServicos = o.AsFloat("ValorServicos");
    v.ValorDeducoes = o.AsFloat("ValorDeducoes");
    v.ValorPis = o.AsFloat("ValorPis");
    v.ValorCofins = o.AsFloat("ValorCofins");
    v.ValorInss = o.AsFloat("ValorInss");
    v.ValorIr = o.AsFloat("ValorIr");
    v.ValorCsll = o.AsFloat("ValorCsll");
    v.OutrasRetencoes = o.AsFloat("OutrasRetencoes");
    v.DescontoIncondicionado = o.AsFloat("DescontoIncondicionado");
    v.DescontoCondicionado = o.AsFloat("DescontoCondicionado");
    v.BaseCalculo = o.AsFloat("BaseCalculo");
    v.Aliquota = o.AsFloat("Aliquota");
    v.ValorIss = o.AsFloat("ValorIss");
    v.ValorTotalTributos = o.AsFloat("ValorTotalTributos");
    n.ValorCredito = o.AsFloat("ValorCredito");
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    // ValorIssRetido is not in the document: the invoice's own value counts.
    v.ValorLiquidoNfse = Dinheiro(v.ValorServicos - (v.RetencoesFederais + v.ValorDeducoes + v.DescontoCondicionado +
                                                     v.DescontoIncondicionado + v.ValorIssRetido));
    v.ValorTotalNotaFiscal = Dinheiro(v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado);
  }

  void LerTomador(const TFiscalJSONObject& d) {
    if (!d.IsObject("Tomador")) return;
    const TFiscalJSONObject o = d.AsJSONObject("Tomador");
    TNFSe& n = *NFSe;
    auto& t = n.Tomador;
    t.RazaoSocial = o.AsString("RazaoSocial");
    t.NomeFantasia = o.AsString("NomeFantasia");
    const std::string documento = fiscal::OnlyNumber(o.AsString("NrDocumento"));
    LerEndereco(o, t.Endereco);
    LerContato(o, t.Contato);
    const std::string tipo = o.AsString("TipoPessoa");
    if (tipo == "J" || tipo == "2") {
      t.IdentificacaoTomador.CpfCnpj = PreencherEsquerda(documento, 14, '0', TCorte::Nenhum);
      t.IdentificacaoTomador.Tipo =
          t.Endereco.CodigoMunicipio == n.Prestador.Endereco.CodigoMunicipio ? tpPJdoMunicipio : tpPJforaMunicipio;
    } else {
      t.IdentificacaoTomador.CpfCnpj = PreencherEsquerda(documento, 11, '0', TCorte::Nenhum);
      t.IdentificacaoTomador.Tipo = tpPF;
    }
  }

  void LerEndereco(const TFiscalJSONObject& pai, TEndereco& e) {
    if (!pai.IsObject("Endereco")) return;
    const TFiscalJSONObject o = pai.AsJSONObject("Endereco");
    e.Endereco = o.AsString("Logradouro");
    e.Numero = o.AsString("Numero");
    e.Complemento = o.AsString("Complemento");
    e.Bairro = o.AsString("Bairro");
    std::string codigo = o.AsString("Municipio");
    if (codigo.size() < 7) {
      // A short code lost its zeros: the state's two digits, then the town's five.
      const long long cidade = codigo.size() > 2 ? InteiroJson(codigo.substr(2)) : 0;
      char buf[24];
      std::snprintf(buf, sizeof buf, "%05lld", cidade < 0 ? 0 : cidade % 100000);
      codigo = codigo.substr(0, 2) + buf;
    }
    e.CodigoMunicipio = codigo;
    std::string uf, nome;
    ObterMunicipioUF(CodigoInteiro(codigo), uf, nome);
    e.xMunicipio = nome;
    if (e.UF.empty()) e.UF = uf;
    // The platform keeps the CEP as a number: the zeros it lost in front come back.
    const std::string cep = o.AsString("Cep");
    e.CEP = cep.empty() || cep == "0" || fiscal::OnlyNumber(cep) != cep
                ? cep
                : PreencherEsquerda(cep, 8, '0', TCorte::Nenhum);
  }

  static void LerContato(const TFiscalJSONObject& pai, TContato& c) {
    if (!pai.IsObject("Contato")) return;
    const TFiscalJSONObject o = pai.AsJSONObject("Contato");
    c.Telefone = o.AsString("Telefone");
    c.Email = o.AsString("Email");
  }

  void LerRps(const TFiscalJSONObject& d) {
    if (!d.IsObject("Rps")) return;
    const TFiscalJSONObject o = d.AsJSONObject("Rps");
    NFSe->DataEmissaoRps = o.AsISODate("DataEmissao");
    NFSe->IdentificacaoRps.Numero = o.AsString("Numero");
    NFSe->IdentificacaoRps.Serie = o.AsString("Serie");
  }

  void LerServicos(const TFiscalJSONObject& d) {
    if (!d.IsArray("Servicos")) return;
    const TFiscalJSONArray lista = d.AsJSONArray("Servicos");
    // The list is the document's: replaced, not appended to what the invoice held.
    auto& itens = NFSe->Servico.ItemServico;
    itens.Clear();
    for (int i = 0; i < lista.Count(); ++i) {
      const TFiscalJSONObject o = lista.ItemAsJSONObject(i);
      auto& item = itens.New();
      item.Unidade = o.AsString("Unidade");
      item.Descricao = RestaurarQuebras(o.AsString("Descricao"));
      item.Quantidade = o.AsFloat("Quantidade");
      item.ValorUnitario = Dinheiro(o.AsFloat("ValorUnitario"));
      item.ValorTotal = Dinheiro(item.ValorUnitario * item.Quantidade);
    }
  }
};

// ------------------------------------------------------------------------------ profile

TPerfilProprio PerfilBauhaus() {
  TPerfilProprio p;
  // The substitution is declared but the platform gives it no message: refused before the JSON
  // cancellation it would embed ends it with a misleading X107.
  p.SemSubstituicao = true;
  p.ElementoRps = "";  // each RPS goes into the batch as written
  p.UseCertificateHTTP = false;
  // Every request carries the issuer's key in the Authorization header, whatever the configuration says.
  p.UseAuthorizationHeader = true;
  p.ModoEnvio = meUnitario;
  p.ConsultaNFSe = false;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerChaveAutorizacao};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarUnitario, true}, {&S::ConsultarRps, true}, {&S::ConsultarNfse, true},
                {&S::CancelarNfse, true}, {&S::SubstituirNfse, true}};
  p.Validar = false;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_Bauhaus>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_Bauhaus>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    auto& g = provedor.ConfigGeral();
    g.Autenticacao.RequerCertificado = false;
    g.FormatoArqEnvio = g.FormatoArqRetorno = g.FormatoArqEnvioSoap = g.FormatoArqRetornoSoap = tfaJson;
    g.FormatoArqRecibo = g.FormatoArqNota = tfaJson;
    provedor.AtribuirNameSpace("");
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Rest;
  L.MimeType = "application/json";
  L.Corpo = TFormaCorpo::DadosPuros;
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.BaseAcao = TBaseAcao::Nenhuma;
  // An XML declaration some replies start with goes, and the platform's doubled brace is repaired.
  L.Limpeza = {"BXR", {{"\"}\"}", "\"}}"}}};
  // One address: the queries differ by their query parameter only.
  L.Operacoes = {OperacaoRota(tmGerar, "POST", ""),
                 OperacaoRota(tmConsultarNFSePorRps, "GET", "", "", "NumeroRps={NumeroRps}"),
                 OperacaoRota(tmConsultarNFSe, "GET", "", "", "NumeroNfse={NumeroNfse}"),
                 OperacaoRota(tmCancelarNFSe, "POST", "")};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Bauhaus, TFiscalNFSeProviderProprio, PerfilBauhaus)

namespace nfse {
namespace {

class TProvedorBauhaus : public TFiscalNFSeProviderBauhaus {
 public:
  using TFiscalNFSeProviderBauhaus::TFiscalNFSeProviderBauhaus;

  // The series goes as the JSON integer it is (a series of letters as 0), and comes back so.
  TIdentificacaoRps RpsComoEnviado(const TIdentificacaoRps& rps) const override {
    TIdentificacaoRps r = rps;
    r.Serie = std::to_string(InteiroJson(rps.Serie));
    return r;
  }

  // The numbers of the queries, percent-encoded into their query strings by the route.
  TValoresRota ValoresRota(TMetodo metodo) const override {
    if (metodo == tmConsultarNFSePorRps) return {{"NumeroRps", ConsultaNFSeporRpsResponse().NumeroRps}};
    if (metodo == tmConsultarNFSe) return {{"NumeroNfse", ConsultaNFSeResponse().InfConsultaNFSe->NumeroIniNFSe}};
    return {};
  }

 protected:
  using P = TFiscalNFSeProvider;

  // The RPS is JSON: no XML declaration is put in front of it.
  std::string ConverterParaUTF8(const std::string& texto) override { return texto; }

  // The message is the one RPS document as written.
  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override { R.ArquivoEnvio = params.Xml; }

  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    if (R.NumeroRps.empty()) return P::AdicionarErro(R, Cod102, Desc102);
    R.ArquivoEnvio = "?NumeroRps=" + fiscal::EncodeUrlSegment(R.NumeroRps);
  }

  void MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    const std::string& numero = R.InfConsultaNFSe->NumeroIniNFSe;
    if (numero.empty()) return P::AdicionarErro(R, Cod108, Desc108);
    R.Metodo = tmConsultarNFSe;
    R.ArquivoEnvio = "?NumeroNfse=" + fiscal::EncodeUrlSegment(numero);
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty()) return P::AdicionarErro(R, Cod108, Desc108);
    if (c.MotCancelamento.empty()) return P::AdicionarErro(R, Cod110, Desc110);
    TFiscalJSONObject cancelamento, prestador, dados, documento;
    cancelamento.AddPair("Motivo", c.MotCancelamento);
    prestador.AddPair("InscricaoMunicipal", InteiroJson(fiscal::OnlyNumber(Configuracoes().Geral().Emitente.InscMun)));
    dados.AddPair("Numero", InteiroJson(c.NumeroNFSe))
        .AddPair("Cancelamento", cancelamento)
        .AddPair("Prestador", prestador);
    documento.AddPair("DadosNota", dados);
    R.ArquivoEnvio = documento.ToJSON();
  }

  // ---- replies ----

  // The platform's error: one item from "Message" (code in characters 6 to 8 of its Code).
  static void LerMensagemErro(const TFiscalJSONObject& json, TNFSeWebserviceResponse& R) {
    if (!json.IsObject("Message")) return;
    const TFiscalJSONObject m = json.AsJSONObject("Message");
    std::string detalhes;
    if (m.IsArray("DetailError")) {
      const TFiscalJSONArray erros = m.AsJSONArray("DetailError");
      for (int i = 0; i < erros.Count(); ++i) detalhes = erros.ItemAsString(i) + "\r" + detalhes;
    }
    const std::string code = m.AsString("Code");
    const std::string codigo = pk::trimBlanks(code.size() > 5 ? code.substr(5, 3) : std::string());
    P::AdicionarEvento(R, true, codigo, SemQuebrasNoFim(m.AsString("Message") + "\r" + m.AsString("MessageDev")),
                       SemQuebrasNoFim(m.AsString("Detail") + "\r" + m.AsString("DetailDev") + "\r" + detalhes));
  }

  static std::string SemQuebrasNoFim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n' || s.back() == '\t')) s.pop_back();
    return s;
  }

  // Reads a JSON reply: X201 when empty; the platform's error; then `passos` with the reply when it
  // holds no error (or, `comErro`, beside it: the NFS-e an emission's reply names is read whatever
  // else it says, and the confirmation rule decides). Anything unreadable is X999 (the reply arrived: no
  // connection error).
  template <class Passos>
  void LerJson(TNFSeWebserviceResponse& R, Passos passos, bool comErro = false) {
    if (R.ArquivoRetorno.empty()) return P::AdicionarErro(R, Cod201, Desc201);
    try {
      const TFiscalJSONObject json = TFiscalJSONObject::Parse(TextoJson(R.ArquivoRetorno));
      LerMensagemErro(json, R);
      R.Sucesso = R.Erros.Count() == 0;
      if (R.Sucesso || comErro) passos(json);
    } catch (const std::exception& E) {
      P::AdicionarErro(R, Cod999, std::string(Desc999Retorno) + E.what());
    }
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }

  // The NFS-e of a reply to the invoice of its RPS (else of its number, else a new one), saved.
  void Anexar(const std::string& numeroRps, const std::string& numeroNFSe, const std::string& texto) {
    auto& notas = FiscalNFSe().NotasFiscais();
    TNotaFiscal* nota = !numeroRps.empty() ? notas.FindByRps(numeroRps)
                        : !numeroNFSe.empty() ? notas.FindByNFSe(numeroNFSe)
                                              : nullptr;
    nota = AnexarXmlNfse(nota, texto);
    if (nota) GravarXmlNfse(*nota);
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    LerJson(R, [&](const TFiscalJSONObject& json) {
      // A reply without the NFS-e issued nothing (its error, where it has one, says why).
      if (!json.IsObject("DadosNfse")) return R.Erros.Count() > 0 ? void() : P::AdicionarErro(R, Cod203, Desc203);
      const TFiscalJSONObject d = json.AsJSONObject("DadosNfse");
      R.NumeroNota = d.AsString("Numero");
      if (R.NumeroNota.empty()) R.NumeroNota = d.AsString("NumeroNfse");
      R.CodigoVerificacao = d.AsString("CodigoValidacao");
      const std::string mensagem = d.AsString("Mensagem");
      if (mensagem.find("AMBIENTE DE TESTE") != std::string::npos) {
        R.NumeroNota.clear();
        R.CodigoVerificacao.clear();
        R.DescSituacao = "ATENÇÃO! AMBIENTE DE TESTE PARA VALIDAÇÃO DE INTEGRAÇÃO.";
        P::AdicionarEvento(R, true, Cod999, mensagem,
                           "ENTRAR EM CONTATO COM A PREFEITURA PARA PEDIR A MUDANÇA PARA AMBIENTE EM PRODUÇÃO "
                           "DO CNPJ DO EMISSOR");
        return;
      }
      // The issued NFS-e goes to the invoice of the RPS it names (the one sent); the RPS it names is the
      // reply's, so that a note of another RPS numbers none.
      const std::string rps = d.IsObject("Rps") ? d.AsJSONObject("Rps").AsString("Numero") : std::string();
      R.NumeroRps = rps;
      R.SerieRps = d.IsObject("Rps") ? d.AsJSONObject("Rps").AsString("Serie") : std::string();
      if (!rps.empty() && FiscalNFSe().NotasFiscais().FindByRps(rps)) Anexar(rps, "", R.ArquivoRetorno);
    }, true);
  }

  // The NFS-e of a query reply: into the response and onto its invoice.
  void LerNFSe(TNFSeWebserviceResponse& R) {
    LerJson(R, [&](const TFiscalJSONObject& json) {
      if (!json.IsObject("DadosNfse")) return P::AdicionarErro(R, Cod203, Desc203);
      const TFiscalJSONObject d = json.AsJSONObject("DadosNfse");
      const std::string rps = d.IsObject("Rps") ? d.AsJSONObject("Rps").AsString("Numero") : std::string();
      R.NumeroNota = d.AsString("NumeroNfse");
      R.SerieNota = d.IsObject("Rps") ? d.AsJSONObject("Rps").AsString("Serie") : std::string();
      R.Data = d.AsISODateTime("DataEmissao");
      R.Link = RestaurarEntidades(d.AsString("LinkNfse"));
      R.Protocolo = d.AsString("CodigoValidacao");
      R.Situacao = d.AsString("SituacaoNfse");
      R.NumeroLote = rps;
      if (R.Situacao == "2") {
        R.DescSituacao = "Cancelada";
        if (d.IsObject("Cancelamento")) R.DataCanc = d.AsJSONObject("Cancelamento").AsISODate("Data");
      } else {
        R.DescSituacao = "Normal";
      }
      Anexar(rps, R.NumeroNota, R.ArquivoRetorno);
    });
  }

  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override { LerNFSe(R); }

  void LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    if (R.InfConsultaNFSe->tpRetorno != trXml) {
      if (R.ArquivoRetorno.empty()) P::AdicionarErro(R, Cod201, Desc201);
      return;
    }
    LerNFSe(R);
  }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    LerJson(R, [&](const TFiscalJSONObject& json) {
      if (!json.IsObject("DadosNfse")) return P::AdicionarErro(R, Cod209, Desc209);
      const TFiscalJSONObject d = json.AsJSONObject("DadosNfse");
      R.NumeroNota = d.AsString("Numero");
      R.DataCanc = d.AsISODate("DataCancelamento");
    });
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Bauhaus, nfse::TProvedorBauhaus)
