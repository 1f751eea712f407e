// Tecnos: ABRASF 2.01 with the platform's own wrapping (the declaration inside tcDeclaracaoPrestacaoServico,
// the service data inside tcDadosServico) and its own Ids, over SOAP 1.1 with one escaped "remessa" text
// per operation. The synchronous batch is the working emission; the asynchronous batch and the query of
// services taken are not offered by the platform.
#include <chrono>

#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/abrasf2/gravar_xml.h"
#include "nfse/kit/declaracao.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {
namespace {

using fiscal::TFiscalXmlNode;

// The platform's web-service framework namespace (its operations and actions) and the ABRASF document
// namespace its declaration carries.
constexpr const char* kNsTecnosServico = "http://tempuri.org/";
constexpr const char* kNsTecnosDocumento = "http://www.abrasf.org.br/nfse.xsd";

// The digits of a number left-padded with zeros to `tamanho`; a longer one keeps its first characters.
std::string DigitosComZeros(const std::string& valor, size_t tamanho) {
  std::string d = fiscal::OnlyNumber(valor);
  if (d.size() >= tamanho) return d.substr(0, tamanho);
  return std::string(tamanho - d.size(), '0') + d;
}

}  // namespace

// The RPS Id (1 + the provider's CPF/CNPJ + the RPS number in 16 digits), the declaration with the
// document namespace wrapped in tcDeclaracaoPrestacaoServico, and the service data in tcDadosServico.
class TNFSeW_Tecnos201 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

  void DefinirIdDeclaracao() override {
    NFSe->InfID.ID = "1" + fiscal::OnlyNumber(NFSe->Prestador.IdentificacaoPrestador.CpfCnpj) +
                     DigitosComZeros(NFSe->IdentificacaoRps.Numero, 16);
  }
  std::string DefinirNameSpaceDeclaracao() override { return kNsTecnosDocumento; }
  TFiscalXmlNode GerarInfDeclaracaoPrestacaoServico() override {
    TFiscalXmlNode no = CriarElemento("tcDeclaracaoPrestacaoServico");
    no.AppendChild(TNFSeW_ABRASFv2::GerarInfDeclaracaoPrestacaoServico());
    return no;
  }
  TFiscalXmlNode GerarValores() override {
    const auto& s = NFSe->Servico;
    TFiscalXmlNode no = CriarElemento("tcDadosServico");
    no.AppendChild(TNFSeW_ABRASFv2::GerarValores());
    // The provider of municipality 3304557 has its description put in exactly as given; every other
    // gets its ";" as the configured line break and the writer's text treatment.
    const bool discriminacaoComoDada = fiscal::OnlyNumber(NFSe->Prestador.Endereco.CodigoMunicipio) == "3304557";
    std::string discriminacao = s.Discriminacao;
    if (!discriminacaoComoDada) fiscal::ReplaceAll(discriminacao, ";", FpAOwner->ConfigGeral().QuebradeLinha);
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#20", "IssRetido", 1, 1, 1,
                               FpAOwner->SituacaoTributariaToStr(s.Valores.IssRetido), "Indicador de ISS Retido"));
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#21", "ResponsavelRetencao", 1, 1, NrOcorrRespRetencao,
                               FpAOwner->ResponsavelRetencaoToStr(s.ResponsavelRetencao),
                               "Indicador de Responsável pela Retenção"));
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#29", "ItemListaServico", 1, 5, 1,
                               FormatarItemServico(s.ItemListaServico, FormatoItemListaServico),
                               "Código do Item da Lista Prestação de Serviços"));
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#30", "CodigoCnae", 1, 7, 1, fiscal::OnlyNumber(s.CodigoCnae),
                               "Classificação Nacional de Atividades Econômicas"));
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#31", "CodigoTributacaoMunicipio", 1, 20, 0,
                               s.CodigoTributacaoMunicipio, "Codigo de tributação pelo ISSQN do municipio"));
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#32", "Discriminacao", 1, 2000, 1, discriminacao,
                               "Discriminação do Serviço", !discriminacaoComoDada));
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#33", "CodigoMunicipio", 1, 7, 1, fiscal::OnlyNumber(s.CodigoMunicipio),
                               "Código IBGE do município"));
    no.AppendChild(AdicionarNo(fiscal::tcInt, "#34", "CodigoPais", 4, 4, NrOcorrCodigoPaisServico, s.CodigoPais,
                               "Código do País"));
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#35", "ExigibilidadeISS", 1, 1, 1,
                               FpAOwner->ExigibilidadeISSToStr(s.ExigibilidadeISS), "Indicador da Exigibilidade do ISS"));
    no.AppendChild(AdicionarNo(fiscal::tcInt, "#36", "MunicipioIncidencia", 7, 7, NrOcorrMunIncid,
                               s.MunicipioIncidencia, "Municipio de Incidencia"));
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#37", "NumeroProcesso", 1, 30, 1, s.NumeroProcesso,
                               "Número do Processo"));
    return no;
  }
};

