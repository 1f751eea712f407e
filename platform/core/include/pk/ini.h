#pragma once
// INI files with the semantics the system's files were written with ("private profile"):
// - sections and keys are matched without regard to ASCII case; the first match wins;
// - lines starting with ';' are comments and are kept on rewrite;
// - values are trimmed of surrounding blanks (and of one pair of surrounding double quotes)
//   unless trimming is switched off, in which case they are kept as they stand;
// - Booleans are written as "1"/"0", binary values as upper-case hexadecimal text;
// - a write that would not read back as written (a line break anywhere, "=" in a key or a key
//   starting with "[" or ";", "]" in a section name) throws std::invalid_argument and changes nothing;
// - only regular files are read, opened without blocking (a pipe, a device or a folder is not read
//   and says so); a file that is there and cannot be read is never written over;
// - files may be Windows-1252 or UTF-8; inside everything is UTF-8 and a file is written back
//   in the encoding it was read in (new files: UTF-8 unless set otherwise);
// - saving rewrites atomically (pk/writefile.h: a temporary file in the same folder, then rename; a
//   link in the file's place is replaced, never written through), with a chosen mode;
// - sections and keys are indexed, so a look-up costs the same in a file of thousands of sections.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pk/readfile.h"  // fileErrorText

#include "pk/ascii.h"

namespace pk {

class IniFile {
 public:
  enum class Encoding { Utf8, Cp1252 };

  // A file not written: what() names it, reason() says why in the user's words.
  class WriteError : public std::runtime_error {
   public:
    WriteError(const std::string& what, std::string reason) : std::runtime_error(what), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

   private:
    std::string reason_;
  };

  IniFile() = default;
  // Reads `path` when it exists; a missing file is an empty INI bound to that path.
  explicit IniFile(std::string path);
  // The same keeping at most `maxLineBytes` of each line (a longer one is cut at a character's
  // boundary; a line's CR LF end is no part of it) and reading at most `maxBytes` of the file (the
  // lines past it are not read): a file of any size costs no more than that. A file read cut is
  // never saved back (save throws).
  IniFile(std::string path, std::size_t maxLineBytes, std::size_t maxBytes);
  static IniFile fromText(std::string_view text);

  // Reads a file, a piece at a time, keeping what the bounds allow; false when it cannot be read
  // (the content is then empty): missing, or unreadable() says why.
  bool load(const std::string& path, std::size_t maxLineBytes = std::string::npos,
            std::size_t maxBytes = std::string::npos);
  // Whether the last load left anything of the file out.
  bool cut() const { return cut_; }
  // Whether a link in the file's place is read (pk::Links): a file the program keeps for a user in a
  // folder others write is read only when it is its own (a link there reads as unreadable).
  void setLinks(Links links) { links_ = links; }
  // Why the last load could not read a file that is there, in the user's words (empty when it read
  // it, or when nothing is there): not a regular file (a folder, a device, a pipe), no permission, a
  // read error. Such a file is never saved over (save throws).
  const std::string& unreadable() const { return unreadable_; }
  void loadText(std::string_view text);
  // Writes to the bound path (or `path`). `mode` is applied to the new file (0600 for secrets).
  // Throws WriteError with the reason when the file cannot be written, or when it was read cut or
  // could not be read at all (what it holds would be lost).
  void save(unsigned mode = 0644) const;
  void saveAs(const std::string& path, unsigned mode = 0644);
  std::string text() const;  // UTF-8

  const std::string& path() const { return path_; }
  Encoding encoding() const { return encoding_; }
  void setEncoding(Encoding e) { encoding_ = e; }
  void setTrimValues(bool trim) { trim_ = trim; }
  // A section added by a write is preceded by a blank line unless switched off.
  void setBlankLineBeforeNewSection(bool blank) { blankBeforeSection_ = blank; }

  bool sectionExists(std::string_view section) const;
  // Whether the file has two or more sections of this name: only the first is read (first match), so a
  // reader for which the later one matters refuses such a file instead of dropping it unsaid.
  bool sectionRepeated(std::string_view section) const;
  bool valueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;
  std::vector<std::pair<std::string, std::string>> values(std::string_view section) const;

