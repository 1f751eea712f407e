// eGoverneISS: the platform's own invoice document "eis:NotaFiscal" (its element names carry their
// prefixes; the SOAP envelope declares them), sent in a batch "eis:Notas" or alone, a batch query and a
// cancellation, each as nested XML inside "<tem:request>" of the operation's element (SOAP 1.1). The
// issuer's access key travels in every request; nothing is signed or validated. The batch code the
// emission reply announces is kept for the next batch query.
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/declaracao.h"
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

constexpr const char* kNsServicoEGoverne = "http://tempuri.org/";
constexpr const char* kNsContratos = "http://schemas.datacontract.org/2004/07/";

// ------------------------------------------------------------------------------ writer

class TNFSeW_eGoverneISS : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("eis:NotaFiscal");
    IdNumeroSerie();
    TNFSe& n = *NFSe;
    const auto& t = n.Tomador;
    const auto& v = n.Servico.Valores;
    const auto& cc = n.ConstrucaoCivil;
    const std::string& chave = ChaveAcesso;
    // "BRASIL" or blank: a taker in the country (the comparison is the platform's, case and all).
    const bool estrangeiro = !pk::trimBlanks(t.Endereco.xPais).empty() && t.Endereco.xPais != "BRASIL";
    EscreverCampos(*this, raiz,
                   {{tcDe4, "Aliquota", 1, 15, 1, v.Aliquota},
                    {tcStr, "Atividade", 1, 9, 1, n.Servico.CodigoTributacaoMunicipio},
                    {tcStr, "CEPPrestacaoServico", 1, 36, 1, t.Endereco.CEP},
                    {tcStr, "ChaveAutenticacao", 1, 36, 1, chave},
                    {tcStr, "CidadePrestacaoServico", 1, 36, 1, t.Endereco.xMunicipio},
                    {tcStr, "CodObra", 1, 15, 0, cc.CodigoObra}},
                   "#1", "eis1");
    if (!n.IdentificacaoRps.Numero.empty()) AnexarCampo(raiz, tcDat, "DataRecibo", 1, 10, 0, n.DataEmissaoRps, {}, "eis1");
    EscreverCampos(*this, raiz,
                   {{tcStr, "EnderecoPrestacaoServico", 1, 36, 1, t.Endereco.Endereco},
                    {tcStr, "EqptoRecibo", 1, 5, 0, n.EqptoRecibo},
                    {tcStr, "EstadoPrestacaoServico", 2, 2, 1, t.Endereco.UF},
                    {tcStr, "Homologacao", 4, 5, 1, n.Producao == snSim ? "false" : "true"},
                    {tcStr, "InformacoesAdicionais", 1, 2300, 0, n.OutrasInformacoes},
                    {tcStr, "NotaSubstituida", 1, 10, 0, n.NfseSubstituida},
                    {tcStr, "NotificarTomadorPorEmail", 4, 5, 1, t.Contato.Email.empty() ? "false" : "true"},
                    {tcStr, "NumeroCDC", 1, 15, 0, cc.Art},
                    {tcStr, "NumeroCei", 1, 15, 0, cc.nCei},
                    {tcStr, "NumeroRecibo", 1, 15, 0, n.IdentificacaoRps.Numero},
                    {tcStr, "SemIncidenciaISS", 4, 5, 1, estrangeiro ? "true" : "false"},
                    {tcStr, "SimplesNacional", 4, 5, 1, n.OptanteSimplesNacional == snSim ? "true" : "false"},
                    {tcStr, "SubstituicaoTributaria", 5, 5, 1, "false"}},
                   "#1", "eis1");
    if (!t.IdentificacaoTomador.CpfCnpj.empty()) raiz.AppendChild(GerarTomador());
    EscreverCampos(*this, raiz,
                   {{tcStr, "TomadorEstrangeiro", 4, 5, 1, estrangeiro ? "true" : "false"},
                    {tcDe2, "Valor", 1, 15, 1, v.ValorServicos},
                    {tcDe2, "ValorCSLL", 1, 15, 0, v.ValorCsll},
                    {tcDe2, "ValorCOFINS", 1, 15, 0, v.ValorCofins},
                    {tcDe2, "ValorDeducao", 1, 15, 1, v.ValorDeducoes},
                    {tcDe2, "ValorINSS", 1, 15, 0, v.ValorInss},
                    {tcDe2, "ValorIR", 1, 15, 0, v.ValorIr},
                    {tcDe2, "ValorOutrosImpostos", 1, 15, 0, v.OutrasRetencoes},
                    {tcDe2, "ValorPisPasep", 1, 15, 0, v.ValorPis},
                    {tcDe2, "ValorRepasse", 1, 15, 0, v.ValorRepasse}},
                   "#1", "eis1");
    return true;
  }

 private:
  TFiscalXmlNode GerarTomador() {
    const auto& t = NFSe->Tomador;
    TFiscalXmlNode no = CriarElemento("eis1:Tomador");
    const std::string& doc = t.IdentificacaoTomador.CpfCnpj;
    const std::string fone = OnlyNumber(t.Contato.Telefone);
    const bool ddd = fone.size() == 11 || fone.size() == 10;
    EscreverCampos(*this, no,
                   {{tcStr, doc.size() > 11 ? "CNPJ" : "CPF", 1, 14, 1, doc},
                    {tcStr, "DDD", 1, 3, 0, ddd ? fone.substr(0, fone.size() - 8) : std::string()},
                    {tcStr, "Email", 1, 120, 0, t.Contato.Email}},
                   "#1", "eis2");
    TFiscalXmlNode e = CriarElemento("eis2:Endereco");
    const auto& d = t.Endereco;
    EscreverCampos(*this, e,
                   {{tcStr, "Bairro", 1, 50, 1, d.Bairro},
                    {tcStr, "CEP", 1, 8, 1, OnlyNumber(d.CEP)},
                    {tcStr, "Cidade", 1, 50, 1, d.xMunicipio},
                    {tcStr, "Complemento", 1, 30, 0, d.Complemento},
                    {tcStr, "Estado", 2, 2, 1, d.UF},
                    {tcStr, "Logradouro", 1, 50, 1, d.Endereco},
                    {tcStr, "Numero", 1, 9, 1, d.Numero},
                    {tcStr, "Pais", 1, 8, 1, d.xPais},
                    {tcStr, "TipoLogradouro", 1, 10, 0, d.TipoLogradouro}},
                   "#1", "eis2");
    no.AppendChild(e);
    EscreverCampos(*this, no,
                   {{tcStr, "InscricaoMunicipal", 1, 11, 0, t.IdentificacaoTomador.InscricaoMunicipal},
                    {tcStr, "Nome", 1, 120, 0, t.RazaoSocial},
                    {tcStr, "Telefone", 1, 8, 0, fone.size() > 8 ? fone.substr(fone.size() - 8) : fone}},
                   "#1", "eis2");
    return no;
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_eGoverneISS : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The documents complete the invoice in hand.
  bool LerXml() override { return LerDocumento(false); }
  bool TemFimInfNfse(const std::string& texto) override { return TemElemento(texto, "NotaFiscal"); }

  // The program's own document: only the invoice's link.
  bool LerXmlNfse(const TFiscalXmlNode&) override {
    LerCampoLink();
    return true;
  }

  bool LerXmlRps(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    n.Producao = Texto(raiz, "Homologacao") == "true" ? snNao : snSim;
    n.OutrasInformacoes = RestaurarQuebras(Texto(raiz, "InformacoesAdicionais"));
    auto& s = n.Servico;
    s.CodigoTributacaoMunicipio = Texto(raiz, "Atividade");
    auto& v = s.Valores;
    v.Aliquota = ObterFilho(raiz, "Aliquota", tcDe4).AsFloat();
    auto d2 = [&](const char* nome) { return ObterFilho(raiz, nome, tcDe2).AsFloat(); };
    v.ValorServicos = d2("Valor");
    v.ValorCsll = d2("ValorCSLL");
    v.ValorCofins = d2("ValorCOFINS");
    v.ValorDeducoes = d2("ValorDeducao");
    v.ValorInss = d2("ValorINSS");
    v.ValorIr = d2("ValorIR");
    v.OutrasRetencoes = d2("ValorOutrosImpostos");
    v.ValorPis = d2("ValorPisPasep");
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    auto& pe = n.Prestador.Endereco;
    LerTextos(raiz, {{"EnderecoPrestacaoServico", &pe.Endereco}, {"CEPPrestacaoServico", &pe.CEP},
                     {"CidadePrestacaoServico", &pe.xMunicipio}, {"EstadoPrestacaoServico", &pe.UF}});
    if (TFiscalXmlNode tom = raiz.FindAnyNs("Tomador")) {
      auto& t = n.Tomador;
      t.RazaoSocial = Texto(tom, "Nome");
      t.IdentificacaoTomador.CpfCnpj = Texto(tom, "CNPJ");
      if (t.IdentificacaoTomador.CpfCnpj.empty()) t.IdentificacaoTomador.CpfCnpj = Texto(tom, "CPF");
      t.IdentificacaoTomador.InscricaoMunicipal = Texto(tom, "InscricaoMunicipal");
      t.Contato.Email = Texto(tom, "Email");
      t.Contato.Telefone = Texto(tom, "DDD") + Texto(tom, "Telefone");
      if (TFiscalXmlNode e = tom.FindAnyNs("Endereco")) {
        auto& d = t.Endereco;
        LerTextos(e, {{"Bairro", &d.Bairro}, {"CEP", &d.CEP}, {"Cidade", &d.xMunicipio},
                      {"Complemento", &d.Complemento}, {"Estado", &d.UF}, {"Logradouro", &d.Endereco},
                      {"Numero", &d.Numero}, {"Pais", &d.xPais}, {"TipoLogradouro", &d.TipoLogradouro}});
      }
    }
    if (Texto(raiz, "TomadorEstrangeiro") == "false") n.Tomador.Endereco.xPais = "BRASIL";
    return true;
  }
};

