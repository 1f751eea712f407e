#pragma once
// TFrmCertificado: imports the company's digital certificate (a PKCS#12 file and its password) into
// its certificate row, where the issuing worker reads it. Opened by the main window's "Certificado"
// button, which the certificate messages of the worker point to.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace taxslip {

class TDM1;

class TFrmCertificado : public QDialog {
  Q_OBJECT
 public:
  TFrmCertificado(TDM1& dm, int codEmpresa, QWidget* parent = nullptr);

  // Opens the file with the password and stores it in the company's row. Returns false, with the
  // reason in `erro` (in the user's words), when nothing was stored.
  bool Importar(const QString& arquivo, const QString& senha, QString& erro);

  QLineEdit* EdtArquivo = nullptr;
  QLineEdit* EdtSenha = nullptr;
  QLabel* LbAtual = nullptr;

 private:
  void MostrarAtual();
  void ImportarClick();
  TDM1& FDM;
  int FCodEmpresa;
};

// The hint the certificate messages end with: where the certificate is chosen.
QString OndeEscolherCertificado();

}  // namespace taxslip
