// GeisWeb: signed RPS of the platform's own layout (root "Rps" in the batch-schema namespace) sent in
// synchronous batches; the batch query, the NFS-e query (one number, a range or a period) and the
// cancellation are flat messages. Every request is RPC-style SOAP 1.1: the message escaped inside one
// string parameter of a "geis:" operation whose namespace and action name the town's service path;
// every reply comes back escaped the same way.
#include <string>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/conversao.h"
#include "nfse/escritor_leitor.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"

namespace nfse {
namespace {

using fiscal::TFiscalXmlNode;
using namespace fiscal;

// The namespace of the batch schema, which every RPS and the batch are written in.
constexpr char kNameSpaceLote[] = "http://www.geisweb.com.br/xsd/envio_lote_rps.xsd";
// The platform's address: the "geis" namespace and the SOAP actions are "urn:" + it + "/" + the service path.
constexpr char kEnderecoPlataforma[] = "https://www.geisweb.com.br";
constexpr char kCodificacaoSoap11[] = "http://schemas.xmlsoap.org/soap/encoding/";

// The service path of the environment: the town's alias in production, the model town in homologation.
std::string CaminhoServico(bool producao, const std::string& alias) {
  return (producao ? "producao/" + alias : std::string("homologacao/modelo")) + "/webservice/GeisWebServiceImpl.php";
}

// ------------------------------------------------------------------------------ writer

class TNFSeW_GeisWeb : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("Rps", FpAOwner->ConfigMsgDados().LoteRps.xmlns);
    const TNFSe& n = *NFSe;
    const auto& s = n.Servico;
    const auto& v = s.Valores;

    TFiscalXmlNode id = Grupo(raiz, "IdentificacaoRps");
    AnexarCampo(id, tcInt, "NumeroRps", 1, 8, 1, n.IdentificacaoRps.Numero);
    AnexarCampo(raiz, tcStr, "DataEmissao", 1, 10, 1, FormatDateTime("dd/mm/yyyy", n.DataEmissao));

    TFiscalXmlNode servico = Grupo(raiz, "Servico");
    TFiscalXmlNode valores = Grupo(servico, "Valores");
    EscreverCampos(*this, valores, {{tcDe2, "ValorServicos", 1, 13, 1, v.ValorServicos},
                                    {tcDe2, "BaseCalculo", 1, 13, 1, v.BaseCalculo},
                                    {tcDe2, "Aliquota", 1, 13, 1, v.Aliquota}});
    EscreverCampos(*this, servico, {{tcStr, "CodigoServico", 1, 4, 1, OnlyNumber(s.ItemListaServico)},
                                    {tcStr, "TipoLancamento", 1, 1, 1, TipoLancamentoToStr(s.TipoLancamento)},
                                    {tcStr, "Discriminacao", 1, 1500, 1, s.Discriminacao},
                                    {tcStr, "MunicipioPrestacaoServico", 1, 100, 1, s.MunicipioPrestacaoServico}});

    TFiscalXmlNode prestador = Grupo(Grupo(raiz, "PrestadorServico"), "IdentificacaoPrestador");
    EscreverCampos(*this, prestador, {{tcStr, "CnpjCpf", 1, 14, 1, n.Prestador.IdentificacaoPrestador.CpfCnpj},
                                      {tcStr, "InscricaoMunicipal", 1, 16, 1, n.Prestador.IdentificacaoPrestador.InscricaoMunicipal},
                                      {tcStr, "Regime", 1, 1, 1, FpAOwner->RegimeEspecialTributacaoToStr(n.RegimeEspecialTributacao)}});

    const auto& t = n.Tomador;
    TFiscalXmlNode tomador = Grupo(raiz, "TomadorServico");
    AnexarCampo(Grupo(tomador, "IdentificacaoTomador"), tcStr, "CnpjCpf", 1, 14, 1, t.IdentificacaoTomador.CpfCnpj);
    AnexarCampo(tomador, tcStr, "RazaoSocial", 1, 100, 1, t.RazaoSocial);
    TFiscalXmlNode endereco = Grupo(tomador, "Endereco");
    EscreverCampos(*this, endereco, {{tcStr, "Rua", 1, 60, 1, t.Endereco.Endereco},
                                     {tcStr, "Numero", 1, 10, 1, t.Endereco.Numero},
                                     {tcStr, "Bairro", 1, 50, 1, t.Endereco.Bairro},
                                     {tcStr, "Cidade", 1, 40, 1, t.Endereco.CodigoMunicipio},
                                     {tcStr, "Estado", 1, 2, 1, t.Endereco.UF},
                                     {tcStr, "Cep", 1, 11, 1, t.Endereco.CEP}});

