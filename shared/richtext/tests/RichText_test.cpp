// The notes' RTF: what we write reads back equal, what other editors write reads as text with its
// formats, and nothing but text is ever taken from a note.
#include "shared/Funcoes.h"
#include "shared/RichText.h"

#include <gtest/gtest.h>

using namespace richtext;

namespace richtext {
// Readable failures.
void PrintTo(const TRun& r, std::ostream* os) {
  *os << '"' << r.Text << '"' << (r.Bold ? " b" : "") << (r.Italic ? " i" : "") << (r.Underline ? " u" : "");
  if (r.Color) *os << " #" << std::hex << *r.Color << std::dec;
}
void PrintTo(const TParagraph& p, std::ostream* os) {
  *os << "align " << int(p.Align) << (p.Bullet ? " bullet" : "") << " [";
  for (const TRun& r : p.Runs) PrintTo(r, os), *os << "; ";
  *os << "]";
}
}  // namespace richtext

namespace {

TRun run(std::string text, bool b = false, bool i = false, bool u = false, std::optional<std::uint32_t> color = {}) {
  return TRun{std::move(text), b, i, u, color};
}

TRichDoc sample() {
  TRichDoc doc;
  doc.Paragraphs.push_back({TAlign::Left, false,
                            {run("Troca de tela: "), run("urgente", true), run(" e ", false, true),
                             run("cliente avisado", false, false, true, 0xFF0000)}});
  doc.Paragraphs.push_back({TAlign::Center, true, {run("Peça\tR$ 150,00 € {chave} \\ fim", true, true, true, 0x000080)}});
  doc.Paragraphs.push_back({TAlign::Right, true, {run("linha\nquebrada Ω 😀", false, false, false, 0x000000)}});
  doc.Paragraphs.push_back({TAlign::Left, false, {}});
  doc.Paragraphs.push_back({TAlign::Justify, false, {run("última", false, false, false, 0xFF0000)}});
  return doc;
}

}  // namespace

TEST(RichText, WrittenTextReadsBackEqual) {
  const TRichDoc doc = sample();
  const std::string rtf = WriteRtf(doc);
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u);
  for (unsigned char c : rtf) EXPECT_LT(c, 0x80) << "RTF is written in 7-bit form";
  EXPECT_NE(rtf.find("{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;\\red0\\green0\\blue0;}"),
            std::string::npos);
  const TRichDoc back = ReadRtf(rtf);
  EXPECT_EQ(back, doc);
  EXPECT_EQ(WriteRtf(back), rtf);
  EXPECT_EQ(back.PlainText(),
            "Troca de tela: urgente e cliente avisado\nPeça\tR$ 150,00 € {chave} \\ fim\nlinha\nquebrada Ω 😀\n\núltima");
  // The shared plain-text routine reads the same text; bullets are paragraph marks, not text.
  EXPECT_EQ(Funcoes::RichtToStr(rtf), back.PlainText());
  EXPECT_EQ(ReadRtf(WriteRtf(TRichDoc{})), TRichDoc{});
}

TEST(RichText, ReadsWhatOtherEditorsWrite) {
  const char* rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1046{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}"
      "{\\f1\\fnil\\fcharset2 Symbol;}}\r\n{\\colortbl ;\\red0\\green128\\blue0;}\r\n"
      "{\\*\\generator Editor 1.0;}\\viewkind4\\uc1 \r\n"
      "\\pard\\cf1\\b\\f0\\fs20 Verde\\cf0\\b0  normal {\\i it\\'e1lico}\\par\r\n"
      "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-200\\li200\\qc "
      "\\ul centro\\ulnone\\par\r\n"
      "\\pard\\plain\\qr caf\\u233?\\line fim\\par\r\n}\r\n";
  const TRichDoc doc = ReadRtf(rtf);
  ASSERT_EQ(doc.Paragraphs.size(), 3u);
  EXPECT_EQ(doc.Paragraphs[0], (TParagraph{TAlign::Left, false,
                                           {run("Verde", true, false, false, 0x008000), run(" normal "),
                                            run("itálico", false, true)}}));
  EXPECT_EQ(doc.Paragraphs[1], (TParagraph{TAlign::Center, true, {run("centro", false, false, true)}}));
  EXPECT_EQ(doc.Paragraphs[2], (TParagraph{TAlign::Right, false, {run("café\nfim")}}));
  // Plain text stored before notes were formatted reads line by line.
  const TRichDoc plain = ReadRtf("primeira linha\r\nsegunda");
  EXPECT_EQ(plain.PlainText(), "primeira linha\nsegunda");
  EXPECT_EQ(plain.Paragraphs.size(), 2u);
}

TEST(RichText, NothingButTextIsTakenFromANote) {
  // Objects, pictures, field instructions (links, file includes), templates, unknown
  // destinations and binary data: none of it reaches the text, and the text around it survives.
  const std::string rtf =
      "{\\rtf1\\ansi{\\*\\template file:///srv/modelo.dot}antes "
      "{\\object\\objemb{\\*\\objclass Package}{\\*\\objdata 0105000002000000}{\\result{\\pict\\pngblip 89504e47}}}"
      "{\\field{\\*\\fldinst {HYPERLINK \"http://exemplo.invalid/x\"}}{\\fldrslt {visivel}}}"
      "{\\field{\\*\\fldinst INCLUDEPICTURE \"file:///etc/passwd\" \\\\d}{\\fldrslt }}"
      "{\\*\\desconhecido segredo}"
      "{\\pict\\bin6 }{x}\\ } depois\\par}";
  const TRichDoc doc = ReadRtf(rtf);
  EXPECT_EQ(doc.PlainText(), "antes visivel depois");
  EXPECT_EQ(Funcoes::RichtToStr(rtf), "antes visivel depois");
}

TEST(RichText, DamagedTextNeverFails) {
  for (const char* rtf : {"{\\rtf1 {{{{ texto", "{\\rtf1 a}}}}} b", "{\\rtf1 \\'4", "{\\rtf1 \\u", "{\\rtf1 \\bin999999 x}",
                          "{\\rtf1 \\cf99 cor}", "{\\rtf1 \\u-10179?\\u-8704? par}", "{\\rtf1 \\"}) {
    EXPECT_NO_THROW(ReadRtf(rtf)) << rtf;
  }
  EXPECT_EQ(ReadRtf("{\\rtf1 \\cf99 cor}").Paragraphs.at(0).Runs.at(0), run("cor"));
  EXPECT_EQ(ReadRtf("{\\rtf1 \\u-10179?\\u-8704?}").PlainText(), "😀");
}
