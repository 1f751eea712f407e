// ISSLencois: one invoice per call. The RPS is the platform's document "Nota" (layout 1.1, amounts with
// "." and two places, the rate with six) and the issued NFS-e comes back at once as a richer "Nota".
// Two SOAP 1.2 operations, GerarNotaFiscal and CancelarNotaFiscal, each carrying the issuer's municipal
// registration, the web-service password as the validation text and the document escaped. The service
// namespace (prefix "apl2", also the base of both actions) is the municipality's parameter text.
#include "fiscal/datetime.h"
#include "fiscal/exception.h"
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

constexpr const char* kNameSpaceGeracao = "NotaFiscal-Geracao.xsd";
constexpr const char* kNameSpaceCancelamento = "NotaFiscal-Cancelamento.xsd";

// ------------------------------------------------------------------------------ writer

class TNFSeW_ISSLencois : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("Nota", NameSpaceRps());
    IdNumeroSerie();
    TNFSe& n = *NFSe;
    const auto& v = n.Servico.Valores;

    Add(raiz, tcStr, "#", "Versao", 1, 3, 1, "1.1");
    Add(raiz, tcStr, "#", "InscricaoMunicipal", 1, 5, 1, n.Prestador.IdentificacaoPrestador.InscricaoMunicipal);
    raiz.AppendChild(GerarPASNF());
    raiz.AppendChild(GerarTomador());
    EscreverCampos(*this, raiz, {{tcStr, "CidadeExecucao", 1, 7, 0, n.Servico.CodigoMunicipio},
                                 {tcStr, "Descricao", 1, 1000, 1, n.Servico.Discriminacao},
                                 {tcDe2, "ValorTotal", 1, 15, 1, v.ValorServicos},
                                 {tcDe2, "ValorDeducao", 1, 15, 1, v.ValorDeducoes},
                                 {tcDe6, "Aliquota", 1, 7, 1, v.Aliquota}, {tcDe2, "ValorPIS", 1, 15, 1, v.ValorPis},
                                 {tcDe2, "ValorCOFINS", 1, 15, 1, v.ValorCofins},
                                 {tcDe2, "RetencaoIRRF", 1, 15, 1, v.ValorIr},
                                 {tcDe2, "RetencaoINSS", 1, 15, 1, v.ValorInss},
                                 {tcDe2, "RetencaoPIS", 1, 15, 1, v.ValorPis},
                                 {tcDe2, "RetencaoCOFINS", 1, 15, 1, v.ValorCofins},
                                 {tcDe2, "RetencaoCSLL", 1, 15, 1, v.ValorCsll}, {tcInt, "EnviarEmail", 1, 1, 1, 1},
                                 {tcInt, "TributacaoISS", 1, 1, 1, 0}}, "#");
    if (n.Servico.MunicipioIncidencia > 0) {
      TFiscalXmlNode fora = CriarElemento("RecolhimentoFora");
      Add(fora, tcDe6, "#1", "Aliquota", 1, 8, 1, v.Aliquota);
      Add(fora, tcInt, "#1", "Obrigacao", 1, 1, 1, n.Servico.ResponsavelRetencao == rtTomador ? 1 : 0);
      raiz.AppendChild(fora);
    }
    return true;
  }

 private:
  void Add(TFiscalXmlNode& pai, TFiscalTipoCampo tipo, const char* id, const char* tag, int min, int max, int oc,
           const TFiscalValor& valor) {
    if (TFiscalXmlNode no = AdicionarNo(tipo, id, tag, min, max, oc, valor)) pai.AppendChild(no);
  }

  // The platform's number of the RPS: the invoice's number as the caller gives it, else the RPS number
  // (an empty required number would only be refused by the platform).
  TFiscalXmlNode GerarPASNF() {
    const TNFSe& n = *NFSe;
    TFiscalXmlNode pas = CriarElemento("PASNF");
    const std::string numero = pk::trimBlanks(n.Numero).empty() ? OnlyNumber(n.IdentificacaoRps.Numero) : n.Numero;
    Add(pas, tcStr, "#1", "Numero", 1, 5, 1, numero);
    Add(pas, tcDat, "#1", "Data", 10, 10, 1, n.DataEmissao);
    return pas;
  }

  TFiscalXmlNode GerarTomador() {
    const TNFSe& n = *NFSe;
    const auto& t = n.Tomador;
    TFiscalXmlNode tomador = CriarElemento("Tomador");
    if (t.IdentificacaoTomador.CpfCnpj.empty() && t.RazaoSocial.empty() && t.Endereco.Endereco.empty() &&
        t.Contato.Telefone.empty() && t.Contato.Email.empty())
      return tomador;
    if (t.Endereco.UF != "EX")
      Add(tomador, tcStr, "#1", "CPF_CNPJ", 11, 14, 1, OnlyNumber(t.IdentificacaoTomador.CpfCnpj));
    Add(tomador, tcStr, "#1", "Nome", 1, 50, 0, t.RazaoSocial);
    TFiscalXmlNode endereco = CriarElemento("Endereco");
    EscreverCampos(*this, endereco, {{tcStr, "Logradouro", 1, 55, 1, t.Endereco.Endereco},
                                     {tcStr, "Numero", 1, 15, 1, t.Endereco.Numero},
                                     {tcStr, "Complemento", 1, 25, 1, t.Endereco.Complemento},
                                     {tcStr, "Bairro", 1, 75, 1, t.Endereco.Bairro},
                                     {tcStr, "Municipio", 7, 7, 1, OnlyNumber(t.Endereco.CodigoMunicipio)}});
    tomador.AppendChild(endereco);
    Add(tomador, tcStr, "#1", "Email", 1, 50, 1, t.Contato.Email);
    // The issuer's document decides, not the taker's.
    const bool cnpj = OnlyNumber(n.Prestador.IdentificacaoPrestador.CpfCnpj).size() > 11;
    Add(tomador, tcStr, "#1", "Particular", 1, 1, 1, cnpj ? "0" : "1");
    return tomador;
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_ISSLencois : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // Both documents are a "Nota": the RPS is the one holding the platform's PASNF group among its
  // children (a word in a value says nothing of the document's kind). The invoice in hand is completed,
  // not cleared: groups the document lacks leave their fields as they were.
  bool LerXml() override {
    TFiscalXmlNode raiz = AbrirDocumento();
    if (raiz.LocalName() != "Nota")
      if (TFiscalXmlNode nota = raiz.FindDescendantAnyNs("Nota")) raiz = nota;
    return LerDocumentoComo(*this, !raiz.FindAnyNs("PASNF"), raiz);
  }

  bool LerXmlRps(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    auto& v = n.Servico.Valores;
    n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = Texto(raiz, "InscricaoMunicipal");
    if (TFiscalXmlNode pas = raiz.FindAnyNs("PASNF")) {
      n.Numero = Texto(pas, "Numero");
      n.DataEmissao = ObterFilho(pas, "Data", tcDat).AsDateTime();
    }
    if (TFiscalXmlNode t = raiz.FindAnyNs("Tomador")) {
      auto& tom = n.Tomador;
      tom.IdentificacaoTomador.CpfCnpj = Texto(t, "CPF_CNPJ");
      tom.RazaoSocial = Texto(t, "Nome");
      if (TFiscalXmlNode e = t.FindAnyNs("Endereco")) {
        LerEndereco(e, tom.Endereco, {.Endereco = "Logradouro", .Numero = "Numero", .Complemento = "Complemento",
                                      .Bairro = "Bairro", .CodigoMunicipio = "Municipio"});
        std::string uf, nome;
        ObterMunicipioUF(CodigoInteiro(tom.Endereco.CodigoMunicipio), uf, nome);
        tom.Endereco.xMunicipio = nome;
        if (tom.Endereco.UF.empty()) tom.Endereco.UF = uf;
      }
      tom.Contato.Email = Texto(t, "Email");
    }
    LerTextos(raiz, {{"CidadeExecucao", &n.Servico.CodigoMunicipio}, {"Descricao", &n.Servico.Descricao}});
    LerDecimais(raiz, {{"ValorTotal", &v.ValorServicos}, {"ValorDeducao", &v.ValorDeducoes}});
    v.Aliquota = ObterFilho(raiz, "Aliquota", tcDe6).AsFloat();
    LerRetencoes(raiz, v);
    if (TFiscalXmlNode fora = raiz.FindAnyNs("RecolhimentoFora")) {
      n.Servico.ResponsavelRetencao = Texto(fora, "Obrigacao") == "1" ? rtTomador : rtPrestador;
      v.Aliquota = ObterFilho(fora, "Aliquota", tcDe6).AsFloat();
    }
    return true;
  }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    auto& v = n.Servico.Valores;
    const bool cancelada = Texto(raiz, "Situacao") == "0";
    n.SituacaoNfse = cancelada ? snCancelado : snNormal;
    n.StatusRps = cancelada ? srCancelado : srNormal;
    n.Numero = Texto(raiz, "Numero");
    n.DataEmissao = ObterFilho(raiz, "EmissaoData", tcDatHor).AsDateTime();
    n.Competencia = n.DataEmissao;
    n.CodigoVerificacao = Texto(raiz, "CodigoValidacao");
    n.NfseSubstituida.clear();
    n.RegimeEspecialTributacao = retNenhum;
    n.RpsSubstituido.Numero.clear();
    n.RpsSubstituido.Serie.clear();
    n.RpsSubstituido.Tipo = trRPS;

    auto& p = n.Prestador;
    if (TFiscalXmlNode pr = raiz.FindAnyNs("Prestador")) {
      LerPessoa(pr, p, {.CpfCnpj = "Inscricao", .InscricaoMunicipal = "InscricaoMunicipal",
                        .RazaoSocial = "RazaoSocial", .NomeFantasia = "NomeFantasia"});
      n.OptanteSimplesNacional = Texto(pr, "SuperSimples") == "0" ? snNao : snSim;
      if (TFiscalXmlNode e = pr.FindAnyNs("Endereco")) {
        LerEndereco(e, p.Endereco, {.Endereco = "Logradouro", .Numero = "Numero", .Complemento = "Complemento",
                                    .Bairro = "Bairro", .CodigoMunicipio = "CidadeIBGE", .xMunicipio = "Cidade",
                                    .UF = "Estado"});
        p.Endereco.CodigoPais = 1058;
        p.Endereco.xPais = "BRASIL";
        p.Endereco.CEP = Texto(e, "Cep");
        n.OrgaoGerador.CodigoMunicipio = p.Endereco.CodigoMunicipio;
        n.OrgaoGerador.Uf = p.Endereco.UF;
      }
      if (TFiscalXmlNode a = pr.FindAnyNs("Atividade")) {
        LerTextos(a, {{"Codigo", &n.Servico.ItemListaServico}, {"Descricao", &n.Servico.xItemListaServico},
                      {"CidadeExecucao", &n.Servico.CodigoMunicipio}});
      }
    }
    n.Servico.MunicipioIncidencia = CodigoInteiro(p.Endereco.CodigoMunicipio);

    if (TFiscalXmlNode pas = raiz.FindAnyNs("PAS")) {
      n.IdentificacaoRps.Tipo = trRPS;
      n.IdentificacaoRps.Serie.clear();
      n.IdentificacaoRps.Numero = Texto(pas, "Numero");
      n.DataEmissaoRps = ObterFilho(pas, "DataGeracao", tcDat).AsDateTime();
      n.dhRecebimento = ObterFilho(pas, "DataProcessamento", tcDatHor).AsDateTime();
    }
    n.Servico.Discriminacao = RestaurarQuebras(Texto(raiz, "Descricao"));
    // Items written into the description replace the invoice's (read twice, they are not doubled).
    const std::string& d = n.Servico.Discriminacao;
    if (d.find('[') != std::string::npos && d.find(']') != std::string::npos && d.find('{') != std::string::npos &&
        d.find('}') != std::string::npos)
      n.Servico.ItemServico.Clear();
    LerItensDiscriminacao(n.Servico.Discriminacao);

    if (TFiscalXmlNode t = raiz.FindAnyNs("Tomador")) {
      auto& tom = n.Tomador;
      LerPessoa(t, tom, {.CpfCnpj = "Inscricao", .InscricaoMunicipal = "InscricaoMunicipal", .RazaoSocial = "Nome",
                         .Email = "Email"});
      tom.Contato.Telefone.clear();
      tom.Endereco.TipoLogradouro.clear();
      if (TFiscalXmlNode e = t.FindAnyNs("Endereco")) {
        LerEndereco(e, tom.Endereco, {.Endereco = "Logradouro", .Numero = "Numero", .Complemento = "Complemento",
                                      .Bairro = "Bairro", .CodigoMunicipio = "CidadeIBGE", .xMunicipio = "Cidade",
                                      .UF = "Estado", .CEP = "Cep"});
      }
      if (Texto(t, "TipoPessoa") != "1") {
        tom.IdentificacaoTomador.Tipo = tpPF;
      } else {
        const std::string municipio = pk::trimBlanks(tom.Endereco.CodigoMunicipio);
        tom.IdentificacaoTomador.Tipo =
            municipio.empty() || municipio == p.Endereco.CodigoMunicipio ? tpPJdoMunicipio : tpPJforaMunicipio;
      }
    }

    LerDecimais(raiz, {{"BaseDeCalculo", &v.BaseCalculo}, {"ValorISS", &v.ValorIss}, {"ValorTotal", &v.ValorServicos},
                       {"ValorDeducao", &v.ValorDeducoes}});
    v.Aliquota = ObterFilho(raiz, "Aliquota", tcDe6).AsFloat();
    LerRetencoes(raiz, v);
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                         v.DescontoIncondicionado - v.DescontoCondicionado;
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;

    if (TFiscalXmlNode c = raiz.FindAnyNs("Cancelamento")) {
      n.NfseCancelamento.DataHora = ObterFilho(c, "DataCancelamento", tcDatHor).AsDateTime();
      n.NfseCancelamento.Sucesso = n.NfseCancelamento.DataHora > 0;
      n.NfseCancelamento.Pedido.CodigoCancelamento = Texto(c, "MotivoCodigo");
    }
    if (TFiscalXmlNode info = raiz.FindAnyNs("Informacoes")) {
      const auto linhas = info.FindAllAnyNs("Informacao");
      if (!linhas.empty()) {
        std::string texto;
        for (const auto& l : linhas) texto += "\r\n" + l.Content();
        n.InformacoesComplementares = RestaurarQuebras(pk::trimBlanks(texto));
      }
    }
    LerCampoLink();
    return true;
  }

 private:
  static double Decimal(const TFiscalXmlNode& no, const char* nome) { return ObterFilho(no, nome, tcDe2).AsFloat(); }
  // The federal values: the retentions, read after the plain PIS and COFINS, win.
  static void LerRetencoes(const TFiscalXmlNode& raiz, TValores& v) {
    v.ValorPis = Decimal(raiz, "ValorPIS");
    v.ValorCofins = Decimal(raiz, "ValorCOFINS");
    v.ValorIr = Decimal(raiz, "RetencaoIRRF");
    v.ValorInss = Decimal(raiz, "RetencaoINSS");
    v.ValorPis = Decimal(raiz, "RetencaoPIS");
    v.ValorCofins = Decimal(raiz, "RetencaoCOFINS");
    v.ValorCsll = Decimal(raiz, "RetencaoCSLL");
  }
};

