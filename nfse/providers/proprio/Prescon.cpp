// Prescon: a remote-procedure SOAP 1.1 service whose parts are typed texts. The invoice travels as a
// JSON array of one object (46 members, always all of them) in "setInvoice"; the issuer numbers its
// invoices itself with the next number "getNextInvoice" gives (the range query), cancels with a JSON
// array in "setCancelNfeOnly" and asks for its token with "getToken". The issued invoice is an XML
// page fetched by its verification code with a plain GET. Every reply part is a text in "retorno":
// a success text, a token, a number, or one of the platform's codes, which are our errors.
#include <cstdlib>
#include <utility>
#include <vector>

#include "fiscal/datetime.h"
#include "fiscal/exception.h"
#include "fiscal/json.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/escritor_leitor.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"

namespace nfse {
namespace {

using namespace fiscal;

constexpr const char* kCodificacaoSoap11 = "http://schemas.xmlsoap.org/soap/encoding/";

// The members of the invoice JSON in document order; the platform's codes S001 to S037 name them.
constexpr const char* kMembros[] = {
    "im", "NumeroNota", "DataEmissao", "NomeTomador", "tipoDocTomador", "documentoTomador",
    "InscricaoEstadualTomador", "logradouroTomador", "numeroTomador", "complementoTomador", "bairroTomador",
    "cidadeTomador", "ufTomador", "PAISTomador", "emailTomador", "logradouroServico", "CEPTomador", "numeroServico",
    "complementoServico", "bairroServico", "cidadeServico", "ufServico", "issRetido", "devidoNoLocal", "observacao",
    "INSS", "IRPJ", "CSLL", "COFINS", "PISPASEP", "CEPServico", "PAISServico", "descricao", "atividade", "valor",
    "aliquota", "deducaoMaterial"};

// "<TipoLogradouro> <Endereco>", trimmed.
std::string Logradouro(const TEndereco& e) { return pk::trimBlanks(e.TipoLogradouro + " " + e.Endereco); }

// ------------------------------------------------------------------------------ writer

class TNFSeW_Prescon : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  // The activity goes as digits without one leading zero (01.07 is 107), whatever the Params say.
  void ConfigurarEscrita() override {
    TNFSeWClass::ConfigurarEscrita();
    FormatoItemListaServico = filsSemFormatacaoSemZeroEsquerda;
  }