// ------------------------------------------------------------------------------ profile

TPerfilProprio PerfileGoverneISS() {
  TPerfilProprio p;
  // The cancellation's reply is its verdict and text alone: it names no note.
  p.CancelamentoSemNota = true;
  p.SemSubstituicao = true;
  p.UseCertificateHTTP = false;
  p.Identificador = "";
  p.ModoEnvio = meLoteAssincrono;
  p.ConsultaNFSe = false;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerChaveAcesso};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, true}, {&S::EnviarUnitario, true}, {&S::ConsultarLote, true},
                {&S::CancelarNfse, true}};
  p.NameSpaceDocumento = "";
  p.UsarNumLoteConsLote = true;
  p.Validar = false;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_eGoverneISS>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_eGoverneISS>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    provedor.ConfigGeral().Autenticacao.RequerCertificado = false;
    provedor.ConfigMsgDados().Prefixo = "eis";
    auto& m = provedor.ConfigMsgDados();
    m.XmlRps.InfElemento = m.XmlRps.DocElemento = "eis:NotaFiscal";
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  L.PrefixoNameSpace = "tem";
  L.Corpo = TFormaCorpo::Modelo;  // each message as it stands inside "<tem:request>"
  L.ModeloCorpo = "<tem:request>{MENSAGEM}</tem:request>";
  L.NameSpace = kNsServicoEGoverne;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::NameSpace;  // the namespace followed by the service's path
  L.SeparadorAcao = "";
  // The Body's content; a result sent escaped or in CDATA decoded once into elements (CDATA escaped
  // first), its declaration dropped; read whole.
  L.Limpeza = {"BcGX", {}};
  const std::string contratos = kNsContratos;
  const TListaTextos declaracoes = {"xmlns:eis=\"" + contratos + "Eissnfe.Negocio.WebServices.Mensagem\"",
                                    "xmlns:eis1=\"" + contratos + "Eissnfe.Dominio.DataTransferObject.Prestador\"",
                                    "xmlns:eis2=\"" + contratos + "Eissnfe.Dominio.DataTransferObject.Contribuinte\""};
  auto op = [&](TMetodo m, const char* nome) {
    TOperacaoWs o{m, std::string("tem:") + nome, std::string("INotaFiscalEletronicaServico/") + nome, {}};
    o.DeclaracoesEnvelope = declaracoes;
    return o;
  };
  L.Operacoes = {op(tmRecepcionar, "EmitirEmLote"), op(tmGerar, "Emitir"), op(tmConsultarLote, "ConsultarLote"),
                 op(tmCancelarNFSe, "Cancelar")};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(eGoverneISS, TFiscalNFSeProviderProprio, PerfileGoverneISS)

