#include "fiscal/ssl.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlschemas.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/errors.h>
#include <xmlsec/openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "fiscal/certificate.h"
#include "fiscal/codec.h"
#include "fiscal/exception.h"
#include "fiscal/http.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "internal.h"

namespace fiscal {

namespace {

constexpr const char* kDsigNs = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char* kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
constexpr const char* kEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
std::string S(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : std::string(); }

std::string localOf(std::string_view name) {
  size_t c = name.find(':');
  return std::string(c == std::string_view::npos ? name : name.substr(c + 1));
}

thread_local std::string t_xmlsecError;

void xmlsecErrorCallback(const char* file, int line, const char* func, const char* errorObject,
                         const char* errorSubject, int reason, const char* msg) {
  if (!t_xmlsecError.empty()) return;  // keep the first (innermost) cause
  t_xmlsecError = std::string(func ? func : "") + ": " + (msg ? msg : "") +
                  (errorSubject ? std::string(" (") + errorSubject + ")" : std::string());
}

}  // namespace

namespace detail {
void InitXmlSec() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    detail::InitXml();
    ok = xmlSecInit() >= 0 && xmlSecCryptoAppInit(nullptr) >= 0 && xmlSecCryptoInit() >= 0;
    xmlSecBase64SetDefaultLineSize(0);  // Base64 values without line breaks
    xmlSecErrorsSetCallback(xmlsecErrorCallback);
  });
  if (!ok) throw EFiscalDFeException("Falha ao iniciar a biblioteca de assinatura XML");
}
void ClearXmlSecError() { t_xmlsecError.clear(); }
std::string XmlSecError() { return t_xmlsecError; }
}  // namespace detail

