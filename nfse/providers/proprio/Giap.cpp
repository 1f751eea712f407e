// Giap (and Intertec, the same service under another name): a batch of "notaFiscal" documents (plain
// lower-camel-case elements, no namespace, nothing signed) inside "<nfe>", posted as plain XML over HTTP
// with an "Authorization" header made of the issuer's municipal registration and authorization key.
// Three operations: the batch, the query by verification code and the cancellation; the replies are
// the bodies themselves.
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

// "0" for an ordinary invoice, "1" when the taker withholds the ISS; any other situation has no code.
void CodigosGiap(TTabelasCodigos& c) {
  c.SituacaoTributaria.Linhas = {{stNormal, "0"}, {stRetencao, "1"}};
  c.SituacaoTributaria.Descricoes = {{stNormal, "0 - Não"}, {stRetencao, "1 - Sim"}};
  c.SituacaoTributaria.ValorPadrao = stNormal;
}

// Every ";" of a text as the platform's line-break text.
std::string ComQuebras(std::string texto, const std::string& quebra) {
  ReplaceAll(texto, ";", quebra);
  return texto;
}

// ------------------------------------------------------------------------------ writer

class TNFSeW_Giap : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("notaFiscal", {}, '.');
    IdNumeroSerie();
    TNFSe& n = *NFSe;
    const std::string& quebra = FpAOwner->ConfigGeral().QuebradeLinha;

    TFiscalXmlNode prestador = CriarElemento("dadosPrestador");
    EscreverCampos(*this, prestador, {{tcDatVcto, "dataEmissao", 1, 21, 1, n.DataEmissaoRps},
                                      {tcStr, "im", 1, 11, 1, n.Prestador.IdentificacaoPrestador.InscricaoMunicipal},
                                      {tcInt, "numeroRps", 1, 11, 1, n.IdentificacaoRps.Numero},
                                      {tcStr, "numeroNota", 1, 11, 0, n.Numero},
                                      {tcStr, "codigoVerificacao", 1, 11, 0, n.CodigoVerificacao},
                                      {tcStr, "link", 1, 11, 0, n.Link}});
    raiz.AppendChild(prestador);

    const auto& ep = n.Prestador.Endereco;
    TFiscalXmlNode servico = CriarElemento("dadosServico");
    EscreverCampos(*this, servico, {{tcStr, "bairro", 1, 25, 1, ep.Bairro}, {tcStr, "cep", 1, 9, 1, ep.CEP},
                                    {tcStr, "cidade", 1, 30, 1, ep.xMunicipio},
                                    {tcStr, "complemento", 1, 30, 0, ep.Complemento},
                                    {tcStr, "logradouro", 1, 50, 1, ep.Endereco},
                                    {tcStr, "numero", 1, 10, 1, ep.Numero}, {tcStr, "pais", 1, 9, 1, ep.xPais},
                                    {tcStr, "uf", 1, 2, 1, ep.UF}});
    raiz.AppendChild(servico);

    const auto& t = n.Tomador;
    const std::string documento = OnlyNumber(t.IdentificacaoTomador.CpfCnpj);
    TFiscalXmlNode tomador = CriarElemento("dadosTomador");
    EscreverCampos(*this, tomador, {{tcStr, "bairro", 1, 25, 1, t.Endereco.Bairro},
                                    {tcStr, "cep", 1, 9, 1, t.Endereco.CEP},
                                    {tcStr, "cidade", 1, 50, 1, t.Endereco.xMunicipio},
                                    {tcStr, "complemento", 1, 30, 0, t.Endereco.Complemento},
                                    {tcStr, "documento", 1, 14, 1, documento},
                                    {tcStr, "email", 1, 14, 1, t.Contato.Email},
                                    {tcStr, "ie", 1, 14, 0, OnlyNumber(t.IdentificacaoTomador.InscricaoEstadual)},
                                    {tcStr, "logradouro", 1, 50, 1, t.Endereco.Endereco},
                                    {tcStr, "nomeTomador", 1, 120, 1, t.RazaoSocial},
                                    {tcStr, "numero", 1, 10, 1, t.Endereco.Numero},
                                    {tcStr, "pais", 1, 9, 1, t.Endereco.xPais},
                                    {tcStr, "tipoDoc", 1, 1, 1, documento.size() == 11 ? "F" : "J"},
                                    {tcStr, "uf", 1, 2, 1, t.Endereco.UF}});
    raiz.AppendChild(tomador);

    const auto& s = n.Servico;
    const auto& v = s.Valores;
    TFiscalXmlNode detalhe = CriarElemento("detalheServico");
    EscreverCampos(*this, detalhe, {{tcDe2, "cofins", 1, 15, 1, v.ValorCofins}, {tcDe2, "csll", 1, 15, 1, v.ValorCsll},
                                    {tcDe2, "deducaoMaterial", 1, 15, 1, v.ValorDeducoes},
                                    {tcDe2, "descontoIncondicional", 1, 15, 1, v.DescontoIncondicionado},
                                    {tcDe2, "inss", 1, 15, 1, v.ValorInss}, {tcDe2, "ir", 1, 15, 1, v.ValorIr},
                                    {tcStr, "issRetido", 1, 1, 1, FpAOwner->SituacaoTributariaToStr(v.IssRetido)}});
    TFiscalXmlNode item = CriarElemento("item");
    EscreverCampos(*this, item, {{tcDe2, "aliquota", 1, 15, 1, v.Aliquota},
                                 {tcInt, "cnae", 1, 8, 0, OnlyNumber(s.CodigoCnae)},
                                 {tcInt, "codigo", 1, 4, 1, OnlyNumber(s.ItemListaServico)},
                                 {tcStr, "descricao", 1, 4000, 1, ComQuebras(s.Discriminacao, quebra)},
                                 {tcDe2, "valor", 1, 15, 1, v.ValorServicos}});
    detalhe.AppendChild(item);
    AnexarCampo(detalhe, tcStr, "obs", 1, 4000, 1, ComQuebras(n.OutrasInformacoes, quebra));
    AnexarCampo(detalhe, tcDe2, "pisPasep", 1, 15, 1, v.ValorPis);
    raiz.AppendChild(detalhe);
    return true;
  }
};

