#include "nfse/abrasf1/ler_xml.h"

#include <cmath>

#include "fiscal/exception.h"
#include "fiscal/text.h"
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

}  // namespace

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
  ReplaceAll(texto, "&amp;", "&");
  return texto;
}

bool TNFSeR_ABRASFv1::LerXml() {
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

TDateTime TNFSeR_ABRASFv1::LerDataHoraCancelamento(const TFiscalXmlNode& no) {
  TDateTime d = ObterFilho(no, "DataHoraCancelamento", tcDatHor).AsDateTime();
  if (d == 0) d = ObterFilho(no, "DataHora", tcDatHor).AsDateTime();
  if (d == 0) d = ObterFilho(no, "Datahora", tcDatHor).AsDateTime();
  return d;
}
TDateTime TNFSeR_ABRASFv1::LerDataHora(const TFiscalXmlNode& no) {
  return ObterFilho(no, "DataHora", tcDatHor).AsDateTime();
}
TDateTime TNFSeR_ABRASFv1::LerDataEmissao(const TFiscalXmlNode& no) {
  return ObterFilho(no, "DataEmissao", tcDatHor).AsDateTime();
}
TDateTime TNFSeR_ABRASFv1::LerDataEmissaoRps(const TFiscalXmlNode& no) {
  return ObterFilho(no, "DataEmissaoRps", tcDatHor).AsDateTime();
}
TDateTime TNFSeR_ABRASFv1::LerCompetencia(const TFiscalXmlNode& no) {
  return ObterFilho(no, "Competencia", tcDat).AsDateTime();
}

// ---------------------------------------------------------------- documents

bool TNFSeR_ABRASFv1::LerXmlNfse(const TFiscalXmlNode& raiz) {
  TFiscalXmlNode container = raiz.FindAnyNs("tcCompNfse");
  if (!container) container = raiz;
  TFiscalXmlNode nfse = container.FindAnyNs("Nfse");
  LerInfNfse(nfse ? nfse : raiz);
  LerNfseCancelamento(container);
  LerNfseSubstituicao(container);
  LerCampoLink();
  return true;
}

void TNFSeR_ABRASFv1::LerInfNfse(const TFiscalXmlNode& no) {
  TFiscalXmlNode inf = no.FindAnyNs("InfNfse");
  if (!inf) return;
  TNFSe& n = *NFSe;
  bool ok;
  n.Numero = Texto(inf, "Numero");
  std::string link = Texto(inf, "LinkVisualizacaoNfse");
  if (link.empty()) link = Texto(inf, "LinkPdf");
  n.Link = RestaurarEntidades(link);
  n.CodigoVerificacao = Texto(inf, "CodigoVerificacao");
  n.DataEmissao = LerDataEmissao(inf);
  n.NfseSubstituida = Texto(inf, "NfseSubstituida");
  LerIdentificacaoRps(inf);
  n.DataEmissaoRps = LerDataEmissaoRps(inf);
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, Texto(inf, "NaturezaOperacao"));
  n.RegimeEspecialTributacao = FpAOwner->StrToRegimeEspecialTributacao(ok, Texto(inf, "RegimeEspecialTributacao"));
  n.OptanteSimplesNacional = FpAOwner->StrToSimNao(ok, Texto(inf, "OptanteSimplesNacional"));
  n.IncentivadorCultural = FpAOwner->StrToSimNao(ok, Texto(inf, "IncentivadorCultural"));
  n.Competencia = LerCompetencia(inf);
  n.OutrasInformacoes = RestaurarQuebras(Texto(inf, "OutrasInformacoes"));
  LerServico(inf);
  n.ValorCredito = ObterFilho(inf, "ValorCredito", tcDe2).AsFloat();
  LerPrestadorServico(inf);
  LerTomadorServico(inf);
  LerIntermediarioServico(inf);
  LerOrgaoGerador(inf);
  LerConstrucaoCivil(inf);
}

bool TNFSeR_ABRASFv1::LerXmlRps(const TFiscalXmlNode& raiz) {
  TFiscalXmlNode inf = raiz.FindAnyNs("InfRps");
  if (!inf) return true;
  TNFSe& n = *NFSe;
  bool ok;
  LerIdentificacaoRps(inf);
  n.DataEmissao = LerDataEmissao(inf);
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, Texto(inf, "NaturezaOperacao"));
  n.RegimeEspecialTributacao = FpAOwner->StrToRegimeEspecialTributacao(ok, Texto(inf, "RegimeEspecialTributacao"));
  n.OptanteSimplesNacional = FpAOwner->StrToSimNao(ok, Texto(inf, "OptanteSimplesNacional"));
  n.IncentivadorCultural = FpAOwner->StrToSimNao(ok, Texto(inf, "IncentivadorCultural"));
  n.StatusRps = StrToStatusRPS(ok, Texto(inf, "Status"));
  LerRpsSubstituido(inf);
  LerServico(inf);
  LerPrestador(inf);
  LerTomadorServico(inf);
  LerIntermediarioServico(inf);
  LerConstrucaoCivil(inf);
  return true;
}

