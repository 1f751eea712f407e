#include "fiscal/xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <pk/codepage.h>
#include <pk/ini.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "internal.h"

namespace fiscal {

namespace {

const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
std::string S(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : std::string(); }

std::string localOf(const xmlNode* n) {
  std::string name = S(n->name);
  size_t c = name.find(':');
  return c == std::string::npos ? name : name.substr(c + 1);
}

bool isElement(const xmlNode* n) { return n && n->type == XML_ELEMENT_NODE; }

void escapeText(std::string& out, const xmlChar* p) {
  if (p) detail::AppendXmlEscaped(out, reinterpret_cast<const char*>(p), detail::XmlEscape::Text);
}

void escapeAttr(std::string& out, const std::string& v) { detail::AppendXmlEscaped(out, v, detail::XmlEscape::Attribute); }

std::string qname(const xmlNode* n) {
  if (n->ns && n->ns->prefix) return S(n->ns->prefix) + ":" + S(n->name);
  return S(n->name);
}

std::string attrValue(const xmlAttr* a) {
  xmlChar* v = xmlNodeListGetString(a->doc, a->children, 1);
  std::string s = S(v);
  xmlFree(v);
  return s;
}

void writeNsDecl(std::string& out, const xmlNs* ns) {
  out += ns->prefix ? " xmlns:" + S(ns->prefix) + "=\"" : std::string(" xmlns=\"");
  escapeAttr(out, S(ns->href));
  out += '"';
}

// `local`: every element and attribute by its local name, no namespace declared (see LocalNamesXml).
void serialize(const xmlNode* n, std::string& out, const std::vector<const xmlNs*>* extra, bool local = false) {
  switch (n->type) {
    case XML_ELEMENT_NODE: {
      std::string name = local ? localOf(n) : qname(n);
      out += '<';
      out += name;
      if (extra && !local)
        for (const xmlNs* ns : *extra) writeNsDecl(out, ns);
      if (!local)
        for (const xmlNs* ns = n->nsDef; ns; ns = ns->next) writeNsDecl(out, ns);
      for (const xmlAttr* a = n->properties; a; a = a->next) {
        out += ' ';
        if (a->ns && a->ns->prefix && !local) { out += S(a->ns->prefix); out += ':'; }
        out += S(a->name);
        out += "=\"";
        escapeAttr(out, attrValue(a));
        out += '"';
      }
      out += '>';
      for (const xmlNode* c = n->children; c; c = c->next) serialize(c, out, nullptr, local);
      out += "</";
      out += name;
      out += '>';
      break;
    }
    case XML_TEXT_NODE: escapeText(out, n->content); break;
    case XML_CDATA_SECTION_NODE: {
      std::string s = S(n->content);
      size_t p = 0;
      while ((p = s.find("]]>", p)) != std::string::npos) { s.replace(p, 3, "]]]]><![CDATA[>"); p += 15; }
      out += "<![CDATA[" + s + "]]>";
      break;
    }
    case XML_COMMENT_NODE: out += "<!--" + S(n->content) + "-->"; break;
    case XML_PI_NODE:
      out += "<?" + S(n->name);
      if (n->content && *n->content) out += " " + S(n->content);
      out += "?>";
      break;
    case XML_ENTITY_REF_NODE: out += "&" + S(n->name) + ";"; break;
    default: break;
  }
}

// Namespaces the subtree uses but declares outside itself.
void collectOuterNs(const xmlNode* top, const xmlNode* n, std::vector<const xmlNs*>& out, std::set<std::string>& seen) {
  auto declaredInside = [&](const xmlNs* ns) {
    for (const xmlNode* p = n; p; p = p->parent) {
      for (const xmlNs* d = p->nsDef; d; d = d->next)
        if (d == ns) return true;
      if (p == top) break;
    }
    return false;
  };
  auto want = [&](const xmlNs* ns) {
    if (!ns || declaredInside(ns)) return;
    std::string key = S(ns->prefix);
    if (seen.insert(key).second) out.push_back(ns);
  };
  want(n->ns);
  for (const xmlAttr* a = n->properties; a; a = a->next) want(a->ns);
  for (const xmlNode* c = n->children; c; c = c->next)
    if (isElement(c)) collectOuterNs(top, c, out, seen);
}

// Whether a text or CDATA section under the element holds a "<": a document, maybe, escaped or in CDATA.
bool TemTextoComMarcacao(const xmlNode* n) {
  for (const xmlNode* c = n->children; c; c = c->next) {
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content &&
        std::strchr(reinterpret_cast<const char*>(c->content), '<'))
      return true;
    if (isElement(c) && TemTextoComMarcacao(c)) return true;
  }
  return false;
}

// Unplaced elements made by CreateElement, freed with the document when never placed.
struct Pending {
  std::vector<xmlNodePtr> nodes;
};
Pending* pendingOf(xmlDocPtr d) { return static_cast<Pending*>(d->_private); }

}  // namespace

