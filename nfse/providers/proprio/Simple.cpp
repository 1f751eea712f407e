// Simple: the platform's flat document "Nota" (no namespace, amounts with "." and two places, one
// "Itens" element per service item, the observations cut into pieces of 100 characters) serves as the
// RPS sent and as the NFS-e returned. Five document-style SOAP 1.1 operations, each an element in the
// platform's service namespace (prefix "tem") holding the message and the issuer's credentials (the
// municipal registration, user and password) as plain elements; the SOAP action is empty. Replies are
// lists of "Nota" (or "CancelamentoNota") whose return text says whether the platform took them.
#include "fiscal/datetime.h"
#include "fiscal/exception.h"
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

namespace nfse {
namespace {

using namespace fiscal;

constexpr size_t kTamanhoObservacao = 100;
constexpr int kObservacoes = 10;
constexpr int kMaxItens = 99;

// Pieces of `texto` of at most `tamanho` characters (UTF-8 characters, never a byte of one cut off).
std::vector<std::string> Pedacos(const std::string& texto, size_t tamanho) {
  std::vector<std::string> r;
  size_t ini = 0, contados = 0;
  for (size_t i = 0; i <= texto.size(); ++i) {
    const bool inicioDeCaractere = i == texto.size() || (static_cast<unsigned char>(texto[i]) & 0xC0) != 0x80;
    if (!inicioDeCaractere) continue;
    if (contados == tamanho || (i == texto.size() && i > ini)) {
      r.push_back(texto.substr(ini, i - ini));
      ini = i;
      contados = 0;
    }
    ++contados;
  }
  return r;
}

// ------------------------------------------------------------------------------ writer

class TNFSeW_Simple : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("Nota");
    TNFSe& n = *NFSe;
    const auto& v = n.Servico.Valores;
    n.InfID.ID = n.IdentificacaoRps.Numero;

    EscreverCampos(*this, raiz, {{tcStr, "sRetorno", 1, 2000, 1, ""},
                                 {tcStr, "sContribuinte", 1, 14, 1, OnlyNumber(n.Prestador.IdentificacaoPrestador.CpfCnpj)},
                                 {tcInt, "iRecibo", 1, 8, 1, n.IdentificacaoRps.Numero},
                                 {tcDat, "dDataRecibo", 1, 10, 1, n.DataEmissao}, {tcInt, "iNota", 1, 8, 1, 0},
                                 {tcStr, "sSerie", 1, 2, 1, n.IdentificacaoRps.Serie},
                                 {tcDat, "dDataEmissao", 1, 10, 1, n.DataEmissao},
                                 {tcStr, "sCodigoVerificador", 1, 2000, 1, ""},
                                 {tcStr, "sSituacao", 1, 1, 1, n.StatusRps == srCancelado ? "C" : "N"},
                                 {tcStr, "sSt", 1, 1, 1, "N"},
                                 {tcStr, "sTributacao", 1, 1, 1, FpAOwner->TipoTributacaoRPSToStr(n.TipoTributacaoRPS)},
                                 {tcDe2, "nValorTotal", 1, 15, 1, v.ValorServicos},
                                 {tcDe2, "nValorIss", 1, 15, 1, v.ValorIss},
                                 {tcDe2, "nValorBaseCalculo", 1, 15, 1, v.BaseCalculo}});
    raiz.AppendChild(GerarTomador());
    const int itens = static_cast<int>(ItensOuServicoDaNota(n).size());
    EscreverCampos(*this, raiz, {{tcInt, "iLinhas", 2, 2, 1, itens}, {tcDe2, "nIrAliquota", 1, 15, 1, v.AliquotaIr},
                                 {tcDe2, "nIrValor", 1, 15, 1, v.ValorIr}, {tcDe2, "nPisPasep", 1, 15, 1, v.ValorPis},
                                 {tcDe2, "nCofins", 1, 15, 1, v.ValorCofins}, {tcDe2, "nInss", 1, 15, 1, v.ValorInss},
                                 {tcDe2, "nCsll", 1, 15, 1, v.ValorCsll}});
    TFiscalXmlNode grupo = CriarElemento("tItens");
    for (int i = 0; i < itens; ++i) grupo.AppendChild(GerarItem(i));
    raiz.AppendChild(grupo);
    if (itens > kMaxItens)
      AdicionarAlerta("#1", "Itens", "",
                      "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(kMaxItens));

    // The observations: pieces of 100 characters, the first always written, at most ten.
    const auto pedacos = Pedacos(n.OutrasInformacoes, kTamanhoObservacao);
    for (int k = 0; k < kObservacoes && (k == 0 || k < static_cast<int>(pedacos.size())); ++k)
      AnexarCampo(raiz, tcStr, ("sObservacao" + std::to_string(k + 1)).c_str(), 1, 100, 1,
          k < static_cast<int>(pedacos.size()) ? pedacos[k] : std::string());
    return true;
  }