// ---------------------------------------------------------------- groups

void TNFSeR_ABRASFv1::LerServico(const TFiscalXmlNode& no) {
  TFiscalXmlNode s = no.FindAnyNs("Servico");
  if (!s) return;
  auto& sv = NFSe->Servico;
  LerValores(s);
  sv.ItemListaServico = NormatizarItemServico(Texto(s, "ItemListaServico"));
  sv.xItemListaServico = ObterDescricaoServico(sv.ItemListaServico);
  sv.CodigoCnae = Texto(s, "CodigoCnae");
  sv.CodigoTributacaoMunicipio = Texto(s, "CodigoTributacaoMunicipio");
  sv.Discriminacao = RestaurarQuebras(Texto(s, "Discriminacao"));
  LerItensDiscriminacao(sv.Discriminacao);
  sv.CodigoMunicipio = Texto(s, "CodigoMunicipio");
  if (sv.CodigoMunicipio.empty()) sv.CodigoMunicipio = Texto(s, "MunicipioPrestacaoServico");
  const int codigo = CodigoInteiro(sv.CodigoMunicipio);
  std::string uf, nome;
  ObterMunicipioUF(codigo, uf, nome);
  sv.MunicipioPrestacaoServico = nome + "/" + uf;
  sv.MunicipioIncidencia = codigo;
  sv.xMunicipioIncidencia = nome + "/" + uf;
  LerItensServico(s);
}

void TNFSeR_ABRASFv1::LerItensServico(const TFiscalXmlNode& no) {
  for (const auto& i : no.FindAllAnyNs("ItensServico")) {
    auto& item = NFSe->Servico.ItemServico.New();
    item.Descricao = Texto(i, "Descricao");
    item.Quantidade = ObterFilho(i, "Quantidade", tcDe2).AsFloat();
    item.ValorUnitario = ObterFilho(i, "ValorUnitario", tcDe4).AsFloat();
  }
}

void TNFSeR_ABRASFv1::LerValores(const TFiscalXmlNode& no) {
  TFiscalXmlNode vn = no.FindAnyNs("Valores");
  if (!vn) return;
  auto& v = NFSe->Servico.Valores;
  auto dec = [&](const char* nome) { return ObterFilho(vn, nome, tcDe2).AsFloat(); };
  bool ok;
  v.ValorServicos = dec("ValorServicos");
  v.ValorDeducoes = dec("ValorDeducoes");
  v.ValorPis = dec("ValorPis");
  v.ValorCofins = dec("ValorCofins");
  v.ValorInss = dec("ValorInss");
  v.ValorIr = dec("ValorIr");
  v.ValorCsll = dec("ValorCsll");
  v.IssRetido = FpAOwner->StrToSituacaoTributaria(ok, Texto(vn, "IssRetido"));
  v.ValorIss = dec("ValorIss");
  v.OutrasRetencoes = dec("OutrasRetencoes");
  v.BaseCalculo = dec("BaseCalculo");
  v.Aliquota = NormatizarAliquota(ObterFilho(vn, "Aliquota", tcDe4).AsFloat());
  v.ValorLiquidoNfse = dec("ValorLiquidoNfse");
  v.ValorIssRetido = dec("ValorIssRetido");
  v.DescontoCondicionado = dec("DescontoCondicionado");
  v.DescontoIncondicionado = dec("DescontoIncondicionado");
  // The values a document may leave out are worked out from the others.
  v.RetencoesFederais = Dinheiro(v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll);
  if (v.ValorIssRetido == 0) v.ValorIssRetido = v.IssRetido == stRetencao ? v.ValorIss : 0;
  v.ValorLiquidoNfse = Dinheiro(v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                                v.DescontoIncondicionado - v.DescontoCondicionado);
  v.ValorTotalNotaFiscal = Dinheiro(v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado);
}

void TNFSeR_ABRASFv1::LerPrestador(const TFiscalXmlNode& no) {
  TFiscalXmlNode p = no.FindAnyNs("Prestador");
  if (p) LerIdentificacaoPrestador(p);
}

