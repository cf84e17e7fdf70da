// The statutory non-working holidays of the Russian Federation, as article 112 part 1 of the
// Labour Code names them since 2013: 1, 2, 3, 4, 5, 6 and 8 January (the New Year holidays),
// 7 January (Christmas), 23 February, 8 March, 1 May, 9 May, 12 June and 4 November.
//
// Only these days extend a leave (article 120) and count as «Праздников»; every other day off of
// a Russian production calendar (a day off moved from a weekend, a day a decree made
// non-working) is a transferred day off, whatever name the calendar gives it.
#pragma once

#include "holidays/calendar_xml.h"

#include <cstdint>

namespace trimelan {

// The first year the list above holds in.
inline constexpr std::uint16_t Article112FirstYear = 2013;

// The days of a month 1..12 the article names, bit d for day d (0 for any other month).
std::uint32_t Article112Days(std::uint16_t month);

// Whether the calendar's statutory holidays are the article's: a Russian calendar (country "ru"
// in any case, or no country at all) of 2013 or later. Other calendars say which days are
// holidays themselves (h=).
bool FollowsArticle112(const ProductionCalendar& calendar);

}  // namespace trimelan
