// SigCorp: ABRASF version 2 over SOAP 1.1 in two versions that differ in everything the platform sees.
// 2.03 wraps the escaped pair in "tem:" elements of the placeholder namespace of the platform's
// web-service framework, reads emission and cancellation dates in a pattern the municipality chooses
// (Params "FormatoData") and reads its own cancellation reply. 2.04 sends the data alone in CDATA in
// "xml", takes namespace and action from the environment's configuration, signs more and writes the
// batch's provider group.
#include "fiscal/datetime.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {

namespace {

// The pattern in which the platform writes one kind of date, chosen by the municipality's Params
// "FormatoData" (month first wins when both values are there).
std::string PadraoData(const TFiscalNFSeConfigParams& params, const std::string& tipo) {
  if (params.ParamTemValor("FormatoData", tipo + "MMDDAAAA")) return "MM/DD/YYYY";
  if (params.ParamTemValor("FormatoData", tipo + "DDMMAAAA")) return "DD/MM/YYYY";
  return "YYYY/MM/DD";
}

fiscal::TDateTime DataNoPadrao(const fiscal::TFiscalXmlNode& no, std::string_view filho, const std::string& padrao) {
  const std::string texto = TNFSeRClass::Texto(no, filho);
  return texto.empty() ? 0 : fiscal::StringToDateTimeFmt(texto, padrao);
}

}  // namespace

// 2.03 writes its dates in the municipality's patterns, its cancellation date as DataHoraCancelamento.
class TNFSeR_SigCorp203 : public TNFSeR_ABRASFv2 {
 public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;

  fiscal::TDateTime LerDataHoraCancelamento(const fiscal::TFiscalXmlNode& no) override {
    return DataNoPadrao(no, "DataHoraCancelamento", PadraoData(Owner().ConfigGeral().Params, "Canc"));
  }
  fiscal::TDateTime LerDataEmissao(const fiscal::TFiscalXmlNode& no) override {
    return DataNoPadrao(no, "DataEmissao", PadraoData(Owner().ConfigGeral().Params, "NFSe"));
  }
  fiscal::TDateTime LerDataEmissaoRps(const fiscal::TFiscalXmlNode& no) override {
    return DataNoPadrao(no, "DataEmissao", PadraoData(Owner().ConfigGeral().Params, "Rps"));
  }
};

namespace {

TPerfilABRASFv2 PerfilSigCorp203() {
  TPerfilABRASFv2 p = PerfilPublicado("2.03");
  p.FormatoDataRecebimento = fiscal::tcDatUSA;
  p.FormatoDataHora = fiscal::tcDatHor;
  p.FormatoDataEmissao = fiscal::tcDatHor;
  p.UseCertificateHTTP = false;
  p.QuebradeLinha = "|";
  p.Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe};
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    for (int* sempre : {&o.NrOcorrValorPis, &o.NrOcorrValorCofins, &o.NrOcorrValorInss, &o.NrOcorrValorIr,
                        &o.NrOcorrValorCsll, &o.NrOcorrValorIss, &o.NrOcorrDescIncond, &o.NrOcorrDescCond})
      *sempre = 1;
  };
  p.Leitor = &TPerfilABRASFv2::CriarLeitor<TNFSeR_SigCorp203>;

  TLigacao& L = p.Ligacao;
  L.TagCabecalho = "tem:nfseCabecMsg";
  L.TagDados = "tem:nfseDadosMsg";
  L.PrefixoNameSpace = "tem";
  L.NameSpace = kNameSpaceTempuri;  // ends in "/": the action name follows it directly
  L.SeparadorAcao = "";
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASF(), {{tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsResposta"},
                                          {tmCancelarNFSe, "CancelaNota", "CancelarNfseResposta"}}),
      {"tem:{NOME}", "{NOME}", {"{NOME}Result", "{RAIZ}"}});
  L.Limpeza = {"BDXL", {}};
  return p;
}

