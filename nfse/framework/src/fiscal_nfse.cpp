#include "nfse/fiscal_nfse.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/chaves.h"
#include "nfse/gerenciador_provedor.h"
#include "nfse/ini_params.h"
#include "pk/ascii.h"
#include "pk/codepage.h"
#include "pk/ini.h"

namespace nfse {

namespace {

long long ParaInteiro(const std::string& s, long long padrao = 0) {
  try {
    size_t pos = 0;
    long long v = std::stoll(s, &pos);
    return pos == s.size() ? v : padrao;
  } catch (...) {
    return padrao;
  }
}

}  // namespace

std::string LimparMotivo(const std::string& texto) {
  if (pk::trimBlanks(texto).empty()) return texto;
  std::string t;
  for (size_t i = 0; i < texto.size(); ++i) {
    char c = texto[i];
    if (c == '\r') {
      if (i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
      t += ';';
    } else if (c == '\n') {
      t += ';';
    } else {
      t += c;
    }
  }
  return fiscal::RemoveAccents(t);
}

std::vector<std::string> TFiscalNFSe::Segredos() {
  const auto& emit = Configuracoes().Geral().Emitente;
  return {emit.WSSenha, emit.WSChaveAcesso, emit.WSChaveAutoriz, emit.WSFraseSecr};
}

bool TFiscalNFSe::GravarSemSegredos(const std::string& nomeArquivo, const std::string& conteudo,
                                    const std::string& path) {
  return Gravar(nomeArquivo, MascararSegredos(conteudo, Segredos()), path);
}

TFiscalNFSeDANFSeClass::~TFiscalNFSeDANFSeClass() {
  if (FiscalNFSe && FiscalNFSe->DANFSE() == this) FiscalNFSe->SetDANFSE(nullptr);
}

TFiscalNFSe::TFiscalNFSe() {
  RegistrarRecursosNFSe();
  FNotasFiscais = std::make_unique<TNotasFiscais>(this);
  FWebService = std::make_unique<TWebServices>();
}

TFiscalNFSe::~TFiscalNFSe() {
  SetDANFSE(nullptr);
  FNotasFiscais.reset();
  FWebService.reset();
  FProvider.reset();
}

std::unique_ptr<fiscal::TConfiguracoes> TFiscalNFSe::CriarConfiguracoes() {
  return std::make_unique<TConfiguracoesNFSe>(this);
}

TConfiguracoesNFSe& TFiscalNFSe::Configuracoes() {
  return static_cast<TConfiguracoesNFSe&>(fiscal::TFiscalDFe::Configuracoes());
}

void TFiscalNFSe::SetDANFSE(TFiscalNFSeDANFSeClass* Value) {
  if (Value == FDANFSE) return;
  TFiscalNFSeDANFSeClass* antigo = FDANFSE;
  FDANFSE = Value;
  if (antigo && antigo->FiscalNFSe == this) antigo->FiscalNFSe = nullptr;
  if (Value) Value->FiscalNFSe = this;
}

// ------------------------------------------------------------------------------ provider selection

void TFiscalNFSe::SetProvedor(TnfseProvedor aProvedor, TVersaoNFSe aVersao) {
  Configuracoes().Geral().Provedor = aProvedor;
  Configuracoes().Geral().Versao = aVersao;
  if (aProvedor != proNenhum) SetProvider();
}

void TFiscalNFSe::SetProvider() {
  FProvider.reset();
  FProvider = TFiscalNFSeProviderManager::GetProvider(*this);
  if (!FProvider) return;
  auto& cg = FProvider->ConfigGeral();
  auto& geral = Configuracoes().Geral();
  cg.TabServicosExt = Configuracoes().Arquivos().TabServicosExt();
  geral.Autenticacao.RequerCertificado = cg.Autenticacao.RequerCertificado;
  geral.Autenticacao.RequerLogin = cg.Autenticacao.RequerLogin;
  geral.Autenticacao.RequerChaveAcesso = cg.Autenticacao.RequerChaveAcesso;
  geral.Autenticacao.RequerChaveAutorizacao = cg.Autenticacao.RequerChaveAutorizacao;
  geral.Autenticacao.RequerFraseSecreta = cg.Autenticacao.RequerFraseSecreta;
  geral.ServicosDisponibilizados = cg.ServicosDisponibilizados;
}

void TFiscalNFSe::LerCidades() { LerParamsIni(); }

void TFiscalNFSe::SetStatus(TStatusFiscalNFSe stNewStatus) {
  if (stNewStatus == FStatus) return;
  FStatus = stNewStatus;
  if (OnStatusChange) OnStatusChange(*this);
}

IFiscalNFSeProvider& TFiscalNFSe::ProviderChecado() {
  if (!FProvider) throw EFiscalNFSeException(kMsgNenhumProvedor);
  return *FProvider;
}

std::string TFiscalNFSe::GetNumID(const TNFSe* ANFSe) {
  if (!ANFSe) throw EFiscalNFSeException("Não foi informado o objeto TNFSe para gerar a chave!");
  if (Configuracoes().Geral().Provedor == proPadraoNacional) {
    std::string id = fiscal::OnlyNumber(ANFSe->infNFSe.ID);
    if (!id.empty()) return id;
  }
  const bool temNumero = !ANFSe->Numero.empty();
  const std::string numero = temNumero ? ANFSe->Numero : ANFSe->IdentificacaoRps.Numero;
  const std::string serie = temNumero ? ANFSe->SeriePrestacao : ANFSe->IdentificacaoRps.Serie;
  if (Configuracoes().Arquivos().NomeLongoNFSe) {
    const std::string doc = fiscal::OnlyNumber(ANFSe->Prestador.IdentificacaoPrestador.CpfCnpj);
    return MontarIdNFSeLongo(Configuracoes().WebServices().UFCodigo(), ANFSe->DataEmissao, doc, 56,
                             ParaInteiro(numero));
  }
  return numero + serie;
}

std::string TFiscalNFSe::ArquivoNFSe(const TNFSe* ANFSe, fiscal::TDateTime AData) {
  const auto& emit = Configuracoes().Geral().Emitente;
  std::string pasta = Configuracoes().Arquivos().GetPathNFSe(AData, emit.CNPJ, emit.DadosEmitente.InscricaoEstadual);
  if (!pasta.empty() && pasta.back() != '/') pasta += '/';
  return pasta + fiscal::SafeFileName(GetNumID(ANFSe)) + "-nfse.xml";
}

std::string TFiscalNFSe::GerarIntegridade(const std::string& AXML) {
  std::string t;
  for (char c : AXML)
    if (c >= '!' && c <= '~') t += c;
  t += Configuracoes().Geral().Emitente.WSChaveAcesso;
  std::string hash = fiscal::CalcHash(pk::codepage::utf8ToCp1252(t), fiscal::TSSLDgst::dgstSHA512,
                                      fiscal::TSSLHashOutput::outHexa);
  return pk::lowerAscii(hash);
}

std::string TFiscalNFSe::LinkNFSe(const std::string& ANumNFSe, const std::string& ACodVerificacao,
                                  const std::string& AChaveAcesso, const std::string& AValorServico) {
  auto& p = ProviderChecado();
  TLinkNFSeParam param;
  param.Ambiente = Configuracoes().WebServices().AmbienteCodigo() - 1;
  param.ProLinkURL = p.ConfigWebServices().Producao.LinkURL;
  param.HomLinkURL = p.ConfigWebServices().Homologacao.LinkURL;
  param.NumNFSe = ANumNFSe;
  param.CodVerificacao = ACodVerificacao;
  param.ChaveAcesso = AChaveAcesso;
  param.ValorServico = AValorServico;
  param.CNPJ = Configuracoes().Geral().Emitente.CNPJ;
  param.InscMun = Configuracoes().Geral().Emitente.InscMun;
  param.xMunicipio = Configuracoes().Geral().xMunicipio;
  if (NotasFiscais().Count() > 0) return NotasFiscais()[0].NFSe().LinkNFSe(&param);
  TNFSe vazia;
  return vazia.LinkNFSe(&param);
}

void TFiscalNFSe::EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::string& sMensagem,
                              const std::string& sCC, const std::string& anexos, const std::string& nomeArq,
                              const std::string& sReplyTo, const std::string& sBCC) {
  SetStatus(stNFSeEmail);
  try {
    fiscal::TFiscalDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, nomeArq, sReplyTo, sBCC);
  } catch (...) {
    SetStatus(stNFSeIdle);
    throw;
  }
  SetStatus(stNFSeIdle);
}

