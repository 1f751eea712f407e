#include "nfse/ler_xml.h"

#include <cctype>
#include <exception>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <typeinfo>

#include "fiscal/cdata.h"
#include "fiscal/datetime.h"
#include "fiscal/exception.h"
#include "fiscal/json.h"
#include "fiscal/text.h"
#include "nfse/conversao.h"
#include "nfse/marcacao.h"
#include "comum.h"
#include "nfse/provedor.h"
#include "pk/codepage.h"
#include "pk/ini.h"
#include "pk/readfile.h"

namespace nfse {

using fiscal::TFiscalConteudo;
using fiscal::TFiscalXmlNode;

namespace {

bool SoDigitos(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int Inteiro(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// Date and optional time read from year-month-day text (zone and fraction dropped); 0 when unreadable.
fiscal::TDateTime DataHoraDoTexto(std::string texto) {
  texto = pk::upperAscii(pk::trimBlanks(texto));
  if (texto.empty()) return 0;
  fiscal::ReplaceAll(texto, "Z", "");
  std::string data = texto, hora;
  size_t corte = texto.find('T');
  if (corte == std::string::npos) corte = texto.find(' ');
  if (corte != std::string::npos) {
    data = texto.substr(0, corte);
    hora = texto.substr(corte + 1);
  }
  if (data.size() > 10) data.resize(10);
  for (char& c : data)
    if (c == '-') c = '/';
  size_t fimHora = hora.find_first_of("-+ .");
  if (fimHora != std::string::npos) hora.resize(fimHora);
  if (data.find("0000/") != std::string::npos || data.find("/0000") != std::string::npos) return 0;
  int ano = 0, mes = 0, dia = 0;
  if (SoDigitos(data) && data.size() == 6) {
    ano = Inteiro(data.substr(0, 4));
    mes = Inteiro(data.substr(4, 2));
    dia = 1;
  } else if (SoDigitos(data) && data.size() == 8) {
    ano = Inteiro(data.substr(0, 4));
    mes = Inteiro(data.substr(4, 2));
    dia = Inteiro(data.substr(6, 2));
  } else {
    size_t b1 = data.find('/');
    size_t b2 = b1 == std::string::npos ? std::string::npos : data.find('/', b1 + 1);
    if (b2 == std::string::npos) return 0;
    std::string a = data.substr(0, b1), m = data.substr(b1 + 1, b2 - b1 - 1), d = data.substr(b2 + 1);
    if (!SoDigitos(a) || !SoDigitos(m) || !SoDigitos(d)) return 0;
    ano = Inteiro(a);
    mes = Inteiro(m);
    dia = Inteiro(d);
  }
  if (!fiscal::IsValidDate(ano, mes, dia)) return 0;
  int h = 0, n = 0, s = 0;
  if (!hora.empty()) {
    std::vector<std::string> partes;
    size_t ini = 0;
    for (;;) {
      size_t p = hora.find(':', ini);
      partes.push_back(hora.substr(ini, p == std::string::npos ? std::string::npos : p - ini));
      if (p == std::string::npos) break;
      ini = p + 1;
    }
    for (auto& p : partes)
      if (!SoDigitos(p)) return fiscal::EncodeDate(ano, mes, dia);
    if (!partes.empty()) h = Inteiro(partes[0]);
    if (partes.size() > 1) n = Inteiro(partes[1]);
    if (partes.size() > 2) s = Inteiro(partes[2]);
    if (h > 23 || n > 59 || s > 59) h = n = s = 0;
  }
  return fiscal::EncodeDateTime(ano, mes, dia, h, n, s);
}

// A number written with "," as decimal separator (after "." became ","); 0 when unreadable.
double LerNumeroVirgula(std::string texto) {
  texto = pk::trimBlanks(texto);
  for (char& c : texto)
    if (c == '.') c = ',';
  if (texto.empty()) return 0;
  size_t i = 0;
  if (texto[0] == '-' || texto[0] == '+') i = 1;
  bool virgula = false, digito = false;
  std::string c = texto.substr(0, i);
  for (; i < texto.size(); ++i) {
    if (texto[i] >= '0' && texto[i] <= '9') {
      digito = true;
      c += texto[i];
    } else if (texto[i] == ',' && !virgula) {
      virgula = true;
      c += '.';
    } else {
      return 0;
    }
  }
  return digito ? std::strtod(c.c_str(), nullptr) : 0;
}

double Arredondar4(double v) { return std::round(v * 10000.0) / 10000.0; }

}  // namespace

TNFSeRClass::TNFSeRClass(IFiscalNFSeProvider& AOwner, TNFSe& ANFSe) : NFSe(&ANFSe), FpAOwner(&AOwner) {}

TNFSeRClass::~TNFSeRClass() = default;

void TNFSeRClass::Configurar() {
  if (FConfigurado) return;
  FConfigurado = true;
  ConfigurarLeitura();
}

std::string TNFSeRClass::NomeClasse() const { return detail::NomeSemNamespace(typeid(*this)); }

bool TNFSeRClass::LerXml() { throw fiscal::EFiscalDFeException(NomeClasse() + ".LerXml, não implementado"); }

void TNFSeRClass::ConfigurarLeitura() {
  auto& g = FpAOwner->ConfigGeral();
  FpQuebradeLinha = g.QuebradeLinha;
  g.ImprimirLocalPrestServ = !g.Params.TemParametro("NaoImprimirLocalPrestServ");
}

bool TNFSeRClass::TemFimInfNfse(const std::string& texto) {
  // An end tag of InfNfse, in any case, under any prefix (the writer's choice).
  const std::string t = pk::lowerAscii(texto);
  for (size_t p = t.find("</"); p != std::string::npos; p = t.find("</", p + 2)) {
    const size_t fim = t.find_first_of(" \t\r\n>", p + 2);
    if (fim == std::string::npos) break;
    const std::string nome = t.substr(p + 2, fim - p - 2);
    const size_t doisPontos = nome.rfind(':');
    if ((doisPontos == std::string::npos ? nome : nome.substr(doisPontos + 1)) != "infnfse") continue;
    const size_t depois = t.find_first_not_of(" \t\r\n", fim);
    if (depois != std::string::npos && t[depois] == '>') return true;
  }
  return false;
}

// (A CDATA section is a text read as its characters: its "&" stays as it stands.)
std::string EscaparEComercialSolto(const std::string& texto) {
  return fiscal::OutsideCdata(texto, [](std::string_view s) {
    std::string out;
    out.reserve(s.size() + 16);
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '&') {
        out += s[i];
        continue;
      }
      size_t j = i + 1;
      if (j < s.size() && s[j] == '#') {
        ++j;
        if (j < s.size() && (s[j] == 'x' || s[j] == 'X')) ++j;
      }
      size_t k = j;
      while (k < s.size() && std::isalnum(static_cast<unsigned char>(s[k])) != 0) ++k;
      const bool referencia = k > j && k < s.size() && s[k] == ';';
      out += referencia ? "&" : "&amp;";
    }
    return out;
  });
}

void TNFSeRClass::CarregarArquivo() {
  // Other programs save DPS and NFS-e files with a UTF-8 byte-order mark: it is no part of the text.
  Arquivo = std::string(fiscal::WithoutUtf8Bom(Arquivo));
  const std::string original = Arquivo;
  Arquivo = NormatizarXml(Arquivo);
  if (Arquivo.find('<') == std::string::npos) throw fiscal::EFiscalDFeException("Arquivo xml vazio.");
  Document().Clear();
  try {
    Document().LoadFromXml(Arquivo);
  } catch (const fiscal::EFiscalDFeException&) {
    const std::exception_ptr primeira = std::current_exception();
    const std::string comoVeio =
        EscaparEComercialSolto(pk::codepage::cp1252ToUtf8(pk::codepage::utf8ToCp1252(original)));
    try {
      Document().LoadFromXml(comoVeio);
    } catch (const fiscal::EFiscalDFeException&) {
      std::rethrow_exception(primeira);  // the treated text's failure is the one to report
    }
    Arquivo = comoVeio;
  }
  if (!Document().Root()) throw fiscal::EFiscalDFeException("Arquivo xml vazio.");
}

std::string TNFSeRClass::NormatizarXml(const std::string& texto) {
  // Decoded one level as a reply's clean-up decodes it: a document escaped in a text becomes markup,
  // every other text keeps its escapes (a text holding "&amp;" is read as that, once, whether it came
  // escaped or in CDATA). An "&" left over starts no reference: escaped so the text parses. A CDATA
  // section is a text read as its characters: neither decoded nor escaped here.
  const std::string umByte = fiscal::OutsideCdata(
      texto, [](std::string_view s) { return pk::codepage::cp1252ToUtf8(pk::codepage::utf8ToCp1252(s)); });
  return EscaparEComercialSolto(DecodificarUmNivel(umByte, true));
}

TFiscalConteudo TNFSeRClass::ObterConteudo(const TFiscalXmlNode& no, fiscal::TFiscalTipoCampo tipo) {
  using namespace fiscal;
  switch (tipo) {
    case tcInt:
    case tcInt64: {
      TFiscalConteudo c;
      if (!no) return c;
      c.text = pk::trimBlanks(no.Content());
      std::string d = OnlyNumber(c.text);
      if (d.size() > 18) d.resize(18);
      c.integer = d.empty() ? 0 : std::strtoll(d.c_str(), nullptr, 10);
      c.number = static_cast<double>(c.integer);
      return c;
    }
    case tcDat:
    case tcDatHor:
    case tcDatCFe:
    case tcDatHorCFe: {
      TFiscalConteudo c;
      if (!no) return c;
      c.text = pk::trimBlanks(no.Content());
      c.number = DataHoraDoTexto(c.text);
      if (tipo == tcDat || tipo == tcDatCFe) c.number = std::floor(c.number);
      return c;
    }
    case tcBool: {
      TFiscalConteudo c;
      if (!no) return c;
      c.text = pk::trimBlanks(no.Content());
      c.flag = pk::lowerAscii(c.text) == "true";
      return c;
    }
    default: return TFiscalXmlReader::ObterConteudo(no, tipo);
  }
}

TFiscalConteudo TNFSeRClass::ObterFilho(const TFiscalXmlNode& no, std::string_view nome, fiscal::TFiscalTipoCampo tipo) {
  return ObterConteudo(no ? no.FindAnyNs(nome) : TFiscalXmlNode(), tipo);
}

std::string TNFSeRClass::Texto(const TFiscalXmlNode& no, std::string_view nome) {
  return ObterFilho(no, nome, fiscal::tcStr).text;
}

std::string TNFSeRClass::RestaurarQuebras(const std::string& texto) const {
  if (FpQuebradeLinha.empty()) return texto;
  const std::string alvo = pk::lowerAscii(FpQuebradeLinha);
  const std::string baixo = pk::lowerAscii(texto);
  std::string out;
  size_t i = 0;
  while (i < texto.size()) {
    if (baixo.compare(i, alvo.size(), alvo) == 0) {
      out += "\r\n";
      i += alvo.size();
    } else {
      out += texto[i++];
    }
  }
  return out;
}

namespace {

std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> linhas;
  size_t ini = 0;
  while (ini <= texto.size()) {
    size_t fim = texto.find('\n', ini);
    std::string linha = texto.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    linhas.push_back(std::move(linha));
    if (fim == std::string::npos) break;
    ini = fim + 1;
  }
  return linhas;
}

// The built-in service table, parsed once (readers are made for every document read).
struct TTabelaEmbutida {
  std::vector<std::string> linhas;
  pk::IniFile ini;
};
const TTabelaEmbutida& TabelaEmbutida() {
  static const TTabelaEmbutida tabela = [] {
    TTabelaEmbutida t;
    const std::string texto(RecursoNFSe("TabServicos"));
    t.linhas = Linhas(texto);
    t.ini.loadText(texto);
    return t;
  }();
  return tabela;
}

}  // namespace