// ------------------------------------------------------------------------------ profile

TPerfilProprio PerfilISSLencois() {
  TPerfilProprio p;
  p.SemSubstituicao = true;
  p.ElementoRps = "";  // each RPS goes into the batch as written
  p.Identificador = "";
  p.UseCertificateHTTP = false;
  p.ModoEnvio = meUnitario;
  p.ConsultaNFSe = false;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarUnitario, true}, {&S::CancelarNfse, true}};
  p.NameSpaceDocumento = kNameSpaceGeracao;
  // The operations the platform does not offer keep "***"; the two it offers name the platform's
  // schemas, which are not shipped: validated against a missing file, every message would be refused.
  // The messages go without the schema check (the provider's ValidarMensagem still refuses the others).
  p.Xsd = "***";
  p.XsdOperacoes = {{&TConfigSchemas::CancelarNFSe, kNameSpaceCancelamento},
                    {&TConfigSchemas::GerarNFSe, kNameSpaceGeracao}};
  p.Validar = false;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_ISSLencois>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_ISSLencois>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    provedor.ConfigGeral().Autenticacao.RequerCertificado = false;
    auto& m = provedor.ConfigMsgDados();
    m.CancelarNFSe.xmlns = kNameSpaceCancelamento;
    m.LoteRps.InfElemento = "InfDeclaracaoPrestacaoServico";
    m.LoteRps.DocElemento = "Rps";
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap12;
  L.PrefixoNameSpace = "apl2";
  L.NameSpace = "";  // the municipality's (ProNameSpace / HomNameSpace)
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::NameSpace;
  L.SeparadorAcao = "";
  // The Body's content; the entities decoded once (the result comes escaped; "&amp;" kept readable),
  // the declaration, the blanks beside tags and the line breaks removed; the invoice's default
  // namespace dropped, so the returned "Nota" reads as one without namespace.
  L.Limpeza = {"BGXWLR", {{" xmlns=\"NotaFiscal-Geracao.xsd\"", ""}}};
  L.Operacoes = {{tmGerar, "apl2:GerarNotaFiscal", "GerarNotaFiscal", {"GerarNotaFiscalResult"}},
                 {tmCancelarNFSe, "apl2:CancelarNotaFiscal", "CancelarNotaFiscal", {"CancelarNotaFiscalResult"}}};
  // The municipal registration, the password and the message escaped whole ("&" first, so the platform
  // reads back exactly what was built); the registration's element is named apart for the cancellation.
  const std::string credenciais = "<apl2:validacao>{SENHA}</apl2:validacao><apl2:xml>{MENSAGEM_ESCAPADA}</apl2:xml>";
  L.Corpo = TFormaCorpo::Modelo;
  L.ModeloCorpo = "<apl2:inscricaoMunicipal>{INSCRICAO}</apl2:inscricaoMunicipal>" + credenciais;
  L.Operacao(tmCancelarNFSe)->ModeloCorpo = "<apl2:inscricao>{INSCRICAO}</apl2:inscricao>" + credenciais;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ISSLencois, TFiscalNFSeProviderProprio, PerfilISSLencois)

