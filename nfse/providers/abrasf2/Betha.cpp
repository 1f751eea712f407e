// Betha: ABRASF 1.00 and 2.02 over SOAP 1.1, both in the platform's own namespace.
//
// 1.00: the message itself is the SOAP body (no wrapper, action or header). Its root carries the
// prefix "ns3" and the platform namespace; everything inside it has no namespace, and the RPS has a
// payment-condition group. 2.02: the standard ABRASF pair escaped inside "tns:" operation elements,
// the action a bare name, the reply escaped inside "return".
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

constexpr const char* kNameSpaceBetha = "http://www.betha.com.br/e-nota-contribuinte-ws";
constexpr const char* kPrefixoBetha = "ns3";

// Replies: entities decoded once, keeping "&amp;" (1.00 replies stand as XML in the body, 2.02 replies
// are escaped inside "return"), then both clean line breaks.
const TLimpeza kLimpezaBetha{"BGL", {}};
const TLimpeza kLimpezaBetha202{"BLGXW", {}};

// ------------------------------------------------------------------------------ 1.00 writer and reader

// The payment condition, last child of InfRps: "A_VISTA" unless it is a term sale with instalments.
class TNFSeW_Betha : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;

  static constexpr int kMaxParcelas = 10;

  fiscal::TFiscalXmlNode GerarInfRpsAdicional() override { return GerarCondicaoPagamento(); }

  fiscal::TFiscalXmlNode GerarCondicaoPagamento() {
    const auto& c = NFSe->CondicaoPagamento;
    fiscal::TFiscalXmlNode no = CriarElemento("CondicaoPagamento");
    if (c.QtdParcela <= 0 || c.Condicao != cpAPrazo) {
      no.AppendChild(AdicionarNo(fiscal::tcStr, "#53", "Condicao", 1, 15, 1, "A_VISTA", "Forma de Pagamento"));
      return no;
    }
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#53", "Condicao", 1, 15, 1, Owner().CondicaoPagToStr(cpAPrazo),
                               "Forma de Pagamento"));
    no.AppendChild(AdicionarNo(fiscal::tcInt, "#54", "QtdParcela", 1, 3, 1, c.QtdParcela, "Quantidade de Parcelas"));
    for (auto& p : GerarParcelas()) no.AppendChild(p);
    return no;
  }

  // Every instalment is written; more than the platform's maximum gives an alert.
  TNos GerarParcelas() {
    const auto& parcelas = NFSe->CondicaoPagamento.Parcelas;
    TNos nos;
    for (const auto& p : parcelas) {
      fiscal::TFiscalXmlNode no = CriarElemento("Parcelas");
      no.AppendChild(AdicionarNo(fiscal::tcStr, "#55", "Parcela", 1, 3, 1, p.Parcela, "Numero da Parcela"));
      no.AppendChild(
          AdicionarNo(fiscal::tcDatVcto, "#56", "DataVencimento", 10, 10, 1, p.DataVencimento, "Data de vencimento"));
      no.AppendChild(AdicionarNo(fiscal::tcDe2, "#57", "Valor", 1, 18, 1, p.Valor, "Valor da Parcela"));
      nos.push_back(no);
    }
    if (parcelas.Count() > kMaxParcelas)
      AdicionarAlerta("#54", "Parcelas", "",
                      "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(kMaxParcelas));
    return nos;
  }
};

class TNFSeR_Betha : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;

 protected:
  bool LerXmlRps(const fiscal::TFiscalXmlNode& raiz) override {
    const bool ok = TNFSeR_ABRASFv1::LerXmlRps(raiz);
    if (fiscal::TFiscalXmlNode inf = raiz.FindAnyNs("InfRps")) LerCondicaoPagamento(inf);
    return ok;
  }

  void LerCondicaoPagamento(const fiscal::TFiscalXmlNode& inf) {
    fiscal::TFiscalXmlNode no = inf.FindAnyNs("CondicaoPagamento");
    if (!no) return;
    auto& c = NFSe->CondicaoPagamento;
    bool ok;
    c.Condicao = FpAOwner->StrToCondicaoPag(ok, Texto(no, "Condicao"));
    c.QtdParcela = static_cast<std::int32_t>(ObterFilho(no, "QtdParcela", fiscal::tcInt).AsInteger());
    for (const auto& p : no.FindAllAnyNs("Parcelas")) {
      auto& item = c.Parcelas.New();
      item.Parcela = Texto(p, "Parcela");
      item.DataVencimento = ObterFilho(p, "DataVencimento", fiscal::tcDat).AsDateTime();
      item.Valor = ObterFilho(p, "Valor", fiscal::tcDe2).AsFloat();
    }
  }
};

