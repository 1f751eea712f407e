// Thema: ABRASF 1.00 over SOAP 1.1, the asynchronous batch and a synchronous one (sent to the same
// batch operations, and answered as a reception with its protocol). Each operation element declares the service namespace as its default and holds the
// message escaped in "xml"; the header text is not sent; the action is "urn:" and the element's name.
// A batch of more than three RPS goes to the platform's unlimited operation. The construction work
// group is the platform's "ContrucaoCivil".
#include "fiscal/xml.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {

// The construction work as the platform names it, "ContrucaoCivil", only with a work code.
class TNFSeW_Thema : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;

  fiscal::TFiscalXmlNode GerarConstrucaoCivil() override {
    const auto& c = NFSe->ConstrucaoCivil;
    if (c.CodigoObra.empty()) return {};
    fiscal::TFiscalXmlNode no = CriarElemento("ContrucaoCivil");
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#51", "CodigoObra", 1, 15, 1, c.CodigoObra, "Código da Obra"));
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#52", "Art", 1, 15, 1, c.Art, "Arte"));
    return no;
  }
};

class TNFSeR_Thema : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;

  void LerConstrucaoCivil(const fiscal::TFiscalXmlNode& no) override {
    fiscal::TFiscalXmlNode c = no.FindAnyNs("ContrucaoCivil");
    if (!c) return;
    NFSe->ConstrucaoCivil.CodigoObra = Texto(c, "CodigoObra");
    NFSe->ConstrucaoCivil.Art = Texto(c, "Art");
  }
};

// The batch operation by the batch's size: the limited one takes up to three RPS.
class TWebserviceThema : public TWebserviceDeclarado<TFiscalNFSeWebserviceSoap11> {
 public:
  using TWebserviceDeclarado::TWebserviceDeclarado;

  bool LoteGrande = false;

 protected:
  std::string Executar(const TOperacaoWs& op, const std::string& ACabecalho, const std::string& AMSG) override {
    if (!LoteGrande || (op.Metodo != tmRecepcionar && op.Metodo != tmRecepcionarSincrono))
      return TWebserviceDeclarado::Executar(op, ACabecalho, AMSG);
    TOperacaoWs ilimitado = op;
    ilimitado.Elemento = "recepcionarLoteRps";
    ilimitado.Acao = "urn:recepcionarLoteRps";
    return TWebserviceDeclarado::Executar(ilimitado, ACabecalho, AMSG);
  }
};

