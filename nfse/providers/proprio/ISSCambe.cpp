// ISSCambe: one RPS per request as the platform's own declaration of service
// ("declaracaoPrestacaoServico"), over SOAP 1.1 with the user's credentials in a SOAP header; the
// platform answers at once with a mirror of the issued NFS-e ("EspelhoXML") in a list of NFS-e data,
// and also lists the invoices of a number range or a period.
#include <string>

#include "fiscal/datetime.h"
#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/escritor_leitor.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"

namespace nfse {

namespace {

using namespace fiscal;

// The paths of the platform's schema and security namespaces; their host is the platform's.
constexpr const char* kCaminhoSchema = "/nfse-ws/xmlschema/v1_0";
constexpr const char* kCaminhoSeguranca = "/nfse-ws/security";

// "http://" and the host (with its port) of an address.
std::string ServidorDe(const std::string& url) {
  size_t ini = url.find("://");
  ini = ini == std::string::npos ? 0 : ini + 3;
  const size_t fim = url.find_first_of("/?#", ini);
  return "http://" + url.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
}

// ------------------------------------------------------------------------------ writer

class TNFSeW_ISSCambe : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  // The rate in percent with four decimals, whatever the municipality's Params say.
  void ConfigurarEscrita() override {
    TNFSeWClass::ConfigurarEscrita();
    FormatoAliq = tcDe4;
    DivAliq100 = false;
  }

