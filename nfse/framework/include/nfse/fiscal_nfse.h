#pragma once
// TFiscalNFSe: the one object through which the issuing program reaches the service-invoice stack. It
// owns the configuration, the invoice list and one response object per operation, and holds the
// platform adapter of the configured municipality (made afresh by the provider manager on every
// selection). Every operation fills the request fields of its response object and calls the adapter;
// results, errors and alerts are read from that response afterwards. Only the emission adds its own
// follow-up (situation and batch queries with waits through the fiscal layer's sleeper) and printing.
#include <memory>
#include <string>
#include <vector>

#include "fiscal/dfe.h"
#include "fiscal/exception.h"
#include "nfse/configuracoes.h"
#include "nfse/notas_fiscais.h"
#include "nfse/provedor.h"
#include "nfse/respostas.h"

namespace nfse {

class EFiscalNFSeException : public fiscal::EFiscalDFeException {
 public:
  using EFiscalDFeException::EFiscalDFeException;
};

inline constexpr const char* kMsgNenhumProvedor = "Nenhum provedor selecionado";

// What the component needs of its print-out (the DANFSe derives from it).
class TFiscalNFSeDANFSeClass {
 public:
  virtual ~TFiscalNFSeDANFSeClass();
  TnfseProvedor Provedor = proNenhum;
  TnfseSimNao Producao = snNao;
  std::string ArquivoPDF;
  TFiscalNFSe* FiscalNFSe = nullptr;  // back link, kept by the component
  // A null invoice means every invoice of the component's list.
  virtual void ImprimirDANFSe(TNFSe* nfse) = 0;
  virtual void ImprimirDANFSePDF(TNFSe* nfse) = 0;
};

class TFiscalNFSe : public fiscal::TFiscalDFe, public INFSeComponente {
 public:
  TFiscalNFSe();
  ~TFiscalNFSe() override;

  TConfiguracoesNFSe& Configuracoes();
  TNotasFiscais& NotasFiscais() { return *FNotasFiscais; }
  TWebServices& WebService() { return *FWebService; }
  TStatusFiscalNFSe Status() const { return FStatus; }
  const IFiscalNFSeProviderPtr& Provider() const { return FProvider; }

  TFiscalNFSeDANFSeClass* DANFSE() const { return FDANFSE; }
  void SetDANFSE(TFiscalNFSeDANFSeClass* Value);

  std::string GetNomeModeloDFe() const override { return "NFSe"; }
  std::string GetNameSpaceURI() const override { return ""; }

  // ---- provider selection and housekeeping ----
  void SetProvedor(TnfseProvedor aProvedor, TVersaoNFSe aVersao);
  void SetProvider() override;
  void LerCidades() override;
  void LiberarProvider() override { FProvider.reset(); }
  TConfigGeral* ConfigGeralProvider() override { return FProvider ? &FProvider->ConfigGeral() : nullptr; }
  void SetStatus(TStatusFiscalNFSe stNewStatus);
  // The issuer's web-service secrets (password, keys, phrase) that no saved file may hold.
  std::vector<std::string> Segredos();
  // Saves a document with every secret masked (RPS, batch, NFS-e and event files alike); the
  // document in memory, which is what the platform receives, is not changed.
  bool GravarSemSegredos(const std::string& nomeArquivo, const std::string& conteudo, const std::string& path = {});
  std::string GetNumID(const TNFSe* ANFSe);
  // Where a returned NFS-e is kept: the NFS-e folder of the date (0: today) + its id + "-nfse.xml".
  // Saving and looking the file up again both go through here, so they always agree.
  std::string ArquivoNFSe(const TNFSe* ANFSe, fiscal::TDateTime AData = 0);
  std::string GerarIntegridade(const std::string& AXML);
  std::string LinkNFSe(const std::string& ANumNFSe, const std::string& ACodVerificacao,
                       const std::string& AChaveAcesso, const std::string& AValorServico);
  void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::string& sMensagem,
                   const std::string& sCC = {}, const std::string& anexos = {}, const std::string& nomeArq = {},
                   const std::string& sReplyTo = {}, const std::string& sBCC = {}) override;

