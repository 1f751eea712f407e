// ISSFortaleza: the ABRASF 1.00 documents in the version 3 dialect of the Ginfes platform (the same
// schema namespaces, "ns3" / "ns4" prefixes and "ns2:cabecalho"), with the shorter cancellation of
// the platform's older schema. Over SOAP 1.1 without a SOAP action, each "ns1:" operation element
// declares the service namespace of the environment (ProNameSpace / HomNameSpace of the parameter
// text) and holds the header escaped in "Cabecalho" (not for the cancellation) and the message
// escaped in an element named as its root. Every request is validated against the platform's schemas.
#include "Ginfes.h"
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/layouts_mensagens.h"
#include "pk/ascii.h"

namespace nfse {
namespace {

TPerfilABRASFv1 PerfilISSFortaleza() {
  TPerfilABRASFv1 p;
  p.QuebradeLinha = ";";
  p.Assinar = ginfes::AssinarV3();
  // Every operation the platform has no schema for is not offered (X001 from the validation).
  p.Xsd = "***";
  p.XsdOperacoes = ginfes::SchemasV3();
  p.XsdOperacoes.push_back({&TConfigSchemas::CancelarNFSe, "servico_cancelar_nfse_envio_v02.xsd"});
  // The cancellation's reply is its verdict and time alone: it names no note.
  p.CancelamentoSemNota = true;
  // The rate as a fraction, the rate, the ISS and the federal withholdings always written; the RPS
  // elements with the prefix ns4.
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.DivAliq100 = true;
    o.NrOcorrAliquota = o.NrOcorrValorPis = o.NrOcorrValorCofins = o.NrOcorrValorInss = o.NrOcorrValorIr =
        o.NrOcorrValorCsll = o.NrOcorrValorIss = 1;
    a.PrefixoPadrao = "ns4";
  };
  p.Padroes = [](TPerfilABRASFv1::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    ginfes::MensagensV3(m);
    m.CancelarNFSe = {std::string(ginfes::kSchemas) + "/servico_cancelar_nfse_envio", "Prestador", "CancelarNfseEnvio"};
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::ParEscapado;
  L.TagCabecalho = "Cabecalho";
  L.PrefixoNameSpace = "ns1";
  L.NameSpace = "";  // the environment's configured service namespace
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.BaseAcao = TBaseAcao::Nenhuma;  // no SOAP action
  // The Body's content, the reply escaped in the result element decoded once (an "&amp;" of the
  // document stays one level escaped, so a taker named "A & B" does not break the reply), the
  // declaration, blanks between tags and line breaks dropped.
  L.Limpeza = {"BGXWL8", {}};
  struct Op {
    TMetodo metodo;
    const char *elemento, *interno, *resultado;
  };
  static constexpr Op ops[] = {
      {tmRecepcionar, "ns1:RecepcionarLoteRpsV3", "EnviarLoteRpsEnvio", "EnviarLoteRpsResposta"},
      {tmConsultarLote, "ns1:ConsultarLoteRpsV3", "ConsultarLoteRpsEnvio", "ConsultarLoteRpsResposta"},
      {tmConsultarSituacao, "ns1:ConsultarSituacaoLoteRpsV3", "ConsultarSituacaoLoteRpsEnvio",
       "ConsultarSituacaoLoteRpsResposta"},
      {tmConsultarNFSePorRps, "ns1:ConsultarNfsePorRpsV3", "ConsultarNfseRpsEnvio", "ConsultarNfseRpsResposta"},
      {tmConsultarNFSe, "ns1:ConsultarNfseV3", "ConsultarNfseEnvio", "ConsultarNfseResposta"},
      {tmCancelarNFSe, "ns1:CancelarNfse", "CancelarNfseEnvio", "CancelarNfseResposta"},
  };
  for (const auto& o : ops) {
    // The result element twice: inside an element of the same name (else the first such element).
    TOperacaoWs op{o.metodo, o.elemento, "", {o.resultado, o.resultado}};
    op.TagDados = o.interno;
    L.Operacoes.push_back(std::move(op));
  }
  L.Operacao(tmCancelarNFSe)->Corpo = TFormaCorpo::DadosEscapados;  // no header text
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ISSFortaleza, TFiscalNFSeProviderABRASFv1, PerfilISSFortaleza)

namespace nfse {

// The cancellation of the platform's older schema: the provider and the NFS-e number only (no code,
// no motive), and its reply's verdict in the root's "Sucesso".
class TProvedorISSFortaleza : public TFiscalNFSeProviderISSFortaleza {
 public:
  using TFiscalNFSeProviderISSFortaleza::TFiscalNFSeProviderISSFortaleza;