  // The JSON text is the writer's text buffer (one line); its XML document stays empty.
  bool GerarXml() override {
    AbrirTexto();

    const TNFSe& n = *NFSe;
    const auto& t = n.Tomador;
    const auto& obra = n.ConstrucaoCivil.Endereco;
    const auto& v = n.Servico.Valores;

    const char* tipoDoc = t.IdentificacaoTomador.Tipo == tpPF ? "F" : t.IdentificacaoTomador.Tipo == tpPJforaPais ? "E" : "J";
    const bool retido = v.IssRetido != stNormal;
    // Due where the service was taken: withheld by the taker of another municipality, it is not.
    const char* devido = !retido ? "0"
                         : n.Servico.ResponsavelRetencao != rtTomador ? "1"
                         : t.Endereco.CodigoMunicipio == n.Prestador.Endereco.CodigoMunicipio ? "1"
                                                                                               : "0";
    const char* enquadramento = n.OptanteSimplesNacional == snSim ? "N" : n.OptanteMEISimei == snSim ? "E" : "";
    double deducaoMaterial = 0;
    if (n.DeducaoMateriais == snSim)
      for (const auto& d : n.Servico.Deducao)
        if (d.TipoDeducao == tdMateriais) {
          deducaoMaterial = d.ValorDeduzir;
          break;
        }

    TFiscalJSONObject o;
    o.AddPair("im", n.Prestador.IdentificacaoPrestador.InscricaoMunicipal)
        .AddPair("NumeroNota", n.Numero)
        .AddPairDate("DataEmissao", n.DataEmissao)
        .AddPair("NomeTomador", t.RazaoSocial)
        .AddPair("tipoDocTomador", tipoDoc)
        .AddPair("documentoTomador", t.IdentificacaoTomador.CpfCnpj)
        .AddPair("InscricaoEstadualTomador", t.IdentificacaoTomador.InscricaoEstadual)
        .AddPair("logradouroTomador", Logradouro(t.Endereco))
        .AddPair("numeroTomador", t.Endereco.Numero)
        .AddPair("complementoTomador", t.Endereco.Complemento)
        .AddPair("bairroTomador", t.Endereco.Bairro)
        .AddPair("cidadeTomador", t.Endereco.xMunicipio)
        .AddPair("ufTomador", t.Endereco.UF)
        .AddPair("PAISTomador", t.Endereco.xPais)
        .AddPair("emailTomador", t.Contato.Email)
        .AddPair("logradouroServico", Logradouro(obra))
        .AddPair("CEPTomador", t.Endereco.CEP)
        .AddPair("numeroServico", obra.Numero)
        .AddPair("complementoServico", obra.Complemento)
        .AddPair("bairroServico", obra.Bairro)
        .AddPair("cidadeServico", obra.xMunicipio)
        .AddPair("ufServico", obra.UF)
        .AddPair("issRetido", retido ? "1" : "0")
        .AddPair("devidoNoLocal", devido)
        .AddPair("observacao", n.OutrasInformacoes)
        .AddPair("INSS", v.ValorInss)
        .AddPair("IRPJ", v.ValorIr)
        .AddPair("CSLL", v.ValorCsll)
        .AddPair("COFINS", v.ValorCofins)
        .AddPair("PISPASEP", v.ValorPis)
        .AddPair("CEPServico", obra.CEP)
        .AddPair("PAISServico", static_cast<long long>(obra.CodigoPais))
        .AddPair("descricao", n.Servico.Discriminacao)
        .AddPair("atividade", FormatarItemServico(n.Servico.ItemListaServico, FormatoItemListaServico))
        .AddPair("valor", v.ValorServicos)
        .AddPair("aliquota", v.Aliquota)
        .AddPair("deducaoMaterial", deducaoMaterial)
        .AddPair("descontoCondicional", v.DescontoCondicionado)
        .AddPair("descontoIncondicional", v.DescontoIncondicionado)
        .AddPair("valorDeducao", v.ValorDeducoes)
        .AddPair("baseCalculo", v.BaseCalculo)
        .AddPair("valorIss", v.ValorIss)
        .AddPair("valorTotalNota", v.ValorLiquidoNfse)
        .AddPair("tipoEnquadramento", enquadramento)
        .AddPair("tipoIss", "F")
        .AddPair("hashMd5", "");
    TFiscalJSONArray a;
    a.AddElement(o);
    LinhasTxt().push_back(a.ToJSON());
    return true;
  }
};

// ------------------------------------------------------------------------------ reader

// Rule of the rate: "%" dropped and the point read as the decimal comma (5.00% is 5, 2,5 is 2.5); a
// text that is no number reads 0.
double LerAliquota(std::string s) {
  ReplaceAll(s, "%", "");
  ReplaceAll(s, ".", ",");
  s = pk::trimBlanks(s);
  if (s.empty() || s.find(',') != s.rfind(',')) return 0;
  ReplaceAll(s, ",", ".");
  char* fim = nullptr;
  const double v = std::strtod(s.c_str(), &fim);
  return fim && *fim == '\0' ? v : 0;
}

class TNFSeR_Prescon : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // Our RPS is the JSON we sent (read back from its members); the platform's invoice is XML, an
  // invoice when its root holds the header group. Anything else is no invoice: nothing is read and
  // the result is false.
  bool LerXml() override {
    FpQuebradeLinha = FpAOwner->ConfigGeral().QuebradeLinha;
    if (Arquivo.empty()) throw EFiscalDFeException("Arquivo xml não carregado.");
    const std::string texto = pk::trimBlanks(Arquivo);
    if (!texto.empty() && (texto.front() == '[' || texto.front() == '{')) {
      tpXML = txmlRPS;
      return LerJsonRps(texto);
    }
    PrepararTabServicos(true);
    CarregarArquivo();
    tpXML = txmlNFSe;
    const bool ok = LerXmlNfse(Document().Root());
    Document().Clear();
    return ok;
  }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    TFiscalXmlNode cab = raiz.FindAnyNs("NfeCabecario");
    if (!cab) cab = raiz.FindAnyNs("NfeCabecalho");
    if (!cab) return false;
    TNFSe& n = *NFSe;
    n.Numero = Texto(cab, "numeroNota");
    n.DataEmissao = LerData(Texto(cab, "dataEmissao"));
    n.Competencia = n.DataEmissao;
    n.CodigoVerificacao = Texto(cab, "codigoAutenticacao");
    if (Texto(cab, "notacancelada") == "1") n.SituacaoNfse = snCancelado;