namespace {

struct DocGuard {
  xmlDocPtr d = nullptr;
  ~DocGuard() { if (d) xmlFreeDoc(d); }
};

bool hasDeclaration(std::string_view xml) {
  size_t i = 0;
  if (xml.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (i < xml.size() && (xml[i] == ' ' || xml[i] == '\r' || xml[i] == '\n' || xml[i] == '\t')) ++i;
  return xml.substr(i, 5) == "<?xml";
}

// Position of the root's end tag ("</name>", possibly with blanks) when the text ends with it
// (blanks after it allowed); npos otherwise (an empty root tag, a comment after the root, ...).
size_t rootEndTag(std::string_view xml, const std::string& prefix, const std::string& name) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t i = xml.size();
  while (i > 0 && blank(xml[i - 1])) --i;
  if (i == 0 || xml[i - 1] != '>') return std::string_view::npos;
  --i;
  while (i > 0 && blank(xml[i - 1])) --i;
  const std::string qn = prefix.empty() ? name : prefix + ":" + name;
  if (i < qn.size() + 2) return std::string_view::npos;
  const size_t ini = i - qn.size();
  if (xml.substr(ini, qn.size()) != qn || xml.substr(ini - 2, 2) != "</") return std::string_view::npos;
  return ini - 2;
}

// First element (document order, iterative) whose local name is `local`, within `top` (itself included).
xmlNodePtr findElement(xmlNodePtr top, const std::string& local) {
  xmlNodePtr c = top;
  while (c) {
    if (c->type == XML_ELEMENT_NODE && S(c->name) == local) return c;
    if (c->type == XML_ELEMENT_NODE && c->children) { c = c->children; continue; }
    while (c && c != top && !c->next) c = c->parent;
    if (!c || c == top) return nullptr;
    c = c->next;
  }
  return nullptr;
}

xmlAttrPtr findAttr(xmlNodePtr n, const std::string& name) {
  for (xmlAttrPtr a = n->properties; a; a = a->next)
    if (S(a->name) == name) return a;
  return nullptr;
}

std::string attrText(xmlAttrPtr a) {
  xmlChar* v = xmlNodeListGetString(a->doc, a->children, 1);
  std::string s = S(v);
  xmlFree(v);
  return s;
}

// Registers the Id attribute so references resolve without scanning the document.
void registerId(xmlDocPtr doc, xmlAttrPtr a) {
  std::string v = attrText(a);
  if (xmlGetID(doc, X(v)) == nullptr) xmlAddID(nullptr, doc, X(v), a);
}

xmlNodePtr child(xmlNodePtr parent, xmlNsPtr ns, const char* name, const char* algorithm = nullptr) {
  xmlNodePtr n = xmlNewChild(parent, ns, X(name), nullptr);
  if (algorithm) xmlNewProp(n, X("Algorithm"), X(algorithm));
  return n;
}

// xmlSecKey made once per certificate; each signature works on a cheap duplicate.
xmlSecKeyPtr keyFromEvp(EVP_PKEY* pkey) {
  EVP_PKEY_up_ref(pkey);
  xmlSecKeyDataPtr data = xmlSecOpenSSLEvpKeyAdopt(pkey);
  if (!data) { EVP_PKEY_free(pkey); return nullptr; }
  xmlSecKeyPtr key = xmlSecKeyCreate();
  if (!key || xmlSecKeySetValue(key, data) < 0) {
    xmlSecKeyDataDestroy(data);
    if (key) xmlSecKeyDestroy(key);
    return nullptr;
  }
  return key;
}

// Public keys of the certificates met while verifying, each decoded once (keyed by the Base64
// text). The key itself is kept, not an xmlsec key holding the certificate: duplicating that would
// decode the certificate again on every signature checked. With it, for each digest, a verifying
// context set up once and copied for each signature. The map lives as long as the process and is
// never destroyed: its keys stay reachable to the end (freeing them from a static destructor could
// run after OpenSSL's own clean-up at exit).
struct PublicKey {
  EVP_PKEY* key = nullptr;
  EVP_MD_CTX* verifiers[2] = {nullptr, nullptr};  // SHA-1, SHA-256; made on first use
  void Free() {
    EVP_PKEY_free(key);
    for (EVP_MD_CTX* c : verifiers) EVP_MD_CTX_free(c);
  }
};
std::mutex g_pubMutex;
std::unordered_map<std::string, PublicKey>& g_pubKeys = *new std::unordered_map<std::string, PublicKey>;

const EVP_MD* fetchedDigest(bool sha256);

// A signing or verifying context for one signature, copied from the template set up on first use
// for the key and digest (setting it up costs a quarter of an RSA verification); the caller frees
// it. Null on failure.
EVP_MD_CTX* contextFromTemplate(EVP_MD_CTX*& t, bool sign, EVP_PKEY* key, bool sha256) {
  if (!t) {
    t = EVP_MD_CTX_new();
    const int ok = !t ? 0
                      : sign ? EVP_DigestSignInit(t, nullptr, fetchedDigest(sha256), nullptr, key)
                             : EVP_DigestVerifyInit(t, nullptr, fetchedDigest(sha256), nullptr, key);
    if (ok != 1) {
      EVP_MD_CTX_free(t);
      t = nullptr;
      return nullptr;
    }
  }
  EVP_MD_CTX* c = EVP_MD_CTX_new();
  if (!c || EVP_MD_CTX_copy_ex(c, t) != 1) {
    EVP_MD_CTX_free(c);
    return nullptr;
  }
  // Used for one signature and thrown away: the final step need not keep the context for more data.
  EVP_MD_CTX_set_flags(c, EVP_MD_CTX_FLAG_FINALISE);
  return c;
}

// The cached entry of a certificate (g_pubMutex held). Null when the text is no certificate.
PublicKey* publicKeyEntry(const std::string& b64cert) {
  auto it = g_pubKeys.find(b64cert);
  if (it == g_pubKeys.end()) {
    std::string der;
    try {
      der = DecodeBase64(b64cert);
    } catch (const std::exception&) {
      return nullptr;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (!x) return nullptr;
    EVP_PKEY* pkey = X509_get_pubkey(x);  // a reference of its own
    X509_free(x);
    if (!pkey) return nullptr;
    if (g_pubKeys.size() >= 64) {  // a handful of certificates in practice; never grow without bound
      for (auto& [k, v] : g_pubKeys) v.Free();
      g_pubKeys.clear();
    }
    it = g_pubKeys.emplace(b64cert, PublicKey{pkey, {nullptr, nullptr}}).first;
  }
  return &it->second;
}

// The certificate's public key, with a reference the caller frees. Null when the text is no
// certificate.
EVP_PKEY* publicEvpKeyOf(const std::string& b64cert) {
  std::lock_guard<std::mutex> lk(g_pubMutex);
  PublicKey* e = publicKeyEntry(b64cert);
  if (!e) return nullptr;
  EVP_PKEY_up_ref(e->key);
  return e->key;
}

// A fresh context verifying RSA signatures with the certificate's key and the digest (the caller
// frees it). Null when the text is no certificate (or the key does not take the digest), with
// `badCertificate` set in the first case.
EVP_MD_CTX* verifierOf(const std::string& b64cert, bool sha256, bool& badCertificate) {
  std::lock_guard<std::mutex> lk(g_pubMutex);
  PublicKey* e = publicKeyEntry(b64cert);
  badCertificate = !e;
  if (!e) return nullptr;
  return contextFromTemplate(e->verifiers[sha256 ? 1 : 0], false, e->key, sha256);
}

// A new xmlsec key on the certificate's public key; the caller owns it. Null when the text is no
// certificate.
xmlSecKeyPtr publicKeyOf(const std::string& b64cert) {
  EVP_PKEY* pkey = publicEvpKeyOf(b64cert);
  if (!pkey) return nullptr;
  xmlSecKeyPtr key = keyFromEvp(pkey);
  EVP_PKEY_free(pkey);
  return key;
}

// Compiled schemas, a few at most, found again by what they were compiled from: the bytes of every
// file the compilation read (the schema, what it includes and imports, and the files of its folder
// that a remote import named, present or not), the files of the schema's folder by their name in
// it. A file rewritten, however quickly and whatever its size, makes the schema compile again, and
// the same files in another folder (a copy) use the schema already compiled. Validation only reads
// a compiled schema, each validation with its own context, so threads may share one; an entry
// dropped from the cache lives on while a validation still uses it. The list (like the keys above)
// is never destroyed.
struct SchemaSource {
  std::string name;      // in the schema's folder: the name in it; else the path as loaded
  bool inFolder = false;
  std::string digest;    // empty: the file is missing
  bool operator==(const SchemaSource& o) const { return name == o.name && inFolder == o.inFolder && digest == o.digest; }
};
struct CompiledSchema {
  std::string fileName;  // of the schema itself
  std::vector<SchemaSource> sources;
  std::shared_ptr<xmlSchema> schema;
};
constexpr size_t kMaxCachedSchemas = 16;
std::mutex g_schemaMutex;
std::list<std::shared_ptr<const CompiledSchema>>& g_schemas = *new std::list<std::shared_ptr<const CompiledSchema>>;

// "=" and the SHA-256 of the file's bytes; empty when it cannot be read.
std::string fileDigest(const std::string& file) {
  std::ifstream f(file.rfind("file://", 0) == 0 ? file.substr(7) : file, std::ios::binary);
  if (!f) return {};
  std::ostringstream ss;
  ss << f.rdbuf();
  return "=" + fiscal::CalcHash(ss.str(), TSSLDgst::dgstSHA256, TSSLHashOutput::outBinary);
}

std::string sourcePath(const std::string& folder, const SchemaSource& s) {
  return !s.inFolder ? s.name : folder.empty() ? s.name : folder + "/" + s.name;
}

// The cached schema compiled from the files `arquivo` would be compiled from now, or null.
std::shared_ptr<xmlSchema> cachedSchema(const std::string& arquivo) {
  const std::filesystem::path path(arquivo);
  const std::string folder = path.parent_path().string();
  const std::string fileName = path.filename().string();
  std::vector<std::shared_ptr<const CompiledSchema>> candidates;
  {
    std::lock_guard<std::mutex> lk(g_schemaMutex);
    for (const auto& e : g_schemas)
      if (e->fileName == fileName) candidates.push_back(e);
  }
  std::map<std::string, std::string> digests;  // files read for this look-up
  for (const auto& e : candidates) {
    bool same = true;
    for (const SchemaSource& s : e->sources) {
      const std::string file = sourcePath(folder, s);
      auto it = digests.find(file);
      if (it == digests.end()) it = digests.emplace(file, fileDigest(file)).first;
      if (it->second != s.digest) { same = false; break; }
    }
    if (!same) continue;
    std::lock_guard<std::mutex> lk(g_schemaMutex);
    for (auto it = g_schemas.begin(); it != g_schemas.end(); ++it)
      if (*it == e) { g_schemas.splice(g_schemas.begin(), g_schemas, it); break; }
    return e->schema;
  }
  return nullptr;
}

// Compiles `arquivo`; on failure null with the parser's messages in `errs`. Kept in the cache when
// every file it was compiled from is the same after the compilation as before it.
std::shared_ptr<xmlSchema> compileSchema(const std::string& arquivo, std::vector<std::string>& errs);

void collectErrors(void* ctx, const xmlError* e) {
  auto* out = static_cast<std::vector<std::string>*>(ctx);
  if (e && e->message && out->size() < 20) out->push_back(detail::Trim(e->message));
}

std::string joinErrors(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& m : v) { if (!s.empty()) s += "; "; s += m; }
  return s;
}


// Deep copy of `top` into `dst` as its root, with every namespace in scope at `top` declared on the
// copy's root: inclusive canonical XML then sees exactly what it sees in the original document.
xmlNodePtr copySubtree(xmlDocPtr srcDoc, xmlNodePtr top, xmlDocPtr dst) {
  std::unordered_map<const xmlNs*, xmlNsPtr> map;
  xmlNodePtr root = xmlNewDocNode(dst, nullptr, top->name, nullptr);
  std::set<std::string> declared;
  for (xmlNsPtr d = top->nsDef; d; d = d->next) {
    map[d] = xmlNewNs(root, d->href, d->prefix);
    declared.insert(S(d->prefix));
  }
  if (xmlNsPtr* list = xmlGetNsList(srcDoc, top)) {
    for (xmlNsPtr* p = list; *p; ++p) {
      if (map.count(*p)) continue;
      if (declared.insert(S((*p)->prefix)).second) map[*p] = xmlNewNs(root, (*p)->href, (*p)->prefix);
    }
    xmlFree(list);
  }
  auto resolve = [&](const xmlNs* ns) -> xmlNsPtr {
    if (!ns) return nullptr;
    auto it = map.find(ns);
    return it == map.end() ? nullptr : it->second;
  };
  std::function<void(xmlNodePtr, xmlNodePtr)> copyInto = [&](xmlNodePtr from, xmlNodePtr to) {
    for (xmlNsPtr d = from->nsDef; d && to != root; d = d->next) map[d] = xmlNewNs(to, d->href, d->prefix);
    xmlSetNs(to, resolve(from->ns));
    for (xmlAttrPtr a = from->properties; a; a = a->next) {
      xmlChar* v = xmlNodeListGetString(a->doc, a->children, 1);
      xmlNewNsProp(to, resolve(a->ns), a->name, v);
      xmlFree(v);
    }
    for (xmlNodePtr c = from->children; c; c = c->next) {
      switch (c->type) {
        case XML_ELEMENT_NODE: {
          xmlNodePtr e = xmlNewDocNode(dst, nullptr, c->name, nullptr);
          xmlAddChild(to, e);
          copyInto(c, e);
          break;
        }
        case XML_TEXT_NODE: xmlAddChild(to, xmlNewDocText(dst, c->content)); break;
        case XML_CDATA_SECTION_NODE:
          xmlAddChild(to, xmlNewCDataBlock(dst, c->content, xmlStrlen(c->content)));
          break;
        case XML_COMMENT_NODE: xmlAddChild(to, xmlNewDocComment(dst, c->content)); break;
        case XML_PI_NODE: xmlAddChild(to, xmlNewDocPI(dst, c->name, c->content)); break;
        default: break;
      }
    }
  };
  copyInto(top, root);
  return root;
}

// ---- Enveloped signatures of the usual shape, without the signature library ----
// The documents this system signs and most it receives carry one form of signature: inclusive
// canonical XML 1.0, RSA with SHA-1 or SHA-256, one reference to an element's Id with the
// enveloped-signature and canonical XML transforms. For that form the digest and the signature are
// computed here directly: the canonical bytes go straight into the digest, the certificate's own
// key signs (its precomputed RSA values kept), and no signature context, key copy or node-set is
// built for each signature. Canonical XML of the node set (the element's subtree less the
// signature) is written by our own canonicaliser from that subtree alone (detail::CanonicalSubtree),
// or, for what it leaves, by the same libxml2 routine the signature library calls: the bytes are
// the same either way. Any other form goes through the signature library as before.

// SHA-1 and SHA-256 fetched once: the legacy names (EVP_sha1) look the algorithm up again on
// every use.
const EVP_MD* fetchedDigest(bool sha256) {
  static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  static EVP_MD* const sha2 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  EVP_MD* md = sha256 ? sha2 : sha1;
  return md ? md : (sha256 ? EVP_sha256() : EVP_sha1());
}

// The node set of a reference: `top`'s subtree without `skip`'s (the enveloped signature).
struct NodeSet {
  xmlNodePtr top;
  xmlNodePtr skip;
};

int visibleInNodeSet(void* data, xmlNodePtr node, xmlNodePtr parent) {
  const auto* set = static_cast<const NodeSet*>(data);
  // A namespace node has no parent of its own: it belongs to the element given with it.
  xmlNodePtr n = node && node->type != XML_NAMESPACE_DECL ? node : parent;
  for (; n; n = n->parent) {
    if (n == set->skip) return 0;
    if (n == set->top) return 1;
  }
  return 0;
}

int writeToDigest(void* ctx, const char* buffer, int len) {
  return EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx), buffer, static_cast<size_t>(len)) == 1 ? len : -1;
}
int writeToString(void* ctx, const char* buffer, int len) {
  static_cast<std::string*>(ctx)->append(buffer, static_cast<size_t>(len));
  return len;
}
int closeNothing(void*) { return 0; }