// ------------------------------------------------------------------------------ reader

// The RPS and the returned invoice are the same "notaFiscal" document (the latter with its number,
// verification code and link); it only completes the invoice in hand, which keeps what the document
// does not carry (the provider's CNPJ and name, the taker's municipality and phone): the invoice of the
// list is read back from its own document after the emission.
class TNFSeR_Giap : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The kind is the root's local name: "notaFiscal" is the platform's invoice document.
  bool LerXml() override {
    return LerPelaRaiz([](const TFiscalXmlNode& raiz) { return raiz.LocalName() == "notaFiscal"; });
  }

  bool LerXmlRps(const TFiscalXmlNode& raiz) override { return LerXmlNfse(raiz); }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    n.SituacaoNfse = snNormal;
    if (!raiz) return true;
    if (TFiscalXmlNode no = raiz.FindAnyNs("dadosPrestador")) LerPrestador(no);
    n.InfID.ID = OnlyNumber(n.Numero);
    if (TFiscalXmlNode no = raiz.FindAnyNs("dadosServico")) LerEnderecoPrestador(no);
    if (TFiscalXmlNode no = raiz.FindAnyNs("dadosTomador")) LerTomador(no);
    if (TFiscalXmlNode no = raiz.FindAnyNs("detalheServico")) LerDetalhe(no);
    return true;
  }

 private:
  static double Valor(const TFiscalXmlNode& no, const char* nome, TFiscalTipoCampo tipo = tcDe2) {
    return ObterFilho(no, nome, tipo).AsFloat();
  }

  void LerPrestador(const TFiscalXmlNode& no) {
    TNFSe& n = *NFSe;
    n.DataEmissao = ObterFilho(no, "dataEmissao", tcDatVcto).AsDateTime();
    n.Competencia = n.DataEmissao;
    n.Numero = Texto(no, "numeroNota");
    n.IdentificacaoRps.Numero = Texto(no, "numeroRps");
    n.IdentificacaoRps.Serie.clear();
    n.IdentificacaoRps.Tipo = trRPS;
    n.CodigoVerificacao = Texto(no, "codigoVerificacao");
    n.Link = RestaurarEntidades(Texto(no, "link"));
    n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = Texto(no, "im");
  }

  void LerEnderecoPrestador(const TFiscalXmlNode& no) {
    auto& e = NFSe->Prestador.Endereco;
    LerTextos(no, {{"logradouro", &e.Endereco}, {"numero", &e.Numero}, {"bairro", &e.Bairro},
                   {"complemento", &e.Complemento}, {"cidade", &e.xMunicipio}, {"uf", &e.UF}, {"cep", &e.CEP},
                   {"pais", &e.xPais}});
  }

  void LerTomador(const TFiscalXmlNode& no) {
    auto& t = NFSe->Tomador;
    t.Endereco.xPais = Texto(no, "pais");
    LerPessoa(no, t, {.CpfCnpj = "documento", .InscricaoEstadual = "ie", .RazaoSocial = "nomeTomador", .Email = "email",
                      .Endereco = {.Endereco = "logradouro", .Numero = "numero", .Complemento = "complemento",
                                   .Bairro = "bairro", .xMunicipio = "cidade", .UF = "uf", .CEP = "cep"}});
  }

  void LerDetalhe(const TFiscalXmlNode& no) {
    TNFSe& n = *NFSe;
    auto& s = n.Servico;
    auto& v = s.Valores;
    if (no.FindAnyNs("Aliquota")) v.Aliquota = Valor(no, "Aliquota", tcDe3);
    LerDecimais(no, {{"pisPasep", &v.ValorPis}, {"cofins", &v.ValorCofins}, {"inss", &v.ValorInss}, {"ir", &v.ValorIr},
                     {"csll", &v.ValorCsll}, {"deducaoMaterial", &v.ValorDeducoes},
                     {"descontoIncondicional", &v.DescontoIncondicionado}});
    bool ok = false;
    v.IssRetido = FpAOwner->StrToSituacaoTributaria(ok, Texto(no, "issRetido"));
    v.AliquotaPis = v.AliquotaCofins = v.AliquotaInss = v.AliquotaIr = v.AliquotaCsll = 0;
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    n.OutrasInformacoes = RestaurarQuebras(Texto(no, "obs"));
    if (TFiscalXmlNode item = no.FindAnyNs("item")) {
      s.CodigoCnae = Texto(item, "cnae");
      // The document carries the item's digits only (1401 for 14.01): read back in the model's form.
      const std::string codigo = Texto(item, "codigo");
      s.ItemListaServico = OnlyNumber(codigo).empty() ? codigo : NormatizarItemServico(codigo);
      s.Discriminacao = RestaurarQuebras(Texto(item, "descricao"));
      if (item.FindAnyNs("aliquota")) v.Aliquota = Valor(item, "aliquota", tcDe3);
      v.ValorServicos = Valor(item, "valor");
      // Items written into the description replace the invoice's (read twice, they were doubled).
      if (s.Discriminacao.find('[') != std::string::npos && s.Discriminacao.find('{') != std::string::npos)
        s.ItemServico.Clear();
      LerItensDiscriminacao(s.Discriminacao);
    }
    v.ValorIss = Dinheiro(v.ValorServicos * v.Aliquota / 100);
    v.ValorLiquidoNfse =
        Dinheiro(v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado + v.ValorIssRetido));
    v.BaseCalculo = v.ValorLiquidoNfse;
    v.ValorTotalNotaFiscal = Dinheiro(v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado);
  }
};