    if (TFiscalXmlNode p = raiz.FindAnyNs("DadosPrestador")) {
      auto& pr = n.Prestador;
      pr.RazaoSocial = pr.NomeFantasia = Texto(p, "razaoSocial");
      LerPessoa(p, pr, {.CpfCnpj = "documento", .InscricaoMunicipal = "im", .Telefone = "tel",
                        .Endereco = {.Endereco = "endereco", .Numero = "numero", .Complemento = "complemento",
                                     .Bairro = "bairro", .xMunicipio = "municipio", .UF = "uf", .CEP = "cep"}});
    }
    if (TFiscalXmlNode x = raiz.FindAnyNs("DadosTomador")) {
      auto& t = n.Tomador;
      t.RazaoSocial = t.NomeFantasia = Texto(x, "razaoSocial");
      LerPessoa(x, t, {.CpfCnpj = "documento", .InscricaoEstadual = "ie", .Email = "email",
                       .Endereco = {.Endereco = "logradouro", .Numero = "numero", .Complemento = "complemento",
                                    .Bairro = "bairro", .xMunicipio = "cidade", .UF = "uf", .CEP = "cep"}});
    }
    // The page carries no place of service: the invoice keeps its own (the provider's address is
    // not the place where the service was done).
    auto& v = n.Servico.Valores;
    if (TFiscalXmlNode s = raiz.FindAnyNs("DetalhesServico")) {
      n.Servico.ItemListaServico = Texto(s, "codigo");
      n.Servico.Discriminacao = RestaurarQuebras(Texto(s, "descricao"));
      LerItensDiscriminacao(n.Servico.Discriminacao);
      v.ValorServicos = Decimal(s, "valorServico");
      v.Aliquota = LerAliquota(Texto(s, "aliquota"));
      LerDecimais(s, {{"inss", &v.ValorInss}, {"ir", &v.ValorIr}, {"csll", &v.ValorCsll}, {"cofins", &v.ValorCofins},
                      {"pispasep", &v.ValorPis}});
      v.IssRetido = Texto(s, "issretido") == "0" ? stNormal : stRetencao;
      n.OutrasInformacoes = RestaurarQuebras(Texto(s, "obs"));
      v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    }
    if (TFiscalXmlNode x = raiz.FindAnyNs("Totais")) {
      LerDecimais(x, {{"descontoCondicional", &v.DescontoCondicionado},
                      {"descontoIncondicional", &v.DescontoIncondicionado}, {"valorDeducao", &v.ValorDeducoes},
                      {"BaseCalculo", &v.BaseCalculo}, {"valorIss", &v.ValorIss},
                      {"valorLiquidoNota", &v.ValorLiquidoNfse}});
      const double material = Decimal(x, "deducaoMaterial");
      if (material > 0) {
        auto& d = n.Servico.Deducao.New();
        d.TipoDeducao = tdMateriais;
        d.ValorDeduzir = material;
      }
    }
    LerCampoLink();
    return true;
  }

 private:
  static double Decimal(const TFiscalXmlNode& no, const char* nome) { return ObterFilho(no, nome, tcDe2).AsFloat(); }
  static TDateTime LerData(const std::string& s) {
    if (s.size() < 10) return 0;
    try {
      return StringToDateTimeFmt(s.substr(0, 10), "DD/MM/YYYY");
    } catch (const std::exception&) {
      return 0;
    }
  }

  // The members of our JSON back into the invoice (what the document carries).
  bool LerJsonRps(const std::string& texto) {
    TFiscalJSONObject o;
    if (texto.front() == '[') {
      const TFiscalJSONArray a = TFiscalJSONArray::Parse(texto);
      if (a.Count() == 0) return false;
      o = a.ItemAsJSONObject(0);
    } else {
      o = TFiscalJSONObject::Parse(texto);
    }
    TNFSe& n = *NFSe;
    n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = o.AsString("im");
    n.Numero = o.AsString("NumeroNota");
    n.DataEmissao = o.AsISODate("DataEmissao");
    auto& t = n.Tomador;
    t.RazaoSocial = o.AsString("NomeTomador");
    const std::string tipo = o.AsString("tipoDocTomador");
    t.IdentificacaoTomador.Tipo = tipo == "F" ? tpPF : tipo == "E" ? tpPJforaPais : tpPJdoMunicipio;
    t.IdentificacaoTomador.CpfCnpj = o.AsString("documentoTomador");
    t.IdentificacaoTomador.InscricaoEstadual = o.AsString("InscricaoEstadualTomador");
    t.Endereco.Endereco = o.AsString("logradouroTomador");
    t.Endereco.Numero = o.AsString("numeroTomador");
    t.Endereco.Complemento = o.AsString("complementoTomador");
    t.Endereco.Bairro = o.AsString("bairroTomador");
    t.Endereco.xMunicipio = o.AsString("cidadeTomador");
    t.Endereco.UF = o.AsString("ufTomador");
    t.Endereco.xPais = o.AsString("PAISTomador");
    t.Endereco.CEP = o.AsString("CEPTomador");
    t.Contato.Email = o.AsString("emailTomador");
    auto& obra = n.ConstrucaoCivil.Endereco;
    obra.Endereco = o.AsString("logradouroServico");
    obra.Numero = o.AsString("numeroServico");
    obra.Complemento = o.AsString("complementoServico");
    obra.Bairro = o.AsString("bairroServico");
    obra.xMunicipio = o.AsString("cidadeServico");
    obra.UF = o.AsString("ufServico");
    obra.CEP = o.AsString("CEPServico");
    obra.CodigoPais = static_cast<std::int32_t>(o.AsInteger("PAISServico"));
    auto& v = n.Servico.Valores;
    v.IssRetido = o.AsString("issRetido") == "0" ? stNormal : stRetencao;
    n.OutrasInformacoes = o.AsString("observacao");
    v.ValorInss = o.AsFloat("INSS");
    v.ValorIr = o.AsFloat("IRPJ");
    v.ValorCsll = o.AsFloat("CSLL");
    v.ValorCofins = o.AsFloat("COFINS");
    v.ValorPis = o.AsFloat("PISPASEP");
    n.Servico.Discriminacao = o.AsString("descricao");
    const std::string atividade = o.AsString("atividade");
    n.Servico.ItemListaServico = atividade.empty() ? std::string() : NormatizarItemServico(atividade);
    v.ValorServicos = o.AsFloat("valor");
    v.Aliquota = o.AsFloat("aliquota");
    const double material = o.AsFloat("deducaoMaterial");
    n.DeducaoMateriais = material > 0 ? snSim : snNao;
    if (material > 0) {
      auto& d = n.Servico.Deducao.New();
      d.TipoDeducao = tdMateriais;
      d.ValorDeduzir = material;
    }
    v.DescontoCondicionado = o.AsFloat("descontoCondicional");
    v.DescontoIncondicionado = o.AsFloat("descontoIncondicional");
    v.ValorDeducoes = o.AsFloat("valorDeducao");
    v.BaseCalculo = o.AsFloat("baseCalculo");
    v.ValorIss = o.AsFloat("valorIss");
    v.ValorLiquidoNfse = o.AsFloat("valorTotalNota");
    const std::string enquadramento = o.AsString("tipoEnquadramento");
    n.OptanteSimplesNacional = enquadramento == "N" ? snSim : snNao;
    n.OptanteMEISimei = enquadramento == "E" ? snSim : snNao;
    return true;
  }
};

