// AssessorPublico: the platform's own documents, the RPS "NOTA" (amounts with "." and two places) sent
// in an "NFSE" batch whose header names the sending month; the issued NFS-e come back as "NOTA"
// documents of the batch query and of the NFS-e query. One SOAP 1.1 call serves every operation: an
// operation number tells them apart, the user and an MD5 digest of the password (never the password
// itself) go beside the message, which travels escaped. Nothing is signed or validated.
#include <cstdio>

#include "fiscal/codec.h"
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

namespace nfse {
namespace {

using namespace fiscal;

constexpr int kMaxServicos = 10;

// ------------------------------------------------------------------------------ writer

class TNFSeW_AssessorPublico : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("NOTA");
    const TNFSe& n = *NFSe;
    const auto& s = n.Servico;
    const auto& v = s.Valores;
    const auto& t = n.Tomador;
    auto texto = [&](const char* tag, int min, int max, const std::string& valor) {
      AnexarCampo(raiz, tcStr, tag, min, max, 1, valor);
    };
    // A retention group: its value, then "S" when there is one.
    auto retencao = [&](const char* tag, const char* marca, double valor) {
      AnexarCampo(raiz, tcDe2, tag, 1, 15, 1, valor);
      if (valor > 0) texto(marca, 1, 1, "S");
    };

    EscreverCampos(*this, raiz, {{tcStr, "LOTE", 1, 15, 1, n.NumeroLote},
                                 {tcStr, "SEQUENCIA", 1, 15, 1, n.IdentificacaoRps.Numero},
                                 {tcStr, "DATAEMISSAO", 1, 10, 1, n.DataEmissao == 0 ? std::string() : FormatDateTime("dd/mm/yyyy", n.DataEmissao)}});
    AnexarCampo(raiz, tcHor, "HORAEMISSAO", 1, 10, 1, n.DataEmissao);
    const bool dentro = s.CodigoMunicipio == std::to_string(s.MunicipioIncidencia);
    texto("LOCAL", 1, 1, dentro ? "D" : "F");
    if (!dentro) {
      // The platform declares both with one character: every value comes with a length alert.
      texto("UFFORA", 1, 1, s.UFPrestacao);
      texto("MUNICIPIOFORA", 1, 1, std::to_string(s.MunicipioIncidencia));
    }
    EscreverCampos(*this, raiz, {{tcInt, "SITUACAO", 1, 4, 1, n.Situacao},
                                 {tcStr, "RETIDO", 1, 1, 1, v.IssRetido == stRetencao ? "S" : "N"},
                                 {tcStr, "ATIVIDADE", 1, 10, 1, s.CodigoCnae},
                                 {tcDe2, "ALIQUOTAAPLICADA", 1, 5, 1, v.Aliquota},
                                 {tcDe2, "DEDUCAO", 1, 15, 1, v.ValorDeducoes},
                                 {tcDe2, "IMPOSTO", 1, 15, 1, v.valorOutrasRetencoes},
                                 {tcDe2, "RETENCAO", 1, 15, 1, v.ValorIssRetido}});
    EscreverCampos(*this, raiz, {{tcStr, "OBSERVACAO", 1, 1000, 1, s.Discriminacao},
                                 {tcStr, "CPFCNPJ", 1, 14, 1, t.IdentificacaoTomador.CpfCnpj},
                                 {tcStr, "RGIE", 1, 14, 1, t.IdentificacaoTomador.InscricaoEstadual},
                                 {tcStr, "NOMERAZAO", 1, 60, 1, t.RazaoSocial},
                                 {tcStr, "NOMEFANTASIA", 1, 60, 1, t.NomeFantasia},
                                 {tcStr, "MUNICIPIO", 1, 7, 1, t.Endereco.CodigoMunicipio},
                                 {tcStr, "BAIRRO", 1, 60, 1, t.Endereco.Bairro},
                                 {tcStr, "CEP", 1, 10, 1, t.Endereco.CEP},
                                 {tcStr, "PREFIXO", 1, 10, 1, t.Endereco.TipoLogradouro},
                                 {tcStr, "LOGRADOURO", 1, 60, 1, t.Endereco.Endereco},
                                 {tcStr, "COMPLEMENTO", 1, 60, 1, t.Endereco.Complemento},
                                 {tcStr, "NUMERO", 1, 10, 1, t.Endereco.Numero},
                                 {tcStr, "EMAIL", 1, 100, 1, t.Contato.Email}, {tcStr, "DENTROPAIS", 1, 1, 1, "S"}});
    retencao("PIS", "RETPIS", v.ValorPis);
    retencao("COFINS", "RETCOFINS", v.ValorCofins);
    retencao("INSS", "RETINSS", v.ValorInss);
    retencao("IR", "RETIR", v.ValorIr);
    retencao("CSLL", "RETCSLL", v.ValorCsll);