  std::optional<std::string> find(std::string_view section, std::string_view key) const;
  std::string readString(std::string_view section, std::string_view key, std::string_view def = {}) const;
  long long readInteger(std::string_view section, std::string_view key, long long def = 0) const;
  // "1"/"0" as written; also reads "true"/"false", "S"/"N" and other integers (non-zero is true).
  bool readBool(std::string_view section, std::string_view key, bool def = false) const;
  double readFloat(std::string_view section, std::string_view key, double def = 0) const;
  // A binary value (two hexadecimal digits a byte, either case) into `bytes`. Absent: no such key.
  // Spoiled: the value is no whole run of hexadecimal digits (an odd length, a blank, a control
  // character or another letter inside it); `bytes` is then left empty. A caller that joins pieces
  // must tell a spoiled piece from a missing one: the one does not end what the other does.
  enum class Binary { Absent, Spoiled, Read };
  Binary readBinary(std::string_view section, std::string_view key, std::vector<std::uint8_t>& bytes) const;
  // A text kept in binary pieces, `stem`, `stem`1, `stem`2, ... (a statement too long for one value):
  // the pieces joined up to the first key that is missing, no further than one byte past `maxBytes`
  // (a longer value is for its reader to refuse). `first` gets the first piece alone. Throws
  // std::runtime_error naming the file, the section and the key, as the text would otherwise be taken
  // whole without part of it, when: a piece is spoiled or a continuation is empty; the section is
  // named twice (the later one's pieces unread) or a piece's key twice in it; a key of the stem and a
  // number is there that the join did not reach (`stem`2 after a lost `stem`1, "SQL 1", "SQL01", a
  // no-break space or a byte-order mark in the key); a piece holds a NUL byte (a text ends there for
  // the database engine); a line of the section is neither a key and value, a comment nor blank
  // (a piece whose "=" was lost, "SQL3:..."), named by its number.
  std::vector<std::uint8_t> readBinaryPieces(std::string_view section, std::string_view stem,
                                             std::size_t maxBytes = std::string::npos,
                                             std::vector<std::uint8_t>* first = nullptr) const;

  void writeString(std::string_view section, std::string_view key, std::string_view value);
  void writeInteger(std::string_view section, std::string_view key, long long value);
  void writeBool(std::string_view section, std::string_view key, bool value);
  void writeFloat(std::string_view section, std::string_view key, double value);
  void writeBinary(std::string_view section, std::string_view key, const std::vector<std::uint8_t>& bytes);
  // Writes `bytes` as the pieces readBinaryPieces joins (`stem`, `stem`1, ... of at most `pieceBytes`
  // each; `stem` alone, empty, for none) and removes every other key of the stem and a number from the
  // section (the tail of a longer earlier text, a key written otherwise), so it holds this text alone.
  void writeBinaryPieces(std::string_view section, std::string_view stem, const std::vector<std::uint8_t>& bytes,
                         std::size_t pieceBytes);

  void deleteKey(std::string_view section, std::string_view key);
  void eraseSection(std::string_view section);
  void clear();

 private:
  struct Line {
    enum Kind { Blank, Comment, Section, Entry, Other } kind = Blank;
    std::string raw;    // the line as read (for blank, comment and other lines)
    std::string name;   // section name or key
    std::string value;  // entry value as it stands after '='
  };
  // Case-insensitive (ASCII) hashing with heterogeneous look-up, so a query never allocates.
  struct NoCaseHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept;
  };
  struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
  };
  using Index = std::unordered_map<std::string, size_t, NoCaseHash, NoCaseEqual>;
  struct Section {
    Line head;
    std::vector<Line> lines;  // everything up to the next section header
    Index keys;               // first entry line of each key
    void reindex();
  };
  std::vector<Line> prelude_;  // lines before the first section
  std::vector<Section> sections_;
  Index sectionIndex_;  // first section of each name
  std::string path_;
  Encoding encoding_ = Encoding::Utf8;
  bool trim_ = true;
  bool blankBeforeSection_ = true;
  bool cut_ = false;
  Links links_ = Links::Follow;
  std::string unreadable_;
  std::vector<std::string> repeated_;  // names of sections that stand twice or more (as first written)

  void reindex();
  const Section* findSection(std::string_view section) const;
  Section* findSection(std::string_view section);
  const Line* findEntry(std::string_view section, std::string_view key) const;
  // The file's line number (from 1) of line `line` of `section`.
  std::size_t lineNumber(const Section* section, std::size_t line) const;
  std::string cook(const std::string& value) const;
};

// Finds `name` in `dir` without regard to case; returns the full path of the existing file,
// or dir/name when there is none.
std::string findFileNoCase(const std::string& dir, const std::string& name);

}  // namespace pk