 private:
  TFiscalXmlNode GerarTomador() {
    const auto& t = NFSe->Tomador;
    TFiscalXmlNode g = CriarElemento("tTomador");
    EscreverCampos(*this, g, {{tcStr, "sCPFTomador", 1, 14, 0, OnlyNumber(t.IdentificacaoTomador.CpfCnpj)},
                              {tcStr, "sNomeTomador", 1, 60, 0, t.RazaoSocial},
                              {tcStr, "sCidadeTomador", 1, 70, 0, t.Endereco.xMunicipio},
                              {tcStr, "sEnderecoTomador", 1, 80, 0, t.Endereco.Endereco},
                              {tcStr, "sEmailTomador", 1, 50, 0, t.Contato.Email},
                              {tcStr, "sUfTomador", 1, 2, 0, t.Endereco.UF}, {tcStr, "sTipoTomador", 1, 1, 1, ""}});
    return g;
  }

  TFiscalXmlNode GerarItem(int i) {
    const auto item = ItensOuServicoDaNota(*NFSe)[static_cast<size_t>(i)];
    TFiscalXmlNode e = CriarElemento("Itens");
    EscreverCampos(*this, e, {{tcInt, "iSequencia", 1, 2, 1, i + 1},
                              {tcStr, "iServico", 1, 6, 1, OnlyNumber(item.ItemListaServico)},
                              {tcStr, "sCNAE", 1, 6, 1, item.CodigoCnae},
                              {tcDe2, "nValorServico", 1, 15, 1, item.ValorUnitario, "Valor da Parcela"},
                              {tcStr, "sDescricao", 1, 140, 1, item.Descricao},
                              {tcDe2, "nAliquota", 1, 15, 1, item.Aliquota, "Valor da Parcela"},
                              {tcDe2, "nValorIss", 1, 15, 1, item.ValorISS, "Valor da Parcela"},
                              {tcDe2, "nValorTotal", 1, 15, 1, item.ValorTotal, "Valor da Parcela"}});
    return e;
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_Simple : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The document is the platform's invoice when its root is a "Nota" (our RPS is that same document);
  // any other root is no invoice of this platform and nothing is read. A word in a value ("Nota" in a
  // description) says nothing of the document's kind.
  bool LerXml() override {
    TFiscalXmlNode raiz = AbrirDocumento();
    const bool nota = raiz.LocalName() == "Nota";
    tpXML = nota ? txmlNFSe : txmlRPS;
    const bool ok = nota ? LerXmlNfse(raiz) : true;
    Document().Clear();
    return ok;
  }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    auto& v = n.Servico.Valores;
    n.Prestador.IdentificacaoPrestador.CpfCnpj = Texto(raiz, "sContribuinte");
    n.IdentificacaoRps.Numero = Texto(raiz, "iRecibo");
    n.dhRecebimento = ObterFilho(raiz, "dDataRecibo", tcDatHor).AsDateTime();
    n.Numero = Texto(raiz, "iNota");
    n.SeriePrestacao = Texto(raiz, "sSerie");
    n.DataEmissao = ObterFilho(raiz, "dDataEmissao", tcDatHor).AsDateTime();
    n.Competencia = n.DataEmissao;
    n.CodigoVerificacao = Texto(raiz, "sCodigoVerificador");
    bool ok;
    n.SituacaoNfse = StrToStatusNFSe(ok, Texto(raiz, "sSituacao"));
    LerDecimais(raiz, {{"nValorTotal", &v.ValorServicos}, {"nValorIss", &v.ValorIss},
                       {"nValorBaseCalculo", &v.BaseCalculo}});
    v.ValorLiquidoNfse = v.ValorServicos;
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;

    if (TFiscalXmlNode t = raiz.FindAnyNs("tTomador")) {
      auto& tom = n.Tomador;
      LerPessoa(t, tom, {.CpfCnpj = "sCPFTomador", .RazaoSocial = "sNomeTomador", .Email = "sEmailTomador",
                         .Endereco = {.Endereco = "sEnderecoTomador", .xMunicipio = "sCidadeTomador",
                                      .UF = "sUfTomador"}});
    }

    LerDecimais(raiz, {{"nIrAliquota", &v.AliquotaIr}, {"nIrValor", &v.ValorIr}, {"nPisPasep", &v.ValorPis},
                       {"nCofins", &v.ValorCofins}, {"nInss", &v.ValorInss}, {"nCsll", &v.ValorCsll}});
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;

    // The document's items replace the invoice's: reading a reply into an invoice that holds items (or
    // reading it twice) never doubles them.
    if (TFiscalXmlNode grupo = raiz.FindAnyNs("tItens")) {
      n.Servico.ItemServico.Clear();
      for (const auto& e : grupo.FindAllAnyNs("Itens")) LerItem(e);
    }

    std::string observacoes;
    for (int k = 1; k <= kObservacoes; ++k) observacoes += Texto(raiz, "sObservacao" + std::to_string(k));
    n.OutrasInformacoes = RestaurarQuebras(observacoes);
    LerCampoLink();
    return true;
  }

