// The provider base: construction, defaults, the component's responses and the document operations.
#include "nfse/provedor.h"

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/escritor_leitor.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/respostas.h"
#include "pk/ini.h"
#include "provedor_interno.h"

namespace nfse {

using fiscal::EFiscalDFeException;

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

void TFiscalNFSeProvider::MensagemDoCancelamento(TNFSeCancelaNFSeResponse& R,
                                                 const std::function<bool(const TNFSeEventoCollectionItem&)>& doSucesso) {
  TNFSeEventoCollection outros;
  std::string& msg = R.RetCancelamento->MsgCanc;
  for (const auto& a : R.Alertas) {
    if (doSucesso(a)) {
      if (!msg.empty()) msg += ' ';
      msg += a.Descricao;
    } else {
      outros.Add(a.Codigo, a.Descricao, a.Correcao).NumeroRps = a.NumeroRps;
    }
  }
  R.Alertas.Clear();
  for (const auto& a : outros) R.Alertas.Add(a.Codigo, a.Descricao, a.Correcao).NumeroRps = a.NumeroRps;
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

bool TFiscalNFSeProvider::GerarXml(TNFSe& aNFSe, std::string& aXml, std::string& aAlerts) {
  auto Wr = InstanciarEscritor(aNFSe);
  Wr->Configurar();  // the layout's settings first, then what the configuration says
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
  Rd->Configurar();
  Rd->Arquivo = aXML;
  Rd->Ambiente = AmbienteCodigo() == 1 ? fiscal::taProducao : fiscal::taHomologacao;
  Rd->Provedor = Configuracoes().Geral().Provedor;
  Rd->IniParams = &Configuracoes().Geral().PIniParams;
  bool ok = Rd->LerXml();
  ATipo = Rd->tpXML;
  aXmlTratado = Rd->Arquivo;
  return ok;
}

}  // namespace nfse
