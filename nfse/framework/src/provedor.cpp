#include "nfse/provedor.h"

#include <fstream>
#include <vector>

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/conversao.h"
#include "nfse/chaves.h"
#include "nfse/escritor_leitor.h"
#include "nfse/fiscal_nfse.h"
#include "pk/ini.h"

namespace nfse {

using fiscal::EFiscalDFeException;

namespace {

const std::string kUtf8Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

std::string ComBarra(std::string p) {
  if (!p.empty() && p.back() != '/') p += '/';
  return p;
}


// Name of a saved file in another format: every ".xml" takes the format's extension.
std::string NomePorFormato(std::string nome, TFormatoArq f) {
  if (f == tfaJson) fiscal::ReplaceAll(nome, ".xml", ".json");
  if (f == tfaTxt) fiscal::ReplaceAll(nome, ".xml", ".txt");
  return nome;
}

void GravarBytes(const std::string& arquivo, const std::string& bytes) {
  std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
  if (!out) throw EFiscalDFeException("Erro ao salvar o arquivo: " + arquivo);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw EFiscalDFeException("Erro ao salvar o arquivo: " + arquivo);
}

// A (value, code) table: ToStr gives the code of the last row with the value; StrTo the value of the
// last row whose code matches without regard to case, else the first row's value with ok false.
template <class E>
struct TabelaCodigos {
  std::vector<std::pair<E, const char*>> linhas;
  std::string ToStr(E v) const {
    std::string r;
    for (const auto& [valor, codigo] : linhas)
      if (valor == v) r = codigo;
    return r;
  }
  E StrTo(bool& ok, const std::string& s) const {
    ok = false;
    E r = linhas.begin()->first;
    for (const auto& [valor, codigo] : linhas)
      if (pk::equalsNoCase(s, codigo)) {
        r = valor;
        ok = true;
      }
    return r;
  }
};

}  // namespace

// ------------------------------------------------------------------------------ construction

TFiscalNFSeProvider::TFiscalNFSeProvider(TFiscalNFSe* AOwner) : FAOwner(AOwner) {
  if (!AOwner) throw EFiscalDFeException("Componente FiscalNFSe não informado");
}

TFiscalNFSeProvider::~TFiscalNFSeProvider() = default;

TConfiguracoesNFSe& TFiscalNFSeProvider::Configuracoes() const { return FAOwner->Configuracoes(); }

int TFiscalNFSeProvider::AmbienteCodigo() const { return FAOwner->Configuracoes().WebServices().AmbienteCodigo(); }

void TFiscalNFSeProvider::SetStatus(TStatusFiscalNFSe s) { FAOwner->SetStatus(s); }

void TFiscalNFSeProvider::AjustarPadroes() {
  auto& cfg = Configuracoes();
  auto& g = FConfigGeral;
  g.UseCertificateHTTP = true;
  g.UseAuthorizationHeader = false;
  g.NumMaxRpsGerar = 1;
  g.NumMaxRpsEnviar = 50;
  g.NumMinRpsEnviar = 1;
  g.ModoEnvio = meAutomatico;
  g.TabServicosExt = false;
  g.Identificador = "Id";
  g.ConsultaSitLote = false;
  g.ConsultaLote = true;
  g.ConsultaNFSe = true;
  g.QuebradeLinha = ";";
  g.CancPreencherMotivo = g.CancPreencherSerieNfse = g.CancPreencherCodVerificacao = false;
  g.DetalharServico = false;
  g.FormatoArqEnvio = g.FormatoArqRetorno = g.FormatoArqEnvioSoap = g.FormatoArqRetornoSoap = g.FormatoArqRecibo =
      g.FormatoArqNota = g.FormatoArqEvento = tfaXml;
  g.Autenticacao = {};
  g.Autenticacao.RequerCertificado = true;
  g.ServicosDisponibilizados = {};
  g.Provedor = cfg.Geral().Provedor;
  g.Versao = cfg.Geral().Versao;
  g.xMunicipio = cfg.Geral().xMunicipio;
  g.Ambiente = AmbienteCodigo() == 1 ? fiscal::taProducao : fiscal::taHomologacao;
  g.CodIBGE = std::to_string(cfg.Geral().CodigoMunicipio());
  g.IniTabServicos = cfg.Arquivos().IniTabServicos();

  auto& m = FConfigMsgDados;
  m.Prefixo.clear();
  m.PrefixoTS.clear();
  m.UsarNumLoteConsLote = false;
  for (TDocElement* e : m.Elementos()) *e = {};
  m.XmlRps = {"", "InfRps", "Rps"};
  m.LoteRps = {"", "LoteRps", "EnviarLoteRpsEnvio"};
  m.LoteRpsSincrono = {"", "LoteRps", "EnviarLoteRpsSincronoEnvio"};
  m.ConsultarSituacao.DocElemento = "ConsultarSituacaoLoteRpsEnvio";
  m.ConsultarLote.DocElemento = "ConsultarLoteRpsEnvio";
  m.ConsultarNFSeRps.DocElemento = "ConsultarNfseRpsEnvio";
  m.ConsultarNFSe.DocElemento = "ConsultarNfseEnvio";
  m.ConsultarNFSePorFaixa.DocElemento = "ConsultarNfseFaixaEnvio";
  m.ConsultarNFSeServicoPrestado.DocElemento = "ConsultarNfseServicoPrestadoEnvio";
  m.ConsultarNFSeServicoTomado.DocElemento = "ConsultarNfseServicoTomadoEnvio";
  m.CancelarNFSe = {"", "InfPedidoCancelamento", "Pedido"};
  m.GerarNFSe.DocElemento = "GerarNfseEnvio";
  m.SubstituirNFSe = {"", "SubstituicaoNfse", "SubstituirNfseEnvio"};

  FConfigAssinar = {};
  FConfigAssinar.IncluirURI = true;
  FConfigAssinar.AssinaturaAdicional = false;
  FConfigAssinar.Assinaturas = cfg.Geral().Assinaturas;

  AtribuirXsd("nfse.xsd");
  FConfigWebServices.AtribVerLote.clear();

  LerUrlsMunicipio();
}

void TFiscalNFSeProvider::LerUrlsMunicipio() {
  auto& geral = Configuracoes().Geral();
  CarregarConfigWebServices(geral.PIniParams, std::to_string(geral.CodigoMunicipio()), geral.xProvedor,
                            geral.Provedor, FConfigWebServices, FConfigGeral);
}

// ------------------------------------------------------------------------------ responses

TNFSeEmiteResponse& TFiscalNFSeProvider::GerarResponse() const { return FAOwner->WebService().Gerar; }
TNFSeEmiteResponse& TFiscalNFSeProvider::EmiteResponse() const { return FAOwner->WebService().Emite; }
TNFSeConsultaSituacaoResponse& TFiscalNFSeProvider::ConsultaSituacaoResponse() const {
  return FAOwner->WebService().ConsultaSituacao;
}
TNFSeConsultaLoteRpsResponse& TFiscalNFSeProvider::ConsultaLoteRpsResponse() const {
  return FAOwner->WebService().ConsultaLoteRps;
}
TNFSeConsultaNFSeporRpsResponse& TFiscalNFSeProvider::ConsultaNFSeporRpsResponse() const {
  return FAOwner->WebService().ConsultaNFSeporRps;
}
TNFSeConsultaNFSeResponse& TFiscalNFSeProvider::ConsultaNFSeResponse() const {
  return FAOwner->WebService().ConsultaNFSe;
}
TNFSeConsultaLinkNFSeResponse& TFiscalNFSeProvider::ConsultaLinkNFSeResponse() const {
  return FAOwner->WebService().ConsultaLinkNFSe;
}
TNFSeCancelaNFSeResponse& TFiscalNFSeProvider::CancelaNFSeResponse() const { return FAOwner->WebService().CancelaNFSe; }
TNFSeSubstituiNFSeResponse& TFiscalNFSeProvider::SubstituiNFSeResponse() const {
  return FAOwner->WebService().SubstituiNFSe;
}
TNFSeGerarTokenResponse& TFiscalNFSeProvider::GerarTokenResponse() const { return FAOwner->WebService().GerarToken; }
TNFSeEnviarEventoResponse& TFiscalNFSeProvider::EnviarEventoResponse() const {
  return FAOwner->WebService().EnviarEvento;
}
TNFSeConsultarEventoResponse& TFiscalNFSeProvider::ConsultarEventoResponse() const {
  return FAOwner->WebService().ConsultarEvento;
}
TNFSeConsultarDFeResponse& TFiscalNFSeProvider::ConsultarDFeResponse() const {
  return FAOwner->WebService().ConsultarDFe;
}
TNFSeConsultarParamResponse& TFiscalNFSeProvider::ConsultarParamResponse() const {
  return FAOwner->WebService().ConsultarParam;
}
TNFSeConsultarSeqRpsResponse& TFiscalNFSeProvider::ConsultarSeqRpsResponse() const {
  return FAOwner->WebService().ConsultarSeqRps;
}

void TFiscalNFSeProvider::AdicionarEvento(TNFSeWebserviceResponse& R, bool erro, const std::string& codigo,
                                          const std::string& descricao, const std::string& correcao) {
  auto& item = erro ? R.Erros.New() : R.Alertas.New();
  item.Codigo = codigo;
  item.Descricao = descricao;
  item.Correcao = correcao;
}

TWebserviceOpcoes TFiscalNFSeProvider::OpcoesWebservice() const {
  const auto& g = FConfigGeral;
  const auto& emit = Configuracoes().Geral().Emitente;
  TWebserviceOpcoes o;
  o.FormatoArqEnvio = g.FormatoArqEnvio;
  o.FormatoArqRetorno = g.FormatoArqRetorno;
  o.FormatoArqEnvioSoap = g.FormatoArqEnvioSoap;
  o.FormatoArqRetornoSoap = g.FormatoArqRetornoSoap;
  o.UseCertificateHTTP = g.UseCertificateHTTP;
  o.UseAuthorizationHeader = g.UseAuthorizationHeader;
  o.WSChaveAutoriz = emit.WSChaveAutoriz;
  o.WSUser = emit.WSUser;
  o.WSSenha = emit.WSSenha;
  o.xProvedor = Configuracoes().Geral().xProvedor;
  o.ConsultaPdf = ConsultaNFSeResponse().InfConsultaNFSe->tpRetorno == trPDF;
  o.Segredos = FAOwner->Segredos();
  return o;
}

// ------------------------------------------------------------------------------ the templates

namespace {

void LimparListas(TNFSeWebserviceResponse& R) {
  R.Erros.Clear();
  R.Alertas.Clear();
  R.Resumos.Clear();
}

TMetodo MetodoEmissao(TmodoEnvio modo) {
  switch (modo) {
    case meLoteAssincrono: return tmRecepcionar;
    case meLoteSincrono: return tmRecepcionarSincrono;
    case meTeste: return tmTeste;
    default: return tmGerar;
  }
}

}  // namespace

template <class Resp, class Chamada, class Ler>
void TFiscalNFSeProvider::EnviarEReceber(Resp& R, TMetodo metodo, const std::string& prefixo, const std::string& path,
                                         bool anunciarEnvio, Chamada chamada, Ler ler) {
  std::unique_ptr<TFiscalNFSeWebservice> W;
  R.Sucesso = false;
  try {
    if (anunciarEnvio) SetStatus(stNFSeEnvioWebService);
    W = InstanciarWebservice(metodo);
    W->Prefixo = prefixo;
    if (!path.empty()) W->Path = path;
    R.ArquivoRetorno = chamada(*W, FConfigMsgDados.DadosCabecalho, R.ArquivoEnvio);
    R.Sucesso = true;
    R.EnvelopeEnvio = W->Envio;
    R.EnvelopeRetorno = W->Retorno;
  } catch (const std::exception& E) {
    if (W) {
      R.EnvelopeEnvio = W->Envio;
      R.EnvelopeRetorno = W->Retorno;
    }
    AdicionarErro(R, "X999", std::string("Erro de Conexão: ") + E.what());
  }
  if (R.Sucesso) {
    SetStatus(stNFSeAguardaProcesso);
    ler(R);
  }
  SetStatus(stNFSeIdle);
}

namespace {
// Leaves the status idle when a step raises (stubs and adapter failures); the exception goes on.
template <class F>
void ComStatusOcioso(TFiscalNFSe& c, F f) {
  try {
    f();
  } catch (...) {
    c.SetStatus(stNFSeIdle);
    throw;
  }
}
}  // namespace

// Steps 3 to 5 of the common template; false (status idle) when a step found errors.
#define PK_NFSE_PREPARAR(R, Op, metodo)            \
  Montar##Op(R);                                   \
  if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle); \
  AssinarMsg##Op(R);                               \
  if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle); \
  ValidarMensagem(R, metodo);                      \
  if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle);

