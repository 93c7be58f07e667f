// Affine transforms compose in the platform's order and paths keep their elements.
#include "platform/Geometry.h"
#include "platform/NumberFormat.h"
#include "platform/Path.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace platform;

TEST(Geometry, TranslateAppliesBeforeTheExistingTransform) {
    AffineTransform scale = AffineTransform::makeScale(2, 3);
    // "translate t": the point is moved first, then scaled.
    Point p = scale.translate(10, 1).apply({0, 0});
    EXPECT_EQ(p, (Point{20, 3}));
    // concat: first *this, then the argument.
    Point q = AffineTransform::makeTranslation(10, 1).concat(scale).apply({0, 0});
    EXPECT_EQ(q, (Point{20, 3}));
    Point r = scale.concat(AffineTransform::makeTranslation(10, 1)).apply({1, 1});
    EXPECT_EQ(r, (Point{12, 4}));
}

TEST(Geometry, InverseUndoesAndSingularStaysPut) {
    AffineTransform t{0, 2, -3, 0, 5, 7};
    Point p = t.invert().apply(t.apply({1.5, -4}));
    EXPECT_NEAR(p.x, 1.5, 1e-12);
    EXPECT_NEAR(p.y, -4, 1e-12);
    AffineTransform singular{1, 2, 2, 4, 0, 0};
    EXPECT_EQ(singular.invert(), singular);
}

TEST(Geometry, RectBoundsAfterRotation) {
    Rect r = AffineTransform::makeRotation(M_PI / 2).applyToRect({{0, 0}, {10, 20}});
    EXPECT_NEAR(r.origin.x, -20, 1e-9);
    EXPECT_NEAR(r.size.width, 20, 1e-9);
    EXPECT_NEAR(r.size.height, 10, 1e-9);
}

TEST(Geometry, PathCurrentPointAndBounds) {
    Path path;
    EXPECT_TRUE(path.isEmpty());
    path.moveTo({1, 1});
    path.curveTo({0, 5}, {4, 9}, {3, 3});
    path.closeSubpath();
    Point cp;
    ASSERT_TRUE(path.currentPoint(cp));
    EXPECT_EQ(cp, (Point{1, 1})); // a close returns to the subpath's start
    Rect bb = path.boundingBox();
    EXPECT_EQ(bb, (Rect{{0, 1}, {4, 8}}));
    Path moved = path.transformed(AffineTransform::makeTranslation(1, 0));
    EXPECT_EQ(moved.elements()[1].points[2], (Point{4, 3}));
}

TEST(NumberFormat, NoLocaleAndExactRoundTrip) {
    EXPECT_EQ(formatF(1.5), "1.500000");
    EXPECT_EQ(formatF(-2), "-2.000000");
    EXPECT_EQ(formatFixed(2.675, 2), "2.67"); // the double below 2.675
    EXPECT_EQ(formatShortest(0.1), "0.1");
    EXPECT_EQ(parseDouble("-.5"), -0.5);
    EXPECT_EQ(parseDouble("+3"), 3.0);
    EXPECT_FALSE(parseDouble("1,5"));
    EXPECT_FALSE(parseDouble("1.5x"));
    EXPECT_FALSE(parseDouble(""));
    EXPECT_EQ(parseInteger("42"), 42);
    EXPECT_FALSE(parseInteger("99999999999999999999"));
}

// Whole numbers come out as the general conversion writes them with no
// decimals, to the byte: halves to even, the sign of a negative value that
// rounds to 0, values past 2^53, and a spread of coordinates.
TEST(NumberFormat, WholeNumbersAsTheGeneralConversionWritesThem) {
    auto general = [](double v) {
        char buf[400];
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
        return std::string(buf, r.ptr);
    };
    std::vector<double> values = {0.0,     -0.0,   0.5,        -0.5,         1.5,      2.5,
                                  -2.5,    0.49999999999999994, -0.3, 1e15 + 0.5, 9007199254740991.0,
                                  9007199254740992.0, -9007199254740993.0, 1e300, -1e-300,
                                  4503599627370495.5, 123456.5, -123456.5};
    uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
        values.push_back((unit - 0.5) * (i % 2 ? 40000.0 : 2e7));
        values.push_back(std::round(values.back()) + 0.5); // an exact half
    }
    for (double v : values)
        EXPECT_EQ(formatFixed(v, 0), general(v)) << v;
}

// Every decimal reads as the exact-rounding general parser reads it, to the
// bit: plain ones of up to 15 digits and longer ones, signs, leading and
// trailing points and zeros.
TEST(NumberFormat, DecimalsReadToTheDoubleTheGeneralParserGives) {
    auto general = [](std::string_view text) {
        double v = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        EXPECT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << text;
        return v;
    };
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "-0.0",
                                      ".5",
                                      "7.",
                                      "0.1",
                                      "0.3",
                                      "-.25",
                                      "000123.4500",
                                      "612",
                                      "1e3",
                                      "-2.5E-3",
                                      "123456789012345",
                                      "1234567890123456",
                                      "0.000000000000001",
                                      "9007199254740993",
                                      "0.1000000000000000055511151231257827"};
    // Digits of every length and point position, as producers print coordinates.
    uint64_t seed = 12345;
    for (int length = 1; length <= 17; ++length)
        for (int k = 0; k < 200; ++k) {
            std::string digits;
            for (int d = 0; d < length; ++d) {
                seed = seed * 6364136223846793005ull + 1442695040888963407ull;
                digits += static_cast<char>('0' + (seed >> 33) % 10);
            }
            const size_t point = (seed >> 40) % (digits.size() + 1);
            std::string text = digits.substr(0, point) + "." + digits.substr(point);
            if (k % 2)
                text = "-" + text;
            texts.push_back(text);
        }
    for (const std::string& text : texts) {
        const auto v = parseDouble(text);
        ASSERT_TRUE(v) << text;
        EXPECT_EQ(std::bit_cast<uint64_t>(*v), std::bit_cast<uint64_t>(general(text))) << text;
    }
}