// ------------------------------------------------------------------------------ profile

TPerfilProprio PerfilPrescon() {
  TPerfilProprio p;
  // The cancellation's reply is a text alone: it names no note.
  p.CancelamentoSemNota = true;
  p.SemSubstituicao = true;
  p.ElementoRps = "";  // each RPS goes into the batch as written
  p.ModoEnvio = meLoteSincrono;
  p.CancPreencherMotivo = true;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin, &TFiscalNFSeAutenticacao::RequerChaveAutorizacao};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, true}, {&S::ConsultarRps, true}, {&S::ConsultarFaixaNfse, true},
                {&S::CancelarNfse, true}, {&S::GerarToken, true}};
  p.Validar = false;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_Prescon>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_Prescon>;
  // The RPS is saved as the JSON it is; the invoice the platform returns is XML and is saved as such.
  // The issuer sends each invoice numbered with the number "getNextInvoice" gives.
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    provedor.ConfigGeral().FormatoArqRecibo = tfaJson;
    provedor.ConfigGeral().NumeroAntesDaEmissao = true;
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  L.Corpo = TFormaCorpo::DadosPuros;  // the message is the remote-procedure element
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.BaseAcao = TBaseAcao::Nenhuma;   // empty SOAP action
  // The Body's content; line breaks and the blanks beside tags, the line-break entities removed;
  // the entities decoded once (an escaped page inside "retorno" becomes elements, "&amp;" stays
  // readable); the declaration removed. The reply goes whole to the reader: a Body may hold more
  // than one result element.
  L.Limpeza = {"BWLGX", {}};
  L.ElementoTokenResposta = "retorno";  // getToken's "retorno" is the token
  auto rpc = [](TMetodo metodo) {
    TOperacaoWs o(metodo, "", "", {});
    o.DeclaracoesEnvelope = {"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""};
    return o;
  };
  L.Operacoes = {rpc(tmRecepcionar), rpc(tmConsultarNFSePorFaixa), rpc(tmCancelarNFSe), rpc(tmGerarToken),
                 // The invoice page by its verification code, a plain GET.
                 OperacaoRota(tmConsultarNFSePorRps, "GET", "", "", "codigo={codigo}&nome=xml")};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Prescon, TFiscalNFSeProviderProprio, PerfilPrescon)

