#include "nfse/kit/testkit.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <sstream>

#include "fiscal/datetime.h"
#include "fiscal/ssl.h"
#include "fiscal/text.h"
#include "nfse/ini_params.h"
#include "pk/ascii.h"
#include "pk/codepage.h"

namespace adaptadortest {

void TNotaFixture::Preencher(TNFSe& n) const {
  nfse::testkit::PreencherNotaFixture(n, NumeroRps);
  n.IdentificacaoRps.Serie = SerieRps;
  n.IdentificacaoRps.Tipo = TipoRps;
  n.Numero = NumeroNFSe;
  n.OptanteSimplesNacional = OptanteSimplesNacional;
  auto& s = n.Servico;
  s.ItemListaServico = ItemListaServico;
  s.Discriminacao = Discriminacao;
  s.ResponsavelRetencao = IssRetido == stRetencao ? rtTomador : rtNenhum;
  auto& v = s.Valores;
  v.ValorServicos = ValorServicos;
  v.IssRetido = IssRetido;
  v.Aliquota = Aliquota;
  v.ValorIss = ValorIss;
  v.BaseCalculo = ValorServicos;
  v.ValorLiquidoNfse = ValorServicos - (IssRetido == stRetencao ? ValorIss : 0);
  v.ValorIssRetido = IssRetido == stRetencao ? ValorIss : 0;
  v.ValorTotalNotaFiscal = ValorServicos;
  n.Prestador.RazaoSocial = "Oficina Exemplo Ltda";
  auto& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = CpfCnpjTomador;
  t.RazaoSocial = RazaoTomador;
  t.Endereco.CodigoMunicipio = MunicipioTomador;
  t.Endereco.UF = MunicipioTomador == "9999999" ? "EX" : "SP";
  t.Endereco.CodigoPais = CodigoPaisTomador;
}

// ------------------------------------------------------------------------------ recorded requests

namespace {

// The text between the end of the start tag of the first element named `local` (any prefix) and its
// end tag, as sent; `inicio` receives the start tag itself.
std::string ConteudoBruto(const std::string& xml, const std::string& local, std::string* inicio = nullptr) {
  size_t p = 0;
  while ((p = xml.find('<', p)) != std::string::npos) {
    size_t fimNome = xml.find_first_of(" />", p + 1);
    if (fimNome == std::string::npos) return {};
    std::string nome = xml.substr(p + 1, fimNome - p - 1);
    const size_t dois = nome.find(':');
    const std::string nomeLocal = dois == std::string::npos ? nome : nome.substr(dois + 1);
    if (nomeLocal != local || nome.empty() || nome[0] == '/') {
      ++p;
      continue;
    }
    const size_t gt = xml.find('>', fimNome);
    if (gt == std::string::npos) return {};
    if (inicio) *inicio = xml.substr(p, gt + 1 - p);
    if (xml[gt - 1] == '/') return {};
    const size_t fim = xml.rfind("</" + nome + ">");
    if (fim == std::string::npos || fim < gt) return {};
    return xml.substr(gt + 1, fim - gt - 1);
  }
  return {};
}

// The parts of a multipart body with boundary `b`: "--b" CR LF, headers, a blank line, the content,
// CR LF, ... and "--b--" at the end.
bool Partes(const std::string& corpo, const std::string& b, std::vector<TParteGravada>& partes) {
  const std::string delimitador = "--" + b;
  size_t p = corpo.find(delimitador);
  if (p != 0) return false;
  while (true) {
    p += delimitador.size();
    if (corpo.compare(p, 2, "--") == 0) return corpo.substr(p + 2) == "\r\n" || p + 2 == corpo.size();
    if (corpo.compare(p, 2, "\r\n") != 0) return false;
    p += 2;
    const size_t vazia = corpo.find("\r\n\r\n", p);
    const size_t proximo = corpo.find("\r\n" + delimitador, p);
    if (vazia == std::string::npos || proximo == std::string::npos || vazia > proximo) return false;
    partes.push_back({corpo.substr(p, vazia - p), corpo.substr(vazia + 4, proximo - vazia - 4)});
    p = proximo + 2;
  }
}

}  // namespace

TPedidoGravado Desmontar(const fiscal::testkit::RecordedRequest& r) {
  TPedidoGravado p;
  p.Metodo = r.method;
  p.Path = r.path;
  p.Corpo = r.body;
  p.Consulta = r.query;
  p.ContentType = r.Header("Content-Type");
  if (p.ContentType.rfind("multipart/form-data", 0) == 0) {
    const size_t b = p.ContentType.find("boundary=");
    if (b != std::string::npos) {
      p.Fronteira = p.ContentType.substr(b + 9);
      if (p.Fronteira.size() >= 2 && p.Fronteira.front() == '"' && p.Fronteira.back() == '"')
        p.Fronteira = p.Fronteira.substr(1, p.Fronteira.size() - 2);
      p.FormaValida = Partes(pk::codepage::cp1252ToUtf8(r.body), p.Fronteira, p.Partes);
    }
  }
  for (const auto& [nome, valor] : r.headers)
    if (pk::equalsNoCase(nome, "SOAPAction")) {
      p.TemSoapAction = true;
      p.SoapAction = valor;
      if (valor.size() >= 2 && valor.front() == '"' && valor.back() == '"') {
        p.AcaoEntreAspas = true;
        p.SoapAction = valor.substr(1, valor.size() - 2);
      }
    }
  if (!p.TemSoapAction) {
    const size_t a = p.ContentType.find("action=");
    if (a != std::string::npos) {
      p.SoapAction = p.ContentType.substr(a + 7);
      if (!p.SoapAction.empty() && p.SoapAction.front() == '"') p.SoapAction = p.SoapAction.substr(1, p.SoapAction.find('"', 1) - 1);
    }
  }
  std::string inicio;
  ConteudoBruto(r.body, "Envelope", &inicio);
  if (!inicio.empty()) {
    p.Envelope = true;
    // Declarations after the envelope's own one.
    const size_t propria = inicio.find("xmlns:soapenv=\"");
    size_t depois = propria == std::string::npos ? std::string::npos : inicio.find('"', propria + 15);
    if (depois != std::string::npos) p.DeclaracoesEnvelope = pk::trimBlanks(inicio.substr(depois + 1, inicio.size() - depois - 2));
    p.CabecalhoSoap = ConteudoBruto(r.body, "Header");
    p.CorpoSoap = ConteudoBruto(r.body, "Body");
  }
  return p;
}

std::string MensagemEmbutida(const std::string& corpo, const std::string& tag) {
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(corpo);
  auto no = d.Root().LocalName() == tag ? d.Root() : d.Root().FindDescendantAnyNs(tag);
  if (!no) return {};
  auto filhos = no.Childs();
  if (!filhos.empty()) return filhos.front().OuterXml();
  return no.Content();
}

std::unique_ptr<fiscal::TFiscalXmlDocument> Documento(TNotaFiscal& nota) {
  nota.GerarXML();
  auto d = std::make_unique<fiscal::TFiscalXmlDocument>();
  d->LoadFromXml(nota.XmlRps);
  return d;
}

std::string Texto(const fiscal::TFiscalXmlDocument& d, const char* nome) {
  const auto no = d.Root().FindAnyNs(nome);
  return no ? no.Content() : "(absent)";
}

bool AdaptadorFixture::ArquivoSalvoContem(const std::string& texto) const {
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir))
    if (f.is_regular_file() && fiscal::testkit::ReadFile(f.path().string()).find(texto) != std::string::npos) return true;
  return false;
}