  // ---- operations ----
  void GerarLote(const std::string& aLote, int aqMaxRps = 50, TmodoEnvio aModoEnvio = meAutomatico);
  void Emitir(const std::string& aLote, TmodoEnvio aModoEnvio = meAutomatico, bool aImprimir = true);
  // Where the platform numbers the notes it takes (ConfigGeral().NumeroAntesDaEmissao), gives the
  // list's invoices, in order, the NFS-e numbers it gives next (its range query), before Emitir. True
  // when they are numbered, or the platform takes them unnumbered; false, with the query's messages
  // as the emission's (Emite, not successful), when the platform gave no usable number: nothing is to
  // be sent then.
  bool NumerarPelaPlataforma();
  void ConsultarSituacao(const std::string& AProtocolo, const std::string& ANumLote = {});
  void ConsultarLoteRps(const std::string& AProtocolo, const std::string& ANumLote = {});
  // What a received batch came to, as the emission asks it after sending: its situation where the
  // platform's batches are asked for it, then the batch itself. The batch query's response says
  // whether the platform refused the batch's RPS itself (`Recusado`); an answer that neither numbers
  // nor refuses it leaves the batch waiting on its protocol.
  void ConsultarResultadoLote(const std::string& AProtocolo, const std::string& ANumLote = {});
  void ConsultarNFSePorRps(const std::string& ANumRPS, const std::string& ASerie, const std::string& ATipo,
                           const std::string& ACodVerificacao = {});
  void ConsultarDPSPorChave(const std::string& aChave);
  void ConsultarNFSe();
  void ConsultarNFSeGenerico(const TInfConsultaNFSe& aInfConsultaNFSe);
  void ConsultarNFSePorNumero(const std::string& aNumero, int aPagina = 1);
  void ConsultarNFSePorFaixa(const std::string& aNumeroInicial, const std::string& aNumeroFinal, int aPagina = 1);
  void ConsultarNFSePorPeriodo(fiscal::TDateTime aDataInicial, fiscal::TDateTime aDataFinal, int aPagina = 1,
                               const std::string& aNumeroLote = {}, TtpPeriodo aTipoPeriodo = tpEmissao);
  void ConsultarNFSeServicoPrestadoPorNumero(const std::string& aNumero, int aPagina = 1,
                                             fiscal::TDateTime aDataInicial = 0, fiscal::TDateTime aDataFinal = 0,
                                             TtpPeriodo aTipoPeriodo = tpEmissao);
  void ConsultarNFSeServicoPrestadoPorPeriodo(fiscal::TDateTime aDataInicial, fiscal::TDateTime aDataFinal,
                                              int aPagina = 1, TtpPeriodo aTipoPeriodo = tpEmissao);
  void ConsultarNFSeServicoPrestadoPorTomador(const std::string& aCNPJ, const std::string& aInscMun, int aPagina = 1,
                                              fiscal::TDateTime aDataInicial = 0, fiscal::TDateTime aDataFinal = 0,
                                              TtpPeriodo aTipoPeriodo = tpEmissao);
  void ConsultarNFSeServicoPrestadoPorIntermediario(const std::string& aCNPJ, const std::string& aInscMun,
                                                    int aPagina = 1, fiscal::TDateTime aDataInicial = 0,
                                                    fiscal::TDateTime aDataFinal = 0,
                                                    TtpPeriodo aTipoPeriodo = tpEmissao);
  void ConsultarNFSeServicoTomadoPorNumero(const std::string& aNumero, int aPagina = 1,
                                           fiscal::TDateTime aDataInicial = 0, fiscal::TDateTime aDataFinal = 0,
                                           TtpPeriodo aTipoPeriodo = tpEmissao);
  void ConsultarNFSeServicoTomadoPorPeriodo(fiscal::TDateTime aDataInicial, fiscal::TDateTime aDataFinal,
                                            int aPagina = 1, TtpPeriodo aTipoPeriodo = tpEmissao);
  void ConsultarNFSeServicoTomadoPorPrestador(const std::string& aCNPJ, const std::string& aInscMun, int aPagina = 1,
                                              fiscal::TDateTime aDataInicial = 0, fiscal::TDateTime aDataFinal = 0,
                                              TtpPeriodo aTipoPeriodo = tpEmissao);
  void ConsultarNFSeServicoTomadoPorTomador(const std::string& aCNPJ, const std::string& aInscMun, int aPagina = 1,
                                            fiscal::TDateTime aDataInicial = 0, fiscal::TDateTime aDataFinal = 0,
                                            TtpPeriodo aTipoPeriodo = tpEmissao);
  void ConsultarNFSeServicoTomadoPorIntermediario(const std::string& aCNPJ, const std::string& aInscMun,
                                                  int aPagina = 1, fiscal::TDateTime aDataInicial = 0,
                                                  fiscal::TDateTime aDataFinal = 0,
                                                  TtpPeriodo aTipoPeriodo = tpEmissao);
  void ConsultarNFSePorChave(const std::string& aChave);
  void ObterDANFSE(const std::string& aChave);
  void ConsultarLinkNFSe(const TInfConsultaLinkNFSe& AInfConsultaLinkNFSe);
  void CancelarNFSe(const TInfCancelamento& aInfCancelamento);
  void SubstituirNFSe(const std::string& ANumNFSe, const std::string& ASerieNFSe, const std::string& ACodCancelamento,
                      const std::string& AMotCancelamento = {}, const std::string& ANumLote = {},
                      const std::string& ACodVerificacao = {});
  void GerarToken();
  void EnviarEvento(const TInfEvento& aInfEvento);
  void ConsultarEvento(const std::string& aChave);
  void ConsultarEvento(const std::string& aChave, TtpEvento atpEvento);
  void ConsultarEvento(const std::string& aChave, TtpEvento atpEvento, int aNumSeq);
  void ConsultarDFe(int aNSU);
  void ConsultarDFe(const std::string& aChave);
  void ConsultarParametros(TParamMunic ATipoParamMunic, const std::string& ACodigoServico = {},
                           fiscal::TDateTime ACompetencia = 0, const std::string& ANumeroBeneficio = {});
  void ConsultarSeqRps();