namespace nfse {
namespace {

using TFiscalXmlNode = fiscal::TFiscalXmlNode;

// "Campo <member> não encontrado no arquivo JSON" for S001 to S037 (S024 and S036 have none).
std::string DescricaoMembro(int n) {
  if (n == 24 || n == 36) return {};
  std::string membro = kMembros[n - 1];
  if (membro == "observacao") membro = "observação";
  if (membro == "descricao") membro = "descrição";
  return "Campo " + membro + " não encontrado no arquivo JSON";
}

// The Portuguese description of a reply code.
std::string ObterDescricaoErro(const std::string& texto) {
  std::string codigo = pk::trimBlanks(texto.substr(0, texto.find('-')));
  std::string n;
  const std::string inicio = codigo.substr(0, 2);
  if ((inicio == "DT" || inicio == "NF") && codigo.size() > 2 &&
      fiscal::OnlyNumber(codigo.substr(2)) == codigo.substr(2)) {
    n = codigo.substr(2);
    codigo = inicio;
  }
  if (codigo == "L001")
    return "Usuário ou senha inválidos. Verificar com o responsável do uso do sistema se os dados de usuário e "
           "senha estão corretos";
  if (codigo == "L002")
    return "Erro interno. Entrar em contato com o suporte da Prescon Informaática.(canal de suporte indicado no "
           "portal da Prescon)";
  if (codigo == "S000") return "Erro na estrutura do JSON";
  if (codigo.size() == 4 && codigo[0] == 'S' && fiscal::OnlyNumber(codigo.substr(1)) == codigo.substr(1) &&
      std::atoi(codigo.c_str() + 1) >= 1 && std::atoi(codigo.c_str() + 1) <= 37)
    return DescricaoMembro(std::atoi(codigo.c_str() + 1));
  if (codigo == "DT")
    return "Erro na sequência das Data onde " + n + " é o número da NF." +
           " Verificar com o responsável pela geração do arquivo JSON se data de emissão está de forma sequencial.";
  if (codigo == "NF")
    return "Erro na sequência das Notas Fiscais onde " + n + " é o número da NF." +
           " Verificar com o responsável pela geração do  arquivo JSON se a numeração das notas fiscais estão de "
           "forma sequencial.";
  if (codigo == "S9999")
    return "Erro no formato do arquivo enviado. Verificar se o JSON enviado está de acordo, com os campos definidos "
           "na documentação.";
  if (codigo == "S045")
    return "Consta numeração no arquivo enviado que já foi gravada no banco de dados. Verificar o arquivo enviado, se "
           "as numerações contidas no JSON enviado encontram-se gravadas no sistema";
  if (codigo == "ATV")
    return "Consta no arquivo enviado notas onde o código de atividade mencionada não pertence a empresa. Verificar "
           "as atividades que podem ser utilizadas no envio, no menu->Relatórios->Minhas Atividades, do sistema Web.";
  if (pk::upperAscii(codigo) == "ERRO")
    return "Ocorreu um erro no provedor, sem retorno do motivo. Entre em contato com o provedor.";
  return {};
}

// The value after a label of a reply text: the rest trimmed, up to its first blank (or its end).
std::string ValorApos(const std::string& texto, const std::string& rotulo) {
  const size_t p = texto.find(rotulo);
  if (p == std::string::npos) return {};
  const std::string resto = pk::trimBlanks(texto.substr(p + rotulo.size()));
  return resto.substr(0, resto.find(' '));
}

class TProvedorPrescon : public TFiscalNFSeProviderPrescon {
 public:
  using TFiscalNFSeProviderPrescon::TFiscalNFSeProviderPrescon;

