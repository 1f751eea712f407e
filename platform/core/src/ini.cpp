#include "pk/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "pk/codepage.h"
#include "pk/readfile.h"
#include "pk/writefile.h"

namespace pk {

namespace fs = std::filesystem;

std::string findFileNoCase(const std::string& dir, const std::string& name) {
  fs::path exact = fs::path(dir) / name;
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact.string();
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (equalsNoCase(entry.path().filename().string(), name)) return entry.path().string();
  }
  return exact.string();
}

IniFile::IniFile(std::string path) { load(path); }

IniFile::IniFile(std::string path, std::size_t maxLineBytes, std::size_t maxBytes) {
  load(path, maxLineBytes, maxBytes);
}

IniFile IniFile::fromText(std::string_view text) {
  IniFile ini;
  ini.loadText(text);
  return ini;
}

namespace {

// The end of `s` without a UTF-8 sequence that a cut left incomplete.
void dropCutSequence(std::string& s, size_t from) {
  size_t back = 0;
  while (back < 3 && s.size() - back > from && (static_cast<unsigned char>(s[s.size() - 1 - back]) & 0xC0) == 0x80)
    ++back;
  if (s.size() - back <= from) return;
  const unsigned char lead = static_cast<unsigned char>(s[s.size() - 1 - back]);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (lead >= 0x80 && back + 1 < length) s.resize(s.size() - back - 1);
}

// A descriptor closed however the reading ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool IniFile::load(const std::string& path, std::size_t maxLineBytes, std::size_t maxBytes) {
  path_ = path;
  clear();
  cut_ = false;
  unreadable_.clear();
  // Only a regular file, opened without blocking (a pipe, a device or a folder says why instead).
  off_t size = 0;
  const Descriptor in{openRegularFile(path, unreadable_, &size, links_)};
  if (in.fd < 0) return false;
  // The lines as they stand, each up to its bound, as far as the file's own bound reaches.
  bool wasCut = false;
  std::string bytes;
  bytes.reserve(static_cast<size_t>(std::min<std::uintmax_t>(std::uintmax_t(std::max<off_t>(size, 0)),
                                                              std::min<std::size_t>(maxBytes, 1u << 26))));
  std::vector<char> buffer(1 << 16);
  size_t lineStart = 0, lineLength = 0, total = 0;
  bool lastWasCR = false;  // the line read so far ends with a CR (of a CR LF end, which no bound counts)
  bool full = false;
  auto endLine = [&] {
    if (lineLength - (lastWasCR ? 1 : 0) <= maxLineBytes) return;
    wasCut = true;
    dropCutSequence(bytes, lineStart);
  };
  while (!full) {
    ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      unreadable_ = fileErrorText(errno);
      return false;
    }
    if (got == 0) break;
    size_t n = size_t(got);
    // Past the bound nothing more is read: the file is cut there (a file of exactly the bound is whole).
    if (maxBytes != std::string::npos && n > maxBytes - total) {
      n = maxBytes - total;
      full = true;
    }
    total += n;
    for (size_t i = 0; i < n;) {
      const char* nl = static_cast<const char*>(std::memchr(buffer.data() + i, '\n', n - i));
      const size_t end = nl ? size_t(nl - buffer.data()) : n;
      const size_t room = lineLength >= maxLineBytes ? 0 : maxLineBytes - lineLength;
      bytes.append(buffer.data() + i, std::min(end - i, room));
      if (end > i) lastWasCR = buffer[end - 1] == '\r';
      lineLength += end - i;
      if (!nl) break;
      endLine();
      bytes.push_back('\n');
      lineStart = bytes.size();
      lineLength = 0;
      lastWasCR = false;
      i = end + 1;
    }
  }
  if (full) {
    bytes.resize(lineStart);  // whole lines only
    wasCut = true;
  } else {
    endLine();
  }
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  if (codepage::isValidUtf8(bytes)) {
    encoding_ = Encoding::Utf8;
    loadText(bytes);
  } else {
    encoding_ = Encoding::Cp1252;
    loadText(codepage::cp1252ToUtf8(bytes));
  }
  cut_ = wasCut;
  return true;
}