// ------------------------------------------------------------------------------ 1.00

void CodigosBetha(TTabelasCodigos& t) {
  t.CondicaoPag.Linhas = {{cpAVista, "A_VISTA"},
                          {cpNaApresentacao, "NA_APRESENTACAO"},
                          {cpAPrazo, "A_PRAZO"},
                          {cpCartaoDebito, "CARTAO_DEBITO"},
                          {cpCartaoCredito, "CARTAO_CREDITO"}};
}

TPerfilABRASFv1 PerfilBetha() {
  TPerfilABRASFv1 p;
  p.DetalharServico = true;
  p.Assinar = kAssinarRpsLoteCancelamento;
  p.NameSpaceDocumento = kNameSpaceBetha;
  p.Xsd = "***";  // what is not named below is not offered
  p.XsdOperacoes = {{&TConfigSchemas::Recepcionar, "servico_enviar_lote_rps_envio_v01.xsd"},
                    {&TConfigSchemas::ConsultarSituacao, "servico_consultar_situacao_lote_rps_envio_v01.xsd"},
                    {&TConfigSchemas::ConsultarLote, "servico_consultar_lote_rps_envio_v01.xsd"},
                    {&TConfigSchemas::ConsultarNFSeRps, "servico_consultar_nfse_rps_envio_v01.xsd"},
                    {&TConfigSchemas::ConsultarNFSe, "servico_consultar_nfse_envio_v01.xsd"},
                    {&TConfigSchemas::CancelarNFSe, "servico_cancelar_nfse_envio_v01.xsd"}};
  p.Codigos = CodigosBetha;
  // The item code as digits (winning over Params), other information and the taker's state
  // registration when filled, the withheld ISS after ValorLiquidoNfse.
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsSemFormatacao;
    o.NrOcorrOutrasInformacoes = 0;
    o.NrOcorrValorISSRetido_1 = -1;
    o.NrOcorrValorISSRetido_2 = 0;
    o.NrOcorrInscEstTomador = 0;
  };
  p.EscritaPorNota = &AliquotaDoSimples;
  p.Escritor = &TPerfilABRASFv1::CriarEscritor<TNFSeW_Betha>;
  p.Leitor = &TPerfilABRASFv1::CriarLeitor<TNFSeR_Betha>;
  p.Padroes = [](TPerfilABRASFv1::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    m.ConsultarNFSeRps.DocElemento = "ConsultarNfsePorRpsEnvio";
    m.XmlRps.xmlns.clear();  // the RPS carry no namespace
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosPuros;
  L.NameSpace = kNameSpaceBetha;
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.BaseAcao = TBaseAcao::Nenhuma;
  L.Limpeza = kLimpezaBetha;
  // After the clean-up the reply element is the root, which the extraction returns.
  L.Operacoes = {
      {tmRecepcionar, "", "", {"EnviarLoteRpsResposta"}},
      {tmConsultarLote, "", "", {"ConsultarLoteRpsResposta"}},
      {tmConsultarSituacao, "", "", {"ConsultarSituacaoLoteRpsResposta"}},
      {tmConsultarNFSePorRps, "", "", {"ConsultarNfseRpsResposta"}},
      {tmConsultarNFSe, "", "", {"ConsultarNfseResposta"}},
      {tmCancelarNFSe, "", "", {"CancelarNfseResposta"}},
  };
  return p;
}

// ------------------------------------------------------------------------------ 2.02