void TFiscalNFSeProvider::Emite() {
  auto& R = EmiteResponse();
  ComStatusOcioso(*FAOwner, [&] {
    LimparListas(R);
    SetStatus(stNFSeRecepcao);
    if (R.ModoEnvio == meAutomatico) R.ModoEnvio = FConfigGeral.ModoEnvio;
    R.MinRps = FConfigGeral.NumMinRpsEnviar;
    R.MaxRps = R.ModoEnvio == meUnitario ? FConfigGeral.NumMaxRpsGerar : FConfigGeral.NumMaxRpsEnviar;
    const TMetodo metodo = MetodoEmissao(R.ModoEnvio);
    PK_NFSE_PREPARAR(R, Emissao, metodo)
    EnviarEReceber(
        R, metodo, R.NumeroLote, "", true,
        [&](TFiscalNFSeWebservice& W, const std::string& cab, const std::string& msg) {
          switch (R.ModoEnvio) {
            case meLoteAssincrono: return W.Recepcionar(cab, msg);
            case meLoteSincrono: return W.RecepcionarSincrono(cab, msg);
            case meTeste: return W.TesteEnvio(cab, msg);
            default: {
              std::string r = W.GerarNFSe(cab, msg);
              R.HtmlRetorno = W.HtmlRetorno;
              return r;
            }
          }
        },
        [&](TNFSeEmiteResponse& r) { LerRetornoEmissao(r); });
  });
}

