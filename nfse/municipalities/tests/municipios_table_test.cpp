// The generated table against what is known of the 5,570-municipality edition: sizes, one-to-one pairs, the
// exact set of TOM codes in use, counts and ranges per state, rows that fix the edition and the check digits.

#include "municipios_table.h"
#include "nfse/municipios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

using namespace nfse::municipios;
using table::kPares;
using table::kPorIbge;
using table::kPorTom;
using table::kTomMax;

std::string tom4(int tom) {
  std::string s = std::to_string(tom);
  return std::string(4 - s.size(), '0') + s;
}

bool hasIbgeCheckDigit(std::int32_t ibge) {
  const std::string d = std::to_string(ibge);
  int sum = 0;
  for (int i = 0; i < 6; ++i) {
    const int p = (d[i] - '0') * (i % 2 == 0 ? 1 : 2);
    sum += p / 10 + p % 10;
  }
  return (10 - sum % 10) % 10 == d[6] - '0';
}

TEST(MunicipiosTable, HoldsTheSameOneToOnePairsInBothDirections) {
  ASSERT_EQ(std::size(table::kPorIbge), 5570u);
  ASSERT_EQ(std::size(table::kPorTom), 9998u);
  std::set<int> toms;
  for (std::size_t i = 0; i < kPares; ++i) {
    const auto& p = kPorIbge[i];
    if (i > 0) {
      EXPECT_LT(kPorIbge[i - 1].ibge, p.ibge) << "IBGE order / duplicate at " << p.ibge;
    }
    EXPECT_TRUE(toms.insert(p.tom).second) << "TOM " << p.tom << " twice";
    ASSERT_GE(p.tom, 1);
    ASSERT_LE(p.tom, kTomMax);
    EXPECT_EQ(kPorTom[p.tom], p.ibge);
    // through the public functions: each key gives its value and the value gives the key again
    EXPECT_EQ(MunicipioIbgeToTom(p.ibge), tom4(p.tom));
    EXPECT_EQ(MunicipioTomToIbge(tom4(p.tom)), std::to_string(p.ibge));
  }
  EXPECT_EQ(std::count(std::begin(kPorTom), std::end(kPorTom), -1), 4428);
  EXPECT_EQ(kPorTom[0], -1);
}

TEST(MunicipiosTable, UsesExactlyTheKnownTomCodes) {
  std::set<int> expected;
  for (int t = 1; t <= 1196; ++t)
    if (t != 319 && t != 1106 && t != 1110 && t != 1182) expected.insert(t);
  const std::set<int> missingOdd = {4053, 4509, 6089, 6091, 6093, 6095, 6097, 6099, 6253, 7229, 7261, 7269, 7271,
                                    7275, 7277, 7279, 7281, 7283, 7285, 7287, 7289, 7291, 9707, 9709, 9987};
  ASSERT_EQ(missingOdd.size(), 25u);
  for (int t = 1197; t <= 9997; t += 2)
    if (!missingOdd.count(t)) expected.insert(t);
  expected.insert(4196);
  expected.insert(5238);
  ASSERT_EQ(expected.size(), 5570u);

  std::set<int> actual;
  for (int t = 0; t <= kTomMax; ++t)
    if (kPorTom[t] != -1) actual.insert(t);
  EXPECT_EQ(actual, expected);
}

TEST(MunicipiosTable, CountsAndRangesPerState) {
  struct State {
    int entries = 0, tomLo = 99999, tomHi = 0, ibgeLo = 99999999, ibgeHi = 0;
  };
  std::map<int, State> got;
  for (const auto& p : kPorIbge) {
    State& s = got[p.ibge / 100000];
    ++s.entries;
    s.tomLo = std::min<int>(s.tomLo, p.tom);
    s.tomHi = std::max<int>(s.tomHi, p.tom);
    s.ibgeLo = std::min(s.ibgeLo, p.ibge);
    s.ibgeHi = std::max(s.ibgeHi, p.ibge);
  }
  const struct {
    const char* uf;
    int code, entries, tomLo, tomHi, ibgeLo, ibgeHi;
  } expected[] = {
      {"RO", 11, 52, 1, 981, 1100015, 1101807},        {"AC", 12, 22, 105, 661, 1200013, 1200807},
      {"AM", 13, 62, 201, 9851, 1300029, 1304401},     {"RR", 14, 15, 26, 315, 1400027, 1400704},
      {"PA", 15, 144, 40, 1190, 1500107, 1508407},     {"AP", 16, 16, 70, 673, 1600055, 1600808},
      {"TO", 17, 139, 72, 9733, 1700251, 1722107},     {"MA", 21, 217, 104, 1287, 2100055, 2114007},
      {"PI", 22, 224, 266, 9767, 2200053, 2211704},    {"CE", 23, 184, 983, 9917, 2300101, 2314102},
      {"RN", 24, 167, 412, 3003, 2400109, 2415008},    {"PB", 25, 223, 440, 2243, 2500106, 2517407},
      {"PE", 26, 185, 544, 3001, 2600054, 2616506},    {"AL", 27, 102, 560, 2891, 2700102, 2709400},
      {"SE", 28, 75, 2647, 3251, 2800100, 2807600},    {"BA", 29, 417, 1112, 9859, 2900108, 2933604},
      {"MG", 31, 853, 564, 5731, 3100104, 3172202},    {"ES", 32, 78, 758, 6011, 3200102, 3205309},
      {"RJ", 33, 92, 770, 6009, 3300100, 3306305},     {"SP", 35, 645, 790, 7273, 3500105, 3557303},
      {"PR", 41, 399, 830, 9983, 4100103, 4128807},    {"SC", 42, 295, 886, 9991, 4200051, 4220000},
      {"RS", 43, 497, 952, 9829, 4300034, 4323804},    {"MS", 50, 79, 141, 9997, 5000203, 5008404},
      {"MT", 51, 141, 89, 9937, 5100102, 5108956},     {"GO", 52, 246, 31, 9995, 5200050, 5222302},
      {"DF", 53, 1, 9701, 9701, 5300108, 5300108},
  };
  ASSERT_EQ(got.size(), std::size(expected));
  for (const auto& e : expected) {
    SCOPED_TRACE(e.uf);
    ASSERT_TRUE(got.count(e.code));
    const State& s = got[e.code];
    EXPECT_EQ(s.entries, e.entries);
    EXPECT_EQ(s.tomLo, e.tomLo);
    EXPECT_EQ(s.tomHi, e.tomHi);
    EXPECT_EQ(s.ibgeLo, e.ibgeLo);
    EXPECT_EQ(s.ibgeHi, e.ibgeHi);
  }

  // The second half of the table (Minas Gerais from 3145703 on to the Federal District) by parity.
  int even = 0, odd = 0;
  for (const auto& p : kPorIbge)
    if (p.ibge >= 3145703) (p.tom % 2 == 0 ? even : odd)++;
  EXPECT_EQ(even, 254);
  EXPECT_EQ(odd, 2540);
}

