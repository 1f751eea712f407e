#include "shared/RichText.h"

#include "pk/codepage.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace richtext {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char h) {
  if (isDigit(h)) return h - '0';
  h = static_cast<char>(h | 32);
  return h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
}

// Groups whose content is not text of the document: skipped whole. Pictures, objects, field
// instructions (links, file includes) and binary data among them, so nothing is ever loaded.
bool isSkippedDestination(std::string_view w) {
  static constexpr std::array<std::string_view, 44> words = {
      "fonttbl",   "stylesheet", "info",        "pict",       "object",       "objdata",   "objclass",
      "result",    "header",     "headerl",     "headerr",    "headerf",      "footer",    "footerl",
      "footerr",   "footerf",    "footnote",    "listtable",  "listoverridetable",         "rsidtbl",
      "generator", "xmlnstbl",   "themedata",   "colorschememapping",         "datastore", "latentstyles",
      "fldinst",   "pntext",     "listtext",    "bkmkstart",  "bkmkend",      "annotation", "atnid",
      "atnauthor", "template",   "nonshppict",  "shp",        "shpinst",      "do",        "filetbl",
      "revtbl",    "userprops",  "mmathPr",     "private"};
  for (std::string_view d : words)
    if (d == w) return true;
  return false;
}

class Reader {
 public:
  explicit Reader(std::string_view rtf) : in_(rtf) {}

  TRichDoc Read() {
    stack_.push_back(State{});
    while (pos_ < in_.size()) Step();
    FlushAnsi();
    if (!para_.Runs.empty()) EndParagraph();
    doc_.Normalize();
    return std::move(doc_);
  }

 private:
  enum class Dest { Text, Skip, ColorTable };
  struct State {
    bool bold = false, italic = false, underline = false;
    int color = 0;  // index in the colour table; 0 = automatic
    int uc = 1;     // characters that stand in for a \uN character
    Dest dest = Dest::Text;
    bool ignorable = false;  // "\*" seen: an unknown destination that follows is skipped
  };

  State& St() { return stack_.back(); }

  void Step() {
    const char c = in_[pos_];
    if (c == '{') {
      FlushAnsi();
      State s = St();
      s.ignorable = false;
      stack_.push_back(s);
      ++pos_;
      return;
    }
    if (c == '}') {
      FlushAnsi();
      if (St().dest == Dest::ColorTable && haveComponent_) EndColor();
      if (stack_.size() > 1) stack_.pop_back();
      ++pos_;
      return;
    }
    if (c == '\\') {
      ++pos_;
      ControlSequence();
      return;
    }
    ++pos_;
    if (c == '\r' || c == '\n') return;
    if (St().dest == Dest::ColorTable) {
      if (c == ';') EndColor();
      return;
    }
    if (c == '\t') return TextChar("\t");
    if (static_cast<unsigned char>(c) < 0x20) return;
    if (SkipFallback()) return;
    if (St().dest == Dest::Text) ansi_ += c;
  }

  // A character standing in for the last \uN is dropped.
  bool SkipFallback() {
    if (pendingSkip_ <= 0) return false;
    --pendingSkip_;
    return true;
  }