// The simple operations: status, steps, method, prefix, path and the client's operation.
#define PK_NFSE_TEMPLATE(Nome, Resp, status, Op, metodo, prefixo, path, Operacao)                         \
  void TFiscalNFSeProvider::Nome() {                                                                      \
    auto& R = Resp();                                                                                     \
    ComStatusOcioso(*FAOwner, [&] {                                                                       \
      LimparListas(R);                                                                                    \
      SetStatus(status);                                                                                  \
      PK_NFSE_PREPARAR(R, Op, metodo)                                                                     \
      EnviarEReceber(                                                                                     \
          R, metodo, prefixo, path, true,                                                                 \
          [&](TFiscalNFSeWebservice& W, const std::string& cab, const std::string& msg) {                 \
            return W.Operacao(cab, msg);                                                                  \
          },                                                                                              \
          [&](auto& r) { LerRetorno##Op(r); });                                                           \
    });                                                                                                   \
  }

PK_NFSE_TEMPLATE(ConsultaSituacao, ConsultaSituacaoResponse, stNFSeConsultaSituacao, ConsultaSituacao,
                 tmConsultarSituacao, R.Protocolo, "", ConsultarSituacao)
PK_NFSE_TEMPLATE(ConsultaLoteRps, ConsultaLoteRpsResponse, stNFSeConsulta, ConsultaLoteRps, tmConsultarLote,
                 R.Protocolo, "", ConsultarLote)
PK_NFSE_TEMPLATE(ConsultaNFSeporRps, ConsultaNFSeporRpsResponse, stNFSeConsulta, ConsultaNFSeporRps,
                 tmConsultarNFSePorRps, R.NumeroRps + R.SerieRps, "", ConsultarNFSePorRps)
PK_NFSE_TEMPLATE(CancelaNFSe, CancelaNFSeResponse, stNFSeCancelamento, Cancelamento, tmCancelarNFSe,
                 (R.InfCancelamento->NumeroNFSe.empty() ? R.InfCancelamento->ChaveNFSe : R.InfCancelamento->NumeroNFSe),
                 Configuracoes().Arquivos().GetPathCan(0, Configuracoes().Geral().Emitente.CNPJ,
                                                       Configuracoes().Geral().Emitente.DadosEmitente.InscricaoEstadual),
                 Cancelar)
PK_NFSE_TEMPLATE(GerarToken, GerarTokenResponse, stNFSeGerarToken, Token, tmGerarToken, "", "", GerarToken)
PK_NFSE_TEMPLATE(EnviarEvento, EnviarEventoResponse, stNFSeGerarToken, EnvioEvento, tmEnviarEvento,
                 R.InfEvento->pedRegEvento.ID,
                 Configuracoes().Arquivos().GetPathEvento(0, Configuracoes().Geral().Emitente.CNPJ,
                                                          Configuracoes().Geral().Emitente.DadosEmitente.InscricaoEstadual),
                 EnviarEvento)
PK_NFSE_TEMPLATE(ConsultarEvento, ConsultarEventoResponse, stNFSeConsultarEvento, ConsultaEvento, tmConsultarEvento,
                 R.ChaveNFSe, "", ConsultarEvento)
PK_NFSE_TEMPLATE(ConsultarDFe, ConsultarDFeResponse, stNFSeConsultarDFe, ConsultaDFe, tmConsultarDFe, R.ChaveNFSe,
                 "", ConsultarDFe)
PK_NFSE_TEMPLATE(ConsultarParam, ConsultarParamResponse, stNFSeConsultarParam, ConsultaParam, tmConsultarParam,
                 std::to_string(R.CodigoMunicipio) + "-" + ParamMunicToStr(R.tpParamMunic), "", ConsultarParam)
PK_NFSE_TEMPLATE(ConsultarSeqRps, ConsultarSeqRpsResponse, stNFSeConsultarSeqRps, ConsultaSeqRps, tmConsultarSeqRps,
                 "", "", ConsultarSeqRps)
#undef PK_NFSE_TEMPLATE

void TFiscalNFSeProvider::ConsultaNFSe() {
  auto& R = ConsultaNFSeResponse();
  ComStatusOcioso(*FAOwner, [&] {
    LimparListas(R);
    SetStatus(stNFSeConsulta);
    MontarConsultaNFSe(R);
    if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle);
    AssinarMsgConsultaNFSe(R);
    if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle);
    ValidarMensagem(R, R.Metodo);
    if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle);

    auto& inf = *R.InfConsultaNFSe;
    std::string prefixo;
    if (inf.DataInicial > 0 && inf.DataFinal > 0) {
      prefixo = fiscal::FormatDateTime("yyyymmdd", inf.DataInicial) + fiscal::FormatDateTime("yyyymmdd", inf.DataFinal);
    } else {
      auto numero = [](const std::string& s) -> long long {
        try {
          size_t pos = 0;
          long long v = std::stoll(s, &pos);
          return pos == s.size() ? v : 0;
        } catch (...) {
          return 0;
        }
      };
      prefixo = PreencherZeros(numero(inf.NumeroIniNFSe), 15) + PreencherZeros(numero(inf.NumeroFinNFSe), 15) +
                PreencherZeros(inf.Pagina, 6);
    }
    switch (R.Metodo) {
      case tmConsultarNFSePorFaixa: inf.tpConsulta = tcPorFaixa; break;
      case tmConsultarNFSeServicoPrestado: inf.tpConsulta = tcServicoPrestado; break;
      case tmConsultarNFSeServicoTomado: inf.tpConsulta = tcServicoTomado; break;
      case tmConsultarNFSePorChave: inf.tpConsulta = tcPorChave; break;
      default: inf.tpConsulta = tcPorNumero; break;
    }
    EnviarEReceber(
        R, R.Metodo, prefixo, "", true,
        [&](TFiscalNFSeWebservice& W, const std::string& cab, const std::string& msg) {
          std::string r;
          switch (R.Metodo) {
            case tmConsultarNFSePorFaixa: r = W.ConsultarNFSePorFaixa(cab, msg); break;
            case tmConsultarNFSeServicoPrestado: r = W.ConsultarNFSeServicoPrestado(cab, msg); break;
            case tmConsultarNFSeServicoTomado: r = W.ConsultarNFSeServicoTomado(cab, msg); break;
            case tmConsultarNFSePorChave: r = W.ConsultarNFSePorChave(cab, msg); break;
            default: r = W.ConsultarNFSe(cab, msg); break;
          }
          R.HtmlRetorno = W.HtmlRetorno;
          return r;
        },
        [&](TNFSeConsultaNFSeResponse& r) { LerRetornoConsultaNFSe(r); });
  });
}

void TFiscalNFSeProvider::ConsultaLinkNFSe() {
  auto& R = ConsultaLinkNFSeResponse();
  ComStatusOcioso(*FAOwner, [&] {
    LimparListas(R);
    SetStatus(stNFSeConsulta);
    MontarConsultaLinkNFSe(R);
    if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle);
    AssinarMsgConsultaLinkNFSe(R);
    if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle);
    ValidarMensagem(R, R.Metodo);
    if (R.Erros.Count() > 0) return SetStatus(stNFSeIdle);
    // The link query announces no sending status of its own.
    SetStatus(stNFSeConsulta);
    EnviarEReceber(
        R, R.Metodo, R.Protocolo, "", false,
        [&](TFiscalNFSeWebservice& W, const std::string& cab, const std::string& msg) {
          return W.ConsultarLinkNFSe(cab, msg);
        },
        [&](TNFSeConsultaLinkNFSeResponse& r) { LerRetornoConsultaLinkNFSe(r); });
  });
}

void TFiscalNFSeProvider::SubstituiNFSe() {
  auto& R = SubstituiNFSeResponse();
  ComStatusOcioso(*FAOwner, [&] {
    LimparListas(R);
    SetStatus(stNFSeSubstituicao);
    {
      // The embedded cancellation request, built and signed but neither validated nor sent.
      TNFSeCancelaNFSeResponse C;
      C.Clear();
      C.InfCancelamento->NumeroNFSe = R.InfCancelamento->NumeroNFSe;
      C.InfCancelamento->SerieNFSe = R.InfCancelamento->SerieNFSe;
      C.InfCancelamento->CodCancelamento = R.InfCancelamento->CodCancelamento;
      C.InfCancelamento->MotCancelamento = R.InfCancelamento->MotCancelamento;
      C.InfCancelamento->NumeroLote = R.InfCancelamento->NumeroLote;
      C.InfCancelamento->CodVerificacao = R.InfCancelamento->CodVerificacao;
      // Its errors and alerts are the substitution's: the caller must see why nothing was sent.
      auto repassar = [&] {
        for (const auto& e : C.Erros) AdicionarEvento(R, true, e.Codigo, e.Descricao, e.Correcao);
        for (const auto& a : C.Alertas) AdicionarEvento(R, false, a.Codigo, a.Descricao, a.Correcao);
      };
      MontarCancelamento(C);
      if (C.Erros.Count() > 0) {
        repassar();
        return SetStatus(stNFSeIdle);
      }
      AssinarMsgCancelamento(C);
      if (C.Erros.Count() > 0) {
        repassar();
        return SetStatus(stNFSeIdle);
      }
      R.PedCanc = ExtrairTagXml(C.ArquivoEnvio, "CancelarNfseEnvio", false, true);
    }
    PK_NFSE_PREPARAR(R, Substituicao, tmSubstituirNFSe)
    EnviarEReceber(
        R, tmSubstituirNFSe, R.InfCancelamento->NumeroNFSe, "", true,
        [&](TFiscalNFSeWebservice& W, const std::string& cab, const std::string& msg) {
          return W.SubstituirNFSe(cab, msg);
        },
        [&](TNFSeSubstituiNFSeResponse& r) { LerRetornoSubstituicao(r); });
  });
}

