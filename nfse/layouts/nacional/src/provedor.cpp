#include "nfse/nacional/provedor.h"

#include "fiscal/codec.h"
#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/gerenciador_provedor.h"
#include "nfse/nacional/gravar_xml.h"
#include "nfse/nacional/ler_xml.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"
#include "pk/codepage.h"
#include "leitura.h"

NFSE_REGISTRAR_PROVEDOR(PadraoNacional, nfse::TFiscalNFSeProviderPadraoNacional)

namespace nfse {

using fiscal::TFiscalJSONObject;
using fiscal::TFiscalXmlNode;

// ------------------------------------------------------------------------------ payload routines

std::string CompactarBase64(const std::string& texto) { return fiscal::EncodeBase64(fiscal::GZipCompress(texto)); }

std::string DescompactarBase64(const std::string& base64) {
  if (pk::trimBlanks(base64).empty()) return {};
  return fiscal::UnZip(fiscal::DecodeBase64(base64));
}

std::string CorpoJsonBase64(const std::string& membro, const std::string& base64) {
  fiscal::json corpo = fiscal::json::object();
  corpo[membro] = base64;
  return corpo.dump();
}

// ------------------------------------------------------------------------------ the client

std::string TFiscalNFSeWebservicePadraoNacional::Pedir(const std::string& AMSG) {
  FPMsgOrig = AMSG;
  return Requisitar("", AMSG);
}

std::string TFiscalNFSeWebservicePadraoNacional::GerarNFSe(const std::string&, const std::string& m) { return Pedir(m); }
std::string TFiscalNFSeWebservicePadraoNacional::ConsultarNFSePorRps(const std::string&, const std::string& m) {
  return Pedir(m);
}
std::string TFiscalNFSeWebservicePadraoNacional::ConsultarNFSePorChave(const std::string&, const std::string& m) {
  return Pedir(m);
}
std::string TFiscalNFSeWebservicePadraoNacional::EnviarEvento(const std::string&, const std::string& m) {
  return Pedir(m);
}
std::string TFiscalNFSeWebservicePadraoNacional::ConsultarEvento(const std::string&, const std::string& m) {
  return Pedir(m);
}
std::string TFiscalNFSeWebservicePadraoNacional::ConsultarDFe(const std::string&, const std::string& m) {
  return Pedir(m);
}
std::string TFiscalNFSeWebservicePadraoNacional::ConsultarParam(const std::string&, const std::string& m) {
  return Pedir(m);
}

std::string TFiscalNFSeWebservicePadraoNacional::TratarXmlRetornado(const std::string& aXML) {
  std::string texto = TFiscalNFSeWebserviceRest::TratarXmlRetornado(aXML);
  // The print-out keeps its bytes; any other reply is UTF-8 text (a stray single-byte reply is
  // converted, so what is read and saved is always valid text).
  if (texto.find("%PDF-") != std::string::npos) return texto;
  if (!pk::codepage::isValidUtf8(texto)) texto = pk::codepage::cp1252ToUtf8(texto);
  return texto;
}

// ------------------------------------------------------------------------------ defaults

void TFiscalNFSeProviderPadraoNacional::AjustarPadroes() {
  TFiscalNFSeProviderProprio::AjustarPadroes();

  auto& g = FConfigGeral;
  g.ModoEnvio = meUnitario;
  g.ConsultaLote = false;
  g.FormatoArqEnvio = g.FormatoArqRetorno = g.FormatoArqEnvioSoap = g.FormatoArqRetornoSoap = tfaJson;
  auto& s = g.ServicosDisponibilizados;
  s.EnviarUnitario = s.ConsultarNfseChave = s.ConsultarRps = s.EnviarEvento = s.ConsultarEvento = s.ConsultarDFe =
      s.ConsultarParam = true;

  FConfigWebServices.VersaoDados = "1.00";
  FConfigWebServices.VersaoAtrib = "1.00";
  FConfigWebServices.AtribVerLote = "versao";

  AtribuirNameSpace(kNameSpacePadraoNacional);

  auto& m = FConfigMsgDados;
  m.UsarNumLoteConsLote = false;
  m.DadosCabecalho = MontarCabecalho("");
  m.XmlRps.InfElemento = "infDPS";
  m.XmlRps.DocElemento = "DPS";
  m.EnviarEvento.InfElemento = "infPedReg";
  m.EnviarEvento.DocElemento = "pedRegEvento";

  FConfigAssinar.RpsGerarNFSe = true;
  FConfigAssinar.EnviarEvento = true;

  AtribuirXsd("***");
  FConfigSchemas.GerarNFSe = "DPS_v1.00.xsd";
  FConfigSchemas.ConsultarNFSe = "DPS_v1.00.xsd";
  FConfigSchemas.ConsultarNFSeRps = "DPS_v1.00.xsd";
  FConfigSchemas.EnviarEvento = "pedRegEvento_v1.00.xsd";
  FConfigSchemas.ConsultarEvento = "DPS_v1.00.xsd";
}

std::unique_ptr<TNFSeWClass> TFiscalNFSeProviderPadraoNacional::InstanciarEscritor(TNFSe& nfse) {
  return std::make_unique<TNFSeW_PadraoNacional>(*this, nfse);
}

std::unique_ptr<TNFSeRClass> TFiscalNFSeProviderPadraoNacional::InstanciarLeitor(TNFSe& nfse) {
  return std::make_unique<TNFSeR_PadraoNacional>(*this, nfse);
}

std::unique_ptr<TFiscalNFSeWebservice> TFiscalNFSeProviderPadraoNacional::InstanciarWebservice(TMetodo metodo) {
  auto W = CriarWebservice<TFiscalNFSeWebservicePadraoNacional>(metodo, "application/json", "GET");
  if (FpEndereco) W->URL = ChecarUrlServico(*FpEndereco);
  AplicarRota(*W, FpRota, FpValores);
  return W;
}

void TFiscalNFSeProviderPadraoNacional::Rotear(TNFSeWebserviceResponse& R, const char* metodoHttp,
                                               std::string caminho, TValoresRota valores,
                                               std::optional<TMetodo> endereco) {
  FpRota = TRota{metodoHttp, std::move(caminho), "", ""};
  FpValores = std::move(valores);
  FpEndereco = endereco;
  if (FpRota.MetodoHttp == "GET") R.ArquivoEnvio = PreencherCaminho(FpRota.Caminho, FpValores);
}

bool TFiscalNFSeProviderPadraoNacional::NoAmbienteDeDados() const {
  try {
    return ChecarUrlServico(tmConsultarParam) != ChecarUrlServico(tmRecepcionar);
  } catch (const std::exception&) {
    return false;  // no address at all: the request fails with the missing-URL error
  }
}

std::string TFiscalNFSeProviderPadraoNacional::DataHoraComFuso(fiscal::TDateTime dt, const std::string& uf) const {
  return fiscal::DataHoraComFuso(dt, uf, FiscalNFSe().Configuracoes().WebServices().TimeZoneConf);
}

std::string TFiscalNFSeProviderPadraoNacional::AssinarSha256(const std::string& xml, const std::string& docElement,
                                                             const std::string& infElement,
                                                             const std::string& idAttr) {
  auto& ssl = FiscalNFSe().SSL();
  const auto antes = ssl.DigestAssinatura;
  ssl.DigestAssinatura = fiscal::dgstAssinaturaSHA256;
  try {
    std::string assinado = Assinar(xml, docElement, infElement, idAttr);
    ssl.DigestAssinatura = antes;
    return assinado;
  } catch (...) {
    ssl.DigestAssinatura = antes;
    throw;
  }
}

// ------------------------------------------------------------------------------ framing

void TFiscalNFSeProviderPadraoNacional::ValidarMensagem(TNFSeWebserviceResponse& R, TMetodo metodo) {
  if (metodo != tmGerar && metodo != tmEnviarEvento) return;
  TFiscalNFSeProviderProprio::ValidarMensagem(R, metodo);
  // The body is built even after a schema error; the template then sends nothing.
  R.ArquivoEnvio = TrocarQuebraLinha(R.ArquivoEnvio, "");
  const std::string base64 = CompactarBase64(R.ArquivoEnvio);
  if (metodo == tmGerar) {
    Rotear(R, "POST", "/nfse", {});
    R.ArquivoEnvio = CorpoJsonBase64("dpsXmlGZipB64", base64);
  } else {
    Rotear(R, "POST", "/nfse/{chave}/eventos", {{"chave", FpChave}});
    R.ArquivoEnvio = CorpoJsonBase64("pedidoRegistroEventoXmlGZipB64", base64);
  }
}

// ------------------------------------------------------------------------------ JSON replies

void TFiscalNFSeProviderPadraoNacional::LerMensagensJson(const TFiscalJSONObject& json, TNFSeWebserviceResponse& R,
                                                         const std::string& chaveErros) {
  auto lerLista = [&](const std::string& chave, bool erro) {
    const auto& raiz = json.raw();
    auto it = raiz.find(chave);
    if (it == raiz.end()) return;
    auto lerItem = [&](const fiscal::json& item) {
      if (!item.is_object()) return;
      const TFiscalJSONObject m(item);
      if (!m.AsString("Codigo").empty())
        AdicionarEvento(R, erro, m.AsString("Codigo"), m.AsString("Descricao"), m.AsString("Complemento"));
      else if (!m.AsString("codigo").empty())
        AdicionarEvento(R, erro, m.AsString("codigo"), m.AsString("descricao"), m.AsString("complemento"));
    };
    if (it->is_array()) {
      for (const auto& item : *it) lerItem(item);
    } else {
      lerItem(*it);
    }
  };
  lerLista(chaveErros, true);
  if (chaveErros != "erros") lerLista("erros", true);
  lerLista("erro", true);
  lerLista("Alertas", false);
  lerLista("alertas", false);
}

bool TFiscalNFSeProviderPadraoNacional::SemRetorno(TNFSeWebserviceResponse& R) {
  if (!R.ArquivoRetorno.empty()) return false;
  R.Sucesso = false;
  AdicionarErro(R, Cod201, Desc201);
  return true;
}

bool TFiscalNFSeProviderPadraoNacional::ErroHttp(TNFSeWebserviceResponse& R) {
  if (R.CodigoHttp < 400 || R.Erros.Count() > 0) return false;
  std::string mensagem;
  const fiscal::json corpo = fiscal::json::parse(R.ArquivoRetorno, nullptr, false);
  if (corpo.is_object()) {
    for (const char* chave : {"mensagem", "message", "detail", "title"}) {
      auto it = corpo.find(chave);
      if (it != corpo.end() && it->is_string() && !pk::trimBlanks(it->get<std::string>()).empty()) {
        mensagem = pk::trimBlanks(it->get<std::string>());
        break;
      }
    }
  } else if (corpo.is_discarded()) {
    mensagem = pk::trimBlanks(R.ArquivoRetorno.substr(0, 500));
  }
  if (mensagem.empty()) mensagem = "O serviço respondeu com o erro HTTP " + std::to_string(R.CodigoHttp) + ".";
  R.Sucesso = false;
  AdicionarErro(R, std::to_string(R.CodigoHttp), mensagem);
  return true;
}

bool TFiscalNFSeProviderPadraoNacional::IniciarLeituraJson(TNFSeWebserviceResponse& R, TFiscalJSONObject& json,
                                                           bool chavesMaiusculas) {
  if (SemRetorno(R)) return false;
  // An error status whose body is no JSON (a gateway's text) is that error, not an unreadable reply.
  if (R.CodigoHttp >= 400 && fiscal::json::parse(R.ArquivoRetorno, nullptr, false).is_discarded())
    return !ErroHttp(R);
  json = TFiscalJSONObject::Parse(R.ArquivoRetorno);
  LerMensagensJson(json, R, "Erros");
  ErroHttp(R);
  R.Sucesso = R.Erros.Count() == 0;
  R.Data = json.AsISODateTime(chavesMaiusculas ? "DataHoraProcessamento" : "dataHoraProcessamento");
  return true;
}

namespace {

using nacional::Conteudo;
using nacional::LerComFalhas;

TFiscalXmlNode Exigir(const TFiscalXmlNode& pai, const char* nome) {
  TFiscalXmlNode no = pai ? pai.FindAnyNs(nome) : TFiscalXmlNode();
  if (!no) throw fiscal::EFiscalDFeException(std::string("Elemento ") + nome + " não encontrado na NFS-e retornada.");
  return no;
}

}  // namespace

bool TFiscalNFSeProviderPadraoNacional::LerNFSeRetornada(TNFSeWebserviceResponse& R, const TFiscalJSONObject& json,
                                                         bool lerNumero) {
  const std::string xml = DescompactarBase64(json.AsString("nfseXmlGZipB64"));
  if (xml.empty()) {
    R.Sucesso = false;
    AdicionarErro(R, Cod203, Desc203);
    return false;
  }
  fiscal::TFiscalXmlDocument doc;
  doc.LoadFromXml(xml);
  const TFiscalXmlNode raiz = doc.Root();
  const TFiscalXmlNode inf = Exigir(raiz, "infNFSe");
  const TFiscalXmlNode infDPS = Exigir(Exigir(inf, "DPS"), "infDPS");
  if (lerNumero) {
    R.NumeroNota = Conteudo(inf, "nNFSe");
    R.Data = fiscal::TFiscalXmlReader::ObterConteudo(inf.FindAnyNs("dhProc"), fiscal::tcDatHor).AsDateTime();
  }
  TNotaFiscal* nota = FiscalNFSe().NotasFiscais().FindByRps(Conteudo(infDPS, "nDPS"));
  // A fiscal document is kept byte for byte as the service sent it (never re-serialised).
  nota = AnexarXmlNfse(nota, xml);
  if (nota) GravarXmlNfse(*nota);
  return true;
}

// ------------------------------------------------------------------------------ emission

void TFiscalNFSeProviderPadraoNacional::MontarEmissao(TNFSeEmiteResponse& R) {
  auto& notas = FiscalNFSe().NotasFiscais();
  const int n = notas.Count();
  if (n <= 0) AdicionarErro(R, Cod002, Desc002);
  if (R.MaxRps < n) AdicionarErro(R, Cod003, Desc003(R.MaxRps, n, true));
  if (R.Erros.Count() > 0) return;

  const std::string idAttr = FConfigAssinar.IncluirURI ? FConfigGeral.Identificador : "ID";
  const std::string pfx = FConfigMsgDados.PrefixoTS.empty() ? "" : FConfigMsgDados.PrefixoTS + ":";
  const bool assinar = AssinarRpsEmissao(R.ModoEnvio);
  std::string mensagem;
  for (int i = 0; i < n; ++i) {
    TNotaFiscal& nota = notas[i];
    nota.GerarXML();
    nota.XmlRps = TrocarQuebraLinha(ConverterParaUTF8(nota.XmlRps), "");
    if (assinar) {
      try {
        nota.XmlRps = AssinarSha256(nota.XmlRps, pfx + FConfigMsgDados.XmlRps.DocElemento,
                                    FConfigMsgDados.XmlRps.InfElemento, idAttr);
      } catch (const std::exception& E) {
        AdicionarErro(R, Cod801, std::string(Desc801) + E.what());
        return;
      }
    }
    GravarXmlRps(nota);
    mensagem += nota.XmlRps;
  }
  R.ArquivoEnvio = mensagem;
}

void TFiscalNFSeProviderPadraoNacional::LerRetornoEmissao(TNFSeEmiteResponse& R) {
  LerComFalhas(R, [&] {
    TFiscalJSONObject json;
    if (!IniciarLeituraJson(R, json)) return;
    R.idNota = json.AsString("idDPS");
    if (R.idNota.empty()) R.idNota = json.AsString("idDps");
    R.Link = json.AsString("chaveAcesso");
    LerNFSeRetornada(R, json, true);
  });
}

// ------------------------------------------------------------------------------ NFS-e queries

void TFiscalNFSeProviderPadraoNacional::MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  if (R.NumeroRps.empty()) return AdicionarErro(R, Cod126, Desc126);
  Rotear(R, "GET", "/dps/{id}", {{"id", R.NumeroRps}});
}