const std::vector<std::string>& TNFSeRClass::ParamsTab() const {
  if (FParamsTab.empty() && FIniTab == &TabelaEmbutida().ini) return TabelaEmbutida().linhas;
  return FParamsTab;
}

void TNFSeRClass::SetParamsTab(const std::vector<std::string>& linhas) {
  FParamsTab = linhas;
  FTabCarregada = false;  // the view follows the lines given
}

void TNFSeRClass::PrepararTabServicos(bool umaVez) {
  if (umaVez && FTabCarregada) return;
  if (FParamsTab.empty()) {
    const std::string arquivo = pk::trimBlanks(FpAOwner->ConfigGeral().IniTabServicos);
    // A table file that is there and cannot be read is said, never taken for the built-in table.
    const pk::FileBytes lido = arquivo.empty() ? pk::FileBytes{} : pk::readRegularFile(arquivo, kMaxTabServicosBytes);
    if (!lido.read() && lido.status != pk::FileBytes::Status::Missing)
      throw fiscal::EFiscalDFeException("Arquivo: " + arquivo + " não pôde ser lido (" + lido.reason + ").");
    if (!lido.read()) {
      FIniTab = &TabelaEmbutida().ini;
      FTabCarregada = true;
      return;
    }
    FParamsTab = Linhas(pk::codepage::toUtf8(lido.bytes));
  }
  std::string texto;
  for (const auto& l : FParamsTab) texto += l + "\n";
  FIniPropria = std::make_unique<pk::IniFile>(pk::IniFile::fromText(texto));
  FIniTab = FIniPropria.get();
  FTabCarregada = true;
}