// Inclusive canonical XML 1.0 (without comments) of the node set, to `write`.
bool canonicalize(xmlDocPtr doc, const NodeSet& set, xmlOutputWriteCallback write, void* ctx) {
  xmlOutputBufferPtr out = xmlOutputBufferCreateIO(write, closeNothing, ctx, nullptr);
  if (!out) return false;
  const int rc = xmlC14NExecute(doc, visibleInNodeSet, const_cast<NodeSet*>(&set), XML_C14N_1_0, nullptr, 0, out);
  const int closed = xmlOutputBufferClose(out);
  return rc >= 0 && closed >= 0;
}

// The digest of the node set's canonical form; empty on failure. In a `plain` document (see
// detail::PlainForCanonicalXml) the subtree is written by our own canonicaliser, which gives the
// same bytes without walking the rest of the document; anything it leaves goes to libxml2.
std::string digestOf(xmlDocPtr doc, const NodeSet& set, const EVP_MD* md, bool plain) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  bool ok = ctx && EVP_DigestInit_ex(ctx, md, nullptr) == 1;
  if (ok && !(plain && detail::CanonicalSubtree(set.top, set.skip, nullptr, ctx)))
    ok = EVP_DigestInit_ex(ctx, md, nullptr) == 1 && canonicalize(doc, set, writeToDigest, ctx);
  ok = ok && EVP_DigestFinal_ex(ctx, value, &len) == 1;
  EVP_MD_CTX_free(ctx);
  return ok ? std::string(reinterpret_cast<const char*>(value), len) : std::string();
}

