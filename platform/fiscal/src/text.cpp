#include "fiscal/text.h"

#include <pk/codepage.h>
#include <pk/ini.h>

#include <cctype>
#include <functional>

#include "fiscal/cdata.h"
#include "internal.h"

namespace fiscal {

namespace detail {

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return std::string(s.substr(b, e - b));
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string FoldAccents(std::string_view s, bool blankOthers) {
  // Latin-1 U+00C0..U+00FF to plain letters ('\0' = no letter).
  static const char* kFold =
      "AAAAAAACEEEEIIII"   // C0-CF
      "DNOOOOO\0OUUUUY\0\0"  // D0-DF (D7 multiplication sign, DE thorn, DF sharp s)
      "aaaaaaaceeeeiiii"   // E0-EF
      "dnooooo\0ouuuuy\0y";  // F0-FF
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      // Other control characters stay: the check of values sent refuses them, naming their field,
      // where a blank would send a value the issuer never typed.
      if (blankOthers && (c == '\t' || c == 0x7F)) out += ' ';
      else out += static_cast<char>(c);
      ++i;
      continue;
    }
    size_t len = (c >= 0xF0) ? 4 : (c >= 0xE0) ? 3 : (c >= 0xC2) ? 2 : 0;
    for (size_t k = 1; k < len; ++k)
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) len = 0;
    // (A surrogate, an overlong form or a code past U+10FFFF is no UTF-8 either.)
    if (len != 0 && !pk::codepage::isValidUtf8(s.substr(i, len))) len = 0;
    if (len == 0) {  // no UTF-8: kept as it stands, for the same check
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    char32_t cp = 0;
    if (len == 2 && i + 1 < s.size()) cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
    if (cp >= 0xC0 && cp <= 0xFF && kFold[cp - 0xC0] != '\0') out += kFold[cp - 0xC0];
    else if (blankOthers) out += ' ';
    else out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace detail

std::string OnlyNumber(std::string_view s) { return pk::digitsOnly(s); }

std::string RemoveAccents(std::string_view s) { return detail::FoldAccents(s, true); }

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  if (from.empty() || s.find(from) == std::string::npos) return;
  std::string out;
  out.reserve(s.size());
  size_t start = 0, p;
  while ((p = s.find(from, start)) != std::string::npos) {
    out.append(s, start, p - start);
    out.append(to);
    start = p + from.size();
  }
  out.append(s, start, std::string::npos);
  s.swap(out);
}

namespace {

// The named entities of the accented Portuguese letters (HTML's, no XML entities).
constexpr std::pair<const char*, const char*> kLetras[] = {
    {"&aacute;", "á"}, {"&Aacute;", "Á"}, {"&acirc;", "â"}, {"&Acirc;", "Â"}, {"&atilde;", "ã"},
    {"&Atilde;", "Ã"}, {"&agrave;", "à"}, {"&Agrave;", "À"}, {"&eacute;", "é"}, {"&Eacute;", "É"},
    {"&ecirc;", "ê"}, {"&Ecirc;", "Ê"}, {"&iacute;", "í"}, {"&Iacute;", "Í"}, {"&oacute;", "ó"},
    {"&Oacute;", "Ó"}, {"&otilde;", "õ"}, {"&Otilde;", "Õ"}, {"&ocirc;", "ô"}, {"&Ocirc;", "Ô"},
    {"&uacute;", "ú"}, {"&Uacute;", "Ú"}, {"&uuml;", "ü"}, {"&Uuml;", "Ü"}, {"&ccedil;", "ç"},
    {"&Ccedil;", "Ç"}};

void ReplaceEntities(std::string& s) {
  if (s.find('&') == std::string::npos) return;  // no entity to replace
  static const std::pair<const char*, const char*> kMap[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&#45;", "-"}};
  for (auto& [from, to] : kMap) ReplaceAll(s, from, to);
  for (auto& [from, to] : kLetras) ReplaceAll(s, from, to);
  ReplaceAll(s, "&apos;", "'");
}

// The reference starting at s[i] ("&"): its length and what it stands for; 0 where none starts there.
// `letras`: the named accented letters count too.
size_t Referencia(std::string_view s, size_t i, bool letras, std::string& valor) {
  static constexpr std::pair<const char*, const char*> kXml[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
  for (auto& [ref, c] : kXml)
    if (s.compare(i, std::char_traits<char>::length(ref), ref) == 0) {
      valor = c;
      return std::char_traits<char>::length(ref);
    }
  if (i + 2 < s.size() && s[i + 1] == '#') {
    const bool hexa = s[i + 2] == 'x' || s[i + 2] == 'X';
    size_t j = i + (hexa ? 3 : 2);
    char32_t cp = 0;
    const size_t ini = j;
    for (; j < s.size() && j - ini < 8; ++j) {
      const char c = s[j];
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hexa && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hexa && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) break;
      cp = cp * (hexa ? 16 : 10) + static_cast<char32_t>(d);
    }
    // (A character XML cannot hold is no reference: left as it stands.)
    const bool valido = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                        (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
    if (j > ini && j < s.size() && s[j] == ';' && valido) {
      valor.clear();
      pk::codepage::appendUtf8(valor, cp);
      return j + 1 - i;
    }
    return 0;
  }
  if (letras)
    for (auto& [ref, c] : kLetras)
      if (s.compare(i, std::char_traits<char>::length(ref), ref) == 0) {
        valor = c;
        return std::char_traits<char>::length(ref);
      }
  return 0;
}

}  // namespace

std::string DecodeEntitiesOnce(std::string_view s, bool namedLetters) {
  std::string out, valor;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t n = s[i] == '&' ? Referencia(s, i, namedLetters, valor) : 0;
    if (n == 0) {
      out += s[i++];
      continue;
    }
    out += valor;
    i += n;
  }
  return out;
}

std::string WellFormedXmlText(std::string_view s, bool namedLetters) {
  std::string out, valor;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s[i] != '&') {
      out += s[i++];
      continue;
    }
    const size_t n = Referencia(s, i, namedLetters, valor);
    if (n == 0) {
      out += "&amp;";
      ++i;
    } else if (s[i + 1] == '#' || (valor.size() == 1 && std::string_view("&<>\"'").find(valor[0]) != std::string_view::npos)) {
      out.append(s.data() + i, n);  // an XML reference stays
      i += n;
    } else {
      out += valor;  // a named letter
      i += n;
    }
  }
  return out;
}