// ------------------------------------------------------------------------------ web service

// The platform authenticates each request by two headers of its own (the base's authorization header
// is not sent).
template <class Transporte>
class TWebserviceGiap : public TWebserviceDeclarado<Transporte> {
 public:
  using TWebserviceDeclarado<Transporte>::TWebserviceDeclarado;

 protected:
  std::optional<std::string> Autorizacao() override {
    return this->FContexto.Emitente.InscMun + "-" + this->FPOpcoes.WSChaveAutoriz;
  }
  void IncluirCabecalhosHttp(fiscal::TFiscalHttpClient& http) override {
    TWebserviceDeclarado<Transporte>::IncluirCabecalhosHttp(http);
    http.AddHeader("postman-token", this->FPOpcoes.WSChaveAutoriz);
  }
};

// ------------------------------------------------------------------------------ profile

template <class W, class R>
TPerfilProprio PerfilGiapDe() {
  TPerfilProprio p;
  // The cancellation's reply is the batch and the RPS alone: it names no note.
  p.CancelamentoSemNota = true;
  p.SemSubstituicao = true;
  p.ElementoRps = "";  // each RPS goes into the batch as written
  p.Identificador = "";
  p.QuebradeLinha = "\\\\";
  p.UseCertificateHTTP = false;
  p.UseAuthorizationHeader = true;
  p.ModoEnvio = meLoteAssincrono;
  p.ConsultaNFSe = false;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerChaveAutorizacao};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, true}, {&S::ConsultarRps, true}, {&S::CancelarNfse, true}};
  p.NameSpaceDocumento = "";
  p.Validar = false;  // the platform publishes no schema
  p.Codigos = &CodigosGiap;
  p.Escritor = &TPerfilProprio::CriarEscritor<W>;
  p.Leitor = &TPerfilProprio::CriarLeitor<R>;
  p.Cliente = &TPerfilProprio::CriarCliente<TWebserviceGiap<TFiscalNFSeWebserviceNoSoap>>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    provedor.ConfigGeral().Autenticacao.RequerCertificado = false;
    auto& m = provedor.ConfigMsgDados();
    m.XmlRps.InfElemento = m.LoteRps.InfElemento = "notaFiscal";
    m.XmlRps.DocElemento = m.LoteRps.DocElemento = "nfe";
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::NoSoap;
  L.MimeType = "application/xml";
  L.Corpo = TFormaCorpo::DadosPuros;
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.BaseAcao = TBaseAcao::Nenhuma;  // the plain transport's SOAPAction header goes empty
  // A reply that is no XML (a bare message) made the platform's message list; else UTF-8, entities
  // decoded once ("&amp;" kept readable), the declaration, blanks beside the tags and line breaks
  // removed, trimmed.
  L.Limpeza = {"MB8GXWLT", {}, {},
               "<nfeReposta><notaFiscal><messages><code></code><message>{MENSAGEM}</message><Correcao></Correcao>"
               "</messages></notaFiscal></nfeReposta>"};
  L.Operacoes = {{tmRecepcionar, "", "", {}}, {tmConsultarNFSePorRps, "", "", {}}, {tmCancelarNFSe, "", "", {}}};
  return p;
}

}  // namespace