// The declaration's Id is "rps" and the RPS number, without the series.
class TNFSeW_Betha202 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
  void DefinirIdDeclaracao() override { NFSe->InfID.ID = "rps" + fiscal::OnlyNumber(NFSe->IdentificacaoRps.Numero); }
};

TPerfilABRASFv2 PerfilBetha202() {
  TPerfilABRASFv2 p;
  p.UseCertificateHTTP = false;
  p.Assinar = kAssinarEmissoes;
  p.VersaoDados = "2.02";
  p.VersaoAtrib = "2.02";
  p.NameSpaceDocumento = kNameSpaceBetha;
  p.Cabecalho = TFormaCabecalho::Recalculado;
  p.PrefixoIdLote = "lote";
  p.Xsd = "nfse_v202.xsd";
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsSemFormatacao;
    o.NrOcorrCodigoPaisServico = -1;
  };
  // The retention responsible only when ISS is not normal; the taker's country exactly abroad.
  p.EscritaPorNota = [](TOcorrenciasABRASFv2& o, const TNFSe& n) {
    o.NrOcorrRespRetencao = n.Servico.Valores.IssRetido == stNormal ? -1 : 0;
    o.NrOcorrCodigoPaisTomador = n.Tomador.Endereco.CodigoMunicipio == "9999999" ? 1 : -1;
  };
  p.Escritor = &TPerfilABRASFv2::CriarEscritor<TNFSeW_Betha202>;

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::ParEscapado;
  L.PrefixoNameSpace = "tns";
  L.NameSpace = kNameSpaceBetha;
  L.BaseAcao = TBaseAcao::Nenhuma;
  L.Limpeza = kLimpezaBetha202;
  L.Operacoes = {
      {tmRecepcionar, "tns:RecepcionarLoteRps", "RecepcionarLoteRpsEnvio", {"return", "EnviarLoteRpsResposta"}},
      {tmRecepcionarSincrono, "tns:RecepcionarLoteRpsSincrono", "RecepcionarLoteRpsSincronoEnvio",
       {"return", "EnviarLoteRpsSincronoResposta"}},
      {tmGerar, "tns:GerarNfse", "GerarNfseEnvio", {"return", "GerarNfseResposta"}},
      {tmConsultarLote, "tns:ConsultarLoteRps", "ConsultarLoteRpsEnvio", {"return", "ConsultarLoteRpsResposta"}},
      {tmConsultarNFSePorFaixa, "tns:ConsultarNfseFaixa", "ConsultarNfseFaixaEnvio",
       {"return", "ConsultarNfseFaixaResposta"}},
      {tmConsultarNFSePorRps, "tns:ConsultarNfsePorRps", "ConsultarNfseRpsEnvio", {"return", "ConsultarNfseRpsResposta"}},
      {tmConsultarNFSeServicoPrestado, "tns:ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoEnvio",
       {"return", "ConsultarNfseServicoPrestadoResposta"}},
      {tmConsultarNFSeServicoTomado, "tns:ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoEnvio",
       {"return", "ConsultarNfseServicoTomadoResposta"}},
      {tmCancelarNFSe, "tns:CancelarNfse", "CancelarNfseEnvio", {"return", "CancelarNfseResposta"}},
      // The reply root in the platform's misspelling, or spelt right.
      {tmSubstituirNFSe, "tns:SubstituirNfse", "SubstituirNfseEnvio",
       {"return", "SubstutuirNfseResposta|SubstituirNfseResposta"}},
  };
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Betha, TFiscalNFSeProviderABRASFv1, PerfilBetha)
NFSE_ADAPTADOR(Betha202, TFiscalNFSeProviderABRASFv2, PerfilBetha202)

namespace nfse {

// 1.00 composes each message with the empty prefix, then moves its content under the root
// "ns3:<root>" that alone carries the platform namespace; the prefix reads "ns3" from then on (the
// signing step looks for "ns3:<root>"). The cancellation is signed as the bare Pedido and wrapped after.
class TProvedorBetha : public TFiscalNFSeProviderBetha {
 public:
  using TFiscalNFSeProviderBetha::TFiscalNFSeProviderBetha;