 private:
  static double Decimal(const TFiscalXmlNode& no, const char* nome) { return ObterFilho(no, nome, tcDe2).AsFloat(); }

  void LerItem(const TFiscalXmlNode& e) {
    TNFSe& n = *NFSe;
    auto& item = n.Servico.ItemServico.New();
    item.ItemListaServico = NormatizarItemServico(Texto(e, "iServico"));
    item.xItemListaServico = ObterDescricaoServico(item.ItemListaServico);
    item.ValorUnitario = Decimal(e, "nValorServico");
    item.Descricao = RestaurarQuebras(Texto(e, "sDescricao"));
    LerDecimais(e, {{"nAliquota", &item.Aliquota}, {"nValorIss", &item.ValorISS}, {"nValorTotal", &item.ValorTotal}});
    // The platform gives no quantity: the total over the unit value; an item without unit value is
    // one item (nothing is divided by zero).
    item.Quantidade = item.ValorUnitario != 0 ? Dinheiro(item.ValorTotal / item.ValorUnitario) : 1;
    n.Servico.CodigoCnae = Texto(e, "sCNAE");
  }
};

// ------------------------------------------------------------------------------ profile

void CodigosSimple(TTabelasCodigos& c) {
  c.TipoTributacaoRPS.Linhas = {{ttTribnoMun, "N"},   {ttSimplesNacional, "S"}, {ttTribnoMunIsento, "I"},
                                {ttRetidonoMun, "R"}, {ttTribforaMun, "P"},     {ttExpServicos, "T"}};
  c.TipoTributacaoRPS.Descricoes.clear();
  c.TipoTributacaoRPS.ValorPadrao = ttTribnoMun;
  c.TipoTributacaoRPS.CodigoPadrao = "";
}

TPerfilProprio PerfilSimple() {
  TPerfilProprio p;
  p.SemSubstituicao = true;
  p.ElementoRps = "";  // each RPS goes into the batch as written
  p.UseCertificateHTTP = false;
  p.ModoEnvio = meLoteSincrono;
  p.DetalharServico = true;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteSincrono, true}, {&S::ConsultarRps, true}, {&S::ConsultarNfse, true},
                {&S::ConsultarFaixaNfse, true}, {&S::CancelarNfse, true}};
  p.Validar = false;
  p.Codigos = &CodigosSimple;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_Simple>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_Simple>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    provedor.ConfigGeral().Autenticacao.RequerCertificado = false;
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  L.PrefixoNameSpace = "tem";
  // The placeholder namespace the platform's service framework gives (the municipality's
  // ProNameSpace / HomNameSpace replaces it).
  L.NameSpace = kNameSpaceTempuri;
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.BaseAcao = TBaseAcao::Nenhuma;  // an empty SOAP action
  // The Body's content, the blanks beside tags and the line breaks removed.
  L.Limpeza = {"BWL", {}};
  L.Operacoes = {{tmRecepcionarSincrono, "tem:LeRPSeGravaNota", "", {"LeRPSeGravaNotaResult"}},
                 {tmConsultarNFSePorRps, "tem:ConsultaNotaporRPS", "", {"ConsultaNotaporRPSResult"}},
                 {tmConsultarNFSe, "tem:ConsultaNota", "", {"ConsultaNotaResult"}},
                 {tmConsultarNFSePorFaixa, "tem:ListarNotas", "", {"ListarNotasResult"}},
                 {tmCancelarNFSe, "tem:CancelarNota", "", {"CancelarNotaResult"}}};
  // Every operation element declares "tem" and holds the message and the credentials (escaped), in
  // an order of its own by operation.
  const std::string credenciais = "<iCMC>{INSCRICAO}</iCMC><sLogin>{USUARIO}</sLogin><sSenha>{SENHA}</sSenha>";
  L.Corpo = TFormaCorpo::Modelo;
  L.ModeloCorpo = credenciais + "{MENSAGEM}";
  for (TMetodo m : {tmRecepcionarSincrono, tmCancelarNFSe}) L.Operacao(m)->ModeloCorpo = "{MENSAGEM}" + credenciais;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Simple, TFiscalNFSeProviderProprio, PerfilSimple)

