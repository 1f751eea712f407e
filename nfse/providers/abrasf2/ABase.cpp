// ABase: ABRASF 2.01 in the platform's own document namespace over SOAP 1.1, four services
// (asynchronous batch, batch query, query by RPS, cancellation), the escaped pair with every element in
// the prefix "nfs" declared in the operation element. Its query by RPS returns the NFS-e with the RPS
// identification directly inside InfNfse, read by the adapter's own reader.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {
namespace {

// The platform's address: its service namespace; its document namespace lies under it.
constexpr const char* kSiteABase = "http://nfse.abase.com.br";

TPerfilABRASFv2 PerfilABase201() {
  TPerfilABRASFv2 p;
  p.UseCertificateHTTP = false;
  SoLoteAssincrono(p);
  p.Assinar = kAssinarEmissoesESubstituicao;
  p.NameSpaceDocumento = std::string(kSiteABase) + "/nfse.xsd";
  p.VersaoDados = "2.01";
  p.VersaoAtrib = "2.01";
  p.Cabecalho = TFormaCabecalho::Recalculado;
  p.Xsd = "nfse.xsd";
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    o.NrOcorrOutrasInformacoes = 0;
  };

  TLigacao& L = p.Ligacao;
  L.TagCabecalho = "nfs:nfseCabecMsg";
  L.TagDados = "nfs:nfseDadosMsg";
  L.PrefixoNameSpace = "nfs";
  L.NameSpace = kSiteABase;
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  const struct {
    TMetodo metodo;
    const char *acao, *resposta;
  } tabela[] = {
      {tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
      {tmConsultarLote, "ConsultaLoteRps", "ConsultarLoteRpsResposta"},
      {tmConsultarNFSePorRps, "ConsultaNfseRps", "ConsultarNfseRpsResposta"},
      {tmCancelarNFSe, "CancelaNfse", "CancelarNfseResposta"},
  };
  for (const auto& t : tabela)
    L.Operacoes.push_back({t.metodo, std::string("nfs:") + t.acao, t.acao, {std::string(t.acao) + "Result", t.resposta}});
  L.Limpeza = kLimpezaPadrao;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ABase201, TFiscalNFSeProviderABRASFv2, PerfilABase201)

namespace nfse {

// The query by RPS: the platform's NFS-e carries its RPS identification directly inside InfNfse and
// no substitution data. Sucesso follows the errors at every exit (no NFS-e is an error).
class TProvedorABase201 : public TFiscalNFSeProviderABase201 {
 public:
  using TFiscalNFSeProviderABase201::TFiscalNFSeProviderABase201;

 protected:
  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    mensagens::LerResposta(R, [&](const fiscal::TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
      const fiscal::TFiscalXmlNode lista = raiz.FindAnyNs("ListaNfse");
      const fiscal::TFiscalXmlNode comp = (lista ? lista : raiz).FindAnyNs("CompNfse");
      if (!comp) return AdicionarErro(R, Cod203, Desc203);
      if (const fiscal::TFiscalXmlNode canc = comp.FindAnyNs("NfseCancelamento")) {
        fiscal::TFiscalXmlNode conf = canc.FindAnyNs("Confirmacao");
        if (!conf) conf = canc.FindAnyNs("ConfirmacaoCancelamento");
        if (!conf) return;
        R.DataCanc = TNFSeRClass::ObterFilho(conf, "DataHora", FpFormatoDataHora).AsDateTime();
        R.DescSituacao = R.DataCanc > 0 ? "Nota Cancelada" : "";
      }
      const fiscal::TFiscalXmlNode nfse = comp.FindAnyNs("Nfse");
      if (!nfse) return AdicionarErro(R, Cod203, Desc203);
      const fiscal::TFiscalXmlNode inf = nfse.FindAnyNs("InfNfse");
      if (!inf) return;
      R.NumeroNota = TNFSeRClass::Texto(inf, "Numero");
      R.CodigoVerificacao = TNFSeRClass::Texto(inf, "CodigoVerificacao");
      R.Data = TNFSeRClass::ObterFilho(inf, "DataEmissao", FpFormatoDataEmissao).AsDateTime();
      auto& notas = FAOwner->NotasFiscais();
      TNotaFiscal* nota = notas.FindByNFSe(R.NumeroNota);
      if (!nota) {
        const fiscal::TFiscalXmlNode idRps = inf.FindAnyNs("IdentificacaoRps");
        if (!idRps) return;
        nota = notas.FindByRps(TNFSeRClass::Texto(idRps, "Numero"));
      }
      nota = AnexarXmlNfse(nota, comp.OuterXml());
      if (nota) GravarXmlNfse(*nota);
    });
    R.Sucesso = R.Erros.Count() == 0;
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(ABase201, nfse::TProvedorABase201)
