// CIGA: ABRASF 1.00 messages in the ABRASF version 2 namespace (batch attribute "versao") over the
// ABRASF SOAP 1.1 binding with both texts in CDATA: "nfse:<Op>Request" holding nfseCabecMsg and
// nfseDadosMsg, the ABRASF service namespace declared on the envelope as "nfse", the action that
// namespace, "/" and the operation's name. The reply document stands escaped in outputXML. The
// platform answers errors with an HTML page, read as one error of its message list; its
// cancellation reply has no confirmation level.
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {
namespace {

constexpr const char* kPaginaHtmlCIGA = "<!DOCTYPE html>";
constexpr const char* kDivisaoErroCIGA = "<div class=\"error\">";

// The error text of the platform's HTML page (what its error division holds), or nothing when the
// reply is no such page.
std::optional<std::string> ErroDaPaginaCIGA(const std::string& resposta) {
  if (resposta.find(kPaginaHtmlCIGA) == std::string::npos) return std::nullopt;
  const size_t divisao = resposta.find(kDivisaoErroCIGA);
  if (divisao == std::string::npos) return std::nullopt;
  const size_t inicio = divisao + std::string(kDivisaoErroCIGA).size();
  const size_t fim = resposta.find("</div>", inicio);
  return resposta.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
}

// The client: the platform's error page goes on to the reply treatment whatever its HTTP status, and
// becomes a message list (root "a", returned whole) with the page's text as one error without a
// code. The text is decoded and escaped again, so the list stays well formed whatever it holds.
class TClienteCIGA : public TWebserviceDeclarado<TFiscalNFSeWebserviceSoap11> {
 public:
  using TWebserviceDeclarado::TWebserviceDeclarado;

 protected:
  void LevantarExcecaoHttp() override {
    if (!ErroDaPaginaCIGA(Retorno)) TWebserviceDeclarado::LevantarExcecaoHttp();
  }
  std::string TratarXmlRetornado(const std::string& aXML) override {
    const std::optional<std::string> erro = ErroDaPaginaCIGA(aXML);
    if (!erro) return TWebserviceDeclarado::TratarXmlRetornado(aXML);
    return PassoLimpeza('L', ListaMensagemNaoXml(*erro), nullptr);
  }
};

TPerfilABRASFv1 PerfilCIGA() {
  TPerfilABRASFv1 p;
  p.NameSpaceDocumento = "http://www.abrasf.org.br/nfse.xsd";
  p.Cabecalho = TFormaCabecalho::Recalculado;
  p.AtribVerLote = "versao";
  // ABRASF 1.00 messages in the version 2 namespace: no published schema describes them and the
  // platform's own is not shipped.
  p.Validar = false;
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    o.NrOcorrCodigoPaisTomador = -1;
  };
  p.Cliente = &TPerfilABRASFv1::CriarCliente<TClienteCIGA>;

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::ParCData;
  L.PrefixoNameSpace = "nfse";
  L.NameSpace = kNameSpaceServicoABRASF;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  // The Body's content, the reply escaped in outputXML decoded once (an "&amp;" of the document stays
  // one level escaped, so a taker named "A & B" does not break the reply); a declaration the decoded
  // document brings dropped, as it would stand inside the reply.
  L.Limpeza = {"BGX", {}};
  L.Operacoes = OperacoesDoModelo(OperacoesABRASFv1(), {"nfse:{NOME}Request", "{NOME}", {"outputXML", "{RAIZ}"}});
  L.Operacao(tmConsultarNFSePorRps)->Elemento = "nfse:ConsultarNfseRpsRequest";
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(CIGA, TFiscalNFSeProviderABRASFv1, PerfilCIGA)

namespace nfse {

// The cancellation reply holds the request and the dates directly under its cancellation element
// (no confirmation level): they are read from there, and no confirmation is required.
class TProvedorCIGA : public TFiscalNFSeProviderCIGA {
 public:
  using TFiscalNFSeProviderCIGA::TFiscalNFSeProviderCIGA;

 protected:
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    using fiscal::TFiscalXmlNode;
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R, "MensagemRetorno", "ListaMensagemRetorno");
      TFiscalXmlNode canc = raiz.FindAnyNs("Cancelamento");
      if (!canc) canc = raiz.FindAnyNs("RetCancelamento");
      if (!canc) return AdicionarErro(R, Cod209, Desc209);
      if (TFiscalXmlNode interno = canc.FindAnyNs("NfseCancelamento")) canc = interno;
      auto& ret = *R.RetCancelamento;
      ret.DataHora = TNFSeRClass::ObterFilho(canc, "DataHoraCancelamento", FpFormatoDataHora).AsDateTime();
      if (ret.DataHora == 0) ret.DataHora = TNFSeRClass::ObterFilho(canc, "DataHora", FpFormatoDataHora).AsDateTime();
      if (TFiscalXmlNode pedido = canc.FindAnyNs("Pedido").FindAnyNs("InfPedidoCancelamento")) {
        ret.Pedido.InfID.ID = pedido.GetAttribute(FConfigAssinar.IncluirURI ? FConfigGeral.Identificador : "ID");
        ret.Pedido.CodigoCancelamento = TNFSeRClass::Texto(pedido, "CodigoCancelamento");
        if (TFiscalXmlNode id = pedido.FindAnyNs("IdentificacaoNfse"))
          LerIdentificacaoNfse(id, ret.Pedido.IdentificacaoNfse, false);
      }
      if (TFiscalXmlNode conf = canc.FindAnyNs("InfConfirmacaoCancelamento")) {
        ret.Sucesso = TNFSeRClass::Texto(conf, "Sucesso");
        ret.DataHora = TNFSeRClass::ObterFilho(conf, "DataHora", FpFormatoDataHora).AsDateTime();
      }
    });
    R.Sucesso = R.Erros.Count() == 0;
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(CIGA, nfse::TProvedorCIGA)
