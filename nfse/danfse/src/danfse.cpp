// The DANFSe printer: ten data sets filled from one invoice, the template's before-print rules, and
// the outputs (preview, printer, PDF files or a device).
#include "nfse/danfse.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

#include "fiscal/datetime.h"
#include "fiscal/qrcode.h"
#include "fiscal/text.h"
#include "nfse/configuracoes.h"
#include "nfse/provedor.h"
#include "pk/process.h"
#include "pk/readfile.h"
#include "pk/format.h"
#include "pk/report/report.h"

namespace nfse {

using pk::report::FieldKind;
using pk::report::MemoryTable;

std::string MsgCaminhoInvalido(const std::string& caminho) {
  return "Caminho do arquivo de impressão do DANFSe \"" + caminho + "\" inválido.";
}

namespace {

// Client-data-set types: S(n) text of n characters, C currency, B binary, I integer.
struct Campo {
  const char* nome;
  char tipo;
  int tamanho;
};

struct Tabela {
  const char* nome;
  std::vector<Campo> campos;
};

// The parties' names, addresses and e-mails as long as a note's own fields run in the layouts issued
// (the national layout's names 300 characters, its streets 255; e-mails up to 100), and their
// documents as the database keeps them (20): each prints whole, where 60 characters cut a client's
// name or street that the database and the note hold whole (15, a registration number).
constexpr int kNome = 300, kNomeFantasia = 150, kLogradouro = 255, kComplemento = 156, kBairro = 70, kEmail = 100,
              kDocumento = 20;
// The service's and the items' descriptions as long as the longest a platform's layout carries (4,000
// characters; the standard layouts 2,000).
constexpr int kDescricao = 4000;

// The ten data sets the templates read, with their field sizes.
const std::vector<Tabela>& Tabelas() {
  static const std::vector<Tabela> t = {
      {"Identificacao",
       {{"id", 'S', 10}, {"Numero", 'S', 16}, {"Serie", 'S', 5}, {"Tipo", 'S', 1}, {"Competencia", 'S', 20},
        {"NumeroNFSe", 'S', 16}, {"NFSeSubstituida", 'S', 16}, {"DataEmissao", 'S', 19},
        {"CodigoVerificacao", 'S', 50}, {"LinkNFSe", 'S', 500}}},
      {"Prestador",
       {{"Cnpj", 'S', kDocumento}, {"InscricaoMunicipal", 'S', kDocumento}, {"InscricaoEstadual", 'S', kDocumento}, {"RazaoSocial", 'S', kNome},
        {"NomeFantasia", 'S', kNomeFantasia}, {"Endereco", 'S', kLogradouro}, {"Numero", 'S', 60}, {"Complemento", 'S', kComplemento},
        {"Bairro", 'S', kBairro}, {"CodigoMunicipio", 'S', 7}, {"UF", 'S', 2}, {"CEP", 'S', 9}, {"xMunicipio", 'S', 60},
        {"CodigoPais", 'S', 4}, {"Telefone", 'S', 15}, {"Email", 'S', kEmail}}},
      {"Servicos",
       {{"ItemListaServico", 'S', 6}, {"CodigoCnae", 'S', 15}, {"CodigoNbs", 'S', 9},
        {"CodigoTributacaoMunicipio", 'S', 20}, {"Discriminacao", 'S', kDescricao}, {"CodigoPais", 'S', 4},
        {"NumeroProcesso", 'S', 10}, {"xItemListaServico", 'S', 300}, {"ResponsavelRetencao", 'S', 1},
        {"Descricao", 'S', 80}, {"ValorServicos", 'C', 0}, {"ValorDeducoes", 'C', 0}, {"ValorPis", 'C', 0},
        {"ValorCofins", 'C', 0}, {"ValorInss", 'C', 0}, {"ValorIr", 'C', 0}, {"ValorCsll", 'C', 0},
        {"IssRetido", 'S', 1}, {"ValorIss", 'C', 0}, {"OutrasRetencoes", 'C', 0}, {"BaseCalculo", 'C', 0},
        {"Aliquota", 'C', 0}, {"ValorLiquidoNfse", 'C', 0}, {"ValorIssRetido", 'C', 0},
        {"DescontoCondicionado", 'C', 0}, {"DescontoIncondicionado", 'C', 0}, {"TotalServicos", 'C', 0},
        {"TotalNota", 'C', 0}, {"Tributacao", 'S', 1}, {"OutrosDescontos", 'C', 0},
        {"DescricaoTotalRetDemo", 'S', 19}, {"DescriçãoTributosFederais", 'S', 35},
        {"ValorCargaTributaria", 'C', 0}, {"PercentualCargaTributaria", 'C', 0}, {"FonteCargaTributaria", 'S', 10},
        // Names the report offers with no value behind them.
        {"CodigoMunicipio", 'S', 0}, {"ExigibilidadeISS", 'S', 0}, {"MunicipioIncidencia", 'S', 0}}},
      {"Parametros",
       {{"ExigibilidadeISS", 'S', 60}, {"CodigoMunicipio", 'S', 60}, {"MunicipioIncidencia", 'S', 60},
        {"MunicipioPrestacao", 'S', 60}, {"OutrasInformacoes", 'S', 1000}, {"InformacoesComplementares", 'S', 1000},
        {"CodigoObra", 'S', 60}, {"Art", 'S', 60}, {"Imagem", 'S', 256}, {"LogoExpandido", 'S', 1},
        {"LogoCarregado", 'B', 0}, {"imgPrefeitura", 'S', 256}, {"LogoPrefExpandido", 'S', 1},
        {"LogoPrefCarregado", 'B', 0}, {"Nome_Prefeitura", 'S', 256}, {"Mensagem0", 'S', 60}, {"Sistema", 'S', 150},
        {"Usuario", 'S', 50}, {"Site", 'S', 50}, {"NaturezaOperacao", 'S', 50}, {"RegimeEspecialTributacao", 'S', 80},
        {"OptanteSimplesNacional", 'S', 30}, {"IncentivadorCultural", 'S', 10}, {"TipoRecolhimento", 'S', 15},
        {"id_sis_legado", 'I', 0}, {"ValorCredito", 'C', 0}}},
      {"Tomador",
       {{"CpfCnpj", 'S', kDocumento}, {"InscricaoMunicipal", 'S', kDocumento}, {"InscricaoEstadual", 'S', kDocumento}, {"RazaoSocial", 'S', kNome},
        {"NomeFantasia", 'S', kNomeFantasia}, {"Endereco", 'S', kLogradouro}, {"Numero", 'S', 60}, {"Complemento", 'S', kComplemento},
        {"Bairro", 'S', kBairro}, {"CodigoMunicipio", 'S', 7}, {"UF", 'S', 2}, {"CEP", 'S', 9}, {"xMunicipio", 'S', 60},
        {"CodigoPais", 'S', 4}, {"Telefone", 'S', 15}, {"Email", 'S', kEmail}}},
      {"Intermediario", {{"RazaoSocial", 'S', kNome}}},
      {"Transportadora",
       {{"Cnpj", 'S', 18}, {"InscicaoEstadual", 'S', 15}, {"RazaoSocial", 'S', 60}, {"Placa", 'S', 7},
        {"Endereco", 'S', 60}, {"CodigoMunicipio", 'I', 0}, {"NomeMunicipio", 'S', 60}, {"Sigla", 'S', 2},
        {"BacenPais", 'I', 0}, {"NomePais", 'S', 60}, {"TipoFrete", 'I', 0}}},
      {"ItensServico",
       {{"DiscriminacaoServico", 'S', kDescricao}, {"Quantidade", 'S', 10}, {"ValorUnitario", 'S', 30},
        {"ValorTotal", 'S', 30}, {"Tributavel", 'S', 1}, {"Unidade", 'S', 3}, {"Aliquota", 'S', 30},
        {"AliquotaISSST", 'S', 30}, {"ValorISSST", 'S', 30}, {"DescontoIncondicionado", 'S', 30}}},
      {"CondicaoPagamento", {{"Condicao", 'S', 30}, {"Parcela", 'S', 10}}},
      {"CondicaoPagamentoParcelas",
       {{"Condicao", 'S', 30}, {"Parcela", 'S', 10}, {"DataVencimento", 'S', 19}, {"Valor", 'C', 0}}},
  };
  return t;
}

enum {
  tbIdentificacao,
  tbPrestador,
  tbServicos,
  tbParametros,
  tbTomador,
  tbIntermediario,
  tbTransportadora,
  tbItensServico,
  tbCondicaoPagamento,
  tbCondicaoPagamentoParcelas,
};

// One record being filled: fields looked up by name without regard to case; texts cut to their size.
class Registro {
 public:
  explicit Registro(const Tabela& t) : tabela_(t), valores_(int(t.campos.size())) {}
  void Texto(const char* nome, const std::string& valor) {
    int i = Indice(nome);
    QString v = QString::fromStdString(valor);
    // A line break is one character of the note (the reader made each of its marks a CR LF): the
    // size counts what the note holds, and a text at its size prints whole.
    v.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    int n = tabela_.campos[i].tamanho;
    if (n > 0 && v.size() > n) v.truncate(n);
    valores_[i] = v;
  }
  void Valor(const char* nome, double valor) { valores_[Indice(nome)] = valor; }
  void Inteiro(const char* nome, int valor) { valores_[Indice(nome)] = valor; }
  void Binario(const char* nome, const QByteArray& valor) { valores_[Indice(nome)] = valor; }
  QVariantList& Valores() { return valores_; }