namespace {
// Schemas and documents may name outside resources; only local files are ever read.
xmlExternalEntityLoader g_defaultLoader = nullptr;
thread_local std::string t_schemaFolder;

thread_local const std::function<void(const std::string&, bool)>* t_loadedFiles = nullptr;

// The file of the schema folder named like the last step of a remote address (whether it exists
// or not), when the address may be read from there.
std::string schemaFolderFile(const std::string& url) {
  if (t_schemaFolder.empty()) return {};
  const size_t colon = url.find("://");
  const std::string scheme = url.substr(0, colon);
  if (scheme != "http" && scheme != "https") return {};
  std::string name = url.substr(url.find_last_of('/') + 1);
  if (name.empty() || name == "." || name == "..") return {};
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return {};
  return (std::filesystem::path(t_schemaFolder) / name).string();
}

// The file of the schema folder named like the last step of a remote address, when there is one.
std::string localSchemaFile(const std::string& url) {
  const std::string file = schemaFolderFile(url);
  std::error_code ec;
  return !file.empty() && std::filesystem::is_regular_file(file, ec) ? file : std::string();
}

xmlParserInputPtr localOnlyLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
  if (url) {
    std::string u(url);
    size_t colon = u.find("://");
    if (colon != std::string::npos && u.compare(0, colon, "file") != 0) {
      // Recorded even when missing: a file that appears later changes what the schema compiles to.
      if (t_loadedFiles) {
        const std::string file = schemaFolderFile(u);
        if (!file.empty()) (*t_loadedFiles)(file, true);
      }
      const std::string local = localSchemaFile(u);
      if (local.empty() || !g_defaultLoader) return nullptr;
      return g_defaultLoader(local.c_str(), id, ctxt);
    }
  }
  if (url && t_loadedFiles) (*t_loadedFiles)(url, false);
  return g_defaultLoader ? g_defaultLoader(url, id, ctxt) : nullptr;
}

void noXmlMessages(void*, const char*, ...) {}

// No platform sends a DTD, and one lets a small document expand its entities without limit: the
// parser stops at the DOCTYPE, before any declaration in it is read.
void refuseDtd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* c = static_cast<xmlParserCtxtPtr>(ctx);
  *static_cast<bool*>(c->_private) = true;
  xmlStopParser(c);
}
}  // namespace

namespace detail {
void SetSchemaFolder(const std::string& folder) { t_schemaFolder = folder; }
void SetLoadedFilesRecorder(const std::function<void(const std::string&, bool)>* recorder) {
  t_loadedFiles = recorder;
}
void InitXml() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    g_defaultLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(localOnlyLoader);
    xmlThrDefSetGenericErrorFunc(nullptr, noXmlMessages);
  });
  // Errors are reported through our exceptions and messages, never printed (per-thread setting).
  xmlSetGenericErrorFunc(nullptr, noXmlMessages);
}
xmlDocPtr ParseDoc(std::string_view xml) {
  InitXml();
  xml = WithoutUtf8Bom(xml);  // documents saved by other programs often start with one
  xmlParserCtxtPtr ctx = xmlNewParserCtxt();
  if (!ctx) throw EFiscalDFeException("Falha ao criar o analisador XML");
  bool hasDtd = false;
  ctx->_private = &hasDtd;
  ctx->sax->internalSubset = refuseDtd;
  xmlDocPtr d = xmlCtxtReadMemory(ctx, xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  const bool ok = !hasDtd && d && xmlDocGetRootElement(d);
  std::string msg = "XML inválido";
  if (const xmlError* e = xmlCtxtGetLastError(ctx); !ok && !hasDtd && e && e->message)
    msg += " (linha " + std::to_string(e->line) + "): " + Trim(e->message);
  xmlFreeParserCtxt(ctx);
  if (ok) return d;
  if (d) xmlFreeDoc(d);
  if (hasDtd) throw EFiscalDtdException(msg + ": documento com DTD (DOCTYPE) não é aceito");
  throw EFiscalDFeException(msg);
}

std::string SerializeDoc(xmlDocPtr doc, bool withDeclaration) {
  std::string out;
  if (withDeclaration) out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  for (const xmlNode* c = doc->children; c; c = c->next) serialize(c, out, nullptr);
  return out;
}
}  // namespace detail

