// CTAConsult, version 1.00: the platform's own invoice document "nfse" (one invoice per call), sent
// in an "nfseLote" batch, and a "cancelamentoNfseLote" batch; both go with a version header as the two
// escaped text arguments of one SOAP 1.1 procedure "executar" (empty action). Municipality codes travel
// as TOM codes; the credential is the authorization token of the configuration.
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/codigos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/kit/itens.h"
#include "nfse/kit/proprio.h"
#include "nfse/escritor_leitor.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/municipios.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"

namespace nfse {

namespace {

using namespace fiscal;

// The platform's document namespace (batches and header) and service namespace (prefix "wsn").
constexpr const char* kNsDocumentoCTAConsult = "http://www.ctaconsult.com/nfse";
constexpr const char* kNsServicoCTAConsult = "http://nfse.ws.ctaconsult.com/";

constexpr int kMaxOcorrencias = 99;
constexpr const char* kMsgOcorrencias = "Número de ocorrências maior que o máximo permitido - Máximo 99";

// The TOM code of an IBGE municipality code given as text (0 when it is not a number).
std::string Tom(const std::string& codigo) {
  int numero = 0;
  const std::string t = pk::trimBlanks(codigo);
  if (!t.empty() && t.size() <= 9 && OnlyNumber(t) == t) numero = std::stoi(t);
  return municipios::MunicipioIbgeToTom(numero);
}

// ------------------------------------------------------------------------------ writer

class TNFSeW_CTAConsult : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("nfse");
    IdNumeroSerie();
    TNFSe& n = *NFSe;

    const auto& p = n.Prestador;
    raiz.AppendChild(GerarPessoa("prestador", p.IdentificacaoPrestador.CpfCnpj, p.IdentificacaoPrestador.InscricaoMunicipal,
                                 p.RazaoSocial, p.Endereco, p.Contato));
    raiz.AppendChild(GerarTomador());
    const auto& i = n.Intermediario;
    if (!i.Identificacao.CpfCnpj.empty())
      raiz.AppendChild(GerarPessoa("intermediador", i.Identificacao.CpfCnpj, i.Identificacao.InscricaoMunicipal,
                                   i.RazaoSocial, i.Endereco, i.Contato));
    raiz.AppendChild(GerarAtividade());
    TFiscalXmlNode deducoes = CriarElemento("deducoes");
    AnexarCampo(deducoes, tcStr, "tipo", 1, 1, 1, FpAOwner->TipoDeducaoToStr(n.Servico.Valores.TipoDeducao));
    raiz.AppendChild(deducoes);
    raiz.AppendChild(GerarDetalhamento());
    return true;
  }

 private:
  // "1" (a person, cpf) or "2" (a company, cnpj), decided by the digits of the number: a person's
  // number stored with its punctuation is still a person's.
  void GerarDocumento(TFiscalXmlNode& pai, const std::string& cpfCnpj) {
    const bool pessoa = OnlyNumber(cpfCnpj).size() < 14;
    AnexarCampo(pai, tcStr, "tipoPessoa", 1, 1, 1, pessoa ? "1" : "2");
    if (pessoa)
      AnexarCampo(pai, tcStr, "cpf", 11, 11, 1, cpfCnpj);
    else
      AnexarCampo(pai, tcStr, "cnpj", 14, 14, 1, cpfCnpj);
  }

  TFiscalXmlNode GerarEndereco(const TEndereco& e) {
    TFiscalXmlNode no = CriarElemento("endereco");
    EscreverCampos(*this, no, {{tcStr, "logradouro", 1, 60, 1, e.Endereco + ", " + e.Numero},
                               {tcStr, "complemento", 1, 60, 1, e.Complemento}, {tcStr, "bairro", 1, 60, 1, e.Bairro},
                               {tcStr, "cep", 1, 8, 1, e.CEP},
                               {tcStr, "codigoMunipio", 1, 5, 1, Tom(e.CodigoMunicipio)},
                               {tcStr, "descricaoMunicipio", 1, 60, 1, e.xMunicipio},
                               {tcStr, "codigoEstado", 2, 2, 1, e.UF}, {tcStr, "descricaoEstado", 2, 2, 1, e.UF}});
    return no;
  }