void IniFile::loadText(std::string_view text) {
  clear();
  cut_ = false;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    bool last = nl == std::string_view::npos;
    if (!(last && raw.empty())) {
      Line line;
      size_t b = 0, e = raw.size();
      while (b < e && static_cast<unsigned char>(raw[b]) <= ' ') ++b;
      while (e > b && static_cast<unsigned char>(raw[e - 1]) <= ' ') --e;
      std::string_view t = raw.substr(b, e - b);
      if (t.empty()) {
        line.raw = std::string(raw);
      } else if (t[0] == ';') {
        line.kind = Line::Comment;
        line.raw = std::string(raw);
      } else if (t[0] == '[') {
        size_t close = t.find(']');
        line.kind = Line::Section;
        line.name = trimBlanks(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      } else {
        size_t eq = raw.find('=');
        if (eq == std::string_view::npos) {
          line.kind = Line::Other;
          line.raw = std::string(raw);
        } else {
          line.kind = Line::Entry;
          line.name = trimBlanks(raw.substr(0, eq));
          line.value = std::string(raw.substr(eq + 1));
        }
      }
      if (line.kind == Line::Section) {
        sections_.push_back(Section{std::move(line), {}, {}});
      } else if (sections_.empty()) {
        prelude_.push_back(std::move(line));
      } else {
        sections_.back().lines.push_back(std::move(line));
      }
    }
    if (last) break;
    pos = nl + 1;
  }
  reindex();
}

size_t IniFile::NoCaseHash::operator()(std::string_view s) const noexcept {
  // FNV-1a over the upper-cased bytes
  size_t h = 1469598103934665603ull;
  for (char c : s) {
    if (c >= 'a' && c <= 'z') c = char(c - 32);
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

bool IniFile::NoCaseEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  return equalsNoCase(a, b);
}

void IniFile::Section::reindex() {
  keys.clear();
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].kind == Line::Entry) keys.try_emplace(lines[i].name, i);
}

void IniFile::reindex() {
  sectionIndex_.clear();
  sectionIndex_.reserve(sections_.size());
  repeated_.clear();
  for (size_t i = 0; i < sections_.size(); ++i) {
    sections_[i].reindex();
    const auto [at, first] = sectionIndex_.try_emplace(sections_[i].head.name, i);
    if (!first && std::none_of(repeated_.begin(), repeated_.end(),
                               [&](const std::string& r) { return equalsNoCase(r, at->first); }))
      repeated_.push_back(at->first);
  }
}

std::string IniFile::text() const {
  std::string out;
  auto put = [&out](const Line& l) {
    switch (l.kind) {
      case Line::Section: out += '['; out += l.name; out += ']'; break;
      case Line::Entry: out += l.name; out += '='; out += l.value; break;
      default: out += l.raw; break;
    }
    out += "\r\n";
  };
  for (const auto& l : prelude_) put(l);
  for (const auto& s : sections_) {
    put(s.head);
    for (const auto& l : s.lines) put(l);
  }
  return out;
}

void IniFile::save(unsigned mode) const {
  if (path_.empty()) throw std::runtime_error("INI file has no path to be saved to");
  // What could not be read, or was left out on reading, would be lost.
  if (!unreadable_.empty())
    throw WriteError("O arquivo \"" + path_ + "\" não pôde ser lido (" + unreadable_ + ") e não é gravado por cima.",
                     "o arquivo não pôde ser lido: " + unreadable_);
  if (cut_)
    throw WriteError("O arquivo \"" + path_ + "\" foi lido só em parte e não é gravado de volta.",
                     "o arquivo foi lido só em parte");
  std::string bytes = text();
  if (encoding_ == Encoding::Cp1252) bytes = codepage::utf8ToCp1252(bytes);
  if (const int error = replaceFile(path_, bytes, mode))
    throw WriteError("Não foi possível gravar o arquivo \"" + path_ + "\" (" + fileErrorText(error) + ").",
                     fileErrorText(error));
}

void IniFile::saveAs(const std::string& path, unsigned mode) {
  path_ = path;
  save(mode);
}

std::size_t IniFile::lineNumber(const Section* section, std::size_t line) const {
  std::size_t n = prelude_.size();
  for (const Section& s : sections_) {
    ++n;  // its header
    if (&s == section) return n + line + 1;
    n += s.lines.size();
  }
  return 0;
}

