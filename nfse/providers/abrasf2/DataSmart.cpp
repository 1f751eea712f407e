// DataSmart: ABRASF 2.02 over SOAP 1.1 in the RPC-encoded style. The operation element "dat:<Op>" only
// refers (href "#1") to a second element "nfse:<Op>Envio" id="1" that carries the escaped header and
// data and, after them, the web-service user, password and the municipality's name on the platform.
// Login instead of a client certificate; one RPS at a time, the query by RPS, the query by range and
// the cancellation. Its replies are read by the adapter's own readers: a "gerarNfseResponse" group
// carries only the platform's messages; otherwise the NFS-e (CompNfse) stand directly under the root.
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {

namespace {

TPerfilABRASFv2 PerfilDataSmart202() {
  TPerfilABRASFv2 p = PerfilPublicado("2.02");
  p.UseCertificateHTTP = false;
  p.ModoEnvio = meUnitario;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, false},     {&S::EnviarLoteSincrono, false},
                {&S::ConsultarLote, false},            {&S::ConsultarServicoPrestado, false},
                {&S::ConsultarServicoTomado, false},   {&S::SubstituirNfse, false}};
  p.Padroes = [](TPerfilABRASFv2::TProvedor& provedor) {
    provedor.ConfigGeral().Autenticacao.RequerCertificado = false;  // login, not a client certificate
  };
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    o.NrOcorrCodTribMun_1 = -1;
    o.GerarIDDeclaracao = false;
    a.GerarIDRps = true;
  };

  TLigacao& L = p.Ligacao;
  // The platform's service namespace (ending in "/"); the municipality's ProNameSpace / HomNameSpace
  // names the host that serves it.
  L.NameSpace = kNameSpaceTempuri;
  L.LocalNameSpace = TLocalNameSpace::Nenhum;  // "dat" (the service) and "nfse" (the documents) on the envelope
  L.BaseAcao = TBaseAcao::NameSpace;
  L.SeparadorAcao = "";
  // The body of the RPC-encoded style: the reference element, then the element it refers to with the
  // escaped pair and the user data: Username, Password and Prefeitura (the municipality's name on the
  // platform in production, the platform's demonstration base in homologation), each value escaped.
  L.Corpo = TFormaCorpo::Modelo;
  L.Operacoes = {
      {tmGerar, "", "GerarNfse", {"return", "outputXML"}},
      {tmConsultarNFSePorRps, "", "ConsultarNfsePorRps", {"return", "outputXML"}},
      {tmConsultarNFSePorFaixa, "", "ConsultarNfseFaixa", {"return", "outputXML", "gerarNfseResponse", "GerarNfseResposta"}},
      {tmCancelarNFSe, "", "CancelarNfse", {"return", "outputXML"}},
  };
  for (TOperacaoWs& op : L.Operacoes) {
    const std::string envio = "nfse:" + op.Acao + "Envio";
    op.ModeloCorpo = "<dat:" + op.Acao + "><parameters href=\"#1\"/></dat:" + op.Acao + "><" + envio +
                     " id=\"1\"><nfseCabecMsg>{CABECALHO_ESCAPADO}</nfseCabecMsg><nfseDadosMsg>{MENSAGEM_ESCAPADA}"
                     "</nfseDadosMsg><Username>{USUARIO}</Username><Password>{SENHA}</Password><Prefeitura>"
                     "{PREFEITURA}</Prefeitura></" + envio + ">";
    op.DeclaracoesEnvelope = {"xmlns:dat=\"{NAMESPACE}\"", std::string("xmlns:nfse=\"") + kNameSpaceABRASFv2 + "\""};
  }
  p.AjustarContexto = [](TContextoLigacao& c, const std::string&, const TFiscalNFSeConfigParams& params) {
    c.ValoresCorpo = {{"{PREFEITURA}", c.Homologacao ? "BANCO_DEMONSTRACAO" : params.ValorParametro("AliasCidade")}};
  };
  L.Limpeza = kLimpezaPadrao;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(DataSmart202, TFiscalNFSeProviderABRASFv2, PerfilDataSmart202)

namespace nfse {

// The platform's four reply readers. Each first looks for the "gerarNfseResponse" group and, when it is
// there, reads only its messages; otherwise the NFS-e stand directly under the root. Sucesso follows
// the errors at every exit (a reply without NFS-e or confirmation is an error).
class TProvedorDataSmart202 : public TFiscalNFSeProviderDataSmart202 {
 public:
  using TFiscalNFSeProviderDataSmart202::TFiscalNFSeProviderDataSmart202;