namespace nfse {
namespace {

using TFiscalXmlNode = fiscal::TFiscalXmlNode;

class TProvedorISSLencois : public TFiscalNFSeProviderISSLencois {
 public:
  using TFiscalNFSeProviderISSLencois::TFiscalNFSeProviderISSLencois;

 protected:
  // Values from the caller and the configuration are escaped: none can be read as markup.

  // Without the platform's schema files there is no schema check (see the profile); the operations it
  // does not offer ("***") are still refused here before anything is sent (X001), and the others
  // meet the declared checks (the service namespace the municipality must give).
  void ValidarMensagem(TNFSeWebserviceResponse& R, TMetodo metodo) override {
    if (metodo == tmGerar || metodo == tmCancelarNFSe) return TFiscalNFSeProviderISSLencois::ValidarMensagem(R, metodo);
    AdicionarErro(R, Cod001, Desc001);
  }

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override { R.ArquivoEnvio = params.Xml; }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (c.NumeroRps == 0) return AdicionarErro(R, Cod102, std::string(Desc102) + " - PAS");
    if (c.DataEmissaoNFSe == 0) return AdicionarErro(R, Cod122, Desc122);
    if (c.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    if (c.CodCancelamento.empty()) return AdicionarErro(R, Cod109, Desc109);
    if (c.CodVerificacao.empty()) return AdicionarErro(R, Cod117, Desc117);
    R.ArquivoEnvio =
        std::string("<Nota xmlns=\"") + kNameSpaceCancelamento + "\">" + ElementoEscapado("Versao", "1.1") +
        ElementoEscapado("InscricaoMunicipal", pk::trimBlanks(Configuracoes().Geral().Emitente.InscMun)) + "<PASNF>" +
        ElementoEscapado("Numero", std::to_string(c.NumeroRps)) +
        ElementoEscapado("Data", fiscal::FormatDateTime("yyyy-mm-dd", c.DataEmissaoNFSe)) + "</PASNF>" +
        ElementoEscapado("NotaNumero", c.NumeroNFSe) + ElementoEscapado("CodigoValidacao", c.CodVerificacao) +
        ElementoEscapado("DescricaoCancelamento", c.MotCancelamento) +
        ElementoEscapado("CodigoCancelamento", c.CodCancelamento) + "</Nota>";
  }