void TFiscalNFSeProvider::GeraLote() {
  auto& G = GerarResponse();
  ComStatusOcioso(*FAOwner, [&] {
    LimparListas(G);
    SetStatus(stNFSeRecepcao);
    if (G.ModoEnvio == meAutomatico) G.ModoEnvio = FConfigGeral.ModoEnvio;
    G.MaxRps = G.ModoEnvio == meUnitario ? FConfigGeral.NumMaxRpsGerar : FConfigGeral.NumMaxRpsEnviar;
    PK_NFSE_PREPARAR(G, Emissao, MetodoEmissao(G.ModoEnvio))
    // The batch number comes from outside: keep the file name plain.
    const std::string nome = fiscal::SafeFileName(G.NumeroLote + "-env-lot.xml");
    const std::string pasta = ComBarra(Configuracoes().Arquivos().PathSalvar);
    G.NomeArq = nome;
    FAOwner->GravarSemSegredos(nome, fiscal::EnsureUtf8Declaration(G.ArquivoEnvio), pasta);
    G.NomeArq = pasta + nome;
    SetStatus(stNFSeIdle);
  });
}
#undef PK_NFSE_PREPARAR

bool TFiscalNFSeProvider::GerarXml(TNFSe& aNFSe, std::string& aXml, std::string& aAlerts) {
  auto Wr = InstanciarEscritor(aNFSe);
  auto& cfg = Configuracoes();
  auto& geral = cfg.Geral();
  Wr->Ambiente = AmbienteCodigo() == 1 ? fiscal::taProducao : fiscal::taHomologacao;
  Wr->CodMunEmit = geral.CodigoMunicipio();
  Wr->CNPJPrefeitura = geral.CNPJPrefeitura;
  Wr->Usuario = geral.Emitente.WSUser;
  Wr->Senha = geral.Emitente.WSSenha;
  Wr->ChaveAcesso = geral.Emitente.WSChaveAcesso;
  Wr->ChaveAutoriz = geral.Emitente.WSChaveAutoriz;
  Wr->FraseSecreta = geral.Emitente.WSFraseSecr;
  Wr->Provedor = geral.Provedor;
  Wr->VersaoNFSe = geral.Versao;
  Wr->IniParams = &geral.PIniParams;
  Wr->Opcoes().FormatoAlerta = geral.FormatoAlerta;
  Wr->Opcoes().RetirarAcentos = geral.RetirarAcentos;
  Wr->Opcoes().RetirarEspacos = geral.RetirarEspacos;
  Wr->Opcoes().IdentarXML = geral.IdentarXML;
  bool ok = Wr->GerarXml();
  aXml = Wr->ConteudoTxt();
  if (aXml.empty()) aXml = Wr->Document().Xml();
  aAlerts.clear();
  for (const auto& linha : Wr->ListaDeAlertas()) aAlerts += linha + "\r\n";
  return ok;
}

bool TFiscalNFSeProvider::LerXML(const std::string& aXML, TNFSe& aNFSe, TtpXML& ATipo, std::string& aXmlTratado) {
  auto Rd = InstanciarLeitor(aNFSe);
  Rd->Arquivo = aXML;
  Rd->Ambiente = AmbienteCodigo() == 1 ? fiscal::taProducao : fiscal::taHomologacao;
  Rd->Provedor = Configuracoes().Geral().Provedor;
  Rd->IniParams = &Configuracoes().Geral().PIniParams;
  bool ok = Rd->LerXml();
  ATipo = Rd->tpXML;
  aXmlTratado = Rd->Arquivo;
  return ok;
}

// ------------------------------------------------------------------------------ signing steps

void TFiscalNFSeProvider::AssinarMensagem(TNFSeWebserviceResponse& R, bool assinar, const std::string& docElement,
                                          const std::string& infElement) {
  if (!assinar) return;
  const std::string idAttr = FConfigAssinar.IncluirURI ? FConfigGeral.Identificador : "ID";
  try {
    R.ArquivoEnvio = Assinar(R.ArquivoEnvio, docElement, infElement, idAttr);
  } catch (const std::exception& E) {
    AdicionarErro(R, "X801", std::string("Erro ao Assinar: ") + E.what());
  }
}

void TFiscalNFSeProvider::AssinarMensagem(TNFSeWebserviceResponse& R, bool assinar, const TDocElement& elemento) {
  const std::string P = FConfigMsgDados.Prefixo.empty() ? "" : FConfigMsgDados.Prefixo + ":";
  AssinarMensagem(R, assinar, P + elemento.DocElemento, elemento.InfElemento);
}

std::string TFiscalNFSeProvider::Assinar(const std::string& xml, const std::string& docElement,
                                         const std::string& infElement, const std::string& idAttr) {
  return FAOwner->SSL().Assinar(xml, docElement, infElement, "", "", "", idAttr);
}

void TFiscalNFSeProvider::AssinarMsgEmissao(TNFSeEmiteResponse& R) {
  const auto& m = FConfigMsgDados;
  const std::string P = m.Prefixo.empty() ? "" : m.Prefixo + ":";
  switch (R.ModoEnvio) {
    case meLoteAssincrono:
    case meTeste:
      AssinarMensagem(R, FConfigAssinar.LoteRps, P + m.LoteRps.DocElemento, m.LoteRps.InfElemento);
      break;
    case meLoteSincrono:
      AssinarMensagem(R, FConfigAssinar.LoteRps, P + m.LoteRpsSincrono.DocElemento,
                      P + m.LoteRpsSincrono.InfElemento);
      break;
    default:
      AssinarMensagem(R, FConfigAssinar.LoteGerarNFSe, P + m.GerarNFSe.DocElemento,
                      (m.PrefixoTS.empty() ? "" : m.PrefixoTS + ":") + m.GerarNFSe.InfElemento);
      break;
  }
}

void TFiscalNFSeProvider::AssinarMsgConsultaSituacao(TNFSeConsultaSituacaoResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarSituacao, FConfigMsgDados.ConsultarSituacao);
}
void TFiscalNFSeProvider::AssinarMsgConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarLote, FConfigMsgDados.ConsultarLote);
}
void TFiscalNFSeProvider::AssinarMsgConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarNFSeRps, FConfigMsgDados.ConsultarNFSeRps);
}
void TFiscalNFSeProvider::AssinarMsgConsultaNFSe(TNFSeConsultaNFSeResponse& R) {
  switch (R.InfConsultaNFSe->tpConsulta) {
    case tcPorFaixa:
    case tcPorPeriodo:
      AssinarMensagem(R, FConfigAssinar.ConsultarNFSePorFaixa, FConfigMsgDados.ConsultarNFSePorFaixa);
      break;
    case tcServicoPrestado:
      AssinarMensagem(R, FConfigAssinar.ConsultarNFSeServicoPrestado, FConfigMsgDados.ConsultarNFSeServicoPrestado);
      break;
    case tcServicoTomado:
      AssinarMensagem(R, FConfigAssinar.ConsultarNFSeServicoTomado, FConfigMsgDados.ConsultarNFSeServicoTomado);
      break;
    default:
      AssinarMensagem(R, FConfigAssinar.ConsultarNFSe, FConfigMsgDados.ConsultarNFSe);
      break;
  }
}
void TFiscalNFSeProvider::AssinarMsgConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarLinkNFSe, FConfigMsgDados.ConsultarLinkNFSe);
}
void TFiscalNFSeProvider::AssinarMsgCancelamento(TNFSeCancelaNFSeResponse& R) {
  AssinarMensagem(R, FConfigAssinar.CancelarNFSe, FConfigMsgDados.CancelarNFSe);
}
void TFiscalNFSeProvider::AssinarMsgSubstituicao(TNFSeSubstituiNFSeResponse& R) {
  AssinarMensagem(R, FConfigAssinar.SubstituirNFSe, FConfigMsgDados.SubstituirNFSe);
}
void TFiscalNFSeProvider::AssinarMsgToken(TNFSeGerarTokenResponse& R) {
  AssinarMensagem(R, FConfigAssinar.GerarToken, FConfigMsgDados.GerarToken);
}
void TFiscalNFSeProvider::AssinarMsgEnvioEvento(TNFSeEnviarEventoResponse& R) {
  AssinarMensagem(R, FConfigAssinar.EnviarEvento, FConfigMsgDados.EnviarEvento);
}
void TFiscalNFSeProvider::AssinarMsgConsultaEvento(TNFSeConsultarEventoResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarEvento, FConfigMsgDados.ConsultarEvento);
}
void TFiscalNFSeProvider::AssinarMsgConsultaDFe(TNFSeConsultarDFeResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarDFe, FConfigMsgDados.ConsultarDFe);
}
void TFiscalNFSeProvider::AssinarMsgConsultaParam(TNFSeConsultarParamResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarParam, FConfigMsgDados.ConsultarParam);
}
void TFiscalNFSeProvider::AssinarMsgConsultaSeqRps(TNFSeConsultarSeqRpsResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarSeqRps, FConfigMsgDados.ConsultarSeqRps);
}

