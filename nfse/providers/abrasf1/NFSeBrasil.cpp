// NFSeBrasil: an RPS close to the ABRASF 1.00 one (its own service, taker and address groups, a root
// without namespace) and NFS-e in the platform's own names and formats ("DD/MM/YYYY" dates, amounts
// such as 1.234,56), over an RPC-style SOAP 1.1 service: each operation takes one plain value (the
// batch as a string, a protocol, an RPS or an NFS-e number) and the issuer's municipality, CNPJ and
// access key. Replies come in the platform's own shape (RespostaLoteRps, status, protocolo, notas).
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {

using fiscal::TFiscalXmlNode;

// ------------------------------------------------------------------------------ the RPS

class TNFSeW_NFSeBrasil : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;

  // The root Rps has no namespace.
  bool GerarXml() override {
    IniciarRps(false).AppendChild(GerarInfRps());
    return true;
  }

  void ConfigurarEscrita() override {
    TNFSeW_ABRASFv1::ConfigurarEscrita();
    FormatoAliq = fiscal::tcDe2;
    NrOcorrComplTomador = NrOcorrFoneTomador = NrOcorrEmailTomador = NrOcorrAliquota = NrOcorrValorDeducoes =
        NrOcorrValorPis = NrOcorrValorCofins = NrOcorrValorInss = NrOcorrValorIr = NrOcorrValorCsll = NrOcorrValorIss =
            NrOcorrOutrasRet = NrOcorrDescIncond = NrOcorrDescCond = 1;
    NrOcorrBaseCalc = NrOcorrValLiq = NrOcorrOptanteSN = NrOcorrIncentCult = NrOcorrValorISSRetido_1 =
        NrOcorrValorISSRetido_2 = -1;
  }

  // The Id is the RPS number as it stands.
  void DefinirIdRps() override { NFSe->InfID.ID = NFSe->IdentificacaoRps.Numero; }

  // Valores, the municipal tax code, the CNAE, the description and the municipality; no service item.
  fiscal::TFiscalXmlNode GerarServico() override {
    const auto& s = NFSe->Servico;
    TFiscalXmlNode no = CriarElemento("Servico");
    no.AppendChild(GerarValores());
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#30", "CodigoTributacaoMunicipio", 1, 20, 0, s.CodigoTributacaoMunicipio,
                               "Codigo de tributação pelo ISSQN do municipio"));
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#31", "CodigoCnae", 1, 7, 1, fiscal::OnlyNumber(s.CodigoCnae),
                               "Classificação Nacional de Atividades Econômicas"));
    std::string discriminacao = s.Discriminacao;
    fiscal::ReplaceAll(discriminacao, ";", FpAOwner->ConfigGeral().QuebradeLinha);
    // The platform's municipality 3304557 takes the description as it stands.
    const bool textoLivre = NFSe->Prestador.Endereco.CodigoMunicipio == "3304557";
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#32", "Discriminacao", 1, 2000, 1, discriminacao,
                               "Discriminação do Serviço", !textoLivre));
    no.AppendChild(GerarCodigoMunicipio());
    return no;
  }

  // The taker: its identification only in the country, the name, the address and then the e-mail and
  // phone (no Contato group). The name goes as it stands: the document escapes it once.
  fiscal::TFiscalXmlNode GerarTomador() override {
    const auto& t = NFSe->Tomador;
    if (t.IdentificacaoTomador.CpfCnpj.empty() && t.RazaoSocial.empty() && t.Endereco.Endereco.empty() &&
        t.Contato.Telefone.empty() && t.Contato.Email.empty())
      return {};
    TFiscalXmlNode no = CriarElemento("Tomador");
    if (t.Endereco.UF != "EX" && (!t.IdentificacaoTomador.CpfCnpj.empty() || !t.IdentificacaoTomador.InscricaoMunicipal.empty()))
      no.AppendChild(GerarIdentificacaoTomador());
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#38", "RazaoSocial", 1, 115, 0, t.RazaoSocial, "Razão social ou Nome"));
    no.AppendChild(GerarEndereco());
    no.AppendChild(
        AdicionarNo(fiscal::tcStr, "#46", "Email", 1, 80, NrOcorrEmailTomador, t.Contato.Email, "Endereço de E-mail"));
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#47", "Telefone", 1, 11, NrOcorrFoneTomador,
                               fiscal::OnlyNumber(t.Contato.Telefone), "Telefone"));
    return no;
  }

  // The taker's address without a country code.
  fiscal::TFiscalXmlNode GerarEndereco() override {
    return GerarGrupoEndereco({.Complemento = NrOcorrComplTomador},
                              [this] { return GerarMunicipioPaisTomador(0, -1, "#45"); });
  }
};

