// Centi: ABRASF 2.02 documents in the platform's own namespace, sent one RPS at a time by HTTP POST
// inside a JSON object that also carries the web-service user and password. Besides the emission the
// platform offers the query by RPS and the cancellation, each with replies of its own shape.
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/respostas.h"

namespace nfse {

using fiscal::TFiscalXmlNode;

// Centi's NFS-e carries the RPS number as the text of InfNfse/IdentificacaoRps; the declaration's
// own RPS group, when present, is read as in the layout.
class TNFSeR_Centi202 : public TNFSeR_ABRASFv2 {
 public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    const bool ok = TNFSeR_ABRASFv2::LerXmlNfse(raiz);
    TFiscalXmlNode nfse = raiz.FindAnyNs("Nfse");
    TFiscalXmlNode inf = (nfse ? nfse : raiz).FindAnyNs("InfNfse");
    if (NFSe->IdentificacaoRps.Numero.empty()) NFSe->IdentificacaoRps.Numero = NumeroRpsCenti(inf);
    // Complementary texts come with their line breaks as escaped tags.
    fiscal::ReplaceAll(NFSe->InformacoesComplementares, "&lt;br&gt;", ";");
    return ok;
  }

  // The text of InfNfse/IdentificacaoRps (empty when it holds elements).
  static std::string NumeroRpsCenti(const TFiscalXmlNode& inf) {
    TFiscalXmlNode id = inf.FindAnyNs("IdentificacaoRps");
    if (!id || !id.Childs().empty()) return {};
    return pk::trimBlanks(id.Content());
  }
};

namespace {

TPerfilABRASFv2 PerfilCenti202() {
  TPerfilABRASFv2 p;
  p.ModoEnvio = meUnitario;
  p.ConsultaNFSe = false;
  p.CancPreencherCodVerificacao = true;
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::EnviarUnitario, true},
                {&TFiscalNFSeServicosDispobilizados::ConsultarRps, true},
                {&TFiscalNFSeServicosDispobilizados::CancelarNfse, true}};
  // The RPS of the unit emission is signed in the message (AssinarMsgEmissao), not on its own.
  p.Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::LoteGerarNFSe,
               &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsSubstituirNFSe};
  p.VersaoDados = "2.02";
  p.VersaoAtrib = "2.02";
  p.NameSpaceDocumento = "http://www.centi.com.br/files/nfse.xsd";
  // The platform's own ISS-retention codes: 1 retained, 0 (read) or 2 (written) normal, 2 (read) substitution.
  p.Codigos = [](TTabelasCodigos& c) {
    c.SituacaoTributaria.Linhas = {{stNormal, "2"},        {stRetencao, "1"}, {stSubstituicao, ""},
                                   {stNenhum, ""},         {stNormal, "0"},   {stSubstituicao, "2"}};
    c.SituacaoTributaria.Descricoes = {{stRetencao, "1 - Sim"}, {stNormal, "0 - Não"}, {stSubstituicao, "2 - Substituição"}};
  };
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams& params) {
    // The platform's schema allows no Id on InfDeclaracaoPrestacaoServico (see AssinarMsgEmissao).
    DeclaracaoResumida(o, a);
    a.FormatoAliq = fiscal::tcDe2;
    a.FormatoItemListaServico =
        params.TemParametro("NaoFormatarItemServico") ? filsSemFormatacao : filsSemFormatacaoSemZeroEsquerda;
    o.NrOcorrIssRetido = 0;
  };
  p.Leitor = &TPerfilABRASFv2::CriarLeitor<TNFSeR_Centi202>;

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Rest2;
  L.Corpo = TFormaCorpo::DadosPuros;
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  // The action goes nowhere on the wire; it reaches only the component's transmit hook.
  L.NameSpace = "http://tempuri.org";
  L.SeparadorAcao = "/IServiceNfse/";
  L.SufixoHomologacao = "Homologacao";
  L.Operacoes = {
      {tmGerar, "", "GerarNfse", {"GerarNfseResposta"}},
      {tmConsultarNFSePorRps, "", "ConsultarNfseRps", {"ConsultarNfseRpsResposta"}},
      {tmCancelarNFSe, "", "CancelarNfse", {"CancelarNfseResposta"}},
  };
  // The platform publishes the generation address (".../nfe/gerar/<uf>/<city>"); the query and the
  // cancellation are served beside it.
  L.Operacao(tmConsultarNFSePorRps)->Rota.TrocaEndereco = {"/nfe/gerar/", "/nfe/consultar/rps/"};
  L.Operacao(tmCancelarNFSe)->Rota.TrocaEndereco = {"/nfe/gerar/", "/nfe/cancelar/"};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Centi202, TFiscalNFSeProviderABRASFv2, PerfilCenti202)

