// Infisc, versions 2.01 and 2.03: ABRASF version 2 over SOAP 1.1 with an empty action, the header and
// the message as nested XML (neither escaped nor in CDATA) inside nfseCabecMsg / nfseDadosMsg, the
// request element in the ABRASF service namespace declared as the envelope's default one. 2.01 writes
// its messages without any namespace and with a fixed header; 2.03 puts the ABRASF service namespace on
// every message. The replies come escaped and with a few faults of the platform's that are repaired
// before reading. Versions 1.00 and 1.01 are the platform's own layout (proprio/Infisc.cpp).
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"

namespace nfse {

// 2.01 identifies the RPS by "rps", its number and its series exactly as stored.
class TNFSeW_Infisc201 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

  void DefinirIdRps() override {
    NFSe->InfID.ID = "rps" + NFSe->IdentificacaoRps.Numero + NFSe->IdentificacaoRps.Serie;
  }
};

namespace {

TPerfilABRASFv2 PerfilInfisc(const char* versao) {
  TPerfilABRASFv2 p;
  p.Assinar = {&TConfigAssinar::Rps,
               &TConfigAssinar::LoteRps,
               &TConfigAssinar::ConsultarLote,
               &TConfigAssinar::ConsultarNFSeRps,
               &TConfigAssinar::ConsultarNFSePorFaixa,
               &TConfigAssinar::ConsultarNFSeServicoPrestado,
               &TConfigAssinar::ConsultarNFSeServicoTomado,
               &TConfigAssinar::CancelarNFSe};
  p.VersaoDados = versao;
  p.VersaoAtrib = versao;
  // The platform publishes no schema for the namespaces its messages carry (none in 2.01, the service
  // namespace in 2.03): the published ABRASF schema would refuse every message.
  p.Validar = false;

  TLigacao& L = p.Ligacao = LigacaoABRASF();
  L.Corpo = TFormaCorpo::ParSimples;
  L.PrefixoNameSpace.clear();
  L.BaseAcao = TBaseAcao::Nenhuma;
  for (auto& op : L.Operacoes) {
    op.Elemento = op.Acao;
    op.Acao.clear();
    op.Respostas.erase(op.Respostas.begin());  // the reply element itself, under the operation's result
  }
  L.Operacao(tmConsultarNFSePorFaixa)->Elemento = "ConsultarNfseFaixa";
  // The reply's document decoded once ("&amp;" kept, so values holding "&" still parse), its
  // declaration and line breaks removed, then three faults of the platform's replies repaired: a text
  // that reads as a Signature tag, and two replies whose root is closed with the operation's name.
  L.Limpeza = {"BGXLRRR",
               {{"<Signature>)", "[Signature])"},
                {"<ConsultarNfseFaixaResposta></ConsultarNfseFaixaResponse>",
                 "</ConsultarNfseFaixaResposta></ConsultarNfseFaixaResponse>"},
                {"<ConsultarNfseServicoTomadoResposta></ConsultarNfseServicoTomadoResponse>",
                 "</ConsultarNfseServicoTomadoResposta></ConsultarNfseServicoTomadoResponse>"}}};
  return p;
}

TPerfilABRASFv2 PerfilInfisc201() {
  TPerfilABRASFv2 p = PerfilInfisc("2.01");
  p.NameSpaceDocumento = "";
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    o.NrOcorrCodigoPaisTomador = 1;
    a.GerarNSRps = false;
  };
  p.Escritor = &TPerfilABRASFv2::CriarEscritor<TNFSeW_Infisc201>;
  p.Padroes = [](TPerfilABRASFv2::TProvedor& provedor) {
    provedor.ConfigMsgDados().DadosCabecalho = "<cabecalho versao=\"2.01\"><versaoDados>2.01</versaoDados></cabecalho>";
  };
  return p;
}

TPerfilABRASFv2 PerfilInfisc203() {
  TPerfilABRASFv2 p = PerfilInfisc("2.03");
  p.Assinar.push_back(&TConfigAssinar::RpsGerarNFSe);
  p.NameSpaceDocumento = kNameSpaceServicoABRASF;
  p.Cabecalho = TFormaCabecalho::Recalculado;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Infisc201, TFiscalNFSeProviderABRASFv2, PerfilInfisc201)
NFSE_ADAPTADOR(Infisc203, TFiscalNFSeProviderABRASFv2, PerfilInfisc203)
