// IPM 2.04: ABRASF version 2 over SOAP 1.1 with HTTP Basic authorization. The body is the message's
// root renamed into the platform's "net:" prefix (its own declarations dropped, the inner elements keep
// theirs); the action is the namespace, "#" and that name. Replies: a "return" element holding the
// ABRASF reply, an error object in JSON, or a short "<retorno><msg>" form; returned NFS-e may sit in
// an "item" element inside CompNfse.
#include "proprio/IPM.h"
#include "fiscal/http.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "nfse/layouts_mensagens.h"
#include "pk/ascii.h"

namespace nfse {
namespace {

using fiscal::TFiscalXmlNode;

constexpr const char* kNameSpaceIPM = "net.atende";
constexpr const char* kPrefixoIPM = "net";

// The "item" wrapper some replies put around the Nfse of a CompNfse, taken out so that every reader
// finds the Nfse where the layout has it.
std::string SemItem(std::string xml) {
  fiscal::ReplaceAll(xml, "<item>", "");
  fiscal::ReplaceAll(xml, "</item>", "");
  return xml;
}

std::string ListaMensagem(const std::string& codigo, const std::string& mensagem) {
  return "<ListaMensagemRetorno><MensagemRetorno><Codigo>" + fiscal::XmlEscape(codigo) + "</Codigo><Mensagem>" +
         fiscal::XmlEscape(mensagem) + "</Mensagem><Correcao></Correcao></MensagemRetorno></ListaMensagemRetorno>";
}

class TWebserviceIPM204 : public TWebserviceDeclarado<TFiscalNFSeWebserviceSoap11> {
 public:
  using TWebserviceDeclarado::TWebserviceDeclarado;

 protected:
  // HTTP Basic with the issuer's user and password (single-byte text).
  std::optional<std::string> Autorizacao() override {
    return "Basic " + CredenciaisBasicas(FPOpcoes.WSUser, FPOpcoes.WSSenha);
  }

  std::string TratarXmlRetornado(const std::string& aXML) override {
    const ipm::TRetornoJson json = ipm::LerRetornoJson(aXML);
    if (json.Json) return json.Retorno ? ListaMensagem(json.Codigo, json.Mensagem) : std::string();
    return TWebserviceDeclarado::TratarXmlRetornado(aXML);
  }
};

// The short reply form "<retorno><msg>...</msg><code>...</code></retorno>" as the layout's message list.
std::string FormaCurta(const std::string& x) {
  if (x.find("<retorno><msg>") == std::string::npos) return x;
  return ListaMensagem(fiscal::DecodeEntities(fiscal::ExtractElement(x, "code", true)),
                       fiscal::DecodeEntities(fiscal::ExtractElement(x, "msg", true)));
}

class TNFSeR_IPM204 : public TNFSeR_ABRASFv2 {
 public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;

  std::string NormatizarXml(const std::string& texto) override {
    std::string t = TNFSeR_ABRASFv2::NormatizarXml(SemItem(texto));
    fiscal::ReplaceAll(t, "&amp;#13;", "\r\n");
    return pk::trimBlanks(t);
  }
};

TPerfilABRASFv2 PerfilIPM204() {
  TPerfilABRASFv2 p;
  p.QuebradeLinha = "\r\n";
  p.Identificador = "";
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::ConsultarServicoTomado, false}};
  // The platform publishes no schema of its own: the published ABRASF schema of its version (the build
  // places it in the platform's folder of the program).
  // That schema requires the batch's version attribute: the batch keeps the layout's "versao", valued
  // with the layout's version (the header text that also carries it is not sent).
  p.Xsd = "nfse_v2-04.xsd";
  p.VersaoDados = "2.04";
  p.GerarPrestadorLoteRps = true;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    o.NrOcorrInformacoesComplemetares = 0;
    TomadorServico(o);
  };
  p.Leitor = &TPerfilABRASFv2::CriarLeitor<TNFSeR_IPM204>;
  p.Cliente = &TPerfilABRASFv2::CriarCliente<TWebserviceIPM204>;

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  // The content of the message's root (the operation's request element), in the "net:" element.
  L.Corpo = TFormaCorpo::ConteudoDaRaiz;
  L.PrefixoNameSpace = kPrefixoIPM;
  L.NameSpace = kNameSpaceIPM;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::NameSpace;
  L.SeparadorAcao = "#";
  // The reply inside "return" may come escaped: decoded once first, so that the page cut and the
  // short form are found either way; an "item" wrapper around the NFS-e taken out.
  L.Limpeza = {"BRGFFTRR", {{"&#13;", "\r\n"}, {"<item>", ""}, {"</item>", ""}}, {&ipm::AjustarRetorno, &FormaCurta}};
  // Operation elements and actions named as the request's root; no query of services taken.
  L.Operacoes = OperacoesDoModelo(LinhasAjustadas(OperacoesABRASF(), {}, {tmConsultarNFSeServicoTomado}),
                                  {std::string(kPrefixoIPM) + ":{ENVIO}", "{ENVIO}", {"return", "{RAIZ}"}});
  L.Operacao(tmConsultarNFSePorRps)->Respostas = {"return", "ConsultarNFSePorRpsResposta"};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(IPM204, TFiscalNFSeProviderABRASFv2, PerfilIPM204)

namespace nfse {
namespace {

// The range and services-provided queries attach each NFS-e returned to the invoice of the list with
// its number and leave the rest of the list as it was.
class TProvedorIPM204 : public TFiscalNFSeProviderIPM204 {
 public:
  using TFiscalNFSeProviderIPM204::TFiscalNFSeProviderIPM204;

 protected:
  void LerRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R) override { LerListaPorNumero(R); }
  void LerRetornoConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R) override { LerListaPorNumero(R); }

 private:
  void LerListaPorNumero(TNFSeConsultaNFSeResponse& R) {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
      TFiscalXmlNode lista = raiz.FindAnyNs("ListaNfse");
      if (!lista) return SemListaNfse(R);
      LerListaMensagens(lista, R, "ListaMensagemRetorno", "MensagemRetorno");
      R.Sucesso = R.Erros.Count() == 0;
      const auto comps = lista.FindAllAnyNs("CompNfse");
      if (comps.empty()) return AdicionarErro(R, Cod203, Desc203);
      for (const auto& comp : comps) {
        TFiscalXmlNode nfse = comp.FindAnyNs("Nfse");
        TFiscalXmlNode inf = nfse ? nfse.FindAnyNs("InfNfse") : TFiscalXmlNode();
        const std::string numero = inf ? TNFSeRClass::Texto(inf, "Numero") : "";
        if (numero.empty()) return;
        TNotaFiscal* nota = AnexarXmlNfse(FAOwner->NotasFiscais().FindByNFSe(numero), comp.OuterXml());
        if (nota) GravarXmlNfse(*nota);
      }
    });
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(IPM204, nfse::TProvedorIPM204)
