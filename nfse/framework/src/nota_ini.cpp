// The invoice INI form: one section per group of the invoice, one key per field, repeated groups as
// numbered sections. Each section is one table of its keys; reading knows more keys than writing writes.
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/conversao.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/notas_fiscais.h"
#include "pk/codepage.h"
#include "pk/ini.h"
#include "pk/readfile.h"

namespace nfse {

namespace {

// "\xHH" escapes: the character of that code in the 8-bit code page.
std::string DesfazerEscapes(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X') && std::isxdigit((unsigned char)s[i + 2]) &&
        std::isxdigit((unsigned char)s[i + 3])) {
      char byte = static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
      out += pk::codepage::cp1252ToUtf8(std::string(1, byte));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string Num3(int n) {
  char b[16];  // any int
  std::snprintf(b, sizeof b, "%03d", n);
  return b;
}
std::string Num2(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// Decimal text: every "." and "," is a separator; the last one is the decimal point.
double LerDecimal(std::string s) {
  s = pk::trimBlanks(s);
  if (s.empty()) return 0;
  size_t ultimo = s.find_last_of(".,");
  std::string t;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '.' || s[i] == ',') {
      if (i == ultimo) t += '.';
    } else {
      t += s[i];
    }
  }
  double v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return (ec == std::errc() && p == t.data() + t.size()) ? v : 0;
}

std::string EscreverDecimal(double v) {
  char b[64];
  auto [p, ec] = std::to_chars(b, b + sizeof b, v);
  std::string s(b, ec == std::errc() ? p : b);
  for (char& c : s)
    if (c == '.') c = ',';  // the process's decimal separator
  return s;
}

long long LerInteiro(const std::string& s0) {
  std::string s = pk::trimBlanks(s0);
  if (s.empty()) return 0;
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s = s.substr(2);
    base = 16;
  }
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  return (ec == std::errc() && p == s.data() + s.size()) ? v : 0;
}

// The form's sections as tables: each row is one key, how it is read into its field and, when the
// form writes it, the text written. Rows stand in the order writing writes them; reading does not
// depend on the order.
template <class T>
struct Campo {
  std::string chave;
  std::function<void(const pk::IniFile&, const std::string& secao, IFiscalNFSeProvider&, T&)> ler;  // empty: not read
  std::function<std::string(const T&, IFiscalNFSeProvider&)> texto;  // empty: not written
  bool (*escreverSe)(const T&) = nullptr;                             // written only when true
};
template <class T>
using Campos = std::vector<Campo<T>>;

std::string Txt(const pk::IniFile& ini, const std::string& s, const std::string& k, const std::string& def = {}) {
  return ini.readString(s, k, def);
}

fiscal::TDateTime LerData(const std::string& texto) {
  fiscal::TDateTime d = fiscal::StringToDateTimeFmt(texto, "DD/MM/YYYY");
  return d > 0 ? d : fiscal::Now();
}

// The member `m` of what the accessor `a` gives.
template <class A, class M>
auto Sub(A a, M m) {
  return [a, m](auto& x) -> auto& { return a(x).*m; };
}

// The kinds of value of the form, for the fields of a T reached through an accessor `a` (a generic
// lambda giving the field of a T or of a const T).
template <class T>
struct Tipos {
  template <class A>
  static Campo<T> Texto(std::string k, A a, std::string def = {}) {
    return {k, [=](const pk::IniFile& ini, const std::string& s, IFiscalNFSeProvider&, T& x) { a(x) = Txt(ini, s, k, def); },
            [=](const T& x, IFiscalNFSeProvider&) { return a(x); }};
  }
  template <class A>
  static Campo<T> Int(std::string k, A a) {
    return {k,
            [=](const pk::IniFile& ini, const std::string& s, IFiscalNFSeProvider&, T& x) {
              a(x) = static_cast<std::remove_reference_t<decltype(a(x))>>(LerInteiro(Txt(ini, s, k)));
            },
            [=](const T& x, IFiscalNFSeProvider&) { return std::to_string(a(x)); }};
  }
  template <class A>
  static Campo<T> Dec(std::string k, A a) {
    return {k, [=](const pk::IniFile& ini, const std::string& s, IFiscalNFSeProvider&, T& x) { a(x) = LerDecimal(Txt(ini, s, k)); },
            [=](const T& x, IFiscalNFSeProvider&) { return EscreverDecimal(a(x)); }};
  }
  template <class A>
  static Campo<T> Data(std::string k, A a) {
    return {k, [=](const pk::IniFile& ini, const std::string& s, IFiscalNFSeProvider&, T& x) { a(x) = LerData(Txt(ini, s, k)); },
            [=](const T& x, IFiscalNFSeProvider&) { return fiscal::FormatDateTime("dd/mm/yyyy", a(x)); }};
  }
  // A code of the shared conversions (an unknown one reads as the table's first value).
  template <class A, class De, class Para>
  static Campo<T> Cod(std::string k, A a, std::string def, De de, Para para) {
    return {k,
            [=](const pk::IniFile& ini, const std::string& s, IFiscalNFSeProvider&, T& x) {
              bool ok = false;
              a(x) = de(ok, Txt(ini, s, k, def));
            },
            [=](const T& x, IFiscalNFSeProvider&) { return para(a(x)); }};
  }
  // A code of the active platform's provider.
  template <class A, class V>
  static Campo<T> Prov(std::string k, A a, std::string def,
                       V (IFiscalNFSeProvider::*de)(bool&, const std::string&),
                       std::string (IFiscalNFSeProvider::*para)(V)) {
    return {k,
            [=](const pk::IniFile& ini, const std::string& s, IFiscalNFSeProvider& p, T& x) {
              bool ok = false;
              a(x) = (p.*de)(ok, Txt(ini, s, k, def));
            },
            [=](const T& x, IFiscalNFSeProvider& p) { return (p.*para)(a(x)); }};
  }
  // The keys a person's identification, address and contact share wherever they stand: the
  // identification's five (its document under `chaveDocumento`), the address keys named, in that
  // order, and the telephone and e-mail.
  template <class A>
  static Campos<T> Identificacao(A a, std::string chaveDocumento) {
    return {Texto(chaveDocumento, Sub(a, &TIdentificacao::CpfCnpj)),
            Texto("InscricaoMunicipal", Sub(a, &TIdentificacao::InscricaoMunicipal)),
            Texto("NIF", Sub(a, &TIdentificacao::Nif)),
            Cod("cNaoNIF", Sub(a, &TIdentificacao::cNaoNIF), "0", StrToNaoNIF, NaoNIFToStr),
            Texto("CAEPF", Sub(a, &TIdentificacao::CAEPF))};
  }
  template <class A>
  static Campos<T> Endereco(A a, std::initializer_list<std::string_view> chaves) {
    static const std::pair<std::string_view, std::string TEndereco::*> kCampos[] = {
        {"TipoLogradouro", &TEndereco::TipoLogradouro}, {"Logradouro", &TEndereco::Endereco},
        {"Numero", &TEndereco::Numero},                 {"Complemento", &TEndereco::Complemento},
        {"Bairro", &TEndereco::Bairro},                 {"CodigoMunicipio", &TEndereco::CodigoMunicipio},
        {"xMunicipio", &TEndereco::xMunicipio},         {"UF", &TEndereco::UF},
        {"CEP", &TEndereco::CEP},                       {"xPais", &TEndereco::xPais}};
    Campos<T> r;
    for (std::string_view k : chaves) {
      if (k == "CodigoPais") {
        r.push_back(Int(std::string(k), Sub(a, &TEndereco::CodigoPais)));
        continue;
      }
      for (const auto& [chave, campo] : kCampos)
        if (chave == k) r.push_back(Texto(std::string(k), Sub(a, campo)));
    }
    return r;
  }
  template <class A>
  static Campos<T> Contato(A a) {
    return {Texto("Telefone", Sub(a, &TContato::Telefone)), Texto("Email", Sub(a, &TContato::Email))};
  }
  static Campo<T> SoLeitura(Campo<T> c) {
    c.texto = nullptr;
    return c;
  }
  static Campo<T> SoEscrita(Campo<T> c) {
    c.ler = nullptr;
    return c;
  }
  // Rows written only when `se` holds (an optional block of a section, such as its address).
  static Campos<T> Bloco(bool (*se)(const T&), Campos<T> cs) {
    for (auto& c : cs) c.escreverSe = se;
    return cs;
  }
};

// The field `f` of the row's object, for const and non-const alike.
#define F(f) [](auto& x) -> auto& { return x.f; }

template <class T>
Campos<T> Juntar(std::initializer_list<Campos<T>> partes) {
  Campos<T> r;
  for (const auto& p : partes) r.insert(r.end(), p.begin(), p.end());
  return r;
}

template <class T>
void Ler(const pk::IniFile& ini, const std::string& s, IFiscalNFSeProvider& p, const Campos<T>& cs, T& x) {
  for (const auto& c : cs)
    if (c.ler) c.ler(ini, s, p, x);
}

// ---- the tables

const Campos<TNFSe>& IdentificacaoNFSe() {
  static const Campos<TNFSe> c = {Tipos<TNFSe>::Texto("Numero", F(Numero))};
  return c;
}

const Campos<TNFSe>& IdentificacaoRps() {
  using D = Tipos<TNFSe>;
  static const Campos<TNFSe> c = {
      D::Prov("SituacaoTrib", F(SituacaoTrib), "tp", &IFiscalNFSeProvider::StrToSituacaoTrib,
              &IFiscalNFSeProvider::SituacaoTribToStr),
      D::Prov("Producao", F(Producao), "1", &IFiscalNFSeProvider::StrToSimNao, &IFiscalNFSeProvider::SimNaoToStr),
      D::Cod("Status", F(StatusRps), "1", StrToStatusRPS, StatusRPSToStr),
      D::Texto("OutrasInformacoes", F(OutrasInformacoes)),
      // Read only when present (a value "FIM" counting as absent).
      [] {
        auto c = D::Prov("TipoTributacaoRps", F(TipoTributacaoRPS), "", &IFiscalNFSeProvider::StrToTipoTributacaoRPS,
                         &IFiscalNFSeProvider::TipoTributacaoRPSToStr);
        auto ler = c.ler;
        c.ler = [ler](const pk::IniFile& ini, const std::string& s, IFiscalNFSeProvider& p, TNFSe& n) {
          if (ini.valueExists(s, "TipoTributacaoRps") && Txt(ini, s, "TipoTributacaoRps") != "FIM") ler(ini, s, p, n);
        };
        return c;
      }(),
      D::SoLeitura(D::Int("Situacao", F(Situacao))),
      D::Texto("SeriePrestacao", F(SeriePrestacao)),
      D::Texto("Numero", F(IdentificacaoRps.Numero), "0"),
      D::Texto("Serie", F(IdentificacaoRps.Serie), "0"),
      D::Prov("Tipo", F(IdentificacaoRps.Tipo), "1", &IFiscalNFSeProvider::StrToTipoRPS,
              &IFiscalNFSeProvider::TipoRPSToStr),
      // Read into both dates of the invoice.
      {"DataEmissao",
       [](const pk::IniFile& ini, const std::string& s, IFiscalNFSeProvider&, TNFSe& n) {
         n.DataEmissao = n.DataEmissaoRps = LerData(Txt(ini, s, "DataEmissao"));
       },
       [](const TNFSe& n, IFiscalNFSeProvider&) { return fiscal::FormatDateTime("dd/mm/yyyy", n.DataEmissao); }},
      D::Data("Competencia", F(Competencia)),
      D::SoLeitura(D::Data("Vencimento", F(Vencimento))),
      D::Cod("NaturezaOperacao", F(NaturezaOperacao), "0", StrToNaturezaOperacao, NaturezaOperacaoToStr),
      D::Dec("PercentualCargaTributaria", F(PercentualCargaTributaria)),
      D::Dec("ValorCargaTributaria", F(ValorCargaTributaria)),
      D::Dec("PercentualCargaTributariaMunicipal", F(PercentualCargaTributariaMunicipal)),
      D::Dec("ValorCargaTributariaMunicipal", F(ValorCargaTributariaMunicipal)),
      D::Dec("PercentualCargaTributariaEstadual", F(PercentualCargaTributariaEstadual)),
      D::Dec("ValorCargaTributariaEstadual", F(ValorCargaTributariaEstadual)),
      D::Texto("verAplic", F(verAplic), "FiscalNFSe-1.00"),
      D::Cod("tpEmit", F(tpEmit), "1", StrTotpEmit, tpEmitToStr),
      D::Cod("RegRec", F(RegRec), "", StrToRegRec, RegRecToStr),
  };
  return c;
}

const Campos<TNFSe>& RpsSubstituido() {
  using D = Tipos<TNFSe>;
  static const Campos<TNFSe> c = {
      D::Texto("Numero", F(RpsSubstituido.Numero)),
      D::Texto("Serie", F(RpsSubstituido.Serie)),
      D::Prov("Tipo", F(RpsSubstituido.Tipo), "1", &IFiscalNFSeProvider::StrToTipoRPS, &IFiscalNFSeProvider::TipoRPSToStr),
  };
  return c;
}

const Campos<TNFSe>& Prestador() {
  using D = Tipos<TNFSe>;
  static const Campos<TNFSe> c = Juntar<TNFSe>({
      {
          D::Prov("Regime", F(RegimeEspecialTributacao), "0", &IFiscalNFSeProvider::StrToRegimeEspecialTributacao,
                  &IFiscalNFSeProvider::RegimeEspecialTributacaoToStr),
          D::Prov("OptanteSN", F(OptanteSimplesNacional), "1", &IFiscalNFSeProvider::StrToSimNao,
                  &IFiscalNFSeProvider::SimNaoToStr),
          D::Cod("opSimpNac", F(OptanteSN), "2", StrToOptanteSN, OptanteSNToStr),
          D::Prov("IncentivadorCultural", F(IncentivadorCultural), "1", &IFiscalNFSeProvider::StrToSimNao,
                  &IFiscalNFSeProvider::SimNaoToStr),
          // Read only when present and not empty.
          {"RegimeApuracaoSN",
           [](const pk::IniFile& ini, const std::string& s, IFiscalNFSeProvider&, TNFSe& n) {
             const std::string v = Txt(ini, s, "RegimeApuracaoSN");
             bool ok = false;
             if (!v.empty()) n.RegimeApuracaoSN = StrToRegimeApuracaoSN(ok, v);
           },
           nullptr},
      },
      D::Identificacao(F(Prestador.IdentificacaoPrestador), "CNPJ"),
      {
          D::Texto("RazaoSocial", F(Prestador.RazaoSocial)),
          D::Texto("NomeFantasia", F(Prestador.NomeFantasia)),
          D::SoLeitura(D::Texto("xMunicipio", F(Prestador.Endereco.xMunicipio))),
          // The state is read twice: as the state code (São Paulo when absent) and as text.
          {"UF",
           [](const pk::IniFile& ini, const std::string& s, IFiscalNFSeProvider&, TNFSe& n) {
             n.Prestador.cUF = CodigoUF(Txt(ini, s, "UF", "SP"));
           },
           nullptr},
      },
      D::Endereco(F(Prestador.Endereco),
                  {"Logradouro", "Numero", "Complemento", "Bairro", "CodigoMunicipio", "UF", "CodigoPais", "xPais", "CEP"}),
      D::Contato(F(Prestador.Contato)),
  });
  return c;
}

const Campos<TDadosTomador>& Tomador() {
  using D = Tipos<TDadosTomador>;
  static const Campos<TDadosTomador> c = Juntar<TDadosTomador>({
      {D::Prov("Tipo", F(IdentificacaoTomador.Tipo), "1", &IFiscalNFSeProvider::StrToTipoPessoa,
               &IFiscalNFSeProvider::TipoPessoaToStr)},
      D::Identificacao(F(IdentificacaoTomador), "CNPJCPF"),
      {
          D::Texto("InscricaoEstadual", F(IdentificacaoTomador.InscricaoEstadual)),
          D::Texto("RazaoSocial", F(RazaoSocial)),
      },
      D::Endereco(F(Endereco), {"TipoLogradouro", "Logradouro", "Numero", "Complemento", "Bairro", "CodigoMunicipio",
                                "xMunicipio", "UF", "CodigoPais", "CEP", "xPais"}),
      D::Contato(F(Contato)),
      {
          D::Prov("AtualizaTomador", F(AtualizaTomador), "1", &IFiscalNFSeProvider::StrToSimNao,
                  &IFiscalNFSeProvider::SimNaoToStr),
          D::Prov("TomadorExterior", F(TomadorExterior), "1", &IFiscalNFSeProvider::StrToSimNao,
                  &IFiscalNFSeProvider::SimNaoToStr),
      },
  });
  return c;
}

template <class T>
bool TemEndereco(const T& x) {
  return !x.Endereco.Endereco.empty() || !x.Endereco.CEP.empty();
}

const Campos<TDadosIntermediario>& Intermediario() {
  using D = Tipos<TDadosIntermediario>;
  static const Campos<TDadosIntermediario> c = Juntar<TDadosIntermediario>({
      D::Identificacao(F(Identificacao), "CNPJCPF"),
      {D::Texto("RazaoSocial", F(RazaoSocial))},
      D::Bloco(TemEndereco<TDadosIntermediario>,
               Juntar<TDadosIntermediario>({
                   D::Endereco(F(Endereco), {"Logradouro", "Numero", "Complemento", "Bairro", "CodigoMunicipio",
                                             "xMunicipio", "UF", "CodigoPais", "CEP"}),
                   {D::SoEscrita(D::Texto("xPais", F(Endereco.xPais)))},  // reading ignores it
               })),
      D::Contato(F(Contato)),
  });
  return c;
}

const Campos<TDadosConstrucaoCivil>& ConstrucaoCivil() {
  using D = Tipos<TDadosConstrucaoCivil>;
  static const Campos<TDadosConstrucaoCivil> c = Juntar<TDadosConstrucaoCivil>({
      {
          D::Texto("CodigoObra", F(CodigoObra)),
          D::Texto("Art", F(Art)),
          D::Texto("inscImobFisc", F(inscImobFisc)),
      },
      D::Bloco(TemEndereco<TDadosConstrucaoCivil>,
               D::Endereco(F(Endereco), {"CEP", "xMunicipio", "UF", "Logradouro", "Numero", "Complemento", "Bairro"})),
  });
  return c;
}

const Campos<TDadosServico>& Servico() {
  using D = Tipos<TDadosServico>;
  static const Campos<TDadosServico> c = {
      D::Texto("ItemListaServico", F(ItemListaServico)),
      D::Texto("CodigoCnae", F(CodigoCnae)),
      D::Texto("CodigoTributacaoMunicipio", F(CodigoTributacaoMunicipio)),
      D::Texto("Discriminacao", F(Discriminacao)),
      D::Texto("CodigoMunicipio", F(CodigoMunicipio)),
      D::Int("CodigoPais", F(CodigoPais)),
      D::Prov("ExigibilidadeISS", F(ExigibilidadeISS), "1", &IFiscalNFSeProvider::StrToExigibilidadeISS,
              &IFiscalNFSeProvider::ExigibilidadeISSToStr),
      D::Int("MunicipioIncidencia", F(MunicipioIncidencia)),
      D::Texto("UFPrestacao", F(UFPrestacao)),
      D::Prov("ResponsavelRetencao", F(ResponsavelRetencao), "", &IFiscalNFSeProvider::StrToResponsavelRetencao,
              &IFiscalNFSeProvider::ResponsavelRetencaoToStr),
      D::SoLeitura(D::Cod("TipoLancamento", F(TipoLancamento), "P", StrToTipoLancamento, TipoLancamentoToStr)),
      D::Cod("Operacao", F(Operacao), "", StrToOperacao, OperacaoToStr),
      D::Prov("Tributacao", F(Tributacao), "", &IFiscalNFSeProvider::StrToTributacao,
              &IFiscalNFSeProvider::TributacaoToStr),
      D::SoLeitura(D::Dec("ValorTotalRecebido", F(ValorTotalRecebido))),
      D::Texto("CodigoNBS", F(CodigoNBS)),
      D::Texto("CodigoInterContr", F(CodigoInterContr)),
      D::SoLeitura(D::Texto("CFPS", F(CFPS))),
  };
  return c;
}

const Campos<TItemServicoCollectionItem>& Item() {
  using D = Tipos<TItemServicoCollectionItem>;
  auto dec = [](const char* k, auto a) { return D::SoLeitura(D::Dec(k, a)); };
  static const Campos<TItemServicoCollectionItem> c = {
      D::Texto("Descricao", F(Descricao)),
      D::Texto("CodServico", F(CodServ)),
      D::Texto("codLCServico", F(CodLCServ)),
      D::Texto("CodigoCnae", F(CodigoCnae)),
      D::Texto("ItemListaServico", F(ItemListaServico)),
      D::SoLeitura(D::Cod("TipoUnidade", F(TipoUnidade), "2", StrToUnidade, UnidadeToStr)),
      D::SoLeitura(D::Texto("Unidade", F(Unidade))),
      D::Dec("Quantidade", F(Quantidade)),
      D::Dec("ValorUnitario", F(ValorUnitario)),
      dec("QtdeDiaria", F(QtdeDiaria)),
      dec("ValorTaxaTurismo", F(ValorTaxaTurismo)),
      D::Dec("ValorDeducoes", F(ValorDeducoes)),
      D::SoLeitura(D::Texto("xJustDeducao", F(xJustDeducao))),
      dec("AliqReducao", F(AliqReducao)),
      dec("ValorReducao", F(ValorReducao)),
      D::Dec("ValorIss", F(ValorISS)),
      D::Dec("Aliquota", F(Aliquota)),
      D::Dec("BaseCalculo", F(BaseCalculo)),
      D::Dec("DescontoIncondicionado", F(DescontoIncondicionado)),
      dec("DescontoCondicionado", F(DescontoCondicionado)),
      dec("AliqISSST", F(AliqISSST)),
      dec("ValorISSST", F(ValorISSST)),
      dec("ValorBCCSLL", F(ValorBCCSLL)),
      dec("AliqRetCSLL", F(AliqRetCSLL)),
      dec("ValorCSLL", F(ValorCSLL)),
      dec("ValorBCPIS", F(ValorBCPIS)),
      dec("AliqRetPIS", F(AliqRetPIS)),
      dec("ValorPIS", F(ValorPIS)),
      dec("ValorBCCOFINS", F(ValorBCCOFINS)),
      dec("AliqRetCOFINS", F(AliqRetCOFINS)),
      dec("ValorCOFINS", F(ValorCOFINS)),
      dec("ValorBCINSS", F(ValorBCINSS)),
      dec("AliqRetINSS", F(AliqRetINSS)),
      dec("ValorINSS", F(ValorINSS)),
      dec("ValorBCRetIRRF", F(ValorBCRetIRRF)),
      dec("AliqRetIRRF", F(AliqRetIRRF)),
      dec("ValorIRRF", F(ValorIRRF)),
      D::Dec("ValorTotal", F(ValorTotal)),
      D::Prov("Tributavel", F(Tributavel), "1", &IFiscalNFSeProvider::StrToSimNao, &IFiscalNFSeProvider::SimNaoToStr),
      D::SoLeitura(D::Prov("TribMunPrestador", F(TribMunPrestador), "1", &IFiscalNFSeProvider::StrToSimNao,
                           &IFiscalNFSeProvider::SimNaoToStr)),
      D::SoLeitura(D::Texto("CodMunPrestacao", F(CodMunPrestacao))),
      D::SoLeitura(D::Int("SituacaoTributaria", F(SituacaoTributaria))),
      dec("ValorISSRetido", F(ValorISSRetido)),
  };
  return c;
}

const Campos<TComExterior>& ComercioExterior() {
  using D = Tipos<TComExterior>;
  static const Campos<TComExterior> c = {
      D::Cod("mdPrestacao", F(mdPrestacao), "0", StrTomdPrestacao, mdPrestacaoToStr),
      D::Cod("vincPrest", F(vincPrest), "0", StrTovincPrest, vincPrestToStr),
      D::Int("tpMoeda", F(tpMoeda)),
      D::Dec("vServMoeda", F(vServMoeda)),
      D::Cod("mecAFComexP", F(mecAFComexP), "00", StrTomecAFComexP, mecAFComexPToStr),
      D::Cod("mecAFComexT", F(mecAFComexT), "00", StrTomecAFComexT, mecAFComexTToStr),
      D::Cod("movTempBens", F(movTempBens), "00", StrToMovTempBens, MovTempBensToStr),
      D::Texto("nDI", F(nDI)),
      D::Texto("nRE", F(nRE)),
      D::Int("mdic", F(mdic)),
  };
  return c;
}

const Campos<TLocacao>& Locacao() {
  using D = Tipos<TLocacao>;
  static const Campos<TLocacao> c = {
      D::Cod("categ", F(categ), "1", StrTocateg, categToStr),
      D::Cod("objeto", F(objeto), "1", StrToobjeto, objetoToStr),
      D::Texto("extensao", F(extensao)),
      D::Int("nPostes", F(nPostes)),
  };
  return c;
}

const Campos<TEvento>& Evento() {
  using D = Tipos<TEvento>;
  static const Campos<TEvento> c = Juntar<TEvento>({
      {
          D::Texto("xNome", F(xNome)),
          D::Data("dtIni", F(dtIni)),
          D::Data("dtFim", F(dtFim)),
          D::Texto("idAtvEvt", F(idAtvEvt)),
          D::SoLeitura(D::Texto("Numero", F(Endereco.Numero))),  // writing leaves it out
      },
      D::Endereco(F(Endereco), {"CEP", "xMunicipio", "UF", "Logradouro", "Complemento", "Bairro"}),
  });
  return c;
}

const Campos<TExplRod>& Rodoviaria() {
  using D = Tipos<TExplRod>;
  static const Campos<TExplRod> c = {
      D::Cod("categVeic", F(categVeic), "00", StrTocategVeic, categVeicToStr),
      D::Int("nEixos", F(nEixos)),
      D::Cod("rodagem", F(rodagem), "1", StrTorodagem, rodagemToStr),
      D::Texto("placa", F(placa)),
      D::Texto("sentido", F(sentido)),
      D::Texto("codAcessoPed", F(codAcessoPed)),
      D::Texto("codContrato", F(codContrato)),
  };
  return c;
}

const Campos<TinfoCompl>& InformacoesComplementares() {
  using D = Tipos<TinfoCompl>;
  static const Campos<TinfoCompl> c = {
      D::Texto("idDocTec", F(idDocTec)),
      D::Texto("docRef", F(docRef)),
      D::Texto("xInfComp", F(xInfComp)),
  };
  return c;
}

const Campos<TValores>& Valores() {
  using D = Tipos<TValores>;
  static const Campos<TValores> c = {
      D::Dec("ValorServicos", F(ValorServicos)),
      D::Dec("ValorDeducoes", F(ValorDeducoes)),
      D::Dec("AliquotaDeducoes", F(AliquotaDeducoes)),
      D::Dec("ValorPis", F(ValorPis)),
      D::Dec("AliquotaPis", F(AliquotaPis)),
      D::Dec("ValorCofins", F(ValorCofins)),
      D::Dec("AliquotaCofins", F(AliquotaCofins)),
      D::Dec("ValorInss", F(ValorInss)),
      D::SoLeitura(D::Dec("AliquotaInss", F(AliquotaInss))),
      D::Dec("ValorIr", F(ValorIr)),
      D::SoLeitura(D::Dec("AliquotaIr", F(AliquotaIr))),
      D::Dec("ValorCsll", F(ValorCsll)),
      D::SoLeitura(D::Dec("AliquotaCsll", F(AliquotaCsll))),
      D::Prov("ISSRetido", F(IssRetido), "0", &IFiscalNFSeProvider::StrToSituacaoTributaria,
              &IFiscalNFSeProvider::SituacaoTributariaToStr),
      D::Dec("OutrasRetencoes", F(OutrasRetencoes)),
      D::Dec("DescontoIncondicionado", F(DescontoIncondicionado)),
      D::Dec("DescontoCondicionado", F(DescontoCondicionado)),
      D::Dec("BaseCalculo", F(BaseCalculo)),
      D::Dec("Aliquota", F(Aliquota)),
      D::Dec("AliquotaSN", F(AliquotaSN)),
      D::Dec("ValorIss", F(ValorIss)),
      D::Dec("ValorIssRetido", F(ValorIssRetido)),
      D::Dec("ValorLiquidoNfse", F(ValorLiquidoNfse)),
      D::Dec("ValorRecebido", F(ValorRecebido)),
  };
  return c;
}

const Campos<TDocDeducaoCollectionItem>& DocumentoDeducao() {
  using D = Tipos<TDocDeducaoCollectionItem>;
  static const Campos<TDocDeducaoCollectionItem> c = {
      D::Texto("chNFSe", F(chNFSe)),
      D::Texto("chNFe", F(chNFe)),
      D::SoLeitura(D::Texto("nDocFisc", F(nDocFisc))),
      D::Texto("nDoc", F(nDoc)),
      D::Cod("tpDedRed", F(tpDedRed), "1", StrTotpDedRed, tpDedRedToStr),
      D::Texto("xDescOutDed", F(xDescOutDed)),
      D::Data("dtEmiDoc", F(dtEmiDoc)),
      D::Dec("vDedutivelRedutivel", F(vDedutivelRedutivel)),
      D::Dec("vDeducaoReducao", F(vDeducaoReducao)),
      D::Texto("cMunNFSeMun", F(NFSeMun.cMunNFSeMun)),
      D::Texto("nNFSeMun", F(NFSeMun.nNFSeMun)),
      D::Texto("cVerifNFSeMun", F(NFSeMun.cVerifNFSeMun)),
      D::Texto("nNFS", F(NFNFS.nNFS)),
      D::Texto("modNFS", F(NFNFS.modNFS)),
      D::Texto("serieNFS", F(NFNFS.serieNFS)),
  };
  return c;
}

const Campos<TInfoPessoa>& Fornecedor() {
  using D = Tipos<TInfoPessoa>;
  static const Campos<TInfoPessoa> c = Juntar<TInfoPessoa>({
      D::Identificacao(F(Identificacao), "CNPJCPF"),
      D::Endereco(F(Endereco), {"Logradouro", "Numero", "Complemento", "Bairro", "CEP", "xMunicipio", "UF"}),
      D::Contato(F(Contato)),
  });
  return c;
}

const Campos<TtribMun>& TribMun() {
  using D = Tipos<TtribMun>;
  static const Campos<TtribMun> c = {
      D::Cod("tribISSQN", F(tribISSQN), "1", StrTotribISSQN, tribISSQNToStr),
      D::Int("cPaisResult", F(cPaisResult)),
      D::Cod("tpBM", F(tpBM), "1", StrTotpBM, tpBMToStr),
      D::Texto("nBM", F(nBM)),
      D::Dec("vRedBCBM", F(vRedBCBM)),
      D::Dec("pRedBCBM", F(pRedBCBM)),
      D::Cod("tpSusp", F(tpSusp), "", StrTotpSusp, tpSuspToStr),
      D::Texto("nProcesso", F(nProcesso)),
      D::Cod("tpImunidade", F(tpImunidade), "", StrTotpImunidade, tpImunidadeToStr),
      D::Dec("pAliq", F(pAliq)),
      D::Cod("tpRetISSQN", F(tpRetISSQN), "", StrTotpRetISSQN, tpRetISSQNToStr),
  };
  return c;
}

const Campos<TtribFed>& TribFederal() {
  using D = Tipos<TtribFed>;
  static const Campos<TtribFed> c = {
      D::Cod("CST", F(CST), "", StrToCST, CSTToStr),
      D::Dec("vBCPisCofins", F(vBCPisCofins)),
      D::Dec("pAliqPis", F(pAliqPis)),
      D::Dec("pAliqCofins", F(pAliqCofins)),
      D::Dec("vPis", F(vPis)),
      D::Dec("vCofins", F(vCofins)),
      D::Cod("tpRetPisCofins", F(tpRetPisCofins), "", StrTotpRetPisCofins, tpRetPisCofinsToStr),
      D::Dec("vRetCP", F(vRetCP)),
      D::Dec("vRetIRRF", F(vRetIRRF)),
      D::Dec("vRetCSLL", F(vRetCSLL)),
  };
  return c;
}

const Campos<TtotTrib>& TotTrib() {
  using D = Tipos<TtotTrib>;
  static const Campos<TtotTrib> c = {
      D::Cod("indTotTrib", F(indTotTrib), "0", StrToindTotTrib, indTotTribToStr),
      D::Dec("pTotTribSN", F(pTotTribSN)),
      D::Dec("vTotTribFed", F(vTotTribFed)),
      D::Dec("vTotTribEst", F(vTotTribEst)),
      D::Dec("vTotTribMun", F(vTotTribMun)),
      D::Dec("pTotTribFed", F(pTotTribFed)),
      D::Dec("pTotTribEst", F(pTotTribEst)),
      D::Dec("pTotTribMun", F(pTotTribMun)),
  };
  return c;
}

const Campos<TCondicaoPagamento>& CondicaoPagamento() {
  using D = Tipos<TCondicaoPagamento>;
  static const Campos<TCondicaoPagamento> c = {
      D::Int("QtdParcela", F(QtdParcela)),
      D::Prov("Condicao", F(Condicao), "A_VISTA", &IFiscalNFSeProvider::StrToCondicaoPag,
              &IFiscalNFSeProvider::CondicaoPagToStr),
  };
  return c;
}

const Campos<TParcelasCollectionItem>& Parcela() {
  using D = Tipos<TParcelasCollectionItem>;
  static const Campos<TParcelasCollectionItem> c = {
      D::Texto("Parcela", F(Parcela)),
      D::Data("DataVencimento", F(DataVencimento)),
      D::Dec("Valor", F(Valor)),
  };
  return c;
}

#undef F

// Writes the form through the INI layer. A line break inside a value would start new keys and
// sections when the form is read back, and the form has no escape for it (reading turns "\x0A" into
// a line break before anything else): it is written as the platform's line-break sign, which the
// print-out and the platform read as one.
class Escritor {
 public:
  explicit Escritor(IFiscalNFSeProvider& p) : p_(p) {
    const std::string& q = p.ConfigGeral().QuebradeLinha;
    quebra_ = q.empty() ? ";" : q;
    ini_.setBlankLineBeforeNewSection(false);  // the form has none between sections
  }
  template <class T>
  void Secao(const std::string& s, const Campos<T>& cs, const T& x) {
    for (const auto& c : cs) {
      if (!c.texto || (c.escreverSe && !c.escreverSe(x))) continue;
      std::string v = c.texto(x, p_);
      if (v.find_first_of("\r\n") != std::string::npos) {
        fiscal::ReplaceAll(v, "\r\n", "\n");
        fiscal::ReplaceAll(v, "\r", "\n");
        fiscal::ReplaceAll(v, "\n", quebra_);
      }
      ini_.writeString(s, c.chave, v);
    }
  }
  std::string Texto() const { return ini_.text(); }

