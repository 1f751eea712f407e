#include "nfse/respostas.h"

#include <cctype>

#include <charconv>

#include "nfse/conversao.h"
#include "pk/ascii.h"
#include "pk/ini.h"

namespace nfse {
namespace {

// Date text of the request INI forms: "0" or empty is zero; ISO dates as such; otherwise a
// day/month/year date with "/", "-" or "." between the parts.
fiscal::TDateTime lerData(const pk::IniFile& ini, std::string_view sec, std::string_view chave) {
  std::string t = pk::trimBlanks(ini.readString(sec, chave, "0"));
  if (t.empty() || t == "0") return 0;
  if (t.size() >= 10 && t[4] == '-' && t[7] == '-') return fiscal::IsoToDateTime(t);
  for (auto& c : t)
    if (c == '-' || c == '.') c = '/';
  return fiscal::StringToDateTimeFmt(t, "DD/MM/YYYY");
}

int lerInt(const pk::IniFile& ini, std::string_view sec, std::string_view chave, int def) {
  return static_cast<int>(ini.readInteger(sec, chave, def));
}

double lerValor(const pk::IniFile& ini, std::string_view sec, std::string_view chave) {
  std::string t = pk::trimBlanks(ini.readString(sec, chave, "0"));
  for (auto& c : t)
    if (c == ',') c = '.';
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return 0;
  return v;
}

std::string textoRps(const char* tipo, int limite, int quantidade, bool dps, bool maximo) {
  std::string doc = dps ? "DPS" : "RPS";
  std::string s = std::string("Conjunto de ") + doc + " transmitidos (" + tipo + " de " + std::to_string(limite) +
                  " " + doc + ")";
  if (maximo) s += " excedido";
  return s + ". Quantidade atual: " + std::to_string(quantidade);
}

}  // namespace

std::string DescParamsFaltante(const std::string& chave, const std::string& codigoMunicipio,
                               const std::string& nomeMunicipio) {
  std::string municipio = codigoMunicipio;
  if (!nomeMunicipio.empty()) municipio += (municipio.empty() ? "" : "/") + nomeMunicipio;
  return "Params " + chave + " não informado para o município " + municipio +
         ": informe-o nos parâmetros do município (o provedor não aceita a mensagem sem ele).";
}

bool MensagemDoPrograma(const TNFSeEventoCollectionItem& m) {
  const std::string& c = m.Codigo;
  return c.size() == 4 && c[0] == 'X' && std::isdigit(static_cast<unsigned char>(c[1])) &&
         std::isdigit(static_cast<unsigned char>(c[2])) && std::isdigit(static_cast<unsigned char>(c[3]));
}

bool NumeroPositivo(const std::string& s) {
  if (s.empty() || s.size() > 18) return false;
  bool acimaDeZero = false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    if (c != '0') acimaDeZero = true;
  }
  return acimaDeZero;
}

bool NumeroNFSeUtil(const std::string& numero) { return NumeroPositivo(pk::trimBlanks(numero)); }

std::string Desc214(const std::string& numero) {
  if (pk::trimBlanks(numero).empty()) return "O retorno não informa o número da NFS-e: a nota não foi emitida.";
  return "O retorno informa um número de NFS-e inválido (\"" + pk::trimBlanks(numero) + "\"): a nota não foi emitida.";
}

bool MesmoNumero(const std::string& a, const std::string& b) {
  auto semZeros = [](const std::string& s) {
    const std::string n = pk::trimBlanks(s);
    const size_t p = n.find_first_not_of('0');
    return p == std::string::npos ? (n.empty() ? n : std::string("0")) : n.substr(p);
  };
  return semZeros(a) == semZeros(b);
}

std::string Desc216(const std::string& numero, const std::string& rps) {
  const std::string outro = pk::trimBlanks(rps).empty() ? "outro RPS" : "outro RPS (" + pk::trimBlanks(rps) + ")";
  if (pk::trimBlanks(numero).empty())
    return "O retorno trata de " + outro + " que não o enviado ou consultado: ele não vale para nenhuma nota.";
  return "O retorno traz a NFS-e " + pk::trimBlanks(numero) + " de " + outro +
         " que não o enviado ou consultado: ela não foi atribuída a nenhuma nota.";
}

std::string Desc219(const std::string& numero) {
  return "O retorno traz a NFS-e " + pk::trimBlanks(numero) +
         " do RPS cancelada ou substituída: ela não vale como a nota emitida para ele.";
}

namespace {
// "outro prestador", with what the reply names of it in parentheses.
std::string OutroPrestador(const std::string& cnpj, const std::string& inscricaoMunicipal) {
  std::string quem;
  if (!pk::trimBlanks(cnpj).empty()) quem = "CPF/CNPJ " + pk::trimBlanks(cnpj);
  if (!pk::trimBlanks(inscricaoMunicipal).empty())
    quem += (quem.empty() ? "" : ", ") + std::string("inscrição municipal ") + pk::trimBlanks(inscricaoMunicipal);
  return "outro prestador" + (quem.empty() ? std::string() : " (" + quem + ")");
}
}  // namespace

