// Asten: ABRASF 2.02 over SOAP 1.1, the escaped pair wrapped in a "parameters" element of the "nfse:"
// operation element, which declares the ABRASF service namespace (with a closing "/") itself; the
// action is that namespace (without it), "/" and the operation's name; replies under return /
// outputXML. No client certificate on the connection. The issuer authenticates by a Token element
// with its authorisation key inside the messages themselves, just after its identification, so the
// key is part of what is signed.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilAsten202() {
  TPerfilABRASFv2 p;
  p.UseCertificateHTTP = false;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerChaveAutorizacao};
  p.Assinar = kAssinarEmissoesSubstituicaoCompleta;
  p.VersaoDados = "2.02";
  p.VersaoAtrib = "2.02";
  p.Cabecalho = TFormaCabecalho::Recalculado;
  // The platform's messages carry Token elements the published ABRASF schema does not know, and the
  // platform publishes none of its own: its messages are not validated.
  p.Validar = false;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) { o.NrOcorrToken = 1; };

  TLigacao& L = p.Ligacao;
  L.NameSpace = std::string(kNameSpaceServicoABRASF) + "/";
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.BaseAcao = TBaseAcao::Nenhuma;
  L.Limpeza = kLimpezaPadrao;
  L.Operacoes = OperacoesDoModelo(OperacoesABRASF(), {"nfse:{NOME}/parameters", std::string(kNameSpaceServicoABRASF) + "/{NOME}",
                                                      {"return", "outputXML", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Asten202, TFiscalNFSeProviderABRASFv2, PerfilAsten202)

namespace nfse {

class TProvedorAsten202 : public TFiscalNFSeProviderAsten202 {
 public:
  using TFiscalNFSeProviderAsten202::TFiscalNFSeProviderAsten202;

  // The issuer's identification is followed by the key wherever the messages carry it: the batch, the
  // batch query, the query by RPS, the range and services-provided queries and the cancellation.
  std::string IdentificacaoPrestador(const std::string& P2) const override {
    return TFiscalNFSeProviderAsten202::IdentificacaoPrestador(P2) + Chave(P2);
  }

 protected:
  // The test mode sends the unit form, without the key, like the unit emission.
  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) override {
    if (R.ModoEnvio == meTeste) {
      R.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + ">" + P.Xml + "</" + P.Prefixo + P.TagEnvio + ">";
      return;
    }
    TFiscalNFSeProviderAsten202::ComporMsgEmissao(R, P);
  }

  // The services-taken query names the consulting party without the key; the key goes just before
  // the provider filter, when the query has one.
  void ComporMsgConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P) override {
    const std::string marca = "<" + P.Prefixo + "Prestador>";
    const size_t onde = P.Xml.find(marca);
    if (onde != std::string::npos) P.Xml.insert(onde, Chave(P.Prefixo2));
    const std::string& p = P.Prefixo;
    const auto& emit = FAOwner->Configuracoes().Geral().Emitente;
    const std::string& ts = FConfigMsgDados.PrefixoTS;
    const std::string pts = ts.empty() ? std::string() : ts + ":";
    R.ArquivoEnvio = "<" + p + "ConsultarNfseServicoTomadoEnvio" + P.NameSpace + ">" +
                     mensagens::Elemento(p, "Consulente",
                              mensagens::Elemento(pts, "CpfCnpj", MontarTagCpfCnpj(emit.CNPJ, pts)) +
                                  MontarTagInscMunicipal(emit.InscMun, pts)) +
                     P.Xml + mensagens::Elemento(p, "Pagina", std::to_string(R.InfConsultaNFSe->Pagina)) + "</" + p +
                     "ConsultarNfseServicoTomadoEnvio>";
  }

  // The cancellation request carries no namespace of its own.
  void ComporMsgCancelamento(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) override {
    P.NameSpace2.clear();
    TFiscalNFSeProviderAsten202::ComporMsgCancelamento(R, P);
  }

 private:
  std::string Chave(const std::string& P2) const {
    return mensagens::Elemento(P2, "Token", fiscal::XmlEscape(FAOwner->Configuracoes().Geral().Emitente.WSChaveAutoriz));
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Asten202, nfse::TProvedorAsten202)