std::vector<std::string> Codigos(const TNFSeEventoCollection& eventos) {
  std::vector<std::string> r;
  for (const auto& e : eventos) r.push_back(e.Codigo);
  return r;
}

::testing::AssertionResult AdaptadorFixture::LerRps(const std::string& xml, TNFSe& lida) {
  TtpXML tipo;
  std::string tratado;
  if (!Provedor().LerXML(xml, lida, tipo, tratado)) return ::testing::AssertionFailure() << "LerXML failed";
  if (tipo != txmlRPS) return ::testing::AssertionFailure() << "read as type " << static_cast<int>(tipo) << ", not an RPS";
  return ::testing::AssertionSuccess();
}

// ------------------------------------------------------------------------------ canned replies

fiscal::testkit::CannedReply Resposta(std::string corpo, int status, std::string contentType) {
  fiscal::testkit::CannedReply r;
  r.status = status;
  r.body = std::move(corpo);
  r.contentType = std::move(contentType);
  return r;
}

std::string Soap11(const std::string& corpo) {
  return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" + corpo +
         "</soap:Body></soap:Envelope>";
}

fiscal::testkit::CannedReply FalhaSoap11(const std::string& codigo, const std::string& texto) {
  return Resposta(Soap11("<soap:Fault><faultcode>" + fiscal::XmlEscape(codigo) + "</faultcode><faultstring>" +
                         fiscal::XmlEscape(texto) + "</faultstring></soap:Fault>"),
                  500);
}

