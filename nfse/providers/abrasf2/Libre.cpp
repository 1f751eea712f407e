// Libre: ABRASF 2.00 documents in the long form of the ABRASF document namespace over SOAP 1.1. The
// escaped message goes alone in an "xml" element of the "nfse:" operation element, nfse declared on
// the envelope for the municipality's namespace; no SOAP action, no header text; replies inside
// "return". Emission by asynchronous batch only, which carries the provider group, no Id and no
// version attribute. The platform's own error answer (ErroWebServiceResposta) is renamed by the
// clean-up and, for the emission, made an ABRASF message list.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilLibre204() {
  TPerfilABRASFv2 p;
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.ModoEnvio = meLoteAssincrono;
  p.Identificador = "";
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::EnviarLoteSincrono, false},
                {&TFiscalNFSeServicosDispobilizados::EnviarUnitario, false}};
  p.AtribVerLote = "";
  p.GerarPrestadorLoteRps = true;
  p.NameSpaceDocumento = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
  // The published ABRASF version 2 schemas are written for the short namespace, and the platform
  // publishes none of its own: its messages are not validated.
  p.Validar = false;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    TomadorServico(o);
    a.FormatoAliq = fiscal::tcDe2;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "xml";
  L.NameSpace = "";  // the municipality's
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.BaseAcao = TBaseAcao::Nenhuma;
  L.Limpeza = {"BDXR", {{"ErroWebServiceResposta", "EnviarLoteRpsResposta"}}};
  // No synchronous batch, no unit emission. The platform's description spells its substitution reply
  // so; the service answers under the layout's name: both are read.
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASF(), {{tmSubstituirNFSe, "SubstituirNfse", "SubstutuirNfseResposta|SubstituirNfseResposta"}},
                      {tmRecepcionarSincrono, tmGerar}),
      {"nfse:{NOME}", "", {"return", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Libre204, TFiscalNFSeProviderABRASFv2, PerfilLibre204)

namespace nfse {

// The platform answers a refused batch with its own error (CodigoErro, MensagemErro) beside an empty
// message list; that answer becomes one ABRASF message before the layout's reader reads it.
class TProvedorLibre204 : public TFiscalNFSeProviderLibre204 {
 public:
  using TFiscalNFSeProviderLibre204::TFiscalNFSeProviderLibre204;

 protected:
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    const std::string& xml = R.ArquivoRetorno;
    if (xml.find("CodigoErro") != std::string::npos &&
        xml.find("<ListaMensagemRetorno></ListaMensagemRetorno>") != std::string::npos) {
      const std::string resposta = fiscal::ExtractElement(xml, "EnviarLoteRpsResposta", true);
      R.ArquivoRetorno = "<EnviarLoteRpsResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>" +
                         fiscal::ExtractElement(resposta, "CodigoErro") + "</Codigo><Mensagem>" +
                         fiscal::ExtractElement(resposta, "MensagemErro") +
                         "</Mensagem><Correcao></Correcao></MensagemRetorno></ListaMensagemRetorno>"
                         "</EnviarLoteRpsResposta>";
    }
    TFiscalNFSeProviderLibre204::LerRetornoEmissao(R);
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Libre204, nfse::TProvedorLibre204)
