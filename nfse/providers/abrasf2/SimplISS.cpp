// SimplISS: ABRASF 1.00 in the platform's own namespace and 2.03, over SOAP 1.1.
//
// 1.00: every message element carries the prefix "nfse"; after validation the message's root is
// re-rooted into the "sis:" element of the operation, and the issuer's login follows it in
// "sis:pParam". Nothing is signed. 2.03: the standard escaped pair in "nfse:<Op>Request" elements,
// the platform's own regime codes, complementary information at the end of Servico.
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/itens.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

// The platform's host: its 1.00 service, data contract and layout namespaces are under it.
constexpr const char* kHostSimplISS = "http://www.sistema.com.br";
std::string NameSpaceSimplISS(const std::string& caminho) { return std::string(kHostSimplISS) + caminho; }
const std::string kLayoutSimplISS = NameSpaceSimplISS("/Nfse/arquivos/nfse_3.xsd");

// ------------------------------------------------------------------------------ 1.00

// Every element with the prefix "nfse"; one ItensServico per service item at the end of Servico (the
// schema requires one: an invoice without items gets one from its service and values).
class TNFSeW_SimplISS : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;

  static constexpr size_t kMaxItens = 999;

  void ConfigurarEscrita() override {
    TNFSeW_ABRASFv1::ConfigurarEscrita();
    PrefixoPadrao = "nfse";
  }

  TNos GerarServicoAdicional() override {
    TNos nos;
    const auto itens = ItensOuServicoDaNota(*NFSe);
    for (const auto& item : itens) {
      fiscal::TFiscalXmlNode no = CriarElemento("ItensServico");
      no.AppendChild(AdicionarNo(fiscal::tcStr, "#55", "Descricao", 1, 100, 1, item.Descricao, "Descrição do item"));
      no.AppendChild(AdicionarNo(fiscal::tcDe2, "#56", "Quantidade", 1, 15, 1, item.Quantidade, "Quantidade do item"));
      no.AppendChild(AdicionarNo(fiscal::tcDe2, "#57", "ValorUnitario", 1, 15, 1, item.ValorUnitario, "Valor unitário do item"));
      nos.push_back(no);
    }
    if (itens.size() > kMaxItens)
      AdicionarAlerta("#54", "ItensServico", "",
                      "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(kMaxItens));
    return nos;
  }
};

// The roots re-rooted into the operation's "sis:" element.
const struct {
  TMetodo metodo;
  const char* raiz;
} kRaizesSimplISS[] = {
    {tmRecepcionar, "EnviarLoteRpsEnvio"},
    {tmConsultarSituacao, "ConsultarSituacaoLoteRpsEnvio"},
    {tmConsultarLote, "ConsultarLoteRpsEnvio"},
    {tmConsultarNFSePorRps, "ConsultarNfseRpsEnvio"},
    {tmConsultarNFSe, "ConsultarNfseEnvio"},
    {tmCancelarNFSe, "CancelarNfseEnvio"},
};

