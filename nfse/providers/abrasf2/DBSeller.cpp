// DBSeller: ABRASF 1.00 and 2.04 over SOAP 1.1 without a SOAP action. Each "e:" operation element
// holds the message in "xml" (1.00 in CDATA, 2.04 escaped); the header text is not sent; the reply
// stands in "return". The platform may answer with its own error element, ErroWebServiceResposta,
// in place of the ABRASF message list.
//
// 1.00 declares "e" as the address of the operation's host followed by "/webservice/index/" and the
// environment ("producao" or "homologacao"); 2.04 declares the environment's configured namespace
// (ProNameSpace / HomNameSpace) and writes the ABRASF 2.04 messages in the version 1 namespace.
// Contass is the 1.00 adapter under its own name.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {
namespace {

// The reply: the Body's content, the reply in "return" decoded once (an "&amp;" of the document stays
// one level escaped, so a taker named "A & B" does not break the reply), the declaration
// dropped.
const TLimpeza kLimpezaDBSeller{"BGX", {}};
// Both versions: "e:" operation elements, no action, the reply document in "return".
const TModeloOperacao kModeloDBSeller{"e:{NOME}", "", {"return", "{RAIZ}"}};

TPerfilABRASFv1 PerfilDBSeller() {
  TPerfilABRASFv1 p;
  p.Identificador = "";
  p.Assinar = kAssinarLote;
  p.IncluirURI = false;
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    o.NrOcorrRegimeEspecialTributacao = -1;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosCData;
  L.TagDados = "xml";
  L.PrefixoNameSpace = "e";
  L.NameSpace = "";  // made per call from the operation's address
  p.AjustarContexto = [](TContextoLigacao& c, const std::string& url, const TFiscalNFSeConfigParams&) {
    const size_t esquema = url.find("//");
    const size_t barra = esquema == std::string::npos ? std::string::npos : url.find('/', esquema + 2);
    c.NameSpace = url.substr(0, barra) + "/webservice/index/" + (c.Homologacao ? "homologacao" : "producao");
  };
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::Nenhuma;  // no SOAP action
  L.Limpeza = kLimpezaDBSeller;
  L.Operacoes = OperacoesDoModelo(OperacoesABRASFv1(), kModeloDBSeller);
  return p;
}

TPerfilABRASFv2 PerfilDBSeller204() {
  TPerfilABRASFv2 p;
  p.Identificador = "";
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.VersaoDados = "2.04";
  p.VersaoAtrib = "2.04";
  p.AtribVerLote = "";
  p.NameSpaceDocumento = kNameSpaceABRASFv1;
  p.GerarPrestadorLoteRps = true;
  p.Assinar = kAssinarLote;
  // ABRASF 2.04 messages in the version 1 namespace: no published schema describes them and the
  // platform's own is not shipped.
  p.Validar = false;
  // The taker's group named TomadorServico, no country codes, the value elements always written.
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    o.TagTomador = "TomadorServico";
    o.NrOcorrCodigoPaisTomador = o.NrOcorrCodigoPaisServico = -1;
    o.NrOcorrValorDeducoes = o.NrOcorrValorIss = o.NrOcorrAliquota = o.NrOcorrDescIncond = o.NrOcorrDescCond =
        o.NrOcorrOutrasRet = o.NrOcorrValTotTrib = o.NrOcorrValorPis = o.NrOcorrValorCofins = o.NrOcorrValorInss =
            o.NrOcorrValorIr = o.NrOcorrValorCsll = 1;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "xml";
  L.PrefixoNameSpace = "e";
  L.NameSpace = "";  // the environment's configured one
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::Nenhuma;  // no SOAP action
  L.Limpeza = kLimpezaDBSeller;
  // The reply document stands in "return": each operation's result element is followed in it too
  // (with "return" alone a reply document inside it would be read as "return", and its invoices and
  // messages never found; a reply whose "return" holds the result's content is read as before).
  L.Operacoes = OperacoesDoModelo(OperacoesABRASF(), kModeloDBSeller);
  return p;
}

// The platform's own error element: its MensagemErro and CodigoErro (either one) are one error.
void LerErroWebService(const fiscal::TFiscalXmlNode& no, TNFSeWebserviceResponse& R) {
  const fiscal::TFiscalXmlNode erro = no.FindAnyNs("ErroWebServiceResposta");
  if (!erro) return;
  const std::string mensagem = TNFSeRClass::Texto(erro, "MensagemErro"), codigo = TNFSeRClass::Texto(erro, "CodigoErro");
  if (!mensagem.empty() || !codigo.empty()) TFiscalNFSeProvider::AdicionarEvento(R, true, codigo, mensagem);
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(DBSeller, TFiscalNFSeProviderABRASFv1, PerfilDBSeller)
NFSE_DECLARAR_ADAPTADOR(DBSeller204, TFiscalNFSeProviderABRASFv2, PerfilDBSeller204)

namespace nfse {

// 1.00: the namespace names the operation's host and the environment; the ABRASF message list, else
// the platform's error element (no other list name is tried).
class TProvedorDBSeller : public TFiscalNFSeProviderDBSeller {
 public:
  using TFiscalNFSeProviderDBSeller::TFiscalNFSeProviderDBSeller;

 protected:
  void LerListaMensagens(const fiscal::TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R, const std::string& tagItem,
                         const std::string& tagLista) override {
    if (raiz.FindAnyNs(tagLista)) return TFiscalNFSeProviderDBSeller::LerListaMensagens(raiz, R, tagItem, tagLista);
    LerErroWebService(raiz, R);
  }
};

// 2.04: the same reading of messages (beside the platform's error element, the layout's list of errors
// naming an RPS); the query of services provided without a page and with its inner ConsultarNfseEnvio
// unprefixed.
class TProvedorDBSeller204 : public TFiscalNFSeProviderDBSeller204 {
 public:
  using TFiscalNFSeProviderDBSeller204::TFiscalNFSeProviderDBSeller204;

 protected:
  void LerListaMensagens(const fiscal::TFiscalXmlNode& no, TNFSeWebserviceResponse& R, const std::string& tagLista,
                         const std::string& tagItem) override {
    if (no.FindAnyNs(tagLista)) return TFiscalNFSeProviderDBSeller204::LerListaMensagens(no, R, tagLista, tagItem);
    LerErroWebService(no, R);
    LerMensagensDoLote(no, R);
  }

  void ComporMsgConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P) override {
    const std::string& p = P.Prefixo;
    const std::string& p2 = P.Prefixo2;
    const auto& emit = FAOwner->Configuracoes().Geral().Emitente;
    R.ArquivoEnvio = "<" + p + "ConsultarNfseServicoPrestadoEnvio" + P.NameSpace + "><ConsultarNfseEnvio><" + p +
                     "Prestador><" + p2 + "CpfCnpj>" + MontarTagCpfCnpj(emit.CNPJ, p2) + "</" + p2 + "CpfCnpj>" +
                     MontarTagInscMunicipal(emit.InscMun, p2) + "</" + p + "Prestador>" + P.Xml +
                     "</ConsultarNfseEnvio></" + p + "ConsultarNfseServicoPrestadoEnvio>";
  }
};

// Contass: the DBSeller 1.00 adapter under its own name.
class TProvedorContass : public TProvedorDBSeller {
 public:
  using TProvedorDBSeller::TProvedorDBSeller;
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(DBSeller, nfse::TProvedorDBSeller)
NFSE_REGISTRAR_PROVEDOR(DBSeller204, nfse::TProvedorDBSeller204)
NFSE_REGISTRAR_PROVEDOR(Contass, nfse::TProvedorContass)