std::string TNFSeRClass::ObterDescricaoServico(const std::string& codigo) {
  const std::string digitos = fiscal::OnlyNumber(codigo);
  if (FpAOwner->ConfigGeral().TabServicosExt) return DescricaoServicoTabela(digitos);
  if (!FTabCarregada) PrepararTabServicos(true);
  return FIniTab->readString(digitos, "Descricao");
}

std::string TNFSeRClass::NormatizarItemServico(const std::string& codigo) {
  const std::string digitos = fiscal::OnlyNumber(codigo);
  long long n = 0;
  for (char c : digitos.substr(0, 18)) n = n * 10 + (c - '0');
  if (n < 100) n = n * 100 + 1;
  std::string q = std::to_string(n);
  if (q.size() < 4) q.insert(0, 4 - q.size(), '0');
  return q.substr(0, 2) + "." + q.substr(2, 2);
}

double TNFSeRClass::NormatizarAliquota(double aliquota) { return aliquota < 1 ? aliquota * 100 : aliquota; }

void TNFSeRClass::ObterMunicipioUF(int codigoIbge, std::string& uf, std::string& nome) const {
  detail::MunicipioUF(IniParams, codigoIbge, uf, nome);
}

void TNFSeRClass::LerItensDiscriminacao(const std::string& texto) {
  auto& g = FpAOwner->ConfigGeral();
  g.DetalharServico = false;
  for (char c : std::string("[]{}"))
    if (texto.find(c) == std::string::npos) return;
  g.DetalharServico = true;
  auto& itens = NFSe->Servico.ItemServico;

  if (texto.find("\":") != std::string::npos) {
    // JSON form: an array of objects. A text the JSON reader cannot parse raises its error.
    auto lista = fiscal::TFiscalJSONObject::Parse("{\"a\":" + texto + "}").AsJSONArray("a");
    for (int i = 0; i < lista.Count(); ++i) {
      auto o = lista.ItemAsJSONObject(i);
      auto& item = itens.New();
      item.Descricao = o.AsString("Descricao");
      item.ValorUnitario = Arredondar4(o.AsFloat("ValorUnitario"));
      item.Quantidade = Arredondar4(o.AsFloat("Quantidade"));
      item.ValorTotal = Arredondar4(o.AsFloat("ValorTotal"));
    }
    return;
  }

  // Bracket form: each key is looked for from a running position; its value runs from the one
  // separator after the key to the next "]", where the position moves.
  size_t pos = 0;
  auto valor = [&](const std::string& chave) -> std::string {
    size_t p = texto.find(chave, pos);
    if (p == std::string::npos) return {};
    size_t ini = p + chave.size() + 1;
    size_t fim = texto.find(']', std::min(ini, texto.size()));
    pos = fim == std::string::npos ? texto.size() : fim;
    if (ini >= texto.size()) return {};
    return texto.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
  };
  for (;;) {
    std::string descricao = valor("Descricao");
    if (descricao.empty()) break;
    auto& item = itens.New();
    item.Descricao = descricao;
    item.ItemListaServico = valor("ItemServico");
    item.Quantidade = LerNumeroVirgula(valor("Quantidade"));
    item.ValorUnitario = LerNumeroVirgula(valor("ValorUnitario"));
    item.ValorTotal = LerNumeroVirgula(valor("ValorServico"));
    const double base = LerNumeroVirgula(valor("ValorBaseCalculo"));
    item.ValorBCINSS = base;
    item.BaseCalculo = base;
    item.Aliquota = LerNumeroVirgula(valor("Aliquota"));
  }
}