// ------------------------------------------------------------------------------ message routines

std::string TFiscalNFSeProvider::MontarTagCpfCnpj(const std::string& doc, const std::string& pfx) const {
  std::string d = fiscal::OnlyNumber(doc);
  if (d.empty()) return {};
  const char* nome = d.size() == 14 ? "Cnpj" : "Cpf";
  return "<" + pfx + nome + ">" + d + "</" + pfx + nome + ">";
}

std::string TFiscalNFSeProvider::MontarTagInscMunicipal(const std::string& im, const std::string& pfx) const {
  if (im.empty()) return {};
  return "<" + pfx + "InscricaoMunicipal>" + fiscal::XmlEscape(im) + "</" + pfx + "InscricaoMunicipal>";
}

std::string TFiscalNFSeProvider::ObterUrlServico(TMetodo metodo) const {
  const TWebserviceInfo& w = AmbienteCodigo() == 2 ? FConfigWebServices.Homologacao : FConfigWebServices.Producao;
  switch (metodo) {
    case tmRecepcionar: return w.Recepcionar;
    case tmConsultarSituacao: return w.ConsultarSituacao;
    case tmConsultarLote: return w.ConsultarLote;
    case tmConsultarNFSePorRps: return w.ConsultarNFSeRps;
    case tmConsultarNFSe: return w.ConsultarNFSe;
    case tmConsultarNFSePorFaixa: return w.ConsultarNFSePorFaixa;
    case tmConsultarNFSeServicoPrestado: return w.ConsultarNFSeServicoPrestado;
    case tmConsultarNFSeServicoTomado: return w.ConsultarNFSeServicoTomado;
    case tmCancelarNFSe: return w.CancelarNFSe;
    case tmGerar: return w.GerarNFSe;
    case tmRecepcionarSincrono: return w.RecepcionarSincrono;
    case tmSubstituirNFSe: return w.SubstituirNFSe;
    case tmAbrirSessao: return w.AbrirSessao;
    case tmFecharSessao: return w.FecharSessao;
    case tmTeste: return w.TesteEnvio;
    case tmGerarToken: return w.GerarToken;
    case tmEnviarEvento: return w.EnviarEvento;
    case tmConsultarEvento: return w.ConsultarEvento;
    case tmConsultarDFe: return w.ConsultarDFe;
    case tmConsultarParam: return w.ConsultarParam;
    case tmConsultarSeqRps: return w.ConsultarSeqRps;
    case tmConsultarLinkNFSe: return w.ConsultarLinkNFSe;
    case tmConsultarNFSePorChave: return w.ConsultarNFSePorChave;
    case tmGerarLote:
    case tmTodos: break;
  }
  return {};
}

std::string TFiscalNFSeProvider::ChecarUrlServico(TMetodo metodo) const {
  std::string url = ObterUrlServico(metodo);
  if (url.empty()) {
    // The environment the operation runs in now, as ObterUrlServico chose it; the copy taken when
    // the municipality was selected may be stale.
    if (AmbienteCodigo() == 2)
      throw EFiscalDFeException(
          "Não informado a URL de Homologação, favor entrar em contato com a Prefeitura ou Provedor.");
    throw EFiscalDFeException("Não informado a URL de Produção, favor entrar em contato com a Prefeitura ou Provedor.");
  }
  return url;
}

std::string TFiscalNFSeProvider::MontarCabecalho(std::string ns) const {
  if (ns.empty()) ns = FConfigMsgDados.XmlRps.xmlns;
  return "<cabecalho versao=\"" + FConfigWebServices.VersaoAtrib + "\" xmlns=\"" + ns + "\"><versaoDados>" +
         FConfigWebServices.VersaoDados + "</versaoDados></cabecalho>";
}

std::string TFiscalNFSeProvider::GetSchemaPath() {
  auto& cfg = Configuracoes();
  return ComBarra(ComBarra(cfg.Arquivos().PathSchemas) + pk::trimBlanks(cfg.Geral().xProvedor)) +
         ComBarra(pk::trimBlanks(VersaoNFSeToTexto(cfg.Geral().Versao)));
}

void TFiscalNFSeProvider::ValidarMensagem(TNFSeWebserviceResponse& R, TMetodo metodo) {
  if (!FConfigSchemas.Validar) return;
  const auto& m = FConfigMsgDados;
  const auto& s = FConfigSchemas;
  std::string ns;
  const std::string* schema = nullptr;
  switch (metodo) {
    case tmRecepcionar: ns = m.LoteRps.xmlns; schema = &s.Recepcionar; break;
    case tmRecepcionarSincrono: ns = m.LoteRpsSincrono.xmlns; schema = &s.RecepcionarSincrono; break;
    case tmGerar: ns = m.GerarNFSe.xmlns; schema = &s.GerarNFSe; break;
    case tmConsultarNFSePorRps: ns = m.ConsultarNFSeRps.xmlns; schema = &s.ConsultarNFSeRps; break;
    case tmConsultarSituacao: ns = m.ConsultarSituacao.xmlns; schema = &s.ConsultarSituacao; break;
    case tmConsultarLote: ns = m.ConsultarLote.xmlns; schema = &s.ConsultarLote; break;
    case tmConsultarNFSe: ns = m.ConsultarNFSe.xmlns; schema = &s.ConsultarNFSe; break;
    case tmConsultarNFSePorFaixa: ns = m.ConsultarNFSePorFaixa.xmlns; schema = &s.ConsultarNFSePorFaixa; break;
    case tmConsultarNFSeServicoPrestado:
      ns = m.ConsultarNFSeServicoPrestado.xmlns;
      schema = &s.ConsultarNFSeServicoPrestado;
      break;
    case tmConsultarNFSeServicoTomado:
      ns = m.ConsultarNFSeServicoTomado.xmlns;
      schema = &s.ConsultarNFSeServicoTomado;
      break;
    case tmCancelarNFSe: ns = m.CancelarNFSe.xmlns; schema = &s.CancelarNFSe; break;
    case tmSubstituirNFSe: ns = m.SubstituirNFSe.xmlns; schema = &s.SubstituirNFSe; break;
    case tmAbrirSessao: ns = m.AbrirSessao.xmlns; schema = &s.AbrirSessao; break;
    case tmFecharSessao: ns = m.FecharSessao.xmlns; schema = &s.FecharSessao; break;
    case tmGerarToken: ns = m.GerarToken.xmlns; schema = &s.GerarToken; break;
    case tmEnviarEvento: ns = m.EnviarEvento.xmlns; schema = &s.EnviarEvento; break;
    case tmConsultarEvento: ns = m.ConsultarEvento.xmlns; schema = &s.ConsultarEvento; break;
    case tmConsultarDFe: ns = m.ConsultarDFe.xmlns; schema = &s.ConsultarDFe; break;
    case tmConsultarParam: ns = m.ConsultarParam.xmlns; schema = &s.ConsultarParam; break;
    case tmConsultarSeqRps: ns = m.ConsultarSeqRps.xmlns; schema = &s.ConsultarSeqRps; break;
    case tmConsultarLinkNFSe: ns = m.ConsultarLinkNFSe.xmlns; schema = &s.ConsultarLinkNFSe; break;
    case tmConsultarNFSePorChave: ns = m.ConsultarNFSePorChave.xmlns; schema = &s.ConsultarNFSePorChave; break;
    case tmTeste:
    case tmGerarLote:
    case tmTodos: ns = FDefaultNameSpaceURI; schema = &s.Teste; break;
  }
  auto& ssl = FAOwner->SSL();
  ssl.NameSpaceURI = ns;
  if (*schema == "***") {
    AdicionarErro(R, "X001", "Serviço não implementado pelo Provedor.");
    return;
  }
  auto& cfg = Configuracoes();
  std::string arquivo = cfg.Geral().MontarPathSchema ? ComBarra(GetSchemaPath()) + *schema
                                                     : ComBarra(cfg.Arquivos().PathSchemas) + *schema;
  std::string msg;
  if (!ssl.Validar(R.ArquivoEnvio, arquivo, msg) && msg.empty()) msg = "Schema inválido: " + arquivo;
  if (!msg.empty()) AdicionarErro(R, "X800", "Erro de Validação: " + msg);
}