  bool GerarXml() override {
    // Line breaks of the texts go as the provider's line-break text, which the reader turns back:
    // the message travels without line breaks.
    TFiscalXmlNode raiz = AbrirDocumento("declaracaoPrestacaoServico");
    Opcoes().RetirarEspacos = false;
    const TNFSe& n = *NFSe;

    if (!n.IdentificacaoRps.Numero.empty()) {
      TFiscalXmlNode rps = CriarElemento("RPS");
      AnexarCampo(rps, tcInt, "RPSNumero", 1, 10, 1, OnlyNumber(n.IdentificacaoRps.Numero));
      AnexarCampo(rps, tcDat, "RPSDataEmissao", 1, 10, 1, n.DataEmissao);
      raiz.AppendChild(rps);
    }

    TFiscalXmlNode prestador = CriarElemento("dadosPrestador");
    // Registrations go as their digits (a formatted one is no integer).
    AnexarCampo(prestador, tcInt, "prestadorCMC", 1, 9, 1, OnlyNumber(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal));
    raiz.AppendChild(prestador);

    const auto& t = n.Tomador;
    TFiscalXmlNode tomador = CriarElemento("dadosTomador");
    EscreverCampos(*this, tomador, {{tcStr, "tipoTomador", 1, 1, 1, FpAOwner->TipoPessoaToStr(t.IdentificacaoTomador.Tipo)},
                                    {tcStr, "tomadorCPFCNPJ", 1, 14, 0, t.IdentificacaoTomador.CpfCnpj},
                                    {tcStr, "tomadorInscricaoEstadual", 1, 15, 0, t.IdentificacaoTomador.InscricaoEstadual},
                                    {tcInt, "tomadorCMC", 1, 9, 0, OnlyNumber(t.IdentificacaoTomador.InscricaoMunicipal)},
                                    {tcStr, "tomadorRazaoSocial", 1, 60, 0, t.RazaoSocial},
                                    {tcStr, "tomadorLogradouro", 1, 40, 0, t.Endereco.Endereco},
                                    {tcStr, "tomadorNumero", 1, 6, 0, t.Endereco.Numero},
                                    {tcStr, "tomadorComplemento", 1, 30, 0, t.Endereco.Complemento},
                                    {tcStr, "tomadorBairro", 1, 40, 0, t.Endereco.Bairro},
                                    {tcStr, "tomadorCEP", 1, 8, 0, OnlyNumber(t.Endereco.CEP)},
                                    {tcInt, "tomadorMunicipio", 1, 9, 0, OnlyNumber(t.Endereco.CodigoMunicipio)},
                                    {tcStr, "tomadorUF", 1, 2, 0, t.Endereco.UF},
                                    {tcStr, "tomadorEmail", 1, 50, 0, t.Contato.Email},
                                    {tcInt, "tomadorPais", 1, 5, 0, t.Endereco.CodigoPais}});
    raiz.AppendChild(tomador);

    const auto& s = n.Servico;
    const auto& v = s.Valores;
    TFiscalXmlNode demais = CriarElemento("demaisDados");
    EscreverCampos(*this, demais, {{tcInt, "servicoISS", 1, 9, 1, OnlyNumber(s.ItemListaServico)},
                                   {tcStr, "codigoObra", 1, 15, 0, n.ConstrucaoCivil.CodigoObra},
                                   {tcStr, "ART", 1, 20, 0, n.ConstrucaoCivil.Art},
                                   {tcStr, "incentivoFiscal", 1, 5, 1, std::string("false")}});
    AnexarCampo(demais, tcStr, "optanteSimplesNacional", 1, 5, 1,
          std::string(n.OptanteSimplesNacional == snSim ? "true" : n.OptanteSimplesNacional == snNao ? "false" : ""));
    EscreverCampos(*this, demais, {{tcDe4, "aliquota", 1, 6, 1, NormatizarAliquota(v.Aliquota, false)},
                                   {tcInt, "ISSDevido", 1, 1, 1, FpAOwner->SituacaoTribToStr(n.SituacaoTrib)},
                                   {tcInt, "paisPrestacao", 1, 5, 0, s.CodigoPais},
                                   {tcStr, "municipioPrestacao", 1, 9, 0, s.CodigoMunicipio},
                                   {tcDe2, "servicoValor", 1, 15, 1, v.ValorServicos},
                                   {tcDe2, "valorBaseCalculo", 1, 15, 1, v.BaseCalculo},
                                   {tcInt, "tipoDeducao", 1, 1, 1, std::string("1")},
                                   {tcDe2, "valorDeducao", 1, 15, 1, v.ValorDeducoes},
                                   {tcDe2, "valorIR", 1, 15, 1, v.ValorIr}, {tcDe2, "valorPIS", 1, 15, 1, v.ValorPis},
                                   {tcDe2, "valorCOFINS", 1, 15, 1, v.ValorCofins},
                                   {tcDe2, "valorCSLL", 1, 15, 1, v.ValorCsll},
                                   {tcDe2, "valorINSS", 1, 15, 1, v.ValorInss},
                                   {tcStr, "servicoDiscriminacao", 1, 1400, 0, s.Discriminacao}});
    raiz.AppendChild(demais);
    return true;
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_ISSCambe : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The kind of document is its root's local name: "declaracaoPrestacaoServico" is our RPS, anything
  // else the platform's reply holding the NFS-e.
  bool LerXml() override {
    return LerPelaRaiz([](const TFiscalXmlNode& raiz) { return raiz.LocalName() != "declaracaoPrestacaoServico"; },
                       true);
  }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    TFiscalXmlNode no = raiz.FindAnyNs("ListaDadosNFSeInfo");
    for (const char* passo : {"DadosNFSe", "EspelhoXML", "NFSe"}) no = no ? no.FindAnyNs(passo) : no;
    if (!no) return true;
    TNFSe& n = *NFSe;
    bool ok;

    if (TFiscalXmlNode id = no.FindAnyNs("identificacaoNFSe")) {
      n.Numero = Texto(id, "numero");
      n.CodigoVerificacao = Texto(id, "codigoVerificacao");
      n.Link = RestaurarEntidades(Texto(id, "linkImpressao"));
      n.DataEmissao = ObterFilho(id, "dataEmissao", tcDatHor).AsDateTime();
      n.Competencia = Competencia(Texto(id, "anoCompetencia"), Texto(id, "mesCompetencia"));
    }
    n.dhRecebimento = Now();
    n.SituacaoNfse = snNormal;

    if (TFiscalXmlNode sub = no.FindAnyNs("substituicaoNFSe")) {
      n.NfseSubstituidora = Texto(sub, "NFSeSubstituta");
      n.NfseSubstituida = Texto(sub, "NFSeSubstituida");
    }

    TFiscalXmlNode dados = no.FindAnyNs("dadosNFSe");
    if (TFiscalXmlNode p = dados ? dados.FindAnyNs("dadosPrestador") : TFiscalXmlNode()) {
      auto& pr = n.Prestador;
      LerPessoa(p, pr, {.CpfCnpj = "prestadorCNPJ", .InscricaoMunicipal = "prestadorCMC",
                        .RazaoSocial = "prestadorRazaoSocial", .NomeFantasia = "prestadorNomeFantasia",
                        .Endereco = {.Endereco = "prestadorLogradouro", .Numero = "prestadorNumero",
                                     .Complemento = "prestadorComplemento", .Bairro = "prestadorBairro",
                                     .CodigoMunicipio = "prestadorMunicipio", .UF = "prestadorUF",
                                     .CEP = "prestadorCEP"}});
      CompletarMunicipio(pr.Endereco);
      pr.Contato.Telefone = Texto(p, "prestadorTelefone");
      pr.Contato.Email = Texto(p, "prestadorEmail");
    }
    if (TFiscalXmlNode t = dados ? dados.FindAnyNs("dadosTomador") : TFiscalXmlNode()) LerTomador(t);

    if (TFiscalXmlNode d = no.FindAnyNs("demaisDados")) {
      auto& s = n.Servico;
      auto& v = s.Valores;
      n.OptanteSimplesNacional = Texto(d, "optanteSimplesNacional") == "true" ? snSim : snNao;
      n.IncentivadorCultural = Texto(d, "incentivoFiscal") == "true" ? snSim : snNao;
      const std::string item = Texto(d, "servicoISS");
      s.ItemListaServico = NormatizarItemServico(item);
      s.xItemListaServico = ObterDescricaoServico(OnlyNumber(s.ItemListaServico));
      s.Discriminacao = RestaurarQuebras(Texto(d, "servicoDiscriminacao"));
      LerItensDiscriminacao(s.Discriminacao);
      auto& vn = n.ValoresNfse;
      vn.ValorLiquidoNfse = ObterFilho(d, "servicoValor", tcDe2).AsFloat();
      vn.BaseCalculo = ObterFilho(d, "valorBaseCalculo", tcDe2).AsFloat();
      vn.Aliquota = ObterFilho(d, "aliquota", tcDe4).AsFloat() * 100;
      vn.ValorIss = ObterFilho(d, "valorISS", tcDe2).AsFloat();
      v.ValorDeducoes = ObterFilho(d, "valorDeducao", tcDe2).AsFloat();
      v.ValorServicos = vn.ValorLiquidoNfse;
      v.BaseCalculo = vn.BaseCalculo;
      v.Aliquota = vn.Aliquota;
      v.ValorIss = vn.ValorIss;
      v.ValorIr = ObterFilho(d, "valorIR", tcDe2).AsFloat();
      v.ValorPis = ObterFilho(d, "valorPIS", tcDe2).AsFloat();
      v.ValorCofins = ObterFilho(d, "valorCOFINS", tcDe2).AsFloat();
      v.ValorCsll = ObterFilho(d, "valorCSLL", tcDe2).AsFloat();
      v.ValorInss = ObterFilho(d, "valorINSS", tcDe2).AsFloat();
      v.IssRetido = Texto(d, "ISSRetido") == "false" ? stNormal : stRetencao;
      v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
      v.ValorLiquidoNfse = ObterFilho(d, "valorLiquidoNFSe", tcDe2).AsFloat();
      v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
      s.CodigoMunicipio = Texto(d, "municipioPrestacao");
      s.MunicipioIncidencia = MunicipioIncidencia(Texto(d, "municipioIncidencia"));
      n.OutrasInformacoes = RestaurarQuebras(Texto(d, "outrasInformacoes"));
      n.SituacaoTrib = FpAOwner->StrToSituacaoTrib(ok, Texto(d, "ISSDevido"));
      n.OrgaoGerador.CodigoMunicipio = Texto(d, "municipioOrgaoGerador");
      n.OrgaoGerador.Uf = Texto(d, "UFOrgaoGerador");
    }
    return true;
  }