std::string canonicalText(xmlDocPtr doc, xmlNodePtr top, bool plain) {
  std::string text;
  if (plain && detail::CanonicalSubtree(top, nullptr, &text, nullptr)) return text;
  text.clear();
  if (!canonicalize(doc, NodeSet{top, nullptr}, writeToString, &text)) return {};
  return text;
}

void setText(xmlNodePtr node, const std::string& text) { xmlNodeAddContent(node, X(text)); }

std::string attr(xmlNodePtr n, const char* name) {
  xmlChar* v = xmlGetProp(n, X(name));
  std::string s = S(v);
  xmlFree(v);
  return s;
}

std::string content(xmlNodePtr n) {
  xmlChar* v = xmlNodeGetContent(n);
  std::string s = S(v);
  xmlFree(v);
  return s;
}

// Element children of `n` (text between them must be blank).
std::vector<xmlNodePtr> elementChildren(xmlNodePtr n, bool& onlyBlanks) {
  std::vector<xmlNodePtr> out;
  onlyBlanks = true;
  for (xmlNodePtr c = n->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) out.push_back(c);
    else if (c->type == XML_TEXT_NODE && !xmlIsBlankNode(c)) onlyBlanks = false;
    else if (c->type != XML_TEXT_NODE && c->type != XML_COMMENT_NODE) onlyBlanks = false;
  }
  return out;
}

bool isDsig(xmlNodePtr n, const char* local) {
  return n && n->type == XML_ELEMENT_NODE && S(n->name) == local && n->ns && S(n->ns->href) == kDsigNs;
}

// The parts of a signature of the usual form; `usual` false for any other form.
struct UsualSignature {
  bool usual = false;
  const EVP_MD* digest = nullptr;     // of the reference
  const EVP_MD* signature = nullptr;  // of the RSA signature
  bool signatureSha256 = false;
  xmlNodePtr signedInfo = nullptr;
  std::string uri, digestValue, signatureValue;
};

UsualSignature readUsual(xmlNodePtr sig) {
  UsualSignature u;
  bool blanks = true;
  const auto parts = elementChildren(sig, blanks);
  if (!blanks || parts.size() < 2 || !isDsig(parts[0], "SignedInfo") || !isDsig(parts[1], "SignatureValue")) return u;
  for (size_t i = 2; i < parts.size(); ++i)
    if (!isDsig(parts[i], "KeyInfo") && !isDsig(parts[i], "Object")) return u;
  const auto si = elementChildren(parts[0], blanks);
  if (!blanks || si.size() != 3 || !isDsig(si[0], "CanonicalizationMethod") || !isDsig(si[1], "SignatureMethod") ||
      !isDsig(si[2], "Reference") || si[0]->children || si[1]->children)
    return u;
  if (attr(si[0], "Algorithm") != kC14N) return u;
  const std::string method = attr(si[1], "Algorithm");
  if (method == "http://www.w3.org/2000/09/xmldsig#rsa-sha1") u.signature = fetchedDigest(false);
  else if (method == "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256") {
    u.signature = fetchedDigest(true);
    u.signatureSha256 = true;
  }
  else return u;
  xmlNodePtr ref = si[2];
  for (xmlAttrPtr a = ref->properties; a; a = a->next)
    if (S(a->name) != "URI" && S(a->name) != "Id") return u;  // a Type or anything else: the library's way
  u.uri = attr(ref, "URI");
  if (u.uri.size() < 2 || u.uri[0] != '#') return u;
  const auto rp = elementChildren(ref, blanks);
  if (!blanks || rp.size() != 3 || !isDsig(rp[0], "Transforms") || !isDsig(rp[1], "DigestMethod") ||
      !isDsig(rp[2], "DigestValue") || rp[1]->children)
    return u;
  const auto tr = elementChildren(rp[0], blanks);
  if (!blanks || tr.size() != 2 || !isDsig(tr[0], "Transform") || !isDsig(tr[1], "Transform") || tr[0]->children ||
      tr[1]->children || attr(tr[0], "Algorithm") != kEnveloped || attr(tr[1], "Algorithm") != kC14N)
    return u;
  const std::string dm = attr(rp[1], "Algorithm");
  if (dm == "http://www.w3.org/2000/09/xmldsig#sha1") u.digest = fetchedDigest(false);
  else if (dm == "http://www.w3.org/2001/04/xmlenc#sha256") u.digest = fetchedDigest(true);
  else return u;
  try {
    u.digestValue = DecodeBase64(content(rp[2]));
    u.signatureValue = DecodeBase64(content(parts[1]));
  } catch (const std::exception&) {
    return u;  // the library reports it
  }
  u.signedInfo = parts[0];
  u.usual = true;
  return u;
}

// Checks a signature of the usual form whose reference resolved to `target`. `verifier` comes from
// verifierOf for the signature's digest (null: refused); it is freed here.
bool verifyUsual(xmlDocPtr doc, xmlNodePtr sig, xmlNodePtr target, const UsualSignature& u, EVP_MD_CTX* verifier,
                 bool plain) {
  struct Free {
    EVP_MD_CTX* c;
    ~Free() { EVP_MD_CTX_free(c); }
  } guard{verifier};
  if (!verifier || !u.usual) return false;
  const std::string digest = digestOf(doc, NodeSet{target, sig}, u.digest, plain);
  if (digest.empty() || digest != u.digestValue) return false;
  const std::string signedInfo = canonicalText(doc, u.signedInfo, plain);
  if (signedInfo.empty()) return false;
  return EVP_DigestVerifyUpdate(verifier, signedInfo.data(), signedInfo.size()) == 1 &&
         EVP_DigestVerifyFinal(verifier, reinterpret_cast<const unsigned char*>(u.signatureValue.data()),
                               u.signatureValue.size()) == 1;
}

}  // namespace