  void ControlSequence() {
    if (pos_ >= in_.size()) return;
    const char n = in_[pos_];
    if (!isLetter(n)) {
      ++pos_;
      switch (n) {
        case '\\': case '{': case '}':
          if (SkipFallback()) return;
          if (St().dest == Dest::Text) ansi_ += n;
          return;
        case '\'': {
          const int hi = pos_ < in_.size() ? hexValue(in_[pos_]) : -1;
          const int lo = pos_ + 1 < in_.size() ? hexValue(in_[pos_ + 1]) : -1;
          if (hi < 0 || lo < 0) return;
          pos_ += 2;
          if (SkipFallback()) return;
          if (St().dest == Dest::Text) ansi_ += static_cast<char>(hi * 16 + lo);
          return;
        }
        case '*':
          St().ignorable = true;
          return;
        case '~':
          return TextChar("\u00A0");
        case '_':
          return TextChar("-");
        case '\r': case '\n':  // a backslash before a line break is a paragraph mark
          FlushAnsi();
          if (St().dest == Dest::Text) EndParagraph();
          return;
        default:  // \- optional hyphen, \| and \: index marks
          return;
      }
    }
    const std::size_t start = pos_;
    while (pos_ < in_.size() && isLetter(in_[pos_])) ++pos_;
    const std::string_view word = in_.substr(start, pos_ - start);
    bool hasParam = false;
    long param = 0;
    const bool negative = pos_ < in_.size() && in_[pos_] == '-';
    if (negative) ++pos_;
    while (pos_ < in_.size() && isDigit(in_[pos_])) {
      hasParam = true;
      if (param < 100000000) param = param * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    if (negative) param = -param;
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
    ControlWord(word, hasParam, param);
  }

  void ControlWord(std::string_view w, bool hasParam, long param) {
    State& st = St();
    if (w == "bin") {  // raw bytes follow: skipped, never interpreted
      const std::size_t n = hasParam && param > 0 ? std::size_t(param) : 0;
      pos_ = std::min(in_.size(), pos_ + n);
      return;
    }
    if (st.dest == Dest::Skip) return;
    if (st.ignorable && w != "pn") {
      // Only destinations we know carry text are read; "\*" marks one we do not know.
      FlushAnsi();
      st.dest = Dest::Skip;
      return;
    }
    if (isSkippedDestination(w)) {
      FlushAnsi();
      st.dest = Dest::Skip;
      return;
    }
    if (w == "colortbl") {
      st.dest = Dest::ColorTable;
      colors_.clear();
      return;
    }
    if (st.dest == Dest::ColorTable) {
      const int v = int(std::clamp(param, 0L, 255L));
      if (w == "red") red_ = v, haveComponent_ = true;
      else if (w == "green") green_ = v, haveComponent_ = true;
      else if (w == "blue") blue_ = v, haveComponent_ = true;
      return;
    }
    if (w == "pn") {  // old-style paragraph numbering: the frame shows it as bullets
      FlushAnsi();
      paraBullet_ = true;
      st.dest = Dest::Skip;
      return;
    }
    FlushAnsi();
    const bool on = !hasParam || param != 0;
    if (w == "par" || w == "page" || w == "sect" || w == "row") return EndParagraph();
    if (w == "line") return TextChar("\n");
    if (w == "tab" || w == "cell") return TextChar("\t");
    if (w == "emdash") return TextChar("\u2014");
    if (w == "endash") return TextChar("\u2013");
    if (w == "bullet") return TextChar("\u2022");
    if (w == "lquote") return TextChar("\u2018");
    if (w == "rquote") return TextChar("\u2019");
    if (w == "ldblquote") return TextChar("\u201C");
    if (w == "rdblquote") return TextChar("\u201D");
    if (w == "emspace" || w == "enspace" || w == "qmspace") return TextChar(" ");
    if (w == "u" && hasParam) return Unicode(param);
    if (w == "uc") {
      st.uc = int(std::clamp(param, 0L, 10L));
      return;
    }
    if (w == "pard") {
      paraAlign_ = TAlign::Left;
      paraBullet_ = false;
    } else if (w == "ql") {
      paraAlign_ = TAlign::Left;
    } else if (w == "qr") {
      paraAlign_ = TAlign::Right;
    } else if (w == "qc") {
      paraAlign_ = TAlign::Center;
    } else if (w == "qj") {
      paraAlign_ = TAlign::Justify;
    } else if (w == "ls") {
      if (param > 0) paraBullet_ = true;
    } else if (w == "plain") {
      st.bold = st.italic = st.underline = false;
      st.color = 0;
    } else if (w == "b") {
      st.bold = on;
    } else if (w == "i") {
      st.italic = on;
    } else if (w == "ul" || w == "uld" || w == "uldb" || w == "uldash" || w == "uldashd" || w == "uldashdd" ||
               w == "ulth" || w == "ulw" || w == "ulwave" || w == "ulhwave" || w == "ululdbwave") {
      st.underline = on;
    } else if (w == "ulnone") {
      st.underline = false;
    } else if (w == "cf") {
      st.color = int(std::max(0L, param));
    }
  }

  void Unicode(long value) {
    if (value < 0) value += 65536;
    pendingSkip_ = St().uc;
    if (St().dest != Dest::Text) return;
    const auto cp = static_cast<char32_t>(value);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      highSurrogate_ = cp;
      return;
    }
    std::string s;
    if (cp >= 0xDC00 && cp <= 0xDFFF) {
      if (highSurrogate_ == 0) return;
      pk::codepage::appendUtf8(s, 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (cp - 0xDC00));
    } else {
      pk::codepage::appendUtf8(s, cp);
    }
    highSurrogate_ = 0;
    AddText(s);
  }