 private:
  int Indice(const char* nome) const {
    for (size_t i = 0; i < tabela_.campos.size(); ++i)
      if (QString::fromUtf8(tabela_.campos[i].nome).compare(QString::fromUtf8(nome), Qt::CaseInsensitive) == 0)
        return int(i);
    throw EFiscalNFSeDANFSeFR(std::string("Campo desconhecido no DANFSe: ") + nome);
  }
  const Tabela& tabela_;
  QVariantList valores_;
};

std::string Aparar(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::string Minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string TextoInteiro(int v) { return v ? std::to_string(v) : std::string(); }

std::string Data(fiscal::TDateTime d) { return d > 0 ? fiscal::FormatDateTime("dd/mm/yyyy", d) : std::string(); }

// The case-insensitive replacement of every occurrence of `de` (ASCII letters) by `para`.
std::string TrocarSemCaixa(const std::string& texto, const std::string& de, const std::string& para) {
  if (de.empty()) return texto;
  const std::string baixo = Minusculas(texto), alvo = Minusculas(de);
  std::string r;
  size_t i = 0;
  for (size_t p; (p = baixo.find(alvo, i)) != std::string::npos; i = p + de.size()) r += texto.substr(i, p - i) + para;
  return r + texto.substr(i);
}

QByteArray LerLogo(const std::string& logo) {
  // A picture's bytes are no file's name: a name holds no NUL and is no longer than the system takes.
  if (logo.find('\0') != std::string::npos || logo.size() >= PATH_MAX) return QByteArray::fromStdString(logo);
  // A file of the logo only when it is a regular file (a pipe would hold the print-out for ever)
  // within its bound; one that is there and is not read is said, not printed as no logo.
  const pk::FileBytes f = pk::readRegularFile(logo, kMaxLogoBytes);
  if (f.read()) return QByteArray(f.bytes.data(), qsizetype(f.bytes.size()));
  if (f.status != pk::FileBytes::Status::Missing)
    throw EFiscalNFSeDANFSeFR("O arquivo do logotipo \"" + logo + "\" não pôde ser lido (" + f.reason + ").");
  return QByteArray::fromStdString(logo);  // the picture itself
}

// The QR code as a picture: black modules on white with a quiet zone of one module. Each module is a
// square of a few pixels, so viewers that smooth enlarged pictures still draw sharp edges.
QImage ImagemQr(const std::string& texto) {
  fiscal::TQrCode qr = fiscal::EncodeQrCode(texto);
  constexpr int kPixels = 8;
  const int lado = (qr.Width + 2) * kPixels;
  QImage img(lado, lado, QImage::Format_Mono);
  img.setColor(0, qRgb(255, 255, 255));
  img.setColor(1, qRgb(0, 0, 0));
  img.fill(0);
  for (int y = 0; y < qr.Width; ++y)
    for (int x = 0; x < qr.Width; ++x)
      if (qr.Dark(x, y))
        for (int dy = 0; dy < kPixels; ++dy)
          for (int dx = 0; dx < kPixels; ++dx) img.setPixel((x + 1) * kPixels + dx, (y + 1) * kPixels + dy, 1);
  return img;
}

const char* const kMemosCanhoto[] = {"Memo23", "Memo75", "Memo77", "Memo68", "Memo73"};

}  // namespace

struct TFiscalNFSeDANFSeFR::Impl {
  pk::report::Report report;
  std::vector<std::unique_ptr<MemoryTable>> tabelas;
  QString modeloCarregado;  // the FastFile the report holds, with the file's time
  QDateTime modeloData;
  bool temQr = false;
  // What the before-print rules need of the invoice being laid out.
  bool semNumero = false;
  bool temItens = false;
  std::string textoQr;
  QImage imagemQr;