 protected:
  std::unique_ptr<fiscal::TConfiguracoes> CriarConfiguracoes() override;

 private:
  IFiscalNFSeProvider& ProviderChecado();
  // The received batch's situation (`aguardar`: asked again, waiting between tries, until the batch
  // is processed, as right after sending) and the batch; then the verdict on its RPS (`rpsDoLote`, those
  // it carried).
  void ResultadoDoLote(const std::string& protocolo, const std::string& lote, bool loteNaConsulta, bool aguardar,
                       const std::vector<std::string>& rpsDoLote);
  // The RPS numbers of the list's invoices as an operation starts: those it sends or asks for, before its
  // reply adds any entry of its own (another RPS's NFS-e it lists is none of them).
  std::vector<std::string> RpsDaLista();
  // The one rule of a refusal by name: whether a message names one of the RPS the batch carried (its
  // `NumeroRps`, as a batch's messages carry it), the platform's word on that RPS itself. A message
  // naming another RPS says nothing of these.
  static bool NomeiaRpsDoLote(const TNFSeEventoCollection& mensagens, const std::vector<std::string>& rps);
  // Whether the platform refused the RPS of the batch it answered for (TNFSeConsultaLoteRpsResponse::Recusado).
  bool LoteRecusado(const std::string& situacao, const std::vector<std::string>& rpsDoLote);
  // Whether the batch's situation (its own query's `situacao`, or the one its batch query gives) says, in
  // the platform's codes, that it is not processed yet (TNFSeConsultaLoteRpsResponse::EmProcessamento).
  bool LoteEmProcessamento(const std::string& situacao);
  TStatusFiscalNFSe FStatus = stNFSeIdle;
  IFiscalNFSeProviderPtr FProvider;
  std::unique_ptr<TNotasFiscais> FNotasFiscais;
  std::unique_ptr<TWebServices> FWebService;
  TFiscalNFSeDANFSeClass* FDANFSE = nullptr;
};

// Cancellation and substitution motives: line breaks become ";", the rest folded to plain ASCII.
std::string LimparMotivo(const std::string& texto);

}  // namespace nfse