namespace {

void CodigosTecnos(TTabelasCodigos& c) {
  auto& r = c.RegimeEspecialTributacao;
  r.Linhas = {{retNenhum, "0"},
              {retMicroempresaMunicipal, "1"},
              {retEstimativa, "2"},
              {retSociedadeProfissionais, "3"},
              {retCooperativa, "4"},
              {retMicroempresarioIndividual, "5"},
              {retMicroempresarioEmpresaPP, "6"}};
  r.ValorPadrao = retNenhum;
  r.CodigoPadrao = "";
  for (int v = retNenhum; v <= retExigibSuspensaAdm; ++v)
    r.Descricoes.push_back({static_cast<TnfseRegimeEspecialTributacao>(v), ""});
  r.Descricoes.insert(r.Descricoes.begin(),
                      {{retNenhum, "0 - Nenhum"},
                       {retMicroempresaMunicipal, "1 - Microempresa municipal"},
                       {retEstimativa, "2 - Estimativa"},
                       {retSociedadeProfissionais, "3 - Sociedade de profissionais"},
                       {retCooperativa, "4 - Cooperativa"},
                       {retMicroempresarioIndividual, "5 - Microempresário Individual (MEI)"},
                       {retMicroempresarioEmpresaPP, "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)"}});
  auto& t = c.ResponsavelRetencao;
  t.Linhas = {{rtNenhum, "1"}, {rtTomador, "2"}, {rtIntermediario, "3"}, {rtPrestador, ""}};
  t.ValorPadrao = rtNenhum;
  t.Descricoes = {{rtNenhum, "1 - Nenhum"}, {rtTomador, "2 - Tomador"}, {rtIntermediario, "3 - Intermediário"},
                  {rtPrestador, ""}};
}

TPerfilABRASFv2 PerfilTecnos201() {
  TPerfilABRASFv2 p;
  p.CancPreencherMotivo = true;
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::EnviarUnitario, false},
                {&TFiscalNFSeServicosDispobilizados::SubstituirNfse, false}};
  p.Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::CancelarNFSe};
  p.VersaoDados = "20.01";
  p.VersaoAtrib = "20.01";
  p.Codigos = CodigosTecnos;
  // No shipped schema takes the platform's wrapped declaration (tcDeclaracaoPrestacaoServico,
  // tcDadosServico) nor its version "20.01": its messages go unchecked.
  p.Validar = false;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoEmissao = fiscal::tcDatHor;
    a.FormatoCompetencia = fiscal::tcDatHor;
    a.FormatoItemListaServico = filsComFormatacaoSemZeroEsquerda;
    a.FormatoAliq = fiscal::tcDe2;
    for (int* n : {&o.NrOcorrValorPis, &o.NrOcorrValorCofins, &o.NrOcorrValorInss, &o.NrOcorrValorIr,
                   &o.NrOcorrValorCsll, &o.NrOcorrValorIss, &o.NrOcorrAliquota, &o.NrOcorrCodigoPaisServico,
                   &o.NrOcorrCodigoPaisTomador, &o.NrOcorrDescIncond, &o.NrOcorrDescCond, &o.NrOcorrComplTomador,
                   &o.NrOcorrNaturezaOperacao, &o.NrOcorrBaseCalcCRS, &o.NrOcorrIrrfInd, &o.NrOcorrValorDeducoes,
                   &o.NrOcorrOutrasRet, &o.NrOcorrRespRetencao, &o.NrOcorrRazaoSocialPrest, &o.NrOcorrPercCargaTrib,
                   &o.NrOcorrValorCargaTrib, &o.NrOcorrPercCargaTribMun, &o.NrOcorrValorCargaTribMun,
                   &o.NrOcorrPercCargaTribEst, &o.NrOcorrValorCargaTribEst, &o.NrOcorrOutrasInformacoes,
                   &o.NrOcorrRegimeEspecialTributacao, &o.NrOcorrRazaoSocialInterm, &o.NrOcorrInscEstInter,
                   &o.NrOcorrInscMunTomador, &o.NrOcorrTipoNota, &o.NrOcorrSiglaUF, &o.NrOcorrIdCidade,
                   &o.NrOcorrEspDoc, &o.NrOcorrSerieTal, &o.NrOcorrFormaPag, &o.NrOcorrNumParcelas})
      *n = 1;
    o.GerarTagServicos = false;
  };
  p.Escritor = &TPerfilABRASFv2::CriarEscritor<TNFSeW_Tecnos201>;
  p.Padroes = [](TPerfilABRASFv2::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    m.XmlRps.InfElemento = m.LoteRps.InfElemento = "InfDeclaracaoPrestacaoServico";
    m.XmlRps.DocElemento = m.LoteRps.DocElemento = "tcDeclaracaoPrestacaoServico";
  };

  TLigacao& L = p.Ligacao;
  L.NameSpace = kNsTecnosServico;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "remessa";
  L.PrefixoNameSpace = "";  // declared as the default namespace of the operation element
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.BaseAcao = TBaseAcao::NameSpace;
  L.SeparadorAcao = "";
  // The synchronous batch's reply root under the name its row expects.
  L.Limpeza = {"BDXR", {{"EnviarLoteRpsSincronoResposta", "EnviarLoteRpsSincronoComDadosResposta"}}};
  const struct {
    TMetodo metodo;
    const char* elemento;
    const char* resultado;
    const char* raiz;
  } ops[] = {
      {tmRecepcionar, "mRecepcaoLoteRPS", "mRecepcaoLoteRPSResult", "RecepcaoLoteRPSResposta"},
      {tmRecepcionarSincrono, "mEnvioLoteRPSSincronoComRetornoLista", "mEnvioLoteRPSSincronoComRetornoListaResult",
       "EnviarLoteRpsSincronoComDadosResposta"},
      {tmConsultarLote, "mConsultaLoteRPS", "mConsultaLoteRPSResult", "ConsultarLoteRpsResposta"},
      {tmConsultarNFSePorFaixa, "mConsultaNFSePorFaixa", "mConsultaNFSePorFaixaResult", "ConsultarNfseFaixaResposta"},
      {tmConsultarNFSePorRps, "mConsultaNFSePorRPS", "mConsultaNFSePorRPSResult", "ConsultarNfseRpsResposta"},
      {tmConsultarNFSeServicoPrestado, "mConsultaNFSeServicosPrestados", "mConsultaNFSeServicoPrestadosResult",
       "ConsultarNfseServicoPrestadosResposta"},
      {tmConsultarNFSeServicoTomado, "mConsultaNFSeServicosTomadosIntermediados",
       "mConsultaNFSeServicosTomadosIntermediadosResult", "ConsultaNFSeServicosTomadosIntermediadosResposta"},
      {tmCancelarNFSe, "mCancelamentoNFSe", "mCancelamentoNFSeResult", "CancelarNfseResposta"},
  };
  for (const auto& o : ops) L.Operacoes.push_back({o.metodo, o.elemento, o.elemento, {o.resultado, o.raiz}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Tecnos201, TFiscalNFSeProviderABRASFv2, PerfilTecnos201)

namespace nfse {

class TProvedorTecnos201 : public TFiscalNFSeProviderTecnos201 {
 public:
  using TFiscalNFSeProviderTecnos201::TFiscalNFSeProviderTecnos201;

 protected:
  // The batch Id: 1, the current year, the configured CNPJ and the batch number in 16 digits.
  std::string AtributoIdLote(const std::string& lote) override {
    const auto ano = std::chrono::year_month_day{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())}.year();
    return " " + ConfigGeral().Identificador + "=\"1" + std::to_string(static_cast<int>(ano)) +
           fiscal::OnlyNumber(FAOwner->Configuracoes().Geral().Emitente.CNPJ) + DigitosComZeros(lote, 16) + "\"";
  }
  // The cancellation Id: the configured CNPJ and the NFS-e number in 9 digits (the municipal
  // registration is no part of it).
  std::string AtributoIdCancelamento(const std::string&, const std::string&, const std::string& numNFSe) override {
    return " " + ConfigGeral().Identificador + "=\"" +
           fiscal::OnlyNumber(FAOwner->Configuracoes().Geral().Emitente.CNPJ) + DigitosComZeros(numNFSe, 9) + "\"";
  }
  // The cancellation's InfPedidoCancelamento carries no namespace declaration of its own.
  void ComporMsgCancelamento(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) override {
    P.NameSpace2.clear();
    TFiscalNFSeProviderTecnos201::ComporMsgCancelamento(R, P);
  }
  // The platform names the issuer's company in the batch and RPS queries (signed or not): RazaoSocial
  // right before the first InscricaoMunicipal, or at the very start when there is none.
  void AssinarMsgConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    InserirRazaoSocial(R.ArquivoEnvio);
    TFiscalNFSeProviderTecnos201::AssinarMsgConsultaLoteRps(R);
  }
  void AssinarMsgConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    InserirRazaoSocial(R.ArquivoEnvio);
    TFiscalNFSeProviderTecnos201::AssinarMsgConsultaNFSeporRps(R);
  }
  // A message (its code or its text) is an alert when its code is "A0000", an error with any other code.
  bool CodigoEhAlerta(const std::string& codigo, const std::string& mensagem) override {
    return !(mensagem.empty() && codigo.empty()) && codigo == "A0000";
  }
  bool CodigoEhErro(const std::string& codigo, const std::string& mensagem) override {
    return !(mensagem.empty() && codigo.empty()) && codigo != "A0000";
  }
  // Only the messages the platform has a schema for are sent; every other one (the asynchronous
  // batch, the situation, the query of services taken, the test emission...) is refused before
  // sending. The unit emission and the substitution have theirs but no operation of the platform.
  void ValidarMensagem(TNFSeWebserviceResponse& R, TMetodo metodo) override {
    switch (metodo) {
      case tmConsultarLote:
      case tmConsultarNFSePorRps:
      case tmConsultarNFSePorFaixa:
      case tmConsultarNFSeServicoPrestado:
      case tmCancelarNFSe:
      case tmGerar:
      case tmRecepcionarSincrono:
      case tmSubstituirNFSe: return TFiscalNFSeProviderTecnos201::ValidarMensagem(R, metodo);
      default: return AdicionarErro(R, Cod001, Desc001);
    }
  }

  // The synchronous and unit replies: every CompNfse holds its NFS-e in tcCompNfse (any prefix), the
  // NFS-e its declaration in DeclaracaoPrestacaoServico; an NFS-e in another form registers no
  // invoice, and the reply is no success.
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    const bool comNotas = R.ModoEnvio == meLoteSincrono || R.ModoEnvio == meUnitario;
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      for (const auto& comp : LerRecepcao(raiz, R, comNotas)) {
        const std::string falta = RegistrarCompNfse(comp, R);
        if (!falta.empty())
          return AdicionarErro(R, Cod999, std::string(Desc999Retorno) + "NFS-e retornada sem " + falta + ".");
      }
    });
    const bool esperado = comNotas ? !R.NumeroNota.empty() : !R.Protocolo.empty();
    R.Sucesso = R.Erros.Count() == 0 && esperado;
  }

 private:
  // One CompNfse of the emission reply registered (summary, numbers, document attached to the
  // invoice of its RPS, else of its number); what it lacks when it cannot be, else empty.
  std::string RegistrarCompNfse(const TFiscalXmlNode& comp, TNFSeEmiteResponse& R) {
    const TFiscalXmlNode tc = comp.FindAnyNs("tcCompNfse");
    if (!tc) return "tcCompNfse";
    const TFiscalXmlNode inf = tc.FindAnyNs("Nfse").FindAnyNs("InfNfse");
    if (!inf) return "Nfse/InfNfse";
    const TFiscalXmlNode decl = inf.FindAnyNs("DeclaracaoPrestacaoServico").FindAnyNs("InfDeclaracaoPrestacaoServico");
    if (!decl) return "DeclaracaoPrestacaoServico";
    std::string numRps, serieRps;
    if (const TFiscalXmlNode rps = decl.FindAnyNs("Rps")) {
      const TFiscalXmlNode id = rps.FindAnyNs("IdentificacaoRps");
      if (!id) return "IdentificacaoRps";
      numRps = TNFSeRClass::Texto(id, "Numero");
      serieRps = TNFSeRClass::Texto(id, "Serie");
    }
    const std::string codigo = TNFSeRClass::Texto(inf, "CodigoVerificacao");
    R.Data = TNFSeRClass::ObterFilho(inf, "DataEmissao", fiscal::tcDatHor).AsDateTime();
    RegistrarNfse(R, comp, TNFSeRClass::Texto(inf, "Numero"), codigo, numRps, serieRps, R.Data);
    mensagens::CodigoVerificacaoProprio(R, codigo);
    return {};
  }

  // The configured company name without accents, every character outside printable ASCII (line
  // breaks kept) a blank, escaped for XML.
  void InserirRazaoSocial(std::string& xml) {
    std::string nome = fiscal::RemoveAccents(FAOwner->Configuracoes().Geral().Emitente.RazSocial);
    for (char& c : nome) {
      const auto u = static_cast<unsigned char>(c);
      if (!((u >= 0x20 && u < 0x7f) || u == 8 || u == 10 || u == 13)) c = ' ';
    }
    const std::string elemento = "<RazaoSocial>" + fiscal::XmlEscape(nome) + "</RazaoSocial>";
    const size_t onde = xml.find("<InscricaoMunicipal>");
    xml.insert(onde == std::string::npos ? 0 : onde, elemento);
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Tecnos201, nfse::TProvedorTecnos201)