    TFiscalXmlNode servicos = CriarElemento("SERVICOS");
    for (const auto& item : s.ItemServico) {
      TFiscalXmlNode e = CriarElemento("SERVICO");
      EscreverCampos(*this, e, {{tcStr, "DESCRICAO", 1, 60, 1, item.Descricao},
                                {tcDe2, "VALORUNIT", 1, 15, 1, item.ValorUnitario},
                                {tcDe4, "QUANTIDADE", 1, 10, 1, item.Quantidade},
                                {tcDe2, "DESCONTO", 1, 10, 1, item.DescontoIncondicionado}});
      servicos.AppendChild(e);
    }
    if (s.ItemServico.Count() > kMaxServicos)
      AdicionarAlerta("#54", "SERVICO", "", "Número de ocorrências maior que o máximo permitido - Máximo 10");
    raiz.AppendChild(servicos);
    return true;
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_AssessorPublico : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The documents complete the invoice in hand (a retention flag the document does not name stays).
  bool LerXml() override { return LerDocumento(false); }

  // Both documents are rooted at NOTA: the RPS this layout writes carries its issue time in
  // HORAEMISSAO, which the platform's NFS-e (COD, LINK, SITCOD, HORA) never has.
  bool TemFimInfNfse(const std::string& texto) override {
    return texto.find("NOTA") != std::string::npos && texto.find("HORAEMISSAO") == std::string::npos;
  }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    TFiscalXmlNode nota = raiz.FindAnyNs("NOTA");
    if (!nota) nota = raiz;
    n.Link = Texto(nota, "LINK");
    ReplaceAll(n.Link, "&amp;", "&");
    n.NumeroLote = Texto(nota, "LOTE");
    n.Numero = n.InfID.ID = Texto(nota, "COD");
    n.Situacao = ObterFilho(nota, "SITCOD", tcInt).AsInteger();
    n.IdentificacaoRps.Numero = Texto(nota, "SEQUENCIA");
    n.CodigoVerificacao = Texto(nota, "RPS");
    const int mes = ObterFilho(nota, "MESCOMP", tcInt).AsInteger(), ano = ObterFilho(nota, "ANOCOMP", tcInt).AsInteger();
    n.Competencia = mes >= 1 && mes <= 12 && ano > 0 ? EncodeDate(ano, mes, 1) : 0;
    n.DataEmissao = DataHora(Texto(nota, "DATA"), Texto(nota, "HORA"));
    n.OptanteSimplesNacional = Texto(nota, "PRESTSUPERSIMP") == "S" ? snSim : snNao;
    n.OutrasInformacoes = RestaurarQuebras(Texto(nota, "OBSSERVICO"));

