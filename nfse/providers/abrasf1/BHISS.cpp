// BHISS: ABRASF 1.00 documents in the ABRASF version 2 namespace, over SOAP 1.1: the "ws:" operation
// element (ws declared on the envelope) holds the header text and the message in CDATA in
// nfseCabecMsg / nfseDadosMsg. Beside the batch, a unit emission of up to three RPS in a signed
// LoteRps (GerarNfse, its reply holds the NFS-e); the NFS-e query by number or period is the ABRASF
// one (ConsultarNfse), the query by number range the platform's own (ConsultarNfsePorFaixa), each
// with its own body and action as the service describes them.
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {
namespace {

// The platform's service namespace.
constexpr const char* kNameSpaceServicoBHISS = "http://ws.bhiss.pbh.gov.br";

TPerfilABRASFv1 PerfilBHISS() {
  TPerfilABRASFv1 p;
  p.NumMaxRpsGerar = 3;
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::EnviarUnitario, true},
                {&TFiscalNFSeServicosDispobilizados::ConsultarFaixaNfse, true}};
  p.Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
               &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::LoteGerarNFSe};
  p.AtribVerLote = "versao";
  p.NameSpaceDocumento = kNameSpaceABRASFv2;
  p.Cabecalho = TFormaCabecalho::Recalculado;
  // The platform's own schema is not shipped (the ABRASF ones do not fit its documents).
  p.Validar = false;
  // No country code for the taker; the item without a leading zero; the rate as a fraction.
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    o.NrOcorrCodigoPaisTomador = -1;
    a.FormatoItemListaServico = filsComFormatacaoSemZeroEsquerda;
    a.DivAliq100 = true;
  };
  // The unit emission's LoteRps is what its signature covers.
  p.Padroes = [](TPerfilABRASFv1::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    m.GerarNFSe.InfElemento = "LoteRps";
    m.GerarNFSe.DocElemento = "GerarNfseEnvio";
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::ParCData;
  L.PrefixoNameSpace = "ws";
  L.NameSpace = kNameSpaceServicoBHISS;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  // The Body's content; the line breaks and other characters removed; the reply in outputXML decoded
  // once (an "&amp;" of the document stays one level escaped, so a taker named "A & B" does not break
  // the reply); its declaration removed.
  L.Limpeza = {"BLGX", {}};
  L.Operacoes = OperacoesDoModelo(LinhasAjustadas(OperacoesABRASFv1(), {{tmGerar, "GerarNfse", "GerarNfseResposta"},
                                                                       {tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa",
                                                                        "ConsultarNfseFaixaResposta"}}),
                                  {"ws:{NOME}Request", "{NOME}", {"outputXML", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(BHISS, TFiscalNFSeProviderABRASFv1, PerfilBHISS)

namespace nfse {

// The unit emission (the RPS in a LoteRps group of GerarNfseEnvio) and its reply, which also gives a
// verification code; the NFS-e query by number range in the platform's own message (the queries by
// number and period are the layout's, the other kinds not offered).
class TProvedorBHISS : public TFiscalNFSeProviderBHISS {
 public:
  using TFiscalNFSeProviderBHISS::TFiscalNFSeProviderBHISS;

 protected:
  void MontarEmissao(TNFSeEmiteResponse& R) override {
    if (R.ModoEnvio == meUnitario) return MontarEmissaoUnitaria(R, true);
    TFiscalNFSeProviderBHISS::MontarEmissao(R);
  }
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    if (R.ModoEnvio == meUnitario) return LerRetornoEmissaoUnitaria(R, true);
    TFiscalNFSeProviderBHISS::LerRetornoEmissao(R);
  }

  void MontarConsultaNFSe(TNFSeConsultaNFSeResponse& R) override {
    const auto& inf = *R.InfConsultaNFSe;
    if (inf.tpConsulta != tcPorFaixa) return TFiscalNFSeProviderBHISS::MontarConsultaNFSe(R);
    R.Metodo = tmConsultarNFSePorFaixa;
    const auto& m = ConfigMsgDados();
    const std::string& ns = m.ConsultarNFSePorFaixa.xmlns;
    std::string atributo, p;
    if (!ns.empty() && !m.Prefixo.empty()) {
      atributo = " xmlns:" + m.Prefixo + "=\"" + fiscal::XmlEscape(ns) + "\"";
      p = m.Prefixo + ":";
    } else if (!ns.empty()) {
      atributo = " xmlns=\"" + fiscal::XmlEscape(ns) + "\"";
    }
    const auto& emit = FiscalNFSe().Configuracoes().Geral().Emitente;
    using mensagens::Elemento;
    R.ArquivoEnvio =
        "<" + p + "ConsultarNfseFaixaEnvio" + atributo + ">" +
        Elemento("", "Prestador",
                 Elemento("", "Cnpj", fiscal::OnlyNumber(emit.CNPJ)) +
                     Elemento("", "InscricaoMunicipal", fiscal::OnlyNumber(emit.InscMun))) +
        Elemento("", "Faixa",
                 Elemento("", "NumeroNfseInicial", fiscal::OnlyNumber(inf.NumeroIniNFSe)) +
                     Elemento("", "NumeroNfseFinal", fiscal::OnlyNumber(inf.NumeroFinNFSe))) +
        Elemento("", "Pagina", std::to_string(inf.Pagina)) + "</" + p + "ConsultarNfseFaixaEnvio>";
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(BHISS, nfse::TProvedorBHISS)