 protected:
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    Ler(R, [&](const fiscal::TFiscalXmlNode& raiz) {
      const auto comps = CompNfse(raiz);
      if (comps.empty()) return AdicionarErro(R, Cod203, Desc203);
      for (const auto& comp : comps) {
        const fiscal::TFiscalXmlNode inf = comp.FindAnyNs("Nfse").FindAnyNs("InfNfse");
        if (inf) {
          R.NumeroNota = TNFSeRClass::Texto(inf, "Numero");
          R.CodigoVerificacao = TNFSeRClass::Texto(inf, "CodigoVerificacao");
          R.Data = TNFSeRClass::ObterFilho(inf, "DataEmissao", fiscal::tcDat).AsDateTime();
        }
        Anexar(comp);
      }
    });
  }

  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    Ler(R, [&](const fiscal::TFiscalXmlNode& raiz) {
      const auto comps = CompNfse(raiz);
      if (comps.empty()) return AdicionarErro(R, Cod203, Desc203);
      // Every NFS-e the reply lists for the RPS (see NotasDoRps).
      for (const auto& comp : mensagens::NotasDoRps(comps)) {
        mensagens::LimparEstadoDaNota(R);
        if (comp.FindAnyNs("NfseCancelamento")) R.DescSituacao = "Nota Cancelada";
        if (const fiscal::TFiscalXmlNode inf = comp.FindAnyNs("Nfse").FindAnyNs("InfNfse")) {
          R.NumeroNota = TNFSeRClass::Texto(inf, "Numero");
          R.CodigoVerificacao = TNFSeRClass::Texto(inf, "CodigoVerificacao");
          R.Data = TNFSeRClass::ObterFilho(inf, "DataEmissao", fiscal::tcDat).AsDateTime();
        }
        Anexar(comp);
      }
    });
  }

  void LerRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R) override {
    Ler(R, [&](const fiscal::TFiscalXmlNode& raiz) {
      const auto comps = CompNfse(raiz);
      if (comps.empty()) return AdicionarErro(R, Cod203, Desc203);
      for (const auto& comp : comps) Anexar(comp);
    });
  }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    Ler(R, [&](const fiscal::TFiscalXmlNode& raiz) {
      const fiscal::TFiscalXmlNode resposta = raiz.FindAnyNs("cancelarNfseResponse");
      if (!resposta) return AdicionarErro(R, Cod209, Desc209);
      const fiscal::TFiscalXmlNode canc =
          resposta.FindAnyNs("CancelarNfseResposta").FindAnyNs("RetCancelamento").FindAnyNs("NfseCancelamento");
      if (!canc) return AdicionarErro(R, Cod210, Desc210);
      const fiscal::TFiscalXmlNode conf = canc.FindAnyNs("Confirmacao");
      if (!conf) return AdicionarErro(R, Cod204, Desc204);
      auto& rc = *R.RetCancelamento;
      rc.DataHora = TNFSeRClass::ObterFilho(conf, "DataHora", fiscal::tcDatHor).AsDateTime();
      const fiscal::TFiscalXmlNode inf = conf.FindAnyNs("Pedido").FindAnyNs("InfPedidoCancelamento");
      if (!inf) return;
      rc.Pedido.CodigoCancelamento = TNFSeRClass::Texto(inf, "CodigoCancelamento");
      const fiscal::TFiscalXmlNode id = inf.FindAnyNs("IdentificacaoNfse");
      if (!id) return;
      auto& ident = rc.Pedido.IdentificacaoNfse;
      ident.Numero = TNFSeRClass::Texto(id, "Numero");
      ident.InscricaoMunicipal = TNFSeRClass::Texto(id, "InscricaoMunicipal");
      ident.CodigoMunicipio = TNFSeRClass::Texto(id, "CodigoMunicipio");
      if (const fiscal::TFiscalXmlNode doc = id.FindAnyNs("CpfCnpj")) {
        ident.Cnpj = TNFSeRClass::Texto(doc, "Cnpj");
        if (ident.Cnpj.empty()) ident.Cnpj = TNFSeRClass::Texto(doc, "Cpf");
      }
    });
  }

 private:
  // The shared frame: an empty reply is X201 and an unreadable one X999 (LerResposta); the platform's
  // messages when the reply carries them, else the reader's own part; Sucesso after the errors.
  template <class Resposta, class Proprio>
  void Ler(Resposta& R, Proprio proprio) {
    mensagens::LerResposta(R, [&](const fiscal::TFiscalXmlNode& raiz) {
      if (const fiscal::TFiscalXmlNode grupo = raiz.FindAnyNs("gerarNfseResponse")) {
        if (const fiscal::TFiscalXmlNode resposta = grupo.FindAnyNs("GerarNfseResposta"))
          LerListaMensagens(resposta, R, "ListaMensagemRetorno", "MensagemRetorno");
        return;
      }
      proprio(raiz);
    });
    R.Sucesso = R.Erros.Count() == 0;
  }

  // The CompNfse children of the root, in document order.
  static std::vector<fiscal::TFiscalXmlNode> CompNfse(const fiscal::TFiscalXmlNode& raiz) {
    std::vector<fiscal::TFiscalXmlNode> comps;
    for (const auto& filho : raiz.Childs())
      if (filho.LocalName() == "CompNfse") comps.push_back(filho);
    return comps;
  }

  // The invoice of the list with the NFS-e's RPS number gets the CompNfse (a new invoice when none
  // has it), and its NFS-e file is written.
  void Anexar(const fiscal::TFiscalXmlNode& comp) {
    const fiscal::TFiscalXmlNode id = comp.FindAnyNs("Nfse")
                                          .FindAnyNs("InfNfse")
                                          .FindAnyNs("DeclaracaoPrestacaoServico")
                                          .FindAnyNs("InfDeclaracaoPrestacaoServico")
                                          .FindAnyNs("Rps")
                                          .FindAnyNs("IdentificacaoRps");
    const std::string numRps = id ? TNFSeRClass::Texto(id, "Numero") : std::string();
    TNotaFiscal* nota = numRps.empty() ? nullptr : FAOwner->NotasFiscais().FindByRps(numRps);
    nota = AnexarXmlNfse(nota, comp.OuterXml());
    if (nota) GravarXmlNfse(*nota);
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(DataSmart202, nfse::TProvedorDataSmart202)
