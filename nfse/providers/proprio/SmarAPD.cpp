// SmarAPD, version 1.00: the platform's own RPS document "nfd" (amounts with a decimal comma), sent in
// a "tbnfd" batch; the issued NFS-e come back as "nfdok" documents from the batch query. Four SOAP 1.1
// operations with an empty action, each message escaped inside the platform's element together with
// the user's CPF and a digest of the password (never the password itself); the link query goes without
// them. Versions 2.03 and 2.04 are ABRASF version 2 (abrasf2/SmarAPD.cpp).
#include "SmarAPD.h"


#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/kit/proprio.h"
#include "nfse/kit/itens.h"
#include "nfse/conversao.h"
#include "nfse/escritor_leitor.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"
#include "pk/codepage.h"

namespace nfse {

namespace smarapd {

std::string HashSenha(const std::string& senha) { return DigestoSenha(TDigestoSenha::SHA1MaiusculasBase64, senha); }

// The credentials in the body model of every request but the link query.
constexpr const char* kModeloUsuario = "<cpfUsuario>{USUARIO}</cpfUsuario><hashSenha>{SENHA_DIGESTO}</hashSenha>";

std::string DadosUsuario(const std::string& usuario, const std::string& senha) {
  TValoresCorpo v;
  v.Usuario = usuario;
  v.SenhaDigesto = HashSenha(senha);
  return PreencherModeloCorpo(kModeloUsuario, {}, {}, v);
}

TTimbre LerTimbre(const std::string& linha2, const std::string& linha3, const std::string& linha4) {
  TTimbre t;
  // Line 2: "street, number - district".
  const size_t virgula = linha2.find(',');
  const size_t hifen = linha2.find('-');
  if (virgula != std::string::npos) {
    t.Endereco = pk::trimBlanks(linha2.substr(0, virgula));
    const size_t fimNumero = hifen != std::string::npos && hifen > virgula ? hifen : linha2.size();
    t.Numero = pk::trimBlanks(linha2.substr(virgula + 1, fimNumero - virgula - 1));
  } else {
    t.Endereco = pk::trimBlanks(linha2.substr(0, hifen == std::string::npos ? linha2.size() : hifen));
  }
  if (hifen != std::string::npos) t.Bairro = pk::trimBlanks(linha2.substr(hifen + 1));
  // Line 3: "... - town - UF".
  if (const size_t p = linha3.find('-'); p != std::string::npos) {
    const std::string resto = linha3.substr(p + 1);
    const size_t q = resto.find('-');
    t.Municipio = pk::trimBlanks(resto.substr(0, q));
    if (q != std::string::npos) t.UF = pk::trimBlanks(resto.substr(q + 1));
  }
  // Line 4: a 21-character label ("Inscrição Municipal: "), the municipal registration, then
  // "CPF/CNPJ: " and the document. The positions count characters: taken in the single-byte code page.
  const std::string l4 = pk::codepage::utf8ToCp1252(linha4);
  if (const size_t p = l4.find("CPF/CNPJ:"); p != std::string::npos) {
    if (p > 22) t.InscricaoMunicipal = pk::codepage::cp1252ToUtf8(pk::trimBlanks(l4.substr(21, p - 22)));
    if (p + 10 <= l4.size()) t.CpfCnpj = pk::codepage::cp1252ToUtf8(pk::trimBlanks(l4.substr(p + 10)));
  }
  return t;
}

}  // namespace smarapd

namespace {

using namespace fiscal;

// The namespace the platform publishes for its services and messages (the municipality's ProNameSpace
// / HomNameSpace replaces it).
constexpr const char* kNameSpaceSmarAPD = "http://webservices.sil.com/";

constexpr int kMaxOcorrencias = 10;
constexpr const char* kMsgOcorrencias = "Número de ocorrências maior que o máximo permitido - Máximo 10";

// ------------------------------------------------------------------------------ writer

class TNFSeW_SmarAPD : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("nfd", NameSpaceRps(), ',');
    IdNumeroSerie();
    TNFSe& n = *NFSe;
    const auto& rps = n.IdentificacaoRps;
    const std::string numero = pk::trimBlanks(n.Numero);
    const bool informado = mensagens::NumeroPositivo(numero);
    const auto& t = n.Tomador;
    const auto& v = n.Servico.Valores;