  template <class Endereco, class Contato>
  TFiscalXmlNode GerarPessoa(const char* nome, const std::string& cpfCnpj, const std::string& inscricao,
                             const std::string& razao, const Endereco& endereco, const Contato& contato) {
    TFiscalXmlNode no = CriarElemento(nome);
    GerarDocumento(no, cpfCnpj);
    AnexarCampo(no, tcStr, "inscricaoMunicipal", 1, 16, 1, inscricao);
    AnexarCampo(no, tcStr, "razaoSocial", 1, 60, 1, razao);
    no.AppendChild(GerarEndereco(endereco));
    EscreverCampos(*this, no, {{tcStr, "email", 1, 100, 1, contato.Email}, {tcStr, "telefoneDdd", 1, 2, 1, contato.DDD},
                               {tcStr, "telefoneNumero", 1, 10, 1, contato.Telefone}});
    return no;
  }

  TFiscalXmlNode GerarTomador() {
    const auto& t = NFSe->Tomador;
    const std::string& doc = t.IdentificacaoTomador.CpfCnpj;
    TFiscalXmlNode no = CriarElemento("tomador");
    AnexarCampo(no, tcStr, "tomadorIdentificado", 1, 1, 1, doc.empty() ? "2" : "1");
    if (doc.empty()) return no;
    GerarDocumento(no, doc);
    AnexarCampo(no, tcStr, "inscricaoMunicipal", 1, 16, 0, t.IdentificacaoTomador.InscricaoMunicipal);
    AnexarCampo(no, tcStr, "razaoSocial", 1, 60, 1, t.RazaoSocial);
    no.AppendChild(GerarEndereco(t.Endereco));
    EscreverCampos(*this, no, {{tcStr, "email", 1, 100, 0, t.Contato.Email},
                               {tcStr, "telefoneDdd", 1, 2, 0, t.Contato.DDD},
                               {tcStr, "telefoneNumero", 1, 10, 0, t.Contato.Telefone},
                               {tcStr, "apelido", 1, 60, 0, t.NomeFantasia}});
    return no;
  }

  TFiscalXmlNode GerarAtividade() {
    const auto& s = NFSe->Servico;
    TFiscalXmlNode no = CriarElemento("atividadeExecutada");
    EscreverCampos(*this, no, {{tcStr, "codigoServico", 1, 5, 1, OnlyNumber(s.ItemListaServico)},
                               {tcStr, "descricaoServico", 1, 100, 1, s.Discriminacao},
                               {tcStr, "codigoAtividade", 1, 20, 1, s.CodigoCnae},
                               {tcStr, "descricaoAtividade", 1, 100, 1, s.Descricao}});
    TFiscalXmlNode local = CriarElemento("localPrestacao");
    EscreverCampos(*this, local, {{tcStr, "codigoEstado", 2, 2, 1, s.UFPrestacao},
                                  {tcStr, "descricaoEstado", 2, 2, 1, s.UFPrestacao},
                                  {tcStr, "codigoMunipio", 1, 5, 1, Tom(s.CodigoMunicipio)},
                                  {tcStr, "descricaoMunicipio", 1, 60, 1, s.MunicipioPrestacaoServico}});
    no.AppendChild(local);
    EscreverCampos(*this, no, {{tcStr, "tipoTributacao", 1, 1, 1, FpAOwner->TributacaoToStr(s.Tributacao)},
                               {tcStr, "tipoRecolhimento", 1, 1, 1, NFSe->TipoRecolhimento},
                               {tcDe4, "aliquota", 1, 7, 1, s.Valores.Aliquota}});
    return no;
  }

