#include "nfse/nfse.h"

#include <charconv>

#include "fiscal/text.h"
#include "pk/ini.h"

namespace nfse {
namespace {

using fiscal::ReplaceAll;

bool asciiAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::string soAlfanum(std::string_view s) {
  std::string r;
  for (char c : s)
    if (asciiAlnum(c)) r += c;
  return r;
}

std::string cnpjComMascara(std::string_view cnpj) {
  std::string d = pk::digitsOnly(cnpj);
  if (d.empty()) return {};
  if (d.size() == 14)
    return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" + d.substr(12, 2);
  if (d.size() < 11) d.insert(0, 11 - d.size(), '0');
  d.resize(11);
  return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
}

// Shortest decimal text of a double, with the Brazilian decimal comma the issuing program runs with.
std::string valorTexto(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  for (auto& c : s)
    if (c == '.') c = ',';
  return s;
}

}  // namespace

TNFSe::TNFSe() { Clear(); }

void TNFSe::Clear() {
  NomeArq.clear();
  IdentificacaoRps.Tipo = trRPS;
  DataEmissao = 0;
  NaturezaOperacao = no1;
  RegimeEspecialTributacao = retNenhum;
  OptanteSimplesNacional = snNao;
  OptanteMEISimei = snNao;
  IncentivadorCultural = snNao;
  StatusRps = srNormal;
  RpsSubstituido.Numero.clear();
  RpsSubstituido.Serie.clear();
  RpsSubstituido.Tipo = trRPS;
  SituacaoNfse = snNormal;
  NfseCancelamento.DataHora = 0;
  NfseSubstituidora.clear();
  Numero.clear();
  CodigoVerificacao.clear();
  Competencia = 0;
  NfseSubstituida.clear();
  OutrasInformacoes.clear();
  InformacoesComplementares.clear();
  ValorCredito = 0;
  TipoEmissao = teNormalNFSe;
  EmpreitadaGlobal = EgOutros;
  ModeloNFSe.clear();
  Canhoto = tcNenhum;
  LogradouLocalPrestacaoServico = llpTomador;
  Servico.ItemServico.Clear();
  Servico.Deducao.Clear();
  CondicaoPagamento.Parcelas.Clear();
  Quartos.Clear();
  email.Clear();
  Despesa.Clear();
  Genericos.Clear();
  verAplic.clear();
  OptanteSN = osnNaoOptante;
  RegimeApuracaoSN = raFederaisMunicipalpeloSN;
}

std::string TNFSe::LinkNFSe(TLinkNFSeParam* param) {
  if (!param) return {};
  TLinkNFSeParam& p = *param;
  if (p.CodVerificacao.empty()) p.CodVerificacao = CodigoVerificacao;
  if (p.NumNFSe.empty()) p.NumNFSe = Numero;
  if (p.ChaveAcesso.empty()) p.ChaveAcesso = ChaveAcesso;
  if (p.ValorServico.empty()) p.ValorServico = valorTexto(Servico.Valores.ValorLiquidoNfse);
  if (p.CNPJ.empty()) p.CNPJ = Prestador.IdentificacaoPrestador.CpfCnpj;
  if (p.InscMun.empty()) p.InscMun = Prestador.IdentificacaoPrestador.InscricaoMunicipal;

  std::string s = p.Ambiente == 0 ? p.ProLinkURL : p.HomLinkURL;
  ReplaceAll(s, "%CodVerif%", p.CodVerificacao);
  ReplaceAll(s, "%CodVerifSoAlfanum%", soAlfanum(p.CodVerificacao));
  ReplaceAll(s, "%NumeroNFSe%", p.NumNFSe);
  ReplaceAll(s, "%ChaveAcesso%", p.ChaveAcesso);
  ReplaceAll(s, "%ValorServico%", p.ValorServico);
  ReplaceAll(s, "%Cnpj%", p.CNPJ);
  ReplaceAll(s, "%CnpjComMascara%", cnpjComMascara(p.CNPJ));
  ReplaceAll(s, "%InscMunic%", p.InscMun);
  ReplaceAll(s, "%xMunicipio%", pk::lowerAscii(soAlfanum(p.xMunicipio)));

  const std::string_view marca = "%DataEmissao:";
  size_t ini = s.find(marca);
  if (ini != std::string::npos) {
    size_t fimFmt = s.find('%', ini + marca.size());
    if (fimFmt != std::string::npos) {
      std::string placeholder = s.substr(ini, fimFmt + 1 - ini);
      std::string formato = s.substr(ini + marca.size(), fimFmt - ini - marca.size());
      if (formato.empty()) formato = "DD/MM/YYYY";
      ReplaceAll(s, placeholder, fiscal::FormatDateTime(formato, fiscal::DateOf(DataEmissao)));
    }
  }
  return s;
}

}  // namespace nfse