    auto add = [&](TFiscalTipoCampo tipo, const char* id, const char* tag, int min, int max, int oc,
                   const TFiscalValor& valor) {
      if (TFiscalXmlNode no = AdicionarNo(tipo, id, tag, min, max, oc, valor)) raiz.AppendChild(no);
    };
    auto texto = [&](const char* tag, int min, int max, int oc, const std::string& valor) {
      add(tcStr, "#2", tag, min, max, oc, valor);
    };
    add(tcStr, "#1", "numeronfd", 1, 12, 1, informado ? numero : std::string("0"));
    EscreverCampos(*this, raiz, {{tcStr, "codseriedocumento", 1, 12, 1, rps.Serie},
                                 {tcStr, "codnaturezaoperacao", 1, 12, 1, NaturezaOperacaoToStr(n.NaturezaOperacao)},
                                 {tcStr, "codigocidade", 1, 1, 1, "3"},
                                 {tcStr, "inscricaomunicipalemissor", 1, 11, 1, n.Prestador.IdentificacaoPrestador.InscricaoMunicipal}}, "#2");
    add(tcDatVcto, "#2", "dataemissao", 1, 21, 1, n.DataEmissao);
    texto("razaotomador", 1, 120, 1, t.RazaoSocial);
    const std::string doc = OnlyNumber(t.IdentificacaoTomador.CpfCnpj);
    EscreverCampos(*this, raiz, {{tcStr, "tppessoa", 1, 1, 1, t.Endereco.CodigoMunicipio == "9999999" ? "O" : doc.size() == 11 ? "F" : "J"},
                                 {tcStr, "nomefantasiatomador", 1, 120, 1, t.NomeFantasia},
                                 {tcStr, "enderecotomador", 1, 50, 1, t.Endereco.Endereco},
                                 {tcStr, "numeroendereco", 1, 50, 1, t.Endereco.Numero},
                                 {tcStr, "cidadetomador", 1, 50, 1, t.Endereco.xMunicipio},
                                 {tcStr, "estadotomador", 1, 50, 1, t.Endereco.UF},
                                 {tcStr, "paistomador", 1, 50, 1, t.Endereco.xPais},
                                 {tcStr, "fonetomador", 1, 50, 1, t.Contato.Telefone},
                                 {tcStr, "faxtomador", 1, 60, 0, ""},
                                 {tcStr, "ceptomador", 1, 8, 1, OnlyNumber(t.Endereco.CEP)},
                                 {tcStr, "bairrotomador", 1, 50, 1, t.Endereco.Bairro},
                                 {tcStr, "emailtomador", 1, 50, 1, t.Contato.Email},
                                 {tcStr, "cpfcnpjtomador", 1, 14, 1, doc},
                                 {tcStr, "inscricaoestadualtomador", 1, 14, 1, OnlyNumber(t.IdentificacaoTomador.InscricaoEstadual)},
                                 {tcStr, "inscricaomunicipaltomador", 1, 14, 0, OnlyNumber(t.IdentificacaoTomador.InscricaoMunicipal)},
                                 {tcStr, "observacao", 1, 50, 1, n.OutrasInformacoes}}, "#2");
    if (n.CondicaoPagamento.Parcelas.Count() > 0) raiz.AppendChild(GerarFaturas());
    raiz.AppendChild(GerarServicos());
    EscreverCampos(*this, raiz, {{tcStr, "razaotransportadora", 1, 255, 0, n.Transportadora.xNomeTrans},
                                 {tcStr, "cpfcnpjtransportadora", 1, 20, 0, OnlyNumber(n.Transportadora.xCpfCnpjTrans)},
                                 {tcStr, "enderecotransportadora", 1, 255, 0, n.Transportadora.xEndTrans},
                                 {tcStr, "tipofrete", 1, 1, 1, "2"}, {tcStr, "quantidade", 1, 1, 0, ""},
                                 {tcStr, "especie", 1, 1, 0, ""}, {tcStr, "pesoliquido", 1, 1, 1, "0"},
                                 {tcStr, "pesobruto", 1, 1, 1, "0"}}, "#2");
    EscreverCampos(*this, raiz, {{tcDe2, "pis", 1, 15, 1, v.ValorPis}, {tcDe2, "cofins", 1, 15, 1, v.ValorCofins},
                                 {tcDe2, "csll", 1, 15, 1, v.ValorCsll}, {tcDe2, "irrf", 1, 15, 1, v.ValorIr},
                                 {tcDe2, "inss", 1, 15, 1, v.ValorInss}}, "#2");
    texto("descdeducoesconstrucao", 1, 500, 0, v.JustificativaDeducao);
    add(tcDe2, "#2", "totaldeducoesconstrucao", 1, 15, 0, v.ValorDeducoes);
    add(tcStr, "#1", "tributadonomunicipio", 1, 5, 1, n.TipoTributacaoRPS == ttTribnoMun ? "true" : "false");
    if (!informado) {
      texto("numerort", 1, 2, 1, rps.Numero);
      texto("codigoseriert", 1, 2, 1, rps.Serie);
      add(tcDatVcto, "#2", "dataemissaort", 1, 21, 1, n.DataEmissaoRps);
    }
    if (n.Competencia != 0) texto("fatorgerador", 1, 21, 1, FormatDateTime("mmyyyy", n.Competencia));
    return true;
  }