const IniFile::Section* IniFile::findSection(std::string_view section) const {
  auto it = sectionIndex_.find(section);
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

IniFile::Section* IniFile::findSection(std::string_view section) {
  auto it = sectionIndex_.find(section);
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

const IniFile::Line* IniFile::findEntry(std::string_view section, std::string_view key) const {
  const Section* s = findSection(section);
  if (!s) return nullptr;
  auto it = s->keys.find(key);
  return it == s->keys.end() ? nullptr : &s->lines[it->second];
}

std::string IniFile::cook(const std::string& value) const {
  if (!trim_) return value;
  std::string v = trimBlanks(value);
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

bool IniFile::sectionExists(std::string_view section) const { return findSection(section) != nullptr; }
bool IniFile::sectionRepeated(std::string_view section) const {
  return std::any_of(repeated_.begin(), repeated_.end(), [&](const std::string& r) { return equalsNoCase(r, section); });
}
bool IniFile::valueExists(std::string_view section, std::string_view key) const {
  return findEntry(section, key) != nullptr;
}

std::vector<std::string> IniFile::sections() const {
  std::vector<std::string> r;
  r.reserve(sections_.size());
  for (const auto& s : sections_) r.push_back(s.head.name);
  return r;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
  std::vector<std::string> r;
  if (const Section* s = findSection(section))
    for (const auto& l : s->lines)
      if (l.kind == Line::Entry) r.push_back(l.name);
  return r;
}

std::vector<std::pair<std::string, std::string>> IniFile::values(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> r;
  if (const Section* s = findSection(section))
    for (const auto& l : s->lines)
      if (l.kind == Line::Entry) r.emplace_back(l.name, cook(l.value));
  return r;
}

std::optional<std::string> IniFile::find(std::string_view section, std::string_view key) const {
  const Line* l = findEntry(section, key);
  if (!l) return std::nullopt;
  return cook(l->value);
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view def) const {
  auto v = find(section, key);
  return v ? *v : std::string(def);
}

long long IniFile::readInteger(std::string_view section, std::string_view key, long long def) const {
  auto v = find(section, key);
  if (!v) return def;
  std::string t = trimBlanks(*v);
  long long r = 0;
  const char* b = t.data();
  const char* e = t.data() + t.size();
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    auto [p, ec] = std::from_chars(b + 2, e, r, 16);
    return (ec == std::errc() && p == e) ? r : def;
  }
  if (!t.empty() && t[0] == '$') {
    auto [p, ec] = std::from_chars(b + 1, e, r, 16);
    return (ec == std::errc() && p == e) ? r : def;
  }
  if (!t.empty() && t[0] == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, r);
  return (ec == std::errc() && p == e) ? r : def;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const {
  auto v = find(section, key);
  if (!v) return def;
  std::string t = upperAscii(trimBlanks(*v));
  if (t == "TRUE" || t == "S" || t == "SIM" || t == "YES") return true;
  if (t == "FALSE" || t == "N" || t == "NAO" || t == "NO") return false;
  long long n = readInteger(section, key, def ? 1 : 0);
  return n != 0;
}

double IniFile::readFloat(std::string_view section, std::string_view key, double def) const {
  auto v = find(section, key);
  if (!v) return def;
  std::string t = trimBlanks(*v);
  for (auto& c : t)
    if (c == ',') c = '.';
  double r = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), r);
  return (ec == std::errc() && p == t.data() + t.size()) ? r : def;
}

IniFile::Binary IniFile::readBinary(std::string_view section, std::string_view key,
                                    std::vector<std::uint8_t>& bytes) const {
  bytes.clear();
  const Line* l = findEntry(section, key);
  if (!l) return Binary::Absent;
  // Only the blanks around the value go (and the quotes of a quoted one): a control character, a
  // NUL among them, is damage, not a blank.
  std::string_view v = l->value;
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
  if (trim_ && v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (v.size() % 2) return Binary::Spoiled;
  bytes.reserve(v.size() / 2);
  for (size_t i = 0; i < v.size(); i += 2) {
    const int hi = hex(v[i]), lo = hex(v[i + 1]);
    if (hi < 0 || lo < 0) {
      bytes.clear();
      return Binary::Spoiled;
    }
    bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return Binary::Read;
}

namespace {
// The number of the piece `key` names: 0 for `stem`, k for `stem`k; -1 when it is no piece's key, and
// -2 when it is one written otherwise ("SQL 1", "SQL01", "SQL3" with a no-break space or a byte-order
// mark in it), which no join reaches: a key that, without its characters other than ASCII letters and
// digits, is the stem and a number.
long pieceNumber(std::string_view key, std::string_view stem) {
  std::string bare;
  for (char c : key)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) bare += c;
  if (bare.size() < stem.size() || !equalsNoCase(std::string_view(bare).substr(0, stem.size()), stem)) return -1;
  const std::string_view digits = std::string_view(bare).substr(stem.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
  if (digits.empty() && bare.size() == key.size()) return 0;
  if (digits.empty() || bare.size() != key.size() || digits[0] == '0' || digits.size() > 9) return -2;
  return std::stol(std::string(digits));
}

// A line's text as a message shows it: what is not printable ASCII (a no-break space, a byte-order
// mark, a control character) as its code point, so the damage can be seen; at most `limit` characters.
std::string visibleText(std::string_view text, std::size_t limit = 40) {
  std::string out;
  std::size_t i = 0;
  for (std::size_t shown = 0; i < text.size() && shown < limit; ++shown) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
      ++i;
      continue;
    }
    std::uint32_t cp = c;
    std::size_t length = 1;
    if (c >= 0xC0 && c < 0xE0) length = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c < 0xF0) length = 3, cp = c & 0x0F;
    else if (c >= 0xF0) length = 4, cp = c & 0x07;
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    char code[16];
    std::snprintf(code, sizeof code, "<U+%04X>", unsigned(cp));
    out += code;
    i += length;
  }
  if (i < text.size()) out += "...";
  return out;
}
}  // namespace