    auto& s = n.Servico;
    s.ItemListaServico = Texto(nota, "ATIVCOD");
    s.xItemListaServico = Texto(nota, "ATIVDESC");
    const std::string municipio = Texto(nota, "TOMMUNICIPIOCOD");
    s.CodigoMunicipio = municipio;
    s.MunicipioIncidencia = CodigoInteiro(municipio);
    n.Tomador.Endereco.CodigoMunicipio = municipio;
    auto& v = s.Valores;
    const std::string retido = Texto(nota, "RETIDO");
    if (retido == "N") v.IssRetido = stNormal;
    if (retido == "S") v.IssRetido = stRetencao;
    LerDecimais(nota, {{"BASECALC", &v.BaseCalculo}, {"VALORTOTALSERVICOS", &v.ValorServicos}, {"IMPOSTO", &v.ValorIss},
                       {"DEDUCAO", &v.ValorDeducoes}}, tcDe4);
    v.valorOutrasRetencoes = v.ValorIssRetido = Decimal(nota, "RETENCAO");
    LerDecimais(nota, {{"PIS", &v.ValorPis}, {"COFINS", &v.ValorCofins}, {"INSS", &v.ValorInss}, {"IR", &v.ValorIr},
                       {"CSLL", &v.ValorCsll}}, tcDe4);
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    // The six other taxes are the document's whole: read into the invoice, not added to what an
    // earlier reading of the same NFS-e left there.
    v.OutrasRetencoes = 0;
    for (const char* tag : {"ICMS", "IOF", "CIDE", "OUTROSTRIBUTOS", "OUTRASRETENCOES", "IPI"})
      v.OutrasRetencoes += Decimal(nota, tag);
    v.Aliquota = Decimal(nota, "ALIQUOTA");

    auto& p = n.Prestador;
    p.RazaoSocial = p.NomeFantasia = Texto(nota, "PRESTNOMERAZAO");
    p.IdentificacaoPrestador.CpfCnpj = Texto(nota, "PRESTCPFCNPJ");
    p.IdentificacaoPrestador.InscricaoMunicipal = Texto(nota, "PRESTCODMOBILIARIO");
    p.Endereco.Endereco = Juntar(Texto(nota, "PRESTPREFIXODESC"), Texto(nota, "PRESTLOGDESC"));
    LerEndereco(nota, p.Endereco, {.Numero = "PRESTNUMERO", .Bairro = "PRESTBAIRRODESC",
                                   .CodigoMunicipio = "PRESTMUNICIPIOCOD", .xMunicipio = "PRESTMUNICIPIODESC",
                                   .UF = "PRESTMUNICIPIOUF", .CEP = "PRESTCEP"});

    auto& t = n.Tomador;
    LerPessoa(nota, t, {.CpfCnpj = "TOMCPFCNPJ", .InscricaoMunicipal = "TOMINSCRICAOMUN",
                        .RazaoSocial = "TOMNOMERAZAO"});
    t.Endereco.Endereco = Juntar(Texto(nota, "TOMPREFIXODESC"), Texto(nota, "TOMLOGDESC"));
    LerEndereco(nota, t.Endereco, {.Numero = "TOMNUMERO", .Bairro = "TOMBAIRRODESC", .xMunicipio = "TOMMUNICIPIODESC",
                                   .UF = "TOMMUNICIPIOUF", .CEP = "TOMCEP"});

