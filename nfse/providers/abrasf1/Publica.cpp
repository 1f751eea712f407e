// Publica: ABRASF 1.00 documents in the platform's own namespace, over SOAP 1.1 with an empty action:
// the "ns2:" operation element (ns2 declared on the envelope) holds the message in CDATA in "XML"; the
// header text is not sent. Beside the batch, a unit emission whose signed RPS stands straight in
// GerarNfseEnvio; the NFS-e query is a query by number range. RPS and NFS-e carry the payment terms
// (CondicaoPagamento with its instalments).
#include <charconv>
#include <cstdio>

#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {

// The instalments of the payment terms, written after the RPS's other groups (only with one at least).
class TNFSeW_Publica : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;

  static constexpr int kMaxParcelas = 10;

  fiscal::TFiscalXmlNode GerarInfRpsAdicional() override {
    if (NFSe->CondicaoPagamento.Parcelas.Count() == 0) return {};
    fiscal::TFiscalXmlNode no = CriarElemento("CondicaoPagamento");
    for (auto& p : GerarListaAdicional()) no.AppendChild(p);
    return no;
  }

  // Every instalment is written; more than the platform's maximum gives an alert.
  TNos GerarListaAdicional() override {
    const auto& parcelas = NFSe->CondicaoPagamento.Parcelas;
    TNos nos;
    for (const auto& p : parcelas) {
      fiscal::TFiscalXmlNode no = CriarElemento("Parcelas");
      no.AppendChild(AdicionarNo(fiscal::tcStr, "#53", "Condicao", 1, 15, 1, Owner().CondicaoPagToStr(p.Condicao),
                                 "Forma de Pagamento"));
      no.AppendChild(AdicionarNo(fiscal::tcStr, "#54", "Parcela", 1, 3, 1, p.Parcela, "Numero da Parcela"));
      no.AppendChild(AdicionarNo(fiscal::tcDe2, "#55", "Valor", 1, 18, 1, p.Valor, "Valor da Parcela"));
      no.AppendChild(AdicionarNo(fiscal::tcDat, "#56", "DataVencimento", 10, 10, 1, p.DataVencimento, "Data de vencimento"));
      nos.push_back(no);
    }
    if (parcelas.Count() > kMaxParcelas)
      AdicionarAlerta("#54", "Parcelas", "",
                      "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(kMaxParcelas));
    return nos;
  }
};

// The payment terms of an RPS or of an NFS-e, read after the layout's groups.
class TNFSeR_Publica : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;

  void LerInfNfse(const fiscal::TFiscalXmlNode& no) override {
    TNFSeR_ABRASFv1::LerInfNfse(no);
    LerCondicaoPagamento(no.FindAnyNs("InfNfse"));
  }
  bool LerXmlRps(const fiscal::TFiscalXmlNode& raiz) override {
    const bool ok = TNFSeR_ABRASFv1::LerXmlRps(raiz);
    LerCondicaoPagamento(raiz.FindAnyNs("InfRps"));
    return ok;
  }

 private:
  void LerCondicaoPagamento(const fiscal::TFiscalXmlNode& inf) {
    fiscal::TFiscalXmlNode no = inf.FindAnyNs("CondicaoPagamento");
    if (!no) return;
    for (const auto& p : no.FindAllAnyNs("Parcelas")) {
      auto& item = NFSe->CondicaoPagamento.Parcelas.New();
      bool ok;
      item.Condicao = FpAOwner->StrToCondicaoPag(ok, Texto(p, "Condicao"));
      item.Parcela = Texto(p, "Parcela");
      item.Valor = ObterFilho(p, "Valor", fiscal::tcDe2).AsFloat();
      item.DataVencimento = ObterFilho(p, "DataVencimento", fiscal::tcDat).AsDateTime();
    }
  }
};