// Amounts as the platform writes them: every "." dropped, then "," or "." taken as the decimal
// separator (1.234,56 is 1234.56); empty or unreadable is 0.
double ValorNFSeBrasil(std::string texto) {
  texto.erase(std::remove(texto.begin(), texto.end(), '.'), texto.end());
  texto = pk::trimBlanks(texto);
  const size_t virgula = texto.rfind(',');
  if (virgula != std::string::npos) {
    std::string inteiro = texto.substr(0, virgula);
    inteiro.erase(std::remove(inteiro.begin(), inteiro.end(), ','), inteiro.end());
    texto = inteiro + "." + texto.substr(virgula + 1);
  }
  if (texto.empty()) return 0;
  char* fim = nullptr;
  const double v = std::strtod(texto.c_str(), &fim);
  return fim && *fim == '\0' ? v : 0;
}

class TNFSeR_NFSeBrasil : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;

  // The NFS-e in hand or in its CompNfse child: the platform's InfNfse, then the cancellation, the
  // substitution and the link.
  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    if (!raiz) return true;
    TFiscalXmlNode no = raiz.FindAnyNs("CompNfse");
    if (!no) no = raiz;
    LerInfNfse(no.FindAnyNs("Nfse"));
    LerNfseCancelamento(no);
    LerNfseSubstituicao(no);
    LerCampoLink();
    return true;
  }

  void LerInfNfse(const TFiscalXmlNode& no) override {
    TFiscalXmlNode inf = no.FindAnyNs("InfNfse");
    if (!inf) return;
    TNFSe& n = *NFSe;
    n.Numero = Texto(inf, "Numero");
    n.CodigoVerificacao = Texto(inf, "CodigoVerificacao");
    n.DataEmissao = ObterFilho(inf, "DataEmissao", fiscal::tcDatVcto).AsDateTime();
    n.NfseSubstituida = Texto(inf, "NfseSubstituida");
    // The NFS-e names its RPS's number alone: the series stays the one the RPS was sent with.
    n.IdentificacaoRps.Numero = Texto(inf, "NumeroRps");
    n.IdentificacaoRps.Tipo = trRPS;
    n.DataEmissaoRps = ObterFilho(inf, "DataEmissaoRps", fiscal::tcDatVcto).AsDateTime();
    LerIndicadores(inf);
    n.Competencia = Competencia(Texto(inf, "Competencia"));
    n.OutrasInformacoes = RestaurarQuebras(Texto(inf, "OutrasInformacoes"));
    LerServicoNFSeBrasil(inf);
    n.ValorCredito = ObterFilho(inf, "ValorCredito", fiscal::tcDe2).AsFloat();
    if (TFiscalXmlNode p = inf.FindAnyNs("PrestadorServico")) {
      if (TFiscalXmlNode id = p.FindAnyNs("IdentificacaoPrestador")) {
        n.Prestador.IdentificacaoPrestador.CpfCnpj = Texto(id, "CNPJ");
        n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
      }
      n.Prestador.RazaoSocial = Texto(p, "RazaoSocial");
      n.Prestador.NomeFantasia = Texto(p, "NomeFantasia");
      if (TFiscalXmlNode e = p.FindAnyNs("Endereco")) LerEnderecoABRASF(e, n.Prestador.Endereco, {}, true);
      LerContato(p, n.Prestador.Contato);
    }
    if (TFiscalXmlNode t = inf.FindAnyNs("TomadorServico")) {
      if (TFiscalXmlNode id = t.FindAnyNs("IdentificacaoTomador")) {
        TFiscalXmlNode doc = id.FindAnyNs("CpfCnpj");
        n.Tomador.IdentificacaoTomador.CpfCnpj = doc && !doc.Childs().empty() ? LerCpfCnpjABRASF(doc) : Texto(id, "CpfCnpj");
        n.Tomador.IdentificacaoTomador.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
        n.Tomador.IdentificacaoTomador.InscricaoEstadual = Texto(id, "InscricaoEstadual");
      }
      n.Tomador.RazaoSocial = Texto(t, "RazaoSocial");
      if (TFiscalXmlNode e = t.FindAnyNs("Endereco")) LerEnderecoABRASF(e, n.Tomador.Endereco, {}, false);
      LerContato(t, n.Tomador.Contato);
    }
    LerIntermediarioServico(inf);
    LerOrgaoGerador(inf);
    LerConstrucaoCivil(inf);
  }

 private:
  // "yyyymm..." as the first day of that month; anything else is no date, which ends the reading.
  static fiscal::TDateTime Competencia(const std::string& texto) {
    auto numero = [&](size_t de, size_t n) {
      const std::string parte = texto.size() >= de + n ? texto.substr(de, n) : std::string();
      if (parte.empty() || !std::all_of(parte.begin(), parte.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
      return std::atoi(parte.c_str());
    };
    const int ano = numero(0, 4), mes = numero(4, 2);
    if (ano < 1 || mes < 1 || mes > 12)
      throw fiscal::EFiscalDFeException("Data inválida na competência da NFS-e: \"" + texto + "\"");
    return fiscal::EncodeDate(ano, mes, 1);
  }

  void LerServicoNFSeBrasil(const TFiscalXmlNode& inf) {
    TFiscalXmlNode s = inf.FindAnyNs("Servico");
    if (!s) return;
    auto& sv = NFSe->Servico;
    LerValoresNFSeBrasil(s);
    sv.ItemListaServico = NormatizarItemServico(Texto(s, "ItemListaServico"));
    sv.xItemListaServico = ObterDescricaoServico(sv.ItemListaServico);
    if (sv.xItemListaServico.empty()) sv.xItemListaServico = Texto(s, "DescricaoItemListaServico");
    sv.CodigoCnae = Texto(s, "CodigoCnae");
    sv.CodigoTributacaoMunicipio = Texto(s, "CodigoTributacaoMunicipio");
    sv.Discriminacao = RestaurarQuebras(Texto(s, "Discriminacao"));
    LerItensDiscriminacao(sv.Discriminacao);
    sv.CodigoMunicipio = Texto(s, "CodigoMunicipio");
    const int municipio = CodigoInteiro(Texto(s, "MunicipioPrestacaoServico"));
    if (municipio > 0) {
      std::string uf, nome;
      ObterMunicipioUF(municipio, uf, nome);
      sv.MunicipioPrestacaoServico = nome;
    }
  }

  void LerValoresNFSeBrasil(const TFiscalXmlNode& servico) {
    TFiscalXmlNode vn = servico.FindAnyNs("Valores");
    if (!vn) return;
    auto& v = NFSe->Servico.Valores;
    auto valor = [&](const char* nome) { return ValorNFSeBrasil(Texto(vn, nome)); };
    bool ok;
    v.ValorServicos = valor("ValorServicos");
    v.ValorDeducoes = valor("ValorDeducoes");
    v.ValorPis = valor("ValorPIS");
    v.ValorCofins = valor("ValorCOFINS");
    v.ValorInss = valor("ValorINSS");
    v.ValorIr = valor("ValorIR");
    v.ValorCsll = valor("ValorCSLL");
    v.IssRetido = FpAOwner->StrToSituacaoTributaria(ok, Texto(vn, "ISSRetido"));
    v.ValorIss = valor("ValorISS");
    v.OutrasRetencoes = valor("OutrasRetencoes");
    v.BaseCalculo = valor("BaseCalculo");
    v.Aliquota = valor("AliquotaServicos");
    const double liquido = Dinheiro(valor("ValorLiquidoNFSe"));
    if (liquido != 0) v.ValorLiquidoNfse = liquido;
    v.ValorIssRetido = valor("ValorISSRetido");
    v.DescontoCondicionado = valor("ValorDescontoCondicionado");
    v.DescontoIncondicionado = valor("ValorDescontoIncondicionado");
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  }
};

namespace {

constexpr const char* kNameSpaceServicoNFSeBrasil = "urn:loterpswsdl";

TPerfilABRASFv1 PerfilNFSeBrasil() {
  TPerfilABRASFv1 p;
  p.UseCertificateHTTP = false;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerChaveAcesso};
  p.Exige = {kExigeChaveAcesso};  // the access key stands in for the certificate
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::ConsultarSituacao, false},
                {&TFiscalNFSeServicosDispobilizados::TestarEnvio, true}};
  p.Xsd = "rps.xsd";
  p.Validar = false;
  p.Escritor = &TPerfilABRASFv1::CriarEscritor<TNFSeW_NFSeBrasil>;
  p.Leitor = &TPerfilABRASFv1::CriarLeitor<TNFSeR_NFSeBrasil>;
  // The messages in the XML namespace the municipality's entry gives for the environment (none when
  // it gives none), under the prefix "xs".
  p.Padroes = [](TPerfilABRASFv1::TProvedor& provedor) {
    provedor.ConfigGeral().Autenticacao.RequerCertificado = false;
    auto& m = provedor.ConfigMsgDados();
    m.Prefixo = "xs";
    const auto& ws = provedor.ConfigWebServices();
    const bool producao = provedor.ConfigGeral().Ambiente == fiscal::taProducao;
    provedor.AtribuirNameSpace((producao ? ws.Producao : ws.Homologacao).XMLNameSpace);
    m.ConsultarNFSe.DocElemento = "ConsultarNfsePorRpsEnvio";
  };

  TLigacao& L = p.Ligacao;
  L.NameSpace = kNameSpaceServicoNFSeBrasil;
  L.LocalNameSpace = TLocalNameSpace::Nenhum;  // declared with the schema instance's, per operation
  L.BaseAcao = TBaseAcao::Nenhuma;
  // The Body's content; "&amp;amp;" as the letter e; entities decoded (the texts stay well formed);
  // every copy of the declaration, the CDATA delimiters, the blanks between the tags and the line
  // breaks removed; "R$" dropped; "]]" dropped.
  L.Limpeza = {"BRDxCWLRR", {{"&amp;amp;", "e"}, {"R$", ""}, {"]]", ""}}};
  struct TOp {
    TMetodo metodo;
    const char* palavra;
    const char* acao;
    TListaTextos respostas;
  };
  const TOp ops[] = {
      {tmRecepcionar, "importarLoteRPS", "importarLoteRPS", {"return", "RespostaLoteRps"}},
      {tmTeste, "testarLoteRPSRequest", "testarLoteRPS", {"return", "RespostaLoteRps"}},
      {tmConsultarLote, "consultarLoteRPS", "consultarLoteRPS", {"return"}},
      {tmConsultarNFSePorRps, "consultarRPS", "consultarRPS", {"return"}},
      {tmConsultarNFSe, "consultarNFSE", "consultarNFSE", {"return", "ConsultarNfseResposta"}},
      {tmCancelarNFSe, "cancelarNFSE", "cancelarNFSE", {"return", "ConsultarNfseResposta"}},
  };
  // Each operation element holds its one value and the issuer's three identification parameters: the
  // batch as a string, escaped whole ("&" first), so the platform reads back exactly our message.
  L.Corpo = TFormaCorpo::Modelo;
  const std::string identificacao =
      "<codMunicipio xsi:type=\"xsd:string\">{COD_MUNICIPIO}</codMunicipio>"
      "<cnpjPrestador xsi:type=\"xsd:string\">{CNPJ_PRESTADOR}</cnpjPrestador>"
      "<hashValidador xsi:type=\"xsd:string\">{HASH_VALIDADOR}</hashValidador>";
  for (const auto& o : ops) {
    TOperacaoWs op{o.metodo, std::string("urn:tm_lote_rps_service.") + o.palavra,
                   std::string("urn:loterpswsdl#tm_lote_rps_service.") + o.acao, o.respostas};
    const char* parametro = o.metodo == tmRecepcionar || o.metodo == tmTeste ? "xml"
                            : o.metodo == tmConsultarLote                    ? "protocolo"
                            : o.metodo == tmConsultarNFSePorRps              ? "numeroRPS"
                                                                             : "numeroNFSE";
    const bool lote = o.metodo == tmRecepcionar || o.metodo == tmTeste;
    op.ModeloCorpo = std::string("<") + parametro + (lote ? " xsi:type=\"xsd:string\">{MENSAGEM_ESCAPADA}" : ">{MENSAGEM_VALOR}") +
                     "</" + parametro + ">" + identificacao;
    op.DeclaracoesEnvelope = {std::string("xmlns:urn=\"") + kNameSpaceServicoNFSeBrasil + "\"",
                              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""};
    op.Atributos = " soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"";
    L.Operacoes.push_back(std::move(op));
  }
  // The key goes in lower case: masked in the saved files as it is sent.
  p.AjustarContexto = [](TContextoLigacao& c, const std::string&, const TFiscalNFSeConfigParams&) {
    const std::string chave = pk::lowerAscii(c.ChaveAcesso);
    c.ValoresCorpo = {{"{COD_MUNICIPIO}", std::to_string(c.CodigoMunicipio)},
                      {"{CNPJ_PRESTADOR}", fiscal::OnlyNumber(c.Emitente.CNPJ)},
                      {"{HASH_VALIDADOR}", chave}};
    if (!chave.empty()) c.Segredos.push_back(chave);
  };
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(NFSeBrasil, TFiscalNFSeProviderABRASFv1, PerfilNFSeBrasil)