    if (TFiscalXmlNode servicos = raiz.FindAnyNs("SERVICOS")) {
      s.ItemServico.Clear();
      for (const auto& e : servicos.FindAllAnyNs("SERVICO")) {
        auto& item = s.ItemServico.New();
        item.CodServ = Texto(e, "CODIGO");
        item.Descricao = RestaurarQuebras(Texto(e, "DESCRICAO"));
        LerDecimais(e, {{"QUANTIDADE", &item.Quantidade}, {"VALOR", &item.ValorUnitario},
                        {"DESCONTO", &item.DescontoIncondicionado}}, tcDe4);
        item.ValorTotal = item.Quantidade * item.ValorUnitario;
        item.Tributavel = snSim;
      }
    }
    v.ValorLiquidoNfse =
        v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado + v.ValorIssRetido);
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
    return true;
  }

  bool LerXmlRps(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    TFiscalXmlNode nota = raiz.LocalName() == "NOTA" ? raiz : raiz.FindAnyNs("NOTA");
    if (!nota) return true;
    n.NumeroLote = Texto(nota, "LOTE");
    n.IdentificacaoRps.Numero = Texto(nota, "SEQUENCIA");
    n.DataEmissao = DataHora(Texto(nota, "DATAEMISSAO"), Texto(nota, "HORAEMISSAO"));
    n.Situacao = ObterFilho(nota, "SITUACAO", tcInt).AsInteger();
    auto& s = n.Servico;
    s.ItemListaServico = Texto(nota, "ATIVIDADE");
    s.Discriminacao = RestaurarQuebras(Texto(nota, "OBSERVACAO"));
    LerItensDiscriminacao(s.Discriminacao);
    auto& v = s.Valores;
    v.IssRetido = Texto(nota, "RETIDO") == "S" ? stRetencao : stNormal;
    LerDecimais(nota, {{"ALIQUOTAAPLICADA", &v.Aliquota}, {"DEDUCAO", &v.ValorDeducoes},
                       {"IMPOSTO", &v.valorOutrasRetencoes}, {"RETENCAO", &v.ValorIssRetido}, {"PIS", &v.ValorPis},
                       {"COFINS", &v.ValorCofins}, {"INSS", &v.ValorInss}, {"IR", &v.ValorIr},
                       {"CSLL", &v.ValorCsll}}, tcDe4);
    auto& t = n.Tomador;
    t.Endereco.TipoLogradouro = Texto(nota, "PREFIXO");
    LerPessoa(nota, t, {.CpfCnpj = "CPFCNPJ", .InscricaoEstadual = "RGIE", .RazaoSocial = "NOMERAZAO",
                        .NomeFantasia = "NOMEFANTASIA", .Email = "EMAIL",
                        .Endereco = {.Endereco = "LOGRADOURO", .Numero = "NUMERO", .Complemento = "COMPLEMENTO",
                                     .Bairro = "BAIRRO", .CodigoMunicipio = "MUNICIPIO", .CEP = "CEP"}});
    if (TFiscalXmlNode servicos = nota.FindAnyNs("SERVICOS")) {
      s.ItemServico.Clear();
      for (const auto& e : servicos.FindAllAnyNs("SERVICO")) {
        auto& item = s.ItemServico.New();
        item.Descricao = RestaurarQuebras(Texto(e, "DESCRICAO"));
        item.ValorUnitario = Decimal(e, "VALORUNIT");
        item.Quantidade = Decimal(e, "QUANTIDADE");
        item.ValorTotal = item.Quantidade * item.ValorUnitario;
        item.DescontoIncondicionado = Decimal(e, "DESCONTO");
      }
    }
    return true;
  }

 private:
  static double Decimal(const TFiscalXmlNode& no, const char* nome) { return ObterFilho(no, nome, tcDe4).AsFloat(); }
  static std::string Juntar(const std::string& a, const std::string& b) {
    return a.empty() ? b : b.empty() ? a : a + " " + b;
  }
  // "dd/mm/yyyy" and "hh:nn:ss" (the time may be missing); zero when the date cannot be read.
  static TDateTime DataHora(const std::string& data, const std::string& hora) {
    int d = 0, m = 0, a = 0, h = 0, mi = 0, se = 0;
    char resto = 0;
    if (std::sscanf(data.c_str(), "%d/%d/%d%c", &d, &m, &a, &resto) != 3) return 0;
    if (d < 1 || d > 31 || m < 1 || m > 12 || a < 1) return 0;
    if (!hora.empty() && (std::sscanf(hora.c_str(), "%d:%d:%d", &h, &mi, &se) < 2 || h < 0 || h > 23 || mi < 0 ||
                          mi > 59 || se < 0 || se > 59))
      h = mi = se = 0;
    try {
      return EncodeDateTime(a, m, d, h, mi, se);
    } catch (const std::exception&) {
      return 0;
    }
  }
};

// ------------------------------------------------------------------------------ profile