namespace nfse {
namespace {

using TFiscalXmlNode = fiscal::TFiscalXmlNode;

class TProvedorSimple : public TFiscalNFSeProviderSimple {
 public:
  using TFiscalNFSeProviderSimple::TFiscalNFSeProviderSimple;

 protected:
  // Values from the caller and the configuration are escaped: none can be read as markup.
  std::string Cnpj() const { return fiscal::OnlyNumber(Configuracoes().Geral().Emitente.CNPJ); }

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    R.ArquivoEnvio = "<tNota>" + params.Xml + "</tNota>";
  }

  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    if (R.NumeroRps.empty()) return AdicionarErro(R, Cod102, Desc102);
    R.ArquivoEnvio =
        ElementoEscapado("iRPS", R.NumeroRps) + ElementoEscapado("sCPFCNPJ", Cnpj()) + "<dDataRecibo></dDataRecibo>";
  }

  void MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    const auto& inf = *R.InfConsultaNFSe;
    if (inf.NumeroIniNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    R.Metodo = tmConsultarNFSe;
    R.ArquivoEnvio = ElementoEscapado("iNota", inf.NumeroIniNFSe) + ElementoEscapado("sCPFCNPJ", Cnpj());
  }

  void MontarConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R) override {
    const auto& inf = *R.InfConsultaNFSe;
    if (inf.DataInicial == 0) return AdicionarErro(R, Cod115, Desc115);
    if (inf.DataFinal == 0) return AdicionarErro(R, Cod116, Desc116);
    R.Metodo = tmConsultarNFSePorFaixa;
    R.ArquivoEnvio = ElementoEscapado("dDataInicial", fiscal::FormatDateTime("yyyy-mm-dd", inf.DataInicial)) +
                     ElementoEscapado("dDataFinal", fiscal::FormatDateTime("yyyy-mm-dd", inf.DataFinal)) +
                     ElementoEscapado("sCPFCNPJ", Cnpj());
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (c.SerieNFSe.empty()) return AdicionarErro(R, Cod112, Desc112);
    if (c.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    R.ArquivoEnvio = "<tCancelamentoNota><CancelamentoNota><sRetornoCanc></sRetornoCanc>" +
                     ElementoEscapado("sContribuinteCanc", Cnpj()) + ElementoEscapado("iNotaCanc", c.NumeroNFSe) +
                     ElementoEscapado("sSerieCanc", c.SerieNFSe) +
                     ElementoEscapado("dDataCancelamento", fiscal::FormatDateTime("yyyy-mm-dd", fiscal::Now())) +
                     ElementoEscapado("sMotivoCanc", c.MotCancelamento) + "</CancelamentoNota></tCancelamentoNota>";
  }

  // ---- replies ----

  // The reply's "Nota" items (else its "CancelamentoNota" items): each return text other than the
  // platform's two confirmations is a message without code (an empty one too), an error or, where
  // the reply's header confirms the operation, an alert.
  void LerListaMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R, bool erros = true) {
    auto itens = raiz.FindAllAnyNs("Nota");
    if (itens.empty()) itens = raiz.FindAllAnyNs("CancelamentoNota");
    for (const auto& item : itens) {
      std::string texto = TNFSeRClass::Texto(item, "sRetorno");
      if (texto.empty()) texto = TNFSeRClass::Texto(item, "sRetornoCanc");
      if (texto == "Atualizado OK" || texto == "Nota Cancelada") continue;
      AdicionarEvento(R, erros, "", texto);
    }
  }

  // Each returned "Nota" numbered by the platform goes to the invoice of the list with its NFS-e
  // number, else to the invoice of its RPS, else to a new entry of the list, and is saved; `soNumeradas`
  // leaves out those the platform has not numbered (the emission's echo of an RPS). The first one's
  // number and verification code go into the response.
  void AnexarNotas(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R, bool soNumeradas) {
    auto& lista = FiscalNFSe().NotasFiscais();
    bool primeira = true;
    for (const auto& e : raiz.FindAllAnyNs("Nota")) {
      const std::string numero = TNFSeRClass::Texto(e, "iNota");
      const std::string rps = TNFSeRClass::Texto(e, "iRecibo");
      if (soNumeradas && !mensagens::NumeroPositivo(numero)) continue;
      TNotaFiscal* nota = mensagens::NumeroPositivo(numero) ? lista.FindByNFSe(numero) : nullptr;
      if (!nota && mensagens::NumeroPositivo(rps)) nota = lista.FindByRps(rps);
      if (soNumeradas && !nota) continue;  // an emission's invoice belongs to an RPS sent
      // One invoice that cannot be read is skipped with an alert; the others are still taken.
      try {
        nota = AnexarXmlNfse(nota, e.OuterXml());
      } catch (const std::exception& falha) {
        AdicionarEvento(R, false, Cod999, std::string(Desc999Retorno) + falha.what());
        continue;
      }
      if (!nota) continue;
      GravarXmlNfse(*nota);
      if (primeira && soNumeradas) {
        R.NumeroNota = nota->NFSe().Numero;
        R.CodigoVerificacao = nota->NFSe().CodigoVerificacao;
        R.NumeroRps = nota->NFSe().IdentificacaoRps.Numero;
        mensagens::CodigoVerificacaoProprio(R, R.CodigoVerificacao);
        primeira = false;
      }
    }
  }

  // The emission and the three queries read alike: the messages, then every returned invoice
  // attached (also with messages recorded); none returned is X203, no answer to the operation. The
  // emission takes only the numbered invoices, each to the invoice of its RPS.
  void LerNotas(TNFSeWebserviceResponse& R, bool emissao) {
    mensagens::LerRespostaComMensagens(
        R, [&](const TFiscalXmlNode& raiz) { LerListaMensagens(raiz, R); },
        [&](const TFiscalXmlNode& raiz) {
          if (raiz.FindAllAnyNs("Nota").empty()) return AdicionarErro(R, Cod203, Desc203);
          AnexarNotas(raiz, R, emissao);
        });
  }
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override { LerNotas(R, true); }
  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override { LerNotas(R, false); }
  void LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override { LerNotas(R, false); }
  void LerRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R) override { LerNotas(R, false); }

  // The header's Sucesso, where the reply has one, decides: "N" is a refusal (its texts errors), any
  // other value a confirmation (its texts alerts, so a confirmed cancellation is never reported with
  // errors). Without a header the texts decide; a reply with neither header nor return text is no
  // answer to the cancellation: X209.
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode cabecalho = raiz.FindAnyNs("Cabecalho");
      TFiscalXmlNode sucesso = cabecalho ? cabecalho.FindAnyNs("Sucesso") : TFiscalXmlNode();
      const bool confirmado = sucesso && pk::trimBlanks(sucesso.Content()) != "N";
      LerListaMensagens(raiz, R, !confirmado);
      R.Sucesso = sucesso ? confirmado : R.Erros.Count() == 0;
      if (!sucesso && raiz.FindAllAnyNs("CancelamentoNota").empty() && raiz.FindAllAnyNs("Nota").empty())
        AdicionarErro(R, Cod209, Desc209);
      // The notes it names cancelled (the common rule checks the one asked for is among them).
      for (const auto& c : raiz.FindAllAnyNs("CancelamentoNota"))
        if (c.FindAnyNs("iNotaCanc")) R.RetCancelamento->NotasCanceladas.New().NumeroNota = TNFSeRClass::Texto(c, "iNotaCanc");
      // Confirmed by its header, the platform's return text is the cancellation's message (one saying
      // the note was not found still confirms nothing).
      if (confirmado) MensagemDoCancelamento(R, [](const auto&) { return true; });
    });
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Simple, nfse::TProvedorSimple)
