#include <gtest/gtest.h>

#include "fiscal/datetime.h"
#include "fiscal/exception.h"
#include "fiscal/text.h"

using namespace fiscal;

namespace {

std::string Replaced(std::string s, std::string_view from, std::string_view to) {
  ReplaceAll(s, from, to);
  return s;
}

TEST(Text, Routines) {
  struct Case { const char* name; std::string got, expected; };
  const Case cases[] = {
      {"entities, in order (so &amp;lt; ends as <)", DecodeEntities("a &amp;lt; &Ccedil;&atilde;o &#39;x&#39; &apos;"), "a < Ção 'x' '"},
      {"entities lose what cp1252 lacks", DecodeEntities("€ ✓"), "€ ?"},
      // One level: "&amp;lt;" ends as "&lt;"; a reference XML cannot hold, and what is none, stay.
      {"entities once", DecodeEntitiesOnce("&amp;amp; &amp;lt; &lt;&#227;&#x41;&ccedil;&#0;&nbsp; R&D"), "&amp; &lt; <ãAç&#0;&nbsp; R&D"},
      {"entities once, no letters", DecodeEntitiesOnce("&ccedil;&amp;", false), "&ccedil;&"},
      {"well-formed text", WellFormedXmlText("R&D &amp; &lt;x&gt; &#227; &ccedil; &nbsp;"), "R&amp;D &amp; &lt;x&gt; &#227; ç &amp;nbsp;"},
      {"line breaks", CleanLineBreaks("a\r\nb\tc&#13;d<br>e<br >f&amp;#13;&lt;br&gt;g&amp;lt;br&amp;gt;"), "abcd;e;f;g;"},
      {"declaration", RemoveXmlDeclaration("<?xml version=\"1.0\"?><a/>"), "<a/>"},
      {"blanks beside tags", RemoveBlanksBesideTags("<a>  \r\n  <b> x </b>\n</a>"), "<a><b>x</b></a>"},
      {"blank text kept", RemoveBlanksBesideTags("  "), "  "},
      // A hostile reply's long run of blanks goes in one pass, not one blank per pass.
      {"long run of blanks", RemoveBlanksBesideTags("<a>" + std::string(300000, ' ') + "x" + std::string(300000, ' ') + "</a>"), "<a>x</a>"},
      {"blanks inside a text kept", RemoveBlanksBesideTags("<a>x  y</a>  z"), "<a>x  y</a>z"},
      {"angle brackets", EscapeAngleBrackets("<a & b>"), "&lt;a & b&gt;"},
      {"whole message", EscapeXmlMessage("<a x=\"1\">&'</a>"), "&lt;a x=&quot;1&quot;&gt;&amp;&#39;&lt;/a&gt;"},
      {"cdata split", WrapInCdata("a]]>b"), "<![CDATA[a]]]]><![CDATA[>b]]>"},
      {"extract content", ExtractElement("<r><ns2:Numero a=\"1\">15</ns2:Numero></r>", "Numero"), "15"},
      {"extract with tags", ExtractElement("<r><NUMERO>15</NUMERO></r>", "numero", true, true), "<NUMERO>15</NUMERO>"},
      {"extract missing", ExtractElement("<r><Numeros>1</Numeros></r>", "Numero"), ""},
      {"utf-8 declaration added", EnsureUtf8Declaration("<a/>"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"},
      {"utf-8 declaration kept", EnsureUtf8Declaration("<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>"),
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>"},
      {"safe file name", SafeFileName("../Lote 12/2024;rm.xml"), "..Lote122024rm.xml"},
      {"url segment", EncodeUrlSegment("../nfse?x=1&y=é 01.02_~"), "..%2Fnfse%3Fx%3D1%26y%3D%C3%A9%2001.02_~"},
      {"url segment of dots", EncodeUrlSegment(".."), "%2E%2E"},
      {"accents", RemoveAccents("São Paulo – ÇÃ\tx\n"), "Sao Paulo   CA x\n"},
      // What no platform can read is left for the check of values sent to refuse, not blanked.
      {"accents: controls and bytes that are no UTF-8 stay", RemoveAccents("a\x0B" "b\x01\xFC" "c\xC3"),
       "a\x0B" "b\x01\xFC" "c\xC3"},
      {"accents: a surrogate's bytes are no UTF-8 and stay", RemoveAccents("a\xED\xA0\x80" "b"), "a\xED\xA0\x80" "b"},
      {"digits", OnlyNumber("11.222.333/0001-81"), "11222333000181"},
      {"replace: the new text is not searched again", Replaced("a.a.", "a", "aa"), "aa.aa."},
      {"replace: nothing to look for", Replaced("abc", "", "x"), "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(DateTime, EncodingFormattingAndParsing) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(2024, 2, 29), 45351);
  EXPECT_THROW(EncodeDate(2023, 2, 29), EFiscalDFeException);
  TDateTime dt = EncodeDateTime(2024, 12, 31, 23, 59, 58, 7);
  TDateParts p = DecodeDateTime(dt);
  EXPECT_EQ(p.year * 10000 + p.month * 100 + p.day, 20241231);
  EXPECT_EQ(p.hour * 10000 + p.minute * 100 + p.second, 235958);
  EXPECT_EQ(p.msec, 7);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz", dt), "2024-12-31T23:59:58.007");
  EXPECT_EQ(FormatDateTime("DD/MM/YYYY", dt), "31/12/2024");
  EXPECT_EQ(IsoToDateTime("2024-12-31T23:59:58-03:00"), EncodeDateTime(2024, 12, 31, 23, 59, 58));
  EXPECT_EQ(IsoToDateTime("2024-13-01"), 0);
  EXPECT_EQ(StringToDateTimeFmt("2024-05-01T10:00:00", "YYYY/MM/DD"), EncodeDate(2024, 5, 1));
  EXPECT_EQ(StringToDateTimeFmt("01/05/2024 10:00", "DD/MM/YYYY"), EncodeDate(2024, 5, 1));
  EXPECT_EQ(StringToDateTimeFmt("05/01/2024", "MM/DD/YYYY"), EncodeDate(2024, 5, 1));
  EXPECT_EQ(StringToDateTimeFmt("lixo", "DD/MM/YYYY"), 0);
}

TEST(DateTime, MmIsTheMinuteBesideHoursOrSeconds) {
  const TDateTime dt = EncodeDateTime(2024, 3, 7, 9, 41, 5);
  const std::pair<const char*, const char*> cases[] = {
      {"hh:mm:ss", "09:41:05"},
      {"yyyy-mm-dd hh:mm:ss", "2024-03-07 09:41:05"},
      {"yyyy-mm-dd\"T\"hh:mm:ss", "2024-03-07T09:41:05"},
      {"HH:MM", "09:41"},
      {"hhmmss", "094105"},
      {"mm:ss", "41:05"},
      {"dd/mm/yyyy", "07/03/2024"},
      {"yyyymmddhhnnss", "20240307094105"},
      {"mm/yyyy", "03/2024"},
      {"hh dd/mm", "09 07/03"},
      {"dd/mm/yyyy hh:nn", "07/03/2024 09:41"},
  };
  for (const auto& [pattern, expected] : cases) EXPECT_EQ(FormatDateTime(pattern, dt), expected) << pattern;
}

TEST(DateTime, ClockAndSleeperAreInjectable) {
  SetClock([] { return std::time_t(1714557600); });  // 2024-05-01 10:00:00 UTC
  EXPECT_EQ(ClockNow(), 1714557600);
  EXPECT_EQ(DateOf(Now()), DateOf(FromTimeT(1714557600)));
  SetClock(nullptr);
  std::vector<int> waits;
  SetSleeper([&](int ms) { waits.push_back(ms); });
  SleepMs(1000);
  SleepMs(0);
  SetSleeper(nullptr);
  EXPECT_EQ(waits, (std::vector<int>{1000, 0}));
}

// One instant (2024-03-15 13:30:00 UTC) written in the zone the setting gives, whatever the
// machine's own zone is.
TEST(DateTime, DocumentDateTimesInTheStatesLegalTime) {
  const TDateTime local = FromTimeT(std::time_t(1710509400));
  struct Case { TTimeZoneModoDeteccao modo; const char *uf, *manual, *expected; } cases[] = {
      {tzPorUF, "SP", "", "2024-03-15T10:30:00-03:00"},
      {tzPorUF, "am", "", "2024-03-15T09:30:00-04:00"},
      {tzPorUF, "AC", "", "2024-03-15T08:30:00-05:00"},
      {tzManual, "SP", "-02:00", "2024-03-15T11:30:00-02:00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DataHoraComFuso(local, c.uf, TTimeZoneConf{c.modo, c.manual}), c.expected) << c.uf << c.manual;
  // No state to tell, or no offset in the manual text: the machine's own zone.
  const std::string maquina = FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", local) + UtcOffset(local);
  EXPECT_EQ(DataHoraComFuso(local, "XX"), maquina);
  EXPECT_EQ(DataHoraComFuso(local, "SP", TTimeZoneConf{tzManual, "-3"}), maquina);
  EXPECT_EQ(DataHoraComFuso(local, "SP", TTimeZoneConf{tzSistema, ""}), maquina);
}

}  // namespace