// ------------------------------------------------------------------------------ operations

void TFiscalNFSe::GerarLote(const std::string& aLote, int aqMaxRps, TmodoEnvio aModoEnvio) {
  auto& p = ProviderChecado();
  auto& G = WebService().Gerar;
  G.Clear();
  G.NumeroLote = aLote;
  G.MaxRps = aqMaxRps;
  G.ModoEnvio = aModoEnvio;
  p.GeraLote();
}

bool TFiscalNFSe::NumerarPelaPlataforma() {
  auto& p = ProviderChecado();
  auto& notas = NotasFiscais();
  if (!p.ConfigGeral().NumeroAntesDaEmissao || notas.Count() == 0) return true;
  // The query is asked beside the list: what its reply reads into a list (the platform's notes) is none
  // of the RPS to send, which stay as the caller made them.
  std::vector<std::unique_ptr<TNotaFiscal>> aEnviar;
  while (notas.Count() > 0) aEnviar.push_back(notas.Extract(0));
  const auto devolver = [&] {
    notas.Clear();
    for (auto& n : aEnviar) notas.Add(std::move(n));
  };
  try {
    ConsultarNFSePorFaixa("", "");
  } catch (...) {
    devolver();
    throw;
  }
  devolver();
  const auto& C = WebService().ConsultaNFSe;
  const std::string proximo = pk::trimBlanks(C.NumeroNota);
  if (C.Sucesso && C.Erros.Count() == 0 && NumeroNFSeUtil(proximo)) {
    const long long n = std::stoll(proximo);
    for (int i = 0; i < notas.Count(); ++i) notas[i].NFSe().Numero = std::to_string(n + i);
    return true;
  }
  // The query's reasons are the emission's: it could not go.
  auto& E = WebService().Emite;
  E.Clear();
  for (const auto& e : C.Erros) E.Erros.Add(e.Codigo, e.Descricao, e.Correcao);
  for (const auto& a : C.Alertas) E.Alertas.Add(a.Codigo, a.Descricao, a.Correcao);
  if (E.Erros.Count() == 0) E.Erros.Add(Cod214, Desc214(proximo));
  E.Sucesso = false;
  return false;
}