 protected:
  void MontarEmissao(TNFSeEmiteResponse& R) override {
    Composto(R, ElementoEmissao(R.ModoEnvio).DocElemento, [&] { TFiscalNFSeProviderBetha::MontarEmissao(R); });
  }
  void MontarConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override {
    Composto(R, FConfigMsgDados.ConsultarSituacao.DocElemento,
             [&] { TFiscalNFSeProviderBetha::MontarConsultaSituacao(R); });
  }
  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    Composto(R, FConfigMsgDados.ConsultarLote.DocElemento, [&] { TFiscalNFSeProviderBetha::MontarConsultaLoteRps(R); });
  }
  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    Composto(R, FConfigMsgDados.ConsultarNFSeRps.DocElemento,
             [&] { TFiscalNFSeProviderBetha::MontarConsultaNFSeporRps(R); });
  }
  void MontarConsultaNFSe(TNFSeConsultaNFSeResponse& R) override {
    Composto(R, FConfigMsgDados.ConsultarNFSe.DocElemento, [&] { TFiscalNFSeProviderBetha::MontarConsultaNFSe(R); });
  }

  // E92 (the batch was received and is not processed yet) tells the batch's state where the reply
  // states none: "not processed yet", so a caller polling for the result goes on waiting instead of
  // sending the batch again. Other errors (E4: no batch under that protocol) are the query's.
  void LerRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override {
    TFiscalNFSeProviderBetha::LerRetornoConsultaSituacao(R);
    if (R.Erros.Count() == 0 || !R.Situacao.empty()) return;
    bool naoProcessado = false;
    for (const auto& e : R.Erros) naoProcessado = naoProcessado || e.Codigo == "E92";
    if (!naoProcessado) return;
    R.Situacao = SituacaoLoteRpsToStr(sLoteNaoProcessado);
    R.DescSituacao = SituacaoLoteRpsToDescr(sLoteNaoProcessado);
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    FConfigMsgDados.Prefixo.clear();
    TFiscalNFSeProviderBetha::MontarCancelamento(R);
    if (R.Erros.Count() == 0) R.ArquivoEnvio = Conteudo(R.ArquivoEnvio, "CancelarNfseEnvio");
  }
  void AssinarMsgCancelamento(TNFSeCancelaNFSeResponse& R) override {
    TFiscalNFSeProviderBetha::AssinarMsgCancelamento(R);
    R.ArquivoEnvio = Envolver(R.ArquivoEnvio, "CancelarNfseEnvio");
    FConfigMsgDados.Prefixo = kPrefixoBetha;
  }

 private:
  template <class Compor>
  void Composto(TNFSeWebserviceResponse& R, const std::string& raiz, Compor compor) {
    FConfigMsgDados.Prefixo.clear();
    compor();
    if (R.Erros.Count() == 0) R.ArquivoEnvio = Envolver(Conteudo(R.ArquivoEnvio, raiz), raiz);
    FConfigMsgDados.Prefixo = kPrefixoBetha;
  }

  // The text between "<raiz xmlns="ns">" and the next "</raiz>" (empty without that start tag).
  std::string Conteudo(const std::string& msg, const std::string& raiz) const {
    const std::string inicio = "<" + raiz + " xmlns=\"" + fiscal::XmlEscape(DefaultNameSpaceURI()) + "\">";
    const size_t a = msg.find(inicio);
    if (a == std::string::npos) return {};
    const size_t b = msg.find("</" + raiz + ">", a + inicio.size());
    return msg.substr(a + inicio.size(), b == std::string::npos ? std::string::npos : b - a - inicio.size());
  }

  std::string Envolver(const std::string& conteudo, const std::string& raiz) const {
    const std::string p = kPrefixoBetha;
    return "<" + p + ":" + raiz + " xmlns:" + p + "=\"" + fiscal::XmlEscape(DefaultNameSpaceURI()) + "\">" + conteudo +
           "</" + p + ":" + raiz + ">";
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Betha, nfse::TProvedorBetha)
