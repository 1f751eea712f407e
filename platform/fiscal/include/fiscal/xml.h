#pragma once
// XML document model on libxml2, and the writer and reader bases of every document layout.
//
// TFiscalXmlNode is a light handle (copyable, may be null) to an element owned by its document.
// Look-ups by "local name" ignore any namespace prefix and compare exactly (case matters).
// The document writes itself with our own serialiser: no XML declaration unless asked, no added
// whitespace, empty elements as an opening and a closing tag, and every value escaped
// (text: & < > " ' as &amp; &lt; &gt; &quot; &#39;; attributes the same plus tab/CR/LF as references).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fiscal/datetime.h"

using xmlNodePtr = struct _xmlNode*;
using xmlDocPtr = struct _xmlDoc*;

namespace fiscal {

class TFiscalXmlDocument;

class TFiscalXmlNode {
 public:
  TFiscalXmlNode() = default;
  explicit TFiscalXmlNode(xmlNodePtr n) : n_(n) {}
  explicit operator bool() const { return n_ != nullptr; }
  bool operator==(const TFiscalXmlNode& o) const { return n_ == o.n_; }
  xmlNodePtr raw() const { return n_; }

  std::string Name() const;          // qualified name as written ("ns2:Rps" or "Rps")
  std::string LocalName() const;     // "Rps"
  std::string Prefix() const;        // "ns2" or empty
  std::string NamespaceURI() const;  // of the element's own namespace, empty when none

  // Text content: every descendant text (and CDATA) joined, entities decoded.
  std::string Content() const;
  // Replaces the children by one text node holding `text` as it stands (escaped on output).
  void SetContent(std::string_view text);

  // Attributes by their qualified name (as written, e.g. "Id", "xmlns:ds" is not an attribute).
  bool HasAttribute(std::string_view name) const;
  std::string GetAttribute(std::string_view name) const;  // empty when absent
  void SetAttribute(std::string_view name, std::string_view value);
  void RemoveAttribute(std::string_view name);
  std::vector<std::pair<std::string, std::string>> Attributes() const;

  // Declares `uri` on this element and puts the element in it (`prefix` empty = default namespace).
  void SetNamespace(std::string_view uri, std::string_view prefix = {});
  // Only declares a namespace on this element (xmlns or xmlns:prefix attribute), element unchanged.
  void DeclareNamespace(std::string_view uri, std::string_view prefix = {});

  // Element children, document order.
  std::vector<TFiscalXmlNode> Childs() const;
  TFiscalXmlNode Parent() const;  // null at the root
  // First direct child element with this local name (any namespace), or null.
  TFiscalXmlNode FindAnyNs(std::string_view localName) const;
  // Every direct child element with this local name, document order.
  std::vector<TFiscalXmlNode> FindAllAnyNs(std::string_view localName) const;
  // First descendant element (depth first, document order) with this local name, or null.
  TFiscalXmlNode FindDescendantAnyNs(std::string_view localName) const;

  // Appends an element (made by the document's CreateElement, or moved from elsewhere in the same
  // document). A null node adds nothing. Returns `child`.
  TFiscalXmlNode AppendChild(TFiscalXmlNode child);
  // Shortcut: new element `name` with text `content` appended here.
  TFiscalXmlNode AddChild(std::string_view name, std::string_view content = {});
  // Removes and frees this element with its subtree (the handle is null afterwards).
  void Remove();

  // The element with its tags, as a text that parses on its own: namespace declarations in scope
  // that the subtree uses are declared on its outermost tag.
  std::string OuterXml() const;
  // OuterXml with every namespace declaration in scope where the element stands, used or not, where a
  // text in it holds markup: a document escaped or in CDATA there, decoded in place, keeps the prefixes
  // its reply declared around it. Without such a text, OuterXml.
  std::string OuterXmlInScope() const;
  // The element as text with every element and attribute by its local name and no namespace declared:
  // a document's kind told by its text whatever prefixes its writer chose. Never kept or read as the
  // document (it is in no namespace; a signature in it no longer holds).
  std::string LocalNamesXml() const;
  // The serialised children (no tags of this element); each child element as its OuterXml, so a
  // SOAP Body's content keeps the namespace declarations its prefixes need.
  std::string InnerXml() const;
  // The serialised children as they stand: only the declarations made inside them, none of those made
  // on this element or above it (for moving the content under another element that declares them).
  std::string InnerXmlAsWritten() const;