namespace {

// The platform's service namespace and the namespace of its documents.
constexpr const char* kNameSpaceServicoPublica = "http://service.nfse.integracao.ws.publica/";
constexpr const char* kNameSpacePublica = "http://www.publica.inf.br";

TPerfilABRASFv1 PerfilPublica() {
  TPerfilABRASFv1 p;
  p.Identificador = "id";
  p.UseCertificateHTTP = false;
  p.CancPreencherMotivo = true;
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::EnviarUnitario, true}};
  // Each RPS of a batch and not the batch, as the platform's manual shows; the queries, the
  // cancellation and the unit emission's RPS.
  p.Assinar = {&TConfigAssinar::Rps,             &TConfigAssinar::ConsultarSituacao, &TConfigAssinar::ConsultarLote,
               &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::ConsultarNFSe,     &TConfigAssinar::CancelarNFSe,
               &TConfigAssinar::LoteGerarNFSe};
  p.IncluirURI = true;
  p.AtribVerLote = "versao";
  p.NameSpaceDocumento = kNameSpacePublica;
  // The platform's own schema is not shipped (the ABRASF one does not take its namespace).
  p.Validar = false;
  // The rate as a fraction; no CNAE, municipal tax code or special regime; the complementary
  // information when filled.
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.DivAliq100 = true;
    o.NrOcorrCodigoCnae = o.NrOcorrCodTribMun = o.NrOcorrRegimeEspecialTributacao = -1;
    o.NrOcorrInformacoesComplemetares = 0;
  };
  p.Escritor = &TPerfilABRASFv1::CriarEscritor<TNFSeW_Publica>;
  p.Leitor = &TPerfilABRASFv1::CriarLeitor<TNFSeR_Publica>;
  // The NFS-e query by number range; the unit emission signs its Rps.
  p.Padroes = [](TPerfilABRASFv1::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    m.ConsultarNFSe.DocElemento = "ConsultarNfseFaixaEnvio";
    m.GerarNFSe.InfElemento = "InfRps";
    m.GerarNFSe.DocElemento = "Rps";
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosCData;
  L.TagDados = "XML";
  L.PrefixoNameSpace = "ns2";
  L.NameSpace = kNameSpaceServicoPublica;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::Nenhuma;  // an empty action
  // The Body's content; line breaks and other characters removed; the reply decoded once (an "&amp;"
  // of the document stays one level escaped, so a taker named "A & B" does not break the reply); the
  // CDATA it comes in opened; its declaration and the blanks between the tags removed.
  L.Limpeza = {"BLGCXW", {}};
  L.Operacoes = OperacoesDoModelo(LinhasAjustadas(OperacoesABRASFv1(),
                                                  {{tmGerar, "GerarNfse", "GerarNfseResposta"},
                                                   {tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseResposta"},
                                                   {tmConsultarNFSe, "ConsultarNfseFaixa", "ConsultarNfseFaixaResposta"}}),
                                  {"ns2:{NOME}", "", {"return", "{RAIZ}"}});
  return p;
}

// The integer value of a number as fifteen digits, zero-padded (zero when it is no number).
std::string Quinze(const std::string& numero) {
  const std::string t = pk::trimBlanks(numero);
  long long valor = 0;
  const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), valor);
  if (erro != std::errc() || fim != t.data() + t.size() || valor < 0) valor = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%015lld", valor);
  return buf;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Publica, TFiscalNFSeProviderABRASFv1, PerfilPublica)

namespace nfse {

// The unit emission and its reply, the NFS-e query by number range, the NFS-e numbers as fifteen
// digits, the reply of the query by RPS (the NFS-e in ListaNfse or in ComplNfse) and the platform's
// description of the nature 511.
class TProvedorPublica : public TFiscalNFSeProviderPublica {
 public:
  using TFiscalNFSeProviderPublica::TFiscalNFSeProviderPublica;

  std::string NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) override {
    if (t == no511) return "511 - ISS devido para outro município (Simples Nacional)";
    return TFiscalNFSeProviderPublica::NaturezaOperacaoDescricao(t);
  }

