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

bool TNFSeR_ABRASFv1::LerXml() { return LerDocumento(); }

// Some platforms give the cancellation's date and time under other names.
TDateTime TNFSeR_ABRASFv1::LerDataHoraCancelamento(const TFiscalXmlNode& no) {
  TDateTime d = ObterFilho(no, "DataHoraCancelamento", tcDatHor).AsDateTime();
  if (d == 0) d = ObterFilho(no, "DataHora", tcDatHor).AsDateTime();
  if (d == 0) d = ObterFilho(no, "Datahora", tcDatHor).AsDateTime();
  return d;
}

// ---------------------------------------------------------------- documents

bool TNFSeR_ABRASFv1::LerXmlNfse(const TFiscalXmlNode& raiz) {
  TFiscalXmlNode container = raiz.FindAnyNs("tcCompNfse");
  if (!container) container = raiz;
  TFiscalXmlNode nfse = container.FindAnyNs("Nfse");
  // A document without the invoice's InfNfse (a reply, a batch) is not one this reader takes.
  if (!(nfse ? nfse : raiz).FindAnyNs("InfNfse")) return false;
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
  n.Numero = Texto(inf, "Numero");
  std::string link = Texto(inf, "LinkVisualizacaoNfse");
  if (link.empty()) link = Texto(inf, "LinkPdf");
  n.Link = RestaurarEntidades(link);
  n.CodigoVerificacao = Texto(inf, "CodigoVerificacao");
  n.DataEmissao = LerDataEmissao(inf);
  n.NfseSubstituida = Texto(inf, "NfseSubstituida");
  LerIdentificacaoRps(inf);
  n.DataEmissaoRps = LerDataEmissaoRps(inf);
  LerIndicadores(inf);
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
  if (!inf) return false;  // no RPS (a batch, a request, a reply)
  TNFSe& n = *NFSe;
  bool ok;
  LerIdentificacaoRps(inf);
  n.DataEmissao = LerDataEmissao(inf);
  LerIndicadores(inf);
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

void TNFSeR_ABRASFv1::LerIndicadores(const TFiscalXmlNode& inf) {
  TNFSe& n = *NFSe;
  bool ok;
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, Texto(inf, "NaturezaOperacao"));
  n.RegimeEspecialTributacao = FpAOwner->StrToRegimeEspecialTributacao(ok, Texto(inf, "RegimeEspecialTributacao"));
  n.OptanteSimplesNacional = FpAOwner->StrToSimNao(ok, Texto(inf, "OptanteSimplesNacional"));
  n.IncentivadorCultural = FpAOwner->StrToSimNao(ok, Texto(inf, "IncentivadorCultural"));
}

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
  // The net value an issued document states is the authority's; it is worked out only when absent.
  if (!vn.FindAnyNs("ValorLiquidoNfse"))
    v.ValorLiquidoNfse = Dinheiro(v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                                  v.DescontoIncondicionado - v.DescontoCondicionado);
  v.ValorTotalNotaFiscal = Dinheiro(v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado);
}

void TNFSeR_ABRASFv1::LerPrestador(const TFiscalXmlNode& no) {
  TFiscalXmlNode p = no.FindAnyNs("Prestador");
  if (p) LerIdentificacaoPrestador(p, true, false);
}

namespace {
// Names some platforms give the address's elements.
const TNomesEndereco kOutrosNomes{"EnderecoDescricao", "Cidade", "Estado"};
}  // namespace

void TNFSeR_ABRASFv1::LerPrestadorServico(const TFiscalXmlNode& no) {
  TFiscalXmlNode p = no.FindAnyNs("PrestadorServico");
  if (!p) return;
  auto& prestador = NFSe->Prestador;
  LerIdentificacaoPrestador(p, true, false);
  prestador.RazaoSocial = RestaurarEntidades(Texto(p, "RazaoSocial"));
  prestador.NomeFantasia = Texto(p, "NomeFantasia");
  if (TFiscalXmlNode e = p.FindAnyNs("Endereco")) LerEnderecoABRASF(e, prestador.Endereco, kOutrosNomes, true);
  LerContato(p, prestador.Contato);
}

void TNFSeR_ABRASFv1::LerTomadorServico(const TFiscalXmlNode& no) {
  TFiscalXmlNode t = no.FindAnyNs("TomadorServico");
  if (!t) t = no.FindAnyNs("Tomador");
  if (!t) return;
  auto& tomador = NFSe->Tomador;
  LerDocumentosTomador(t, true);
  tomador.RazaoSocial = RestaurarEntidades(Texto(t, "RazaoSocial"));
  if (TFiscalXmlNode e = t.FindAnyNs("Endereco")) LerEnderecoABRASF(e, tomador.Endereco, kOutrosNomes, false);
  LerContato(t, tomador.Contato);
}

void TNFSeR_ABRASFv1::LerIntermediarioServico(const TFiscalXmlNode& no) {
  TFiscalXmlNode i = no.FindAnyNs("IntermediarioServico");
  if (!i) return;
  auto& in = NFSe->Intermediario;
  in.RazaoSocial = Texto(i, "RazaoSocial");
  in.Identificacao.CpfCnpj = LerCpfCnpjABRASF(i.FindAnyNs("CpfCnpj"));
  in.Identificacao.InscricaoMunicipal = Texto(i, "InscricaoMunicipal");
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
  LerPedidoCancelamento(c, false);
  LerInfConfirmacaoCancelamento(c);
  auto& canc = NFSe->NfseCancelamento;
  if (canc.DataHora == 0) canc.DataHora = LerDataHoraCancelamento(c);
  // The confirmation of its cancellation is the note cancelled, whatever form its date takes (unless
  // the confirmation says it did not succeed).
  const TFiscalXmlNode inf = c.FindAnyNs("InfConfirmacaoCancelamento");
  if (!(inf && inf.FindAnyNs("Sucesso") && !canc.Sucesso)) NFSe->SituacaoNfse = snCancelado;
}

}  // namespace nfse