std::vector<std::string> TFiscalNFSe::RpsDaLista() {
  std::vector<std::string> rps;
  for (const auto& n : NotasFiscais())
    if (const std::string r = pk::trimBlanks(n.NFSe().IdentificacaoRps.Numero); NumeroPositivo(r)) rps.push_back(r);
  return rps;
}

bool TFiscalNFSe::NomeiaRpsDoLote(const TNFSeEventoCollection& mensagens, const std::vector<std::string>& rps) {
  for (const auto& m : mensagens)
    if (NumeroPositivo(pk::trimBlanks(m.NumeroRps)))
      for (const auto& r : rps)
        if (MesmoNumero(r, m.NumeroRps)) return true;
  return false;
}

void TFiscalNFSe::Emitir(const std::string& aLote, TmodoEnvio aModoEnvio, bool aImprimir) {
  auto& p = ProviderChecado();
  auto& E = WebService().Emite;
  E.Clear();
  E.NumeroLote = aLote;
  E.ModoEnvio = aModoEnvio;
  // (Taken before the reply adds entries of its own: another RPS's NFS-e it lists is none of the batch.)
  const std::vector<std::string> rpsDoLote = RpsDaLista();
  p.Emite();

  // A protocol the platform gave means it holds the batch, whatever messages it put beside it: they
  // are said beside the receipt, and the batch is asked (its query numbers the RPS or refuses it). A
  // message of the program's own (a receipt of another RPS), the reply's own situation or success marker
  // saying the batch was refused, or an error that names an RPS sent (the refusal of that RPS, as the
  // batch query reads it) still refuses it: a number the platform echoes is no receipt then. And an
  // NFS-e the reply gave an RPS beside those messages leaves it in doubt, as any reply does: the RPS is
  // asked for before it goes again.
  bool situacaoLida = false;
  const bool recusadoNaSituacao =
      p.StrToSituacaoLoteRps(situacaoLida, pk::trimBlanks(E.Situacao)) == sLoteProcessadoErro && situacaoLida;
  bool emDuvida = false;
  for (const auto& n : NotasFiscais()) emDuvida = emDuvida || NumeroNFSeUtil(n.NumeroEmDuvida);
  if (E.ModoEnvio == meLoteAssincrono && !pk::trimBlanks(E.Protocolo).empty() && E.Erros.Count() > 0 &&
      !recusadoNaSituacao && !emDuvida && !NomeiaRpsDoLote(E.Erros, rpsDoLote)) {
    bool daPlataforma = true;
    for (const auto& e : E.Erros) daPlataforma = daPlataforma && !MensagemDoPrograma(e);
    if (daPlataforma) {
      for (const auto& e : E.Erros) E.Alertas.Add(e.Codigo, e.Descricao, e.Correcao).NumeroRps = e.NumeroRps;
      E.Erros.Clear();
      E.Sucesso = true;
    }
  }

  // Only a batch the platform received is asked for (a refused one has nothing to ask).
  if (Configuracoes().Geral().ConsultaLoteAposEnvio && E.ModoEnvio == meLoteAssincrono && E.Sucesso &&
      E.Erros.Count() == 0 && (!E.Protocolo.empty() || !E.NumeroLote.empty()))
    ResultadoDoLote(E.Protocolo, E.NumeroLote, p.ConfigMsgDados().UsarNumLoteConsLote, true, rpsDoLote);

  if (FDANFSE) {
    SetStatus(stNFSeImprimir);
    try {
      for (auto& nota : NotasFiscais())
        if (aImprimir && nota.Confirmada) nota.Imprimir();
    } catch (...) {
      SetStatus(stNFSeIdle);
      throw;
    }
    SetStatus(stNFSeIdle);
  }
}