TPerfilABRASFv2 PerfilSigCorp204() {
  TPerfilABRASFv2 p = PerfilPublicado("2.04");
  p.QuebradeLinha = "|";
  p.Assinar = kAssinarEmissoesESubstituicaoNFSe;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    Escrita204(o, a);
    o.NrOcorrAliquota = 1;
  };

  DadosXmlWsDoMunicipio(p, TFormaCorpo::DadosCData);
  TLigacao& L = p.Ligacao;
  // The environment's configured action, else the municipality's namespace.
  L.BaseAcao = TBaseAcao::AcaoConfiguradaOuNameSpace;
  L.SeparadorAcao = "#";
  L.Operacoes = OperacoesDoModelo(OperacoesABRASF("ConsultarNfseFaixa"), kModeloResultWs);
  L.Limpeza = {"BDXL", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(SigCorp203, TFiscalNFSeProviderABRASFv2, PerfilSigCorp203)
NFSE_ADAPTADOR(SigCorp204, TFiscalNFSeProviderABRASFv2, PerfilSigCorp204)

namespace nfse {

// 2.03: the reply dates in the municipality's patterns, and the platform's own cancellation reply.
class TProvedorSigCorp203 : public TFiscalNFSeProviderSigCorp203 {
 public:
  using TFiscalNFSeProviderSigCorp203::TFiscalNFSeProviderSigCorp203;

  void AjustarPadroes() override {
    TFiscalNFSeProviderSigCorp203::AjustarPadroes();
    const auto& params = FConfigGeral.Params;
    if (params.ParamTemValor("FormatoData", "CancDDMMAAAA")) FpFormatoDataHora = fiscal::tcDatVcto;
    if (params.ParamTemValor("FormatoData", "CancMMDDAAAA")) FpFormatoDataHora = fiscal::tcDatUSA;
    if (params.ParamTemValor("FormatoData", "NFSeDDMMAAAA")) FpFormatoDataEmissao = fiscal::tcDatVcto;
    if (params.ParamTemValor("FormatoData", "NFSeMMDDAAAA")) FpFormatoDataEmissao = fiscal::tcDatUSA;
  }

 protected:
  // RetCancelamento / NfseCancelamento / Cancelamento / Confirmacao, the date as DataHoraCancelamento in
  // the cancellation pattern, the request's identification with Cnpj as a direct child.
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    mensagens::LerResposta(R, [&](const fiscal::TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
      const fiscal::TFiscalXmlNode ret = raiz.FindAnyNs("RetCancelamento");
      if (!ret) return AdicionarErro(R, Cod209, Desc209);
      const fiscal::TFiscalXmlNode canc = ret.FindAnyNs("NfseCancelamento");
      if (!canc) return AdicionarErro(R, Cod210, Desc210);
      const fiscal::TFiscalXmlNode cancelamento = canc.FindAnyNs("Cancelamento");
      const fiscal::TFiscalXmlNode conf = cancelamento ? cancelamento.FindAnyNs("Confirmacao") : fiscal::TFiscalXmlNode();
      if (!conf) return AdicionarErro(R, Cod204, Desc204);
      auto& rc = *R.RetCancelamento;
      rc.DataHora = DataNoPadrao(conf, "DataHoraCancelamento", PadraoData(FConfigGeral.Params, "Canc"));
      const fiscal::TFiscalXmlNode pedido = conf.FindAnyNs("Pedido");
      const fiscal::TFiscalXmlNode inf = pedido ? pedido.FindAnyNs("InfPedidoCancelamento") : fiscal::TFiscalXmlNode();
      if (!inf) return;
      rc.Pedido.InfID.ID = pk::trimBlanks(inf.GetAttribute(FConfigAssinar.IncluirURI ? FConfigGeral.Identificador : "ID"));
      rc.Pedido.CodigoCancelamento = TNFSeRClass::Texto(inf, "CodigoCancelamento");
      const fiscal::TFiscalXmlNode id = inf.FindAnyNs("IdentificacaoNfse");
      if (!id) return;
      LerIdentificacaoNfse(id, rc.Pedido.IdentificacaoNfse, false);
    });
    R.Sucesso = R.Erros.Count() == 0;
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(SigCorp203, nfse::TProvedorSigCorp203)
