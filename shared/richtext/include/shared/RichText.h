#pragma once
// The formatted text the rich-text frame edits, and its storage form, Rich Text Format (RTF).
//
// The model holds what the frame can change: paragraphs with an alignment and a bullet flag, and
// runs of text that are bold, italic, underlined and coloured. WriteRtf writes plain RTF 1.x as
// common rich-text editors write it (ANSI code page 1252, a font table with Tahoma, a colour
// table, \pard paragraphs each ended by \par, bullets as \pn groups), so notes written here open
// in other editors and theirs open here. ReadRtf reads such text back.
//
// Reading takes text only. Everything an RTF file may carry besides text (embedded objects and
// pictures, field instructions such as links or file includes, binary data, style sheets,
// document information) is skipped unread, so text from the database can never make the program
// run or load anything. Text that does not start with "{\rtf" is read as plain text, one
// paragraph per line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace richtext {

enum class TAlign { Left, Right, Center, Justify };

struct TRun {
  std::string Text;  // UTF-8; "\t" a tab, "\n" a line break inside the paragraph
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  std::optional<std::uint32_t> Color;  // 0xRRGGBB; none: the editor's own text colour
  bool SameFormat(const TRun& o) const {
    return Bold == o.Bold && Italic == o.Italic && Underline == o.Underline && Color == o.Color;
  }
  bool operator==(const TRun&) const = default;
};

struct TParagraph {
  TAlign Align = TAlign::Left;
  bool Bullet = false;
  std::vector<TRun> Runs;
  bool operator==(const TParagraph&) const = default;
};

struct TRichDoc {
  std::vector<TParagraph> Paragraphs;
  bool operator==(const TRichDoc&) const = default;
  // Paragraphs joined by line breaks (tabs and line breaks inside them kept).
  std::string PlainText() const;
  // Joins neighbouring runs of equal format and drops empty runs.
  void Normalize();
};

TRichDoc ReadRtf(std::string_view rtf);
std::string WriteRtf(const TRichDoc& doc);

}  // namespace richtext
