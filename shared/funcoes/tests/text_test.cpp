#include <gtest/gtest.h>

#include <cmath>

#include "shared/Funcoes.h"

using namespace Funcoes;

TEST(FuncoesText, ExplodeStr) {
  struct Case {
    const char* text;
    TStringArray pieces;
  } cases[] = {
      {"", {}},
      {"abc", {"abc"}},
      {"a;b;;c", {"a", "b", "", "c"}},
      {"a;b;", {"a", "b"}},
      {";a", {"a"}},
      {";;a", {"", "a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ExplodeStr(c.text, U';'), c.pieces) << c.text;
  EXPECT_EQ(ExplodeStr("1§2", U'§'), (TStringArray{"1", "2"}));
}

TEST(FuncoesText, ValueMapping) {
  EXPECT_EQ(CaseOfStr("A", {"A", "B", "A"}, {"1", "2", "3"}, "x"), "3");  // the last match wins
  EXPECT_EQ(CaseOfStr("a", {"A", "B"}, {"1", "2"}, "x"), "x");             // case counts
  EXPECT_THROW(
      {
        try {
          CaseOfStr("A", {"A"}, {"1", "2"}, "");
        } catch (const std::invalid_argument& e) {
          EXPECT_STREQ(e.what(), "ValueSet and ResultSet must have same number of items.");
          throw;
        }
      },
      std::invalid_argument);
  EXPECT_EQ(CaseOfInt(2, {1, 2}, {10, 20}, -1), 20);
  EXPECT_EQ(CaseOfVar<double>(1.5, {1.5}, {3.0}, 0.0), 3.0);
  EXPECT_EQ(GetCase<int>(7, {1, 2}, {10, 20}), std::nullopt);
  EXPECT_EQ(GetCase<int>(2, {1, 2}, {10, 20}), 20);
  EXPECT_THROW(GetCase<int>(1, {1}, {}), std::invalid_argument);
  EXPECT_EQ(GetFieldListValue({"Aberta", "Fechada", "Aberta"}, {"A", "F", "X"}, "Aberta"), "X");
  EXPECT_EQ(GetFieldListText({"A", "F"}, {"Aberta", "Fechada"}, "Z"), "Z");
  EXPECT_TRUE(StrInSet("", {"a", ""}));
  EXPECT_FALSE(StrInSet("A", {"a"}));
  EXPECT_EQ(GetBoolValue("SIM"), "S");
  EXPECT_EQ(GetBoolValue("NÃO"), "N");
  EXPECT_EQ(GetBoolValue("Sim"), "Sim");
  EXPECT_EQ(GetBoolText("N"), "NÃO");
  EXPECT_EQ(GetBoolText("x"), "x");
}

TEST(FuncoesText, CleanUpAndPadding) {
  EXPECT_EQ(RemoveAcentos("Ação & Çúpula Ü"), "Acao e Cupula U");
  EXPECT_EQ(RemoveCaracters("11.222.333/0001-81"), "11222333000181");
  EXPECT_EQ(RemoveCaracters("a(b)[c]{d}!@#$%¨&=_<>;:\\|*,e"), "abcde");
  EXPECT_EQ(TrocaPorParams("1.234.5", U'.', U','), "1,234,5");
  EXPECT_EQ(AnsiTrocaPorParams("a\xE7\x61", '\xE7', 'c'), "aca");
  EXPECT_EQ(AnsiUpperCase("ab\xE7"), "AB\xE7");
  EXPECT_EQ(AnsiTrim("  x \t"), "x");
  EXPECT_EQ(AnsiPos("c", "abc"), 3);
  EXPECT_EQ(AnsiPos("z", "abc"), 0);
  EXPECT_EQ(UpeCase(U'a'), U'A');
  EXPECT_EQ(UpeCase(U'ç'), U'Ç');
  EXPECT_EQ(UpeCase(U'1'), U'1');
  EXPECT_EQ(PrimeiroNome("Maria da Silva"), "Maria");
  EXPECT_EQ(PrimeiroNome("Maria"), "Maria");
  EXPECT_EQ(FillCharL("7", 3, "0"), "007");
  EXPECT_EQ(FillCharR("abcd", 3, " "), "abcd");
  EXPECT_EQ(FillCharR("ção", 5, "."), "ção..");  // width counts characters, not bytes
  std::string r = RandomStr(12);
  EXPECT_EQ(r.size(), 12u);
  EXPECT_EQ(r.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::string::npos);
  EXPECT_NE(RandomStr(12), RandomStr(12));
  EXPECT_EQ(GetMonthName(3), "Março");
}

TEST(FuncoesText, FloatToExt) {
  struct Case {
    double value;
    const char* words;
  } cases[] = {
      {1.00, "Um Real."},
      {2.50, "Dois Reais e Cinquenta Centavos."},
      {0.01, "Um Centavo."},
      {100, "Cem Reais."},
      {1000, "Um Mil Reais."},
      {1234.56, "Um Mil, Duzentos e Trinta e Quatro Reais e Cinquenta e Seis Centavos."},
      {1005, "Um Mil e Cinco Reais."},
      {115.11, "Cento e Quinze Reais e Onze Centavos."},
      {999999.99,
       "Novecentos e Noventa e Nove Mil, Novecentos e Noventa e Nove Reais e Noventa e Nove Centavos."},
      {0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToExt(c.value), c.words) << c.value;
  std::string message;
  EXPECT_EQ(FloatToExt(1000000, &message), "");
  EXPECT_EQ(message,
            "O valor está fora do intervalo permitido.O número deve ser maior ou igual a zero e menor que "
            "999.999,99. Se não for corrigido o número não será escrito por extenso.");
  message.clear();
  EXPECT_EQ(FloatToExt(-1, &message), "");
  EXPECT_FALSE(message.empty());
  // A computed zero may carry a sign; NaN is no amount at all.
  message.clear();
  EXPECT_EQ(FloatToExt(-0.0, &message), "");
  EXPECT_TRUE(message.empty());
  EXPECT_EQ(FloatToExt(std::nan(""), &message), "");
  EXPECT_FALSE(message.empty());
}

TEST(FuncoesText, DigitsAndKeys) {
  EXPECT_TRUE(Inteiros("0123"));
  EXPECT_FALSE(Inteiros(""));
  EXPECT_FALSE(Inteiros("12a"));
  EXPECT_EQ(GetNumbers("(11) 3333-4444"), "1133334444");
  EXPECT_TRUE(FirstIsNumber("1a"));
  EXPECT_FALSE(FirstIsNumber("a1"));
  EXPECT_EQ(CopyNumbersUntilChar("123abc"), 123);
  EXPECT_EQ(CopyNumbersUntilChar("abc"), 0);
  EXPECT_THROW(CopyNumbersUntilChar("99999999999"), std::out_of_range);
  EXPECT_TRUE(IsKeyCharacter(U' '));
  EXPECT_FALSE(IsKeyCharacter(U'\r'));
  EXPECT_NO_THROW(OnlyInteger(U'5'));
  EXPECT_NO_THROW(OnlyInteger(8));
  EXPECT_THROW(OnlyInteger(U'.'), EAbort);
  char32_t key = U'.';
  OnlyNumbers(key, true);
  EXPECT_EQ(key, U',');
  key = U',';
  EXPECT_THROW(OnlyNumbers(key, false), EAbort);
  key = U'x';
  EXPECT_THROW(OnlyNumbers(key, true), EAbort);
  key = U'.';
  GetDecSeparator(key);
  EXPECT_EQ(key, U',');
}

TEST(FuncoesText, RichTextToPlainText) {
  const char* rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
      "{\\*\\generator Writer;}\\pard\\f0\\fs20 Troca de tela \\'e9 {\\b urgente}\\par"
      " Pe\\u231?a\\tab ok\\par }";
  EXPECT_EQ(RichtToStr(rtf), "Troca de tela é urgente\nPeça\tok");
  EXPECT_EQ(RichtToStr(""), "");
}