TPerfilProprio PerfilAssessorPublico() {
  TPerfilProprio p;
  // The cancellation's reply is a text alone: it names no note.
  p.CancelamentoSemNota = true;
  // No substitution: refused before the cancellation it would embed, wanting the RPS and batch numbers,
  // fails with a misleading error.
  p.SemSubstituicao = true;
  p.ElementoRps = "NOTA";
  p.UseCertificateHTTP = false;
  p.ModoEnvio = meLoteAssincrono;
  p.DetalharServico = true;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, true}, {&S::ConsultarLote, true}, {&S::ConsultarNfse, true},
                {&S::CancelarNfse, true}};
  p.UsarNumLoteConsLote = true;
  p.NameSpaceDocumento = "";
  p.Validar = false;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_AssessorPublico>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_AssessorPublico>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    provedor.ConfigGeral().Autenticacao.RequerCertificado = false;
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  L.NameSpace.clear();
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.BaseAcao = TBaseAcao::Nenhuma;
  // The body's content; the entities decoded once in the single-byte code page ("&amp;" kept, so a
  // value holding "&" still parses), the declaration, line breaks and the encoded carriage returns
  // removed, "<br>" made ";". The reply is read whole (the operation's response element).
  L.Limpeza = {"BGXL", {}};
  // Every operation is the platform's call with the operation's number, the user and the MD5 digest
  // (lower-case hexadecimal) of the password (the password itself never travels) and the message
  // escaped whole ("&" first), so the platform reads back exactly the message built.
  L.Corpo = TFormaCorpo::Modelo;
  L.DigestoSenha = TDigestoSenha::MD5Hexa;
  for (const auto& [m, numero] : {std::pair{tmRecepcionar, "1"}, std::pair{tmConsultarLote, "3"},
                                   std::pair{tmConsultarNFSe, "4"}, std::pair{tmCancelarNFSe, "2"}}) {
    TOperacaoWs op{m, "nfse:Nfse.Execute", "nfseaction/ANFSE.Execute", {}};
    op.DeclaracoesEnvelope = {"xmlns:nfse=\"nfse\""};
    op.ModeloCorpo = std::string("<nfse:Operacao>") + numero +
                     "</nfse:Operacao><nfse:Usuario>{USUARIO}</nfse:Usuario><nfse:Senha>{SENHA_DIGESTO}</nfse:Senha>"
                     "<nfse:Webxml>{MENSAGEM_ESCAPADA}</nfse:Webxml>";
    L.Operacoes.push_back(std::move(op));
  }
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(AssessorPublico, TFiscalNFSeProviderProprio, PerfilAssessorPublico)

namespace nfse {
namespace {

using mensagens::Elemento;
using mensagens::LerResposta;
using TFiscalXmlNode = fiscal::TFiscalXmlNode;

class TProvedorAssessorPublico : public TFiscalNFSeProviderAssessorPublico {
 public:
  using TFiscalNFSeProviderAssessorPublico::TFiscalNFSeProviderAssessorPublico;

 protected:
  // Values from the caller are escaped: they can never be read as markup by the platform.
  std::string Inscricao() { return ElementoEscapado("INSCRICAO", Configuracoes().Geral().Emitente.InscMun); }
  static std::string Mensagem(const std::string& identificacao, const std::string& resto = {}) {
    return "<NFSE><IDENTIFICACAO>" + identificacao + "</IDENTIFICACAO>" + resto + "</NFSE>";
  }

  // "<NOTA>" + the content of the RPS's first NOTA element (any prefix, any case) + "</NOTA>".

  // The platform links each RPS to its batch by the batch number inside it (LOTE): an invoice that
  // names no batch of its own is sent with the batch's number, not with an empty one.
  void MontarEmissao(TNFSeEmiteResponse& R) override {
    for (auto& nota : FiscalNFSe().NotasFiscais())
      if (pk::trimBlanks(nota.NFSe().NumeroLote).empty()) nota.NFSe().NumeroLote = R.NumeroLote;
    TFiscalNFSeProviderAssessorPublico::MontarEmissao(R);
  }

  // The header names the sending moment's month and year, not the invoices' competence.
  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    const fiscal::TDateTime agora = fiscal::Now();
    R.ArquivoEnvio = Mensagem(ElementoEscapado("MESCOMP", fiscal::FormatDateTime("mm", agora)) +
                                  ElementoEscapado("ANOCOMP", fiscal::FormatDateTime("yyyy", agora)) + Inscricao() +
                                  ElementoEscapado("VERSAO", "1.00"),
                              "<NOTAS>" + params.Xml + "</NOTAS>");
  }

  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    if (R.NumeroLote.empty()) return AdicionarErro(R, Cod111, Desc111);
    R.ArquivoEnvio = Mensagem(Inscricao() + ElementoEscapado("LOTE", R.NumeroLote));
  }