 private:
  xmlNodePtr n_ = nullptr;
};

class TFiscalXmlDocument {
 public:
  TFiscalXmlDocument();
  ~TFiscalXmlDocument();
  TFiscalXmlDocument(const TFiscalXmlDocument&) = delete;
  TFiscalXmlDocument& operator=(const TFiscalXmlDocument&) = delete;

  void Clear();
  // Parses `xml` (UTF-8, or as its declaration says). Throws EFiscalDFeException with the parser's
  // message on malformed text. No network access, no external entities.
  void LoadFromXml(std::string_view xml);
  // Parses `xml`, a document that stood as text inside `escopo` (escaped or in CDATA): a prefix it uses
  // without declaring it is bound as it was in scope there, declared on the root. Whether any was.
  bool LoadFromXml(std::string_view xml, const TFiscalXmlNode& escopo);
  TFiscalXmlNode Root() const;
  void SetRoot(TFiscalXmlNode node);
  // A new element of this document, not yet placed. `ns`/`prefix` put it in a namespace and declare it.
  TFiscalXmlNode CreateElement(std::string_view name, std::string_view ns = {}, std::string_view prefix = {});
  // The whole document as text (no declaration unless `withDeclaration`), see the header comment.
  std::string Xml(bool withDeclaration = false) const;

  xmlDocPtr raw() const { return doc_; }

 private:
  xmlDocPtr doc_ = nullptr;
};

// Escapes & < > " ' as the writer does (used for values put into XML built as text).
std::string XmlEscape(std::string_view text);

// Field types of typed writing and reading (order matters: stored as ordinals by some layouts).
enum TFiscalTipoCampo {
  tcStr, tcInt, tcInt64, tcDat, tcDatHor, tcEsp, tcDe2, tcDe3, tcDe4, tcDe5, tcDe6, tcDe7, tcDe8, tcDe10,
  tcHor, tcDatCFe, tcHorCFe, tcDatVcto, tcDatHorCFe, tcBool, tcStrOrig, tcNumStr, tcDatUSA
};

// A value handed to the typed writer: text, number (also a TDateTime) or flag.
struct TFiscalValor {
  enum Kind { vkText, vkNumber, vkBool } kind = vkText;
  std::string text;
  double number = 0;
  bool flag = false;
  TFiscalValor() = default;
  TFiscalValor(std::string s) : kind(vkText), text(std::move(s)) {}
  TFiscalValor(std::string_view s) : kind(vkText), text(s) {}
  TFiscalValor(const char* s) : kind(vkText), text(s ? s : "") {}
  TFiscalValor(int v) : kind(vkNumber), number(v) {}
  TFiscalValor(long v) : kind(vkNumber), number(static_cast<double>(v)) {}
  TFiscalValor(long long v) : kind(vkNumber), number(static_cast<double>(v)) {}
  TFiscalValor(double v) : kind(vkNumber), number(v) {}
  TFiscalValor(bool v) : kind(vkBool), flag(v) {}
};

class TFiscalXmlWriterOptions {
 public:
  virtual ~TFiscalXmlWriterOptions() = default;
  char DecimalChar = '.';
  bool SomenteValidar = false;
  bool RetirarEspacos = true;
  bool RetirarAcentos = true;
  bool IdentarXML = false;
  bool SuprimirDecimais = false;
  std::string FormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
  std::string QuebraLinha = ";";
};

// Base of every document writer: owns the document, the options and the alert lines.
class TFiscalXmlWriter {
 public:
  TFiscalXmlWriter();
  virtual ~TFiscalXmlWriter();