namespace nfse {

class TProvedorCenti202 : public TFiscalNFSeProviderCenti202 {
 public:
  using TFiscalNFSeProviderCenti202::TFiscalNFSeProviderCenti202;

 protected:
  // The declaration carries no Id, so its signature refers to the whole document it is made in (an
  // empty reference), as the cancellation's does: the RPS is signed once it stands in the emission
  // message, the signature closing the RPS after its declaration, where the platform's schema has it.
  // Signed alone and then placed in the message, its digest would no longer match.
  void AssinarMsgEmissao(TNFSeEmiteResponse& R) override {
    if (R.ModoEnvio == meLoteAssincrono || R.ModoEnvio == meLoteSincrono || R.ModoEnvio == meTeste)
      return TFiscalNFSeProviderCenti202::AssinarMsgEmissao(R);
    AssinarMensagem(R, FConfigAssinar.LoteGerarNFSe, "Rps", "InfDeclaracaoPrestacaoServico");
  }

  // The NFS-e of the unit and synchronous modes, each attached to its invoice; success only without
  // errors and with an NFS-e (the asynchronous batch: with its protocol).
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    const bool comNotas = R.ModoEnvio == meLoteSincrono || R.ModoEnvio == meUnitario;
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      for (const auto& comp : LerRecepcao(raiz, R, comNotas)) {
        TFiscalXmlNode inf = comp.FindAnyNs("Nfse").FindAnyNs("InfNfse");
        if (!inf) {
          AdicionarEvento(R, false, Cod203, "NFS-e sem InfNfse ignorada.");
          continue;
        }
        R.NumeroNota = TNFSeRClass::Texto(inf, "Numero");
        R.CodigoVerificacao = TNFSeRClass::Texto(inf, "CodigoVerificacao");
        Anexar(comp, inf, R.NumeroNota, false);
      }
    });
    const bool esperado = comNotas ? !R.NumeroNota.empty() : R.ModoEnvio != meLoteAssincrono || !R.Protocolo.empty();
    R.Sucesso = R.Erros.Count() == 0 && esperado;
  }

  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      if (!PrimeiraNota(raiz, R)) return;
      // Every NFS-e the reply lists for the RPS (see NotasDoRps).
      for (const auto& comp : mensagens::NotasDoRps(raiz.FindAnyNs("ListaNfse").FindAllAnyNs("CompNfse"))) {
        mensagens::LimparEstadoDaNota(R);
        LerCancelamentoDaNota(comp, R);
        TFiscalXmlNode nfse = comp.FindAnyNs("Nfse");
        if (!nfse) return AdicionarErro(R, Cod203, Desc203);
        TFiscalXmlNode inf = nfse.FindAnyNs("InfNfse");
        if (!inf) return AdicionarErro(R, Cod203, Desc203);
        R.NumeroNota = TNFSeRClass::Texto(inf, "Numero");
        R.CodigoVerificacao = TNFSeRClass::Texto(inf, "CodigoVerificacao");
        R.Data = TNFSeRClass::ObterFilho(inf, "DataEmissao", FpFormatoDataEmissao).AsDateTime();
        Anexar(comp, inf, R.NumeroNota, true);
      }
    });
    R.Sucesso = R.Erros.Count() == 0 && !R.NumeroNota.empty();
  }

  // The platform's cancellation request: no prefixes, no Id attribute, the NFS-e identified by its
  // number, the issuer, the municipality, the verification code, the reason when given and its key.
  void ComporMsgCancelamento(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) override {
    const auto& inf = *R.InfCancelamento;
    const auto& emit = FAOwner->Configuracoes().Geral().Emitente;
    const std::string motivo = MotivoCenti(inf.MotCancelamento);
    P.Motivo = motivo.empty() ? std::string() : mensagens::Elemento("", "DescricaoCancelamento", fiscal::XmlEscape(motivo));
    const std::string municipio = std::to_string(FAOwner->Configuracoes().Geral().CodigoMunicipio());
    R.ArquivoEnvio = "<CancelarNfseEnvio" + P.NameSpace + "><Pedido><InfPedidoCancelamento><IdentificacaoNfse>" +
                     mensagens::Elemento("", "Numero", fiscal::XmlEscape(inf.NumeroNFSe)) +
                     mensagens::Elemento("", "CpfCnpj", MontarTagCpfCnpj(emit.CNPJ, "")) +
                     MontarTagInscMunicipal(emit.InscMun, "") + mensagens::Elemento("", "CodigoMunicipio", municipio) +
                     P.CodigoVerificacao + P.Motivo + mensagens::Elemento("", "Id", fiscal::XmlEscape(inf.ChaveNFSe)) +
                     "</IdentificacaoNfse>" +
                     mensagens::Elemento("", "CodigoCancelamento", fiscal::XmlEscape(inf.CodCancelamento)) +
                     "</InfPedidoCancelamento></Pedido></CancelarNfseEnvio>";
  }

  // The reason as the platform's schema takes it: trimmed, at most 9 characters (the cancellation's
  // code carries its meaning; a longer text would have the request refused).
  static std::string MotivoCenti(const std::string& texto) {
    constexpr size_t kMaximo = 9;
    const std::string t = pk::trimBlanks(texto);
    size_t caracteres = 0, fim = 0;
    for (; fim < t.size(); ++fim) {
      if ((static_cast<unsigned char>(t[fim]) & 0xC0) == 0x80) continue;  // UTF-8 continuation byte
      if (caracteres++ == kMaximo) break;
    }
    return pk::trimBlanks(t.substr(0, fim));
  }

  // The cancelled NFS-e comes back with status 3; a reply without it is no cancellation.
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode comp = PrimeiraNota(raiz, R);
      if (!comp) return;
      TFiscalXmlNode inf = comp.FindAnyNs("Nfse").FindAnyNs("InfNfse");
      if (!inf) return AdicionarErro(R, Cod204, Desc204);
      if (TNFSeRClass::Texto(inf, "Status") != "3") AdicionarErro(R, Cod204, Desc204);
      // The note it names cancelled, and its document with the provider it names (the common rule
      // checks it is the one asked for, of the company).
      R.RetCancelamento->NotasCanceladas.New().NumeroNota = TNFSeRClass::Texto(inf, "Numero");
      Anexar(comp, inf, TNFSeRClass::Texto(inf, "Numero"), true);
    });
    R.Sucesso = R.Erros.Count() == 0;
  }

 private:
  // The reply's messages and the first CompNfse of its ListaNfse (none, with X202 without the list and
  // without the platform's errors, or X203 without an invoice).
  TFiscalXmlNode PrimeiraNota(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    LerListaMensagens(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
    TFiscalXmlNode lista = raiz.FindAnyNs("ListaNfse");
    if (!lista) {
      SemListaNfse(R);
      return {};
    }
    TFiscalXmlNode comp = lista.FindAnyNs("CompNfse");
    if (!comp) AdicionarErro(R, Cod203, Desc203);
    return comp;
  }

  // Attaches the returned NFS-e to the invoice of its number (when `porNumero`) or of its RPS
  // (Centi's InfNfse/IdentificacaoRps, else the declaration's), a new one when none matches.
  void Anexar(const TFiscalXmlNode& comp, const TFiscalXmlNode& inf, const std::string& numero, bool porNumero) {
    auto& notas = FAOwner->NotasFiscais();
    TNotaFiscal* nota = porNumero && !numero.empty() ? notas.FindByNFSe(numero) : nullptr;
    if (!nota) {
      std::string rps = TNFSeR_Centi202::NumeroRpsCenti(inf);
      if (rps.empty())
        rps = TNFSeRClass::Texto(inf.FindAnyNs("DeclaracaoPrestacaoServico")
                                     .FindAnyNs("InfDeclaracaoPrestacaoServico")
                                     .FindAnyNs("Rps")
                                     .FindAnyNs("IdentificacaoRps"),
                                 "Numero");
      if (!rps.empty()) nota = notas.FindByRps(rps);
    }
    nota = AnexarXmlNfse(nota, comp.OuterXml());
    if (nota) GravarXmlNfse(*nota);
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Centi202, nfse::TProvedorCenti202)