std::string Desc220(const std::string& numero, const std::string& cnpj, const std::string& inscricaoMunicipal) {
  return "O retorno traz a NFS-e " + pk::trimBlanks(numero) + " de " + OutroPrestador(cnpj, inscricaoMunicipal) +
         ", não da empresa: ela não foi atribuída a nenhuma nota.";
}

std::string Desc220Cancelamento(const std::string& numero, const std::string& cnpj, const std::string& inscricaoMunicipal) {
  return "O retorno do cancelamento trata da NFS-e " + pk::trimBlanks(numero) + " de " +
         OutroPrestador(cnpj, inscricaoMunicipal) + ", não da empresa: a nota não foi dada como cancelada.";
}

std::string Desc217(const std::string& numero, const std::string& pedido) {
  return "O retorno traz a NFS-e " + pk::trimBlanks(numero) + ", não a " + pk::trimBlanks(pedido) +
         " consultada: ela não foi atribuída a nenhuma nota.";
}

std::string Desc003(int maximo, int quantidade, bool dps) { return textoRps("máximo", maximo, quantidade, dps, true); }
std::string Desc005(int minimo, int quantidade, bool dps) { return textoRps("mínimo", minimo, quantidade, dps, false); }

TNFSeEventoCollectionItem& TNFSeEventoCollection::Add(std::string codigo, std::string descricao,
                                                      std::string correcao) {
  auto& item = New();
  item.Codigo = std::move(codigo);
  item.Descricao = std::move(descricao);
  item.Correcao = std::move(correcao);
  return item;
}

bool TInfConsultaNFSe::LerFromIni(std::string_view AIniStr) {
  pk::IniFile ini = pk::IniFile::fromText(AIniStr);
  const std::string_view s = "ConsultarNFSe";
  bool ok;
  tpConsulta = StrToTipoConsulta(ok, ini.readString(s, "tpConsulta", "1"));
  tpPeriodo = StrTotpPeriodo(ok, ini.readString(s, "tpPeriodo", "1"));
  tpRetorno = StrTotpRetorno(ok, ini.readString(s, "tpRetorno", "XML"));
  NumeroIniNFSe = ini.readString(s, "NumeroIniNFSe");
  NumeroFinNFSe = ini.readString(s, "NumeroFinNFSe");
  SerieNFSe = ini.readString(s, "SerieNFSe");
  NumeroLote = ini.readString(s, "NumeroLote");
  DataInicial = lerData(ini, s, "DataInicial");
  DataFinal = lerData(ini, s, "DataFinal");
  CNPJPrestador = ini.readString(s, "CNPJPrestador");
  IMPrestador = ini.readString(s, "IMPrestador");
  CNPJTomador = ini.readString(s, "CNPJTomador");
  IMTomador = ini.readString(s, "IMTomador");
  CNPJInter = ini.readString(s, "CNPJInter");
  IMInter = ini.readString(s, "IMInter");
  RazaoInter = ini.readString(s, "RazaoInter");
  CadEconomico = ini.readString(s, "CadEconomico");
  CodServ = ini.readString(s, "CodServ");
  CodVerificacao = ini.readString(s, "CodVerificacao");
  ChaveNFSe = ini.readString(s, "ChaveNFSe");
  Pagina = lerInt(ini, s, "Pagina", 1);
  return true;
}

bool TInfConsultaLinkNFSe::LerFromIni(std::string_view AIniStr) {
  pk::IniFile ini = pk::IniFile::fromText(AIniStr);
  const std::string_view s = "ConsultarLinkNFSe";
  Competencia = lerData(ini, s, "Competencia");
  DtEmissao = lerData(ini, s, "DtEmissao");
  NumeroRps = lerInt(ini, s, "NumeroRps", 0);
  NumeroNFSe = ini.readString(s, "NumeroNFSe");
  SerieNFSe = ini.readString(s, "SerieNFSe");
  SerieRps = ini.readString(s, "SerieRps");
  TipoRps = ini.readString(s, "TipoRps");
  Pagina = lerInt(ini, s, "Pagina", 0);
  return true;
}

bool TInfCancelamento::LerFromIni(std::string_view AIniStr) {
  pk::IniFile ini = pk::IniFile::fromText(AIniStr);
  const std::string_view s = "CancelarNFSe";
  NumeroNFSe = ini.readString(s, "NumeroNFSe");
  SerieNFSe = ini.readString(s, "SerieNFSe");
  ChaveNFSe = ini.readString(s, "ChaveNFSe");
  DataEmissaoNFSe = lerData(ini, s, "DataEmissaoNFSe");
  CodCancelamento = ini.readString(s, "CodCancelamento");
  MotCancelamento = ini.readString(s, "MotCancelamento");
  NumeroLote = ini.readString(s, "NumeroLote");
  NumeroRps = lerInt(ini, s, "NumeroRps", 0);
  SerieRps = ini.readString(s, "SerieRps");
  ValorNFSe = lerValor(ini, s, "ValorNFSe");
  CodVerificacao = ini.readString(s, "CodVerificacao");
  email = ini.readString(s, "email");
  NumeroNFSeSubst = ini.readString(s, "NumeroNFSeSubst");
  SerieNFSeSubst = ini.readString(s, "SerieNFSeSubst");
  CodServ = ini.readString(s, "CodServ");
  return true;
}

