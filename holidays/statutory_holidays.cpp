#include "holidays/statutory_holidays.h"

#include <array>

namespace trimelan {

namespace {

constexpr std::uint32_t bits(std::initializer_list<int> days) {
    std::uint32_t mask = 0;
    for (const int d : days)
        mask |= std::uint32_t{1} << d;
    return mask;
}

constexpr std::array<std::uint32_t, 12> kArticle112 = {
    bits({1, 2, 3, 4, 5, 6, 7, 8}),  // New Year holidays 1-6 and 8, Christmas 7
    bits({23}),                      // Defender of the Fatherland Day
    bits({8}),                       // International Women's Day
    0,
    bits({1, 9}),  // Spring and Labour Day, Victory Day
    bits({12}),    // Russia Day
    0,
    0,
    0,
    0,
    bits({4}),  // Unity Day
    0,
};

}  // namespace

std::uint32_t Article112Days(std::uint16_t month) {
    if (month < 1 || month > 12)
        return 0;
    return kArticle112[month - 1];
}

bool FollowsArticle112(const ProductionCalendar& calendar) {
    if (calendar.year < Article112FirstYear)
        return false;
    const std::string& country = calendar.country;
    return country.empty() ||
           (country.size() == 2 && (country[0] | 0x20) == 'r' && (country[1] | 0x20) == 'u');
}

}  // namespace trimelan
