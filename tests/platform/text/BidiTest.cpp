// Visual-order lines of right-to-left text read back in logical order.
#include "platform/text/Bidi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::BidiLine;
using platform::logicalOrderOfVisualLine;

namespace {

std::u16string joined(const BidiLine& line) {
    std::u16string s;
    for (const auto& span : line.spans)
        s += span.text;
    return s;
}

} // namespace

TEST(Bidi, VisualLinesReadInLogicalOrder) {
    struct Case {
        const char* name;
        std::vector<std::u16string> visual; // as drawn, left to right
        std::u16string logical;
        bool rightToLeft;
    };
    const Case cases[] = {
        // "بلغة" drawn from its last letter to its first.
        {"word", {u"ةغلب"}, u"بلغة", true},
        {"two words over pieces", {u"ةيبر", u"علا ", u"ةغلب"}, u"بلغة العربية", true},
        // Digits keep their order inside right-to-left text.
        {"number", {u"2026 ماع"}, u"عام 2026", true},
        // A Latin word inside an Arabic line keeps its own order.
        {"latin inside", {u"ةحفص Word ملف"}, u"فلم Word صفحة", true},
        // An Arabic word inside an English line.
        {"arabic inside", {u"the word ةغلب is"}, u"the word بلغة is", false},
        // Brackets set right to left are drawn mirrored.
        {"brackets", {u"(ةغلب)"}, u"(بلغة)", true},
        {"hebrew", {u"םולש"}, u"שלום", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BidiLine line = logicalOrderOfVisualLine(c.visual);
        EXPECT_EQ(joined(line), c.logical);
        EXPECT_EQ(line.rightToLeft, c.rightToLeft);
    }
}

TEST(Bidi, SpansKeepTheirPieceAndDirection) {
    const BidiLine line = logicalOrderOfVisualLine({u"Word ", u"ةغلب ملف"});
    EXPECT_EQ(joined(line), u"فلم بلغة Word");
    ASSERT_GE(line.spans.size(), 2u);
    EXPECT_EQ(line.spans.front().piece, 1u);
    EXPECT_EQ(line.spans.front().text, u"فلم بلغة");
    EXPECT_TRUE(line.spans.front().rightToLeft);
    EXPECT_EQ(line.spans.back().piece, 0u);
    EXPECT_FALSE(line.spans.back().rightToLeft);
}

TEST(Bidi, LeftToRightLinesAreLeftAsTheyStand) {
    for (const std::u16string& s : {std::u16string(u"plain text 12 (a)"), std::u16string(),
                                    std::u16string(u"\U0001D400 math")})
        EXPECT_TRUE(logicalOrderOfVisualLine({s}).spans.empty());
}