// The Intertec platform takes the same documents and service (its client is Giap's too).
using TNFSeW_Intertec = TNFSeW_Giap;
using TNFSeR_Intertec = TNFSeR_Giap;

namespace {
TPerfilProprio PerfilGiap() { return PerfilGiapDe<TNFSeW_Giap, TNFSeR_Giap>(); }
TPerfilProprio PerfilIntertec() { return PerfilGiapDe<TNFSeW_Intertec, TNFSeR_Intertec>(); }
}  // namespace

}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Giap, TFiscalNFSeProviderProprio, PerfilGiap)
NFSE_DECLARAR_ADAPTADOR(Intertec, TFiscalNFSeProviderProprio, PerfilIntertec)

namespace nfse {
namespace {

using TFiscalXmlNode = fiscal::TFiscalXmlNode;

// The messages and replies of both platforms.
template <class Declarado>
class TProvedorGiap : public Declarado {
 public:
  using Declarado::Declarado;

 protected:
  using P = TFiscalNFSeProvider;

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    R.ArquivoEnvio = "<nfe>" + params.Xml + "</nfe>";
  }

  // By the verification code alone (the RPS is not sent).
  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    if (R.CodigoVerificacao.empty()) return P::AdicionarErro(R, Cod117, Desc117);
    const auto& emitente = this->Configuracoes().Geral().Emitente;
    R.ArquivoEnvio = "<consulta>" + ElementoEscapado("inscricaoMunicipal", fiscal::OnlyNumber(emitente.InscMun)) +
                     ElementoEscapado("codigoVerificacao", R.CodigoVerificacao) + "</consulta>";
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.CodCancelamento.empty()) return P::AdicionarErro(R, Cod109, Desc109);
    if (c.NumeroNFSe.empty()) return P::AdicionarErro(R, Cod108, Desc108);
    R.ArquivoEnvio = "<nfe><cancelaNota>" + ElementoEscapado("codigoMotivo", c.CodCancelamento) +
                     ElementoEscapado("numeroNota", c.NumeroNFSe) + "</cancelaNota></nfe>";
  }

  // ---- replies ----

  // The code and text of a message: its attributes, else its child elements (the form a bare-text
  // reply is given).
  static std::string Parte(const TFiscalXmlNode& m, const char* nome) {
    const std::string atributo = pk::trimBlanks(m.GetAttribute(nome));
    return atributo.empty() ? TNFSeRClass::Texto(m, nome) : atributo;
  }
  // The messages of one invoice of the reply, unless its status is 200; false when it added any.
  static bool LerMensagens(const TFiscalXmlNode& nota, TNFSeWebserviceResponse& R) {
    if (TNFSeRClass::ObterFilho(nota, "statusEmissao", fiscal::tcInt).AsInteger() == 200) return true;
    bool limpa = true;
    for (const auto& m : nota.FindAllAnyNs("messages")) {
      R.Erros.Add(Parte(m, "code"), Parte(m, "message"));
      limpa = false;
    }
    return limpa;
  }
  // Every invoice of the reply, not the first one only.
  static void LerListaMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    for (const auto& nota : raiz.FindAllAnyNs("notaFiscal")) LerMensagens(nota, R);
  }

  // Each accepted invoice of the reply goes to the invoice of the list with its RPS number: the number,
  // verification code and link set, its own document written again and kept as its NFS-e. An invoice
  // of the reply that the list does not hold is skipped with an alert.
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      const auto notas = raiz.FindAllAnyNs("notaFiscal");
      if (notas.empty()) return P::AdicionarErro(R, Cod203, Desc203);
      for (const auto& no : notas) {
        if (!LerMensagens(no, R)) continue;
        const std::string numero = TNFSeRClass::Texto(no, "numeroNota");
        const std::string codigo = TNFSeRClass::Texto(no, "codigoVerificacao");
        const std::string link = RestaurarEntidades(TNFSeRClass::Texto(no, "link"));
        const std::string rps = TNFSeRClass::Texto(no, "numeroRps");
        R.NumeroNota = numero;
        R.CodigoVerificacao = codigo;
        R.Situacao = TNFSeRClass::Texto(no, "statusEmissao");
        R.Link = link;
        R.NumeroRps = rps;
        auto& resumo = R.Resumos.New();
        resumo.NumeroNota = numero;
        resumo.CodigoVerificacao = codigo;
        resumo.NumeroRps = rps;
        resumo.Link = link;
        resumo.Situacao = R.Situacao;
        TNotaFiscal* nota = rps.empty() ? nullptr : this->FiscalNFSe().NotasFiscais().FindByRps(rps);
        if (!nota) {
          R.Alertas.Add("", "A NFS-e " + numero + " do RPS " + rps + " não corresponde a nenhuma nota da lista.");
          continue;
        }
        TNFSe& n = nota->NFSe();
        n.Numero = numero;
        n.CodigoVerificacao = codigo;
        n.Link = link;
        // The RPS as sent stays the invoice's RPS; the document with the number is its NFS-e.
        const std::string rpsEnviado = nota->XmlRps;
        const std::string documento = nota->GerarXML();
        nota->XmlRps = rpsEnviado;
        nota->SetXmlNfse(documento);
        this->GravarXmlNfse(*nota);
      }
    });
    R.Sucesso = R.Erros.Count() == 0;
  }

  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    bool encontrada = false;
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R);
      R.CodigoVerificacao = TNFSeRClass::Texto(raiz, "codigoVerificacao");
      const std::string existe = TNFSeRClass::Texto(raiz, "notaExiste");
      if (existe == "Sim") {
        R.DescSituacao = "Nota Autorizada";
        encontrada = true;
      } else if (existe == "Cancelada") {
        R.DescSituacao = "Nota Cancelada";
        R.Cancelamento->DataHora = TNFSeRClass::ObterFilho(raiz, "dataCancelamento", fiscal::tcDatVcto).AsDateTime();
        R.Cancelamento->Motivo = "Nota Cancelada";
        encontrada = true;
      } else {
        R.DescSituacao = "Nota não Encontrada";
        // The platform's own answer that the RPS has no note (not a reply that lacks the element).
        R.NaoEncontrada = !existe.empty();
      }
      R.NumeroNota = TNFSeRClass::Texto(raiz, "numeroNota");
      R.Link = RestaurarEntidades(TNFSeRClass::Texto(raiz, "wsLink"));
    });
    // An invoice the platform does not know is no success.
    R.Sucesso = R.Erros.Count() == 0 && encontrada;
    if (R.Erros.Count() > 0) R.NaoEncontrada = false;
  }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R);
      R.NumeroLote = TNFSeRClass::Texto(raiz, "NumeroLote");
      if (raiz.FindAllAnyNs("notaFiscal").empty()) P::AdicionarErro(R, Cod203, Desc203);
    });
    R.Sucesso = R.Erros.Count() == 0;
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Giap, nfse::TProvedorGiap<nfse::TFiscalNFSeProviderGiap>)
NFSE_REGISTRAR_PROVEDOR(Intertec, nfse::TProvedorGiap<nfse::TFiscalNFSeProviderIntertec>)
