// Our canonical XML writer against libxml2's canonicaliser: the same bytes for the node sets a
// signature refers to (an element's subtree, less the enveloped signature), and a refusal for what
// it leaves to libxml2.
#include <gtest/gtest.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

#include "../src/internal.h"

namespace {

struct NodeSet {
  xmlNodePtr top, skip;
};

int Visible(void* data, xmlNodePtr node, xmlNodePtr parent) {
  const auto* set = static_cast<const NodeSet*>(data);
  for (xmlNodePtr n = node && node->type != XML_NAMESPACE_DECL ? node : parent; n; n = n->parent) {
    if (n == set->skip) return 0;
    if (n == set->top) return 1;
  }
  return 0;
}

std::string Libxml2(xmlDocPtr doc, NodeSet set) {
  xmlOutputBufferPtr buf = xmlAllocOutputBuffer(nullptr);
  const int rc = xmlC14NExecute(doc, Visible, &set, XML_C14N_1_0, nullptr, 0, buf);
  std::string text(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buf)), xmlOutputBufferGetSize(buf));
  xmlOutputBufferClose(buf);
  return rc < 0 ? "<falhou>" : text;
}

void Quiet(void*, const char*, ...) {}

xmlNodePtr Find(xmlNodePtr n, const char* name) {
  for (; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST name)) return n;
    if (xmlNodePtr f = Find(n->children, name)) return f;
  }
  return nullptr;
}

TEST(CanonicalXml, SameBytesAsLibxml2) {
  struct Case {
    const char* xml;
    const char* top;
    const char* skip;
  };
  const Case cases[] = {
      // Namespaces and xml:* attributes from above, a prefixed signature in the middle.
      {"<a:E xmlns:a=\"urn:a\" xmlns=\"urn:d\" xmlns:z=\"urn:z\" xml:lang=\"pt\" xml:space=\"preserve\"><P x=\"1\">"
       "<I Id=\"i\" xml:lang=\"en\" b=\"2\" a=\"1\" z:q=\"3\" a:q=\"4\" xmlns:b=\"urn:0\" b:r=\"5\">"
       "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:V>x</ds:V></ds:Signature>"
       "<C>t</C></I></P></a:E>",
       "I", "Signature"},
      // Default namespace changed, undeclared and redeclared below the apex; redundant declarations.
      {"<R xmlns=\"urn:r\" xmlns:p=\"urn:p\"><S><T xmlns=\"\"><U xmlns=\"\"><V xmlns=\"urn:v\" xmlns:p=\"urn:p\">"
       "<p:W xmlns:p=\"urn:q\" p:k=\"1\"/></V></U></T><X xmlns=\"urn:r\"/></S></R>",
       "S", nullptr},
      // Escapes in text and attributes, character references, CDATA, comments, empty elements.
      {"<D><E a=\"&lt;&amp;&gt;&quot;'&#9;&#10;&#13;x\" b='\"'>a &amp; b &lt; c &gt; d &#13;\r\n e<!-- c -->"
       "<![CDATA[ <cd>&]]><F/><G></G>\xC3\xA7\xC3\xA3o</E></D>",
       "E", nullptr},
      // The document element itself, with the signature as its last child.
      {"<Rps xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Inf Id=\"R1\"><N>1</N></Inf>"
       "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#R1\"/></SignedInfo>"
       "</Signature></Rps>",
       "Rps", "Signature"},
      // A SignedInfo under a default-namespace signature inside a prefixed document.
      {"<n:Lote xmlns:n=\"urn:n\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><n:L Id=\"L\"/>"
       "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod "
       "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></SignedInfo></Signature></n:Lote>",
       "SignedInfo", nullptr},
      // Ancestor with an empty default and a prefixed one; apex without declarations of its own.
      {"<a xmlns=\"\" xmlns:k=\"urn:k\"><b xmlns=\"urn:b\"><c xmlns=\"\"><d k:x=\"1\"/></c></b></a>", "c", nullptr},
  };
  for (const Case& c : cases) {
    xmlDocPtr doc = xmlReadMemory(c.xml, static_cast<int>(std::string(c.xml).size()), nullptr, nullptr, 0);
    ASSERT_NE(doc, nullptr) << c.xml;
    NodeSet set{Find(doc->children, c.top), c.skip ? Find(doc->children, c.skip) : nullptr};
    ASSERT_NE(set.top, nullptr) << c.top;
    EXPECT_TRUE(fiscal::detail::PlainForCanonicalXml(doc)) << c.xml;
    std::string ours;
    EXPECT_TRUE(fiscal::detail::CanonicalSubtree(set.top, set.skip, &ours, nullptr)) << c.xml;
    EXPECT_EQ(ours, Libxml2(doc, set)) << c.xml;
    xmlFreeDoc(doc);
  }
}

TEST(CanonicalXml, LeavesToLibxml2WhatItDoesNotWrite) {
  // A processing instruction inside the subtree: the subtree is refused, the document is plain.
  xmlDocPtr doc = xmlReadMemory("<a><b><?pi x?></b></a>", 22, nullptr, nullptr, 0);
  std::string out;
  EXPECT_TRUE(fiscal::detail::PlainForCanonicalXml(doc));
  EXPECT_FALSE(fiscal::detail::CanonicalSubtree(Find(doc->children, "b"), nullptr, &out, nullptr));
  xmlFreeDoc(doc);
  // A relative namespace name anywhere (even outside the subtree): libxml2 refuses the document.
  const std::string rel = "<a><b>1</b><c xmlns=\"rel/ns\"/></a>";
  doc = xmlReadMemory(rel.data(), static_cast<int>(rel.size()), nullptr, nullptr, XML_PARSE_NOWARNING);
  xmlSetGenericErrorFunc(nullptr, Quiet);
  EXPECT_FALSE(fiscal::detail::PlainForCanonicalXml(doc));
  EXPECT_EQ(Libxml2(doc, NodeSet{Find(doc->children, "b"), nullptr}), "<falhou>");
  xmlSetGenericErrorFunc(nullptr, nullptr);
  xmlFreeDoc(doc);
}

}  // namespace