  // The page of the query by RPS is named by the verification code the caller gives.
  TValoresRota ValoresRota(TMetodo metodo) const override {
    if (metodo != tmConsultarNFSePorRps) return {};
    return {{"codigo", ConsultaNFSeporRpsResponse().CodigoVerificacao}};
  }

 protected:
  // The RPS is JSON: no declaration to add and no root tag to rename.
  std::string ConverterParaUTF8(const std::string& texto) override {
    const std::string t = pk::trimBlanks(texto);
    return !t.empty() && (t.front() == '[' || t.front() == '{') ? texto : TFiscalNFSeProviderPrescon::ConverterParaUTF8(texto);
  }

  // Every emission is the one "setInvoice" call at the address of Recepcionar, whatever the mode.
  std::unique_ptr<TFiscalNFSeWebservice> InstanciarWebservice(TMetodo metodo) override {
    if (metodo == tmRecepcionarSincrono || metodo == tmGerar || metodo == tmTeste) metodo = tmRecepcionar;
    return TFiscalNFSeProviderPrescon::InstanciarWebservice(metodo);
  }

  // ---- requests: one remote-procedure element, each part a typed text (escaped) ----

  static std::string Rpc(const std::string& operacao, const std::vector<std::pair<std::string, std::string>>& partes) {
    std::string s = "<" + operacao + " soapenv:encodingStyle=\"" + kCodificacaoSoap11 + "\">";
    for (const auto& [nome, valor] : partes)
      s += "<" + nome + " xsi:type=\"xsd:string\">" + fiscal::XmlEscape(valor) + "</" + nome + ">";
    return s + "</" + operacao + ">";
  }
  const TEmitenteConfNFSe& Emitente() const { return Configuracoes().Geral().Emitente; }
  bool Token(TNFSeWebserviceResponse& R) {
    if (!Emitente().WSChaveAutoriz.empty()) return true;
    AdicionarErro(R, Cod125, Desc125);
    return false;
  }

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    R.ModoEnvio = meLoteAssincrono;
    // The platform takes only invoices already numbered with the number it gave.
    for (const auto& nota : FiscalNFSe().NotasFiscais())
      if (!mensagens::NumeroPositivo(pk::trimBlanks(nota.NFSe().Numero)))
        return AdicionarErro(R, Cod999,
                             "Número da NFSe não informado. Utilize o ConsultarNFSePorFaixa para receber o próximo "
                             "número do provedor.");
    if (!Token(R)) return;
    R.ArquivoEnvio = Rpc("setInvoice", {{"strJsonInvoice", params.Xml}, {"strToken", Emitente().WSChaveAutoriz}});
  }