fiscal::testkit::CannedReply FalhaSoap12(const std::string& codigo, const std::string& texto) {
  return Resposta("<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body><env:Fault>"
                  "<env:Code><env:Value>" + fiscal::XmlEscape(codigo) + "</env:Value></env:Code><env:Reason>"
                  "<env:Text xml:lang=\"pt\">" + fiscal::XmlEscape(texto) + "</env:Text></env:Reason>"
                  "</env:Fault></env:Body></env:Envelope>",
                  500, "application/soap+xml; charset=utf-8");
}

fiscal::testkit::CannedReply PaginaHtml(int status) {
  return Resposta("<html><head><title>502 Bad Gateway</title></head><body><h1>Bad Gateway</h1>"
                  "<p>O servidor está indisponível.</p></body></html>",
                  status, "text/html; charset=utf-8");
}

fiscal::testkit::CannedReply CorpoVazio() { return Resposta(""); }

std::string Embrulhar(const std::string& modelo, const std::string& documento) {
  std::string r = modelo;
  fiscal::ReplaceAll(r, "{DOC:esc}", fiscal::EscapeXmlMessage(documento));
  fiscal::ReplaceAll(r, "{DOC:cdata}", fiscal::WrapInCdata(documento));
  fiscal::ReplaceAll(r, "{DOC}", documento);
  return r;
}

std::string CompNfseV2(const std::string& numero, const std::string& rps, const std::string& ns) {
  const std::string decl = ns.empty() ? "" : " xmlns=\"" + ns + "\"";
  return "<CompNfse" + decl + "><Nfse versao=\"2.02\"><InfNfse Id=\"N" + numero + "\"><Numero>" + numero +
         "</Numero><CodigoVerificacao>CV" + numero + "</CodigoVerificacao><DataEmissao>2024-05-13T12:31:00"
         "</DataEmissao><ValoresNfse><BaseCalculo>1250.50</BaseCalculo><Aliquota>5.00</Aliquota><ValorIss>62.53"
         "</ValorIss><ValorLiquidoNfse>1250.50</ValorLiquidoNfse></ValoresNfse><PrestadorServico>"
         "<RazaoSocial>Oficina Exemplo &amp; Cia</RazaoSocial></PrestadorServico><DeclaracaoPrestacaoServico>"
         "<InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>" + rps + "</Numero><Serie>A1</Serie>"
         "<Tipo>1</Tipo></IdentificacaoRps><DataEmissao>2024-05-13</DataEmissao><Status>1</Status></Rps>"
         "<Competencia>2024-05-13</Competencia><Servico><Valores><ValorServicos>1250.50</ValorServicos></Valores>"
         "<IssRetido>2</IssRetido><ItemListaServico>14.01</ItemListaServico><Discriminacao>Conserto</Discriminacao>"
         "<CodigoMunicipio>3550308</CodigoMunicipio><ExigibilidadeISS>1</ExigibilidadeISS></Servico><Prestador>"
         "<CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj></Prestador><OptanteSimplesNacional>2"
         "</OptanteSimplesNacional><IncentivoFiscal>2</IncentivoFiscal></InfDeclaracaoPrestacaoServico>"
         "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
}

