// Inclusive canonical XML 1.0 (without comments) of an element's subtree, less one node's subtree
// (the enveloped signature), written straight from the parsed tree.
//
// libxml2's canonicaliser walks the whole document for every node set it is given, asks a callback
// about every node, namespace and attribute on the way, and builds sorted lists for each element.
// A signed batch canonicalises each RPS, each SignedInfo and the batch itself, so that walk was most
// of the cost above the RSA operations. This writer walks only the subtree and writes the same
// bytes: the namespace and attribute rules below are the ones libxml2 applies to such a node set.
// Whatever it does not handle (processing instructions, entity references, a namespace name that
// needs quoting) makes it answer false, and the caller uses libxml2 as before.
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "internal.h"

namespace fiscal::detail {

namespace {

constexpr const char* kXmlNs = "http://www.w3.org/XML/1998/namespace";

const char* C(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
bool Empty(const xmlChar* s) { return !s || !*s; }
bool Same(const xmlChar* a, const xmlChar* b) { return std::strcmp(a ? C(a) : "", b ? C(b) : "") == 0; }

bool IsXmlNs(const xmlNs* ns) { return ns->prefix && Same(ns->prefix, BAD_CAST "xml") && Same(ns->href, BAD_CAST kXmlNs); }

// Buffered output to a text or to a digest.
class Writer {
 public:
  Writer(std::string* text, EVP_MD_CTX* digest) : text_(text), digest_(digest) {}
  void Put(const char* s, size_t n) {
    if (n > sizeof buf_ - used_) {
      Flush();
      if (n > sizeof buf_) { Emit(s, n); return; }
    }
    std::memcpy(buf_ + used_, s, n);
    used_ += n;
  }
  void Put(const char* s) { Put(s, std::strlen(s)); }
  void Put(const xmlChar* s) { if (s) Put(C(s)); }
  void Put(char c) {
    if (used_ == sizeof buf_) Flush();
    buf_[used_++] = c;
  }
  bool Flush() {
    if (used_) Emit(buf_, used_);
    used_ = 0;
    return ok_;
  }

  // Text: & < > and CR escaped. Attribute value: & < " TAB LF CR escaped.
  void Escaped(const xmlChar* s, bool attribute) {
    if (!s) return;
    const char* run = C(s);
    const char* p = run;
    for (; *p; ++p) {
      const char* rep = nullptr;
      switch (*p) {
        case '&': rep = "&amp;"; break;
        case '<': rep = "&lt;"; break;
        case '>': if (!attribute) rep = "&gt;"; break;
        case '"': if (attribute) rep = "&quot;"; break;
        case '\t': if (attribute) rep = "&#x9;"; break;
        case '\n': if (attribute) rep = "&#xA;"; break;
        case '\r': rep = "&#xD;"; break;
        default: break;
      }
      if (!rep) continue;
      Put(run, static_cast<size_t>(p - run));
      Put(rep);
      run = p + 1;
    }
    Put(run, static_cast<size_t>(p - run));
  }

 private:
  void Emit(const char* s, size_t n) {
    if (text_) text_->append(s, n);
    else if (EVP_DigestUpdate(digest_, s, n) != 1) ok_ = false;
  }
  std::string* text_;
  EVP_MD_CTX* digest_;
  char buf_[8192];
  size_t used_ = 0;
  bool ok_ = true;
};

// One namespace binding in scope: prefix (null for the default) and name.
struct Binding {
  const xmlChar* prefix;
  const xmlChar* href;
};

class Canonicalizer {
 public:
  Canonicalizer(xmlNodePtr skip, Writer& out) : skip_(skip), out_(out) {}

  bool Run(xmlNodePtr top) {
    // Namespaces in scope above the apex, outermost first (a later binding of a prefix hides an
    // earlier one).
    std::vector<xmlNodePtr> chain;
    for (xmlNodePtr p = top->parent; p && p->type == XML_ELEMENT_NODE; p = p->parent) chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      for (xmlNsPtr ns = (*it)->nsDef; ns; ns = ns->next) scope_.push_back({ns->prefix, ns->href});
    return Element(top, true);
  }

 private:
  // The binding of `prefix` in scope (null when none), searching the bindings below `end`.
  const Binding* Lookup(const xmlChar* prefix, size_t end) const {
    for (size_t i = end; i-- > 0;)
      if (Same(scope_[i].prefix, prefix)) return &scope_[i];
    return nullptr;
  }

  static bool PlainHref(const xmlChar* href) { return !href || !std::strchr(C(href), '"'); }

  void Namespace(const xmlChar* prefix, const xmlChar* href) {
    if (Empty(prefix)) {
      out_.Put(" xmlns=\"");
    } else {
      out_.Put(" xmlns:");
      out_.Put(prefix);
      out_.Put("=\"");
    }
    out_.Put(href);
    out_.Put('"');
  }

  void QName(xmlNsPtr ns, const xmlChar* name) {
    if (ns && !Empty(ns->prefix)) {
      out_.Put(ns->prefix);
      out_.Put(':');
    }
    out_.Put(name);
  }

  bool Element(xmlNodePtr e, bool apex) {
    out_.Put('<');
    QName(e->ns, e->name);

    // Namespace declarations, sorted by prefix (the default first). The apex declares every
    // namespace in scope (except an empty default); below it, only the bindings the element
    // changes.
    const size_t outer = scope_.size();
    nsOut_.clear();
    for (xmlNsPtr ns = e->nsDef; ns; ns = ns->next) {
      if (IsXmlNs(ns)) continue;
      if (!PlainHref(ns->href)) return false;
      const Binding* before = Lookup(ns->prefix, outer);
      bool render;
      if (Empty(ns->prefix))
        render = !Same(before ? before->href : nullptr, ns->href);  // absent counts as the empty default
      else
        render = !before || !Same(before->href, ns->href);
      if (apex) render = !(Empty(ns->prefix) && Empty(ns->href));
      if (render) nsOut_.push_back({ns->prefix, ns->href});
    }
    if (apex) {
      for (size_t i = outer; i-- > 0;) {
        const Binding& b = scope_[i];
        if (b.prefix && Same(b.prefix, BAD_CAST "xml") && Same(b.href, BAD_CAST kXmlNs)) continue;
        bool hidden = false;
        for (xmlNsPtr ns = e->nsDef; ns && !hidden; ns = ns->next) hidden = Same(ns->prefix, b.prefix);
        for (size_t j = i + 1; j < outer && !hidden; ++j) hidden = Same(scope_[j].prefix, b.prefix);
        if (hidden || (Empty(b.prefix) && Empty(b.href))) continue;
        if (!PlainHref(b.href)) return false;
        nsOut_.push_back(b);
      }
    }
    std::sort(nsOut_.begin(), nsOut_.end(), [](const Binding& a, const Binding& b) {
      return std::strcmp(a.prefix ? C(a.prefix) : "", b.prefix ? C(b.prefix) : "") < 0;
    });
    for (const Binding& b : nsOut_) Namespace(b.prefix, b.href);
    for (xmlNsPtr ns = e->nsDef; ns; ns = ns->next) scope_.push_back({ns->prefix, ns->href});

    // Attributes: those without a namespace first by name, then by namespace name and name. The
    // apex also carries the xml:* attributes of its ancestors that it does not set itself.
    attrs_.clear();
    for (xmlAttrPtr a = e->properties; a; a = a->next) attrs_.push_back(a);
    if (apex) {
      for (xmlNodePtr p = e->parent; p && p->type == XML_ELEMENT_NODE; p = p->parent)
        for (xmlAttrPtr a = p->properties; a; a = a->next) {
          if (!a->ns || !Same(a->ns->href, BAD_CAST kXmlNs)) continue;
          bool set = false;
          for (xmlAttrPtr b : attrs_) set = set || (b->ns && Same(b->ns->href, BAD_CAST kXmlNs) && Same(b->name, a->name));
          if (!set) attrs_.push_back(a);
        }
    }
    std::sort(attrs_.begin(), attrs_.end(), [](xmlAttrPtr a, xmlAttrPtr b) {
      if (!a->ns != !b->ns) return !a->ns;
      if (a->ns && a->ns != b->ns) {
        const int c = std::strcmp(C(a->ns->href), C(b->ns->href));
        if (c != 0) return c < 0;
      }
      return std::strcmp(C(a->name), C(b->name)) < 0;
    });
    for (xmlAttrPtr a : attrs_) {
      out_.Put(' ');
      QName(a->ns, a->name);
      out_.Put("=\"");
      if (a->children && !a->children->next && a->children->type == XML_TEXT_NODE) {
        out_.Escaped(a->children->content, true);
      } else if (a->children) {
        xmlChar* v = xmlNodeListGetString(a->doc, a->children, 1);
        out_.Escaped(v, true);
        xmlFree(v);
      }
      out_.Put('"');
    }
    out_.Put('>');

    for (xmlNodePtr c = e->children; c; c = c->next) {
      if (c == skip_) continue;
      switch (c->type) {
        case XML_ELEMENT_NODE:
          if (!Element(c, false)) return false;
          break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
          out_.Escaped(c->content, false);
          break;
        case XML_COMMENT_NODE:
          break;
        default:
          return false;  // processing instructions, entity references, ...: left to libxml2
      }
    }

    out_.Put("</");
    QName(e->ns, e->name);
    out_.Put('>');
    scope_.resize(outer);
    return true;
  }

  xmlNodePtr skip_;
  Writer& out_;
  std::vector<Binding> scope_;
  std::vector<Binding> nsOut_;
  std::vector<xmlAttrPtr> attrs_;
};

}  // namespace

bool CanonicalSubtree(xmlNodePtr top, xmlNodePtr skip, std::string* text, EVP_MD_CTX* digest) {
  if (!top || top->type != XML_ELEMENT_NODE) return false;
  Writer out(text, digest);
  Canonicalizer c(skip, out);
  return c.Run(top) && out.Flush();
}

bool PlainForCanonicalXml(xmlDocPtr doc) {
  const xmlChar* checked = nullptr;  // the last namespace name found absolute
  xmlNodePtr root = xmlDocGetRootElement(doc);
  for (xmlNodePtr c = root; c;) {
    if (c->type == XML_ENTITY_REF_NODE || c->type == XML_XINCLUDE_START || c->type == XML_XINCLUDE_END) return false;
    if (c->type == XML_ELEMENT_NODE) {
      // libxml2 refuses a document with a relative namespace name anywhere in it.
      for (xmlNsPtr ns = c->nsDef; ns; ns = ns->next) {
        if (Empty(ns->href) || (checked && Same(checked, ns->href))) continue;
        xmlURIPtr uri = xmlParseURI(C(ns->href));
        const bool absolute = uri && !Empty(BAD_CAST uri->scheme);
        if (uri) xmlFreeURI(uri);
        if (!absolute) return false;
        checked = ns->href;
      }
      if (c->children) { c = c->children; continue; }
    }
    while (c && c != root && !c->next) c = c->parent;
    if (!c || c == root) break;
    c = c->next;
  }
  return true;
}

}  // namespace fiscal::detail