  // ---- replies ----

  // The platform's "Erro" items (in "Erros", else among the root's children): code, description (the
  // item's whole text when it has none) and the technical notice as the correction.
  static void LerListaMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    static const TListaMensagens lista{.Grupos = {"Erros"}, .Item = "Erro", .Codigo = "Codigo", .Mensagem = "Descricao",
                                       .Correcao = "AvisoTecnico", .SemTexto = TListaMensagens::TTextoAusente::Xml};
    LerMensagensDaLista(raiz, R, lista);
  }

  // The common frame: the message list, Sucesso without errors, then `passos` with the reply's Retorno
  // (X201 without one) and its Nota (X203 without one). Sucesso stays false whenever an error is recorded.
  template <class Passos>
  void Ler(TNFSeWebserviceResponse& R, bool soComSucesso, Passos passos) {
    mensagens::LerRespostaComMensagens(
        R, [&](const TFiscalXmlNode& raiz) { LerListaMensagens(raiz, R); },
        [&](const TFiscalXmlNode& raiz) {
          TFiscalXmlNode retorno = raiz.FindAnyNs("Retorno");
          // (Beside errors, the note the reply holds is still read: the confirmation rule decides.)
          if (soComSucesso && !R.Sucesso && !retorno) return;
          if (!retorno) return AdicionarErro(R, Cod201, Desc201);
          R.Link = TNFSeRClass::Texto(retorno, "url");
          TFiscalXmlNode nota = retorno.FindAnyNs("Nota");
          if (!nota) return AdicionarErro(R, Cod203, Desc203);
          passos(nota);
        });
  }

