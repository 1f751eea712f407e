#pragma once
// A reply's or a document's markup looked at as text: where each piece of markup ends, whether a text
// is a document put there escaped, and the one-level decoding that makes such a document markup while
// every other text keeps its escapes. The reply clean-up steps and the document readers read by it
// alike, so a text is decoded once wherever it is read.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace nfse {

// The end of the markup starting at s[i] ("<"): past its ">" (a declaration's "?>", a comment's "-->",
// a CDATA section's "]]>", a tag's ">" outside its attributes' quotes); the text's end when it is not
// closed.
size_t FimDaMarcacao(std::string_view s, size_t i);
// Whether a text, decoded once, is a document put there escaped: markup only (elements that close in
// order, with a declaration, comments, CDATA and blanks around them), or, where a platform's document
// is not well formed (a text of it holding "<", which a later step repairs), markup from its first
// element to that element's end tag. A text holding "<" otherwise ("<90 dias>", "1 < 2") is a text.
bool EhDocumento(std::string_view s);
// The deepest a text is escaped that is still read as the document it holds: platforms escape their
// document once, some twice; a text escaped deeper, which none sends, stays a text (its reply unread), so
// a reply costs at most that many readings of its length.
inline constexpr int kNiveisEscape = 16;
// The document a text carries, however many times it was escaped there: the text itself, else the text
// decoded once, twice... (`letras`: the named accented letters decoded too) up to kNiveisEscape levels,
// until it is a document (EhDocumento). A byte-order mark before it, or the "?" a single-byte step makes
// of one, and the blanks around it are no part of it; nor is its own XML declaration, allowed only at the
// start of a document and naming an encoding its characters, the reply's now, no longer have. Empty
// when no level is a document. The texts inside it stay as that level writes them: each is read once.
std::optional<std::string> DocumentoDoTexto(std::string_view t, bool letras);
// Whether a text starts as markup does, at some level DocumentoDoTexto reads (past a byte-order mark):
// a document, a part of one or a page a platform's reply carried, never a sentence of the platform's.
bool ComecaComoMarcacao(std::string_view t);
// The walk over a text's markup: each run of text goes to `texto`, each piece of markup to `marcacao`
// (by where it starts; it gives where the piece ends), each with the depth of the elements it stands in.
void PercorrerMarcacao(std::string_view t, const std::function<void(std::string_view, int)>& texto,
                       const std::function<size_t(size_t, int)>& marcacao);
// The entity decoding, one level (`letras`: the named accented letters decoded too): a text that holds a
// document escaped (as platforms embed one in a result element; escaped once more, after a byte-order
// mark or with its declaration too: DocumentoDoTexto) becomes that document's markup, its own texts
// keeping their escapes ("&amp;amp;" ends as "&amp;", "&amp;lt;" as "&lt;"); any other text stays as
// written, a named letter as its letter and a bare "&" written "&amp;" (neither is XML); a CDATA section
// stays as it stands. A text with no markup at all (a message, JSON, a document escaped whole) is decoded
// whole; `documentos` false: the texts of a document decoded here, which are no further level.
std::string DecodificarUmNivel(std::string_view t, bool letras, bool documentos = true);

}  // namespace nfse