// ---- node ----

std::string TFiscalXmlNode::Name() const { return n_ ? qname(n_) : std::string(); }
std::string TFiscalXmlNode::LocalName() const { return n_ ? localOf(n_) : std::string(); }
std::string TFiscalXmlNode::Prefix() const {
  if (!n_) return {};
  if (n_->ns && n_->ns->prefix) return S(n_->ns->prefix);
  std::string name = S(n_->name);
  size_t c = name.find(':');
  return c == std::string::npos ? std::string() : name.substr(0, c);
}
std::string TFiscalXmlNode::NamespaceURI() const { return n_ && n_->ns ? S(n_->ns->href) : std::string(); }

std::string TFiscalXmlNode::Content() const {
  if (!n_) return {};
  xmlChar* c = xmlNodeGetContent(n_);
  std::string s = S(c);
  xmlFree(c);
  return s;
}

void TFiscalXmlNode::SetContent(std::string_view text) {
  if (!n_) return;
  xmlNodeSetContent(n_, nullptr);  // frees the children
  std::string t(text);
  xmlAddChild(n_, xmlNewDocTextLen(n_->doc, X(t), static_cast<int>(t.size())));
}

bool TFiscalXmlNode::HasAttribute(std::string_view name) const {
  if (!n_) return false;
  for (const xmlAttr* a = n_->properties; a; a = a->next) {
    std::string qn = (a->ns && a->ns->prefix) ? S(a->ns->prefix) + ":" + S(a->name) : S(a->name);
    if (qn == name) return true;
  }
  return false;
}

std::string TFiscalXmlNode::GetAttribute(std::string_view name) const {
  if (!n_) return {};
  for (const xmlAttr* a = n_->properties; a; a = a->next) {
    std::string qn = (a->ns && a->ns->prefix) ? S(a->ns->prefix) + ":" + S(a->name) : S(a->name);
    if (qn == name) return attrValue(a);
  }
  return {};
}

void TFiscalXmlNode::SetAttribute(std::string_view name, std::string_view value) {
  if (!n_) return;
  std::string nm(name), v(value);
  if (nm == "xmlns" || nm.rfind("xmlns:", 0) == 0) {
    DeclareNamespace(v, nm.size() > 6 ? nm.substr(6) : std::string());
    return;
  }
  RemoveAttribute(nm);
  xmlAttrPtr a = xmlNewProp(n_, X(nm), nullptr);
  xmlAddChild(reinterpret_cast<xmlNodePtr>(a), xmlNewDocText(n_->doc, X(v)));
}

void TFiscalXmlNode::RemoveAttribute(std::string_view name) {
  if (!n_) return;
  for (xmlAttrPtr a = n_->properties; a; a = a->next) {
    std::string qn = (a->ns && a->ns->prefix) ? S(a->ns->prefix) + ":" + S(a->name) : S(a->name);
    if (qn == name) { xmlRemoveProp(a); return; }
  }
}

std::vector<std::pair<std::string, std::string>> TFiscalXmlNode::Attributes() const {
  std::vector<std::pair<std::string, std::string>> out;
  if (!n_) return out;
  for (const xmlAttr* a = n_->properties; a; a = a->next) {
    std::string qn = (a->ns && a->ns->prefix) ? S(a->ns->prefix) + ":" + S(a->name) : S(a->name);
    out.emplace_back(qn, attrValue(a));
  }
  return out;
}

void TFiscalXmlNode::DeclareNamespace(std::string_view uri, std::string_view prefix) {
  if (!n_) return;
  std::string u(uri), p(prefix);
  for (xmlNsPtr d = n_->nsDef; d; d = d->next)
    if (S(d->prefix) == p) {
      xmlFree(const_cast<xmlChar*>(d->href));
      d->href = xmlStrdup(X(u));
      return;
    }
  xmlNewNs(n_, X(u), p.empty() ? nullptr : X(p));
}

void TFiscalXmlNode::SetNamespace(std::string_view uri, std::string_view prefix) {
  if (!n_) return;
  DeclareNamespace(uri, prefix);
  std::string p(prefix);
  for (xmlNsPtr d = n_->nsDef; d; d = d->next)
    if (S(d->prefix) == p) { xmlSetNs(n_, d); break; }
}

