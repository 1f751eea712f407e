#include "nfse/abrasf2/ler_xml.h"

#include <cmath>

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/conversao.h"
#include "nfse/provedor.h"
#include "pk/ini.h"

namespace nfse {

using fiscal::TFiscalXmlNode;
using namespace fiscal;  // the field types tcStr, tcDe2, ...

bool TNFSeR_ABRASFv2::LerXml() { return LerDocumento(); }

// The RPS group carries its date as DataEmissao.
TDateTime TNFSeR_ABRASFv2::LerDataEmissaoRps(const TFiscalXmlNode& no) {
  return ObterFilho(no, "DataEmissao", tcDatHor).AsDateTime();
}

// ---------------------------------------------------------------- documents

bool TNFSeR_ABRASFv2::LerXmlRps(const TFiscalXmlNode& raiz) {
  // The declaration is the root's InfDeclaracaoPrestacaoServico or the root itself, which then holds
  // the service group; anything else (a batch, a request, a reply) holds no RPS.
  if (!raiz.FindAnyNs("InfDeclaracaoPrestacaoServico") && !raiz.FindAnyNs("Servico") &&
      !raiz.FindAnyNs("ListaServicos"))
    return false;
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
  // A document without the invoice's InfNfse (a reply, a batch) is not one this reader takes.
  if (!(n ? n : raiz).FindAnyNs("InfNfse")) return false;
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
  auto seZero = [&](double& campo, const std::string& nome) {
    if (campo == 0) campo = dec(nome.c_str());
  };
  bool ok;
  // Rate, withholding and value of a federal tax (the rate and value already read stay).
  auto tributo = [&](double& aliquota, TnfseSimNao& retido, double& valor, const std::string& nome) {
    seZero(aliquota, "Aliquota" + nome);
    retido = FpAOwner->StrToSimNao(ok, Texto(vn, "Retido" + nome));
    seZero(valor, "Valor" + nome);
  };
  v.ValorServicos = dec("ValorServicos");
  if (v.ValorServicos == 0) v.ValorServicos = dec("ValorLiquidoNfse");
  v.ValorDeducoes = dec("ValorDeducoes");
  tributo(v.AliquotaPis, v.RetidoPis, v.ValorPis, "Pis");
  tributo(v.AliquotaCofins, v.RetidoCofins, v.ValorCofins, "Cofins");
  tributo(v.AliquotaInss, v.RetidoInss, v.ValorInss, "Inss");
  tributo(v.AliquotaIr, v.RetidoIr, v.ValorIr, "Ir");
  tributo(v.AliquotaCsll, v.RetidoCsll, v.ValorCsll, "Csll");
  seZero(v.ValorIss, "ValorIss");
  tributo(v.AliquotaCpp, v.RetidoCpp, v.ValorCpp, "Cpp");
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
  if (p) LerIdentificacaoPrestador(p, false, true);
}

namespace {
// The name some platforms give the street.
const TNomesEndereco kOutrosNomes{"Logradouro", "", ""};
}  // namespace

void TNFSeR_ABRASFv2::LerPrestadorServico(const TFiscalXmlNode& inf) {
  TFiscalXmlNode p = inf.FindAnyNs("PrestadorServico");
  if (!p) p = inf.FindAnyNs("Prestador");
  if (!p) return;
  LerIdentificacaoPrestador(p, false, true);
  NFSe->Prestador.RazaoSocial = RestaurarEntidades(Texto(p, "RazaoSocial"));
  NFSe->Prestador.NomeFantasia = Texto(p, "NomeFantasia");
  LerEnderecoPrestador(p, "Endereco");
  LerContato(p, NFSe->Prestador.Contato);
}

void TNFSeR_ABRASFv2::LerEnderecoPrestador(const TFiscalXmlNode& no, const std::string& tag) {
  if (TFiscalXmlNode a = no.FindAnyNs(tag)) LerEnderecoABRASF(a, NFSe->Prestador.Endereco, kOutrosNomes, true);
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
  LerContato(t, NFSe->Tomador.Contato);
}

// Some platforms put the taker's name, address and contact inside its identification.
void TNFSeR_ABRASFv2::LerIdentificacaoTomador(const TFiscalXmlNode& tomador) {
  TFiscalXmlNode q = LerDocumentosTomador(tomador, false);
  if (!q) return;
  if (NFSe->Tomador.RazaoSocial.empty()) NFSe->Tomador.RazaoSocial = RestaurarEntidades(Texto(q, "RazaoSocial"));
  LerEnderecoTomador(q);
  LerContato(q, NFSe->Tomador.Contato);
}

void TNFSeR_ABRASFv2::LerEnderecoTomador(const TFiscalXmlNode& no) {
  auto& e = NFSe->Tomador.Endereco;
  if (TFiscalXmlNode a = no.FindAnyNs("Endereco")) LerEnderecoABRASF(a, e, kOutrosNomes, false);
  if (TFiscalXmlNode x = no.FindAnyNs("EnderecoExterior")) {
    const std::string completo = Texto(x, "EnderecoCompletoExterior");
    if (!completo.empty()) e.Endereco = completo;
    e.CodigoPais = static_cast<std::int32_t>(ObterFilho(x, "CodigoPais", tcInt).AsInteger());
    if (e.CodigoPais > 0 && e.CodigoPais != 1058) e.UF = "EX";
  }
}

void TNFSeR_ABRASFv2::LerIntermediario(const TFiscalXmlNode& declaracao) {
  TFiscalXmlNode i = declaracao.FindAnyNs("Intermediario");
  if (!i) return;
  auto& in = NFSe->Intermediario;
  if (TFiscalXmlNode id = i.FindAnyNs("IdentificacaoIntermediario")) {
    in.Identificacao.CpfCnpj = LerCpfCnpj(id.FindAnyNs("CpfCnpj"));
    in.Identificacao.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
  }
  in.RazaoSocial = Texto(i, "RazaoSocial");
  in.CodigoMunicipio = Texto(i, "CodigoMunicipio");
}

// ---------------------------------------------------------------- cancellation and substitution

void TNFSeR_ABRASFv2::LerNfseCancelamento(const TFiscalXmlNode& raiz) {
  // (Some platforms name the confirmation ConfirmacaoCancelamento.)
  const TFiscalXmlNode grupo = raiz.FindAnyNs("NfseCancelamento");
  TFiscalXmlNode k = grupo.FindAnyNs("Confirmacao");
  if (!k) k = grupo.FindAnyNs("ConfirmacaoCancelamento");
  if (!k) return;
  LerPedidoCancelamento(k, true);
  LerInfConfirmacaoCancelamento(k);
  auto& canc = NFSe->NfseCancelamento;
  canc.DataHora = LerDataHoraCancelamento(k);
  // The confirmation of its cancellation is the note cancelled, whatever form its date takes (unless
  // the confirmation says it did not succeed).
  const TFiscalXmlNode inf = k.FindAnyNs("InfConfirmacaoCancelamento");
  if (!(inf && inf.FindAnyNs("Sucesso") && !canc.Sucesso)) NFSe->SituacaoNfse = snCancelado;
}

}  // namespace nfse