  // Our declaration read back (the writer's elements, in reverse).
  bool LerXmlRps(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    bool ok;
    if (TFiscalXmlNode rps = raiz.FindAnyNs("RPS")) {
      n.IdentificacaoRps.Numero = Texto(rps, "RPSNumero");
      n.DataEmissao = ObterFilho(rps, "RPSDataEmissao", tcDat).AsDateTime();
    }
    if (TFiscalXmlNode p = raiz.FindAnyNs("dadosPrestador"))
      n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = Texto(p, "prestadorCMC");
    if (TFiscalXmlNode t = raiz.FindAnyNs("dadosTomador")) LerTomador(t);
    if (TFiscalXmlNode d = raiz.FindAnyNs("demaisDados")) {
      auto& s = n.Servico;
      auto& v = s.Valores;
      s.ItemListaServico = NormatizarItemServico(Texto(d, "servicoISS"));
      n.ConstrucaoCivil.CodigoObra = Texto(d, "codigoObra");
      n.ConstrucaoCivil.Art = Texto(d, "ART");
      n.OptanteSimplesNacional = Texto(d, "optanteSimplesNacional") == "true" ? snSim : snNao;
      v.Aliquota = ObterFilho(d, "aliquota", tcDe4).AsFloat();
      n.SituacaoTrib = FpAOwner->StrToSituacaoTrib(ok, Texto(d, "ISSDevido"));
      s.CodigoPais = static_cast<int>(ObterFilho(d, "paisPrestacao", tcInt).AsInteger());
      s.CodigoMunicipio = Texto(d, "municipioPrestacao");
      v.ValorServicos = ObterFilho(d, "servicoValor", tcDe2).AsFloat();
      v.BaseCalculo = ObterFilho(d, "valorBaseCalculo", tcDe2).AsFloat();
      v.ValorDeducoes = ObterFilho(d, "valorDeducao", tcDe2).AsFloat();
      v.ValorIr = ObterFilho(d, "valorIR", tcDe2).AsFloat();
      v.ValorPis = ObterFilho(d, "valorPIS", tcDe2).AsFloat();
      v.ValorCofins = ObterFilho(d, "valorCOFINS", tcDe2).AsFloat();
      v.ValorCsll = ObterFilho(d, "valorCSLL", tcDe2).AsFloat();
      v.ValorInss = ObterFilho(d, "valorINSS", tcDe2).AsFloat();
      s.Discriminacao = RestaurarQuebras(Texto(d, "servicoDiscriminacao"));
    }
    return true;
  }

