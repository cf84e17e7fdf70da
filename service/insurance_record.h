// The insurance record that sets the rate of sick pay, and the words in which a span is read.
//
// The record is counted period by period in calendar order: the calendar months that lie whole
// inside a period count as months, whatever their length, and its days before the first and after
// the last such month stay days. The days of all periods are added up, every 30 of them make a
// month and every 12 months a year; so two periods of 15 days are one month. So 15.03.2017 to
// 14.03.2025 is 17 days, 7 years 11 months and 14 days: 8 years 0 months 1 day.
//
// The rate follows from the record: 60 % of average pay under 5 years, 80 % from 5 to 8 years,
// 100 % from 8 years; with less than 6 months of record a full calendar month pays no more than
// the minimum wage.
#pragma once

#include "service/totals.h"
#include "toolkit/date.h"

#include <string>

namespace trimelan {

// The span of one period by the rule above, carried: days 0..29, months 0..11. Both dates valid,
// the end not before the start.
YmdSpan InsuranceSpanBetween(CalDate start, CalDate end);

// The same length with every 30 days carried into a month and every 12 months into a year:
// days 0..29 and months 0..11, the years taking the sign of a negative total.
YmdSpan CarriedSpan(YmdSpan span);

struct SickPayRate {
    int percent = 60;             // of average pay
    bool underSixMonths = false;  // a full calendar month pays no more than the minimum wage
};

// The rate for a record (carried or not).
SickPayRate SickPayRateFor(YmdSpan record);

// "8 лет 0 мес. 1 дн.", "1 год 2 мес. 3 дн.": the clerk's reading of a span, carried first.
std::string SpanWords(YmdSpan span);

// The note under the totals of the insurance method:
// "<---- Страховой стаж 8 лет 0 мес. 1 дн.: пособие 100 % среднего заработка".
std::string SickPayRateNote(YmdSpan record);

// The note under totals that hold 30 days or 12 months: "<---- то есть 5 лет 0 мес. 0 дн.";
// empty when the total reads right as it is.
std::string CarriedTotalNote(YmdSpan total);

}  // namespace trimelan
