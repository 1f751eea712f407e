// The one reading of typed dates: what each text typed into a field labelled "Até" gives, for a
// record and for a search, and the words of each refusal.
#include "pk/data/dataset.h"
#include "pk/data/typeddate.h"

#include <gtest/gtest.h>

using pk::data::DateUse;
using pk::data::readTypedDate;

TEST(TypedDate, EachTextGivesTheDateTypedOrSaysWhyNotNamingTheField) {
  const QString outside = QStringLiteral("está fora do intervalo aceito: informe uma data de 01/01/1900 a 31/12/2100.");
  const struct {
    const char* typed;
    bool withTime;
    DateUse use;
    QDateTime want;    // invalid: none
    QString refusal;   // empty: none
  } cases[] = {
      {"19/12/2026", false, DateUse::Search, QDateTime(QDate(2026, 12, 19), QTime(0, 0)), {}},
      {"1/2/2026", false, DateUse::Value, QDateTime(QDate(2026, 2, 1), QTime(0, 0)), {}},
      {"29/02/2024", false, DateUse::Value, QDateTime(QDate(2024, 2, 29), QTime(0, 0)), {}},
      {"17/12/2026 10:30", true, DateUse::Value, QDateTime(QDate(2026, 12, 17), QTime(10, 30)), {}},
      {"17/12/2026 __:__", true, DateUse::Value, QDateTime(QDate(2026, 12, 17), QTime(0, 0)), {}},
      // Nothing typed: empty for a record, a date asked for a search.
      {"__/__/____", false, DateUse::Value, {}, {}},
      {"  /  /    ", false, DateUse::Search, {},
       "Informe a data de \"Até\": uma data de 01/01/1900 a 31/12/2100."},
      // A date that does not exist is never moved to another.
      {"31/02/2026", false, DateUse::Value, {}, "A data 31/02/2026 de \"Até\" não existe: fevereiro de 2026 tem 28 dias."},
      {"29/02/2025", false, DateUse::Search, {}, "A data 29/02/2025 de \"Até\" não existe: fevereiro de 2025 tem 28 dias."},
      {"00/12/2026", false, DateUse::Value, {}, "A data 00/12/2026 de \"Até\" não existe: dezembro de 2026 tem 31 dias."},
      {"17/13/2026", false, DateUse::Value, {}, "A data 17/13/2026 de \"Até\" não existe: o mês vai de 01 a 12."},
      {"31/04/2026 08:00", true, DateUse::Value, {}, "A data 31/04/2026 de \"Até\" não existe: abril de 2026 tem 30 dias."},
      {"17/12/2026 25:00", true, DateUse::Value, {}, "A hora 25:00 de \"Até\" não existe: as horas vão de 00:00 a 23:59."},
      // Half typed, or in no date's form: the form a date takes.
      {"19/12/20__", false, DateUse::Value, {},
       "\"19/12/20__\" não é um valor válido para o campo \"Até\". Informe a data como dd/mm/aaaa."},
      {"19122026", false, DateUse::Value, {},
       "\"19122026\" não é um valor válido para o campo \"Até\". Informe a data como dd/mm/aaaa."},
      {"17/12/2026 10:30", false, DateUse::Value, {},
       "\"17/12/2026 10:30\" não é um valor válido para o campo \"Até\". Informe a data como dd/mm/aaaa."},
      // Slips a search cannot mean; a record takes them.
      {"18/12/1812", false, DateUse::Search, {}, "A data 18/12/1812 de \"Até\" " + outside},
      {"17/12/3112", false, DateUse::Search, {}, "A data 17/12/3112 de \"Até\" " + outside},
      {"31/12/1912", false, DateUse::Search, QDateTime(QDate(1912, 12, 31), QTime(0, 0)), {}},
      {"18/12/1812", false, DateUse::Value, QDateTime(QDate(1812, 12, 18), QTime(0, 0)), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const pk::data::TypedDate d = readTypedDate(QString::fromUtf8(c.typed), QStringLiteral("Até"), c.withTime, c.use);
    EXPECT_EQ(d.value, c.want);
    EXPECT_EQ(d.refusal, c.refusal);
  }
}

// The data layer's typed text goes through it: a date that does not exist is refused in its words,
// as the windows that label the field otherwise say them in their own label.
TEST(TypedDate, TheDataLayersWordsForARefusedDateSayWhy) {
  EXPECT_EQ(pk::data::invalidValueMessage(QStringLiteral("Data Competência"), QStringLiteral("31/02/2026"), QMetaType::QDate),
            QStringLiteral("A data 31/02/2026 de \"Data Competência\" não existe: fevereiro de 2026 tem 28 dias."));
  EXPECT_EQ(pk::data::invalidValueMessage(QStringLiteral("Data Competência"), QStringLiteral("17122026"), QMetaType::QDate),
            QStringLiteral("\"17122026\" não é um valor válido para o campo \"Data Competência\". Informe a data como "
                           "dd/mm/aaaa."));
}