std::string TFiscalNFSeProvider::AjustarTagRps(const std::string& rps) {
  size_t fim = rps.find('>');
  if (fim == std::string::npos) return rps;
  const std::string nome = (FConfigMsgDados.PrefixoTS.empty() ? "" : FConfigMsgDados.PrefixoTS + ":") + "Rps";
  const bool vazio = fim > 0 && rps[fim - 1] == '/';
  std::string resto = rps.substr(fim + 1);
  if (vazio) return "<" + nome + "/>" + resto;
  // The root's closing tag follows the new name, so the element stays well-formed.
  size_t fecha = resto.rfind("</");
  if (fecha != std::string::npos) {
    size_t gt = resto.find('>', fecha);
    if (gt != std::string::npos && pk::trimBlanks(std::string_view(resto).substr(gt + 1)).empty())
      resto = resto.substr(0, fecha) + "</" + nome + ">" + resto.substr(gt + 1);
  }
  return "<" + nome + ">" + resto;
}

std::string TFiscalNFSeProvider::AtributoIdLote(const std::string& lote) {
  if (FConfigGeral.Identificador.empty()) return {};
  return " " + FConfigGeral.Identificador + "=\"Lote_" + fiscal::XmlEscape(lote) + "\"";
}

std::string TFiscalNFSeProvider::AtributoIdCancelamento(const std::string& cnpj, const std::string& im,
                                                        const std::string& numNFSe) {
  if (FConfigGeral.Identificador.empty()) return {};
  return " " + FConfigGeral.Identificador + "=\"Canc_" + fiscal::XmlEscape(cnpj + im + numNFSe) + "\"";
}

void TFiscalNFSeProvider::AtribuirXsd(const std::string& nome) {
  for (std::string* s : FConfigSchemas.Nomes()) *s = nome;
  FConfigSchemas.Validar = true;
}

void TFiscalNFSeProvider::AtribuirNameSpace(const std::string& ns) {
  for (TDocElement* e : FConfigMsgDados.Elementos()) e->xmlns = ns;
  FDefaultNameSpaceURI = ns;
}

// ------------------------------------------------------------------------------ file routines

TNotaFiscal* TFiscalNFSeProvider::AnexarXmlNfse(TNotaFiscal* nota, const std::string& xml) {
  if (nota) {
    nota->SetXmlNfseTexto(xml);
    return nota;
  }
  auto& lista = FAOwner->NotasFiscais();
  lista.LoadFromString(xml, false);
  return lista.Count() > 0 ? &lista.Last() : nullptr;
}

void TFiscalNFSeProvider::GravarXmlRps(TNotaFiscal& nota) {
  auto& cfg = Configuracoes();
  if (!cfg.Arquivos().Salvar) return;
  if (nota.NomeArqRps.empty()) nota.NomeArqRps = nota.CalcularNomeArquivoCompleto("", "");
  const TFormatoArq f = FConfigGeral.FormatoArqRecibo;
  if (f == tfaXml) {
    FAOwner->GravarSemSegredos(nota.NomeArqRps, fiscal::EnsureUtf8Declaration(nota.XmlRps));
  } else {
    nota.NomeArqRps = NomePorFormato(nota.NomeArqRps, f);
    nota.XmlRps = fiscal::RemoveXmlDeclaration(nota.XmlRps);
    FAOwner->GravarSemSegredos(nota.NomeArqRps, nota.XmlRps);
  }
}

void TFiscalNFSeProvider::GravarXmlNfse(TNotaFiscal& nota) {
  auto& cfg = Configuracoes();
  const auto& emit = cfg.Geral().Emitente;
  nota.NomeArq = ComBarra(cfg.Arquivos().GetPathNFSe(0, emit.CNPJ, emit.DadosEmitente.InscricaoEstadual)) +
                 fiscal::SafeFileName(FAOwner->GetNumID(&nota.NFSe())) + "-nfse.xml";
  nota.Confirmada = true;
  if (!cfg.Arquivos().Salvar) return;
  const TFormatoArq f = FConfigGeral.FormatoArqNota;
  if (f == tfaXml) {
    FAOwner->GravarSemSegredos(nota.NomeArq, fiscal::EnsureUtf8Declaration(nota.XmlNfse()));
  } else {
    nota.NomeArq = NomePorFormato(nota.NomeArq, f);
    std::string texto = fiscal::RemoveXmlDeclaration(nota.XmlNfse());
    nota.SetXmlNfseTexto(texto);
    FAOwner->GravarSemSegredos(nota.NomeArq, texto);
  }
}

void TFiscalNFSeProvider::GravarPdfNfse(const std::string& nome, const std::string& bytes) {
  auto& cfg = Configuracoes();
  const auto& emit = cfg.Geral().Emitente;
  GravarBytes(ComBarra(cfg.Arquivos().GetPathNFSe(0, emit.CNPJ, emit.DadosEmitente.InscricaoEstadual)) +
                  fiscal::SafeFileName(nome) + "-nfse.pdf",
              bytes);
}

void TFiscalNFSeProvider::GravarXmlEvento(const std::string& nome, const std::string& bytes) {
  auto& cfg = Configuracoes();
  if (!cfg.Arquivos().Salvar) return;
  const auto& emit = cfg.Geral().Emitente;
  const TFormatoArq f = FConfigGeral.FormatoArqEvento;
  std::string arquivo = NomePorFormato(
      ComBarra(cfg.Arquivos().GetPathEvento(0, emit.CNPJ, emit.DadosEmitente.InscricaoEstadual)) +
          fiscal::SafeFileName(nome) + ".xml",
      f);
  GravarBytes(arquivo, MascararSegredos(f == tfaXml ? bytes : fiscal::RemoveXmlDeclaration(bytes), FAOwner->Segredos()));
}

// ------------------------------------------------------------------------------ code converters

