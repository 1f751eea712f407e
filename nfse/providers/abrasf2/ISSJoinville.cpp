// ISSJoinville: ABRASF 2.04 over SOAP 1.1, every fixed value per environment: the message alone is the
// SOAP Body, the envelope declaring the environment's service namespace as its default namespace; the
// action is the environment's action base followed by the message's name; the documents are in the
// environment's document namespace. The platform's hosts are the municipality's to give:
// ProNameSpace / HomNameSpace (service namespace), ProSoapAction / HomSoapAction (action base) and
// ProXMLNameSpace / HomXMLNameSpace (document namespace). Emission by asynchronous batch only; the
// batch query, the query by RPS and the cancellation besides.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilISSJoinville204() {
  TPerfilABRASFv2 p = PerfilPublicado("2.04", TFormaCabecalho::Herdado);
  p.QuebradeLinha = "\\n";
  SoLoteAssincrono(p);
  p.Assinar = kAssinarRpsLoteCancelamento;
  p.NameSpaceDocumentoConfigurado = true;
  // The platform's schemas are its own ABRASF 2.04 copies in its document namespaces, which this
  // installation does not ship (the published ABRASF one is for another namespace and would refuse
  // every message): named, per environment, but not validated.
  p.Validar = false;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsComFormatacaoSemZeroEsquerda;
    a.FormatoAliq = fiscal::tcDe2;
    o.NrOcorrCodigoPaisServico = -1;
    TomadorServico(o);
    a.GerarIDRps = true;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosPuros;
  L.PrefixoNameSpace = "";  // the default namespace of the envelope
  L.NameSpace = "";         // the environment's
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.BaseAcao = TBaseAcao::AcaoConfigurada;
  L.SeparadorAcao = "";
  L.Limpeza = {"B", {}};
  L.Operacoes = {
      {tmRecepcionar, "", "EnviarLoteRpsEnvio", {"EnviarLoteRpsResposta"}},
      {tmConsultarLote, "", "ConsultarLoteRpsEnvio", {"ConsultarLoteRpsResposta"}},
      {tmConsultarNFSePorRps, "", "ConsultarNfseRpsEnvio", {"ConsultarNfseRpsResposta"}},
      {tmCancelarNFSe, "", "CancelarNfseEnvio", {"CancelarNfseResposta"}},
  };
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ISSJoinville204, TFiscalNFSeProviderABRASFv2, PerfilISSJoinville204)

namespace nfse {

class TProvedorISSJoinville204 : public TFiscalNFSeProviderISSJoinville204 {
 public:
  using TFiscalNFSeProviderISSJoinville204::TFiscalNFSeProviderISSJoinville204;

  // Each environment's schemas lie in a folder of its own under the version's.
  std::string GetSchemaPath() override {
    return TFiscalNFSeProviderISSJoinville204::GetSchemaPath() +
           (ConfigGeral().Ambiente == fiscal::taProducao ? "Producao/" : "Homologacao/");
  }

 protected:
  // The batch query's reply: the batch's own messages, its Situacao, and every NFS-e of its list found
  // by the RPS number the platform puts directly under InfNfse.
  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    mensagens::LerResposta(R, [&](const fiscal::TFiscalXmlNode& raiz) {
      // The layout's list and the batch's own at the root: their errors beside the notes fail the query.
      LerListaMensagens(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
      R.Situacao = TNFSeRClass::Texto(raiz, "Situacao");
      const fiscal::TFiscalXmlNode lista = raiz.FindAnyNs("ListaNfse");
      if (!lista) return SemListaNfse(R);
      LerListaMensagens(lista, R, "ListaMensagemRetorno", "MensagemRetorno");
      R.Sucesso = R.Erros.Count() == 0;
      const auto notas = lista.FindAllAnyNs("CompNfse");
      if (notas.empty()) return AdicionarErro(R, Cod203, Desc203);
      for (const auto& comp : notas) {
        const fiscal::TFiscalXmlNode inf = comp.FindAnyNs("Nfse").FindAnyNs("InfNfse");
        if (!inf) {
          // An entry without its NFS-e is skipped; the others are still read.
          AdicionarEvento(R, false, Cod203, Desc203, "");
          continue;
        }
        const std::string codigo = TNFSeRClass::Texto(inf, "CodigoVerificacao");
        RegistrarNfse(R, comp, TNFSeRClass::Texto(inf, "Numero"), codigo, TNFSeRClass::Texto(inf, "NumeroRps"), {},
                      TNFSeRClass::ObterFilho(inf, "DataEmissao", FpFormatoDataEmissao).AsDateTime());
        mensagens::CodigoVerificacaoProprio(R, codigo);
        R.Situacao = "4";
      }
    });
    // A reply that ended early with an error is never a success.
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(ISSJoinville204, nfse::TProvedorISSJoinville204)