    TFiscalXmlNode orgao = Grupo(raiz, "OrgaoGerador");
    AnexarCampo(orgao, tcStr, "CodigoMunicipio", 1, 10, 1, s.CodigoMunicipio);
    AnexarCampo(orgao, tcStr, "Uf", 1, 2, 1, s.UFPrestacao);

    TFiscalXmlNode impostos = Grupo(raiz, "OutrosImpostos");
    EscreverCampos(*this, impostos, {{tcDe2, "Pis", 1, 13, 1, v.ValorPis}, {tcDe2, "Cofins", 1, 13, 1, v.ValorCofins},
                                     {tcDe2, "Csll", 1, 13, 1, v.ValorCsll}, {tcDe2, "Irrf", 1, 13, 1, v.ValorIr},
                                     {tcDe2, "Inss", 1, 13, 1, v.ValorInss}});
    return true;
  }

 private:
  TFiscalXmlNode Grupo(TFiscalXmlNode pai, const char* nome) {
    TFiscalXmlNode no = CriarElemento(nome);
    pai.AppendChild(no);
    return no;
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_GeisWeb : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The kind of document is its root's local name: "Nfse" is an issued NFS-e, and so is an "Rps" of a
  // batch query reply (it carries the NFS-e's identification); any other "Rps" is our RPS.
  bool LerXml() override {
    return LerPelaRaiz(
        [](const TFiscalXmlNode& raiz) { return raiz.LocalName() == "Nfse" || raiz.FindAnyNs("IdentificacaoNfse"); });
  }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    if (TFiscalXmlNode id = raiz.FindAnyNs("IdentificacaoNfse")) {
      n.Numero = Texto(id, "Numero");
      if (n.Numero.empty()) n.Numero = Texto(id, "NumeroNfse");
      n.CodigoVerificacao = Texto(id, "CodigoVerificacao");
      n.IdentificacaoRps.Numero = Texto(id, "NumeroRps");
    }
    LerIdentificacaoRpsGeis(raiz);
    n.DataEmissao = Data(raiz, "DataEmissao");
    n.dhRecebimento = Data(raiz, "DataLancamento");
    n.Competencia = Data(raiz, "Competencia");
    bool ok;
    n.RegimeEspecialTributacao = FpAOwner->StrToRegimeEspecialTributacao(ok, Texto(raiz, "Regime"));
    LerGrupos(raiz);
    n.Link = RestaurarEntidades(Texto(raiz, "LinkConsulta"));
    return true;
  }

  bool LerXmlRps(const TFiscalXmlNode& raiz) override {
    NFSe->DataEmissao = Data(raiz, "DataEmissao");
    LerIdentificacaoRpsGeis(raiz);
    LerGrupos(raiz);
    return true;
  }

 private:
  static TDateTime Data(const TFiscalXmlNode& no, const char* nome) { return ObterFilho(no, nome, tcDatVcto).AsDateTime(); }
  static double Valor(const TFiscalXmlNode& no, const char* nome) { return ObterFilho(no, nome, tcDe2).AsFloat(); }

  void LerIdentificacaoRpsGeis(const TFiscalXmlNode& raiz) {
    if (TFiscalXmlNode id = raiz.FindAnyNs("IdentificacaoRps")) NFSe->IdentificacaoRps.Numero = Texto(id, "NumeroRps");
  }