  // Empty record sets, registered with the report under their names.
  void NovasTabelas() {
    tabelas.clear();
    for (const Tabela& t : Tabelas()) {
      auto m = std::make_unique<MemoryTable>();
      for (const Campo& c : t.campos) {
        FieldKind k = c.tipo == 'C' ? FieldKind::Float : c.tipo == 'I' ? FieldKind::Integer
                      : c.tipo == 'B' ? FieldKind::Blob : FieldKind::Text;
        m->addField({QString::fromUtf8(c.nome), {}, k, c.tamanho, c.tipo == 'C' ? QStringLiteral(",0.00") : QString()});
      }
      report.addDataSource(QString::fromUtf8(t.nome), m.get());
      tabelas.push_back(std::move(m));
    }
  }
  void Gravar(int tabela, Registro& r) { tabelas[tabela]->appendRow(std::move(r.Valores())); }
};

TFiscalNFSeDANFSeFR::TFiscalNFSeDANFSeFR() : d(std::make_unique<Impl>()) {
  Producao = snSim;
  d->report.setBeforePrint([this](pk::report::ObjectPrint& o) {
    auto eh = [&](const char* nome) { return o.name.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0; };
    if (Provedor != proEL)
      for (const char* m : kMemosCanhoto)
        if (eh(m)) o.visible = ImprimeCanhoto;
    if (eh("Memo13")) o.visible = !(d->temItens && d->report.hasPage(QStringLiteral("Page2")));
    if (eh("Memo12") && d->semNumero) o.text = QStringLiteral("Data do RPS");
    if (eh("imgQrCode")) {
      o.visible = !d->textoQr.empty();
      if (o.visible) {
        if (d->imagemQr.isNull()) d->imagemQr = ImagemQr(d->textoQr);
        o.image = d->imagemQr;
      }
    }
  });
}

TFiscalNFSeDANFSeFR::~TFiscalNFSeDANFSeFR() = default;

void TFiscalNFSeDANFSeFR::SetFiscalNFSe(TFiscalNFSe* componente) {
  if (componente == FiscalNFSe) return;
  if (FiscalNFSe && FiscalNFSe->DANFSE() == this) FiscalNFSe->SetDANFSE(nullptr);
  FiscalNFSe = nullptr;
  if (componente) componente->SetDANFSE(this);
}

void TFiscalNFSeDANFSeFR::VisualizarDANFSe(TNFSe*) { throw EFiscalNFSeDANFSeFR("VisualizarDANFSe"); }

// ------------------------------------------------------------------------------------ the template

// Loads the template (again only when it changed), then the settings of the report.
static void CarregarModelo(TFiscalNFSeDANFSeFR& self, TFiscalNFSeDANFSeFR::Impl& d, const std::string& fastFile) {
  const std::string ff = Aparar(fastFile);
  if (ff.empty()) throw EFiscalNFSeDANFSeFR(kMsgCaminhoNaoAssinalado);
  std::string fim = ff.size() >= 4 ? ff.substr(ff.size() - 4) : ff;
  for (char& c : fim) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const QString chave = QString::fromStdString(ff);
  if (fim == ".FR3") {
    QFileInfo fi(chave);
    if (!fi.isFile()) throw EFiscalNFSeDANFSeFR(MsgCaminhoInvalido(ff));
    if (chave != d.modeloCarregado || fi.lastModified() != d.modeloData || !d.report.loaded()) {
      d.modeloCarregado.clear();
      d.report.loadFromFile(chave);
      d.modeloCarregado = chave;
      d.modeloData = fi.lastModified();
    }
  } else if (chave != d.modeloCarregado || !d.report.loaded()) {
    d.modeloCarregado.clear();
    d.report.loadFromString(chave);
    d.modeloCarregado = chave;
    d.modeloData = {};
  }
  d.temQr = d.report.hasObject(QStringLiteral("imgQrCode"));
  // Margins the program changed from their defaults replace the template's.
  auto margem = [](double v, double padrao) { return v > 0 && std::abs(v - padrao) > 1e-9 ? v : -1.0; };
  d.report.setPageMargins({margem(self.MargemEsquerda, 6), margem(self.MargemSuperior, 8),
                           margem(self.MargemDireita, 5.1), margem(self.MargemInferior, 8)});
}

// ------------------------------------------------------------------------------------ filling

namespace {

class Preenchimento {
 public:
  Preenchimento(TFiscalNFSeDANFSeFR& danfse, TFiscalNFSeDANFSeFR::Impl& d, const TNFSe& nota)
      : s(danfse), d(d), n(nota), prov(danfse.FiscalNFSe ? danfse.FiscalNFSe->Provider().get() : nullptr) {}

