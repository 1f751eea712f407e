#include "nfse/abrasf2/ler_xml.h"

#include <cmath>

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/abrasf1/ler_xml.h"
#include "nfse/conversao.h"
#include "nfse/provedor.h"
#include "pk/ini.h"

namespace nfse {

using fiscal::TFiscalXmlNode;
using namespace fiscal;  // the field types tcStr, tcDe2, ...

namespace {

double Dinheiro(double v) { return std::round(v * 10000.0) / 10000.0; }

int CodigoInteiro(const std::string& s) {
  const std::string d = OnlyNumber(s);
  if (d.empty() || d.size() > 9 || d != pk::trimBlanks(s)) return 0;
  return std::stoi(d);
}

// The document of a CpfCnpj element: its Cpf, else its Cnpj.
std::string DocumentoCpfCnpj(const TFiscalXmlNode& cpfCnpj) {
  std::string v = TNFSeRClass::Texto(cpfCnpj, "Cpf");
  return v.empty() ? TNFSeRClass::Texto(cpfCnpj, "Cnpj") : v;
}

}  // namespace

bool TNFSeR_ABRASFv2::LerXml() {
  FpQuebradeLinha = FpAOwner->ConfigGeral().QuebradeLinha;
  if (Arquivo.empty()) throw EFiscalDFeException("Arquivo xml não carregado.");
  PrepararTabServicos(true);
  CarregarArquivo();
  tpXML = TemFimInfNfse(Arquivo) ? txmlNFSe : txmlRPS;
  TFiscalXmlNode raiz = Document().Root();
  NFSe->Clear();
  const bool ok = tpXML == txmlNFSe ? LerXmlNfse(raiz) : LerXmlRps(raiz);
  Document().Clear();
  return ok;
}

// ---------------------------------------------------------------- dates

TDateTime TNFSeR_ABRASFv2::LerDataHoraCancelamento(const TFiscalXmlNode& no) {
  return ObterFilho(no, "DataHora", tcDatHor).AsDateTime();
}
TDateTime TNFSeR_ABRASFv2::LerDataHora(const TFiscalXmlNode& no) {
  return ObterFilho(no, "DataHora", tcDatHor).AsDateTime();
}
TDateTime TNFSeR_ABRASFv2::LerDataEmissao(const TFiscalXmlNode& no) {
  return ObterFilho(no, "DataEmissao", tcDatHor).AsDateTime();
}
TDateTime TNFSeR_ABRASFv2::LerDataEmissaoRps(const TFiscalXmlNode& no) {
  return ObterFilho(no, "DataEmissao", tcDatHor).AsDateTime();
}
TDateTime TNFSeR_ABRASFv2::LerCompetencia(const TFiscalXmlNode& no) {
  return ObterFilho(no, "Competencia", tcDat).AsDateTime();
}

// ---------------------------------------------------------------- documents

bool TNFSeR_ABRASFv2::LerXmlRps(const TFiscalXmlNode& raiz) {
  NFSe->Servico.Valores.IssRetido = stNenhum;
  LerInfDeclaracaoPrestacaoServico(raiz);
  return true;
}

bool TNFSeR_ABRASFv2::LerXmlNfse(const TFiscalXmlNode& raiz) {
  TFiscalXmlNode n;
  if (TFiscalXmlNode comp = raiz.FindAnyNs("tcCompNfse"))
    n = comp.FindAnyNs("Nfse");
  else
    n = raiz.FindAnyNs("Nfse");
  LerInfNfse(n ? n : raiz);
  LerNfseCancelamento(raiz);
  LerNfseSubstituicao(raiz);
  LerCampoLink();
  return true;
}

void TNFSeR_ABRASFv2::LerInfNfse(const TFiscalXmlNode& no) {
  TFiscalXmlNode inf = no.FindAnyNs("InfNfse");
  if (!inf) return;
  TNFSe& n = *NFSe;
  bool ok;
  n.InfID.ID = inf.GetAttribute(FpAOwner->ConfigGeral().Identificador);
  n.Numero = Texto(inf, "Numero");
  n.CodigoVerificacao = Texto(inf, "CodigoVerificacao");
  n.DataEmissao = LerDataEmissao(inf);
  n.NfseSubstituida = Texto(inf, "NfseSubstituida");
  n.OutrasInformacoes = RestaurarQuebras(Texto(inf, "OutrasInformacoes"));
  n.InformacoesComplementares = RestaurarQuebras(Texto(inf, "InformacoesComplementares"));
  n.Link = Texto(inf, "UrlNfse");
  n.Competencia = LerCompetencia(inf);
  n.Servico.Valores.IssRetido = FpAOwner->StrToSituacaoTributaria(ok, Texto(inf, "IssRetido"));
  if (n.Link.empty()) n.Link = Texto(inf, "LinkNota");
  n.Link = RestaurarEntidades(n.Link);
  LerValoresNfse(inf);
  n.DescricaoCodigoTributacaoMunicipio = Texto(inf, "DescricaoCodigoTributacaoMunicípio");
  n.ValorCredito = ObterFilho(inf, "ValorCredito", tcDe2).AsFloat();
  LerIdentificacaoRps(inf);
  LerServico(inf);
  LerTomador(inf);
  LerPrestadorServico(inf);
  LerEnderecoPrestador(inf, "EnderecoPrestadorServico");
  LerOrgaoGerador(inf);
  LerDeclaracaoPrestacaoServico(inf);
  n.ChaveAcesso = Texto(inf, "ChaveAcesso");
  if (n.IdentificacaoRps.Numero.empty()) n.IdentificacaoRps.Numero = Texto(inf, "NumeroRps");
}

void TNFSeR_ABRASFv2::LerValoresNfse(const TFiscalXmlNode& inf) {
  TFiscalXmlNode vn = inf.FindAnyNs("ValoresNfse");
  if (!vn) return;
  auto& vs = NFSe->ValoresNfse;
  auto& v = NFSe->Servico.Valores;
  auto dec = [&](const char* nome) { return ObterFilho(vn, nome, tcDe2).AsFloat(); };
  vs.BaseCalculo = dec("BaseCalculo");
  vs.Aliquota = NormatizarAliquota(ObterFilho(vn, "Aliquota", tcDe4).AsFloat());
  vs.ValorIss = dec("ValorIss");
  vs.ValorLiquidoNfse = dec("ValorLiquidoNfse");
  v.AliquotaIr = dec("AliquotaIr");
  v.AliquotaInss = dec("AliquotaInss");
  v.AliquotaPis = dec("AliquotaPis");
  v.AliquotaCofins = dec("AliquotaCofins");
  v.AliquotaCsll = dec("AliquotaCsll");
  v.AliquotaCpp = dec("AliquotaCpp");
  v.ValorIr = dec("ValorIr");
  v.ValorInss = dec("ValorInss");
  v.ValorPis = dec("ValorPis");
  v.ValorCofins = dec("ValorCofins");
  v.ValorCsll = dec("ValorCsll");
  v.ValorCpp = dec("ValorCpp");
  v.BaseCalculo = vs.BaseCalculo;
  v.Aliquota = vs.Aliquota;
  v.ValorIss = vs.ValorIss;
  // The declaration's own ValorServicos, read later, replaces this one when present.
  v.ValorLiquidoNfse = vs.ValorLiquidoNfse;
  v.ValorServicos = vs.ValorLiquidoNfse;
}

void TNFSeR_ABRASFv2::LerDeclaracaoPrestacaoServico(const TFiscalXmlNode& inf) {
  TFiscalXmlNode d = inf.FindAnyNs("DeclaracaoPrestacaoServico");
  if (!d) d = inf.FindAnyNs("Rps");
  if (d) LerInfDeclaracaoPrestacaoServico(d);
}

void TNFSeR_ABRASFv2::LerInfDeclaracaoPrestacaoServico(const TFiscalXmlNode& no) {
  TFiscalXmlNode d = no.FindAnyNs("InfDeclaracaoPrestacaoServico");
  if (!d) d = no;
  TNFSe& n = *NFSe;
  bool ok;
  LerRps(d);
  if (n.Competencia == 0) n.Competencia = LerCompetencia(d);
  LerListaServicos(d);
  LerServico(d);
  LerPrestador(d);
  LerTomador(d);
  LerIntermediario(d);
  LerConstrucaoCivil(d);
  n.RegimeEspecialTributacao = FpAOwner->StrToRegimeEspecialTributacao(ok, Texto(d, "RegimeEspecialTributacao"));
  const std::string natureza = Texto(d, "NaturezaOperacao");
  n.NaturezaOperacao = natureza.empty() ? noNenhum : StrToNaturezaOperacao(ok, natureza);
  n.OptanteSimplesNacional = FpAOwner->StrToSimNao(ok, Texto(d, "OptanteSimplesNacional"));
  n.IncentivadorCultural = FpAOwner->StrToSimNao(ok, Texto(d, "IncentivoFiscal"));
  n.DataPagamento = ObterFilho(d, "DataPagamento", tcDat).AsDateTime();
  auto informacao = [&](const char* tag) {
    std::string t = Texto(d, tag);
    ReplaceAll(t, "&lt;br&gt;", ";");
    return RestaurarQuebras(t);
  };
  if (n.InformacoesComplementares.empty()) n.InformacoesComplementares = informacao("InformacoesComplementares");
  if (n.OutrasInformacoes.empty()) n.OutrasInformacoes = informacao("OutrasInformacoes");
}

void TNFSeR_ABRASFv2::LerRps(const TFiscalXmlNode& declaracao) {
  TFiscalXmlNode r = declaracao.FindAnyNs("Rps");
  if (!r) r = declaracao;
  TNFSe& n = *NFSe;
  bool ok;
  LerIdentificacaoRps(r);
  n.DataEmissaoRps = LerDataEmissaoRps(r);
  n.StatusRps = StrToStatusRPS(ok, Texto(r, "Status"));
  if (n.StatusRps == srCancelado) n.SituacaoNfse = snCancelado;
  LerRpsSubstituido(r);
}

// ---------------------------------------------------------------- service

void TNFSeR_ABRASFv2::LerListaServicos(const TFiscalXmlNode& no) {
  TFiscalXmlNode lista = no.FindAnyNs("ListaServicos");
  if (lista) LerItensListaServicos(lista);
}

void TNFSeR_ABRASFv2::LerItensListaServicos(const TFiscalXmlNode& lista) {
  auto& sv = NFSe->Servico;
  bool ok;
  for (const auto& s : lista.FindAllAnyNs("Servico")) {
    auto& item = sv.ItemServico.New();
    item.Quantidade = 1;
    if (TFiscalXmlNode v = s.FindAnyNs("Valores")) {
      item.ValorUnitario = ObterFilho(v, "ValorServicos", tcDe2).AsFloat();
      item.ValorDeducoes = ObterFilho(v, "ValorDeducoes", tcDe2).AsFloat();
      item.ValorISS = ObterFilho(v, "ValorIss", tcDe2).AsFloat();
      item.Aliquota = NormatizarAliquota(ObterFilho(v, "Aliquota", tcDe4).AsFloat());
      item.BaseCalculo = ObterFilho(v, "BaseCalculo", tcDe2).AsFloat();
      item.ValorTotal = Dinheiro(item.Quantidade * item.ValorUnitario);
    }
    item.ItemListaServico = NormatizarItemServico(Texto(s, "ItemListaServico"));
    item.CodigoCnae = Texto(s, "CodigoCnae");
    item.Descricao = RestaurarQuebras(Texto(s, "Discriminacao"));
    // The invoice's service takes the last entry's codes.
    sv.xItemListaServico = ObterDescricaoServico(sv.ItemListaServico);
    sv.CodigoTributacaoMunicipio = Texto(s, "CodigoTributacaoMunicipio");
    sv.CodigoNBS = Texto(s, "CodigoNbs");
    sv.CodigoMunicipio = Texto(s, "CodigoMunicipio");
    sv.CodigoPais = static_cast<std::int32_t>(ObterFilho(s, "CodigoPais", tcInt).AsInteger());
    sv.ExigibilidadeISS = FpAOwner->StrToExigibilidadeISS(ok, Texto(s, "ExigibilidadeISS"));
    sv.MunicipioIncidencia = static_cast<std::int32_t>(ObterFilho(s, "MunicipioIncidencia", tcInt).AsInteger());
    sv.NumeroProcesso = Texto(s, "NumeroProcesso");
    sv.Valores.IssRetido = FpAOwner->StrToSituacaoTributaria(ok, Texto(s, "IssRetido"));
    CalcularValores();
  }
}

void TNFSeR_ABRASFv2::LerServico(const TFiscalXmlNode& no) {
  TFiscalXmlNode s = no.FindAnyNs("Servico");
  if (!s) return;
  if (TFiscalXmlNode dados = s.FindAnyNs("tcDadosServico")) s = dados;
  auto& sv = NFSe->Servico;
  bool ok;
  LerValores(s);
  std::string codigo = Texto(s, "ItemListaServico");
  if (codigo.empty()) codigo = OnlyNumber(Texto(s, "CodigoTributacaoMunicipio"));
  const std::string responsavel = Texto(s, "ResponsavelRetencao");
  sv.ResponsavelRetencao = responsavel.empty() ? rtNenhum : FpAOwner->StrToResponsavelRetencao(ok, responsavel);
  sv.ItemListaServico = NormatizarItemServico(codigo);
  sv.xItemListaServico = ObterDescricaoServico(sv.ItemListaServico);
  sv.CodigoCnae = Texto(s, "CodigoCnae");
  sv.CodigoTributacaoMunicipio = Texto(s, "CodigoTributacaoMunicipio");
  sv.CodigoNBS = Texto(s, "CodigoNbs");
  sv.Discriminacao = RestaurarQuebras(Texto(s, "Discriminacao"));
  LerItensDiscriminacao(sv.Discriminacao);
  sv.CodigoMunicipio = Texto(s, "CodigoMunicipio");
  if (sv.CodigoMunicipio.empty()) sv.CodigoMunicipio = Texto(s, "MunicipioPrestacaoServico");
  std::string uf, nome;
  ObterMunicipioUF(CodigoInteiro(sv.CodigoMunicipio), uf, nome);
  sv.MunicipioPrestacaoServico = nome + "/" + uf;
  sv.CodigoPais = static_cast<std::int32_t>(ObterFilho(s, "CodigoPais", tcInt).AsInteger());
  sv.ExigibilidadeISS = FpAOwner->StrToExigibilidadeISS(ok, Texto(s, "ExigibilidadeISS"));
  sv.IdentifNaoExigibilidade = Texto(s, "IdentifNaoExigibilidade");
  sv.MunicipioIncidencia = static_cast<std::int32_t>(ObterFilho(s, "MunicipioIncidencia", tcInt).AsInteger());
  ObterMunicipioUF(sv.MunicipioIncidencia, uf, nome);
  sv.xMunicipioIncidencia = nome + "/" + uf;
  sv.NumeroProcesso = Texto(s, "NumeroProcesso");
  if (sv.Valores.IssRetido == stNenhum) sv.Valores.IssRetido = FpAOwner->StrToSituacaoTributaria(ok, Texto(s, "IssRetido"));
  CalcularValores();
}

void TNFSeR_ABRASFv2::CalcularValores() {
  auto& v = NFSe->Servico.Valores;
  v.ValorIssRetido = v.IssRetido == stRetencao ? v.ValorIss : 0;
  v.RetencoesFederais = Dinheiro(v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll + v.ValorCpp);
  const double liquido = Dinheiro(v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                                  v.DescontoIncondicionado - v.DescontoCondicionado);
  if (v.ValorLiquidoNfse == 0 || v.ValorLiquidoNfse > liquido) v.ValorLiquidoNfse = liquido;
  v.ValorTotalNotaFiscal = Dinheiro(v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado);
}

void TNFSeR_ABRASFv2::LerValores(const TFiscalXmlNode& servico) {
  TFiscalXmlNode vn = servico.FindAnyNs("Valores");
  if (!vn) return;
  auto& v = NFSe->Servico.Valores;
  auto& vs = NFSe->ValoresNfse;
  auto dec = [&](const char* nome) { return ObterFilho(vn, nome, tcDe2).AsFloat(); };
  auto seZero = [&](double& campo, const char* nome) {
    if (campo == 0) campo = dec(nome);
  };
  bool ok;
  v.ValorServicos = dec("ValorServicos");
  if (v.ValorServicos == 0) v.ValorServicos = dec("ValorLiquidoNfse");
  v.ValorDeducoes = dec("ValorDeducoes");
  seZero(v.AliquotaPis, "AliquotaPis");
  v.RetidoPis = FpAOwner->StrToSimNao(ok, Texto(vn, "RetidoPis"));
  seZero(v.ValorPis, "ValorPis");
  seZero(v.AliquotaCofins, "AliquotaCofins");
  v.RetidoCofins = FpAOwner->StrToSimNao(ok, Texto(vn, "RetidoCofins"));
  seZero(v.ValorCofins, "ValorCofins");
  seZero(v.AliquotaInss, "AliquotaInss");
  v.RetidoInss = FpAOwner->StrToSimNao(ok, Texto(vn, "RetidoInss"));
  seZero(v.ValorInss, "ValorInss");
  seZero(v.AliquotaIr, "AliquotaIr");
  v.RetidoIr = FpAOwner->StrToSimNao(ok, Texto(vn, "RetidoIr"));
  seZero(v.ValorIr, "ValorIr");
  seZero(v.AliquotaCsll, "AliquotaCsll");
  v.RetidoCsll = FpAOwner->StrToSimNao(ok, Texto(vn, "RetidoCsll"));
  seZero(v.ValorCsll, "ValorCsll");
  seZero(v.ValorIss, "ValorIss");
  seZero(v.AliquotaCpp, "AliquotaCpp");
  v.RetidoCpp = FpAOwner->StrToSimNao(ok, Texto(vn, "RetidoCpp"));
  seZero(v.ValorCpp, "ValorCpp");
  v.OutrasRetencoes = dec("OutrasRetencoes");
  v.ValorTotalTributos = dec("ValTotTributos");
  if (vs.BaseCalculo == 0) {
    v.BaseCalculo = dec("BaseCalculo");
    vs.BaseCalculo = v.BaseCalculo;
  }
  if (vs.ValorIss == 0) vs.ValorIss = v.ValorIss;
  if (v.Aliquota == 0) v.Aliquota = ObterFilho(vn, "Aliquota", tcDe4).AsFloat();
  v.Aliquota = NormatizarAliquota(v.Aliquota);
  if (vs.ValorLiquidoNfse == 0) {
    v.ValorLiquidoNfse = dec("ValorLiquidoNfse");
    vs.ValorLiquidoNfse = v.ValorLiquidoNfse;
  }
  v.DescontoCondicionado = dec("DescontoCondicionado");
  v.DescontoIncondicionado = dec("DescontoIncondicionado");
  if (v.IssRetido == stNenhum) v.IssRetido = FpAOwner->StrToSituacaoTributaria(ok, Texto(vn, "IssRetido"));
}

// ---------------------------------------------------------------- provider

void TNFSeR_ABRASFv2::LerPrestador(const TFiscalXmlNode& declaracao) {
  TFiscalXmlNode p = declaracao.FindAnyNs("Prestador");
  if (p) LerIdentificacaoPrestador(p);
}

void TNFSeR_ABRASFv2::LerPrestadorServico(const TFiscalXmlNode& inf) {
  TFiscalXmlNode p = inf.FindAnyNs("PrestadorServico");
  if (!p) p = inf.FindAnyNs("Prestador");
  if (!p) return;
  LerIdentificacaoPrestador(p);
  NFSe->Prestador.RazaoSocial = RestaurarEntidades(Texto(p, "RazaoSocial"));
  NFSe->Prestador.NomeFantasia = Texto(p, "NomeFantasia");
  LerEnderecoPrestador(p, "Endereco");
  LerContatoPrestador(p);
}

void TNFSeR_ABRASFv2::LerIdentificacaoPrestador(const TFiscalXmlNode& prestador) {
  auto& ip = NFSe->Prestador.IdentificacaoPrestador;
  TFiscalXmlNode q = prestador.FindAnyNs("IdentificacaoPrestador");
  const TFiscalXmlNode& fonte = q ? q : prestador;
  ip.CpfCnpj = Texto(fonte, "Cnpj");
  if (ip.CpfCnpj.empty()) ip.CpfCnpj = DocumentoCpfCnpj(fonte.FindAnyNs("CpfCnpj"));
  ip.InscricaoMunicipal = Texto(fonte, "InscricaoMunicipal");
  if (!q && NFSe->Prestador.RazaoSocial.empty())
    NFSe->Prestador.RazaoSocial = RestaurarEntidades(Texto(prestador, "RazaoSocial"));
}

void TNFSeR_ABRASFv2::LerEnderecoPrestador(const TFiscalXmlNode& no, const std::string& tag) {
  TFiscalXmlNode a = no.FindAnyNs(tag);
  if (!a) return;
  auto& e = NFSe->Prestador.Endereco;
  e.Endereco = Texto(a, "Endereco");
  if (e.Endereco.empty()) e.Endereco = Texto(a, "Logradouro");
  e.Numero = Texto(a, "Numero");
  e.Complemento = Texto(a, "Complemento");
  e.Bairro = Texto(a, "Bairro");
  e.CodigoMunicipio = Texto(a, "CodigoMunicipio");
  e.UF = Texto(a, "Uf");
  e.CodigoPais = static_cast<std::int32_t>(ObterFilho(a, "CodigoPais", tcInt).AsInteger());
  e.CEP = Texto(a, "Cep");
  std::string uf, nome;
  ObterMunicipioUF(CodigoInteiro(e.CodigoMunicipio), uf, nome);
  e.xMunicipio = nome;
  if (e.UF.empty()) e.UF = uf;
}

void TNFSeR_ABRASFv2::LerContatoPrestador(const TFiscalXmlNode& no) {
  TFiscalXmlNode c = no.FindAnyNs("Contato");
  if (!c) return;
  NFSe->Prestador.Contato.Telefone = Texto(c, "Telefone");
  NFSe->Prestador.Contato.Email = Texto(c, "Email");
}

// ---------------------------------------------------------------- taker and others

void TNFSeR_ABRASFv2::LerTomador(const TFiscalXmlNode& no) {
  TFiscalXmlNode t = no.FindAnyNs("TomadorServico");
  if (!t) t = no.FindAnyNs("Tomador");
  if (!t) return;
  NFSe->Tomador.RazaoSocial = RestaurarEntidades(Texto(t, "RazaoSocial"));
  NFSe->Tomador.IdentificacaoTomador.Nif = Texto(t, "NifTomador");
  LerIdentificacaoTomador(t);
  LerEnderecoTomador(t);
  LerContatoTomador(t);
}

void TNFSeR_ABRASFv2::LerIdentificacaoTomador(const TFiscalXmlNode& tomador) {
  TFiscalXmlNode q = tomador.FindAnyNs("IdentificacaoTomador");
  if (!q) return;
  auto& it = NFSe->Tomador.IdentificacaoTomador;
  it.CpfCnpj = DocumentoCpfCnpj(q.FindAnyNs("CpfCnpj"));
  it.InscricaoMunicipal = Texto(q, "InscricaoMunicipal");
  it.InscricaoEstadual = Texto(q, "InscricaoEstadual");
  if (NFSe->Tomador.RazaoSocial.empty()) NFSe->Tomador.RazaoSocial = RestaurarEntidades(Texto(q, "RazaoSocial"));
  LerEnderecoTomador(q);
  LerContatoTomador(q);
}

void TNFSeR_ABRASFv2::LerEnderecoTomador(const TFiscalXmlNode& no) {
  auto& e = NFSe->Tomador.Endereco;
  if (TFiscalXmlNode a = no.FindAnyNs("Endereco")) {
    e.Endereco = Texto(a, "Endereco");
    if (e.Endereco.empty()) e.Endereco = Texto(a, "Logradouro");
    e.Numero = Texto(a, "Numero");
    e.Complemento = Texto(a, "Complemento");
    e.Bairro = Texto(a, "Bairro");
    e.CodigoMunicipio = Texto(a, "CodigoMunicipio");
    e.UF = Texto(a, "Uf");
    e.CEP = Texto(a, "Cep");
    std::string uf, nome;
    ObterMunicipioUF(CodigoInteiro(e.CodigoMunicipio), uf, nome);
    e.xMunicipio = nome;
    if (e.UF.empty()) e.UF = uf;
  }
  if (TFiscalXmlNode x = no.FindAnyNs("EnderecoExterior")) {
    const std::string completo = Texto(x, "EnderecoCompletoExterior");
    if (!completo.empty()) e.Endereco = completo;
    e.CodigoPais = static_cast<std::int32_t>(ObterFilho(x, "CodigoPais", tcInt).AsInteger());
    if (e.CodigoPais > 0 && e.CodigoPais != 1058) e.UF = "EX";
  }
}

void TNFSeR_ABRASFv2::LerContatoTomador(const TFiscalXmlNode& no) {
  TFiscalXmlNode c = no.FindAnyNs("Contato");
  if (!c) return;
  NFSe->Tomador.Contato.Telefone = Texto(c, "Telefone");
  NFSe->Tomador.Contato.Email = Texto(c, "Email");
}

void TNFSeR_ABRASFv2::LerIntermediario(const TFiscalXmlNode& declaracao) {
  TFiscalXmlNode i = declaracao.FindAnyNs("Intermediario");
  if (!i) return;
  auto& in = NFSe->Intermediario;
  if (TFiscalXmlNode id = i.FindAnyNs("IdentificacaoIntermediario")) {
    in.Identificacao.CpfCnpj = DocumentoCpfCnpj(id.FindAnyNs("CpfCnpj"));
    in.Identificacao.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
  }
  in.RazaoSocial = Texto(i, "RazaoSocial");
  in.CodigoMunicipio = Texto(i, "CodigoMunicipio");
}

void TNFSeR_ABRASFv2::LerConstrucaoCivil(const TFiscalXmlNode& declaracao) {
  TFiscalXmlNode c = declaracao.FindAnyNs("ConstrucaoCivil");
  if (!c) return;
  NFSe->ConstrucaoCivil.CodigoObra = Texto(c, "CodigoObra");
  NFSe->ConstrucaoCivil.Art = Texto(c, "Art");
}

void TNFSeR_ABRASFv2::LerOrgaoGerador(const TFiscalXmlNode& inf) {
  TFiscalXmlNode o = inf.FindAnyNs("OrgaoGerador");
  if (!o) return;
  NFSe->OrgaoGerador.CodigoMunicipio = Texto(o, "CodigoMunicipio");
  NFSe->OrgaoGerador.Uf = Texto(o, "Uf");
}

// ---------------------------------------------------------------- cancellation and substitution

void TNFSeR_ABRASFv2::LerNfseCancelamento(const TFiscalXmlNode& raiz) {
  TFiscalXmlNode c = raiz.FindAnyNs("NfseCancelamento");
  TFiscalXmlNode k = c ? c.FindAnyNs("Confirmacao") : TFiscalXmlNode();
  if (!k) return;
  LerPedido(k);
  LerInfConfirmacaoCancelamento(k);
  auto& canc = NFSe->NfseCancelamento;
  canc.DataHora = LerDataHoraCancelamento(k);
  if (canc.DataHora > 0 || NFSe->StatusRps == srCancelado) NFSe->SituacaoNfse = snCancelado;
}

void TNFSeR_ABRASFv2::LerPedido(const TFiscalXmlNode& confirmacao) {
  TFiscalXmlNode inf = confirmacao.FindAnyNs("Pedido").FindAnyNs("InfPedidoCancelamento");
  if (!inf) return;
  LerIdentificacaoNfse(inf);
  NFSe->NfseCancelamento.Pedido.CodigoCancelamento = Texto(inf, "CodigoCancelamento");
}

void TNFSeR_ABRASFv2::LerIdentificacaoNfse(const TFiscalXmlNode& no) {
  TFiscalXmlNode id = no.FindAnyNs("IdentificacaoNfse");
  if (!id) return;
  auto& i = NFSe->NfseCancelamento.Pedido.IdentificacaoNfse;
  i.Numero = Texto(id, "Numero");
  i.Cnpj = Texto(id, "Cnpj");
  if (i.Cnpj.empty()) i.Cnpj = DocumentoCpfCnpj(id.FindAnyNs("CpfCnpj"));
  i.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
  i.CodigoMunicipio = Texto(id, "CodigoMunicipio");
}

void TNFSeR_ABRASFv2::LerInfConfirmacaoCancelamento(const TFiscalXmlNode& confirmacao) {
  NFSe->SituacaoNfse = snNormal;
  TFiscalXmlNode f = confirmacao.FindAnyNs("InfConfirmacaoCancelamento");
  if (!f) return;
  auto& canc = NFSe->NfseCancelamento;
  canc.Sucesso = ObterFilho(f, "Sucesso", tcBool).AsBool();
  canc.DataHora = LerDataHora(f);
  if (canc.DataHora > 0) NFSe->SituacaoNfse = snCancelado;
}

void TNFSeR_ABRASFv2::LerNfseSubstituicao(const TFiscalXmlNode& raiz) {
  TFiscalXmlNode s = raiz.FindAnyNs("NfseSubstituicao").FindAnyNs("SubstituicaoNfse");
  if (s) NFSe->NfseSubstituidora = Texto(s, "NfseSubstituidora");
}

}  // namespace nfse