void TFiscalNFSeProviderPadraoNacional::LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerComFalhas(R, [&] {
    TFiscalJSONObject json;
    if (!IniciarLeituraJson(R, json)) return;
    R.idNota = json.AsString("chaveAcesso");
  });
}

void TFiscalNFSeProviderPadraoNacional::MontarConsultaNFSePorChave(TNFSeConsultaNFSeResponse& R) {
  const auto& inf = *R.InfConsultaNFSe;
  if (inf.ChaveNFSe.empty()) return AdicionarErro(R, Cod118, Desc118);
  R.Metodo = tmConsultarNFSePorChave;
  if (inf.tpRetorno == trPDF) {
    // The print-out is served by the data environment, beside the municipal parameters.
    Rotear(R, "GET", "/danfse/{chave}", {{"chave", inf.ChaveNFSe}},
           NoAmbienteDeDados() ? std::optional<TMetodo>(tmConsultarParam) : std::nullopt);
  } else {
    Rotear(R, "GET", "/nfse/{chave}", {{"chave", inf.ChaveNFSe}});
  }
}

void TFiscalNFSeProviderPadraoNacional::LerRetornoConsultaNFSePorChave(TNFSeConsultaNFSeResponse& R) {
  LerComFalhas(R, [&] {
    if (SemRetorno(R)) return;
    if (R.InfConsultaNFSe->tpRetorno == trPDF) {
      // The bytes as they came; a JSON reply here is the service's refusal, read as any other.
      if (R.ArquivoRetorno.find("%PDF-") != std::string::npos) {
        GravarPdfNfse(R.InfConsultaNFSe->ChaveNFSe, R.ArquivoRetorno);
        return;
      }
      TFiscalJSONObject json;
      IniciarLeituraJson(R, json);
      if (R.Erros.Count() == 0) AdicionarErro(R, Cod203, Desc203);
      R.Sucesso = false;
      return;
    }
    TFiscalJSONObject json;
    if (!IniciarLeituraJson(R, json)) return;
    LerNFSeRetornada(R, json, false);
  });
}