void TFiscalNFSe::ConsultarSituacao(const std::string& AProtocolo, const std::string& ANumLote) {
  auto& p = ProviderChecado();
  auto& R = WebService().ConsultaSituacao;
  R.Clear();
  R.Protocolo = AProtocolo;
  R.NumeroLote = ANumLote;
  p.ConsultaSituacao();
}

// Nothing numbered, and the batch's situation (its own query's `situacao`, or the one its batch query
// gives) is "processed with errors" in the platform's codes, or an error of the batch query names an RPS
// the batch carried.
bool TFiscalNFSe::LoteRecusado(const std::string& situacao, const std::vector<std::string>& rpsDoLote) {
  auto& p = ProviderChecado();
  const auto& L = WebService().ConsultaLoteRps;
  auto& notas = NotasFiscais();
  // (An NFS-e the query gave the RPS beside its errors is no refusal of it either.)
  for (const auto& n : notas)
    if ((n.Confirmada && NumeroNFSeUtil(n.NFSe().Numero)) || NumeroNFSeUtil(n.NumeroEmDuvida)) return false;
  const auto comErro = [&](const std::string& s) {
    const std::string t = pk::trimBlanks(s);
    bool ok = false;
    return !t.empty() && p.StrToSituacaoLoteRps(ok, t) == sLoteProcessadoErro && ok;
  };
  return comErro(situacao) || comErro(L.Situacao) || NomeiaRpsDoLote(L.Erros, rpsDoLote);
}

bool TFiscalNFSe::LoteEmProcessamento(const std::string& situacao) {
  auto& p = ProviderChecado();
  const auto aguardando = [&](const std::string& s) {
    const std::string t = pk::trimBlanks(s);
    bool ok = false;
    const TSituacaoLoteRps v = t.empty() ? sLoteNaoRecibo : p.StrToSituacaoLoteRps(ok, t);
    return ok && (v == sLoteNaoProcessado || v == sLoteEmProcessamento || v == sLoteValidado);
  };
  return aguardando(situacao) || aguardando(WebService().ConsultaLoteRps.Situacao);
}

void TFiscalNFSe::ConsultarLoteRps(const std::string& AProtocolo, const std::string& ANumLote) {
  auto& p = ProviderChecado();
  auto& R = WebService().ConsultaLoteRps;
  R.Clear();
  R.Protocolo = AProtocolo;
  R.NumeroLote = ANumLote;
  const std::vector<std::string> rpsDoLote = RpsDaLista();
  p.ConsultaLoteRps();
  R.Recusado = LoteRecusado({}, rpsDoLote);
  R.EmProcessamento = !R.Recusado && LoteEmProcessamento({});
}

void TFiscalNFSe::ConsultarResultadoLote(const std::string& AProtocolo, const std::string& ANumLote) {
  ResultadoDoLote(AProtocolo, ANumLote, true, false, RpsDaLista());
}