  void Executar() {
    d.NovasTabelas();
    Identificacao();
    Prestador();
    Tomador();
    Intermediario();
    Servicos();
    Itens();
    Parametros();
    Transportadora();
    Pagamento();
    d.temItens = n.Servico.ItemServico.Count() > 0;
    Qr();
  }

 private:
  TFiscalNFSeDANFSeFR& s;
  TFiscalNFSeDANFSeFR::Impl& d;
  const TNFSe& n;
  IFiscalNFSeProvider* prov;

  Registro Novo(int tabela) { return Registro(Tabelas()[tabela]); }
  std::string Numero(const std::string& v) const {
    return s.FormatarNumeroDocumentoNFSe ? danfse::FormatarNumeroDocumento(v) : v;
  }

  void Identificacao() {
    Registro r = Novo(tbIdentificacao);
    r.Texto("id", n.IdentificacaoRps.Numero + n.IdentificacaoRps.Serie);
    r.Texto("Numero", Numero(n.IdentificacaoRps.Numero));
    r.Texto("Serie", n.IdentificacaoRps.Serie);
    if (n.Competencia > 0)
      r.Texto("Competencia", fiscal::FormatDateTime(s.Provedor == proISSNet ? "dd/mm/yyyy" : "mm/yyyy", n.Competencia));
    r.Texto("NFSeSubstituida", Numero(n.NfseSubstituida));
    r.Texto("NumeroNFSe", Numero(n.Numero));
    d.semNumero = Aparar(n.Numero).empty();
    if (d.semNumero) {
      r.Texto("DataEmissao", Data(n.DataEmissaoRps));
    } else if (n.DataEmissao > 0) {
      const bool comHora = fiscal::DecodeDateTime(n.DataEmissao).hour != 0;
      r.Texto("DataEmissao", fiscal::FormatDateTime(comHora ? "dd/mm/yyyy hh:nn:ss" : "dd/mm/yyyy", n.DataEmissao));
    }
    r.Texto("CodigoVerificacao", n.CodigoVerificacao);
    r.Texto("LinkNFSe", n.Link);
    d.Gravar(tbIdentificacao, r);
  }

  void Endereco(Registro& r, const TEndereco& e, const TContato& c) {
    r.Texto("Endereco", e.Endereco);
    r.Texto("Numero", e.Numero);
    r.Texto("Complemento", e.Complemento);
    r.Texto("Bairro", e.Bairro);
    r.Texto("CodigoMunicipio", e.CodigoMunicipio);
    r.Texto("UF", e.UF);
    r.Texto("CEP", danfse::FormatarCEP(e.CEP));
    r.Texto("xMunicipio", e.xMunicipio);
    r.Texto("CodigoPais", TextoInteiro(e.CodigoPais));
    r.Texto("Telefone", danfse::FormatarFone(c.Telefone));
    r.Texto("Email", c.Email);
  }