  void LerGrupos(const TFiscalXmlNode& raiz) {
    TNFSe& n = *NFSe;
    auto& v = n.Servico.Valores;
    if (TFiscalXmlNode servico = raiz.FindAnyNs("Servico")) {
      if (TFiscalXmlNode valores = servico.FindAnyNs("Valores")) {
        LerDecimais(valores, {{"ValorServicos", &v.ValorServicos}, {"BaseCalculo", &v.BaseCalculo},
                              {"Aliquota", &v.Aliquota}, {"IssDevido", &v.ValorIss}, {"IssRetido", &v.ValorIssRetido}});
      }
      auto& s = n.Servico;
      s.ItemListaServico = Texto(servico, "CodigoServico");
      s.xItemListaServico = ObterDescricaoServico(s.ItemListaServico);
      s.Discriminacao = RestaurarQuebras(Texto(servico, "Discriminacao"));
      LerItensDiscriminacao(s.Discriminacao);
      s.CodigoMunicipio = Texto(servico, "MunicipioPrestacaoServico");
      s.MunicipioPrestacaoServico = s.CodigoMunicipio;
      s.CodigoTributacaoMunicipio = s.ItemListaServico;
      s.xCodigoTributacaoMunicipio = s.xItemListaServico;
      bool ok;
      s.TipoLancamento = StrToTipoLancamento(ok, Texto(servico, "TipoLancamento"));
      n.SituacaoNfse = s.TipoLancamento == tlCancelado ? snCancelado : snNormal;
    }
    if (TFiscalXmlNode prestador = raiz.FindAnyNs("PrestadorServico")) {
      auto& p = n.Prestador;
      if (TFiscalXmlNode id = prestador.FindAnyNs("IdentificacaoPrestador")) {
        p.IdentificacaoPrestador.CpfCnpj = Texto(id, "CnpjCpf");
        p.IdentificacaoPrestador.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
      }
      p.RazaoSocial = Texto(prestador, "RazaoSocial");
      if (TFiscalXmlNode e = prestador.FindAnyNs("Endereco")) {
        LerEndereco(e, p.Endereco, {.Endereco = "Rua", .Numero = "Numero", .Bairro = "Bairro", .xMunicipio = "Cidade",
                                    .UF = "Estado", .CEP = "Cep"});
      }
      LerContato(prestador, p.Contato);
    }
    if (TFiscalXmlNode tomador = raiz.FindAnyNs("TomadorServico")) {
      auto& t = n.Tomador;
      if (TFiscalXmlNode id = tomador.FindAnyNs("IdentificacaoTomador")) t.IdentificacaoTomador.CpfCnpj = Texto(id, "CnpjCpf");
      t.RazaoSocial = Texto(tomador, "RazaoSocial");
      if (TFiscalXmlNode e = tomador.FindAnyNs("Endereco")) {
        LerEndereco(e, t.Endereco, {.Endereco = "Rua", .Numero = "Numero", .Bairro = "Bairro", .UF = "Estado",
                                    .CEP = "Cep"});
        // The writer puts the taker's municipality code here: its digits come back as the code, and
        // the name from the municipality table.
        t.Endereco.CodigoMunicipio = OnlyNumber(Texto(e, "Cidade"));
        CompletarMunicipio(t.Endereco);
      }
    }
    if (TFiscalXmlNode orgao = raiz.FindAnyNs("OrgaoGerador")) {
      n.OrgaoGerador.CodigoMunicipio = Texto(orgao, "CodigoMunicipio");
      n.OrgaoGerador.Uf = Texto(orgao, "Uf");
    }
    if (TFiscalXmlNode impostos = raiz.FindAnyNs("OutrosImpostos")) {
      LerDecimais(impostos, {{"Pis", &v.ValorPis}, {"Cofins", &v.ValorCofins}, {"Csll", &v.ValorCsll},
                             {"Irrf", &v.ValorIr}, {"Inss", &v.ValorInss}});
      v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorCsll + v.ValorIr + v.ValorInss;
    }
    // The totals once every value is read (the INSS of this document included).
    v.ValorLiquidoNfse = Dinheiro(v.ValorServicos - v.ValorInss - v.ValorIssRetido);
    v.ValorTotalNotaFiscal = Dinheiro(v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado);
  }
};

// ------------------------------------------------------------------------------ profile

