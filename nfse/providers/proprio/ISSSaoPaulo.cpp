// ISSSaoPaulo: the platform's own RPS document (each RPS carries an RSA-SHA1 signature of a fixed-width
// text) and its requests (Pedido...), signed whole, sent escaped in "nfe:MensagemXML" over SOAP 1.1
// with the schema version "1"; every reply is an escaped document inside RetornoXML.
#include "ISSSaoPaulo.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/kit/proprio.h"
#include "nfse/escritor_leitor.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"
#include "pk/codepage.h"

namespace nfse {

namespace isssaopaulo {

namespace {

// "1" CPF, "2" CNPJ, "3" none, then the 14 digits.
std::string Documento(const std::string& cpfCnpj) {
  const std::string d = fiscal::OnlyNumber(cpfCnpj);
  const char* tipo = d.size() == 11 ? "1" : d.size() == 14 ? "2" : "3";
  return tipo + PreencherEsquerda(d, 14, '0', TCorte::Inicio);
}

std::string RetidoSN(TnfseSituacaoTributaria s) {
  return s == stRetencao ? "S" : s == stNormal ? "N" : "";
}

}  // namespace

std::string TextoAssinaturaRps(IFiscalNFSeProvider& provedor, const TNFSe& n) {
  std::string t;
  t += PreencherEsquerda(pk::trimBlanks(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal), 8, '0', TCorte::Inicio);
  t += PreencherDireita(n.IdentificacaoRps.Serie, 5, ' ', TCorte::Inicio);
  t += PreencherEsquerda(pk::trimBlanks(n.IdentificacaoRps.Numero), 12, '0', TCorte::Inicio);
  t += fiscal::FormatDateTime("yyyymmdd", n.DataEmissao);
  t += provedor.TipoTributacaoRPSToStr(n.TipoTributacaoRPS);
  t += n.SituacaoNfse == snNormal ? "N" : n.SituacaoNfse == snCancelado ? "C" : "";
  t += RetidoSN(n.Servico.Valores.IssRetido);
  t += PreencherEsquerda(DigitosCentavos(n.Servico.Valores.ValorServicos), 15, '0', TCorte::Inicio);
  t += PreencherEsquerda(DigitosCentavos(n.Servico.Valores.ValorDeducoes), 15, '0', TCorte::Inicio);
  t += PreencherEsquerda(fiscal::OnlyNumber(n.Servico.ItemListaServico), 5, '0', TCorte::Inicio);
  t += Documento(n.Tomador.IdentificacaoTomador.CpfCnpj);
  const std::string intermediario = Documento(n.Intermediario.Identificacao.CpfCnpj);
  if (intermediario[0] != '3') t += intermediario + RetidoSN(n.Intermediario.IssRetido);
  return t;
}

std::string TextoAssinaturaCancelamento(const std::string& inscMun, const std::string& numeroNFSe) {
  return PreencherEsquerda(fiscal::OnlyNumber(inscMun), 8, '0', TCorte::Inicio) +
         PreencherEsquerda(fiscal::OnlyNumber(numeroNFSe), 12, '0', TCorte::Inicio);
}

std::string AliquotaFracao(double aliquota) {
  if (!(aliquota > 0)) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", aliquota / 100.0);
  std::string s = buf;
  // "0.00##": at least two decimals, at most four.
  const size_t ponto = s.find('.');
  while (s.size() > ponto + 3 && s.back() == '0') s.pop_back();
  return s;
}

}  // namespace isssaopaulo

namespace {

using fiscal::TFiscalXmlNode;
using namespace fiscal;

constexpr const char* kNameSpaceSP = "http://www.prefeitura.sp.gov.br/nfe";

bool TributadoNoMunicipio(TTipoTributacaoRPS t) {
  return t == ttTribnoMun || t == ttTribnoMunIsento || t == ttTribnoMunImune;
}

// ------------------------------------------------------------------------------ writer

class TNFSeW_ISSSaoPaulo : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("RPS", FpAOwner->ConfigMsgDados().LoteRps.xmlns, '.');
    Opcoes().SuprimirDecimais = true;
    TNFSe& n = *NFSe;
    n.InfID.ID = n.IdentificacaoRps.Numero;