void TNFSeRClass::LerCampoLink() {
  if (!NFSe->Link.empty()) return;
  const std::string& outras = NFSe->OutrasInformacoes;
  const std::string baixo = pk::lowerAscii(outras);
  size_t p = baixo.find("http://");
  if (p == std::string::npos) p = baixo.find("https://");
  std::string link;
  if (p != std::string::npos) {
    size_t fim = outras.find(' ', p);
    link = outras.substr(p, fim == std::string::npos ? std::string::npos : fim - p);
  } else {
    const auto& ws = FpAOwner->ConfigWebServices();
    TLinkNFSeParam param;
    param.Ambiente = Ambiente == fiscal::taProducao ? 0 : 1;
    param.ProLinkURL = ws.Producao.LinkURL;
    param.HomLinkURL = ws.Homologacao.LinkURL;
    param.xMunicipio = FpAOwner->ConfigGeral().xMunicipio;
    link = NFSe->LinkNFSe(&param);
  }
  NFSe->Link = pk::trimBlanks(link);
}

namespace {
void LerIdentificacao(IFiscalNFSeProvider& dono, const fiscal::TFiscalXmlNode& no, std::string_view grupo,
                      TIdentificacaoRps& destino) {
  fiscal::TFiscalXmlNode id = no.FindAnyNs(std::string(grupo));
  if (!id) return;
  bool ok;
  destino.Numero = TNFSeRClass::Texto(id, "Numero");
  destino.Serie = TNFSeRClass::Texto(id, "Serie");
  // (A document that names no type leaves the one the invoice has.)
  if (id.FindAnyNs("Tipo")) destino.Tipo = dono.StrToTipoRPS(ok, TNFSeRClass::Texto(id, "Tipo"));
}
}  // namespace