 private:
  // The alert identifiers of a list item's elements: "#55", "#56", then "#57".
  static const char* IdItem(int posicao) { return posicao == 0 ? "#55" : posicao == 1 ? "#56" : "#57"; }

  TFiscalXmlNode GerarFaturas() {
    const auto& parcelas = NFSe->CondicaoPagamento.Parcelas;
    TFiscalXmlNode no = CriarElemento("tbfatura");
    for (const auto& p : parcelas) {
      TFiscalXmlNode fatura = CriarElemento("fatura");
      fatura.AppendChild(AdicionarNo(tcStr, IdItem(0), "numfatura", 1, 12, 1, p.Parcela));
      fatura.AppendChild(AdicionarNo(tcDatVcto, IdItem(1), "vencimentofatura", 1, 12, 1, p.DataVencimento));
      fatura.AppendChild(AdicionarNo(tcDe2, IdItem(2), "valorfatura", 1, 12, 1, p.Valor));
      no.AppendChild(fatura);
    }
    if (parcelas.Count() > kMaxOcorrencias) AdicionarAlerta("#54", "fatura", "", kMsgOcorrencias);
    return no;
  }

  TFiscalXmlNode GerarServicos() {
    const TNFSe& n = *NFSe;
    const auto itens = ItensOuServicoDaNota(n);
    const auto retido = n.Servico.Valores.IssRetido;
    const std::string imposto = n.NaturezaOperacao == no400                          ? "i"
                                : retido == stNormal || retido == stSubstituicao ? "false"
                                                                                 : "true";
    TFiscalXmlNode no = CriarElemento("tbservico");
    for (const auto& item : itens) {
      TFiscalXmlNode s = CriarElemento("servico");
      s.AppendChild(AdicionarNo(tcDe2, IdItem(0), "quantidade", 1, 15, 1, item.Quantidade));
      s.AppendChild(AdicionarNo(tcStr, IdItem(1), "descricao", 1, 255, 1, item.Descricao));
      s.AppendChild(AdicionarNo(tcStr, IdItem(2), "codatividade", 1, 20, 1, item.CodServ));
      s.AppendChild(AdicionarNo(tcDe4, IdItem(3), "valorunitario", 1, 15, 1, item.ValorUnitario));
      s.AppendChild(AdicionarNo(tcDe2, IdItem(4), "aliquota", 1, 15, 1, item.Aliquota));
      s.AppendChild(AdicionarNo(tcStr, IdItem(5), "impostoretido", 1, 5, 1, imposto));
      no.AppendChild(s);
    }
    if (itens.size() > kMaxOcorrencias) AdicionarAlerta("#54", "servico", "", kMsgOcorrencias);
    return no;
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_SmarAPD : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The documents carry what they carry: read into the invoice in hand, the rest is kept; the lists
  // they hold are replaced.
  bool LerXml() override { return LerDocumento(false); }

  bool TemFimInfNfse(const std::string& texto) override { return texto.find("nfdok") != std::string::npos; }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    n.SituacaoNfse = snNormal;
    TFiscalXmlNode nfdok = raiz.LocalName() == "nfdok" ? raiz : raiz.FindAnyNs("nfdok");
    TFiscalXmlNode conjunto = nfdok ? nfdok.FindAnyNs("NewDataSet") : TFiscalXmlNode();
    TFiscalXmlNode nota = conjunto ? conjunto.FindAnyNs("NOTA_FISCAL") : TFiscalXmlNode();
    if (!nota) return true;

    n.Numero = Texto(nota, "NumeroNota");
    n.CodigoVerificacao = Texto(nota, "ChaveValidacao");
    n.DataEmissaoRps = ObterFilho(nota, "DataEmissao", tcDat).AsDateTime();
    n.Competencia = n.DataEmissao = n.dhRecebimento = n.DataEmissaoRps;
    bool ok;
    n.NaturezaOperacao = StrToNaturezaOperacao(ok, Texto(nota, "NaturezaOperacao"));
    n.OutrasInformacoes = RestaurarQuebras(Texto(nota, "Observacao"));
    if (Texto(nota, "SituacaoNf") == "Cancelada") {
      n.SituacaoNfse = snCancelado;
      n.NfseCancelamento.DataHora = n.DataEmissao;
    }
    n.IdentificacaoRps.Numero = Texto(nota, "NumeroRps");
    n.IdentificacaoRps.Tipo = trRPS;
    auto& p = n.Prestador;
    p.RazaoSocial = Texto(nota, "TimbreContribuinteLinha1");
    p.Contato.Telefone = Texto(nota, "TelefoneTomador");
    const smarapd::TTimbre timbre = smarapd::LerTimbre(Texto(nota, "TimbreContribuinteLinha2"),
                                                       Texto(nota, "TimbreContribuinteLinha3"),
                                                       Texto(nota, "TimbreContribuinteLinha4"));
    p.Endereco.Endereco = timbre.Endereco;
    p.Endereco.Numero = timbre.Numero;
    p.Endereco.Bairro = timbre.Bairro;
    p.Endereco.xMunicipio = timbre.Municipio;
    p.Endereco.UF = timbre.UF;
    p.IdentificacaoPrestador.InscricaoMunicipal = timbre.InscricaoMunicipal;
    p.IdentificacaoPrestador.CpfCnpj = timbre.CpfCnpj;
    p.Endereco.Complemento.clear();
    p.Contato.Email.clear();

    auto& t = n.Tomador;
    LerPessoa(nota, t, {.CpfCnpj = "ClienteCNPJCPF", .InscricaoMunicipal = "ClienteInscricaoMunicipal",
                        .RazaoSocial = "ClienteNomeRazaoSocial", .Telefone = "ClienteFone", .Email = "ClienteEmail",
                        .Endereco = {.Endereco = "ClienteEndereco", .Numero = "ClienteNumeroLogradouro",
                                     .Bairro = "ClienteBairro", .xMunicipio = "ClienteCidade", .UF = "ClienteUF",
                                     .CEP = "ClienteCEP"}});
    t.Endereco.TipoLogradouro.clear();
    t.Endereco.Complemento.clear();
    t.Endereco.TipoBairro.clear();
    t.Endereco.CodigoMunicipio = "0";

    auto& s = n.Servico;
    s.CodigoCnae = s.CodigoTributacaoMunicipio = Texto(nota, "CodigoAtividade");
    s.CodigoMunicipio.clear();
    auto& v = s.Valores;
    v.Aliquota = Decimal(nota, "Aliquota");
    const double issCliente = Decimal(nota, "ISSQNCliente");
    if (Texto(nota, "ImpostoRetido") == "true") {
      v.IssRetido = stRetencao;
      v.ValorIssRetido = issCliente;
    } else {
      v.IssRetido = stNormal;
    }
    LerDecimais(nota, {{"Pis", &v.ValorPis}, {"Cofins", &v.ValorCofins}, {"Inss", &v.ValorInss}, {"Irrf", &v.ValorIr},
                       {"Csll", &v.ValorCsll}}, tcDe4);
    v.AliquotaPis = v.AliquotaCofins = v.AliquotaInss = v.AliquotaIr = v.AliquotaCsll = 0;
    n.MotivoCancelamento.clear();
    n.Intermediario.Identificacao.CpfCnpj.clear();
    n.InfID.ID = OnlyNumber(n.Numero);

    s.ItemServico.Clear();
    s.Discriminacao.clear();
    v.ValorServicos = 0;
    for (const auto& e : nota.FindAllAnyNs("ITENS")) {
      auto& item = s.ItemServico.New();
      item.Quantidade = Decimal(e, "Quantidade");
      item.ItemListaServico = Texto(e, "CodigoAtividade");
      item.Descricao = RestaurarQuebras(Texto(e, "Servico"));
      if (!s.Discriminacao.empty()) s.Discriminacao += ";";
      s.Discriminacao += item.Descricao;
      LerDecimais(e, {{"ValorUnitario", &item.ValorUnitario}, {"ValorTotal", &item.ValorTotal},
                      {"Aliquota", &item.Aliquota}}, tcDe4);
      item.Tributavel = snSim;
      if (Texto(e, "ImpostoRetido") == "true") {
        v.IssRetido = stRetencao;
        v.ValorIssRetido = issCliente;
      } else {
        v.IssRetido = stNormal;
      }
      v.Aliquota = item.Aliquota;
      v.ValorServicos += item.ValorTotal;
    }
    // Each item's text has its line breaks restored already; the ";" between items stays.
    LerItensDiscriminacao(s.Discriminacao);

    v.ValorIss = v.ValorServicos * v.Aliquota / 100;
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    v.ValorLiquidoNfse = v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado +
                                            v.ValorIssRetido + v.RetencoesFederais);
    v.BaseCalculo = v.ValorLiquidoNfse;
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
    LerCampoLink();
    return true;
  }

  bool LerXmlRps(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    TFiscalXmlNode nfd = raiz.LocalName() == "nfd" ? raiz : raiz.FindAnyNs("nfd");
    if (!nfd) return true;
    n.IdentificacaoRps.Serie = Texto(nfd, "codseriedocumento");
    n.IdentificacaoRps.Numero = Texto(nfd, "numerort");
    n.DataEmissaoRps = Data(nfd, "dataemissaort");
    // "MMYYYY": the first day of that month.
    const std::string fator = Texto(nfd, "fatorgerador");
    if (fator.size() == 6 && OnlyNumber(fator) == fator) {
      const int mes = std::stoi(fator.substr(0, 2)), ano = std::stoi(fator.substr(2));
      if (mes >= 1 && mes <= 12 && ano > 0) n.Competencia = EncodeDate(ano, mes, 1);
    }
    bool ok;
    n.NaturezaOperacao = StrToNaturezaOperacao(ok, Texto(nfd, "codnaturezaoperacao"));
    n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = Texto(nfd, "inscricaomunicipalemissor");
    n.DataEmissao = Data(nfd, "dataemissao");
    auto& t = n.Tomador;
    LerPessoa(nfd, t, {.CpfCnpj = "cpfcnpjtomador", .InscricaoMunicipal = "inscricaomunicipaltomador",
                       .InscricaoEstadual = "inscricaoestadualtomador", .RazaoSocial = "razaotomador",
                       .NomeFantasia = "nomefantasiatomador"});
    t.Endereco.CodigoMunicipio = Texto(nfd, "tppessoa") == "O" ? "9999999" : "0";
    t.Endereco.xPais = Texto(nfd, "paistomador");
    LerPessoa(nfd, t, {.Telefone = "fonetomador", .Email = "emailtomador",
                       .Endereco = {.Endereco = "enderecotomador", .Numero = "numeroendereco",
                                    .Bairro = "bairrotomador", .xMunicipio = "cidadetomador", .UF = "estadotomador",
                                    .CEP = "ceptomador"}});
    n.OutrasInformacoes = RestaurarQuebras(Texto(nfd, "observacao"));
    if (TFiscalXmlNode faturas = nfd.FindAnyNs("tbfatura")) {
      auto& parcelas = n.CondicaoPagamento.Parcelas;
      parcelas.Clear();
      for (const auto& f : faturas.FindAllAnyNs("fatura")) {
        auto& p = parcelas.New();
        p.Parcela = Texto(f, "numfatura");
        p.DataVencimento = Data(f, "vencimentofatura");
        p.Valor = Decimal(f, "valorfatura");
      }
    }
    if (TFiscalXmlNode servicos = nfd.FindAnyNs("tbservico")) {
      auto& itens = n.Servico.ItemServico;
      itens.Clear();
      for (const auto& e : servicos.FindAllAnyNs("servico")) {
        auto& item = itens.New();
        item.Quantidade = Decimal(e, "quantidade");
        item.Descricao = RestaurarQuebras(Texto(e, "descricao"));
        item.CodServ = Texto(e, "codatividade");
        LerDecimais(e, {{"valorunitario", &item.ValorUnitario}, {"aliquota", &item.Aliquota}}, tcDe4);
        n.Servico.Valores.IssRetido = Texto(e, "impostoretido") == "true" ? stRetencao : stNormal;
        item.ValorTotal = item.Quantidade * item.ValorUnitario;
      }
    }
    auto& tr = n.Transportadora;
    LerTextos(nfd, {{"razaotransportadora", &tr.xNomeTrans}, {"cpfcnpjtransportadora", &tr.xCpfCnpjTrans},
                    {"enderecotransportadora", &tr.xEndTrans}});
    auto& v = n.Servico.Valores;
    v.JustificativaDeducao = Texto(nfd, "descdeducoesconstrucao");
    LerDecimais(nfd, {{"pis", &v.ValorPis}, {"cofins", &v.ValorCofins}, {"csll", &v.ValorCsll}, {"irrf", &v.ValorIr},
                      {"inss", &v.ValorInss}, {"totaldeducoesconstrucao", &v.ValorDeducoes}}, tcDe4);
    return true;
  }

 private:
  static double Decimal(const TFiscalXmlNode& no, const char* nome) { return ObterFilho(no, nome, tcDe4).AsFloat(); }
  static TDateTime Data(const TFiscalXmlNode& no, const char* nome) {
    return ObterFilho(no, nome, tcDatVcto).AsDateTime();
  }
};

