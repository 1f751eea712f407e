// FISSLex: ABRASF 1.00 over SOAP 1.1, every request declaring "fiss" = "FISS-LEX" on the envelope.
// Each "fiss:WS_<Op>.Execute" element holds a "fiss:" inner element with the batch and the
// cancellation escaped, and the queries' data as they stand: only what the query's ABRASF root holds
// (the platform takes the data without that root). The actions are the platform's literal texts.
// The platform answers inside lower-case wrapper elements, where its lists are read one level deeper.
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {
namespace {

TPerfilABRASFv1 PerfilFISSLex() {
  TPerfilABRASFv1 p;
  p.Identificador = "id";
  p.Assinar = kAssinarLote;
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    o.NrOcorrOutrasInformacoes = 0;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::SimplesNoElemento;
  L.TagDados = "";
  L.PrefixoNameSpace = "fiss";
  L.NameSpace = "FISS-LEX";
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::Nenhuma;  // the actions are literal
  // The Body's content, the escaped replies decoded once (an "&amp;" of the document stays one level
  // escaped, so a taker named "A & B" does not break the reply), a declaration the decoded document
  // brings dropped, blanks between the tags dropped.
  L.Limpeza = {"BGXW", {}};
  L.Operacoes = {
      {tmRecepcionar, "fiss:WS_RecepcionarLoteRps.Execute/fiss:Enviarloterpsenvio",
       "FISS-LEXaction/AWS_RECEPCIONARLOTERPS.Execute", {"Enviarloterpsresposta", "EnviarLoteRpsResposta"}},
      {tmConsultarLote, "fiss:WS_ConsultaLoteRps.Execute/fiss:Consultarloterpsenvio",
       "FISS-LEXaction/AWS_CONSULTALOTERPS.Execute", {}},
      {tmConsultarSituacao, "fiss:WS_ConsultarSituacaoLoteRps.Execute/fiss:Consultarsituacaoloterpsenvio",
       "FISS-LEXaction/AWS_CONSULTARSITUACAOLOTERPS.Execute", {"Consultarsituacaoloterpsresposta"}},
      {tmConsultarNFSePorRps, "fiss:WS_ConsultaNfsePorRps.Execute/fiss:Consultarnfserpsenvio",
       "FISS-LEXaction/AWS_CONSULTANFSEPORRPS.Execute", {}},
      {tmConsultarNFSe, "fiss:WS_ConsultaNfse.Execute/fiss:Consultarnfseenvio", "FISS-LEXaction/AWS_CONSULTANFSE.Execute", {}},
      {tmCancelarNFSe, "fiss:WS_CancelarNfse.Execute/fiss:Cancelarnfseenvio", "FISS-LEXaction/AWS_CANCELARNFSE.Execute",
       {"Cancelarnfseresposta", "CancelarNfseResposta"}},
  };
  L.Operacao(tmRecepcionar)->Corpo = TFormaCorpo::DadosEscapados;
  L.Operacao(tmCancelarNFSe)->Corpo = TFormaCorpo::DadosEscapados;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(FISSLex, TFiscalNFSeProviderABRASFv1, PerfilFISSLex)

namespace nfse {

class TProvedorFISSLex : public TFiscalNFSeProviderFISSLex {
 public:
  using TFiscalNFSeProviderFISSLex::TFiscalNFSeProviderFISSLex;

  // The queries are validated whole, then only what their ABRASF root holds goes (the root as the
  // layout writes it, without prefix and in the ABRASF version 1 namespace; nothing when it differs).
  void ValidarMensagem(TNFSeWebserviceResponse& R, TMetodo metodo) override {
    TFiscalNFSeProviderFISSLex::ValidarMensagem(R, metodo);
    const char* raiz = nullptr;
    switch (metodo) {
      case tmConsultarSituacao: raiz = "ConsultarSituacaoLoteRpsEnvio"; break;
      case tmConsultarLote: raiz = "ConsultarLoteRpsEnvio"; break;
      case tmConsultarNFSePorRps: raiz = "ConsultarNfseRpsEnvio"; break;
      case tmConsultarNFSe: raiz = "ConsultarNfseEnvio"; break;
      default: return;
    }
    const std::string inicio = std::string("<") + raiz + " xmlns=\"" + kNameSpaceABRASFv1 + "\">";
    const std::string fim = std::string("</") + raiz + ">";
    const size_t a = R.ArquivoEnvio.find(inicio);
    const size_t b = a == std::string::npos ? a : R.ArquivoEnvio.find(fim, a + inicio.size());
    R.ArquivoEnvio = b == std::string::npos ? std::string() : R.ArquivoEnvio.substr(a + inicio.size(), b - a - inicio.size());
  }

 protected:
  using TNo = fiscal::TFiscalXmlNode;

  // The batch's invoices in the reply's "Consultarloterpsresposta", read whatever messages came with them.
  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    mensagens::LerResposta(R, [&](const TNo& raiz) {
      LerListaMensagens(raiz, R, "MensagemRetorno", "ListaMensagemRetorno");
      const TNo resposta = raiz.FindAnyNs("Consultarloterpsresposta");
      // The messages inside the reply's element too: errors beside its invoices fail it.
      if (resposta) LerListaMensagens(resposta, R, "MensagemRetorno", "ListaMensagemRetorno");
      const std::string situacao = TNFSeRClass::Texto(resposta ? resposta : raiz, "SituacaoLoteRps");
      if (!situacao.empty()) R.Situacao = situacao;
      const TNo lista = resposta.FindAnyNs("ListaNfse");
      if (!lista) return AdicionarErro(R, Cod202, Desc202);
      const auto notas = NotasDaLista(lista);
      if (notas.empty()) return AdicionarErro(R, Cod203, Desc203);
      for (const auto& comp : notas) {
        if (!RegistrarNotaRetornada(comp.FindAnyNs("Nfse"), comp, R)) return AdicionarErro(R, Cod203, Desc203);
        R.Situacao = "4";
      }
    });
    R.Sucesso = R.Erros.Count() == 0 && !R.NumeroNota.empty();
  }

  // The invoice in the reply's "Consultarnfserpsresposta" (else a ComplNfse of the root), read
  // whatever messages came with it.
  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    mensagens::LerResposta(R, [&](const TNo& raiz) {
      LerListaMensagens(raiz, R, "MensagemRetorno", "ListaMensagemRetorno");
      if (const TNo resposta = raiz.FindAnyNs("Consultarnfserpsresposta"))
        LerListaMensagens(resposta, R, "MensagemRetorno", "ListaMensagemRetorno");
      auto comps = raiz.FindAnyNs("Consultarnfserpsresposta").FindAllAnyNs("CompNfse");
      if (comps.empty()) comps = raiz.FindAllAnyNs("ComplNfse");
      if (comps.empty()) return AdicionarErro(R, Cod203, Desc203);
      // Every NFS-e the reply gives for the RPS (see NotasDoRps).
      for (const auto& comp : mensagens::NotasDoRps(comps)) {
        mensagens::LimparEstadoDaNota(R);
        if (!LerNotaPorRps(comp, R)) return AdicionarErro(R, Cod203, Desc203);
      }
    });
    R.Sucesso = R.Erros.Count() == 0 && !R.NumeroNota.empty();
  }

  // Every invoice of the reply's "Consultarnfseresposta" list attached to the invoice of its number
  // (a new one when none matches) and saved.
  void LerRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& R) override {
    FAOwner->NotasFiscais().Clear();
    bool lida = false;
    mensagens::LerResposta(R, [&](const TNo& raiz) {
      LerListaMensagens(raiz, R, "MensagemRetorno", "ListaMensagemRetorno");
      if (const TNo resposta = raiz.FindAnyNs("Consultarnfseresposta"))
        LerListaMensagens(resposta, R, "MensagemRetorno", "ListaMensagemRetorno");
      const TNo lista = raiz.FindAnyNs("Consultarnfseresposta").FindAnyNs("ListaNfse");
      if (!lista) return AdicionarErro(R, Cod202, Desc202);
      auto itens = lista.FindAllAnyNs("CompNfse");
      if (itens.empty()) itens = lista.FindAllAnyNs("ComplNfse");
      if (itens.empty()) return AdicionarErro(R, Cod203, Desc203);
      for (const auto& item : itens) {
        const TNo comp = item.FindAnyNs("tcCompNfse");
        const TNo nfse = (comp ? comp : item).FindAnyNs("Nfse");
        if (!nfse) return AdicionarErro(R, Cod203, Desc203);
        const std::string numero = TNFSeRClass::Texto(nfse.FindAnyNs("InfNfse"), "Numero");
        TNotaFiscal* nota = AnexarXmlNfse(FAOwner->NotasFiscais().FindByNFSe(numero), item.OuterXml());
        if (nota) GravarXmlNfse(*nota);
        lida = true;
      }
    });
    R.Sucesso = R.Erros.Count() == 0 && lida;
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(FISSLex, nfse::TProvedorFISSLex)