// ------------------------------------------------------------------------------ special tax regime

namespace {

struct RegimeNacional {
  TnfseRegimeEspecialTributacao valor;
  const char* codigo;
  const char* descricao;
};

const RegimeNacional kRegimes[] = {
    {retNenhum, "0", "0 - Nenhum"},
    {retCooperativa, "1", "1 - Cooperativa"},
    {retEstimativa, "2", "2 - Estimativa"},
    {retMicroempresaMunicipal, "3", "3 - Microempresa Municipal"},
    {retNotarioRegistrador, "4", "4 - Notário ou Registrador"},
    {retISSQNAutonomos, "5", "5 - Profissional Autônomo"},
    {retSociedadeProfissionais, "6", "6 - Sociedade de Profissionais"},
};

}  // namespace

std::string TFiscalNFSeProviderPadraoNacional::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) {
  for (const auto& r : kRegimes)
    if (r.valor == t) return r.codigo;
  return {};
}

TnfseRegimeEspecialTributacao TFiscalNFSeProviderPadraoNacional::StrToRegimeEspecialTributacao(bool& ok,
                                                                                              const std::string& s) {
  ok = false;
  for (const auto& r : kRegimes)
    if (pk::equalsNoCase(s, r.codigo)) {
      ok = true;
      return r.valor;
    }
  return retNenhum;
}

std::string TFiscalNFSeProviderPadraoNacional::RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) {
  for (const auto& r : kRegimes)
    if (r.valor == t) return r.descricao;
  return {};
}

}  // namespace nfse