TPerfilABRASFv1 PerfilSimplISS() {
  TPerfilABRASFv1 p;
  p.Identificador = "id";
  p.UseCertificateHTTP = false;
  p.DetalharServico = true;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  p.NameSpaceDocumento = kLayoutSimplISS;
  p.Xsd = "nfse_3.xsd";
  // The item code with its dot and without a leading zero (over any Params key); other information
  // and the taker's state registration when filled.
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsComFormatacaoSemZeroEsquerda;
    o.NrOcorrOutrasInformacoes = 0;
    o.NrOcorrInscEstTomador = 0;
  };
  p.Escritor = &TPerfilABRASFv1::CriarEscritor<TNFSeW_SimplISS>;
  p.Padroes = [](TPerfilABRASFv1::TProvedor& provedor) {
    provedor.ConfigMsgDados().Prefixo = "nfse";
    provedor.ConfigMsgDados().PrefixoTS = "nfse";
  };
  // After validation, "<nfse:Raiz xmlns:nfse=...>...</nfse:Raiz>" becomes "<sis:Raiz>...</sis:Raiz>".
  for (const auto& r : kRaizesSimplISS) {
    const std::string raiz = r.raiz;
    p.Edicoes.push_back({{r.metodo}, TTipoEdicao::Substituir, "<nfse:" + raiz + " xmlns:nfse=\"" + kLayoutSimplISS + "\">",
                         "<sis:" + raiz + ">"});
    p.Edicoes.push_back({{r.metodo}, TTipoEdicao::Substituir, "</nfse:" + raiz + ">", "</sis:" + raiz + ">"});
  }

  TLigacao& L = p.Ligacao;
  // The message (re-rooted) followed by the login: user and password each escaped.
  L.Corpo = TFormaCorpo::Modelo;
  L.ModeloCorpo = "{MENSAGEM}<sis:pParam><sis1:P1>{USUARIO}</sis1:P1><sis1:P2>{SENHA}</sis1:P2></sis:pParam>";
  L.PrefixoNameSpace = "sis";
  L.NameSpace = NameSpaceSimplISS("/Sistema.Ws.Nfse");
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  // The Body's content.
  L.Limpeza = {"B", {}};
  L.Operacoes = OperacoesDoModelo(OperacoesABRASFv1(), {"sis:{NOME}", "INfseService/{NOME}", {"{NOME}Result"}});
  for (TOperacaoWs& op : L.Operacoes)
    op.DeclaracoesEnvelope = {"xmlns:sis1=\"" + NameSpaceSimplISS("/Sistema.Ws.Nfse.Cn") + "\"",
                              "xmlns:nfse=\"" + kLayoutSimplISS + "\""};
  return p;
}

// ------------------------------------------------------------------------------ 2.03

// The rate with two decimals (four with "Aliquota4Casas"); the values, rate, discounts and the
// service's country always written; the RPS with its Id; OutrasInformacoes at the end of Servico.
class TNFSeW_SimplISS203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

  void ConfigurarEscrita() override {
    TNFSeW_ABRASFv2::ConfigurarEscrita();
    FormatoAliq = FpAOwner->ConfigGeral().Params.TemParametro("Aliquota4Casas") ? fiscal::tcDe4 : fiscal::tcDe2;
    NrOcorrValorDeducoes = NrOcorrValorPis = NrOcorrValorCofins = NrOcorrValorInss = NrOcorrValorIr = NrOcorrValorCsll =
        NrOcorrValorIss = NrOcorrOutrasRet = NrOcorrValTotTrib = NrOcorrAliquota = NrOcorrDescIncond = NrOcorrDescCond =
            NrOcorrCodigoPaisServico = 1;
    GerarIDRps = true;
  }

  fiscal::TFiscalXmlNode GerarServico() override {
    fiscal::TFiscalXmlNode no = TNFSeW_ABRASFv2::GerarServico();
    if (no && GerarTagServicos)
      no.AppendChild(AdicionarNo(fiscal::tcStr, "#", "OutrasInformacoes", 0, 255, 0, NFSe->OutrasInformacoes, ""));
    return no;
  }
};

// OutrasInformacoes read from Servico too; its escaped line-break tags and line-break texts become
// line breaks.
class TNFSeR_SimplISS203 : public TNFSeR_ABRASFv2 {
 public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;

  void LerServico(const fiscal::TFiscalXmlNode& no) override {
    TNFSeR_ABRASFv2::LerServico(no);
    fiscal::TFiscalXmlNode servico = no.FindAnyNs("Servico");
    if (!servico) return;
    std::string& outras = NFSe->OutrasInformacoes;
    if (outras.empty()) outras = Texto(servico, "OutrasInformacoes");
    fiscal::ReplaceAll(outras, "&lt;br&gt;", FpAOwner->ConfigGeral().QuebradeLinha);
    outras = SubstituirSemCaixa(outras, FpAOwner->ConfigGeral().QuebradeLinha, "\r\n");
  }