// ------------------------------------------------------------------------------ profile

TPerfilProprio PerfilSmarAPD() {
  TPerfilProprio p;
  // The cancellation's reply is a text alone: it names no note.
  p.CancelamentoSemNota = true;
  p.SemSubstituicao = true;
  p.ElementoRps = "nfd";
  p.Identificador = "id";
  p.ModoEnvio = meLoteAssincrono;
  p.ConsultaNFSe = false;
  p.DetalharServico = true;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, true}, {&S::ConsultarLote, true}, {&S::ConsultarLinkNfse, true},
                {&S::CancelarNfse, true}};
  p.Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe};
  p.IncluirURI = false;
  p.NameSpaceDocumento = kNameSpaceSmarAPD;
  p.Xsd = "***";
  p.XsdOperacoes = {{&TConfigSchemas::Recepcionar, "WSEntradaNfd.xsd"},
                    {&TConfigSchemas::ConsultarLote, "WSSaidaNfd.xsd"},
                    {&TConfigSchemas::CancelarNFSe, "WSEntradaCancelar.xsd"},
                    {&TConfigSchemas::ConsultarLinkNFSe, "WSUtil.xsd"}};
  p.Validar = false;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_SmarAPD>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_SmarAPD>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    m.CancelarNFSe.xmlns.clear();
    m.LoteRps.InfElemento = "nfd";
    m.LoteRps.DocElemento = "tbnfd";
    m.CancelarNFSe.InfElemento = "nfdEntradaCancelar";
    m.CancelarNFSe.DocElemento = "nfd";
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  L.NameSpace = kNameSpaceSmarAPD;
  // Each operation's element declares the service namespace under the prefix "sil".
  L.PrefixoNameSpace = "sil";
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.BaseAcao = TBaseAcao::Nenhuma;
  // Line breaks, the entities decoded once in the single-byte code page ("&amp;" kept, so values
  // holding "&" still parse), the declaration and the blanks beside tags removed. The reply is read
  // whole (the operation's response element).
  L.Limpeza = {"BLGXW", {}};
  // The user and the password's digest, then the message escaped whole ("&" first), so the platform
  // reads back exactly the message that was signed; the link query carries the message as it stands
  // and no credentials.
  L.Corpo = TFormaCorpo::Modelo;
  L.DigestoSenha = TDigestoSenha::SHA1MaiusculasBase64;
  const std::string usuario = smarapd::kModeloUsuario;
  L.Operacoes = {{tmRecepcionar, "sil:nfdEntrada", "", {}},
                 {tmConsultarLote, "sil:nfdSaida", "", {}},
                 {tmConsultarLinkNFSe, "sil:urlNfd", "", {}},
                 {tmCancelarNFSe, "sil:nfdEntradaCancelar", "", {}}};
  L.Operacao(tmRecepcionar)->ModeloCorpo = usuario + "<nfd>{MENSAGEM_ESCAPADA}</nfd>";
  L.Operacao(tmConsultarLote)->ModeloCorpo =
      usuario + "<inscricaoMunicipal>{INSCRICAO}</inscricaoMunicipal><recibo>{MENSAGEM_ESCAPADA}</recibo>";
  L.Operacao(tmConsultarLinkNFSe)->ModeloCorpo = "{MENSAGEM}";
  L.Operacao(tmCancelarNFSe)->ModeloCorpo = usuario + "<nfd>{MENSAGEM_ESCAPADA}</nfd>";
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(SmarAPD, TFiscalNFSeProviderProprio, PerfilSmarAPD)

