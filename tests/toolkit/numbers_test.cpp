/*
 * Feeds tables of text to ReadInt32 and ReadReal and compares each result with an expected
 * optional, where nullopt means the text is no number. In these tables both readers accept leading
 * blanks and a sign, but nothing left over after the number. They differ on size: an integer
 * outside 32 bits is refused, while a real too large or too small becomes infinity or zero.
 */
#include "toolkit/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace trimelan;

TEST(Numbers, WholeNumbers) {
    // The lowest value is spelled -2147483647 - 1 because 2147483648 alone does not fit a 32-bit
    // int.
    const struct {
        std::string text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0", 0},
        {"  42", 42},
        {"+7", 7},
        {"-15", -15},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"000000000000000000000012", 12},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-", std::nullopt},
        {"12 ", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
        {"\t5", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadInt32(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(Numbers, RealNumbers) {
    const struct {
        std::string text;
        std::optional<double> value;
    } cases[] = {
        {"1.5", 1.5},
        {" -1.0", -1.0},
        {"+1.005", 1.005},
        {"5.", 5.0},
        {".5", 0.5},
        {".", 0.0},
        {"1e3", 1000.0},
        {"2E-2", 0.02},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"1e", std::nullopt},
        {"1,5", std::nullopt},
        {"1.5.", std::nullopt},
        {"1e3x", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> got = ReadReal(c.text);
        // ASSERT ends the test on a mismatch, so *c.value below is read only when it holds a
        // number.
        ASSERT_EQ(got.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.value) << '"' << c.text << '"';
        }
    }
    EXPECT_TRUE(std::isinf(*ReadReal("1e99999")));
    EXPECT_EQ(*ReadReal("1e-99999"), 0.0);
}