namespace nfse {
namespace {

using TNo = fiscal::TFiscalXmlNode;

class TProvedoreGoverneISS : public TFiscalNFSeProvidereGoverneISS {
 public:
  using TFiscalNFSeProvidereGoverneISS::TFiscalNFSeProvidereGoverneISS;

 protected:
  // The batch code the last emission reply announced, for the next batch query.
  std::string FPCodigoLote;

  std::string Chave() { return Configuracoes().Geral().Emitente.WSChaveAcesso; }

  // The content of the first NotaFiscal element, wrapped again in a bare eis:NotaFiscal.
  std::string AjustarTagRps(const std::string& rps) override {
    const auto conteudo = ConteudoDoElemento(rps, "NotaFiscal");
    return conteudo ? "<eis:NotaFiscal>" + *conteudo + "</eis:NotaFiscal>" : rps;
  }

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    if (FConfigGeral.ModoEnvio != meLoteAssincrono) {
      R.ArquivoEnvio = params.Xml;
      return;
    }
    std::string notas = params.Xml;
    fiscal::ReplaceAll(notas, "eis:NotaFiscal", "eis1:NotaFiscalLoteDTO");
    R.ArquivoEnvio = "<eis:Notas>" + ElementoEscapado("eis1:ChaveAutenticacao", Chave()) +
                     ElementoEscapado("eis1:EmailContato", Configuracoes().Geral().Emitente.DadosEmitente.Email) +
                     "<eis1:Notas>" + notas + "</eis1:Notas></eis:Notas>";
  }

  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    if (FPCodigoLote.empty()) FPCodigoLote = R.NumeroLote;
    if (FPCodigoLote.empty()) return AdicionarErro(R, Cod111, Desc111);
    R.ArquivoEnvio =
        ElementoEscapado("eis:ChaveAutenticacao", Chave()) + ElementoEscapado("eis:CodigoLote", FPCodigoLote);
    FPCodigoLote.clear();
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    R.ArquivoEnvio = ElementoEscapado("eis:ChaveAutenticacao", Chave()) +
                     ElementoEscapado("eis:Homologacao", AmbienteCodigo() == 2 ? "true" : "false") +
                     ElementoEscapado("eis:NumeroNota", c.NumeroNFSe);
  }