  void TextChar(const char* utf8) {
    if (St().dest != Dest::Text) return;
    FlushAnsi();
    AddText(utf8);
  }

  void FlushAnsi() {
    if (ansi_.empty()) return;
    const std::string text = pk::codepage::cp1252ToUtf8(ansi_);
    ansi_.clear();
    AddText(text);
  }

  void AddText(const std::string& utf8) {
    const State& st = St();
    TRun format;
    format.Bold = st.bold;
    format.Italic = st.italic;
    format.Underline = st.underline;
    if (st.color > 0 && st.color < int(colors_.size())) format.Color = colors_[std::size_t(st.color)];
    if (para_.Runs.empty() || !para_.Runs.back().SameFormat(format)) para_.Runs.push_back(format);
    para_.Runs.back().Text += utf8;
  }

  void EndParagraph() {
    para_.Align = paraAlign_;
    para_.Bullet = paraBullet_;
    doc_.Paragraphs.push_back(std::move(para_));
    para_ = TParagraph{};
  }

  void EndColor() {
    if (haveComponent_) colors_.push_back((std::uint32_t(red_) << 16) | (std::uint32_t(green_) << 8) | std::uint32_t(blue_));
    else colors_.push_back(std::nullopt);
    red_ = green_ = blue_ = 0;
    haveComponent_ = false;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::vector<State> stack_;
  std::string ansi_;
  int pendingSkip_ = 0;
  char32_t highSurrogate_ = 0;
  std::vector<std::optional<std::uint32_t>> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool haveComponent_ = false;
  TAlign paraAlign_ = TAlign::Left;
  bool paraBullet_ = false;
  TParagraph para_;
  TRichDoc doc_;
};

TRichDoc ReadPlain(std::string_view text) {
  TRichDoc doc;
  std::string utf8 = pk::codepage::toUtf8(text);
  std::size_t start = 0;
  while (start <= utf8.size()) {
    std::size_t end = utf8.find('\n', start);
    if (end == std::string::npos) end = utf8.size();
    std::string line = utf8.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    TParagraph p;
    if (!line.empty()) {
      TRun r;
      r.Text = line;
      p.Runs.push_back(std::move(r));
    }
    doc.Paragraphs.push_back(std::move(p));
    start = end + 1;
  }
  return doc;
}

// UTF-8 decoding for the writer; a malformed byte stands for itself as Windows-1252.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
  auto at = [&](std::size_t k) { return char32_t(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  if (b < 0x80) return ++i, b;
  if ((b & 0xE0) == 0xC0 && cont(1)) {
    const char32_t cp = (char32_t(b & 0x1F) << 6) | at(1);
    i += 2;
    return cp;
  }
  if ((b & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    const char32_t cp = (char32_t(b & 0x0F) << 12) | (at(1) << 6) | at(2);
    i += 3;
    return cp;
  }
  if ((b & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
    const char32_t cp = (char32_t(b & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
    i += 4;
    return cp;
  }
  ++i;
  const std::string one = pk::codepage::cp1252ToUtf8(std::string(1, char(b)));
  std::size_t j = 0;
  return NextCodePoint(one, j);
}

void WriteText(std::string& out, const std::string& text) {
  char buf[16];
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = NextCodePoint(text, i);
    if (cp == '\\' || cp == '{' || cp == '}') {
      out += '\\';
      out += char(cp);
    } else if (cp == '\t') {
      out += "\\tab ";
    } else if (cp == '\n') {
      out += "\\line ";
    } else if (cp < 0x20) {
      // other control characters are not text
    } else if (cp < 0x80) {
      out += char(cp);
    } else {
      std::string utf8;
      pk::codepage::appendUtf8(utf8, cp);
      bool lossless = false;
      const std::string ansi = pk::codepage::utf8ToCp1252(utf8, &lossless);
      if (lossless && ansi.size() == 1) {
        std::snprintf(buf, sizeof buf, "\\'%02x", static_cast<unsigned char>(ansi[0]));
        out += buf;
      } else if (cp <= 0xFFFF) {
        std::snprintf(buf, sizeof buf, "\\u%d?", int(static_cast<std::int16_t>(static_cast<std::uint16_t>(cp))));
        out += buf;
      } else {
        const char32_t v = cp - 0x10000;
        for (char32_t unit : {char32_t(0xD800 + (v >> 10)), char32_t(0xDC00 + (v & 0x3FF))}) {
          std::snprintf(buf, sizeof buf, "\\u%d?", int(static_cast<std::int16_t>(static_cast<std::uint16_t>(unit))));
          out += buf;
        }
      }
    }
  }
}

}  // namespace

std::string TRichDoc::PlainText() const {
  std::string out;
  for (std::size_t i = 0; i < Paragraphs.size(); ++i) {
    if (i > 0) out += '\n';
    for (const TRun& r : Paragraphs[i].Runs) out += r.Text;
  }
  return out;
}

void TRichDoc::Normalize() {
  for (TParagraph& p : Paragraphs) {
    std::vector<TRun> runs;
    for (TRun& r : p.Runs) {
      if (r.Text.empty()) continue;
      if (!runs.empty() && runs.back().SameFormat(r)) runs.back().Text += r.Text;
      else runs.push_back(std::move(r));
    }
    p.Runs = std::move(runs);
  }
}

TRichDoc ReadRtf(std::string_view rtf) {
  std::size_t first = 0;
  while (first < rtf.size() && (rtf[first] == ' ' || rtf[first] == '\r' || rtf[first] == '\n' || rtf[first] == '\t'))
    ++first;
  if (rtf.substr(first, 5) != "{\\rtf") return rtf.empty() ? TRichDoc{} : ReadPlain(rtf);
  return Reader(rtf.substr(first)).Read();
}

std::string WriteRtf(const TRichDoc& doc) {
  std::vector<std::uint32_t> colors;
  auto colorIndex = [&](std::uint32_t c) {
    for (std::size_t i = 0; i < colors.size(); ++i)
      if (colors[i] == c) return int(i) + 1;
    colors.push_back(c);
    return int(colors.size());
  };
  for (const TParagraph& p : doc.Paragraphs)
    for (const TRun& r : p.Runs)
      if (r.Color) colorIndex(*r.Color);

  std::string out =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1046{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}"
      "{\\f1\\fnil\\fcharset2 Symbol;}}\r\n";
  if (!colors.empty()) {
    out += "{\\colortbl ;";
    char buf[64];
    for (std::uint32_t c : colors) {
      std::snprintf(buf, sizeof buf, "\\red%u\\green%u\\blue%u;", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
      out += buf;
    }
    out += "}\r\n";
  }
  out += "\\viewkind4\\uc1";
  TRun state;  // character format in effect
  bool firstParagraph = true;
  for (const TParagraph& p : doc.Paragraphs) {
    out += "\\pard";
    if (p.Bullet) out += "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-200\\li200";
    if (p.Align == TAlign::Right) out += "\\qr";
    else if (p.Align == TAlign::Center) out += "\\qc";
    else if (p.Align == TAlign::Justify) out += "\\qj";
    if (firstParagraph) out += "\\f0\\fs20";
    firstParagraph = false;
    for (const TRun& r : p.Runs) {
      if (r.Text.empty()) continue;
      std::string words;
      if (r.Bold != state.Bold) words += r.Bold ? "\\b" : "\\b0";
      if (r.Italic != state.Italic) words += r.Italic ? "\\i" : "\\i0";
      if (r.Underline != state.Underline) words += r.Underline ? "\\ul" : "\\ulnone";
      if (r.Color != state.Color) words += "\\cf" + std::to_string(r.Color ? colorIndex(*r.Color) : 0);
      out += words;
      out += ' ';  // ends the control words before the text
      state = r;
      WriteText(out, r.Text);
    }
    out += "\\par\r\n";
  }
  out += "}\r\n";
  return out;
}

}  // namespace richtext