void TFiscalNFSe::ResultadoDoLote(const std::string& protocolo, const std::string& lote, bool loteNaConsulta,
                                  bool aguardar, const std::vector<std::string>& rpsDoLote) {
  auto& p = ProviderChecado();
  const auto& W = Configuracoes().WebServices();
  const auto& cg = p.ConfigGeral();
  auto& L = WebService().ConsultaLoteRps;
  L.Clear();
  std::string situacao;
  if (cg.ConsultaSitLote) {
    auto& S = WebService().ConsultaSituacao;
    S.Clear();
    S.Protocolo = protocolo;
    S.NumeroLote = lote;
    if (aguardar) fiscal::SleepMs(W.AguardarConsultaRet);
    const int intervalo = std::max(1000, W.IntervaloTentativas);
    const int tentativas = aguardar ? W.Tentativas : 1;
    // A batch the platform processed (with errors, warnings or success, or imported), in its own codes.
    const auto processado = [&] {
      bool ok = false;
      const TSituacaoLoteRps s = p.StrToSituacaoLoteRps(ok, pk::trimBlanks(S.Situacao));
      return ok && (s == sLoteProcessadoErro || s == sLoteProcessadoSucesso || s == sLoteProcessadoAviso ||
                    s == sLoteImportado);
    };
    for (int consultas = 0; consultas < tentativas; ++consultas) {
      p.ConsultaSituacao();
      if (aguardar) fiscal::SleepMs(intervalo);
      if (processado()) break;
    }
    situacao = S.Situacao;
  }
  if (cg.ConsultaLote) {
    L.Protocolo = protocolo;
    if (loteNaConsulta) L.NumeroLote = lote;
    if (aguardar && !cg.ConsultaSitLote) fiscal::SleepMs(W.AguardarConsultaRet);
    p.ConsultaLoteRps();
  }
  L.Recusado = LoteRecusado(situacao, rpsDoLote);
  L.EmProcessamento = !L.Recusado && LoteEmProcessamento(situacao);
}

void TFiscalNFSe::ConsultarNFSePorRps(const std::string& ANumRPS, const std::string& ASerie, const std::string& ATipo,
                                      const std::string& ACodVerificacao) {
  auto& p = ProviderChecado();
  auto& R = WebService().ConsultaNFSeporRps;
  R.Clear();
  R.NumeroRps = ANumRPS;
  R.SerieRps = ASerie;
  R.TipoRps = ATipo;
  R.CodigoVerificacao = ACodVerificacao;
  p.ConsultaNFSeporRps();
}

void TFiscalNFSe::ConsultarDPSPorChave(const std::string& aChave) {
  auto& p = ProviderChecado();
  auto& R = WebService().ConsultaNFSeporRps;
  R.Clear();
  R.NumeroRps = aChave;
  p.ConsultaNFSeporRps();
}

void TFiscalNFSe::ConsultarNFSe() { ProviderChecado().ConsultaNFSe(); }

void TFiscalNFSe::ConsultarNFSeGenerico(const TInfConsultaNFSe& aInfConsultaNFSe) {
  auto& R = WebService().ConsultaNFSe;
  R.Clear();
  *R.InfConsultaNFSe = aInfConsultaNFSe;
  ConsultarNFSe();
}

namespace {
// Clears the query response and returns its request record, for the query forms below.
TInfConsultaNFSe& NovaConsulta(TWebServices& ws, TtpConsulta tipo, TtpRetorno retorno = trXml) {
  ws.ConsultaNFSe.Clear();
  auto& inf = *ws.ConsultaNFSe.InfConsultaNFSe;
  inf.tpConsulta = tipo;
  inf.tpRetorno = retorno;
  return inf;
}

// The same, for the query forms that carry a page and a period.
TInfConsultaNFSe& NovaConsultaPeriodo(TWebServices& ws, TtpConsulta tipo, int pagina, fiscal::TDateTime inicial,
                                      fiscal::TDateTime final_, TtpPeriodo periodo) {
  auto& inf = NovaConsulta(ws, tipo);
  inf.Pagina = pagina;
  inf.DataInicial = inicial;
  inf.DataFinal = final_;
  inf.tpPeriodo = periodo;
  return inf;
}
}  // namespace

void TFiscalNFSe::ConsultarNFSePorNumero(const std::string& aNumero, int aPagina) {
  auto& inf = NovaConsulta(WebService(), tcPorNumero);
  inf.NumeroIniNFSe = inf.NumeroFinNFSe = aNumero;
  inf.Pagina = aPagina;
  ConsultarNFSe();
}

