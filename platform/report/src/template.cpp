#include "pk/report/template.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <unistd.h>

#include "pk/readfile.h"
#include "pk/report/report.h"

namespace pk::report {

bool TemplateNode::has(const QString& name) const {
  for (const auto& a : attributes)
    if (a.first == name) return true;
  return false;
}

QString TemplateNode::attribute(const QString& name, const QString& fallback) const {
  for (const auto& a : attributes)
    if (a.first == name) return a.second;
  return fallback;
}

double TemplateNode::number(const QString& name, double fallback) const {
  QString v = attribute(name).trimmed();
  if (v.isEmpty()) return fallback;
  bool ok = false;
  double d = v.replace(u',', u'.').toDouble(&ok);
  return ok ? d : fallback;
}

void TemplateNode::set(const QString& name, const QString& value) {
  if (value.isEmpty()) return remove(name);
  for (auto& a : attributes)
    if (a.first == name) {
      a.second = value;
      return;
    }
  attributes.append({name, value});
}

void TemplateNode::setNumber(const QString& name, double value) {
  // Hundredths of a millimetre are far below what a printer shows; more digits are only noise.
  double r = std::round(value * 100) / 100;
  if (r == 0) r = 0;  // no "-0"
  set(name, QString::number(r, 'g', 12));
}

void TemplateNode::remove(const QString& name) {
  attributes.removeIf([&](const QPair<QString, QString>& a) { return a.first == name; });
}

bool isBandElement(const QString& e) {
  static const QStringList bands = {"ReportTitle", "PageHeader", "GroupHeader",  "MasterData",
                                    "DetailData",  "GroupFooter", "PageFooter", "ReportSummary"};
  return bands.contains(e);
}

bool isObjectElement(const QString& e) {
  static const QStringList objects = {"Memo", "Line", "Rect", "Picture", "QRCode"};
  return objects.contains(e);
}

namespace {

// Objects and variables are leaves: their body is text. Everything above holds elements.
TemplateNode readNode(QXmlStreamReader& x, int depth) {
  TemplateNode n;
  n.element = x.name().toString();
  for (const QXmlStreamAttribute& a : x.attributes()) n.attributes.append({a.name().toString(), a.value().toString()});
  if (depth >= 3 || n.element == u"Variable") {
    n.text = x.readElementText(QXmlStreamReader::IncludeChildElements);
    return n;
  }
  QStringList comments;
  while (!x.atEnd()) {
    const QXmlStreamReader::TokenType t = x.readNext();
    if (t == QXmlStreamReader::StartElement) {
      n.children.push_back(readNode(x, depth + 1));
      n.children.back().comments = std::exchange(comments, {});
    } else if (t == QXmlStreamReader::Comment) {
      comments << x.text().toString();
    } else if (t == QXmlStreamReader::EndElement) {
      break;
    }
  }
  n.closingComments = comments;
  return n;
}

void writeNode(QXmlStreamWriter& w, const TemplateNode& n) {
  for (const QString& c : n.comments) w.writeComment(c);
  const bool leaf = n.children.empty();
  if (leaf && n.text.isEmpty()) w.writeEmptyElement(n.element);
  else w.writeStartElement(n.element);
  for (const auto& a : n.attributes) w.writeAttribute(a.first, a.second);
  if (leaf) {
    if (!n.text.isEmpty()) {
      w.writeCharacters(n.text);
      w.writeEndElement();
    }
    return;
  }
  for (const TemplateNode& c : n.children) writeNode(w, c);
  for (const QString& c : n.closingComments) w.writeComment(c);
  w.writeEndElement();
}

}  // namespace

TemplateNode readTemplate(const QString& xml) {
  Report check;
  check.loadFromString(xml);  // the engine's verdict and message come first
  QXmlStreamReader x(xml);
  QStringList comments;  // between the declaration and the report
  while (!x.atEnd() && x.readNext() != QXmlStreamReader::StartElement)
    if (x.tokenType() == QXmlStreamReader::Comment) comments << x.text().toString();
  TemplateNode root = readNode(x, 0);
  root.comments = comments;
  if (x.hasError())
    throw ReportError(QStringLiteral("Modelo de relatório inválido (linha %1): %2").arg(x.lineNumber()).arg(x.errorString()));
  return root;
}

QString readTemplateText(const QString& path) {
  const pk::FileBytes f = pk::readRegularFile(QFile::encodeName(path).toStdString(), std::size_t(kMaxTemplateBytes));
  if (f.status == pk::FileBytes::Status::Missing)
    throw ReportError(QStringLiteral("Modelo de relatório não encontrado: %1").arg(path));
  if (!f.read())
    throw ReportError(
        QStringLiteral("Não foi possível ler o modelo de relatório %1: %2").arg(path, QString::fromStdString(f.reason)));
  return QString::fromUtf8(f.bytes.data(), qsizetype(f.bytes.size()));
}

TemplateNode readTemplateFile(const QString& path) { return readTemplate(readTemplateText(path)); }

QString writeTemplate(const TemplateNode& report) {
  // The file is written as UTF-8, so that is what the declaration says.
  QString body;
  QXmlStreamWriter w(&body);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(2);
  writeNode(w, report);
  w.writeEndDocument();
  QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + body.trimmed();
  return out + u'\n';
}

void saveTemplateFile(const TemplateNode& report, const QString& path) {
  const QString xml = writeTemplate(report);
  {
    Report check;
    check.loadFromString(xml);  // never write what the engine could not read back
  }
  const QByteArray bytes = xml.toUtf8();
  QFileInfo target(path);
  auto fail = [&](const QString& why) {
    return ReportError(QStringLiteral("Não foi possível gravar o modelo de relatório %1: %2").arg(path, why));
  };
  QTemporaryFile tmp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
  if (!tmp.open()) throw fail(tmp.errorString());
  if (tmp.write(bytes) != bytes.size() || !tmp.flush()) throw fail(tmp.errorString());
  if (::fsync(tmp.handle()) != 0) throw fail(QString::fromLocal8Bit(std::strerror(errno)));
  if (target.exists()) {
    // The backup is a copy: the template itself stays in place until the rename replaces it.
    const QString backup = path + QStringLiteral(".bak");
    QFile::remove(backup);
    if (!QFile::copy(path, backup)) throw fail(QStringLiteral("a cópia de segurança %1 não pôde ser criada").arg(backup));
    tmp.setPermissions(QFile(path).permissions());
  } else {
    tmp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  }
  tmp.close();
  if (std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
    throw fail(QString::fromLocal8Bit(std::strerror(errno)));
  tmp.setAutoRemove(false);  // it is the template now
}

}  // namespace pk::report
