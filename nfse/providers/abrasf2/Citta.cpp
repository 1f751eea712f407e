// Citta: ABRASF 2.03 over SOAP 1.1, the message alone as the SOAP body. The platform wants every
// message's root in the "nfse" prefix of the ABRASF service namespace (declared on the envelope),
// some roots named its own way and the element around each RPS of a batch in lower case: the standard
// messages are rewritten after signing and validation, without the ABRASF document namespace.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilCitta203() {
  TPerfilABRASFv2 p = PerfilPublicado("2.03", TFormaCabecalho::Herdado);
  p.AtribVerLote = "versao";
  p.Escrita = [](TOcorrenciasABRASFv2&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) { a.GerarIDRps = true; };

  TLigacao& L = p.Ligacao;
  L.NameSpace = kNameSpaceServicoABRASF;
  L.Corpo = TFormaCorpo::DadosPuros;
  // No response tags: the reply's body content is the reply.
  L.Operacoes = OperacoesDoModelo(OperacoesABRASF(), {"", "{NOME}", {}});

  const auto raiz = [](TMetodo m, const char* de, const char* para) {
    return TEdicaoMensagem{{m}, TTipoEdicao::Substituir, de, para};
  };
  const std::vector<TMetodo> lotes{tmRecepcionar, tmRecepcionarSincrono};
  p.Edicoes = {
      {{}, TTipoEdicao::RemoverNameSpace, "http://www.abrasf.org.br/nfse.xsd", ""},
      raiz(tmRecepcionar, "EnviarLoteRpsEnvio", "nfse:RecepcionarLoteRpsEnvio"),
      raiz(tmRecepcionarSincrono, "EnviarLoteRpsSincronoEnvio", "nfse:RecepcionarLoteRpsSincronoEnvio"),
      {lotes, TTipoEdicao::Substituir, "<Rps><InfDecla", "<rps><InfDecla"},
      {lotes, TTipoEdicao::Substituir, "Servico></Rps>", "Servico></rps>"},
      raiz(tmGerar, "GerarNfseEnvio", "nfse:GerarNfseEnvio"),
      raiz(tmConsultarLote, "ConsultarLoteRpsEnvio", "nfse:ConsultarLoteRpsEnvio"),
      raiz(tmConsultarNFSePorRps, "ConsultarNfseRpsEnvio", "nfse:ConsultarNfseRpsEnvio"),
      raiz(tmConsultarNFSePorFaixa, "ConsultarNfseFaixaEnvio", "nfse:ConsultarNfsePorFaixaEnvio"),
      raiz(tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestadoEnvio", "nfse:ConsultarNfseServicoPrestadoEnvio"),
      raiz(tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomadoEnvio", "nfse:ConsultarNfseServicoTomadoEnvio"),
      raiz(tmCancelarNFSe, "CancelarNfseEnvio", "nfse:CancelarNfseEnvio"),
      raiz(tmSubstituirNFSe, "SubstituirNfseEnvio", "nfse:SubstituirNfseEnvio"),
  };
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Citta203, TFiscalNFSeProviderABRASFv2, PerfilCitta203)

namespace nfse {

// The platform reads the ISS situation in a table of its own ("1" withheld, "0" normal, "2"
// substitution, empty none; anything else withheld), while it writes the layout's codes: a code
// table reads what it writes, so the reading is its own step.
class TProvedorCitta203 : public TFiscalNFSeProviderCitta203 {
 public:
  using TFiscalNFSeProviderCitta203::TFiscalNFSeProviderCitta203;

  TnfseSituacaoTributaria StrToSituacaoTributaria(bool& ok, const std::string& s) override {
    static const TTabelaCodigos<TnfseSituacaoTributaria> tabela = [] {
      TTabelaCodigos<TnfseSituacaoTributaria> t;
      t.Linhas = {{stRetencao, "1"}, {stNormal, "0"}, {stSubstituicao, "2"}, {stNenhum, ""}};
      t.ValorPadrao = stRetencao;
      return t;
    }();
    return tabela.StrTo(ok, s);
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Citta203, nfse::TProvedorCitta203)
