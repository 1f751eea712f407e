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
};

const char* const kChave[2] = {"ProRecepcionar", "HomRecepcionar"};

struct Secao {
  std::string nome;
  std::vector<std::string> linhas;
  std::array<bool, 2> temEndereco{};  // written by hand for that environment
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
        const std::string chave = maiusculas(trim(l.substr(0, eq)));
        for (int a = 0; a < 2; ++a)
          if (chave == maiusculas(kChave[a])) secoes.back().temEndereco[a] = true;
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
  const std::map<std::string, Linha> dados = lerPlataformas(e.Plataformas, municipios, e.Tabela);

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

  for (const auto& par : comum) {
    // Named apart from the pair: older compilers (clang before 16) refuse a lambda capturing a
    // structured binding.
    const std::string& plataforma = par.first;
    const auto& urls = par.second;
    for (int a = 0; a < 2; ++a) {
      if (urls[a].empty()) continue;
      auto s = std::find_if(secoes.begin(), secoes.end(), [&](const Secao& x) { return x.nome == plataforma; });
      if (s == secoes.end()) s = secoes.insert(secoes.end(), Secao{plataforma, {}, {}});
      // A hand-written address wins: the national standard's section holds the service's base
      // address, which its adapter extends by each operation's path.
      if (!s->temEndereco[a]) s->linhas.push_back(std::string(kChave[a]) + "=" + urls[a]);
    }
  }
  std::stable_sort(secoes.begin(), secoes.end(), [](const Secao& a, const Secao& b) { return menorSemCaixa(a.nome, b.nome); });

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
      const Linha& l = d->second;
      out.push_back("Provedor=" + l.plataforma);
      if (l.versao != "1.00" && kVersoesLeiaute.count(l.versao)) out.push_back("Versao=" + l.versao);
      auto c = comum.find(l.plataforma);
      for (int a = 0; a < 2; ++a)
        if (!l.url[a].empty() && (c == comum.end() || c->second[a] != l.url[a]))
          out.push_back(std::string(kChave[a]) + "=" + l.url[a]);
    } else {
      // Platform known, but no adapter serves its version: kept switched off for a deployment
      // that brings one.
      const Linha& l = d->second;
      out.push_back("Provedor=");
      out.push_back(";Provedor=" + l.plataforma);
      if (!l.versao.empty()) out.push_back(";Versao=" + l.versao);
      for (int a = 0; a < 2; ++a)
        if (!l.url[a].empty()) out.push_back(";" + std::string(kChave[a]) + "=" + l.url[a]);
    }
    out.push_back("");
  }
  return out;
}

}  // namespace nfse::gerador