  void Prestador() {
    Registro r = Novo(tbPrestador);
    const auto& p = n.Prestador;
    r.Texto("RazaoSocial", p.RazaoSocial);
    r.Texto("NomeFantasia", p.NomeFantasia);
    r.Texto("Cnpj", danfse::FormatarCpfCnpj(p.IdentificacaoPrestador.CpfCnpj));
    r.Texto("InscricaoMunicipal", p.IdentificacaoPrestador.InscricaoMunicipal);
    r.Texto("InscricaoEstadual", danfse::FormatarIE(p.IdentificacaoPrestador.InscricaoEstadual, p.Endereco.UF));
    Endereco(r, p.Endereco, p.Contato);
    // The issuer as configured, when the configuration carries its address.
    if (s.FiscalNFSe) {
      const auto& em = s.FiscalNFSe->Configuracoes().Geral().Emitente;
      const auto& de = em.DadosEmitente;
      if (!de.Endereco.empty()) {
        r.Texto("RazaoSocial", em.RazSocial);
        r.Texto("NomeFantasia", de.NomeFantasia);
        r.Texto("Cnpj", danfse::FormatarCpfCnpj(em.CNPJ));
        r.Texto("InscricaoMunicipal", em.InscMun);
        r.Texto("InscricaoEstadual", danfse::FormatarIE(de.InscricaoEstadual, de.UF));
        r.Texto("Endereco", de.Endereco);
        r.Texto("Numero", de.Numero);
        r.Texto("Complemento", de.Complemento);
        r.Texto("Bairro", de.Bairro);
        r.Texto("CodigoMunicipio", de.CodigoMunicipio);
        r.Texto("UF", de.UF);
        r.Texto("CEP", danfse::FormatarCEP(de.CEP));
        r.Texto("xMunicipio", de.Municipio);
        r.Texto("Telefone", danfse::FormatarFone(de.Telefone));
        r.Texto("Email", de.Email);
      }
    }
    d.Gravar(tbPrestador, r);
  }

  void Tomador() {
    Registro r = Novo(tbTomador);
    const auto& t = n.Tomador;
    r.Texto("RazaoSocial", t.RazaoSocial);
    r.Texto("CpfCnpj", danfse::FormatarCpfCnpj(t.IdentificacaoTomador.CpfCnpj));
    r.Texto("InscricaoMunicipal", t.IdentificacaoTomador.InscricaoMunicipal);
    r.Texto("InscricaoEstadual", t.IdentificacaoTomador.InscricaoEstadual);
    Endereco(r, t.Endereco, t.Contato);
    d.Gravar(tbTomador, r);
  }

  void Intermediario() {
    Registro r = Novo(tbIntermediario);
    r.Texto("RazaoSocial", n.Intermediario.RazaoSocial);
    d.Gravar(tbIntermediario, r);
  }