void TNFSeRClass::LerIdentificacaoRps(const fiscal::TFiscalXmlNode& no) {
  LerIdentificacao(*FpAOwner, no, "IdentificacaoRps", NFSe->IdentificacaoRps);
}

void TNFSeRClass::LerRpsSubstituido(const fiscal::TFiscalXmlNode& no) {
  LerIdentificacao(*FpAOwner, no, "RpsSubstituido", NFSe->RpsSubstituido);
}

// ---------------------------------------------------------------- what the ABRASF layouts read alike

TFiscalXmlNode TNFSeRClass::AbrirDocumento() {
  FpQuebradeLinha = FpAOwner->ConfigGeral().QuebradeLinha;
  if (Arquivo.empty()) throw fiscal::EFiscalDFeException("Arquivo xml não carregado.");
  PrepararTabServicos(true);
  CarregarArquivo();
  return Document().Root();
}

bool TNFSeRClass::LerDocumento(bool limparNota) {
  const TFiscalXmlNode raiz = AbrirDocumento();
  tpXML = TemFimInfNfse(TextoDoTipo()) ? txmlNFSe : txmlRPS;
  if (limparNota) NFSe->Clear();
  const bool ok = tpXML == txmlNFSe ? LerXmlNfse(raiz) : LerXmlRps(raiz);
  Document().Clear();
  return ok;
}

std::string TNFSeRClass::TextoDoTipo() { return Document().Root().LocalNamesXml(); }

bool TNFSeRClass::LerPelaRaiz(const std::function<bool(const TFiscalXmlNode&)>& ehNfse, bool limparNota) {
  const TFiscalXmlNode raiz = AbrirDocumento();
  tpXML = ehNfse(raiz) ? txmlNFSe : txmlRPS;
  if (limparNota) NFSe->Clear();
  const bool ok = tpXML == txmlNFSe ? LerXmlNfse(raiz) : LerXmlRps(raiz);
  Document().Clear();
  return ok;
}

bool TNFSeRClass::LerXmlNfse(const TFiscalXmlNode&) { return false; }
bool TNFSeRClass::LerXmlRps(const TFiscalXmlNode&) { return false; }

double TNFSeRClass::Dinheiro(double v) { return std::round(v * 10000.0) / 10000.0; }

fiscal::TDateTime TNFSeRClass::DataComHora(const std::string& data, const std::string& hora) {
  fiscal::TDateTime d = fiscal::StringToDateTimeFmt(pk::trimBlanks(data), "DD/MM/YYYY");
  if (d == 0) return 0;
  const std::string h = pk::trimBlanks(hora);
  if (h.size() >= 8)
    d += (std::atoi(h.substr(0, 2).c_str()) * 3600 + std::atoi(h.substr(3, 2).c_str()) * 60 +
          std::atoi(h.substr(6, 2).c_str())) / 86400.0;
  return d;
}