std::vector<TFiscalXmlNode> TFiscalXmlNode::Childs() const {
  std::vector<TFiscalXmlNode> out;
  if (!n_) return out;
  for (xmlNodePtr c = n_->children; c; c = c->next)
    if (isElement(c)) out.emplace_back(c);
  return out;
}

TFiscalXmlNode TFiscalXmlNode::Parent() const {
  if (!n_ || !isElement(n_->parent)) return {};
  return TFiscalXmlNode(n_->parent);
}

TFiscalXmlNode TFiscalXmlNode::FindAnyNs(std::string_view localName) const {
  if (!n_) return {};
  for (xmlNodePtr c = n_->children; c; c = c->next)
    if (isElement(c) && localOf(c) == localName) return TFiscalXmlNode(c);
  return {};
}

std::vector<TFiscalXmlNode> TFiscalXmlNode::FindAllAnyNs(std::string_view localName) const {
  std::vector<TFiscalXmlNode> out;
  if (!n_) return out;
  for (xmlNodePtr c = n_->children; c; c = c->next)
    if (isElement(c) && localOf(c) == localName) out.emplace_back(c);
  return out;
}

TFiscalXmlNode TFiscalXmlNode::FindDescendantAnyNs(std::string_view localName) const {
  if (!n_) return {};
  // Iterative walk: documents can be deep.
  xmlNodePtr c = n_->children;
  while (c) {
    if (isElement(c) && localOf(c) == localName) return TFiscalXmlNode(c);
    if (isElement(c) && c->children) { c = c->children; continue; }
    while (c && !c->next) {
      c = c->parent;
      if (c == n_) return {};
    }
    if (c) c = c->next;
  }
  return {};
}

namespace {
// Unprefixed elements made without a namespace take the default namespace in scope, as they would
// when the text is read back: the tree then says what the serialised text says.
void adoptDefaultNs(xmlNodePtr n) {
  for (xmlNodePtr c = n; c;) {
    if (c->type == XML_ELEMENT_NODE && !c->ns && !std::strchr(reinterpret_cast<const char*>(c->name), ':'))
      if (xmlNsPtr d = xmlSearchNs(c->doc, c, nullptr)) xmlSetNs(c, d);
    if (c->type == XML_ELEMENT_NODE && c->children) { c = c->children; continue; }
    while (c && c != n && !c->next) c = c->parent;
    if (!c || c == n) break;
    c = c->next;
  }
}
}  // namespace

TFiscalXmlNode TFiscalXmlNode::AppendChild(TFiscalXmlNode child) {
  if (!n_ || !child) return child;
  if (child.n_->parent) xmlUnlinkNode(child.n_);
  if (Pending* p = n_->doc ? pendingOf(n_->doc) : nullptr)
    std::erase(p->nodes, child.n_);
  xmlAddChild(n_, child.n_);
  adoptDefaultNs(child.n_);
  return child;
}

TFiscalXmlNode TFiscalXmlNode::AddChild(std::string_view name, std::string_view content) {
  if (!n_) return {};
  std::string nm(name);
  xmlNodePtr c = xmlNewDocNode(n_->doc, nullptr, X(nm), nullptr);
  xmlAddChild(n_, c);
  adoptDefaultNs(c);
  TFiscalXmlNode node(c);
  if (!content.empty()) node.SetContent(content);
  return node;
}

void TFiscalXmlNode::Remove() {
  if (!n_) return;
  if (n_->doc && xmlDocGetRootElement(n_->doc) == n_) {
    xmlUnlinkNode(n_);
  } else {
    xmlUnlinkNode(n_);
  }
  if (Pending* p = n_->doc ? pendingOf(n_->doc) : nullptr) std::erase(p->nodes, n_);
  xmlFreeNode(n_);
  n_ = nullptr;
}

std::string TFiscalXmlNode::OuterXml() const {
  if (!n_) return {};
  std::vector<const xmlNs*> extra;
  std::set<std::string> seen;
  collectOuterNs(n_, n_, extra, seen);
  std::string out;
  serialize(n_, out, &extra);
  return out;
}

std::string TFiscalXmlNode::OuterXmlInScope() const {
  if (!n_) return {};
  std::vector<const xmlNs*> extra;
  std::set<std::string> seen;
  collectOuterNs(n_, n_, extra, seen);
  // The rest of what is in scope (nearest declaration of each prefix first), but not what the element
  // declares itself (written with its own tag), where a text in it holds markup.
  if (xmlNsPtr* todas = TemTextoComMarcacao(n_) ? xmlGetNsList(n_->doc, n_) : nullptr) {
    for (xmlNsPtr* ns = todas; *ns; ++ns) {
      bool propria = false;
      for (const xmlNs* d = n_->nsDef; d && !propria; d = d->next) propria = d == *ns;
      if (!propria && seen.insert(S((*ns)->prefix)).second) extra.push_back(*ns);
    }
    xmlFree(todas);
  }
  std::string out;
  serialize(n_, out, &extra);
  return out;
}

