#include "Rotinas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "nfse/chaves.h"
#include "pk/codepage.h"
#include "pk/readfile.h"
#include "shared/Funcoes.h"

namespace taxslip {

QString GetDatePath(bool addDay, const QDateTime& date) {
  QString s = date.toString(QStringLiteral("yyyy/MM/"));
  if (addDay) s += date.toString(QStringLiteral("dd/"));
  return s;
}

QString FixDir(const QString& path) {
  if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) return path;
  return path + QLatin1Char('/');
}

void AddErrorLog(const QString& programFolder, const QString& message, const QDateTime& now) {
  QString text = QStringLiteral("##### Modulo: \"Emissão de NFSe\" - ") + now.toString(QStringLiteral("dd/MM/yyyy hh:mm")) +
                 QStringLiteral(" #####\r\n\r\nMensagem: \r\n\r\n");
  QString msg = message;
  msg.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  text += msg + QStringLiteral("\r\n\r\n");
  const std::string path = QFile::encodeName(QDir(programFolder).filePath(QStringLiteral("erros.log"))).toStdString();
  // Added to, never through a link (in the shared program folder it would go into another's file), and
  // without waiting on a pipe put in its place.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) throw std::runtime_error("Não foi possível gravar o arquivo " + path + ": " + pk::fileErrorText(errno));
  const std::string bytes = pk::codepage::utf8ToCp1252(text.toStdString());
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  const int error = errno;
  ::close(fd);
  if (!ok) throw std::runtime_error("Não foi possível gravar o arquivo " + path + ": " + pk::fileErrorText(error));
}

void LimparDirectory(const QString& dir) {
  QDir d(dir);
  if (d.exists()) {
    const QFileInfoList files = d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& fi : files) QFile::remove(fi.absoluteFilePath());
  }
  QDir().mkpath(dir);
}

namespace {
int Inteiro(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return 0;
  bool ok = false;
  const int v = t.toInt(&ok);
  if (!ok) throw std::invalid_argument(("'" + text + "' is not a valid integer value").toStdString());
  return v;
}
}  // namespace

QString ChaveDocumento(int codigoUF, const QDateTime& emissao, const QString& cnpj, const QString& serie, int numero,
                       const QString& modelo) {
  const int s = Inteiro(serie);
  const int m = Inteiro(modelo);
  const QDate d = emissao.date();
  const fiscal::TDateTime data = d.isValid() ? fiscal::EncodeDate(d.year(), d.month(), d.day()) : 0;
  return QString::fromStdString(nfse::MontarChaveDocumento(codigoUF, data, cnpj.toStdString(), s, numero, m, 56));
}

QString LinhasMensagens(const nfse::TNFSeEventoCollection& lista) {
  QString t;
  for (const auto& e : lista)
    t += QStringLiteral("\"Cód.\": ") + QString::fromStdString(e.Codigo) + QStringLiteral("; \"Desc.:\" ") +
         QString::fromStdString(e.Descricao) + QStringLiteral("; \"Correção:\" ") + QString::fromStdString(e.Correcao) +
         QStringLiteral(".\r\n");
  return t;
}

QString TextoErrosAlertas(const nfse::TNFSeEventoCollection& erros, const nfse::TNFSeEventoCollection& alertas) {
  const QString e = LinhasMensagens(erros).trimmed();
  const QString a = LinhasMensagens(alertas).trimmed();
  QString t;
  if (!e.isEmpty()) t += QStringLiteral("# Erros: ") + e;
  if (!a.isEmpty()) t += QStringLiteral("# Alertas: ") + a;
  return t;
}

pk::Money Imposto(pk::Money base, double aliquota) {
  const long double v = base.toLongDouble() * static_cast<long double>(aliquota) / 100.0L;
  return Funcoes::Arredonda(pk::Money::fromDoubleTiesEven(static_cast<double>(v)), 2);
}

pk::Money TotalItem(double valorUnitario, double quantidade) {
  return Funcoes::Arredonda(pk::Money::fromDoubleTiesEven(valorUnitario * quantidade), 2);
}

QString Cortar(const QString& texto, int tamanho) {
  return tamanho > 0 && texto.size() > tamanho ? texto.left(tamanho) : texto;
}

}  // namespace taxslip