bool TInfEvento::LerFromIni(std::string_view AIniStr) {
  pk::IniFile ini = pk::IniFile::fromText(AIniStr);
  const std::string_view s = "Evento";
  TpedRegEvento& p = pedRegEvento;
  p.tpAmb = lerInt(ini, s, "tpAmb", 0);
  p.verAplic = ini.readString(s, "verAplic");
  p.dhEvento = lerData(ini, s, "dhEvento");
  p.chNFSe = ini.readString(s, "chNFSe");
  p.nPedRegEvento = lerInt(ini, s, "nPedRegEvento", 0);
  bool ok;
  p.tpEvento = StrTotpEvento(ok, ini.readString(s, "tpEvento", "e101101"));
  p.cMotivo = lerInt(ini, s, "cMotivo", 0);
  p.xMotivo = ini.readString(s, "xMotivo");
  p.chSubstituta = ini.readString(s, "chSubstituta");
  return true;
}

void TNFSeWebserviceResponse::Clear() {
  for (std::string* s : {&Situacao, &DescSituacao, &NumeroLote, &NumeroNota, &SerieNota, &idNota, &Link,
                         &Protocolo, &NumeroRps, &SerieRps, &idEvento, &HtmlRetorno, &ArquivoEnvio, &ArquivoRetorno,
                         &EnvelopeEnvio, &EnvelopeRetorno})
    s->clear();
  Sucesso = false;
  CodigoHttp = 0;
  Data = 0;
  tpEvento = teCancelamento;
  nSeqEvento = 0;
  for (auto* lista : {&Erros, &Alertas})
    for (int i = lista->Count() - 1; i >= 0; --i) lista->Delete(i);
  for (int i = Resumos.Count() - 1; i >= 0; --i) Resumos.Delete(i);
}

void TNFSeEmiteResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  MaxRps = 0;
  MinRps = 0;
  ModoEnvio = meLoteAssincrono;
  CodigoVerificacao.clear();
  NomeArq.clear();
}

void TNFSeConsultaSituacaoResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  NumeroLote.clear();
  Situacao.clear();
  Protocolo.clear();
}

void TNFSeConsultaLoteRpsResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  NumeroLote.clear();
  Protocolo.clear();
  Situacao.clear();
  CodigoVerificacao.clear();
  Recusado = false;
  EmProcessamento = false;
}

bool TNFSeCancelamento::Cancelada() const { return DataHora > 0 && !pk::trimBlanks(Motivo).empty(); }

void TNFSeConsultaNFSeporRpsResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  NumeroRps.clear();
  SerieRps.clear();
  TipoRps.clear();
  CodigoVerificacao.clear();
  NumNotaSubstituidora.clear();
  Cancelamento = std::make_unique<TNFSeCancelamento>();
  NaoEncontrada = false;
}

void TNFSeConsultaNFSeResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  InfConsultaNFSe = std::make_unique<TInfConsultaNFSe>();
  Metodo = tmConsultarNFSe;
}

void TNFSeConsultaLinkNFSeResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  Metodo = tmConsultarLinkNFSe;
  InfConsultaLinkNFSe = std::make_unique<TInfConsultaLinkNFSe>();
}

void TNFSeCancelaNFSeResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  InfCancelamento = std::make_unique<TInfCancelamento>();
  RetCancelamento = std::make_unique<TRetCancelamento>();
}

void TNFSeGerarTokenResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  Token.clear();
  DataExpiracao = 0;
}

void TNFSeEnviarEventoResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  Token.clear();
  DataExpiracao = 0;
}

void TNFSeConsultarEventoResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  ChaveNFSe.clear();
  tpEvento = teNenhum;
  nSeqEvento = 0;
}

void TNFSeConsultarDFeResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  NSU = -1;
  ChaveNFSe.clear();
}

void TNFSeConsultarParamResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  tpParamMunic = pmConvenio;
  CodigoMunicipio = 0;
  CodigoServico.clear();
  NumeroBeneficio.clear();
  Competencia = 0;
  Parametros.clear();
}

void TNFSeConsultarSeqRpsResponse::Clear() {
  TNFSeWebserviceResponse::Clear();
  CodCid.clear();
  IMPrestador.clear();
  CPFCNPJRemetente.clear();
  NroUltimoRps = 0;
}

}  // namespace nfse