// What signing with one certificate needs, made once per certificate: the xmlsec key (for the
// forms the signature library handles), the certificate as KeyInfo carries it, and for each digest a
// signing context already set up with the private key, copied for each signature (setting one up
// costs about as much again as copying it ten times).
struct TDFeSSL::KeyCache {
  const TFiscalCertificate* cert = nullptr;
  xmlSecKeyPtr key = nullptr;
  std::string certBase64;  // the certificate as KeyInfo carries it
  EVP_MD_CTX* signers[2] = {nullptr, nullptr};  // SHA-1, SHA-256; made on first use
  size_t signatureSize = 0;

  void Clear() {
    if (key) xmlSecKeyDestroy(key);
    key = nullptr;
    cert = nullptr;
    certBase64.clear();
    for (EVP_MD_CTX*& c : signers) {
      EVP_MD_CTX_free(c);
      c = nullptr;
    }
    signatureSize = 0;
  }
  ~KeyCache() { Clear(); }

  // A fresh signing context for the digest (the caller frees it); null on failure.
  EVP_MD_CTX* Signer(EVP_PKEY* pkey, bool sha256) {
    return contextFromTemplate(signers[sha256 ? 1 : 0], true, pkey, sha256);
  }
};

TDFeSSL::TDFeSSL() : keyCache_(std::make_unique<KeyCache>()) {}
TDFeSSL::~TDFeSSL() = default;

void TDFeSSL::SetArquivoPFX(const std::string& p) { if (p != arquivoPFX_) { arquivoPFX_ = p; DescarregarCertificado(); } }
void TDFeSSL::SetDadosPFX(const std::string& b) { if (b != dadosPFX_) { dadosPFX_ = b; DescarregarCertificado(); } }
void TDFeSSL::SetSenha(const std::string& s) { if (s != senha_) { senha_ = s; DescarregarCertificado(); } }
void TDFeSSL::SetNumeroSerie(const std::string& s) { if (s != numeroSerie_) { numeroSerie_ = s; DescarregarCertificado(); } }
bool TDFeSSL::TemCertificadoConfigurado() const {
  return cert_ || !numeroSerie_.empty() || !dadosPFX_.empty() || !arquivoPFX_.empty();
}
void TDFeSSL::SetCertificado(std::shared_ptr<TFiscalCertificate> c) { DescarregarCertificado(); cert_ = std::move(c); }

void TDFeSSL::DescarregarCertificado() {
  cert_.reset();
  keyCache_->Clear();
}

void TDFeSSL::VerificarBackends(bool precisaAssinatura) {
  if (SSLCryptLib == cryWinCrypt || SSLCryptLib == cryCapicom)
    throw EFiscalDFeException(
        "Biblioteca de criptografia não disponível neste sistema (WinCrypt/CAPICOM). Configure SSLCryptLib como OpenSSL.");
  if (precisaAssinatura && (SSLXmlSignLib == xsMsXml || SSLXmlSignLib == xsMsXmlCapicom))
    throw EFiscalDFeException(
        "Biblioteca de assinatura XML não disponível neste sistema (MSXML). Configure SSLXmlSignLib como XmlSec.");
}

void TDFeSSL::CarregarCertificado() {
  VerificarBackends(false);
  if (cert_) return;
  if (!dadosPFX_.empty()) cert_ = TFiscalCertificate::LoadPfx(dadosPFX_, senha_);
  else if (!arquivoPFX_.empty()) cert_ = TFiscalCertificate::LoadPfxFile(arquivoPFX_, senha_);
  else if (!numeroSerie_.empty())
    throw EFiscalDFeException(
        "Certificado pelo número de série (repositório do Windows ou token/cartão) não disponível neste sistema. "
        "Informe o arquivo PFX ou os dados PFX do certificado.");
  else
    throw EFiscalDFeException("Certificado digital não informado.");
}

std::shared_ptr<TFiscalCertificate> TDFeSSL::Certificado() {
  CarregarCertificado();
  return cert_;
}

TDateTime TDFeSSL::CertDataVenc() { return Certificado()->DataVenc(); }
std::string TDFeSSL::CertCNPJ() { return Certificado()->CNPJ(); }
std::string TDFeSSL::CertRazaoSocial() { return Certificado()->RazaoSocial(); }
std::string TDFeSSL::CertSubjectName() { return Certificado()->SubjectName(); }
std::string TDFeSSL::CertNumeroSerie() { return Certificado()->NumeroSerie(); }

void TDFeSSL::ValidarCertificado() {
  auto c = Certificado();
  if (VerificarValidade && c->Expirado(ClockNow()))
    throw EFiscalDFeException("Data de Validade do Certificado já expirou: " +
                              FormatDateTime("dd/mm/yyyy", c->DataVenc()));
}