 private:
  // The first day of the month of the competence; nothing without a year.
  static TDateTime Competencia(const std::string& ano, const std::string& mes) {
    const std::string a = OnlyNumber(ano), m = OnlyNumber(mes);
    if (a.size() != 4 || a != ano) return 0;
    const int mm = m.empty() || m != mes || m.size() > 2 ? 0 : std::stoi(m);
    if (mm < 1 || mm > 12) return 0;
    return EncodeDate(std::stoi(a), mm, 1);
  }

  // The municipality where the tax is due: an integer code (none gives 0); anything else fails the reading.
  static int MunicipioIncidencia(const std::string& texto) {
    if (texto.empty()) return 0;
    const std::string d = OnlyNumber(texto);
    if (d != texto || d.size() > 9) throw EFiscalDFeException("Código de município inválido em municipioIncidencia: \"" + texto + "\"");
    return std::stoi(d);
  }

  void LerTomador(const TFiscalXmlNode& t) {
    TNFSe& n = *NFSe;
    bool ok;
    auto& tom = n.Tomador;
    tom.IdentificacaoTomador.Tipo = FpAOwner->StrToTipoPessoa(ok, Texto(t, "tipoTomador"));
    LerPessoa(t, tom, {.CpfCnpj = "tomadorCPFCNPJ", .InscricaoMunicipal = "tomadorCMC",
                       .InscricaoEstadual = "tomadorInscricaoEstadual", .RazaoSocial = "tomadorRazaoSocial",
                       .Endereco = {.Endereco = "tomadorLogradouro", .Numero = "tomadorNumero",
                                    .Complemento = "tomadorComplemento", .Bairro = "tomadorBairro",
                                    .CodigoMunicipio = "tomadorMunicipio", .UF = "tomadorUF", .CEP = "tomadorCEP"}});
    tom.Endereco.CodigoPais = static_cast<int>(ObterFilho(t, "tomadorPais", tcInt).AsInteger());
    CompletarMunicipio(tom.Endereco);
    n.Servico.CodigoMunicipio = tom.Endereco.CodigoMunicipio;
    tom.Contato.Email = Texto(t, "tomadorEmail");
  }
};

// ------------------------------------------------------------------------------ client

// The request element declares the platform's schema namespace; every request carries the user's
// credentials in the SOAP header. Both namespaces name the platform's host: the configured schema
// namespace's, else the host the request goes to.
class TWebserviceISSCambe : public TWebserviceDeclarado<TFiscalNFSeWebserviceSoap11> {
 public:
  using TWebserviceDeclarado::TWebserviceDeclarado;