  TFiscalXmlDocument& Document() { return *document_; }
  std::vector<std::string>& ListaDeAlertas() { return alertas_; }
  TFiscalXmlWriterOptions& Opcoes() { return *opcoes_; }
  void SetOpcoes(std::unique_ptr<TFiscalXmlWriterOptions> o) { opcoes_ = std::move(o); }
  std::string PrefixoPadrao;

  // A new element of the document; with PrefixoPadrao set, named PrefixoPadrao + ":" + name.
  virtual TFiscalXmlNode CriarElemento(std::string_view name, std::string_view ns = {}, std::string_view prefix = {});
  // Typed node creation: formats `valor` by `tipo`, checks lengths, collects alerts and makes the
  // element (or nothing). occurrence: 1 required, 0 optional, negative never written.
  // `atributo` "name=value" is set on the element when not empty.
  virtual TFiscalXmlNode AdicionarNo(TFiscalTipoCampo tipo, std::string_view id, std::string_view tag, int min,
                                     int max, int ocorrencia, const TFiscalValor& valor,
                                     std::string_view descricao = {}, bool parseTexto = true,
                                     std::string_view atributo = {});
  // The options object; derived writers return their own subclass (called by the constructor of
  // the derived class through InicializarOpcoes()).
  virtual std::unique_ptr<TFiscalXmlWriterOptions> CriarOpcoes();
  void InicializarOpcoes() { opcoes_ = CriarOpcoes(); }

  // Adds an alert line built from FormatoAlerta (nothing for a blank message).
  void AdicionarAlerta(std::string_view id, std::string_view tag, std::string_view descricao, std::string_view msg);
  // The text content that AdicionarNo writes with parse text on (accents, code page, blanks, breaks).
  std::string ParseTexto(std::string_view text) const;
  // The text form of a value by type (empty text means "empty value"), without length checks.
  std::string FormatarValor(TFiscalTipoCampo tipo, const TFiscalValor& valor, int& min, int& max, int ocorrencia,
                            bool& vazio) const;

 private:
  std::unique_ptr<TFiscalXmlDocument> document_;
  std::unique_ptr<TFiscalXmlWriterOptions> opcoes_;
  std::vector<std::string> alertas_;
};

// What ObterConteudo gives: the trimmed text and its typed readings.
struct TFiscalConteudo {
  std::string text;
  long long integer = 0;
  double number = 0;  // decimals, and date-times (TDateTime) for the date and time types
  bool flag = false;
  std::string AsString() const { return text; }
  long long AsInteger() const { return integer; }
  double AsFloat() const { return number; }
  TDateTime AsDateTime() const { return number; }
  bool AsBool() const { return flag; }
};

// Base of every document reader.
class TFiscalXmlReader {
 public:
  TFiscalXmlReader();
  virtual ~TFiscalXmlReader();
  std::string Arquivo;  // the text to read; readers may rewrite it
  TFiscalXmlDocument& Document() { return *document_; }
  // Parses Arquivo into Document (throws on malformed text).
  void CarregarDocumento();
  // The node's trimmed text read by type; a null node gives the type's empty value.
  // tcInt/tcInt64: the digits as an integer (0 when none); decimals: "," or "." as separator;
  // tcDat/tcDatHor: year-month-day [time]; tcDatVcto: dd/mm/yyyy; tcHor: hh:mm:ss; tcBool: "true"/"1".
  static TFiscalConteudo ObterConteudo(const TFiscalXmlNode& node, TFiscalTipoCampo tipo);
  // Lenient number reading: both "," and "." as decimal separator, earlier separators dropped.
  static double LerNumero(std::string_view text);

 private:
  std::unique_ptr<TFiscalXmlDocument> document_;
};

}  // namespace fiscal