std::string TDFeSSL::Assinar(std::string_view ConteudoXML, std::string_view docElement, std::string_view infElement,
                             std::string_view SignatureNode, std::string_view SelectionNamespaces,
                             std::string_view IdSignature, std::string_view IdAttr) {
  VerificarBackends(true);
  detail::InitXmlSec();
  ValidarCertificado();
  if (keyCache_->cert != cert_.get() || !keyCache_->key) {
    keyCache_->Clear();
    keyCache_->key = keyFromEvp(cert_->PrivateKey());
    if (!keyCache_->key) throw EFiscalDFeException("Erro ao preparar a chave privada do certificado");
    keyCache_->cert = cert_.get();
    keyCache_->certBase64 = cert_->Base64DER();
    keyCache_->signatureSize = static_cast<size_t>(std::max(EVP_PKEY_get_size(cert_->PrivateKey()), 0));
  }

  DocGuard g;
  g.d = detail::ParseDoc(ConteudoXML);
  xmlNodePtr root = xmlDocGetRootElement(g.d);
  xmlNodePtr doc = docElement.empty() ? root : findElement(root, localOf(docElement));
  if (!doc) throw EFiscalDFeException("Elemento para assinatura não encontrado: " + std::string(docElement));
  xmlNodePtr inf = infElement.empty() ? doc : findElement(doc, localOf(infElement));
  if (!inf) throw EFiscalDFeException("Elemento para assinatura não encontrado: " + std::string(infElement));

  std::string uri;
  std::string idName = IdAttr.empty() ? std::string("Id") : std::string(IdAttr);
  if (xmlAttrPtr a = findAttr(inf, idName)) {
    std::string id = attrText(a);
    uri.reserve(id.size() + 1);
    uri.push_back('#');
    uri.append(id);
    registerId(g.d, a);
  }

  // Signature element name and prefix ("ds:Signature" binds ds to the signature namespace).
  std::string sigName = SignatureNode.empty() ? std::string("Signature") : std::string(SignatureNode);
  std::string prefix;
  if (size_t c = sigName.find(':'); c != std::string::npos) prefix = sigName.substr(0, c);
  (void)SelectionNamespaces;  // names are matched by local name, so prefixes need no binding here

  const bool sha256 = DigestAssinatura == dgstAssinaturaSHA256;
  const EVP_MD* md = fetchedDigest(sha256);
  // The usual form is signed here (see NodeSet); a document without an Id to refer to, or a key
  // other than RSA, through the signature library.
  const bool own = !uri.empty() && EVP_PKEY_get_base_id(cert_->PrivateKey()) == EVP_PKEY_RSA;
  std::string digest;
  const bool plain = own && detail::PlainForCanonicalXml(g.d);
  if (own) {
    // Taken before the signature goes in: the enveloped-signature transform leaves it out anyway.
    digest = digestOf(g.d, NodeSet{inf, nullptr}, md, plain);
    if (digest.empty()) throw EFiscalDFeException("Erro ao assinar o documento: falha na canonicalização");
  }
  xmlNodePtr sig = xmlNewDocNode(g.d, nullptr, X("Signature"), nullptr);
  xmlAddChild(doc, sig);
  xmlNsPtr ns = xmlNewNs(sig, X(kDsigNs), prefix.empty() ? nullptr : X(prefix));
  xmlSetNs(sig, ns);
  if (!IdSignature.empty()) xmlNewProp(sig, X("Id"), X(std::string(IdSignature)));
  xmlNodePtr si = child(sig, ns, "SignedInfo");
  child(si, ns, "CanonicalizationMethod", kC14N);
  child(si, ns, "SignatureMethod",
        sha256 ? "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256" : "http://www.w3.org/2000/09/xmldsig#rsa-sha1");
  xmlNodePtr ref = child(si, ns, "Reference");
  xmlNewProp(ref, X("URI"), X(uri));
  xmlNodePtr tr = child(ref, ns, "Transforms");
  child(tr, ns, "Transform", kEnveloped);
  child(tr, ns, "Transform", kC14N);
  child(ref, ns, "DigestMethod",
        sha256 ? "http://www.w3.org/2001/04/xmlenc#sha256" : "http://www.w3.org/2000/09/xmldsig#sha1");
  xmlNodePtr digestValue = child(ref, ns, "DigestValue");
  xmlNodePtr signatureValue = child(sig, ns, "SignatureValue");

  if (own) {
    setText(digestValue, EncodeBase64(digest));
    const std::string signedInfo = canonicalText(g.d, si, plain);
    EVP_MD_CTX* mc = signedInfo.empty() ? nullptr : keyCache_->Signer(cert_->PrivateKey(), sha256);
    std::string value(keyCache_->signatureSize, '\0');
    size_t len = value.size();
    const bool ok = mc && len > 0 && EVP_DigestSignUpdate(mc, signedInfo.data(), signedInfo.size()) == 1 &&
                    EVP_DigestSignFinal(mc, reinterpret_cast<unsigned char*>(value.data()), &len) == 1;
    EVP_MD_CTX_free(mc);
    if (!ok) throw EFiscalDFeException("Erro ao assinar o documento com a chave do certificado");
    value.resize(len);
    setText(signatureValue, EncodeBase64(value));
  } else {
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    if (!ctx) throw EFiscalDFeException("Erro ao criar o contexto de assinatura");
    ctx->signKey = xmlSecKeyDuplicate(keyCache_->key);
    t_xmlsecError.clear();
    int rc = ctx->signKey ? xmlSecDSigCtxSign(ctx, sig) : -1;
    xmlSecDSigCtxDestroy(ctx);
    if (rc < 0) throw EFiscalDFeException("Erro ao assinar o documento: " + t_xmlsecError);
  }

  // The certificate goes in after signing: KeyInfo is outside what is signed.
  xmlNodePtr ki = child(sig, ns, "KeyInfo");
  xmlNodePtr xd = child(ki, ns, "X509Data");
  xmlNodePtr xc = child(xd, ns, "X509Certificate");
  xmlNodeAddContent(xc, X(keyCache_->certBase64));

  // A signature under the root (an RPS, a batch) goes into the text as given, in front of the
  // root's end tag: the document is not written out again, and its bytes stay as they came.
  if (doc == root) {
    const size_t fim = rootEndTag(ConteudoXML, S(root->ns && root->ns->prefix ? root->ns->prefix : nullptr),
                                  S(root->name));
    if (fim != std::string_view::npos) {
      std::string out;
      std::string sigXml = TFiscalXmlNode(sig).OuterXml();
      out.reserve(ConteudoXML.size() + sigXml.size());
      out.append(ConteudoXML.substr(0, fim));
      out.append(sigXml);
      out.append(ConteudoXML.substr(fim));
      return out;
    }
  }
  return detail::SerializeDoc(g.d, hasDeclaration(ConteudoXML));
}