  void Servicos() {
    Registro r = Novo(tbServicos);
    const auto& sv = n.Servico;
    const auto& v = sv.Valores;
    std::string item, xItem;
    if (sv.ItemServico.Count() > 0) {
      item = sv.ItemServico[0].ItemListaServico;
      xItem = sv.ItemServico[0].xItemListaServico;
    }
    if (xItem.empty()) {
      item = sv.ItemListaServico;
      xItem = sv.xItemListaServico;
    }
    r.Texto("ItemListaServico", item);
    r.Texto("xItemListaServico", xItem);
    r.Texto("CodigoCnae", sv.CodigoCnae);
    r.Texto("CodigoNbs", sv.CodigoNBS);
    r.Texto("CodigoTributacaoMunicipio", sv.CodigoTributacaoMunicipio);
    std::string disc = sv.Discriminacao;
    if (prov) disc = TrocarSemCaixa(disc, prov->ConfigGeral().QuebradeLinha, "\n");
    r.Texto("Discriminacao", disc);
    r.Texto("CodigoPais", TextoInteiro(sv.CodigoPais));
    r.Texto("NumeroProcesso", sv.NumeroProcesso);
    r.Texto("Descricao", sv.Descricao);
    if (prov) {
      r.Texto("ResponsavelRetencao", prov->ResponsavelRetencaoToStr(sv.ResponsavelRetencao));
      r.Texto("Tributacao", prov->TributacaoToStr(sv.Tributacao));
      r.Texto("IssRetido", prov->SituacaoTributariaDescricao(v.IssRetido));
    }
    r.Valor("ValorServicos", v.ValorServicos);
    r.Valor("ValorDeducoes", v.ValorDeducoes);
    r.Valor("ValorPis", v.ValorPis);
    r.Valor("ValorCofins", v.ValorCofins);
    r.Valor("ValorInss", v.ValorInss);
    r.Valor("ValorIr", v.ValorIr);
    r.Valor("ValorCsll", v.ValorCsll);
    r.Valor("ValorIss", v.ValorIss);
    r.Valor("OutrasRetencoes", v.OutrasRetencoes);
    r.Valor("BaseCalculo", v.BaseCalculo);
    r.Valor("Aliquota", v.Aliquota);
    r.Valor("ValorLiquidoNfse", v.ValorLiquidoNfse);
    r.Valor("ValorIssRetido", v.ValorIssRetido);
    r.Valor("DescontoCondicionado", v.DescontoCondicionado);
    r.Valor("DescontoIncondicionado", v.DescontoIncondicionado);
    r.Valor("OutrosDescontos", v.OutrosDescontos);
    const bool retido = v.IssRetido == stRetencao;
    r.Texto("DescricaoTotalRetDemo", retido ? "TOTAL RETENÇÕES" : "TOTAL DEMONSTRATIVO");
    r.Texto("DescriçãoTributosFederais", retido ? "RETENÇÕES DOS TRIBUTOS FEDERAIS" : "DEMONSTRATIVO DOS TRIBUTOS FEDERAIS");
    r.Valor("ValorCargaTributaria", sv.ValorCargaTributaria);
    r.Valor("PercentualCargaTributaria", std::round(sv.PercentualCargaTributaria * 10000.0) / 10000.0);
    r.Texto("FonteCargaTributaria", sv.FonteCargaTributaria);
    // The authority's computed values, when it returned them (the national standard keeps them in
    // the NFS-e's own group). A zero net value shows its tax base; the invoice itself keeps what it holds.
    const auto& vn = n.ValoresNfse.ValorIss > 0 ? n.ValoresNfse : n.infNFSe.valores;
    if (vn.ValorIss > 0) {
      r.Valor("ValorIss", vn.ValorIss);
      r.Valor("BaseCalculo", vn.BaseCalculo);
      if (vn.Aliquota != 0) r.Valor("Aliquota", vn.Aliquota);
      r.Valor("ValorLiquidoNfse", vn.ValorLiquidoNfse == 0 ? vn.BaseCalculo : vn.ValorLiquidoNfse);
    }
    d.Gravar(tbServicos, r);
  }

  void Itens() {
    const auto& fs = pk::format::defaultFormatSettings();
    for (const auto& it : n.Servico.ItemServico) {
      Registro r = Novo(tbItensServico);
      r.Texto("DiscriminacaoServico", it.Descricao);
      r.Texto("Quantidade", pk::format::floatToText(it.Quantidade, fs).toStdString());
      r.Texto("ValorUnitario", pk::format::formatFloat(QStringLiteral(",0.00"), it.ValorUnitario, fs).toStdString());
      r.Texto("ValorTotal", pk::format::formatFloat(QStringLiteral(",0.00"), it.ValorTotal, fs).toStdString());
      r.Texto("Aliquota", pk::format::formatFloat(QStringLiteral("0.00"), it.Aliquota, fs).toStdString());
      r.Texto("AliquotaISSST", pk::format::formatFloat(QStringLiteral("0.00"), it.AliqISSST, fs).toStdString());
      r.Texto("ValorISSST", pk::format::formatFloat(QStringLiteral("0.00"), it.ValorISSST, fs).toStdString());
      r.Texto("DescontoIncondicionado",
              pk::format::formatFloat(QStringLiteral("0.00"), it.DescontoIncondicionado, fs).toStdString());
      if (prov) r.Texto("Tributavel", prov->SimNaoDescricao(it.Tributavel));
      r.Texto("Unidade", it.Unidade);
      d.Gravar(tbItensServico, r);
    }
  }

  bool Homologacao() const {
    if (s.FiscalNFSe) return s.FiscalNFSe->Configuracoes().WebServices().AmbienteCodigo() == 2;
    return s.Producao == snNao;
  }

