#include "FrmCertificado.h"

#include "DM1.h"
#include "fiscal/certificate.h"
#include "pk/readfile.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <ctime>

namespace taxslip {

QString OndeEscolherCertificado() {
  return QStringLiteral("Importe o certificado (arquivo .pfx ou .p12) pelo botão \"Certificado\" da janela da nota.");
}

TFrmCertificado::TFrmCertificado(TDM1& dm, int codEmpresa, QWidget* parent)
    : QDialog(parent), FDM(dm), FCodEmpresa(codEmpresa) {
  setObjectName(QStringLiteral("FrmCertificado"));
  setWindowTitle(QStringLiteral("Certificado Digital"));
  auto* v = new QVBoxLayout(this);
  LbAtual = new QLabel(this);
  LbAtual->setWordWrap(true);
  v->addWidget(LbAtual);
  auto* form = new QFormLayout();
  auto* linha = new QHBoxLayout();
  EdtArquivo = new QLineEdit(this);
  EdtArquivo->setObjectName(QStringLiteral("EdtArquivo"));
  EdtArquivo->setMinimumWidth(320);
  auto* procurar = new QPushButton(QStringLiteral("..."), this);
  procurar->setToolTip(QStringLiteral("Procurar o arquivo do certificado"));
  procurar->setFixedWidth(32);
  connect(procurar, &QPushButton::clicked, this, [this] {
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Arquivo do certificado digital"), EdtArquivo->text(),
                                                   QStringLiteral("Certificado digital (*.pfx *.p12);;Todos os arquivos (*)"));
    if (!f.isEmpty()) EdtArquivo->setText(f);
  });
  linha->addWidget(EdtArquivo, 1);
  linha->addWidget(procurar);
  form->addRow(QStringLiteral("Arquivo:"), linha);
  EdtSenha = new QLineEdit(this);
  EdtSenha->setObjectName(QStringLiteral("EdtSenha"));
  EdtSenha->setEchoMode(QLineEdit::Password);
  form->addRow(QStringLiteral("Senha:"), EdtSenha);
  v->addLayout(form);
  auto* botoes = new QDialogButtonBox(this);
  botoes->addButton(QStringLiteral("Importar"), QDialogButtonBox::AcceptRole);
  botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
  connect(botoes, &QDialogButtonBox::accepted, this, [this] { ImportarClick(); });
  connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
  v->addWidget(botoes);
  MostrarAtual();
}

void TFrmCertificado::MostrarAtual() {
  const TRegistro atual = FDM.Certificado(FCodEmpresa);
  const QDateTime fim = atual.Valor("DH_FIN").toDateTime();
  if (atual.Valor("BB_ARQ_CRT_PFX").toByteArray().isEmpty() && atual.Aparado("NR_SER").isEmpty())
    LbAtual->setText(QStringLiteral("Nenhum certificado digital selecionado para esta empresa."));
  else
    LbAtual->setText(QStringLiteral("Certificado atual: %1, válido até %2.")
                         .arg(atual.Aparado("NM_TLR").isEmpty() ? atual.Aparado("NR_SER") : atual.Aparado("NM_TLR"),
                              fim.isValid() ? fim.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("(sem data)")));
}

bool TFrmCertificado::Importar(const QString& arquivo, const QString& senha, QString& erro) {
  if (arquivo.trimmed().isEmpty()) {
    erro = QStringLiteral("Informe o arquivo do certificado digital.");
    return false;
  }
  // Only a regular file: a pipe or a device chosen by mistake would hold the window for ever.
  const pk::FileBytes lido =
      pk::readRegularFile(QFile::encodeName(arquivo).toStdString(), fiscal::TFiscalCertificate::kMaxPfxFileBytes);
  if (!lido.read()) {
    erro = lido.reason.empty()
               ? QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(QFileInfo(arquivo).fileName())
               : QStringLiteral("Não foi possível ler o arquivo \"%1\" (%2).")
                     .arg(QFileInfo(arquivo).fileName(), QString::fromStdString(lido.reason));
    return false;
  }
  const QByteArray pfx(lido.bytes.data(), qsizetype(lido.bytes.size()));
  try {
    EmbaralharSenhaCertificado(senha);  // a password the row cannot keep is refused before anything else
  } catch (const std::exception& e) {
    erro = QString::fromUtf8(e.what());
    return false;
  }
  std::shared_ptr<fiscal::TFiscalCertificate> cert;
  try {
    cert = fiscal::TFiscalCertificate::LoadPfx(std::string_view(pfx.constData(), static_cast<size_t>(pfx.size())),
                                               senha.toStdString());
  } catch (const std::exception&) {
    cert.reset();
  }
  if (!cert) {
    erro = QStringLiteral("Não foi possível abrir o certificado digital: verifique o arquivo e a senha.");
    return false;
  }
  if (cert->Expirado(std::time(nullptr))) {
    erro = QStringLiteral("O certificado digital selecionado está expirado.");
    return false;
  }
  TCertificadoImportado c;
  c.Arquivo = QFileInfo(arquivo).fileName();
  c.Titular = QString::fromStdString(cert->RazaoSocial().empty() ? cert->CommonName() : cert->RazaoSocial());
  c.Documento = QString::fromStdString(cert->CNPJ().empty() ? cert->CPF() : cert->CNPJ());
  c.NumeroSerie = QString::fromStdString(cert->NumeroSerie());
  c.Inicio = QDateTime::fromSecsSinceEpoch(cert->NotBefore());
  c.Fim = QDateTime::fromSecsSinceEpoch(cert->NotAfter());
  c.Pfx = pfx;
  c.Senha = senha;
  try {
    FDM.GravarCertificado(FCodEmpresa, c);
  } catch (const std::exception& e) {
    erro = QStringLiteral("Não foi possível gravar o certificado digital: %1").arg(QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

void TFrmCertificado::ImportarClick() {
  QString erro;
  if (!Importar(EdtArquivo->text(), EdtSenha->text(), erro)) {
    QMessageBox::critical(this, QStringLiteral("Certificado Digital"), erro);
    return;
  }
  MostrarAtual();
  QMessageBox::information(this, QStringLiteral("Certificado Digital"), LbAtual->text());
  accept();
}

}  // namespace taxslip