std::string TFiscalXmlNode::LocalNamesXml() const {
  if (!n_) return {};
  std::string out;
  serialize(n_, out, nullptr, true);
  return out;
}

std::string TFiscalXmlNode::InnerXmlAsWritten() const {
  if (!n_) return {};
  std::string out;
  for (xmlNodePtr c = n_->children; c; c = c->next) serialize(c, out, nullptr);
  return out;
}

std::string TFiscalXmlNode::InnerXml() const {
  if (!n_) return {};
  std::string out;
  for (xmlNodePtr c = n_->children; c; c = c->next) {
    if (isElement(c)) out += TFiscalXmlNode(c).OuterXml();  // keeps the prefixes it uses bound
    else serialize(c, out, nullptr);
  }
  return out;
}

// ---- document ----

TFiscalXmlDocument::TFiscalXmlDocument() {
  detail::InitXml();
  Clear();
}

static void freeDoc(xmlDocPtr d) {
  if (!d) return;
  if (Pending* p = pendingOf(d)) {
    for (xmlNodePtr n : p->nodes)
      if (!n->parent && xmlDocGetRootElement(d) != n) xmlFreeNode(n);
    delete p;
    d->_private = nullptr;
  }
  xmlFreeDoc(d);
}

TFiscalXmlDocument::~TFiscalXmlDocument() { freeDoc(doc_); }

void TFiscalXmlDocument::Clear() {
  freeDoc(doc_);
  doc_ = xmlNewDoc(BAD_CAST "1.0");
  doc_->_private = new Pending;
}

void TFiscalXmlDocument::LoadFromXml(std::string_view xml) {
  xmlDocPtr d = detail::ParseDoc(xml);
  freeDoc(doc_);
  doc_ = d;
  doc_->_private = new Pending;
}

bool TFiscalXmlDocument::LoadFromXml(std::string_view xml, const TFiscalXmlNode& escopo) {
  LoadFromXml(xml);
  xmlNodePtr raiz = xmlDocGetRootElement(doc_);
  xmlNodePtr onde = escopo.raw();
  if (!raiz || !onde) return false;
  bool ligou = false;
  // The parser keeps a name whose prefix is declared nowhere in the text whole ("a:Nota", in no namespace).
  const auto ligar = [&](xmlNodePtr n, xmlNsPtr& ns) {
    if (ns) return;
    const std::string nome = S(n->name);
    const size_t c = nome.find(':');
    if (c == std::string::npos || c == 0) return;
    const std::string prefixo = nome.substr(0, c);
    const xmlNs* fora = xmlSearchNs(onde->doc, onde, X(prefixo));
    if (!fora || !fora->href) return;
    xmlNsPtr aqui = xmlSearchNs(doc_, raiz, X(prefixo));
    if (!aqui) aqui = xmlNewNs(raiz, fora->href, X(prefixo));
    if (!aqui) return;
    xmlNodeSetName(n, X(nome.substr(c + 1)));
    ns = aqui;
    ligou = true;
  };
  for (xmlNodePtr c = raiz; c;) {
    if (c->type == XML_ELEMENT_NODE) {
      ligar(c, c->ns);
      for (xmlAttrPtr a = c->properties; a; a = a->next) ligar(reinterpret_cast<xmlNodePtr>(a), a->ns);
      if (c->children) {
        c = c->children;
        continue;
      }
    }
    while (c && c != raiz && !c->next) c = c->parent;
    if (!c || c == raiz) break;
    c = c->next;
  }
  return ligou;
}

TFiscalXmlNode TFiscalXmlDocument::Root() const { return TFiscalXmlNode(xmlDocGetRootElement(doc_)); }

void TFiscalXmlDocument::SetRoot(TFiscalXmlNode node) {
  if (!node) return;
  if (node.raw()->parent && node.raw()->parent != reinterpret_cast<xmlNodePtr>(doc_)) xmlUnlinkNode(node.raw());
  std::erase(pendingOf(doc_)->nodes, node.raw());
  xmlNodePtr old = xmlDocSetRootElement(doc_, node.raw());
  if (old && old != node.raw()) xmlFreeNode(old);
}