 protected:
  void MontarEmissao(TNFSeEmiteResponse& R) override {
    ConfigAssinar().IncluirURI = true;
    if (R.ModoEnvio == meUnitario) return MontarEmissaoUnitaria(R);
    TFiscalNFSeProviderPublica::MontarEmissao(R);
  }
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    if (R.ModoEnvio == meUnitario) return LerRetornoEmissaoUnitaria(R);
    TFiscalNFSeProviderPublica::LerRetornoEmissao(R);
  }

  void MontarConsultaNFSe(TNFSeConsultaNFSeResponse& R) override {
    auto& inf = *R.InfConsultaNFSe;
    inf.NumeroIniNFSe = Quinze(inf.NumeroIniNFSe);
    inf.NumeroFinNFSe = Quinze(inf.NumeroFinNFSe);
    R.Metodo = tmConsultarNFSe;
    const std::string& ns = ConfigMsgDados().ConsultarNFSe.xmlns;
    const auto& emit = FiscalNFSe().Configuracoes().Geral().Emitente;
    using mensagens::Elemento;
    R.ArquivoEnvio =
        "<ConsultarNfseFaixaEnvio" + (ns.empty() ? std::string() : " xmlns=\"" + fiscal::XmlEscape(ns) + "\"") + ">" +
        Elemento("", "Prestador", Elemento("", "Cnpj", fiscal::XmlEscape(emit.CNPJ)) + MontarTagInscMunicipal(emit.InscMun, "")) +
        Elemento("", "Faixa",
                 Elemento("", "NumeroNfseInicial", inf.NumeroIniNFSe) + Elemento("", "NumeroNfseFinal", inf.NumeroFinNFSe)) +
        "</ConsultarNfseFaixaEnvio>";
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    R.InfCancelamento->NumeroNFSe = Quinze(R.InfCancelamento->NumeroNFSe);
    TFiscalNFSeProviderPublica::MontarCancelamento(R);
    ConfigAssinar().IncluirURI = true;
  }

  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    mensagens::LerResposta(R, [&](const fiscal::TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R, "MensagemRetorno", "ListaMensagemRetorno");
      auto comps = raiz.FindAnyNs("ListaNfse").FindAllAnyNs("CompNfse");
      if (comps.empty()) comps = raiz.FindAllAnyNs("ComplNfse");
      if (comps.empty()) return AdicionarErro(R, Cod203, Desc203);
      // Every NFS-e the reply gives for the RPS (see NotasDoRps).
      for (const auto& comp : mensagens::NotasDoRps(comps)) {
        mensagens::LimparEstadoDaNota(R);
        fiscal::TFiscalXmlNode interna = comp.FindAnyNs("tcCompNfse");
        const fiscal::TFiscalXmlNode& base = interna ? interna : comp;
        LerConfirmacaoCancelamento(base, R);
        if (R.DataCanc > 0) R.Data = R.DataCanc;
        fiscal::TFiscalXmlNode inf = base.FindAnyNs("Nfse").FindAnyNs("InfNfse");
        if (!inf) continue;
        R.idNota = inf.GetAttribute("id");
        R.NumeroNota = TNFSeRClass::Texto(inf, "Numero");
        R.Link = TNFSeRClass::Texto(inf, "LinkVisualizacaoNfse");
        fiscal::ReplaceAll(R.Link, "&amp;", "&");
        R.CodigoVerificacao = TNFSeRClass::Texto(inf, "CodigoVerificacao");
        R.Data = TNFSeRClass::ObterFilho(inf, "DataEmissao", FpFormatoDataEmissao).AsDateTime();
        TNotaFiscal* nota = AnexarXmlNfse(FiscalNFSe().NotasFiscais().FindByNFSe(R.NumeroNota), comp.OuterXml());
        if (nota) GravarXmlNfse(*nota);
      }
    });
    R.Sucesso = R.Erros.Count() == 0 && !R.NumeroNota.empty();
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Publica, nfse::TProvedorPublica)