  TFiscalXmlNode GerarDetalhamento() {
    const auto& s = NFSe->Servico;
    const auto& v = s.Valores;
    TFiscalXmlNode no = CriarElemento("detalhamentoNota");
    AnexarCampo(no, tcStr, "descricaoNota", 1, 256, 1, s.Discriminacao);
    // The schema requires one item: an invoice without items gets one from its service and values.
    TFiscalXmlNode itens = CriarElemento("itensServico");
    int n = 0;
    for (const auto& item : ItensOuServicoDaNota(*NFSe)) {
      TFiscalXmlNode e = CriarElemento("item");
      e.SetAttribute("nItem", std::to_string(++n));
      AnexarCampo(e, tcStr, "tributavel", 1, 5, 1, FpAOwner->SimNaoToStr(item.Tributavel));
      AnexarCampo(e, tcStr, "descricao", 1, 60, 1, item.Descricao);
      // The platform takes whole quantities only: a fractional one is written "0".
      const double q = item.Quantidade;
      const long long inteira = static_cast<long long>(q);
      EscreverCampos(*this, e, {{tcStr, "quantidade", 1, 4, 1, static_cast<double>(inteira) == q ? std::to_string(inteira) : "0"},
                                {tcDe2, "valorUnitario", 1, 15, 1, item.ValorUnitario},
                                {tcDe2, "valorTotal", 1, 15, 1, item.ValorTotal}});
      itens.AppendChild(e);
    }
    if (n > kMaxOcorrencias) AdicionarAlerta("#", "item", "", kMsgOcorrencias);
    no.AppendChild(itens);
    TFiscalXmlNode totais = CriarElemento("totais");
    EscreverCampos(*this, totais, {{tcDe2, "valotTotalNota", 1, 15, 1, v.ValorLiquidoNfse},
                                   {tcDe2, "valorTotalServico", 1, 15, 1, v.ValorServicos},
                                   {tcDe2, "valorTotalDeducao", 1, 15, 1, v.ValorDeducoes},
                                   {tcDe2, "valorTotalISS", 1, 15, 1, v.ValorIss},
                                   {tcDe2, "valorReducaoBC", 1, 15, 1, v.ValorDeducoes}});
    no.AppendChild(totais);
    if (s.Imposto.Count() > 0) {
      TFiscalXmlNode impostos = CriarElemento("impostosFederais");
      int k = 0;
      for (const auto& imp : s.Imposto) {
        TFiscalXmlNode e = CriarElemento("imposto");
        e.SetAttribute("nItem", std::to_string(++k));
        EscreverCampos(*this, e, {{tcStr, "codigoImposto", 1, 4, 1, std::to_string(imp.Codigo)},
                                  {tcStr, "descricaoImposto", 1, 60, 1, imp.Descricao},
                                  {tcDe4, "aliquota", 1, 8, 1, imp.Aliquota},
                                  {tcDe2, "valorImposto", 1, 15, 1, imp.Valor}});
        impostos.AppendChild(e);
      }
      if (k > kMaxOcorrencias) AdicionarAlerta("#", "imposto", "", kMsgOcorrencias);
      no.AppendChild(impostos);
    }
    return no;
  }
};

// ------------------------------------------------------------------------------ reader

// The platform's documents carry nothing the invoice is read from: an NFS-e (a document holding a
// NOTA element) only completes the invoice's link; an RPS reads nothing.
class TNFSeR_CTAConsult : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  bool LerXml() override { return LerDocumento(false); }
  bool TemFimInfNfse(const std::string& texto) override { return TemElemento(texto, "NOTA"); }
  bool LerXmlNfse(const TFiscalXmlNode&) override {
    LerCampoLink();
    return true;
  }
  bool LerXmlRps(const TFiscalXmlNode&) override { return true; }
};

// ------------------------------------------------------------------------------ profile

TPerfilProprio PerfilCTAConsult() {
  TPerfilProprio p;
  // The cancellation's reply is its protocol and status alone: it names no note.
  p.CancelamentoSemNota = true;
  // No substitution: refused before the cancellation it would embed fails for want of the invoice's key.
  p.SemSubstituicao = true;
  p.UseCertificateHTTP = false;
  p.ModoEnvio = meUnitario;
  p.DetalharServico = true;
  p.ConsultaNFSe = false;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerChaveAutorizacao};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarUnitario, true}, {&S::CancelarNfse, true}};
  p.UsarNumLoteConsLote = true;
  p.NameSpaceDocumento = kNsDocumentoCTAConsult;
  // The platform's own schemas are not shipped: the messages go unvalidated.
  p.Validar = false;
  p.Codigos = [](TTabelasCodigos& c) { TributacaoNumerada(c.Tributacao); };
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_CTAConsult>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_CTAConsult>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    m.XmlRps.InfElemento = m.XmlRps.DocElemento = "nfse";
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  L.Corpo = TFormaCorpo::ParEscapado;  // header and batch escaped whole ("&" first)
  L.TagCabecalho = "arg0";
  L.TagDados = "arg1";
  L.PrefixoNameSpace = "wsn";
  L.NameSpace = kNsServicoCTAConsult;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::Nenhuma;  // empty SOAPAction
  // The Body's content, entities decoded once ("&amp;" kept readable), the declaration and line
  // breaks removed.
  L.Limpeza = {"BGXL", {}};
  L.Operacoes = {{tmGerar, "wsn:executar", "", {"return", "retornoNfseLote"}},
                 {tmCancelarNFSe, "wsn:executar", "", {"return", "retornoCancelamentoNfseLote"}}};
  // The cancellation carries the header under the root name "cabecalhoCancelamentoNfseLote".
  L.Operacao(tmCancelarNFSe)->RaizCabecalho = "cabecalhoCancelamentoNfseLote";
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(CTAConsult, TFiscalNFSeProviderProprio, PerfilCTAConsult)