 protected:
  std::string NameSpaceSchema() const {
    return FContexto.NameSpace.empty() ? ServidorDe(this->URL) + kCaminhoSchema : FContexto.NameSpace;
  }
  std::string CabecalhoSoap(const std::string&) override {
    const std::string seguranca = ServidorDe(NameSpaceSchema()) + kCaminhoSeguranca;
    return "<auth:authentication xmlns:auth=\"" + XmlEscape(seguranca) + "\"><auth:username>" +
           XmlEscape(this->FPOpcoes.WSUser) + "</auth:username><auth:password>" + XmlEscape(this->FPOpcoes.WSSenha) +
           "</auth:password><auth:CNPJ>" + OnlyNumber(CnpjEmitente()) + "</auth:CNPJ></auth:authentication>";
  }
  std::string CnpjEmitente() const { return this->FContexto.Emitente.CNPJ; }
};

// ------------------------------------------------------------------------------ profile

TPerfilProprio PerfilISSCambe() {
  TPerfilProprio p;
  p.ElementoRps = "";  // each RPS goes into the batch as written
  p.Identificador = "";
  p.UseCertificateHTTP = false;
  p.ModoEnvio = meUnitario;
  p.ConsultaNFSe = false;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarUnitario, true}, {&S::ConsultarFaixaNfse, true}};
  p.Xsd = "nfse-cambe-schema-v1_0.xsd";
  p.Validar = false;
  p.Codigos = [](TTabelasCodigos& c) {
    c.TipoPessoa.Linhas = {{tpPJdoMunicipio, "1"}, {tpPJforaMunicipio, "2"}, {tpPF, "3"},
                           {tpPFNaoIdentificada, "4"}, {tpPJforaPais, "5"}};
    // Exempt and immune share "5": written alike, read as immune.
    c.SituacaoTrib.Linhas = {{tsTributadaNoPrestador, "1"}, {tsFixo, "2"}, {tsTibutadaNoTomador, "3"},
                             {tsOutroMunicipio, "4"}, {tsIsenta, "5"}, {tsImune, "5"}, {tsNaoTributada, "6"}};
  };
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_ISSCambe>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_ISSCambe>;
  p.Cliente = &TPerfilProprio::CriarCliente<TWebserviceISSCambe>;

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  L.Corpo = TFormaCorpo::SimplesNoElemento;
  // The request element declares the schema namespace as the default one.
  L.PrefixoNameSpace = "";
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  p.AjustarContexto = [](TContextoLigacao& c, const std::string& url, const TFiscalNFSeConfigParams&) {
    if (c.NameSpace.empty()) c.NameSpace = ServidorDe(url) + kCaminhoSchema;
  };
  L.BaseAcao = TBaseAcao::Nenhuma;
  // The body's content; its entities decoded once (a document escaped in the mirror becomes markup,
  // "&amp;" stays readable).
  L.Limpeza = {"BG", {}};
  L.Operacoes = {TOperacaoWs(tmGerar, "GeracaoNFSeRequest", "", {}),
                 TOperacaoWs(tmConsultarNFSePorFaixa, "ConsultarNFSeRequest", "", {})};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ISSCambe, TFiscalNFSeProviderProprio, PerfilISSCambe)

namespace nfse {
namespace {

using mensagens::Elemento;
using mensagens::LerResposta;

class TProvedorISSCambe : public TFiscalNFSeProviderISSCambe {
 public:
  using TFiscalNFSeProviderISSCambe::TFiscalNFSeProviderISSCambe;

 protected:
  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override { R.ArquivoEnvio = params.Xml; }

  // A message without a root: what the platform puts into its request element. Values escaped.
  void MontarConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R) override {
    const auto& inf = *R.InfConsultaNFSe;
    R.Metodo = tmConsultarNFSePorFaixa;
    const std::string prestador =
        "<dadosPrestador>" + Elemento("", "prestadorCMC", OnlyNumber(Configuracoes().Geral().Emitente.InscMun)) +
        "</dadosPrestador>";
    std::string faixa;
    if (inf.tpConsulta == tcPorFaixa) {
      if (inf.NumeroIniNFSe.empty()) return AdicionarErro(R, Cod105, Desc105);
      if (inf.NumeroFinNFSe.empty()) return AdicionarErro(R, Cod106, Desc106);
      faixa = "<faixaNumero>" + Elemento("", "numeroInicial", XmlEscape(inf.NumeroIniNFSe)) +
              Elemento("", "numeroFinal", XmlEscape(inf.NumeroFinNFSe)) + "<tipoFaixa>1</tipoFaixa></faixaNumero>";
    } else if (inf.DataInicial > 0 && inf.DataFinal > 0) {
      faixa = "<faixaData>" + Elemento("", "dataInicial", FormatDateTime("yyyy-mm-dd", inf.DataInicial)) +
              Elemento("", "dataFinal", FormatDateTime("yyyy-mm-dd", inf.DataFinal)) +
              "<tipoFaixa>1</tipoFaixa></faixaData>";
    }
    R.ArquivoEnvio = "<servicosTomados>2</servicosTomados>" + faixa + prestador;
  }