bool TDFeSSL::VerificarAssinatura(std::string_view ConteudoXML, std::string& MsgErro, std::string_view IdAttr) {
  MsgErro.clear();
  try {
    detail::InitXmlSec();
    DocGuard g;
    g.d = detail::ParseDoc(ConteudoXML);
    std::string idName = IdAttr.empty() ? std::string("Id") : std::string(IdAttr);
    // One pass: every Id value and every Signature element.
    std::unordered_map<std::string, xmlNodePtr> ids;
    std::vector<xmlNodePtr> sigs;
    xmlNodePtr root = xmlDocGetRootElement(g.d);
    for (xmlNodePtr c = root; c;) {
      if (c->type == XML_ELEMENT_NODE) {
        if (xmlAttrPtr a = findAttr(c, idName)) ids.emplace(attrText(a), c);
        if (S(c->name) == "Signature" && c->ns && S(c->ns->href) == kDsigNs) sigs.push_back(c);
      }
      if (c->type == XML_ELEMENT_NODE && c->children) { c = c->children; continue; }
      while (c && c != root && !c->next) c = c->parent;
      if (!c || c == root) break;
      c = c->next;
    }
    if (sigs.empty()) { MsgErro = "Nenhuma assinatura encontrada"; return false; }
    const bool plain = detail::PlainForCanonicalXml(g.d);
    for (xmlNodePtr sig : sigs) {
      xmlNodePtr ref = findElement(sig, "Reference");
      xmlNodePtr cert = findElement(sig, "X509Certificate");
      if (!ref || !cert) { MsgErro = "Assinatura incompleta"; return false; }
      xmlChar* u = xmlGetProp(ref, X("URI"));
      std::string uri = S(u);
      xmlFree(u);
      xmlNodePtr target = root;
      if (!uri.empty()) {
        auto it = ids.find(uri.substr(1));
        if (uri[0] != '#' || it == ids.end()) { MsgErro = "Referência não encontrada: " + uri; return false; }
        target = it->second;
      }
      xmlChar* c64 = xmlNodeGetContent(cert);
      std::string b64 = S(c64);
      xmlFree(c64);
      const UsualSignature usual = readUsual(sig);
      const bool ownCheck = usual.usual && usual.uri == uri;
      // In a plain document our canonicaliser writes just the subtrees concerned, so the usual form
      // is checked where it stands.
      bool badCertificate = false;
      if (ownCheck && plain) {
        EVP_MD_CTX* verifier = verifierOf(b64, usual.signatureSha256, badCertificate);
        if (badCertificate) { MsgErro = "Certificado da assinatura inválido"; return false; }
        if (!verifyUsual(g.d, sig, target, usual, verifier, true)) {
          MsgErro = "Assinatura inválida (" + uri + ")";
          return false;
        }
        continue;
      }
      // The smallest subtree holding both the signed element and the signature. libxml2's
      // canonicaliser walks the whole document it works in, so a signature inside one RPS is
      // checked on a copy of that subtree (its cost does not grow with the batch); one that covers
      // the document (the batch's) is checked where it stands, without copying the document.
      std::set<xmlNodePtr> up;
      for (xmlNodePtr p = target; p; p = p->parent) up.insert(p);
      xmlNodePtr top = sig;
      while (top && !up.count(top)) top = top->parent;
      if (!top || top->type != XML_ELEMENT_NODE) top = root;

      DocGuard cg;
      xmlNodePtr csig = sig;
      xmlNodePtr ctarget = target;
      if (top == root) {
        if (!uri.empty())
          if (xmlAttrPtr a = findAttr(target, idName)) registerId(g.d, a);
      } else {
        cg.d = xmlNewDoc(X("1.0"));
        xmlNodePtr copy = copySubtree(g.d, top, cg.d);
        xmlDocSetRootElement(cg.d, copy);
        // Locate the same signature and target inside the copy, by their paths from `top`.
        auto pathOf = [&](xmlNodePtr n) {
          std::vector<int> path;
          for (; n != top; n = n->parent) {
            int i = 0;
            for (xmlNodePtr s = n->parent->children; s != n; s = s->next) ++i;
            path.push_back(i);
          }
          return path;
        };
        auto follow = [&](std::vector<int> path) {
          xmlNodePtr n = copy;
          for (auto it = path.rbegin(); it != path.rend(); ++it) {
            n = n->children;
            for (int i = 0; i < *it; ++i) n = n->next;
          }
          return n;
        };
        csig = follow(pathOf(sig));
        if (!uri.empty()) {
          ctarget = follow(pathOf(target));
          if (xmlAttrPtr a = findAttr(ctarget, idName)) registerId(cg.d, a);
        }
      }
      if (ownCheck) {
        const UsualSignature u = readUsual(csig);
        EVP_MD_CTX* verifier = verifierOf(b64, u.signatureSha256, badCertificate);
        if (badCertificate) { MsgErro = "Certificado da assinatura inválido"; return false; }
        if (!verifyUsual(cg.d ? cg.d : g.d, csig, ctarget, u, verifier, false)) { MsgErro = "Assinatura inválida (" + uri + ")"; return false; }
        continue;
      }
      // The key is given to the context, so KeyInfo (outside what is signed) is not read again.
      xmlSecKeyPtr pub = publicKeyOf(b64);
      if (!pub) { MsgErro = "Certificado da assinatura inválido"; return false; }
      xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
      if (!ctx) {
        xmlSecKeyDestroy(pub);
        MsgErro = "Erro ao criar o contexto de verificação";
        return false;
      }
      ctx->signKey = pub;
      t_xmlsecError.clear();
      int rc = xmlSecDSigCtxVerify(ctx, csig);
      bool ok = rc >= 0 && ctx->status == xmlSecDSigStatusSucceeded;
      xmlSecDSigCtxDestroy(ctx);
      if (!ok) {
        MsgErro = "Assinatura inválida" + (uri.empty() ? std::string() : " (" + uri + ")") +
                  (t_xmlsecError.empty() ? std::string() : ": " + t_xmlsecError);
        return false;
      }
    }
    return true;
  } catch (const std::exception& e) {
    MsgErro = e.what();
    return false;
  }
}