std::string ListaMensagens(const std::vector<std::pair<std::string, std::string>>& mensagens, const std::string& lista) {
  std::string r = "<" + lista + ">";
  for (const auto& [codigo, texto] : mensagens)
    r += "<MensagemRetorno><Codigo>" + fiscal::XmlEscape(codigo) + "</Codigo><Mensagem>" + fiscal::XmlEscape(texto) +
         "</Mensagem><Correcao>Corrija " + fiscal::XmlEscape(codigo) + "</Correcao></MensagemRetorno>";
  return r + "</" + lista + ">";
}

// ------------------------------------------------------------------------------ fixture

void AdaptadorFixture::SetUpTestSuite() {
  // The writers move dates to the issuer's state time; the machine works in the same zone here.
  setenv("TZ", "America/Sao_Paulo", 1);
  tzset();
}

void AdaptadorFixture::SetUp() {
  dir = fiscal::testkit::MakeTempDir("nfse-adaptador");
  auto& cfg = nfse.Configuracoes();
  cfg.Arquivos().PathSalvar = dir + "/docs";
  cfg.Arquivos().PathSchemas = dir + "/schemas";
  cfg.Geral().Salvar = false;
  cfg.WebServices().Salvar = false;
  cfg.Geral().ConsultaLoteAposEnvio = false;
  cfg.Geral().ConsultaAposCancelar = false;
  cfg.Geral().RetirarAcentos = false;
  cfg.Geral().Emitente.CNPJ = kCnpj;
  cfg.Geral().Emitente.InscMun = kInscMun;
  cfg.Geral().CNPJPrefeitura = kCnpjPrefeitura;
  cfg.Geral().Emitente.WSUser = kUsuario;
  cfg.Geral().Emitente.WSSenha = kSenha;
  cfg.Geral().Emitente.WSChaveAcesso = kChaveAcesso;
  cfg.Geral().Emitente.WSChaveAutoriz = kChaveAutoriz;
}

void AdaptadorFixture::TearDown() { std::filesystem::remove_all(dir); }

const fiscal::testkit::TestPki& AdaptadorFixture::Pki() const {
  return fiscal::testkit::TestPki::Get(std::string(PK_DIST_DIR) + "/../test-pki");
}

void AdaptadorFixture::Certificado() {
  nfse.SSL().SetDadosPFX(Pki().clientPfx);
  nfse.SSL().SetSenha(Pki().password);
}

void AdaptadorFixture::SchemasDoProjeto(const std::string& pasta, const std::string& plataforma,
                                        const std::string& versao) {
  namespace fs = std::filesystem;
  const fs::path destino = fs::path(dir) / "schemas" / plataforma / versao;
  fs::create_directories(destino);
  for (const auto& a : fs::directory_iterator(fs::path(PK_SOURCE_DIR) / "Schemas/NFSe" / pasta))
    fs::copy_file(a.path(), destino / a.path().filename(), fs::copy_options::overwrite_existing);
}