  // ---- replies ----

  // Each MensagemRetorno of the reply's list with a text is an error; one of a code without text is an
  // alert (the platform writes such items beside the NFS-e it issued: they refuse nothing).
  static void LerMensagens(TNFSeWebserviceResponse& R, const TFiscalXmlNode& no) {
    static const TListaMensagens lista{.Grupos = {"ListaMensagemRetorno"}, .ExigeGrupo = true,
                                       .Item = "MensagemRetorno", .Codigo = "Codigo", .Mensagem = "Mensagem",
                                       .Correcao = "Correcao", .IgnorarSemTexto = true, .SemTextoAlerta = true};
    LerMensagensDaLista(no, R, lista);
  }

  static TFiscalXmlNode Identificacao(const TFiscalXmlNode& dados) {
    TFiscalXmlNode no = dados;
    for (const char* passo : {"EspelhoXML", "NFSe", "identificacaoNFSe"}) no = no ? no.FindAnyNs(passo) : no;
    return no;
  }

  // The reply's NFS-e: the number and link of the first into the response; each attached to the
  // invoice of the list with its NFS-e number, else to `enviada` (the RPS the emission sent), else
  // loaded as an invoice of its own. Errors come under the root or beside the NFS-e data, in the
  // list of NFS-e data; a reply that states errors attaches nothing.
  void LerNotas(TNFSeWebserviceResponse& R, TNotaFiscal* enviada) {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerMensagens(R, raiz);
      TFiscalXmlNode lista = raiz.FindAnyNs("ListaDadosNFSeInfo");
      if (lista) LerMensagens(R, lista);
      // (Beside errors, the notes the reply lists are still read: the confirmation rule decides.)
      if (R.Erros.Count() > 0 && !lista) return;
      const auto dados = lista ? lista.FindAllAnyNs("DadosNFSe") : std::vector<TFiscalXmlNode>();
      auto& notas = FiscalNFSe().NotasFiscais();
      bool primeira = true;
      for (const auto& d : dados) {
        TFiscalXmlNode id = Identificacao(d);
        if (!id) continue;
        const std::string numero = TNFSeRClass::Texto(id, "numero");
        if (primeira) {
          R.NumeroNota = numero;
          R.CodigoVerificacao = TNFSeRClass::Texto(id, "codigoVerificacao");
          mensagens::CodigoVerificacaoProprio(R, R.CodigoVerificacao);
          R.Link = RestaurarEntidades(TNFSeRClass::Texto(id, "linkImpressao"));
        }
        // One document per NFS-e: the reply itself when it holds one, else the NFS-e in a list of its own.
        const std::string documento =
            dados.size() == 1 ? raiz.OuterXml()
                              : "<Resposta><ListaDadosNFSeInfo>" + d.OuterXml() + "</ListaDadosNFSeInfo></Resposta>";
        TNotaFiscal* nota = numero.empty() ? nullptr : notas.FindByNFSe(numero);
        if (!nota && primeira) nota = enviada;
        nota = AnexarXmlNfse(nota, documento);
        if (nota)
          GravarXmlNfse(*nota);
        else
          AdicionarEvento(R, false, "", "NFS-e " + numero + " não lida.");
        primeira = false;
      }
      if (R.Erros.Count() == 0 && primeira) AdicionarErro(R, Cod203, Desc203);
    });
    R.Sucesso = R.Erros.Count() == 0;
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    auto& notas = FiscalNFSe().NotasFiscais();
    LerNotas(R, notas.Count() == 1 ? &notas.First() : nullptr);
  }
  void LerRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R) override { LerNotas(R, nullptr); }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(ISSCambe, nfse::TProvedorISSCambe)