 private:
  IFiscalNFSeProvider& p_;
  std::string quebra_;
  pk::IniFile ini_;
};

}  // namespace

bool TNotaFiscal::LerArqIni(const std::string& AIniString) {
  auto& p = ProviderDeNota();
  std::string texto;
  if (AIniString.find('[') != std::string::npos && AIniString.find(']') != std::string::npos &&
      AIniString.find('=') != std::string::npos) {
    texto = DesfazerEscapes(AIniString);
  } else {
    if (AIniString.empty() || (AIniString.find('<') != std::string::npos && AIniString.find('>') != std::string::npos) ||
        AIniString.size() >= 255)
      throw EFiscalNFSeException("String INI informada não é válida.");
    const pk::FileBytes lido = pk::readRegularFile(AIniString, kMaxArquivoIniBytes);
    if (lido.status == pk::FileBytes::Status::Missing) throw EFiscalNFSeException("Arquivo: " + AIniString + " não encontrado.");
    if (!lido.read()) throw EFiscalNFSeException("Arquivo: " + AIniString + " não pôde ser lido (" + lido.reason + ").");
    texto = pk::codepage::toUtf8(lido.bytes);
  }
  pk::IniFile ini;
  ini.setTrimValues(false);
  ini.loadText(texto);
  TNFSe& n = *FNFSe;
  // A section that is absent leaves its fields as they are.
  auto ler = [&](const std::string& s, const auto& campos, auto& alvo) {
    if (ini.sectionExists(s)) Ler(ini, s, p, campos, alvo);
  };

  if (ini.sectionExists("IdentificacaoNFSe")) {
    Ler(ini, "IdentificacaoNFSe", p, IdentificacaoNFSe(), n);
    // A random code that is neither the number nor one of the forbidden ones.
    const long long numero = LerInteiro(n.Numero);
    static const long long kProibidos[] = {0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666,
                                           77777777, 88888888, 99999999, 12345678, 23456789, 34567890, 45678901,
                                           56789012, 67890123, 78901234, 89012345, 90123456, 1234567};
    for (;;) {
      long long c = fiscal::RandomInt(99999999u);
      bool proibido = c == numero;
      for (long long x : kProibidos) proibido = proibido || c == x;
      if (!proibido) {
        n.cNFSe = static_cast<std::int32_t>(c);
        break;
      }
    }
  }
  ler("IdentificacaoRps", IdentificacaoRps(), n);
  ler("RpsSubstituido", RpsSubstituido(), n);
  ler("Prestador", Prestador(), n);
  ler("Tomador", Tomador(), n.Tomador);
  ler("Intermediario", Intermediario(), n.Intermediario);
  ler("ConstrucaoCivil", ConstrucaoCivil(), n.ConstrucaoCivil);

  auto& sv = n.Servico;
  ler("Servico", Servico(), sv);
  // Items until one whose description is "FIM", which is what an absent section gives.
  for (int i = 1;; ++i) {
    const std::string s = "Itens" + Num3(i);
    if (Txt(ini, s, "Descricao", "FIM") == "FIM") break;
    Ler(ini, s, p, Item(), sv.ItemServico.New());
  }
  ler("ComercioExterior", ComercioExterior(), sv.comExt);
  ler("LocacaoSubLocacao", Locacao(), sv.Locacao);
  ler("Evento", Evento(), sv.Evento);
  ler("Rodoviaria", Rodoviaria(), sv.ExplRod);
  ler("InformacoesComplementares", InformacoesComplementares(), sv.infoCompl);

  auto& v = sv.Valores;
  ler("Valores", Valores(), v);
  for (int i = 1; ini.sectionExists("DocumentosDeducoes" + Num3(i)); ++i) {
    auto& d = v.DocDeducao.New();
    Ler(ini, "DocumentosDeducoes" + Num3(i), p, DocumentoDeducao(), d);
    ler("DocumentosDeducoesFornecedor" + Num3(i), Fornecedor(), d.fornec);
  }
  ler("tribMun", TribMun(), v.tribMun);
  ler("tribFederal", TribFederal(), v.tribFed);
  ler("totTrib", TotTrib(), v.totTrib);

  ler("CondicaoPagamento", CondicaoPagamento(), n.CondicaoPagamento);
  for (int i = 1;; ++i) {
    const std::string s = "Parcelas" + Num2(i);
    if (Txt(ini, s, "Parcela", "FIM") == "FIM") break;
    Ler(ini, s, p, Parcela(), n.CondicaoPagamento.Parcelas.New());
  }
  return true;
}

