#include "gerador_params.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>

namespace nfse::gerador {
namespace {

[[noreturn]] void falha(const std::string& arquivo, size_t linha, const std::string& oque) {
  throw ErroDados(arquivo + (linha ? " line " + std::to_string(linha) : std::string()) + ": " + oque);
}

std::vector<std::string> campos(const std::string& linha) {
  std::vector<std::string> out;
  size_t ini = 0;
  for (;;) {
    size_t fim = linha.find(',', ini);
    out.push_back(linha.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini));
    if (fim == std::string::npos) return out;
    ini = fim + 1;
  }
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string maiusculas(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool soDigitos(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Latin letters of U+00C0..U+00FF without their accents; an apostrophe becomes a blank.
std::string semAcentos(const std::string& s, size_t linha) {
  static const char* const kBase[64] = {
      "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
      "D", "N", "O", "O", "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "Th", "ss",
      "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
      "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "y"};
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      r += c == '\'' ? ' ' : char(c);
    } else if (c == 0xC3 && i + 1 < s.size()) {
      unsigned cp = 0xC0 + (static_cast<unsigned char>(s[++i]) & 0x3F);
      r += kBase[cp - 0xC0];
    } else {
      falha("municipios.csv", linha, "character outside Latin-1 letters");
    }
  }
  return r;
}

// The layout versions a municipality section can name.
const std::set<std::string> kVersoesLeiaute = {"1.00", "1.01", "1.02", "1.03", "2.00",
                                               "2.01", "2.02", "2.03", "2.04"};

bool versaoBemFormada(const std::string& v) {
  return v.size() == 4 && std::isdigit(static_cast<unsigned char>(v[0])) && v[1] == '.' &&
         std::isdigit(static_cast<unsigned char>(v[2])) && std::isdigit(static_cast<unsigned char>(v[3]));
}

// An absolute http or https URL with a host name (and optional port), printable ASCII without
// blanks. Endpoints are kept as the platform publishes them, plain http included.
bool urlValida(const std::string& u) {
  for (unsigned char c : u)
    if (c <= 0x20 || c >= 0x7F) return false;
  const std::string m = maiusculas(u.substr(0, 8));
  size_t p;
  if (m.rfind("HTTP://", 0) == 0) p = 7;
  else if (m.rfind("HTTPS://", 0) == 0) p = 8;
  else return false;
  size_t h = p;
  while (p < u.size() && (std::isalnum(static_cast<unsigned char>(u[p])) || u[p] == '.' || u[p] == '-')) ++p;
  if (p == h || u[h] == '.' || u[h] == '-') return false;
  if (p < u.size() && u[p] == ':') {
    size_t d = ++p;
    while (p < u.size() && std::isdigit(static_cast<unsigned char>(u[p]))) ++p;
    if (p == d || p - d > 5) return false;
  }
  return p == u.size() || u[p] == '/' || u[p] == '?' || u[p] == '#';
}

struct Municipio {
  std::string ibge, uf, nome, nomeAscii;
};

struct Linha {
  std::string plataforma, versao;
  std::array<std::string, 2> url;  // production, homologation
  bool servido = false;
  // From the extra facts: Params entries ("|"-joined), service namespace and SOAP action base per
  // environment.
  std::string params;
  std::array<std::string, 2> nameSpace, soapAction;
  // A note says the platform tests on the production address: through the whole service, or only
  // through its test operation (a batch sent to the production service's other operations would be
  // a real invoice).
  bool homologaEmProducao = false, soOperacaoTeste = false;
};

// The version a row means: none given is the layout's first.
std::string versaoEfetiva(const Linha& l) { return l.versao.empty() ? "1.00" : l.versao; }

const char* const kChave[2] = {"ProRecepcionar", "HomRecepcionar"};
const char* const kAmbiente[2] = {"Pro", "Hom"};

struct Secao {
  std::string nome;
  std::vector<std::string> linhas;
  std::set<std::string> chaves;  // keys written by hand (upper case)
};

// Facts about a whole platform from the extra file.
struct FatosPlataforma {
  std::array<std::string, 2> nameSpace, url;
  std::string versao;  // the version its shared addresses serve (its note's "version X.YY:")
};

std::vector<Municipio> lerMunicipios(const std::string& texto) {
  const std::vector<std::string> csv = Linhas(texto);
  if (csv.empty() || csv[0] != "ibge,tom,uf,nome") falha("municipios.csv", 1, "unexpected header");
  std::vector<Municipio> out;
  for (size_t i = 1; i < csv.size(); ++i) {
    if (csv[i].empty()) continue;
    std::vector<std::string> f = campos(csv[i]);
    if (f.size() != 4) falha("municipios.csv", i + 1, "four fields expected");
    if (f[0].size() != 7 || !soDigitos(f[0]) || (!out.empty() && f[0] <= out.back().ibge))
      falha("municipios.csv", i + 1, "bad or unordered IBGE code");
    if (f[2].size() != 2 || f[3].empty()) falha("municipios.csv", i + 1, "bad state or name");
    out.push_back({f[0], f[2], f[3], semAcentos(f[3], i + 1)});
  }
  if (out.size() != 5570) falha("municipios.csv", 0, "must list 5,570 municipalities");
  return out;
}

// plataformas.ini: the comment header, then platform sections written by hand.
void lerSecoesPlataforma(const std::string& texto, const TabelaPlataformas& tabela,
                         std::vector<std::string>& cabecalho, std::vector<Secao>& secoes) {
  const std::vector<std::string> ls = Linhas(texto);
  for (size_t i = 0; i < ls.size(); ++i) {
    const std::string l = trim(ls[i]);
    if (!l.empty() && l[0] == '[') {
      if (l.back() != ']') falha("plataformas.ini", i + 1, "bad section line");
      std::string nome = l.substr(1, l.size() - 2);
      if (!tabela.count(nome)) falha("plataformas.ini", i + 1, "unknown platform '" + nome + "'");
      for (const auto& s : secoes)
        if (s.nome == nome) falha("plataformas.ini", i + 1, "platform '" + nome + "' twice");
      secoes.push_back({nome, {}, {}});
    } else if (secoes.empty()) {
      cabecalho.push_back(ls[i]);
    } else if (!l.empty()) {
      if (l[0] != ';') {
        size_t eq = l.find('=');
        if (eq == std::string::npos) falha("plataformas.ini", i + 1, "key=value expected");
        secoes.back().chaves.insert(maiusculas(trim(l.substr(0, eq))));
      }
      secoes.back().linhas.push_back(l);
    }
  }
}

std::map<std::string, Linha> lerPlataformas(const std::string& texto, const std::vector<Municipio>& municipios,
                                            const TabelaPlataformas& tabela) {
  static const char* const kArq = "municipal-platforms.csv";
  std::map<std::string, const Municipio*> porCodigo;
  for (const auto& m : municipios) porCodigo[m.ibge] = &m;

  const std::vector<std::string> csv = Linhas(texto);
  if (csv.empty() || csv[0] != "ibge,uf,municipio,platform,version,prod_url,homolog_url,national_since,source")
    falha(kArq, 1, "unexpected header");
  std::map<std::string, Linha> out;
  for (size_t i = 1; i < csv.size(); ++i) {
    if (csv[i].empty()) continue;
    if (csv[i].find('"') != std::string::npos) falha(kArq, i + 1, "quoted fields are not expected");
    std::vector<std::string> f = campos(csv[i]);
    if (f.size() != 9) falha(kArq, i + 1, "nine fields expected");
    auto m = porCodigo.find(f[0]);
    if (m == porCodigo.end()) falha(kArq, i + 1, "code '" + f[0] + "' is not among the 5,570 municipalities");
    if (f[1] != m->second->uf || f[2] != m->second->nome)
      falha(kArq, i + 1, "state or name differs from municipios.csv for " + f[0]);
    if (out.count(f[0])) falha(kArq, i + 1, "municipality " + f[0] + " listed twice");

    Linha l;
    l.plataforma = f[3];
    auto p = tabela.find(l.plataforma);
    if (p == tabela.end()) {
      std::string dica;
      for (const auto& [nome, _] : tabela)
        if (maiusculas(nome) == maiusculas(l.plataforma)) dica = " (the provider manager spells it '" + nome + "')";
      falha(kArq, i + 1, "unknown platform '" + l.plataforma + "'" + dica);
    }
    l.versao = f[4];
    if (!l.versao.empty() && !versaoBemFormada(l.versao)) falha(kArq, i + 1, "bad version '" + l.versao + "'");
    for (int a = 0; a < 2; ++a) {
      l.url[a] = f[5 + a];
      if (!l.url[a].empty() && !urlValida(l.url[a]))
        falha(kArq, i + 1, "endpoint '" + l.url[a] + "' is not an http or https URL");
    }
    const ServicoPlataforma& s = p->second;
    l.servido = s.QualquerVersao || s.Versoes.count(l.versao.empty() ? "1.00" : l.versao);
    out.emplace(f[0], std::move(l));
  }
  return out;
}

// A line of comma-separated values where a field may be double-quoted ("" inside is one quote).
bool camposCsv(const std::string& linha, std::vector<std::string>& out) {
  out.assign(1, std::string());
  bool aspas = false;
  for (size_t i = 0; i < linha.size(); ++i) {
    const char c = linha[i];
    if (aspas) {
      if (c != '"') out.back() += c;
      else if (i + 1 < linha.size() && linha[i + 1] == '"') out.back() += '"', ++i;
      else aspas = false;
    } else if (c == '"' && out.back().empty()) {
      aspas = true;
    } else if (c == ',') {
      out.emplace_back();
    } else if (c == '"') {
      return false;  // a quote inside an unquoted field
    } else {
      out.back() += c;
    }
  }
  return !aspas;
}

bool contem(const std::string& texto, const char* trecho) { return texto.find(trecho) != std::string::npos; }

// municipal-endpoints-extra.csv: facts that complete the platforms file where it lacks an address, a
// parameter, a namespace or a SOAP action. A fact about a municipality applies only while the platforms
// file names the same platform for it (that file decides the platform) and fills only what that file
// leaves empty. Facts about a whole platform: its namespace, and the addresses its municipalities of the
// version its note names share.
void aplicarExtras(const std::string& texto, const std::vector<Municipio>& municipios, const TabelaPlataformas& tabela,
                   std::map<std::string, Linha>& dados, std::map<std::string, FatosPlataforma>& plataformas) {
  static const char* const kArq = "municipal-endpoints-extra.csv";
  std::set<std::string> codigos;
  for (const auto& m : municipios) codigos.insert(m.ibge);
  const std::vector<std::string> csv = Linhas(texto);
  if (csv.empty() || csv[0] != "ibge,platform,field,value,source") falha(kArq, 1, "unexpected header");
  for (size_t i = 1; i < csv.size(); ++i) {
    if (csv[i].empty()) continue;
    std::vector<std::string> f;
    if (!camposCsv(csv[i], f)) falha(kArq, i + 1, "badly quoted field");
    if (f.size() != 5) falha(kArq, i + 1, "five fields expected");
    const std::string &ibge = f[0], &plataforma = f[1], &campo = f[2], &valor = f[3];
    if (!ibge.empty() && !codigos.count(ibge))
      falha(kArq, i + 1, "code '" + ibge + "' is not among the 5,570 municipalities");
    if (!tabela.count(plataforma)) falha(kArq, i + 1, "unknown platform '" + plataforma + "'");
    if (valor.empty()) falha(kArq, i + 1, "empty value");
    const bool endereco = campo == "prod_url" || campo == "homolog_url";
    if (endereco && !urlValida(valor)) falha(kArq, i + 1, "endpoint '" + valor + "' is not an http or https URL");
    // Values go into a key=value text line by line.
    for (unsigned char c : valor)
      if (c < 0x20) falha(kArq, i + 1, "control character in the value");
    const int amb = campo == "homolog_url" ? 1 : 0;

    if (ibge.empty()) {
      FatosPlataforma& p = plataformas[plataforma];
      if (endereco) {
        p.url[amb] = valor;
      } else if (campo == "namespace") {
        p.nameSpace = {valor, valor};
      } else if (campo == "note") {
        // "version 2.04: ..." names the version the platform's shared addresses serve.
        if (valor.rfind("version ", 0) == 0 && valor.size() > 13 && valor[12] == ':' && versaoBemFormada(valor.substr(8, 4)))
          p.versao = valor.substr(8, 4);
      } else {
        falha(kArq, i + 1, "field '" + campo + "' is not taken for a whole platform");
      }
      continue;
    }

    auto d = dados.find(ibge);
    const bool mesmaPlataforma = d != dados.end() && d->second.plataforma == plataforma;
    Linha* l = mesmaPlataforma ? &d->second : nullptr;
    if (endereco) {
      if (l && l->url[amb].empty()) l->url[amb] = valor;
    } else if (campo == "params") {
      // One Params entry, Key:value; "|" would split it and "=" is how ":" is read.
      const size_t dois = valor.find(':');
      if (dois == std::string::npos || dois == 0 || valor.find_first_of("|=") != std::string::npos ||
          !std::all_of(valor.begin(), valor.begin() + dois, [](unsigned char c) { return std::isalnum(c); }))
        falha(kArq, i + 1, "params entry 'Key:value' expected, got '" + valor + "'");
      if (l) l->params += (l->params.empty() ? "" : "|") + valor;
    } else if (campo == "namespace") {
      if (l) l->nameSpace = {valor, valor};
    } else if (campo == "soap_action") {
      // [homolog:]<service>=<action>: the action is the base, "#" and the operation; the text keeps
      // the base, which all the municipality's operations of one environment must share.
      std::string v = valor;
      int a = 0;
      if (v.rfind("homolog:", 0) == 0) a = 1, v = v.substr(8);
      const size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == v.size())
        falha(kArq, i + 1, "soap_action '<service>=<action>' expected, got '" + valor + "'");
      const std::string acao = v.substr(eq + 1);
      const std::string base = acao.substr(0, acao.rfind('#'));
      if (l) {
        if (!l->soapAction[a].empty() && l->soapAction[a] != base)
          falha(kArq, i + 1, "the SOAP actions of " + ibge + " do not share one base");
        l->soapAction[a] = base;
      }
    } else if (campo == "note") {
      std::string n = valor;
      for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (l && (contem(n, "same address as prod_url") || contem(n, "no separate address") ||
                contem(n, "on the production") || contem(n, "production address for homologation"))) {
        l->homologaEmProducao = true;
        // The platform's test operation is the only way to test there.
        if (contem(n, "testeenviar")) l->soOperacaoTeste = true;
      }
    } else {
      falha(kArq, i + 1, "unknown field '" + campo + "'");
    }
  }

  // A platform's shared address goes to its municipalities of the version its note names that have
  // none of their own (the platform's section serves every version, so it cannot hold it).
  for (const auto& [plataforma, p] : plataformas)
    for (int a = 0; a < 2; ++a)
      if (!p.url[a].empty() && !p.versao.empty())
        for (auto& [codigo, l] : dados)
          if (l.plataforma == plataforma && versaoEfetiva(l) == p.versao && l.url[a].empty()) l.url[a] = p.url[a];
}

bool menorSemCaixa(const std::string& a, const std::string& b) {
  const std::string A = maiusculas(a), B = maiusculas(b);
  return A != B ? A < B : a < b;
}

}  // namespace

std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : texto) {
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::string LerArquivo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw ErroDados("cannot read " + caminho);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TabelaPlataformas LerTabelaGerenciador(const std::string& fonte, const std::string& nome) {
  const std::vector<std::string> ls = Linhas(fonte);
  size_t i = 0;
  while (i < ls.size() && ls[i].find("std::vector<TLinha> tabela = {") == std::string::npos) ++i;
  if (i == ls.size()) falha(nome, 0, "provider table not found");
  TabelaPlataformas tabela;
  for (++i; i < ls.size(); ++i) {
    const std::string l = trim(ls[i]);
    if (l == "};") break;
    if (l.empty() || l.rfind("//", 0) == 0) continue;
    // {proName, true|false, veNNN, "Class"},
    auto ruim = [&] { falha(nome, i + 1, "not a row of the provider table: " + l); };
    if (l.front() != '{' || l.size() < 4 || l.substr(l.size() - 2) != "},") ruim();
    std::vector<std::string> f = campos(l.substr(1, l.size() - 3));
    if (f.size() != 4) ruim();
    for (auto& x : f) x = trim(x);
    if (f[0].size() < 4 || f[0].rfind("pro", 0) != 0 || (f[1] != "true" && f[1] != "false") ||
        f[2].size() != 5 || f[2].rfind("ve", 0) != 0 || !soDigitos(f[2].substr(2)) || f[3].size() < 3 ||
        f[3].front() != '"' || f[3].back() != '"')
      ruim();
    ServicoPlataforma& s = tabela[f[0].substr(3)];
    if (f[1] == "true") s.QualquerVersao = true;
    else s.Versoes.insert(f[2].substr(2, 1) + "." + f[2].substr(3));
  }
  if (i == ls.size()) falha(nome, 0, "provider table not closed");
  if (tabela.empty()) falha(nome, 0, "provider table is empty");
  return tabela;
}

std::vector<std::string> GerarParametros(const Entradas& e) {
  const std::vector<Municipio> municipios = lerMunicipios(e.Municipios);
  std::vector<std::string> cabecalho;
  std::vector<Secao> secoes;
  lerSecoesPlataforma(e.SecoesPlataforma, e.Tabela, cabecalho, secoes);
  std::map<std::string, Linha> dados = lerPlataformas(e.Plataformas, municipios, e.Tabela);
  std::map<std::string, FatosPlataforma> fatos;
  if (!e.Extras.empty()) aplicarExtras(e.Extras, municipios, e.Tabela, dados, fatos);

  // Per platform and environment, the endpoint most municipalities share (the platform's central
  // one): it goes to the platform's section, and the municipalities using it leave it to the
  // fall-back. An address of one municipality alone stays in its own section.
  std::map<std::string, std::array<std::map<std::string, int>, 2>> contagem;
  for (const auto& [codigo, l] : dados)
    if (l.servido)
      for (int a = 0; a < 2; ++a)
        if (!l.url[a].empty()) ++contagem[l.plataforma][a][l.url[a]];
  std::map<std::string, std::array<std::string, 2>> comum;
  for (const auto& [plataforma, ambientes] : contagem)
    for (int a = 0; a < 2; ++a) {
      int melhor = 1;
      for (const auto& [url, n] : ambientes[a])
        if (n > melhor) {  // a tie keeps the alphabetically first, so the output does not vary
          melhor = n;
          comum[plataforma][a] = url;
        }
    }

  auto secao = [&](const std::string& plataforma) {
    auto s = std::find_if(secoes.begin(), secoes.end(), [&](const Secao& x) { return x.nome == plataforma; });
    return s != secoes.end() ? s : secoes.insert(secoes.end(), Secao{plataforma, {}, {}});
  };
  // A hand-written key wins: the national standard's section holds the service's base address, which
  // its adapter extends by each operation's path.
  auto escrever = [](Secao& s, const std::string& chave, const std::string& valor) {
    if (!s.chaves.count(maiusculas(chave))) s.linhas.push_back(chave + "=" + valor);
  };
  for (const auto& par : comum) {
    // Named apart from the pair: older compilers (clang before 16) refuse a lambda capturing a
    // structured binding.
    const std::string& plataforma = par.first;
    const auto& urls = par.second;
    for (int a = 0; a < 2; ++a)
      if (!urls[a].empty()) escrever(*secao(plataforma), kChave[a], urls[a]);
  }
  for (const auto& [plataforma, f] : fatos)
    for (int a = 0; a < 2; ++a)
      if (!f.nameSpace[a].empty()) escrever(*secao(plataforma), std::string(kAmbiente[a]) + "NameSpace", f.nameSpace[a]);
  std::stable_sort(secoes.begin(), secoes.end(), [](const Secao& a, const Secao& b) { return menorSemCaixa(a.nome, b.nome); });

  // Whether a municipality has a homologation address, its own or through its platform's section.
  auto temHomologacao = [&](const Linha& l) {
    if (!l.url[1].empty()) return true;
    auto c = comum.find(l.plataforma);
    if (c != comum.end() && !c->second[1].empty()) return true;
    for (const auto& s : secoes)
      if (s.nome == l.plataforma) return s.chaves.count(maiusculas(kChave[1])) > 0;
    return false;
  };
  // The lines of a municipality's data, after Provedor (a row no adapter serves keeps all its addresses).
  auto linhasDados = [&](const Linha& l) {
    std::vector<std::string> r;
    if (l.versao != "1.00" && kVersoesLeiaute.count(l.versao)) r.push_back("Versao=" + l.versao);
    auto c = comum.find(l.plataforma);
    for (int a = 0; a < 2; ++a)
      if (!l.url[a].empty() && (!l.servido || c == comum.end() || c->second[a] != l.url[a]))
        r.push_back(std::string(kChave[a]) + "=" + l.url[a]);
    if (l.homologaEmProducao && !temHomologacao(l)) {
      // The platform tests on the production address: homologation goes there, with the test
      // marking the adapter puts into a homologation message, or only through the test operation.
      const std::string producao = !l.url[0].empty() ? l.url[0] : c != comum.end() ? c->second[0] : std::string();
      if (!producao.empty()) r.push_back(std::string(l.soOperacaoTeste ? "HomTesteEnvio" : kChave[1]) + "=" + producao);
    }
    for (int a = 0; a < 2; ++a)
      if (!l.nameSpace[a].empty()) r.push_back(std::string(kAmbiente[a]) + "NameSpace=" + l.nameSpace[a]);
    for (int a = 0; a < 2; ++a)
      if (!l.soapAction[a].empty()) r.push_back(std::string(kAmbiente[a]) + "SoapAction=" + l.soapAction[a]);
    if (!l.params.empty()) r.push_back("Params=" + l.params);
    return r;
  };

  std::vector<std::string> out = cabecalho;
  for (const auto& s : secoes) {
    out.push_back("[" + s.nome + "]");
    out.insert(out.end(), s.linhas.begin(), s.linhas.end());
    out.push_back("");
  }
  for (const auto& m : municipios) {
    out.push_back("[" + m.ibge + "]");
    out.push_back("Nome=" + m.nomeAscii);
    out.push_back("UF=" + m.uf);
    auto d = dados.find(m.ibge);
    if (d == dados.end()) {
      out.push_back("Provedor=");
    } else if (d->second.servido) {
      out.push_back("Provedor=" + d->second.plataforma);
      for (const auto& x : linhasDados(d->second)) out.push_back(x);
    } else {
      // Platform known, but no adapter serves its version: kept switched off for a deployment
      // that brings one.
      const Linha& l = d->second;
      out.push_back("Provedor=");
      out.push_back(";Provedor=" + l.plataforma);
      if (!l.versao.empty()) out.push_back(";Versao=" + l.versao);
      for (const auto& x : linhasDados(l))
        if (x.rfind("Versao=", 0) != 0) out.push_back(";" + x);
    }
    out.push_back("");
  }
  return out;
}

}  // namespace nfse::gerador