namespace {

// The platform's service namespace.
constexpr const char* kNameSpaceServicoThema = "http://server.nfse.thema.inf.br";

std::unique_ptr<TFiscalNFSeWebservice> ClienteThema(TPerfilABRASFv1::TProvedor& provedor, TMetodo metodo) {
  auto cliente = provedor.NovoCliente<TWebserviceThema>(metodo);
  static_cast<TWebserviceThema&>(*cliente).LoteGrande = provedor.FiscalNFSe().NotasFiscais().Count() > 3;
  return cliente;
}

TPerfilABRASFv1 PerfilThema() {
  TPerfilABRASFv1 p;
  p.Identificador = "id";
  p.Assinar = kAssinarRpsLoteCancelamento;
  // The rate and every tax value always written; the rate as a fraction (5 % as 0.05).
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    o.NrOcorrAliquota = o.NrOcorrValorPis = o.NrOcorrValorCofins = o.NrOcorrValorInss = o.NrOcorrValorIr =
        o.NrOcorrValorCsll = o.NrOcorrValorIss = 1;
    a.DivAliq100 = true;
  };
  p.Escritor = &TPerfilABRASFv1::CriarEscritor<TNFSeW_Thema>;
  p.Leitor = &TPerfilABRASFv1::CriarLeitor<TNFSeR_Thema>;
  // The synchronous batch has the asynchronous one's root.
  p.Padroes = [](TPerfilABRASFv1::TProvedor& provedor) {
    provedor.ConfigMsgDados().LoteRpsSincrono.DocElemento = "EnviarLoteRpsEnvio";
  };
  p.Cliente = &ClienteThema;

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "xml";
  L.PrefixoNameSpace = "";
  L.NameSpace = kNameSpaceServicoThema;
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.BaseAcao = TBaseAcao::Nenhuma;  // "urn:" and the element's name
  // The Body's content, the escaped reply in "return" decoded once (an "&amp;" of the document stays
  // one level escaped, so a taker named "A & B" does not break the reply), its declaration and the
  // blanks between the tags removed.
  L.Limpeza = {"BGXW", {}};
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASFv1(), {{tmRecepcionar, "RecepcionarLoteRpsLimitado", "EnviarLoteRpsResposta"},
                                            {tmRecepcionarSincrono, "RecepcionarLoteRpsLimitado", "EnviarLoteRpsResposta"}}),
      {"{nome}", "urn:{nome}", {"return", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Thema, TFiscalNFSeProviderABRASFv1, PerfilThema)

namespace nfse {

// The synchronous batch (also built for the unit and test modes, which the platform does not serve),
// answered as a reception. (The platform's descriptions of the natures 6.3 and 6.4 are the
// provider base's.)
class TProvedorThema : public TFiscalNFSeProviderThema {
 public:
  using TFiscalNFSeProviderThema::TFiscalNFSeProviderThema;

 protected:
  void MontarEmissao(TNFSeEmiteResponse& R) override {
    if (R.ModoEnvio == meLoteAssincrono) return TFiscalNFSeProviderThema::MontarEmissao(R);
    const int n = FiscalNFSe().NotasFiscais().Count();
    if (n <= 0) return AdicionarErro(R, Cod002, Desc002);
    if (n > R.MaxRps) return AdicionarErro(R, Cod003, Desc003(R.MaxRps, n));
    const auto& m = ConfigMsgDados();
    const TDocElement& E = m.LoteRpsSincrono;
    TNFSeParamsResponse P;
    P.TagEnvio = E.DocElemento;
    if (!E.xmlns.empty()) {
      P.NameSpace = " xmlns" + (m.Prefixo.empty() ? std::string() : ":" + m.Prefixo) + "=\"" + fiscal::XmlEscape(E.xmlns) + "\"";
      if (!m.Prefixo.empty()) P.Prefixo = m.Prefixo + ":";
    }
    // The RPS namespace is declared whenever it differs, prefixes or not.
    if (!m.XmlRps.xmlns.empty() && m.XmlRps.xmlns != E.xmlns)
      P.NameSpace += " xmlns" + (m.PrefixoTS.empty() ? std::string() : ":" + m.PrefixoTS) + "=\"" +
                     fiscal::XmlEscape(m.XmlRps.xmlns) + "\"";
    if (!m.PrefixoTS.empty() && !m.XmlRps.xmlns.empty()) P.Prefixo2 = m.PrefixoTS + ":";
    std::string lista;
    for (auto& nota : FiscalNFSe().NotasFiscais()) {
      std::string texto;
      if (!PrepararRps(nota, ConfigAssinar().Rps, P.Prefixo2, R, texto)) return;
      lista += texto;
    }
    P.Xml = TrocarQuebraLinha(lista, "");
    P.NameSpace2 = m.GerarNSLoteRps ? P.NameSpace : "";
    P.IdAttr = AtributoIdLote(R.NumeroLote);
    const auto& ws = ConfigWebServices();
    if (!ws.AtribVerLote.empty()) P.Versao = " " + ws.AtribVerLote + "=\"" + fiscal::XmlEscape(ws.VersaoDados) + "\"";
    R.ArquivoEnvio = MensagemLote(R, P, IdentificacaoPrestador(P.Prefixo2));
  }
  // The batch operations answer every mode as a reception (the batch number, its receipt date and
  // the protocol; the NFS-e come with the batch query): such a reply is an accepted batch, as in the
  // asynchronous mode. A reply that does bring ListaNfse is read with its NFS-e.
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    if (R.ModoEnvio == meLoteAssincrono || !TrazListaNfse(R.ArquivoRetorno))
      return TFiscalNFSeProviderThema::LerRetornoEmissao(R);
    LerRetornoEmissaoUnitaria(R);
  }

 private:
  // Whether the reply's root holds ListaNfse (an unreadable reply goes to the reader that reports it).
  static bool TrazListaNfse(const std::string& resposta) {
    if (resposta.empty()) return true;
    try {
      fiscal::TFiscalXmlDocument doc;
      doc.LoadFromXml(resposta);
      return doc.Root() && doc.Root().FindAnyNs("ListaNfse");
    } catch (const std::exception&) {
      return true;
    }
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Thema, nfse::TProvedorThema)