void TNFSeR_ABRASFv1::LerPrestadorServico(const TFiscalXmlNode& no) {
  TFiscalXmlNode p = no.FindAnyNs("PrestadorServico");
  if (!p) return;
  LerIdentificacaoPrestador(p);
  NFSe->Prestador.RazaoSocial = RestaurarEntidades(Texto(p, "RazaoSocial"));
  NFSe->Prestador.NomeFantasia = Texto(p, "NomeFantasia");
  LerEnderecoPrestador(p, "Endereco");
  LerContatoPrestador(p);
}

void TNFSeR_ABRASFv1::LerIdentificacaoPrestador(const TFiscalXmlNode& no) {
  TFiscalXmlNode id = no.FindAnyNs("IdentificacaoPrestador");
  if (!id) id = no;
  auto& ip = NFSe->Prestador.IdentificacaoPrestador;
  std::string doc = Texto(id, "Cnpj");
  if (doc.empty()) doc = LerCpfCnpjABRASF(id.FindAnyNs("CpfCnpj"));
  ip.CpfCnpj = Ajustar14(doc);
  ip.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
}

namespace {

// The address of a party, as the ABRASF documents give it (with the other names some platforms use).
void LerEnderecoABRASF(const TNFSeRClass& r, const TFiscalXmlNode& e, TEndereco& end, bool comPais) {
  end.Endereco = TNFSeRClass::Texto(e, "Endereco");
  if (end.Endereco.empty()) end.Endereco = TNFSeRClass::Texto(e, "EnderecoDescricao");
  end.Numero = TNFSeRClass::Texto(e, "Numero");
  end.Complemento = TNFSeRClass::Texto(e, "Complemento");
  end.Bairro = TNFSeRClass::Texto(e, "Bairro");
  end.CodigoMunicipio = TNFSeRClass::Texto(e, "CodigoMunicipio");
  if (end.CodigoMunicipio.empty()) end.CodigoMunicipio = TNFSeRClass::Texto(e, "Cidade");
  end.UF = TNFSeRClass::Texto(e, "Uf");
  if (end.UF.empty()) end.UF = TNFSeRClass::Texto(e, "Estado");
  std::string uf, nome;
  r.ObterMunicipioUF(CodigoInteiro(end.CodigoMunicipio), uf, nome);
  end.xMunicipio = nome;
  if (end.UF.empty()) end.UF = uf;
  if (comPais) end.CodigoPais = static_cast<std::int32_t>(TNFSeRClass::ObterFilho(e, "CodigoPais", tcInt).AsInteger());
  end.CEP = TNFSeRClass::Texto(e, "Cep");
}

}  // namespace

void TNFSeR_ABRASFv1::LerEnderecoPrestador(const TFiscalXmlNode& no, const std::string& tag) {
  TFiscalXmlNode e = no.FindAnyNs(tag);
  if (e) LerEnderecoABRASF(*this, e, NFSe->Prestador.Endereco, true);
}

void TNFSeR_ABRASFv1::LerContatoPrestador(const TFiscalXmlNode& no) {
  TFiscalXmlNode c = no.FindAnyNs("Contato");
  if (!c) return;
  NFSe->Prestador.Contato.Telefone = Texto(c, "Telefone");
  NFSe->Prestador.Contato.Email = Texto(c, "Email");
}

void TNFSeR_ABRASFv1::LerTomadorServico(const TFiscalXmlNode& no) {
  TFiscalXmlNode t = no.FindAnyNs("TomadorServico");
  if (!t) t = no.FindAnyNs("Tomador");
  if (!t) return;
  LerIdentificacaoTomador(t);
  NFSe->Tomador.RazaoSocial = RestaurarEntidades(Texto(t, "RazaoSocial"));
  LerEnderecoTomador(t);
  LerContatoTomador(t);
}

void TNFSeR_ABRASFv1::LerIdentificacaoTomador(const TFiscalXmlNode& no) {
  TFiscalXmlNode id = no.FindAnyNs("IdentificacaoTomador");
  if (!id) return;
  auto& it = NFSe->Tomador.IdentificacaoTomador;
  it.CpfCnpj = LerCpfCnpjABRASF(id.FindAnyNs("CpfCnpj"));
  it.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
  it.InscricaoEstadual = Texto(id, "InscricaoEstadual");
}

void TNFSeR_ABRASFv1::LerEnderecoTomador(const TFiscalXmlNode& no) {
  TFiscalXmlNode e = no.FindAnyNs("Endereco");
  if (e) LerEnderecoABRASF(*this, e, NFSe->Tomador.Endereco, false);
}

void TNFSeR_ABRASFv1::LerContatoTomador(const TFiscalXmlNode& no) {
  TFiscalXmlNode c = no.FindAnyNs("Contato");
  if (!c) return;
  NFSe->Tomador.Contato.Telefone = Texto(c, "Telefone");
  NFSe->Tomador.Contato.Email = Texto(c, "Email");
}