std::string TNotaFiscal::GerarNFSeIni() {
  auto& p = ProviderDeNota();
  const TNFSe& n = *FNFSe;
  Escritor W(p);

  W.Secao("IdentificacaoNFSe", IdentificacaoNFSe(), n);
  W.Secao("IdentificacaoRps", IdentificacaoRps(), n);
  if (!n.RpsSubstituido.Numero.empty()) W.Secao("RpsSubstituido", RpsSubstituido(), n);
  W.Secao("Prestador", Prestador(), n);
  W.Secao("Tomador", Tomador(), n.Tomador);
  if (!n.Intermediario.Identificacao.CpfCnpj.empty()) W.Secao("Intermediario", Intermediario(), n.Intermediario);
  if (!n.ConstrucaoCivil.CodigoObra.empty()) W.Secao("ConstrucaoCivil", ConstrucaoCivil(), n.ConstrucaoCivil);

  const auto& sv = n.Servico;
  W.Secao("Servico", Servico(), sv);
  for (int i = 0; i < sv.ItemServico.Count(); ++i) W.Secao("Itens" + Num3(i + 1), Item(), sv.ItemServico[i]);
  if (sv.comExt.tpMoeda != 0 || sv.comExt.vServMoeda > 0) W.Secao("ComercioExterior", ComercioExterior(), sv.comExt);
  if (!sv.Locacao.extensao.empty() || sv.Locacao.nPostes > 0) W.Secao("LocacaoSubLocacao", Locacao(), sv.Locacao);
  if (!sv.Evento.xNome.empty() || sv.Evento.dtIni > 0 || sv.Evento.dtFim > 0) W.Secao("Evento", Evento(), sv.Evento);
  if (!sv.ExplRod.placa.empty()) W.Secao("Rodoviaria", Rodoviaria(), sv.ExplRod);
  if (!sv.infoCompl.idDocTec.empty() || !sv.infoCompl.docRef.empty() || !sv.infoCompl.xInfComp.empty())
    W.Secao("InformacoesComplementares", InformacoesComplementares(), sv.infoCompl);

  const auto& v = sv.Valores;
  W.Secao("Valores", Valores(), v);
  for (int i = 0; i < v.DocDeducao.Count(); ++i) {
    const auto& d = v.DocDeducao[i];
    W.Secao("DocumentosDeducoes" + Num3(i + 1), DocumentoDeducao(), d);
    if (!d.fornec.Identificacao.CpfCnpj.empty()) W.Secao("DocumentosDeducoesFornecedor" + Num3(i + 1), Fornecedor(), d.fornec);
  }
  const auto& tm = v.tribMun;
  if (tm.pAliq > 0 || tm.pRedBCBM > 0 || tm.vRedBCBM > 0 || tm.cPaisResult > 0) W.Secao("tribMun", TribMun(), tm);
  const auto& tf = v.tribFed;
  if (tf.pAliqPis > 0 || tf.pAliqCofins > 0 || tf.vRetIRRF > 0 || tf.vRetCP > 0) W.Secao("tribFederal", TribFederal(), tf);
  W.Secao("totTrib", TotTrib(), v.totTrib);

  if (n.CondicaoPagamento.QtdParcela > 0) {
    W.Secao("CondicaoPagamento", CondicaoPagamento(), n.CondicaoPagamento);
    for (int i = 0; i < n.CondicaoPagamento.Parcelas.Count(); ++i)
      W.Secao("Parcelas" + Num2(i + 1), Parcela(), n.CondicaoPagamento.Parcelas[i]);
  }
  return W.Texto();
}

}  // namespace nfse
