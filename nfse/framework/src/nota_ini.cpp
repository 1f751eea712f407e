// The invoice INI form: one section per group of the invoice, one key per field, repeated groups as
// numbered sections. Reading knows more keys than writing writes.
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/conversao.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/notas_fiscais.h"
#include "pk/codepage.h"
#include "pk/ini.h"

namespace nfse {

namespace {

// IBGE code of a state abbreviation (exact upper case), 0 for anything else.
int CodigoUF(const std::string& uf) {
  static const std::pair<const char*, int> kUFs[] = {
      {"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53}, {"ES", 32}, {"GO", 52},
      {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15}, {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22},
      {"RJ", 33}, {"RN", 24}, {"RS", 43}, {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17}};
  for (const auto& [sigla, codigo] : kUFs)
    if (uf == sigla) return codigo;
  return 0;
}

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
  char b[8];
  std::snprintf(b, sizeof b, "%03d", n);
  return b;
}
std::string Num2(int n) {
  char b[8];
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

class Leitor {
 public:
  Leitor(const pk::IniFile& ini, IFiscalNFSeProvider& p) : ini_(ini), p_(p) {}
  bool Secao(const std::string& s) const { return ini_.sectionExists(s); }
  bool Tem(const std::string& s, const std::string& k) const { return ini_.valueExists(s, k); }
  std::string Txt(const std::string& s, const std::string& k, const std::string& def = {}) const {
    return ini_.readString(s, k, def);
  }
  long long Int(const std::string& s, const std::string& k) const { return LerInteiro(Txt(s, k)); }
  double Dec(const std::string& s, const std::string& k) const { return LerDecimal(Txt(s, k)); }
  fiscal::TDateTime Data(const std::string& s, const std::string& k) const {
    fiscal::TDateTime d = fiscal::StringToDateTimeFmt(Txt(s, k), "DD/MM/YYYY");
    return d > 0 ? d : fiscal::Now();
  }
  template <class F>
  auto Cod(const std::string& s, const std::string& k, const std::string& def, F conv) const {
    bool ok = false;
    return conv(ok, Txt(s, k, def));
  }
  IFiscalNFSeProvider& P() const { return p_; }

 private:
  const pk::IniFile& ini_;
  IFiscalNFSeProvider& p_;
};

#define PROV(F) [&](bool& ok, const std::string& v) { return L.P().F(ok, v); }
#define COD(F) [&](bool& ok, const std::string& v) { return F(ok, v); }

class Escritor {
 public:
  // A line break inside a value would start new keys and sections when the form is read back, and
  // the form has no escape for it (reading turns "\x0A" into a line break before anything else):
  // it is written as the platform's line-break sign, which the print-out and the platform read as one.
  explicit Escritor(std::string quebra) : quebra_(quebra.empty() ? ";" : std::move(quebra)) {}
  void Secao(const std::string& s) { out_ += "[" + s + "]\r\n"; }
  void Txt(const std::string& k, std::string v) {
    if (v.find_first_of("\r\n") != std::string::npos) {
      fiscal::ReplaceAll(v, "\r\n", "\n");
      fiscal::ReplaceAll(v, "\r", "\n");
      fiscal::ReplaceAll(v, "\n", quebra_);
    }
    out_ += k + "=" + v + "\r\n";
  }
  void Int(const std::string& k, long long v) { Txt(k, std::to_string(v)); }
  void Dec(const std::string& k, double v) { Txt(k, EscreverDecimal(v)); }
  void Data(const std::string& k, fiscal::TDateTime d) { Txt(k, fiscal::FormatDateTime("dd/mm/yyyy", d)); }
  std::string Texto() const { return out_; }

 private:
  std::string quebra_;
  std::string out_;
};

void LerEndereco(const Leitor& L, const std::string& s, TEndereco& e) {
  e.CEP = L.Txt(s, "CEP");
  e.xMunicipio = L.Txt(s, "xMunicipio");
  e.UF = L.Txt(s, "UF");
  e.Endereco = L.Txt(s, "Logradouro");
  e.Numero = L.Txt(s, "Numero");
  e.Complemento = L.Txt(s, "Complemento");
  e.Bairro = L.Txt(s, "Bairro");
}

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
    std::ifstream in(AIniString, std::ios::binary);
    if (!in || !std::filesystem::is_regular_file(AIniString))
      throw EFiscalNFSeException("Arquivo: " + AIniString + " não encontrado.");
    texto = pk::codepage::toUtf8(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  pk::IniFile ini;
  ini.setTrimValues(false);
  ini.loadText(texto);
  Leitor L(ini, p);
  TNFSe& n = *FNFSe;

  std::string s = "IdentificacaoNFSe";
  if (L.Secao(s)) {
    n.Numero = L.Txt(s, "Numero");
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

  s = "IdentificacaoRps";
  if (L.Secao(s)) {
    n.SituacaoTrib = L.Cod(s, "SituacaoTrib", "tp", PROV(StrToSituacaoTrib));
    if (L.Tem(s, "TipoTributacaoRPS") && L.Txt(s, "TipoTributacaoRPS") != "FIM")
      n.TipoTributacaoRPS = L.Cod(s, "TipoTributacaoRPS", "", PROV(StrToTipoTributacaoRPS));
    n.Situacao = static_cast<std::int32_t>(L.Int(s, "Situacao"));
    n.Producao = L.Cod(s, "Producao", "1", PROV(StrToSimNao));
    n.StatusRps = L.Cod(s, "Status", "1", COD(StrToStatusRPS));
    n.OutrasInformacoes = L.Txt(s, "OutrasInformacoes");
    n.SeriePrestacao = L.Txt(s, "SeriePrestacao");
    n.IdentificacaoRps.Numero = L.Txt(s, "Numero", "0");
    n.IdentificacaoRps.Serie = L.Txt(s, "Serie", "0");
    n.IdentificacaoRps.Tipo = L.Cod(s, "Tipo", "1", PROV(StrToTipoRPS));
    n.DataEmissao = L.Data(s, "DataEmissao");
    n.DataEmissaoRps = L.Data(s, "DataEmissao");
    n.Competencia = L.Data(s, "Competencia");
    n.Vencimento = L.Data(s, "Vencimento");
    n.NaturezaOperacao = L.Cod(s, "NaturezaOperacao", "0", COD(StrToNaturezaOperacao));
    n.PercentualCargaTributaria = L.Dec(s, "PercentualCargaTributaria");
    n.ValorCargaTributaria = L.Dec(s, "ValorCargaTributaria");
    n.PercentualCargaTributariaMunicipal = L.Dec(s, "PercentualCargaTributariaMunicipal");
    n.ValorCargaTributariaMunicipal = L.Dec(s, "ValorCargaTributariaMunicipal");
    n.PercentualCargaTributariaEstadual = L.Dec(s, "PercentualCargaTributariaEstadual");
    n.ValorCargaTributariaEstadual = L.Dec(s, "ValorCargaTributariaEstadual");
    n.verAplic = L.Txt(s, "verAplic", "FiscalNFSe-1.00");
    n.tpEmit = L.Cod(s, "tpEmit", "1", COD(StrTotpEmit));
    n.RegRec = L.Cod(s, "RegRec", "", COD(StrToRegRec));
  }

  s = "RpsSubstituido";
  if (L.Secao(s)) {
    n.RpsSubstituido.Numero = L.Txt(s, "Numero");
    n.RpsSubstituido.Serie = L.Txt(s, "Serie");
    n.RpsSubstituido.Tipo = L.Cod(s, "Tipo", "1", PROV(StrToTipoRPS));
  }

  s = "Prestador";
  if (L.Secao(s)) {
    n.RegimeEspecialTributacao = L.Cod(s, "Regime", "0", PROV(StrToRegimeEspecialTributacao));
    n.OptanteSimplesNacional = L.Cod(s, "OptanteSN", "1", PROV(StrToSimNao));
    n.OptanteSN = L.Cod(s, "opSimpNac", "2", COD(StrToOptanteSN));
    n.IncentivadorCultural = L.Cod(s, "IncentivadorCultural", "1", PROV(StrToSimNao));
    if (!L.Txt(s, "RegimeApuracaoSN").empty())
      n.RegimeApuracaoSN = L.Cod(s, "RegimeApuracaoSN", "", COD(StrToRegimeApuracaoSN));
    auto& id = n.Prestador.IdentificacaoPrestador;
    id.CpfCnpj = L.Txt(s, "CNPJ");
    id.InscricaoMunicipal = L.Txt(s, "InscricaoMunicipal");
    id.Nif = L.Txt(s, "NIF");
    id.cNaoNIF = L.Cod(s, "cNaoNIF", "0", COD(StrToNaoNIF));
    id.CAEPF = L.Txt(s, "CAEPF");
    n.Prestador.cUF = CodigoUF(L.Txt(s, "UF", "SP"));
    n.Prestador.RazaoSocial = L.Txt(s, "RazaoSocial");
    n.Prestador.NomeFantasia = L.Txt(s, "NomeFantasia");
    auto& e = n.Prestador.Endereco;
    e.Endereco = L.Txt(s, "Logradouro");
    e.Numero = L.Txt(s, "Numero");
    e.Complemento = L.Txt(s, "Complemento");
    e.Bairro = L.Txt(s, "Bairro");
    e.CodigoMunicipio = L.Txt(s, "CodigoMunicipio");
    e.xMunicipio = L.Txt(s, "xMunicipio");
    e.UF = L.Txt(s, "UF");
    e.CodigoPais = static_cast<std::int32_t>(L.Int(s, "CodigoPais"));
    e.xPais = L.Txt(s, "xPais");
    e.CEP = L.Txt(s, "CEP");
    n.Prestador.Contato.Telefone = L.Txt(s, "Telefone");
    n.Prestador.Contato.Email = L.Txt(s, "Email");
  }

  s = "Tomador";
  if (L.Secao(s)) {
    auto& t = n.Tomador;
    auto& id = t.IdentificacaoTomador;
    id.Tipo = L.Cod(s, "Tipo", "1", PROV(StrToTipoPessoa));
    id.CpfCnpj = L.Txt(s, "CNPJCPF");
    id.InscricaoMunicipal = L.Txt(s, "InscricaoMunicipal");
    id.InscricaoEstadual = L.Txt(s, "InscricaoEstadual");
    id.Nif = L.Txt(s, "NIF");
    id.cNaoNIF = L.Cod(s, "cNaoNIF", "0", COD(StrToNaoNIF));
    id.CAEPF = L.Txt(s, "CAEPF");
    t.RazaoSocial = L.Txt(s, "RazaoSocial");
    t.Endereco.TipoLogradouro = L.Txt(s, "TipoLogradouro");
    t.Endereco.Endereco = L.Txt(s, "Logradouro");
    t.Endereco.Numero = L.Txt(s, "Numero");
    t.Endereco.Complemento = L.Txt(s, "Complemento");
    t.Endereco.Bairro = L.Txt(s, "Bairro");
    t.Endereco.CodigoMunicipio = L.Txt(s, "CodigoMunicipio");
    t.Endereco.xMunicipio = L.Txt(s, "xMunicipio");
    t.Endereco.UF = L.Txt(s, "UF");
    t.Endereco.CodigoPais = static_cast<std::int32_t>(L.Int(s, "CodigoPais"));
    t.Endereco.CEP = L.Txt(s, "CEP");
    t.Endereco.xPais = L.Txt(s, "xPais");
    t.Contato.Telefone = L.Txt(s, "Telefone");
    t.Contato.Email = L.Txt(s, "Email");
    t.AtualizaTomador = L.Cod(s, "AtualizaTomador", "1", PROV(StrToSimNao));
    t.TomadorExterior = L.Cod(s, "TomadorExterior", "1", PROV(StrToSimNao));
  }

  s = "Intermediario";
  if (L.Secao(s)) {
    auto& i = n.Intermediario;
    i.Identificacao.CpfCnpj = L.Txt(s, "CNPJCPF");
    i.Identificacao.InscricaoMunicipal = L.Txt(s, "InscricaoMunicipal");
    i.Identificacao.Nif = L.Txt(s, "NIF");
    i.Identificacao.cNaoNIF = L.Cod(s, "cNaoNIF", "0", COD(StrToNaoNIF));
    i.Identificacao.CAEPF = L.Txt(s, "CAEPF");
    i.RazaoSocial = L.Txt(s, "RazaoSocial");
    i.Endereco.CodigoMunicipio = L.Txt(s, "CodigoMunicipio");
    i.Endereco.CEP = L.Txt(s, "CEP");
    i.Endereco.CodigoPais = static_cast<std::int32_t>(L.Int(s, "CodigoPais"));
    i.Endereco.xMunicipio = L.Txt(s, "xMunicipio");
    i.Endereco.UF = L.Txt(s, "UF");
    i.Endereco.Endereco = L.Txt(s, "Logradouro");
    i.Endereco.Numero = L.Txt(s, "Numero");
    i.Endereco.Complemento = L.Txt(s, "Complemento");
    i.Endereco.Bairro = L.Txt(s, "Bairro");
    i.Contato.Telefone = L.Txt(s, "Telefone");
    i.Contato.Email = L.Txt(s, "Email");
  }

  s = "ConstrucaoCivil";
  if (L.Secao(s)) {
    auto& c = n.ConstrucaoCivil;
    c.CodigoObra = L.Txt(s, "CodigoObra");
    c.Art = L.Txt(s, "Art");
    c.inscImobFisc = L.Txt(s, "inscImobFisc");
    LerEndereco(L, s, c.Endereco);
  }

  auto& sv = n.Servico;
  s = "Servico";
  if (L.Secao(s)) {
    sv.ItemListaServico = L.Txt(s, "ItemListaServico");
    sv.CodigoCnae = L.Txt(s, "CodigoCnae");
    sv.CodigoTributacaoMunicipio = L.Txt(s, "CodigoTributacaoMunicipio");
    sv.Discriminacao = L.Txt(s, "Discriminacao");
    sv.CodigoMunicipio = L.Txt(s, "CodigoMunicipio");
    sv.CodigoPais = static_cast<std::int32_t>(L.Int(s, "CodigoPais"));
    sv.ExigibilidadeISS = L.Cod(s, "ExigibilidadeISS", "1", PROV(StrToExigibilidadeISS));
    sv.MunicipioIncidencia = static_cast<std::int32_t>(L.Int(s, "MunicipioIncidencia"));
    sv.UFPrestacao = L.Txt(s, "UFPrestacao");
    sv.ResponsavelRetencao = L.Cod(s, "ResponsavelRetencao", "", PROV(StrToResponsavelRetencao));
    sv.TipoLancamento = L.Cod(s, "TipoLancamento", "P", COD(StrToTipoLancamento));
    sv.Operacao = L.Cod(s, "Operacao", "", COD(StrToOperacao));
    sv.Tributacao = L.Cod(s, "Tributacao", "", PROV(StrToTributacao));
    sv.ValorTotalRecebido = L.Dec(s, "ValorTotalRecebido");
    sv.CodigoNBS = L.Txt(s, "CodigoNBS");
    sv.CodigoInterContr = L.Txt(s, "CodigoInterContr");
    sv.CFPS = L.Txt(s, "CFPS");
  }

  for (int i = 1;; ++i) {
    s = "Itens" + Num3(i);
    std::string descricao = L.Txt(s, "Descricao", "FIM");
    if (descricao == "FIM") break;
    auto& it = sv.ItemServico.New();
    it.Descricao = descricao;
    it.ItemListaServico = L.Txt(s, "ItemListaServico");
    it.CodServ = L.Txt(s, "CodServico");
    it.CodLCServ = L.Txt(s, "codLCServico");
    it.CodigoCnae = L.Txt(s, "CodigoCnae");
    it.TipoUnidade = L.Cod(s, "TipoUnidade", "2", COD(StrToUnidade));
    it.Unidade = L.Txt(s, "Unidade");
    it.Quantidade = L.Dec(s, "Quantidade");
    it.ValorUnitario = L.Dec(s, "ValorUnitario");
    it.QtdeDiaria = L.Dec(s, "QtdeDiaria");
    it.ValorTaxaTurismo = L.Dec(s, "ValorTaxaTurismo");
    it.ValorDeducoes = L.Dec(s, "ValorDeducoes");
    it.xJustDeducao = L.Txt(s, "xJustDeducao");
    it.AliqReducao = L.Dec(s, "AliqReducao");
    it.ValorReducao = L.Dec(s, "ValorReducao");
    it.ValorISS = L.Dec(s, "ValorISS");
    it.Aliquota = L.Dec(s, "Aliquota");
    it.BaseCalculo = L.Dec(s, "BaseCalculo");
    it.DescontoIncondicionado = L.Dec(s, "DescontoIncondicionado");
    it.DescontoCondicionado = L.Dec(s, "DescontoCondicionado");
    it.AliqISSST = L.Dec(s, "AliqISSST");
    it.ValorISSST = L.Dec(s, "ValorISSST");
    it.ValorBCCSLL = L.Dec(s, "ValorBCCSLL");
    it.AliqRetCSLL = L.Dec(s, "AliqRetCSLL");
    it.ValorCSLL = L.Dec(s, "ValorCSLL");
    it.ValorBCPIS = L.Dec(s, "ValorBCPIS");
    it.AliqRetPIS = L.Dec(s, "AliqRetPIS");
    it.ValorPIS = L.Dec(s, "ValorPIS");
    it.ValorBCCOFINS = L.Dec(s, "ValorBCCOFINS");
    it.AliqRetCOFINS = L.Dec(s, "AliqRetCOFINS");
    it.ValorCOFINS = L.Dec(s, "ValorCOFINS");
    it.ValorBCINSS = L.Dec(s, "ValorBCINSS");
    it.AliqRetINSS = L.Dec(s, "AliqRetINSS");
    it.ValorINSS = L.Dec(s, "ValorINSS");
    it.ValorBCRetIRRF = L.Dec(s, "ValorBCRetIRRF");
    it.AliqRetIRRF = L.Dec(s, "AliqRetIRRF");
    it.ValorIRRF = L.Dec(s, "ValorIRRF");
    it.ValorTotal = L.Dec(s, "ValorTotal");
    it.Tributavel = L.Cod(s, "Tributavel", "1", PROV(StrToSimNao));
    it.TribMunPrestador = L.Cod(s, "TribMunPrestador", "1", PROV(StrToSimNao));
    it.CodMunPrestacao = L.Txt(s, "CodMunPrestacao");
    it.SituacaoTributaria = static_cast<std::int32_t>(L.Int(s, "SituacaoTributaria"));
    it.ValorISSRetido = L.Dec(s, "ValorISSRetido");
  }

  s = "ComercioExterior";
  if (L.Secao(s)) {
    auto& c = sv.comExt;
    c.mdPrestacao = L.Cod(s, "mdPrestacao", "0", COD(StrTomdPrestacao));
    c.vincPrest = L.Cod(s, "vincPrest", "0", COD(StrTovincPrest));
    c.tpMoeda = static_cast<std::int32_t>(L.Int(s, "tpMoeda"));
    c.vServMoeda = LerDecimal(L.Txt(s, "vServMoeda", "0"));
    c.mecAFComexP = L.Cod(s, "mecAFComexP", "00", COD(StrTomecAFComexP));
    c.mecAFComexT = L.Cod(s, "mecAFComexT", "00", COD(StrTomecAFComexT));
    c.movTempBens = L.Cod(s, "movTempBens", "00", COD(StrToMovTempBens));
    c.nDI = L.Txt(s, "nDI");
    c.nRE = L.Txt(s, "nRE");
    c.mdic = static_cast<std::int32_t>(L.Int(s, "mdic"));
  }
  s = "LocacaoSubLocacao";
  if (L.Secao(s)) {
    sv.Locacao.categ = L.Cod(s, "categ", "1", COD(StrTocateg));
    sv.Locacao.objeto = L.Cod(s, "objeto", "1", COD(StrToobjeto));
    sv.Locacao.extensao = L.Txt(s, "extensao");
    sv.Locacao.nPostes = static_cast<std::int32_t>(L.Int(s, "nPostes"));
  }
  s = "Evento";
  if (L.Secao(s)) {
    auto& e = sv.Evento;
    e.xNome = L.Txt(s, "xNome");
    e.dtIni = L.Data(s, "dtIni");
    e.dtFim = L.Data(s, "dtFim");
    e.idAtvEvt = L.Txt(s, "idAtvEvt");
    LerEndereco(L, s, e.Endereco);
  }
  s = "Rodoviaria";
  if (L.Secao(s)) {
    auto& r = sv.ExplRod;
    r.categVeic = L.Cod(s, "categVeic", "00", COD(StrTocategVeic));
    r.nEixos = static_cast<std::int32_t>(L.Int(s, "nEixos"));
    r.rodagem = L.Cod(s, "rodagem", "1", COD(StrTorodagem));
    r.sentido = L.Txt(s, "sentido");
    r.placa = L.Txt(s, "placa");
    r.codAcessoPed = L.Txt(s, "codAcessoPed");
    r.codContrato = L.Txt(s, "codContrato");
  }
  s = "InformacoesComplementares";
  if (L.Secao(s)) {
    sv.infoCompl.idDocTec = L.Txt(s, "idDocTec");
    sv.infoCompl.docRef = L.Txt(s, "docRef");
    sv.infoCompl.xInfComp = L.Txt(s, "xInfComp");
  }

  auto& v = sv.Valores;
  s = "Valores";
  if (L.Secao(s)) {
    v.ValorServicos = L.Dec(s, "ValorServicos");
    v.ValorDeducoes = L.Dec(s, "ValorDeducoes");
    v.AliquotaDeducoes = L.Dec(s, "AliquotaDeducoes");
    v.ValorPis = L.Dec(s, "ValorPis");
    v.AliquotaPis = L.Dec(s, "AliquotaPis");
    v.ValorCofins = L.Dec(s, "ValorCofins");
    v.AliquotaCofins = L.Dec(s, "AliquotaCofins");
    v.ValorInss = L.Dec(s, "ValorInss");
    v.AliquotaInss = L.Dec(s, "AliquotaInss");
    v.ValorIr = L.Dec(s, "ValorIr");
    v.AliquotaIr = L.Dec(s, "AliquotaIr");
    v.ValorCsll = L.Dec(s, "ValorCsll");
    v.AliquotaCsll = L.Dec(s, "AliquotaCsll");
    v.IssRetido = L.Cod(s, "ISSRetido", "0", PROV(StrToSituacaoTributaria));
    v.OutrasRetencoes = L.Dec(s, "OutrasRetencoes");
    v.DescontoIncondicionado = L.Dec(s, "DescontoIncondicionado");
    v.DescontoCondicionado = L.Dec(s, "DescontoCondicionado");
    v.BaseCalculo = L.Dec(s, "BaseCalculo");
    v.Aliquota = L.Dec(s, "Aliquota");
    v.AliquotaSN = L.Dec(s, "AliquotaSN");
    v.ValorIss = L.Dec(s, "ValorIss");
    v.ValorIssRetido = L.Dec(s, "ValorIssRetido");
    v.ValorLiquidoNfse = L.Dec(s, "ValorLiquidoNfse");
    v.ValorRecebido = L.Dec(s, "ValorRecebido");
  }

  for (int i = 1; L.Secao("DocumentosDeducoes" + Num3(i)); ++i) {
    s = "DocumentosDeducoes" + Num3(i);
    auto& d = v.DocDeducao.New();
    d.chNFSe = L.Txt(s, "chNFSe");
    d.chNFe = L.Txt(s, "chNFe");
    d.nDocFisc = L.Txt(s, "nDocFisc");
    d.nDoc = L.Txt(s, "nDoc");
    d.tpDedRed = L.Cod(s, "tpDedRed", "1", COD(StrTotpDedRed));
    d.xDescOutDed = L.Txt(s, "xDescOutDed");
    d.dtEmiDoc = L.Data(s, "dtEmiDoc");
    d.vDedutivelRedutivel = L.Dec(s, "vDedutivelRedutivel");
    d.vDeducaoReducao = L.Dec(s, "vDeducaoReducao");
    d.NFSeMun.cMunNFSeMun = L.Txt(s, "cMunNFSeMun");
    d.NFSeMun.nNFSeMun = L.Txt(s, "nNFSeMun");
    d.NFSeMun.cVerifNFSeMun = L.Txt(s, "cVerifNFSeMun");
    d.NFNFS.nNFS = L.Txt(s, "nNFS");
    d.NFNFS.modNFS = L.Txt(s, "modNFS");
    d.NFNFS.serieNFS = L.Txt(s, "serieNFS");
    s = "DocumentosDeducoesFornecedor" + Num3(i);
    if (L.Secao(s)) {
      auto& f = d.fornec;
      f.Identificacao.CpfCnpj = L.Txt(s, "CNPJCPF");
      f.Identificacao.InscricaoMunicipal = L.Txt(s, "InscricaoMunicipal");
      f.Identificacao.Nif = L.Txt(s, "NIF");
      f.Identificacao.cNaoNIF = L.Cod(s, "cNaoNIF", "0", COD(StrToNaoNIF));
      f.Identificacao.CAEPF = L.Txt(s, "CAEPF");
      LerEndereco(L, s, f.Endereco);
      f.Contato.Telefone = L.Txt(s, "Telefone");
      f.Contato.Email = L.Txt(s, "Email");
    }
  }

  s = "tribMun";
  if (L.Secao(s)) {
    auto& t = v.tribMun;
    t.tribISSQN = L.Cod(s, "tribISSQN", "1", COD(StrTotribISSQN));
    t.cPaisResult = static_cast<std::int32_t>(L.Int(s, "cPaisResult"));
    t.tpBM = L.Cod(s, "tpBM", "1", COD(StrTotpBM));
    t.nBM = L.Txt(s, "nBM");
    t.vRedBCBM = L.Dec(s, "vRedBCBM");
    t.pRedBCBM = L.Dec(s, "pRedBCBM");
    t.tpSusp = L.Cod(s, "tpSusp", "", COD(StrTotpSusp));
    t.nProcesso = L.Txt(s, "nProcesso");
    t.tpImunidade = L.Cod(s, "tpImunidade", "", COD(StrTotpImunidade));
    t.pAliq = L.Dec(s, "pAliq");
    t.tpRetISSQN = L.Cod(s, "tpRetISSQN", "", COD(StrTotpRetISSQN));
  }
  s = "tribFederal";
  if (L.Secao(s)) {
    auto& t = v.tribFed;
    t.CST = L.Cod(s, "CST", "", COD(StrToCST));
    t.vBCPisCofins = L.Dec(s, "vBCPisCofins");
    t.pAliqPis = L.Dec(s, "pAliqPis");
    t.pAliqCofins = L.Dec(s, "pAliqCofins");
    t.vPis = L.Dec(s, "vPis");
    t.vCofins = L.Dec(s, "vCofins");
    t.tpRetPisCofins = L.Cod(s, "tpRetPisCofins", "", COD(StrTotpRetPisCofins));
    t.vRetCP = L.Dec(s, "vRetCP");
    t.vRetIRRF = L.Dec(s, "vRetIRRF");
    t.vRetCSLL = L.Dec(s, "vRetCSLL");
  }
  s = "totTrib";
  if (L.Secao(s)) {
    auto& t = v.totTrib;
    t.indTotTrib = L.Cod(s, "indTotTrib", "0", COD(StrToindTotTrib));
    t.pTotTribSN = L.Dec(s, "pTotTribSN");
    t.vTotTribFed = L.Dec(s, "vTotTribFed");
    t.vTotTribEst = L.Dec(s, "vTotTribEst");
    t.vTotTribMun = L.Dec(s, "vTotTribMun");
    t.pTotTribFed = L.Dec(s, "pTotTribFed");
    t.pTotTribEst = L.Dec(s, "pTotTribEst");
    t.pTotTribMun = L.Dec(s, "pTotTribMun");
  }

  s = "CondicaoPagamento";
  if (L.Secao(s)) {
    n.CondicaoPagamento.QtdParcela = static_cast<std::int32_t>(L.Int(s, "QtdParcela"));
    n.CondicaoPagamento.Condicao = L.Cod(s, "Condicao", "A_VISTA", PROV(StrToCondicaoPag));
  }
  for (int i = 1;; ++i) {
    s = "Parcelas" + Num2(i);
    std::string parcela = L.Txt(s, "Parcela", "FIM");
    if (parcela == "FIM") break;
    auto& pc = n.CondicaoPagamento.Parcelas.New();
    pc.Parcela = parcela;
    pc.DataVencimento = L.Data(s, "DataVencimento");
    pc.Valor = L.Dec(s, "Valor");
  }
  return true;
}

std::string TNotaFiscal::GerarNFSeIni() {
  auto& p = ProviderDeNota();
  const TNFSe& n = *FNFSe;
  Escritor W(p.ConfigGeral().QuebradeLinha);

  W.Secao("IdentificacaoNFSe");
  W.Txt("Numero", n.Numero);

  W.Secao("IdentificacaoRps");
  W.Txt("SituacaoTrib", p.SituacaoTribToStr(n.SituacaoTrib));
  W.Txt("Producao", p.SimNaoToStr(n.Producao));
  W.Txt("Status", StatusRPSToStr(n.StatusRps));
  W.Txt("OutrasInformacoes", n.OutrasInformacoes);
  W.Txt("TipoTributacaoRps", p.TipoTributacaoRPSToStr(n.TipoTributacaoRPS));
  W.Txt("SeriePrestacao", n.SeriePrestacao);
  W.Txt("Numero", n.IdentificacaoRps.Numero);
  W.Txt("Serie", n.IdentificacaoRps.Serie);
  W.Txt("Tipo", p.TipoRPSToStr(n.IdentificacaoRps.Tipo));
  W.Data("DataEmissao", n.DataEmissao);
  W.Data("Competencia", n.Competencia);
  W.Txt("NaturezaOperacao", NaturezaOperacaoToStr(n.NaturezaOperacao));
  W.Dec("PercentualCargaTributaria", n.PercentualCargaTributaria);
  W.Dec("ValorCargaTributaria", n.ValorCargaTributaria);
  W.Dec("PercentualCargaTributariaMunicipal", n.PercentualCargaTributariaMunicipal);
  W.Dec("ValorCargaTributariaMunicipal", n.ValorCargaTributariaMunicipal);
  W.Dec("PercentualCargaTributariaEstadual", n.PercentualCargaTributariaEstadual);
  W.Dec("ValorCargaTributariaEstadual", n.ValorCargaTributariaEstadual);
  W.Txt("verAplic", n.verAplic);
  W.Txt("tpEmit", tpEmitToStr(n.tpEmit));
  W.Txt("RegRec", RegRecToStr(n.RegRec));

  if (!n.RpsSubstituido.Numero.empty()) {
    W.Secao("RpsSubstituido");
    W.Txt("Numero", n.RpsSubstituido.Numero);
    W.Txt("Serie", n.RpsSubstituido.Serie);
    W.Txt("Tipo", p.TipoRPSToStr(n.RpsSubstituido.Tipo));
  }

  {
    const auto& pr = n.Prestador;
    const auto& id = pr.IdentificacaoPrestador;
    W.Secao("Prestador");
    W.Txt("Regime", p.RegimeEspecialTributacaoToStr(n.RegimeEspecialTributacao));
    W.Txt("OptanteSN", p.SimNaoToStr(n.OptanteSimplesNacional));
    W.Txt("opSimpNac", OptanteSNToStr(n.OptanteSN));
    W.Txt("IncentivadorCultural", p.SimNaoToStr(n.IncentivadorCultural));
    W.Txt("CNPJ", id.CpfCnpj);
    W.Txt("InscricaoMunicipal", id.InscricaoMunicipal);
    W.Txt("NIF", id.Nif);
    W.Txt("cNaoNIF", NaoNIFToStr(id.cNaoNIF));
    W.Txt("CAEPF", id.CAEPF);
    W.Txt("RazaoSocial", pr.RazaoSocial);
    W.Txt("NomeFantasia", pr.NomeFantasia);
    W.Txt("Logradouro", pr.Endereco.Endereco);
    W.Txt("Numero", pr.Endereco.Numero);
    W.Txt("Complemento", pr.Endereco.Complemento);
    W.Txt("Bairro", pr.Endereco.Bairro);
    W.Txt("CodigoMunicipio", pr.Endereco.CodigoMunicipio);
    W.Txt("UF", pr.Endereco.UF);
    W.Int("CodigoPais", pr.Endereco.CodigoPais);
    W.Txt("xPais", pr.Endereco.xPais);
    W.Txt("CEP", pr.Endereco.CEP);
    W.Txt("Telefone", pr.Contato.Telefone);
    W.Txt("Email", pr.Contato.Email);
  }

  {
    const auto& t = n.Tomador;
    const auto& id = t.IdentificacaoTomador;
    W.Secao("Tomador");
    W.Txt("Tipo", p.TipoPessoaToStr(id.Tipo));
    W.Txt("CNPJCPF", id.CpfCnpj);
    W.Txt("InscricaoMunicipal", id.InscricaoMunicipal);
    W.Txt("NIF", id.Nif);
    W.Txt("cNaoNIF", NaoNIFToStr(id.cNaoNIF));
    W.Txt("CAEPF", id.CAEPF);
    W.Txt("InscricaoEstadual", id.InscricaoEstadual);
    W.Txt("RazaoSocial", t.RazaoSocial);
    W.Txt("TipoLogradouro", t.Endereco.TipoLogradouro);
    W.Txt("Logradouro", t.Endereco.Endereco);
    W.Txt("Numero", t.Endereco.Numero);
    W.Txt("Complemento", t.Endereco.Complemento);
    W.Txt("Bairro", t.Endereco.Bairro);
    W.Txt("CodigoMunicipio", t.Endereco.CodigoMunicipio);
    W.Txt("xMunicipio", t.Endereco.xMunicipio);
    W.Txt("UF", t.Endereco.UF);
    W.Int("CodigoPais", t.Endereco.CodigoPais);
    W.Txt("CEP", t.Endereco.CEP);
    W.Txt("xPais", t.Endereco.xPais);
    W.Txt("Telefone", t.Contato.Telefone);
    W.Txt("Email", t.Contato.Email);
    W.Txt("AtualizaTomador", p.SimNaoToStr(t.AtualizaTomador));
    W.Txt("TomadorExterior", p.SimNaoToStr(t.TomadorExterior));
  }

  if (!n.Intermediario.Identificacao.CpfCnpj.empty()) {
    const auto& i = n.Intermediario;
    W.Secao("Intermediario");
    W.Txt("CNPJCPF", i.Identificacao.CpfCnpj);
    W.Txt("InscricaoMunicipal", i.Identificacao.InscricaoMunicipal);
    W.Txt("NIF", i.Identificacao.Nif);
    W.Txt("cNaoNIF", NaoNIFToStr(i.Identificacao.cNaoNIF));
    W.Txt("CAEPF", i.Identificacao.CAEPF);
    W.Txt("RazaoSocial", i.RazaoSocial);
    if (!i.Endereco.Endereco.empty() || !i.Endereco.CEP.empty()) {
      W.Txt("Logradouro", i.Endereco.Endereco);
      W.Txt("Numero", i.Endereco.Numero);
      W.Txt("Complemento", i.Endereco.Complemento);
      W.Txt("Bairro", i.Endereco.Bairro);
      W.Txt("CodigoMunicipio", i.Endereco.CodigoMunicipio);
      W.Txt("xMunicipio", i.Endereco.xMunicipio);
      W.Txt("UF", i.Endereco.UF);
      W.Int("CodigoPais", i.Endereco.CodigoPais);
      W.Txt("CEP", i.Endereco.CEP);
      W.Txt("xPais", i.Endereco.xPais);
    }
    W.Txt("Telefone", i.Contato.Telefone);
    W.Txt("Email", i.Contato.Email);
  }

  auto enderecoCurto = [&](const TEndereco& e) {
    W.Txt("CEP", e.CEP);
    W.Txt("xMunicipio", e.xMunicipio);
    W.Txt("UF", e.UF);
    W.Txt("Logradouro", e.Endereco);
    W.Txt("Numero", e.Numero);
    W.Txt("Complemento", e.Complemento);
    W.Txt("Bairro", e.Bairro);
  };

  if (!n.ConstrucaoCivil.CodigoObra.empty()) {
    const auto& c = n.ConstrucaoCivil;
    W.Secao("ConstrucaoCivil");
    W.Txt("CodigoObra", c.CodigoObra);
    W.Txt("Art", c.Art);
    W.Txt("inscImobFisc", c.inscImobFisc);
    if (!c.Endereco.Endereco.empty() || !c.Endereco.CEP.empty()) enderecoCurto(c.Endereco);
  }

  const auto& sv = n.Servico;
  W.Secao("Servico");
  W.Txt("ItemListaServico", sv.ItemListaServico);
  W.Txt("CodigoCnae", sv.CodigoCnae);
  W.Txt("CodigoTributacaoMunicipio", sv.CodigoTributacaoMunicipio);
  W.Txt("Discriminacao", sv.Discriminacao);
  W.Txt("CodigoMunicipio", sv.CodigoMunicipio);
  W.Int("CodigoPais", sv.CodigoPais);
  W.Txt("ExigibilidadeISS", p.ExigibilidadeISSToStr(sv.ExigibilidadeISS));
  W.Int("MunicipioIncidencia", sv.MunicipioIncidencia);
  W.Txt("UFPrestacao", sv.UFPrestacao);
  W.Txt("ResponsavelRetencao", p.ResponsavelRetencaoToStr(sv.ResponsavelRetencao));
  W.Txt("Operacao", OperacaoToStr(sv.Operacao));
  W.Txt("Tributacao", p.TributacaoToStr(sv.Tributacao));
  W.Txt("CodigoNBS", sv.CodigoNBS);
  W.Txt("CodigoInterContr", sv.CodigoInterContr);

  for (int i = 0; i < sv.ItemServico.Count(); ++i) {
    const auto& it = sv.ItemServico[i];
    W.Secao("Itens" + Num3(i + 1));
    W.Txt("Descricao", it.Descricao);
    W.Txt("CodServico", it.CodServ);
    W.Txt("codLCServico", it.CodLCServ);
    W.Txt("CodigoCnae", it.CodigoCnae);
    W.Txt("ItemListaServico", it.ItemListaServico);
    W.Dec("Quantidade", it.Quantidade);
    W.Dec("ValorUnitario", it.ValorUnitario);
    W.Dec("ValorDeducoes", it.ValorDeducoes);
    W.Dec("ValorIss", it.ValorISS);
    W.Dec("Aliquota", it.Aliquota);
    W.Dec("BaseCalculo", it.BaseCalculo);
    W.Dec("DescontoIncondicionado", it.DescontoIncondicionado);
    W.Dec("ValorTotal", it.ValorTotal);
    W.Txt("Tributavel", p.SimNaoToStr(it.Tributavel));
  }

  if (sv.comExt.tpMoeda != 0 || sv.comExt.vServMoeda > 0) {
    const auto& c = sv.comExt;
    W.Secao("ComercioExterior");
    W.Txt("mdPrestacao", mdPrestacaoToStr(c.mdPrestacao));
    W.Txt("vincPrest", vincPrestToStr(c.vincPrest));
    W.Int("tpMoeda", c.tpMoeda);
    W.Dec("vServMoeda", c.vServMoeda);
    W.Txt("mecAFComexP", mecAFComexPToStr(c.mecAFComexP));
    W.Txt("mecAFComexT", mecAFComexTToStr(c.mecAFComexT));
    W.Txt("movTempBens", MovTempBensToStr(c.movTempBens));
    W.Txt("nDI", c.nDI);
    W.Txt("nRE", c.nRE);
    W.Int("mdic", c.mdic);
  }
  if (!sv.Locacao.extensao.empty() || sv.Locacao.nPostes > 0) {
    W.Secao("LocacaoSubLocacao");
    W.Txt("categ", categToStr(sv.Locacao.categ));
    W.Txt("objeto", objetoToStr(sv.Locacao.objeto));
    W.Txt("extensao", sv.Locacao.extensao);
    W.Int("nPostes", sv.Locacao.nPostes);
  }
  if (!sv.Evento.xNome.empty() || sv.Evento.dtIni > 0 || sv.Evento.dtFim > 0) {
    const auto& e = sv.Evento;
    W.Secao("Evento");
    W.Txt("xNome", e.xNome);
    W.Data("dtIni", e.dtIni);
    W.Data("dtFim", e.dtFim);
    W.Txt("idAtvEvt", e.idAtvEvt);
    W.Txt("CEP", e.Endereco.CEP);
    W.Txt("xMunicipio", e.Endereco.xMunicipio);
    W.Txt("UF", e.Endereco.UF);
    W.Txt("Logradouro", e.Endereco.Endereco);
    W.Txt("Complemento", e.Endereco.Complemento);
    W.Txt("Bairro", e.Endereco.Bairro);
  }
  if (!sv.ExplRod.placa.empty()) {
    const auto& r = sv.ExplRod;
    W.Secao("Rodoviaria");
    W.Txt("categVeic", categVeicToStr(r.categVeic));
    W.Int("nEixos", r.nEixos);
    W.Txt("rodagem", rodagemToStr(r.rodagem));
    W.Txt("placa", r.placa);
    W.Txt("sentido", r.sentido);
    W.Txt("codAcessoPed", r.codAcessoPed);
    W.Txt("codContrato", r.codContrato);
  }
  if (!sv.infoCompl.idDocTec.empty() || !sv.infoCompl.docRef.empty() || !sv.infoCompl.xInfComp.empty()) {
    W.Secao("InformacoesComplementares");
    W.Txt("idDocTec", sv.infoCompl.idDocTec);
    W.Txt("docRef", sv.infoCompl.docRef);
    W.Txt("xInfComp", sv.infoCompl.xInfComp);
  }

  const auto& v = sv.Valores;
  W.Secao("Valores");
  W.Dec("ValorServicos", v.ValorServicos);
  W.Dec("ValorDeducoes", v.ValorDeducoes);
  W.Dec("AliquotaDeducoes", v.AliquotaDeducoes);
  W.Dec("ValorPis", v.ValorPis);
  W.Dec("AliquotaPis", v.AliquotaPis);
  W.Dec("ValorCofins", v.ValorCofins);
  W.Dec("AliquotaCofins", v.AliquotaCofins);
  W.Dec("ValorInss", v.ValorInss);
  W.Dec("ValorIr", v.ValorIr);
  W.Dec("ValorCsll", v.ValorCsll);
  W.Txt("ISSRetido", p.SituacaoTributariaToStr(v.IssRetido));
  W.Dec("OutrasRetencoes", v.OutrasRetencoes);
  W.Dec("DescontoIncondicionado", v.DescontoIncondicionado);
  W.Dec("DescontoCondicionado", v.DescontoCondicionado);
  W.Dec("BaseCalculo", v.BaseCalculo);
  W.Dec("Aliquota", v.Aliquota);
  W.Dec("AliquotaSN", v.AliquotaSN);
  W.Dec("ValorIss", v.ValorIss);
  W.Dec("ValorIssRetido", v.ValorIssRetido);
  W.Dec("ValorLiquidoNfse", v.ValorLiquidoNfse);
  W.Dec("ValorRecebido", v.ValorRecebido);

  for (int i = 0; i < v.DocDeducao.Count(); ++i) {
    const auto& d = v.DocDeducao[i];
    W.Secao("DocumentosDeducoes" + Num3(i + 1));
    W.Txt("chNFSe", d.chNFSe);
    W.Txt("chNFe", d.chNFe);
    W.Txt("nDoc", d.nDoc);
    W.Txt("tpDedRed", tpDedRedToStr(d.tpDedRed));
    W.Txt("xDescOutDed", d.xDescOutDed);
    W.Data("dtEmiDoc", d.dtEmiDoc);
    W.Dec("vDedutivelRedutivel", d.vDedutivelRedutivel);
    W.Dec("vDeducaoReducao", d.vDeducaoReducao);
    W.Txt("cMunNFSeMun", d.NFSeMun.cMunNFSeMun);
    W.Txt("nNFSeMun", d.NFSeMun.nNFSeMun);
    W.Txt("cVerifNFSeMun", d.NFSeMun.cVerifNFSeMun);
    W.Txt("nNFS", d.NFNFS.nNFS);
    W.Txt("modNFS", d.NFNFS.modNFS);
    W.Txt("serieNFS", d.NFNFS.serieNFS);
    if (!d.fornec.Identificacao.CpfCnpj.empty()) {
      const auto& f = d.fornec;
      W.Secao("DocumentosDeducoesFornecedor" + Num3(i + 1));
      W.Txt("CNPJCPF", f.Identificacao.CpfCnpj);
      W.Txt("InscricaoMunicipal", f.Identificacao.InscricaoMunicipal);
      W.Txt("NIF", f.Identificacao.Nif);
      W.Txt("cNaoNIF", NaoNIFToStr(f.Identificacao.cNaoNIF));
      W.Txt("CAEPF", f.Identificacao.CAEPF);
      W.Txt("Logradouro", f.Endereco.Endereco);
      W.Txt("Numero", f.Endereco.Numero);
      W.Txt("Complemento", f.Endereco.Complemento);
      W.Txt("Bairro", f.Endereco.Bairro);
      W.Txt("CEP", f.Endereco.CEP);
      W.Txt("xMunicipio", f.Endereco.xMunicipio);
      W.Txt("UF", f.Endereco.UF);
      W.Txt("Telefone", f.Contato.Telefone);
      W.Txt("Email", f.Contato.Email);
    }
  }

  const auto& tm = v.tribMun;
  if (tm.pAliq > 0 || tm.pRedBCBM > 0 || tm.vRedBCBM > 0 || tm.cPaisResult > 0) {
    W.Secao("tribMun");
    W.Txt("tribISSQN", tribISSQNToStr(tm.tribISSQN));
    W.Int("cPaisResult", tm.cPaisResult);
    W.Txt("tpBM", tpBMToStr(tm.tpBM));
    W.Txt("nBM", tm.nBM);
    W.Dec("vRedBCBM", tm.vRedBCBM);
    W.Dec("pRedBCBM", tm.pRedBCBM);
    W.Txt("tpSusp", tpSuspToStr(tm.tpSusp));
    W.Txt("nProcesso", tm.nProcesso);
    W.Txt("tpImunidade", tpImunidadeToStr(tm.tpImunidade));
    W.Dec("pAliq", tm.pAliq);
    W.Txt("tpRetISSQN", tpRetISSQNToStr(tm.tpRetISSQN));
  }
  const auto& tf = v.tribFed;
  if (tf.pAliqPis > 0 || tf.pAliqCofins > 0 || tf.vRetIRRF > 0 || tf.vRetCP > 0) {
    W.Secao("tribFederal");
    W.Txt("CST", CSTToStr(tf.CST));
    W.Dec("vBCPisCofins", tf.vBCPisCofins);
    W.Dec("pAliqPis", tf.pAliqPis);
    W.Dec("pAliqCofins", tf.pAliqCofins);
    W.Dec("vPis", tf.vPis);
    W.Dec("vCofins", tf.vCofins);
    W.Txt("tpRetPisCofins", tpRetPisCofinsToStr(tf.tpRetPisCofins));
    W.Dec("vRetCP", tf.vRetCP);
    W.Dec("vRetIRRF", tf.vRetIRRF);
    W.Dec("vRetCSLL", tf.vRetCSLL);
  }
  const auto& tt = v.totTrib;
  W.Secao("totTrib");
  W.Txt("indTotTrib", indTotTribToStr(tt.indTotTrib));
  W.Dec("pTotTribSN", tt.pTotTribSN);
  W.Dec("vTotTribFed", tt.vTotTribFed);
  W.Dec("vTotTribEst", tt.vTotTribEst);
  W.Dec("vTotTribMun", tt.vTotTribMun);
  W.Dec("pTotTribFed", tt.pTotTribFed);
  W.Dec("pTotTribEst", tt.pTotTribEst);
  W.Dec("pTotTribMun", tt.pTotTribMun);

  if (n.CondicaoPagamento.QtdParcela > 0) {
    W.Secao("CondicaoPagamento");
    W.Int("QtdParcela", n.CondicaoPagamento.QtdParcela);
    W.Txt("Condicao", p.CondicaoPagToStr(n.CondicaoPagamento.Condicao));
    for (int i = 0; i < n.CondicaoPagamento.Parcelas.Count(); ++i) {
      const auto& pc = n.CondicaoPagamento.Parcelas[i];
      W.Secao("Parcelas" + Num2(i + 1));
      W.Txt("Parcela", pc.Parcela);
      W.Data("DataVencimento", pc.DataVencimento);
      W.Dec("Valor", pc.Valor);
    }
  }
  return W.Texto();
}

}  // namespace nfse