void CodigosGeisWeb(TTabelasCodigos& c) {
  auto& r = c.RegimeEspecialTributacao;
  r.Linhas = {{retSimplesNacional, "1"}, {retMicroempresarioIndividual, "2"}, {retImune, "4"}, {retOutros, "6"}};
  r.Descricoes = {{retSimplesNacional, "1 - Simples Nacional"},
                  {retMicroempresarioIndividual, "2 - Microempresário Individual (MEI)"},
                  {retImune, "4 - Imune"},
                  {retOutros, "6 - Outros/Sem Vinculo"}};
  r.ValorPadrao = retSimplesNacional;
  r.CodigoPadrao = "";
}

TPerfilProprio PerfilGeisWeb() {
  TPerfilProprio p;
  p.SemSubstituicao = true;
  p.Identificador = "";
  p.ModoEnvio = meLoteSincrono;
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, true}, {&S::ConsultarLote, true}, {&S::ConsultarNfse, true},
                {&S::CancelarNfse, true}};
  p.Assinar = {&TConfigAssinar::Rps};
  p.NameSpaceDocumento = kNameSpaceLote;
  p.UsarNumLoteConsLote = true;
  p.Xsd = "***";
  p.XsdOperacoes = {{&TConfigSchemas::RecepcionarSincrono, "envio_lote_rps.xsd"},
                    {&TConfigSchemas::ConsultarLote, "consulta_lote_rps.xsd"},
                    {&TConfigSchemas::ConsultarNFSe, "consulta_nfse.xsd"},
                    {&TConfigSchemas::CancelarNFSe, "cancela_nfse.xsd"}};
  p.Codigos = &CodigosGeisWeb;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_GeisWeb>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_GeisWeb>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    m.XmlRps.DocElemento = "Rps";
    m.XmlRps.InfElemento = "Rps";
    // The "geis" namespace (and the actions) of each environment, unless the parameter text gives one.
    auto& ws = provedor.ConfigWebServices();
    const std::string alias = provedor.ConfigGeral().Params.ValorParametro("AliasCidade");
    const std::string base = std::string("urn:") + kEnderecoPlataforma + "/";
    if (ws.Producao.NameSpace.empty()) ws.Producao.NameSpace = base + CaminhoServico(true, alias);
    if (ws.Homologacao.NameSpace.empty()) ws.Homologacao.NameSpace = base + CaminhoServico(false, alias);
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  L.PrefixoNameSpace = "geis";
  // RPC style: the escaped message in a string parameter named after the operation, inside the "geis:"
  // operation element; the envelope declares xsi, xsd and then the service's "geis" namespace.
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.Corpo = TFormaCorpo::Modelo;
  L.BaseAcao = TBaseAcao::NameSpace;
  L.SeparadorAcao = "#";
  // The reply document stands escaped in the operation's string: decoded once (its "&amp;" kept),
  // then the blanks and line breaks between its elements dropped ("<br>" read as the line-break text).
  L.Limpeza = {"BGXWL", {}};
  const struct {
    TMetodo metodo;
    const char* acao;
  } ops[] = {{tmRecepcionarSincrono, "EnviaLoteRps"},
             {tmConsultarLote, "ConsultaLoteRps"},
             {tmConsultarNFSe, "ConsultaNfse"},
             {tmCancelarNFSe, "CancelaNfse"}};
  for (const auto& o : ops) {
    const std::string resposta = std::string(o.acao) + "Resposta";
    TOperacaoWs op{o.metodo, std::string("geis:") + o.acao, o.acao, {resposta, resposta}};
    op.Atributos = std::string(" soapenv:encodingStyle=\"") + kCodificacaoSoap11 + "\"";
    op.ModeloCorpo = std::string("<") + o.acao + " xsi:type=\"xsd:string\">{MENSAGEM_ESCAPADA}</" + o.acao + ">";
    op.DeclaracoesEnvelope = {"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
                              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"", "xmlns:geis=\"{NAMESPACE}\""};
    L.Operacoes.push_back(std::move(op));
  }
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(GeisWeb, TFiscalNFSeProviderProprio, PerfilGeisWeb)

namespace nfse {
namespace {

using mensagens::Elemento;

class TProvedorGeisWeb : public TFiscalNFSeProviderGeisWeb {
 public:
  using TFiscalNFSeProviderGeisWeb::TFiscalNFSeProviderGeisWeb;