void TNFSeR_ABRASFv1::LerIntermediarioServico(const TFiscalXmlNode& no) {
  TFiscalXmlNode i = no.FindAnyNs("IntermediarioServico");
  if (!i) return;
  auto& in = NFSe->Intermediario;
  in.RazaoSocial = Texto(i, "RazaoSocial");
  in.Identificacao.CpfCnpj = LerCpfCnpjABRASF(i.FindAnyNs("CpfCnpj"));
  in.Identificacao.InscricaoMunicipal = Texto(i, "InscricaoMunicipal");
}

void TNFSeR_ABRASFv1::LerOrgaoGerador(const TFiscalXmlNode& no) {
  TFiscalXmlNode o = no.FindAnyNs("OrgaoGerador");
  if (!o) return;
  NFSe->OrgaoGerador.CodigoMunicipio = Texto(o, "CodigoMunicipio");
  NFSe->OrgaoGerador.Uf = Texto(o, "Uf");
}

void TNFSeR_ABRASFv1::LerConstrucaoCivil(const TFiscalXmlNode& no) {
  TFiscalXmlNode c = no.FindAnyNs("ConstrucaoCivil");
  if (!c) return;
  NFSe->ConstrucaoCivil.CodigoObra = Texto(c, "CodigoObra");
  NFSe->ConstrucaoCivil.Art = Texto(c, "Art");
}

void TNFSeR_ABRASFv1::LerNfseCancelamento(const TFiscalXmlNode& no) {
  TFiscalXmlNode c = no.FindAnyNs("NfseCancelamento");
  if (!c) c = no.FindAnyNs("CancelamentoNfse");
  if (c) LerConfirmacao(c);
}

void TNFSeR_ABRASFv1::LerConfirmacao(const TFiscalXmlNode& no) {
  TFiscalXmlNode c = no.FindAnyNs("Confirmacao");
  if (!c) c = no.FindAnyNs("ConfirmacaoCancelamento");
  if (!c) return;
  LerPedido(c);
  LerInfConfirmacaoCancelamento(c);
  auto& canc = NFSe->NfseCancelamento;
  if (canc.DataHora == 0) {
    canc.DataHora = LerDataHoraCancelamento(c);
    if (canc.DataHora > 0) NFSe->SituacaoNfse = snCancelado;
  }
}

void TNFSeR_ABRASFv1::LerPedido(const TFiscalXmlNode& no) {
  TFiscalXmlNode p = no.FindAnyNs("Pedido");
  if (p) LerInfPedidoCancelamento(p);
}

void TNFSeR_ABRASFv1::LerInfPedidoCancelamento(const TFiscalXmlNode& no) {
  TFiscalXmlNode inf = no.FindAnyNs("InfPedidoCancelamento");
  if (!inf) return;
  LerIdentificacaoNfse(inf);
  NFSe->NfseCancelamento.Pedido.CodigoCancelamento = Texto(inf, "CodigoCancelamento");
}

void TNFSeR_ABRASFv1::LerIdentificacaoNfse(const TFiscalXmlNode& no) {
  TFiscalXmlNode id = no.FindAnyNs("IdentificacaoNfse");
  if (!id) return;
  auto& i = NFSe->NfseCancelamento.Pedido.IdentificacaoNfse;
  i.Numero = Texto(id, "Numero");
  i.Cnpj = Texto(id, "Cnpj");
  i.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
  i.CodigoMunicipio = Texto(id, "CodigoMunicipio");
}

void TNFSeR_ABRASFv1::LerInfConfirmacaoCancelamento(const TFiscalXmlNode& no) {
  NFSe->SituacaoNfse = snNormal;
  TFiscalXmlNode inf = no.FindAnyNs("InfConfirmacaoCancelamento");
  if (!inf) return;
  auto& canc = NFSe->NfseCancelamento;
  canc.Sucesso = ObterFilho(inf, "Sucesso", tcBool).AsBool();
  canc.DataHora = LerDataHora(inf);
  if (canc.DataHora > 0) NFSe->SituacaoNfse = snCancelado;
}

void TNFSeR_ABRASFv1::LerNfseSubstituicao(const TFiscalXmlNode& no) {
  TFiscalXmlNode s = no.FindAnyNs("NfseSubstituicao");
  if (s) LerSubstituicaoNfse(s);
}

void TNFSeR_ABRASFv1::LerSubstituicaoNfse(const TFiscalXmlNode& no) {
  TFiscalXmlNode s = no.FindAnyNs("SubstituicaoNfse");
  if (s) NFSe->NfseSubstituidora = Texto(s, "NfseSubstituidora");
}

}  // namespace nfse