std::string DecodeEntities(std::string_view in) {
  std::string s = pk::codepage::cp1252ToUtf8(pk::codepage::utf8ToCp1252(in));
  ReplaceEntities(s);
  return s;
}

std::string DecodeEntitiesUtf8(std::string_view in) {
  std::string s = pk::codepage::isValidUtf8(in) ? std::string(in) : pk::codepage::cp1252ToUtf8(in);
  ReplaceEntities(s);
  return s;
}

std::string CleanLineBreaks(std::string_view in) {
  std::string s(in);
  // (A carriage return's reference escaped once more is a text's line break too.)
  for (const char* t : {"\n", "\r", "\t", "&#xD;", "&#xd;", "&#13;", "&amp;#xD;", "&amp;#xd;", "&amp;#13;"})
    ReplaceAll(s, t, "");
  // A "<br>" in a text, as markup or escaped once or twice (a reply's document escaped in it, or not
  // decoded yet). Any other "&lt;" of a text is the text's own.
  for (const char* t : {"<br >", "<br>", "&lt;br &gt;", "&lt;br&gt;", "&amp;lt;br &amp;gt;", "&amp;lt;br&amp;gt;"})
    ReplaceAll(s, t, ";");
  return s;
}

std::string RemoveXmlDeclaration(std::string_view in) {
  std::string s(in);
  size_t b = s.find("<?");
  if (b == std::string::npos) return s;
  size_t e = s.find("?>", b + 2);
  if (e == std::string::npos) return s;
  s.erase(b, e + 2 - b);
  return s;
}

std::string RemoveBlanksBesideTags(std::string_view in) {
  if (detail::Trim(in).empty()) return std::string(in);
  // (A CDATA section is a text: its breaks and its blanks beside a "<" or ">" of its own are its own.)
  return OutsideCdata(in, [](std::string_view parte) {
    std::string s(parte);
    ReplaceAll(s, "\r\n", "");
    ReplaceAll(s, "\r", "");
    ReplaceAll(s, "\n", "");
    // Every run of blanks right before a "<" or right after a ">" goes, in one pass (removing one blank
    // per pass until nothing changed took time of the square of a long run's length).
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
      if (s[i] != ' ') {
        out += s[i++];
        continue;
      }
      size_t fim = i;
      while (fim < s.size() && s[fim] == ' ') ++fim;
      const bool antesDeTag = fim < s.size() && s[fim] == '<';
      const bool depoisDeTag = !out.empty() && out.back() == '>';
      if (!antesDeTag && !depoisDeTag) out.append(s, i, fim - i);
      i = fim;
    }
    return out;
  });
}

