// PublicSoft: ABRASF version 2 messages over a SOAP 1.1 service in the remote-procedure style. Each
// operation has a namespace of its own ("urn:index." and the operation element's name) and the action
// "<namespace>#<name>"; the operation element names the SOAP 1.1 encoding and holds the message in an
// "xml" element (the batch in CDATA, every other message escaped); every request carries a SOAP header
// with the environment, a token and the city code (the issuer's password field). The token is asked
// for with the access key (GerarToken, an empty operation element) and kept per issuer and
// municipality: only a reply that holds one ("Bearer ...") replaces it.
#include "fiscal/text.h"
#include "pk/ascii.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/respostas.h"

namespace nfse {
namespace {

constexpr const char* kCodificacaoSoap11 = "http://schemas.xmlsoap.org/soap/encoding/";
constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";

TPerfilABRASFv2 PerfilPublicSoft203() {
  TPerfilABRASFv2 p;
  p.Xsd = "nfse_v2_01.xsd";  // publishes no schema of its own: the ABRASF one of its layout
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin, &TFiscalNFSeAutenticacao::RequerChaveAcesso};
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::GerarToken, true}};
  p.Assinar = kAssinarEmissoesSubstituicaoCompleta;

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "xml";
  L.LocalNameSpace = TLocalNameSpace::Nenhum;  // each operation declares its own, after xsi
  L.BaseAcao = TBaseAcao::NameSpace;
  L.SeparadorAcao = "#";
  L.CabecalhoSoap = TCabecalhoSoap::Modelo;
  L.LocalToken = TLocalToken::CabecalhoSoap;
  L.ModeloCabecalhoSoap = "<producao xsi:type=\"xsd:boolean\">{PRODUCAO}</producao>"
                          "<token xsi:type=\"xsd:string\">{TOKEN}</token>"
                          "<codigoCidade xsi:type=\"xsd:string\">{SENHA}</codigoCidade>";
  // A reply without markup becomes a message; the others: base, entities, declaration, blanks, line
  // breaks.
  L.Limpeza = {"MBDXWL", {}};
  const struct {
    TMetodo metodo;
    const char* elemento;
    const char* resposta;
  } ops[] = {
      {tmRecepcionar, "EnviarLoteRpsEnvio", "EnviarLoteRpsResposta"},
      {tmRecepcionarSincrono, "EnviarLoteRpsSincronoEnvio", "EnviarLoteRpsResposta"},
      {tmGerar, "GerarNfseEnvio", "EnviarLoteRpsResposta"},
      {tmConsultarLote, "ConsultarLoteRpsEnvio", "ConsultarLoteRpsResposta"},
      {tmConsultarNFSePorRps, "ConsultarNfseRpsEnvio", "ConsultarNfseRpsResposta"},
      {tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestadoEnvio", "ConsultarNfseServicoPrestadoResposta"},
      {tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomadoEnvio", "ConsultarNfseServicoTomadoResposta"},
      {tmCancelarNFSe, "CancelarNfseEnvio", "CancelarNfseResposta"},
      {tmSubstituirNFSe, "SubstituirNfseEnvio", "SubstituirNfseResposta"},
      {tmGerarToken, "GerarToken", "EnviarLoteRpsResposta"},
  };
  for (const auto& o : ops) {
    TOperacaoWs op{o.metodo, std::string("urn:") + o.elemento, o.elemento, {"return", o.resposta}};
    op.NameSpace = std::string("urn:index.") + o.elemento;
    op.DeclaracoesEnvelope = {std::string("xmlns:xsi=\"") + kXsi + "\"", "xmlns:urn=\"" + op.NameSpace + "\""};
    op.Atributos = std::string(" soapenv:encodingStyle=\"") + kCodificacaoSoap11 + "\"";
    L.Operacoes.push_back(std::move(op));
  }
  L.Operacao(tmRecepcionar)->Corpo = TFormaCorpo::DadosCData;
  // The token request: the empty operation element, the access key where the others carry the token.
  L.Operacao(tmGerarToken)->Corpo = TFormaCorpo::SimplesNoElemento;
  L.Operacao(tmGerarToken)->PedeToken = true;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(PublicSoft203, TFiscalNFSeProviderABRASFv2, PerfilPublicSoft203)

namespace nfse {
namespace {

// The token operation: nothing to build, sign or validate; the reply's Mensagem is the token when it
// holds "Bearer".
class TProvedorPublicSoft203 : public TFiscalNFSeProviderPublicSoft203 {
 public:
  using TFiscalNFSeProviderPublicSoft203::TFiscalNFSeProviderPublicSoft203;

 protected:
  void MontarToken(TNFSeGerarTokenResponse& R) override { R.ArquivoEnvio.clear(); }
  void ComporMsgToken(TNFSeGerarTokenResponse&, TNFSeParamsResponse&) override {}

  void ValidarMensagem(TNFSeWebserviceResponse& R, TMetodo metodo) override {
    if (metodo != tmGerarToken) TFiscalNFSeProviderPublicSoft203::ValidarMensagem(R, metodo);
  }

  // A reply without a token (an error text in Mensagem, a message list) reports its messages, or
  // X213 when it has none, and leaves the kept token as it was.
  void LerRetornoToken(TNFSeGerarTokenResponse& R) override {
    mensagens::LerResposta(R, [&](const fiscal::TFiscalXmlNode& raiz) {
      const std::string mensagem = pk::trimBlanks(Mensagem(raiz));
      if (mensagem.find("Bearer") != std::string::npos) {
        R.Token = mensagem;
        return;
      }
      LerListaMensagens(DonoDaLista(raiz), R, "ListaMensagemRetorno", "MensagemRetorno");
      if (R.Erros.Count() == 0) AdicionarErro(R, Cod213, Desc213);
    });
    R.Sucesso = R.Erros.Count() == 0 && !R.Token.empty();
    GuardarToken(R, R.Token);
  }

 private:
  // The text of the first element named Mensagem (any case, any prefix), in document order.
  static bool AcharMensagem(const fiscal::TFiscalXmlNode& no, std::string& texto) {
    if (pk::equalsNoCase(no.LocalName(), "Mensagem")) {
      texto = no.Content();
      return true;
    }
    for (const auto& filho : no.Childs())
      if (AcharMensagem(filho, texto)) return true;
    return false;
  }
  // The element holding the message list (the reply's root when none does).
  static fiscal::TFiscalXmlNode DonoDaLista(const fiscal::TFiscalXmlNode& raiz) {
    if (raiz.FindAnyNs("ListaMensagemRetorno")) return raiz;
    for (const auto& filho : raiz.Childs())
      if (fiscal::TFiscalXmlNode dono = DonoDaLista(filho); dono.FindAnyNs("ListaMensagemRetorno")) return dono;
    return raiz;
  }
  static std::string Mensagem(const fiscal::TFiscalXmlNode& raiz) {
    std::string texto;
    AcharMensagem(raiz, texto);
    return texto;
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(PublicSoft203, nfse::TProvedorPublicSoft203)