void TFiscalNFSe::ConsultarNFSePorFaixa(const std::string& aNumeroInicial, const std::string& aNumeroFinal,
                                        int aPagina) {
  auto& inf = NovaConsulta(WebService(), tcPorFaixa);
  inf.NumeroIniNFSe = aNumeroInicial;
  inf.NumeroFinNFSe = aNumeroFinal;
  inf.Pagina = aPagina;
  ConsultarNFSe();
}

void TFiscalNFSe::ConsultarNFSePorPeriodo(fiscal::TDateTime aDataInicial, fiscal::TDateTime aDataFinal, int aPagina,
                                          const std::string& aNumeroLote, TtpPeriodo aTipoPeriodo) {
  auto& inf = NovaConsultaPeriodo(WebService(), tcPorPeriodo, aPagina, aDataInicial, aDataFinal, aTipoPeriodo);
  inf.NumeroLote = aNumeroLote;
  ConsultarNFSe();
}

void TFiscalNFSe::ConsultarNFSeServicoPrestadoPorNumero(const std::string& aNumero, int aPagina,
                                                        fiscal::TDateTime aDataInicial, fiscal::TDateTime aDataFinal,
                                                        TtpPeriodo aTipoPeriodo) {
  auto& inf = NovaConsultaPeriodo(WebService(), tcServicoPrestado, aPagina, aDataInicial, aDataFinal, aTipoPeriodo);
  inf.NumeroIniNFSe = inf.NumeroFinNFSe = aNumero;
  ConsultarNFSe();
}

void TFiscalNFSe::ConsultarNFSeServicoPrestadoPorPeriodo(fiscal::TDateTime aDataInicial,
                                                         fiscal::TDateTime aDataFinal, int aPagina,
                                                         TtpPeriodo aTipoPeriodo) {
  NovaConsultaPeriodo(WebService(), tcServicoPrestado, aPagina, aDataInicial, aDataFinal, aTipoPeriodo);
  ConsultarNFSe();
}

void TFiscalNFSe::ConsultarNFSeServicoPrestadoPorTomador(const std::string& aCNPJ, const std::string& aInscMun,
                                                         int aPagina, fiscal::TDateTime aDataInicial,
                                                         fiscal::TDateTime aDataFinal, TtpPeriodo aTipoPeriodo) {
  auto& inf = NovaConsultaPeriodo(WebService(), tcServicoPrestado, aPagina, aDataInicial, aDataFinal, aTipoPeriodo);
  inf.CNPJTomador = aCNPJ;
  inf.IMTomador = aInscMun;
  ConsultarNFSe();
}

void TFiscalNFSe::ConsultarNFSeServicoPrestadoPorIntermediario(const std::string& aCNPJ, const std::string& aInscMun,
                                                               int aPagina, fiscal::TDateTime aDataInicial,
                                                               fiscal::TDateTime aDataFinal,
                                                               TtpPeriodo aTipoPeriodo) {
  auto& inf = NovaConsultaPeriodo(WebService(), tcServicoPrestado, aPagina, aDataInicial, aDataFinal, aTipoPeriodo);
  inf.CNPJInter = aCNPJ;
  inf.IMInter = aInscMun;
  ConsultarNFSe();
}

void TFiscalNFSe::ConsultarNFSeServicoTomadoPorNumero(const std::string& aNumero, int aPagina,
                                                      fiscal::TDateTime aDataInicial, fiscal::TDateTime aDataFinal,
                                                      TtpPeriodo aTipoPeriodo) {
  auto& inf = NovaConsultaPeriodo(WebService(), tcServicoTomado, aPagina, aDataInicial, aDataFinal, aTipoPeriodo);
  inf.NumeroIniNFSe = inf.NumeroFinNFSe = aNumero;
  ConsultarNFSe();
}

void TFiscalNFSe::ConsultarNFSeServicoTomadoPorPeriodo(fiscal::TDateTime aDataInicial, fiscal::TDateTime aDataFinal,
                                                       int aPagina, TtpPeriodo aTipoPeriodo) {
  NovaConsultaPeriodo(WebService(), tcServicoTomado, aPagina, aDataInicial, aDataFinal, aTipoPeriodo);
  ConsultarNFSe();
}