namespace nfse {

// The batch with the platform's attributes, the queries and the cancellation as bare values, and the
// platform's own replies.
class TProvedorNFSeBrasil : public TFiscalNFSeProviderNFSeBrasil {
 public:
  using TFiscalNFSeProviderNFSeBrasil::TFiscalNFSeProviderNFSeBrasil;

 protected:
  void MontarEmissao(TNFSeEmiteResponse& R) override {
    if (R.ModoEnvio == meLoteSincrono || R.ModoEnvio == meUnitario) AdicionarErro(R, Cod001, Desc001);
    const int n = FiscalNFSe().NotasFiscais().Count();
    if (n <= 0) AdicionarErro(R, Cod002, Desc002);
    if (n > R.MaxRps) AdicionarErro(R, Cod003, Desc003(R.MaxRps, n));
    if (R.Erros.Count() > 0) return;
    TNFSeParamsResponse P;
    if (!MontarLote(R, P)) return;
    P.Prefixo2.clear();
    P.IdAttr = ConfigGeral().Identificador.empty()
                   ? std::string()
                   : " " + ConfigGeral().Identificador + "=\"" + fiscal::XmlEscape(R.NumeroLote) + "\"";
    P.Versao = " versao=\"1\"";
    ComporMsgEmissao(R, P);
  }
  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) override {
    if (R.ModoEnvio != meLoteAssincrono) {
      R.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + ">" + P.Xml + "</" + P.Prefixo + P.TagEnvio + ">";
      return;
    }
    using mensagens::Elemento;
    const auto& geral = FiscalNFSe().Configuracoes().Geral();
    const std::string& p2 = P.Prefixo2;
    R.ArquivoEnvio = "<" + P.TagEnvio + P.NameSpace + "><LoteRps codMunicipio=\"" +
                     std::to_string(geral.CodigoMunicipio()) + "\"" + P.Versao + P.NameSpace2 + P.IdAttr + ">" +
                     Elemento(p2, "NumeroLote", fiscal::XmlEscape(R.NumeroLote)) + IdentificacaoPrestador(p2) +
                     Elemento(p2, "QuantidadeRps", std::to_string(FiscalNFSe().NotasFiscais().Count())) +
                     Elemento(p2, "ListaRps", P.Xml) + "</LoteRps></" + P.TagEnvio + ">";
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R, "erro", "erros");
      R.Situacao = TNFSeRClass::Texto(raiz, "status");
      R.Protocolo = TNFSeRClass::Texto(raiz, "protocolo");
      if (fiscal::OnlyNumber(R.Protocolo).empty()) R.Protocolo.clear();
    });
    R.Sucesso = R.Erros.Count() == 0 && !R.Protocolo.empty();
  }

  // The queries and the cancellation send one value: the client wraps it.
  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override { R.ArquivoEnvio = R.Protocolo; }
  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override { R.ArquivoEnvio = R.NumeroRps; }
  void MontarConsultaNFSe(TNFSeConsultaNFSeResponse& R) override {
    R.Metodo = tmConsultarNFSe;
    R.ArquivoEnvio = R.InfConsultaNFSe->NumeroIniNFSe;
  }
  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override { R.ArquivoEnvio = R.InfCancelamento->NumeroNFSe; }

  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override { LerNotas(R, false); }
  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override { LerNotas(R, true); }

  // The messages: the first "erro" of each "erros" an error, the first "aviso" of each "avisos" an
  // alert, all without a code (the tags the layout passes serve the same way).
  void LerListaMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R, const std::string& tagItem,
                         const std::string& tagLista) override {
    for (const auto& lista : raiz.FindAllAnyNs(tagLista)) {
      const std::string texto = TNFSeRClass::Texto(lista, tagItem);
      if (!texto.empty()) AdicionarEvento(R, true, "", texto);
    }
    // The platform's own lists beside the layout's (the layout's readers pass the ABRASF names).
    if (tagLista != "erros")
      for (const auto& lista : raiz.FindAllAnyNs("erros")) {
        const std::string texto = TNFSeRClass::Texto(lista, "erro");
        if (!texto.empty()) AdicionarEvento(R, true, "", texto);
      }
    for (const auto& lista : raiz.FindAllAnyNs("avisos")) {
      const std::string texto = TNFSeRClass::Texto(lista, "aviso");
      if (!texto.empty()) AdicionarEvento(R, false, "", texto);
    }
  }

 private:
  // The batch query's and the query by RPS's reply: RespostaLoteRps with its status, (for the query
  // by RPS) its protocol and each returned NFS-e in notas/nota/xml.
  template <class Resp>
  void LerNotas(Resp& R, bool porRps) {
    if (R.ArquivoRetorno.empty()) return AdicionarErro(R, Cod201, Desc201);
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode resposta = raiz.FindAnyNs("RespostaLoteRps");
      if (porRps) {
        LerListaMensagens(raiz, R, "erro", "erros");
        if (!resposta) return AdicionarErro(R, Cod202, Desc202);
        if (resposta != raiz) LerListaMensagens(resposta, R, "erro", "erros");
      } else {
        if (!resposta) return AdicionarErro(R, Cod201, Desc201);
        LerListaMensagens(resposta, R, "erro", "erros");
      }
      R.Situacao = TNFSeRClass::Texto(resposta, "status");
      if (porRps) R.Protocolo = TNFSeRClass::Texto(resposta, "protocolo");
      TFiscalXmlNode notas = resposta.FindAnyNs("notas");
      if (!notas) return AdicionarErro(R, Cod202, Desc202);
      const auto lista = notas.FindAllAnyNs("nota");
      if (lista.empty()) return AdicionarErro(R, Cod203, Desc203);
      for (const auto& nota : lista) {
        TFiscalXmlNode xml = nota.FindAnyNs("xml");
        if (!xml) return AdicionarErro(R, Cod203, Desc203);
        TFiscalXmlNode inf = xml.FindAnyNs("CompNfse").FindAnyNs("Nfse").FindAnyNs("InfNfse");
        if (!inf) return AdicionarErro(R, Cod999, std::string(Desc999) + "NFS-e retornada sem CompNfse/Nfse/InfNfse.");
        const std::string numero = TNFSeRClass::Texto(inf, "Numero");
        if (porRps) {
          R.idNota = inf.GetAttribute("Id");
          R.NumeroNota = numero;
          R.CodigoVerificacao = TNFSeRClass::Texto(inf, "CodigoVerificacao");
          R.Data = TNFSeRClass::ObterFilho(inf, "DataEmissao", fiscal::tcDatVcto).AsDateTime();
        } else {
          R.NumeroNota = numero;
        }
        TNotaFiscal* anexada = AnexarXmlNfse(FiscalNFSe().NotasFiscais().FindByNFSe(numero), xml.OuterXml());
        if (anexada) GravarXmlNfse(*anexada);
        R.Situacao = "4";
      }
    });
    R.Sucesso = R.Erros.Count() == 0 && !R.NumeroNota.empty();
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(NFSeBrasil, nfse::TProvedorNFSeBrasil)
