// Conversions both ways: results at the edges of the table, the parse rules and the error text.

#include "nfse/municipios.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using nfse::municipios::ConversionError;
using nfse::municipios::MunicipioIbgeToTom;
using nfse::municipios::MunicipioTomToIbge;

TEST(MunicipioIbgeToTom, GivesTheTomCodeOrTheCodeItselfOrNothing) {
  const struct {
    std::int32_t ibge;
    const char* tom;
  } cases[] = {
      // pairs: lowest/highest key and value, a state's highest key, leading zeros kept
      {1100015, "0033"}, {1100106, "0001"}, {5003157, "9997"}, {3304557, "6001"}, {3550308, "7107"},
      {4219853, "0950"}, {4220000, "1192"}, {5300108, "9701"}, {3145851, "0672"},
      // no pair, 1..9999: the number itself, unpadded
      {1, "1"}, {33, "33"}, {7107, "7107"}, {9999, "9999"},
      // no pair otherwise: empty
      {0, ""}, {-1, ""}, {-5300108, ""}, {10000, ""}, {INT32_MIN, ""}, {INT32_MAX, ""},
      {1100014, ""}, {1200012, ""}, {5300107, ""}, {1101808, ""}, {5222303, ""}, {5300109, ""},
      {25300, ""}, {28800, ""}, {33800, ""}, {530020, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MunicipioIbgeToTom(c.ibge), c.tom) << c.ibge;
}

TEST(MunicipioTomToIbge, GivesTheIbgeCodeOrMinusOne) {
  const struct {
    const char* tom;
    const char* ibge;
  } cases[] = {
      // leading zeros, leading blanks and a sign change nothing
      {"0033", "1100015"}, {"33", "1100015"}, {" 33", "1100015"}, {"+33", "1100015"}, {"   0033", "1100015"},
      {"0672", "3145851"}, {"672", "3145851"},
      // ends of the table
      {"0001", "1100106"}, {"9997", "5003157"}, {"9701", "5300108"},
      // gaps and neighbours in the range where both parities are used
      {"0318", "2204352"}, {"0319", "-1"}, {"0320", "2204550"},
      {"1105", "2205300"}, {"1106", "-1"}, {"1107", "2205409"}, {"1110", "-1"}, {"1182", "-1"}, {"1183", "2209203"},
      {"1196", "5006275"}, {"1197", "2209906"}, {"1198", "-1"},
      // the two even codes above 1196 and their neighbours
      {"4195", "3109808"}, {"4196", "3102704"}, {"4197", "3109907"}, {"5238", "3125507"},
      // no entry inside a state's codes
      {"6253", "-1"}, {"8800", "-1"}, {"8802", "-1"}, {"9052", "-1"}, {"1234", "-1"}, {"9996", "-1"},
      {"4053", "-1"}, {"6089", "-1"}, {"6099", "-1"}, {"9707", "-1"}, {"9709", "-1"}, {"9987", "-1"},
      // the lookup does not depend on the state
      {"0789", "2104602"}, {"0790", "3503356"},
      // slot 0, negatives, above the table, beyond 32 bits
      {"0", "-1"}, {"0000", "-1"}, {"-0", "-1"}, {"-1", "-1"}, {"-33", "-1"},
      {"9998", "-1"}, {"9999", "-1"}, {"10000", "-1"},
      {"4294967296", "-1"}, {"9999999999", "-1"},
      {"9223372036854775807", "-1"}, {"-9223372036854775808", "-1"}, {"000000000000000000000000033", "1100015"},
  };
  for (const auto& c : cases) EXPECT_EQ(MunicipioTomToIbge(c.tom), c.ibge) << '"' << c.tom << '"';
}

TEST(MunicipioTomToIbge, TextThatIsNoIntegerRaisesTheConversionError) {
  const std::string cases[] = {
      "",   "   ",  "-",   "+",    "33 ",  "3 3",  "33a", "a33",  "\t33", "33\n", "1.0", "--1", "+-1",
      "0x21", "$21", "1e3", "9223372036854775808", "-9223372036854775809", "99999999999999999999",
  };
  for (const std::string& text : cases) {
    try {
      MunicipioTomToIbge(text);
      ADD_FAILURE() << "no error for \"" << text << '"';
    } catch (const ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
    }
  }
  EXPECT_THROW(MunicipioTomToIbge(std::string("33\0", 3)), ConversionError);
}