  void MontarConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R) override {
    if (!Token(R)) return;
    R.Metodo = tmConsultarNFSePorFaixa;
    R.ArquivoEnvio = Rpc("getNextInvoice", {{"strToken", Emitente().WSChaveAutoriz}});
  }

  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    if (!Token(R)) return;
    if (R.CodigoVerificacao.empty()) return AdicionarErro(R, Cod117, Desc117);
    R.ArquivoEnvio.clear();
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (c.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    if (!Token(R)) return;
    if (Emitente().InscMun.empty()) return AdicionarErro(R, Cod129, Desc129);
    fiscal::TFiscalJSONObject o;
    o.AddPair("im", Emitente().InscMun).AddPair("numeroNota", c.NumeroNFSe).AddPair("motivoCancelamento", c.MotCancelamento);
    fiscal::TFiscalJSONArray a;
    a.AddElement(o);
    R.ArquivoEnvio =
        Rpc("setCancelNfeOnly", {{"strJsonCancelInvoice", a.ToJSON()}, {"strToken", Emitente().WSChaveAutoriz}});
  }

  void MontarToken(TNFSeGerarTokenResponse& R) override {
    R.Token.clear();
    R.DataExpiracao = 0;
    if (Emitente().InscMun.empty()) return AdicionarErro(R, Cod129, Desc129);
    if (Emitente().WSSenha.empty()) return AdicionarErro(R, Cod120, Desc120);
    R.ArquivoEnvio = Rpc("getToken", {{"strInscricaoMunicipal", Emitente().InscMun}, {"strSenha", Emitente().WSSenha}});
  }

  // ---- replies ----