void TFiscalNFSe::ConsultarNFSeServicoTomadoPorPrestador(const std::string& aCNPJ, const std::string& aInscMun,
                                                         int aPagina, fiscal::TDateTime aDataInicial,
                                                         fiscal::TDateTime aDataFinal, TtpPeriodo aTipoPeriodo) {
  auto& inf = NovaConsultaPeriodo(WebService(), tcServicoTomado, aPagina, aDataInicial, aDataFinal, aTipoPeriodo);
  inf.CNPJPrestador = aCNPJ;
  inf.IMPrestador = aInscMun;
  ConsultarNFSe();
}

void TFiscalNFSe::ConsultarNFSeServicoTomadoPorTomador(const std::string& aCNPJ, const std::string& aInscMun,
                                                       int aPagina, fiscal::TDateTime aDataInicial,
                                                       fiscal::TDateTime aDataFinal, TtpPeriodo aTipoPeriodo) {
  auto& inf = NovaConsultaPeriodo(WebService(), tcServicoTomado, aPagina, aDataInicial, aDataFinal, aTipoPeriodo);
  inf.CNPJTomador = aCNPJ;
  inf.IMTomador = aInscMun;
  ConsultarNFSe();
}

void TFiscalNFSe::ConsultarNFSeServicoTomadoPorIntermediario(const std::string& aCNPJ, const std::string& aInscMun,
                                                             int aPagina, fiscal::TDateTime aDataInicial,
                                                             fiscal::TDateTime aDataFinal, TtpPeriodo aTipoPeriodo) {
  auto& inf = NovaConsultaPeriodo(WebService(), tcServicoTomado, aPagina, aDataInicial, aDataFinal, aTipoPeriodo);
  inf.CNPJInter = aCNPJ;
  inf.IMInter = aInscMun;
  ConsultarNFSe();
}

void TFiscalNFSe::ConsultarNFSePorChave(const std::string& aChave) {
  auto& inf = NovaConsulta(WebService(), tcPorChave);
  inf.ChaveNFSe = aChave;
  ConsultarNFSe();
}

void TFiscalNFSe::ObterDANFSE(const std::string& aChave) {
  ProviderChecado();
  auto& inf = NovaConsulta(WebService(), tcPorChave, trPDF);
  inf.ChaveNFSe = aChave;
  ConsultarNFSe();
}

void TFiscalNFSe::ConsultarLinkNFSe(const TInfConsultaLinkNFSe& AInfConsultaLinkNFSe) {
  auto& p = ProviderChecado();
  auto& R = WebService().ConsultaLinkNFSe;
  R.Clear();
  *R.InfConsultaLinkNFSe = AInfConsultaLinkNFSe;
  p.ConsultaLinkNFSe();
}

void TFiscalNFSe::CancelarNFSe(const TInfCancelamento& aInfCancelamento) {
  auto& p = ProviderChecado();
  auto& R = WebService().CancelaNFSe;
  R.Clear();
  auto& inf = *R.InfCancelamento;
  inf = aInfCancelamento;
  inf.MotCancelamento = LimparMotivo(aInfCancelamento.MotCancelamento);
  // Without a number, the national access key carries it (9 characters from the 22nd).
  if (!inf.ChaveNFSe.empty() && inf.NumeroNFSe.empty() && inf.ChaveNFSe.size() > 21)
    inf.NumeroNFSe = inf.ChaveNFSe.substr(21, 9);
  p.CancelaNFSe();

  if (Configuracoes().Geral().ConsultaAposCancelar && p.ConfigGeral().ConsultaNFSe) {
    const std::string numero = inf.NumeroNFSe, lote = inf.NumeroLote;
    auto& q = NovaConsulta(WebService(), p.ConfigGeral().ConsultaPorFaixa ? tcPorFaixa : tcPorNumero);
    q.NumeroIniNFSe = q.NumeroFinNFSe = numero;
    q.NumeroLote = lote;
    q.Pagina = 1;
    // The query that follows only refreshes the note; a platform that cannot be asked that way
    // leaves the cancellation's own reply standing, which it must not undo.
    try {
      p.ConsultaNFSe();
    } catch (const fiscal::EFiscalDFeException&) {
    }
  }
}