TFiscalXmlNode TFiscalXmlDocument::CreateElement(std::string_view name, std::string_view ns, std::string_view prefix) {
  std::string nm(name);
  xmlNodePtr n = xmlNewDocNode(doc_, nullptr, X(nm), nullptr);
  pendingOf(doc_)->nodes.push_back(n);
  TFiscalXmlNode node(n);
  if (!ns.empty()) node.SetNamespace(ns, prefix);
  return node;
}

std::string TFiscalXmlDocument::Xml(bool withDeclaration) const { return detail::SerializeDoc(doc_, withDeclaration); }

std::string XmlEscape(std::string_view text) {
  std::string out;
  std::string t(text);
  escapeText(out, X(t));
  return out;
}

// ---- writer ----

TFiscalXmlWriter::TFiscalXmlWriter()
    : document_(std::make_unique<TFiscalXmlDocument>()), opcoes_(std::make_unique<TFiscalXmlWriterOptions>()) {}
TFiscalXmlWriter::~TFiscalXmlWriter() = default;

std::unique_ptr<TFiscalXmlWriterOptions> TFiscalXmlWriter::CriarOpcoes() {
  return std::make_unique<TFiscalXmlWriterOptions>();
}

TFiscalXmlNode TFiscalXmlWriter::CriarElemento(std::string_view name, std::string_view ns, std::string_view prefix) {
  std::string nm = PrefixoPadrao.empty() ? std::string(name) : PrefixoPadrao + ":" + std::string(name);
  return document_->CreateElement(nm, ns, prefix);
}

void TFiscalXmlWriter::AdicionarAlerta(std::string_view id, std::string_view tag, std::string_view descricao,
                                       std::string_view msg) {
  if (detail::Trim(msg).empty()) return;
  std::string line = opcoes_->FormatoAlerta;
  auto rep = [&](const std::string& key, const std::string& val) {
    size_t p = 0;
    while ((p = line.find(key, p)) != std::string::npos) { line.replace(p, key.size(), val); p += val.size(); }
  };
  rep("%TAG%", std::string(tag));
  rep("%ID%", std::string(id));
  rep("%MSG%", std::string(msg));
  rep("%DESCRICAO%", detail::Trim(descricao));
  alertas_.push_back(line);
}

std::string TFiscalXmlWriter::ParseTexto(std::string_view text) const {
  std::string s = opcoes_->RetirarAcentos ? detail::FoldAccents(text, false) : std::string(text);
  // Through the single-byte code page only when it is text: bytes that are no UTF-8 stay as they are,
  // for the check of values sent to refuse them by their element, not read as single-byte letters.
  if (pk::codepage::isValidUtf8(s)) s = pk::codepage::cp1252ToUtf8(pk::codepage::utf8ToCp1252(s));
  if (opcoes_->RetirarEspacos) {
    std::string r;
    for (char c : s) if (!(c == ' ' && !r.empty() && r.back() == ' ')) r += c;
    s.swap(r);
  }
  if (!detail::Trim(s).empty()) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\r') {
        if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        r += opcoes_->QuebraLinha;
      } else if (s[i] == '\n') {
        r += opcoes_->QuebraLinha;
      } else {
        r += s[i];
      }
    }
    s.swap(r);
  }
  return detail::Trim(s);
}

namespace {

std::string numberText(double v) {
  if (std::floor(v) == v && std::fabs(v) < 1e15) {
    char b[32];
    std::snprintf(b, sizeof b, "%lld", static_cast<long long>(v));
    return b;
  }
  char b[64];
  std::snprintf(b, sizeof b, "%.15g", v);
  return b;
}

std::string valorTexto(const TFiscalValor& v) {
  switch (v.kind) {
    case TFiscalValor::vkText: return v.text;
    case TFiscalValor::vkNumber: return numberText(v.number);
    case TFiscalValor::vkBool: return v.flag ? "true" : "false";
  }
  return {};
}

// Rounds half away from zero at `dec` decimals, through a 15-digit text (as the money routines do).
double roundHalfAway(double v, int dec) {
  double scale = std::pow(10.0, dec);
  char b[64];
  std::snprintf(b, sizeof b, "%.15g", v * scale);
  double scaled = std::strtod(b, nullptr);
  return std::copysign(std::floor(std::fabs(scaled) + 0.5), scaled) / scale;
}

void padLeft(std::string& s, int min) {
  int len = static_cast<int>(detail::Utf8Length(s));
  if (len < min) s.insert(0, static_cast<size_t>(min - len), '0');
}

}  // namespace