  // Every result element `lista` of the reply: its "retorno" text is an error unless it is a success
  // text, a JSON answer, the token (getToken) or a number (getNextInvoice). Nothing is an alert.
  static void LerMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R, const std::string& lista) {
    for (const auto& item : raiz.FindAllAnyNs(lista)) {
      const std::string texto = TNFSeRClass::Texto(item, "retorno");
      if (texto.empty() || texto.rfind("Sucesso", 0) == 0 || texto == "Notas canceladas com sucesso" ||
          texto.rfind("[{", 0) == 0 || texto.rfind("{\"", 0) == 0)
        continue;
      if (lista == "getTokenResponse" && texto.size() == 32 && texto.find(' ') == std::string::npos) continue;
      if (lista == "getNextInvoiceResponse" && mensagens::NumeroPositivo(texto)) continue;
      AdicionarEvento(R, true, texto, ObterDescricaoErro(texto));
    }
  }

  // The common frame: the reply inside one element (a Body may hold several result elements), the
  // messages, Sucesso without errors; without the result element or with its "retorno" empty or
  // missing, `codigo` is an error and no success. `passos` gets the result's "retorno" text when all went well
  // (or, `comErro`, beside the errors: the NFS-e an emission's reply names is read whatever else it says,
  // and the confirmation rule decides).
  template <class Passos>
  void Ler(TNFSeWebserviceResponse& R, const std::string& lista, const char* codigo, const char* descricao,
           Passos passos, bool comErro = false) {
    if (R.ArquivoRetorno.empty()) return AdicionarErro(R, Cod201, Desc201);
    try {
      fiscal::TFiscalXmlDocument doc;
      doc.LoadFromXml("<grupo>" + R.ArquivoRetorno + "</grupo>");
      const TFiscalXmlNode raiz = doc.Root();
      LerMensagens(raiz, R, lista);
      R.Sucesso = R.Erros.Count() == 0;
      const TFiscalXmlNode resultado = raiz.FindAnyNs(lista);
      // A result without its text confirms nothing either.
      if (!resultado || TNFSeRClass::Texto(resultado, "retorno").empty()) {
        AdicionarErro(R, codigo, descricao);
        R.Sucesso = false;
        return;
      }
      if (R.Sucesso || comErro) passos(TNFSeRClass::Texto(resultado, "retorno"));
    } catch (const std::exception& e) {
      AdicionarErro(R, Cod999, std::string(Desc999Retorno) + e.what());
      R.Sucesso = false;
    }
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    Ler(R, "setInvoiceResponse", Cod202, Desc202, [&](const std::string& texto) {
      const std::string numero = ValorApos(texto, "Nota:");
      if (mensagens::NumeroPositivo(numero)) R.NumeroNota = numero;
      R.CodigoVerificacao = ValorApos(texto, "cod.Autenticação:");
      mensagens::CodigoVerificacaoProprio(R, R.CodigoVerificacao);
      if (!R.NumeroNota.empty() && !R.CodigoVerificacao.empty())
        R.Link = FiscalNFSe().LinkNFSe(R.NumeroNota, R.CodigoVerificacao, "", "");
    }, true);
  }

  void LerRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R) override {
    Ler(R, "getNextInvoiceResponse", Cod213, Desc213, [&](const std::string& texto) {
      R.NumeroNota = texto;
      R.Sucesso = !texto.empty();
    });
  }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    Ler(R, "setCancelNfeOnlyResponse", Cod209, Desc209,
        [&](const std::string& texto) { R.RetCancelamento->MsgCanc = texto; });
  }

  void LerRetornoToken(TNFSeGerarTokenResponse& R) override {
    Ler(R, "getTokenResponse", Cod213, Desc213, [&](const std::string& texto) {
      R.Token = texto;
      R.Sucesso = !texto.empty();
    });
  }

  // The invoice page: attached to the invoice of the list that carries its number (the platform
  // knows our invoices by the numbers it gave, not by RPS), else added to the list; saved.
  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      if (!raiz) return AdicionarErro(R, Cod999, std::string(Desc999) + "Webservice não retornou informações");
      TFiscalXmlNode cab = raiz.FindAnyNs("NfeCabecario");
      if (!cab) cab = raiz.FindAnyNs("NfeCabecalho");
      if (!cab) return AdicionarErro(R, Cod203, Desc203);
      const std::string numero = TNFSeRClass::Texto(cab, "numeroNota");
      auto& notas = FiscalNFSe().NotasFiscais();
      TNotaFiscal* nota = numero.empty() ? nullptr : notas.FindByNFSe(numero);
      nota = AnexarXmlNfse(nota, raiz.OuterXml());
      if (nota) GravarXmlNfse(*nota);
    });
    R.Sucesso = R.Erros.Count() == 0;
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Prescon, nfse::TProvedorPrescon)
