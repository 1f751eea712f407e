#include <gtest/gtest.h>

#include "shared/Funcoes.h"

using namespace Funcoes;

TEST(FuncoesDocuments, CpfAndCnpj) {
  EXPECT_TRUE(CPF("52998224725"));
  EXPECT_TRUE(CPF("12345678909"));  // first check digit from a remainder under 2: 0
  EXPECT_FALSE(CPF("52998224735"));  // first check digit wrong
  EXPECT_FALSE(CPF("52998224726"));  // second check digit wrong
  EXPECT_FALSE(CPF("11111111111"));  // check digits compute right, but all digits are equal
  EXPECT_FALSE(CPF(""));
  EXPECT_FALSE(CPF("529.982.247-25"));  // with punctuation: not a digit string
  EXPECT_FALSE(CPF("5299822472"));
  EXPECT_FALSE(CPF("5299822472a"));  // a letter is "not valid", never an exception

  EXPECT_TRUE(CNPJ("11222333000181"));
  EXPECT_FALSE(CNPJ("11222333000191"));
  EXPECT_FALSE(CNPJ("11222333000182"));
  EXPECT_FALSE(CNPJ("00000000000000"));
  EXPECT_FALSE(CNPJ("11.222.333/0001-81"));
  EXPECT_TRUE(CNPJ(GetNumbers("11.222.333/0001-81")));
  EXPECT_TRUE(CPF(RemoveCaracters("529.982.247-25")));

  EXPECT_TRUE(Mod11("10000000108", 11));
  EXPECT_FALSE(SameAll(""));
  EXPECT_TRUE(SameAll("aaa"));
}

TEST(FuncoesDocuments, Masks) {
  EXPECT_EQ(FormatCPF("52998224725"), "529.982.247-25");
  EXPECT_EQ(FormatCPF("11222333000181"), "11.222.333/0001-81");
  EXPECT_EQ(FormatCPF("abcdefghijk"), "abc.def.ghi-jk");  // the length alone picks the mask
  EXPECT_EQ(FormatCPF("123"), "123");
  EXPECT_EQ(FormatTelefone("11987654321"), "(11)98765-4321");
  EXPECT_EQ(FormatTelefone("1133334444"), "(11)3333-4444");
  EXPECT_EQ(FormatTelefone("113333"), "(11)3333-    ");
}

TEST(FuncoesDocuments, StateRegistrationNumbers) {
  struct Case {
    const char* number;
    const char* state;
  } valid[] = {
      {"0100482300112", "AC"}, {"240000048", "AL"},     {"030123459", "AP"},      {"12345663", "BA"},
      {"100000306", "BA"},     {"060000015", "CE"},     {"0730000100109", "DF"},  {"999999990", "ES"},
      {"109876547", "GO"},     {"120000385", "MA"},     {"00130000019", "MT"},    {"0623079040081", "MG"},
      {"159999995", "PA"},     {"060000015", "PB"},     {"1234567850", "PR"},     {"032141840", "PE"},
      {"18100100000049", "PE"}, {"012345679", "PI"},    {"99999993", "RJ"},       {"200400401", "RN"},
      {"2000400400", "RN"},    {"2243658792", "RS"},    {"00000000625213", "RO"}, {"101625213", "RO"},
      {"240066281", "RR"},     {"251040852", "SC"},     {"110042490114", "SP"},   {"P011004243002", "SP"},
      {"271234563", "SE"},     {"29010227836", "TO"},   {"283155230", "MS"},      {"041458710", "AM"},
  };
  for (const auto& c : valid) {
    EXPECT_TRUE(InscEstadual(c.number, c.state)) << c.state << " " << c.number;
    std::string wrong = c.number;
    size_t check = wrong[0] == 'P' ? 9 : wrong.size() - 1;  // rural producers of SP: a serial follows
    wrong[check] = static_cast<char>('0' + (wrong[check] - '0' + 1) % 10);
    EXPECT_FALSE(InscEstadual(wrong, c.state)) << c.state << " " << wrong;
  }
  EXPECT_FALSE(InscEstadual("24000004", "AL"));  // a digit short
  EXPECT_FALSE(InscEstadual("0623079040081", "SP"));  // another state's number
  EXPECT_TRUE(InscEstadual("110.042.490.114", "sp"));  // punctuation and the state's case do not matter
  EXPECT_TRUE(InscEstadual("ISENTO", "XX"));           // exempt, for any state
  EXPECT_FALSE(InscEstadual("isento", "SP"));          // compared exactly
  EXPECT_FALSE(InscEstadual("240000048", "XX"));
  EXPECT_FALSE(InscEstadual("", "SP"));
  EXPECT_FALSE(InscEstadual("24000004A", "AL"));
}
