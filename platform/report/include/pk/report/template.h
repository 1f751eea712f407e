#pragma once
// A template as its element tree (FORMAT.md): what the designer edits and writes back. Reading
// checks the text with the engine's own loader first, so a tree only ever holds a template the
// engine accepts; writing checks the written text the same way before anything reaches the disk.
#include <vector>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace pk::report {

// One element: the report, a page, a band, an object, the variables or one variable. Attributes
// keep their file order and every attribute the element had, known to the editor or not.
struct TemplateNode {
  QString element;
  QList<QPair<QString, QString>> attributes;
  QString text;  // the body of a leaf element (a memo's text, a QR code's text), exactly as it stands
  std::vector<TemplateNode> children;
  // Comments kept where the file had them: those just before this element (for the report, those
  // after the declaration) and those after its last child, before its end tag.
  QStringList comments, closingComments;

  bool has(const QString& name) const;
  QString attribute(const QString& name, const QString& fallback = {}) const;
  double number(const QString& name, double fallback) const;
  // An empty value removes the attribute (the engine's default applies again).
  void set(const QString& name, const QString& value);
  void setNumber(const QString& name, double value);
  void remove(const QString& name);
  bool operator==(const TemplateNode& o) const {
    return element == o.element && attributes == o.attributes && text == o.text && children == o.children &&
           comments == o.comments && closingComments == o.closingComments;
  }
};

// Element names of the format.
bool isBandElement(const QString& element);
bool isObjectElement(const QString& element);

// Reads a template. Throws ReportError with the engine's message when the engine would not load it
// (not XML, an unknown element, a band without its data set, an expression that does not parse...).
TemplateNode readTemplate(const QString& xml);
// The same from a file; a file that cannot be read is a ReportError naming it.
TemplateNode readTemplateFile(const QString& path);
// A template file's text, read only when it is a regular file of at most kMaxTemplateBytes (a pipe, a
// device or a folder in its place is refused at once, saying so): ReportError naming it otherwise,
// "Modelo de relatório não encontrado: <path>" when nothing is there.
constexpr qsizetype kMaxTemplateBytes = 64 * 1024 * 1024;
QString readTemplateText(const QString& path);

// UTF-8 XML of the tree (the UTF-8 declaration, the comments, two-space indentation; leaf bodies kept
// as they stand).
QString writeTemplate(const TemplateNode& report);

// Writes the tree to `path` whole: checked by the engine's loader, written to a temporary file in
// the same folder, flushed, and renamed over the template, so the template is either the old one
// or the new one, never a half. The previous file is kept beside it as `<path>.bak`. Throws
// ReportError (the template then stays as it was).
void saveTemplateFile(const TemplateNode& report, const QString& path);

}  // namespace pk::report
