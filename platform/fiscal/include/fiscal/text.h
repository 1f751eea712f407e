#pragma once
// Text routines on UTF-8 strings that the layouts and adapters share.
#include <string>
#include <string_view>

namespace fiscal {

std::string OnlyNumber(std::string_view s);  // the ASCII digits of s
// The text without the UTF-8 byte-order mark some programs put in front of a document.
std::string_view WithoutUtf8Bom(std::string_view s);
// Replaces every occurrence of `from`, left to right; the replacement text is not searched again.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to);
// Latin-1 accented letters to their base letters; any other character outside ASCII, and tab and DEL,
// becomes a blank. Control characters and bytes that are no UTF-8 stay as they are (the check of
// values sent refuses them by their field rather than send blanks in their place).
std::string RemoveAccents(std::string_view s);
// Through the single-byte code page and back (characters it cannot hold become "?"), then decodes
// &amp; &lt; &gt; &quot; &#39; &#45; &apos; and the named entities of the accented Portuguese letters.
std::string DecodeEntities(std::string_view s);
// The same replacements on the text as UTF-8, without the single-byte round trip (no character is
// lost); a text that is not valid UTF-8 is read as single-byte text first.
std::string DecodeEntitiesUtf8(std::string_view s);
// Every reference decoded once, in one pass: &amp; &lt; &gt; &quot; &apos;, numeric references and,
// with `namedLetters`, the named entities of the accented Portuguese letters ("&amp;lt;" ends as "&lt;").
// What is no reference stays as it stands.
std::string DecodeEntitiesOnce(std::string_view s, bool namedLetters = true);
// A text put between tags as it stands, made well formed: its XML references kept, the named entities
// of the accented letters (with `namedLetters`) as their letters, any other "&" as "&amp;".
std::string WellFormedXmlText(std::string_view s, bool namedLetters = true);
// Removes LF, CR, tab, "&#xD;", "&#xd;", "&#13;" (also escaped once more: "&amp;#13;"); "<br >" and
// "<br>", also escaped once or twice ("&lt;br&gt;", "&amp;lt;br&amp;gt;"), become ";".
std::string CleanLineBreaks(std::string_view s);
// Removes the first "<?" ... "?>" block.
std::string RemoveXmlDeclaration(std::string_view s);
// Unless blank: CR LF, CR and LF removed, then " <" -> "<" and "> " -> ">" until nothing changes; a
// CDATA section stays as it stands.
std::string RemoveBlanksBesideTags(std::string_view s);
std::string EscapeAngleBrackets(std::string_view s);  // only < and >
// Escapes a whole XML message to be embedded as text: & first, then < > " '.
std::string EscapeXmlMessage(std::string_view s);
// "<![CDATA[" + s + "]]>", with any "]]>" inside split so the section stays closed.
std::string WrapInCdata(std::string_view s);
// The first element named `name` (prefix ignored; case ignored when `ignoreCase`), with or without
// its own tags; empty when absent.
std::string ExtractElement(std::string_view xml, std::string_view name, bool ignoreCase = false,
                           bool withTags = false);
// Puts `<?xml version="1.0" encoding="UTF-8"?>` in front unless the text declares UTF-8 (a UTF-8
// byte-order mark in front is dropped).
std::string EnsureUtf8Declaration(std::string_view s);
// Keeps only [0-9A-Za-z._-] (file names built from outside data).
std::string SafeFileName(std::string_view s);
// One segment of a URL path or a query value: every byte but [0-9A-Za-z-._~] as %XX, so a value
// from outside ("../", "?", "/") can never change the address it is put into; a segment of dots
// only is encoded whole.
std::string EncodeUrlSegment(std::string_view s);

}  // namespace fiscal
