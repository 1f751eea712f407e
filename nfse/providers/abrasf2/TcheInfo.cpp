// TcheInfo: ABRASF 2.04 over SOAP 1.1, one RPS at a time, beside it the query by RPS and the
// cancellation. The escaped pair goes in "nfse:Nfsecabecmsg" / "nfse:Nfsedadosmsg" of the platform's
// procedure elements; the action is the ABRASF document namespace directly followed by the procedure.
// The platform authenticates by the header text, which carries the municipality, user and password.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilTcheInfo204() {
  TPerfilABRASFv2 p = PerfilPublicado("2.04", TFormaCabecalho::Herdado);
  p.Identificador = "";  // no Id attributes on the batch and the cancellation
  p.UseCertificateHTTP = false;
  p.ModoEnvio = meUnitario;
  p.ConsultaNFSe = false;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, false},     {&S::EnviarLoteSincrono, false},
                {&S::ConsultarLote, false},            {&S::ConsultarFaixaNfse, false},
                {&S::ConsultarServicoPrestado, false}, {&S::ConsultarServicoTomado, false},
                {&S::SubstituirNfse, false}};
  p.Assinar = {&TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe};
  p.IncluirURI = false;
  // No range query: a query of one number, which that schema refuses without the range's end, is
  // refused as not offered rather than as invalid.
  p.XsdOperacoes = {{&TConfigSchemas::ConsultarNFSePorFaixa, "***"}};
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    o.NrOcorrInformacoesComplemetares = 0;
    o.NrOcorrCodigoPaisServico = -1;
    TomadorServico(o);
  };

  TLigacao& L = p.Ligacao;
  L.TagCabecalho = "nfse:Nfsecabecmsg";
  L.TagDados = "nfse:Nfsedadosmsg";
  L.NameSpace = "http://www.abrasf.org.br/nfse.xsd";  // the ABRASF document namespace
  L.SeparadorAcao = "";                                // "...nfse.xsd" directly followed by "action/..."
  L.Operacoes = {
      {tmGerar, "nfse:NfseWebService.GERARNFSE", "action/ANFSEWEBSERVICE.GERARNFSE", {"Outputxml", "GerarNfseResposta"}},
      {tmConsultarNFSePorRps, "nfse:NfseWebService.CONSULTARNFSERPS", "action/ANFSEWEBSERVICE.CONSULTARNFSERPS",
       {"Outputxml", "ConsultarNfseRpsResposta"}},
      {tmCancelarNFSe, "nfse:NfseWebService.CANCELARNFSE", "action/ANFSEWEBSERVICE.CANCELARNFSE",
       {"Outputxml", "CancelarNfseResposta"}},
  };
  L.Limpeza = {"BDL", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(TcheInfo204, TFiscalNFSeProviderABRASFv2, PerfilTcheInfo204)

namespace nfse {

// The header text authenticates: the municipality (a fixed code in homologation), the user and the
// password, each escaped. It is made with the provider, from the configuration of that moment.
class TProvedorTcheInfo204 : public TFiscalNFSeProviderTcheInfo204 {
 public:
  using TFiscalNFSeProviderTcheInfo204::TFiscalNFSeProviderTcheInfo204;

  void AjustarPadroes() override {
    TFiscalNFSeProviderTcheInfo204::AjustarPadroes();
    const auto& g = Configuracoes().Geral();
    const std::string municipio = AmbienteCodigo() == 1 ? std::to_string(g.CodigoMunicipio()) : "9999999";
    FConfigMsgDados.DadosCabecalho = "<cabecalho versao=\"1.00\" xmlns=\"http://www.abrasf.org.br/nfse.xsd\">"
                                     "<versaoDados>2.04</versaoDados><CodigoIBGE>" + municipio + "</CodigoIBGE>"
                                     "<CpfCnpj>" + fiscal::XmlEscape(g.Emitente.WSUser) + "</CpfCnpj>"
                                     "<Token>" + fiscal::XmlEscape(g.Emitente.WSSenha) + "</Token></cabecalho>";
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(TcheInfo204, nfse::TProvedorTcheInfo204)