std::string TFiscalXmlWriter::FormatarValor(TFiscalTipoCampo tipo, const TFiscalValor& valor, int& min, int& max,
                                            int ocorrencia, bool& vazio) const {
  std::string t;
  vazio = false;
  auto asNumber = [&](bool& ok) -> double {
    ok = true;
    if (valor.kind == TFiscalValor::vkNumber) return valor.number;
    if (valor.kind == TFiscalValor::vkBool) return valor.flag ? 1 : 0;
    std::string s = detail::Trim(valor.text);
    if (s.empty()) return 0;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (end && *end == '\0') return d;
    ok = false;
    return 0;
  };
  auto asDate = [&]() -> TDateTime {
    if (valor.kind == TFiscalValor::vkNumber) return valor.number;
    return IsoToDateTime(detail::Trim(valor.text));
  };
  switch (tipo) {
    case tcStr:
      t = detail::Trim(valorTexto(valor));
      vazio = t.empty();
      break;
    case tcStrOrig:
      t = valorTexto(valor);
      vazio = t.empty();
      break;
    case tcNumStr:
      t = detail::Trim(valorTexto(valor));
      vazio = t.empty();
      if (!vazio) padLeft(t, min);
      break;
    case tcInt:
    case tcInt64: {
      long long iv = 0;
      if (valor.kind == TFiscalValor::vkNumber) {
        iv = static_cast<long long>(valor.number);
      } else {
        std::string s = detail::Trim(valorTexto(valor));
        char* end = nullptr;
        long long p = s.empty() ? 0 : std::strtoll(s.c_str(), &end, 10);
        iv = (!s.empty() && end && *end == '\0') ? p : 0;
      }
      t = std::to_string(iv);
      vazio = (t == "0" && ocorrencia == 0);
      if (!vazio) padLeft(t, min);
      else t.clear();
      break;
    }
    case tcEsp:
      t = detail::Trim(valorTexto(valor));
      vazio = t.empty();
      break;
    case tcDe2: case tcDe3: case tcDe4: case tcDe5: case tcDe6: case tcDe7: case tcDe8: case tcDe10: {
      static const int decs[] = {2, 3, 4, 5, 6, 7, 8, 10};
      int dec = decs[tipo == tcDe10 ? 7 : tipo - tcDe2];
      bool ok;
      double v = asNumber(ok);
      if (!ok) {
        t = "0.00";
        v = 0;
      } else {
        v = roundHalfAway(v, dec);
        char b[64];
        if (opcoes_->SuprimirDecimais && std::floor(v) == v) std::snprintf(b, sizeof b, "%.0f", v);
        else std::snprintf(b, sizeof b, "%.*f", dec, v);
        t = b;
        if (v == 0) t = b;
      }
      for (char& c : t) if (c == '.') c = opcoes_->DecimalChar;
      vazio = (v == 0 && ocorrencia == 0);
      if (!opcoes_->SuprimirDecimais) { ++min; ++max; }
      if (vazio) t.clear(); else padLeft(t, min);
      break;
    }
    case tcDat: case tcDatCFe: case tcDatHor: case tcDatVcto: {
      TDateTime d = asDate();
      vazio = std::floor(d) == 0;
      if (!vazio)
        t = FormatDateTime(tipo == tcDat ? "yyyy-mm-dd" : tipo == tcDatCFe ? "yyyymmdd"
                           : tipo == tcDatVcto ? "dd/mm/yyyy" : "yyyy-mm-dd\"T\"hh:nn:ss", d);
      break;
    }
    case tcHor: case tcHorCFe: {
      TDateTime d = asDate();
      TDateParts p = DecodeDateTime(d);
      vazio = p.hour == 0 && p.minute == 0 && p.second == 0;
      if (!vazio) t = FormatDateTime(tipo == tcHor ? "hh:nn:ss" : "hhnnss", d);
      break;
    }
    case tcBool:
      if (valor.kind == TFiscalValor::vkBool) t = valor.flag ? "true" : "false";
      else if (valor.kind == TFiscalValor::vkNumber) t = valor.number != 0 ? "true" : "false";
      else {
        std::string s = pk::lowerAscii(detail::Trim(valor.text));
        t = (s == "true" || s == "1" || s == "s") ? "true" : "false";
      }
      break;
    case tcDatHorCFe: case tcDatUSA:
      break;
  }
  return t;
}

