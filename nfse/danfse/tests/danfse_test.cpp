// The DANFSe printed from a fixture invoice into real PDFs, read back with pdftotext.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "adaptador_teste.h"
#include "fiscal/datetime.h"
#include "nfse/danfse.h"
#include "nfse/gerenciador_provedor.h"
#include "pdftext.h"
#include "pk/process.h"
#include "pk/qttest.h"
#include "pk/report/report.h"

using namespace nfse;
using pk::report::testing::pdfText;
using pk::report::testing::runTool;

namespace {

constexpr int kMunicipio = 3550308;
const std::string kModelo = PK_DIST_DIR "/Reports/DANFSEPadrao.fr3";

QString qs(const std::string& s) { return QString::fromStdString(s); }

class Danfse : public ::testing::Test {
 protected:
  void SetUp() override {
    TFiscalNFSeProviderManager::RegistrarClasse("Agili", &CriarProvedor<nfsetest::TFiscalNFSeProviderTeste>);
    ASSERT_TRUE(dir.isValid());
    QFile ini(dir.filePath("params.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[" + QByteArray::number(kMunicipio) + "]\r\nNome=Sao Paulo\r\nUF=SP\r\nProvedor=Agili\r\n");
    ini.close();
    auto& cfg = nfse.Configuracoes();
    cfg.Arquivos().IniServicos = dir.filePath("params.ini").toStdString();
    cfg.Arquivos().PathSalvar = dir.filePath("docs").toStdString();
    cfg.WebServices().Ambiente = fiscal::taHomologacao;
    cfg.Geral().SetCodigoMunicipio(kMunicipio);
    nfse.Provider()->ConfigGeral().QuebradeLinha = "|";
    danfse.SetFiscalNFSe(&nfse);
    danfse.FastFile = kModelo;
    danfse.PathPDF = dir.filePath("pdf").toStdString();
    danfse.Sistema = "Oficina Exemplo - sistema de ordens";
    danfse.Prefeitura = "Prefeitura Municipal de São Paulo";
  }
  void TearDown() override {
    danfse.SetFiscalNFSe(nullptr);
    TFiscalNFSeProviderManager::RemoverClasse("Agili");
  }

  // An authorised invoice of a company to a person, with two items and two instalments.
  TNFSe& Nota(const std::string& numero = "202400000000123") {
    TNFSe& n = nfse.NotasFiscais().New().NFSe();
    n.Numero = numero;
    n.CodigoVerificacao = "AB12-CD34";
    n.Link = "https://nfse.example.gov.br/consulta?n=" + numero;
    n.IdentificacaoRps.Numero = "45";
    n.IdentificacaoRps.Serie = "A1";
    n.DataEmissao = fiscal::EncodeDateTime(2024, 3, 5, 14, 30, 15);
    n.DataEmissaoRps = fiscal::EncodeDate(2024, 3, 4);
    n.Competencia = fiscal::EncodeDate(2024, 3, 1);
    auto& p = n.Prestador;
    p.RazaoSocial = "Oficina Exemplo Reparos Ltda";
    p.NomeFantasia = "Oficina Exemplo";
    p.IdentificacaoPrestador.CpfCnpj = "11222333000181";
    p.IdentificacaoPrestador.InscricaoMunicipal = "12345678";
    p.IdentificacaoPrestador.InscricaoEstadual = "110042490114";
    p.Endereco.Endereco = "Rua das Flores";
    p.Endereco.Numero = "100";
    p.Endereco.Bairro = "Centro";
    p.Endereco.xMunicipio = "São Paulo";
    p.Endereco.UF = "SP";
    p.Endereco.CEP = "01001000";
    p.Contato.Telefone = "1133334444";
    p.Contato.Email = "contato@oficina.example";
    auto& t = n.Tomador;
    t.RazaoSocial = "José Carlos Pereira";
    t.IdentificacaoTomador.CpfCnpj = "123.456.789-09";  // stored with its punctuation
    t.Endereco.Endereco = "Avenida Brasil";
    t.Endereco.Numero = "2000";
    t.Endereco.Bairro = "Jardim América";
    t.Endereco.xMunicipio = "São Paulo";
    t.Endereco.UF = "SP";
    t.Endereco.CEP = "01430";
    t.Contato.Telefone = "11987654321";
    n.Intermediario.RazaoSocial = "Agência Intermediária de Serviços ME";
    auto& s = n.Servico;
    s.ItemListaServico = "14.01";
    s.xItemListaServico = "Lubrificação, limpeza, revisão e conserto de máquinas e aparelhos";
    s.CodigoTributacaoMunicipio = "140101";
    s.CodigoCnae = "9511800";
    s.Discriminacao = "Conserto de notebook|Troca de tela e teclado";
    s.xMunicipioIncidencia = "São Paulo";
    s.MunicipioIncidencia = kMunicipio;
    s.Valores.ValorServicos = 1500;
    s.Valores.BaseCalculo = 1500;
    s.Valores.Aliquota = 5;
    s.Valores.ValorIss = 75;
    s.Valores.ValorPis = 9.75;
    s.Valores.ValorCofins = 45;
    s.Valores.ValorLiquidoNfse = 1445.25;
    auto& i1 = s.ItemServico.New();
    i1.Descricao = "Tela de notebook 15,6 polegadas";
    i1.Quantidade = 1;
    i1.ValorUnitario = 1100;
    i1.ValorTotal = 1100;
    i1.Aliquota = 5;
    auto& i2 = s.ItemServico.New();
    i2.Descricao = "Teclado ABNT2";
    i2.Quantidade = 2;
    i2.ValorUnitario = 200;
    i2.ValorTotal = 400;
    i2.Aliquota = 5;
    n.CondicaoPagamento.Condicao = cpAPrazo;
    n.CondicaoPagamento.QtdParcela = 2;
    for (int k = 1; k <= 2; ++k) {
      auto& par = n.CondicaoPagamento.Parcelas.New();
      par.Condicao = cpAPrazo;
      par.Parcela = std::to_string(k);
      par.DataVencimento = fiscal::EncodeDate(2024, 3 + k, 5);
      par.Valor = 722.63 - (k - 1) * 0.01;
    }
    n.OutrasInformacoes = "Garantia de 90 dias para peças e serviço.";
    return n;
  }

  QString Pdf(const std::string& arquivo) { return pdfText(qs(arquivo)); }

  QTemporaryDir dir;
  TFiscalNFSe nfse;
  TFiscalNFSeDANFSeFR danfse;
};

TEST_F(Danfse, PrintsTheInvoiceWithItsPartiesValuesAndTheHomologationNotice) {
  TNFSe& n = Nota();
  n.ValoresNfse.ValorIss = 75;  // values as the authority computed them, without a net value
  n.ValoresNfse.BaseCalculo = 1500;
  danfse.ImprimirDANFSePDF(nullptr);

  const std::string arquivo = danfse.PathPDF + "/202400000000123-nfse.pdf";
  EXPECT_EQ(danfse.ArquivoPDF, arquivo);
  ASSERT_TRUE(QFileInfo::exists(qs(arquivo)));
  const QString texto = Pdf(arquivo);
  for (const char* esperado :
       {"AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL", "2024.00000000123", "05/03/2024 14:30:15", "03/2024",
        "AB12-CD34", "11.222.333/0001-81", "110.042.490.114", "01001-000", "(11) 3333-4444",
        "Oficina Exemplo Reparos Ltda", "123.456.789-09", "José Carlos Pereira", "01430-000", "(11) 98765-4321",
        "Agência Intermediária de Serviços ME", "Tela de notebook 15,6 polegadas", "Teclado ABNT2", "1.100,00",
        "1.500,00", "75,00", "9,75", "54,75", "DEMONSTRATIVO DOS TRIBUTOS FEDERAIS", "14.01", "São Paulo",
        "05/04/2024", "722,63", "722,62", "Garantia de 90 dias", "Página 1 de 1"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
  // The platform's line break in the description starts a new line.
  EXPECT_TRUE(texto.contains(QRegularExpression("Conserto de notebook\\s*\\n\\s*Troca de tela")));
  // The net value shows the tax base the authority returned, and the invoice keeps its own.
  EXPECT_TRUE(texto.contains("VALOR LÍQUIDO")) << qPrintable(texto);
  EXPECT_EQ(n.ValoresNfse.ValorLiquidoNfse, 0);
  EXPECT_EQ(n.Servico.Valores.ValorLiquidoNfse, 1445.25);
  EXPECT_FALSE(texto.contains("CANCELADA"));
  EXPECT_FALSE(texto.contains("Recebi(emos)"));  // no receipt stub unless asked for

  // Author and subject travel in the document's metadata.
  const QString info = runTool("pdfinfo", {"-meta", qs(arquivo)});
  EXPECT_TRUE(info.contains("Nota Fiscal de Serviço Eletrônica")) << qPrintable(info);
  EXPECT_TRUE(info.contains("<rdf:li>Oficina Exemplo - sistema de ordens</rdf:li>"));
  EXPECT_TRUE(runTool("pdfinfo", {qs(arquivo)}).contains(QRegularExpression("Pages:\\s+1\\n")));

  // A picture of the page for a look at the layout.
  const QString shots = QDir(PK_DIST_DIR).absoluteFilePath("../screenshots");
  QDir().mkpath(shots);
  runTool("pdftoppm", {"-png", "-r", "110", "-singlefile", qs(arquivo), shots + "/danfse-page"});
  EXPECT_TRUE(QFileInfo::exists(shots + "/danfse-page.png"));
}

// A national-standard NFS-e carries the values the service computed in its own group.
TEST_F(Danfse, NationalNoteShowsTheServicesComputedValues) {
  TNFSe& n = Nota("4321");
  n.Servico.Valores.BaseCalculo = 0;
  n.Servico.Valores.ValorLiquidoNfse = 0;
  n.infNFSe.valores.BaseCalculo = 1234.56;
  n.infNFSe.valores.ValorIss = 61.73;
  n.infNFSe.valores.ValorLiquidoNfse = 1172.83;
  danfse.ImprimirDANFSePDF(&n);
  const QString texto = Pdf(danfse.ArquivoPDF);
  for (const char* esperado : {"1.234,56", "61,73", "1.172,83"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << qPrintable(texto);
}

// Each invoice of the list gets a file of its own holding only that invoice; one document for a device.
TEST_F(Danfse, SeveralInvoicesEachToItsOwnPdfOrAllToOneStream) {
  Nota("202400000000201");
  TNFSe& cancelada = Nota("202400000000202");
  cancelada.SituacaoNfse = snCancelado;
  TNFSe& semNumero = Nota("");
  semNumero.IdentificacaoRps.Numero = "77";
  semNumero.Link.clear();
  nfse.Configuracoes().WebServices().Ambiente = fiscal::taProducao;

  danfse.ImprimirDANFSePDF(nullptr);
  const QString a = Pdf(danfse.PathPDF + "/202400000000201-nfse.pdf");
  const QString b = Pdf(danfse.PathPDF + "/202400000000202-nfse.pdf");
  const QString c = Pdf(danfse.PathPDF + "/77A1-nfse.pdf");
  EXPECT_EQ(danfse.ArquivoPDF, danfse.PathPDF + "/77A1-nfse.pdf");
  EXPECT_TRUE(a.contains("2024.00000000201"));
  EXPECT_FALSE(a.contains("2024.00000000202"));
  EXPECT_FALSE(a.contains("CANCELADA"));
  EXPECT_FALSE(a.contains("HOMOLOGAÇÃO"));
  EXPECT_TRUE(b.contains("2024.00000000202"));
  EXPECT_TRUE(b.contains("NFSe CANCELADA"));
  EXPECT_FALSE(b.contains("2024.00000000201"));
  // Before the NFS-e has a number the print-out shows the RPS date under its own label.
  EXPECT_TRUE(c.contains("Data do RPS"));
  EXPECT_TRUE(c.contains("04/03/2024"));
  EXPECT_TRUE(c.contains("0000.00000000077"));
  EXPECT_FALSE(c.contains("2024.0000000020"));
  for (const QString& t : {a, b, c}) EXPECT_TRUE(t.contains("Página 1 de 1"));

  // A fixed document name: each invoice in turn, the last one stays.
  danfse.NomeDocumento = "nota.pdf";
  danfse.ImprimirDANFSePDF(nullptr);
  EXPECT_TRUE(Pdf(danfse.PathPDF + "/nota.pdf").contains("0000.00000000077"));
  EXPECT_FALSE(Pdf(danfse.PathPDF + "/nota.pdf").contains("2024.00000000201"));

  // One stream: the three invoices one after the other.
  QBuffer buffer;
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  danfse.ImprimirDANFSePDF(&buffer, nullptr);
  buffer.close();
  QFile f(dir.filePath("todas.pdf"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(buffer.data());
  f.close();
  const QString todas = pdfText(f.fileName());
  EXPECT_TRUE(todas.contains("2024.00000000201"));
  EXPECT_TRUE(todas.contains("2024.00000000202"));
  EXPECT_TRUE(todas.contains("Data do RPS"));
  EXPECT_TRUE(todas.contains("Página 3 de 3"));
  ASSERT_NE(danfse.PreparedReport(), nullptr);
  EXPECT_EQ(danfse.PreparedReport()->pageCount(), 3);
}

TEST_F(Danfse, TemplatePathAndLinkErrors) {
  Nota();
  struct Caso {
    std::string fastFile;
    std::string erro;
  };
  const std::string faltando = dir.filePath("Reports/NaoExiste.FR3").toStdString();
  for (const Caso& c : {Caso{"", "Caminho do arquivo de impressão do DANFSe não assinalado."},
                        Caso{"   ", "Caminho do arquivo de impressão do DANFSe não assinalado."},
                        Caso{faltando, "Caminho do arquivo de impressão do DANFSe \"" + faltando + "\" inválido."}}) {
    danfse.FastFile = c.fastFile;
    try {
      danfse.ImprimirDANFSePDF(nullptr);
      ADD_FAILURE() << "no error for [" << c.fastFile << "]";
    } catch (const EFiscalNFSeDANFSeFR& e) {
      EXPECT_EQ(std::string(e.what()), c.erro);
    }
    EXPECT_EQ(danfse.PreparedReport(), nullptr);
  }
  EXPECT_FALSE(QDir(qs(danfse.PathPDF)).exists());

  // The template's text itself instead of a file.
  danfse.FastFile = R"(<Report><Page><MasterData dataset="Identificacao" height="8">
      <Memo x="0" y="0" width="100" height="6">NFS-e [Identificacao."NumeroNFSe"]</Memo>
    </MasterData></Page></Report>)";
  danfse.NomeDocumento = "texto.pdf";
  danfse.ImprimirDANFSePDF(nullptr);
  EXPECT_TRUE(Pdf(danfse.PathPDF + "/texto.pdf").contains("NFS-e 2024.00000000123"));

  // A logo file past its bound (sparse: no disk taken) stops the print-out naming it.
  const std::string grande = dir.filePath("logo.png").toStdString();
  {
    QFile f(qs(grande));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(qint64(kMaxLogoBytes) + 1));
  }
  danfse.Prestador.Logo = grande;
  EXPECT_EQ(pk::qttest::errorOf([&] { danfse.ImprimirDANFSePDF(nullptr); }),
            QString::fromStdString("O arquivo do logotipo \"" + grande + "\" não pôde ser lido (passa de 16 MiB)."));
  danfse.Prestador.Logo.clear();

  TFiscalNFSeDANFSeFR solto;
  solto.FastFile = kModelo;
  EXPECT_EQ(pk::qttest::errorOf([&] { solto.ImprimirDANFSePDF(nullptr); }), "Propriedade FiscalNFSe não assinalada.");
  EXPECT_EQ(pk::qttest::errorOf([&] { solto.VisualizarDANFSe(nullptr); }), "VisualizarDANFSe");
}

TEST_F(Danfse, BeforePrintRulesStubAndQrCode) {
  TNFSe& n = Nota();
  // A small template with the named objects at known places.
  danfse.FastFile = R"(<Report><Page margin="0"><MasterData dataset="Identificacao" height="60">
      <Picture name="imgQrCode" x="0" y="0" width="40" height="40"/>
      <Memo name="Memo23" x="50" y="0" width="100" height="6">Recebi(emos) os serviços</Memo>
      <Memo name="Memo12" x="50" y="10" width="100" height="6">Data de emissão</Memo>
      <Memo name="Memo13" x="50" y="20" width="100" height="6">Discriminação</Memo>
    </MasterData></Page></Report>)";
  auto qr = [&] {
    pk::report::Report* r = danfse.PreparedReport();
    return r ? r->renderPage(0, 60).copy(0, 0, 94, 94) : QImage();
  };
  auto escuro = [](const QImage& img) {
    int k = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) k += qGray(img.pixel(x, y)) < 128;
    return k;
  };
  const QImage doLink = qr();
  EXPECT_GT(escuro(doLink), 94 * 94 / 5);
  n.OutrasInformacoes = "Consulte em HTTPS://Outro.Example/Nota?x=1 ";
  EXPECT_EQ(qr(), doLink);  // the invoice's link comes first
  n.Link.clear();
  const QImage dasOutras = qr();
  EXPECT_GT(escuro(dasOutras), 94 * 94 / 5);
  EXPECT_NE(dasOutras, doLink);
  n.OutrasInformacoes = "sem endereço";
  EXPECT_EQ(escuro(qr()), 0);

  auto texto = [&] {
    danfse.NomeDocumento = "regras.pdf";
    danfse.ImprimirDANFSePDF(&n);
    return Pdf(danfse.PathPDF + "/regras.pdf");
  };
  QString t = texto();
  EXPECT_FALSE(t.contains("Recebi(emos)"));
  EXPECT_TRUE(t.contains("Data de emissão"));
  EXPECT_TRUE(t.contains("Discriminação"));
  danfse.ImprimeCanhoto = true;
  n.Numero.clear();
  t = texto();
  EXPECT_TRUE(t.contains("Recebi(emos)"));
  EXPECT_TRUE(t.contains("Data do RPS"));
  EXPECT_FALSE(t.contains("Data de emissão"));
}

// The preview is the PDF handed to the desktop's viewer.
TEST_F(Danfse, PreviewOpensThePdf) {
  TNFSe& n = Nota();
  const QString registro = dir.filePath("aberto.txt");
  const QString abridor = dir.filePath("abridor.sh");
  QFile s(abridor);
  ASSERT_TRUE(s.open(QIODevice::WriteOnly));
  s.write(("#!/bin/sh\nprintf '%s' \"$1\" > '" + registro + "'\n").toUtf8());
  s.close();
  s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  pk::os::setDocumentOpener(abridor.toStdString());
  danfse.MostraPreview = true;
  danfse.ImprimirDANFSe(&n);
  pk::os::setDocumentOpener("xdg-open");
  // The opener runs apart from us: wait until it has written the whole name (the file exists before
  // its text does), however busy the machine is.
  for (int i = 0; i < 500 && QFileInfo(registro).size() < static_cast<qint64>(danfse.ArquivoPDF.size()); ++i)
    QThread::msleep(20);
  QFile r(registro);
  ASSERT_TRUE(r.open(QIODevice::ReadOnly));
  const QString aberto = QString::fromUtf8(r.readAll());
  EXPECT_EQ(aberto.toStdString(), danfse.ArquivoPDF);
  EXPECT_TRUE(pdfText(aberto).contains("2024.00000000123"));
  QFile::remove(aberto);
}

TEST(DanfseFormatos, DocumentsPostalCodesPhonesAndNumbers) {
  struct Caso {
    std::string obtido, esperado;
  };
  using namespace nfse::danfse;
  for (const Caso& c : {
           Caso{FormatarCpfCnpj("12345678909"), "123.456.789-09"},
           Caso{FormatarCpfCnpj("123.456.789-09"), "123.456.789-09"},  // punctuated CPF stays a CPF
           Caso{FormatarCpfCnpj("2345678909"), "023.456.789-09"},
           Caso{FormatarCpfCnpj("11222333000181"), "11.222.333/0001-81"},
           Caso{FormatarCpfCnpj("1222333000181"), "01.222.333/0001-81"},
           Caso{FormatarCpfCnpj(""), ""},
           Caso{FormatarIE("110042490114", "SP"), "110.042.490.114"},
           Caso{FormatarIE("0623079040081", "mg"), "062.307.904/0081"},
           Caso{FormatarIE("ISENTO", "SP"), "ISENTO"},
           Caso{FormatarIE("12345", "SP"), "12345"},
           Caso{FormatarCEP("1001000"), "01001-000"},
           Caso{FormatarCEP("01430"), "01430-000"},
           Caso{FormatarCEP("1430"), "01430-000"},
           Caso{FormatarCEP("01001-000"), "01001-000"},
           Caso{FormatarFone("1133334444"), "(11) 3333-4444"},
           Caso{FormatarFone("(11) 98765-4321"), "(11) 98765-4321"},
           Caso{FormatarFone("33334444"), "3333-4444"},
           Caso{FormatarFone("+55 11 3333-4444"), "+55 11 3333-4444"},
           Caso{FormatarNumeroDocumento("202400000000123"), "2024.00000000123"},
           Caso{FormatarNumeroDocumento(" 77 "), "0000.00000000077"},
           Caso{FormatarNumeroDocumento("1234567890123456789"), "1234.56789012345"},
           Caso{FormatarNumeroDocumento(""), ""},
       })
    EXPECT_EQ(c.obtido, c.esperado);
}

}  // namespace

// The invoice's link (the national standard's runs past 100 characters) prints whole in the heading,
// every character once and inside its box, beside the QR code and not under it.
TEST_F(Danfse, ALongLinkPrintsWholeInsideItsBox) {
  TNFSe& n = Nota();
  const std::string chave = "35503082211222333000181000000000012324031234567890";
  n.Link = "https://www.nfse.gov.br/ConsultaPublica/?tpc=1&chave=" + chave;
  danfse.ImprimirDANFSePDF(nullptr);
  const pk::report::testing::PdfWords words = pk::report::testing::pdfWords(qs(danfse.ArquivoPDF));
  // The memo spans 28 to 128 mm of the page's content, which starts 7 mm from the page's left edge.
  const QString link = QString::fromStdString(n.Link);
  EXPECT_EQ(pk::report::testing::checkWordInColumn(words, link, 7 + 28, 7 + 128, 210 - 7 + 0.5), QString());
}

// Every value of the invoice at the size the printer gives it (a longer one is cut to that size):
// each prints whole inside its own box, over nothing else, the parties' names, addresses, e-mails and
// documents, the link, the codes, the items and the amounts alike.
TEST_F(Danfse, EveryValueAtItsSizePrintsWholeInItsBox) {
  // Names and addresses as they are written, or one word as an e-mail address or a link is; longer
  // than any field, so each field gets the most it holds.
  const std::string palavras = [] {
    std::string t;
    while (t.size() < 2100) t += "ASSISTÊNCIA TÉCNICA ELETRÔNICA E INFORMÁTICA LTDA COMÉRCIO DE EQUIPAMENTOS WWM ";
    return t;
  }();
  const std::string palavra = [] {
    std::string t = "https://";
    while (t.size() < 600) t += "atendimento.assistencia.tecnica.eletronica.oficinamodelo.com.br/";
    return t;
  }();
  const std::string digitos(60, '9');
  TNFSe& n = Nota();
  n.IdentificacaoRps.Numero = n.IdentificacaoRps.Serie = n.NfseSubstituida = n.Numero = digitos;
  n.CodigoVerificacao = palavras;
  n.Link = palavra;
  for (auto* p : {&n.Prestador.RazaoSocial, &n.Prestador.NomeFantasia, &n.Tomador.RazaoSocial,
                  &n.Intermediario.RazaoSocial, &n.Servico.ItemListaServico, &n.Servico.xItemListaServico,
                  &n.Servico.CodigoCnae, &n.Servico.CodigoNBS, &n.Servico.CodigoTributacaoMunicipio,
                  &n.Servico.Discriminacao, &n.Servico.NumeroProcesso, &n.Servico.FonteCargaTributaria,
                  &n.Servico.MunicipioPrestacaoServico, &n.Servico.xMunicipioIncidencia, &n.ConstrucaoCivil.CodigoObra,
                  &n.ConstrucaoCivil.Art, &n.OutrasInformacoes, &n.InformacoesComplementares, &n.TipoRecolhimento,
                  &n.Tomador.IdentificacaoTomador.InscricaoEstadual})
    *p = palavras;
  for (auto* p : {&n.Prestador.IdentificacaoPrestador.CpfCnpj, &n.Prestador.IdentificacaoPrestador.InscricaoMunicipal,
                  &n.Prestador.IdentificacaoPrestador.InscricaoEstadual, &n.Tomador.IdentificacaoTomador.CpfCnpj,
                  &n.Tomador.IdentificacaoTomador.InscricaoMunicipal})
    *p = digitos;
  auto endereco = [&](TEndereco& e, TContato& c) {
    e.Endereco = e.Numero = e.Complemento = e.Bairro = e.xMunicipio = palavras;
    e.UF = "SP";
    e.CEP = digitos;
    c.Telefone = digitos;
    c.Email = palavra;
  };
  endereco(n.Prestador.Endereco, n.Prestador.Contato);
  endereco(n.Tomador.Endereco, n.Tomador.Contato);
  n.Servico.MunicipioIncidencia = 9999999;
  auto& v = n.Servico.Valores;
  for (double* valor : {&v.ValorServicos, &v.ValorDeducoes, &v.ValorPis, &v.ValorCofins, &v.ValorInss, &v.ValorIr,
                        &v.ValorCsll, &v.ValorIss, &v.OutrasRetencoes, &v.BaseCalculo, &v.ValorLiquidoNfse,
                        &v.ValorIssRetido, &v.DescontoCondicionado, &v.DescontoIncondicionado, &v.OutrosDescontos})
    *valor = 999999999999.99;
  v.Aliquota = 99.9999;
  n.Servico.ValorCargaTributaria = 999999999999.99;
  n.Servico.PercentualCargaTributaria = 99.9999;
  for (auto& item : n.Servico.ItemServico) {
    item.Descricao = palavras;
    item.Unidade = "WWWWWW";
    item.Quantidade = 9999999999;
    item.ValorUnitario = item.ValorTotal = item.DescontoIncondicionado = 999999999999.99;
    item.Aliquota = 99.9999;
  }
  for (auto& parcela : n.CondicaoPagamento.Parcelas) {
    parcela.Parcela = digitos;
    parcela.Valor = 999999999999.99;
  }
  danfse.Prefeitura = palavras;
  danfse.Sistema = danfse.Usuario = palavras;
  danfse.Site = palavra;
  danfse.ImprimirDANFSePDF(&n);
  const pk::report::Report* report = danfse.PreparedReport();
  ASSERT_NE(report, nullptr);
  const QString wrong = pk::report::testing::checkMemosInTheirBoxes(*report, pk::report::testing::pdfWords(qs(danfse.ArquivoPDF)));
  EXPECT_TRUE(wrong.isEmpty()) << wrong.toStdString();
  // Pictures of the pages for a look at the layout.
  const QString shots = QDir(PK_DIST_DIR).absoluteFilePath("../screenshots");
  QDir().mkpath(shots);
  runTool("pdftoppm", {"-png", "-r", "80", qs(danfse.ArquivoPDF), shots + "/danfse-cheia"});
}

// The parties of a note at the widths the database gives them (the company's name 50 characters, the
// client's 100, the client's street 200, the e-mails 100, registration numbers 20), in wide letters
// and accented capitals:
// each prints whole (they were cut at 60 characters), inside its box, in letters as large as the
// form gives them, not shrunk; names as long as the national layout's (300) too.
TEST_F(Danfse, ThePartiesPrintWholeAtTheirColumnsWidths) {
  auto largo = [](int n) {
    std::string t;
    for (int i = 0; t.size() < size_t(4 * n); ++i) t += i % 3 ? "MÁQUINAS WÊLMÉR " : "ÂMBAR MÓWÉIS ";
    QString q = QString::fromStdString(t).left(n).trimmed();
    while (q.size() < n) q += u'W';
    return q.toStdString();
  };
  const std::string mail = std::string(82, 'w') + "@mwmwmwmwmw.com.br";
  for (const int nome : {100, 300}) {
    SCOPED_TRACE(nome);
    TNFSe& n = Nota();
    n.Prestador.RazaoSocial = largo(50);
    n.Prestador.NomeFantasia = largo(49) + "F";
    n.Prestador.Endereco.Endereco = largo(49) + "E";
    n.Prestador.Contato.Email = mail;
    n.Tomador.RazaoSocial = largo(nome);
    n.Tomador.Endereco.Endereco = largo(200);
    n.Tomador.Endereco.Complemento = "MMMMMMMMMM";
    n.Tomador.Endereco.Bairro = largo(49) + "B";
    n.Tomador.Contato.Email = "t" + mail.substr(1);
    n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = n.Tomador.IdentificacaoTomador.InscricaoEstadual =
        std::string(20, '9');
    n.Tomador.IdentificacaoTomador.InscricaoMunicipal = n.Prestador.IdentificacaoPrestador.InscricaoEstadual =
        std::string(19, '8') + "7";
    danfse.ImprimirDANFSePDF(&n);
    const pk::report::Report* report = danfse.PreparedReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(pk::report::testing::checkMemosInTheirBoxes(*report, pk::report::testing::pdfWords(qs(danfse.ArquivoPDF))),
              QString());
    // Each value within one memo's text, whole, at the form's size (the memos' texts are what the
    // check above read in the PDF).
    const std::vector<pk::report::PlacedMemo> memos = report->placedMemos(0);
    const std::pair<std::string, bool> values[] = {  // (value, at the form's size: not a number fitted to its box)
        {n.Prestador.RazaoSocial, true},
        {n.Prestador.NomeFantasia, true},
        {n.Prestador.Endereco.Endereco, true},
        {n.Prestador.Contato.Email, true},
        {n.Tomador.RazaoSocial, true},
        {n.Tomador.Endereco.Endereco, true},
        {n.Tomador.Endereco.Bairro, true},
        {n.Tomador.Contato.Email, true},
        {n.Tomador.IdentificacaoTomador.InscricaoEstadual, false},
        {n.Tomador.IdentificacaoTomador.InscricaoMunicipal, false}};
    for (const auto& [v, formSize] : values) {
      const QString value = QString::fromStdString(v).remove(u' ');
      const auto memo = std::find_if(memos.begin(), memos.end(), [&](const pk::report::PlacedMemo& m) {
        return QString(m.text).remove(QRegularExpression("\\s")).contains(value);
      });
      ASSERT_NE(memo, memos.end()) << v;
      EXPECT_GE(memo->fontSize, formSize ? 7.5 : 6) << v;
    }
    nfse.NotasFiscais().Clear();
  }
}

// A description as long as the standard layouts take (2,000 characters) holding 23 line breaks, as
// the reader gives it (each ";" of the document a CR LF): the service's and an item's print every
// word, the last ones too; and one as long as the longest layout takes (4,000).
TEST_F(Danfse, ALongDescriptionWithLineBreaksPrintsWhole) {
  // Lines of words found once each, `breaks` ";" between them, `size` characters in all.
  auto descricao = [](char prefixo, int size, int breaks) {
    QStringList lines;
    for (int l = 0; l <= breaks; ++l) {
      QStringList words;
      for (int w = 0; w < 10; ++w) words << QStringLiteral("%1%2w%3").arg(prefixo).arg(l, 2, 10, QChar('0')).arg(w, 2, 10, QChar('0'));
      lines << words.join(' ');
    }
    QString text = lines.join(';');
    for (int w = 10; text.size() + 8 <= size; ++w)
      text += QStringLiteral(" %1%2w%3").arg(prefixo).arg(breaks, 2, 10, QChar('0')).arg(w, 2, 10, QChar('0'));
    text += QString(size - text.size(), QChar('Z'));
    return text;
  };
  auto printed = [](const QString& note) { return QString(note).replace(';', ' ').split(' ', Qt::SkipEmptyParts); };
  struct Case {
    int size, breaks;
  };
  for (const Case c : {Case{2000, 23}, Case{4000, 40}}) {
    SCOPED_TRACE(c.size);
    const QString servico = descricao('S', c.size, c.breaks), item = descricao('I', c.size, c.breaks);
    ASSERT_EQ(servico.size(), c.size);
    TNFSe& n = Nota();
    n.Servico.Discriminacao = QString(servico).replace(';', "\r\n").toStdString();
    n.Servico.ItemServico[0].Descricao = QString(item).replace(';', "\r\n").toStdString();
    danfse.ImprimirDANFSePDF(&n);
    const pk::report::testing::PdfWords words = pk::report::testing::pdfWords(qs(danfse.ArquivoPDF));
    EXPECT_EQ(pk::report::testing::checkPrintedInOrder(words, printed(servico), 1000), QString());
    EXPECT_EQ(pk::report::testing::checkPrintedInOrder(words, printed(item), 1000), QString());
    nfse.NotasFiscais().Clear();
  }
}
