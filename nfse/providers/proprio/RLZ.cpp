// RLZ 1.00: the platform's own small documents. The unit emission sends one note (`nota`) and the
// listing of the issuer's notes of a month sends `notas`, each escaped in "params" of a
// remote-procedure SOAP 1.1 service ("urn:server.issqn"); the issuer's access key travels inside the
// messages. Replies are `nota` elements with a status code and message. (The platform's ABRASF 2.03
// class is in abrasf2/RLZ.cpp.)
#include <algorithm>
#include <cctype>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/kit/itens.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"

namespace nfse {
namespace {

using fiscal::TFiscalXmlNode;
using namespace fiscal;

constexpr const char* kNameSpaceRLZ = "urn:server.issqn";

bool SoDigitos(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// ------------------------------------------------------------------------------ writer

class TNFSeW_RLZ : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("nota");  // "|" for a line break in a text
    const TNFSe& n = *NFSe;
    const auto& v = n.Servico.Valores;
    EscreverCampos(*this, raiz, {{tcStr, "cpfcnpj", 11, 14, 1, OnlyNumber(n.Prestador.IdentificacaoPrestador.CpfCnpj)},
                                 {tcStr, "inscricao", 1, 20, 1, OnlyNumber(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
                                 {tcStr, "chave", 1, 50, 1, ChaveAcesso},
                                 {tcStr, "cep", 1, 10, 1, n.Prestador.Endereco.CEP},
                                 {tcDat, "data", 1, 10, 1, n.DataEmissao},
                                 {tcStr, "modelo", 1, 10, 1, std::string("Eletronica")},
                                 {tcStr, "serie", 1, 5, 1, n.IdentificacaoRps.Serie},
                                 {tcStr, "fatura", 1, 10, 0, std::string()},
                                 {tcStr, "orcamento", 1, 10, 0, std::string()},
                                 {tcDat, "vencimento", 1, 10, 1, n.Vencimento}, {tcDe2, "pis", 1, 15, 1, v.ValorPis},
                                 {tcDe2, "csll", 1, 15, 1, v.ValorCsll}, {tcDe2, "cofins", 1, 15, 1, v.ValorCofins},
                                 {tcDe2, "irff", 1, 15, 1, v.ValorIr},
                                 {tcStr, "situacao", 1, 10, 1, std::string("Emitida")},
                                 {tcStr, "optante", 1, 3, 1, std::string(n.OptanteSimplesNacional == snSim ? "Sim" : "Nao")},
                                 {tcDe4, "aliquota", 1, 6, 0, v.Aliquota},
                                 {tcStr, "texto", 1, 3200, 0, n.OutrasInformacoes}}, "");

    TFiscalXmlNode servicos = CriarElemento("servicos");
    const auto itens = ItensOuServicoDaNota(n);
    for (const auto& item : itens) {
      TFiscalXmlNode s = CriarElemento("servico");
      EscreverCampos(*this, s, {{tcDe2, "quantidade", 1, 18, 1, item.Quantidade},
                                {tcStr, "atividade", 1, 320, 1, item.Descricao},
                                {tcDe2, "valor", 1, 18, 1, item.ValorUnitario},
                                {tcDe2, "deducao", 1, 18, 1, item.DescontoIncondicionado},
                                {tcStr, "codigoservico", 1, 5, 1, item.ItemListaServico},
                                {tcDe2, "aliquota", 1, 6, 0, item.Aliquota}, {tcDe2, "inss", 1, 18, 0, item.ValorINSS},
                                {tcDe2, "total", 1, 18, 0, item.ValorTotal}}, "");
      servicos.AppendChild(s);
    }
    if (itens.size() > 10)
      AdicionarAlerta("", "servico", "", "Número de ocorrências maior que o máximo permitido - Máximo 10");
    raiz.AppendChild(servicos);

    const auto& t = n.Tomador;
    TFiscalXmlNode tomador = CriarElemento("tomador");
    EscreverCampos(*this, tomador, {{tcStr, "endereco", 1, 40, 1, t.Endereco.Endereco},
                                    {tcStr, "numero", 1, 10, 0, t.Endereco.Numero},
                                    {tcStr, "complemento", 1, 20, 0, t.Endereco.Complemento},
                                    {tcStr, "bairro", 1, 40, 1, t.Endereco.Bairro},
                                    {tcStr, "cep", 1, 10, 1, t.Endereco.CEP},
                                    {tcStr, "cidade", 1, 50, 1, t.Endereco.xMunicipio},
                                    {tcStr, "uf", 1, 2, 1, t.Endereco.UF}, {tcStr, "nome", 1, 80, 1, t.RazaoSocial},
                                    {tcStr, "nomefantasia", 1, 40, 0, t.NomeFantasia},
                                    {tcStr, "inscricao", 1, 20, 0, t.IdentificacaoTomador.InscricaoMunicipal},
                                    {tcStr, "cpfcnpj", 11, 14, 1, OnlyNumber(t.IdentificacaoTomador.CpfCnpj)},
                                    {tcStr, "rgie", 1, 20, 0, OnlyNumber(t.IdentificacaoTomador.InscricaoEstadual)},
                                    {tcStr, "email", 1, 40, 0, t.Contato.Email}, {tcStr, "ddd", 1, 2, 0, t.Contato.DDD},
                                    {tcStr, "fone", 1, 8, 0, OnlyNumber(t.Contato.Telefone)}}, "");
    raiz.AppendChild(tomador);
    return true;
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_RLZ : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  bool LerXml() override {
    ConfigurarLeitura();  // the line-break text ("|")
    if (Arquivo.empty()) throw EFiscalDFeException("Arquivo xml não carregado.");
    PrepararTabServicos(true);
    CarregarArquivo();
    // Only a note is read: any other document (a reply, a listing) gives no invoice.
    if (Document().Root().LocalName() != "nota") return false;
    tpXML = txmlNFSe;
    return LerXmlNfse(Document().Root());
  }

  bool LerXmlNfse(const TFiscalXmlNode& nota) override {
    TNFSe& n = *NFSe;
    bool ok;
    n.Numero = Texto(nota, "numero");
    n.DataEmissao = ObterFilho(nota, "data", tcDatHor).AsDateTime();
    n.SeriePrestacao = Texto(nota, "serie");
    if (TFiscalXmlNode o = nota.FindAnyNs("optantesimples"))
      n.OptanteSimplesNacional = FpAOwner->StrToSimNao(ok, o.Content());
    n.Link = Texto(nota, "url");
    ReplaceAll(n.Link, "&amp;", "&");

    // The note's list replaces the items of the invoice in hand; each servico fills the item it adds.
    if (TFiscalXmlNode servicos = nota.FindAnyNs("servicos")) {
      n.Servico.ItemServico.Clear();
      for (const auto& s : servicos.Childs()) {
        if (s.LocalName() != "servico") continue;
        auto& item = n.Servico.ItemServico.New();
        item.Quantidade = ObterFilho(s, "quantidade", tcDe6).AsFloat();
        item.Descricao = RestaurarQuebras(Texto(s, "atividade"));
        item.ValorUnitario = ObterFilho(s, "valor", tcDe2).AsFloat();
        item.DescontoIncondicionado = ObterFilho(s, "deducao", tcDe2).AsFloat();
        item.ItemListaServico = Texto(s, "codigoservico");
        item.Aliquota = ObterFilho(s, "aliquota", tcDe2).AsFloat();
        item.ValorINSS = ObterFilho(s, "inss", tcDe2).AsFloat();
        item.ValorTotal = ObterFilho(s, "total", tcDe2).AsFloat();
      }
    }
    if (TFiscalXmlNode p = nota.FindAnyNs("prestador")) {
      LerEndereco(p, n.Prestador.Endereco);
      LerPessoa(p, n.Prestador, {.CpfCnpj = "cpfcnpj", .InscricaoMunicipal = "inscricao", .RazaoSocial = "nome"});
    }
    if (TFiscalXmlNode t = nota.FindAnyNs("tomador")) {
      LerEndereco(t, n.Tomador.Endereco);
      LerPessoa(t, n.Tomador, {.CpfCnpj = "cpfcnpj", .InscricaoMunicipal = "inscricao", .RazaoSocial = "nome"});
    }
    return true;
  }

 private:
  // The city: a municipality code (its name and state from the municipality table), or the city's
  // name as the notes written here carry it.
  void LerEndereco(const TFiscalXmlNode& no, TEndereco& e) {
    LerTextos(no, {{"endereco", &e.Endereco}, {"numero", &e.Numero}, {"complemento", &e.Complemento},
                   {"bairro", &e.Bairro}, {"cep", &e.CEP}, {"uf", &e.UF}});
    const std::string cidade = Texto(no, "cidade");
    if (SoDigitos(cidade)) {
      e.CodigoMunicipio = cidade;
      CompletarMunicipio(e);
    } else {
      e.xMunicipio = cidade;
    }
  }
};

TPerfilProprio PerfilRLZ() {
  TPerfilProprio p;
  p.ElementoRps = "";  // each RPS goes into the batch as written
  p.Identificador = "";
  p.QuebradeLinha = "|";
  p.ModoEnvio = meUnitario;
  p.DetalharServico = true;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerChaveAcesso};
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::EnviarUnitario, true},
                {&TFiscalNFSeServicosDispobilizados::ConsultarNfse, true}};
  p.Validar = false;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_RLZ>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_RLZ>;

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "params";
  L.PrefixoNameSpace = "urn";
  L.NameSpace = kNameSpaceRLZ;
  L.SeparadorAcao = "#";
  L.Limpeza = kLimpezaPadrao;
  L.Operacoes = {{tmGerar, "urn:gravaNotaXML", "gravaNotaXML", {"return"}},
                 {tmConsultarNFSe, "urn:listarNotasXML", "listarNotasXML", {"return"}}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(RLZ, TFiscalNFSeProviderProprio, PerfilRLZ)

namespace nfse {
namespace {

class TProvedorRLZ : public TFiscalNFSeProviderRLZ {
 public:
  using TFiscalNFSeProviderRLZ::TFiscalNFSeProviderRLZ;

 protected:
  // The note keeps its own root in the message.

  // Each note written, declared UTF-8, without line breaks, signed when asked, saved and put in the
  // message after the other.
  void MontarEmissao(TNFSeEmiteResponse& R) override {
    if (!ChecarQuantidadeRps(R)) return;
    std::string mensagem;
    for (auto& nota : FiscalNFSe().NotasFiscais()) {
      std::string texto;
      if (!PrepararRps(nota, FConfigAssinar.Rps || FConfigAssinar.RpsGerarNFSe, "", R, texto)) return;
      mensagem += texto;
    }
    R.ArquivoEnvio = TrocarQuebraLinha(mensagem, "");
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerMensagensNota(raiz, R);
      R.Sucesso = R.Erros.Count() == 0;
      TFiscalXmlNode nota = raiz.FindAnyNs("nota");
      if (!nota) nota = raiz;
      R.NumeroNota = TNFSeRClass::Texto(nota, "numero");
      R.Protocolo = TNFSeRClass::Texto(nota, "guia");
      const std::string codigo = TNFSeRClass::Texto(nota, "codigoverificacao");
      R.CodigoVerificacao = codigo;
      mensagens::CodigoVerificacaoProprio(R, codigo);
      R.Link = TNFSeRClass::Texto(nota, "url");
      ReplaceAll(R.Link, "&amp;", "&");
      R.Situacao = TNFSeRClass::Texto(nota, "situacao");
      if (R.NumeroNota.empty()) {
        // No invoice number: nothing was emitted, whatever the reply held.
        R.Sucesso = false;
        return AdicionarErro(R, Cod203, Desc203);
      }
      // The invoice of that number, else the one invoice sent (the unit emission): the reply is never
      // loaded as a second invoice beside the one it answers.
      auto& notas = FiscalNFSe().NotasFiscais();
      TNotaFiscal* alvo = notas.FindByNFSe(R.NumeroNota);
      if (!alvo && notas.Count() == 1) alvo = &notas.First();
      alvo = AnexarXmlNfse(alvo, nota.OuterXml());
      if (alvo) GravarXmlNfse(*alvo);
    });
    // An empty or unreadable reply is a failure (its error is listed).
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }

  // The listing of the issuer's notes of DataInicial's month (the query by number names no number).
  void MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    const TDateTime inicio = R.InfConsultaNFSe->DataInicial;
    if (inicio == 0) return AdicionarErro(R, Cod108, Desc108);
    const auto d = DecodeDateTime(inicio);
    const auto& emitente = Configuracoes().Geral().Emitente;
    R.ArquivoEnvio = "<notas><ano>" + std::to_string(d.year) + "</ano><mes>" + std::to_string(d.month) +
                     "</mes><cpfcnpj>" + OnlyNumber(emitente.CNPJ) + "</cpfcnpj><inscricao>" +
                     OnlyNumber(emitente.InscMun) + "</inscricao><chave>" + XmlEscape(emitente.WSChaveAcesso) +
                     "</chave></notas>";
  }

  void LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      TFiscalXmlNode lista = raiz.LocalName() == "notas" ? raiz : raiz.FindAnyNs("notas");
      if (!lista) throw EFiscalDFeException("a resposta não traz a lista de notas (notas).");
      LerMensagensNota(lista, R);
      R.Sucesso = R.Erros.Count() == 0;
      bool alguma = false;
      auto& notas = FiscalNFSe().NotasFiscais();
      for (const auto& nota : lista.Childs()) {
        if (nota.LocalName() != "nota") continue;
        alguma = true;
        const std::string numero = TNFSeRClass::Texto(nota, "numero");
        if (numero.empty()) continue;
        TNotaFiscal* alvo = AnexarXmlNfse(notas.FindByRps(numero), nota.OuterXml());
        if (alvo) GravarXmlNfse(*alvo);
      }
      if (!alguma && R.Sucesso) AdicionarErro(R, Cod203, Desc203);
    });
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }

 private:
  // Every `nota` under the node whose codigo is not "1" is an error with its mensagem.
  void LerMensagensNota(const TFiscalXmlNode& no, TNFSeWebserviceResponse& R) {
    auto ler = [&](const TFiscalXmlNode& nota) {
      const std::string codigo = TNFSeRClass::Texto(nota, "codigo");
      if (codigo != "1") AdicionarErro(R, codigo, TNFSeRClass::Texto(nota, "mensagem"));
    };
    if (no.LocalName() == "nota") return ler(no);
    for (const auto& filho : no.Childs())
      if (filho.LocalName() == "nota") ler(filho);
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(RLZ, nfse::TProvedorRLZ)