  // ---- replies ----

  // Each item named `item`: "Erro" false makes its Mensagem an alert; anything else an error. A reply
  // without any such item holds no verdict of the platform: an error too.
  void LerListaMensagens(const TNo& no, TNFSeWebserviceResponse& R, const char* item) {
    const auto itens = no.FindAllAnyNs(item);
    if (itens.empty()) AdicionarErro(R, Cod999, std::string(Desc999Retorno) + "retorno sem " + item + ".");
    for (const auto& i : itens) {
      if (TNFSeRClass::Texto(i, "Erro") == "false") {
        const std::string m = TNFSeRClass::Texto(i, "Mensagem");
        if (!m.empty()) AdicionarEvento(R, false, "", m);
        continue;
      }
      std::string m = TNFSeRClass::Texto(i, "MensagemErro");
      if (m.empty()) m = TNFSeRClass::Texto(i, "Mensagem");
      if (m.empty()) m = "Ocorreu um erro, sem retorno do provedor";
      AdicionarErro(R, "", m);
    }
  }

  static std::string Link(const TNo& no) {
    std::string l = TNFSeRClass::Texto(no, "Link");
    fiscal::ReplaceAll(l, "&amp;", "&");
    return l;
  }

  template <class Resposta>
  void Nota(Resposta& R, const TNo& no) {
    R.NumeroNota = TNFSeRClass::Texto(no, "Numero");
    R.CodigoVerificacao = TNFSeRClass::Texto(no, "Autenticador");
    R.Link = Link(no);
    auto& r = R.Resumos.New();
    r.NumeroNota = R.NumeroNota;
    r.CodigoVerificacao = R.CodigoVerificacao;
    r.Link = R.Link;
  }

  // The reply's messages are those of its result element `tag`; then the operation's `passos`.
  template <class Passos>
  void Ler(TNFSeWebserviceResponse& R, const char* tag, Passos passos) {
    mensagens::LerRespostaComMensagens(R, [&](const TNo& raiz) { LerListaMensagens(raiz, R, tag); }, passos);
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    FPCodigoLote.clear();
    const char* tag = FConfigGeral.ModoEnvio == meLoteAssincrono ? "EmitirEmLoteResult" : "EmitirResult";
    Ler(R, tag, [&](const TNo& raiz) {
      // The batch's code, which its query names: the reception's protocol.
      if (R.Alertas.Count() > 0) {
        const std::string& m = R.Alertas[0].Descricao;
        R.NumeroLote = R.Protocolo = FPCodigoLote = fiscal::OnlyNumber(m.size() > 20 ? m.substr(m.size() - 20) : m);
      }
      if (TNo res = raiz.FindAnyNs(tag))
        for (const auto& nota : res.FindAllAnyNs("NotaFiscalGerada")) Nota(R, nota);
    });
  }

  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    Ler(R, "ConsultarLoteResult", [&](const TNo& raiz) {
      TNo res = raiz.FindAnyNs("ConsultarLoteResult");
      TNo geradas = res ? res.FindAnyNs("NotasGeradas") : TNo();
      if (!geradas) return;
      for (const auto& nota : geradas.FindAllAnyNs("NotaFiscalLoteGeradaDTO")) {
        const std::string erro = TNFSeRClass::Texto(nota, "MensagemErro");
        if (!erro.empty()) AdicionarErro(R, "", erro);
        Nota(R, nota);
      }
    });
  }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    Ler(R, "CancelarResult", [](const TNo&) {});
    // The platform's success form is its message with "Erro" false: the cancellation's message, not an
    // alert beside it (what it says is still read: a not-found there confirms nothing).
    MensagemDoCancelamento(R, [](const auto&) { return true; });
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(eGoverneISS, nfse::TProvedoreGoverneISS)