bool TDFeSSL::Validar(std::string_view ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) {
  MsgErro.clear();
  detail::InitXml();
  std::shared_ptr<xmlSchema> schema = cachedSchema(ArqSchema);
  if (!schema) {
    std::vector<std::string> errs;
    schema = compileSchema(ArqSchema, errs);
    if (!schema) {
      MsgErro = "Não foi possível carregar o schema " + ArqSchema + (errs.empty() ? "" : ": " + joinErrors(errs));
      return false;
    }
  }
  std::vector<std::string> errs;
  xmlDocPtr d = nullptr;
  try {
    d = detail::ParseDoc(ConteudoXML);
  } catch (const EFiscalDFeException& e) {
    MsgErro = e.what();
    return false;
  }
  xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema.get());
  xmlSchemaSetValidStructuredErrors(vc, reinterpret_cast<xmlStructuredErrorFunc>(collectErrors), &errs);
  int rc = xmlSchemaValidateDoc(vc, d);
  xmlSchemaFreeValidCtxt(vc);
  xmlFreeDoc(d);
  if (rc == 0) return true;
  MsgErro = errs.empty() ? "Documento não confere com o schema" : joinErrors(errs);
  return false;
}

void TDFeSSL::LimparCacheSchemas() {
  std::lock_guard<std::mutex> lk(g_schemaMutex);
  g_schemas.clear();
}

namespace {

std::shared_ptr<xmlSchema> compileSchema(const std::string& arquivo, std::vector<std::string>& errs) {
  const std::string folder = std::filesystem::path(arquivo).parent_path().string();
  std::vector<SchemaSource> sources;
  bool cacheable = true;
  const std::function<void(const std::string&, bool)> recorder = [&](const std::string& file, bool mayBeMissing) {
    SchemaSource s;
    if (!folder.empty() && file.size() > folder.size() + 1 && file.compare(0, folder.size(), folder) == 0 &&
        file[folder.size()] == '/') {
      s.inFolder = true;
      s.name = file.substr(folder.size() + 1);
    } else {
      s.inFolder = folder.empty() && !file.empty() && file[0] != '/' && file.find("://") == std::string::npos;
      s.name = file;
    }
    for (const SchemaSource& o : sources)
      if (o.name == s.name && o.inFolder == s.inFolder) return;
    s.digest = fileDigest(file);
    // A file the compilation read that cannot be read here (a name the loader rewrote) could change
    // unseen: such a schema is used this once and not kept.
    if (s.digest.empty() && !mayBeMissing) cacheable = false;
    sources.push_back(std::move(s));
  };
  // Imports of files shipped beside the schema under a remote address are read from its folder.
  struct Recording {
    Recording(const std::string& folder, const std::function<void(const std::string&, bool)>* r) {
      detail::SetSchemaFolder(folder);
      detail::SetLoadedFilesRecorder(r);
    }
    ~Recording() {
      detail::SetLoadedFilesRecorder(nullptr);
      detail::SetSchemaFolder({});
    }
  };
  std::shared_ptr<xmlSchema> schema;
  {
    Recording rec(folder, &recorder);
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(arquivo.c_str());
    xmlSchemaSetParserStructuredErrors(pc, reinterpret_cast<xmlStructuredErrorFunc>(collectErrors), &errs);
    xmlSchemaPtr compiled = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    if (!compiled) return nullptr;
    schema.reset(compiled, xmlSchemaFree);
  }
  // Files rewritten while it compiled may have been read half old, half new: not kept.
  for (const SchemaSource& s : sources)
    if (fileDigest(sourcePath(folder, s)) != s.digest) cacheable = false;
  if (!cacheable || sources.empty()) return schema;
  auto entry = std::make_shared<CompiledSchema>();
  entry->fileName = std::filesystem::path(arquivo).filename().string();
  entry->sources = std::move(sources);
  entry->schema = schema;
  std::lock_guard<std::mutex> lk(g_schemaMutex);
  for (const auto& e : g_schemas)
    if (e->fileName == entry->fileName && e->sources == entry->sources) return schema;  // compiled meanwhile
  g_schemas.push_front(std::move(entry));
  if (g_schemas.size() > kMaxCachedSchemas) g_schemas.pop_back();
  return schema;
}

}  // namespace

std::string TDFeSSL::CalcHash(std::string_view texto, TSSLDgst digest, TSSLHashOutput saida, bool assinar) {
  if (!assinar) return fiscal::CalcHash(texto, digest, saida);
  VerificarBackends(false);
  ValidarCertificado();
  const EVP_MD* md = digest == TSSLDgst::dgstMD5 ? EVP_md5()
                     : digest == TSSLDgst::dgstSHA1 ? EVP_sha1()
                     : digest == TSSLDgst::dgstSHA256 ? EVP_sha256()
                                                      : EVP_sha512();
  EVP_MD_CTX* mc = EVP_MD_CTX_new();
  size_t len = 0;
  std::string sig;
  bool ok = EVP_DigestSignInit(mc, nullptr, md, nullptr, cert_->PrivateKey()) == 1 &&
            EVP_DigestSign(mc, nullptr, &len, reinterpret_cast<const unsigned char*>(texto.data()), texto.size()) == 1;
  if (ok) {
    sig.resize(len);
    ok = EVP_DigestSign(mc, reinterpret_cast<unsigned char*>(sig.data()), &len,
                        reinterpret_cast<const unsigned char*>(texto.data()), texto.size()) == 1;
    sig.resize(len);
  }
  EVP_MD_CTX_free(mc);
  if (!ok) throw EFiscalDFeException("Erro ao assinar o texto com a chave do certificado");
  if (saida == TSSLHashOutput::outHexa) return ToHex(sig);
  if (saida == TSSLHashOutput::outBase64) return EncodeBase64(sig);
  return sig;
}

TFiscalHttpClient& TDFeSSL::HttpClient() {
  if (!http_) http_ = std::make_unique<TFiscalHttpClient>();
  return *http_;
}

void TDFeSSL::PrepararHttp() {
  if (SSLHttpLib == httpWinINet || SSLHttpLib == httpWinHttp)
    throw EFiscalDFeException(
        "Biblioteca HTTP não disponível neste sistema (WinINet/WinHTTP). Configure SSLHttpLib como OpenSSL.");
  TFiscalHttpClient& h = HttpClient();
  h.TimeOutMs = TimeOutMs;
  h.CAFile = CAFile;
  h.Proxy = TFiscalProxy{ProxyHost, ProxyPort, ProxyUser, ProxyPass};
  h.UseCertificate = UseCertificateHTTP;
  if (UseCertificateHTTP && TemCertificadoConfigurado()) {
    ValidarCertificado();
    h.ClientCertificate = cert_;
  } else {
    h.ClientCertificate.reset();
  }
}

}  // namespace fiscal