 protected:
  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& inf = *R.InfCancelamento;
    if (inf.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    const auto& m = FConfigMsgDados;
    const auto& E = m.CancelarNFSe;
    std::string ns, p, pts;
    if (!E.xmlns.empty()) {
      ns = " xmlns" + (m.Prefixo.empty() ? std::string() : ":" + m.Prefixo) + "=\"" + fiscal::XmlEscape(E.xmlns) + "\"";
      if (!m.Prefixo.empty()) p = m.Prefixo + ":";
      if (!m.XmlRps.xmlns.empty() && m.XmlRps.xmlns != E.xmlns)
        ns += " xmlns" + (m.PrefixoTS.empty() ? std::string() : ":" + m.PrefixoTS) + "=\"" +
              fiscal::XmlEscape(m.XmlRps.xmlns) + "\"";
      if (!m.XmlRps.xmlns.empty() && !m.PrefixoTS.empty()) pts = m.PrefixoTS + ":";
      // The older schema's namespaces have no version in their names.
      fiscal::ReplaceAll(ns, "_v03.xsd", "");
    }
    const auto& emit = FAOwner->Configuracoes().Geral().Emitente;
    R.ArquivoEnvio = "<" + p + "CancelarNfseEnvio" + ns + "><" + p + "Prestador><" + pts + "Cnpj>" +
                     fiscal::OnlyNumber(emit.CNPJ) + "</" + pts + "Cnpj>" + MontarTagInscMunicipal(emit.InscMun, pts) +
                     "</" + p + "Prestador><" + p + "NumeroNfse>" + fiscal::XmlEscape(inf.NumeroNFSe) + "</" + p +
                     "NumeroNfse></" + p + "CancelarNfseEnvio>";
  }

  // The platform's verdict is the root's "Sucesso": a cancellation it answers "false" (or without a
  // verdict) did not happen, even when it lists no message.
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    using fiscal::TFiscalXmlNode;
    bool cancelada = false;
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R, "MensagemRetorno", "ListaMensagemRetorno");
      // Its alerts beside the verdict (a note not found among them is no cancellation).
      if (const TFiscalXmlNode alertas = raiz.FindAnyNs("ListaMensagemAlerta"))
        for (const auto& m : alertas.FindAllAnyNs("MensagemRetorno"))
          AdicionarEvento(R, false, TNFSeRClass::Texto(m, "Codigo"), TNFSeRClass::Texto(m, "Mensagem"),
                          TNFSeRClass::Texto(m, "Correcao"));
      // (The marker read without regard to case: "TRUE" and "true" alike.)
      const std::string sucesso = pk::lowerAscii(pk::trimBlanks(TNFSeRClass::Texto(raiz, "Sucesso")));
      cancelada = sucesso == "true" || sucesso == "1";
      auto& ret = *R.RetCancelamento;
      ret.Sucesso = cancelada ? "true" : "false";
      ret.DataHora = TNFSeRClass::ObterFilho(raiz, "DataHora", FpFormatoDataHora).AsDateTime();
    });
    R.Sucesso = R.Erros.Count() == 0 && cancelada;
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(ISSFortaleza, nfse::TProvedorISSFortaleza)