std::string OutsideCdata(std::string_view in, const std::function<std::string(std::string_view)>& f) {
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  for (size_t a; (a = in.find("<![CDATA[", i)) != std::string_view::npos;) {
    const size_t fecha = in.find("]]>", a + 9);
    if (fecha == std::string_view::npos) break;  // not closed: no section
    out += f(in.substr(i, a - i));
    out.append(in, a, fecha + 3 - a);
    i = fecha + 3;
  }
  return out + f(in.substr(i));
}

std::string EscapeAngleBrackets(std::string_view in) {
  std::string s;
  for (char c : in) {
    if (c == '<') s += "&lt;"; else if (c == '>') s += "&gt;"; else s += c;
  }
  return s;
}

namespace detail {
void AppendXmlEscaped(std::string& out, std::string_view in, XmlEscape kind) {
  out.reserve(out.size() + in.size() + in.size() / 8);
  size_t run = 0;  // start of the characters not yet written (written in runs, not one by one)
  for (size_t i = 0; i < in.size(); ++i) {
    const char* rep;
    switch (in[i]) {
      case '&': rep = "&amp;"; break;
      case '<': rep = "&lt;"; break;
      case '>': rep = "&gt;"; break;
      case '"': rep = "&quot;"; break;
      case '\'':
        if (kind == XmlEscape::Attribute) continue;
        rep = "&#39;";
        break;
      case '\r':
        if (kind == XmlEscape::Message) continue;
        rep = "&#13;";
        break;
      case '\n':
        if (kind != XmlEscape::Attribute) continue;
        rep = "&#10;";
        break;
      case '\t':
        if (kind != XmlEscape::Attribute) continue;
        rep = "&#9;";
        break;
      default: continue;
    }
    out.append(in.data() + run, i - run);
    out += rep;
    run = i + 1;
  }
  out.append(in.data() + run, in.size() - run);
}
}  // namespace detail

std::string EscapeXmlMessage(std::string_view in) {
  std::string s;
  detail::AppendXmlEscaped(s, in, detail::XmlEscape::Message);
  return s;
}

std::string WrapInCdata(std::string_view in) {
  std::string s(in);
  ReplaceAll(s, "]]>", "]]]]><![CDATA[>");
  return "<![CDATA[" + s + "]]>";
}

std::string ExtractElement(std::string_view xml, std::string_view name, bool ignoreCase, bool withTags) {
  std::string hay(xml), nm(name);
  if (ignoreCase) { hay = pk::lowerAscii(hay); nm = pk::lowerAscii(nm); }
  // Find "<name" or "<prefix:name" followed by '>', '/', or a blank.
  size_t pos = 0;
  while ((pos = hay.find('<', pos)) != std::string::npos) {
    size_t q = pos + 1;
    if (q < hay.size() && (hay[q] == '/' || hay[q] == '?' || hay[q] == '!')) { ++pos; continue; }
    size_t e = hay.find_first_of(" \t\r\n/>", q);
    if (e == std::string::npos) break;
    std::string tag = hay.substr(q, e - q);
    size_t colon = tag.find(':');
    std::string local = colon == std::string::npos ? tag : tag.substr(colon + 1);
    if (local != nm) { ++pos; continue; }
    size_t gt = hay.find('>', e);
    if (gt == std::string::npos) return {};
    if (hay[gt - 1] == '/') return withTags ? std::string(xml.substr(pos, gt + 1 - pos)) : std::string();
    std::string close = "</" + tag + ">";
    size_t c = hay.find(close, gt + 1);
    if (c == std::string::npos) return {};
    if (withTags) return std::string(xml.substr(pos, c + close.size() - pos));
    return std::string(xml.substr(gt + 1, c - gt - 1));
  }
  return {};
}

std::string_view WithoutUtf8Bom(std::string_view s) {
  return s.substr(0, 3) == "\xEF\xBB\xBF" ? s.substr(3) : s;
}

std::string EnsureUtf8Declaration(std::string_view s) {
  s = WithoutUtf8Bom(s);
  std::string head = pk::lowerAscii(s.substr(0, 100));
  size_t enc = head.find("encoding");
  if (head.rfind("<?xml", 0) == 0 && enc != std::string::npos && head.find("utf-8", enc) != std::string::npos)
    return std::string(s);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + std::string(s);
}

std::string SafeFileName(std::string_view s) {
  std::string out;
  for (char c : s)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-') out += c;
  return out;
}

std::string EncodeUrlSegment(std::string_view s) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  // "." and ".." would be read as path steps.
  if (!out.empty() && out.find_first_not_of('.') == std::string::npos) {
    std::string pontos;
    for (size_t i = 0; i < out.size(); ++i) pontos += "%2E";
    return pontos;
  }
  return out;
}

}  // namespace fiscal