void TFiscalNFSe::SubstituirNFSe(const std::string& ANumNFSe, const std::string& ASerieNFSe,
                                 const std::string& ACodCancelamento, const std::string& AMotCancelamento,
                                 const std::string& ANumLote, const std::string& ACodVerificacao) {
  if (ANumNFSe.empty()) GerarException("Numero da NFS-e não informada");
  if (ACodCancelamento.empty()) GerarException("Código de Cancelamento não informado");
  if (NotasFiscais().Count() == 0) GerarException("Nenhum RPS adicionado ao Lote");
  auto& p = ProviderChecado();
  auto& R = WebService().SubstituiNFSe;
  R.Clear();
  auto& inf = *R.InfCancelamento;
  inf.NumeroNFSe = ANumNFSe;
  inf.SerieNFSe = ASerieNFSe;
  inf.CodCancelamento = ACodCancelamento;
  inf.MotCancelamento = LimparMotivo(AMotCancelamento);
  inf.NumeroLote = ANumLote;
  inf.CodVerificacao = ACodVerificacao;
  p.SubstituiNFSe();
}

void TFiscalNFSe::GerarToken() {
  auto& p = ProviderChecado();
  WebService().GerarToken.Clear();
  p.GerarToken();
}

void TFiscalNFSe::EnviarEvento(const TInfEvento& aInfEvento) {
  auto& p = ProviderChecado();
  auto& R = WebService().EnviarEvento;
  R.Clear();
  auto& dst = R.InfEvento->pedRegEvento;
  const auto& src = aInfEvento.pedRegEvento;
  dst.tpAmb = src.tpAmb;
  dst.verAplic = src.verAplic;
  dst.dhEvento = src.dhEvento;
  dst.chNFSe = src.chNFSe;
  dst.nPedRegEvento = src.nPedRegEvento;
  dst.tpEvento = src.tpEvento;
  dst.cMotivo = src.cMotivo;
  dst.xMotivo = LimparMotivo(src.xMotivo);
  dst.chSubstituta = src.chSubstituta;
  p.EnviarEvento();
}

void TFiscalNFSe::ConsultarEvento(const std::string& aChave) {
  auto& p = ProviderChecado();
  auto& R = WebService().ConsultarEvento;
  R.Clear();
  R.ChaveNFSe = aChave;
  R.tpEvento = teNenhum;
  R.nSeqEvento = 0;
  p.ConsultarEvento();
}

void TFiscalNFSe::ConsultarEvento(const std::string& aChave, TtpEvento atpEvento) {
  auto& p = ProviderChecado();
  auto& R = WebService().ConsultarEvento;
  R.Clear();
  R.ChaveNFSe = aChave;
  R.tpEvento = atpEvento;
  R.nSeqEvento = 0;
  p.ConsultarEvento();
}

void TFiscalNFSe::ConsultarEvento(const std::string& aChave, TtpEvento atpEvento, int aNumSeq) {
  auto& p = ProviderChecado();
  auto& R = WebService().ConsultarEvento;
  R.Clear();
  R.ChaveNFSe = aChave;
  R.tpEvento = atpEvento;
  R.nSeqEvento = aNumSeq > 0 ? aNumSeq : 1;
  p.ConsultarEvento();
}

void TFiscalNFSe::ConsultarDFe(int aNSU) {
  auto& p = ProviderChecado();
  auto& R = WebService().ConsultarDFe;
  R.Clear();
  R.NSU = aNSU;
  R.ChaveNFSe.clear();
  p.ConsultarDFe();
}

void TFiscalNFSe::ConsultarDFe(const std::string& aChave) {
  auto& p = ProviderChecado();
  auto& R = WebService().ConsultarDFe;
  R.Clear();
  R.NSU = -1;
  R.ChaveNFSe = aChave;
  p.ConsultarDFe();
}

void TFiscalNFSe::ConsultarParametros(TParamMunic ATipoParamMunic, const std::string& ACodigoServico,
                                      fiscal::TDateTime ACompetencia, const std::string& ANumeroBeneficio) {
  auto& p = ProviderChecado();
  auto& R = WebService().ConsultarParam;
  R.Clear();
  R.tpParamMunic = ATipoParamMunic;
  R.CodigoMunicipio = Configuracoes().Geral().CodigoMunicipio();
  R.CodigoServico = ACodigoServico;
  R.Competencia = ACompetencia;
  R.NumeroBeneficio = ANumeroBeneficio;
  p.ConsultarParam();
}

void TFiscalNFSe::ConsultarSeqRps() {
  auto& p = ProviderChecado();
  WebService().ConsultarSeqRps.Clear();
  p.ConsultarSeqRps();
}

}  // namespace nfse