namespace nfse {
namespace {

using mensagens::LerResposta;

class TProvedorCTAConsult : public TFiscalNFSeProviderCTAConsult {
 public:
  using TFiscalNFSeProviderCTAConsult::TFiscalNFSeProviderCTAConsult;

 protected:
  std::string Ns() const { return " xmlns=\"" + std::string(kNsDocumentoCTAConsult) + "\""; }
  std::string Municipio() { return Tom(std::to_string(Configuracoes().Geral().CodigoMunicipio())); }
  std::string Token() { return ElementoEscapado("token", Configuracoes().Geral().Emitente.WSChaveAutoriz); }

  // The version header, with the environment at the time of the call ("2" homologation, "1" production).
  void MontarCabecalho() {
    FConfigMsgDados.DadosCabecalho = "<cabecalhoNfseLote" + Ns() + "><versao>1.00</versao><ambiente>" +
                                     std::string(AmbienteCodigo() == 2 ? "2" : "1") + "</ambiente></cabecalhoNfseLote>";
  }

  // The content of the document's first "nfse" element (found whatever its case or prefix).
  std::string AjustarTagRps(const std::string& rps) override { return ConteudoDoElemento(rps, "nfse").value_or(rps); }

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    MontarCabecalho();
    // One reading of the clock for both the date and the time.
    const TDateTime agora = Now();
    R.ArquivoEnvio = "<nfseLote" + Ns() + ">" + ElementoEscapado("codigoMunicipio", Municipio()) +
                     ElementoEscapado("dtEmissao", FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", agora)) +
                     ElementoEscapado("notaIntermediada", "2") + "<autenticacao>" + Token() + "</autenticacao>" +
                     params.Xml + "</nfseLote>";
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (c.ChaveNFSe.empty()) return AdicionarErro(R, Cod118, Desc118);
    if (c.DataEmissaoNFSe == 0) return AdicionarErro(R, Cod122, Desc122);
    MontarCabecalho();
    R.ArquivoEnvio = "<cancelamentoNfseLote" + Ns() + ">" + ElementoEscapado("codigoMunicipio", Municipio()) +
                     ElementoEscapado("dtEmissao", FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", c.DataEmissaoNFSe)) +
                     "<autenticacao>" + Token() + "</autenticacao>" + ElementoEscapado("numeroNota", c.NumeroNFSe) +
                     ElementoEscapado("chaveSeguranca", c.ChaveNFSe) + "</cancelamentoNfseLote>";
  }

  // Every "erro" of the "erros" list is an error with its code and description.
  static void LerListaMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    static const TListaMensagens lista{.Grupos = {"erros"}, .Item = "erro", .Codigo = "codigo", .Mensagem = "descricao"};
    LerMensagensDaLista(raiz, R, lista);
  }

  // The platform's verdict is its protocol or its status code: a reply with neither and no error
  // listed is not the platform's reply (an error, not an empty success).
  static void ConferirVeredito(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    if (R.Erros.Count() > 0 || raiz.FindAnyNs("protocolo") || raiz.FindAnyNs("codigoStatus")) return;
    AdicionarErro(R, Cod999, std::string(Desc999Retorno) + "retorno sem protocolo nem codigoStatus.");
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      R.Protocolo = TNFSeRClass::Texto(raiz, "protocolo");
      R.Situacao = TNFSeRClass::Texto(raiz, "codigoStatus");
      R.NumeroNota = TNFSeRClass::Texto(raiz, "numeroNota");
      R.Link = TNFSeRClass::Texto(raiz, "linkPdfNota");
      R.CodigoVerificacao = TNFSeRClass::Texto(raiz, "chaveSeguranca");
      LerListaMensagens(raiz, R);
      ConferirVeredito(raiz, R);
    });
    R.Sucesso = R.Erros.Count() == 0;
  }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      R.Protocolo = TNFSeRClass::Texto(raiz, "protocolo");
      R.Situacao = TNFSeRClass::Texto(raiz, "codigoStatus");
      LerListaMensagens(raiz, R);
      ConferirVeredito(raiz, R);
    });
    R.Sucesso = R.Erros.Count() == 0;
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(CTAConsult, nfse::TProvedorCTAConsult)