 private:
  static std::string SubstituirSemCaixa(const std::string& texto, const std::string& de, const std::string& para) {
    if (de.empty()) return texto;
    auto baixa = [](std::string s) {
      for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      return s;
    };
    const std::string t = baixa(texto), d = baixa(de);
    std::string r;
    size_t ini = 0;
    for (size_t p; (p = t.find(d, ini)) != std::string::npos; ini = p + d.size()) r += texto.substr(ini, p - ini) + para;
    return r + texto.substr(ini);
  }
};

void CodigosSimplISS203(TTabelasCodigos& t) {
  auto& r = t.RegimeEspecialTributacao;
  r.Linhas = {{retNenhum, ""},
              {retMicroempresaMunicipal, "1"},
              {retEstimativa, "2"},
              {retSociedadeProfissionais, "3"},
              {retCooperativa, "4"},
              {retMicroempresarioIndividual, "5"},
              {retMicroempresarioEmpresaPP, "6"},
              {retTribFaturamentoVariavel, "7"},
              {retFixo, "8"},
              {retIsencao, "9"},
              {retImune, "10"},
              {retExigibSuspensaJudicial, "11"},
              {retExigibSuspensaAdm, "12"}};
  r.Descricoes = {{retNenhum, ""},
                  {retMicroempresaMunicipal, "1 - Microempresa municipal"},
                  {retEstimativa, "2 - Estimativa"},
                  {retSociedadeProfissionais, "3 - Sociedade de profissionais"},
                  {retCooperativa, "4 - Cooperativa"},
                  {retMicroempresarioIndividual, "5 - Microempresário Individual (MEI)"},
                  {retMicroempresarioEmpresaPP, "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)"},
                  {retTribFaturamentoVariavel, "7 - Tributação por Faturamento (Variável)"},
                  {retFixo, "8 - Fixo"},
                  {retIsencao, "9 - Isenção"},
                  {retImune, "10 - Imune"},
                  {retExigibSuspensaJudicial, "11 - Exigibilidade suspensa por decisão judicial"},
                  {retExigibSuspensaAdm, "12 - Exigibilidade suspensa por procedimento administrativo"}};
  // A value outside the table has no code and no description; a code outside it reads as none.
  for (auto v : {retLucroReal, retLucroPresumido, retSimplesNacional, retEmpresaIndividualRELI, retEmpresaPP,
                 retMicroEmpresario, retOutros, retMovimentoMensal, retISSQNAutonomos, retISSQNSociedade,
                 retNotarioRegistrador})
    r.Descricoes.push_back({v, ""});
  r.CodigoPadrao = "";
  r.ValorPadrao = retNenhum;
}

TPerfilABRASFv2 PerfilSimplISS203() {
  TPerfilABRASFv2 p = PerfilPublicado("2.03");
  p.ModoEnvio = meLoteAssincrono;
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::EnviarLoteSincrono, false}};
  p.Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::RpsGerarNFSe};
  p.GerarNSLoteRps = true;
  p.ElementoRps = "";  // each signed RPS enters the batch with its own root tag, as signed
  p.Codigos = CodigosSimplISS203;
  p.Escritor = &TPerfilABRASFv2::CriarEscritor<TNFSeW_SimplISS203>;
  p.Leitor = &TPerfilABRASFv2::CriarLeitor<TNFSeR_SimplISS203>;

  TLigacao& L = p.Ligacao;
  L.NameSpace = kNameSpaceServicoABRASF;
  L.Limpeza = {"BDXWL", {}};
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASF("ConsultarNfseFaixa"),
                      {{tmConsultarNFSePorRps, "ConsultarNfseRps", "ConsultarNfseRpsResposta"}}, {tmRecepcionarSincrono}),
      {"nfse:{NOME}Request", "INfseService/{NOME}", {"outputXML", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(SimplISS, TFiscalNFSeProviderABRASFv1, PerfilSimplISS)
NFSE_ADAPTADOR(SimplISS203, TFiscalNFSeProviderABRASFv2, PerfilSimplISS203)
