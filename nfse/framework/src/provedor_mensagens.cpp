// Message routines of the provider base: endpoints, header, validation, Id attributes, namespaces,
// the batch building every layout shares, and the text routines.
#include "nfse/provedor.h"
#include "nfse/webservice.h"

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/escritor_leitor.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/respostas.h"
#include "pk/ini.h"
#include "provedor_interno.h"
#include "nfse/conversao.h"

namespace nfse {

using fiscal::EFiscalDFeException;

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
  return interno::ComBarra(interno::ComBarra(cfg.Arquivos().PathSchemas) + pk::trimBlanks(cfg.Geral().xProvedor)) +
         interno::ComBarra(pk::trimBlanks(VersaoNFSeToTexto(cfg.Geral().Versao)));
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
  std::string arquivo = cfg.Geral().MontarPathSchema ? interno::ComBarra(GetSchemaPath()) + *schema
                                                     : interno::ComBarra(cfg.Arquivos().PathSchemas) + *schema;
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

// ------------------------------------------------------------------------------ batch building

namespace {

std::string DeclaracaoNs(const std::string& uri, const std::string& prefixo) {
  return " xmlns" + (prefixo.empty() ? std::string() : ":" + prefixo) + "=\"" + fiscal::XmlEscape(uri) + "\"";
}

}  // namespace

bool TFiscalNFSeProvider::ChecarQuantidadeRps(TNFSeEmiteResponse& R, bool minimoEmUnitario) {
  const int n = FAOwner->NotasFiscais().Count();
  const int antes = R.Erros.Count();
  if (n <= 0) AdicionarErro(R, Cod002, Desc002);
  if (n > R.MaxRps) AdicionarErro(R, Cod003, Desc003(R.MaxRps, n));
  if (n < R.MinRps && (minimoEmUnitario || R.ModoEnvio != meUnitario)) AdicionarErro(R, Cod005, Desc005(R.MinRps, n));
  return R.Erros.Count() == antes;
}

void TFiscalNFSeProvider::MontarNameSpaces(const TDocElement& E, const std::string& nsReferencia, std::string& NS,
                                           std::string& Pf, std::string& PfTS) const {
  const auto& m = FConfigMsgDados;
  NS.clear();
  Pf.clear();
  PfTS.clear();
  if (!E.xmlns.empty()) {
    if (!m.Prefixo.empty()) {
      NS = DeclaracaoNs(E.xmlns, m.Prefixo);
      Pf = m.Prefixo + ":";
    } else {
      NS = DeclaracaoNs(E.xmlns, "");
    }
  }
  if (!m.XmlRps.xmlns.empty()) {
    if (m.XmlRps.xmlns != nsReferencia && (!m.Prefixo.empty() || !m.PrefixoTS.empty())) {
      if (!m.PrefixoTS.empty()) {
        NS += DeclaracaoNs(m.XmlRps.xmlns, m.PrefixoTS);
        PfTS = m.PrefixoTS + ":";
      } else {
        NS += DeclaracaoNs(m.XmlRps.xmlns, "");
      }
    } else if (!m.PrefixoTS.empty()) {
      PfTS = m.PrefixoTS + ":";
    }
  }
}

bool TFiscalNFSeProvider::PrepararRps(TNotaFiscal& nota, bool assinar, const std::string& PfTS,
                                      TNFSeWebserviceResponse& R, std::string& texto) {
  nota.GerarXML();
  nota.XmlRps = ConverterParaUTF8(nota.XmlRps);
  nota.XmlRps = TrocarQuebraLinha(nota.XmlRps, "");
  // (Its values were checked before the operation began: ValoresDasNotasAceitos.)
  if (assinar) {
    const std::string idAttr = FConfigAssinar.IncluirURI ? FConfigGeral.Identificador : "ID";
    try {
      nota.XmlRps = Assinar(nota.XmlRps, PfTS + FConfigMsgDados.XmlRps.DocElemento, FConfigMsgDados.XmlRps.InfElemento,
                            idAttr);
    } catch (const std::exception& E) {
      // A signing failure is a coded error like any other: nothing is sent.
      AdicionarErro(R, Cod801, std::string(Desc801) + E.what());
      return false;
    }
  }
  GravarXmlRps(nota);
  texto = AjustarTagRps(fiscal::RemoveXmlDeclaration(nota.XmlRps));
  return true;
}

const TDocElement& TFiscalNFSeProvider::ElementoEmissao(TmodoEnvio modo) const {
  const auto& m = FConfigMsgDados;
  return modo == meLoteSincrono ? m.LoteRpsSincrono : modo == meUnitario ? m.GerarNFSe : m.LoteRps;
}

bool TFiscalNFSeProvider::AssinarRpsEmissao(TmodoEnvio modo) const {
  return (FConfigAssinar.Rps && (modo == meLoteAssincrono || modo == meLoteSincrono || modo == meTeste)) ||
         (FConfigAssinar.RpsGerarNFSe && modo == meUnitario);
}

bool TFiscalNFSeProvider::MontarLote(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) {
  const auto& m = FConfigMsgDados;
  const TDocElement& E = ElementoEmissao(R.ModoEnvio);
  std::string NS, Pf, PfTS;
  // Every mode compares the RPS namespace with the batch's.
  MontarNameSpaces(E, m.LoteRps.xmlns, NS, Pf, PfTS);
  const bool assinar = AssinarRpsEmissao(R.ModoEnvio);
  std::string lista;
  for (auto& nota : FAOwner->NotasFiscais()) {
    std::string texto;
    if (!PrepararRps(nota, assinar, PfTS, R, texto)) return false;
    lista += texto;
  }
  params.Clear();
  params.Xml = TrocarQuebraLinha(lista, "");
  params.TagEnvio = E.DocElemento;
  params.Prefixo = Pf;
  params.Prefixo2 = PfTS;
  params.NameSpace = NS;
  params.NameSpace2 = m.GerarNSLoteRps ? NS : "";
  params.IdAttr = AtributoIdLote(R.NumeroLote);
  if (!FConfigWebServices.AtribVerLote.empty())
    params.Versao = " " + FConfigWebServices.AtribVerLote + "=\"" + fiscal::XmlEscape(FConfigWebServices.VersaoDados) + "\"";
  return true;
}

// ------------------------------------------------------------------------------ text routines

std::string ConverterParaUTF8Texto(const std::string& texto) {
  std::string ini = pk::lowerAscii(std::string_view(texto).substr(0, 50));
  size_t e = ini.find("encoding");
  if (e != std::string::npos && ini.find("utf-8", e) != std::string::npos) return texto;
  // Our texts are UTF-8 already; only the declaration changes (one declaration, never two).
  return interno::kDeclaracaoUtf8 + fiscal::RemoveXmlDeclaration(texto);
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