  void MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    const auto& inf = *R.InfConsultaNFSe;
    if (inf.NumeroLote.empty()) return AdicionarErro(R, Cod111, Desc111);
    if (inf.NumeroIniNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    R.Metodo = tmConsultarNFSe;
    R.ArquivoEnvio = Mensagem(Inscricao() + ElementoEscapado("LOTE", inf.NumeroLote) +
                              ElementoEscapado("SEQUENCIA", inf.NumeroIniNFSe));
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroRps == 0) return AdicionarErro(R, Cod102, Desc102);
    if (c.NumeroLote.empty()) return AdicionarErro(R, Cod111, Desc111);
    if (c.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    R.ArquivoEnvio = Mensagem(Inscricao() + ElementoEscapado("LOTE", c.NumeroLote) +
                              ElementoEscapado("SEQUENCIA", std::to_string(c.NumeroRps)) +
                              ElementoEscapado("OBSERVACAO", c.MotCancelamento));
  }

  // ---- replies ----

  // Every item of the list (the node's child `lista`, or the node itself) is an error without code.
  static void LerListaMensagens(const TFiscalXmlNode& no, const char* lista, TNFSeWebserviceResponse& R) {
    TListaMensagens l{.Item = "INCONSISTENCIA", .Mensagem = "ERRO"};
    if (lista) l.Grupos = {lista};
    LerMensagensDaLista(no, R, l);
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode mensagem = raiz.FindAnyNs("Mensagem");
      if (R.ArquivoRetorno.find("<INCONSISTENCIA>") != std::string::npos)
        LerListaMensagens(mensagem, "NFSE", R);
      else if (mensagem && mensagem.Childs().empty())
        R.Protocolo = pk::trimBlanks(mensagem.Content());
      // The batch received is answered with its protocol as the message's text: a reply without it
      // (no message, a document in its place, an empty text) is not the platform's verdict.
      if (R.Erros.Count() == 0 && R.Protocolo.empty())
        AdicionarErro(R, Cod999, std::string(Desc999Retorno) + "retorno sem o protocolo do lote.");
    });
    R.Sucesso = R.Erros.Count() == 0;
  }

  // The NFS-e of the reply, each into the invoice of the list with its number, else a new invoice.
  void LerNotas(TNFSeWebserviceResponse& R) {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode mensagem = raiz.FindAnyNs("Mensagem");
      LerListaMensagens(mensagem, "NFSE", R);
      R.Sucesso = R.Erros.Count() == 0;
      TFiscalXmlNode nfse = mensagem ? mensagem.FindAnyNs("NFSE") : TFiscalXmlNode();
      const auto notas = nfse ? nfse.FindAllAnyNs("NOTA") : std::vector<TFiscalXmlNode>{};
      if (notas.empty()) return AdicionarErro(R, Cod203, Desc203);
      auto& lista = FiscalNFSe().NotasFiscais();
      for (const auto& nota : notas) {
        const std::string numero = TNFSeRClass::Texto(nota, "COD");
        TNotaFiscal* achada = numero.empty() ? nullptr : lista.FindByNFSe(numero);
        achada = AnexarXmlNfse(achada, nota.OuterXml());
        if (achada) GravarXmlNfse(*achada);
      }
    });
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }
  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override { LerNotas(R); }
  void LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override { LerNotas(R); }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode mensagem = raiz.FindAnyNs("Mensagem");
      TFiscalXmlNode nfse = mensagem ? mensagem.FindAnyNs("NFSE") : raiz.FindAnyNs("NFSE");
      // Without NFSE there is nothing to read and no verdict: not an error of the platform's, but no
      // cancellation confirmed either.
      if (!nfse) {
        R.Sucesso = false;
        return;
      }
      LerListaMensagens(nfse, nullptr, R);
      R.Sucesso = R.Erros.Count() == 0;
    });
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(AssessorPublico, nfse::TProvedorAssessorPublico)