TFiscalXmlNode TFiscalXmlWriter::AdicionarNo(TFiscalTipoCampo tipo, std::string_view idIn, std::string_view tagIn,
                                             int min, int max, int ocorrencia, const TFiscalValor& valor,
                                             std::string_view descricao, bool parseTexto, std::string_view atributoIn) {
  if (ocorrencia < 0) return {};
  std::string id = detail::Trim(idIn), tag = detail::Trim(tagIn), atributo = detail::Trim(atributoIn);
  bool vazio = false;
  std::string texto = FormatarValor(tipo, valor, min, max, ocorrencia, vazio);
  std::string msg;
  if (tipo == tcEsp) {
    bool digits = !texto.empty();
    for (char c : texto) if (c < '0' || c > '9') digits = false;
    if (!digits) AdicionarAlerta(id, tag, descricao, "Conteúdo inválido");
  }
  int len = static_cast<int>(detail::Utf8Length(texto));
  if (ocorrencia == 1 && vazio && min > 0) msg = "Nenhum valor informado";
  if (len < min && msg.empty() && len > 1) msg = "Tamanho menor que o mínimo permitido";
  if (len > max) msg = "Tamanho maior que o máximo permitido";
  if (!msg.empty() && msg != "Nenhum valor informado" && !vazio) msg += " [" + texto + "]";
  AdicionarAlerta(id, tag, descricao, msg);
  if (opcoes_->SomenteValidar) return {};
  if (vazio) {
    if (ocorrencia == 1) return CriarElemento(tag);
    return {};
  }
  TFiscalXmlNode node = CriarElemento(tag);
  node.SetContent(parseTexto ? ParseTexto(texto) : texto);
  if (!atributo.empty()) {
    size_t eq = atributo.find('=');
    std::string an = detail::Trim(atributo.substr(0, eq));
    std::string av = eq == std::string::npos ? std::string() : detail::Trim(atributo.substr(eq + 1));
    if (!an.empty()) node.SetAttribute(an, av);
  }
  return node;
}

// ---- reader ----

TFiscalXmlReader::TFiscalXmlReader() : document_(std::make_unique<TFiscalXmlDocument>()) {}
TFiscalXmlReader::~TFiscalXmlReader() = default;

void TFiscalXmlReader::CarregarDocumento() { document_->LoadFromXml(Arquivo); }

double TFiscalXmlReader::LerNumero(std::string_view text) {
  std::string s;
  for (char c : text) if ((c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-') s += (c == ',' ? '.' : c);
  size_t last = s.rfind('.');
  if (last != std::string::npos) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) if (s[i] != '.' || i == last) r += s[i];
    s.swap(r);
  }
  if (s.empty()) return 0;
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  return (end && *end == '\0') ? d : 0;
}

TFiscalConteudo TFiscalXmlReader::ObterConteudo(const TFiscalXmlNode& node, TFiscalTipoCampo tipo) {
  TFiscalConteudo c;
  if (!node) return c;
  c.text = detail::Trim(node.Content());
  const std::string& t = c.text;
  switch (tipo) {
    case tcInt: case tcInt64: {
      const std::string d = OnlyNumber(t);
      c.integer = d.empty() ? 0 : std::strtoll(d.c_str(), nullptr, 10);
      if (!t.empty() && t[0] == '-') c.integer = -c.integer;
      c.number = static_cast<double>(c.integer);
      break;
    }
    case tcDe2: case tcDe3: case tcDe4: case tcDe5: case tcDe6: case tcDe7: case tcDe8: case tcDe10:
      c.number = LerNumero(t);
      break;
    case tcDat: case tcDatHor: case tcDatUSA: case tcDatHorCFe:
      c.number = IsoToDateTime(t);
      if (tipo == tcDat) c.number = DateOf(c.number);
      break;
    case tcDatCFe:
      if (t.size() >= 8) c.number = IsoToDateTime(t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2));
      break;
    case tcDatVcto:
      c.number = StringToDateTimeFmt(t, "DD/MM/YYYY");
      break;
    case tcHor: case tcHorCFe: {
      std::string s = t;
      if (tipo == tcHorCFe && s.size() >= 6) s = s.substr(0, 2) + ":" + s.substr(2, 2) + ":" + s.substr(4, 2);
      if (s.size() >= 8) {
        int h = std::atoi(s.substr(0, 2).c_str()), m = std::atoi(s.substr(3, 2).c_str()),
            sec = std::atoi(s.substr(6, 2).c_str());
        c.number = (h * 3600 + m * 60 + sec) / 86400.0;
      }
      break;
    }
    case tcBool: {
      std::string l = pk::lowerAscii(t);
      c.flag = (l == "true" || l == "1");
      break;
    }
    default:
      break;
  }
  return c;
}

}  // namespace fiscal