int TNFSeRClass::CodigoInteiro(const std::string& s) {
  const std::string d = fiscal::OnlyNumber(s);
  if (d.empty() || d.size() > 9 || d != pk::trimBlanks(s)) return 0;
  return std::stoi(d);
}

std::string TNFSeRClass::LerCpfCnpj(const TFiscalXmlNode& cpfCnpj) {
  std::string v = Texto(cpfCnpj, "Cpf");
  return v.empty() ? Texto(cpfCnpj, "Cnpj") : v;
}

std::string Ajustar14(const std::string& documento) {
  std::string d = pk::trimBlanks(documento);
  if (d.size() <= 11) return d;
  if (d.size() < 14) d.insert(0, 14 - d.size(), '0');
  d.resize(14);
  return d;
}

std::string LerCpfCnpjABRASF(const TFiscalXmlNode& cpfCnpj) {
  std::string v = TNFSeRClass::Texto(cpfCnpj, "Cpf");
  if (v.empty()) v = TNFSeRClass::Texto(cpfCnpj, "Cnpj");
  return Ajustar14(v);
}

std::string RestaurarEntidades(std::string texto) {
  fiscal::ReplaceAll(texto, "&amp;", "&");
  return texto;
}

fiscal::TDateTime TNFSeRClass::LerDataHoraCancelamento(const TFiscalXmlNode& no) {
  return ObterFilho(no, "DataHora", fiscal::tcDatHor).AsDateTime();
}
fiscal::TDateTime TNFSeRClass::LerDataHora(const TFiscalXmlNode& no) {
  return ObterFilho(no, "DataHora", fiscal::tcDatHor).AsDateTime();
}
fiscal::TDateTime TNFSeRClass::LerDataEmissao(const TFiscalXmlNode& no) {
  return ObterFilho(no, "DataEmissao", fiscal::tcDatHor).AsDateTime();
}
fiscal::TDateTime TNFSeRClass::LerDataEmissaoRps(const TFiscalXmlNode& no) {
  return ObterFilho(no, "DataEmissaoRps", fiscal::tcDatHor).AsDateTime();
}
fiscal::TDateTime TNFSeRClass::LerCompetencia(const TFiscalXmlNode& no) {
  // A month as some platforms give it ("2012-01"): its first day.
  const std::string t = Texto(no, "Competencia");
  if (t.size() == 7 && t[4] == '-' && fiscal::OnlyNumber(t).size() == 6) {
    const int ano = std::stoi(t.substr(0, 4)), mes = std::stoi(t.substr(5, 2));
    return mes >= 1 && mes <= 12 ? fiscal::EncodeDate(ano, mes, 1) : 0;
  }
  return ObterFilho(no, "Competencia", fiscal::tcDat).AsDateTime();
}

void TNFSeRClass::LerContato(const TFiscalXmlNode& no, TContato& contato) {
  TFiscalXmlNode c = no.FindAnyNs("Contato");
  if (!c) return;
  contato.Telefone = Texto(c, "Telefone");
  contato.Email = Texto(c, "Email");
}

void TNFSeRClass::LerOrgaoGerador(const TFiscalXmlNode& no) {
  TFiscalXmlNode o = no.FindAnyNs("OrgaoGerador");
  if (!o) return;
  NFSe->OrgaoGerador.CodigoMunicipio = Texto(o, "CodigoMunicipio");
  NFSe->OrgaoGerador.Uf = Texto(o, "Uf");
}

void TNFSeRClass::LerConstrucaoCivil(const TFiscalXmlNode& no) {
  TFiscalXmlNode c = no.FindAnyNs("ConstrucaoCivil");
  if (!c) return;
  NFSe->ConstrucaoCivil.CodigoObra = Texto(c, "CodigoObra");
  NFSe->ConstrucaoCivil.Art = Texto(c, "Art");
}