    const auto& v = n.Servico.Valores;
    auto no = [&](TFiscalTipoCampo tipo, const char* tag, int min, int max, int oc, const TFiscalValor& valor,
                  const char* descricao = "") { raiz.AppendChild(AdicionarNo(tipo, "", tag, min, max, oc, valor, descricao)); };
    no(tcStr, "Assinatura", 1, 2000, 1, n.Assinatura);
    raiz.AppendChild(GerarChaveRPS());
    const char* tipoRps = n.IdentificacaoRps.Tipo == trRPS           ? "RPS"
                          : n.IdentificacaoRps.Tipo == trNFConjugada ? "RPS-M"
                          : n.IdentificacaoRps.Tipo == trCupom       ? "RPS-C"
                                                                     : "";
    no(tcStr, "TipoRPS", 1, 5, 1, std::string(tipoRps));
    no(tcDat, "DataEmissao", 1, 10, 1, n.DataEmissao);
    no(tcStr, "StatusRPS", 1, 1, 1, std::string(n.StatusRps == srNormal ? "N" : "C"));
    no(tcStr, "TributacaoRPS", 1, 1, 1, FpAOwner->TipoTributacaoRPSToStr(n.TipoTributacaoRPS));
    no(tcDe2, "ValorServicos", 1, 15, 1, v.ValorServicos);
    no(tcDe2, "ValorDeducoes", 1, 15, 1, v.ValorDeducoes);
    no(tcDe2, "ValorPIS", 1, 15, 0, v.ValorPis);
    no(tcDe2, "ValorCOFINS", 1, 15, 0, v.ValorCofins);
    no(tcDe2, "ValorINSS", 1, 15, 0, v.ValorInss);
    no(tcDe2, "ValorIR", 1, 15, 0, v.ValorIr);
    no(tcDe2, "ValorCSLL", 1, 15, 0, v.ValorCsll);
    no(tcStr, "CodigoServico", 1, 5, 1, OnlyNumber(n.Servico.ItemListaServico));
    no(tcStr, "AliquotaServicos", 1, 6, 1, isssaopaulo::AliquotaFracao(v.Aliquota));
    no(tcStr, "ISSRetido", 1, 5, 1, std::string(RetidoTexto(v.IssRetido)));
    const auto& tom = n.Tomador;
    if (!OnlyNumber(tom.IdentificacaoTomador.CpfCnpj).empty())
      raiz.AppendChild(GerarCPFCNPJ("CPFCNPJTomador", tom.IdentificacaoTomador.CpfCnpj));
    no(tcStr, "InscricaoMunicipalTomador", 1, 8, 0, OnlyNumber(tom.IdentificacaoTomador.InscricaoMunicipal));
    no(tcStr, "InscricaoEstadualTomador", 1, 19, 0, OnlyNumber(tom.IdentificacaoTomador.InscricaoEstadual));
    no(tcStr, "RazaoSocialTomador", 1, 75, 0, tom.RazaoSocial);
    raiz.AppendChild(GerarEnderecoTomador());
    no(tcStr, "EmailTomador", 1, 75, 0, tom.Contato.Email);
    const auto& in = n.Intermediario;
    if (!OnlyNumber(in.Identificacao.CpfCnpj).empty()) {
      raiz.AppendChild(GerarCPFCNPJ("CPFCNPJIntermediario", in.Identificacao.CpfCnpj));
      no(tcStr, "InscricaoMunicipalIntermediario", 1, 8, 0, OnlyNumber(in.Identificacao.InscricaoMunicipal));
      no(tcStr, "ISSRetidoIntermediario", 1, 5, 0, std::string(RetidoTexto(in.IssRetido)));
      no(tcStr, "EmailIntermediario", 1, 75, 0, in.Contato.Email);
    }
    no(tcStr, "Discriminacao", 1, 2000, 1, n.Servico.Discriminacao);
    no(tcDe2, "ValorCargaTributaria", 1, 15, 0, n.Servico.ValorCargaTributaria);
    no(tcDe4, "PercentualCargaTributaria", 1, 5, 0, n.Servico.PercentualCargaTributaria);
    no(tcStr, "FonteCargaTributaria", 1, 10, 0, n.Servico.FonteCargaTributaria);
    no(tcStr, "CodigoCEI", 1, 12, 0, n.ConstrucaoCivil.nCei);
    no(tcStr, "MatriculaObra", 1, 12, 0, n.ConstrucaoCivil.nMatri);
    if (!TributadoNoMunicipio(n.TipoTributacaoRPS))
      no(tcStr, "MunicipioPrestacao", 1, 7, 0, n.Servico.CodigoMunicipio);
    no(tcStr, "NumeroEncapsulamento", 1, 12, 0, n.ConstrucaoCivil.nNumeroEncapsulamento);
    no(tcDe2, "ValorTotalRecebido", 1, 15, 0, n.Servico.ValorTotalRecebido);
    return true;
  }

 private:
  static const char* RetidoTexto(TnfseSituacaoTributaria s) {
    return s == stRetencao ? "true" : s == stNormal ? "false" : "";
  }

  TFiscalXmlNode GerarChaveRPS() {
    const TNFSe& n = *NFSe;
    TFiscalXmlNode no = CriarElemento("ChaveRPS");
    no.AppendChild(AdicionarNo(tcStr, "", "InscricaoPrestador", 1, 11, 1,
                               n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "Inscrição Municipal"));
    no.AppendChild(AdicionarNo(tcStr, "", "SerieRPS", 1, 5, 1, n.IdentificacaoRps.Serie, "Serie do RPS"));
    no.AppendChild(AdicionarNo(tcStr, "", "NumeroRPS", 1, 12, 1, n.IdentificacaoRps.Numero, "Numero do RPS"));
    return no;
  }

  // CNPJ (more than 11 digits) or CPF, zero-filled.
  TFiscalXmlNode GerarCPFCNPJ(const char* grupo, const std::string& valor) {
    TFiscalXmlNode no = CriarElemento(grupo);
    const std::string d = OnlyNumber(valor);
    if (d.size() > 11)
      no.AppendChild(AdicionarNo(tcStr, "", "CNPJ", 14, 14, 1, std::string(14 - std::min<size_t>(14, d.size()), '0') + d));
    else
      no.AppendChild(AdicionarNo(tcStr, "", "CPF", 11, 11, 1, std::string(11 - d.size(), '0') + d));
    return no;
  }