namespace {

const TabelaCodigos<TSituacaoLoteRps> kSituacaoLote{{{sLoteNaoRecibo, "1"},
                                                     {sLoteNaoProcessado, "2"},
                                                     {sLoteProcessadoErro, "3"},
                                                     {sLoteProcessadoSucesso, "4"}}};
const TabelaCodigos<TnfseSimNao> kSimNao{{{snSim, "1"}, {snNao, "2"}, {snNao, ""}}};
const TabelaCodigos<TnfseRegimeEspecialTributacao> kRegime{{{retNenhum, ""},
                                                            {retMicroempresaMunicipal, "1"},
                                                            {retEstimativa, "2"},
                                                            {retSociedadeProfissionais, "3"},
                                                            {retCooperativa, "4"},
                                                            {retMicroempresarioIndividual, "5"},
                                                            {retMicroempresarioEmpresaPP, "6"},
                                                            {retLucroReal, "7"},
                                                            {retLucroPresumido, "8"},
                                                            {retSimplesNacional, "9"},
                                                            {retImune, "10"},
                                                            {retEmpresaIndividualRELI, "11"},
                                                            {retEmpresaPP, "12"},
                                                            {retMicroEmpresario, "13"},
                                                            {retOutros, "14"}}};
const TabelaCodigos<TnfseSituacaoTributaria> kSitTributaria{
    {{stRetencao, "1"}, {stNormal, "2"}, {stSubstituicao, "3"}, {stNenhum, ""}}};
const TabelaCodigos<TnfseResponsavelRetencao> kResponsavel{
    {{rtTomador, "1"}, {rtPrestador, ""}, {rtIntermediario, "2"}, {rtNenhum, ""}}};
const TabelaCodigos<TTipoPessoa> kTipoPessoa{{{tpPFNaoIdentificada, "1"},
                                              {tpPF, "2"},
                                              {tpPJdoMunicipio, "3"},
                                              {tpPJforaMunicipio, "4"},
                                              {tpPJforaPais, "5"}}};
const TabelaCodigos<TnfseExigibilidadeISS> kExigibilidade{{{exiExigivel, "1"},
                                                           {exiNaoIncidencia, "2"},
                                                           {exiIsencao, "3"},
                                                           {exiExportacao, "4"},
                                                           {exiImunidade, "5"},
                                                           {exiSuspensaDecisaoJudicial, "6"},
                                                           {exiSuspensaProcessoAdministrativo, "7"},
                                                           {exiISSFixo, "8"}}};
const TabelaCodigos<TTipoRPS> kTipoRps{{{trRPS, "1"}, {trNFConjugada, "2"}, {trCupom, "3"}, {trNone, "0"}}};
const TabelaCodigos<TSituacaoTrib> kSituacaoTrib{{{tsTributadaNoPrestador, "tp"},
                                                  {tsTibutadaNoTomador, "tt"},
                                                  {tsIsenta, "is"},
                                                  {tsImune, "im"},
                                                  {tsNaoTributada, "nt"}}};
const TabelaCodigos<TTributacao> kTributacao{{{ttIsentaISS, "C"},
                                              {ttNaoIncidencianoMunic, "E"},
                                              {ttImune, "F"},
                                              {ttExigibilidadeSusp, "K"},
                                              {ttNaoTributavel, "N"},
                                              {ttTributavel, "T"},
                                              {ttTributavelFixo, "G"},
                                              {ttTributavelSN, "H"},
                                              {ttMEI, "M"}}};
const TabelaCodigos<TTipoDeducao> kTipoDeducao{{{tdNenhum, "1"},
                                                {tdMateriais, "2"},
                                                {tdPercentual, "3"},
                                                {tdValor, "4"},
                                                {tdPercMateriais, "5"},
                                                {tdVeiculacao, "6"},
                                                {tdIntermediacao, "7"}}};
const TabelaCodigos<TTipoTributacaoRPS> kTipoTribRps{{{ttTribnoMun, "T"},
                                                      {ttTribforaMun, "F"},
                                                      {ttTribnoMunIsento, "A"},
                                                      {ttTribforaMunIsento, "B"},
                                                      {ttTribnoMunImune, "M"},
                                                      {ttTribforaMunImune, "N"},
                                                      {ttTribnoMunSuspensa, "X"},
                                                      {ttTribforaMunSuspensa, "V"},
                                                      {ttExpServicos, "P"}}};
const TabelaCodigos<TnfseCondicaoPagamento> kCondicaoPag{{{cpAVista, "1"},
                                                          {cpNaApresentacao, "2"},
                                                          {cpAPrazo, "3"},
                                                          {cpCartaoDebito, "4"},
                                                          {cpCartaoCredito, "5"}}};

struct DescricaoNatureza {
  TnfseNaturezaOperacao v;
  const char* texto;
};
const DescricaoNatureza kNatureza[] = {
    {no1, "1 - Tributação no município"},
    {no2, "2 - Tributação fora do município"},
    {no3, "3 - Isenção"},
    {no4, "4 - Imune"},
    {no5, "5 - Exigibilidade susp. por decisão judicial"},
    {no6, "6 - Exigibilidade susp. por proced. adm."},
    {no51, "5.1 - Tributacao No Municipio com retenção de ISS"},
    {no52, "9 - Tributacao No Municipio Sem Retenção de ISS"},
    {no58, "5.8 - Não tributável"},
    {no59, "7 - Simples Nacional (Dentro Estado)"},
    {no61, "6.1 - Tributacao No Municipio Com Retenção de ISS"},
    {no62, "6.2 - Tributacao No Municipio Sem Retenção de ISS"},
    {no63, "6.3 - Tributação fora do municipio com retenção de ISS"},
    {no64, "6.4 - Tributacao fora do municipio sem retenção de ISS"},
    {no68, "6.8 - Não tributável"},
    {no69, "8 - Simples Nacional (Fora Estado)"},
    {no78, "7.8 - Não tributável"},
    {no79, "7.9 - Imposto recolhido pelo regime único de arrecadação"},
    {no101, "101 - ISS devido no município"},
    {no103, "103 - ISENTO"},
    {no106, "106 - ISS FIXO"},
    {no107, "107 - ISS devido para o Municipio (Simples Nacional)"},
    {no108, "108 - ISS devido para outro Muinicipio (Simples Nacional)"},
    {no110, "110 - ISS retido pelo tomador devido para outros municipios (Simples Nacional)"},
    {no111, "111 - ISS RECOLHIDO NO PROJETO"},
    {no112, "112 - ISS NÃO TRIBUTÁVEL"},
    {no113, "113 - Nota Eletronica Avulsa"},
    {no114, "104 - ISS devido para origem prestado outro Município"},
    {no115, "115 - ISS devido para municipio, prestado em outro municipio"},
    {no121, "121 - ISS Fixo (Sociedade de Profissionais)"},
    {no201, "201 - ISS retido pelo tomador ou intermediário do serviço"},
    {no301, "301 - Operação imune, isenta ou não tributada"},
    {no501, "501 - ISS devido no município (Simples Nacional)"},
    {no511, "511 - Prestação de serviço no município - iss mensal sem retenção na fonte"},
    {no512, "512 - Prestação de serviço no município - iss mensal com retenção na fonte"},
    {no515, "515 - Prestação de serviço iss distribuido por rateio com retenção na fonte"},
    {no521, "521 - Construção civil - no município - iss mensal sem retenção na fonte"},
    {no522, "522 - Construção civil - no município - iss mensal com retenção na fonte"},
    {no539, "539 - Prestacao de serviço - recolhimento antecipado"},
    {no541, "541 - MEI (Simples Nacional)"},
    {no549, "549 - Prestacao de serviço - isento ou imune - nao tributavel"},
    {no601, "601 - ISS retido pelo tomador ou intermediário do serviço (Simples Nacional)"},
    {no611, "611 - Prestação de serviço em outro município - iss mensal sem retenção na fonte"},
    {no612, "612 - Prestação de serviço em outro município - iss mensal com retenção na fonte"},
    {no613, "613 - Prestação de serviço em outro município - iss mensal devido no local da prestaçâo"},
    {no615,
     "615 - Prestação de serviço em outro município - devido em outro município - semretenção na fonte"},
    {no621, "621 - Construção civil - outro município - iss mensal sem retenção na fonte"},
    {no622, "622 - Construção civil - em outro município - iss mensal com retenção na fonte"},
    {no701, "701 - Operação imune, isenta ou não tributada (Simples Nacional)"},
    {no711, "711 - Prestação de serviço para o exterior - iss mensal sem retenção na fonte"},
    {no712, "712 - Prestação de serviço para o exterior - iss mensal com retenção na fonte"},
    {no901, "901 - ISS retido ou sujeito à substituição tributária devido no município"},
    {no902, "902 - ISS retido ou sujeito à substituição tributária devido para outro município"},
    {no911, "911 - Prestação de serviço não enquadrada nas situações anteriores - sem retenção"},
    {no912, "912 - Prestação de serviço não enquadrada nas situações anteriores - com retenção"},
    {no921, "921 - ISS a ser recolhido pelo prestador do serviço"},
    {no931, "931 - Serviço imune, isento ou não tributado"},
    {no951,
     "951 - ISS retido ou sujeito à substituição tributária no município (prestador optante pelo Simples Nacional)"},
    {no952,
     "952 - ISS retido ou sujeito à substituição tributária, devido para outro município (prestador optante pelo "
     "Simples"},
    {no971, "971 - ISS a ser recolhido pelo prestador do serviço (prestador optante pelo Simples Nacional)"},
    {no981, "981 - Serviço imune, isento ou não tributado (prestador optante pelo Simples Nacional)"},
    {no991, "991 - Nota Fiscal de Serviços Avulsa (ISS pago antecipadamente pelo prestador)"},
};

}  // namespace