namespace nfse {
namespace {

using mensagens::Elemento;
using TFiscalXmlNode = fiscal::TFiscalXmlNode;

class TProvedorSmarAPD : public TFiscalNFSeProviderSmarAPD {
 public:
  using TFiscalNFSeProviderSmarAPD::TFiscalNFSeProviderSmarAPD;

 protected:
  std::string InscMun() { return fiscal::OnlyNumber(Configuracoes().Geral().Emitente.InscMun); }

  // "<nfd>" + the content of the RPS's first nfd element + "</nfd>": the batch's nfd elements carry no
  // namespace declaration of their own.

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    R.ArquivoEnvio = "<tbnfd>" + params.Xml + "</tbnfd>";
  }

  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
    R.ArquivoEnvio = "<recibo>" + ElementoEscapado("codrecibo", R.Protocolo) + "</recibo>";
  }

  void MontarConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) override {
    const auto& inf = *R.InfConsultaLinkNFSe;
    if (inf.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (inf.SerieNFSe.empty()) return AdicionarErro(R, Cod112, Desc112);
    R.ArquivoEnvio = ElementoEscapado("codigoMunicipio", std::to_string(Configuracoes().Geral().CodigoMunicipio())) +
                     ElementoEscapado("numeroNfd", inf.NumeroNFSe) + ElementoEscapado("serieNfd", inf.SerieNFSe) +
                     ElementoEscapado("inscricaoMunicipal", InscMun());
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (c.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    R.ArquivoEnvio =
        "<nfd>" + ElementoEscapado("inscricaomunicipalemissor", InscMun()) +
        ElementoEscapado("numeronf", c.NumeroNFSe) + ElementoEscapado("motivocancelamento", c.MotCancelamento) +
        ElementoEscapado("datacancelamento", fiscal::FormatDateTime("dd/mm/yyyy", fiscal::Now())) + "</nfd>";
  }

  // The cancellation names "nfdEntradaCancelar" as the element to sign, which its message (an "nfd"
  // root) does not hold: the whole message is signed then, as the platform verifies it.
  void AssinarMsgCancelamento(TNFSeCancelaNFSeResponse& R) override {
    AssinarMensagem(R, FConfigAssinar.CancelarNFSe, FConfigMsgDados.CancelarNFSe.DocElemento, "");
  }

  // ---- replies ----

  // The "return" children of the response element: one holding "Erro:" is an error without code;
  // another is an error when it has a Codigo or a Descricao (a message is its code or its text).
  void LerMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    for (const auto& r : raiz.FindAllAnyNs("return")) {
      const std::string todo = r.Content();
      if (todo.find("Erro:") != std::string::npos) {
        std::string descricao = TNFSeRClass::Texto(r, "return");
        if (descricao.empty()) descricao = pk::trimBlanks(todo);
        AdicionarErro(R, "", descricao);
        continue;
      }
      const std::string codigo = TNFSeRClass::Texto(r, "Codigo"), descricao = TNFSeRClass::Texto(r, "Descricao");
      if (!codigo.empty() || !descricao.empty()) AdicionarErro(R, codigo, descricao);
    }
  }

  // The kit's frame: an error listed, met by the steps or in loading the reply leaves it no success.
  template <class Passos>
  void Ler(TNFSeWebserviceResponse& R, Passos passos) {
    mensagens::LerRespostaComMensagens(R, [&](const TFiscalXmlNode& raiz) { LerMensagens(raiz, R); }, passos);
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode recibo;
      for (const auto& ret : raiz.FindAllAnyNs("return"))
        if (TFiscalXmlNode nfd = ret.FindAnyNs("nfd"); nfd && (recibo = nfd.FindAnyNs("recibo"))) break;
      if (!recibo) {
        // No receipt: the batch was not taken, whatever messages came.
        if (R.Erros.Count() == 0) AdicionarErro(R, Cod999, std::string(Desc999Retorno) + "a resposta não traz o recibo (recibo).");
        R.Sucesso = false;
        return;
      }
      // The receipt is kept for the record; the messages beside it are the platform's errors, and a
      // reply that states errors confirms nothing.
      R.Protocolo = TNFSeRClass::Texto(recibo, "codrecibo");
      R.Data = TNFSeRClass::ObterFilho(recibo, "datahora", fiscal::tcDatVcto).AsDateTime();
      R.Sucesso = TNFSeRClass::Texto(recibo, "Sucesso") != "N" && R.Erros.Count() == 0;
    });
  }

  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      std::vector<TFiscalXmlNode> lotes;
      for (const auto& ret : raiz.FindAllAnyNs("return"))
        for (const auto& tbnfd : ret.FindAllAnyNs("tbnfd")) lotes.push_back(tbnfd);
      if (lotes.empty()) return AdicionarErro(R, Cod203, Desc203);
      auto& notas = FiscalNFSe().NotasFiscais();
      for (const auto& tbnfd : lotes) {
        TFiscalXmlNode nfdok = tbnfd.FindAnyNs("nfdok");
        TFiscalXmlNode conjunto = nfdok ? nfdok.FindAnyNs("NewDataSet") : TFiscalXmlNode();
        TFiscalXmlNode nota = conjunto ? conjunto.FindAnyNs("NOTA_FISCAL") : TFiscalXmlNode();
        if (!nota) continue;
        R.NumeroNota = TNFSeRClass::Texto(nota, "NumeroNota");
        const std::string rps = TNFSeRClass::Texto(nota, "NumeroRps");
        TNotaFiscal* achada = rps.empty() ? nullptr : notas.FindByRps(rps);
        achada = AnexarXmlNfse(achada, tbnfd.OuterXml());
        if (achada) GravarXmlNfse(*achada);
      }
    });
  }

  void LerRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode util;
      for (const auto& ret : raiz.FindAllAnyNs("return"))
        if ((util = ret.FindAnyNs("util"))) break;
      if (!util) return AdicionarErro(R, Cod203, Desc203);
      R.Link = TNFSeRClass::Texto(util, "urlAutenticidade");
      R.Protocolo.clear();
      const size_t p = pk::upperAscii(R.Link).find("&CHAVE=");
      if (p != std::string::npos) R.Protocolo = pk::trimBlanks(R.Link.substr(p + 7, 12));
    });
  }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    // The platform answers in a return element; a reply without one confirms nothing.
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      if (raiz.LocalName() != "return" && !raiz.FindAnyNs("return")) AdicionarErro(R, Cod209, Desc209);
    });
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(SmarAPD, nfse::TProvedorSmarAPD)