  TFiscalXmlNode GerarEnderecoTomador() {
    const auto& e = NFSe->Tomador.Endereco;
    TFiscalXmlNode no = CriarElemento("EnderecoTomador");
    EscreverCampos(*this, no, {{tcStr, "TipoLogradouro", 1, 10, 0, e.TipoLogradouro},
                               {tcStr, "Logradouro", 1, 50, 0, e.Endereco},
                               {tcStr, "NumeroEndereco", 1, 9, 0, e.Numero},
                               {tcStr, "ComplementoEndereco", 1, 30, 0, e.Complemento},
                               {tcStr, "Bairro", 1, 50, 0, e.Bairro}, {tcStr, "Cidade", 1, 10, 0, e.CodigoMunicipio},
                               {tcStr, "UF", 1, 2, 0, e.UF}, {tcStr, "CEP", 1, 8, 0, OnlyNumber(e.CEP)}}, "");
    return no;
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_ISSSaoPaulo : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The document completes the invoice in hand: it is not cleared first.
  bool LerXml() override { return LerDocumento(false); }

  // An issued invoice's document is an NFe element (ChaveNFe, DataEmissaoNFe, ...); an RPS names none.
  bool TemFimInfNfse(const std::string& texto) override { return texto.find("NFe") != std::string::npos; }

  bool LerXmlNfse(const TFiscalXmlNode& no) override {
    // An NFe element carries its key; a reply or a batch (RetornoEnvioLoteRPS...) is no invoice. An
    // RPS whose texts name "NFe" is still an RPS.
    if (!no) return false;
    if (!no.FindAnyNs("ChaveNFe")) {
      if (!no.FindAnyNs("ChaveRPS")) return false;
      tpXML = txmlRPS;
      return LerXmlRps(no);
    }
    TNFSe& n = *NFSe;
    bool ok;
    n.dhRecebimento = Now();
    n.SituacaoNfse = snNormal;
    n.NumeroLote = Texto(no, "NumeroLote");
    n.DataEmissao = ObterFilho(no, "DataEmissaoNFe", tcDatHor).AsDateTime();
    n.DataEmissaoRps = ObterFilho(no, "DataEmissaoRPS", tcDat).AsDateTime();
    n.Competencia = n.DataEmissao;
    if (Texto(no, "StatusNFe") == "C") {
      n.SituacaoNfse = snCancelado;
      n.NfseCancelamento.DataHora = ObterFilho(no, "DataCancelamento", tcDatHor).AsDateTime();
    }
    n.TipoTributacaoRPS = FpAOwner->StrToTipoTributacaoRPS(ok, Texto(no, "TributacaoNFe"));
    n.OptanteSimplesNacional = Texto(no, "OpcaoSimples") == "0" ? snNao : snSim;
    LerCodigoServico(Texto(no, "CodigoServico"));
    n.Servico.Discriminacao = RestaurarQuebras(Texto(no, "Discriminacao"));
    LerItensDiscriminacao(n.Servico.Discriminacao);
    auto& v = n.Servico.Valores;
    v.IssRetido = Texto(no, "ISSRetido") == "false" ? stNormal : stRetencao;
    v.ValorServicos = ObterFilho(no, "ValorServicos", tcDe2).AsFloat();
    v.BaseCalculo = v.ValorServicos;
    v.Aliquota = ObterFilho(no, "AliquotaServicos", tcDe4).AsFloat() * 100;
    v.ValorIss = ObterFilho(no, "ValorISS", tcDe2).AsFloat();
    v.ValorPis = ObterFilho(no, "ValorPIS", tcDe2).AsFloat();
    v.ValorCofins = ObterFilho(no, "ValorCOFINS", tcDe2).AsFloat();
    v.ValorInss = ObterFilho(no, "ValorINSS", tcDe2).AsFloat();
    v.ValorIr = ObterFilho(no, "ValorIR", tcDe2).AsFloat();
    v.ValorCsll = ObterFilho(no, "ValorCSLL", tcDe2).AsFloat();
    v.ValorLiquidoNfse = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
    n.ValoresNfse.ValorLiquidoNfse = v.ValorLiquidoNfse;
    n.ValoresNfse.BaseCalculo = v.BaseCalculo;
    n.ValoresNfse.Aliquota = v.Aliquota;
    n.ValoresNfse.ValorIss = v.ValorIss;
    LerTextos(no, {{"RazaoSocialPrestador", &n.Prestador.RazaoSocial}, {"EmailPrestador", &n.Prestador.Contato.Email},
                   {"RazaoSocialTomador", &n.Tomador.RazaoSocial}, {"EmailTomador", &n.Tomador.Contato.Email}});
    LerChaveNFe(no);
    LerChaveRPS(no);
    LerCPFCNPJ(no, "CPFCNPJPrestador", n.Prestador.IdentificacaoPrestador.CpfCnpj);
    LerEndereco(no, "EnderecoPrestador", n.Prestador.Endereco);
    LerCPFCNPJ(no, "CPFCNPJTomador", n.Tomador.IdentificacaoTomador.CpfCnpj);
    LerEndereco(no, "EnderecoTomador", n.Tomador.Endereco);
    const auto t = n.TipoTributacaoRPS;
    const bool noMunicipio = t == ttTribnoMun || t == ttTribnoMunIsento || t == ttTribnoMunImune || t == ttTribnoMunSuspensa;
    const std::string municipio = FpAOwner->ConfigGeral().CodIBGE;
    n.Servico.MunicipioIncidencia =
        CodigoInteiro(noMunicipio ? municipio : n.Tomador.Endereco.CodigoMunicipio);
    n.Servico.CodigoMunicipio = Texto(no, "MunicipioPrestacao");
    if (n.Servico.CodigoMunicipio.empty()) n.Servico.CodigoMunicipio = municipio;
    n.ConstrucaoCivil.nNumeroEncapsulamento = Texto(no, "NumeroEncapsulamento");
    n.Servico.ValorTotalRecebido = ObterFilho(no, "ValorTotalRecebido", tcDe2).AsFloat();
    LerCampoLink();
    return true;
  }

  bool LerXmlRps(const TFiscalXmlNode& no) override {
    if (!no || !no.FindAnyNs("ChaveRPS")) return false;
    TNFSe& n = *NFSe;
    bool ok;
    n.Assinatura = Texto(no, "Assinatura");
    n.DataEmissao = ObterFilho(no, "DataEmissao", tcDat).AsDateTime();
    n.StatusRps = Texto(no, "StatusRPS") == "N" ? srNormal : srCancelado;
    n.TipoTributacaoRPS = FpAOwner->StrToTipoTributacaoRPS(ok, Texto(no, "TributacaoRPS"));
    LerChaveRPS(no);
    n.Servico.ItemListaServico = Texto(no, "CodigoServico");
    n.Servico.Discriminacao = RestaurarQuebras(Texto(no, "Discriminacao"));
    LerItensDiscriminacao(n.Servico.Discriminacao);
    n.Servico.ValorCargaTributaria = ObterFilho(no, "ValorCargaTributaria", tcDe2).AsFloat();
    n.Servico.PercentualCargaTributaria = ObterFilho(no, "PercentualCargaTributaria", tcDe4).AsFloat();
    n.Servico.FonteCargaTributaria = Texto(no, "FonteCargaTributaria");
    n.Servico.MunicipioIncidencia = CodigoInteiro(Texto(no, "MunicipioPrestacao"));
    n.Servico.ValorTotalRecebido = ObterFilho(no, "ValorTotalRecebido", tcDe2).AsFloat();
    auto& v = n.Servico.Valores;
    v.ValorServicos = ObterFilho(no, "ValorServicos", tcDe2).AsFloat();
    v.ValorDeducoes = ObterFilho(no, "ValorDeducoes", tcDe2).AsFloat();
    v.ValorPis = ObterFilho(no, "ValorPIS", tcDe2).AsFloat();
    v.ValorCofins = ObterFilho(no, "ValorCOFINS", tcDe2).AsFloat();
    v.ValorInss = ObterFilho(no, "ValorINSS", tcDe2).AsFloat();
    v.ValorIr = ObterFilho(no, "ValorIR", tcDe2).AsFloat();
    v.ValorCsll = ObterFilho(no, "ValorCSLL", tcDe2).AsFloat();
    // The RPS holds the rate as a fraction; the model keeps it in percent, as the writer takes it.
    v.Aliquota = ObterFilho(no, "AliquotaServicos", tcDe4).AsFloat() * 100;
    v.IssRetido = Texto(no, "ISSRetido") == "true" ? stRetencao : stNormal;
    auto& tom = n.Tomador;
    LerCPFCNPJ(no, "CPFCNPJTomador", tom.IdentificacaoTomador.CpfCnpj);
    LerPessoa(no, tom, {.InscricaoMunicipal = "InscricaoMunicipalTomador",
                        .InscricaoEstadual = "InscricaoEstadualTomador", .RazaoSocial = "RazaoSocialTomador",
                        .Email = "EmailTomador"});
    LerEndereco(no, "EnderecoTomador", tom.Endereco);
    auto& in = n.Intermediario;
    LerCPFCNPJ(no, "CPFCNPJIntermediario", in.Identificacao.CpfCnpj);
    in.Identificacao.InscricaoMunicipal = Texto(no, "InscricaoMunicipalIntermediario");
    in.Contato.Email = Texto(no, "EmailIntermediario");
    in.IssRetido = Texto(no, "ISSRetidoIntermediario") == "true" ? stRetencao : stNormal;
    LerTextos(no, {{"CodigoCEI", &n.ConstrucaoCivil.nCei}, {"MatriculaObra", &n.ConstrucaoCivil.nMatri},
                   {"NumeroEncapsulamento", &n.ConstrucaoCivil.nNumeroEncapsulamento}});
    return true;
  }

 private:
  void LerChaveNFe(const TFiscalXmlNode& pai) {
    TFiscalXmlNode no = pai.FindAnyNs("ChaveNFe");
    if (!no) return;
    NFSe->Prestador.IdentificacaoPrestador.InscricaoMunicipal = Texto(no, "InscricaoPrestador");
    NFSe->Numero = Texto(no, "NumeroNFe");
    NFSe->CodigoVerificacao = Texto(no, "CodigoVerificacao");
  }

  void LerChaveRPS(const TFiscalXmlNode& pai) {
    TFiscalXmlNode no = pai.FindAnyNs("ChaveRPS");
    if (!no) return;
    TNFSe& n = *NFSe;
    LerTextos(no, {{"InscricaoPrestador", &n.Prestador.IdentificacaoPrestador.InscricaoMunicipal},
                   {"NumeroRPS", &n.IdentificacaoRps.Numero}, {"SerieRPS", &n.IdentificacaoRps.Serie}});
    n.IdentificacaoRps.Tipo = trRPS;
    if (n.InfID.ID.empty()) n.InfID.ID = OnlyNumber(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;
  }

  static void LerCPFCNPJ(const TFiscalXmlNode& pai, const char* grupo, std::string& destino) {
    TFiscalXmlNode no = pai.FindAnyNs(grupo);
    if (!no) return;
    destino = Texto(no, "CNPJ");
    if (destino.empty()) destino = Texto(no, "CPF");
  }

  void LerEndereco(const TFiscalXmlNode& pai, const char* grupo, TEndereco& e) {
    TFiscalXmlNode no = pai.FindAnyNs(grupo);
    if (!no) return;
    LerTextos(no, {{"TipoLogradouro", &e.TipoLogradouro}, {"Logradouro", &e.Endereco}, {"NumeroEndereco", &e.Numero},
                   {"ComplementoEndereco", &e.Complemento}, {"Bairro", &e.Bairro}, {"Cidade", &e.CodigoMunicipio},
                   {"UF", &e.UF}, {"CEP", &e.CEP}});
    CompletarMunicipio(e);
  }

  // "0" followed by the four-digit code (a number below 100 is a group: n * 100 + 1).
  void LerCodigoServico(const std::string& codigo) {
    const std::string d = OnlyNumber(codigo);
    long long numero = d.empty() || d.size() > 12 ? 0 : std::stoll(d);
    if (numero < 100) numero = numero * 100 + 1;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld", numero);
    NFSe->Servico.ItemListaServico = std::string("0") + buf;
    NFSe->Servico.xItemListaServico = ObterDescricaoServico(buf);
  }
};

// ------------------------------------------------------------------------------ profile

TPerfilProprio PerfilISSSaoPaulo() {
  TPerfilProprio p;
  // The cancellation's reply is its header alone: it names no note.
  p.CancelamentoSemNota = true;
  p.SemSubstituicao = true;
  p.Identificador = "";
  p.ModoEnvio = meLoteAssincrono;
  p.ConsultaNFSe = true;
  p.QuebradeLinha = "|";
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::EnviarLoteAssincrono, true},
                {&TFiscalNFSeServicosDispobilizados::EnviarUnitario, true},
                {&TFiscalNFSeServicosDispobilizados::TestarEnvio, true},
                {&TFiscalNFSeServicosDispobilizados::ConsultarSituacao, true},
                {&TFiscalNFSeServicosDispobilizados::ConsultarLote, true},
                {&TFiscalNFSeServicosDispobilizados::ConsultarRps, true},
                {&TFiscalNFSeServicosDispobilizados::ConsultarServicoTomado, true},
                {&TFiscalNFSeServicosDispobilizados::CancelarNfse, true}};
  p.Assinar = {&TConfigAssinar::LoteRps,           &TConfigAssinar::LoteGerarNFSe,
               &TConfigAssinar::ConsultarSituacao, &TConfigAssinar::ConsultarLote,
               &TConfigAssinar::ConsultarNFSeRps,  &TConfigAssinar::ConsultarNFSe,
               &TConfigAssinar::ConsultarNFSeServicoTomado, &TConfigAssinar::CancelarNFSe,
               // The range, the period and the services provided go as the query by number, which the
               // platform takes only signed.
               &TConfigAssinar::ConsultarNFSePorFaixa, &TConfigAssinar::ConsultarNFSeServicoPrestado};
  p.IncluirURI = false;
  p.NameSpaceDocumento = kNameSpaceSP;
  p.UsarNumLoteConsLote = true;
  p.Xsd = "***";
  p.XsdOperacoes = {{&TConfigSchemas::Recepcionar, "PedidoEnvioLoteRPS_v01.xsd"},
                    {&TConfigSchemas::Teste, "PedidoEnvioLoteRPS_v01.xsd"},
                    {&TConfigSchemas::GerarNFSe, "PedidoEnvioRPS_v01.xsd"},
                    {&TConfigSchemas::ConsultarSituacao, "PedidoInformacoesLote_v01.xsd"},
                    {&TConfigSchemas::ConsultarLote, "PedidoConsultaLote_v01.xsd"},
                    {&TConfigSchemas::ConsultarNFSeRps, "PedidoConsultaNFe_v01.xsd"},
                    {&TConfigSchemas::ConsultarNFSe, "PedidoConsultaNFe_v01.xsd"},
                    {&TConfigSchemas::ConsultarNFSeServicoTomado, "PedidoConsultaNFePeriodo_v01.xsd"},
                    {&TConfigSchemas::CancelarNFSe, "PedidoCancelamentoNFe_v01.xsd"}};
  // A batch's situation is its success flag: anything but "false" reads as processed with success.
  p.Codigos = [](TTabelasCodigos& c) {
    auto& s = c.SituacaoLoteRps;
    s.Linhas = {{sLoteProcessadoSucesso, "true"}, {sLoteProcessadoErro, "false"}};
    s.Descricoes = {{sLoteProcessadoSucesso, "Lote Processado com Sucesso"},
                    {sLoteProcessadoErro, "Lote Processado com Erro"}};
    s.ValorPadrao = sLoteProcessadoSucesso;
  };
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_ISSSaoPaulo>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_ISSSaoPaulo>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    provedor.ConfigAssinar().AssinaturaAdicional = true;
    auto& m = provedor.ConfigMsgDados();
    m.DadosCabecalho = "1";
    m.LoteRps.InfElemento = "RPS";
    m.LoteRps.DocElemento = "PedidoEnvioLoteRPS";
    // The other messages name only their document element, none inside it.
    const std::pair<TDocElement TConfigMsgDados::*, const char*> raizes[] = {
        {&TConfigMsgDados::GerarNFSe, "PedidoEnvioRPS"},
        {&TConfigMsgDados::ConsultarSituacao, "PedidoInformacoesLote"},
        {&TConfigMsgDados::ConsultarLote, "PedidoConsultaLote"},
        {&TConfigMsgDados::ConsultarNFSeRps, "PedidoConsultaNFe"},
        {&TConfigMsgDados::ConsultarNFSe, "PedidoConsultaNFe"},
        {&TConfigMsgDados::ConsultarNFSePorFaixa, "PedidoConsultaNFe"},
        {&TConfigMsgDados::ConsultarNFSeServicoPrestado, "PedidoConsultaNFe"},
        {&TConfigMsgDados::CancelarNFSe, "PedidoCancelamentoNFe"},
        {&TConfigMsgDados::ConsultarNFSeServicoTomado, nullptr}};
    for (const auto& [mensagem, raiz] : raizes) {
      (m.*mensagem).InfElemento.clear();
      if (raiz) (m.*mensagem).DocElemento = raiz;
    }
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  L.Corpo = TFormaCorpo::ParEscapado;
  L.TagCabecalho = "nfe:VersaoSchema";
  L.TagDados = "nfe:MensagemXML";
  L.PrefixoNameSpace = "nfe";
  L.NameSpace = kNameSpaceSP;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::NameSpace;
  // The reply document stands escaped inside RetornoXML: decoded once, declaration dropped.
  L.Limpeza = {"BGX", {}};
  const struct {
    TMetodo metodo;
    const char* elemento;
    const char* acao;
    const char* raiz;
  } ops[] = {
      {tmRecepcionar, "EnvioLoteRPSRequest", "ws/envioLoteRPS", "RetornoEnvioLoteRPS"},
      {tmGerar, "EnvioRPSRequest", "ws/envioRPS", "RetornoEnvioRPS"},
      {tmTeste, "TesteEnvioLoteRPSRequest", "ws/testeenvio", "RetornoEnvioLoteRPS"},
      {tmConsultarSituacao, "ConsultaInformacoesLoteRequest", "ws/consultaInformacoesLote", "RetornoInformacoesLote"},
      {tmConsultarLote, "ConsultaLoteRequest", "ws/consultaLote", "RetornoConsulta"},
      {tmConsultarNFSePorRps, "ConsultaNFeRequest", "ws/consultaNFe", "RetornoConsulta"},
      {tmConsultarNFSe, "ConsultaNFeRequest", "ws/consultaNFe", "RetornoConsulta"},
      {tmConsultarNFSeServicoTomado, "ConsultaNFeRecebidasRequest", "ws/consultaNFeRecebidas", "RetornoConsulta"},
      {tmCancelarNFSe, "CancelamentoNFeRequest", "ws/cancelamentoNFe", "RetornoCancelamentoNFe"},
  };
  for (const auto& o : ops)
    L.Operacoes.push_back({o.metodo, std::string("nfe:") + o.elemento, o.acao, {"RetornoXML", o.raiz}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ISSSaoPaulo, TFiscalNFSeProviderProprio, PerfilISSSaoPaulo)

namespace nfse {
namespace {

using mensagens::Elemento;
using mensagens::LerResposta;

class TProvedorISSSaoPaulo : public TFiscalNFSeProviderISSSaoPaulo {
 public:
  using TFiscalNFSeProviderISSSaoPaulo::TFiscalNFSeProviderISSSaoPaulo;

 protected:
  // ---- requests ----

  std::string Remetente() {
    const std::string d = OnlyNumber(Configuracoes().Geral().Emitente.CNPJ);
    return "<CPFCNPJRemetente>" + Elemento("", d.size() == 14 ? "CNPJ" : "CPF", d) + "</CPFCNPJRemetente>";
  }
  std::string InscMun() { return OnlyNumber(Configuracoes().Geral().Emitente.InscMun); }
  static std::string Cabecalho(const std::string& conteudo) {
    return "<Cabecalho xmlns=\"\" Versao=\"1\">" + conteudo + "</Cabecalho>";
  }
  static std::string Detalhe(const std::string& conteudo) { return "<Detalhe xmlns=\"\">" + conteudo + "</Detalhe>"; }
  static std::string Raiz(const std::string& nome, const TDocElement& e, const std::string& conteudo) {
    const std::string ns = e.xmlns.empty() ? "" : " xmlns=\"" + XmlEscape(e.xmlns) + "\"";
    return "<" + nome + ns + ">" + conteudo + "</" + nome + ">";
  }
  static std::string Esc(const std::string& s) { return XmlEscape(s); }

  // The RPS signature through the component's signing layer (RSA-SHA1 over the single-byte text).
  void GerarAssinaturaRps(TNotaFiscal& nota) {
    const std::string texto = pk::codepage::utf8ToCp1252(isssaopaulo::TextoAssinaturaRps(*this, nota.NFSe()));
    nota.NFSe().Assinatura = pk::trimBlanks(FiscalNFSe().SSL().AssinarTexto(texto));
  }

  void MontarEmissao(TNFSeEmiteResponse& R) override {
    if (R.ModoEnvio == meLoteSincrono) AdicionarErro(R, Cod001, Desc001);
    auto& notas = FiscalNFSe().NotasFiscais();
    const int n = notas.Count();
    if (n == 0) AdicionarErro(R, Cod002, Desc002);
    if (n > R.MaxRps) AdicionarErro(R, Cod003, Desc003(R.MaxRps, n));
    if (R.Erros.Count() > 0) return;

    std::string lista;
    TDateTime inicio = notas.First().NFSe().DataEmissao, fim = inicio;
    double servicos = 0, deducoes = 0;
    for (auto& nota : notas) {
      try {
        GerarAssinaturaRps(nota);
      } catch (const std::exception& E) {
        // Nothing is sent without the RPS signature the platform checks.
        AdicionarErro(R, Cod801, std::string(Desc801) + E.what());
        return;
      }
      std::string texto;
      if (!PrepararRps(nota, AssinarRpsEmissao(R.ModoEnvio), "", R, texto)) return;
      const TNFSe& nf = nota.NFSe();
      inicio = std::min(inicio, nf.DataEmissao);
      fim = std::max(fim, nf.DataEmissao);
      servicos += nf.Servico.Valores.ValorServicos;
      deducoes += nf.Servico.Valores.ValorDeducoes;
      lista += "<RPS xmlns=\"\">" + ConteudoRps(texto) + "</RPS>";
    }
    if (R.ModoEnvio == meUnitario) {
      R.ArquivoEnvio = Raiz("PedidoEnvioRPS", FConfigMsgDados.GerarNFSe, Cabecalho(Remetente()) + lista);
      return;
    }
    const std::string cab = Remetente() + Elemento("", "transacao", FiscalNFSe().NotasFiscais().Transacao ? "true" : "false") +
                            Elemento("", "dtInicio", FormatDateTime("yyyy-mm-dd", inicio)) +
                            Elemento("", "dtFim", FormatDateTime("yyyy-mm-dd", fim)) +
                            Elemento("", "QtdRPS", std::to_string(n)) +
                            Elemento("", "ValorTotalServicos", Total(servicos)) +
                            Elemento("", "ValorTotalDeducoes", Total(deducoes));
    R.ArquivoEnvio = Raiz("PedidoEnvioLoteRPS", FConfigMsgDados.LoteRps, Cabecalho(cab) + lista);
  }

  // The content of the RPS element (the part between its start and end tags).
  static std::string ConteudoRps(const std::string& rps) {
    const std::string minusculo = pk::lowerAscii(rps);
    size_t ini = minusculo.find("<rps");
    if (ini == std::string::npos) return rps;
    ini = rps.find('>', ini);
    const size_t fim = minusculo.rfind("</rps>");
    if (ini == std::string::npos || fim == std::string::npos || fim < ini) return rps;
    return rps.substr(ini + 1, fim - ini - 1);
  }

  // Two decimals, then the first ".00" dropped (1500.00 is "1500").
  static std::string Total(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    const size_t p = s.find(".00");
    if (p != std::string::npos) s.erase(p, 3);
    return s;
  }

  void MontarConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override {
    if (R.NumeroLote.empty()) return AdicionarErro(R, Cod111, Desc111);
    R.ArquivoEnvio = Raiz("PedidoInformacoesLote", FConfigMsgDados.ConsultarSituacao,
                          Cabecalho(Remetente() + Elemento("", "NumeroLote", Esc(R.NumeroLote)) +
                                    Elemento("", "InscricaoPrestador", InscMun())));
  }

  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    if (R.NumeroLote.empty()) return AdicionarErro(R, Cod111, Desc111);
    R.ArquivoEnvio = Raiz("PedidoConsultaLote", FConfigMsgDados.ConsultarLote,
                          Cabecalho(Remetente() + Elemento("", "NumeroLote", Esc(R.NumeroLote))));
  }

  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    if (R.NumeroRps.empty()) return AdicionarErro(R, Cod102, Desc102);
    if (R.SerieRps.empty()) return AdicionarErro(R, Cod103, Desc103);
    const std::string chave = "<ChaveRPS>" + Elemento("", "InscricaoPrestador", InscMun()) +
                              Elemento("", "SerieRPS", Esc(R.SerieRps)) + Elemento("", "NumeroRPS", Esc(R.NumeroRps)) +
                              "</ChaveRPS>";
    R.ArquivoEnvio = Raiz("PedidoConsultaNFe", FConfigMsgDados.ConsultarNFSeRps, Cabecalho(Remetente()) + Detalhe(chave));
  }

  // Every kind but services taken is a query by number.
  void MontarConsultaNFSe(TNFSeConsultaNFSeResponse& R) override {
    if (R.InfConsultaNFSe->tpConsulta == tcServicoTomado) return MontarConsultaNFSeServicoTomado(R);
    const std::string& numero = R.InfConsultaNFSe->NumeroIniNFSe;
    if (numero.empty()) return AdicionarErro(R, Cod108, Desc108);
    R.Metodo = tmConsultarNFSe;
    const std::string chave = "<ChaveNFe>" + Elemento("", "InscricaoPrestador", InscMun()) +
                              Elemento("", "NumeroNFe", Esc(numero)) + "</ChaveNFe>";
    R.ArquivoEnvio = Raiz("PedidoConsultaNFe", FConfigMsgDados.ConsultarNFSe, Cabecalho(Remetente()) + Detalhe(chave));
  }

  // The key goes as the query by number, and is signed as it.
  void AssinarMsgConsultaNFSePorChave(TNFSeConsultaNFSeResponse& R) override {
    AssinarMensagem(R, FConfigAssinar.ConsultarNFSe, FConfigMsgDados.ConsultarNFSe);
  }

  void MontarConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& R) override {
    const auto& inf = *R.InfConsultaNFSe;
    if (inf.CNPJTomador.empty()) return AdicionarErro(R, Cod127, Desc127);
    if (inf.DataInicial == 0) return AdicionarErro(R, Cod115, Desc115);
    if (inf.DataFinal == 0) return AdicionarErro(R, Cod116, Desc116);
    R.Metodo = tmConsultarNFSeServicoTomado;
    const std::string d = OnlyNumber(inf.CNPJTomador);
    const std::string cab = Remetente() + "<CPFCNPJ>" + Elemento("", d.size() == 14 ? "CNPJ" : "CPF", d) + "</CPFCNPJ>" +
                            Elemento("", "dtInicio", FormatDateTime("yyyy-mm-dd", inf.DataInicial)) +
                            Elemento("", "dtFim", FormatDateTime("yyyy-mm-dd", inf.DataFinal)) +
                            Elemento("", "NumeroPagina", std::to_string(inf.Pagina));
    FConfigMsgDados.ConsultarNFSeServicoTomado.DocElemento = "PedidoConsultaNFePeriodo";
    R.ArquivoEnvio = Raiz("PedidoConsultaNFePeriodo", FConfigMsgDados.ConsultarNFSe, Cabecalho(cab));
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const std::string& numero = R.InfCancelamento->NumeroNFSe;
    if (numero.empty()) return AdicionarErro(R, Cod108, Desc108);
    const std::string texto =
        pk::codepage::utf8ToCp1252(isssaopaulo::TextoAssinaturaCancelamento(Configuracoes().Geral().Emitente.InscMun, numero));
    std::string assinatura;
    try {
      assinatura = pk::trimBlanks(FiscalNFSe().SSL().AssinarTexto(texto));
    } catch (const std::exception& E) {
      return AdicionarErro(R, Cod801, std::string(Desc801) + E.what());
    }
    const std::string detalhe = "<ChaveNFe>" + Elemento("", "InscricaoPrestador", InscMun()) +
                                Elemento("", "NumeroNFe", OnlyNumber(numero)) + "</ChaveNFe>" +
                                Elemento("", "AssinaturaCancelamento", assinatura);
    R.ArquivoEnvio = Raiz("PedidoCancelamentoNFe", FConfigMsgDados.CancelarNFSe,
                          Cabecalho(Remetente() + "<transacao>false</transacao>") + Detalhe(detalhe));
  }

  // ---- replies ----

  static std::string Correcao(const TFiscalXmlNode& no) {
    TFiscalXmlNode chave = no.FindAnyNs("ChaveRPS");
    if (!chave) return {};
    return "Numero/Série Rps: " + TNFSeRClass::Texto(chave, "NumeroRPS") + "/" + TNFSeRClass::Texto(chave, "SerieRPS");
  }

  void LerMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    for (const auto& e : raiz.FindAllAnyNs("Erro"))
      AdicionarEvento(R, true, TNFSeRClass::Texto(e, "Codigo"), TNFSeRClass::Texto(e, "Descricao"), Correcao(e));
    for (const auto& a : raiz.FindAllAnyNs("Alerta")) {
      const std::string descricao = TNFSeRClass::Texto(a, "Descricao");
      if (const std::string codigo = TNFSeRClass::Texto(a, "Codigo"); !descricao.empty() || !codigo.empty())
        AdicionarEvento(R, false, codigo, descricao, Correcao(a));
    }
  }