 protected:
  using P = TFiscalNFSeProvider;

  std::string Cnpj() const { return OnlyNumber(Configuracoes().Geral().Emitente.CNPJ); }

  // The signed RPS again as an "Rps" in the batch-schema namespace.
  std::string AjustarTagRps(const std::string& rps) override {
    const auto conteudo = ConteudoDoElemento(rps, "Rps");
    if (!conteudo) return rps;
    return "<Rps xmlns=\"" + XmlEscape(FConfigMsgDados.LoteRps.xmlns) + "\">" + *conteudo + "</Rps>";
  }

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    R.ArquivoEnvio = "<EnviaLoteRps" + params.NameSpace + ">" + Elemento("", "CnpjCpf", Cnpj()) +
                     Elemento("", "NumeroLote", XmlEscape(R.NumeroLote)) + params.Xml + "</EnviaLoteRps>";
  }

  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    if (R.NumeroLote.empty()) return P::AdicionarErro(R, Cod111, Desc111);
    R.ArquivoEnvio = "<ConsultaLoteRps>" + Elemento("", "CnpjCpf", Cnpj()) + "<Consulta>" +
                     Elemento("", "CnpjCpfPrestador", Cnpj()) + Elemento("", "NumeroLote", XmlEscape(R.NumeroLote)) +
                     "</Consulta></ConsultaLoteRps>";
  }