void TNFSeRClass::LerEnderecoABRASF(const TFiscalXmlNode& e, TEndereco& end, const TNomesEndereco& outros,
                                    bool comPais) {
  auto texto = [&](const std::string& nome, const std::string& outro) {
    std::string v = Texto(e, nome);
    return v.empty() && !outro.empty() ? Texto(e, outro) : v;
  };
  end.Endereco = texto("Endereco", outros.Endereco);
  end.Numero = Texto(e, "Numero");
  end.Complemento = Texto(e, "Complemento");
  end.Bairro = Texto(e, "Bairro");
  end.CodigoMunicipio = texto("CodigoMunicipio", outros.CodigoMunicipio);
  end.UF = texto("Uf", outros.Uf);
  if (comPais) end.CodigoPais = static_cast<std::int32_t>(ObterFilho(e, "CodigoPais", fiscal::tcInt).AsInteger());
  end.CEP = Texto(e, "Cep");
  CompletarMunicipio(end);
}

void TNFSeRClass::CompletarMunicipio(TEndereco& end) const {
  std::string uf, nome;
  ObterMunicipioUF(CodigoInteiro(end.CodigoMunicipio), uf, nome);
  end.xMunicipio = nome;
  if (end.UF.empty()) end.UF = uf;
}

void TNFSeRClass::LerIdentificacaoPrestador(const TFiscalXmlNode& prestador, bool ajustar14, bool razaoSocial) {
  auto& ip = NFSe->Prestador.IdentificacaoPrestador;
  TFiscalXmlNode id = prestador.FindAnyNs("IdentificacaoPrestador");
  const TFiscalXmlNode& fonte = id ? id : prestador;
  std::string documento = Texto(fonte, "Cnpj");
  if (documento.empty()) documento = LerCpfCnpj(fonte.FindAnyNs("CpfCnpj"));
  ip.CpfCnpj = ajustar14 ? Ajustar14(documento) : documento;
  ip.InscricaoMunicipal = Texto(fonte, "InscricaoMunicipal");
  if (razaoSocial && !id && NFSe->Prestador.RazaoSocial.empty())
    NFSe->Prestador.RazaoSocial = RestaurarEntidades(Texto(prestador, "RazaoSocial"));
}

TFiscalXmlNode TNFSeRClass::LerDocumentosTomador(const TFiscalXmlNode& tomador, bool ajustar14) {
  TFiscalXmlNode id = tomador.FindAnyNs("IdentificacaoTomador");
  if (!id) return {};
  auto& it = NFSe->Tomador.IdentificacaoTomador;
  const std::string documento = LerCpfCnpj(id.FindAnyNs("CpfCnpj"));
  it.CpfCnpj = ajustar14 ? Ajustar14(documento) : documento;
  it.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
  it.InscricaoEstadual = Texto(id, "InscricaoEstadual");
  return id;
}

void TNFSeRClass::LerPedidoCancelamento(const TFiscalXmlNode& confirmacao, bool cpfCnpj) {
  TFiscalXmlNode inf = confirmacao.FindAnyNs("Pedido").FindAnyNs("InfPedidoCancelamento");
  if (!inf) return;
  auto& pedido = NFSe->NfseCancelamento.Pedido;
  if (TFiscalXmlNode id = inf.FindAnyNs("IdentificacaoNfse")) {
    auto& i = pedido.IdentificacaoNfse;
    i.Numero = Texto(id, "Numero");
    i.Cnpj = Texto(id, "Cnpj");
    if (cpfCnpj && i.Cnpj.empty()) i.Cnpj = LerCpfCnpj(id.FindAnyNs("CpfCnpj"));
    i.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
    i.CodigoMunicipio = Texto(id, "CodigoMunicipio");
  }
  pedido.CodigoCancelamento = Texto(inf, "CodigoCancelamento");
}

void TNFSeRClass::LerInfConfirmacaoCancelamento(const TFiscalXmlNode& confirmacao) {
  NFSe->SituacaoNfse = snNormal;
  TFiscalXmlNode inf = confirmacao.FindAnyNs("InfConfirmacaoCancelamento");
  if (!inf) return;
  auto& canc = NFSe->NfseCancelamento;
  canc.Sucesso = ObterFilho(inf, "Sucesso", fiscal::tcBool).AsBool();
  canc.DataHora = LerDataHora(inf);
  if (canc.DataHora > 0) NFSe->SituacaoNfse = snCancelado;
}

void TNFSeRClass::LerNfseSubstituicao(const TFiscalXmlNode& no) {
  TFiscalXmlNode s = no.FindAnyNs("NfseSubstituicao").FindAnyNs("SubstituicaoNfse");
  if (s) NFSe->NfseSubstituidora = Texto(s, "NfseSubstituidora");
}

}  // namespace nfse