std::string TFiscalNFSeProvider::SituacaoLoteRpsToStr(TSituacaoLoteRps t) { return kSituacaoLote.ToStr(t); }
TSituacaoLoteRps TFiscalNFSeProvider::StrToSituacaoLoteRps(bool& ok, const std::string& s) {
  return kSituacaoLote.StrTo(ok, s);
}
std::string TFiscalNFSeProvider::SituacaoLoteRpsToDescr(TSituacaoLoteRps t) {
  switch (t) {
    case sLoteNaoRecibo: return "Lote Não Recebido";
    case sLoteNaoProcessado: return "Lote Não Processado";
    case sLoteProcessadoErro: return "Lote Processado com Erro";
    case sLoteProcessadoSucesso: return "Lote Processado com Sucesso";
    default: return {};
  }
}
std::string TFiscalNFSeProvider::SimNaoToStr(TnfseSimNao t) { return t == snSim ? "1" : "2"; }
TnfseSimNao TFiscalNFSeProvider::StrToSimNao(bool& ok, const std::string& s) { return kSimNao.StrTo(ok, s); }
std::string TFiscalNFSeProvider::SimNaoDescricao(TnfseSimNao t) { return t == snSim ? "Sim" : "Não"; }
std::string TFiscalNFSeProvider::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) {
  return kRegime.ToStr(t);
}
TnfseRegimeEspecialTributacao TFiscalNFSeProvider::StrToRegimeEspecialTributacao(bool& ok, const std::string& s) {
  return kRegime.StrTo(ok, s);
}
std::string TFiscalNFSeProvider::RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) {
  static const char* const textos[] = {
      "1 - Microempresa municipal", "2 - Estimativa", "3 - Sociedade de profissionais", "4 - Cooperativa",
      "5 - Microempresário Individual (MEI)", "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)",
      "7 - Lucro Real", "8 - Lucro Presumido", "9 - Simples Nacional", "10 - Imune",
      "11 - Empresa Individual de Resp. Limitada (EIRELI)", "12 - Empresa de Pequeno Porte (EPP)",
      "13 - Microempresário", "14 - Outros/Sem Vinculo"};
  if (t >= retMicroempresaMunicipal && t <= retOutros) return textos[t - retMicroempresaMunicipal];
  return {};
}
std::string TFiscalNFSeProvider::SituacaoTributariaToStr(TnfseSituacaoTributaria t) { return kSitTributaria.ToStr(t); }
TnfseSituacaoTributaria TFiscalNFSeProvider::StrToSituacaoTributaria(bool& ok, const std::string& s) {
  return kSitTributaria.StrTo(ok, s);
}
std::string TFiscalNFSeProvider::SituacaoTributariaDescricao(TnfseSituacaoTributaria t) {
  switch (t) {
    case stRetencao: return "1 - Sim";
    case stNormal: return "2 - Nao";
    case stSubstituicao: return "3 - Substituicao";
    default: return {};
  }
}
std::string TFiscalNFSeProvider::ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) { return kResponsavel.ToStr(t); }
TnfseResponsavelRetencao TFiscalNFSeProvider::StrToResponsavelRetencao(bool& ok, const std::string& s) {
  return kResponsavel.StrTo(ok, s);
}
std::string TFiscalNFSeProvider::ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t) {
  switch (t) {
    case rtTomador: return "1 - Tomador";
    case rtPrestador: return "3 - Prestador";
    case rtIntermediario: return "2 - Intermediário";
    default: return {};
  }
}
std::string TFiscalNFSeProvider::NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) {
  for (const auto& d : kNatureza)
    if (d.v == t) return d.texto;
  return {};
}
std::string TFiscalNFSeProvider::TipoPessoaToStr(TTipoPessoa t) { return kTipoPessoa.ToStr(t); }
TTipoPessoa TFiscalNFSeProvider::StrToTipoPessoa(bool& ok, const std::string& s) { return kTipoPessoa.StrTo(ok, s); }
std::string TFiscalNFSeProvider::ExigibilidadeISSToStr(TnfseExigibilidadeISS t) { return kExigibilidade.ToStr(t); }
TnfseExigibilidadeISS TFiscalNFSeProvider::StrToExigibilidadeISS(bool& ok, const std::string& s) {
  return kExigibilidade.StrTo(ok, s);
}
std::string TFiscalNFSeProvider::ExigibilidadeISSDescricao(TnfseExigibilidadeISS t) {
  static const char* const textos[] = {"1 - Exigível", "2 - Não Incidência", "3 - Isenção", "4 - Exportação",
                                       "5 - Imunidade", "6 - Suspensa Decisao Judicial",
                                       "7 - Suspensa Processo Administrativo", "8 - ISS Fixo"};
  if (t >= exiExigivel && t <= exiISSFixo) return textos[t];
  return {};
}
std::string TFiscalNFSeProvider::TipoRPSToStr(TTipoRPS t) { return kTipoRps.ToStr(t); }
TTipoRPS TFiscalNFSeProvider::StrToTipoRPS(bool& ok, const std::string& s) { return kTipoRps.StrTo(ok, s); }
std::string TFiscalNFSeProvider::SituacaoTribToStr(TSituacaoTrib t) { return kSituacaoTrib.ToStr(t); }
TSituacaoTrib TFiscalNFSeProvider::StrToSituacaoTrib(bool& ok, const std::string& s) {
  return kSituacaoTrib.StrTo(ok, s);
}
std::string TFiscalNFSeProvider::TributacaoToStr(TTributacao t) { return kTributacao.ToStr(t); }
TTributacao TFiscalNFSeProvider::StrToTributacao(bool& ok, const std::string& s) { return kTributacao.StrTo(ok, s); }
std::string TFiscalNFSeProvider::TributacaoDescricao(TTributacao t) {
  static const char* const textos[] = {"C - Isenta de ISS", "E - Não Incidência no Município", "F - Imune",
                                       "K - Exigibilidade Susp.Dec.J/Proc.A", "N - Não Tributável", "T - Tributável",
                                       "G - Tributável Fixo", "H - Tributável S.N.",
                                       "M - Micro Empreendedor Individual(MEI)"};
  if (t >= ttIsentaISS && t <= ttMEI) return textos[t];
  return {};
}
std::string TFiscalNFSeProvider::TipoDeducaoToStr(TTipoDeducao t) { return kTipoDeducao.ToStr(t); }
TTipoDeducao TFiscalNFSeProvider::StrToTipoDeducao(bool& ok, const std::string& s) { return kTipoDeducao.StrTo(ok, s); }
std::string TFiscalNFSeProvider::TipoTributacaoRPSToStr(TTipoTributacaoRPS t) { return kTipoTribRps.ToStr(t); }
TTipoTributacaoRPS TFiscalNFSeProvider::StrToTipoTributacaoRPS(bool& ok, const std::string& s) {
  return kTipoTribRps.StrTo(ok, s);
}
std::string TFiscalNFSeProvider::CondicaoPagToStr(TnfseCondicaoPagamento t) { return kCondicaoPag.ToStr(t); }
TnfseCondicaoPagamento TFiscalNFSeProvider::StrToCondicaoPag(bool& ok, const std::string& s) {
  return kCondicaoPag.StrTo(ok, s);
}

// ------------------------------------------------------------------------------ text routines

std::string ConverterParaUTF8Texto(const std::string& texto) {
  std::string ini = pk::lowerAscii(std::string_view(texto).substr(0, 50));
  size_t e = ini.find("encoding");
  if (e != std::string::npos && ini.find("utf-8", e) != std::string::npos) return texto;
  // Our texts are UTF-8 already; only the declaration changes (one declaration, never two).
  return kUtf8Decl + fiscal::RemoveXmlDeclaration(texto);
}

std::string TrocarQuebraLinhaTexto(const std::string& texto, const std::string& substituto) {
  if (pk::trimBlanks(texto).empty()) return texto;
  std::string r = texto;
  fiscal::ReplaceAll(r, "\r\n", "\n");
  fiscal::ReplaceAll(r, "\r", "\n");
  if (substituto != "\n") fiscal::ReplaceAll(r, "\n", substituto);
  return r;
}

}  // namespace nfse
