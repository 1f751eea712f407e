#pragma once
// Helpers shared by the sources of the fiscal layer (not part of its interface).
#include <string>
#include <string_view>
#include <functional>

namespace fiscal::detail {

// Accented Latin letters to their base letters; with `blankOthers`, any other character outside
// printable ASCII (except backspace, LF and CR) becomes a blank.
std::string FoldAccents(std::string_view s, bool blankOthers);
// Number of UTF-8 characters.
size_t Utf8Length(std::string_view s);
std::string Trim(std::string_view s);
// The one XML escaper: "&", "<", ">" and '"' always; text also "'" and CR; an attribute tab, LF and
// CR (so they survive attribute normalisation) but not "'"; a whole message embedded as text "'".
enum class XmlEscape { Text, Attribute, Message };
void AppendXmlEscaped(std::string& out, std::string_view s, XmlEscape kind);
// Makes libxml2 ready once per process.
void InitXml();
// Makes xmlsec and its OpenSSL back end ready once per process (throws EFiscalDFeException when it
// cannot). Every user in the process goes through here: a second set-up would reset its registries.
void InitXmlSec();
// The first error xmlsec reported on this thread since ClearXmlSecError (empty: none).
void ClearXmlSecError();
std::string XmlSecError();
// The folder of the schema this thread is compiling (empty: none). Some published schemas import a
// schema they ship beside them by an http(s) address: while a schema is compiled, such an address
// whose file name is a file of that folder is read from the folder (nothing is ever fetched).
void SetSchemaFolder(const std::string& folder);
// While set on this thread, the recorder is told of every local file the XML loader is asked for,
// before it is read (`mayBeMissing` false), and, for a remote address, of the file of the schema
// folder it would be read from, present or not (`mayBeMissing` true); null stops. Tells what a
// compiled schema was made from.
void SetLoadedFilesRecorder(const std::function<void(const std::string& file, bool mayBeMissing)>* recorder);

}  // namespace fiscal::detail

using xmlDocPtr = struct _xmlDoc*;
using xmlNodePtr = struct _xmlNode*;
using EVP_MD_CTX = struct evp_md_ctx_st;
namespace fiscal::detail {
// Every parse of a whole document in this layer: no network, no DTD (refused), a root element.
// Throws EFiscalDFeException("XML inválido...") naming the line and the parser's reason.
xmlDocPtr ParseDoc(std::string_view xml);
// Our serialiser over a raw libxml2 document (see TFiscalXmlDocument::Xml).
std::string SerializeDoc(xmlDocPtr doc, bool withDeclaration);
}  // namespace fiscal::detail

namespace fiscal::detail {
// Inclusive canonical XML 1.0 without comments of `top`'s subtree less `skip`'s (may be null), the
// same bytes libxml2's canonicaliser gives for that node set; appended to `text` or fed to `digest`
// (one of them). False when the subtree holds something it leaves to libxml2 (a processing
// instruction, an entity reference, a namespace name with a quote) or the digest fails.
// Only for documents PlainForCanonicalXml accepts.
bool CanonicalSubtree(xmlNodePtr top, xmlNodePtr skip, std::string* text, EVP_MD_CTX* digest);
// False when libxml2's canonicaliser would refuse the document as a whole (a relative namespace
// name on any element) or it holds entity references or XInclude marks.
bool PlainForCanonicalXml(xmlDocPtr doc);
}  // namespace fiscal::detail