TEST(MunicipiosTable, RowsThatFixTheEdition) {
  const struct {
    const char* tom;
    std::int32_t ibge;
  } rows[] = {
      {"0033", 1100015}, {"0001", 1100106}, {"0003", 1100205}, {"0255", 1302603}, {"1190", 1504752},
      {"9733", 1721000}, {"0921", 2111300}, {"1219", 2211001}, {"1197", 2209906}, {"3849", 2927408},
      {"4196", 3102704}, {"5238", 3125507}, {"1160", 4314548}, {"1196", 5006275}, {"4913", 3145703},
      {"0672", 3145851}, {"0692", 3152131}, {"5403", 3170206}, {"5443", 3172103}, {"5421", 3172202},
      {"5601", 3200102}, {"0758", 3201159}, {"6011", 3202553}, {"5705", 3205309}, {"0770", 3300233},
      {"1116", 3302858}, {"6001", 3304557}, {"6009", 3305158}, {"0790", 3503356}, {"6291", 3509502},
      {"7107", 3550308}, {"7273", 3556453}, {"2959", 3557303}, {"7401", 4100103}, {"0830", 4101655},
      {"7535", 4106902}, {"9983", 4107652}, {"7949", 4128807}, {"9939", 4200051}, {"0886", 4200754},
      {"8105", 4205407}, {"0973", 4205456}, {"1194", 4212650}, {"1192", 4220000}, {"1118", 4300034},
      {"0952", 4300877}, {"6055", 4305871}, {"8801", 4314902}, {"5785", 4323804}, {"9003", 5000203},
      {"0141", 5000252}, {"9051", 5002704}, {"9997", 5003157}, {"9001", 5100102}, {"0089", 5103379},
      {"9067", 5103403}, {"6087", 5107297}, {"0119", 5108956}, {"1050", 5200050}, {"0063", 5203939},
      {"0061", 5203962}, {"0031", 5204557}, {"9373", 5208707}, {"9995", 5218789}, {"9701", 5300108},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(MunicipioTomToIbge(r.tom), std::to_string(r.ibge)) << r.tom;
    EXPECT_EQ(MunicipioIbgeToTom(r.ibge), r.tom) << r.ibge;
  }
  EXPECT_EQ(kPorIbge[0].ibge, 1100015);
  EXPECT_EQ(kPorIbge[kPares - 1].ibge, 5300108);
}

TEST(MunicipiosTable, OnlyNineCodesLackTheIbgeCheckDigit) {
  std::set<std::int32_t> without;
  for (const auto& p : kPorIbge)
    if (!hasIbgeCheckDigit(p.ibge)) without.insert(p.ibge);
  // they stand as published and convert like any other code
  const std::map<std::int32_t, std::string> expected = {
      {2201919, "2287"}, {2201988, "0284"}, {2202251, "2247"}, {2611533, "2637"}, {3117836, "0590"},
      {3152131, "0692"}, {4305871, "6055"}, {5203939, "0063"}, {5203962, "0061"}};
  std::set<std::int32_t> expectedCodes;
  for (const auto& [ibge, tom] : expected) {
    expectedCodes.insert(ibge);
    EXPECT_EQ(MunicipioIbgeToTom(ibge), tom);
    EXPECT_EQ(MunicipioTomToIbge(tom), std::to_string(ibge));
  }
  EXPECT_EQ(without, expectedCodes);
}

}  // namespace