  void Parametros() {
    Registro r = Novo(tbParametros);
    const auto& sv = n.Servico;
    r.Inteiro("id_sis_legado", n.id_sis_legado);
    r.Texto("OutrasInformacoes", n.OutrasInformacoes);
    if (prov) r.Texto("NaturezaOperacao", prov->NaturezaOperacaoDescricao(n.NaturezaOperacao));
    if (s.Provedor == proEL) {
      std::string regime = prov ? prov->RegimeEspecialTributacaoDescricao(n.RegimeEspecialTributacao) : std::string();
      r.Texto("RegimeEspecialTributacao", regime.empty() ? "Tributação Normal" : regime);
      r.Texto("OptanteSimplesNacional", n.OptanteSimplesNacional == snSim ? "Optante" : "Não Optante");
      if (prov) {
        r.Texto("IncentivadorCultural", prov->SimNaoDescricao(n.IncentivadorCultural));
        r.Texto("ExigibilidadeISS", prov->ExigibilidadeISSDescricao(sv.ExigibilidadeISS));
      }
      r.Texto("CodigoMunicipio", n.Prestador.Endereco.xMunicipio);
      r.Texto("MunicipioIncidencia", sv.MunicipioIncidencia
                                         ? std::to_string(sv.MunicipioIncidencia) + " / " + sv.xMunicipioIncidencia
                                         : std::string());
      r.Texto("TipoRecolhimento", sv.Valores.IssRetido == stRetencao ? "Retido na Fonte" : "Não Retido");
    } else {
      if (prov) {
        r.Texto("RegimeEspecialTributacao", prov->RegimeEspecialTributacaoDescricao(n.RegimeEspecialTributacao));
        r.Texto("OptanteSimplesNacional", prov->SimNaoDescricao(n.OptanteSimplesNacional));
        r.Texto("IncentivadorCultural", prov->SimNaoDescricao(n.IncentivadorCultural));
        r.Texto("ExigibilidadeISS", prov->ExigibilidadeISSDescricao(sv.ExigibilidadeISS));
      }
      if (s.Provedor == proAdm)
        r.Texto("OptanteSimplesNacional", n.OptanteSimplesNacional == snSim ? "Simples Nacinal / MEI" : "Não Optante");
      r.Texto("TipoRecolhimento", n.TipoRecolhimento);
      r.Texto("CodigoMunicipio", TextoInteiro(sv.MunicipioIncidencia));
      r.Texto("MunicipioIncidencia", sv.xMunicipioIncidencia.empty() ? "SEM INCIDENCIA DE ISS" : sv.xMunicipioIncidencia);
    }
    r.Texto("MunicipioPrestacao", sv.MunicipioPrestacaoServico);
    r.Texto("CodigoObra", n.ConstrucaoCivil.CodigoObra);
    r.Texto("Art", n.ConstrucaoCivil.Art);
    r.Texto("InformacoesComplementares", n.InformacoesComplementares);
    r.Valor("ValorCredito", n.ValorCredito);
    r.Texto("LogoPrefExpandido", s.ExpandeLogoMarca ? "0" : "1");
    r.Texto("Nome_Prefeitura", s.Prefeitura);
    if (!s.Logo.empty()) {
      r.Texto("imgPrefeitura", s.Logo);
      r.Binario("LogoPrefCarregado", LerLogo(s.Logo));
    }
    r.Texto("LogoExpandido", s.ExpandeLogoMarca ? "0" : "1");
    if (!s.Prestador.Logo.empty()) {
      r.Texto("Imagem", s.Prestador.Logo);
      r.Binario("LogoCarregado", LerLogo(s.Prestador.Logo));
    }
    r.Texto("Sistema", s.Sistema.empty() ? "Pelruk - OS" : s.Sistema);
    r.Texto("Usuario", s.Usuario);
    r.Texto("Site", s.Site);
    std::string msg;
    if (n.SituacaoNfse == snCancelado || s.Cancelada) msg = s.Provedor == proEL ? "CANCELADA" : "NFSe CANCELADA";
    if (Homologacao()) msg = Aparar(msg + "\r\nAMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
    r.Texto("Mensagem0", msg);
    d.Gravar(tbParametros, r);
  }

  void Transportadora() {
    Registro r = Novo(tbTransportadora);
    const auto& t = n.Transportadora;
    r.Texto("Cnpj", t.xCpfCnpjTrans);
    r.Texto("RazaoSocial", t.xNomeTrans);
    r.Texto("InscicaoEstadual", t.xInscEstTrans);
    r.Texto("Placa", t.xPlacaTrans);
    r.Texto("Endereco", t.xEndTrans);
    r.Inteiro("CodigoMunicipio", t.cMunTrans);
    r.Texto("NomeMunicipio", t.xMunTrans);
    r.Texto("Sigla", t.xUFTrans);
    r.Texto("NomePais", t.xPaisTrans);
    r.Inteiro("BacenPais", t.cPaisTrans);
    r.Inteiro("TipoFrete", int(t.vTipoFreteTrans));
    d.Gravar(tbTransportadora, r);
  }

  void Pagamento() {
    const auto& cp = n.CondicaoPagamento;
    Registro r = Novo(tbCondicaoPagamento);
    if (prov) r.Texto("Condicao", prov->CondicaoPagToStr(cp.Condicao));
    r.Texto("Parcela", std::to_string(cp.QtdParcela));
    d.Gravar(tbCondicaoPagamento, r);
    for (const auto& p : cp.Parcelas) {
      Registro q = Novo(tbCondicaoPagamentoParcelas);
      if (prov) q.Texto("Condicao", prov->CondicaoPagToStr(p.Condicao));
      q.Texto("Parcela", p.Parcela);
      q.Texto("DataVencimento", Data(p.DataVencimento));
      q.Valor("Valor", p.Valor);
      d.Gravar(tbCondicaoPagamentoParcelas, q);
    }
  }

  // The QR code shows the invoice's link, or else the first address in its other information.
  void Qr() {
    d.textoQr.clear();
    d.imagemQr = QImage();
    if (!d.temQr) return;
    std::string link = Aparar(n.Link);
    if (link.size() > 500) link.resize(500);
    if (link.empty()) {
      const std::string outras = Minusculas(n.OutrasInformacoes);
      size_t p = outras.find("http://");
      if (p == std::string::npos) p = outras.find("https://");
      if (p != std::string::npos) link = Aparar(outras.substr(p));
    }
    d.textoQr = link;
  }
};

}  // namespace

// Fills the data sets from each invoice and lays the report out; false when nothing was prepared.
static bool Preparar(TFiscalNFSeDANFSeFR& self, TFiscalNFSeDANFSeFR::Impl& d, TNFSe* nfse) {
  CarregarModelo(self, d, self.FastFile);
  if (nfse) {
    Preenchimento(self, d, *nfse).Executar();
    d.report.prepare(false);
    return true;
  }
  if (!self.FiscalNFSe) throw EFiscalNFSeDANFSeFR(kMsgFiscalNFSeNaoAssinalada);
  bool primeira = true;
  for (auto& nota : self.FiscalNFSe->NotasFiscais()) {
    Preenchimento(self, d, nota.NFSe()).Executar();
    d.report.prepare(!primeira);
    primeira = false;
  }
  return !primeira;
}

pk::report::Report* TFiscalNFSeDANFSeFR::PreparedReport() {
  if (Aparar(FastFile).empty()) return nullptr;
  try {
    return Preparar(*this, *d, nullptr) ? &d->report : nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::string TFiscalNFSeDANFSeFR::PathPDFCompleto() {
  std::string base = PathPDF.empty() ? fiscal::TFiscalDFe::ApplicationPath() : PathPDF;
  if (UsaSeparadorPathPDF && FiscalNFSe && FiscalNFSe->NotasFiscais().Count() > 0) {
    const TNFSe& n = FiscalNFSe->NotasFiscais()[0].NFSe();
    const auto& arq = FiscalNFSe->Configuracoes().Arquivos();
    const auto& id = n.Prestador.IdentificacaoPrestador;
    return arq.GetPath(base, "NFSe", "", arq.EmissaoPathNFSe ? n.DataEmissao : 0,
                       fiscal::OnlyNumber(id.InscricaoEstadual), fiscal::OnlyNumber(id.CpfCnpj));
  }
  return base;
}

static pk::report::PdfInfo InfoPdf(const TFiscalNFSeDANFSeFR& self) {
  pk::report::PdfInfo info;
  const QString sistema = QString::fromStdString(self.Sistema.empty() ? std::string("Pelruk - OS") : self.Sistema);
  info.author = sistema;
  info.creator = sistema;
  info.subject = QStringLiteral("Nota Fiscal de Serviço Eletrônica");
  return info;
}

void TFiscalNFSeDANFSeFR::ImprimirDANFSePDF(TNFSe* nfse) {
  // One preparation per invoice, so each file holds that invoice only.
  std::vector<TNFSe*> notas;
  if (nfse) {
    notas.push_back(nfse);
  } else {
    if (!FiscalNFSe) throw EFiscalNFSeDANFSeFR(kMsgFiscalNFSeNaoAssinalada);
    for (auto& nota : FiscalNFSe->NotasFiscais()) notas.push_back(&nota.NFSe());
  }
  for (TNFSe* nota : notas) {
    if (!Preparar(*this, *d, nota)) continue;
    std::string nome = Aparar(NomeDocumento);
    if (nome.empty()) {
      if (!FiscalNFSe) throw EFiscalNFSeDANFSeFR(kMsgFiscalNFSeNaoAssinalada);
      nome = fiscal::SafeFileName(FiscalNFSe->GetNumID(nota)) + "-nfse.pdf";
    }
    std::string pasta = PathPDFCompleto();
    if (!pasta.empty() && pasta.back() != '/') pasta += '/';
    std::error_code ec;
    std::filesystem::create_directories(pasta, ec);
    const std::string arquivo = pasta + nome;
    d->report.exportPdf(QString::fromStdString(arquivo), InfoPdf(*this));
    ArquivoPDF = arquivo;
  }
}

void TFiscalNFSeDANFSeFR::ImprimirDANFSePDF(QIODevice* destino, TNFSe* nfse) {
  if (!Preparar(*this, *d, nfse)) return;
  d->report.exportPdf(destino, InfoPdf(*this));
}

void TFiscalNFSeDANFSeFR::ImprimirDANFSe(TNFSe* nfse) {
  if (!Preparar(*this, *d, nfse)) return;
  if (MostraPreview) {
    // The preview is the PDF in the desktop's viewer.
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    QString nome = nfse && FiscalNFSe ? QString::fromStdString(fiscal::SafeFileName(FiscalNFSe->GetNumID(nfse)))
                                      : QStringLiteral("notas");
    QString arquivo = QDir(pasta).filePath(QStringLiteral("DANFSe-%1-%2.pdf").arg(nome).arg(QCoreApplication::applicationPid()));
    d->report.exportPdf(arquivo, InfoPdf(*this));
    ArquivoPDF = arquivo.toStdString();
    pk::os::openDocument(ArquivoPDF);
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  if (!Impressora.empty()) printer.setPrinterName(QString::fromStdString(Impressora));
  printer.setCopyCount(std::max(1, NumCopias));
  printer.setDocName(QString::fromStdString(NomeDocumento.empty() ? std::string("DANFSe") : NomeDocumento));
  if (MostraSetup && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QPrintDialog dialogo(&printer);
    if (dialogo.exec() != QDialog::Accepted) return;
  }
  d->report.print(printer);
}

}  // namespace nfse