void AdaptadorFixture::Municipio(const std::string& plataforma, const std::string& versao, const std::string& params,
                                 const std::string& extras, bool producao, bool soRecepcionar) {
  static const char* kOperacoes[] = {"Recepcionar", "ConsultarSituacao", "ConsultarLote", "ConsultarNFSeRps",
                                     "ConsultarNFSe", "ConsultarNFSePorFaixa", "ConsultarNFSeServicoPrestado",
                                     "ConsultarNFSeServicoTomado", "CancelarNFSe", "GerarNFSe",
                                     "RecepcionarSincrono", "SubstituirNFSe"};
  std::string secao = "[" + std::to_string(kMunicipio) + "]\r\nNome=Sao Paulo\r\nUF=SP\r\nProvedor=" + plataforma +
                      "\r\nVersao=" + versao + "\r\nParams=" + params + "\r\n";
  for (const char* op : kOperacoes)
    for (const char* amb : {"Pro", "Hom"})
      if (!soRecepcionar || std::string(op) == "Recepcionar")
        secao += std::string(amb) + op + "=" + server.BaseUrl() + "/" + op + "\r\n";
  secao += extras;
  fiscal::testkit::WriteFile(dir + "/params.ini", secao);
  auto& cfg = nfse.Configuracoes();
  cfg.Arquivos().IniServicos = dir + "/params.ini";
  cfg.WebServices().Params.clear();  // read again: a test may serve the municipality another way
  cfg.WebServices().Ambiente = producao ? fiscal::taProducao : fiscal::taHomologacao;
  nfse.LerCidades();
  cfg.Geral().SetCodigoMunicipio(kMunicipio);
}

TNotaFiscal& AdaptadorFixture::NovaNota(const TNotaFixture& f) {
  auto& n = nfse.NotasFiscais().New();
  f.Preencher(n.NFSe());
  return n;
}

std::vector<TPedidoGravado> AdaptadorFixture::Pedidos() const {
  std::vector<TPedidoGravado> r;
  for (const auto& p : server.Requests()) r.push_back(Desmontar(p));
  return r;
}

std::vector<fiscal::testkit::RecordedRequest> AdaptadorFixture::Pedidos(const std::string& fimDoCaminho) const {
  std::vector<fiscal::testkit::RecordedRequest> r;
  for (const auto& p : server.Requests())
    if (p.path.ends_with(fimDoCaminho)) r.push_back(p);
  return r;
}

std::string AdaptadorFixture::ConferirAssinaturas(const std::string& xml, const std::string& idAttr) {
  static int n = 0;
  const std::string arquivo = dir + "/assinado" + std::to_string(++n) + ".xml";
  fiscal::testkit::WriteFile(arquivo, xml);
  std::string saida;
  if (fiscal::testkit::XmlSecVerify(arquivo, Pki().caFile, &saida, idAttr)) return {};
  return saida.empty() ? "assinatura recusada" : saida;
}

std::string AdaptadorFixture::ErroDeSchema(const std::string& xml, const std::string& schema) {
  fiscal::TDFeSSL ssl;
  std::string msg;
  if (ssl.Validar(xml, std::string(PK_SOURCE_DIR) + "/Schemas/NFSe/" + schema, msg)) return {};
  return msg.empty() ? "inválido" : msg;
}

std::string TextoNaBancada(const std::string& base, const std::string& sem) {
  static const std::regex endereco(R"(^(;?(Pro|Hom)(\w+)=)https?://[^/?#\r\n]*)");
  std::istringstream in{std::string(nfse::RecursoNFSe("FiscalNFSeServicos"))};
  std::string linha, saida;
  bool pular = false;
  while (std::getline(in, linha)) {
    if (!sem.empty() && !linha.empty() && linha[0] == '[') pular = linha.rfind("[" + sem + "]", 0) == 0;
    if (pular) continue;
    std::smatch m;
    if (std::regex_search(linha, m, endereco)) {
      const std::string chave = m[3];
      if (chave != "NameSpace" && chave != "XMLNameSpace" && chave != "SoapAction" && chave != "LinkURL")
        linha = m[1].str() + base + linha.substr(m[0].length());
    }
    saida += linha + "\n";
  }
  return saida;
}

}  // namespace adaptadortest