std::vector<std::uint8_t> IniFile::readBinaryPieces(std::string_view section, std::string_view stem,
                                                     std::size_t maxBytes, std::vector<std::uint8_t>* first) const {
  std::vector<std::uint8_t> all, piece;
  if (first) first->clear();
  auto refuse = [&](const std::string& why) {
    throw std::runtime_error("O arquivo \"" + path_ + "\" está danificado: " + why);
  };
  const std::string where = " da seção [" + std::string(section) + "]";
  // Only the first of two sections of a name is read: the statement's pieces in the other would be lost.
  if (sectionRepeated(section)) refuse("a seção [" + std::string(section) + "] aparece mais de uma vez.");
  int joined = 0;
  std::string last;
  for (int k = 0;; ++k) {
    if (maxBytes != std::string::npos && all.size() > maxBytes) return all;  // too long: its reader refuses it
    const std::string key = k == 0 ? std::string(stem) : std::string(stem) + std::to_string(k);
    const Binary read = readBinary(section, key, piece);
    if (read == Binary::Absent) break;
    if (read == Binary::Spoiled || (k > 0 && piece.empty()))
      refuse("o valor " + key + where + " " +
             (read == Binary::Spoiled ? "não é um texto hexadecimal válido." : "está vazio."));
    if (std::find(piece.begin(), piece.end(), 0) != piece.end())
      refuse("o valor " + key + where + " tem um caractere nulo (00), onde o texto terminaria.");
    if (k == 0 && first) *first = piece;
    const std::size_t take =
        maxBytes == std::string::npos ? piece.size() : std::min(piece.size(), maxBytes + 1 - all.size());
    all.insert(all.end(), piece.begin(), piece.begin() + std::ptrdiff_t(take));
    ++joined;
    last = key;
  }
  // Every piece's key of the section must have been joined, once: a lost one before it, a blank in its
  // name or a second line of it would leave part of the text out unsaid. A line that is no key and
  // value at all (a piece whose "=" was lost, "SQL3:...") would be passed over as silently.
  if (const Section* s = findSection(section)) {
    for (size_t i = 0; i < s->lines.size(); ++i) {
      const Line& l = s->lines[i];
      if (l.kind == Line::Other)
        refuse("a linha " + std::to_string(lineNumber(s, i)) + where + " (\"" + visibleText(l.raw) +
               "\") não é um valor no formato chave=valor.");
      if (l.kind != Line::Entry) continue;
      const long n = pieceNumber(l.name, stem);
      if (n == -1) continue;
      if (const auto at = s->keys.find(l.name); at != s->keys.end() && at->second != i)
        refuse("o valor " + visibleText(l.name) + where + " aparece mais de uma vez.");
      if (n < 0 || n >= joined)
        refuse("o valor " + visibleText(l.name) + where + " fica fora do texto, que " +
               (joined ? "termina no valor " + last + "." : "não tem o valor " + std::string(stem) + "."));
    }
  }
  return all;
}