  // The issued invoice goes to the invoice sent: a unit emission sends the list's only invoice.
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    Ler(R, true, [&](const TFiscalXmlNode& nota) {
      auto& lista = FiscalNFSe().NotasFiscais();
      if (lista.Count() == 0) return AdicionarErro(R, Cod203, Desc203);
      TNotaFiscal* n = AnexarXmlNfse(&lista[0], nota.OuterXml());
      const TNFSe& nfse = n->NFSe();
      R.CodigoVerificacao = nfse.CodigoVerificacao;
      mensagens::CodigoVerificacaoProprio(R, nfse.CodigoVerificacao);
      R.NumeroNota = nfse.Numero;
      R.NumeroLote = nfse.NumeroLote;
      R.Data = nfse.DataEmissao;
      R.DataCanc = nfse.NfseCancelamento.DataHora;
      R.NumeroRps = nfse.IdentificacaoRps.Numero;
      if (!R.Link.empty()) n->NFSe().Link = R.Link;  // a reply without its url keeps the invoice's link
      GravarXmlNfse(*n);
    });
  }

  // The cancelled invoice is attached to the invoice of the list with the number the reply names
  // (a new entry of the list when none has it), never to another one.
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    R.DataCanc = 0;  // the response keeps it across operations: only this reply's time counts
    Ler(R, false, [&](const TFiscalXmlNode& nota) {
      auto& ret = *R.RetCancelamento;
      R.CodigoVerificacao = TNFSeRClass::Texto(nota, "CodigoValidacao");
      R.NumeroNota = TNFSeRClass::Texto(nota, "Numero");
      ret.NumeroNota = R.NumeroNota;
      TFiscalXmlNode canc = nota.FindAnyNs("Cancelamento");
      if (!canc) {
        AdicionarErro(R, Cod209, Desc209);
      } else if (TFiscalXmlNode pas = canc.FindAnyNs("PAS")) {
        R.Data = TNFSeRClass::ObterFilho(pas, "DataGeracao", fiscal::tcDat).AsDateTime();
        ret.DataHora = TNFSeRClass::ObterFilho(pas, "DataProcessamento", fiscal::tcDatHor).AsDateTime();
        // The cancellation happened when the platform processed it; the generation's date alone
        // (midnight) only where the reply gives no processing time.
        R.DataCanc = ret.DataHora > 0 ? ret.DataHora : R.Data;
        ret.Situacao = "Nota Cancelada";
        ret.MsgCanc = "NFS-e Cancelada com Sucesso";
        ret.Sucesso = "NFS-e Cancelada com Sucesso";
        // The note it names cancelled, even without a usable number (the common rule checks it).
        ret.NotasCanceladas.New().NumeroNota = R.NumeroNota;
      }
      auto& lista = FiscalNFSe().NotasFiscais();
      TNotaFiscal* n = R.NumeroNota.empty() ? nullptr : lista.FindByNFSe(R.NumeroNota);
      n = AnexarXmlNfse(n, nota.OuterXml());
      if (n) GravarXmlNfse(*n);
    });
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(ISSLencois, nfse::TProvedorISSLencois)