  // One message serves the three kinds: a number, a range or a period.
  void MontarConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R) override { MontarConsultaNFSePorNumero(R); }

  void MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    auto& inf = *R.InfConsultaNFSe;
    // A period needs no number: only a query with neither is refused.
    const bool periodo = inf.DataInicial > 0 && inf.DataFinal > 0;
    if (inf.NumeroIniNFSe.empty() && !periodo) return P::AdicionarErro(R, Cod108, Desc108);
    R.Metodo = tmConsultarNFSe;
    const std::string ini = OnlyNumber(inf.NumeroIniNFSe);
    std::string fin = OnlyNumber(inf.NumeroFinNFSe);
    if (ini == fin) {
      inf.NumeroFinNFSe.clear();
      fin.clear();
    }
    const bool semDatas = inf.DataInicial == 0 && inf.DataFinal == 0;
    auto vazio = [](const char* nome) { return std::string("<") + nome + "></" + nome + ">"; };
    std::string selecao;
    if (!ini.empty() && fin.empty() && semDatas)
      selecao = Elemento("", "NumeroNfse", ini) + vazio("DtInicial") + vazio("DtFinal") + vazio("NumeroInicial") +
                vazio("NumeroFinal");
    else if (!ini.empty() && !fin.empty() && semDatas)
      selecao = vazio("NumeroNfse") + vazio("DtInicial") + vazio("DtFinal") + Elemento("", "NumeroInicial", ini) +
                Elemento("", "NumeroFinal", fin);
    // A query by period selects by its dates, also when it carries numbers too (else it would go
    // without any selection, which the platform's schema refuses).
    else if (periodo && (inf.tpConsulta == tcPorPeriodo || (ini.empty() && fin.empty())))
      selecao = vazio("NumeroNfse") + Elemento("", "DtInicial", FormatDateTime("yyyy-mm-dd", inf.DataInicial)) +
                Elemento("", "DtFinal", FormatDateTime("yyyy-mm-dd", inf.DataFinal)) + vazio("NumeroInicial") +
                vazio("NumeroFinal");
    R.ArquivoEnvio = "<ConsultaNfse>" + Elemento("", "CnpjCpf", Cnpj()) + "<Consulta>" +
                     Elemento("", "CnpjCpfPrestador", Cnpj()) + selecao +
                     Elemento("", "Pagina", std::to_string(inf.Pagina)) + "</Consulta></ConsultaNfse>";
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const std::string& numero = R.InfCancelamento->NumeroNFSe;
    if (numero.empty()) return P::AdicionarErro(R, Cod108, Desc108);
    R.ArquivoEnvio = "<CancelaNfse>" + Elemento("", "CnpjCpf", Cnpj()) + "<Cancela>" +
                     Elemento("", "CnpjCpfPrestador", Cnpj()) + Elemento("", "NumeroNfse", XmlEscape(numero)) +
                     "</Cancela></CancelaNfse>";
  }

  // ---- replies ----

  // The element of an NFS-e to the invoice of its RPS (a new invoice when none has it), saved.
  TNotaFiscal* Anexar(const std::string& numeroRps, const TFiscalXmlNode& no) {
    auto& notas = FiscalNFSe().NotasFiscais();
    TNotaFiscal* nota = numeroRps.empty() ? nullptr : notas.FindByRps(numeroRps);
    nota = AnexarXmlNfse(nota, no.OuterXml());
    if (nota) GravarXmlNfse(*nota);
    return nota;
  }

  // Every "Msg" of the reply's root: code "Erro", text "Status".
  template <class Passos>
  void Ler(TNFSeWebserviceResponse& R, Passos passos) {
    static const TListaMensagens lista{.Item = "Msg", .Codigo = "Erro", .Mensagem = "Status"};
    LerRespostaComLista(R, lista, passos);
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      const auto nfses = raiz.FindAllAnyNs("Nfse");
      if (nfses.empty()) return P::AdicionarErro(R, Cod203, Desc203);
      for (const auto& no : nfses) {
        R.Data = ObterData(no, "DataLancamento");
        R.Link = RestaurarEntidades(TNFSeRClass::Texto(no, "LinkConsulta"));
        TFiscalXmlNode id = no.FindAnyNs("IdentificacaoNfse");
        if (!id) continue;
        const std::string rps = TNFSeRClass::Texto(id, "NumeroRps");
        R.NumeroNota = TNFSeRClass::Texto(id, "NumeroNfse");
        R.CodigoVerificacao = TNFSeRClass::Texto(id, "CodigoVerificacao");
        if (TNotaFiscal* nota = Anexar(rps, no)) {
          nota->NFSe().Numero = R.NumeroNota;
          nota->NFSe().CodigoVerificacao = R.CodigoVerificacao;
        }
      }
    });
  }

  static TDateTime ObterData(const TFiscalXmlNode& no, const char* nome) {
    return TNFSeRClass::ObterFilho(no, nome, tcDatVcto).AsDateTime();
  }

  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      const auto lista = raiz.FindAllAnyNs("Rps");
      if (lista.empty()) return P::AdicionarErro(R, Cod208, Desc208);
      for (const auto& no : lista) {
        TFiscalXmlNode id = no.FindAnyNs("IdentificacaoNfse");
        std::string rps = id ? TNFSeRClass::Texto(id, "NumeroRps") : std::string();
        if (rps.empty())
          if (TFiscalXmlNode idRps = no.FindAnyNs("IdentificacaoRps")) rps = TNFSeRClass::Texto(idRps, "NumeroRps");
        Anexar(rps, no);
      }
    });
  }

  // `canceladas`: the cancellation's reply, whose notes are those it says cancelled (the common rule
  // checks the one asked for is among them).
  void LerNotas(TNFSeWebserviceResponse& R, TNotasCanceladasCollection* canceladas = nullptr) {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      const auto nfses = raiz.FindAllAnyNs("Nfse");
      if (nfses.empty()) return P::AdicionarErro(R, Cod203, Desc203);
      for (const auto& no : nfses) {
        TFiscalXmlNode id = no.FindAnyNs("IdentificacaoNfse");
        if (canceladas) canceladas->New().NumeroNota = id ? TNFSeRClass::Texto(id, "NumeroNfse") : std::string();
        Anexar(id ? TNFSeRClass::Texto(id, "NumeroRps") : std::string(), no);
      }
    });
  }

  void LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override { LerNotas(R); }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    if (!R.ArquivoRetorno.empty()) {
      try {
        TFiscalXmlDocument doc;
        doc.LoadFromXml(R.ArquivoRetorno);
        R.NumeroLote = TNFSeRClass::Texto(doc.Root(), "NumeroLote");
      } catch (const std::exception&) {
        // read below, where the failure is reported
      }
    }
    LerNotas(R, &R.RetCancelamento->NotasCanceladas);
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(GeisWeb, nfse::TProvedorGeisWeb)