namespace {
// What is written must read back as the same section, key and value: a line break would start new
// lines (a typed host adding "Password=..."), and the other marks would be read as another name.
// Refused rather than encoded: the files are read by other programs that know no escape, and no
// setting holds a line break.
void checkWritable(std::string_view section, std::string_view key, std::string_view value) {
  auto where = [&] { return "[" + std::string(section) + "] " + std::string(key); };
  if (section.find_first_of("\r\n]") != std::string_view::npos)
    throw std::invalid_argument("Nome de seção inválido para arquivo INI: " + std::string(section));
  const std::string k = trimBlanks(key);
  if (key.find_first_of("\r\n=") != std::string_view::npos || (!k.empty() && (k[0] == '[' || k[0] == ';')))
    throw std::invalid_argument("Nome de chave inválido para arquivo INI: " + where());
  if (value.find_first_of("\r\n") != std::string_view::npos)
    throw std::invalid_argument("O valor de " + where() + " não pode ter quebra de linha.");
}
}  // namespace

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  checkWritable(section, key, value);
  Section* s = findSection(section);
  if (s) {
    if (auto it = s->keys.find(key); it != s->keys.end()) {
      s->lines[it->second].value = std::string(value);
      return;
    }
  }
  Line entry;
  entry.kind = Line::Entry;
  entry.name = std::string(key);
  entry.value = std::string(value);
  if (!s) {
    // a blank line before a new section, unless the file already ends with one
    std::vector<Line>& tail = sections_.empty() ? prelude_ : sections_.back().lines;
    bool endsBlank = sections_.empty() ? (prelude_.empty() || prelude_.back().kind == Line::Blank)
                                       : (!tail.empty() && tail.back().kind == Line::Blank);
    if (blankBeforeSection_ && !endsBlank) tail.push_back(Line{});
    Line head;
    head.kind = Line::Section;
    head.name = std::string(section);
    sections_.push_back(Section{std::move(head), {}, {}});
    sectionIndex_.try_emplace(sections_.back().head.name, sections_.size() - 1);
    s = &sections_.back();
  }
  // after the section's last entry, before trailing blank lines (only blank lines follow, so
  // no indexed line moves)
  size_t at = s->lines.size();
  while (at > 0 && s->lines[at - 1].kind == Line::Blank) --at;
  s->lines.insert(s->lines.begin() + static_cast<long>(at), std::move(entry));
  s->keys.try_emplace(s->lines[at].name, at);
}

void IniFile::writeInteger(std::string_view section, std::string_view key, long long value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

void IniFile::writeFloat(std::string_view section, std::string_view key, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  writeString(section, key, buf);
}

void IniFile::writeBinary(std::string_view section, std::string_view key, const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (auto b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  writeString(section, key, s);
}

void IniFile::writeBinaryPieces(std::string_view section, std::string_view stem, const std::vector<std::uint8_t>& bytes,
                                std::size_t pieceBytes) {
  long k = 0;
  for (std::size_t off = 0; off < bytes.size() || k == 0; off += pieceBytes, ++k) {
    const std::size_t end = std::min(bytes.size(), off + pieceBytes);
    writeBinary(section, k == 0 ? std::string(stem) : std::string(stem) + std::to_string(k),
                std::vector<std::uint8_t>(bytes.begin() + std::ptrdiff_t(off), bytes.begin() + std::ptrdiff_t(end)));
  }
  // Every other piece's key goes, the second line of a key written twice too.
  Section* s = findSection(section);
  const long pieces = k;
  std::vector<bool> seen(std::size_t(pieces), false);
  std::erase_if(s->lines, [&](const Line& l) {
    if (l.kind != Line::Entry) return false;
    const long n = pieceNumber(l.name, stem);
    if (n == -1) return false;
    if (n < 0 || n >= pieces || seen[std::size_t(n)]) return true;
    seen[std::size_t(n)] = true;
    return false;
  });
  s->reindex();
}

void IniFile::deleteKey(std::string_view section, std::string_view key) {
  Section* s = findSection(section);
  if (!s) return;
  auto it = s->keys.find(key);
  if (it == s->keys.end()) return;
  s->lines.erase(s->lines.begin() + static_cast<long>(it->second));
  s->reindex();  // a later duplicate of the key becomes the first match
}

void IniFile::eraseSection(std::string_view section) {
  size_t before = sections_.size();
  std::erase_if(sections_, [&](const Section& s) { return equalsNoCase(s.head.name, section); });
  if (sections_.size() != before) reindex();
}

void IniFile::clear() {
  prelude_.clear();
  sections_.clear();
  sectionIndex_.clear();
  repeated_.clear();
}

}  // namespace pk