  static std::string SucessoCabecalho(const TFiscalXmlNode& raiz) {
    TFiscalXmlNode cab = raiz.FindAnyNs("Cabecalho");
    return cab ? TNFSeRClass::Texto(cab, "Sucesso") : std::string();
  }
  static std::string LoteCabecalho(const TFiscalXmlNode& raiz) {
    TFiscalXmlNode cab = raiz.FindAnyNs("Cabecalho");
    TFiscalXmlNode inf = cab ? cab.FindAnyNs("InformacoesLote") : TFiscalXmlNode();
    return inf ? TNFSeRClass::Texto(inf, "NumeroLote") : std::string();
  }

  // A reply without its header's verdict (another document, a text) is a failure, never an empty success.
  void ExigirVeredito(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    if (SucessoCabecalho(raiz).empty())
      AdicionarErro(R, Cod999, std::string(Desc999Retorno) + "Cabecalho/Sucesso não encontrado");
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerMensagens(raiz, R);
      ExigirVeredito(raiz, R);
      R.Sucesso = R.Erros.Count() == 0;
      R.Situacao = SucessoCabecalho(raiz);
      // The batch's number the platform gave is the reception's protocol (its query names it).
      R.NumeroLote = R.Protocolo = LoteCabecalho(raiz);
      // One key pair per RPS of the batch: each invoice gets its own NFS-e.
      for (const auto& chaves : raiz.FindAllAnyNs("ChaveNFeRPS")) {
        TFiscalXmlNode rps = chaves.FindAnyNs("ChaveRPS"), nfe = chaves.FindAnyNs("ChaveNFe");
        NumerarNotaDoRps(R, FiscalNFSe().NotasFiscais(), rps ? TNFSeRClass::Texto(rps, "NumeroRPS") : "",
                         rps ? TNFSeRClass::Texto(rps, "SerieRPS") : "", nfe ? TNFSeRClass::Texto(nfe, "NumeroNFe") : "",
                         nfe ? TNFSeRClass::Texto(nfe, "CodigoVerificacao") : "", PrestadorDoPar(nfe, rps));
      }
    });
  }

  void LerRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerMensagens(raiz, R);
      ExigirVeredito(raiz, R);
      R.Sucesso = R.Erros.Count() == 0;
      R.Situacao = SucessoCabecalho(raiz);
      R.DescSituacao = DescricaoSituacaoLote(R.Situacao);
      R.NumeroLote = LoteCabecalho(raiz);
    });
  }

  // The invoices of a query reply, each attached to the invoice of the list it belongs to.
  void LerNotas(TNFSeWebserviceResponse& R) {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerMensagens(raiz, R);
      R.Sucesso = R.Erros.Count() == 0;
      R.Situacao = SucessoCabecalho(raiz);
      const auto nfes = raiz.FindAllAnyNs("NFe");
      if (nfes.empty()) return AdicionarErro(R, Cod203, Desc203);
      auto& notas = FiscalNFSe().NotasFiscais();
      for (const auto& nfe : nfes) {
        TFiscalXmlNode rps = nfe.FindAnyNs("ChaveRPS");
        TFiscalXmlNode chave = nfe.FindAnyNs("ChaveNFe");
        const std::string numRps = rps ? TNFSeRClass::Texto(rps, "NumeroRPS") : "";
        const std::string numNFe = chave ? TNFSeRClass::Texto(chave, "NumeroNFe") : "";
        TNotaFiscal* nota = numRps.empty() ? nullptr : notas.FindByRps(numRps);
        if (!nota && !numNFe.empty()) nota = notas.FindByNFSe(numNFe);
        nota = AnexarXmlNfse(nota, nfe.OuterXml());
        if (nota) GravarXmlNfse(*nota);
      }
    });
    // Success follows the errors: a reply with alerts only and no NFe ends with X203, no success.
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }

  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override { LerNotas(R); }
  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override { LerNotas(R); }
  void LerRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& R) override { LerNotas(R); }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerMensagens(raiz, R);
      ExigirVeredito(raiz, R);
      R.Sucesso = R.Erros.Count() == 0;
      R.Situacao = SucessoCabecalho(raiz);
    });
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(ISSSaoPaulo, nfse::TProvedorISSSaoPaulo)
